#include "platform/forms/TextBox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/win/WindowSurface.h"

namespace win {
namespace {

bool TypesText(const QWidget *w)
{
    if (!w || !w->isEnabled())
        return false;
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QAbstractSpinBox *>(w))
        return !e->isReadOnly();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable();
    return false;
}

} // namespace

bool IsTextBox(HWND hwnd)
{
    QWidget *w = hwnd ? WindowWidget(hwnd) : nullptr;
    if (!w)
        return false;
    // A text part inside the window (the edit of a combo box, the viewport of a
    // rich edit) has the keyboard when the window does.
    QWidget *focus = qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::focusWidget() : nullptr;
    for (QWidget *f = focus; f; f = f->parentWidget()) {
        if (TypesText(f))
            return f == w || w->isAncestorOf(f) || f->isAncestorOf(w);
        if (f == w)
            break;
    }
    return TypesText(w) || TypesText(w->focusProxy());
}

} // namespace win
