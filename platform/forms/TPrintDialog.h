// The print dialog: chooses where the job goes, a system printer or a PDF file
// (its name and folder shown and changeable, a new file in the documents folder
// at first); the job then goes to the program's Printer. Without a display there
// is no one to ask and the dialog is accepted for the default destination.
// Recorded (TCommonDialog.h), it shows the proposed file as `initial`, and an
// answer's fileName, when not empty, is the file the job is printed to.
#pragma once

#include "platform/forms/TCommonDialog.h"

namespace win {

class TPrintDialog : public TCommonDialog {
public:
    explicit TPrintDialog(TComponent *Owner) : TCommonDialog(Owner) {}
    AnsiString ClassName() const override { return "TPrintDialog"; }

    bool Execute() override;
};

} // namespace win
