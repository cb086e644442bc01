/*
 * Shows a push button as a QPushButton whose clicks go through Click; a nonzero ModalResult is
 * handed to the root form before the usual click, and Enter and Escape reach the button through
 * AcceptDialogKey.
 */
#include "platform/forms/TButton.h"

#include <QPushButton>

#include "platform/forms/TForm.h"
#include "platform/forms/WindowHost.h"

namespace win {

TButton::TButton(TComponent *Owner) : TWinControl(Owner) { SetBounds(0, 0, 75, 25); }

QWidget *TButton::CreateWidget(QWidget *parent)
{
    auto *b = new QPushButton(parent);
    // Auto-default is off, so only Default and Cancel, tested in AcceptDialogKey, decide which
    // button Enter presses.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, Context(), [this] { Click(); });
    return b;
}

void TButton::ApplyCaption()
{
    std::string text = caption_.c_str();
    static_cast<QPushButton *>(Widget())->setText(QtText(text));
}

void TButton::Click()
{
    if (ModalResult != mrNone)
        if (auto *form = dynamic_cast<TForm *>(RootForm()))
            form->SetModalResult(ModalResult);
    TWinControl::Click();
}

bool TButton::AcceptDialogKey(WORD key, bool focused)
{
    // Enter clicks the Default button or the focused button; Escape clicks only a Cancel button.
    if ((key == VK_RETURN && (Default || focused)) || (key == VK_ESCAPE && Cancel)) {
        Click();
        return true;
    }
    return false;
}

} // namespace win
