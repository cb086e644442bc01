// The bound every wait of the tests for something to happen shares.
#pragma once

namespace testsupport {

// Reached only when what was waited for never came: generous, since a loaded
// machine running the sanitizer build is slow to let anything happen.
constexpr int kPatienceMs = 30000;

} // namespace testsupport
