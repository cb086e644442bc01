/*
 * Exercises a Windows-style dialog and menu layer that runs on Qt. The dialogs are built from
 * in-memory templates, and the tests cover their control layout, data exchange and validation,
 * keyboard navigation, modal return codes, command-update handlers, popup and system menus, and
 * nested loops. The nested-loop cases are a message box from a timer, a menu closed by its
 * dialog's end, and a modeless dialog shown during a modal one. SetUp registers the quantity
 * dialog template under kDialogId before each test, so Create and DoModal can find it. Interaction
 * is driven by posted messages, by QTimer::singleShot callbacks that act on the active Qt popup or
 * modal widget, and by testsupport::Person callbacks. PumpUntil then waits for the asynchronous
 * outcome.
 */
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <string>
#include <vector>

#include "platform/appframe/CButton.h"
#include "platform/appframe/CCmdUI.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CDialog.h"
#include "platform/appframe/CMenu.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WindowSurface.h"
#include "tests/platform/appframe/AppframeFixture.h"
#include "tests/support/DeadlockGuard.h"
#include "tests/support/Patience.h"
#include "tests/support/Person.h"
#include "tests/support/PersonInput.h"

using namespace win;

namespace {

// Resource id under which SetUp registers kQuantityDialog; Open, DoModal and the nested-loop tests
// load the template by this id.
constexpr UINT kDialogId = 900;
// Private message that OnInitDialog posts, so that EndDialog(42) runs later from the dialog's
// message loop rather than during initialization.
constexpr UINT kEndLater = WM_USER + 40;

// Positions and sizes are in dialog units; 1004 is the quantity edit and 1005 the note edit. 1004
// is the first tab stop, so it takes the initial focus that the first test expects.
const DialogItemTemplate kQuantityItems[] = {
    {"Static", 1003, 7, 9, 40, 8, SS_LEFT, 0, "数量:"},
    {"Edit", 1004, 50, 7, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 0, ""},
    {"Edit", 1005, 50, 24, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, ""},
    {"Button", IDOK, 120, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, "确定"},
    {"Button", IDCANCEL, 120, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, 0, "取消"},
};

// A 180 by 45 dialog-unit frame with a 9-point font; the trailing 5 is the item count and must
// match kQuantityItems.
const DialogTemplate kQuantityDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                        0, 0, 0, 180, 45, "数量", "宋体", 9, kQuantityItems, 5};

// Records edit notifications in log and OK/Cancel calls in actions, so tests can check which
// handlers ran and in what order.
class CQuantityDlg : public CDialog {
public:
    CQuantityDlg() : CDialog(kDialogId) {}
    int m_nQuantity = 0;
    CString m_strNote;
    std::vector<std::string> log;
    std::vector<std::string> actions;
    bool endLater = false;

    // Each transfer is checked right after it. A bad quantity therefore fails before the note is
    // read, and focus returns to the failing control (1004 or 1005, as the data exchange cases
    // expect). The two-character note passes the 6 limit, while the four-character one fails it.
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_Text(pDX, 1004, m_nQuantity);
        DDV_MinMaxInt(pDX, m_nQuantity, 0, 999);
        DDX_Text(pDX, 1005, m_strNote);
        DDV_MaxChars(pDX, m_strNote, 6);
    }
    // Returning TRUE leaves the initial focus to the default choice, the first tab stop.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (endLater)
            PostMessage(kEndLater);
        return TRUE;
    }
    // The base call is what transfers the data and ends the dialog; the Enter test reads
    // m_nQuantity == 12 after it.
    void OnOK() override
    {
        actions.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        actions.push_back("cancel");
        CDialog::OnCancel();
    }

protected:
    // Its 42 is the code ModalDialogReturnsItsEndDialogCode expects from DoModal.
    LRESULT OnEndLater(WPARAM, LPARAM)
    {
        EndDialog(42);
        return 0;
    }
    void OnSetFocus1004() { log.push_back("setfocus 1004"); }
    void OnKillFocus1004() { log.push_back("killfocus 1004"); }
    void OnChange1005() { log.push_back("change 1005"); }
    DECLARE_MESSAGE_MAP()
};

// The two edits report to the dialog through these notification entries; kEndLater goes to
// OnEndLater.
BEGIN_MESSAGE_MAP(CQuantityDlg, CDialog)
    ON_MESSAGE(kEndLater, OnEndLater)
    ON_EN_SETFOCUS(1004, OnSetFocus1004)
    ON_EN_KILLFOCUS(1004, OnKillFocus1004)
    ON_EN_CHANGE(1005, OnChange1005)
END_MESSAGE_MAP()

class DialogTest : public appframetest::AppframeFixture {
protected:
    void SetUp() override
    {
        AppframeFixture::SetUp();
        // Registered after the fixture's own setup, so every test here can create the dialog by
        // kDialogId.
        RegisterDialogResource(kDialogId, kQuantityDialog);
    }
    // A shown modeless dialog of the template.
    void Open(CQuantityDlg &dlg)
    {
        ASSERT_TRUE(dlg.Create(kDialogId));
        appframetest::ShowActive(dlg);
    }
    // Returns 0 when nothing has focus. No control here has id 0, so 0 never matches a real
    // control.
    int FocusId() { return CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0; }
};

TEST_F(DialogTest, ControlsAreReachableByIdAtTheirDialogUnitRectangles)
{
    CQuantityDlg dlg;
    Open(dlg);
    // The base units of the template's font, as Windows derives them.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "宋体");
    // Measures the font's average letter width and its height, the two bases that dialog units
    // scale by.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE letters{};
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    // The 52-letter width divided by 26 is twice the average, and (n + 1) / 2 rounds it. For
    // example, cx = 312 gives 312 / 26 = 12, then (12 + 1) / 2 = 6.
    int bx = (letters.cx / 26 + 1) / 2;
    int by = tm.tmHeight;
    ASSERT_GT(bx, 0);
    // Converts with rounding to nearest: horizontal units are base/4 and vertical units base/8.
    // For example, x = 50 with bx = 6 gives (300 + 2) / 4 = 75, and y = 7 with by = 12 gives (84 +
    // 4) / 8 = 11.
    auto px = [](int du, int base, int div) { return (du * base + div / 2) / div; };

    struct Case {
        int id;
        int x, y, cx, cy;
    };
    // Each case repeats that control's rectangle from kQuantityItems.
    for (Case c : {Case{1004, 50, 7, 60, 12}, Case{1005, 50, 24, 60, 12}, Case{IDOK, 120, 7, 50, 14}}) {
        SCOPED_TRACE(c.id);
        CWnd *item = dlg.GetDlgItem(c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetDlgCtrlID(), c.id);
        CRect r;
        item->GetWindowRect(&r);
        // The window rectangle is in screen coordinates, so it is moved into the dialog's client
        // coordinates before the comparison.
        dlg.ScreenToClient(&r);
        EXPECT_EQ(r, CRect(px(c.x, bx, 4), px(c.y, by, 8), px(c.x + c.cx, bx, 4), px(c.y + c.cy, by, 8)));
    }
    CRect client;
    dlg.GetClientRect(&client);
    EXPECT_EQ(client.Width(), px(180, bx, 4));
    EXPECT_EQ(client.Height(), px(45, by, 8));
    // An id with no control yields nullptr rather than a window.
    EXPECT_EQ(dlg.GetDlgItem(4242), nullptr);
    EXPECT_EQ(FocusId(), 1004);
}

TEST_F(DialogTest, DataExchangeRefusesBadValuesWithTheFrameworkMessage)
{
    struct Case {
        const char *quantity;
        const char *note;
        const char *message; // null: accepted
        int focus;
    };
    // The accepted cases show that surrounding blanks are allowed. "1000" and "-1" are integers
    // that fail the 0..999 range, while letters, an empty field and a value too large for an int
    // all get the not-an-integer message instead.
    const Case cases[] = {
        {"999", "备注", nullptr, 0},
        {" 0 ", "", nullptr, 0},
        {"1000", "", "请输入一个介于 0 和 999 之间的整数。", 1004},
        {"-1", "", "请输入一个介于 0 和 999 之间的整数。", 1004},
        {"12a", "", "请键入一个整数。", 1004},
        {"", "", "请键入一个整数。", 1004},
        {"99999999999", "", "请键入一个整数。", 1004},
        {"5", "备注文字", "请输入不超过 6 个字符。", 1005},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        CQuantityDlg dlg;
        Open(dlg);
        // Boxes are recorded here, so they can be read back with ShownMessageBoxes and their text,
        // caption and icon checked.
        RecordMessageBoxes(true);
        dlg.SetDlgItemText(1004, c.quantity);
        dlg.SetDlgItemText(1005, c.note);
        // Focus is parked on OK first, so the later FocusId check shows validation moving it back
        // to the failing edit.
        dlg.GotoDlgCtrl(dlg.GetDlgItem(IDOK));
        BOOL ok = dlg.UpdateData(TRUE);
        std::vector<ShownMessageBox> shown = ShownMessageBoxes();
        if (!c.message) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(shown.empty());
            // atoi turns " 0 " into 0 and "999" into 999, matching what the exchange stored.
            EXPECT_EQ(dlg.m_nQuantity, atoi(c.quantity));
            continue;
        }
        EXPECT_FALSE(ok);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.message);
        // Validation boxes carry the program title as their caption, not the dialog's.
        EXPECT_EQ(shown[0].caption, appframetest::kProgramTitle);
        EXPECT_EQ(shown[0].icon, MB_ICONEXCLAMATION);
        EXPECT_EQ(FocusId(), c.focus);
    }
}

TEST_F(DialogTest, EnterAndEscReachOnOkAndOnCancel)
{
    CQuantityDlg dlg;
    Open(dlg);
    // Tab moves to the next tab stop.
    ASSERT_TRUE(appframetest::PumpUntil([&] { return FocusId() == 1004; }));
    // The key goes to the edit, and the dialog's navigation turns Tab into a move to the next tab
    // stop.
    PostMessageA(dlg.GetDlgItem(1004)->m_hWnd, WM_KEYDOWN, VK_TAB, 1);
    ASSERT_TRUE(appframetest::PumpUntil([&] { return FocusId() == 1005; }));

    dlg.SetDlgItemText(1004, "12");
    // Enter in the note edit activates the default OK button, so OnOK runs. It also reads the 12
    // typed into 1004.
    PostMessageA(dlg.GetDlgItem(1005)->m_hWnd, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(appframetest::PumpUntil([&] { return !dlg.actions.empty(); }));
    EXPECT_EQ(dlg.actions, std::vector<std::string>{"ok"});
    EXPECT_EQ(dlg.m_nQuantity, 12);
    // A modeless dialog ended by OnOK is hidden.
    EXPECT_FALSE(dlg.IsWindowVisible());

    // Shown again because OnOK hid it, so Esc can reach OnCancel.
    appframetest::ShowActive(dlg);
    PostMessageA(dlg.GetDlgItem(1004)->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(appframetest::PumpUntil([&] { return dlg.actions.size() == 2; }));
    EXPECT_EQ(dlg.actions.back(), "cancel");
}

TEST_F(DialogTest, ModalDialogReturnsItsEndDialogCode)
{
    CQuantityDlg dlg;
    dlg.endLater = true;
    // After DoModal returns, the window is gone, which leaves m_hWnd at 0.
    EXPECT_EQ(dlg.DoModal(), 42);
    EXPECT_EQ(dlg.m_hWnd, 0u);

    // Closing the window is Cancel.
    CQuantityDlg closing;
    // The zero-delay timer fires only once DoModal's loop is pumping, when closing.m_hWnd exists.
    QTimer::singleShot(0, [&] { PostMessageA(closing.m_hWnd, WM_CLOSE, 0, 0); });
    EXPECT_EQ(closing.DoModal(), IDCANCEL);
    EXPECT_EQ(closing.actions, std::vector<std::string>{"cancel"});

    // No template is registered under 4711, so DoModal fails with -1 instead of running a loop.
    CDialog unknown(4711);
    EXPECT_EQ(unknown.DoModal(), -1);
}

TEST_F(DialogTest, EditFocusAndChangeNotificationsReachTheParent)
{
    CQuantityDlg dlg;
    Open(dlg);
    dlg.GotoDlgCtrl(dlg.GetDlgItem(1005));
    ASSERT_TRUE(appframetest::PumpUntil([&] { return FocusId() == 1005; }));
    // Cleared so that the focus changes from moving to 1005 first do not count toward the expected
    // sequence.
    dlg.log.clear();
    dlg.GotoDlgCtrl(dlg.GetDlgItem(1004));
    ASSERT_TRUE(appframetest::PumpUntil([&] { return FocusId() == 1004; }));
    // Moving on from 1004 produces its killfocus; the SetDlgItemText after it produces the change
    // for 1005.
    dlg.NextDlgCtrl();
    ASSERT_TRUE(appframetest::PumpUntil([&] { return FocusId() == 1005; }));
    dlg.SetDlgItemText(1005, "x");
    std::vector<std::string> want{"setfocus 1004", "killfocus 1004", "change 1005"};
    EXPECT_EQ(dlg.log, want);
}

// A window whose update handlers decide the state of commands 101 to 103.
class CCommandWnd : public CWnd {
public:
    // Left false, so command 101 is grayed when its update handler runs.
    bool enable101 = false;
    int chosen = 0;
    std::vector<UINT> sysCommands;

protected:
    void OnUpdate101(CCmdUI *ui) { ui->Enable(enable101); }
    void OnUpdate103(CCmdUI *ui) { ui->SetCheck(1); }
    // Disables IDOK when UpdateDialogControls asks this window for IDOK's state.
    void OnUpdateOk(CCmdUI *ui) { ui->Enable(FALSE); }
    void OnUpdateCheck(CCmdUI *ui) { ui->SetCheck(1); }
    void On102() { chosen = 102; }
    // Records the command, then passes it to the base class for the default handling.
    void OnSysCommand(UINT nID, LPARAM lParam)
    {
        sysCommands.push_back(nID);
        CWnd::OnSysCommand(nID, lParam);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
    ON_UPDATE_COMMAND_UI(101, OnUpdate101)
    ON_UPDATE_COMMAND_UI(103, OnUpdate103)
    ON_UPDATE_COMMAND_UI(IDOK, OnUpdateOk)
    ON_UPDATE_COMMAND_UI(1006, OnUpdateCheck)
    ON_COMMAND(102, On102)
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

const MenuTemplateItem kMenu[] = {
    {0, MF_POPUP, 0, "文件"},
    {1, MF_STRING, 101, "第一项"},
    {1, MF_STRING, 102, "第二项"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING, 103, "第三项"},
};

TEST_F(DialogTest, TrackPopupMenuRunsUpdateHandlersAndReturnsTheChosenCommand)
{
    // The 5 entries are the popup plus its four items; the separator counts as one.
    ASSERT_TRUE(RegisterMenuResource(177, kMenu, 5));
    CCommandWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(177));
    CMenu *popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // Four items, because the separator takes a position; index 1 is therefore command 102.
    EXPECT_EQ(popup->GetMenuItemCount(), 4);
    EXPECT_EQ(popup->GetMenuItemID(1), 102u);

    bool enabled101 = true;
    bool checked103 = false;
    // Runs inside TrackPopupMenu's loop once the Qt menu is up, after the update handlers have set
    // each item's state. It reads those states and then chooses the second item.
    QTimer::singleShot(50, [&] {
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        for (QAction *a : shown->actions()) {
            if (a->text() == QString::fromUtf16(u"第一项"))
                enabled101 = a->isEnabled();
            if (a->text() == QString::fromUtf16(u"第三项"))
                checked103 = a->isChecked();
        }
        for (QAction *a : shown->actions())
            if (a->text() == QString::fromUtf16(u"第二项"))
                a->trigger();
        shown->close();
    });
    // With TPM_RETURNCMD, the chosen id is the return value, and nothing is sent to the owner.
    EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 10, 10, &owner), 102);
    EXPECT_FALSE(enabled101);
    EXPECT_TRUE(checked103);
    // The gray state that OnUpdate101 set stays in the menu after tracking ends.
    EXPECT_EQ(popup->GetMenuState(101, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // Without TPM_RETURNCMD the choice is posted to the owner.
    QTimer::singleShot(50, [&] {
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        for (QAction *a : shown->actions())
            if (a->text() == QString::fromUtf16(u"第二项"))
                a->trigger();
        shown->close();
    });
    // Without TPM_RETURNCMD, the call only reports success. The command arrives later as a posted
    // message that On102 handles once it is pumped.
    EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &owner));
    ASSERT_TRUE(appframetest::PumpUntil([&] { return owner.chosen == 102; }));
}

// Chooses the item with that text in the menu that opens next.
void ChooseLater(const char16_t *text, bool *enabled = nullptr)
{
    // Captures the pointers by value, so *enabled must outlive the 50 ms timer. A disabled item is
    // not triggered, so the menu then closes with no choice.
    QTimer::singleShot(50, [text, enabled] {
        auto *shown = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        for (QAction *a : shown->actions()) {
            if (a->text() != QString::fromUtf16(text))
                continue;
            if (enabled)
                *enabled = a->isEnabled();
            if (a->isEnabled())
                a->trigger();
        }
        shown->close();
    });
}

TEST_F(DialogTest, SystemMenuItemsArriveAsSysCommands)
{
    CCommandWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0));
    CMenu *sys = wnd.GetSystemMenu(FALSE);
    ASSERT_NE(sys, nullptr);
    // The added ids 32 and 48 are multiples of 16, since system-menu commands keep their low four
    // bits free.
    ASSERT_TRUE(sys->AppendMenu(MF_SEPARATOR));
    ASSERT_TRUE(sys->AppendMenu(MF_STRING, 32, "重新连接"));
    ASSERT_TRUE(sys->AppendMenu(MF_STRING, 48, "恢复默认大小"));
    // Repeated calls hand back the same CMenu object for the window's system menu.
    EXPECT_EQ(wnd.GetSystemMenu(FALSE), sys);
    // EnableMenuItem returns the item's previous state, which was enabled.
    EXPECT_EQ(sys->EnableMenuItem(32, MF_GRAYED), MF_ENABLED);
    bool enabled = true;
    ChooseLater(u"重新连接", &enabled);
    CMenu::TrackSystemMenu(&wnd, 0, 0);
    // The grayed item was seen as disabled and not triggered, so no system command arrives for 32.
    EXPECT_FALSE(enabled);
    ChooseLater(u"恢复默认大小");
    CMenu::TrackSystemMenu(&wnd, 0, 0);
    ASSERT_TRUE(appframetest::PumpUntil([&] { return !wnd.sysCommands.empty(); }));
    // Only 48 arrived, and it came through OnSysCommand rather than as a plain command.
    EXPECT_EQ(wnd.sysCommands, std::vector<UINT>{48});
    // Reverting drops the program's items.
    wnd.GetSystemMenu(TRUE);
    // After the revert, the program's item no longer exists, and GetMenuState reports a missing
    // item as -1.
    EXPECT_EQ(wnd.GetSystemMenu(FALSE)->GetMenuState(48, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(DialogTest, UpdateHandlersSetControlsEnabledAndChecked)
{
    static const DialogItemTemplate items[] = {
        {"Button", IDOK, 5, 5, 40, 14, BS_PUSHBUTTON | WS_TABSTOP, 0, "确定"},
        {"Button", 1006, 5, 25, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP, 0, "选项"},
    };
    // A template without a font; the final 2 is the item count.
    static const DialogTemplate t = {WS_POPUP, 0, 0, 0, 80, 40, "", nullptr, 0, items, 2};
    CDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    // Never created as a window; its message map alone supplies the update handlers.
    CCommandWnd target;
    EXPECT_TRUE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
    dlg.UpdateDialogControls(&target, FALSE);
    // OnUpdateOk disabled OK, and OnUpdateCheck's SetCheck(1) checked box 1006.
    EXPECT_FALSE(dlg.GetDlgItem(IDOK)->IsWindowEnabled());
    EXPECT_EQ(dlg.IsDlgButtonChecked(1006), static_cast<UINT>(BST_CHECKED));
}

// A window whose timer shows a box (as a session's reconnection timer or socket
// notice does), and what the box answered.
class CBoxTimerWnd : public CWnd {
public:
    // Stays 0 until the box returns, which the Person callbacks use to tell "box not answered
    // yet".
    int answer = 0;

protected:
    void OnTimer(UINT_PTR id)
    {
        // Killed before the box opens, because the box runs its own loop and later ticks would
        // otherwise open more boxes inside it.
        KillTimer(id);
        answer = MessageBox("inner", "t", MB_OKCANCEL);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBoxTimerWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// A box shown by a timer while a modal dialog or a tracked menu runs comes up
// (Qt's own box, which a person answers), and afterwards the dialog or menu
// ends as it would have.
TEST_F(DialogTest, ABoxFromATimerComesUpInsideADialogAndAMenuAndBothEnd)
{
    ASSERT_TRUE(RegisterMenuResource(178, kMenu, 5));
    for (const char *loop : {"dialog", "menu"}) {
        SCOPED_TRACE(loop);
        // Gives the guard a name that says which nested loop was running if it fires.
        testsupport::DeadlockGuard guard(std::string("a box inside a ") + loop);
        // Boxes are not recorded here, so a real Qt box comes up and must be clicked.
        RecordMessageBoxes(false);
        CBoxTimerWnd timer;
        ASSERT_TRUE(timer.CreateEx(0, nullptr, "timer", WS_POPUP, 0, 0, 10, 10, 0, 0));
        CQuantityDlg dlg;
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(178));
        // The person: answers the box OK, then ends the dialog or closes the menu.
        bool boxSeen = false;
        testsupport::Person person([&] {
            // Answers the box first. Once answer is set, it ends whichever loop the iteration
            // started.
            if (timer.answer == 0) {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!box || !box->isVisible() || box->text() != QStringLiteral("inner"))
                    return;
                boxSeen = true;
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == QString::fromUtf16(u"确定"))
                        b->click();
            } else if (dlg.m_hWnd) {
                dlg.EndDialog(7);
            } else if (QWidget *popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        });
        // The 20 ms timer fires inside the modal dialog or tracked menu, once either is pumping.
        timer.SetTimer(1, 20, nullptr);
        if (std::string(loop) == "dialog")
            EXPECT_EQ(dlg.DoModal(), 7);
        else
            EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &timer), 0);
        EXPECT_TRUE(boxSeen);
        EXPECT_EQ(timer.answer, IDOK);
        timer.DestroyWindow();
    }
}


// The order client's sheet can stay on top: a dialog, a box and a notice of the
// program come above it and stay there while they are up (the window manager
// keeps an owned window above its owner, whichever the user clicks).
TEST_F(DialogTest, ADialogABoxAndANoticeAreOwnedByTheWindowOnTop)
{
    RecordMessageBoxes(false);
    CWnd sheet;
    ASSERT_TRUE(sheet.CreateEx(0, nullptr, "sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, 0, 0));
    // Makes the sheet topmost, which is what decides the owner of the unowned windows created
    // below.
    sheet.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    QWindow *onTop = WindowWidget(sheet.m_hWnd)->windowHandle();
    CWnd notice;
    // Created with no parent, yet its Qt window must get the topmost sheet as its transient
    // parent.
    ASSERT_TRUE(notice.CreateEx(0, nullptr, "notice", WS_OVERLAPPED | WS_CAPTION, 50, 50, 200, 100, 0, 0));
    notice.ShowWindow(SW_SHOWNOACTIVATE);
    QWindow *noticeWindow = WindowWidget(notice.m_hWnd)->windowHandle();
    EXPECT_EQ(noticeWindow->transientParent(), onTop) << "the notice";
    notice.ShowWindow(SW_HIDE);

    CQuantityDlg dlg;
    QWindow *dialogWindow = nullptr, *dialogOwner = nullptr, *boxOwner = nullptr;
    int answer = 0;
    // One person answers the box the dialog shows...
    testsupport::Person boxes([&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && !boxOwner) {
            boxOwner = box->windowHandle()->transientParent();
            box->buttons().front()->click();
        }
    });
    // ...the other shows it from inside the dialog, then ends the dialog.
    testsupport::Person dialogs([&] {
        // Acts only once, when the modal dialog is visible; a nonzero answer marks that it already
        // ran.
        if (answer || !dlg.m_hWnd || !WindowWidget(dlg.m_hWnd)->isVisible())
            return;
        dialogWindow = WindowWidget(dlg.m_hWnd)->windowHandle();
        dialogOwner = dialogWindow->transientParent();
        // Set to -1 before the box opens, because this callback is re-entered while the box runs
        // its loop and must then return at once.
        answer = -1;
        // Shown with no owner, yet the test expects the visible dialog to become its owner.
        answer = MessageBoxA(0, "inner", "t", MB_OK);
        dlg.EndDialog(7);
    });
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_EQ(dialogOwner, onTop) << "the dialog";
    EXPECT_EQ(boxOwner, dialogWindow) << "the box over the dialog";
    EXPECT_EQ(answer, IDOK);
    notice.DestroyWindow();
    sheet.DestroyWindow();
}

// A dialog that opens a menu of its edit box's, and ends itself from a timer
// while the menu is open, as a program whose starter has gone ends its window.
constexpr UINT kOpenMenu = WM_USER + 41;

class CMenuUnderEndDlg : public CQuantityDlg {
public:
    // The popup tracked from OnOpenMenu; the test sets it before DoModal.
    CMenu *menu = nullptr;
    int chosen = -1;
    bool menuEnded = false;

protected:
    LRESULT OnOpenMenu(WPARAM, LPARAM)
    {
        // Started before tracking, because TrackPopupMenu does not return until the menu closes,
        // and the timer must fire while it is open.
        SetTimer(1, 50, nullptr);
        // The edit 1004 is the menu's owner. The call returns 0 when the menu closes with no
        // choice.
        chosen = menu->TrackPopupMenu(TPM_RETURNCMD, 10, 10, GetDlgItem(1004));
        menuEnded = true;
        return 0;
    }
    // Ends the dialog only while a popup is up, so the end really happens under the open menu.
    void OnTimer(UINT_PTR id)
    {
        KillTimer(id);
        if (QApplication::activePopupWidget())
            EndDialog(7);
        else
            SetTimer(1, 50, nullptr); // the menu is not up yet
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuUnderEndDlg, CQuantityDlg)
    ON_MESSAGE(kOpenMenu, OnOpenMenu)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// The dialog's end closes the menu: its loop returns without the user, and
// DoModal with it (the menu stayed up, holding the program, until clicked away).
TEST_F(DialogTest, ADialogEndedWhileAMenuOfItsIsOpenClosesTheMenuAndReturns)
{
    ASSERT_TRUE(RegisterMenuResource(179, kMenu, 5));
    testsupport::DeadlockGuard guard("a dialog ended under its open menu", std::chrono::seconds(30));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(179));
    CMenuUnderEndDlg dlg;
    dlg.menu = menu.GetSubMenu(0);
    // Posted once DoModal's loop runs, so the menu opens from inside the modal dialog.
    QTimer::singleShot(0, [&] { dlg.PostMessage(kOpenMenu); });
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_TRUE(dlg.menuEnded);
    // The menu closed because the dialog ended, not because a user chose, so no command was
    // returned.
    EXPECT_EQ(dlg.chosen, 0); // no choice
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A modeless dialog that comes up while a modal dialog runs (from a timer or a
// socket notice) takes the user's click at once; the modal dialog's owner stays
// blocked until the modal dialog ends.
TEST_F(DialogTest, ADialogShownDuringAModalDialogTakesTheUsersClick)
{
    testsupport::DeadlockGuard guard("a modeless dialog inside a modal one");
    CQuantityDlg owner;
    Open(owner);
    CQuantityDlg modal;
    CQuantityDlg notice;
    QElapsedTimer waited;
    int step = 0;
    // Steps run in order. First, the modeless notice is shown once the modal dialog is visible.
    // Next, once the notice is on screen, both Cancel buttons are clicked. Finally, the modal
    // dialog ends after the notice has recorded its Cancel, or after the patience time runs out.
    testsupport::Person person([&] {
        if (step == 0 && modal.m_hWnd && modal.IsWindowVisible()) {
            step = 1;
            ASSERT_TRUE(notice.Create(kDialogId));
            notice.ShowWindow(SW_SHOW);
        } else if (step == 1 && WindowWidget(notice.m_hWnd)->windowHandle()->isExposed()) {
            step = 2;
            // The owner is blocked by the modal dialog, so this click must not reach its OnCancel
            // (owner.actions stays empty).
            testsupport::ClickAsAPerson(WindowWidget(owner.GetDlgItem(IDCANCEL)->m_hWnd));
            testsupport::ClickAsAPerson(WindowWidget(notice.GetDlgItem(IDCANCEL)->m_hWnd));
            waited.start();
        } else if (step == 2 && (!notice.actions.empty() || waited.elapsed() > testsupport::kPatienceMs)) {
            step = 3;
            modal.EndDialog(7);
        }
    });
    EXPECT_EQ(modal.DoModal(), 7);
    EXPECT_EQ(notice.actions, std::vector<std::string>{"cancel"});
    // The owner's Cancel click was refused while the modal dialog ran.
    EXPECT_TRUE(owner.actions.empty());
}

} // namespace
