/*
 * Keeps, per bar period, a fixed array of cache entries keyed by market and code, the code
 * compared without case. Use and Fetch go through the virtual LoadEntry. Each cache's LoadEntry
 * calls LoadBars, which rereads the file when needed and merges today's bars while the market
 * trades. Bars live in a shared TBarBlock, and WritableBars gives the entry a fresh block whenever
 * a reader still holds the old one. When the array is full, the entry with the lowest use count is
 * cleared and reused.
 */
#include "lumon/core/DataCache.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/History.h"
#include "lumon/core/UtilData.h"

namespace {

char Fold(char c)
{
    // Only ASCII letters are folded.
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool SameKey(const CacheEntry &e, int market, const char *code)
{
    if (e.Market != market)
        return false;
    size_t i = 0;
    for (; i < sizeof e.Code && e.Code[i] && code[i]; ++i)
        if (Fold(e.Code[i]) != Fold(code[i]))
            return false;
    // Both codes must end inside the entry's 10 bytes, so "ab1" matches "AB1" but not "AB12".
    return i < sizeof e.Code && e.Code[i] == 0 && code[i] == 0;
}

TMarketData *MarketAt(int m)
{
    return m >= 0 && m < MarketTable.Count && m < MaxMarkets ? MarketTable.Markets[m] : nullptr;
}

} // namespace

TBarBlock::~TBarBlock()
{
    // The block owns the buffer; an entry's Bars is only a view into it.
    EMemFree(Bars);
}

TDataCache::TDataCache(int kind, int capacity, int recordSize)
    : m_Kind(int16_t(kind)), m_RecordSize(recordSize > 0 ? recordSize : int32_t(sizeof(KLineRecord))),
      m_Capacity(capacity < 1 ? 1024 : capacity)
{
    Allocate();
}

TDataCache::~TDataCache()
{
    Release();
}

int TDataCache::Allocate()
{
    // m_Ready stays 0 when the array cannot be made, and FindOrAllocEntry then returns null.
    if (!m_Entries)
        m_Entries = new (std::nothrow) CacheEntry[size_t(m_Capacity)];
    m_Ready = m_Entries ? 1 : 0;
    return m_Ready;
}

void TDataCache::Release()
{
    ClearAll();
    // Deleting the entries drops their block references; blocks still held by readers stay alive.
    delete[] m_Entries;
    m_Entries = nullptr;
    m_Ready = 0;
}

void TDataCache::ClearEntry(int i)
{
    // An index out of range, such as FindEntry's -1 in Invalidate, is ignored.
    if (!m_Entries || i < 0 || i >= m_Capacity)
        return;
    // Every field is reset except the block, which stays with the slot so that a later load can
    // reuse its buffer.
    std::shared_ptr<TBarBlock> block = std::move(m_Entries[i].Block);
    m_Entries[i] = CacheEntry{};
    m_Entries[i].Block = std::move(block);
    m_Entries[i].Bars = m_Entries[i].Block ? m_Entries[i].Block->Bars : nullptr;
}

KLineRecord *TDataCache::WritableBars(CacheEntry &entry, int keep)
{
    // As the sole owner, the cache writes in place. The cached columns were made from the old bars
    // and are dropped.
    if (entry.Block && entry.Block.use_count() == 1) {
        for (TBarColumn &column : entry.Block->Columns)
            column = TBarColumn{};
        return entry.Bars;
    }
    auto *bars = static_cast<KLineRecord *>(EMemAlloc(size_t(MaxDataRecords + 16) * sizeof(KLineRecord)));
    std::shared_ptr<TBarBlock> block = bars ? std::make_shared<TBarBlock>(bars) : nullptr;
    // The first `keep` bars are copied, bounded by both buffers' sizes.
    if (block && entry.Bars && keep > 0)
        std::memcpy(static_cast<void *>(bars), entry.Bars,
                    std::min(size_t(keep) * sizeof(KLineRecord), std::min(EMemSize(bars), EMemSize(entry.Bars))));
    // When the allocation fails, the entry loses its old block and gets null bars. Callers check
    // Bars.
    entry.Block = std::move(block);
    entry.Bars = bars;
    return bars;
}

int TDataCache::FindEntry(int market, const char *code) const
{
    if (!m_Entries || !code)
        return -1;
    for (int i = 0; i < m_Used; ++i)
        if (SameKey(m_Entries[i], market, code))
            return i;
    return -1;
}

void TDataCache::Invalidate(int market, const char *code)
{
    ClearEntry(FindEntry(market, code));
}

void TDataCache::ClearAll()
{
    for (int i = 0; i < m_Used; ++i)
        ClearEntry(i);
    m_Used = 0;
}

int TDataCache::LeastUsedIndex() const
{
    int least = 0;
    // Ties go to the lowest index. With no entries in use, the result is 0.
    for (int i = 1; i < m_Used; ++i)
        if (m_Entries[i].UseCount < m_Entries[least].UseCount)
            least = i;
    return least;
}

CacheEntry *TDataCache::LeastUsedEntry()
{
    return m_Entries ? &m_Entries[LeastUsedIndex()] : nullptr;
}

CacheEntry *TDataCache::FindOrAllocEntry(int market, const char *code)
{
    if (!m_Ready || !code)
        return nullptr;
    int i = FindEntry(market, code);
    if (i >= 0)
        return &m_Entries[i];
    if (m_Used < m_Capacity)
        return &m_Entries[m_Used++];
    i = LeastUsedIndex();
    ClearEntry(i);
    return &m_Entries[i];
}

CacheEntry *TDataCache::LoadEntry(int market, const char *code, int force, int request)
{
    // The base only finds or makes the entry, so its bar count stays as it was, and Use returns
    // null for a new entry.
    return FindOrAllocEntry(market, code);
}

const CacheEntry *TDataCache::Use(int market, const char *code, int force, int request)
{
    CacheEntry *entry = LoadEntry(market, code, force, request);
    if (!entry || entry->BarCount == 0 || !entry->Bars)
        return nullptr;
    if (TMarketData *md = MarketAt(market))
        entry->LastUse = PackedToYmd(md->Now);
    ++entry->UseCount;
    return entry;
}

int TDataCache::Fetch(int market, const char *code, KLineRecord *&bars, int &count, int force, int request)
{
    const CacheEntry *entry = Use(market, code, force, request);
    count = 0;
    if (!entry)
        return 0;
    int n = int(entry->BarCount);
    if (!bars) {
        bars = static_cast<KLineRecord *>(EMemAlloc(size_t(n + 1024) * size_t(m_RecordSize)));
        if (!bars)
            return 0;
    }
    // The room is measured with EMemSize, so a buffer passed in is expected to come from
    // EMemAlloc. Example: room for 100 records and 250 bars copies 100 and sets count to 100.
    size_t room = EMemSize(bars) / size_t(m_RecordSize);
    if (size_t(n) > room)
        n = int(room);
    std::memcpy(static_cast<void *>(bars), entry->Bars, size_t(n) * size_t(m_RecordSize));
    count = n;
    return 1;
}

CacheEntry *TDataCache::LoadBars(int market, const char *code, int force, int request, int period, int kind,
                                 bool intraday)
{
    CacheEntry *entry = FindOrAllocEntry(market, code);
    TMarketData *md = MarketAt(market);
    if (!entry || !md)
        return entry;
    int today = PackedToYmd(md->Now);
    bool open = md->IsTradingDayOpen();

    // The file is reread when the entry was loaded on an earlier market date, holds no bars, or a
    // reload is forced.
    if (entry->LoadedFor < today || entry->BarCount == 0 || !entry->Bars || force) {
        // Nothing is kept, since the read rewrites the buffer from the start.
        WritableBars(*entry, 0);
        // The cache merges today itself below; the process-wide merge flag is
        // only lent for the read and given back to the other readers.
        int32_t merge = MergeRealTime;
        TDataIO::SetMergeRealTime(0);
        int count = 0;
        int ok = entry->Bars ? TDataIO::ReadBars(entry->Bars, market, code, count, period, MaxDataRecords, force,
                                                 request)
                             : 0;
        TDataIO::SetMergeRealTime(merge);
        if (ok) {
            entry->Market = uint16_t(market);
            std::memset(entry->Code, 0, sizeof entry->Code);
            std::strncpy(entry->Code, code, sizeof entry->Code - 1);
            entry->BarCount = uint32_t(count);
            entry->LoadedFor = entry->LoadDate = today;
            if (intraday)
                entry->RefreshMinute = md->ClockMinute;
        } else {
            // A failed read leaves the key as it was but empties the entry, so Use returns null.
            entry->BarCount = 0;
        }
    }

    int stock = md->FindStockByCode(code);
    // The merge needs the stock's last price; without one it changes nothing and
    // the block is left to its readers.
    if (open && entry->Bars && stock >= 0 && md->Quotes[stock].Last > 0 &&
        WritableBars(*entry, int(entry->BarCount))) {
        int count = int(entry->BarCount);
        if (md->MergeRealTimeBars(entry->Bars, code, count, kind)) {
            entry->BarCount = uint32_t(count);
            if (intraday)
                entry->RefreshMinute = md->ClockMinute;
        }
    }
    return entry;
}

CacheEntry *TDayDataCache::LoadEntry(int market, const char *code, int force, int request)
{
    // Day bars record no refresh minute; the minute caches do.
    return LoadBars(market, code, force, request, PeriodDay, 8, false);
}

CacheEntry *TMin1DataCache::LoadEntry(int market, const char *code, int force, int request)
{
    return LoadBars(market, code, force, request, PeriodMin1, 1, true);
}

CacheEntry *TMin5DataCache::LoadEntry(int market, const char *code, int force, int request)
{
    return LoadBars(market, code, force, request, PeriodMin5, 4, true);
}
