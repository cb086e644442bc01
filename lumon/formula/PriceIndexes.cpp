/*
 * Computes and draws price and volume indicators: close averages over candle or OHLC bars, a close
 * line with its averages, and volume or amount columns with theirs. Each average line takes its
 * length from a parameter and is hidden when that parameter is zero. It stays blank when the
 * length is below 1 or the line has no buffer. In event mode the price averages come from
 * AdjustSeriesForExRights instead of a moving average. Draw paints any bars first and the shown
 * lines over them.
 */
#include "lumon/formula/PriceIndexes.h"

#include <algorithm>
#include <cstring>

namespace {

// Line k (from `first`) shown when its parameter p_(k - first) is non-zero.
void StylesFromParamsFromLine(TIndex &index, const int32_t *p, int first)
{
    for (int k = first; k < index.LineCount; ++k)
        index.Styles[k].Style = p[k - first] != 0 ? StyleLine : StyleNone;
}

} // namespace

TCloseAverages::TCloseAverages(StockId stock, int id, int lines) : TIndex(stock)
{
    Id = uint16_t(id);
    LineCount = lines;
    PriceScale = 1;
    Init();
}

bool TCloseAverages::Compute()
{
    if (!TIndex::Compute())
        return false;
    const int32_t *p = CurrentParams();
    if (!p)
        return false;
    StylesFromParamsFromLine(*this, p, 0);
    // All lines start blank, so skipped lines, and every line on an early return, show nothing.
    FillLinesNone();
    float *w = WorkA[0];
    if (RecordCount == 0 || !w || RecordCount > WorkCapacity)
        return false;
    // The closes are scaled by PriceDivisor once, and every average reads that one copy.
    for (int i = 0; i < RecordCount; ++i)
        w[i] = float(Records[i].Close) / PriceDivisor;
    for (int k = 0; k < LineCount; ++k) {
        // A length below 1 or a missing buffer leaves the line blank, and its title parameter is
        // not set.
        if (p[k] < 1 || !Lines[k])
            continue;
        Styles[k].TitleParam = float(p[k]);
        if (EventMode())
            AdjustSeriesForExRights(Lines[k], RecordCount, p[k], Weights, WeightCount);
        else
            MovingAverage(Lines[k], w, RecordCount, p[k], 0);
    }
    Computed = 1;
    return true;
}

CKline::CKline(StockId stock) : TCloseAverages(stock, 3, 6) {}

bool CKline::Draw(win::HDC hdc, const win::RECT *rect)
{
    if (!TIndex::Draw(hdc, rect))
        return false;
    // The bars are drawn first, so the lines drawn after them lie on top.
    DrawPriceBars(hdc, rect);
    for (int k = 0; k < LineCount; ++k)
        if (Styles[k].Style != StyleNone)
            DrawLineStyle(hdc, rect, k, 0);
    DrawHighLowMarks(hdc, rect);
    return true;
}

// With no lines, Compute has nothing to average and Draw paints only bars and marks.
KLine::KLine(StockId stock) : TCloseAverages(stock, 9, 0) {}

bool KLine::Draw(win::HDC hdc, const win::RECT *rect)
{
    if (!TIndex::Draw(hdc, rect))
        return false;
    DrawPriceBars(hdc, rect);
    DrawHighLowMarks(hdc, rect);
    return true;
}

CZJline::CZJline(StockId stock) : TCloseAverages(stock, 8, 6) {}

bool CZJline::Draw(win::HDC hdc, const win::RECT *rect)
{
    if (!TIndex::Draw(hdc, rect))
        return false;
    DrawOhlcBars(hdc, rect, true);
    for (int k = 0; k < LineCount; ++k)
        if (Styles[k].Style != StyleNone)
            DrawLineStyle(hdc, rect, k, 0);
    DrawHighLowMarks(hdc, rect);
    return true;
}

CBline::CBline(StockId stock) : TCloseAverages(stock, 1, 6) {}

bool CBline::Draw(win::HDC hdc, const win::RECT *rect)
{
    if (!TIndex::Draw(hdc, rect))
        return false;
    DrawOhlcBars(hdc, rect, false);
    for (int k = 0; k < LineCount; ++k)
        if (Styles[k].Style != StyleNone)
            DrawLineStyle(hdc, rect, k, 0);
    DrawHighLowMarks(hdc, rect);
    return true;
}

CloseLine::CloseLine(StockId stock) : TIndex(stock)
{
    Id = 2;
    LineCount = 7;
    Init();
}

bool CloseLine::Compute()
{
    if (!TIndex::Compute())
        return false;
    const int32_t *p = CurrentParams();
    if (!p)
        return false;
    std::memcpy(Definition.LineNames[0], "收盘价", 7);
    StylesFromParamsFromLine(*this, p, 1);
    Styles[0].Style = StyleLine;
    FillLinesNone();
    if (RecordCount == 0 || !Lines[0])
        return false;
    for (int i = 0; i < RecordCount; ++i)
        Lines[0][i] = float(Records[i].Close) / PriceDivisor;
    for (int k = 1; k < LineCount; ++k) {
        int n = p[k - 1];
        if (n <= 0 || !Lines[k])
            continue;
        Styles[k].TitleParam = float(n);
        if (EventMode())
            AdjustSeriesForExRights(Lines[k], RecordCount, n, Weights, WeightCount);
        else
            MovingAverage(Lines[k], Lines[0], RecordCount, n, 0);
    }
    Computed = 1;
    return true;
}

bool CloseLine::Draw(win::HDC hdc, const win::RECT *rect)
{
    if (!TIndex::Draw(hdc, rect))
        return false;
    for (int k = 0; k < LineCount; ++k)
        if (Styles[k].Style != StyleNone)
            DrawLineStyle(hdc, rect, k, 0);
    return true;
}

TFieldColumns::TFieldColumns(StockId stock, int id, bool amount) : TIndex(stock), m_Amount(amount)
{
    Id = uint16_t(id);
    LineCount = 7;
    Init();
}

bool TFieldColumns::Compute()
{
    if (!TIndex::Compute())
        return false;
    const int32_t *p = CurrentParams();
    if (!p)
        return false;
    StylesFromParamsFromLine(*this, p, 1);
    FillLinesNone();
    if (RecordCount == 0 || !Lines[0])
        return false;
    // A shared column is copied whole when one exists. Otherwise each record's field is read.
    if (const float *column = PriceColumn(m_Amount ? BarAmount : BarVolume, nullptr))
        std::copy(column, column + RecordCount, Lines[0]);
    else
        for (int i = 0; i < RecordCount; ++i)
            Lines[0][i] = m_Amount ? Records[i].Amount : Records[i].Volume;
    for (int k = 1; k < LineCount; ++k) {
        int n = p[k - 1];
        if (n <= 0 || !Lines[k])
            continue;
        Styles[k].TitleParam = float(n);
        // These averages get no event-mode adjustment, unlike the price averages.
        MovingAverage(Lines[k], Lines[0], RecordCount, n, 0);
    }
    Styles[0].Style = StyleBar;
    Computed = 1;
    return true;
}

bool TFieldColumns::Draw(win::HDC hdc, const win::RECT *rect)
{
    if (!TIndex::Draw(hdc, rect))
        return false;
    DrawVolumeBars(hdc, rect, 0);
    const int32_t *p = CurrentParams();
    // Without parameters only the bars are drawn. Each shown line gets its parameter passed to
    // DrawLineStyle, where the price indicators pass 0.
    for (int k = 1; k < LineCount && p; ++k)
        if (Styles[k].Style != StyleNone)
            DrawLineStyle(hdc, rect, k, p[k - 1]);
    return true;
}
