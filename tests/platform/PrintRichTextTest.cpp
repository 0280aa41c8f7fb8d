// Printing a rich-text box: the draw rectangle from the margins and the printable area's
// offsets, and jobs that must fail rather than print nothing or pages without end.

#include "platform/PrintRichText.h"

#include "support/ZtTest.h"

#include <QFile>
#include <QTextEdit>

// Checks printing at two levels: the margin arithmetic alone, then whole jobs sent to a PDF file
// instead of a printer. Each job test first sets the output path with Print_To_Pdf_For_Test, then
// calls Print_Rich_Text, which returns the path on success and throws PrintFailure otherwise. That
// path is state outside the fixture, so TearDown clears it after each job test.
TEST(PrintDrawRectangle, MarginsAreMeasuredFromThePaperEdges)
{
    const struct
    {
        int offsetX, offsetY;
        TwipsRect expected;
    } cases[] = {
        {360, 360, {1080, 1080, 12240 - 1800, 15840 - 1800}},
        {0, 0, {1440, 1440, 12240 - 1440, 15840 - 1440}},
        {200, 100, {1240, 1340, 12240 - 1640, 15840 - 1540}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Print_Draw_Rectangle(12240, 15840, c.offsetX, c.offsetY, 1440, 1440, 1440, 1440),
                  c.expected);
    // Side margins of 7000 + 7000 = 14000 exceed the width of 12240, so right would fall left of
    // left.
    EXPECT_TRUE(Print_Draw_Rectangle(12240, 15840, 0, 0, 7000, 1440, 7000, 1440).isEmpty());
}

class PrintRichTextTest : public ZtTest
{
protected:
    void TearDown() override
    {
        Print_To_Pdf_For_Test(QString());
        ZtTest::TearDown();
    }
};

TEST_F(PrintRichTextTest, MarginsThatLeaveNoRoomFailTheJob)
{
    Print_To_Pdf_For_Test(scratchFile(QStringLiteral("job.pdf")));
    QTextEdit box;
    box.setPlainText(QStringLiteral("text"));
    EXPECT_THROW(Print_Rich_Text(box, 8000, 1440, 8000, 1440, QString()), PrintFailure);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("text"));
}

TEST_F(PrintRichTextTest, AFileThatCannotBeWrittenIsAFailureThatNamesIt)
{
    // Nothing here creates the directory "missing", so the file cannot be opened for writing.
    const QString path = scratchFile(QStringLiteral("missing/job.pdf"));
    Print_To_Pdf_For_Test(path);
    QTextEdit box;
    try {
        Print_Rich_Text(box, 1440, 1440, 1440, 1440, QString());
        ADD_FAILURE() << "printed";
    } catch (const PrintFailure& e) {
        EXPECT_TRUE(e.description().contains(path)) << e.what();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PrintRichTextTest, ReturnsTheDeviceTheJobWentTo)
{
    const QString path = scratchFile(QStringLiteral("job.pdf"));
    Print_To_Pdf_For_Test(path);
    QTextEdit box;
    box.setPlainText(QStringLiteral("a line"));
    EXPECT_EQ(Print_Rich_Text(box, 1440, 1440, 1440, 1440, QString()), path);
    // QFile::size() is 0 for a missing file too, so this also proves that the file exists.
    EXPECT_GT(QFile(path).size(), 0);
}
