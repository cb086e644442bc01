/*
 * Tests the win layer's Win32 file calls as they behave over a POSIX file system. Each test runs
 * in a FreshFolder whose root is the current directory, so the relative names given to the Win32
 * calls resolve inside it, while the checks read the same files through std::filesystem. The cases
 * cover case-insensitive names, open dispositions and the last-error values they leave, seeking
 * and truncating, byte-range locks across handles and processes, wildcard searches, the
 * buffer-size rules of the folder queries, temporary files, file modes, and rename, copy,
 * attribute and folder rules. Some cases fork a child or change umask or the current directory,
 * and restore what they change.
 */
#include "platform/win/File.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/win/Handle.h"
#include "platform/win/Time.h"
#include "tests/platform/win/FileFixture.h"

using namespace win;
namespace fs = std::filesystem;

namespace {

using Files = FreshFolder;

// Both share flags are passed, so several handles to one file can be open together, as the lock
// test needs.
HANDLE Open(const char *name, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL)
{
    return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, flags, 0);
}

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

TEST_F(Files, OpenDispositions)
{
    // exists makes the file beforehand with "abcdef", toEnd seeks to the end before writing "XY",
    // error is the last error expected even when the open succeeds, and content is the expected
    // file afterwards, or nullptr when no file may exist.
    struct Case {
        const char *name;
        DWORD disposition;
        bool exists;
        bool toEnd;
        bool opens;
        DWORD error;
        const char *content;
    } cases[] = {
        {"write open keeps data", OPEN_ALWAYS, true, false, true, ERROR_ALREADY_EXISTS, "XYcdef"},
        {"open existing keeps data", OPEN_EXISTING, true, false, true, ERROR_SUCCESS, "XYcdef"},
        {"append", OPEN_ALWAYS, true, true, true, ERROR_ALREADY_EXISTS, "abcdefXY"},
        {"create always truncates", CREATE_ALWAYS, true, false, true, ERROR_ALREADY_EXISTS, "XY"},
        {"truncate existing", TRUNCATE_EXISTING, true, false, true, ERROR_SUCCESS, "XY"},
        {"create new refuses", CREATE_NEW, true, false, false, ERROR_FILE_EXISTS, "abcdef"},
        {"open always creates", OPEN_ALWAYS, false, false, true, ERROR_SUCCESS, "XY"},
        {"create new creates", CREATE_NEW, false, false, true, ERROR_SUCCESS, "XY"},
        {"open existing fails", OPEN_EXISTING, false, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"truncate missing fails", TRUNCATE_EXISTING, false, false, false, ERROR_FILE_NOT_FOUND,
         nullptr},
    };
    // Example "write open keeps data": "abcdef" exists, OPEN_ALWAYS opens it and reports
    // ERROR_ALREADY_EXISTS, and "XY" written at offset 0 replaces two bytes, giving "XYcdef"; with
    // toEnd set the same write gives "abcdefXY".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root / "f.dat");
        if (c.exists)
            Put(root / "f.dat", "abcdef");
        // A value other than every expected error, so an expected ERROR_SUCCESS proves the call
        // cleared the last error instead of leaving it as it was.
        SetLastError(12345);
        // The upper-case name has to find the lower-case file made by Put.
        HANDLE h = Open("F.DAT", kReadWrite, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), c.error);
        if (h != INVALID_HANDLE_VALUE) {
            if (c.toEnd)
                SetFilePointer(h, 0, nullptr, FILE_END);
            DWORD written = 0;
            EXPECT_TRUE(WriteFile(h, "XY", 2, &written, nullptr));
            EXPECT_EQ(written, 2u);
            CloseHandle(h);
        }
        // A file the open created may carry the name as spelled in the call, so either spelling is
        // read.
        if (c.content)
            EXPECT_EQ(Get(fs::exists(root / "F.DAT") ? root / "F.DAT" : root / "f.dat"), c.content);
        else
            EXPECT_FALSE(fs::exists(root / "f.dat") || fs::exists(root / "F.DAT"));
        // Removes the upper-case spelling as well, so each case starts with no file.
        fs::remove(root / "F.DAT");
    }
}

TEST_F(Files, ReadSeekAndCut)
{
    Put(root / "r.dat", std::string(100, 'x'));
    HANDLE h = Open("R.DAT", kReadWrite, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[200];
    DWORD got = 0;
    // The 200-byte buffer gets the whole 100-byte file.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 100u);
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(got, 0u);  // end of file is success with nothing read

    // Seeking to 40 and calling SetEndOfFile cuts the file to 40 bytes, which is checked through
    // the handle and on disk.
    EXPECT_EQ(SetFilePointer(h, 40, nullptr, FILE_BEGIN), 40u);
    EXPECT_TRUE(SetEndOfFile(h));
    // Starts as 7 so the check proves GetFileSize wrote the high part.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 40u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(fs::file_size(root / "r.dat"), 40u);

    // From 40 bytes, -10 from the end gives 30; -31 from there would reach -1, so the pointer
    // stays, INVALID_SET_FILE_POINTER is returned and the error is ERROR_NEGATIVE_SEEK.
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_END), 30u);
    EXPECT_EQ(SetFilePointer(h, -31, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    LONG distanceHigh = 1;
    // With a high part of 1 the offset is 2^32 + 5; the low part 5 is returned and the high part
    // stays 1. ERROR_SUCCESS is what tells such a result from a failure, since a valid low part
    // may equal INVALID_SET_FILE_POINTER.
    EXPECT_EQ(SetFilePointer(h, 5, &distanceHigh, FILE_BEGIN), 5u);  // 4 GiB + 5
    EXPECT_EQ(distanceHigh, 1);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_EQ(info.nFileSizeLow, 40u);
    EXPECT_EQ(info.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Joins the two halves of a FILETIME into one count of 100-nanosecond ticks; 10 * 10,000,000
    // ticks below allows 10 seconds between the write time and now.
    auto ticks = [](const FILETIME &t) {
        return (static_cast<int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    EXPECT_LT(std::abs(ticks(now) - ticks(info.ftLastWriteTime)), 10LL * 10000000);
    FILETIME written;
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
    EXPECT_EQ(ticks(written), ticks(info.ftLastWriteTime));
    CloseHandle(h);

    // A handle is unusable once closed and reports ERROR_INVALID_HANDLE.
    EXPECT_FALSE(ReadFile(h, buffer, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    HANDLE reader = Open("R.DAT", GENERIC_READ, OPEN_EXISTING);
    // A handle opened for reading only refuses writes with ERROR_ACCESS_DENIED.
    EXPECT_FALSE(WriteFile(reader, "x", 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(reader);
}

TEST_F(Files, LocksBelongToTheirHandle)
{
    Put(root / "lock.dat", std::string(100, 'x'));
    HANDLE a = Open("LOCK.DAT", kReadWrite, OPEN_EXISTING);
    HANDLE b = Open("lock.dat", kReadWrite, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    ASSERT_NE(b, INVALID_HANDLE_VALUE);

    // a holds bytes 10 to 19. b's range 15 to 24 overlaps it and fails, and a's own byte 19 is
    // refused too; b's 20 to 24 only touches it and succeeds.
    EXPECT_TRUE(LockFile(a, 10, 0, 10, 0));
    EXPECT_FALSE(LockFile(b, 15, 0, 10, 0));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(LockFile(a, 19, 0, 1, 0));  // the same handle twice is refused too
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_TRUE(LockFile(b, 20, 0, 5, 0));   // next to it is free

    // Another process sees the lock as well.
    pid_t child = ::fork();
    // The child opens its own handle: byte 12 lies in a's lock and must be refused, byte 50 is
    // free. The exit code carries the result to the parent, and _exit skips the atexit handlers
    // the child shares with the test program.
    if (child == 0) {
        HANDLE c = Open("lock.dat", kReadWrite, OPEN_EXISTING);
        bool refused = !LockFile(c, 12, 0, 1, 0) && GetLastError() == ERROR_LOCK_VIOLATION;
        bool free = LockFile(c, 50, 0, 1, 0);
        ::_exit(refused && free ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // An unlock must name exactly a range that was locked; half of a's 10-byte range fails with
    // ERROR_NOT_LOCKED.
    EXPECT_FALSE(UnlockFile(a, 10, 0, 5, 0));  // only whole ranges
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_TRUE(UnlockFile(a, 10, 0, 10, 0));
    // With a's lock gone, b takes bytes 10 to 19; closing b then releases both of b's ranges, so a
    // can lock the largest possible range from offset 0.
    EXPECT_TRUE(LockFile(b, 10, 0, 10, 0));
    CloseHandle(b);  // closing releases what the handle held
    EXPECT_TRUE(LockFile(a, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF));
    CloseHandle(a);

    // Read-only handles share a range between them and keep writers out.
    HANDLE r1 = Open("lock.dat", GENERIC_READ, OPEN_EXISTING);
    HANDLE r2 = Open("lock.dat", GENERIC_READ, OPEN_EXISTING);
    HANDLE w = Open("lock.dat", kReadWrite, OPEN_EXISTING);
    // Both read-only handles may lock the same 50 bytes, and the writer's range 40 to 59 overlaps
    // them; only after both readers close does the writer get it.
    EXPECT_TRUE(LockFile(r1, 0, 0, 50, 0));
    EXPECT_TRUE(LockFile(r2, 0, 0, 50, 0));
    EXPECT_FALSE(LockFile(w, 40, 0, 20, 0));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    CloseHandle(r1);
    CloseHandle(r2);
    EXPECT_TRUE(LockFile(w, 40, 0, 20, 0));
    CloseHandle(w);
}

// Gathers every name the search returns, or an empty set when FindFirstFileA fails; the loop must
// end with ERROR_NO_MORE_FILES, not some other failure.
std::set<std::string> Find(const char *pattern)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(data.cFileName);
    while (FindNextFileA(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST_F(Files, FindFilesByPattern)
{
    for (const char *name : {"QVa.DLL", "qvB.dll", "QV.txt", "xQV1.dll", "lmpage0.ppg",
                             "LMPAGE1.PPG", "lmpage12.ppg", "readme"})
        Put(root / name, "");
    Put(root / U8(u8"中文.txt"), "1234");
    fs::create_directories(root / "Settle");
    Put(root / "Settle" / "1001.rar", "");
    Put(root / "Settle" / "1001.txt", "");

    using Names = std::set<std::string>;
    // No "." or ".." entries are expected, even for "*".
    const Names all = {"QVa.DLL", "qvB.dll", "QV.txt", "xQV1.dll", "lmpage0.ppg", "LMPAGE1.PPG",
                       "lmpage12.ppg", "readme", "中文.txt", "Settle"};
    struct Case {
        const char *pattern;
        Names names;
    } cases[] = {
        {"QV*.DLL", {"QVa.DLL", "qvB.dll"}},
        {"lmpage?.ppg", {"lmpage0.ppg", "LMPAGE1.PPG"}},
        {"LMPAGE*.PPG", {"lmpage0.ppg", "LMPAGE1.PPG", "lmpage12.ppg"}},
        {"*.txt", {"QV.txt", "中文.txt"}},
        {"??.txt", {"QV.txt", "中文.txt"}},
        {"readme.*", {"readme"}},
        {"README", {"readme"}},
        {"*.*", all},
        {"*", all},
        {"settle/*.*", {"1001.rar", "1001.txt"}},
        {".\\SETTLE\\*.RAR", {"1001.rar"}},
        {"nothing*", {}},
        {"missing\\*.*", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Find(c.pattern), c.names);
    }

    // Find hides the difference that these checks see: no match in an existing folder is
    // ERROR_FILE_NOT_FOUND, a missing folder is ERROR_PATH_NOT_FOUND.
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FindFirstFileA("nothing*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA("missing\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The upper-case extension still finds the Chinese name, and the size is the 4 bytes of
    // "1234".
    HANDLE h = FindFirstFileA("中文.TXT", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 4u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    FindClose(h);
    h = FindFirstFileA("settle", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
}

// Win32 buffer rule of the folder calls: the length when it fits, else the size
// needed with the NUL and nothing copied.
template <typename Call>
void CheckBufferRule(Call call, const std::string &expected)
{
    // Example: for "/tmp/" (5 characters) a size of 0 returns 6, a size of 5 also returns 6 and
    // leaves buffer[0] as '#', and a size of 6 returns 5 with the string copied.
    DWORD needed = call(0, nullptr);
    EXPECT_EQ(needed, expected.size() + 1);
    std::vector<char> buffer(needed, '#');
    EXPECT_EQ(call(needed - 1, buffer.data()), needed);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(call(needed, buffer.data()), needed - 1);
    EXPECT_EQ(std::string(buffer.data()), expected);
}

TEST_F(Files, FolderQueries)
{
    // The current directory is the fixture's root folder.
    CheckBufferRule([](DWORD n, LPSTR b) { return GetCurrentDirectoryA(n, b); }, root.string());
    // TMPDIR is used when set and non-empty, otherwise /tmp, and a trailing "/" is added because
    // GetTempPathA ends with a separator.
    std::string tmp = ::getenv("TMPDIR") && *::getenv("TMPDIR") ? ::getenv("TMPDIR") : "/tmp";
    if (tmp.back() != '/')
        tmp += '/';
    CheckBufferRule([](DWORD n, LPSTR b) { return GetTempPathA(n, b); }, tmp);

    fs::create_directories(root / U8(u8"子目录"));
    // A relative, UTF-8 folder name works, and the returned path uses "/" separators.
    EXPECT_TRUE(SetCurrentDirectoryA("子目录"));
    char cwd[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
    EXPECT_EQ(std::string(cwd), root.string() + "/子目录");
    EXPECT_TRUE(SetCurrentDirectoryA(".."));
    // A missing folder fails with ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(SetCurrentDirectoryA("nowhere"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    char exe[1024];
    // Module 0 is the running program; its path must match /proc/self/exe.
    DWORD length = GetModuleFileNameA(0, exe, sizeof exe);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::string(exe), fs::read_symlink("/proc/self/exe").string());
    char small[8];
    // An 8-byte buffer gets the first 7 characters and a NUL, returns 8 and sets
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileNameA(0, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(exe, 7));
    // WorkFromProgramFolder moves the current directory to the program's folder; the root folder
    // is set again afterwards so the fixture's relative names still land in it.
    EXPECT_TRUE(WorkFromProgramFolder());
    ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
    EXPECT_EQ(std::string(cwd), fs::read_symlink("/proc/self/exe").parent_path().string());
    EXPECT_TRUE(SetCurrentDirectoryA(root.c_str()));

    // Runs only when LUMO_WINDIR is set. The folder is removed first, so the check that it exists
    // afterwards shows GetWindowsDirectoryA creates it; trailing slashes are dropped from the
    // expected path, and the length returned excludes the NUL.
    if (const char *windir = ::getenv("LUMO_WINDIR")) {
        fs::remove_all(windir);
        char dir[MAX_PATH];
        UINT n = GetWindowsDirectoryA(dir, sizeof dir);
        ASSERT_GT(n, 0u);
        std::string expected = windir;
        while (expected.size() > 1 && expected.back() == '/')
            expected.pop_back();
        EXPECT_EQ(std::string(dir), expected);
        EXPECT_EQ(n, expected.size());
        EXPECT_TRUE(fs::is_directory(dir));
    }
}

TEST_F(Files, TemporaryFiles)
{
    char folder[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
    char first[MAX_PATH], second[MAX_PATH];
    // A unique number of 0 makes the call pick a name and create the empty file, so two calls give
    // two different existing files.
    UINT n1 = GetTempFileNameA(folder, "Lmp", 0, first);
    UINT n2 = GetTempFileNameA(folder, "Lmp", 0, second);
    ASSERT_NE(n1, 0u);
    ASSERT_NE(n2, 0u);
    EXPECT_STRNE(first, second);
    for (const char *name : {first, second}) {
        std::string path = name;
        EXPECT_EQ(path.rfind(std::string(folder) + "Lmp", 0), 0u) << path;
        EXPECT_TRUE(fs::exists(path));
        EXPECT_EQ(fs::file_size(path), 0u);
    }
    char named[MAX_PATH];
    // A non-zero number is returned as given and no file is made; the name uses the first three
    // letters of the prefix and the number in hex: "Lmsx" and 0xABC give "LmsABC.TMP".
    EXPECT_EQ(GetTempFileNameA(folder, "Lmsx", 0xABC, named), 0xABCu);
    EXPECT_EQ(std::string(named), std::string(folder) + "LmsABC.TMP");
    EXPECT_FALSE(fs::exists(named));

    // A delete-on-close log: the name goes at once, the data live until closing.
    HANDLE h = CreateFileA(first, kReadWrite, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_SEQUENTIAL_SCAN |
                               FILE_FLAG_DELETE_ON_CLOSE,
                           0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(fs::exists(first));
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(h, "line\r\n", 6, &done, nullptr));
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    char back[16] = {};
    EXPECT_TRUE(ReadFile(h, back, sizeof back, &done, nullptr));
    EXPECT_EQ(std::string(back, done), "line\r\n");
    CloseHandle(h);
}

// Files the layer makes where other users look (the temporary folder), and files
// asked to be private, are the user's alone; other files follow the umask.
TEST_F(Files, TemporaryAndPrivateFilesAreTheUsersAlone)
{
    // umask 022 would give ordinary new files 0644; the old mask is put back at the end.
    const mode_t oldMask = umask(022);
    char folder[MAX_PATH], unique[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof folder, folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "Lmp", 0, unique), 0u);
    const std::string inTemp = std::string(folder) + "answer.tmp";
    Put(root / "old.log", "kept");
    fs::permissions(root / "old.log", fs::perms(0644));
    struct Case {
        std::string name;
        DWORD disposition;
        DWORD flags;
        unsigned mode;
    } cases[] = {
        {unique, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0600},
        {inTemp, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0600},
        {"plain.dat", CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0644},
        {"private.dat", CREATE_NEW, FILE_ATTRIBUTE_ENCRYPTED, 0600},
        {"old.log", OPEN_ALWAYS, FILE_ATTRIBUTE_ENCRYPTED, 0600},
    };
    // Files from GetTempFileNameA and files made in the temporary folder get 0600, a plain file in
    // root follows the umask, and FILE_ATTRIBUTE_ENCRYPTED makes a new file 0600 or narrows an
    // existing 0644 file to 0600 without touching its data.
    for (const Case &c : cases) {
        HANDLE h = Open(c.name.c_str(), kReadWrite, c.disposition, c.flags);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.name;
        CloseHandle(h);
        struct stat st;
        ASSERT_EQ(::stat(c.name.c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 0777, c.mode) << c.name;
    }
    EXPECT_EQ(Get(root / "old.log"), "kept");
    DeleteFileA(unique);
    DeleteFileA(inTemp.c_str());
    umask(oldMask);
}

// A rename over an existing file: readers find the old file or the new one.
TEST_F(Files, MoveFileExReplacesInOneStep)
{
    struct Case {
        const char *what;
        const char *target; // made beforehand: a file "old", a folder, or nothing
        bool folder;
        bool readOnly;
        DWORD flags;
        bool moves;
        DWORD error;
    } cases[] = {
        {"replaces a file", "t1", false, false, MOVEFILE_REPLACE_EXISTING, true, 0},
        {"to a new name", nullptr, false, false, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, true, 0},
        {"without the flag", "t3", false, false, 0, false, ERROR_ALREADY_EXISTS},
        {"over a folder", "t4", true, false, MOVEFILE_REPLACE_EXISTING, false, ERROR_ACCESS_DENIED},
        {"over a read-only file", "t5", false, true, MOVEFILE_REPLACE_EXISTING, false, ERROR_ACCESS_DENIED},
        {"unknown flag", "t6", false, false, 0x2, false, ERROR_INVALID_PARAMETER},
    };
    int serial = 0;
    for (const Case &c : cases) {
        // Cases without a target use "fresh" plus the serial, which does not exist: the second
        // case moves "new2" onto "fresh1".
        const std::string target = c.target ? c.target : "fresh" + std::to_string(serial);
        const std::string source = "new" + std::to_string(++serial);
        Put(root / source, "new");
        if (c.folder)
            fs::create_directory(root / target);
        else if (c.target)
            Put(root / target, "old");
        if (c.readOnly) {
            ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        // MoveFileExA is run from root with relative names; the case's flags decide whether an
        // existing target may be replaced.
        EXPECT_EQ(MoveFileExA(source.c_str(), target.c_str(), c.flags) != FALSE, c.moves) << c.what;
        if (c.moves) {
            EXPECT_EQ(Get(root / target), "new") << c.what;
            EXPECT_FALSE(fs::exists(root / source)) << c.what;
        } else {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
            EXPECT_EQ(Get(root / source), "new") << c.what;
            // A folder target is not read back as a file.
            if (!c.folder) {
                EXPECT_EQ(Get(root / target), "old") << c.what;
            }
        }
        // Clears the read-only attribute again so the target is not left read-only.
        if (c.readOnly)
            SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_F(Files, AttributesCopyMoveDelete)
{
    Put(root / "a.ini", "alpha");
    // Names resolve without regard to case; an ordinary file reports FILE_ATTRIBUTE_NORMAL and "."
    // reports FILE_ATTRIBUTE_DIRECTORY.
    EXPECT_EQ(GetFileAttributesA("A.INI"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesA("."), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("none.ini"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The read-only attribute holds for every user, root included.
    ASSERT_TRUE(SetFileAttributesA("A.INI", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA("a.ini"), FILE_ATTRIBUTE_READONLY);
    // While read-only the file can't be opened for writing or deleted, both with
    // ERROR_ACCESS_DENIED, but it can still be read.
    EXPECT_EQ(Open("A.INI", GENERIC_WRITE, OPEN_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileA("A.INI"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE reader = Open("A.INI", GENERIC_READ, OPEN_EXISTING);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    ASSERT_TRUE(SetFileAttributesA("A.INI", FILE_ATTRIBUTE_NORMAL));
    // OPEN_ALWAYS on an existing file does not truncate, so a.ini still reads "alpha" for the
    // copies below.
    HANDLE writer = Open("A.INI", GENERIC_WRITE, OPEN_ALWAYS);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    CloseHandle(writer);

    Put(root / "b.ini", "beta");
    // With the fail-if-exists flag set, an existing target gives ERROR_FILE_EXISTS and keeps its
    // content; without it the target is overwritten.
    EXPECT_FALSE(CopyFileA("A.INI", "B.INI", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Get(root / "b.ini"), "beta");
    EXPECT_TRUE(CopyFileA("A.INI", "B.INI", FALSE));
    EXPECT_EQ(Get(root / "b.ini"), "alpha");
    // The two names are one file, so the copy fails with ERROR_SHARING_VIOLATION instead of
    // emptying it.
    EXPECT_FALSE(CopyFileA("A.INI", "a.ini", FALSE));  // onto itself loses nothing
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Get(root / "a.ini"), "alpha");
    EXPECT_TRUE(CopyFileA("a.ini", "Windows.ini", TRUE));
    // A copy keeps its source's last write time.
    EXPECT_EQ(fs::last_write_time(root / "Windows.ini"), fs::last_write_time(root / "a.ini"));
    // A copy has its source's mode, also over a file that others could read.
    fs::permissions(root / "a.ini", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(CopyFileA("a.ini", "private.ini", TRUE));
    EXPECT_TRUE(CopyFileA("a.ini", "Windows.ini", FALSE));
    for (const char *name : {"private.ini", "Windows.ini"})
        EXPECT_EQ(fs::status(root / name).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;

    // MoveFileA never replaces an existing file and fails with ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(MoveFileA("A.INI", "B.INI"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileA("A.INI", "c.ini"));
    EXPECT_FALSE(fs::exists(root / "a.ini"));
    EXPECT_EQ(Get(root / "c.ini"), "alpha");

    EXPECT_TRUE(CreateDirectoryA("Log", nullptr));
    // Folder names are also matched without regard to case.
    EXPECT_FALSE(CreateDirectoryA("LOG", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A folder can be neither deleted as a file nor opened as one.
    EXPECT_FALSE(DeleteFileA("log"));
    EXPECT_EQ(Open("LOG", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    Put(root / "Log" / "x", "");
    // A folder still holding a file is refused with ERROR_DIR_NOT_EMPTY; "\\" separates the path
    // parts below.
    EXPECT_FALSE(RemoveDirectoryA("LOG"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(DeleteFileA("LOG\\X"));
    EXPECT_TRUE(RemoveDirectoryA("LOG"));
    EXPECT_FALSE(fs::exists(root / "Log"));
    // A path that goes through a regular file fails with ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(DeleteFileA("c.ini\\x"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

} // namespace
