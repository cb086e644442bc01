// The intraday index from a fixture tick file and quote: one point per trading
// minute with the volume-weighted average price, no value after the last point,
// the cleaning of bad ticks, the tick chart trimmed and scrolled to its end, an
// earlier day shown alone, and live updates within bounded buffers.
#include <cmath>

#include "FamilyFixture.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/formula/DynIndex.h"

namespace {

struct DynFixture : IndexFixture {
    DynFixture()
    {
        WriteDefinitions({Definition(1000, "价格", {"价格", "均价"}), Definition(1001, "成交量", {"VOL"}),
                          Definition(1002, "持仓量", {"OI"})},
                         {Params({}), Params({}), Params({})});
        RealQuoteRecord &q = Quote();
        q.PrevClose = 1000;
        q.High = 1100;
        q.Low = 900;
        q.Last = 1020;
        q.Volume = 1000;
        q.Amount = 500000;
    }
    RealQuoteRecord &Quote() { return Market(0).Quotes[1]; }

    // Today's ticks (09:30 .. 09:35) with a zero price, a price above the day's
    // high, a falling volume and a volume above the quote's.
    void WriteTicks()
    {
        WriteRecords("sh/tick/600000.tik",
                     std::vector<TickRecord>{Tick(20061208, 930, 1000, 100, 100000),
                                             Tick(20061208, 931, 0, 150, 150000),
                                             Tick(20061208, 932, 1200, 120, 140000),
                                             Tick(20061208, 933, 1010, 300, 300000),
                                             Tick(20061208, 934, 1040, 400, 9e9f),
                                             Tick(20061208, 935, 1020, 5000, 400000)});
    }
};

TEST(DynIndex, MinuteTrendWithAveragePrice)
{
    DynFixture f;
    f.WriteTicks();
    TDynIndex dyn(Sh600000, 0);
    EXPECT_EQ(dyn.Id, 1000);
    dyn.TickMode = 0;
    ASSERT_TRUE(dyn.Compute());
    // 10:00 is trading minute 30: points 0..30 over a day of 241 minutes.
    EXPECT_EQ(dyn.ClassMinutes, 241);
    ASSERT_EQ(dyn.RecordCount, 31);
    EXPECT_TRUE(dyn.AverageWanted);
    EXPECT_FLOAT_EQ(dyn.BaseValue, 10.0f);
    // Cleaned prices 10.00 10.00 10.00 10.10 10.40 10.20; a minute without a
    // tick keeps the last price.
    const float prices[] = {10.0f, 10.0f, 10.0f, 10.1f, 10.4f, 10.2f, 10.2f};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(dyn.Lines[0][i], prices[i]) << i;
    EXPECT_FLOAT_EQ(dyn.Lines[0][30], 10.2f);
    // Point volumes 50, 0, 150, 100 at prices 10.00, 10.00, 10.00, 10.10.
    EXPECT_FLOAT_EQ(dyn.Lines[1][0], 10.0f);
    EXPECT_FLOAT_EQ(dyn.Lines[1][1], 10.0f);
    EXPECT_NEAR(dyn.Lines[1][3], (10.0 * 50 + 10.0 * 150 + 10.1 * 100) / 300, 1e-5);
    EXPECT_NEAR(dyn.Lines[1][30], dyn.Lines[1][3], 1e-6);
    for (int i : {31, 100, 242}) {
        EXPECT_EQ(dyn.Lines[0][i], NoValue) << i;
        EXPECT_EQ(dyn.Lines[1][i], NoValue) << i;
    }

    bool drawn = false;
    std::vector<std::string> calls = DrawCalls(dyn, drawn, 400, 200);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(dyn.Capacity, 241);
    EXPECT_EQ(dyn.VisibleCount, 31);
    EXPECT_NEAR(dyn.ValueMax - dyn.BaseValue, dyn.BaseValue - dyn.ValueMin, 1e-4); // base in the middle
    EXPECT_TRUE(HasText(calls, "10.00") || HasText(calls, "    10"));
    EXPECT_TRUE(HasText(calls, "+0.00%"));
    EXPECT_EQ(LinesWithPen(calls, 43), 30); // the price line joins its 31 points
    EXPECT_EQ(LinesWithPen(calls, 44), 30);
    win::HDC dc = win::CreateRecordingDC(400, 30);
    win::RECT axis{0, 0, 400, 30};
    dyn.DrawTimeAxis(dc, &axis);
    EXPECT_TRUE(HasText(win::RecordedCalls(dc), "10:00"));
    win::DeleteDC(dc);

    // The mouse: the column of point 3 gives its time and a value.
    int x = 0, y = 0, index = 3;
    dyn.RecordToPoint(x, y, index);
    int record = -1;
    PackedDateTime when = 0;
    float value = 0;
    ASSERT_TRUE(dyn.PointToValue({x, dyn.PlotRect.bottom}, record, when, value));
    EXPECT_EQ(record, 3);
    EXPECT_EQ(PackedHour(when) * 100 + PackedMinute(when), 933);
    EXPECT_NEAR(value, dyn.ValueMin, 1e-4);
    // Right of the last point the last one answers; left of the first none.
    x = dyn.PlotRect.right - 2;
    EXPECT_TRUE(dyn.PointToValue({x, 50}, record, when, value));
    EXPECT_EQ(record, 30);
    EXPECT_FALSE(dyn.PointToValue({dyn.PlotRect.left - 5, 50}, record, when, value));
    x = dyn.PlotRect.left - 5;
    EXPECT_EQ(dyn.XToRecord(x, true), 0);
    win::RECT none = dyn.DrawCursorTitle(0, 10);
    EXPECT_EQ(none.right - none.left, 0);
}

TEST(DynIndex, VolumeAndOpenInterestPanes)
{
    DynFixture f;
    f.WriteTicks();
    TDynIndex volume(Sh600000, 1);
    volume.TickMode = 0;
    ASSERT_TRUE(volume.Compute());
    EXPECT_FALSE(volume.AverageWanted);
    EXPECT_FLOAT_EQ(volume.Lines[0][0], 0.5f); // 50 over the volume unit 100
    EXPECT_FLOAT_EQ(volume.Lines[0][2], 1.5f);
    bool drawn = false;
    std::vector<std::string> calls = DrawCalls(volume, drawn, 400, 120);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(LinesWithPen(calls, 32), 31); // a stick per point, most of them 0 high
    // Whole volumes on the left, the place in the range on the right.
    EXPECT_TRUE(HasText(calls, "     1"));
    EXPECT_TRUE(HasText(calls, "67%"));

    // Open interest backfilled from the next point where a point has none.
    f.WriteRecords("fut/tick/CU0612.tik", std::vector<TickRecord>{Tick(20061208, 901, 5000, 10, 0),
                                                                  Tick(20061208, 902, 5010, 20, 700),
                                                                  Tick(20061208, 903, 5020, 30, 800)});
    RealQuoteRecord &q = f.Market(1).Quotes[0];
    q.PrevClose = 5000;
    q.Last = 5020;
    q.Volume = 30;
    TDynIndex oi(FutCu, 2);
    oi.TickMode = 1;
    ASSERT_TRUE(oi.Compute());
    ASSERT_EQ(oi.RecordCount, 3);
    EXPECT_FLOAT_EQ(oi.Lines[0][0], 700);
    EXPECT_FLOAT_EQ(oi.Lines[0][2], 800);
    EXPECT_FLOAT_EQ(oi.BaseValue, 700);
}

// A day without a deal: nothing at all (base 1.0), or a stock before the open
// (last price 0, previous close 20.99). No points; the previous close stands in
// the middle of the least span, and the axis never reads a fall of 100 % (it
// was scaled from 0 to twice the previous close, -100 % .. +100 %).
TEST(DynIndex, DayWithoutADealCentresThePreviousClose)
{
    struct Case {
        const char *what;
        uint32_t prevClose;
        float base;
        const char *label;
    } cases[] = {{"nothing at all", 0, 1.0f, "  1.00"}, {"before the open", 2099, 20.99f, " 20.99"}};
    for (const Case &c : cases) {
        DynFixture f;
        f.Quote() = RealQuoteRecord{};
        f.Quote().PrevClose = c.prevClose;
        f.Market(0).Statics[1].Decimals = 2;
        TDynIndex dyn(Sh600000, 0);
        dyn.TickMode = 0;
        ASSERT_TRUE(dyn.Compute()) << c.what;
        EXPECT_EQ(dyn.RecordCount, 0) << c.what;
        EXPECT_FLOAT_EQ(dyn.BaseValue, c.base) << c.what;
        EXPECT_EQ(dyn.Lines[0][0], NoValue);
        EXPECT_EQ(dyn.Lines[1][241], NoValue);
        bool drawn = false;
        std::vector<std::string> calls = DrawCalls(dyn, drawn, 400, 200);
        EXPECT_TRUE(drawn) << c.what;
        EXPECT_NEAR(dyn.ValueMax - c.base, c.base - dyn.ValueMin, 1e-3) << c.what;
        EXPECT_GT(dyn.ValueMin, c.base * 0.9f) << c.what;
        EXPECT_LT(dyn.ValueMax, c.base * 1.1f) << c.what;
        EXPECT_TRUE(HasText(calls, c.label)) << c.what;
        EXPECT_FALSE(HasText(calls, "-100.00%")) << c.what;
        EXPECT_FALSE(HasText(calls, "-75.00%")) << c.what;
    }

    DynFixture f;
    TDynIndex unknown(MakeStockId(0, 1, 200), 0);
    EXPECT_FALSE(unknown.Compute());
    bool drawn = false;
    EXPECT_TRUE(DrawCalls(unknown, drawn).empty());
    EXPECT_FALSE(drawn);
}

TEST(DynIndex, TickChartIsTrimmedAndScrolledToItsEnd)
{
    DynFixture f;
    f.WriteTicks();
    TDynIndex ticks(Sh600000, 0);
    ASSERT_TRUE(ticks.Compute());
    ASSERT_EQ(ticks.RecordCount, 6);
    EXPECT_FALSE(ticks.AverageWanted);
    // Each point's volume is the rise of the cleaned cumulative volume.
    const float volumes[] = {0, 50, 0, 150, 100, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(ticks.Records[i].Volume, volumes[i]) << i;
    EXPECT_EQ(ticks.Records[4].Amount, 300000); // an amount above the quote's is replaced

    // 100,000 ticks, more than any day holds: the file is read from its last
    // MaxTicksRead records, and the last 20,000 of them are shown, two pixels
    // apart, at the end.
    std::vector<TickRecord> many;
    for (int i = 0; i < 100000; ++i)
        many.push_back(Tick(20061208, 930 + i / 6000, 1000 + i % 50, float(i), float(i)));
    f.WriteRecords("sh/tick/600000.tik", many);
    f.Quote().Volume = 99999; // no snapshot tick after the file's last
    f.Quote().Amount = 1e9f;
    ASSERT_TRUE(ticks.Compute());
    EXPECT_EQ(ticks.TickCount, TDataIO::MaxTicksRead);
    ASSERT_EQ(ticks.RecordCount, ticks.PointCapacity);
    EXPECT_EQ(ticks.Records[ticks.RecordCount - 1].Close, uint32_t(1000 + 99999 % 50));
    bool drawn = false;
    DrawCalls(ticks, drawn, 400, 120);
    ASSERT_TRUE(drawn);
    EXPECT_DOUBLE_EQ(ticks.BarPitch, 2.0);
    EXPECT_EQ(ticks.VisibleCount, ticks.Capacity);
    EXPECT_EQ(ticks.FirstVisible + ticks.VisibleCount, ticks.RecordCount);
    EXPECT_TRUE(ticks.ScrollToEnd);
}

// A tick chart of one price: the snapshot alone (no ticks written yet), a
// day that has not moved, or not even a snapshot. The price sits in the
// middle of the stock's least span (half a percent of the previous close
// 10.00, wider than 3 price steps of 0.01 for a 184-pixel plot), and the axis
// reads prices and changes around it.
TEST(DynIndex, TickChartOfOnePriceIsCentredOnItsPriceScale)
{
    struct Case {
        const char *what;
        std::vector<TickRecord> ticks;
        uint32_t last;
        float middle;
        const char *label, *change;
    } cases[] = {
        {"snapshot alone", {}, 1020, 10.20f, " 10.20", "+2.00%"},
        {"unmoved day",
         {Tick(20061208, 930, 1020, 100, 100000), Tick(20061208, 931, 1020, 300, 300000)},
         1020, 10.20f, " 10.20", "+2.00%"},
        {"no price yet", {}, 0, 10.00f, " 10.00", "+0.00%"},
    };
    for (const Case &c : cases) {
        DynFixture f;
        f.Market(0).Statics[1].Decimals = 2;
        f.Quote().Last = c.last;
        f.Quote().High = f.Quote().Low = c.last;
        if (!c.ticks.empty())
            f.WriteRecords("sh/tick/600000.tik", c.ticks);
        TDynIndex dyn(Sh600000, 0);
        ASSERT_TRUE(dyn.Compute()) << c.what;
        bool drawn = false;
        std::vector<std::string> calls = DrawCalls(dyn, drawn, 400, 200);
        ASSERT_TRUE(drawn) << c.what;
        EXPECT_NEAR(dyn.ValueMin, c.middle - 0.05f, 1e-4) << c.what;
        EXPECT_NEAR(dyn.ValueMax, c.middle + 0.05f, 1e-4) << c.what;
        EXPECT_TRUE(HasText(calls, c.label)) << c.what;
        EXPECT_TRUE(HasText(calls, c.change)) << c.what;
        for (int i = 0; i < dyn.PointTotal(); ++i) {
            const double y = dyn.PlotRect.bottom - (dyn.Lines[0][i] - dyn.ValueMin) * dyn.YScale;
            EXPECT_NEAR(y, (dyn.PlotRect.top + dyn.PlotRect.bottom) / 2.0, 1) << c.what << " point " << i;
        }
    }
}

TEST(DynIndex, EarlierDayShownAlone)
{
    DynFixture f;
    f.WriteTicks();
    std::vector<KLineRecord> day;
    for (int k = 0; k < 241; ++k) {
        int clock = k <= 120 ? 570 + k : 780 + k - 120;
        day.push_back(Bar(20061207, clock / 60 * 100 + clock % 60, 900 + k, 0, 0, 0, 10, 1000));
    }
    f.WriteRecords("sh/min1/600000.m1", day);
    TDynIndex dyn(Sh600000, 0);
    dyn.TickMode = 0;
    dyn.HistoryWanted = 1;
    dyn.HistoryDayOffset = 1;
    ASSERT_TRUE(dyn.Compute());
    EXPECT_EQ(dyn.HistoryCount, 241);
    EXPECT_EQ(dyn.RecordCount, 0); // today's ticks are not read
    EXPECT_FLOAT_EQ(dyn.Lines[0][0], 9.0f);
    EXPECT_FLOAT_EQ(dyn.Lines[0][240], 11.4f);
    EXPECT_TRUE(dyn.UpdateLastBar()); // live quotes leave the earlier day alone
    EXPECT_EQ(dyn.RecordCount, 0);
}

TEST(DynIndex, LiveUpdatesStayWithinTheirBuffers)
{
    DynFixture f;
    f.WriteTicks();
    f.Market(0).Info.Unused0 = 4; // every quote adds a tick
    TDynIndex dyn(Sh600000, 0);
    ASSERT_TRUE(dyn.Compute());
    const int before = dyn.TickCount;
    f.Quote().Volume = 2000;
    f.Quote().Last = 1030;
    EXPECT_FALSE(dyn.UpdateLastBar()); // a new high moves the range
    EXPECT_EQ(dyn.TickCount, before + 1);
    EXPECT_FLOAT_EQ(dyn.Lines[0][dyn.RecordCount - 1], 10.3f);

    // A full buffer that may not grow lets its oldest ticks go.
    std::vector<TickRecord> day;
    for (int i = 0; i < 20000; ++i)
        day.push_back(Tick(20061208, 930 + i / 1000, 1000, float(i), float(i)));
    f.WriteRecords("sh/tick/600000.tik", day);
    f.Quote().Volume = 20000;
    ASSERT_TRUE(dyn.Compute());
    const size_t buffer = EMemSize(dyn.Ticks);
    const int room = int(buffer / sizeof(TickRecord));
    const int saved = TDynIndex::MaxTickBuffer;
    TDynIndex::MaxTickBuffer = 1000;
    const int updates = room - dyn.TickCount + 100;
    for (int i = 0; i < updates; ++i)
        dyn.UpdateLastBar();
    TDynIndex::MaxTickBuffer = saved;
    EXPECT_EQ(dyn.TickCount, room);
    EXPECT_EQ(EMemSize(dyn.Ticks), buffer);
    EXPECT_EQ(dyn.Ticks[room - 1].Price, 1030u);
    EXPECT_EQ(dyn.RecordCount, dyn.PointCapacity);
    EXPECT_FLOAT_EQ(dyn.Lines[0][dyn.RecordCount - 1], 10.3f);
}

} // namespace

namespace {

struct AxisLabel {
    int x;
    std::string text;
};

// The value-scale labels of a draw into a 400 x 200 context, left and right of
// the plot, top to bottom.
void AxisLabels(TDynIndex &dyn, std::vector<AxisLabel> &left, std::vector<AxisLabel> &right)
{
    bool drawn = false;
    const std::vector<std::string> calls = DrawCalls(dyn, drawn, 400, 200);
    ASSERT_TRUE(drawn);
    for (const std::string &c : calls) {
        int x = 0, y = 0;
        char text[64] = {};
        if (std::sscanf(c.c_str(), "TextOutA(%d,%d,\"%63[^\"]\")", &x, &y, text) != 3)
            continue;
        if (x < dyn.PlotRect.left)
            left.push_back({x, text});
        else if (x > dyn.PlotRect.right)
            right.push_back({x, text});
    }
}

} // namespace

// Every figure of the value scales stands whole inside its axis (45 pixels,
// characters of 6): a five-digit index keeps its whole digits with fewer
// decimals, eight-digit amounts go into 万; no label is cut
// at the edge, and none repeats the one above it.
TEST(DynIndex, AxisFiguresStandWholeInTheirAxes)
{
    struct Case {
        const char *what;
        int mode;
        int tickMode;
        uint32_t price;   // of the first tick, 1/100
        float volumeStep; // cumulative volume added by each tick
        float amount;     // amount or open interest of the first tick
        const char *shown;
    } cases[] = {
        {"an index of five digits", 0, 0, 1038301, 100, 1000, "10383.0"},
        {"a tick chart of five digits", 0, 1, 1038301, 100, 1000, "10399.7"},
        {"eight-digit amounts", 2, 1, 1000, 100, 99091952, "万"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DynFixture f;
        f.Market(0).Statics[1].Decimals = 2;
        RealQuoteRecord &q = f.Quote();
        q.PrevClose = c.price;
        q.High = c.price + 6000;
        q.Low = c.price - 6000;
        q.Last = c.price + 5000;
        q.Volume = c.volumeStep * 40;
        q.Amount = c.amount * 2;
        std::vector<TickRecord> ticks;
        for (int i = 0; i < 20; ++i)
            ticks.push_back(Tick(20061208, 930 + i, c.price + uint32_t(i * 250), c.volumeStep * float(i + 1),
                                 c.amount + float(i) * c.amount / 20));
        f.WriteRecords("sh/tick/600000.tik", ticks);
        TDynIndex dyn(Sh600000, c.mode);
        dyn.TickMode = uint8_t(c.tickMode);
        ASSERT_TRUE(dyn.Compute());
        std::vector<AxisLabel> left, right;
        AxisLabels(dyn, left, right);
        ASSERT_GE(left.size(), 2u);
        bool shown = false;
        for (size_t i = 0; i < left.size(); ++i) {
            EXPECT_GE(left[i].x, 0) << "\"" << left[i].text << "\" cut at the pane's edge";
            EXPECT_LE(left[i].x + 6 * int(left[i].text.size()), dyn.PlotRect.left - 2) << left[i].text;
            if (i > 0) {
                EXPECT_NE(left[i].text, left[i - 1].text);
            }
            shown |= left[i].text.find(c.shown) != std::string::npos;
        }
        std::string all;
        for (const AxisLabel &l : left)
            all += "[" + l.text + "]";
        EXPECT_TRUE(shown) << "no label reads " << c.shown << ": " << all;
        for (const AxisLabel &l : right)
            EXPECT_LE(l.x + 6 * int(l.text.size()), 400) << "\"" << l.text << "\" past the pane's edge";
    }
}

// The tick chart's scale is the page's: a narrow range gets a label per price
// step, never one label several times, and a volume spike off the page (the
// chart scrolled back) leaves the volume scale to the page's deals.
TEST(DynIndex, TickChartScalesToThePageShown)
{
    DynFixture f;
    f.Market(0).Statics[1].Decimals = 2;
    RealQuoteRecord &q = f.Quote();
    q.PrevClose = 1000;
    q.High = 1002;
    q.Low = 1000;
    q.Last = 1001;
    std::vector<TickRecord> ticks;
    float volume = 0;
    for (int i = 0; i < 400; ++i) {
        volume += i == 350 ? 1000000 : 100;
        ticks.push_back(Tick(20061208, 930 + i / 60 * 100 + i % 60, 1000 + uint32_t(i % 3), volume, 0));
    }
    q.Volume = volume;
    f.WriteRecords("sh/tick/600000.tik", ticks);

    TDynIndex price(Sh600000, 0);
    ASSERT_TRUE(price.Compute());
    std::vector<AxisLabel> left, right;
    AxisLabels(price, left, right);
    std::vector<std::string> texts;
    for (const AxisLabel &l : left)
        texts.push_back(l.text);
    // Two steps of 0.01: the line at the top is too near the edge for a label.
    EXPECT_EQ(texts, (std::vector<std::string>{" 10.01"}));

    TDynIndex volumes(Sh600000, 1);
    ASSERT_TRUE(volumes.Compute());
    bool drawn = false;
    DrawCalls(volumes, drawn, 400, 200);
    ASSERT_TRUE(drawn);
    ASSERT_GT(volumes.FirstVisible + volumes.VisibleCount, 350) << "the spike is on the last page";
    EXPECT_GT(volumes.ValueMax, 1000);
    // Back a page: the spike lies after it.
    volumes.ScrollToEnd = 0;
    volumes.FirstVisible = 0;
    DrawCalls(volumes, drawn, 400, 200);
    ASSERT_LT(volumes.FirstVisible + volumes.VisibleCount, 350);
    EXPECT_FLOAT_EQ(volumes.ValueMax, 1.0f) << "a page of deals of 100, a volume unit of 100";
}
