/*
 * Computes the price-pane averaging indicators and draws three of them over the candles. Each
 * Compute first calls BeginCompute or BeginComputeShowingAll, which returns the parameter block or
 * null on failure. It then checks that there are records and, through HasWork, enough work areas,
 * fills its Lines from closes, highs, lows or opens, and sets Computed to 1 only on success. The
 * Draw overrides run TIndex::Draw first and, only if it succeeds, DrawOverCandles, which draws
 * bars, every line and the high/low marks.
 */
#include "lumon/formula/MaFamily.h"

#include <algorithm>
#include <cmath>

#include "lumon/core/EMemOp.h"
#include "lumon/core/UtilData.h"

namespace {

// The price pane's figure under the lines: candles, lines, high and low marks.
bool DrawOverCandles(TIndex &index, win::HDC hdc, const win::RECT *rect, bool ohlc)
{
    // BBIBOLL passes true for open-high-low-close bars; PBX and RAIL get candle bars.
    if (ohlc)
        index.DrawOhlcBars(hdc, rect, true);
    else
        index.DrawPriceBars(hdc, rect);
    for (int k = 0; k < index.LineCount; ++k)
        index.DrawLineStyle(hdc, rect, k, 0);
    index.DrawHighLowMarks(hdc, rect);
    return true;
}

// The mean of src[i - n + 1 .. i].
float WindowMean(const float *src, int i, int n)
{
    float sum = 0;
    // Requires n > 0 and i >= n - 1; BBIBOLL calls it only from bar 23 for windows up to 24, DKX
    // only from bar n + 20.
    for (int k = i - n + 1; k <= i; ++k)
        sum += src[k];
    return sum / float(n);
}

} // namespace

MA::MA(StockId stock) : TFamilyIndex(stock, 4, 6) {}

bool MA::Compute()
{
    const int32_t *p = BeginCompute(*this);
    if (!p)
        return false;
    StylesFromParams(*this, p, LineCount);
    // Without records or a work area every line is NoValue and the call fails.
    if (RecordCount == 0 || !HasWork(1)) {
        FillLinesNone();
        return false;
    }
    const float *c = PriceColumn(BarClose, WorkA[0]);
    for (int k = 0; k < LineCount; ++k) {
        // The averages write their whole line; the others have none.
        if (p[k] <= 0) {
            std::fill(Lines[k], Lines[k] + RecordCount, NoValue);
            continue;
        }
        Styles[k].TitleParam = float(p[k]);
        // In event mode the line comes from AdjustSeriesForExRights with the event weights instead
        // of a plain average of the closes.
        if (EventMode())
            AdjustSeriesForExRights(Lines[k], RecordCount, p[k], Weights, WeightCount);
        else
            MovingAverage(Lines[k], c, RecordCount, p[k], 0);
    }
    Computed = 1;
    return true;
}

PBX::PBX(StockId stock) : TFamilyIndex(stock, 5, 6, true) {}

bool PBX::Compute()
{
    // One window per line: line k blends an EMA-style value of period n with the 2n and 4n moving
    // averages.
    static constexpr int Windows[6] = {4, 6, 9, 13, 18, 24};
    if (!BeginComputeShowingAll(*this))
        return false;
    if (RecordCount == 0 || !HasWork(3))
        return false;
    const KLineRecord *r = PriceRecords();
    float *c = WorkA[0], *ma2 = WorkA[1], *ma4 = WorkA[2];
    for (int i = 0; i < RecordCount; ++i)
        c[i] = Value(r[i].Close);
    // At least two records are needed, because the seed reads c[1].
    for (int k = 0; k < LineCount && RecordCount >= 2; ++k) {
        const int n = Windows[k];
        MovingAverage(ma2, c, RecordCount, 2 * n, 0);
        MovingAverage(ma4, c, RecordCount, 4 * n, 0);
        // Seeded at bar 1 from the first two closes; with n = 4 the seed is (3*c[0] + 2*c[1]) / 5.
        // Later bars weight the previous value (n-1)/(n+1) and the close 2/(n+1), which sum to 1.
        float e = (float(n - 1) * c[0] + 2 * c[1]) / float(n + 1);
        for (int i = 1; i < RecordCount; ++i) {
            if (i >= 2)
                e = (float(n - 1) * e + 2 * c[i]) / float(n + 1);
            // Written only once the 4n average has a full window: for n = 4, from bar 16 on.
            if (i >= 4 * n)
                Lines[k][i] = (e + ma2[i] + ma4[i]) / 3;
        }
    }
    Computed = 1;
    return true;
}

bool PBX::Draw(win::HDC hdc, const win::RECT *rect)
{
    return TIndex::Draw(hdc, rect) && DrawOverCandles(*this, hdc, rect, false);
}

BBI::BBI(StockId stock) : TFamilyIndex(stock, 41, 1) {}

bool BBI::Compute()
{
    const int32_t *p = BeginCompute(*this);
    if (!p)
        return false;
    // Set before the checks, so the line's visibility follows p[0] even when the computation
    // fails.
    Styles[0].Style = p[0] >= 1 ? StyleLine : StyleNone;
    FillLinesNone();
    const int longest = std::max({p[0], p[1], p[2], p[3]});
    // All four periods must be at least 1 and the records at least the longest; with 3, 6, 12, 24
    // that is 24 bars, and the first value is at bar 23.
    if (RecordCount == 0 || std::min({p[0], p[1], p[2], p[3]}) < 1 || RecordCount < longest || !HasWork(4))
        return false;
    // The buffer holds MaxDataRecords + 512 floats (at least 513); more records than that are
    // refused.
    const int size = std::max(MaxDataRecords, 1) + 512;
    if (RecordCount > size)
        return false;
    auto *c = static_cast<float *>(EMemAlloc(size_t(size) * sizeof(float)));
    if (!c)
        return false;
    for (int i = 0; i < RecordCount; ++i)
        c[i] = Value(Records[i].Close);
    for (int k = 0; k < 4; ++k)
        MovingAverage(WorkA[k], c, RecordCount, p[k], 0);
    // Bars before the longest window keep the NoValue written by FillLinesNone.
    for (int i = longest - 1; i < RecordCount; ++i)
        Lines[0][i] = (WorkA[0][i] + WorkA[1][i] + WorkA[2][i] + WorkA[3][i]) * 0.25f;
    EMemFree(c);
    Computed = 1;
    return true;
}

BBIBOLL::BBIBOLL(StockId stock) : TFamilyIndex(stock, 121, 3, true) {}

bool BBIBOLL::Compute()
{
    const int32_t *p = BeginComputeShowingAll(*this);
    if (!p)
        return false;
    if (RecordCount == 0 || p[0] < 1 || !HasWork(1))
        return false;
    const KLineRecord *r = PriceRecords();
    float *c = WorkA[0];
    for (int i = 0; i < RecordCount; ++i)
        c[i] = Value(r[i].Close);
    float *bbi = Lines[0];
    // The BBI line uses fixed windows 3, 6, 12 and 24, whatever the parameters; bar 23 is the
    // first where a 24-bar window fits.
    for (int i = 23; i < RecordCount; ++i)
        bbi[i] = (WindowMean(c, i, 3) + WindowMean(c, i, 6) + WindowMean(c, i, 12) + WindowMean(c, i, 24)) / 4;
    const int n = p[0];
    // A width parameter of 0 means 1.96; any other value is used as a whole-number factor.
    const float factor = p[1] == 0 ? 1.96f : float(p[1]);
    // 64-bit start: a huge window leaves the bands without values.
    for (int64_t i = int64_t(n) + 24; i < RecordCount; ++i) {
        float sum = 0;
        for (int64_t k = 1; k <= n; ++k) {
            // Differences are from the current BBI: with previous values 10 and 12, current 11, n
            // = 2 and factor 1.96, the sum is 2, the width is 1.96, and the bands are 12.96 and
            // 9.04.
            float d = bbi[i - k] - bbi[i];
            sum += d * d;
        }
        float w = factor * std::sqrt(sum / float(n));
        Lines[1][i] = bbi[i] + w;
        Lines[2][i] = bbi[i] - w;
    }
    Computed = 1;
    return true;
}

bool BBIBOLL::Draw(win::HDC hdc, const win::RECT *rect)
{
    return TIndex::Draw(hdc, rect) && DrawOverCandles(*this, hdc, rect, true);
}

CDP::CDP(StockId stock) : TFamilyIndex(stock, 123, 5) {}

bool CDP::Compute()
{
    if (!BeginComputeShowingAll(*this))
        return false;
    if (RecordCount == 0)
        return false;
    const KLineRecord *r = PriceRecords();
    for (int i = 0; i < RecordCount; ++i) {
        // Bar 0 gets only the middle line, since the other four need the previous bar's range.
        float h = Value(r[i].High), l = Value(r[i].Low), c = Value(r[i].Close);
        float mid = (h + l + c) / 3;
        Lines[0][i] = mid;
        if (i == 0)
            continue;
        float range = Value(r[i - 1].High) - Value(r[i - 1].Low);
        Lines[1][i] = mid + range;
        Lines[2][i] = mid - range;
        Lines[3][i] = 2 * mid - l;
        Lines[4][i] = 2 * mid - h;
    }
    Computed = 1;
    return true;
}

DKX::DKX(StockId stock) : TFamilyIndex(stock, 124, 2) {}

bool DKX::Compute()
{
    const int32_t *p = BeginComputeShowingAll(*this);
    if (!p)
        return false;
    if (RecordCount == 0 || p[0] < 1 || !HasWork(1))
        return false;
    const KLineRecord *r = PriceRecords();
    float *a = WorkA[0];
    for (int i = 0; i < RecordCount; ++i)
        a[i] = (3 * Value(r[i].Close) + Value(r[i].Low) + Value(r[i].Open) + Value(r[i].High)) / 6;
    for (int i = 20; i < RecordCount; ++i) {
        float sum = 0;
        for (int k = 0; k < 20; ++k)
            sum += float(20 - k) * a[i - k];
        Lines[0][i] = sum / 210;
    }
    const int n = p[0];
    for (int64_t i = int64_t(n) + 20; i < RecordCount; ++i)
        Lines[1][i] = WindowMean(Lines[0], int(i), n);
    Computed = 1;
    return true;
}

RAIL::RAIL(StockId stock) : TFamilyIndex(stock, 126, 2, true) {}

bool RAIL::Compute()
{
    const int32_t *p = BeginCompute(*this);
    if (!p)
        return false;
    // Both lines are shown whatever the parameters.
    ShowLines(*this, LineCount, true);
    // The two averages write their whole lines; without them the lines have none.
    if (RecordCount == 0 || !HasWork(2) || p[0] == 0 || p[1] == 0)
        FillLinesNone();
    if (RecordCount == 0 || !HasWork(2))
        return false;
    // Back is the number of bars before a stretch that the longer average needs; with periods 10
    // and 20 it is 19.
    const int64_t back = int64_t(std::max(p[0], p[1])) - 1;
    // The stretched path needs both periods positive and room in the work areas for a stretch plus
    // its lead-in bars; otherwise the whole series is scaled at once.
    if (p[0] > 0 && p[1] > 0 && back + CacheStretch <= WorkCapacity) {
        // A stretch at a time: its highs and lows (and the period - 1 before
        // them) scaled into the start of the work areas and averaged while they
        // are still in the cache.
        for (int k = 0; k < 2; ++k)
            std::fill(Lines[k], Lines[k] + std::min(p[k] - 1, RecordCount), NoValue);
        // Bars read in place have their highs and lows as shared columns.
        const float *high = PriceColumn(BarHigh, nullptr);
        // Low is read in place only if high is, so both come from shared columns or both from the
        // work areas.
        const float *low = high ? PriceColumn(BarLow, nullptr) : nullptr;
        for (int b = 0; b < RecordCount; b += CacheStretch) {
            // Lo is the first bar the stretch's averages read: with b = 100 and back = 19 it is
            // 81, and bars 81 to e - 1 are scaled.
            const int e = std::min(RecordCount, b + CacheStretch), lo = int(std::max<int64_t>(0, b - back));
            const float *scaled[2] = {WorkA[0], WorkA[1]};
            if (high && low) {
                scaled[0] = high + lo;
                scaled[1] = low + lo;
            } else {
                ScaledSeries<&KLineRecord::High, &KLineRecord::Low>(WorkA[0], WorkA[1], Records + lo, e - lo,
                                                                    PriceDivisor);
            }
            for (int k = 0; k < 2; ++k) {
                // A line has no value before bar p[k] - 1; the source pointer is offset by from -
                // lo so that it starts at bar `from`, with lo at or before from - back.
                const int from = std::max(b, p[k] - 1);
                if (from < e)
                    MovingAverageSpan(Lines[k] + from, scaled[k] + (from - lo), e - from, p[k]);
            }
        }
    } else if (p[0] != 0 && p[1] != 0) {
        // Whole-series path: every high and low is scaled by PriceDivisor and then averaged.
        ScaledSeries<&KLineRecord::High, &KLineRecord::Low>(WorkA[0], WorkA[1], Records, RecordCount,
                                                            PriceDivisor);
        MovingAverage(Lines[0], WorkA[0], RecordCount, p[0], 0);
        MovingAverage(Lines[1], WorkA[1], RecordCount, p[1], 0);
    }
    Computed = 1;
    return true;
}

bool RAIL::Draw(win::HDC hdc, const win::RECT *rect)
{
    return TIndex::Draw(hdc, rect) && DrawOverCandles(*this, hdc, rect, false);
}
