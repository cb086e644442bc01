#include "platform/forms/TPrintDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include <algorithm>

#include "platform/forms/WatchedDialog.h"
#include "platform/forms/WindowHost.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Path.h"
#include "platform/win/WindowSurface.h"

namespace win {

namespace {

// Shows the dialog on the default printer, or on the proposed file when the
// system has no printer; records the destination chosen.
bool AskDestination(const AnsiString &title, const std::string &proposed, HWND owner)
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    QPrinter printer(info, QPrinter::HighResolution);
    if (info.isNull())
        printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(MapPath(proposed)));
    WatchedDialog<QPrintDialog> dialog(new QPrintDialog(&printer, DialogParent(owner)));
    // The job is the whole document: no page range or selection.
    dialog->setOptions(QAbstractPrintDialog::PrintToFile);
    if (!title.IsEmpty())
        dialog->setWindowTitle(QtText(title.c_str()));
    // Wide enough to show the file's whole path, folder and name.
    dialog->setMinimumWidth(std::max(dialog->sizeHint().width(), dialog->fontMetrics().horizontalAdvance(printer.outputFileName()) + 260));
    if (dialog.Exec() != QDialog::Accepted)
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        SelectPrintFile(NativeToWinPath(printer.outputFileName().toStdString()));
    else
        SelectPrinter(GbkText(printer.printerName()));
    return true;
}

} // namespace

bool TPrintDialog::Execute()
{
    // A file chosen before and never printed goes no further.
    SelectPrintFile("");
    const std::string proposed = DefaultPrintFile();
    if (std::optional<DialogAnswer> answer = RecordedDialogAnswer({ClassName(), Title, proposed.c_str(), ""})) {
        if (answer->accepted)
            SelectPrintFile(answer->fileName.c_str());
        return answer->accepted;
    }
    if (!CanShowDialogs())
        return true;
    return AskDestination(Title, proposed, OwnerWindow());
}

} // namespace win
