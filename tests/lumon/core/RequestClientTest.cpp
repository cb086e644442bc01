// The request client against the simulated data server over loopback: logins
// (directly, through the balancing server, through a SOCKS5 proxy), time-outs,
// the frame stream and its faults, and the loss of the connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "lumon/core/ProxyLink.h"
#include "platform/win/Process.h"

#include "LinkFixture.h"
#include "tests/support/GbkLiteral.h"
#include "tests/support/OneReadATurn.h"

namespace {

using linktest::Hex;
using linktest::RunLoopUntil;
using linktest::WaitWithoutPumping;
using peer::Messages;
using socktest::PumpUntil;

class RequestClient : public LinkFixture {};

TEST_F(RequestClient, LoginAcceptedOrRefused)
{
    ASSERT_TRUE(server.Start(root, {}));
    WriteServerIni("127.0.0.1", server.data, server.realtime);
    struct Case {
        const char *user, *password;
        int result;
    } cases[] = {{"demo", "demo", 0}, {"locked", "locked", 7}, {"nobody", "x", 1}, {"demo", "wrong", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        frame->rights.clear();
        client = std::make_unique<TNormalClnt>();
        client->SetUser(c.user, c.password);
        ASSERT_EQ(client->ConnectServer(), 1);
        EXPECT_EQ(client->Login(), c.result);
        if (c.result == 0) {
            EXPECT_STREQ(client->GetErrorText(), "");
            EXPECT_EQ(frame->rights.size(), 48u);
            EXPECT_EQ(frame->date, 61208); // yymmdd, the year counted from 2000
            EXPECT_EQ(client->GetServerAddress(), win::inet_addr("127.0.0.1"));
            EXPECT_NE(client->GetLoginValue(), 0u);
            // Logging in again with the value held leaves the frame alone.
            frame->rights.clear();
            EXPECT_EQ(client->Login(), 0);
            EXPECT_TRUE(frame->rights.empty());
        } else {
            EXPECT_GT(std::strlen(client->GetErrorText()), 0u);
            EXPECT_TRUE(frame->rights.empty());
        }
        client.reset();
    }
}

// A login value is good only with the server run that gave it: after a restart
// the server refuses it, and the client keeps the value and the server's text.
TEST_F(RequestClient, LoginValueOfAnEarlierServerRunIsRefused)
{
    ASSERT_TRUE(server.Start(root, {}));
    WriteServerIni("127.0.0.1", server.data, server.realtime);
    client = std::make_unique<TNormalClnt>();
    client->SetUser("demo", "demo");
    ASSERT_EQ(client->ConnectServer(), 1);
    ASSERT_EQ(client->Login(), 0);
    const uint32_t value = client->GetLoginValue();
    peer::DataServer restarted;
    ASSERT_TRUE(restarted.Start(root, {}));
    WriteServerIni("127.0.0.1", restarted.data, restarted.realtime);
    ASSERT_EQ(client->ConnectServer(), 1);
    EXPECT_EQ(client->Login(), 4);
    EXPECT_EQ(std::string(client->GetErrorText()), GbkOf(u8"登录信息无效，请重新登录"));
    EXPECT_EQ(client->GetLoginValue(), value);
}

// The news index belongs to the server recorded as BALADDR. A record that cannot
// be written (another program keeps server.ini locked past the layer's wait) is
// said, the index is kept and the connection goes on; once the record is written,
// the index of the earlier server is emptied.
TEST_F(RequestClient, AServerRecordThatCannotBeWrittenIsSaidAndKeepsTheNewsIndex)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(server.Start(root, {}));
    WriteServerIni("127.0.0.1", server.data, server.realtime);
    const std::string index = DataFile("info/news.ntl");
    fs::create_directories(fs::path(index).parent_path());
    std::ofstream(index, std::ios::binary) << std::string(108 * 3, 'n');
    auto baladdr = [] {
        char held[32] = {};
        win::GetPrivateProfileStringA("Server", "BALADDR", "", held, sizeof held, ".\\server.ini");
        return std::string(held);
    };
    win::RecordMessageBoxes(true);
    int holder = open("server.ini", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    win::ProfileStore::SetLockWait(200);
    client = std::make_unique<TNormalClnt>();
    client->SetUser("demo", "demo");
    EXPECT_EQ(client->ConnectServer(), 1);
    win::ProfileStore::SetLockWait(15000);
    flock(holder, LOCK_UN);
    close(holder);
    EXPECT_EQ(client->Login(), 0);
    auto boxes = win::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, GbkOf(u8"服务器地址无法保存，请检查 server.ini 是否可写!"));
    EXPECT_EQ(fs::file_size(index), 108u * 3);
    EXPECT_EQ(baladdr(), "");

    ASSERT_EQ(client->ConnectServer(), 1);
    EXPECT_EQ(win::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(baladdr(), std::to_string(win::inet_addr("127.0.0.1")));
    EXPECT_EQ(fs::file_size(index), 0u);
}

TEST_F(RequestClient, NameTableLoadsIntoTheMarketAndItsFile)
{
    ASSERT_TRUE(server.Start(root, {"--max-body", "200"}));
    WriteServerIni("127.0.0.1", server.data, server.realtime);
    client = std::make_unique<TNormalClnt>();
    client->SetUser("demo", "demo");
    ASSERT_EQ(client->ConnectServer(), 1);
    ASSERT_EQ(client->Login(), 0);
    TMarketData &sh = *MarketTable.Markets[0];
    const int held = sh.StockCount;
    std::memset(static_cast<void *>(sh.Statics), 0, sizeof(StockStaticRecord) * sh.Capacity);
    // Several frames of six records each make up the table.
    ASSERT_EQ(client->LoadNameTable(0), held);
    EXPECT_EQ(sh.StockCount, held);
    for (int i = 0; i < held; ++i) {
        EXPECT_EQ(sh.Statics[i].Index, i);
        EXPECT_EQ(sh.Statics[i].Market, 0);
    }
    EXPECT_EQ(sh.FindStockByCode("600000"), 5);
    EXPECT_EQ(std::filesystem::file_size(DataFile("sh/nametbl.sh")), size_t(held) * 32);
    EXPECT_EQ(client->LoadNameTable(9), -1);
}

TEST_F(RequestClient, BalancingServerThenDataServer)
{
    // The balancing port is fixed: an address of this test's own.
    const std::string host = "127.0.0." + std::to_string(20 + getpid() % 200);
    ASSERT_TRUE(server.Start(root, {"--balance-port", "6669"}, host));
    WriteServerIni(host, server.data, server.realtime);
    client = std::make_unique<TNormalClnt>();
    client->SetUser("demo", "demo");
    ASSERT_EQ(client->Open(), 1);
    ASSERT_EQ(client->Login(), 0);
    EXPECT_EQ(client->GetServerAddress(), win::inet_addr(host.c_str()));
    ASSERT_EQ(client->ConnectServer(), 1);
    EXPECT_EQ(client->Login(), 0);
    EXPECT_EQ(client->CheckVersion(0), 0);
    ASSERT_EQ(client->StartAsyncEvents(), 1);
    char baladdr[32] = {};
    win::GetPrivateProfileStringA("Server", "BALADDR", "", baladdr, sizeof baladdr, ".\\server.ini");
    EXPECT_EQ(std::string(baladdr), std::to_string(win::inet_addr(host.c_str())));
    ASSERT_EQ(client->RequestStockInfo(0, "000001"), 1);
    ASSERT_TRUE(PumpUntil([&] { return RingIdle() && !Messages(WM_SERVER_DATA).empty(); }));
    EXPECT_EQ(Messages(WM_SERVER_DATA)[0].wParam, 0x660000u);
    EXPECT_EQ(Messages(WM_SERVER_DATA)[0].lParam, win::LPARAM(MakeStockId(0, 0, 0)));
}

TEST_F(RequestClient, ThroughMicrosocks)
{
    ASSERT_TRUE(server.Start(root, {}));
    struct Case {
        const char *name, *socksUser, *socksPassword, *iniUser, *iniPassword;
        int certUser;
        int opened;
    } cases[] = {
        {"no authentication", "", "", "", "", 0, 1},
        {"user and password", "lumo", "s3cret", "lumo", "s3cret", 1, 1},
        {"wrong password", "lumo", "s3cret", "lumo", "wrong", 1, 0},
        {"no method the proxy takes", "lumo", "s3cret", "", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        peer::Socks socks;
        ASSERT_TRUE(socks.Start(c.socksUser, c.socksPassword));
        WriteServerIni("127.0.0.1", server.data, server.realtime,
                       "UseProxy=1\r\nAddress=127.0.0.1\r\nPort=" + std::to_string(socks.port) +
                           "\r\nUserName=" + c.iniUser + "\r\nPassword=" + c.iniPassword +
                           "\r\nCertUser=" + std::to_string(c.certUser) + "\r\n");
        client = std::make_unique<TNormalClnt>();
        client->SetUser("demo", "demo");
        ASSERT_EQ(client->ConnectServer(), c.opened);
        if (c.opened) {
            EXPECT_EQ(client->Login(), 0);
        }
        client.reset();
    }
}

// A proxy that answers each read from the client with the next scripted reply,
// each reply written in the pieces given.
class ScriptedProxy {
public:
    explicit ScriptedProxy(std::vector<std::vector<std::string>> replies) : replies_(std::move(replies))
    {
        listener_ = ::socket(AF_INET, ::SOCK_STREAM, 0);
        ::sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<::sockaddr *>(&sa), sizeof sa);
        ::listen(listener_, 1);
        socklen_t len = sizeof sa;
        ::getsockname(listener_, reinterpret_cast<::sockaddr *>(&sa), &len);
        port = ::ntohs(sa.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~ScriptedProxy()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    uint16_t port = 0;

private:
    void Run()
    {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1)
            return;
        int conn = ::accept(listener_, nullptr, nullptr);
        for (const std::vector<std::string> &reply : replies_) {
            pollfd q{conn, POLLIN, 0};
            char buffer[512];
            if (::poll(&q, 1, 5000) != 1 || ::recv(conn, buffer, sizeof buffer, 0) <= 0)
                break;
            for (const std::string &piece : reply) {
                (void)::send(conn, piece.data(), piece.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        while (!stop_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(conn);
    }
    std::vector<std::vector<std::string>> replies_;
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

TEST_F(RequestClient, ProxyFailuresAndLongReplies)
{
    // A refused login frame after the proxy's reply shows that the reply was
    // read to its end and the stream starts clean.
    const std::string refusal = B({0x40, 2, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 9, 'n', 0});
    const std::string domainReply = B({5, 0, 0, 3, 9}) + "localhost" + B({0, 80});
    struct Case {
        const char *name;
        int certUser;
        std::vector<std::vector<std::string>> replies;
        int opened;
        bool silent;
    } cases[] = {
        {"method refused", 0, {{B({5, 0xFF})}}, 0, false},
        {"not SOCKS5", 0, {{B({4, 0})}}, 0, false},
        {"authentication refused", 1, {{B({5, 2})}, {B({1, 1})}}, 0, false},
        {"connection refused", 0, {{B({5, 0})}, {B({5, 5, 0, 1, 0, 0, 0, 0, 0, 0})}}, 0, false},
        {"reply by name, split", 0, {{B({5}), B({0})}, {domainReply.substr(0, 3), domainReply.substr(3) + refusal}}, 1,
         false},
        {"silent", 0, {}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProxy proxy(c.replies);
        WriteServerIni("127.0.0.1", 6666, 6668,
                       "UseProxy=1\r\nAddress=127.0.0.1\r\nPort=" + std::to_string(proxy.port) +
                           "\r\nUserName=u\r\nPassword=p\r\nCertUser=" + std::to_string(c.certUser) + "\r\n");
        if (c.silent)
            win::SetTestClock(1165536000000, 1000000);
        client = std::make_unique<TNormalClnt>();
        const auto start = std::chrono::steady_clock::now();
        const win::ULONGLONG clockStart = win::MonotonicNowMs();
        EXPECT_EQ(client->ConnectServer(), c.opened);
        if (c.silent) {
            // A silent proxy is given up once the link's time-out has passed on
            // the layer's clock, which the test moves (not the machine's).
            EXPECT_GE(win::MonotonicNowMs() - clockStart, kLinkTimeoutMs);
        } else {
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        }
        if (c.opened) {
            EXPECT_EQ(client->Login(), 9);
        }
        win::ClearTestClock();
        client.reset();
    }
}

TEST_F(RequestClient, VersionCheckOffersTheUpdate)
{
    ASSERT_TRUE(server.Start(root, {"--program-version", "5"}));
    {
        std::ofstream updater(root + "/bin/update.exe");
        updater << "#!/bin/sh\n";
    }
    std::filesystem::permissions(root + "/bin/update.exe", std::filesystem::perms::owner_all);
    struct Case {
        const char *name, *localVersion;
        int answer, result, notices;
        size_t launches;
    } cases[] = {
        {"no version file, update now", nullptr, 1, 1, 1, 1},
        {"newer here", "7", 1, 0, 0, 0},
        {"older here, later", "3", 2, 0, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root + "/bin/version.txt");
        if (c.localVersion)
            std::ofstream(root + "/bin/version.txt") << c.localVersion;
        frame->updateAnswer = c.answer;
        frame->noticesShown = 0;
        peer::Inbox().clear();
        win::RecordLaunches(true);
        ASSERT_TRUE(ConnectDirect());
        EXPECT_EQ(client->CheckVersion(frame->pane), c.result);
        EXPECT_EQ(frame->noticesShown, c.notices);
        const auto launches = win::RecordedLaunches();
        ASSERT_EQ(launches.size(), c.launches);
        if (c.launches) {
            EXPECT_NE(launches[0].program.find("update.exe"), std::string::npos);
        }
        EXPECT_EQ(Messages(WM_LOGIN_VERSION).size(), 1u);
        win::RecordLaunches(false);
        // The quit the update posts ends the message loop once.
        if (c.result == 1) {
            win::MSG msg;
            while (win::PeekMessageA(&msg, 0, 0, 0, win::PM_REMOVE) && msg.message != win::WM_QUIT)
                win::DispatchMessageA(&msg);
        }
        client.reset();
    }
}

TEST_F(RequestClient, SilentServerTimesOut)
{
    ASSERT_TRUE(server.Start(root, {"--silent"}));
    WriteServerIni("127.0.0.1", server.data, server.realtime);
    client = std::make_unique<TNormalClnt>();
    ASSERT_EQ(client->ConnectServer(), 1);
    win::SetTestClock(1165536000000, 1000000);
    const win::ULONGLONG clockStart = win::MonotonicNowMs();
    EXPECT_EQ(client->Login(), 15);
    // Given up once the link's time-out has passed on the layer's clock, which the
    // test moves (not the machine's, which a loaded machine would stretch).
    EXPECT_GE(win::MonotonicNowMs() - clockStart, kLinkTimeoutMs);
    EXPECT_FALSE(client->IsConnected());
    win::ClearTestClock();
}

// A link that breaks in the middle of the login's answer fails the login at
// once, whether the server closed it or reset it: neither waits out the
// link's time-out.
TEST_F(RequestClient, ALinkBrokenInTheLoginAnswerFailsAtOnce)
{
    ASSERT_TRUE(server.Start(root, {}));
    WriteServerIni("127.0.0.1", server.data, server.realtime);
    win::RecordMessageBoxes(true);
    for (const char *kind : {"close", "reset"}) {
        SCOPED_TRACE(kind);
        // Ten bytes of the head and three of the body go out, then the link ends.
        server.Command(std::string(R"({"cmd": "fault", "fault": ")") + kind + R"(", "on": 3, "send": 13})");
        client = std::make_unique<TNormalClnt>();
        client->SetUser("demo", "demo");
        ASSERT_EQ(client->ConnectServer(), 1);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client->Login(), 15);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLinkTimeoutMs / 2));
        EXPECT_FALSE(client->IsConnected());
        client.reset();
    }
}

// A lost link is reported to the frame, once; while the frame's question about
// an outage is pending, the loss is part of that outage: no second question,
// nothing posted (the answer reconnects or drops both clients).
TEST_F(RequestClient, ConnectionLossReachesTheFrame)
{
    constexpr win::UINT kMarker = 2991;
    struct Case {
        const char *name;
        bool reset, faultPending;
        std::vector<win::UINT> messages;
    } cases[] = {
        {"closed", false, false, {WM_NETWORK_FAULT, kMarker}},
        {"reset", true, false, {WM_NETWORK_FAULT, kMarker}},
        {"closed while the question is pending", false, true, {kMarker}},
        {"reset while the question is pending", true, true, {kMarker}},
    };
    ASSERT_TRUE(server.Start(root, {}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        peer::Inbox().clear();
        frame->faultPending = c.faultPending;
        win::RecordMessageBoxes(true);
        win::ScriptMessageBoxAnswers({win::IDYES});
        ASSERT_TRUE(ConnectDirect());
        server.Command(std::string("{\"cmd\": \"close\", \"reset\": ") + (c.reset ? "true" : "false") + "}");
        ASSERT_TRUE(PumpUntil([&] { return !client->IsConnected(); }));
        // Whatever the loss posted comes before a marker posted after it.
        win::PostMessageA(frame->frame, kMarker, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return !Messages(kMarker).empty(); }));
        std::vector<win::UINT> got;
        for (const peer::Received &r : peer::Inbox())
            got.push_back(r.msg);
        EXPECT_EQ(got, c.messages);
        EXPECT_TRUE(win::ShownMessageBoxes().empty());
        client.reset();
    }
}

// A server answering without pause cannot hold the window: what has arrived is
// read and dispatched a turn at a time, the messages posted meanwhile are
// handled between the turns, and every answer arrives, in order.
TEST_F(RequestClient, AFloodOfAnswersIsReadATurnAtATime)
{
    testsupport::OneReadATurn oneReadATurn;
    constexpr win::UINT kMarker = 2991;
    // Statistics answers of one frame each, with no records: each posts 2624.
    constexpr int kAnswers = 4000;
    std::string stream;
    for (int i = 0; i < kAnswers; ++i)
        stream += Hex({0x40, kFrameStatistics, 1, 0, 0, 0, 1, 0, 0, 0, 0});
    const win::u_long total = win::u_long(stream.size() / 2);
    ASSERT_GT(total, win::u_long(4 * TNormalClnt::kReceiveSize));
    ASSERT_TRUE(server.Start(root, {}));
    ASSERT_TRUE(ConnectDirect());
    peer::Inbox().clear();
    bool marked = false;
    peer::OnRecorded() = [&](const peer::Received &r) {
        if (r.msg == WM_SERVER_DATA && r.wParam == 0x90000 && !marked) {
            marked = true;
            win::PostMessageA(frame->frame, kMarker, 0, 0);
        }
    };
    // In pieces of whole answers, as the server takes commands of a bounded length.
    for (size_t at = 0; at < stream.size(); at += 22 * 900)
        server.Command(R"({"cmd": "send", "listener": "data", "hex": ")" + stream.substr(at, 22 * 900) + R"("})");
    // Every answer waits in the socket before the client reads any of them.
    ASSERT_TRUE(WaitWithoutPumping([&] {
        win::u_long waiting = 0;
        win::ioctlsocket(client->GetHandle(), win::FIONREAD, &waiting);
        return waiting >= total;
    }));
    auto answered = [] {
        size_t n = 0;
        for (const peer::Received &r : Messages(WM_SERVER_DATA))
            n += r.wParam == 0x90000;
        return n;
    };
    ASSERT_TRUE(RunLoopUntil([&] { return answered() >= size_t(kAnswers); }));
    const std::vector<peer::Received> &inbox = peer::Inbox();
    size_t marker = inbox.size(), lastAnswer = 0, answers = 0;
    for (size_t i = 0; i < inbox.size(); ++i) {
        if (inbox[i].msg == WM_SERVER_DATA && inbox[i].wParam == 0x90000) {
            ++answers;
            lastAnswer = i;
        } else if (inbox[i].msg == kMarker && marker == inbox.size()) {
            marker = i;
        }
    }
    EXPECT_EQ(answers, size_t(kAnswers));
    EXPECT_LT(marker, lastAnswer) << "every answer was read in one turn";
    EXPECT_TRUE(client->IsConnected());
}

} // namespace
