// The window that a click at a point of a window's client area reaches, as the
// user sees the windows stacked there: for tests of what lies over what.
#pragma once

#include <QPoint>
#include <QWidget>

#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSurface.h"

namespace testsupport {

// The window of this process shown on top at `client` in `hwnd`: a child or a
// child's child that covers the point, else `hwnd` itself (0 for a window that
// has no widget).
inline win::HWND WindowAt(win::HWND hwnd, win::POINT client)
{
    QWidget *widget = win::WindowWidget(hwnd);
    if (!widget)
        return 0;
    for (QWidget *at = widget->childAt(QPoint(client.x, client.y)); at && at != widget; at = at->parentWidget())
        if (win::HWND h = win::WindowOfWidget(at))
            return h;
    return hwnd;
}

// The centre of a child window, in the client coordinates of `hwnd`.
inline win::POINT CentreIn(win::HWND child, win::HWND hwnd)
{
    win::RECT r{};
    win::GetWindowRect(child, &r);
    win::POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    win::ScreenToClient(hwnd, &at);
    return at;
}

// A left click at `client` in `hwnd`, which the window shown on top there gets.
// (Given as the button's messages: the offscreen screen of the tests may be
// smaller than the windows, and the toolkit's pointer stays on it.)
inline void ClickAt(win::HWND hwnd, win::POINT client)
{
    const win::HWND target = WindowAt(hwnd, client);
    if (!target)
        return;
    win::POINT at = client;
    win::ClientToScreen(hwnd, &at);
    win::ScreenToClient(target, &at);
    const auto where = static_cast<win::LPARAM>(
        win::MAKELONG(static_cast<win::WORD>(at.x), static_cast<win::WORD>(at.y)));
    win::SendMessageA(target, win::WM_LBUTTONDOWN, win::MK_LBUTTON, where);
    if (win::IsWindow(target))
        win::SendMessageA(target, win::WM_LBUTTONUP, 0, where);
}

} // namespace testsupport
