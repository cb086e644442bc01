// Message-filter hooks: the chain's order and hand-on, taking a message, removal
// while the chain runs, the refusals, one thread's hooks against another's; and
// the menu mode that WM_CANCELMODE ends for the menu's owner only.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/win/Hooks.h"
#include "platform/win/Thread.h"
#include "platform/win/Window.h"

using namespace win;

namespace {

// Log shared by the hook procedures: each call appends its name, hook code and message number, so
// a test can compare the order the chain ran in.
std::vector<std::string> hookCalls;
// Handles of the hooks a test has set. TearDown unhooks any that are still nonzero, so a test that
// removes a hook itself sets the handle back to 0.
HHOOK first = 0, second = 0;
// These flags change how SecondProc behaves. SetUp clears them before each test, so one test's
// setting does not reach the next.
bool secondTakes = false;
bool removeFirstFromSecond = false;

LRESULT FirstProc(int code, WPARAM wParam, LPARAM lParam)
{
    // lParam is read as a MSG because a message-filter procedure receives the message being
    // filtered.
    auto *msg = reinterpret_cast<MSG *>(lParam);
    hookCalls.push_back("first " + std::to_string(code) + " " + std::to_string(msg->message));
    return CallNextHookEx(first, code, wParam, lParam);
}

LRESULT SecondProc(int code, WPARAM wParam, LPARAM lParam)
{
    auto *msg = reinterpret_cast<MSG *>(lParam);
    hookCalls.push_back("second " + std::to_string(code) + " " + std::to_string(msg->message));
    // Removes the older hook, which sits below this one in the chain, while the chain is still
    // running.
    if (removeFirstFromSecond)
        UnhookWindowsHookEx(first);
    // Returning nonzero takes the message: CallMsgFilterA then returns TRUE and the hooks below
    // are never called.
    if (secondTakes && msg->message == WM_KEYDOWN)
        return 1;
    return CallNextHookEx(second, code, wParam, lParam);
}

LRESULT SystemProc(int code, WPARAM wParam, LPARAM lParam)
{
    hookCalls.push_back("system");
    return CallNextHookEx(0, code, wParam, lParam);
}

class HookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hookCalls.clear();
        secondTakes = removeFirstFromSecond = false;
        first = second = 0;
    }
    void TearDown() override
    {
        for (HHOOK h : {first, second})
            if (h)
                UnhookWindowsHookEx(h);
    }
    // Hands a made-up message to this thread's filter chain with the menu code. The result is
    // nonzero only if some hook took the message.
    static BOOL Offer(UINT message)
    {
        MSG msg{0, message, 0, 0, 0, {0, 0}};
        return CallMsgFilterA(&msg, MSGF_MENU);
    }
};

TEST_F(HookTest, TheNewestRunsFirstAndHandsOnUntilOneTakesTheMessage)
{
    EXPECT_FALSE(Offer(WM_KEYDOWN)); // no hook: nothing takes it
    // Module 0 with this thread's id is accepted. Because second is installed after first, second
    // sits on top and runs first.
    first = SetWindowsHookExA(WH_MSGFILTER, FirstProc, 0, GetCurrentThreadId());
    second = SetWindowsHookExA(WH_MSGFILTER, SecondProc, 0, GetCurrentThreadId());
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_FALSE(Offer(WM_MOUSEMOVE));
    // Each entry reads as name, hook code 2 (MSGF_MENU, passed by Offer) and message number 512
    // (WM_MOUSEMOVE).
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"second 2 512", "first 2 512"}));
    // The newest takes the key: the one under it never sees it.
    hookCalls.clear();
    secondTakes = true;
    EXPECT_TRUE(Offer(WM_KEYDOWN));
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"second 2 256"}));
    // Outside a chain, the next procedure is nobody.
    EXPECT_EQ(CallNextHookEx(first, MSGF_MENU, 0, 0), 0);
}

TEST_F(HookTest, AProcedureRemovedWhileTheChainRunsIsPassedOver)
{
    first = SetWindowsHookExA(WH_MSGFILTER, FirstProc, 0, GetCurrentThreadId());
    second = SetWindowsHookExA(WH_MSGFILTER, SecondProc, 0, GetCurrentThreadId());
    removeFirstFromSecond = true;
    EXPECT_FALSE(Offer(WM_CHAR));
    // Second removed first before handing on, so the chain passes over first and only second is
    // logged.
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"second 2 258"}));
    // Gone for good: a second removal is refused.
    SetLastError(0);
    EXPECT_FALSE(UnhookWindowsHookEx(first));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);
    // Cleared so that TearDown does not unhook first a second time.
    first = 0;
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    second = 0;
    hookCalls.clear();
    EXPECT_FALSE(Offer(WM_CHAR));
    // With both hooks gone, the offer reaches no procedure.
    EXPECT_TRUE(hookCalls.empty());
}

TEST_F(HookTest, RefusalsAndTheSystemWideFilterFirst)
{
    // Each case is one SetWindowsHookExA call that must fail, together with the last error it must
    // leave.
    struct Case {
        int type;
        HOOKPROC proc;
        HINSTANCE module;
        DWORD thread;
        DWORD error;
    } cases[] = {
        {2, FirstProc, 0, GetCurrentThreadId(), ERROR_INVALID_HOOK_FILTER}, // WH_KEYBOARD: not offered
        {WH_MSGFILTER, nullptr, 0, GetCurrentThreadId(), ERROR_INVALID_FILTER_PROC},
        {WH_MSGFILTER, FirstProc, 0, 0, ERROR_HOOK_NEEDS_HMOD},             // every thread needs a module
        {WH_SYSMSGFILTER, SystemProc, 1, GetCurrentThreadId(), 1429},       // system-wide only
        {WH_MSGFILTER, FirstProc, 0, 0x7FFFFFF0u, ERROR_INVALID_THREAD_ID},
    };
    for (const Case &c : cases) {
        // Resetting the error before each call stops an error left by an earlier case from passing
        // the check.
        SetLastError(0);
        EXPECT_EQ(SetWindowsHookExA(c.type, c.proc, c.module, c.thread), 0u) << c.type;
        EXPECT_EQ(GetLastError(), c.error) << c.type;
    }
    SetLastError(0);
    EXPECT_FALSE(UnhookWindowsHookEx(0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);

    first = SetWindowsHookExA(WH_MSGFILTER, FirstProc, 0, GetCurrentThreadId());
    // The system-wide filter is set with a nonzero module and thread 0, the opposite of the
    // refused case above.
    second = SetWindowsHookExA(WH_SYSMSGFILTER, SystemProc, 1, 0);
    ASSERT_NE(second, 0u);
    EXPECT_FALSE(Offer(WM_KEYUP));
    // The system-wide filter runs ahead of the thread's own filter, even though the thread's
    // filter was set first.
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"system", "first 2 257"}));
}

TEST_F(HookTest, AThreadsFilterSeesOnlyItsOwnThreadsMessages)
{
    first = SetWindowsHookExA(WH_MSGFILTER, FirstProc, 0, GetCurrentThreadId());
    BOOL taken = TRUE;
    std::thread other([&] {
        MSG msg{0, WM_KEYDOWN, 0, 0, 0, {0, 0}};
        // Offered from another thread, the message meets none of this thread's hooks.
        taken = CallMsgFilterA(&msg, MSGF_MENU);
    });
    other.join();
    EXPECT_FALSE(taken);
    EXPECT_TRUE(hookCalls.empty());
    // A hook for another thread of the process is accepted and stays off this one.
    DWORD otherId = 0;
    bool go = false;
    std::mutex lock;
    std::condition_variable changed;
    // This thread stays alive, waiting on go, until its hook has been set. That way otherId names
    // a live thread when SetWindowsHookExA checks it.
    std::thread waiting([&] {
        std::unique_lock<std::mutex> hold(lock);
        otherId = GetCurrentThreadId();
        changed.notify_all();
        changed.wait(hold, [&] { return go; });
    });
    {
        std::unique_lock<std::mutex> hold(lock);
        // Waits until the other thread has published its id under the lock.
        changed.wait(hold, [&] { return otherId != 0; });
    }
    second = SetWindowsHookExA(WH_MSGFILTER, SecondProc, 0, otherId);
    EXPECT_NE(second, 0u);
    {
        std::lock_guard<std::mutex> hold(lock);
        go = true;
    }
    changed.notify_all();
    waiting.join();
    EXPECT_FALSE(Offer(WM_KEYDOWN));
    // Only this thread's hook runs. Second belongs to the other thread and never logs.
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"first 2 256"}));
}

TEST(MenuModeTest, CancelModeEndsOnlyTheMenuOfItsOwner)
{
    wintest::EnsureGui();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MenuModeOwner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "MenuModeOwner", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    HWND other = CreateWindowExA(0, "MenuModeOwner", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(owner, 0u);
    int ends = 0;
    {
        // While in scope, the mode is the current one. Its callback counts how many times it was
        // ended.
        MenuMode mode(owner, [&] { ++ends; });
        EXPECT_EQ(MenuMode::Current(), &mode);
        // A cancel sent to a window that does not own the menu leaves the mode running.
        SendMessageA(other, WM_CANCELMODE, 0, 0);
        EXPECT_EQ(ends, 0);
        SendMessageA(owner, WM_CANCELMODE, 0, 0);
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(mode.Ended());
        // Ended once: a second cancel or EndMenu does not end it again.
        SendMessageA(owner, WM_CANCELMODE, 0, 0);
        EXPECT_TRUE(EndMenu());
        EXPECT_EQ(ends, 1);
        {
            // The inner mode becomes current, so EndMenu ends it and only its callback adds 10.
            // Leaving this scope makes the outer mode current again.
            MenuMode inner(other, [&] { ends += 10; });
            EXPECT_TRUE(EndMenu());
            EXPECT_EQ(ends, 11);
        }
        EXPECT_EQ(MenuMode::Current(), &mode);
    }
    EXPECT_EQ(MenuMode::Current(), nullptr);
    EXPECT_TRUE(EndMenu()); // no menu: nothing to do
    DestroyWindow(owner);
    DestroyWindow(other);
}

} // namespace
