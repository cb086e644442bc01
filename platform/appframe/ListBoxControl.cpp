// The "ListBox" window class, painted on the control's own image: items with
// text and data (or only data, for owner-drawn lists without strings), sorted
// by text or by the parent's WM_COMPAREITEM, single or multiple selection, a top
// index with a scroll bar, owner drawing through the parent's WM_DRAWITEM and
// WM_MEASUREITEM, WM_DELETEITEM for removed items with data, and LBN_SELCHANGE
// and LBN_DBLCLK (with LBS_NOTIFY), LBN_SETFOCUS and LBN_KILLFOCUS.
#include <QScrollBar>

#include <cstring>
#include <vector>

#include "platform/appframe/ControlHelpers.h"
#include "platform/appframe/NativeControl.h"
#include "platform/appframe/StandardControls.h"
#include "platform/appframe/WindowCreation.h"
#include "platform/forms/WindowHost.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Text.h"

namespace win {

namespace {

// Width kept free on the right for the vertical bar: Layout places the bar there, and ItemArea
// takes it off the client width only while the bar is shown.
constexpr int kScrollBarWidth = 17;

// One row of the list; text is filled only when the list keeps strings, otherwise data holds the
// caller's value, and selected serves both single and multiple selection.
struct ListItem {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

class ListBoxControl : public NativeControl {
public:
    QWidget *CreateWidget(QWidget *, const CREATESTRUCTA &) override { return nullptr; }

    // The scroll bar is a child of the control's widget, hidden until Layout finds more items than
    // fit; its value is fed back into top_, and the v != top_ test stops the loop when SetTop
    // itself moves the bar.
    void Created() override
    {
        bar_ = new QScrollBar(Qt::Vertical, widget_);
        bar_->hide();
        QObject::connect(bar_, &QScrollBar::valueChanged, Context(), [this](int v) {
            if (v != top_) {
                top_ = v;
                Repaint();
            }
        });
        // Focus by both tab and click, so the list gets WM_KEYDOWN for Key and reports focus
        // changes.
        widget_->setFocusPolicy(Qt::StrongFocus);
    }

    // Lists that are not owner-drawn take their item height from the font, so the cached height
    // (even one set by LB_SETITEMHEIGHT) is dropped and recomputed; owner-drawn lists keep theirs.
    void FontChanged() override
    {
        if (!OwnerDraw())
            height_ = 0;
        Layout();
    }

    // Asks the dialog to hand arrow keys and characters to the list rather than using them for
    // navigation between controls.
    LRESULT DialogCode(WPARAM) const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    UINT CtlColorMessage() const override { return WM_CTLCOLORLISTBOX; }

    // Repaint because the caret row's ODS_FOCUS state depends on whether the widget has focus.
    void FocusChanged(bool gained) override
    {
        Repaint();
        Notify(gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
    }

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Cast through intptr_t so a WPARAM of -1 becomes -1, which Insert reads as "append" and
        // Find as "from the start".
        int index = static_cast<int>(static_cast<intptr_t>(wParam));
        int count = Count();
        switch (msg) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            Layout();
            return 0;
        // Clearing the items on destroy lets the parent get WM_DELETEITEM for every item that has
        // data.
        case WM_DESTROY:
            DeleteItems(0, count);
            return 0;
        case LB_ADDSTRING:
            // With LBS_SORT the index is ignored and the sorted position is found; otherwise -1
            // appends.
            return Insert(-1, lParam, (Style() & LBS_SORT) != 0);
        case LB_INSERTSTRING:
            // Never sorts; an index out of range, including -1, appends.
            return Insert(index, lParam, false);
        case LB_DELETESTRING:
            if (index < 0 || index >= count)
                return LB_ERR;
            DeleteItems(index, index + 1);
            return Count();
        case LB_RESETCONTENT:
            DeleteItems(0, count);
            return 0;
        case LB_GETCOUNT:
            return count;
        // Single selection only; an out-of-range index clears every selection and still returns
        // LB_ERR, e.g. index 5 with 3 items leaves nothing selected and no caret.
        case LB_SETCURSEL:
            if (Multiple())
                return LB_ERR;
            for (ListItem &item : items_)
                item.selected = false;
            caret_ = index >= 0 && index < count ? index : -1;
            if (caret_ >= 0) {
                items_[static_cast<size_t>(caret_)].selected = true;
                EnsureVisible(caret_);
            }
            Repaint();
            return caret_ >= 0 ? caret_ : LB_ERR;
        case LB_GETCURSEL:
            // In multiple-selection lists this answers the caret (focus) item, not a selected one.
            if (Multiple())
                return caret_;
            for (int i = 0; i < count; ++i)
                if (items_[static_cast<size_t>(i)].selected)
                    return i;
            return LB_ERR;
        // lParam -1 sets or clears every item at once; no LBN_SELCHANGE is sent for changes made
        // this way.
        case LB_SETSEL: {
            if (!Multiple())
                return LB_ERR;
            int which = static_cast<int>(lParam);
            if (which < -1 || which >= count)
                return LB_ERR;
            for (int i = 0; i < count; ++i)
                if (which == -1 || i == which)
                    items_[static_cast<size_t>(i)].selected = wParam != 0;
            Repaint();
            return 0;
        }
        case LB_GETSEL:
            if (index < 0 || index >= count)
                return LB_ERR;
            return items_[static_cast<size_t>(index)].selected ? 1 : 0;
        case LB_GETSELCOUNT: {
            if (!Multiple())
                return LB_ERR;
            int n = 0;
            for (const ListItem &item : items_)
                n += item.selected;
            return n;
        }
        // wParam is the buffer's capacity: at most that many selected indices are written in
        // ascending order, and a null buffer gives 0.
        case LB_GETSELITEMS: {
            if (!Multiple())
                return LB_ERR;
            auto *out = reinterpret_cast<int *>(lParam);
            int n = 0;
            for (int i = 0; i < count && n < index && out; ++i)
                if (items_[static_cast<size_t>(i)].selected)
                    out[n++] = i;
            return n;
        }
        // Lists without strings copy the raw data value, sizeof(ULONG_PTR) bytes; string lists
        // copy the text with its terminator, so the buffer needs LB_GETTEXTLEN plus one bytes.
        case LB_GETTEXT: {
            if (index < 0 || index >= count || !lParam)
                return LB_ERR;
            const ListItem &item = items_[static_cast<size_t>(index)];
            if (!HasStrings()) {
                std::memcpy(reinterpret_cast<void *>(lParam), &item.data, sizeof(item.data));
                return sizeof(item.data);
            }
            std::memcpy(reinterpret_cast<char *>(lParam), item.text.c_str(), item.text.size() + 1);
            return static_cast<LRESULT>(item.text.size());
        }
        case LB_GETTEXTLEN:
            if (index < 0 || index >= count)
                return LB_ERR;
            return HasStrings() ? static_cast<LRESULT>(items_[static_cast<size_t>(index)].text.size())
                                : static_cast<LRESULT>(sizeof(ULONG_PTR));
        case LB_SETITEMDATA:
            if (index < 0 || index >= count)
                return LB_ERR;
            items_[static_cast<size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
            Repaint();
            return TRUE;
        case LB_GETITEMDATA:
            if (index < 0 || index >= count)
                return LB_ERR;
            return static_cast<LRESULT>(items_[static_cast<size_t>(index)].data);
        // Index 0 is accepted on an empty list; SetTop then clamps so the last page stays full,
        // e.g. 10 items, 4 visible, index 8 gives top 6.
        case LB_SETTOPINDEX:
            if (index < 0 || (index >= count && count > 0))
                return LB_ERR;
            SetTop(index);
            return 0;
        case LB_GETTOPINDEX:
            return top_;
        case LB_GETITEMRECT: {
            // Index 0 is allowed on an empty list; the rectangle is placed relative to top_, so
            // rows above the top index get a negative top.
            if (index < 0 || (index >= count && !(index == 0 && count == 0)) || !lParam)
                return LB_ERR;
            *reinterpret_cast<RECT *>(lParam) = ItemRect(index);
            return TRUE;
        }
        // Coordinates are signed 16-bit; the low word is the nearest item, clamped into range, and
        // the high word is 1 when the point is outside the item area or past the items. With top
        // 2, height 16, y 40 and 4 items: i is 4, which is outside, so the answer is item 3 with
        // high word 1.
        case LB_ITEMFROMPOINT: {
            int x = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
            int y = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
            RECT client = ItemArea();
            int h = ItemHeight();
            int i = top_ + (y >= 0 ? y / h : -1);
            bool outside = x < client.left || x >= client.right || y < client.top || y >= client.bottom ||
                           i < 0 || i >= count;
            i = std::clamp(i, 0, std::max(0, count - 1));
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(i), outside ? 1 : 0));
        }
        case LB_SETITEMHEIGHT:
            // Heights are limited to 1 through 255.
            if (lParam <= 0 || lParam > 255)
                return LB_ERR;
            height_ = static_cast<int>(lParam);
            Layout();
            return 0;
        case LB_GETITEMHEIGHT:
            return ItemHeight();
        case LB_FINDSTRING:
            return Find(index, lParam, false);
        case LB_FINDSTRINGEXACT:
            return Find(index, lParam, true);
        // Prefix search; a multiple-selection list only gets the index back, with nothing
        // selected.
        case LB_SELECTSTRING: {
            int found = Find(index, lParam, false);
            if (found != LB_ERR && !Multiple())
                WndProc(LB_SETCURSEL, static_cast<WPARAM>(found), 0);
            return found;
        }
        // A double click first selects like a single click, then notifies; Ctrl toggles in
        // extended lists, and x is not used.
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            Click(static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))), (wParam & MK_CONTROL) != 0);
            if (msg == WM_LBUTTONDBLCLK && (Style() & LBS_NOTIFY))
                Notify(LBN_DBLCLK);
            return 0;
        case WM_MOUSEWHEEL:
            // Each 120 units of wheel delta scroll three items, a positive delta moving toward the
            // top: 120 gives top_ - 3, -240 gives top_ + 6.
            SetTop(top_ - 3 * static_cast<int16_t>(HIWORD(static_cast<DWORD>(wParam))) / 120);
            return 0;
        case WM_KEYDOWN:
            Key(static_cast<WORD>(wParam));
            return 0;
        default:
            return NativeControl::WndProc(msg, wParam, lParam);
        }
    }

private:
    bool OwnerDraw() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    // Lists that are not owner-drawn always keep strings; owner-drawn lists keep them only with
    // LBS_HASSTRINGS.
    bool HasStrings() const { return !OwnerDraw() || (Style() & LBS_HASSTRINGS); }
    // Either selection style counts as multiple; Select tells the two apart.
    bool Multiple() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    int Count() const { return static_cast<int>(items_.size()); }

    // The height is cached in height_ and never below 1, which keeps the divisions in
    // VisibleCount, Click and LB_ITEMFROMPOINT from dividing by zero. Owner-drawn lists start from
    // the font's line height and let the parent change it through WM_MEASUREITEM, sent with the
    // width of the item area.
    int ItemHeight()
    {
        if (height_ > 0)
            return height_;
        int h = FontLineHeight(ControlFont(font_));
        if (OwnerDraw()) {
            MEASUREITEMSTRUCT mis{ODT_LISTBOX, Id(), 0, 0, static_cast<UINT>(h), 0};
            RECT r = ItemArea();
            mis.itemWidth = static_cast<UINT>(r.right - r.left);
            if (HWND parent = Parent())
                SendMessageA(parent, WM_MEASUREITEM, Id(), reinterpret_cast<LPARAM>(&mis));
            h = std::max(1, static_cast<int>(mis.itemHeight));
            // The owner measures once it has items (its control object may
            // attach only after the list is made).
            if (items_.empty())
                return h;
        }
        height_ = std::max(1, h);
        return height_;
    }

    // Client rectangle minus the scroll bar while it shows; its width never goes negative.
    RECT ItemArea() const
    {
        RECT r{0, 0, 0, 0};
        GetClientRect(hwnd, &r);
        if (bar_ && !bar_->isHidden())
            r.right = std::max(r.left, r.right - kScrollBarWidth);
        return r;
    }

    // Counts only whole rows, at least one: an area 100 high with 16-pixel items gives 6.
    int VisibleCount()
    {
        RECT r = ItemArea();
        return std::max(1, static_cast<int>(r.bottom - r.top) / ItemHeight());
    }

    // Row position in client coordinates, shifted by top_; rows are not clipped to the area.
    RECT ItemRect(int index)
    {
        RECT area = ItemArea();
        int h = ItemHeight();
        int y = (index - top_) * h;
        return RECT{area.left, y, area.right, y + h};
    }

    // Runs after every count, size, font or height change; returns before Created has made the
    // bar. It divides the widget's full height, not ItemArea, and the bar's range of 0 to count -
    // visible maps one to one onto top_. SetTop re-clamps the top index for the new count.
    void Layout()
    {
        if (!bar_ || !widget_)
            return;
        int count = Count();
        int visible = std::max(1, static_cast<int>(widget_->height()) / ItemHeight());
        bool show = (Style() & WS_VSCROLL) && count > visible;
        bar_->setVisible(show);
        bar_->setGeometry(widget_->width() - kScrollBarWidth, 0, kScrollBarWidth, widget_->height());
        bar_->setRange(0, std::max(0, count - visible));
        bar_->setPageStep(visible);
        SetTop(top_);
        Repaint();
    }

    // Clamps so the last page stays full; setting the bar's value calls back into the lambda in
    // Created, which finds v equal to top_ and stops.
    void SetTop(int top)
    {
        int maxTop = std::max(0, Count() - VisibleCount());
        top_ = std::clamp(top, 0, maxTop);
        if (bar_ && bar_->value() != top_)
            bar_->setValue(top_);
        Repaint();
    }

    // Scrolls as little as needed: top 0, 5 visible, index 7 gives SetTop(3).
    void EnsureVisible(int index)
    {
        if (index < top_)
            SetTop(index);
        else if (index >= top_ + VisibleCount())
            SetTop(index - VisibleCount() + 1);
    }

    // String lists compare case-insensitively through GbkUpper; otherwise the parent decides by
    // WM_COMPAREITEM, with -1 as the new item's id. Without a parent every pair compares equal.
    int Compare(const ListItem &a, const ListItem &b, int indexA)
    {
        if (HasStrings())
            return GbkUpper(a.text).compare(GbkUpper(b.text));
        COMPAREITEMSTRUCT cis{ODT_LISTBOX, Id(), hwnd, static_cast<UINT>(indexA), a.data, static_cast<UINT>(-1),
                              b.data, 0};
        HWND parent = Parent();
        return parent ? static_cast<int>(SendMessageA(parent, WM_COMPAREITEM, Id(), reinterpret_cast<LPARAM>(&cis)))
                      : 0;
    }

    // A null string becomes empty text. Sorted insertion passes every item that compares less or
    // equal, so equal items keep their insertion order: into "A", "b", "C" the text "B" goes to
    // index 2. Without a parent, a sorted list without strings therefore appends. The caret moves
    // up by one when it was at or after the new index, so it stays on the same item.
    int Insert(int index, LPARAM value, bool sorted)
    {
        ListItem item;
        if (HasStrings())
            item.text = value ? reinterpret_cast<const char *>(value) : "";
        else
            item.data = static_cast<ULONG_PTR>(value);
        int count = Count();
        if (sorted) {
            index = 0;
            while (index < count && Compare(items_[static_cast<size_t>(index)], item, index) <= 0)
                ++index;
        } else if (index < 0 || index > count) {
            index = count;
        }
        items_.insert(items_.begin() + index, item);
        if (caret_ >= index)
            ++caret_;
        Layout();
        return index;
    }

    // Walks from the last index down so each erase leaves the indices still to visit unchanged.
    // WM_DELETEITEM goes only for items with nonzero data, after removal, carrying the item's old
    // index. The caret is pulled back onto the last remaining item, and emptying from the start
    // resets caret and top.
    void DeleteItems(int first, int last)
    {
        HWND parent = Parent();
        for (int i = last - 1; i >= first; --i) {
            ListItem item = items_[static_cast<size_t>(i)];
            items_.erase(items_.begin() + i);
            if (item.data && parent) {
                DELETEITEMSTRUCT dis{ODT_LISTBOX, Id(), static_cast<UINT>(i), hwnd, item.data};
                SendMessageA(parent, WM_DELETEITEM, Id(), reinterpret_cast<LPARAM>(&dis));
            }
        }
        if (caret_ >= Count())
            caret_ = Count() - 1;
        if (first == 0 && Count() == 0) {
            caret_ = -1;
            top_ = 0;
        }
        Layout();
    }

    // Searches from the item after start, wrapping once: with 4 items and start 2 it checks 3, 0,
    // 1, 2, and start -1 begins at 0. An empty list never enters the loop, so the modulo never
    // sees zero. Lists without strings match data exactly; string lists match case-insensitively,
    // as a prefix or, when exact, the whole text.
    int Find(int start, LPARAM value, bool exact) const
    {
        int count = Count();
        if (!HasStrings()) {
            for (int step = 1; step <= count; ++step) {
                int i = ((start < 0 ? -1 : start) + step) % count;
                if (items_[static_cast<size_t>(i)].data == static_cast<ULONG_PTR>(value))
                    return i;
            }
            return LB_ERR;
        }
        std::string key = GbkUpper(value ? reinterpret_cast<const char *>(value) : "");
        for (int step = 1; step <= count; ++step) {
            int i = ((start < 0 ? -1 : start) + step) % count;
            std::string item = GbkUpper(items_[static_cast<size_t>(i)].text);
            if (exact ? item == key : item.compare(0, key.size(), key) == 0)
                return i;
        }
        return LB_ERR;
    }

    // Selection is snapshotted first so LBN_SELCHANGE goes out only when some flag actually
    // changed. LBS_MULTIPLESEL toggles on every click, LBS_EXTENDEDSEL only with Ctrl; otherwise
    // the clicked item becomes the only selection. The caret always moves to the item.
    void Select(int index, bool toggle)
    {
        int count = Count();
        if (index < 0 || index >= count)
            return;
        std::vector<bool> before;
        for (const ListItem &item : items_)
            before.push_back(item.selected);
        if ((Style() & LBS_MULTIPLESEL) || ((Style() & LBS_EXTENDEDSEL) && toggle)) {
            items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
        } else {
            for (int i = 0; i < count; ++i)
                items_[static_cast<size_t>(i)].selected = i == index;
        }
        caret_ = index;
        EnsureVisible(index);
        Repaint();
        bool changed = false;
        for (int i = 0; i < count; ++i)
            changed = changed || before[static_cast<size_t>(i)] != items_[static_cast<size_t>(i)].selected;
        if (changed && (Style() & LBS_NOTIFY))
            Notify(LBN_SELCHANGE);
    }

    // Focus is taken even on a click over empty space; clicks below the last item select nothing.
    void Click(int y, bool control)
    {
        if (widget_)
            widget_->setFocus(Qt::MouseFocusReason);
        if (y < 0)
            return;
        int index = top_ + y / ItemHeight();
        if (index < Count())
            Select(index, control);
    }

    // With no caret (-1), Up and Down both go to item 0 and Page Down to item page.
    // Multiple-selection lists only move the caret, with Space toggling the caret item; single
    // lists select the target unless it is already the selected caret item.
    void Key(WORD key)
    {
        int count = Count();
        if (count == 0)
            return;
        int page = VisibleCount();
        int target = caret_;
        switch (key) {
        case VK_UP:
            target = caret_ <= 0 ? 0 : caret_ - 1;
            break;
        case VK_DOWN:
            target = std::min(count - 1, caret_ + 1);
            break;
        case VK_HOME:
            target = 0;
            break;
        case VK_END:
            target = count - 1;
            break;
        case VK_PRIOR:
            target = std::max(0, caret_ - page);
            break;
        case VK_NEXT:
            target = std::min(count - 1, std::max(0, caret_) + page);
            break;
        case VK_SPACE:
            if (Multiple() && caret_ >= 0)
                Select(caret_, true);
            return;
        default:
            return;
        }
        if (Multiple()) {
            caret_ = target;
            EnsureVisible(target);
            Repaint();
        } else if (target != caret_ || !items_[static_cast<size_t>(target)].selected) {
            Select(target, false);
        }
    }

    // The background comes from the parent's WM_CTLCOLORLISTBOX brush, falling back to the window
    // system color. Owner-drawn lists get no default drawing: each visible row goes to the parent
    // as WM_DRAWITEM with its selection, focus and disabled state. The loop stops at the first row
    // starting below the item area.
    void Paint()
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (!dc)
            return;
        RECT client{0, 0, 0, 0};
        GetClientRect(hwnd, &client);
        HGDIOBJ oldFont = SelectObject(dc, ControlFont(font_));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        HBRUSH brush = 0;
        HWND parent = Parent();
        if (parent)
            brush = static_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORLISTBOX, static_cast<WPARAM>(dc),
                                                     static_cast<LPARAM>(hwnd)));
        FillRect(dc, &client, brush ? brush : static_cast<HBRUSH>(COLOR_WINDOW + 1));
        // Read after WM_CTLCOLORLISTBOX, so a color the parent set there is restored for
        // unselected rows after a highlighted row changes it.
        COLORREF text = GetTextColor(dc);
        bool focused = widget_ && widget_->hasFocus();
        RECT area = ItemArea();
        for (int i = top_; i < Count(); ++i) {
            RECT r = ItemRect(i);
            if (r.top >= area.bottom)
                break;
            const ListItem &item = items_[static_cast<size_t>(i)];
            UINT state = (item.selected ? ODS_SELECTED : 0) | (focused && i == caret_ ? ODS_FOCUS : 0) |
                         (Style() & WS_DISABLED ? ODS_DISABLED : 0);
            if (OwnerDraw()) {
                DRAWITEMSTRUCT dis{ODT_LISTBOX, Id(), static_cast<UINT>(i), ODA_DRAWENTIRE, state, hwnd, dc, r, item.data};
                if (parent)
                    SendMessageA(parent, WM_DRAWITEM, Id(), reinterpret_cast<LPARAM>(&dis));
                continue;
            }
            if (item.selected) {
                FillRect(dc, &r, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
                SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            } else {
                SetTextColor(dc, text);
            }
            // Transparent so the highlight fill stays visible behind the text.
            int oldMode = SetBkMode(dc, TRANSPARENT);
            RECT t = r;
            t.left += 2;
            DrawTextA(dc, item.text.c_str(), static_cast<int>(item.text.size()), &t,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SetBkMode(dc, oldMode);
        }
        SelectObject(dc, oldFont);
        EndPaint(hwnd, &ps);
    }

    // Display order of the items; an index into this vector is the item's index in every message.
    std::vector<ListItem> items_;
    // Focus item, -1 when there is none.
    int caret_ = -1;
    // Index of the first visible row, kept in range by SetTop.
    int top_ = 0;
    // Cached or set item height; 0 makes ItemHeight compute it again.
    int height_ = 0;
    QScrollBar *bar_ = nullptr;
};

} // namespace

// CS_DBLCLKS makes double clicks arrive as WM_LBUTTONDBLCLK, which the window procedure turns into
// LBN_DBLCLK.
void RegisterListBoxControl() { RegisterWidgetClass("ListBox", NativeControlProc<ListBoxControl>, CS_DBLCLKS); }

} // namespace win
