#include "platform/RichTextBox.h"

#include "platform/Ansi.h"
#include "platform/PaneLayout.h"
#include "platform/Step.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <algorithm>
#include <utility>

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    // An undo history of a chat pane only grows; nobody undoes here.
    document()->setUndoRedoEnabled(false);
    // Only what is seen gets laid out: a pane of any length takes a line as fast as an empty one.
    document()->setDocumentLayout(new PaneLayout(document()));
    batchCursor_ = QTextCursor(document());
    applyDocumentFont();
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        // Replacing the whole text (a clear) drops the document's pictures.
        if (from == 0 && removed > 0 && added >= document()->characterCount() - 1) pictureFormats_.clear();
        // The kept text is stale from the first position changed (edit blocks, clears and trims
        // included); what comes after its end is text to add.
        if (from < clientTextEnd_) dropClientText();
    });
}

void RichTextBox::applyDocumentFont()
{
    // Latin text needs no typographic shaping (kerning, ligatures); skipping it halves the
    // cost of laying out a line. Scripts that need shaping still get it.
    QFont f = font();
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::PreferNoShaping));
    document()->setDefaultFont(f);
}

void RichTextBox::showEvent(QShowEvent* e)
{
    step([&] { settle(); });
    QTextEdit::showEvent(e);
    if (scrollWhenShown_) scrollToEnd();
}

void RichTextBox::changeEvent(QEvent* e)
{
    QTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange) applyDocumentFont();
}

QTextDocument* RichTextBox::document() const
{
    settle();
    return QTextEdit::document();
}

QTextCursor RichTextBox::textCursor() const
{
    settle();
    return QTextEdit::textCursor();
}

QString RichTextBox::toPlainText() const
{
    settle();
    return QTextEdit::toPlainText();
}

// ---- positions ----

int RichTextBox::toClientPosition(int docPos) const
{
    const QTextDocument* doc = document();
    docPos = std::clamp(docPos, 0, std::max(0, doc->characterCount() - 1));
    // Each block before this one ends in one separator that the client counts twice.
    return docPos + doc->findBlock(docPos).blockNumber();
}

int RichTextBox::toDocPosition(int clientPos, bool roundUp) const
{
    const QTextDocument* doc = document();
    clientPos = std::clamp(clientPos, 0, textLength());
    // Largest block k whose client start (doc start + k) is at or before clientPos.
    int lo = 0, hi = doc->blockCount() - 1;
    const QTextBlock lastBlock = doc->lastBlock();
    if (lastBlock.position() + hi <= clientPos) {
        lo = hi;
    } else {
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (doc->findBlockByNumber(mid).position() + mid <= clientPos)
                lo = mid;
            else
                hi = mid - 1;
        }
    }
    const QTextBlock b = lo == doc->blockCount() - 1 ? lastBlock : doc->findBlockByNumber(lo);
    const int offset = clientPos - (b.position() + lo);
    const int textLen = b.length() - 1;
    if (offset <= textLen) return b.position() + offset;
    // Between CR and LF.
    return roundUp ? b.position() + b.length() : b.position() + textLen;
}

int RichTextBox::textLength() const
{
    const QTextDocument* doc = document();
    return (doc->characterCount() - 1) + (doc->blockCount() - 1);
}

int RichTextBox::lineCount() const
{
    return document()->blockCount();
}

// ---- text ----

QString RichTextBox::clientText(QString raw)
{
    // Raw text: block separators are U+2029; everything else stays as it is. Made in place, a run
    // between separators at a time from the end, each run moved once into the room the breaks
    // before it leave: the whole pane's text is read this way, and fresh memory costs.
    const qsizetype breaks = raw.count(QChar::ParagraphSeparator);
    if (breaks == 0) return raw;
    qsizetype from = raw.size();
    raw.resize(from + breaks);
    QChar* d = raw.data();
    qsizetype to = raw.size();
    for (qsizetype at; to > from && (at = QStringView(d, from).lastIndexOf(QChar::ParagraphSeparator)) >= 0;
         from = at) {
        to = std::copy_backward(d + at + 1, d + from, d + to) - d;
        d[--to] = u'\n';
        d[--to] = u'\r';
    }
    return raw;
}

QString RichTextBox::Text() const
{
    const QTextDocument* doc = document(); // what waits is written first
    const int end = doc->characterCount() - 1;
    // More new text than old: reading it all at once is quicker than line by line.
    if (clientTextEnd_ == 0 || clientTextEnd_ > end || end - clientTextEnd_ > clientTextEnd_) {
        clientText_ = clientText(doc->toRawText());
    } else if (clientTextEnd_ < end) {
        // Only the lines from the old end on: the text before it has not changed.
        QTextBlock b = doc->findBlock(clientTextEnd_);
        int offset = clientTextEnd_ - b.position();
        for (;;) {
            clientText_ += QStringView(b.text()).mid(offset);
            b = b.next();
            if (!b.isValid()) break;
            clientText_ += QLatin1String("\r\n");
            offset = 0;
        }
    }
    clientTextEnd_ = end;
    return clientText_;
}

void RichTextBox::dropClientText() const
{
    clientText_ = QString();
    clientTextEnd_ = 0;
}

QString RichTextBox::normalised(const QString& text)
{
    // CR LF, CR and the line separator (one character in the document, two in the client's
    // text) each become one line break. Most text holds none of them: nothing to copy then.
    const auto special = [](QChar c) { return c == u'\r' || c == QChar::LineSeparator; };
    const auto end = text.cend();
    auto it = std::find_if(text.cbegin(), end, special);
    if (it == end) return text;
    QString t;
    t.reserve(text.size());
    t.append(text.constData(), it - text.cbegin());
    for (; it != end; ++it) {
        if (!special(*it)) {
            t += *it;
            continue;
        }
        t += u'\n';
        if (*it == u'\r' && it + 1 != end && it[1] == u'\n') ++it;
    }
    return t;
}

void RichTextBox::setText(const QString& text)
{
    dropPending();
    document()->clear();
    pictureFormats_.clear();
    QTextCursor c(document());
    c.insertText(normalised(text), QTextCharFormat());
    c.setPosition(0);
    setTextCursor(c);
    insertFormatPos_ = -1;
}

void RichTextBox::clearText()
{
    dropPending();
    document()->clear();
    pictureFormats_.clear();
    insertFormatPos_ = -1;
}

QString RichTextBox::textRange(int start, int length) const
{
    const int total = textLength();
    start = std::clamp(start, 0, total);
    const int end = std::clamp(start + std::max(0, length), start, total);
    if (end == start) return {};
    const int qs = toDocPosition(start, true);
    const int qe = toDocPosition(end, false);
    QString out;
    // A range may begin or end inside a CR LF pair.
    if (toClientPosition(qs) > start) out += QLatin1Char('\n');
    if (qe > qs) {
        QTextCursor c(document());
        c.setPosition(qs);
        c.setPosition(qe, QTextCursor::KeepAnchor);
        out += clientText(c.selectedText());
    }
    if (toClientPosition(qe) < end) out += QLatin1Char('\r');
    return out;
}

// ---- selection ----

int RichTextBox::SelStart() const
{
    return toClientPosition(textCursor().selectionStart());
}

void RichTextBox::setSelStart(int pos)
{
    QTextCursor c = textCursor();
    const int q = toDocPosition(pos);
    if (!c.hasSelection() && c.position() == q) return; // keeps the insertion format
    c.setPosition(q);
    setCursorInView(c);
}

int RichTextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    return toClientPosition(c.selectionEnd()) - toClientPosition(c.selectionStart());
}

void RichTextBox::setSelLength(int length)
{
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    const int end = length <= 0 ? start : toDocPosition(toClientPosition(start) + length, true);
    if (end == c.selectionEnd() && start == c.anchor() && c.position() == end) return;
    if (end == start && !c.hasSelection()) return;
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setCursorInView(c);
}

void RichTextBox::setCursorInView(const QTextCursor& c)
{
    // The view scrolls to the caret by the places of the lines above it, where a line not laid
    // out yet counts one row: below lines of many rows not seen yet the scroll would land short,
    // and the paint that lays them out would push the caret below the view. What the view shows
    // above the caret is laid out first, a view's height and no more however far the caret goes.
    if (isVisible())
        if (auto* layout = qobject_cast<PaneLayout*>(QTextEdit::document()->documentLayout()))
            layout->ensureLaidOutAbove(c.block(), viewport()->height());
    setTextCursor(c);
}

QString RichTextBox::SelText() const
{
    return clientText(textCursor().selectedText());
}

void RichTextBox::setSelText(const QString& text)
{
    QTextCursor c = textCursor();
    const QTextCharFormat fmt = c.hasSelection() ? formatAtSelection() : insertFormat();
    c.insertText(normalised(text), fmt);
    setTextCursor(c);
    insertFormat_ = fmt;
    insertFormatPos_ = c.position();
}

// ---- formats ----

QTextCharFormat RichTextBox::formatAtSelection() const
{
    const QTextCursor sel = textCursor();
    QTextCursor c(document());
    // The format of the first selected character (charFormat reads the one before).
    c.setPosition(std::min(sel.selectionStart() + 1, document()->characterCount() - 1));
    return c.charFormat();
}

QTextCharFormat& RichTextBox::insertFormat()
{
    const QTextCursor c = textCursor();
    if (insertFormatPos_ != c.position()) {
        insertFormat_ = c.charFormat();
        insertFormatPos_ = c.position();
    }
    return insertFormat_;
}

QTextCharFormat RichTextBox::insertionFormat() const
{
    return const_cast<RichTextBox*>(this)->insertFormat();
}

void RichTextBox::mergeSelection(const QTextCharFormat& change)
{
    QTextCursor c = textCursor();
    if (c.hasSelection()) {
        c.mergeCharFormat(change);
        return;
    }
    insertFormat().merge(change);
}

QColor RichTextBox::SelColor() const
{
    const QTextCharFormat f = textCursor().hasSelection() ? formatAtSelection() : insertionFormat();
    return f.foreground().style() == Qt::NoBrush ? palette().color(QPalette::Text) : f.foreground().color();
}

void RichTextBox::setSelColor(const QColor& c)
{
    QTextCharFormat f;
    f.setForeground(c);
    mergeSelection(f);
}

bool RichTextBox::SelBold() const
{
    const QTextCharFormat f = textCursor().hasSelection() ? formatAtSelection() : insertionFormat();
    return f.fontWeight() >= QFont::Bold;
}

void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelection(f);
}

bool RichTextBox::SelItalic() const
{
    const QTextCharFormat f = textCursor().hasSelection() ? formatAtSelection() : insertionFormat();
    return f.fontItalic();
}

void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelection(f);
}

bool RichTextBox::SelUnderline() const
{
    const QTextCharFormat f = textCursor().hasSelection() ? formatAtSelection() : insertionFormat();
    return f.fontUnderline();
}

void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeSelection(f);
}

QString RichTextBox::SelFontName() const
{
    const QTextCharFormat f = textCursor().hasSelection() ? formatAtSelection() : insertionFormat();
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? font().family() : families.first();
}

void RichTextBox::setSelFontName(const QString& family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    mergeSelection(f);
}

double RichTextBox::SelFontSize() const
{
    const QTextCharFormat f = textCursor().hasSelection() ? formatAtSelection() : insertionFormat();
    return f.fontPointSize() > 0 ? f.fontPointSize() : font().pointSizeF();
}

void RichTextBox::setSelFontSize(double points)
{
    if (points <= 0) return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeSelection(f);
}

QColor RichTextBox::SelBackColor() const
{
    const QTextCharFormat f = textCursor().hasSelection() ? formatAtSelection() : insertionFormat();
    return f.background().style() == Qt::NoBrush ? BackColor() : f.background().color();
}

void RichTextBox::setSelBackColor(const QColor& c)
{
    QTextCharFormat f;
    f.setBackground(c);
    mergeSelection(f);
}

void RichTextBox::setSelFormat(const QTextCharFormat& change)
{
    mergeSelection(change);
}

QColor RichTextBox::BackColor() const
{
    return palette().color(QPalette::Base);
}

void RichTextBox::setBackColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

// ---- appending ----

void RichTextBox::appendText(const QString& text, const QTextCharFormat& format)
{
    if (text.isEmpty()) return;
    if (deferWrites_) {
        // Runs of one format join up to a size, so that a long wait grows no one huge string.
        constexpr qsizetype kRunJoinLimit = 16384;
        // Kept with its line breaks made: a CR ending one text and an LF starting the next are
        // two breaks, as when written at once.
        const QString made = normalised(text);
        if (!pending_.empty() && pending_.back().picture.isNull() &&
            pending_.back().text.size() < kRunJoinLimit && pending_.back().format == format)
            pending_.back().text += made;
        else
            pending_.push_back({made, format, {}, {}});
        queued();
        return;
    }
    writeAtEnd(text, format);
}

void RichTextBox::appendText(const QString& text)
{
    if (text.isEmpty()) return;
    // Written at once: its format is read from the box as it stands now.
    const QTextCharFormat format = insertFormat();
    writeAtEnd(text, format);
}

void RichTextBox::writeAtEnd(const QString& text, const QTextCharFormat& format)
{
    // In an edit block, so that the cursor does not lay its line out to learn its x after the
    // insert: that would lay out every line appended, seen or not.
    settle();
    const EditBlock block(*this);
    batchCursor_.insertText(normalised(text), format);
}

bool RichTextBox::lastLineOpen() const
{
    if (!pending_.empty()) {
        if (!pending_.back().picture.isNull()) return true;
        // Waiting text has its breaks made already.
        const QChar last = pending_.back().text.back();
        return last != u'\n' && last != QChar::ParagraphSeparator;
    }
    // Asking the document lays no line out, where reading the last characters back would.
    return QTextEdit::document()->lastBlock().length() > 1;
}

void RichTextBox::caretToEnd(const QTextCharFormat& change)
{
    if (deferWrites_) {
        // A selection or a caret elsewhere goes at once, to the end written so far, so that the
        // user sees it go with the line; the text written later takes a caret at the end along.
        placeCaret(QTextEdit::document()->characterCount() - 1);
        pendingCaretToEnd_ = true;
        if (pendingCaretFormat_)
            pendingCaretFormat_->merge(change);
        else
            pendingCaretFormat_ = change;
        armSettle();
        return;
    }
    moveCaretToEnd(change);
}

void RichTextBox::moveCaretToEnd(const QTextCharFormat& change)
{
    placeCaret(document()->characterCount() - 1);
    if (change.propertyCount() > 0) insertFormat().merge(change);
}

void RichTextBox::placeCaret(int docPos)
{
    // Unmoved, the caret keeps its insertion format, and the view is not asked to follow it.
    QTextCursor c = QTextEdit::textCursor();
    if (!c.hasSelection() && c.position() == docPos) return;
    c.setPosition(docPos);
    setTextCursor(c);
}

RichTextBox::EditBlock::EditBlock(RichTextBox& box) : c_(box.batchCursor_)
{
    // Not movePosition(End): that lays the last paragraph out, on every line appended.
    const int end = box.QTextEdit::document()->characterCount() - 1;
    if (c_.position() != end || c_.hasSelection()) c_.setPosition(end);
    c_.beginEditBlock();
}

void RichTextBox::setDeferredWrites(bool on)
{
    deferWrites_ = on;
    if (!on) settle();
}

void RichTextBox::queued()
{
    // Text after a caret move takes the caret along and its own format, as written at once.
    pendingCaretFormat_.reset();
    armSettle();
}

void RichTextBox::armSettle()
{
    if (settleArmed_ || !isVisible()) return;
    settleArmed_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settleArmed_ = false;
            if (!isVisible()) { // hidden meanwhile: written, and scrolled, when shown
                if (std::exchange(scrollAfterWrite_, false)) scrollWhenShown_ = true;
                return;
            }
            // A turn's share, as the socket dispatches a turn's share of a flood.
            step([&] { writePending(std::max<qint64>(1, writeBudget_.count())); });
            // A view that follows the end follows it share by share.
            if (scrollAfterWrite_) {
                step([&] { scrollToWrittenEnd(); });
                scrollAfterWrite_ = hasPendingWrites();
            }
            if (hasPendingWrites()) armSettle();
        },
        Qt::QueuedConnection);
}

void RichTextBox::writePending(qint64 budgetNs) const
{
    // Reading the box from a handler of the document's signals during the write sees it as
    // written so far.
    if (writing_) return;
    const QScopedValueRollback<bool> writing(writing_, true);
    auto* self = const_cast<RichTextBox*>(this);
    if (!pending_.empty()) {
        QElapsedTimer clock;
        clock.start();
        const EditBlock block(*self);
        while (!pending_.empty()) {
            const PendingRun run = std::move(pending_.front());
            pending_.pop_front();
            if (run.picture.isNull())
                self->batchCursor_.insertText(run.text, run.format); // its breaks made when queued
            else
                self->insertPictureWith(self->batchCursor_, run.picture, run.pictureKey);
            if (budgetNs > 0 && clock.nsecsElapsed() >= budgetNs) break;
        }
    }
    // The caret moves after all the text it came before or with.
    if (pending_.empty() && std::exchange(pendingCaretToEnd_, false))
        self->moveCaretToEnd(std::exchange(pendingCaretFormat_, std::nullopt).value_or(QTextCharFormat()));
}

void RichTextBox::dropPending()
{
    pending_.clear();
    pendingCaretToEnd_ = false;
    pendingCaretFormat_.reset();
}

QString RichTextBox::pictureResource(const QImage& image, const QString& key)
{
    QString name = key;
    if (name.isEmpty()) {
        const size_t h = qHashBits(image.constBits(), size_t(image.sizeInBytes()));
        name = QStringLiteral("%1x%2-%3").arg(image.width()).arg(image.height()).arg(h, 0, 16);
    }
    const QUrl url(QStringLiteral("zt-picture:") + name);
    if (!document()->resource(QTextDocument::ImageResource, url).isValid())
        document()->addResource(QTextDocument::ImageResource, url, image);
    return url.toString();
}

void RichTextBox::insertPictureWith(QTextCursor& c, const QImage& image, const QString& key)
{
    if (image.isNull()) return;
    // A named picture's format is made once: its resource stays until the text is replaced.
    if (!key.isEmpty()) {
        if (const auto it = pictureFormats_.constFind(key); it != pictureFormats_.cend()) {
            c.insertImage(*it);
            return;
        }
    }
    QTextImageFormat f;
    f.setName(pictureResource(image, key));
    f.setWidth(image.width());
    f.setHeight(image.height());
    if (!key.isEmpty()) pictureFormats_.insert(key, f);
    c.insertImage(f);
}

void RichTextBox::appendPicture(const QImage& image, const QString& key)
{
    if (image.isNull()) return;
    if (deferWrites_) {
        pending_.push_back({{}, {}, image, key});
        queued();
        return;
    }
    settle();
    const EditBlock block(*this);
    insertPictureWith(batchCursor_, image, key);
}

void RichTextBox::insertPicture(const QImage& image, const QString& key)
{
    QTextCursor c = textCursor();
    insertPictureWith(c, image, key);
    setTextCursor(c);
}

void RichTextBox::beginBatch()
{
    if (batchDepth_++ > 0) return;
    // An empty edit block still tells the document's watchers of a change.
    batchBlockOpen_ = !deferWrites_;
    if (batchBlockOpen_) batchCursor_.beginEditBlock();
}

void RichTextBox::endBatch()
{
    if (batchDepth_ > 0 && --batchDepth_ == 0 && std::exchange(batchBlockOpen_, false))
        batchCursor_.endEditBlock();
}

void RichTextBox::scrollToEnd()
{
    // A pane not on screen (another tab, a hidden window) scrolls when it is shown.
    if (!isVisible()) {
        scrollWhenShown_ = true;
        return;
    }
    settle();
    scrollToWrittenEnd();
}

void RichTextBox::scrollToWrittenEnd()
{
    scrollWhenShown_ = false;
    // The last lines' true heights first, so that the end is where the bar's end is.
    if (auto* layout = qobject_cast<PaneLayout*>(QTextEdit::document()->documentLayout()))
        layout->ensureTailLaidOut(viewport()->height());
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

void RichTextBox::scrollToEndSoon()
{
    if (scrollPending_) return;
    scrollPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scrollPending_ = false;
            // Text still being written a share a turn: the writer scrolls after each share.
            if (settleArmed_)
                scrollAfterWrite_ = true;
            else
                scrollToEnd();
        },
        Qt::QueuedConnection);
}

// ---- user input ----

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasImage() || source->hasText();
}

void RichTextBox::insertFromMimeData(const QMimeData* source)
{
    // Pasted pictures become one-character pictures; anything else plain text only.
    if (source->hasImage()) {
        insertPicture(qvariant_cast<QImage>(source->imageData()));
        return;
    }
    if (source->hasText()) setSelText(source->text());
}

void RichTextBox::mouseReleaseEvent(QMouseEvent* e)
{
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) emit Click();
}

void RichTextBox::settleForUser()
{
    if (!hasPendingWrites()) return;
    step([&] { settle(); });
    // The view stays where the user acts; the next line that arrives asks to follow again.
    scrollAfterWrite_ = false;
}

bool RichTextBox::event(QEvent* e)
{
    // What the user does acts on all of the text.
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
        settleForUser();
        break;
    default:
        break;
    }
    return QTextEdit::event(e);
}

bool RichTextBox::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) settleForUser();
    return QTextEdit::viewportEvent(e);
}

void RichTextBox::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    if (t.size() == 1) {
        int key = static_cast<unsigned char>(Ansi::encodeChar(t[0]));
        emit KeyPress(key);
        if (key == 0) {
            e->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(e);
}
