/*
 * Draws a bar chart of labelled points with GDI. SetSize allocates a label array and up to four
 * value arrays, and Draw lays the chart out with Layout and then paints it. Layout sizes each
 * group of bars from the theme font height and the label width, counts how many groups fit from
 * FirstPoint on, and scales values from the lower of zero and the minimum up to the maximum. Draw
 * creates a pen and a brush per colour, paints each shown point's label and bars with their value
 * text, and restores and deletes what it selected.
 */
#include "lumon/formula/TBarChart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "lumon/core/EMemOp.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/formula/TIndex.h"
#include "platform/gdi/Gdi.h"

using namespace win;

TBarChart::TBarChart(const char *title)
{
    // A null or empty title becomes two spaces. A longer title is cut to fit the 128-byte buffer.
    std::snprintf(Title, sizeof Title, "%s", title && *title ? title : "  ");
}

TBarChart::~TBarChart()
{
    FreeArrays();
}

void TBarChart::FreeArrays()
{
    // The pointers are reset after freeing, so a later SetSize or the destructor never frees them
    // again.
    EMemFree(Labels);
    Labels = nullptr;
    for (float *&v : Values) {
        EMemFree(v);
        v = nullptr;
    }
}

bool TBarChart::SetSize(int seriesCount, int pointCount, int colourCount, const COLORREF *colours)
{
    SeriesCount = std::clamp(seriesCount, 1, 4);
    ColourCount = std::clamp(colourCount, 0, 4);
    // Without a colour array every colour is 0, which is black.
    for (int i = 0; i < ColourCount; ++i)
        Colours[i] = colours ? colours[i] : 0;
    FreeArrays();
    PointCount = std::max(pointCount, 0);
    // At least one float is allocated, so a chart with no points still has arrays.
    size_t bytes = size_t(std::max(PointCount, 1)) * sizeof(float);
    Labels = static_cast<float *>(EMemAlloc(bytes));
    for (int s = 0; s < SeriesCount; ++s)
        Values[s] = static_cast<float *>(EMemAlloc(bytes));
    // A failed allocation sets PointCount to 0, so Draw shows the title alone.
    if (!Labels || !Values[SeriesCount - 1])
        PointCount = 0;
    return Labels && Values[SeriesCount - 1];
}

int TBarChart::Format(char *text, int size, const char *format, float value) const
{
    int n = std::snprintf(text, size_t(size), format, double(value));
    // snprintf returns the length it wanted, which can exceed the buffer, or a negative value on
    // error. The clamp keeps n within what text holds.
    n = std::clamp(n, 0, size - 1);
    // The cut takes decimals only: the whole digits of a price or a volume
    // stand, however wide (a volume of nine digits is never shown as eight).
    int whole = 0;
    while (whole < n && text[whole] != '.')
        ++whole;
    // With LabelWidth 8, "12345.678" (whole 5) is cut to "12345.67". "1234567.500" would cut to
    // "1234567.", and the next step drops that bare dot.
    int length = std::max(std::min(n, std::max(LabelWidth, 0)), whole);
    if (length == whole + 1)
        length = whole;
    // The text is not terminated at this length, so callers pass the length on to TextOutA.
    return length;
}

void TBarChart::Layout(const RECT *rect)
{
    const int h = ThemeFontHeight(6);
    double room;
    if (Vertical) {
        // Each series takes half of h × LabelWidth. With h 12, LabelWidth 8 and two series, the
        // group is 96, the gap 12 and the pitch 108, so a room of 498 fits 4 groups.
        GroupSize = float(h * LabelWidth * SeriesCount / 2);
        GroupGap = std::max(GroupSize * 0.125f, 1.0f);
        room = rect->right - rect->left - 2;
    } else {
        GroupSize = float(h * SeriesCount);
        GroupGap = 10.0f;
        // The 22 pixels at the top are kept for the title, and Draw starts the bars at top + 22.
        room = rect->bottom - rect->top - 22;
    }
    GroupPitch = double(GroupSize) + GroupGap;
    Capacity = std::max(TruncToInt(room / GroupPitch), 0);
    // FirstPoint is kept inside the points, so scrolling past the end shows the last point.
    FirstPoint = std::clamp(FirstPoint, 0, std::max(PointCount - 1, 0));
    PointsShown = std::max(std::min(PointCount - FirstPoint, Capacity), 0);

    // The range covers every point, not only the shown ones, so the scale holds as FirstPoint
    // moves. Out-of-range values are skipped, and with none left the range is 0..0.
    bool any = false;
    for (int s = 0; s < SeriesCount; ++s)
        for (int i = 0; Values[s] && i < PointCount; ++i) {
            float v = Values[s][i];
            if (IsOutOfRangeValue(v))
                continue;
            ValueMax = any ? std::max(ValueMax, v) : v;
            ValueMin = any ? std::min(ValueMin, v) : v;
            any = true;
        }
    if (!any)
        ValueMax = ValueMin = 0;
    // Base is never above 0, so positive bars grow from zero and negative values move the base
    // down.
    Base = std::min(0.0f, ValueMin);
    // A zero range would divide by zero, so the scale is 1 instead.
    if (IsNearZero(ValueMax - Base))
        ValueScale = 1.0;
    else if (Vertical)
        ValueScale = (rect->bottom - rect->top - 40) / double(ValueMax - Base);
    else
        ValueScale = (rect->right - rect->left - h * LabelWidth - 16) / double(ValueMax - Base);
}

bool TBarChart::Draw(HDC hdc, const RECT *rect)
{
    // No rectangle means nothing is drawn, yet the call still succeeds.
    if (!rect)
        return true;
    SelectedObject font(hdc, CreateThemeFont(6));
    COLORREF oldText = SetTextColor(hdc, ThemeColor(13));
    if (PointCount < 1 || ColourCount < 1 || !Labels || !Values[SeriesCount - 1]) {
        // No bars, but the chart is still named.
        TextOutA(hdc, rect->left + 2, rect->top + 2, Title, int(strnlen(Title, sizeof Title)));
        SetTextColor(hdc, oldText);
        return true;
    }
    Layout(rect);
    const int h = ThemeFontHeight(6);
    HPEN pens[4];
    HBRUSH brushes[4];
    for (int c = 0; c < ColourCount; ++c) {
        pens[c] = CreatePen(PS_SOLID, 1, Colours[c]);
        brushes[c] = CreateSolidBrush(Colours[c]);
    }
    // The previous pen and brush are selected back before the created ones are deleted, since a
    // selected GDI object must not be deleted.
    HGDIOBJ oldPen = SelectObject(hdc, pens[0]);
    HGDIOBJ oldBrush = SelectObject(hdc, brushes[0]);
    const double share = double(GroupSize) / SeriesCount;
    char text[256];
    double x = rect->left + 2, y = rect->top + 22;
    // axis is the base line of horizontal bars. Labels end 8 pixels left of it.
    const int axis = rect->left + h * LabelWidth / 2 + 8;
    if (!Vertical) {
        MoveToEx(hdc, axis, rect->top, nullptr);
        LineTo(hdc, axis, rect->bottom);
    }
    for (int p = FirstPoint; p < FirstPoint + PointsShown; ++p) {
        int n = Format(text, sizeof text, LabelFormat, Labels[p]);
        if (Vertical) {
            TextOutA(hdc, TruncToInt(x), rect->bottom + 4, text, n);
        } else {
            SIZE extent{};
            GetTextExtentPoint32A(hdc, text, n, &extent);
            TextOutA(hdc, axis - extent.cx - 8, TruncToInt(y), text, n);
        }
        for (int s = 0; s < SeriesCount; ++s) {
            float v = Values[s] ? Values[s][p] : NoValue;
            if (IsOutOfRangeValue(v))
                continue;
            // A single series colours each point in turn, while several series colour by series.
            // The modulo wraps past the last colour.
            int c = (SeriesCount == 1 ? p : s) % ColourCount;
            SelectObject(hdc, pens[c]);
            SelectObject(hdc, brushes[c]);
            // The bar's length is the value's distance above Base, in pixels.
            int length = TruncToInt((double(v) - Base) * ValueScale);
            int m = Format(text, sizeof text, ValueFormat, v);
            if (Vertical) {
                int left = TruncToInt(x), top = rect->bottom - length;
                Rectangle(hdc, left, top, TruncToInt(x + share), rect->bottom);
                TextOutA(hdc, left, top - 20, text, m);
                x += share;
            } else {
                int top = TruncToInt(y);
                Rectangle(hdc, axis, top, axis + length, TruncToInt(y + share));
                TextOutA(hdc, axis + length + 2, top, text, m);
                y += share;
            }
        }
        if (Vertical)
            x += GroupGap;
        else
            y += GroupGap;
    }
    // The title is drawn after the bars, so it lies over them.
    TextOutA(hdc, rect->left + 2, rect->top + 2, Title, int(strnlen(Title, sizeof Title)));
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    SetTextColor(hdc, oldText);
    for (int c = 0; c < ColourCount; ++c) {
        DeleteObject(pens[c]);
        DeleteObject(brushes[c]);
    }
    return true;
}
