#pragma once
// The rich-text pane of the chat tabs, the preview, private chat and the colour
// sample: a QTextEdit offering the selection operations the client uses, with text
// and positions counted as the client counts them: a line break is CR LF (two
// characters), a picture one character (U+FFFC in Text). Positions convert to the
// document's in O(log^2 n); inserting at the end costs the same at any length, and
// only the lines on screen are laid out (PaneLayout). Text is always inserted with a
// character format, never as HTML.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextImageFormat>

class RichTextBox : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr char16_t PictureChar = 0xFFFC;

    explicit RichTextBox(QWidget* parent = nullptr);

    // The whole text with CR LF line breaks; O(n), read it only when needed.
    QString Text() const;
    // Replaces everything with plain text in the pane's default format; caret at 0.
    void setText(const QString& text);
    // Length of Text() without building it: O(1).
    int textLength() const;
    // Text() from client position start, length characters (clamped).
    QString textRange(int start, int length) const;
    // Number of lines (paragraphs); the last one has no line break after it.
    int lineCount() const;

    // Selection, in client positions. Setting SelStart empties the selection;
    // SelLength selects from SelStart. Values are clamped to the text.
    int SelStart() const;
    void setSelStart(int pos);
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const;
    // Replaces the selection (or inserts at the caret) with plain text in the
    // insertion format; the caret ends after it.
    void setSelText(const QString& text);

    // Formats of the selection; with an empty selection, of the next text
    // inserted at the caret (kept until the caret moves elsewhere).
    QColor SelColor() const;
    void setSelColor(const QColor& c);
    bool SelBold() const;
    void setSelBold(bool on);
    bool SelItalic() const;
    void setSelItalic(bool on);
    bool SelUnderline() const;
    void setSelUnderline(bool on);
    QString SelFontName() const;
    void setSelFontName(const QString& family);
    double SelFontSize() const; // points
    void setSelFontSize(double points);
    QColor SelBackColor() const;
    void setSelBackColor(const QColor& c);

    // Several selection attributes at once: the properties set in change go to the
    // selection, or with an empty selection to the next text inserted at the caret.
    void setSelFormat(const QTextCharFormat& change);

    QColor BackColor() const;
    void setBackColor(const QColor& c);
    // Read-only for the user; code still writes.
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool on) { setReadOnly(on); }

    // The fast path: text inserted at the end with the given format (or the
    // insertion format), CR LF / CR / LF becoming line breaks. Never moves the
    // user's caret or selection except that a caret at the end stays at the end.
    void appendText(const QString& text, const QTextCharFormat& format);
    void appendText(const QString& text);
    // A picture (one character) at the end, or at the caret replacing the selection.
    // key names the picture for reuse (an emoticon); empty: derived from its pixels.
    void appendPicture(const QImage& image, const QString& key = {});
    void insertPicture(const QImage& image, const QString& key = {});

    // Groups inserts into one edit block (one layout pass); nests.
    class Batch
    {
    public:
        explicit Batch(RichTextBox& box) : box_(box) { box_.beginBatch(); }
        ~Batch() { box_.endBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        RichTextBox& box_;
    };
    void beginBatch();
    void endBatch();

    // To the last line; a pane not on screen does it when it is shown.
    void scrollToEnd();
    // One scroll to the end once the events now pending have run, however many lines
    // arrive meanwhile (a burst costs one layout of the view, not one per line).
    void scrollToEndSoon();
    void clearText();

    // Client position <-> QTextDocument position. A client position between the CR
    // and the LF of a break maps to the end of its line, or with roundUp to the
    // start of the next.
    int toDocPosition(int clientPos, bool roundUp = false) const;
    int toClientPosition(int docPos) const;

    // The format the next insertion at the caret takes.
    QTextCharFormat insertionFormat() const;

signals:
    // After a left click has placed the caret.
    void Click();
    // A typed character (its ANSI code); set keyAscii to 0 to drop it.
    void KeyPress(int& keyAscii);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    static QString normalised(const QString& text);
    void applyDocumentFont();
    void moveBatchCursorToEnd();
    QString clientText(QString raw) const;
    QTextCharFormat formatAtSelection() const;
    QTextCharFormat& insertFormat();
    void mergeSelection(const QTextCharFormat& change);
    QString pictureResource(const QImage& image, const QString& key);
    void insertPictureWith(QTextCursor& c, const QImage& image, const QString& key);

    QTextCursor batchCursor_;
    int batchDepth_ = 0;
    QTextCharFormat insertFormat_;
    int insertFormatPos_ = -1; // caret position insertFormat_ belongs to; -1: none
    bool scrollPending_ = false;
    bool scrollWhenShown_ = false;
    QHash<QString, QTextImageFormat> pictureFormats_; // by picture key
};
