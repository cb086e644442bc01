/*
 * Defines the socket test cases and the helpers that run them against a real loopback peer. Each
 * SocketCase gives a host, the name lookups it expects, whether a peer listens, a peer script, a
 * client script, the expected event sequence and an optional final check. RunSocketCase starts a
 * LoopbackPeer, whose thread accepts one connection and runs the peer script, then connects the
 * client and runs the client script. Both scripts share one CaseState, so the peer thread and the
 * client's event handlers can hand flags and counts to each other. Afterwards the client's
 * recorded sequence is compared with EventsMatch.
 */
#include "SocketCases.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <sstream>

namespace sockettest {

// Returns how many bytes arrived before EOF, an error, or 5 seconds with no data, whichever comes
// first; a timeout still returns the count so far.
size_t DrainUntilEof(int fd)
{
    size_t total = 0;
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return total;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return total;
        total += static_cast<size_t>(n);
    }
}

// Loops because send may take only part of the data; MSG_NOSIGNAL makes a write to a closed peer
// return an error instead of raising SIGPIPE in the test process.
bool WriteAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// True only if one byte arrived within 5 seconds; the byte itself is discarded.
bool ReadByte(int fd)
{
    char b;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 5000) > 0 && ::recv(fd, &b, 1, 0) == 1;
}

// One recv of at most 4096 bytes; a timeout, EOF and an error all give an empty string.
std::string ReadSome(int fd)
{
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0)
        return {};
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Linger on with a zero timeout makes close send a reset instead of an orderly FIN, which the
// client sees as an aborted connection.
void Reset(int &fd)
{
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
    // Marks the descriptor closed so the peer thread's own close after the script skips it.
    fd = -1;
}

// Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back into
// port_.
LoopbackPeer::LoopbackPeer(Script script)
{
    listenFd_ = ::socket(AF_INET, ::SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listenFd_, reinterpret_cast<::sockaddr *>(&a), sizeof a);
    ::listen(listenFd_, 4);
    ::getsockname(listenFd_, reinterpret_cast<::sockaddr *>(&a), &len);
    port_ = ::ntohs(a.sin_port);
    // The thread accepts at most one connection and gives up if none comes within 5 seconds; the
    // script takes fd by reference and may set it to -1 after closing it.
    thread_ = std::thread([this, script] {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        script(fd);
        if (fd >= 0)
            ::close(fd);
    });
}

LoopbackPeer::~LoopbackPeer()
{
    // Joins first, so the thread has finished using listenFd_ before it is closed.
    thread_.join();
    ::close(listenFd_);
}

// Gets a free port by binding to port 0, then closes the socket without listening, so nothing
// listens on the returned port afterwards.
uint16_t ClosedPort()
{
    int fd = ::socket(AF_INET, ::SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<::sockaddr *>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<::sockaddr *>(&a), &len);
    ::close(fd);
    return ::ntohs(a.sin_port);
}

std::string Payload(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// Fields in order: name, host, expected name lookups, whether a peer listens, peer script, client
// script, expected events, final check. Codes 10061 and 10054 are Winsock's connection-refused and
// connection-reset errors.
const std::vector<SocketCase> &SocketCases()
{
    static const std::vector<SocketCase> cases = {
        {"Accepted", "127.0.0.1", 0, true, [](int &fd, CaseState &) { DrainUntilEof(fd); },
         [](SocketClient &c, CaseState &) { EXPECT_TRUE(c.WaitFor("WRITE")); },
         "CONNECT(0) WRITE(0)", nullptr},
        {"Refused", "127.0.0.1", 0, false, nullptr,
         [](SocketClient &c, CaseState &) { EXPECT_TRUE(c.WaitFor("CONNECT")); },
         "CONNECT(10061)", nullptr},
        {"HostNameResolved", "localhost", 1, true, [](int &fd, CaseState &) { DrainUntilEof(fd); },
         [](SocketClient &c, CaseState &) { EXPECT_TRUE(c.WaitFor("WRITE")); },
         "CONNECT(0) WRITE(0)", nullptr},
        // One receive per FD_READ: the next comes while data remain, and the
        // close only after the last byte.
        {"DataThenPeerClose", "127.0.0.1", 0, true,
         [](int &fd, CaseState &st) { WriteAll(fd, st.payload); },
         [](SocketClient &c, CaseState &st) {
             // Receives once per READ event; receivedAtClose records how much had arrived when
             // CLOSE came, so the check below proves the close followed the last byte.
             c.onEvent = [&](const std::string &event, int) {
                 if (event == "READ") {
                     char buf[4096];
                     int n = c.Receive(buf, sizeof buf);
                     if (n > 0)
                         st.received.append(buf, static_cast<size_t>(n));
                 } else if (event == "CLOSE") {
                     st.receivedAtClose = st.received.size();
                 }
             };
             EXPECT_TRUE(c.WaitFor("CLOSE"));
             EXPECT_EQ(st.receivedAtClose, st.payload.size());
             EXPECT_TRUE(st.received == st.payload);
         },
         "CONNECT(0) WRITE(0) READ(0)+ CLOSE(0)", nullptr},
        {"PeerReset", "127.0.0.1", 0, true,
         [](int &fd, CaseState &) {
             // Resets only after the client's single byte arrives, so the client has sent before
             // it sees the reset.
             if (ReadByte(fd))
                 Reset(fd);
         },
         [](SocketClient &c, CaseState &) {
             c.onEvent = [&](const std::string &event, int) {
                 if (event == "WRITE")
                     c.Send("x", 1);
             };
             EXPECT_TRUE(c.WaitFor("CLOSE"));
         },
         "CONNECT(0) WRITE(0) CLOSE(10054)", nullptr},
        // FD_WRITE comes again only after a send could not take everything,
        // once the peer reads.
        {"BlockedSendThenWrite", "127.0.0.1", 0, true,
         [](int &fd, CaseState &st) {
             // Holds off reading for up to about 5 seconds until the client sets drain, so the
             // client's sends can fill the buffers and block.
             for (int i = 0; i < 5000 && !st.drain; ++i)
                 ::usleep(1000);
             st.peerReceived = DrainUntilEof(fd);
         },
         [](SocketClient &c, CaseState &st) {
             c.onEvent = [&](const std::string &event, int) {
                 // Once drain is set, later WRITE events are ignored; the test then waits for the
                 // second WRITE, which comes only after the peer starts reading.
                 if (event != "WRITE" || st.drain)
                     return;
                 std::string chunk(65536, 'w');
                 for (;;) {
                     int n = c.Send(chunk.data(), static_cast<int>(chunk.size()));
                     if (n == win::SOCKET_ERROR) {
                         EXPECT_EQ(win::WSAGetLastError(), win::WSAEWOULDBLOCK);
                         break;
                     }
                     st.clientSent += static_cast<size_t>(n);
                 }
                 c.Note("BLOCKED");
                 st.drain = true;
             };
             EXPECT_TRUE(c.WaitFor("WRITE", 2));
         },
         "CONNECT(0) WRITE(0) BLOCKED WRITE(0)",
         [](const CaseState &st) {
             EXPECT_GT(st.clientSent, 0u);
             // peerReceived is read with load, and the peer thread has been joined by then, so the
             // count is final.
             EXPECT_EQ(st.peerReceived.load(), st.clientSent);
         }},
        // One FD_READ until the program receives; FIONREAD counts what waits.
        {"PendingCounts", "127.0.0.1", 0, true,
         [](int &fd, CaseState &st) {
             // The peer sends 1000 bytes and then keeps the connection open until the client
             // closes, so no CLOSE event interferes with the counts.
             WriteAll(fd, st.payload.substr(0, 1000));
             DrainUntilEof(fd);
         },
         [](SocketClient &c, CaseState &) {
             ASSERT_TRUE(c.WaitFor("READ"));
             c.Settle(200);
             EXPECT_EQ(c.Count("READ"), 1u);
             EXPECT_EQ(c.Pending(), 1000);
             char buf[1000];
             EXPECT_EQ(c.Receive(buf, 300), 300);
             EXPECT_EQ(c.Pending(), 700);
             ASSERT_TRUE(c.WaitFor("READ", 2));
             EXPECT_EQ(c.Receive(buf, 1000), 700);
             EXPECT_EQ(c.Pending(), 0);
             c.Settle(200);
             EXPECT_EQ(c.Count("READ"), 2u);
         },
         "CONNECT(0) WRITE(0) READ(0) READ(0)", nullptr},
    };
    return cases;
}

namespace {

// Splits on whitespace; the event names themselves contain no spaces.
std::vector<std::string> Words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

// Compares event by event; an expected event ending in '+' stands for one or
// more of it in a row. A plain walk: a flood of events costs no stack.
bool EventsMatch(const std::string &sequence, const std::string &expected)
{
    // Example: the sequence "CONNECT(0) READ(0) READ(0) CLOSE(0)" matches "CONNECT(0) READ(0)+
    // CLOSE(0)", because the + step consumes both READs greedily.
    const std::vector<std::string> got = Words(sequence), want = Words(expected);
    size_t g = 0;
    for (std::string w : want) {
        const bool repeated = !w.empty() && w.back() == '+';
        if (repeated)
            w.pop_back();
        if (g == got.size() || got[g] != w)
            return false;
        ++g;
        while (repeated && g < got.size() && got[g] == w)
            ++g;
    }
    return g == got.size();
}

// Names each parameterised test by its case name instead of its index.
std::string CaseName(const testing::TestParamInfo<size_t> &info) { return SocketCases()[info.param].name; }

void RunSocketCase(const SocketCase &c, SocketClient &client)
{
    CaseState st;
    std::unique_ptr<LoopbackPeer> peer;
    // With no listener, the port stays one that nothing listens on, so the connect is refused.
    uint16_t port = ClosedPort();
    if (c.listen) {
        // The peer script captures st by reference; st is declared before peer, so st outlives the
        // peer thread.
        peer = std::make_unique<LoopbackPeer>([&](int &fd) { c.peer(fd, st); });
        port = peer->Port();
    }
    const win::DWORD before = win::NameLookupCount();
    ASSERT_TRUE(client.Open()) << win::WSAGetLastError();
    ASSERT_TRUE(client.Connect(c.host, port)) << win::WSAGetLastError();
    // Counts only the lookups made by Connect; a numeric address should make none and "localhost"
    // should make one.
    EXPECT_EQ(win::NameLookupCount() - before, c.lookups);
    c.client(client, st);
    // Nothing more may come.
    client.Settle(100);
    // Clears the handler before Close so no case handler, which holds references to st and the
    // client, runs during or after the close.
    client.onEvent = nullptr;
    client.Close();
    // Joins the peer thread before the sequence check and before check reads counters that the
    // peer thread wrote.
    peer.reset();
    EXPECT_TRUE(EventsMatch(client.Sequence(), c.expected)) << client.Sequence();
    if (c.check)
        c.check(st);
}

} // namespace sockettest
