// The K-line chart's keyboard: the cursor bar and the cross-hair, scrolling and
// zooming every pane together (the first pane is the reference), the period,
// paging through stocks, the ex-rights mode, the info grid and the quote block.
#include <algorithm>

#include "lumon/core/Alarm.h"
#include "lumon/core/UtilData.h"
#include "lumon/formula/TIndex.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/MFrame.h"
#include "lumon/views/TLine.h"
#include "lumon/views/Techfm.h"
#include "platform/forms/TDrawGrid.h"
#include "platform/forms/TPanel.h"
#include "platform/win/Cursor.h"
#include "platform/win/Messages.h"

using namespace win;

namespace {

// Keys whose key-down goes on to type a character: digits, letters, the signs
// of the main block and the number pad's digits and signs.
bool TypesCharacter(WORD key)
{
    // The number pad range runs from VK_NUMPAD0 to VK_DIVIDE, so it also takes the pad's multiply,
    // add, separator, subtract, decimal and divide keys. The two OEM ranges cover the punctuation
    // keys of the main block.
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= VK_NUMPAD0 && key <= VK_DIVIDE) ||
           (key >= VK_OEM_1 && key <= VK_OEM_3) || (key >= VK_OEM_4 && key <= VK_OEM_7);
}

} // namespace

// Codes run from 0 to 12, but 0 is never returned. Forward from 2 with Cycmins 0 gives 3, then 4.
// Forward from 11 with Cycdays 0 gives 12, then 1. Forward from 12 wraps through 0 to 1. Backward
// from 4 with Cycmins 0 gives 2. Backward from 1 gives 12, or 11 when Cycdays is not positive.
int TTechForm::StepPeriod(int code, bool forward)
{
    // A free period without a usable size (0, or a negative number from the
    // settings file) is skipped.
    if (forward) {
        code = (code + 1) % 13;
        if (code == 3 && Cycmins <= 0)
            code = 4;
        if (code == 12 && Cycdays <= 0)
            code = 1;
        if (code == 0)
            code = 1;
    } else {
        code -= 1;
        if (code == 3 && Cycmins <= 0)
            code = 2;
        if (code < 1)
            code = Cycdays <= 0 ? 11 : 12;
    }
    return code;
}

// The keyboard cursor, Panel2 and cross mode go on together. The cross-hair is drawn at the last
// mouse position only when it is not already up, so repeated arrow keys leave it as it is.
void TTechForm::SwitchKeyCursorOn()
{
    KeyCursor = 1;
    Panel2->Visible = true;
    CrossMode = 1;
    if (!CrossShown) {
        DrawCrossHair(0, MousePos.x, MousePos.y, true);
        CrossShown = 1;
    }
}

// Moves the system pointer onto CursorBar's bar in the first pane. RecordToPoint gives the bar's
// x, the pointer keeps the y of the last mouse position, and the client point is turned into
// screen coordinates for SetCursorPos. It does nothing while CursorBar is below 0.
void TTechForm::MovePointerToBar()
{
    TIndex *f = Panes[0];
    if (!f || CursorBar < 0)
        return;
    int x = 0, y = 0, index = CursorBar;
    f->RecordToPoint(x, y, index);
    const TPoint p = ClientToScreen(TPoint(x, MousePos.y));
    SetCursorPos(p.x, p.y);
}

void TTechForm::FormKeyDown(TObject *, WORD &Key, TShiftState Shift)
{
    // Panes is walked no further than MaxChartObjects, even when Attr.ItemCount is larger.
    // eachPane skips empty slots.
    const int count = std::min<int>(Attr.ItemCount, MaxChartObjects);
    auto eachPane = [&](auto fn) {
        for (int i = 0; i < count; ++i)
            if (Panes[i])
                fn(Panes[i]);
    };
    // The first pane decides whether a scroll is possible and how far it goes. Every pane is then
    // moved by its own amount.
    TIndex *f = Panes[0];
    bool repaint = false;

    // 1. The info grid takes only Esc.
    if (DrawGrid1->Visible) {
        // While the info grid is shown, any other key returns with Key untouched. Esc hides the
        // grid, clears the flag bit that ShowInfoGrid set, cuts the grid back to two rows and
        // gives the focus back to the chart.
        if (Key == VK_ESCAPE) {
            DrawGrid1->Visible = false;
            Attr.Flags &= ~(1u << 29);
            DrawGrid1->RowCount = 2;
            if (HandleAllocated() && Visible)
                SetFocus();
            RepaintChart(this, false);
            Key = 0;
        }
        return;
    }

    // With Capacity 80 and FirstVisible 100, a full page gives 20. With FirstVisible 30, both a
    // full step (80) and a half step (40) would pass bar 0, so every pane recomputes and starts at
    // 0.
    auto pageBack = [&](bool half) {
        if (!f)
            return;
        const int step = half ? f->Capacity / 2 : f->Capacity;
        // Before the first bar: the panes load older bars and start at bar 0.
        f->ForceReload = f->FirstVisible - step < 0;
        if (!f->ForceReload) {
            if (f->FirstVisible != 0)
                eachPane([&](TIndex *p) { p->FirstVisible -= half ? p->Capacity / 2 : p->Capacity; });
        } else {
            eachPane([](TIndex *p) {
                p->Compute();
                p->FirstVisible = 0;
            });
        }
        repaint = true;
    };
    // Paging forward is refused while the first pane shows fewer bars than it can hold.
    auto pageForward = [&](bool half) {
        if (!f || f->VisibleCount != f->Capacity)
            return;
        eachPane([&](TIndex *p) { p->FirstVisible += half ? p->Capacity / 2 : p->Capacity; });
        repaint = true;
    };
    // Unlike SetPeriod, no number is asked for: a free period is taken with its stored size or
    // skipped. The stored code is clamped to 0..12 first, so a stray value still steps from a
    // valid code.
    auto stepPeriod = [&](bool forward) {
        const int code = StepPeriod(std::clamp<int>(Attr.Param, 0, 12), forward);
        Attr.Param = code;
        Period = code;
        ResetObjects(code);
        SyncPeriodButton();
        repaint = true;
    };

    // 2. Ctrl.
    if (Shift.Contains(ssCtrl)) {
        // Every Ctrl key ends here with Key cleared, whether it is handled or not. Ctrl+F8 steps
        // the period back.
        switch (Key) {
        case VK_HOME:
            if (f && f->FirstVisible != 0) {
                eachPane([](TIndex *p) { p->FirstVisible = 0; });
                repaint = true;
            }
            break;
        case VK_END:
            if (f && f->VisibleCount == f->Capacity) {
                // The panes are flagged to show their last bars rather than being given a new
                // first bar.
                eachPane([](TIndex *p) { p->ScrollToEnd = 1; });
                repaint = true;
            }
            break;
        case VK_LEFT:
            pageBack(false);
            break;
        case VK_RIGHT:
            pageForward(false);
            break;
        case VK_F1:
            if (TMFrame *frame = MainFrame())
                frame->RunHelpProgram();
            break;
        case VK_F8:
            stepPeriod(false);
            break;
        default:
            break;
        }
        Key = 0;
        if (repaint)
            RepaintChart(this, false);
        return;
    }
    // 3. Shift: half pages.
    if (Shift.Contains(ssShift)) {
        switch (Key) {
        case VK_LEFT:
            pageBack(true);
            break;
        case VK_RIGHT:
            pageForward(true);
            break;
        case VK_F1:
            if (TMFrame *frame = MainFrame())
                frame->RunHelpProgram();
            break;
        default:
            // The key-down is the chart's, the character it types is not: a
            // capital letter or a shifted sign still reaches the keyboard
            // wizard (and '*' the chart's own character handler).
            if (TypesCharacter(Key))
                return;
            break;
        }
        // Handled Shift keys, and Shift keys that type nothing, end here with Key cleared.
        Key = 0;
        if (repaint)
            RepaintChart(this, false);
        return;
    }

    // 4. Plain keys (Alt may be held).
    const bool alt = Shift.Contains(ssAlt);
    // The pane's width less a sixteenth is what the bars may fill: 800 pixels give 750.
    const int usable = (PaneRects[0].right - PaneRects[0].left) * 15 / 16;
    switch (Key) {
    case VK_UP:
        // Zooming in keeps the right edge. With 750 usable pixels and a new width of 5 plus a gap
        // of 1, 125 bars fit. If 150 were visible, every pane's first bar moves 25 to the right. A
        // pane already showing its last record, judged before the shift, is flagged to stay at the
        // end.
        if (ZoomLevel < MaxZoomLevel && f) {
            ++ZoomLevel;
            const double fit = usable / double(ZoomWidths[ZoomLevel] + ZoomGaps[ZoomLevel]);
            const int shift = int(f->VisibleCount - fit);
            eachPane([&](TIndex *p) {
                p->ScrollToEnd = p->FirstVisible + p->VisibleCount >= p->RecordCount;
                p->BarWidth = ZoomWidths[ZoomLevel];
                p->BarGap = ZoomGaps[ZoomLevel];
                p->FirstVisible += shift;
            });
            repaint = true;
        }
        Key = 0;
        break;
    case VK_DOWN:
        // Zooming out with 750 pixels and width 2 plus gap 1 fits 250 bars. With fewer than 250
        // records, the first pane asks for a reload and every pane recomputes at the end.
        // Otherwise the panes stay at the end only when the wider view would reach past the last
        // record.
        if (ZoomLevel > 0 && f) {
            --ZoomLevel;
            const int fit = int(usable / double(ZoomWidths[ZoomLevel] + ZoomGaps[ZoomLevel]));
            f->ForceReload = f->RecordCount < fit;
            if (f->ForceReload) {
                eachPane([](TIndex *p) {
                    p->Compute();
                    p->ScrollToEnd = 1;
                });
            } else if (f->FirstVisible + fit >= f->RecordCount) {
                eachPane([](TIndex *p) { p->ScrollToEnd = 1; });
            }
            eachPane([&](TIndex *p) {
                p->BarWidth = ZoomWidths[ZoomLevel];
                p->BarGap = ZoomGaps[ZoomLevel];
            });
            repaint = true;
        }
        Key = 0;
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        if (!f)
            return;
        SwitchKeyCursorOn();
        const bool left = Key == VK_LEFT;
        bool stepped = false;
        // The cursor steps one bar while it stays inside the view and, going right, below the last
        // record.
        if (left && CursorBar > f->FirstVisible) {
            --CursorBar;
            stepped = true;
        } else if (!left && CursorBar > 0 && CursorBar < f->RecordCount - 1 &&
                   CursorBar < f->FirstVisible + f->Capacity - 1) {
            ++CursorBar;
            stepped = true;
        }
        // At the edge of the view the cursor goes to the last visible bar. Only when the pointer
        // is at or left of that bar's x does the view scroll one bar in the key's direction, with
        // the cursor landing on the first or last slot. At either end of the records it returns
        // with Key untouched and the pointer unmoved.
        if (!stepped) {
            POINT screen{0, 0};
            GetCursorPos(&screen);
            const TPoint pointer = ScreenToClient(TPoint(screen.x, screen.y));
            CursorBar = f->FirstVisible + f->VisibleCount - 1;
            int x = 0, y = 0, index = CursorBar;
            f->RecordToPoint(x, y, index);
            if (pointer.x <= x) {
                if (left) {
                    if (f->FirstVisible <= 0)
                        return;
                    eachPane([](TIndex *p) { p->FirstVisible -= 1; });
                    CursorBar = f->FirstVisible;
                } else {
                    if (f->FirstVisible + f->Capacity >= f->RecordCount)
                        return;
                    eachPane([](TIndex *p) { p->FirstVisible += 1; });
                    CursorBar = f->FirstVisible + f->Capacity - 1;
                }
                RepaintChart(this, false);
            }
        }
        // The quote block follows the cursor bar, and the pointer is moved onto it.
        ShowQuoteBlock(CursorBar);
        MovePointerToBar();
        Key = 0;
        return;
    }
    case VK_HOME:
    case VK_END: {
        if (!f)
            return;
        SwitchKeyCursorOn();
        // Home looks up the bar at the pane's left edge and End the one at its last pixel. When
        // XToRecord finds no bar there (below 0), the cursor and pointer stay where they are.
        int x = Key == VK_HOME ? 0 : PaneRects[0].right - 1;
        const int bar = f->XToRecord(x, true);
        if (bar >= 0) {
            CursorBar = bar;
            ShowQuoteBlock(CursorBar);
            const TPoint p = ClientToScreen(TPoint(x, MousePos.y));
            SetCursorPos(p.x, p.y);
        }
        Key = 0;
        return;
    }
    case VK_RETURN:
        Panel2->Visible = !Panel2->Visible;
        // Enter toggles the panel and cross mode together. The keyboard cursor stays on only if it
        // was on and the panel is now shown.
        KeyCursor = KeyCursor && Panel2->Visible;
        CrossMode = Panel2->Visible;
        if (Panel2->Visible) {
            if (!CrossShown) {
                DrawCrossHair(0, MousePos.x, MousePos.y, true);
                CrossShown = 1;
            }
        } else {
            EraseCrossHair(0);
        }
        Key = 0;
        return;
    case VK_PRIOR:
    case VK_NEXT: {
        // Page Up and Page Down change the stock. With a browse list the index wraps: with 5
        // stocks, index 0 and Page Up give 4, and index 4 and Page Down give 0. The chosen stock
        // is then sent out with the block id.
        PageKeysActive = 1;
        const bool next = Key == VK_NEXT;
        StockId stock = Attr.Stock;
        TBrowseList *list = BrowseList ? FindBrowseList(BrowseList) : nullptr;
        // A list without stocks steps through the block as no list does.
        if (list && !list->Stocks.empty()) {
            const int n = int(list->Stocks.size());
            BrowseIndex = next ? (BrowseIndex + 1) % n : (BrowseIndex - 1 + n) % n;
            BrowseIndex = std::clamp(BrowseIndex, 0, n - 1);
            stock = list->Stocks[size_t(BrowseIndex)];
            BrowseMoved = 1;
            ::BrowseIndex(Attr) = BrowseIndex;
        } else {
            // Without a list, this takes the block's previous or next stock relative to the
            // chart's own.
            stock = next ? NextStockInBlock(Attr.BlockId, Attr.Stock) : PrevStockInBlock(Attr.BlockId, Attr.Stock);
        }
        Notify(kShowStock, int32_t(stock), Attr.BlockId, 0);
        Key = 0;
        return;
    }
    case VK_F8:
        stepPeriod(true);
        Key = 0;
        break;
    case VK_ESCAPE:
        // Esc leaves cross mode first. Only when the panel is hidden does it ask the page to go
        // back.
        if (Panel2->Visible) {
            EndCross();
        } else {
            PostToPage(WM_PANE_BACK);
        }
        Key = 0;
        return;
    case 'Z':
    case VK_F11:
        // Without Alt these keys return with Key untouched, so they can still type a character.
        if (!alt)
            return;
        // The chart's stock into a block of the user's choice.
        AddStockToBlock(this, Attr.Stock);
        Key = 0;
        return;
    case 'W':
    case VK_F10:
        if (!alt)
            return;
        // The weight mode cycles 0, 1, 2, 3, 0 from the first pane's value and is set on every
        // pane before the data is reloaded.
        if (count >= 1 && f) {
            const int mode = (f->WeightMode + 1) % 4;
            eachPane([&](TIndex *p) { p->WeightMode = mode; });
            ReloadChart(true);
            repaint = true;
        }
        Key = 0;
        break;
    case VK_DELETE: {
        // Delete first runs the same erase as the menu. Then, in mouse state 6 or 3, it removes
        // every drawn line under the pointer.
        EraseIdxClick(this);
        POINT screen{0, 0};
        GetCursorPos(&screen);
        const TPoint pointer = ScreenToClient(TPoint(screen.x, screen.y));
        HitPoint = POINT{pointer.x, pointer.y};
        if (MouseState == 6 || MouseState == 3) {
            // After a deletion the index is not advanced, so whatever line is then at that index
            // is tested too. The lines are saved after each deletion, and the selection is set to
            // LineCount.
            for (int i = 0; i < LineStore.LineCount;) {
                TLine *line = LineStore.Lines[i];
                POINT at = HitPoint;
                if (line && line->HitTest(at) != -1) {
                    LineStore.SelLine = i;
                    LineStore.DeleteSelectedLine();
                    LineStore.SaveDrawnLines(Panes, count);
                    LineStore.SelLine = LineStore.LineCount;
                    ZoomBoxArmed = 0;
                    LineStore.LineEditState = 0;
                    RepaintChart(this, false);
                    continue;
                }
                ++i;
            }
        }
        Key = 0;
        return;
    }
    case VK_F1:
        // With no objects F1 returns with Key untouched. Otherwise cross mode ends before the grid
        // opens.
        if (count < 1)
            return;
        if (Panel2->Visible)
            EndCross();
        ShowInfoGrid();
        Key = 0;
        break;
    default:
        // Other plain keys return with Key untouched.
        return;
    }
    if (repaint)
        RepaintChart(this, false);
}

// Sets the flag bit that the grid's Esc clears, and gives the grid the focus when the form can
// take it, so keys go to the grid.
void TTechForm::ShowInfoGrid()
{
    DrawGrid1->Visible = true;
    DrawGrid1->BringToFront();
    if (HandleAllocated() && Visible)
        DrawGrid1->SetFocus();
    Attr.Flags |= 1u << 29;
    RepaintChart(this, false);
}
