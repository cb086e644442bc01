/*
 * Draws one pane of a TInteSort owner as a child window: a title row, then up to Shared->Rows
 * lines, each with a name and two figures coloured by flag bits. All panes share one off-screen
 * bitmap, font, row height, row count and minimum name width through InteSortShared. Each paint
 * draws the whole pane into that bitmap and copies it to the screen. Clicks are turned into a row
 * number and reported to the owner together with the pane's Index.
 */
#include "lumon/views/IntegSortChild.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

#include "lumon/shell/MVChild.h"
#include "lumon/views/IntegSort.h"
#include "platform/win/Messages.h"

using namespace win;

// snprintf cuts a long name to fit Title. The window starts with zero size under the owner's
// handle, and its real size arrives later through WM_SIZE.
InteSortChild::InteSortChild(TInteSort *owner, const char *name, int index, InteSortShared *shared)
    : Shared(shared), Owner(owner), Index(index)
{
    assert(owner != nullptr && name != nullptr && shared != nullptr &&
           "Owner != NULL && name != NULL && pPublic != NULL");
    std::snprintf(Title, sizeof Title, "%s", name);
    Create(0, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, owner->Handle);
}

InteSortChild::~InteSortChild() { List.SetCount(0); }

// BitmapSize packs the width into the low 16 bits and the height into the high 16; 300 by 200 is
// stored as 0x00C8012C. A bitmap that already covers the request is kept. Otherwise a new one is
// made at the larger of each old and new dimension, at least 1 by 1. If creation fails, the old
// bitmap and size stay.
void InteSortChild::GrowBitmap(int width, int height)
{
    const int oldWidth = int(Shared->BitmapSize & 0xFFFF), oldHeight = int(Shared->BitmapSize >> 16);
    if (Shared->Bitmap && width <= oldWidth && height <= oldHeight)
        return;
    // The shared bitmap only grows: it serves the largest list.
    const int w = std::max(width, oldWidth), h = std::max(height, oldHeight);
    HDC dc = GetDC();
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(w, 1), std::max(h, 1));
    ReleaseDC(dc);
    if (!bitmap)
        return;
    if (Shared->Bitmap)
        DeleteObject(Shared->Bitmap);
    Shared->Bitmap = bitmap;
    Shared->BitmapSize = uint32_t(w & 0xFFFF) | uint32_t(h & 0xFFFF) << 16;
}

// Data row r spans y from RowHeight*(r+1) to RowHeight*(r+2). A click in the title band gives row
// 0, and one below the last row gives Rows-1. With RowHeight 20, y=45 gives row 1.
int InteSortChild::RowAt(int y) const
{
    if (y < Shared->RowHeight)
        return 0;
    for (int r = 0; r < Shared->Rows; ++r)
        if (y < Shared->RowHeight * (r + 2))
            return r;
    return Shared->Rows - 1;
}

LRESULT InteSortChild::WndProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SIZE:
        GrowBitmap(LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
        break;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        Paint(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        Owner->Activate();
        // The high word is cast through int16_t so that a y above the client area stays negative,
        // which RowAt then maps to row 0.
        Owner->SelectPane(Index, RowAt(int(int16_t(HIWORD(DWORD(lParam))))));
        return 0;
    case WM_LBUTTONDBLCLK:
        PostMessageA(Owner->Handle, WM_KEYDOWN, VK_RETURN, 0);
        return 0;
    }
    return DefWndProc(msg, wParam, lParam);
}

namespace {

// Bits 0x80, 0x40 and 0x20 are tested in that order and the first one set decides; with none set
// the colour is KeyColor(19). Value2Colour does the same with 0x08, 0x04 and 0x02.
COLORREF Value1Colour(uint32_t flags)
{
    if (flags & 0x80)
        return KeyColor(20);
    if (flags & 0x40)
        return KeyColor(48);
    if (flags & 0x20)
        return KeyColor(21);
    return KeyColor(19);
}

COLORREF Value2Colour(uint32_t flags)
{
    if (flags & 0x08)
        return KeyColor(20);
    if (flags & 0x04)
        return KeyColor(48);
    if (flags & 0x02)
        return KeyColor(21);
    return KeyColor(19);
}

} // namespace

// Ignores the update rectangle and repaints the whole client area, so a partial invalidation still
// redraws every row.
void InteSortChild::Paint(HDC target)
{
    RECT area{};
    GetClientRect(m_hWnd, &area);
    const int width = area.right, height = area.bottom;
    if (width <= 0 || height <= 0)
        return;
    GrowBitmap(width, height);
    if (!Shared->Bitmap)
        return;
    HDC dc = CreateCompatibleDC(target);
    HGDIOBJ oldBitmap = SelectObject(dc, Shared->Bitmap);
    SetBkMode(dc, TRANSPARENT);
    // The inverse complements each RGB channel of the background. It is used for the frame, the
    // rule under the title and the title text.
    const COLORREF back = KeyColor(17), inverse = back ^ 0xFFFFFF;
    const int rowHeight = Shared->RowHeight;

    RECT client{0, 0, width, height};
    HBRUSH fill = CreateSolidBrush(back);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    HBRUSH frame = CreateSolidBrush(inverse);
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    HPEN pen = CreatePen(PS_SOLID, 1, inverse);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 0, rowHeight, nullptr);
    LineTo(dc, width, rowHeight);
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    HGDIOBJ oldFont = Shared->Font ? SelectObject(dc, Shared->Font) : 0;
    SetTextColor(dc, inverse);
    RECT title{0, 1, width, rowHeight};
    DrawTextA(dc, Title, -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

    // A value is measured in the font it is drawn in. One wider than its
    // column drops decimals (a five-digit price keeps its whole digits); "*"
    // stands only for a figure whose whole digits do not fit.
    auto measure = [dc](const char *text) {
        SIZE size{};
        GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
        return int(size.cx);
    };
    // With 12345.678 and two decimals, "12345.68", "12345.7" and "12346" are tried in that order,
    // and the first that fits is kept.
    auto figure = [&](char *text, size_t size, double value, int decimals, int room) {
        for (int d = decimals; d >= 0; --d) {
            std::snprintf(text, size, "%.*f", d, value);
            if (measure(text) <= room)
                return;
        }
        std::snprintf(text, size, "*");
    };
    const int count = List.GetCount();
    const int shown = std::min(Shared->Rows, count);
    // The name column is as wide as the names shown need (a contract's name
    // of letters and digits is wider than four Chinese characters), but never
    // more than half the pane.
    int nameWidth = Shared->NameWidth;
    for (int r = 0; r < shown; ++r) {
        const ISCI &row = List.GetAt(r);
        const std::string name(row.Name, strnlen(row.Name, sizeof row.Name));
        nameWidth = std::max(nameWidth, measure(name.c_str()) + 4);
    }
    // With a 400-pixel pane and NameWidth 60, names can widen the column to at most 200.
    nameWidth = std::min(nameWidth, std::max(Shared->NameWidth, width / 2));
    const int w = width - nameWidth;
    // The rest of the width is split 19 to 29 between the two figures; w=240 gives 95 and 145. The
    // second column stops 4 pixels short of the right edge.
    const int width1 = w * 19 / 48, width2 = w * 29 / 48;
    const bool threeDecimals = Index == 2 || Index == 5 || Index == 7;
    for (int r = 0; r < shown; ++r) {
        const ISCI &row = List.GetAt(r);
        // Row r is drawn 2 pixels below the band that RowAt maps to it.
        const int top = rowHeight * (r + 1) + 2, bottom = top + rowHeight;
        // Name is a fixed field that may lack a terminator, so it is copied into a buffer one byte
        // longer that ends in a NUL.
        char name[sizeof row.Name + 1];
        std::memcpy(name, row.Name, sizeof row.Name);
        name[sizeof row.Name] = 0;
        SetTextColor(dc, KeyColor(47));
        RECT nameRect{0, top, nameWidth, bottom};
        DrawTextA(dc, name, -1, &nameRect, DT_RIGHT | DT_SINGLELINE);

        char text[64];
        figure(text, sizeof text, row.Value1, 2, width1);
        SetTextColor(dc, Value1Colour(row.Colours));
        RECT first{nameWidth, top, nameWidth + width1, bottom};
        DrawTextA(dc, text, -1, &first, DT_RIGHT | DT_SINGLELINE);

        figure(text, sizeof text, row.Value2, threeDecimals ? 3 : 2, width2);
        SetTextColor(dc, Value2Colour(row.Colours));
        RECT second{nameWidth + width1, top, width - 4, bottom};
        DrawTextA(dc, text, -1, &second, DT_RIGHT | DT_SINGLELINE);
    }
    if (Selected >= 0) {
        // The selection frame covers the same band as its drawn row, one pixel shorter. A negative
        // Selected draws none.
        RECT sel{2, rowHeight * (Selected + 1) + 2, width - 2, rowHeight * (Selected + 2) + 2 - 1};
        HBRUSH mark = CreateSolidBrush(KeyColor(26));
        FrameRect(dc, &sel, mark);
        DeleteObject(mark);
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    // The shared bitmap is selected out before the DC is deleted, so the other panes can keep
    // using it.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    // Only pane 2 makes the owner redraw its command box after every paint.
    if (Index == 2)
        Owner->RedrawCmdBox();
}
