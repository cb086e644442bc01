// The bound every wait of the tests for something to happen shares, and the
// factor by which every such bound grows on a loaded machine.
#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace testsupport {

// How many times slower than an idle machine this one runs the tests now:
// LUMO_TIME_SCALE, which the sandbox runner sets from the load per core when the
// test starts (tests/sandbox/run-in-sandbox; the end-to-end tests read the same
// variable), 1 where it is unset or not a number of at least 1. Only the tests'
// own patience scales with it, never a wait the programs promise (a time-out, a
// retry's interval).
inline double TimeScale()
{
    static const double scale = [] {
        const char *text = std::getenv("LUMO_TIME_SCALE");
        const double value = text ? std::strtod(text, nullptr) : 1.0;
        return value >= 1.0 && value <= 100.0 ? value : 1.0;
    }();
    return scale;
}

// A bound of the tests' own, in milliseconds or as a duration, at this machine's
// scale.
inline int Scaled(int ms) { return static_cast<int>(ms * TimeScale()); }
inline std::chrono::milliseconds Scaled(std::chrono::milliseconds bound)
{
    return std::chrono::milliseconds(Scaled(static_cast<int>(bound.count())));
}

// Reached only when what was waited for never came: generous, since a loaded
// machine running the sanitizer build is slow to let anything happen.
inline const int kPatienceMs = Scaled(30000);

// Looks every 10 ms, without handling any events, until `done` holds or `ms`
// passed; whether it holds.
inline bool WaitUntil(const std::function<bool()> &done, int ms = kPatienceMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace testsupport
