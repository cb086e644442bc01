// The child processes the protocol tests run their peers in (simulated servers
// that print their ports on their first output line, a SOCKS proxy), and the
// loopback port helpers for starting one and waiting until it accepts.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace peersupport {

// Starts argv[0] with the arguments argv, its standard output on a pipe. With
// firstLine, the first line the child writes (without its '\n') is read into it
// before the pipe is closed. The child's process id, or -1 when it could not start.
// The child is killed when the thread that started it ends, so a peer is started
// from the test's main thread.
inline pid_t StartChild(const std::vector<std::string> &argv, std::string *firstLine)
{
    // The child of a process with threads may only make async-signal-safe calls
    // until it execs: another thread can hold the allocator's lock at the fork,
    // and the child would wait for it for ever. Everything it needs is made here.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    int out[2];
    if (args.size() < 2 || ::pipe(out) != 0)
        return -1;
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The peer goes when the test process goes, also when it crashes or is
        // killed and no destructor runs (also when it went before this line).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (firstLine && pid > 0) {
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            *firstLine += c;
    }
    ::close(out[0]);
    return pid;
}

// Ends a child StartChild started (SIGTERM, SIGKILL when it is still there after
// 5 s) and reaps it; nothing for pid <= 0.
inline void StopChild(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Stops the process where it is (SIGSTOP) and returns once every thread of it
// has stopped. kill() only starts the stop: until the thread that takes the
// signal has run, the others go on, and on a loaded machine a peer's connection
// thread can still read a request and answer it. False when the process is not
// there or did not stop within 10 s.
inline bool StopInPlace(pid_t pid)
{
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
        return false;
    // A thread's state letter follows the last ')' (of its name) in its stat file.
    auto stopped = [](const std::string &statPath) {
        std::ifstream stat(statPath);
        const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() &&
               (line[close + 2] == 'T' || line[close + 2] == 't');
    };
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (int i = 0; i < 1000; ++i) {
        DIR *dir = ::opendir(tasks.c_str());
        if (!dir)
            return false;
        bool any = false, all = true;
        while (const dirent *e = ::readdir(dir))
            if (e->d_name[0] != '.') {
                any = true;
                all = all && stopped(tasks + "/" + e->d_name + "/stat");
            }
        ::closedir(dir);
        if (!any)
            return false;
        if (all)
            return true;
        ::usleep(10000);
    }
    return false;
}

// A child process that is ended when it goes.
class PeerProcess {
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;
    ~PeerProcess() { Stop(); }

    bool Start(const std::vector<std::string> &argv, std::string *firstLine)
    {
        pid_ = StartChild(argv, firstLine);
        return pid_ > 0;
    }
    void Stop()
    {
        StopChild(pid_);
        pid_ = -1;
    }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// A loopback port nobody listens on at the time of the call.
inline uint16_t FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, ::SOCK_STREAM, 0);
    ::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<::sockaddr *>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<::sockaddr *>(&a), &length);
    ::close(fd);
    return ::ntohs(a.sin_port);
}

// Whether a connection to the loopback port is accepted (and at once closed).
inline bool CanConnect(int port)
{
    const int fd = ::socket(AF_INET, ::SOCK_STREAM, 0);
    ::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = ::htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<::sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace peersupport
