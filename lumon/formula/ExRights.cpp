// TIndex: ex-rights events of securities: the weight file, the two price
// formulas, the adjustment of records and of the close average, and the marks
// and notes under the candles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "lumon/core/DataIO.h"
#include "lumon/core/DataPool.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/FlatFile.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/SysTimeTable.h"
#include "lumon/core/UtilData.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/formula/TIndex.h"
#include "platform/gdi/Gdi.h"

using namespace win;

namespace {

// A price computed in double, cut toward zero into the price field's range.
uint32_t ToPrice(double v)
{
    // The negated test also sends NaN to 0, along with negative and zero results.
    if (!(v > 0))
        return 0;
    // Results at or above the largest 32-bit value saturate there instead of wrapping.
    if (v >= 4294967295.0)
        return 4294967295u;
    return uint32_t(v);
}

double Shares(const ExRightsRecord &e)
{
    // Bonus, rights and conversion are held in ten-thousandths of a share, so the sum is the new
    // shares per 10 held. For example, Bonus 10000 and Conversion 5000 give 1.5.
    return 0.0001 * (double(e.Bonus) + double(e.Rights) + double(e.Conversion));
}

} // namespace

uint32_t ExRightsPriceForward(uint32_t price, const ExRightsRecord &e)
{
    // The value of 10 old shares plus the rights cost, less the dividend, is spread over the
    // shares they become. Example: price 1000 with Bonus 10000 and nothing else gives 10000 / 11 =
    // 909.09, cut to 909.
    double v = (10.0 * price + 0.0001 * double(e.Rights) * double(e.RightsPrice) - double(e.Dividend)) /
               (10.0 + Shares(e));
    return ToPrice(v);
}

uint32_t ExRightsPriceBackward(uint32_t price, const ExRightsRecord &e)
{
    // This inverts the forward formula, but the cuts toward zero do not undo. The 909 from the
    // forward example gives 11 * 909 * 0.1 = 999.9, which is cut to 999, not 1000.
    double v = ((10.0 + Shares(e)) * price - 0.0001 * double(e.Rights) * double(e.RightsPrice) +
                double(e.Dividend)) *
               0.1;
    return ToPrice(v);
}

int TIndex::LoadWeights()
{
    TMarketData *md = nullptr;
    char code[8];
    EMemFree(Weights);
    Weights = nullptr;
    WeightCount = 0;
    // Weights load only for markets of type 1. A failed lookup or any other type leaves Weights
    // null and returns 0.
    if (!StockMarketAndCode(Stock, md, code) || md->Info.Type != 1)
        return 0;
    if (ForceReload && MFrame)
        MFrame->RequestWeightFile(Stock);
    char path[600];
    JoinInto(path, sizeof path, {DataRoot, "data\\", md->Info.Dir, "\\weight\\", code, ".wgt"});
    // Every compute looks here; the data pool keeps the file while it is unchanged.
    std::shared_ptr<const std::string> bytes = ReadFileCached(path);
    if (!bytes)
        return 0;
    // A trailing piece shorter than one record is ignored.
    int count = int(bytes->size() / sizeof(ExRightsRecord));
    // Sixteen spare records are allocated beyond the file's count. When allocation fails, the
    // result is 0 and Weights is null.
    Weights = static_cast<ExRightsRecord *>(EMemAlloc(size_t(count + 16) * sizeof(ExRightsRecord)));
    if (Weights && count > 0)
        std::memcpy(static_cast<void *>(Weights), bytes->data(), size_t(count) * sizeof(ExRightsRecord));
    return Weights ? count : 0;
}

void TIndex::AdjustRecordForward(KLineRecord &record, const ExRightsRecord *weights, int n) const
{
    if (!weights)
        return;
    // The events after the record, applied oldest first: the price before the
    // first of them is carried across each in turn to the level after event n.
    int first = n;
    // Walks back while the event is later than the record's date, which assumes the weights are in
    // ascending date order; an event on the record's own day is not applied. Example: events on
    // days 3, 6 and 9 with n = 3 and a record on day 5 give first = 1, so the day-6 and day-9
    // events apply.
    while (first > 0 && ComparePackedDate(record.Time, weights[first - 1].Date) < 0)
        --first;
    for (int k = first; k < n; ++k) {
        const ExRightsRecord &e = weights[k];
        record.Open = ExRightsPriceForward(record.Open, e);
        record.High = ExRightsPriceForward(record.High, e);
        record.Low = ExRightsPriceForward(record.Low, e);
        record.Close = ExRightsPriceForward(record.Close, e);
    }
}

void TIndex::AdjustRecordBackward(KLineRecord &record, const ExRightsRecord *weights, int n) const
{
    if (!weights)
        return;
    // Undoes, newest first, each of the first n events dated on or before the record, stopping at
    // the first one dated later. This reverses the order the forward pass used.
    for (; n > 0 && ComparePackedDate(record.Time, weights[n - 1].Date) >= 0; --n) {
        const ExRightsRecord &e = weights[n - 1];
        record.Open = ExRightsPriceBackward(record.Open, e);
        record.High = ExRightsPriceBackward(record.High, e);
        record.Low = ExRightsPriceBackward(record.Low, e);
        record.Close = ExRightsPriceBackward(record.Close, e);
    }
}

void TIndex::AdjustRecordsForward()
{
    if (!Records || !Weights || WeightCount < 1 || !OwnRecords())
        return;
    for (int i = 0; i < RecordCount; ++i)
        AdjustRecordForward(Records[i], Weights, WeightCount);
}

void TIndex::AdjustRecordsBackward()
{
    if (!Records || !Weights || WeightCount < 1 || !OwnRecords())
        return;
    int n = 0;
    for (int i = 0; i < RecordCount; ++i) {
        // Records come in ascending time, so n only grows. It becomes the count of events dated on
        // or before each record, and the backward adjustment undoes all of them.
        while (n < WeightCount && ComparePackedDate(Weights[n].Date, Records[i].Time) <= 0)
            ++n;
        AdjustRecordBackward(Records[i], Weights, n);
    }
}

bool TIndex::AdjustRecordsToCopy(int count, const ExRightsRecord *weights, int n)
{
    if (!RecordCopy || !Records || count > RecordCopyCapacity || count > RecordCount)
        return false;
    // Each record counts the events on or before its day, also those that fell
    // on a day without a bar.
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        // Records itself is left unchanged. When count exceeds either bound, the result is false
        // and nothing is copied.
        while (weights && seen < n && ComparePackedDate(weights[seen].Date, Records[i].Time) <= 0)
            ++seen;
        RecordCopy[i] = Records[i];
        AdjustRecordBackward(RecordCopy[i], weights, seen);
    }
    return true;
}

void TIndex::AdjustSeriesForExRights(float *dst, int count, int period, const ExRightsRecord *weights, int n)
{
    if (!dst || !Records)
        return;
    count = std::min(count, RecordCount);
    const float divisor = PriceDivisor;
    // Without a period, the series is just the unadjusted closes.
    if (period <= 0) {
        for (int i = 0; i < count; ++i)
            dst[i] = float(Records[i].Close) / divisor;
        return;
    }
    // A record's close is lifted forward over the matched events dated after it, so older closes
    // in the window sit on the current record's level.
    auto adjusted = [&](int j, int matched) {
        KLineRecord copy = Records[j];
        if (matched > 0)
            AdjustRecordForward(copy, weights, matched);
        return float(copy.Close) / divisor;
    };
    int matched = 0;
    double sum = 0; // as MovingAverage's: exact for prices
    for (int i = 0; i < count; ++i) {
        dst[i] = NoValue;
        // An event is matched to the first record on or after its day.
        bool hit = false;
        while (weights && matched < n && ComparePackedDate(weights[matched].Date, Records[i].Time) <= 0) {
            ++matched;
            hit = true;
        }
        // A newly matched event changes the level of every older close in the window, so the
        // carried sum is rebuilt from them. The current close needs no lift, since every matched
        // event falls on or before its day.
        if (hit) {
            sum = 0;
            for (int64_t j = std::max<int64_t>(0, int64_t(i) - period + 1); j < i; ++j)
                sum += adjusted(int(j), matched);
        }
        sum += float(Records[i].Close) / divisor;
        // Before a full window, the entry stays NoValue. Example: period 3 gives the first average
        // at record 2, (c0 + c1 + c2) / 3.
        if (i >= int64_t(period) - 1) {
            dst[i] = float(sum / period);
            // The leaving close is removed at the same level it was added or rebuilt with, because
            // a new event always rebuilds the whole sum.
            sum -= adjusted(i - period + 1, matched);
        }
    }
}

bool TIndex::FindExRightsAt(PackedDateTime date, int &number) const
{
    for (int k = 0; Weights && k < WeightCount; ++k) {
        if (ComparePackedDate(Weights[k].Date, date) == 0) {
            // Event numbers are one-based so that 0 can mean none. number is left untouched when
            // no date matches.
            number = k + 1;
            return true;
        }
    }
    return false;
}

int TIndex::EventTakingEffectAt(int record) const
{
    if (!Weights || !Records || record < 1 || record >= RecordCount)
        return 0;
    // Only the latest event on or before the record counts, and it takes effect here only when the
    // previous record predates it. Example: bars on days 5 and 8 with an event on day 7, which has
    // no bar, mark the day-8 record. Record 0 never qualifies.
    for (int k = WeightCount; k > 0; --k) {
        const ExRightsRecord &e = Weights[k - 1];
        if (ComparePackedDate(e.Date, Records[record].Time) <= 0)
            return ComparePackedDate(Records[record - 1].Time, e.Date) < 0 ? k : 0;
    }
    return 0;
}

void TIndex::DrawExRightsMarks(HDC hdc, const RECT *rect)
{
    if (!PriceScale || SubPane || WeightCount < 1 || !Weights || !Records || !rect ||
        PlotRect.bottom - PlotRect.top < 4)
        return;
    SelectedObject pen(hdc, CreatePen(PS_SOLID, 1, ThemeColor(13)));
    int bottom = rect->bottom;
    // Starts at record 1 at least, because record 0 never carries a mark.
    for (int i = std::max(FirstVisible, 1); i < FirstVisible + VisibleCount; ++i) {
        if (!EventTakingEffectAt(i))
            continue;
        int centre = RecordCentreX(i);
        // Draws an upward-pointing triangle, 8 pixels wide and 4 high, at the foot of the
        // rectangle under the record's centre.
        MoveToEx(hdc, centre, bottom - 4, nullptr);
        LineTo(hdc, centre - 4, bottom);
        LineTo(hdc, centre + 4, bottom);
        LineTo(hdc, centre, bottom - 4);
    }
}

bool TIndex::GetExRightsTextAt(char *text, int &size, POINT point)
{
    if (!text || size < 1 || SubPane || WeightCount < 1 || !Weights || !PriceScale || !Records ||
        point.y < PlotRect.bottom - 10)
        return false;
    double pitch = Pitch();
    // Covers the records under the cursor and up to 4 pixels to its right; the earliest one with
    // an event gives the note.
    int from = FirstVisible + TruncToInt((point.x - PlotRect.left) / pitch);
    int to = FirstVisible + TruncToInt((point.x + 4 - PlotRect.left) / pitch);
    from = std::max({from, FirstVisible, 1});
    to = std::min(to, RecordCount - 1);
    int number = 0;
    for (int i = from; i <= to && !number; ++i)
        number = EventTakingEffectAt(i);
    if (!number)
        return false;
    const ExRightsRecord &e = Weights[number - 1];
    PackedDateTime date = ShownDate(e.Date);
    int d = PriceDecimals();
    std::string note;
    char piece[96], format[48];
    std::snprintf(piece, sizeof piece, "除权日  %02d-%02d-%02d", PackedYear(date) % 100, PackedMonth(date),
                  PackedDay(date));
    bool fits = true;
    auto add = [&](const char *s) {
        // Each piece is kept only while the text plus a terminating null still fits in size. Once
        // one piece does not fit, all later pieces are dropped too.
        if (fits && note.size() + std::strlen(s) < size_t(size))
            note += s;
        else
            fits = false;
    };
    add(piece);
    if (e.Bonus) {
        std::snprintf(piece, sizeof piece, "\r\n每10股送%.3f股", e.Bonus * 0.0001);
        add(piece);
    }
    if (e.Rights) {
        std::snprintf(piece, sizeof piece, "\r\n每10股配%.3f股", e.Rights * 0.0001);
        add(piece);
    }
    if (e.RightsPrice) {
        // When rights are present, the price continues the rights line; otherwise it opens its own
        // line.
        std::snprintf(format, sizeof format, "%s配股价%%-.%df元", e.Rights ? "" : "\r\n", d);
        std::snprintf(piece, sizeof piece, format, e.RightsPrice / double(PriceDivisor));
        add(piece);
    }
    if (e.Dividend) {
        std::snprintf(format, sizeof format, "\r\n每10股送红利%%-.%df元", d);
        std::snprintf(piece, sizeof piece, format, e.Dividend / double(PriceDivisor));
        add(piece);
    }
    if (e.Conversion) {
        std::snprintf(piece, sizeof piece, "\r\n每10股转增%.3f股", e.Conversion * 0.0001);
        add(piece);
    }
    // This is empty only when even the date line did not fit in size.
    if (note.empty())
        return false;
    std::memcpy(text, note.data(), note.size());
    text[note.size()] = 0;
    // size goes back as the text's length without its terminator.
    size = int(note.size());
    return true;
}
