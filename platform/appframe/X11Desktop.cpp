#include "platform/appframe/X11Desktop.h"

#include <QGuiApplication>

#include <cstdlib>

// Last: the X headers define macros (None, Bool, Status ...) that clash with
// names elsewhere.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace win {
namespace {

// The window a running window manager names on the root window, which names
// itself too (the window manager standard's check); 0 when there is none.
Window ManagerCheckWindow(Display *display, Window on, Atom check)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window *>(data);
    if (data)
        XFree(data);
    return named;
}

// Errors of a check window that is going away are no reason to stop.
int IgnoreError(Display *, XErrorEvent *) { return 0; }

} // namespace

bool MinimisingHidesWindows()
{
    if (!QGuiApplication::platformName().startsWith(u"xcb"))
        return true;
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return true;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return true;
    XErrorHandler previous = XSetErrorHandler(IgnoreError);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window named = ManagerCheckWindow(display, DefaultRootWindow(display), check);
    const bool manager = named != 0 && ManagerCheckWindow(display, named, check) == named;
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return manager;
}

} // namespace win
