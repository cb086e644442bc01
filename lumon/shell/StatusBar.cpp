// The status bar of the main frame: the two index summaries, the scrolling news
// ticker, the page label's box, the four rotating connection letters and the
// frame's clock.
#include "lumon/shell/StatusBar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/SysTimeTable.h"
#include "lumon/core/UtilData.h"
#include "lumon/shell/MFrame.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Messages.h"
#include "platform/win/Text.h"

using namespace win;

namespace {

// The ticker's only font. Both the width measurement and the painting use it, so each item's
// stored Width matches the pixels it takes when drawn.
HFONT CreateTickerFont()
{
    return CreateFontA(15, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FF_SWISS, "Tahoma");
}

// Text ending at x.
void TextEndingAt(TCanvas *canvas, int x, int y, const char *text)
{
    // Right-aligns text by starting it one text width left of x. The index columns use it so their
    // numbers line up on their right edge.
    canvas->TextOut(x - canvas->TextWidth(text), y, text);
}

TPaintBox *MakeBox(TMFrame *frame, TWinControl *parent, TAlign align, int width)
{
    // The frame owns each box and the status bar is its parent. The caller chooses the alignment
    // and width.
    auto *box = new TPaintBox(frame);
    box->Parent = parent;
    box->Align = align;
    box->Width = width;
    return box;
}

} // namespace

namespace {

// The last item appended and the head of its list: a flood of flashes appends
// at the tail without walking the whole list each time. Dropping that item (or
// the head) updates it.
TickerItem *lastHead = nullptr;
TickerItem *lastTail = nullptr;

} // namespace

// Copies at most `length` bytes of text, stopping at its first NUL. A negative length or null text
// gives an empty item. Returns null, with the list unchanged, when allocation fails.
TickerItem *AppendTickerItem(TickerItem *&head, const char *text, int length)
{
    const size_t n = text ? strnlen(text, size_t(length < 0 ? 0 : length)) : 0;
    // One block holds the header and the text, so a single free in DropTickerHead releases both.
    auto *item = static_cast<TickerItem *>(std::malloc(sizeof(TickerItem) + n));
    if (!item)
        return nullptr;
    item->Next = nullptr;
    std::memcpy(item->Text, text, n);
    item->Text[n] = 0;
    item->Width = TickerTextWidth(item->Text);
    TickerItem **tail = &head;
    // The cached tail is used only when this is the same list the cache last saw and that tail is
    // still the end. The walk below still runs, so a tail that is no longer last only costs the
    // rest of the walk.
    if (head && head == lastHead && lastTail && !lastTail->Next)
        tail = &lastTail->Next;
    while (*tail)
        tail = &(*tail)->Next;
    *tail = item;
    lastHead = head;
    lastTail = item;
    return item;
}

// Does nothing on an empty list. The cache stays consistent: dropping the cached tail clears it,
// and dropping the cached head moves it to the next item so the list is still recognised.
void DropTickerHead(TickerItem *&head)
{
    if (!head)
        return;
    TickerItem *next = head->Next;
    if (head == lastTail)
        lastHead = lastTail = nullptr;
    else if (head == lastHead)
        lastHead = next;
    std::free(head);
    head = next;
}

void FreeTickerList(TickerItem *&head)
{
    // Drops one item at a time so the tail cache is cleared along the way.
    while (head)
        DropTickerHead(head);
}

int TickerTextWidth(const char *text)
{
    // Measures in a memory context that is created and freed on each call, with the ticker font
    // selected, and returns the width in pixels.
    HDC dc = CreateCompatibleDC(0);
    HFONT font = CreateTickerFont();
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, int(std::strlen(text)), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size.cx;
}

// The number of bytes to keep: up to the first NUL within `bytes`, at most TickerTextLimit, and
// never half of a GBK character. For example, with n = 3 and a lead byte at offset 2, the steps
// reach 2, then 2 + 2 > 3 stops the loop, giving 2.
int TickerTextLength(const char *text, int bytes)
{
    const int n = int(strnlen(text, size_t(bytes < 0 ? 0 : bytes)));
    int at = 0;
    while (at < n && at < TickerTextLimit) {
        // A double-byte character that does not fit whole ends the text.
        const int step = IsGbkLeadByte(uint8_t(text[at])) ? 2 : 1;
        if (at + step > n || at + step > TickerTextLimit)
            break;
        at += step;
    }
    return at;
}

void TMFrame::AddTickerItem(const char *text, int length)
{
    // When allocation fails, the text is silently dropped.
    AppendTickerItem(TickerList, text, length);
}

void TMFrame::BuildStatusBar()
{
    // An 18-pixel bottom panel. StatusBox1 (the indices) is on the left. StatusBox5 (clock, 44),
    // StatusBox4 (letters, 40) and StatusBox2 (140, with no paint handler set here) sit on the
    // right. StatusBox6 (the ticker) fills what remains.
    StatusBar = new TPanel(this);
    StatusBar->Parent = this;
    StatusBar->Align = alBottom;
    StatusBar->Height = 18;
    StatusBar->BevelOuter = bvNone;
    StatusBox1 = MakeBox(this, StatusBar, alLeft, 370);
    StatusBox5 = MakeBox(this, StatusBar, alRight, 44);
    StatusBox4 = MakeBox(this, StatusBar, alRight, 40);
    StatusBox2 = MakeBox(this, StatusBar, alRight, 140);
    StatusBox6 = MakeBox(this, StatusBar, alClient, 100);
    StatusBox1->OnPaint = [this](TObject *s) { StatusBox1Paint(s); };
    // The press position is kept so the double-click handler knows where the click was.
    StatusBox1->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int x, int) { StatusClickX = x; };
    StatusBox1->OnDblClick = [this](TObject *s) { StatusBox1DblClick(s); };
    StatusBox4->OnPaint = [this](TObject *s) { StatusBox4Paint(s); };
    StatusBox5->OnPaint = [this](TObject *s) { StatusBox5Paint(s); };
    StatusBox6->OnPaint = [this](TObject *s) { StatusBox6Paint(s); };
    StatusBox6->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int x, int) { TickerClickX = x; };
    StatusBox6->OnDblClick = [this](TObject *s) { StatusBox6DblClick(s); };
}

void TMFrame::StatusBox1Paint(TObject *)
{
    TCanvas *canvas = StatusBox1->Canvas;
    canvas->Brush->Color = clBtnFace;
    canvas->Brush->Style = bsSolid;
    canvas->FillRect(TRect(0, 0, StatusBox1->Width, StatusBox1->Height));
    canvas->Brush->Style = bsClear;
    struct Layout {
        const char *Name;
        int Label, Price, Change, Amount, Unit;
    } const layouts[2] = {{"沪", 1, 70, 122, 162, 163}, {"深", 189, 258, 310, 350, 351}};
    for (int m = 0; m < 2; ++m) {
        const Layout &at = layouts[m];
        canvas->Font->Color = clBlue;
        canvas->TextOut(at.Label, -1, at.Name);
        // The index stock's divisor; a market or stock that does not exist, or a
        // divisor of 0, reads as 1000.
        double divisor = 1000;
        // A market index beyond MarketTable.Count is treated as missing.
        const TMarketData *md = m < MarketTable.Count ? MarketTable.Markets[m] : nullptr;
        if (md && md->Statics && md->StockCount > 0 && md->Statics[0].ScaleDivisor != 0)
            divisor = md->Statics[0].ScaleDivisor;
        const IndexFigures &q = IndexQuote[m];
        char text[64];
        if (q.LastPrice == 0) {
            // No deal yet today (before the open): no price and no change, as
            // the quote list shows such a stock, never a fall to 0.
            canvas->Font->Color = clBlack;
            TextEndingAt(canvas, at.Price, -1, "---");
            TextEndingAt(canvas, at.Change, -1, "---");
        } else {
            // Red above the previous close, green below it, black when equal.
            canvas->Font->Color = q.LastPrice > q.PrevClose ? clRed : q.LastPrice < q.PrevClose ? clGreen : clBlack;
            std::snprintf(text, sizeof text, "%4.2f", q.LastPrice / divisor);
            TextEndingAt(canvas, at.Price, -1, text);
            // The subtraction is done in 64 bits. For example, 312340 against 315000 with divisor
            // 1000 prints -2.66. A previous close of 0 shows a change of 0.00.
            const double change = q.PrevClose ? (int64_t(q.LastPrice) - int64_t(q.PrevClose)) / divisor : 0.0;
            std::snprintf(text, sizeof text, "%3.2f", change);
            TextEndingAt(canvas, at.Change, -1, text);
        }
        canvas->Font->Color = clBlack;
        // The amount is shown in units of 1e8: 12345678900 prints "123.5" before 亿.
        std::snprintf(text, sizeof text, "%.1f", double(q.Amount) * 1e-8);
        TextEndingAt(canvas, at.Amount, -1, text);
        canvas->TextOut(at.Unit, -1, "亿");
    }
}

void TMFrame::StatusBox1DblClick(TObject *)
{
    // The 沪 group ends before x 183 and the 深 label starts at 189. A click left of 183 posts F3,
    // otherwise F4, to the frame's own window as a key press.
    PostMessageA(Handle, WM_KEYDOWN, StatusClickX < 183 ? VK_F3 : VK_F4, 0);
}

void TMFrame::DrawStatusLetters(int red)
{
    // Does nothing before BuildStatusBar has made the box.
    if (!StatusBox4)
        return;
    TCanvas *canvas = StatusBox4->Canvas;
    canvas->Brush->Style = bsClear;
    // The letters are laid side by side from x 1. Only the one at index `red` is red, so -1 draws
    // them all in blue. Nothing is erased here; StatusBox4Paint fills first.
    int x = 1;
    for (int i = 0; i < 4; ++i) {
        canvas->Font->Color = i == red ? clRed : clBlue;
        canvas->TextOut(x, -3, StatusLetters[i]);
        x += canvas->TextWidth(StatusLetters[i]);
    }
}

void TMFrame::StatusBox4Paint(TObject *)
{
    TCanvas *canvas = StatusBox4->Canvas;
    canvas->Brush->Color = clBtnFace;
    canvas->Brush->Style = bsSolid;
    canvas->FillRect(TRect(0, 0, StatusBox4->Width, StatusBox4->Height));
    // Only connection state 3 highlights a letter, the one at IndicatorIndex.
    DrawStatusLetters(GetConnectionState() == 3 ? IndicatorIndex : -1);
}

void TMFrame::StatusBox5Paint(TObject *)
{
    TCanvas *canvas = StatusBox5->Canvas;
    canvas->Brush->Color = clBtnFace;
    canvas->Brush->Style = bsSolid;
    canvas->FillRect(TRect(0, 0, StatusBox5->Width, StatusBox5->Height));
    // Minutes are split into hour and minute, and the hour is shifted by 8 modulo 24. For example,
    // 1000 gives (16 + 8) % 24 = 0 and prints "00:40". The hour then goes through ShiftHourByZone
    // before formatting.
    int hour = (ServerMinutes / 60 + 8) % 24;
    ShiftHourByZone(0, 0, hour);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, ServerMinutes % 60);
    canvas->Brush->Style = bsClear;
    canvas->Font->Color = clBlack;
    canvas->TextOut(1, -2, text);
}

void TMFrame::StatusBox6Paint(TObject *)
{
    TCanvas *canvas = StatusBox6->Canvas;
    const int width = StatusBox6->Width, height = StatusBox6->Height;
    canvas->Brush->Color = clBtnFace;
    canvas->Brush->Style = bsSolid;
    canvas->FillRect(TRect(0, 0, width, height));
    if (!TickerList || TickerOffset <= 0)
        return;
    HDC box = canvas->Handle;
    HDC dc = CreateCompatibleDC(box);
    // The strip is only TickerOffset wide. Items are drawn from its left, 30 pixels apart, and
    // drawing stops once x passes the strip. The strip is copied so that its left end sits at
    // width - TickerOffset, so a growing TickerOffset moves the text left. For example, with width
    // 600 and offset 100, the first 100 pixels of text appear at 500 to 600.
    HBITMAP strip = CreateCompatibleBitmap(box, TickerOffset, height);
    HGDIOBJ oldBitmap = SelectObject(dc, strip);
    HFONT font = CreateTickerFont();
    HGDIOBJ oldFont = SelectObject(dc, font);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    RECT all{0, 0, TickerOffset, height};
    FillRect(dc, &all, face);
    DeleteObject(face);
    SetTextColor(dc, COLORREF(ColorTable[52]));
    SetBkMode(dc, TRANSPARENT);
    int x = 0;
    for (const TickerItem *item = TickerList; item && x < TickerOffset; item = item->Next) {
        TextOutA(dc, x, 0, item->Text, int(std::strlen(item->Text)));
        x += item->Width + 30;
    }
    BitBlt(box, width - TickerOffset, -1, TickerOffset, height, dc, 0, 0, SRCCOPY);
    // The old font and bitmap are put back before their replacements are deleted, because GDI
    // objects still selected into a context cannot be freed.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(strip);
    DeleteDC(dc);
}
