// While it lives, every socket reader handles one frame (or one read) a turn,
// so that a test sees what a reader leaves for the event loop's later turns;
// afterwards the program's own limit of 10 ms again.
#pragma once

#include "platform/win/ReadTurn.h"

namespace testsupport {

struct OneReadATurn {
    OneReadATurn() { win::SetReadTurnLimit(0); }
    ~OneReadATurn() { win::SetReadTurnLimit(10); }
    OneReadATurn(const OneReadATurn &) = delete;
    OneReadATurn &operator=(const OneReadATurn &) = delete;
};

} // namespace testsupport
