// TIndex: the pane's bands and axes (title band, cursor title, value axis with
// reference and month lines, date axis), the high and low labels, and the hit
// test of the mouse.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lumon/core/DataIO.h"
#include "lumon/core/SysTimeTable.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/formula/TIndex.h"
#include "platform/gdi/Gdi.h"

using namespace win;

namespace {

// "%-.3f" of a value, or of its ten-thousandth above 1e7.
void FormatValue(char *text, size_t size, float v)
{
    // Out-of-range values print as four dashes. A magnitude of 1e7 or more is scaled down, so
    // 23456789 prints as 2345.679 with nothing to mark the scaling.
    if (IsOutOfRangeValue(v))
        std::snprintf(text, size, "----");
    else
        std::snprintf(text, size, "%-.3f", (v > -1e7f && v < 1e7f) ? double(v) : double(v) * 0.0001);
}

void Text(HDC hdc, int x, int y, const char *text, int length, COLORREF color)
{
    // The colour stays set in the device context, so later TextOutA calls without a colour of
    // their own reuse it.
    SetTextColor(hdc, color);
    TextOutA(hdc, x, y, text, length);
}

void DottedLine(HDC hdc, int x1, int y1, int x2, int y2)
{
    // The line uses whatever pen the caller has selected. The dotted look comes from the PS_DOT
    // pens that DrawScale selects, not from this function.
    MoveToEx(hdc, x1, y1, nullptr);
    LineTo(hdc, x2, y2);
}

// Distance from (px, py) to the segment, tested along its steeper axis.
bool NearSegment(int px, int py, int x1, int y1, int x2, int y2, int tolerance)
{
    int dx = x2 - x1, dy = y2 - y1;
    // A shallow segment compares vertical distance at px, e.g. segment (0,0)-(10,5) and point
    // (4,3): y is 2, and |3-2| = 1 is within a tolerance of 2. Here dx can only be 0 when dy is
    // also 0, a single point.
    if (std::abs(dx) >= std::abs(dy)) {
        if (px < std::min(x1, x2) || px > std::max(x1, x2))
            return false;
        double y = dx == 0 ? y1 : y1 + double(dy) * (px - x1) / dx;
        return std::fabs(py - y) <= tolerance;
    }
    if (py < std::min(y1, y2) || py > std::max(y1, y2))
        return false;
    // In the steep branch |dy| exceeds |dx|, so dy is never zero here.
    double x = x1 + double(dx) * (py - y1) / dy;
    return std::fabs(px - x) <= tolerance;
}

} // namespace

PackedDateTime TIndex::ShownDate(PackedDateTime t) const
{
    // Only periods below 8 are shifted by the zone of Stock's market and class; other periods keep
    // the stored time.
    if (Period < 8)
        ShiftPackedTimeByZone(StockMarket(Stock), StockClass(Stock), t);
    return t;
}

bool TIndex::BreaksLinesAtEvents() const
{
    // IsBreakAt uses this list together with EventMode, so these Ids leave gaps in their lines
    // where an event takes effect.
    return Id == 1 || Id == 2 || Id == 3 || Id == 5 || Id == 9 || Id == 44 || Id == 121 || Id == 122 || Id == 125;
}

bool TIndex::Draw(HDC hdc, const RECT *rect)
{
    if (!rect)
        return false;
    PlotRect = *rect;
    // The band flags are cleared on every call, so a rect too small for them drops the band or
    // margin left from an earlier, larger rect.
    TitleBand = 0;
    BottomMargin = 0;
    if (PlotRect.bottom - PlotRect.top > TitleBandHeight) {
        TitleBand = 1;
        PlotRect.top += TitleBandHeight;
    }
    // Only Ids 3 and 9, alone in their stack and with at least 17 pixels, keep an 8-pixel bottom
    // margin; DrawScale's price axis then starts its first line inside that margin.
    if ((Id == 3 || Id == 9) && PlotRect.bottom - PlotRect.top >= 17 && StackCount == 1) {
        BottomMargin = 1;
        PlotRect.bottom -= 8;
    }
    // PlotRect and the flags are stored before this check, so they follow the latest rect even
    // when nothing is drawn.
    if (!Computed)
        return false;
    Layout();
    DrawScale(hdc, rect);
    return true;
}

void TIndex::DrawTitleFor(HDC hdc, int record, bool blank)
{
    int h = ThemeFontHeight(10);
    int cw = ThemeCharWidth(10);
    SelectedObject font(hdc, CreateThemeFont(10));
    // The band lies just above PlotRect, which Draw moved down by TitleBandHeight.
    int y = PlotRect.top - TitleBandHeight + 1;
    int x = PlotRect.left + 2;
    if (blank) {
        char spaces[201];
        // The band is overwritten with as many spaces as character widths fit, capped at 200 to
        // stay inside the 201-byte buffer.
        int n = std::clamp((PlotRect.right - PlotRect.left) / cw, 0, 200);
        std::memset(spaces, ' ', size_t(n));
        TextOutA(hdc, PlotRect.left, y, spaces, n);
    }
    if (StackCount >= 2) {
        // Each stacked index owns a name box of 6*h/2+8 pixels in slot StackPos-1, e.g. h = 12
        // gives 44 pixels and StackPos 3 starts 88 pixels in. HitTest uses the same formula.
        int boxWidth = 6 * h / 2 + 8;
        int bx = PlotRect.left + (StackPos - 1) * boxWidth;
        int length = int(strnlen(Definition.Name, sizeof Definition.Name));
        int room = std::max((PlotRect.right - bx) / cw, 0);
        // At most six characters, or fewer if less room remains, and the selected index uses
        // colour 6 instead of 13.
        int cut = GbkCutLength(Definition.Name, length, std::min(6, room));
        Text(hdc, bx, y, Definition.Name, cut, ThemeColor(Selection ? 6 : 13));
        return;
    }
    char text[128];
    // Each text advances x by its width and 8 pixels; the band ends at the first
    // text that does not fit.
    auto put = [&](const char *s, COLORREF color) {
        int length = int(std::strlen(s));
        // A refusal makes the caller return, so no later text is drawn, even a shorter one that
        // would fit.
        if (x + length * cw > PlotRect.right)
            return false;
        Text(hdc, x, y, s, length, color);
        x += length * cw + 8;
        return true;
    };
    // strnlen bounds the name by its field, so a name filling the whole field is read no further
    // than the field.
    std::snprintf(text, sizeof text, "%.*s -", int(strnlen(Definition.Name, sizeof Definition.Name)),
                  Definition.Name);
    if (!put(text, ThemeColor(13)))
        return;
    for (int k = 0; k < LineCount; ++k) {
        // Lines that are absent or have StyleNone take no place in the band. Each shown line k
        // gives its label and its value at record, both in colour 4+k.
        if (!Lines[k] || Styles[k].Style == StyleNone)
            continue;
        int nameLength = int(strnlen(Definition.LineNames[k], sizeof Definition.LineNames[k]));
        // A positive TitleParam is printed as a whole number in front of the label, e.g. 20 and
        // "X" give "20X".
        if (Styles[k].TitleParam > 0)
            std::snprintf(text, sizeof text, "%.0f%.*s", double(Styles[k].TitleParam), nameLength,
                          Definition.LineNames[k]);
        else
            std::snprintf(text, sizeof text, "%.*s", nameLength, Definition.LineNames[k]);
        if (!put(text, ThemeColor(4 + k)))
            return;
        FormatValue(text, sizeof text, LineValue(k, record));
        if (!put(text, ThemeColor(4 + k)))
            return;
    }
}

void TIndex::DrawTitle(HDC hdc, const RECT *rect)
{
    // The resting title shows the newest record, and only the first stacked index blanks the band
    // first.
    DrawTitleFor(hdc, RecordCount - 1, StackPos == 1);
}

RECT TIndex::DrawCursorTitle(HDC hdc, int x)
{
    RECT band{};
    int column = x;
    // A negative record means no bar lies under the column, and an empty RECT is returned.
    int record = XToRecord(column, false);
    if (record < 0 || !TitleBand || !Records || RecordCount < 1 || !Computed)
        return band;
    // Here the last stacked index blanks the band. The returned rect covers the whole band so the
    // caller knows which area changed.
    DrawTitleFor(hdc, record, StackPos == StackCount);
    band = {PlotRect.left, PlotRect.top - TitleBandHeight, PlotRect.right, PlotRect.top};
    return band;
}

void TIndex::DrawScale(HDC hdc, const RECT *rect)
{
    if (TitleBand)
        DrawTitle(hdc, rect);
    // Every stacked index draws its title, but only the first draws the scale.
    if (StackPos > 1 || !rect)
        return;
    int height = PlotRect.bottom - PlotRect.top;
    if (height <= 0)
        return;
    int h = ThemeFontHeight(6);
    TMarketData *md = nullptr;
    char code[8];
    // md is read only when the lookup succeeds. Market type 1 gets lines every 30 pixels and a
    // step base of 3; others get 90 and 9.
    bool stockMarket = StockMarketAndCode(Stock, md, code) && md->Info.Type == 1;
    int spacing = stockMarket ? 30 : 90;
    int base = stockMarket ? 3 : 9;
    // E.g. a height of 200 with spacing 30 gives 6, so the value axis below draws seven lines, k =
    // 0 to 6.
    int lines = int(std::max(double(height) / spacing, 1.0));

    SelectedObject font(hdc, CreateThemeFont(6));
    SelectedObject pen(hdc, CreatePen(PS_DOT, 1, ThemeColor(12)));
    SetTextColor(hdc, ThemeColor(13));
    // When PlotRect.left is between 75 and 85, labels go at x = 2 in the left margin and may use
    // that margin less 4 pixels; otherwise they go right of the plot within ScaleRoom.
    int labelX = (PlotRect.left >= 75 && PlotRect.left <= 85) ? 2 : PlotRect.right + 4;
    // A figure wider than its axis keeps its whole digits with fewer decimals,
    // or goes into 万 and 亿 (a five-digit index, a volume of six digits). The
    // figures are measured in the font they are drawn in.
    auto inkWidth = [hdc](std::string_view text) {
        SIZE size{};
        GetTextExtentPoint32A(hdc, text.data(), int(text.size()), &size);
        return int(size.cx);
    };
    const int room = labelX == 2 ? PlotRect.left - 4 : ScaleRoom;
    auto fit = [&](char *text, size_t size, size_t &length, double value, int decimals) {
        // Trailing padding from the "%-7" formats is not measured. An empty figure from AxisFigure
        // leaves the text as it was.
        size_t inked = length;
        while (inked > 0 && text[inked - 1] == ' ')
            --inked;
        if (inkWidth(std::string_view(text, inked)) <= room)
            return;
        const std::string figure = AxisFigure(value, decimals, "", room, inkWidth);
        if (figure.empty())
            return;
        std::snprintf(text, size, "%s", figure.c_str());
        length = std::strlen(text);
    };
    double range = double(ValueMax) - double(ValueMin);
    int lastLabel = INT32_MAX;
    auto labelFits = [&](int y) {
        // y shrinks as values rise, so a label needs 10 pixels above the last one and 5 pixels
        // inside rect. The INT32_MAX start lets the first label pass.
        return lastLabel - y >= 10 && y >= rect->top + 5 && y <= rect->bottom - 5;
    };
    char text[64], format[16];

    if (range > 0 && !PriceScale) {
        for (int k = 0; k <= lines; ++k) {
            // Lines are evenly spaced, e.g. a range of 50 with five steps puts lines at ValueMin,
            // ValueMin+10 and so on up to ValueMax.
            int y = PlotRect.bottom - TruncToInt(range * k / lines * YScale);
            double value = range * k / lines + ValueMin;
            DottedLine(hdc, PlotRect.left, y, PlotRect.right, y);
            if (!labelFits(y))
                continue;
            const double shown = (value > -1e7 && value < 1e7) ? value : value * 0.0001;
            std::snprintf(text, sizeof text, "%-7.3f", shown);
            size_t length = std::strlen(text);
            // Trailing padding and a bare trailing dot are dropped before the width check.
            while (length > 0 && text[length - 1] == ' ')
                --length;
            if (length > 0 && text[length - 1] == '.')
                --length;
            fit(text, sizeof text, length, shown, 3);
            TextOutA(hdc, labelX, y - 5, text, int(length));
            lastLabel = y;
        }
    } else if (range > 0) {
        int d = PriceDecimals();
        double units = std::pow(10.0, d);
        std::snprintf(format, sizeof format, "%%-7.%df", d);
        // A font of height 0 would make steps of one unit over any range.
        double units0 = range * units * std::max(h, 1) * base / height;
        // Capping at 1e15 keeps the conversion inside int64_t.
        int64_t step = units0 < 1e15 ? int64_t(units0) : int64_t(1e15);
        // The step is rounded down to a multiple of 5. If that leaves lines closer than two font
        // heights, it grows by 5. A zero step becomes 1.
        step -= step % 5;
        if (step * YScale / units < 2.0 * h)
            step += 5;
        step = std::max<int64_t>(step, 1);
        double minUnits = double(ValueMin) * units;
        int64_t value;
        int y;
        // Small steps or a bottom margin start at ValueMin itself, 8 pixels lower with the margin.
        // Otherwise the first line is the next multiple of 5 strictly above ValueMin, e.g. 1234
        // units gives 1235 and 1235 gives 1240.
        if (step < 5 || BottomMargin) {
            value = int64_t(std::llround(minUnits));
            y = PlotRect.bottom + (BottomMargin ? 8 : 0);
        } else {
            value = (int64_t(std::floor(minUnits / 5)) + 1) * 5;
            y = ValueToY(value / units);
        }
        double maxUnits = double(ValueMax) * units;
        int lastLine = INT32_MAX;
        bool first = true;
        // The first value past ValueMax is drawn at PlotRect.top and labelled ValueMax, then the
        // loop stops, so the top edge always gets a line.
        while (value < maxUnits + step) {
            bool last = value > maxUnits;
            double shown = last ? double(ValueMax) : value / units;
            if (last)
                y = PlotRect.top;
            DottedLine(hdc, PlotRect.left, y, PlotRect.right, y);
            int gapNeeded = first ? h / 2 : 2 * h;
            // lastLine moves with every line, labelled or not, so a label needs 2h pixels from the
            // line just below it.
            if (labelFits(y) && lastLine - y >= gapNeeded) {
                std::snprintf(text, sizeof text, format, shown);
                size_t length = std::strlen(text);
                fit(text, sizeof text, length, shown, d);
                TextOutA(hdc, labelX, y - 5, text, int(length));
                lastLabel = y;
            }
            lastLine = y;
            first = false;
            if (last)
                break;
            value += step;
            y = ValueToY(value / units);
        }
    }

    if (range > 0) {
        SelectedObject refPen(hdc, CreatePen(PS_DOT, 1, ThemeColor(29)));
        for (int k = 0; k < 4; ++k) {
            // At most four reference levels are drawn, each only when enabled and within ValueMin
            // to ValueMax.
            if (!RefShown[k] || !(RefLevel[k] >= ValueMin && RefLevel[k] <= ValueMax))
                continue;
            int y = ValueToY(RefLevel[k]);
            DottedLine(hdc, PlotRect.left, y, PlotRect.right, y);
        }
    }

    // Month lines at the first bar of each month, at least 51 pixels apart.
    if (!Records)
        return;
    double x = PlotRect.left + BarWidth / 2.0;
    // Starting at INT32_MIN/2 lets the first subtraction pass the 51-pixel test without
    // overflowing.
    int lastLineX = INT32_MIN / 2;
    int month = -1, year = -1;
    for (int i = FirstVisible; i < FirstVisible + VisibleCount; ++i, x += BarPitch) {
        PackedDateTime t = ShownDate(Records[i].Time);
        // The first visible bar never counts as a change, so no month line is drawn at the left
        // edge.
        bool changed = month >= 0 && (PackedMonth(t) != month || PackedYear(t) != year);
        month = PackedMonth(t);
        year = PackedYear(t);
        int px = TruncToInt(x);
        if (changed && px <= PlotRect.right && px - lastLineX >= 51) {
            DottedLine(hdc, px, PlotRect.top, px, PlotRect.bottom);
            lastLineX = px;
        }
    }
}

void TIndex::DrawTimeAxis(HDC hdc, const RECT *rect)
{
    // The labels are those of the bars shown: none while nothing is computed
    // (the visible window is then the one of the data before), and never of
    // records past the ones held.
    if (!rect || !Records || !Computed || VisibleCount < 1)
        return;
    // Bars past RecordCount are never labelled, even if the visible window reaches beyond them.
    const int end = std::min(FirstVisible + VisibleCount, RecordCount);
    int cw = ThemeCharWidth(7);
    SelectedObject font(hdc, CreateThemeFont(7));
    SetTextColor(hdc, ThemeColor(30));
    double x = PlotRect.left + BarWidth * 0.5;
    // distance starts at 51 so the first due bar can be labelled at once. After a label it
    // restarts at 0 and must exceed 50 pixels again.
    double distance = 51;
    int labelEnd = -50;
    int seenDay = -1, seenMonth = -1, seenYear = -1;
    int labelMonth = -1, labelYear = -1;
    char text[16];
    for (int i = std::max(FirstVisible, 0); i < end; ++i, x += BarPitch, distance += BarPitch) {
        PackedDateTime t = ShownDate(Records[i].Time);
        int day = PackedDay(t), month = PackedMonth(t), year = PackedYear(t);
        bool due;
        int need;
        // Below period 8 a label is due on each new day. It shows the day alone while the month
        // matches the last label, otherwise MM/DD. Longer periods label each new month, with the
        // year when it differs from the last label.
        if (Period < 8) {
            due = day != seenDay || month != seenMonth;
            if (month == labelMonth)
                std::snprintf(text, sizeof text, "%02d", day);
            else
                std::snprintf(text, sizeof text, "%02d/%02d", month, day);
            // need only reserves room at the right edge; the overlap check uses the real text
            // width stored in labelEnd.
            need = 3 * cw;
        } else {
            due = month != seenMonth || year != seenYear;
            if (year == labelYear)
                std::snprintf(text, sizeof text, "%02d", month);
            else
                std::snprintf(text, sizeof text, "%04d%02d", year, month);
            need = 5 * cw / 2;
        }
        // These update on skipped bars too, so a day whose first bar is skipped gets no label at
        // its later bars.
        seenDay = day;
        seenMonth = month;
        seenYear = year;
        int px = TruncToInt(x);
        if (!due || px <= labelEnd || px + need > PlotRect.right || distance <= 50)
            continue;
        int length = int(std::strlen(text));
        TextOutA(hdc, px, rect->top + 2, text, length);
        labelEnd = px + length * cw;
        distance = 0;
        labelMonth = month;
        labelYear = year;
    }
}

void TIndex::DrawHighLowMarks(HDC hdc, const RECT *rect)
{
    // Ex-rights marks are drawn even when the scale is not a price scale.
    DrawExRightsMarks(hdc, rect);
    if (!PriceScale || !Records || VisibleCount < 1)
        return;
    int high = FirstVisible, low = FirstVisible;
    for (int i = FirstVisible; i < FirstVisible + VisibleCount; ++i) {
        // The strict comparisons keep the earliest bar when highs or lows tie.
        if (Records[i].High > Records[high].High)
            high = i;
        if (Records[i].Low < Records[low].Low)
            low = i;
    }
    int h = ThemeFontHeight(6);
    int cw = ThemeCharWidth(6);
    SelectedObject font(hdc, CreateThemeFont(6));
    SelectedObject pen(hdc, CreatePen(PS_SOLID, 1, ThemeColor(13)));
    SetTextColor(hdc, ThemeColor(43));
    char format[16], text[48];
    std::snprintf(format, sizeof format, "%%-.%df", PriceDecimals());
    auto mark = [&](int record, uint32_t price) {
        // Prices are stored as integers scaled by PriceDivisor.
        double value = price / double(PriceDivisor);
        int y = ValueToY(value);
        if (y - h / 2 < PlotRect.top || y + h / 2 > PlotRect.bottom)
            return;
        std::snprintf(text, sizeof text, format, value);
        int width = int(std::strlen(text)) * cw;
        int centre = RecordCentreX(record);
        // The arrow and text go right of the bar when they fit, else left, e.g. centre 100, h 12,
        // width 40 and right edge 150 give 154 > 150, so the text starts at 46.
        int dir = centre + h + 2 + width <= PlotRect.right ? 1 : -1;
        MoveToEx(hdc, centre + dir * h, y, nullptr);
        LineTo(hdc, centre + dir, y);
        LineTo(hdc, centre + dir * 3, y - 2);
        MoveToEx(hdc, centre + dir, y, nullptr);
        LineTo(hdc, centre + dir * 3, y + 2);
        int tx = dir > 0 ? centre + h + 2 : centre - h - 2 - width;
        TextOutA(hdc, tx, y - h / 2, text, int(std::strlen(text)));
    };
    mark(high, Records[high].High);
    mark(low, Records[low].Low);
}

int TIndex::LineStart(int line) const
{
    const int32_t *p = CurrentParams();
    if ((Id == 321 || Id == 322) && p && line >= 1 && line <= 6)
        return p[line - 1];
    return 0;
}

bool TIndex::IsBreakAt(int record) const
{
    return EventMode() && BreaksLinesAtEvents() && EventTakingEffectAt(record) != 0;
}

bool TIndex::HitLines(int x, int y) const
{
    // Ids 6, 7 and 47 never report a line hit here; HitTest handles 47 itself.
    if (Id == 6 || Id == 7 || Id == 47)
        return false;
    int end = FirstVisible + VisibleCount;
    for (int k = 0; k < LineCount; ++k) {
        if (!Lines[k] || Styles[k].Style != StyleLine || NoLines)
            continue;
        if (k == 0 && (Id == 321 || Id == 322))
            continue;
        int start = LineStart(k);
        for (int i = FirstVisible; i < end; ++i) {
            float v = LineValue(k, i);
            if (IsOutOfRangeValue(v) || i < start)
                continue;
            int x2 = RecordCentreX(i), y2 = ValueToY(v);
            // The last visible point also gets a box of ±2 by ±1 pixels around it.
            if (i == end - 1 && std::abs(x - x2) <= 2 && std::abs(y - y2) <= 1)
                return true;
            if (i == FirstVisible)
                continue;
            float u = LineValue(k, i - 1);
            // No segment is tested across an invalid neighbour, a record before the line's start
            // or an event break.
            if (IsOutOfRangeValue(u) || i - 1 < start || IsBreakAt(i))
                continue;
            if (NearSegment(x, y, RecordCentreX(i - 1), ValueToY(u), x2, y2, 2))
                return true;
        }
    }
    return false;
}

bool TIndex::HitPriceBars(int x, int y) const
{
    // A sub-pane never reports bar hits.
    if (SubPane || !Records)
        return false;
    bool candles = Id == 3 || Id == 5 || Id == 9 || Id == 44;
    bool ohlc = Id == 1 || Id == 8 || Id == 47 || Id == 121 || Id == 122 || Id == 125;
    bool columns = Id == 321 || Id == 322;
    int half = TruncToInt(BarWidth / 2);
    for (int i = FirstVisible; i < FirstVisible + VisibleCount; ++i) {
        const KLineRecord &r = Records[i];
        auto yOf = [&](uint32_t price) { return ValueToY(price / double(PriceDivisor)); };
        int centre = RecordCentreX(i);
        if (candles) {
            // y grows downward, so the body spans the smaller to larger y of open and close, and
            // the wick test runs from the high's y down to the low's y.
            int top = std::min(yOf(r.Open), yOf(r.Close)), bottom = std::max(yOf(r.Open), yOf(r.Close));
            if (x >= centre - half && x <= centre + half && y >= top && y <= bottom)
                return true;
            if (std::abs(x - centre) <= 2 && y >= yOf(r.High) && y <= yOf(r.Low))
                return true;
        } else if (ohlc) {
            // OHLC bars are tested at the left edge of their slot, not at the centre.
            int left = PlotRect.left + TruncToInt(BarPitch * (i - FirstVisible));
            if (std::abs(x - left) <= 2 && y >= yOf(r.High) && y <= yOf(r.Low))
                return true;
        } else if (columns) {
            float v = LineValue(0, i);
            int left = PlotRect.left + TruncToInt(BarPitch * (i - FirstVisible));
            // A column runs from its value down to the bottom of the plot; the right and bottom
            // edges are excluded.
            if (!IsOutOfRangeValue(v) && x >= left && x < left + TruncToInt(BarWidth) && y >= ValueToY(v) &&
                y < PlotRect.bottom)
                return true;
        }
    }
    return false;
}

int TIndex::HitTest(int x, int y)
{
    // The name box is tested before any line or bar, using the same box as DrawTitleFor with its
    // left edge moved in by one pixel.
    if (Computed && Records && TitleBand && StackCount >= 2) {
        int h = ThemeFontHeight(10);
        int box = 6 * h / 2 + 8;
        int left = PlotRect.left + (StackPos - 1) * box + 1, right = PlotRect.left + StackPos * box;
        if (x >= left && x <= right && y >= PlotRect.top - TitleBandHeight && y < PlotRect.top)
            return HitNameBox;
    }
    if (!Computed || !Records)
        return HitNothing;
    if (HitLines(x, y))
        return HitLine;
    if (Id == 47) {
        for (int i = FirstVisible; i < FirstVisible + VisibleCount; ++i) {
            float v = LineValue(0, i);
            if (!IsOutOfRangeValue(v) && std::abs(x - RecordCentreX(i)) <= 3 && std::abs(y - ValueToY(v)) <= 3)
                return HitLine;
        }
    }
    // Lines are tested before bars, so where they overlap the line wins.
    if (HitPriceBars(x, y))
        return HitBar;
    return HitNothing;
}
