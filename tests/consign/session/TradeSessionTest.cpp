// The gateway session over loopback: against the simulated trade gateway, directly
// and through microsocks, and against a scripted peer for exact byte sequences.
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackPeers.h"
#include "SessionRecorder.h"
#include "consign/session/Des.h"
#include "consign/session/TradeSession.h"
#include "platform/win/GuiApplication.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Time.h"
#include "tests/support/GbkLiteral.h"
#include "tests/support/Patience.h"

using namespace win;

namespace {

using Bytes = std::vector<BYTE>;

// Writes each byte as two lowercase hex digits, high nibble first, so 0x3C becomes "3c". This is
// the form the gateway log keeps bodies and keys in, so results can be compared as strings.
std::string Hex(const BYTE *p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// A session that records what reaches the dispatcher, without dispatching, and
// the status line.
class RecordingSession : public CTradeSession, public RecordingListener {
public:
    // Points the session's listener at its own RecordingListener base, so status texts and
    // notifications land in `status` and `events` of the same object.
    RecordingSession() { m_pListener = this; }
    // Stands in for the dispatcher: it keeps only the header code of each packet and returns 1 for
    // every one. Tests read `handled` to see which packets reached this point, and in what order.
    int OnPacket(GatewayPacket &packet) override
    {
        handled.push_back(packet.header.code);
        return 1;
    }
    // Counts calls instead of reacting. Several tests expect exactly one call per broken
    // connection.
    void OnDisconnected() override { ++disconnects; }
    std::vector<int> handled;
    int disconnects = 0;
};

// Builds a 40-byte ping body. The sequence goes big-endian into bytes 20–23 and byte 39 is 5, so
// PingBody(2) has 00 00 00 02 at 20–23. The answer is checked for the same byte 23.
Bytes PingBody(uint32_t sequence)
{
    Bytes body(40, 0);
    body[20] = static_cast<BYTE>(sequence >> 24);
    body[21] = static_cast<BYTE>(sequence >> 16);
    body[22] = static_cast<BYTE>(sequence >> 8);
    body[23] = static_cast<BYTE>(sequence);
    body[39] = 5;
    return body;
}

class TradeSessionTest : public ::testing::Test {
protected:
    // The GUI application is made once per process, and DesInit(0) must return 0. Message boxes
    // are recorded rather than shown, so ShownMessageBoxes() can be inspected and no modal box
    // blocks the test.
    void SetUp() override
    {
        EnsureGui();
        ASSERT_EQ(DesInit(0), 0);
        ASSERT_TRUE(AfxSocketInit());
        RecordMessageBoxes(true);
    }
    // Stops recording boxes and clears any clock set by SetTestClock, so the next test runs on
    // real time.
    void TearDown() override
    {
        RecordMessageBoxes(false);
        ClearTestClock();
    }

    // Every gateway logs to "gateway.log", the file Received() and ReadGatewayLog read back.
    bool StartGateway(std::vector<std::string> options)
    {
        return gateway.StartGateway(options, "gateway.log");
    }

    // Connects the session to the gateway, through the proxy when one runs.
    bool ConnectSession(RecordingSession &session, const char *user = nullptr,
                        const char *password = nullptr)
    {
        // The target is always the gateway. When the proxy is running (nonzero port), the session
        // connects to the proxy and passes user and password for it. Otherwise it connects
        // straight to the gateway.
        if (!session.Create())
            return false;
        session.m_TargetAddress = "127.0.0.1";
        session.m_TargetPort = static_cast<UINT>(gateway.Port());
        session.m_ProxyInUse = socks.Port() != 0;
        const UINT port = static_cast<UINT>(session.m_ProxyInUse ? socks.Port() : gateway.Port());
        return session.Connect("127.0.0.1", port, user, password);
    }

    // Keeps only the log entries the gateway received, that is, what the session sent, starting
    // with its hello.
    std::vector<GatewayLogEntry> Received()
    {
        std::vector<GatewayLogEntry> in;
        for (const GatewayLogEntry &e : ReadGatewayLog("gateway.log"))
            if (e.direction == "in")
                in.push_back(e);
        return in;
    }

    ChildPeer gateway;
    ChildPeer socks;
};

// The hello with enciphering on and off, directly and through the proxy, then
// packets of every size in both directions; the gateway's log shows each of our
// packets checked and deciphered along our key chain.
TEST_F(TradeSessionTest, HelloAndKeyChainsInBothDirections)
{
    // Five cases: enciphering off and on directly, on through a proxy without authentication, and
    // off and on through a proxy that wants a user.
    struct Case {
        const char *encipher;
        const char *proxyUser; // null: direct; "": proxy without authentication
    };
    const Case cases[] = {{"off", nullptr}, {"on", nullptr}, {"on", ""}, {"off", "user"}, {"on", "user"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.encipher) + " proxy " + (c.proxyUser ? c.proxyUser : "none"));
        ASSERT_TRUE(StartGateway({"--encipher", c.encipher}));
        if (c.proxyUser) {
            ASSERT_TRUE(socks.StartSocks(c.proxyUser, "pass"));
        }
        RecordingSession session;
        // An empty proxyUser passes null user and password, so the session meets the
        // unauthenticated proxy without credentials.
        ASSERT_TRUE(ConnectSession(session, c.proxyUser && *c.proxyUser ? c.proxyUser : nullptr,
                                   c.proxyUser && *c.proxyUser ? "pass" : nullptr));
        const bool on = std::string(c.encipher) == "on";
        EXPECT_EQ(session.m_Cipher.m_Encipher, on ? 1 : 0);

        // A fixed seed gives the same pseudo-random body on every run.
        std::mt19937 random(7);
        // The largest body that fits in the send buffer next to the header.
        Bytes largest(GATEWAY_SEND_BUFFER - GATEWAY_HEADER_SIZE);
        for (BYTE &b : largest)
            b = static_cast<BYTE>(random());
        // Thirteen bytes make 26 hex characters: one whole 8-byte block plus a 5-byte tail, so
        // both cases of the block check below are met.
        const Bytes thirteen(largest.begin(), largest.begin() + 13);
        struct Sent {
            BYTE code;
            Bytes body;
            int answer;
        };
        // Each answer code is the request code plus 128, e.g. 127→255 and 68→196. Code 98 sends an
        // empty body and code 68 is the one exempt from enciphering.
        const Sent sent[] = {{127, PingBody(1), 255}, {99, largest, 227}, {98, Bytes(), 226},
                             {97, thirteen, 225},     {68, thirteen, 196}, {127, PingBody(2), 255}};
        // Starts with the key in force before the first request. After each request the current
        // send key is appended, so sendKeys[i] is the key before packet i and sendKeys[i+1] the
        // key after it.
        std::vector<std::string> sendKeys = {Hex(reinterpret_cast<const BYTE *>("MOLTRAVE"), 8)};
        // The framing of any code is under test here: the socket sends what a
        // logged-in session sends (the gateway answers the codes it refuses too).
        session.m_bLoggedIn = 1;
        for (const Sent &s : sent) {
            // Each request is answered before the next is sent, and WaitForAnswer is asked not to
            // need a last packet.
            ASSERT_TRUE(session.SendRequest(s.code, s.body.data(), static_cast<int>(s.body.size())));
            sendKeys.push_back(Hex(reinterpret_cast<const BYTE *>(session.m_Cipher.m_SendKey), 8));
            ASSERT_TRUE(session.WaitForAnswer(static_cast<BYTE>(s.answer), false)) << int(s.code);
            EXPECT_EQ(session.m_InHeader.code, s.answer);
        }
        // The last ping came back with its sequence number and counters moved.
        EXPECT_EQ(session.m_ReceivedBody[23], 2);
        // PingBody set byte 37 to 0 and byte 39 to 5. The answer carries 1 and 4, showing the body
        // was deciphered intact.
        EXPECT_EQ(session.m_ReceivedBody[37], 1);
        EXPECT_EQ(session.m_ReceivedBody[39], 4);

        const std::vector<GatewayLogEntry> in = Received();
        // One hello plus one entry per request, six in all.
        ASSERT_EQ(in.size(), 1 + std::size(sent));
        EXPECT_EQ(in[0].code, 0);
        // The hello body is the 17 bytes of HELLO_BODY, whatever the enciphering or proxy.
        EXPECT_EQ(in[0].body, Hex(CTradeSession::HELLO_BODY, 17));
        for (size_t i = 0; i < std::size(sent); ++i) {
            const GatewayLogEntry &e = in[i + 1];
            SCOPED_TRACE(e.code);
            EXPECT_TRUE(e.checksumOk);
            EXPECT_EQ(e.body, Hex(sent[i].body.data(), sent[i].body.size()));
            EXPECT_EQ(e.bodyLength, static_cast<int>(sent[i].body.size()));
            if (on) {
                EXPECT_EQ(e.keyBefore, sendKeys[i]);
                EXPECT_EQ(e.keyAfter, sendKeys[i + 1]);
                EXPECT_NE(e.keyAfter, e.keyBefore) << "every packet changes the key";
            }
            // Only whole blocks of non-exempt codes travel enciphered.
            const std::string tail = e.body.substr(e.body.size() / 16 * 16);
            EXPECT_EQ(e.wire.substr(e.wire.size() / 16 * 16), tail);
            // The wire equals the body when enciphering is off, for code 68, or when the body is
            // shorter than one 8-byte block. Otherwise the enciphered blocks make them differ.
            const bool plain = !on || e.code == 68 || e.body.size() < 16;
            EXPECT_EQ(e.wire == e.body, plain);
        }
        EXPECT_TRUE(session.handled.size() >= std::size(sent));
        // Closing the session and stopping both peers lets the next case start fresh ones.
        session.Close();
        socks.Stop();
        gateway.Stop();
    }
}

// Three refusals: a wrong password, no credentials for a proxy that needs a user, and a target
// port (1) the proxy cannot reach.
TEST_F(TradeSessionTest, ProxyRefusals)
{
    ASSERT_TRUE(StartGateway({}));
    ASSERT_TRUE(socks.StartSocks("user", "pass"));
    {
        RecordingSession session;
        EXPECT_FALSE(ConnectSession(session, "user", "wrong"));
    }
    {
        RecordingSession session;
        EXPECT_FALSE(ConnectSession(session)) << "the proxy wants a user the session does not have";
    }
    {
        // The proxy cannot reach the target: its reply says so and the session stops there.
        RecordingSession session;
        ASSERT_TRUE(session.Create());
        session.m_TargetAddress = "127.0.0.1";
        session.m_TargetPort = 1;
        session.m_ProxyInUse = 1;
        EXPECT_FALSE(session.Connect("127.0.0.1", static_cast<UINT>(socks.Port()), "user", "pass"));
    }
    // None of the three attempts got a single packet into the gateway's log.
    EXPECT_EQ(Received().size(), 0u) << "nothing reached the gateway";
}

// GbkOf gives the GBK bytes expected in the box, matching what the gateway sends. Exactly one box
// is shown for the refused hello.
TEST_F(TradeSessionTest, RefusedHelloShowsTheGatewaysText)
{
    // The gateway takes its arguments as UTF-8 and sends the text as GBK.
    ASSERT_TRUE(StartGateway({"--refuse-hello", reinterpret_cast<const char *>(u8"网关维护中")}));
    RecordingSession session;
    EXPECT_FALSE(ConnectSession(session));
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].text, GbkOf(u8"网关维护中"));
}

// The gateway sends another packet before its hello answer. The connect still succeeds, nothing
// reaches OnPacket, and the last header read is the hello answer, 128.
TEST_F(TradeSessionTest, PacketBeforeTheHelloAnswerIsCheckedNotHandled)
{
    ASSERT_TRUE(StartGateway({"--before-hello"}));
    RecordingSession session;
    ASSERT_TRUE(ConnectSession(session));
    EXPECT_TRUE(session.handled.empty());
    EXPECT_EQ(session.m_InHeader.code, 128);
    const std::vector<GatewayLogEntry> log = ReadGatewayLog("gateway.log");
    std::vector<int> out;
    for (const GatewayLogEntry &e : log)
        if (e.direction == "out")
            out.push_back(e.code);
    // The gateway's own log proves the earlier packet was really sent ahead of the 128.
    ASSERT_GE(out.size(), 2u);
    EXPECT_NE(out[0], 128) << "the gateway did send another packet first";
}

// The answer to the first ping fails its checksum: the read fails with the checksum status, yet
// the receive key has left its initial value. The second ping's answer then deciphers to sequence
// 2, so the key chain stayed in step.
TEST_F(TradeSessionTest, BadChecksumStillAdvancesTheReceiveKey)
{
    ASSERT_TRUE(StartGateway({"--encipher", "on", "--bad-checksum", "2"}));
    RecordingSession session;
    ASSERT_TRUE(ConnectSession(session));
    ASSERT_EQ(session.m_Cipher.m_Encipher, 1);
    const Bytes first = PingBody(1);
    ASSERT_TRUE(session.SendRequest(127, first.data(), 40));
    EXPECT_FALSE(session.ReadPacket(true));
    EXPECT_EQ(session.status.back(), "数据包校验错");
    EXPECT_STRNE(session.m_Cipher.m_ReceiveKey, "MOLTRAVE");
    const Bytes second = PingBody(2);
    ASSERT_TRUE(session.SendRequest(127, second.data(), 40));
    ASSERT_TRUE(session.WaitForAnswer(255, false));
    EXPECT_EQ(session.m_ReceivedBody[23], 2) << "deciphered with the key the bad packet announced";
}

// The gateway closes after its answer to the first request is due. The wait fails, OnDisconnected
// runs once, and the cipher is back to its initial send key with enciphering off.
TEST_F(TradeSessionTest, PeerCloseRunsTheCloseHandling)
{
    ASSERT_TRUE(StartGateway({"--encipher", "on", "--close-after", "1"}));
    RecordingSession session;
    ASSERT_TRUE(ConnectSession(session));
    const Bytes ping = PingBody(1);
    session.SendRequest(127, ping.data(), 40);
    EXPECT_FALSE(session.WaitForAnswer(255, false));
    EXPECT_EQ(session.disconnects, 1);
    EXPECT_STREQ(session.m_Cipher.m_SendKey, "MOLTRAVE");
    EXPECT_EQ(session.m_Cipher.m_Encipher, 0);
    // The close is told once, by its own box; the wait it ended adds no empty one,
    // nor does the socket's own close notice, handled once the program waits for
    // events again (as under the box's modal loop): one fault, one question.
    testsupport::PumpEventsUntil([&] { return session.disconnects > 1 || ShownMessageBoxes().size() > 1; },
                                 testsupport::Scaled(500));
    EXPECT_EQ(session.disconnects, 1);
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].text, "网络连接中断");
}

// The gateway sends its packets in pieces. Only pumping events gets the answer handled, so the
// read is driven by socket notices rather than a blocking wait.
TEST_F(TradeSessionTest, SplitPacketsAreJoinedAndReadAsynchronously)
{
    ASSERT_TRUE(StartGateway({"--encipher", "on", "--split", "5"}));
    RecordingSession session;
    ASSERT_TRUE(ConnectSession(session));
    const Bytes ping = PingBody(9);
    ASSERT_TRUE(session.SendRequest(127, ping.data(), 40));
    ASSERT_TRUE(PumpUntil([&] { return !session.handled.empty(); }));
    EXPECT_EQ(session.handled[0], 255);
    EXPECT_EQ(session.m_ReceivedBody[23], 9);
}

TEST_F(TradeSessionTest, BadLengthsCloseTheConnection)
{
    // A bad text length and a bad body length must end the same way.
    for (const char *option : {"--bad-text-length", "--bad-body-length"}) {
        SCOPED_TRACE(option);
        ASSERT_TRUE(StartGateway({option, "2"}));
        RecordingSession session;
        ASSERT_TRUE(ConnectSession(session));
        const Bytes ping = PingBody(1);
        ASSERT_TRUE(session.SendRequest(127, ping.data(), 40));
        EXPECT_FALSE(session.WaitForAnswer(255, false));
        EXPECT_STREQ(session.m_szMessage, "数据包格式错误");
        // The format error passes through the status line before the connection-broken text
        // replaces it.
        EXPECT_NE(std::find(session.status.begin(), session.status.end(), "数据包格式错误"),
                  session.status.end());
        EXPECT_EQ(session.status.back(), "网络连接中断") << "the reconnection takes over";
        EXPECT_EQ(session.m_hSocket, INVALID_SOCKET) << "nothing more is read from this stream";
        EXPECT_EQ(session.disconnects, 1);
        EXPECT_TRUE(session.handled.empty());
        // The receive key is back at its initial value, as after any closed connection.
        EXPECT_STREQ(session.m_Cipher.m_ReceiveKey, "MOLTRAVE");
        gateway.Stop();
    }
}

TEST_F(TradeSessionTest, StalledPacketTimesOut)
{
    ASSERT_TRUE(StartGateway({"--stall", "2"}));
    RecordingSession session;
    ASSERT_TRUE(ConnectSession(session));
    // Waits follow the test clock, which each pause of the wait moves on.
    SetTestClock(1'800'000'000'000, 1'000'000);
    const Bytes ping = PingBody(1);
    ASSERT_TRUE(session.SendRequest(127, ping.data(), 40));
    const DWORD before = GetTickCount();
    EXPECT_FALSE(session.WaitForAnswer(255, false));
    // The wait lasted at least the socket's I/O timeout on the test clock.
    EXPECT_GE(GetTickCount() - before, CGatewaySocket::IO_TIMEOUT_MS);
    EXPECT_STREQ(session.m_szMessage, "网络数据接收超时");
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].text, "网络数据接收超时");
}

// Exact byte sequences from a scripted peer: the largest text and body, one more
// byte of each, and a header that arrives in pieces.
Bytes Packet(BYTE code, int textLength, int bodyLength, const Bytes &body = Bytes())
{
    // Header layout: '*', the code, byte 2 set to 1, text length big-endian in 4–5, body length in
    // 6–7, and the Crc16 of the body high byte first in 8–9. For a 256-byte text, bytes 4 and 5
    // are 1 and 0. Then come textLength 'T' bytes and the body.
    Bytes p(GATEWAY_HEADER_SIZE, 0);
    p[0] = '*';
    p[1] = code;
    p[2] = 1;
    p[4] = static_cast<BYTE>(textLength >> 8);
    p[5] = static_cast<BYTE>(textLength);
    p[6] = static_cast<BYTE>(bodyLength >> 8);
    p[7] = static_cast<BYTE>(bodyLength);
    // Only the body is checksummed, so the text can be any length without touching the CRC.
    const WORD swapped = Crc16(body.data(), static_cast<int>(body.size()));
    p[8] = static_cast<BYTE>(swapped >> 8);
    p[9] = static_cast<BYTE>(swapped);
    p.insert(p.end(), static_cast<size_t>(textLength), 'T');
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// Reads the 65-byte hello and answers with code 128 and 17 zero bytes. Enciphering then stays off,
// as the length test checks.
void AnswerHello(int fd)
{
    Bytes hello(65);
    ASSERT_TRUE(ScriptedPeer::ReadExact(fd, hello.data(), 65));
    const Bytes answer = Packet(128, 0, 17, Bytes(17, 0));
    ScriptedPeer::WriteAll(fd, answer.data(), static_cast<int>(answer.size()));
}

TEST_F(TradeSessionTest, LengthLimitsAndSplitHeaderFromAScriptedPeer)
{
    // 5120 bytes, the largest body a case attaches.
    const Bytes largest(GATEWAY_MAX_BODY, 0x3C);
    struct Case {
        int textLength;
        int bodyLength;
        bool accepted;
    };
    // 256 text bytes and 5120 body bytes are accepted. One more of either is refused.
    const Case cases[] = {{0, 0, true},   {256, 0, true},  {0, 5120, true},
                          {256, 5120, true}, {257, 0, false}, {0, 5121, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.textLength) + "/" + std::to_string(c.bodyLength));
        // The 5121 case still attaches only 5120 bytes: its header claims more than it carries.
        const Bytes body(largest.begin(), largest.begin() + std::min(c.bodyLength, 5120));
        ScriptedPeer peer([&](int fd) {
            AnswerHello(fd);
            Bytes p = Packet(130, c.textLength, c.bodyLength, body);
            // Refused packets are followed by 300 extra bytes, so the stream does not end where
            // the claimed lengths do.
            if (!c.accepted)
                p.insert(p.end(), 300, 'X');
            // The header in three pieces, with pauses between.
            ScriptedPeer::WriteAll(fd, p.data(), 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ScriptedPeer::WriteAll(fd, p.data() + 5, 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ScriptedPeer::WriteAll(fd, p.data() + 35, static_cast<int>(p.size()) - 35);
            Bytes rest(1);
            // Blocks the peer thread until the session closes, keeping the connection open
            // meanwhile.
            ScriptedPeer::ReadExact(fd, rest.data(), 1); // until the session closes
        });
        RecordingSession session;
        ASSERT_TRUE(session.Create());
        ASSERT_TRUE(session.Connect("127.0.0.1", static_cast<UINT>(peer.Port()), nullptr, nullptr));
        EXPECT_EQ(session.m_Cipher.m_Encipher, 0);
        EXPECT_EQ(session.ReadPacket(true), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(session.m_InHeader.code, 130);
            // The text holds no zero byte, so strlen returns the received text length.
            EXPECT_EQ(std::strlen(session.m_szMessage), static_cast<size_t>(c.textLength));
            EXPECT_EQ(Bytes(session.m_ReceivedBody, session.m_ReceivedBody + c.bodyLength), body);
        } else {
            EXPECT_STREQ(session.m_szMessage, "数据包格式错误");
            // A refused length closes the socket.
            EXPECT_EQ(session.m_hSocket, INVALID_SOCKET);
        }
        session.Close();
    }
}

// A gateway that stalls inside a packet never holds the window: each notice
// takes what has arrived and returns at once, and the packet is handled when
// its last byte comes.
TEST_F(TradeSessionTest, APacketStalledHalfWayIsGatheredAcrossNotices)
{
    // A 12-byte text and 300-byte body. The cuts fall inside the header, 30 bytes past it (18
    // bytes into the body), and at the packet's end.
    const Bytes body(300, 0x5A);
    const Bytes packet = Packet(130, 12, 300, body);
    const int cuts[] = {20, GATEWAY_HEADER_SIZE + 30, int(packet.size())};
    // `allowed` lets the peer write one more piece. `written` reports how many bytes the peer has
    // written so far.
    std::atomic<int> written{0}, allowed{1};
    ScriptedPeer peer([&](int fd) {
        AnswerHello(fd);
        int at = 0;
        for (int piece = 0; piece < 3; ++piece) {
            while (allowed < piece + 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ScriptedPeer::WriteAll(fd, packet.data() + at, cuts[piece] - at);
            at = cuts[piece];
            written = at;
        }
        Bytes rest(1);
        ScriptedPeer::ReadExact(fd, rest.data(), 1); // until the session closes
    });
    RecordingSession session;
    ASSERT_TRUE(session.Create());
    ASSERT_TRUE(session.Connect("127.0.0.1", static_cast<UINT>(peer.Port()), nullptr, nullptr));
    // Waits follow the test clock, which each pause of a wait moves on.
    SetTestClock(1'800'000'000'000, 1'000'000);
    for (int piece = 0; piece < 3; ++piece) {
        SCOPED_TRACE(piece);
        allowed = piece + 1;
        const auto end = std::chrono::steady_clock::now() + testsupport::Scaled(std::chrono::seconds(15));
        win::u_long waiting = 0;
        const int before = piece == 0 ? 0 : cuts[piece - 1];
        // Waits until the peer has written this piece and the socket holds at least that many
        // unread bytes. The notice below then finds the whole piece waiting.
        while (written < cuts[piece] || int(waiting) < cuts[piece] - before) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "the piece did not come";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ioctlsocket(session.m_hSocket, FIONREAD, &waiting);
        }
        const DWORD started = GetTickCount();
        // Delivers the notice directly. Each pause of a wait moves the test clock, so an unchanged
        // tick count proves no wait happened.
        session.OnReceive(0);
        EXPECT_EQ(GetTickCount(), started) << "the notice waited for the rest of the packet";
        EXPECT_NE(session.m_hSocket, INVALID_SOCKET);
        EXPECT_STRNE(session.m_szMessage, "网络数据接收超时");
        // Only the third notice completes the packet, and it is handled exactly once.
        if (piece < 2) {
            EXPECT_TRUE(session.handled.empty());
        } else {
            ASSERT_EQ(session.handled.size(), 1u);
            EXPECT_EQ(session.handled[0], 130);
            EXPECT_EQ(std::string(session.m_szMessage), std::string(12, 'T'));
            EXPECT_EQ(Bytes(session.m_ReceivedBody, session.m_ReceivedBody + 300), body);
        }
    }
    session.Close();
}

TEST_F(TradeSessionTest, ChecksumMismatchIsNotHandled)
{
    ScriptedPeer peer([&](int fd) {
        AnswerHello(fd);
        Bytes p = Packet(130, 0, 8, Bytes(8, 1));
        // Flips the high byte of the CRC, so the body no longer matches its checksum.
        p[8] ^= 0xFF;
        ScriptedPeer::WriteAll(fd, p.data(), static_cast<int>(p.size()));
        const Bytes good = Packet(131, 0, 8, Bytes(8, 2));
        ScriptedPeer::WriteAll(fd, good.data(), static_cast<int>(good.size()));
        Bytes rest(1);
        ScriptedPeer::ReadExact(fd, rest.data(), 1);
    });
    RecordingSession session;
    ASSERT_TRUE(session.Create());
    ASSERT_TRUE(session.Connect("127.0.0.1", static_cast<UINT>(peer.Port()), nullptr, nullptr));
    EXPECT_FALSE(session.ReadPacket(true));
    EXPECT_EQ(session.status.back(), "数据包校验错");
    // The bad packet was read whole, so the next read starts at the good packet's header.
    ASSERT_TRUE(session.ReadPacket(true)) << "the stream stays in step";
    EXPECT_EQ(session.m_InHeader.code, 131);
    session.Close();
}

// Which packets end a wait: the first of the awaited code unless the wait needs
// the last packet or the code's answers come in several packets.
TEST_F(TradeSessionTest, WaitForAnswerRules)
{
    // `flags` are written into byte 2 of each packet.
    struct Case {
        BYTE code;
        bool needLast;
        std::vector<BYTE> flags; // of the packets of `code` the peer sends
        bool result;
        int handled;             // packets of `code` read, and handled, until the wait ended
    };
    // The expected results: for 185 without needLast, the first packet ends the wait and succeeds
    // only if bit 0 is set. With needLast, and for 134 and 210, packets with bit 0 clear keep the
    // wait going until one has it set.
    const Case cases[] = {
        {185, false, {0, 1}, false, 1}, // the first 185 ends the wait, without bit 0
        {185, false, {1}, true, 1},
        {185, true, {2, 2, 3}, true, 3},
        {134, false, {2, 0, 3}, true, 3},
        {210, false, {0, 1}, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.code));
        ScriptedPeer peer([&](int fd) {
            AnswerHello(fd);
            // A code-139 packet goes first in every case, to check that other codes reach OnPacket
            // during a wait.
            const Bytes other = Packet(139, 0, 2, Bytes{0, 1});
            ScriptedPeer::WriteAll(fd, other.data(), static_cast<int>(other.size()));
            for (BYTE f : c.flags) {
                Bytes p = Packet(c.code, 0, 4, Bytes(4, f));
                // Replaces the 1 that Packet put in byte 2 with this case's flag.
                p[2] = f;
                ScriptedPeer::WriteAll(fd, p.data(), static_cast<int>(p.size()));
            }
            Bytes rest(1);
            ScriptedPeer::ReadExact(fd, rest.data(), 1);
        });
        RecordingSession session;
        ASSERT_TRUE(session.Create());
        ASSERT_TRUE(session.Connect("127.0.0.1", static_cast<UINT>(peer.Port()), nullptr, nullptr));
        EXPECT_EQ(session.WaitForAnswer(c.code, c.needLast), c.result);
        ASSERT_FALSE(session.handled.empty());
        EXPECT_EQ(session.handled[0], 139) << "other codes are handled while waiting";
        // Subtracts the leading 139 and counts only the packets of the awaited code.
        EXPECT_EQ(static_cast<int>(session.handled.size()) - 1, c.handled);
        session.Close();
    }
}

} // namespace
