/*
 * Implements a chart child view: a chart area, an optional right-hand panel holding a painted
 * quote column and a broker grid, a popup menu, an XOR cross-hair, a command box and printing. The
 * constructor builds the controls and the menu but leaves the resize and paint handlers empty;
 * ReloadView installs them, so nothing paints before the view is loaded. The cross-hair state
 * (CrossAt, MousePos, CrossShown, ChartRect and the clip rectangle) is shared by the mouse, paint
 * and window-procedure handlers. FormClose and the destructor both release the tick buffer, browse
 * list and command box, nulling each so the second pass frees nothing. InstallDrawViewHooks lets
 * the frame reach these views through ViewHooks.
 */
#include "lumon/views/Dview.h"

#include <cstring>

#include "lumon/core/BlockGroup.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/EToolTip.h"
#include "lumon/core/UtilData.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/shell/BigAmount.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVCmdBox.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/SelStockDlg.h"
#include "lumon/shell/ViewFactory.h"
#include "lumon/views/ChartPrint.h"
#include "lumon/views/ViewCommon.h"
#include "platform/forms/TCSpinEdit.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPaintBox.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/forms/TPrintDialog.h"
#include "platform/forms/TStringGrid.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TFont.h"
#include "platform/win/Cursor.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// Posted to the main frame when a chart pane is activated.
constexpr UINT WM_CHART_ACTIVATED = 0x8009;

// Creates a menu item owned by owner, with the given caption, and appends it under parent.
TMenuItem *NewItem(TComponent *owner, TMenuItem *parent, const char *caption)
{
    auto *item = new TMenuItem(owner);
    item->Caption = caption;
    parent->Add(item);
    return item;
}

} // namespace

TDrawView::TDrawView(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr) : TChildView(page, node, attr)
{
    BuildComponents();
    BuildMenu();
    // Nothing paints before ReloadView.
    OnResize = nullptr;
    OnPaint = nullptr;
    MsgPage->OnPaint = nullptr;

    // The view, its panel and the quote column all share the chart background KeyColor(1).
    Color = TColor(KeyColor(1));
    Panel1->Color = Color;
    MsgPage->Color = Color;
    MsgPage->Canvas->Font->Assign(*Fonts[4]);
    // The panel is wide enough for 24 digits of the quote column's font plus 6 pixels.
    Panel1->ClientWidth = 24 * MsgPage->Canvas->TextWidth("0") + 6;
    // The saved State->InfoWindow decides whether the panel starts shown; N5 mirrors it.
    Panel1->Visible = State->InfoWindow != 0;
    N5->Checked = Panel1->Visible;

    SetBrokerCaption();
    // The broker table is loaded only in broker mode 1 and only when none is loaded yet.
    if (BrokerMode == 1 && !BrokerTable)
        LoadBrokerTable();

    ChartRect = RECT{0, 0, ClientWidth, ClientHeight};
    TicksStale = 1;
    Canvas->Font->Assign(*Fonts[10]);
    const int h = Canvas->TextHeight("0");
    HDC dc = Canvas->Handle;
    // Two off-screen bitmaps sized from the height h of font 10: 32h by 2h+8 and 64h by h+4; both
    // are deleted in the destructor.
    TagSave1 = CreateCompatibleBitmap(dc, h * 32, h * 2 + 8);
    TagSave2 = CreateCompatibleBitmap(dc, h * 64, h + 4);
    // The page gave this view a reference to the attributes' browse list; the
    // attributes keep the handle only as a mirror of what the view holds.
    if (HasRuntimeArea(Attr.ViewType)) {
        // A handle the browse-list registry no longer knows is dropped and the attributes' copy
        // cleared with it, so the view never releases a list that is gone.
        BrowseList = FindBrowseList(BrowseListHandle(Attr)) ? BrowseListHandle(Attr) : 0;
        BrowseIndex = BrowseList ? ::BrowseIndex(Attr) : 0;
        if (!BrowseList) {
            SetBrowseListHandle(Attr, 0);
            ::BrowseIndex(Attr) = 0;
        }
    }
    BrowseMoved = 0;
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

// Also runs after FormClose; the members freed there were nulled, and ReleaseBrowseList with
// BrowseList 0 releases nothing, so nothing is freed twice.
TDrawView::~TDrawView()
{
    delete CmdBox;
    CmdBox = nullptr;
    EMemFree(TickBuf);
    TickBuf = nullptr;
    ReleaseBrowseList();
    DeleteObject(TagSave1);
    DeleteObject(TagSave2);
}

void TDrawView::BuildComponents()
{
    WatchPage = new TPanel(this);
    WatchPage->Parent = this;
    WatchPage->Visible = false;

    Panel1 = new TPanel(this);
    Panel1->Parent = this;
    Panel1->Align = alRight;
    Panel1->Color = clBlack;
    Panel1->BevelOuter = bvNone;
    Panel1->Caption = "";
    Panel1->Visible = false;
    Panel1->OnClick = [this](TObject *s) { Panel1Click(s); };

    // The grid sits at the bottom of the panel: 2 columns, 41 rows, no fixed column, drawn cell by
    // cell by StringGrid1DrawCell.
    StringGrid1 = new TStringGrid(this);
    StringGrid1->Parent = Panel1;
    StringGrid1->Align = alBottom;
    StringGrid1->ColCount = 2;
    StringGrid1->RowCount = 41;
    StringGrid1->FixedCols = 0;
    StringGrid1->DefaultRowHeight = 24;
    StringGrid1->GridLineWidth = 0;
    StringGrid1->ScrollBars = ssVertical;
    StringGrid1->Visible = false;
    StringGrid1->OnDrawCell = [this](TObject *s, int c, int r, TRect rect, TGridDrawState st) {
        StringGrid1DrawCell(s, c, r, rect, st);
    };
    StringGrid1->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { StringGrid1MouseMove(s, sh, x, y); };

    // The paint box fills the rest of the panel above the grid; its paint handler is installed
    // only by ReloadView.
    MsgPage = new TPaintBox(this);
    MsgPage->Parent = Panel1;
    MsgPage->Align = alClient;
    MsgPage->Font->Name = "Tahoma";
    MsgPage->Font->Color = clYellow;
    MsgPage->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        MsgPageMouseDown(s, b, sh, x, y);
    };
    MsgPage->OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { MsgPageMouseMove(s, sh, x, y); };

    PrintDialog1 = new TPrintDialog(this);
}

void TDrawView::BuildMenu()
{
    PopupMenu1 = new TPopupMenu(this);
    // With AutoPopup off, FormMouseDown and MsgPageMouseDown show the menu at the click point
    // themselves.
    PopupMenu1->AutoPopup = false;
    TMenuItem *root = PopupMenu1->Items;
    Back = NewItem(this, root, "后退");
    // Back sends Escape to the focused control, or to the view itself when no control has focus.
    Back->OnClick = [this](TObject *) {
        TWinControl *active = ActiveControl;
        PostMessageA(active ? active->Handle : Handle, WM_KEYDOWN, VK_ESCAPE, 0);
    };
    Changeform = NewItem(this, root, "变换画面");
    // pageItem entries ask the page to switch this pane to another view kind; keyItem entries post
    // F1 or F2 to this view as if pressed.
    auto pageItem = [this](const char *caption, UINT command) {
        TMenuItem *item = NewItem(this, Changeform, caption);
        item->OnClick = [this, command](TObject *) { PostToPage(command); };
        return item;
    };
    auto keyItem = [this](const char *caption, WORD key) {
        TMenuItem *item = NewItem(this, Changeform, caption);
        item->OnClick = [this, key](TObject *) { PostMessageA(Handle, WM_KEYDOWN, key, 0); };
        return item;
    };
    Repfm = pageItem("报价画面", WM_PANE_REPORT);
    Tickfm = pageItem("闪电图", WM_PANE_TICK);
    Minfm = pageItem("分时图", WM_PANE_TREND);
    Keckfm = pageItem("K线图", WM_PANE_KLINE);
    Newsfm = pageItem("新闻资讯", WM_PANE_NEWS);
    Detailfm = keyItem("成交报表", VK_F1);
    Barfm = keyItem("价量分布", VK_F2);
    N2 = NewItem(this, root, "变更商品");
    N2->OnClick = [this](TObject *s) { N2Click(s); };
    AddBk = NewItem(this, root, "加入自选板块");
    Nanaly = NewItem(this, root, "技术分析");
    N11 = NewItem(this, Nanaly, "选择指标");
    N3 = NewItem(this, Nanaly, "变更参数");
    // The indicator selector and parameter items are listed but disabled.
    N11->Enabled = false;
    N3->Enabled = false;
    N6 = NewItem(this, root, "视图组合");
    N7 = NewItem(this, N6, "一图组合");
    N8 = NewItem(this, N6, "二图组合");
    N9 = NewItem(this, N6, "三图组合");
    N10 = NewItem(this, N6, "四图组合");
    // The four layout items form one radio group; the three-chart layout starts checked.
    for (TMenuItem *item : {N7, N8, N9, N10}) {
        item->RadioItem = true;
        item->GroupIndex = 1;
    }
    N9->Checked = true;
    N5 = NewItem(this, root, "信息窗口");
    N5->OnClick = [this](TObject *s) { N5Click(s); };
    dadantiqu = NewItem(this, root, "大单提取");
    dadantiqu->OnClick = [this](TObject *s) { dadantiquClick(s); };
    showbroker = NewItem(this, root, "显示经纪队列");
    showbroker->OnClick = [this](TObject *s) { showbrokerClick(s); };
    NSync = NewItem(this, root, "联动(&S)");
    NSync->OnClick = [this](TObject *s) { NSyncClick(s); };
    prt = NewItem(this, root, "打印...");
    prt->OnClick = [this](TObject *s) { prtClick(s); };
    // Printing is hidden from the menu; PrintView can still be called directly.
    prt->Visible = false;
    PopupMenu1->OnPopup = [this](TObject *s) { PopupMenu1Popup(s); };
    // A right click on the broker grid opens the same menu.
    StringGrid1->PopupMenu = PopupMenu1;
}

// ---- look-ups -----------------------------------------------------------------------

int TDrawView::ChartFontHeight(int n)
{
    // Measures the height of "0" in font n on a memory DC, restoring the old font and deleting the
    // DC before returning.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, Fonts[n]->Handle);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, "0", 1, &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cy;
}

// Holds a memory DC with font n selected for the measurer's whole lifetime, so many widths are
// measured with one DC; the destructor restores the old font before deleting the DC.
TDrawView::ChartTextMeasure::ChartTextMeasure(int n)
    : dc_(CreateCompatibleDC(0)), old_(SelectObject(dc_, Fonts[n]->Handle))
{
}

TDrawView::ChartTextMeasure::~ChartTextMeasure()
{
    SelectObject(dc_, old_);
    DeleteDC(dc_);
}

int TDrawView::ChartTextMeasure::operator()(std::string_view text) const
{
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc_, text.data(), int(text.size()), &size);
    return size.cx;
}

HFONT TDrawView::CreateChartFont(int n)
{
    const AnsiString face = Fonts[n]->Name;
    // A half-width font with font n's face and the height ChartFontHeight measured for it.
    return CreateHalfWidthFont(ChartFontHeight(n), face.c_str());
}

void TDrawView::PanelStockChanged()
{
    // A hidden panel is not invalidated; it is painted when FormResize or N5Click shows it.
    if (!Panel1->Visible)
        return;
    Panel1->Invalidate();
    MsgPage->Invalidate();
    if (StringGrid1->Visible)
        StringGrid1->Invalidate();
}

// Returns default fields when the market index is out of range or its slot is empty. When the
// stock arrays are missing or the index is past StockCount, only Market and Kind are set, so
// callers must check Static and Quote before use. Class and IsIndex are set only for a class below
// both ClassCount and 15.
TDrawView::StockView TDrawView::Look() const
{
    StockView v;
    const StockId id = Attr.Stock;
    const int m = StockMarket(id), s = StockIndex(id);
    if (m >= MaxMarkets || m >= MarketTable.Count || !MarketTable.Markets[m])
        return v;
    TMarketData *md = MarketTable.Markets[m];
    v.Market = md;
    v.Kind = md->Info.Type;
    if (!md->Statics || !md->Quotes || s >= md->StockCount)
        return v;
    v.Static = &md->Statics[s];
    v.Quote = &md->Quotes[s];
    v.Info = md->Infos ? &md->Infos[s] : nullptr;
    const int cls = v.Static->Class;
    if (cls < md->Info.ClassCount && cls < 15) {
        v.Class = &md->Info.Classes[cls];
        v.IsIndex = v.Class->IsIndex != 0;
    }
    v.Scale = PriceScaleOf(*v.Static);
    v.Unit = VolumeUnitOf(*v.Static);
    v.Decimals = DecimalsOf(*v.Static);
    return v;
}

// ---- cross-hair ---------------------------------------------------------------------

bool TDrawView::PointInRect(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

// The pen draws in XOR mode, so drawing the same cross twice removes it. Unless keepPrevious is
// set, the cross at CrossAt is drawn again first to erase it. CrossAt records the new point even
// when it lies outside the rectangle.
void TDrawView::DrawCrossHair(HDC dc, int x, int y, bool keepPrevious)
{
    if (!dc)
        dc = Canvas->Handle;
    HPEN pen = CreatePen(PS_SOLID, 1, KeyColor(16));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int oldRop = SetROP2(dc, R2_XORPEN);
    auto cross = [&](int cx, int cy) {
        MoveToEx(dc, ChartRect.left, cy, nullptr);
        LineTo(dc, ChartRect.right, cy);
        MoveToEx(dc, cx, ChartRect.top, nullptr);
        LineTo(dc, cx, ChartRect.bottom);
    };
    const RECT &r = ChartRect;
    if (!keepPrevious && PointInRect(CrossAt.x, CrossAt.y, r.left, r.top, r.right, r.bottom))
        cross(CrossAt.x, CrossAt.y);
    // r refers to ChartRect, so once a clip is set the new cross is tested against and drawn
    // across the clip rectangle, while the erase above used the rectangle as it was before.
    if (ClipSet && ClipSource)
        ChartRect = *ClipSource;
    if (PointInRect(x, y, r.left, r.top, r.right, r.bottom))
        cross(x, y);
    CrossAt = POINT{x, y};
    SetROP2(dc, oldRop);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// A null rect is ignored. The pointer is stored, not the rectangle, so it must stay valid while
// ClipSet is 1; nothing here clears ClipSet.
void TDrawView::SetCrossClip(RECT *r)
{
    if (r) {
        ClipSource = r;
        ClipSet = 1;
    }
}

// A null rect frees the cursor; otherwise the client-coordinate rectangle is turned into screen
// coordinates, which ClipCursor takes.
void TDrawView::ClipCursorToRect(RECT *r)
{
    if (!r) {
        ClipCursor(nullptr);
        return;
    }
    TPoint a = ClientToScreen(TPoint(r->left, r->top));
    TPoint b = ClientToScreen(TPoint(r->right, r->bottom));
    RECT screen{a.x, a.y, b.x, b.y};
    ClipCursor(&screen);
}

void TDrawView::EraseCrossHair(HDC dc)
{
    if (!CrossShown)
        return;
    // Drawing in XOR again at MousePos removes the cross drawn there.
    DrawCrossHair(dc, MousePos.x, MousePos.y, true);
    CrossShown = 0;
}

// Above the reference gives KeyColor(21), equal gives 20, below gives 19.
COLORREF TDrawView::ChangeColorIndex(uint32_t value, uint32_t reference)
{
    if (value > reference)
        return KeyColor(21);
    if (value == reference)
        return KeyColor(20);
    return KeyColor(19);
}

void TDrawView::ReleaseBrowseList()
{
    // A second call finds BrowseList 0 and releases nothing; the attributes' mirror is cleared
    // too.
    if (BrowseList)
        ::ReleaseBrowseList(BrowseList);
    BrowseList = 0;
    BrowseIndex = 0;
    BrowseMoved = 0;
    if (HasRuntimeArea(Attr.ViewType)) {
        SetBrowseListHandle(Attr, 0);
        ::BrowseIndex(Attr) = 0;
    }
}

// ---- pane operations -------------------------------------------------------------------

void TDrawView::PlaceViewCmdBox()
{
    if (!CmdBox)
        return;
    const int own = CmdBox->Count;
    int x;
    if (Panel1->Visible) {
        // Each command button takes 17 pixels. With the panel shown the box ends against its left
        // edge; otherwise room is left for the pane's own box, e.g. own 2, pane 3 and ClientWidth
        // 800 give x = 800 - 5*17 - 3 = 712.
        x = Panel1->Left - own * 17 - 1;
    } else {
        const int pane = TMultiViewChild::CmdBox ? TMultiViewChild::CmdBox->Count : 0;
        x = ClientWidth - (pane + own) * 17 - 3;
    }
    CmdBox->MoveTo(x, 2);
}

void TDrawView::ReloadView()
{
    // The command box is created once, with kinds 5 and 6; later reloads only recolour and place
    // it.
    if (!CmdBox) {
        const int kinds[2] = {5, 6};
        CmdBox = new TMVCmdBox(this, kinds, 2);
    }
    CmdBox->Background = KeyColor(1);
    PlaceViewCmdBox();
    CmdBox->Refresh();
    OnResize = [this](TObject *s) { FormResize(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    MsgPage->OnPaint = [this](TObject *s) { MsgPagePaint(s); };
    // A chart placed while the frame is on the screen (a page opened from the
    // menus or the tool bar) had its panel painted before this handler was
    // there; the panel keeps its own picture, so it is painted again now.
    MsgPage->Invalidate();
}

void TDrawView::SetColors()
{
    if (CmdBox) {
        CmdBox->Background = KeyColor(1);
        CmdBox->Refresh();
    }
}

// Only the information-panel flag is saved.
void TDrawView::WriteViewState(VIEW_STATE &state) { state.InfoWindow = N5->Checked ? 1 : 0; }

void TDrawView::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_SIZE:
        // Clearing Painted keeps FormMouseMove from drawing a cross-hair until the view has been
        // repainted after the size change.
        Painted = 0;
        PostMessageA(Handle, WM_PAINT, 0, 0);
        break;
    case WM_PAINT:
        // While a cross is shown the whole client area is invalidated with erase, so the repaint
        // covers every XOR line drawn before it.
        if (CrossShown)
            InvalidateRect(Handle, nullptr, TRUE);
        break;
    case WM_SETCURSOR:
        // Over the panel the arrow cursor is set and the message ends here, skipping the base
        // handler.
        if (Panel1->HandleAllocated() && HWND(Message.WParam) == Panel1->Handle) {
            SetCursor(LoadCursorA(0, IDC_ARROW));
            Message.Result = 1;
            return;
        }
        break;
    case WM_NCPAINT:
    // Painting or moving over the non-client area removes the cross; MsgPageMouseMove posts
    // WM_NCMOUSEMOVE to get the same over the panel.
    case WM_NCMOUSEMOVE:
        EraseCrossHair(0);
        break;
    case WM_MDIACTIVATE:
        if (MFrame && MFrame->GetFrameWindow())
            PostMessageA(MFrame->GetFrameWindow(), WM_CHART_ACTIVATED, 0, 0);
        break;
    }
    TChildView::WndProc(Message);
}

// ---- form handlers ---------------------------------------------------------------------

void TDrawView::FormResize(TObject *)
{
    // ChartRect follows the client area unless a clip rectangle has been set.
    if (!ClipSet)
        ChartRect = RECT{0, 0, ClientWidth, ClientHeight};
    // The panel needs its width plus 100 pixels: a 200-pixel panel shows only when the client is
    // wider than 300 and hides at 300 or less, while N5 keeps its check.
    const int room = Panel1->Width + 100;
    if (N5->Checked && !Panel1->Visible && ClientWidth > room)
        Panel1->Visible = true;
    else if (ClientWidth <= room && Panel1->Visible)
        Panel1->Visible = false;
    PlaceViewCmdBox();
    if (Panel1->Height < PanelHeight && StringGrid1->Visible)
        MsgPagePaint(MsgPage);
}

void TDrawView::FormPaint(TObject *) { EraseCrossHair(0); }

void TDrawView::N5Click(TObject *)
{
    N5->Checked = !N5->Checked;
    Panel1->Visible = N5->Checked;
    PlaceViewCmdBox();
    LayoutPanes();
    Invalidate();
}

void TDrawView::FormMouseDown(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button == mbLeft) {
        LeftDown = 1;
    } else if (Button == mbRight) {
        TPoint p = ClientToScreen(TPoint(X, Y));
        PopupMenu1->Popup(p.x, p.y);
    }
}

void TDrawView::FormMouseUp(TObject *, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft)
        LeftDown = 0;
}

void TDrawView::FormMouseMove(TObject *, TShiftState, int X, int Y)
{
    // MousePos is always tracked; a cross is drawn only in cross mode, after a paint and when the
    // point moved. The first draw keeps nothing because there is no earlier cross to erase.
    MousePos = POINT{X, Y};
    if (!CrossMode || !Painted || (X == CrossAt.x && Y == CrossAt.y))
        return;
    if (!CrossShown) {
        DrawCrossHair(0, X, Y, true);
        CrossShown = 1;
    } else {
        DrawCrossHair(0, X, Y, false);
    }
}

void TDrawView::MsgPageMouseDown(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    Activate();
    if (Button == mbRight) {
        // The paint box's coordinates are shifted by the panel's left edge into the view's client
        // coordinates before going to the screen.
        TPoint p = ClientToScreen(TPoint(Panel1->Left + X, Y));
        PopupMenu1->Popup(p.x, p.y);
    }
}

void TDrawView::MsgPageMouseMove(TObject *, TShiftState, int, int)
{
    if (TMFrame *frame = MainFrame(); frame && frame->HintTip)
        frame->HintTip->Hide();
    PostMessageA(Handle, WM_NCMOUSEMOVE, 0, 0);
}

void TDrawView::Panel1Click(TObject *) { Activate(); }

void TDrawView::FormClose(TObject *Sender, TCloseAction &Action)
{
    TChildView::FormClose(Sender, Action);
    EMemFree(TickBuf);
    TickBuf = nullptr;
    ReleaseBrowseList();
    delete CmdBox;
    CmdBox = nullptr;
    // caFree makes the form free itself once closed.
    Action = caFree;
}

// ---- menu ---------------------------------------------------------------------------------

void TDrawView::PopupMenu1Popup(TObject *)
{
    NSync->Checked = Link != 0;
    Minfm->Visible = true;
    const StockView v = Look();
    // The tick chart item is hidden for index stocks.
    Tickfm->Visible = !v.IsIndex;
    // The block submenu is rebuilt on every popup: one item per in-use block of kind 3 to 5 among
    // the first BlockCount (at most MaxBlocks), with Tag holding the block's index.
    AddBk->Clear();
    TMFrame *frame = MainFrame();
    if (!frame || !frame->Blocks)
        return;
    TBlockGroup *blocks = frame->Blocks;
    for (int i = 0; i < blocks->BlockCount && i < MaxBlocks; ++i) {
        const BlockRecord &b = blocks->Blocks[i];
        if (!b.InUse || b.Kind < 3 || b.Kind > 5)
            continue;
        // Block names may fill their field without a terminator, so the length is bounded by the
        // field size.
        TMenuItem *item = NewItem(this, AddBk, std::string(b.Name, strnlen(b.Name, sizeof b.Name)).c_str());
        item->Tag = i;
        item->OnClick = [this](TObject *s) { AddBkItemClick(s); };
    }
}

void TDrawView::AddBkItemClick(TObject *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    TMFrame *frame = MainFrame();
    // Tag is checked against the block array's bounds before it is used as an index.
    if (!item || !frame || !frame->Blocks || item->Tag < 0 || item->Tag >= MaxBlocks)
        return;
    BlockRecord &block = frame->Blocks->Blocks[item->Tag];
    const StockId stock = Attr.Stock;
    AppendToBlock(*frame->Blocks, block, stock);
    // Notification 10 tells the frame's views that the stock was added to a block.
    frame->NotifyViews(10, int32_t(stock), 0, 0);
}

void TDrawView::N2Click(TObject *)
{
    // The chooser is modal and lives only for this call, so none is left open
    // from an earlier one.
    TSelStockDlg chooser(this, int(Attr.BlockId));
    const int answer = chooser.ShowModal();
    // A quote list, a ranking or a page chosen in the wizard over the chooser
    // puts another view in this pane's place: the choice has no pane left.
    if (IsRetired(this) || answer != mrOk || IsNoStock(chooser.ChosenStock))
        return;
    const StockId stock = chooser.ChosenStock;
    // Notification 1 carries the chosen stock and its market.
    Notify(1, int32_t(stock), StockMarket(stock), 0);
}

void TDrawView::dadantiquClick(TObject *)
{
    // The threshold is asked only when the panel that shows big orders is visible.
    if (!Panel1->Visible)
        return;
    int threshold = 0;
    {
        TBigAmount dialog(this);
        if (dialog.ShowModal() != mrOk || IsRetired(this))
            return;
        threshold = dialog.CSpinEdit1->Value;
    }
    BigOrderVolume = threshold < 0 ? 0 : threshold;
    MsgPage->Repaint();
}

void TDrawView::NSyncClick(TObject *)
{
    ToggleViewLink(this);
    // The view state mirrors the link toggled above.
    State->Link = Link;
}

void TDrawView::prtClick(TObject *) { PrintView(); }

// The chart background KeyColor(1) is passed as the colour to print as white.
void TDrawView::PrintView() { PrintWindowPicture(this, PrintDialog1, KeyColor(1)); }

// ---- frame hooks -----------------------------------------------------------------------

void InstallDrawViewHooks()
{
    // Each hook takes any pane and acts only when it is a TDrawView.
    ViewHooks.RepaintQuotePanel = [](TMultiViewChild *pane) {
        // The panel's repaint paints the quote column (the paint box in it) too.
        if (auto *view = dynamic_cast<TDrawView *>(pane); view && view->Panel1->Visible)
            view->Panel1->Repaint();
    };
    ViewHooks.RepaintBrokerGrid = [](TMultiViewChild *pane) {
        if (auto *view = dynamic_cast<TDrawView *>(pane); view && view->StringGrid1->Visible)
            view->StringGrid1->Repaint();
    };
    ViewHooks.ReloadChartData = [](TMultiViewChild *pane) {
        auto *view = dynamic_cast<TDrawView *>(pane);
        if (view)
            view->ReloadData();
        // Tells the caller whether the pane was a chart view and so was reloaded.
        return view != nullptr;
    };
}
