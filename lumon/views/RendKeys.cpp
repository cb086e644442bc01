// The intraday chart's keys (cursor, zoom, scrolling, stock stepping, display
// modes), its mouse (pane borders, time-axis drag, information column) and its
// menu (tick/trend switch, pane count, the day before and after).
#include <algorithm>
#include <cmath>

#include "lumon/formula/DynIndex.h"
#include "lumon/formula/TBarChart.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/MFrame.h"
#include "lumon/shell/MVMain.h"
#include "lumon/shell/ViewCommands.h"
#include "lumon/views/Rendform.h"
#include "platform/forms/TDrawGrid.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPanel.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Cursor.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// The frame asks for the request lists of the shown stock.
constexpr UINT WM_REQUEST_LISTS = 2626;

// x of the last mouse move over any intraday chart.
int LastMoveX = -1;

} // namespace

// Shows or hides the panel that holds the detail grid. Showing it also refreshes the grid's
// caption and gives the grid focus when it can take it; the grid's key handlers pass keys on to
// FormKeyDown.
void TRendForm::ShowGrid(bool shown)
{
    Panel2->Visible = shown;
    if (shown) {
        UpdateDetailCaption();
        if (DrawGrid1->CanFocus())
            DrawGrid1->SetFocus();
    }
}

// Leaves grid or bars mode for the chart, which is DisplayMode 0. The grid goes back to its last
// row, and both mode flags are cleared from Attr.Flags so that a view built from these attributes
// opens on the chart.
void TRendForm::BackToChart()
{
    Panel2->Visible = false;
    DrawGrid1->Row = DrawGrid1->RowCount - 1;
    Attr.Flags &= ~(FlagGrid | FlagBars);
    DisplayMode = 0;
}

// Flips the information column, and CrossMode follows it. The cross is erased when the column goes
// away, and also when one is already shown, so a cross already on screen is taken off rather than
// drawn a second time.
void TRendForm::ToggleWatchPage()
{
    WatchPage->Visible = !WatchPage->Visible;
    CrossMode = WatchPage->Visible ? 1 : 0;
    if (!WatchPage->Visible || CrossShown) {
        EraseCrossHair(0);
    } else {
        UpdateInfoColumn(CursorIndex);
        DrawCrossHair(0, MousePos.x, MousePos.y, true);
        CrossShown = 1;
    }
}

// Moves the keyboard cursor to record index. RecordToPoint turns the record into chart coordinates
// through its in-out arguments, starting from the current mouse position. The system pointer is
// then moved to that point, so the next mouse move continues from the cursor.
void TRendForm::PlaceKeyCursor(int index)
{
    TDynIndex *p0 = Panes[0];
    if (!p0)
        return;
    CursorIndex = index;
    int x = MousePos.x, y = MousePos.y, at = index;
    p0->RecordToPoint(x, y, at);
    MousePos = POINT{x, y};
    const TPoint screen = ClientToScreen(TPoint(x, y));
    SetCursorPos(screen.x, screen.y);
    // With keepPrevious false, DrawCrossHair first XORs the old cross away at CrossAt and then
    // draws the new one.
    if (CrossShown)
        DrawCrossHair(0, x, y, false);
    if (WatchPage->Visible)
        UpdateInfoColumn(CursorIndex);
}

void TRendForm::LoadEarlier(int step)
{
    TDynIndex *p0 = Panes[0];
    if (!p0)
        return;
    // Each pane asks for a window of its points and the step more; the chart
    // may hold more history while pane 0 got all it asked for.
    int wanted = 0;
    for (int i = 0; i < PaneCount && i < 3 && Panes[i]; ++i) {
        TDynIndex &p = *Panes[i];
        // Example: a pane holding 240 points, asked with step 120, gets WindowSize 360. A step
        // below 1 still widens the window by 1.
        p.WindowSize = p.PointTotal() + std::max(step, 1);
        if (i == 0)
            wanted = p.WindowSize;
        // HistoryWanted marks a pane as holding earlier points. For such panes, Notify keeps the
        // position when data arrives instead of flagging them to the end.
        p.HistoryWanted = 1;
        p.Compute();
        p.ScrollToEnd = 0;
        // The earlier points come in front: the view starts at the first.
        p.FirstVisible = 0;
    }
    // More history is assumed only when pane 0 got every point it asked for. If 360 were asked and
    // 360 came, MoreHistory is set; if 300 came, it is cleared, and Shift/Ctrl+Left at the first
    // point then loads nothing.
    MoreHistory = p0->PointTotal() >= wanted ? 1 : 0;
}

// ---- keys -----------------------------------------------------------------------------

void TRendForm::FormKeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    const bool shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt);
    const bool index = IsIndexStock();
    bool modeChanged = false, barsMoved = false, panesChanged = false;
    TDynIndex *p0 = Panes[0];
    // page is pane 0's capacity in points and is the step for paging. pageFull means the visible
    // points fill that capacity, which scrolling forward and Ctrl+End require.
    const int page = p0 ? p0->Capacity : 0;
    const bool pageFull = p0 && p0->VisibleCount == p0->Capacity && p0->Capacity > 0;
    auto allPanes = [&](auto &&f) {
        for (int i = 0; i < PaneCount && i < 3; ++i)
            if (Panes[i])
                f(*Panes[i]);
    };
    // Example: zoom 7 gives ZoomWidth 2.0, so bar width and tick pitch both become 2 pixels; zoom
    // 15 gives 4.0 and zoom 0 gives 0.25.
    auto setZoom = [&](int zoom) {
        ZoomIndex = zoom;
        // The tick chart draws its points this far apart: Up widens, Down narrows.
        allPanes([&](TDynIndex &p) {
            p.BarWidth = ZoomWidth(zoom);
            p.TickPitch = ZoomWidth(zoom);
        });
    };
    const int barRows = Bars ? Bars->PointCount : 0;

    switch (Key) {
    case VK_UP:
        // In bars mode, Up pages back by the bar chart's capacity (at least 1) and stops at 0:
        // FirstPoint 30 with capacity 20 becomes 10, and FirstPoint 5 becomes 0. In the tick
        // chart, Up zooms in up to index 15 instead; the minute trend never zooms.
        if (DisplayMode == 2 && Bars && Bars->FirstPoint > 0) {
            Bars->FirstPoint = std::max(Bars->FirstPoint - std::max(Bars->Capacity, 1), 0);
            barsMoved = true;
        } else if (DisplayMode == 0 && TickMode && ZoomIndex < 15 && p0) {
            setZoom(ZoomIndex + 1);
            const int remaining = p0->PointTotal() - p0->FirstVisible;
            // fit is the number of points the plot width holds at the new pitch, less one: 400
            // pixels at pitch 2.0 give 199. When the points from FirstVisible on still fit in a
            // page but no longer fit in the width, every pane gets ScrollToEnd.
            const double fit = (p0->PlotRect.right - p0->PlotRect.left) / double(ZoomWidth(ZoomIndex)) - 1;
            if (remaining <= p0->Capacity && fit < remaining)
                allPanes([](TDynIndex &p) { p.ScrollToEnd = 1; });
            panesChanged = true;
        }
        break;
    case VK_DOWN:
        // In bars mode, Down moves one point forward, at most to the last bar, and only while at
        // least one point is shown.
        if (DisplayMode == 2 && Bars && Bars->PointsShown >= 1) {
            Bars->FirstPoint = std::min(Bars->FirstPoint + 1, std::max(barRows - 1, 0));
            barsMoved = true;
        } else if (DisplayMode == 0 && TickMode && ZoomIndex > 0 && p0) {
            setZoom(ZoomIndex - 1);
            const int remaining = p0->PointTotal() - p0->FirstVisible;
            const double fit = (p0->PlotRect.right - p0->PlotRect.left) / double(ZoomWidth(ZoomIndex)) - 1;
            // When zooming out, if the page was full and the remaining points now take less than
            // the width holds, the panes get ScrollToEnd.
            if (pageFull && remaining < fit)
                allPanes([](TDynIndex &p) { p.ScrollToEnd = 1; });
            panesChanged = true;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Ctrl+Right in bars mode pages forward by the capacity while bars remain past those
        // shown, stopping at the last bar. Ctrl+Left in bars mode falls through to the mode check
        // below and does nothing.
        if (ctrl && Key == VK_RIGHT && DisplayMode == 2) {
            if (Bars && Bars->FirstPoint + Bars->PointsShown < barRows) {
                Bars->FirstPoint = std::min(Bars->FirstPoint + std::max(Bars->Capacity, 1), barRows - 1);
                barsMoved = true;
            }
            break;
        }
        if (DisplayMode != 0 || !p0)
            break;
        // Shift or Ctrl with Left/Right scrolls the tick chart. At the first point, Left asks for
        // earlier points instead, if any are left: a full page with Ctrl, half a page with Shift.
        // Scrolling back always moves a full page, while scrolling forward uses the half step for
        // Shift.
        if (shift || ctrl) {
            if (Key == VK_LEFT) {
                if (p0->FirstVisible == 0) {
                    if (MoreHistory)
                        LoadEarlier(ctrl ? page : page / 2);
                } else if (TickMode) {
                    allPanes([&](TDynIndex &p) {
                        p.FirstVisible = std::max(p.FirstVisible - page, 0);
                        p.ScrollToEnd = 0;
                    });
                }
            } else if (pageFull && TickMode) {
                const int step = ctrl ? page : page / 2;
                allPanes([&](TDynIndex &p) {
                    p.FirstVisible += step;
                    p.ScrollToEnd = 0;
                });
                // Moving forward sets MoreHistory again, so a later Left at the first point may
                // ask for earlier points.
                MoreHistory = 1;
            }
            panesChanged = true;
            break;
        }
        {
            // Plain Left/Right step the keyboard cursor. KeyCursor makes the next mouse move keep
            // CursorIndex, and that move then clears it.
            KeyCursor = 1;
            CrossMode = 1;
            if (!CrossShown) {
                DrawCrossHair(0, MousePos.x, MousePos.y, true);
                CrossShown = 1;
            }
            const int lastVisible = p0->FirstVisible + p0->VisibleCount - 1;
            int at;
            // A cursor outside the shown points starts from an end: at the last visible point if
            // the mouse is to the right of it, otherwise at record 0. Inside the shown points,
            // each press steps one record, bounded by 0 and by one past the last visible point.
            if (CursorIndex < 0 || CursorIndex > lastVisible) {
                int x = 0, y = 0, last = lastVisible;
                p0->RecordToPoint(x, y, last);
                at = MousePos.x > x ? lastVisible : 0;
            } else if (Key == VK_LEFT) {
                at = std::max(CursorIndex - 1, 0);
            } else {
                at = std::min(CursorIndex + 1, lastVisible + 1);
            }
            PlaceKeyCursor(at);
        }
        break;
    case VK_HOME:
    case VK_END:
        // Ctrl+Home goes to the very first bar or pane point. Ctrl+End sends the panes to the end
        // when the page is full, or shows the last capacity of bars: 50 bars with capacity 20
        // start at 30.
        if (ctrl) {
            if (Key == VK_HOME) {
                if (DisplayMode == 2 && Bars && Bars->FirstPoint > 0) {
                    Bars->FirstPoint = 0;
                    barsMoved = true;
                } else if (DisplayMode == 0 && p0 && p0->FirstVisible > 0) {
                    allPanes([](TDynIndex &p) {
                        p.FirstVisible = 0;
                        p.ScrollToEnd = 0;
                    });
                    panesChanged = true;
                }
            } else if (DisplayMode == 0 && pageFull) {
                allPanes([](TDynIndex &p) { p.ScrollToEnd = 1; });
                panesChanged = true;
            } else if (DisplayMode == 2 && Bars && Bars->FirstPoint + Bars->PointsShown < barRows) {
                Bars->FirstPoint = std::max(barRows - Bars->Capacity, 0);
                barsMoved = true;
            }
            break;
        }
        // Plain Home/End put the keyboard cursor on the first shown point, or on FirstVisible +
        // VisibleCount, which is the index just after the last shown one.
        if (DisplayMode == 0 && p0) {
            KeyCursor = 1;
            CrossMode = 1;
            if (!CrossShown) {
                DrawCrossHair(0, MousePos.x, MousePos.y, true);
                CrossShown = 1;
            }
            PlaceKeyCursor(Key == VK_HOME ? p0->FirstVisible : p0->FirstVisible + p0->VisibleCount);
        }
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        // PageUp/PageDown step to the previous or next stock, but not while the grid panel is
        // shown. PageKeyHeld makes Notify skip its request-lists message, and FormKeyUp sends that
        // message on release.
        if (Panel2->Visible)
            break;
        PageKeyHeld = 1;
        const bool next = Key == VK_NEXT;
        StockId stock = Attr.Stock;
        TBrowseList *list = BrowseList ? FindBrowseList(BrowseList) : nullptr;
        if (list && !list->Stocks.empty()) {
            const int count = int(list->Stocks.size());
            // Steps wrap around the list: with 5 stocks, Next from 4 gives 0 and Prior from 0
            // gives 4. The clamp keeps the result inside the list even when BrowseIndex started
            // out of range.
            BrowseIndex = next ? (BrowseIndex + 1) % count : (BrowseIndex - 1 + count) % count;
            BrowseIndex = std::clamp(BrowseIndex, 0, count - 1);
            BrowseMoved = 1;
            stock = list->Stocks[size_t(BrowseIndex)];
        } else {
            // Without a list (or with an empty one) the block is stepped through.
            stock = next ? NextStockInBlock(Attr.BlockId, Attr.Stock) : PrevStockInBlock(Attr.BlockId, Attr.Stock);
        }
        // Notify's code 1 loads the new stock. Because BrowseMoved is set and no attributes are
        // passed, the held list is kept and BrowseIndex is written into Attr.
        Notify(1, int32_t(stock), Attr.BlockId, 0);
        break;
    }
    case VK_F1:
        // Shift+F1 runs the help program. Plain F1 opens the detail grid as DisplayMode 1, except
        // for an index, after hiding the information column and the cross.
        if (shift) {
            if (TMFrame *frame = MainFrame())
                frame->RunHelpProgram();
            break;
        }
        if (index)
            break;
        WatchPage->Visible = false;
        CrossMode = 0;
        EraseCrossHair(0);
        DisplayMode = 1;
        Attr.Flags |= FlagGrid;
        ShowGrid(true);
        modeChanged = true;
        break;
    case VK_F2:
        // F2 builds the price-volume bars and shows them as DisplayMode 2; for an index, or when
        // bars are already shown, it does nothing. The grid is hidden and rewound as BackToChart
        // does, and FlagBars replaces FlagGrid.
        if (DisplayMode == 2 || index)
            break;
        WatchPage->Visible = false;
        CrossMode = 0;
        EraseCrossHair(0);
        Panel2->Visible = false;
        DrawGrid1->Row = DrawGrid1->RowCount - 1;
        Attr.Flags &= ~FlagGrid;
        BuildPriceVolume();
        DisplayMode = 2;
        Attr.Flags |= FlagBars;
        modeChanged = true;
        break;
    case VK_ESCAPE:
        // On the chart, Escape first closes the information column; with the column already
        // closed, it posts WM_PANE_BACK to the page, naming this view. In grid or bars mode,
        // Escape returns to the chart.
        if (DisplayMode == 0) {
            if (!WatchPage->Visible) {
                PostMessageA(Page->Handle, WM_PANE_BACK, 0, LPARAM(this));
            } else {
                WatchPage->Visible = false;
                KeyCursor = 0;
                EraseCrossHair(0);
                CrossMode = 0;
            }
        } else {
            BackToChart();
            modeChanged = true;
        }
        break;
    case VK_RETURN:
        if (DisplayMode == 0)
            ToggleWatchPage();
        break;
    case 'Z':
        // The chart's stock into a block of the user's choice.
        if (alt)
            AddStockToBlock(this, Attr.Stock);
        break;
    default:
        break;
    }
    // Mode and bar changes repaint together with the base view's paint; pane scrolling and zooming
    // repaint only the chart.
    if (modeChanged || barsMoved)
        RepaintChart(this, true);
    else if (panesChanged)
        RepaintChart(this, false);
}

void TRendForm::FormKeyUp(TObject *, WORD &Key, TShiftState)
{
    // Only the release of a page key this view handled sends the request. Holding the key steps
    // through many stocks, but the frame is asked only once.
    if ((Key == VK_PRIOR || Key == VK_NEXT) && PageKeyHeld) {
        PageKeyHeld = 0;
        if (TMFrame *frame = MainFrame(); frame && frame->GetFrameWindow())
            PostMessageA(frame->GetFrameWindow(), WM_REQUEST_LISTS, 0, 0);
    }
}

// ---- mouse ----------------------------------------------------------------------------

void TRendForm::EraseSplitLine()
{
    // Draws the dragged border line with XOR, so the same call both shows and removes it. Splitter
    // 1..3 names the border above PaneRect[Splitter], and SplitY is the line's row.
    if (!Splitter || Splitter >= 4)
        return;
    HDC dc = Canvas->Handle;
    HPEN pen = CreatePen(PS_SOLID, 1, KeyColor(16));
    HGDIOBJ old = SelectObject(dc, pen);
    const int rop = SetROP2(dc, R2_XORPEN);
    const RECT &r = PaneRect[Splitter];
    MoveToEx(dc, r.left, SplitY, nullptr);
    LineTo(dc, r.right, SplitY);
    SetROP2(dc, rop);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void TRendForm::FormMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TDrawView::FormMouseDown(Sender, Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    DragKind = 0;
    LeftDown = 1;
    // A left press on a border found by FormMouseMove starts a drag. The line starts one row below
    // the upper pane, and the pointer is held 2 pixels inside the upper pane's top and the lower
    // pane's bottom until FormMouseUp frees it.
    if (Splitter > 0 && Splitter < PaneCount && Splitter < 4) {
        SplitY = PaneRect[Splitter - 1].bottom + 1;
        RECT bounds{Chart.left, PaneRect[Splitter - 1].top + 2, Chart.right, PaneRect[Splitter].bottom - 2};
        ClipCursorToRect(&bounds);
        EraseSplitLine(); // drawn: the XOR line shows
    } else if (PointInRect(X, Y, AxisRect.left, AxisRect.top, AxisRect.right, AxisRect.bottom) &&
               ((DisplayMode == 0 && TickMode) || DisplayMode == 2)) {
        DragStartX = X;
        DragEndX = X;
        DragKind = 1002;
        SetCursor(LoadCursorA(0, IDC_SIZEWE));
    } else if (DisplayMode == 0) {
        WatchPage->Visible = !WatchPage->Visible;
        if (WatchPage->Visible && !CrossShown) {
            UpdateInfoColumn(CursorIndex);
            DrawCrossHair(0, CrossAt.x, CrossAt.y, true);
            CrossShown = 1;
        } else {
            EraseCrossHair(0);
        }
        CrossMode = WatchPage->Visible ? 1 : 0;
        if (!WatchPage->Visible)
            KeyCursor = 0;
    }
}

void TRendForm::FormMouseMove(TObject *Sender, TShiftState Shift, int X, int Y)
{
    if (DisplayMode != 0) {
        MousePos = POINT{X, Y};
        if (DragKind == 1002)
            DragEndX = X;
        return;
    }
    if (!LeftDown) {
        TDrawView::FormMouseMove(Sender, Shift, X, Y);
        SetCursor(LoadCursorA(0, IDC_ARROW));
        Splitter = 0;
        // LastMoveX is shared by all intraday charts, so pane titles are redrawn into the back
        // buffer only when x differs from the last move over any of them.
        if (X != LastMoveX && BackDC) {
            for (int i = 0; i < PaneCount && Panes[i]; ++i)
                Panes[i]->DrawCursorTitle(BackDC, X);
            LastMoveX = X;
        }
        const int pane = PaneAt(X, Y);
        if (pane >= 0)
            ShowPointInStatus(pane, X, Y);
        // A border counts from 1 pixel above to 3 below the upper pane's bottom, left of that
        // pane's right edge. Hovering there sets the up-down cursor and Splitter, which a press
        // turns into a drag.
        for (int i = 0; i < PaneCount - 1 && i < 3; ++i)
            if (Y >= PaneRect[i].bottom - 1 && Y <= PaneRect[i].bottom + 3 && X < PaneRect[i].right) {
                SetCursor(LoadCursorA(0, IDC_SIZENS));
                Splitter = i + 1;
            }
        // After a key has placed the cursor, this move keeps CursorIndex; the KeyCursor reset at
        // the end lets the following move track the mouse again.
        if (!KeyCursor && Panes[0]) {
            int x = X;
            CursorIndex = Panes[0]->XToRecord(x, false);
        }
        if (!Splitter && WatchPage->Visible)
            UpdateInfoColumn(CursorIndex);
    } else if (Splitter > 0 && Splitter < PaneCount && Splitter < 4) {
        // The border stays 2 pixels inside the two panes it divides.
        const int y = std::clamp(Y, int(PaneRect[Splitter - 1].top + 2), int(PaneRect[Splitter].bottom - 2));
        // Only a changed row redraws: the XOR line is erased at the old row and then drawn at the
        // new one.
        if (y != SplitY) {
            EraseSplitLine();
            SplitY = y;
            EraseSplitLine();
        }
    } else if (DragKind == 1002) {
        DragEndX = X;
    }
    KeyCursor = 0;
}

void TRendForm::FormMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TDrawView::FormMouseUp(Sender, Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    SetCursor(LoadCursorA(0, IDC_ARROW));
    ClipCursor(nullptr);
    if (Splitter > 0 && Splitter < PaneCount && Splitter < 4) {
        EraseSplitLine();
        // The dragged row becomes the gap between the two panes, with the lower pane starting one
        // row below it and the upper pane ending one row above it. CalcLayout later takes these
        // heights as its ratios.
        PaneRect[Splitter].top = SplitY + 1;
        PaneRect[Splitter - 1].bottom = SplitY - 1;
        Splitter = 0;
        RepaintChart(this, false);
    } else if (DragKind == 1002) {
        DragEndX = X;
        if (DragEndX != DragStartX) {
            // Dragging left gives a positive move and shows later points: 30 pixels left at a
            // pitch of 2.5 move FirstVisible forward by 12. A pitch of 0 counts as 1, and the
            // start never goes below 0.
            const int moved = DragStartX - DragEndX;
            if (DisplayMode == 0) {
                for (int i = 0; i < PaneCount && Panes[i]; ++i) {
                    TDynIndex &p = *Panes[i];
                    const double pitch = p.BarPitch > 0 ? p.BarPitch : 1.0;
                    p.FirstVisible = std::max(p.FirstVisible + int(moved / pitch), 0);
                    p.ScrollToEnd = 0;
                }
            } else if (DisplayMode == 2 && Bars && Bars->GroupPitch > 0) {
                // Bars move by whole groups: a GroupPitch of 7.6 rounds to 8, so 40 pixels left
                // move FirstPoint forward by 5, kept within the bars.
                const int pitch = std::max(int(std::lround(Bars->GroupPitch)), 1);
                Bars->FirstPoint = std::clamp(Bars->FirstPoint + moved / pitch, 0, std::max(Bars->PointCount - 1, 0));
            }
            RepaintChart(this, false);
        }
    }
    LeftDown = 0;
    DragKind = 0;
}

void TRendForm::WatchPageMouseDown(TObject *, TMouseButton, TShiftState, int, int) { Activate(); }

// ---- menu -----------------------------------------------------------------------------

void TRendForm::N16Click(TObject *Sender)
{
    // Switches between the tick chart and the minute trend; an index shown on the chart stays in
    // the trend. From grid or bars mode, an Escape is posted to return to the chart. Nothing else
    // changes when the picked item's Tag (0 tick, 1 trend) names the mode already in use, or when
    // the stock is an index. A null Sender skips the item check.
    const bool index = IsIndexStock();
    if (DisplayMode == 0 && index)
        return;
    MoreHistory = 1;
    if (DisplayMode != 0) {
        PostMessageA(Handle, WM_KEYDOWN, VK_ESCAPE, 0);
        auto *item = dynamic_cast<TMenuItem *>(Sender);
        if (item && (item->Tag == 0) == (TickMode == 1))
            return;
        // An index stays in the minute trend.
        if (index)
            return;
    }
    TickMode = TickMode ? 0 : 1;
    // Each pane is recomputed without earlier history, and in tick mode its bars start at width 1.
    for (int i = 0; i < 3; ++i) {
        if (!Panes[i])
            continue;
        Panes[i]->TickMode = TickMode;
        Panes[i]->HistoryWanted = 0;
        Panes[i]->Compute();
        if (TickMode)
            Panes[i]->BarWidth = 1.0f;
    }
    if (TickMode)
        Attr.Flags &= ~FlagTrend;
    else
        Attr.Flags |= FlagTrend;
    // Zoom resets to index 7, a pitch of 2.0, on every pane.
    ZoomIndex = 7;
    for (TDynIndex *pane : Panes)
        if (pane)
            pane->TickPitch = ZoomWidth(ZoomIndex);
    RepaintChart(nullptr, false);
}

// Sets the pane count from the item's Tag, clamped to 1..3, so Tag 4 gives 3. Panes beyond the new
// count are deleted, and LoadStock creates any that are missing; UseDefaultRatios makes the layout
// ignore the old heights.
void TRendForm::N7Click(TObject *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    if (!item)
        return;
    for (TMenuItem *other : {N7, N8, N9, N10})
        other->Checked = other == item;
    const int old = PaneCount;
    PaneCount = std::clamp(int(item->Tag), 1, 3);
    for (int i = PaneCount; i < std::max(old, PaneCount) && i < 4; ++i) {
        delete Panes[i];
        Panes[i] = nullptr;
    }
    Attr.ItemCount = PaneCount;
    UseDefaultRatios = 1;
    LoadStock(false);
    RepaintChart(this, true);
}

// Goes back one more day in the minute trend, at most 3 days back, and only while MoreHistory is
// set. MoreHistory stays set only if pane 0 still holds the new offset after Compute.
void TRendForm::N13Click(TObject *)
{
    TDynIndex *p0 = Panes[0];
    if (DisplayMode != 0 || TickMode || !p0)
        return;
    const int days = p0->HistoryDayOffset, n = std::min(days + 1, 3);
    if (n == days || !MoreHistory)
        return;
    for (int i = 0; i < PaneCount && Panes[i]; ++i) {
        Panes[i]->HistoryDayOffset = n;
        Panes[i]->HistoryWanted = 1;
        Panes[i]->Compute();
    }
    MoreHistory = p0->HistoryDayOffset == n ? 1 : 0;
    RepaintChart(this, false);
}

// Goes forward one day, down to offset 0, where the panes stop wanting history. Moving forward
// always sets MoreHistory again.
void TRendForm::N14Click(TObject *)
{
    TDynIndex *p0 = Panes[0];
    if (DisplayMode != 0 || TickMode || !p0)
        return;
    const int days = p0->HistoryDayOffset, n = std::max(days - 1, 0);
    if (n == days)
        return;
    for (int i = 0; i < PaneCount && Panes[i]; ++i) {
        Panes[i]->HistoryDayOffset = n;
        Panes[i]->HistoryWanted = n != 0;
        Panes[i]->Compute();
    }
    MoreHistory = 1;
    RepaintChart(this, false);
}

// Handles only VC_INFO_WINDOW, answering 1; any other command returns 0.
int TRendForm::Command(int command, int)
{
    if (command != VC_INFO_WINDOW)
        return 0;
    N5Click(this);
    return 1;
}

void TRendForm::N5Click(TObject *Sender)
{
    TDrawView::N5Click(Sender);
    RepaintChart(Sender, true);
}

// Hides the switch item for the mode already shown, and hides the bars or detail item while that
// mode is up. In grid or bars mode, both switch items stay as the base left them.
void TRendForm::PopupMenu1Popup(TObject *Sender)
{
    TDrawView::PopupMenu1Popup(Sender);
    if (DisplayMode == 0) {
        if (TickMode)
            Tickfm->Visible = false;
        else
            Minfm->Visible = false;
    }
    Barfm->Visible = DisplayMode != 2;
    Detailfm->Visible = DisplayMode != 1;
}
