// Input sent to a Qt widget as Qt delivers it, for tests that drive controls
// below the window-message layer.
#pragma once

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace testsupport {

// A button pressed and released at `local` in `widget`, as Qt delivers them.
inline void ButtonClick(QWidget *widget, QPoint local, Qt::MouseButton button)
{
    const QPointF global(widget->mapToGlobal(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// A left button pressed and released at `local` in `widget`.
inline void LeftClick(QWidget *widget, QPoint local) { ButtonClick(widget, local, Qt::LeftButton); }

// A right button pressed and released at `local` in `widget`, as Qt on X11
// delivers them: the press, the request for a menu, the release.
inline void RightClick(QWidget *widget, QPoint local)
{
    const QPointF global(widget->mapToGlobal(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QContextMenuEvent request(QContextMenuEvent::Mouse, local, global.toPoint());
    QCoreApplication::sendEvent(widget, &request);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// A key pressed and released in `widget`, without modifiers; `text` is the
// character it types, if any.
inline void KeyClick(QWidget *widget, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// The toolkit takes its keyboard state from the key presses it is sent, not from
// the releases: after a press with Shift, Ctrl or Alt that a test sent, a press
// without modifiers, to a widget of no window, lets them go again, as the
// keyboard's own release would, for the tests that follow.
inline void LetModifiersGo()
{
    QWidget scratch;
    QKeyEvent none(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    QCoreApplication::sendEvent(&scratch, &none);
}

} // namespace testsupport
