#include "platform/forms/TCSpinEdit.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/forms/WindowHost.h"

namespace win {

TCSpinEdit::TCSpinEdit(TComponent *Owner) : TWinControl(Owner) { SetBounds(0, 0, 121, 22); }

QWidget *TCSpinEdit::CreateWidget(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    QObject::connect(box, &QSpinBox::valueChanged, Context(), [this](int v) {
        if (!applying_)
            SetValue(v);
    });
    // The text as the field shows it: the spin box reports only texts it takes
    // for a value, so a box emptied to type a number anew would answer with the
    // number it held.
    if (auto *line = box->findChild<QLineEdit *>())
        QObject::connect(line, &QLineEdit::textChanged, Context(),
                         [this](const QString &text) { caption_ = GbkText(text).c_str(); });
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
    auto *box = static_cast<QSpinBox *>(Widget());
    applying_ = true;
    if (minValue_ == maxValue_)
        box->setRange(INT_MIN, INT_MAX);
    else
        box->setRange(std::min(minValue_, maxValue_), maxValue_);
    box->setSingleStep(increment_);
    box->setValue(value_);
    caption_ = GbkText(box->text()).c_str();
    // The text field refuses typing; the arrows still step the value.
    if (auto *line = box->findChild<QLineEdit *>())
        line->setReadOnly(!editorEnabled_);
    applying_ = false;
}

bool TCSpinEdit::StandardMenu(TPoint at) { return PopUpEditMenu(Widget(), at.x, at.y); }

} // namespace win
