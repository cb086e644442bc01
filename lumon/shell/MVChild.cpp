/*
 * Implements the pane base. The constructor ties a pane to its layout cell, borrows the cell's
 * history and view state (creating them on first use), adds the pane to the page's list, and
 * builds the right-button menu and a one-button command box. Menu items and box buttons never act
 * on the pane directly: they post page commands with the pane as lParam, and the page carries them
 * out later. LeavePage drops every page reference to the pane, once. An empty pane paints the
 * theme background with a framed hint in the inverse colour.
 */
#include "lumon/shell/MVChild.h"

#include <cassert>
#include <cstring>

#include "lumon/core/Alarm.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/UtilData.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVCmdBox.h"
#include "lumon/shell/MVMain.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/gdi/Gdi.h"

using namespace win;

// FormPaint draws this text, taking its length from the array size minus the terminating NUL.
const char EmptyPaneHint[] = "点击鼠标右键, 在弹出的菜单中指定窗口内容. ";

namespace {

// Each constructed pane takes the next value, starting at 1. ReplaceView copies the old serial
// onto the new view, so a pane keeps its number when its view changes.
int32_t paneCounter = 0;

} // namespace

// A cell owns its history and view state. SplitPane and ClosePane move these pointers and null
// them in the giving cell first, so each is freed once.
MVCS::~MVCS()
{
    delete History;
    delete State;
}

// Maps the 1-based key to ColorTable's 0-based entries and keeps the low 24 bits (the RGB of a
// COLORREF). For example, KeyColor(17) reads ColorTable[16]; keys outside 1..64 give 0.
COLORREF KeyColor(int n)
{
    if (n < 1 || n > 64)
        return 0;
    return static_cast<COLORREF>(ColorTable[n - 1]) & 0xFFFFFF;
}

// Panes wider than 160 get the fixed box from 15,15 to 145,40. Narrower panes keep a 15-pixel
// right margin and grow the box downwards in 12-pixel steps. For example, width 100 gives right 85
// and bottom 15+30+12*(210/70)=81. The height is not used.
RECT EmptyPaneTextRect(int width, int height)
{
    RECT r{15, 15, 145, 40};
    if (width <= 160) {
        // A pane 30 pixels wide or narrower would divide by zero or by a
        // negative width: it takes the height of a pane 31 pixels wide.
        int divisor = width - 30 > 0 ? width - 30 : 1;
        r.right = width - 15;
        r.bottom = 15 + 30 + 12 * (210 / divisor);
    }
    (void)height;
    return r;
}

// The order matters. The cell's history and state must exist before the pane copies their
// pointers. The command box comes last because its constructor reads the pane's ClientWidth and
// Handle.
TMultiViewChild::TMultiViewChild(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr)
    : TForm(page), Node(node), Page(page)
{
    assert(page != nullptr && "Owner != NULL");
    assert(node != nullptr && "pMVCS != NULL");
    if (!node->History)
        node->History = new EArray<VIEW_ATTR>(20);
    if (!node->State) {
        node->State = new VIEW_STATE;
        InitViewState(node->State);
    }
    History = node->History;
    State = node->State;
    Serial = ++paneCounter;
    // Link starts from the cell's view state, so a pane rebuilt from a saved page keeps its link
    // setting.
    Link = State->Link;
    if (attr)
        Attr = *attr;
    BorderStyle = bsNone;
    BorderIcons = TBorderIcons();
    Font->Name = "Tahoma";
    Font->Size = 8;
    FontChanged();
    page->Panes->Add(this);
    Parent = page;
    // The size stays zero until the page's layout places the pane.
    SetBounds(0, 0, 0, 0);
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnResize = [this](TObject *s) { FormResize(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    BuildMenu();
    Visible = true;
    // One button of kind 1, which TMVCmdBox::Command maps to WM_PANE_MAXIMIZE. ZoomPane swaps it
    // to kind 2 while the pane is maximised.
    const int kinds[1] = {1};
    CmdBox = new TMVCmdBox(this, kinds, 1);
    CmdBox->Background = KeyColor(17);
    CmdBox->Refresh();
}

TMultiViewChild::~TMultiViewChild()
{
    delete CmdBox;
    CmdBox = nullptr;
    // Runs after the box is freed, so a pane destroyed without DestroyPane still leaves the page's
    // list and pointers.
    LeavePage();
}

void TMultiViewChild::LeavePage()
{
    // The flag lets DestroyPane and the destructor both call this method. Only the first matching
    // list entry is removed.
    if (LeftPage)
        return;
    LeftPage = true;
    EArray<TMultiViewChild *> *panes = Page->Panes;
    for (int i = 0; i < panes->GetCount(); ++i)
        if (panes->GetAt(i) == this) {
            panes->RemoveAt(i, 1);
            break;
        }
    if (Page->ActivePane == this)
        Page->ActivePane = nullptr;
    if (Page->MaximizedPane == this)
        Page->MaximizedPane = nullptr;
}

// Items with a command post it to the page; items with command 0 only hold sub-items. The zoom
// item is hidden, and its caption and command follow Maximized at popup and click time.
void TMultiViewChild::BuildMenu()
{
    MVCPM1 = new TPopupMenu(this);
    auto item = [this](TMenuItem *parent, const char *caption, UINT command) {
        auto *mi = new TMenuItem(this);
        mi->Caption = caption;
        if (command)
            mi->OnClick = [this, command](TObject *) { PostToPage(command); };
        parent->Add(mi);
        return mi;
    };
    TMenuItem *shift = item(MVCPM1->Items, "变换画面(&P)", 0);
    item(shift, "报价画面(&P)", WM_PANE_REPORT);
    item(shift, "闪电图(&T)", WM_PANE_TICK);
    item(shift, "分时图(&M)", WM_PANE_TREND);
    item(shift, "K线图(&K)", WM_PANE_KLINE);
    item(shift, "背景资料(&B)", WM_PANE_TEXT);
    item(shift, "新闻画面(&N)", WM_PANE_NEWS);
    NMVCZoom = item(MVCPM1->Items, "放大(&Z)", 0);
    NMVCZoom->OnClick = [this](TObject *) { PostToPage(Maximized ? WM_PANE_RESTORE : WM_PANE_MAXIMIZE); };
    NMVCZoom->Visible = false;
    TMenuItem *split = item(MVCPM1->Items, "切分窗口(&D)", 0);
    item(split, "横切(&H)", WM_PANE_SPLIT_H);
    item(split, "竖切(&V)", WM_PANE_SPLIT_V);
    item(MVCPM1->Items, "关闭本窗口(&C)", WM_PANE_CLOSE);
    MVCPM1->OnPopup = [this](TObject *) { NMVCZoom->Caption = Maximized ? "还原" : "放大"; };
    PopupMenu = MVCPM1;
}

void TMultiViewChild::PostToPage(UINT msg)
{
    // Posted, not sent, so the page acts after the current message returns. The page drops the
    // command if HasPane no longer finds the pane.
    PostMessageA(Page->Handle, msg, 0, reinterpret_cast<LPARAM>(this));
}

int TMultiViewChild::Notify(int, int, int, intptr_t) { return 0; }
void TMultiViewChild::PrintView() {}
void TMultiViewChild::ReloadView() {}
void TMultiViewChild::AddRequestStocks(EArray<STKMS> *) {}
void TMultiViewChild::OnActivate() {}
void TMultiViewChild::OnDeactivate() {}

// The command box keeps a pre-rendered strip, so it is rendered again to take the new background
// colour.
void TMultiViewChild::SetColors()
{
    Invalidate();
    if (CmdBox) {
        CmdBox->Background = KeyColor(17);
        CmdBox->Refresh();
    }
}

void TMultiViewChild::Activate()
{
    // Only a pane that is not yet active tells the page and the frame. FrameBusy is cleared either
    // way.
    if (!Active) {
        Page->SetActivePane(this);
        if (TMFrame *frame = MainFrame())
            frame->FollowActivePane(this);
    }
    FrameBusy = 0;
}

void TMultiViewChild::TakeFocus()
{
    if (!HandleAllocated() || !CanFocus())
        return;
    // The keyboard is the pane's when one of its windows has it; the pane's own
    // window counts only for a view that takes its keys there.
    auto inside = [this] {
        const HWND focus = win::GetFocus();
        if (focus == Handle)
            return bool(OnKeyDown);
        for (HWND h = focus; h; h = win::GetParent(h))
            if (h == Handle)
                return true;
        return false;
    };
    if (inside())
        return;
    // A view without its own key handler passes the keyboard to its first focusable control. If
    // none takes it, the pane window itself gets it.
    if (!OnKeyDown)
        SelectNext(nullptr, true);
    if (!inside())
        SetFocus();
}

void TMultiViewChild::PlaceCmdBox()
{
    if (CmdBox)
        CmdBox->MoveTo(ClientWidth - 3 - 17 * CmdBox->Count, 3);
}

void TMultiViewChild::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        // The pane that a click makes active takes the keyboard with it.
        Activate();
        TakeFocus();
        break;
    case WM_GETDLGCODE:
        // A pane's arrow keys are its view's own (cursor, zoom, rows), not the
        // frame's moves between controls.
        Message.Result = DLGC_WANTARROWS;
        return;
    case WM_MOVE:
    case WM_SIZE:
        PlaceCmdBox();
        break;
    case WM_PANE_FIRST_SHOW: {
        // Handled once. It repaints the page and the other panes before the view loads its data,
        // then asks the frame to renew its subscriptions. TForm never sees this message.
        if (Drawn)
            return;
        Drawn = 1;
        RedrawWindow(Page->Handle, nullptr, 0, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        EArray<TMultiViewChild *> *panes = Page->Panes;
        for (int i = panes->GetCount() - 1; i >= 0; --i)
            if (panes->GetAt(i) != this)
                UpdateWindow(panes->GetAt(i)->Handle);
        ReloadView();
        if (MFrame && MFrame->GetFrameWindow())
            PostMessageA(MFrame->GetFrameWindow(), WM_SUBSCRIBE_VIEWS, 0, 0);
        return;
    }
    }
    TForm::WndProc(Message);
}

void TMultiViewChild::FormPaint(TObject *)
{
    // Fills with key 17 and draws the hint in the inverse colour (background XOR white). The frame
    // sits 5 pixels outside the text box. The old font is selected back before each GDI object is
    // deleted.
    HDC dc = Canvas->Handle;
    int width = ClientWidth;
    int height = ClientHeight;
    COLORREF back = KeyColor(17);
    COLORREF inverse = back ^ 0xFFFFFF;
    RECT client{0, 0, width, height};
    HBRUSH fill = CreateSolidBrush(back);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    RECT text = EmptyPaneTextRect(width, height);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, inverse);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, EmptyPaneHint, int(sizeof EmptyPaneHint - 1), &text, DT_WORDBREAK);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    text.left -= 5;
    text.top -= 5;
    text.right += 5;
    text.bottom += 5;
    HBRUSH frame = CreateSolidBrush(inverse);
    FrameRect(dc, &text, frame);
    DeleteObject(frame);
}

void TMultiViewChild::FormResize(TObject *) { Invalidate(); }

void TMultiViewChild::FormClose(TObject *, TCloseAction &Action)
{
    // Marks the pane closed and frees its command box early; caFree has the form library free the
    // form.
    Open = 0;
    delete CmdBox;
    CmdBox = nullptr;
    Action = caFree;
}
