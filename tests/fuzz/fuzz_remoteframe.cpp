// One request or answer from another process's socket, checked as the receiving
// side checks it before anything of it is used: whatever the bytes, the check
// reads within them, and what it accepts fits its kind (lengths, data only where
// the message carries a copy, no pointer-carrying system message).
// fuzz-deps: platform_win
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/win/RemoteFrame.h"
#include "tests/fuzz/FuzzRequire.h"

using namespace win;

namespace {

void CheckAccepted(const RemoteFrame &f, size_t size)
{
    FUZZ_REQUIRE(f.magic == kRemoteMagic && size == sizeof f + f.dataLen && f.dataLen <= kMaxCopyDataBytes);
    const Crossing crossing = CrossingOf(f.message);
    switch (f.kind) {
    case kRemotePost:
        FUZZ_REQUIRE(f.dataLen == 0 && crossing == Crossing::kPlain);
        break;
    case kRemoteSend:
        FUZZ_REQUIRE(crossing != Crossing::kRefused);
        FUZZ_REQUIRE(f.dataLen == 0 || crossing == Crossing::kCopyData || crossing == Crossing::kSetText);
        FUZZ_REQUIRE(crossing == Crossing::kPlain || f.lParam == 0);
        FUZZ_REQUIRE(crossing != Crossing::kGetText || f.wParam <= kMaxCopyDataBytes + 1);
        break;
    case kRemoteQuery:
        FUZZ_REQUIRE(f.dataLen == 0 && f.message >= kQueryIsWindow && f.message <= kQueryLast,
                     "query %u with %u bytes", unsigned(f.message), unsigned(f.dataLen));
        break;
    default:
        FUZZ_REQUIRE(false);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RemoteFrame f{};
    switch (CheckRemoteRequest(data, size, f)) {
    case RequestCheck::kAccepted:
        CheckAccepted(f, size);
        break;
    case RequestCheck::kRefused:
        FUZZ_REQUIRE(f.kind == kRemotePost || f.kind == kRemoteSend);
        FUZZ_REQUIRE(f.dataLen == 0 && CrossingOf(f.message) != Crossing::kPlain);
        break;
    case RequestCheck::kMalformed:
        break;
    }
    // The same bytes as the answer to a WM_GETTEXT with a small buffer.
    constexpr size_t kAsked = 64;
    RemoteFrame answer{};
    if (CheckRemoteAnswer(data, size, kAsked, answer))
        FUZZ_REQUIRE(answer.kind == kRemoteAnswer && answer.dataLen <= kAsked &&
                     size == sizeof answer + answer.dataLen && answer.dwData <= kAnswerRefused);
    return 0;
}
