// The request builders of the request client decide from the local files and
// the market's clock what to ask for; the requests they queue stay in flight
// here, no server being connected.
#include <chrono>
#include <filesystem>

#include "LinkFixture.h"

namespace {

namespace fs = std::filesystem;

class RequestBuilders : public LinkFixture {
protected:
    void SetClock(int ymd, int hhmm)
    {
        TMarketData &md = *MarketTable.Markets[0];
        md.Now = YmdHmToPacked(ymd, hhmm);
        md.TradingDate = YmdHmToPacked(ymd, 0);
        md.ClockMinute = uint16_t(hhmm / 100 * 60 + hhmm % 100);
    }
    // The file's last-write time moved back by `days`.
    void Age(const std::string &relative, int days)
    {
        const fs::path p = DataFile(relative);
        fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(24 * days));
    }
    int Queued() const { return TheRequestRing().InFlightCount() + TheRequestRing().WaitingCount(); }
};

TEST_F(RequestBuilders, TicksFollowTheTradingState)
{
    client = std::make_unique<TNormalClnt>();
    struct Case {
        const char *name;
        int hhmm;
        bool keepFile;
        int queued;
    } cases[] = {
        {"while trading, a file of another date: the day is asked for", 1030, false, 1},
        {"after the close, a file of another date", 1530, false, 1},
        {"before the open, a file of another date", 900, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TheRequestRing().ClearRequestRing();
        SetClock(20061208, c.hhmm);
        // A different stock each time: recent tick requests count as pending.
        const char *code = c.hhmm == 1030 ? "600000" : (c.hhmm == 1530 ? "600036" : "600519");
        ASSERT_TRUE(fs::exists(DataFile(std::string("sh/tick/") + code + ".tik")));
        EXPECT_EQ(client->RequestTickData(0, code, this), c.queued);
        EXPECT_EQ(Queued(), c.queued);
        EXPECT_EQ(fs::exists(DataFile(std::string("sh/tick/") + code + ".tik")), c.keepFile);
    }
    EXPECT_EQ(client->RequestTickData(0, "NOSUCH", this), 0);
}

// While the market trades, a tick file of the trading date holds the day's
// first deals as the server sent them: it stays, and the deals after it are
// asked for, from its last, which the answer must repeat (the dispatcher checks
// that the kept day is the server's).
TEST_F(RequestBuilders, WhileTradingTheDealsAfterTheDaysFileAreAskedFor)
{
    client = std::make_unique<TNormalClnt>();
    std::vector<DataRequest> sent;
    frame->send = [&sent](const DataRequest &r) {
        sent.push_back(r);
        return 1;
    };
    // The program's clock on the trading morning, and the file written at it.
    const int64_t morning = 1165545000000LL; // 2006-12-08 10:30 in Shanghai
    win::SetTestClock(morning, win::MonotonicNowMs());
    struct Unpin {
        ~Unpin() { win::ClearTestClock(); }
    } unpin;
    CaptureSystemTime();
    SetClock(20061208, 1030);
    const std::string file = DataFile("sh/tick/600000.tik");
    fs::last_write_time(file, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                                  std::chrono::milliseconds(morning - 60000))));
    const auto held = int32_t(fs::file_size(file) / sizeof(TickRecord));
    ASSERT_GT(held, 0);
    EXPECT_EQ(client->RequestTickData(0, "600000", this), 1);
    EXPECT_TRUE(fs::exists(file));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].Type & 0xFF, 13);
    EXPECT_EQ(sent[0].First, held - 1);

    // A kept day with more volume than the server's quote is another day: it goes,
    // and the whole day is asked for.
    TheRequestRing().ClearRequestRing();
    sent.clear();
    TMarketData &md = *MarketTable.Markets[0];
    RealQuoteRecord &q = md.Quotes[md.FindStockByCode("600000")];
    const float quoteVolume = q.Volume;
    q.Volume = 1.0f;
    fs::last_write_time(file, std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::milliseconds>(
                                  std::chrono::milliseconds(morning - 60000))));
    EXPECT_EQ(client->RequestTickData(0, "600000", this), 1);
    q.Volume = quoteVolume;
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].First, 0);
}

TEST_F(RequestBuilders, HistoryAndTextsFollowTheFileDates)
{
    client = std::make_unique<TNormalClnt>();
    SetClock(20061208, 1030);
    // Written today: nothing to ask for.
    EXPECT_EQ(client->RequestHistory(0, "600000", 8, 0, this), 0);
    EXPECT_EQ(client->RequestWeightFile(0, "600000"), 0);
    // An old day file asks for the days after its last bar; the file is touched
    // so that the question is asked once a day.
    Age("sh/day/600000.day", 3);
    EXPECT_EQ(client->RequestHistory(0, "600000", 8, 0, this), 1);
    EXPECT_EQ(client->RequestHistory(0, "600036", 8, 0, this), 0);
    Age("sh/weight/600000.wgt", 2);
    EXPECT_EQ(client->RequestWeightFile(0, "600000"), 1);
    // Missing files ask for everything, without leaving an empty file behind.
    EXPECT_EQ(client->RequestBaseText(0, "600036"), 1);
    EXPECT_FALSE(fs::exists(DataFile("sh/base/600036.Txt")));
    // A minute file of another date than the market's is dropped and asked for whole.
    Age("sh/min1/600519.m1", 2);
    EXPECT_EQ(client->RequestHistory(0, "600519", 0, 0, &oldCwd), 1);
    EXPECT_FALSE(fs::exists(DataFile("sh/min1/600519.m1")));
    EXPECT_EQ(Queued(), 4);
}

} // namespace
