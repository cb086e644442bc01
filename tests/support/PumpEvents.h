// Waiting for a condition while the GUI thread's events are handled: the loop of
// the suites that run the toolkit's events without an Application of their own.
#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>

#include "tests/support/Patience.h"

namespace testsupport {

// Handles the toolkit's waiting events until `done` holds or `ms` passed.
inline bool PumpEventsUntil(const std::function<bool()> &done, int ms = kPatienceMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace testsupport
