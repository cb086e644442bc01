// The bar caches: the day, 1-minute and 5-minute bars of the last few stocks read,
// so that the indicator panes of a chart read each file once; today's bars are
// refreshed from the quote and the ticks on every fetch while the market trades.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lumon/core/HistoryRecords.h"

// The fields a bar block keeps as columns: the four prices, then the volume
// and the amount.
enum TBarField { BarOpen, BarHigh, BarLow, BarClose, BarVolume, BarAmount, BarColumnFields };

// One field of a block's first bars in the indicators' number type: each price
// over the divisor it was scaled by, the volume and the amount as they are
// (their divisor 1).
struct TBarColumn {
    std::vector<float> Values;
    float Divisor = 0;
};

// The bar buffer of a cache entry ((MaxDataRecords + 16) bars from EMemAlloc),
// shared with the indicators that read the bars in place. The cache writes into
// a block only while nothing else holds it: when the bars change (a reload, a
// changed file, today's bars rebuilt while trading) under a reader, the reader
// keeps the block as it was and the entry takes a new one.
struct TBarBlock {
    explicit TBarBlock(KLineRecord *bars) : Bars(bars) {}
    TBarBlock(const TBarBlock &) = delete;
    TBarBlock &operator=(const TBarBlock &) = delete;
    ~TBarBlock();

    KLineRecord *const Bars;
    // Made by the first indicator that asks and shared by the others on the
    // stock and period (they compute on one thread); dropped when the cache
    // writes the bars.
    mutable TBarColumn Columns[BarColumnFields];
};

// One cached stock. The bar block belongs to the entry and outlives its
// clearing, so that reloads and evictions reuse it when no reader holds it.
struct CacheEntry {
    uint16_t Market = 0;
    char Code[10] = {};      // NUL-terminated
    int32_t LoadedFor = 0;   // yyyymmdd: the market's date when the bars were read
    int32_t LastUse = 0;     // yyyymmdd
    uint32_t UseCount = 0;
    uint32_t BarCount = 0;
    int32_t LoadDate = 0;    // yyyymmdd, equal to LoadedFor
    int32_t RefreshMinute = 0; // clock minute of the last refresh (intraday caches)
    KLineRecord *Bars = nullptr; // Block's bars
    std::shared_ptr<TBarBlock> Block;
};

class TDataCache {
public:
    // kind 0 day, 1 1-minute, 2 5-minute; 1024 entries when capacity is below 1;
    // records of 32 bytes unless recordSize is given.
    TDataCache(int kind, int capacity, int recordSize = 0);
    TDataCache(const TDataCache &) = delete;
    TDataCache &operator=(const TDataCache &) = delete;
    virtual ~TDataCache();

    // Loads the stock's entry (by the cache's own load operation) and copies its
    // bars into `bars` (allocated with room for 1024 more when null; a buffer
    // handed in gets what fits); 1, or 0 when there are none.
    virtual int Fetch(int market, const char *code, KLineRecord *&bars, int &count, int force, int request);
    // Loads the stock's entry as Fetch does and counts the use; the entry itself,
    // so that a caller copies its bars once or holds its block to read them in
    // place, or null when it has none.
    const CacheEntry *Use(int market, const char *code, int force, int request);
    // The base finds or makes the stock's entry; the caches replace it by their
    // load operation.
    virtual CacheEntry *LoadEntry(int market, const char *code, int force, int request);

    int Allocate();
    void Release();
    void ClearEntry(int i);
    int FindEntry(int market, const char *code) const;
    void Invalidate(int market, const char *code);
    void ClearAll();
    int LeastUsedIndex() const;
    CacheEntry *LeastUsedEntry();
    // The entry of the key, else the next unused one, else the least-used one,
    // cleared.
    CacheEntry *FindOrAllocEntry(int market, const char *code);

    int GetKind() const { return m_Kind; }
    int GetUsed() const { return m_Used; }
    const CacheEntry *GetEntry(int i) const { return i >= 0 && i < m_Used ? &m_Entries[i] : nullptr; }

protected:
    // The load operation shared by the three caches: reload when the entry is
    // from an earlier market date, empty or forced; then rebuild today's part
    // while the market trades.
    CacheEntry *LoadBars(int market, const char *code, int force, int request, int period, int kind,
                         bool intraday);

private:
    // The entry's bars ready to be written: a new block when a reader still
    // holds the current one, with the first `keep` bars carried over.
    KLineRecord *WritableBars(CacheEntry &entry, int keep);

    int16_t m_Kind;
    int32_t m_RecordSize;
    int32_t m_Ready = 0;
    int32_t m_Used = 0;
    int32_t m_Capacity;
    CacheEntry *m_Entries = nullptr;
};

class TDayDataCache : public TDataCache {
public:
    explicit TDayDataCache(int capacity) : TDataCache(0, capacity) {}
    CacheEntry *LoadEntry(int market, const char *code, int force, int request) override;
};

class TMin1DataCache : public TDataCache {
public:
    explicit TMin1DataCache(int capacity) : TDataCache(1, capacity) {}
    CacheEntry *LoadEntry(int market, const char *code, int force, int request) override;
};

class TMin5DataCache : public TDataCache {
public:
    explicit TMin5DataCache(int capacity) : TDataCache(2, capacity) {}
    CacheEntry *LoadEntry(int market, const char *code, int force, int request) override;
};
