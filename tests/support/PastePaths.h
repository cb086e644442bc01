// The paste sweep of the edit boxes: what the clipboard may hold (nothing, an
// image only, a file list only, a short text, 10 MB of text) and the ways a
// person pastes (Ctrl+V, Shift+Insert, the middle button, the edit menu's 粘贴),
// sent to the toolkit's widgets as Qt delivers them.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>

#include <functional>
#include <string>

#include "tests/support/Person.h"
#include "tests/support/QtInput.h"

namespace testsupport {

enum class Clip { Empty, ImageOnly, FilesOnly, ShortText, HugeText };

inline const char *ClipName(Clip c)
{
    switch (c) {
    case Clip::Empty:
        return "empty clipboard";
    case Clip::ImageOnly:
        return "an image only";
    case Clip::FilesOnly:
        return "a file list only";
    case Clip::ShortText:
        return "a short text";
    default:
        return "10 MB of text";
    }
}

// The text of the short and the huge clipboard.
constexpr const char16_t *kShortClip = u"7";
inline const QString &HugeClip()
{
    static const QString text = QString(u'8').repeated(10 * 1024 * 1024);
    return text;
}

inline void FillClipboard(Clip c)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (c == Clip::Empty) {
        clipboard->clear();
        return;
    }
    auto *data = new QMimeData;
    switch (c) {
    case Clip::ImageOnly: {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        data->setImageData(image);
        break;
    }
    case Clip::FilesOnly:
        data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))});
        break;
    case Clip::ShortText:
        data->setText(QString::fromUtf16(kShortClip));
        break;
    default:
        data->setText(HugeClip());
        break;
    }
    clipboard->setMimeData(data);
}

enum class PastePath { CtrlV, ShiftInsert, MiddleButton, EditMenu };

inline const char *PathName(PastePath p)
{
    switch (p) {
    case PastePath::CtrlV:
        return "Ctrl+V";
    case PastePath::ShiftInsert:
        return "Shift+Insert";
    case PastePath::MiddleButton:
        return "middle button";
    default:
        return "edit menu";
    }
}

// An edit box under test: where its keys and its mouse input go, how its
// standard menu is asked for (returns at once or when the menu has closed).
struct EditUnderTest {
    QWidget *keys = nullptr;
    QWidget *mouse = nullptr;
    std::function<void()> askForMenu;
};

// The text the box shows.
inline QString ShownText(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit() ? combo->lineEdit()->text() : combo->currentText();
    if (auto *text = qobject_cast<QTextEdit *>(w))
        return text->toPlainText();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return plain->toPlainText();
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *inner = w->findChild<QLineEdit *>())
        return inner->text();
    return {};
}

inline void SendKey(QWidget *w, int key, Qt::KeyboardModifiers mods, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(w, &release);
    LetModifiersGo();
}


// Pastes by `path`; `pump` handles events until its condition holds. The edit
// menu's 粘贴 is chosen by a person inside whatever loop the menu runs.
inline void PasteBy(PastePath path, const EditUnderTest &edit, const std::function<bool(std::function<bool()>)> &pump)
{
    switch (path) {
    case PastePath::CtrlV:
        SendKey(edit.keys, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        break;
    case PastePath::ShiftInsert:
        SendKey(edit.keys, Qt::Key_Insert, Qt::ShiftModifier, QString());
        break;
    case PastePath::MiddleButton:
        ButtonClick(edit.mouse, edit.mouse->rect().center(), Qt::MiddleButton);
        break;
    case PastePath::EditMenu: {
        bool chosen = false;
        Person person([&chosen] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || chosen)
                return;
            chosen = true;
            for (QAction *action : menu->actions())
                if (action->text().contains(QString::fromUtf16(u"粘贴")))
                    action->trigger();
            menu->close();
        });
        edit.askForMenu();
        pump([&chosen] { return chosen && !QApplication::activePopupWidget(); });
        break;
    }
    }
}

} // namespace testsupport
