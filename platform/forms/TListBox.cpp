/*
 * Lays items out from topIndex_, either as one full-width column of rows or, with columns_ set,
 * down each column in turn. ItemRect and ItemAtPos map between indexes and client points with the
 * same arithmetic, and Paint walks items from topIndex_ through ItemRect until the box is full.
 * Changes of items, size, columns, item height, item index and top index end in UpdateScrollBar,
 * so the bar, its range and the strip it takes are recomputed. In a box of columns topIndex_ is
 * kept a multiple of RowsPerColumn. Selection flags live in selected_, resized with the items, and
 * without MultiSelect only itemIndex_ decides them.
 */
#include "platform/forms/TListBox.h"

#include <QScrollBar>

#include <algorithm>

namespace win {

namespace {

// The height of the horizontal scroll bar.
constexpr int kScrollBarSize = 17;
// Items scrolled by one notch of the wheel in a box of one column.
constexpr int kWheelLines = 3;

} // namespace

TListBox::TListBox(TComponent *Owner)
    : TCustomControl(Owner), Items(new TControlItems([this] { ItemsChanged(); })), items_(Items)
{
    TControl::SetColor(clWindow);
    SetBounds(GetLeft(), GetTop(), 121, 97);
}

TListBox::~TListBox() = default;

void TListBox::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_MOUSEWHEEL) {
        // A notch away from the user shows earlier items, as the wheel does in
        // every list: columns to the left, or lines up.
        const int delta = static_cast<int16_t>(HIWORD(static_cast<DWORD>(Message.WParam)));
        // One notch of 120 gives -3 lines, or -1 column. A finer delta of 40 gives -1 line, or 0
        // columns, which ScrollBy ignores.
        ScrollBy(-delta * (columns_ > 0 ? 1 : kWheelLines) / 120);
        Message.Result = 0;
        return;
    }
    TCustomControl::WndProc(Message);
    // Set after the base handler so the arrow keys reach KeyDown.
    if (Message.Msg == WM_GETDLGCODE)
        Message.Result = DLGC_WANTARROWS;
}

void TListBox::CreateWnd()
{
    TCustomControl::CreateWnd();
    horzBar_ = new QScrollBar(Qt::Horizontal, Widget());
    horzBar_->setFocusPolicy(Qt::NoFocus);
    horzBar_->hide();
    // The bar's value is a column number: times the rows it gives that column's first item, and
    // the check skips a move to where the box already is.
    QObject::connect(horzBar_, &QScrollBar::valueChanged, Context(), [this](int value) {
        if (columns_ > 0 && value * RowsPerColumn() != topIndex_)
            SetTopIndex(value * RowsPerColumn());
    });
    UpdateScrollBar();
}

void TListBox::Resize()
{
    TCustomControl::Resize();
    UpdateScrollBar();
}

int TListBox::GetClientHeight() const
{
    // Clamped so a box shorter than the bar never reports a negative height.
    return std::max(0, TCustomControl::GetClientHeight() - (horzShown_ ? kScrollBarSize : 0));
}

int TListBox::ColumnCount() const
{
    const int rows = RowsPerColumn();
    // Rounds up: 10 items in 4 rows fill 3 columns.
    return (Items->Count() + rows - 1) / rows;
}

void TListBox::UpdateScrollBar()
{
    // The bar takes room from the rows, which may make more columns: two
    // rounds settle it.
    horzShown_ = false;
    for (int round = 0; round < 2; ++round)
        horzShown_ = columns_ > 0 && ColumnCount() > columns_;
    if (horzShown_)
        topIndex_ -= topIndex_ % RowsPerColumn();
    if (!horzBar_)
        return;
    // Without this, setting range and value would fire valueChanged and call SetTopIndex back into
    // this method.
    const QSignalBlocker quiet(horzBar_);
    horzBar_->setGeometry(0, GetClientHeight(), GetClientWidth(), kScrollBarSize);
    // The last value leaves a full screen of columns: 7 columns with 3 in view give 0 to 4.
    horzBar_->setRange(0, std::max(ColumnCount() - std::max(columns_, 1), 0));
    horzBar_->setPageStep(std::max(columns_, 1));
    horzBar_->setValue(topIndex_ / RowsPerColumn());
    horzBar_->setVisible(horzShown_);
}

void TListBox::ScrollBy(int steps)
{
    if (steps == 0)
        return;
    if (columns_ > 0) {
        const int last = std::max(ColumnCount() - columns_, 0);
        // With 4 rows, a top of 8 is column 2, one step back gives column 1 and a top of 4.
        SetTopIndex(std::clamp(topIndex_ / RowsPerColumn() + steps, 0, last) * RowsPerColumn());
    } else {
        // The last top leaves the final item on the bottom row: 20 items in 5 rows stop at 15.
        const int last = std::max(Items->Count() - RowsPerColumn(), 0);
        SetTopIndex(std::clamp(topIndex_ + steps, 0, last));
    }
}

void TListBox::ItemsChanged()
{
    // Flags of the indexes that remain are kept, and new ones start unselected.
    selected_.resize(static_cast<size_t>(Items->Count()), false);
    if (itemIndex_ >= Items->Count())
        itemIndex_ = -1;
    // An empty list leaves the top at 0.
    topIndex_ = std::clamp(topIndex_, 0, std::max(Items->Count() - 1, 0));
    UpdateScrollBar();
    Invalidate();
}

// At least one row, even in a box shorter than one item.
int TListBox::RowsPerColumn() const { return std::max(GetClientHeight() / std::max(itemHeight_, 1), 1); }

int TListBox::VisibleCount() const { return RowsPerColumn() * std::max(columns_, 1); }

// Integer division: leftover pixels at the right stay empty.
int TListBox::ColumnWidth() const { return columns_ > 0 ? GetClientWidth() / columns_ : GetClientWidth(); }

void TListBox::SetColumns(int columns)
{
    columns_ = std::max(columns, 0);
    // The first item in view starts a column.
    if (columns_ > 0)
        topIndex_ -= topIndex_ % RowsPerColumn();
    UpdateScrollBar();
    Invalidate();
}

void TListBox::SetItemIndex(int index)
{
    if (index < -1 || index >= Items->Count())
        index = -1;
    itemIndex_ = index;
    if (!MultiSelect)
        std::fill(selected_.begin(), selected_.end(), false);
    if (index >= 0) {
        selected_[static_cast<size_t>(index)] = true;
        // Scrolled by items, or by whole columns in a box of columns.
        const int step = columns_ > 0 ? RowsPerColumn() : 1;
        // Example, two columns of 4 rows (8 in view), top 0, index 9: 9 - 1 - 8 + 4 gives a top of
        // 4, showing items 4 to 11. With one column of 5 rows, index 7 gives a top of 3, putting 7
        // on the last row.
        if (index < topIndex_)
            topIndex_ = index - index % step;
        else if (index >= topIndex_ + VisibleCount())
            topIndex_ = (index - index % step) - VisibleCount() + step;
    }
    UpdateScrollBar();
    Invalidate();
}

void TListBox::SetItemHeight(int height)
{
    itemHeight_ = std::max(height, 1);
    UpdateScrollBar();
    Invalidate();
}

void TListBox::SetTopIndex(int index)
{
    // Clamped first, then aligned to a column start.
    topIndex_ = std::clamp(index, 0, std::max(Items->Count() - 1, 0));
    if (columns_ > 0)
        topIndex_ -= topIndex_ % RowsPerColumn();
    UpdateScrollBar();
    Invalidate();
}

bool TListBox::GetSelected(int index) const
{
    return index >= 0 && index < static_cast<int>(selected_.size()) && selected_[static_cast<size_t>(index)];
}

void TListBox::SetSelected(int index, bool selected)
{
    if (index < 0 || index >= static_cast<int>(selected_.size()))
        return;
    if (!MultiSelect) {
        // A single selection goes through SetItemIndex, so the item is also scrolled into view.
        SetItemIndex(selected ? index : -1);
        return;
    }
    selected_[static_cast<size_t>(index)] = selected;
    Invalidate();
}

int TListBox::GetSelCount() const
{
    if (!MultiSelect)
        return itemIndex_ >= 0 ? 1 : 0;
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

int TListBox::ItemAtPos(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= GetClientWidth() || Y >= GetClientHeight())
        return -1;
    int index = topIndex_ + Y / itemHeight_;
    if (columns_ > 0) {
        const int rows = RowsPerColumn(), column = X / std::max(ColumnWidth(), 1);
        // Only whole rows count in a box of columns: a click in the part-row at the bottom finds
        // nothing. With 4 rows, column 1, row 2 is top + 6.
        if (column >= columns_ || Y / itemHeight_ >= rows)
            return -1;
        index += column * rows;
    }
    return index < Items->Count() ? index : -1;
}

TRect TListBox::ItemRect(int index) const
{
    if (columns_ > 0) {
        const int rows = RowsPerColumn(), at = index - topIndex_, width = ColumnWidth();
        // Floors toward minus infinity so items before the top land in earlier columns: at = -1
        // with 4 rows is column -1, row 3.
        const int column = at >= 0 ? at / rows : -1 - (-1 - at) / rows;
        const int x = column * width, y = (at - column * rows) * itemHeight_;
        return TRect(x, y, x + width, y + itemHeight_);
    }
    int y = (index - topIndex_) * itemHeight_;
    return TRect(0, y, GetClientWidth(), y + itemHeight_);
}

void TListBox::Paint()
{
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = GetColor();
    Canvas->FillRect(GetClientRect());
    bool focused = Focused();
    for (int i = topIndex_; i < Items->Count(); ++i) {
        TRect rect = ItemRect(i);
        // Columns that are only partly filled would otherwise run past the columns in view.
        if (rect.Top >= GetClientHeight() || rect.Left >= GetClientWidth() || i - topIndex_ >= VisibleCount())
            break;
        TOwnerDrawState state;
        bool selected = GetSelected(i);
        if (selected)
            state << odSelected;
        if (focused && i == itemIndex_)
            state << odFocused;
        // Font and brush are set again for each item, so each item starts from the same canvas
        // state whatever the drawing of the one before left.
        Canvas->Font = Font;
        Canvas->Brush->Style = bsSolid;
        Canvas->Brush->Color = selected ? clHighlight : GetColor();
        Canvas->Font->Color = selected ? clHighlightText : Font->Color;
        DrawItem(i, rect, state);
    }
}

void TListBox::DrawItem(int Index, const TRect &Rect, TOwnerDrawState State)
{
    if (Style == lbOwnerDrawFixed && OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    // Fills with the brush Paint chose, then clears it so the text gets no background box of its
    // own.
    Canvas->FillRect(Rect);
    Canvas->Brush->Style = bsClear;
    // A column's text stays inside its column.
    Canvas->TextRect(Rect, Rect.Left + 2, Rect.Top, Items->Strings(Index));
}

void TListBox::Select(int index)
{
    // Click fires only when the item index really changes.
    if (index < 0 || index >= Items->Count() || index == itemIndex_)
        return;
    SetItemIndex(index);
    Click();
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        int index = ItemAtPos(X, Y);
        // With Ctrl the item is toggled and the other selections stay; a plain click clears them
        // all first.
        if (index >= 0 && MultiSelect && Shift.Contains(ssCtrl)) {
            itemIndex_ = index;
            SetSelected(index, !GetSelected(index));
        } else if (index >= 0) {
            if (MultiSelect)
                std::fill(selected_.begin(), selected_.end(), false);
            itemIndex_ = -1;
            SetItemIndex(index);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TListBox::KeyDown(WORD &Key, TShiftState Shift)
{
    // The base handler runs first, and Key is read afterwards, so a handler that sets it to 0
    // stops the navigation.
    TCustomControl::KeyDown(Key, Shift);
    int count = Items->Count();
    if (count == 0)
        return;
    int page = VisibleCount();
    switch (Key) {
    case VK_UP:
        // With no item index (-1), Up and Down both select the first item.
        Select(std::max(itemIndex_ - 1, 0));
        break;
    case VK_DOWN:
        Select(std::min(itemIndex_ + 1, count - 1));
        break;
    case VK_LEFT:
        if (columns_ > 0)
            Select(std::max(itemIndex_ - RowsPerColumn(), 0));
        break;
    case VK_RIGHT:
        if (columns_ > 0)
            Select(std::min(std::max(itemIndex_, 0) + RowsPerColumn(), count - 1));
        break;
    case VK_PRIOR:
        // Moves a page less one, so the old item stays on the new screen: 8 in view, from 10 to 3.
        Select(std::max(itemIndex_ - page + 1, 0));
        break;
    case VK_NEXT:
        // With no item index this counts from the first item.
        Select(std::min(std::max(itemIndex_, 0) + page - 1, count - 1));
        break;
    case VK_HOME:
        Select(0);
        break;
    case VK_END:
        Select(count - 1);
        break;
    default:
        break;
    }
}

} // namespace win
