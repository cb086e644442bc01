/*
 * Holds the shared parts of the quote child views: the column titles, a static set of sixteen
 * fonts taken from FontTable, and GetQuoteField. GetQuoteField turns one stock's quote, auxiliary
 * and class records into the number shown in a given column. The sort helpers reorder block member
 * rows, some together with a parallel value array, through one bidirectional bubble sort whose
 * order callback can stop it. The block helpers step through or append to the frame's blocks. The
 * painters trim, measure and place text inside a cell, printing *** when the offset comes out
 * negative.
 */
#include "lumon/shell/Cview.h"

#include <cstring>
#include <string>

#include "lumon/core/DataIO.h"
#include "lumon/core/UtilData.h"
#include "lumon/shell/EditBlock.h"
#include "lumon/shell/MFrame.h"
#include "platform/forms/TButton.h"
#include "platform/win/MessageBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TFont.h"

using namespace win;

// Titles are ordered by field number, the same numbers GetQuoteField takes. Each title sits in a
// 16-byte slot, so it holds at most 15 bytes plus its terminator.
const char QuoteFieldTitles[34][16] = {
    "序",     "名称",   "昨收",     "开盘",     "最高",     "最低",     "最新",   "成交量",   "额/仓",
    "代码",   "涨跌",   "幅度%",    "振幅%",    "量比",     "强弱度",   "多空平衡", "多头获利", "多头停损",
    "空头回补", "空头停损", "委比",   "快速涨跌%", "换手率%",  "市盈率",   "现手",   "买价",     "卖价",
    "结算价", "买量",   "卖量",     "仓差",     "时间",     "买价/卖价", "买量/卖量"};
// These are the same 34 fields in the same order, with fuller titles.
const char QuoteFieldLongTitles[34][16] = {
    "次序",   "名称",     "昨收",     "开盘",     "最高",     "最低",     "最新",     "成交量",   "金额/持仓",
    "代码",   "涨跌",     "幅度%",    "振幅%",    "量比",     "强弱度",   "多空平衡", "多头获利", "多头停损",
    "空头回补", "空头停损", "委比",     "快速涨跌%", "换手率%",  "市盈率",   "现手",     "买入价",   "卖出价",
    "结算价", "买入量",   "卖出量",   "持仓差",   "时间",     "买价/卖价", "买量/卖量"};

// The fonts are shared by every view. ConfigureFonts runs in each constructor but allocates only
// the slots that are still null, then refreshes every font from FontTable.
TFont *TChildView::Fonts[16] = {};

void TChildView::ConfigureFonts()
{
    for (int i = 0; i < 16; ++i) {
        if (!Fonts[i])
            Fonts[i] = new TFont;
        TFont &f = *Fonts[i];
        const FontEntry &e = FontTable[i];
        f.Charset = DEFAULT_CHARSET;
        f.Name = std::string(e.Face, strnlen(e.Face, sizeof e.Face)).c_str();
        // Entries 5, 6, 9 and 10 set Height, which is in pixels; the others set Size, which is in
        // points.
        if (i == 5 || i == 6 || i == 9 || i == 10)
            f.Height = e.Size;
        else
            f.Size = e.Size;
        f.Pitch = fpFixed;
    }
}

TChildView::TChildView(TMultiViewMain *page, MVCS *node, const VIEW_ATTR *attr) : TMultiViewChild(page, node, attr)
{
    ConfigureFonts();
    PopupMenu = nullptr;
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
}

TChildView::~TChildView() = default;

// This view handles no notifications and reports 0 for all of them.
int TChildView::Notify(int, int, int, intptr_t) { return 0; }

void TChildView::FormClose(TObject *Sender, TCloseAction &Action)
{
    TMultiViewChild::FormClose(Sender, Action);
    // caFree is set after the base handler runs, so the closed view frees itself whatever Action
    // the base chose.
    Action = caFree;
}

// ---- quote fields --------------------------------------------------------------

int TChildView::GetQuoteField(StockId id, unsigned field, double *value)
{
    // Returns 1 with *value set, or 0 when the field has no value for this stock. For fields 11,
    // 12 and 14 with a zero PrevClose, *value is set to 0 and 0 is still returned.
    const int m = StockMarket(id);
    const int c = StockClass(id);
    const int s = StockIndex(id);
    if (m >= MaxMarkets || m >= MarketTable.Count)
        return 0;
    const TMarketData *md = MarketTable.Markets[m];
    // A stock id from a page file or a message may name any market, class or
    // stock: one outside the tables has no fields.
    if (!md || !md->Quotes || !md->Statics || !md->Aux || s >= md->StockCount || c >= md->Info.ClassCount || c >= 15)
        return 0;
    const RealQuoteRecord &r = md->Quotes[s];
    const StockAuxRecord &aux = md->Aux[s];
    const ClassRecord &cls = md->Info.Classes[c];
    const double scale = PriceScaleOf(md->Statics[s]);
    const bool futures = md->Info.Type == 2;

    // A last price of 0 is a stock without a deal today (before the open, or
    // suspended): it has no change, nor a strength against its index, and a day
    // price of 0 (open, high, low, last) is no price at all, never a fall of 100 %.
    if (r.Last == 0 && (field == 10 || field == 11 || field == 14))
        return 0;
    // The chained condition picks the day price that matches the field: 3 tests Open, 4 High, 5
    // Low and 6 Last.
    if (field >= 3 && field <= 6 && (field == 3 ? r.Open : field == 4 ? r.High : field == 5 ? r.Low : r.Last) == 0)
        return 0;
    if ((field == 11 || field == 12 || field == 14) && r.PrevClose == 0) {
        *value = 0.0;
        return 0;
    }
    // Fields 32 and 33 hold two prices or two volumes each, so they have no single number here.
    if (field > 31)
        return 0;
    auto price = [](uint32_t p) { return static_cast<double>(p); };
    switch (field) {
    case 2: *value = price(r.PrevClose) / scale; return 1;
    case 3: *value = price(r.Open) / scale; return 1;
    case 4: *value = price(r.High) / scale; return 1;
    case 5: *value = price(r.Low) / scale; return 1;
    case 6: *value = price(r.Last) / scale; return 1;
    case 7: *value = r.Volume; return 1;
    case 8: *value = r.Amount; return 1;
    // The change is in shown units: a Last of 1050 and a PrevClose of 1000 with scale 100 give
    // 0.5.
    case 10: *value = (price(r.Last) - price(r.PrevClose)) / scale; return 1;
    // Percentages use the raw integers, so the scale cancels out: (1050 - 1000) * 100 / 1000 = 5.
    case 11: *value = (price(r.Last) - price(r.PrevClose)) * 100.0 / price(r.PrevClose); return 1;
    case 12: *value = (price(r.High) - price(r.Low)) * 100.0 / price(r.PrevClose); return 1;
    case 13: {
        if (futures)
            return 0;
        double reference = aux.Reference;
        // A Reference outside (0.01, 1e8) gives a neutral 1.0. Otherwise, with Volume 1000,
        // TotalMinutes 240, ElapsedMinutes 59 and Reference 2000, the result is 1000 * 241 / 2000
        // / 60 ≈ 2.01; the +1 on each count keeps the divisor non-zero at minute 0.
        if (reference <= 0.01 || reference >= 1e8)
            *value = 1.0;
        else
            *value = double(r.Volume) * (cls.TotalMinutes + 1.0) / reference / (cls.ElapsedMinutes + 1.0);
        return 1;
    }
    case 14: {
        // The market's first quote record is the base. If that record has no price, the base is 0
        // and the stock's own change percentage is returned.
        const RealQuoteRecord &first = md->Quotes[0];
        double base = 0.0;
        if (first.Last != 0 && first.PrevClose != 0)
            base = (price(first.Last) - price(first.PrevClose)) * 100.0 / price(first.PrevClose);
        *value = (price(r.Last) - price(r.PrevClose)) * 100.0 / price(r.PrevClose) - base;
        return 1;
    }
    case 15:
        if (aux.Prices[0] == 0)
            return 0;
        *value = price(aux.Prices[0]) / scale;
        return 1;
    case 16:
    case 17:
        // A SideFlag of 0 allows fields 16 and 17 and a non-zero flag allows 18 and 19, so each
        // stock shows only one of the two pairs.
        if (aux.SideFlag != 0)
            return 0;
        *value = price(aux.Prices[field == 16 ? 2 : 1]) / scale;
        return 1;
    case 18:
    case 19:
        if (aux.SideFlag == 0)
            return 0;
        *value = price(aux.Prices[field == 18 ? 4 : 3]) / scale;
        return 1;
    case 20: {
        if (cls.IsIndex)
            return 0;
        double bid = 0, ask = 0;
        for (int i = 0; i < 5; ++i) {
            bid += r.Bid[i].Volume;
            ask += r.Ask[i].Volume;
        }
        if (!(bid + ask > 0))
            return 0;
        *value = (bid - ask) * 100.0 / (bid + ask);
        return 1;
    }
    case 21: *value = r.FastChange; return 1;
    case 24: *value = r.LastVolume; return 1;
    case 25:
    case 26: {
        uint32_t p = field == 25 ? r.Bid[0].Price : r.Ask[0].Price;
        // Index classes in markets 0 and 1 show no bid or ask price.
        if (((m == 0 || m == 1) && cls.IsIndex) || p == 0)
            return 0;
        *value = price(p) / scale;
        return 1;
    }
    case 27:
        if (r.Settlement == 0)
            return 0;
        *value = price(r.Settlement) / scale;
        return 1;
    case 28:
    case 29:
        if (cls.IsIndex)
            return 0;
        *value = field == 28 ? r.Bid[0].Volume : r.Ask[0].Volume;
        return 1;
    case 30:
        if (!futures)
            return 0;
        *value = aux.RefFlag == 0 ? 0.0 : double(r.Amount) - double(aux.Reference);
        return 1;
    case 31: *value = static_cast<double>(r.Time); return 1;
    default: return 0;
    }
}

// ---- sorts -----------------------------------------------------------------------

namespace {

// The bidirectional bubble sort: `order(i, j)` is 1 when entries i < j must swap,
// 0 when not, -1 to stop the sort where it is.
template <typename Order, typename Swap>
void CocktailSort(int count, Order order, Swap swap)
{
    // Zero or one entry is already in order.
    if (count < 2)
        return;
    int lo = 0;
    int hi = count - 1;
    int last = 0;
    // A forward pass carries a large entry up toward hi, and a backward pass carries a small one
    // down toward lo. Each bound then moves to the last swap position, and the sort ends when the
    // bounds meet.
    while (hi > lo) {
        for (int i = lo; i < hi; ++i) {
            int o = order(i, i + 1);
            if (o < 0)
                return;
            if (o) {
                swap(i, i + 1);
                last = i;
            }
        }
        hi = last;
        for (int i = hi; i > lo; --i) {
            int o = order(i - 1, i);
            if (o < 0)
                return;
            if (o) {
                swap(i - 1, i);
                last = i;
            }
        }
        lo = last;
    }
}

// Compares by market, then class, then the code bytes taken unsigned up to the first zero or the
// end of the field. Returns 2 when either stock is unknown.
int CompareCodes(StockId a, StockId b)
{
    const StockStaticRecord *x = TDataIO::GetStock(a);
    const StockStaticRecord *y = TDataIO::GetStock(b);
    if (!x || !y)
        return 2;
    if (x->Market != y->Market)
        return x->Market < y->Market ? -1 : 1;
    if (x->Class != y->Class)
        return x->Class < y->Class ? -1 : 1;
    for (size_t i = 0; i < sizeof x->Code; ++i) {
        auto p = static_cast<unsigned char>(x->Code[i]);
        auto q = static_cast<unsigned char>(y->Code[i]);
        if (p != q)
            return p < q ? -1 : 1;
        if (!p)
            break;
    }
    return 0;
}

} // namespace

void TChildView::SortRowsByOrder(BlockMember *rows, int count, int ascending)
{
    CocktailSort(
        count,
        [&](int i, int j) {
            // Strict comparisons leave equal orders in place, so rows with the same Order keep
            // their relative positions.
            return ascending ? int(rows[i].Order > rows[j].Order) : int(rows[i].Order < rows[j].Order);
        },
        [&](int i, int j) { std::swap(rows[i], rows[j]); });
}

void TChildView::SortRowsByCode(BlockMember *rows, int count, int ascending)
{
    CocktailSort(
        count,
        [&](int i, int j) {
            int c = CompareCodes(rows[i].Id, rows[j].Id);
            // A row with an unknown stock stops the whole sort, which can leave the rows partly
            // sorted.
            if (c == 2)
                return -1;
            return ascending ? int(c > 0) : int(c < 0);
        },
        [&](int i, int j) { std::swap(rows[i], rows[j]); });
}

void TChildView::BubbleSortRowsByValue(BlockMember *rows, double *values, int count, int descending)
{
    CocktailSort(
        count,
        [&](int i, int j) { return descending ? int(values[j] > values[i]) : int(values[j] < values[i]); },
        [&](int i, int j) {
            std::swap(values[i], values[j]);
            std::swap(rows[i], rows[j]);
        });
}

void TChildView::ShellSortRowsByValue(BlockMember *rows, double *values, int count, int descending)
{
    // Fewer than two rows go straight to the bubble sort, which returns at once.
    if (count / 2 < 1) {
        BubbleSortRowsByValue(rows, values, count, descending);
        return;
    }
    // Each gap makes only one compare-and-swap sweep per chain, which moves far-off values closer
    // to their place. The final bubble sort completes the order.
    for (int gap = count / 2; gap >= 1; gap /= 2)
        for (int j = 0; j < gap; ++j)
            for (int k = j + gap; k < count; k += gap) {
                bool swap = descending ? values[k] > values[k - gap] : values[k] < values[k - gap];
                if (swap) {
                    std::swap(values[k], values[k - gap]);
                    std::swap(rows[k], rows[k - gap]);
                }
            }
    BubbleSortRowsByValue(rows, values, count, descending);
}

void TChildView::SelectTopRowsByValue(uint32_t *ids, double *values, int count, int k, int descending)
{
    // Pass i carries the best remaining value from the end down to slot i. After k passes the
    // first k slots hold the k best values in order, and the rest stay unordered.
    for (int i = 0; i < k && i < count; ++i)
        for (int j = count - 1; j > i; --j) {
            bool swap = descending ? values[j] > values[j - 1] : values[j] < values[j - 1];
            if (swap) {
                std::swap(values[j], values[j - 1]);
                std::swap(ids[j], ids[j - 1]);
            }
        }
}

// ---- blocks and colours ---------------------------------------------------------------

namespace {

StockId StepInBlock(const TBlockGroup *blocks, int blockId, StockId stock, int step)
{
    // Only the low 16 bits of blockId name the block.
    const BlockRecord *block = blocks ? const_cast<TBlockGroup *>(blocks)->FindBlock(blockId & 0xFFFF) : nullptr;
    if (!block || !block->Members || block->MemberCount == 0)
        return stock;
    int count = block->MemberCount;
    for (int i = 0; i < count; ++i)
        if (block->Members[i].Id == stock)
            return block->Members[(i + step + count) % count].Id;
    // With no block, or a stock that is not in it, the stock is returned unchanged.
    return stock;
}

const TBlockGroup *FrameBlocks() { return MainFrame() ? MainFrame()->Blocks : nullptr; }

} // namespace

StockId TChildView::NextStockInBlock(const TBlockGroup *blocks, int blockId, StockId stock)
{
    return StepInBlock(blocks, blockId, stock, 1);
}

StockId TChildView::PrevStockInBlock(const TBlockGroup *blocks, int blockId, StockId stock)
{
    return StepInBlock(blocks, blockId, stock, -1);
}

StockId TChildView::NextStockInBlock(int blockId, StockId stock) { return StepInBlock(FrameBlocks(), blockId, stock, 1); }

StockId TChildView::PrevStockInBlock(int blockId, StockId stock) { return StepInBlock(FrameBlocks(), blockId, stock, -1); }

bool TChildView::AppendToBlock(TBlockGroup &blocks, BlockRecord &block, StockId stock)
{
    // A block with no member array, or one already holding MaxAddedMembers, takes nothing more.
    if (!block.Members || block.MemberCount >= MaxAddedMembers)
        return false;
    // The class byte is not compared: a stock is the same whatever class it was filed under.
    for (int i = 0; i < block.MemberCount; ++i)
        if (StockMarket(block.Members[i].Id) == StockMarket(stock) && StockIndex(block.Members[i].Id) == StockIndex(stock))
            return false;
    // The new member's Order is its position, so SortRowsByOrder brings back the order in which
    // members were added.
    block.Members[block.MemberCount] = BlockMember{stock, block.MemberCount, 0, 0};
    ++block.MemberCount;
    // The block is saved to its settings file at once, after every successful add.
    blocks.SaveBlockToIni(&block);
    return true;
}

void TChildView::AddStockToBlock(TComponent *owner, StockId stock)
{
    TMFrame *frame = MainFrame();
    TEdtBlk chooser(owner, 5, FirstUserBlockKind);
    chooser.Caption = "选择板块";
    chooser.Button3->Visible = false;
    chooser.Button4->Visible = false;
    // The old busy value is restored afterwards rather than cleared, so a flag raised by an outer
    // dialog survives.
    const uint8_t busy = DialogBusy;
    DialogBusy = 1;
    // The loop lets a refused system block reopen the chooser. Cancel, no choice or a block that
    // cannot be found ends it.
    for (;;) {
        chooser.Chosen = 0;
        // Chosen is reset before each showing, so a stale choice from the last round is not taken
        // again.
        if (chooser.ShowModal() != mrOk || !chooser.Chosen)
            break;
        TBlockGroup *blocks = frame ? frame->Blocks : nullptr;
        BlockRecord *block = blocks ? blocks->FindBlock(chooser.ChosenBlock) : nullptr;
        if (!block)
            break;
        if (block->Kind < BLOCK_USER) {
            MessageBoxA(chooser.Handle, "不能加入到系统板块.  ", "警告", MB_ICONERROR | MB_TOPMOST);
            continue;
        }
        // The result is not checked: a duplicate stock or a full block adds nothing, with no
        // message.
        AppendToBlock(*blocks, *block, stock);
        break;
    }
    DialogBusy = busy;
    // The views are notified with code 10 and the stock even when nothing was added.
    if (frame)
        frame->NotifyViews(10, int32_t(stock), 0, 0);
}

COLORREF TChildView::GetChangeColor(int32_t value, int32_t reference)
{
    // A rise, no change and a fall map to KeyColor 21, 20 and 19.
    if (value > reference)
        return KeyColor(21);
    if (value == reference)
        return KeyColor(20);
    return KeyColor(19);
}

// ---- cell painters --------------------------------------------------------------------

namespace {

std::string Trimmed(const char *text)
{
    std::string s = text ? text : "";
    // Every byte at or below the space, including tabs and control bytes, counts as blank. High
    // bytes are compared unsigned, so they are kept.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t from = 0;
    while (from < s.size() && blank(s[from]))
        ++from;
    size_t to = s.size();
    while (to > from && blank(s[to - 1]))
        --to;
    return s.substr(from, to - from);
}

SIZE Extent(HDC dc, const std::string &text)
{
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

int Offset(int mode, int room, int used, bool horizontal)
{
    // Mode 0 centres the text, and mode 2 places it one pixel in from the right or bottom.
    // Otherwise it starts one pixel in, except vertically, where only mode 1 adds the pixel.
    // Centring 40 pixels of text in a 100-pixel cell gives 30; text wider than the cell gives a
    // negative offset.
    if (mode == 0)
        return (room - used) / 2;
    if (mode == 2)
        return room - used - 1;
    if (horizontal || mode == 1)
        return 1;
    return 0;
}

} // namespace

void TChildView::DrawTextInRect(HDC dc, const RECT &rect, const char *text, int hMode, int vMode)
{
    std::string t = Trimmed(text);
    SIZE size = Extent(dc, t);
    int x = Offset(hMode, rect.right - rect.left, size.cx, true);
    int y = Offset(vMode, rect.bottom - rect.top, size.cy, false);
    // A negative offset on either axis prints *** at the cell's left edge in place of the text.
    if (x >= 0 && y >= 0)
        TextOutA(dc, rect.left + x, rect.top + y, t.c_str(), static_cast<int>(t.size()));
    else
        TextOutA(dc, rect.left, rect.top + y, "***", 3);
}

void TChildView::DrawPairText(HDC dc, const RECT &rect, COLORREF first, COLORREF second, const char *text1,
                              const char *text2, int hMode, int vMode)
{
    std::string a = Trimmed(text1);
    std::string b = Trimmed(text2);
    SIZE joined = Extent(dc, a + b);
    SIZE dash = Extent(dc, "-");
    // The pair is measured as both texts plus a dash, then drawn as the first text, a dash in
    // KeyColor(47) and the second text, each in its own colour.
    int x = Offset(hMode, rect.right - rect.left, joined.cx + dash.cx, true);
    int y = Offset(vMode, rect.bottom - rect.top, joined.cy, false);
    if (x < 0 || y < 0) {
        TextOutA(dc, rect.left, rect.top + y, "***", 3);
        return;
    }
    int at = rect.left + x;
    SetTextColor(dc, first);
    TextOutA(dc, at, rect.top + y, a.c_str(), static_cast<int>(a.size()));
    // Each piece moves the pen by its own measured width.
    at += Extent(dc, a).cx;
    SetTextColor(dc, KeyColor(47));
    TextOutA(dc, at, rect.top + y, "-", 1);
    at += dash.cx;
    SetTextColor(dc, second);
    TextOutA(dc, at, rect.top + y, b.c_str(), static_cast<int>(b.size()));
}
