#include "platform/forms/TCSpinEdit.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>

#include "platform/forms/WindowHost.h"

namespace win {
namespace {

// The whole number a text spells (a sign, then at most ten digits), if it does.
std::optional<long long> Number(const QString &text)
{
    const int first = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (text.size() == first || text.size() - first > 10)
        return std::nullopt;
    for (qsizetype i = first; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    return text.toLongLong();
}

// The spin edit is an edit with arrows: while the user types, any number stands
// in it, and leaving the field (or Enter) brings the number into the range. A
// plain spin box refuses the digit that takes the number past its maximum, so
// 1500 typed into a box of 0..1000 would leave 150.
class SpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    QLineEdit *Field() const { return lineEdit(); }
    QValidator::State validate(QString &text, int &pos) const override
    {
        const QValidator::State state = QSpinBox::validate(text, pos);
        if (state != QValidator::Invalid)
            return state;
        // A sign alone begins a number.
        return Number(text) || text == u"-" || text == u"+" ? QValidator::Intermediate : QValidator::Invalid;
    }
    void fixup(QString &text) const override
    {
        if (const std::optional<long long> n = Number(text))
            text = QString::number(std::clamp<long long>(*n, minimum(), maximum()));
        else
            QSpinBox::fixup(text);
    }
};

} // namespace

TCSpinEdit::TCSpinEdit(TComponent *Owner) : TWinControl(Owner) { SetBounds(0, 0, 121, 22); }

QWidget *TCSpinEdit::CreateWidget(QWidget *parent)
{
    auto *box = new SpinBox(parent);
    // A value the box takes from typing or from its arrows is taken as it is
    // shown: the text the user types stands (0289 stays 0289 while the field has
    // the keyboard), and the box settles it when the field is left.
    QObject::connect(box, &QSpinBox::valueChanged, Context(), [this](int v) {
        if (!applying_)
            Take(v);
    });
    // The text as the field shows it: the spin box reports only texts it takes
    // for a value, so a box emptied to type a number anew would answer with the
    // number it held.
    QObject::connect(box->Field(), &QLineEdit::textChanged, Context(),
                     [this](const QString &text) { caption_ = GbkText(text).c_str(); });
    // The box rewrites its text without a word when it settles a value (the
    // field left, Enter, an arrow): the text is read again then.
    QObject::connect(box, &QSpinBox::editingFinished, Context(), [this] { ReadShownText(); });
    return box;
}

void TCSpinEdit::CreateWnd()
{
    TWinControl::CreateWnd();
    Apply();
}

AnsiString TCSpinEdit::GetCaption() const
{
    return HandleAllocated() ? caption_ : AnsiString(std::to_string(value_).c_str());
}

int TCSpinEdit::GetValue() const
{
    // A number typed past the limits counts as the limit it will become when the
    // field is left.
    if (HandleAllocated())
        if (const std::optional<long long> n = Number(QString::fromLatin1(caption_.c_str())))
            return Checked(int(std::clamp<long long>(*n, INT_MIN, INT_MAX)));
    return value_;
}

int TCSpinEdit::Checked(int value) const
{
    return minValue_ == maxValue_ ? value : std::clamp(value, std::min(minValue_, maxValue_), maxValue_);
}

void TCSpinEdit::SetValue(int value)
{
    value = Checked(value);
    if (value == value_) {
        Apply();
        return;
    }
    value_ = value;
    Apply();
    if (OnChange)
        OnChange(this);
}

void TCSpinEdit::Take(int value)
{
    ReadShownText();
    value = Checked(value);
    if (value == value_)
        return;
    value_ = value;
    if (OnChange)
        OnChange(this);
}

void TCSpinEdit::ReadShownText()
{
    if (HandleAllocated())
        caption_ = GbkText(static_cast<SpinBox *>(Widget())->Field()->text()).c_str();
}

void TCSpinEdit::SetMinValue(int value)
{
    minValue_ = value;
    SetValue(value_);
}

void TCSpinEdit::SetMaxValue(int value)
{
    maxValue_ = value;
    SetValue(value_);
}

void TCSpinEdit::SetIncrement(int value)
{
    increment_ = value;
    Apply();
}

void TCSpinEdit::SetEditorEnabled(bool value)
{
    editorEnabled_ = value;
    Apply();
}

void TCSpinEdit::Apply()
{
    if (!HandleAllocated())
        return;
    auto *box = static_cast<SpinBox *>(Widget());
    applying_ = true;
    if (minValue_ == maxValue_)
        box->setRange(INT_MIN, INT_MAX);
    else
        box->setRange(std::min(minValue_, maxValue_), maxValue_);
    box->setSingleStep(increment_);
    box->setValue(value_);
    caption_ = GbkText(box->text()).c_str();
    // The text field refuses typing; the arrows still step the value.
    box->Field()->setReadOnly(!editorEnabled_);
    applying_ = false;
}

bool TCSpinEdit::StandardMenu(TPoint at) { return PopUpEditMenu(Widget(), at.x, at.y); }

} // namespace win
