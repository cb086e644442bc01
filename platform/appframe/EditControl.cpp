// The "Edit" window class and the rich edit classes: a one-line QLineEdit or a
// multi-line QPlainTextEdit (a QTextEdit for a rich edit, whose paragraphs may be
// centred), with the edit messages in the Windows text's byte positions (lines
// end with "\r\n"), the byte limit, and EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS and
// EN_MAXTEXT to the parent. A rich edit also formats its selection: character
// size, face and weight, and paragraph alignment.
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/appframe/CRichEditCtrl.h"
#include "platform/appframe/NativeControl.h"
#include "platform/appframe/StandardControls.h"
#include "platform/appframe/WindowCreation.h"
#include "platform/forms/EditPaste.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/Hooks.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Sound.h"
#include "platform/win/Text.h"

namespace win {

namespace {

// The limit of a new edit box, in bytes.
constexpr int kDefaultLimit = 30000;

std::string WithoutCR(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i] == '\r' ? '\n' : text[i]);
    }
    return out;
}

std::string WithCRLF(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

// A one-line edit that, after Qt has painted it, lets its window procedure
// paint over it: WM_PAINT and then WM_NCPAINT, with GetDC on the window giving
// a context on a transparent image of the box's size, drawn over the box. A
// window that handles neither leaves the image empty.
class LineEdit : public QLineEdit {
public:
    LineEdit(QWidget *parent, HWND hwnd) : QLineEdit(parent), hwnd_(hwnd) {}

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QLineEdit::paintEvent(e);
        if (!hwnd_ || painting_ || width() <= 0 || height() <= 0)
            return;
        auto image = std::make_shared<QImage>(size(), QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        painting_ = true;
        SetOverpaintImage(hwnd_, image);
        SendMessageA(hwnd_, WM_PAINT, 0, 0);
        SendMessageA(hwnd_, WM_NCPAINT, 1, 0);
        SetOverpaintImage(hwnd_, nullptr);
        painting_ = false;
        QPainter(this).drawImage(0, 0, *image);
    }

private:
    HWND hwnd_;
    bool painting_ = false;
};

// Gives the box's key presses to a test before the box takes them; one the
// test refuses goes no further. It belongs to the control's context, whose end
// (the window ended while the box takes input) takes it out of the box's way.
class KeyGate : public QObject {
public:
    KeyGate(QObject *context, QWidget *box, std::function<bool(const QKeyEvent &)> refuses)
        : QObject(context), refuses_(std::move(refuses))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        // The test may end the window, and this gate with it: it runs from a
        // copy of its own.
        const std::function<bool(const QKeyEvent &)> refuses = refuses_;
        return refuses(*static_cast<QKeyEvent *>(e));
    }

private:
    std::function<bool(const QKeyEvent &)> refuses_;
};

// A rich edit is the one whose text is a QTextEdit.
template <typename MultiLine>
class EditControlOf : public NativeControl {
    static constexpr bool kRich = std::is_same_v<MultiLine, QTextEdit>;

public:
    QWidget *CreateWidget(QWidget *parent, const CREATESTRUCTA &cs) override
    {
        auto style = static_cast<DWORD>(cs.style);
        bool frame = (style & WS_BORDER) || (cs.dwExStyle & WS_EX_CLIENTEDGE) || kRich;
        std::string text = cs.lpszName ? cs.lpszName : "";
        if ((style & ES_MULTILINE) || kRich) {
            multi_ = new MultiLine(parent);
            multi_->setReadOnly(style & ES_READONLY);
            // A read-only box has nothing of the user's to undo: the program's
            // own appends are not kept in an undo history.
            multi_->setUndoRedoEnabled(!(style & ES_READONLY));
            multi_->setLineWrapMode((style & ES_AUTOHSCROLL) && !kRich ? MultiLine::NoWrap : MultiLine::WidgetWidth);
            multi_->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
            multi_->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
            if (!frame)
                multi_->setFrameShape(QFrame::NoFrame);
            multi_->setPlainText(QtText(WithoutCR(text)));
            if constexpr (kRich)
                multi_->setAcceptRichText(false);
            QObject::connect(multi_, &MultiLine::textChanged, Context(), [this] { Changed(); });
            new KeyGate(Context(), multi_, [this](const QKeyEvent &k) { return RefusedAtLimit(k); });
            // The menu's position comes in the viewport's coordinates.
            AskForMenu(multi_, multi_->viewport());
            last_ = Text();
            return multi_;
        }
        line_ = new LineEdit(parent, hwnd);
        line_->setFrame(frame);
        line_->setReadOnly(style & ES_READONLY);
        if (style & ES_PASSWORD)
            line_->setEchoMode(QLineEdit::Password);
        Qt::Alignment align = (style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
        line_->setAlignment(align | Qt::AlignVCenter);
        line_->setText(QtText(text));
        QObject::connect(line_, &QLineEdit::textChanged, Context(), [this] { Changed(); });
        new KeyGate(Context(), line_, [this](const QKeyEvent &k) { return RefusedAtLimit(k); });
        AskForMenu(line_, line_);
        last_ = Text();
        return line_;
    }

    std::string Text() const override
    {
        if (line_)
            return GbkText(line_->text());
        if (multi_)
            return WithCRLF(GbkText(multi_->toPlainText()));
        return title_;
    }

    void SetText(const std::string &text) override
    {
        Programmatic p(this);
        if (line_) {
            line_->setText(QtText(text));
        } else if (multi_) {
            multi_->setPlainText(QtText(WithoutCR(text)));
            // A new text starts plain: a rich edit would otherwise give it the
            // look of the old text's first character.
            if constexpr (kRich) {
                QTextCursor all(multi_->document());
                all.select(QTextCursor::Document);
                all.setCharFormat(QTextCharFormat());
                all.setBlockFormat(QTextBlockFormat());
                multi_->setCurrentCharFormat(QTextCharFormat());
            }
        }
    }

    LRESULT DialogCode(WPARAM key) const override
    {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multi_ && key == VK_RETURN && (Style() & ES_WANTRETURN) && !multi_->isReadOnly())
            code |= DLGC_WANTALLKEYS;
        return code;
    }

    UINT CtlColorMessage() const override
    {
        bool readOnly = line_ ? line_->isReadOnly() : multi_ && multi_->isReadOnly();
        return readOnly || (Style() & WS_DISABLED) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    }

    void FocusChanged(bool gained) override { Notify(gained ? EN_SETFOCUS : EN_KILLFOCUS); }

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
        case EM_GETLINE:
            // A password box keeps its text from every other process, as on
            // Windows: it answers with nothing.
            if (line_ && line_->echoMode() == QLineEdit::Password && InMessageFromOtherProcess()) {
                if (msg != WM_GETTEXTLENGTH && lParam && wParam > 0)
                    *reinterpret_cast<char *>(lParam) = '\0';
                return 0;
            }
            return NativeControl::WndProc(msg, wParam, lParam);
        case EM_SETSEL:
            SetSelection(static_cast<int>(static_cast<intptr_t>(wParam)), static_cast<int>(lParam));
            return 0;
        case EM_GETSEL: {
            int start = 0;
            int end = 0;
            Selection(start, end);
            if (wParam)
                *reinterpret_cast<DWORD *>(wParam) = static_cast<DWORD>(start);
            if (lParam)
                *reinterpret_cast<DWORD *>(lParam) = static_cast<DWORD>(end);
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end)));
        }
        case EM_REPLACESEL: {
            Programmatic p(this);
            ReplaceSelection(lParam ? reinterpret_cast<const char *>(lParam) : "");
            return 0;
        }
        case EM_LIMITTEXT:
            limit_ = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
            return 0;
        case EM_GETLIMITTEXT:
            return limit_;
        case EM_SETREADONLY:
            if (line_)
                line_->setReadOnly(wParam != 0);
            if (multi_) {
                multi_->setReadOnly(wParam != 0);
                multi_->setUndoRedoEnabled(wParam == 0);
            }
            SetStyleBits(wParam ? (Style() | ES_READONLY) : (Style() & ~ES_READONLY));
            return TRUE;
        case EM_SETPASSWORDCHAR:
            if (line_)
                line_->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
            return 0;
        case EM_GETMODIFY:
            return modified_;
        case EM_SETMODIFY:
            modified_ = wParam != 0;
            return 0;
        case EM_LINESCROLL:
            if (multi_) {
                QScrollBar *bar = multi_->verticalScrollBar();
                // A rich edit scrolls in pixels, a plain one in lines.
                int step = 1;
                if constexpr (kRich)
                    step = multi_->fontMetrics().lineSpacing();
                bar->setValue(bar->value() + step * static_cast<int>(lParam));
                return TRUE;
            }
            return FALSE;
        case EM_SCROLLCARET:
            // A one-line box keeps its caret in view by itself.
            if (multi_)
                multi_->ensureCursorVisible();
            return TRUE;
        case EM_GETLINECOUNT:
            return multi_ ? multi_->document()->blockCount() : 1;
        case EM_GETFIRSTVISIBLELINE:
            if (!multi_)
                return 0;
            if constexpr (kRich)
                return multi_->cursorForPosition(QPoint(0, 0)).blockNumber();
            else
                return multi_->verticalScrollBar()->value();
        case EM_SETCHARFORMAT:
            return kRich && multi_ && lParam ? SetCharFormat(*reinterpret_cast<const CHARFORMATA *>(lParam)) : FALSE;
        case EM_SETPARAFORMAT:
            return kRich && multi_ && lParam ? SetParaFormat(*reinterpret_cast<const PARAFORMAT *>(lParam)) : FALSE;
        case EM_SETMARGINS:
            SetMargins(wParam, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
            return 0;
        case EM_GETMARGINS:
            return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(leftMargin_), static_cast<WORD>(rightMargin_)));
        case EM_SETCUEBANNER:
            // The cue of a one-line box, shown in grey while it is empty.
            if (!line_)
                return FALSE;
            line_->setPlaceholderText(lParam ? QtText(reinterpret_cast<LPCSTR>(lParam)) : QString());
            return TRUE;
        case WM_COPY:
            if (line_)
                line_->copy();
            else if (multi_)
                multi_->copy();
            return 0;
        case WM_CONTEXTMENU:
            // A disabled box takes no mouse input: the click is its parent's,
            // and so is the menu.
            if (QWidget *box = line_ ? static_cast<QWidget *>(line_) : multi_; box && !box->isEnabled()) {
                if (HWND parent = GetParent(hwnd))
                    SendMessageA(parent, WM_CONTEXTMENU, static_cast<WPARAM>(parent), lParam);
                return 0;
            }
            ShowStandardMenu(lParam);
            return 0;
        default:
            return NativeControl::WndProc(msg, wParam, lParam);
        }
    }

private:
    // A right click (or the menu key) on the box becomes WM_CONTEXTMENU at the
    // screen position, so that the program's handler can offer its own menu;
    // the box's own menu comes only from the default handling.
    void AskForMenu(QWidget *widget, QWidget *origin)
    {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(widget, &QWidget::customContextMenuRequested, Context(), [this, origin](const QPoint &pos) {
            const QPoint at = origin->mapToGlobal(pos);
            SendMessageA(hwnd, WM_CONTEXTMENU, static_cast<WPARAM>(hwnd),
                         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(at.x()), static_cast<WORD>(at.y()))));
        });
    }

    // The box's own menu (undo, cut, copy, paste, delete, select all) at the
    // screen position; for the keyboard's request (-1) at the caret of a
    // multi-line box, in the middle of a one-line one.
    void ShowStandardMenu(LPARAM lParam)
    {
        QWidget *widget = line_ ? static_cast<QWidget *>(line_) : multi_;
        if (!widget)
            return;
        // The menu is the box's child: a box that ends while its menu is open
        // (its window closed by a timer, a socket notice or the menu's own
        // command) takes the menu with it, and what is left here is a pointer
        // that knows it.
        QPointer<QMenu> menu(line_ ? line_->createStandardContextMenu() : multi_->createStandardContextMenu());
        GuardMenuPaste(menu, widget);
        // The box takes the focus for its menu, whose commands act on it.
        if (!widget->hasFocus())
            widget->setFocus(Qt::PopupFocusReason);
        QPoint at(static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam))),
                  static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam))));
        if (static_cast<DWORD>(lParam) == 0xFFFFFFFF)
            at = line_ ? line_->mapToGlobal(line_->rect().center())
                       : multi_->viewport()->mapToGlobal(multi_->cursorRect().center());
        // The menu ends with its window, as a Windows menu does with its owner.
        MenuMode mode(hwnd, [menu] {
            if (menu)
                menu->close();
        });
        {
            ModalLoopScope loopScope;
            menu->exec(at);
        }
        delete menu.data();
    }

    // The selection's characters take the size (twentieths of a point), face and
    // weight the mask names.
    BOOL SetCharFormat(const CHARFORMATA &cf)
    {
        Programmatic p(this);
        QTextCharFormat format;
        if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0)
            format.setFontPointSize(cf.yHeight / 20.0);
        if (cf.dwMask & CFM_FACE) {
            std::string face(cf.szFaceName, strnlen(cf.szFaceName, sizeof cf.szFaceName));
            format.setFontFamilies(QStringList{QtText(face)});
        }
        if (cf.dwMask & CFM_BOLD)
            format.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
        QTextCursor c = multi_->textCursor();
        c.mergeCharFormat(format);
        return TRUE;
    }

    // The paragraphs the selection touches take the alignment.
    BOOL SetParaFormat(const PARAFORMAT &pf)
    {
        if (!(pf.dwMask & PFM_ALIGNMENT))
            return TRUE;
        Programmatic p(this);
        QTextBlockFormat format;
        format.setAlignment(pf.wAlignment == PFA_CENTER ? Qt::AlignHCenter
                            : pf.wAlignment == PFA_RIGHT ? Qt::AlignRight
                                                         : Qt::AlignLeft);
        QTextCursor c = multi_->textCursor();
        c.mergeBlockFormat(format);
        return TRUE;
    }

    void SetMargins(WPARAM which, int left, int right)
    {
        if (which & EC_LEFTMARGIN)
            leftMargin_ = left;
        if (which & EC_RIGHTMARGIN)
            rightMargin_ = right;
        // The margins of a one-line box; a multi-line one keeps its own.
        if (line_)
            line_->setTextMargins(leftMargin_, 0, rightMargin_, 0);
    }

    // Byte offsets of the Windows text and positions in the widget's text. A
    // multi-line box is walked block by block from its start, up to the offset
    // or position asked for, so that what it costs is in proportion to that
    // offset, not to the whole text: cutting the head of a long transcript
    // costs what it cuts.
    int ToQt(int offset) const
    {
        if (!multi_)
            return QtPosition(Text(), offset);
        if (offset <= 0)
            return 0;
        size_t left = static_cast<size_t>(offset);
        QTextBlock block = multi_->document()->firstBlock();
        for (;;) {
            const QString line = block.text();
            const std::string bytes = GbkText(line);
            if (left <= bytes.size())
                return block.position() + QtPosition(bytes, static_cast<int>(left));
            const QTextBlock next = block.next();
            // An offset inside a line's "\r\n", or past the end, is that line's end.
            if (!next.isValid() || left - bytes.size() < 2)
                return block.position() + static_cast<int>(line.size());
            left -= bytes.size() + 2;
            block = next;
        }
    }

    int FromQt(int pos) const
    {
        if (!multi_)
            return GbkPosition(line_->text(), pos);
        int offset = 0;
        for (QTextBlock block = multi_->document()->firstBlock(); block.isValid(); block = block.next()) {
            const QString line = block.text();
            if (pos <= block.position() + line.size() || !block.next().isValid())
                return offset + GbkPosition(line, pos - block.position());
            offset += static_cast<int>(GbkText(line).size()) + 2;
        }
        return offset;
    }

    void Selection(int &start, int &end) const
    {
        if (line_) {
            int s = line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
            int e = line_->hasSelectedText() ? s + static_cast<int>(line_->selectedText().size()) : s;
            start = FromQt(s);
            end = FromQt(e);
        } else if (multi_) {
            QTextCursor c = multi_->textCursor();
            start = FromQt(c.selectionStart());
            end = FromQt(c.selectionEnd());
        }
    }

    void SetSelection(int start, int end)
    {
        // -1 as the start puts the caret at the end without a selection, which
        // is how the transcripts append: done without reading the whole text,
        // so that appending to a long transcript stays cheap.
        if (start < 0) {
            if (line_) {
                line_->deselect();
                line_->end(false);
            } else if (multi_) {
                QTextCursor c = multi_->textCursor();
                c.movePosition(QTextCursor::End);
                multi_->setTextCursor(c);
            }
            return;
        }
        if (multi_) {
            // Offsets past the end are the end; -1 as the end is the end.
            QTextCursor c = multi_->textCursor();
            c.setPosition(ToQt(start));
            if (end < 0)
                c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            else
                c.setPosition(ToQt(end), QTextCursor::KeepAnchor);
            multi_->setTextCursor(c);
            return;
        }
        if (!line_)
            return;
        int length = static_cast<int>(Text().size());
        if (end < 0 || end > length) {
            end = length;
        }
        start = std::min(start, length);
        int qs = ToQt(start);
        int qe = ToQt(end);
        line_->setSelection(qs, qe - qs);
        if (qs == qe)
            line_->setCursorPosition(qs);
    }

    void ReplaceSelection(const std::string &text)
    {
        if (line_) {
            line_->insert(QtText(text));
        } else if (multi_) {
            QTextCursor c = multi_->textCursor();
            c.insertText(QtText(WithoutCR(text)));
            multi_->setTextCursor(c);
        }
    }

    void Changed()
    {
        // The program's own text in a read-only box: no typing to hold back, so
        // the whole text is not read again for each piece appended.
        bool readOnly = line_ ? line_->isReadOnly() : multi_ && multi_->isReadOnly();
        if (programmatic_ && readOnly) {
            lastStale_ = true;
            modified_ = true;
            Notify(EN_UPDATE);
            Notify(EN_CHANGE);
            return;
        }
        if (!programmatic_ && !restoring_ && KeepOutWhatGbkCannotHold() && !lastStale_ && Text() == last_)
            return;
        std::string text = Text();
        if (lastStale_ && !programmatic_) {
            // The text before this typing is unknown: nothing to restore to.
            lastStale_ = false;
            last_ = text;
        }
        if (static_cast<int>(text.size()) > limit_ && text.size() > last_.size() && !programmatic_) {
            // Typing or a paste past the limit keeps what fits of what came in,
            // as Windows does: nothing of a key, the head of a paste.
            restoring_ = true;
            KeepWhatFits();
            restoring_ = false;
            text = Text();
            Notify(EN_MAXTEXT);
            if (text == last_)
                return;
        }
        if (restoring_)
            return;
        last_ = text;
        modified_ = true;
        Notify(EN_UPDATE);
        Notify(EN_CHANGE);
    }

    // A character typed into a full box is refused before the box takes it,
    // with the beep and the EN_MAXTEXT of an edit box at its limit: keys typed
    // on at the limit cost nothing each, where taking them in and putting the
    // text back cost the whole text's layout per key. A key that replaces a
    // selection, or comes while the text before it is unknown, takes the
    // ordinary way (Changed keeps what fits).
    bool RefusedAtLimit(const QKeyEvent &k)
    {
        const QString typed = k.text();
        if (typed.isEmpty() || programmatic_ || restoring_ || lastStale_ ||
            (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        const bool readOnly = line_ ? line_->isReadOnly() : multi_ && multi_->isReadOnly();
        const bool selection = line_ ? line_->hasSelectedText() : multi_ && multi_->textCursor().hasSelection();
        if (readOnly || selection)
            return false;
        size_t breaks = 0;
        for (QChar c : typed) {
            if (c == u'\r' || c == u'\n') {
                if (!multi_)
                    return false; // a one-line box takes no line break
                ++breaks;
            } else if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                return false; // an editing key, not a character
            }
        }
        // A line break is "\r\n" in the box's text.
        const size_t bytes = GbkText(typed).size() + breaks;
        if (last_.size() + bytes <= static_cast<size_t>(limit_))
            return false;
        MessageBeep(MB_OK);
        Notify(EN_MAXTEXT);
        return true;
    }

    // What the user just put in: the widget's text `now` against last_, the
    // text before, as the lengths of the common head and tail.
    void AddedPart(const QString &now, qsizetype &head, qsizetype &tail) const
    {
        const QString before = QtText(multi_ ? WithoutCR(last_) : last_);
        head = 0;
        while (head < now.size() && head < before.size() && now[head] == before[head])
            ++head;
        tail = 0;
        while (tail < now.size() - head && tail < before.size() - head &&
               now[now.size() - 1 - tail] == before[before.size() - 1 - tail])
            ++tail;
    }

    // Puts the text in the box with the caret at `caret`, as a correction of
    // what the user typed or pasted.
    void PutBack(const QString &text, int caret)
    {
        if (line_) {
            line_->setText(text);
            line_->setCursorPosition(caret);
        } else {
            multi_->setPlainText(text);
            QTextCursor c = multi_->textCursor();
            c.setPosition(caret);
            multi_->setTextCursor(c);
        }
    }

    // The program's text is GBK: a character it cannot hold (an emoji, "ñ",
    // "ß", "¥") would reach it as '?', so what the user types, pastes or drops
    // keeps such characters out, with a beep. True when some were kept out.
    bool KeepOutWhatGbkCannotHold()
    {
        const QString now = line_ ? line_->text() : multi_->toPlainText();
        qsizetype head = 0, tail = 0;
        if (!lastStale_)
            AddedPart(now, head, tail);
        QString kept;
        bool dropped = false;
        for (qsizetype i = head; i < now.size() - tail; ++i) {
            if (GbkHolds(now[i].unicode()))
                kept += now[i];
            else
                dropped = true;
        }
        if (!dropped)
            return false;
        restoring_ = true;
        PutBack(now.left(head) + kept + now.right(tail), static_cast<int>(head + kept.size()));
        restoring_ = false;
        MessageBeep(MB_OK);
        return true;
    }

    // Cuts what the user just put in (the widget's text against last_) to the
    // whole characters that fit the limit, with the caret after them.
    void KeepWhatFits()
    {
        const bool multi = multi_ != nullptr;
        const QString now = line_ ? line_->text() : multi_->toPlainText();
        qsizetype head = 0, tail = 0;
        AddedPart(now, head, tail);
        const QString added = now.mid(head, now.size() - head - tail);
        const QString kept = now.left(head) + now.right(tail);
        // Bytes as the Windows text counts them: a line break is "\r\n".
        auto bytes = [multi](const QString &part) {
            return GbkText(part).size() + (multi ? static_cast<size_t>(part.count(QChar(u'\n'))) : 0);
        };
        const size_t room = static_cast<size_t>(limit_) - std::min<size_t>(bytes(kept), static_cast<size_t>(limit_));
        // The longest head of what was added that fits, never half a pair.
        qsizetype lo = 0, hi = added.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (bytes(added.left(mid)) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        if (lo > 0 && lo < added.size() && added[lo - 1].isHighSurrogate())
            --lo;
        PutBack(now.left(head) + added.left(lo) + now.right(tail), static_cast<int>(head + lo));
    }

    // The program's own text (WM_SETTEXT, EM_REPLACESEL) passes the limit, which
    // holds back typing only; appended transcripts lose nothing.
    struct Programmatic {
        explicit Programmatic(EditControlOf *c) : c_(c), saved_(c->programmatic_) { c_->programmatic_ = true; }
        ~Programmatic() { c_->programmatic_ = saved_; }
        EditControlOf *c_;
        bool saved_;
    };

    QLineEdit *line_ = nullptr;
    MultiLine *multi_ = nullptr;
    std::string last_;
    int limit_ = kDefaultLimit;
    bool modified_ = false;
    bool restoring_ = false;
    bool programmatic_ = false;
    int leftMargin_ = 0;
    int rightMargin_ = 0;
    bool lastStale_ = false;
};

using EditControl = EditControlOf<QPlainTextEdit>;
using RichEditControl = EditControlOf<QTextEdit>;

} // namespace

void RegisterEditControl()
{
    RegisterWidgetClass("Edit", NativeControlProc<EditControl>, CS_DBLCLKS);
    RegisterWidgetClass("RichEdit20A", NativeControlProc<RichEditControl>, CS_DBLCLKS);
    RegisterWidgetClass("RICHEDIT", NativeControlProc<RichEditControl>, CS_DBLCLKS);
}

} // namespace win
