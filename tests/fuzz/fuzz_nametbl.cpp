// Name tables and quote snapshots of any size: the first two bytes give the
// market's capacity and the split between the two files.
// fuzz-deps: lumon_core
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lumon/core/BlockGroup.h"
#include "lumon/core/DataIO.h"
#include "lumon/core/UtilData.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzRequire.h"

namespace {

void Prepare()
{
    // Entering the scratch tree with CFG and data/m can fail, and then nothing is set up; on the
    // first call that gets past it, the static TUtilData is built once and kept for every later
    // input.
    if (!fuzzfiles::EnterScratchTree("nametbl", {"CFG", "data/m"}))
        return;
    static TUtilData util(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    Prepare();
    MarketInfoRecord info{};
    info.Type = 1;
    std::strcpy(info.Name, "m");
    std::strcpy(info.Dir, "m");
    std::strcpy(info.Ext, "n");
    // The first byte sets the capacity in steps of four, from 0 to 1020 (0x10 gives 64), and the
    // second byte's remainder by four gives 0 to 3 classes.
    info.Capacity = uint16_t(data[0] * 4);
    info.ClassCount = uint16_t(data[1] % 4);
    for (int c = 0; c < info.ClassCount; ++c) {
        info.Classes[c].SessionCount = 2;
        info.Classes[c].SessionStart[0] = 570;
        info.Classes[c].SessionEnd[0] = 690;
        info.Classes[c].SessionStart[1] = 780;
        info.Classes[c].SessionEnd[1] = 900;
    }
    fuzzfiles::WriteFile("../CFG/mkinfo.cfg", &info, sizeof info);
    // About half of the bytes after the first two go to the name table, plus one when the second
    // byte is odd; for example, size 11 with data[1] = 3 gives split 5, so the name table gets 5
    // bytes and the snapshot gets 4. With size 2 and an odd byte the split would be 1, so it is
    // clamped to 0.
    size_t split = (size - 2) / 2 + (data[1] & 1);
    if (split > size - 2)
        split = size - 2;
    fuzzfiles::WriteFile("../data/m/nametbl.n", data + 2, split);
    fuzzfiles::WriteFile("../data/m/real.n", data + 2 + split, size - 2 - split);

    TDataIO io(0);
    TMarketData *md = MarketTable.Markets[0];
    if (md) {
        for (int i = 0; i < md->StockCount; ++i) {
            // The buffer is zeroed and only 7 bytes are copied, so the code ends in a NUL even
            // when the stored field has none.
            char code[8] = {};
            std::memcpy(code, md->Statics[i].Code, 7);
            int market = 0;
            StockStaticRecord *s = TDataIO::FindStockId(code, market, true);
            // Any record the lookup finds must have a class below 15.
            FUZZ_REQUIRE_NOT(s && s->Class >= 15);
        }
    }
    TBlockGroup blocks;
    return 0;
}
