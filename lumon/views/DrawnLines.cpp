/*
 * Keeps a chart's hand-drawn lines in one shared file that also holds the lines of other charts,
 * each record tagged with its pane's index id, period, market and stock code. Saving first
 * rewrites the file without this chart's old records (RemoveStockLines) and then appends the
 * current ones (AppendLineRecords), patching the entry count in the header. Loading parses every
 * record and turns those that match one of the chart's panes into TLine objects in Lines. A file
 * starting with the four-byte mark carries an int32 entry count at offset 4; a file without it is
 * read as a bare run of records. Text lines carry an int32 length and their bytes after the
 * record.
 */
#include "lumon/views/DrawnLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/formula/TIndex.h"
#include "lumon/views/TLine.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Stdio.h"

namespace {

// Mark at the start of a headed file; the int32 entry count follows it at offset 4.
constexpr char Magic[4] = {'P', 'S', 'L', '1'};

// The whole file, or false when it cannot be opened.
bool ReadWhole(const char *path, std::string &bytes)
{
    std::FILE *f = win::fopen(path, "rb");
    if (!f)
        return false;
    bytes.clear();
    // A size that cannot be found (-1) or is zero leaves bytes empty, and the function still
    // returns true.
    long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    std::fseek(f, 0, SEEK_SET);
    if (size > 0) {
        bytes.resize(size_t(size));
        // The buffer is cut back to what fread delivered, so a short read gives fewer bytes, not
        // stale ones.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    }
    std::fclose(f);
    return true;
}

// Writes the raw record and, for text lines only, an int32 length and the text without a
// terminator; false at the first short write.
bool WriteEntry(std::FILE *f, const LineFileEntry &e)
{
    if (std::fwrite(&e.Head, sizeof e.Head, 1, f) != 1)
        return false;
    if (e.Head.Kind != LK_TEXT)
        return true;
    int32_t length = int32_t(e.Text.size());
    return std::fwrite(&length, 4, 1, f) == 1 && std::fwrite(e.Text.data(), 1, e.Text.size(), f) == e.Text.size();
}

} // namespace

// Parsing stops at the first entry that runs past the end or has a text length outside
// 0..MaxLineTextLength, keeping the entries read before it. A headless file is given one entry per
// whole record size, and its text entries are still read with their length prefix.
std::vector<LineFileEntry> ParseLineFile(const std::string &bytes, bool *magic)
{
    std::vector<LineFileEntry> entries;
    size_t pos = 0;
    int64_t count;
    bool headed = bytes.size() >= 4 && std::memcmp(bytes.data(), Magic, 4) == 0;
    if (magic)
        *magic = headed;
    if (headed) {
        if (bytes.size() < 8)
            return entries;
        int32_t n;
        std::memcpy(&n, bytes.data() + 4, 4);
        count = n;
        pos = 8;
    } else {
        count = int64_t(bytes.size() / sizeof(LineFileRecord));
    }
    // The reservation is bounded by what the bytes could hold, so a header claiming two billion
    // entries in a 100-byte file reserves only 100 / sizeof(LineFileRecord) slots, and a negative
    // count reserves none.
    entries.reserve(size_t(std::min<int64_t>(std::max<int64_t>(count, 0), int64_t(bytes.size() / sizeof(LineFileRecord)))));
    for (int64_t i = 0; i < count; ++i) {
        LineFileEntry e;
        // Each advance of pos is checked against the size first, so pos never passes bytes.size()
        // and this subtraction cannot wrap.
        if (bytes.size() - pos < sizeof e.Head)
            break;
        std::memcpy(&e.Head, bytes.data() + pos, sizeof e.Head);
        pos += sizeof e.Head;
        if (e.Head.Kind == LK_TEXT) {
            int32_t length;
            if (bytes.size() - pos < 4)
                break;
            std::memcpy(&length, bytes.data() + pos, 4);
            pos += 4;
            if (length < 0 || length > MaxLineTextLength || bytes.size() - pos < size_t(length))
                break;
            e.Text.assign(bytes.data() + pos, size_t(length));
            pos += size_t(length);
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

// False for a null pane or one whose stock has no static record; owner is written only on success.
bool LineOwnerOf(const TIndex *object, LineOwner &owner)
{
    const StockStaticRecord *s = object ? TDataIO::GetStock(object->Stock) : nullptr;
    if (!s)
        return false;
    owner = LineOwner{};
    owner.IndexId = object->Id;
    owner.Period = object->Period;
    owner.Market = s->Market;
    std::memcpy(owner.Code, s->Code, sizeof s->Code);
    return true;
}

bool RecordBelongsTo(const LineFileRecord &record, const LineOwner &owner)
{
    // The code is compared only up to its field width, so a code that fills the field without a
    // terminator still matches.
    return record.IndexId == owner.IndexId && record.Period == owner.Period && record.Market == owner.Market &&
           std::strncmp(record.Code, owner.Code, sizeof record.Code) == 0;
}

// False when the file cannot be opened (a missing file included), leaving it untouched. kept
// points into entries, which lives until the end of the function. The file is always rewritten
// headed, so a headless file becomes headed here.
bool RemoveStockLines(const char *path, const LineOwner *owners, int count)
{
    std::string bytes;
    if (!ReadWhole(path, bytes))
        return false;
    std::vector<LineFileEntry> entries = ParseLineFile(bytes);
    std::vector<const LineFileEntry *> kept;
    for (const LineFileEntry &e : entries) {
        bool owned = false;
        for (int i = 0; i < count && !owned; ++i)
            owned = RecordBelongsTo(e.Head, owners[i]);
        if (!owned)
            kept.push_back(&e);
    }
    std::FILE *f = win::fopen(path, "wb");
    if (!f)
        return false;
    int32_t n = int32_t(kept.size());
    bool ok = std::fwrite(Magic, 4, 1, f) == 1 && std::fwrite(&n, 4, 1, f) == 1;
    for (const LineFileEntry *e : kept)
        ok = ok && WriteEntry(f, *e);
    return std::fclose(f) == 0 && ok;
}

bool AppendLineRecords(const char *path, const std::vector<LineFileEntry> &entries)
{
    // A file that cannot be read as headed (shorter than four bytes or without the mark) is
    // recreated empty with a zero count, dropping what it held; a headed file is written at its
    // end.
    std::FILE *f = win::fopen(path, "r+b");
    char head[4] = {};
    if (f && (std::fread(head, 1, 4, f) != 4 || std::memcmp(head, Magic, 4) != 0)) {
        std::fclose(f);
        f = nullptr;
    } else if (f) {
        std::fseek(f, 0, SEEK_END);
    }
    if (!f) {
        f = win::fopen(path, "w+b");
        if (!f)
            return false;
        int32_t zero = 0;
        if (std::fwrite(Magic, 4, 1, f) != 1 || std::fwrite(&zero, 4, 1, f) != 1) {
            std::fclose(f);
            return false;
        }
    }
    bool ok = true;
    for (const LineFileEntry &e : entries)
        ok = ok && WriteEntry(f, e);
    int32_t count = 0;
    // The count is read back and rewritten only after every entry was written: a header of 7 with
    // 3 new entries becomes 10. The fseek before each read and write is needed when an update
    // stream switches direction.
    ok = ok && std::fseek(f, 4, SEEK_SET) == 0 && std::fread(&count, 4, 1, f) == 1;
    count += int32_t(entries.size());
    ok = ok && std::fseek(f, 4, SEEK_SET) == 0 && std::fwrite(&count, 4, 1, f) == 1;
    return std::fclose(f) == 0 && ok;
}

// A file that cannot be opened leaves the current lines as they are. Each record goes to the first
// pane whose owner matches; records of other charts, unknown kinds, non-finite anchor values, or a
// failed MakeDrawLine or text allocation are skipped, leaving the slot for the next record. At
// most MaxDrawnLines lines are loaded.
void TDrawnLines::LoadDrawnLines(TIndex *const *objects, int itemCount, const char *path)
{
    std::string bytes;
    if (!ReadWhole(path, bytes))
        return;
    LineCount = 0;
    SelLine = 0;
    LineEditState = 0;
    std::vector<LineOwner> owners(size_t(itemCount > 0 ? itemCount : 0));
    // known[i] false marks a pane without a stock, so no record can be matched to it.
    std::vector<bool> known(owners.size());
    for (size_t i = 0; i < owners.size(); ++i)
        known[i] = LineOwnerOf(objects[i], owners[i]);
    for (const LineFileEntry &e : ParseLineFile(bytes)) {
        if (LineCount >= MaxDrawnLines)
            break;
        int kind = e.Head.Kind;
        if (kind < 1 || kind > LineKindCount)
            continue;
        size_t taker = owners.size();
        for (size_t i = 0; i < owners.size() && taker == owners.size(); ++i)
            if (known[i] && RecordBelongsTo(e.Head, owners[i]))
                taker = i;
        if (taker == owners.size())
            continue;
        TIndex *pane = objects[taker];
        // A reference into Lines, so MakeDrawLine fills the array slot itself and a rejected line
        // is deleted and nulled in place.
        TLine *&slot = Lines[LineCount];
        if (!MakeDrawLine(slot, kind, pane, &pane->PlotRect))
            continue;
        TLine *line = slot;
        bool finite = true;
        for (int j = 0; j < line->AnchorCount; ++j)
            finite = finite && std::isfinite(e.Head.Value[j]);
        if (!finite) {
            delete slot;
            slot = nullptr;
            continue;
        }
        if (kind == LK_TEXT) {
            // One byte more than the stored text.
            line->Text = static_cast<char *>(EMemAlloc(e.Text.size() + 1));
            if (!line->Text) {
                delete slot;
                slot = nullptr;
                continue;
            }
            std::memcpy(line->Text, e.Text.data(), e.Text.size());
            line->TextExtent = MeasureLineText(line->Text);
        }
        for (int j = 0; j < line->AnchorCount; ++j) {
            line->Anchors[j].time = e.Head.Time[j];
            line->Anchors[j].value = e.Head.Value[j];
            line->Anchors[j].flag = 1;
        }
        line->State = 1;
        ++LineCount;
    }
    // SelLine equal to LineCount selects no line, as DeleteSelectedLine ignores any index at or
    // past LineCount.
    SelLine = LineCount;
}

// False for a null line or a pane without a stock. At most two anchors are stored, the market is
// cut to its low byte and the text to MaxLineTextLength bytes.
bool TDrawnLines::RecordOfLine(TLine *line, LineFileEntry &entry)
{
    LineOwner owner;
    if (!line || !LineOwnerOf(line->Pane, owner))
        return false;
    entry = LineFileEntry{};
    LineFileRecord &r = entry.Head;
    r.IndexId = owner.IndexId;
    r.Period = owner.Period;
    r.Market = owner.Market & 0xFF;
    std::memcpy(r.Code, owner.Code, sizeof r.Code);
    r.Kind = line->Kind;
    for (int j = 0; j < line->AnchorCount && j < 2; ++j) {
        r.Time[j] = line->Anchors[j].time;
        r.Value[j] = line->Anchors[j].value;
    }
    if (line->Kind == LK_TEXT && line->Text)
        entry.Text.assign(line->Text, strnlen(line->Text, MaxLineTextLength));
    return true;
}

void TDrawnLines::SaveDrawnLines(TIndex *const *objects, int itemCount, const char *path)
{
    std::vector<LineOwner> owners;
    for (int i = 0; i < itemCount; ++i) {
        LineOwner owner;
        if (LineOwnerOf(objects[i], owner))
            owners.push_back(owner);
    }
    // A file that exists but cannot be rewritten keeps the chart's old records:
    // appending to it then would only double them.
    if (!RemoveStockLines(path, owners.data(), int(owners.size())) && win::access(path, 0) == 0)
        return;
    // With no lines, the removal above is the whole save, so a chart whose lines were all deleted
    // leaves no records behind. A file that does not exist makes both RemoveStockLines and access
    // fail, so the save goes on and AppendLineRecords creates it headed.
    if (LineCount == 0)
        return;
    std::vector<LineFileEntry> entries;
    for (int i = 0; i < LineCount; ++i) {
        LineFileEntry e;
        // Lines whose pane has no stock are left out of the file.
        if (RecordOfLine(Lines[i], e))
            entries.push_back(std::move(e));
    }
    AppendLineRecords(path, entries);
}

void TDrawnLines::FreeDrawnLines()
{
    // A line whose dialog is open (its text asked for) stays until the dialog's
    // loop has returned: every reload of the chart ends the lines under it.
    for (TLine *&line : Lines) {
        win::Retire(line);
        line = nullptr;
    }
    LineCount = 0;
    SelLine = 0;
    LineEditState = 0;
}

void TDrawnLines::DeleteSelectedLine()
{
    if (SelLine < 0 || SelLine >= LineCount)
        return;
    int gone = SelLine;
    win::Retire(Lines[gone]);
    for (int i = gone; i < LineCount - 1; ++i)
        Lines[i] = Lines[i + 1];
    Lines[--LineCount] = nullptr;
    // Links to the deleted line go; links to the lines after it follow them down.
    for (int i = 0; i < LineCount; ++i) {
        TLine *line = Lines[i];
        if (line->Kind < LK_LINE || line->Kind > LK_PARALLEL)
            continue;
        for (int32_t *link : {&line->Partner(), &line->Parent()}) {
            if (*link == gone)
                *link = -1;
            else if (*link > gone)
                --*link;
        }
    }
}
