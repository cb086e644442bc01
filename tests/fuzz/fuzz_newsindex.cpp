// A news index file of any content: loaded, listed, searched, marked read, added
// to, trimmed and saved, then loaded again.
// fuzz-deps: lumon_core
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lumon/core/NewsIndex.h"
#include "lumon/core/UtilData.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/FuzzRequire.h"

namespace {

void Prepare()
{
    if (!fuzzfiles::EnterScratchTree("newsindex", {"data/info"}))
        return;
    static TUtilData util(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Prepare();
    fuzzfiles::WriteFile("../data/info/news.ntl", data, size);
    // The buffer is static, so it is allocated once for all runs and holds NewsCapacity list
    // entries.
    static std::vector<char> entries(NewsCapacity * NewsListEntrySize);
    {
        TNewsIndex index("..\\data\\info\\news.ntl", 1);
        // The first byte minus 128 gives a value from -128 to 127 for the last argument; an empty
        // input passes 0.
        int listed = index.List(0, entries.data(), NewsCapacity, size ? int(data[0]) - 128 : 0);
        FUZZ_REQUIRE_NOT(listed < 0 || listed > index.GetCount() || index.GetCount() > NewsCapacity);
        NewsRecord last, found;
        if (index.GetLast(last)) {
            // Only 80 title bytes are copied into a zeroed 81-byte buffer, so the title ends in a
            // NUL even when the record's field fills all 80.
            char title[81] = {};
            std::memcpy(title, last.Title, 80);
            index.FindByTitle(int(last.TypeRead >> 1), title, found);
            char line[160];
            // The first pair of numbers comes from the low decimal digits of DateTime, and the
            // second pair from the value above bit 20, split into hundreds and remainder.
            std::snprintf(line, sizeof line, "%2u/%02u %2u:%02u %s", last.DateTime % 10000 / 100,
                          last.DateTime % 100, (last.DateTime >> 20) / 100, (last.DateTime >> 20) % 100, title);
            index.MarkRead(0, line, found);
            index.Add(last, 1);
        }
        // The last byte times 20, from 0 to 5100, is passed to MakeRoom; an empty input passes 0.
        index.MakeRoom(size ? data[size - 1] * 20 : 0);
    }
    TNewsIndex again("..\\data\\info\\news.ntl", 1);
    // After all the changes, the reloaded index must still hold no more than NewsCapacity records.
    FUZZ_REQUIRE_NOT(again.GetCount() > NewsCapacity);
    return 0;
}
