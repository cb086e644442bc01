/*
 * Asks for a colour. While dialogs are recorded, the scripted answer is used and no window
 * appears. Otherwise a Qt colour dialog is shown over the owner's window, seeded with Color, and
 * Color changes only when the dialog is accepted.
 */
#include "platform/forms/TColorDialog.h"

#include <QApplication>
#include <QColorDialog>

#include <cstdio>

#include "platform/forms/WatchedDialog.h"
#include "platform/forms/WindowHost.h"
#include "platform/win/WindowSurface.h"

namespace win {

bool TColorDialog::Execute()
{
    COLORREF preset = ColorToRGB(Color);
    char initial[16];
    // The recorded description carries the preset as hex COLORREF: pure red, RGB(255,0,0), is
    // written "0x0000FF".
    std::snprintf(initial, sizeof initial, "0x%06X", static_cast<unsigned>(preset));
    if (std::optional<DialogAnswer> answer = RecordedDialogAnswer({ClassName(), Title, initial, ""})) {
        if (!answer->accepted)
            return false;
        Color = answer->color;
        return true;
    }
    // Without a screen to show on, the dialog counts as cancelled.
    if (!CanShowDialogs())
        return false;
    WatchedDialog<QColorDialog> dialog(
        new QColorDialog(QColor(GetRValue(preset), GetGValue(preset), GetBValue(preset)), DialogParent(OwnerWindow())));
    dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    if (!Title.IsEmpty())
        dialog->setWindowTitle(QtText(Title.c_str()));
    if (dialog.Exec() != QDialog::Accepted)
        return false;
    QColor chosen = dialog->selectedColor();
    // Only the red, green and blue parts are kept; alpha is dropped.
    Color = static_cast<TColor>(RGB(chosen.red(), chosen.green(), chosen.blue()));
    return true;
}

} // namespace win
