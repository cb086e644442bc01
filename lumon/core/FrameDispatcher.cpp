/*
 * Stores the server's answer frames. DispatchFrame routes each frame by its head type to a handler
 * that writes history bars, ticks, news, notes, weight and base texts, messages or sort data under
 * the data root, or patches the market arrays in memory, and then posts a WM_SERVER_DATA notice to
 * the frame window. The first and last frame of an answer drive the client's per-answer state
 * (whether data was written, a tick day that did not match, the gathering sort file): the first
 * resets or creates it, the last notifies, retires the request and asks again for a mismatched
 * tick day. Codes and names from the network are checked before they become parts of a path.
 * MergeHistoryFile, with FindHistoryPosition, splices an ascending run of bars into a bar file,
 * replacing the stored bars they overlap.
 */
#include "lumon/core/FrameDispatcher.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lumon/core/DataIO.h"
#include "lumon/core/DataPool.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/FlatFile.h"
#include "lumon/core/FrameHead.h"
#include "lumon/core/FrameServices.h"
#include "lumon/core/NewsIndex.h"
#include "lumon/core/RequestRing.h"
#include "lumon/core/TNormalClnt.h"
#include "lumon/core/UtilData.h"
#include "platform/win/ExclusiveFile.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Messages.h"
#include "platform/win/Random.h"
#include "platform/win/Stdio.h"
#include "platform/win/Time.h"

using namespace win;

namespace {

// The newest stored bars a merge reads into the shared buffer before falling back to the whole
// file.
constexpr int kMergeRecords = 5000;
constexpr int kMaxTicksPerFrame = 20400;
constexpr int kNotesCapacity = 3000;
constexpr int kNoteRecordSize = 108;
constexpr int kNewsWireSize = 88;
// The lParam posted when a code is not found in its market.
constexpr LPARAM kUnknownStock = LPARAM(0xFFFFFFFFu);

KLineRecord *MergeBuffer()
{
    // Allocated on the first call and shared by every merge; a failed allocation stays null and
    // makes MergeHistoryFile read the whole file instead.
    static KLineRecord *buffer = static_cast<KLineRecord *>(EMemAlloc(kMergeRecords * sizeof(KLineRecord)));
    return buffer;
}

void Notify(uint32_t wParam, LPARAM lParam)
{
    // Posted, so the window handles it later on its own thread; nothing is posted before the frame
    // window exists.
    if (MFrame && MFrame->GetFrameWindow())
        PostMessageA(MFrame->GetFrameWindow(), WM_SERVER_DATA, wParam, lParam);
}

// The market of a byte from the network, when the table holds it with its arrays.
TMarketData *Market(int market)
{
    if (market < 0 || market >= MarketTable.Count || market >= MaxMarkets)
        return nullptr;
    TMarketData *md = MarketTable.Markets[market];
    // All four arrays are required, since the handlers index into them.
    return md && md->Statics && md->Quotes && md->Aux && md->Infos ? md : nullptr;
}

// A stock code from the network as a file name: printable ASCII without
// separators or wildcards, not "." or "..", within `size` bytes.
bool TakeCode(const uint8_t *field, size_t size, char *out)
{
    // strnlen stops at size, so a field without a NUL still ends; lengths of 16 or more are
    // refused so out needs at most 16 bytes with its terminator.
    size_t n = strnlen(reinterpret_cast<const char *>(field), size);
    if (n == 0 || n >= 16)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = field[i];
        // Refuses control bytes, space, DEL, non-ASCII bytes and every character Windows forbids
        // in a file name.
        if (c <= 0x20 || c >= 0x7F || std::strchr("\\/:*?\"<>|", c))
            return false;
    }
    std::memcpy(out, field, n);
    out[n] = 0;
    // "." and ".." would name the folder itself or its parent.
    return std::strcmp(out, ".") != 0 && std::strcmp(out, "..") != 0;
}

// A note name from the server as a file name of the notes folder (GBK allowed).
bool TakeNoteName(const char *name, char *out)
{
    // Bytes of 0x80 and above pass, so GBK names survive; out must hold 17 bytes.
    size_t n = strnlen(name, 16);
    if (n == 0)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = uint8_t(name[i]);
        if (c < 0x20 || std::strchr("\\/:*?\"<>|", c))
            return false;
    }
    std::memcpy(out, name, n);
    out[n] = 0;
    return std::strcmp(out, ".") != 0 && std::strcmp(out, "..") != 0;
}

LPARAM StockIdOf(int market, const char *code)
{
    TMarketData *md = Market(market);
    int index = md ? md->FindStockByCode(code) : -1;
    if (index < 0)
        return kUnknownStock;
    return LPARAM(MakeStockId(market, md->GetStockClass(index), index));
}

// Creates the data folder and the folders below it that `format` names.
void MakeFolders(const char *path)
{
    char folder[600];
    std::snprintf(folder, sizeof folder, "%s", path);
    // Only the part before the last backslash is created; a path without one creates nothing.
    char *cut = std::strrchr(folder, '\\');
    if (cut) {
        *cut = 0;
        MakeDirectoryPath(folder);
    }
}

// Creates the file on the first frame of an answer, appends on the others.
void WriteAnswerFile(const char *path, bool first, const uint8_t *bytes, int length)
{
    MakeFolders(path);
    // An answer file that cannot be opened loses the frame without notice.
    if (std::FILE *f = win::fopen(path, first ? "wb" : "ab")) {
        if (length > 0)
            std::fwrite(bytes, 1, size_t(length), f);
        std::fclose(f);
    }
}

int CompareBars(PackedDateTime a, PackedDateTime b, int minuteFlag)
{
    // Day bars compare by date only, so two bars of the same day are equal.
    int c = minuteFlag ? ComparePackedDateTime(a, b) : ComparePackedDate(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

// A binary search that starts at the newest record and stops within 80 probes; 0 when a probed
// record's time has an upper half of zero. position is the last probe and comparison tells where
// time lies against it. Times 1 to 5 and time 3.5: probes 4, 2, 3, 2, 3 end at position 3 with
// comparison -1, before that record. With no records: position 0, comparison 1.
int FindHistoryPosition(const KLineRecord *records, int count, PackedDateTime time, int &position,
                        int &comparison, int minuteFlag)
{
    position = 0;
    comparison = 1;
    if (count <= 0)
        return 1;
    int low = 0, high = count - 1, probe = high;
    for (int steps = 0; steps < 80; ++steps) {
        if ((records[probe].Time >> 16) == 0)
            return 0;
        position = probe;
        comparison = CompareBars(time, records[probe].Time, minuteFlag);
        if (comparison == 0)
            break;
        if (comparison > 0)
            low = probe == low ? probe + 1 : probe;
        else
            high = probe;
        if (low > high || (low == high && probe == low))
            break;
        const int next = (low + high) / 2;
        if (next == probe)
            break;
        probe = next;
    }
    return 1;
}

int MergeHistoryFile(const char *path, const KLineRecord *records, int periodKind, int count)
{
    const int minute = periodKind < 8 ? 1 : 0;
    if (count <= 0)
        return 0;
    for (int i = 0; i < count; ++i) {
        // A bar whose time has an upper half below 16, or a run out of ascending order, refuses
        // the whole merge before the file is opened.
        if ((records[i].Time >> 16) < 16)
            return 0;
        if (i + 1 < count && ComparePackedDateTime(records[i].Time, records[i + 1].Time) > 0)
            return 0;
    }
    constexpr int kSize = int(sizeof(KLineRecord));
    int h = FileOpen(path, "w+b");
    if (h < 1)
        return 0;
    const int stored = FileGetSize(h) / kSize;
    // An empty file takes the bars as they are and is cut at the bytes written.
    if (stored < 1) {
        FileSeek(h, 0, 0);
        int bytes = FileWrite(h, records, kSize, count);
        FileTruncate(h, bytes);
        FileClose(h);
        return 1;
    }
    // The newest stored bars sit in the merge buffer; new bars older than its
    // first one need the whole file, read into a buffer of that size.
    KLineRecord *window = MergeBuffer();
    std::vector<KLineRecord> whole;
    // With 12,000 stored bars the window starts at bar 7,000 and holds 5,000.
    int base = stored > kMergeRecords ? stored - kMergeRecords : 0;
    int held = stored - base;
    if (window) {
        FileSeek(h, base * kSize, 0);
        held = FileRead(h, window, kSize, held) / kSize;
    }
    // The whole file is read when the buffer is missing, the read came up short, or the first new
    // bar is not after the window's first, since it may belong before the window.
    if (!window || held != stored - base ||
        (base > 0 && CompareBars(records[0].Time, window[0].Time, minute) <= 0)) {
        whole.resize(size_t(stored));
        FileSeek(h, 0, 0);
        held = FileRead(h, whole.data(), kSize, stored) / kSize;
        window = whole.data();
        base = 0;
    }
    int first, firstCmp, last, lastCmp;
    if (!FindHistoryPosition(window, held, records[0].Time, first, firstCmp, minute) ||
        !FindHistoryPosition(window, held, records[count - 1].Time, last, lastCmp, minute)) {
        FileClose(h);
        return 0;
    }
    // first becomes the first stored bar not before the new run, last the last stored bar not
    // after it: stored 1 to 5 and new 3 and 6 give first 2 and last 4, so 4 and 5 are replaced and
    // the file ends 1, 2, 3, 6.
    if (firstCmp > 0)
        ++first;
    if (lastCmp < 0)
        --last;
    FileSeek(h, (base + first) * kSize, 0);
    FileWrite(h, records, kSize, count);
    const int tail = held - (last + 1);
    // The stored bars after the run are rewritten behind it unless the run replaced exactly as
    // many bars as it brings: stored 1 to 5 and new 3, 4 leave bar 5 where it is.
    if (tail > 0 && first + count != last + 1)
        FileWrite(h, window + last + 1, kSize, tail);
    FileTruncate(h, (base + first + count + (tail > 0 ? tail : 0)) * kSize);
    FileClose(h);
    return 1;
}

void TNormalClnt::DispatchFrame(const uint8_t *body, int length)
{
    // A FrameCount of 0 counts as a single-frame answer.
    const int count = m_Head.FrameCount ? m_Head.FrameCount : 1;
    const bool first = m_Head.FrameIndex == 0;
    const bool last = m_Head.FrameIndex + 1 >= count;
    // Handlers notify only when some frame of this answer wrote data, so the flag starts clear on
    // each first frame.
    if (first)
        m_AnswerHadData = 0;
    switch (m_Head.Type) {
    case kFrameNothing:
        if (first)
            m_TickDayMismatch = 0;
        TickAnswerOfNothing();
        break;
    case kFrameStatistics:
        OnStatistics(body, length, last);
        break;
    case kFrameHistory:
        OnHistory(body, length, last);
        break;
    case kFrameNews:
        OnNews(body, length, first, last);
        break;
    case kFrameNotes:
        OnNotes(body, length, first, last);
        break;
    case kFrameWeights:
    case kFrameBaseText:
        OnFileAnswer(body, length, first, last);
        break;
    case kFrameTicks:
        OnTicks(body, length, first, last);
        break;
    case kFrameSortData:
        OnSortData(body, length, first, last);
        break;
    case kFrameStockInfo:
        OnStockInfo(body, length, last);
        break;
    case kFrameSystemMessages:
    case kFrameRealtimeMessages:
        OnMessages(body, length, first, last);
        break;
    default:
        // An unknown type returns before its request is retired.
        return;
    }
    // The last frame retires its request, also when it carries nothing; a kept
    // day of ticks that proved not to be the server's is asked for again.
    if (last) {
        // The request is retired before a refetch is queued.
        CompleteRequest(m_Head);
        RefetchTicks();
    }
}

void TNormalClnt::OnStatistics(const uint8_t *body, int length, bool last)
{
    // 27-byte entries: a 2-byte stock key, a side byte, then 24 bytes copied into the record from
    // its third byte; a trailing partial entry is ignored.
    for (int at = 0; at + 27 <= length; at += 27) {
        const STKMS entry = Get16(body + at);
        TMarketData *md = Market(STKMSMarket(entry));
        const int index = STKMSIndex(entry);
        if (!md || index >= md->StockCount)
            continue;
        StockAuxRecord &aux = md->Aux[index];
        aux.RefFlag = 1;
        aux.SideFlag = body[at + 2];
        std::memcpy(reinterpret_cast<uint8_t *>(&aux) + 2, body + at + 3, 24);
    }
    if (last)
        Notify(0x90000, 0);
}

void TNormalClnt::OnHistory(const uint8_t *body, int length, bool last)
{
    char code[16];
    // A 14-byte head precedes the bars: period kind, market and a 12-byte code.
    TMarketData *md = length >= 14 ? Market(body[1]) : nullptr;
    if (!md || !TakeCode(body + 2, 12, code))
        return;
    const int kind = body[0];
    // Trailing bytes short of a whole bar are dropped.
    const int n = (length - 14) / int(sizeof(KLineRecord));
    if (n > 0) {
        // Kinds 8 and up go to day\code.day, below 4 to min1\code.m1, and 4 to 7 to min\code.min:
        // kind 5 writes min\code.min.
        const char *folder = kind >= 8 ? "day" : (kind < 4 ? "min1" : "min");
        const char *ext = kind >= 8 ? "day" : (kind < 4 ? "m1" : "min");
        char path[600];
        std::snprintf(path, sizeof path, "%sData\\%s\\%s\\%s.%s", DataRoot, md->Info.Dir, folder, code, ext);
        MakeFolders(path);
        // Copied out of the frame so MergeHistoryFile works on aligned records.
        std::vector<KLineRecord> bars(static_cast<size_t>(n));
        std::memcpy(bars.data(), body + 14, size_t(n) * sizeof(KLineRecord));
        MergeHistoryFile(path, bars.data(), kind, n);
        m_AnswerHadData = 1;
    }
    if (last && m_AnswerHadData) {
        // The cache entry is dropped only once the whole answer is in and something was written,
        // so readers load the merged file.
        InvalidateCachedBars(body[1], code, kind);
        Notify(0xC0000u + uint32_t(kind), StockIdOf(body[1], code));
    }
}

void TNormalClnt::OnNews(const uint8_t *body, int length, bool first, bool last)
{
    if (length < 2)
        return;
    char path[600];
    // A text answer goes to a file named by the request id taken on the first frame; with no id
    // (-1) every frame of it is dropped.
    if (body[0] == kNewsText) {
        if (first)
            m_InfoTextId = GetInfoTextRequestId();
        if (m_InfoTextId < 0)
            return;
        std::snprintf(path, sizeof path, "%sdata\\info\\%08d.txt", DataRoot, m_InfoTextId);
        WriteAnswerFile(path, first, body + 2, length - 2);
        if (last) {
            Notify(0xF0002, LPARAM(m_InfoTextId));
            m_InfoTextId = -1;
        }
        return;
    }
    if (body[0] != kNewsIndexSince)
        return;
    // 88-byte entries whose second byte is checked against the frame's rights; they are counted
    // first so MakeRoom is told how many records follow, and without a frame every entry is taken.
    const int n = (length - 2) / kNewsWireSize;
    int accepted = 0;
    for (int i = 0; i < n; ++i)
        if (!MFrame || MFrame->HasFunctionRight(body[2 + i * kNewsWireSize + 1]))
            ++accepted;
    if (accepted > 0) {
        std::snprintf(path, sizeof path, "%sdata\\info\\news.ntl", DataRoot);
        MakeFolders(path);
        TNewsIndex index(path, 1);
        index.MakeRoom(accepted);
        for (int i = 0; i < n; ++i) {
            const uint8_t *w = body + 2 + i * kNewsWireSize;
            if (MFrame && !MFrame->HasFunctionRight(w[1]))
                continue;
            NewsRecord record{};
            record.TypeRead = uint32_t(w[1]) * 2;
            record.DateTime = Get32(w + 4);
            record.Id = Get16(w + 2);
            std::memcpy(record.Title, w + 8, strnlen(reinterpret_cast<const char *>(w + 8), 79));
            std::snprintf(record.FileName, sizeof record.FileName, "%08d.txt", record.Id);
            index.Add(record, 1);
        }
    }
    if (last)
        Notify(0xF0000, 0);
}

void TNormalClnt::OnNotes(const uint8_t *body, int length, bool first, bool last)
{
    if (length < 2)
        return;
    char path[600];
    // Note text goes to a file named by the pending note request, and the note is shown on the
    // last frame.
    if (body[0] == 1) {
        char raw[16], name[17];
        if (!GetNoteRequestName(raw) || !TakeNoteName(raw, name))
            return;
        std::snprintf(path, sizeof path, "%sdata\\notes\\%s", DataRoot, name);
        WriteAnswerFile(path, first, body + 2, length - 2);
        if (last && MFrame)
            MFrame->ShowNote(name);
        return;
    }
    if (body[0] != 0)
        return;
    const int market = body[1];
    // The list file is a ring of 3,000 108-byte records behind an 8-byte head of held count and
    // next slot.
    int n = (length - 2) / kNoteRecordSize;
    if (n > kNotesCapacity)
        n = kNotesCapacity;
    std::snprintf(path, sizeof path, "%sdata\\notes\\notes%d.lst", DataRoot, market);
    MakeFolders(path);
    int h = FileOpen(path, "r+b");
    if (h >= 1) {
        uint32_t header[2] = {0, 0};
        const int size = FileGetSize(h);
        FileRead(h, header, 4, 2);
        uint32_t held = header[0], next = header[1];
        // The head is trusted only when the size matches the count, next is set only once the ring
        // is full, and next is below held; otherwise the ring starts empty.
        if (size < 8 || held > uint32_t(kNotesCapacity) || int64_t(held) * kNoteRecordSize + 8 != size ||
            (next != 0 && held < uint32_t(kNotesCapacity)) || (held > 0 && next >= held)) {
            held = next = 0;
            FileTruncate(h, 8);
        }
        uint8_t record[kNoteRecordSize];
        // While the ring fills, records go after the held ones; once full, they overwrite from
        // next, the oldest.
        uint32_t slot = held < uint32_t(kNotesCapacity) ? held : next;
        for (int i = 0; i < n; ++i) {
            const uint8_t *w = body + 2 + i * kNoteRecordSize;
            std::memset(record, 0, sizeof record);
            // A wire record of 106 bytes is laid out as 6 bytes, a flag of 1, 80 bytes from offset
            // 6, 16 bytes from offset 90, and the value at offset 86 cut to its low 30 bits.
            std::memcpy(record, w, 6);
            record[6] = 1;
            std::memcpy(record + 8, w + 6, 80);
            std::memcpy(record + 88, w + 90, 16);
            const uint32_t value = Get32(w + 86) & 0x3FFFFFFFu;
            std::memcpy(record + 104, &value, 4);
            FileSeek(h, 8 + int(slot) * kNoteRecordSize, 0);
            FileWrite(h, record, kNoteRecordSize, 1);
            slot = (slot + 1) % kNotesCapacity;
        }
        if (held < uint32_t(kNotesCapacity)) {
            // Held 2,990 plus 20 records fills the ring with next at 10; a full ring with next
            // 2,995 plus 10 records moves next to 5.
            if (held + uint32_t(n) > uint32_t(kNotesCapacity)) {
                next = held + uint32_t(n) - kNotesCapacity;
                held = kNotesCapacity;
            } else {
                held += uint32_t(n);
                next = 0;
            }
        } else {
            next = (next + uint32_t(n)) % kNotesCapacity;
        }
        header[0] = held;
        header[1] = next;
        FileSeek(h, 0, 0);
        FileWrite(h, header, 4, 2);
        FileClose(h);
    }
    if (last)
        Notify(0x100000, LPARAM(market));
}

void TNormalClnt::OnFileAnswer(const uint8_t *body, int length, bool first, bool last)
{
    char code[16];
    // Head of 13 bytes: market, 4 further bytes, an 8-byte code at offset 5; the file text
    // follows.
    TMarketData *md = length >= 13 ? Market(body[0]) : nullptr;
    if (!md || !TakeCode(body + 5, 8, code))
        return;
    const bool weights = m_Head.Type == kFrameWeights;
    char path[600];
    std::snprintf(path, sizeof path, weights ? "%sData\\%s\\weight\\%s.wgt" : "%sData\\%s\\base\\%s.Txt",
                  DataRoot, md->Info.Dir, code);
    WriteAnswerFile(path, first, body + 13, length - 13);
    if (last)
        Notify(weights ? 0x120000 : 0x150000, StockIdOf(body[0], code));
}

void TNormalClnt::OnTicks(const uint8_t *body, int length, bool first, bool last)
{
    char code[16];
    TMarketData *md = length >= 14 ? Market(body[1]) : nullptr;
    if (!md || !TakeCode(body + 2, 12, code))
        return;
    // At most 20,400 ticks of a frame are written.
    int n = (length - 14) / int(sizeof(TickRecord));
    if (n > kMaxTicksPerFrame)
        n = kMaxTicksPerFrame;
    char path[600];
    std::snprintf(path, sizeof path, "%sdata\\%s\\tick\\%s.tik", DataRoot, md->Info.Dir, code);
    const uint8_t *records = body + 14;
    if (first) {
        m_TickDayMismatch = 0;
        // An answer whose request is no longer in flight (it expired) is added
        // to the file as it comes: where it starts is not known.
        DataRequest asked{};
        const bool known = GetTickRequestInFlight(asked) && asked.Market == body[1] &&
                           std::strncmp(asked.Code, code, 12) == 0;
        // An answer whose request is not in flight is appended as is (-1); start 0 empties the
        // file first. With start 100, a file of 150 ticks and a first tick equal to the file's
        // tick 100, the file is cut to 101 ticks and the answer is appended from its second tick.
        const int start = known ? asked.First : -1;
        if (start >= 0 && !StartTickAnswer(path, start, n > 0 ? records : nullptr)) {
            m_TickDayMismatch = 1;
            m_TickRefetch = asked;
        } else if (start > 0 && n > 0) {
            // The tick the request started from is the file's last: it is there.
            records += sizeof(TickRecord);
            --n;
            m_AnswerHadData = 1;
        }
    }
    // After a mismatch nothing more of this answer is written.
    if (m_TickDayMismatch)
        n = 0;
    if (n > 0 && m_WorkBuf) {
        MakeFolders(path);
        std::memcpy(m_WorkBuf, records, size_t(n) * sizeof(TickRecord));
        int h = FileOpen(path, "r+b");
        if (h >= 1) {
            // Seeks to the end, so each frame's ticks are appended.
            FileSeek(h, 0, 2);
            FileWrite(h, m_WorkBuf, sizeof(TickRecord), n);
            FileClose(h);
        }
        m_AnswerHadData = 1;
    }
    // No notice after a mismatch: the day is asked for again instead.
    if (last && m_AnswerHadData && !m_TickDayMismatch)
        Notify(0x140000, StockIdOf(body[1], code));
}

bool TNormalClnt::StartTickAnswer(const char *path, int start, const uint8_t *firstRecord)
{
    // An answer from the day's first tick replaces whatever the file holds.
    if (start == 0) {
        int h = FileOpen(path, "r+b");
        if (h >= 1) {
            FileTruncate(h, 0);
            FileClose(h);
        }
        return true;
    }
    // A kept day is continued only where the server's tick at the index asked
    // from is the one the file holds there: after a restart of the server, or a
    // file kept from another day, that index means another deal, and splicing
    // the rest on would show a stretch without volume and then a jump of the
    // day's total. Such a file is emptied and the day asked for again.
    TickRecord kept{};
    int h = FileOpen(path, "r+b");
    // A file that does not open counts as not the same day.
    if (h < 1)
        return false;
    const int held = FileGetSize(h) / int(sizeof(TickRecord));
    bool same = false;
    // Ticks are compared only when the file holds one at start and the answer brought one;
    // otherwise the file is emptied.
    if (firstRecord && held > start && FileSeek(h, start * int(sizeof(TickRecord)), 0) >= 0 &&
        FileRead(h, &kept, sizeof kept, 1) == int(sizeof kept))
        same = std::memcmp(&kept, firstRecord, sizeof kept) == 0;
    FileTruncate(h, same ? (start + 1) * int(sizeof(TickRecord)) : 0);
    FileClose(h);
    return same;
}

void TNormalClnt::TickAnswerOfNothing()
{
    // The server has no ticks from the index asked: its day is shorter than the
    // one kept, which is not its day.
    DataRequest asked{};
    // Only a request from a later index than the first means the kept day is longer than the
    // server's.
    if (GetTickRequestInFlight(asked) && asked.First > 0) {
        TMarketData *md = Market(uint8_t(asked.Market));
        char code[16] = {};
        if (md && TakeCode(reinterpret_cast<const uint8_t *>(asked.Code), sizeof asked.Code, code)) {
            char path[600];
            std::snprintf(path, sizeof path, "%sdata\\%s\\tick\\%s.tik", DataRoot, md->Info.Dir, code);
            StartTickAnswer(path, asked.First, nullptr);
            m_TickDayMismatch = 1;
            m_TickRefetch = asked;
        }
    }
}

void TNormalClnt::RefetchTicks()
{
    if (!m_TickDayMismatch)
        return;
    m_TickDayMismatch = 0;
    DataRequest again = m_TickRefetch;
    // The refetch asks for the whole day: index and time are zeroed.
    again.First = 0;
    again.Time = 0;
    QueueRefetch(again);
}

void TNormalClnt::DropSortFile()
{
    if (!m_SortFile)
        return;
    std::fclose(m_SortFile);
    m_SortFile = nullptr;
    // The gathered file is deleted once closed.
    win::remove(m_SortPath.c_str());
}

void TNormalClnt::OnSortData(const uint8_t *body, int length, bool first, bool last)
{
    // Without an answer folder the sort data is dropped.
    const std::string temp = AnswerFileFolder();
    if (temp.empty())
        return;
    // The answer gathers in a file of a fresh name, created exclusively: a fixed
    // name in a shared folder could be a link another user planted.
    if (first) {
        DropSortFile();
        m_SortFile = CreateExclusiveFile(temp, "sortdata", ".tmp", m_SortPath);
    }
    // The first byte of each frame is skipped.
    if (m_SortFile && length >= 1)
        std::fwrite(body + 1, 1, size_t(length - 1), m_SortFile);
    if (!last)
        return;
    if (m_SortFile) {
        std::fflush(m_SortFile);
        std::rewind(m_SortFile);
    }
    const void *requester = nullptr;
    int32_t counter = 0;
    const int mode = GetSortRequestInfo(&requester, &counter);
    // Mode 0 copies the data to a file named by a random number and posts that number, with the
    // counter, to the requesting pane; if all 64 names exist, nothing is posted and the gathered
    // file stays until the next answer's first frame drops it.
    if (mode == 0) {
        // A fresh name of our own: created exclusively, so that no file that
        // was there (or a link planted there) is written through.
        win::srand(unsigned(win::time(nullptr)));
        for (int tries = 0; tries < 64; ++tries) {
            const int number = win::rand();
            char path[MAX_PATH];
            std::snprintf(path, sizeof path, "%s%d.tmp", temp.c_str(), number);
            HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
            if (h == INVALID_HANDLE_VALUE)
                continue;
            if (m_SortFile) {
                char chunk[8192];
                size_t got;
                DWORD written;
                while ((got = std::fread(chunk, 1, sizeof chunk, m_SortFile)) > 0)
                    WriteFile(h, chunk, DWORD(got), &written, nullptr);
            }
            CloseHandle(h);
            DropSortFile();
            const HWND pane = MFrame ? MFrame->FindPaneWindow(requester) : 0;
            if (pane)
                PostMessageA(pane, WM_SORT_DATA, WPARAM(number), LPARAM(counter));
            return;
        }
    } else if (mode == 1) {
        if (m_SortFile) {
            uint8_t r[10];
            // Mode 1: 10-byte records of a stock key, a float value and a float reference, setting
            // FastChange to the percent change, so value 11 on reference 10 gives 10. A reference
            // outside the int range, NaN, or one whose truncation is 0 gives 0.
            while (std::fread(r, 1, sizeof r, m_SortFile) == sizeof r) {
                const STKMS entry = Get16(r);
                TMarketData *md = Market(STKMSMarket(entry));
                const int index = STKMSIndex(entry);
                if (!md || index >= md->StockCount)
                    continue;
                float value, reference;
                std::memcpy(&value, r + 2, 4);
                std::memcpy(&reference, r + 6, 4);
                const bool none = !(reference > -2147483648.0f && reference < 2147483648.0f) || int(reference) == 0;
                md->Quotes[index].FastChange = none ? 0.0f : (value - reference) * 100 / reference;
            }
        }
        DropSortFile();
        if (MFrame)
            MFrame->RedrawFastChangeColumn(requester);
    }
}

void TNormalClnt::OnStockInfo(const uint8_t *body, int length, bool last)
{
    char code[16];
    TMarketData *md = length >= 9 ? Market(body[0]) : nullptr;
    if (!md || !TakeCode(body + 1, 8, code))
        return;
    const int index = md->FindStockByCode(code);
    // Copied only when the code is known and the frame holds a whole record.
    if (index >= 0 && length >= 9 + int(sizeof(StockInfoRecord)))
        std::memcpy(&md->Infos[index], body + 9, sizeof(StockInfoRecord));
    if (last)
        Notify(0x660000, StockIdOf(body[0], code));
}

void TNormalClnt::OnMessages(const uint8_t *body, int length, bool first, bool last)
{
    const bool realtime = m_Head.Type == kFrameRealtimeMessages;
    if (length >= 4) {
        // A 4-byte id precedes the text; the files sit in the working folder, and the first
        // realtime frame records its id.
        WriteAnswerFile(realtime ? ".\\RTMSG.TXT" : ".\\SYSMSG.TXT", first, body + 4, length - 4);
        if (realtime && first && MFrame)
            MFrame->SetLastRealtimeMessageId(int32_t(Get32(body)));
    }
    if (last)
        Notify(realtime ? 0xCC0000 : 0xCB0000, 0);
}
