/*
 * Exercises the Win32-style window, message queue, send, timer and quit layer from a Qt GUI
 * thread. Every test window uses one class whose procedure logs each message into a shared list.
 * For messages at or above WM_USER, that procedure then hands off to a handler the test swaps in.
 * Tests post or send from the GUI thread and from worker threads, pump the loop until the log
 * shows the expected traffic, and then compare the order, results and error codes. SetUp and
 * TearDown reset the log, the handler and the application hook, so no state carries from one test
 * to the next.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/win/Messages.h"
#include "platform/win/Thread.h"
#include "platform/win/Time.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "tests/support/Patience.h"

using namespace win;
using wintest::EnsureGui;
using wintest::PumpUntil;

namespace {

// Every message a test window receives, in order.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
// Guards the log, because procedures for windows created on worker threads append to it from those
// threads.
std::mutex seenLock;
std::vector<Seen> seen;

// Returns a copy taken under the lock, so callers can iterate while other threads keep appending.
std::vector<Seen> SeenNow()
{
    std::lock_guard<std::mutex> guard(seenLock);
    return seen;
}

size_t CountSeen(UINT msg)
{
    size_t n = 0;
    for (const Seen &s : SeenNow())
        n += s.msg == msg;
    return n;
}

// Only consulted for user-range messages; when empty, every message goes to DefWindowProcA.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> onMessage;

LRESULT CALLBACK_Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard<std::mutex> guard(seenLock);
        seen.push_back({hwnd, msg, wParam, lParam});
    }
    if (onMessage && msg >= WM_USER)
        return onMessage(hwnd, msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGui();
        // The static initializer runs the registration once per process, so later fixtures reuse
        // the class and the result.
        static bool registered = [] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = CALLBACK_Recorder;
            wc.lpszClassName = "MsgTestWnd";
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        seen.clear();
        onMessage = nullptr;
        // The class name here is spelled in lower case, so this creation also checks that class
        // lookup ignores case.
        hwnd = CreateWindowExA(0, "msgtestwnd", "test", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(hwnd, 0u);
    }
    void TearDown() override
    {
        // Clearing the hook first keeps a lambda that captured the finished test's locals from
        // being called later.
        SetApplicationMessageHook(nullptr);
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        onMessage = nullptr;
    }
    HWND hwnd = 0;
};

TEST_F(MessagesTest, PostedMessagesArriveInOrderThroughTheHook)
{
    std::vector<UINT> hooked;
    // Only this test's window is recorded, so stray traffic for other windows cannot disturb the
    // expected order.
    SetApplicationMessageHook([&](MSG &m, bool &handled) {
        if (m.hwnd != hwnd)
            return;
        hooked.push_back(m.message);
        // The hook takes this one: it never reaches the window.
        handled = m.message == WM_USER + 3;
    });
    PostMessageA(hwnd, WM_USER + 1, 11, 0);
    // The worker is joined before WM_USER + 3 is posted, so its post must take the place between 1
    // and 3.
    std::thread worker([&] { PostMessageA(hwnd, WM_USER + 2, 22, 0); });
    worker.join();
    PostMessageA(hwnd, WM_USER + 3, 33, 0);
    PostMessageA(hwnd, WM_USER + 4, 44, -5);
    // WM_USER + 4 was posted last, so once it has arrived, all the earlier posts have been
    // dispatched.
    ASSERT_TRUE(PumpUntil([&] { return CountSeen(WM_USER + 4) == 1; }));

    EXPECT_EQ(hooked, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}));
    std::vector<UINT> delivered;
    for (const Seen &s : SeenNow())
        if (s.msg >= WM_USER)
            delivered.push_back(s.msg);
    EXPECT_EQ(delivered, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 4}));
    // A negative lParam must come through unchanged, not zero-extended.
    EXPECT_EQ(SeenNow().back().lParam, -5);
}

// What the user gave while the thread was blocked is dropped: the window
// system's keys and the key and mouse messages posted to the queue alike. The
// other posted messages are handled on the way.
TEST_F(MessagesTest, DiscardQueuedInputDropsKeysAndClicksAndHandlesTheRest)
{
    struct KeyCounter : QWidget {
        void keyPressEvent(QKeyEvent *) override { ++keys; }
        int keys = 0;
    } widget;
    // Queued before the discard, so the widget must never see this A; B, posted afterwards, is the
    // only key counted.
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    PostMessageA(hwnd, WM_LBUTTONDOWN, 1, 0);
    PostMessageA(hwnd, WM_LBUTTONUP, 0, 0);
    PostMessageA(hwnd, WM_CHAR, 'a', 0);
    DiscardQueuedInput();
    // Checked without pumping: the discard itself must already have dispatched the non-input post.
    EXPECT_EQ(CountSeen(WM_USER + 1), 1u);
    PostMessageA(hwnd, WM_USER + 2, 0, 0);
    QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    ASSERT_TRUE(PumpUntil([&] { return CountSeen(WM_USER + 2) == 1 && widget.keys == 1; }));
    for (UINT m : {WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONUP})
        EXPECT_EQ(CountSeen(m), 0u) << m;
}

TEST_F(MessagesTest, WorkerSendReturnsAfterTheGuiThreadHandledIt)
{
    std::atomic<bool> handled{false};
    std::atomic<bool> insideDialog{false};
    QDialog dialog;
    onMessage = [&](HWND, UINT msg, WPARAM wParam, LPARAM) -> LRESULT {
        // Records whether the send was served while the modal dialog's loop was running.
        insideDialog = dialog.isVisible();
        handled = true;
        if (msg == WM_USER + 7)
            dialog.accept();
        // The doubled wParam is the result the sender must see: 21 gives 42 outside the dialog and
        // 50 gives 100 inside it.
        return static_cast<LRESULT>(wParam * 2);
    };

    // Outside any modal loop.
    LRESULT first = -1;
    bool handledBeforeReturn = false;
    std::thread worker([&] {
        first = SendMessageA(hwnd, WM_USER + 6, 21, 0);
        // Read on the worker after the send returns; true shows the send waited for the handler.
        handledBeforeReturn = handled;
    });
    ASSERT_TRUE(PumpUntil([&] { return handled.load(); }));
    worker.join();
    EXPECT_EQ(first, 42);
    EXPECT_TRUE(handledBeforeReturn);

    // Inside a modal dialog's loop: the handler ends the dialog.
    handled = false;
    LRESULT second = -1;
    std::thread modalWorker([&] {
        second = SendMessageA(hwnd, WM_USER + 7, 50, 0);
        handledBeforeReturn = handled;
    });
    // A guard against hanging: if the handler never runs, the dialog is rejected after 5 s and the
    // Accepted check fails.
    QTimer::singleShot(5000, &dialog, &QDialog::reject);
    int outcome = dialog.exec();
    PumpUntil([&] { return second != -1; });
    modalWorker.join();
    EXPECT_EQ(outcome, QDialog::Accepted);
    EXPECT_TRUE(insideDialog);
    EXPECT_EQ(second, 100);
    EXPECT_TRUE(handledBeforeReturn);
}

TEST_F(MessagesTest, SameThreadSendIsDirectAndSubclassingChains)
{
    onMessage = [](HWND, UINT, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w + 1); };
    // On the same thread the send calls the procedure directly: wParam 1 comes back as 2.
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 1, 0), 2);

    // Statics, because a captureless lambda converts to WNDPROC and cannot capture the previous
    // procedure.
    static WNDPROC previous = nullptr;
    static int subclassCalls = 0;
    subclassCalls = 0;
    WNDPROC sub = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        ++subclassCalls;
        // Adds 10 on the way through, so wParam 1 reaches the handler as 11 and returns 12.
        return CallWindowProcA(previous, h, m, w + 10, l);
    };
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
    ASSERT_EQ(previous, &CALLBACK_Recorder);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 1, 0), 12);
    EXPECT_EQ(subclassCalls, 1);
    // Putting the old procedure back must stop the chain: the result returns to 2.
    SetWindowLongPtrA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 1, 0), 2);

    char text[8];
    EXPECT_TRUE(SetWindowTextA(hwnd, "abcdefghij"));
    // An 8-byte buffer holds 7 characters plus the terminator, so the 10-character title is cut to
    // "abcdefg".
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 7);
    EXPECT_STREQ(text, "abcdefg");
}

// Repeated sends to the same window of the thread take a short way; it must
// follow the window: gone once destroyed, not taken by a window created after,
// and never by another thread sending to the same window.
TEST_F(MessagesTest, RepeatedSameThreadSendsFollowTheWindow)
{
    std::atomic<DWORD> handlerThread{0};
    onMessage = [&](HWND h, UINT, WPARAM w, LPARAM) -> LRESULT {
        handlerThread = GetCurrentThreadId();
        // The offset tells the windows apart: the test window adds 1 and any other window adds
        // 100.
        return h == hwnd ? LRESULT(w + 1) : LRESULT(w + 100);
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SendMessageA(hwnd, WM_USER, WPARAM(i), 0), i + 1);

    // Another thread's send to the same window still runs on the window's thread.
    LRESULT fromWorker = -1;
    DWORD workerId = 0;
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        fromWorker = SendMessageA(hwnd, WM_USER, 7, 0);
    });
    ASSERT_TRUE(PumpUntil([&] { return fromWorker != -1; }));
    worker.join();
    EXPECT_EQ(fromWorker, 8);
    // The last handler call came from the worker's send, yet it ran on the GUI thread that owns
    // the window.
    EXPECT_EQ(handlerThread.load(), GetCurrentThreadId());
    EXPECT_NE(workerId, GetCurrentThreadId());

    // A second window between sends, then the first destroyed.
    HWND other = CreateWindowExA(0, "MsgTestWnd", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(other, 0u);
    // A send to a newly created window between sends to the first must reach the new window's own
    // result, 101 and not 2.
    EXPECT_EQ(SendMessageA(other, WM_USER, 1, 0), 101);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 1, 0), 2);
    const HWND gone = hwnd;
    ASSERT_TRUE(DestroyWindow(gone));
    // Zeroed first, so the error checked next can only have been set by the send.
    SetLastError(0);
    EXPECT_EQ(SendMessageA(gone, WM_USER, 1, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // Destroying the first window must not disturb sends to the one that is still alive.
    EXPECT_EQ(SendMessageA(other, WM_USER, 2, 0), 102);
    DestroyWindow(other);
}

TEST_F(MessagesTest, TwoTimersDeliverTheirOwnIds)
{
    // Two timers with different periods: at least three 20 ms ticks and two 30 ms ticks are
    // awaited below.
    ASSERT_EQ(SetTimer(hwnd, 1, 20, nullptr), 1u);
    ASSERT_EQ(SetTimer(hwnd, 2, 30, nullptr), 2u);
    auto ticks = [&](WPARAM id) {
        size_t n = 0;
        for (const Seen &s : SeenNow())
            n += s.msg == WM_TIMER && s.wParam == id && s.hwnd == hwnd;
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] { return ticks(1) >= 3 && ticks(2) >= 2; }));
    EXPECT_TRUE(KillTimer(hwnd, 1));
    EXPECT_TRUE(KillTimer(hwnd, 2));
    // A second kill of the same id fails, because the timer is already gone.
    EXPECT_FALSE(KillTimer(hwnd, 2));
    size_t after1 = ticks(1), after2 = ticks(2);
    // The condition never holds, so this keeps pumping until the 150 ms limit; no tick may arrive
    // during that time.
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(ticks(1), after1);
    EXPECT_EQ(ticks(2), after2);
}

TEST_F(MessagesTest, TimersFollowTheTestClockAsATestMovesIt)
{
    SetTestClock(0, 1000);
    ASSERT_EQ(SetTimer(hwnd, 1, 1000, nullptr), 1u);
    // A second of the test clock is a tick, however little real time passes;
    // the clock standing still gives none.
    for (size_t tick = 1; tick <= 15; ++tick) {
        // Each step moves the test clock by exactly the 1000 ms period, so every step must yield
        // one more tick.
        AdvanceTestClock(1000);
        ASSERT_TRUE(PumpUntil([&] { return CountSeen(WM_TIMER) >= tick; }, testsupport::kPatienceMs)) << tick;
    }
    // Real time passes while the test clock stands still, so the count must stay at 15.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(CountSeen(WM_TIMER), 15u);
    EXPECT_TRUE(KillTimer(hwnd, 1));
    // Restores the normal clock so later tests' timers run on real time.
    ClearTestClock();
}

TEST_F(MessagesTest, DestroyedAndUnknownHandlesGiveDefinedResults)
{
    HWND gone = hwnd;
    ASSERT_TRUE(DestroyWindow(gone));
    // A handle value no window was ever given, checked beside a destroyed one.
    const HWND never = 0x7FFFFFF0u;
    for (HWND h : {gone, never}) {
        // Labels failures with the handle, since both handles run through the same checks.
        SCOPED_TRACE(h);
        SetLastError(0);
        EXPECT_FALSE(PostMessageA(h, WM_USER, 0, 0));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        SetLastError(0);
        EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(DestroyWindow(h));
        // SetTimer on an invalid window returns 0, not the requested id 1.
        EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
        EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), 0u);
    }
    // Destroying sends WM_DESTROY then WM_NCDESTROY, and nothing after.
    std::vector<UINT> tail;
    for (const Seen &s : SeenNow())
        if (s.msg == WM_DESTROY || s.msg == WM_NCDESTROY)
            tail.push_back(s.msg);
    // Exactly one of each in this order; the loop above must not have added any more.
    EXPECT_EQ(tail, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(MessagesTest, SendToAWindowDestroyedBeforeItsTurnFailsWithoutHanging)
{
    std::atomic<bool> sent{false};
    LRESULT result = -1;
    DWORD error = 0;
    std::thread worker([&] {
        sent = true;
        result = SendMessageA(hwnd, WM_USER + 1, 5, 0);
        error = GetLastError();
    });
    // Waits until the worker has started, then sleeps so its send is most likely already waiting
    // on the GUI thread.
    while (!sent)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The GUI thread destroys the window before it serves the waiting send.
    DestroyWindow(hwnd);
    // Not asserted: if the send never returns, the join below hangs and the test fails.
    PumpUntil([&] { return result != -1; });
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(error, ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessagesTest, WorkerThreadLoopTakesPostsAndServesSends)
{
    std::atomic<HWND> workerWindow{0};
    std::vector<UINT> got;
    std::thread worker([&] {
        HWND w = CreateWindowExA(0, "MsgTestWnd", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        workerWindow = w;
        MSG m;
        // The worker's own loop: sends to its window are served from inside GetMessageA, and its
        // posts come out in order.
        while (GetMessageA(&m, 0, 0, 0) > 0) {
            if (m.hwnd == w && m.message >= WM_USER)
                got.push_back(m.message);
            DispatchMessageA(&m);
            // Leaves the loop on the last expected post, so the worker can destroy its window and
            // end.
            if (m.message == WM_USER + 9)
                break;
        }
        DestroyWindow(w);
    });
    while (!workerWindow)
        std::this_thread::yield();
    DWORD pid = 0;
    // Different thread ids but the same process id.
    EXPECT_NE(GetWindowThreadProcessId(workerWindow, &pid), GetWindowThreadProcessId(hwnd, nullptr));
    EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
    // Set after the worker's window exists; the procedure calls it on the worker's thread, and 1
    // comes back as 101.
    onMessage = [](HWND, UINT, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w + 100); };
    EXPECT_EQ(SendMessageA(workerWindow, WM_USER + 5, 1, 0), 101);
    PostMessageA(workerWindow, WM_USER + 8, 0, 0);
    PostMessageA(workerWindow, WM_USER + 9, 0, 0);
    worker.join();
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 8, WM_USER + 9}));
    // The worker's window went with its destruction.
    EXPECT_FALSE(IsWindow(workerWindow));
}

TEST_F(MessagesTest, QuitFromAWorkerEndsTheLoopAfterEarlierPosts)
{
    PostMessageA(hwnd, WM_USER + 1, 0, 0);
    // Posted from a worker, yet the quit must end the GUI thread's loop with code 7.
    std::thread worker([] { PostQuitMessage(7); });
    worker.join();
    // The guard goes with the case: left pending, it would end a later case's loop.
    QObject scope;
    // Tied to a local object, so if the test ends early the guard timer is destroyed with it and
    // cannot post -1 into a later test.
    QTimer::singleShot(5000, &scope, [] { PostQuitMessage(-1); });
    EXPECT_EQ(EnsureGui().Run(), 7);
    // The post made before the quit must still have been dispatched.
    EXPECT_EQ(CountSeen(WM_USER + 1), 1u);
}

TEST_F(MessagesTest, GuiThreadGetMessageLoopTakesPostsUntilQuit)
{
    std::thread worker([&] {
        PostMessageA(hwnd, WM_USER + 1, 0, 0);
        PostMessageA(hwnd, WM_USER + 2, 0, 0);
        PostQuitMessage(5);
    });
    QObject scope;
    QTimer::singleShot(5000, &scope, [] { PostQuitMessage(-1); });
    std::vector<UINT> taken;
    MSG m{};
    // GetMessageA returns 0 for WM_QUIT, which ends the loop with the quit left in m.
    while (GetMessageA(&m, 0, 0, 0) > 0) {
        taken.push_back(m.message);
        DispatchMessageA(&m);
    }
    worker.join();
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(taken, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(CountSeen(WM_USER + 2), 1u);
}

TEST_F(MessagesTest, QuitInsideAModalLoopEndsItAndTheMainLoop)
{
    QDialog dialog;
    // Posted before the dialog starts, so its modal loop ends at once with Rejected; the 5 s
    // accept is only a guard.
    PostQuitMessage(3);
    QTimer::singleShot(5000, &dialog, &QDialog::accept);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The quit ended the modal loop and still reaches the main loop, which returns its code, 3.
    EXPECT_EQ(EnsureGui().Run(), 3);
    // Loops after that run as usual.
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

TEST_F(MessagesTest, CreationRefusedByTheProcedureGivesNoWindow)
{
    // Static, because the captureless procedure below must store the handle it was given during
    // WM_CREATE.
    static HWND created = 0;
    WNDCLASSA wc{};
    wc.lpszClassName = "RefusingWnd";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) {
            created = h;
            // Returning -1 from WM_CREATE refuses the creation, so CreateWindowExA returns 0.
            return -1;
        }
        return DefWindowProcA(h, m, w, l);
    };
    // Static, so the class is registered only once in a process; registering it again must fail as
    // shown below.
    static ATOM atom = RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_EQ(CreateWindowExA(0, "RefusingWnd", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0u);
    EXPECT_NE(created, 0u);
    EXPECT_FALSE(IsWindow(created));
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0u);
}

TEST_F(MessagesTest, OwnedPopupsAreTopLevelForFindAndEnumButChildrenAreNot)
{
    // With WS_POPUP and hwnd as owner this window is still top-level; with WS_CHILD hwnd becomes
    // the parent.
    HWND owned = CreateWindowExA(0, "MsgTestWnd", "owned pop-up", WS_POPUP, 0, 0, 10, 10, hwnd, 0, 0, nullptr);
    HWND child = CreateWindowExA(0, "MsgTestWnd", "a child", WS_CHILD, 0, 0, 10, 10, hwnd, 0, 0, nullptr);
    ASSERT_NE(owned, 0u);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(FindWindowA(nullptr, "owned pop-up"), owned);
    EXPECT_EQ(FindWindowA(nullptr, "a child"), 0u);
    // This local list hides the global message log inside this test.
    std::vector<HWND> seen;
    EnumWindows(
        [](HWND h, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND> *>(list)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_NE(std::find(seen.begin(), seen.end(), owned), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), child), seen.end());
    DestroyWindow(owned);
}

} // namespace
