/*
 * Implements a self-drawn list control in report layout that answers the LVM_* messages of the
 * common list view: items with one text per column, a state word and an application value, plus
 * columns kept in a separate display order, selection and focus, custom-draw notifications, header
 * clicks, column resizing and reordering, and painted scroll bars. Handle dispatches each window
 * message to the geometry, painting, item-state and input helpers. Every position is derived from
 * top_, xOffset_, the column widths and order_, so Layout must run after anything that changes the
 * item count, a width or the client size. State changes go through SetState or ApplyStates into
 * ApplyChanges, which keeps focusedCount_, selectedCount_ and focusHint_ in step and sends
 * LVN_ITEMCHANGED. The parent may destroy the window while it handles a notification, so code that
 * goes on working after NotifyParent first checks ControlWindows<ListView>::Alive on a saved
 * handle.
 */
#include "platform/appframe/ListView.h"

#include <algorithm>
#include <cstdlib>

#include "platform/appframe/ControlHelpers.h"
#include "platform/forms/WindowHost.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Cursor.h"
#include "platform/win/Text.h"

namespace win {

namespace {

// Thickness in pixels of each painted scroll bar and of its square arrow buttons; BodyRect, Layout
// and the scroll-bar hit tests all subtract it.
constexpr int kScrollBar = 16;
// Inset of text from each side of a cell or heading; AutoWidth adds it twice.
constexpr int kCellPad = 6;
// How many pixels either side of a column's right edge a press or hover still counts as being on
// that divider.
constexpr int kDividerSlop = 3;
// How far the pointer must move from a heading press before, with LVS_EX_HEADERDRAGDROP, the press
// becomes a column move.
constexpr int kDragStart = 4;

// Cast through int16_t so that coordinates left of or above the client area come out negative
// rather than as large positive values.
int XOf(LPARAM lp) { return static_cast<int16_t>(LOWORD(static_cast<DWORD>(lp))); }
int YOf(LPARAM lp) { return static_cast<int16_t>(HIWORD(static_cast<DWORD>(lp))); }

// Half-open test: the right and bottom edges lie outside the rectangle.
bool PtIn(const RECT &r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Whether the window (and so its ListView) still exists: a parent may destroy
// the control while it handles a notification.
COLORREF Resolve(COLORREF c, int sysIndex) { return c == CLR_DEFAULT || c == CLR_NONE ? GetSysColor(sysIndex) : c; }

} // namespace

// CS_DBLCLKS makes second clicks arrive as WM_LBUTTONDBLCLK, which Handle passes to MouseDown with
// dbl set.
void ListView::Register() { ControlWindows<ListView>::Register(WC_LISTVIEWA, CS_DBLCLKS); }

ListView::ListView(HWND hwnd) : hwnd_(hwnd) {}

LRESULT ListView::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        Paint();
        return 0;
    // Paint fills the body, header and bars itself, so the background erase is skipped.
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        Layout();
        InvalidateAll();
        return 0;
    case WM_SETFONT:
        font_ = static_cast<HFONT>(wParam);
        // Zero marks the cached line height as unmeasured, so LineHeight measures the new font;
        // Layout follows because row and header heights depend on it.
        lineHeight_ = 0;
        Layout();
        // lParam is the redraw flag of WM_SETFONT.
        if (lParam)
            InvalidateAll();
        return 0;
    case WM_GETFONT:
        return static_cast<LRESULT>(font_);
    case WM_GETDLGCODE:
        // Asking for arrows and characters keeps a dialog from taking the arrow keys for its own
        // navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // focused_ decides both whether a selection is shown at all (PaintItem) and which colours
        // it gets (PaintCell).
        focused_ = msg == WM_SETFOCUS;
        InvalidateAll();
        NMHDR hdr{};
        NotifyParent(hwnd_, hdr, focused_ ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        MouseDown(XOf(lParam), YOf(lParam), wParam, msg == WM_LBUTTONDBLCLK);
        return 0;
    case WM_RBUTTONDOWN: {
        // A right click changes no selection; it only reports NM_RCLICK, with item -1 when nothing
        // was hit.
        LVHITTESTINFO info{{XOf(lParam), YOf(lParam)}, 0, -1, 0};
        HitTest(info, true);
        NotifyItem(NM_RCLICK, info.iItem, info.iSubItem, info.pt);
        return 0;
    }
    case WM_MOUSEMOVE:
        MouseMove(XOf(lParam), YOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        MouseUp(XOf(lParam), YOf(lParam));
        return 0;
    case WM_MOUSEWHEEL: {
        int delta = static_cast<int16_t>(HIWORD(static_cast<DWORD>(wParam)));
        // The wheel delta comes in steps of 120 per notch and each notch moves three rows; integer
        // division drops anything below a full notch, so 120 gives top_ - 3, -240 gives top_ + 6
        // and 60 gives no move. ScrollTo clamps the result.
        ScrollTo(top_ - delta / 120 * 3, xOffset_);
        return 0;
    }
    case WM_KEYDOWN:
        KeyDown(static_cast<WORD>(wParam));
        return 0;

    case LVM_GETBKCOLOR:
        return static_cast<LRESULT>(bkColor_);
    case LVM_SETBKCOLOR:
        bkColor_ = static_cast<COLORREF>(lParam);
        InvalidateAll();
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(textColor_);
    case LVM_SETTEXTCOLOR:
        textColor_ = static_cast<COLORREF>(lParam);
        InvalidateAll();
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return static_cast<LRESULT>(textBkColor_);
    case LVM_SETTEXTBKCOLOR:
        textBkColor_ = static_cast<COLORREF>(lParam);
        InvalidateAll();
        return TRUE;
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(items_.size());
    case LVM_GETITEMA:
        // A null lParam gives FALSE before anything is dereferenced.
        return lParam && GetItem(*reinterpret_cast<LVITEMA *>(lParam));
    case LVM_SETITEMA:
        return lParam && SetItem(*reinterpret_cast<const LVITEMA *>(lParam));
    case LVM_INSERTITEMA:
        // -1 is the failure value for an insert, as from InsertItem itself.
        return lParam ? InsertItem(*reinterpret_cast<const LVITEMA *>(lParam)) : -1;
    case LVM_DELETEITEM:
        return DeleteItem(static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
        DeleteAllItems();
        return TRUE;
    case LVM_GETNEXTITEM:
        return NextItem(static_cast<int>(wParam), static_cast<UINT>(lParam));
    case LVM_FINDITEMA:
        return lParam ? FindItem(static_cast<int>(wParam), *reinterpret_cast<const LVFINDINFOA *>(lParam)) : -1;
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
        auto *r = reinterpret_cast<RECT *>(lParam);
        int item = static_cast<int>(wParam);
        if (!r || item < 0 || item >= static_cast<int>(items_.size()))
            return FALSE;
        // On input the rectangle carries the request: left holds the LVIR_ code and, for
        // LVM_GETSUBITEMRECT, top holds the subitem; both are read before *r is overwritten.
        int code = r->left;
        int sub = msg == LVM_GETSUBITEMRECT ? r->top : 0;
        RECT row = ItemRect(item);
        // Only LVIR_BOUNDS for subitem 0 gives the whole row; any other request gives the span of
        // one column, e.g. subitem 2 starting at 150 with width 80 gives 150 to 230 with the row's
        // top and bottom.
        bool whole = code == LVIR_BOUNDS && sub == 0;
        if (!whole) {
            if (sub < 0 || sub >= static_cast<int>(columns_.size()))
                return FALSE;
            // ColumnLeft follows the display order and the horizontal scroll, so the rectangle is
            // in client coordinates; rows scrolled out of view still get a rectangle outside the
            // body.
            row.left = ColumnLeft(sub);
            row.right = row.left + columns_[sub].width;
        }
        *r = row;
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
        return lParam ? HitTest(*reinterpret_cast<LVHITTESTINFO *>(lParam), msg == LVM_SUBITEMHITTEST) : -1;
    case LVM_ENSUREVISIBLE:
        EnsureVisible(static_cast<int>(wParam));
        return TRUE;
    // Only the fields named in the caller's mask are written; LVCF_ORDER reports the column's
    // place in the display order.
    case LVM_GETCOLUMNA: {
        auto *col = reinterpret_cast<LVCOLUMNA *>(lParam);
        int index = static_cast<int>(wParam);
        if (!col || index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        if (col->mask & LVCF_FMT)
            col->fmt = columns_[index].fmt;
        if (col->mask & LVCF_WIDTH)
            col->cx = columns_[index].width;
        if (col->mask & LVCF_TEXT)
            CopyText(columns_[index].text, col->pszText, col->cchTextMax);
        if (col->mask & LVCF_SUBITEM)
            col->iSubItem = index;
        if (col->mask & LVCF_ORDER)
            col->iOrder = PositionOf(index);
        return TRUE;
    }
    case LVM_SETCOLUMNA: {
        auto *col = reinterpret_cast<const LVCOLUMNA *>(lParam);
        int index = static_cast<int>(wParam);
        if (!col || index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        if (col->mask & LVCF_FMT)
            columns_[index].fmt = col->fmt & LVCFMT_JUSTIFYMASK;
        if (col->mask & LVCF_WIDTH)
            columns_[index].width = std::max(0, col->cx);
        if (col->mask & LVCF_TEXT)
            columns_[index].text = col->pszText ? col->pszText : "";
        Layout();
        InvalidateAll();
        return TRUE;
    }
    case LVM_INSERTCOLUMNA:
        return lParam ? InsertColumn(static_cast<int>(wParam), *reinterpret_cast<const LVCOLUMNA *>(lParam)) : -1;
    case LVM_DELETECOLUMN: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        // After the erase, order entries above the deleted index are renumbered so they still name
        // the same columns: order {2,0,1}, deleting 0, becomes {2,1} and then {1,0}.
        columns_.erase(columns_.begin() + index);
        // order_ holds each index of columns_ once, as InsertColumn, SetColumnOrder and the header
        // drag keep it.
        order_.erase(std::find(order_.begin(), order_.end(), index));
        for (int &o : order_)
            if (o > index)
                --o;
        // Items holding fewer texts than the deleted index keep theirs unchanged.
        for (Item &item : items_)
            if (index < static_cast<int>(item.texts.size()))
                item.texts.erase(item.texts.begin() + index);
        Layout();
        InvalidateAll();
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        int index = static_cast<int>(wParam);
        return index >= 0 && index < static_cast<int>(columns_.size()) ? columns_[index].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(columns_.size()))
            return FALSE;
        // Read as signed 16 bits so the negative LVSCW_ constants survive; both measure the
        // column's texts, LVSCW_AUTOSIZE_USEHEADER the heading too.
        int cx = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER)
            cx = AutoWidth(index, cx == LVSCW_AUTOSIZE_USEHEADER);
        columns_[index].width = std::max(0, cx);
        Layout();
        InvalidateAll();
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return top_;
    case LVM_GETCOUNTPERPAGE:
        return VisibleRows();
    case LVM_SETITEMSTATE: {
        auto *item = reinterpret_cast<const LVITEMA *>(lParam);
        int index = static_cast<int>(wParam);
        // Index -1 is allowed and applies the state to every item.
        if (!item || index < -1 || index >= static_cast<int>(items_.size()))
            return FALSE;
        SetState(index, item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= static_cast<int>(items_.size()))
            return 0;
        // Only the state bits asked for in lParam are returned.
        return items_[index].state & static_cast<UINT>(lParam);
    }
    case LVM_GETITEMTEXTA: {
        auto *item = reinterpret_cast<LVITEMA *>(lParam);
        int index = static_cast<int>(wParam);
        if (!item)
            return 0;
        // An item or subitem out of range yields an empty string, which is still copied so the
        // caller's buffer is set.
        std::string text;
        if (index >= 0 && index < static_cast<int>(items_.size()) && item->iSubItem >= 0 &&
            item->iSubItem < static_cast<int>(items_[index].texts.size()))
            text = items_[index].texts[item->iSubItem];
        return CopyText(text, item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMTEXTA: {
        auto *item = reinterpret_cast<const LVITEMA *>(lParam);
        if (!item)
            return FALSE;
        // A copy narrowed to LVIF_TEXT, with the item taken from wParam, so SetItem changes the
        // text and nothing else.
        LVITEMA set = *item;
        set.mask = LVIF_TEXT;
        set.iItem = static_cast<int>(wParam);
        return SetItem(set);
    }
    case LVM_SORTITEMS:
        if (!lParam)
            return FALSE;
        // lParam is the comparison callback and wParam the value passed through to each of its
        // calls.
        SortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
        return TRUE;
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(items_.begin(), items_.end(),
                             [](const Item &i) { return (i.state & LVIS_SELECTED) != 0; });
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = exStyle_;
        // A zero mask means every bit may change; the previous style is returned.
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
        InvalidateAll();
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return exStyle_;
    case LVM_SETCOLUMNORDERARRAY:
        return SetColumnOrder(static_cast<int>(wParam), reinterpret_cast<const int *>(lParam));
    case LVM_GETCOLUMNORDERARRAY: {
        auto *out = reinterpret_cast<int *>(lParam);
        int count = static_cast<int>(wParam);
        // The caller's count must equal the number of columns, so the copy fills exactly the
        // caller's array.
        if (!out || count != static_cast<int>(order_.size()))
            return FALSE;
        std::copy(order_.begin(), order_.end(), out);
        return TRUE;
    }
    case LVM_GETSELECTIONMARK:
        return mark_;
    case LVM_SETSELECTIONMARK: {
        int old = mark_;
        int index = static_cast<int>(lParam);
        // An index out of range clears the mark; the old mark is returned either way.
        mark_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
        return old;
    }
    default:
        return DefWindowProcA(hwnd_, msg, wParam, lParam);
    }
}

// ---- Geometry ----

int ListView::LineHeight() const
{
    // lineHeight_ is assigned in a const method, so it is mutable; zero means not yet measured.
    if (lineHeight_ == 0)
        lineHeight_ = FontLineHeight(font_);
    return lineHeight_;
}

int ListView::HeaderHeight() const
{
    // With LVS_NOCOLUMNHEADER the header takes no room; otherwise it is 8 pixels taller than a
    // text line, e.g. 24 for a 16-pixel line.
    if (GetWindowLongPtrA(hwnd_, GWL_STYLE) & LVS_NOCOLUMNHEADER)
        return 0;
    return LineHeight() + 8;
}

// Rows are 4 pixels taller than a text line, e.g. 20 for a 16-pixel line.
int ListView::RowHeight() const { return LineHeight() + 4; }

int ListView::TotalWidth() const
{
    int total = 0;
    for (const Column &c : columns_)
        total += c.width;
    return total;
}

RECT ListView::BodyRect() const
{
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    // The body starts below the header and loses a bar's thickness on each side that has a bar.
    rc.top = HeaderHeight();
    if (vScroll_)
        rc.right -= kScrollBar;
    if (hScroll_)
        rc.bottom -= kScrollBar;
    // Clamped so a window smaller than header plus bars yields an empty rectangle, not an inverted
    // one.
    rc.right = std::max(rc.left, rc.right);
    rc.bottom = std::max(rc.top, rc.bottom);
    return rc;
}

int ListView::VisibleRows() const
{
    RECT body = BodyRect();
    // Counts whole rows only: a 110-pixel body with 20-pixel rows gives 5.
    return std::max(0, static_cast<int>(body.bottom - body.top) / RowHeight());
}

void ListView::Layout()
{
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    int width = rc.right;
    // The body height excludes the header but not yet any bar; the loop subtracts those.
    int height = rc.bottom - HeaderHeight();
    int rows = static_cast<int>(items_.size()) * RowHeight();
    int total = TotalWidth();
    bool v = false;
    bool h = false;
    // Two passes because either bar can make the other needed: height 200, rows 190, width 480,
    // columns 500 gives no vertical bar at first, then a horizontal one; the second pass finds 190
    // > 184 and so adds the vertical bar as well.
    for (int pass = 0; pass < 2; ++pass) {
        v = rows > height - (h ? kScrollBar : 0);
        h = total > width - (v ? kScrollBar : 0);
    }
    vScroll_ = v;
    hScroll_ = h;
    // top_ may go no lower than where the last page is full: 50 items with 10 visible rows keep it
    // within 0 to 40.
    int maxTop = std::max(0, static_cast<int>(items_.size()) - VisibleRows());
    top_ = std::clamp(top_, 0, maxTop);
    RECT body = BodyRect();
    // The same for the horizontal offset, in pixels: columns 500 wide in a 464-pixel body allow
    // offsets 0 to 36.
    int maxX = std::max(0, total - static_cast<int>(body.right - body.left));
    xOffset_ = std::clamp(xOffset_, 0, maxX);
}

int ListView::ColumnLeft(int column) const
{
    // Sums widths in display order starting from the scrolled origin; a column missing from order_
    // gets the right end of all columns.
    int x = -xOffset_;
    for (int c : order_) {
        if (c == column)
            return x;
        x += columns_[c].width;
    }
    return x;
}

int ListView::ColumnAtX(int x) const
{
    // Zero-width columns never match, and points left of the first column or right of the last
    // give -1.
    int left = -xOffset_;
    for (int c : order_) {
        if (x >= left && x < left + columns_[c].width)
            return c;
        left += columns_[c].width;
    }
    return -1;
}

int ListView::PositionOf(int column) const
{
    auto it = std::find(order_.begin(), order_.end(), column);
    return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

int ListView::ItemAtY(int y) const
{
    // Items are counted down from top_ under the header; a y below the body is not rejected here,
    // only a row past the last item, so HitTest checks the body first.
    int top = HeaderHeight();
    if (y < top)
        return -1;
    int item = top_ + (y - top) / RowHeight();
    return item < static_cast<int>(items_.size()) ? item : -1;
}

RECT ListView::ItemRect(int item) const
{
    // Rows above top_ get negative offsets: header 24, rows 20, top_ 5 and item 7 give y = 64.
    int y = HeaderHeight() + (item - top_) * RowHeight();
    return RECT{-xOffset_, y, -xOffset_ + TotalWidth(), y + RowHeight()};
}

RECT ListView::VScrollRect() const
{
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    // The vertical bar runs from the very top, beside the header, and stops above any horizontal
    // bar so the corner square stays apart.
    return RECT{rc.right - kScrollBar, 0, rc.right, rc.bottom - (hScroll_ ? kScrollBar : 0)};
}

RECT ListView::HScrollRect() const
{
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    return RECT{0, rc.bottom - kScrollBar, rc.right - (vScroll_ ? kScrollBar : 0), rc.bottom};
}

// ---- Painting ----

LRESULT ListView::CustomDraw(HDC dc, DWORD stage, const RECT &rc, int item, int subItem, COLORREF &text, COLORREF &back)
{
    // Item fields are filled only for a real item; the colours are passed in and read back, so the
    // parent can change them for the drawing that follows.
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    if (item >= 0 && item < static_cast<int>(items_.size())) {
        cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
        UINT state = items_[item].state;
        cd.nmcd.uItemState = ((state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
        cd.nmcd.lItemlParam = items_[item].data;
    }
    cd.clrText = text;
    cd.clrTextBk = back;
    cd.iSubItem = subItem;
    // The return value carries the parent's CDRF_ flags for this stage.
    LRESULT r = NotifyParent(hwnd_, cd.nmcd.hdr, NM_CUSTOMDRAW);
    text = cd.clrText;
    back = cd.clrTextBk;
    return r;
}

// The whole list is to be painted again; once it is, until it has been painted,
// a further call has nothing to add (filling a list row by row asks for it
// at each of its messages).
void ListView::InvalidateAll()
{
    // invalid_ is cleared at the start of Paint.
    if (invalid_)
        return;
    invalid_ = true;
    // FALSE: no background erase, matching the WM_ERASEBKGND answer.
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void ListView::Paint()
{
    // Cleared before painting, so an invalidation caused by a notification during this paint asks
    // for another one.
    invalid_ = false;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc)
        return;
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(font_));
    SetBkMode(dc, TRANSPARENT);
    RECT client{};
    GetClientRect(hwnd_, &client);
    COLORREF text = Resolve(textColor_, COLOR_WINDOWTEXT);
    COLORREF back = Resolve(bkColor_, COLOR_WINDOW);
    // The handle is kept in a local because after a notification the object may be gone; only the
    // local is used then.
    HWND self = hwnd_;
    // One CDDS_PREPAINT for the whole control; its flags decide whether default drawing happens
    // and whether item and post-paint notifications follow.
    LRESULT stage = CustomDraw(dc, CDDS_PREPAINT, client, -1, 0, text, back);
    if (!ControlWindows<ListView>::Alive(self)) {
        EndPaint(self, &ps);
        return;
    }
    if (!(stage & CDRF_SKIPDEFAULT)) {
        RECT body = BodyRect();
        FillSolid(dc, body, Resolve(bkColor_, COLOR_WINDOW));
        // One row past the whole visible rows, so a partly shown bottom row is drawn: top_ 10 with
        // 5 rows draws items 10 to 15.
        int last = std::min(static_cast<int>(items_.size()), top_ + VisibleRows() + 1);
        for (int i = top_; i < last; ++i) {
            if (!PaintItem(dc, i, stage)) {
                EndPaint(self, &ps);
                return;
            }
        }
        // Vertical lines go on the last pixel of each column in display order, horizontal ones on
        // the last pixel of each row slot down the whole body, even past the last item, and stop
        // where the columns end.
        if (exStyle_ & LVS_EX_GRIDLINES) {
            COLORREF grid = GetSysColor(COLOR_BTNFACE);
            int x = -xOffset_;
            for (int c : order_) {
                x += columns_[c].width;
                if (x - 1 >= body.left && x - 1 < body.right)
                    DrawVLine(dc, x - 1, body.top, body.bottom, grid);
            }
            int right = std::min(static_cast<int>(body.right), x);
            for (int y = body.top + RowHeight() - 1; y < body.bottom; y += RowHeight())
                DrawHLine(dc, body.left, right, y, grid);
        }
        // Header and bars come after the rows, so they cover the parts of the extra bottom row and
        // of wide rows that reach into the bar area.
        PaintHeader(dc);
        PaintScrollBars(dc);
    }
    // The post-paint notification goes out only when the pre-paint answer asked for it.
    if (stage & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(dc, CDDS_POSTPAINT, client, -1, 0, text, back);
    if (!ControlWindows<ListView>::Alive(self)) {
        EndPaint(self, &ps);
        return;
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd_, &ps);
}

// False when the parent destroyed the control meanwhile.
bool ListView::PaintItem(HDC dc, int item, LRESULT stage)
{
    HWND self = hwnd_;
    RECT row = ItemRect(item);
    COLORREF text = Resolve(textColor_, COLOR_WINDOWTEXT);
    // A default or none text background falls back to the control background.
    COLORREF back =
        textBkColor_ == CLR_DEFAULT || textBkColor_ == CLR_NONE ? Resolve(bkColor_, COLOR_WINDOW) : textBkColor_;
    LRESULT itemStage = CDRF_DODEFAULT;
    // Item notifications go out only when the pre-paint answer asked for CDRF_NOTIFYITEMDRAW.
    if (stage & CDRF_NOTIFYITEMDRAW) {
        itemStage = CustomDraw(dc, CDDS_ITEMPREPAINT, row, item, 0, text, back);
        if (!ControlWindows<ListView>::Alive(self))
            return false;
        if (itemStage & CDRF_SKIPDEFAULT)
            return true;
    }
    // Checked again because the parent may have deleted items while handling the notification.
    if (item >= static_cast<int>(items_.size()))
        return true;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE));
    // A selected item shows as selected only while the control has the focus or the style has
    // LVS_SHOWSELALWAYS.
    bool selected = (items_[item].state & LVIS_SELECTED) && (focused_ || (style & LVS_SHOWSELALWAYS));
    // Loops over a copy of order_ and rechecks the bounds at each column, since a subitem
    // notification handler may change columns or items.
    for (int c : std::vector<int>(order_)) {
        if (c >= static_cast<int>(columns_.size()) || item >= static_cast<int>(items_.size()))
            break;
        RECT cell{ColumnLeft(c), row.top, ColumnLeft(c) + columns_[c].width, row.bottom};
        COLORREF cellText = text;
        COLORREF cellBack = back;
        if (itemStage & CDRF_NOTIFYSUBITEMDRAW) {
            LRESULT s = CustomDraw(dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, cell, item, c, cellText, cellBack);
            if (!ControlWindows<ListView>::Alive(self))
                return false;
            if (s & CDRF_SKIPDEFAULT)
                continue;
        }
        if (item >= static_cast<int>(items_.size()))
            break;
        // Without LVS_EX_FULLROWSELECT only column 0 of a selected row is highlighted.
        bool cellSelected = selected && (c == 0 || (exStyle_ & LVS_EX_FULLROWSELECT));
        PaintCell(dc, item, c, cell, cellText, cellBack, cellSelected);
    }
    if (itemStage & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(dc, CDDS_ITEMPOSTPAINT, row, item, 0, text, back);
    return ControlWindows<ListView>::Alive(self);
}

void ListView::PaintCell(HDC dc, int item, int column, const RECT &cell, COLORREF text, COLORREF back, bool selected)
{
    // A selected cell gets highlight colours while focused and button-face colours otherwise, in
    // place of any colours custom draw chose.
    if (selected) {
        FillSolid(dc, cell, GetSysColor(focused_ ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        text = GetSysColor(focused_ ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    } else if (back != CLR_NONE && back != CLR_DEFAULT) {
        FillSolid(dc, cell, back);
    }
    const Item &it = items_[item];
    if (column >= static_cast<int>(it.texts.size()) || it.texts[column].empty())
        return;
    // Text is inset on both sides; a column narrower than twice kCellPad, e.g. 10 pixels, draws no
    // text.
    RECT r{cell.left + kCellPad, cell.top, cell.right - kCellPad, cell.bottom};
    if (r.right <= r.left)
        return;
    UINT align = DT_LEFT;
    // Exact comparison works because stored fmt values are masked to the justification bits.
    if (columns_[column].fmt == LVCFMT_RIGHT)
        align = DT_RIGHT;
    else if (columns_[column].fmt == LVCFMT_CENTER)
        align = DT_CENTER;
    SetTextColor(dc, text);
    std::string s = it.texts[column];
    DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &r,
              align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void ListView::PaintHeader(HDC dc)
{
    int height = HeaderHeight();
    if (height == 0)
        return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    RECT bar{0, 0, client.right, height};
    FillSolid(dc, bar, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // Headings are laid out in display order and scroll with the body.
    int x = -xOffset_;
    for (int c : order_) {
        RECT cell{x, 0, x + columns_[c].width, height};
        x = cell.right;
        // A zero-width heading is skipped, x having already moved past it.
        if (cell.right <= cell.left)
            continue;
        // The pushed look appears only while a press on this column has not yet become a move, and
        // never with LVS_NOSORTHEADER.
        bool pressed =
            drag_ == Drag::HeaderPress && c == dragColumn_ && !(GetWindowLongPtrA(hwnd_, GWL_STYLE) & LVS_NOSORTHEADER);
        if (pressed)
            DrawSunkenEdge(dc, cell);
        else
            DrawRaisedEdge(dc, cell);
        RECT r{cell.left + kCellPad, cell.top, cell.right - kCellPad, cell.bottom};
        // The text shifts one pixel down and right so the heading looks pushed in.
        if (pressed) {
            r.left += 1;
            r.right += 1;
            r.top += 1;
            r.bottom += 1;
        }
        UINT align = DT_LEFT;
        if (columns_[c].fmt == LVCFMT_RIGHT)
            align = DT_RIGHT;
        else if (columns_[c].fmt == LVCFMT_CENTER)
            align = DT_CENTER;
        if (r.right > r.left)
            DrawTextA(dc, columns_[c].text.c_str(), static_cast<int>(columns_[c].text.size()), &r,
                      align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (drag_ == Drag::HeaderMove) {
        int target = ColumnAtX(dragX_);
        // The insertion mark sits at the left edge of the column under the pointer, or, past the
        // headings, at their start when left of the window and at their end otherwise.
        int markX = target < 0 ? (dragX_ < 0 ? -xOffset_ : x) : ColumnLeft(target);
        RECT mark{markX - 1, 0, markX + 1, height};
        FillSolid(dc, mark, GetSysColor(COLOR_HIGHLIGHT));
    }
}

void ListView::PaintScrollBars(HDC dc)
{
    // Draws one bar: track, two arrow buttons, then a thumb whose length and place reflect page
    // and pos against total.
    auto bar = [&](RECT r, bool vertical, int pos, int page, int total) {
        FillSolid(dc, r, GetSysColor(COLOR_SCROLLBAR));
        int length = vertical ? r.bottom - r.top : r.right - r.left;
        RECT first = vertical ? RECT{r.left, r.top, r.right, r.top + kScrollBar}
                              : RECT{r.left, r.top, r.left + kScrollBar, r.bottom};
        RECT second = vertical ? RECT{r.left, r.bottom - kScrollBar, r.right, r.bottom}
                               : RECT{r.right - kScrollBar, r.top, r.right, r.bottom};
        for (int i = 0; i < 2; ++i) {
            RECT b = i == 0 ? first : second;
            FillSolid(dc, b, GetSysColor(COLOR_BTNFACE));
            DrawRaisedEdge(dc, b);
            // The arrow: a small triangle pointing away from the track.
            int cx = (b.left + b.right) / 2;
            int cy = (b.top + b.bottom) / 2;
            // d is -1 for the first (top or left) button and 1 for the second, so the apex points
            // away from the track: up, down, left or right.
            int d = i == 0 ? -1 : 1;
            POINT arrow[3];
            if (vertical) {
                arrow[0] = POINT{cx - 4, cy - 2 * d};
                arrow[1] = POINT{cx + 4, cy - 2 * d};
                arrow[2] = POINT{cx, cy + 2 * d};
            } else {
                arrow[0] = POINT{cx - 2 * d, cy - 4};
                arrow[1] = POINT{cx - 2 * d, cy + 4};
                arrow[2] = POINT{cx + 2 * d, cy};
            }
            // A brush is created, selected and deleted for each button, with the null pen so only
            // the fill shows.
            HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
            HGDIOBJ oldBrush = SelectObject(dc, brush);
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
            Polygon(dc, arrow, 3);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(brush);
        }
        // Track is the length between the two buttons.
        int track = length - 2 * kScrollBar;
        // No thumb when there is no track or everything fits in one page.
        if (track <= 0 || total <= page)
            return;
        // Thumb length is proportional to page over total, at least 8; its place maps pos over 0
        // to total - page onto the free track. For length 200 (track 168), page 10, total 50 and
        // pos 20: thumb 33, place 16 + 135 * 20 / 40 = 83.
        int thumb = std::max(8, track * page / total);
        int at = kScrollBar + (track - thumb) * pos / std::max(1, total - page);
        RECT t = vertical ? RECT{r.left, r.top + at, r.right, r.top + at + thumb}
                          : RECT{r.left + at, r.top, r.left + at + thumb, r.bottom};
        FillSolid(dc, t, GetSysColor(COLOR_BTNFACE));
        DrawRaisedEdge(dc, t);
    };
    if (vScroll_)
        bar(VScrollRect(), true, top_, VisibleRows(), static_cast<int>(items_.size()));
    if (hScroll_) {
        RECT body = BodyRect();
        bar(HScrollRect(), false, xOffset_, body.right - body.left, TotalWidth());
    }
    // The square where both bars meet gets a plain button-face fill.
    if (vScroll_ && hScroll_) {
        RECT client{};
        GetClientRect(hwnd_, &client);
        RECT corner{client.right - kScrollBar, client.bottom - kScrollBar, client.right, client.bottom};
        FillSolid(dc, corner, GetSysColor(COLOR_BTNFACE));
    }
}

// ---- Items and state ----

int ListView::InsertColumn(int index, const LVCOLUMNA &col)
{
    int count = static_cast<int>(columns_.size());
    // Any index is clamped into 0 to the column count, so a large one appends.
    index = std::clamp(index, 0, count);
    Column c;
    if ((col.mask & LVCF_TEXT) && col.pszText)
        c.text = col.pszText;
    if (col.mask & LVCF_FMT)
        c.fmt = col.fmt & LVCFMT_JUSTIFYMASK;
    // Without LVCF_WIDTH a column is 60 pixels wide.
    c.width = (col.mask & LVCF_WIDTH) ? std::max(0, col.cx) : 60;
    columns_.insert(columns_.begin() + index, c);
    // Order entries at or above the new index shift up so they still name the same columns.
    for (int &o : order_)
        if (o >= index)
            ++o;
    // The display position comes from iOrder when given, else equals the index: order {0,1,2} with
    // a new column 1 becomes {0,2,3}, then {0,1,2,3}.
    int position = (col.mask & LVCF_ORDER) ? std::clamp(col.iOrder, 0, count) : std::min(index, count);
    order_.insert(order_.begin() + position, index);
    for (Item &item : items_) {
        // Items are first padded to the old column count so inserting at index is in range; the
        // new column's text is then empty.
        if (static_cast<int>(item.texts.size()) < count)
            item.texts.resize(count);
        item.texts.insert(item.texts.begin() + index, std::string());
    }
    Layout();
    InvalidateAll();
    return index;
}

int ListView::InsertItem(const LVITEMA &in)
{
    // Only whole items can be inserted; a nonzero iSubItem fails with -1.
    if (in.iSubItem != 0)
        return -1;
    // Clamped, so an index past the end appends.
    int index = std::clamp(in.iItem, 0, static_cast<int>(items_.size()));
    Item item;
    // At least one text slot, for the label, even while there are no columns.
    item.texts.resize(std::max<size_t>(1, columns_.size()));
    if ((in.mask & LVIF_TEXT) && in.pszText)
        item.texts[0] = in.pszText;
    if (in.mask & LVIF_PARAM)
        item.data = in.lParam;
    items_.insert(items_.begin() + index, item);
    // The mark and the focus hint shift so they keep naming the same items.
    if (mark_ >= index)
        ++mark_;
    if (focusHint_ >= index)
        ++focusHint_;
    Layout();
    InvalidateAll();
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = item.data;
    HWND self = hwnd_;
    // LVN_INSERTITEM goes out before any state is set; setting state then sends its own
    // LVN_ITEMCHANGED.
    NotifyParent(hwnd_, nm.hdr, LVN_INSERTITEM);
    if (!ControlWindows<ListView>::Alive(self))
        return -1;
    // The index is checked again because the parent may have deleted items while handling the
    // insert notification.
    if ((in.mask & LVIF_STATE) && (in.state & in.stateMask) && index < static_cast<int>(items_.size()))
        SetState(index, in.state, in.stateMask);
    return index;
}

bool ListView::SetItem(const LVITEMA &in)
{
    if (in.iItem < 0 || in.iItem >= static_cast<int>(items_.size()) || in.iSubItem < 0)
        return false;
    Item &item = items_[in.iItem];
    if (in.mask & LVIF_TEXT) {
        // Subitem 0 may always get text; any other subitem must name an existing column.
        if (in.iSubItem > 0 && in.iSubItem >= static_cast<int>(columns_.size()))
            return false;
        // An item with fewer texts grows to hold the requested subitem.
        if (static_cast<int>(item.texts.size()) <= in.iSubItem)
            item.texts.resize(in.iSubItem + 1);
        item.texts[in.iSubItem] = in.pszText ? in.pszText : "";
    }
    if (in.mask & LVIF_PARAM)
        item.data = in.lParam;
    // Text and value are stored before SetState sends its notifications, so a handler reads them
    // current.
    InvalidateAll();
    if (in.mask & LVIF_STATE)
        SetState(in.iItem, in.state, in.stateMask);
    return true;
}

bool ListView::GetItem(LVITEMA &out) const
{
    if (out.iItem < 0 || out.iItem >= static_cast<int>(items_.size()))
        return false;
    const Item &item = items_[out.iItem];
    if (out.mask & LVIF_TEXT) {
        std::string text;
        // A subitem out of range reads as empty text and the call still succeeds.
        if (out.iSubItem >= 0 && out.iSubItem < static_cast<int>(item.texts.size()))
            text = item.texts[out.iSubItem];
        CopyText(text, out.pszText, out.cchTextMax);
    }
    if (out.mask & LVIF_PARAM)
        out.lParam = item.data;
    if (out.mask & LVIF_STATE)
        out.state = item.state & out.stateMask;
    return true;
}

bool ListView::DeleteItem(int index)
{
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return false;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.lParam = items_[index].data;
    HWND self = hwnd_;
    // The parent is told before removal, so it can still read the item and release its value.
    NotifyParent(hwnd_, nm.hdr, LVN_DELETEITEM);
    // Rechecked because the handler may have destroyed the window or deleted items.
    if (!ControlWindows<ListView>::Alive(self) || index >= static_cast<int>(items_.size()))
        return false;
    // The focus and selection counts drop with the item, keeping SetState's arithmetic right.
    CountState(items_[index].state, -1);
    items_.erase(items_.begin() + index);
    // The focus hint and mark are cleared when they named the deleted item and shifted down when
    // above it; Layout then clamps top_.
    if (focusHint_ == index)
        focusHint_ = -1;
    else if (focusHint_ > index)
        --focusHint_;
    if (mark_ == index)
        mark_ = -1;
    else if (mark_ > index)
        --mark_;
    Layout();
    InvalidateAll();
    return true;
}

void ListView::DeleteAllItems()
{
    NMLISTVIEW nm{};
    nm.iItem = -1;
    HWND self = hwnd_;
    // One LVN_DELETEALLITEMS with item -1 is sent, not one LVN_DELETEITEM per item.
    NotifyParent(hwnd_, nm.hdr, LVN_DELETEALLITEMS);
    if (!ControlWindows<ListView>::Alive(self))
        return;
    items_.clear();
    // The counts are reset directly, since no per-item state change is applied.
    focusedCount_ = selectedCount_ = 0;
    focusHint_ = -1;
    mark_ = -1;
    top_ = 0;
    Layout();
    InvalidateAll();
}

// Changes the states of one item (or all, -1); an item taking the focus takes
// it from the others, and in a single-selection list the selection too. Only
// the items concerned are visited: the counts of focused and selected items and
// the last item to take the focus say which others hold a state to take away,
// so that selecting each row as it is added stays cheap in a long list.
void ListView::SetState(int index, UINT state, UINT mask)
{
    // For all items each new state is computed and ApplyStates sends changes only for items that
    // differ.
    if (index < 0) {
        std::vector<UINT> next;
        next.reserve(items_.size());
        for (const Item &item : items_)
            next.push_back((item.state & ~mask) | (state & mask));
        ApplyStates(next);
        return;
    }
    // Read for LVS_SINGLESEL, which makes a new selection take the selection from every other
    // item.
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE));
    UINT takeAway = 0;
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        takeAway |= LVIS_FOCUSED;
    if ((mask & LVIS_SELECTED) && (state & LVIS_SELECTED) && (style & LVS_SINGLESEL))
        takeAway |= LVIS_SELECTED;
    std::vector<StateChange> changes;
    const UINT own = items_[index].state;
    // How many other items hold each state to take away.
    int others = 0;
    if (takeAway & LVIS_FOCUSED)
        others += focusedCount_ - ((own & LVIS_FOCUSED) ? 1 : 0);
    if (takeAway & LVIS_SELECTED)
        others += selectedCount_ - ((own & LVIS_SELECTED) ? 1 : 0);
    if (others > 0) {
        auto takeFrom = [&](int i) {
            if (i != index && (items_[i].state & takeAway))
                changes.push_back({i, items_[i].state & ~takeAway});
        };
        // Fast path: when only the focus moves, one other item holds it and focusHint_ names that
        // item, only it is visited; otherwise every item is scanned.
        const bool onlyTheFocus = takeAway == LVIS_FOCUSED && others == 1 && focusHint_ >= 0 &&
                                  focusHint_ < static_cast<int>(items_.size()) && focusHint_ != index &&
                                  (items_[focusHint_].state & LVIS_FOCUSED);
        if (onlyTheFocus) {
            takeFrom(focusHint_);
        } else {
            for (int i = 0; i < static_cast<int>(items_.size()); ++i)
                takeFrom(i);
        }
    }
    // The target's own change goes in last; the sort puts all changes in item order for
    // ApplyChanges.
    changes.push_back({index, (own & ~mask) | (state & mask)});
    std::sort(changes.begin(), changes.end(), [](const StateChange &a, const StateChange &b) { return a.item < b.item; });
    ApplyChanges(changes);
}

void ListView::ApplyStates(const std::vector<UINT> &next)
{
    std::vector<StateChange> changes;
    // Only items whose state differs become changes; extra entries beyond the item count are
    // ignored.
    for (int i = 0; i < static_cast<int>(next.size()) && i < static_cast<int>(items_.size()); ++i)
        if (items_[i].state != next[i])
            changes.push_back({i, next[i]});
    ApplyChanges(changes);
}

void ListView::CountState(UINT state, int sign)
{
    // sign is +1 when a state is gained and -1 when it is lost.
    if (state & LVIS_FOCUSED)
        focusedCount_ += sign;
    if (state & LVIS_SELECTED)
        selectedCount_ += sign;
}

// Gives the items their new states (in item order) and then tells the parent of
// each item that changed, so that a handler sees the list whole: the items that
// lost their selection first, as the user sees the old one go before the new
// one comes.
void ListView::ApplyChanges(const std::vector<StateChange> &next)
{
    struct Change {
        int item;
        UINT oldState;
        UINT newState;
        LPARAM data;
    };
    std::vector<Change> changes;
    for (const StateChange &c : next) {
        // Entries out of range or already at the wanted state are skipped and send nothing.
        if (c.item < 0 || c.item >= static_cast<int>(items_.size()) || items_[c.item].state == c.state)
            continue;
        Item &item = items_[c.item];
        changes.push_back({c.item, item.state, c.state, item.data});
        CountState(item.state, -1);
        CountState(c.state, +1);
        // focusHint_ follows the latest item to gain the focus.
        if ((c.state & LVIS_FOCUSED) && !(item.state & LVIS_FOCUSED))
            focusHint_ = c.item;
        item.state = c.state;
    }
    if (changes.empty())
        return;
    // Stable, so items losing their selection come first while each group keeps item order:
    // changes for items 2 (selected), 5 and 7 (deselected) go out as 5, 7, 2.
    std::stable_partition(changes.begin(), changes.end(), [](const Change &c) {
        return (c.oldState & LVIS_SELECTED) && !(c.newState & LVIS_SELECTED);
    });
    // The redraw is asked for before any handler runs.
    InvalidateAll();
    HWND self = hwnd_;
    for (const Change &c : changes) {
        NMLISTVIEW nm{};
        nm.iItem = c.item;
        nm.uNewState = c.newState;
        nm.uOldState = c.oldState;
        nm.uChanged = LVIF_STATE;
        nm.lParam = c.data;
        NotifyParent(self, nm.hdr, LVN_ITEMCHANGED);
        // A handler may destroy the window; the remaining notifications are then dropped.
        if (!ControlWindows<ListView>::Alive(self))
            return;
    }
}

// Selects the rows from `from` to `to` (only `item` when both are it) and no
// other, with the focus on `to`.
void ListView::SelectRange(int from, int to)
{
    int lo = std::min(from, to);
    int hi = std::max(from, to);
    std::vector<UINT> next;
    next.reserve(items_.size());
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        // Other state bits are kept; only selection and focus are rebuilt. From 7 to 3, items 3 to
        // 7 end selected and item 3 focused.
        UINT s = items_[i].state & ~(LVIS_SELECTED | LVIS_FOCUSED);
        if (i >= lo && i <= hi)
            s |= LVIS_SELECTED;
        if (i == to)
            s |= LVIS_FOCUSED;
        next.push_back(s);
    }
    ApplyStates(next);
}

void ListView::SelectOnly(int item)
{
    // The mark moves here, so a later shift-click or shift-arrow extends from this item.
    mark_ = item;
    SelectRange(item, item);
}

int ListView::NextItem(int start, UINT flags) const
{
    // Every flag asked for must be present; with neither flag need is 0 and any item matches.
    UINT need = (flags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
    int count = static_cast<int>(items_.size());
    if (flags & LVNI_ABOVE) {
        // Searches back from start - 1; a start past the end begins at the last item.
        for (int i = std::min(start, count) - 1; i >= 0; --i)
            if ((items_[i].state & need) == need)
                return i;
        return -1;
    }
    // Searches forward from start + 1; -1 or less begins at item 0.
    for (int i = std::max(-1, start) + 1; i < count; ++i)
        if ((items_[i].state & need) == need)
            return i;
    return -1;
}

bool ListView::SetColumnOrder(int count, const int *order)
{
    if (!order || count != static_cast<int>(columns_.size()))
        return false;
    // Only a permutation of 0 to count - 1 is accepted: {1,1,0} sorts to {0,1,1} and fails at
    // position 1.
    std::vector<int> next(order, order + count);
    std::vector<int> sorted = next;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < count; ++i)
        if (sorted[i] != i)
            return false;
    order_ = next;
    InvalidateAll();
    return true;
}

// A merge sort that stays within the list whatever the callback answers, and
// keeps items the callback calls equal in their order.
void ListView::SortItems(PFNLVCOMPARE compare, LPARAM param)
{
    int count = static_cast<int>(items_.size());
    // Values are copied first, so the callback sees them by original position however the index
    // array is arranged.
    std::vector<LPARAM> data(count);
    for (int i = 0; i < count; ++i)
        data[i] = items_[i].data;
    std::vector<int> index(count);
    for (int i = 0; i < count; ++i)
        index[i] = i;
    std::vector<int> buffer(count);
    // Bottom-up merge over an index array with runs of 1, 2, 4 and so on; each pass writes every
    // position of buffer before the swap.
    for (int width = 1; width < count; width *= 2) {
        for (int lo = 0; lo < count; lo += 2 * width) {
            int mid = std::min(lo + width, count);
            int hi = std::min(lo + 2 * width, count);
            int a = lo;
            int b = mid;
            int out = lo;
            while (a < mid && b < hi)
                buffer[out++] = compare(data[index[b]], data[index[a]], param) < 0 ? index[b++] : index[a++];
            while (a < mid)
                buffer[out++] = index[a++];
            while (b < hi)
                buffer[out++] = index[b++];
        }
        index.swap(buffer);
    }
    // Skips reordering if the item count changed while the callback ran.
    if (count != static_cast<int>(items_.size()))
        return;
    std::vector<Item> sorted;
    sorted.reserve(count);
    int mark = -1;
    for (int i = 0; i < count; ++i) {
        // The mark follows its item to the item's new position.
        if (index[i] == mark_)
            mark = i;
        sorted.push_back(std::move(items_[index[i]]));
    }
    items_.swap(sorted);
    mark_ = mark;
    // The focus hint is dropped since positions changed; SetState then finds the focused item by a
    // full scan.
    focusHint_ = -1;
    InvalidateAll();
}

int ListView::FindItem(int start, const LVFINDINFOA &find) const
{
    for (int i = std::max(-1, start) + 1; i < static_cast<int>(items_.size()); ++i) {
        const Item &item = items_[i];
        // With LVFI_PARAM only the stored value is matched and text is ignored.
        if (find.flags & LVFI_PARAM) {
            if (item.data == find.lParam)
                return i;
            continue;
        }
        // Text search needs LVFI_STRING or LVFI_PARTIAL and a string; otherwise nothing matches.
        if (!(find.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.psz)
            continue;
        std::string label = item.texts.empty() ? std::string() : item.texts[0];
        std::string wanted = find.psz;
        if (find.flags & LVFI_PARTIAL) {
            // LVFI_PARTIAL matches a prefix of the label (text 0), compared with GbkEqualNoCase;
            // the search does not wrap past the last item.
            if (label.size() >= wanted.size() && GbkEqualNoCase(label.substr(0, wanted.size()), wanted))
                return i;
        } else if (GbkEqualNoCase(label, wanted)) {
            return i;
        }
    }
    return -1;
}

void ListView::EnsureVisible(int item)
{
    if (item < 0 || item >= static_cast<int>(items_.size()))
        return;
    // At least one row, so a window too small for a whole row still scrolls to the item.
    int rows = std::max(1, VisibleRows());
    int top = top_;
    // Scrolls as little as possible: top_ 10 with 5 rows and item 17 gives top 13; items already
    // shown leave top_ as it is.
    if (item < top)
        top = item;
    else if (item >= top + rows)
        top = item - rows + 1;
    ScrollTo(top, xOffset_);
}

void ListView::ScrollTo(int top, int x)
{
    int oldTop = top_;
    int oldX = xOffset_;
    top_ = top;
    xOffset_ = x;
    // Layout clamps both values, so the redraw is asked for only if the clamped position actually
    // moved.
    Layout();
    if (top_ != oldTop || xOffset_ != oldX)
        InvalidateAll();
}

int ListView::HitTest(LVHITTESTINFO &info, bool sub) const
{
    info.flags = LVHT_NOWHERE;
    info.iItem = -1;
    info.iSubItem = 0;
    RECT body = BodyRect();
    // Points outside the body, on the header or a bar, report LVHT_NOWHERE and -1.
    if (!PtIn(body, info.pt.x, info.pt.y))
        return -1;
    int item = ItemAtY(info.pt.y);
    int column = ColumnAtX(info.pt.x);
    // Rows past the last item and points past the last column also count as nowhere.
    if (item < 0 || column < 0)
        return -1;
    info.flags = LVHT_ONITEMLABEL;
    info.iItem = item;
    // A plain hit test leaves iSubItem at 0.
    if (sub)
        info.iSubItem = column;
    return item;
}

int ListView::AutoWidth(int column, bool header) const
{
    // The widest of the column's texts, and the heading with LVSCW_AUTOSIZE_USEHEADER, plus
    // padding on both sides; with no text the result is 12.
    int width = header ? TextWidth(font_, columns_[column].text) : 0;
    for (const Item &item : items_)
        if (column < static_cast<int>(item.texts.size()))
            width = std::max(width, TextWidth(font_, item.texts[column]));
    return width + 2 * kCellPad;
}

// ---- Input ----

void ListView::NotifyItem(UINT code, int item, int subItem, POINT pt)
{
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.ptAction = pt;
    if (item >= 0 && item < static_cast<int>(items_.size())) {
        // Old and new state are both the item's current state; nothing changes in a click
        // notification.
        nm.uNewState = items_[item].state;
        nm.uOldState = items_[item].state;
        nm.lParam = items_[item].data;
    }
    NotifyParent(hwnd_, nm.hdr, code);
}

bool ListView::ScrollBarClick(int x, int y)
{
    // Arrow buttons move one row or 16 pixels, the track moves one page towards the click, and the
    // thumb starts a drag; any press inside the bar counts as handled.
    auto hit = [&](RECT r, bool vertical, int pos, int page, int total, auto scroll) {
        if (!PtIn(r, x, y))
            return false;
        int at = vertical ? y - r.top : x - r.left;
        int length = vertical ? r.bottom - r.top : r.right - r.left;
        int track = length - 2 * kScrollBar;
        if (at < kScrollBar) {
            scroll(pos - (vertical ? 1 : 16));
        } else if (at >= length - kScrollBar) {
            scroll(pos + (vertical ? 1 : 16));
        } else if (track > 0 && total > page) {
            int thumb = std::max(8, track * page / total);
            int thumbAt = kScrollBar + (track - thumb) * pos / std::max(1, total - page);
            if (at < thumbAt) {
                scroll(pos - page);
            } else if (at >= thumbAt + thumb) {
                scroll(pos + page);
            } else {
                drag_ = Drag::Thumb;
                // dragColumn_ records which bar is dragged, 0 vertical and 1 horizontal, and
                // thumbGrab_ where within the thumb it was gripped.
                dragColumn_ = vertical ? 0 : 1;
                thumbGrab_ = at - thumbAt;
            }
        }
        return true;
    };
    RECT body = BodyRect();
    // The vertical bar is tried first, and it covers the corner-adjacent area of the right edge
    // down to the horizontal bar.
    if (vScroll_ && hit(VScrollRect(), true, top_, VisibleRows(), static_cast<int>(items_.size()),
                        [&](int p) { ScrollTo(p, xOffset_); }))
        return true;
    return hScroll_ &&
           hit(HScrollRect(), false, xOffset_, body.right - body.left, TotalWidth(), [&](int p) { ScrollTo(top_, p); });
}

void ListView::MouseDown(int x, int y, WPARAM keys, bool dbl)
{
    // The focus is taken before anything else, so selection colours in the redraw are the focused
    // ones.
    if (!focused_)
        SetFocus(hwnd_);
    if (ScrollBarClick(x, y))
        return;
    if (y < HeaderHeight()) {
        int edge = -xOffset_;
        int resize = -1;
        // The last divider in reach wins, so where dividers meet the later column in display order
        // is resized.
        for (int c : order_) {
            edge += columns_[c].width;
            if (std::abs(x - edge) <= kDividerSlop)
                resize = c;
        }
        if (resize >= 0) {
            drag_ = Drag::Resize;
            dragColumn_ = resize;
            // The start is stored as x minus the width, so MouseMove's x - dragStartX_ keeps the
            // divider under the pointer: divider at 200, width 80, pressed at 202 gives 122; the
            // pointer at 250 then gives width 128.
            dragStartX_ = x - columns_[resize].width;
            return;
        }
        int c = ColumnAtX(x);
        if (c >= 0) {
            drag_ = Drag::HeaderPress;
            dragColumn_ = c;
            dragStartX_ = x;
            dragX_ = x;
            // Only headings are pressed; clicks on the header past the last column start nothing.
            InvalidateAll();
        }
        return;
    }
    HWND self = hwnd_;
    LVHITTESTINFO info{{x, y}, 0, -1, 0};
    int item = HitTest(info, true);
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE));
    bool multi = !(style & LVS_SINGLESEL);
    if (item < 0) {
        // Clicking empty space clears the selection unless Ctrl is held; the mark stays.
        if (!(keys & MK_CONTROL))
            SetState(-1, 0, LVIS_SELECTED);
    } else if (dbl && (items_[item].state & LVIS_SELECTED)) {
        SetState(item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if ((keys & MK_CONTROL) && multi) {
        mark_ = item;
        // Ctrl toggles the item's selection, moves the focus and the mark to it.
        SetState(item, (items_[item].state & LVIS_SELECTED) ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
                 LVIS_SELECTED | LVIS_FOCUSED);
    } else if ((keys & MK_SHIFT) && multi && mark_ >= 0) {
        // Shift selects from the mark to the clicked item, leaving the mark in place.
        SelectRange(mark_, item);
    } else {
        SelectOnly(item);
    }
    // The click notification follows the selection change, so the handler sees the new selection.
    if (ControlWindows<ListView>::Alive(self))
        NotifyItem(dbl ? NM_DBLCLK : NM_CLICK, info.iItem, info.iSubItem, info.pt);
}

void ListView::MouseMove(int x, int y)
{
    switch (drag_) {
    case Drag::Resize:
        if (dragColumn_ >= 0 && dragColumn_ < static_cast<int>(columns_.size())) {
            columns_[dragColumn_].width = std::max(0, x - dragStartX_);
            Layout();
            InvalidateAll();
        }
        return;
    case Drag::HeaderPress:
        // A press becomes a column move only with LVS_EX_HEADERDRAGDROP and after more than
        // kDragStart pixels.
        if ((exStyle_ & LVS_EX_HEADERDRAGDROP) && std::abs(x - dragStartX_) > kDragStart)
            drag_ = Drag::HeaderMove;
        dragX_ = x;
        InvalidateAll();
        return;
    case Drag::HeaderMove:
        dragX_ = x;
        InvalidateAll();
        return;
    case Drag::Thumb: {
        bool vertical = dragColumn_ == 0;
        RECT r = vertical ? VScrollRect() : HScrollRect();
        RECT body = BodyRect();
        int length = vertical ? r.bottom - r.top : r.right - r.left;
        int track = length - 2 * kScrollBar;
        int total = vertical ? static_cast<int>(items_.size()) : TotalWidth();
        int page = vertical ? VisibleRows() : static_cast<int>(body.right - body.left);
        if (track <= 0 || total <= page)
            return;
        int thumb = std::max(8, track * page / total);
        // The inverse of the thumb placement in PaintScrollBars: with track 168, thumb 33, total
        // 50 and page 10, a pointer at 83 with grab 0 gives 67 * 40 / 135 = 19; ScrollTo clamps
        // values out of range.
        int at = (vertical ? y - r.top : x - r.left) - kScrollBar - thumbGrab_;
        int pos = track > thumb ? at * (total - page) / (track - thumb) : 0;
        if (vertical)
            ScrollTo(pos, xOffset_);
        else
            ScrollTo(top_, pos);
        return;
    }
    case Drag::None:
        break;
    }
    // Not dragging: the cursor shows the resize arrows over a divider.
    bool overDivider = false;
    if (y >= 0 && y < HeaderHeight()) {
        int edge = -xOffset_;
        for (int c : order_) {
            edge += columns_[c].width;
            if (std::abs(x - edge) <= kDividerSlop)
                overDivider = true;
        }
    }
    // The cursor is set only when the divider state flips, not on every move.
    if (overDivider != cursorSized_) {
        cursorSized_ = overDivider;
        SetCursor(LoadCursorA(0, overDivider ? IDC_SIZEWE : IDC_ARROW));
    }
}

void ListView::MouseUp(int x, int)
{
    Drag drag = drag_;
    // The drag ends before any notification, so a handler sees no drag in progress.
    drag_ = Drag::None;
    int column = dragColumn_;
    if (drag == Drag::HeaderPress) {
        InvalidateAll();
        // Headings that are no buttons (LVS_NOSORTHEADER) tell of no click.
        if (ColumnAtX(x) == column && !(GetWindowLongPtrA(hwnd_, GWL_STYLE) & LVS_NOSORTHEADER)) {
            NMLISTVIEW nm{};
            nm.iItem = -1;
            nm.iSubItem = column;
            NotifyParent(hwnd_, nm.hdr, LVN_COLUMNCLICK);
        }
    } else if (drag == Drag::HeaderMove) {
        int target = ColumnAtX(x);
        // Past the headings the column goes first when left of the window and last otherwise;
        // order {0,1,2} with column 0 dropped on column 2 becomes {1,2,0}.
        int to = target >= 0 ? PositionOf(target) : (x < 0 ? 0 : static_cast<int>(order_.size()) - 1);
        int from = PositionOf(column);
        if (from >= 0 && to >= 0 && from != to) {
            order_.erase(order_.begin() + from);
            order_.insert(order_.begin() + to, column);
        }
        InvalidateAll();
    }
}

void ListView::KeyDown(WORD key)
{
    NMLVKEYDOWN nk{};
    nk.wVKey = key;
    HWND self = hwnd_;
    // Every key is reported with LVN_KEYDOWN before the control acts on it.
    NotifyParent(hwnd_, nk.hdr, LVN_KEYDOWN);
    if (!ControlWindows<ListView>::Alive(self))
        return;
    int count = static_cast<int>(items_.size());
    if (count == 0)
        return;
    // The first focused item; -1 when none is focused.
    int current = NextItem(-1, LVNI_FOCUSED);
    // A page is one row less than the visible rows, at least 1, so one known row stays in view.
    int page = std::max(1, VisibleRows() - 1);
    int target;
    switch (key) {
    case VK_UP:
        // With no focused item, up and down both go to item 0.
        target = current < 0 ? 0 : std::max(0, current - 1);
        break;
    case VK_DOWN:
        target = current < 0 ? 0 : std::min(count - 1, current + 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = count - 1;
        break;
    case VK_PRIOR:
        target = std::max(0, current - page);
        break;
    case VK_NEXT:
        // Page down from no focus starts at item 0: 9 visible rows give item 8.
        target = std::min(count - 1, std::max(0, current) + page);
        break;
    case VK_RETURN: {
        NMHDR hdr{};
        // Enter only sends NM_RETURN and changes no selection.
        NotifyParent(hwnd_, hdr, NM_RETURN);
        return;
    }
    case VK_SPACE:
        // Space with Ctrl toggles the focused item's selection, without Ctrl selects it; the focus
        // stays put.
        if (current >= 0 && KeyboardShift().Contains(ssCtrl))
            SetState(current, (items_[current].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        else if (current >= 0)
            SetState(current, LVIS_SELECTED, LVIS_SELECTED);
        return;
    default:
        return;
    }
    TShiftState shift = KeyboardShift();
    bool multi = !(GetWindowLongPtrA(hwnd_, GWL_STYLE) & LVS_SINGLESEL);
    // Shift extends from the mark, Ctrl moves only the focus, otherwise the target alone is
    // selected and becomes the mark.
    if (shift.Contains(ssShift) && multi && mark_ >= 0)
        SelectRange(mark_, target);
    else if (shift.Contains(ssCtrl) && multi)
        SetState(target, LVIS_FOCUSED, LVIS_FOCUSED);
    else
        SelectOnly(target);
    // The window may be gone after the selection notifications, so it is checked before scrolling.
    if (ControlWindows<ListView>::Alive(self))
        EnsureVisible(target);
}

} // namespace win
