#include "platform/win/ForegroundRight.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>

#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/win/Messages.h"

// A program takes the keyboard with a window it shows only while it may take
// the foreground, as Windows rules it: while one of its windows is active,
// while no window is, or while the user's last key or click went to it rather
// than to the active window of another program, or while it answers another
// program (which hands over its own right, as the program the user works in
// asks it to show a window). A window shown behind the user's back (the order
// sheet made once a slow login ends, a box after a network answer, while the
// user has gone on in another program) comes up without the keyboard: what the
// user types stays where the user is typing. A program that has had no input
// yet (one just started) keeps the right its starter gave it.

namespace win {

namespace {

// X times wrap after 49 days: the later of two is the one less than half the
// clock ahead.
bool Later(uint32_t time, uint32_t than)
{
    return static_cast<int32_t>(time - than) > 0;
}

} // namespace

bool MayTakeForeground(uint32_t lastInput, uint32_t activeInput)
{
    return lastInput == 0 || activeInput == 0 || !Later(activeInput, lastInput);
}

namespace {

xcb_atom_t InternAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// One 32-bit value of a property; false when the window or the value is not
// there (the window may have gone meanwhile: the error is the reply's).
bool ReadWord(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t &value)
{
    if (window == XCB_WINDOW_NONE || property == XCB_ATOM_NONE)
        return false;
    xcb_generic_error_t *error = nullptr;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), &error);
    std::free(error);
    const bool read = reply && reply->type == type && reply->format == 32 && xcb_get_property_value_length(reply) >= 4;
    if (read)
        std::memcpy(&value, xcb_get_property_value(reply), sizeof value);
    std::free(reply);
    return read;
}

class ForegroundWatch : public QObject {
public:
    ForegroundWatch(xcb_connection_t *c, xcb_window_t root) : QObject(qApp), c_(c), root_(root)
    {
        activeWindow_ = InternAtom(c, "_NET_ACTIVE_WINDOW");
        userTime_ = InternAtom(c, "_NET_WM_USER_TIME");
        userTimeWindow_ = InternAtom(c, "_NET_WM_USER_TIME_WINDOW");
        pid_ = InternAtom(c, "_NET_WM_PID");
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The window system's own input, with its time; a key a program
            // posts to itself carries none.
            if (e->spontaneous()) {
                const auto time = static_cast<uint32_t>(static_cast<QInputEvent *>(e)->timestamp());
                if (time != 0 && (lastInput_ == 0 || Later(time, lastInput_)))
                    lastInput_ = time;
            }
            break;
        case QEvent::Show:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
                Decide(widget);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Before the window system maps the window: the toolkit reads the property
    // as it maps it, and gives a window with it set no claim on the keyboard.
    void Decide(QWidget *widget)
    {
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            return;
        QWindow *window = widget->windowHandle();
        if (!window)
            return;
        window->setProperty("_q_showWithoutActivating",
                            widget->testAttribute(Qt::WA_ShowWithoutActivating) || !MayShowActive());
    }

    bool MayShowActive() const
    {
        if (InMessageFromOtherProcess())
            return true;
        uint32_t active = 0;
        if (!ReadWord(c_, root_, activeWindow_, XCB_ATOM_WINDOW, active) || active == XCB_WINDOW_NONE)
            return true;
        uint32_t pid = 0;
        if (ReadWord(c_, active, pid_, XCB_ATOM_CARDINAL, pid) && pid == static_cast<uint32_t>(::getpid()))
            return true;
        // The toolkits keep the time on a window of its own, named on the window.
        uint32_t timeWindow = active;
        if (!ReadWord(c_, active, userTimeWindow_, XCB_ATOM_WINDOW, timeWindow) || timeWindow == XCB_WINDOW_NONE)
            timeWindow = active;
        uint32_t used = 0;
        if (!ReadWord(c_, timeWindow, userTime_, XCB_ATOM_CARDINAL, used))
            return true;
        return MayTakeForeground(lastInput_, used);
    }

    xcb_connection_t *c_;
    xcb_window_t root_;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
    xcb_atom_t userTime_ = XCB_ATOM_NONE;
    xcb_atom_t userTimeWindow_ = XCB_ATOM_NONE;
    xcb_atom_t pid_ = XCB_ATOM_NONE;
    uint32_t lastInput_ = 0;
};

} // namespace

void WatchForegroundRight()
{
    static QPointer<QObject> installed;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || installed)
        return;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem)
        return;
    installed = new ForegroundWatch(c, screens.data->root);
}

} // namespace win
