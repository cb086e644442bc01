// The main frame headless on an installation made by the installation maker:
// the start through the login dialog (offline, or logged in to the simulated
// data server), the frame's rights, the chat client's start, and the closing
// steps with what they write.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "lumon/core/Alarm.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/core/TRealDataClnt.h"
#include "lumon/core/ui/TClientRight.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/NoticeForm.h"
#include "platform/win/File.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "platform/win/Time.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TToolBar.h"
#include "platform/forms/TToolButton.h"
#include "tests/lumon/shell/FrameFixture.h"
#include "tests/support/Patience.h"

using namespace win;

namespace {

using namespace framefixture;
using MFrameTest = FrameTest;

TEST_F(MFrameTest, OfflineStartWarnsLoadsTheMarketsAndStartsTheChatClient)
{
    // Start answers the login dialog through the callback given; its Button3 goes on offline,
    // without a server.
    Start([](TClientRight *dialog) { dialog->Button3->Click(); });
    EXPECT_EQ(frame->StartAborted, 0);
    // Offline, the one box shown is the warning that no live data can be had.
    auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "脱机浏览无法取得即时数据.  ");
    EXPECT_EQ(boxes[0].caption, "警告");
    EXPECT_EQ(boxes[0].icon, UINT(MB_ICONEXCLAMATION));
    EXPECT_NE(frame->DataStore, nullptr);
    EXPECT_EQ(MarketTable.Status, 0);
    EXPECT_NE(frame->Alarms, nullptr);
    EXPECT_NE(frame->Blocks, nullptr);
    // Offline, no request client exists and the connection state is 0; with no LastRtMsgID in the
    // settings, the frame keeps -1.
    EXPECT_EQ(RequestClient, nullptr);
    EXPECT_EQ(frame->GetConnectionState(), 0);
    EXPECT_EQ(frame->LastRtMsgId, -1);
    EXPECT_STREQ(frame->StatusLetters[3], "o");

    // The chat client is the one program started, through CreateProcessA, with only the frame's
    // window handle in decimal as its command line.
    auto launches = RecordedLaunches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].call, "CreateProcessA");
    EXPECT_EQ(launches[0].commandLine, std::to_string(unsigned(uintptr_t(frame->Handle))));
}

TEST_F(MFrameTest, ClosingWritesTheSixKeysAndTheAlarmsAndLeavesNoObjects)
{
    Start([](TClientRight *dialog) { dialog->Button3->Click(); });
    ASSERT_EQ(frame->StartAborted, 0);
    // Removed so that the file's presence afterwards shows TearDown wrote the alarms.
    fs::remove(root / "CFG" / "ALARM.SET");
    // Each menu state below is written to one key, in the order the expectations list them: T1
    // unchecked gives TickFirst 0, MenuItem94 checked gives TrendFirst 1, and so on to N61 giving
    // Directbysell 1.
    frame->T1->Checked = false;
    frame->MenuItem94->Checked = true;
    frame->N36->Checked = true;
    frame->N37->Checked = false;
    frame->N61->Checked = true;
    frame->TearDown();
    EXPECT_EQ(Setting("TableDef", "TickFirst"), "0");
    EXPECT_EQ(Setting("TableDef", "TrendFirst"), "1");
    EXPECT_EQ(Setting("PARAMETER", "LineToolDocked"), "1");
    EXPECT_EQ(Setting("PARAMETER", "CycleChoice"), "0");
    EXPECT_EQ(Setting("PARAMETER", "Directbysell"), "1");
    // Setting yields "<missing>" for an absent key, so this only checks that some theme name was
    // written.
    EXPECT_NE(Setting("THEME", "LastTheme"), "<missing>");
    EXPECT_TRUE(fs::exists(root / "CFG" / "ALARM.SET"));
    // TearDown frees each object and clears its pointer.
    EXPECT_EQ(frame->Alarms, nullptr);
    EXPECT_EQ(frame->DataStore, nullptr);
    EXPECT_EQ(frame->Util, nullptr);
    EXPECT_EQ(frame->Blocks, nullptr);
    // A second call (the program's entry after the loop) does nothing more.
    frame->TearDown();
}

TEST_F(MFrameTest, ClosingTheWindowWithoutAPageAsksNothingAndTearsDown)
{
    Start([](TClientRight *dialog) { dialog->Button3->Click(); });
    ASSERT_EQ(frame->StartAborted, 0);
    // TickFirst is deleted first, so the 1 read after Close can only have been written by Close
    // from T1's state.
    WritePrivateProfileStringA("TableDef", "TickFirst", nullptr, "..\\CFG\\SETTING.INI");
    size_t before = ShownMessageBoxes().size();
    frame->Close();
    // A frame with no page open closes without asking anything.
    EXPECT_EQ(ShownMessageBoxes().size(), before);
    EXPECT_EQ(frame->TornDown, 1);
    EXPECT_EQ(frame->Alarms, nullptr);
    EXPECT_EQ(frame->DataStore, nullptr);
    EXPECT_EQ(Setting("TableDef", "TickFirst"), "1");
}

// The frame starts maximised; taken out of that state it is a window of a
// usable size, centred on the desktop.
TEST_F(MFrameTest, TheFrameUnmaximisesToAWindowOfUsableSize)
{
    Start([](TClientRight *dialog) { dialog->Button3->Click(); });
    frame->Show();
    EXPECT_EQ(frame->WindowState, wsMaximized);
    frame->WindowState = wsNormal;
    App().ProcessMessages();
    EXPECT_GE(frame->Width, 640);
    EXPECT_GE(frame->Height, 480);
}

// On an 800 x 600 screen the tool bar takes as many rows as its buttons need:
// none is cut off, 卖出 included.
TEST_F(MFrameTest, OnAnEightHundredPixelScreenTheToolBarShowsEveryButton)
{
    Start([](TClientRight *dialog) { dialog->Button3->Click(); });
    frame->ShowToolGroup(true, 4);
    frame->WindowState = wsNormal;
    frame->SetBounds(0, 0, 800, 600);
    frame->Show();
    App().ProcessMessages();
    TToolBar *bar = frame->ToolBar1;
    // The bar must fit the 800-pixel width, so buttons that do not fit on one row go to another
    // row instead of running past the edge.
    ASSERT_LE(bar->Width, 800);
    EXPECT_TRUE(frame->ToolButton24->Visible);
    int shown = 0;
    for (int i = 0; i < bar->ButtonCount; ++i) {
        TToolButton *b = bar->Buttons(i);
        // Hidden buttons and separators are skipped; every other button must lie wholly inside the
        // bar's client area.
        if (!b->Visible || b->Style == tbsSeparator)
            continue;
        ++shown;
        EXPECT_LE(b->Left + b->Width, bar->ClientWidth) << AnsiString(b->Caption).c_str();
        EXPECT_LE(b->Top + b->Height, bar->ClientHeight) << AnsiString(b->Caption).c_str();
    }
    // At least 16 real buttons must be counted, so an empty bar cannot pass.
    EXPECT_GE(shown, 16);
    // The panes below start under the bar's last row.
    EXPECT_GE(frame->ClientHeight - bar->Height, 400);
}

TEST_F(MFrameTest, SettingsReadAtStartSetTheFrame)
{
    // The settings are written before Start so the frame reads them while starting; the caption
    // gets the prefix "lumo ".
    WritePrivateProfileStringA("PARAMETER", "Caption", "测试", "..\\CFG\\SETTING.INI");
    WritePrivateProfileStringA("PARAMETER", "LastRtMsgID", "77", "..\\CFG\\SETTING.INI");
    // A SortTime that is not a number gives the default of 30.
    WritePrivateProfileStringA("PARAMETER", "SortTime", "x", "..\\CFG\\SETTING.INI");
    // TickFirst 0 unchecks T1, the reverse of what closing writes.
    WritePrivateProfileStringA("TableDef", "TickFirst", "0", "..\\CFG\\SETTING.INI");
    Start([](TClientRight *dialog) { dialog->Button3->Click(); });
    EXPECT_EQ(std::string(AnsiString(frame->Caption).c_str()), "lumo 测试");
    EXPECT_EQ(frame->LastRtMsgId, 77);
    EXPECT_EQ(SortTime, 30);
    EXPECT_FALSE(frame->T1->Checked);
    EXPECT_TRUE(frame->MenuItem94->Checked);
}

TEST_F(MFrameTest, LoginThroughTheDialogConnectsBothClientsAndClosingDropsThem)
{
    // The simulated data server serves this installation's root, and UseServer directs the frame's
    // connections to it.
    peer::DataServer server;
    ASSERT_TRUE(server.Start(root.string(), {}));
    UseServer(server);
    Start([](TClientRight *dialog) {
        dialog->Edit1->Text = "demo";
        dialog->Edit2->Text = "demo";
        // Button1 logs in with the name and password typed into Edit1 and Edit2.
        dialog->Button1->Click();
    });
    ASSERT_EQ(frame->StartAborted, 0);
    EXPECT_EQ(ShownMessageBoxes().size(), 0u);
    // After a login the state is 3, against 0 offline.
    EXPECT_EQ(frame->GetConnectionState(), 3);
    EXPECT_STREQ(frame->UserName, "demo");
    EXPECT_EQ(MarketTable.Status, 0);
    EXPECT_GT(frame->RightsDate, 0);
    // The rights tests read the block the login filled, bit by bit from the top.
    for (int m = 0; m < 16; ++m)
        for (int f = 0; f < 15; ++f)
            EXPECT_EQ(frame->HasMarketRight(m, f), bool(frame->Rights[(m * 16 + f) / 8] & (0x80 >> (f % 8))));
    // Markets take 16 bits each, counted from each byte's top bit: market 1, function 3 is bit 19,
    // which is byte 2 with mask 0x80 >> 3 = 0x10. Market 16 and function 15 read as not granted,
    // and so do function rights 0 and 101.
    EXPECT_FALSE(frame->HasMarketRight(16, 0));
    EXPECT_FALSE(frame->HasMarketRight(0, 15));
    EXPECT_FALSE(frame->HasFunctionRight(0));
    EXPECT_FALSE(frame->HasFunctionRight(101));

    frame->TearDown();
    EXPECT_EQ(RequestClient, nullptr);
    EXPECT_EQ(RealTimeClient, nullptr);
    // The server sees both connections close.
    std::string open;
    // Polls the server's status up to 300 times, 10 ms apart. Each pass lists the listeners still
    // connected, so a failure shows which one stayed open.
    for (int i = 0; i < 300; ++i) {
        Json status = server.Command(R"({"cmd": "status"})");
        open.clear();
        for (size_t k = 0; k < status["connections"].size(); ++k)
            open += status["connections"][k]["listener"].text + " ";
        if (open.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(open, "");
}

TEST_F(MFrameTest, RightsOfTheUsersFileReachTheFrame)
{
    // Market 0 all functions but 15, market 1 function 3 only; function rights 1 and 100.
    std::string rights = "fffe" "1000" + std::string(56, '0') + "80" + std::string(22, '0') + "10" + std::string(6, '0');
    // The 96 hex digits make the 48-byte block. fffe grants market 0 functions 0 to 14, and 1000
    // gives market 1 function 3 (0x10). Then 56 zeros bring it to 32 bytes, 80 at byte 32 is
    // function right 1, 22 zeros reach byte 44 where 10 is function right 100, and 6 zeros end it.
    ASSERT_EQ(rights.size(), 96u);
    std::ofstream(root / "users.json") << R"([{"name": "ann", "password": "pw", "rights": ")" << rights << R"("}])";
    peer::DataServer server;
    // The server takes its accounts from the file named after --users.
    ASSERT_TRUE(server.Start(root.string(), {"--users", (root / "users.json").string()}));
    UseServer(server);
    Start([](TClientRight *dialog) {
        dialog->Edit1->Text = "ann";
        dialog->Edit2->Text = "pw";
        dialog->Button1->Click();
    });
    ASSERT_EQ(frame->StartAborted, 0);
    for (int f = 0; f < 15; ++f)
        EXPECT_TRUE(frame->HasMarketRight(0, f)) << f;
    for (int f = 0; f < 15; ++f)
        EXPECT_EQ(frame->HasMarketRight(1, f), f == 3) << f;
    EXPECT_FALSE(frame->HasMarketRight(2, 0));
    EXPECT_TRUE(frame->HasFunctionRight(1));
    EXPECT_FALSE(frame->HasFunctionRight(2));
    EXPECT_TRUE(frame->HasFunctionRight(100));
}

TEST_F(MFrameTest, ARefusedLoginShowsTheServersTextEndsTheStartAndWritesNothing)
{
    // The refusal text is written as JSON escapes; the box must show the server's text unchanged.
    std::ofstream(root / "users.json") << R"([{"name": "demo", "password": "demo", "refuse_code": 9, )"
                                       << R"("refuse_text": "\u8d26\u6237\u5df2\u505c\u7528"}])"; // 账户已停用
    peer::DataServer server;
    ASSERT_TRUE(server.Start(root.string(), {"--users", (root / "users.json").string()}));
    UseServer(server);
    // A snapshot of the settings file, to show that an aborted start writes nothing, not even at
    // TearDown.
    std::string before = ReadFile(root / "CFG" / "SETTING.INI");
    Start([](TClientRight *dialog) {
        dialog->Edit1->Text = "demo";
        dialog->Edit2->Text = "demo";
        dialog->Button1->Click();
    });
    // StartAborted 1 marks the refused login: no request client, blocks or alarms were made.
    EXPECT_EQ(frame->StartAborted, 1);
    auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "登录提示");
    EXPECT_EQ(boxes[0].text, std::string("账户已停用"));
    EXPECT_EQ(boxes[0].icon, UINT(MB_ICONERROR));
    EXPECT_EQ(RequestClient, nullptr);
    EXPECT_EQ(frame->Blocks, nullptr);
    EXPECT_EQ(frame->Alarms, nullptr);
    // The quit is asked for: the GUI loop would end.
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE));
    frame->TearDown();
    EXPECT_EQ(ReadFile(root / "CFG" / "SETTING.INI"), before);
}

TEST_F(MFrameTest, AServerThatStaysDownGetsOneQuestionAndNoDropsBothClients)
{
    // Held by pointer so the server can be shut down in the middle of the test.
    auto server = std::make_unique<peer::DataServer>();
    ASSERT_TRUE(server->Start(root.string(), {}));
    UseServer(*server);
    Start([](TClientRight *dialog) {
        dialog->Edit1->Text = "demo";
        dialog->Edit2->Text = "demo";
        dialog->Button1->Click();
    });
    ASSERT_EQ(frame->GetConnectionState(), 3);
    // The outage's ages follow only this test's steps.
    ASSERT_NE(frame->Alarms, nullptr);
    StopAlarmThread();
    SetTestClock(1700000000000LL, 100000);
    // Destroying the server closes its connections, which both clients notice.
    server.reset();
    // The clients see the link go.
    ASSERT_TRUE(testsupport::PumpUntil(App(), [] { return BothClientsDown(); }, testsupport::kPatienceMs));
    // The single question to come is answered No.
    ScriptMessageBoxAnswers({IDNO});
    // Quiet retries first: no question within 20 s.
    SendMessageA(frame->Handle, WM_NETWORK_FAULT, 0, 0);
    // The second report comes 10 s after the first, inside the 20 s quiet window.
    AdvanceTestClock(10000);
    SendMessageA(frame->Handle, WM_NETWORK_FAULT, 0, 0);
    EXPECT_EQ(ShownMessageBoxes().size(), 0u);
    // Then through the balancing server, which is down too: the question.
    AdvanceTestClock(15000);
    // At 25 s after the first report the 20 s window has passed, so this report asks.
    SendMessageA(frame->Handle, WM_NETWORK_FAULT, 0, 0);
    auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "网络故障，请检查您的网络，是否重新连接？  ");
    EXPECT_EQ(boxes[0].caption, "提示");
    // The box has no owner window.
    EXPECT_EQ(boxes[0].owner, HWND(0));
    // FaultPending holds while the outage's question is open, so further reports add no box.
    EXPECT_TRUE(frame->FaultPending());
    // Asked once per outage.
    SendMessageA(frame->Handle, WM_NETWORK_FAULT, 0, 0);
    EXPECT_EQ(ShownMessageBoxes().size(), 1u);
    // No: the posted 2528 drops both clients.
    ASSERT_TRUE(testsupport::PumpUntil(App(), [] { return RequestClient == nullptr; }, testsupport::kPatienceMs));
    EXPECT_EQ(RealTimeClient, nullptr);
    ClearTestClock();
}

TEST_F(MFrameTest, ANewerVersionShowsTheNoticeAndLaterGoesOn)
{
    peer::DataServer server;
    // The server announces program version 2000, which brings up the upgrade notice during the
    // login.
    ASSERT_TRUE(server.Start(root.string(), {"--program-version", "2000"}));
    UseServer(server);
    bool noticeShown = false;
    // The login runs modal loops, so a 5 ms timer searches the frame's components for a modal
    // notice and presses its Button2 once.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The frame pointer is null until Start has built it.
        for (int i = 0; frame && i < frame->ComponentCount(); ++i)
            if (auto *notice = dynamic_cast<TNoticeForm *>(frame->Components(i)))
                if (notice->Modal() && !noticeShown) {
                    noticeShown = true;
                    notice->Button2->Click();
                }
    });
    answer.start(5);
    Start([](TClientRight *dialog) {
        dialog->Edit1->Text = "demo";
        dialog->Edit2->Text = "demo";
        dialog->Button1->Click();
    });
    answer.stop();
    // After Button2 the start goes on: the login completes and no program with "update" in its
    // path is launched.
    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(frame->StartAborted, 0);
    EXPECT_EQ(frame->GetConnectionState(), 3);
    for (const RecordedLaunch &l : RecordedLaunches())
        EXPECT_EQ(l.program.find("update"), std::string::npos) << l.program;
}

TEST_F(MFrameTest, RightsBitsCountFromTheTopOfEachByte)
{
    TMFrame bare(&App());
    // 32 bytes of market rights hold 16 bits for each of markets 0 to 15, followed by 16 bytes of
    // function rights. Right n is byte 32 + (n-1)/8 with mask 0x80 >> ((n-1)%8), so right 100 is
    // byte 44, mask 0x10.
    uint8_t block[48] = {};
    block[0] = 0x80;       // market 0, function 0
    // Market 1 starts at bit 16; function 14 is bit 30, which is byte 3 with mask 0x80 >> 6 =
    // 0x02.
    block[3] = 0x02;       // market 1, function 14
    block[32] = 0x80;      // function right 1
    block[32 + 12] = 0x10; // function right 100
    // SetRights takes the block and a rights date, which RightsDate then reports.
    bare.SetRights(block, 260315);
    struct Case {
        int market, function;
        bool granted;
    } cases[] = {{0, 0, true}, {0, 1, false}, {1, 14, true}, {1, 15, false}, {-1, 0, false}, {16, 0, false}};
    for (const Case &c : cases)
        EXPECT_EQ(bare.HasMarketRight(c.market, c.function), c.granted) << c.market << "/" << c.function;
    EXPECT_TRUE(bare.HasFunctionRight(1));
    EXPECT_FALSE(bare.HasFunctionRight(2));
    EXPECT_TRUE(bare.HasFunctionRight(100));
    EXPECT_FALSE(bare.HasFunctionRight(101));
    EXPECT_EQ(bare.RightsDate, 260315);
    // Constructing a frame sets the global MFrame to it.
    EXPECT_EQ(MFrame, &bare);
}

// Only the leading digits of version.txt count, at most 11 of them: 1234abc gives 1234, the 20
// digits give 12345678901, and an empty or missing file gives 0.
TEST_F(MFrameTest, AboutBoxReadsTheBuildNumber)
{
    struct Case {
        const char *text;
        long long number;
    } cases[] = {{"1234abc", 1234}, {"", 0}, {"12345678901234567890", 12345678901LL}, {nullptr, 0}};
    for (const Case &c : cases) {
        // Removed each round so the missing case really has no file.
        fs::remove("version.txt");
        if (c.text)
            std::ofstream("version.txt", std::ios::binary) << c.text;
        Trighrbox box(&App());
        box.AfterConstruction();
        EXPECT_EQ(box.BuildNumber, c.number) << (c.text ? c.text : "(missing)");
        // The label shows the same number in decimal.
        EXPECT_EQ(std::string(AnsiString(box.BuildLabel->Caption).c_str()), std::to_string(c.number));
    }
}

// Each call of the timer handler advances the bar by 10. The fifteenth call, at 150, ends the
// notice with mrCancel and stops the timer.
TEST_F(MFrameTest, UnansweredNoticeEndsWithTwoOnItsFifteenthTick)
{
    TNoticeForm notice(&App());
    notice.AfterConstruction();
    EXPECT_EQ(std::string(AnsiString(notice.Caption).c_str()), "升级提示");
    EXPECT_TRUE(notice.Timer1->Enabled);
    EXPECT_EQ(notice.Timer1->Interval, 1000u);
    for (int tick = 1; tick <= 15; ++tick) {
        EXPECT_EQ(int(notice.ModalResult), int(mrNone)) << tick;
        // Called directly, the handler needs no message loop or clock.
        notice.Timer1Timer(notice.Timer1);
        EXPECT_EQ(notice.ProgressBar1->Position, tick * 10);
    }
    EXPECT_EQ(int(notice.ModalResult), int(mrCancel));
    EXPECT_FALSE(notice.Timer1->Enabled);
    // The two buttons give 1 and 2.
    EXPECT_EQ(int(notice.Button1->ModalResult), int(mrOk));
    EXPECT_EQ(int(notice.Button2->ModalResult), int(mrCancel));
}

TEST_F(MFrameTest, UnansweredNoticeShownModallyEndsOnTheFifteenthSecondOfTheTestClock)
{
    SetTestClock(1700000000000LL, 100000);
    TNoticeForm notice(&App());
    notice.AfterConstruction();
    int seconds = 0;
    QTimer clock;
    // Every 20 ms of real time moves the test clock one second, for at most 40 seconds, so the
    // notice's one-second timer runs on the test clock.
    QObject::connect(&clock, &QTimer::timeout, [&] {
        if (seconds++ < 40)
            AdvanceTestClock(1000);
    });
    clock.start(20);
    // ShowModal returns mrCancel, the same result as pressing Button2.
    EXPECT_EQ(notice.ShowModal(), int(mrCancel));
    clock.stop();
    EXPECT_EQ(notice.ProgressBar1->Position, 150);
    // It closed on the fifteenth tick, not after the clock ran on.
    EXPECT_LE(seconds, 20);
    ClearTestClock();
}

} // namespace
