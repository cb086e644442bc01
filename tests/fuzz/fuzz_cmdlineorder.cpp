// The order client's command line in any shape: parsed into the 352-byte record,
// whose text fields must stay ended within their widths.
// fuzz-deps: consign_session
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "consign/session/CmdLineOrder.h"
#include "tests/fuzz/FuzzRequire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string line(reinterpret_cast<const char *>(data), size);
    CCmdLineOrder record{};
    if (ParseCmdLineOrder(line.c_str(), record) == 1) {
        FUZZ_REQUIRE_NOT(strnlen(record.contract, sizeof record.contract) >= sizeof record.contract ||
                         strnlen(record.hedge, sizeof record.hedge) >= sizeof record.hedge ||
                         strnlen(record.reserved2, sizeof record.reserved2) >= sizeof record.reserved2);
        FUZZ_REQUIRE_NOT(record.sendDirectly != 0 && record.sendDirectly != 1);
    }
    return 0;
}
