/*
 * Ties window handles to CWnd objects per thread and runs their messages. AfxWndProc, the
 * procedure of framework classes and subclassed windows, finds the attached object (attaching the
 * object CreateEx is making on its first message), records the message for Default and calls
 * WindowProc. WindowProc tries OnWndMsg, which routes commands, notifications, WM_CTLCOLOR* and
 * owner-draw messages and searches the message map, then falls back to DefWindowProc, which acts
 * out a few messages on the window's Qt widget. FromHandle hands out borrowed wrappers for windows
 * no object owns. The rest wraps window calls: dialog items in creation order, geometry, styles,
 * mouse capture and a modal loop on a nested Qt event loop.
 */
#include "platform/appframe/CWnd.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/appframe/CCmdUI.h"
#include "platform/appframe/CDataExchange.h"
#include "platform/appframe/CMenu.h"
#include "platform/appframe/CWinApp.h"
#include "platform/appframe/WindowCreation.h"
#include "platform/forms/WindowHost.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/IconImage.h"
#include "platform/gdi/QtSurface.h"
#include "platform/win/Hooks.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/WindowSurface.h"

namespace win {

namespace {

// Each thread's map from handle to the object AttachPermanent named; AfxWndProc routes messages
// only to objects found here, and DetachPermanent erases an entry only while it still names the
// detaching object.
std::unordered_map<HWND, CWnd *> &Permanent()
{
    static thread_local std::unordered_map<HWND, CWnd *> map;
    return map;
}

// Wrappers of windows no CWnd is attached to: they never destroy the window.
// They stay for the thread's life (handles are never reused), so that a pointer
// handed out stays valid also after a CWnd attaches to the window.
struct BorrowedWnd : CWnd {
    // A borrowed wrapper is never in the permanent map, so Detach only clears m_hWnd, and the CWnd
    // destructor then finds no handle and destroys nothing.
    ~BorrowedWnd() override { Detach(); }
};

// FromHandle fills one entry per handle and none is ever erased, so a returned pointer stays
// usable even after the window is gone.
std::unordered_map<HWND, std::unique_ptr<BorrowedWnd>> &Temporary()
{
    static thread_local std::unordered_map<HWND, std::unique_ptr<BorrowedWnd>> map;
    return map;
}

// The CWnd whose window CreateFrameworkWindow is making (its first messages
// arrive before the handle is known).
thread_local CWnd *creating = nullptr;
// The messages being handled, innermost last.
thread_local std::vector<MSG> currentMessages;
// The window SetCapture last named, or 0; it is set even when a hidden widget skips grabMouse, so
// GetCapture answers from it alone. ReleaseCapture and that window's WM_NCDESTROY clear it.
thread_local HWND captureWindow = 0;

// The window's children in creation order (handles grow with creation).
std::vector<HWND> ChildWindows(HWND parent, bool deep)
{
    // findChildren walks every Qt descendant, so the shallow case keeps only those whose parent is
    // this window; sorting by handle orders them, and unique drops a handle that several widgets
    // map to.
    std::vector<HWND> out;
    QWidget *w = WindowWidget(parent);
    if (!w)
        return out;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        HWND h = WindowOfWidget(c);
        if (!h || !IsWindow(h))
            continue;
        if (deep ? h != parent : win::GetParent(h) == parent)
            out.push_back(h);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Whether a child window shows when its parent does.
bool IsWindowVisibleInParent(HWND h)
{
    // isHidden looks at the widget's own flag, not its ancestors', so a control inside a hidden
    // dialog still counts as shown; only a window with no widget falls back to the WS_VISIBLE
    // style bit.
    if (QWidget *w = WindowWidget(h))
        return !w->isHidden();
    return (static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)) & WS_VISIBLE) != 0;
}

// The WM_CTLCOLOR* messages form one contiguous block, which OnWndMsg relies on to turn each into
// its CTLCOLOR_ kind by offset.
bool IsCtlColor(UINT m) { return m >= WM_CTLCOLOREDIT && m <= WM_CTLCOLORSTATIC; }

} // namespace

// Passed to SetWindowPos(const CWnd *), which hands on their m_hWnd as the insert-after handle.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// A window with no attached object, and none being created, gets DefWindowProcA, so
// framework-class windows made without a CWnd still behave as plain windows.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd *wnd = CWnd::FromHandlePermanent(hwnd);
    // A window made by CreateEx sends messages before CreateFrameworkWindow returns; the first one
    // attaches the object that asked. The m_hWnd test means that once it holds a handle, other
    // windows created meanwhile are not attached to it.
    if (!wnd && creating && !creating->m_hWnd) {
        wnd = creating;
        wnd->AttachPermanent(hwnd);
    }
    if (!wnd)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    // Pushed and popped around the call so a message sent from inside a handler keeps its own
    // entry; time and point stay zero.
    currentMessages.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    currentMessages.pop_back();
    // WM_NCDESTROY is the last message: after the object's own handler has run, capture and the
    // main-window pointer are cleared, and the object is detached before PostNcDestroy, which may
    // delete it, so wnd is not touched afterwards.
    if (message == WM_NCDESTROY) {
        if (captureWindow == hwnd)
            captureWindow = 0;
        // The end of the main window ends the program.
        CWinApp *app = AfxGetApp();
        if (app && app->m_pMainWnd == wnd) {
            app->m_pMainWnd = nullptr;
            PostQuitMessage(0);
        }
        // Skipped when the handler already detached the object or another one took the handle
        // meanwhile.
        if (CWnd::FromHandlePermanent(hwnd) == wnd) {
            wnd->DetachPermanent();
            wnd->PostNcDestroy();
        }
    }
    return result;
}

CWnd::CWnd() = default;

// Destroys the window only when this object is the one attached; a borrowed wrapper or an object
// from Attach leaves it alive. The old procedure is restored or the object detached first, so the
// destroy messages never reach this object while it is being torn down.
CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        HWND h = m_hWnd;
        if (m_pfnSuper) {
            UnsubclassWindow();
            win::DestroyWindow(h);
        } else {
            DetachPermanent();
            win::DestroyWindow(h);
        }
    }
}

// Overwrites any earlier entry for hwnd; its callers first check that FromHandlePermanent finds
// none.
void CWnd::AttachPermanent(HWND hwnd)
{
    m_hWnd = hwnd;
    Permanent()[hwnd] = this;
}

// Clears m_pfnSuper without restoring it, so Detach and UnsubclassWindow put the old procedure
// back before calling this.
void CWnd::DetachPermanent()
{
    auto it = Permanent().find(m_hWnd);
    if (it != Permanent().end() && it->second == this)
        Permanent().erase(it);
    m_hWnd = 0;
    m_pfnSuper = nullptr;
}

CWnd *CWnd::FromHandlePermanent(HWND hwnd)
{
    auto it = Permanent().find(hwnd);
    return it == Permanent().end() ? nullptr : it->second;
}

// Never null for a nonzero handle: the attached object if there is one, else the thread's borrowed
// wrapper, made once for that handle.
CWnd *CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd *wnd = FromHandlePermanent(hwnd))
        return wnd;
    auto &slot = Temporary()[hwnd];
    if (!slot) {
        slot = std::make_unique<BorrowedWnd>();
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

// Sets m_hWnd only and leaves the permanent map alone, so messages still find no object and
// FromHandle keeps returning a separate wrapper; fails when this object already has a window or
// another object owns that one.
BOOL CWnd::Attach(HWND hwnd)
{
    if (m_hWnd || !hwnd || FromHandlePermanent(hwnd))
        return FALSE;
    m_hWnd = hwnd;
    return TRUE;
}

// Undoes SubclassWindow or a permanent attachment; after a plain Attach it only forgets the
// handle. The window itself is never destroyed.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h && FromHandlePermanent(h) == this) {
        if (m_pfnSuper)
            SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        DetachPermanent();
    }
    m_hWnd = 0;
    return h;
}

// The replaced procedure becomes m_pfnSuper, which DefWindowProc then calls for everything. A
// window already on AfxWndProc keeps m_pfnSuper null, so its defaults come from the switch in
// DefWindowProc.
BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (m_hWnd || !IsWindow(hwnd) || FromHandlePermanent(hwnd))
        return FALSE;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWL_WNDPROC));
    if (previous != AfxWndProc) {
        SetWindowLongPtrA(hwnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
        m_pfnSuper = previous;
    }
    AttachPermanent(hwnd);
    return TRUE;
}

// The item is looked up among pParent's direct children (as a borrowed wrapper if no object owns
// it), and this object takes over its handle.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd *pParent)
{
    if (!pParent)
        return FALSE;
    CWnd *item = pParent->GetDlgItem(static_cast<int>(nID));
    return item && SubclassWindow(item->m_hWnd);
}

// Returns 0 and changes nothing unless this object is the one attached.
HWND CWnd::UnsubclassWindow()
{
    HWND h = m_hWnd;
    if (!h || FromHandlePermanent(h) != this)
        return 0;
    if (m_pfnSuper)
        SetWindowLongPtrA(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    DetachPermanent();
    return h;
}

// A window created without a class name gets the framework class with double clicks, whose
// procedure is AfxWndProc.
BOOL CWnd::PreCreateWindow(CREATESTRUCT &cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS);
    return TRUE;
}

// WS_CHILD is always added, and the creation context is ignored.
BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd,
                  UINT nID, CCreateContext *)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT &rect,
                    CWnd *pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : 0, nID, lpParam);
}

// Fails when this object already has a window. A derived PreCreateWindow may rewrite any field of
// cs, and those values, not the arguments, create the window.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs{};
    cs.lpCreateParams = lpParam;
    cs.hMenu = nIDorHMenu;
    cs.hwndParent = hWndParent;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    if (!PreCreateWindow(cs))
        return FALSE;
    // For a widget class, creating is cleared so AfxWndProc attaches nothing; the outer value is
    // saved and restored so a creation nested inside another one's messages leaves the outer one
    // intact.
    bool widgetClass = IsWidgetClass(cs.lpszClass);
    CWnd *outer = creating;
    creating = widgetClass ? nullptr : this;
    HWND h = CreateFrameworkWindow(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                   cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.lpCreateParams);
    creating = outer;
    // An early message may have attached this object to a window that then failed; detaching lets
    // CreateEx be called again.
    if (!h) {
        if (m_hWnd)
            DetachPermanent();
        return FALSE;
    }
    // A control's own procedure made it (a widget class, or a class registered
    // with a procedure of its own, such as the common controls): this object sees
    // its messages from now.
    if (widgetClass || !m_hWnd)
        SubclassWindow(h);
    // TRUE only when this object ended up attached to the new window.
    return m_hWnd == h;
}

// An object not in the permanent map will see no WM_NCDESTROY, so it forgets the handle here; an
// attached one is detached by AfxWndProc when WM_NCDESTROY arrives.
BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    if (FromHandlePermanent(h) != this) {
        m_hWnd = 0;
        return win::DestroyWindow(h);
    }
    return win::DestroyWindow(h);
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::PreTranslateMessage(MSG *) { return FALSE; }

// Outside any message this is a zeroed MSG, so Default then passes message 0 on.
const MSG *CWnd::GetCurrentMessage()
{
    static thread_local MSG none{};
    return currentMessages.empty() ? &none : &currentMessages.back();
}

// Passes the message being handled, with its original parameters, to DefWindowProc; the On...
// handlers call it so a handler left unchanged behaves as if unmapped.
LRESULT CWnd::Default()
{
    const MSG *m = GetCurrentMessage();
    return DefWindowProc(m->message, m->wParam, m->lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// A subclassed window's own procedure gets everything; otherwise this switch keeps per-object
// state (font, icons) and carries a few messages over to the Qt widget.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    switch (message) {
    case WM_SETTEXT: {
        LRESULT result = DefWindowProcA(m_hWnd, message, wParam, lParam);
        // A top-level window shows its text as its title.
        QWidget *w = WindowWidget(m_hWnd);
        if (w && w->isWindow())
            w->setWindowTitle(QtText(lParam ? reinterpret_cast<const char *>(lParam) : ""));
        return result;
    }
    // The handle is only stored, not owned; a nonzero low word of lParam asks for a repaint.
    case WM_SETFONT:
        font_ = static_cast<HFONT>(wParam);
        if (LOWORD(static_cast<DWORD>(lParam)))
            Invalidate();
        return 0;
    case WM_GETFONT:
        return static_cast<LRESULT>(font_);
    case WM_SETICON: {
        // ICON_BIG fills the big slot and any other wParam the small one; the widget shows the big
        // icon when set, else the small one, and keeps its old icon if the image is null.
        HICON &slot = wParam == ICON_BIG ? bigIcon_ : smallIcon_;
        HICON old = slot;
        slot = static_cast<HICON>(lParam);
        if (QWidget *w = WindowWidget(m_hWnd)) {
            QImage image = IconImage(bigIcon_ ? bigIcon_ : smallIcon_);
            if (!image.isNull())
                w->setWindowIcon(QIcon(QPixmap::fromImage(image)));
        }
        return static_cast<LRESULT>(old);
    }
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
        // Alt+Space opens a top-level window's system menu.
        if (wParam == (message == WM_SYSKEYDOWN ? VK_SPACE : ' ') && !(GetStyle() & WS_CHILD) &&
            (GetStyle() & WS_SYSMENU)) {
            // The menu opens on the key-down, at the window's top-left corner; the WM_SYSCHAR that
            // follows is still swallowed so it goes no further.
            if (message == WM_SYSKEYDOWN) {
                CRect r;
                GetWindowRect(&r);
                CMenu::TrackSystemMenu(this, r.left, r.top);
            }
            return 0;
        }
        return DefWindowProcA(m_hWnd, message, wParam, lParam);
    case WM_GETICON:
        return static_cast<LRESULT>(wParam == ICON_BIG ? bigIcon_ : smallIcon_);
    case WM_CANCELMODE:
        // Ends the menu the window owns and lets go of the mouse it holds.
        if (captureWindow == m_hWnd)
            win::ReleaseCapture();
        return DefWindowProcA(m_hWnd, message, wParam, lParam);
    case WM_PAINT: {
        // Unpainted, the update area is still erased (WM_ERASEBKGND) and validated.
        PAINTSTRUCT ps;
        if (win::BeginPaint(m_hWnd, &ps))
            win::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // The framework's windows show the dialog colour unless they paint more.
        RECT r{0, 0, 0, 0};
        win::GetClientRect(m_hWnd, &r);
        // COLOR_BTNFACE + 1 is the system-colour form of a brush handle, so no brush is created or
        // freed here.
        FillRect(static_cast<HDC>(wParam), &r, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
        return 1;
    }
    default:
        return DefWindowProcA(m_hWnd, message, wParam, lParam);
    }
}

// TRUE means handled, with *pResult set; FALSE sends the message on to DefWindowProc. WM_COMMAND
// and WM_NOTIFY go through their virtuals, so the map search below never sees them.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    LRESULT result = 0;
    switch (message) {
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    case WM_NOTIFY:
        if (!OnNotify(wParam, lParam, &result))
            return FALSE;
        *pResult = result;
        return TRUE;
    default:
        break;
    }
    // All WM_CTLCOLOR* messages share one map entry keyed WM_CTLCOLOR; the kind goes as the fourth
    // argument, CTLCOLOR_EDIT plus the message's offset from WM_CTLCOLOREDIT.
    if (IsCtlColor(message)) {
        const AFX_MSGMAP_ENTRY *e = FindMessageEntry(WM_CTLCOLOR, 0, 0);
        if (!e)
            return FALSE;
        auto kind = static_cast<uintptr_t>(message - WM_CTLCOLOREDIT + CTLCOLOR_EDIT);
        *pResult = e->pfn(this, wParam, lParam, reinterpret_cast<void *>(kind));
        return TRUE;
    }
    // Other messages are looked up by message alone, with code and id 0.
    if (const AFX_MSGMAP_ENTRY *e = FindMessageEntry(message, 0, 0)) {
        *pResult = e->pfn(this, wParam, lParam, nullptr);
        return TRUE;
    }
    // Owner-drawn items go to the control that shows them.
    switch (message) {
    case WM_DRAWITEM:
        if (lParam)
            return ReflectToChild(reinterpret_cast<DRAWITEMSTRUCT *>(lParam)->hwndItem, message, wParam, lParam,
                                  pResult);
        return FALSE;
    case WM_COMPAREITEM:
        if (lParam)
            return ReflectToChild(reinterpret_cast<COMPAREITEMSTRUCT *>(lParam)->hwndItem, message, wParam, lParam,
                                  pResult);
        return FALSE;
    case WM_DELETEITEM:
        if (lParam)
            return ReflectToChild(reinterpret_cast<DELETEITEMSTRUCT *>(lParam)->hwndItem, message, wParam, lParam,
                                  pResult);
        return FALSE;
    // MEASUREITEMSTRUCT carries no window handle, so the control is found by the id in wParam.
    case WM_MEASUREITEM:
        if (CWnd *item = GetDlgItem(static_cast<int>(wParam)))
            return ReflectToChild(item->m_hWnd, message, wParam, lParam, pResult);
        return FALSE;
    default:
        return FALSE;
    }
}

// Only a child with an attached object other than this one can take the message; borrowed wrappers
// give FALSE.
BOOL CWnd::ReflectToChild(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    CWnd *wnd = FromHandlePermanent(child);
    return wnd && wnd != this && wnd->OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT *) { return FALSE; }

// Command routing through OnCmdMsg comes first, then a control's notification is reflected back to
// the control. A command with no control always routes as CN_COMMAND, whatever its high word.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(static_cast<DWORD>(wParam));
    int code = HIWORD(static_cast<DWORD>(wParam));
    auto control = static_cast<HWND>(lParam);
    // Menus (0) and accelerators (1) send commands.
    if (!control)
        code = CN_COMMAND;
    if (OnCmdMsg(id, code, nullptr, nullptr))
        return TRUE;
    LRESULT ignored = 0;
    return control && ReflectToChild(control, WM_COMMAND, wParam, lParam, &ignored);
}

// A map entry must match both the notification code and the sender's id; it gets the id as wParam.
// Otherwise the sending control gets the notification reflected.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    auto *nm = reinterpret_cast<NMHDR *>(lParam);
    if (!nm)
        return FALSE;
    if (const AFX_MSGMAP_ENTRY *e = FindMessageEntry(WM_NOTIFY, nm->code, static_cast<UINT>(nm->idFrom))) {
        e->pfn(this, static_cast<WPARAM>(nm->idFrom), lParam, pResult);
        return TRUE;
    }
    return ReflectToChild(nm->hwndFrom, WM_NOTIFY, wParam, lParam, pResult);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return PostMessageA(m_hWnd, message, wParam, lParam);
}

// Direct children in creation order, each sent the message before its own children when bDeep.
// bOnlyPerm limits who receives it, yet the walk still descends through unowned windows. IsWindow
// is checked again since a handler may destroy the child.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) const
{
    for (HWND child : ChildWindows(m_hWnd, false)) {
        if (!IsWindow(child))
            continue;
        if (!bOnlyPerm || FromHandlePermanent(child))
            SendMessageA(child, message, wParam, lParam);
        if (bDeep && IsWindow(child))
            FromHandle(child)->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

CWnd *CWnd::GetParent() const { return FromHandle(win::GetParent(m_hWnd)); }

// A window with no parent gets its own wrapper back.
CWnd *CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    while (HWND p = win::GetParent(h))
        h = p;
    return FromHandle(h);
}

// Siblings are the parent's direct children in handle order; a top-level window has none here, so
// every GW_HWND* request gives null. GW_OWNER answers with the parent.
CWnd *CWnd::GetWindow(UINT nCmd) const
{
    if (nCmd == GW_CHILD) {
        std::vector<HWND> children = ChildWindows(m_hWnd, false);
        return children.empty() ? nullptr : FromHandle(children.front());
    }
    if (nCmd == GW_OWNER)
        return GetParent();
    HWND parent = win::GetParent(m_hWnd);
    if (!parent)
        return nullptr;
    std::vector<HWND> siblings = ChildWindows(parent, false);
    auto it = std::find(siblings.begin(), siblings.end(), m_hWnd);
    if (siblings.empty() || it == siblings.end())
        return nullptr;
    switch (nCmd) {
    case GW_HWNDFIRST:
        return FromHandle(siblings.front());
    case GW_HWNDLAST:
        return FromHandle(siblings.back());
    case GW_HWNDNEXT:
        return it + 1 == siblings.end() ? nullptr : FromHandle(*(it + 1));
    case GW_HWNDPREV:
        return it == siblings.begin() ? nullptr : FromHandle(*(it - 1));
    default:
        return nullptr;
    }
}

BOOL CWnd::IsChild(const CWnd *pWnd) const
{
    return pWnd ? win::IsChild(m_hWnd, pWnd->m_hWnd) : FALSE;
}

// First direct child with that id in creation order; grandchildren are not searched.
CWnd *CWnd::GetDlgItem(int nID) const
{
    for (HWND child : ChildWindows(m_hWnd, false))
        if (GetWindowLongPtrA(child, GWL_ID) == nID)
            return FromHandle(child);
    return nullptr;
}

int CWnd::GetDlgCtrlID() const { return static_cast<int>(GetWindowLongPtrA(m_hWnd, GWL_ID)); }

int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(SetWindowLongPtrA(m_hWnd, GWL_ID, nID)); }

void CWnd::SetDlgItemText(int nID, LPCSTR text)
{
    if (CWnd *item = GetDlgItem(nID))
        item->SetWindowText(text);
}

// A missing item still leaves an empty string in a usable buffer.
int CWnd::GetDlgItemText(int nID, LPSTR buffer, int size) const
{
    CWnd *item = GetDlgItem(nID);
    if (!item) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return item->GetWindowText(buffer, size);
}

// text is emptied first, so a missing item yields 0 and an empty string.
int CWnd::GetDlgItemText(int nID, CString &text) const
{
    text = "";
    if (CWnd *item = GetDlgItem(nID))
        item->GetWindowText(text);
    return text.GetLength();
}

// With bSigned the bits print as a signed int, so 0xFFFFFFFF shows as -1; 16 bytes hold any 32-bit
// value either way.
void CWnd::SetDlgItemInt(int nID, UINT value, BOOL bSigned)
{
    char buffer[16];
    if (bSigned)
        std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(value));
    else
        std::snprintf(buffer, sizeof(buffer), "%u", value);
    SetDlgItemText(nID, buffer);
}

// Accepts spaces, an optional minus (only when signed), decimal digits and spaces, nothing else.
// Limits: 4294967295 unsigned, 2147483647 signed, 2147483648 after a minus. Empty text, other
// characters or an overflow set *pTranslated FALSE and return 0; " -12 " signed returns the bits
// of -12, "12a" fails.
UINT CWnd::GetDlgItemInt(int nID, BOOL *pTranslated, BOOL bSigned) const
{
    CString text;
    GetDlgItemText(nID, text);
    const char *s = text;
    while (*s == ' ')
        ++s;
    bool negative = bSigned && *s == '-';
    if (negative)
        ++s;
    unsigned long long v = 0;
    bool digits = false;
    while (*s >= '0' && *s <= '9') {
        v = v * 10 + static_cast<unsigned>(*s - '0');
        digits = true;
        // Stops once past 32 bits so v cannot overflow; *s is still a digit then, so the end test
        // below fails.
        if (v > 0xFFFFFFFFull)
            break;
        ++s;
    }
    while (*s == ' ')
        ++s;
    unsigned long long limit = bSigned ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
    bool ok = digits && *s == 0 && v <= limit;
    if (pTranslated)
        *pTranslated = ok;
    if (!ok)
        return 0;
    // -2147483648 arrives as v = 0x80000000 and negates to the same bits.
    return negative ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    CWnd *item = GetDlgItem(nID);
    return item ? item->SendMessage(message, wParam, lParam) : 0;
}

void CWnd::CheckDlgButton(int nID, UINT check)
{
    if (CWnd *item = GetDlgItem(nID))
        item->SendMessage(BM_SETCHECK, check, 0);
}

UINT CWnd::IsDlgButtonChecked(int nID) const
{
    CWnd *item = GetDlgItem(nID);
    return item ? static_cast<UINT>(item->SendMessage(BM_GETCHECK, 0, 0)) : 0;
}

// Every id in [nFirst, nLast] that has a control is set, only nCheck checked; ids with no control
// are skipped.
void CWnd::CheckRadioButton(int nFirst, int nLast, int nCheck)
{
    for (int id = nFirst; id <= nLast; ++id)
        CheckDlgButton(id, id == nCheck ? BST_CHECKED : BST_UNCHECKED);
}

// Candidates are direct children with WS_TABSTOP, enabled and not hidden, in creation order, and
// the search wraps. A null pCtl or one that is not a candidate gives the first, or going back the
// last. With stops A, B, C and pCtl = A going back, (0 + 3 - 1) % 3 = 2 gives C.
CWnd *CWnd::GetNextDlgTabItem(CWnd *pCtl, BOOL bPrevious) const
{
    std::vector<HWND> tabStops;
    for (HWND child : ChildWindows(m_hWnd, false)) {
        DWORD style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE));
        bool shown = IsWindowVisibleInParent(child);
        if ((style & WS_TABSTOP) && !(style & WS_DISABLED) && shown)
            tabStops.push_back(child);
    }
    if (tabStops.empty())
        return nullptr;
    auto it = pCtl ? std::find(tabStops.begin(), tabStops.end(), pCtl->m_hWnd) : tabStops.end();
    size_t n = tabStops.size();
    size_t i;
    if (it == tabStops.end())
        i = bPrevious ? n - 1 : 0;
    else
        i = bPrevious ? (static_cast<size_t>(it - tabStops.begin()) + n - 1) % n
                      : (static_cast<size_t>(it - tabStops.begin()) + 1) % n;
    return FromHandle(tabStops[i]);
}

// The group starts at the nearest WS_GROUP control at or before pCtl (or the first child) and ends
// before the next WS_GROUP after it. The next enabled, shown member in that direction is returned,
// wrapping; pCtl itself when none qualifies, null when pCtl is null or no direct child.
CWnd *CWnd::GetNextDlgGroupItem(CWnd *pCtl, BOOL bPrevious) const
{
    std::vector<HWND> children = ChildWindows(m_hWnd, false);
    auto it = pCtl ? std::find(children.begin(), children.end(), pCtl->m_hWnd) : children.end();
    if (it == children.end())
        return nullptr;
    auto styleOf = [](HWND h) { return static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)); };
    // The group runs from a control with WS_GROUP to the next one with it.
    auto first = it;
    while (first != children.begin() && !(styleOf(*first) & WS_GROUP))
        --first;
    auto last = it + 1;
    while (last != children.end() && !(styleOf(*last) & WS_GROUP))
        ++last;
    std::vector<HWND> group(first, last);
    size_t n = group.size();
    size_t pos = static_cast<size_t>(std::find(group.begin(), group.end(), pCtl->m_hWnd) - group.begin());
    for (size_t step = 1; step < n; ++step) {
        size_t i = bPrevious ? (pos + n - step) % n : (pos + step) % n;
        if (!(styleOf(group[i]) & WS_DISABLED) && IsWindowVisibleInParent(group[i]))
            return FromHandle(group[i]);
    }
    return pCtl;
}

void CWnd::SetWindowText(LPCSTR text) { SetWindowTextA(m_hWnd, text ? text : ""); }

int CWnd::GetWindowText(LPSTR buffer, int size) const { return GetWindowTextA(m_hWnd, buffer, size); }

// The buffer is one longer than WM_GETTEXTLENGTH reports, for the terminator, and zero-filled so a
// shorter copy still ends the string.
void CWnd::GetWindowText(CString &text) const
{
    int length = GetWindowTextLength();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    GetWindowTextA(m_hWnd, buffer.data(), length + 1);
    text = buffer.data();
}

int CWnd::GetWindowTextLength() const { return static_cast<int>(SendMessageA(m_hWnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL CWnd::ShowWindow(int nCmdShow) { return win::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return win::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return win::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return win::IsZoomed(m_hWnd); }

// Returns the previous disabled state and sends nothing when the state would not change. The style
// bit and the widget's enabled flag change before WM_ENABLE, so an OnEnable handler already sees
// the new state.
BOOL CWnd::EnableWindow(BOOL bEnable)
{
    DWORD style = GetStyle();
    BOOL wasDisabled = (style & WS_DISABLED) != 0;
    if (wasDisabled == !bEnable)
        return wasDisabled;
    SetWindowLongPtrA(m_hWnd, GWL_STYLE, bEnable ? (style & ~WS_DISABLED) : (style | WS_DISABLED));
    if (QWidget *w = WindowWidget(m_hWnd))
        w->setEnabled(bEnable != FALSE);
    SendMessage(WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// FALSE for an object with no window.
BOOL CWnd::IsWindowEnabled() const { return m_hWnd && !(GetStyle() & WS_DISABLED); }

BOOL CWnd::SetForegroundWindow() { return win::SetForegroundWindow(m_hWnd); }
void CWnd::BringWindowToTop() { win::BringWindowToTop(m_hWnd); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    win::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(const RECT *rect, BOOL bRepaint)
{
    if (rect)
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd *pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return SetWindowPos(pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, nFlags);
}

// HWND_TOPMOST and HWND_NOTOPMOST change only a top-level window's WS_EX_TOPMOST and stay-on-top
// hint, and SWP_NOZORDER below keeps them from reordering anything; for a child they are sent as
// HWND_TOP with SWP_NOZORDER. HWND_BOTTOM lowers a top-level widget unless SWP_NOZORDER is given.
BOOL CWnd::SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    QWidget *w = WindowWidget(m_hWnd);
    const bool topMost = hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST;
    if (topMost && w && w->isWindow()) {
        bool top = hWndInsertAfter == HWND_TOPMOST;
        DWORD ex = GetExStyle();
        SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, top ? (ex | WS_EX_TOPMOST) : (ex & ~WS_EX_TOPMOST));
        SetTopLevelFlags(w, top ? w->windowFlags() | Qt::WindowStaysOnTopHint
                                : w->windowFlags() & ~Qt::WindowStaysOnTopHint);
        if (top && !(nFlags & SWP_NOACTIVATE))
            w->raise();
    } else if (hWndInsertAfter == HWND_BOTTOM && w && w->isWindow() && !(nFlags & SWP_NOZORDER)) {
        w->lower();
    }
    // A child window takes its place among its siblings in the layer.
    return win::SetWindowPos(m_hWnd, topMost ? HWND_TOP : hWndInsertAfter, x, y, cx, cy,
                             topMost ? nFlags | SWP_NOZORDER : nFlags);
}

// A failed query leaves an empty rectangle, not the caller's old values.
void CWnd::GetClientRect(RECT *rect) const
{
    if (rect && !win::GetClientRect(m_hWnd, rect))
        *rect = RECT{0, 0, 0, 0};
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT *placement) const
{
    return win::GetWindowPlacement(m_hWnd, placement);
}

void CWnd::GetWindowRect(RECT *rect) const
{
    if (rect && !win::GetWindowRect(m_hWnd, rect))
        *rect = RECT{0, 0, 0, 0};
}

void CWnd::ClientToScreen(POINT *point) const
{
    if (point)
        win::ClientToScreen(m_hWnd, point);
}

void CWnd::ClientToScreen(RECT *rect) const
{
    if (!rect)
        return;
    POINT a{rect->left, rect->top};
    POINT b{rect->right, rect->bottom};
    win::ClientToScreen(m_hWnd, &a);
    win::ClientToScreen(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(POINT *point) const
{
    if (point)
        win::ScreenToClient(m_hWnd, point);
}

void CWnd::ScreenToClient(RECT *rect) const
{
    if (!rect)
        return;
    POINT a{rect->left, rect->top};
    POINT b{rect->right, rect->bottom};
    win::ScreenToClient(m_hWnd, &a);
    win::ScreenToClient(m_hWnd, &b);
    *rect = RECT{a.x, a.y, b.x, b.y};
}

// A child centres in its parent's client area; a top-level window over pAlternateOwner or its
// parent when that is visible and not minimised, else over the primary screen's available area. A
// 200-wide window over a 1000-wide area at 0 gets x = (1000 - 200) / 2 = 400. Only the place
// changes, never size or order.
void CWnd::CenterWindow(CWnd *pAlternateOwner)
{
    CRect mine;
    GetWindowRect(&mine);
    HWND parent = win::GetParent(m_hWnd);
    bool child = (GetStyle() & WS_CHILD) != 0;
    CRect area;
    if (child && parent) {
        win::GetClientRect(parent, &area);
    } else {
        CWnd *over = pAlternateOwner ? pAlternateOwner : FromHandle(parent);
        if (over && over->m_hWnd && over->IsWindowVisible() && !over->IsIconic()) {
            over->GetWindowRect(&area);
        } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect g = screen->availableGeometry();
            area = CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
        }
    }
    int x = area.left + (area.Width() - mine.Width()) / 2;
    int y = area.top + (area.Height() - mine.Height()) / 2;
    win::SetWindowPos(m_hWnd, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::Invalidate(BOOL bErase) { win::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(const RECT *rect, BOOL bErase) { win::InvalidateRect(m_hWnd, rect, bErase); }
void CWnd::UpdateWindow() { win::UpdateWindow(m_hWnd); }

BOOL CWnd::RedrawWindow(const RECT *rect, CRgn *region, UINT flags)
{
    return win::RedrawWindow(m_hWnd, rect, region ? region->m_hObject : 0, flags);
}

// The object keeps hRgn and deletes its previous region unless it is the same handle. Without a
// widget it returns 0 before storing anything, so the caller still holds hRgn.
int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw)
{
    QWidget *w = WindowWidget(m_hWnd);
    if (!w)
        return 0;
    if (hRgn)
        w->setMask(QRegionOf(hRgn));
    else
        w->clearMask();
    if (region_ && region_ != hRgn)
        DeleteObject(region_);
    region_ = hRgn;
    if (bRedraw)
        Invalidate();
    return 1;
}

// The CDC is heap-allocated and must go back through ReleaseDC, which releases the handle and
// deletes the object.
CDC *CWnd::GetDC()
{
    HDC hdc = win::GetDC(m_hWnd);
    if (!hdc)
        return nullptr;
    auto *dc = new CDC;
    dc->Attach(hdc);
    return dc;
}

int CWnd::ReleaseDC(CDC *pDC)
{
    if (!pDC)
        return 0;
    int r = win::ReleaseDC(m_hWnd, pDC->Detach());
    delete pDC;
    return r;
}

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)); }

// Returns FALSE and does nothing when the style would not change; a nonzero nFlags adds a
// SetWindowPos that keeps size, place and order.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetStyle();
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (next == style)
        return FALSE;
    SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    if (nFlags)
        win::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, nFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetExStyle();
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (next == style)
        return FALSE;
    SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
    // WS_EX_TRANSPARENT is mirrored as the widget's translucent background.
    if (QWidget *w = WindowWidget(m_hWnd))
        w->setAttribute(Qt::WA_TranslucentBackground, (next & WS_EX_TRANSPARENT) != 0);
    if (nFlags)
        win::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, nFlags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CWnd::SetFont(CFont *pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, pFont ? static_cast<WPARAM>(pFont->m_hObject) : 0, bRedraw);
}

CFont *CWnd::GetFont() const { return CFont::FromHandle(static_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0))); }

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return static_cast<HICON>(SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, static_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return static_cast<HICON>(SendMessage(WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return win::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return win::KillTimer(m_hWnd, nIDEvent); }

CWnd *CWnd::SetFocus() { return FromHandle(win::SetFocus(m_hWnd)); }

CWnd *CWnd::GetFocus() { return FromHandle(win::GetFocus()); }

// A different previous holder loses its grab and hears WM_CAPTURECHANGED with the new holder in
// lParam before the new one is recorded. A hidden window is recorded but grabs nothing. Returns
// the previous holder's wrapper, null for none.
CWnd *CWnd::SetCapture()
{
    HWND previous = captureWindow;
    if (previous && previous != m_hWnd) {
        if (QWidget *w = WindowWidget(previous))
            w->releaseMouse();
        SendMessageA(previous, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(m_hWnd));
    }
    captureWindow = m_hWnd;
    if (QWidget *w = WindowWidget(m_hWnd))
        if (w->isVisible())
            w->grabMouse();
    return FromHandle(previous);
}

CWnd *CWnd::GetCapture() { return FromHandle(captureWindow); }

HWND GetCapture() { return captureWindow; }

// captureWindow is cleared first, so a WM_CAPTURECHANGED handler calling GetCapture sees none;
// lParam 0 says no window took over. Always returns TRUE.
BOOL ReleaseCapture()
{
    HWND previous = captureWindow;
    captureWindow = 0;
    if (previous) {
        if (QWidget *w = WindowWidget(previous))
            w->releaseMouse();
        SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

// A null caption uses the application name, a null text an empty one.
int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return MessageBoxA(m_hWnd, lpszText ? lpszText : "", lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

// Each base handler ignores its arguments and passes the original message to Default, so a derived
// handler calling its base gets the stock behaviour.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC *) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, CWnd *, BOOL) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC *, CWnd *, UINT) { return static_cast<HBRUSH>(Default()); }
void CWnd::OnSetFocus(CWnd *) { Default(); }
void CWnd::OnKillFocus(CWnd *) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd *, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO *) { Default(); }

// wParam comes from the current message, since only the structure is passed in; Default runs when
// no owning object takes it.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    LRESULT ignored = 0;
    if (!lpDrawItemStruct ||
        !ReflectToChild(lpDrawItemStruct->hwndItem, WM_DRAWITEM, GetCurrentMessage()->wParam,
                        reinterpret_cast<LPARAM>(lpDrawItemStruct), &ignored))
        Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    LRESULT ignored = 0;
    CWnd *item = GetDlgItem(nIDCtl);
    if (!item || !ReflectToChild(item->m_hWnd, WM_MEASUREITEM, static_cast<WPARAM>(nIDCtl),
                                 reinterpret_cast<LPARAM>(lpMeasureItemStruct), &ignored))
        Default();
}

void CWnd::OnContextMenu(CWnd *, CPoint) { Default(); }
void CWnd::OnCaptureChanged(CWnd *) { Default(); }
BOOL CWnd::OnCopyData(CWnd *, COPYDATASTRUCT *) { return static_cast<BOOL>(Default()); }
void CWnd::OnHotKey(UINT, UINT, UINT) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
int CWnd::OnMouseActivate(CWnd *, UINT, UINT) { return static_cast<int>(Default()); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
HCURSOR CWnd::OnQueryDragIcon() { return static_cast<HCURSOR>(Default()); }
void CWnd::OnSettingChange(UINT, LPCSTR) { Default(); }
void CWnd::OnInitMenuPopup(CMenu *, UINT, BOOL) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu *) { return Default(); }

void CWnd::DoDataExchange(CDataExchange *) {}

// Returns FALSE when DoDataExchange marked the exchange failed.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

// Runs a nested Qt event loop until EndModalLoop or a FALSE from ContinueModal and returns the
// EndModalLoop result. ContinueModal is polled each time the dispatcher is about to block, once
// pending events are handled. modalLoop_ lets EndModalLoop exit the loop from inside a handler.
int CWnd::RunModalLoop(DWORD)
{
    ModalLoopScope loopScope;
    QEventLoop loop;
    modalLoop_ = &loop;
    continueModal_ = TRUE;
    modalResult_ = -1;
    bool ended = false;
    QMetaObject::Connection watch;
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        watch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [this, &loop] {
            if (continueModal_ && !ContinueModal())
                continueModal_ = FALSE;
            if (!continueModal_)
                loop.exit(0);
        });
    }
    // A ContinueModal that is already FALSE ends before the loop runs and returns modalResult_ as
    // reset above.
    if (continueModal_ && ContinueModal()) {
        loop.exec();
        // continueModal_ is still TRUE only when something else exited the loop.
        ended = !continueModal_;
    } else {
        ended = true;
    }
    QObject::disconnect(watch);
    modalLoop_ = nullptr;
    continueModal_ = FALSE;
    // A loop left otherwise was ended by the program's quitting.
    return ended ? modalResult_ : -1;
}

BOOL CWnd::ContinueModal() { return continueModal_; }

// The result is stored even with no loop running; the loop is exited and menus closed only on the
// first call while it runs.
void CWnd::EndModalLoop(int nResult)
{
    modalResult_ = nResult;
    if (continueModal_) {
        continueModal_ = FALSE;
        if (modalLoop_)
            static_cast<QEventLoop *>(modalLoop_)->exit(0);
        // A menu of this window's still open (ended from a timer, a socket
        // notice or a posted message) runs a loop inside this one, which would
        // return only once the user closed the menu: it closes now, with no
        // choice, as the window going from the screen closes it.
        EndMenusWithin(m_hWnd);
    }
}

// Each direct child with an id from 1 to 0xFFFF gets a CCmdUI for that id with the control as
// m_pOther, updated against pTarget; bDisableIfNoHndler is passed on.
void CWnd::UpdateDialogControls(CCmdTarget *pTarget, BOOL bDisableIfNoHndler)
{
    for (HWND child : ChildWindows(m_hWnd, false)) {
        CWnd *control = FromHandle(child);
        int id = control->GetDlgCtrlID();
        if (id <= 0 || id > 0xFFFF || !IsWindow(child))
            continue;
        CCmdUI ui;
        ui.m_nID = static_cast<UINT>(id);
        ui.m_pOther = control;
        ui.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

// Returns a class name built from the four arguments and registers the class with AfxWndProc the
// first time that combination appears; later calls return the same pointer. The heap string keeps
// the name's address fixed for the program's life, as RegisterClassA and callers keep it.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::map<std::string, std::unique_ptr<std::string>> names;
    char key[64];
    std::snprintf(key, sizeof(key), "Afx:%x:%x:%x:%x", nClassStyle, hCursor, hbrBackground, hIcon);
    auto &slot = names[key];
    if (!slot) {
        slot = std::make_unique<std::string>(key);
        WNDCLASSA wc{};
        wc.style = nClassStyle;
        wc.lpfnWndProc = AfxWndProc;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = slot->c_str();
        RegisterClassA(&wc);
    }
    return slot->c_str();
}

} // namespace win
