/*
 * Drives the framework's control classes inside a modeless dialog built from an in-memory
 * template. Each test gets a freshly created and activated dialog from the fixture. The dialog's
 * DoDataExchange binds member objects to template ids, so owner-draw and notification overrides
 * reach those members, and its handlers append to log, which tests compare with the expected
 * sequence. Pixel checks force a synchronous repaint and read back through a client DC; other
 * checks grab or query the Qt widget that WindowWidget finds for a window. The last tests destroy
 * windows while their widgets are still live and confirm that nothing reaches the gone control.
 */
#include <string>
#include <vector>

#include "platform/appframe/CButton.h"
#include "platform/appframe/CComboBox.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CDateTimeCtrl.h"
#include "platform/appframe/CRichEditCtrl.h"
#include "platform/appframe/CDC.h"
#include "platform/appframe/CDialog.h"
#include "platform/appframe/CEdit.h"
#include "platform/appframe/CListBox.h"
#include "platform/appframe/CSpinButtonCtrl.h"
#include "platform/appframe/CStatic.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Sound.h"
#include "tests/platform/appframe/AppframeFixture.h"

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <QClipboard>
#include <QImage>
#include <QWidget>
#include <QGuiApplication>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QTimer>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <cstring>

#include "platform/forms/WindowHost.h"
#include "tests/support/QtInput.h"

using namespace win;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// The static 1019's background colour: OnCtlColor paints it with a brush of this colour, and
// StaticTakesItsColoursFromOnCtlColor reads it back.
constexpr COLORREF kNoteBack = RGB(255, 255, 231);

// An owner-drawn button: red, blue while pressed.
class CPadButton : public CButton {
public:
    // Each DrawItem call appends the item state, so back() tells how the latest paint saw the
    // button.
    std::vector<UINT> states;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        states.push_back(dis->itemState);
        CDC *dc = CDC::FromHandle(dis->hDC);
        // ODS_SELECTED is set while the button is held down, which turns the fill blue.
        dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? kBlue : kRed);
    }
};

// An edit that paints over what the box draws: a red square in its client
// area after WM_PAINT, a blue frame on its outer edge after WM_NCPAINT.
class COverpaintEdit : public CEdit {
public:
    int paints = 0;
    void OnPaint()
    {
        // Default() lets the box paint its text first; the red square then goes on top over client
        // pixels (2,2) to (5,5), which the test reads at (3,3).
        Default();
        ++paints;
        CClientDC dc(this);
        const RECT square{2, 2, 6, 6};
        dc.FillSolidRect(&square, kRed);
    }
    void OnNcPaint()
    {
        // Default() draws the standard border first; the one-pixel blue frame then covers the
        // window's outermost ring.
        Default();
        CWindowDC dc(this);
        RECT r{};
        GetWindowRect(&r);
        // GetWindowRect is in screen coordinates; only its size is kept, because a window DC's
        // origin is the window's own top left.
        const RECT frame{0, 0, r.right - r.left, r.bottom - r.top};
        CBrush blue(kBlue);
        dc.FrameRect(&frame, &blue);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COverpaintEdit, CEdit)
ON_WM_PAINT()
ON_WM_NCPAINT()
END_MESSAGE_MAP()

// An owner-drawn list without strings: the data is a colour, sorted by value.
class CColorList : public CListBox {
public:
    // Counts DeleteItem calls; ResetContent makes one for each item, 3 in the list test.
    int deleted = 0;
    // A fixed height of 10 puts item i at y = 10*i to 10*i + 9, which the pixel reads at y = 5 and
    // y = 15 rely on.
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override { mis->itemHeight = 10; }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        CDC *dc = CDC::FromHandle(dis->hDC);
        // The list has no LBS_HASSTRINGS, so itemData is the value given to AddString, here a
        // COLORREF. A selected item is drawn black instead.
        dc->FillSolidRect(&dis->rcItem, (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 0) : static_cast<COLORREF>(dis->itemData));
    }
    int CompareItem(LPCOMPAREITEMSTRUCT cis) override
    {
        // Orders items by their data value; with LBS_SORT, values added as 3, 1, 2 end up as 1, 2,
        // 3.
        return cis->itemData1 < cis->itemData2 ? -1 : cis->itemData1 > cis->itemData2 ? 1 : 0;
    }
    void DeleteItem(LPDELETEITEMSTRUCT) override { ++deleted; }
};

// Positions are in dialog units. WS_GROUP on 1015 and 1017 makes the radio groups {1015, 1016} and
// {1017}. The up-down 1021 uses UDS_AUTOBUDDY to take the item before it, the number edit 1020
// with text "5", as its buddy, and UDS_SETBUDDYINT writes its position there.
const DialogItemTemplate kItems[] = {
    {"Button", 1010, 5, 5, 40, 20, BS_OWNERDRAW | WS_TABSTOP, 0, ""},
    {"ListBox", 1011, 50, 5, 60, 12, LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOTIFY | WS_VSCROLL, 0, nullptr},
    {"Edit", 1012, 5, 30, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, ""},
    {"Edit", 1013, 5, 45, 100, 40, ES_MULTILINE | ES_READONLY | WS_VSCROLL, 0, ""},
    {"ComboBox", 1014, 115, 5, 60, 60, CBS_DROPDOWNLIST | WS_TABSTOP, 0, nullptr},
    {"Button", 1015, 115, 25, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP, 0, "甲"},
    {"Button", 1016, 115, 35, 40, 10, BS_AUTORADIOBUTTON, 0, "乙"},
    {"Button", 1017, 115, 45, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP, 0, "丙"},
    {"Button", 1018, 115, 55, 40, 10, BS_AUTOCHECKBOX | WS_TABSTOP, 0, "选项"},
    {"Static", 1019, 115, 70, 60, 10, SS_LEFT, 0, "说明"},
    {"Edit", 1020, 5, 90, 40, 12, WS_BORDER | ES_NUMBER, 0, "5"},
    {"msctls_updown32", 1021, 0, 0, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, nullptr},
};
// The last field is the item count and must equal kItems' length, 12.
const DialogTemplate kDialog = {WS_POPUP | WS_CAPTION, 0, 0, 0, 190, 110, "控件", "宋体", 9, kItems, 12};

class CControlsDlg : public CDialog {
public:
    CPadButton pad;
    CColorList list;
    CEdit transcript;
    CComboBox combo;
    CSpinButtonCtrl spin;
    std::vector<std::string> log;
    // Lives as long as the dialog, because OnCtlColor hands its handle out for painting and does
    // not give it up.
    CBrush noteBrush{kNoteBack};

    // DDX_Control attaches each member to the template control with that id, so the control's
    // messages reach the member's overrides.
    void DoDataExchange(CDataExchange *pDX) override
    {
        DDX_Control(pDX, 1010, pad);
        DDX_Control(pDX, 1011, list);
        DDX_Control(pDX, 1013, transcript);
        DDX_Control(pDX, 1014, combo);
        DDX_Control(pDX, 1021, spin);
    }

protected:
    void OnPad() { log.push_back("pad"); }
    void OnListDblClk() { log.push_back("dblclk"); }
    void OnListSel() { log.push_back("listsel"); }
    // The selection is read while the notification is handled, so the log shows the index after
    // the change.
    void OnComboSel() { log.push_back("combosel " + std::to_string(combo.GetCurSel())); }
    HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor)
    {
        // Only the static 1019 gets the note colours; every other control falls back to the
        // dialog's default.
        if (nCtlColor == CTLCOLOR_STATIC && pWnd->GetDlgCtrlID() == 1019) {
            pDC->SetTextColor(kBlue);
            // A transparent background keeps the text from painting its own background over the
            // brush.
            pDC->SetBkMode(TRANSPARENT);
            return static_cast<HBRUSH>(noteBrush.m_hObject);
        }
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    // The high word of WPARAM carries the position, for example 6 after one step up from 5. The
    // int16_t cast keeps a negative position negative.
    void OnVScroll(WPARAM w, LPARAM) { log.push_back("vscroll " + std::to_string(static_cast<int16_t>(HIWORD(w)))); }
    // WM_VSCROLL is taken through ON_MESSAGE, so the handler gets the raw WPARAM and LPARAM.
    LRESULT OnVScrollMessage(WPARAM w, LPARAM l)
    {
        OnVScroll(w, l);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlsDlg, CDialog)
    ON_BN_CLICKED(1010, OnPad)
    ON_LBN_DBLCLK(1011, OnListDblClk)
    ON_LBN_SELCHANGE(1011, OnListSel)
    ON_CBN_SELCHANGE(1014, OnComboSel)
    ON_WM_CTLCOLOR()
    ON_MESSAGE(WM_VSCROLL, OnVScrollMessage)
END_MESSAGE_MAP()

class ControlsTest : public appframetest::AppframeFixture {
protected:
    void SetUp() override
    {
        AppframeFixture::SetUp();
        ASSERT_TRUE(dlg.CreateIndirect(kDialog));
        // The dialog is shown and made active so that SetFocus and typed characters reach its
        // controls.
        appframetest::ShowActive(dlg);
    }
    // The colour of a pixel of a control's own image, after painting it.
    COLORREF Pixel(CWnd &control, int x, int y)
    {
        // Invalidate then UpdateWindow paints the control synchronously, so the pixel read next
        // reflects its current state; x and y are client coordinates.
        control.Invalidate();
        control.UpdateWindow();
        CClientDC dc(&control);
        return dc.GetPixel(x, y);
    }
    static LPARAM At(int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))); }
    CControlsDlg dlg;
};

TEST_F(ControlsTest, OwnerDrawnButtonPaintsThroughCDCAndClicks)
{
    EXPECT_EQ(Pixel(dlg.pad, 3, 3), kRed);
    // The press alone repaints the button as selected, blue, before any release.
    dlg.pad.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    EXPECT_EQ(Pixel(dlg.pad, 3, 3), kBlue);
    EXPECT_TRUE(dlg.pad.states.back() & ODS_SELECTED);
    dlg.pad.SendMessage(WM_LBUTTONUP, 0, At(3, 3));
    EXPECT_EQ(Pixel(dlg.pad, 3, 3), kRed);
    // A release inside the button sends one BN_CLICKED, logged as "pad".
    EXPECT_EQ(dlg.log, std::vector<std::string>{"pad"});
    // Released outside: no click.
    dlg.pad.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(3, 3));
    // A release at x = 500, outside the button, gives no click; BM_CLICK then adds the second
    // "pad", so the log holds exactly two.
    dlg.pad.SendMessage(WM_LBUTTONUP, 0, At(500, 3));
    dlg.pad.SendMessage(BM_CLICK);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"pad", "pad"}));
}

TEST_F(ControlsTest, OwnerDrawnListSortsPaintsAndFindsItems)
{
    CColorList &list = dlg.list;
    for (COLORREF c : {RGB(0, 0, 3), RGB(0, 0, 1), RGB(0, 0, 2)})
        list.AddString(reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(c)));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItemData(0), RGB(0, 0, 1));
    EXPECT_EQ(list.GetItemData(2), RGB(0, 0, 3));
    EXPECT_EQ(list.GetItemHeight(0), 10);
    // y = 5 lies in item 0's row and y = 15 in item 1's, given the height of 10.
    EXPECT_EQ(Pixel(list, 5, 5), RGB(0, 0, 1));
    EXPECT_EQ(Pixel(list, 5, 15), RGB(0, 0, 2));
    BOOL outside = TRUE;
    EXPECT_EQ(list.ItemFromPoint(CPoint(5, 15), outside), 1u);
    EXPECT_FALSE(outside);
    // A point 400 pixels down is below every item, so outside is set; the index returned is not
    // checked.
    list.ItemFromPoint(CPoint(5, 400), outside);
    EXPECT_TRUE(outside);
    list.SetCurSel(1);
    EXPECT_EQ(Pixel(list, 5, 15), RGB(0, 0, 0));
    // SetCurSel from the program sends no LBN_SELCHANGE, so the log stays empty.
    EXPECT_TRUE(dlg.log.empty());
    // The user's click selects and notifies; a double click too.
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(dlg.log, (std::vector<std::string>{"listsel", "dblclk"}));
    ASSERT_GE(list.SetTopIndex(1), 0);
    EXPECT_EQ(list.GetTopIndex(), 1);
    // After the click, item 0 is the selected one, so item 1, now the top row, is drawn in its own
    // colour.
    EXPECT_EQ(Pixel(list, 5, 5), RGB(0, 0, 2));
    list.ResetContent();
    EXPECT_EQ(list.deleted, 3);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ControlsTest, EditLimitsTypingAndAppendsToATranscript)
{
    CEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(1012, &dlg));
    // The limit counts bytes of the box's Windows text, 4 here, not characters.
    edit.LimitText(4);
    dlg.GotoDlgCtrl(&edit);
    ASSERT_TRUE(appframetest::PumpUntil([&] { return CWnd::GetFocus() == &edit; }));
    RecordSounds(true);
    // Each byte is posted as its own WM_CHAR, so a double-byte character arrives as two messages.
    // Tracing the text: "a" is 1 byte and "中" brings it to 3. "文" would make 5 and is refused,
    // then "b" makes exactly 4.
    for (unsigned char c : std::string("a中文b"))
        edit.PostMessage(WM_CHAR, c, 1);
    // The characters are all handled once the last one, which fits, is in.
    CString text;
    appframetest::PumpUntil([&] {
        edit.GetWindowText(text);
        return text.GetLength() > 0 && text[text.GetLength() - 1] == 'b';
    });
    // "文" would pass the 4 bytes: it is refused with the edit box's beep.
    EXPECT_STREQ(text, "a中b");
    // One beep in all: the refused double-byte character beeps once, not once per byte.
    EXPECT_EQ(RecordedMessageBeeps().size(), 1u);
    RecordSounds(false);
    // The program's own text is not limited.
    edit.SetWindowText("abcdefg");
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "abcdefg");
    edit.SetSel(2, 4);
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    edit.UnsubclassWindow();

    CEdit &log = dlg.transcript;
    for (const char *line : {"第一行", "second"}) {
        // SetSel(-1, -1) puts the caret at the end with nothing selected, so each ReplaceSel
        // appends. The box starts empty, so its text starts with "\r\n" and has 3 lines.
        log.SetSel(-1, -1);
        log.ReplaceSel("\r\n");
        log.SetSel(-1, -1);
        log.ReplaceSel(line);
    }
    log.GetWindowText(text);
    EXPECT_STREQ(text, "\r\n第一行\r\nsecond");
    EXPECT_EQ(log.GetLineCount(), 3);
    // SetSel(0, -1) selects everything; the end read back is the text's byte length.
    log.SetSel(0, -1);
    log.GetSel(start, end);
    EXPECT_EQ(end, text.GetLength());
}

// A multi-line box selects by the byte offsets of its Windows text: an offset
// inside a line's "\r\n" is that line's end, one inside a double-byte
// character is after it, one past the end is the end, and a start after the
// end selects the same as the other way round.
TEST_F(ControlsTest, AMultiLineBoxSelectsByByteOffsets)
{
    CEdit &log = dlg.transcript;
    const std::string text = "ab\r\n中文\r\n\r\nxyz";
    struct Case {
        int start, end;
        int selStart, selEnd;
        const char *replaced;
    };
    // In text's bytes, "\r\n" sits at 2-3, 8-9 and 10-11, "中" at 4-5, "文" at 6-7, and the length
    // is 15. Case {3, 8}: 3 lies inside the first "\r\n" and moves back to 2. Case {5, 8}: 5 lies
    // inside "中" and moves on to 6. Case {10, 100}: 100 is cut to 15. Case {12, 3}: swapped to
    // 2..12.
    const Case cases[] = {
        {1, 2, 1, 2, "a|\r\n中文\r\n\r\nxyz"},
        {1, 6, 1, 6, "a|文\r\n\r\nxyz"},
        {3, 8, 2, 8, "ab|\r\n\r\nxyz"},
        {5, 8, 6, 8, "ab\r\n中|\r\n\r\nxyz"},
        {10, 100, 10, 15, "ab\r\n中文\r\n|"},
        {0, -1, 0, 15, "|"},
        {12, 3, 2, 12, "ab|xyz"},
    };
    for (const Case &c : cases) {
        log.SetWindowText(text.c_str());
        log.SetSel(c.start, c.end);
        int start = -1, end = -1;
        log.GetSel(start, end);
        EXPECT_EQ(start, c.selStart) << c.start << ".." << c.end;
        EXPECT_EQ(end, c.selEnd) << c.start << ".." << c.end;
        // Replacing the selection with "|" shows in the text which bytes it covered.
        log.ReplaceSel("|");
        CString now;
        log.GetWindowText(now);
        EXPECT_STREQ(now, c.replaced) << c.start << ".." << c.end;
    }
}

// A paste that passes the box's limit inserts what fits, whole characters only,
// where the caret is, and the caret stands after it; lines count their "\r\n".
TEST_F(ControlsTest, APastePastTheLimitInsertsWhatFits)
{
    CEdit line;
    ASSERT_TRUE(line.SubclassDlgItem(1012, &dlg));
    CEdit multi;
    ASSERT_TRUE(multi.Create(ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_CHILD | WS_VISIBLE, RECT{5, 120, 200, 180},
                             &dlg, 1030));
    // Traces: with limit 10 and "ab", 8 bytes are left, taking four double-byte characters, so the
    // caret ends at 10. On the multi-line box each pasted newline becomes "\r\n" of 2 bytes, so
    // "1\r\n2\r\n" fills all 6 and "3" stays out.
    struct Case {
        CEdit *edit;
        int limit;
        const char *before;
        int caret;
        const char8_t *pasted;
        const char *after;
        int caretAfter;
    } cases[] = {
        {&line, 10, "ab", 2, u8"中文字符串abc", "ab中文字符", 10},
        {&line, 8, "abcd", 2, u8"中文字", "ab中文cd", 6},
        {&line, 5, "ab", 2, u8"中文", "ab中", 4},  // "文" would be cut in half
        {&line, 4, "abcd", 4, u8"x", "abcd", 4},   // full: nothing goes in
        {&multi, 6, "", 0, u8"1\n2\n3", "1\r\n2\r\n", 6},
        {&multi, 5, "ab", 1, u8"中文", "a中b", 3},
    };
    for (const Case &c : cases) {
        c.edit->SetWindowText(c.before);
        c.edit->LimitText(c.limit);
        c.edit->SetSel(c.caret, c.caret);
        // The clipboard gets Unicode text through Qt; the box turns the pasted part into its byte
        // text and cuts it to the limit.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(reinterpret_cast<const char *>(c.pasted)));
        QWidget *widget = WindowWidget(c.edit->m_hWnd);
        ASSERT_NE(widget, nullptr);
        // The paste goes through the box's own widget, a QLineEdit for one line and a
        // QPlainTextEdit for several, as a user's paste would.
        if (auto *l = qobject_cast<QLineEdit *>(widget))
            l->paste();
        else
            qobject_cast<QPlainTextEdit *>(widget)->paste();
        CString text;
        c.edit->GetWindowText(text);
        EXPECT_STREQ(text, c.after) << c.before << " + " << reinterpret_cast<const char *>(c.pasted);
        int start = -1, end = -1;
        c.edit->GetSel(start, end);
        EXPECT_EQ(start, c.caretAfter) << c.after;
        EXPECT_EQ(end, c.caretAfter) << c.after;
    }
    multi.DestroyWindow();
    line.UnsubclassWindow();
}

TEST_F(ControlsTest, EditCueMarginsAndCopy)
{
    // The dialog shown by the fixture is the foreground window.
    EXPECT_EQ(GetForegroundWindow(), dlg.m_hWnd);
    CEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(1012, &dlg));
    auto *line = qobject_cast<QLineEdit *>(WindowWidget(edit.m_hWnd));
    ASSERT_NE(line, nullptr);
    // EM_SETCUEBANNER ends up as the line edit's placeholder text; an empty banner clears it.
    EXPECT_TRUE(edit.SendMessage(EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>("查找用户")));
    EXPECT_EQ(line->placeholderText(), QString::fromUtf8(u8"查找用户"));
    edit.SendMessage(EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(""));
    EXPECT_TRUE(line->placeholderText().isEmpty());
    // MAKELONG(3, 4) packs the left margin in the low word and the right in the high, and
    // EM_GETMARGINS answers in the same packing.
    edit.SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(3, 4));
    EXPECT_EQ(edit.SendMessage(EM_GETMARGINS), MAKELONG(3, 4));
    EXPECT_EQ(line->textMargins().left(), 3);
    EXPECT_EQ(line->textMargins().right(), 4);
    edit.SetWindowText("copy中文");
    // "copy" takes bytes 0 to 3, so 4..6 covers exactly the double-byte character after it, and
    // only that character is copied.
    edit.SetSel(4, 6);
    edit.SendMessage(WM_COPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(u8"中"));
    edit.UnsubclassWindow();
}

// An edit box whose owner offers its own menu.
class CMenuEdit : public CEdit {
public:
    std::vector<CPoint> asked;

protected:
    // Records where the menu was asked for and shows none, so the handler's answer is all that
    // happens.
    void OnContextMenu(CWnd *, CPoint point) { asked.push_back(point); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuEdit, CEdit)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

TEST_F(ControlsTest, EditMenuRequestsBecomeWmContextMenu)
{
    // A request for the menu over the text reaches the window as WM_CONTEXTMENU
    // at the screen position; the handler's answer is all that happens.
    CMenuEdit number;
    ASSERT_TRUE(number.SubclassDlgItem(1020, &dlg));
    QWidget *line = WindowWidget(number.m_hWnd);
    ASSERT_NE(line, nullptr);
    const QPoint at(5, 6);
    // The event carries the local position and the matching global one; the handler is expected to
    // get the global one.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, line->mapToGlobal(at));
    QCoreApplication::sendEvent(line, &request);
    ASSERT_EQ(number.asked.size(), 1u);
    const QPoint global = line->mapToGlobal(at);
    EXPECT_EQ(number.asked[0], CPoint(global.x(), global.y()));
    number.UnsubclassWindow();

    // Without a handler of its own, a box shows its standard menu (here a
    // multi-line one, asked over its text area).
    auto *multi = qobject_cast<QPlainTextEdit *>(WindowWidget(dlg.transcript.m_hWnd));
    ASSERT_NE(multi, nullptr);
    int items = 0;
    QTimer poll;
    // The standard menu runs its own loop inside sendEvent. This timer fires inside that loop,
    // counts the open popup's actions and closes it, so that sendEvent can return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            items = static_cast<int>(menu->actions().size());
            menu->close();
        }
    });
    poll.start(20);
    QContextMenuEvent plain(QContextMenuEvent::Mouse, at, multi->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(multi->viewport(), &plain);
    poll.stop();
    EXPECT_GE(items, 2) << "at least copy and select all";
}

TEST_F(ControlsTest, ComboSelectsByLetterAndNotifiesOnlyTheUsersChoice)
{
    CComboBox &combo = dlg.combo;
    for (const char *item : {"A.买入", "B.卖出", "C.撤单"})
        combo.AddString(item);
    // A fresh combo has no selection and reports CB_ERR.
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    combo.SetCurSel(0);
    EXPECT_TRUE(dlg.log.empty());
    CString text;
    combo.GetLBText(1, text);
    EXPECT_STREQ(text, "B.卖出");
    // The lower-case "c." still finds "C.撤单": the exact search ignores case, and a start of -1
    // searches the whole list.
    EXPECT_EQ(combo.FindStringExact(-1, "c.撤单"), 2);
    dlg.GotoDlgCtrl(&combo);
    // A typed 'B' selects the item starting with B, index 1, and that user choice is the only
    // notification logged.
    combo.PostMessage(WM_CHAR, 'B', 1);
    ASSERT_TRUE(appframetest::PumpUntil([&] { return !dlg.log.empty(); }));
    EXPECT_EQ(dlg.log, std::vector<std::string>{"combosel 1"});
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
}

TEST_F(ControlsTest, EditableComboShowsItsTextInItsOneVisibleLine)
{
    // The rectangle's height includes the drop-down list, as in a template.
    CComboBox editable;
    // Made hidden and shown later, as a property page's controls are.
    ASSERT_TRUE(editable.Create(CBS_DROPDOWN | WS_VSCROLL, CRect(200, 5, 300, 140), &dlg, 2010));
    editable.AddString("10000001");
    editable.SetCurSel(0);
    editable.ShowWindow(SW_SHOW);
    appframetest::Pump(50);
    auto *box = qobject_cast<QComboBox *>(WindowWidget(editable.m_hWnd));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    EXPECT_EQ(box->lineEdit()->text(), QString("10000001"));
    // The edit field lies inside the box's one line, so its text is seen.
    EXPECT_LT(box->height(), 40);
    EXPECT_LE(box->lineEdit()->geometry().bottom(), box->height());
    EXPECT_GE(box->lineEdit()->height(), box->fontMetrics().height());
}

TEST_F(ControlsTest, AnEditableCombosEditHasTheStandardEditMenuItsButtonAndAListNone)
{
    CComboBox editable, list;
    ASSERT_TRUE(editable.Create(CBS_DROPDOWN | WS_VSCROLL | WS_VISIBLE, CRect(200, 5, 300, 140), &dlg, 2012));
    ASSERT_TRUE(list.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE, CRect(200, 40, 300, 140), &dlg, 2013));
    appframetest::Pump(20);
    // Sends WM_CONTEXTMENU with the combo's handle and a screen position. It then joins the texts
    // of any popup active after the message, each followed by '|', and closes that popup; an empty
    // result means no menu was open.
    auto menuAt = [](CComboBox &combo, QPoint local) {
        QWidget *box = WindowWidget(combo.m_hWnd);
        const QPoint at = box->mapToGlobal(local);
        combo.SendMessage(WM_CONTEXTMENU, static_cast<WPARAM>(combo.m_hWnd),
                          static_cast<LPARAM>(MAKELONG(static_cast<WORD>(at.x()), static_cast<WORD>(at.y()))));
        QString texts;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions())
                texts += action->text() + u'|';
            menu->close();
            QCoreApplication::processEvents();
        }
        return texts;
    };
    auto *box = qobject_cast<QComboBox *>(WindowWidget(editable.m_hWnd));
    ASSERT_NE(box, nullptr);
    const QString onEdit = menuAt(editable, box->lineEdit()->geometry().center());
    EXPECT_TRUE(onEdit.contains(QString::fromUtf16(u"复制"))) << onEdit.toStdString();
    EXPECT_TRUE(onEdit.contains(QString::fromUtf16(u"粘贴"))) << onEdit.toStdString();
    // The box takes the focus for its menu, whose commands act on it.
    QWidget *focus = box->window()->focusWidget();
    EXPECT_TRUE(focus == box || focus == box->lineEdit());
    // x = width - 4 lies on the drop-down button, which offers no menu; the drop-down list combo
    // offers none anywhere.
    EXPECT_EQ(menuAt(editable, QPoint(box->width() - 4, box->height() / 2)), QString());
    EXPECT_EQ(menuAt(list, QPoint(10, 10)), QString());
}

TEST_F(ControlsTest, RichEditCentresAndSizesItsSelection)
{
    CRichEditCtrl statement;
    ASSERT_TRUE(statement.Create(ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_VISIBLE, CRect(5, 150, 300, 230), &dlg, 2011));
    statement.SetWindowText("标题\r\n正文");
    // Bytes 0 to 3 are the first line's two double-byte characters, so the paragraph and character
    // formats below apply to the title only.
    statement.SetSel(0, 4);
    PARAFORMAT pf{};
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    EXPECT_TRUE(statement.SetParaFormat(pf));
    CHARFORMAT cf{};
    cf.dwMask = CFM_SIZE | CFM_FACE | CFM_BOLD;
    // yHeight is in twips: 14 * 20 = 280 twips, 14 points, which fontPointSize reads back below.
    cf.yHeight = 14 * 20;
    cf.dwEffects = CFE_BOLD;
    std::strcpy(cf.szFaceName, "黑体");
    EXPECT_TRUE(statement.SetSelectionCharFormat(cf));
    // Collapsing the selection changes no format; the pump then lets the layout settle before
    // lines are measured.
    statement.SetSel(0, 0);
    appframetest::Pump(20);

    // The text is what it was; only its look changed.
    CString text;
    statement.GetWindowText(text);
    EXPECT_STREQ(text, "标题\r\n正文");
    EXPECT_EQ(statement.GetLineCount(), 2);
    auto *edit = qobject_cast<QTextEdit *>(WindowWidget(statement.m_hWnd));
    ASSERT_NE(edit, nullptr);
    QTextBlock title = edit->document()->firstBlock();
    QTextBlock body = title.next();
    QTextCursor inTitle(title);
    // A cursor reports the format of the character before it, so it is moved one step right to
    // read the first character's format.
    inTitle.movePosition(QTextCursor::Right);
    EXPECT_EQ(inTitle.charFormat().fontPointSize(), 14.0);
    EXPECT_EQ(inTitle.charFormat().fontWeight(), QFont::Bold);
    QTextCursor inBody(body);
    inBody.movePosition(QTextCursor::Right);
    EXPECT_NE(inBody.charFormat().fontPointSize(), 14.0);
    // The title's line is laid out in the middle, the body's at the left.
    ASSERT_GT(title.layout()->lineCount(), 0);
    const QRectF titleLine = title.layout()->lineAt(0).naturalTextRect();
    const QRectF bodyLine = body.layout()->lineAt(0).naturalTextRect();
    // A centred line in the 295-pixel box starts well right of 40, while a left-aligned one starts
    // under 5.
    EXPECT_GT(titleLine.left(), 40);
    EXPECT_LT(bodyLine.left(), 5);

    // A new text starts plain, whatever the old one looked like.
    statement.SetWindowText("新的\r\n文本");
    QTextCursor first(edit->document()->firstBlock());
    first.movePosition(QTextCursor::Right);
    EXPECT_NE(first.charFormat().fontPointSize(), 14.0);
    EXPECT_FALSE(edit->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter);
}

TEST_F(ControlsTest, RadioGroupsCheckBoxesAndTheirDataExchange)
{
    dlg.SendDlgItemMessage(1016, BM_CLICK);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1016), 1u);
    // 1017 is alone in its WS_GROUP group, so checking it leaves 1016 checked.
    dlg.SendDlgItemMessage(1017, BM_CLICK);
    // 1017 starts a group of its own.
    EXPECT_EQ(dlg.IsDlgButtonChecked(1016), 1u);
    // 1015 shares 1016's group, so checking it unchecks 1016.
    dlg.SendDlgItemMessage(1015, BM_CLICK);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1016), 0u);
    int radio = -1;
    int check = 1;
    {
        // TRUE saves from the controls into the variables: radio becomes the checked button's
        // place in the group starting at 1015, here 0, and the never-clicked check box gives 0.
        CDataExchange dx(&dlg, TRUE);
        DDX_Radio(&dx, 1015, radio);
        DDX_Check(&dx, 1018, check);
    }
    EXPECT_EQ(radio, 0);
    EXPECT_EQ(check, 0);
    radio = 1;
    check = 1;
    {
        // FALSE loads the variables into the controls: radio 1 checks 1016, the group's second
        // button, and unchecks 1015.
        CDataExchange dx(&dlg, FALSE);
        DDX_Radio(&dx, 1015, radio);
        DDX_Check(&dx, 1018, check);
    }
    EXPECT_EQ(dlg.IsDlgButtonChecked(1015), 0u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1016), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(1018), 1u);
}

TEST_F(ControlsTest, StaticTakesItsColoursFromOnCtlColor)
{
    CStatic note;
    // Subclassing gives a CStatic to pass to Pixel; (1, 1) shows the background brush that
    // OnCtlColor returned.
    ASSERT_TRUE(note.SubclassDlgItem(1019, &dlg));
    EXPECT_EQ(Pixel(note, 1, 1), kNoteBack);
    note.UnsubclassWindow();
}

TEST_F(ControlsTest, SpinStepsItsBuddyAndTellsTheParent)
{
    CSpinButtonCtrl &spin = dlg.spin;
    // The position 5 comes from the buddy's text "5", read through UDS_SETBUDDYINT.
    spin.SetRange(0, 10);
    EXPECT_EQ(spin.GetPos(), 5);
    EXPECT_EQ(spin.GetBuddy()->GetDlgCtrlID(), 1020);
    // (2, 1) lies near the control's top, on its up arrow: one step up writes "6" to the buddy and
    // sends the parent WM_VSCROLL.
    spin.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(2, 1));
    CString text;
    dlg.GetDlgItemText(1020, text);
    EXPECT_STREQ(text, "6");
    EXPECT_EQ(dlg.log, std::vector<std::string>{"vscroll 6"});
    // 99 lies outside the range 0..10 and is clamped to 10.
    spin.SetPos(99);
    dlg.GetDlgItemText(1020, text);
    EXPECT_STREQ(text, "10");
}

// A push button draws its text at its left with BS_LEFT, at its right with
// BS_RIGHT, and in its middle otherwise.
TEST_F(ControlsTest, PushButtonTextFollowsItsAlignment)
{
    struct Case {
        DWORD align;
        int from, to; // where the text's ink must lie, in tenths of the width
    } cases[] = {{BS_LEFT, 0, 3}, {BS_RIGHT, 7, 10}, {0, 3, 7}, {BS_CENTER, 3, 7}};
    int id = 2100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.align);
        CButton button;
        ASSERT_TRUE(button.Create("状态:", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | c.align, CRect(5, 240, 305, 270), &dlg,
                                  static_cast<UINT>(id++)));
        // For BS_RIGHT on a 300-pixel grab, the darkest ink must start at x 210 or beyond and end
        // by 300.
        const QImage image = WindowWidget(button.m_hWnd)->grab().toImage();
        int left = image.width(), right = 0;
        // A 4-pixel margin leaves the button's frame out, and pixels darker than grey 96 count as
        // the text's ink.
        for (int y = 4; y < image.height() - 4; ++y)
            for (int x = 4; x < image.width() - 4; ++x)
                if (qGray(image.pixel(x, y)) < 96) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LT(left, right) << "the text is drawn";
        // left * 10 >= from * width says that left / width is at least from / 10, without dividing
        // integers.
        EXPECT_GE(left * 10, c.from * image.width());
        EXPECT_LE(right * 10, c.to * image.width());
        button.DestroyWindow();
    }
}

// Once the user has used the keyboard in a window, its focused push button and
// drop-down list show that they have the focus: a keyboard user sees where he is.
TEST_F(ControlsTest, FocusedButtonAndListShowAFocusMarkAfterAKey)
{
    CButton button, other;
    CComboBox list;
    ASSERT_TRUE(button.Create("发出委托", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(5, 240, 105, 262),
                              &dlg, 2201));
    ASSERT_TRUE(other.Create("预埋委托", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, CRect(110, 240, 210, 262),
                             &dlg, 2202));
    ASSERT_TRUE(list.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(215, 240, 315, 330), &dlg, 2203));
    list.AddString("买入");
    list.AddString("卖出");
    list.SetCurSel(0);
    // A Shift press and release on the other button count as keyboard use in the window without
    // changing any control.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QCoreApplication::sendEvent(WindowWidget(other.m_hWnd), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QCoreApplication::sendEvent(WindowWidget(other.m_hWnd), &release);
    testsupport::LetModifiersGo();
    for (CWnd *control : {static_cast<CWnd *>(&button), static_cast<CWnd *>(&list)}) {
        QWidget *widget = WindowWidget(control->m_hWnd);
        control->SetFocus();
        ASSERT_TRUE(appframetest::PumpUntil([&] { return widget->hasFocus(); })) << control->GetDlgCtrlID();
        // Each control is grabbed once with the focus and once after the focus went to the other
        // button; the two pictures must differ.
        const QImage focused = widget->grab().toImage();
        other.SetFocus();
        ASSERT_TRUE(appframetest::PumpUntil([&] { return !widget->hasFocus(); })) << control->GetDlgCtrlID();
        const QImage plain = widget->grab().toImage();
        EXPECT_NE(focused, plain) << "no focus mark on " << control->GetDlgCtrlID();
    }
}

// A one-line edit's window procedure paints over the box after each painting
// of it, through GetDC in WM_PAINT and WM_NCPAINT; outside a painting the box
// has no context of its own.
TEST_F(ControlsTest, EditWindowProcedurePaintsOverTheBox)
{
    COverpaintEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(1012, &dlg));
    edit.SetWindowText("abc");
    const QImage image = WindowWidget(edit.m_hWnd)->grab().toImage();
    EXPECT_GT(edit.paints, 0);
    // (3, 3) lies in the red square drawn after WM_PAINT.
    EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
    // The corners belong to the outer ring that the blue frame covers after WM_NCPAINT.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1), qRgb(0, 0, 255));
    // The centre is outside the 4-pixel square, so the red paint stayed where it was drawn.
    EXPECT_NE(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(GetDC(edit.m_hWnd), HDC(0));
    edit.UnsubclassWindow();
}

TEST_F(ControlsTest, ControlsMadeAtRunTime)
{
    CListBox multi;
    ASSERT_TRUE(multi.Create(LBS_MULTIPLESEL | LBS_NOTIFY | WS_VISIBLE, CRect(200, 5, 260, 60), &dlg, 2001));
    for (const char *item : {"一", "二", "三"})
        multi.AddString(item);
    // A multiple-selection list refuses SetCurSel with LB_ERR.
    EXPECT_EQ(multi.SetCurSel(0), LB_ERR);
    // An index of -1 applies the selection to every item, so all three are selected.
    multi.SetSel(-1, TRUE);
    EXPECT_EQ(multi.GetSelCount(), 3);
    multi.SetSel(1, FALSE);
    int selected[4] = {};
    // With item 1 deselected, the selected indexes are 0 and 2, two of them.
    ASSERT_EQ(multi.GetSelItems(4, selected), 2);
    EXPECT_EQ(selected[0], 0);
    EXPECT_EQ(selected[1], 2);
    // A click toggles an item.
    CRect second;
    multi.GetItemRect(1, &second);
    // The click on item 1, which was deselected, toggles it back on.
    multi.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(2, second.top + 1));
    EXPECT_EQ(multi.GetSel(1), 1);
    CString text;
    multi.GetText(2, text);
    EXPECT_STREQ(text, "三");

    CRichEditCtrl statement;
    ASSERT_TRUE(statement.Create(ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_VISIBLE, CRect(5, 150, 200, 200), &dlg, 2002));
    statement.SetWindowText("结算单\r\n第二行");
    statement.GetWindowText(text);
    EXPECT_STREQ(text, "结算单\r\n第二行");
    EXPECT_EQ(statement.GetLineCount(), 2);

    CDateTimeCtrl date;
    // Made without WS_VISIBLE, so the picker stays hidden.
    ASSERT_TRUE(date.Create(WS_TABSTOP, CRect(5, 210, 100, 230), &dlg, 2003));
    EXPECT_FALSE(date.IsWindowVisible());
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 2;
    // 29 February 2024 is a valid leap day and is accepted.
    st.wDay = 29;
    ASSERT_TRUE(date.SetTime(&st));
    SYSTEMTIME back{};
    ASSERT_EQ(date.GetTime(&back), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(back.wYear, 2024);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 29);
    st.wMonth = 13;
    // Month 13 is refused.
    EXPECT_FALSE(date.SetTime(&st));

    // The data exchange carries the picker's date both ways.
    CTime picked;
    // TRUE saves: the picker's date goes into picked, 29 February 2024.
    CDataExchange save(&dlg, TRUE);
    DDX_DateTimeCtrl(&save, 2003, picked);
    EXPECT_EQ(picked.Format("%Y%m%d"), "20240229");
    st.wMonth = 12;
    st.wDay = 31;
    // st now reads 31 December 2024, and a load (FALSE) puts that into the picker.
    CTime lastDay(st);
    CDataExchange load(&dlg, FALSE);
    DDX_DateTimeCtrl(&load, 2003, lastDay);
    ASSERT_EQ(date.GetTime(&back), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(back.wMonth, 12);
    EXPECT_EQ(back.wDay, 31);
}

// A control window's widget is deleted once the event loop is back (it may be in
// the middle of an event of its own when the window goes). What it signals
// meanwhile, a click or a text set, reaches nothing of the control that is gone.
TEST_F(ControlsTest, AWidgetSignallingAfterItsWindowWentCallsNothing)
{
    struct Case {
        const char *name;
        std::function<HWND()> make;
        std::function<void(QWidget *)> poke;
    };
    CButton button;
    CEdit edit;
    CComboBox box;
    // Each case makes a control and a poke that drives its widget's own signal. The widget found
    // for the window may be the control itself or its parent, so the pokes cast it or else search
    // its children.
    const Case cases[] = {
        {"button", [&] {
             button.Create("确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 80, 25), &dlg, 2301);
             return button.m_hWnd;
         },
         [](QWidget *w) { (qobject_cast<QAbstractButton *>(w) ? qobject_cast<QAbstractButton *>(w)
                                                                : w->findChild<QAbstractButton *>())->click(); }},
        {"edit", [&] {
             edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 30, 80, 50), &dlg, 2302);
             return edit.m_hWnd;
         },
         [](QWidget *w) { (qobject_cast<QLineEdit *>(w) ? qobject_cast<QLineEdit *>(w) : w->findChild<QLineEdit *>())
                              ->setText("x"); }},
        {"combo box", [&] {
             box.Create(CBS_DROPDOWN | WS_CHILD | WS_VISIBLE, CRect(5, 55, 80, 140), &dlg, 2303);
             box.AddString("买入");
             box.AddString("卖出");
             return box.m_hWnd;
         },
         [](QWidget *w) {
             auto *combo = qobject_cast<QComboBox *>(w) ? qobject_cast<QComboBox *>(w) : w->findChild<QComboBox *>();
             combo->setCurrentIndex(1);
             combo->setEditText("x");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HWND hwnd = c.make();
        ASSERT_TRUE(hwnd);
        // QPointer turns null once the widget is deleted, which shows when it went.
        QPointer<QWidget> widget = WindowWidget(hwnd);
        ASSERT_TRUE(widget);
        ASSERT_TRUE(DestroyWindow(hwnd));
        // DestroyWindow ends the window at once but leaves the widget for deferred deletion.
        ASSERT_TRUE(widget) << "the widget goes when the event loop is back";
        // The poke signals with the window gone; nothing of the control may answer it.
        c.poke(widget);
        // Runs only the pending deferred deletions, which takes the widget away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(widget.isNull());
    }
}

} // namespace

namespace {

// An edit whose handling of one message ends it, as a message box's loop shown
// from that handling can: the window goes, and the loop's next turn deletes its
// widget while the toolkit is still handing the widget the event.
class CEndingEdit : public CEdit {
public:
    // The message whose handling ends the window. It is set back to 0 before DestroyWindow, so a
    // message of the same kind sent during destruction is handled normally instead of ending the
    // window again.
    UINT endOn = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != endOn)
            return CEdit::WindowProc(message, wParam, lParam);
        endOn = 0;
        DestroyWindow();
        // Deferred deletions run here, inside the handling, as a nested loop would run them, while
        // the toolkit is still handing this widget the event.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return 0;
    }
};

// A window ended by the handling of its own input (the focus leaving or coming,
// a key, a click) takes nothing more, and its widget, which the toolkit is still
// handing the event, goes only once that handling is over.
TEST_F(ControlsTest, AWindowEndedWhileItsInputIsHandledTakesNothingMore)
{
    struct Case {
        const char *name;
        UINT message;
        std::function<void(QWidget *)> input;
    };
    CEdit other;
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(100, 260, 180, 280), &dlg, 2402));
    const Case cases[] = {
        {"focus leaving", WM_KILLFOCUS, [&](QWidget *) { other.SetFocus(); }},
        {"focus coming", WM_SETFOCUS, [&](QWidget *w) { w->setFocus(Qt::OtherFocusReason); }},
        {"key", WM_KEYDOWN, [](QWidget *w) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
             QCoreApplication::sendEvent(w, &press);
         }},
        {"click", WM_LBUTTONDOWN, [](QWidget *w) {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(w, &press);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CEndingEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 260, 80, 280), &dlg, 2401));
        QWidget *widget = WindowWidget(edit.m_hWnd);
        // A widget may pass its focus to a proxy; the input goes to whichever takes the focus.
        QWidget *input = widget->focusProxy() ? widget->focusProxy() : widget;
        // For the focus coming, the focus is first put on the other edit, so that setFocus is a
        // real change; the other cases need the focus on this edit first.
        if (c.message == WM_SETFOCUS)
            other.SetFocus();
        else
            edit.SetFocus();
        // The WM_SETFOCUS case does not wait, because the edit is not meant to have the focus yet.
        ASSERT_TRUE(appframetest::PumpUntil([&] { return c.message == WM_SETFOCUS || input->hasFocus(); }));
        QPointer<QWidget> alive = input;
        edit.endOn = c.message;
        c.input(input);
        // A cleared handle shows the ending handler ran during the input.
        EXPECT_FALSE(edit.m_hWnd) << "the window was ended by its handling";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << "the widget goes once the handling is over";
        // The other edit, which may have taken the focus, is still a window after the ending.
        EXPECT_TRUE(::IsWindow(other.m_hWnd));
    }
}

} // namespace
