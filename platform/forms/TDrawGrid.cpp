/*
 * Implements a grid that is drawn cell by cell. Fixed rows and columns stay at the top and left,
 * and the rest scrolls from topRow_ and leftCol_. All rows share one height, while each column
 * keeps its own width in colWidths_. ColumnX, RowY and the visible and maximum counters turn these
 * into pixel positions and scroll limits. Setters clamp their input and go through Changed, which
 * re-clamps the scroll position and the current cell, rebuilds the scroll bars and repaints.
 * Painting hands each visible cell to DrawCell, and keys and mouse presses move the current cell
 * through MoveCurrent, which asks SelectCell first and then scrolls the cell into view.
 */
#include "platform/forms/TDrawGrid.h"

#include <QScrollBar>

#include <algorithm>

namespace win {

namespace {

// Pixels on either side of a column's right edge, inside the fixed rows, where a left press starts
// resizing that column.
constexpr int kSizingMargin = 3;
// The width of a vertical (height of a horizontal) scroll bar.
constexpr int kScrollBarSize = 17;

} // namespace

// colWidths_ is built from colCount_ and defaultColWidth_, so both must be declared ahead of it
// for their values to be set in time.
TDrawGrid::TDrawGrid(TComponent *Owner) : TCustomControl(Owner), colWidths_(colCount_, defaultColWidth_)
{
    options_ << goFixedVertLine << goFixedHorzLine << goVertLine << goHorzLine << goRangeSelect;
    TControl::SetColor(clWindow);
    SetBounds(GetLeft(), GetTop(), 320, 120);
}

TDrawGrid::~TDrawGrid() = default;

// The base handler answers first, then the WM_GETDLGCODE answer is replaced so the arrow keys
// reach the grid's KeyDown instead of being used for dialog navigation.
void TDrawGrid::WndProc(TMessage &Message)
{
    TCustomControl::WndProc(Message);
    if (Message.Msg == WM_GETDLGCODE)
        Message.Result = DLGC_WANTARROWS;
}

// Runs after any change of counts, fixed parts or sizes, pulling the scroll position and the
// current cell back into the scrollable range. The std::max keeps each clamp's upper bound from
// falling below its lower bound, which std::clamp requires.
void TDrawGrid::Changed()
{
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    row_ = std::clamp(row_, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    col_ = std::clamp(col_, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    UpdateScrollBars();
    Invalidate();
}

void TDrawGrid::SetScrollBars(TScrollStyle style)
{
    scrollBars_ = style;
    Changed();
}

// The scroll bars are laid inside the control at its right and bottom, so a shown bar takes its
// width out of the client area, which never goes below zero.
int TDrawGrid::GetClientWidth() const { return std::max(0, GetWidth() - (vertShown_ ? kScrollBarSize : 0)); }

int TDrawGrid::GetClientHeight() const { return std::max(0, GetHeight() - (horzShown_ ? kScrollBarSize : 0)); }

// The bars are children of the grid's widget and take no focus, so keys stay with the grid. Their
// values are row and column indexes, not pixels. Each handler skips a value that already matches,
// which is what happens when UpdateScrollBars sets the value itself.
void TDrawGrid::CreateWnd()
{
    TCustomControl::CreateWnd();
    vertBar_ = new QScrollBar(Qt::Vertical, Widget());
    horzBar_ = new QScrollBar(Qt::Horizontal, Widget());
    for (QScrollBar *bar : {vertBar_, horzBar_}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
    }
    QObject::connect(vertBar_, &QScrollBar::valueChanged, Context(), [this](int value) {
        if (value != topRow_)
            ScrollTo(leftCol_, value);
    });
    QObject::connect(horzBar_, &QScrollBar::valueChanged, Context(), [this](int value) {
        if (value != leftCol_)
            ScrollTo(value, topRow_);
    });
    UpdateScrollBars();
}

void TDrawGrid::UpdateScrollBars()
{
    // The style only allows a bar; a bar is then shown only when scrolling is possible in its
    // direction.
    bool wantVert = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    bool wantHorz = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    vertShown_ = horzShown_ = false;
    // A bar shown takes room from the other direction, which may then need its
    // bar too; three rounds settle it.
    for (int round = 0; round < 3; ++round) {
        vertShown_ = wantVert && MaxTopRow() > fixedRows_;
        horzShown_ = wantHorz && MaxLeftCol() > fixedCols_;
    }
    // Before CreateWnd only the shown flags are worked out, which GetClientWidth and
    // GetClientHeight already need.
    if (!vertBar_)
        return;
    // With goThumbTracking the grid scrolls while the thumb is dragged, and otherwise only when it
    // is released.
    bool tracking = options_.Contains(goThumbTracking);
    vertBar_->setGeometry(GetClientWidth(), 0, kScrollBarSize, GetClientHeight());
    vertBar_->setTracking(tracking);
    // The range runs from the first scrollable row to the last top row that still fills the view,
    // and one page is the number of whole rows visible.
    vertBar_->setRange(fixedRows_, MaxTopRow());
    vertBar_->setPageStep(std::max(1, GetVisibleRowCount()));
    vertBar_->setValue(topRow_);
    vertBar_->setVisible(vertShown_);
    horzBar_->setGeometry(0, GetClientHeight(), GetClientWidth(), kScrollBarSize);
    horzBar_->setTracking(tracking);
    horzBar_->setRange(fixedCols_, MaxLeftCol());
    horzBar_->setPageStep(std::max(1, GetVisibleColCount()));
    horzBar_->setValue(leftCol_);
    horzBar_->setVisible(horzShown_);
}

// At least one column is kept, and new columns take the default width. The fixed count drops so
// that one scrollable column remains: for example, 3 columns with 5 fixed leaves 2 fixed.
void TDrawGrid::SetColCount(int count)
{
    count = std::max(count, 1);
    colWidths_.resize(static_cast<size_t>(count), defaultColWidth_);
    colCount_ = count;
    fixedCols_ = std::min(fixedCols_, count - 1);
    Changed();
}

void TDrawGrid::SetRowCount(int count)
{
    rowCount_ = std::max(count, 1);
    fixedRows_ = std::min(fixedRows_, rowCount_ - 1);
    Changed();
}

// Fixing columns resets the left scroll position and the current column to the first unfixed
// column. For example, SetFixedCols(10) on a grid of 4 columns gives 3.
void TDrawGrid::SetFixedCols(int count)
{
    fixedCols_ = std::clamp(count, 0, colCount_ - 1);
    leftCol_ = col_ = fixedCols_;
    Changed();
}

void TDrawGrid::SetFixedRows(int count)
{
    fixedRows_ = std::clamp(count, 0, rowCount_ - 1);
    topRow_ = row_ = fixedRows_;
    Changed();
}

// Changing the default width overwrites every column's width, including widths that were set one
// at a time.
void TDrawGrid::SetDefaultColWidth(int width)
{
    defaultColWidth_ = std::max(width, 0);
    std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
    Changed();
}

// A row is at least 1 pixel high, so the row step that MouseToCell and MaxTopRow divide by is
// never zero.
void TDrawGrid::SetDefaultRowHeight(int height)
{
    defaultRowHeight_ = std::max(height, 1);
    Changed();
}

int TDrawGrid::GetColWidth(int col) const
{
    return col >= 0 && col < colCount_ ? colWidths_[static_cast<size_t>(col)] : 0;
}

void TDrawGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= colCount_)
        return;
    colWidths_[static_cast<size_t>(col)] = std::max(width, 0);
    Changed();
}

void TDrawGrid::SetGridLineWidth(int width)
{
    gridLineWidth_ = std::max(width, 0);
    Changed();
}

void TDrawGrid::SetOptions(TGridOptions options)
{
    options_ = options;
    Changed();
}

void TDrawGrid::SetFixedColor(TColor color)
{
    fixedColor_ = color;
    Invalidate();
}

void TDrawGrid::SetDefaultDrawing(bool on)
{
    defaultDrawing_ = on;
    Invalidate();
}

// One width serves every line of a direction once either its fixed option or its normal option is
// set. With both off, the lines take no room at all.
int TDrawGrid::LineWidth(bool vertical) const
{
    bool on = vertical ? options_.Contains(goVertLine) || options_.Contains(goFixedVertLine)
                       : options_.Contains(goHorzLine) || options_.Contains(goFixedHorzLine);
    return on ? gridLineWidth_ : 0;
}

// Fixed columns are laid from 0, then scrolled columns from leftCol_ onward, each one followed by
// a line. A column scrolled out to the left or past the last gives -1. With widths of 64, a line
// of 1, one fixed column and leftCol_ 3, column 0 is at 0, column 3 at 65 and column 4 at 130.
int TDrawGrid::ColumnX(int col) const
{
    int lw = LineWidth(true);
    int x = 0;
    for (int i = 0; i < fixedCols_; ++i) {
        if (i == col)
            return x;
        x += colWidths_[static_cast<size_t>(i)] + lw;
    }
    if (col < leftCol_ || col >= colCount_)
        return -1;
    for (int i = leftCol_; i < col; ++i)
        x += colWidths_[static_cast<size_t>(i)] + lw;
    return x;
}

// Every row has the same height, so a row's top is its slot times the step, and scrolled rows take
// the slots after the fixed rows. With a height of 24, a line of 1, one fixed row and topRow_ 5,
// row 5 is at 25, row 7 is at 75, and row 3 gives -1.
int TDrawGrid::RowY(int row) const
{
    int step = defaultRowHeight_ + LineWidth(false);
    if (row >= 0 && row < fixedRows_)
        return row * step;
    if (row < topRow_ || row >= rowCount_)
        return -1;
    return (fixedRows_ + row - topRow_) * step;
}

// An empty rectangle marks a cell that is scrolled away or starts past the client area. A cell
// that starts inside the area but runs past its edge is returned whole.
TRect TDrawGrid::CellRect(int ACol, int ARow) const
{
    int x = ColumnX(ACol);
    int y = RowY(ARow);
    if (x < 0 || y < 0 || x >= GetClientWidth() || y >= GetClientHeight())
        return TRect();
    return TRect(x, y, x + colWidths_[static_cast<size_t>(ACol)], y + defaultRowHeight_);
}

// Columns are walked in screen order, skipping those scrolled out, while the row comes from
// dividing Y by the row step. With a height of 24, a line of 1, one fixed row, topRow_ 5 and Y 60,
// the slot is 2 and the row is 6.
void TDrawGrid::MouseToCell(int X, int Y, int &ACol, int &ARow) const
{
    ACol = ARow = -1;
    if (X < 0 || Y < 0 || X >= GetClientWidth() || Y >= GetClientHeight())
        return;
    int lw = LineWidth(true);
    int x = 0;
    for (int c = 0; c < colCount_ && x < GetClientWidth(); ++c) {
        if (c >= fixedCols_ && c < leftCol_)
            continue;
        int w = colWidths_[static_cast<size_t>(c)] + lw;
        if (X < x + w) {
            ACol = c;
            break;
        }
        x += w;
    }
    int step = defaultRowHeight_ + LineWidth(false);
    int slot = Y / step;
    int row = slot < fixedRows_ ? slot : topRow_ + slot - fixedRows_;
    // A point that falls in no column, or below the last row, sets both outputs back to -1.
    if (ACol >= 0 && row < rowCount_)
        ARow = row;
    else
        ACol = -1;
}

// Counts only the whole scrolled rows below the fixed ones. The last row needs no line under it,
// which is why one line width is added back. With a client height of 100, a height of 24, a line
// of 1 and one fixed row, room is 75 and (75+1)/25 gives 3.
int TDrawGrid::GetVisibleRowCount() const
{
    int step = defaultRowHeight_ + LineWidth(false);
    int room = GetClientHeight() - fixedRows_ * step;
    int fit = room >= defaultRowHeight_ ? (room + LineWidth(false)) / step : 0;
    return std::clamp(fit, 0, rowCount_ - topRow_);
}

// A column counts when its right edge lies within the client width; its trailing line may fall
// outside.
int TDrawGrid::GetVisibleColCount() const
{
    int lw = LineWidth(true);
    int x = ColumnX(leftCol_);
    if (x < 0)
        return 0;
    int count = 0;
    for (int c = leftCol_; c < colCount_; ++c) {
        x += colWidths_[static_cast<size_t>(c)];
        if (x > GetClientWidth())
            break;
        x += lw;
        ++count;
    }
    return count;
}

// Takes the number of rows that fit, at least one, off the end of the grid. With 20 rows, one
// fixed row, a client height of 100, a height of 24 and a line of 1, 3 rows fit, so the largest
// top row is 17.
int TDrawGrid::MaxTopRow() const
{
    int step = defaultRowHeight_ + LineWidth(false);
    int room = GetClientHeight() - fixedRows_ * step;
    int fit = std::max(1, (room + LineWidth(false)) / step);
    return std::max(fixedRows_, rowCount_ - fit);
}

// Packs columns leftward from the last one into the room left after the fixed columns, so the last
// column shows whole. With 200 pixels of room, widths of 64 and a line of 1, three columns fit, so
// a grid of 10 columns can scroll to column 7 at most.
int TDrawGrid::MaxLeftCol() const
{
    int lw = LineWidth(true);
    int room = GetClientWidth();
    for (int i = 0; i < fixedCols_; ++i)
        room -= colWidths_[static_cast<size_t>(i)] + lw;
    int left = colCount_ - 1;
    int used = colWidths_[static_cast<size_t>(left)];
    while (left > fixedCols_ && used + lw + colWidths_[static_cast<size_t>(left - 1)] <= room) {
        --left;
        used += lw + colWidths_[static_cast<size_t>(left)];
    }
    return std::max(fixedCols_, left);
}

// With goRowSelect the current row is selected from the first scrollable column to the last;
// otherwise only the current cell is.
TGridRect TDrawGrid::GetSelection() const
{
    if (options_.Contains(goRowSelect))
        return TGridRect{fixedCols_, row_, colCount_ - 1, row_};
    return TGridRect{col_, row_, col_, row_};
}

void TDrawGrid::SetTopRow(int row) { ScrollTo(leftCol_, row); }

void TDrawGrid::SetLeftCol(int col) { ScrollTo(col, topRow_); }

void TDrawGrid::SetRow(int row) { MoveCurrent(col_, row); }

void TDrawGrid::SetCol(int col) { MoveCurrent(col, row_); }

// Targets are clamped into the valid range, and an unchanged position does nothing, not even
// TopLeftChanged. Setting the bar values here fires their handlers, which see equal values and
// return.
void TDrawGrid::ScrollTo(int left, int top)
{
    left = std::clamp(left, fixedCols_, MaxLeftCol());
    top = std::clamp(top, fixedRows_, MaxTopRow());
    if (left == leftCol_ && top == topRow_)
        return;
    leftCol_ = left;
    topRow_ = top;
    UpdateScrollBars();
    Invalidate();
    TopLeftChanged();
}

// Clamps the target into the scrollable cells, and lets SelectCell veto a move to a different
// cell; a vetoed move changes nothing. The view then scrolls just enough: a row above the view
// becomes the top row, and a row below it becomes the bottom row. With topRow_ 5, 4 visible rows
// and a target row of 11, the top row becomes 8.
void TDrawGrid::MoveCurrent(int col, int row)
{
    col = std::clamp(col, fixedCols_, std::max(fixedCols_, colCount_ - 1));
    row = std::clamp(row, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
    if ((col != col_ || row != row_) && !SelectCell(col, row))
        return;
    col_ = col;
    row_ = row;
    int top = topRow_;
    int rows = std::max(GetVisibleRowCount(), 1);
    if (row_ < top)
        top = row_;
    else if (row_ >= top + rows)
        top = row_ - rows + 1;
    int left = leftCol_;
    // In row select mode the whole row is selected, so the view does not follow the column.
    if (!options_.Contains(goRowSelect)) {
        int cols = std::max(GetVisibleColCount(), 1);
        if (col_ < left)
            left = col_;
        else if (col_ >= left + cols)
            left = col_ - cols + 1;
    }
    // Invalidate runs even when ScrollTo left the view where it was, so that the new current cell
    // is repainted.
    ScrollTo(left, top);
    Invalidate();
}

// A handler may clear the flag to refuse the cell; without a handler, every cell can be selected.
bool TDrawGrid::SelectCell(int ACol, int ARow)
{
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, can);
    return can;
}

void TDrawGrid::ColumnMoved(int FromIndex, int ToIndex)
{
    if (OnColumnMoved)
        OnColumnMoved(this, FromIndex, ToIndex);
}

void TDrawGrid::TopLeftChanged()
{
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TDrawGrid::DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState)
{
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
}

void TDrawGrid::Paint()
{
    PaintCells();
    // Cells cut by the bars were drawn whole; the bars cover them, the corner
    // between the bars is filled here.
    if (vertShown_ && horzShown_) {
        Canvas->Brush->Style = bsSolid;
        Canvas->Brush->Color = clBtnFace;
        Canvas->FillRect(TRect(GetClientWidth(), GetClientHeight(), GetWidth(), GetHeight()));
    }
}

// Clears the client area, then visits the fixed rows and columns and then the scrolled ones that
// start inside the view, row by row. A fixed cell gets gdFixed but never gdSelected or gdFocused,
// and a selected cell that also has the focus is not highlighted. With defaultDrawing_ the
// background is filled before DrawCell, so the handler draws over it.
void TDrawGrid::PaintCells()
{
    int width = GetClientWidth();
    int height = GetClientHeight();
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = GetColor();
    Canvas->FillRect(TRect(0, 0, width, height));
    Canvas->Font = Font;
    bool focused = Focused();
    TGridRect sel = GetSelection();
    int vlw = LineWidth(true);
    int hlw = LineWidth(false);
    std::vector<int> rows;
    for (int r = 0; r < fixedRows_; ++r)
        rows.push_back(r);
    for (int r = topRow_; r < rowCount_ && RowY(r) < height; ++r)
        rows.push_back(r);
    std::vector<int> cols;
    for (int c = 0; c < fixedCols_; ++c)
        cols.push_back(c);
    for (int c = leftCol_; c < colCount_ && ColumnX(c) < width; ++c)
        cols.push_back(c);
    for (int r : rows) {
        for (int c : cols) {
            TGridDrawState state;
            bool fixed = r < fixedRows_ || c < fixedCols_;
            if (fixed)
                state << gdFixed;
            else if (c >= sel.Left && c <= sel.Right && r >= sel.Top && r <= sel.Bottom)
                state << gdSelected;
            if (!fixed && focused && c == col_ && r == row_)
                state << gdFocused;
            TRect rect = CellRect(c, r);
            if (defaultDrawing_) {
                bool highlight = state.Contains(gdSelected) && !state.Contains(gdFocused);
                Canvas->Brush->Style = bsSolid;
                Canvas->Brush->Color = fixed ? fixedColor_ : highlight ? clHighlight : GetColor();
                Canvas->Font->Color = highlight ? clHighlightText : Font->Color;
                Canvas->FillRect(rect);
            }
            DrawCell(c, r, rect, state);
        }
    }
    if (rows.empty() || cols.empty())
        return;
    // The cells' handler may have left the brush hollow; the lines are solid.
    Canvas->Brush->Style = bsSolid;
    // Lines are drawn after every cell and stop at the far edge of the last drawn row or column,
    // or at the client edge. Lines of fixed parts are black and the others silver.
    int bottom = RowY(rows.back()) + defaultRowHeight_ + hlw;
    int right = ColumnX(cols.back()) + colWidths_[static_cast<size_t>(cols.back())] + vlw;
    for (int c : cols) {
        if (vlw == 0)
            break;
        int x = ColumnX(c) + colWidths_[static_cast<size_t>(c)];
        Canvas->Brush->Color = c < fixedCols_ ? clBlack : clSilver;
        Canvas->FillRect(TRect(x, 0, x + vlw, std::min(bottom, height)));
    }
    for (int r : rows) {
        if (hlw == 0)
            break;
        int y = RowY(r) + defaultRowHeight_;
        Canvas->Brush->Color = r < fixedRows_ ? clBlack : clSilver;
        Canvas->FillRect(TRect(0, y, std::min(right, width), y + hlw));
    }
}

void TDrawGrid::KeyDown(WORD &Key, TShiftState Shift)
{
    // Key is passed on by reference, so if the base handler sets it to 0, the switch finds no key
    // and nothing moves.
    TCustomControl::KeyDown(Key, Shift);
    bool rowSelect = options_.Contains(goRowSelect);
    int page = std::max(GetVisibleRowCount(), 1);
    const int oldCol = col_;
    const int oldRow = row_;
    switch (Key) {
    case VK_UP:
        MoveCurrent(col_, row_ - 1);
        break;
    case VK_DOWN:
        MoveCurrent(col_, row_ + 1);
        break;
    // In row select mode, left and right scroll the view instead of moving the current column.
    case VK_LEFT:
        if (rowSelect)
            ScrollTo(leftCol_ - 1, topRow_);
        else
            MoveCurrent(col_ - 1, row_);
        break;
    case VK_RIGHT:
        if (rowSelect)
            ScrollTo(leftCol_ + 1, topRow_);
        else
            MoveCurrent(col_ + 1, row_);
        break;
    // The view scrolls one page first and then the cell moves by the same count, so the current
    // cell keeps its place on screen when neither step is clamped.
    case VK_PRIOR:
        ScrollTo(leftCol_, topRow_ - page);
        MoveCurrent(col_, row_ - page);
        break;
    case VK_NEXT:
        ScrollTo(leftCol_, topRow_ + page);
        MoveCurrent(col_, row_ + page);
        break;
    // Home and End move within the current row, or within the column when Ctrl is held or row
    // select is on.
    case VK_HOME:
        if (rowSelect || Shift.Contains(ssCtrl))
            MoveCurrent(col_, fixedRows_);
        else
            MoveCurrent(fixedCols_, row_);
        break;
    case VK_END:
        if (rowSelect || Shift.Contains(ssCtrl))
            MoveCurrent(col_, rowCount_ - 1);
        else
            MoveCurrent(colCount_ - 1, row_);
        break;
    default:
        break;
    }
    // A cell the keys made current is clicked, as one the mouse picks: the
    // click handler takes the current cell's item either way.
    if (col_ != oldCol || row_ != oldRow)
        Click();
}

// Only with goColSizing and with y inside the fixed rows. Columns scrolled out are skipped, and
// the first edge within the margin wins, so between two narrow columns the left one is taken.
int TDrawGrid::SizingColumnAt(int x, int y) const
{
    if (!options_.Contains(goColSizing) || y >= fixedRows_ * (defaultRowHeight_ + LineWidth(false)))
        return -1;
    for (int c = 0; c < colCount_; ++c) {
        int left = ColumnX(c);
        if (left < 0)
            continue;
        int edge = left + colWidths_[static_cast<size_t>(c)];
        if (x >= edge - kSizingMargin && x <= edge + kSizingMargin)
            return c;
    }
    return -1;
}

// A left press takes the focus, then in this order starts a column resize at a column edge, a
// column drag on a scrollable header when goColMoving is set, or a move of the current cell to a
// scrollable cell. Presses on fixed columns start none of these.
void TDrawGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        int col = -1;
        int row = -1;
        MouseToCell(X, Y, col, row);
        int sizing = SizingColumnAt(X, Y);
        if (sizing >= 0) {
            sizingColumn_ = sizing;
            // The column's left pixel is kept so that MouseMove can make the width the distance
            // from it to the pointer.
            sizingStart_ = ColumnX(sizing);
        } else if (row >= 0 && row < fixedRows_ && col >= fixedCols_) {
            if (options_.Contains(goColMoving))
                dragColumn_ = col;
        } else if (row >= fixedRows_ && col >= fixedCols_) {
            MoveCurrent(col, row);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TDrawGrid::MouseMove(TShiftState Shift, int X, int Y)
{
    // SetColWidth floors the width at 0 and repaints through Changed on each move.
    if (sizingColumn_ >= 0)
        SetColWidth(sizingColumn_, X - sizingStart_);
    TCustomControl::MouseMove(Shift, X, Y);
}

// Releasing the button ends any resize. A drag dropped on a different scrollable column moves only
// the dragged column's width to the new index within the grid; the move is then reported through
// OnColumnMoved.
void TDrawGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        sizingColumn_ = -1;
        if (dragColumn_ >= 0) {
            int from = dragColumn_;
            dragColumn_ = -1;
            int col = -1;
            int row = -1;
            MouseToCell(X, Y, col, row);
            if (col >= fixedCols_ && col != from) {
                int width = colWidths_[static_cast<size_t>(from)];
                colWidths_.erase(colWidths_.begin() + from);
                colWidths_.insert(colWidths_.begin() + col, width);
                Invalidate();
                ColumnMoved(from, col);
            }
        }
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// A new size can show or hide the bars and change their ranges, so the bars are rebuilt before the
// repaint.
void TDrawGrid::Resize()
{
    TCustomControl::Resize();
    UpdateScrollBars();
    Invalidate();
}

} // namespace win
