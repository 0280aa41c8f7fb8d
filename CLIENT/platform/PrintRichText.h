#pragma once
// Printing the whole text of a rich-text box on the default printer, page after page,
// inside margins given in twips. Where the machine has no printer (or a test asks) the
// job goes to a PDF file instead. A job counts as printed only when the printer or the
// file really took it; every failure is thrown as a PrintFailure with its description.

#include <QString>
#include <stdexcept>

class QTextEdit;

class PrintFailure : public std::runtime_error
{
public:
    explicit PrintFailure(const QString& description);
    QString description() const { return QString::fromUtf8(what()); }
};

// A rectangle in twips: left, top, right, bottom.
struct TwipsRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const TwipsRect&) const = default;
};

// Where the text is drawn, in twips from the printable area's top-left corner: each
// margin is measured from its edge of the paper, and the printable area begins offsetX
// and offsetY twips inside the paper's left and top edges.
TwipsRect Print_Draw_Rectangle(int paperWidth, int paperHeight, int offsetX, int offsetY, int leftMargin,
                               int topMargin, int rightMargin, int bottomMargin);

// Prints the box's whole document with its own formatting; the box is not changed.
// With no printer the job goes to fallbackPdf. Returns the device the job went to: the
// printer's name, or the PDF file's path.
QString Print_Rich_Text(const QTextEdit& box, int leftMargin, int topMargin, int rightMargin,
                        int bottomMargin, const QString& fallbackPdf);

// Every job goes to this PDF file, as if it were the printer (a file that cannot be
// written is a printer that fails). Empty: back to the default printer.
void Print_To_Pdf_For_Test(const QString& path);
// Acts as a machine without any printer (false: as the machine is).
void Print_Without_Printer_For_Test(bool none);
