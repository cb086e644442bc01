/*
 * Each ReadTurn fixes its deadline when it is built, from the shared atomic limit in steady-clock
 * microseconds, and Over compares the clock against that deadline; a negative limit counts as
 * zero.
 */
#include "platform/win/ReadTurn.h"

#include <atomic>
#include <chrono>

namespace win {

namespace {

std::atomic<int64_t> turnLimitUs{10000};

int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void SetReadTurnLimit(int milliseconds)
{
    turnLimitUs = int64_t(milliseconds < 0 ? 0 : milliseconds) * 1000;
}

ReadTurn::ReadTurn() : deadlineUs_(NowUs() + turnLimitUs) {}

bool ReadTurn::Over() const
{
    return NowUs() >= deadlineUs_;
}

} // namespace win
