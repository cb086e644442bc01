/*
 * Converts a stock id to its market and code, bounds floats to the int range, reads the theme
 * colour and font tables, builds fonts half as wide as they are tall, and formats value-scale
 * figures to fit a pixel width. The measuring AxisFigure tries the decimals asked for, then fewer,
 * then scaled units. The fixed-width overload hands it a measure that counts bytes. SelectedObject
 * pairs a SelectObject with putting the old object back and deleting the new one.
 */
#include "lumon/formula/IndexSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "lumon/core/DataIO.h"
#include "lumon/core/UtilData.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Text.h"

bool StockMarketAndCode(StockId stock, TMarketData *&market, char code[8])
{
    const StockStaticRecord *s = TDataIO::GetStock(stock);
    int m = StockMarket(stock);
    // Fails on an unknown stock, a market number past either bound, or an empty market slot;
    // `market` and `code` are left untouched then.
    if (!s || m >= MaxMarkets || m >= MarketTable.Count || !MarketTable.Markets[m])
        return false;
    market = MarketTable.Markets[m];
    // The record's code need not end in a zero, so one is written after it; this needs sizeof
    // s->Code to be at most 7 for the caller's 8-byte buffer.
    std::memcpy(code, s->Code, sizeof s->Code);
    code[sizeof s->Code] = 0;
    return true;
}

int TruncToInt(double v)
{
    // NaN is the only value unequal to itself.
    if (!(v == v))
        return 0;
    // Bounds are checked before the cast because converting an out-of-range double to int is
    // undefined: 3e9 gives 2147483647, -2.7 gives -2.
    if (v >= 2147483647.0)
        return 2147483647;
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

win::COLORREF ThemeColor(int n)
{
    return n >= 0 && n < 64 ? win::COLORREF(ColorTable[n]) : 0;
}

int ThemeFontHeight(int n)
{
    return n >= 0 && n < 16 ? FontTable[n].Size : 0;
}

int ThemeCharWidth(int n)
{
    // Height 13 gives 6; a height of 0 or 1, or an unknown font number, gives 1.
    int w = ThemeFontHeight(n) / 2;
    return w > 0 ? w : 1;
}

win::HFONT CreateThemeFont(int n)
{
    int h = ThemeFontHeight(n);
    // One byte longer than the table's face, so the copy always ends in a zero; an unknown n
    // leaves the face empty and the height 0.
    char face[sizeof FontTable[0].Face + 1] = {};
    if (n >= 0 && n < 16)
        std::memcpy(face, FontTable[n].Face, sizeof FontTable[n].Face);
    return CreateHalfWidthFont(h, face);
}

win::HFONT CreateHalfWidthFont(int height, const char *face)
{
    // Weight 400 is the normal weight; every other zero takes the font mapper's default.
    return win::CreateFontA(height, height / 2, 0, 0, 400, 0, 0, 0, win::DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

int GbkCutLength(const char *text, int length, int bytes)
{
    // Nonpositive sizes return 0 before a string_view is built over `text`.
    if (bytes <= 0 || length <= 0)
        return 0;
    return int(win::GbkFitLength(std::string_view(text, size_t(length)), size_t(bytes)));
}

SelectedObject::SelectedObject(win::HDC hdc, win::HGDIOBJ object)
    : m_Hdc(hdc), m_Object(object), m_Old(win::SelectObject(hdc, object))
{
}

SelectedObject::~SelectedObject()
{
    // The old object goes back first, because a GDI object still selected into a context must not
    // be deleted.
    win::SelectObject(m_Hdc, m_Old);
    win::DeleteObject(m_Object);
}

std::string AxisFigure(double value, int decimals, const char *suffix, int room,
                       const std::function<int(std::string_view)> &width)
{
    // NaN and infinities give no figure.
    if (!std::isfinite(value))
        return "";
    char text[64];
    auto fits = [&](int length) {
        // snprintf returns a negative value on error, or the untruncated length when the text did
        // not fit the buffer; both are refused.
        return length > 0 && length < int(sizeof text) && width(std::string_view(text, size_t(length))) <= room;
    };
    // With 12345.678, 2 decimals, no suffix, room 40 and 6-pixel characters: "12345.68" is 48
    // pixels, "12345.7" is 42, and "12346" at 30 fits.
    for (int d = std::clamp(decimals, 0, 6); d >= 0; --d) {
        const int n = std::snprintf(text, sizeof text, "%.*f%s", d, value, suffix);
        if (fits(n))
            return text;
    }
    static const struct {
        double size;
        const char *name;
    } units[] = {{1e4, "万"}, {1e8, "亿"}};
    // Each unit divides the value and rounds to a whole number before its name and the suffix are
    // appended.
    for (const auto &u : units) {
        const int n = std::snprintf(text, sizeof text, "%.0f%s%s", value / u.size, u.name, suffix);
        if (fits(n))
            return text;
    }
    return "";
}

std::string AxisFigure(double value, int decimals, const char *suffix, int room, int charWidth)
{
    // Width is byte count times charWidth, so each double-byte character counts as two characters.
    return AxisFigure(value, decimals, suffix, room,
                      [charWidth](std::string_view text) { return int(text.size()) * charWidth; });
}
