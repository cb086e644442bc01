// The page window: splitting, closing, maximising, dragging borders, replacing
// views with their history, and the frame's look-up of a pane's window.
#include <gtest/gtest.h>

#include "lumon/shell/MFrame.h"
#include "platform/forms/TEdit.h"
#include "tests/lumon/shell/PageFixture.h"

using namespace pagetest;
using namespace win;

namespace {

// Position and size of a pane in the page's client coordinates; the defaulted operator== and the
// printer below let EXPECT_EQ compare a whole pane geometry and print both sides when it fails.
struct Rect {
    int left, top, width, height;
    bool operator==(const Rect &) const = default;
};
std::ostream &operator<<(std::ostream &o, const Rect &r)
{
    return o << "(" << r.left << "," << r.top << " " << r.width << "x" << r.height << ")";
}
// Copies the four geometry properties of a pane, so a test can compare them with one Rect literal.
Rect PaneRect(TMultiViewChild *p) { return {p->Left, p->Top, p->Width, p->Height}; }

class PageWindowTest : public PageTest {
protected:
    // A full left-button drag. The first move steps one pixel toward the target and the second
    // jumps the rest of the way. That first step matters where the first move inserts a part and
    // the next one sizes it.
    void Drag(int x0, int y0, int x1, int y1)
    {
        page->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(x0, y0));
        // Each comparison pair gives -1, 0 or 1 on its axis. For example, a drag from (399,100) to
        // (950,100) first moves to (400,100), and one from (400,100) to (-300,100) first moves to
        // (399,100).
        page->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(x0 + (x1 > x0) - (x1 < x0), y0 + (y1 > y0) - (y1 < y0)));
        page->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(x1, y1));
        page->Perform(WM_LBUTTONUP, 0, At(x1, y1));
        // Lets posted messages run, so layout and repaint are done before the checks.
        Pump(30);
    }
};

TEST_F(PageWindowTest, SplitsHalveThePaneAndRefuseSmallOnes)
{
    Open(PAGE_NEW);
    ASSERT_EQ(PaneCount(), 1);
    EXPECT_EQ(Pane(0)->Attr.ViewType, VIEW_EMPTY);
    EXPECT_EQ(page->ActivePane, Pane(0));
    // The page is 800x600 and the pane keeps 2 pixels off each edge: 2 + 796 + 2 = 800.
    EXPECT_EQ(PaneRect(Pane(0)), (Rect{2, 2, 796, 596}));

    Command(WM_PANE_SPLIT_H, Pane(0));
    ASSERT_EQ(PaneCount(), 2);
    // A horizontal split leaves a 4-pixel gap between the halves: 2 + 396 + 4 + 396 + 2 = 800.
    EXPECT_EQ(PaneRect(Pane(0)), (Rect{2, 2, 396, 596}));
    EXPECT_EQ(PaneRect(Pane(1)), (Rect{402, 2, 396, 596}));
    EXPECT_EQ(page->ActivePane, Pane(1)) << "the new pane is activated";
    Command(WM_PANE_SPLIT_V, Pane(1));
    ASSERT_EQ(PaneCount(), 3);
    EXPECT_EQ(PaneRect(Pane(1)), (Rect{402, 2, 396, 296}));
    EXPECT_EQ(PaneRect(Pane(2)), (Rect{402, 302, 396, 296}));
    EXPECT_EQ(Pane(2)->Node->Kind, 4);
    EXPECT_EQ(Pane(1)->Node->Kind, 3);

    struct Case {
        int width, height;
        UINT command;
        bool splits;
    };
    // Sizes passed to Open are page sizes. A width of 199 refuses a horizontal split and 200
    // allows it; a height of 99 refuses a vertical split and 100 allows it.
    for (const Case &c : {Case{199, 300, WM_PANE_SPLIT_H, false}, Case{200, 300, WM_PANE_SPLIT_H, true},
                          Case{400, 99, WM_PANE_SPLIT_V, false}, Case{400, 100, WM_PANE_SPLIT_V, true}}) {
        // Traces width*1000+height, so the 199x300 case shows up as 199300.
        SCOPED_TRACE(c.width * 1000 + c.height);
        // Keeps the refusal's message box for ShownMessageBoxes to read back.
        RecordMessageBoxes(true);
        Open(PAGE_NEW, "", c.width, c.height);
        Command(c.command, Pane(0));
        EXPECT_EQ(PaneCount(), c.splits ? 2 : 1);
        auto boxes = ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), c.splits ? 0u : 1u);
        if (!c.splits) {
            EXPECT_EQ(boxes[0].text, "已有窗口太小, 无法切分.  ");
            EXPECT_EQ(boxes[0].caption, "提示");
            EXPECT_EQ(boxes[0].icon, UINT(MB_ICONERROR));
        }
    }
}

TEST_F(PageWindowTest, AClosedPanesSiblingTakesTheParentsPlace)
{
    Open(PAGE_NEW);
    Command(WM_PANE_SPLIT_H, Pane(0));
    TMultiViewChild *left = Pane(0), *right = Pane(1);
    Command(WM_PANE_SPLIT_V, right);
    TMultiViewChild *lower = Pane(2);
    // The cell the vertical split created. Its kind and ratio are kept, so the test can check they
    // pass to the surviving sibling.
    MVCS *rightCell = right->Node->Parent;
    ASSERT_EQ(rightCell->Kind, 2);
    ASSERT_FLOAT_EQ(rightCell->Ratio, 0.5f);

    Command(WM_PANE_CLOSE, right);
    ASSERT_EQ(PaneCount(), 2);
    EXPECT_EQ(lower->Node, rightCell) << "the sibling moved into the parent's cell";
    EXPECT_EQ(lower->Node->Kind, 2);
    EXPECT_FLOAT_EQ(lower->Node->Ratio, 0.5f);
    // The lower pane now fills the whole right half the split had given to its parent.
    EXPECT_EQ(PaneRect(lower), (Rect{402, 2, 396, 596}));
    EXPECT_EQ(page->ActivePane, lower);

    // A maximised pane and the last pane stay.
    Command(WM_PANE_MAXIMIZE, left);
    // Closing is ignored while the pane is maximised, so the count stays at 2.
    Command(WM_PANE_CLOSE, left);
    EXPECT_EQ(PaneCount(), 2);
    Command(WM_PANE_RESTORE, left);
    Command(WM_PANE_CLOSE, left);
    ASSERT_EQ(PaneCount(), 1);
    // The last pane refuses to close and grows back to the full page.
    Command(WM_PANE_CLOSE, lower);
    EXPECT_EQ(PaneCount(), 1);
    EXPECT_EQ(PaneRect(lower), (Rect{2, 2, 796, 596}));
    // A command about a pane that has left the page is dropped.
    Command(WM_PANE_SPLIT_H, left);
    EXPECT_EQ(PaneCount(), 1);
}

TEST_F(PageWindowTest, MaximisingSwapsPanesWithoutShowingTheOthers)
{
    Open(PAGE_NEW);
    Command(WM_PANE_SPLIT_H, Pane(0));
    Command(WM_PANE_SPLIT_V, Pane(1));
    TMultiViewChild *a = Pane(0), *b = Pane(1), *c = Pane(2);
    // Clears the frame's message counts, so the wait at the end counts only the subscriptions that
    // follow the restore.
    frame.window->counts.clear();

    Command(WM_PANE_MAXIMIZE, a);
    EXPECT_EQ(page->MaximizedPane, a);
    EXPECT_EQ(PaneRect(a), (Rect{2, 2, 796, 596}));
    EXPECT_FALSE(b->Visible);
    EXPECT_FALSE(c->Visible);
    // Kind 1 is the maximise button and kind 2 the restore button, as the swap below shows.
    EXPECT_EQ(a->CmdBox->Kinds[0], 2) << "the maximise button became a restore button";
    EXPECT_EQ(page->ActivePane, a);

    // Maximising b while a is maximised swaps the two directly. a loses its maximised flag and its
    // button kind without the hidden panes being shown.
    Command(WM_PANE_MAXIMIZE, b);
    EXPECT_EQ(page->MaximizedPane, b);
    EXPECT_FALSE(a->Visible);
    EXPECT_FALSE(c->Visible);
    EXPECT_TRUE(b->Visible);
    EXPECT_EQ(a->Maximized, 0);
    EXPECT_EQ(a->CmdBox->Kinds[0], 1);
    EXPECT_EQ(b->CmdBox->Kinds[0], 2);

    Command(WM_PANE_RESTORE, b);
    EXPECT_EQ(page->MaximizedPane, nullptr);
    EXPECT_TRUE(a->Visible && b->Visible && c->Visible);
    // b gets back the upper-right rectangle it had before the maximise.
    EXPECT_EQ(PaneRect(b), (Rect{402, 2, 396, 296}));
    // The panes shown again ask for their data through posted messages.
    EXPECT_TRUE(PumpUntil([&] { return frame.window->counts[WM_SUBSCRIBE_VIEWS] >= 3; }));
}

TEST_F(PageWindowTest, DraggedBordersStopAtTheMinimumOfTheShrinkingPart)
{
    struct Case {
        const char *what;
        UINT split, secondSplit;  // the second split divides the right or lower part
        int x0, y0, x1, y1;
        Rect first;
    };
    // Worked limits on the 800-wide page. In "one pane across", the first pane stops at 696,
    // leaving 800-2-696-4-2 = 96 for the right pane. With two panes across, the right part needs
    // 96+4+96 = 196, so the first pane stops at 596. A stacked right part needs only one width, so
    // it stays at 696. Going down, the lower pane keeps 600-2-546-4-2 = 46. Going left, the first
    // pane stops at 96. A 50-pixel move turns 396 into 446.
    const Case cases[] = {
        {"one pane across", WM_PANE_SPLIT_H, 0, 399, 100, 950, 100, {2, 2, 696, 596}},
        {"two panes across", WM_PANE_SPLIT_H, WM_PANE_SPLIT_H, 399, 100, 950, 100, {2, 2, 596, 596}},
        {"two panes stacked", WM_PANE_SPLIT_H, WM_PANE_SPLIT_V, 399, 100, 950, 100, {2, 2, 696, 596}},
        {"one pane down", WM_PANE_SPLIT_V, 0, 100, 299, 100, 700, {2, 2, 796, 546}},
        {"to the left", WM_PANE_SPLIT_H, 0, 400, 100, -300, 100, {2, 2, 96, 596}},
        {"a small move", WM_PANE_SPLIT_H, 0, 399, 100, 449, 100, {2, 2, 446, 596}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Open(PAGE_NEW);
        Command(c.split, Pane(0));
        if (c.secondSplit)
            Command(c.secondSplit, Pane(1));
        Drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(PaneRect(Pane(0)), c.first);
        // After the button-up the drag state is cleared and the guide overlay is hidden.
        EXPECT_EQ(page->Dragging, 0);
        EXPECT_FALSE(TMultiViewMain::Overlay->Visible);
    }
}

TEST_F(PageWindowTest, DraggingAPageBorderInwardAddsAPane)
{
    struct Case {
        int width, edgeX, toX, edgeY, toY;
        int panes;
        const char *what;
    };
    // Edge presses at x 0 or 799, or at y 0, start a drag with Dragging 1. On the 1200-wide page,
    // a 1-pixel move is under 1/1000 of the width (1.2) and adds nothing, while 2 pixels adds a
    // pane. A drag with no move or an outward move adds nothing either.
    const Case cases[] = {
        {800, 0, 150, 300, 300, 2, "left border"},
        {800, 799, 700, 300, 300, 2, "right border"},
        {800, 400, 400, 0, 120, 2, "top border"},
        {1200, 0, 1, 300, 300, 1, "less than 1/1000 of the width"},
        {1200, 0, 2, 300, 300, 2, "2/1000 of the width"},
        {800, 0, 0, 300, 300, 1, "no move"},
        {800, 0, -20, 300, 300, 1, "outward"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Open(PAGE_NEW, "", c.width, 600);
        page->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(c.edgeX, c.edgeY));
        ASSERT_EQ(page->Dragging, 1);
        // The first move inserts the part, the next sizes it.
        int midX = c.edgeX + (c.toX > c.edgeX ? 1 : (c.toX < c.edgeX ? -1 : 0));
        int midY = c.edgeY + (c.toY > c.edgeY ? 1 : (c.toY < c.edgeY ? -1 : 0));
        page->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(midX, midY));
        page->Perform(WM_MOUSEMOVE, MK_LBUTTON, At(c.toX, c.toY));
        page->Perform(WM_LBUTTONUP, 0, At(c.toX, c.toY));
        Pump(30);
        EXPECT_EQ(PaneCount(), c.panes);
    }
    Open(PAGE_NEW);
    Drag(0, 300, 150, 300);
    ASSERT_EQ(PaneCount(), 2);
    // The inserted pane spans from the page margin to 150 minus the 4-pixel gap (2 + 146 = 148).
    // The old pane starts at 152 and keeps 800-2-152 = 646.
    EXPECT_EQ(PaneRect(Pane(1)), (Rect{2, 2, 146, 596})) << "the new pane on the left";
    EXPECT_EQ(PaneRect(Pane(0)), (Rect{152, 2, 646, 596}));
}

TEST_F(PageWindowTest, HistoryKeepsTwentyViewsAndGoesBack)
{
    Open(PAGE_NEW);
    TMultiViewChild *pane = Pane(0);
    // Back on an empty history: a quote list once, then nothing.
    Command(WM_PANE_BACK, pane);
    ASSERT_EQ(PaneCount(), 1);
    pane = Pane(0);
    EXPECT_EQ(pane->Attr.ViewType, VIEW_REPORT);
    EXPECT_EQ(pane->History->GetCount(), 0);
    Command(WM_PANE_BACK, pane);
    EXPECT_EQ(Pane(0), pane);

    // Quote list -> K-line -> back: the quote list with its stock.
    pane->Attr.Stock = MakeStockId(1, 2, 30);
    // The replacement K-line view takes over the quote list's Serial and stock, and pushes the
    // quote list onto its history.
    const int serial = pane->Serial;
    Command(WM_PANE_KLINE, pane);
    TMultiViewChild *chart = Pane(0);
    EXPECT_EQ(chart->Attr.ViewType, VIEW_KLINE);
    EXPECT_EQ(uint32_t(chart->Attr.Stock), MakeStockId(1, 2, 30));
    EXPECT_EQ(chart->Serial, serial);
    ASSERT_EQ(chart->History->GetCount(), 1);
    chart->Attr.Stock = MakeStockId(1, 2, 44);
    Command(WM_PANE_BACK, chart);
    EXPECT_EQ(Pane(0)->Attr.ViewType, VIEW_REPORT);
    EXPECT_EQ(uint32_t(Pane(0)->Attr.Stock), MakeStockId(1, 2, 44)) << "same market: the current stock";
    EXPECT_EQ(Pane(0)->History->GetCount(), 0);

    // A full history drops its five oldest entries.
    EArray<VIEW_ATTR> *history = Pane(0)->History;
    // Fills the history to 20 with the marker types 0x3000..0x3013, so the order left after
    // trimming can be read.
    for (int i = 0; i < 20; ++i) {
        VIEW_ATTR a{};
        a.ViewType = uint16_t(0x3000 + i);
        history->Add(a);
    }
    // Adding to the full list of 20 first drops five oldest entries, leaving 0x3005..0x3013 (15).
    // The replaced quote list then goes on the end, making 16.
    Command(WM_PANE_NEWS, Pane(0));
    ASSERT_EQ(history->GetCount(), 16);
    EXPECT_EQ(history->GetAt(0).ViewType, 0x3005);
    EXPECT_EQ(history->GetAt(15).ViewType, VIEW_REPORT);
    // The newest earlier entry of the same type leaves before the old view is added.
    Command(WM_PANE_REPORT, Pane(0));
    Command(WM_PANE_NEWS, Pane(0));
    int reports = 0;
    for (int i = 0; i < history->GetCount(); ++i)
        reports += history->GetAt(i).ViewType == VIEW_REPORT;
    EXPECT_EQ(reports, 1);
}

TEST_F(PageWindowTest, LinkedPanesShowTheStockAndTheSearchPrefersTheActivePane)
{
    Open(PAGE_NEW);
    Command(WM_PANE_SPLIT_H, Pane(0));
    // A replacing view joins the pane list at its end.
    MVCS *left = Pane(0)->Node, *right = Pane(1)->Node;
    // Each replaced view goes to the end of the list. After left becomes [right, chart] and right
    // becomes [chart, text], the chart is Pane(0).
    Command(WM_PANE_KLINE, left->Pane);
    Command(WM_PANE_TEXT, right->Pane);
    auto *chart = dynamic_cast<TestView *>(left->Pane);
    auto *text = dynamic_cast<TestView *>(right->Pane);
    ASSERT_TRUE(chart && text);
    ASSERT_EQ(Pane(0), chart);
    VIEW_ATTR attr;
    InitViewAttr(VIEW_KLINE, &attr);
    attr.Stock = MakeStockId(0, 1, 5);
    // The call reports false while no pane has Link set.
    EXPECT_FALSE(page->ShowStockInLinkedPanes(0, &attr)) << "no linked pane";
    chart->Link = 1;
    EXPECT_TRUE(page->ShowStockInLinkedPanes(0, &attr));
    text->Link = 1;
    EXPECT_FALSE(page->ShowStockInLinkedPanes(0, &attr)) << "the last notified pane is a company text";
    // chart was linked for both successful calls, so it was notified twice.
    ASSERT_EQ(chart->notified.size(), 2u);
    EXPECT_EQ(chart->notified[0], std::make_pair(1, int(attr.Stock)));

    EXPECT_EQ(page->FindPaneByType(VIEW_KLINE, 1), chart);
    chart->Link = 0;
    EXPECT_EQ(page->FindPaneByType(VIEW_KLINE, 0), nullptr);
    EXPECT_EQ(page->FindPaneByType(VIEW_TEXT, 0), text);
}

TEST_F(PageWindowTest, APaneMadeActiveLeavesTheKeyboardWithTheControlInItThatHasIt)
{
    Open(PAGE_NEW);
    Command(WM_PANE_SPLIT_H, Pane(0));
    ASSERT_EQ(PaneCount(), 2);
    TMultiViewChild *other = Pane(0) == page->ActivePane ? Pane(1) : Pane(0);
    // A control of the inactive pane took the keyboard (a click into the quote
    // list's grid does so before the click activates the pane).
    auto *box = new TEdit(other);
    box->Parent = other;
    box->SetBounds(5, 5, 80, 20);
    // Brings the host to the front before moving the keyboard focus into the edit box, then waits
    // until the focus has really arrived.
    SetForegroundWindow(host->Handle);
    SetFocus(box->Handle);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == box->Handle; }));
    // Activating the pane must leave the focus in its own edit control rather than take it back to
    // the pane window.
    other->Activate();
    Pump(30);
    EXPECT_EQ(page->ActivePane, other);
    EXPECT_EQ(GetFocus(), box->Handle) << "the pane took the keyboard from its own control";
}

TEST_F(PageWindowTest, APaneHandlesItsFirstShowOnce)
{
    Open(PAGE_NEW);
    Command(WM_PANE_REPORT, Pane(0));
    auto *view = static_cast<TestView *>(Pane(0));
    // Waits for the first paint, then lets the page's own first-show message finish before the
    // counts are cleared.
    PumpUntil([&] { return view->Drawn != 0; });
    Pump(50);
    frame.window->counts.clear();
    PostMessageA(view->Handle, WM_PANE_FIRST_SHOW, 0, 0);
    PostMessageA(view->Handle, WM_PANE_FIRST_SHOW, 0, 0);
    Pump(50);
    // reloads is never reset, so 1 means the two extra posted messages added no reload.
    EXPECT_EQ(view->reloads, 1);
    EXPECT_EQ(frame.window->counts[WM_SUBSCRIBE_VIEWS], 0) << "a shown pane answers no further 2546";

    // A fresh pane: two 2546 (the page's and one more) give one reload and one 2626.
    frame.window->counts.clear();
    Command(WM_PANE_NEWS, view);
    auto *news = static_cast<TestView *>(Pane(0));
    PostMessageA(news->Handle, WM_PANE_FIRST_SHOW, 0, 0);
    // Waits for both effects, then pumps further so a second reload or a second subscription would
    // be caught.
    PumpUntil([&] { return news->reloads >= 1 && frame.window->counts[WM_SUBSCRIBE_VIEWS] >= 1; });
    Pump(50);
    EXPECT_EQ(news->reloads, 1);
    EXPECT_EQ(frame.window->counts[WM_SUBSCRIBE_VIEWS], 1);
}

TEST_F(PageWindowTest, TheFrameFindsTheWindowOfTheRequestingPane)
{
    // A separate frame with its own page, made current so FindPaneWindow searches its panes.
    auto *mainFrame = new TMFrame(nullptr);
    mainFrame->StartAborted = 1;
    mainFrame->SetBounds(0, 0, 800, 600);
    auto *p = new TMultiViewMain(mainFrame, PAGE_NEW, "");
    p->SetBounds(0, 0, 800, 600);
    p->AfterConstruction();
    mainFrame->CurrentPage = p;
    TMultiViewChild *first = p->Panes->GetAt(0);
    // Sends the split straight to the page, with the pane pointer in LPARAM.
    p->Perform(WM_PANE_SPLIT_H, 0, reinterpret_cast<LPARAM>(first));
    ASSERT_EQ(p->Panes->GetCount(), 2);
    TMultiViewChild *second = p->Panes->GetAt(1);
    EXPECT_EQ(mainFrame->FindPaneWindow(second), second->Handle);
    EXPECT_EQ(mainFrame->FindPaneWindow(first), first->Handle);
    // A pointer that is not a pane of the current page gives a null window.
    EXPECT_EQ(mainFrame->FindPaneWindow(&frame), HWND(0));
    p->ClosePane(second);
    EXPECT_EQ(mainFrame->FindPaneWindow(second), HWND(0)) << "the pane has left the page";
    delete mainFrame;
    // Points the global MFrame back at the fixture's frame after mainFrame is deleted.
    MFrame = &frame;
}

} // namespace
