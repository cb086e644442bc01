#include "platform/forms/EditPaste.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>

#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Sound.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSurface.h"

namespace win {

namespace {

// What a multi-line or rich edit without a limit of its own holds at most: the
// default limit of a Windows rich edit, in characters.
constexpr qsizetype kDefaultMultiLineLimit = 32767;

// EM_GETLIMITTEXT, which the framework's edit windows answer.
constexpr UINT kGetLimitText = 0x00D5;

// The box a paste goes into: a one-line edit, or a multi-line one.
struct EditBox {
    QLineEdit *line = nullptr;
    QTextEdit *rich = nullptr;
    QPlainTextEdit *plain = nullptr;
    QWidget *widget() const
    {
        return line ? static_cast<QWidget *>(line) : rich ? static_cast<QWidget *>(rich) : plain;
    }
};

EditBox EditOf(QWidget *widget)
{
    EditBox box;
    if (!widget)
        return box;
    if ((box.line = qobject_cast<QLineEdit *>(widget)))
        return box;
    if ((box.rich = qobject_cast<QTextEdit *>(widget)) || (box.plain = qobject_cast<QPlainTextEdit *>(widget)))
        return box;
    // The text area of a multi-line edit takes its mouse input.
    if (QWidget *area = widget->parentWidget()) {
        if (auto *rich = qobject_cast<QTextEdit *>(area); rich && rich->viewport() == widget)
            box.rich = rich;
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(area); plain && plain->viewport() == widget)
            box.plain = plain;
        if (box.rich || box.plain)
            return box;
    }
    // An editable combo box or a spin box types into the one-line edit it holds.
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        box.line = combo->lineEdit();
        return box;
    }
    if (qobject_cast<QAbstractSpinBox *>(widget))
        box.line = widget->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    return box;
}

bool Editable(const EditBox &box)
{
    QWidget *w = box.widget();
    if (!w || !w->isEnabled())
        return false;
    if (box.line) {
        if (box.line->isReadOnly())
            return false;
        auto *spin = qobject_cast<QAbstractSpinBox *>(box.line->parentWidget());
        return !spin || !spin->isReadOnly();
    }
    return !(box.rich ? box.rich->isReadOnly() : box.plain->isReadOnly());
}

// The plain text the clipboard (or the selection) holds; a null text when it
// holds none. Only a text format counts: the toolkit would read a file list as
// its names, which a Windows edit never pastes.
QString ClipboardText(QClipboard::Mode mode)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || (mode == QClipboard::Selection && !clipboard->supportsSelection()))
        return {};
    // The data may go while it is asked (another program takes the clipboard).
    QPointer<const QMimeData> data = clipboard->mimeData(mode);
    if (!data)
        return {};
    const bool text = data->hasFormat(QStringLiteral("text/plain")) ||
                      data->hasFormat(QStringLiteral("text/plain;charset=utf-8"));
    if (!text || !data)
        return {};
    return data->text();
}

// How many characters of a paste the box may take in. A one-line edit keeps
// its maximum length; a window with a byte limit of its own (EM_LIMITTEXT) is
// handed one character more than its limit, so that it cuts the paste to its
// bytes itself and tells its parent; any other box keeps a rich edit's limit.
qsizetype Room(const EditBox &box)
{
    qsizetype room = 0;
    if (box.line) {
        const qsizetype kept = box.line->text().size() - box.line->selectedText().size();
        room = box.line->maxLength() - kept;
    } else {
        const QTextDocument *doc = box.rich ? box.rich->document() : box.plain->document();
        const QTextCursor caret = box.rich ? box.rich->textCursor() : box.plain->textCursor();
        const qsizetype kept = (doc->characterCount() - 1) - (caret.selectionEnd() - caret.selectionStart());
        room = kDefaultMultiLineLimit - kept;
    }
    if (const HWND hwnd = WindowOfWidget(box.widget()); hwnd && IsWindow(hwnd)) {
        const LRESULT limit = SendMessageA(hwnd, kGetLimitText, 0, 0);
        if (limit > 0)
            room = box.line ? std::min<qsizetype>(room, limit + 1) : static_cast<qsizetype>(limit) + 1;
    }
    return std::max<qsizetype>(room, 0);
}

// The head of `text` that is at most `room` characters, never half a pair.
QString Head(const QString &text, qsizetype room)
{
    if (text.size() <= room)
        return text;
    if (room > 0 && text[room - 1].isHighSurrogate())
        --room;
    return text.left(room);
}

bool HoldsEdit(QWidget *widget)
{
    return qobject_cast<QLineEdit *>(widget) || qobject_cast<QTextEdit *>(widget) ||
           qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget) ||
           qobject_cast<QComboBox *>(widget);
}

// The programs keep their text in GBK: a character it cannot hold (an emoji,
// "ñ", "ß", "¥") would reach the program as '?'. What `text` holds of GBK's
// characters; `dropped` tells whether any were left out.
QString WhatGbkHolds(const QString &text, bool &dropped)
{
    QString kept;
    dropped = false;
    for (QChar c : text) {
        if (GbkHolds(c.unicode()))
            kept += c;
        else
            dropped = true;
    }
    return kept;
}

// A key, an input method's text or a drop brings characters GBK cannot hold
// into an edit box the user may change: they stay out, with a beep, and the
// rest goes in. True when the event was handled here.
bool KeepOutWhatGbkCannotHold(QWidget *watched, QEvent *e)
{
    const EditBox box = EditOf(watched);
    if (!box.widget() || !Editable(box))
        return false;
    bool dropped = false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(e);
        const QString kept = WhatGbkHolds(key->text(), dropped);
        if (!dropped)
            return false;
        if (!kept.isEmpty()) {
            QKeyEvent rest(QEvent::KeyPress, key->key(), key->modifiers(), kept, key->isAutoRepeat());
            QCoreApplication::sendEvent(watched, &rest);
        }
        break;
    }
    case QEvent::InputMethod: {
        auto *input = static_cast<QInputMethodEvent *>(e);
        const QString kept = WhatGbkHolds(input->commitString(), dropped);
        if (!dropped)
            return false;
        QInputMethodEvent rest(input->preeditString(), input->attributes());
        rest.setCommitString(kept, input->replacementStart(), input->replacementLength());
        QCoreApplication::sendEvent(watched, &rest);
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(e);
        const QMimeData *data = drop->mimeData();
        if (!data || !data->hasText())
            return false;
        const QString kept = WhatGbkHolds(data->text(), dropped);
        if (!dropped)
            return false;
        QMimeData rest;
        rest.setText(kept);
        QDropEvent copy(drop->position(), drop->possibleActions(), &rest, drop->buttons(), drop->modifiers());
        copy.setDropAction(drop->dropAction());
        if (!kept.isEmpty())
            QCoreApplication::sendEvent(watched, &copy);
        drop->setDropAction(copy.dropAction());
        drop->setAccepted(copy.isAccepted());
        break;
    }
    default:
        return false;
    }
    MessageBeep(MB_OK);
    return true;
}

// A list combo box (no edit) takes a typed character as a Windows one does:
// it selects the next item that begins with it, after the one selected,
// going round. The toolkit's own search joins the characters typed within a
// moment into one text, so that keys typed quickly in a row (a form filled
// by keys, held keys handed on after a wait) found no item and chose nothing.
bool SelectByFirstCharacter(QComboBox *combo, const QKeyEvent *key)
{
    if (!combo || combo->isEditable() || !combo->isEnabled() || key->text().size() != 1 ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar typed = key->text().front().toCaseFolded();
    if (!typed.isPrint())
        return false;
    const int count = combo->count();
    for (int step = 1; step <= count; ++step) {
        const int i = (std::max(combo->currentIndex(), -1) + step) % count;
        const QString item = combo->itemText(i);
        if (item.isEmpty() || item.front().toCaseFolded() != typed)
            continue;
        combo->setCurrentIndex(i);
        return true;
    }
    return true;
}

class PasteGuard : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent *>(e)->matches(QKeySequence::Paste))
                return PasteIntoEdit(static_cast<QWidget *>(watched), QClipboard::Clipboard);
            if (SelectByFirstCharacter(qobject_cast<QComboBox *>(watched), static_cast<QKeyEvent *>(e)))
                return true;
            return KeepOutWhatGbkCannotHold(static_cast<QWidget *>(watched), e);
        case QEvent::InputMethod:
        case QEvent::Drop:
            return KeepOutWhatGbkCannotHold(static_cast<QWidget *>(watched), e);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(e)->button() != Qt::MiddleButton)
                return false;
            // The selection goes in as the button is let go.
            if (e->type() != QEvent::MouseButtonRelease)
                return EditOf(static_cast<QWidget *>(watched)).widget() != nullptr;
            return PasteIntoEdit(static_cast<QWidget *>(watched), QClipboard::Selection);
        case QEvent::ChildPolished:
            // An edit made later (a combo box made editable) is guarded too.
            if (!HoldsEdit(static_cast<QWidget *>(watched)))
                return false;
            if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(e)->child()))
                GuardPaste(child);
            return false;
        default:
            return false;
        }
    }
};

PasteGuard *Guard()
{
    static auto *guard = new PasteGuard;
    return guard;
}

void Install(QWidget *widget)
{
    static const char *const kGuarded = "lumoPasteGuarded";
    if (widget->property(kGuarded).toBool())
        return;
    widget->setProperty(kGuarded, true);
    widget->installEventFilter(Guard());
}

} // namespace

bool PasteIntoEdit(QWidget *widget, QClipboard::Mode mode)
{
    const EditBox box = EditOf(widget);
    if (!box.widget())
        return false;
    if (!Editable(box))
        return true;
    QString text = ClipboardText(mode);
    if (text.isEmpty())
        return true;
    if (box.line) {
        // A one-line edit takes the first line of a text, as on Windows.
        const auto end = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
        text.truncate(end - text.cbegin());
    }
    bool dropped = false;
    text = WhatGbkHolds(Head(text, Room(box)), dropped);
    if (dropped)
        MessageBeep(MB_OK);
    if (text.isEmpty())
        return true;
    if (box.line) {
        box.line->insert(text);
    } else if (box.rich) {
        box.rich->insertPlainText(text);
        box.rich->ensureCursorVisible();
    } else {
        box.plain->insertPlainText(text);
        box.plain->ensureCursorVisible();
    }
    return true;
}

void GuardPaste(QWidget *widget)
{
    if (!widget)
        return;
    QList<QWidget *> inside = widget->findChildren<QWidget *>();
    inside.prepend(widget);
    for (QWidget *w : inside) {
        if (HoldsEdit(w)) {
            Install(w);
        } else if (QWidget *area = w->parentWidget()) {
            if (auto *rich = qobject_cast<QTextEdit *>(area); rich && rich->viewport() == w)
                Install(w);
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(area); plain && plain->viewport() == w)
                Install(w);
        }
    }
}

void GuardMenuPaste(QMenu *menu, QWidget *edit)
{
    const EditBox box = EditOf(edit);
    if (!menu || !box.widget())
        return;
    QPointer<QWidget> target = box.widget();
    for (QAction *action : menu->actions()) {
        // The one-line edit's paste item is known by its connection, the
        // multi-line ones' by its name.
        bool paste = false;
        if (box.line)
            paste = QObject::disconnect(action, SIGNAL(triggered()), box.line, SLOT(paste())) ||
                    QObject::disconnect(action, &QAction::triggered, box.line, &QLineEdit::paste);
        else if (action->objectName() == QStringLiteral("edit-paste"))
            paste = QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        if (!paste)
            continue;
        action->setEnabled(Editable(box) && !ClipboardText(QClipboard::Clipboard).isEmpty());
        QObject::connect(action, &QAction::triggered, menu, [target] {
            if (target)
                PasteIntoEdit(target, QClipboard::Clipboard);
        });
    }
}

} // namespace win
