// A typed character over the frame opens the keyboard wizard at the frame's
// lower right, and the frame carries out the choice.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lumon/core/DataIO.h"
#include "lumon/shell/HotKeyDlg.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/SelStockDlg.h"
#include "lumon/shell/SelWrap.h"
#include "lumon/shell/SmartKB.h"
#include "platform/forms/TDrawGrid.h"
#include "platform/forms/FormBuilding.h"
#include "platform/forms/TComboBox.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TMemo.h"
#include "platform/forms/TForm.h"
#include "platform/forms/WindowHost.h"
#include "platform/forms/TMenuItem.h"
#include "platform/win/Messages.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "tests/lumon/shell/FrameFixture.h"
#include "tests/lumon/shell/FrameViews.h"
#include "tests/support/ModalScript.h"
#include "tests/support/Patience.h"
#include "tests/support/PumpEvents.h"

using namespace framefixture;
using namespace win;

namespace {

class FrameWizardTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        StartOffline();
        ASSERT_EQ(frame->StartAborted, 0);
        frame->CreateSmartKB();
        ASSERT_NE(frame->SmartKB, nullptr);
        page = NewTestPage(frame);
        list = AddTestView(page, VIEW_REPORT);
        list->Activate();
        MarkDrawn(page);
    }
    void TearDown() override
    {
        frame->DeleteSmartKB();
        FrameTest::TearDown();
    }
    // Types `c` over the frame, through the application's message hook as a
    // queued character comes; `inside` works the wizard once it shows. True
    // when the hook took the character.
    bool TypeChar(char c, std::function<void(TSmartKB *)> inside)
    {
        TSmartKB *kb = frame->SmartKB;
        testsupport::ModalScript script("智能键盘", [kb, inside, c](HWND) {
            // The character reaches the wizard's box as a posted message: the
            // script waits for it, so that it is not typed after what the
            // script writes there.
            testsupport::PumpEventsUntil(
                [&] { return std::string(AnsiString(kb->Edit1->Text).c_str()).find(c) != std::string::npos; },
                testsupport::Scaled(5000));
            inside(kb);
        });
        MSG msg{frame->Handle, WM_CHAR, WPARAM(uint8_t(c)), 0, 0, {0, 0}};
        bool handled = false;
        frame->AppMessage(msg, handled);
        return handled;
    }
    static void Press(TSmartKB *kb, WORD key) { kb->Edit1KeyDown(kb->Edit1, key, TShiftState()); }

    TestViews views;
    TMultiViewMain *page = nullptr;
    FrameTestView *list = nullptr;
};

TEST_F(FrameWizardTest, TypingOpensTheWizardAtTheLowerRightWithTheCharacter)
{
    // A frame on the screen, larger than the wizard.
    frame->SetBounds(0, 0, 700, 500);
    std::string typed;
    int left = 0, top = 0, rows = 0;
    EXPECT_TRUE(TypeChar('6', [&](TSmartKB *kb) {
        typed = AnsiString(kb->Edit1->Text).c_str();
        left = kb->Left;
        top = kb->Top;
        rows = kb->DrawGrid1->RowCount;
        QImage image = kb->Widget()->window()->grab().toImage();
        image.save(QString::fromUtf8(LUMO_TEST_BINARY_DIR "/frame_wizard.png"));
        Press(kb, VK_ESCAPE);
    }));
    EXPECT_EQ(typed, "6");
    EXPECT_EQ(left, frame->Left + frame->Width - frame->SmartKB->Width - 3);
    EXPECT_EQ(top, frame->Top + frame->Height - frame->SmartKB->Height - 19);
    EXPECT_GT(rows, 7);
    // Esc opened nothing.
    EXPECT_EQ(page->Panes->GetCount(), 2);
    EXPECT_EQ(frame->SmartKB->OK, 0);
    // Enter and Esc are swallowed while no dialog is open; '?', '*' and '/' pass.
    for (char c : {'\r', '\x1B'}) {
        MSG msg{frame->Handle, WM_CHAR, WPARAM(c), 0, 0, {0, 0}};
        EXPECT_TRUE(frame->WizardKeyChar(msg));
    }
    for (char c : {'*', '/', '?'}) {
        MSG msg{frame->Handle, WM_CHAR, WPARAM(c), 0, 0, {0, 0}};
        EXPECT_FALSE(frame->WizardKeyChar(msg));
    }
    // Keys that make control characters (Tab, Backspace, Ctrl+C, Ctrl+V, Delete)
    // are not typing: they call up no wizard and go on to the window.
    for (char c : {'\t', '\b', '\x03', '\x16', '\x7F'}) {
        bool opened = false;
        TSmartKB *kb = frame->SmartKB;
        testsupport::ModalScript script("智能键盘", [&opened, kb](HWND) {
            opened = true;
            Press(kb, VK_ESCAPE);
        });
        MSG msg{frame->Handle, WM_CHAR, WPARAM(uint8_t(c)), 0, 0, {0, 0}};
        EXPECT_FALSE(frame->WizardKeyChar(msg)) << int(c);
        EXPECT_FALSE(opened) << int(c);
    }
}

// Esc closes the wizard; characters typed right after it, while its loop is still
// ending, call it up again with them, in order, as they do once it has gone. A
// space typed into its box is the box's: the wizard stays, and no help opens.
TEST_F(FrameWizardTest, CharactersTypedWhileTheWizardClosesCallItUpAgainWithThem)
{
    TSmartKB *kb = frame->SmartKB;
    std::string again;
    std::unique_ptr<testsupport::ModalScript> reopened;
    auto frameSees = [this, kb](UINT message, WPARAM key) {
        MSG msg{kb->Edit1->Handle, message, key, 0, 0, {0, 0}};
        bool handled = false;
        frame->AppMessage(msg, handled);
    };
    EXPECT_TRUE(TypeChar('&', [&](TSmartKB *) {
        reopened = std::make_unique<testsupport::ModalScript>("智能键盘", [&](HWND) {
            testsupport::PumpEventsUntil([&] { return std::string(AnsiString(kb->Edit1->Text).c_str()) == "2*8"; },
                                         testsupport::Scaled(5000));
            again = AnsiString(kb->Edit1->Text).c_str();
            Press(kb, VK_ESCAPE);
        });
        frameSees(WM_KEYDOWN, VK_SPACE);
        EXPECT_TRUE(kb->Visible);
        EXPECT_EQ(kb->ModalResult, mrNone);
        EXPECT_EQ(HotKeyHelp, nullptr);
        Press(kb, VK_ESCAPE);
        for (char c : {'2', '*', '8'})
            frameSees(WM_CHAR, WPARAM(uint8_t(c)));
    }));
    EXPECT_EQ(again, "2*8");
    if (HotKeyHelp)
        frame->ToggleHotKeyHelp();
}

// A frame reaching beyond the screen's lower right (placed so by the window
// manager) keeps the modal wizard on the screen, where the user can work it.
TEST_F(FrameWizardTest, TheWizardStaysOnTheScreenWhenTheFrameReachesBeyondIt)
{
    RECT area{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
    frame->SetBounds(area.right - 200, area.bottom - 150, 700, 500);
    int left = 0, top = 0, width = 0, height = 0;
    EXPECT_TRUE(TypeChar('6', [&](TSmartKB *kb) {
        left = kb->Left;
        top = kb->Top;
        width = kb->Width;
        height = kb->Height;
        Press(kb, VK_ESCAPE);
    }));
    EXPECT_EQ(left, area.right - width);
    EXPECT_EQ(top, area.bottom - height);
}

TEST_F(FrameWizardTest, APageRowOpensThePageAsTheMenuWould)
{
    // "." lists the default page and the installation's saved pages; the last
    // row is a saved page.
    ScriptMessageBoxAnswers({IDNO, IDNO});
    EXPECT_TRUE(TypeChar('.', [](TSmartKB *kb) {
        kb->DrawGrid1->Row = kb->ResultCount - 1;
        Press(kb, VK_RETURN);
    }));
    ASSERT_NE(frame->CurrentPage, nullptr);
    EXPECT_NE(frame->CurrentPage, page) << "the chosen page replaced the test page";
    const std::string path = frame->CurrentPage->Path.c_str();
    EXPECT_NE(QString::fromLatin1(path.c_str()).toLower().indexOf(".ppg"), -1) << path;
    EXPECT_EQ(std::string(ReadLastPagePath().c_str()), path) << "remembered as a menu choice is";
    page = nullptr;
}

TEST_F(FrameWizardTest, AChosenStockOpensInTheChartThatTrendFirstNames)
{
    const StockStaticRecord &s = MarketTable.Markets[0]->Statics[5];
    std::string code(s.Code, size_t(StockCodeLength(s)));
    for (bool trendFirst : {true, false}) {
        SCOPED_TRACE(trendFirst);
        page = NewTestPage(frame);
        list = AddTestView(page, VIEW_REPORT);
        list->Activate();
        frame->MenuItem94->Checked = trendFirst;
        EXPECT_TRUE(TypeChar(code[0], [&](TSmartKB *kb) {
            kb->Edit1->Text = code.c_str();
            Press(kb, VK_RETURN);
        }));
        uint16_t type = trendFirst ? VIEW_TREND : VIEW_KLINE;
        TMultiViewChild *chart = page->FindPaneByType(type, 1);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(uint32_t(chart->Attr.Stock), MakeStockId(0, s.Class, 5));
    }
}

TEST_F(FrameWizardTest, AnIndicatorNotifiesTheActivePaneAndAKeyIsPosted)
{
    EXPECT_TRUE(TypeChar('M', [](TSmartKB *kb) {
        kb->Edit1->Text = "MACD";
        Press(kb, VK_RETURN);
    }));
    auto notes = list->Notes(3);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0][2], 45);

    // "09" (F9) goes to the active pane as a key.
    EXPECT_TRUE(TypeChar('0', [](TSmartKB *kb) {
        kb->Edit1->Text = "09";
        Press(kb, VK_RETURN);
    }));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, list->Handle, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(VK_F9));
}

TEST_F(FrameWizardTest, AQuoteListCommandNotifiesTheQuoteList)
{
    EXPECT_TRUE(TypeChar('6', [](TSmartKB *kb) {
        kb->Edit1->Text = "61";
        Press(kb, VK_RETURN);
    }));
    auto notes = list->Notes(1);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0][2], 0x10000 + 1 + MarketTable.Count);
    EXPECT_EQ(notes[0][3], 11);
}

// The stock choosers take their stock from the wizard: a character typed in
// one opens the wizard with that character, and the stock chosen there goes
// into the chooser, which closes with it.
TEST_F(FrameWizardTest, ACharacterTypedInAStockChooserOpensTheWizardWhoseStockGoesIntoIt)
{
    const StockStaticRecord &s = MarketTable.Markets[0]->Statics[5];
    const std::string code(s.Code, size_t(StockCodeLength(s)));
    for (bool crossVariety : {false, true}) {
        SCOPED_TRACE(crossVariety);
        std::unique_ptr<TSelStockDlg> chooser(crossVariety ? new TSelStockDlg1(frame) : new TSelStockDlg(frame));
        const std::string caption = AnsiString(chooser->Caption).c_str();
        std::string typed;
        bool handled = false;
        testsupport::ModalScript script(caption, [&](HWND) {
            handled = TypeChar(code[0], [&](TSmartKB *kb) {
                typed = AnsiString(kb->Edit1->Text).c_str();
                kb->Edit1->Text = code.c_str();
                Press(kb, VK_RETURN);
            });
        });
        // Opened by a click (the alarm list's 添加): its loop runs inside the
        // handling of that click.
        const InputState outside = CurrentInput();
        CurrentInput() = InputState{true, false, TShiftState()};
        const int result = chooser->ShowModal();
        CurrentInput() = outside;
        EXPECT_EQ(result, mrOk);
        EXPECT_TRUE(handled);
        EXPECT_EQ(typed, code.substr(0, 1));
        EXPECT_EQ(uint32_t(chooser->ChosenStock), MakeStockId(0, s.Class, 5));
        // No chart took the stock.
        EXPECT_EQ(page->FindPaneByType(VIEW_TREND, 1), nullptr);
        EXPECT_EQ(page->FindPaneByType(VIEW_KLINE, 1), nullptr);
    }
}

// In any other modal dialog (the alarm editor) the characters are its boxes':
// no wizard opens over it.
TEST_F(FrameWizardTest, ACharacterTypedInAnotherModalDialogOpensNoWizard)
{
    TForm dialog(frame);
    SetUpDialog(dialog, "修改预警条件", 240, 80);
    bool handled = true;
    int wizards = 0;
    testsupport::ModalScript away("智能键盘", [&](HWND) {
        ++wizards;
        Press(frame->SmartKB, VK_ESCAPE);
    });
    testsupport::ModalScript script("修改预警条件", [&](HWND) {
        MSG msg{dialog.Handle, WM_CHAR, WPARAM('2'), 0, 0, {0, 0}};
        frame->AppMessage(msg, handled);
        dialog.ModalResult = mrOk;
    });
    dialog.ShowModal();
    EXPECT_FALSE(handled);
    EXPECT_EQ(wizards, 0);
}

// A text box of a tool window or a pane that has the keyboard (no dialog is
// open) takes every character typed into it: the space opens no hot-key help
// and no character calls up the wizard. A read-only box is no text box.
TEST_F(FrameWizardTest, ATextBoxWithTheKeyboardKeepsEveryCharacterTyped)
{
    TForm tool(frame);
    SetUpDialog(tool, "工具", 320, 200);
    auto *edit = Place<TEdit>(&tool, &tool, 8, 8, 200, 22);
    auto *combo = Place<TComboBox>(&tool, &tool, 8, 36, 200, 22);
    auto *simple = Place<TComboBox>(&tool, &tool, 8, 64, 200, 60);
    simple->Style = csSimple;
    auto *memo = Place<TMemo>(&tool, &tool, 8, 130, 200, 60);
    auto *shown = Place<TEdit>(&tool, &tool, 220, 8, 90, 22);
    shown->SetReadOnly(true);
    tool.Show();
    int wizards = 0;
    // Through the application's hook as the message loop hands on a key: the
    // key-down, then its character; a wizard that comes up is sent away.
    auto type = [&](TWinControl *box, const std::string &text) {
        box->SetFocus();
        QCoreApplication::processEvents();
        bool taken = false;
        for (char c : text) {
            bool handled = false;
            if (c == ' ') {
                MSG down{box->Handle, WM_KEYDOWN, VK_SPACE, 0, 0, {0, 0}};
                frame->AppMessage(down, handled);
                taken = taken || handled;
            }
            testsupport::ModalScript away("智能键盘", [&](HWND) {
                ++wizards;
                Press(frame->SmartKB, VK_ESCAPE);
            });
            MSG typed{box->Handle, WM_CHAR, WPARAM(uint8_t(c)), 0, 0, {0, 0}};
            frame->AppMessage(typed, handled);
            taken = taken || handled;
        }
        return taken;
    };
    const struct {
        const char *name;
        TWinControl *box;
    } boxes[] = {{"edit", edit}, {"combo box", combo}, {"simple combo box", simple}, {"memo", memo}};
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.name);
        wizards = 0;
        EXPECT_FALSE(type(b.box, "ab cd 12.5"));
        EXPECT_EQ(HotKeyHelp, nullptr);
        EXPECT_EQ(wizards, 0);
        if (HotKeyHelp)
            frame->ToggleHotKeyHelp();
    }
    wizards = 0;
    EXPECT_TRUE(type(shown, "a"));
    EXPECT_EQ(wizards, 1);
}

} // namespace

namespace {

// A dialog that a pane owns is open (modal) when a hot key that changes the
// page's panes comes through the application's hook: the panes stay as they are
// while the dialog is open, so neither the dialog nor the pane that waits for its
// answer goes from under it.
TEST_F(FrameWizardTest, HotKeysLeaveThePanesAloneWhileADialogIsOpen)
{
    const int panes = page->Panes->GetCount();
    int during = -1;
    {
        TForm dialog(list);
        dialog.Caption = "大单设置";
        testsupport::ModalScript script("大单设置", [&](HWND) {
            for (WORD key : {VK_F9, VK_F5, VK_F11, VK_F6, VK_F3, VK_F4}) {
                MSG msg{dialog.Handle, WM_KEYDOWN, key, 0, 0, {0, 0}};
                bool handled = false;
                frame->AppMessage(msg, handled);
            }
            during = page->Panes->GetCount();
            dialog.ModalResult = mrCancel;
        });
        EXPECT_EQ(dialog.ShowModal(), mrCancel);
    }
    EXPECT_EQ(during, panes);
    EXPECT_TRUE(page->HasPane(list));
}

} // namespace

namespace {

// The wizard's box once it holds `expected` (or what it holds when that never
// comes), read inside the wizard's loop; Esc then closes it.
std::string BoxOnceItHolds(TSmartKB *kb, const std::string &expected)
{
    testsupport::PumpEventsUntil([&] { return std::string(AnsiString(kb->Edit1->Text).c_str()) == expected; });
    std::string text = AnsiString(kb->Edit1->Text).c_str();
    WORD esc = VK_ESCAPE;
    kb->Edit1KeyDown(kb->Edit1, esc, TShiftState());
    return text;
}

// A double-byte character typed over a pane comes as its lead byte and its
// trail byte, one message each: the wizard comes up with the whole character,
// the rest of the name typed meanwhile follows it (the type-ahead posts it to
// the box), and after Esc the next code starts clean. Both ways a character
// comes: the two WM_CHAR messages through the hook, and the toolkit's key event
// with the character's text, handed to the pane.
TEST_F(FrameWizardTest, ANameTypedOverAPaneReachesTheWizardWholeAndTheNextCodeStartsClean)
{
    TSmartKB *kb = frame->SmartKB;
    auto postToBox = [kb](const std::string &bytes) {
        for (char b : bytes)
            PostMessageA(kb->Edit1->Handle, WM_CHAR, WPARAM(uint8_t(b)), 1);
    };
    const char *names[] = {"资金", "浦发", "白云机场", "6浦发"};
    for (bool keyEvent : {false, true}) {
        for (const char *name : names) {
            const std::string typed = name;
            const size_t first = GbkCharLength(typed.data(), typed.size());
            SCOPED_TRACE(testing::Message() << GbkToUtf8(typed) << (keyEvent ? " as a key event" : " as two messages"));
            std::vector<std::string> seen;
            auto wizardShows = [&] {
                return std::make_unique<testsupport::ModalScript>("智能键盘", [&](HWND) {
                    postToBox(typed.substr(first));
                    seen.push_back(BoxOnceItHolds(kb, typed));
                });
            };
            if (keyEvent) {
                auto script = wizardShows();
                const std::u16string text = GbkToUtf16(typed.substr(0, first));
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                QString::fromUtf16(text.data(), qsizetype(text.size())));
                QCoreApplication::sendEvent(list->Widget(), &press);
            } else {
                for (size_t i = 0; i < first; ++i) {
                    // A script per message: a wizard called up by each would be
                    // worked and closed.
                    auto script = wizardShows();
                    MSG msg{list->Handle, WM_CHAR, WPARAM(uint8_t(typed[i])), 1, 0, {0, 0}};
                    bool handled = false;
                    frame->AppMessage(msg, handled);
                    EXPECT_TRUE(handled);
                }
            }
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(GbkToUtf8(seen[0]), GbkToUtf8(typed));

            std::string code;
            EXPECT_TRUE(TypeChar('6', [&](TSmartKB *) {
                postToBox("00036");
                code = BoxOnceItHolds(kb, "600036");
            }));
            EXPECT_EQ(code, "600036");
        }
    }
}

// F3, F4, F5, F6, F9 and F11 act while the keyboard wizard is open over the
// panes, and close it; over a pane's own dialog (a stock chooser that the
// wizard serves) they wait, wizard or not.
TEST_F(FrameWizardTest, HotKeysActOverTheWizardAndCloseIt)
{
    TSmartKB *kb = frame->SmartKB;
    const struct {
        WORD key;
        uint16_t from, to;
    } cases[] = {{VK_F3, VIEW_REPORT, VIEW_TREND}, {VK_F4, VIEW_REPORT, VIEW_TREND},
                 {VK_F5, VIEW_REPORT, VIEW_TREND}, {VK_F6, VIEW_KLINE, VIEW_REPORT},
                 {VK_F9, VIEW_REPORT, VIEW_NEWS},  {VK_F11, VIEW_REPORT, VIEW_TEXT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        VIEW_ATTR attr;
        InitViewAttr(c.from, &attr);
        attr.Stock = MakeStockId(0, 0, 3);
        page->ReplaceView(page->ActivePane->Node, &attr, 1);
        page->ActivePane->Activate();
        bool closing = false;
        EXPECT_TRUE(TypeChar('6', [&](TSmartKB *) {
            MSG msg{kb->Edit1->Handle, WM_KEYDOWN, c.key, 1, 0, {0, 0}};
            bool handled = false;
            frame->AppMessage(msg, handled);
            // The wizard's loop ends once this returns; a wizard left open is
            // sent away.
            closing = kb->ModalResult != mrNone;
            if (!closing)
                Press(kb, VK_ESCAPE);
        }));
        EXPECT_TRUE(closing);
        EXPECT_FALSE(kb->Visible);
        ASSERT_NE(page->ActivePane, nullptr);
        EXPECT_EQ(page->ActivePane->Attr.ViewType, c.to);
    }

    // A stock chooser of the pane is open under the wizard: the pane stays.
    TMultiViewChild *pane = page->ActivePane;
    const uint16_t type = pane->Attr.ViewType;
    auto chooser = std::make_unique<TSelStockDlg>(frame);
    const std::string caption = AnsiString(chooser->Caption).c_str();
    testsupport::ModalScript script(caption, [&](HWND) {
        TypeChar('6', [&](TSmartKB *) {
            for (WORD key : {VK_F9, VK_F5, VK_F11, VK_F6, VK_F3, VK_F4}) {
                MSG msg{kb->Edit1->Handle, WM_KEYDOWN, key, 1, 0, {0, 0}};
                bool handled = false;
                frame->AppMessage(msg, handled);
            }
            if (kb->Visible)
                Press(kb, VK_ESCAPE);
        });
        chooser->ModalResult = mrCancel;
    });
    chooser->ShowModal();
    EXPECT_TRUE(page->HasPane(pane));
    EXPECT_EQ(page->ActivePane, pane);
    EXPECT_EQ(pane->Attr.ViewType, type);
}

} // namespace
