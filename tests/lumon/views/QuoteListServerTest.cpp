// The quote list against the simulated data server: ranking requests as the
// server logs them, rows in the order of the answers, answers that come too late,
// answer files removed, quotes pushed by the server marking their rows, the
// ranking asked for again as soon as the server is back after an outage, and no
// use of the request client while the login thread starts a new one.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lumon/core/BlockGroup.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/views/ViewCommon.h"
#include "platform/forms/TButton.h"
#include "platform/forms/TEdit.h"
#include "platform/win/MessageBox.h"
#include "tests/lumon/views/QuoteListFixture.h"
#include "tests/support/MiniJson.h"
#include "tests/support/Patience.h"
#include "tests/support/TestApplication.h"

using namespace win;

namespace {

namespace fs = std::filesystem;

bool Pump(const std::function<bool()> &done, int ms)
{
    return testsupport::PumpUntil(framefixture::App(), done, testsupport::Scaled(ms));
}

// The rows of the list by the time each ranking answer has been handled.
std::vector<std::vector<StockId>> answered;
WNDPROC listProc = nullptr;
TReport *watched = nullptr;

LRESULT WatchAnswers(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const LRESULT r = CallWindowProcA(listProc, hwnd, msg, wParam, lParam);
    if (msg == WM_SORT_DATA && watched) {
        std::vector<StockId> rows;
        for (int i = 0; i < watched->RowCount; ++i)
            rows.push_back(watched->Rows[i].Id);
        answered.push_back(rows);
    }
    return r;
}

class QuoteListServerTest : public quotelisttest::QuoteListTest {
protected:
    void TearDown() override
    {
        if (watched && listProc)
            SetWindowLongA(watched->Handle, GWL_WNDPROC, LONG_PTR(listProc));
        watched = nullptr;
        listProc = nullptr;
        answered.clear();
        QuoteListTest::TearDown();
    }
    // The frame logged in, its list on `block`, its ranking answers watched.
    TReport *Connect(int block = 0)
    {
        logPath = (root / "server.log").string();
        EXPECT_TRUE(server.Start(root.string(), {"--log", logPath}));
        TReport *list = StartList(block, &server);
        if (list) {
            // Shown once: the first showing lays the columns out again.
            frame->SetBounds(0, 0, 1000, 700);
            frame->Show();
            page->LayoutPage();
            EXPECT_TRUE(Pump([list] { return list->Drawn != 0; }, 5000));
            watched = list;
            listProc = reinterpret_cast<WNDPROC>(SetWindowLongA(list->Handle, GWL_WNDPROC, LONG_PTR(&WatchAnswers)));
        }
        return list;
    }
    // The bodies of the ranking requests by 幅度% (the server's code 15) that
    // the server has logged.
    std::vector<std::vector<uint8_t>> RankingRequests()
    {
        std::vector<std::vector<uint8_t>> out;
        for (const Json &j : Json::LogLines(logPath)) {
            if (j["type"].Int() != 101)
                continue;
            const std::string hex = j["hex"].text;
            std::vector<uint8_t> body;
            for (size_t i = 20; i + 1 < hex.size(); i += 2)
                body.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
            if (!body.empty() && body[0] == 15)
                out.push_back(body);
        }
        return out;
    }
    // The id of the class block of that name.
    int ClassBlock(const char *name)
    {
        for (int id = 0; id < frame->Blocks->BlockCount; ++id) {
            const BlockRecord &b = frame->Blocks->Blocks[id];
            if (b.InUse && b.Kind == BLOCK_CLASS && std::strncmp(b.Name, name, sizeof b.Name) == 0)
                return id;
        }
        return -1;
    }
    // Sets a stock's previous close and last price on the server.
    void Quote(StockId id, int prevClose, int last)
    {
        const StockStaticRecord *s = TDataIO::GetStock(id);
        ASSERT_NE(s, nullptr);
        char command[200];
        std::snprintf(command, sizeof command,
                      R"({"cmd": "quote", "market": %d, "code": "%.6s", "prev_close": %d, "last": %d})",
                      int(s->Market), s->Code, prevClose, last);
        ASSERT_TRUE(server.Command(command)["ok"].boolean) << command;
    }
    // Double-clicks the title of the column of `field`.
    void SortBy(TReport *list, int field)
    {
        int col = -1;
        for (int c = 0; c < list->DrawGrid1->ColCount; ++c)
            if (list->Attr.Items[c] == field)
                col = c;
        ASSERT_GE(col, 0) << "no column of field " << field;
        list->DrawGrid1->LeftCol = std::max(col, int(list->DrawGrid1->FixedCols));
        const TRect r = list->DrawGrid1->CellRect(col, 0);
        list->DrawGrid1MouseDown(list->DrawGrid1, mbLeft, TShiftState(), r.Left + 2, r.Top + 2);
        list->DrawGrid1DblClick(list->DrawGrid1);
    }
    static std::vector<StockId> RowsOf(const TReport *list)
    {
        std::vector<StockId> rows;
        for (int i = 0; i < list->RowCount; ++i)
            rows.push_back(list->Rows[i].Id);
        return rows;
    }
    // The answer files still in the answer folder.
    static int AnswerFiles()
    {
        int n = 0;
        const fs::path folder = AnswerFileFolder();
        if (fs::exists(folder))
            for (const auto &entry : fs::directory_iterator(folder))
                n += entry.path().extension() == ".tmp";
        return n;
    }

    peer::DataServer server;
    std::string logPath;
};

TEST_F(QuoteListServerTest, ClassBlockRankingFollowsTheAnswerWithRowsWithoutDataLastWhenAscending)
{
    TReport *list = Connect();
    ASSERT_NE(list, nullptr);
    const int block = ClassBlock("上证A股");
    ASSERT_GE(block, 0);
    list->ShowBlockTab(block);
    ASSERT_GE(list->RowCount, 4);
    const StockId top = list->Rows[2].Id, bottom = list->Rows[1].Id, none = list->Rows[3].Id;
    Quote(top, 1000, 1200);
    Quote(bottom, 1000, 800);
    Quote(none, 0, 1000);
    const size_t before = RankingRequests().size();

    SortBy(list, 11);
    ASSERT_TRUE(Pump([&] { return answered.size() == 1; }, 10000));
    const auto requests = RankingRequests();
    ASSERT_EQ(requests.size(), before + 1);
    const std::vector<uint8_t> &body = requests.back();
    ASSERT_GE(body.size(), 7u);
    EXPECT_EQ(body[1] | body[2] << 8 | body[3] << 16 | body[4] << 24, 1);
    EXPECT_EQ(body[5] | body[6] << 8, block);
    EXPECT_EQ(list->SortDescending, 1);
    EXPECT_EQ(list->Rows[0].Id, top);

    // Again: ascending, the stock without a previous close last.
    SortBy(list, 11);
    ASSERT_TRUE(Pump([&] { return answered.size() == 2; }, 10000));
    EXPECT_EQ(list->SortDescending, 0);
    EXPECT_EQ(list->Rows[0].Id, bottom);
    EXPECT_EQ(list->Rows[list->RowCount - 1].Id, none);
    EXPECT_EQ(AnswerFiles(), 0);
}

TEST_F(QuoteListServerTest, OfTwoQuickSortsOnlyTheSecondAnswerApplies)
{
    TReport *list = Connect();
    ASSERT_NE(list, nullptr);
    const int block = ClassBlock("上证A股");
    list->ShowBlockTab(block);
    ASSERT_GE(list->RowCount, 3);
    Quote(list->Rows[2].Id, 1000, 1200);
    Quote(list->Rows[1].Id, 1000, 800);
    const std::vector<StockId> shown = RowsOf(list);
    const size_t before = RankingRequests().size();
    // The first answer held back by the server: the second request is made
    // while the first is on its way.
    ASSERT_TRUE(server.Command(R"({"cmd": "fault", "fault": "delay", "on": 101, "ms": 1000})")["ok"].boolean);
    SortBy(list, 11);
    ASSERT_TRUE(Pump([&] { return RankingRequests().size() == before + 1; }, 10000));
    SortBy(list, 11);
    ASSERT_TRUE(Pump([&] { return answered.size() == 2; }, 10000));
    EXPECT_EQ(answered[0], shown) << "the first answer comes too late and changes nothing";
    EXPECT_EQ(list->SortDescending, 0);
    EXPECT_EQ(answered[1].front(), shown[1]);
    EXPECT_EQ(AnswerFiles(), 0);
}

TEST_F(QuoteListServerTest, AQuoteFromTheServerMarksItsRow)
{
    TReport *list = Connect();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->RowCount, 3);
    const StockId id = list->Rows[2].Id;
    const StockStaticRecord *s = TDataIO::GetStock(id);
    ASSERT_NE(s, nullptr);
    char command[200];
    std::snprintf(command, sizeof command,
                  R"({"cmd": "quote", "market": %d, "code": "%.6s", "last": 123456, "to": "all"})", int(s->Market),
                  s->Code);
    ASSERT_TRUE(server.Command(command)["ok"].boolean);
    ASSERT_TRUE(Pump([&] { return list->Rows[2].Mask != 0; }, 10000));
    EXPECT_NE(list->Rows[2].Mask & 0x01, 0u) << "the last price is marked";
    EXPECT_EQ(list->Rows[1].Mask, 0u);
}

TEST_F(QuoteListServerTest, AListRankedByTheServerAsksForItsRankingAgainAsSoonAsTheServerIsBack)
{
    TReport *list = Connect();
    ASSERT_NE(list, nullptr);
    const int block = ClassBlock("上证A股");
    ASSERT_GE(block, 0);
    // The ranking of the class block by 幅度%, answered once.
    list->Notify(1, 0, 1 << 16 | block, 11);
    ASSERT_TRUE(Pump([&] { return answered.size() == 1; }, 10000));
    const int32_t counter = list->ChangeCounter;

    server.Stop();
    ASSERT_TRUE(Pump([&] { return frame->GetConnectionState() != 3; }, 10000));
    ASSERT_TRUE(server.Restart());
    // The frame's one-second tick reports the fault, once a second, until the
    // link is back (the tick itself stays off: its sort step would ask for a
    // ranking too).
    auto reported = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    ASSERT_TRUE(Pump(
        [&] {
            const auto now = std::chrono::steady_clock::now();
            if (frame->GetConnectionState() != 3 && now - reported >= std::chrono::seconds(1)) {
                PostMessageA(frame->Handle, WM_NETWORK_FAULT, 0, 0);
                reported = now;
            }
            return frame->GetConnectionState() == 3;
        },
        20000));
    ASSERT_TRUE(Pump([&] { return !RankingRequests().empty(); }, 10000))
        << "no ranking request after the reconnection";
    const std::vector<uint8_t> body = RankingRequests().front();
    ASSERT_GE(body.size(), 7u);
    EXPECT_EQ(body[5] | body[6] << 8, block);
    // The list's request counter moved on with its new ranking (once for each
    // reconnection a slow machine needed).
    EXPECT_GT(list->ChangeCounter, counter);
}

TEST_F(QuoteListServerTest, NoViewUsesTheRequestClientWhileTheLoginThreadStartsIt)
{
    TReport *list = Connect();
    ASSERT_NE(list, nullptr);
    list->ShowBlockTab(ClassBlock("上证A股"));
    SortBy(list, 11);
    ASSERT_TRUE(Pump([&] { return answered.size() == 1; }, 10000));
    // Disconnected, then logged in again from the menu.
    RecordMessageBoxes(true);
    ScriptMessageBoxAnswers({IDYES});
    frame->C1Click(frame);
    RecordMessageBoxes(false);
    ASSERT_EQ(RequestClient, nullptr);
    bool seenDialog = false, clientInLogin = false;
    const TNormalClnt *viewClient = nullptr;
    int32_t sortTicks = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TClientRight *dialog = framefixture::OpenDialog(frame);
        if (!dialog || !dialog->Modal() || seenDialog)
            return;
        seenDialog = true;
        dialog->Edit1->Text = "demo";
        dialog->Edit2->Text = "demo";
        dialog->Button1->Click();
        // The new client is logged in and its login thread runs: a view's sort
        // tick meanwhile finds no client to ask.
        clientInLogin = frame->LoginOpen && RequestClient && RequestClient->IsConnected();
        viewClient = ConnectedRequestClient();
        const int32_t before = list->ChangeCounter;
        list->Notify(8, 0, 1, 0);
        sortTicks = list->ChangeCounter - before;
    });
    watch.start(5);
    frame->C1Click(frame);
    watch.stop();
    ASSERT_TRUE(seenDialog);
    EXPECT_TRUE(clientInLogin);
    EXPECT_EQ(viewClient, nullptr);
    EXPECT_EQ(sortTicks, 0);
    // Once the dialog has gone, the views have the client again.
    EXPECT_EQ(frame->GetConnectionState(), 3);
    EXPECT_EQ(ConnectedRequestClient(), RequestClient);
}

// A user block that mixes markets ranks its rows by 幅度% and by 涨跌, each
// row's change in its own stock's price units.
TEST_F(QuoteListServerTest, AUserBlockOfTwoMarketsRanksByChangeAndByPercent)
{
    TReport *list = Connect();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(MarketTable.Count, 2);
    BlockRecord *user = frame->Blocks->NewBlock();
    ASSERT_NE(user, nullptr);
    user->Kind = BLOCK_USER;
    std::strcpy(user->Name, "自选股");
    auto stock = [](int market, int index) {
        const TMarketData *md = MarketTable.Markets[market];
        return MakeStockId(uint8_t(market), md->Statics[index].Class, uint16_t(index));
    };
    // {stock, previous close and last in scale units}
    struct Row {
        StockId id;
        int prev, last;
    };
    const double scale0 = TDataIO::GetStock(stock(0, 1))->ScaleDivisor;
    const double scale1 = TDataIO::GetStock(stock(1, 1))->ScaleDivisor;
    ASSERT_GT(scale0, 0);
    ASSERT_GT(scale1, 0);
    // 幅度%: +30, -10, +1, +5; 涨跌: +3, -1, +0.1, +2 in price units.
    const Row rows[] = {{stock(0, 1), int(10 * scale0), int(13 * scale0)},
                        {stock(1, 1), int(10 * scale1), int(9 * scale1)},
                        {stock(0, 2), int(10 * scale0), int(10.1 * scale0)},
                        {stock(1, 2), int(40 * scale1), int(42 * scale1)}};
    for (const Row &r : rows) {
        user->Members[user->MemberCount] = BlockMember{r.id, uint16_t(user->MemberCount), 0, 0};
        ++user->MemberCount;
        Quote(r.id, r.prev, r.last);
    }
    list->ShowBlockTab(user->Id);
    ASSERT_EQ(list->RowCount, 4);
    const struct {
        int field;
        std::vector<int> order;
    } cases[] = {{11, {0, 3, 2, 1}}, {10, {0, 3, 2, 1}}};
    size_t answers = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        SortBy(list, c.field);
        ASSERT_TRUE(Pump([&] { return answered.size() == answers + 1; }, 10000));
        ++answers;
        EXPECT_EQ(list->SortDescending, 1);
        std::vector<StockId> expected;
        for (int i : c.order)
            expected.push_back(rows[i].id);
        EXPECT_EQ(RowsOf(list), expected);
    }
}

// The entries of each subscription frame the real-time listener logged.
std::vector<std::vector<STKMS>> SubscriptionFrames(const std::string &logPath)
{
    std::vector<std::vector<STKMS>> frames;
    for (const Json &j : Json::LogLines(logPath)) {
        if (j["listener"].text != "realtime" || j["type"].Int() != 100)
            continue;
        const std::string hex = j["hex"].text.substr(20);
        auto word = [&](size_t at) {
            return uint16_t(std::stoi(hex.substr(2 * at, 2), nullptr, 16) |
                            std::stoi(hex.substr(2 * at + 2, 2), nullptr, 16) << 8);
        };
        std::vector<STKMS> entries;
        for (size_t i = 0, n = word(512); i < n && i < 256; ++i)
            entries.push_back(word(2 * i));
        frames.push_back(entries);
    }
    return frames;
}

// The visible rows of the list stay subscribed while another pane of the page
// is active and changes its stock, and keep taking the quotes the server pushes.
TEST_F(QuoteListServerTest, TheVisibleRowsStaySubscribedWhileAnotherPaneChangesStock)
{
    TReport *list = Connect();
    ASSERT_NE(list, nullptr);
    RegisterViewMaker(VIEW_TREND, framefixture::MakeFrameTestView);
    const TMarketData *sz = MarketTable.Markets[1];
    ASSERT_GE(sz->StockCount, 5);
    framefixture::FrameTestView *chart = framefixture::AddTestView(page, VIEW_TREND);
    ASSERT_NE(chart, nullptr);
    framefixture::MarkDrawn(page);
    ASSERT_TRUE(Pump([&] { return list->DrawGrid1->VisibleRowCount > 3; }, 5000));
    const int shown = std::min<int>(list->RowCount, list->DrawGrid1->VisibleRowCount);
    std::vector<STKMS> rows;
    for (int i = 0; i < shown; ++i)
        rows.push_back(MakeSTKMS(StockMarket(list->Rows[i].Id), StockIndex(list->Rows[i].Id)));
    // Which pane is active, and which one last changed its stock, are the two
    // things the user does between two subscriptions.
    struct Case {
        const char *what;
        TMultiViewChild *active;
        int stock;
    } cases[] = {{"the list active", list, 2}, {"the chart active", chart, 3}, {"the chart again", chart, 4}};
    size_t sent = SubscriptionFrames(logPath).size();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.active->Activate();
        ASSERT_EQ(page->ActivePane, c.active);
        chart->stocks = {MakeSTKMS(1, c.stock)};
        chart->Attr.Stock = MakeStockId(1, sz->GetStockClass(c.stock), c.stock);
        SendMessageA(frame->Handle, WM_SUBSCRIBE_VIEWS, 0, 0);
        ASSERT_TRUE(Pump([&] { return SubscriptionFrames(logPath).size() > sent; }, testsupport::kPatienceMs));
        const std::vector<std::vector<STKMS>> frames = SubscriptionFrames(logPath);
        sent = frames.size();
        const std::vector<STKMS> &last = frames.back();
        EXPECT_NE(std::find(last.begin(), last.end(), MakeSTKMS(1, c.stock)), last.end());
        for (STKMS row : rows)
            EXPECT_NE(std::find(last.begin(), last.end(), row), last.end()) << "row " << row << " left out";
    }
    // A quote the server pushes to its subscribers only still marks a visible row.
    const int row = shown - 1;
    list->Rows[row].Mask = 0;
    const StockStaticRecord *s = TDataIO::GetStock(list->Rows[row].Id);
    ASSERT_NE(s, nullptr);
    char command[200];
    std::snprintf(command, sizeof command, R"({"cmd": "quote", "market": %d, "code": "%.6s", "last": 123456})",
                  int(s->Market), s->Code);
    ASSERT_TRUE(server.Command(command)["ok"].boolean);
    EXPECT_TRUE(Pump([&] { return list->Rows[row].Mask != 0; }, testsupport::kPatienceMs))
        << "the row stands still";
}

class LargeQuoteListServerTest : public QuoteListServerTest {
protected:
    std::string MakerOptions() override { return "--large"; }
};

TEST_F(LargeQuoteListServerTest, AUserBlockOfThreeHundredStocksSendsItsFirst256Keys)
{
    TReport *list = Connect();
    ASSERT_NE(list, nullptr);
    BlockRecord *user = frame->Blocks->NewBlock();
    ASSERT_NE(user, nullptr);
    user->Kind = BLOCK_USER;
    std::strcpy(user->Name, "大块");
    const TMarketData *md = MarketTable.Markets[0];
    ASSERT_GE(md->StockCount, 300);
    for (int i = 0; i < 300; ++i)
        user->Members[i] = BlockMember{MakeStockId(0, md->Statics[i].Class, i), uint16_t(i), 0, 0};
    user->MemberCount = 300;
    list->ShowBlockTab(user->Id);
    ASSERT_EQ(list->RowCount, 300);
    const size_t before = RankingRequests().size();
    SortBy(list, 11);
    ASSERT_TRUE(Pump([&] { return answered.size() == 1; }, 10000));
    const auto requests = RankingRequests();
    ASSERT_EQ(requests.size(), before + 1);
    const std::vector<uint8_t> &body = requests.back();
    ASSERT_GE(body.size(), 7u + 2 * 256);
    EXPECT_EQ(body[5] | body[6] << 8, 256);
    for (int i = 0; i < 256; ++i) {
        const int key = body[7 + 2 * i] | body[8 + 2 * i] << 8;
        EXPECT_EQ(key, int(MakeSTKMS(0, i))) << i;
    }
    EXPECT_EQ(list->RowCount, 300) << "the rows after the first 256 keep their place";
    EXPECT_EQ(AnswerFiles(), 0);
}

} // namespace
