// Inside the drawing layer: the print job of a printer context. Each page is drawn
// on a white image at 300 dots per inch and handed to the printer, or to a PDF file:
// the one a print dialog chose for the job (the user is then told where it went),
// LUMO_PRINT_PDF's, or a new one in the documents folder when there is no printer.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QPrinterInfo;

namespace win {

class PrintJob {
public:
    PrintJob();
    ~PrintJob();

    static constexpr int kResolution = 300;

    // The printable page in device pixels, its size in millimetres and its offset
    // from the paper's corner.
    QSize PageSize() const { return pageSize_; }
    QSize PaperSize() const { return paperSize_; }
    QSize PageOffset() const { return pageOffset_; }
    QSize PageMillimetres() const;

    // `title` names the job; `output`, when not empty, the PDF file to write.
    bool StartDoc(const QString &title, const QString &output);
    bool StartPage();
    bool EndPage();
    bool EndDoc();
    // Ends the job without output (a PDF file begun is removed).
    void Abort();

    bool InDocument() const { return painter_ != nullptr; }
    // The page being drawn, or null outside StartPage/EndPage.
    QImage *Page() { return inPage_ ? &page_ : nullptr; }
    // A text drawn on the page with its baseline starting at `at`: the page goes
    // out as its picture with the texts laid unseen over it, so that a reader of
    // the file finds and copies them where they show.
    void AddText(const QPoint &at, const QString &text, const QFont &font);

private:
    struct PageText {
        QPoint at;
        QString text;
        QFont font;
    };

    void UsePdfPage();
    bool UsePrinter(const QPrinterInfo &info);

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPagedPaintDevice> pdf_;
    std::unique_ptr<QPainter> painter_;
    QString pdfPath_;
    QImage page_;
    std::vector<PageText> texts_;
    bool inPage_ = false;
    bool reportFile_ = false; // the job goes to a file a print dialog chose
    int pagesDone_ = 0;
    QSize pageSize_;
    QSize paperSize_;
    QSize pageOffset_;
};

} // namespace win
