/*
 * Builds and runs the intraday chart view. The constructor makes the information column, the grid
 * panel and the menu items. LoadStock creates up to three TDynIndex panes for the stock, and
 * CalcLayout divides the client area among them and recreates the off-screen bitmap. RepaintChart
 * draws the frame, the title and then the panes, grid or bars into that bitmap and copies it to
 * the window; the copy covers any XOR cross-hair, so CrossShown and the tag widths are reset with
 * each copy. The buffer exists only after CalcLayout has run from LoadStock or FormResize, and
 * painting without it returns at once.
 */
#include "lumon/views/Rendform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "lumon/core/DataIO.h"
#include "lumon/core/History.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/PackedDateTime.h"
#include "lumon/core/SysTimeTable.h"
#include "lumon/core/UtilData.h"
#include "lumon/formula/DynIndex.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/formula/TBarChart.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVCmdBox.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/ViewFactory.h"
#include "platform/forms/TDrawGrid.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPaintBox.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TCanvas.h"
#include "platform/gdi/TFont.h"
#include "platform/win/File.h"
#include "platform/win/Time.h"

using namespace win;

// Shared by all intraday views: RefreshData skips reloading the same stock within 2 seconds of the
// last reload from any of them.
StockId TRendForm::LastReloadStock = 0;
uint32_t TRendForm::LastReloadTime = 0;
bool TRendForm::ReloadedOnce = false;

namespace {

// Name and code are fixed arrays that need not end in a null, so strnlen stops at the field size.
std::string FieldText(const char *field, size_t size) { return std::string(field, strnlen(field, size)); }

// The default pane heights, as weights.
constexpr int kDefaultWeights[6] = {5, 2, 2, 2, 2, 2};

} // namespace

// Zoom indices 0..15 map to 0.25..4.0 pixels in steps of 0.25, so index 7 gives 2.0; indices
// outside that range are clamped.
float TRendForm::ZoomWidth(int index) { return 0.25f * float(std::clamp(index, 0, 15) + 1); }

TRendForm::TRendForm(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr) : TDrawView(page, node, attr)
{
    BuildRendComponents();
    // The low 12 bits of the flags hold 2; the rest of the low half-word is kept.
    Attr.Flags = (Attr.Flags & ~0xFFFu) | 2u;
    // The attributes' pane count is clamped to 1..3 and written back.
    PaneCount = std::clamp(int(Attr.ItemCount), 1, 3);
    Attr.ItemCount = PaneCount;
    Bars = new TBarChart("价量分布图");
    Bars->Vertical = 0;
    const StockView v = Look();
    // An index opens as the minute trend with FlagTrend set; any other stock opens on ticks.
    if (v.IsIndex) {
        TickMode = 0;
        Attr.Flags |= FlagTrend;
    } else {
        TickMode = 1;
    }
    // The saved flags pick the opening mode. FlagGrid opens the grid for a non-index; FlagBars
    // opens the bars for a non-index and the grid for an index. An index with only FlagGrid stays
    // on the chart.
    if ((Attr.Flags & FlagGrid) && !v.IsIndex) {
        DisplayMode = 1;
        ShowGrid(true);
    } else if (Attr.Flags & FlagBars) {
        if (!v.IsIndex) {
            LoadTicks();
            BuildPriceVolume();
            DisplayMode = 2;
        } else {
            DisplayMode = 1;
            ShowGrid(true);
        }
    }
    // A saved trend flag on a non-index switches to the trend through N16Click with no Sender.
    if ((Attr.Flags & FlagTrend) && TickMode == 1)
        N16Click(nullptr);
    TMenuItem *combo = PaneCount == 2 ? N8 : PaneCount == 3 ? N9 : PaneCount == 4 ? N10 : N7;
    combo->Checked = true;
    Panel2->Color = TColor(KeyColor(17));
    DrawGrid1->Color = TColor(KeyColor(17));
    DrawGrid1->FixedColor = TColor(KeyColor(34));
}

TRendForm::~TRendForm()
{
    // DeletePanes and ReleaseBackBuffer null what they free, and Bars is nulled too, so running
    // after FormClose frees nothing twice.
    DeletePanes();
    delete Bars;
    Bars = nullptr;
    ReleaseBackBuffer();
}

// Creates the child controls in code: 13 labels in the information column, the grid panel with its
// grid and paint box, and the menu items with their handlers. The labels must exist before
// UpdateInfoColumn or SetColors use them.
void TRendForm::BuildRendComponents()
{
    // The information column.
    WatchPage->Font->Assign(*Fonts[3]);
    WatchPage->Font->Color = TColor(KeyColor(31));
    WatchPage->Color = TColor(KeyColor(1));
    WatchPage->BevelOuter = bvNone;
    WatchPage->Canvas->Font->Assign(*Fonts[3]);
    const int h = WatchPage->Canvas->TextHeight("0");
    // Captions Label1..Label5 and Label11; values Label6, Label13, Label7..Label10, Label12.
    // Each caption heads the values below it: the date and time, the price, the
    // change, the volume; Label5 and Label11 are named by the kind of chart.
    static const char *const captions[6] = {"时间", "价格", "涨跌", "成交量", "", ""};
    const int captionIndex[6] = {0, 1, 2, 3, 4, 10};
    // Rows alternate between captions and values at a pitch of h plus 8. With h = 12, the time
    // caption sits at 8, the date and time values at 22 and 34, and the price caption at 52.
    const int captionTop[6] = {8, 3 * h + 16, 5 * h + 24, 7 * h + 32, 9 * h + 40, 11 * h + 48};
    const int valueIndex[7] = {5, 12, 6, 7, 8, 9, 11};
    const int valueTop[7] = {h + 10, 2 * h + 10, 4 * h + 18, 6 * h + 26, 8 * h + 34, 10 * h + 42, 12 * h + 50};
    for (int i = 0; i < 13; ++i) {
        auto *label = new TLabel(this);
        label->Parent = WatchPage;
        label->Font->Assign(*Fonts[3]);
        label->Font->Color = TColor(KeyColor(31));
        label->FontChanged();
        label->Transparent = true;
        label->Left = 2;
        label->AutoSize = true;
        label->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
            WatchPageMouseDown(s, b, sh, x, y);
        };
        Labels[i] = label;
    }
    for (int k = 0; k < 6; ++k) {
        Labels[captionIndex[k]]->Top = captionTop[k];
        Labels[captionIndex[k]]->Caption = captions[k];
    }
    for (int k = 0; k < 7; ++k)
        Labels[valueIndex[k]]->Top = valueTop[k];
    WatchPage->Width = 47;
    // Until UpdateInfoColumn sizes it, the column ends two text lines below Label9.
    WatchPage->Height = Labels[9]->Top + 2 * h + 2;
    WatchPage->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        WatchPageMouseDown(s, b, sh, x, y);
    };

    // The host of the grid and the bars: caption on top, the grid below.
    Panel2 = new TPanel(this);
    Panel2->Parent = this;
    Panel2->Align = alClient;
    Panel2->BevelOuter = bvNone;
    Panel2->Caption = "";
    Panel2->Visible = false;
    Panel3 = new TPanel(Panel2);
    Panel3->Parent = Panel2;
    Panel3->Visible = false;
    Panel5 = new TPanel(Panel2);
    Panel5->Parent = Panel2;
    Panel5->Align = alTop;
    Panel5->Height = 20;
    Panel5->BevelOuter = bvNone;
    Panel4 = new TPanel(Panel2);
    Panel4->Parent = Panel2;
    Panel4->Align = alClient;
    Panel4->BevelOuter = bvNone;
    Panel4->Caption = "";
    DrawGrid1 = new TDrawGrid(Panel4);
    DrawGrid1->Parent = Panel4;
    DrawGrid1->Align = alClient;
    DrawGrid1->Font->Assign(*Fonts[3]);
    DrawGrid1->Font->Color = TColor(KeyColor(22));
    DrawGrid1->FixedCols = 0;
    DrawGrid1->ColCount = 10;
    DrawGrid1->DefaultColWidth = 34;
    DrawGrid1->RowCount = 2;
    DrawGrid1->DefaultDrawing = false;
    DrawGrid1->Options = TGridOptions() << goRowSelect << goColSizing << goThumbTracking;
    DrawGrid1->OnDrawCell = [this](TObject *s, int c, int r, const TRect &rect, TGridDrawState st) {
        DrawGrid1DrawCell(s, c, r, rect, st);
    };
    DrawGrid1->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        DrawGrid1MouseDown(s, b, sh, x, y);
    };
    // The view sees the keys typed in the grid first, as its own.
    DrawGrid1->OnKeyDown = [this](TObject *, WORD &k, TShiftState sh) { FormKeyDown(this, k, sh); };
    DrawGrid1->OnKeyUp = [this](TObject *, WORD &k, TShiftState sh) { FormKeyUp(this, k, sh); };
    PaintBox1 = new TPaintBox(Panel4);
    PaintBox1->Parent = Panel4;
    PaintBox1->Visible = false;
    PaintBox1->OnPaint = [this](TObject *s) { PaintBox1Paint(s); };
    PaintBox1->OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        DrawGrid1MouseDown(s, b, sh, x, y);
    };

    // The menu: the tick/trend switch, the pane count, the day before and after,
    // and printing, which the chart base keeps hidden.
    prt->Visible = true;
    // The tags tell N16Click which mode an item asks for: 0 for the tick chart, 1 for the trend.
    Tickfm->Tag = 0;
    Minfm->Tag = 1;
    Tickfm->OnClick = [this](TObject *s) { N16Click(s); };
    Minfm->OnClick = [this](TObject *s) { N16Click(s); };
    // The pane-count items carry their count as Tag, and the four-pane item stays hidden.
    N7->Tag = 1;
    N8->Tag = 2;
    N9->Tag = 3;
    N10->Tag = 4;
    N10->Visible = false;
    for (TMenuItem *item : {N7, N8, N9, N10}) {
        item->Checked = false;
        item->OnClick = [this](TObject *s) { N7Click(s); };
    }
    N1 = new TMenuItem(this);
    N1->Caption = "-";
    PopupMenu1->Items->Add(N1);
    N12 = new TMenuItem(this);
    N12->Caption = "历史回忆";
    PopupMenu1->Items->Add(N12);
    N13 = new TMenuItem(this);
    N13->Caption = "前一天";
    N12->Add(N13);
    N14 = new TMenuItem(this);
    N14->Caption = "后一天";
    N12->Add(N14);
    // The history submenu is added hidden and disabled, though N13Click and N14Click are still
    // wired to its items.
    N12->Visible = false;
    N12->Enabled = false;
    N13->OnClick = [this](TObject *s) { N13Click(s); };
    N14->OnClick = [this](TObject *s) { N14Click(s); };
    N5->OnClick = [this](TObject *s) { N5Click(s); };
    PopupMenu1->OnPopup = [this](TObject *s) { PopupMenu1Popup(s); };
    // KeyPreview gives the form the keys before its controls see them.
    KeyPreview = true;
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

void TRendForm::DeletePanes()
{
    for (TDynIndex *&pane : Panes) {
        delete pane;
        pane = nullptr;
    }
}

// Both handles are zeroed, so a second call does nothing.
void TRendForm::ReleaseBackBuffer()
{
    if (BackDC)
        DeleteDC(BackDC);
    if (BackBitmap)
        DeleteObject(BackBitmap);
    BackDC = 0;
    BackBitmap = 0;
}

// ---- pane operations ----------------------------------------------------------------------

void TRendForm::ReloadView()
{
    // Reloads the stock, then attaches this view's paint, key, mouse and resize handlers, and lays
    // out and paints once.
    TDrawView::ReloadView();
    LoadStock(false);
    OnResize = [this](TObject *s) { FormResize(s); };
    OnPaint = [this](TObject *s) { FormPaint(s); };
    OnKeyDown = [this](TObject *s, WORD &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnKeyUp = [this](TObject *s, WORD &k, TShiftState sh) { FormKeyUp(s, k, sh); };
    OnMouseDown = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnMouseMove = [this](TObject *s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseUp = [this](TObject *s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseUp(s, b, sh, x, y); };
    FormResize(this);
}

void TRendForm::SetColors()
{
    TDrawView::SetColors();
    if (BackDC)
        SetBkColor(BackDC, KeyColor(1));
    Panel1->Color = TColor(KeyColor(1));
    WatchPage->Color = TColor(KeyColor(1));
    WatchPage->Font->Assign(*Fonts[3]);
    WatchPage->Font->Color = TColor(KeyColor(31));
    for (TLabel *label : Labels) {
        label->Font->Assign(*Fonts[3]);
        label->Font->Color = TColor(KeyColor(31));
        label->FontChanged();
    }
    MsgPage->Color = TColor(KeyColor(1));
    MsgPage->Canvas->Font->Assign(*Fonts[4]);
    // The message panel is 24 digits of its font wide plus 6: a 7-pixel digit gives 174 pixels.
    // Layout runs again afterwards because Panel1's width narrows the chart.
    Panel1->ClientWidth = 24 * MsgPage->Canvas->TextWidth("0") + 6;
    FormResize(this);
    Panel2->Color = TColor(KeyColor(17));
    PaintBox1->Color = TColor(KeyColor(17));
    DrawGrid1->Color = TColor(KeyColor(17));
    Panel5->Color = TColor(KeyColor(34));
    DrawGrid1->FixedColor = TColor(KeyColor(34));
    if (CmdBox) {
        CmdBox->Background = KeyColor(1);
        CmdBox->Refresh();
    }
}

// Adds this view's stock to the list the frame requests. Nothing is added without static data, for
// a stock index above 4095, or without rights to the market and class. A key already in the list,
// searched from the end, is not added again.
void TRendForm::AddRequestStocks(EArray<STKMS> *list)
{
    if (!list)
        return;
    const StockView v = Look();
    if (!v.Static || StockIndex(Attr.Stock) > 4095)
        return;
    if (MFrame && !MFrame->HasMarketRight(StockMarket(Attr.Stock), v.Static->Class))
        return;
    const STKMS key = MakeSTKMS(StockMarket(Attr.Stock), StockIndex(Attr.Stock));
    for (int k = list->GetCount(); k-- > 0;)
        if (list->GetAt(k) == key)
            return;
    list->Add(key);
}

int TRendForm::Notify(int code, int a, int b, intptr_t c)
{
    const StockId id = StockId(uint32_t(a));
    const StockId own = Attr.Stock;
    // Another stock opens on its own day, as a fresh chart does: the earlier
    // ticks or days the user went back to were the old stock's, and a pane that
    // kept them would neither follow the new stock's deals nor offer its history.
    auto forgetEarlier = [this] {
        MoreHistory = 1;
        for (TDynIndex *pane : Panes)
            if (pane) {
                pane->HistoryWanted = 0;
                pane->WindowSize = 0;
                pane->HistoryDayOffset = 0;
            }
    };
    switch (code) {
    case 0:
        // Code 0 is new data for this stock, or for any stock of the same market when b is 1, with
        // c set. Panes that hold no earlier history are flagged to the end and get their last bar
        // updated, then the chart repaints with the base.
        if (StockMarket(id) == StockMarket(own) && (id == own || b == 1) && c != 0) {
            TDrawView::Notify(code, a, b, c);
            Canvas->Pen->Mode = pmCopy;
            for (int i = 0; i < PaneCount && Panes[i]; ++i)
                if (!Panes[i]->HistoryWanted) {
                    Panes[i]->ScrollToEnd = 1;
                    Panes[i]->UpdateLastBar();
                }
            RepaintChart(nullptr, true);
        }
        break;
    case 1: {
        if (id == own)
            break;
        // A list handed over with the attributes replaces the one held, which
        // is also given up unless the view stepped through it itself.
        if (!BrowseMoved || c)
            ReleaseBrowseList();
        BrowseMoved = 0;
        if (c) {
            const VIEW_ATTR &given = *reinterpret_cast<const VIEW_ATTR *>(c);
            // A list handle that FindBrowseList no longer knows is dropped, and the index then
            // becomes 0.
            BrowseList = FindBrowseList(BrowseListHandle(given)) ? BrowseListHandle(given) : 0;
            BrowseIndex = BrowseList ? ::BrowseIndex(const_cast<VIEW_ATTR &>(given)) : 0;
        }
        // The held list and index are written back into Attr, so the attributes describe what the
        // view is browsing now.
        SetBrowseListHandle(Attr, BrowseList);
        ::BrowseIndex(Attr) = BrowseIndex;
        Attr.Stock = id;
        Attr.BlockId = b;
        forgetEarlier();
        LoadStock(false);
        RepaintChart(nullptr, true);
        // The deals below the panel are the new stock's.
        LoadTicks();
        PanelStockChanged();
        // While a page key is held, the request for the frame's lists waits for FormKeyUp.
        if (!PageKeyHeld && MFrame && MFrame->GetFrameWindow())
            PostMessageA(MFrame->GetFrameWindow(), 2626, 0, 0);
        break;
    }
    case 8:
        // Code 8 with b 0 steps to the next stock in the block, keeping the panes and their
        // settings; history is forgotten only when the stock actually changes.
        if (b == 0) {
            Attr.Stock = NextStockInBlock(Attr.BlockId, own);
            if (Attr.Stock != own)
                forgetEarlier();
            LoadStock(true);
            RepaintChart(this, true);
            LoadTicks();
            PanelStockChanged();
        }
        break;
    case 11:
    case 13:
        if (id == own) {
            // The stock's data came in: a pane widened over the earlier ticks
            // keeps the part of them the user went back to.
            constexpr size_t count = std::extent_v<decltype(Panes)>;
            // Panes that asked for earlier points get their FirstVisible back after the reload,
            // which flags every pane to the end; the other panes stay at the end.
            int first[count] = {};
            bool held[count] = {};
            for (size_t i = 0; i < std::size(Panes); ++i)
                if (Panes[i]) {
                    held[i] = Panes[i]->HistoryWanted != 0;
                    first[i] = Panes[i]->FirstVisible;
                }
            LoadStock(true);
            for (size_t i = 0; i < std::size(Panes); ++i)
                if (Panes[i] && held[i]) {
                    Panes[i]->ScrollToEnd = 0;
                    Panes[i]->FirstVisible = first[i];
                }
            RepaintChart(nullptr, true);
        }
        break;
    case 15:
        // Code 15 with b equal to 1 or -1 posts Up or Down, which zoom the tick chart in or out;
        // other values of b are ignored.
        if (b == 1)
            PostMessageA(Handle, WM_KEYDOWN, VK_UP, 0);
        else if (b == -1)
            PostMessageA(Handle, WM_KEYDOWN, VK_DOWN, 0);
        break;
    default:
        break;
    }
    return 0;
}

void TRendForm::RefreshData()
{
    // The tick count is unsigned, so now minus the last time still gives the elapsed milliseconds
    // across a wrap.
    const uint32_t now = GetTickCount();
    if (ReloadedOnce && LastReloadStock == Attr.Stock && now - LastReloadTime < 2000)
        return;
    ReloadedOnce = true;
    LastReloadStock = Attr.Stock;
    LastReloadTime = now;
    TMFrame *frame = MainFrame();
    // The tick file is deleted and reloaded only when the lowest bit of the connection state is
    // set and the stock has static data.
    if (!frame || !(frame->GetConnectionState() & 1))
        return;
    const StockView v = Look();
    if (!v.Static)
        return;
    // The file is fetched again; a code that would name another file is left alone.
    char path[512];
    const std::string code = FieldText(v.Static->Code, sizeof v.Static->Code);
    if (DataFilePath(path, sizeof path, *v.Market, "tick", code.c_str(), "tik"))
        DeleteFileA(path);
    LoadStock(false);
    RepaintChart(this, false);
}

// Points the panes at Attr.Stock. Without keepPanes, each of the first PaneCount panes is created
// if missing, reset to the current mode and zoom, flagged to the end and computed; then the layout
// and back buffer are rebuilt and the cross is clipped to the chart. With keepPanes, existing
// panes only get the stock, the end flag and new data. The information column is hidden either
// way.
void TRendForm::LoadStock(bool keepPanes)
{
    const StockView v = Look();
    if (!v.Static)
        return;
    WatchPage->Visible = false;
    if (v.IsIndex) {
        TickMode = 0;
        Attr.Flags |= FlagTrend;
    }
    if (!keepPanes) {
        for (int i = 0; i < PaneCount; ++i) {
            if (Panes[i])
                Panes[i]->Stock = Attr.Stock;
            else
                // Modes 0 price, 1 volume, 2 open interest; anything else a
                // page file holds gives the pane's default.
                Panes[i] = new TDynIndex(Attr.Stock, Attr.Items[i] >= 0 && Attr.Items[i] <= 2 ? Attr.Items[i] : i);
            Panes[i]->TickMode = TickMode;
            Panes[i]->TickPitch = ZoomWidth(ZoomIndex);
            Panes[i]->ScrollToEnd = 1;
            Panes[i]->OwnerSerial = Serial;
            Panes[i]->RequestMissingTicks = 1;
            Panes[i]->Compute();
        }
        CalcLayout();
        // The first layout after a pane-count change uses the default weights, and later layouts
        // keep the borders the user dragged.
        UseDefaultRatios = 0;
        SetCrossClip(&Chart);
    } else {
        for (TDynIndex *pane : Panes)
            if (pane) {
                pane->ScrollToEnd = 1;
                pane->Stock = Attr.Stock;
                pane->Compute();
            }
    }
    SetupDetailGrid();
}

// ---- layout and painting ------------------------------------------------------------------

void TRendForm::CalcLayout()
{
    // Places the title line (one font height plus 6), the time axis at the bottom and Panel1 on
    // the right, then splits the remaining height among the panes and rebuilds the back buffer at
    // the client size.
    const int width = ClientWidth, height = ClientHeight;
    Canvas->Font->Assign(*Fonts[1]);
    const int titleHeight = Canvas->TextHeight("0") + 6;
    Chart.left = 1;
    Chart.top = height > titleHeight ? titleHeight : 0;
    Chart.right = std::max(width - (Panel1->Visible ? Panel1->Width : 0) - 1, int(Chart.left));
    Chart.bottom = height - AxisHeight - 1;
    AxisRect = RECT{Chart.left, height - AxisHeight, Chart.right, height - 1};

    const int count = std::clamp(PaneCount, 1, 3);
    double w[6], S[6];
    bool defaults = UseDefaultRatios != 0;
    // The ratios come from the current pane heights unless defaults are asked for; a degenerate
    // layout also falls back to the default weights, 5 for pane 0 and 2 for each other pane.
    if (!defaults) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            w[i] = PaneRect[i].bottom - PaneRect[i].top + 1;
            sum += w[i];
            S[i] = sum;
        }
        for (int i = 0; i < count - 1; ++i)
            defaults = defaults || w[i] < 2;
        // Heights that sum to nothing (a layout in a tiny window) give no ratio.
        for (int i = 0; i < count; ++i)
            defaults = defaults || w[i] < 1;
        defaults = defaults || S[count - 1] <= 0;
    }
    if (defaults) {
        double sum = 0;
        for (int i = 0; i < 6; ++i) {
            w[i] = kDefaultWeights[i];
            sum += w[i];
            S[i] = sum;
        }
    }
    // avail leaves out the title, the axis, two border rows and one row per pane.
    const double avail = height - Chart.top - 2 - AxisHeight - count;
    double acc = 0;
    for (int i = 3; i >= count; --i)
        PaneRect[i] = RECT{};
    // Panes are placed from the bottom up, and acc is the floored height used so far, each pane
    // adding its share plus 2. Example with avail 300 and weights 5, 2, 2 (sum 9): pane 2 spans
    // Chart.bottom-67 to -1, giving acc 68; pane 1 spans -135 to -69, giving acc 136; pane 0 runs
    // from Chart.top to Chart.bottom-137.
    for (int i = count - 1; i >= 0; --i) {
        RECT &r = PaneRect[i];
        r.left = 1;
        r.right = Chart.right;
        r.bottom = Chart.bottom - int(acc) - 1;
        acc = std::floor(avail * w[i] / S[count - 1] + 2.0 + acc);
        r.top = i == 0 ? Chart.top : Chart.bottom - int(acc) + 1;
    }
    WatchPage->Top = Chart.top;
    // The information column is capped at 230 pixels tall.
    WatchPage->ClientHeight = std::min(int(WatchPage->ClientHeight), 230);

    // The buffer is rebuilt at every layout, at least 1 by 1 pixel, with the chart's background
    // colour.
    ReleaseBackBuffer();
    HDC screen = Canvas->Handle;
    BackDC = CreateCompatibleDC(screen);
    SetBkColor(BackDC, KeyColor(1));
    BackBitmap = CreateCompatibleBitmap(screen, std::max(width, 1), std::max(height, 1));
    SelectObject(BackDC, BackBitmap);
}

std::string TRendForm::TitleText() const
{
    const StockView v = Look();
    if (!v.Static)
        return "";
    // The title names the mode, tick or minute, followed by the stock's name and its code in
    // parentheses; it is empty without static data.
    return std::string(TickMode ? "即时走势--" : "分时走势--") + FieldText(v.Static->Name, sizeof v.Static->Name) +
           "(" + FieldText(v.Static->Code, sizeof v.Static->Code) + ")";
}

// Redraws everything into the back buffer and copies it to the window. withBase first runs the
// base view's paint and also refreshes Panel1. Nothing is drawn without static data or a buffer.
void TRendForm::RepaintChart(TObject *Sender, bool withBase)
{
    if (withBase)
        TDrawView::FormPaint(Sender);
    const StockView v = Look();
    if (!v.Static || !BackDC)
        return;
    HDC dc = BackDC;
    {
        HPEN pen = CreatePen(PS_SOLID, 1, KeyColor(14));
        HBRUSH brush = CreateSolidBrush(KeyColor(1));
        HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
        // The background rectangle runs from -1 to one past the chart and the axis, and the frame
        // is then drawn around the chart and axis area.
        Rectangle(dc, -1, -1, Chart.right + 1, std::max(Chart.bottom, AxisRect.bottom) + 1);
        const POINT frame[4] = {{0, Chart.top - 1},
                                {0, AxisRect.bottom + 1},
                                {Chart.right + 1, AxisRect.bottom + 1},
                                {Chart.right + 1, Chart.top - 1}};
        Polyline(dc, frame, 4);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    {
        SelectedObject font(dc, CreateChartFont(15));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, KeyColor(30));
        const std::string title = TitleText() + std::string(8, ' ');
        TextOutA(dc, Chart.left + 2, 3, title.c_str(), int(title.size()));
    }
    // Chart mode draws a 2-pixel line below each pane, then each pane in its rectangle, then the
    // time axis from pane 0.
    if (DisplayMode == 0) {
        HPEN pen = CreatePen(PS_SOLID, 2, KeyColor(14));
        HGDIOBJ old = SelectObject(dc, pen);
        for (int i = 0; i < PaneCount && Panes[i]; ++i) {
            MoveToEx(dc, 1, PaneRect[i].bottom + 1, nullptr);
            LineTo(dc, PaneRect[i].right - 1, PaneRect[i].bottom + 1);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
        for (int i = 0; i < PaneCount && Panes[i]; ++i)
            Panes[i]->Draw(dc, &PaneRect[i]);
        if (Panes[0])
            Panes[0]->DrawTimeAxis(dc, &AxisRect);
    } else if (DisplayMode == 1) {
        UpdateGridRows();
        UpdateDetailCaption();
        DrawGrid1->Invalidate();
    } else {
        PaintBars();
    }
    if (Panel1->Visible && withBase)
        Panel1->Invalidate();
    Painted = 1;
    if (!Splitter && WatchPage->Visible)
        UpdateInfoColumn(CursorIndex);
    BitBlt(Canvas->Handle, 0, 0, ClientWidth, ClientHeight, BackDC, 0, 0, SRCCOPY);
    // The copy covers any cross-hair and tags, so none is recorded as shown.
    TagWidth1 = TagWidth2 = 0;
    CrossShown = 0;
}

void TRendForm::PaintBars()
{
    if (!BackDC || !Bars)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, KeyColor(14));
    HGDIOBJ old = SelectObject(BackDC, pen);
    MoveToEx(BackDC, 0, Chart.bottom + 1, nullptr);
    LineTo(BackDC, Chart.right, Chart.bottom + 1);
    SelectObject(BackDC, old);
    DeleteObject(pen);
    Bars->Draw(BackDC, &Chart);
}

// Repaints from the buffer without redrawing the panes; only bars or grid rows are refreshed
// before the copy.
void TRendForm::FormPaint(TObject *)
{
    if (!BackDC)
        return;
    if (DisplayMode == 2)
        PaintBars();
    else if (DisplayMode == 1) {
        UpdateGridRows();
        DrawGrid1->Invalidate();
    }
    BitBlt(Canvas->Handle, 0, 0, ClientWidth, ClientHeight, BackDC, 0, 0, SRCCOPY);
    TagWidth1 = TagWidth2 = 0;
    CrossShown = 0;
}

void TRendForm::FormResize(TObject *Sender)
{
    TDrawView::FormResize(Sender);
    CalcLayout();
    // After a resize, every existing pane is flagged with ScrollToEnd.
    for (TDynIndex *pane : Panes)
        if (pane)
            pane->ScrollToEnd = 1;
    RepaintChart(Sender, true);
}

void TRendForm::FormClose(TObject *Sender, TCloseAction &Action)
{
    TDrawView::FormClose(Sender, Action);
    DeletePanes();
    delete Bars;
    Bars = nullptr;
    ReleaseBackBuffer();
    // The form frees itself on close, after its panes, bars and buffer are freed.
    Action = caFree;
}

// ---- information column, status and cross-hair -------------------------------------------------

void TRendForm::UpdateInfoColumn(int index)
{
    const StockView v = Look();
    const bool trend = TickMode == 0, three = PaneCount >= 3;
    const char *amountCaption = v.Kind == 1 ? "金额" : "持仓";
    TLabel *const *L = Labels;
    auto showUpTo = [&](int lastCaption, int lastValue, int bottomLabel) {
        for (int i = 0; i < 13; ++i)
            L[i]->Visible = true;
        L[4]->Visible = lastCaption >= 4;
        L[9]->Visible = lastValue >= 9;
        L[10]->Visible = lastCaption >= 10;
        L[11]->Visible = lastValue >= 11;
        const int h = L[0]->Height;
        // A bottomLabel of -1 ends the column at the fifth caption's top, cutting off the rows
        // below.
        WatchPage->Height = bottomLabel >= 0 ? L[bottomLabel]->Top + 2 * h + 2 : L[4]->Top;
    };
    if (trend && three) {
        L[4]->Caption = "均价";
        L[10]->Caption = amountCaption;
        showUpTo(10, 11, 11);
    } else if (trend) {
        L[4]->Caption = "均价";
        showUpTo(4, 9, 9);
    } else if (three) {
        L[4]->Caption = amountCaption;
        showUpTo(4, 9, 9);
    } else {
        showUpTo(3, 8, -1);
    }
    static constexpr int values[] = {5, 12, 6, 7, 8, 9, 11};
    for (int i : values)
        L[i]->Font->Color = TColor(KeyColor(31));
    const char *none = "------";
    TDynIndex *p0 = Panes[0];
    const bool data = v.Static && v.Quote && p0 && index >= 0 && index < p0->PointTotal() && p0->Records;
    // An index outside pane 0's points, or missing static, quote or record data, shows dashes and
    // no time.
    if (!data) {
        for (int i : {5, 6, 7, 8, 9, 11})
            L[i]->Caption = none;
        L[12]->Caption = "";
        return;
    }
    const KLineRecord &r = p0->Records[index];
    PackedDateTime t = r.Time;
    // Times are shifted into the market's zone before month/day and hour:minute are shown.
    ShiftPackedTimeByZone(StockMarket(Attr.Stock), v.Static->Class, t);
    char text[64];
    std::snprintf(text, sizeof text, "%02d%02d", PackedMonth(t), PackedDay(t));
    L[5]->Caption = text;
    std::snprintf(text, sizeof text, "%02d:%02d", PackedHour(t), PackedMinute(t));
    L[12]->Caption = text;
    const double price = double(r.Close) / v.Scale, prev = double(v.Quote->PrevClose) / v.Scale;
    // Price and change take the colour for the record's close against the previous close.
    const TColor priceColour = TColor(ChangeColorIndex(r.Close, v.Quote->PrevClose));
    // A figure wider than the column keeps its whole digits with fewer
    // decimals, or goes into 万 and 亿 (a five-digit index, a large volume).
    const int room = WatchPage->Width - Labels[6]->Left - 1;
    // Example: with the column 47 pixels wide and the labels at 2, room is 44 pixels.
    const ChartTextMeasure width(3);
    auto figure = [&](double number, int decimals) -> std::string {
        const std::string fitted = AxisFigure(number, decimals, "", room, std::cref(width));
        if (!fitted.empty())
            return fitted;
        // When AxisFigure finds no fit, the whole number is shown with no decimals.
        std::snprintf(text, sizeof text, "%.0f", number);
        return text;
    };
    L[6]->Caption = figure(price, v.Decimals).c_str();
    L[6]->Font->Color = priceColour;
    L[7]->Caption = figure(price - prev, v.Decimals).c_str();
    L[7]->Font->Color = priceColour;
    L[8]->Caption = figure(double(r.Volume) / v.Unit, 0).c_str();
    auto value = [&](TDynIndex *pane, int line, int decimals) -> std::string {
        // A missing pane or line, an index past the line's capacity, or an out-of-range value
        // shows dashes.
        if (!pane || !pane->Lines[line] || index >= pane->LineCapacity || IsOutOfRangeValue(pane->Lines[line][index]))
            return none;
        return figure(double(pane->Lines[line][index]), decimals);
    };
    if (trend) {
        L[9]->Caption = value(p0, 1, v.Decimals).c_str();
        L[9]->Font->Color = priceColour;
        if (three)
            L[11]->Caption = value(Panes[2], 0, 0).c_str();
    } else if (three) {
        L[9]->Caption = value(Panes[2], 0, 0).c_str();
    }
}

int TRendForm::PaneAt(int x, int y) const
{
    // Returns the first existing pane whose rectangle holds the point, or -1 when none does.
    for (int i = 0; i < PaneCount && i < 3; ++i)
        if (Panes[i] && PointInRect(x, y, PaneRect[i].left, PaneRect[i].top, PaneRect[i].right, PaneRect[i].bottom))
            return i;
    return -1;
}

void TRendForm::ShowPointInStatus(int pane, int x, int y)
{
    TMFrame *frame = MainFrame();
    if (!frame)
        return;
    int record = 0;
    PackedDateTime t = 0;
    float value = 0;
    char when[32] = "N/A", what[32] = "N/A";
    // Status boxes 1 and 2 get the time and value under the point, or N/A when the pane gives no
    // value.
    if (pane >= 0 && pane < 3 && Panes[pane] && Panes[pane]->PointToValue(POINT{x, y}, record, t, value)) {
        std::snprintf(when, sizeof when, "%02d/%02d %02d:%02d", PackedMonth(t), PackedDay(t), PackedHour(t),
                      PackedMinute(t));
        std::snprintf(what, sizeof what, "%-10.3f", double(value));
    }
    // The frame's status bar serves boxes 0, 3 and 5: these two show nothing.
    frame->SetStatusText(1, when);
    frame->SetStatusText(2, what);
}

// Writes the value and time under a point into two 32-byte buffers, which stay empty when the pane
// gives no value. Values from -1e7 up to 1e7 use 0..6 decimals, and others use exponent form.
// Attr.Param 8, 9 or 10 shows a date only; any other value shows month/day and time.
void TRendForm::FormatCursorTags(int pane, int decimals, int x, int y, char *valueText, char *timeText)
{
    valueText[0] = timeText[0] = 0;
    if (pane < 0 || pane > 2 || !Panes[pane])
        return;
    int record = 0;
    PackedDateTime t = 0;
    float value = 0;
    if (!Panes[pane]->PointToValue(POINT{x, y}, record, t, value))
        return;
    if (value < -1e7f || value >= 1e7f)
        std::snprintf(valueText, 32, "%-.3E", double(value));
    else
        std::snprintf(valueText, 32, "%-.*f", std::clamp(decimals, 0, 6), double(value));
    if (Attr.Param == 8 || Attr.Param == 9 || Attr.Param == 10)
        std::snprintf(timeText, 32, "%04d-%02d-%02d", PackedYear(t), PackedMonth(t), PackedDay(t));
    else
        std::snprintf(timeText, 32, "%02d/%02d %02d:%02d", PackedMonth(t), PackedDay(t), PackedHour(t),
                      PackedMinute(t));
}

// Draws the cross with XOR lines, so drawing at the same point again removes it. Unless
// keepPrevious is set, the cross at CrossAt is drawn over first, taking it off. Old tags are
// restored from the back buffer before new ones are drawn. A null dc means the window's own.
void TRendForm::DrawCrossHair(HDC dc, int x, int y, bool keepPrevious)
{
    if (!dc)
        dc = Canvas->Handle;
    const int pane = PaneAt(x, y);
    HPEN pen = CreatePen(PS_SOLID, 1, KeyColor(16));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int oldRop = SetROP2(dc, R2_XORPEN);
    auto cross = [&](int cx, int cy) {
        MoveToEx(dc, Chart.left, cy, nullptr);
        LineTo(dc, Chart.right, cy);
        MoveToEx(dc, cx, Chart.top, nullptr);
        LineTo(dc, cx, Chart.bottom);
    };
    const RECT &c = Chart;
    if (!keepPrevious && PointInRect(CrossAt.x, CrossAt.y, c.left, c.top, c.right, c.bottom))
        cross(CrossAt.x, CrossAt.y);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // The tag areas come back from the buffer.
    const int H = ThemeFontHeight(10) > 0 ? ThemeFontHeight(10) : 12;
    if (BackDC) {
        if (TagWidth1 > 0)
            BitBlt(dc, ValueTag.left, ValueTag.top, ValueTag.right - ValueTag.left, ValueTag.bottom - ValueTag.top,
                   BackDC, ValueTag.left, ValueTag.top, SRCCOPY);
        if (TagWidth2 > 0)
            BitBlt(dc, TimeTag.left, TimeTag.top, TimeTag.right - TimeTag.left, TimeTag.bottom - TimeTag.top, BackDC,
                   TimeTag.left, TimeTag.top, SRCCOPY);
    }
    TagWidth1 = TagWidth2 = 0;
    const bool erasing = CrossShown && keepPrevious;
    CrossAt = POINT{x, y};
    // CrossAt follows the point even outside the chart, but nothing is drawn there.
    if (!PointInRect(x, y, c.left, c.top, c.right, c.bottom))
        return;
    pen = CreatePen(PS_SOLID, 1, KeyColor(16));
    oldPen = SelectObject(dc, pen);
    const int rop = SetROP2(dc, R2_XORPEN);
    cross(x, y);
    SetROP2(dc, rop);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // Drawn again at the same point the cross came off: no tags then.
    if (erasing || pane < 0)
        return;
    char valueText[32], timeText[32];
    const StockView v = Look();
    FormatCursorTags(pane, pane == 0 ? v.Decimals : 0, x, y, valueText, timeText);
    if (!valueText[0])
        return;
    SelectedObject font(dc, CreateThemeFont(6));
    const int oldMode = SetBkMode(dc, OPAQUE);
    SetTextColor(dc, KeyColor(16));
    SetBkColor(dc, KeyColor(25));
    // The frame brush is the fill colour with all 24 colour bits inverted.
    HBRUSH frameBrush = CreateSolidBrush(KeyColor(25) ^ 0xFFFFFF);
    auto tag = [&](RECT r, const char *text) {
        HBRUSH fill = CreateSolidBrush(KeyColor(25));
        FillRect(dc, &r, fill);
        DeleteObject(fill);
        TextOutA(dc, r.left + 1, r.top, text, int(std::strlen(text)));
        FrameRect(dc, &r, frameBrush);
    };
    const int half = std::max(H / 2, 1);
    // Tags are half the height per character plus 2: H 12 and "12.34" give 32 pixels. The value
    // tag sits at the chart's right above the horizontal line, or at the left edge when it would
    // reach the cursor's x.
    const int w1 = int(std::strlen(valueText)) * half + 2;
    ValueTag = RECT{c.right - w1, y - H - 1, c.right, y};
    if (ValueTag.left <= x)
        ValueTag = RECT{c.left, y - H - 1, c.left + w1, y};
    tag(ValueTag, valueText);
    TagWidth1 = w1;
    const int w2 = int(std::strlen(timeText)) * half + 2;
    int left = x;
    // The time tag starts at x on the axis and is pulled left so it ends at the chart's right
    // edge.
    if (left + w2 > c.right)
        left = c.right - w2;
    TimeTag = RECT{left, AxisRect.top, left + w2, AxisRect.top + H + 1};
    tag(TimeTag, timeText);
    TagWidth2 = w2;
    DeleteObject(frameBrush);
    SetBkMode(dc, oldMode);
}

// ---- registration ---------------------------------------------------------------------------

namespace {

TMultiViewChild *MakeRendForm(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr)
{
    return new TRendForm(page, node, attr);
}

// Holds the ChartKeyDown hook installed before this one; keys for other views pass on to it.
void (*OtherChartKeyDown)(TMultiViewChild *, WORD, bool) = nullptr;

// The command box's scroll keys: the intraday chart's own, any other chart's
// through the hook it had.
void IntradayChartKeyDown(TMultiViewChild *pane, WORD key, bool shift)
{
    if (auto *chart = dynamic_cast<TRendForm *>(pane)) {
        WORD k = key;
        TShiftState state;
        if (shift)
            state << ssShift;
        // Only Shift is passed on, so Ctrl and Alt combinations never reach the chart this way.
        chart->FormKeyDown(chart, k, state);
    } else if (OtherChartKeyDown) {
        OtherChartKeyDown(pane, key, shift);
    }
}

} // namespace

void RegisterIntradayChart()
{
    RegisterViewMaker(VIEW_TREND, MakeRendForm);
    // The hook toggles between tick and trend as the menu does when it has no Sender.
    ViewHooks.SwitchTickMode = [](TMultiViewChild *pane) {
        if (auto *chart = dynamic_cast<TRendForm *>(pane))
            chart->N16Click(nullptr);
    };
    // Registering a second time keeps the chain from pointing back at this hook.
    if (ViewHooks.ChartKeyDown != IntradayChartKeyDown) {
        OtherChartKeyDown = ViewHooks.ChartKeyDown;
        ViewHooks.ChartKeyDown = IntradayChartKeyDown;
    }
}
