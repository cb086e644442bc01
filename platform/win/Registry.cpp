/*
 * Emulates the ANSI registry calls over a text store. HKEY_CLASSES_ROOT is a fixed read-only table
 * for opening web pages. Keys below HKEY_CURRENT_USER are INI-style sections named by root and
 * path, holding lines of an escaped name, '=' and a typed value. A handle is a kernel object
 * keeping a resolved root, path and access, and ResolveKey turns a handle or root plus a subkey
 * into the KeyRef each call works from. Reads parse the whole store each time without the lock.
 * Each write goes through ModifyStore, which locks a file beside the store, rereads it, runs the
 * edit and replaces the store by a renamed copy only when the edit changed it.
 */
#include "platform/win/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/FirstTimes.h"
#include "platform/win/Handle.h"
#include "platform/win/Profile.h"
#include "platform/win/Replacement.h"
#include "platform/win/Text.h"

namespace win {
namespace {

// The object behind an opened handle holds only the resolved key and no store contents, so every
// call through the handle reads the store afresh.
class RegistryKey : public KernelObject {
public:
    RegistryKey(HKEY root, std::string path, REGSAM access)
        : root(root), path(std::move(path)), access(access)
    {
    }
    HKEY root;
    std::string path; // below the root, components joined by '\'
    // RegQueryValueExA checks this for KEY_QUERY_VALUE and RegSetValueExA checks it for
    // KEY_SET_VALUE.
    REGSAM access;
};

// A key as a call names it: a root, the path below it and the access its handle
// grants.
struct KeyRef {
    HKEY root = 0;
    std::string path;
    // The default applies when a call names a predefined root directly rather than a handle, so
    // reads and writes through HKEY_CURRENT_USER itself pass the access checks.
    REGSAM access = KEY_ALL_ACCESS;
};

// Any root but HKEY_CLASSES_ROOT is named HKEY_CURRENT_USER; ResolveKey lets only those two roots
// into a KeyRef.
const char *RootName(HKEY root)
{
    return root == HKEY_CLASSES_ROOT ? "HKEY_CLASSES_ROOT" : "HKEY_CURRENT_USER";
}

// For example, root HKEY_CURRENT_USER with path "Software\App" gives the section
// "HKEY_CURRENT_USER\Software\App", and an empty path gives just the root's name.
std::string SectionOf(const KeyRef &key)
{
    std::string section = RootName(key.root);
    if (!key.path.empty())
        section += "\\" + key.path;
    return section;
}

// Starts from a predefined root or from the key a handle holds, then appends each non-empty
// component of subKey, so "a\\b\" and "a\b" both resolve to "a\b".
LONG ResolveKey(HKEY key, LPCSTR subKey, KeyRef *out)
{
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER) {
        out->root = key;
    } else {
        auto object = FindKernelObjectAs<RegistryKey>(key);
        // A handle that is not found as a RegistryKey is refused.
        if (!object)
            return LONG(ERROR_INVALID_HANDLE);
        out->root = object->root;
        out->path = object->path;
        out->access = object->access;
    }
    if (subKey == nullptr)
        return LONG(ERROR_SUCCESS);
    std::string_view rest(subKey);
    while (!rest.empty()) {
        const size_t cut = rest.find('\\');
        const std::string_view part = rest.substr(0, cut);
        // When no backslash is left, the last component is taken and rest is emptied, which ends
        // the loop.
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        // Empty components come from leading, trailing or doubled backslashes and are skipped.
        if (part.empty())
            continue;
        for (unsigned char c : part) {
            // The section name is written unescaped into a "[...]" line of the store, so a control
            // byte could end or split that line; it is refused.
            if (c < 0x20 || c == 0x7F)
                return LONG(ERROR_INVALID_PARAMETER);
        }
        if (!out->path.empty())
            out->path += '\\';
        out->path.append(part);
    }
    return LONG(ERROR_SUCCESS);
}

// ---- The read-only classes root: how a web page is opened.

struct ClassValue {
    const char *key;
    const char *value;
};
// These are the only keys under HKEY_CLASSES_ROOT. Each entry is a key path with its default
// value, and every leading run of its components is a key too.
const ClassValue kClasses[] = {
    {".htm", "htmlfile"},
    {"htmlfile\\shell\\open\\command", "xdg-open \"%1\""},
};

// A path exists when it equals a table path, or is a leading run of one that stops at a backslash,
// compared without ASCII case. For example, "htmlfile\shell" exists but "htmlfile\sh" does not.
// The empty path is the root itself.
bool ClassKeyExists(const std::string &path)
{
    if (path.empty())
        return true;
    for (const ClassValue &c : kClasses) {
        const std::string_view key(c.key);
        if (key.size() >= path.size() && GbkEqualNoCase(key.substr(0, path.size()), path) &&
            (key.size() == path.size() || key[path.size()] == '\\'))
            return true;
    }
    return false;
}

// Only a full table path has a value, and that value is only the default one; RegQueryValueExA
// asks here only for the empty name.
const char *ClassDefaultValue(const std::string &path)
{
    for (const ClassValue &c : kClasses) {
        if (GbkEqualNoCase(c.key, path))
            return c.value;
    }
    return nullptr;
}

// ---- The text of the store.

std::string_view Trim(std::string_view s)
{
    // Only spaces and tabs are trimmed; ReadStore has already removed the '\r' of CRLF endings.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Callers test for -1, which marks a byte that is not a hex digit.
    return -1;
}

// Always writes two lowercase digits; for example, 0x0A gives "0a".
void AppendHexByte(std::string *out, unsigned char c)
{
    static const char digits[] = "0123456789abcdef";
    out->push_back(digits[c >> 4]);
    out->push_back(digits[c & 15]);
}

// Reverses EscapeValue and EscapeName: \\, \r, \n, \t, \0 and \xHH with exactly two hex digits.
// For example, "a\x3db" gives "a=b".
std::string Unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash that is the last byte has nothing to escape and is copied as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        const char e = s[i + 1];
        if (e == '\\' || e == 'r' || e == 'n' || e == 't' || e == '0') {
            out.push_back(e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? '\0' : '\\');
            ++i;
        } else if (e == 'x' && i + 3 < s.size() && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
            out.push_back(char(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3])));
            i += 3;
        } else {
            // Not an escape of ours (a hand-written Windows path): kept as it is.
            out.push_back('\\');
        }
    }
    return out;
}

std::string EscapeValue(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 8);
    // Each byte that would split a line or be misread is escaped: a backslash is doubled, CR and
    // LF become \r and \n, and other control bytes (tab and NUL included) become \xHH. Bytes of
    // 0x80 and above pass through, so GBK text is written as it is.
    for (unsigned char c : s) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            AppendHexByte(&out, c);
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

// Value names also escape what would end the name, start a section or a comment,
// stand for the default value, or be trimmed away.
std::string EscapeName(std::string_view s)
{
    // "@" stands for the empty name, which is the default value. A real name "@" has its first
    // byte escaped below, so ParseValue's test for "@" tells the two apart.
    if (s.empty())
        return "@";
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Spaces at either end are escaped because ParseValue trims the name; for example, " a "
        // is written as "\x20a\x20". Inner spaces are kept.
        const bool edge = i == 0 || i + 1 == s.size();
        const bool first = i == 0;
        if (c == '\\' || c == '=' || c < 0x20 || c == 0x7F || (edge && c == ' ') ||
            (first && (c == '[' || c == ';' || c == '#' || c == '@'))) {
            out += "\\x";
            AppendHexByte(&out, c);
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

bool ParseSection(std::string_view line, std::string_view *name)
{
    // A header runs from '[' to the last byte ']' of the trimmed line, and its name is trimmed
    // too: "[ a ]" names "a", "[x]y]" names "x]y", and "[a] ;c" is no header.
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    *name = Trim(line.substr(1, line.size() - 2));
    return true;
}

// A value line: the unescaped name ("" for the default value) and the text after
// the '='.
bool ParseValue(std::string_view line, std::string *name, std::string_view *raw)
{
    const std::string_view trimmed = Trim(line);
    // Headers, comments, blank lines and lines like "[abc" that have no closing ']' are not
    // values.
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#' || trimmed.front() == '[')
        return false;
    // The first '=' splits the line. Names escape '=', so a value may hold more of them.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    const std::string_view rawName = Trim(line.substr(0, eq));
    *name = rawName == "@" ? std::string() : Unescape(rawName);
    // Only the blanks right after '=' are skipped; trailing bytes stay part of the raw value.
    size_t start = eq + 1;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    *raw = line.substr(start);
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && GbkEqualNoCase(s.substr(0, prefix.size()), prefix);
}

// The prefix gives the type, in any case. "sz:" holds escaped text. "dword:" holds a decimal
// number up to 4294967295, stored little-endian, so "dword:258" gives 02 01 00 00. "hex:" holds
// digit pairs with commas and blanks ignored, so "hex:0a, ff" gives 0a ff. Any other prefix or a
// malformed number gives ERROR_BADDB.
LONG DecodeValue(std::string_view raw, DWORD *type, std::string *bytes)
{
    bytes->clear();
    if (StartsWithNoCase(raw, "sz:")) {
        *type = REG_SZ;
        *bytes = Unescape(raw.substr(3));
        return LONG(ERROR_SUCCESS);
    }
    if (StartsWithNoCase(raw, "dword:")) {
        const std::string_view digits = Trim(raw.substr(6));
        // At most ten digits keeps v far from overflowing 64 bits before the range check.
        if (digits.empty() || digits.size() > 10)
            return LONG(ERROR_BADDB);
        uint64_t v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return LONG(ERROR_BADDB);
            v = v * 10 + uint64_t(c - '0');
        }
        if (v > 0xFFFFFFFFu)
            return LONG(ERROR_BADDB);
        *type = REG_DWORD;
        for (int i = 0; i < 4; ++i)
            bytes->push_back(char((v >> (8 * i)) & 0xFF));
        return LONG(ERROR_SUCCESS);
    }
    if (StartsWithNoCase(raw, "hex:")) {
        std::string_view hex = raw.substr(4);
        int high = -1;
        for (char c : hex) {
            if (c == ',' || c == ' ' || c == '\t')
                continue;
            const int d = HexDigit(c);
            if (d < 0)
                return LONG(ERROR_BADDB);
            if (high < 0) {
                high = d;
            } else {
                bytes->push_back(char(high * 16 + d));
                high = -1;
            }
        }
        // An odd count of hex digits leaves half a byte, so the value is refused as damaged.
        if (high >= 0)
            return LONG(ERROR_BADDB);
        *type = REG_BINARY;
        return LONG(ERROR_SUCCESS);
    }
    return LONG(ERROR_BADDB);
}

// The inverse of DecodeValue. REG_DWORD needs exactly four bytes, which RegSetValueExA enforces;
// they are read little-endian, so 02 01 00 00 writes "dword:258". Every other type is written as
// "hex:" with the digits run together.
std::string EncodeValue(DWORD type, std::string_view bytes)
{
    if (type == REG_SZ)
        return "sz:" + EscapeValue(bytes);
    if (type == REG_DWORD) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[size_t(i)]);
        return "dword:" + std::to_string(v);
    }
    std::string out = "hex:";
    for (unsigned char c : bytes)
        AppendHexByte(&out, c);
    return out;
}

// The store as lines without their line ends. crlf records whether the first line ended in CRLF,
// and ReplaceStore then ends every line that way.
struct StoreText {
    std::vector<std::string> lines;
    bool crlf = false;
};

// A key exists when a header names it or any key below it, so a section "A\B\C" makes "A\B" and
// "A" openable without sections of their own. "A" matches "A\B" because a backslash follows, but
// does not match "AB".
bool KeyExistsIn(const StoreText &text, const std::string &section)
{
    for (const std::string &line : text.lines) {
        std::string_view name;
        if (!ParseSection(line, &name))
            continue;
        if (GbkEqualNoCase(name, section) ||
            (name.size() > section.size() && StartsWithNoCase(name, section) && name[section.size()] == '\\'))
            return true;
    }
    return false;
}

// The index of the first line holding the value, or -1.
long FindValueLine(const StoreText &text, const std::string &section, const std::string &name)
{
    // inKey is true only from a matching header to the next header, so every section with the
    // key's name is searched in file order. Lines before the first header belong to no key.
    bool inKey = false;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        std::string_view sectionName;
        if (ParseSection(text.lines[i], &sectionName)) {
            inKey = GbkEqualNoCase(sectionName, section);
            continue;
        }
        std::string valueName;
        std::string_view raw;
        if (inKey && ParseValue(text.lines[i], &valueName, &raw) && GbkEqualNoCase(valueName, name))
            return long(i);
    }
    return -1;
}

// Adds a section for the key at the end when it has none.
void AddSection(StoreText *text, const std::string &section)
{
    // A blank line separates the new header from earlier text, unless the store is empty or
    // already ends in a blank line. Callers check first that the section is missing.
    if (!text->lines.empty() && !Trim(text->lines.back()).empty())
        text->lines.emplace_back();
    text->lines.push_back("[" + section + "]");
}

// Sets the value line: in place of the old one, else after the last line of the
// key's first section, else in a new section at the end.
void PutValueLine(StoreText *text, const std::string &section, const std::string &name,
                  const std::string &line)
{
    const long found = FindValueLine(*text, section, name);
    // An existing line is overwritten in place, wherever it stands among same-named sections.
    if (found >= 0) {
        text->lines[size_t(found)] = line;
        return;
    }
    // Otherwise the value goes into the first header with the key's name.
    long header = -1;
    for (size_t i = 0; i < text->lines.size(); ++i) {
        std::string_view sectionName;
        if (ParseSection(text->lines[i], &sectionName) && GbkEqualNoCase(sectionName, section)) {
            header = long(i);
            break;
        }
    }
    if (header < 0) {
        AddSection(text, section);
        text->lines.push_back(line);
        return;
    }
    // insertAt moves past each non-blank line, so the new line follows the section's last
    // non-blank line, ahead of the blank lines before the next header. For example, with the
    // header at 3, "a=.." at 4, a blank at 5 and "[next]" at 6, the line is inserted at 5.
    size_t insertAt = size_t(header) + 1;
    for (size_t i = insertAt; i < text->lines.size(); ++i) {
        std::string_view sectionName;
        if (ParseSection(text->lines[i], &sectionName))
            break;
        if (!Trim(text->lines[i]).empty())
            insertAt = i + 1;
    }
    text->lines.insert(text->lines.begin() + long(insertAt), line);
}

// ---- The store file.

std::string StorePath()
{
    // An explicit path from the environment wins. Otherwise the base is XDG_CONFIG_HOME, then HOME
    // plus "/.config", then the passwd home plus "/.config", and the store's folder and file name
    // are added to it.
    const char *explicitPath = std::getenv("LUMO_REGISTRY");
    if (explicitPath != nullptr && *explicitPath != '\0')
        return explicitPath;
    std::string base;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && *config != '\0') {
        base = config;
    } else {
        const char *home = std::getenv("HOME");
        if (home != nullptr && *home != '\0') {
            base = home;
        } else {
            passwd entry{};
            passwd *found = nullptr;
            char buffer[4096];
            if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
                base = found->pw_dir;
        }
        base += "/.config";
    }
    return base + "/lumo/registry.ini";
}

// Only permission errors become ERROR_ACCESS_DENIED; every other errno becomes ERROR_CANTREAD.
LONG ReadError(int err) { return LONG(err == EACCES || err == EPERM ? ERROR_ACCESS_DENIED : ERROR_CANTREAD); }

LONG WriteError(int err)
{
    // A read-only file system also counts as denied for a write.
    return LONG(err == EACCES || err == EPERM || err == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE);
}

// A store too large to be one is refused as damaged, said once per store on
// standard error.
LONG RefuseTooLarge(const std::string &path, long long size)
{
    static auto *said = new FirstTimes;
    if (said->First(path))
        std::fprintf(stderr,
                     "lumo: the registry store %s holds %lld bytes, too many for a store of settings: it is neither "
                     "read nor written\n",
                     path.c_str(), size);
    return LONG(ERROR_BADDB);
}

// Reads the whole store; a missing file is an empty store.
LONG ReadStore(const std::string &path, StoreText *text)
{
    text->lines.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file, or a missing folder on its path, reads as an empty store, so the first write
    // creates it.
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? LONG(ERROR_SUCCESS) : ReadError(errno);
    struct stat st {};
    // The size is checked before reading and again while reading at the check below, so a file
    // that grows during the read is still bounded. A failed fstat just skips the first check.
    if (::fstat(fd, &st) == 0 && st.st_size > kMaxSettingsFileBytes) {
        ::close(fd);
        return RefuseTooLarge(path, st.st_size);
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return ReadError(err);
        }
        if (n == 0)
            break;
        data.append(buffer, size_t(n));
        if (static_cast<long long>(data.size()) > kMaxSettingsFileBytes) {
            ::close(fd);
            return RefuseTooLarge(path, static_cast<long long>(data.size()));
        }
    }
    ::close(fd);
    // Lines split at LF, and a CR before the LF is dropped. A final LF adds no empty line:
    // "a\r\nb\n" gives "a" and "b" with crlf set, and "a\n\n" gives "a" and "".
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            if (text->lines.empty())
                text->crlf = true;
        }
        text->lines.push_back(std::move(line));
        start = end + 1;
    }
    return LONG(ERROR_SUCCESS);
}

bool WriteAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Creates the folders leading to the store, as the user's own.
void MakeParentFolders(const std::string &path)
{
    // Each prefix that ends before a '/' past the first byte is made with mode 0700, so
    // "/h/u/x/r.ini" makes "/h", "/h/u" and "/h/u/x". Errors such as a folder that already exists
    // are ignored here; a real failure shows when the lock file cannot be opened.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

// Replaces the store with `text` through a temporary file beside it.
LONG ReplaceStore(const std::string &path, const StoreText &text)
{
    // Every line gets a line end, so the written store always ends with one.
    std::string data;
    for (const std::string &line : text.lines) {
        data += line;
        data += text.crlf ? "\r\n" : "\n";
    }
    const std::string prefix = path + ".";
    std::string temp;
    const int fd = OpenReplacement(prefix, temp);
    if (fd < 0)
        return WriteError(errno);
    struct stat old {};
    // The copy takes the old store's permission bits and, where allowed, its owner; a new store is
    // made readable by the user alone.
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
        // Root keeps the owner of a store it rewrites; for anyone else the owner
        // is already right or cannot be given away, and the store stays theirs.
        const int owned = ::fchown(fd, old.st_uid, old.st_gid);
        (void)owned;
    } else {
        ::fchmod(fd, 0600);
    }
    // The copy has a name only from here to the rename.
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0 && NameReplacement(fd, prefix, temp);
    // errno is saved before close can change it; it is used when the write chain failed.
    const int writeErr = errno;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        // A failed rename reports its own errno; an earlier failure reports the saved one. Either
        // way the temporary copy is removed.
        const int err = written ? errno : writeErr;
        if (!temp.empty())
            ::unlink(temp.c_str());
        return WriteError(err);
    }
    return LONG(ERROR_SUCCESS);
}

// Runs `edit` on the store under the lock of its lock file and writes the result
// back when `edit` succeeded and changed it.
LONG ModifyStore(const std::function<LONG(StoreText *text, bool *changed)> &edit)
{
    std::string path = StorePath();
    struct stat link {};
    // A store reached through a symbolic link is resolved to its target, so the rename replaces
    // the target and keeps the link; the lock file then sits beside the target.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char *real = ::realpath(path.c_str(), nullptr);
        if (real != nullptr) {
            path = real;
            std::free(real);
        }
    }
    MakeParentFolders(path);
    const std::string lockPath = path + ".lock";
    // The lock lives in its own file because the store is replaced by a rename, and a lock on the
    // store would stay on the old file.
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return WriteError(errno);
    // Waiting for the lock is retried after a signal; any other error ends the call.
    while (::flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int err = errno;
            ::close(lockFd);
            return WriteError(err);
        }
    }
    // Copies of the store left by a program that ended while it wrote one go,
    // once per process: every writer holds the lock while its copy exists.
    RemoveLeftoverReplacements(path + ".");
    StoreText text;
    // The store is read only after the lock is held, so the edit sees what other writers last
    // wrote.
    LONG result = ReadStore(path, &text);
    bool changed = false;
    // The store is replaced by a rename, which the folder allows; a store the
    // user may not write is refused as the file itself would refuse it.
    if (result == LONG(ERROR_SUCCESS) && ::access(path.c_str(), F_OK) == 0 &&
        ::access(path.c_str(), W_OK) != 0)
        result = WriteError(errno);
    // The edit runs only on a store that was read; its own error skips the write.
    if (result == LONG(ERROR_SUCCESS))
        result = edit(&text, &changed);
    // An edit that reports no change leaves the file untouched.
    if (result == LONG(ERROR_SUCCESS) && changed)
        result = ReplaceStore(path, text);
    ::close(lockFd);
    return result;
}

LONG KeyExists(const KeyRef &key, bool *exists)
{
    // Roots always exist. Class keys come from the table. Other keys are read from the store
    // without the lock.
    if (key.root == HKEY_CLASSES_ROOT) {
        *exists = ClassKeyExists(key.path);
        return LONG(ERROR_SUCCESS);
    }
    if (key.path.empty()) {
        *exists = true;
        return LONG(ERROR_SUCCESS);
    }
    StoreText text;
    const LONG result = ReadStore(StorePath(), &text);
    *exists = result == LONG(ERROR_SUCCESS) && KeyExistsIn(text, SectionOf(key));
    return result;
}

HKEY OpenHandle(const KeyRef &key, REGSAM access)
{
    // The handle gets the access asked for in this call, not the access of the handle it was
    // opened under.
    return AddKernelObject(std::make_shared<RegistryKey>(key.root, key.path, access));
}

} // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                     PHKEY result, LPDWORD disposition)
{
    if (result == nullptr)
        return LONG(ERROR_INVALID_PARAMETER);
    KeyRef ref;
    LONG status = ResolveKey(key, subKey, &ref);
    if (status != LONG(ERROR_SUCCESS))
        return status;
    bool exists = false;
    status = KeyExists(ref, &exists);
    if (status != LONG(ERROR_SUCCESS))
        return status;
    bool created = false;
    // Class keys cannot be created. A missing store key becomes an empty section under the lock.
    if (!exists) {
        if (ref.root == HKEY_CLASSES_ROOT)
            return LONG(ERROR_ACCESS_DENIED);
        const std::string section = SectionOf(ref);
        status = ModifyStore([&](StoreText *text, bool *changed) {
            // The check is repeated under the lock because another writer may have added the
            // section since the unlocked check; then created stays false and the disposition
            // reports an opened key.
            if (!KeyExistsIn(*text, section)) {
                AddSection(text, section);
                *changed = created = true;
            }
            return LONG(ERROR_SUCCESS);
        });
        if (status != LONG(ERROR_SUCCESS))
            return status;
    }
    *result = OpenHandle(ref, access);
    if (disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return LONG(ERROR_SUCCESS);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    if (result == nullptr)
        return LONG(ERROR_INVALID_PARAMETER);
    KeyRef ref;
    LONG status = ResolveKey(key, subKey, &ref);
    if (status != LONG(ERROR_SUCCESS))
        return status;
    bool exists = false;
    status = KeyExists(ref, &exists);
    if (status != LONG(ERROR_SUCCESS))
        return status;
    // Unlike RegCreateKeyExA, a missing key is an error and nothing is written.
    if (!exists)
        return LONG(ERROR_FILE_NOT_FOUND);
    *result = OpenHandle(ref, access);
    return LONG(ERROR_SUCCESS);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    KeyRef ref;
    LONG status = ResolveKey(key, nullptr, &ref);
    if (status != LONG(ERROR_SUCCESS))
        return status;
    // Data without a size to bound it is refused.
    if (data != nullptr && size == nullptr)
        return LONG(ERROR_INVALID_PARAMETER);
    if ((ref.access & KEY_QUERY_VALUE) == 0)
        return LONG(ERROR_ACCESS_DENIED);
    const std::string valueName = name != nullptr ? name : "";
    DWORD valueType = REG_NONE;
    std::string bytes;
    if (ref.root == HKEY_CLASSES_ROOT) {
        // Class keys have only a default value.
        const char *value = valueName.empty() ? ClassDefaultValue(ref.path) : nullptr;
        if (value == nullptr)
            return LONG(ERROR_FILE_NOT_FOUND);
        valueType = REG_SZ;
        bytes = value;
    } else {
        StoreText text;
        status = ReadStore(StorePath(), &text);
        if (status != LONG(ERROR_SUCCESS))
            return status;
        const long line = FindValueLine(text, SectionOf(ref), valueName);
        if (line < 0)
            return LONG(ERROR_FILE_NOT_FOUND);
        std::string parsedName;
        std::string_view raw;
        // The line was matched by ParseValue inside FindValueLine, so parsing it again succeeds
        // and yields its raw value.
        ParseValue(text.lines[size_t(line)], &parsedName, &raw);
        status = DecodeValue(raw, &valueType, &bytes);
        if (status != LONG(ERROR_SUCCESS))
            return status;
    }
    // A string is returned with its terminating NUL counted, so "sz:ab" gives three bytes.
    if (valueType == REG_SZ)
        bytes.push_back('\0');
    if (bytes.size() > 0xFFFFFFFFu)
        return LONG(ERROR_BADDB);
    if (type != nullptr)
        *type = valueType;
    const DWORD needed = DWORD(bytes.size());
    // With no buffer, only the needed size is reported. A buffer too small gets ERROR_MORE_DATA
    // and the needed size, and nothing is copied into it.
    if (data == nullptr) {
        if (size != nullptr)
            *size = needed;
        return LONG(ERROR_SUCCESS);
    }
    if (*size < needed) {
        *size = needed;
        return LONG(ERROR_MORE_DATA);
    }
    std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return LONG(ERROR_SUCCESS);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE *data, DWORD size)
{
    KeyRef ref;
    const LONG status = ResolveKey(key, nullptr, &ref);
    if (status != LONG(ERROR_SUCCESS))
        return status;
    if ((ref.access & KEY_SET_VALUE) == 0 || ref.root == HKEY_CLASSES_ROOT)
        return LONG(ERROR_ACCESS_DENIED);
    if (data == nullptr && size != 0)
        return LONG(ERROR_INVALID_PARAMETER);
    if (type != REG_SZ && type != REG_DWORD && type != REG_BINARY)
        return LONG(ERROR_NOT_SUPPORTED);
    // EncodeValue reads exactly four bytes for a DWORD.
    if (type == REG_DWORD && size != 4)
        return LONG(ERROR_INVALID_PARAMETER);
    // A null data pointer with size 0 gives an empty value.
    std::string bytes(reinterpret_cast<const char *>(data), data != nullptr ? size : 0);
    // One trailing NUL is dropped because a query adds one back, so "ab\0" is stored as "sz:ab".
    // An earlier NUL stays in the value and is escaped as \x00.
    if (type == REG_SZ && !bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    const std::string valueName = name != nullptr ? name : "";
    const std::string line = EscapeName(valueName) + "=" + EncodeValue(type, bytes);
    const std::string section = SectionOf(ref);
    // A missing section is added by PutValueLine, so a value can be set under a key that had no
    // section.
    return ModifyStore([&](StoreText *text, bool *changed) {
        const long found = FindValueLine(*text, section, valueName);
        // Only a byte-identical line counts as unchanged; "DWORD:1" in place of "dword:1" is
        // rewritten.
        if (found >= 0 && text->lines[size_t(found)] == line)
            return LONG(ERROR_SUCCESS);
        PutValueLine(text, section, valueName, line);
        *changed = true;
        return LONG(ERROR_SUCCESS);
    });
}

LONG RegCloseKey(HKEY key)
{
    // Predefined roots are not kernel objects; closing them succeeds and does nothing.
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER)
        return LONG(ERROR_SUCCESS);
    // Only handles made by OpenHandle are closed here.
    if (!FindKernelObjectAs<RegistryKey>(key))
        return LONG(ERROR_INVALID_HANDLE);
    CloseHandle(key);
    return LONG(ERROR_SUCCESS);
}

} // namespace win
