/*
 * Computes oscillator indicators over price records: a stochastic family with a Williams form, a
 * slow K/D, momentum with its average, MI, RCCD, a 3-6-12 average difference and an RSI of volume.
 * Each Compute gets its parameters from a BeginCompute call and returns false when they or the
 * records cannot be used. It then writes its values into Lines, using WorkA buffers as scratch
 * where it needs them, and sets Computed to 1 on success. The recursive smoothings seed their
 * first value with 50 or with an earlier computed value.
 */
#include "lumon/formula/OscFamily.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The highest high and lowest low of records from..to (integer prices).
void WindowExtremes(const KLineRecord *r, int from, int to, double &hh, double &ll)
{
    // Both extremes start at the first record, so a one-record window (from == to) gives that
    // record's own high and low.
    hh = r[from].High;
    ll = r[from].Low;
    for (int k = from + 1; k <= to; ++k) {
        hh = std::max(hh, double(r[k].High));
        ll = std::min(ll, double(r[k].Low));
    }
}

// The mean of src[i - n .. i - 1].
float MeanBefore(const float *src, int i, int n)
{
    // Callers keep n at least 2 and i above n, so every index read is 0 or more and the divisor is
    // non-zero.
    float sum = 0;
    for (int k = 1; k <= n; ++k)
        sum += src[i - k];
    return sum / float(n);
}

} // namespace

// williams makes the raw value highest minus close instead of close minus lowest. maxWindow and
// maxSmoothing are upper bounds, and Compute rejects a window or smoothing above them.
TStochastic::TStochastic(StockId stock, int id, int lines, bool williams, int maxWindow, int maxSmoothing)
    : TFamilyIndex(stock, id, lines), m_Williams(williams), m_MaxWindow(maxWindow), m_MaxSmoothing(maxSmoothing)
{
}

LW_R::LW_R(StockId stock) : TStochastic(stock, 85, 2, true, INT_MAX, INT_MAX) {}

bool TStochastic::Compute()
{
    const int32_t *p = BeginComputeShowingAll(*this);
    if (!p)
        return false;
    // n is the window in bars, a the smoothing of K and b the smoothing of D. Both smoothings must
    // be at least 2.
    const int n = p[0], a = p[1], b = p[2];
    if (RecordCount == 0 || n < 1 || n > m_MaxWindow || a < 2 || a > m_MaxSmoothing || b < 2 ||
        b > m_MaxSmoothing)
        return false;
    const KLineRecord *r = PriceRecords();
    // The extremes are kept with their records and the window rescanned only
    // when one of them leaves it.
    int hhAt = 0, llAt = 0;
    // Bar 0 is never written. The recursion starts at bar 1.
    for (int i = 1; i < RecordCount; ++i) {
        // The n-bar window ends at i. With n = 5 and i = 9, from is 5 and the window covers bars
        // 5..9. It stays 0 while fewer than n bars exist.
        int from = std::max(0, i - n + 1);
        // Once an extreme's bar leaves the window, the next extreme can be anywhere in it, so the
        // window is rescanned. i == 1 forces the first scan. Strict comparisons keep the earlier
        // of equal extremes, which can only cause an extra rescan.
        if (hhAt < from || llAt < from || i == 1) {
            hhAt = llAt = from;
            for (int k = from + 1; k <= i; ++k) {
                if (r[k].High > r[hhAt].High)
                    hhAt = k;
                if (r[k].Low < r[llAt].Low)
                    llAt = k;
            }
        } else {
            // Otherwise only the new bar can beat the extremes already held.
            if (r[i].High > r[hhAt].High)
                hhAt = i;
            if (r[i].Low < r[llAt].Low)
                llAt = i;
        }
        double hh = r[hhAt].High, ll = r[llAt].Low, c = r[i].Close;
        float raw = 1.0f;
        // A flat window has no position within it, so raw stays 1 rather than dividing by almost
        // zero.
        if (hh - ll >= 1e-10)
            raw = float((m_Williams ? hh - c : c - ll) * 100 / (hh - ll));
        // K moves 1/a of the way toward raw, starting from 50. With a = 3 and raw 80 at bar 1: (2
        // × 50 + 80) / 3 = 60.
        float k = float(((a - 1) * (i == 1 ? 50.0f : Lines[0][i - 1]) + raw) / a);
        Lines[0][i] = k;
        // D starts one bar after K, so its first input exists. Its previous value is likewise
        // taken as 50 at bar 2.
        if (i >= 2) {
            float d = float(((b - 1) * (i == 2 ? 50.0f : Lines[1][i - 1]) + k) / b);
            Lines[1][i] = d;
            // An indicator with a third line gets 3K − 2D there: K 60 and D 55 give 70.
            if (LineCount > 2)
                Lines[2][i] = 3 * k - 2 * d;
        }
    }
    Computed = 1;
    return true;
}

SLOWKD::SLOWKD(StockId stock) : TFamilyIndex(stock, 88, 2) {}

bool SLOWKD::Compute()
{
    const int32_t *p = BeginCompute(*this);
    if (!p)
        return false;
    ForceRefLines(*this, {20.0f, 50.0f, 80.0f});
    const int n = p[0], m = p[1];
    // Either parameter at zero hides the lines. The K and D names are set only when the lines
    // show.
    const bool shown = n != 0 && m != 0;
    ShowLines(*this, LineCount, shown);
    if (shown && LineCount >= 2) {
        // Two bytes copy the letter and its terminating NUL.
        std::memcpy(Definition.LineNames[0], "K", 2);
        std::memcpy(Definition.LineNames[1], "D", 2);
    }
    FillLinesNone();
    // The first work area holds s, the smoothed raw values.
    if (RecordCount == 0 || n < 2 || !HasWork(1))
        return false;
    const KLineRecord *r = PriceRecords();
    float *s = WorkA[0], *k = Lines[0];
    // Bar n − 2 seeds both recursions at 50, and the loop reads it as the previous value at bar n
    // − 1. With too few records the loop does not run.
    if (n - 2 < RecordCount)
        s[n - 2] = k[n - 2] = 50;
    for (int64_t i = int64_t(n) - 1; i < RecordCount; ++i) {
        double hh, ll;
        WindowExtremes(r, int(i - n + 1), int(i), hh, ll);
        // A flat window leaves s unchanged instead of dividing by zero.
        if (hh == ll)
            s[i] = s[i - 1];
        else
            s[i] = float(2.0f / 3 * s[i - 1] + 1.0f / 3 * float(100 * (double(r[i].Close) - ll) / (hh - ll)));
        k[i] = 1.0f / 3 * s[i] + 2.0f / 3 * k[i - 1];
    }
    MovingAverage(Lines[1], k, RecordCount, m, n);
    Computed = 1;
    return true;
}

MTM::MTM(StockId stock) : TFamilyIndex(stock, 46, 2) {}

bool MTM::Compute()
{
    const int32_t *p = BeginCompute(*this);
    if (!p)
        return false;
    ForceRefLines(*this, {0.0f});
    for (int k = 0; k < LineCount; ++k) {
        // Here a zero parameter still shows its line; only a negative one hides it.
        Styles[k].Style = p[k] >= 0 ? StyleLine : StyleNone;
        Styles[k].TitleParam = float(p[k]);
    }
    const int n = p[0], m = p[1];
    if (RecordCount == 0 || n < 1 || m < 1) {
        FillLinesNone();
        return false;
    }
    // Line 0 has none before bar n; the average writes its whole line.
    std::fill(Lines[0], Lines[0] + std::min(n, RecordCount), NoValue);
    // In event mode the earlier close is carried to the footing of the events
    // that the current record has reached, so an event makes no jump.
    if (EventMode()) {
        for (int i = n; i < RecordCount; ++i) {
            uint32_t before = RecordOnBasis(*this, i - n, LatestEventAt(*this, i)).Close;
            Lines[0][i] = Value(Records[i].Close) - Value(before);
        }
    } else if (WorkA[0] && int64_t(n) + CacheStretch <= WorkCapacity) {
        // A stretch at a time: its closes (and the n before them) scaled into
        // the start of the work area, differenced, and averaged while the
        // stretch is still in the cache.
        // Bars read in place have their closes as a shared column.
        const float *closes = PriceColumn(BarClose, nullptr);
        // The branch's condition requires the work area to hold one stretch plus the n closes
        // before it.
        float *line = Lines[0], *average = Lines[1];
        // first is the earliest bar with an average. Differences start at bar n and m of them are
        // needed, so n = 10 and m = 6 give bar 15.
        const int64_t first = int64_t(n) + m - 1;
        std::fill(average, average + std::min<int64_t>(first, RecordCount), NoValue);
        for (int b = 0; b < RecordCount; b += CacheStretch) {
            // lo steps n bars back from the stretch's start, so close i − n is in hand and c[i −
            // lo] is close i. Example: n = 10 and a stretch starting at 200 give lo 190, and c[0]
            // is close 190.
            const int e = std::min(RecordCount, b + CacheStretch), lo = std::max(0, b - n);
            const float *c = closes ? closes + lo : WorkA[0];
            // Without a shared column, each stretch's closes lo..e − 1 are scaled into the work
            // area again, overwriting the previous stretch.
            if (!closes)
                ScaledSeries<&KLineRecord::Close>(WorkA[0], Records + lo, e - lo, PriceDivisor);
            // Bars before n have no close n bars back and keep the NoValue filled in above.
            for (int i = std::max(b, n); i < e; ++i)
                line[i] = c[i - lo] - c[i - n - lo];
            const int64_t from = std::max<int64_t>(b, first);
            if (from < e)
                MovingAverageSpan(average + from, line + from, e - from, m);
        }
        // This path writes both lines itself and returns before the MovingAverage below.
        Computed = 1;
        return true;
    } else {
        for (int i = n; i < RecordCount; ++i)
            Lines[0][i] = Value(Records[i].Close) - Value(Records[i - n].Close);
    }
    MovingAverage(Lines[1], Lines[0], RecordCount, m, n);
    Computed = 1;
    return true;
}

MI::MI(StockId stock) : TFamilyIndex(stock, 201, 2) {}

bool MI::Compute()
{
    const int32_t *p = BeginComputeShowingAll(*this);
    if (!p)
        return false;
    const int n = p[0];
    if (RecordCount == 0 || n < 2)
        return false;
    const KLineRecord *r = PriceRecords();
    float *a = Lines[0], *mi = Lines[1];
    for (int i = n; i < RecordCount; ++i)
        a[i] = Value(r[i].Close) - Value(r[i - n].Close);
    // The smoothing starts at bar n + 1, seeded with a[n]. With n = 12: mi[13] = (11 × a[12] +
    // a[13]) / 12. Each later bar weighs the previous value against the new difference n − 1 to 1.
    for (int64_t i = int64_t(n) + 1; i < RecordCount; ++i)
        mi[i] = (float(n - 1) * (i == n + 1 ? a[n] : mi[i - 1]) + a[i]) / float(n);
    Computed = 1;
    return true;
}

RCCD::RCCD(StockId stock) : TFamilyIndex(stock, 202, 2) {}

bool RCCD::Compute()
{
    const int32_t *p = BeginComputeShowingAll(*this);
    if (!p)
        return false;
    const int n = p[0], p1 = p[1], p2 = p[2];
    if (RecordCount == 0 || n < 2 || p1 < 2 || p2 < 2 || !HasWork(2))
        return false;
    // With a window longer than the records, no ratio exists. The indicator counts as computed
    // with nothing written.
    if (n > RecordCount) {
        Computed = 1;
        return true;
    }
    const KLineRecord *r = PriceRecords();
    float *ratio = WorkA[0], *s = WorkA[1];
    // This is not a ratio. It is the value kept when the first earlier close is zero, and the seed
    // that s starts from.
    ratio[n - 1] = 0;
    for (int i = n; i < RecordCount; ++i) {
        // A zero earlier close gives no ratio: the previous one is kept.
        uint32_t before = r[i - n].Close;
        ratio[i] = before ? float(double(r[i].Close) / double(before)) : ratio[i - 1];
    }
    // s lags the ratio by one bar: s[i] takes ratio[i − 1]. The test keeps s[n] inside the records
    // when n equals RecordCount.
    if (n < RecordCount)
        s[n] = ratio[n - 1];
    for (int i = n + 1; i < RecordCount; ++i)
        s[i] = (float(n - 1) * s[i - 1] + ratio[i - 1]) / float(n);
    // dif at bar i reads s over i − p .. i − 1. With i above q, that span starts above 2n, past
    // bar n where s begins. Example: n = 10, p1 = 5 and p2 = 8 give q = 28, dif from bar 29 and
    // its smoothing from bar 30.
    const int64_t q = int64_t(std::max(p1, p2)) + 2 * int64_t(n);
    float *dif = Lines[0], *line1 = Lines[1];
    for (int64_t i = q + 1; i < RecordCount; ++i)
        dif[i] = MeanBefore(s, int(i), p1) - MeanBefore(s, int(i), p2);
    // The smoothing starts one bar later, seeded with dif's first value, and weighs old against
    // new n − 1 to 1.
    for (int64_t i = q + 2; i < RecordCount; ++i)
        line1[i] = (float(n - 1) * (i == q + 2 ? dif[i - 1] : line1[i - 1]) + dif[i]) / float(n);
    Computed = 1;
    return true;
}

B3612::B3612(StockId stock) : TFamilyIndex(stock, 82, 2) {}

bool B3612::Compute()
{
    if (!BeginComputeShowingAll(*this))
        return false;
    // It needs four work areas: the closes and three averages.
    if (RecordCount < 13 || !HasWork(4))
        return false;
    const KLineRecord *r = PriceRecords();
    float *c = WorkA[0], *m3 = WorkA[1], *m6 = WorkA[2], *m12 = WorkA[3];
    for (int i = 0; i < RecordCount; ++i)
        c[i] = Value(r[i].Close);
    MovingAverage(m3, c, RecordCount, 3, 0);
    MovingAverage(m6, c, RecordCount, 6, 0);
    MovingAverage(m12, c, RecordCount, 12, 0);
    // Bar 5 is the first with six closes (0..5) and bar 11 the first with twelve, so each
    // difference starts where its longer average has a full window.
    for (int i = 5; i < RecordCount; ++i)
        Lines[0][i] = m3[i] - m6[i];
    for (int i = 11; i < RecordCount; ++i)
        Lines[1][i] = m6[i] - m12[i];
    Computed = 1;
    return true;
}

VRSI::VRSI(StockId stock) : TFamilyIndex(stock, 89, 1) {}

bool VRSI::Compute()
{
    const int32_t *p = BeginCompute(*this);
    if (!p)
        return false;
    const int n = p[0];
    Styles[0].Style = n != 0 ? StyleLine : StyleNone;
    Styles[0].TitleParam = float(n);
    float *change = WorkA[0];
    // The line is blanked in every case that cannot produce values, including n not below
    // RecordCount.
    if (RecordCount == 0 || n < 1 || n > 100 || n >= RecordCount || !change || RecordCount > WorkCapacity)
        FillLinesNone();
    // Only no records or n outside 1..100 fail. Too few records for n gives a computed indicator
    // with a blank line.
    if (RecordCount == 0 || n < 1 || n > 100)
        return false;
    if (n < RecordCount) {
        if (!change || RecordCount > WorkCapacity)
            return false;
        // The smoothing writes every bar from n on.
        std::fill(Lines[0], Lines[0] + n, NoValue);
        // change[i] is bar i's volume minus bar i − 1's volume. Bar 0 has no earlier bar and gets
        // 0.
        change[0] = 0;
        if (const float *volume = PriceColumn(BarVolume, nullptr))
            for (int i = 1; i < RecordCount; ++i)
                change[i] = volume[i] - volume[i - 1];
        else
            for (int i = 1; i < RecordCount; ++i)
                change[i] = Records[i].Volume - Records[i - 1].Volume;
        // Wilder's smoothing of the volume's rises and falls, as RSI's of the close.
        float *line = Lines[0];
        RsiLines<1>(change, RecordCount, &n, &line);
    }
    Computed = 1;
    return true;
}
