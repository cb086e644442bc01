#include "SocketCases.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/win/Thread.h"
#include "platform/win/Window.h"
#include "tests/support/Patience.h"

using namespace win;
using namespace sockettest;

namespace {

constexpr UINT kSocketMsg = 3025;

// An IPv4 address, dotted, and a port as the layer's calls take them. The
// layer's byte-order functions are called as (win::htons)(...) here and below:
// the C library's headers, which another file of the same build unit may bring
// in, make htons and its kin macros in an optimised build, and a macro would
// take win::htons(...) apart.
win::sockaddr_in Address(const char *dotted, uint16_t port)
{
    win::sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = (win::htons)(port);
    sa.sin_addr.s_addr = win::inet_addr(dotted);
    return sa;
}

// The program's side: a window that receives the WSAAsyncSelect messages, and the
// socket calls made the way the programs make them.
class WinsockClient : public SocketClient {
public:
    WinsockClient()
    {
        static const bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "SocketTestWnd";
            return RegisterClassA(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        hwnd_ = CreateWindowExA(WS_EX_TOOLWINDOW, "SocketTestWnd", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~WinsockClient() override
    {
        Close();
        DestroyWindow(hwnd_);
    }

    bool Open() override
    {
        s_ = win::socket(AF_INET, win::SOCK_STREAM, win::IPPROTO_TCP);
        return s_ != INVALID_SOCKET &&
               WSAAsyncSelect(s_, hwnd_, kSocketMsg, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) == 0;
    }
    bool Connect(const char *host, uint16_t port) override
    {
        win::sockaddr_in sa = Address(host, port);
        if (sa.sin_addr.s_addr == INADDR_NONE) {
            hostent *he = gethostbyname(host);
            if (!he)
                return false;
            std::memcpy(&sa.sin_addr, he->h_addr_list[0], 4);
        }
        return connect(s_, reinterpret_cast<win::sockaddr *>(&sa), sizeof sa) == 0 ||
               WSAGetLastError() == WSAEWOULDBLOCK;
    }
    int Send(const char *data, int len) override { return send(s_, data, len, 0); }
    int Receive(char *buf, int len) override { return win::recv(s_, buf, len, 0); }
    long Pending() override
    {
        win::u_long n = 0;
        return ioctlsocket(s_, FIONREAD, &n) == 0 ? static_cast<long>(n) : -1;
    }
    void Close() override
    {
        if (s_ != INVALID_SOCKET)
            closesocket(s_);
        s_ = INVALID_SOCKET;
    }
    SOCKET Handle() const override { return s_; }

    HWND Window() const { return hwnd_; }

    // Events that arrived for sockets other than the current one.
    std::vector<std::pair<SOCKET, std::string>> foreign;
    // The threads the events were handled on.
    std::vector<DWORD> threads;

private:
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg != kSocketMsg)
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        auto *self = reinterpret_cast<WinsockClient *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        const char *name = "OTHER";
        switch (WSAGETSELECTEVENT(lParam)) {
        case FD_READ: name = "READ"; break;
        case FD_WRITE: name = "WRITE"; break;
        case FD_CONNECT: name = "CONNECT"; break;
        case FD_CLOSE: name = "CLOSE"; break;
        }
        self->threads.push_back(GetCurrentThreadId());
        if (static_cast<SOCKET>(wParam) == self->s_)
            self->Record(name, WSAGETSELECTERROR(lParam));
        else
            self->foreign.emplace_back(static_cast<SOCKET>(wParam), name);
        return 0;
    }

    HWND hwnd_ = 0;
    SOCKET s_ = INVALID_SOCKET;
};

class WinsockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wintest::EnsureGui();
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
        EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    }
    void TearDown() override { WSACleanup(); }
};

class WinsockSequenceTest : public WinsockTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(WinsockSequenceTest, EventsArriveInWindowsOrder)
{
    WinsockClient client;
    RunSocketCase(SocketCases()[GetParam()], client);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinsockSequenceTest, ::testing::Range<size_t>(0, SocketCases().size()), CaseName);

// The events of a long transfer are compared without a pattern engine: a flood
// of FD_READ events is read as one repeated event, and nothing else passes.
TEST(EventsMatch, ReadsAFloodOfEvents)
{
    std::string flood = "CONNECT(0) WRITE(0)";
    for (int i = 0; i < 5000; ++i)
        flood += " READ(0)";
    const std::string pattern = "CONNECT(0) WRITE(0) READ(0)+ CLOSE(0)";
    EXPECT_TRUE(EventsMatch(flood + " CLOSE(0)", pattern));
    EXPECT_FALSE(EventsMatch(flood + " CLOSE(10054)", pattern));
    EXPECT_FALSE(EventsMatch(flood, pattern));
    EXPECT_FALSE(EventsMatch("CONNECT(0) WRITE(0) CLOSE(0)", pattern));
    EXPECT_FALSE(EventsMatch("CONNECT(0) WRITE(0) READ(0) CLOSE(0) READ(0)", pattern));
}

TEST_F(WinsockTest, StaleEventOfAClosedSocketNeverReachesTheNewOne)
{
    LoopbackPeer first([](int &fd) {
        WriteAll(fd, "0123456789");
        DrainUntilEof(fd);
    });
    LoopbackPeer second([](int &fd) { DrainUntilEof(fd); });
    WinsockClient c;
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.Connect("127.0.0.1", first.Port()));
    ASSERT_TRUE(c.WaitFor("READ"));
    // Data remain after this receive, so the next FD_READ is queued at once; the
    // socket closes before it is handled, and the new one may get the same
    // system descriptor.
    char b;
    ASSERT_EQ(c.Receive(&b, 1), 1);
    const SOCKET old = c.Handle();
    c.Close();
    ASSERT_TRUE(c.Open());
    EXPECT_NE(c.Handle(), old);
    c.events.clear();
    ASSERT_TRUE(c.Connect("127.0.0.1", second.Port()));
    ASSERT_TRUE(c.WaitFor("WRITE"));
    c.Settle(200);
    EXPECT_EQ(c.Sequence(), "CONNECT(0) WRITE(0)");
    ASSERT_EQ(c.foreign.size(), 1u);
    EXPECT_EQ(c.foreign[0].first, old);
    EXPECT_EQ(c.foreign[0].second, "READ");
    char buf[16];
    EXPECT_EQ(win::recv(old, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

// A reader that takes its data in several receives between two notices is told
// once that data remain, not once per receive: a peer that keeps sending would
// otherwise fill the queue faster than the reader empties it.
TEST_F(WinsockTest, ReceivesThatLeaveDataQueueOneReadNotice)
{
    LoopbackPeer peer([](int &fd) {
        WriteAll(fd, "0123456789");
        DrainUntilEof(fd);
    });
    WinsockClient c;
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.Connect("127.0.0.1", peer.Port()));
    ASSERT_TRUE(wintest::PumpUntil([&] { return c.Count("READ") == 1 && c.Pending() == 10; }));
    char b;
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(c.Receive(&b, 1), 1);
    // A marker posted behind the notices: once it is handled, so are they.
    constexpr SOCKET kMarker = 0x7FFF;
    ASSERT_TRUE(PostMessageA(c.Window(), kSocketMsg, kMarker, WSAMAKESELECTREPLY(FD_CLOSE, 0)));
    ASSERT_TRUE(wintest::PumpUntil([&] { return !c.foreign.empty(); }));
    EXPECT_EQ(c.Sequence(), "CONNECT(0) WRITE(0) READ(0) READ(0)");
    // The notice still leads to the rest of the data.
    char rest[8];
    EXPECT_EQ(c.Receive(rest, sizeof rest), 5);
}

// A program that takes an answer by receiving in a loop, without handling its
// messages meanwhile (the order client's wait for its login's answer), races the
// layer's own look at the socket. Whichever wins, the peer's close just after
// the answer is told: the program must not take itself for connected.
TEST_F(WinsockTest, APeerClosingJustAfterItsAnswerIsToldWhateverTheReceiveRaced)
{
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        LoopbackPeer peer([](int &fd) {
            ReadByte(fd);
            WriteAll(fd, "answer");
        });
        WinsockClient c;
        ASSERT_TRUE(c.Open());
        ASSERT_TRUE(c.Connect("127.0.0.1", peer.Port()));
        ASSERT_TRUE(c.WaitFor("WRITE"));
        ASSERT_EQ(c.Send("?", 1), 1);
        std::string got;
        testsupport::WaitUntil(
            [&] {
                char buf[8];
                const int n = c.Receive(buf, static_cast<int>(sizeof buf));
                if (n > 0)
                    got.append(buf, static_cast<size_t>(n));
                return got.size() >= 6;
            },
            testsupport::Scaled(5000));
        ASSERT_EQ(got, "answer");
        EXPECT_TRUE(c.WaitFor("CLOSE")) << c.Sequence();
    }
}

// The login worker selects the events; they are handled on the GUI thread.
TEST_F(WinsockTest, EventsSelectedOnAWorkerArriveOnTheGuiThread)
{
    LoopbackPeer peer([](int &fd) { DrainUntilEof(fd); });
    WinsockClient c;
    bool opened = false;
    bool connecting = false;
    std::thread worker([&] {
        opened = c.Open();
        connecting = c.Connect("127.0.0.1", peer.Port());
    });
    worker.join();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(connecting);
    ASSERT_TRUE(c.WaitFor("WRITE"));
    EXPECT_EQ(c.Sequence(), "CONNECT(0) WRITE(0)");
    for (DWORD id : c.threads)
        EXPECT_EQ(id, GetCurrentThreadId());
}

// A login worker (a thread of the layer) connects, talks with blocking calls
// and selects the events, then ends; the socket closed on the GUI thread is
// closed for the peer too.
TEST_F(WinsockTest, SocketSelectedOnAnEndedWorkerClosesForThePeer)
{
    std::atomic<bool> peerSawEnd{false};
    LoopbackPeer peer([&](int &fd) {
        WriteAll(fd, "hello");
        DrainUntilEof(fd);
        peerSawEnd = true;
    });
    WinsockClient c;
    struct Work {
        uint16_t port;
        HWND window;
        SOCKET s = INVALID_SOCKET;
        bool ok = false;
    } work{peer.Port(), c.Window()};
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto &w = *static_cast<Work *>(p);
            w.s = win::socket(AF_INET, win::SOCK_STREAM, win::IPPROTO_TCP);
            win::sockaddr_in sa = Address("127.0.0.1", w.port);
            char buf[5];
            w.ok = connect(w.s, reinterpret_cast<win::sockaddr *>(&sa), sizeof sa) == 0 &&
                   win::recv(w.s, buf, sizeof buf, 0) == 5 &&
                   WSAAsyncSelect(w.s, w.window, kSocketMsg, FD_READ | FD_CONNECT | FD_CLOSE) == 0;
            return 0;
        },
        &work, 0, nullptr);
    ASSERT_NE(worker, HANDLE(0));
    ASSERT_EQ(WaitForSingleObject(worker, testsupport::kPatienceMs), WAIT_OBJECT_0);
    CloseHandle(worker);
    ASSERT_TRUE(work.ok);
    // Closed before the GUI thread handled anything of the worker's selection:
    // the peer sees the close at once, not when the event loop next runs.
    closesocket(work.s);
    testsupport::WaitUntil([&] { return bool(peerSawEnd); });
    EXPECT_TRUE(peerSawEnd);
    c.Settle(50);
}

// A non-blocking connect started before any event is selected still ends in
// FD_CONNECT once the events are selected.
TEST_F(WinsockTest, ConnectStartedBeforeSelectingIsReported)
{
    LoopbackPeer peer([](int &fd) { DrainUntilEof(fd); });
    WinsockClient c;
    SOCKET s = win::socket(AF_INET, win::SOCK_STREAM, 0);
    win::u_long on = 1;
    ASSERT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
    win::sockaddr_in sa = Address("127.0.0.1", peer.Port());
    EXPECT_EQ(connect(s, reinterpret_cast<win::sockaddr *>(&sa), sizeof sa), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_EQ(WSAAsyncSelect(s, c.Window(), kSocketMsg, FD_CONNECT | FD_WRITE), 0);
    ASSERT_TRUE(wintest::PumpUntil([&] { return c.foreign.size() >= 2; }));
    EXPECT_EQ(c.foreign[0], std::make_pair(s, std::string("CONNECT")));
    EXPECT_EQ(c.foreign[1], std::make_pair(s, std::string("WRITE")));
    closesocket(s);
}

TEST_F(WinsockTest, BlockingConnectSendReceiveAndAddresses)
{
    LoopbackPeer echo([](int &fd) {
        WriteAll(fd, ReadSome(fd));
        DrainUntilEof(fd);
    });
    SOCKET s = win::socket(AF_INET, win::SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    win::sockaddr_in to = Address("127.0.0.1", echo.Port());
    ASSERT_EQ(connect(s, reinterpret_cast<win::sockaddr *>(&to), sizeof to), 0);
    EXPECT_EQ(send(s, "hello", 5, 0), 5);
    char buf[16] = {};
    EXPECT_EQ(win::recv(s, buf, sizeof buf, 0), 5);
    EXPECT_STREQ(buf, "hello");

    win::sockaddr_in local{};
    win::sockaddr_in peer{};
    int len = sizeof local;
    ASSERT_EQ(getsockname(s, reinterpret_cast<win::sockaddr *>(&local), &len), 0);
    EXPECT_EQ(len, 16);
    EXPECT_NE(local.sin_port, 0);
    EXPECT_STREQ(inet_ntoa(local.sin_addr), "127.0.0.1");
    len = sizeof peer;
    ASSERT_EQ(getpeername(s, reinterpret_cast<win::sockaddr *>(&peer), &len), 0);
    EXPECT_EQ(peer.sin_family, AF_INET);
    EXPECT_EQ((win::ntohs)(peer.sin_port), echo.Port());
    len = 8;
    EXPECT_EQ(getpeername(s, reinterpret_cast<win::sockaddr *>(&peer), &len), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(WinsockTest, FailuresReportWindowsErrorCodes)
{
    LoopbackPeer quiet([](int &fd) { DrainUntilEof(fd); });
    WinsockClient window;
    auto stream = [] { return win::socket(AF_INET, win::SOCK_STREAM, 0); };
    auto connectTo = [](SOCKET s, const char *address, uint16_t port) {
        win::sockaddr_in sa = Address(address, port);
        return connect(s, reinterpret_cast<win::sockaddr *>(&sa), sizeof sa);
    };
    struct Case {
        const char *name;
        std::function<int(SOCKET)> call;
        int error;
    };
    const uint16_t closed = ClosedPort();
    const std::vector<Case> cases = {
        {"blocking connect refused", [&](SOCKET s) { return connectTo(s, "127.0.0.1", closed); },
         WSAECONNREFUSED},
        {"connect to the any-address", [&](SOCKET s) { return connectTo(s, "0.0.0.0", quiet.Port()); },
         WSAEADDRNOTAVAIL},
        {"receive before connecting", [](SOCKET s) { char b; return win::recv(s, &b, 1, 0); }, WSAENOTCONN},
        {"non-blocking receive with nothing there",
         [&](SOCKET s) {
             win::u_long on = 1;
             EXPECT_EQ(connectTo(s, "127.0.0.1", quiet.Port()), 0);
             EXPECT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
             char b;
             return win::recv(s, &b, 1, 0);
         },
         WSAEWOULDBLOCK},
        {"blocking mode while events are selected",
         [&](SOCKET s) {
             win::u_long off = 0;
             EXPECT_EQ(WSAAsyncSelect(s, window.Window(), kSocketMsg, FD_READ), 0);
             return ioctlsocket(s, FIONBIO, &off);
         },
         WSAEINVAL},
        {"selection for a window that does not exist",
         [](SOCKET s) { return WSAAsyncSelect(s, 0x7FFFFFF0u, kSocketMsg, FD_READ); }, WSAEINVAL},
        {"flags on send", [](SOCKET s) { return send(s, "x", 1, 1); }, WSAEOPNOTSUPP},
        {"closed handle",
         [](SOCKET s) {
             closesocket(s);
             char b;
             return win::recv(s, &b, 1, 0);
         },
         WSAENOTSOCK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SOCKET s = stream();
        ASSERT_NE(s, INVALID_SOCKET);
        EXPECT_EQ(c.call(s), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), c.error);
        closesocket(s);
    }
    EXPECT_EQ(win::socket(AF_INET, win::SOCK_STREAM, win::IPPROTO_UDP), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEPROTONOSUPPORT);
}

TEST_F(WinsockTest, DottedAddressesParseWithoutLookUpWhileNamesResolve)
{
    struct Case {
        const char *text;
        win::u_long address; // network order
    };
    const Case cases[] = {
        {"127.0.0.1", (win::htonl)(0x7F000001u)}, {"10.1.2.3", (win::htonl)(0x0A010203u)},
        {"0.0.0.0", 0},                    {"255.255.255.255", INADDR_NONE},
        {"1.2.3.256", INADDR_NONE},        {"", INADDR_NONE},
        {"localhost", INADDR_NONE},
    };
    const DWORD before = NameLookupCount();
    for (const Case &c : cases)
        EXPECT_EQ(win::inet_addr(c.text), c.address) << c.text;
    EXPECT_EQ(win::inet_addr(nullptr), INADDR_NONE);
    EXPECT_EQ(NameLookupCount(), before);

    hostent *he = gethostbyname("localhost");
    EXPECT_EQ(NameLookupCount(), before + 1);
    ASSERT_NE(he, nullptr);
    EXPECT_EQ(he->h_addrtype, AF_INET);
    EXPECT_EQ(he->h_length, 4);
    ASSERT_NE(he->h_addr_list[0], nullptr);
    win::in_addr first;
    std::memcpy(&first, he->h_addr_list[0], 4);
    EXPECT_STREQ(inet_ntoa(first), "127.0.0.1");
}

// Writing to a connection the peer has reset gives an error, not SIGPIPE.
TEST_F(WinsockTest, SendToAResetPeerFailsWithoutASignal)
{
    LoopbackPeer peer([](int &fd) { Reset(fd); });
    SOCKET s = win::socket(AF_INET, win::SOCK_STREAM, 0);
    win::sockaddr_in sa = Address("127.0.0.1", peer.Port());
    ASSERT_EQ(connect(s, reinterpret_cast<win::sockaddr *>(&sa), sizeof sa), 0);
    int result = 0;
    for (int i = 0; i < 200 && result != SOCKET_ERROR; ++i) {
        result = send(s, "data", 4, 0);
        Sleep(5);
    }
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(s);
}

// A receive blocked on a thread ends when the thread is stopped or the socket
// is closed by another thread.
TEST_F(WinsockTest, BlockedReceiveEndsOnThreadStopAndOnClose)
{
    for (bool byStop : {true, false}) {
        SCOPED_TRACE(byStop ? "stop" : "close");
        LoopbackPeer peer([](int &fd) { DrainUntilEof(fd); });
        SOCKET s = win::socket(AF_INET, win::SOCK_STREAM, 0);
        win::sockaddr_in sa = Address("127.0.0.1", peer.Port());
        ASSERT_EQ(connect(s, reinterpret_cast<win::sockaddr *>(&sa), sizeof sa), 0);
        struct Blocked {
            SOCKET s;
            std::atomic<int> result{1};
            std::atomic<int> error{0};
        } blocked{s};
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto *b = static_cast<Blocked *>(p);
                char buf[8];
                b->result = win::recv(b->s, buf, sizeof buf, 0);
                b->error = WSAGetLastError();
                return 0;
            },
            &blocked, 0, nullptr);
        ASSERT_NE(thread, 0u);
        EXPECT_EQ(WaitForSingleObject(thread, 200), WAIT_TIMEOUT);
        if (byStop)
            TerminateThread(thread, 0);
        else
            closesocket(s);
        EXPECT_EQ(WaitForSingleObject(thread, testsupport::kPatienceMs), WAIT_OBJECT_0);
        EXPECT_EQ(blocked.result.load(), SOCKET_ERROR);
        EXPECT_EQ(blocked.error.load(), WSAEINTR);
        CloseHandle(thread);
        if (byStop)
            closesocket(s);
    }
}

TEST_F(WinsockTest, SocketsNeedAStartUpInForce)
{
    WSACleanup();
    SetWSAStartupResult(WSASYSNOTREADY);
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), WSASYSNOTREADY);
    SetWSAStartupResult(0);
    EXPECT_EQ(win::socket(AF_INET, win::SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
    ASSERT_EQ(WSAStartup(MAKEWORD(3, 0), &data), 0);
    EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    SOCKET s = win::socket(AF_INET, win::SOCK_DGRAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    closesocket(s);
}

} // namespace
