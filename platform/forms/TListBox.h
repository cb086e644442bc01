// The list box: one line per item, drawn by the box or (owner-drawn fixed) by
// OnDrawItem on the Canvas; ItemIndex moved by clicks and keys (OnClick), or a
// set of selected items with MultiSelect; TopIndex scrolled to keep the current
// item shown. With Columns set, the items run down one column after another, as
// many columns side by side, scrolled a column at a time by keys, by a
// horizontal scroll bar (shown while columns lie out of view) and by the wheel.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/forms/TControlItems.h"
#include "platform/forms/TCustomControl.h"

class QScrollBar;

namespace win {

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };
enum TOwnerDrawStateFlag { odSelected, odFocused };

class TOwnerDrawState {
public:
    constexpr TOwnerDrawState() = default;
    constexpr TOwnerDrawState &operator<<(TOwnerDrawStateFlag flag)
    {
        bits_ |= 1u << flag;
        return *this;
    }
    constexpr bool Contains(TOwnerDrawStateFlag flag) const { return (bits_ & (1u << flag)) != 0; }

private:
    unsigned bits_ = 0;
};

using TDrawItemEvent = std::function<void(TWinControl *Control, int Index, const TRect &Rect, TOwnerDrawState State)>;

class TListBox : public TCustomControl {
public:
    explicit TListBox(TComponent *Owner);
    ~TListBox() override;
    AnsiString ClassName() const override { return "TListBox"; }
    void WndProc(TMessage &Message) override;
    // Less the horizontal scroll bar while it is shown.
    int GetClientHeight() const override;
    // Whether the horizontal scroll bar is shown.
    bool HorzScrollBarShown() const { return horzShown_; }

    TControlItems *const Items;

    int GetItemIndex() const { return itemIndex_; }
    // -1 selects nothing; the item is scrolled into view.
    void SetItemIndex(int index);
    int GetItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    int GetColumns() const { return columns_; }
    // 0: one column as wide as the box; otherwise that many columns of equal width.
    void SetColumns(int columns);
    int GetTopIndex() const { return topIndex_; }
    void SetTopIndex(int index);
    bool GetSelected(int index) const;
    void SetSelected(int index, bool selected);
    int GetSelCount() const;
    // The item at a client point, or -1.
    int ItemAtPos(int X, int Y) const;
    TRect ItemRect(int index) const;

    Property<TListBox, int, &TListBox::GetItemIndex, &TListBox::SetItemIndex> ItemIndex{this};
    Property<TListBox, int, &TListBox::GetItemHeight, &TListBox::SetItemHeight> ItemHeight{this};
    Property<TListBox, int, &TListBox::GetColumns, &TListBox::SetColumns> Columns{this};
    Property<TListBox, int, &TListBox::GetTopIndex, &TListBox::SetTopIndex> TopIndex{this};
    ReadOnlyProperty<TListBox, int, &TListBox::GetSelCount> SelCount{this};
    TListBoxStyle Style = lbStandard;
    bool MultiSelect = false;
    TDrawItemEvent OnDrawItem;

protected:
    void CreateWnd() override;
    void Resize() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    virtual void DrawItem(int Index, const TRect &Rect, TOwnerDrawState State);

private:
    void ItemsChanged();
    // Items in one column, and in all the columns in view.
    int RowsPerColumn() const;
    int VisibleCount() const;
    int ColumnWidth() const;
    void Select(int index);
    // Columns the items fill, in a box of columns.
    int ColumnCount() const;
    // Shows the horizontal bar while columns lie beyond the box and sets its range and position.
    void UpdateScrollBar();
    // Scrolls by whole columns (a box of columns) or by items.
    void ScrollBy(int steps);

    std::unique_ptr<TControlItems> items_;
    std::vector<bool> selected_;
    int itemIndex_ = -1;
    int itemHeight_ = 16;
    int topIndex_ = 0;
    int columns_ = 0;
    QScrollBar *horzBar_ = nullptr;
    bool horzShown_ = false;
};

} // namespace win
