"""The registry store: the installation root as value Path, written so that the
rest of the store stays as it is."""

import os
import stat
import tempfile

from .records import REGISTRY_SECTION


def registry_file():
    """The registry store: $LUMO_REGISTRY, else $XDG_CONFIG_HOME/lumo/registry.ini."""
    named = os.environ.get('LUMO_REGISTRY')
    if named:
        return named
    config = os.environ.get('XDG_CONFIG_HOME') or os.path.join(os.path.expanduser('~'), '.config')
    return os.path.join(config, 'lumo', 'registry.ini')


def escape_registry_text(text):
    return text.replace('\\', '\\\\').replace('\r', '\\r').replace('\n', '\\n')


def set_registry_value(path, section, key, value):
    """Sets one value line of the store, keeping every other line and section;
    sections and keys match without regard to ASCII case. Written as GBK with
    CRLF line ends, through a temporary file so that readers never see half."""
    lines = []
    if os.path.exists(path):
        with open(path, 'rb') as f:
            lines = f.read().split(b'\n')
        if lines and lines[-1] == b'':
            lines.pop()
        lines = [line[:-1] if line.endswith(b'\r') else line for line in lines]
    header = ('[%s]' % section).encode('gbk')
    entry = ('%s=%s' % (key, value)).encode('gbk')
    start = next((i for i, line in enumerate(lines) if line.strip().lower() == header.lower()), None)
    if start is None:
        if lines and lines[-1].strip():
            lines.append(b'')
        lines += [header, entry]
    else:
        end = next((i for i in range(start + 1, len(lines)) if lines[i].strip().startswith(b'[')),
                   len(lines))
        found = next((i for i in range(start + 1, end)
                      if b'=' in lines[i]
                      and lines[i].split(b'=', 1)[0].strip().lower() == key.encode('gbk').lower()),
                     None)
        if found is not None:
            lines[found] = entry
        else:
            last = end
            while last > start + 1 and not lines[last - 1].strip():
                last -= 1
            lines.insert(last, entry)
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    # The file keeps its mode (one the programs made readable by its owner alone
    # stays so); a new store is its owner's alone, as the programs make it.
    try:
        mode = stat.S_IMODE(os.stat(path).st_mode)
    except FileNotFoundError:
        mode = 0o600
    descriptor, temporary = tempfile.mkstemp(dir=folder, prefix='.' + os.path.basename(path) + '.')
    try:
        with os.fdopen(descriptor, 'wb') as f:
            os.fchmod(f.fileno(), mode)
            f.write(b''.join(line + b'\r\n' for line in lines))
        os.replace(temporary, path)
    except BaseException:
        os.unlink(temporary)
        raise


def write_registry_entry(root):
    """Value Path of Software\\Lumo\\Ver2.0: the installation root with a trailing '/'."""
    path = registry_file()
    set_registry_value(path, REGISTRY_SECTION, 'Path',
                       'sz:' + escape_registry_text(installation_path(root)))
    return path


def installation_path(root):
    return os.path.join(os.path.abspath(root), '')
