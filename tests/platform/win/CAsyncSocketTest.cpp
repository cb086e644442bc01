/*
 * Runs the shared socket cases and a few extra checks against the framework's CAsyncSocket.
 * FrameworkClient adapts the socket to the SocketClient interface that RunSocketCase drives.
 * RecordingSocket overrides the four notification handlers: each call stores the current thread id
 * and passes the event name and error code to the client's Record. The fixture starts the GUI
 * application and the socket library before every test and calls WSACleanup afterwards. The extra
 * tests cover reusing one object after Close, binding and naming both ends, and switching between
 * blocking exchange and selected notifications.
 */
#include "SocketCases.h"

#include "platform/win/CAsyncSocket.h"
#include "platform/win/Thread.h"

using namespace win;
using namespace sockettest;

namespace {

// The framework's socket as consign and chatdesk derive from it: each
// notification is recorded with its error code.
class RecordingSocket : public CAsyncSocket {
public:
    // The socket keeps a reference to its client, so the client must outlive it; FrameworkClient
    // meets this by owning the socket as a member.
    explicit RecordingSocket(SocketClient &client) : client_(client) {}

    void OnReceive(int errorCode) override { Note("READ", errorCode); }
    void OnSend(int errorCode) override { Note("WRITE", errorCode); }
    void OnConnect(int errorCode) override { Note("CONNECT", errorCode); }
    void OnClose(int errorCode) override { Note("CLOSE", errorCode); }

    std::vector<DWORD> threads;

private:
    // The thread id is stored before the event is recorded, so the test can later check which
    // thread ran each handler.
    void Note(const char *event, int errorCode)
    {
        threads.push_back(GetCurrentThreadId());
        client_.Record(event, errorCode);
    }
    SocketClient &client_;
};

class FrameworkClient : public SocketClient {
public:
    bool Open() override { return socket_.Create(0, win::SOCK_STREAM, 0x33); }
    bool Connect(const char *host, uint16_t port) override
    {
        // A non-blocking connect usually cannot finish at once and fails with WSAEWOULDBLOCK; that
        // counts as started, and the result arrives later as a CONNECT notification.
        return socket_.Connect(host, port) || CAsyncSocket::GetLastError() == WSAEWOULDBLOCK;
    }
    int Send(const char *data, int len) override { return socket_.Send(data, len); }
    int Receive(char *buf, int len) override { return socket_.Receive(buf, len); }
    long Pending() override
    {
        DWORD n = 0;
        // Returns the number of bytes waiting to be read, or -1 when the IOCtl call fails.
        return socket_.IOCtl(FIONREAD, &n) ? static_cast<long>(n) : -1;
    }
    void Close() override { socket_.Close(); }
    SOCKET Handle() const override { return socket_.m_hSocket; }

    // Built with *this, so each notification of this socket is recorded by its own client.
    RecordingSocket socket_{*this};
};

class CAsyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wintest::EnsureGui();
        WSADATA data;
        ASSERT_TRUE(AfxSocketInit(&data));
        EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
    }
    void TearDown() override { WSACleanup(); }
};

class CAsyncSocketSequenceTest : public CAsyncSocketTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(CAsyncSocketSequenceTest, NotificationsArriveInWindowsOrder)
{
    FrameworkClient client;
    RunSocketCase(SocketCases()[GetParam()], client);
    // Every recorded notification must have run on the test's own thread.
    for (DWORD id : client.socket_.threads)
        EXPECT_EQ(id, GetCurrentThreadId());
}

// Creates one test instance per entry of SocketCases(), with indices 0 to size-1, named by
// CaseName.
INSTANTIATE_TEST_SUITE_P(Cases, CAsyncSocketSequenceTest, ::testing::Range<size_t>(0, SocketCases().size()),
                         CaseName);

// The same object closes and creates its socket again, as both programs do on a
// reconnect: a notification queued for the old socket is dropped.
TEST_F(CAsyncSocketTest, StaleNotificationIsDroppedAfterCloseAndCreate)
{
    LoopbackPeer first([](int &fd) {
        WriteAll(fd, "0123456789");
        DrainUntilEof(fd);
    });
    LoopbackPeer second([](int &fd) { DrainUntilEof(fd); });
    FrameworkClient c;
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.Connect("127.0.0.1", first.Port()));
    ASSERT_TRUE(c.WaitFor("READ"));
    char b;
    ASSERT_EQ(c.Receive(&b, 1), 1);
    const SOCKET old = c.Handle();
    c.Close();
    // A second Close on a socket that is already closed must do no harm.
    c.Close();
    EXPECT_EQ(c.Handle(), INVALID_SOCKET);
    ASSERT_TRUE(c.Open());
    EXPECT_NE(c.Handle(), old);
    // Clears what the first connection recorded, so only the new socket's notifications are
    // compared.
    c.events.clear();
    ASSERT_TRUE(c.Connect("127.0.0.1", second.Port()));
    ASSERT_TRUE(c.WaitFor("WRITE"));
    // Gives any READ still queued for the old socket time to arrive before the sequence is
    // checked.
    c.Settle(200);
    EXPECT_EQ(c.Sequence(), "CONNECT(0) WRITE(0)");
}

TEST_F(CAsyncSocketTest, CreateBindsAndNamesBothEnds)
{
    LoopbackPeer peer([](int &fd) { DrainUntilEof(fd); });
    FrameworkClient c;
    // Binds to the loopback address with port 0, so the system picks the local port that is
    // checked to be non-zero below.
    ASSERT_TRUE(c.socket_.Create(0, win::SOCK_STREAM, 0, "127.0.0.1"));
    ASSERT_TRUE(c.socket_.Connect("127.0.0.1", peer.Port()));
    CString address;
    UINT port = 0;
    ASSERT_TRUE(c.socket_.GetSockName(address, port));
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_NE(port, 0u);
    ASSERT_TRUE(c.socket_.GetPeerName(address, port));
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(port, peer.Port());
    EXPECT_TRUE(c.socket_.ShutDown());
    c.Close();

    // A second Create while a socket is open, and a bad address, both fail; the
    // bad address leaves no socket behind.
    ASSERT_TRUE(c.socket_.Create());
    // Create fails with WSAEINVAL while the object still holds an open socket.
    EXPECT_FALSE(c.socket_.Create());
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINVAL);
    c.Close();
    // A host that is not an address fails with WSAEINVAL and leaves the handle at INVALID_SOCKET.
    EXPECT_FALSE(c.socket_.Create(0, win::SOCK_STREAM, 0x33, "not-an-address"));
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAEINVAL);
    EXPECT_EQ(c.Handle(), INVALID_SOCKET);
}

// Notifications off and blocking mode, as the gateway connect runs before it
// selects read and close only.
TEST_F(CAsyncSocketTest, BlockingExchangeThenReadAndCloseOnly)
{
    LoopbackPeer peer([](int &fd) {
        WriteAll(fd, ReadSome(fd) + "!");
        ReadByte(fd);
    });
    FrameworkClient c;
    ASSERT_TRUE(c.Open());
    // AsyncSelect(0) turns every notification off, and FIONBIO with 0 makes the socket blocking,
    // so Connect, Send and Receive below finish before they return.
    ASSERT_TRUE(c.socket_.AsyncSelect(0));
    DWORD blocking = 0;
    ASSERT_TRUE(c.socket_.IOCtl(FIONBIO, &blocking));
    ASSERT_TRUE(c.socket_.Connect("127.0.0.1", peer.Port()));
    EXPECT_EQ(c.Send("hello", 5), 5);
    char buf[8] = {};
    // The peer sends back what it read with "!" appended: 5 bytes out, 6 back. The last byte of
    // buf stays 0 and ends the string.
    EXPECT_EQ(c.Receive(buf, sizeof buf - 1), 6);
    EXPECT_STREQ(buf, "hello!");
    DWORD nonBlocking = 1;
    ASSERT_TRUE(c.socket_.IOCtl(FIONBIO, &nonBlocking));
    // Non-blocking again with only read and close selected: WRITE is not reported, and the "x"
    // lets the peer's ReadByte return and its side end, so CLOSE is the only notification.
    ASSERT_TRUE(c.socket_.AsyncSelect(FD_READ | FD_CLOSE));
    EXPECT_EQ(c.Send("x", 1), 1);
    ASSERT_TRUE(c.WaitFor("CLOSE"));
    EXPECT_EQ(c.Sequence(), "CLOSE(0)");
    // A Receive of 0 is the orderly end of the stream.
    EXPECT_EQ(c.Receive(buf, sizeof buf), 0);
}

} // namespace
