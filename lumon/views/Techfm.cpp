/*
 * Builds and drives the K-line chart pane. The constructor reads the period and the indicator ids
 * from the pane's attributes and view state, creates the quote block labels, the info grid and the
 * popup menu, and loads the cursors. ReloadView wires the form's events and calls ReloadChart.
 * ReloadChart either rebuilds every indicator object through RebuildPanes or recomputes the
 * existing ones, then reloads the drawn lines that point at those objects. Notify reacts to
 * quotes, stock changes, history arrivals and zoom requests, and Command maps frame commands onto
 * the menu handlers. RegisterKLineChart installs the view maker and the frame hooks, chaining the
 * scroll-key hook to the one installed before it.
 */
#include "lumon/views/Techfm.h"

#include <algorithm>
#include <cstring>

#include "lumon/core/Alarm.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/DataPool.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/History.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/UtilData.h"
#include "lumon/formula/IndexDefs.h"
#include "lumon/formula/IndexFactory.h"
#include "lumon/formula/TIndex.h"
#include "lumon/formula/WrapIndex.h"
#include "lumon/shell/ViewCommands.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVCmdBox.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/ViewFactory.h"
#include "lumon/views/LineTool.h"
#include "lumon/views/TLine.h"
#include "platform/forms/KeyState.h"
#include "platform/forms/TDrawGrid.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TFont.h"
#include "platform/win/Cursor.h"
#include "platform/win/File.h"
#include "platform/win/Sound.h"
#include "platform/win/Messages.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"

using namespace win;

// Bar width per zoom level 0..28, paired entry for entry with ZoomGaps. Level 16, the reset level,
// gives width 5 and gap 1, the same values ResetObjects and a stock change set directly. The three
// trailing zeros pad the table to 32.
const float ZoomWidths[32] = {0.5f,       8.0f / 15, 4.0f / 7, 8.0f / 13, 2.0f / 3, 8.0f / 11, 0.8f,  8.0f / 9,
                              1.0f,       8.0f / 7,  4.0f / 3, 1.5f,      1.5f,     13.0f / 6, 2.4f,  3.0f,
                              5.0f,       5.5f,      6.0f,     7.0f,      9.0f,     11.0f,     13.0f, 15.0f,
                              17.0f,      19.0f,     21.0f,    23.0f,     25.0f,    0,         0,     0};
// Gap between bars per zoom level; at levels 0..10 the gap is zero.
const float ZoomGaps[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1f, 0.5f, 0.5f, 0.8f, 1.0f,
                            1, 1.5f, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0, 0, 0};
// Default indicator id of each of the six pane areas, used when the view state gives no id or an
// id cannot be created.
const int32_t DefaultAreaIds[MaxChartAreas] = {3, 322, 45, 321, 87, 42};
// Indexed by the same period codes that Attr.Param, SanePeriod and the period menu's tags use.
const char *const PeriodNames[13] = {"即时", "1分", "3分", "任意分", "5分", "15分", "30分",
                                     "60分", "日线", "周线", "月线", "季线", "任意天"};

namespace {

// The throttle of ReloadData, shared by every chart of the process.
DWORD LastReloadTick = 0;
// Together with LastReloadTick, lets ReloadData drop a second request for the same stock within
// 2000 ms of the last one.
int64_t LastReloadStock = -1;

// The program's own cursors, registered once.
void RegisterChartCursors()
{
    // The static flag makes the calls from every later chart's constructor do nothing, so the
    // names are registered once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Each program cursor name is tied to a system cursor id, and LoadCursors then loads them by
    // name; IDC_HAND2 and IDC_DRAG share the size-all cursor.
    RegisterCursorResource("IDC_CROSS", IDC_CROSS);
    RegisterCursorResource("IDC_HAND", IDC_HAND);
    RegisterCursorResource("IDC_HAND2", IDC_SIZEALL);
    RegisterCursorResource("IDC_DRAG", IDC_SIZEALL);
    RegisterCursorResource("IDC_RUBBER", IDC_NO);
}

// The instance the program's own cursors are loaded from.
const HINSTANCE ProgramInstance = HINSTANCE(1);

// Creates a menu item owned by owner, sets its caption and tag, and appends it to parent; the tag
// carries the period code, weighting mode or pane count the item stands for.
TMenuItem *NewItem(TComponent *owner, TMenuItem *parent, const char *caption, int tag = 0)
{
    auto *item = new TMenuItem(owner);
    item->Caption = caption;
    item->Tag = tag;
    parent->Add(item);
    return item;
}

// A period code from a page file: outside 0..12 it is the day period.
int SanePeriod(int code) { return code >= 0 && code <= 12 ? code : 8; }

} // namespace


// dynamic_cast yields null for any pane that is no K-line chart, which is how the hooks below tell
// charts from other panes.
TTechForm *AsKLineChart(TMultiViewChild *pane) { return dynamic_cast<TTechForm *>(pane); }

// ---- construction -----------------------------------------------------------------------

TTechForm::TTechForm(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr) : TDrawView(page, node, attr)
{
    // SecondStock starts empty, so a spread indicator among the ids is replaced by its area's
    // default in RebuildPanes.
    SecondStock = NoStock;
    WrapPriceField = 3;
    WrapMode = 0;
    // Without attributes from the page the view defaults are filled in; the view type and a sane
    // period are forced either way.
    if (!attr) {
        InitViewAttr(VIEW_KLINE, &Attr);
    }
    Attr.ViewType = VIEW_KLINE;
    // Example: a page file period of 20 becomes 8, while 0..12 pass unchanged.
    Attr.Param = SanePeriod(Attr.Param);
    // The pane's view state gives the indicators; a count below 1 (or a state
    // without ids) gives the default three.
    int count = State ? State->KLineCount : 0;
    // Counts above six are cut to six; the ids for all six areas are filled whatever the count.
    if (count > MaxChartAreas)
        count = MaxChartAreas;
    if (count < 1) {
        count = 3;
        for (int i = 0; i < MaxChartAreas; ++i)
            Attr.Items[i] = DefaultAreaIds[i];
    } else {
        for (int i = 0; i < MaxChartAreas; ++i) {
            // Only the low 16 bits of a saved item are the indicator id, and a zero id takes the
            // area's default. Example: 0x00010003 gives id 3.
            const int32_t id = State->KLineItems[i] & 0xFFFF;
            Attr.Items[i] = id != 0 ? id : DefaultAreaIds[i];
        }
    }
    Attr.ItemCount = count;
    // CursorBar -1 is also the value a stock change resets it to in Notify.
    CursorBar = -1;
    DefaultSplit = 1;
    ZoomLevel = ResetZoomLevel;
    PaneCount = count;
    // The last pane is the current one at the start, as after every full reload.
    CurPane = count - 1;
    Period = Attr.Param;
    ShowCursorDate = 0;
    HistoryArrivals = 0;
    // The object's address with the low bit set, so the key is never zero.
    RequesterKey = uint32_t(uintptr_t(this)) | 1u;

    // Components and menu must exist before the lines below read Panel2's width and the count
    // items.
    BuildChartComponents();
    BuildChartMenu();
    // Printing, which the chart base keeps hidden, is the K-line chart's too.
    prt->Visible = true;
    // The price axis is one pixel wider than the quote block panel's 60 pixels.
    AxisWidth = Panel2->Width + 1;
    DateAxisHeight = 16;
    // Checks the menu item of the current pane count.
    for (int i = 1; i <= 6; ++i)
        if (CountItems[i])
            CountItems[i]->Checked = (i == count) || (i == 1 && (count < 2 || count > 6));
    LineStore.SelLine = 0;
    // Bit 29 of the flags makes the info grid visible from the start.
    if ((Attr.Flags & (1u << 29)) && !DrawGrid1->Visible)
        DrawGrid1->Visible = true;
    LoadCursors();
    SetColors();
    if (TMultiViewChild::CmdBox)
        TMultiViewChild::CmdBox->Background = KeyColor(1);
}

TTechForm::~TTechForm()
{
    // Lines are freed first because they refer to the pane objects deleted next.
    LineStore.FreeDrawnLines();
    for (TIndex *&p : Panes) {
        delete p;
        p = nullptr;
    }
    // FormClose deletes the bitmap too; zeroing it after each delete keeps the second delete from
    // running.
    if (BackBitmap)
        DeleteObject(BackBitmap);
    BackBitmap = 0;
}

// Builds the quote block as a hidden 60-pixel panel of label pairs, and the hidden seven-column
// info grid that fills the form when shown.
void TTechForm::BuildChartComponents()
{
    Panel2 = new TPanel(this);
    Panel2->Parent = this;
    Panel2->BevelOuter = bvNone;
    Panel2->Caption = "";
    Panel2->Width = 60;
    Panel2->Visible = false;
    Panel2->Font->Assign(*Fonts[3]);
    // Row height is the quote font's height plus two, and at least 8.
    const int h = std::max(ThemeLineHeight(), 8);
    // The labels stand on the block's own background.
    DateLabel = new TLabel(this);
    DateLabel->Parent = Panel2;
    DateLabel->Transparent = true;
    DateLabel->SetBounds(1, 1, 58, h);
    DateLabel->Caption = "------";
    static const char *const captions[9] = {"开    盘", "最    高", "最    低", "收    盘", "成 交 量",
                                            "成交金额", "涨    跌", "幅    度", "股    本"};
    for (int i = 0; i < 9; ++i) {
        Captions[i] = new TLabel(this);
        Captions[i]->Parent = Panel2;
        Captions[i]->Transparent = true;
        // The date sits on row 0, caption i on row 1 + 2i and its value on the row below. Example:
        // with h = 14, caption 3 sits at y = 99 and its value at y = 113.
        Captions[i]->SetBounds(1, 1 + h * (1 + 2 * i), 58, h);
        Captions[i]->Caption = captions[i];
        Values[i] = new TLabel(this);
        Values[i]->Parent = Panel2;
        Values[i]->Transparent = true;
        Values[i]->SetBounds(1, 1 + h * (2 + 2 * i), 58, h);
        Values[i]->Alignment = taRightJustify;
        Values[i]->Caption = "------";
    }
    // The ninth pair is hidden, and the panel ends at its caption's top, so only the date and the
    // first eight pairs show.
    Captions[8]->Visible = false;
    Values[8]->Visible = false;
    Panel2->Height = Captions[8]->Top + 1;

    DrawGrid1 = new TDrawGrid(this);
    DrawGrid1->Parent = this;
    DrawGrid1->Align = alClient;
    DrawGrid1->ColCount = 7;
    DrawGrid1->RowCount = 2;
    DrawGrid1->FixedCols = 0;
    DrawGrid1->FixedRows = 1;
    DrawGrid1->DefaultColWidth = 90;
    DrawGrid1->DefaultRowHeight = 20;
    DrawGrid1->Visible = false;
    // The grid's events go to the chart's handlers; its key presses reach FormKeyDown, so the keys
    // work while the grid has focus.
    DrawGrid1->OnDrawCell = [this](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
        DrawGrid1DrawCell(s, c, r, rect, st);
    };
    DrawGrid1->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        DrawGrid1MouseDown(s, b, sh, x, y);
    };
    DrawGrid1->OnKeyDown = [this](TObject *s, WORD &key, TShiftState sh) { FormKeyDown(s, key, sh); };
}

int TTechForm::ThemeLineHeight()
{
    // Falls back to 14 when the quote font does not exist; abs is taken because a font height may
    // be negative.
    return Fonts[3] ? std::abs(Fonts[3]->Height) + 2 : 14;
}

void TTechForm::BuildChartMenu()
{
    // Adds the chart's own items to the popup inherited from the draw view, and re-enables or
    // renames inherited ones.
    TMenuItem *root = PopupMenu1->Items;
    N29 = NewItem(this, root, "跨品种分析");
    N29->OnClick = [this](TObject *s) { N29Click(s); };
    NLine = NewItem(this, root, "画线工具");
    NLine->OnClick = [this](TObject *s) { NLineClick(s); };
    N11->Enabled = true;
    N3->Enabled = true;
    N3->Caption = "指标参数";
    // The delete item is created hidden and moved to the top of the analysis submenu.
    EraseIdx = NewItem(this, Nanaly, "删除指标");
    EraseIdx->Visible = false;
    Nanaly->Remove(EraseIdx);
    Nanaly->Insert(0, EraseIdx);
    N20 = NewItem(this, Nanaly, "叠加指标");
    N15 = NewItem(this, Nanaly, "设置参考线");
    N24 = NewItem(this, Nanaly, "均线显/隐");
    N24->Visible = false;
    N11->OnClick = [this](TObject *s) { N11Click(s); };
    N20->OnClick = [this](TObject *s) { N20Click(s); };
    N3->OnClick = [this](TObject *s) { N3Click(s); };
    N15->OnClick = [this](TObject *s) { N15Click(s); };
    EraseIdx->OnClick = [this](TObject *s) { EraseIdxClick(s); };
    N24->OnClick = [this](TObject *s) { N24Click(s); };

    N1 = NewItem(this, root, "变换周期");
    static const struct {
        const char *Caption;
        int Tag;
    } periods[12] = {{"日线", 8},  {"周线", 9},  {"月线", 10},  {"季线", 11},  {"任意天", 12}, {"1分钟", 1},
                     {"3分钟", 2}, {"5分钟", 4}, {"15分钟", 5}, {"30分钟", 6}, {"60分钟", 7}, {"任意分钟", 3}};
    // Each period item's tag is its period code, so PeriodItems is indexed by code; code 0 gets no
    // item and stays null.
    for (const auto &p : periods) {
        TMenuItem *item = NewItem(this, N1, p.Caption, p.Tag);
        item->RadioItem = true;
        item->GroupIndex = 2;
        item->OnClick = [this](TObject *s) { N12Click(s); };
        PeriodItems[p.Tag] = item;
    }
    NWeight = NewItem(this, root, "除权状态");
    static const struct {
        const char *Caption;
        int Tag;
    } weights[4] = {{"还原", 0}, {"复合除权", 1}, {"后复权", 2}, {"前复权", 3}};
    // WeightItems is indexed by weighting mode 0..3, which Command's ex-rights cases read back.
    for (const auto &w : weights) {
        TMenuItem *item = NewItem(this, NWeight, w.Caption, w.Tag);
        item->RadioItem = true;
        item->GroupIndex = 3;
        item->OnClick = [this](TObject *s) { N25Click(s); };
        WeightItems[w.Tag] = item;
    }
    N18 = NewItem(this, N6, "五图组合");
    N19 = NewItem(this, N6, "六图组合");
    // Index 0 is null so the loop runs 1..6 and CountItems is indexed by pane count; the four
    // inherited items and the two new ones form radio group 1.
    TMenuItem *counts[7] = {nullptr, N7, N8, N9, N10, N18, N19};
    for (int i = 1; i <= 6; ++i) {
        CountItems[i] = counts[i];
        counts[i]->Tag = i;
        counts[i]->RadioItem = true;
        counts[i]->GroupIndex = 1;
        counts[i]->Checked = false;
        counts[i]->OnClick = [this](TObject *s) { N7Click(s); };
    }
    N5->OnClick = [this](TObject *s) { N5Click(s); };
    Minfm->OnClick = [this](TObject *s) { MinfmClick(s); };
    PopupMenu1->OnPopup = [this](TObject *s) { PopupMenu1Popup(s); };
}

void TTechForm::LoadCursors()
{
    RegisterChartCursors();
    // Program cursors load by name from ProgramInstance; the size and arrow cursors come from the
    // system through instance 0.
    CrossCursor = LoadCursorA(ProgramInstance, "IDC_CROSS");
    HandCursor = LoadCursorA(ProgramInstance, "IDC_HAND");
    Hand2Cursor = LoadCursorA(ProgramInstance, "IDC_HAND2");
    DragCursor = LoadCursorA(ProgramInstance, "IDC_DRAG");
    SizeNSCursor = LoadCursorA(0, IDC_SIZENS);
    RubberCursor = LoadCursorA(ProgramInstance, "IDC_RUBBER");
    ArrowCursor = LoadCursorA(0, IDC_ARROW);
    SizeWECursor = LoadCursorA(0, IDC_SIZEWE);
}

// ---- pane contract -------------------------------------------------------------------------

void TTechForm::WndProc(TMessage &Message)
{
    // Message 2525 saves the drawn lines and is not passed on to the base window procedure.
    if (Message.Msg == 2525) {
        SaveDrawnLines();
        return;
    }
    TDrawView::WndProc(Message);
}

void TTechForm::ReloadView()
{
    // The base reload runs first; the chart then reloads with its panes rebuilt and wires the
    // form's events.
    TDrawView::ReloadView();
    ReloadChart(false);
    OnResize = [this](TObject *s) { FormResize(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnKeyDown = [this](TObject *s, WORD &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject *s, WORD &k, TShiftState sh) { FormKeyUp(s, k, sh); };
    OnKeyPress = [this](TObject *s, char &k) { FormKeyPress(s, k); };
    OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    // A direct call lays the panes out for the current size without waiting for a resize message.
    FormResize(this);
}

void TTechForm::AddRequestStocks(EArray<STKMS> *list)
{
    // Adds the chart's stock at most once. Nothing is added for an unknown stock, for a market the
    // frame grants no right to, or for a key already in the list.
    if (!list)
        return;
    const StockId s = Attr.Stock;
    const StockStaticRecord *rec = TDataIO::GetStock(s);
    if (!rec)
        return;
    if (MFrame && !MFrame->HasMarketRight(rec->Market, rec->Class))
        return;
    const STKMS key = MakeSTKMS(StockMarket(s), StockIndex(s));
    for (int k = list->GetCount() - 1; k >= 0; --k)
        if (list->GetAt(k) == key)
            return;
    list->Add(key);
}

bool TTechForm::SameStock(StockId a) const
{
    // Compares by market and index, the two parts MakeSTKMS also builds the request key from.
    return StockMarket(a) == StockMarket(Attr.Stock) && StockIndex(a) == StockIndex(Attr.Stock);
}

bool TTechForm::LastBarInView() const
{
    const TIndex *p = Panes[0];
    // True when the first visible bar plus the capacity reaches the record count. Example: with
    // 200 records and capacity 80, first visible 120 gives true and 119 gives false.
    return p && p->FirstVisible + p->Capacity >= p->RecordCount;
}

void TTechForm::SetUpObject(TIndex *object, int id)
{
    // Serial and RequesterKey tie the object to this chart; only the spread indicator also gets
    // the wrap options.
    object->OwnerSerial = Serial;
    object->HistoryRequest = RequesterKey;
    if (id == IndexIdWrap) {
        // The spread chart's options: the price field, the mode and the scale.
        if (auto *wrap = dynamic_cast<WRAP *>(object))
            wrap->SetOptions(WrapPriceField, WrapMode, WrapOption);
    }
}

bool TTechForm::ResolveIndicatorId(int32_t &id, int area)
{
    // Returns true only when the id was changed. A spread id without a known second stock becomes
    // the area's default, or id 3 outside the six areas.
    if (id != IndexIdWrap)
        return false;
    if (TDataIO::GetStock(SecondStock))
        return false;
    id = area >= 0 && area < MaxChartAreas ? DefaultAreaIds[area] : 3;
    return true;
}

void TTechForm::RebuildPanes()
{
    // Slots beyond the item count are left untouched.
    const int count = std::clamp<int>(Attr.ItemCount, 0, MaxChartObjects);
    for (int i = 0; i < count; ++i) {
        int32_t id = Attr.Items[i] & 0xFFFF;
        // Slots past the six areas have no default, so a zero id there goes to CreateIndex as it
        // is.
        if (id == 0 && i < MaxChartAreas)
            id = DefaultAreaIds[i];
        ResolveIndicatorId(id, i);
        // CreateIndex fills Panes[i]. On failure the area's default is tried once, unless the slot
        // has no default or already used it; in that case the slot is skipped and Attr.Items keeps
        // its id.
        if (!CreateIndex(Panes[i], id, Attr.Stock, SecondStock)) {
            // An id no indicator has (a page file from elsewhere) gives the
            // area's default indicator.
            if (i >= MaxChartAreas || id == DefaultAreaIds[i] ||
                !CreateIndex(Panes[i], DefaultAreaIds[i], Attr.Stock, SecondStock))
                continue;
            id = DefaultAreaIds[i];
        }
        // The id that was actually created is written back to the attributes.
        Attr.Items[i] = id;
        TIndex *p = Panes[i];
        SetUpObject(p, id);
        // Only the first PaneCount objects get an area of their own, each as the single object of
        // its stack; the others keep what CreateIndex set.
        if (i < PaneCount) {
            p->AreaIndex = i;
            p->StackCount = 1;
            p->StackPos = 1;
        }
        // Every object starts at the newest bar with the current zoom level's width and gap, and
        // then computes.
        p->Period = uint16_t(Attr.Param);
        p->ScrollToEnd = 1;
        p->BarWidth = ZoomWidths[ZoomLevel];
        p->BarGap = ZoomGaps[ZoomLevel];
        p->Compute();
    }
}

void TTechForm::ReloadChart(bool keepPanes)
{
    WatchPage->Visible = false;
    // The cross and its quote block go together, as Esc takes them: a reload
    // (the history arriving after a click, another stock) left the cross drawn
    // and redrawn by every quote, with no block beside it.
    EndCross();
    // A full reload frees the lines, rebuilds and lays out every object, makes the last pane
    // current and clips the cross-hair to the new chart area. A keeping reload only points the
    // existing objects at the current stock and period and recomputes them.
    if (!keepPanes) {
        // Rebuilding deletes the objects the drawn lines stand on.
        LineStore.FreeDrawnLines();
        RebuildPanes();
        LayoutPanes();
        DefaultSplit = 0;
        CurPane = PaneCount - 1;
        // The RECT is built from the four chart edges in left, top, right, bottom order, which
        // needs the four-int layout.
        static_assert(sizeof(RECT) == 16);
        ChartClip = RECT{ChartLeft, ChartTop, ChartRight, ChartBottom};
        SetCrossClip(&ChartClip);
    } else {
        for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i) {
            TIndex *p = Panes[i];
            if (!p)
                continue;
            p->Stock = Attr.Stock;
            p->Period = uint16_t(Attr.Param);
            p->ScrollToEnd = 1;
            p->Compute();
        }
    }
    // Both paths reload the drawn lines, so the lines match the objects held now, and then
    // LoadTicks runs.
    ReloadDrawnLines();
    LoadTicks();
}

void TTechForm::ReloadDrawnLines()
{
    LineStore.FreeDrawnLines();
    // Lines are read for the same slot count the panes use, capped at 16, and each takes
    // KeyColor(35).
    LineStore.LoadDrawnLines(Panes, std::min<int>(Attr.ItemCount, MaxChartObjects));
    for (int i = 0; i < LineStore.LineCount; ++i)
        if (LineStore.Lines[i])
            LineStore.Lines[i]->Colour = KeyColor(35);
}

void TTechForm::ResetObjects(int period)
{
    // Width 5 and gap 1 are the reset level's table entries, so ZoomLevel and the objects agree.
    ZoomLevel = ResetZoomLevel;
    for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i) {
        TIndex *p = Panes[i];
        if (!p)
            continue;
        p->BarWidth = 5.0f;
        p->BarGap = 1.0f;
        p->Period = uint16_t(period);
        p->ScrollToEnd = 1;
        p->Compute();
    }
    // Reset so that the next two kHistory arrivals again keep the view at the newest bar.
    HistoryArrivals = 0;
}

int TTechForm::Notify(int code, int a, int b, intptr_t c)
{
    // Argument a carries the stock id for every code below that compares stocks.
    const StockId id = StockId(uint32_t(a));
    switch (code) {
    case kRealTime: {
        if (!SameStock(id))
            return 0;
        TDrawView::Notify(code, a, b, c);
        if (Panel1->Visible)
            Panel1->Invalidate();
        const uint32_t mask = uint32_t(c);
        TIndex *price = Panes[0];
        // A pending end-reload (kStep with b == 2) waits until the newest bar is exactly at the
        // right edge; then the objects reload in place and the flag clears. Otherwise, when the
        // mask shares a bit with 0x81 and the last bar shows, each object recomputes with the mask
        // as its refresh mode.
        if (ReloadAtEnd && price && price->FirstVisible + price->Capacity == price->RecordCount) {
            ReloadChart(true);
            RepaintChart(this, false);
            ReloadAtEnd = 0;
        } else if ((mask & 0x81) && price && LastBarInView()) {
            for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i) {
                if (!Panes[i])
                    continue;
                // RefreshMode is set only around this Compute, so later computes run with mode 0.
                Panes[i]->RefreshMode = int32_t(mask);
                Panes[i]->Compute();
                Panes[i]->RefreshMode = 0;
            }
            RepaintChart(this, false);
        }
        // A cross that is on but not drawn is drawn again at the kept mouse position.
        if (CrossMode && !CrossShown) {
            DrawCrossHair(0, MousePos.x, MousePos.y, true);
            CrossShown = 1;
        }
        return 0;
    }
    case kShowStock: {
        // A request to show the stock already shown does nothing.
        if (SameStock(id))
            return 0;
        // An unmoved browse list is released. A list passed in c that exists and differs from the
        // held one replaces it: a reference is taken, and its handle and index are copied into
        // Attr.
        if (!BrowseMoved)
            ReleaseBrowseList();
        if (c) {
            VIEW_ATTR &given = *reinterpret_cast<VIEW_ATTR *>(c);
            const uint32_t handle = BrowseListHandle(given);
            if (handle && FindBrowseList(handle) && handle != BrowseList) {
                ReleaseBrowseList();
                AddBrowseListRef(handle);
                BrowseList = handle;
                BrowseIndex = ::BrowseIndex(given);
                SetBrowseListHandle(Attr, handle);
                ::BrowseIndex(Attr) = BrowseIndex;
            }
        }
        // Same width, gap and zoom reset as ResetObjects, but the period is kept and the objects
        // only recompute in ReloadChart(true) below.
        for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i)
            if (Panes[i]) {
                Panes[i]->ScrollToEnd = 1;
                Panes[i]->BarWidth = 5.0f;
                Panes[i]->BarGap = 1.0f;
            }
        ZoomLevel = ResetZoomLevel;
        HistoryArrivals = 0;
        Attr.Stock = id;
        Attr.BlockId = b;
        CursorBar = -1;
        ReloadChart(true);
        RepaintChart(this, true);
        PanelStockChanged();
        // Unless the page keys are held, the frame is asked to resubscribe; FormKeyUp posts the
        // same message when they are released.
        if (!PageKeysActive && MFrame && MFrame->GetFrameWindow())
            PostMessageA(MFrame->GetFrameWindow(), WM_SUBSCRIBE_VIEWS, 0, 0);
        return 0;
    }
    case kReplace:
        ReplaceIndicator(b);
        return 0;
    case kStep:
        // b == 0 moves to the next stock of the block at once; b == 2 only marks the chart to
        // reload when the newest bar next lines up with the right edge.
        if (b == 0) {
            Attr.Stock = NextStockInBlock(Attr.BlockId, Attr.Stock);
            ReloadChart(true);
            RepaintChart(this, true);
            PanelStockChanged();
        } else if (b == 2) {
            ReloadAtEnd = 1;
        }
        return 0;
    case kHistory:
    case kHistory2: {
        if (!SameStock(id))
            return 0;
        TIndex *price = Panes[0];
        // Scroll-to-end is kept when the visible count is within the capacity, or for the first
        // two kHistory arrivals after a reset. A kHistory2 arrival still counts toward the two.
        // Example: the third kHistory with the visible count above the capacity gives keep false.
        bool keep = price && price->VisibleCount <= price->Capacity;
        if (HistoryArrivals++ < 2 && code == kHistory)
            keep = true;
        // ReloadChart(true) sets ScrollToEnd to 1 and computes; the loop then overrides the flag
        // with keep.
        ReloadChart(true);
        for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i)
            if (Panes[i])
                Panes[i]->ScrollToEnd = keep ? 1 : 0;
        RepaintChart(this, true);
        return 0;
    }
    case kZoom:
        // Zoom steps are posted as Up and Down key presses, so they take the same path as the
        // arrow keys.
        if (b == 1)
            PostMessageA(Handle, WM_KEYDOWN, VK_UP, 0);
        else if (b == -1)
            PostMessageA(Handle, WM_KEYDOWN, VK_DOWN, 0);
        return 0;
    default:
        return 0;
    }
}

void TTechForm::ResetReloadThrottle()
{
    LastReloadTick = 0;
    LastReloadStock = -1;
}

void TTechForm::ReloadData()
{
    const DWORD now = GetTickCount();
    // Requests for the same stock within 2000 ms of the last one are dropped. The tick and stock
    // are recorded before the checks below, so a request that fails them still starts a new
    // window.
    if (now <= LastReloadTick + 2000 && int64_t(Attr.Stock) == LastReloadStock)
        return;
    LastReloadTick = now;
    LastReloadStock = int64_t(Attr.Stock);
    TMFrame *frame = MainFrame();
    TIndex *price = Panes[0];
    const StockStaticRecord *s = TDataIO::GetStock(Attr.Stock);
    // Nothing is deleted unless the low bit of the frame's connection state is set, the price
    // object has records and the stock has a static record.
    if (!frame || (frame->GetConnectionState() & 1) == 0 || !price || price->RecordCount <= 0 || !s)
        return;
    TMarketData *md = nullptr;
    const int m = StockMarket(Attr.Stock);
    if (m < MarketTable.Count && m < MaxMarkets)
        md = MarketTable.Markets[m];
    char code[8] = {};
    std::memcpy(code, s->Code, sizeof s->Code);
    // A code from the name table names a file of the market's folder only.
    if (!md || !IsFileCode(code))
        return;
    const int period = Attr.Param;
    // The cache file follows the period: codes 0..3 use the min1 folder, 4..7 the min folder, and
    // 8 and above the day folder. Example: period 5 gives <root>data\<market dir>\min\<code>.min.
    const char *form = period < 4 ? "%sdata\\%s\\min1\\%s.m1" : period < 8 ? "%sdata\\%s\\min\\%s.min" : "%sdata\\%s\\day\\%s.day";
    char path[700];
    std::snprintf(path, sizeof path, form, DataRoot, md->Info.Dir, code);
    // The cached file and cached bars are dropped before every object recomputes and the chart
    // repaints.
    DeleteFileA(path);
    InvalidateCachedBars(m, code, period);
    for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects; ++i)
        if (Panes[i])
            Panes[i]->Compute();
    RepaintChart(this, false);
}

int TTechForm::NextIndicatorId(int id, bool forward)
{
    // Finds id in the indicator table and walks round it to the next entry with an id below 1000
    // and Attribute >> 8 below 128. Returns id unchanged when the table is empty or id is absent.
    // Example: going backward from entry 0 of 5 checks entries 4, 3, 2, 1, then 0.
    const IndexTable *table = GetIndexTable();
    if (!table || table->Count <= 0 || !table->Definitions)
        return id;
    const int n = table->Count;
    int start = -1;
    for (int i = 0; i < n && start < 0; ++i)
        if (table->Definitions[i].Id == id)
            start = i;
    if (start < 0)
        return id;
    int i = start;
    do {
        i = forward ? (i + 1) % n : (i - 1 + n) % n;
        const IndexDefinition &d = table->Definitions[i];
        if (d.Id < 1000 && (d.Attribute >> 8) < 128)
            return d.Id;
    } while (i != start);
    return table->Definitions[start].Id;
}

void TTechForm::FormKeyPress(TObject *, char &Key)
{
    // Only '*' and '/' act, and not while the info grid shows; '*' steps the target object's
    // indicator forward, '/' backward, with a beep.
    if (DrawGrid1->Visible || (Key != '*' && Key != '/'))
        return;
    const int target = TargetObject();
    if (target < 0)
        return;
    MessageBeep(0);
    ReplaceIndicator(NextIndicatorId(Attr.Items[target] & 0xFFFF, Key == '*'));
}

void TTechForm::FormKeyUp(TObject *, WORD &Key, TShiftState)
{
    if (Key != VK_NEXT && Key != VK_PRIOR)
        return;
    // Releasing PageDown or PageUp clears the held-page flag and asks the frame to resubscribe,
    // which Notify skips while the flag is set.
    PageKeysActive = 0;
    if (MFrame && MFrame->GetFrameWindow())
        PostMessageA(MFrame->GetFrameWindow(), WM_SUBSCRIBE_VIEWS, 0, 0);
}

void TTechForm::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The base close runs first. Lines, objects and bitmap then go in the destructor's order, with
    // the objects retired and the slots nulled, so the destructor's deletes later find nothing.
    TDrawView::FormClose(Sender, Action);
    LineStore.FreeDrawnLines();
    for (int i = 0; i < MaxChartObjects; ++i) {
        win::Retire(Panes[i]);
        Panes[i] = nullptr;
    }
    if (BackBitmap)
        DeleteObject(BackBitmap);
    BackBitmap = 0;
    // caFree lets the form be freed once closing ends.
    Action = caFree;
}

// ---- registration ------------------------------------------------------------------------------

namespace {

// The scroll-arrow hook as it was before the K-line chart took it (the intraday
// chart's); it keeps the panes that are no K-line chart.
void (*OtherChartKeyDown)(TMultiViewChild *, WORD, bool) = nullptr;

// Scroll keys for a K-line chart go to its FormKeyDown with Shift as given; any other pane goes to
// the hook that was installed before.
void KLineScrollKey(TMultiViewChild *pane, WORD key, bool withShift)
{
    TTechForm *chart = AsKLineChart(pane);
    if (!chart) {
        if (OtherChartKeyDown)
            OtherChartKeyDown(pane, key, withShift);
        return;
    }
    TShiftState shift;
    if (withShift)
        shift << ssShift;
    chart->FormKeyDown(chart, key, shift);
}

void KLineKeyDown(TMultiViewChild *pane, WORD key, bool alt)
{
    // Alt comes from the caller; Ctrl and Shift are read from the key state, where a negative
    // value means the key is down.
    TTechForm *chart = AsKLineChart(pane);
    if (!chart)
        return;
    TShiftState shift;
    if (alt)
        shift << ssAlt;
    if (GetKeyState(VK_CONTROL) < 0)
        shift << ssCtrl;
    if (GetKeyState(VK_SHIFT) < 0)
        shift << ssShift;
    chart->FormKeyDown(chart, key, shift);
}

StockId KLineSecondStock(TMultiViewChild *pane)
{
    TTechForm *chart = AsKLineChart(pane);
    // Returns NoStock for panes that are no chart and for charts without a second stock.
    if (!chart || IsNoStock(chart->SecondStock))
        return NoStock;
    return chart->SecondStock;
}

void KLineCommand(TMultiViewChild *pane, int command, int argument)
{
    TTechForm *chart = AsKLineChart(pane);
    if (!chart)
        return;
    // Any other command is ignored.
    if (command == KLineSetPeriod)
        chart->SetPeriod(argument);
    else if (command == KLineRepaint)
        chart->RepaintChart(chart, argument != 0);
}

TMultiViewChild *MakeTechForm(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr)
{
    return new TTechForm(page, node, attr);
}

} // namespace

void RegisterKLineChart()
{
    // The draw-view and line-tool hooks are installed around the chart's own hook entries.
    RegisterViewMaker(VIEW_KLINE, MakeTechForm);
    InstallDrawViewHooks();
    ViewHooks.SecondStock = KLineSecondStock;
    ViewHooks.KLineKeyDown = KLineKeyDown;
    ViewHooks.KLineCommand = KLineCommand;
    InstallLineToolHooks();
    // The previous scroll hook is saved only when it is not this one, so registering twice does
    // not make KLineScrollKey call itself.
    if (ViewHooks.ChartKeyDown != KLineScrollKey)
        OtherChartKeyDown = ViewHooks.ChartKeyDown;
    ViewHooks.ChartKeyDown = KLineScrollKey;
}

// The frame's menu and tool-button commands that reach the chart.
int TTechForm::Command(int command, int arg)
{
    // Returns 1 for every handled command and 0 for unknown ones; VC_GET_EX_RIGHTS instead returns
    // the checked weighting mode, or 0 when none is checked.
    switch (command) {
    case VC_CHOOSE_INDICATOR:
        N11Click(this);
        break;
    case VC_OVERLAY_INDICATOR:
        N20Click(this);
        break;
    case VC_INDICATOR_PARAMS:
        N3Click(this);
        break;
    case VC_REFERENCE_LINES:
        N15Click(this);
        break;
    case VC_TOGGLE_AVERAGES:
        N24Click(this);
        break;
    case VC_CROSS_ANALYSIS:
        N29Click(this);
        break;
    case VC_SET_EX_RIGHTS:
        // A mode outside 0..3, or one without an item, is ignored; the mode's own item is passed
        // as the sender.
        if (arg >= 0 && arg <= 3 && WeightItems[arg])
            N25Click(WeightItems[arg]);
        break;
    case VC_GET_EX_RIGHTS:
        for (int i = 0; i <= 3; ++i)
            if (WeightItems[i] && WeightItems[i]->Checked)
                return i;
        return 0;
    case VC_SET_PERIOD:
        // Only codes 1..12 are accepted, so code 0 cannot be set this way.
        if (arg >= 1 && arg <= 12)
            SetPeriod(arg);
        break;
    case VC_INFO_WINDOW:
        N5Click(this);
        break;
    case VC_SPIRAL:
        // The cycle-date box shows on pointer moves; switched off it leaves the picture.
        ShowCursorDate = arg ? 1 : 0;
        if (!arg)
            RepaintChart(this, false);
        break;
    case VC_DELETE_LINES:
        // Every drawn line goes, from the chart and from the file.
        FreeDrawnLines();
        SaveDrawnLines();
        RepaintChart(this, false);
        break;
    default:
        return 0;
    }
    return 1;
}
