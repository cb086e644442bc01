"""The surroundings of the end-to-end tests: an X server of the test's own
(Xvfb, a screen of 1600x1000) with a real window manager on it (openbox), so
that windows are placed, moved, maximised and raised as on a desktop; the three simulated servers on loopback at ports of their choosing with
their control ports and logs, an installation made by the installation maker
for those ports, and the programs of a finished build started as a user starts
them, driven through tools/lumodrive.py. Everything started is stopped and
reaped at the end: the test process is the child subreaper of the programs the
programs start, so nothing is left behind, not even a zombie."""

import fcntl
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
TOOLS = os.path.join(SOURCE, 'tools')
sys.path.insert(0, TOOLS)

import lumodrive  # noqa: E402
import procs  # noqa: E402

BUILD = os.environ.get('LUMO_BUILD', '')
PROGRAMS = {'lumon': 'lumon', 'consign': 'consign', 'chatdesk': 'chatdesk.dll', 'toolpick': 'toolpick'}
# Waits are generous: the sanitizer build on a loaded machine is slow, and every
# wait ends as soon as what it waits for has happened. Every bound of a wait here
# and in the driver grows with the machine's load (lumodrive.scaled).
TIMEOUT = float(os.environ.get('LUMO_E2E_TIMEOUT', '90'))
# The virtual screen, as the demo's.
SCREEN = '1600x1000x24'
# The installation's trading day (a Friday) and the Saturday after it, as the
# programs' today (yyyymmdd).
TRADING_DAY = '20061208'
AFTER_THE_TRADING_DAY = '20061209'

procs.become_subreaper()


# The worlds open now: a wait that times out tells what their programs said.
_open_worlds = []


def wait_until(what, timeout=TIMEOUT, step=0.1, message=None):
    """Polls `what` until it gives a true value, which it returns; raises
    AssertionError with `message` (or what it gives, when it is a function:
    the state at the time-out) on time-out, followed by the state of the open
    worlds. The bound is `timeout` seconds at the machine's scale."""
    timeout = lumodrive.scaled(timeout)
    deadline = time.monotonic() + timeout
    while True:
        value = what()
        if value:
            return value
        if time.monotonic() >= deadline:
            if callable(message):
                message = message()
            raise AssertionError((message or 'timed out after %g s' % timeout)
                                 + ''.join(w.diagnostics() for w in _open_worlds))
        time.sleep(step)


def process_state(pid):
    """The state letter of a process ('R', 'S', 'Z' ...), or None when it is gone."""
    return process_state_of('/proc/%d/stat' % pid)


def process_state_of(stat):
    """The state letter in a process's or a thread's stat file, or None."""
    try:
        with open(stat) as f:
            return f.read().rsplit(')', 1)[1].split()[0]
    except (OSError, IndexError):
        return None


def alive(pid):
    return process_state(pid) not in (None, 'Z', 'X')


def stand_still(pid, timeout=10):
    """Stops a process where it is (SIGSTOP) and returns once every thread of
    it has stopped: kill() only starts the stop, and until the thread that takes
    the signal has run the others go on (a server's connection thread can still
    answer a request sent after the kill on a loaded machine)."""
    os.kill(pid, signal.SIGSTOP)
    tasks = '/proc/%d/task' % pid
    deadline = time.monotonic() + timeout
    while True:
        try:
            threads = os.listdir(tasks)
        except OSError:
            return
        states = [process_state_of('%s/%s/stat' % (tasks, t)) for t in threads]
        if all(s in ('T', 't', None) for s in states) or time.monotonic() >= deadline:
            return
        time.sleep(0.01)


def command_line(pid):
    try:
        with open('/proc/%d/cmdline' % pid, 'rb') as f:
            return f.read().split(b'\0')[:-1]
    except OSError:
        return None


class JsonLog:
    """A server's --log file, read as it grows."""

    def __init__(self, path):
        self.path = path

    def entries(self):
        try:
            with open(self.path, encoding='utf-8') as f:
                lines = f.readlines()
        except OSError:
            return []
        out = []
        for line in lines:
            if line.endswith('\n'):
                try:
                    out.append(json.loads(line))
                except ValueError:
                    pass
        return out

    def find(self, match):
        return [e for e in self.entries() if match(e)]

    def wait_for(self, match, timeout=TIMEOUT, what='an entry'):
        return wait_until(lambda: self.find(match), timeout,
                          message='%s did not come in %s within %g s' % (what, self.path, lumodrive.scaled(timeout)))


def _ahead_of_the_load():
    """Run in a simulated server's process before it starts: where the user may
    (root, as in CI), the server goes ahead of the programs and of whatever else
    loads the machine, so that its answers keep the pace of a real server's and
    the programs' own waits are what a journey measures."""
    try:
        os.nice(-10)
    except OSError:
        pass


def _fixed_port_range():
    """The ports a server of a journey listens on: outside the range the system
    hands out to outgoing connections (the programs' and every other test's), so
    that a server restarted at its ports finds them free, rather than taken by a
    connection made meanwhile on a busy machine."""
    try:
        with open('/proc/sys/net/ipv4/ip_local_port_range') as f:
            low, high = (int(x) for x in f.read().split())
    except (OSError, ValueError):
        low, high = 32768, 60999
    return (10000, low) if low - 10000 >= 4096 else (high + 1, 65536)


def free_ports(host, count):
    """`count` ports of the fixed range that nothing listens on at `host` now."""
    first, end = _fixed_port_range()
    ports = []
    while len(ports) < count:
        port = random.randrange(first, end)
        if port in ports:
            continue
        with socket.socket() as probe:
            try:
                probe.bind((host, port))
            except OSError:
                continue
        ports.append(port)
    return ports


class Server:
    """A simulated server of tools/, with a control port and a log."""

    def __init__(self, world, name, argv):
        self.name = name
        self.host = world.host
        self.log = JsonLog(os.path.join(world.dir, name + '.log'))
        self.out = open(os.path.join(world.dir, name + '.out'), 'w+')
        self.proc = subprocess.Popen([sys.executable] + argv + ['--host', self.host, '--control', '0',
                                                               '--log', self.log.path],
                                     stdout=subprocess.PIPE, stderr=self.out, env=world.env, text=True,
                                     preexec_fn=_ahead_of_the_load)
        first = self.proc.stdout.readline().split()
        if not first:
            self.proc.wait(10)
            self.out.seek(0)
            raise AssertionError('the %s did not start: %s' % (name, self.out.read()))
        self.ports = first

    @staticmethod
    def at_free_ports(world, name, argv_for, count):
        """A server started at `count` free ports of the fixed range (`argv_for`
        makes its arguments from them); ports another test took between the look
        and the start are given up for others."""
        for attempt in range(8):
            try:
                return Server(world, name, argv_for(free_ports(world.host, count)))
            except AssertionError as e:
                if 'already in use' not in str(e) or attempt == 7:
                    raise

    def pause(self):
        """Stops the server's process where it is (SIGSTOP): its connections stay
        open and take what is sent, unread and unanswered."""
        stand_still(self.proc.pid)

    def resume(self):
        """Lets a paused server go on (SIGCONT)."""
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGCONT)

    def stop(self):
        procs.stop(self.proc)
        self.proc.stdout.close()
        self.out.close()


def control(server, command):
    """One command on a simulated server's control port; its answer."""
    # "control=PORT" among the ports a server names; the gateway names its
    # control port last, bare.
    named = dict(item.split('=') for item in server.ports if '=' in item)
    port = int(named.get('control', server.ports[-1]))
    with socket.create_connection((server.host, port), timeout=TIMEOUT) as s:
        s.sendall((json.dumps(command) + '\n').encode())
        answer = s.makefile().readline()
    reply = json.loads(answer)
    assert reply.get('ok'), reply
    return reply


class World:
    """One installation with its servers, display and programs. The servers
    listen on `host` (a loopback address) and the X server is display number
    `display` when given (else a free one), so that worlds of runs side by side
    can be told apart by their addresses and displays. A display given as a
    name (":14") is an X server that runs already, as a demo's screen: the world
    uses it, starting a window manager there only when none runs."""

    def __init__(self, name, maker_options=('--demo',), chat_options=(), host='127.0.0.1', display=None,
                 today=AFTER_THE_TRADING_DAY, gateway_follows_market=True):
        self.host = host
        self.gateway_follows_market = gateway_follows_market
        self.display = display
        missing = [p for p in PROGRAMS if not os.access(self.built(p), os.X_OK)]
        if missing:
            raise AssertionError('LUMO_BUILD=%r lacks the programs %s' % (BUILD, ', '.join(missing)))
        for tool in ('Xvfb', 'openbox'):
            if not shutil.which(tool):
                raise AssertionError('%s is not installed (scripts/setup installs it)' % tool)
        sandbox = os.environ.get('LUMO_SANDBOX') or tempfile.mkdtemp()
        self.dir = tempfile.mkdtemp(prefix=name + '.', dir=sandbox)
        self.root = os.path.join(self.dir, 'lumo')
        self.bin = os.path.join(self.root, 'bin')
        # A runtime folder, registry store and Windows folder of this world's own;
        # the runtime folder's path stays short (it holds sockets).
        self.runtime = tempfile.mkdtemp(prefix='le.', dir='/tmp')
        os.chmod(self.runtime, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime,
                        LUMO_REGISTRY=os.path.join(self.dir, 'registry.ini'),
                        LUMO_WINDIR=os.path.join(self.dir, 'windows'),
                        # The programs' today, and the gateway's, whatever day the tests
                        # run: by default the Saturday after the installation's trading
                        # day (Friday 2006-12-08, the data server's clock from 10:30).
                        # The programs take the date from their own clock and only the
                        # time from the server's: on a weekday of the machine they would
                        # take the market for one trading that very day. A Saturday, so
                        # that midnight during a run still leaves them on a day without
                        # trading; a journey through a trading morning passes
                        # TRADING_DAY.
                        LUMO_TODAY=today,
                        QT_QPA_PLATFORM='xcb',
                        # Qt and fontconfig keep memory until exit.
                        ASAN_OPTIONS='detect_leaks=0:abort_on_error=0')
        os.makedirs(self.env['LUMO_WINDIR'])
        self.servers = []
        self.started = []
        self.outputs = []
        self.xvfb = None
        self.wm = None
        self.driver = None
        _open_worlds.append(self)
        try:
            self._start_display()
            self._start_servers(chat_options)
            self._make_installation(maker_options)
        except BaseException:
            self.close()
            raise

    @staticmethod
    def built(program):
        return os.path.join(BUILD, program, 'main', program)

    # -- set-up ------------------------------------------------------------

    def _start_display(self):
        if isinstance(self.display, str):
            self.env['DISPLAY'] = self.display
            self.driver = lumodrive.Display(self.display)
            if not self.driver.window_manager():
                self._start_window_manager()
            return
        read, write = os.pipe()
        # With -displayfd the server writes the number it took (its own, when
        # given one) once it accepts connections.
        number = [] if self.display is None else [':%d' % self.display]
        # The display repeats no key (-r): the driver's press and release are
        # one stroke however long a loaded machine holds the driver up between
        # them (a repeat typed "100000033" for "10000003"). It goes ahead of the
        # load as the simulated servers do, being the user's screen and keyboard.
        self.xvfb = subprocess.Popen(['Xvfb'] + number + ['-displayfd', str(write), '-screen', '0', SCREEN,
                                                          '-nolisten', 'tcp', '-r'], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=_ahead_of_the_load)
        os.close(write)
        number = b''
        with os.fdopen(read, 'rb') as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError('Xvfb did not start%s' % ('' if self.display is None else
                                                           ' on display :%d (in use?)' % self.display))
        self.env['DISPLAY'] = ':' + number.decode()
        self.driver = lumodrive.Display(self.env['DISPLAY'])
        self._start_window_manager()

    def _start_window_manager(self):
        """openbox with its stock settings (and none of a user's), on this display;
        ready once it has announced itself on the root window."""
        config = os.path.join(self.dir, 'xdg')
        os.makedirs(config)
        env = dict(self.env, XDG_CONFIG_HOME=config, XDG_CACHE_HOME=config)
        self.wm_out = open(os.path.join(self.dir, 'openbox.out'), 'w')
        self.wm = subprocess.Popen(['openbox', '--sm-disable'], env=env,
                                   stdout=self.wm_out, stderr=subprocess.STDOUT)
        wait_until(self.driver.window_manager, timeout=30,
                   message='the window manager did not start (%s)' % self.wm_out.name)

    def _start_servers(self, chat_options):
        self.prices = os.path.join(self.dir, 'prices.json')
        def chat(ports):
            return [os.path.join(TOOLS, 'chatserver.py'), '--port', str(ports[0])] + list(chat_options)

        def gateway(ports):
            # The contracts the order bridge derives for today, priced where the data
            # server's market stands, as in the demo.
            return [os.path.join(TOOLS, 'gateway.py'), '--port', str(ports[0]), '--demo'] + \
                (['--market', self.prices] if self.gateway_follows_market else [])

        self.chat = Server.at_free_ports(self, 'chatserver', chat, 1)
        self.servers.append(self.chat)
        self.chat.again = chat(self.chat.ports)
        self.gateway = Server.at_free_ports(self, 'gateway', gateway, 1)
        self.servers.append(self.gateway)
        self.gateway.again = gateway(self.gateway.ports)

    def _maker(self, root, data_server, options):
        subprocess.run([sys.executable, os.path.join(TOOLS, 'mkinstall.py'), root,
                        '--data-server', data_server,
                        '--gateway', '%s:%s' % (self.host, self.gateway.ports[0]),
                        '--chat-server', '%s:%s' % (self.host, self.chat.ports[0])] + list(options),
                       env=self.env, check=True, stdout=subprocess.DEVNULL)

    def _make_installation(self, options):
        # The data server serves the installation it is given, so it starts on the
        # installation; the terminal's server list then names the ports it took
        # (balancing port 0: the terminal logs in at the data port).
        self._maker(self.root, '%s:0:6666:6668' % self.host, options)
        def dataserver(ports):
            return [os.path.join(TOOLS, 'dataserver.py'), '--install', self.root,
                    '--data-port', str(ports[0]), '--realtime-port', str(ports[1]),
                    '--publish', self.prices]

        data = Server.at_free_ports(self, 'dataserver', dataserver, 2)
        self.servers.append(data)
        self.data = data
        ports = dict(item.split('=') for item in data.ports)
        data.again = dataserver([ports['data'], ports['realtime']])
        scratch = os.path.join(self.dir, 'ports')
        self._maker(scratch, '%s:0:%s:%s' % (self.host, ports['data'], ports['realtime']),
                    tuple(options) + ('--no-registry',))
        shutil.copy(os.path.join(scratch, 'bin', 'server.ini'), os.path.join(self.bin, 'server.ini'))
        shutil.rmtree(scratch)
        for program, name in PROGRAMS.items():
            target = os.path.join(self.bin, name)
            # A hard link where the build and the sandbox share a file system: the
            # sanitizer build's four programs are some 450 MB, and every world of a
            # parallel run would otherwise hold its own copy.
            try:
                os.link(self.built(program), target)
            except OSError:
                shutil.copy(self.built(program), target)

    def restart(self, server):
        """Starts a stopped server again at the ports it had, which the programs
        know, with a log of its own; the new server takes the old one's place."""
        again = Server(self, server.name + '.again', server.again)
        again.again = server.again
        self.servers.append(again)
        for name in ('chat', 'gateway', 'data'):
            if getattr(self, name) is server:
                setattr(self, name, again)
        return again

    # -- programs ----------------------------------------------------------

    def start(self, program, args=()):
        """Starts a program of bin/ as a user does, in bin/; its output goes to a
        file of the world (with that of the programs it starts)."""
        out = open(os.path.join(self.dir, '%s.%d.out' % (program, len(self.started))), 'w+b')
        self.outputs.append(out)
        proc = subprocess.Popen([os.path.join(self.bin, PROGRAMS.get(program, program))] + list(args),
                                cwd=self.bin, env=self.env, stdout=out, stderr=subprocess.STDOUT)
        self.started.append(proc)
        return proc

    def programs(self, name=None):
        """Process ids of the running (not ended) programs of bin/, or of one of them."""
        found = []
        for entry in os.listdir('/proc'):
            if not entry.isdigit():
                continue
            pid = int(entry)
            try:
                exe = os.readlink('/proc/%s/exe' % entry)
            except OSError:
                continue
            if os.path.dirname(exe) != self.bin or not alive(pid):
                continue
            if name is None or os.path.basename(exe) == PROGRAMS.get(name, name):
                found.append(pid)
        return found

    def wait_program(self, name, timeout=TIMEOUT):
        return wait_until(lambda: self.programs(name), timeout,
                          message='%s did not start within %g s' % (name, lumodrive.scaled(timeout)))[0]

    def wait_ended(self, pid, timeout=TIMEOUT, what='the program'):
        def ended():
            procs.reap()
            return not alive(pid)
        wait_until(ended, timeout, message='%s (process %d) did not end within %g s' % (what, pid, lumodrive.scaled(timeout)))

    def window_entries(self):
        """The layer's entries of the exported top-level windows: handle -> (pid,
        class, title)."""
        folder = os.path.join(self.runtime, 'lumo')
        entries = {}
        try:
            names = os.listdir(folder)
        except OSError:
            return entries
        for name in names:
            if not (name.startswith('w') and name[1:].isdigit()):
                continue
            try:
                lines = self._entry_lines(int(name[1:]))
                pid = int(lines[0].split()[0])
                entries[int(name[1:])] = (pid, lines[1].decode('gbk', 'replace'), lines[2].decode('gbk', 'replace'))
            except (OSError, ValueError, IndexError):
                continue
        return entries

    def _entry_lines(self, handle):
        """The lines of a window's entry in the runtime folder (OSError when it has
        none)."""
        with open(os.path.join(self.runtime, 'lumo', 'w%d' % handle), 'rb') as f:
            return f.read().split(b'\n')

    def window_shown(self, handle):
        """What a window's entry says of it: 'shown', 'minimised', 'maximised',
        'hidden', or '' when the entry says nothing."""
        try:
            bits = int(self._entry_lines(handle)[3])
        except (OSError, ValueError, IndexError):
            return ''
        if not bits & 1:
            return 'hidden'
        return 'minimised' if bits & 2 else 'maximised' if bits & 4 else 'shown'

    def handle_of(self, pid, title, prefix=False):
        """The layer's handle of the top-level window `title` of process `pid` (with
        `prefix`, of a title that starts with it: one the program goes on adding to)."""
        def find():
            for handle, (owner, _, caption) in self.window_entries().items():
                if owner == pid and (caption.startswith(title) if prefix else caption == title):
                    return handle
            return None
        return wait_until(find, message='no window %r of process %d in the runtime folder' % (title, pid))

    def wait_window(self, pid, timeout=TIMEOUT):
        """Waits until process `pid` has a top-level window in the runtime folder."""
        return wait_until(lambda: [h for h, e in self.window_entries().items() if e[0] == pid], timeout,
                          message='process %d showed no window within %g s' % (pid, lumodrive.scaled(timeout)))

    def registry_value(self, key, name):
        """A value of the layer's registry store (its text after the type), or None."""
        section, value = None, None
        try:
            with open(self.env['LUMO_REGISTRY'], encoding='utf-8') as f:
                for line in f.read().splitlines():
                    if line.startswith('['):
                        section = line[1:-1]
                    elif section == key and line.split('=', 1)[0] == name:
                        value = line.split('=', 1)[1].split(':', 1)[1]
        except OSError:
            pass
        return value

    def set_registry_value(self, key, name, typed):
        """Rewrites one value of the registry store ("dword:0"), under the store's
        lock as the layer does."""
        path = self.env['LUMO_REGISTRY']
        with open(path + '.lock', 'a') as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            with open(path, encoding='utf-8') as f:
                lines = f.read().splitlines()
            section = None
            for i, line in enumerate(lines):
                if line.startswith('['):
                    section = line[1:-1]
                elif section == key and line.split('=', 1)[0] == name:
                    lines[i] = '%s=%s' % (name, typed)
            with open(path + '.new', 'w', encoding='utf-8') as f:
                os.fchmod(f.fileno(), os.stat(path).st_mode & 0o7777)
                f.write('\n'.join(lines) + '\n')
            os.replace(path + '.new', path)

    def output(self):
        text = b''
        for out in self.outputs:
            out.flush()
            out.seek(0)
            text += out.read()
        return text.decode('utf-8', 'replace')

    def diagnostics(self):
        """The running programs, the windows and process sockets of the runtime
        folder, and the end of what the programs wrote (the layer says there
        what it could not deliver)."""
        folder = os.path.join(self.runtime, 'lumo')
        try:
            sockets = sorted(n for n in os.listdir(folder) if n.startswith('p'))
        except OSError:
            sockets = []
        running = ', '.join('%s %d' % (' '.join(a.decode('utf-8', 'replace') for a in command_line(pid) or []), pid)
                            for pid in self.programs())
        windows = ''.join('\n  %d: process %d%s, %s %r %s' % (h, pid, '' if alive(pid) else ' (ended)', cls, title,
                                                              self.window_shown(h))
                          for h, (pid, cls, title) in sorted(self.window_entries().items()))
        return ('\n-- running: %s\n-- process sockets: %s\n-- windows:%s\n-- output (end):\n%s'
                % (running or 'none', ' '.join(sockets) or 'none', windows or ' none', self.output()[-3000:]))

    def sanitizer_reports(self):
        out = self.output()
        return [line for line in out.splitlines()
                if 'ERROR: AddressSanitizer' in line or 'runtime error:' in line or 'LeakSanitizer' in line]

    # -- the end -----------------------------------------------------------

    def stop_programs(self):
        """Ends every program of bin/ (the ones started here and the ones they
        started) and reaps them."""
        for _ in range(3):
            pids = self.programs()
            if not pids:
                break
            for pid in pids:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + lumodrive.scaled(20)
            while time.monotonic() < deadline and any(alive(p) for p in pids):
                procs.reap()
                time.sleep(0.05)
        for proc in self.started:
            try:
                proc.wait(20)
            except subprocess.TimeoutExpired:
                pass
        procs.reap()

    def close(self):
        self.stop_programs()
        for server in self.servers:
            server.stop()
        if self.driver:
            self.driver.close()
            self.driver = None
        if self.wm:
            procs.stop(self.wm)
            self.wm_out.close()
        if self.xvfb:
            procs.stop(self.xvfb)
        for out in self.outputs:
            out.close()
        procs.reap()
        shutil.rmtree(self.runtime, ignore_errors=True)
        if self in _open_worlds:
            _open_worlds.remove(self)
