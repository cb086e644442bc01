// The link to the simulated data server over loopback: a client socket of the
// pool logs in on a blocking socket, then switches to notifications; the request
// ring sends its frames through it, the answers are expanded with the WMC15
// decoder (the server compresses every body) and complete the requests in order.
// The server's log shows the request frames byte for byte.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/MiniJson.h"
#include "SocketTestSupport.h"
#include "lumon/core/DataRequest.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/LClient.h"
#include "lumon/core/LCompress.h"
#include "lumon/core/LSocketPool.h"
#include "lumon/core/RequestRing.h"
#include "tests/support/DataServerPeer.h"
#include "tests/support/Patience.h"

namespace {

namespace fs = std::filesystem;
using namespace socktest;

// Each byte becomes two lowercase hex digits, high nibble first, so the bytes 0x0A, 0xFF give
// "0aff"; the result is compared as text with the server log's "hex" field, so case and digit
// order must match it.
std::string FrameHex(const uint8_t *p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The request connection as the tests drive it: frames in a buffer, bodies
// expanded when flagged, the last frame of each answer completing its request.
class LinkClient : public LClient {
public:
    // One frame as the link keeps it: the 10-byte head copied raw, and a body that holds the
    // expanded bytes once Expand has run on a compressed frame.
    struct Frame {
        FRAME_HEAD head;
        std::vector<uint8_t> body;
    };

    // The ring is held by reference and must outlive the client, since OnReceive calls
    // CompleteRequest on it when the last frame of an answer arrives.
    explicit LinkClient(RequestRing &ring) : ring_(ring) {}

    // Reads one whole frame on the blocking socket.
    bool ReadFrame(Frame &frame)
    {
        // The head is exactly 10 bytes on the wire and is copied as is into FRAME_HEAD, so
        // wDataSize, Compressed and the frame counters are read straight from those bytes.
        uint8_t head[10];
        if (!ReadExact(head, 10))
            return false;
        std::memcpy(&frame.head, head, 10);
        // wDataSize is the body length as sent, still compressed when flagged; a zero size reads
        // no body. The read fails if the socket ends before every byte arrives or if the body does
        // not expand.
        frame.body.resize(frame.head.wDataSize);
        return ReadExact(frame.body.data(), int(frame.body.size())) && Expand(frame);
    }

    // Notifications from now on, as the request client switches them on after login.
    bool StartNotifications()
    {
        // m_Notify is set before the window messages are asked for; from here on data arrive
        // through OnReceive and the blocking ReadFrame is not used again.
        m_Notify = 1;
        return win::WSAAsyncSelect(m_hSocket, LSocketPool::GetWindow(), kSocketMessage,
                                   win::FD_READ | win::FD_CONNECT | win::FD_CLOSE) == 0;
    }

    void OnReceive() override
    {
        // Everything the socket holds is drained into pending_ first, then whole frames are cut
        // off its front; a frame whose body is still partial stays in pending_ for the next call,
        // so an answer split at any byte is rebuilt.
        char buffer[8192];
        int n;
        while ((n = Receive(buffer, sizeof buffer)) > 0)
            pending_.insert(pending_.end(), buffer, buffer + n);
        while (pending_.size() >= 10) {
            Frame frame;
            std::memcpy(&frame.head, pending_.data(), 10);
            // Example: a head giving wDataSize 300 needs 310 bytes, so with 250 pending the loop
            // stops and keeps the partial frame.
            if (pending_.size() < 10u + frame.head.wDataSize)
                break;
            frame.body.assign(pending_.begin() + 10, pending_.begin() + 10 + frame.head.wDataSize);
            pending_.erase(pending_.begin(), pending_.begin() + 10 + frame.head.wDataSize);
            // A body that fails to expand is counted in badBodies and dropped, yet it still
            // completes its request below when it is the last frame.
            if (Expand(frame))
                frames.push_back(frame);
            // FrameIndex counts from 0, so with FrameCount 3 the frame with index 2 completes the
            // request; a FrameCount of 0 completes on the first frame.
            if (frame.head.FrameIndex + 1 >= frame.head.FrameCount)
                ring_.CompleteRequest(frame.head);
        }
    }
    void OnClose() override
    {
        // The pump loops watch this flag so that a server that drops the link ends the wait at
        // once instead of after the full patience.
        closed = true;
        LClient::OnClose();
    }

    std::vector<Frame> frames;
    int compressedBodies = 0;
    int badBodies = 0;
    bool closed = false;

private:
    // Receive may return fewer bytes than asked, so the loop repeats until n bytes are in; a
    // return below 1 means a closed or failed socket and fails the read.
    bool ReadExact(uint8_t *p, int n)
    {
        for (int got = 0; got < n;) {
            int r = Receive(p + got, n - got);
            if (r < 1)
                return false;
            got += r;
        }
        return true;
    }

    // Uncompressed frames pass unchanged. A compressed body is decoded into a 16384-byte buffer,
    // the body is replaced by the first length bytes, and the body size is passed to the decoder
    // as a 16-bit value.
    bool Expand(Frame &frame)
    {
        if (!frame.head.Compressed)
            return true;
        ++compressedBodies;
        std::vector<uint8_t> out(16384);
        uint16_t length = 0;
        if (lzw_.Decompress(frame.body.data(), uint16_t(frame.body.size()), out.data(), 16384, &length) !=
            LCompress::kOk) {
            ++badBodies;
            return false;
        }
        out.resize(length);
        frame.body = out;
        return true;
    }

    RequestRing &ring_;
    LCompress lzw_;
    std::vector<char> pending_;
};

// The frame's side: the ring's requests go out on the link.
class LinkFrame : public TFrameServices {
public:
    explicit LinkFrame(LinkClient &link) : link_(link) {}
    bool RequestNameTable(int) override { return false; }
    // The ring's request is turned into a wire frame; when the builder gives size 0 nothing is
    // sent and 0 goes back to the ring, otherwise the ring gets what Send returns.
    int SendDataRequest(const DataRequest &request) override
    {
        uint8_t frame[kMaxRequestFrame];
        int n = BuildRequestFrame(request, frame);
        return n ? link_.Send(frame, n, 100) : 0;
    }

private:
    LinkClient &link_;
};

// Starts from a zeroed request; strncpy pads a short code with zeros but leaves a code that fills
// the whole field without a terminator.
DataRequest LinkReq(int type, int subKind, const char *code, int32_t first = 0, int32_t second = 0)
{
    DataRequest r{};
    r.Type = type;
    r.SubKind = subKind;
    r.Four = 4;
    std::strncpy(r.Code, code, sizeof r.Code);
    r.First = first;
    r.Second = second;
    return r;
}

class DataServerLinkTest : public ::testing::Test {
protected:
    // Each test removes any dslink tree left from an earlier run and builds a fresh install with
    // mkinstall.py; the server is later started on that tree and told to log into frames.log.
    void SetUp() override
    {
        EnsureGui();
        pool = std::make_unique<LSocketPool>();
        root = (fs::current_path() / "dslink").string();
        fs::remove_all(root);
        std::string command = "/usr/bin/python3 '" + (peer::Repo() / "tools" / "mkinstall.py").string() + "' '" + root +
                              "' --no-registry > mkinstall.log 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        logPath = (fs::current_path() / "frames.log").string();
    }
    void TearDown() override
    {
        // MFrame points at a LinkFrame on the test's stack, which is gone by TearDown, so it is
        // cleared before the pool is destroyed.
        MFrame = nullptr;
        pool.reset();
    }

    // The request frames the server logged, as hex.
    std::vector<std::string> LoggedFrames() const
    {
        std::vector<std::string> frames;
        // Only lines from the data listener are kept, in log order, so the list lines up with the
        // frames this client sent.
        for (const Json &j : Json::LogLines(logPath)) {
            if (j["listener"].text == "data")
                frames.push_back(j["hex"].text);
        }
        return frames;
    }

    std::unique_ptr<LSocketPool> pool;
    std::string root;
    std::string logPath;
};

TEST_F(DataServerLinkTest, RequestsGoOutAndCompressedAnswersComeBackInOrder)
{
    peer::DataServer server;
    // With compression always on, every answer body comes back compressed, which is why
    // compressedBodies must end above zero.
    ASSERT_TRUE(server.Start(root, {"--log", logPath, "--compress", "always"}));

    RequestRing ring;
    LinkClient link(ring);
    LinkFrame frame(link);
    MFrame = &frame;
    link.Attach();
    ASSERT_EQ(link.Create(LSocket::kStream, 0), 1);
    ASSERT_EQ(link.Connect("127.0.0.1", server.data), 1);

    // Login on the blocking socket.
    uint8_t login[80];
    // The login is sent and its answer read while the socket still blocks; notifications start
    // only afterwards, so the login answer never reaches OnReceive.
    int n = BuildLoginFrame("demo", "demo", 0, login);
    ASSERT_EQ(link.Send(login, n, 100), n);
    LinkClient::Frame answer;
    ASSERT_TRUE(link.ReadFrame(answer));
    ASSERT_EQ(answer.head.Type, kFrameLogin);
    ASSERT_GE(answer.body.size(), 58u);
    ASSERT_TRUE(link.StartNotifications());

    const std::vector<DataRequest> requests = {
        LinkReq(kRequestStockInfo, 0, "000001"),
        LinkReq(kRequestDayHistory, 8, "000001"),
        LinkReq(kRequestBaseText, 0, "000001"),
        LinkReq(kRequestSystemMessages, 0, ""),
        LinkReq(kRequestMinuteHistory, 0, "600000"),
    };
    for (const DataRequest &r : requests)
        EXPECT_EQ(ring.QueueRequest(r), 1);
    // Five requests are queued but only two are in flight at once; the others wait and go out as
    // earlier answers complete.
    EXPECT_EQ(ring.InFlightCount(), 2);
    // Pumping runs the window messages that drive OnReceive; the wait ends when the ring has
    // nothing in flight or waiting, or the server closed the link.
    ASSERT_TRUE(PumpUntil([&] { return ring.InFlightCount() + ring.WaitingCount() == 0 || link.closed; }, testsupport::kPatienceMs));
    EXPECT_FALSE(link.closed);
    EXPECT_EQ(ring.HistoryCount(), int(requests.size()));
    EXPECT_EQ(link.badBodies, 0);
    EXPECT_GT(link.compressedBodies, 0);

    // The answers arrive in request order, each expanded in full.
    std::vector<int> types;
    // Runs of frames of one type are folded into one entry, so a multi-frame answer counts once
    // and the list shows the order of answers.
    for (const LinkClient::Frame &f : link.frames)
        if (types.empty() || types.back() != f.head.Type)
            types.push_back(f.head.Type);
    EXPECT_EQ(types, (std::vector<int>{kFrameStockInfo, kFrameHistory, kFrameBaseText, kFrameSystemMessages,
                                       kFrameHistory}));
    const LinkClient::Frame &info = link.frames.front();
    ASSERT_EQ(info.body.size(), 253u);
    EXPECT_EQ(info.body[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&info.body[1])), "000001");
    for (const LinkClient::Frame &f : link.frames) {
        if (f.head.Type != kFrameHistory)
            continue;
        ASSERT_GE(f.body.size(), 14u);
        std::string code(reinterpret_cast<const char *>(&f.body[2]));
        // The first body byte carries the request's sub kind: 8 marks the day history of 000001,
        // anything else the minute history of 600000.
        EXPECT_TRUE(code == (f.body[0] == 8 ? "000001" : "600000")) << code;
        // After the 14-byte head of a history body come whole 32-byte records; any remainder means
        // a body cut short or badly expanded.
        EXPECT_EQ((f.body.size() - 14) % 32, 0u);
    }

    // The server received exactly the frames the builders made.
    std::vector<std::string> expected = {FrameHex(login, size_t(n))};
    for (const DataRequest &r : requests) {
        uint8_t bytes[kMaxRequestFrame];
        int size = BuildRequestFrame(r, bytes);
        expected.push_back(FrameHex(bytes, size_t(size)));
    }
    // The log is written by the server process, so it is polled until it holds at least as many
    // data frames, and only then compared in full.
    ASSERT_TRUE(PumpUntil([&] { return LoggedFrames().size() >= expected.size(); }, testsupport::kPatienceMs));
    EXPECT_EQ(LoggedFrames(), expected);
}

// Coalesced answers with large bodies are read by the request client itself
// (FrameDispatcher.StreamFaultsLoseNoAnswer), whose receive buffer has its limit.
TEST_F(DataServerLinkTest, AnswersSplitAtAnyByteStillExpand)
{
    struct Case {
        const char *name;
        std::vector<std::string> options;
    };
    // As byte offsets, 1 and 9 fall inside the 10-byte head, 10 and 11 just past it, and 200
    // inside a body.
    const Case cases[] = {
        {"split", {"--compress", "always", "--split-at", "1,9,10,11,200"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        peer::DataServer server;
        std::vector<std::string> options = {"--log", logPath};
        options.insert(options.end(), c.options.begin(), c.options.end());
        ASSERT_TRUE(server.Start(root, options));
        RequestRing ring;
        LinkClient link(ring);
        LinkFrame frame(link);
        MFrame = &frame;
        link.Attach();
        ASSERT_EQ(link.Create(LSocket::kStream, 0), 1);
        ASSERT_EQ(link.Connect("127.0.0.1", server.data), 1);
        uint8_t login[80];
        int n = BuildLoginFrame("demo", "demo", 0, login);
        ASSERT_EQ(link.Send(login, n, 100), n);
        LinkClient::Frame answer;
        ASSERT_TRUE(link.ReadFrame(answer));
        ASSERT_TRUE(link.StartNotifications());
        ring.QueueRequest(LinkReq(kRequestDayHistory, 8, "000001"));
        ring.QueueRequest(LinkReq(kRequestMinuteHistory, 0, "600036"));
        ring.QueueRequest(LinkReq(kRequestBaseText, 0, "000001"));
        ASSERT_TRUE(
            PumpUntil([&] { return ring.InFlightCount() + ring.WaitingCount() == 0 || link.closed; }, testsupport::kPatienceMs));
        EXPECT_EQ(link.badBodies, 0);
        EXPECT_GT(link.compressedBodies, 0);
        EXPECT_EQ(ring.HistoryCount(), 3);
        // The LinkFrame of this case goes out of scope at the end of each pass, so MFrame is
        // cleared before the next case.
        MFrame = nullptr;
    }
}

} // namespace
