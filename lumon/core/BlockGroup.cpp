/*
 * Builds the block table when the object is made and writes user blocks back to a text file. The
 * constructor fills it in a fixed order: a classes group first, then the system groups named in
 * the data root's blkinfo.ini, then the user's blocks.ini and the user's own group list. Blocks
 * sit in a fixed slot array, and each group lists its blocks by slot id. Each block's member array
 * comes from EMemAlloc; it is kept when a slot is reused and freed only by Clear(true).
 * SaveBlockToIni writes members in the format LoadBlockFile reads.
 */
#include "lumon/core/BlockGroup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lumon/core/DataIO.h"
#include "lumon/core/EMemOp.h"
#include "lumon/core/UtilData.h"
#include "platform/win/Path.h"
#include "platform/win/Profile.h"
#include "platform/win/TStringList.h"
#include "platform/win/Text.h"

using namespace win;

namespace {

// A relative path, resolved against the process's current directory when the file is opened.
constexpr const char *UserBlockFile = "..\\cfg\\blocks.ini";

// The strings of a NUL-separated list as the profile calls return it.
std::vector<std::string> ListStrings(const char *buffer, DWORD length)
{
    // Reading stops at the first empty string (the double NUL) or at `length`. strnlen is bounded
    // by the end, so a last string without a NUL is not read past it. Example: "a\0bc\0\0" with
    // length 5 gives {"a", "bc"}, and p then reaches end.
    std::vector<std::string> out;
    const char *p = buffer;
    const char *end = buffer + length;
    while (p < end && *p) {
        size_t n = strnlen(p, size_t(end - p));
        out.emplace_back(p, n);
        p += n + 1;
    }
    return out;
}

void CopyName(char *field, size_t size, const char *text, size_t length)
{
    // Zeroing the whole field first and copying at most size-1 bytes leaves the last byte zero as
    // the terminator. The source is read only up to its NUL or `length`, whichever comes first.
    std::memset(field, 0, size);
    GbkCopyToField(field, size - 1, std::string_view(text, strnlen(text, length)));
}

} // namespace

int ClassBlockNumber(int market, int cls)
{
    // Markets beyond MaxMarkets have no slot in the table and so get no block.
    const int markets = MarketTable.Count < MaxMarkets ? MarketTable.Count : MaxMarkets;
    // Only markets 0 and 1 are numbered. Market 0 must exist even for market 1, because its class
    // count is the offset for market 1's classes.
    if (market < 0 || market > 1 || market >= markets || !MarketTable.Markets[0] || !MarketTable.Markets[market])
        return NoClassBlock;
    if (cls < 0 || cls >= MarketTable.Markets[market]->Info.ClassCount)
        return NoClassBlock;
    // Example: with 2 markets and 5 classes in market 0, class 2 of market 1 gives 2 + 2 + 5 = 9.
    // This is the slot BuildClassBlocks gives that class in a fresh table.
    return markets + cls + (market == 1 ? MarketTable.Markets[0]->Info.ClassCount : 0);
}

bool SplitKeyValue(const char *text, char separator, char *key, int keySize, char *value, int valueSize)
{
    const char *sep = std::strchr(text, separator);
    // Spaces, CR and LF are dropped wherever they occur, not only at the ends, so "a b = c" gives
    // key "ab" and value "c".
    auto copy = [](const char *from, const char *to, char *out, int size) {
        std::string kept;
        for (const char *p = from; p < to; ++p)
            if (*p != ' ' && *p != '\r' && *p != '\n')
                kept += *p;
        if (size <= 0)
            return;
        // The kept text is cut to size-1 bytes as GbkFitLength measures it, so the terminator
        // always fits.
        size_t n = GbkFitLength(kept, size_t(size - 1));
        std::memcpy(out, kept.data(), n);
        out[n] = 0;
    };
    // With no separator, the whole text becomes the key and the value is emptied.
    if (!sep) {
        copy(text, text + std::strlen(text), key, keySize);
        if (valueSize > 0)
            value[0] = 0;
        return false;
    }
    copy(text, sep, key, keySize);
    // Only the first separator splits, so the value keeps any later separators.
    copy(sep + 1, sep + 1 + std::strlen(sep + 1), value, valueSize);
    return true;
}

TBlockGroup::TBlockGroup()
{
    // The member pointers must be null before Clear(false), which drops pointers without freeing
    // them.
    std::memset(Groups, 0, sizeof Groups);
    std::memset(static_cast<void *>(Blocks), 0, sizeof Blocks);
    Clear(false);
    // The classes group is made first so that it gets group index 0 and the market and class
    // blocks take the lowest slots, which ClassBlockNumber counts on.
    BuildClassBlocks();
    LoadGroupList();
    LoadUserBlocks();
}

TBlockGroup::~TBlockGroup()
{
    Clear(true);
}

void TBlockGroup::Clear(bool freeMembers)
{
    // Only Clear(true) frees member arrays. Clear(false) forgets them, which is harmless only when
    // they are already null, as in the constructor.
    if (freeMembers)
        for (BlockRecord &b : Blocks)
            EMemFree(b.Members);
    std::memset(Groups, 0, sizeof Groups);
    std::memset(static_cast<void *>(Blocks), 0, sizeof Blocks);
    GroupCount = 0;
    BlockCount = 0;
}

BlockRecord *TBlockGroup::NewBlock()
{
    int slot = 0;
    // A free slot is looked for only below BlockCount. When every slot up to there is in use, the
    // slot at BlockCount is new.
    while (slot < BlockCount && Blocks[slot].InUse)
        ++slot;
    if (slot >= MaxBlocks)
        return nullptr;
    BlockRecord &b = Blocks[slot];
    // A reused slot keeps the array it already had, so only a never-used slot allocates.
    if (!b.Members) {
        b.Members = static_cast<BlockMember *>(EMemAlloc(MaxBlockMembers * sizeof(BlockMember)));
        if (!b.Members)
            return nullptr;
    }
    // A block's id is always its slot, whether the slot is new or reused.
    b.Id = uint16_t(slot);
    b.Group = 0;
    b.Market = 0;
    b.Sequence = 0;
    b.InUse = 1;
    b.Kind = BLOCK_USER;
    // The default name carries the slot number in two digits.
    std::snprintf(b.Name, sizeof b.Name, "板块%02d", slot);
    b.MemberCount = 0;
    // BlockCount grows only when the slot is past the current end, so it counts slots ever used,
    // not blocks in use.
    if (slot >= BlockCount)
        BlockCount = slot + 1;
    return &b;
}

BlockRecord *TBlockGroup::FindBlock(int id)
{
    for (int i = 0; i < BlockCount; ++i)
        if (Blocks[i].InUse && Blocks[i].Id == id && Blocks[i].Members)
            return &Blocks[i];
    return nullptr;
}

BlockRecord *TBlockGroup::FindBlockByKey(int kind, int sequence)
{
    for (int i = 0; i < BlockCount; ++i)
        if (Blocks[i].InUse && Blocks[i].Kind == kind && Blocks[i].Sequence == sequence)
            return &Blocks[i];
    return nullptr;
}

BlockGroupRecord *TBlockGroup::NewGroup(uint8_t kind, const char *name, const char *path)
{
    if (GroupCount >= MaxGroups)
        return nullptr;
    BlockGroupRecord &g = Groups[GroupCount];
    std::memset(&g, 0, sizeof g);
    // Groups are only appended, never reused, so a group's index is its position.
    g.Index = uint16_t(GroupCount);
    g.Kind = kind;
    // The length bounds how far the source is read. The copy is still cut to the 17- or 256-byte
    // field.
    CopyName(g.Name, sizeof g.Name, name, 256);
    CopyName(g.Path, sizeof g.Path, path, 1024);
    ++GroupCount;
    return &g;
}

void TBlockGroup::BuildClassBlocks()
{
    BlockGroupRecord *group = NewGroup(GROUP_CLASSES, "分类股板块", "");
    if (!group)
        return;
    auto add = [&](BlockRecord *b) { group->Blocks[group->BlockCount++] = b->Id; };
    int markets = MarketTable.Count < MaxMarkets ? MarketTable.Count : MaxMarkets;
    for (int m = 0; m < markets; ++m) {
        TMarketData *md = MarketTable.Markets[m];
        BlockRecord *b = NewBlock();
        if (!b)
            return;
        b->Group = group->Index;
        b->Kind = BLOCK_MARKET;
        b->Market = b->Sequence = uint16_t(m);
        // sizeof does not evaluate `md`, so a market slot with no data still gets a block, with an
        // empty name.
        CopyName(b->Name, sizeof b->Name, md ? md->Info.Name : "", sizeof md->Info.Name);
        int n = md && md->Statics ? md->StockCount : 0;
        // Market blocks list every stock in table order, up to MaxBlockMembers. Order is the
        // member's position in the block.
        for (int i = 0; i < n && b->MemberCount < MaxBlockMembers; ++i) {
            BlockMember &member = b->Members[b->MemberCount];
            member = BlockMember{MakeStockId(m, md->Statics[i].Class, i), b->MemberCount, 0, 0};
            ++b->MemberCount;
        }
        add(b);
    }
    // The class-block sequence runs across all markets: market 1's first class follows market 0's
    // last.
    int sequence = 0;
    for (int m = 0; m < markets; ++m) {
        TMarketData *md = MarketTable.Markets[m];
        if (!md)
            continue;
        for (int c = 0; c < md->Info.ClassCount; ++c) {
            BlockRecord *b = NewBlock();
            if (!b)
                return;
            b->Group = group->Index;
            b->Kind = BLOCK_CLASS;
            b->Market = uint16_t(m);
            b->Sequence = uint16_t(sequence++);
            CopyName(b->Name, sizeof b->Name, md->Info.Classes[c].Name, sizeof md->Info.Classes[c].Name);
            int n = md->Statics ? md->StockCount : 0;
            for (int i = 0; i < n && b->MemberCount < MaxBlockMembers; ++i) {
                // Each class block scans the whole market and keeps the stocks of that class.
                if (md->Statics[i].Class != c)
                    continue;
                b->Members[b->MemberCount] = BlockMember{MakeStockId(m, c, i), b->MemberCount, 0, 0};
                ++b->MemberCount;
            }
            add(b);
        }
    }
}

void TBlockGroup::LoadGroupList()
{
    char list[600], path[1024];
    // The [Groups] section of this file lists "name=file" lines. Each line becomes a system group
    // whose blocks are the sections of the named file under the data root's cfg folder.
    std::snprintf(list, sizeof list, "%scfg\\blkinfo.ini", DataRoot);
    std::vector<char> buffer(8192);
    DWORD n = GetPrivateProfileSectionA("Groups", buffer.data(), DWORD(buffer.size()), list);
    for (const std::string &line : ListStrings(buffer.data(), n)) {
        if (GroupCount >= MaxGroups)
            break;
        char name[256], file[256];
        // Lines without '=' are skipped.
        if (!SplitKeyValue(line.c_str(), '=', name, sizeof name, file, sizeof file))
            continue;
        std::snprintf(path, sizeof path, "%scfg\\%s", DataRoot, file);
        if (BlockGroupRecord *g = NewGroup(GROUP_SYSTEM, name, path))
            LoadBlockFile(*g, BLOCK_SYSTEM);
    }
}

void TBlockGroup::LoadUserBlocks()
{
    char path[1024];
    std::snprintf(path, sizeof path, "%sblocks.ini", CfgDir);
    // The user's own blocks.ini is always one user group, made before any group from the user's
    // list.
    if (BlockGroupRecord *g = NewGroup(GROUP_USER, "用户板块", path))
        LoadBlockFile(*g, BLOCK_USER);
    char list[600], system[600];
    std::snprintf(list, sizeof list, "%sblkinfo.ini", CfgDir);
    // Where the data root is the installation root, the user's list and the
    // system's are one file, whose groups are already loaded as system groups.
    std::snprintf(system, sizeof system, "%scfg\\blkinfo.ini", DataRoot);
    std::string native = MapPath(list);
    // An empty mapped path is never taken as a match.
    if (!native.empty() && native == MapPath(system))
        return;
    std::vector<char> buffer(8192);
    DWORD n = GetPrivateProfileSectionA("Groups", buffer.data(), DWORD(buffer.size()), list);
    for (const std::string &line : ListStrings(buffer.data(), n)) {
        if (GroupCount >= MaxGroups)
            break;
        char name[256], file[256];
        if (!SplitKeyValue(line.c_str(), '=', name, sizeof name, file, sizeof file))
            continue;
        // User group files are relative to CfgDir, not to the data root's cfg folder.
        std::snprintf(path, sizeof path, "%s%s", CfgDir, file);
        if (BlockGroupRecord *g = NewGroup(GROUP_USER, name, path))
            LoadBlockFile(*g, BLOCK_USER);
    }
}

void TBlockGroup::LoadBlockFile(BlockGroupRecord &group, uint8_t kind)
{
    std::vector<char> names(4096);
    DWORD n = GetPrivateProfileSectionNamesA(names.data(), DWORD(names.size()), group.Path);
    std::vector<char> lines(16384);
    int position = 0;
    for (const std::string &section : ListStrings(names.data(), n)) {
        // The sequence is the section's position in the file, counted from 0.
        int sequence = position++;
        BlockRecord *b = NewBlock();
        if (!b)
            return;
        b->Group = group.Index;
        // For file blocks, Market holds the group index, not a market.
        b->Market = group.Index;
        b->Sequence = uint16_t(sequence);
        b->Kind = kind;
        CopyName(b->Name, sizeof b->Name, section.c_str(), section.size());
        DWORD length = GetPrivateProfileSectionA(section.c_str(), lines.data(), DWORD(lines.size()), group.Path);
        for (const std::string &line : ListStrings(lines.data(), length)) {
            if (b->MemberCount >= MaxBlockMembers)
                break;
            // "<market digit><class digit><code>": the class is found again.
            if (line.size() < 3 || line[0] < '0' || line[0] > '9')
                continue;
            // Only the first digit names the market. The class digit is not used; FindStockPos
            // looks the class up again in the table. Example: "01ABC" searches market 0 for "ABC".
            int market = line[0] - '0';
            uint8_t m, c;
            uint16_t index;
            // A code not found in that market is dropped; other markets are not searched.
            if (!TDataIO::FindStockPos(line.c_str() + 2, market, m, c, index, false))
                continue;
            b->Members[b->MemberCount] = BlockMember{MakeStockId(m, c, index), b->MemberCount, 0, 0};
            ++b->MemberCount;
        }
        if (group.BlockCount < MaxBlocks)
            group.Blocks[group.BlockCount++] = b->Id;
    }
}

int TBlockGroup::SaveBlockToIni(const BlockRecord *block)
{
    if (!block)
        return 0;
    TStringList list;
    list.LoadFromFile(UserBlockFile);
    std::string name(block->Name, strnlen(block->Name, sizeof block->Name));
    // The section is found by an exact header line, so blocks with the same name share one
    // section.
    int header = list.IndexOf(AnsiString(("[" + name + "]").c_str()));
    int at;
    if (header >= 0) {
        at = header + 1;
        // Every line up to the next one holding both '[' and ']' is the old content and is
        // removed.
        while (at < list.Count()) {
            const AnsiString &line = list.Strings(at);
            if (line.Pos("[") > 0 && line.Pos("]") > 0)
                break;
            list.Delete(at);
        }
        at = header + 1;
        // A block no longer in use also loses its header, and the file is saved without it.
        if (!block->InUse) {
            list.Delete(header);
            return list.SaveToFile(UserBlockFile) ? 1 : 0;
        }
    } else {
        // Nothing to remove and nothing to write, so the file is left as it is.
        if (!block->InUse)
            return 1;
        at = list.Add(AnsiString(("[" + name + "]").c_str())) + 1;
    }
    // Each member is inserted at the same place, from last to first, so the file ends up in member
    // order. For members A, B: B goes in, then A above it.
    for (int i = block->Members ? block->MemberCount - 1 : -1; i >= 0; --i) {
        StockId id = block->Members[i].Id;
        const StockStaticRecord *s = TDataIO::GetStock(id);
        // The reader takes the market from one digit and the code from the third
        // character; a member that cannot be written so is left out.
        if (!s || StockMarket(id) > 9)
            continue;
        // The class is written as one digit and clamped to 9; the reader skips it anyway.
        int cls = StockClass(id) > 9 ? 9 : StockClass(id);
        char line[32];
        std::snprintf(line, sizeof line, "%d%d%.*s", StockMarket(id), cls, int(strnlen(s->Code, sizeof s->Code)),
                      s->Code);
        list.Insert(at, AnsiString(line));
    }
    return list.SaveToFile(UserBlockFile) ? 1 : 0;
}
