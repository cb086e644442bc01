// The K-line chart's read-outs: the quote block of one bar beside the price
// axis, the info grid of all bars shown instead of the chart, and the two tags
// that follow the cross-hair (value at the right edge, time on the time axis).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/SysTimeTable.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/formula/TIndex.h"
#include "lumon/views/Techfm.h"
#include "platform/forms/TDrawGrid.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TPopupMenu.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/TCanvas.h"
#include "platform/gdi/TFont.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// A printf format with the decimals filled in: "%8.2f" from "%%8.%df" and 2.
std::string DecimalsFormat(const char *tpl, int decimals)
{
    // Decimals outside 0..6 are clamped first, so "%%8.%df" with 9 gives "%8.6f" and with -1 gives
    // "%8.0f"; the 32-byte buffer bounds the result.
    char out[32];
    std::snprintf(out, sizeof out, tpl, std::clamp(decimals, 0, 6));
    return out;
}

// Applies a printf format that takes exactly one double; snprintf cuts the text at 63 characters.
std::string Format(const std::string &fmt, double v)
{
    char out[64];
    std::snprintf(out, sizeof out, fmt.c_str(), v);
    return out;
}

} // namespace

// ---- quote block ----------------------------------------------------------------------------------

void TTechForm::EndCross()
{
    // Leaving cross mode hides the quote block, takes the cross-hair off the window through
    // EraseCrossHair with no DC given, and clears CrossMode.
    Panel2->Visible = false;
    EraseCrossHair(0);
    CrossMode = 0;
}

// Every call restyles all labels before filling them, so a font or colour change reaches the block
// on the next call. An invalid record or missing data still restyles, then shows dashes.
void TTechForm::ShowQuoteBlock(int record)
{
    const StockView v = Look();
    Panel2->Font->Assign(*Fonts[3]);
    Panel2->Font->Color = TColor(KeyColor(31));
    // The labels write in the block's font, the captions in its colour and the
    // date and values in their own; a font reaches a label's widget through
    // FontChanged.
    auto dress = [this](TLabel *label, TColor colour) {
        label->Font = Panel2->Font;
        label->Font->Color = colour;
        label->FontChanged();
    };
    for (TLabel *caption : Captions)
        dress(caption, Panel2->Font->Color);
    dress(DateLabel, DateLabel->Font->Color);
    for (TLabel *value : Values)
        dress(value, value->Font->Color);
    // Kind 2 is treated as futures: row 7 (the percent) is hidden, caption 5 reads 持仓, and the
    // block is cut at caption 7's top instead of caption 8's, one pixel below it.
    const bool futures = v.Kind == 2;
    Captions[7]->Visible = !futures;
    Values[7]->Visible = !futures;
    Captions[5]->Caption = futures ? "持    仓" : "成交金额";
    Panel2->Height = (futures ? Captions[7]->Top : Captions[8]->Top) + 1;

    TIndex *price = Panes[0];
    // Without a price pane, with a negative record, with no records or without static data, every
    // value reads "------" and GetRecordInfo is never reached.
    if (!price || record < 0 || record > price->RecordCount || price->RecordCount < 1 || !v.Static) {
        DateLabel->Caption = "------";
        for (TLabel *value : Values)
            value->Caption = "------";
        return;
    }
    KLineRecord r;
    float change = 0, percent = 0, reserved = 0;
    uint32_t reference = 0;
    // Fills the bar and its change, percent and reference; the reference is the base every price
    // colour below is compared against.
    price->GetRecordInfo(record, r, change, percent, reserved, reference);
    if (v.Market && v.Quote && v.Quote->Last != 0 && Attr.Param == 8 && IsSameDay(r.Time, v.Market->TradingDate)) {
        // Today's day bar moves against the live previous close; a last price
        // of 0 is no deal yet, and the bar keeps its own change.
        reference = v.Quote->PrevClose;
        // With Last 10500, PrevClose 10000 and Scale 100, change is 5.00 and percent 5.0; a zero
        // previous close gives percent 0 instead of a division by zero.
        change = float((double(v.Quote->Last) - double(reference)) / v.Scale);
        percent = reference ? float((double(v.Quote->Last) - double(reference)) * 100.0 / double(reference)) : 0.0f;
    }
    char text[64];
    // Param 8 and above prints the bar's date as YYYYMMDD; below 8 the time is first shifted into
    // the stock's market zone, then printed as MMDDhhmm.
    if (Attr.Param >= 8) {
        std::snprintf(text, sizeof text, "%04d%02d%02d", PackedYear(r.Time), PackedMonth(r.Time), PackedDay(r.Time));
    } else {
        PackedDateTime t = r.Time;
        ShiftPackedTimeByZone(StockMarket(Attr.Stock), StockClass(Attr.Stock), t);
        std::snprintf(text, sizeof text, "%02d%02d%02d%02d", PackedMonth(t), PackedDay(t), PackedHour(t),
                      PackedMinute(t));
    }
    DateLabel->Caption = text;
    auto put = [&](int i, const std::string &s, COLORREF colour) {
        Values[i]->Caption = s.c_str();
        dress(Values[i], TColor(colour));
    };
    // A figure wider than its label keeps its whole digits with fewer
    // decimals (a five-digit index, the amount of a whole market in 万),
    // measured in the block's font.
    // The labels size themselves to their text: the room is the block's.
    const int room = Panel2->Width - 2;
    // The fit test ignores leading spaces, because the "%8" formats pad on the left; a text of
    // only spaces always fits.
    const ChartTextMeasure width(3);
    auto fits = [&](const std::string &text) {
        const size_t inked = text.find_first_not_of(' ');
        return inked == std::string::npos || width(std::string_view(text).substr(inked)) <= room;
    };
    // Tries the given decimals (clamped to 0..6) down to 0 and keeps the first text that fits. If
    // none fits, the 0-decimal text is kept anyway: 12345.678 at 2 decimals goes "12345.68",
    // "12345.7", "12346".
    auto figure = [&](const char *tpl, int decimals, double value) {
        std::string text;
        for (int d = std::clamp(decimals, 0, 6); d >= 0; --d) {
            text = Format(DecimalsFormat(tpl, d), value);
            if (fits(text))
                break;
        }
        return text;
    };
    // Change, percent and close share the close's colour; volume and amount take the low's colour
    // below.
    const COLORREF closeColour = ChangeColorIndex(r.Close, reference);
    put(6, figure("%%+8.%df", v.Decimals, change), closeColour);
    put(7, Format("%+6.2f%%", percent), closeColour);
    put(3, figure("%%8.%df", v.Decimals, r.Close / v.Scale), closeColour);
    put(0, figure("%%8.%df", v.Decimals, r.Open / v.Scale), ChangeColorIndex(r.Open, reference));
    put(1, figure("%%8.%df", v.Decimals, r.High / v.Scale), ChangeColorIndex(r.High, reference));
    const COLORREF lowColour = ChangeColorIndex(r.Low, reference);
    put(2, figure("%%8.%df", v.Decimals, r.Low / v.Scale), lowColour);
    // Volume is divided by the view's Unit and printed without decimals.
    put(4, Format("%8.0f", double(r.Volume) / v.Unit), lowColour);
    const double amount = r.Amount;
    std::string amountText;
    // For kind 1, an amount not above AmountYiThreshold reads in 万 with up to two decimals (5e9
    // gives 500000.00). Other kinds switch to whole 万 above 1e8 (250000000 gives "25000万") and
    // otherwise print the raw amount.
    if (v.Kind == 1)
        // Above 10^12 the amount reads in 亿 (10^8).
        amountText = amount > AmountYiThreshold ? figure("%%.%df亿", 2, amount * 1e-8)
                                                : figure("%%8.%df", 2, amount * 0.0001);
    else
        amountText = amount > 1e8 ? Format("%.0f万", amount * 0.0001) : Format("%8.0f", amount);
    put(5, amountText, lowColour);
}

// ---- info grid --------------------------------------------------------------------------------------

bool TTechForm::GridCellText(int col, int row, std::string &text, COLORREF &colour) const
{
    // Heading row 0 always has text. Row n shows record n-1, and false means the cell has nothing
    // to draw.
    const StockView v = Look();
    const bool futures = v.Kind == 2;
    text.clear();
    colour = KeyColor(22);
    if (row == 0) {
        static const char *const heads[7] = {"时间", "开", "高", "低", "收", "成交量", "成交额"};
        // Column 6's heading becomes 持仓 for futures; a column outside 0..6 gets an empty heading.
        text = col == 6 && futures ? "持仓" : col >= 0 && col < 7 ? heads[col] : "";
        return true;
    }
    const TIndex *price = Panes[0];
    const int i = row - 1;
    // Rows past the records, or a pane without records, return false so the drawer leaves the cell
    // blank.
    if (!price || !price->Records || price->RecordCount < 1 || i < 0 || i >= price->RecordCount)
        return false;
    const KLineRecord &r = price->Records[i];
    char buf[64];
    switch (col) {
    case 0: {
        // Below Param 8 the time is zone-shifted and shown as MM/DD hh:mm; otherwise as YY/MM/DD,
        // the year taken modulo 100.
        if (Attr.Param < 8) {
            PackedDateTime t = r.Time;
            ShiftPackedTimeByZone(StockMarket(Attr.Stock), StockClass(Attr.Stock), t);
            std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d", PackedMonth(t), PackedDay(t), PackedHour(t),
                          PackedMinute(t));
        } else {
            std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", PackedYear(r.Time) % 100, PackedMonth(r.Time),
                          PackedDay(r.Time));
        }
        text = buf;
        colour = KeyColor(31);
        return true;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
        // Open, high, low and close are left-aligned and coloured against the previous bar's
        // close; the first row has no previous bar and uses KeyColor(20).
        const uint32_t values[4] = {r.Open, r.High, r.Low, r.Close};
        const uint32_t value = values[col - 1];
        text = Format(DecimalsFormat("%%-8.%df", v.Decimals), value / v.Scale);
        colour = i == 0 ? KeyColor(20) : ChangeColorIndex(value, price->Records[i - 1].Close);
        return true;
    }
    case 5:
        text = Format("%8.0f", double(r.Volume) / v.Unit);
        colour = KeyColor(33);
        return true;
    case 6:
        // Kind 1 amounts read in 万 with two decimals, others as whole numbers; unlike the quote
        // block, the grid never switches to 亿 or 万 by size.
        text = v.Kind == 1 ? Format("%8.2f", double(r.Amount) * 0.0001) : Format("%8.0f", double(r.Amount));
        colour = KeyColor(33);
        return true;
    default:
        return false;
    }
}

// The current row gets a highlight fill, except the heading row. With Param 8 and above, column 0
// is set to ten '0' widths plus 4 pixels, and only when its width differs.
void TTechForm::DrawGrid1DrawCell(TObject *, int ACol, int ARow, const TRect &Rect, TGridDrawState)
{
    TCanvas *c = DrawGrid1->Canvas;
    if (ARow == DrawGrid1->Row && ARow > 0) {
        c->Brush->Color = TColor(KeyColor(64));
        c->FillRect(Rect);
    }
    if (ARow == 0 && ACol == 0 && Attr.Param >= 8)
        if (DrawGrid1->GetColWidth(0) != 10 * c->TextWidth("0") + 4)
            DrawGrid1->SetColWidth(0, 10 * c->TextWidth("0") + 4);
    std::string text;
    COLORREF colour;
    if (!GridCellText(ACol, ARow, text, colour) || text.empty())
        return;
    c->Font->Color = TColor(colour);
    // The heading row and the time column are centred (alignment 0); every other cell is
    // right-aligned (2).
    DrawCellText(c, Rect, text.c_str(), ARow == 0 || ACol == 0 ? 0 : 2);
}

// Alignment 0 centres the text, 2 right-aligns it one pixel from the edge, and anything else
// starts it one pixel in. A centred text wider than its cell gives a negative x: with width 60 and
// text 70, x is -5 and asterisks are drawn instead.
void TTechForm::DrawCellText(TCanvas *canvas, const TRect &rect, const char *text, int alignment)
{
    const int width = rect.Right - rect.Left;
    const int tw = canvas->TextWidth(text);
    int x = alignment == 0 ? (width - tw) / 2 : alignment == 2 ? width - tw - 1 : 1;
    const int y = rect.Top + (rect.Bottom - rect.Top - canvas->TextHeight(text)) / 2;
    // A clear brush lets the row's fill show behind the text; the solid style is restored
    // afterwards.
    canvas->Brush->Style = bsClear;
    if (x < 0)
        canvas->TextOut(rect.Left, y, "********");
    else
        canvas->TextOut(rect.Left + x, y, text);
    canvas->Brush->Style = bsSolid;
}

// Only the right button opens the pop-up menu, at the click converted to screen coordinates.
void TTechForm::DrawGrid1MouseDown(TObject *, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbRight)
        return;
    TPoint p = DrawGrid1->ClientToScreen(TPoint(X, Y));
    PopupMenu1->Popup(p.x, p.y);
}

// ---- cross-hair tags ----------------------------------------------------------------------------------

bool TTechForm::FormatValueAt(int area, int decimals, int x, int y, std::string &valueText, std::string &dateText)
{
    // `area` is an object slot of Panes, not a pane rectangle. Both texts are cleared first, so a
    // false return leaves them empty.
    valueText.clear();
    dateText.clear();
    if (area < 0 || area >= MaxChartObjects || !Panes[area])
        return false;
    TIndex *p = Panes[area];
    int record = -1;
    PackedDateTime t = 0;
    float value = 0;
    if (!p->PointToValue(POINT{x, y}, record, t, value))
        return false;
    char buf[64];
    // Values outside [-1e7, 1e7), and NaN because every comparison with it is false, print in E
    // notation: 12345678 gives "1.235E+07".
    if (!(value >= -1e7f && value < 1e7f))
        std::snprintf(buf, sizeof buf, "%-.3E", double(value));
    else
        std::snprintf(buf, sizeof buf, DecimalsFormat("%%-.%df", p->PriceScale ? decimals : 3).c_str(), double(value));
    valueText = buf;
    if (Attr.Param < 8) {
        ShiftPackedTimeByZone(StockMarket(Attr.Stock), StockClass(Attr.Stock), t);
        std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d", PackedMonth(t), PackedDay(t), PackedHour(t),
                      PackedMinute(t));
    } else {
        static const char *const days[7] = {"日", "一", "二", "三", "四", "五", "六"};
        // The day of week is clamped to 0..6 so indexing `days` stays in range.
        const int dow = std::clamp(PackedDateDayOfWeek(t), 0, 6);
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d(%s)", PackedYear(t), PackedMonth(t), PackedDay(t), days[dow]);
    }
    dateText = buf;
    return true;
}

// The lines are drawn with an XOR pen, so drawing the same cross twice restores the picture. When
// keepPrevious is true and a cross is shown, the call erases the cross at (x, y); otherwise it
// moves the cross there and draws the tags.
void TTechForm::DrawCrossHair(HDC dc, int x, int y, bool keepPrevious)
{
    if (!HandleAllocated())
        return;
    const bool erasing = CrossShown && keepPrevious;
    // Without a given DC the window's own DC is taken and released at the end.
    HDC window = dc ? dc : GetDC(Handle);
    HDC back = BackDC();
    HPEN pen = CreatePen(PS_SOLID, 1, KeyColor(16));
    HGDIOBJ oldPen = SelectObject(window, pen);
    const int oldRop = SetROP2(window, R2_XORPEN);
    const RECT &r = ChartRect;
    auto cross = [&](int cx, int cy) {
        MoveToEx(window, r.left, cy, nullptr);
        LineTo(window, r.right, cy);
        MoveToEx(window, cx, r.top, nullptr);
        LineTo(window, cx, r.bottom);
    };
    // `r` refers to ChartRect itself. Assigning *ClipSource to ChartRect below therefore also
    // changes the bounds used for `inside` and for the new lines.
    if (!keepPrevious && PointInRect(CrossAt.x, CrossAt.y, r.left, r.top, r.right, r.bottom))
        cross(CrossAt.x, CrossAt.y);
    if (ClipSet && ClipSource)
        ChartRect = *ClipSource;
    const bool inside = PointInRect(x, y, r.left, r.top, r.right, r.bottom);
    // Taking the cross-hair off: the lines go first, then the clean picture is
    // copied back under the tags (which covered the lines there).
    if (erasing && inside)
        cross(x, y);
    // Nonzero tag widths mark tags drawn by an earlier call; their rectangles are copied back from
    // the back DC.
    if ((TagWidth1 || TagWidth2) && back) {
        for (const RECT &t : {ValueTagRect, TimeTagRect})
            BitBlt(window, t.left, t.top, t.right - t.left, t.bottom - t.top, back, t.left, t.top, SRCCOPY);
    }
    // Cleared so the next call copies nothing back unless new tags are drawn below.
    TagWidth1 = TagWidth2 = 0;
    if (inside && !erasing) {
        cross(x, y);
        {
            int area = -1;
            // The first pane rectangle containing the point, searched within both PaneCount and
            // MaxChartAreas.
            for (int i = 0; i < PaneCount && i < MaxChartAreas && area < 0; ++i)
                if (PointInRect(x, y, PaneRects[i].left, PaneRects[i].top, PaneRects[i].right, PaneRects[i].bottom))
                    area = i;
            // The object of that area that converts the point: the area's first.
            int slot = -1;
            for (int i = 0; i < Attr.ItemCount && i < MaxChartObjects && slot < 0 && area >= 0; ++i)
                if (Panes[i] && Panes[i]->AreaIndex == area)
                    slot = i;
            std::string valueText, dateText;
            if (slot >= 0 && FormatValueAt(slot, Look().Decimals, x, y, valueText, dateText) && !valueText.empty() &&
                !dateText.empty()) {
                // Normal drawing is restored before the tags, so they paint opaquely instead of
                // XORing.
                SetROP2(window, oldRop);
                const int h = ThemeFontHeight(10);
                // A character is taken as half the font height, at least 1 pixel. With h 12,
                // "12.34" is 5 × 6 + 2 = 32 pixels wide.
                const int cw = std::max(h / 2, 1);
                SelectedObject font(window, CreateThemeFont(10));
                SetTextColor(window, KeyColor(16));
                SetBkColor(window, KeyColor(25));
                SetBkMode(window, OPAQUE);
                HPEN edge = CreatePen(PS_SOLID, 1, KeyColor(1) ^ 0xFFFFFF);
                HGDIOBJ before = SelectObject(window, edge);
                HBRUSH fill = CreateSolidBrush(KeyColor(25));
                auto tag = [&](const std::string &text, int left, int top, int height, bool bottomEdge) {
                    const int w = int(text.size()) * cw + 2;
                    RECT box{left, top, left + w, top + height};
                    FillRect(window, &box, fill);
                    TextOutA(window, left + 1, top + 1, text.c_str(), int(text.size()));
                    MoveToEx(window, left, top + height - 1, nullptr);
                    LineTo(window, left, top);
                    LineTo(window, left + w - 1, top);
                    LineTo(window, left + w - 1, top + height - (bottomEdge ? 1 : 0));
                    if (bottomEdge)
                        LineTo(window, left - 1, top + height - 1);
                    return box;
                };
                // The value tag ends at the chart's right edge, its box running from y - h - 1 to
                // y. If it would start at or left of the cursor's x, it moves to the chart's left
                // edge.
                int vx = r.right - int(valueText.size()) * cw - 2;
                if (vx <= x)
                    vx = r.left;
                ValueTagRect = tag(valueText, vx, y - h - 1, h + 1, false);
                const int tw = int(dateText.size()) * cw + 2;
                // The time tag starts at the cursor's x but is pulled left so it ends by the date
                // axis's right edge.
                const int tx = std::min<int>(x, DateAxisRect.right - tw);
                // Only the time tag draws a bottom edge; the value tag's box is left open at the
                // bottom.
                TimeTagRect = tag(dateText, tx, DateAxisRect.top, h + 2, true);
                TagWidth1 = int(valueText.size());
                TagWidth2 = int(dateText.size());
                SelectObject(window, before);
                DeleteObject(edge);
                DeleteObject(fill);
            }
        }
    }
    // Remembered so the next non-erasing call can XOR this cross off.
    CrossAt = POINT{x, y};
    SetROP2(window, oldRop);
    SelectObject(window, oldPen);
    DeleteObject(pen);
    // The back DC is always released; the window DC only when this call took it.
    ReleaseBackDC(back);
    if (!dc)
        ReleaseDC(Handle, window);
}
