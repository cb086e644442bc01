// The frame's keyboard router and tool bar on a page of test views: keys posted
// through the application's hook with Win32's lParam bits, the view and zoom
// buttons, the tool groups, full-screen mode, the hint and the help program.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cctype>
#include <cstdlib>

#include <functional>
#include <vector>

#include <filesystem>
#include <fstream>
#include <string>

#include "lumon/core/EToolTip.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/HotKeyDlg.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVCmdBox.h"
#include "platform/forms/FormBuilding.h"
#include "platform/forms/KeyState.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TApplication.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TToolBar.h"
#include "platform/forms/TToolButton.h"
#include "platform/win/Messages.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Window.h"
#include "tests/lumon/shell/FrameFixture.h"
#include "tests/lumon/shell/FrameViews.h"
#include "tests/support/ModalScript.h"
#include "tests/support/Patience.h"

using namespace win;
using framefixture::App;
using framefixture::FrameTestView;

namespace {

namespace fs = std::filesystem;

// Bit 30 of a key message's lParam is the previous key state: set, it marks an auto-repeat of a
// key already held down (1 << 30 is 0x40000000).
constexpr LPARAM kRepeat = LPARAM(1) << 30;
// Bit 29 of lParam is the context code, set when Alt was held for a WM_SYSKEYDOWN. The tests can
// set it apart from the Alt state kept by SetTestKeyDown.
constexpr LPARAM kAlt = LPARAM(1) << 29;

class FrameKeysTest : public framefixture::FrameTest {
protected:
    // Each test starts on an offline frame that finished starting, with a fresh test page. Settle
    // then runs the messages the new page queued, so the first key of a test meets a page that is
    // already laid out.
    void SetUp() override
    {
        FrameTest::SetUp();
        StartOffline();
        ASSERT_EQ(frame->StartAborted, 0);
        page = framefixture::NewTestPage(frame);
        Settle();
    }
    void TearDown() override
    {
        // Tests that press Alt through SetTestKeyDown leave it down if an ASSERT ends them early.
        // Releasing it here keeps Alt from reaching the next test's keys.
        SetTestKeyDown(VK_MENU, false);
        FrameTest::TearDown();
    }
    // Handles what is queued, and what that queued in turn.
    static void Settle()
    {
        // Six rounds handle a chain of messages up to six deep. Anything a longer chain queues
        // stays queued until the next Settle.
        for (int i = 0; i < 6; ++i)
            App().ProcessMessages();
    }
    void Key(WPARAM key, LPARAM lParam = 0, UINT msg = WM_KEYDOWN)
    {
        // The key is posted to the frame's window, not sent, so it goes through the application's
        // message loop and hook the way a real key press would. Settle then handles it and what it
        // queues.
        PostMessageA(frame->Handle, msg, key, lParam);
        Settle();
    }
    // Null when the active pane is not a FrameTestView, so callers ASSERT on it before reading
    // Attr.
    FrameTestView *Active() { return dynamic_cast<FrameTestView *>(page->ActivePane); }
    // The active pane made to show a view of the type.
    FrameTestView *Show(uint16_t type, StockId stock = MakeStockId(0, 0, 3))
    {
        // The view attributes start from the type's defaults. BlockId 7 is a known value that the
        // F5 test checks survives the switch to the partner view.
        VIEW_ATTR attr;
        InitViewAttr(type, &attr);
        attr.Stock = stock;
        attr.BlockId = 7;
        // The new view replaces the active pane's view in place, and activating it makes it the
        // pane that keys and tool buttons act on.
        page->ReplaceView(page->ActivePane->Node, &attr, 1);
        page->ActivePane->Activate();
        Settle();
        return Active();
    }

    framefixture::TestViews views;
    TMultiViewMain *page = nullptr;
};

TEST_F(FrameKeysTest, F5TogglesIntradayAndKLineOncePerPress)
{
    Show(VIEW_TREND);
    Key(VK_F5);
    // kRepeat sets the previous-state bit. If the router took this message as a second press, the
    // chart would flip back to the intraday chart, and the K-line expectation below would fail.
    Key(VK_F5, kRepeat); // held down: the auto-repeat is not a second press
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_KLINE);
    EXPECT_EQ(StockId(Active()->Attr.Stock), MakeStockId(0, 0, 3));
    EXPECT_EQ(Active()->Attr.BlockId, 7) << "the value after the stock goes along";
    Key(VK_F5);
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_TREND);
    // Switching back and forth reuses the one pane: the count stays 1.
    EXPECT_EQ(page->Panes->GetCount(), 1);

    // A news pane has no partner view: F5 does nothing.
    Show(VIEW_NEWS);
    Key(VK_F5);
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_NEWS);
}

TEST_F(FrameKeysTest, F5FromAQuoteListStepsThroughItsRowsAtTheCurrentRow)
{
    FrameTestView *list = Show(VIEW_REPORT);
    const StockId rows[] = {MakeStockId(0, 0, 1), MakeStockId(0, 0, 2), MakeStockId(0, 0, 3)};
    // gridRow is the row the list reports as current, and position is the index the new view is
    // expected to hold in the shared list. Row 2 gives index 1, so row 0 is taken as the heading.
    // Row 9, past the three stocks, ends on the last one (2). The heading row gives 0.
    struct Case {
        const char *what;
        int gridRow, position;
    } cases[] = {{"second row", 2, 1}, {"row past the list", 9, 2}, {"heading row", 0, 0}};
    for (const Case &c : cases) {
        // Each case shows a new quote list, so the previous case's chart and its shared list are
        // replaced first.
        list = Show(VIEW_REPORT);
        list->reportRows.assign(std::begin(rows), std::end(rows));
        list->gridRow = c.gridRow;
        Key(VK_F5);
        ASSERT_EQ(Active()->Attr.ViewType, VIEW_TREND) << c.what;
        // The new view finds the shared list through a handle kept in its attributes.
        const TBrowseList *shared = FindBrowseList(BrowseListHandle(Active()->Attr));
        ASSERT_NE(shared, nullptr) << c.what;
        EXPECT_EQ(shared->Stocks.size(), 3u) << c.what;
        EXPECT_EQ(BrowseIndex(Active()->Attr), c.position) << c.what;
        // A refcount of 1 shows that the list pane, now replaced, holds no reference of its own.
        EXPECT_EQ(shared->RefCount, 1) << c.what << ": only the new view holds the list";
    }
    // An empty quote list hands over no list.
    list = Show(VIEW_REPORT);
    Key(VK_F5);
    // A handle of 0 means no list was handed over.
    EXPECT_EQ(BrowseListHandle(Active()->Attr), 0u);
}

TEST_F(FrameKeysTest, ALinkedIntradayPaneComesForwardAndAgreesWithTheTickPreference)
{
    // With T1 unchecked, the intraday chart is expected to end with VIEW_FLAG_TREND set. The chart
    // starts with that flag cleared, so the test can see that the switch was made.
    frame->T1->Checked = false;
    FrameTestView *kline = Show(VIEW_KLINE);
    FrameTestView *chart = framefixture::AddTestView(page, VIEW_TREND);
    chart->Attr.Flags &= ~VIEW_FLAG_TREND; // in the tick chart
    // Link = 1 marks the chart as the K-line pane's partner. F5 then activates it instead of
    // replacing the K-line view, and the pane count stays 2.
    chart->Link = 1;
    kline->Activate();
    Settle();
    Key(VK_F5);
    EXPECT_EQ(page->ActivePane, chart);
    ASSERT_EQ(chart->Notes(1).size(), 1u);
    // Element 1 of the note of kind 1 carries the stock number, here the K-line pane's default
    // stock.
    EXPECT_EQ(chart->Notes(1)[0][1], int32_t(MakeStockId(0, 0, 3)));
    EXPECT_EQ(chart->tickSwitches, 1);
    EXPECT_NE(chart->Attr.Flags & VIEW_FLAG_TREND, 0u);
    EXPECT_EQ(page->Panes->GetCount(), 2);
}

TEST_F(FrameKeysTest, F6BringsAQuoteListForwardOrReplacesTheActivePane)
{
    FrameTestView *chart = Show(VIEW_TREND);
    FrameTestView *list = framefixture::AddTestView(page, VIEW_REPORT);
    chart->Activate();
    // Maximising the chart first checks that F6 moves the maximised state to the list, instead of
    // bringing the list forward behind the maximised pane.
    page->ZoomPane(chart, 1);
    Settle();
    ASSERT_EQ(page->MaximizedPane, chart);
    Key(VK_F6);
    EXPECT_EQ(page->ActivePane, list);
    EXPECT_EQ(page->MaximizedPane, list) << "the maximised page shows the list";

    // On a new page with no quote list, F6 turns the active pane itself into one: still a single
    // pane.
    framefixture::NewTestPage(frame);
    page = frame->CurrentPage;
    Show(VIEW_KLINE);
    Key(VK_F6);
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_REPORT);
    EXPECT_EQ(page->Panes->GetCount(), 1);
}

TEST_F(FrameKeysTest, F7MaximisesThroughTheCommandBox)
{
    FrameTestView *chart = Show(VIEW_TREND);
    framefixture::AddTestView(page, VIEW_REPORT);
    chart->Activate();
    // The key's path goes through the pane's command box, so the test stops here if the chart has
    // none.
    ASSERT_NE(chart->CmdBox, nullptr);
    Key(VK_F7);
    EXPECT_EQ(page->MaximizedPane, chart);
}

TEST_F(FrameKeysTest, F10OpensTheCompanyTextUnlessAltGoesToTheKLineChart)
{
    Show(VIEW_TREND, MakeStockId(0, 0, 5));
    // lParam 0: WM_SYSKEYDOWN without the context bit and with Alt up means plain F10, which opens
    // the company text for the active pane's stock.
    Key(VK_F10, 0, WM_SYSKEYDOWN);
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_TEXT);
    EXPECT_EQ(StockId(Active()->Attr.Stock), MakeStockId(0, 0, 5));

    FrameTestView *chart = Show(VIEW_KLINE);
    // Alt is held both in the key state and in the lParam bit. Both keys must reach the chart as
    // chart keys, and Alt+F4 must not end the frame.
    SetTestKeyDown(VK_MENU, true);
    Key(VK_F10, kAlt, WM_SYSKEYDOWN);
    Key(VK_F4, kAlt, WM_SYSKEYDOWN);
    EXPECT_EQ(Active(), chart) << "Alt keys stay with the chart";
    ASSERT_EQ(chart->chartKeys.size(), 2u);
    // Each recorded chart key pairs the key with whether Alt came with it.
    EXPECT_EQ(chart->chartKeys[1], (std::pair<WORD, bool>(VK_F4, true)));
    EXPECT_EQ(frame->TornDown, 0) << "Alt+F4 on a K-line chart does not close the frame";
}

// Alt+W and Alt+F10 pressed over the K-line chart and handled once the user
// has let Alt go (a busy machine): the chart still hears them with Alt, every
// press.
TEST_F(FrameKeysTest, AltKeysReachTheKLineChartWithAltAfterAltIsReleased)
{
    FrameTestView *chart = Show(VIEW_KLINE);
    // Alt is up in the key state, but each message still carries the context bit. The test expects
    // the chart to get Alt with every one of the three keys, the second 'W' included.
    SetTestKeyDown(VK_MENU, false);
    for (WPARAM key : {WPARAM('W'), WPARAM(VK_F10), WPARAM('W')})
        Key(key, kAlt, WM_SYSKEYDOWN);
    ASSERT_EQ(chart->chartKeys.size(), 3u);
    for (const auto &k : chart->chartKeys)
        EXPECT_TRUE(k.second) << k.first;
    EXPECT_EQ(Active(), chart);
}

TEST_F(FrameKeysTest, F3AndF4ShowTheIndexChartsF4NotWithAlt)
{
    Show(VIEW_REPORT);
    Key(VK_F3);
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_TREND);
    EXPECT_EQ(StockId(Active()->Attr.Stock), MakeStockId(0, 0, 0));
    Show(VIEW_REPORT);
    // With Alt down, plain F4 changes nothing. Without Alt it shows the chart for stock (1, 0, 0)
    // with BlockId 1.
    SetTestKeyDown(VK_MENU, true);
    Key(VK_F4);
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_REPORT);
    SetTestKeyDown(VK_MENU, false);
    Key(VK_F4);
    EXPECT_EQ(StockId(Active()->Attr.Stock), MakeStockId(1, 0, 0));
    EXPECT_EQ(Active()->Attr.BlockId, 1);
}

TEST_F(FrameKeysTest, F9AndF11FindOrMakeTheirViews)
{
    FrameTestView *ranking = Show(VIEW_RANKING);
    Key(VK_F11);
    // F11 needs a selected row on the ranking: with no selection the view stays.
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_RANKING) << "no selected row: nothing";
    ranking->selected = MakeStockId(1, 0, 2);
    Key(VK_F11);
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_TEXT);
    EXPECT_EQ(StockId(Active()->Attr.Stock), MakeStockId(1, 0, 2));
    // F9 opens the news view for the same stock that F11's text view showed.
    Key(VK_F9);
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_NEWS);
    EXPECT_EQ(StockId(Active()->Attr.Stock), MakeStockId(1, 0, 2));
}

TEST_F(FrameKeysTest, F12StartsOrderProgramZero)
{
    // An executable file named consign under bin, so the frame has a program to start.
    // RecordLaunches(true) turns on the record that RecordedLaunches reads back.
    std::ofstream(root / "bin" / "consign") << "#!/bin/sh\n";
    fs::permissions(root / "bin" / "consign", fs::perms::owner_all);
    RecordLaunches(true);
    Key(VK_F12);
    auto launches = RecordedLaunches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].call, "ShellExecuteA");
    EXPECT_EQ(fs::path(launches[0].program).filename(), "consign");
}

TEST_F(FrameKeysTest, SpaceShowsThenDestroysTheHotKeyHelp)
{
    // The first space creates and shows the help, and the second destroys it and sets the global
    // back to null. So each test that opens it with a space closes it with another.
    Key(VK_SPACE);
    ASSERT_NE(HotKeyHelp, nullptr);
    EXPECT_TRUE(HotKeyHelp->Visible);
    EXPECT_EQ(HotKeyHelp->Caption, "热键说明");
    // Each key on the line of what it does, one memo for each: no spaces line
    // them up, which a proportional font would put out of line.
    ASSERT_EQ(HotKeyHelp->Memo1->Lines->Count(), 18);
    ASSERT_EQ(HotKeyHelp->Memo2->Lines->Count(), 18);
    const struct {
        int line;
        const char *key, *does;
    } lines[] = {{0, "F3", "上证指数分时图"}, {9, "空格", "热键说明"}, {14, "PgUp/PgDn", "上/下一品种"},
                 {17, "Alt+F4", "退出系统"}};
    for (const auto &l : lines) {
        EXPECT_EQ(std::string(HotKeyHelp->Memo1->Lines->Strings(l.line).c_str()), l.key);
        EXPECT_EQ(std::string(HotKeyHelp->Memo2->Lines->Strings(l.line).c_str()), l.does);
    }
    // Only when LUMO_PICTURES names a folder is a picture of the help saved there for a person to
    // look at. Without it the test checks nothing more.
    if (const char *folder = std::getenv("LUMO_PICTURES"))
        HotKeyHelp->Widget()->grab().save(QString::fromUtf8((std::string(folder) + "/hotkey.png").c_str()));
    Key(VK_SPACE);
    EXPECT_EQ(HotKeyHelp, nullptr);
}

// Keys typed into a modal dialog's box: a space among them is the box's
// character, and no hot-key help opens over the dialog (whose modality would
// block the help's own buttons).
TEST_F(FrameKeysTest, AModalDialogsBoxTakesTheSpaceAndNoHelpOpens)
{
    // The dialog is owned by the frame, so keys that reach it would pass through the frame's key
    // routing if nothing stopped them.
    TForm dialog(frame);
    SetUpDialog(dialog, "请输入文字", 240, 80);
    auto *box = Place<TEdit>(&dialog, &dialog, 8, 8, 200, 22);
    std::string text;
    bool helpShown = false;
    // The script runs while the dialog's modal loop is running. It gives the box the focus, types
    // into it, reads the result, and sets ModalResult to end ShowModal.
    testsupport::ModalScript script("请输入文字", [&](HWND) {
        box->SetFocus();
        for (char c : std::string("buy here")) {
            // Virtual-key codes for letters are the upper-case ASCII codes, so each letter is sent
            // as its upper-case code. The box is expected to show lower-case text.
            const WPARAM key = c == ' ' ? VK_SPACE : WPARAM(std::toupper(static_cast<unsigned char>(c)));
            PostMessageA(box->Handle, WM_KEYDOWN, key, 0);
        }
        // Each posted key is handled in its turn.
        for (int i = 0; i < 200 && AnsiString(box->Text).Length() < 8; ++i)
            App().ProcessMessages();
        Settle();
        text = AnsiString(box->Text).c_str();
        helpShown = HotKeyHelp != nullptr;
        dialog.ModalResult = mrOk;
    });
    dialog.ShowModal();
    EXPECT_EQ(text, "buy here");
    EXPECT_FALSE(helpShown);
    EXPECT_EQ(HotKeyHelp, nullptr);
    // With the dialog closed the space is the help's key again.
    Key(VK_SPACE);
    ASSERT_NE(HotKeyHelp, nullptr);
    Key(VK_SPACE);
    EXPECT_EQ(HotKeyHelp, nullptr);
}

// The help closes with its 确定, Enter, Esc and its close box.
TEST_F(FrameKeysTest, TheHotKeyHelpClosesWithItsButtonEnterEscAndTheCloseBox)
{
    // Five ways to close the help: the button clicked, Enter and Esc on the button, Esc on the
    // first memo, and WM_CLOSE on the help window.
    const std::vector<std::function<void()>> closers = {
        [] { HotKeyHelp->Button1->Click(); },
        [] { PostMessageA(HotKeyHelp->Button1->Handle, WM_KEYDOWN, VK_RETURN, 0); },
        [] { PostMessageA(HotKeyHelp->Button1->Handle, WM_KEYDOWN, VK_ESCAPE, 0); },
        [] { PostMessageA(HotKeyHelp->Memo1->Handle, WM_KEYDOWN, VK_ESCAPE, 0); },
        [] { PostMessageA(HotKeyHelp->Handle, WM_CLOSE, 0, 0); },
    };
    for (size_t i = 0; i < closers.size(); ++i) {
        // Failures inside a round are labelled with the closer's index.
        SCOPED_TRACE(i);
        Key(VK_SPACE);
        ASSERT_NE(HotKeyHelp, nullptr);
        ASSERT_TRUE(HotKeyHelp->Visible);
        closers[i]();
        Settle();
        // After each closer the help object still exists, only hidden: this line reads through the
        // pointer. The next two spaces show it again and then destroy it, so every round starts
        // with no help.
        EXPECT_FALSE(HotKeyHelp->Visible);
        // The next space shows it again.
        Key(VK_SPACE);
        ASSERT_NE(HotKeyHelp, nullptr);
        EXPECT_TRUE(HotKeyHelp->Visible);
        Key(VK_SPACE);
        EXPECT_EQ(HotKeyHelp, nullptr);
    }
}

TEST_F(FrameKeysTest, TheToolBarShowsItsButtonsInARow)
{
    // The frame is shown at a known normal size, so the tool bar's layout can be measured against
    // ClientWidth.
    frame->WindowState = wsNormal;
    frame->SetBounds(0, 0, 1100, 500);
    frame->Show();
    Settle();
    EXPECT_EQ(frame->ToolBar1->Top, 0);
    EXPECT_GE(frame->ToolBar1->Height, frame->ToolBar1->ButtonHeight);
    // Left to right without overlap; the hidden groups take no room.
    int right = 0;
    for (int i = 0; i < frame->ToolBar1->ButtonCount; ++i) {
        TToolButton *b = frame->ToolBar1->Buttons(i);
        if (!b->Visible)
            continue;
        EXPECT_GE(b->Left, right) << b->GetCaption().c_str();
        right = b->Left + b->Width;
    }
    EXPECT_LE(right, frame->ClientWidth);
    if (const char *folder = std::getenv("LUMO_PICTURES"))
        frame->Widget()->grab().save(QString::fromUtf8((std::string(folder) + "/frame.png").c_str()));
}

LRESULT CommandProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Filled by CommandProc with the wParam of each WM_SYSCOMMAND that reaches the test window. It is
// cleared before the messages are posted.
std::vector<WPARAM> commands;

LRESULT CommandProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Only system commands are recorded and answered with 0. Everything else goes to
    // DefWindowProcA, so the window can be created and destroyed as usual.
    if (msg == WM_SYSCOMMAND) {
        commands.push_back(wParam);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(FrameKeysTest, TheScreenSaverIsSwallowedOtherCommandsPass)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = CommandProc;
    wc.lpszClassName = "FrameKeysCommands";
    // A window of the test's own class, so the commands can be seen when they arrive after the
    // application's message loop has handled them.
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "FrameKeysCommands", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    commands.clear();
    PostMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    // Win32 uses the low four bits of a system command's wParam internally. SC_SCREENSAVE | 2 must
    // be dropped as well, while the other command passes through.
    PostMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE | 2, 0);
    PostMessageA(hwnd, WM_SYSCOMMAND, 0xF180, 0);
    Settle();
    EXPECT_EQ(commands, std::vector<WPARAM>{0xF180});
    DestroyWindow(hwnd);
}

TEST_F(FrameKeysTest, MouseMovesTellTheOtherPanes)
{
    FrameTestView *a = Show(VIEW_TREND);
    FrameTestView *b = framefixture::AddTestView(page, VIEW_REPORT);
    a->frameMessages.clear();
    b->frameMessages.clear();
    // The lParam of WM_MOUSEMOVE holds x in its low word and y in its high word, here the point
    // (5, 5) in pane a.
    PostMessageA(a->Handle, WM_MOUSEMOVE, 0, LPARAM(5 | (5 << 16)));
    Settle();
    // The pane the mouse moved over is told nothing, and the other pane gets one WM_NCMOUSEMOVE.
    EXPECT_TRUE(a->frameMessages.empty());
    EXPECT_EQ(b->frameMessages, std::vector<UINT>{WM_NCMOUSEMOVE});
}

TEST_F(FrameKeysTest, ToolGroupsShowAndHideTheirMembers)
{
    struct Case {
        int group;
        std::vector<TControl *> buttons;
        std::vector<TMenuItem *> items;
    } cases[] = {
        {0, {frame->ToolButton12, frame->LineBtn}, {frame->MenuItem117}},
        {1, {frame->B[0], frame->B[18], frame->B[19]}, {}},
        {2, {frame->ToolButton17, frame->Cycle[0], frame->Cycle[11]}, {}},
        {3, {}, {frame->N2}},
        {4, {frame->ToolButton23, frame->ToolButton24, frame->ToolButton25}, {}},
    };
    // Each group is shown and then hidden, so when the loop ends every group's members are hidden.
    // That is the state the group 5 check below starts from.
    for (const Case &c : cases) {
        for (bool visible : {true, false}) {
            frame->ShowToolGroup(visible, c.group);
            for (TControl *b : c.buttons)
                EXPECT_EQ(b->Visible, visible) << c.group;
            for (TMenuItem *i : c.items)
                EXPECT_EQ(i->Visible, visible) << c.group;
        }
    }
    // Group 5 is outside the five groups listed, and showing it must leave every listed button
    // hidden.
    frame->ShowToolGroup(true, 5);
    for (const Case &c : cases) {
        for (TControl *b : c.buttons)
            EXPECT_FALSE(b->Visible) << "group 5 changes nothing";
    }
    // 直接买卖 shows the buy and sell buttons with its check mark.
    frame->N61->Click();
    EXPECT_TRUE(frame->N61->Checked);
    EXPECT_TRUE(frame->ToolButton23->Visible);
}

TEST_F(FrameKeysTest, FullScreenPutsTheShownFrameOverTheWholeScreenTheCloseTakesItOut)
{
    frame->SetBounds(30, 40, 700, 500);
    frame->Show();
    // The checks use the top-level Qt window, since that is the widget whose full-screen state and
    // geometry the window system reports.
    QWidget *window = frame->Widget()->window();
    const QRect screen = window->screen()->geometry();
    frame->MenuItem95->Click();
    // Nothing of the desktop stays in sight: the frame has the screen's size.
    ASSERT_TRUE(testsupport::PumpUntil(framefixture::App(), [&] { return window->isFullScreen(); }, testsupport::kPatienceMs));
    ASSERT_TRUE(testsupport::PumpUntil(framefixture::App(), [&] { return window->geometry() == screen; }, testsupport::kPatienceMs))
        << window->geometry().width() << "x" << window->geometry().height();
    const QPixmap picture = window->grab();
    EXPECT_EQ(picture.size(), screen.size());
    // The picture is saved under the test binary's folder for a person to look at. Nothing reads
    // it back.
    picture.save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/fullscreen.png"));
    frame->ToolButton8->Click();
    EXPECT_FALSE(window->isFullScreen());
    // Closed while in full-screen mode, the frame gives the desktop back.
    frame->MenuItem95->Click();
    ASSERT_TRUE(window->isFullScreen());
    // The frame is torn down while still in full-screen mode, and the window must then leave it.
    frame->TearDown();
    EXPECT_FALSE(window->isFullScreen());
}

TEST_F(FrameKeysTest, FullScreenCoversTheScreenAndComesBack)
{
    // Here the work area and the metrics are set by the test, so the expected bounds are exact
    // numbers. -4 is minus SM_CXFRAME, -23 is minus caption plus frame (19 + 4), and 1032 is 1024
    // plus a frame on each side.
    const RECT screen{0, 0, 1024, 768};
    SetTestWorkArea(&screen);
    SetTestSystemMetric(SM_CYCAPTION, 19);
    SetTestSystemMetric(SM_CXFRAME, 4);
    frame->WindowState = wsNormal;
    frame->SetBounds(30, 40, 700, 500);
    // The frame is maximised before entering full-screen mode. Leaving the mode must restore
    // wsMaximized, and then the normal bounds of 30 and 700 set before it.
    frame->WindowState = wsMaximized;
    frame->MenuItem95->Click();
    EXPECT_TRUE(frame->MenuItem95->Checked);
    EXPECT_TRUE(frame->N4->Checked);
    EXPECT_TRUE(frame->ToolButton8->Down);
    EXPECT_EQ(frame->WindowState, wsNormal);
    EXPECT_EQ(frame->Left, -4);
    EXPECT_EQ(frame->Top, -23);
    EXPECT_EQ(frame->Width, 1032);
    EXPECT_EQ(frame->Height, 825);
    frame->ToolButton8->Click();
    EXPECT_FALSE(frame->MenuItem95->Checked);
    EXPECT_FALSE(frame->N4->Checked);
    EXPECT_EQ(frame->WindowState, wsMaximized);
    frame->WindowState = wsNormal;
    EXPECT_EQ(frame->Left, 30);
    EXPECT_EQ(frame->Width, 700);
    // Only EXPECT checks come before this, so the overrides set at the start are always handed
    // back here, even when a check fails.
    SetTestSystemMetric(SM_CYCAPTION, -1);
    SetTestSystemMetric(SM_CXFRAME, -1);
    SetTestWorkArea(nullptr);
}

TEST_F(FrameKeysTest, ZoomButtonsTypeArrowsIntoTheIntradayChartAndStepOtherViews)
{
    FrameTestView *chart = Show(VIEW_TREND);
    frame->Show();
    SetForegroundWindow(frame->Handle);
    // The zoom buttons act on the focused window, so the test waits until the chart really holds
    // the focus before clicking.
    SetFocus(chart->Handle);
    ASSERT_TRUE(testsupport::PumpUntil(App(), [chart] { return GetFocus() == chart->Handle; }, testsupport::kPatienceMs));
    frame->ToolButton6->Click();
    frame->ToolButton7->Click();
    Settle();
    ASSERT_EQ(chart->keys.size(), 2u);
    EXPECT_EQ(chart->keys[0].first, WPARAM(VK_UP));
    EXPECT_EQ(chart->keys[1].first, WPARAM(VK_DOWN));
    // Bit 24 of a key message's lParam is the extended-key flag that Win32 sets for the arrow keys
    // outside the number pad.
    EXPECT_NE(chart->keys[0].second & (LPARAM(1) << 24), 0) << "an extended key";
    // For the intraday chart the buttons type arrow keys, and no note of kind 15 is sent. The
    // K-line chart below gets two such notes instead, with 1 and then -1 in element 2.
    EXPECT_TRUE(chart->Notes(15).empty());

    FrameTestView *kline = Show(VIEW_KLINE);
    frame->ToolButton6->Click();
    frame->ToolButton7->Click();
    ASSERT_EQ(kline->Notes(15).size(), 2u);
    EXPECT_EQ(kline->Notes(15)[0][2], 1);
    EXPECT_EQ(kline->Notes(15)[1][2], -1);

    // K线图 from a news pane: nothing.
    Show(VIEW_NEWS);
    // ToolButton3 asks for the K-line chart, and a news pane has none, so the view stays.
    frame->ToolButton3->Click();
    EXPECT_EQ(Active()->Attr.ViewType, VIEW_NEWS);
}

TEST_F(FrameKeysTest, BuyAndSellHandTheInstrumentOnlyFromChartsAndQuoteLists)
{
    struct Case {
        uint16_t type;
        bool posted;
    } cases[] = {{VIEW_TREND, true}, {VIEW_REPORT, true}, {VIEW_KLINE, true}, {VIEW_NEWS, false}, {VIEW_TEXT, false}};
    for (const Case &c : cases) {
        Show(c.type, MakeStockId(1, 0, 4));
        for (TToolButton *button : {frame->ToolButton23, frame->ToolButton24}) {
            // Both buttons share one handler, which tells them apart by its argument. The test
            // calls the handler directly with each button.
            frame->ToolButton23Click(button);
            MSG msg;
            // PM_REMOVE takes the message off the frame's queue, so the next button and the next
            // case start without it. The expected wParam is the shown stock, and lParam is 25 for
            // ToolButton23 and 26 for the other.
            const bool got = PeekMessageA(&msg, frame->Handle, 2575, 2575, PM_REMOVE);
            EXPECT_EQ(got, c.posted) << c.type;
            if (got) {
                EXPECT_EQ(msg.wParam, WPARAM(MakeStockId(1, 0, 4)));
                EXPECT_EQ(msg.lParam, button == frame->ToolButton23 ? 25 : 26);
            }
        }
    }
}

TEST_F(FrameKeysTest, HintsShowBelowTheMouseAndAnEmptyHintHides)
{
    frame->Show();
    Settle();
    Application->Hint = "连接";
    // AppHint reads Application->Hint, so the hint is set first. The tip window is created and
    // shown for a text that is not empty, and hidden for an empty one.
    frame->AppHint(nullptr);
    ASSERT_NE(frame->HintTip, nullptr);
    EXPECT_STREQ(frame->HintTip->m_Text, "连接");
    EXPECT_TRUE(IsWindowVisible(frame->HintTip->m_hWnd));
    Application->Hint = "";
    frame->AppHint(nullptr);
    EXPECT_FALSE(IsWindowVisible(frame->HintTip->m_hWnd));
}

TEST_F(FrameKeysTest, AMissingHelpProgramSaysSo)
{
    // The count before the call lets the test check that exactly one box was added by this call.
    size_t before = ShownMessageBoxes().size();
    frame->RunHelpProgram();
    auto boxes = ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, "无法启动帮助文件.  ");
    EXPECT_EQ(boxes.back().caption, "提示");
    EXPECT_EQ(boxes.back().icon, MB_ICONERROR);
}

} // namespace
