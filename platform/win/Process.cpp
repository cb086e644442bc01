/*
 * Emulates the Windows calls that start programs and report on them (CreateProcessA,
 * ShellExecuteA, WinExec, GetCommandLineA, GetExitCodeProcess) on a POSIX system. A Windows-form
 * command line is split by Windows quoting rules, and the program name is resolved by Locate and
 * Probe to a native file. Spawn starts it in its own session, passing the whole command line
 * through an environment variable that the child's CaptureCommandLine takes back out. Watch gives
 * each child a detached waiting thread that fills a shared ChildEnd, which ProcessObject reads for
 * Wait and ExitCode. A child whose thread could not start goes on the orphan list, which is polled
 * at each later Spawn; while the recorder is on, launches are stored instead of started.
 */
#include "platform/win/Process.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/win/Path.h"
#include "platform/win/Remote.h"
#include "platform/win/SessionSpawn.h"
#include "platform/win/Text.h"
#include "platform/win/Thread.h"
#include "platform/win/Time.h"

// The process environment, copied by ChildEnvironment for every child.
extern char **environ;

namespace win {
namespace {

// The variable that carries a child's whole command line from CreateProcessA to
// the child's GetCommandLineA; the child takes it out of its environment at start.
constexpr const char *kCmdLineVar = "LUMO_CMDLINE";

// The whole command line: the one a parent passed through kCmdLineVar, or else one rebuilt from
// the argument vector.
std::string CaptureCommandLine()
{
    // The variable is removed once read, so the process's own environment no longer carries its
    // parent's line.
    if (const char *given = std::getenv(kCmdLineVar)) {
        std::string text = given;
        ::unsetenv(kCmdLineVar);
        return text;
    }
    // /proc/self/cmdline holds the arguments each ended by a NUL; the last NUL ends the loop,
    // since start then equals the size.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string line;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        std::string word = all.substr(start, end - start);
        if (!line.empty())
            line += ' ';
        // A word with a blank or tab, or an empty word, is wrapped in quotes: arguments `a b` and
        // `c` become `"a b" c`, and an empty argument becomes `""`.
        line += word.find_first_of(" \t") == std::string::npos && !word.empty() ? word : "\"" + word + "\"";
        start = end + 1;
    }
    return line;
}

std::string &CommandLineText()
{
    // Built once, on first use; a mutable string so that GetCommandLineA can hand out its data.
    static std::string text = CaptureCommandLine();
    return text;
}
// Taken at start, before any thread could start a child with our environment.
const bool commandLineCaptured = (CommandLineText(), true);

// While `on` is set, Recording stores each launch here instead of letting its caller start it.
struct LaunchRecorder {
    std::mutex lock;
    bool on = false;
    std::vector<RecordedLaunch> launches;
};
LaunchRecorder &Recorder()
{
    // Allocated and never destroyed, so it stays usable during static destruction.
    static auto *recorder = new LaunchRecorder;
    return *recorder;
}

// The end of a child started here. A thread of its own waits for the child, so
// that it is reaped as soon as it ends, whether or not anybody holds a handle
// of it or asks about it: an ended program never lingers as a zombie.
struct ChildEnd {
    std::mutex lock;
    std::condition_variable changed;
    // Set by the waiting thread, under `lock`, once waitpid returned; waiters are woken through
    // `changed`.
    bool ended = false;
    // The exit status, or 128 plus the signal number for a killed child; it stays 0 when waitpid
    // failed.
    DWORD code = 0;
};

// Children whose waiting thread could not be started are reaped whenever
// another one is started.
std::mutex orphanLock;
std::vector<pid_t> &Orphans()
{
    // Never destroyed, like the recorder, so a late Spawn can still use it.
    static auto *orphans = new std::vector<pid_t>;
    return *orphans;
}

void ReapOrphans()
{
    std::lock_guard<std::mutex> guard(orphanLock);
    auto &list = Orphans();
    for (auto it = list.begin(); it != list.end();) {
        int status = 0;
        // WNOHANG polls without blocking; the status is not kept, so an orphan's exit code is
        // lost.
        pid_t r = ::waitpid(*it, &status, WNOHANG);
        // A pid is dropped once reaped, or when ECHILD says it is no child of this process any
        // more; one still running stays listed.
        if (r == *it || (r < 0 && errno == ECHILD))
            it = list.erase(it);
        else
            ++it;
    }
}

// Starts waiting for a child; its end, or null when no thread could be started
// (the child is then reaped at a later start).
std::shared_ptr<ChildEnd> Watch(pid_t pid)
{
    // Shared by the thread and any ProcessObject, so it lives as long as either of them.
    auto end = std::make_shared<ChildEnd>();
    try {
        std::thread([pid, end] {
            int status = 0;
            pid_t r;
            do {
                // Retried only on EINTR; any other failure still marks the end, with code 0.
                r = ::waitpid(pid, &status, 0);
            } while (r < 0 && errno == EINTR);
            // What the program left in the runtime folder (killed, it could not
            // clean up) goes with it.
            if (r == pid)
                ForgetProcess(static_cast<DWORD>(pid));
            std::lock_guard<std::mutex> guard(end->lock);
            end->ended = true;
            if (r == pid)
                end->code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                              : 128u + static_cast<DWORD>(WTERMSIG(status));
            end->changed.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        std::lock_guard<std::mutex> guard(orphanLock);
        Orphans().push_back(pid);
        return nullptr;
    }
    return end;
}

// The object behind both handles that CreateProcessA returns; `end_` is null for an orphaned
// child.
class ProcessObject : public WaitableObject {
public:
    ProcessObject(pid_t pid, std::shared_ptr<ChildEnd> end) : pid_(pid), end_(std::move(end)) {}

    DWORD Wait(DWORD timeoutMs) override
    {
        if (!end_)
            return WaitOrphan(timeoutMs);
        std::unique_lock<std::mutex> guard(end_->lock);
        auto ended = [this] { return end_->ended; };
        // The predicate guards against spurious wake-ups; wait_for returns false only when the
        // time ran out before the end.
        if (timeoutMs == INFINITE)
            end_->changed.wait(guard, ended);
        else if (!end_->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ended))
            return WAIT_TIMEOUT;
        return WAIT_OBJECT_0;
    }

    // STILL_ACTIVE while the child runs; an orphan reads as 0 once reaped, its real status being
    // lost.
    DWORD ExitCode()
    {
        if (!end_)
            return WaitOrphan(0) == WAIT_OBJECT_0 ? 0 : STILL_ACTIVE;
        std::lock_guard<std::mutex> guard(end_->lock);
        return end_->ended ? end_->code : STILL_ACTIVE;
    }

private:
    // A child without a waiting thread: whether the orphans' reaping took it.
    DWORD WaitOrphan(DWORD timeoutMs)
    {
        // An orphan has no thread to signal its end, so its presence on the list is polled every 5
        // ms until it goes or the timeout passes.
        ULONGLONG start = MonotonicNowMs();
        for (;;) {
            ReapOrphans();
            {
                std::lock_guard<std::mutex> guard(orphanLock);
                auto &list = Orphans();
                if (std::find(list.begin(), list.end(), pid_) == list.end())
                    return WAIT_OBJECT_0;
            }
            // Unsigned arithmetic on a monotonic clock, so the difference cannot go negative.
            if (timeoutMs != INFINITE && MonotonicNowMs() - start >= timeoutMs)
                return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    pid_t pid_;
    std::shared_ptr<ChildEnd> end_;
};

// Windows quoting: blanks separate words, double quotes group them; backslashes
// are literal except before a quote (2n+1 of them make n and a literal quote).
std::vector<std::string> SplitCommandLine(const std::string &line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // A run of backslashes is measured in full: three followed by a quote give one backslash
        // and a literal quote; four followed by a quote give two backslashes, and the quote then
        // toggles quoting.
        if (c == '\\') {
            size_t n = 0;
            while (i + n < line.size() && line[i + n] == '\\')
                ++n;
            if (i + n < line.size() && line[i + n] == '"') {
                word.append(n / 2, '\\');
                if (n % 2) {
                    word += '"';
                    // Skips the backslashes and the literal quote; the loop's ++i moves past it.
                    i += n;
                } else {
                    // Stops just before the quote, which the next pass treats as a grouping quote.
                    i += n - 1;
                }
            } else {
                word.append(n, '\\');
                i += n - 1;
            }
            inWord = true;
        } else if (c == '"') {
            // A quote starts a word even when nothing follows it, so `""` yields an empty word.
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

bool EndsWithExe(const std::string &name)
{
    // Needs more than four characters, so ".exe" alone is not a name ending in .exe; the case is
    // ignored.
    return name.size() > 4 && GbkEqualNoCase(name.substr(name.size() - 4), ".exe");
}

std::string BaseNameNoExe(const std::string &path)
{
    // Both separators are accepted: "C:\\dir\\Tool.EXE" gives "Tool".
    size_t cut = path.find_last_of("/\\");
    std::string base = cut == std::string::npos ? path : path.substr(cut + 1);
    return EndsWithExe(base) ? base.substr(0, base.size() - 4) : base;
}

enum class Kind { kMissing, kProgram, kNotExecutable, kFolder };

// The default is a missing file, with ERROR_FILE_NOT_FOUND as its error.
struct Found {
    Kind kind = Kind::kMissing;
    std::string native;
    DWORD error = ERROR_FILE_NOT_FOUND;
};

Found Probe(const std::string &winPath)
{
    Found f;
    // The name is tried as given, then without ".exe": "tool.exe" finds an executable "tool" when
    // only that exists.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string candidate = attempt == 0 ? winPath : winPath.substr(0, winPath.size() - 4);
        if (attempt == 1 && !EndsWithExe(winPath))
            break;
        std::string native = MapPath(candidate);
        struct stat st {};
        if (native.empty() || ::stat(native.c_str(), &st) != 0) {
            if (attempt == 0)
                f.error = native.empty() ? GetLastError() : ErrorFromErrno(errno, native);
            continue;
        }
        f.native = native;
        // A folder is reported as a folder whatever its mode; a regular file without execute
        // permission, or any other kind of file, is not executable.
        if (S_ISDIR(st.st_mode))
            f.kind = Kind::kFolder;
        else if (S_ISREG(st.st_mode) && ::access(native.c_str(), X_OK) == 0)
            f.kind = Kind::kProgram;
        else
            f.kind = Kind::kNotExecutable;
        return f;
    }
    return f;
}

std::string OwnFolder()
{
    char exe[4096];
    // readlink does not add a NUL, so its length is used; one byte is kept spare.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// Finds a program or document by a Windows-form name: a name with a folder part
// from the working folder (then from `folder`); a bare name in `folder`, the
// working folder, the program's folder and, when asked, the PATH.
Found Locate(const std::string &name, const std::string &folder, bool searchPath)
{
    if (name.empty())
        return Found{};
    bool hasFolder = name.find_first_of("/\\") != std::string::npos;
    std::vector<std::string> candidates;
    if (hasFolder) {
        candidates.push_back(name);
        // A relative name with a folder part is also tried below `folder`.
        if (!folder.empty() && name[0] != '/' && name[0] != '\\')
            candidates.push_back(folder + "\\" + name);
    } else {
        if (!folder.empty())
            candidates.push_back(folder + "\\" + name);
        candidates.push_back(name);
        std::string own = OwnFolder();
        if (!own.empty())
            candidates.push_back(NativeToWinPath(own) + "/" + name);
        if (searchPath) {
            const char *path = std::getenv("PATH");
            std::string list = path ? path : "";
            size_t start = 0;
            // Using `<=` lets the last PATH entry be taken; empty entries, as in "/bin::/usr/bin",
            // are skipped by `end > start`.
            while (start <= list.size()) {
                size_t end = list.find(':', start);
                if (end == std::string::npos)
                    end = list.size();
                if (end > start)
                    candidates.push_back(list.substr(start, end - start) + "/" + name);
                start = end + 1;
            }
        }
    }
    Found first;
    // The first candidate that exists wins, even a folder or a file that cannot run; later ones
    // are not tried then.
    for (size_t i = 0; i < candidates.size(); ++i) {
        Found f = Probe(candidates[i]);
        if (f.kind != Kind::kMissing)
            return f;
        if (i == 0)
            first = f;
    }
    // When nothing exists, the error comes from the first candidate.
    return first;
}

std::vector<std::string> ChildEnvironment(const std::optional<std::string> &commandLine)
{
    std::vector<std::string> env;
    size_t prefix = std::strlen(kCmdLineVar) + 1;
    for (char **e = environ; e && *e; ++e)
        if (std::strncmp(*e, kCmdLineVar, prefix - 1) != 0 || (*e)[prefix - 1] != '=')
            env.emplace_back(*e);
    if (commandLine)
        env.push_back(std::string(kCmdLineVar) + "=" + *commandLine);
    return env;
}

bool Recording(RecordedLaunch launch)
{
    // True means the launch was stored and the caller must not start it.
    std::lock_guard<std::mutex> guard(Recorder().lock);
    if (!Recorder().on)
        return false;
    Recorder().launches.push_back(std::move(launch));
    return true;
}

// Starts the program in its own session, so that it lives on as a program
// started on Windows does. Returns 0 and the process id, or the errno.
int Spawn(const std::string &program, const std::vector<std::string> &args, const std::string &folder,
          const std::optional<std::string> &commandLine, pid_t &pid)
{
    // Each start also polls the orphans, so a child whose thread could not start is reaped at the
    // latest here.
    ReapOrphans();
    std::vector<std::string> envText = ChildEnvironment(commandLine);
    std::vector<char *> envp;
    for (auto &e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    return SpawnInSession(SessionSpawn{program, args, folder, envp.data()}, pid);
}

DWORD SpawnError(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ENOEXEC:
        return ERROR_ACCESS_DENIED;
    // Every other errno is reported as a lack of memory.
    default:
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

std::string NativeFolder(LPCSTR directory, DWORD &error)
{
    // No folder given is no error: the result is empty and `error` is left as it was.
    if (!directory || !*directory)
        return {};
    std::string native = MapPath(directory);
    struct stat st {};
    if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = ERROR_DIRECTORY;
        return {};
    }
    return native;
}

bool IsWebAddress(const std::string &file)
{
    auto starts = [&](const char *prefix) {
        size_t n = std::strlen(prefix);
        return file.size() >= n && GbkEqualNoCase(file.substr(0, n), prefix);
    };
    return file.find("://") != std::string::npos || starts("www.") || starts("mailto:");
}

// Hands a document, folder or address to xdg-open; a ShellExecuteA result.
UINT OpenWithDesktop(const std::string &target, const std::string &call)
{
    // xdg-open is looked for like any bare program name, including on PATH.
    Found opener = Locate("xdg-open", "", true);
    if (opener.kind != Kind::kProgram)
        return SE_ERR_NOASSOC;
    if (Recording({call, opener.native, {target}, "", ""}))
        return 42;
    pid_t pid = 0;
    if (Spawn(opener.native, {target}, "", std::nullopt, pid) != 0)
        return SE_ERR_NOASSOC;
    // Only the reaping matters here; the returned end is dropped.
    Watch(pid);
    return 42;
}

std::string Quoted(const std::string &s) { return "\"" + s + "\""; }

} // namespace

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID, LPCSTR currentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION processInformation)
{
    bool haveApp = applicationName && *applicationName;
    std::string line = commandLine ? commandLine : "";
    std::vector<std::string> words = SplitCommandLine(line);
    if (!haveApp && words.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without an application name, the first word of the command line names the program.
    std::string program = haveApp ? applicationName : words.front();
    // Without a command line, the child still sees one: the program name, quoted when it holds a
    // space.
    if (!commandLine)
        line = program.find(' ') == std::string::npos ? program : Quoted(program);
    bool hasFolder = program.find_first_of("/\\") != std::string::npos;
    // PATH is searched only for a bare name taken from the command line.
    Found found = Locate(program, "", !haveApp && !hasFolder);
    if (found.kind == Kind::kMissing) {
        SetLastError(found.error);
        return FALSE;
    }
    if (found.kind != Kind::kProgram) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD folderError = 0;
    std::string folder = NativeFolder(currentDirectory, folderError);
    if (folderError) {
        SetLastError(folderError);
        return FALSE;
    }
    // The program's own name is not one of its arguments.
    std::vector<std::string> args = words;
    // The first word is always dropped when it named the program; with an application name, only
    // when its base name matches the found file's: app "C:\\x\\tool.exe" with line "tool -v" gives
    // ["-v"].
    if (!args.empty() && (!haveApp || GbkEqualNoCase(BaseNameNoExe(args.front()), BaseNameNoExe(found.native))))
        args.erase(args.begin());
    if (processInformation)
        *processInformation = PROCESS_INFORMATION{0, 0, 0, 0};
    if (Recording({"CreateProcessA", found.native, args, line, folder}))
        return TRUE;
    pid_t pid = 0;
    int err = Spawn(found.native, args, folder, line, pid);
    if (err != 0) {
        SetLastError(SpawnError(err));
        return FALSE;
    }
    // Both handles share one object, and the thread id is the pid, since the child is not known by
    // thread.
    auto object = std::make_shared<ProcessObject>(pid, Watch(pid));
    if (processInformation) {
        processInformation->hProcess = AddKernelObject(object);
        processInformation->hThread = AddKernelObject(object);
        processInformation->dwProcessId = static_cast<DWORD>(pid);
        processInformation->dwThreadId = static_cast<DWORD>(pid);
    }
    return TRUE;
}

std::string FindProgramFile(LPCSTR applicationName)
{
    if (!applicationName || !*applicationName)
        return {};
    // Unlike CreateProcessA, PATH is never searched here.
    Found found = Locate(applicationName, "", false);
    return found.kind == Kind::kProgram ? found.native : std::string();
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    auto object = FindKernelObjectAs<ProcessObject>(process);
    if (!object || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

// The string lives for the whole program, so the pointer stays valid.
LPSTR GetCommandLineA() { return CommandLineText().data(); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT)
{
    std::string verb = operation ? operation : "open";
    // A null or empty verb means "open"; any verb other than open or explore gets SE_ERR_NOASSOC,
    // once a file name is given.
    bool open = verb.empty() || GbkEqualNoCase(verb, "open");
    bool explore = GbkEqualNoCase(verb, "explore");
    if (!file || !*file)
        return SE_ERR_FNF;
    std::string target = file;
    if (!open && !explore)
        return SE_ERR_NOASSOC;
    if (IsWebAddress(target))
        return OpenWithDesktop(target, "ShellExecuteA");
    std::string dir = directory ? directory : "";
    Found found = Locate(target, dir, true);
    if (found.kind == Kind::kMissing)
        return found.error == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF;
    if (found.kind == Kind::kFolder || explore)
        return OpenWithDesktop(found.native, "ShellExecuteA");
    if (found.kind == Kind::kNotExecutable) {
        // A program file that may not run is refused; any other file is a document.
        return EndsWithExe(target) ? SE_ERR_ACCESSDENIED : OpenWithDesktop(found.native, "ShellExecuteA");
    }
    DWORD folderError = 0;
    std::string folder = NativeFolder(directory, folderError);
    if (folderError)
        return SE_ERR_PNF;
    std::string params = parameters ? parameters : "";
    // The child sees its own path in Windows form, quoted, then the parameters unchanged.
    std::string line = Quoted(NativeToWinPath(found.native)) + (params.empty() ? "" : " " + params);
    std::vector<std::string> args = SplitCommandLine(params);
    if (Recording({"ShellExecuteA", found.native, args, line, folder}))
        return 42;
    pid_t pid = 0;
    int err = Spawn(found.native, args, folder, line, pid);
    if (err != 0) {
        DWORD e = SpawnError(err);
        // SpawnError's three results become the matching ShellExecuteA codes.
        return e == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : e == ERROR_FILE_NOT_FOUND ? SE_ERR_FNF : SE_ERR_OOM;
    }
    Watch(pid);
    return 42;
}

UINT WinExec(LPCSTR commandLine, UINT)
{
    std::string line = commandLine ? commandLine : "";
    std::vector<std::string> words = SplitCommandLine(line);
    // An empty line, or one of blanks only, finds no file.
    if (words.empty())
        return ERROR_FILE_NOT_FOUND;
    Found found = Locate(words.front(), "", true);
    if (found.kind == Kind::kMissing)
        return found.error == ERROR_PATH_NOT_FOUND ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    if (found.kind != Kind::kProgram)
        return ERROR_ACCESS_DENIED;
    // Every word after the first is an argument.
    std::vector<std::string> args(words.begin() + 1, words.end());
    if (Recording({"WinExec", found.native, args, line, ""}))
        return 33;
    pid_t pid = 0;
    int err = Spawn(found.native, args, "", line, pid);
    if (err != 0)
        return SpawnError(err) == ERROR_NOT_ENOUGH_MEMORY ? 0 : SpawnError(err);
    Watch(pid);
    return 33;
}

void RecordLaunches(bool on)
{
    std::lock_guard<std::mutex> guard(Recorder().lock);
    Recorder().on = on;
    // Switching either way drops what was stored before.
    Recorder().launches.clear();
}

std::vector<RecordedLaunch> RecordedLaunches()
{
    std::lock_guard<std::mutex> guard(Recorder().lock);
    // A copy is returned under the lock, so later launches do not change it.
    return Recorder().launches;
}

} // namespace win
