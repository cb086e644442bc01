// TIndex: construction, the data load and live merge, the layout and the mapping
// between pixels and records.
#include "lumon/formula/TIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/DataPool.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/UtilData.h"
#include "lumon/formula/BuiltinSupport.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/formula/RefLines.h"
#include "platform/win/Path.h"
#include "platform/win/Profile.h"

// Loads the bar records of one stock and period, merges live quotes into the last bar, lays out
// the visible bars and maps between pixels, records and values. The static members are shared by
// every instance: the constructor sets them up and grows them, and Init allocates the instance's
// own record and line buffers. Compute either reloads through LoadData or, in refresh mode, only
// updates the last bar through UpdateLastBar. LoadData may point Records at a shared cache view
// and park the instance's own buffer in m_ParkedRecords; ReleaseBarView and OwnRecords swap it
// back before the records are freed or written. Layout sets FirstVisible, VisibleCount, ValueMin
// and YScale, which the mapping methods read afterwards.
int TIndex::KLineMode = -1;
// Four float buffers in each array, shared by all instances; they only grow, to MaxDataRecords
// plus 512 floats, and WorkCapacity holds that size.
float *TIndex::WorkA[4];
float *TIndex::WorkB[4];
int TIndex::WorkCapacity = 0;
// A shared copy buffer grown in Init; its capacity drops to 0 when the allocation fails.
KLineRecord *TIndex::RecordCopy = nullptr;
int TIndex::RecordCopyCapacity = 0;
TDataPool *TIndex::DataPool = nullptr;

namespace {

// Ids drawn in the price pane over the K-lines.
constexpr uint16_t PricePaneIds[] = {1, 3, 5, 8, 9, 44, 47, 121, 122, 125, 126, 321, 322};

// At least one record plus 100 of headroom, so a MaxDataRecords of 0 still gives 101 records.
int RecordsPerBuffer()
{
    return std::max(MaxDataRecords, 1) + 100;
}

// MovingAverageSpan's work, built twice, for AVX2 as well, where the four
// stretches' divisions go in one instruction; the same operations on the same
// doubles either way.
__attribute__((target_clones("avx2", "default"))) void MovingAverageLanes(float *dst, const float *src,
                                                                         int64_t count, int period)
{
    // The caller must make src[1 - period] through src[count - 1] readable, since each window
    // reaches period - 1 values back from its bar.
    if (count < 1 || period < 1)
        return;
    // The running sum is a double: floats of prices within a few thousand
    // times of each other add and leave it exactly, where a float sum loses a
    // little at every step and keeps the loss. Each step adds the difference
    // of the entering and the leaving value (exact in double as well), so
    // that one addition a bar depends on the one before.
    double sum = 0;
    // The first window ends at src[0]: with a period of 3 it sums src[-2], src[-1] and src[0].
    for (int64_t j = 1 - int64_t(period); j <= 0; ++j)
        sum += src[j];
    const double n = period;
    dst[0] = float(sum / n);
    int64_t i = 1;
    // A long line goes as four stretches side by side, in a vector of four
    // doubles: each stretch starts from its own first window summed whole,
    // which is the same sum as the running one (both exact), and the four
    // steps and divisions of a bar do not wait for each other.
    const int64_t stretch = (count - i) / 4;
    // Each stretch must have at least 64 bars and twice the period, so that short lines keep the
    // plain loop.
    if (stretch >= 64 && stretch >= 2 * int64_t(period)) {
        typedef double Quad __attribute__((vector_size(32)));
        int64_t at[4];
        Quad sums;
        for (int k = 0; k < 4; ++k) {
            at[k] = i + k * stretch;
            double s = 0;
            if (k == 0) {
                s = sum;
            } else {
                // Sums the window that ends one bar before the stretch starts, so the first step
                // at t = 0 yields the window that ends at at[k].
                for (int64_t j = at[k] - 1 - period + 1; j <= at[k] - 1; ++j)
                    s += src[j];
            }
            sums[k] = s;
        }
        const Quad div = {n, n, n, n};
        const float *in0 = src + at[0], *in1 = src + at[1], *in2 = src + at[2], *in3 = src + at[3];
        float *out0 = dst + at[0], *out1 = dst + at[1], *out2 = dst + at[2], *out3 = dst + at[3];
        for (int64_t t = 0; t < stretch; ++t) {
            // in_k[t - period] reaches back into the previous stretch, or before src[0], both of
            // which the precondition covers.
            const Quad step = {double(in0[t]) - double(in0[t - period]), double(in1[t]) - double(in1[t - period]),
                               double(in2[t]) - double(in2[t - period]), double(in3[t]) - double(in3[t - period])};
            sums += step;
            const Quad out = sums / div;
            out0[t] = float(out[0]);
            out1[t] = float(out[1]);
            out2[t] = float(out[2]);
            out3[t] = float(out[3]);
        }
        // The fourth stretch ends at bar 4 * stretch, so its sum is the window the tail loop
        // continues from, at i = 1 + 4 * stretch.
        sum = sums[3];
        i = at[3] + stretch;
    }
    for (; i < count; ++i) {
        sum += double(src[i]) - double(src[i - period]);
        dst[i] = float(sum / n);
    }
}

} // namespace

// Writes NoValue before start and for the first period - 1 bars from start, then averages. With
// start 2, period 5 and count 10, dst[0..5] become NoValue and dst[6..9] each average five values,
// dst[6] averaging src[2..6].
void MovingAverage(float *dst, const float *src, int count, int period, int start)
{
    if (!dst || !src || count < 1)
        return;
    start = std::max(start, 0);
    for (int i = 0; i < start && i < count; ++i)
        dst[i] = NoValue;
    if (start >= count)
        return;
    // A period of zero or less copies the source values unchanged from start on.
    if (period <= 0) {
        for (int i = start; i < count; ++i)
            dst[i] = src[i];
        return;
    }
    // 64-bit index arithmetic: a huge period from the parameter table leaves the
    // whole line without values instead of overflowing.
    const int64_t first = int64_t(start) + period - 1;
    const int warm = int(std::min<int64_t>(first, count));
    for (int i = start; i < warm; ++i)
        dst[i] = NoValue;
    if (first < count)
        MovingAverageSpan(dst + first, src + first, count - first, period);
}

// The clones stay inside this unit and are defined before any call: clang makes a
// function multiversioned only where no use precedes its definition.
void MovingAverageSpan(float *dst, const float *src, int64_t count, int period)
{
    MovingAverageLanes(dst, src, count, period);
}


// KLineMode is read from the settings file at the first construction only; the value -1 marks it
// as unread.
TIndex::TIndex(StockId stock) : Stock(stock)
{
    if (KLineMode == -1)
        KLineMode = int(win::GetPrivateProfileIntA("PARAMETER", "KLineMode", 0, SettingFile));
    int work = std::max(MaxDataRecords, 1) + 512;
    // Reallocation discards the old contents of the shared buffers, so they hold nothing that must
    // outlive the construction of another instance.
    if (WorkCapacity < work) {
        for (int k = 0; k < 4; ++k) {
            EMemFree(WorkA[k]);
            EMemFree(WorkB[k]);
            WorkA[k] = static_cast<float *>(EMemAlloc(size_t(work) * sizeof(float)));
            WorkB[k] = static_cast<float *>(EMemAlloc(size_t(work) * sizeof(float)));
        }
        WorkCapacity = work;
    }
    if (!DataPool)
        DataPool = new TDataPool();
}

// The cache view is released first so that Records points back at the instance's own buffer;
// otherwise the cache's bars would be freed.
TIndex::~TIndex()
{
    ReleaseBarView();
    EMemFree(Records);
    EMemFree(Weights);
    for (float *&line : Lines) {
        EMemFree(line);
        line = nullptr;
    }
}

bool TIndex::Init()
{
    // SubPane is set for every id not found in PricePaneIds.
    SubPane = std::find(std::begin(PricePaneIds), std::end(PricePaneIds), Id) == std::end(PricePaneIds);
    // The buffers are allocated once, and LineCount is taken from the definition only when nothing
    // set it before.
    if (!Initialised) {
        FindIndexDefinition(Id, Definition, Params);
        if (LineCount == 0)
            LineCount = Definition.LineCount;
        // The buffers and styles hold eight lines, whatever the file says.
        LineCount = std::clamp(LineCount, 0, MaxIndexLines);
        int records = RecordsPerBuffer();
        if (!Records)
            Records = static_cast<KLineRecord *>(EMemAlloc(size_t(records) * sizeof(KLineRecord)));
        if (RecordCopyCapacity < records) {
            EMemFree(RecordCopy);
            RecordCopy = static_cast<KLineRecord *>(EMemAlloc(size_t(records) * sizeof(KLineRecord)));
            RecordCopyCapacity = RecordCopy ? records : 0;
        }
        // A failed line allocation sets LineCapacity to 0. LoadData then keeps the full count,
        // LineValue returns NoValue for every record and FillLinesNone writes nothing.
        LineCapacity = records;
        for (int k = 0; k < LineCount; ++k) {
            if (!Lines[k])
                Lines[k] = static_cast<float *>(EMemAlloc(size_t(records) * sizeof(float)));
            if (!Lines[k])
                LineCapacity = 0;
            Styles[k] = {StyleLine, 0.0f};
        }
        Initialised = 1;
    }
    // NoLines is recomputed on every call, including after the first initialisation.
    NoLines = LineCount == 0;
    return true;
}

bool TIndex::LoadIntradayData()
{
    return false;
}

// Periods 1 to 3 use min1 and .m1, periods 4 to 7 use min and .min, and later periods use day and
// .day. Period 5 thus names DataRoot, then data\, the market directory, \min\, the code and .min.
bool TIndex::GetDataFileName(char *path, int size)
{
    TMarketData *md = nullptr;
    char code[8];
    if (!path || size < 1 || !StockMarketAndCode(Stock, md, code))
        return false;
    const char *folder = Period < 4 ? "min1" : Period < 8 ? "min" : "day";
    const char *ext = Period < 4 ? "m1" : Period < 8 ? "min" : "day";
    return JoinInto(path, size_t(size), {DataRoot, "data\\", md->Info.Dir, "\\", folder, "\\", code, ".", ext});
}

// Params.Set is indexed by the period code itself; codes outside 1 to 12 give null.
const int32_t *TIndex::CurrentParams() const
{
    return Period >= 1 && Period <= 12 ? Params.Set[Period] : nullptr;
}

// The decimals are capped at 6, and an unknown stock gives 2.
int TIndex::PriceDecimals() const
{
    const StockStaticRecord *s = TDataIO::GetStock(Stock);
    return s ? std::min<int>(s->Decimals, 6) : 2;
}

void TIndex::FillLinesNone()
{
    // Only the records the line buffers can hold are cleared.
    int n = std::min(RecordCount, LineCapacity);
    for (int k = 0; k < LineCount; ++k)
        if (Lines[k])
            std::fill(Lines[k], Lines[k] + n, NoValue);
}

// A nonzero RefreshMode only merges the live quote into the last bar, without reloading the data
// or the reference lines.
bool TIndex::Compute()
{
    if (RefreshMode != 0)
        return UpdateLastBar();
    Computed = 0;
    if (!Initialised)
        FindIndexDefinition(Id, Definition, Params);
    // The reference lines and the weights are looked at against one reading of
    // the file system's changes.
    win::FileChangeBatch batch;
    // RefShown is cleared, so no reference line shows when FindRefLines finds none; RefLevel keeps
    // its earlier values.
    std::memset(RefShown, 0, sizeof RefShown);
    RefLineRecord refs;
    if (FindRefLines(Stock, Id, refs)) {
        std::memcpy(RefShown, refs.Shown, sizeof RefShown);
        std::memcpy(RefLevel, refs.Level, sizeof RefLevel);
    }
    return LoadData();
}

bool TIndex::LoadData()
{
    const StockStaticRecord *s = TDataIO::GetStock(Stock);
    TMarketData *md = nullptr;
    char code[8];
    if (!s || !StockMarketAndCode(Stock, md, code))
        return false;
    PriceDivisor = PriceScaleOf(*s);
    WeightCount = LoadWeights();
    // The count is reset before any early return, so a failed load leaves no records.
    RecordCount = 0;
    // The bars of the last compute are let go first, so that the cache can
    // refresh its block in place when no one else reads it.
    ReleaseBarView();
    char path[600];
    // A period outside the codes has no parameter set and no bars.
    if (!GetDataFileName(path, sizeof path) || !Records || Period < 1 || Period > 12)
        return false;
    int count = 0;
    // A result of 1 gives a view of the cache's block, a negative one falls back to copying the
    // bars into Records, and any other result leaves RecordCount at 0.
    int ok = ViewBarsCached(m_BarView, StockMarket(Stock), code, Period, MaxDataRecords, int(ForceReload),
                            int(HistoryRequest));
    if (ok == 1) {
        // The instance's own buffer is parked while Records points into the cache, and
        // ReleaseBarView puts it back.
        m_ParkedRecords = Records;
        Records = const_cast<KLineRecord *>(m_BarView.Bars);
        count = m_BarView.Count;
    } else if (ok < 0) {
        ok = GetBarsCached(Records, StockMarket(Stock), code, count, Period, MaxDataRecords, int(ForceReload),
                           int(HistoryRequest));
    }
    // A forced reload applies to this load only.
    ForceReload = 0;
    if (!Records)
        return false;
    if (ok)
        RecordCount = std::min(count, LineCapacity > 0 ? LineCapacity : count);
    if (WeightMode == WeightBackward)
        AdjustRecordsBackward();
    else if (WeightMode == WeightForward)
        AdjustRecordsForward();
    return true;
}

// Does nothing unless the records are shared; otherwise it restores the parked buffer and drops
// the view.
void TIndex::ReleaseBarView()
{
    if (!RecordsShared())
        return;
    Records = m_ParkedRecords;
    m_ParkedRecords = nullptr;
    m_BarView.Reset();
}

namespace {

// Volume and amount are copied without scaling, and every other field, including any unlisted one,
// goes through the divisor; unlisted fields take the close.
void ScaleField(TBarField field, float *dst, const KLineRecord *records, int count, float divisor)
{
    switch (field) {
    case BarVolume:
        for (int i = 0; i < count; ++i)
            dst[i] = records[i].Volume;
        break;
    case BarAmount:
        for (int i = 0; i < count; ++i)
            dst[i] = records[i].Amount;
        break;
    case BarOpen:
        ScaledSeries<&KLineRecord::Open>(dst, records, count, divisor);
        break;
    case BarHigh:
        ScaledSeries<&KLineRecord::High>(dst, records, count, divisor);
        break;
    case BarLow:
        ScaledSeries<&KLineRecord::Low>(dst, records, count, divisor);
        break;
    default:
        ScaledSeries<&KLineRecord::Close>(dst, records, count, divisor);
        break;
    }
}

} // namespace

// For shared records the scaled column is cached on the block and rebuilt only when the divisor
// changes or it is too short. Its resize can move the storage, so a later call that grows the
// column leaves earlier pointers invalid. Otherwise work, which must hold RecordCount floats, is
// filled and returned.
const float *TIndex::PriceColumn(TBarField field, float *work)
{
    if (field < 0 || field >= BarColumnFields)
        return nullptr;
    const float divisor = field == BarVolume || field == BarAmount ? 1.0f : PriceDivisor;
    if (RecordsShared() && m_BarView.Block) {
        // The column covers the block from its start: a price scales the same
        // wherever the series begins.
        const TBarBlock &block = *m_BarView.Block;
        // If the view starts at block bar 100 and RecordCount is 50, the column needs 150 values
        // and the return points at index 100.
        const size_t first = size_t(m_BarView.Bars - block.Bars), need = first + size_t(std::max(RecordCount, 0));
        TBarColumn &column = block.Columns[field];
        if (column.Divisor != divisor || column.Values.size() < need) {
            column.Values.resize(need);
            ScaleField(field, column.Values.data(), block.Bars, int(need), divisor);
            column.Divisor = divisor;
        }
        return column.Values.data() + first;
    }
    if (!work || !Records)
        return nullptr;
    ScaleField(field, work, Records, RecordCount, divisor);
    return work;
}

// Makes the records the instance's own before they are written, so the cache's shared bars stay
// unchanged. The parked buffer is reused when EMemSize shows it is large enough. A failed
// allocation leaves no records and returns false.
bool TIndex::OwnRecords()
{
    if (!RecordsShared())
        return Records != nullptr;
    // Room for every record a line can hold, and the bar a live quote adds.
    const size_t need = size_t(std::max({RecordsPerBuffer(), LineCapacity, RecordCount + 1})) * sizeof(KLineRecord);
    KLineRecord *own = m_ParkedRecords;
    if (EMemSize(own) < need) {
        EMemFree(own);
        own = static_cast<KLineRecord *>(EMemAlloc(need));
    }
    if (own)
        std::memcpy(static_cast<void *>(own), m_BarView.Bars, size_t(RecordCount) * sizeof(KLineRecord));
    m_ParkedRecords = nullptr;
    m_BarView.Reset();
    Records = own;
    if (!own)
        RecordCount = 0;
    return own != nullptr;
}

bool TIndex::UpdateLastBar()
{
    TMarketData *md = nullptr;
    char code[8];
    // There must be room for one more record both in the data limit and in the line buffers.
    if (!Records || RecordCount >= MaxDataRecords || RecordCount >= LineCapacity ||
        !StockMarketAndCode(Stock, md, code))
        return false;
    int index = StockIndex(Stock);
    if (!md->Quotes || index >= md->StockCount)
        return false;
    const RealQuoteRecord &q = md->Quotes[index];
    const KLineRecord *shown = RecordCount > 0 ? &Records[RecordCount - 1] : nullptr;
    bool liveMarket = md->Info.Type == 3 || (md->Info.Unused0 >= 4 && md->Info.Unused0 <= 6);
    // An existing bar is left alone when the quote's volume is not above the bar's, unless the
    // market counts as live and the quote has a nonzero last price.
    if (shown && !(shown->Volume < q.Volume) && !(q.Last != 0 && liveMarket))
        return false;
    if (!OwnRecords())
        return false;
    KLineRecord *last = RecordCount > 0 ? &Records[RecordCount - 1] : nullptr;
    // For day-like periods a new record starts only when the quote's date is later than the last
    // bar's. The bar then takes the quote's totals, and volume is added only under flag 0x80.
    if (Period >= 8) {
        if (!last || ComparePackedDate(md->Now, last->Time) > 0) {
            last = &Records[RecordCount++];
            std::memset(static_cast<void *>(last), 0, sizeof *last);
        }
        last->Time = md->Now;
        last->Open = q.Open;
        last->High = q.High;
        last->Low = q.Low;
        last->Close = q.Last;
        last->Amount = q.Amount;
        if (RefreshMode & 0x80)
            last->Volume += q.LastVolume;
        return true;
    }
    static constexpr int MinutesOf[8] = {1, 1, 3, 0, 5, 15, 30, 60};
    // Period 3 takes its minutes from Cycmins, and any result is raised to at least 1; Period 5
    // gives 15 minutes.
    int n = Period == 3 ? Cycmins : MinutesOf[std::clamp<int>(Period, 0, 7)];
    n = std::max(n, 1);
    // A class out of the market's range falls back to class 0.
    int cls = StockClass(Stock) < md->Info.ClassCount ? StockClass(Stock) : 0;
    int elapsed = md->ElapsedTradingMinutes(md->ClockMinute, cls);
    bool newBar = !last || !IsSameDay(md->Now, last->Time);
    if (!newBar) {
        int lastElapsed = md->ElapsedTradingMinutes(PackedHour(last->Time) * 60 + PackedMinute(last->Time), cls);
        // A new bar needs a change of trading minute, and beyond period 1 it also needs the clock
        // minute modulo n to be 1. With n = 15, a ClockMinute of 601 starts a bar and 602 does
        // not.
        newBar = lastElapsed != elapsed && (Period == 1 || md->ClockMinute % n == 1);
    }
    if (newBar) {
        last = &Records[RecordCount++];
        std::memset(static_cast<void *>(last), 0, sizeof *last);
    }
    int clock = md->TradingMinuteToClock(elapsed, cls);
    last->Time = MakePackedDateTime(PackedYear(md->Now), PackedMonth(md->Now), PackedDay(md->Now), clock / 60,
                                    clock % 60);
    // A zeroed new record opens at the first quote, and a Low of 0 counts as unset.
    if (last->Open == 0)
        last->Open = q.Last;
    last->High = std::max(last->High, q.Last);
    last->Low = last->Low == 0 ? q.Last : std::min(last->Low, q.Last);
    last->Close = q.Last;
    // Volume accumulates the quote's last volume, while Amount is replaced by the quote's total.
    last->Volume += q.LastVolume;
    last->Amount = q.Amount;
    return true;
}

void TIndex::GetViewState(float &barWidth, float &gap, int &visibleCount, int &firstVisible) const
{
    barWidth = BarWidth;
    gap = BarGap;
    visibleCount = VisibleCount;
    firstVisible = FirstVisible;
}

void TIndex::SetViewState(float barWidth, float gap, int visibleCount, int firstVisible)
{
    BarWidth = barWidth;
    BarGap = gap;
    VisibleCount = visibleCount;
    FirstVisible = firstVisible;
    // Clears ScrollToEnd so that the FirstVisible given here survives the next layout.
    ScrollToEnd = 0;
}

// The raw closes share one scale, so they are compared without the divisor; the first record and
// any out-of-range index give 0.
int TIndex::CloseDirection(int i) const
{
    if (!Records || i <= 0 || i >= RecordCount)
        return 0;
    int32_t a = int32_t(Records[i].Close), b = int32_t(Records[i - 1].Close);
    return a > b ? 1 : a < b ? -1 : 0;
}

double TIndex::Pitch() const
{
    // A width and gap of 0 would divide by zero in every mapping.
    return std::max(double(BarWidth) + double(BarGap), 0.1);
}

float TIndex::LineValue(int line, int record) const
{
    if (line < 0 || line >= MaxIndexLines || !Lines[line] || record < 0 || record >= RecordCount ||
        record >= LineCapacity)
        return NoValue;
    return Lines[line][record];
}

int TIndex::ValueToY(double value) const
{
    // With ValueMin 10, YScale 20 and a value of 12.5, the result is bottom - 50.
    return PlotRect.bottom - TruncToInt((value - ValueMin) * YScale);
}

int TIndex::RecordCentreX(int record) const
{
    // With BarWidth 6, BarGap 2 and FirstVisible 100, record 103 sits at left + 3 + 8 * 3, which
    // is left + 27.
    return PlotRect.left + TruncToInt(BarWidth * 0.5 + Pitch() * (record - FirstVisible));
}

void TIndex::LayoutColumns()
{
    int width = PlotRect.right - PlotRect.left;
    // Scrolling to the end leaves the right sixteenth empty: a width of 800 becomes 750, which
    // gives 93 bars at a pitch of 8, and FirstVisible becomes RecordCount - 93.
    if (ScrollToEnd)
        width = width * 15 / 16;
    Capacity = std::max(TruncToInt(width / Pitch()), 0);
    if (ScrollToEnd) {
        ScrollToEnd = 0;
        FirstVisible = std::max(RecordCount - Capacity, 0);
    }
    // FirstVisible is clamped into the records, and becomes 0 when there are none.
    if (FirstVisible >= RecordCount)
        FirstVisible = RecordCount - 1;
    FirstVisible = std::max(FirstVisible, 0);
    VisibleCount = std::max(std::min(RecordCount - FirstVisible, Capacity), 0);
    BarPitch = Pitch();
    BaseValue = 0;
}

// Leaves max and min untouched when nothing is visible. It otherwise starts from the first visible
// close and returns the visible high and low divided by the price divisor.
void TIndex::VisiblePriceRange(float &max, float &min) const
{
    if (VisibleCount <= 0 || !Records)
        return;
    double hi = Records[FirstVisible].Close, lo = hi;
    for (int i = FirstVisible; i < FirstVisible + VisibleCount; ++i) {
        hi = std::max(hi, double(Records[i].High));
        lo = std::min(lo, double(Records[i].Low));
    }
    max = float(hi / PriceDivisor);
    min = float(lo / PriceDivisor);
}

void TIndex::Layout()
{
    LayoutColumns();
    float max = 0, min = 0;
    int end = FirstVisible + VisibleCount;
    if (PriceScale) {
        VisiblePriceRange(max, min);
    } else {
        // Seeds the range from the first visible value of the first drawn line; a NoValue seed is
        // replaced by the out-of-range checks below.
        for (int k = 0; k < LineCount; ++k) {
            if (Styles[k].Style != StyleNone) {
                max = min = VisibleCount > 0 ? LineValue(k, FirstVisible) : 0.0f;
                break;
            }
        }
        for (int k = 0; k < LineCount; ++k) {
            if (Styles[k].Style == StyleNone || !Lines[k])
                continue;
            // Bar styles keep BaseValue inside the range so that the bars have a base to grow
            // from.
            if (Styles[k].Style == StyleBar || Styles[k].Style == StyleTBar)
                min = std::min(min, BaseValue);
            if (Styles[k].Style == StyleTBar)
                max = std::max(max, BaseValue);
            for (int i = FirstVisible; i < end; ++i) {
                float v = LineValue(k, i);
                if (IsOutOfRangeValue(v))
                    continue;
                if (IsOutOfRangeValue(max))
                    max = v;
                if (IsOutOfRangeValue(min))
                    min = v;
                max = std::max(max, v);
                min = std::min(min, v);
            }
        }
    }
    if (IsOutOfRangeValue(min) && IsOutOfRangeValue(max))
        min = max = 0;
    if (IsNearZero(max - min)) {
        if (IsOutOfRangeValue(min))
            min = 0;
        // A flat range of 5 becomes 5 to 15.54. For a minimum of -100 the formula gives -101.01,
        // so the top becomes -100 + 11, which is -89.
        max = (min + 9.0f) * 1.11f;
        // Below about -90.8 that formula puts the top under the bottom.
        if (!(max > min))
            max = min + std::max(9.99f, std::fabs(min) * 0.11f);
    }
    ValueMax = max;
    ValueMin = min;
    // YScale is pixels per unit of value, and ValueToY and PointToValue both read it.
    YScale = double(PlotRect.bottom - PlotRect.top) / (double(max) - double(min));
}

int TIndex::XToRecord(int &x, bool snap)
{
    // Adding half a gap counts the gap before each bar toward that bar.
    int i = TruncToInt((x - PlotRect.left + BarGap * 0.5) / Pitch());
    int result;
    // Without snapping, a position outside the visible bars gives -1; with snapping it is clamped
    // to the first or last visible bar, and x moves to that bar's centre.
    if (i >= 0 && i < VisibleCount)
        result = FirstVisible + i;
    else if (!snap)
        return -1;
    else
        result = i < 0 ? FirstVisible : FirstVisible + VisibleCount - 1;
    if (snap && result >= 0)
        x = RecordCentreX(result);
    return result;
}

void TIndex::RecordToPoint(int &x, int &y, int &index)
{
    // The index is clamped to the columns the layout has room for, and y is set only on the price
    // scale.
    int last = FirstVisible + Capacity - 1;
    if (index > last)
        index = last;
    if (index < FirstVisible)
        index = FirstVisible;
    x = RecordCentreX(index);
    if (PriceScale && Records && index >= 0 && index < RecordCount)
        y = ValueToY(Records[index].Close / double(PriceDivisor));
}

bool TIndex::PointToValue(win::POINT point, int &record, PackedDateTime &dateTime, float &value)
{
    int x = point.x;
    record = XToRecord(x, false);
    if (record < 0 || record >= RecordCount || !Records)
        return false;
    dateTime = Records[record].Time;
    // Inverts ValueToY; a YScale near zero gives a value of 0.
    value = YScale > 1e-10 ? float((PlotRect.bottom - point.y) / YScale + ValueMin) : 0.0f;
    return true;
}

void TIndex::GetRecordInfo(int index, KLineRecord &record, float &change, float &changePercent, float &reserved,
                           uint32_t &prevClose)
{
    change = changePercent = reserved = 0;
    prevClose = 0;
    std::memset(static_cast<void *>(&record), 0, sizeof record);
    if (!Records || RecordCount < 1)
        return;
    // An out-of-range index reports the last record, and the first record is its own previous
    // close, with no change.
    if (index < 0 || index >= RecordCount)
        index = RecordCount - 1;
    record = Records[index];
    if (index == 0) {
        prevClose = record.Close;
        return;
    }
    KLineRecord previous = Records[index - 1];
    // Across an event the change is measured against the ex-rights reference
    // price, also when the event fell on a day without a bar.
    if (int number = WeightMode == WeightBreaks ? EventTakingEffectAt(index) : 0)
        AdjustRecordForward(previous, Weights, number);
    prevClose = previous.Close;
    // A previous close of 1000 and a close of 1050 with a divisor of 100 give a change of 0.5 and
    // 5 per cent.
    change = float((double(record.Close) - double(prevClose)) / PriceDivisor);
    // The change in per cent of the previous close, whatever the price scale.
    if (prevClose != 0)
        changePercent = float((double(record.Close) - double(prevClose)) * 100.0 / double(prevClose));
}
