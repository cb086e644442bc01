/*
 * Keeps the tray icons of windows in one map keyed by (window, icon id) and carries out
 * Shell_NotifyIconA's add, modify and delete on it, with the map, the recording flag and the call
 * log all guarded by trayLock. In real use each icon owns a QSystemTrayIcon; its activation is
 * turned into a mouse message and posted to the window as the icon's callback message. While
 * recording, no widget is made, every call is logged with its result, and ClickTrayIcon stands in
 * for the user's click. RecordTrayIcons empties the icons and the log whenever the mode is
 * switched.
 */
#include "platform/appframe/Tray.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/appframe/X11Desktop.h"
#include "platform/forms/WindowHost.h"
#include "platform/gdi/IconImage.h"
#include "platform/win/Messages.h"
#include "platform/win/Text.h"

namespace win {
namespace {

// What the tray remembers of one icon, filled from the NIF_ flags of NIM_ADD and changed piecewise
// by NIM_MODIFY.
struct TrayIcon {
    bool hasCallback = false;
    UINT callback = 0;
    HICON icon = 0;
    std::string tip;
    QSystemTrayIcon *shown = nullptr; // null under the recorder
};

using IconKey = std::pair<HWND, UINT>;

std::mutex trayLock;
bool recording = false;
std::vector<RecordedTrayCall> calls;
// Allocated once and never destroyed, so it stays valid for calls made while the program's statics
// are being torn down.
std::map<IconKey, TrayIcon> &Icons()
{
    static auto *icons = new std::map<IconKey, TrayIcon>;
    return *icons;
}

bool OnGuiThread()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// The tip as Windows shows it: up to the first NUL, at most 63 bytes.
std::string TipOf(const NOTIFYICONDATAA &data)
{
    // Stops at the first NUL or at the array's end, so a tip filling all 64 bytes without a NUL
    // gives length 64, which GbkCut then brings to 63.
    size_t length = 0;
    while (length < sizeof data.szTip && data.szTip[length])
        ++length;
    return GbkCut(std::string_view(data.szTip, length), sizeof data.szTip - 1);
}

UINT MouseMessageOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONUP;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONUP;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    default:
        // Other activation reasons give 0, which Click answers with FALSE and no post.
        return 0;
    }
}

void Retire(TrayIcon &icon)
{
    // hide() takes it off the tray at once; deleteLater defers freeing it to the event loop.
    if (icon.shown) {
        icon.shown->hide();
        icon.shown->deleteLater();
        icon.shown = nullptr;
    }
}

void ShowIcon(TrayIcon &icon)
{
    QImage image = IconImage(icon.icon);
    // An icon handle that yields no image (such as 0) falls back to the application's window icon.
    icon.shown->setIcon(image.isNull() ? QApplication::windowIcon() : QIcon(QPixmap::fromImage(image)));
}

// Posts the icon's callback message for a click; an icon whose window is gone
// goes too.
BOOL Click(IconKey key, UINT mouseMessage)
{
    std::unique_lock<std::mutex> guard(trayLock);
    auto it = Icons().find(key);
    if (it == Icons().end())
        return FALSE;
    // The window has gone, so the icon is dropped here rather than on a later NIM_DELETE.
    if (!IsWindow(key.first)) {
        Retire(it->second);
        Icons().erase(it);
        return FALSE;
    }
    if (!it->second.hasCallback || mouseMessage == 0)
        return FALSE;
    UINT callback = it->second.callback;
    // The post happens outside the lock; the callback number is copied first because the entry may
    // change once the lock is released.
    guard.unlock();
    return PostMessageA(key.first, callback, key.second, static_cast<LPARAM>(mouseMessage));
}

// Without a tray a window hidden to it would be out of reach: it is shown
// minimised instead, once the caller's handling of its hiding is over, where
// minimising takes it off the screen (a desktop without a window manager would
// show it right back). Shown again by its program, it comes back as it was.
void MinimiseInstead(HWND hwnd)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [hwnd] {
            // Checked when the queued call runs, so a window shown again or destroyed by then is
            // left alone.
            if (IsWindow(hwnd) && !IsWindowVisible(hwnd) && MinimisingHidesWindows())
                MinimiseInPlaceOfHiding(hwnd);
        },
        Qt::QueuedConnection);
}

// Runs with trayLock held; a failure in any case falls through to ERROR_INVALID_PARAMETER at the
// end.
BOOL Apply(DWORD message, const NOTIFYICONDATAA &data)
{
    const IconKey key{data.hWnd, data.uID};
    auto &icons = Icons();
    auto it = icons.find(key);
    switch (message) {
    case NIM_ADD: {
        if (it != icons.end())
            break;
        bool real = !recording;
        if (real && !QSystemTrayIcon::isSystemTrayAvailable()) {
            SetLastError(ERROR_NOT_SUPPORTED);
            MinimiseInstead(data.hWnd);
            return FALSE;
        }
        TrayIcon icon;
        icon.hasCallback = (data.uFlags & NIF_MESSAGE) != 0;
        icon.callback = data.uCallbackMessage;
        icon.icon = (data.uFlags & NIF_ICON) ? data.hIcon : 0;
        icon.tip = (data.uFlags & NIF_TIP) ? TipOf(data) : std::string();
        if (real) {
            icon.shown = new QSystemTrayIcon;
            ShowIcon(icon);
            icon.shown->setToolTip(QtText(icon.tip));
            QObject::connect(icon.shown, &QSystemTrayIcon::activated,
                             [key](QSystemTrayIcon::ActivationReason reason) { Click(key, MouseMessageOf(reason)); });
            icon.shown->show();
        }
        icons.emplace(key, std::move(icon));
        return TRUE;
    }
    case NIM_MODIFY: {
        if (it == icons.end())
            break;
        TrayIcon &icon = it->second;
        // NIF_MESSAGE can only set a callback; NIM_MODIFY never clears one.
        if (data.uFlags & NIF_MESSAGE) {
            icon.hasCallback = true;
            icon.callback = data.uCallbackMessage;
        }
        if (data.uFlags & NIF_ICON) {
            icon.icon = data.hIcon;
            if (icon.shown)
                ShowIcon(icon);
        }
        if (data.uFlags & NIF_TIP) {
            icon.tip = TipOf(data);
            if (icon.shown)
                icon.shown->setToolTip(QtText(icon.tip));
        }
        return TRUE;
    }
    case NIM_DELETE:
        if (it == icons.end())
            break;
        Retire(it->second);
        icons.erase(it);
        return TRUE;
    default:
        break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // namespace

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data)
{
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A window's icon may be removed after the window has gone, not made for one.
    if (message != NIM_DELETE && !IsWindow(data->hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(trayLock);
    if (!recording && !OnGuiThread()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL result = Apply(message, *data);
    // Failed calls are logged too, with their FALSE result; the tip is kept only when NIF_TIP was
    // given.
    if (recording)
        calls.push_back({message, data->hWnd, data->uID, data->uFlags, data->uCallbackMessage, data->hIcon,
                         (data->uFlags & NIF_TIP) ? TipOf(*data) : std::string(), result});
    return result;
}

void RecordTrayIcons(bool on)
{
    std::lock_guard<std::mutex> guard(trayLock);
    // Any shown widgets are retired before the map is cleared, so switching modes leaves nothing
    // in the real tray.
    for (auto &[key, icon] : Icons())
        Retire(icon);
    Icons().clear();
    calls.clear();
    recording = on;
}

std::vector<RecordedTrayCall> RecordedTrayCalls()
{
    std::lock_guard<std::mutex> guard(trayLock);
    return calls;
}

BOOL ClickTrayIcon(HWND hWnd, UINT id, UINT mouseMessage)
{
    {
        // The lock is released before Click, which takes trayLock itself; std::mutex is not
        // recursive.
        std::lock_guard<std::mutex> guard(trayLock);
        if (!recording)
            return FALSE;
    }
    return Click({hWnd, id}, mouseMessage);
}

} // namespace win
