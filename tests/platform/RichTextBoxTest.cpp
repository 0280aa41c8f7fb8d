#include "platform/RichTextBox.h"

#include "support/ZtTest.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

namespace {

using RichTextBoxTest = ZtTest;

QTextCharFormat colour(const QColor& c)
{
    QTextCharFormat f;
    f.setForeground(c);
    return f;
}

TEST_F(RichTextBoxTest, LineBreaksCountAsCrLf)
{
    RichTextBox box;
    box.appendText("ab\r\ncd\nef\rg");
    EXPECT_EQ(box.Text(), QLatin1String("ab\r\ncd\r\nef\r\ng"));
    EXPECT_EQ(box.textLength(), box.Text().size());
    EXPECT_EQ(box.lineCount(), 4);

    // Every client position maps to the document and back, except inside a CR LF.
    const QString t = box.Text();
    for (int c = 0; c <= t.size(); ++c) {
        const bool betweenCrLf = c > 0 && t[c - 1] == QLatin1Char('\r');
        if (!betweenCrLf) EXPECT_EQ(box.toClientPosition(box.toDocPosition(c)), c) << c;
    }
    EXPECT_EQ(box.textRange(1, 4), QLatin1String("b\r\nc"));
    EXPECT_EQ(box.textRange(3, 1), QLatin1String("\n"));
    EXPECT_EQ(box.textRange(2, 1), QLatin1String("\r"));
}

TEST_F(RichTextBoxTest, SelectionInClientPositions)
{
    RichTextBox box;
    box.setText("hello\r\nworld");
    box.setSelStart(7);
    box.setSelLength(5);
    EXPECT_EQ(box.SelText(), QLatin1String("world"));
    EXPECT_EQ(box.SelStart(), 7);
    EXPECT_EQ(box.SelLength(), 5);

    box.setSelStart(4);
    box.setSelLength(4);
    EXPECT_EQ(box.SelText(), QLatin1String("o\r\nw"));

    box.setSelStart(5);
    box.setSelLength(1); // the CR alone takes the whole break
    EXPECT_EQ(box.SelText(), QLatin1String("\r\n"));

    box.setSelStart(999);
    EXPECT_EQ(box.SelStart(), box.textLength());
    EXPECT_EQ(box.SelLength(), 0);
    box.setSelText("!\r\n");
    EXPECT_EQ(box.Text(), QLatin1String("hello\r\nworld!\r\n"));
    EXPECT_EQ(box.SelStart(), box.textLength());
}

TEST_F(RichTextBoxTest, InsertionFormatHoldsUntilTheCaretMoves)
{
    RichTextBox box;
    box.setText("x");
    box.setSelStart(box.textLength());
    box.setSelBold(true);
    box.setSelColor(Qt::red);
    box.setSelStart(box.textLength()); // same place: format kept
    box.setSelText("AB");
    box.setSelStart(1);
    box.setSelLength(2);
    EXPECT_TRUE(box.SelBold());
    EXPECT_EQ(box.SelColor(), QColor(Qt::red));

    box.setSelStart(0);
    box.setSelLength(1);
    EXPECT_FALSE(box.SelBold());
    box.setSelItalic(true); // a selection changes the text itself
    box.setSelStart(0);
    box.setSelLength(1);
    EXPECT_TRUE(box.SelItalic());
}

TEST_F(RichTextBoxTest, PictureCountsOneCharacter)
{
    RichTextBox box;
    QImage smile(22, 12, QImage::Format_RGB32);
    smile.fill(Qt::yellow);
    box.appendText("a");
    box.appendPicture(smile, "SMILE");
    box.appendText("b\r\nc");
    EXPECT_EQ(box.Text(), QString("a") + QChar(RichTextBox::PictureChar) + "b\r\nc");
    EXPECT_EQ(box.textLength(), 6);
    box.setSelStart(2);
    box.setSelLength(4);
    EXPECT_EQ(box.SelText(), QLatin1String("b\r\nc"));

    // A picture pasted from the clipboard goes in at the caret.
    box.setSelStart(0);
    auto* mime = new QMimeData;
    mime->setImageData(smile);
    QApplication::clipboard()->setMimeData(mime);
    box.paste();
    EXPECT_EQ(box.textLength(), 7);
    EXPECT_EQ(box.Text().left(2), QString(QChar(RichTextBox::PictureChar)) + "a");
}

TEST_F(RichTextBoxTest, TextIsNeverInterpretedAsMarkup)
{
    RichTextBox box;
    box.appendText("<b>bold?</b> &amp;", colour(Qt::blue));
    EXPECT_EQ(box.Text(), QLatin1String("<b>bold?</b> &amp;"));
    box.setSelStart(0);
    box.setSelLength(1);
    EXPECT_EQ(box.SelColor(), QColor(Qt::blue));
}

TEST_F(RichTextBoxTest, LongPaneKeepsPositionsRightAtTheEnd)
{
    RichTextBox box;
    const int lines = 20000;
    {
        RichTextBox::Batch batch(box);
        for (int i = 0; i < lines; ++i)
            box.appendText(QStringLiteral("\r\nline %1").arg(i), colour(Qt::black));
    }
    const QString last = QStringLiteral("line %1").arg(lines - 1);
    EXPECT_EQ(box.lineCount(), lines + 1);
    const int start = box.textLength() - int(last.size());
    EXPECT_EQ(box.textRange(start, int(last.size())), last);
    box.setSelStart(start - 2);
    box.setSelLength(int(last.size()) + 2);
    EXPECT_EQ(box.SelText(), QLatin1String("\r\n") + last);
    EXPECT_EQ(box.Text().size(), box.textLength());
}

TEST_F(RichTextBoxTest, AppendingKeepsTheUsersSelection)
{
    RichTextBox box;
    box.setText("abc");
    box.setSelStart(1);
    box.setSelLength(1);
    box.appendText("\r\nmore");
    EXPECT_EQ(box.SelText(), QLatin1String("b"));
}

} // namespace
