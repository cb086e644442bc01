/*
 * Turns a server's rank answer into one sort key per block row. RankRecordSize gives the record
 * width of each rank field, with 0 for fields that have no answer records. ReadRankFile reads a
 * saved answer's records, and RankKeysFromAnswer walks them in row order, turning each record's
 * one to three floats into a key by the field's formula with the rows' static and market data.
 * RankFilePath names the answer file of a number.
 */
#include "lumon/views/RankFile.h"

#include <cmath>
#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/MarketData.h"
#include "lumon/core/STKMS.h"
#include "platform/win/Stdio.h"

namespace {

struct Record {
    STKMS Key;
    float A, B, C;
};

// A record holds a 2-byte stock key at offset 0 and floats at 2, 6 and 10. B is read only from
// records of 10 or more bytes and C only from 14-byte ones, and both stay 0 otherwise, so a 7-byte
// record yields only the key and A.
Record Take(const uint8_t *p, int size)
{
    Record r{};
    std::memcpy(&r.Key, p, 2);
    std::memcpy(&r.A, p + 2, 4);
    if (size >= 10)
        std::memcpy(&r.B, p + 6, 4);
    if (size >= 14)
        std::memcpy(&r.C, p + 10, 4);
    return r;
}

const TMarketData *MarketOf(int market)
{
    // Gives null for a negative market or one at or past either the table's count or MaxMarkets.
    if (market < 0 || market >= MarketTable.Count || market >= MaxMarkets)
        return nullptr;
    return MarketTable.Markets[market];
}

// The static record of a row's stock, or null.
const StockStaticRecord *StaticOf(StockId id)
{
    const TMarketData *md = MarketOf(StockMarket(id));
    const int index = StockIndex(id);
    if (!md || !md->Statics || index >= md->StockCount)
        return nullptr;
    return &md->Statics[index];
}

} // namespace

int RankRecordSize(int field)
{
    // Fields 10, 11, 13, 14, 20 and 21 carry A and B (10 bytes), field 12 carries all three floats
    // (14 bytes), and the other fields from 2 to 29 carry A (7 bytes). The listed fields and
    // anything outside 2..29 give 0, meaning no records.
    switch (field) {
    case 0: case 1: case 9: case 22: case 23: case 30: case 31: case 32: case 33:
        return 0;
    case 10: case 11: case 13: case 14: case 20: case 21:
        return 10;
    case 12:
        return 14;
    default:
        return field >= 2 && field <= 29 ? 7 : 0;
    }
}

void RankKeysFromAnswer(const uint8_t *data, size_t size, int field, const BlockMember *rows, int count,
                        int descending, double *keys)
{
    const double fallback = DefaultRankKey(descending);
    const int recordSize = RankRecordSize(field);
    // Every key starts at the direction's fallback, so rows past the answer's end, or rows whose
    // data gives no key, still sort.
    for (int i = 0; i < count; ++i)
        keys[i] = fallback;
    if (recordSize == 0 || count <= 0 || !data)
        return;
    size_t at = 0;
    // Field 14 answers lead with the market's first stock, matched to no row.
    if (field == 14)
        at = size_t(recordSize);
    // The change of a market's index (its first stock), for field 14; false
    // when the index has no previous close. A block may mix markets: each row
    // is measured against its own market's index, and field 10 by its own
    // stock's price divisor, which for a block of one market are the first
    // row's.
    auto indexChange = [](int market, double &change) {
        const TMarketData *md = MarketOf(market);
        if (!md || !md->Quotes || md->StockCount <= 0 || md->Quotes[0].PrevClose == 0)
            return false;
        const RealQuoteRecord &q = md->Quotes[0];
        change = q.Last != 0 ? (double(q.Last) - double(q.PrevClose)) * 100.0 / double(q.PrevClose) : 0.0;
        return true;
    };

    // Record i belongs to row i. The loop stops at the first incomplete record, which leaves the
    // later rows at the fallback.
    for (int i = 0; i < count && at + size_t(recordSize) <= size; ++i, at += size_t(recordSize)) {
        const Record r = Take(data + at, recordSize);
        const double a = r.A, b = r.B, c = r.C;
        double key = fallback;
        switch (field) {
        case 10: {
            const StockStaticRecord *s = StaticOf(rows[i].Id);
            if (s && s->ScaleDivisor != 0)
                key = (a - b) / double(s->ScaleDivisor);
            break;
        }
        case 11:
            if (b != 0.0)
                key = (a - b) * 100.0 / b;
            break;
        case 12:
            // Field 12: A=12, B=10 and C=40 give (2*100)/40 = 5.
            key = c != 0.0 ? (a - b) * 100.0 / c : 0.0;
            break;
        case 13: {
            key = 1.0;
            const StockStaticRecord *s = StaticOf(rows[i].Id);
            const TMarketData *md = s ? MarketOf(s->Market) : nullptr;
            // Field 13 scales A/B by the class's total over elapsed minutes. With total 240,
            // elapsed 119, A=300 and B=100 the key is 241*3/120 = 6.025; it stays 1 when the class
            // or B is out of range.
            if (md && s->Class < md->Info.ClassCount && s->Class < 15 && b > 0.01 && b < 1e8) {
                const ClassRecord &cls = md->Info.Classes[s->Class];
                key = (cls.TotalMinutes + 1.0) * a / b / (cls.ElapsedMinutes + 1.0);
            }
            break;
        }
        case 14: {
            double change = 0.0;
            // Field 14: A=11 and B=10 give a 10% change, and an index up 2% leaves a key of 8.
            if (b != 0.0 && indexChange(StockMarket(rows[i].Id), change))
                key = (a - b) * 100.0 / b - change;
            break;
        }
        case 20:
            // Field 20: A=30 and B=10 give 20*100/40 = 50.
            key = a + b > 0.0 ? (a - b) * 100.0 / (a + b) : 0.0;
            break;
        case 21: {
            key = b != 0.0 ? (a - b) * 100.0 / b : 0.0;
            if (!std::isfinite(key))
                key = 0.0;
            // The fast-change word of the stock the record names, when it exists.
            TMarketData *md = const_cast<TMarketData *>(MarketOf(STKMSMarket(r.Key)));
            const int index = STKMSIndex(r.Key);
            if (md && md->Quotes && index < md->StockCount)
                md->Quotes[index].FastChange = float(key);
            break;
        }
        default: {
            const StockStaticRecord *s = StaticOf(rows[i].Id);
            if (s && s->ScaleDivisor != 0)
                key = a / double(s->ScaleDivisor);
            break;
        }
        }
        // A non-finite result, such as from an overflowing division, falls back to the default
        // key.
        keys[i] = std::isfinite(key) ? key : fallback;
    }
}

bool ReadRankFile(const char *path, int field, int count, std::vector<uint8_t> &bytes)
{
    bytes.clear();
    std::FILE *f = win::fopen(path, "rb");
    if (!f)
        return false;
    const int recordSize = RankRecordSize(field);
    // Asks for count+1 records, one more than the rows, which covers field 14's leading record. A
    // short file gives fewer bytes rather than a failure. A count of 0 or less, or a field with no
    // records, reads nothing yet still returns true once the file opens.
    const size_t wanted = count > 0 ? size_t(count + 1) * size_t(recordSize) : 0;
    bytes.resize(wanted);
    const size_t got = wanted ? std::fread(bytes.data(), 1, wanted, f) : 0;
    bytes.resize(got);
    std::fclose(f);
    return true;
}

// Number 7 gives the answer folder followed by "7.tmp".
std::string RankFilePath(int number) { return AnswerFileFolder() + std::to_string(number) + ".tmp"; }
