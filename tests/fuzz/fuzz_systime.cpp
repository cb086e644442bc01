// Time-zone tables (systime.dat) of any size and content, every preset applied
// and every market's entries used for shifts.
// fuzz-deps: lumon_core
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "lumon/core/SysTimeTable.h"
#include "platform/win/File.h"
#include "tests/fuzz/FuzzRequire.h"

// Each input replaces systime.dat, rebuilds the static tables from it, then applies preset indices
// from -1 through PresetCount inclusive. So -1 and PresetCount itself are tried alongside the
// others.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Runs once per process: later inputs reuse the tree, and the relative path ../cfg/systime.dat
    // only lands in systime/cfg while the current directory is systime/bin.
    static bool ready = false;
    if (!ready) {
        std::filesystem::create_directories("systime/bin");
        std::filesystem::create_directories("systime/cfg");
        win::SetCurrentDirectoryA("systime/bin");
        ready = true;
    }
    std::ofstream("../cfg/systime.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), std::streamsize(size));
    UtilDataStaticInit();
    for (int p = -1; p <= TimeZoneTable.PresetCount; ++p) {
        ApplySysTimePreset(p);
        // With 17 markets by 16 entries, the starting hour stays in 0..23, e.g. m=16, e=15 gives
        // 31 % 24 = 7. The check after the call holds the shifted hour to 0..23 and the returned
        // day to 1..3.
        for (int m = 0; m < 17; ++m) {
            for (int e = 0; e < 16; ++e) {
                int hour = (m + e) % 24;
                int day = ShiftHourByZone(m, e, hour);
                FUZZ_REQUIRE_NOT(hour < 0 || hour > 23 || day < 1 || day > 3);
                // A year-end time close to midnight, so a shift can roll the day, month and year.
                // Only completion is checked, not the shifted value.
                PackedDateTime t = YmdHmToPacked(20061231, 2330);
                ShiftPackedTimeByZone(m, e, t);
            }
        }
    }
    return 0;
}
