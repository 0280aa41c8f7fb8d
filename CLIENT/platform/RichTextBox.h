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
#include <chrono>
#include <deque>
#include <optional>

class RichTextBox : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr char16_t PictureChar = 0xFFFC;

    explicit RichTextBox(QWidget* parent = nullptr);

    // The whole text with CR LF line breaks. Kept from one read to the next: what was appended
    // since is added to it, any other change of the document makes it anew at the next read.
    // Changes inside an edit block count from its end: do not read it inside your own.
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

    // The document, the caret and the plain text of the box: text appended but not yet
    // written (see setDeferredWrites) is written first. They hide QTextEdit's own, so that
    // whatever reads the box through this class sees all of its text.
    QTextDocument* document() const;
    QTextCursor textCursor() const;
    QString toPlainText() const;

    // The fast path: text inserted at the end with the given format (or the
    // insertion format), CR LF / CR / LF becoming line breaks. Never moves the
    // user's caret or selection except that a caret at the end stays at the end.
    void appendText(const QString& text, const QTextCharFormat& format);
    void appendText(const QString& text);
    // Whether the text ends in a line with characters in it, not in a line break.
    bool lastLineOpen() const;
    // Caret to the end, selection empty, and change merged into the format that the next
    // text inserted there takes: what a writer does after each line.
    void caretToEnd(const QTextCharFormat& change);
    // On: text and pictures appended at the end, and the caret moves to the end, only wait,
    // in order. On screen they are written once the events now pending have run, a few
    // milliseconds of them a turn, so that a burst of lines costs few edits of the document,
    // not one a line, and the event loop still turns; off screen, when the box is shown.
    // Anything that reads or changes the box otherwise writes them all first.
    void setDeferredWrites(bool on);
    bool hasPendingWrites() const { return !pending_.empty() || pendingCaretToEnd_; }
    // The time a turn may spend writing waiting text; it stops after the run that spends it.
    static constexpr std::chrono::microseconds DefaultWriteBudget{8000};
    void setWriteBudget(std::chrono::nanoseconds budget) { writeBudget_ = budget; }
    // A picture (one character) at the end, or at the caret replacing the selection.
    // key names the picture for reuse (an emoticon); empty: derived from its pixels.
    void appendPicture(const QImage& image, const QString& key = {});
    void insertPicture(const QImage& image, const QString& key = {});

    // Groups inserts into one edit block (one layout pass); nests. With deferred writes the
    // inserts wait and are written in edit blocks of their own: no block is opened.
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
    // One scroll to the end once the events now pending have run, however many lines arrive
    // meanwhile (a burst costs one layout of the view, not one per line); while waiting text
    // is written a share a turn, one after each share.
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
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    static QString normalised(const QString& text);
    void applyDocumentFont();
    // An edit block of batchCursor_, placed at the end of what is written.
    class EditBlock
    {
    public:
        explicit EditBlock(RichTextBox& box);
        ~EditBlock() { c_.endEditBlock(); }
        EditBlock(const EditBlock&) = delete;
        EditBlock& operator=(const EditBlock&) = delete;

    private:
        QTextCursor& c_;
    };
    void writeAtEnd(const QString& text, const QTextCharFormat& format);
    static QString clientText(QString raw);
    void dropClientText() const;
    QTextCharFormat formatAtSelection() const;
    // setTextCursor, the view scrolled to where the caret is drawn.
    void setCursorInView(const QTextCursor& c);
    QTextCharFormat& insertFormat();
    void mergeSelection(const QTextCharFormat& change);
    QString pictureResource(const QImage& image, const QString& key);
    void insertPictureWith(QTextCursor& c, const QImage& image, const QString& key);

    void queued();
    void armSettle();
    // Writes all that waits; const because reading the box does it, which changes nothing seen.
    void settle() const
    {
        if (hasPendingWrites()) writePending(0);
    }
    // Writes what waits, in order; a budget (ns, > 0) stops after the run that spends it.
    void writePending(qint64 budgetNs) const;
    void dropPending();
    void moveCaretToEnd(const QTextCharFormat& change);
    void placeCaret(int docPos);
    void scrollToWrittenEnd();
    void settleForUser();

    struct PendingRun
    {
        QString text;
        QTextCharFormat format;
        QImage picture; // a picture instead of text when not null
        QString pictureKey;
    };
    bool deferWrites_ = false;
    bool settleArmed_ = false;
    mutable bool writing_ = false;
    mutable std::deque<PendingRun> pending_; // runs of one format each, in order
    mutable bool pendingCaretToEnd_ = false;
    // The format change of the last caret move, unless text was appended after it.
    mutable std::optional<QTextCharFormat> pendingCaretFormat_;
    bool scrollAfterWrite_ = false;
    std::chrono::nanoseconds writeBudget_ = DefaultWriteBudget;

    QTextCursor batchCursor_;
    int batchDepth_ = 0;
    bool batchBlockOpen_ = false;
    QTextCharFormat insertFormat_;
    int insertFormatPos_ = -1; // caret position insertFormat_ belongs to; -1: none
    bool scrollPending_ = false;
    bool scrollWhenShown_ = false;
    QHash<QString, QTextImageFormat> pictureFormats_; // by picture key

    // Text() as last read: the client text of the document's first clientTextEnd_ characters,
    // dropped when the document changes before that point.
    mutable QString clientText_;
    mutable int clientTextEnd_ = 0;
};
