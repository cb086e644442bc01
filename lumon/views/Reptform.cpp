/*
 * Runs the quote list: a grid of stocks from a block chosen by a row of tabs, or from a ranking
 * block the frame asks for, with one column per quote field. The constructor copies the saved
 * state into Attr, builds the form, menu and fonts, loads the selected tab through TabsChange and
 * subclasses the grid window. Rows holds a copy of the block's members, reordered either locally
 * by order or code, or by sort keys that the request client writes to a rank file and announces
 * with WM_SORT_DATA. ChangeCounter goes up on every reload or new sort, so only the newest answer
 * is loaded. Notify stamps rows whose fields changed, and the 100 ms timer clears those marks
 * again after 15 ticks.
 */
#include "lumon/views/Reptform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lumon/core/Alarm.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/SysTimeTable.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/core/TRealDataClnt.h"
#include "lumon/core/UtilData.h"
#include "lumon/shell/ViewCommands.h"
#include "lumon/shell/AlarmModify.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/EditBlock.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/ViewFactory.h"
#include "lumon/shell/SelBk.h"
#include "lumon/views/Adjtt.h"
#include "lumon/views/ChartPrint.h"
#include "lumon/views/RankFile.h"
#include "lumon/views/TableDefs.h"
#include "lumon/views/ViewCommon.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/forms/TPrintDialog.h"
#include "platform/forms/TScrollBar.h"
#include "platform/forms/TTabSet.h"
#include "platform/forms/TTimer.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/File.h"
#include "platform/win/Messages.h"
#include "platform/win/Profile.h"
#include "platform/win/Window.h"

using namespace win;

// Set while a mouse button or a row-moving key is held in the grid, so DrawGrid1TopLeftChanged
// does not re-subscribe on every scroll step; the release posts once instead.
uint8_t GridButtonDown = 0;

namespace {

// Path of the settings file, relative to the working directory; only the "DCD"/"BackGroup" key is
// read from it here.
constexpr char kSettings[] = "..\\CFG\\SETTING.INI";

// The grid procedures the quote lists replaced, by grid window.
std::map<HWND, WNDPROC> &GridProcs()
{
    // A function-local static, so the map exists before any pane is built and no order of global
    // construction matters.
    static std::map<HWND, WNDPROC> procs;
    return procs;
}

// 0 when there is no frame, and PostViewsChanged then posts nothing.
HWND FrameWindow() { return MFrame ? MFrame->GetFrameWindow() : 0; }

// Asks the frame to rebuild the request lists of its views; the message is posted, so the rebuild
// runs after the current handler returns.
void PostViewsChanged()
{
    if (HWND frame = FrameWindow())
        PostMessageA(frame, WM_SUBSCRIBE_VIEWS, 0, 0);
}

// Subclass procedure of every list's grid window: it tracks the button state in GridButtonDown and
// forwards every message to the procedure saved in GridProcs.
LRESULT ReportGridProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The press is recorded before the grid handles it, so the scrolling it causes does not post a
    // subscription per step.
    if (msg == WM_LBUTTONDOWN)
        GridButtonDown = 1;
    else if (msg == WM_CAPTURECHANGED && HWND(lParam) != hwnd) {
        GridButtonDown = 0;
        PostViewsChanged();
    }
    auto it = GridProcs().find(hwnd);
    // A window with no saved procedure gets 0 for every message, which is what happens once
    // FormClose or the destructor has removed its entry.
    return it == GridProcs().end() || !it->second ? 0 : CallWindowProcA(it->second, hwnd, msg, wParam, lParam);
}

TBlockGroup *FrameBlocks() { return MainFrame() ? MainFrame()->Blocks : nullptr; }

BlockRecord *FindBlock(int id)
{
    TBlockGroup *blocks = FrameBlocks();
    // Negative ids and a missing frame both give null, so callers only need one null check.
    return blocks && id >= 0 ? blocks->FindBlock(id) : nullptr;
}

bool ClientConnected() { return ConnectedRequestClient() != nullptr; }

const TMarketData *MarketOrNull(int market)
{
    // Bounds-checks both the table's count and the fixed array size before indexing.
    if (market < 0 || market >= MarketTable.Count || market >= MaxMarkets)
        return nullptr;
    return MarketTable.Markets[market];
}

// The market a block's stocks belong to: a market or class block's own, else
// its first member's; -1 for an empty block of another kind.
int BlockMarket(const BlockRecord *block)
{
    if (!block)
        return -1;
    if (block->Kind == BLOCK_MARKET || block->Kind == BLOCK_CLASS)
        return block->Market;
    return block->MemberCount > 0 && block->Members ? StockMarket(block->Members[0].Id) : -1;
}

// Compares only the low byte and the bits from 16 up, ignoring bits 8..15: 0x00120305 and
// 0x0012FF05 count as the same stock.
bool SameStock(StockId a, StockId b) { return (a & 0xFF) == (b & 0xFF) && (a >> 16) == (b >> 16); }

// The mark bit of a field; 0 for fields never marked.
uint32_t MarkBit(int field)
{
    switch (field) {
    case 6: return 0x01;
    case 24: return 0x02;
    case 25: return 0x08;
    case 26: return 0x10;
    case 28: return 0x20;
    case 29: return 0x40;
    case 7: return 0x80;
    default: return 0;
    }
}

// Ticks since a stamp on a counter that wraps at 65000, as Timer1Timer's does: stamp 64990 and now
// 5 give 5 + 65000 - 64990 = 15.
int MarkAge(uint16_t stamp, uint16_t now) { return stamp <= now ? now - stamp : now + 65000 - stamp; }

// A double as a 32-bit integer, truncated toward zero and kept within range; NaN
// is 0.
int32_t Saturate(double v)
{
    // v == v is false only for NaN.
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return int32_t(v);
}

// Unsigned raw quote values above INT32_MAX are clamped so they stay positive when passed as int.
int32_t Raw(uint32_t v) { return v > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(v); }

// Turns a signed change into a colour by passing value*100 + 1000000 against a base of 1000000, so
// 0 sits exactly on the base: 1.5 gives 1000150, -1.5 gives 999850. Infinite and NaN values take
// colour 20.
COLORREF SignColor(double value)
{
    if (!std::isfinite(value))
        return KeyColor(20);
    return TChildView::GetChangeColor(Saturate(value * 100.0 + 1000000.0), 1000000);
}

// printf with a field's pattern; non-finite values become "---".
std::string Format(const char *pattern, double value)
{
    char text[64];
    if (!std::isfinite(value))
        return "---";
    // Beyond what any cell shows: the cell's painter shows "***".
    if (std::fabs(value) >= 1e18)
        return "********************";
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The attribute records of the charts the lists open with Enter: each Enter
// takes the next one, so that one not yet handled is never overwritten.
VIEW_ATTR &NextChartRecord()
{
    // A ring of 32 records, because OpenChart posts a pointer to the record and the frame reads it
    // later; a record is reused only after 31 more Enters.
    static VIEW_ATTR records[32];
    static int next = 0;
    VIEW_ATTR &r = records[next];
    next = (next + 1) % 32;
    // The browse list left on a reused record is released before the record is filled again.
    if (BrowseListHandle(r))
        ReleaseBrowseList(BrowseListHandle(r));
    return r;
}

} // namespace

// The saved VIEW_STATE, not the attr argument, supplies the tabs, current block and columns;
// counts are clamped so the copies below stay inside Attr's arrays.
TReport::TReport(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr) : TChildView(page, node, attr)
{
    // Cleared before anything else, since TabsChange and PositionRows read it during construction.
    ResetPosition = 0;
    if (!attr)
        InitViewAttr(VIEW_REPORT, &Attr);
    Attr.ViewType = VIEW_REPORT;
    const VIEW_STATE &s = *State;
    Attr.BlockCount = std::clamp(s.BlockCount, 0, kMaxTabs);
    std::memcpy(Attr.Blocks, s.Blocks, sizeof Attr.Blocks);
    Attr.BlockId = s.CurrentBlock;
    Attr.ItemCount = std::clamp(s.ColumnCount, 0, 16);
    std::memcpy(Attr.Items, s.Columns, sizeof Attr.Items);
    Attr.Param = s.FixedColumns;
    Attr.Mode = 0;
    // Loads the column tables that LayoutColumns and DrawGrid1ColumnMoved index with TableIndex().
    ReadTableDefs(State);

    // Both buffers have room for kMaxRows entries; LoadRowsFromBlock never copies more, and the
    // destructor frees them.
    Rows = static_cast<BlockMember *>(EMemAlloc(sizeof(BlockMember) * kMaxRows));
    SortKeys = static_cast<double *>(EMemAlloc(sizeof(double) * kMaxRows));
    // The grid lines follow the frame's menu check at creation; Command(VC_GRID_LINES) changes
    // them later.
    GridLines = MainFrame() && MainFrame()->N51 && MainFrame()->N51->Checked ? 1 : 0;
    ColourMode = int(GetPrivateProfileIntA("DCD", "BackGroup", 0, kSettings));
    LastTab = 0;
    BuildForm();
    BuildMenu();
    RebuildFonts();

    SortDescending = 1;
    // Only saved blocks that still exist become tabs, at most kMaxTabs of them.
    for (int i = 0; i < Attr.BlockCount && TabCount < kMaxTabs; ++i)
        if (FindBlock(Attr.Blocks[i]))
            AddTab(Attr.Blocks[i]);
    // RankingBlock() is -1 outside ranking mode: the tab holding the saved block is selected, else
    // the first tab; a ranking block is loaded at once through TabsChange(-1).
    if (RankingBlock() == -1) {
        int select = -1;
        for (int i = 0; i < TabCount; ++i)
            if (TabIds[i] == Attr.BlockId) {
                select = i;
                break;
            }
        if (select < 0 && TabCount > 0)
            select = 0;
        if (select >= 0)
            Tabs->TabIndex = select;
    } else {
        bool allow = true;
        TabsChange(Tabs, -1, allow);
    }

    // The grid's window procedure is swapped for ReportGridProc, and the old one is kept under the
    // grid's handle for forwarding and for restoring on close.
    GridProcs()[DrawGrid1->Handle] =
        reinterpret_cast<WNDPROC>(SetWindowLongA(DrawGrid1->Handle, GWL_WNDPROC, LONG_PTR(&ReportGridProc)));
    SetColors();
    // Reset after the loads above, so the next sort request starts counting from 0.
    ChangeCounter = 0;
    RankField = 11;
    SavedTab = 0;
    SavedStock = 0;
    // FormClose must run on close so the timer stops and the grid procedure is restored while the
    // window still exists.
    OnClose = [this](TObject *sender, TCloseAction &action) { FormClose(sender, action); };
}

TReport::~TReport()
{
    // Finds nothing if FormClose already restored and erased the entry, so the procedure is
    // restored once.
    auto it = GridProcs().find(DrawGrid1 ? DrawGrid1->Handle : 0);
    if (it != GridProcs().end()) {
        SetWindowLongA(it->first, GWL_WNDPROC, LONG_PTR(it->second));
        GridProcs().erase(it);
    }
    EMemFree(Rows);
    EMemFree(SortKeys);
    Rows = nullptr;
    SortKeys = nullptr;
    // Fonts created by RebuildFonts; a 0 handle is skipped.
    for (HFONT f : {NameFont, NumberFont, TitleFont})
        if (f)
            DeleteObject(f);
}

// Builds the controls: a right-hand panel holding the vertical scroll bar with a square at its
// foot, a bottom tool panel holding the tab set and a horizontal scroll bar, and the grid filling
// the rest. The grid's own scroll bars are off, and ScrollBar1/ScrollBar2 drive LeftCol and TopRow
// instead.
void TReport::BuildForm()
{
    Panel2 = new TPanel(this);
    Panel2->Parent = this;
    Panel2->Width = 18;
    Panel2->Align = alRight;
    Panel2->BevelOuter = bvNone;
    Panel3 = new TPanel(Panel2);
    Panel3->Parent = Panel2;
    Panel3->Height = 19;
    Panel3->Align = alBottom;
    ScrollBar2 = new TScrollBar(Panel2);
    ScrollBar2->Kind = sbVertical;
    ScrollBar2->Parent = Panel2;
    ScrollBar2->Align = alClient;
    ScrollBar2->OnScroll = [this](TObject *s, TScrollCode c, int &p) { ScrollBar2Scroll(s, c, p); };

    ToolPanel = new TPanel(this);
    ToolPanel->Parent = this;
    ToolPanel->Height = 19;
    ToolPanel->Align = alBottom;
    ToolPanel->BevelOuter = bvNone;
    Panel1 = new TPanel(ToolPanel);
    Panel1->Parent = ToolPanel;
    Panel1->Width = 160;
    Panel1->Align = alRight;
    Panel1->BevelOuter = bvNone;
    ScrollBar1 = new TScrollBar(Panel1);
    ScrollBar1->Parent = Panel1;
    ScrollBar1->Align = alClient;
    ScrollBar1->OnScroll = [this](TObject *s, TScrollCode c, int &p) { ScrollBar1Scroll(s, c, p); };
    Tabs = new TTabSet(ToolPanel);
    Tabs->Parent = ToolPanel;
    Tabs->Align = alClient;
    Tabs->Font->Name = "Verdana";
    Tabs->Font->Height = -12;
    Tabs->OnChange = [this](TObject *s, int t, bool &allow) { TabsChange(s, t, allow); };
    Tabs->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { Activate(); };

    DrawGrid1 = new TDrawGrid(this);
    DrawGrid1->Parent = this;
    DrawGrid1->Align = alClient;
    DrawGrid1->Color = clBlack;
    DrawGrid1->Font->Name = "黑体";
    DrawGrid1->Font->Height = -15;
    DrawGrid1->ColCount = 9;
    DrawGrid1->FixedCols = 0;
    DrawGrid1->DefaultColWidth = 80;
    DrawGrid1->DefaultRowHeight = 20;
    DrawGrid1->ScrollBars = ssNone;
    // With default drawing off, DrawGrid1DrawCell paints every cell, header row included.
    DrawGrid1->DefaultDrawing = false;
    DrawGrid1->Options = TGridOptions() << goColSizing << goColMoving << goRowSelect << goThumbTracking;
    DrawGrid1->OnDrawCell = [this](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
        DrawGrid1DrawCell(s, c, r, rect, st);
    };
    DrawGrid1->OnKeyDown = [this](TObject *s, WORD &k, TShiftState sh) { DrawGrid1KeyDown(s, k, sh); };
    DrawGrid1->OnKeyUp = [this](TObject *s, WORD &k, TShiftState sh) { DrawGrid1KeyUp(s, k, sh); };
    DrawGrid1->OnClick = [this](TObject *s) { DrawGrid1Click(s); };
    DrawGrid1->OnDblClick = [this](TObject *s) { DrawGrid1DblClick(s); };
    DrawGrid1->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        DrawGrid1MouseDown(s, b, sh, x, y);
    };
    DrawGrid1->OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        DrawGrid1MouseUp(s, b, sh, x, y);
    };
    DrawGrid1->OnColumnMoved = [this](TObject *s, int from, int to) { DrawGrid1ColumnMoved(s, from, to); };
    DrawGrid1->OnTopLeftChanged = [this](TObject *s) { DrawGrid1TopLeftChanged(s); };

    Timer1 = new TTimer(this);
    // Each tick advances ViewStamp, which times how long changed fields stay marked.
    Timer1->Interval = 100;
    Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };
    Timer1->Enabled = true;
    OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { Activate(); };
    OnResize = [this](TObject *s) { FormResize(s); };
    // The grid is repainted whenever the form is activated.
    TForm::OnActivate = [this](TObject *) { DrawGrid1->Repaint(); };
}

// Builds the pop-up menu and attaches it to the form, grid, tab set and both scroll bars, so a
// right click anywhere in the pane opens it.
void TReport::BuildMenu()
{
    PopupMenu1 = new TPopupMenu(this);
    // Adds one item under parent; a null click makes an item with no handler, used for sub-menus
    // such as A1 that PopupMenu1Popup fills.
    auto item = [this](TMenuItem *parent, const char *caption, std::function<void()> click) {
        auto *mi = new TMenuItem(this);
        mi->Caption = caption;
        if (click)
            mi->OnClick = [click](TObject *) { click(); };
        parent->Add(mi);
        return mi;
    };
    TMenuItem *p1 = item(PopupMenu1->Items, "变换画面(&P)", nullptr);
    item(p1, "闪电图(&T)", [this] { PostToPage(WM_PANE_TICK); });
    item(p1, "分时图(&M)", [this] { PostToPage(WM_PANE_TREND); });
    item(p1, "K线图(&K)", [this] { PostToPage(WM_PANE_KLINE); });
    item(p1, "新闻资讯(&N)", [this] { PostToPage(WM_PANE_NEWS); });
    NSync = item(PopupMenu1->Items, "联动(&S)", [this] { ToggleViewLink(this); });
    NSync->Visible = false;
    N1 = item(PopupMenu1->Items, "添加板块(&M)", [this] { N1Click(N1); });
    N1->ShortCut = ShortCut('M', TShiftState() << ssCtrl);
    N3 = item(PopupMenu1->Items, "关闭板块(&C)", [this] { N3Click(N3); });
    N3->ShortCut = ShortCut('C', TShiftState() << ssCtrl);
    A1 = item(PopupMenu1->Items, "加入自选板块", nullptr);
    // A price alarm for the current row's stock; a new one joins the subscription.
    N8 = item(PopupMenu1->Items, "加入预警(&B)", [this] {
        // Grid row r shows Rows[r - 1]; row 0 is the header.
        const int r = DrawGrid1->Row;
        if (r >= 1 && r <= RowCount && AddAlarmForStock(this, Rows[r - 1].Id) >= 0 && MainFrame())
            PostMessageA(MainFrame()->Handle, WM_SUBSCRIBE_VIEWS, 0, 0);
    });
    N9 = item(PopupMenu1->Items, "删除商品", [this] { N9Click(N9); });
    N12 = item(PopupMenu1->Items, "板块设置", [this] {
        // A modal block dialog; it returns before the handler ends.
        TEdtBlk dialog(this, 5, FirstUserBlockKind);
        dialog.ShowModal();
    });
    N10 = item(PopupMenu1->Items, "编辑栏目(&E)", [this] { N10Click(N10); });
    N4 = item(PopupMenu1->Items, "引入栏目", nullptr);
    N4->Visible = false;
    N11 = item(PopupMenu1->Items, "打印(&P)...", [this] { PrintView(); });
    PrintDialog1 = new TPrintDialog(this);
    PopupMenu1->OnPopup = [this](TObject *s) { PopupMenu1Popup(s); };
    PopupMenu = PopupMenu1;
    DrawGrid1->PopupMenu = PopupMenu1;
    Tabs->PopupMenu = PopupMenu1;
    ScrollBar1->PopupMenu = PopupMenu1;
    ScrollBar2->PopupMenu = PopupMenu1;
}

// ---- state --------------------------------------------------------------------------

int TReport::RankingBlock() const { return int(int16_t(uint16_t((Attr.Flags >> 12) & 0xFFFF))); }

// Stores the low 16 bits of id in bits 12..27 of Attr.Flags, leaving the other bits as they were;
// -1 is stored as 0xFFFF, which RankingBlock() sign-extends back to -1.
void TReport::SetRankingBlock(int id)
{
    Attr.Flags = (Attr.Flags & ~(0xFFFFu << 12)) | ((uint32_t(id) & 0xFFFFu) << 12);
}

// A tab sorts by Attr.Mode, the ranking block by the field the frame gave in RankField.
int TReport::SortField() const { return RankingBlock() == -1 ? Attr.Mode : RankField; }

// The 1-based number of the column table for the current block: 6 for user blocks, 5 for market 2,
// 1..4 by the market's type, 7 otherwise or with no block. Callers subtract 1 to index TableDefs.
int TReport::TableIndex() const
{
    const BlockRecord *block = CurrentBlock;
    if (block && block->Kind == BLOCK_USER)
        return 6;
    const int market = BlockMarket(block);
    if (market == 2)
        return 5;
    const TMarketData *md = MarketOrNull(market);
    switch (md ? md->Info.Type : 0) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    case 4: return 4;
    default: return 7;
    }
}

void TReport::WriteViewState(VIEW_STATE &state)
{
    // Only the open tabs are saved; slots past TabCount are zeroed.
    state.BlockCount = TabCount;
    std::memset(state.Blocks, 0, sizeof state.Blocks);
    std::memcpy(state.Blocks, TabIds, sizeof(int32_t) * size_t(TabCount));
}

// Appends without a bounds check: callers keep TabCount below kMaxTabs before calling. A block
// that no longer exists still gets a tab, with an empty name.
void TReport::AddTab(int blockId)
{
    const BlockRecord *block = FindBlock(blockId);
    TabIds[TabCount++] = blockId;
    Tabs->Tabs->Add(ShortMarketName(block ? block->Name : ""));
}

// Changes the selected tab with OnChange detached, so no block is loaded; used to move the
// selection without a reload.
void TReport::SelectTabQuietly(int index)
{
    TTabChangeEvent saved = Tabs->OnChange;
    Tabs->OnChange = nullptr;
    Tabs->TabIndex = index;
    Tabs->OnChange = saved;
}

// ---- loading a block -------------------------------------------------------------------

void TReport::LoadRowsFromBlock()
{
    // Copies at most kMaxRows members; a null block or member array gives no rows.
    const int n = CurrentBlock && CurrentBlock->Members ? std::min<int>(CurrentBlock->MemberCount, kMaxRows) : 0;
    RowCount = n;
    for (int i = 0; i < n; ++i) {
        Rows[i] = CurrentBlock->Members[i];
        // Copied rows start unmarked, so marks from a block shown before never carry over.
        Rows[i].Stamp = 0;
        Rows[i].Mask = 0;
    }
}

// Loads a block into the grid: NewTab -1 loads the ranking block, any other index loads that tab's
// block and leaves ranking mode. Indexes past the tab count are ignored.
void TReport::TabsChange(TObject *, int NewTab, bool &)
{
    Tabs->SelectedColor = clBtnFace;
    // Any sort answer still pending for the old block now carries an old counter and is dropped by
    // WndProc.
    ++ChangeCounter;
    // DrawGrid1KeyDown compares with this so End loads only a tab other than the one loaded.
    LastTab = NewTab;
    if (NewTab == -1) {
        Attr.BlockId = RankingBlock();
    } else {
        if (NewTab < 0 || NewTab >= TabCount)
            return;
        SetRankingBlock(-1);
        Attr.BlockId = TabIds[NewTab];
    }
    // A number that names no block (a class the market does not have) shows an
    // empty list: never the rows of the board shown before under the new name.
    BlockRecord *block = FindBlock(Attr.BlockId);
    CurrentBlock = block && block->Members ? block : nullptr;
    LoadRowsFromBlock();
    // One header row plus the data rows, and at least one data row even when empty, so FixedRows =
    // 1 stays valid.
    DrawGrid1->RowCount = std::max(RowCount + 1, 2);
    DrawGrid1->FixedRows = 1;
    DrawGrid1->Row = 1;
    if (Visible)
        ActiveControl = DrawGrid1;
    // When the current stock is of another market than this block, the first row becomes current,
    // so PositionRows lands on row 1.
    if (RowCount > 0 && StockMarket(Attr.Stock) != StockMarket(Rows[0].Id))
        Attr.Stock = Rows[0].Id;
    DrawGrid1->TopRow = 1;
    UpdateScrollBars();
    // No sort and no subscription before the pane has been drawn once.
    if (Drawn) {
        SortRows();
        PostViewsChanged();
    }
    LayoutColumns();
    DrawGrid1->Invalidate();
}

// Shows a block as a tab and loads it: an existing tab is selected, otherwise the block is
// appended, or it replaces the last tab when all kMaxTabs are in use. Unknown block ids do
// nothing.
void TReport::ShowBlockTab(int blockId)
{
    if (!FindBlock(blockId))
        return;
    for (int i = 0; i < TabCount; ++i)
        if (TabIds[i] == blockId) {
            // Selecting the tab already selected changes no index, so the reload is called
            // directly.
            if (Tabs->TabIndex == i) {
                bool allow = true;
                TabsChange(Tabs, i, allow);
            } else {
                Tabs->TabIndex = i;
            }
            return;
        }
    if (TabCount < kMaxTabs) {
        AddTab(blockId);
    } else {
        const BlockRecord *block = FindBlock(blockId);
        TabIds[kMaxTabs - 1] = blockId;
        Tabs->Tabs->Delete(kMaxTabs - 1);
        Tabs->Tabs->Insert(kMaxTabs - 1, ShortMarketName(block->Name));
    }
    // Attr's tab list is brought in line with TabIds for the saved state.
    Attr.BlockCount = TabCount;
    std::memcpy(Attr.Blocks, TabIds, sizeof TabIds);
    // The new or replaced tab is always last; the same direct call covers the case where it was
    // already selected.
    if (Tabs->TabIndex == TabCount - 1) {
        bool allow = true;
        TabsChange(Tabs, TabCount - 1, allow);
    } else {
        Tabs->TabIndex = TabCount - 1;
    }
}

// Removes every tab of a block, for example when the block has been deleted; the list is never
// left without a tab, block 0 taking the place of the last one.
void TReport::RemoveBlockTab(int blockId)
{
    TTabChangeEvent saved = Tabs->OnChange;
    Tabs->OnChange = nullptr;
    bool removed = false;
    // Block slots are freed, never moved: the other tabs keep their ids.
    for (int i = TabCount; i-- > 0;)
        if (TabIds[i] == blockId) {
            std::memmove(TabIds + i, TabIds + i + 1, sizeof(int32_t) * size_t(TabCount - i - 1));
            --TabCount;
            Tabs->Tabs->Delete(i);
            removed = true;
        }
    if (TabCount == 0) {
        TabIds[0] = 0;
        TabCount = 1;
        const BlockRecord *block = FindBlock(0);
        Tabs->Tabs->Add(ShortMarketName(block ? block->Name : ""));
    }
    std::memset(Attr.Blocks, 0, sizeof Attr.Blocks);
    std::memcpy(Attr.Blocks, TabIds, sizeof(int32_t) * size_t(TabCount));
    Attr.BlockCount = TabCount;
    Tabs->OnChange = saved;
    // Nothing to reload when the block had no tab here.
    if (!removed)
        return;
    // The tab of the block shown before is reselected where it is still open, else the first tab.
    int select = 0;
    for (int i = 0; i < TabCount; ++i)
        if (TabIds[i] == Attr.BlockId)
            select = i;
    // The deleted block must not be read again as the current one before TabsChange sets it.
    if (CurrentBlock && CurrentBlock->Id == blockId)
        CurrentBlock = nullptr;
    SelectTabQuietly(select);
    bool allow = true;
    TabsChange(Tabs, select, allow);
}

// ---- notifications ----------------------------------------------------------------------

int TReport::Notify(int code, int a, int b, intptr_t c)
{
    // Codes 0 and 13 mark a stock's fields; 10 reloads the current tab; 1 shows a block or
    // ranking; 8 steps, re-sorts or refreshes field 21; 15 changes the font size. Every code,
    // known or not, returns 1.
    switch (code) {
    case 0:
    case 13: {
        // a carries the stock id and c the field mask; only the first row of that stock is
        // updated.
        const StockId stock = StockId(uint32_t(a));
        for (int i = 0; i < RowCount; ++i) {
            if (!SameStock(Rows[i].Id, stock))
                continue;
            // A mask of 0 redraws the row without changing its marks.
            if (c != 0) {
                Rows[i].Mask = uint32_t(c);
                Rows[i].Stamp = ViewStamp;
            }
            const int row = i + 1;
            // Rows outside the visible range are not painted now; they are drawn with their marks
            // when scrolled into view, if the marks have not aged out by then.
            if (row >= DrawGrid1->TopRow && row <= DrawGrid1->TopRow + DrawGrid1->VisibleRowCount)
                RedrawRow(row);
            break;
        }
        return 1;
    }
    case 10: {
        bool allow = true;
        TabsChange(Tabs, Tabs->TabIndex >= 0 ? int(Tabs->TabIndex) : -1, allow);
        return 1;
    }
    case 1: {
        // The low 16 bits of b name the block; a high half of 1 asks for ranking by field c.
        const int block = b & 0xFFFF;
        if ((b >> 16) == 1) {
            SortDescending = 1;
            SetRankingBlock(block);
            if (Tabs->TabIndex < 0) {
                bool allow = true;
                TabsChange(Tabs, -1, allow);
            } else {
                // The tab and stock are saved so Escape can return to them.
                SavedTab = Tabs->TabIndex;
                SavedStock = Attr.Stock;
                Tabs->TabIndex = -1;
            }
            // The ranking list opens at row 1, not at the current stock.
            ResetPosition = 1;
            RankField = int32_t(c);
        } else {
            ShowBlockTab(block);
            Attr.Mode = int32_t(c);
        }
        ++ChangeCounter;
        SortRows();
        const int field = SortField();
        // Local sorts reorder Rows at once and need a repaint here; the other fields repaint when
        // their answer is loaded.
        if (field == 0 || field == 1 || field == 9)
            DrawGrid1->Invalidate();
        return 1;
    }
    case 8:
        // b 0 steps one page down, or back to row 1 once the last page is shown, by posting PgDn
        // to the grid itself.
        if (b == 0) {
            if (DrawGrid1->Row < DrawGrid1->RowCount - 1) {
                PostMessageA(DrawGrid1->Handle, WM_KEYDOWN, VK_NEXT, 0);
                PostMessageA(DrawGrid1->Handle, WM_KEYUP, VK_NEXT, 0);
            } else {
                DrawGrid1->Row = 1;
                PostViewsChanged();
            }
        } else if (b == 1) {
            const int field = SortField();
            // b 1 re-sorts a server-ranked field, only for the active pane, or with no active
            // pane, and with a connected client.
            if ((!Page->ActivePane || Page->ActivePane == this) && field > 1 && field != 9 && ClientConnected()) {
                ++ChangeCounter;
                SortRows();
            }
        } else if (b == 2) {
            // b 2 refreshes field 21 for a tab, not for the ranking list, and not when field 21 is
            // the sort field.
            if (Tabs->TabIndex >= 0 && SortField() != 21 && (!Page->ActivePane || Page->ActivePane == this))
                RequestFastChange();
        }
        return 1;
    case 15:
        // FontLevel stays within 0..10; each step adds 1 to every font's height in RebuildFonts.
        if (b > 0 && FontLevel < 10)
            ++FontLevel;
        else if (b < 0 && FontLevel > 0)
            --FontLevel;
        RebuildFonts();
        LayoutColumns();
        UpdateScrollBars();
        DrawGrid1->Invalidate();
        return 1;
    }
    return 1;
}

// Keeps the current stock in view, sorts again and re-lays out the columns, then rebuilds the
// subscriptions.
void TReport::ReloadView()
{
    PositionRows();
    SortRows();
    LayoutColumns();
    DrawGrid1->Invalidate();
    PostViewsChanged();
}

// Paints one row's cells directly on the canvas instead of invalidating them, so changed fields
// show at once; the header and rows past the grid are skipped.
void TReport::RedrawRow(int row)
{
    if (row < 1 || row >= DrawGrid1->RowCount)
        return;
    const int fixed = DrawGrid1->FixedCols;
    auto draw = [&](int col) {
        TRect r = DrawGrid1->CellRect(col, row);
        // A cell outside the view has an empty rectangle.
        if (r.Right <= r.Left)
            return false;
        TGridDrawState state;
        if (row == DrawGrid1->Row)
            state << gdSelected;
        DrawGrid1DrawCell(DrawGrid1, col, row, r, state);
        return true;
    };
    // The fixed columns always stay on screen.
    for (int c = 0; c < fixed && c < DrawGrid1->ColCount; ++c)
        draw(c);
    // The scrolled columns in view, the last of them perhaps in part.
    for (int c = std::max(fixed, int(DrawGrid1->LeftCol)); c < DrawGrid1->ColCount; ++c)
        if (!draw(c))
            break;
}

void TReport::Timer1Timer(TObject *)
{
    // The stamp wraps at 65000, the same period MarkAge assumes.
    if (++ViewStamp >= 65000)
        ViewStamp = 0;
    const int top = DrawGrid1->TopRow;
    const int shown = DrawGrid1->VisibleRowCount;
    // Only visible rows are aged; a marked row scrolled out of view keeps its mask until it is
    // seen again.
    for (int k = 0; k < shown; ++k) {
        const int i = top - 1 + k;
        if (i < 0 || i >= RowCount)
            break;
        if (Rows[i].Mask == 0)
            continue;
        // More than 15 ticks of 100 ms, about 1.6 s, after its stamp, a mark is cleared and its
        // row is repainted without it.
        if (MarkAge(Rows[i].Stamp, ViewStamp) > 15) {
            Rows[i].Mask = 0;
            RedrawRow(i + 1);
        }
    }
}

// ---- request lists --------------------------------------------------------------------

// Every visible row is subscribed whichever pane of the page is active: a list
// left out while another pane has the focus would stand still on screen.
void TReport::AddRequestStocks(EArray<STKMS> *list)
{
    if (!list)
        return;
    // Grid row TopRow shows Rows[TopRow - 1]; the window spans VisibleRowCount rows from there.
    const int top = DrawGrid1->TopRow - 1;
    const int end = std::min(RowCount, top + DrawGrid1->VisibleRowCount);
    for (int i = std::max(top, 0); i < end; ++i) {
        const StockStaticRecord *s = TDataIO::GetStock(Rows[i].Id);
        // Stock indexes above 4095 cannot be requested, and stocks of markets the user has no
        // right to are skipped.
        if (!s || StockIndex(Rows[i].Id) > 4095)
            continue;
        if (MFrame && !MFrame->HasMarketRight(s->Market, s->Class))
            continue;
        const STKMS key = MakeSTKMS(StockMarket(Rows[i].Id), StockIndex(Rows[i].Id));
        bool held = false;
        // A linear search keeps the list free of duplicates when several panes add the same stock.
        for (int k = 0; k < list->GetCount() && !held; ++k)
            held = list->GetAt(k) == key;
        if (!held)
            list->Add(key);
    }
}

// Asks the server for field 21 of the rows in view, only when some column shows that field and the
// client is connected.
void TReport::RequestFastChange()
{
    bool shows = false;
    for (int i = 0; i < Attr.ItemCount && i < 16; ++i)
        shows = shows || Attr.Items[i] == 21;
    if (!shows || !ClientConnected())
        return;
    const int top = std::max(DrawGrid1->TopRow - 1, 0);
    // One row past the view and at most 256 rows are requested.
    const int end = std::min({RowCount, top + int(DrawGrid1->VisibleRowCount) + 1, top + 256});
    if (end <= top)
        return;
    auto *keys = static_cast<STKMS *>(EMemAlloc(sizeof(STKMS) * size_t(end - top)));
    if (!keys)
        return;
    int n = 0;
    for (int i = top; i < end; ++i) {
        const StockStaticRecord *s = TDataIO::GetStock(Rows[i].Id);
        if (!s || StockIndex(Rows[i].Id) > 4095 || (MFrame && !MFrame->HasMarketRight(s->Market, s->Class)))
            continue;
        keys[n++] = MakeSTKMS(StockMarket(Rows[i].Id), StockIndex(Rows[i].Id));
    }
    // The key buffer is freed here only when no row qualified; otherwise it goes to
    // RequestSortData along with the keys.
    if (n == 0) {
        EMemFree(keys);
        return;
    }
    // The last argument 1 tells this request from a sort request (0), so the answer is matched
    // with the current counter through WM_SORT_DATA.
    RequestClient->RequestSortData(ChangeCounter, 21, n, keys, this, 1);
}

// Adds the visible rows, plus one, whose auxiliary record has RefFlag 0, skipping duplicates,
// unrequestable indexes and markets without rights.
void TReport::AddStatsStocks(EArray<STKMS> *list)
{
    if (!list)
        return;
    const int top = std::max(DrawGrid1->TopRow - 1, 0);
    const int end = std::min(RowCount, top + int(DrawGrid1->VisibleRowCount) + 1);
    for (int i = top; i < end; ++i) {
        const int market = StockMarket(Rows[i].Id), index = StockIndex(Rows[i].Id);
        const TMarketData *md = MarketOrNull(market);
        const StockStaticRecord *s = TDataIO::GetStock(Rows[i].Id);
        // A market without an auxiliary table contributes no rows.
        if (!md || !md->Aux || !s || index > 4095 || md->Aux[index].RefFlag != 0)
            continue;
        if (MFrame && !MFrame->HasMarketRight(s->Market, s->Class))
            continue;
        const STKMS key = MakeSTKMS(market, index);
        bool held = false;
        for (int k = 0; k < list->GetCount() && !held; ++k)
            held = list->GetAt(k) == key;
        if (!held)
            list->Add(key);
    }
}

// Only the active pane, or any pane when none is active, refreshes field 21 and adds its rows.
void TReport::CollectVisibleStocks(EArray<STKMS> *list)
{
    if (Page->ActivePane && Page->ActivePane != this)
        return;
    RequestFastChange();
    AddStatsStocks(list);
}

// Repaints the field-21 column of the rows in view after an answer for it; the last column showing
// field 21 is the one drawn.
void TReport::RedrawFastChangeColumn()
{
    int column = -1;
    for (int i = 0; i < DrawGrid1->ColCount && i < 16; ++i)
        if (Attr.Items[i] == 21)
            column = i;
    if (column < 0)
        return;
    const int top = DrawGrid1->TopRow;
    for (int row = top; row <= top + DrawGrid1->VisibleRowCount && row < DrawGrid1->RowCount; ++row) {
        TRect r = DrawGrid1->CellRect(column, row);
        if (r.Right <= r.Left)
            continue;
        TGridDrawState state;
        if (row == DrawGrid1->Row)
            state << gdSelected;
        DrawGrid1DrawCell(DrawGrid1, column, row, r, state);
    }
}

// ---- sorting ---------------------------------------------------------------------------

bool TReport::SortRows()
{
    // Outside ranking mode a tab sorts only while ResetPosition is set; otherwise the call does
    // nothing and returns false.
    if (!ResetPosition && Tabs->TabIndex >= 0)
        return false;
    const int field = SortField();
    // The rows the grid has room for, which TabsChange makes RowCount or one more for an empty
    // list.
    const int n = std::max(DrawGrid1->RowCount - 1, 0);
    // Fields 0, 1 and 9 are sorted locally and at once; SortDescending 1 passes 0 to the sort
    // routines.
    if (field == 0 || field == 1 || field == 9) {
        if (field == 0)
            SortRowsByOrder(Rows, std::min(n, RowCount), SortDescending ? 0 : 1);
        else
            SortRowsByCode(Rows, std::min(n, RowCount), SortDescending ? 0 : 1);
        PositionRows();
        return false;
    }
    // Server sorting needs a field with a rank record, a connection and a block.
    if (RankRecordSize(field) == 0 || !ClientConnected() || !CurrentBlock)
        return false;
    // Block kinds below 3 are sent by id; other blocks send up to 256 member keys themselves, so
    // members past 256 take no part in the ranking.
    if (CurrentBlock->Kind < 3)
        return RequestClient->RequestSortData(ChangeCounter, field, CurrentBlock->Id, nullptr, this, 0) == 1;
    const int count = std::min<int>(CurrentBlock->MemberCount, 256);
    if (count <= 0)
        return false;
    auto *keys = static_cast<STKMS *>(EMemAlloc(sizeof(STKMS) * size_t(count)));
    if (!keys)
        return false;
    for (int i = 0; i < count; ++i) {
        const StockId id = CurrentBlock->Members[i].Id;
        keys[i] = MakeSTKMS(StockMarket(id), StockIndex(id));
    }
    return RequestClient->RequestSortData(ChangeCounter, field, count, keys, this, 0) == 1;
}

// After a reconnect, a server-ranked sort field is requested again under a new counter; local
// fields need nothing.
bool TReport::ResortAfterReconnect()
{
    const int field = SortField();
    if (field == 0 || field == 1 || field == 9 || RankRecordSize(field) == 0)
        return false;
    ++ChangeCounter;
    return SortRows();
}

// Selects and scrolls to the row of Attr.Stock and makes that row's stock current; with
// ResetPosition set, or when the stock is not in the rows, row 1 at the top.
void TReport::PositionRows()
{
    const int shown = std::max(int(DrawGrid1->VisibleRowCount), 1);
    int row = 1, top = 1;
    if (ResetPosition) {
        // Ranking mode keeps ResetPosition, so each new ranking answer opens at row 1 again.
        if (Tabs->TabIndex >= 0)
            ResetPosition = 0;
    } else {
        int found = -1;
        for (int i = 0; i < RowCount; ++i)
            if (SameStock(Rows[i].Id, Attr.Stock)) {
                found = i + 1;
                break;
            }
        if (found > 0) {
            row = found;
            // Rows in view: the grid's, once it has a height; else all of them.
            const int v = DrawGrid1->GetClientHeight() > 0 ? shown : RowCount;
            if (v < RowCount) {
                // The found row sits a third of the way down the view, and the view is pulled back
                // so it ends at the last row: with 100 rows and 20 in view, row 50 gives top 44,
                // row 95 gives top 81.
                top = std::max(found - v / 3, 1);
                if (top + v > RowCount)
                    top = RowCount + 1 - v;
            }
        }
    }
    if (row < DrawGrid1->RowCount)
        DrawGrid1->Row = row;
    // TopRow stays within the rows the grid has.
    DrawGrid1->TopRow = std::min(top, std::max(DrawGrid1->RowCount - 1, 1));
    if (RowCount > 0 && row - 1 < RowCount)
        Attr.Stock = Rows[row - 1].Id;
}

// Applies a server sort answer: reloads the rows in block order, reads the keys for the sort field
// from the file, sorts by them and keeps the current stock in view.
void TReport::LoadSortKeys(const char *path)
{
    LoadRowsFromBlock();
    std::vector<uint8_t> bytes;
    const int field = SortField();
    // An unreadable file keeps the freshly reloaded block order and only repaints.
    if (!ReadRankFile(path, field, RowCount, bytes)) {
        DrawGrid1->Repaint();
        return;
    }
    if (RankRecordSize(field) == 0)
        return;
    // One key per row, built so ShellSortRowsByValue orders them in the direction of
    // SortDescending.
    RankKeysFromAnswer(bytes.data(), bytes.size(), field, Rows, RowCount, SortDescending, SortKeys);
    ShellSortRowsByValue(Rows, SortKeys, RowCount, SortDescending);
    PositionRows();
    // After the first answer has placed the rows, later answers keep the current stock.
    ResetPosition = 0;
    DrawGrid1->Invalidate();
    PostViewsChanged();
    DrawGrid1->Repaint();
}

void TReport::WndProc(TMessage &Message)
{
    // WParam chooses the rank file, LParam is the counter the request was sent with.
    if (Message.Msg == WM_SORT_DATA) {
        const std::string path = RankFilePath(int(Message.WParam));
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // An answer for an older counter is dropped, but its file is deleted all the same so
            // it cannot be read later.
            if (int32_t(Message.LParam) == ChangeCounter)
                LoadSortKeys(path.c_str());
            DeleteFileA(path.c_str());
        }
        return;
    }
    TChildView::WndProc(Message);
}

// ---- columns and cells --------------------------------------------------------------------

void TReport::RebuildFonts()
{
    // The old handles are deleted first so repeated calls do not leak GDI fonts.
    for (HFONT *f : {&NameFont, &NumberFont, &TitleFont}) {
        if (*f)
            DeleteObject(*f);
        *f = 0;
    }
    // Entries 12, 13 and 14 of FontTable (1-based) give the name, number and title fonts.
    auto make = [this](int n) {
        const FontEntry &e = FontTable[n - 1];
        // One byte longer than the face field and zeroed, so the copied name is always terminated
        // even when it fills the field.
        char face[sizeof e.Face + 1] = {};
        std::memcpy(face, e.Face, sizeof e.Face);
        // FontLevel adds to every font's height; style 1 is bold (weight 700), others normal
        // (400).
        return CreateFontA(e.Size + FontLevel, 0, 0, 0, e.Style == 1 ? 700 : 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                           FF_SWISS, face);
    };
    NameFont = make(12);
    NumberFont = make(13);
    TitleFont = make(14);
}

// Sets the grid's columns from the current column table and measures the fonts for the widths and
// row height. The table also overwrites Attr's columns, sort field and fixed column count.
void TReport::LayoutColumns()
{
    HDC dc = DrawGrid1->Canvas->Handle;
    auto measure = [dc](HFONT font, const char *text) {
        SIZE size{0, 0};
        HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
        SelectObject(dc, old);
        return size;
    };
    const SIZE title = measure(TitleFont, "字");
    const SIZE digit = measure(NumberFont, "8");
    const SIZE name = measure(NameFont, "字");
    const TableDef &t = TableDefs[TableIndex() - 1];
    Attr.ItemCount = t.Count;
    DrawGrid1->ColCount = t.Count;
    for (int i = 0; i < t.Count; ++i) {
        Attr.Items[i] = t.Ids[i];
        // Widths are kept in digit widths: a width of 8 with an 8 px digit gives 66 px.
        DrawGrid1->SetColWidth(i, t.Widths[i] * digit.cx + 2);
    }
    Attr.Mode = t.SortField;
    Attr.Param = t.FixedCol;
    // At least one column is left to scroll.
    DrawGrid1->FixedCols = std::clamp(t.FixedCol, 0, t.Count - 1);
    // The tallest of the three fonts plus 4 px.
    DrawGrid1->DefaultRowHeight = std::max({title.cy, digit.cy, name.cy}) + 4;
}

void TReport::UpdateScrollBars()
{
    // The number of rows the grid can scroll down: 50 rows plus the header with 20 in view gives
    // 51 - 20 - 1 = 30. The vertical bar is hidden when nothing scrolls.
    const int rowMax = DrawGrid1->RowCount - DrawGrid1->VisibleRowCount - DrawGrid1->FixedRows;
    ScrollBar2->SetParams(0, 0, std::max(rowMax, 0));
    Panel2->Visible = rowMax > 0;
    const int colMax = DrawGrid1->ColCount - DrawGrid1->VisibleColCount - DrawGrid1->FixedCols;
    if (colMax <= 0) {
        Panel1->Visible = false;
    } else {
        Panel1->Visible = true;
        // The horizontal bar keeps its position when the range shrinks, clipped to the new
        // maximum.
        ScrollBar1->SetParams(std::min(int(ScrollBar1->Position), colMax), 0, colMax);
    }
}

// Colours and fonts are reapplied and the columns re-laid out, then the horizontal scroll position
// goes back to 0.
void TReport::SetColors()
{
    RebuildFonts();
    LayoutColumns();
    UpdateScrollBars();
    ScrollBar1->Position = 0;
    DrawGrid1->FixedColor = TColor(KeyColor(34));
    DrawGrid1->Color = TColor(KeyColor(17));
    DrawGrid1->Invalidate();
    TMultiViewChild::SetColors();
}

// Paints one cell: the header shows the field title with an arrow on the sort column; data cells
// show the field's value, coloured by change and highlighted for 15 ticks after Notify marked the
// field.
void TReport::DrawGrid1DrawCell(TObject *, int ACol, int ARow, const TRect &Rect, TGridDrawState State)
{
    HDC dc = DrawGrid1->Canvas->Handle;
    // Background: header colour, the selection colour outside the fixed columns, or a second
    // colour for every even row.
    COLORREF back = KeyColor(17);
    if (ARow == 0)
        back = KeyColor(34);
    else if ((State.Contains(gdSelected) || ARow == DrawGrid1->Row) && ACol >= DrawGrid1->FixedCols)
        back = KeyColor(64);
    else if (ARow % 2 == 0)
        back = KeyColor(63);
    // One pixel wider than the cell, so no gap shows between columns.
    RECT r{Rect.Left, Rect.Top, Rect.Right + 1, Rect.Bottom};
    auto fill = [dc](const RECT &area, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    };
    fill(r, back);
    SetBkMode(dc, TRANSPARENT);
    RECT cell{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
    auto gridLines = [&] {
        if (!GridLines)
            return;
        HPEN pen = CreatePen(PS_SOLID, 1, KeyColor(26));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, cell.left, cell.bottom - 1, nullptr);
        LineTo(dc, cell.right - 1, cell.bottom - 1);
        LineTo(dc, cell.right - 1, cell.top - 1);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    // Attr.Items gives the field of each column; only the first 16 columns have one.
    const int field = ACol >= 0 && ACol < 16 ? Attr.Items[ACol] : -1;
    if (ARow == 0) {
        HGDIOBJ old = SelectObject(dc, TitleFont);
        std::string title = field >= 0 && field < QuoteFieldCount ? QuoteFieldTitles[field] : "";
        // The arrow points down for a descending sort.
        if (field == SortField()) {
            SetTextColor(dc, KeyColor(23));
            title += SortDescending ? "↓" : "↑";
        } else {
            SetTextColor(dc, KeyColor(22));
        }
        DrawTextInRect(dc, cell, title.c_str(), 2, 0);
        SelectObject(dc, old);
        gridLines();
        return;
    }
    // Rows past the data, as in the empty list's single row, stay blank.
    if (RowCount == 0 || ARow > RowCount || field < 0 || field >= QuoteFieldCount)
        return;
    const BlockMember &row = Rows[ARow - 1];
    const StockStaticRecord *s = TDataIO::GetStock(row.Id);
    const TMarketData *md = MarketOrNull(StockMarket(row.Id));
    const int index = StockIndex(row.Id);
    // Quote record of the row's stock; null when the market has no quotes or the stock is unknown,
    // and colours then fall back to colour 20.
    const RealQuoteRecord *q = md && md->Quotes && s ? &md->Quotes[index] : nullptr;
    const bool marked = (row.Mask & MarkBit(field)) != 0 && MarkAge(row.Stamp, ViewStamp) <= 15;
    auto markedField = [&](int f) { return (row.Mask & MarkBit(f)) != 0 && MarkAge(row.Stamp, ViewStamp) <= 15; };

    char pattern[16];
    // A price pattern with the stock's decimals, at most 6, or 2 without static data: 3 decimals
    // give "%8.3f".
    std::snprintf(pattern, sizeof pattern, "%%8.%df", s ? std::min<int>(s->Decimals, 6) : 2);
    const double volumeUnit = s ? double(s->VolumeUnit) : 0.0;
    COLORREF colour = KeyColor(18);
    std::string text;
    double value = 0.0;
    auto get = [&](int f, double &v) { return GetQuoteField(row.Id, unsigned(f), &v) != 0; };
    auto changeColor = [&](uint32_t raw) {
        return q ? GetChangeColor(Raw(raw), Raw(q->PrevClose)) : KeyColor(20);
    };
    // Volumes are shown in the stock's units; with a unit of 0 the text stays empty rather than
    // "---".
    auto volumeText = [&](int f, std::string &out) {
        double v = 0.0;
        if (!get(f, v))
            out = "---";
        else if (volumeUnit != 0.0)
            out = Format("%.0f", v / volumeUnit);
    };
    bool pair = false;
    std::string second;
    COLORREF secondColour = KeyColor(48);
    bool fillMark = false;

    switch (field) {
    case 0: {
        char t[16];
        // Field 0 is the row's position in the grid, not a stored value.
        std::snprintf(t, sizeof t, "%d", ARow);
        text = t;
        break;
    }
    case 1:
    case 9:
        colour = KeyColor(47);
        if (s) {
            const char *p = field == 1 ? s->Name : s->Code;
            // Names and codes are fixed fields that need not be terminated, so their length is
            // limited by the field size.
            text.assign(p, strnlen(p, field == 1 ? sizeof s->Name : sizeof s->Code));
        } else {
            text = "---";
        }
        break;
    case 2:
        text = q ? Format(pattern, double(q->PrevClose) / PriceScaleOf(*s)) : "---";
        break;
    case 3: case 4: case 5: case 6: case 10: case 11: case 25: case 26: case 27: {
        text = get(field, value) ? Format(field == 11 ? "%7.2f" : pattern, value) : "---";
        if (q) {
            const uint32_t raw = field == 3 ? q->Open : field == 4 ? q->High : field == 5 ? q->Low
                                : field == 25 ? q->Bid[0].Price : field == 26 ? q->Ask[0].Price
                                : field == 27 ? q->Settlement : q->Last;
            // A price of 0 is no deal yet: its "---" stands in the flat colour.
            colour = raw != 0 ? changeColor(raw) : KeyColor(20);
        }
        break;
    }
    case 7: case 24: case 28: case 29:
        colour = KeyColor(field == 24 ? 50 : 48);
        volumeText(field, text);
        break;
    case 8: case 30:
        // For markets of type 1 the value is shown scaled by 0.0001 with 2 decimals; otherwise as
        // a whole number.
        colour = KeyColor(49);
        if (get(field, value))
            text = md && md->Info.Type == 1 ? Format("%8.2f", value * 0.0001) : Format("%8.0f", value);
        else
            text = "---";
        break;
    case 12: case 21:
        text = get(field, value) ? Format("%+7.2f", value) : "---";
        colour = SignColor(value);
        break;
    case 14: case 20:
        text = get(field, value) ? Format("%+8.3f", value) : "---";
        colour = SignColor(value);
        break;
    case 13:
        text = get(field, value) ? Format("%8.3f", value) : "---";
        break;
    case 22: case 23:
        text = get(field, value) ? Format("%7.2f", value) : "---";
        break;
    case 15: case 16: case 17: case 18: case 19:
        if (get(field, value)) {
            text = Format(pattern, value);
            if (q)
                colour = GetChangeColor(Saturate(value * 1000.0), Raw(q->PrevClose));
        } else {
            text = "---";
        }
        break;
    case 31:
        if (get(field, value) && s) {
            const uint32_t t = uint32_t(Saturate(value));
            // The value packs the hour in bits 12..16, the minute in bits 6..11 and the second in
            // bits 0..5: 38799 is 9:30:15 before the zone shift.
            int hour = int((t >> 12) & 0x1F), minute = int((t >> 6) & 0x3F), second = int(t & 0x3F);
            ShiftHourByZone(StockMarket(Attr.Stock), StockClass(Attr.Stock), hour);
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hour, minute, second);
            text = buffer;
        } else {
            text = "---";
        }
        break;
    case 32: {
        // Columns 32 and 33 show two values side by side, bid and ask or fields 28 and 29, each
        // with its own colour and mark.
        pair = true;
        double bid = 0.0, ask = 0.0;
        text = get(25, bid) ? Format(pattern, bid) : "-";
        second = get(26, ask) ? Format(pattern, ask) : "-";
        colour = q ? changeColor(q->Bid[0].Price) : KeyColor(20);
        secondColour = q ? changeColor(q->Ask[0].Price) : KeyColor(20);
        // Exchanges colours 21, 19 and any other for their marked versions 38, 36 and 37.
        auto swap = [](COLORREF c) {
            return c == KeyColor(21) ? KeyColor(38) : c == KeyColor(19) ? KeyColor(36) : KeyColor(37);
        };
        if (markedField(25))
            colour = swap(colour);
        if (markedField(26))
            secondColour = swap(secondColour);
        break;
    }
    case 33: {
        pair = true;
        colour = KeyColor(48);
        double v = 0.0;
        text = get(28, v) && volumeUnit != 0.0 ? Format("%.0f", v / volumeUnit) : "-";
        second = get(29, v) && volumeUnit != 0.0 ? Format("%.0f", v / volumeUnit) : "-";
        if (markedField(28))
            colour = KeyColor(39);
        if (markedField(29))
            secondColour = KeyColor(39);
        break;
    }
    default:
        text = "---";
        break;
    }

    // A marked price or volume is shown either with a filled background or in a marked colour;
    // ColourMode 0 chooses the colour, except fields 6 and 24, which are always filled.
    if (marked) {
        if (field == 6 || field == 25 || field == 26) {
            if (ColourMode != 0 || field == 6)
                fillMark = true;
            else
                colour = colour == KeyColor(21) ? KeyColor(38) : colour == KeyColor(19) ? KeyColor(36) : KeyColor(37);
        } else if (field == 7 || field == 24 || field == 28 || field == 29) {
            if (ColourMode != 0 || field == 24)
                fillMark = true;
            else
                colour = KeyColor(39);
        }
    }
    if (fillMark) {
        fill(r, KeyColor(25));
        colour = KeyColor(42);
    }
    // Names use their own font; all other fields use the number font.
    HGDIOBJ old = SelectObject(dc, field == 1 ? NameFont : NumberFont);
    if (pair) {
        DrawPairText(dc, cell, colour, secondColour, text.c_str(), second.c_str(), 2, 0);
    } else {
        SetTextColor(dc, colour);
        DrawTextInRect(dc, cell, text.c_str(), 2, 0);
    }
    SelectObject(dc, old);
    gridLines();
}

// ---- commands -----------------------------------------------------------------------------

void TReport::OpenChart()
{
    // A chart of the current stock that can page through all rows; the frame menu's check chooses
    // a trend or a K-line chart.
    VIEW_ATTR &a = NextChartRecord();
    const bool trendFirst = MainFrame() && MainFrame()->MenuItem94 && MainFrame()->MenuItem94->Checked;
    InitViewAttr(trendFirst ? VIEW_TREND : VIEW_KLINE, &a);
    a.Stock = Attr.Stock;
    a.BlockId = Attr.BlockId;
    std::vector<StockId> stocks(static_cast<size_t>(RowCount));
    for (int i = 0; i < RowCount; ++i)
        stocks[size_t(i)] = Rows[i].Id;
    SetBrowseListHandle(a, NewBrowseList(stocks.data(), RowCount));
    // BrowseIndex is the current row's position in the list (0-based).
    BrowseIndex(a) = DrawGrid1->Row - 1;
    // Posted with a pointer into NextChartRecord's ring, which keeps the record alive after this
    // returns.
    if (HWND frame = FrameWindow())
        PostMessageA(frame, WM_DATA_CHANGED, 0, LPARAM(&a));
}

void TReport::DrawGrid1KeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    switch (Key) {
    case VK_RETURN:
        if (DrawGrid1->Row >= 1 && DrawGrid1->Row <= RowCount) {
            // Enter makes the selected row's stock current before opening its chart.
            Attr.Stock = Rows[DrawGrid1->Row - 1].Id;
            OpenChart();
        }
        break;
    case 'Z':
        // Alt+Z, either case: the current stock into a block of the user's choice.
        if (Shift.Contains(ssAlt) && RowCount >= 1 && DrawGrid1->Row >= 1 && DrawGrid1->Row <= RowCount)
            AddStockToBlock(this, Rows[DrawGrid1->Row - 1].Id);
        break;
    case VK_ESCAPE:
        // Escape leaves the ranking list for the saved tab and stock; outside ranking mode it asks
        // the page to go back.
        if (RankingBlock() != -1) {
            SetRankingBlock(-1);
            Attr.Stock = SavedStock;
            // The saved tab is clamped, as tabs may have been closed while ranking.
            const int tab = std::clamp(SavedTab, 0, std::max(TabCount - 1, 0));
            Tabs->TabIndex = tab;
            // The saved stock is the current one again where the block holds it.
            ResetPosition = 0;
            PositionRows();
            DrawGrid1->Invalidate();
        } else {
            PostToPage(WM_PANE_BACK);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        // Left and Right only move the tab highlight, in teal, without loading; End loads the
        // highlighted tab. Key = 0 keeps the grid from scrolling sideways.
        const int at = Tabs->TabIndex;
        int to = at;
        if (Key == VK_LEFT && at > 0)
            to = at - 1;
        else if (Key == VK_RIGHT && at >= 0 && at < TabCount - 1)
            to = at + 1;
        if (to != at) {
            SelectTabQuietly(to);
            Tabs->SelectedColor = clTeal;
        }
        Key = 0;
        break;
    }
    case VK_END:
        // LastTab is the tab last loaded, so End does nothing when the highlight was not moved.
        if (Tabs->TabIndex >= 0 && Tabs->TabIndex != LastTab) {
            bool allow = true;
            TabsChange(Tabs, Tabs->TabIndex, allow);
        }
        Key = 0;
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        // Held row keys scroll without re-subscribing each step; the key-up posts once.
        GridButtonDown = 1;
        break;
    default:
        break;
    }
    (void)Shift;
}

void TReport::DrawGrid1KeyUp(TObject *, WORD &Key, TShiftState)
{
    if (Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT) {
        GridButtonDown = 0;
        PostViewsChanged();
    }
}

// A click only changes the current stock; the grid has already moved its selection.
void TReport::DrawGrid1Click(TObject *)
{
    if (DrawGrid1->Row >= 1 && DrawGrid1->Row <= RowCount)
        Attr.Stock = Rows[DrawGrid1->Row - 1].Id;
}

void TReport::DrawGrid1DblClick(TObject *)
{
    int col = -1, row = -1;
    // The double-click carries no position, so the one saved by DrawGrid1MouseDown is used.
    DrawGrid1->MouseToCell(lastMouseX_, lastMouseY_, col, row);
    // A header double-click sorts by that column, reversing the direction when it is already the
    // sort field; only tabs can be re-sorted this way, not the ranking list.
    if (row == 0 && col >= 0 && RankingBlock() == -1) {
        ResetPosition = 1;
        const int field = Attr.Items[std::min(col, 15)];
        if (field == Attr.Mode)
            SortDescending = SortDescending ? 0 : 1;
        else
            Attr.Mode = field;
        ++ChangeCounter;
        SortRows();
        // A local field or a missing connection leaves nothing to wait for, so the grid repaints
        // now.
        if (field == 0 || field == 1 || field == 9 || !ClientConnected())
            DrawGrid1->Invalidate();
    } else if (row > 0 && RowCount > 0) {
        // A row double-click is handled as Enter, opening the chart.
        PostMessageA(DrawGrid1->Handle, WM_KEYDOWN, VK_RETURN, 0);
    }
}

void TReport::DrawGrid1MouseDown(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    lastMouseX_ = X;
    lastMouseY_ = Y;
    int col = -1, row = -1;
    DrawGrid1->MouseToCell(X, Y, col, row);
    // Header presses outside column 0 start a column move, not a row drag, and keep DragRow.
    if (!(row == 0 && col > 0))
        DragRow = row;
    // The grid leaves its current cell on a press in the fixed columns (the
    // number, code and name): the press picks the row all the same, so that the
    // commands that follow (an order, a chart) take the stock the user pressed.
    if (Button == mbLeft && col >= 0 && col < DrawGrid1->FixedCols && row >= DrawGrid1->FixedRows &&
        row <= RowCount)
        DrawGrid1->Row = row;
    Activate();
}

void TReport::DrawGrid1MouseUp(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    int col = -1, target = -1;
    DrawGrid1->MouseToCell(X, Y, col, target);
    // A release below the last row moves the row to the end.
    if (target < 0 && Y >= 0)
        target = RowCount;
    // Rows are moved only in blocks of kind 3 and up, with the left button, onto another data row.
    if (!CurrentBlock || CurrentBlock->Kind < 3 || Button == mbRight || target == DragRow || DragRow < 1 ||
        target <= 0 || DragRow > RowCount)
        return;
    target = std::min(target, RowCount);
    const BlockMember moved = Rows[DragRow - 1];
    // Shifts the rows between source and target by one and puts the moved row at the target: row 2
    // dropped on row 5 moves rows 3..5 up one and ends in row 5.
    if (target > DragRow)
        std::memmove(Rows + DragRow - 1, Rows + DragRow, sizeof(BlockMember) * size_t(target - DragRow));
    else
        std::memmove(Rows + target, Rows + target - 1, sizeof(BlockMember) * size_t(DragRow - target));
    Rows[target - 1] = moved;
    // The shown order becomes the block's, sorted or not.
    const int n = std::min<int>(RowCount, CurrentBlock->MemberCount);
    // The reordered rows overwrite the block's member list and the block is saved, so the order
    // stays after a reload.
    std::memcpy(CurrentBlock->Members, Rows, sizeof(BlockMember) * size_t(n));
    if (TBlockGroup *blocks = FrameBlocks())
        blocks->SaveBlockToIni(CurrentBlock);
    ResetPosition = 0;
    UpdateScrollBars();
    DrawGrid1->Invalidate();
}

// A column dragged in the grid moves its field in Attr.Items, and its id and width in the column
// table, so LayoutColumns lays it out the same way later.
void TReport::DrawGrid1ColumnMoved(TObject *, int FromIndex, int ToIndex)
{
    const int count = std::clamp(int(Attr.ItemCount), 0, 16);
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= count || ToIndex >= count)
        return;
    auto move = [&](int32_t *values) {
        const int32_t v = values[FromIndex];
        // The same shift as a row drag: the value at FromIndex is taken out and reinserted at
        // ToIndex.
        if (FromIndex < ToIndex)
            std::memmove(values + FromIndex, values + FromIndex + 1, sizeof(int32_t) * size_t(ToIndex - FromIndex));
        else
            std::memmove(values + ToIndex + 1, values + ToIndex, sizeof(int32_t) * size_t(FromIndex - ToIndex));
        values[ToIndex] = v;
    };
    move(Attr.Items);
    TableDef &t = TableDefs[TableIndex() - 1];
    if (FromIndex < t.Count && ToIndex < t.Count) {
        move(t.Ids);
        move(t.Widths);
    }
    DrawGrid1->Invalidate();
    UpdateScrollBars();
}

// Keeps both scroll bars in step with the grid after it scrolled itself, and rebuilds the
// subscriptions unless a button or row key is still held.
void TReport::DrawGrid1TopLeftChanged(TObject *)
{
    const int colMax = DrawGrid1->ColCount - DrawGrid1->VisibleColCount - DrawGrid1->FixedCols;
    if (colMax <= 0) {
        Panel1->Visible = false;
    } else {
        Panel1->Visible = true;
        // The horizontal position counts scrolled columns only, so LeftCol minus the fixed
        // columns.
        ScrollBar1->SetParams(std::clamp(DrawGrid1->LeftCol - DrawGrid1->FixedCols, 0, colMax), 0, colMax);
    }
    ScrollBar2->Position = DrawGrid1->TopRow - 1;
    if (!GridButtonDown)
        PostViewsChanged();
}

void TReport::FormResize(TObject *)
{
    UpdateScrollBars();
    PlaceCmdBox();
}

void TReport::ScrollBar1Scroll(TObject *, TScrollCode, int &ScrollPos)
{
    // The reverse of DrawGrid1TopLeftChanged: scroll position plus the fixed columns gives
    // LeftCol, never past the last column.
    DrawGrid1->LeftCol = std::min(ScrollPos + DrawGrid1->FixedCols, DrawGrid1->ColCount - 1);
    UpdateScrollBars();
    DrawGrid1->Repaint();
    Activate();
}

void TReport::ScrollBar2Scroll(TObject *, TScrollCode ScrollCode, int &ScrollPos)
{
    const int shown = DrawGrid1->VisibleRowCount;
    switch (ScrollCode) {
    case scPageUp:
        // A page up or down moves by the rows in view, so that a page down never passes the last
        // full page.
        DrawGrid1->TopRow = std::max(DrawGrid1->TopRow - shown, 1);
        ScrollPos = DrawGrid1->TopRow - 1;
        break;
    case scPageDown:
        DrawGrid1->TopRow = std::max(std::min(DrawGrid1->TopRow + shown, RowCount + 1 - shown), 1);
        ScrollPos = DrawGrid1->TopRow - 1;
        break;
    case scLineUp:
    case scLineDown:
    case scPosition:
    case scTrack:
        // The other codes take the bar's position, which counts from 0 while TopRow counts from 1.
        DrawGrid1->TopRow = std::clamp(ScrollPos + 1, 1, std::max(DrawGrid1->RowCount - 1, 1));
        break;
    default:
        // End-of-scroll and other codes change nothing and leave the grid as it is.
        return;
    }
    DrawGrid1->Repaint();
    Activate();
}

void TReport::PopupMenu1Popup(TObject *)
{
    // The "add to block" sub-menu is rebuilt on each opening from the blocks in use of kind 3 and
    // up, each item carrying its block id in Tag.
    A1->Clear();
    if (TBlockGroup *blocks = FrameBlocks())
        for (int id = 0; id < blocks->BlockCount; ++id) {
            const BlockRecord &b = blocks->Blocks[id];
            if (!b.InUse || b.Kind < 3)
                continue;
            auto *mi = new TMenuItem(this);
            mi->Caption = AnsiString(std::string(b.Name, strnlen(b.Name, sizeof b.Name)).c_str());
            mi->Tag = id;
            mi->OnClick = [this](TObject *s) { AddToBlockClick(s); };
            A1->Add(mi);
        }
    // A tab can be closed only when another remains, and a stock deleted only from blocks of kind
    // 4 and up.
    N3->Enabled = TabCount >= 2;
    N9->Enabled = CurrentBlock && CurrentBlock->Kind >= 4;
    NSync->Checked = Link != 0;
}

void TReport::N3Click(TObject *)
{
    // Closes the selected tab and selects the one before it, or the first.
    const int at = Tabs->TabIndex;
    if (TabCount <= 1 || at < 0 || at >= TabCount)
        return;
    std::memmove(TabIds + at, TabIds + at + 1, sizeof(int32_t) * size_t(TabCount - at - 1));
    --TabCount;
    std::memset(Attr.Blocks, 0, sizeof Attr.Blocks);
    std::memcpy(Attr.Blocks, TabIds, sizeof(int32_t) * size_t(TabCount));
    Attr.BlockCount = TabCount;
    TTabChangeEvent saved = Tabs->OnChange;
    Tabs->OnChange = nullptr;
    Tabs->Tabs->Delete(at);
    // The index goes to -1 quietly first, so the following assignment is a real change and loads
    // the new tab through OnChange.
    Tabs->TabIndex = -1;
    Tabs->OnChange = saved;
    Tabs->TabIndex = at > 0 ? at - 1 : 0;
}

int TReport::Command(int command, int arg)
{
    switch (command) {
    case VC_EDIT_COLUMNS:
        N10Click(this);
        return 1;
    case VC_GRID_LINES:
        GridLines = arg ? 1 : 0;
        DrawGrid1->Invalidate();
        return 1;
    default:
        return 0;
    }
}

void TReport::N1Click(TObject *)
{
    // DialogBusy is set for as long as the modal chooser is open.
    DialogBusy = 1;
    auto *chooser = new TSelBk(this, 5, 0, false);
    chooser->ShowModal();
    const bool chosen = chooser->Chosen != 0;
    const int block = chooser->BlockNo;
    delete chooser;
    DialogBusy = 0;
    // The pane may have been closed while the dialog was open; IsRetired then keeps the handler
    // from touching it.
    if (chosen && !IsRetired(this))
        ShowBlockTab(block);
}

void TReport::N10Click(TObject *)
{
    EditColumnTables(this);
    if (IsRetired(this))
        return;
    // The new layout applies to the block shown, also after Cancel.
    bool allow = true;
    TabsChange(Tabs, Tabs->TabIndex >= 0 ? int(Tabs->TabIndex) : -1, allow);
}

void TReport::PrintView()
{
    PrintTexts texts;
    texts.Ask = "是否打印当前画面?  ";
    texts.Failed = "打印出错";
    PrintWindowPicture(this, PrintDialog1, KeyColor(1), texts);
}

void TReport::AddToBlockClick(TObject *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    // The menu item's Tag holds the target block's id.
    BlockRecord *block = item ? FindBlock(item->Tag) : nullptr;
    const int r = DrawGrid1->Row;
    if (!block || !block->Members || r < 1 || r > RowCount)
        return;
    const StockId stock = Rows[r - 1].Id;
    if (TBlockGroup *blocks = FrameBlocks())
        AppendToBlock(*blocks, *block, stock);
    if (MainFrame())
        MainFrame()->NotifyViews(10, int32_t(stock), 0, 0);
}

void TReport::N9Click(TObject *)
{
    const int r = DrawGrid1->Row;
    if (!CurrentBlock || CurrentBlock->Kind <= 2 || !CurrentBlock->Members || r < 1 || r > RowCount)
        return;
    // The member that is the selected row's stock: the rows may be sorted.
    const StockId stock = Rows[r - 1].Id;
    int at = -1;
    // Only the first member with that id is removed, wherever the sort has placed its row.
    for (int i = 0; i < CurrentBlock->MemberCount; ++i)
        if (CurrentBlock->Members[i].Id == stock) {
            at = i;
            break;
        }
    if (at < 0)
        return;
    std::memmove(CurrentBlock->Members + at, CurrentBlock->Members + at + 1,
                 sizeof(BlockMember) * size_t(CurrentBlock->MemberCount - at - 1));
    --CurrentBlock->MemberCount;
    // The shortened block is saved, then reloaded into the grid.
    if (TBlockGroup *blocks = FrameBlocks())
        blocks->SaveBlockToIni(CurrentBlock);
    bool allow = true;
    TabsChange(Tabs, Tabs->TabIndex >= 0 ? int(Tabs->TabIndex) : -1, allow);
}

void TReport::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The timer is stopped before the window goes away so no tick paints a closed pane.
    Timer1->Enabled = false;
    // The grid's own procedure is restored while its window still exists; the destructor then
    // finds no entry.
    auto it = GridProcs().find(DrawGrid1->Handle);
    if (it != GridProcs().end()) {
        SetWindowLongA(it->first, GWL_WNDPROC, LONG_PTR(it->second));
        GridProcs().erase(it);
    }
    TChildView::FormClose(Sender, Action);
}

// ---- registration ---------------------------------------------------------------------------

namespace {

// Null for panes of other types, so each hook below does nothing for them.
TReport *AsReport(TMultiViewChild *pane) { return dynamic_cast<TReport *>(pane); }

TMultiViewChild *MakeReport(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr)
{
    return new TReport(page, node, attr);
}

} // namespace

void RegisterQuoteList()
{
    // Quote lists are made for VIEW_REPORT and for any view type without a maker of its own.
    RegisterViewMaker(VIEW_REPORT, MakeReport);
    RegisterFallbackViewMaker(MakeReport);
    ViewHooks.CollectVisibleStocks = [](TMultiViewChild *pane, EArray<STKMS> *stats) {
        if (TReport *r = AsReport(pane))
            r->AddStatsStocks(stats);
    };
    ViewHooks.RankVisibleStocks = [](TMultiViewChild *pane) {
        if (TReport *r = AsReport(pane))
            r->CollectVisibleStocks(nullptr);
    };
    ViewHooks.ResortAfterReconnect = [](TMultiViewChild *pane) {
        TReport *r = AsReport(pane);
        return r && r->ResortAfterReconnect();
    };
    ViewHooks.RedrawFastChangeColumn = [](TMultiViewChild *pane) {
        if (TReport *r = AsReport(pane))
            r->RedrawFastChangeColumn();
    };
    ViewHooks.RemoveBlockTab = [](TMultiViewChild *pane, int id) {
        if (TReport *r = AsReport(pane))
            r->RemoveBlockTab(id);
    };
    ViewHooks.RedrawGrid = [](TMultiViewChild *pane) {
        if (TReport *r = AsReport(pane))
            r->DrawGrid1->Repaint();
    };
    ViewHooks.ShowBlockTab = [](TMultiViewChild *pane, int id) {
        if (TReport *r = AsReport(pane))
            r->ShowBlockTab(id);
    };
    ViewHooks.WriteTableDefs = [] { WriteTableDefs(); };
    // Gives the rows' stocks in grid order and the selected grid row, 1-based as in the grid;
    // other pane types leave both as they were.
    ViewHooks.ReportRows = [](TMultiViewChild *pane, std::vector<StockId> &rows, int &gridRow) {
        TReport *r = AsReport(pane);
        if (!r)
            return;
        rows.clear();
        for (int i = 0; i < r->RowCount; ++i)
            rows.push_back(r->Rows[i].Id);
        gridRow = r->DrawGrid1->Row;
    };
}
