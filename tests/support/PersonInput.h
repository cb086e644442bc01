// Input as a person gives it: through the window system's input path, which
// drops what a modal window blocks (unlike an event sent to a widget). Tests
// that use it link Qt6::Test.
#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

// A left click in the middle of `w`.
inline void ClickAsAPerson(QWidget *w)
{
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      w->mapTo(w->window(), w->rect().center()));
}

} // namespace testsupport
