/*
 * Implements Windows-style file calls (opening, reading and writing, seeking, byte-range locks,
 * attributes, copies and moves, folder listings, temporary names and special folders) on top of
 * POSIX calls. Every path goes through Map into a native path first, and handles are kernel
 * objects looked up again on each call: a FileObject owns an open descriptor, and a FindObject
 * holds a listing taken when the search began. Failures are reported Windows-style through
 * SetLastError, with errno translated by ErrorFromErrno. Calls that open, create, remove or change
 * files report this through CountFileOpen and the Note functions. The read-only attribute is
 * modelled as a file with no write permission bit.
 */
#include "platform/win/File.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/Handle.h"
#include "platform/win/Heap.h"
#include "platform/win/Path.h"
#include "platform/win/Text.h"
#include "platform/win/Time.h"

namespace win {
namespace {

// A byte range as handed to fcntl. ToRange keeps start and length non-negative with start + length
// no larger than INT64_MAX, so Overlap can add them without overflow.
struct LockedRange {
    off_t start;
    off_t length;
};

// The kernel object behind a file handle; it owns `fd` and closes it when the last shared
// reference goes away.
class FileObject : public KernelObject {
public:
    FileObject(int fd, std::string native, bool canWrite)
        : fd(fd), native(std::move(native)), canWrite(canWrite) {}
    ~FileObject() override { ::close(fd); }

    const int fd;
    const std::string native;
    // Set when the handle was opened with GENERIC_WRITE; LockFile uses it to choose between a
    // write lock and a read lock.
    const bool canWrite;
    std::mutex rangesLock;
    // The ranges this handle has locked and not yet unlocked, each exactly as ToRange produced it;
    // guarded by `rangesLock`.
    std::vector<LockedRange> ranges;
};

struct FoundEntry {
    std::string native;  // the entry's name on disk
    std::string gbk;     // the same name as the program sees it
};

// The kernel object behind a search handle. `entries` holds every matching name found when
// FindFirstFileA ran, so files created afterwards never show up in this search.
class FindObject : public KernelObject {
public:
    std::string folder;
    std::vector<FoundEntry> entries;
    // Index of the entry FindNextFileA returns next. FindFirstFileA hands out entry 0 itself and
    // sets this to 1.
    size_t next = 0;
};

// FALSE converts to 0, so the DWORD and UINT functions below also use this as their zero failure
// result.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

BOOL FailErrno(const std::string &native)
{
    return Fail(ErrorFromErrno(errno, native));
}

// Sets ERROR_INVALID_HANDLE when no file object is found for `h`, so callers can just return their
// failure value.
std::shared_ptr<FileObject> FindFile(HANDLE h)
{
    auto file = FindKernelObjectAs<FileObject>(h);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// A path the mapping knows not to exist: `absent` holds the error to report
// (a missing folder or a missing file, as Windows tells them apart), else 0.
bool Map(LPCSTR winPath, std::string &native, DWORD *absent = nullptr)
{
    // Without a path there is nothing to map; this case is reported as a missing path.
    if (!winPath) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    bool missing = false, folderMissing = false;
    native = MapPath(winPath, &missing, &folderMissing);
    // Example: if the mapping says the file is missing but its folder exists, `absent` becomes
    // ERROR_FILE_NOT_FOUND; if the folder is missing too, it becomes ERROR_PATH_NOT_FOUND.
    if (absent)
        *absent = !missing ? 0 : folderMissing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    // An empty mapping result counts as failure. This function sets no error for that case, so any
    // error comes from the mapping.
    return !native.empty();
}

// The read-only attribute is a file without any write permission bit; it is
// honoured for every user, root included, as Windows honours it.
bool WriteProtected(const struct stat &st)
{
    return !S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0;
}

// FILE_ATTRIBUTE_NORMAL is reported only when no other bit applies. A regular file with mode 0444
// gives READONLY, 0644 gives NORMAL, and a folder gives DIRECTORY only, because WriteProtected
// never holds for folders.
DWORD AttributesOf(const struct stat &st)
{
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (WriteProtected(st))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

FILETIME TimeOf(const timespec &ts) { return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec); }

// The birth time where the file system keeps one, else the older of the change
// and modification times.
FILETIME CreationTimeOf(int dirFd, const char *path, int flags, const struct stat &st)
{
    struct statx sx;
    // statx only fills fields named in stx_mask; a file system without birth times leaves
    // STATX_BTIME clear there, and the fallback below is used.
    if (::statx(dirFd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    // Seconds are compared first and nanoseconds only break a tie: ctime 100.5 s and mtime 100.2 s
    // choose mtime.
    const timespec &older =
        (st.st_ctim.tv_sec < st.st_mtim.tv_sec ||
         (st.st_ctim.tv_sec == st.st_mtim.tv_sec && st.st_ctim.tv_nsec < st.st_mtim.tv_nsec))
            ? st.st_ctim
            : st.st_mtim;
    return TimeOf(older);
}

// Follows the Windows buffer rule. When it fits, the text and its terminator are copied and the
// length without the terminator is returned. Otherwise nothing is copied and the size needed
// including the terminator is returned. Example: "abc" with size 3 returns 4; with size 4 it
// copies and returns 3.
DWORD CopyOut(const std::string &text, LPSTR buffer, DWORD size)
{
    if (buffer && size > text.size()) {
        memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return static_cast<DWORD>(text.size());
    }
    return static_cast<DWORD>(text.size() + 1);
}

// write may accept only part of the data or be interrupted by a signal; the loop goes on until
// every byte is written or a real error occurs.
bool WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies file contents, mode and access/modification times from `from` to `to`. Any failure after
// the target is opened removes the target again.
BOOL CopyNative(const std::string &from, const std::string &to, bool failIfExists)
{
    CountFileOpen();
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailErrno(from);
    struct stat src;
    if (::fstat(in, &src) != 0 || S_ISDIR(src.st_mode)) {
        ::close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    struct stat dst;
    // A target that already exists is checked before it is opened: with O_TRUNC, copying a file
    // onto itself (the same device and inode, even under another name) would empty the source
    // before it was read, so that case is refused as a sharing violation.
    if (::stat(to.c_str(), &dst) == 0) {
        DWORD refusal = failIfExists                                          ? ERROR_FILE_EXISTS
                        : dst.st_dev == src.st_dev && dst.st_ino == src.st_ino ? ERROR_SHARING_VIOLATION
                        : S_ISDIR(dst.st_mode) || WriteProtected(dst)          ? ERROR_ACCESS_DENIED
                                                                               : ERROR_SUCCESS;
        if (refusal != ERROR_SUCCESS) {
            ::close(in);
            return Fail(refusal);
        }
    }
    CountFileOpen();
    // The copy has the source's mode before any byte is in it: a file readable by
    // its owner only (a settings file with a password) is never readable by
    // others while it is copied, nor its copy afterwards.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC),
                     src.st_mode & 0777);
    // errno is saved before close, which could overwrite it.
    if (out < 0) {
        int err = errno;
        ::close(in);
        return Fail(ErrorFromErrno(err, to));
    }
    ::fchmod(out, src.st_mode & 0777);
    NotePathCreated(to);
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    // Captured here because the error that stopped the loop must outlive the calls that follow.
    // After a clean end of file it is simply not used.
    int err = errno;
    if (ok) {
        // Times are copied only after all bytes are written, since writing would change the
        // modification time again.
        const timespec times[2] = {src.st_atim, src.st_mtim};
        ::futimens(out, times);
    }
    ::close(in);
    // close can report a write error that was delayed until then; a copy that looked complete
    // still fails if this happens.
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(to.c_str());
        NotePathRemoved(to);
        return Fail(ErrorFromErrno(err, to));
    }
    NoteFileChanged();
    return TRUE;
}

// Creates every missing folder of a native path.
BOOL MakeNativeDirectories(const std::string &native)
{
    // The search starts at index 1, so the leading "/" of an absolute path never yields an empty
    // prefix. Example: "/a/b/c" checks "/a", "/a/b" and then "/a/b/c" (where find returns npos and
    // substr takes the whole path). "/" alone is checked once and succeeds.
    for (size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        std::string prefix = native.substr(0, slash);
        struct stat st;
        if (::stat(prefix.c_str(), &st) == 0) {
            // Something other than a folder is in the way. On the last component this is
            // ALREADY_EXISTS; on an intermediate one the path cannot be followed, so it is
            // PATH_NOT_FOUND.
            if (!S_ISDIR(st.st_mode))
                return Fail(slash == std::string::npos ? ERROR_ALREADY_EXISTS : ERROR_PATH_NOT_FOUND);
        } else if (::mkdir(prefix.c_str(), 0777) == 0) {
            NotePathCreated(prefix);
        } else if (errno != EEXIST) {
            return FailErrno(prefix);
        }
        if (slash == std::string::npos)
            return TRUE;
    }
}

// A character of a GBK text: one byte, or the two (four) of a wide character.
std::vector<std::string_view> GbkChars(std::string_view text)
{
    // Each piece is as long as GbkCharLength says, so a trail byte that equals an ASCII letter or
    // a slash is never seen on its own by the callers.
    std::vector<std::string_view> chars;
    for (size_t i = 0; i < text.size();) {
        size_t n = GbkCharLength(text.data() + i, text.size() - i);
        chars.push_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

bool SameChar(std::string_view a, std::string_view b)
{
    if (a.size() == 1 && b.size() == 1) {
        char x = a[0], y = b[0];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        return x == y;
    }
    return a == b;
}

// Greedy matching with one backtrack point. `star` is the pattern index of the last '*' and `mark`
// the name position it has absorbed up to. On a mismatch the match restarts just after that '*'
// with one more name character absorbed. Example: "*.TXT" against "a.b.txt" first tries the '.' at
// positions 1 and 2, then matches the '.' at 3 and "txt" case-insensitively.
bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    std::vector<std::string_view> p = GbkChars(pattern);
    std::vector<std::string_view> n = GbkChars(name);
    size_t pi = 0, ni = 0;
    size_t star = SIZE_MAX, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && p[pi] == "*") {
            star = pi++;
            mark = ni;
        } else if (pi < p.size() && (p[pi] == "?" || SameChar(p[pi], n[ni]))) {
            ++pi;
            ++ni;
        } else if (star != SIZE_MAX) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end of the pattern match an empty remainder.
    while (pi < p.size() && p[pi] == "*")
        ++pi;
    // Example: "*.*" against "README". The star absorbs the whole name, leaving pi on '.',
    // followed only by stars, so it matches. "a." against "a" has no star after the dot and fails.
    if (pi < p.size() && p[pi] == ".") {
        // A trailing ".*" also stands for no extension at all.
        size_t q = pi + 1;
        while (q < p.size() && p[q] == "*")
            ++q;
        if (q == p.size() && q > pi + 1)
            return true;
    }
    return pi == p.size();
}

void FillFindData(const FindObject &search, const FoundEntry &entry, WIN32_FIND_DATAA *data)
{
    // Zeroing first also terminates cFileName: FindFirstFileA keeps only names shorter than
    // MAX_PATH, and memcpy copies no terminator.
    memset(data, 0, sizeof *data);
    // The root needs no extra separator, so an entry in "/" becomes "/name" rather than "//name".
    std::string path = search.folder == "/" ? "/" + entry.native : search.folder + "/" + entry.native;
    struct stat st;
    // stat follows a symbolic link to its target. A link whose target is gone still gets details
    // from lstat, and only an entry that vanished entirely is reported with bare NORMAL
    // attributes.
    if (::stat(path.c_str(), &st) == 0 || ::lstat(path.c_str(), &st) == 0) {
        data->dwFileAttributes = AttributesOf(st);
        data->ftCreationTime = CreationTimeOf(AT_FDCWD, path.c_str(), 0, st);
        data->ftLastAccessTime = TimeOf(st.st_atim);
        data->ftLastWriteTime = TimeOf(st.st_mtim);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
    } else {
        data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
    memcpy(data->cFileName, entry.gbk.data(), entry.gbk.size());
}

// The position of the last separator of a GBK path (a trail byte 0x5C is not one).
size_t LastSeparator(std::string_view path)
{
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < path.size();) {
        if (path[i] == '\\' || path[i] == '/')
            last = i;
        i += GbkCharLength(path.data() + i, path.size() - i);
    }
    return last;
}

// The temporary folder GetTempPathA names, as a native path.
std::string NativeTempFolder()
{
    // An empty TMPDIR is treated as unset.
    const char *tmp = ::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// Whether the native path names an entry directly in the temporary folder, where
// other users may look: the files the layer makes there are this user's alone.
bool InTempFolder(const std::string &native)
{
    // A path with no separator lies in the working folder, so its parent is ".", and the name
    // check below is skipped for it.
    const size_t slash = native.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
    // The folders' own names first, so that most creations cost no status call.
    std::string temp = NativeTempFolder();
    while (temp.size() > 1 && temp.back() == '/')
        temp.pop_back();
    auto lastName = [](const std::string &path) {
        const size_t at = path.rfind('/');
        return at == std::string::npos ? path : path.substr(at + 1);
    };
    if (slash != std::string::npos && lastName(parent) != lastName(temp))
        return false;
    struct stat folderInfo, tempInfo;
    // Identity is decided by device and inode, so "/tmp" reached through a link or another
    // spelling still counts as the temporary folder.
    return ::stat(parent.c_str(), &folderInfo) == 0 && ::stat(temp.c_str(), &tempInfo) == 0 &&
           folderInfo.st_dev == tempInfo.st_dev && folderInfo.st_ino == tempInfo.st_ino;
}

} // namespace

// Works in three steps: validating the disposition and refusing existing files Windows would
// refuse, opening with a create-then-open loop, and setting up the new handle. On success the last
// error is ERROR_ALREADY_EXISTS when OPEN_ALWAYS or CREATE_ALWAYS found an existing file, else
// ERROR_SUCCESS.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPVOID securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile)
{
    const bool wantRead = desiredAccess & GENERIC_READ;
    const bool wantWrite = desiredAccess & GENERIC_WRITE;
    const bool truncate =
        creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    const bool mayCreate = creationDisposition == CREATE_NEW ||
                           creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    // The comparison treats CREATE_NEW..TRUNCATE_EXISTING as one range of values.
    // TRUNCATE_EXISTING without write access is refused like an unknown disposition.
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING ||
        (creationDisposition == TRUNCATE_EXISTING && !wantWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string native;
    DWORD absent = 0;
    if (!Map(fileName, native, &absent))
        return INVALID_HANDLE_VALUE;
    // For OPEN_EXISTING and TRUNCATE_EXISTING a path the mapping knows to be missing fails at
    // once. For creating dispositions, open below decides.
    if (absent && !mayCreate) {
        SetLastError(absent);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    // Refusals Windows gives for an existing entry: CREATE_NEW on any entry, any open of a folder,
    // and writing or truncating a read-only file.
    if (::stat(native.c_str(), &st) == 0) {
        DWORD refusal = creationDisposition == CREATE_NEW                  ? ERROR_FILE_EXISTS
                        : S_ISDIR(st.st_mode)                              ? ERROR_ACCESS_DENIED
                        : (wantWrite || truncate) && WriteProtected(st)    ? ERROR_ACCESS_DENIED
                                                                           : ERROR_SUCCESS;
        if (refusal != ERROR_SUCCESS) {
            SetLastError(refusal);
            return INVALID_HANDLE_VALUE;
        }
    }

    // GENERIC_WRITE alone opens write-only, so a later ReadFile gets EBADF and reports
    // ACCESS_DENIED.
    const int access = wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    // Files made as encrypted, or made directly in the shared temporary folder, get no group or
    // other permission bits.
    const bool ownerOnly =
        (flagsAndAttributes & FILE_ATTRIBUTE_ENCRYPTED) || (mayCreate && InTempFolder(native));
    // Example: a read-only, encrypted new file gets 0444 & 0600 = 0400. The umask may clear
    // further bits. A read-only mode still lets this creating open write, because permissions are
    // checked only on later opens.
    const mode_t mode = ((flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666) & (ownerOnly ? 0600 : 0777);
    int fd = -1;
    bool created = false;
    // Creation is tried first so that "existed" is known exactly; a file removed
    // by someone else between the two opens sends the loop round again.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        CountFileOpen();
        if (mayCreate) {
            // O_EXCL makes success mean this call created the file; `created` depends on it both
            // for the notes and for the last error.
            fd = ::open(native.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                created = true;
                break;
            }
            // Any error other than EEXIST cannot be cured by opening the existing file, and for
            // CREATE_NEW an existing file is itself the failure.
            if (errno != EEXIST || creationDisposition == CREATE_NEW)
                break;
        }
        fd = ::open(native.c_str(), access | O_CLOEXEC | (truncate ? O_TRUNC : 0));
        // ENOENT here with a creating disposition means the file was removed after the O_EXCL
        // attempt, so the loop tries to create it again. After eight rounds errno still holds that
        // ENOENT.
        if (fd < 0 && (errno != ENOENT || !mayCreate))
            break;
    }
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno, native));
        return INVALID_HANDLE_VALUE;
    }
    // Linux lets a folder be opened read-only, and one could replace the file after the earlier
    // stat; the open descriptor is checked again.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (created)
        NotePathCreated(native);
    else if (truncate && wantWrite)
        NoteFileChanged();
    // An existing file opened for writing as encrypted keeps only its owner's permission bits, for
    // example 0644 becomes 0600. This is done only when this user owns the file, so fchmod is
    // allowed.
    if (!created && (flagsAndAttributes & FILE_ATTRIBUTE_ENCRYPTED) && wantWrite && st.st_uid == ::geteuid() &&
             (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    // The name goes at once. The open descriptor still reaches the data until the handle is
    // closed, but nobody can open the file by name any more.
    if (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) {
        ::unlink(native.c_str());
        NotePathRemoved(native);
    }
    HANDLE h = AddKernelObject(std::make_shared<FileObject>(fd, native, wantWrite));
    const bool reportsExisting =
        creationDisposition == OPEN_ALWAYS || creationDisposition == CREATE_ALWAYS;
    SetLastError(!created && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPVOID overlapped)
{
    // Cleared first, so every early failure reports zero bytes read.
    if (bytesRead)
        *bytesRead = 0;
    auto f = FindFile(file);
    if (!f)
        return FALSE;
    if (!buffer && bytesToRead > 0)
        return Fail(ERROR_INVALID_PARAMETER);
    char *out = static_cast<char *>(buffer);
    // A large read into memory not touched yet (a market's quotes, a day
    // file) pays a page fault per page as the copy goes; the pages it will
    // fill are made present at once instead.
    constexpr DWORD kManyPages = 64 * 1024;
    // The prepared size is limited to the bytes between the current position and the end: a
    // 100000-byte file read at 90000 for 65536 bytes prepares 10000 bytes.
    if (bytesToRead >= kManyPages) {
        struct stat st {};
        const off_t at = ::lseek(f->fd, 0, SEEK_CUR);
        if (::fstat(f->fd, &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && st.st_size > at)
            PrepareForWriting(out, size_t(std::min<off_t>(st.st_size - at, bytesToRead)));
    }
    DWORD done = 0;
    // Reads are repeated until the request is filled or end of file (n == 0). Short reads from
    // pipes or terminals are joined, and TRUE with fewer bytes means end of file.
    while (done < bytesToRead) {
        ssize_t n = ::read(f->fd, out + done, bytesToRead - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (bytesRead)
                *bytesRead = done;
            // A read error still reports the bytes gathered before it. EBADF means the handle was
            // opened write-only.
            return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno, f->native));
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (bytesRead)
        *bytesRead = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPVOID overlapped)
{
    if (bytesWritten)
        *bytesWritten = 0;
    auto f = FindFile(file);
    if (!f)
        return FALSE;
    if (!buffer && bytesToWrite > 0)
        return Fail(ERROR_INVALID_PARAMETER);
    const char *in = static_cast<const char *>(buffer);
    DWORD done = 0;
    while (done < bytesToWrite) {
        ssize_t n = ::write(f->fd, in + done, bytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (bytesWritten)
                *bytesWritten = done;
            // EBADF means the handle was opened read-only; the bytes already written are reported.
            return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno, f->native));
        }
        done += static_cast<DWORD>(n);
    }
    if (bytesWritten)
        *bytesWritten = done;
    // A zero-byte write succeeds without reporting a change.
    if (done > 0)
        NoteFileChanged();
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LPLONG distanceHigh, DWORD moveMethod)
{
    auto f = FindFile(file);
    if (!f)
        return INVALID_SET_FILE_POINTER;
    // With `distanceHigh` the two halves form one signed 64-bit distance: high 0xFFFFFFFF and low
    // 0xFFFFFFF6 give -10. Without it `distance` alone is sign-extended.
    int64_t move = distanceHigh
                       ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                              static_cast<uint32_t>(distance))
                       : distance;
    int64_t base;
    struct stat st;
    switch (moveMethod) {
    case FILE_BEGIN:
        base = 0;
        break;
    case FILE_CURRENT:
        base = ::lseek(f->fd, 0, SEEK_CUR);
        break;
    case FILE_END:
        // fstat failing leaves -1 with errno set, the same signal a failed lseek gives in the
        // FILE_CURRENT case.
        base = ::fstat(f->fd, &st) == 0 ? st.st_size : -1;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (base < 0) {
        SetLastError(ErrorFromErrno(errno, f->native));
        return INVALID_SET_FILE_POINTER;
    }
    // The addition is checked before it is done. A sum past INT64_MAX is invalid, and a position
    // below 0 is a negative seek. Example: from position 5, moving -10 fails with
    // ERROR_NEGATIVE_SEEK.
    if ((move > 0 && base > INT64_MAX - move) || base + move < 0) {
        SetLastError(move > 0 ? ERROR_INVALID_PARAMETER : ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t target = base + move;
    // Without `distanceHigh` the caller gets only the low 32 bits. Positions past 0xFFFFFFFE are
    // refused rather than returned cut short or equal to INVALID_SET_FILE_POINTER.
    if (!distanceHigh && target > 0xFFFFFFFEll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(f->fd, target, SEEK_SET) < 0) {
        SetLastError(ErrorFromErrno(errno, f->native));
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
    // Set on success too, so that a position whose low half equals INVALID_SET_FILE_POINTER can be
    // told apart from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target);
}

BOOL SetEndOfFile(HANDLE file)
{
    auto f = FindFile(file);
    if (!f)
        return FALSE;
    off_t position = ::lseek(f->fd, 0, SEEK_CUR);
    // ftruncate on a descriptor not open for writing fails with EBADF or EINVAL; both are reported
    // as ACCESS_DENIED.
    if (position < 0 || ::ftruncate(f->fd, position) != 0)
        return Fail(errno == EBADF || errno == EINVAL ? ERROR_ACCESS_DENIED
                                                      : ErrorFromErrno(errno, f->native));
    NoteFileChanged();
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    auto f = FindFile(file);
    struct stat st;
    if (!f || ::fstat(f->fd, &st) != 0) {
        if (f)
            SetLastError(ErrorFromErrno(errno, f->native));
        return INVALID_FILE_SIZE;
    }
    // The size is split into halves. Without `fileSizeHigh` the caller sees only the low 32 bits.
    uint64_t size = static_cast<uint64_t>(st.st_size);
    if (fileSizeHigh)
        *fileSizeHigh = static_cast<DWORD>(size >> 32);
    // Cleared on success, so that a size whose low half equals INVALID_FILE_SIZE can be told apart
    // from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL FlushFileBuffers(HANDLE file)
{
    auto f = FindFile(file);
    if (!f)
        return FALSE;
    // fsync fails with EINVAL on descriptors that cannot be synced, such as pipes; this counts as
    // success.
    if (::fsync(f->fd) != 0 && errno != EINVAL)
        return FailErrno(f->native);
    return TRUE;
}

namespace {

// A Windows byte range as a POSIX one: offsets are signed there, so a range
// reaching past the largest offset (the usual "lock everything" call) is cut
// there. False for a range that starts beyond it.
bool ToRange(DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh, LockedRange &range)
{
    // Example: offset 0 with length 0xFFFFFFFF:0xFFFFFFFF gives 2^64 - 1 bytes, which is cut to
    // INT64_MAX, covering every offset fcntl can name.
    uint64_t start = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    uint64_t length = (static_cast<uint64_t>(bytesHigh) << 32) | bytesLow;
    if (start > static_cast<uint64_t>(INT64_MAX))
        return false;
    uint64_t room = static_cast<uint64_t>(INT64_MAX) - start;
    range.start = static_cast<off_t>(start);
    range.length = static_cast<off_t>(length < room ? length : room);
    return true;
}

bool Overlap(const LockedRange &a, const LockedRange &b)
{
    // Half-open ranges: [0,10) and [10,20) do not overlap, and [0,10) and [9,11) do.
    return a.start < b.start + b.length && b.start < a.start + a.length;
}

} // namespace

BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh)
{
    auto f = FindFile(file);
    if (!f)
        return FALSE;
    LockedRange range;
    // An offset beyond INT64_MAX cannot be locked through fcntl.
    if (!ToRange(offsetLow, offsetHigh, bytesLow, bytesHigh, range))
        return Fail(ERROR_INVALID_PARAMETER);
    // An empty range locks nothing (a POSIX length of 0 would mean "to the end").
    if (range.length == 0)
        return TRUE;
    std::lock_guard<std::mutex> guard(f->rangesLock);
    // Open-file-description locks never conflict with themselves: a request overlapping this
    // handle's own lock would just succeed or merge, so Windows' refusal is done here from the
    // recorded ranges.
    for (const LockedRange &held : f->ranges)
        if (Overlap(held, range))
            return Fail(ERROR_LOCK_VIOLATION);
    struct flock request {};
    // A write lock requires a descriptor open for writing, so a read-only handle takes a read
    // lock.
    request.l_type = f->canWrite ? F_WRLCK : F_RDLCK;
    request.l_whence = SEEK_SET;
    request.l_start = range.start;
    request.l_len = range.length;
    // F_OFD_SETLK does not wait; a range held by another open file returns EAGAIN or EACCES at
    // once, which becomes ERROR_LOCK_VIOLATION.
    if (::fcntl(f->fd, F_OFD_SETLK, &request) != 0)
        return Fail(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION
                                                       : ErrorFromErrno(errno, f->native));
    // Recorded only after fcntl succeeded, so `ranges` lists exactly the locks actually held.
    f->ranges.push_back(range);
    return TRUE;
}

BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh)
{
    auto f = FindFile(file);
    if (!f)
        return FALSE;
    LockedRange range;
    // A range that could never have been locked is reported as not locked.
    if (!ToRange(offsetLow, offsetHigh, bytesLow, bytesHigh, range))
        return Fail(ERROR_NOT_LOCKED);
    // Matches LockFile, which records no empty ranges.
    if (range.length == 0)
        return TRUE;
    std::lock_guard<std::mutex> guard(f->rangesLock);
    for (auto it = f->ranges.begin(); it != f->ranges.end(); ++it) {
        // Only a range with exactly the recorded start and length is unlocked; a part of a lock or
        // a union of locks is refused as not locked.
        if (it->start != range.start || it->length != range.length)
            continue;
        struct flock request {};
        request.l_type = F_UNLCK;
        request.l_whence = SEEK_SET;
        request.l_start = range.start;
        request.l_len = range.length;
        if (::fcntl(f->fd, F_OFD_SETLK, &request) != 0)
            return FailErrno(f->native);
        f->ranges.erase(it);
        return TRUE;
    }
    return Fail(ERROR_NOT_LOCKED);
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION *info)
{
    auto f = FindFile(file);
    if (!f)
        return FALSE;
    if (!info)
        return Fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (::fstat(f->fd, &st) != 0)
        return FailErrno(f->native);
    memset(info, 0, sizeof *info);
    info->dwFileAttributes = AttributesOf(st);
    // An empty path with AT_EMPTY_PATH makes statx look at the descriptor itself, so the birth
    // time is that of the open file even if its name has changed since.
    info->ftCreationTime = CreationTimeOf(f->fd, "", AT_EMPTY_PATH, st);
    info->ftLastAccessTime = TimeOf(st.st_atim);
    info->ftLastWriteTime = TimeOf(st.st_mtim);
    // The volume serial and file index come from st_dev and st_ino, so two handles report the same
    // values exactly when they name the same file (within the range of the cut-down volume
    // number).
    info->dwVolumeSerialNumber = static_cast<DWORD>(st.st_dev);
    uint64_t size = static_cast<uint64_t>(st.st_size);
    info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    info->nFileSizeLow = static_cast<DWORD>(size);
    info->nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
    uint64_t index = static_cast<uint64_t>(st.st_ino);
    info->nFileIndexHigh = static_cast<DWORD>(index >> 32);
    info->nFileIndexLow = static_cast<DWORD>(index);
    return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME *creation, FILETIME *lastAccess, FILETIME *lastWrite)
{
    // Failures keep the last error set by GetFileInformationByHandle.
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return FALSE;
    if (creation)
        *creation = info.ftCreationTime;
    if (lastAccess)
        *lastAccess = info.ftLastAccessTime;
    if (lastWrite)
        *lastWrite = info.ftLastWriteTime;
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR fileName)
{
    std::string native;
    DWORD absent = 0;
    if (!Map(fileName, native, &absent))
        return INVALID_FILE_ATTRIBUTES;
    // A path the mapping knows to be missing fails with the same error CreateFileA would report.
    if (absent) {
        SetLastError(absent);
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat st;
    if (::stat(native.c_str(), &st) != 0) {
        SetLastError(ErrorFromErrno(errno, native));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL SetFileAttributesA(LPCSTR fileName, DWORD attributes)
{
    std::string native;
    if (!Map(fileName, native))
        return FALSE;
    struct stat st;
    if (::stat(native.c_str(), &st) != 0)
        return FailErrno(native);
    // Folders are accepted unchanged: WriteProtected never applies to them, so a folder has no
    // read-only state to set.
    if (S_ISDIR(st.st_mode))
        return TRUE;
    // Only the read-only bit is acted on; other attribute bits are ignored.
    mode_t mode = st.st_mode & 07777;
    // Setting read-only removes every write bit. Clearing it restores only the owner's write bit
    // when none is set: 0444 becomes 0644, and 0664 stays 0664.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(0222);
    else if ((mode & 0222) == 0)
        mode |= S_IWUSR;
    // chmod is called only when the mode actually changes.
    if (mode != (st.st_mode & 07777) && ::chmod(native.c_str(), mode) != 0)
        return FailErrno(native);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPVOID securityAttributes)
{
    std::string native;
    if (!Map(pathName, native))
        return FALSE;
    // The mode 0777 is reduced by the umask.
    if (::mkdir(native.c_str(), 0777) != 0)
        return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno, native));
    NotePathCreated(native);
    return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName)
{
    std::string native;
    if (!Map(pathName, native))
        return FALSE;
    // rmdir may report a folder that is not empty as EEXIST; ENOTEMPTY goes through
    // ErrorFromErrno.
    if (::rmdir(native.c_str()) != 0)
        return Fail(errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorFromErrno(errno, native));
    NotePathRemoved(native);
    return TRUE;
}

BOOL MakeDirectoryPath(LPCSTR pathName)
{
    std::string native;
    // Unlike CreateDirectoryA, this creates any missing parent folders too, and succeeds when the
    // folder already exists.
    if (!Map(pathName, native))
        return FALSE;
    return MakeNativeDirectories(native);
}

BOOL DeleteFileA(LPCSTR fileName)
{
    std::string native;
    if (!Map(fileName, native))
        return FALSE;
    struct stat st;
    // lstat means a symbolic link is removed itself, never its target.
    if (::lstat(native.c_str(), &st) != 0)
        return FailErrno(native);
    // Folders and read-only regular files are refused, as Windows refuses them, even though unlink
    // would delete a read-only file.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && WriteProtected(st)))
        return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(native.c_str()) != 0)
        return FailErrno(native);
    NotePathRemoved(native);
    return TRUE;
}

BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists)
{
    std::string from, to;
    // The source is mapped first; a failing mapping of either path returns FALSE at once.
    if (!Map(existingFileName, from) || !Map(newFileName, to))
        return FALSE;
    return CopyNative(from, to, failIfExists != FALSE);
}

BOOL MoveFileA(LPCSTR existingFileName, LPCSTR newFileName)
{
    std::string from, to;
    if (!Map(existingFileName, from) || !Map(newFileName, to))
        return FALSE;
    struct stat st;
    // The source is checked first so a missing source is reported with its own path, whatever the
    // target.
    if (::lstat(from.c_str(), &st) != 0)
        return FailErrno(from);
    // Moving a path onto itself succeeds without touching the file system.
    if (from == to)
        return TRUE;
    // RENAME_NOREPLACE makes the rename fail if the target exists, without any gap between test
    // and rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        int err = errno;
        // EINVAL or ENOSYS mean the no-replace flag is not available. Another process may create
        // the target between the lstat and rename below.
        if (err == EINVAL || err == ENOSYS) {
            // A file system without the no-replace rename: test, then rename.
            struct stat existing;
            if (::lstat(to.c_str(), &existing) == 0)
                return Fail(ERROR_ALREADY_EXISTS);
            if (::rename(from.c_str(), to.c_str()) != 0)
                return FailErrno(to);
        } else if (err == EXDEV && S_ISREG(st.st_mode)) {
            // Across file systems a regular file is copied, refusing an existing target, and the
            // source is removed afterwards; a failing unlink is not reported. Folders and other
            // entries fall through to the error below.
            if (!CopyNative(from, to, true))
                return FALSE;
            ::unlink(from.c_str());
        } else {
            // EEXIST is the no-replace refusal for an existing target.
            return Fail(err == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(err, to));
        }
    }
    NotePathRemoved(from);
    NotePathCreated(to);
    return TRUE;
}

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags)
{
    // Any flag other than these two is rejected.
    if (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail(ERROR_INVALID_PARAMETER);
    // Without either flag this is exactly MoveFileA, including its copy across file systems; the
    // path below never copies.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && !(flags & MOVEFILE_WRITE_THROUGH))
        return MoveFileA(existingFileName, newFileName);
    std::string from, to;
    if (!Map(existingFileName, from) || !Map(newFileName, to))
        return FALSE;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return FailErrno(from);
    if (from == to)
        return TRUE;
    struct stat existing;
    // The target is checked before the rename: a plain rename would replace a folder with a
    // folder, or replace a read-only file, which Windows refuses.
    if (::lstat(to.c_str(), &existing) == 0) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING))
            return Fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(existing.st_mode) || S_ISDIR(st.st_mode) ||
            (S_ISREG(existing.st_mode) && WriteProtected(existing)))
            return Fail(ERROR_ACCESS_DENIED);
    }
    // With REPLACE_EXISTING, rename replaces the target in one step. WRITE_THROUGH alone keeps the
    // no-replace rename.
    const int renamed = (flags & MOVEFILE_REPLACE_EXISTING)
                            ? ::rename(from.c_str(), to.c_str())
                            : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (renamed != 0)
        return Fail(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : errno == EEXIST ? ERROR_ALREADY_EXISTS
                                                                             : ErrorFromErrno(errno, to));
    NotePathRemoved(from);
    NotePathCreated(to);
    // Syncing the containing folder writes the rename itself to disk. A folder that cannot be
    // opened is skipped silently.
    if (flags & MOVEFILE_WRITE_THROUGH) {
        const size_t slash = to.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    return TRUE;
}

HANDLE FindFirstFileA(LPCSTR fileName, WIN32_FIND_DATAA *findData)
{
    if (!fileName || !findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string_view path(fileName);
    // The split works on GBK characters, so a 0x5C trail byte inside a wide character does not end
    // the folder part. "data\\*.day" gives the folder "data\\" and the pattern "*.day"; a bare
    // pattern searches ".".
    size_t separator = LastSeparator(path);
    std::string_view pattern =
        separator == std::string_view::npos ? path : path.substr(separator + 1);
    std::string folderPart =
        separator == std::string_view::npos ? "." : std::string(path.substr(0, separator + 1));
    // A path ending in a separator has no pattern, so it matches nothing.
    if (pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<FindObject>();
    if (!Map(folderPart.c_str(), search->folder))
        return INVALID_HANDLE_VALUE;
    DIR *dir = ::opendir(search->folder.c_str());
    CountFolderListing();
    if (!dir) {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : ErrorFromErrno(errno, search->folder));
        return INVALID_HANDLE_VALUE;
    }
    // The whole folder is read now. Entries come in readdir order, and the "." and ".." entries
    // are left out.
    while (dirent *entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string gbk = NativeToWinPath(name);
        // Names too long for cFileName are skipped, which keeps FillFindData's copy within the
        // field and terminated.
        if (gbk.size() < MAX_PATH && WildcardMatch(pattern, gbk))
            search->entries.push_back({std::move(name), std::move(gbk)});
    }
    ::closedir(dir);
    // An empty search creates no handle, and the caller gets INVALID_HANDLE_VALUE.
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The first entry is returned here, so FindNextFileA starts with the second.
    FillFindData(*search, search->entries[0], findData);
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return AddKernelObject(search);
}

BOOL FindNextFileA(HANDLE findFile, WIN32_FIND_DATAA *findData)
{
    // Only a search handle is accepted.
    auto search = FindKernelObjectAs<FindObject>(findFile);
    if (!search)
        return Fail(ERROR_INVALID_HANDLE);
    if (!findData)
        return Fail(ERROR_INVALID_PARAMETER);
    if (search->next >= search->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    FillFindData(*search, search->entries[search->next++], findData);
    return TRUE;
}

BOOL FindClose(HANDLE findFile)
{
    // The type is checked so FindClose cannot close a file or another kind of handle.
    if (!FindKernelObjectAs<FindObject>(findFile))
        return Fail(ERROR_INVALID_HANDLE);
    return CloseHandle(findFile);
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer)
{
    std::string dir = NativeTempFolder();
    // A relative TMPDIR is made absolute against the working folder. If getcwd fails it stays
    // relative.
    if (dir.front() != '/') {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            dir = std::string(cwd) + "/" + dir;
    }
    // The trailing separator is added as GetTempPathA returns it. CopyOut then gives the length,
    // or the size needed when the buffer is too small.
    if (dir.back() != '/')
        dir += '/';
    return CopyOut(NativeToWinPath(dir), buffer, bufferLength);
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer)
{
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) {
        SetLastError(ErrorFromErrno(errno, ""));
        return 0;
    }
    return CopyOut(NativeToWinPath(cwd), buffer, bufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR pathName)
{
    std::string native;
    if (!Map(pathName, native))
        return FALSE;
    if (::chdir(native.c_str()) != 0)
        return FailErrno(native);
    // Called only after chdir succeeded.
    NoteWorkingFolderChanged();
    return TRUE;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    std::string dir;
    // The folder is chosen in this order: the configured variable as given; an absolute
    // XDG_CONFIG_HOME; an absolute HOME plus "/.config". The last two get a fixed subfolder
    // appended. With none of them set, the call fails with ERROR_PATH_NOT_FOUND.
    const char *configured = ::getenv("LUMO_WINDIR");
    if (configured && *configured) {
        dir = configured;
    } else {
        const char *config = ::getenv("XDG_CONFIG_HOME");
        if (config && *config == '/') {
            dir = config;
        } else {
            const char *home = ::getenv("HOME");
            if (!home || *home != '/') {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return 0;
            }
            dir = std::string(home) + "/.config";
        }
        dir += "/lumo/windows";
    }
    // Trailing slashes are trimmed, but a lone "/" is kept.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // Only the configured variable can be relative here; it is taken against the working folder.
    if (dir.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return 0;
        }
        dir = std::string(cwd) + "/" + dir;
    }
    // The folder is created with all its parents, so callers can use it at once. This is done even
    // when the caller only asks for the size.
    if (!MakeNativeDirectories(dir))
        return 0;
    return CopyOut(NativeToWinPath(dir), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    // Only the program's own module, given as 0, is known.
    if (module != 0)
        return Fail(ERROR_MOD_NOT_FOUND);
    char exe[PATH_MAX];
    // readlink writes no terminator; `n` gives the length, which is used instead.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n < 0)
        return Fail(ErrorFromErrno(errno, ""));
    std::string path = NativeToWinPath(std::string_view(exe, static_cast<size_t>(n)));
    // Checked after the path is known so a failing readlink reports its own error first.
    if (!fileName || size == 0)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    // Fits including the terminator: "copy path.size() + 1" takes the std::string's own
    // terminator. A 10-character path fits into size 11 and returns 10.
    if (path.size() < size) {
        memcpy(fileName, path.data(), path.size() + 1);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    // Too small: the text is cut to size - 1 bytes and terminated, and size itself is returned
    // with ERROR_INSUFFICIENT_BUFFER. A 10-character path with size 10 returns 10.
    GbkCopyToField(fileName, size - 1, path);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

BOOL WorkFromProgramFolder()
{
    char path[MAX_PATH * 4] = {};
    DWORD n = GetModuleFileNameA(0, path, sizeof path);
    // A result equal to the buffer size means the name was cut short, so it is not used.
    if (n == 0 || n >= sizeof path)
        return FALSE;
    char *slash = std::strrchr(path, '/');
    if (!slash)
        return FALSE;
    // Cutting after the last '/' keeps the separator, so the working folder becomes the folder
    // holding the program.
    slash[1] = 0;
    return SetCurrentDirectoryA(path);
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName)
{
    if (!pathName || !tempFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    // A separator is added unless the folder already ends in one, found as a GBK character. An
    // empty folder stays empty, and the name is then relative.
    std::string folder(pathName);
    if (!folder.empty() && LastSeparator(folder) != folder.size() - 1)
        folder += '/';
    std::string prefix;
    if (prefixString) {
        // The prefix keeps at most three whole GBK characters, so a wide character is never split.
        std::vector<std::string_view> chars = GbkChars(prefixString);
        for (size_t i = 0; i < chars.size() && i < 3; ++i)
            prefix += chars[i];
    }
    auto nameFor = [&](UINT number) {
        char digits[16];
        // The name is built from the low 16 bits in hex: prefix "TMP" and number 0x1A2B give
        // "TMP1A2B.TMP".
        snprintf(digits, sizeof digits, "%X.TMP", number & 0xFFFF);
        return prefix + digits;
    };
    auto copyName = [&](UINT number) -> bool {
        std::string full = folder + nameFor(number);
        // Too long for a MAX_PATH buffer: the name is not copied.
        if (full.size() >= MAX_PATH) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return false;
        }
        memcpy(tempFileName, full.c_str(), full.size() + 1);
        return true;
    };
    // With a caller's number no file is made and the name is not checked on disk; 0x12345 gives
    // "...2345.TMP" and returns 0x2345.
    if (unique != 0)
        return copyName(unique) ? unique & 0xFFFF : 0;

    std::string nativeFolder;
    if (!Map(folder.empty() ? "." : folder.c_str(), nativeFolder))
        return 0;
    static std::atomic<UINT> counter{0};
    // The starting point mixes process id, a counter bumped on each call and the time, so
    // processes and repeated calls start their scans at different numbers. The loop below still
    // tries all 65536 values.
    UINT start = static_cast<UINT>(::getpid()) * 2654435761u + counter.fetch_add(7919) +
                 static_cast<UINT>(::time(nullptr));
    for (UINT i = 0; i < 0x10000; ++i) {
        UINT number = (start + i) & 0xFFFF;
        // Zero is skipped: as a return value it means failure.
        if (number == 0)
            continue;
        std::string native = nativeFolder + "/" + GbkToUtf8(nameFor(number));
        CountFileOpen();
        // The file is this user's alone: others may list the folder, never read it.
        int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // EEXIST means the name is taken, and the next number is tried. Any other error ends the
        // search.
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return Fail(ErrorFromErrno(errno, native));
        }
        ::close(fd);
        NotePathCreated(native);
        // The file now exists; if its name does not fit the caller's buffer it is removed again so
        // no unnamed file is left behind.
        if (!copyName(number)) {
            ::unlink(native.c_str());
            NotePathRemoved(native);
            return 0;
        }
        SetLastError(ERROR_SUCCESS);
        return number;
    }
    // Every nonzero 16-bit number names an existing file.
    return Fail(ERROR_FILE_EXISTS);
}

} // namespace win
