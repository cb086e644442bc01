/*
 * Builds and draws an intraday chart pane for one stock from tick data: the price line with an
 * optional running average (pane mode 0), volume sticks (mode 1) or amount (other modes), with one
 * point per trading minute (trend) or one per tick. LoadIntradayData reads today's ticks into the
 * Ticks buffer, after any earlier points LoadHistory put at the front of Records. BuildPoints
 * cleans those ticks and writes today's points after the HistoryCount history points, and Compute
 * fills the Lines arrays from all of them. UpdateLastBar appends the live quote as a tick and
 * recomputes with Refresh set, so nothing is reloaded. Draw sets PlotRect and runs Layout, which
 * fixes the page, pitch and value range, before any drawing or coordinate mapping.
 */
#include "lumon/formula/DynIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/PackedDateTime.h"
#include "lumon/core/SysTimeTable.h"
#include "lumon/core/UtilData.h"
#include "lumon/formula/IndexSupport.h"
#include "platform/gdi/Gdi.h"

using namespace win;

namespace {

// Pixels each price axis takes from the plot's side, and only when the pane is wide enough for it.
constexpr int AxisWidth = 45;

// Rejects NaN and infinity only; zero and negative values count as usable.
bool IsCleanNumber(float v)
{
    return std::isfinite(v);
}

} // namespace

TDynIndex::TDynIndex(StockId stock, int mode) : TIndex(stock)
{
    TickMode = 1;
    // Init looks up the index definition by this id, so each pane mode has its own definition.
    Id = uint16_t(1000 + mode);
    PaneMode = mode;
    BarWidth = BarGap = 1.0f;
    // Without market data the trading date and market type keep their defaults until
    // LoadIntradayData reads the type again.
    if (TMarketData *md = Market()) {
        TradingDate = PackedToYmd(md->TradingDate);
        MarketType = md->Info.Type;
    }
    BarPitch = 2.0;
    BaseValue = 0;
    ScrollToEnd = 1;
    Init();
}

TDynIndex::~TDynIndex()
{
    EMemFree(Ticks);
}

// Null when the stock's market cannot be resolved; every caller checks for that before use.
TMarketData *TDynIndex::Market() const
{
    TMarketData *md = nullptr;
    char code[8];
    return StockMarketAndCode(Stock, md, code) ? md : nullptr;
}

// The class decides trading minutes, time-zone shift and whether the stock counts as an index.
int TDynIndex::ClassOf(const TMarketData &md) const
{
    return md.GetStockClass(StockIndex(Stock));
}

// Null when there is no market, no quote table or the stock's index is past the table's end.
const RealQuoteRecord *TDynIndex::Quote() const
{
    TMarketData *md = Market();
    int index = StockIndex(Stock);
    return md && md->Quotes && index < md->StockCount ? &md->Quotes[index] : nullptr;
}

int TDynIndex::TickRoom() const
{
    // Capacity in records, read from the allocation's size so that it follows AppendTick's growth;
    // the cap keeps the result within int.
    return Ticks ? int(std::min<size_t>(EMemSize(Ticks) / sizeof(TickRecord), size_t(INT32_MAX))) : 0;
}

bool TDynIndex::Init()
{
    // Buffers are allocated only on the first call; later calls only reset the pane flags below.
    if (!Initialised) {
        FindIndexDefinition(Id, Definition, Params);
        // Line 0 in every pane, and line 1 (the average) in the price pane.
        LineCount = std::clamp(int(Definition.LineCount), PaneMode == 0 ? 2 : 1, MaxIndexLines);
        // Records gets 300 spare points beyond PointCapacity, which BuildPoints counts on for the
        // trend's room.
        PointCapacity = MarketType == 3 || MarketType == 5 ? 30000 : 20000;
        if (!Records)
            Records = static_cast<KLineRecord *>(EMemAlloc(size_t(PointCapacity + 300) * sizeof(KLineRecord)));
        if (!Ticks)
            Ticks = static_cast<TickRecord *>(EMemAlloc(size_t(PointCapacity) * sizeof(TickRecord)));
        // Lines must hold the history points as well as today's, hence the sum.
        LineCapacity = std::max(MaxDataRecords, 1) + PointCapacity;
        for (int k = 0; k < LineCount; ++k) {
            if (!Lines[k])
                Lines[k] = static_cast<float *>(EMemAlloc(size_t(LineCapacity) * sizeof(float)));
            // One failed allocation sets LineCapacity to 0, so Compute then writes no values (n
            // becomes 0).
            if (!Lines[k])
                LineCapacity = 0;
            Styles[k] = {StyleLine, 0.0f};
        }
        Initialised = 1;
    }
    SubPane = 1;
    NoLines = LineCount == 0;
    Refresh = 0;
    return true;
}

int TDynIndex::LoadHistory()
{
    HistoryCount = 0;
    int n = 0;
    // Both readers fill Ticks: earlier ticks in tick mode, otherwise an earlier day's trend picked
    // by HistoryDayOffset.
    int ok = TickMode ? TDataIO::ReadTickHistory(Ticks, Stock, n)
                      : TDataIO::ReadDayTrend(Ticks, Stock, n, HistoryDayOffset);
    if (!ok || !Ticks || !Records)
        return 0;
    // n is clamped to the buffer's capacity so a bad count cannot read past it.
    n = std::clamp(n, 0, TickRoom());
    // The days next to today are kept when there are more than the chart holds.
    int take = std::min(n, PointCapacity);
    int first = n - take;
    for (int i = 0; i < take; ++i) {
        const TickRecord &t = Ticks[first + i];
        KLineRecord &p = Records[i];
        p = KLineRecord{};
        p.Time = t.Time;
        p.Close = t.Price;
        p.Amount = t.Amount;
        p.Volume = t.Volume;
        // A tick's volume is the day's running total: its point holds the rise
        // over the tick before, as today's points do (0 where it does not rise).
        if (TickMode) {
            // The first kept tick compares with itself, so its point gets volume 0.
            const float before = i > 0 ? Ticks[first + i - 1].Volume : t.Volume;
            p.Volume = IsCleanNumber(t.Volume) && IsCleanNumber(before) && t.Volume > before ? t.Volume - before : 0;
        }
    }
    HistoryCount = take;
    return HistoryCount;
}

bool TDynIndex::LoadIntradayData()
{
    TMarketData *md = Market();
    if (md)
        MarketType = md->Info.Type;
    // All counts are reset first, so every early return leaves an empty chart.
    HistoryCount = RecordCount = TickCount = 0;
    const StockStaticRecord *s = TDataIO::GetStock(Stock);
    if (!md || !s || !Ticks || !Records)
        return false;
    Decimals = std::min<int>(s->Decimals, 6);
    PriceDivisor = PriceScaleOf(*s);
    // Fallback base price; replaced at the end by the previous close or the first tick price when
    // one exists.
    BasePriceInteger = int(PriceDivisor);
    if (HistoryWanted)
        LoadHistory();
    if (!TickMode) {
        // A trend chart of an earlier day stands on its history alone; today's ticks are not read.
        if (HistoryWanted && HistoryCount > 0)
            return true;
        HistoryWanted = 0;
        HistoryDayOffset = 0;
    }
    const int cls = ClassOf(*md);
    ClassMinutes = md->TotalTradingMinutes(cls);
    ClassElapsed = md->ElapsedTradingMinutes(md->ClockMinute, cls);
    int count = 0;
    if (!TDataIO::ReadTicks(Ticks, Stock, count, RequestMissingTicks) || !Ticks)
        return HistoryWanted && HistoryCount != 0;
    TickCount = std::clamp(count, 0, TickRoom());
    const RealQuoteRecord *q = Quote();
    // The snapshot is added only when it brings volume the last tick does not have and carries a
    // price.
    if (q && (TickCount == 0 || Ticks[TickCount - 1].Volume < q->Volume) && q->Last != 0) {
        // The snapshot's tick carries the market's current time.
        TickRecord t{};
        t.Time = md->Now;
        t.Price = q->Last;
        t.Volume = q->Volume;
        t.Amount = q->Amount;
        AppendTick(t);
    }
    if (TickMode && TickCount > 0) {
        // The earlier ticks end where the day shown begins: a history file that
        // runs into that day (the day's own ticks, or a last session shown after
        // the market's date has moved on) would show the day twice.
        int before = 0;
        // Counts history points dated before today's first tick; Records is taken as ordered by
        // time for this to hold.
        while (before < HistoryCount && ComparePackedDate(Records[before].Time, Ticks[0].Time) < 0)
            ++before;
        HistoryCount = before;
    }
    if (TickMode && HistoryWanted && WindowSize > 0) {
        // Only the newest earlier ticks that fill the window with today's.
        const int keep = std::clamp(WindowSize - TickCount, 0, int(HistoryCount));
        const int drop = HistoryCount - keep;
        if (drop > 0) {
            std::memmove(static_cast<void *>(Records), Records + drop, size_t(keep) * sizeof(KLineRecord));
            HistoryCount = keep;
        }
    }
    // Previous close first, then the first tick's price, then the divisor; the min keeps a large
    // unsigned price from turning negative in int.
    BasePriceInteger = q && q->PrevClose ? int(std::min<uint32_t>(q->PrevClose, INT32_MAX))
                       : TickCount > 0 && Ticks[0].Price ? int(std::min<uint32_t>(Ticks[0].Price, INT32_MAX))
                                                        : int(PriceDivisor);
    BuildPoints();
    return true;
}

bool TDynIndex::AppendTick(const TickRecord &tick)
{
    if (!Ticks)
        return false;
    // The buffer grows by half (at least 1024 records) up to MaxTickBuffer; for example 20000
    // records grow to 30000.
    if (TickCount >= TickRoom()) {
        int room = TickRoom();
        if (room < MaxTickBuffer) {
            int grown = std::min(MaxTickBuffer, std::max(room + room / 2, room + 1024));
            auto *bigger = static_cast<TickRecord *>(EMemAlloc(size_t(grown) * sizeof(TickRecord)));
            // When the allocation fails the old buffer is kept and the drop below makes room
            // instead.
            if (bigger) {
                std::memcpy(static_cast<void *>(bigger), Ticks, size_t(TickCount) * sizeof(TickRecord));
                EMemFree(Ticks);
                Ticks = bigger;
            }
        }
        if (TickCount >= TickRoom()) {
            // The buffer is at its bound: the oldest tick gives way.
            if (TickCount < 1)
                return false;
            std::memmove(static_cast<void *>(Ticks), Ticks + 1, size_t(TickCount - 1) * sizeof(TickRecord));
            --TickCount;
        }
    }
    Ticks[TickCount++] = tick;
    return true;
}

void TDynIndex::BuildPoints()
{
    RecordCount = 0;
    TMarketData *md = Market();
    const RealQuoteRecord *q = Quote();
    // BuildPoints needs a quote for its range checks, so without one no points are built at all.
    if (!md || !q || !Ticks || !Records)
        return;
    const uint32_t firstPrice = q->PrevClose ? q->PrevClose : uint32_t(std::max(PriceDivisor, 1.0f));
    for (int i = 0; i < TickCount; ++i) {
        TickRecord &t = Ticks[i];
        const TickRecord *before = i > 0 ? &Ticks[i - 1] : nullptr;
        // Ticks are corrected in place: a zero price or one outside the day's high/low takes the
        // previous tick's price.
        if (t.Price == 0 || (q->High && t.Price > q->High) || (q->Low && t.Price < q->Low))
            t.Price = before ? before->Price : firstPrice;
        const float volumeBefore = before ? before->Volume : 0.0f;
        // Cumulative volume must not fall or exceed the quote's total; a tick that breaks this
        // repeats the volume before it.
        if (!IsCleanNumber(t.Volume) || (q->Volume > 1e-15f && t.Volume > q->Volume) ||
            (before && t.Volume < volumeBefore))
            t.Volume = volumeBefore;
        // Only market type 1 holds its amount to the same running-total rules; elsewhere only
        // non-finite amounts are replaced.
        if (MarketType == 1) {
            const float amountBefore = before ? before->Amount : 0.0f;
            if (!IsCleanNumber(t.Amount) || (q->Amount > 1e-15f && t.Amount > q->Amount) ||
                (before && t.Amount < amountBefore))
                t.Amount = amountBefore;
        } else if (!IsCleanNumber(t.Amount)) {
            t.Amount = before ? before->Amount : 0.0f;
        }
    }
    if (TickCount == 0)
        return;
    // Records holds PointCapacity + 300 points, so today's points may fill only what history
    // leaves of it.
    const int room = PointCapacity + 300 - HistoryCount;
    if (!TickMode) {
        // Points the trend does not fill (the last one's volume) start at zero.
        const int cls = ClassOf(*md);
        // Clears one point per trading minute plus one, the slots the trend builder may leave
        // unwritten.
        const int minutes = std::clamp(md->TotalTradingMinutes(cls) + 1, 0, room);
        std::memset(static_cast<void *>(Records + HistoryCount), 0, size_t(minutes) * sizeof(KLineRecord));
        RecordCount = std::max(md->BuildTrendFromTicks(Stock, Ticks, Records + HistoryCount, TickCount, room), 0);
        return;
    }
    // The oldest of today's ticks give way so that history and today fit.
    const int keep = std::min(TickCount, std::max(PointCapacity - HistoryCount, 0));
    const int first = TickCount - keep;
    for (int k = 0; k < keep; ++k) {
        const TickRecord &t = Ticks[first + k];
        KLineRecord &p = Records[HistoryCount + k];
        p = KLineRecord{};
        p.Time = t.Time;
        p.Close = t.Price;
        p.Amount = t.Amount;
        // Each point's volume is the rise over the tick before; the first kept point, and any
        // point where volume does not rise, stays at 0.
        if (k > 0 && t.Volume > Ticks[first + k - 1].Volume)
            p.Volume = t.Volume - Ticks[first + k - 1].Volume;
    }
    RecordCount = keep;
}

bool TDynIndex::Compute()
{
    TMarketData *md = Market();
    const StockStaticRecord *s = TDataIO::GetStock(Stock);
    if (!md || !s)
        return false;
    const int cls = ClassOf(*md);
    // A class flagged as an index gets no average line, and also changes the last fallback for
    // BaseValue.
    const bool indexClass = cls >= 0 && cls < md->Info.ClassCount && md->Info.Classes[cls].IsIndex;
    AverageWanted = PaneMode == 0 && !TickMode && !indexClass && MarketType != 3;
    Computed = 0;
    // With Refresh set the caller has already rebuilt the points, so no reload happens; the flag
    // is cleared either way.
    if (!Refresh && !LoadIntradayData()) {
        Refresh = 0;
        return false;
    }
    Computed = 1;
    Refresh = 0;

    const int n = std::min(PointTotal(), LineCapacity);
    // No value after the last point, through the class minutes + 1.
    const int end = std::clamp(std::max(ClassMinutes + 2, n), 0, LineCapacity);
    for (int k = 0; k < LineCount; ++k)
        if (Lines[k])
            std::fill(Lines[k] + n, Lines[k] + end, NoValue);
    float *line0 = Lines[0], *line1 = Lines[1];
    if (!line0)
        return true;
    const RealQuoteRecord *q = Quote();
    const float divisor = PriceDivisor;
    if (PaneMode == 0) {
        BaseValue = q && q->PrevClose ? float(q->PrevClose) / divisor : 0.0f;
        if (BaseValue == 0) {
            // Without a previous close, the base is the last earlier point's close, else today's
            // first close, else a fixed fallback.
            if (HistoryCount > 0)
                BaseValue = float(Records[HistoryCount - 1].Close) / divisor;
            else if (n > 0 && Records[0].Close > 0)
                BaseValue = float(Records[0].Close) / divisor;
            else
                BaseValue = indexClass ? divisor : 1.0f;
        }
        float amounts = 0, volumes = 0;
        for (int i = 0; i < n; ++i) {
            const float price = float(Records[i].Close) / divisor;
            line0[i] = price;
            if (!AverageWanted || !line1)
                continue;
            const float volume = Records[i].Volume;
            // The average is amount-weighted: prices 10 and 11 with volumes 100 and 300 give (1000
            // + 3300) / 400 = 10.75.
            if (volume > 0) {
                amounts += price * volume;
                volumes += volume;
                line1[i] = amounts / volumes;
            } else {
                // A point without volume repeats the last average, or starts from its own price or
                // the base value.
                line1[i] = i > 0 ? line1[i - 1] : price > 0 ? price : BaseValue;
            }
        }
        if (!AverageWanted && line1)
            std::fill(line1, line1 + n, NoValue);
    } else if (PaneMode == 1) {
        const float unit = float(s->VolumeUnit);
        for (int i = 0; i < n; ++i)
            line0[i] = unit != 0 ? Records[i].Volume / unit : Records[i].Volume;
    } else {
        // Filled from the end, so a point without amount takes the next point's value; a trailing
        // run without amount stays NoValue.
        for (int i = n - 1; i >= 0; --i)
            line0[i] = Records[i].Amount > 1e-10f ? Records[i].Amount : i + 1 < n ? line0[i + 1] : NoValue;
        BaseValue = n > 0 ? line0[0] : 0.0f;
    }
    return true;
}

bool TDynIndex::UpdateLastBar()
{
    TMarketData *md = Market();
    const RealQuoteRecord *q = Quote();
    if (!md || !q || !Ticks)
        return false;
    // An earlier day shown alone takes no live ticks.
    if (!TickMode && HistoryWanted && HistoryCount > 0)
        return true;
    ClassElapsed = md->ElapsedTradingMinutes(md->ClockMinute, ClassOf(*md));
    // In these markets the snapshot is appended on every update, even when volume has not risen.
    const bool liveMarket = MarketType == 3 || (md->Info.Unused0 >= 4 && md->Info.Unused0 <= 6);
    if (TickCount == 0 || Ticks[TickCount - 1].Volume < q->Volume || liveMarket) {
        TickRecord t{};
        t.Time = md->Now;
        t.Price = q->Last;
        t.Volume = q->Volume;
        t.Amount = q->Amount;
        AppendTick(t);
    }
    Refresh = 1;
    BuildPoints();
    const bool ok = Compute();
    // False only when Compute succeeded and the value range moved; a failed Compute or an
    // unchanged range gives true.
    return !(ok && RangeChanged());
}

bool TDynIndex::RangeChanged()
{
    // More points than class minutes counts as a change without checking values.
    if (PointTotal() > ClassMinutes)
        return true;
    float max = ValueMax, min = ValueMin;
    // Values marked out of range leave the span as it is.
    auto widen = [&](float v) {
        if (IsOutOfRangeValue(v))
            return;
        max = std::max(max, v);
        min = std::min(min, v);
    };
    const RealQuoteRecord *q = Quote();
    if (PaneMode == 0 && q) {
        if (q->High)
            widen(float(q->High) / PriceDivisor);
        if (q->Low)
            widen(float(q->Low) / PriceDivisor);
    }
    const int last = PointTotal() - 1;
    // Only the last point of each drawn line is checked, as earlier points were already inside the
    // range.
    for (int k = 0; k < LineCount; ++k)
        if (Styles[k].Style != StyleNone && last >= 0)
            widen(PointValue(k, last));
    const bool moved = max != ValueMax || min != ValueMin;
    ValueMax = max;
    ValueMin = min;
    return moved;
}

void TDynIndex::Layout()
{
    const int n = PointTotal();
    const double width = PlotRect.right - PlotRect.left;
    // The trend shows the whole day at once: the pitch spreads the larger of the point count and
    // class minutes over the width, e.g. 480 px over 240 minutes is 2 px.
    if (!TickMode) {
        VisibleCount = n;
        Capacity = std::max(n, ClassMinutes);
        FirstVisible = 0;
        BarPitch = Capacity > 0 ? width / Capacity : 1.0;
    } else {
        BarPitch = TickPitch > 0 ? TickPitch : 2.0;
        Capacity = std::max(TruncToInt(width / BarPitch), 0);
        // While following the end the page shows the newest points; otherwise the user's scroll
        // position is kept within range.
        if (ScrollToEnd)
            FirstVisible = n > Capacity ? n - Capacity : 0;
        FirstVisible = std::clamp(FirstVisible, 0, n);
        VisibleCount = std::min(n - FirstVisible, Capacity);
        // Following stays on only while the page's last column is the last point.
        ScrollToEnd = n - FirstVisible == Capacity;
    }

    float max = 0, min = 0;
    if (PaneMode != 0) {
        float first = PointValue(0, FirstVisible);
        max = min = IsOutOfRangeValue(first) ? 0.0f : first;
    }
    // The scale is the page's: a point off the page (a spike scrolled past)
    // takes no part in it.
    const int pageEnd = std::min(FirstVisible + VisibleCount, n);
    bool seen = false;
    for (int k = 0; k < LineCount; ++k) {
        if (Styles[k].Style == StyleNone || !Lines[k])
            continue;
        for (int i = FirstVisible; i < pageEnd && i < LineCapacity; ++i) {
            float v = Lines[k][i];
            if (IsOutOfRangeValue(v)) {
                // In the price pane an out-of-range point takes the value before it in the line
                // itself, so later drawing finds no gap there.
                if (PaneMode == 0 && i > FirstVisible)
                    Lines[k][i] = Lines[k][i - 1];
                continue;
            }
            seen = true;
            max = std::max(max, v);
            // A floor at or below zero is replaced by the next value, so the starting 0 does not
            // pin the floor.
            if (v < min || min < 1e-15f)
                min = v;
        }
    }
    if (!TickMode && PaneMode == 0) {
        if (IsNearZero(BaseValue))
            BaseValue = 1.0f;
        // A day without a deal yet (before the open) has no price to span: the
        // previous close stands in the middle of the least span, never at the
        // middle of a span from 0 (a fall of 100 %).
        if (!seen)
            max = min = BaseValue;
        // The range is made symmetric about the base: base 10, max 10.3, min 9.9 gives d 0.3 and a
        // range of 9.7 to 10.3.
        double d = std::max(std::fabs(double(max) - BaseValue), std::fabs(double(min) - BaseValue));
        d = std::max(d, LeastHalfSpan());
        max = float(BaseValue + d);
        min = float(BaseValue - d);
    } else if (PaneMode == 0 && max <= min) {
        // A tick chart of one price (the quote's snapshot alone, or a day that
        // has not moved) has no span of its own: the price sits in the middle
        // of the least span the minute trend gives the stock, never at the
        // foot of a span of 100 that knows nothing of its price scale.
        const double price = n > FirstVisible ? double(max) : IsNearZero(BaseValue) ? 1.0 : double(BaseValue);
        const double d = LeastHalfSpan();
        max = float(price + d);
        min = float(price - d);
    } else {
        // In the volume and amount panes the base value is kept inside the range.
        if (PaneMode != 0 && BaseValue < min)
            min = BaseValue;
        if (max <= min)
            max = min + 100;
    }
    ValueMax = max;
    ValueMin = min;
    double span = double(max) - double(min);
    // A zero span gets scale 1 so that ValueY never divides by it.
    YScale = std::fabs(span) < 1e-10 ? 1.0 : (PlotRect.bottom - PlotRect.top) / span;
}

double TDynIndex::LeastHalfSpan() const
{
    // A half percent of the previous close, and a price step of the stock's
    // decimals for every 60 pixels of the plot.
    const double base = IsNearZero(BaseValue) ? 1.0 : std::fabs(double(BaseValue));
    double step = 1.0;
    for (int k = 0; k < Decimals; ++k)
        step /= 10;
    // Example: base 10, 2 decimals, plot 300 px high gives steps 5 of 0.01, so max(0.05, 0.05) =
    // 0.05.
    const int steps = std::max((PlotRect.bottom - PlotRect.top) / 60, 2);
    return std::max(base * 0.005, steps * step);
}

float TDynIndex::PointValue(int line, int index) const
{
    // Any index outside the points or line capacity, or a line without storage, reads as NoValue.
    if (line < 0 || line >= LineCount || !Lines[line] || index < 0 || index >= PointTotal() || index >= LineCapacity)
        return NoValue;
    return Lines[line][index];
}

int TDynIndex::PointX(int index) const
{
    // The first visible point sits one pitch in from the left: pitch 2 and index FirstVisible + 3
    // give left + 8.
    return PlotRect.left + TruncToInt(BarPitch + (index - FirstVisible) * BarPitch);
}

double TDynIndex::ValueY(double value) const
{
    // ValueMin maps to the plot's bottom; larger values go up.
    return PlotRect.bottom - (value - ValueMin) * YScale;
}

bool TDynIndex::Draw(HDC hdc, const RECT *rect)
{
    if (!rect)
        return false;
    PlotRect = *rect;
    TitleBand = LeftAxis = RightAxis = 0;
    // The 16-pixel title band and each 45-pixel axis are taken only when the rectangle leaves room
    // for them.
    if (PlotRect.bottom - PlotRect.top > 16) {
        TitleBand = 1;
        PlotRect.top += 16;
    }
    if (PlotRect.right - PlotRect.left > AxisWidth) {
        LeftAxis = 1;
        PlotRect.left += AxisWidth;
        if (PlotRect.right - PlotRect.left > 2 * AxisWidth) {
            RightAxis = 1;
            PlotRect.right -= AxisWidth;
        }
    }
    // The layout is kept from the rectangle even when nothing is drawn, so coordinate mapping
    // still sees the current plot.
    if (!Computed)
        return false;
    // Layout must come first: the scale and lines read the range, pitch and page it sets.
    Layout();
    DrawScale(hdc, rect);
    if (PaneMode == 0) {
        if (AverageWanted)
            DrawLine(hdc, 1, 44);
        DrawLine(hdc, 0, 43);
    } else if (PaneMode == 1) {
        DrawSticks(hdc, 0, 32);
    } else {
        DrawLine(hdc, 0, 50);
    }
    return true;
}

void TDynIndex::DrawLine(HDC hdc, int line, int colour)
{
    if (line < 0 || line >= LineCount || !Lines[line])
        return;
    SelectedObject pen(hdc, CreatePen(PS_SOLID, 1, ThemeColor(colour)));
    bool running = false;
    for (int i = FirstVisible; i < FirstVisible + VisibleCount; ++i) {
        float v = PointValue(line, i);
        // A missing value breaks the line, so no segment bridges a gap.
        if (IsOutOfRangeValue(v)) {
            running = false;
            continue;
        }
        int x = PointX(i), y = TruncToInt(ValueY(v));
        if (running)
            LineTo(hdc, x, y);
        else
            MoveToEx(hdc, x, y, nullptr);
        running = true;
    }
}

void TDynIndex::DrawSticks(HDC hdc, int line, int colour)
{
    if (line < 0 || line >= LineCount || !Lines[line])
        return;
    SelectedObject pen(hdc, CreatePen(PS_SOLID, 1, ThemeColor(colour)));
    for (int i = FirstVisible; i < FirstVisible + VisibleCount; ++i) {
        float v = PointValue(line, i);
        if (IsOutOfRangeValue(v))
            continue;
        int x = PointX(i);
        // Each stick runs from the plot's bottom up to the value.
        MoveToEx(hdc, x, PlotRect.bottom, nullptr);
        LineTo(hdc, x, TruncToInt(ValueY(v)));
    }
}

void TDynIndex::DrawScale(HDC hdc, const RECT *rect)
{
    if (!rect)
        return;
    const int height = PlotRect.bottom - PlotRect.top;
    const int h = ThemeFontHeight(5), charWidth = ThemeCharWidth(5);
    SelectedObject font(hdc, CreateThemeFont(5));
    SetTextColor(hdc, ThemeColor(12));
    char text[160];

    if (TitleBand) {
        // The name is copied into a zeroed buffer one byte longer, so it is terminated even when
        // the field is full.
        char name[sizeof Definition.Name + 1] = {};
        std::memcpy(name, Definition.Name, sizeof Definition.Name);
        int length;
        if (PaneMode == 0) {
            length = std::snprintf(text, sizeof text, TickMode ? "闪电%s" : "分时%s", name);
        } else {
            // The name is cut to at most 30 bytes without splitting a GBK character, and drawn
            // only if it fits the plot's width.
            length = GbkCutLength(name, int(std::strlen(name)), 30);
            std::memcpy(text, name, size_t(length));
        }
        length = std::clamp(length, 0, int(sizeof text) - 1);
        if (length * charWidth <= PlotRect.right - PlotRect.left)
            TextOutA(hdc, PlotRect.left + 2, PlotRect.top - 16 + 1, text, length);
    }

    HPEN dotted = CreatePen(PS_DOT, 1, ThemeColor(11));
    HPEN solid = CreatePen(PS_SOLID, 1, ThemeColor(11));
    HPEN thick = CreatePen(PS_SOLID, 2, ThemeColor(11));
    // The original pen is restored before the three pens are deleted at the end, as GDI requires
    // of a selected object.
    HGDIOBJ oldPen = SelectObject(hdc, solid);

    if (height > 0) {
        // The price pane gets two lines per 60 pixels, other panes one per 30, never fewer than 2.
        int lines = PaneMode == 0 ? std::max(2 * (height / 60), 2) : std::max(height / 30, 2);
        const double span = double(ValueMax) - double(ValueMin);
        const double base = std::max(double(BaseValue), 0.001);
        if (PaneMode == 0 && span > 0) {
            // No closer than a price step of the stock's decimals: a narrow
            // range gets fewer lines, not one label four times.
            const double steps = std::floor(span * std::pow(10.0, std::clamp(Decimals, 0, 6)) + 1e-3);
            if (steps < lines)
                lines = std::max(int(steps), 1);
        }
        // Figures wider than the axis keep their whole digits with fewer
        // decimals, or go into 万 and 亿; one that reads as the label above
        // it is left out.
        const int leftRoom = PlotRect.left - 2 - rect->left, rightRoom = rect->right - PlotRect.right - 2;
        auto fit = [&](char *text, size_t size, double value, int decimals, const char *suffix, int room) {
            if (int(std::strlen(text)) * charWidth > room)
                std::snprintf(text, size, "%s", AxisFigure(value, decimals, suffix, room, charWidth).c_str());
        };
        int lastLabel = INT32_MAX;
        std::string lastLeft, lastRight;
        for (int i = 1; i <= lines; ++i) {
            double value = ValueMin + i * span / lines;
            // In the trend price pane the middle line is placed on the base value.
            if (!TickMode && PaneMode == 0 && 2 * i == lines)
                value = BaseValue;
            const int y = TruncToInt(ValueY(value));
            SelectObject(hdc, solid);
            MoveToEx(hdc, PlotRect.left, y, nullptr);
            LineTo(hdc, PlotRect.right, y);
            // The grid line is still drawn; only its label is left out when within 10 pixels of
            // the last label or 5 of the plot's edges.
            if (lastLabel - y < 10 || y < PlotRect.top + 5 || y > PlotRect.bottom - 5)
                continue;
            char left[64], right[64];
            if (PaneMode == 0) {
                char format[16];
                std::snprintf(format, sizeof format, "%%6.%df", Decimals);
                std::snprintf(left, sizeof left, format, value);
                fit(left, sizeof left, value, Decimals, "", leftRoom);
                const double percent = (value - BaseValue) * 100 / base;
                std::snprintf(right, sizeof right, "%+-.2f%%", percent);
                fit(right, sizeof right, percent, 2, "%", rightRoom);
            } else if (PaneMode == 2) {
                std::snprintf(left, sizeof left, "%6.0f", value);
                fit(left, sizeof left, value, 0, "", leftRoom);
                std::snprintf(right, sizeof right, "%-6.0f", value);
                fit(right, sizeof right, value, 0, "", rightRoom);
            } else {
                const double whole = TruncToInt(value);
                std::snprintf(left, sizeof left, "%6ld", long(whole));
                fit(left, sizeof left, whole, 0, "", leftRoom);
                // The volume pane's right labels show the position within the span, not a change
                // from the base.
                const double percent = span > 0 ? (value - ValueMin) * 100 / span : 0.0;
                std::snprintf(right, sizeof right, "%-.0f%%", percent);
                fit(right, sizeof right, percent, 0, "%", rightRoom);
            }
            const bool newLeft = LeftAxis && left != lastLeft && left[0];
            const bool newRight = RightAxis && right != lastRight && right[0];
            if (!newLeft && !newRight)
                continue;
            lastLabel = y;
            if (PaneMode == 0)
                SetTextColor(hdc, ThemeColor(value > BaseValue ? 20 : value < BaseValue ? 18 : 19));
            if (newLeft) {
                int n = int(std::strlen(left));
                TextOutA(hdc, PlotRect.left - 2 - n * charWidth, y - h / 2, left, n);
                lastLeft = left;
            }
            if (newRight) {
                TextOutA(hdc, PlotRect.right + 2, y - h / 2, right, int(std::strlen(right)));
                lastRight = right;
            }
        }
    }

    TMarketData *md = Market();
    if (md && !TickMode) {
        const int cls = ClassOf(*md);
        int marks = 0;
        for (int m = 0; m < Capacity; ++m) {
            // A vertical mark at each trading minute whose clock time is on a half hour; the first
            // such mark is skipped and the rest alternate dotted and solid.
            if (md->TradingMinuteToClock(m, cls) % 30 != 0)
                continue;
            if (marks++ == 0)
                continue;
            SelectObject(hdc, marks % 2 ? solid : dotted);
            const int x = PointX(m);
            MoveToEx(hdc, x, PlotRect.top, nullptr);
            LineTo(hdc, x, PlotRect.bottom);
        }
    } else if (HistoryCount > 0) {
        SelectObject(hdc, solid);
        for (int i = FirstVisible + 1; i < FirstVisible + VisibleCount; ++i) {
            // In tick mode with history a vertical line marks each change of day on the page.
            if (IsSameDay(Records[i].Time, Records[i - 1].Time))
                continue;
            const int x = PointX(i);
            MoveToEx(hdc, x, PlotRect.top, nullptr);
            LineTo(hdc, x, PlotRect.bottom);
        }
    }

    SelectObject(hdc, solid);
    if (LeftAxis) {
        MoveToEx(hdc, PlotRect.left, PlotRect.top, nullptr);
        LineTo(hdc, PlotRect.left, PlotRect.bottom);
    }
    if (RightAxis) {
        MoveToEx(hdc, PlotRect.right, PlotRect.top, nullptr);
        LineTo(hdc, PlotRect.right, PlotRect.bottom);
    }
    // The base line is drawn only when it falls inside the plot, thicker in the price pane.
    const int baseY = TruncToInt(ValueY(BaseValue));
    if (baseY >= PlotRect.top && baseY <= PlotRect.bottom) {
        SelectObject(hdc, PaneMode == 0 ? thick : solid);
        MoveToEx(hdc, PlotRect.left, baseY, nullptr);
        LineTo(hdc, PlotRect.right, baseY);
    }
    SelectObject(hdc, oldPen);
    DeleteObject(dotted);
    DeleteObject(solid);
    DeleteObject(thick);
}

void TDynIndex::DrawTimeAxis(HDC hdc, const RECT *rect)
{
    TMarketData *md = Market();
    if (!rect || !md || !Computed)
        return;
    const int cls = ClassOf(*md);
    const int h = ThemeFontHeight(6);
    const double room = 2.5 * h;
    SelectedObject font(hdc, CreateThemeFont(6));
    SetTextColor(hdc, ThemeColor(29));
    // A mark is labelled 2.5 font heights from the previous label and from the
    // right edge; where the font's digits are wider than half its height, the
    // label's own width decides: it must end inside the axis and leave a gap of
    // half a height after the previous label, so that no two labels run together.
    double lastX = -1e9;
    double lastEnd = -1e9;
    auto label = [&](int x, int clock) {
        if (x - lastX < room || rect->right - x < room)
            return;
        int hour = clock / 60;
        ShiftHourByZone(StockMarket(Stock), cls, hour);
        char text[16];
        // The hour is shifted into the zone and wrapped into 0 to 23, also when the shift made it
        // negative.
        int n = std::snprintf(text, sizeof text, "%02d:%02d", ((hour % 24) + 24) % 24, clock % 60);
        SIZE extent{};
        GetTextExtentPoint32A(hdc, text, n, &extent);
        // Example: font height 12 gives room 30 px between label starts and a 6 px gap after the
        // previous label's end.
        if (x < lastEnd + h / 2 || x + extent.cx > rect->right)
            return;
        TextOutA(hdc, x, rect->top + 2, text, n);
        lastX = x;
        lastEnd = x + extent.cx;
    };
    if (!TickMode) {
        for (int m = 0; m < Capacity; ++m) {
            int clock = md->TradingMinuteToClock(m, cls);
            if (clock % 30 == 0)
                label(PointX(m), clock);
        }
        return;
    }
    int lastClock = -1;
    for (int i = FirstVisible; i < FirstVisible + VisibleCount; ++i) {
        int clock = PackedHour(Records[i].Time) * 60 + PackedMinute(Records[i].Time);
        // In tick mode only the first tick of each half-hour clock minute is labelled, not every
        // tick in it.
        if (clock % 30 == 0 && clock != lastClock)
            label(PointX(i), clock);
        lastClock = clock;
    }
}

int TDynIndex::XToRecord(int &x, bool snap)
{
    const int n = PointTotal();
    int index = -1;
    if (BarPitch > 0) {
        // Inverse of PointX rounded to the nearest column: left 45, pitch 2, x 53 gives floor(3 +
        // 0.5) = column 3.
        int k = int(std::floor((x - PlotRect.left - BarPitch) / BarPitch + 0.5));
        // A position past the page maps to the last visible point; one before it stays -1.
        if (k >= VisibleCount)
            index = FirstVisible + VisibleCount - 1;
        else if (k >= 0)
            index = FirstVisible + k;
    }
    if (!snap)
        return index >= 0 && index < n ? index : -1;
    // When snapping, a miss becomes the first visible point and x is moved onto the chosen point.
    if (index < 0)
        index = FirstVisible;
    if (index >= n)
        index = n - 1;
    if (index >= 0)
        x = PointX(index);
    return index;
}

bool TDynIndex::PointToValue(POINT point, int &record, PackedDateTime &dateTime, float &value)
{
    int x = point.x;
    record = XToRecord(x, false);
    if (record < 0 || record >= PointTotal() || !Records)
        return false;
    dateTime = Records[record].Time;
    // Inverse of ValueY; a zero scale gives 0.
    value = std::fabs(YScale) < 1e-10 ? 0.0f : float((PlotRect.bottom - point.y) / YScale + ValueMin);
    return true;
}

RECT TDynIndex::DrawCursorTitle(HDC, int)
{
    return RECT{};
}

void TDynIndex::RecordToPoint(int &x, int &, int &index)
{
    // The index is held within the points, then within the page, then no earlier than its first
    // point.
    index = std::min(index, PointTotal() - 1);
    index = std::min(index, FirstVisible + Capacity - 1);
    index = std::max(index, FirstVisible);
    x = PointX(index);
}
