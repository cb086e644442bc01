#include "platform/appframe/CPrintDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include <algorithm>
#include <string>

#include "platform/appframe/CWinApp.h"
#include "platform/appframe/CWnd.h"
#include "platform/forms/TCommonDialog.h"
#include "platform/forms/WatchedDialog.h"
#include "platform/forms/WindowHost.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Path.h"
#include "platform/win/WindowSurface.h"

namespace win {

namespace {

constexpr WORD kUnknownLastPage = 0xFFFF;

} // namespace

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd *pParentWnd) : m_pd{}
{
    m_pd.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : 0;
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.nFromPage = 1;
    m_pd.nToPage = kUnknownLastPage;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = kUnknownLastPage;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() { ReleaseDC(); }

void CPrintDialog::ReleaseDC()
{
    if (m_pd.hDC)
        DeleteDC(m_pd.hDC);
    m_pd.hDC = 0;
}

int CPrintDialog::DoModal()
{
    ReleaseDC();
    // A file chosen before and never printed goes no further.
    SelectPrintFile("");
    // Without a printer the job can only go to a file: the dialog proposes the
    // documents folder's next PDF, and the job says where it went.
    const bool toFile = !qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ||
                        QPrinterInfo::defaultPrinter().isNull();
    const std::string proposed = toFile ? DefaultPrintFile() : std::string();
    bool accepted;
    if (std::optional<DialogAnswer> answer = RecordedDialogAnswer({"CPrintDialog", "", proposed.c_str(), ""})) {
        accepted = answer->accepted;
        if (accepted && toFile && !answer->fileName.IsEmpty())
            SelectPrintFile(answer->fileName.c_str());
    } else {
        accepted = !CanShowDialogs() || (toFile ? AskFile(proposed) : Ask());
    }
    if (!accepted)
        return IDCANCEL;
    return GetDefaults() ? IDOK : IDCANCEL;
}

// The dialog on the proposed file, wide enough to show its whole path; the file
// chosen takes the next job.
bool CPrintDialog::AskFile(const std::string &proposed)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(MapPath(proposed)));
    WatchedDialog<QPrintDialog> dialog(new QPrintDialog(&printer, DialogParent(OwnerWindow())));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile);
    dialog->setMinimumWidth(std::max(dialog->sizeHint().width(),
                                    dialog->fontMetrics().horizontalAdvance(printer.outputFileName()) + 260));
    if (dialog.Exec() != QDialog::Accepted)
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        SelectPrintFile(NativeToWinPath(printer.outputFileName().toStdString()));
    return true;
}

HWND CPrintDialog::OwnerWindow() const
{
    if (m_pd.hwndOwner)
        return m_pd.hwndOwner;
    CWnd *main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : 0;
}

BOOL CPrintDialog::GetDefaults()
{
    ReleaseDC();
    m_pd.hDC = win::CreatePrinterDC();
    return m_pd.hDC != 0;
}

// The dialog starts on the default printer and chooses the printer of the
// program's later jobs; it offers no file output, and a page range or the
// selection only where the flags allow them.
bool CPrintDialog::Ask()
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return true;
    QPrinter printer(info);
    WatchedDialog<QPrintDialog> dialog(new QPrintDialog(&printer, DialogParent(OwnerWindow())));
    QAbstractPrintDialog::PrintDialogOptions options;
    if (!(m_pd.Flags & PD_NOPAGENUMS))
        options |= QAbstractPrintDialog::PrintPageRange;
    if (!(m_pd.Flags & PD_NOSELECTION))
        options |= QAbstractPrintDialog::PrintSelection;
    dialog->setOptions(options);
    if (m_pd.nMaxPage != kUnknownLastPage)
        dialog->setMinMax(m_pd.nMinPage, m_pd.nMaxPage);
    if (dialog.Exec() != QDialog::Accepted)
        return false;
    SelectPrinter(GbkText(printer.printerName()));
    m_pd.Flags &= ~(PD_PAGENUMS | PD_SELECTION);
    if (dialog->printRange() == QAbstractPrintDialog::PageRange) {
        m_pd.Flags |= PD_PAGENUMS;
        m_pd.nFromPage = WORD(dialog->fromPage());
        m_pd.nToPage = WORD(dialog->toPage());
    } else if (dialog->printRange() == QAbstractPrintDialog::Selection) {
        m_pd.Flags |= PD_SELECTION;
    }
    return true;
}

} // namespace win
