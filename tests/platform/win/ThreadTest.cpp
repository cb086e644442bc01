/*
 * Tests the thread layer of the win platform: exit codes and handle lifetime, waits and Sleep
 * driven by the test clock, cooperative stops through TerminateThread, the idle priority, and
 * recursive critical sections. Gate holds a thread body at a known point until the test opens it,
 * so each check runs while the thread is still alive or after it has surely ended. Tests that set
 * the test clock clear it before their last real wait.
 */
#include "platform/win/Thread.h"

#include "platform/win/ClockWait.h"
#include "platform/win/Time.h"
#include "tests/support/Patience.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace win;

namespace {

// A gate a thread body waits at until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    // Set only under the lock; Pass tests it in its wait predicate, so an Open that comes before
    // the wait is not lost.
    bool open = false;
    // Written by the body before it passes the gate, so the test reads it only after the thread
    // has ended.
    DWORD id = 0;

    void Open()
    {
        std::lock_guard<std::mutex> guard(lock);
        open = true;
        opened.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> guard(lock);
        opened.wait(guard, [this] { return open; });
    }
};

DWORD WaitAtGate(LPVOID param)
{
    auto *gate = static_cast<Gate *>(param);
    gate->id = GetCurrentThreadId();
    gate->Pass();
    // The exit code ExitCodeAndWaitForTheEnd expects once the gate opens.
    return 42;
}

} // namespace

TEST(Thread, ExitCodeAndWaitForTheEnd)
{
    Gate gate;
    DWORD id = 0;
    const HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, &id);
    ASSERT_NE(h, 0u);
    // A 50 ms timeout shows the body is still held at the gate.
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    gate.Open();
    EXPECT_EQ(WaitForSingleObject(h, testsupport::kPatienceMs), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(gate.id, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_TRUE(CloseHandle(h));
    // The handle is closed, so both calls are expected to fail.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
    EXPECT_FALSE(GetExitCodeThread(h, &code));
}

TEST(Thread, ClosingTheHandleOfARunningThreadLetsItRun)
{
    struct State {
        Gate gate;
        std::atomic<bool> ran{false};
    } state;
    const HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID param) -> DWORD {
            auto *s = static_cast<State *>(param);
            s->gate.Pass();
            s->ran = true;
            return 0;
        },
        &state, 0, nullptr);
    ASSERT_NE(h, 0u);
    // Closed before the gate opens: the body must still pass the gate and set ran afterwards.
    EXPECT_TRUE(CloseHandle(h));
    state.gate.Open();
    testsupport::WaitUntil([&] { return state.ran.load(); }, testsupport::Scaled(2000));
    EXPECT_TRUE(state.ran);
}

TEST(Thread, TimeOutFollowsTheTestClock)
{
    // The tick count starts at 1000 and stays there until advanced.
    SetTestClock(0, 1000);
    Gate gate;
    const HANDLE h = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
    ASSERT_NE(h, 0u);
    // Taken before the waiter starts, so the loop below can see its wait begin.
    const int waits = ClockWaitsUnderWay();
    auto result = std::async(std::launch::async, [h] { return WaitForSingleObject(h, 10000); });
    // The test clock stands still until advanced, so the waiter's deadline is
    // 11000 once its wait has begun, however late that is.
    while (ClockWaitsUnderWay() == waits)
        std::this_thread::yield();
    // Ticks reach 10999, one short of the 11000 deadline, so the waiter must still be blocked.
    AdvanceTestClock(9999);
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    // Ticks reach 11000, so the wait ends with WAIT_TIMEOUT.
    AdvanceTestClock(1);
    ASSERT_EQ(result.wait_for(testsupport::Scaled(std::chrono::seconds(2))), std::future_status::ready);
    EXPECT_EQ(result.get(), WAIT_TIMEOUT);

    // Sleep moves the test clock instead of waiting for it.
    const DWORD before = GetTickCount();
    Sleep(8000);
    EXPECT_EQ(GetTickCount() - before, 8000u);
    // Cleared before the gate opens, so the final wait runs on real time.
    ClearTestClock();

    gate.Open();
    EXPECT_EQ(WaitForSingleObject(h, testsupport::kPatienceMs), WAIT_OBJECT_0);
    CloseHandle(h);
}

namespace {

// Loops in long sleeps until asked to stop, as a polling worker does.
DWORD SleepUntilStopped(LPVOID)
{
    // Ends within the test's patience only if a stop request cuts the 60 s Sleep short.
    while (!ThreadStopRequested())
        Sleep(60000);
    return 0;
}

// Blocks on something only its stop callback releases, as a thread in a socket
// call does.
DWORD BlockUntilReleased(LPVOID)
{
    std::mutex lock;
    std::condition_variable cv;
    bool released = false;
    // The callback captures locals by reference, so it is cancelled before they go out of scope.
    const DWORD token = OnThreadStop([&] {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        cv.notify_all();
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        cv.wait(guard, [&] { return released; });
    }
    CancelThreadStop(token);
    // A callback registered after the stop runs at once.
    bool late = false;
    // Expected to return token 0, because the callback has already run.
    EXPECT_EQ(OnThreadStop([&] { late = true; }), 0u);
    EXPECT_TRUE(late);
    return 0;
}

} // namespace

TEST(Thread, CooperativeStopEndsBlockedThreadsQuickly)
{
    for (LPTHREAD_START_ROUTINE body : {SleepUntilStopped, BlockUntilReleased}) {
        const HANDLE h = CreateThread(nullptr, 0, body, nullptr, 0, nullptr);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
        // The test expects 7 to become the exit code even though the body returns 0.
        EXPECT_TRUE(TerminateThread(h, 7));
        EXPECT_EQ(WaitForSingleObject(h, testsupport::kPatienceMs), WAIT_OBJECT_0);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(h, &code));
        EXPECT_EQ(code, 7u);
        CloseHandle(h);
    }
    // The stop request belonged to the stopped threads and must not show on the test thread.
    EXPECT_FALSE(ThreadStopRequested());
}

TEST(Thread, IdlePriorityRunsTheThreadOnlyWhenIdle)
{
    struct State {
        Gate gate;
        int policy = -1;
        int niceness = 0;
    } state;
    const HANDLE h = CreateThread(
        nullptr, 0,
        [](LPVOID param) -> DWORD {
            auto *s = static_cast<State *>(param);
            s->gate.Pass();
            s->policy = sched_getscheduler(0);
            s->niceness = getpriority(PRIO_PROCESS, 0);
            return 0;
        },
        &state, 0, nullptr);
    ASSERT_NE(h, 0u);
    // Set while the gate is shut, so the body reads its policy only after the change.
    EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_IDLE));
    state.gate.Open();
    ASSERT_EQ(WaitForSingleObject(h, testsupport::kPatienceMs), WAIT_OBJECT_0);
    // Either mapping of the idle priority passes: the SCHED_IDLE policy, or niceness 19.
    EXPECT_TRUE(state.policy == SCHED_IDLE || state.niceness == 19) << state.policy << " " << state.niceness;
    // A thread that has ended takes the call without complaint.
    EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_IDLE));
    CloseHandle(h);
    // Once the handle is closed, the call must fail.
    EXPECT_FALSE(SetThreadPriority(h, THREAD_PRIORITY_IDLE));
}

TEST(Thread, CriticalSectionIsRecursivePerThread)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    // Entered twice by this thread, so the count is 2.
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    auto tryOther = [&] {
        // Each try runs on a fresh thread, because this thread would succeed recursively.
        return std::async(std::launch::async, [&] {
                   const BOOL got = TryEnterCriticalSection(&cs);
                   if (got)
                       LeaveCriticalSection(&cs);
                   return got;
               })
            .get();
    };
    EXPECT_FALSE(tryOther());
    LeaveCriticalSection(&cs);
    // One level is still held, so the other thread is still shut out.
    EXPECT_FALSE(tryOther());
    LeaveCriticalSection(&cs);
    // The count is back to zero, so another thread can enter.
    EXPECT_TRUE(tryOther());
    DeleteCriticalSection(&cs);
}
