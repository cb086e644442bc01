/*
 * Keeps this process's table of window classes and windows and maps the window calls the programs
 * make onto it. Each window is a record with its procedure, styles, title, parent, thread queue
 * and an optional surface that gives it a widget. Creation adds the record, lets the installed
 * factory build the surface, exports a top-level window to other processes, then sends WM_NCCREATE
 * and WM_CREATE; DestroyWindow undoes this in a fixed order. Show, state, focus and foreground
 * queries run on the window's own thread through its queue, and go to the remote side for windows
 * of other processes. One mutex guards the tables and the record fields changed here, and a
 * version counter lets each thread keep the procedure of the window it last sent to without taking
 * that mutex.
 */
#include "platform/win/Window.h"

#include <unistd.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/win/ClassCursor.h"
#include "platform/win/Handle.h"
#include "platform/win/Hooks.h"
#include "platform/win/Remote.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/Text.h"
#include "platform/win/WindowRecord.h"
#include "platform/win/WindowSurface.h"

namespace win {
namespace {

// A registered class: its name as the program spelled it, its style, its procedure and the atom
// handed out when it was registered.
struct WindowClass {
    std::string name;
    UINT style;
    WNDPROC proc;
    ATOM atom;
};

// The state shared by every thread of the process; `lock` guards the maps, the factory and the
// window record fields that this file reads and writes.
struct Tables {
    std::mutex lock;
    WindowSurfaceFactory factory;
    std::unordered_map<std::string, WindowClass> classes; // by lower-case name
    // Ordered by handle, which is creation order within a process.
    std::map<HWND, std::shared_ptr<WindowRecord>> windows;
    // Each registration takes the next atom and none is handed back, so a class unregistered and
    // registered again gets a new atom.
    ATOM nextAtom = 0xC000;
    // Moves on (under the lock) whenever a window is added or removed or a
    // procedure is replaced; the per-thread send cache holds while it stands.
    std::atomic<uint64_t> version{1};
};

// Made on first use and never deleted, so a call that comes in while statics are being destroyed
// still finds the tables.
Tables &T()
{
    static auto *tables = new Tables;
    return *tables;
}

// Called with the lock held, after the table or a procedure changed.
void TableChanged() { T().version.fetch_add(1, std::memory_order_release); }

// The window of the calling thread it last sent to, with that window's
// procedure as of the table version it was read at.
struct OwnSendCache {
    // A zero handle marks the cache empty; CachedOwnWindowProc never answers for handle 0, so the
    // initial entry never hits.
    HWND hwnd = 0;
    uint64_t version = 0;
    WNDPROC proc = nullptr;
};
// One per thread, so the cache is read and written without the lock.
thread_local OwnSendCache ownSend;

// Lowers ASCII letters only and keeps every other byte, so "MyWnd" and "MYWND" share the key
// "mywnd" while non-ASCII bytes must match exactly.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A window with any parent (an owned pop-up included), a child style or the tool-window style is
// not exported to other processes.
bool TopLevelExported(const WindowRecord &w)
{
    return w.parent == 0 && !(w.style & WS_CHILD) && !(w.exStyle & WS_EX_TOOLWINDOW);
}

// Null for an unknown window or for one that has no surface.
WindowSurface *SurfaceOf(HWND hwnd)
{
    std::lock_guard<std::mutex> guard(T().lock);
    auto it = T().windows.find(hwnd);
    return it == T().windows.end() ? nullptr : it->second->surface;
}

// The parent of a child window; 0 for a top-level window.
HWND ParentOfChild(const WindowRecord &w)
{
    // Read under the lock because SetParent and SetWindowLongPtrA change the parent and the style
    // under it.
    std::lock_guard<std::mutex> guard(T().lock);
    return (w.style & WS_CHILD) ? w.parent : 0;
}

// A snapshot in handle order; windows already being destroyed are left out, so DestroyWindow's
// recursion never visits a child twice.
std::vector<HWND> ChildrenOf(HWND hwnd)
{
    std::vector<HWND> children;
    std::lock_guard<std::mutex> guard(T().lock);
    for (auto &[h, w] : T().windows)
        if (w->parent == hwnd && !w->destroying)
            children.push_back(h);
    return children;
}

// With a surface the surface shows the widget and keeps the state; without one the record's three
// flags stand for it.
void ApplyShow(WindowRecord &w, int cmd)
{
    if (w.surface) {
        w.surface->Show(cmd);
        return;
    }
    std::lock_guard<std::mutex> guard(T().lock);
    switch (cmd) {
    case SW_HIDE:
        w.visible = false;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w.visible = true;
        w.minimized = true;
        w.maximized = false;
        break;
    case SW_SHOWMAXIMIZED:
        w.visible = true;
        w.minimized = false;
        w.maximized = true;
        break;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE:
        w.visible = true;
        w.minimized = false;
        w.maximized = false;
        break;
    // SW_SHOW, SW_SHOWNA and the other commands not listed only make the window visible, keeping
    // its minimised and maximised flags as they were.
    default:
        w.visible = true;
        break;
    }
}

// Any code other than visible or iconic answers the maximised state; QueryLocalWindow's default
// branch relies on this for kQueryZoomed.
bool StateOf(WindowRecord &w, UINT code)
{
    if (w.surface) {
        switch (code) {
        case kQueryVisible:
            return w.surface->IsVisible();
        case kQueryIconic:
            return w.surface->IsMinimized();
        default:
            return w.surface->IsMaximized();
        }
    }
    std::lock_guard<std::mutex> guard(T().lock);
    switch (code) {
    case kQueryVisible:
        return w.visible;
    case kQueryIconic:
        return w.minimized;
    default:
        return w.maximized;
    }
}

// What the window's entry says of it to other processes (ShownState bits).
int ShownStateOf(WindowRecord &w)
{
    // Each StateOf takes the lock on its own, so this must be called without it.
    return (StateOf(w, kQueryVisible) ? kShownVisible : 0) | (StateOf(w, kQueryIconic) ? kShownIconic : 0) |
           (StateOf(w, kQueryZoomed) ? kShownZoomed : 0);
}

// Rewrites an exported window's entry when its shown state has changed; on the
// window's thread, after a show, a hide or a change of state.
void PublishShownState(WindowRecord &w)
{
    // Computed before the lock is taken, since StateOf locks the same non-recursive mutex.
    const int shown = ShownStateOf(w);
    std::string title;
    {
        std::lock_guard<std::mutex> guard(T().lock);
        // An unchanged state rewrites nothing, so repeated Show or WindowStateChange events cost
        // only the three queries.
        if (!w.exported || w.destroying || w.shown == shown)
            return;
        w.shown = shown;
        title = w.title;
    }
    // Exported outside the lock with the copied title, so the table is not held while the entry is
    // written.
    ExportWindow(w.hwnd, w.queue->ThreadId(), w.className, title, shown);
}

// The window whose control has the keyboard focus; with kFocusText only when
// that control is a text field, with kFocusTyping only when it is one that takes
// typed text another process may read back. A field of a toolkit dialog (the
// print dialog's file box, a file chooser's name box) has no window of its own:
// it answers for the window the dialog is shown over, and never with
// kFocusTyping, since no window's text is the field's.
HWND FocusAnswer(WPARAM which)
{
    // Without a focused widget no window answers, whichever kind was asked for.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return 0;
    // For the text queries the focused widget must be an edit; any other focused widget returns 0
    // here.
    if (which == kFocusText || which == kFocusTyping) {
        bool typing = false;
        // An editable combo box keeps the focus for its edit.
        auto *combo = qobject_cast<QComboBox *>(focus);
        QLineEdit *line = combo && combo->isEditable() ? combo->lineEdit() : qobject_cast<QLineEdit *>(focus);
        // So does a spin box, for the edit inside it.
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus); spin && !line)
            line = spin->isReadOnly() ? nullptr : spin->findChild<QLineEdit *>();
        // A field that hides what it shows (a password field) or is read-only still counts as
        // text, but not as typing.
        if (line)
            typing = !line->isReadOnly() && line->echoMode() == QLineEdit::Normal;
        else if (auto *text = qobject_cast<QTextEdit *>(focus))
            typing = !text->isReadOnly();
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
            typing = !plain->isReadOnly();
        else
            return 0;
        if (which == kFocusTyping && !typing)
            return 0;
    }
    // Climbs to the nearest widget that is a window's own, stopping at the first top-level widget
    // it meets.
    QWidget *widget = focus;
    for (; widget; widget = widget->parentWidget()) {
        if (HWND h = WindowOfWidget(widget))
            return h;
        if (widget->isWindow())
            break;
    }
    // A typing answer must be the field's own window, so a field inside a toolkit dialog gives 0.
    if (which == kFocusTyping)
        return 0;
    // Goes on from above the dialog's top-level widget; a top-level is matched through
    // WindowOfTopLevel, so a frame holding a window's widget answers for that window.
    for (widget = widget ? widget->parentWidget() : nullptr; widget; widget = widget->parentWidget()) {
        if (HWND h = widget->isWindow() ? WindowOfTopLevel(widget) : WindowOfWidget(widget))
            return h;
    }
    return 0;
}

} // namespace

// The same mutex as the tables, so other files lock records the same way this one does.
std::mutex &WindowLock() { return T().lock; }

// Handle 0 never names a window; the lookup takes the lock, so callers must not hold it.
std::shared_ptr<WindowRecord> FindLocalWindow(HWND hwnd)
{
    if (hwnd == 0)
        return nullptr;
    std::lock_guard<std::mutex> guard(T().lock);
    auto it = T().windows.find(hwnd);
    return it == T().windows.end() ? nullptr : it->second;
}

// The shared pointers keep the records alive after the lock is dropped, so callers may read them
// later under the lock.
std::vector<std::shared_ptr<WindowRecord>> LocalTopLevelWindows()
{
    std::vector<std::shared_ptr<WindowRecord>> out;
    std::lock_guard<std::mutex> guard(T().lock);
    // Top-level windows are those that are not children: an owned pop-up
    // (a dialog over its main window) is one of them.
    for (auto &[h, w] : T().windows)
        if (!(w->style & WS_CHILD) && !w->destroying)
            out.push_back(w);
    return out;
}

// The windows of a thread that ended go with it.
void ForgetWindowsOfQueue(const ThreadQueue *queue)
{
    // The records are dropped without WM_DESTROY or WM_NCDESTROY; only the exported ones are
    // collected, to be unexported after the lock is released.
    std::vector<HWND> gone;
    {
        std::lock_guard<std::mutex> guard(T().lock);
        for (auto it = T().windows.begin(); it != T().windows.end();) {
            if (it->second->queue.get() == queue) {
                if (it->second->exported)
                    gone.push_back(it->first);
                it = T().windows.erase(it);
                TableChanged();
            } else {
                ++it;
            }
        }
    }
    for (HWND h : gone)
        UnexportWindow(h);
}

// The procedure is read under the lock and called without it, so it may create or destroy windows
// or send messages that come back here. Returns false only for an unknown window; a null procedure
// falls to DefWindowProcA.
bool CallLocalWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, bool fromOtherProcess)
{
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(T().lock);
        auto it = T().windows.find(hwnd);
        if (it == T().windows.end())
            return false;
        proc = it->second->proc;
    }
    // The origin guard stays set for the whole call and ends when the call returns.
    MessageOrigin origin(fromOtherProcess);
    result = proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
    return true;
}

// The lock-free path for sends: it answers only for the window last looked up by OwnWindowProc on
// this thread and only while the version has not moved since. Any add, removal or procedure change
// bumps the version and forces a fresh lookup; the acquire load pairs with the release in
// TableChanged.
bool CachedOwnWindowProc(HWND hwnd, WNDPROC &proc)
{
    const OwnSendCache &cache = ownSend;
    if (hwnd == 0 || cache.hwnd != hwnd || cache.version != T().version.load(std::memory_order_acquire))
        return false;
    proc = cache.proc;
    return true;
}

bool OwnWindowProc(HWND hwnd, WNDPROC &proc)
{
    std::lock_guard<std::mutex> guard(T().lock);
    auto it = T().windows.find(hwnd);
    if (it == T().windows.end())
        return false;
    proc = it->second->proc;
    // A relaxed load is enough here because the version only moves under the lock held now.
    ownSend = {hwnd, T().version.load(std::memory_order_relaxed), proc};
    return true;
}

// Answers kQueryIsWindow at once; every other query runs on the thread of the window's queue,
// which owns its widgets, and its result is returned here.
LRESULT QueryLocalWindow(HWND hwnd, UINT code, WPARAM arg)
{
    std::shared_ptr<WindowRecord> w = FindLocalWindow(hwnd);
    if (!w)
        return 0;
    if (code == kQueryIsWindow)
        return 1;
    return RunOnQueueThread(w->queue, [w, code, arg]() -> LRESULT {
        switch (code) {
        // ShowWindow's result is the visibility before the command, as this returns it.
        case kQueryShow: {
            bool was = StateOf(*w, kQueryVisible);
            ApplyShow(*w, static_cast<int>(arg));
            PublishShownState(*w);
            return was;
        }
        case kQueryForeground:
            if (w->surface)
                w->surface->BringToFront();
            return 1;
        case kQueryFocus:
            return static_cast<LRESULT>(FocusAnswer(arg));
        default:
            return StateOf(*w, code);
        }
    });
}

// An unknown handle is ignored; the surface is set under the lock that SurfaceOf and WindowWidget
// read it with.
void SetWindowSurface(HWND hwnd, WindowSurface *surface)
{
    if (auto w = FindLocalWindow(hwnd)) {
        std::lock_guard<std::mutex> guard(T().lock);
        w->surface = surface;
    }
}

QWidget *WindowWidget(HWND hwnd)
{
    auto w = FindLocalWindow(hwnd);
    if (!w)
        return nullptr;
    std::lock_guard<std::mutex> guard(T().lock);
    return w->surface ? w->surface->Widget() : nullptr;
}

// A missing, empty name or missing procedure fails with ERROR_INVALID_PARAMETER; a name already
// taken, in any ASCII case, fails with ERROR_CLASS_ALREADY_EXISTS.
ATOM RegisterClassA(const WNDCLASSA *wc)
{
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(T().lock);
    std::string key = Lower(wc->lpszClassName);
    if (T().classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ATOM atom = T().nextAtom++;
    T().classes[key] = WindowClass{wc->lpszClassName, wc->style, wc->lpfnWndProc, atom};
    // The class cursor is kept under the name as given.
    SetClassCursor(wc->lpszClassName, wc->hCursor);
    return atom;
}

// The instance is ignored; removal clears the class cursor too.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    if (!className) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(T().lock);
    if (T().classes.erase(Lower(className)) == 0) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    SetClassCursor(className, 0);
    return TRUE;
}

// A window is made in steps: checks under the lock, the record filled outside it, added to the
// table, surface built, exported if top-level, then WM_NCCREATE and WM_CREATE.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    auto w = std::make_shared<WindowRecord>();
    {
        std::lock_guard<std::mutex> guard(T().lock);
        // A null class name fails the same way as an unknown one.
        auto it = className ? T().classes.find(Lower(className)) : T().classes.end();
        if (it == T().classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return 0;
        }
        // A parent must be a window of this process.
        if (parent != 0 && !T().windows.count(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        w->className = it->second.name;
        w->classStyle = it->second.style;
        w->proc = it->second.proc;
    }
    w->hwnd = AllocateHandleNumber();
    w->instance = instance;
    w->style = style;
    w->exStyle = exStyle;
    w->parent = parent;
    // Only a child window takes its id from the menu argument; any other window's id is 0.
    w->id = (style & WS_CHILD) ? static_cast<LONG_PTR>(menu) : 0;
    w->visible = (style & WS_VISIBLE) != 0;
    w->minimized = (style & WS_MINIMIZE) != 0;
    w->maximized = (style & WS_MAXIMIZE) != 0;
    // The window belongs to the creating thread's queue; only that thread may destroy it, and its
    // queries run there.
    w->queue = CurrentQueue();
    {
        std::lock_guard<std::mutex> guard(T().lock);
        // Added before any message is sent, so the procedure and other threads find the window
        // during WM_NCCREATE and WM_CREATE.
        T().windows[w->hwnd] = w;
        TableChanged();
    }
    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    // The factory is copied out and called without the lock, since it may call back into functions
    // that take it, such as SetWindowSurface.
    WindowSurfaceFactory factory;
    {
        std::lock_guard<std::mutex> guard(T().lock);
        factory = T().factory;
    }
    if (factory)
        factory(w->hwnd, cs);
    // As on Windows, the handle is valid to other processes from the first
    // message on: a window that names itself to another program while it is
    // being created (WM_CREATE) is found there, under the title it is given.
    if (TopLevelExported(*w)) {
        const int shown = ShownStateOf(*w);
        std::string title;
        {
            std::lock_guard<std::mutex> guard(T().lock);
            w->exported = true;
            w->shown = shown;
            // A title the factory already gave the window wins over the window name passed in.
            title = w->title.empty() && windowName ? windowName : w->title;
        }
        ExportWindow(w->hwnd, w->queue->ThreadId(), w->className, title, shown);
    }
    LRESULT r = 0;
    // WM_NCCREATE answering 0 or WM_CREATE answering -1 fails the creation, as does a window that
    // vanished before either call; it is destroyed only if it still exists, since its procedure
    // may have destroyed it already.
    if (!CallLocalWindow(w->hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs), r) || r == 0 ||
        !CallLocalWindow(w->hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs), r) || r == -1) {
        if (FindLocalWindow(w->hwnd))
            DestroyWindow(w->hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A window that destroyed itself during WM_CREATE yields 0 without any new last error.
    if (!FindLocalWindow(w->hwnd))
        return 0;
    // The surface learns of the creation only after both creation messages.
    if (WindowSurface *surface = SurfaceOf(w->hwnd))
        surface->Created();
    return w->hwnd;
}

// Only the owning thread may destroy a window; a second call while the first is still running
// returns TRUE at once, which lets WM_CLOSE or WM_DESTROY handlers call it again.
BOOL DestroyWindow(HWND hwnd)
{
    std::shared_ptr<WindowRecord> w = FindLocalWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->queue.get() != CurrentQueue().get()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(T().lock);
        if (w->destroying)
            return TRUE;
        w->destroying = true;
    }
    // Menus end first, WM_DESTROY comes while the children still live, then the children go, the
    // queue drops the window, the entry is unexported and WM_NCDESTROY is sent last.
    EndMenusOf(hwnd);
    LRESULT r = 0;
    CallLocalWindow(hwnd, WM_DESTROY, 0, 0, r);
    for (HWND child : ChildrenOf(hwnd))
        DestroyWindow(child);
    w->queue->ForgetWindow(hwnd);
    if (w->exported)
        UnexportWindow(hwnd);
    CallLocalWindow(hwnd, WM_NCDESTROY, 0, 0, r);
    // Fetched before the record is erased, since SurfaceOf finds nothing afterwards; the surface
    // is told after the lock is released.
    WindowSurface *surface = SurfaceOf(hwnd);
    {
        std::lock_guard<std::mutex> guard(T().lock);
        T().windows.erase(hwnd);
        TableChanged();
    }
    if (surface)
        surface->Destroyed();
    return TRUE;
}

// Local windows are checked first, then the entries other processes exported.
BOOL IsWindow(HWND hwnd)
{
    if (hwnd == 0)
        return FALSE;
    if (FindLocalWindow(hwnd))
        return TRUE;
    RemoteEntry entry;
    return FindRemoteWindow(hwnd, entry) ? TRUE : FALSE;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        // The window's title comes from the creation name only when the procedure passes
        // WM_NCCREATE on to this default.
        auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
        if (cs && cs->lpszName)
            if (auto w = FindLocalWindow(hwnd)) {
                std::lock_guard<std::mutex> guard(T().lock);
                w->title = cs->lpszName;
            }
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command carry other data and are masked off.
        switch (wParam & 0xFFF0) {
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case SC_CLOSE:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
        return 0;
    case WM_SETTEXT: {
        auto w = FindLocalWindow(hwnd);
        if (!w)
            return FALSE;
        // A null text clears the title.
        std::string title = lParam ? reinterpret_cast<const char *>(lParam) : "";
        bool exported;
        int shown;
        {
            std::lock_guard<std::mutex> guard(T().lock);
            w->title = title;
            exported = w->exported;
            shown = w->shown;
        }
        // The entry keeps its shown state and takes the new title; a window that is not exported
        // changes only locally.
        if (exported)
            ExportWindow(hwnd, w->queue->ThreadId(), w->className, title, shown);
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        auto w = FindLocalWindow(hwnd);
        if (!w)
            return 0;
        std::string title;
        {
            std::lock_guard<std::mutex> guard(T().lock);
            title = w->title;
        }
        if (msg == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(title.size());
        auto *buffer = reinterpret_cast<char *>(lParam);
        // wParam is the buffer size including the terminator; a size of 0 writes nothing, not even
        // the terminator.
        if (!buffer || wParam == 0)
            return 0;
        // At most wParam - 1 bytes are copied, as GbkFitLength allows, so a buffer of 10 bytes
        // gets at most 9 bytes of title and the terminator.
        size_t n = GbkFitLength(title, wParam - 1);
        std::memcpy(buffer, title.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_MOUSEACTIVATE: {
        // A child window asks its parent first: a parent's non-zero answer is
        // the child's.
        auto w = FindLocalWindow(hwnd);
        if (HWND parent = w ? ParentOfChild(*w) : 0)
            if (LRESULT answer = SendMessageA(parent, WM_MOUSEACTIVATE, wParam, lParam))
                return answer;
        return MA_ACTIVATE;
    }
    case WM_RBUTTONUP: {
        // A right click asks the window for its context menu, at the screen point.
        POINT at{static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                 static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)))};
        // Each coordinate word is read as signed 16 bits, so a low word of 0xFFFE is x = -2, left
        // of the client area.
        ClientToScreen(hwnd, &at);
        SendMessageA(hwnd, WM_CONTEXTMENU, hwnd,
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y))));
        return 0;
    }
    case WM_CONTEXTMENU: {
        // A child window without a menu of its own leaves the request to its parent.
        auto w = FindLocalWindow(hwnd);
        if (HWND parent = w ? ParentOfChild(*w) : 0)
            return SendMessageA(parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    }
    case WM_CANCELMODE:
        // Ends the menu this window owns.
        CancelMenuModeOf(hwnd);
        return 0;
    case WM_SETCURSOR:
        return DefaultSetCursor(hwnd, wParam, lParam);
    default:
        return 0;
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null procedure answers 0 without any call.
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// A 0 result means failure only when the last error was set; window id, user data and parent may
// all be 0 too.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    auto w = FindLocalWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::lock_guard<std::mutex> guard(T().lock);
    switch (index) {
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE:
        return w->instance;
    case GWL_HWNDPARENT:
        return w->parent;
    case GWL_ID:
        return w->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWL_USERDATA:
        return w->userData;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    auto w = FindLocalWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::lock_guard<std::mutex> guard(T().lock);
    LONG_PTR old = 0;
    switch (index) {
    // A null procedure is refused; a new one bumps the version, so cached sends on every thread
    // look it up again.
    case GWL_WNDPROC:
        if (value == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        old = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        TableChanged();
        return old;
    case GWL_ID:
        old = w->id;
        w->id = value;
        return old;
    // The new style is only stored; the surface is not told.
    case GWL_STYLE:
        old = static_cast<LONG_PTR>(w->style);
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        return old;
    case GWL_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// Unlike ParentOfChild, this gives the parent field for owned pop-ups too.
HWND GetParent(HWND hwnd)
{
    auto w = FindLocalWindow(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::lock_guard<std::mutex> guard(T().lock);
    return w->parent;
}

// Walks the parent chain; an unknown handle ends the walk through GetParent's 0, and a window is
// never its own child.
BOOL IsChild(HWND parent, HWND hwnd)
{
    if (!parent)
        return FALSE;
    for (HWND h = GetParent(hwnd); h; h = GetParent(h))
        if (h == parent)
            return TRUE;
    return FALSE;
}

// Text goes through WM_SETTEXT, so a window procedure can change or refuse it; a null text becomes
// the empty string.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!FindLocalWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// The buffer is emptied first, so any failure past the argument check leaves an empty string. A
// local window answers through WM_GETTEXT, a remote one from its exported title cut to size - 1
// bytes.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (FindLocalWindow(hwnd))
        return static_cast<int>(
            SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
    RemoteEntry entry;
    if (!FindRemoteWindow(hwnd, entry)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(GbkCopyToField(buffer, static_cast<size_t>(size), GbkCut(entry.title, size - 1)));
}

namespace {

// Local windows are asked on their own thread, any other handle through the remote path.
LRESULT Query(HWND hwnd, UINT code, WPARAM arg)
{
    if (FindLocalWindow(hwnd))
        return QueryLocalWindow(hwnd, code, arg);
    return RemoteQueryWindow(hwnd, code, arg);
}

} // namespace

// ShowWindow's result is the window's visibility before the command, not whether it succeeded.
BOOL ShowWindow(HWND hwnd, int cmdShow) { return Query(hwnd, kQueryShow, static_cast<WPARAM>(cmdShow)) ? TRUE : FALSE; }
BOOL IsWindowVisible(HWND hwnd) { return Query(hwnd, kQueryVisible, 0) ? TRUE : FALSE; }
BOOL IsIconic(HWND hwnd) { return Query(hwnd, kQueryIconic, 0) ? TRUE : FALSE; }
BOOL IsZoomed(HWND hwnd) { return Query(hwnd, kQueryZoomed, 0) ? TRUE : FALSE; }
// Both foreground calls only bring the surface's widget to the front.
BOOL SetForegroundWindow(HWND hwnd) { return Query(hwnd, kQueryForeground, 0) ? TRUE : FALSE; }
BOOL BringWindowToTop(HWND hwnd) { return Query(hwnd, kQueryForeground, 0) ? TRUE : FALSE; }

// SW_HIDE puts the window's top-level widget into full-screen state and any other command takes it
// out, keeping its other state bits. It fails for children, unknown windows and windows without a
// widget.
BOOL ShowTaskBarFor(HWND hwnd, int cmdShow)
{
    std::shared_ptr<WindowRecord> w = FindLocalWindow(hwnd);
    if (!w || (w->style & WS_CHILD)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const LRESULT done = RunOnQueueThread(w->queue, [w, cmdShow]() -> LRESULT {
        QWidget *widget = w->surface ? w->surface->Widget() : nullptr;
        if (!widget)
            return 0;
        QWidget *top = widget->window();
        const Qt::WindowStates states = top->windowState();
        top->setWindowState(cmdShow == SW_HIDE ? states | Qt::WindowFullScreen : states & ~Qt::WindowFullScreen);
        return 1;
    });
    if (!done)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return done ? TRUE : FALSE;
}

// Without a widget application there is no active window.
HWND GetActiveWindow()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    QWidget *active = QApplication::activeWindow();
    if (!active)
        return 0;
    return WindowOfTopLevel(active);
}

HWND SetActiveWindow(HWND hwnd)
{
    // The top-level window of a child is the one activated.
    HWND top = hwnd;
    // Climbs child links to the top-level window, at most 64 of them; a deeper chain stops at the
    // 64th ancestor.
    for (int depth = 0; depth < 64; ++depth) {
        auto w = FindLocalWindow(top);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        HWND parent = ParentOfChild(*w);
        if (!parent)
            break;
        top = parent;
    }
    // The window that was active before, not the one just activated, is returned.
    const HWND before = GetActiveWindow();
    Query(top, kQueryForeground, 0);
    return before;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    // A null class or title matches anything; names compare case-insensitively through
    // GbkEqualNoCase.
    auto matches = [&](const std::string &cls, const std::string &title) {
        return (!className || GbkEqualNoCase(cls, className)) && (!windowName || GbkEqualNoCase(title, windowName));
    };
    // This process's top-level windows come first, in handle order, then the other processes'
    // entries; the first match wins.
    for (auto &w : LocalTopLevelWindows()) {
        std::string cls, title;
        {
            std::lock_guard<std::mutex> guard(T().lock);
            cls = w->className;
            title = w->title;
        }
        if (matches(cls, title))
            return w->hwnd;
    }
    for (const RemoteEntry &e : RemoteWindows())
        if (matches(e.className, e.title))
            return e.hwnd;
    return 0;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A callback answering FALSE stops the enumeration, yet the result is still TRUE.
    for (auto &w : LocalTopLevelWindows())
        if (!proc(w->hwnd, lParam))
            return TRUE;
    for (const RemoteEntry &e : RemoteWindows())
        if (!proc(e.hwnd, lParam))
            return TRUE;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    // A local window reports this process and the thread of its queue; a remote one the ids in its
    // entry.
    if (auto w = FindLocalWindow(hwnd)) {
        if (processId)
            *processId = static_cast<DWORD>(getpid());
        return w->queue->ThreadId();
    }
    RemoteEntry entry;
    if (FindRemoteWindow(hwnd, entry)) {
        if (processId)
            *processId = entry.pid;
        return entry.tid;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    if (processId)
        *processId = 0;
    return 0;
}

void SetWindowSurfaceFactory(WindowSurfaceFactory factory)
{
    std::lock_guard<std::mutex> guard(T().lock);
    T().factory = std::move(factory);
}

namespace {

// Keeps the entries of the top-level windows hosted on widgets saying whether
// they are shown, minimised or maximised, whoever changed that (the program, the
// toolkit, the window manager).
class ShownStateWatch : public QObject {
public:
    // Parented to the application so it goes with it; the filter sees the events of every object.
    ShownStateWatch() : QObject(qApp) { qApp->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Never consumes an event: it always returns false, so every event still reaches its
        // object.
        if (e->type() != QEvent::Show && e->type() != QEvent::Hide && e->type() != QEvent::WindowStateChange)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        // Menus and tool tips come and go often and are never a window's own.
        if (!widget || !widget->isWindow() || widget->windowType() == Qt::Popup ||
            widget->windowType() == Qt::ToolTip)
            return false;
        if (auto w = ExportedWindowOn(widget))
            PublishShownState(*w);
        return false;
    }

private:
    // The exported window shown in the top-level widget `top`: the widget of its
    // surface, or the frame that holds that widget (a form with a menu bar).
    static std::shared_ptr<WindowRecord> ExportedWindowOn(const QWidget *top)
    {
        std::lock_guard<std::mutex> guard(T().lock);
        // A linear scan under the lock; the first exported window whose widget sits in `top` is
        // chosen.
        for (auto &[h, w] : T().windows)
            if (w->exported && w->surface && !w->destroying)
                if (QWidget *widget = w->surface->Widget(); widget && widget->window() == top)
                    return w;
        return nullptr;
    }
};

} // namespace

void WatchShownStates()
{
    // The QPointer turns null when the application deletes the watch, so a later application gets
    // a new one; nothing is installed without a widget application.
    static QPointer<QObject> installed;
    if (!installed && qobject_cast<QApplication *>(QCoreApplication::instance()))
        installed = new ShownStateWatch;
}

// A linear scan for the window whose surface widget is exactly this one; windows being destroyed
// are skipped.
HWND WindowOfWidget(const QWidget *widget)
{
    if (!widget)
        return 0;
    std::lock_guard<std::mutex> guard(T().lock);
    for (auto &[h, w] : T().windows)
        if (w->surface && !w->destroying && w->surface->Widget() == widget)
            return h;
    return 0;
}

// An exact match wins at once; otherwise the first non-child window in handle order whose widget
// lies inside `top` answers for it.
HWND WindowOfTopLevel(const QWidget *top)
{
    if (!top)
        return 0;
    std::lock_guard<std::mutex> guard(T().lock);
    HWND inside = 0;
    for (auto &[h, w] : T().windows) {
        if (!w->surface || w->destroying)
            continue;
        QWidget *widget = w->surface->Widget();
        if (widget == top)
            return h;
        if (!inside && widget && !(w->style & WS_CHILD) && widget->window() == top)
            inside = h;
    }
    return inside;
}

// The active window wins; otherwise the top-level widget holding the owner's widget, or null when
// the owner has none.
QWidget *DialogParent(HWND owner)
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *widget = WindowWidget(owner);
    return widget ? widget->window() : nullptr;
}

namespace {

// The surface of a live window of this process, with the last error set when
// there is none.
WindowSurface *PlacedSurface(HWND hwnd)
{
    // A window without a surface gives null too, but without setting the last error.
    if (!FindLocalWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return SurfaceOf(hwnd);
}

} // namespace

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!FindLocalWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WindowSurface *surface = SurfaceOf(hwnd);
    // A child made before its siblings (a pane's command box, made before the
    // view's grid and panels) is put over them by its program this way; left
    // where it was made it would stay under them, neither seen nor clicked.
    if (QWidget *w = surface && !(flags & SWP_NOZORDER) ? surface->Widget() : nullptr; w && !w->isWindow()) {
        // Restacking applies only to child widgets and only without SWP_NOZORDER; a handle other
        // than top or bottom counts only when it names a sibling with the same parent widget.
        if (insertAfter == HWND_TOP)
            w->raise();
        else if (insertAfter == HWND_BOTTOM)
            w->lower();
        else if (QWidget *sibling = WindowWidget(insertAfter);
                 sibling && sibling != w && sibling->parentWidget() == w->parentWidget())
            w->stackUnder(sibling);
    }
    // Without a move or a size nothing is placed: a window just shown may not
    // know its place yet, and giving it what it reads would move it.
    if (surface && (flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        // With SWP_NOMOVE, cx 200, cy 100 and bounds {10, 20, 110, 70} the new bounds are {10, 20,
        // 210, 120}.
        RECT b = surface->Bounds();
        int left = (flags & SWP_NOMOVE) ? b.left : x;
        int top = (flags & SWP_NOMOVE) ? b.top : y;
        int width = (flags & SWP_NOSIZE) ? b.right - b.left : cx;
        int height = (flags & SWP_NOSIZE) ? b.bottom - b.top : cy;
        surface->SetBounds(RECT{left, top, left + width, top + height});
    }
    // SWP_SHOWWINDOW takes precedence over SWP_HIDEWINDOW when both are set.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// The repaint flag is ignored.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetClientRect(HWND hwnd, RECT *rect)
{
    if (!rect || !FindLocalWindow(hwnd)) {
        SetLastError(rect ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowSurface *surface = SurfaceOf(hwnd);
    // The client rectangle starts at 0,0 with the surface's size; a window without a surface gets
    // an empty one.
    RECT b = surface ? surface->Bounds() : RECT{0, 0, 0, 0};
    *rect = RECT{0, 0, b.right - b.left, b.bottom - b.top};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT *rect)
{
    if (!rect || !FindLocalWindow(hwnd)) {
        SetLastError(rect ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowSurface *surface = SurfaceOf(hwnd);
    RECT b = surface ? surface->Bounds() : RECT{0, 0, 0, 0};
    // The window rectangle is the client area's size placed at the client origin, with no frame
    // added.
    POINT o = surface ? surface->ClientOrigin() : POINT{0, 0};
    *rect = RECT{o.x, o.y, o.x + b.right - b.left, o.y + b.bottom - b.top};
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT *placement)
{
    if (!placement || !FindLocalWindow(hwnd)) {
        SetLastError(placement ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WindowSurface *surface = SurfaceOf(hwnd);
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    // Each state query goes through the window's own thread; a minimised window is reported so
    // before a maximised one.
    placement->showCmd = IsIconic(hwnd) ? SW_SHOWMINIMIZED : IsZoomed(hwnd) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{0, 0};
    placement->ptMaxPosition = POINT{0, 0};
    placement->rcNormalPosition = surface ? surface->NormalBounds() : RECT{0, 0, 0, 0};
    return TRUE;
}

// An unknown window sets the last error through PlacedSurface; a null point fails without setting
// one.
BOOL ClientToScreen(HWND hwnd, POINT *point)
{
    WindowSurface *surface = PlacedSurface(hwnd);
    if (!point || !FindLocalWindow(hwnd))
        return FALSE;
    POINT o = surface ? surface->ClientOrigin() : POINT{0, 0};
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT *point)
{
    WindowSurface *surface = PlacedSurface(hwnd);
    if (!point || !FindLocalWindow(hwnd))
        return FALSE;
    POINT o = surface ? surface->ClientOrigin() : POINT{0, 0};
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// The old parent is returned; the surface is reparented after the lock is released.
HWND SetParent(HWND hwnd, HWND parent)
{
    auto w = FindLocalWindow(hwnd);
    if (!w || (parent != 0 && !FindLocalWindow(parent))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    HWND old;
    {
        std::lock_guard<std::mutex> guard(T().lock);
        old = w->parent;
        w->parent = parent;
    }
    if (WindowSurface *surface = SurfaceOf(hwnd))
        surface->SetParentWindow(parent);
    return old;
}

BOOL InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase)
{
    if (!FindLocalWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (WindowSurface *surface = SurfaceOf(hwnd))
        surface->Invalidate(rect, erase != FALSE);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    WindowSurface *surface = PlacedSurface(hwnd);
    if (!FindLocalWindow(hwnd))
        return FALSE;
    if (surface)
        surface->UpdateNow();
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT *rect, uint32_t, UINT flags)
{
    WindowSurface *surface = PlacedSurface(hwnd);
    if (!FindLocalWindow(hwnd))
        return FALSE;
    // Only RDW_INVALIDATE marks the region; RDW_UPDATENOW or RDW_ERASENOW then paints at once.
    if (surface && (flags & RDW_INVALIDATE))
        surface->Invalidate(rect, (flags & RDW_ERASE) != 0);
    if (surface && (flags & (RDW_UPDATENOW | RDW_ERASENOW)))
        surface->UpdateNow();
    return TRUE;
}

HWND SetFocus(HWND hwnd)
{
    HWND previous = GetFocus();
    // Handle 0 does not take the focus away; it only returns the current focus window.
    if (hwnd == 0)
        return previous;
    WindowSurface *surface = PlacedSurface(hwnd);
    if (!FindLocalWindow(hwnd))
        return 0;
    if (surface)
        surface->Focus();
    return previous;
}

HWND GetFocus()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    // The nearest ancestor widget that is a window's own answers; a widget with none gives 0.
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (HWND h = WindowOfWidget(widget))
            return h;
    return 0;
}

} // namespace win
