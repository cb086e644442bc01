/*
 * Backs a one-line edit control with a QLineEdit. Maximum length, password mode and read-only are
 * kept in fields and applied when the widget is made, or at once if it already exists. caption_
 * follows the widget's text, converted on each change, and OnChange fires for edits and for
 * ApplyCaption. For a password box, WndProc answers text queries from other processes with
 * nothing.
 */
#include "platform/forms/TEdit.h"

#include <QLineEdit>

#include "platform/forms/WindowHost.h"
#include "platform/win/Messages.h"

namespace win {
namespace {

// EM_GETLINE: a line of an edit box into the caller's buffer.
constexpr UINT kGetLine = 0x00C4;

} // namespace

TEdit::TEdit(TComponent *Owner) : TWinControl(Owner)
{
    SetBounds(0, 0, 121, 21);
    SetColor(clWindow);
}

QWidget *TEdit::CreateWidget(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    if (maxLength_ > 0)
        e->setMaxLength(maxLength_);
    e->setReadOnly(readOnly_);
    if (passwordChar_)
        e->setEchoMode(QLineEdit::Password);
    // applying_ keeps OnChange from firing here while ApplyCaption sets the text, since
    // ApplyCaption raises the event once itself.
    QObject::connect(e, &QLineEdit::textChanged, Context(), [this] {
        caption_ = GbkText(static_cast<QLineEdit *>(Widget())->text()).c_str();
        if (!applying_ && OnChange)
            OnChange(this);
    });
    return e;
}

void TEdit::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case kGetLine:
        // A password box keeps its text from every other process, as on
        // Windows: it answers with nothing.
        if (passwordChar_ && InMessageFromOtherProcess()) {
            // A buffer is written only when one is given and it has room for at least the
            // terminator.
            if (Message.Msg == WM_GETTEXT && Message.LParam && Message.WParam > 0)
                *reinterpret_cast<char *>(Message.LParam) = '\0';
            Message.Result = 0;
            return;
        }
        break;
    default:
        break;
    }
    TWinControl::WndProc(Message);
}

AnsiString TEdit::GetCaption() const { return caption_; }

// OnChange fires once after the text is set, but not while the window is still being created or
// before a handle exists.
void TEdit::ApplyCaption()
{
    applying_ = true;
    static_cast<QLineEdit *>(Widget())->setText(QtText(caption_.c_str()));
    applying_ = false;
    if (OnChange && HandleAllocated() && !CreatingWindow())
        OnChange(this);
}

void TEdit::SetMaxLength(int length)
{
    maxLength_ = length;
    // A length of 0 or less stores 0 but gives an existing widget a fixed limit instead of zero.
    if (HandleAllocated())
        static_cast<QLineEdit *>(Widget())->setMaxLength(length > 0 ? length : 32767);
}

void TEdit::SetPasswordChar(char c)
{
    passwordChar_ = c;
    if (HandleAllocated())
        static_cast<QLineEdit *>(Widget())->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void TEdit::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (HandleAllocated())
        static_cast<QLineEdit *>(Widget())->setReadOnly(readOnly);
}

void TEdit::SelectAll()
{
    static_cast<QLineEdit *>(Widget())->selectAll();
}

bool TEdit::StandardMenu(TPoint at) { return PopUpEditMenu(Widget(), at.x, at.y); }

} // namespace win
