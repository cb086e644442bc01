#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "GuiTestSupport.h"
#include "tests/support/PeerProcess.h"
#include "platform/win/Handle.h"
#include "platform/win/Messages.h"
#include "platform/win/Mutex.h"
#include "platform/win/Process.h"
#include "platform/win/Remote.h"
#include "platform/win/RemoteFrame.h"
#include "platform/win/Runtime.h"
#include "platform/win/Thread.h"
#include "platform/win/Window.h"
#include "tests/support/Patience.h"

using namespace win;
using wintest::EnsureGui;
using wintest::PumpUntil;

namespace {

struct Arrival {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool marked; // handled as a message from another process
};
std::vector<Arrival> arrivals;
// Every message the window handled as one from another process.
std::vector<UINT> marked;

LRESULT TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const bool fromOther = InMessageFromOtherProcess() != FALSE;
    if (fromOther)
        marked.push_back(msg);
    if (msg >= WM_USER) {
        arrivals.push_back({msg, wParam, lParam, fromOther});
        return msg == WM_USER + 5 ? 77 : 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A peer process started with CreateProcessA, ended and waited for at the end.
struct Peer {
    PROCESS_INFORMATION pi{};
    bool started = false;

    bool Start(const std::string &line)
    {
        std::string text = line;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        started = CreateProcessA(LUMO_WINPEER, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        return started;
    }
    // Serves this process's windows until the peer has ended; its exit code.
    DWORD Await()
    {
        DWORD code = 0xFFFF;
        PumpUntil([&] { return GetExitCodeProcess(pi.hProcess, &code) && code != STILL_ACTIVE; }, testsupport::kPatienceMs);
        return Finish();
    }
    DWORD Finish(DWORD ms = 10000)
    {
        if (!started)
            return 0xFFFF;
        if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0)
            kill(static_cast<pid_t>(pi.dwProcessId), SIGKILL);
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(pi.hProcess, &code);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        started = false;
        return code;
    }
    ~Peer() { Finish(0); }
};

class RemoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGui();
        static bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = TestProc;
            wc.lpszClassName = "RemoteTestWnd";
            // The numbers the peers send this window; any other number at or
            // above WM_USER is refused on the way in.
            for (UINT msg : {WM_USER + 2, WM_USER + 5, WM_USER + 6, WM_USER + 7})
                AllowFromOtherProcessesForTests("RemoteTestWnd", msg);
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        arrivals.clear();
        marked.clear();
        hwnd = CreateWindowExA(0, "RemoteTestWnd", "terminal", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(hwnd, 0u);
        ASSERT_FALSE(RuntimeFolder().empty());
        // These tests check what the peers answer, also on a loaded machine.
        SetAnswerWaitForTests(10000);
    }
    void TearDown() override
    {
        SetAnswerWaitForTests(0);
        DestroyWindow(hwnd);
    }

    // Starts a window peer and waits for its greeting; returns its window.
    HWND StartWindowPeer(Peer &peer)
    {
        if (!peer.Start("window " + std::to_string(hwnd)))
            return 0;
        if (!PumpUntil([] { return !arrivals.empty(); }, testsupport::kPatienceMs))
            return 0;
        Arrival greeting = arrivals.front();
        arrivals.clear();
        return greeting.msg == WM_USER + 2 ? static_cast<HWND>(greeting.lParam) : 0;
    }

    HWND hwnd = 0;
};

HWND foundWindow = 0;
BOOL FindWindowOfProcess(HWND h, LPARAM pid)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    if (owner != static_cast<DWORD>(pid))
        return TRUE;
    foundWindow = h;
    return FALSE;
}

// A program killed before it could clean up leaves its socket and its windows'
// entries in the runtime folder: they go once its process is gone.
TEST_F(RemoteTest, AKilledChildLeavesNothingInTheRuntimeFolder)
{
    Peer peer;
    HWND other = StartWindowPeer(peer);
    ASSERT_NE(other, 0u);
    const std::string socket = ProcessSocketPath(peer.pi.dwProcessId);
    const std::string entry = RuntimeFolder() + "/w" + std::to_string(other);
    ASSERT_EQ(::access(socket.c_str(), F_OK), 0);
    ASSERT_EQ(::access(entry.c_str(), F_OK), 0);
    kill(static_cast<pid_t>(peer.pi.dwProcessId), SIGKILL);
    // Nothing asks about the window meanwhile: the folder is looked at directly.
    EXPECT_TRUE(PumpUntil([&] { return ::access(socket.c_str(), F_OK) != 0 && ::access(entry.c_str(), F_OK) != 0; },
                          testsupport::kPatienceMs))
        << "left: " << socket << " " << entry;
    peer.Finish();
}

// A program ended by a signal that ends programs (the demo's SIGTERM, Ctrl-C,
// its terminal closed) removes its socket and its windows' entries as it goes,
// also when no program of ours is its parent to clean up after it, and still
// ends by that signal.
TEST_F(RemoteTest, AProgramEndedByASignalRemovesItsEntriesAsItGoes)
{
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        arrivals.clear();
        // Started by plain fork and exec: this process's layer knows nothing of it.
        const pid_t pid = peersupport::StartChild({LUMO_WINPEER, "window", std::to_string(hwnd)}, nullptr);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(PumpUntil([] { return !arrivals.empty(); }, testsupport::kPatienceMs));
        const HWND other = static_cast<HWND>(arrivals.front().lParam);
        const std::string socket = ProcessSocketPath(static_cast<DWORD>(pid));
        const std::string entry = RuntimeFolder() + "/w" + std::to_string(other);
        ASSERT_EQ(::access(socket.c_str(), F_OK), 0);
        ASSERT_EQ(::access(entry.c_str(), F_OK), 0);
        ::kill(pid, signo);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signo) << status;
        EXPECT_NE(::access(socket.c_str(), F_OK), 0) << socket;
        EXPECT_NE(::access(entry.c_str(), F_OK), 0) << entry;
    }
}

TEST_F(RemoteTest, ChildGetsCopyDataAndShowRequestsAndGoesAway)
{
    Peer peer;
    HWND other = StartWindowPeer(peer);
    ASSERT_NE(other, 0u);
    EXPECT_TRUE(IsWindow(other));
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(other, &pid), 0u);
    EXPECT_EQ(pid, peer.pi.dwProcessId);
    foundWindow = 0;
    EnumWindows(FindWindowOfProcess, static_cast<LPARAM>(peer.pi.dwProcessId));
    EXPECT_EQ(foundWindow, other);
    EXPECT_EQ(FindWindowA("peerwnd", nullptr), other);
    EXPECT_EQ(FindWindowA(nullptr, "PEER WINDOW"), other);
    char title[32];
    EXPECT_EQ(GetWindowTextA(other, title, sizeof title), 11);

    // The 352-byte order record, with the sender's window as wParam.
    unsigned char record[352];
    for (unsigned i = 0; i < sizeof record; ++i)
        record[i] = static_cast<unsigned char>(i * 7);
    COPYDATASTRUCT cds{1001, sizeof record, record};
    EXPECT_EQ(SendMessageA(other, WM_COPYDATA, hwnd, reinterpret_cast<LPARAM>(&cds)), 0x10352);
    // A record of the wrong length reaches the receiver, which refuses it.
    COPYDATASTRUCT shortRecord{1001, 100, record};
    EXPECT_EQ(SendMessageA(other, WM_COPYDATA, hwnd, reinterpret_cast<LPARAM>(&shortRecord)), -1);
    COPYDATASTRUCT noBytes{1001, 352, nullptr};
    SetLastError(0);
    EXPECT_EQ(SendMessageA(other, WM_COPYDATA, hwnd, reinterpret_cast<LPARAM>(&noBytes)), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(PostMessageA(other, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));

    // While it waits for the answer, the sender serves the peer's send to it.
    EXPECT_EQ(SendMessageA(other, WM_USER + 4, 0, 0), 78);
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].msg, WM_USER + 5u);

    EXPECT_FALSE(IsWindowVisible(other));
    ShowWindow(other, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(other));
    SendMessageA(other, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(other));
    EXPECT_TRUE(IsWindowVisible(other));
    EXPECT_TRUE(SetForegroundWindow(other));

    ASSERT_TRUE(PostMessageA(other, WM_CLOSE, 0, 0));
    EXPECT_EQ(peer.Finish(), 0u);
    EXPECT_FALSE(IsWindow(other));
    EXPECT_FALSE(PostMessageA(other, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(std::filesystem::exists(RuntimeFolder() + "/w" + std::to_string(other)));
}

TEST_F(RemoteTest, PostsToAProcessThatTakesNoneQueueUpToTheLimitAndArriveInOrder)
{
    Peer peer;
    HWND other = StartWindowPeer(peer);
    ASSERT_NE(other, 0u);
    const auto pid = static_cast<pid_t>(peer.pi.dwProcessId);
    // Stopped, the peer accepts no connection: the posts wait in this process,
    // and none keeps the poster waiting, up to 10,000 queued to the peer's
    // thread (and the few its socket's backlog took before that); the next fails.
    ASSERT_TRUE(peersupport::StopInPlace(pid));
    int posted = 0;
    while (posted < 20000 && PostMessageA(other, WM_USER + 9, WPARAM(posted), 0))
        ++posted;
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_GE(posted, 10000);
    EXPECT_LE(posted, 10000 + 200);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    // Going again, the peer gets every queued post, in the order posted.
    LRESULT got = 0;
    EXPECT_TRUE(PumpUntil(
        [&] {
            got = SendMessageA(other, WM_USER + 10, 0, 0);
            return got == posted || got < 0;
        },
        120000));
    EXPECT_EQ(got, posted);
    // The queue is empty again: a post goes straight out.
    EXPECT_TRUE(PostMessageA(other, WM_USER + 9, WPARAM(posted), 0));
    EXPECT_TRUE(PumpUntil([&] { return SendMessageA(other, WM_USER + 10, 0, 0) == posted + 1; }, testsupport::kPatienceMs));
    ASSERT_TRUE(PostMessageA(other, WM_CLOSE, 0, 0));
    EXPECT_EQ(peer.Finish(), 0u);
}

// Whether another process's window is shown, minimised or maximised is read
// without asking that process, as on Windows: a process that is stopped (or too
// slow to answer) does not make its shown window look hidden, nor keep the
// asker waiting.
TEST_F(RemoteTest, AStoppedProcessWindowStillSaysWhetherItIsShown)
{
    Peer peer;
    HWND other = StartWindowPeer(peer);
    ASSERT_NE(other, 0u);
    const auto pid = static_cast<pid_t>(peer.pi.dwProcessId);
    struct Case {
        int show;
        bool visible, iconic, zoomed;
    } cases[] = {
        {SW_HIDE, false, false, false},
        {SW_SHOW, true, false, false},
        {SW_MINIMIZE, true, true, false},
        {SW_SHOWMAXIMIZED, true, false, true},
        {SW_RESTORE, true, false, false},
    };
    for (const Case &c : cases) {
        ShowWindow(other, c.show);
        ASSERT_TRUE(peersupport::StopInPlace(pid));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(IsWindowVisible(other) != FALSE, c.visible) << c.show;
        EXPECT_EQ(IsIconic(other) != FALSE, c.iconic) << c.show;
        EXPECT_EQ(IsZoomed(other) != FALSE, c.zoomed) << c.show;
        EXPECT_LT(clock.elapsed(), 1000) << c.show;
        ASSERT_EQ(kill(pid, SIGCONT), 0);
    }
    ASSERT_TRUE(PostMessageA(other, WM_CLOSE, 0, 0));
    EXPECT_EQ(peer.Finish(), 0u);
    // An ended process's window is shown no more.
    EXPECT_FALSE(IsWindowVisible(other));
}

TEST_F(RemoteTest, PeerDyingMidSendGivesZeroWithoutHanging)
{
    Peer peer;
    HWND other = StartWindowPeer(peer);
    ASSERT_NE(other, 0u);
    QElapsedTimer clock;
    clock.start();
    SetLastError(0);
    EXPECT_EQ(SendMessageA(other, WM_USER + 3, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(peer.Finish(), 3u);
    EXPECT_FALSE(IsWindow(other));
}

// A connection closed without an answer is no sign that the window's process has
// ended: a process under load cuts off a request that came late, and one thread's
// slow moment must not make a live window vanish for every process (its entry
// deleted, IsWindow false, its messages dropped). The request is asked again.
TEST_F(RemoteTest, ARequestCutOffUnansweredIsAskedAgainAndTheWindowStays)
{
    const HWND window = 0x7FFE0000u;
    const std::string entry = RuntimeFolder() + "/w" + std::to_string(window);
    Peer peer;
    ASSERT_TRUE(peer.Start("cutter " + std::to_string(window) + " 3"));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(entry); }, testsupport::kPatienceMs));

    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(std::filesystem::exists(entry));
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    EXPECT_EQ(owner, peer.pi.dwProcessId);
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, 0), 0x4242);
    EXPECT_EQ(peer.Finish(), 0u);

    // Once its process has ended, the window is gone.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(std::filesystem::exists(entry));
}

// A process that takes every request and answers none, with ten windows: no
// question about windows, send or show request keeps the asking thread waiting
// for it longer than one short wait in all; once it has not answered, it is not
// asked again (what is sent to it is handed over without waiting) until it
// answers again.
TEST(SilentPeerTest, TenWindowsOfAProcessThatNeverAnswersCostOneShortWait)
{
    EnsureGui();
    const std::string log = std::filesystem::temp_directory_path().string() + "/silent.log";
    std::filesystem::remove(log);
    const HWND first = 0x7FFC0000u;
    peersupport::PeerProcess silent;
    std::string ready;
    ASSERT_TRUE(silent.Start({"/usr/bin/python3", LUMO_REPO_SOURCE_DIR "/tools/silentpeer.py", RuntimeFolder(), "10",
                              std::to_string(first), "--class", "SilentWnd", "--log", log},
                             &ready));
    ASSERT_EQ(ready, "ready");
    auto questions = [&] {
        std::ifstream in(log);
        int kind = 0, message = 0, count = 0;
        unsigned long window = 0;
        while (in >> kind >> message >> window)
            count += kind == kRemoteQuery && message == kQueryIsWindow;
        return count;
    };
    auto sendsOf = [&](UINT number) {
        std::ifstream in(log);
        int kind = 0, count = 0;
        unsigned long message = 0, window = 0;
        while (in >> kind >> message >> window)
            count += kind == kRemoteSend && message == number;
        return count;
    };

    QElapsedTimer clock;
    clock.start();
    foundWindow = 0;
    int seen = 0;
    EnumWindows(
        [](HWND h, LPARAM count) {
            *reinterpret_cast<int *>(count) += h >= 0x7FFC0000u && h < 0x7FFC000Au;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, 10); // taken to exist: the process runs
    EXPECT_EQ(FindWindowA("SilentWnd", nullptr), first);
    for (HWND h = first; h < first + 10; ++h) {
        EXPECT_TRUE(IsWindow(h));
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        EXPECT_GT(pid, 0u);
    }
    SetLastError(0);
    EXPECT_EQ(SendMessageA(first, WM_SYSCOMMAND, SC_RESTORE, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_FALSE(BringWindowToTop(first));
    EXPECT_FALSE(IsWindowVisible(first));
    // Asked one after another, each window with its own wait, this took half a minute.
    EXPECT_LT(clock.elapsed(), 3000);

    // Every window was asked about once; the send went in, unawaited.
    EXPECT_TRUE(PumpUntil([&] { return sendsOf(WM_SYSCOMMAND) == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(questions(), 10);
    EXPECT_EQ(FindWindowA("SilentWnd", nullptr), first);
    EXPECT_EQ(questions(), 10);

    // Once it answers, it is asked again.
    ASSERT_EQ(kill(silent.Pid(), SIGUSR1), 0);
    EXPECT_TRUE(PumpUntil([&] { return IsWindow(first) && questions() > 10; }, testsupport::kPatienceMs)) << questions();
    SetLastError(0);
    EXPECT_EQ(SendMessageA(first, WM_SYSCOMMAND, SC_RESTORE, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    silent.Stop();
}

TEST_F(RemoteTest, StaleEntriesAndSocketFilesAreCleanedUp)
{
    const std::string folder = RuntimeFolder();
    // A process id no process has: its socket file is left over, nobody listens.
    const DWORD gonePid = 4190000;
    std::string socketPath = ProcessSocketPath(gonePid);
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<::sockaddr *>(&addr), sizeof addr), 0);
    close(fd);

    const HWND staleA = 0x7FFF0000u, staleB = 0x7FFF0004u, garbled = 0x7FFF0008u;
    std::ofstream(folder + "/w" + std::to_string(staleA)) << gonePid << " 1\nStaleWnd\nold\n";
    std::ofstream(folder + "/w" + std::to_string(staleB)) << (gonePid + 1) << " 1\nStaleWnd\nold\n";
    std::ofstream(folder + "/w" + std::to_string(garbled)) << "not an entry";

    EXPECT_EQ(FindWindowA("StaleWnd", nullptr), 0u);
    for (HWND h : {staleA, staleB, garbled}) {
        SCOPED_TRACE(h);
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
        EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
        EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/w" + std::to_string(staleA)));
    EXPECT_FALSE(std::filesystem::exists(folder + "/w" + std::to_string(staleB)));
    EXPECT_FALSE(std::filesystem::exists(socketPath));
    std::filesystem::remove(folder + "/w" + std::to_string(garbled));
}

// A program starting removes what programs ended by a signal left in the runtime
// folder (their sockets and window entries), and nothing of a running process
// nor anything that is no entry of the folder.
TEST_F(RemoteTest, AProgramStartingRemovesTheEntriesOfEndedProcesses)
{
    const std::string folder = RuntimeFolder();
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const pid_t running = fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        pause();
        _exit(0);
    }
    auto bindSocket = [](const std::string &path) {
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<::sockaddr *>(&addr), sizeof addr), 0) << path;
        close(fd);
    };
    auto entry = [&](pid_t pid) { return std::to_string(pid) + " 1\nStaleWnd\nold\n"; };
    const std::string w = folder + "/w";
    const std::vector<std::string> removed = {ProcessSocketPath(ended), w + "2147352576", w + "2147352580.new"};
    const std::vector<std::string> kept = {ProcessSocketPath(running), w + "2147352584", w + "2147352588",
                                           w + "2147352592"};
    bindSocket(removed[0]);
    std::ofstream(removed[1]) << entry(ended);
    std::ofstream(removed[2]) << entry(ended);
    bindSocket(kept[0]);
    std::ofstream(kept[1]) << entry(running);
    ASSERT_EQ(symlink("/dev/null", kept[2].c_str()), 0);
    std::ofstream(kept[3]) << "not an entry";

    Peer peer;
    const HWND other = StartWindowPeer(peer);
    ASSERT_NE(other, 0u);
    for (const std::string &path : removed)
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << path;
    for (const std::string &path : kept) {
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path))) << path;
        std::filesystem::remove(path);
    }
    kill(running, SIGKILL);
    waitpid(running, nullptr, 0);
    PostMessageA(other, WM_CLOSE, 0, 0);
    EXPECT_EQ(peer.Finish(), 0u);
}

// Entries planted in the runtime folder that are no regular files of an entry's
// size (a link to /dev/zero, a FIFO, a link to a good entry, one too long) are
// skipped, each said once on standard error, and the other windows are found.
TEST_F(RemoteTest, PlantedEntriesThatAreNoRegularFilesAreSkipped)
{
    const std::string folder = RuntimeFolder();
    const HWND zero = 0x7FFD0000u, fifo = 0x7FFD0004u, linked = 0x7FFD0008u, huge = 0x7FFD000Cu;
    auto entry = [&](HWND h) { return folder + "/w" + std::to_string(h); };
    const std::string elsewhere = std::filesystem::temp_directory_path().string() + "/entry";
    std::ofstream(elsewhere) << getpid() << " 1\nRemoteTestWnd\nlinked\n";
    std::ofstream(entry(huge)) << getpid() << " 1\nRemoteTestWnd\n" << std::string(100000, 'x') << "\n";
    ASSERT_EQ(symlink("/dev/zero", entry(zero).c_str()), 0);
    ASSERT_EQ(mkfifo(entry(fifo).c_str(), 0600), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), entry(linked).c_str()), 0);

    const std::string out = std::filesystem::temp_directory_path().string() + "/entries.out";
    Peer peer;
    ASSERT_TRUE(peer.Start("entries " + out + " " + std::to_string(hwnd) + " " + std::to_string(fifo) + " " +
                           std::to_string(zero) + " " + std::to_string(linked) + " " + std::to_string(huge)));
    // The peer reads nothing without end: it is done well within the bound.
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(out); }, testsupport::kPatienceMs));
    EXPECT_EQ(peer.Finish(2000), 0u);
    std::ifstream in(out);
    std::string result((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(result, "1 0 1") << "this window found, no planted one, and this one seen by the look-through";
    std::ifstream err(out + ".err");
    std::map<HWND, int> said;
    for (std::string line; std::getline(err, line);)
        for (HWND h : {zero, fifo, linked, huge})
            if (line.find(entry(h) + " in the runtime folder is skipped") != std::string::npos)
                ++said[h];
    for (HWND h : {zero, fifo, linked, huge})
        EXPECT_EQ(said[h], 1) << h;
    // The planted entries are left where they are.
    for (HWND h : {zero, fifo, linked, huge}) {
        EXPECT_TRUE(std::filesystem::is_symlink(entry(h)) || std::filesystem::exists(entry(h))) << h;
        std::filesystem::remove(entry(h));
    }
    std::filesystem::remove(elsewhere);
}

// Sends one raw packet to this process's own socket; true when an answer came.
bool RawExchange(const std::vector<char> &packet, RemoteFrame *answer)
{
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = ProcessSocketPath(static_cast<DWORD>(getpid()));
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<::sockaddr *>(&addr), sizeof addr) != 0) {
        close(fd);
        ADD_FAILURE() << "no socket at " << path;
        return false;
    }
    ::send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
    RemoteFrame got{};
    ssize_t n = 0;
    // The answer of a send comes once the GUI thread has handled it.
    PumpUntil([&] {
        n = ::recv(fd, &got, sizeof got, MSG_DONTWAIT);
        return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    });
    close(fd);
    if (n != sizeof got)
        return false;
    *answer = got;
    return true;
}

std::vector<char> Packet(const RemoteFrame &f, size_t extra)
{
    std::vector<char> p(sizeof f + extra, 'x');
    std::memcpy(p.data(), &f, sizeof f);
    return p;
}

TEST_F(RemoteTest, MalformedRequestsAreDroppedWithoutAnswer)
{
    RemoteFrame good{kRemoteMagic, kRemoteSend, hwnd, WM_USER + 6, 1, 2, 0, 0};
    RemoteFrame answer{};
    ASSERT_TRUE(RawExchange(Packet(good, 0), &answer));
    EXPECT_EQ(answer.dwData, 1u);
    ASSERT_EQ(arrivals.size(), 1u);
    arrivals.clear();

    RemoteFrame badMagic = good;
    badMagic.magic = 0x12345678;
    RemoteFrame longer = good;
    longer.message = WM_COPYDATA;
    longer.dataLen = 352;
    RemoteFrame huge = longer;
    huge.dataLen = 0xFFFFFFF0u;
    RemoteFrame dataOnPlainSend = good;
    dataOnPlainSend.dataLen = 8;
    RemoteFrame unknownKind = good;
    unknownKind.kind = 99;
    std::vector<std::vector<char>> bad{
        std::vector<char>(10, 'x'),      // shorter than a header
        Packet(badMagic, 0),
        Packet(longer, 100),             // claims 352 bytes, carries 100
        Packet(huge, 16),
        Packet(dataOnPlainSend, 8),
        Packet(unknownKind, 0),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(RawExchange(bad[i], &answer));
    }
    PumpUntil([] { return false; }, 50);
    EXPECT_TRUE(arrivals.empty());
}

// What a forged request from another process comes to: the answer its sender
// got, the receiving window's title afterwards, and the message the window
// procedure handled, marked as one from another process (0: none).
TEST_F(RemoteTest, ForgedRequestsOfAnotherProcessAreCheckedByMessageKind)
{
    constexpr uint32_t kChosenAddress = 0x10000;
    constexpr uint32_t kLongest = kMaxCopyDataBytes;
    struct Case {
        const char *what;
        uint32_t kind, message, wParam, lParam, dataLen, carried;
        const char *answer;
        const char *title;
        UINT handled;
    } cases[] = {
        {"text at an address the sender chose", kRemoteSend, WM_SETTEXT, 0, kChosenAddress, 0, 0, "closed",
         "terminal", 0},
        {"text carried", kRemoteSend, WM_SETTEXT, 0, 0, 6, 6, "answer 1 1 ", "forged", WM_SETTEXT},
        {"longest text", kRemoteSend, WM_SETTEXT, 0, 0, kLongest, kLongest, "answer 1 1 ", nullptr, WM_SETTEXT},
        {"text shorter than it claims", kRemoteSend, WM_SETTEXT, 0, 0, 100, 10, "closed", "terminal", 0},
        {"text too long", kRemoteSend, WM_SETTEXT, 0, 0, kLongest + 1, kLongest + 1, "closed", "terminal", 0},
        {"buffer at an address the sender chose", kRemoteSend, WM_GETTEXT, 64, kChosenAddress, 0, 0, "closed",
         "terminal", 0},
        {"text copied back within the size asked", kRemoteSend, WM_GETTEXT, 5, 0, 0, 0, "answer 1 4 term",
         "terminal", WM_GETTEXT},
        {"buffer larger than any text", kRemoteSend, WM_GETTEXT, kLongest + 2, 0, 0, 0, "closed", "terminal", 0},
        {"text request carrying data", kRemoteSend, WM_GETTEXT, 5, 0, 4, 4, "closed", "terminal", 0},
        {"text length", kRemoteSend, WM_GETTEXTLENGTH, 0, 0, 0, 0, "answer 1 8 ", "terminal", WM_GETTEXTLENGTH},
        {"copy block at an address the sender chose", kRemoteSend, WM_COPYDATA, 0, kChosenAddress, 0, 0,
         "closed", "terminal", 0},
        {"creation block", kRemoteSend, WM_CREATE, 0, kChosenAddress, 0, 0, "answer 2 0 ", "terminal", 0},
        {"size limits block", kRemoteSend, WM_GETMINMAXINFO, 0, kChosenAddress, 0, 0, "answer 2 0 ", "terminal",
         0},
        {"device context", kRemoteSend, WM_ERASEBKGND, kChosenAddress, 0, 0, 0, "answer 2 0 ", "terminal", 0},
        {"timer procedure posted", kRemotePost, WM_TIMER, 1, kChosenAddress, 0, 0, "closed", "terminal", 0},
        {"text posted", kRemotePost, WM_SETTEXT, 0, 0, 0, 0, "closed", "terminal", 0},
        {"plain system message", kRemoteSend, WM_SYSCOMMAND, 0xF100, 0, 0, 0, "answer 1 0 ", "terminal",
         WM_SYSCOMMAND},
        // The window system's own notices are refused, sent or posted: a forged
        // size of 16705 pixels square held a frame 15 s and took 3.6 GB.
        {"size sent", kRemoteSend, WM_SIZE, 0x41414141, 0x41414141, 0, 0, "answer 2 0 ", "terminal", 0},
        {"size posted", kRemotePost, WM_SIZE, 0x41414141, 0x41414141, 0, 0, "closed", "terminal", 0},
        {"move sent", kRemoteSend, WM_MOVE, 0, 0x41414141, 0, 0, "answer 2 0 ", "terminal", 0},
        {"activation sent", kRemoteSend, WM_ACTIVATE, 0x41414141, 0x41414141, 0, 0, "answer 2 0 ", "terminal",
         0},
        {"activation posted", kRemotePost, WM_ACTIVATE, 1, 0, 0, 0, "closed", "terminal", 0},
        {"focus sent", kRemoteSend, WM_SETFOCUS, 0x41414141, 0x41414141, 0, 0, "answer 2 0 ", "terminal", 0},
        {"focus lost, posted", kRemotePost, WM_KILLFOCUS, 0, 0, 0, 0, "closed", "terminal", 0},
        {"shown sent", kRemoteSend, WM_SHOWWINDOW, 1, 0, 0, 0, "answer 2 0 ", "terminal", 0},
        {"enabled sent", kRemoteSend, WM_ENABLE, 0, 0, 0, 0, "answer 2 0 ", "terminal", 0},
        {"caption activation sent", kRemoteSend, WM_NCACTIVATE, 1, 0, 0, 0, "answer 2 0 ", "terminal", 0},
        {"mouse activation sent", kRemoteSend, WM_MOUSEACTIVATE, 0, 0, 0, 0, "answer 2 0 ", "terminal", 0},
        {"cursor sent", kRemoteSend, WM_SETCURSOR, 0, 1, 0, 0, "answer 2 0 ", "terminal", 0},
        {"capture lost, posted", kRemotePost, WM_CAPTURECHANGED, 0, 0, 0, 0, "closed", "terminal", 0},
        {"hover posted", kRemotePost, WM_MOUSEHOVER, 0, 0, 0, 0, "closed", "terminal", 0},
        {"leave posted", kRemotePost, WM_MOUSELEAVE, 0, 0, 0, 0, "closed", "terminal", 0},
        {"paint posted", kRemotePost, WM_PAINT, 0, 0, 0, 0, "closed", "terminal", 0},
        {"program message posted", kRemotePost, WM_USER + 7, 1, kChosenAddress, 0, 0, "closed", "terminal",
         WM_USER + 7},
        {"program message sent", kRemoteSend, WM_USER + 6, 1, kChosenAddress, 0, 0, "answer 1 0 ", "terminal",
         WM_USER + 6},
        {"number the class does not take, posted", kRemotePost, WM_USER + 8, 1, kChosenAddress, 0, 0, "closed",
         "terminal", 0},
        {"number the class does not take, sent", kRemoteSend, WM_USER + 8, 1, kChosenAddress, 0, 0, "answer 2 0 ",
         "terminal", 0},
        {"form library's release, posted", kRemotePost, WM_APP + 0x3F21, 0, 0, 0, 0, "closed", "terminal", 0},
        {"number another class takes", kRemoteSend, 4025, 1, 0, 0, 0, "answer 2 0 ", "terminal", 0},
        {"program message carrying data", kRemoteSend, WM_USER + 6, 1, 0, 8, 8, "closed", "terminal", 0},
        {"post carrying data", kRemotePost, WM_USER + 7, 0, 0, 4, 4, "closed", "terminal", 0},
        {"unknown question", kRemoteQuery, 99, 0, 0, 0, 0, "closed", "terminal", 0},
    };
    const std::string out = std::filesystem::temp_directory_path().string() + "/forge.out";
    const std::string socketPath = ProcessSocketPath(static_cast<DWORD>(getpid()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetWindowTextA(hwnd, "terminal"));
        marked.clear();
        std::filesystem::remove(out);
        Peer peer;
        ASSERT_TRUE(peer.Start("forge " + out + " " + socketPath + " " + std::to_string(hwnd) + " " +
                               std::to_string(c.kind) + " " + std::to_string(c.message) + " " +
                               std::to_string(c.wParam) + " " + std::to_string(c.lParam) + " " +
                               std::to_string(c.dataLen) + " " + std::to_string(c.carried)));
        ASSERT_EQ(peer.Await(), 0u);
        std::ifstream in(out, std::ios::binary);
        std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(answer, c.answer);
        // A post is handled later, from the queue.
        PumpUntil([&] { return !marked.empty(); }, c.kind == kRemotePost && c.handled ? 5000 : 50);
        EXPECT_EQ(marked, c.handled ? std::vector<UINT>{c.handled} : std::vector<UINT>{});
        char title[16] = {};
        GetWindowTextA(hwnd, title, sizeof title);
        if (c.title) {
            EXPECT_STREQ(title, c.title);
        } else {
            EXPECT_EQ(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(kLongest));
        }
    }
    ASSERT_EQ(arrivals.size(), 2u);
    for (const Arrival &a : arrivals) {
        EXPECT_TRUE(a.marked);
        // Values at or above WM_USER pass as they are; the program judges them.
        EXPECT_EQ(a.lParam, static_cast<LPARAM>(kChosenAddress));
    }
}

TEST_F(RemoteTest, TextMessagesCrossAsCopiesAndEveryMessageIsMarked)
{
    Peer peer;
    HWND other = StartWindowPeer(peer);
    ASSERT_NE(other, 0u);
    EXPECT_EQ(SendMessageA(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("renamed")), TRUE);
    char small[5] = "xxxx";
    EXPECT_EQ(SendMessageA(other, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 4);
    EXPECT_STREQ(small, "rena");
    char whole[32];
    EXPECT_EQ(SendMessageA(other, WM_GETTEXT, sizeof whole, reinterpret_cast<LPARAM>(whole)), 7);
    EXPECT_STREQ(whole, "renamed");
    EXPECT_EQ(SendMessageA(other, WM_GETTEXTLENGTH, 0, 0), 7);
    EXPECT_EQ(GetWindowTextA(other, whole, sizeof whole), 7);
    EXPECT_EQ(SendMessageA(other, WM_USER + 8, 0, 0), TRUE);

    // Messages that carry a pointer of their own kind do not leave the process.
    int block[16] = {};
    SetLastError(0);
    EXPECT_EQ(SendMessageA(other, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(block)), 0);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(PostMessageA(other, WM_TIMER, 1, reinterpret_cast<LPARAM>(block)));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(PostMessageA(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("posted")));
    EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);

    // The peer's nested send to us is marked; our own send is not.
    EXPECT_EQ(SendMessageA(other, WM_USER + 4, 0, 0), 78);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER + 5, 0, 0), 77);
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_TRUE(arrivals[0].marked);
    EXPECT_FALSE(arrivals[1].marked);
    ASSERT_TRUE(PostMessageA(other, WM_CLOSE, 0, 0));
    EXPECT_EQ(peer.Finish(), 0u);

    // The text of a send from another process arrives as a copy of its own.
    marked.clear();
    Peer setter;
    ASSERT_TRUE(setter.Start("settext " + std::to_string(hwnd) + " 从外面改的"));
    EXPECT_EQ(setter.Await(), 1u);
    char title[32] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    EXPECT_STREQ(title, "从外面改的");
    EXPECT_EQ(marked, std::vector<UINT>{WM_SETTEXT});
}

// A posted message from another process carries its mark through the queue to
// the application's hook and the window procedure.
TEST_F(RemoteTest, PostedMessagesKeepTheirMarkInTheHook)
{
    std::vector<std::pair<BOOL, BOOL>> hookSaw;
    SetApplicationMessageHook([&](MSG &msg, bool &) {
        if (msg.message == WM_USER + 2)
            hookSaw.push_back({msg.fromOtherProcess, InMessageFromOtherProcess()});
    });
    Peer peer;
    HWND other = StartWindowPeer(peer);
    SetApplicationMessageHook(nullptr);
    ASSERT_NE(other, 0u);
    ASSERT_EQ(hookSaw.size(), 1u);
    EXPECT_TRUE(hookSaw[0].first);
    EXPECT_TRUE(hookSaw[0].second);
    ASSERT_TRUE(PostMessageA(hwnd, WM_USER + 2, 0, 0));
    PumpUntil([] { return !arrivals.empty(); });
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_FALSE(arrivals[0].marked);
    ASSERT_TRUE(PostMessageA(other, WM_CLOSE, 0, 0));
    EXPECT_EQ(peer.Finish(), 0u);
}

TEST_F(RemoteTest, AnotherUsersConnectionIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "switching to the nobody user needs root";
    if (!getenv("LUMO_SANDBOX"))
        GTEST_SKIP() << "opens the runtime folder's modes: only inside the test sandbox";
    // Open the folders' modes so that only the credential check stands between
    // the other user and the socket.
    std::string folder = RuntimeFolder();
    std::string base = folder.substr(0, folder.rfind('/'));
    std::string socketPath = ProcessSocketPath(static_cast<DWORD>(getpid()));
    ASSERT_EQ(chmod(base.c_str(), 0711), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
    ASSERT_EQ(chmod(socketPath.c_str(), 0777), 0);
    Peer peer;
    ASSERT_TRUE(peer.Start("nobody " + socketPath + " " + std::to_string(hwnd)));
    DWORD code = 0xFFFF;
    PumpUntil([&] { return GetExitCodeProcess(peer.pi.hProcess, &code) && code != STILL_ACTIVE; }, testsupport::kPatienceMs);
    chmod(socketPath.c_str(), 0600);
    chmod(folder.c_str(), 0700);
    chmod(base.c_str(), 0700);
    EXPECT_EQ(peer.Finish(), 0u);
    EXPECT_TRUE(arrivals.empty());
}

TEST_F(RemoteTest, SecondStartSeesTheMutex)
{
    HANDLE first = CreateMutexA(nullptr, TRUE, "Lumo 交易 5.0.5.3");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE again = CreateMutexA(nullptr, TRUE, "Lumo 交易 5.0.5.3");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    Peer second;
    ASSERT_TRUE(second.Start("mutex Lumo 交易 5.0.5.3"));
    EXPECT_EQ(second.Finish(), 183u);
    CloseHandle(again);
    CloseHandle(first);
    Peer third;
    ASSERT_TRUE(third.Start("mutex Lumo 交易 5.0.5.3"));
    EXPECT_EQ(third.Finish(), 0u);
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, nullptr), 0u);
}

TEST(HandleNumberTest, BlocksFromTheSharedCounterNeverRepeat)
{
    std::string counter = RuntimeFolder() + "/handles";
    std::vector<DWORD> numbers;
    for (int i = 0; i < 600; ++i)
        numbers.push_back(AllocateHandleNumber());
    std::ifstream in(counter);
    unsigned long stored = 0;
    in >> stored;
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    for (DWORD n : numbers) {
        EXPECT_LT(n, 0x80000000u);
        EXPECT_EQ(n % 4, 0u);
        EXPECT_LT(n, stored);
    }
}

} // namespace
