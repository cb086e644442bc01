/*
 * Holds the process-wide market table, the market info records and the real-time merge flag. The
 * constructor reads fixed-size records from the data root's mkinfo.cfg, then makes a TMarketData
 * for each record and loads its real data, reporting progress by message to a window if one is
 * given. Lookups go from a packed stock id to its static record, or from a code to its market,
 * class and index.
 */
#include "lumon/core/DataIO.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "lumon/core/FlatFile.h"
#include "lumon/core/UtilData.h"
#include "platform/win/Messages.h"

using namespace win;

TMarketTable MarketTable;
MarketInfoRecord MarketInfo[MaxMarkets];
int32_t MarketInfoCount;
int32_t MergeRealTime;

void SetMarketClocks(const SYSTEMTIME &utc)
{
    // Every market gets the same UTC time.
    for (int m = 0; m < MarketTable.Count && m < MaxMarkets; ++m)
        if (MarketTable.Markets[m])
            MarketTable.Markets[m]->SetClock(utc);
}

namespace {

void Progress(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // SendMessage waits for the window to handle each message; with no window nothing is sent.
    if (window)
        SendMessage(window, message, wParam, lParam);
}

void DestroyMarkets()
{
    // All MaxMarkets slots are freed, not only the first Count.
    for (TMarketData *&m : MarketTable.Markets) {
        delete m;
        m = nullptr;
    }
}

} // namespace

TDataIO::TDataIO(HWND progress)
{
    std::memset(MarketTable.Markets, 0, sizeof MarketTable.Markets);
    MarketTable.Count = 0;
    MarketTable.Status = 0;
    // Loading is cleared only when LoadMarkets succeeds, so it stays set after a failure.
    MarketTable.Loading = 1;
    if (!LoadMarkets(0, progress))
        MarketTable.Status = -1;
}

TDataIO::~TDataIO()
{
    DestroyMarkets();
    MarketTable.Count = 0;
}

int TDataIO::LoadMarketInfo()
{
    char path[600];
    std::snprintf(path, sizeof path, "%scfg\\mkinfo.cfg", DataRoot);
    int h = FileOpen(path, "rb");
    // Handles below 1 are treated as failures.
    if (h < 1)
        return 0;
    // Only whole records count, and no more than the table has slots for.
    int count = FileGetSize(h) / int(sizeof(MarketInfoRecord));
    if (count > MaxMarkets)
        count = MaxMarkets;
    // Slots past the records read stay zeroed.
    std::memset(static_cast<void *>(MarketInfo), 0, sizeof MarketInfo);
    // The count is then cut to what the read returned, divided by the record size as the file size
    // was.
    count = FileRead(h, MarketInfo, sizeof(MarketInfoRecord), count) / int(sizeof(MarketInfoRecord));
    FileClose(h);
    MarketInfoCount = count;
    return 1;
}

int TDataIO::LoadMarkets(int destroyFirst, HWND progress)
{
    if (destroyFirst)
        DestroyMarkets();
    if (!LoadMarketInfo())
        return 0;
    MarketTable.Count = MarketInfoCount;
    for (int i = 0; i < MarketInfoCount; ++i) {
        delete MarketTable.Markets[i];
        TMarketData *market = new (std::nothrow) TMarketData(i, MarketInfo[i]);
        MarketTable.Markets[i] = market;
        // An allocation failure stops the load at once. No loaded message is sent and Loading
        // stays set.
        if (!market) {
            Progress(progress, WM_MARKET_FAILED, 0, 0);
            return 0;
        }
        Progress(progress, WM_MARKET_LOADING, WPARAM(MarketTable.Count), LPARAM(i));
        // A market whose real data fails to load is reported but kept, and loading goes on with
        // the next one.
        if (!market->LoadRealData(1))
            Progress(progress, WM_MARKET_FAILED, 0, 0);
    }
    Progress(progress, WM_MARKETS_LOADED, 0, 0);
    MarketTable.Loading = 0;
    return 1;
}

StockStaticRecord *TDataIO::GetStock(StockId id)
{
    int m = StockMarket(id);
    if (m >= MarketTable.Count || m >= MaxMarkets)
        return nullptr;
    TMarketData *market = MarketTable.Markets[m];
    int i = StockIndex(id);
    // The index is checked against the market's stock count, so an id past the table gives null.
    if (!market || !market->Statics || i >= market->StockCount)
        return nullptr;
    return &market->Statics[i];
}

bool TDataIO::FindStockPos(const char *code, int &market, uint8_t &marketOut, uint8_t &classOut,
                           uint16_t &indexOut, bool searchAll)
{
    auto findIn = [&](int m) {
        if (m < 0 || m >= MarketTable.Count || m >= MaxMarkets || !MarketTable.Markets[m])
            return false;
        TMarketData *md = MarketTable.Markets[m];
        int i = md->FindStockByCode(code);
        if (i < 0)
            return false;
        marketOut = uint8_t(m);
        classOut = md->Statics[i].Class;
        // The position is what the stored index says after a sound load; a table
        // received from elsewhere may carry other numbers there.
        indexOut = uint16_t(i);
        return true;
    };
    // The given market is tried first. Only with searchAll are the others tried, in order, and
    // `market` is then updated to the one found.
    if (findIn(market))
        return true;
    if (!searchAll)
        return false;
    for (int m = 0; m < MarketTable.Count && m < MaxMarkets; ++m) {
        if (m != market && findIn(m)) {
            market = m;
            return true;
        }
    }
    return false;
}

StockStaticRecord *TDataIO::FindStockId(const char *code, int &market, bool searchAll)
{
    uint8_t m, c;
    uint16_t i;
    if (!FindStockPos(code, market, m, c, i, searchAll))
        return nullptr;
    // The id is rebuilt from the found position, so GetStock returns that same record.
    return GetStock(MakeStockId(m, c, i));
}

void TDataIO::SetMergeRealTime(int flag)
{
    MergeRealTime = flag;
}

bool TDataIO::NextToken(const char *&buffer, char *token, int tokenSize, int &left)
{
    // Spaces and NULs before a token are skipped. Inside a token only a NUL ends it, so spaces
    // stay in the token.
    while (left > 0 && (*buffer == ' ' || *buffer == 0)) {
        ++buffer;
        --left;
    }
    if (left <= 0)
        return false;
    int n = 0;
    while (left > 0 && *buffer) {
        // Characters past tokenSize-1 are consumed but dropped. Example: " \0ab\0" with left 5
        // gives "ab" and leaves left at 1; the next call skips the NUL and returns false.
        if (n < tokenSize - 1)
            token[n++] = *buffer;
        ++buffer;
        --left;
    }
    if (tokenSize > 0)
        token[n] = 0;
    return true;
}
