// The frame's data connection against the simulated data server: the login
// through the balancing server, quiet reconnection after the server drops the
// link, the question when it stays down and the re-login it leads to, the
// updater started from the new-version notice, a start that fails on the login
// thread, and the chat client's command line.
#include <unistd.h>

#include <chrono>
#include <thread>

#include "lumon/core/Alarm.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/core/TRealDataClnt.h"
#include "lumon/shell/NoticeForm.h"
#include "platform/forms/TMenuItem.h"
#include "platform/win/Time.h"
#include "tests/lumon/shell/FrameFixture.h"
#include "tests/support/Patience.h"
#include "tests/support/PeerProcess.h"

using namespace win;
using namespace framefixture;

namespace {

class FrameConnectionTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        log_ = (root / "server.log").string();
    }
    void TearDown() override
    {
        ClearTestClock();
        FrameTest::TearDown();
    }
    bool StartServer(peer::DataServer &server, std::vector<std::string> extra = {},
                     const std::string &host = "127.0.0.1")
    {
        extra.insert(extra.end(), {"--log", log_});
        return server.Start(root.string(), extra, host);
    }
    static void LogInAsDemo(TClientRight *dialog)
    {
        dialog->Edit1->Text = "demo";
        dialog->Edit2->Text = "demo";
        dialog->Button1->Click();
    }
    // The listeners of the logged login frames, in order.
    std::vector<std::string> Logins() const
    {
        std::vector<std::string> out;
        for (const Json &j : Json::LogLines(log_)) {
            if (j["type"].Int() == 3)
                out.push_back(j["listener"].text);
        }
        return out;
    }
    // Logged in directly, with the alarm thread stopped (its pauses would move
    // the test clock) and the test clock set.
    void StartOnline(peer::DataServer &server)
    {
        UseServer(server);
        Start(LogInAsDemo);
        ASSERT_EQ(frame->GetConnectionState(), 3);
        ASSERT_NE(frame->Alarms, nullptr);
        StopAlarmThread();
        SetTestClock(1700000000000LL, 100000);
    }

    std::string log_;
};

TEST_F(FrameConnectionTest, BalancingLoginComesBeforeTheDataLogin)
{
    peer::DataServer server;
    const std::string host = "127.0.0." + std::to_string(30 + getpid() % 200);
    ASSERT_TRUE(StartServer(server, {"--balance-port", "6669"}, host));
    WritePrivateProfileStringA("RIGHT", "svraddr0", host.c_str(), ".\\server.ini");
    WritePrivateProfileStringA("Server", "Address", host.c_str(), ".\\server.ini");
    UseServer(server);
    WritePrivateProfileStringA("Server", "NoJH", "0", ".\\server.ini");
    Start(LogInAsDemo);
    ASSERT_EQ(frame->StartAborted, 0);
    EXPECT_EQ(Logins(), (std::vector<std::string>{"balance", "data"}));
    EXPECT_EQ(frame->GetConnectionState(), 3);
    // Online, the connect item offers to disconnect.
    frame->N1->Click();
    EXPECT_EQ(std::string(AnsiString(frame->C1->Caption).c_str()), "断开连接(&D)");
}

TEST_F(FrameConnectionTest, TheFirstLoginKeepsTheNewsIndexOfTheInstallation)
{
    const fs::path index = root / "data" / "info" / "news.ntl";
    const std::string before = ReadFile(index);
    ASSERT_FALSE(before.empty());
    peer::DataServer server;
    ASSERT_TRUE(StartServer(server));
    StartOnline(server);
    // The index names the server the installation was made for: the news it
    // holds stays (a news flash of the login may add to it).
    EXPECT_EQ(ReadFile(index).substr(0, before.size()), before);
}

TEST_F(FrameConnectionTest, QuietRetriesReconnectAfterTheServerClosesTheLink)
{
    peer::DataServer server;
    ASSERT_TRUE(StartServer(server));
    StartOnline(server);
    ASSERT_EQ(Logins().size(), 1u);
    server.Command(R"({"cmd": "close", "listener": "data"})");
    server.Command(R"({"cmd": "close", "listener": "realtime"})");
    // Both clients report the fault; the frame logs in again on its own, well
    // inside the quiet 20 s (the test clock stands still).
    ASSERT_TRUE(testsupport::PumpUntil(
        App(), [&] { return Logins().size() == 2 && MainFrame()->GetConnectionState() == 3; }, testsupport::kPatienceMs))
        << Logins().size() << " logins, state " << frame->GetConnectionState();
    EXPECT_EQ(ShownMessageBoxes().size(), 0u);
    EXPECT_FALSE(frame->FaultPending());
    EXPECT_EQ(FaultStartTick, 0u);
    // The server sees both links again. The frame's messages are served while
    // waiting: the clients finish their links from its loop.
    size_t links = 0;
    testsupport::PumpUntil(
        App(),
        [&] {
            links = server.Command(R"({"cmd": "status"})")["connections"].size();
            if (links != 2)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return links == 2;
        },
        testsupport::kPatienceMs);
    EXPECT_EQ(links, 2u);
}

TEST_F(FrameConnectionTest, YesToTheFaultQuestionReopensTheLoginWithoutOfflineBrowsing)
{
    auto server = std::make_unique<peer::DataServer>();
    ASSERT_TRUE(StartServer(*server));
    StartOnline(*server);
    server.reset();
    ASSERT_TRUE(testsupport::PumpUntil(App(), [] { return BothClientsDown(); }, testsupport::kPatienceMs));
    ScriptMessageBoxAnswers({IDYES});
    SendMessageA(frame->Handle, WM_NETWORK_FAULT, 0, 0);
    AdvanceTestClock(25000);

    bool seen = false, offlineShown = true, reconnectMode = false;
    std::string exitCaption;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TClientRight *dialog = frame ? OpenDialog(frame) : nullptr;
        if (!dialog || !dialog->Modal() || seen)
            return;
        seen = true;
        offlineShown = dialog->Button3->Visible;
        exitCaption = AnsiString(dialog->Button2->Caption).c_str();
        reconnectMode = frame->LoginReconnect;
        dialog->Button2->Click();
    });
    watch.start(5);
    SendMessageA(frame->Handle, WM_NETWORK_FAULT, 0, 0);
    ASSERT_EQ(ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(ShownMessageBoxes()[0].text, "网络故障，请检查您的网络，是否重新连接？  ");
    // Yes posts the re-login.
    ASSERT_TRUE(testsupport::PumpUntil(App(), [&] { return seen && !frame->LoginOpen; }, testsupport::kPatienceMs));
    watch.stop();
    EXPECT_TRUE(reconnectMode);
    EXPECT_FALSE(offlineShown);
    EXPECT_EQ(exitCaption, "取      消");
    // Cancelled: no clients, the frame runs on, and a new outage may ask again.
    EXPECT_EQ(RequestClient, nullptr);
    EXPECT_EQ(RealTimeClient, nullptr);
    EXPECT_FALSE(frame->FaultPending());
    EXPECT_EQ(frame->StartAborted, 0);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// One outage of both links is one question. The data link goes first and the
// server takes no login on it; while the question about it is open, the
// real-time link breaks too: its fault joins the question rather than asking
// again, and 是 opens one login, which brings both links back.
TEST_F(FrameConnectionTest, AnOutageOfBothLinksAsksOneQuestion)
{
    peer::DataServer server;
    ASSERT_TRUE(StartServer(server));
    StartOnline(server);
    const Json refuse = server.Command(R"({"cmd": "fault", "fault": "close", "listener": "data", "count": 0})");
    ASSERT_TRUE(refuse["ok"].boolean);
    server.Command(R"({"cmd": "close", "listener": "data"})");
    ASSERT_TRUE(testsupport::PumpUntil(App(), [] { return (MainFrame()->GetConnectionState() & 1) == 0; },
                                       testsupport::kPatienceMs));
    ASSERT_EQ(frame->GetConnectionState(), 2);

    auto isQuestion = [](const ShownMessageBox &box) {
        return box.text.rfind("网络故障，请检查您的网络，是否重新连接？", 0) == 0;
    };
    int questions = 0;
    WhileMessageBoxShown([&](const ShownMessageBox &box) {
        if (!isQuestion(box) || ++questions > 1)
            return;
        // While the first question is open, the real-time link breaks as well
        // and the server takes logins again.
        server.Command(R"({"cmd": "clear"})");
        server.Command(R"({"cmd": "close", "listener": "realtime"})");
        testsupport::PumpUntil(App(), [] { return MainFrame()->GetConnectionState() == 0; },
                               testsupport::kPatienceMs);
    });
    ScriptMessageBoxAnswers({IDYES, IDYES});
    int logins = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (int i = 0; frame && i < frame->ComponentCount(); ++i) {
            auto *dialog = dynamic_cast<TClientRight *>(frame->Components(i));
            if (!dialog || !dialog->Modal() || dialog->Tag == 1)
                continue;
            dialog->Tag = 1;
            // A second login over the first is counted and cancelled.
            if (++logins == 1)
                LogInAsDemo(dialog);
            else
                dialog->Button2->Click();
            return;
        }
    });
    watch.start(5);
    // Quiet retries first; past 20 s of the outage, the question.
    SendMessageA(frame->Handle, WM_NETWORK_FAULT, 0, 0);
    AdvanceTestClock(25000);
    SendMessageA(frame->Handle, WM_NETWORK_FAULT, 0, 0);
    ASSERT_TRUE(testsupport::PumpUntil(
        App(), [&] { return questions > 0 && !frame->LoginOpen && frame->GetConnectionState() == 3; },
        testsupport::kPatienceMs))
        << questions << " questions, " << logins << " logins, state " << frame->GetConnectionState();
    watch.stop();
    WhileMessageBoxShown(nullptr);
    int asked = 0;
    for (const ShownMessageBox &box : ShownMessageBoxes())
        asked += isQuestion(box);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(logins, 1);
    // No second reconnection waits to open another login over the restored links.
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, frame->Handle, WM_RECONNECT, WM_RECONNECT, PM_NOREMOVE));
    EXPECT_FALSE(frame->FaultPending());
}

TEST_F(FrameConnectionTest, ClientsDroppedFromABoxOfTheReconnectionGoOnlyWhenItEnds)
{
    // The quiet re-login reads an answer too big for its buffer: "网络故障，请检查
    // 您的网络！" comes up inside the request client's login. The box's loop
    // delivers a drop of the clients (a fault question answered No); the
    // reconnection, the client under the box among it, ends first, then the
    // clients go.
    peer::DataServer server;
    ASSERT_TRUE(StartServer(server));
    StartOnline(server);
    server.Command(R"({"cmd": "fault", "fault": "oversize", "listener": "data", "count": 0})");
    bool dropped = false;
    WhileMessageBoxShown([&](const ShownMessageBox &box) {
        if (box.text != "网络故障，请检查您的网络！" || dropped)
            return;
        dropped = true;
        // Handled now, as the box's loop would handle it posted.
        SendMessageA(frame->Handle, WM_DROP_CLIENTS, 0, 0);
    });
    server.Command(R"({"cmd": "close", "listener": "data"})");
    server.Command(R"({"cmd": "close", "listener": "realtime"})");
    ASSERT_TRUE(testsupport::PumpUntil(App(), [&] { return dropped && RequestClient == nullptr; }, testsupport::kPatienceMs));
    WhileMessageBoxShown(nullptr);
    EXPECT_EQ(RealTimeClient, nullptr);
    EXPECT_FALSE(frame->FaultPending());
    EXPECT_EQ(frame->StartAborted, 0);
}

TEST_F(FrameConnectionTest, UpdateNowStartsTheUpdaterAndEndsTheStart)
{
    std::ofstream(root / "bin" / "update.exe") << "#!/bin/sh\n";
    fs::permissions(root / "bin" / "update.exe", fs::perms::owner_all);
    peer::DataServer server;
    ASSERT_TRUE(StartServer(server, {"--program-version", "2000"}));
    UseServer(server);
    std::string before = ReadFile(root / "CFG" / "SETTING.INI");
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (int i = 0; frame && i < frame->ComponentCount(); ++i)
            if (auto *notice = dynamic_cast<TNoticeForm *>(frame->Components(i)))
                if (notice->Modal() && int(notice->ModalResult) == int(mrNone))
                    notice->Button1->Click();
    });
    answer.start(5);
    Start(LogInAsDemo);
    answer.stop();
    EXPECT_EQ(frame->StartAborted, 1);
    bool updater = false;
    for (const RecordedLaunch &l : RecordedLaunches())
        updater = updater || l.program.find("update.exe") != std::string::npos;
    EXPECT_TRUE(updater);
    EXPECT_EQ(RequestClient, nullptr);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    frame->TearDown();
    EXPECT_EQ(ReadFile(root / "CFG" / "SETTING.INI"), before);
}

TEST_F(FrameConnectionTest, MarketsFailingOnTheLoginThreadEndTheLoop)
{
    peer::DataServer server;
    ASSERT_TRUE(StartServer(server));
    UseServer(server);
    fs::rename(root / "CFG" / "mkinfo.cfg", root / "mkinfo.saved");
    Start(LogInAsDemo);
    fs::rename(root / "mkinfo.saved", root / "CFG" / "mkinfo.cfg");
    EXPECT_EQ(frame->StartAborted, 1);
    auto boxes = ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, "初始化数据失败");
    EXPECT_EQ(boxes[0].caption, "提示");
    // The start asks for the quit once more when the dialog ends; without it,
    // the quit the login thread asked for still ends the GUI loop.
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        PostQuitMessage(-1);
    });
    guard.start(5000);
    App().Run();
    EXPECT_FALSE(timedOut);
}

TEST_F(FrameConnectionTest, TheChatClientGetsTheFrameHandleAsItsWholeCommandLine)
{
    fs::remove(root / "bin" / "chatdesk.dll");
    fs::copy_file(LUMO_CHATPEER, root / "bin" / "chatdesk.dll");
    RecordLaunches(false);
    Start([](TClientRight *dialog) { dialog->Button3->Click(); });
    ASSERT_EQ(frame->StartAborted, 0);
    const fs::path out = root / "bin" / "chatpeer.out";
    testsupport::WaitUntil([&] { return fs::exists(out); });
    EXPECT_EQ(ReadFile(out), std::to_string(unsigned(uintptr_t(frame->Handle))));
}

// The terminal reaches the server through a SOCKS5 proxy (microsocks) behind a
// hostile hop that holds every connection: a 联机 meanwhile fails, and once the
// held connections are cut and the bytes pass again, 联机 logs in at once.
TEST_F(FrameConnectionTest, AfterAStalledLinkIsCutTheConnectCommandLogsIn)
{
    peer::DataServer server;
    ASSERT_TRUE(StartServer(server));
    peer::Socks socks;
    ASSERT_TRUE(socks.Start());
    peersupport::PeerProcess stall;
    const std::string stateFile = (root / "stall.state").string();
    auto stallIs = [&](const char *state) {
        return testsupport::PumpUntil(App(), [&] { return ReadFile(stateFile) == state; }, testsupport::kPatienceMs);
    };
    std::string first;
    ASSERT_TRUE(stall.Start({"/usr/bin/python3", (peer::Repo() / "tools" / "stallproxy.py").string(), "127.0.0.1",
                             "127.0.0.1", std::to_string(socks.port), stateFile},
                            &first));
    static std::string stallPort;
    stallPort = std::to_string(peer::Field(first, "port"));
    UseServer(server);
    auto logIn = [](TClientRight *dialog) {
        dialog->CheckBox3->Checked = true;
        dialog->Edit_proxy_add->Text = "127.0.0.1";
        dialog->Edit_proxy_port->Text = stallPort.c_str();
        dialog->CheckBox2->Checked = false;
        LogInAsDemo(dialog);
    };
    Start(logIn);
    ASSERT_EQ(frame->GetConnectionState(), 3);
    StopAlarmThread();
    // 联机 with the login dialog answered.
    auto connect = [&] {
        bool answered = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TClientRight *dialog = frame ? OpenDialog(frame) : nullptr;
            if (!dialog || !dialog->Modal() || answered)
                return;
            answered = true;
            logIn(dialog);
        });
        watch.start(5);
        frame->C1Click(nullptr);
        watch.stop();
    };

    ASSERT_EQ(kill(stall.Pid(), SIGUSR1), 0);
    ASSERT_TRUE(stallIs("stalled"));
    ScriptMessageBoxAnswers({IDYES}); // 断开连接?
    frame->C1Click(nullptr);
    ASSERT_EQ(frame->GetConnectionState(), 0);
    // The held connections are cut while the login waits on one of them.
    std::thread cutter([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        kill(stall.Pid(), SIGUSR2);
    });
    connect();
    cutter.join();
    EXPECT_EQ(frame->GetConnectionState(), 0);
    ASSERT_TRUE(stallIs("honest"));
    RecordMessageBoxes(true);
    connect();
    EXPECT_EQ(frame->GetConnectionState(), 3);
    for (const ShownMessageBox &box : ShownMessageBoxes())
        ADD_FAILURE() << box.text;
}

} // namespace
