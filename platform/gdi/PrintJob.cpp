#include "platform/gdi/PrintJob.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cmath>
#include <cstdlib>

#include "platform/gdi/Gdi.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Path.h"
#include "platform/win/Text.h"

namespace win {

namespace {

QString ForcedPdfPath()
{
    const char *path = std::getenv("LUMO_PRINT_PDF");
    return path && *path ? QString::fromLocal8Bit(path) : QString();
}

QPageLayout PdfLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Where a job goes when there is no printer: a new file in the documents folder.
QString DefaultPdfPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return folder + QStringLiteral("/lumo-print-") + stamp + QStringLiteral(".pdf");
}

QString &ChosenPrinter()
{
    static QString name;
    return name;
}

// The file a print dialog chose for the next job (native path), empty for none.
QString &ChosenFile()
{
    static QString path;
    return path;
}

// The printer a job goes to now: the one last chosen, else the system's default;
// none without a GUI or when no system printer exists.
QPrinterInfo CurrentPrinter()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QPrinterInfo();
    QPrinterInfo info = ChosenPrinter().isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(ChosenPrinter());
    return info.isNull() ? QPrinterInfo::defaultPrinter() : info;
}

// Tells the user where a job printed to a file has gone.
void ReportPrintedFile(const QString &path)
{
    std::string text = "已打印到文件:\n" + NativeToWinPath(path.toStdString());
    MessageBoxA(0, text.c_str(), "打印", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

} // namespace

void SelectPrinter(const std::string &name) { ChosenPrinter() = QString::fromStdString(GbkToUtf8(name)); }

void SelectPrintFile(const std::string &path)
{
    ChosenFile().clear();
    if (path.empty())
        return;
    std::string native = MapPath(path);
    // A name the file system cannot take is kept as given: the job's start
    // fails on it, as on any file that cannot be written, and says so.
    if (native.empty())
        native = GbkToUtf8(path);
    ChosenFile() = QString::fromStdString(native);
}

std::string DefaultPrintFile() { return NativeToWinPath(DefaultPdfPath().toStdString()); }

PrintJob::PrintJob()
{
    if (!ForcedPdfPath().isEmpty() || !ChosenFile().isEmpty() || !UsePrinter(CurrentPrinter()))
        UsePdfPage();
}

// The page of the printer, which becomes the job's printer; false for none.
bool PrintJob::UsePrinter(const QPrinterInfo &info)
{
    if (info.isNull())
        return false;
    if (!printer_ || printer_->printerName() != info.printerName()) {
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        printer_->setResolution(kResolution);
    }
    QPageLayout layout = printer_->pageLayout();
    QRect paint = layout.paintRectPixels(kResolution);
    pageSize_ = paint.size();
    paperSize_ = layout.fullRectPixels(kResolution).size();
    pageOffset_ = QSize(paint.left(), paint.top());
    return true;
}

// A PDF page is the whole A4 sheet, 210 × 297 mm.
void PrintJob::UsePdfPage()
{
    QSizeF mm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    pageSize_ = QSize(int(std::lround(mm.width() / 25.4 * kResolution)),
                      int(std::lround(mm.height() / 25.4 * kResolution)));
    paperSize_ = pageSize_;
    pageOffset_ = QSize(0, 0);
}

PrintJob::~PrintJob()
{
    if (painter_)
        Abort();
}

QSize PrintJob::PageMillimetres() const
{
    return QSize(int(pageSize_.width() * 25.4 / kResolution + 0.5),
                 int(pageSize_.height() * 25.4 / kResolution + 0.5));
}

bool PrintJob::StartDoc(const QString &title, const QString &output)
{
    if (painter_)
        return false;
    QString path = ForcedPdfPath();
    if (path.isEmpty())
        path = output;
    // A file chosen in the print dialog takes this one job.
    reportFile_ = path.isEmpty() && !ChosenFile().isEmpty();
    if (reportFile_)
        path = ChosenFile();
    ChosenFile().clear();
    QPagedPaintDevice *device = nullptr;
    if (path.isEmpty() && UsePrinter(CurrentPrinter())) {
        printer_->setDocName(title);
        device = printer_.get();
    } else {
        if (path.isEmpty())
            path = DefaultPdfPath();
        auto writer = std::make_unique<QPdfWriter>(path);
        writer->setResolution(kResolution);
        writer->setPageLayout(PdfLayout());
        writer->setTitle(title);
        writer->setCreator(QStringLiteral("lumo"));
        UsePdfPage();
        device = writer.get();
        pdf_ = std::move(writer);
        pdfPath_ = path;
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(device)) {
        pdf_.reset();
        pdfPath_.clear();
        reportFile_ = false;
        return false;
    }
    painter_ = std::move(painter);
    pagesDone_ = 0;
    return true;
}

bool PrintJob::StartPage()
{
    if (!painter_ || inPage_)
        return false;
    page_ = QImage(pageSize_, QImage::Format_RGB32);
    if (page_.isNull())
        return false;
    page_.fill(0xFFFFFFFFu);
    texts_.clear();
    inPage_ = true;
    return true;
}

void PrintJob::AddText(const QPoint &at, const QString &text, const QFont &font)
{
    if (inPage_ && !text.trimmed().isEmpty())
        texts_.push_back({at, text, font});
}

bool PrintJob::EndPage()
{
    if (!painter_ || !inPage_)
        return false;
    inPage_ = false;
    QPagedPaintDevice *device = pdf_ ? pdf_.get() : static_cast<QPagedPaintDevice *>(printer_.get());
    if (pagesDone_ > 0 && !device->newPage()) {
        page_ = QImage();
        return false;
    }
    painter_->drawImage(QPoint(0, 0), page_);
    page_ = QImage();
    if (!texts_.empty()) {
        painter_->save();
        painter_->setPen(QColor(0, 0, 0, 0));
        for (const PageText &t : texts_) {
            painter_->setFont(t.font);
            painter_->drawText(t.at, t.text);
        }
        painter_->restore();
        texts_.clear();
    }
    ++pagesDone_;
    return true;
}

bool PrintJob::EndDoc()
{
    if (!painter_)
        return false;
    inPage_ = false;
    page_ = QImage();
    texts_.clear();
    bool ok = painter_->end();
    painter_.reset();
    pdf_.reset();
    QString written = pdfPath_;
    pdfPath_.clear();
    if (ok && reportFile_)
        ReportPrintedFile(written);
    reportFile_ = false;
    return ok;
}

void PrintJob::Abort()
{
    if (!painter_)
        return;
    inPage_ = false;
    page_ = QImage();
    texts_.clear();
    if (printer_ && !pdf_)
        printer_->abort();
    painter_->end();
    painter_.reset();
    pdf_.reset();
    if (!pdfPath_.isEmpty())
        QFile::remove(pdfPath_);
    pdfPath_.clear();
    reportFile_ = false;
}

} // namespace win
