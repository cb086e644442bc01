/*
 * Keeps one process-wide table of message-filter hooks, newest first, under a mutex.
 * CallMsgFilterA offers a message to the WH_SYSMSGFILTER chain and then to the WH_MSGFILTER chain.
 * For each chain, RunChain copies the matching hooks into a per-thread stack of running chains,
 * and CallNextHookEx advances the innermost one. A thread-local list of MenuMode objects,
 * innermost first, lets EndMenu and the window helpers end the calling thread's menus.
 */
#include "platform/win/Hooks.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Handle.h"
#include "platform/win/Thread.h"
#include "platform/win/Window.h"

namespace win {

constexpr DWORD ERROR_GLOBAL_ONLY_HOOK = 1429;

namespace {

struct Hook {
    HHOOK handle;
    int type;
    HOOKPROC proc;
    DWORD thread; // 0: every thread
};

struct HookTable {
    std::mutex lock;
    // Newest first: a new procedure runs before the ones installed earlier.
    std::vector<Hook> hooks;
};

HookTable &InstalledHooks()
{
    // Allocated and never deleted, so the table stays usable during static destruction.
    static auto *table = new HookTable;
    return *table;
}

// One running chain of the calling thread: the procedures it was made of and
// the one running now.
struct ChainCall {
    std::vector<Hook> chain;
    size_t at;
};

// One entry per chain running on this thread. A procedure that calls CallMsgFilter pushes a nested
// entry, and CallNextHookEx always works on the last one.
thread_local std::vector<ChainCall> calls;
thread_local MenuMode *currentMenu = nullptr;

bool Installed(HHOOK handle)
{
    HookTable &t = InstalledHooks();
    std::lock_guard<std::mutex> guard(t.lock);
    return std::any_of(t.hooks.begin(), t.hooks.end(), [&](const Hook &h) { return h.handle == handle; });
}

bool ThreadOfThisProcess(DWORD thread)
{
    // Another thread counts as this process's when /proc/self/task has an entry of that number.
    return thread == GetCurrentThreadId() || ::access(("/proc/self/task/" + std::to_string(thread)).c_str(), F_OK) == 0;
}

// Runs the chain of `type` for the calling thread from its head.
LRESULT RunChain(int type, int code, WPARAM wParam, LPARAM lParam)
{
    ChainCall call{{}, 0};
    {
        HookTable &t = InstalledHooks();
        std::lock_guard<std::mutex> guard(t.lock);
        const DWORD self = GetCurrentThreadId();
        for (const Hook &h : t.hooks)
            if (h.type == type && (h.thread == 0 || h.thread == self))
                call.chain.push_back(h);
    }
    if (call.chain.empty())
        return 0;
    calls.push_back(std::move(call));
    const size_t depth = calls.size();
    // Starts with `at` at 0, so the head runs first; each procedure continues the chain by calling
    // CallNextHookEx itself.
    LRESULT result = CallNextHookEx(0, code, wParam, lParam);
    calls.resize(depth - 1);
    return result;
}

} // namespace

HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE hMod, DWORD threadId)
{
    if (idHook != WH_MSGFILTER && idHook != WH_SYSMSGFILTER) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return 0;
    }
    if (!proc) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return 0;
    }
    if (idHook == WH_SYSMSGFILTER && threadId != 0) {
        SetLastError(ERROR_GLOBAL_ONLY_HOOK);
        return 0;
    }
    if (threadId == 0 && hMod == 0) {
        SetLastError(ERROR_HOOK_NEEDS_HMOD);
        return 0;
    }
    if (threadId != 0 && !ThreadOfThisProcess(threadId)) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return 0;
    }
    const HHOOK handle = AllocateHandleNumber();
    HookTable &t = InstalledHooks();
    std::lock_guard<std::mutex> guard(t.lock);
    // Inserting at the front keeps the table newest first.
    t.hooks.insert(t.hooks.begin(), Hook{handle, idHook, proc, threadId});
    return handle;
}

LRESULT CallNextHookEx(HHOOK, int code, WPARAM wParam, LPARAM lParam)
{
    if (calls.empty())
        return 0;
    const size_t depth = calls.size();
    // The entry is indexed again on each pass, because a procedure may push nested chains and move
    // the vector. Example: with chain A, B and B unhooked while A runs, A's call skips B, leaves
    // `at` at 2 and returns 0.
    while (calls[depth - 1].at < calls[depth - 1].chain.size()) {
        // Copied rather than referenced, since `calls` can reallocate while the procedure runs.
        const Hook next = calls[depth - 1].chain[calls[depth - 1].at++];
        // A procedure removed while the chain runs is passed over.
        if (Installed(next.handle))
            return next.proc(code, wParam, lParam);
    }
    return 0;
}

BOOL UnhookWindowsHookEx(HHOOK hhk)
{
    HookTable &t = InstalledHooks();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = std::find_if(t.hooks.begin(), t.hooks.end(), [&](const Hook &h) { return h.handle == hhk; });
    if (hhk == 0 || it == t.hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    t.hooks.erase(it);
    return TRUE;
}

BOOL CallMsgFilterA(MSG *msg, int code)
{
    if (!msg)
        return FALSE;
    const LPARAM param = reinterpret_cast<LPARAM>(msg);
    // A nonzero result from a system-wide filter means the message was taken, so WH_MSGFILTER is
    // not asked.
    if (RunChain(WH_SYSMSGFILTER, code, 0, param))
        return TRUE;
    return RunChain(WH_MSGFILTER, code, 0, param) ? TRUE : FALSE;
}

MenuMode::MenuMode(HWND owner, std::function<void()> end)
    : owner_(owner), end_(std::move(end)), outer_(currentMenu)
{
    currentMenu = this;
}

MenuMode::~MenuMode()
{
    // Only the innermost mode restores the thread's current one; one destroyed out of order leaves
    // it unchanged.
    if (currentMenu == this)
        currentMenu = outer_;
}

void MenuMode::End()
{
    if (ended_)
        return;
    // Set before the callback, so an End reached from inside it does nothing.
    ended_ = true;
    if (end_)
        end_();
}

MenuMode *MenuMode::Current()
{
    return currentMenu;
}

BOOL EndMenu()
{
    if (MenuMode *mode = MenuMode::Current())
        mode->End();
    return TRUE;
}

namespace {

// Ends the calling thread's menus, innermost first, whose owner `ends` picks.
template <typename Pick>
void EndMenusOwned(Pick ends)
{
    // Walks outward; modes already ended stay in the list, and End on them returns at once.
    for (MenuMode *mode = MenuMode::Current(); mode; mode = mode->Outer())
        if (ends(mode->Owner()))
            mode->End();
}

} // namespace

void EndMenusOf(HWND hwnd)
{
    if (hwnd)
        EndMenusOwned([hwnd](HWND owner) { return owner == hwnd; });
}

void EndMenusWithin(HWND top)
{
    if (top)
        EndMenusOwned([top](HWND owner) { return owner == top || IsChild(top, owner); });
}

void CancelMenuModeOf(HWND hwnd)
{
    MenuMode *mode = MenuMode::Current();
    // Only the innermost menu mode is checked against `hwnd`.
    if (mode && hwnd && mode->Owner() == hwnd)
        mode->End();
}

} // namespace win
