/*
 * Tests an emulation of the Windows registry calls that keeps keys and values in a text file, with
 * one bracketed section per key and one "name=type:data" line per value. Each test points
 * LUMO_REGISTRY at its own file and drives the calls through small helpers. It then checks both
 * the returned codes and the exact bytes left in the file. Some tests spawn a helper program or
 * fork a child to show that other processes see writes at once, that concurrent writers lose
 * nothing, and that refused or killed writers leave the file as it was.
 */
#include "platform/win/Registry.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Handle.h"

// Passed to posix_spawn so the helper program inherits LUMO_REGISTRY and works on the same store
// as the test.
extern char **environ;

using namespace win;

namespace {

// WriteAndReadValues reopens this key in other letter case and with a trailing backslash, and
// expects the same key back.
const char kLumoKey[] = "Software\\Lumo\\Ver2.0";

// Each test gets a store of its own in the working folder.
class RegistryTest : public testing::Test {
protected:
    // The store is named after the running test, e.g. "<cwd>/reg-WriteAndReadValues.ini". A file
    // left by an earlier run is removed, so each test starts with no store. Any earlier
    // LUMO_REGISTRY value is saved so TearDown can put it back. If getcwd fails, the path falls
    // back to ".".
    void SetUp() override
    {
        const char *old = std::getenv("LUMO_REGISTRY");
        hadStore = old != nullptr;
        oldStore = hadStore ? old : "";
        char cwd[4096];
        store = std::string(::getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".") + "/reg-" +
                testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
        std::remove(store.c_str());
        setenv("LUMO_REGISTRY", store.c_str(), 1);
    }
    void TearDown() override
    {
        // Only the variable is restored; the store file stays in the working folder.
        if (hadStore)
            setenv("LUMO_REGISTRY", oldStore.c_str(), 1);
        else
            unsetenv("LUMO_REGISTRY");
    }

    // Reads in binary so CR, LF and NUL bytes come back unchanged; a missing store gives an empty
    // string.
    std::string ReadStoreFile() const
    {
        std::ifstream in(store, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Truncating lets a test plant a hand-written or hostile store before its first registry call.
    void WriteStoreFile(const std::string &text) const
    {
        std::ofstream out(store, std::ios::binary | std::ios::trunc);
        out << text;
    }

    bool hadStore = false;
    std::string oldStore;
    std::string store;
};

// A failure is recorded as a non-fatal expectation, and key stays 0, so the test goes on and later
// calls see an invalid handle.
HKEY CreateKey(const char *path, DWORD *disposition = nullptr)
{
    HKEY key = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, disposition),
              LONG(ERROR_SUCCESS));
    return key;
}

// The size counts the terminating NUL, as REG_SZ data does: "x" is stored as 2 bytes.
LONG SetString(HKEY key, const char *name, const std::string &value)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                          DWORD(value.size() + 1));
}

// The value's bytes, or the error code as text.
std::string Query(HKEY key, const char *name, DWORD *type = nullptr)
{
    // The first call passes no buffer and only learns the size. The second fills a buffer of that
    // size, and the resize keeps the size it reports. A failure becomes text, e.g. "error 2" for
    // ERROR_FILE_NOT_FOUND, so tests can compare it with EXPECT_EQ.
    DWORD size = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, type, nullptr, &size);
    if (rc != LONG(ERROR_SUCCESS))
        return "error " + std::to_string(rc);
    std::string data(size, '\0');
    rc = RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE *>(data.data()), &size);
    if (rc != LONG(ERROR_SUCCESS))
        return "error " + std::to_string(rc);
    data.resize(size);
    return data;
}

// Runs the helper program; its standard output goes to *out.
int RunTool(const std::vector<std::string> &args, std::string *out)
{
    // The child gets the write end as its standard output and closes its copy of the read end, so
    // only the parent reads.
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> all = {LUMO_REGTOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, LUMO_REGTOOL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out->clear();
    char buffer[256];
    ssize_t n;
    // Output is drained before waitpid so a child that writes more than the pipe holds cannot
    // block.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out->append(buffer, size_t(n));
    ::close(pipeFds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The helper's exit code is a registry code, e.g. 2 for a missing value; -1 means it could not
    // be spawned or was ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(RegistryTest, WriteAndReadValues)
{
    DWORD disposition = 0;
    HKEY key = CreateKey(kLumoKey, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(SetString(key, "Path", "/home/u/lumo/"), LONG(ERROR_SUCCESS));
    const DWORD handle = 1234;
    ASSERT_EQ(RegSetValueExA(key, "hMainWnd", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&handle), 4),
              LONG(ERROR_SUCCESS));
    const BYTE blob[] = {0, 0xFF, 0x10};
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegCloseKey(key), LONG(ERROR_SUCCESS));

    // The form the installation maker writes too.
    const std::string text = ReadStoreFile();
    // REG_SZ is written as "sz:" text without its NUL, and REG_DWORD in decimal. REG_BINARY is
    // written as lowercase hex pairs, so {0, 0xFF, 0x10} becomes "00ff10".
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Lumo\\Ver2.0]\n"
                        "Path=sz:/home/u/lumo/\nhMainWnd=dword:1234\nBlob=hex:00ff10\n"),
              std::string::npos)
        << text;

    // Key lookup ignores letter case and a trailing backslash, so this opens the key made above.
    key = CreateKey("software\\LUMO\\ver2.0\\", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // "Path" holds 13 characters plus NUL, 14 bytes. A buffer of 14 succeeds; one of 13 gives
    // ERROR_MORE_DATA, sets size to the 14 needed and leaves the buffer untouched ("########").
    // 1234 is 0x04D2, stored little-endian as D2 04 00 00. A missing value leaves type at 99 and
    // size at 64.
    struct Case {
        const char *name;
        DWORD bufferSize;
        LONG rc;
        DWORD type;
        DWORD size;
        std::string data;
    } cases[] = {
        {"Path", 64, LONG(ERROR_SUCCESS), REG_SZ, 14, std::string("/home/u/lumo/\0", 14)},
        {"PATH", 14, LONG(ERROR_SUCCESS), REG_SZ, 14, std::string("/home/u/lumo/\0", 14)},
        {"Path", 13, LONG(ERROR_MORE_DATA), REG_SZ, 14, "########"},
        {"hMainWnd", 4, LONG(ERROR_SUCCESS), REG_DWORD, 4, std::string("\xD2\x04\0\0", 4)},
        {"hMainWnd", 3, LONG(ERROR_MORE_DATA), REG_DWORD, 4, "########"},
        {"Blob", 8, LONG(ERROR_SUCCESS), REG_BINARY, 3, std::string("\0\xFF\x10", 3)},
        {"Missing", 64, LONG(ERROR_FILE_NOT_FOUND), 99, 64, "########"},
    };
    for (const Case &c : cases) {
        char buffer[64];
        // Filling with '#' makes bytes the call did not write visible in the check.
        std::memset(buffer, '#', sizeof buffer);
        DWORD type = 99, size = c.bufferSize;
        BYTE *data = reinterpret_cast<BYTE *>(buffer);
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, data, &size), c.rc)
            << c.name << " " << c.bufferSize;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(size, c.size) << c.name << " " << c.bufferSize;
        EXPECT_EQ(std::string(buffer, c.data.size()), c.data) << c.name << " " << c.bufferSize;
    }
    DWORD size = 0;
    // With no data buffer, the call only reports the needed size.
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, nullptr, &size), LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(RegCloseKey(key), LONG(ERROR_SUCCESS));
    // A closed handle is no longer valid, so closing it again fails.
    EXPECT_EQ(RegCloseKey(key), LONG(ERROR_INVALID_HANDLE));
}

TEST_F(RegistryTest, KeysOpenOnlyWhenTheyExistAndWithTheirAccess)
{
    HKEY key = 0;
    // There is no store yet, so the key does not exist.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
    RegCloseKey(CreateKey(kLumoKey));
    // A parent exists through its children.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), LONG(ERROR_SUCCESS));
    HKEY child = 0;
    // Opens relative to an opened key, not only to the predefined roots.
    ASSERT_EQ(RegOpenKeyExA(key, "Lumo\\Ver2.0", 0, KEY_READ, &child), LONG(ERROR_SUCCESS));
    // A KEY_READ handle refuses writes; the next check shows nothing was stored ("error 2").
    EXPECT_EQ(SetString(child, "Path", "x"), LONG(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Query(child, "Path"), "error 2");
    RegCloseKey(child);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Lumo\\Ver3", 0, KEY_READ, &key),
              LONG(ERROR_FILE_NOT_FOUND));
    // A handle value that no open call returned is rejected instead of being treated as a key.
    EXPECT_EQ(RegOpenKeyExA(0x12345, "x", 0, KEY_READ, &key), LONG(ERROR_INVALID_HANDLE));
}

TEST_F(RegistryTest, HandWrittenStoreIsReadAndKeptAsItIs)
{
    // The hand-written file uses CRLF, a comment line, spaces around "=", a malformed DWORD, a
    // line with no "=" and "@" for a default value.
    const std::string original = "; written by the installation maker\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Lumo\\Ver2.0]\r\n"
                                 "  Path = sz:/opt/lumo/\r\n"
                                 "Broken=dword:12x\r\n"
                                 "a line of no meaning\r\n"
                                 "\r\n"
                                 "[HKEY_CURRENT_USER\\TesselConsign50]\r\n"
                                 "@=sz:default\r\n";
    WriteStoreFile(original);
    HKEY key = CreateKey(kLumoKey);
    EXPECT_EQ(Query(key, "Path"), std::string("/opt/lumo/\0", 11));
    // A malformed DWORD reads as ERROR_BADDB, not as a partial number.
    EXPECT_EQ(Query(key, "Broken"), "error " + std::to_string(ERROR_BADDB));
    HKEY other = CreateKey("TesselConsign50");
    // A null name and an empty name both address the "@" default value.
    EXPECT_EQ(Query(other, nullptr), std::string("default\0", 8));
    EXPECT_EQ(Query(other, ""), std::string("default\0", 8));

    const DWORD handle = 77;
    ASSERT_EQ(RegSetValueExA(key, "hMainWnd", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&handle), 4),
              LONG(ERROR_SUCCESS));
    // Setting a value that is already there writes nothing.
    ASSERT_EQ(SetString(other, "", "default"), LONG(ERROR_SUCCESS));
    RegCloseKey(key);
    RegCloseKey(other);
    // Every original line is kept byte for byte with its CRLF. The new value goes at the end of
    // its section, after the meaningless line and before the blank line. The default value was
    // written with identical data, so its section is unchanged.
    const std::string expected = "; written by the installation maker\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Lumo\\Ver2.0]\r\n"
                                 "  Path = sz:/opt/lumo/\r\n"
                                 "Broken=dword:12x\r\n"
                                 "a line of no meaning\r\n"
                                 "hMainWnd=dword:77\r\n"
                                 "\r\n"
                                 "[HKEY_CURRENT_USER\\TesselConsign50]\r\n"
                                 "@=sz:default\r\n";
    EXPECT_EQ(ReadStoreFile(), expected);
}

// Each name and value holds bytes a line-based file could misread: line breaks, "=", brackets,
// ";", "@", spaces at the ends, backslashes, bytes above 0x7F and control bytes. Each must
// round-trip exactly.
TEST_F(RegistryTest, ValuesHoldAnyBytes)
{
    HKEY key = CreateKey("Software\\Bytes");
    struct Case {
        std::string name;
        std::string value;
    } cases[] = {
        {"Lines", "one\r\ntwo\nthree\r"},
        {"a=b", "x=y"},
        {"[Section]", "[HKEY_CURRENT_USER\\Evil]"},
        {";comment", "; not a comment"},
        {"@", "not the default"},
        {" padded ", "  both ends  "},
        {"Backslashes", "..\\CFG\\\\x41\\"},
        {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4\x81\x5C\x81\x5B"},
        {"Controls", std::string("\x01\x1B\x7F\t", 4)},
    };
    for (const Case &c : cases)
        ASSERT_EQ(SetString(key, c.name.c_str(), c.value), LONG(ERROR_SUCCESS)) << c.name;
    for (const Case &c : cases) {
        DWORD type = 0;
        // Query returns the stored bytes, including the NUL that SetString adds.
        EXPECT_EQ(Query(key, c.name.c_str(), &type), c.value + '\0') << c.name;
        EXPECT_EQ(type, REG_SZ);
    }
    // A value named "@" is distinct from the default value, which stays absent.
    EXPECT_EQ(Query(key, ""), "error 2");
    const BYTE binary[] = {0, '\n', '\r', '=', '\\', 0};
    ASSERT_EQ(RegSetValueExA(key, "Binary", 0, REG_BINARY, binary, sizeof binary), LONG(ERROR_SUCCESS));
    EXPECT_EQ(Query(key, "Binary"), std::string(reinterpret_cast<const char *>(binary), sizeof binary));
    RegCloseKey(key);

    // No value could add a line or a section to the file.
    const std::string text = ReadStoreFile();
    // 1 section header plus 9 string values plus "Binary" makes 11 lines, so each value must take
    // exactly one line whatever bytes it holds.
    size_t lines = 0, sections = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        ++lines;
        sections += !line.empty() && line[0] == '[';
    }
    EXPECT_EQ(sections, 1u) << text;
    EXPECT_EQ(lines, 1 + std::size(cases) + 1) << text;
}

TEST_F(RegistryTest, ASecondProgramSeesWritesAtOnce)
{
    HKEY key = CreateKey(kLumoKey);
    ASSERT_EQ(SetString(key, "Path", "/home/u/\xD6\xD0/"), LONG(ERROR_SUCCESS));
    std::string out;
    // "get" prints the data without its NUL; bytes above 0x7F pass unchanged.
    EXPECT_EQ(RunTool({"get", kLumoKey, "Path"}, &out), 0);
    EXPECT_EQ(out, "/home/u/\xD6\xD0/");

    EXPECT_EQ(RunTool({"set", kLumoKey, "Path", "/srv/lumo/"}, &out), 0);
    // The handle opened before the tool ran sees its write without reopening.
    EXPECT_EQ(Query(key, "Path"), std::string("/srv/lumo/\0", 11));
    // The tool's exit status is the registry code of the failed call.
    EXPECT_EQ(RunTool({"get", kLumoKey, "Nothing"}, &out), int(ERROR_FILE_NOT_FOUND));
    RegCloseKey(key);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    // Four threads write 25 distinct names each, 100 values, through separate handles while the
    // tool process writes "fromTool". All 101 must be present afterwards, so no writer may
    // overwrite the file with content that misses another's writes.
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            HKEY key = CreateKey(kLumoKey);
            for (int i = 0; i < 25; ++i) {
                const std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
                EXPECT_EQ(SetString(key, name.c_str(), name), LONG(ERROR_SUCCESS));
            }
            RegCloseKey(key);
        });
    }
    std::string out;
    EXPECT_EQ(RunTool({"set", kLumoKey, "fromTool", "yes"}, &out), 0);
    for (std::thread &w : writers)
        w.join();
    HKEY key = CreateKey(kLumoKey);
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i) {
            const std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
            EXPECT_EQ(Query(key, name.c_str()), name + '\0');
        }
    }
    EXPECT_EQ(Query(key, "fromTool"), std::string("yes\0", 4));
    RegCloseKey(key);
}

TEST_F(RegistryTest, UnreadableStoreGivesAnErrorAndStaysIntact)
{
    // The child must switch to another user, which only root can do.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    HKEY key = CreateKey(kLumoKey);
    ASSERT_EQ(SetString(key, "Path", "/home/u/lumo/"), LONG(ERROR_SUCCESS));
    RegCloseKey(key);
    ::chmod(store.c_str(), 0600);
    const std::string before = ReadStoreFile();
    struct stat was {};
    ASSERT_EQ(::stat(store.c_str(), &was), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As "nobody" the store cannot be read; every call must say so.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        // Each call that does not give ERROR_ACCESS_DENIED sets its own bit in the exit code, e.g.
        // 5 means the open and the query. 99 marks failure to drop privileges and lies outside 0
        // to 15.
        int failures = 0;
        HKEY k = 0;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, KEY_READ, &k) != LONG(ERROR_ACCESS_DENIED))
            failures |= 1;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr) != LONG(ERROR_ACCESS_DENIED))
            failures |= 2;
        DWORD size = 0;
        if (RegQueryValueExA(HKEY_CURRENT_USER, "x", nullptr, nullptr, nullptr, &size) !=
            LONG(ERROR_ACCESS_DENIED))
            failures |= 4;
        if (SetString(HKEY_CURRENT_USER, "x", "y") != LONG(ERROR_ACCESS_DENIED))
            failures |= 8;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    struct stat now {};
    ASSERT_EQ(::stat(store.c_str(), &now), 0);
    EXPECT_EQ(ReadStoreFile(), before);
    // An unchanged inode shows the store was not replaced by a new file either.
    EXPECT_EQ(now.st_ino, was.st_ino);
}

TEST_F(RegistryTest, StoreThatIsNoFileGivesAnError)
{
    // A directory at the store's path makes reads and writes fail with ERROR_CANTREAD, and the
    // directory is left in place.
    ASSERT_EQ(::mkdir(store.c_str(), 0700), 0);
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, KEY_READ, &key), LONG(ERROR_CANTREAD));
    EXPECT_EQ(SetString(HKEY_CURRENT_USER, "x", "y"), LONG(ERROR_CANTREAD));
    struct stat st {};
    EXPECT_EQ(::stat(store.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ::rmdir(store.c_str());
}

TEST_F(RegistryTest, ClassesRootOpensWebPagesWithTheBrowser)
{
    HKEY key = 0;
    // No store file exists in this test, so these class entries come without one.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".htm", 0, KEY_READ, &key), LONG(ERROR_SUCCESS));
    const std::string className = Query(key, nullptr);
    RegCloseKey(key);
    ASSERT_EQ(className, std::string("htmlfile\0", 9));
    // c_str stops at the stored NUL, giving "htmlfile\shell\open\command".
    const std::string command = className.c_str() + std::string("\\shell\\open\\command");
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, command.c_str(), 0, KEY_READ, &key), LONG(ERROR_SUCCESS));
    EXPECT_EQ(Query(key, ""), std::string("xdg-open \"%1\"\0", 14));
    // Class entries are read-only: setting a value or creating a key is refused, and the refused
    // create leaves no key behind.
    EXPECT_EQ(SetString(key, "", "evil"), LONG(ERROR_ACCESS_DENIED));
    RegCloseKey(key);
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CLASSES_ROOT, ".xyz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        LONG(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".xyz", 0, KEY_READ, &key), LONG(ERROR_FILE_NOT_FOUND));
}

namespace {

// The names of the working folder that start with the store's name and a dot:
// copies of the store.
std::vector<std::string> CopiesBeside(const std::string &store)
{
    // SetUp makes the store path absolute, so rfind finds the folder separator. For
    // ".../reg-X.ini" the prefix is "reg-X.ini.", and "reg-X.ini.Ab3xZ9" would count as a copy. A
    // ".lock" file beside the store is not counted.
    const size_t slash = store.rfind('/');
    const std::string folder = store.substr(0, slash), start = store.substr(slash + 1) + ".";
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (dirent *d = ::readdir(dir)) {
            std::string name = d->d_name;
            if (name.compare(0, start.size(), start) == 0 && name != start + "lock")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

} // namespace

// Hostile stores: an empty one, one with a line of 3 MB or binary garbage before
// the key are read and written, keeping their lines; one too large to be a store
// of settings is refused as damaged and stays as it is.
TEST_F(RegistryTest, HostileStoresAreReadOrRefusedWhole)
{
    // The section begins with CRLF so it starts on its own line whatever bytes come before it.
    const std::string lumo = "\r\n[HKEY_CURRENT_USER\\Software\\Lumo\\Ver2.0]\r\nPath=sz:/home/u/lumo/\r\n";
    std::string garbage(1 << 20, '\0');
    // A xorshift generator with a fixed seed fills 1 MiB with the same pseudo-random bytes on
    // every run, including NULs, lone CR or LF and '['.
    uint32_t x = 2463534242u;
    for (char &c : garbage) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    struct Case {
        const char *name;
        std::string bytes;
        LONG open;
        bool crlf; // every line ends in CRLF, as a rewrite writes them
    } cases[] = {
        {"empty", "", LONG(ERROR_FILE_NOT_FOUND), true},
        {"line of 3 MB", "[Config]\r\nX=" + std::string(3 << 20, 'A') + lumo, LONG(ERROR_SUCCESS), true},
        {"line of 50 MB", "[Config]\r\nX=" + std::string(50 << 20, 'A') + lumo, LONG(ERROR_BADDB), true},
        {"binary garbage", garbage + lumo, LONG(ERROR_SUCCESS), false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteStoreFile(c.bytes);
        HKEY key = 0;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kLumoKey, 0, KEY_ALL_ACCESS, &key), c.open);
        if (c.open == LONG(ERROR_SUCCESS)) {
            EXPECT_EQ(Query(key, "Path"), std::string("/home/u/lumo/\0", 14));
            EXPECT_EQ(SetString(key, "hMainWnd", "12"), LONG(ERROR_SUCCESS));
            EXPECT_EQ(Query(key, "hMainWnd"), std::string("12\0", 3));
            RegCloseKey(key);
            if (c.crlf) {
                // The rewritten store must begin with every original byte; the new value may only
                // be added after them.
                EXPECT_EQ(ReadStoreFile().compare(0, c.bytes.size(), c.bytes), 0) << "the store lost bytes";
            }
        } else if (c.open == LONG(ERROR_BADDB)) {
            // A refused store also refuses writes under the root key, and its bytes stay the same.
            EXPECT_EQ(SetString(HKEY_CURRENT_USER, "x", "y"), LONG(ERROR_BADDB));
            EXPECT_TRUE(ReadStoreFile() == c.bytes) << "the refused store changed";
        } else {
            key = CreateKey(kLumoKey);
            EXPECT_EQ(SetString(key, "Path", "/p/"), LONG(ERROR_SUCCESS));
            EXPECT_EQ(Query(key, "Path"), std::string("/p/\0", 4));
            RegCloseKey(key);
        }
        // No case may leave a copy of the store beside it.
        EXPECT_EQ(CopiesBeside(store), std::vector<std::string>{});
    }
}

// A program that ends while it rewrites the store (a file size limit stops it in
// the middle of writing the new content) leaves the store as it was and no copy
// beside it; copies left by an older program go at the next write.
TEST_F(RegistryTest, AProgramEndedWhileWritingLeavesNothingBehind)
{
    // The 2 MiB value makes any rewrite exceed the 1 MiB file size limit the child sets, so the
    // write is stopped partway.
    const std::string original =
        "[HKEY_CURRENT_USER\\Software\\Lumo\\Ver2.0]\r\nPath=sz:" + std::string(2 << 20, 'p') + "\r\n";
    WriteStoreFile(original);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No core file is written, and SIGXFSZ is set to its default action so passing the limit
        // ends the child.
        struct rlimit noCore {0, 0}, limit {1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        SetString(HKEY_CURRENT_USER, "x", "y");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Death by SIGXFSZ shows the rewrite really was interrupted rather than finished or skipped.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not stopped: " << status;
    // The store must still hold the original bytes, so the new content cannot have been written
    // over it in place.
    EXPECT_TRUE(ReadStoreFile() == original);
    EXPECT_EQ(CopiesBeside(store), std::vector<std::string>{});

    const size_t slash = store.rfind('/');
    const std::string folder = store.substr(0, slash) + "/", name = store.substr(slash + 1);
    // Three stale files: ".Ab3xZ9" beside the store, ".Ab3xZ" one character shorter, and the
    // six-character suffix on a file with another name. Only the first is expected to be gone
    // after the next write.
    std::ofstream(store + ".Ab3xZ9") << "[half";
    std::ofstream(store + ".Ab3xZ") << "other";
    std::ofstream(folder + "other-" + name + ".Ab3xZ9") << "other";
    EXPECT_EQ(SetString(HKEY_CURRENT_USER, "x", "y"), LONG(ERROR_SUCCESS));
    EXPECT_EQ(CopiesBeside(store), std::vector<std::string>{name + ".Ab3xZ"});
    ::unlink((store + ".Ab3xZ").c_str());
    ::unlink((folder + "other-" + name + ".Ab3xZ9").c_str());
}
