// The K-line chart in a page of the frame: its layout and picture, its data and
// notifications, keys, menu commands, quote block and mouse.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "lumon/core/Alarm.h"
#include "lumon/core/PackedDateTime.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/EToolTip.h"
#include "lumon/core/UtilData.h"
#include "lumon/formula/IndexDefs.h"
#include "lumon/formula/IndexSupport.h"
#include "lumon/shell/EditBlock.h"
#include "lumon/shell/InputNumber.h"
#include "lumon/shell/SelStockDlg.h"
#include "lumon/shell/SelWrap.h"
#include "lumon/shell/SmartKB.h"
#include "lumon/shell/BrowseList.h"
#include "lumon/shell/MVCmdBox.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TComboBox.h"
#include "platform/forms/TDrawGrid.h"
#include "platform/forms/TEdit.h"
#include "platform/forms/TRadioButton.h"
#include "platform/forms/TLabel.h"
#include "platform/forms/TListBox.h"
#include "platform/forms/TMenuItem.h"
#include "platform/forms/TPanel.h"
#include "platform/forms/TToolButton.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/gdi/TCanvas.h"
#include "platform/win/Cursor.h"
#include "platform/win/Profile.h"
#include "lumon/views/TLine.h"
#include "platform/win/TIniFile.h"
#include "lumon/views/Setpara.h"
#include "tests/support/WindowAt.h"
#include "tests/lumon/views/KLineFixture.h"
#include "tests/support/FormOfWindow.h"
#include "tests/support/ModalScript.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/Patience.h"
#include "tests/support/PumpEvents.h"
#include "tests/support/QtInput.h"

using namespace win;
using namespace klinefixture;

namespace {

std::string Caption(TLabel *label) { return AnsiString(label->Caption).c_str(); }

// The height of area i as the layout makes it from the weights.
int ExpectedHeight(TTechForm *c, int i, const int *weights)
{
    int divisor = 0;
    for (int k = 0; k < c->PaneCount; ++k)
        divisor += weights[k];
    const int room = c->ClientHeight - c->ChartTop - 2 - c->DateAxisHeight - c->PaneCount;
    return room * weights[i] / divisor;
}

TEST_F(KLineTest, ThePanesBoxLiesOverTheQuotePanelAndTheGrid)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"), 900, 600);
    ASSERT_NE(chart, nullptr);
    TMVCmdBox *box = chart->TMultiViewChild::CmdBox;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(testsupport::WindowAt(chart->Handle, testsupport::CentreIn(box->m_hWnd, chart->Handle)), box->m_hWnd);
}

TEST_F(KLineTest, LayoutPanesByWeights)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"), 900, 600);
    ASSERT_NE(chart, nullptr);
    const int defaults[6] = {7, 2, 2, 2, 2, 2};
    for (int panes = 1; panes <= 6; ++panes) {
        chart->SetPaneCount(panes);
        ASSERT_EQ(chart->PaneCount, panes);
        EXPECT_EQ(chart->ChartTop, ThemeFontHeight(1) + 6);
        EXPECT_EQ(chart->ChartRight, 900 - chart->AxisWidth - 1 - (chart->Panel1->Visible ? chart->Panel1->Width : 0));
        EXPECT_EQ(chart->PaneRects[0].top, chart->ChartTop);
        EXPECT_EQ(chart->PaneRects[panes - 1].bottom, chart->ChartBottom - 1);
        for (int i = 1; i < panes; ++i) {
            EXPECT_EQ(chart->PaneRects[i].bottom - chart->PaneRects[i].top, ExpectedHeight(chart, i, defaults))
                << panes << " panes, area " << i;
            EXPECT_EQ(chart->AxisRects[i].left, chart->ChartRight + 1);
            EXPECT_EQ(chart->AxisRects[i].top, chart->PaneRects[i].top);
        }
    }
    // Two panes, the first dragged to one pixel: the next layout splits 7:2 again.
    chart->SetPaneCount(2);
    const RECT fresh = chart->PaneRects[1];
    chart->PaneRects[0].bottom = chart->PaneRects[0].top;
    chart->LayoutPanes();
    EXPECT_EQ(chart->PaneRects[1].top, fresh.top);
    EXPECT_EQ(chart->PaneRects[1].bottom, fresh.bottom);
    // Kept proportions otherwise; heights that sum to nothing fall back too.
    chart->PaneRects[0].bottom = chart->PaneRects[0].top + 99;
    chart->PaneRects[1].top = 0;
    chart->PaneRects[1].bottom = 99;
    chart->LayoutPanes();
    EXPECT_NEAR(chart->PaneRects[0].bottom - chart->PaneRects[0].top, chart->PaneRects[1].bottom - chart->PaneRects[1].top,
                3);
    chart->SetPaneCount(1);
    chart->PaneRects[0] = RECT{1, 0, 10, -5};
    chart->LayoutPanes();
    EXPECT_EQ(chart->PaneRects[0].top, chart->ChartTop);
    EXPECT_GT(chart->PaneRects[0].bottom, chart->PaneRects[0].top);

    // With the quote panel the chart area gives way to it.
    chart->Panel1->Visible = true;
    chart->LayoutPanes();
    EXPECT_EQ(chart->ChartRight, 900 - chart->AxisWidth - 1 - chart->Panel1->Width);
    chart->Panel1->Visible = false;
    chart->LayoutPanes();
    EXPECT_EQ(chart->ChartRight, 900 - chart->AxisWidth - 1);

    // A window lower than the title row: no title row, no title.
    chart->SetBounds(chart->Left, chart->Top, 900, 10);
    chart->LayoutPanes();
    EXPECT_EQ(chart->ChartTop, 0);
    for (const auto &t : PaintedTexts(chart))
        EXPECT_EQ(t.text.find("技术分析"), std::string::npos);
    // A window narrower than the axis column keeps the chart right of its left.
    chart->SetBounds(chart->Left, chart->Top, 20, 300);
    chart->LayoutPanes();
    EXPECT_EQ(chart->ChartRight, chart->ChartLeft);
    chart->RepaintChart(chart, true);
}

// The title reads FONT16 as the intraday chart's title does: the views' display
// font of that entry (its number a size in points), as high as that font's text
// and half as wide; never the entry's bare number as a height in pixels.
TEST_F(KLineTest, TheTitleIsDrawnAsHighAsTheDisplayFontsText)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"), 900, 600);
    ASSERT_NE(chart, nullptr);
    chart->Canvas->Font->Assign(*TChildView::Fonts[15]);
    const int h = chart->Canvas->TextHeight("0");
    ASSERT_GT(h, ThemeFontHeight(15));
    HDC dc = CreateRecordingDC(chart->ClientWidth, chart->ClientHeight);
    chart->DrawTitle(dc);
    std::string font;
    bool drawn = false;
    for (const std::string &call : RecordedCalls(dc)) {
        if (call.rfind("SelectObject(font(", 0) == 0)
            font = call;
        else if (call.rfind("TextOutA(", 0) == 0 && call.find("技术分析--") != std::string::npos) {
            EXPECT_NE(font.find("," + std::to_string(h) + ",400)"), std::string::npos) << font;
            drawn = true;
        }
    }
    DeleteDC(dc);
    EXPECT_TRUE(drawn);
}

TEST_F(KLineTest, TitleAndCurrentAxisBoxInThePicture)
{
    StartQuiet();
    ASSERT_EQ(Cycmins, 10);
    TTechForm *chart = AddChart(Stock(0, "600000"), 900, 600);
    ASSERT_NE(chart, nullptr);
    TTechForm::AskPeriodNumber = [](int) { return 10; };
    chart->SetPeriod(3);
    ASSERT_EQ(int(chart->Attr.Param), 3);
    bool title = false;
    for (const auto &t : PaintedTexts(chart))
        title = title || (t.text.rfind("技术分析--浦发银行(600000)<10分>", 0) == 0 && t.colour == KeyColor(30));
    EXPECT_TRUE(title);

    chart->RepaintChart(chart, true);
    HDC dc = GetDC(chart->Handle);
    SaveDCToPng(dc, "kline.png");
    const RECT box = chart->AxisRects[chart->CurPane];
    EXPECT_EQ(GetPixel(dc, box.left, (box.top + box.bottom) / 2), KeyColor(15));
    EXPECT_EQ(GetPixel(dc, box.right, (box.top + box.bottom) / 2), KeyColor(15));
    const RECT other = chart->AxisRects[0];
    EXPECT_EQ(GetPixel(dc, other.left - 1, (other.top + other.bottom) / 2), KeyColor(14));
    ReleaseDC(chart->Handle, dc);
    // The mouse makes another pane current: only the boxes change.
    chart->CurPane = 0;
    chart->DrawPaneFrames(0);
    dc = GetDC(chart->Handle);
    EXPECT_EQ(GetPixel(dc, other.left, (other.top + other.bottom) / 2), KeyColor(15));
    EXPECT_EQ(GetPixel(dc, box.left, (box.top + box.bottom) / 2), KeyColor(1));
    ReleaseDC(chart->Handle, dc);
}

TEST_F(KLineTest, QuoteRepaintsOnlyWithTheLastBarInView)
{
    TradingMorningClock();
    StartQuiet();
    const StockId stock = Stock(0, "600000");
    TTechForm *chart = AddChart(stock);
    ASSERT_NE(chart, nullptr);
    TIndex *price = Price(chart);
    ASSERT_NE(price, nullptr);
    RealQuoteRecord &q = MarketTable.Markets[0]->Quotes[StockIndex(stock)];

    // Scrolled back: the quote changes nothing on the screen.
    Key(chart, VK_HOME, TShiftState() << ssCtrl);
    ASSERT_EQ(price->FirstVisible, 0);
    const std::vector<COLORREF> back = Picture(chart);
    q.Volume += 100000;
    q.Last += 150;
    q.High = std::max(q.High, q.Last);
    chart->Notify(0, int32_t(stock), 0, 0x81);
    EXPECT_EQ(Picture(chart), back);

    // At the end it does.
    Key(chart, VK_END, TShiftState() << ssCtrl);
    chart->RepaintChart(chart, false);
    const std::vector<COLORREF> end = Picture(chart);
    q.Volume += 100000;
    q.Last += 300;
    q.High = std::max(q.High, q.Last);
    chart->Notify(0, int32_t(stock), 0, 0x81);
    EXPECT_NE(Picture(chart), end);
    // Another stock's quote is not this chart's.
    const std::vector<COLORREF> now = Picture(chart);
    chart->Notify(0, int32_t(Stock(0, "600036")), 0, 0x81);
    EXPECT_EQ(Picture(chart), now);
}

TEST_F(KLineTest, ShowingTheShownStockPostsNothing)
{
    StartQuiet();
    const StockId stock = Stock(0, "600000");
    TTechForm *chart = AddChart(stock);
    ASSERT_NE(chart, nullptr);
    framefixture::App().ProcessMessages();
    TakePosted(frame->Handle, WM_SUBSCRIBE_VIEWS);
    TIndex *before = Price(chart);
    chart->Notify(1, int32_t(stock), 0, 0);
    EXPECT_EQ(TakePosted(frame->Handle, WM_SUBSCRIBE_VIEWS), 0);
    EXPECT_EQ(Price(chart), before);
    const StockId other = Stock(0, "600036");
    chart->Notify(1, int32_t(other), 7, 0);
    EXPECT_EQ(TakePosted(frame->Handle, WM_SUBSCRIBE_VIEWS), 1);
    EXPECT_EQ(StockId(chart->Attr.Stock), other);
    EXPECT_EQ(int(chart->Attr.BlockId), 7);
    EXPECT_EQ(Price(chart)->Stock, other);
    EXPECT_GT(Price(chart)->RecordCount, 100);
    EXPECT_EQ(chart->ZoomLevel, 16);
}

TEST_F(KLineTest, FrameRowsReachTheCharts)
{
    StartQuiet();
    const StockId stock = Stock(0, "600000");
    TTechForm *chart = AddChart(stock);
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(ViewHooks.SecondStock, nullptr);
    // No second stock: the hook gives none, and the key of a code the market
    // table does not know reaches no chart.
    EXPECT_EQ(ViewHooks.SecondStock(chart), NoStock);
    chart->HistoryArrivals = 0;
    frame->OnServerData(WPARAM(12 << 16 | 8), LPARAM(0xFFFFFFFFu));
    EXPECT_EQ(chart->HistoryArrivals, 0);
    frame->OnServerData(WPARAM(12 << 16 | 8), LPARAM(uint32_t(stock)));
    EXPECT_EQ(chart->HistoryArrivals, 1);
    // A 5-minute file's arrival is not the day chart's.
    frame->OnServerData(WPARAM(12 << 16 | 4), LPARAM(uint32_t(stock)));
    EXPECT_EQ(chart->HistoryArrivals, 1);
    frame->OnServerData(WPARAM(20 << 16 | 0), LPARAM(uint32_t(stock)));
    EXPECT_EQ(chart->HistoryArrivals, 2);
    // The frame's keys (Alt) go to the chart: Alt+W steps the ex-rights mode.
    const int mode = Price(chart)->WeightMode;
    ASSERT_NE(ViewHooks.KLineKeyDown, nullptr);
    ViewHooks.KLineKeyDown(chart, 'W', true);
    EXPECT_EQ(Price(chart)->WeightMode, (mode + 1) % 4);
    // The scroll arrows of the command box (Shift+Left) go half a page back.
    const int first = Price(chart)->FirstVisible;
    ViewHooks.ChartKeyDown(chart, VK_LEFT, true);
    EXPECT_LT(Price(chart)->FirstVisible, first);
}

// Alt+Z (and Alt+F11) offers the chart's stock to a block through the block
// chooser; without Alt the key is the chart's own.
TEST_F(KLineTest, AltZOffersTheStockToABlock)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    std::vector<std::string> captions;
    auto cancel = [&](TEdtBlk *d) {
        captions.push_back(AnsiString(d->Caption).c_str());
        d->Button2->Click();
    };
    testsupport::ModalSteps<TEdtBlk> chooser(frame, {cancel, cancel});
    for (WORD key : {WORD('Z'), WORD(VK_F11)}) {
        WORD k = key;
        chart->FormKeyDown(chart, k, TShiftState() << ssAlt);
        EXPECT_EQ(k, 0) << key;
    }
    WORD plain = 'Z';
    chart->FormKeyDown(chart, plain, TShiftState());
    EXPECT_EQ(chooser.Done(), 2u);
    EXPECT_EQ(captions, (std::vector<std::string>{"选择板块", "选择板块"}));
}

TEST_F(KLineTest, PeriodButtonsAndWeightAnswersOfTheFrame)
{
    StartQuiet();
    const StockId stock = Stock(0, "600000");
    TTechForm *chart = AddChart(stock);
    ASSERT_NE(chart, nullptr);
    chart->Activate();
    TToolButton *week = nullptr;
    for (TToolButton *b : frame->Cycle)
        if (b->Tag == 9)
            week = b;
    ASSERT_NE(week, nullptr);
    week->Click();
    EXPECT_EQ(int(chart->Attr.Param), 9);
    EXPECT_EQ(Price(chart)->Period, 9);
    EXPECT_TRUE(week->Down);
    // The stock's weight answer repaints the chart over whatever the window showed.
    const std::vector<COLORREF> shown = Picture(chart);
    HDC dc = GetDC(chart->Handle);
    RECT spot{100, 100, 140, 140};
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &spot, brush);
    DeleteObject(brush);
    ReleaseDC(chart->Handle, dc);
    EXPECT_NE(Picture(chart), shown);
    frame->OnServerData(WPARAM(18 << 16), LPARAM(uint32_t(stock)));
    EXPECT_EQ(Picture(chart), shown);
}

// ---- keys ------------------------------------------------------------------------------------------------

TEST_F(KLineTest, PeriodSteppingSkipsFreePeriodsWithoutASize)
{
    struct Case {
        int mins, days, from;
        bool forward;
        int to;
    } cases[] = {{0, 45, 2, true, 4},   {0, 45, 4, false, 2}, {10, 0, 11, true, 1}, {10, 0, 1, false, 11},
                 {10, 45, 12, true, 1}, {10, 45, 1, false, 12}, {10, 45, 2, true, 3}, {-5, 45, 2, true, 4},
                 {10, 45, 8, true, 9}};
    const int mins = Cycmins, days = Cycdays;
    for (const Case &c : cases) {
        Cycmins = c.mins;
        Cycdays = c.days;
        EXPECT_EQ(TTechForm::StepPeriod(c.from, c.forward), c.to) << c.from << (c.forward ? " F8" : " Ctrl+F8");
    }
    Cycmins = mins;
    Cycdays = days;
}

TEST_F(KLineTest, KeysZoomScrollAndStepThePeriod)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    TIndex *price = Price(chart);
    // Zoom stops at both ends and the key is taken either way.
    chart->ZoomLevel = 28;
    WORD k = VK_UP;
    chart->FormKeyDown(chart, k, TShiftState());
    EXPECT_EQ(chart->ZoomLevel, 28);
    EXPECT_EQ(k, 0);
    chart->ZoomLevel = 0;
    k = VK_DOWN;
    chart->FormKeyDown(chart, k, TShiftState());
    EXPECT_EQ(chart->ZoomLevel, 0);
    EXPECT_EQ(k, 0);
    chart->ZoomLevel = 16;
    Key(chart, VK_UP);
    EXPECT_EQ(chart->ZoomLevel, 17);
    for (int i = 0; i < chart->Attr.ItemCount; ++i)
        if (chart->Panes[i]) {
            EXPECT_FLOAT_EQ(chart->Panes[i]->BarWidth, 5.5f);
        }

    // F8 and Ctrl+F8 step the period, the buttons follow.
    chart->ZoomLevel = 20;
    Key(chart, VK_F8);
    EXPECT_EQ(int(chart->Attr.Param), 9);
    EXPECT_EQ(price->Period, 9);
    EXPECT_EQ(chart->ZoomLevel, 16);
    EXPECT_TRUE(chart->PeriodItems[9]->Checked);
    for (TToolButton *b : frame->Cycle)
        EXPECT_EQ(b->Down, b->Tag == 9);
    Key(chart, VK_F8, TShiftState() << ssCtrl);
    EXPECT_EQ(int(chart->Attr.Param), 8);

    // Ctrl+Left before the start loads from the first bar; a key without a
    // meaning is taken under Ctrl and passed on without.
    chart->RepaintChart(chart, false);
    for (int i = 0; i < chart->Attr.ItemCount; ++i)
        if (chart->Panes[i])
            chart->Panes[i]->FirstVisible = 3;
    Key(chart, VK_LEFT, TShiftState() << ssCtrl);
    for (int i = 0; i < chart->Attr.ItemCount; ++i)
        if (chart->Panes[i]) {
            EXPECT_EQ(chart->Panes[i]->FirstVisible, 0);
        }
    EXPECT_EQ(price->ForceReload, 0u) << "the compute took the flag";
    k = 'Q';
    chart->FormKeyDown(chart, k, TShiftState() << ssCtrl);
    EXPECT_EQ(k, 0);
    k = 'Q';
    chart->FormKeyDown(chart, k, TShiftState());
    EXPECT_EQ(k, 'Q');
}

TEST_F(KLineTest, LeftAtTheFirstShownBarScrollsAndMovesThePointer)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    TIndex *price = Price(chart);
    ASSERT_GT(price->FirstVisible, 0);
    const int first = price->FirstVisible;
    chart->CursorBar = first;
    const TPoint inside = chart->ClientToScreen(TPoint(10, 100));
    SetCursorPos(inside.x, inside.y);
    chart->MousePos = POINT{10, 100};
    Key(chart, VK_LEFT);
    EXPECT_EQ(price->FirstVisible, first - 1);
    EXPECT_EQ(chart->CursorBar, first - 1);
    EXPECT_TRUE(chart->Panel2->Visible);
    EXPECT_TRUE(chart->KeyCursor);
    POINT at{};
    GetCursorPos(&at);
    const TPoint client = chart->ScreenToClient(TPoint(at.x, at.y));
    int x = 0, y = 0, index = chart->CursorBar;
    price->RecordToPoint(x, y, index);
    EXPECT_EQ(client.x, x);
    EXPECT_EQ(client.y, 100);
    // Inside the shown bars Left steps the cursor bar only.
    Key(chart, VK_LEFT, TShiftState());
    chart->CursorBar = first + 5;
    Key(chart, VK_LEFT);
    EXPECT_EQ(chart->CursorBar, first + 4);
    // At bar 0 with the pointer inside, the key is passed on.
    for (int i = 0; i < chart->Attr.ItemCount; ++i)
        if (chart->Panes[i])
            chart->Panes[i]->FirstVisible = 0;
    chart->RepaintChart(chart, false);
    chart->CursorBar = 0;
    SetCursorPos(inside.x, inside.y);
    WORD k = VK_LEFT;
    chart->FormKeyDown(chart, k, TShiftState());
    EXPECT_EQ(k, VK_LEFT);
    EXPECT_EQ(price->FirstVisible, 0);
}

TEST_F(KLineTest, PageDownWrapsTheBrowseListAndKeyUpAnnouncesOnce)
{
    StartQuiet();
    const StockId a = Stock(0, "600000"), b = Stock(0, "600036"), c = Stock(0, "600519");
    TTechForm *chart = AddChart(a);
    ASSERT_NE(chart, nullptr);
    const StockId list[3] = {a, b, c};
    chart->ReleaseBrowseList();
    chart->BrowseList = NewBrowseList(list, 3);
    chart->BrowseIndex = 2;
    framefixture::App().ProcessMessages();
    TakePosted(frame->Handle, WM_SUBSCRIBE_VIEWS);
    Key(chart, VK_NEXT);
    EXPECT_EQ(chart->BrowseIndex, 0);
    EXPECT_EQ(StockId(chart->Attr.Stock), a);
    Key(chart, VK_NEXT);
    EXPECT_EQ(StockId(chart->Attr.Stock), b);
    EXPECT_TRUE(chart->BrowseMoved);
    EXPECT_NE(chart->BrowseList, 0u) << "a list stepped through is kept";
    EXPECT_EQ(TakePosted(frame->Handle, WM_SUBSCRIBE_VIEWS), 0) << "nothing while the key is held";
    WORD k = VK_NEXT;
    chart->FormKeyUp(chart, k, TShiftState());
    EXPECT_EQ(TakePosted(frame->Handle, WM_SUBSCRIBE_VIEWS), 1);
    EXPECT_EQ(PageKeysActive, 0);
    Key(chart, VK_PRIOR);
    EXPECT_EQ(StockId(chart->Attr.Stock), a);
    chart->FormKeyUp(chart, k, TShiftState());

    // An empty list steps through the block as no list does.
    chart->ReleaseBrowseList();
    chart->BrowseList = NewBrowseList(list, 0);
    Key(chart, VK_NEXT);
    EXPECT_EQ(chart->BrowseIndex, 0);
    chart->FormKeyUp(chart, k, TShiftState());
}

TEST_F(KLineTest, EscapeHidesTheGridThenTheQuoteBlockThenStepsBack)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    Key(chart, VK_RETURN);
    EXPECT_TRUE(chart->Panel2->Visible);
    EXPECT_TRUE(chart->CrossMode);
    Key(chart, VK_F1);
    EXPECT_TRUE(chart->DrawGrid1->Visible);
    EXPECT_FALSE(chart->Panel2->Visible);
    EXPECT_TRUE(uint32_t(chart->Attr.Flags) & (1u << 29));
    EXPECT_EQ(chart->DrawGrid1->RowCount, Price(chart)->RecordCount + 1);
    // Only Esc acts while the grid is up.
    WORD k = VK_F8;
    chart->FormKeyDown(chart, k, TShiftState());
    EXPECT_EQ(int(chart->Attr.Param), 8);
    Key(chart, VK_ESCAPE);
    EXPECT_FALSE(chart->DrawGrid1->Visible);
    EXPECT_FALSE(uint32_t(chart->Attr.Flags) & (1u << 29));
    Key(chart, VK_RETURN);
    framefixture::App().ProcessMessages();
    TakePosted(page->Handle, WM_PANE_BACK);
    Key(chart, VK_ESCAPE);
    EXPECT_FALSE(chart->Panel2->Visible);
    EXPECT_EQ(TakePosted(page->Handle, WM_PANE_BACK), 0);
    Key(chart, VK_ESCAPE);
    EXPECT_EQ(TakePosted(page->Handle, WM_PANE_BACK), 1);
}

// The history that arrives after a click has shown the quote block takes the
// block and the cross away together; a quote after it draws no cross.
TEST_F(KLineTest, HistoryArrivingAfterAClickTakesTheCrossWithTheQuoteBlock)
{
    StartQuiet();
    const StockId stock = Stock(0, "600000");
    TTechForm *chart = AddChart(stock);
    ASSERT_NE(chart, nullptr);
    Key(chart, VK_RETURN);
    ASSERT_TRUE(chart->Panel2->Visible);
    ASSERT_TRUE(chart->CrossMode);
    chart->Notify(TTechForm::kHistory, int32_t(stock), 0, 0);
    EXPECT_FALSE(chart->Panel2->Visible);
    EXPECT_FALSE(chart->CrossMode);
    chart->Notify(TTechForm::kRealTime, int32_t(stock), 0, 0x81);
    EXPECT_FALSE(chart->CrossShown);
    // A click afterwards shows both again.
    Key(chart, VK_RETURN);
    EXPECT_TRUE(chart->Panel2->Visible);
    EXPECT_TRUE(chart->CrossMode);
}

// ---- menu -----------------------------------------------------------------------------------------------

TEST_F(KLineTest, FreeMinutePeriodRoundsAndIsStored)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    TTechForm::AskPeriodNumber = [](int) { return 4; };
    chart->SetPeriod(3);
    EXPECT_EQ(int(chart->Attr.Param), 8) << "fewer than 5 minutes are refused";
    EXPECT_EQ(Setting("Parameter", "Cycmins"), "10");
    TTechForm::AskPeriodNumber = [](int) { return 17; };
    chart->N12Click(chart->PeriodItems[3]);
    EXPECT_EQ(int(chart->Attr.Param), 3);
    EXPECT_EQ(Cycmins, 15);
    EXPECT_EQ(Setting("Parameter", "Cycmins"), "15");
    EXPECT_EQ(Price(chart)->Period, 3);
    EXPECT_GT(Price(chart)->RecordCount, 0);
    TTechForm::AskPeriodNumber = [](int) { return 30; };
    chart->SetPeriod(12);
    EXPECT_EQ(Cycdays, 30);
    EXPECT_EQ(Setting("Parameter", "Cycdays"), "30");
    // The same fixed period again does nothing.
    chart->SetPeriod(8);
    Price(chart)->FirstVisible = 5;
    chart->SetPeriod(8);
    EXPECT_EQ(Price(chart)->FirstVisible, 5);
}

TEST_F(KLineTest, OverlayPaneCountAndUnknownIndicators)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(int(chart->Attr.ItemCount), 3);
    chart->CurPane = 1;
    ASSERT_TRUE(chart->OverlayIndicator(45));
    EXPECT_EQ(int(chart->Attr.ItemCount), 4);
    EXPECT_EQ(chart->Panes[1]->StackCount, 2);
    EXPECT_EQ(chart->Panes[3]->StackCount, 2);
    EXPECT_EQ(chart->Panes[3]->StackPos, 2);
    EXPECT_EQ(chart->Panes[3]->AreaIndex, 1);

    // An unknown id leaves the pane's indicator.
    TIndex *held = chart->Panes[1];
    const int32_t id = chart->Attr.Items[1];
    chart->ReplaceIndicator(9999);
    EXPECT_EQ(chart->Panes[1], held);
    EXPECT_EQ(int32_t(chart->Attr.Items[1]), id);
    EXPECT_FALSE(chart->OverlayIndicator(9999));
    EXPECT_EQ(int(chart->Attr.ItemCount), 4);

    // Erasing the overlay needs both of its parts hidden.
    chart->Panes[3]->Selection = 1;
    chart->EraseIdxClick(nullptr);
    EXPECT_EQ(int(chart->Attr.ItemCount), 4);
    EXPECT_TRUE(chart->Panes[3]->NoLines);
    chart->Panes[3]->Selection = 2;
    chart->EraseIdxClick(nullptr);
    EXPECT_EQ(int(chart->Attr.ItemCount), 3);
    EXPECT_EQ(chart->Panes[1]->StackCount, 1);

    // Six panes cut to two delete the objects 2..5, an overlay among them.
    chart->SetPaneCount(6);
    ASSERT_EQ(int(chart->Attr.ItemCount), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(chart->Panes[i], nullptr) << i;
    chart->CurPane = 4;
    ASSERT_TRUE(chart->OverlayIndicator(42));
    chart->SetPaneCount(2);
    EXPECT_EQ(int(chart->Attr.ItemCount), 2);
    for (int i = 2; i < MaxChartObjects; ++i)
        EXPECT_EQ(chart->Panes[i], nullptr) << i;
    EXPECT_TRUE(chart->CountItems[2]->Checked);

    // Replacing the price pane's indicator keeps its horizontal view.
    chart->CurPane = 0;
    chart->Panes[0]->FirstVisible = 7;
    chart->ReplaceIndicator(1);
    EXPECT_EQ(chart->Panes[0]->Id, 1);
    EXPECT_EQ(int32_t(chart->Attr.Items[0]), 1);
    EXPECT_EQ(chart->Panes[0]->FirstVisible, 7);
}

TEST_F(KLineTest, ExRightsMenuOnlyForStockMarkets)
{
    StartQuiet();
    TTechForm *stock = AddChart(Stock(0, "600000"));
    TTechForm *futures = AddChart(Stock(1, "cu0612"));
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(futures, nullptr);
    futures->PopupMenu1Popup(nullptr);
    EXPECT_FALSE(futures->NWeight->Visible);
    stock->N25Click(stock->WeightItems[3]);
    EXPECT_EQ(Price(stock)->WeightMode, 3);
    stock->PopupMenu1Popup(nullptr);
    EXPECT_TRUE(stock->NWeight->Visible);
    EXPECT_TRUE(stock->WeightItems[3]->Checked);
    EXPECT_FALSE(stock->WeightItems[0]->Checked);
    EXPECT_TRUE(stock->PeriodItems[8]->Checked);
}

// ---- quote block, grid and tags -------------------------------------------------------------------------

TEST_F(KLineTest, QuoteBlockValues)
{
    StartQuiet();
    const StockId id = Stock(0, "600000");
    TTechForm *chart = AddChart(id);
    ASSERT_NE(chart, nullptr);
    chart->ShowQuoteBlock(-1);
    EXPECT_EQ(Caption(chart->DateLabel), "------");
    for (TLabel *v : chart->Values)
        EXPECT_EQ(Caption(v), "------");
    TIndex *price = Price(chart);
    // The record count itself shows the last bar.
    chart->ShowQuoteBlock(price->RecordCount);
    const KLineRecord &last = price->Records[price->RecordCount - 1];
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", PackedYear(last.Time), PackedMonth(last.Time),
                  PackedDay(last.Time));
    EXPECT_EQ(Caption(chart->DateLabel), date);

    // Today's day bar moves against the live previous close.
    TMarketData *md = MarketTable.Markets[0];
    RealQuoteRecord &q = md->Quotes[StockIndex(id)];
    q.Volume = price->Records[price->RecordCount - 1].Volume + 50000;
    // The market's clock on its trading date (offline it runs on the wall clock).
    md->Now = md->TradingDate + (10 << 6);
    q.Last = q.PrevClose + 123;
    q.High = std::max(q.High, q.Last);
    chart->Notify(0, int32_t(id), 0, 0x81);
    const KLineRecord &today = price->Records[price->RecordCount - 1];
    ASSERT_TRUE(IsSameDay(today.Time, md->TradingDate)) << today.Time << " " << md->TradingDate << " " << md->Now;
    chart->ShowQuoteBlock(price->RecordCount - 1);
    const double scale = PriceScaleOf(md->Statics[StockIndex(id)]);
    char change[32];
    std::snprintf(change, sizeof change, "%+8.2f", 123 / scale);
    EXPECT_EQ(Caption(chart->Values[6]), change);
    EXPECT_EQ(Caption(chart->Captions[5]), "成交金额");
    EXPECT_TRUE(chart->Values[7]->Visible);

    // A futures chart has no percentage and shows the open interest.
    TTechForm *futures = AddChart(Stock(1, "cu0612"));
    futures->ShowQuoteBlock(0);
    EXPECT_EQ(Caption(futures->Captions[5]), "持    仓");
    EXPECT_FALSE(futures->Values[7]->Visible);
    EXPECT_LT(futures->Panel2->Height, chart->Panel2->Height);
}

// The quote block's values stand whole in their labels: a figure wider than
// its label (a five-digit index, the amount of a whole market in 万) keeps its
// whole digits with fewer decimals rather than run past the block's edge. The
// block is made seven digits wide, as in a theme whose font fills it so.
TEST_F(KLineTest, TheQuoteBlockShowsFiguresWiderThanItsLabelsWhole)
{
    StartQuiet();
    const StockId id = Stock(0, "600000");
    TTechForm *chart = AddChart(id);
    ASSERT_NE(chart, nullptr);
    TIndex *price = Price(chart);
    ASSERT_GT(price->RecordCount, 1);
    const int record = price->RecordCount - 2;
    const double scale = PriceScaleOf(MarketTable.Markets[0]->Statics[StockIndex(id)]);
    KLineRecord &r = price->Records[record];
    r.Open = r.Low = uint32_t(10330.28 * scale);
    r.High = uint32_t(10356.54 * scale);
    r.Close = uint32_t(10339.35 * scale);
    r.Amount = 12345678900.0f; // 1,234,567.89 万
    chart->ShowQuoteBlock(-1);
    chart->Panel2->Width = 7 * TDrawView::ChartTextMeasure(3)("0") + 2;
    chart->ShowQuoteBlock(record);
    struct Case {
        int value;
        const char *starts;
    } cases[] = {{0, "10330"}, {1, "10356"}, {2, "10330"}, {3, "10339"}, {5, "1234568"}};
    for (const Case &c : cases) {
        std::string shown = Caption(chart->Values[c.value]);
        shown.erase(0, shown.find_first_not_of(' '));
        SCOPED_TRACE(shown);
        EXPECT_EQ(shown.rfind(c.starts, 0), 0u);
        EXPECT_LE(TDrawView::ChartTextMeasure(3)(shown.c_str()), chart->Panel2->Width - 2) << "runs past the block's edge";
    }
}

// A figure that fits its label keeps every decimal: 2172.98 of an index of
// four digits, whatever the labels painted before with.
TEST_F(KLineTest, TheQuoteBlockKeepsTheDecimalsOfAFigureThatFits)
{
    StartQuiet();
    const StockId id = Stock(0, "600000");
    TTechForm *chart = AddChart(id);
    ASSERT_NE(chart, nullptr);
    chart->Show();
    TIndex *price = Price(chart);
    ASSERT_GT(price->RecordCount, 1);
    const int record = price->RecordCount - 2;
    const double scale = PriceScaleOf(MarketTable.Markets[0]->Statics[StockIndex(id)]);
    KLineRecord &r = price->Records[record];
    r.Open = r.Low = uint32_t(std::lround(2172.98 * scale));
    r.High = uint32_t(std::lround(2182.04 * scale));
    r.Close = uint32_t(std::lround(2175.12 * scale));
    chart->Panel2->Visible = true;
    for (int round = 0; round < 2; ++round) {
        chart->ShowQuoteBlock(record);
        framefixture::App().ProcessMessages();
        struct Case {
            int value;
            const char *shown;
        } cases[] = {{0, "2172.98"}, {1, "2182.04"}, {2, "2172.98"}, {3, "2175.12"}};
        for (const Case &c : cases) {
            std::string shown = Caption(chart->Values[c.value]);
            shown.erase(0, shown.find_first_not_of(' '));
            EXPECT_EQ(shown, c.shown) << "round " << round;
        }
    }
}

// The quote block writes its captions in the block's colour on its background and
// each value in its own colour: the labels are neither black on black nor
// boxes of the toolkit's grey.
TEST_F(KLineTest, TheQuoteBlockShowsItsTextInTheThemeColours)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    chart->Show();
    TIndex *price = Price(chart);
    ASSERT_GT(price->RecordCount, 1);
    const int record = price->RecordCount - 2;
    const KLineRecord &r = price->Records[record];
    const COLORREF closeColour = TDrawView::ChangeColorIndex(r.Close, price->Records[record - 1].Close);
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "after SetColors" : "as built");
        if (again)
            chart->SetColors();
        chart->Panel2->Visible = true;
        chart->ShowQuoteBlock(record);
        framefixture::App().ProcessMessages();
        const QImage image = chart->Panel2->Widget()->grab().toImage();
        std::set<COLORREF> colours;
        int background = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                colours.insert(RGB(qRed(p), qGreen(p), qBlue(p)));
                background += RGB(qRed(p), qGreen(p), qBlue(p)) == KeyColor(1);
            }
        EXPECT_TRUE(colours.count(KeyColor(31))) << "no caption shows";
        EXPECT_TRUE(colours.count(closeColour)) << "no close shows";
        // The labels stand on the block's own background.
        EXPECT_GT(background, image.width() * image.height() / 2);
    }
}

TEST_F(KLineTest, AmountsAndCellsThatDoNotFit)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    TIndex *price = Price(chart);
    price->Records[0].Amount = 3e12f;
    chart->ShowQuoteBlock(0);
    EXPECT_EQ(Caption(chart->Values[5]).substr(0, 5), "30000");
    EXPECT_NE(Caption(chart->Values[5]).find("亿"), std::string::npos);

    HDC dc = CreateRecordingDC(200, 100);
    {
        TCanvas canvas(dc);
        chart->DrawCellText(&canvas, TRect(0, 0, 12, 20), "12345.678", 2);
        chart->DrawCellText(&canvas, TRect(0, 20, 200, 40), "12.5", 2);
    }
    const auto texts = chartfixture::DrawnTexts(dc);
    DeleteDC(dc);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "********");
    EXPECT_EQ(texts[0].x, 0);
    EXPECT_EQ(texts[1].text, "12.5");

    std::string text;
    COLORREF colour;
    ASSERT_TRUE(chart->GridCellText(6, 0, text, colour));
    EXPECT_EQ(text, "成交额");
    ASSERT_TRUE(chart->GridCellText(4, 2, text, colour));
    EXPECT_EQ(colour, TDrawView::ChangeColorIndex(price->Records[1].Close, price->Records[0].Close));
    EXPECT_FALSE(chart->GridCellText(1, price->RecordCount + 1, text, colour));
}

TEST_F(KLineTest, TagTextsAndAnUndisturbedPicture)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    // A value of 12345678 in an indicator pane reads in exponent form.
    TIndex *volume = chart->Panes[1];
    ASSERT_NE(volume, nullptr);
    const int x = (volume->PlotRect.left + volume->PlotRect.right) / 2;
    const int y = volume->PlotRect.bottom - int((12345678.0 - volume->ValueMin) * volume->YScale);
    std::string value, date;
    ASSERT_TRUE(chart->FormatValueAt(1, 2, x, y, value, date));
    EXPECT_EQ(value.substr(0, 4), "1.23") << value;
    EXPECT_NE(value.find("E+07"), std::string::npos) << value;
    EXPECT_EQ(date.size(), std::string("2006-12-07(四)").size()) << date;
    ASSERT_TRUE(chart->FormatValueAt(0, 2, x, (chart->PaneRects[0].top + chart->PaneRects[0].bottom) / 2, value, date));
    EXPECT_EQ(value.find('E'), std::string::npos);
    EXPECT_EQ(value.size() - value.find('.') - 1, 2u) << value;

    // Cross-hair and tags drawn, moved and taken off leave the picture as it was.
    chart->RepaintChart(chart, false);
    const std::vector<COLORREF> before = Picture(chart);
    const int cy = (chart->PaneRects[0].top + chart->PaneRects[0].bottom) / 2;
    chart->MousePos = POINT{x, cy};
    chart->DrawCrossHair(0, x, cy, true);
    chart->CrossShown = 1;
    EXPECT_GT(chart->TagWidth1, 0);
    EXPECT_GT(chart->TagWidth2, 0);
    EXPECT_NE(Picture(chart), before);
    chart->DrawCrossHair(0, x + 40, cy + 30, false);
    chart->MousePos = POINT{x + 40, cy + 30};
    chart->EraseCrossHair(0);
    EXPECT_EQ(Picture(chart), before);
}

// ---- mouse ---------------------------------------------------------------------------------------------

TEST_F(KLineTest, ZoomBoxBothWaysAndTooSmall)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    const int y = (chart->PaneRects[0].top + chart->PaneRects[0].bottom) / 2;
    auto drag = [&](int from, int to) {
        chart->FormMouseDown(chart, mbLeft, TShiftState(), from, y);
        chart->FormMouseUp(chart, mbLeft, TShiftState(), to, y);
    };
    auto reset = [&](int first) {
        chart->ZoomLevel = 16;
        for (int i = 0; i < chart->Attr.ItemCount; ++i) {
            chart->Panes[i]->BarWidth = 5;
            chart->Panes[i]->BarGap = 1;
            chart->Panes[i]->FirstVisible = first;
        }
    };
    const int first = Price(chart)->FirstVisible;
    drag(300, 320);
    EXPECT_EQ(chart->ZoomLevel, 16);
    EXPECT_EQ(Price(chart)->FirstVisible, first);
    EXPECT_FALSE(chart->ZoomBoxArmed);

    reset(first);
    drag(300, 500);
    const int level = chart->ZoomLevel;
    const int shifted = Price(chart)->FirstVisible;
    EXPECT_GT(level, 16);
    EXPECT_NE(shifted, first);
    reset(first);
    drag(500, 300);
    EXPECT_EQ(chart->ZoomLevel, level);
    EXPECT_EQ(Price(chart)->FirstVisible, shifted);
}

TEST_F(KLineTest, SplitterDragStaysInItsClamp)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    const RECT a = chart->PaneRects[0], b = chart->PaneRects[1];
    const int x = (a.left + a.right) / 2;
    chart->FormMouseMove(chart, TShiftState(), x, a.bottom + 1);
    EXPECT_EQ(chart->DragSplitter, 1);
    EXPECT_EQ(chart->MouseState, 4);
    chart->FormMouseDown(chart, mbLeft, TShiftState() << ssLeft, x, a.bottom + 1);
    RECT clip{};
    ASSERT_TRUE(GetClipCursor(&clip));
    const TPoint tl = chart->ClientToScreen(TPoint(a.left, a.top + 2));
    const TPoint br = chart->ClientToScreen(TPoint(a.right, b.bottom - 2));
    EXPECT_EQ(clip.left, tl.x);
    EXPECT_EQ(clip.top, tl.y);
    EXPECT_EQ(clip.right, br.x);
    EXPECT_EQ(clip.bottom, br.y);
    const int y = a.bottom - 60;
    chart->FormMouseMove(chart, TShiftState() << ssLeft, x, y);
    chart->FormMouseUp(chart, mbLeft, TShiftState(), x, y);
    EXPECT_EQ(chart->PaneRects[0].bottom, y - 1);
    EXPECT_EQ(chart->PaneRects[1].top, y + 1);
    EXPECT_EQ(chart->DragSplitter, 0);
    RECT released{};
    GetClipCursor(&released);
    EXPECT_NE(released.bottom, br.y);
    // The next layout keeps the dragged proportions.
    const int upper = chart->PaneRects[0].bottom - chart->PaneRects[0].top;
    chart->LayoutPanes();
    EXPECT_NEAR(chart->PaneRects[0].bottom - chart->PaneRects[0].top, upper, 3);
}

TEST_F(KLineTest, TimeAxisDragScrollsAndPitchZeroDoesNothing)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    TIndex *price = Price(chart);
    const int y = (chart->DateAxisRect.top + chart->DateAxisRect.bottom) / 2;
    const int first = price->FirstVisible;
    chart->FormMouseDown(chart, mbLeft, TShiftState(), 400, y);
    EXPECT_EQ(chart->DragMode, 1002);
    chart->FormMouseUp(chart, mbLeft, TShiftState(), 400 + 60, y);
    EXPECT_EQ(price->FirstVisible, first - 10);
    // Past the start: older bars are asked for and the chart stops at bar 0.
    chart->FormMouseDown(chart, mbLeft, TShiftState(), 100, y);
    chart->FormMouseUp(chart, mbLeft, TShiftState(), 100 + 6 * (first + 50), y);
    EXPECT_EQ(price->FirstVisible, 0);
    // Before a layout the pitch is 0: nothing moves.
    price->BarPitch = 0;
    price->FirstVisible = 20;
    chart->FormMouseDown(chart, mbLeft, TShiftState(), 400, y);
    chart->FormMouseUp(chart, mbLeft, TShiftState(), 300, y);
    EXPECT_EQ(price->FirstVisible, 20);
}

// ---- bad input -------------------------------------------------------------------------------------------

TEST_F(KLineTest, BadViewStatesOpenWithDefaults)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    MVCS *node = chart->Node;
    struct Case {
        int count, param, id0;
        int panes, period, firstId;
    } cases[] = {{0, 8, 0, 3, 8, 3},   {9, 8, 3, 6, 8, 3},   {17, 8, 3, 6, 8, 3},   {-4, 8, 3, 3, 8, 3},
                 {3, -1, 3, 3, 8, 3},  {3, 13, 3, 3, 8, 3},  {3, 8, 9999, 3, 8, 3}, {2, 4, 1, 2, 4, 1}};
    for (const Case &c : cases) {
        node->State->KLineCount = c.count;
        node->State->KLineItems[0] = c.id0;
        VIEW_ATTR attr = node->Pane->Attr;
        attr.Param = c.param;
        auto *view = dynamic_cast<TTechForm *>(page->ReplaceView(node, &attr, 0));
        ASSERT_NE(view, nullptr);
        view->Drawn = 1;
        view->ReloadView();
        framefixture::App().ProcessMessages();
        EXPECT_EQ(view->PaneCount, c.panes) << c.count;
        EXPECT_EQ(int(view->Attr.Param), c.period) << c.param;
        ASSERT_NE(view->Panes[0], nullptr) << c.count << " " << c.param << " " << c.id0;
        EXPECT_EQ(view->Panes[0]->Id, c.firstId);
        EXPECT_EQ(int32_t(view->Attr.Items[0]), c.firstId);
        view->RepaintChart(view, true);
    }
}

TEST_F(KLineTest, BadFreePeriodSettingsOpenTheChart)
{
    StartQuiet();
    for (const char *value : {"-5", "abc"}) {
        WritePrivateProfileStringA("Parameter", "Cycmins", value, SettingFile);
        Cycmins = int32_t(GetPrivateProfileIntA("Parameter", "Cycmins", 10, SettingFile));
        TTechForm *chart = AddChart(Stock(0, "600000"));
        ASSERT_NE(chart, nullptr);
        chart->Attr.Param = 2;
        Key(chart, VK_F8);
        EXPECT_EQ(int(chart->Attr.Param), 4) << value;
        EXPECT_NE(Price(chart), nullptr);
        chart->RepaintChart(chart, true);
    }
}

} // namespace

namespace {

// The start page of the maker's installation holds a K-line chart: it shows its
// stock's bars (the picture is kept for a person to look at).
TEST_F(KLineTest, TheStartPagesChart)
{
    StartOffline();
    ASSERT_EQ(frame->StartAborted, 0);
    frame->FormShow(frame);
    frame->Timer1->Enabled = false;
    frame->Timer2->Enabled = false;
    frame->SetBounds(0, 0, 1600, 1000);
    framefixture::App().ProcessMessages();
    ASSERT_NE(frame->CurrentPage, nullptr);
    auto *chart = dynamic_cast<TTechForm *>(frame->CurrentPage->FindPaneByType(VIEW_KLINE, 1));
    ASSERT_NE(chart, nullptr);
    if (!chart->Drawn)
        chart->Perform(WM_PANE_FIRST_SHOW, 0, 0);
    framefixture::App().ProcessMessages();
    chart->RepaintChart(chart, true);
    ASSERT_NE(chart->Panes[0], nullptr);
    EXPECT_EQ(chart->PaneCount, 3);
    HDC dc = GetDC(chart->Handle);
    SaveDCToPng(dc, "start-page-kline.png");
    ReleaseDC(chart->Handle, dc);
    // The quote block and the cross-hair with its tags at a bar of the price pane.
    const RECT &r = chart->PaneRects[0];
    chart->FormMouseMove(chart, TShiftState(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Key(chart, VK_RETURN);
    EXPECT_TRUE(chart->Panel2->Visible);
    chart->FormMouseMove(chart, TShiftState(), (r.left + r.right) / 2 + 9, (r.top + r.bottom) / 2 + 20);
    EXPECT_NE(Caption(chart->Values[3]), "------");
    framefixture::App().ProcessMessages();
    dc = GetDC(chart->Handle);
    SaveDCToPng(dc, "start-page-kline-cross.png");
    ReleaseDC(chart->Handle, dc);
}

} // namespace

namespace {

// The number dialog asks for the days of the free day period; the cross-variety
// chooser gives the spread chart its second stock, whose history then reaches
// the chart.
TEST_F(KLineTest, FreeDaysAndCrossVarietyThroughTheirDialogs)
{
    StartQuiet();
    const StockId stock = Stock(0, "600000"), second = Stock(0, "600036");
    TTechForm *chart = AddChart(stock);
    ASSERT_NE(chart, nullptr);
    {
        testsupport::ModalScript script("任意天技术分析", [](HWND h) {
            auto *dialog = dynamic_cast<TInputNumberDlg *>(testsupport::FormOfWindow(h));
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(std::string(AnsiString(dialog->Label1->Caption).c_str()), "请输入天数:");
            dialog->Edit_Day->Text = "20";
            dialog->Button1->Click();
        });
        chart->SetPeriod(12);
    }
    EXPECT_EQ(int(chart->Attr.Param), 12);
    EXPECT_EQ(Cycdays, 20);
    EXPECT_EQ(Setting("Parameter", "Cycdays"), "20");
    {
        testsupport::ModalScript script("任意分钟技术分析", [](HWND h) {
            auto *dialog = dynamic_cast<TInputNumberDlg *>(testsupport::FormOfWindow(h));
            ASSERT_NE(dialog, nullptr);
            dialog->Button2->Click();
        });
        chart->SetPeriod(3);
    }
    EXPECT_EQ(int(chart->Attr.Param), 12) << "cancelled: the period stays";

    chart->CurPane = 1;
    {
        testsupport::ModalScript script("跨品种分析选择", [&](HWND h) {
            auto *dialog = dynamic_cast<TSelStockDlg1 *>(testsupport::FormOfWindow(h, {chart}));
            ASSERT_NE(dialog, nullptr);
            dialog->ChosenStock = second;
            dialog->RadioButton2->Checked = true;
            dialog->RadioButton3->Checked = true;
            dialog->Button1->Click();
        });
        chart->N29Click(chart->N29);
    }
    EXPECT_EQ(StockId(chart->SecondStock), second);
    ASSERT_NE(chart->Panes[1], nullptr);
    EXPECT_EQ(chart->Panes[1]->Id, 601);
    EXPECT_EQ(chart->WrapMode, 1);
    EXPECT_EQ(ViewHooks.SecondStock(chart), second);
    const int arrivals = chart->HistoryArrivals;
    frame->OnServerData(WPARAM(12 << 16 | 8), LPARAM(uint32_t(second)));
    EXPECT_EQ(chart->HistoryArrivals, arrivals + 1);
    // Another indicator in its place: no second stock any more.
    chart->ReplaceIndicator(322);
    EXPECT_EQ(ViewHooks.SecondStock(chart), NoStock);
}

// 指标参数 sets the parameters of another period than the one shown: the
// period list picks the set, and the chart shows that period with them.
TEST_F(KLineTest, TheParameterDialogSetsTheParametersOfAnotherPeriod)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(int(chart->Attr.Param), 8) << "the day chart";
    chart->CurPane = 1;
    chart->ReplaceIndicator(45); // MACD
    const int t = chart->TargetObject();
    ASSERT_GE(t, 0);
    ASSERT_EQ(chart->Panes[t]->Id, 45);
    const IndexTable *table = GetIndexTable();
    int def = -1;
    for (int i = 0; i < table->Count && def < 0; ++i)
        if (table->Definitions[i].Id == 45)
            def = i;
    ASSERT_GE(def, 0);
    const IndexParamBlock saved = table->Params[def];
    const int32_t day = saved.Set[8][0];
    int shown = 0;
    {
        testsupport::ModalScript script("修改参数-MACD", [&](HWND h) {
            auto *dialog = dynamic_cast<TModiPara *>(testsupport::FormOfWindow(h, {chart}));
            ASSERT_NE(dialog, nullptr);
            ++shown;
            EXPECT_EQ(dialog->ComboBox1->ItemIndex, 8);
            // The user picks 周线 in the list, as by the keyboard, and sets its first parameter.
            dialog->ComboBox1->SetFocus();
            testsupport::KeyClick(dialog->ComboBox1->Widget(), Qt::Key_Down);
            EXPECT_EQ(dialog->ComboBox1->ItemIndex, 9);
            EXPECT_EQ(dialog->Period, 9);
            dialog->Edits[0]->Text = "7";
            dialog->Button1->Click();
        });
        chart->N3Click(chart->N3);
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(table->Params[def].Set[9][0], 7);
    EXPECT_EQ(table->Params[def].Set[8][0], day) << "the day set as it was";
    chart->SetPeriod(9);
    ASSERT_NE(chart->Panes[t], nullptr);
    ASSERT_EQ(chart->Panes[t]->Id, 45);
    ASSERT_NE(chart->Panes[t]->CurrentParams(), nullptr);
    EXPECT_EQ(chart->Panes[t]->CurrentParams()[0], 7);
    table->Params[def] = saved;
}

// Resting the pointer on an ex-rights mark under the candles shows the event's
// note in a tip beside it; away from the marks the tip goes.
TEST_F(KLineTest, TheExRightsMarkShowsItsNoteUnderThePointer)
{
    StartQuiet();
    frame->Show();
    framefixture::App().ProcessMessages();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    chart->Repaint();
    TIndex *price = Price(chart);
    ASSERT_GT(price->WeightCount, 0);
    // Where the engine has a note, along the bottom of the price pane.
    const int y = price->PlotRect.bottom - 2;
    int at = -1;
    char note[256] = {};
    for (int x = price->PlotRect.left; x < price->PlotRect.right && at < 0; ++x) {
        int size = sizeof note;
        if (price->GetExRightsTextAt(note, size, POINT{x, y}))
            at = x;
    }
    ASSERT_GE(at, 0) << "no mark in view";
    EXPECT_EQ(std::string(note).rfind("除权日", 0), 0u);
    SendMessageA(chart->Handle, WM_MOUSEMOVE, 0, LPARAM(y << 16 | (at + 1)));
    framefixture::App().ProcessMessages();
    ASSERT_NE(frame->HintTip, nullptr);
    EXPECT_TRUE(IsWindowVisible(frame->HintTip->m_hWnd));
    EXPECT_STREQ(frame->HintTip->m_Text, note);
    EXPECT_EQ(GetParent(frame->HintTip->m_hWnd), chart->Handle);
    SendMessageA(chart->Handle, WM_MOUSEMOVE, 0, LPARAM((price->PlotRect.top + 20) << 16 | (at + 1)));
    framefixture::App().ProcessMessages();
    EXPECT_FALSE(IsWindowVisible(frame->HintTip->m_hWnd));
}

// The first stock of the first market has the id 0 (上证指数 in an installation):
// chosen in the cross-variety chooser it is a second stock like any other, and
// its history reaches the chart. OK with nothing chosen changes nothing.
TEST_F(KLineTest, TheFirstStockOfTheFirstMarketCanBeTheSecondStock)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    chart->CurPane = 1;
    auto choose = [&](bool pickRow) {
        testsupport::ModalScript script("跨品种分析选择", [&](HWND h) {
            auto *dialog = dynamic_cast<TSelStockDlg1 *>(testsupport::FormOfWindow(h, {chart}));
            ASSERT_NE(dialog, nullptr);
            ASSERT_GT(dialog->ListBox2->Items->Count(), 0);
            dialog->ListBox2->ItemIndex = 0;
            dialog->ListBox2Click(dialog->ListBox2);
            if (!pickRow)
                dialog->ChosenStock = NoStock;
            dialog->Button1->Click();
        });
        chart->N29Click(chart->N29);
    };
    const int before = chart->Panes[1] ? int(chart->Panes[1]->Id) : -1;
    choose(false);
    EXPECT_TRUE(IsNoStock(chart->SecondStock));
    ASSERT_NE(chart->Panes[1], nullptr);
    EXPECT_EQ(int(chart->Panes[1]->Id), before) << "nothing chosen: the pane keeps its indicator";

    choose(true);
    ASSERT_EQ(StockId(chart->SecondStock), 0u) << "market 0's block starts with the stock of id 0";
    EXPECT_EQ(chart->Panes[1]->Id, 601);
    EXPECT_EQ(ViewHooks.SecondStock(chart), 0u);
    const int arrivals = chart->HistoryArrivals;
    frame->OnServerData(WPARAM(12 << 16 | 8), LPARAM(0));
    EXPECT_EQ(chart->HistoryArrivals, arrivals + 1);
}

} // namespace

namespace {

// The panel as it shows after a stock change is the panel painted afresh for
// the chart's stock, whichever way the change came: a shown stock, a page key
// through the browse list, a step through the block.
TEST_F(KLineTest, TheQuotePanelFollowsEveryStockChange)
{
    StartQuiet();
    frame->Show();
    const StockId a = Stock(0, "600000"), b = Stock(0, "600036"), c = Stock(0, "600519");
    TTechForm *chart = AddChart(a);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(chart->Panel1->Visible);
    ASSERT_TRUE(chart->MsgPage->Visible);
    using chartfixture::FreshPanelPicture;
    using chartfixture::PanelPicture;
    auto fresh = [&] { return FreshPanelPicture(chart); };
    std::vector<COLORREF> before = PanelPicture(chart);
    ASSERT_EQ(before, fresh());

    chart->Notify(1, int32_t(b), 0, 0);
    std::vector<COLORREF> shown = PanelPicture(chart);
    EXPECT_NE(shown, before);
    EXPECT_EQ(shown, fresh()) << "a shown stock";

    const StockId list[2] = {c, a};
    chart->ReleaseBrowseList();
    chart->BrowseList = NewBrowseList(list, 2);
    chart->BrowseIndex = 1;
    before = PanelPicture(chart);
    Key(chart, VK_NEXT);
    ASSERT_EQ(StockId(chart->Attr.Stock), c);
    shown = PanelPicture(chart);
    EXPECT_NE(shown, before);
    EXPECT_EQ(shown, fresh()) << "a page key";
    WORD k = VK_NEXT;
    chart->FormKeyUp(chart, k, TShiftState());

    before = PanelPicture(chart);
    chart->Notify(8, 0, 0, 0);
    ASSERT_NE(StockId(chart->Attr.Stock), c);
    shown = PanelPicture(chart);
    EXPECT_NE(shown, before);
    EXPECT_EQ(shown, fresh()) << "a step through the block";
}

} // namespace

namespace {

// The date-axis labels the chart draws, left to right.
std::vector<std::string> DateLabels(TTechForm *chart)
{
    std::vector<std::string> out;
    for (const chartfixture::DrawnText &t : PaintedTexts(chart))
        if (t.y >= chart->DateAxisRect.top && t.x < chart->DateAxisRect.right)
            out.push_back(t.text);
    return out;
}

// A stock without a day file of its own: the chart shows what there is of it
// and its date axis is that of the bars shown, nothing of the stock before.
TEST_F(KLineTest, AStockWithoutHistoryShowsItsOwnDates)
{
    StartQuiet();
    const StockId a = Stock(0, "600000"), b = Stock(0, "600036");
    for (const auto &e : std::filesystem::directory_iterator(root / "data" / "sh" / "day")) {
        std::string name = e.path().filename().string();
        for (char &ch : name)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (name == "600036.day")
            std::filesystem::remove(e.path());
    }
    TTechForm *chart = AddChart(a);
    ASSERT_NE(chart, nullptr);
    const std::vector<std::string> before = DateLabels(chart);
    ASSERT_FALSE(before.empty());
    chart->Notify(1, int32_t(b), 0, 0);
    framefixture::App().ProcessMessages();
    TIndex *price = Price(chart);
    ASSERT_EQ(price->Stock, b);
    // Nothing of the stock before: only the labels of the bars shown.
    const std::vector<std::string> after = DateLabels(chart);
    EXPECT_NE(after, before);
    if (price->RecordCount == 0) {
        EXPECT_TRUE(after.empty());
    }
    // A quote of the day makes its bar: the axis shows that bar's date.
    RealQuoteRecord &q = MarketTable.Markets[0]->Quotes[StockIndex(b)];
    q.Volume += 100000;
    q.Last = q.Last ? q.Last : 1000;
    q.High = std::max(q.High, q.Last);
    chart->Notify(0, int32_t(b), 0, 0x81);
    ASSERT_EQ(price->RecordCount, 1);
    ASSERT_EQ(price->VisibleCount, 1);
    char month[16];
    std::snprintf(month, sizeof month, "%04d%02d", PackedYear(price->Records[0].Time), PackedMonth(price->Records[0].Time));
    EXPECT_EQ(DateLabels(chart), std::vector<std::string>{month});
}

} // namespace

namespace {

// A complete line of the kind on the object, its anchors at these points of
// the object's plot, stored in the chart's next slot.
void DrawOn(TTechForm *chart, TIndex *object, int kind, POINT a, POINT b)
{
    TDrawnLines &s = chart->LineStore;
    ASSERT_EQ(MakeDrawLine(s.Lines[s.LineCount], kind, object, &object->PlotRect), 1);
    TLine *line = s.Lines[s.LineCount++];
    for (int k = 0; k < line->AnchorCount; ++k) {
        line->Anchors[k].x = k ? b.x : a.x;
        line->Anchors[k].y = k ? b.y : a.y;
        line->Anchors[k].flag = 1;
        ASSERT_TRUE(line->ScreenToAnchor(line->Anchors[k], object, &object->PlotRect, true));
    }
    if (kind <= LK_PARALLEL)
        line->Partner() = line->Parent() = -1;
    line->State = 1;
    s.SelLine = s.LineCount;
}

// The lines that stand on each object of the chart, by object slot; a line on
// an object the chart no longer holds is counted under -1.
std::vector<int> LinesByObject(TTechForm *chart)
{
    std::vector<int> count(MaxChartObjects + 1, 0);
    for (int i = 0; i < chart->LineStore.LineCount; ++i) {
        int slot = -1;
        for (int k = 0; k < chart->Attr.ItemCount; ++k)
            if (chart->Panes[k] && chart->LineStore.Lines[i]->Pane == chart->Panes[k])
                slot = k;
        ++count[size_t(slot + 1)];
    }
    return count;
}

// The drawn lines stand on the chart's indicator objects. Every command that
// deletes or replaces an object leaves no line on the deleted one before the
// chart is painted again, and the lines come back on the object of the
// indicator they were drawn on.
TEST_F(KLineTest, DrawnLinesLeaveEveryObjectThatIsReplacedOrDeleted)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    ASSERT_GE(int(chart->Attr.ItemCount), 2);
    TIndex *price = Price(chart);
    ASSERT_GT(price->VisibleCount, 10);
    const int32_t priceId = price->Id, secondId = chart->Panes[1]->Id;
    auto at = [](TIndex *object, int dx, int dy) {
        const RECT &r = object->PlotRect;
        return POINT{r.left + dx, r.top + (r.bottom - r.top) * dy / 100};
    };
    DrawOn(chart, price, LK_SEGMENT, at(price, 20, 30), at(price, 200, 60));
    DrawOn(chart, price, LK_GOLDEN, at(price, 40, 20), at(price, 240, 80));
    DrawOn(chart, chart->Panes[1], LK_SEGMENT, at(chart->Panes[1], 30, 40), at(chart->Panes[1], 150, 50));
    chart->SaveDrawnLines();
    auto lines = [&](int slot) { return LinesByObject(chart)[size_t(slot + 1)]; };
    ASSERT_EQ(lines(0), 2);
    ASSERT_EQ(lines(1), 1);

    // Another indicator in the price pane (the chooser's BAR): the price
    // pane's lines belong to the K-line and are not shown on it.
    chart->CurPane = 0;
    chart->ReplaceIndicator(1);
    ASSERT_EQ(chart->Panes[0]->Id, 1);
    EXPECT_EQ(lines(-1), 0);
    EXPECT_EQ(lines(0), 0);
    EXPECT_EQ(lines(1), 1);
    // The K-line again: its lines are drawn on the new object.
    chart->ReplaceIndicator(priceId);
    EXPECT_EQ(lines(-1), 0);
    EXPECT_EQ(lines(0), 2);
    EXPECT_EQ(lines(1), 1);
    HDC dc = CreateRecordingDC(chart->ClientWidth, chart->ClientHeight);
    chart->RepaintChart(chart, false, dc);
    DeleteDC(dc);

    // The cross-variety chart in the second pane, then its own indicator again.
    chart->SecondStock = Stock(0, "600036");
    chart->CurPane = 1;
    chart->ReplaceIndicator(IndexIdWrap);
    ASSERT_EQ(chart->Panes[1]->Id, IndexIdWrap);
    EXPECT_EQ(lines(-1), 0);
    EXPECT_EQ(lines(0), 2);
    EXPECT_EQ(lines(1), 0);
    chart->ReplaceIndicator(secondId);
    EXPECT_EQ(lines(1), 1);

    // An overlay that carries a line, erased.
    ASSERT_TRUE(chart->OverlayIndicator(45));
    const int overlay = int(chart->Attr.ItemCount) - 1;
    DrawOn(chart, chart->Panes[overlay], LK_SEGMENT, at(chart->Panes[overlay], 10, 10),
           at(chart->Panes[overlay], 90, 90));
    chart->SaveDrawnLines();
    chart->Panes[overlay]->Selection = 3;
    chart->EraseIdxClick(nullptr);
    ASSERT_EQ(int(chart->Attr.ItemCount), overlay);
    EXPECT_EQ(lines(-1), 0);
    EXPECT_EQ(lines(0), 2);
    EXPECT_EQ(lines(1), 1);

    // One pane: the second pane's object goes, the price pane's lines stay.
    chart->SetPaneCount(1);
    EXPECT_EQ(lines(-1), 0);
    EXPECT_EQ(lines(0), 2);
    EXPECT_EQ(chart->LineStore.LineCount, 2);
}

} // namespace

namespace {

// Every theme of the installation shows every kind of drawn line on the K-line
// chart, and the labels of the level lines, apart from the chart's background:
// the figures are drawn with an XOR pen in the drawing-line colour, so a theme
// whose colour is black (the light theme's was) drew nothing on white, and its
// labels came out white on white. Each figure is drawn alone on the chart as
// the theme paints it; the pixels it changes where the chart showed its
// background must be there and no longer the background.
TEST_F(KLineTest, EveryThemeShowsEveryDrawnFigureApartFromTheBackground)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600036"), 560, 400);
    ASSERT_NE(chart, nullptr);
    TIndex *price = Price(chart);
    ASSERT_GT(price->VisibleCount, 10);
    const RECT &r = price->PlotRect;
    auto at = [&](int dx, int dy) {
        return POINT{r.left + (r.right - r.left) * dx / 100, r.top + (r.bottom - r.top) * dy / 100};
    };
    // The pane's pixels, row by row.
    auto pane = [&] {
        std::vector<COLORREF> out;
        HDC dc = GetDC(chart->Handle);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(GetPixel(dc, x, y));
        ReleaseDC(chart->Handle, dc);
        return out;
    };
    // The pixels in the box (pane coordinates) that showed the background and no longer do.
    auto changedFromBackground = [&](const std::vector<COLORREF> &before, const std::vector<COLORREF> &after,
                                     COLORREF background, RECT box) {
        int changed = 0;
        const int w = r.right - r.left;
        for (int y = std::max<int>(box.top, r.top); y < std::min<int>(box.bottom, r.bottom); ++y)
            for (int x = std::max<int>(box.left, r.left); x < std::min<int>(box.right, r.right); ++x) {
                const size_t k = size_t(y - r.top) * size_t(w) + size_t(x - r.left);
                changed += before[k] == background && after[k] != background;
            }
        return changed;
    };
    TIniFile settings("..\\CFG\\SETTING.INI");
    int themes = 0;
    for (; settings.SectionExists(AnsiString("Color") + AnsiString(themes)); ++themes) {
        SCOPED_TRACE("theme " + std::to_string(themes));
        frame->ApplyTheme(themes);
        chart->SetColors();
        const COLORREF background = KeyColor(1);
        chart->RepaintChart(chart, true);
        const std::vector<COLORREF> bare = pane();
        for (int kind = LK_LINE; kind <= LK_DOWNARROW; ++kind) {
            SCOPED_TRACE(kind);
            DrawOn(chart, price, kind, at(25, 35), at(60, 65));
            TLine *line = chart->LineStore.Lines[chart->LineStore.LineCount - 1];
            if (kind == LK_TEXT) {
                static const char text[] = "支撑位";
                line->Text = static_cast<char *>(EMemAlloc(sizeof text));
                std::memcpy(line->Text, text, sizeof text);
                line->TextExtent = MeasureLineText(line->Text);
            }
            chart->RepaintChart(chart, true);
            const std::vector<COLORREF> drawn = pane();
            EXPECT_GT(changedFromBackground(bare, drawn, background, r), 3);
            if (kind == LK_GOLDEN || kind == LK_PERCENT) {
                // The label of the first dotted level, left of the pane, clear of its line.
                const int y = line->Points[kind == LK_GOLDEN ? 4 : 2].y;
                EXPECT_GT(changedFromBackground(bare, drawn, background, RECT{r.left, y + 2, r.left + 40, y + 12}), 5);
            }
            delete chart->LineStore.Lines[--chart->LineStore.LineCount];
            chart->LineStore.Lines[chart->LineStore.LineCount] = nullptr;
            chart->LineStore.SelLine = chart->LineStore.LineCount;
        }
    }
    EXPECT_GE(themes, 4);
}

} // namespace

namespace {

// Capitals typed over the chart, with Shift held or with Caps Lock on, open the
// keyboard wizard with what was typed, as small letters do; Shift's own keys
// stay the chart's and open nothing.
TEST_F(KLineTest, CapitalsTypedOverTheChartOpenTheWizard)
{
    StartQuiet();
    frame->CreateSmartKB();
    TSmartKB *kb = frame->SmartKB;
    ASSERT_NE(kb, nullptr);
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    chart->Activate();
    // A key pressed over the chart as Qt delivers it; the text the wizard
    // opened with ("" when it did not open).
    auto type = [&](int key, Qt::KeyboardModifiers mods, const char *text) {
        std::string typed;
        testsupport::ModalScript script("智能键盘", [&](HWND) {
            testsupport::PumpEventsUntil([&] { return AnsiString(kb->Edit1->Text).Length() != 0; },
                                         testsupport::Scaled(5000));
            typed = AnsiString(kb->Edit1->Text).c_str();
            WORD esc = VK_ESCAPE;
            kb->Edit1KeyDown(kb->Edit1, esc, TShiftState());
        });
        QKeyEvent press(QEvent::KeyPress, key, mods, QString::fromLatin1(text));
        QCoreApplication::sendEvent(chart->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, QString::fromLatin1(text));
        QCoreApplication::sendEvent(chart->Widget(), &release);
        testsupport::LetModifiersGo();
        return typed;
    };
    EXPECT_EQ(type(Qt::Key_K, Qt::ShiftModifier, "K"), "K") << "Shift";
    EXPECT_EQ(type(Qt::Key_B, Qt::ShiftModifier, "B"), "B") << "Shift+B";
    EXPECT_EQ(type(Qt::Key_K, Qt::NoModifier, "K"), "K") << "Caps Lock";
    EXPECT_EQ(type(Qt::Key_K, Qt::NoModifier, "k"), "k");
    EXPECT_EQ(type(Qt::Key_6, Qt::NoModifier, "6"), "6");
    // Shift+Left is the chart's half page back: no wizard.
    TIndex *price = Price(chart);
    ASSERT_NE(price, nullptr);
    const int first = price->FirstVisible;
    ASSERT_GT(first, 0);
    EXPECT_EQ(type(Qt::Key_Left, Qt::ShiftModifier, ""), "");
    EXPECT_LT(price->FirstVisible, first);
    frame->DeleteSmartKB();
}

} // namespace

namespace {

// 变更商品 opens the stock chooser on the pane's block, with its stocks listed.
TEST_F(KLineTest, ChangeStockOpensTheChooserOnThePanesBlock)
{
    StartQuiet();
    TTechForm *chart = AddChart(Stock(0, "600000"));
    ASSERT_NE(chart, nullptr);
    chart->Attr.BlockId = 1;
    int row = -2, listed = -1;
    testsupport::ModalScript script("选择商品", [&](HWND h) {
        auto *dialog = dynamic_cast<TSelStockDlg *>(testsupport::FormOfWindow(h, {chart}));
        ASSERT_NE(dialog, nullptr);
        row = dialog->ListBox2->ItemIndex;
        listed = dialog->ListBox1->Items->Count();
        dialog->Button2->Click();
    });
    chart->N2Click(nullptr);
    EXPECT_EQ(row, 1);
    EXPECT_GT(listed, 0);
}

} // namespace
