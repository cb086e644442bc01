// Test helpers for the message tests: the GUI application of the test program and
// an event loop that runs until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <functional>

#include "platform/win/GuiApplication.h"
#include "tests/support/PumpEvents.h"

namespace wintest {

inline win::GuiApplication &EnsureGui()
{
    static int argc = 1;
    static char name[] = "test_platform_win";
    static char *argv[] = {name, nullptr};
    static auto *app = new win::GuiApplication(argc, argv);
    return *app;
}

// Runs the GUI thread's event loop until `done` holds or `ms` have passed.
inline bool PumpUntil(const std::function<bool()> &done, int ms = testsupport::kPatienceMs)
{
    return testsupport::PumpEventsUntil(done, ms);
}

} // namespace wintest
