/*
 * Reads a market's bar and tick files, each named data\<market dir>\<folder>\<code>.<ext> under
 * DataRoot, and joins today's live data to them. ReadBars reads the 1-minute, 5-minute or day file
 * through TMarketData::ReadBarFile into the shared bar buffer from TUtilData. ReadBarFile can
 * append today's bars, built from the tick file and the quote. AggregateBars then merges the bars
 * into the caller's period. Today's minute bars come from BuildMin1FromTicks and
 * BuildMin5FromTicks, which read the tick file through a four-slot cache kept across calls
 * (TicksSoFar). Buffer capacity is always taken from EMemSize, so any buffer handed in must be an
 * EMemAlloc block.
 */
#include "lumon/core/History.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/FlatFile.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/UtilData.h"

namespace {

// Kept as int because file offsets below are computed as record index times size in int.
constexpr int BarSize = int(sizeof(KLineRecord));
constexpr int TickSize = int(sizeof(TickRecord));
// Clock minutes a tick can carry: hour field up to 31, minute up to 63.
constexpr int ClockSpan = 2048;

// Null both for an index past the table's count and for one past MaxMarkets, so callers need only
// a null check.
TMarketData *MarketAt(int m)
{
    return m >= 0 && m < MarketTable.Count && m < MaxMarkets ? MarketTable.Markets[m] : nullptr;
}

// Records of `size` bytes that an EMemAlloc block holds.
int RecordsIn(const void *block, int size)
{
    // Capacity comes from the block's allocated size, not from what was asked for. For example, a
    // 1000-byte block of 36-byte records holds 27. A null block gives 0, and a huge block is
    // clamped to INT_MAX.
    size_t n = block ? EMemSize(block) / size_t(size) : 0;
    return n > size_t(INT_MAX) ? INT_MAX : int(n);
}

// Makes `buffer` an EMemAlloc block of at least `records` records, keeping none
// of its contents when it has to be replaced.
template <typename T>
bool EnsureRecords(T *&buffer, int records)
{
    // An existing buffer large enough is kept as is. Otherwise it is freed and the caller's
    // pointer takes EMemAlloc's result, so on failure the old contents are gone as well.
    if (buffer && EMemSize(buffer) >= size_t(records) * sizeof(T))
        return true;
    EMemFree(buffer);
    buffer = static_cast<T *>(EMemAlloc(size_t(records) * sizeof(T)));
    return buffer != nullptr;
}

} // namespace

bool DataFilePath(char *path, size_t size, const TMarketData &market, const char *folder, const char *code,
                  const char *ext)
{
    // The code is checked before formatting, so it cannot step out of the folder; snprintf
    // truncates at size.
    if (!code || !IsFileCode(code))
        return false;
    std::snprintf(path, size, "%sdata\\%s\\%s\\%s.%s", DataRoot, market.Info.Dir, folder, code, ext);
    return true;
}

namespace {

void StockCode(const TMarketData &market, int stock, char (&code)[8])
{
    // The code field is seven bytes that need not end in a terminator, so exactly seven are copied
    // and then terminated.
    std::memcpy(code, market.Statics[stock].Code, 7);
    code[7] = 0;
}

bool HasStock(const TMarketData &market, int stock)
{
    // Every index into Statics or Quotes in this file follows this check.
    return market.Statics && market.Quotes && stock >= 0 && stock < market.StockCount;
}

// The records of a stock's tick file; -1 when it does not open.
int OpenTickFile(const TMarketData &market, int stock, const char *ext, int &records)
{
    // The record count is the file size divided by TickSize, so a trailing partial record is
    // ignored. It stays 0 when the open fails, which is signalled by a handle below 1.
    records = 0;
    if (!HasStock(market, stock))
        return -1;
    char code[8], path[700];
    StockCode(market, stock, code);
    if (!DataFilePath(path, sizeof path, market, "tick", code, ext))
        return -1;
    int h = FileOpen(path, "rb");
    if (h >= 1)
        records = FileGetSize(h) / TickSize;
    return h;
}

// Reads the last n records of the file (all when there are fewer).
int ReadTickRecords(const TMarketData &market, int stock, const char *ext, TickRecord *buffer, int &n)
{
    // Returns 1 once the file opens even if the seek or read fails; n is then 0. Example: 500
    // records and n 200 read records 300..499, while a negative n reads nothing.
    int records;
    int h = OpenTickFile(market, stock, ext, records);
    if (h < 1) {
        n = 0;
        return 0;
    }
    int want = std::max(0, std::min(n, records));
    const int first = records - want;
    n = buffer && want > 0 && FileSeek(h, first * TickSize, 0) == first * TickSize
            ? FileRead(h, buffer, TickSize, want) / TickSize
            : 0;
    FileClose(h);
    return 1;
}

int TickClock(PackedDateTime t)
{
    // Minutes since midnight, e.g. 9:31 gives 571; per ClockSpan, always below 2048.
    return PackedHour(t) * 60 + PackedMinute(t);
}

PackedDateTime AtClock(PackedDateTime date, int clock)
{
    // The date part comes from `date`, and the clock is split back into hour and minute, so 571
    // gives 9:31.
    return MakePackedDateTime(PackedYear(date), PackedMonth(date), PackedDay(date), clock / 60, clock % 60);
}

void Widen(KLineRecord &bar, uint32_t price)
{
    if (price > bar.High)
        bar.High = price;
    if (price < bar.Low)
        bar.Low = price;
}

// Open interest compared as an integer: zero for |x| < 1 (and for NaN).
bool IsZeroInterest(float x)
{
    // NaN fails both comparisons and so counts as zero, as does 0.5.
    return !(x >= 1.0f || x <= -1.0f);
}

// The day bar of today from the quote. The two counts carry an index's advances
// and declines (the 16-bit values at bytes 42 and 44 of its quote); for other
// classes the 32-bit value there is the settlement price of class 4 and 0
// otherwise.
void FillDayBar(const TMarketData &market, int stock, KLineRecord &bar)
{
    const RealQuoteRecord &q = market.Quotes[stock];
    int cls = market.GetStockClass(stock);
    bar.Time = market.Now;
    bar.Close = q.Last;
    bar.Open = q.Open;
    bar.High = q.High;
    bar.Low = q.Low;
    bar.Volume = q.Volume;
    bar.Amount = q.Amount;
    // A class number at or past ClassCount is treated as a non-index class.
    if (cls < market.Info.ClassCount && market.Info.Classes[cls].IsIndex) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(&q);
        std::memcpy(&bar.Advances, bytes + 42, 2);
        std::memcpy(&bar.Declines, bytes + 44, 2);
    } else {
        uint32_t word = cls == 4 ? q.Settlement : 0;
        // Four bytes are written starting at Advances, whatever its own width.
        std::memcpy(&bar.Advances, &word, 4);
    }
}

// Today's ticks of recently built stocks, kept so that a build reads only what
// was appended to the tick file since the last one. A file that shrank or whose
// first or last known record changed is read again whole.
struct TickTail {
    // Market and Stock start at -1, so an unused slot never matches a lookup.
    int Market = -1;
    int Stock = -1;
    // An EMemAlloc block owned by the slot; it is replaced only when it must grow, and its size
    // may exceed Count records.
    TickRecord *Ticks = nullptr;
    int Count = 0;
};
// Slots are handed out in turn through nextTickTail. A fifth stock takes the slot assigned longest
// ago, resets its Count and reuses its buffer. The state is shared by all callers with no lock
// shown.
TickTail tickTails[4];
int nextTickTail;

// False on a failed seek or read too, which makes the caller reread the file whole.
bool SameRecordAt(int h, int index, const TickRecord &known)
{
    TickRecord r;
    return FileSeek(h, index * TickSize, 0) == index * TickSize && FileRead(h, &r, TickSize, 1) == TickSize &&
           std::memcmp(&r, &known, sizeof r) == 0;
}

// The result refers to a cache slot, so it stays valid only until the next call for another stock
// reuses that slot.
const TickTail &TicksSoFar(const TMarketData &market, int stock)
{
    TickTail *tail = nullptr;
    for (TickTail &t : tickTails)
        if (t.Market == market.Index && t.Stock == stock)
            tail = &t;
    if (!tail) {
        tail = &tickTails[nextTickTail];
        nextTickTail = (nextTickTail + 1) % 4;
        tail->Market = market.Index;
        tail->Stock = stock;
        tail->Count = 0;
    }
    int records;
    int h = OpenTickFile(market, stock, "tik", records);
    if (h < 1) {
        tail->Count = 0;
        return *tail;
    }
    // A file of more records than are read is read from its last ones, whole
    // each time.
    const int first = records > TDataIO::MaxTicksRead ? records - TDataIO::MaxTicksRead : 0;
    records -= first;
    // Cached records are reused only while the file is read from its start. Example: 300 cached,
    // 350 on file, and records 0 and 299 still match, so only records 300..349 are read.
    int known = first > 0 ? 0 : tail->Count;
    if (known > records || (known > 0 && (!SameRecordAt(h, 0, tail->Ticks[0]) ||
                                          !SameRecordAt(h, known - 1, tail->Ticks[known - 1]))))
        known = 0;
    // The new block gets 1024 spare records so that a few new ticks do not force another
    // allocation. Only the part that is still valid is copied across.
    if (RecordsIn(tail->Ticks, TickSize) < records) {
        auto *bigger = static_cast<TickRecord *>(EMemAlloc(size_t(records + 1024) * TickSize));
        // On failure the old block stays with the slot but is marked empty.
        if (!bigger) {
            FileClose(h);
            tail->Count = 0;
            return *tail;
        }
        if (known > 0)
            std::memcpy(static_cast<void *>(bigger), tail->Ticks, size_t(known) * TickSize);
        EMemFree(tail->Ticks);
        tail->Ticks = bigger;
    }
    int added = 0;
    // `known` counts from the window's start, so the file position adds `first` back.
    const int from = first + known;
    if (records > known && FileSeek(h, from * TickSize, 0) == from * TickSize)
        added = FileRead(h, tail->Ticks + known, TickSize, records - known) / TickSize;
    // A short read leaves Count at what actually arrived.
    tail->Count = known + added;
    FileClose(h);
    return *tail;
}

// Today's 1-minute bars of a stock from its ticks and quote, at most n.
void BuildMinuteBars(const TMarketData &market, int stock, const TickRecord *ticks, int tickCount,
                     KLineRecord *bars, int &n)
{
    int cls = market.GetStockClass(stock);
    // At most one bar per trading minute of the class. The returned n is the number of bars up to
    // the last with data or the current minute, not `size`.
    int size = std::min(n, market.TotalTradingMinutes(cls));
    if (size <= 0 || !bars) {
        n = 0;
        return;
    }
    PackedDateTime date = tickCount > 0 ? ticks[0].Time : market.TradingDate;
    for (int j = 0; j < size; ++j) {
        bars[j] = KLineRecord{};
        // Bar j is stamped with the clock of trading minute j + 1.
        bars[j].Time = AtClock(date, market.TradingMinuteToClock(j + 1, cls));
    }

    // The bar of each clock minute: the elapsed trading minutes less one.
    int16_t barOfClock[ClockSpan];
    // Covers every clock minute a tick can carry, so the lookup below needs no range check.
    // Minutes before the open (elapsed 0) map to bar 0.
    for (int t = 0; t < ClockSpan; ++t) {
        int e = market.ElapsedTradingMinutes(t, cls);
        barOfClock[t] = int16_t(e > 0 ? e - 1 : 0);
    }

    int count = 0;
    for (int i = 0; i < tickCount; ++i) {
        const TickRecord &tick = ticks[i];
        int j = barOfClock[TickClock(tick.Time)];
        if (j >= size)
            continue;
        count = std::max(count, j + 1);
        KLineRecord &bar = bars[j];
        // An Open of 0 marks a bar that has had no price yet.
        if (!bar.Open)
            bar.Open = bar.High = bar.Low = tick.Price;
        bar.Close = tick.Price;
        Widen(bar, tick.Price);
        // The tick's volume and amount are cumulative for the day; the last tick of the minute
        // wins, and the values are differenced at the end.
        bar.Volume = tick.Volume;
        bar.Amount = tick.Amount;
    }

    const RealQuoteRecord &quote = market.Quotes[stock];
    // The quote is folded into the bar of the current clock minute. Count then ends at that bar,
    // even when ticks reached a later one.
    int now = barOfClock[std::min<int>(market.ClockMinute, ClockSpan - 1)];
    if (quote.Last > 0 && now < size) {
        KLineRecord &bar = bars[now];
        if (bar.Open) {
            bar.Close = quote.Last;
            Widen(bar, quote.Last);
        } else {
            bar.Open = bar.High = bar.Low = bar.Close = quote.Last;
        }
        if (tickCount > 0) {
            bar.Volume = ticks[tickCount - 1].Volume;
            bar.Amount = ticks[tickCount - 1].Amount;
        }
        count = now + 1;
    }
    if (!bars[0].Open) {
        // A fixed price of 1000 is used when there is neither data nor a previous close.
        uint32_t price = quote.PrevClose ? quote.PrevClose : 1000;
        bars[0].Open = bars[0].High = bars[0].Low = bars[0].Close = price;
    }

    // Empty minutes carry the previous close; cumulative figures never fall.
    bool turnover = market.Info.Type == 1;
    for (int j = 1; j < count; ++j) {
        KLineRecord &bar = bars[j];
        const KLineRecord &prev = bars[j - 1];
        if (!bar.Open)
            bar.Open = bar.High = bar.Low = bar.Close = prev.Close;
        if (bar.Volume < prev.Volume)
            bar.Volume = prev.Volume;
        if (turnover && bar.Amount < prev.Amount)
            bar.Amount = prev.Amount;
    }
    if (!turnover && count > 0) {
        int from = 1;
        // Example: amounts 0, 0, 5, 0 give k 2, so bars 0 and 1 take 5 and bar 3 copies bar 2.
        // When all are zero, nothing is copied.
        if (!(bars[0].Amount >= 1.0f)) {
            int k = 1;
            while (k < count && IsZeroInterest(bars[k].Amount))
                ++k;
            for (int i = 0; i < k && k < count; ++i)
                bars[i].Amount = bars[k].Amount;
            from = k + 1;
        }
        for (int j = from; j < count; ++j)
            if (IsZeroInterest(bars[j].Amount))
                bars[j].Amount = bars[j - 1].Amount;
    }
    // Walking backward means each subtraction still sees the previous bar's cumulative value.
    // Example: volumes 100, 150, 150, 170 become 100, 50, 0, 20. Bar 0 keeps its cumulative
    // figure.
    for (int j = count - 1; j >= 1; --j) {
        float volume = bars[j].Volume - bars[j - 1].Volume;
        bars[j].Volume = volume > 0 ? volume : 0;
        if (turnover) {
            float amount = bars[j].Amount - bars[j - 1].Amount;
            bars[j].Amount = amount > 0 ? amount : 0;
        }
    }
    n = count;
}

} // namespace

// Periods 0, 1, 4 and 8 are copied unchanged, and the rest are grouped. `out` needs room for
// `count` bars, because a grouping can keep every bar apart.
void AggregateBars(int period, const KLineRecord *raw, int count, KLineRecord *out, int &outCount, int marketType)
{
    outCount = 0;
    if (!raw || !out || count <= 0)
        return;
    if (period == 0 || period == 1 || period == 4 || period == 8) {
        std::memcpy(static_cast<void *>(out), raw, size_t(count) * BarSize);
        outCount = count;
        return;
    }
    int group;
    switch (period) {
    case 2:
    case 5:
        group = 3;
        break;
    case 3:
        // Example: Cycmins 15 gives groups of 3 input bars; below 5 each bar stands alone.
        group = Cycmins < 5 ? 1 : Cycmins / 5;
        break;
    case 6:
        group = 6;
        break;
    case 7:
        group = 12;
        break;
    default:
        group = Cycdays < 1 ? 1 : Cycdays;
        break;
    }

    // Volume and Amount start at zero because raw[0] always belongs to its own group on the first
    // pass and is added in then.
    KLineRecord bar = raw[0];
    bar.Volume = 0;
    bar.Amount = 0;
    int merged = 0;
    // The week of the bar in progress, from its Sunday to its Saturday: a date
    // between them needs no weekday arithmetic.
    PackedDateTime weekEnd = 0, weekStart = 0;
    auto startWeek = [&](PackedDateTime t) {
        weekEnd = WeekEndDay(t);
        weekStart = weekEnd;
        for (int d = 0; d < 6; ++d)
            weekStart = PrevDay(weekStart);
    };
    if (period == 9)
        startWeek(bar.Time);
    for (int i = 0; i < count; ++i) {
        const KLineRecord &r = raw[i];
        bool belongs;
        switch (period) {
        case 9:
            // Dates inside the Sunday-to-Saturday range match directly; any other date joins only
            // when its own week end is the same day.
            belongs = (ComparePackedDate(r.Time, weekStart) >= 0 && ComparePackedDate(r.Time, weekEnd) <= 0) ||
                      IsSameDay(WeekEndDay(r.Time), weekEnd);
            break;
        case 10:
            belongs = IsSameMonth(bar.Time, r.Time);
            break;
        case 11:
            belongs = IsSameQuarter(bar.Time, r.Time);
            break;
        case 2:
        case 3:
        case 5:
        case 6:
        case 7:
            // Intraday periods never merge bars of different days, even when the group is not yet
            // full.
            belongs = IsSameDay(bar.Time, r.Time) && merged < group;
            break;
        default:
            belongs = merged < group;
            break;
        }
        if (belongs) {
            bar.Time = r.Time;
            bar.Close = r.Close;
            if (r.High > bar.High)
                bar.High = r.High;
            if (r.Low < bar.Low)
                bar.Low = r.Low;
            bar.Volume += r.Volume;
            // Amount is summed for market type 1; otherwise the group keeps its last member's.
            bar.Amount = marketType == 1 ? bar.Amount + r.Amount : r.Amount;
            bar.Advances = r.Advances;
            bar.Declines = r.Declines;
            ++merged;
        } else {
            // The finished bar keeps its first member's Open and its last member's Time and Close.
            // The new bar starts with r's full figures.
            out[outCount++] = bar;
            bar = r;
            merged = 1;
            if (period == 9)
                startWeek(bar.Time);
        }
    }
    // The bar in progress is always emitted, so a nonempty input yields at least one bar.
    out[outCount++] = bar;
}

// Records are 36 bytes, each beginning with its date. The scan runs from the end, so with
// ascending dates the copy is the latest record on or before `date`. Returns 0 when there is none
// or a pointer is null.
int FindRecordOnOrBeforeDate(const void *records, int count, PackedDateTime date, void *out)
{
    const auto *bytes = static_cast<const uint8_t *>(records);
    if (!bytes || !out)
        return 0;
    for (int i = count - 1; i >= 0; --i) {
        PackedDateTime t;
        std::memcpy(&t, bytes + size_t(i) * 36, sizeof t);
        if (ComparePackedDate(t, date) <= 0) {
            std::memcpy(out, bytes + size_t(i) * 36, 36);
            return 1;
        }
    }
    return 0;
}

// Returns 0 only for an unknown kind, a missing code or Statics, or a failed allocation. A missing
// file still returns 1, possibly with today's bars.
int TMarketData::ReadBarFile(KLineRecord *&bars, const char *code, int &count, int kind, int window, int merge)
{
    count = 0;
    const char *folder, *ext;
    switch (kind) {
    case 1:
        folder = "min1", ext = "m1";
        break;
    case 4:
        folder = "min", ext = "min";
        break;
    case 8:
        folder = "day", ext = "day";
        break;
    default:
        return 0;
    }
    // A market without its arrays may also lack a usable folder name.
    if (!code || !Statics)
        return 0;
    // Today's bars follow those read only when they can be merged (the flag set,
    // the stock known, its quote complete). Room is kept for them only then: the
    // class minutes + 16 for the minute files; for the day file today is one bar,
    // which the caller's window (one below its limit) already leaves room for, so
    // a full file yields as many bars as the limit allows.
    int stock = merge ? FindStockByCode(code) : -1;
    bool canMerge = false;
    if (HasStock(*this, stock)) {
        const RealQuoteRecord &q = Quotes[stock];
        canMerge = q.Open && q.High && q.Low && q.Last;
    }
    const int todayRoom = !canMerge ? 0 : kind == 8 ? 1 : MaxTradingMinutes + 16;
    // The day file's window is not reduced, as its comment above says. Example for a minute file
    // with MaxTradingMinutes 240 and merging on: a window of 500 reads at most 244 records.
    const int windowRoom = kind == 8 ? 0 : todayRoom;
    char path[700];
    int h = DataFilePath(path, sizeof path, *this, folder, code, ext) ? FileOpen(path, "rb") : -1;
    int records = 0, read = 0;
    if (h >= 1) {
        records = FileGetSize(h) / BarSize;
        read = records;
        // A window of 0 or less reads the whole file.
        if (window > 0)
            read = std::max(0, std::min(records, window - windowRoom));
    }
    if (!bars) {
        // The room for today's bars is allocated whether or not they are merged.
        bars = static_cast<KLineRecord *>(EMemAlloc(size_t(read + MaxTradingMinutes + 16) * BarSize));
        if (!bars) {
            if (h >= 1)
                FileClose(h);
            return 0;
        }
    }
    // A buffer handed in keeps room for today's bars after those read.
    int capacity = RecordsIn(bars, BarSize);
    read = std::max(0, std::min(read, capacity - todayRoom));
    // When the file did not open, read is 0 and no seek happens.
    if (read > 0 && FileSeek(h, (records - read) * BarSize, 0) >= 0)
        count = FileRead(h, bars, BarSize, read) / BarSize;
    if (h >= 1)
        FileClose(h);

    if (!canMerge)
        return 1;
    // A file whose last bar is already today or later gets nothing appended.
    if (count > 0 && ComparePackedDate(Now, bars[count - 1].Time) <= 0)
        return 1;
    if (count >= capacity)
        return 1;
    if (kind == 8) {
        bars[count] = KLineRecord{};
        FillDayBar(*this, stock, bars[count]);
        ++count;
        return 1;
    }
    int cls = GetStockClass(stock);
    int elapsed = ElapsedTradingMinutes(ClockMinute, cls);
    // Example with 62 elapsed minutes: 63 one-minute bars or 13 five-minute bars, clipped to the
    // space left.
    int n = std::min(kind == 1 ? elapsed + 1 : elapsed / 5 + 1, capacity - count);
    StockId id = MakeStockId(Index, cls, stock);
    if (kind == 1)
        TDataIO::BuildMin1FromTicks(bars + count, id, n);
    else
        TDataIO::BuildMin5FromTicks(bars + count, id, n);
    // The builders lower n to what they actually built.
    count += n;
    return 1;
}

// Minute kinds drop trailing bars dated today or later and rebuild today from the ticks. The day
// kind updates or appends today's bar. Returns 0 when there is no stock, no last price, or no
// room.
int TMarketData::MergeRealTimeBars(KLineRecord *bars, const char *code, int &count, int kind)
{
    if (!bars || !code)
        return 0;
    int stock = FindStockByCode(code);
    if (!HasStock(*this, stock) || !Quotes[stock].Last)
        return 0;
    int capacity = RecordsIn(bars, BarSize);
    count = std::max(0, std::min(count, capacity));
    int cls = GetStockClass(stock);
    if (kind == 1 || kind == 4) {
        int t = count;
        while (t > 0 && ComparePackedDate(bars[t - 1].Time, Now) >= 0)
            --t;
        int total = TotalTradingMinutes(cls);
        // The bound by MaxDataRecords keeps one record spare.
        int n = std::min({MaxDataRecords - t - 1, capacity - t, kind == 1 ? total : total / 5 + 1});
        if (n > 0) {
            StockId id = MakeStockId(Index, cls, stock);
            if (kind == 1)
                TDataIO::BuildMin1FromTicks(bars + t, id, n);
            else
                TDataIO::BuildMin5FromTicks(bars + t, id, n);
        }
        count = t + std::max(n, 0);
        return 1;
    }
    if (kind != 8)
        return 0;
    // A new day bar is appended only when the last bar is before today; otherwise the last bar is
    // refreshed in place.
    if (count == 0 || ComparePackedDate(Now, bars[count - 1].Time) > 0) {
        if (count >= capacity)
            return 0;
        bars[count++] = KLineRecord{};
    }
    FillDayBar(*this, stock, bars[count - 1]);
    return 1;
}

// 0 when the file does not open.
int TMarketData::GetTickCount(int stock) const
{
    int records;
    int h = OpenTickFile(*this, stock, "tik", records);
    if (h >= 1)
        FileClose(h);
    return records;
}

int TMarketData::GetTickHistoryCount(int stock) const
{
    int records;
    int h = OpenTickFile(*this, stock, "tck", records);
    if (h >= 1)
        FileClose(h);
    return records;
}

int TMarketData::ReadTickFile(int stock, TickRecord *buffer, int &n) const
{
    return ReadTickRecords(*this, stock, "tik", buffer, n);
}

int TMarketData::ReadTickHistoryFile(int stock, TickRecord *buffer, int &n) const
{
    return ReadTickRecords(*this, stock, "tck", buffer, n);
}

bool TMarketData::IsTradingDayOpen() const
{
    if (Info.ClassCount == 0 || Info.Classes[0].SessionCount == 0)
        return false;
    // Uses class 0's first session start, and excludes days whose DayOfWeekFromYmd is 0 or 6.
    return ClockMinute >= Info.Classes[0].SessionStart[0] && DayOfWeekFromYmd(PackedToYmd(Now)) % 6 != 0;
}

// One point per trading minute: up to now on an open trading day, else the whole day, at most
// `capacity`. Returns the number of points.
int TMarketData::BuildTrendFromTicks(StockId stock, const TickRecord *ticks, KLineRecord *out, int tickCount,
                                     int capacity)
{
    int index = StockIndex(stock);
    if (!HasStock(*this, index) || !out)
        return 0;
    if (!ticks)
        tickCount = 0;
    int cls = GetStockClass(index);
    int n = IsTradingDayOpen() ? ElapsedTradingMinutes(ClockMinute, cls) + 1 : TotalTradingMinutes(cls);
    n = std::min(n, capacity);
    if (n <= 0)
        return 0;

    PackedDateTime date = tickCount > 0 ? ticks[0].Time : Now;
    // The starting price is the previous close, else the first nonzero tick price, else
    // ScaleDivisor or 1.
    uint32_t price = Quotes[index].PrevClose;
    for (int i = 0; !price && i < tickCount; ++i)
        price = ticks[i].Price;
    if (!price)
        price = Statics[index].ScaleDivisor ? Statics[index].ScaleDivisor : 1;
    int32_t volume = 0;
    float amount = 0;
    int p = 0;
    for (int k = 0; k < n; ++k) {
        int clock = TradingMinuteToClock(k, cls);
        // Ticks of a minute before the point's (out of order, or before the
        // open) are passed over rather than holding up the walk.
        for (; p < tickCount; ++p) {
            int t = TickClock(ticks[p].Time);
            if (t > clock)
                break;
            if (t == clock) {
                price = ticks[p].Price;
                float v = ticks[p].Volume;
                // Converts the float volume to int32_t safely: values too large for it clamp to
                // INT32_MAX, and values below 1 or NaN give 0.
                volume = v >= 2147483520.0f ? INT32_MAX : (v >= 1.0f ? int32_t(v) : 0);
                amount = ticks[p].Amount;
            }
        }
        KLineRecord &point = out[k];
        point.Time = AtClock(date, clock);
        point.Close = price;
        point.Amount = amount;
        // The cumulative volume is parked in the bytes from Advances until the pass below
        // differences it.
        std::memcpy(&point.Advances, &volume, sizeof volume);
    }
    // The volume of minute k is kept at point k - 1; a falling cumulative volume
    // gives 0.
    for (int k = n - 1; k >= 1; --k) {
        int32_t now, before;
        std::memcpy(&now, &out[k].Advances, 4);
        std::memcpy(&before, &out[k - 1].Advances, 4);
        out[k - 1].Volume = now > before ? float(now - before) : 0.0f;
    }
    return n;
}

// Periods 8..12 read the day file, 3..7 the 5-minute file and 1..2 the 1-minute file. Any other
// period reads nothing and returns 0. The server request is sent after the read either way, and
// its answer does not change the result.
int TDataIO::ReadBars(KLineRecord *&bars, int market, const char *code, int &count, int period, int n, int force,
                      int request)
{
    count = 0;
    if (!code)
        return 0;
    auto *work = static_cast<KLineRecord *>(TUtilData::GetBarBuffer());
    TMarketData *md = MarketAt(market);
    if (!work || !md)
        return 0;
    int limit = std::min(n, MaxDataRecords);
    int minutes = md->MaxTradingMinutes;
    // A window below 1 would read the whole file: it reads nothing instead.
    auto window = [](int w) { return w < 1 ? 1 : w; };
    int raw = 0, ok = 0;
    if (period >= 8 && period <= 12)
        ok = md->ReadBarFile(work, code, raw, 8, window(limit - 1), MergeRealTime);
    else if (period >= 3 && period <= 7)
        ok = md->ReadBarFile(work, code, raw, 4, window(limit - minutes / 5 - 1), MergeRealTime);
    else if (period >= 1 && period <= 2)
        ok = md->ReadBarFile(work, code, raw, 1, window(limit - minutes), MergeRealTime);
    if (ok && raw >= 1) {
        if (!bars)
            bars = static_cast<KLineRecord *>(EMemAlloc(size_t(MaxDataRecords + 16) * BarSize));
        if (bars)
            AggregateBars(period, work, std::min(raw, RecordsIn(bars, BarSize)), bars, count, md->Info.Type);
        else
            ok = 0;
    }
    if (request && MFrame)
        MFrame->RequestHistory(market, code, period, force, request);
    return ok;
}

int TDataIO::ReadTicks(TickRecord *&ticks, StockId stock, int &count, int request)
{
    count = 0;
    TMarketData *md = MarketAt(StockMarket(stock));
    int index = StockIndex(stock);
    if (!md || !HasStock(*md, index))
        return 0;
    // The request comes first: it deletes a file of another day (or one the
    // close has made incomplete), and what it deletes is not the stock's ticks
    // now. Read before it, the first pane of a chart would show those ticks and
    // the panes after it none.
    if (request && MFrame)
        MFrame->RequestTickData(stock);
    // Capped at MaxTicksRead, in which case only the last ticks are read.
    int records = std::min(md->GetTickCount(index), MaxTicksRead);
    if (records > 0) {
        // Room for 1024 more ticks beyond those on file.
        if (!EnsureRecords(ticks, records + 1024))
            return 0;
        count = records;
        md->ReadTickFile(index, ticks, count);
    }
    // Returns 1 with count 0 when there is no tick file.
    return 1;
}

int TDataIO::ReadTickHistory(TickRecord *&ticks, StockId stock, int &count)
{
    count = 0;
    TMarketData *md = MarketAt(StockMarket(stock));
    int index = StockIndex(stock);
    if (!md || !HasStock(*md, index))
        return 0;
    int records = std::min(md->GetTickHistoryCount(index), MaxTicksRead);
    if (records <= 0)
        return 1;
    if (!EnsureRecords(ticks, records + 100))
        return 0;
    count = records;
    md->ReadTickHistoryFile(index, ticks, count);
    // History stops at the first tick dated today, so today's ticks stay out of it.
    for (int i = 0; i < count; ++i) {
        if (ComparePackedDate(ticks[i].Time, md->Now) == 0) {
            count = i;
            break;
        }
    }
    return 1;
}

// Reads one whole day of 1-minute bars as tick records: the day k days back from the file's end. k
// is lowered to the whole days on file. Example: 240 minutes, 2400 records and k 3 read records
// 1680..1919.
int TDataIO::ReadDayTrend(TickRecord *&buffer, StockId stock, int &count, int &k)
{
    count = 0;
    TMarketData *md = MarketAt(StockMarket(stock));
    int index = StockIndex(stock);
    if (!md || !HasStock(*md, index) || k < 1)
        return 0;
    int total = md->TotalTradingMinutes(md->GetStockClass(index));
    char code[8], path[700];
    StockCode(*md, index, code);
    if (total < 1 || !DataFilePath(path, sizeof path, *md, "min1", code, "m1"))
        return 0;
    int h = FileOpen(path, "rb");
    if (h < 1)
        return 0;
    int records = FileGetSize(h) / BarSize;
    if (records < total) {
        FileClose(h);
        return 0;
    }
    if (records / total < k)
        k = records / total;
    auto *bars = static_cast<KLineRecord *>(EMemAlloc(size_t(total) * BarSize));
    if (!bars || !EnsureRecords(buffer, total)) {
        EMemFree(bars);
        FileClose(h);
        return 0;
    }
    int read = 0;
    int first = records - total * k;
    if (FileSeek(h, first * BarSize, 0) == first * BarSize)
        read = FileRead(h, bars, BarSize, total) / BarSize;
    FileClose(h);
    for (int i = 0; i < read; ++i) {
        TickRecord &t = buffer[i];
        t = TickRecord{};
        t.Time = bars[i].Time;
        t.Price = bars[i].Close;
        t.Volume = bars[i].Volume;
        t.Amount = bars[i].Amount;
    }
    EMemFree(bars);
    count = read;
    // 1 only when the full day was read; count still reports any partial read.
    return read == total ? 1 : 0;
}

void TDataIO::BuildMin1FromTicks(KLineRecord *bars, StockId stock, int &n)
{
    TMarketData *md = MarketAt(StockMarket(stock));
    int index = StockIndex(stock);
    if (!md || !HasStock(*md, index)) {
        n = 0;
        return;
    }
    // The ticks come from the shared cache, so this call also refreshes that slot.
    const TickTail &ticks = TicksSoFar(*md, index);
    BuildMinuteBars(*md, index, ticks.Ticks, ticks.Count, bars, n);
}

// Builds today's 1-minute bars in a scratch block, then folds each five of them, starting at bar
// 0, into one bar. Example: 13 minutes give 3 bars (0-4, 5-9, 10-12). Stops when n bars are full.
void TDataIO::BuildMin5FromTicks(KLineRecord *bars, StockId stock, int &n)
{
    TMarketData *md = MarketAt(StockMarket(stock));
    int index = StockIndex(stock);
    if (!md || !HasStock(*md, index) || n <= 0 || !bars) {
        n = 0;
        return;
    }
    // The 1-minute bars are built apart: the caller's room is for 5-minute ones.
    int minutes = md->TotalTradingMinutes(md->GetStockClass(index)) + 64;
    auto *scratch = static_cast<KLineRecord *>(EMemAlloc(size_t(minutes) * BarSize));
    if (!scratch) {
        n = 0;
        return;
    }
    BuildMin1FromTicks(scratch, stock, minutes);
    bool turnover = md->Info.Type == 1;
    int built = 0;
    for (int i = 0; i < minutes; ++i) {
        const KLineRecord &m = scratch[i];
        if (i % 5 == 0) {
            if (built == n)
                break;
            bars[built++] = m;
            continue;
        }
        KLineRecord &bar = bars[built - 1];
        bar.Time = m.Time;
        bar.Close = m.Close;
        if (m.High > bar.High)
            bar.High = m.High;
        if (m.Low < bar.Low)
            bar.Low = m.Low;
        bar.Volume += m.Volume;
        // As in AggregateBars, Amount is summed only for market type 1.
        bar.Amount = turnover ? bar.Amount + m.Amount : m.Amount;
    }
    EMemFree(scratch);
    n = built;
}

// Accepts codes of 1 to 15 characters with no separator, colon or "..". So "600000" passes, while
// "../x" and "c:x" fail.
bool IsFileCode(const char *code)
{
    if (!code)
        return false;
    size_t n = strnlen(code, 16);
    if (n == 0 || n == 16 || std::strcmp(code, ".") == 0 || std::strcmp(code, "..") == 0 ||
        std::strstr(code, "..") != nullptr)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (code[i] == '\\' || code[i] == '/' || code[i] == ':')
            return false;
    return true;
}
