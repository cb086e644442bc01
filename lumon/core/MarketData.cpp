/*
 * Builds and serves one market's per-stock data. The constructor clamps the market description
 * read from a file, creates the market's data folder, allocates the four per-stock arrays and sets
 * the clock and per-class trading minutes. LoadRealData loads the name table (or only rebuilds the
 * code index when the server request is accepted) and then reads the quote snapshot, which the
 * destructor writes back. Code lookups use an open-addressed hash index and fall back to a linear
 * scan whenever the stock count differs from the count the index was built for. The trading-minute
 * helpers map between clock minutes and minutes counted across a class's sessions.
 */
#include "lumon/core/MarketData.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "lumon/core/EMemOp.h"
#include "lumon/core/FlatFile.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/UtilData.h"
#include "platform/win/File.h"
#include "platform/win/Profile.h"

using namespace win;

namespace {

// Stored codes fill a field of this many characters and may have no terminating NUL when full.
constexpr int CodeLength = 7;

// ASCII-only upper-casing that ignores the locale, so hashing and comparing fold case the same
// way.
char Fold(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Length up to the first NUL but never past the field: "ABC" gives 3, and a full field with no NUL
// gives 7.
size_t CodeLen(const char *code)
{
    return strnlen(code, CodeLength);
}

// `code` holds `codeLength` (at most CodeLength) characters, none of them NUL.
bool SameCode(const char *stored, const char *code, size_t codeLength)
{
    // A stored character equal to one of the code's is no NUL, so the stored
    // code is exactly as long when it ends right after them.
    for (size_t i = 0; i < codeLength; ++i)
        if (Fold(stored[i]) != Fold(code[i]))
            return false;
    return codeLength == CodeLength || stored[codeLength] == 0;
}

// Hashes the case-folded bytes, so codes that differ only in case hash alike, as SameCode
// requires.
uint32_t HashCode(const char *code, size_t length)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ uint8_t(Fold(code[i]))) * 16777619u;
    return h;
}

// A name that stays one folder or file name inside the data folder.
bool IsPlainName(const char *name, size_t size)
{
    // n equal to size means no NUL inside the field, so an unterminated name is rejected, as is an
    // empty one.
    size_t n = strnlen(name, size);
    if (n == 0 || n == size)
        return false;
    // "." and ".." would name the data folder itself or its parent.
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    // Path separators and drive colons would let the name reach outside the data folder.
    for (size_t i = 0; i < n; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':')
            return false;
    return true;
}

} // namespace

// An index outside 0..15 falls back to market 0.
TMarketData::TMarketData(int index, const MarketInfoRecord &record)
    : Index(index >= 16 || index < 0 ? 0 : index), Capacity(record.Capacity), Info(record)
{
    // The description comes from a file: hold its counts and times to what the
    // record can hold, so that no lookup runs past a class or session array.
    Info.Name[sizeof Info.Name - 1] = 0;
    if (Info.ClassCount > 15)
        Info.ClassCount = 15;
    for (ClassRecord &c : Info.Classes) {
        if (c.SessionCount > 4)
            c.SessionCount = 4;
        for (int k = 0; k < 4; ++k) {
            // Session times are minutes of the day, capped at 1440. An end before its start is
            // raised to it, so no session length is negative: start 600 with end 570 gives a
            // 0-minute session.
            if (c.SessionStart[k] > 1440)
                c.SessionStart[k] = 1440;
            if (c.SessionEnd[k] < c.SessionStart[k])
                c.SessionEnd[k] = c.SessionStart[k];
            if (c.SessionEnd[k] > 1440)
                c.SessionEnd[k] = 1440;
        }
    }
    // A bad folder or extension name leaves all four arrays unallocated, so the market answers
    // every lookup as empty.
    if (!IsPlainName(Info.Dir, sizeof Info.Dir) || !IsPlainName(Info.Ext, sizeof Info.Ext)) {
        Status = MARKET_NO_ARRAYS;
        return;
    }

    char path[600];
    std::snprintf(path, sizeof path, "%sdata", DataRoot);
    // The parent folder is created first because CreateDirectoryA makes only one level. Failures,
    // including an existing folder, are ignored.
    CreateDirectoryA(path, nullptr);
    std::snprintf(path, sizeof path, "%sdata\\%s", DataRoot, Info.Dir);
    CreateDirectoryA(path, nullptr);

    // A zero capacity still allocates one record, so HasArrays can hold for a market with no
    // stocks.
    size_t n = Capacity ? Capacity : 1;
    Statics = static_cast<StockStaticRecord *>(EMemAlloc(n * sizeof(StockStaticRecord)));
    Quotes = static_cast<RealQuoteRecord *>(EMemAlloc(n * sizeof(RealQuoteRecord)));
    Aux = static_cast<StockAuxRecord *>(EMemAlloc(n * sizeof(StockAuxRecord)));
    Infos = static_cast<StockInfoRecord *>(EMemAlloc(n * sizeof(StockInfoRecord)));
    if (!HasArrays()) {
        Status = MARKET_NO_ARRAYS;
        return;
    }

    // Must run after the clamping above, since TotalTradingMinutes reads the session counts and
    // times. MaxTradingMinutes ends as the largest class total.
    for (int c = 0; c < Info.ClassCount; ++c) {
        Info.Classes[c].TotalMinutes = uint16_t(TotalTradingMinutes(c));
        if (Info.Classes[c].TotalMinutes > MaxTradingMinutes)
            MaxTradingMinutes = Info.Classes[c].TotalMinutes;
    }
    // StartTime is shifted by the hour offset the same way SetClock shifts its UTC argument.
    // ClockMinute counts minutes since local midnight, so 09:30 gives 570.
    LocalTime = StartTime;
    ShiftSystemTimeByHours(LocalTime, Info.HourOffset);
    Now = MakePackedDateTime(LocalTime.wYear, LocalTime.wMonth, LocalTime.wDay, LocalTime.wHour,
                             LocalTime.wMinute);
    ClockMinute = uint16_t(LocalTime.wHour * 60 + LocalTime.wMinute);
    for (int c = 0; c < Info.ClassCount; ++c)
        Info.Classes[c].ElapsedMinutes = uint16_t(ElapsedTradingMinutes(ClockMinute, c));
}

TMarketData::~TMarketData()
{
    // A market that never loaded keeps the snapshot it found.
    if (HasArrays() && StockCount > 0) {
        char path[600];
        // Only the StockCount loaded quotes are written. The file is cut to that size only when
        // every record was written.
        DataFile(path, sizeof path, "real");
        int h = FileOpen(path, "wb");
        if (h >= 1) {
            int bytes = StockCount * int(sizeof(RealQuoteRecord));
            if (FileWrite(h, Quotes, sizeof(RealQuoteRecord), StockCount) == bytes)
                FileTruncate(h, bytes);
            FileClose(h);
        }
    }
    EMemFree(Statics);
    EMemFree(Quotes);
    EMemFree(Aux);
    EMemFree(Infos);
    EMemFree(m_CodeIndex);
}

void TMarketData::DataFile(char *path, int size, const char *file) const
{
    std::snprintf(path, size_t(size), "%sdata\\%s\\%s.%s", DataRoot, Info.Dir, file, Info.Ext);
}

// Returns the first match in table order, the same stock the index keeps for a duplicated code.
int TMarketData::LinearFind(const char *code, size_t length) const
{
    for (int i = 0; i < StockCount; ++i)
        if (SameCode(Statics[i].Code, code, length))
            return i;
    return -1;
}

void TMarketData::RebuildCodeIndex()
{
    EMemFree(m_CodeIndex);
    m_CodeIndex = nullptr;
    m_CodeIndexSize = 0;
    // The count stays -1 unless the build completes, so a failed allocation leaves lookups on the
    // linear scan.
    m_IndexedCount = -1;
    if (!HasArrays() || StockCount <= 0)
        return;
    // The size is the smallest power of two that is at least 16 and at least twice the stock
    // count. This keeps the table at most half full and lets "& (size - 1)" wrap slots: 100 stocks
    // give 256 slots.
    uint32_t size = 16;
    while (size < uint32_t(StockCount) * 2)
        size *= 2;
    m_CodeIndex = static_cast<CodeSlot *>(EMemAlloc(size * sizeof(CodeSlot)));
    if (!m_CodeIndex)
        return;
    for (uint32_t slot = 0; slot < size; ++slot)
        m_CodeIndex[slot] = {-1, 0};
    m_CodeIndexSize = size;
    for (int i = 0; i < StockCount; ++i) {
        const char *code = Statics[i].Code;
        size_t length = CodeLen(code);
        const uint32_t hash = HashCode(code, length);
        uint32_t slot = hash & (size - 1);
        // A code met before keeps its first position.
        for (; m_CodeIndex[slot].Stock >= 0; slot = (slot + 1) & (size - 1))
            if (m_CodeIndex[slot].Hash == hash && SameCode(Statics[m_CodeIndex[slot].Stock].Code, code, length))
                break;
        // A new entry is stored only when probing stopped at an empty slot; a duplicate code stops
        // on its match instead.
        if (m_CodeIndex[slot].Stock < 0)
            m_CodeIndex[slot] = {i, hash};
    }
    // Set last, so the index counts as valid only once it is fully filled.
    m_IndexedCount = StockCount;
}

int TMarketData::FindStockByCode(const char *code) const
{
    if (!code)
        return -1;
    return FindStockByCode(code, std::strlen(code));
}

int TMarketData::FindStockByCode(const char *code, size_t length) const
{
    // A code longer than CodeLength cannot equal any stored code.
    if (!code || !HasArrays() || length > CodeLength)
        return -1;
    // The index answers for the table it was built from; a table whose count
    // changed without a rebuild is searched in full.
    if (!m_CodeIndex || m_IndexedCount != StockCount)
        return LinearFind(code, length);
    uint32_t mask = m_CodeIndexSize - 1;
    const uint32_t hash = HashCode(code, length);
    // Probing ends at the first empty slot. The table is never full (size ≥ 2 × count), so the
    // loop terminates.
    for (uint32_t slot = hash & mask; m_CodeIndex[slot].Stock >= 0; slot = (slot + 1) & mask) {
        const CodeSlot &entry = m_CodeIndex[slot];
        if (entry.Hash == hash && SameCode(Statics[entry.Stock].Code, code, length))
            return entry.Stock;
    }
    return -1;
}

int TMarketData::GetStockClass(int stock) const
{
    // A missing array or an out-of-range position gets the market's last class.
    int last = Info.ClassCount > 0 ? Info.ClassCount - 1 : 0;
    if (!Statics || stock < 0 || stock >= int(Capacity))
        return last;
    return Statics[stock].Class;
}

int TMarketData::RequestNameTable()
{
    // Returns 1 only when a frame exists and accepts the request.
    return MFrame && MFrame->RequestNameTable(Index) ? 1 : 0;
}

void TMarketData::LoadNameTable()
{
    if (!HasArrays())
        return;
    char path[600];
    DataFile(path, sizeof path, "nametbl");
    int h = FileOpen(path, "rb");
    if (h < 1)
        return;
    // The whole records in the file, capped at Capacity. FileRead's byte count then gives the
    // number actually read.
    int count = FileGetSize(h) / int(sizeof(StockStaticRecord));
    if (count > int(Capacity))
        count = int(Capacity);
    count = FileRead(h, Statics, sizeof(StockStaticRecord), count) / int(sizeof(StockStaticRecord));
    FileClose(h);
    int lastClass = Info.ClassCount > 0 ? Info.ClassCount - 1 : 0;
    for (int i = 0; i < count; ++i) {
        StockStaticRecord &s = Statics[i];
        s.Index = uint16_t(i);
        // The records belong to this market; a class beyond the market's would
        // index past its class records.
        s.Market = uint8_t(Index);
        if (s.Class > lastClass)
            s.Class = uint8_t(lastClass);
        // Blank padding becomes NUL so that CodeLen and SameCode stop there: "ABC    " has length
        // 3.
        for (char &c : s.Code)
            if (c == ' ')
                c = 0;
    }
    // The count is set after the fixups, and the index is rebuilt from the final records.
    StockCount = count;
    RebuildCodeIndex();
}

int TMarketData::LoadRealData(int askServer)
{
    if (!HasArrays())
        return 0;
    char path[600];
    // If the server request fails, the local name table is loaded, and 0 is returned when that
    // file is absent. An accepted request only reindexes the current records. With askServer 0,
    // the records and index are left as they are.
    if (askServer && !RequestNameTable()) {
        DataFile(path, sizeof path, "nametbl");
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
            return 0;
        LoadNameTable();
    } else if (askServer) {
        RebuildCodeIndex();
    }
    DataFile(path, sizeof path, "real");
    int h = FileOpen(path, "rb");
    if (h >= 1) {
        // Reading is capped at StockCount. Quotes past what the file holds keep their previous
        // contents.
        int count = FileGetSize(h) / int(sizeof(RealQuoteRecord));
        if (count > StockCount)
            count = StockCount;
        FileRead(h, Quotes, sizeof(RealQuoteRecord), count);
        FileClose(h);
    } else {
        // Without a snapshot, every one of the Capacity quotes is zeroed.
        std::memset(static_cast<void *>(Quotes), 0, Capacity * sizeof(RealQuoteRecord));
    }
    // Nothing writes them before the first load: clearing fresh records would
    // only make their pages present.
    if (!std::exchange(m_AuxZero, false))
        ClearAuxRecords();
    // Above mode 1 the trading date is not read and keeps its value.
    if (UtilMode > 1)
        return 1;
    char ini[600], key[16];
    std::snprintf(ini, sizeof ini, "%sdata\\realdata.ini", DataRoot);
    // The key carries the two-digit market index, e.g. DYNDATE03 for market 3. A missing key
    // yields date 0.
    std::snprintf(key, sizeof key, "DYNDATE%02d", Index);
    int ymd = int(GetPrivateProfileIntA("DATA", key, 0, ini));
    TradingDate = YmdHmToPacked(ymd, 0);
    return 1;
}

int TMarketData::ResetRealData()
{
    if (!HasArrays())
        return 0;
    std::memset(static_cast<void *>(Quotes), 0, Capacity * sizeof(RealQuoteRecord));
    char path[600];
    DataFile(path, sizeof path, "real");
    int h = FileOpen(path, "w+");
    if (h < 1)
        return 0;
    int bytes = int(Capacity * sizeof(RealQuoteRecord));
    // Unlike the destructor, all Capacity records are written. Success needs the write and the
    // truncate both to report the full byte count.
    bool ok = FileWrite(h, Quotes, sizeof(RealQuoteRecord), int(Capacity)) == bytes &&
              FileTruncate(h, bytes) == bytes;
    FileClose(h);
    return ok ? 1 : 0;
}

void TMarketData::ClearAuxRecords()
{
    // Only the loaded stocks' records are cleared.
    if (Aux && StockCount > 0)
        std::memset(static_cast<void *>(Aux), 0, size_t(StockCount) * sizeof(StockAuxRecord));
}

void TMarketData::SetClock(const SYSTEMTIME &utc)
{
    LocalTime = utc;
    ShiftSystemTimeByHours(LocalTime, Info.HourOffset);
    const SYSTEMTIME &t = LocalTime;
    Now = MakePackedDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    // Unlike the constructor, the trading date is the current local date-time, not the value from
    // realdata.ini.
    TradingDate = Now;
    ClockMinute = uint16_t(t.wHour * 60 + t.wMinute);
    for (int c = 0; c < Info.ClassCount; ++c)
        Info.Classes[c].ElapsedMinutes = uint16_t(ElapsedTradingMinutes(ClockMinute, c));
}

int TMarketData::TotalTradingMinutes(int cls) const
{
    if (cls < 0 || cls >= Info.ClassCount)
        return 0;
    const ClassRecord &c = Info.Classes[cls];
    // Starting at 1 counts the closing minute: sessions 570–690 and 780–900 give 1 + 120 + 120 =
    // 241.
    int total = 1;
    for (int k = 0; k < c.SessionCount; ++k)
        total += c.SessionEnd[k] - c.SessionStart[k];
    return total;
}

int TMarketData::ElapsedTradingMinutes(int t, int cls) const
{
    if (cls < 0 || cls >= Info.ClassCount || Info.Classes[cls].SessionCount == 0)
        return 0;
    const ClassRecord &c = Info.Classes[cls];
    int n = c.SessionCount;
    // Before the first start this gives 0, and at or after the last end it gives total − 1 (240
    // above). Between sessions it counts the finished ones: t = 720 gives 120, and t = 800 gives
    // 140.
    if (t <= c.SessionStart[0])
        return 0;
    if (t >= c.SessionEnd[n - 1])
        return TotalTradingMinutes(cls) - 1;
    int elapsed = 0;
    for (int k = 0; k < n && t > c.SessionStart[k]; ++k) {
        if (t < c.SessionEnd[k]) {
            elapsed += t - c.SessionStart[k];
            break;
        }
        elapsed += c.SessionEnd[k] - c.SessionStart[k];
    }
    return elapsed;
}

int TMarketData::TradingMinuteToClock(int m, int cls) const
{
    if (cls < 0 || cls >= Info.ClassCount || Info.Classes[cls].SessionCount == 0)
        return 0;
    const ClassRecord &c = Info.Classes[cls];
    for (int k = 0; k < c.SessionCount; ++k) {
        int length = c.SessionEnd[k] - c.SessionStart[k];
        // A minute equal to a session's length maps to that session's end, not the next start.
        // With the sessions above, m = 120 gives 690 and m = 121 gives 781.
        if (length >= m)
            return c.SessionStart[k] + m;
        m -= length;
    }
    // Minutes beyond every session map to the last end: m = 300 gives 900.
    return c.SessionEnd[c.SessionCount - 1];
}
