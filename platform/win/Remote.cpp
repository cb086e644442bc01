#include "platform/win/Remote.h"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <climits>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "platform/win/Runtime.h"
#include "platform/win/Text.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WindowRecord.h"

namespace win {
namespace {

// How long an accepted connection may take to deliver its request. A client
// writes its request right after connecting, but a process starved of CPU may do
// so seconds later: the window is generous, and a request cut off is refused so
// that its sender asks again, never lost.
constexpr int64_t kRequestWindowMs = 30000;
// How long a thread waits for another process's answer. The thread is most
// often a window's, which answers its user only once the wait is over: the wait
// is short, and a process that let it run out is not waited for again until it
// answers (SilentPeers). What was asked still reaches that process when it takes
// the connection; only its answer is not waited for.
constexpr int64_t kAnswerWaitMs = 80;
std::atomic<int64_t> answerWaitMs{kAnswerWaitMs};
// How long the question whether a window is a process's own is waited for. The
// process's socket thread answers it without its windows' threads, at once
// while the process runs, so the wait is a fraction of the one above: a window
// that looks for another process's windows (an order handed to the order
// client) asks every process at once and is held no longer than this by one
// that takes the question and never answers. A running process that answers
// late is taken to be silent only until its answer comes.
constexpr int64_t kQuestionWaitMs = 20;
std::atomic<int64_t> questionWaitMs{kQuestionWaitMs};
// Posted messages that one receiving thread may have waiting here before a post
// to it fails, as a thread's queue of posted messages holds on Windows; and how
// long a program that ends waits for its posts still queued to go out.
constexpr size_t kMaxQueuedPosts = 10000;
constexpr int64_t kExitFlushMs = 3000;

std::string EntryPath(HWND hwnd) { return RuntimeFolder() + "/w" + std::to_string(hwnd); }

bool MakeAddress(const std::string &path, sockaddr_un &addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The answer to a request; `reply` is the text WM_GETTEXT copies back.
void SendAnswer(int fd, LRESULT result, RemoteAnswer verdict, const std::string &reply = std::string())
{
    RemoteFrame answer{kRemoteMagic, kRemoteAnswer, 0, 0, 0, static_cast<uint32_t>(result), verdict,
                       static_cast<uint32_t>(reply.size())};
    std::vector<char> packet(sizeof answer + reply.size());
    std::memcpy(packet.data(), &answer, sizeof answer);
    std::memcpy(packet.data() + sizeof answer, reply.data(), reply.size());
    // A peer that has gone away just misses its answer.
    (void)::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// A frame of a peer that is dropped or refused is said on standard error, with
// the peer's process, so that a misbehaving program can be found.
int PeerProcess(int fd)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 ? static_cast<int>(cred.pid) : 0;
}

// What is said about a peer's requests is said once per peer, kind of complaint
// and message number, so that a flood of forged requests cannot fill standard
// error (the programs' log files): at most kMaxComplaintsPerPeer lines for one
// process and kMaxComplaints in all, each limit announced once as it is reached.
constexpr size_t kMaxComplaintsPerPeer = 64;
constexpr size_t kMaxComplaints = 1024;

class Complaints {
public:
    // Whether the line about (peer, what, message) is to be written now.
    bool First(int peer, const char *what, uint32_t message)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (total_ > kMaxComplaints)
            return false;
        if (total_ == kMaxComplaints) {
            ++total_;
            std::fprintf(stderr, "lumo: no more refused or malformed requests are logged\n");
            return false;
        }
        size_t &count = perPeer_[peer];
        if (count >= kMaxComplaintsPerPeer) {
            if (count == kMaxComplaintsPerPeer) {
                ++count;
                std::fprintf(stderr, "lumo: process %d sent more refused or malformed requests; they are not logged\n",
                             peer);
            }
            return false;
        }
        if (!said_.insert({peer, what, message}).second)
            return false;
        ++count;
        ++total_;
        return true;
    }

    static Complaints &Instance()
    {
        static auto *complaints = new Complaints;
        return *complaints;
    }

private:
    std::mutex lock_;
    std::set<std::tuple<int, std::string, uint32_t>> said_;
    std::map<int, size_t> perPeer_;
    size_t total_ = 0;
};

void Complain(int fd, const char *what, const RemoteFrame &f)
{
    const int peer = PeerProcess(fd);
    if (Complaints::Instance().First(peer, what, f.message))
        std::fprintf(stderr, "lumo: %s from process %d (kind %u, message 0x%04X, %u bytes of data)\n", what, peer,
                     f.kind, f.message, f.dataLen);
}

std::string OneLine(const std::string &s)
{
    std::string out = s;
    std::replace(out.begin(), out.end(), '\n', ' ');
    std::replace(out.begin(), out.end(), '\r', ' ');
    return out;
}

// The longest entry of the runtime folder: a line of numbers, the class and the
// title, which ExportWindow cuts to fit.
constexpr size_t kMaxEntryBytes = 8192;
constexpr size_t kMaxEntryClass = 256;
constexpr size_t kMaxEntryTitle = 4096;

// Says once per entry name that it is skipped, and why; the names remembered are
// bounded, as anyone of the user may plant entries.
void SayBadEntry(const std::string &path, const char *why)
{
    static std::mutex lock;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> guard(lock);
    if (said.size() >= 256 || !said.insert(path).second)
        return;
    std::fprintf(stderr, "lumo: %s in the runtime folder is skipped: %s\n", path.c_str(), why);
}

// The contents of an entry of the runtime folder. Only a regular file of at most
// kMaxEntryBytes is read: a link (to /dev/zero, say), a FIFO or a device put
// there would make the reader read without end or wait for ever. It is looked
// at before it is opened, and opened without following a link and without
// waiting, then looked at again, so that an entry swapped in between is caught.
// A missing entry is no fault: its window has gone.
bool ReadEntryFile(const std::string &path, std::string &text)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        SayBadEntry(path, S_ISLNK(st.st_mode) ? "a link" : "not a regular file");
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP)
            SayBadEntry(path, "a link");
        return false;
    }
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        SayBadEntry(path, "not a regular file");
    text.clear();
    char buffer[1024];
    while (ok) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxEntryBytes) {
            SayBadEntry(path, "longer than an entry can be");
            ok = false;
        }
    }
    ::close(fd);
    return ok;
}

bool ReadEntry(HWND hwnd, RemoteEntry &entry)
{
    std::string text;
    if (!ReadEntryFile(EntryPath(hwnd), text))
        return false;
    std::istringstream in(text);
    std::string ids;
    if (!std::getline(in, ids))
        return false;
    std::istringstream numbers(ids);
    unsigned long pid = 0, tid = 0;
    if (!(numbers >> pid >> tid) || pid == 0)
        return false;
    entry.hwnd = hwnd;
    entry.pid = static_cast<DWORD>(pid);
    entry.tid = static_cast<DWORD>(tid);
    std::getline(in, entry.className);
    std::getline(in, entry.title);
    // The shown state, when the entry carries one: bits of ShownState.
    std::string shown;
    entry.shown = kShownUnknown;
    if (std::getline(in, shown) && shown.size() == 1 && shown[0] >= '0' && shown[0] <= '7')
        entry.shown = shown[0] - '0';
    return true;
}

// Whether no process has the id `pid` (a zombie still has it).
bool ProcessIsGone(unsigned long pid)
{
    if (pid == 0 || pid > static_cast<unsigned long>(INT32_MAX))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The process id a name of the runtime folder stands for: "p<pid>" a socket,
// "w<handle>" or "w<handle>.new" a window entry, whose first line names its
// process. 0 for other names and for an entry that is no regular file of an
// entry's size. Read quietly: planted entries are said when a look uses them.
unsigned long ProcessOfName(int folder, const char *name, ino_t &ino)
{
    const bool socket = name[0] == 'p';
    if (name[0] != 'p' && name[0] != 'w')
        return 0;
    char *end = nullptr;
    unsigned long number = std::strtoul(name + 1, &end, 10);
    if (end == name + 1 || !(*end == '\0' || (!socket && std::strcmp(end, ".new") == 0)))
        return 0;
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    ino = st.st_ino;
    if (socket)
        return S_ISSOCK(st.st_mode) ? number : 0;
    if (!S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxEntryBytes))
        return 0;
    int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char head[64] = {};
    ssize_t n = ::read(fd, head, sizeof head - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    head[n] = '\0';
    unsigned long pid = std::strtoul(head, &end, 10);
    return end != head && *end == ' ' ? pid : 0;
}

// Removes the sockets and window entries of processes that have ended without
// removing them (a program ended by a signal), so that the folder does not fill
// up. One look at the folder and one check per process named; only the entries
// of a process id no process has go. An id that is in use again keeps its
// entries: they go when a look at the window finds nobody answering.
void RemoveEntriesOfEndedProcesses(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    std::map<unsigned long, bool> gone;
    std::vector<std::pair<std::string, ino_t>> stale;
    while (dirent *d = ::readdir(dir)) {
        ino_t ino = 0;
        unsigned long pid = ProcessOfName(fd, d->d_name, ino);
        if (pid == 0 || pid == static_cast<unsigned long>(::getpid()))
            continue;
        auto known = gone.find(pid);
        if (known == gone.end())
            known = gone.emplace(pid, ProcessIsGone(pid)).first;
        if (known->second)
            stale.emplace_back(d->d_name, ino);
    }
    for (const auto &[name, ino] : stale) {
        if (name[0] == 'w') {
            // A window's handle is never used again: its entry is its own.
            ::unlinkat(fd, name.c_str(), 0);
            continue;
        }
        // A process that took the id meanwhile may have made its socket under the
        // name: the file is moved aside and removed only if it is the one seen.
        const std::string aside = ".gone" + std::to_string(::getpid()) + name;
        if (::renameat(fd, name.c_str(), fd, aside.c_str()) != 0)
            continue;
        struct stat st {};
        if (::fstatat(fd, aside.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_ino == ino)
            ::unlinkat(fd, aside.c_str(), 0);
        else
            ::renameat(fd, aside.c_str(), fd, name.c_str());
    }
    ::closedir(dir);
}

// A program ended by a signal (the demo's SIGTERM, Ctrl-C at its terminal, its
// terminal closed) removes its socket and its windows' entries from the runtime
// folder on its way out, as it does on a normal exit, instead of leaving them to
// the next program that starts. What the handler needs is made beforehand; it
// makes only system calls that are safe in a signal handler, then lets the
// signal end the process as it would have.
namespace endsignal {

int folderFd = -1;
pid_t owner = 0;
char socketName[32];

// Whether the window entry `name` of the folder names `pid` on its first line.
bool EntryOfProcess(const char *name, pid_t pid)
{
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    char head[24];
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    unsigned long value = 0;
    ssize_t i = 0;
    for (; i < n && i < 12 && head[i] >= '0' && head[i] <= '9'; ++i)
        value = value * 10 + static_cast<unsigned long>(head[i] - '0');
    return i > 0 && i < n && head[i] == ' ' && value == static_cast<unsigned long>(pid);
}

void RemoveOwnEntries()
{
    ::unlinkat(folderFd, socketName, 0);
    if (::lseek(folderFd, 0, SEEK_SET) != 0)
        return;
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, folderFd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (long at = 0; at < n;) {
            // struct linux_dirent64: inode, offset, record length, type, name.
            unsigned short length;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            const char *name = buffer + at + 19;
            if (length == 0)
                return;
            if (name[0] == 'w' && EntryOfProcess(name, owner))
                ::unlinkat(folderFd, name, 0);
            at += length;
        }
    }
}

void Handler(int signo)
{
    const int saved = errno;
    // A child forked and not yet started on its program carries the handler:
    // the entries are its parent's.
    if (::getpid() == owner)
        RemoveOwnEntries();
    errno = saved;
    // The handler was reset on entry: the signal, pending until it returns, ends
    // the process as it was meant to.
    ::raise(signo);
}

void Install(const std::string &folder)
{
    if (folderFd >= 0)
        return;
    folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    owner = ::getpid();
    std::snprintf(socketName, sizeof socketName, "p%ld", static_cast<long>(owner));
    // Only signals left to their default: one ignored (SIGHUP under nohup) or
    // taken by the program stays as it is.
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signo, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction sa {};
        sa.sa_handler = Handler;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(signo, &sa, nullptr);
    }
}

} // namespace endsignal

// The server of this process: one thread that accepts connections of the same
// user, reads one request from each and hands it to the window's thread.
class Server {
public:
    bool Start()
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (running_)
            return true;
        const std::string &folder = RuntimeFolder();
        if (folder.empty())
            return false;
        path_ = ProcessSocketPath(static_cast<DWORD>(getpid()));
        sockaddr_un addr;
        if (!MakeAddress(path_, addr))
            return false;
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        // A file left by an earlier process with our process id is stale, and so
        // are those of the processes that have ended since.
        ::unlink(path_.c_str());
        RemoveEntriesOfEndedProcesses(folder);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd, 64) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
            ::close(fd);
            ::unlink(path_.c_str());
            return false;
        }
        listen_ = fd;
        running_ = true;
        thread_ = std::thread([this] { Loop(); });
        std::atexit([] { Instance().Stop(); });
        endsignal::Install(folder);
        return true;
    }

    void Stop()
    {
        std::set<HWND> entries;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!running_)
                return;
            running_ = false;
            entries.swap(exported_);
        }
        char byte = 0;
        (void)!::write(wake_[1], &byte, 1);
        thread_.join();
        ::close(listen_);
        ::close(wake_[0]);
        ::close(wake_[1]);
        ::unlink(path_.c_str());
        for (HWND h : entries)
            ::unlink(EntryPath(h).c_str());
    }

    void Add(HWND hwnd)
    {
        std::lock_guard<std::mutex> guard(lock_);
        exported_.insert(hwnd);
    }
    void Remove(HWND hwnd)
    {
        std::lock_guard<std::mutex> guard(lock_);
        exported_.erase(hwnd);
    }

    static Server &Instance()
    {
        static auto *server = new Server;
        return *server;
    }

private:
    struct Pending {
        int fd;
        int64_t deadline;
    };

    void Loop()
    {
        std::vector<Pending> pending;
        std::vector<char> buffer(kMaxRemoteFrame + 1);
        for (;;) {
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
            int64_t now = QueueClockMs();
            int64_t wait = 1000;
            for (const Pending &p : pending) {
                fds.push_back({p.fd, POLLIN, 0});
                wait = std::min(wait, std::max<int64_t>(0, p.deadline - now));
            }
            if (::poll(fds.data(), fds.size(), static_cast<int>(wait)) < 0 && errno != EINTR)
                break;
            if (fds[0].revents)
                break;
            now = QueueClockMs();
            std::vector<Pending> still;
            for (size_t i = 0; i + 2 < fds.size(); ++i) {
                const pollfd &pfd = fds[i + 2];
                if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
                    Handle(pending[i].fd, buffer);
                } else if (pending[i].deadline <= now) {
                    CutOff(pending[i].fd, buffer);
                } else {
                    still.push_back(pending[i]);
                }
            }
            pending.swap(still);
            if (fds[1].revents & POLLIN)
                Accept(pending);
        }
        for (const Pending &p : pending)
            ::close(p.fd);
    }

    void Accept(std::vector<Pending> &pending)
    {
        for (;;) {
            int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            ucred cred{};
            socklen_t len = sizeof cred;
            // Only this user's own processes may reach its windows.
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
                ::close(fd);
                continue;
            }
            pending.push_back({fd, QueueClockMs() + kRequestWindowMs});
        }
    }

    // Ends a connection whose request has not come within the window. Reading is
    // shut first: a request that got in before that is still served, and one
    // written after it fails in its sender (EPIPE), which then asks again. So a
    // request is handled or refused to its sender, never dropped unseen.
    void CutOff(int fd, std::vector<char> &buffer)
    {
        ::shutdown(fd, SHUT_RD);
        if (::recv(fd, buffer.data(), 1, MSG_PEEK | MSG_DONTWAIT) > 0) {
            Handle(fd, buffer);
            return;
        }
        const int peer = PeerProcess(fd);
        if (Complaints::Instance().First(peer, "no request", 0))
            std::fprintf(stderr, "lumo: process %d sent no request within %d s; its connection is closed\n", peer,
                         static_cast<int>(kRequestWindowMs / 1000));
        ::close(fd);
    }

    // Takes one request; the connection is closed here or, for a call that runs
    // on a window's thread, once that call has answered. A message goes to its
    // window marked as one from another process.
    void Handle(int fd, std::vector<char> &buffer)
    {
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT);
        RemoteFrame f{};
        // MSG_TRUNC gives the whole length of a longer frame, which then fails the check.
        size_t size = std::min(static_cast<size_t>(std::max<ssize_t>(n, 0)), buffer.size());
        switch (CheckRemoteRequest(buffer.data(), size, f)) {
        case RequestCheck::kMalformed:
            if (n > 0)
                Complain(fd, "malformed request dropped", f);
            ::close(fd);
            return;
        case RequestCheck::kRefused:
            Refuse(fd, f);
            return;
        case RequestCheck::kAccepted:
            break;
        }
        HWND hwnd = f.hwnd;
        std::shared_ptr<WindowRecord> w = FindLocalWindow(hwnd);
        // At or above WM_USER a window takes only the numbers that some program
        // sends to a window of its class in another program.
        if (w && f.kind != kRemoteQuery && !AcceptsFromOtherProcess(f.message, ClassOf(*w))) {
            Refuse(fd, f);
            return;
        }
        WPARAM wParam = f.wParam;
        LPARAM lParam = static_cast<int32_t>(f.lParam);
        switch (f.kind) {
        case kRemotePost:
            if (w)
                PostLocalMessage(hwnd, f.message, wParam, lParam, true);
            ::close(fd);
            return;
        case kRemoteQuery: {
            if (!w || f.message == kQueryIsWindow) {
                SendAnswer(fd, w ? 1 : 0, w ? kAnswerHandled : kAnswerNotHandled);
                ::close(fd);
                return;
            }
            auto call = std::make_shared<Call>();
            Submit(fd, w, call, [hwnd, code = f.message, wParam, call]() -> LRESULT {
                call->handled = FindLocalWindow(hwnd) != nullptr;
                // A show or a raise asked for by the program the user works in
                // takes the foreground that program hands over.
                MessageOrigin origin(true);
                return QueryLocalWindow(hwnd, code, wParam);
            });
            return;
        }
        case kRemoteSend: {
            if (!w) {
                SendAnswer(fd, 0, kAnswerNotHandled);
                ::close(fd);
                return;
            }
            UINT msg = f.message;
            auto data = std::make_shared<std::string>(buffer.data() + sizeof f, f.dataLen);
            uint32_t dwData = f.dwData;
            auto call = std::make_shared<Call>();
            Submit(fd, w, call, [hwnd, msg, wParam, lParam, data, dwData, call]() -> LRESULT {
                return Deliver(hwnd, msg, wParam, lParam, *data, dwData, *call);
            });
            return;
        }
        default:
            ::close(fd);
            return;
        }
    }

    static void Refuse(int fd, const RemoteFrame &f)
    {
        Complain(fd, "refused a message that the window does not take from another process", f);
        if (f.kind == kRemoteSend)
            SendAnswer(fd, 0, kAnswerRefused);
        ::close(fd);
    }

    static std::string ClassOf(const WindowRecord &w)
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        return w.className;
    }

    // What a call on a window's thread hands back with its result.
    struct Call {
        bool handled = false;
        std::string reply;
    };

    // Calls the window procedure with a sent message, its block or text copied
    // into this process: WM_COPYDATA gets a COPYDATASTRUCT over the bytes,
    // WM_SETTEXT the text with its NUL, WM_GETTEXT a buffer of the size asked for,
    // whose text becomes the reply.
    static LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, std::string &data, uint32_t dwData,
                           Call &call)
    {
        LRESULT r = 0;
        switch (CrossingOf(msg)) {
        case Crossing::kCopyData: {
            COPYDATASTRUCT cds{dwData, static_cast<DWORD>(data.size()), data.empty() ? nullptr : data.data()};
            call.handled = CallLocalWindow(hwnd, msg, wParam, reinterpret_cast<LPARAM>(&cds), r, true);
            break;
        }
        case Crossing::kSetText:
            call.handled = CallLocalWindow(hwnd, msg, wParam, reinterpret_cast<LPARAM>(data.c_str()), r, true);
            break;
        case Crossing::kGetText: {
            // One byte more than asked for, always NUL, bounds the text read back.
            std::vector<char> text(wParam + 1, '\0');
            call.handled = CallLocalWindow(hwnd, msg, wParam, reinterpret_cast<LPARAM>(text.data()), r, true);
            if (wParam > 0)
                call.reply.assign(text.data(), strnlen(text.data(), wParam - 1));
            break;
        }
        default:
            call.handled = CallLocalWindow(hwnd, msg, wParam, lParam, r, true);
            break;
        }
        return r;
    }

    void Submit(int fd, const std::shared_ptr<WindowRecord> &w, std::shared_ptr<Call> call,
                std::function<LRESULT()> work)
    {
        auto item = std::make_shared<SentItem>();
        item->work = std::move(work);
        item->onDone = [fd, call](LRESULT result, bool ran) {
            bool handled = ran && call->handled;
            SendAnswer(fd, result, handled ? kAnswerHandled : kAnswerNotHandled,
                       handled ? call->reply : std::string());
            ::close(fd);
        };
        if (!w->queue->Submit(item)) {
            SendAnswer(fd, 0, kAnswerNotHandled);
            ::close(fd);
        }
    }

    std::mutex lock_;
    bool running_ = false;
    std::string path_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::set<HWND> exported_;
};

// kGone: nobody listens on the process's socket (it has ended); kCutOff: the
// other side closed the connection before it answered, see Request.
enum class Outcome { kAnswered, kDelivered, kGone, kTimeout, kFailed, kCutOff };

// Connects to the process at `addr` and writes `packet`; on kDelivered `fd` is
// the open connection. While the process's backlog is full, tries again until
// `deadline`.
Outcome Open(const sockaddr_un &addr, const std::string &path, const std::vector<char> &packet, int64_t deadline,
             int &fd)
{
    fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Outcome::kFailed;
    Outcome outcome = Outcome::kDelivered;
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0)
            break;
        int err = errno;
        if (err == ECONNREFUSED || err == ENOENT) {
            // Nobody listens there any more: the file is left over.
            if (err == ECONNREFUSED)
                ::unlink(path.c_str());
            outcome = Outcome::kGone;
        } else if (err != EAGAIN && err != EINTR) {
            outcome = Outcome::kFailed;
        } else if (QueueClockMs() >= deadline) {
            outcome = Outcome::kTimeout;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        break;
    }
    if (outcome == Outcome::kDelivered &&
        ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(packet.size()))
        outcome = Outcome::kCutOff;
    if (outcome != Outcome::kDelivered) {
        ::close(fd);
        fd = -1;
    }
    return outcome;
}

// Reads the answer waiting on `fd` and closes it.
Outcome TakeAnswer(int fd, RemoteFrame *answer, std::string *reply, size_t maxReply)
{
    std::vector<char> got(sizeof(RemoteFrame) + maxReply + 1);
    ssize_t n = ::recv(fd, got.data(), got.size(), MSG_DONTWAIT);
    ::close(fd);
    if (n <= 0)
        return Outcome::kCutOff;
    RemoteFrame frame{};
    if (!CheckRemoteAnswer(got.data(), static_cast<size_t>(n), maxReply, frame))
        return Outcome::kFailed;
    *answer = frame;
    if (reply)
        reply->assign(got.data() + sizeof frame, frame.dataLen);
    return Outcome::kAnswered;
}

// One connection to the process at `addr` carrying `packet`. When the answer has
// not come by the deadline, the connection is handed to `unanswered` (when
// given) rather than closed.
Outcome Attempt(const sockaddr_un &addr, const std::string &path, const std::vector<char> &packet, bool awaitAnswer,
                int64_t deadline, RemoteFrame *answer, std::string *reply, size_t maxReply,
                int *unanswered = nullptr)
{
    int fd = -1;
    const Outcome opened = Open(addr, path, packet, deadline, fd);
    if (opened != Outcome::kDelivered)
        return opened;
    if (!awaitAnswer) {
        ::close(fd);
        return Outcome::kDelivered;
    }
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        const int64_t left = deadline - QueueClockMs();
        if (::poll(&pfd, 1, static_cast<int>(std::clamp<int64_t>(left, 0, 20))) > 0)
            return TakeAnswer(fd, answer, reply, maxReply);
        self->ServeSent();
        if (QueueClockMs() >= deadline) {
            if (unanswered)
                *unanswered = fd;
            else
                ::close(fd);
            return Outcome::kTimeout;
        }
    }
}

// Whether the process may still run: false only once it is known to have ended.
bool MayRun(DWORD pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// The processes that did not answer within the wait. None is waited for again
// until it answers: a thread of this process waits for the answer that did not
// come in time (or, when the process did not even take the connection, asks it
// again whether the window is visible, which its window's thread answers), and
// the mark goes when an answer comes, when the process closes the connection
// (it reads its socket again) or when it has ended.
class SilentPeers {
public:
    static SilentPeers &Instance()
    {
        static auto *peers = new SilentPeers;
        return *peers;
    }

    bool Silent(DWORD pid)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return silent_.count(pid) != 0;
    }

    // `fd` is the connection whose answer did not come, or -1.
    void Mark(DWORD pid, HWND hwnd, int fd)
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!silent_.insert(pid).second) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
        }
        std::fprintf(stderr, "lumo: process %u did not answer in time; it is not waited for until it answers\n", pid);
        std::thread([this, pid, hwnd, fd] { Watch(pid, hwnd, fd); }).detach();
    }

private:
    void Watch(DWORD pid, HWND hwnd, int fd)
    {
        sockaddr_un addr;
        const std::string path = ProcessSocketPath(pid);
        const bool addressed = MakeAddress(path, addr);
        const RemoteFrame probe{kRemoteMagic, kRemoteQuery, hwnd, kQueryVisible, 0, 0, 0, 0};
        std::vector<char> packet(sizeof probe);
        std::memcpy(packet.data(), &probe, sizeof probe);
        while (MayRun(pid)) {
            if (fd < 0) {
                if (!addressed)
                    break;
                const Outcome outcome = Open(addr, path, packet, QueueClockMs(), fd);
                if (outcome == Outcome::kGone)
                    break;
                if (outcome != Outcome::kDelivered) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    continue;
                }
            }
            pollfd pfd{fd, POLLIN, 0};
            if (::poll(&pfd, 1, 500) > 0)
                break;
        }
        if (fd >= 0)
            ::close(fd);
        std::lock_guard<std::mutex> guard(lock_);
        silent_.erase(pid);
    }

    std::mutex lock_;
    std::set<DWORD> silent_;
};

// One request to a process; `answer` is filled when one is awaited, and `reply`
// with the answer's data (at most `maxReply` bytes). While waiting, the calls sent
// to the calling thread are served. An answer is waited for answerWaitMs at most
// (questionWaitMs for whether a window is the process's own); a process that
// does not answer in that time is marked silent, and a request to
// a silent process is not waited for: a send or a show request is handed over
// when the process takes the connection at once, a question is not asked, and
// the outcome is kTimeout.
//
// A process that has ended is known by its socket alone: the file is gone or
// nobody listens on it. A connection closed before the answer is no such sign:
// the other side cut it off unread because the request came late (this thread
// was held up between connecting and writing), or the process is ending. The
// request then goes again on a new connection, once even when the time is up, so
// that a sender that was itself held up gets its fair try; an ending process
// refuses the new connection.
Outcome Request(DWORD pid, const RemoteFrame &frame, const void *data, bool awaitAnswer, RemoteFrame *answer,
                std::string *reply = nullptr, size_t maxReply = 0)
{
    sockaddr_un addr;
    std::string path = ProcessSocketPath(pid);
    if (RuntimeFolder().empty() || !MakeAddress(path, addr))
        return Outcome::kFailed;
    std::vector<char> packet(sizeof frame + frame.dataLen);
    std::memcpy(packet.data(), &frame, sizeof frame);
    if (frame.dataLen)
        std::memcpy(packet.data() + sizeof frame, data, frame.dataLen);
    SilentPeers &silent = SilentPeers::Instance();
    if (awaitAnswer && silent.Silent(pid)) {
        // A question is not asked; a send or a show request goes in when the
        // process takes the connection at once.
        const bool acts = frame.kind == kRemoteSend ||
                          (frame.kind == kRemoteQuery && (frame.message == kQueryShow || frame.message == kQueryForeground));
        int fd = -1;
        const Outcome outcome = acts ? Open(addr, path, packet, QueueClockMs(), fd) : Outcome::kTimeout;
        if (fd >= 0)
            ::close(fd);
        return outcome == Outcome::kGone ? Outcome::kGone : Outcome::kTimeout;
    }
    const bool question = frame.kind == kRemoteQuery && frame.message == kQueryIsWindow;
    const int64_t deadline = QueueClockMs() + (question ? questionWaitMs : answerWaitMs).load();
    for (bool again = false;; again = true) {
        int unanswered = -1;
        Outcome outcome = Attempt(addr, path, packet, awaitAnswer, deadline, answer, reply, maxReply, &unanswered);
        if (outcome == Outcome::kTimeout && awaitAnswer)
            silent.Mark(pid, frame.hwnd, unanswered);
        if (outcome != Outcome::kCutOff)
            return outcome;
        if (again && QueueClockMs() >= deadline)
            return Outcome::kTimeout;
        if (again)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ForgetEntry(HWND hwnd) { ::unlink(EntryPath(hwnd).c_str()); }

// The posts to other processes. A post goes out at once when the receiving
// process takes the connection; while it takes none (it is busy, its backlog is
// full) the post waits here, in order behind the earlier ones to that process,
// and a thread of this process delivers them as the receiver accepts. The
// poster never waits: like a thread's queue on Windows, up to kMaxQueuedPosts
// posts wait per receiving thread, and a post beyond that fails.
class Outbox {
public:
    static Outbox &Instance()
    {
        static auto *outbox = new Outbox;
        return *outbox;
    }

    BOOL Post(const RemoteEntry &entry, const RemoteFrame &f)
    {
        Item item;
        item.hwnd = f.hwnd;
        item.tid = entry.tid;
        item.entryPath = EntryPath(f.hwnd);
        item.path = ProcessSocketPath(entry.pid);
        if (RuntimeFolder().empty() || !MakeAddress(item.path, item.addr)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        item.packet.resize(sizeof f);
        std::memcpy(item.packet.data(), &f, sizeof f);

        std::unique_lock<std::mutex> guard(lock_);
        Target &target = targets_[entry.pid];
        if (target.items.empty()) {
            // Nothing waits before it: one try at once, without waiting.
            switch (Attempt(item.addr, item.path, item.packet, false, 0, nullptr, nullptr, 0)) {
            case Outcome::kDelivered:
            case Outcome::kAnswered:
                targets_.erase(entry.pid);
                return TRUE;
            case Outcome::kGone:
                targets_.erase(entry.pid);
                ::unlink(item.entryPath.c_str());
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            case Outcome::kTimeout:
            case Outcome::kCutOff:
                break;
            case Outcome::kFailed:
                targets_.erase(entry.pid);
                std::fprintf(stderr, "lumo: message 0x%04X to window %u of process %u was not delivered: %s\n",
                             f.message, f.hwnd, entry.pid, std::strerror(errno));
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
        }
        size_t &waiting = target.perThread[entry.tid];
        if (waiting >= kMaxQueuedPosts) {
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return FALSE;
        }
        ++waiting;
        target.items.push_back(std::move(item));
        if (!target.delivering) {
            target.delivering = true;
            RegisterFlushAtExit();
            std::thread([this, pid = entry.pid] { Deliver(pid); }).detach();
        }
        return TRUE;
    }

private:
    struct Item {
        HWND hwnd = 0;
        DWORD tid = 0;
        std::string entryPath, path;
        sockaddr_un addr{};
        std::vector<char> packet;
    };
    struct Target {
        std::deque<Item> items;
        std::map<DWORD, size_t> perThread;
        bool delivering = false;
    };

    // The delivering thread of one receiving process: the waiting posts in
    // order, each as soon as the process takes it, until none is left. A
    // process that has ended loses the posts to it, as its windows are gone.
    void Deliver(DWORD pid)
    {
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            Target &target = targets_[pid];
            if (target.items.empty()) {
                targets_.erase(pid);
                drained_.notify_all();
                return;
            }
            const Item item = target.items.front();
            guard.unlock();
            const Outcome outcome =
                Attempt(item.addr, item.path, item.packet, false, QueueClockMs() + 1000, nullptr, nullptr, 0);
            guard.lock();
            Target &now = targets_[pid];
            switch (outcome) {
            case Outcome::kTimeout:
            case Outcome::kCutOff:
                continue; // still busy: the same post again
            case Outcome::kGone:
                for (const Item &gone : now.items)
                    ::unlink(gone.entryPath.c_str());
                now.items.clear();
                now.perThread.clear();
                continue;
            case Outcome::kFailed:
                std::fprintf(stderr, "lumo: a message to window %u of process %u was not delivered: %s\n",
                             item.hwnd, pid, std::strerror(errno));
                break;
            case Outcome::kDelivered:
            case Outcome::kAnswered:
                break;
            }
            now.items.pop_front();
            --now.perThread[item.tid];
        }
    }

    // A program that ends right after a post (the terminal telling the chat
    // program to end) still has it delivered, if the receiver takes it soon.
    void RegisterFlushAtExit()
    {
        static bool registered = [] {
            std::atexit([] { Instance().Flush(kExitFlushMs); });
            return true;
        }();
        (void)registered;
    }
    void Flush(int64_t ms)
    {
        std::unique_lock<std::mutex> guard(lock_);
        drained_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return targets_.empty(); });
    }

    std::mutex lock_;
    std::condition_variable drained_;
    std::map<DWORD, Target> targets_;
};

// The entry of a window of another process, as its file says, without asking.
bool EntryOfOther(HWND hwnd, RemoteEntry &entry)
{
    if (hwnd == 0 || RuntimeFolder().empty() || !ReadEntry(hwnd, entry))
        return false;
    return entry.pid != static_cast<DWORD>(getpid());
}

} // namespace

void SetAnswerWaitForTests(int64_t ms)
{
    answerWaitMs = ms > 0 ? ms : kAnswerWaitMs;
    questionWaitMs = ms > 0 ? ms : kQuestionWaitMs;
}

std::string ProcessSocketPath(DWORD pid) { return RuntimeFolder() + "/p" + std::to_string(pid); }

void ForgetProcess(DWORD pid)
{
    const std::string &folder = RuntimeFolder();
    if (folder.empty() || pid == static_cast<DWORD>(getpid()))
        return;
    ::unlink(ProcessSocketPath(pid).c_str());
    std::vector<HWND> stale;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (dirent *d = ::readdir(dir)) {
            if (d->d_name[0] != 'w')
                continue;
            char *end = nullptr;
            unsigned long h = std::strtoul(d->d_name + 1, &end, 10);
            RemoteEntry entry;
            if (end != d->d_name + 1 && *end == '\0' && ReadEntry(static_cast<HWND>(h), entry) && entry.pid == pid)
                stale.push_back(static_cast<HWND>(h));
        }
        ::closedir(dir);
    }
    for (HWND h : stale)
        ForgetEntry(h);
}

void ExportWindow(HWND hwnd, DWORD tid, const std::string &className, const std::string &title, int shown)
{
    if (!Server::Instance().Start())
        return;
    std::string path = EntryPath(hwnd);
    std::string temp = path + ".new";
    std::string cls = OneLine(className), caption = OneLine(title);
    cls.resize(GbkFitLength(cls, kMaxEntryClass));
    caption.resize(GbkFitLength(caption, kMaxEntryTitle));
    std::string text = std::to_string(getpid()) + ' ' + std::to_string(tid) + '\n' + cls + '\n' + caption + '\n';
    if (shown >= 0 && shown <= 7)
        text += std::to_string(shown) + '\n';
    // A new file of ours: whatever was planted under the temporary name (a link
    // to another file) is removed, not written through.
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        return;
    }
    if (::rename(temp.c_str(), path.c_str()) == 0)
        Server::Instance().Add(hwnd);
    else
        ::unlink(temp.c_str());
}

void UnexportWindow(HWND hwnd)
{
    Server::Instance().Remove(hwnd);
    ForgetEntry(hwnd);
}

namespace {

// What the answer to "is this window yours" says of an entry: the window lives;
// or it has gone, and its entry with it.
bool TakeIsWindowAnswer(HWND hwnd, const RemoteFrame &answer)
{
    if (answer.lParam == 1)
        return true;
    ForgetEntry(hwnd);
    return false;
}

// A window of a process that did not answer in time is taken to exist, unless
// its process has ended.
bool TakenToExist(HWND hwnd, DWORD pid)
{
    if (MayRun(pid))
        return true;
    ForgetEntry(hwnd);
    return false;
}

} // namespace

bool FindRemoteWindow(HWND hwnd, RemoteEntry &entry)
{
    if (!EntryOfOther(hwnd, entry))
        return false;
    if (SilentPeers::Instance().Silent(entry.pid))
        return TakenToExist(hwnd, entry.pid);
    RemoteFrame q{kRemoteMagic, kRemoteQuery, hwnd, kQueryIsWindow, 0, 0, 0, 0};
    RemoteFrame answer{};
    switch (Request(entry.pid, q, nullptr, true, &answer)) {
    case Outcome::kAnswered:
        return TakeIsWindowAnswer(hwnd, answer);
    case Outcome::kGone:
        ForgetEntry(hwnd);
        return false;
    case Outcome::kTimeout:
        // Alive but slow: the window is taken to exist.
        return true;
    default:
        return false;
    }
}

// Every entry's process is asked at once whether the window is its own, and the
// answers are waited for together, once: a process that does not answer in
// that time, or was silent before, costs no more than one that answers.
std::vector<RemoteEntry> RemoteWindows()
{
    std::vector<HWND> handles;
    const std::string &folder = RuntimeFolder();
    if (DIR *dir = folder.empty() ? nullptr : ::opendir(folder.c_str())) {
        while (dirent *d = ::readdir(dir)) {
            if (d->d_name[0] != 'w')
                continue;
            char *end = nullptr;
            unsigned long h = std::strtoul(d->d_name + 1, &end, 10);
            if (end != d->d_name + 1 && *end == '\0' && h > 0 && h < 0x80000000ul)
                handles.push_back(static_cast<HWND>(h));
        }
        ::closedir(dir);
    }
    std::sort(handles.begin(), handles.end());
    struct Question {
        RemoteEntry entry;
        int fd = -1;
        bool live = false;
    };
    std::vector<Question> questions;
    SilentPeers &silent = SilentPeers::Instance();
    const int64_t deadline = QueueClockMs() + questionWaitMs.load();
    for (HWND h : handles) {
        Question q;
        if (!EntryOfOther(h, q.entry))
            continue;
        if (silent.Silent(q.entry.pid)) {
            q.live = TakenToExist(h, q.entry.pid);
        } else {
            const std::string path = ProcessSocketPath(q.entry.pid);
            sockaddr_un addr;
            const RemoteFrame f{kRemoteMagic, kRemoteQuery, h, kQueryIsWindow, 0, 0, 0, 0};
            std::vector<char> packet(sizeof f);
            std::memcpy(packet.data(), &f, sizeof f);
            switch (MakeAddress(path, addr) ? Open(addr, path, packet, QueueClockMs(), q.fd) : Outcome::kFailed) {
            case Outcome::kDelivered:
                break;
            case Outcome::kGone:
                ForgetEntry(h);
                break;
            case Outcome::kTimeout:
                // It takes no connection now: as one that does not answer.
                silent.Mark(q.entry.pid, h, -1);
                q.live = true;
                break;
            case Outcome::kCutOff:
                // Closed before the question went in: no sign that it has ended.
                q.live = true;
                break;
            default:
                break;
            }
        }
        questions.push_back(std::move(q));
    }
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Question *> waiting;
        for (Question &q : questions)
            if (q.fd >= 0) {
                fds.push_back({q.fd, POLLIN, 0});
                waiting.push_back(&q);
            }
        if (fds.empty())
            break;
        const int64_t left = deadline - QueueClockMs();
        if (left <= 0) {
            // Taken to exist; their processes are not waited for again until they answer.
            for (Question *q : waiting) {
                q->live = true;
                silent.Mark(q->entry.pid, q->entry.hwnd, q->fd);
                q->fd = -1;
            }
            break;
        }
        if (::poll(fds.data(), fds.size(), static_cast<int>(std::min<int64_t>(left, 20))) > 0) {
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                Question &q = *waiting[i];
                RemoteFrame answer{};
                switch (TakeAnswer(q.fd, &answer, nullptr, 0)) {
                case Outcome::kAnswered:
                    q.live = TakeIsWindowAnswer(q.entry.hwnd, answer);
                    break;
                case Outcome::kCutOff:
                    q.live = true;
                    break;
                default:
                    break;
                }
                q.fd = -1;
            }
        }
        self->ServeSent();
    }
    std::vector<RemoteEntry> live;
    for (Question &q : questions)
        if (q.live)
            live.push_back(std::move(q.entry));
    return live;
}

BOOL RemotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (CrossingOf(msg)) {
    case Crossing::kPlain:
        break;
    case Crossing::kRefused:
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    default:
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    RemoteEntry entry;
    if (!EntryOfOther(hwnd, entry)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RemoteFrame f{kRemoteMagic, kRemotePost, hwnd, msg, static_cast<uint32_t>(wParam),
                  static_cast<uint32_t>(lParam), 0, 0};
    return Outbox::Instance().Post(entry, f);
}

namespace {

LRESULT Ask(HWND hwnd, RemoteFrame f, const void *data, std::string *reply = nullptr, size_t maxReply = 0)
{
    RemoteEntry entry;
    if (!EntryOfOther(hwnd, entry)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    RemoteFrame answer{};
    switch (Request(entry.pid, f, data, true, &answer, reply, maxReply)) {
    case Outcome::kAnswered:
        if (answer.dwData == kAnswerRefused) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        if (answer.dwData == kAnswerNotHandled)
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return static_cast<int32_t>(answer.lParam);
    case Outcome::kGone:
        ForgetEntry(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    case Outcome::kTimeout:
        SetLastError(ERROR_TIMEOUT);
        return 0;
    default:
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
}

} // namespace

LRESULT RemoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    RemoteFrame f{kRemoteMagic, kRemoteSend, hwnd, msg, static_cast<uint32_t>(wParam),
                  static_cast<uint32_t>(lParam), 0, 0};
    switch (CrossingOf(msg)) {
    case Crossing::kPlain:
        return Ask(hwnd, f, nullptr);
    case Crossing::kCopyData: {
        auto *cds = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
        if (!cds || cds->cbData > kMaxCopyDataBytes || (cds->cbData != 0 && !cds->lpData)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        f.lParam = 0;
        f.dwData = static_cast<uint32_t>(cds->dwData);
        f.dataLen = cds->cbData;
        return Ask(hwnd, f, cds->lpData);
    }
    case Crossing::kSetText: {
        const char *text = lParam ? reinterpret_cast<const char *>(lParam) : "";
        size_t length = strnlen(text, kMaxCopyDataBytes + 1);
        if (length > kMaxCopyDataBytes) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        f.lParam = 0;
        f.dataLen = static_cast<uint32_t>(length);
        return Ask(hwnd, f, text);
    }
    case Crossing::kGetText: {
        auto *buffer = reinterpret_cast<char *>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // The text comes back without its NUL, one byte shorter than the buffer.
        size_t size = std::min<size_t>(static_cast<size_t>(wParam), kMaxCopyDataBytes + 1);
        f.wParam = static_cast<uint32_t>(size);
        f.lParam = 0;
        std::string text;
        Ask(hwnd, f, nullptr, &text, size - 1);
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        return static_cast<LRESULT>(text.size());
    }
    case Crossing::kRefused:
        break;
    }
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
}

LRESULT RemoteQueryWindow(HWND hwnd, UINT code, WPARAM arg)
{
    // Whether a window is shown is read from its entry, without asking its
    // process: the answer does not wait on a slow process, nor is it a false "no"
    // when that process has not answered in time.
    const int bit = code == kQueryVisible ? kShownVisible
                    : code == kQueryIconic ? kShownIconic
                    : code == kQueryZoomed ? kShownZoomed
                                           : 0;
    RemoteEntry entry;
    if (bit && EntryOfOther(hwnd, entry) && entry.shown != kShownUnknown) {
        if (!TakenToExist(hwnd, entry.pid)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return (entry.shown & bit) != 0;
    }
    RemoteFrame f{kRemoteMagic, kRemoteQuery, hwnd, code, static_cast<uint32_t>(arg), 0, 0, 0};
    return Ask(hwnd, f, nullptr);
}

} // namespace win
