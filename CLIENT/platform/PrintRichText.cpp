/*
 * Prints the document of a text edit on the default printer, or into a PDF when there is none. A
 * copy of the document is laid out for the printer with the area inside the margins as its page
 * size, then its lines are drawn page by page in document order. Margins are in twips and
 * converted at the printer's resolution. Print_Rich_Text reports the failures it detects as
 * PrintFailure.
 */
#include "platform/PrintRichText.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kTwipsPerInch = 1440.0;

QString& testPdf()
{
    static QString path;
    return path;
}

bool& noPrinterForTest()
{
    static bool none = false;
    return none;
}

// Cuts off fractions of a twip: at 600 dpi, 101 pixels are 242.4 twips and give 242.
int toTwips(double devicePixels, int dpi)
{
    return static_cast<int>(std::trunc(devicePixels * kTwipsPerInch / dpi));
}

double toDevice(int twips, int dpi)
{
    return twips * dpi / kTwipsPerInch;
}

struct Job
{
    std::unique_ptr<QPrinter> printer;
    QString device; // the printer's name or the PDF file's path
    bool toFile = false;
};

// A path set for tests comes before any printer, and fallbackPdf is used only when no default
// printer is found. With no path either, it throws.
Job openJob(const QString& fallbackPdf)
{
    Job job;
    QString pdf = testPdf();
    if (pdf.isEmpty()) {
        const QPrinterInfo info = noPrinterForTest() ? QPrinterInfo() : QPrinterInfo::defaultPrinter();
        if (!info.isNull()) {
            job.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
            job.device = info.printerName();
            return job;
        }
        pdf = fallbackPdf;
    }
    if (pdf.isEmpty()) throw PrintFailure(QStringLiteral("There is no printer to print on."));
    job.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    job.printer->setOutputFormat(QPrinter::PdfFormat);
    job.printer->setOutputFileName(pdf);
    job.device = pdf;
    job.toFile = true;
    return job;
}

// One laid-out line: where its block stands, and the page the paginated layout put it on.
struct PlacedLine
{
    QTextLine line;
    QPointF blockOrigin;
    int page = 0;
    int firstChar = 0; // in the layout document's own count
};

std::vector<PlacedLine> placeLines(const QTextDocument& doc, double pageHeight)
{
    std::vector<PlacedLine> placed;
    const QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* lines = b.layout();
        if (!lines) continue;
        const QPointF origin = layout->blockBoundingRect(b).topLeft();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const int page = static_cast<int>(std::floor((origin.y() + line.y()) / pageHeight));
            // The stored QTextLine refers to the block's layout, so the document must outlive the
            // returned list.
            placed.push_back({line, origin, page, b.position() + line.textStart()});
        }
    }
    return placed;
}

} // namespace

PrintFailure::PrintFailure(const QString& description) : std::runtime_error(description.toStdString()) {}

// Margins count from the paper's edge, the result from the corner of the printable area. On paper
// 12000 wide with margins of 1440 and an offset of 300, left is 1140 and right 10260.
TwipsRect Print_Draw_Rectangle(int paperWidth, int paperHeight, int offsetX, int offsetY, int leftMargin,
                               int topMargin, int rightMargin, int bottomMargin)
{
    return {leftMargin - offsetX, topMargin - offsetY, paperWidth - rightMargin - offsetX,
            paperHeight - bottomMargin - offsetY};
}

QString Print_Rich_Text(const QTextEdit& box, int leftMargin, int topMargin, int rightMargin,
                        int bottomMargin, const QString& fallbackPdf)
{
    Job job = openJob(fallbackPdf);
    QPrinter& printer = *job.printer;
    // Declared after the job, so that it is destroyed before the printer it paints on.
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw PrintFailure(job.toFile ? QStringLiteral("The file ") + job.device +
                                            QStringLiteral(" could not be written.")
                                      : QStringLiteral("The printer ") + job.device +
                                            QStringLiteral(" could not start the print job."));
    }
    // Aborts the job before ending the painter, so that the pages drawn so far aren't finished as
    // a normal print.
    auto fail = [&](const QString& why) {
        printer.abort();
        painter.end();
        throw PrintFailure(why);
    };

    const int dpiX = printer.resolution();
    const int dpiY = printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    const int offsetX = toTwips(printable.left() - paper.left(), dpiX);
    const int offsetY = toTwips(printable.top() - paper.top(), dpiY);
    const TwipsRect draw =
        Print_Draw_Rectangle(toTwips(paper.width(), dpiX), toTwips(paper.height(), dpiY), offsetX, offsetY,
                             leftMargin, topMargin, rightMargin, bottomMargin);
    if (draw.isEmpty()) fail(QStringLiteral("The margins leave no room to print on the page."));
    const QRectF area(toDevice(draw.left, dpiX), toDevice(draw.top, dpiY),
                      toDevice(draw.right - draw.left, dpiX), toDevice(draw.bottom - draw.top, dpiY));

    // The box's document laid out again for the printer, one draw rectangle a page.
    std::unique_ptr<QTextDocument> doc(box.document()->clone());
    // Set before the page size, so that fonts are measured at the printer's resolution. The
    // document margin is 0 because the area already leaves the margins out.
    doc->documentLayout()->setPaintDevice(&printer);
    doc->setDocumentMargin(0);
    doc->setPageSize(area.size());
    const std::vector<PlacedLine> lines = placeLines(*doc, area.height());
    // The layout's own count: a line break is one character here.
    const int textLength = doc->characterCount() - 1;

    int first = 0;
    size_t at = 0; // the first line not yet printed
    for (int page = 0;; ++page) {
        // This page's lines only: a line the layout moved on to the next page stays off this one.
        painter.save();
        // Moves the document up by the pages already done: with pages 1000 high, a line at 2050
        // lands 50 below the area's top on page 2.
        painter.translate(area.left(), area.top() - page * area.height());
        painter.setPen(Qt::black);
        for (; at < lines.size() && lines[at].page <= page; ++at)
            if (lines[at].page == page) lines[at].line.draw(&painter, lines[at].blockOrigin);
        painter.restore();

        const int next = at < lines.size() ? lines[at].firstChar : textLength;
        // A last empty paragraph starts at textLength, so it gets no page of its own. An empty
        // document ends here after one blank page.
        if (next >= textLength) break;
        // A page that takes nothing would print blank pages without end.
        if (next <= first) fail(QStringLiteral("The text does not fit on the page."));
        first = next;
        if (!printer.newPage()) fail(QStringLiteral("The printer could not start a new page."));
    }
    if (!painter.end()) throw PrintFailure(QStringLiteral("The print job could not be completed."));
    // Checked once the painter has ended and the PDF is written out; a missing file also has size
    // 0.
    if (job.toFile && QFileInfo(job.device).size() <= 0)
        throw PrintFailure(QStringLiteral("The file ") + job.device +
                           QStringLiteral(" could not be written."));
    return job.device;
}

void Print_To_Pdf_For_Test(const QString& path)
{
    testPdf() = path;
}

void Print_Without_Printer_For_Test(bool none)
{
    noPrinterForTest() = none;
}
