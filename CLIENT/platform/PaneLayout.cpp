/*
 * Keeps one height per paragraph, guessed at first and corrected when the paragraph is laid out.
 * documentChanged fits the heights to an edit and drops stale layouts; draw and hitTest find the
 * block at a y through a Fenwick tree over the heights and take its lines from layoutFor. A height
 * that proves different goes through recordHeight, which notes in movedFrom_ and sizeChanged_ what
 * the view must hear from the announce methods. Cached layouts are keyed by block number, so
 * renumbering has to drop them.
 */
#include "platform/PaneLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Laid-out paragraphs kept: a few screens' worth. Others keep only their height.
constexpr size_t kCacheSize = 400;
// A change touching more paragraphs than this starts the whole layout afresh.
constexpr int kMaxDirtyRange = 2000;

// Pictures: the format's size, drawn from the document's image resource of its name.
class PictureHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override
    {
        const QTextImageFormat f = format.toImageFormat();
        if (f.hasProperty(QTextFormat::ImageWidth) && f.hasProperty(QTextFormat::ImageHeight))
            return {f.width(), f.height()};
        return imageOf(doc, f).size();
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                    const QTextFormat& format) override
    {
        const QImage image = imageOf(doc, format.toImageFormat());
        if (!image.isNull()) painter->drawImage(rect, image);
    }

private:
    // The format's name is the resource's URL. A value that can't be read as a QImage gives a null
    // image, for which drawObject paints nothing.
    static QImage imageOf(QTextDocument* doc, const QTextImageFormat& f)
    {
        const QVariant v = doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
        return v.value<QImage>();
    }
};

} // namespace

PaneLayout::PaneLayout(QTextDocument* doc) : QAbstractTextDocumentLayout(doc)
{
    pictures_ = new PictureHandler(this);
    registerHandler(QTextFormat::ImageObject, pictures_);
    // Read by the view: without alignment, "no wrap" may lay lines out without a width.
    setProperty("contentHasAlignment", false);
    reset();
}

PaneLayout::~PaneLayout() = default;

// ---- settings ----

PaneLayout::Settings PaneLayout::currentSettings() const
{
    const QTextDocument* doc = document();
    return {doc->pageSize().width(), doc->documentMargin(), doc->defaultFont(), doc->defaultTextOption()};
}

// documentChanged skips a change of the whole document when this returns true, so any further
// setting that layOut comes to depend on must be compared here too.
bool PaneLayout::sameSettings(const Settings& s) const
{
    const QTextOption& a = settings_.option;
    const QTextOption& b = s.option;
    return s.width == settings_.width && s.margin == settings_.margin && s.font == settings_.font &&
           a.wrapMode() == b.wrapMode() && a.alignment() == b.alignment() && a.flags() == b.flags() &&
           a.textDirection() == b.textDirection() && a.tabStopDistance() == b.tabStopDistance();
}

// A page width of 400 with a margin of 4 gives 392. Without a positive page width, or with margins
// that use it up, lines are in effect unbounded.
qreal PaneLayout::textWidth() const
{
    const qreal w = settings_.width - 2 * settings_.margin;
    return settings_.width > 0 && w > 0 ? w : qreal(INT_MAX);
}

// The order matters: the estimate and the line width come from settings_, and the tree must be
// rebuilt before the tail is laid out, since recordHeight adds its corrections to it.
void PaneLayout::reset()
{
    settings_ = currentSettings();
    estimate_ = std::max(1, int(std::ceil(QFontMetricsF(settings_.font).lineSpacing())));
    dropAllCached();
    // The layouts Qt keeps in the blocks, which the view's cursor and selection code reads, have
    // the old width: laid out again when next measured.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        b.clearLayout();
    const size_t count = size_t(std::max(1, document()->blockCount()));
    heights_.assign(count, estimate_);
    naturalWidth_ = 0;
    rebuildTree();
    // The view decides on its scroll bar from the size it reads right after a new width:
    // with only estimates there, a tail that overflows would read as fitting, and the bar
    // would go (and the view stop at the top) until enough lines came to cover the guess.
    if (tailHeight_ > 0) layOutAbove(document()->lastBlock(), tailHeight_);
}

// The block itself isn't counted towards height: for 300 and paragraphs 16 high, 19 blocks above
// it are laid out (304). Heights are read after layoutFor has corrected them.
void PaneLayout::layOutAbove(QTextBlock block, qreal height) const
{
    if (!block.isValid()) return;
    layoutFor(block);
    qreal covered = 0;
    for (QTextBlock b = block.previous(); b.isValid() && covered < height; b = b.previous()) {
        layoutFor(b);
        covered += heights_[size_t(b.blockNumber())];
    }
}

// ---- heights ----

int64_t PaneLayout::prefix(int count) const
{
    // Clearing the lowest set bit steps through the nodes that make up the range: prefix(6) is
    // tree_[6] (blocks 4 and 5) plus tree_[4] (blocks 0 to 3).
    int64_t sum = 0;
    for (int i = std::min(count, int(heights_.size())); i > 0; i -= i & -i)
        sum += tree_[size_t(i)];
    return sum;
}

void PaneLayout::add(int index, int64_t delta) const
{
    // Adding the lowest set bit reaches the nodes whose range holds the block: among 8 blocks,
    // block 4 changes nodes 5, 6 and 8.
    for (int i = index + 1; i < int(tree_.size()); i += i & -i)
        tree_[size_t(i)] += delta;
}

void PaneLayout::appendHeight(int height)
{
    // The new node covers (i - lowbit(i), i]: its own height and the ones before it.
    heights_.push_back(height);
    // For i = 6 the node holds blocks 4 and 5: the new height plus prefix(5) less prefix(4). Both
    // sums read older nodes only, so no other node changes.
    const int i = int(heights_.size());
    tree_.push_back(height + prefix(i - 1) - prefix(i - (i & -i)));
}

void PaneLayout::rebuildTree()
{
    const size_t n = heights_.size();
    tree_.assign(n + 1, 0);
    // One pass is enough: when i is reached, its smaller children have already been added, so its
    // sum is complete and goes on to its parent, as 6 goes to 8.
    for (size_t i = 1; i <= n; ++i) {
        tree_[i] += heights_[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) tree_[parent] += tree_[i];
    }
}

// Steps down by powers of two, taking each node whose sum still fits in rest; pos counts the
// blocks wholly above y. With heights 16, 16, 16, a y of 32 takes node 2 and gives block 2, so a
// boundary belongs to the lower block. A y past the end gives the last block. Relies on heights of
// at least 1.
int PaneLayout::blockAtY(qreal y) const
{
    const int n = int(heights_.size());
    if (y <= 0 || n == 0) return 0;
    int pos = 0;
    int64_t rest = int64_t(std::floor(y));
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    for (; step > 0; step /= 2) {
        if (pos + step <= n && tree_[size_t(pos + step)] <= rest) {
            pos += step;
            rest -= tree_[size_t(pos)];
        }
    }
    return std::min(pos, n - 1);
}

// ---- laying out ----

qreal PaneLayout::layOut(QTextLayout& tl, const QTextBlock& block) const
{
    // Fills both the cached layouts and those Qt keeps in the blocks, so the two break lines alike
    // and measure the same height.
    QTextOption option = settings_.option;
    option.setTextDirection(block.textDirection());
    if (block.blockFormat().hasProperty(QTextFormat::BlockAlignment))
        option.setAlignment(block.blockFormat().alignment());
    tl.setTextOption(option);
    const qreal width = textWidth();
    qreal height = 0;
    tl.beginLayout();
    for (QTextLine line = tl.createLine(); line.isValid(); line = tl.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
    }
    tl.endLayout();
    return height;
}

// Keeps heights_ and tree_ in step by adding only the difference to the tree. Heights are rounded
// up, so 47.3 becomes 48. The caller still has to announce what is noted here.
void PaneLayout::recordHeight(int i, qreal height) const
{
    if (i < 0 || i >= int(heights_.size())) return;
    const int h = std::max(1, int(std::ceil(height)));
    if (h == heights_[size_t(i)]) return;
    add(i, h - heights_[size_t(i)]);
    heights_[size_t(i)] = h;
    sizeChanged_ = true;
    const qreal top = settings_.margin + qreal(prefix(i));
    if (movedFrom_ < 0 || top < movedFrom_) movedFrom_ = top;
}

// May correct the block's height, so read heights_ after this call. The cache owns the layout: the
// pointer holds until the entry is dropped or pushed out by later calls.
QTextLayout* PaneLayout::layoutFor(const QTextBlock& block) const
{
    const int i = block.blockNumber();
    if (const auto it = cache_.find(i); it != cache_.end()) {
        used_.splice(used_.begin(), used_, it->second.used);
        return it->second.layout.get();
    }
    auto tl = std::make_unique<QTextLayout>(block);
    // Kept glyphs let a paint draw without shaping the text again.
    tl->setCacheEnabled(true);
    recordHeight(i, layOut(*tl, block));
    QTextLayout* result = tl.get();
    used_.push_front(i);
    cache_.emplace(i, Cached{std::move(tl), used_.begin()});
    if (cache_.size() > kCacheSize) {
        // The back of the list is the block used longest ago. The map entry goes first, because
        // its key is read from that list node.
        cache_.erase(used_.back());
        used_.pop_back();
    }
    return result;
}

// Both bounds are inclusive, and last may be INT_MAX. Map and list entries go together, since each
// entry holds an iterator into the list.
void PaneLayout::dropCached(int first, int last) const
{
    if (cache_.empty() || last < first) return;
    auto drop = [&](auto it) {
        used_.erase(it->second.used);
        return cache_.erase(it);
    };
    // A change touches a block or two: look them up rather than walk the cache.
    if (int64_t(last) - first < 64) {
        for (int i = first; i <= last; ++i)
            if (const auto it = cache_.find(i); it != cache_.end()) drop(it);
        return;
    }
    for (auto it = cache_.begin(); it != cache_.end();)
        it = it->first >= first && it->first <= last ? drop(it) : std::next(it);
}

void PaneLayout::dropAllCached() const
{
    cache_.clear();
    used_.clear();
}

// A cleared layout has no lines, which makes blockBoundingRect lay the block out again. The
// recorded height stays until the block is next measured.
void PaneLayout::markDirty(int first, int last)
{
    // The block's own layout, which the cursor code of the view uses, is stale too.
    QTextBlock b = document()->findBlockByNumber(std::max(0, first));
    for (int i = std::max(0, first); i <= last && b.isValid(); ++i, b = b.next())
        b.clearLayout();
}

void PaneLayout::announceSize() const
{
    if (!sizeChanged_) return;
    sizeChanged_ = false;
    emit const_cast<PaneLayout*>(this)->documentSizeChanged(documentSize());
}

// However many calls come before the event loop runs, one queued call answers them. Qt drops it if
// this layout, its context object, is destroyed first.
void PaneLayout::announceSizeLater() const
{
    if ((!sizeChanged_ && movedFrom_ < 0) || announcePending_) return;
    announcePending_ = true;
    QMetaObject::invokeMethod(
        const_cast<PaneLayout*>(this),
        [this] {
            announcePending_ = false;
            announceMoved();
            announceSize();
        },
        Qt::QueuedConnection);
}

void PaneLayout::announceMoved() const
{
    if (movedFrom_ < 0) return;
    // Reset before the signal goes out, so a move noted while the view handles it starts a new
    // record.
    const qreal y = std::exchange(movedFrom_, -1);
    emit const_cast<PaneLayout*>(this)->update(QRectF(0, y, 1e9, 1e9));
}

void PaneLayout::ensureTailLaidOut(qreal height)
{
    tailHeight_ = height;
    ensureLaidOutAbove(document()->lastBlock(), height);
}

void PaneLayout::ensureLaidOutAbove(const QTextBlock& block, qreal height)
{
    layOutAbove(block, height);
    announceMoved();
    announceSize();
}

// ---- changes ----

void PaneLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const int count = doc->blockCount();
    const int oldCount = int(heights_.size());
    const int delta = count - oldCount;
    const qreal oldHeight = documentSize().height();

    // The whole document at once: a new width, font or option, or everything replaced.
    const bool whole = from == 0 && charsRemoved == 0 && charsAdded >= doc->characterCount();
    const QTextBlock firstBlock = doc->findBlock(from);
    const QTextBlock lastBlock = doc->findBlock(std::max(from, from + charsAdded - 1));
    const int first = firstBlock.isValid() ? firstBlock.blockNumber() : count - 1;
    const int lastNew = lastBlock.isValid() ? lastBlock.blockNumber() : count - 1;
    // The last touched block in the old numbering. If three blocks become four and blocks 2 and 3
    // are touched, delta is 1 and lastOld is 2, the old last block: a change at the tail.
    const int lastOld = lastNew - delta;
    // Heights are patched only if the touched span fits both numberings; lastOld is first - 1 when
    // as many blocks were added as were touched. Otherwise all starts afresh.
    const bool consistent = first >= 0 && lastNew >= first && lastOld >= first - 1 && lastOld < oldCount;

    int repaintFrom = first;
    // Width, margin, font and options change only through a change of the whole document.
    if ((whole && !sameSettings(currentSettings())) || !consistent || (whole && delta != 0) ||
        lastNew - first > kMaxDirtyRange) {
        reset();
        repaintFrom = 0;
    } else if (whole) {
        // Same settings and paragraphs: nothing to lay out again.
        return;
    } else {
        // Covers the touched blocks under their old and their new numbers.
        dropCached(first, std::max(lastOld, lastNew));
        markDirty(first, lastNew);
        if (delta != 0) {
            const bool atTail = lastOld == oldCount - 1;
            auto at = [&](auto& v) { return v.begin() + (first + 1); };
            if (delta > 0) {
                if (atTail) {
                    for (int k = 0; k < delta; ++k)
                        appendHeight(estimate_);
                } else {
                    heights_.insert(at(heights_), size_t(delta), estimate_);
                    rebuildTree();
                }
            } else {
                // With first and lastNew 1 and lastOld 3, delta is -2, and the heights of blocks 2
                // and 3 go.
                heights_.erase(at(heights_), at(heights_) + (-delta));
                // A node sums only heights up to its own number, so cutting nodes off the end
                // leaves the others right.
                if (atTail)
                    tree_.resize(heights_.size() + 1);
                else
                    rebuildTree();
            }
            // Cached layouts are kept by block number: renumbered blocks lose them.
            if (!atTail)
                dropAllCached();
            else if (delta < 0)
                dropCached(count, INT_MAX);
        }
    }
    // The view learns a new size once per batch of changes; a scroll to the end asks at once.
    if (documentSize().height() != oldHeight) sizeChanged_ = true;
    announceSizeLater();
    const qreal y = settings_.margin + qreal(prefix(repaintFrom));
    if (movedFrom_ < 0 || y < movedFrom_) movedFrom_ = y;
    announceMoved();
}

// ---- geometry ----

QSizeF PaneLayout::documentSize() const
{
    const qreal m = settings_.margin;
    const qreal width = settings_.width > 0 ? settings_.width : naturalWidth_ + 2 * m;
    return {width, qreal(prefix(int(heights_.size()))) + 2 * m};
}

QRectF PaneLayout::frameBoundingRect(QTextFrame* frame) const
{
    if (frame != document()->rootFrame()) return {};
    return {QPointF(0, 0), documentSize()};
}

// Records the height before building the rectangle, so the block's own height is the measured one,
// while its top may still rest on estimates for blocks above. An invalid block, or one past the
// known heights, gives an empty rectangle.
QRectF PaneLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid() || block.blockNumber() >= int(heights_.size())) return {};
    // The view's cursor code reads the block's own layout after asking for its place.
    QTextLayout* own = block.layout();
    if (own->lineCount() == 0) recordHeight(block.blockNumber(), layOut(*own, block));
    const int i = block.blockNumber();
    const qreal m = settings_.margin;
    const qreal width = settings_.width > 0 ? settings_.width - 2 * m : naturalWidth_;
    const QRectF r(m, m + qreal(prefix(i)), width, heights_[size_t(i)]);
    announceMoved();
    announceSizeLater();
    return r;
}

int PaneLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    const QTextDocument* doc = document();
    const qreal m = settings_.margin;
    const int total = int(prefix(int(heights_.size())));
    if (accuracy == Qt::ExactHit && (point.y() < m || point.y() >= m + total)) return -1;
    const QTextBlock block = doc->findBlockByNumber(blockAtY(point.y() - m));
    if (!block.isValid()) return -1;
    const QTextLayout* tl = layoutFor(block);
    announceMoved();
    announceSizeLater();
    const QPointF local = point - QPointF(m, m + qreal(prefix(block.blockNumber())));
    if (tl->lineCount() == 0) return accuracy == Qt::ExactHit ? -1 : block.position();
    QTextLine line = tl->lineAt(0);
    // A block that proves shorter than its estimate can leave the point below all its lines; the
    // last line is then taken, and an exact hit fails on the y test.
    for (int k = 0; k < tl->lineCount(); ++k) {
        const QTextLine l = tl->lineAt(k);
        line = l;
        if (local.y() < l.y() + l.height()) break;
    }
    if (accuracy == Qt::ExactHit) {
        if (local.x() < line.x() || local.x() >= line.x() + line.naturalTextWidth()) return -1;
        if (local.y() < line.y() || local.y() >= line.y() + line.height()) return -1;
    }
    const int at = line.xToCursor(local.x(), QTextLine::CursorBetweenCharacters);
    // The length includes the paragraph separator, so in a block of length 10 the result is at
    // most 9 past its start.
    return block.position() + std::clamp(at, 0, std::max(0, block.length() - 1));
}

// ---- drawing ----

void PaneLayout::draw(QPainter* painter, const PaintContext& context)
{
    const QTextDocument* doc = document();
    const qreal m = settings_.margin;
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(0, 0, 1e9, 1e9);
    const int cursorWidth = property("cursorWidth").isValid() ? property("cursorWidth").toInt() : 1;
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));

    QTextBlock block = doc->findBlockByNumber(blockAtY(clip.top() - m));
    while (block.isValid()) {
        const int i = block.blockNumber();
        const qreal y = m + qreal(prefix(i));
        // Tested before layoutFor, so blocks below the clip aren't laid out. y is taken anew for
        // each block and so includes the corrections just made above it.
        if (y > clip.bottom()) break;
        QTextLayout* tl = layoutFor(block);
        if (y + heights_[size_t(i)] >= clip.top()) {
            const int blpos = block.position();
            const int bllen = block.length();
            QList<QTextLayout::FormatRange> selections;
            for (const Selection& range : context.selections) {
                // Relative to the block: at position 100 with length 20, a selection from 90 to
                // 110 gives -10 and 10, cut to start 0, length 10.
                const int selStart = range.cursor.selectionStart() - blpos;
                const int selEnd = range.cursor.selectionEnd() - blpos;
                if (selStart < bllen && selEnd > 0 && selEnd > selStart) {
                    selections.append({std::max(0, selStart), std::min(bllen, selEnd) - std::max(0, selStart),
                                       range.format});
                } else if (!range.cursor.hasSelection() &&
                           range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                           block.contains(range.cursor.position())) {
                    // Without selected text, a full-width format marks the cursor's line. The
                    // paragraph's last line also takes the separator: start 12, length 7 in a
                    // block of 20 becomes length 8.
                    const QTextLine l = tl->lineForTextPosition(range.cursor.position() - blpos);
                    int length = l.textLength();
                    if (l.textStart() + length == bllen - 1) ++length;
                    selections.append({l.textStart(), length, range.format});
                }
            }
            const QPointF offset(m, y);
            tl->draw(painter, offset, selections, clip);
            if (context.cursorPosition >= blpos && context.cursorPosition < blpos + bllen)
                tl->drawCursor(painter, offset, context.cursorPosition - blpos, cursorWidth);
        }
        block = block.next();
    }
    painter->restore();
    // Heights found while drawing move what lies below, also outside this paint's region; the
    // view learns it after this paint.
    announceSizeLater();
}

#include "PaneLayout.moc"
