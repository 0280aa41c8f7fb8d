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

namespace {

// Paragraphs that keep their layout; beyond this the ones far from the view lose it again.
constexpr size_t kMaxLaidOut = 3000;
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
    reset();
}

PaneLayout::~PaneLayout() = default;

// ---- settings ----

PaneLayout::Settings PaneLayout::currentSettings() const
{
    const QTextDocument* doc = document();
    return {doc->pageSize().width(), doc->documentMargin(), doc->defaultFont(), doc->defaultTextOption()};
}

bool PaneLayout::sameSettings(const Settings& s) const
{
    const QTextOption& a = settings_.option;
    const QTextOption& b = s.option;
    return s.width == settings_.width && s.margin == settings_.margin && s.font == settings_.font &&
           a.wrapMode() == b.wrapMode() && a.alignment() == b.alignment() && a.flags() == b.flags() &&
           a.textDirection() == b.textDirection() && a.tabStopDistance() == b.tabStopDistance();
}

qreal PaneLayout::textWidth() const
{
    const qreal w = settings_.width - 2 * settings_.margin;
    return settings_.width > 0 && w > 0 ? w : qreal(INT_MAX);
}

void PaneLayout::reset()
{
    settings_ = currentSettings();
    estimate_ = std::max(1, int(std::ceil(QFontMetricsF(settings_.font).lineSpacing())));
    for (int i : laidList_)
        if (i < int(laidOut_.size()) && laidOut_[size_t(i)]) document()->findBlockByNumber(i).clearLayout();
    laidList_.clear();
    const size_t count = size_t(std::max(1, document()->blockCount()));
    heights_.assign(count, estimate_);
    laidOut_.assign(count, 0);
    naturalWidth_ = 0;
    rebuildTree();
}

// ---- heights ----

int64_t PaneLayout::prefix(int count) const
{
    int64_t sum = 0;
    for (int i = std::min(count, int(heights_.size())); i > 0; i -= i & -i)
        sum += tree_[size_t(i)];
    return sum;
}

void PaneLayout::add(int index, int64_t delta) const
{
    for (int i = index + 1; i < int(tree_.size()); i += i & -i)
        tree_[size_t(i)] += delta;
}

void PaneLayout::appendHeight(int height)
{
    // The new node covers (i - lowbit(i), i]: its own height and the ones before it.
    heights_.push_back(height);
    const int i = int(heights_.size());
    tree_.push_back(height + prefix(i - 1) - prefix(i - (i & -i)));
}

void PaneLayout::rebuildTree()
{
    const size_t n = heights_.size();
    tree_.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        tree_[i] += heights_[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) tree_[parent] += tree_[i];
    }
}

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

bool PaneLayout::ensureLaidOut(const QTextBlock& block) const
{
    const int i = block.blockNumber();
    if (i < 0 || i >= int(heights_.size()) || laidOut_[size_t(i)]) return false;
    QTextLayout* tl = block.layout();
    QTextOption option = settings_.option;
    option.setTextDirection(block.textDirection());
    if (block.blockFormat().hasProperty(QTextFormat::BlockAlignment))
        option.setAlignment(block.blockFormat().alignment());
    tl->setTextOption(option);
    const qreal width = textWidth();
    qreal height = 0;
    tl->beginLayout();
    for (QTextLine line = tl->createLine(); line.isValid(); line = tl->createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        naturalWidth_ = std::max(naturalWidth_, line.naturalTextWidth());
    }
    tl->endLayout();
    laidOut_[size_t(i)] = 1;
    laidList_.push_back(i);
    const int h = std::max(1, int(std::ceil(height)));
    if (h == heights_[size_t(i)]) return false;
    add(i, h - heights_[size_t(i)]);
    heights_[size_t(i)] = h;
    sizeChanged_ = true;
    return true;
}

void PaneLayout::markDirty(int first, int last)
{
    for (int i = std::max(0, first); i <= last && i < int(laidOut_.size()); ++i) {
        if (!laidOut_[size_t(i)]) continue;
        laidOut_[size_t(i)] = 0;
        document()->findBlockByNumber(i).clearLayout();
    }
}

void PaneLayout::evictFarFrom(int keepFirst, int keepLast) const
{
    if (laidList_.size() <= kMaxLaidOut) return;
    std::vector<int> kept;
    for (int i : laidList_) {
        if (i >= int(laidOut_.size()) || !laidOut_[size_t(i)]) continue;
        if (i >= keepFirst && i <= keepLast) {
            kept.push_back(i);
            continue;
        }
        // Its height stays known; only the lines go until it is seen again.
        laidOut_[size_t(i)] = 0;
        document()->findBlockByNumber(i).clearLayout();
    }
    laidList_ = std::move(kept);
}

void PaneLayout::announceSize() const
{
    if (!sizeChanged_) return;
    sizeChanged_ = false;
    emit const_cast<PaneLayout*>(this)->documentSizeChanged(documentSize());
}

void PaneLayout::announceSizeLater() const
{
    if (!sizeChanged_ || announcePending_) return;
    announcePending_ = true;
    QMetaObject::invokeMethod(
        const_cast<PaneLayout*>(this),
        [this] {
            announcePending_ = false;
            announceSize();
        },
        Qt::QueuedConnection);
}

void PaneLayout::ensureTailLaidOut(qreal height)
{
    qreal covered = 0;
    for (QTextBlock b = document()->lastBlock(); b.isValid() && covered < height; b = b.previous()) {
        ensureLaidOut(b);
        covered += heights_[size_t(b.blockNumber())];
    }
    announceSize();
}

int PaneLayout::laidOutCount() const
{
    return int(std::count(laidOut_.begin(), laidOut_.end(), uint8_t(1)));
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
    const int lastOld = lastNew - delta;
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
        markDirty(first, std::min(std::max(first, lastOld), oldCount - 1));
        if (delta != 0) {
            const bool atTail = lastOld == oldCount - 1;
            auto at = [&](auto& v) { return v.begin() + (first + 1); };
            if (delta > 0) {
                if (atTail) {
                    laidOut_.resize(size_t(count), 0);
                    for (int k = 0; k < delta; ++k)
                        appendHeight(estimate_);
                } else {
                    heights_.insert(at(heights_), size_t(delta), estimate_);
                    laidOut_.insert(at(laidOut_), size_t(delta), 0);
                    rebuildTree();
                }
            } else {
                heights_.erase(at(heights_), at(heights_) + (-delta));
                laidOut_.erase(at(laidOut_), at(laidOut_) + (-delta));
                if (atTail)
                    tree_.resize(heights_.size() + 1);
                else
                    rebuildTree();
            }
            if (!atTail) {
                laidList_.clear();
                for (size_t i = 0; i < laidOut_.size(); ++i)
                    if (laidOut_[i]) laidList_.push_back(int(i));
            }
        }
    }
    // The view learns a new size once per batch of changes; a scroll to the end asks at once.
    if (documentSize().height() != oldHeight) sizeChanged_ = true;
    announceSizeLater();
    const qreal y = settings_.margin + qreal(prefix(repaintFrom));
    emit update(QRectF(0, y, 1e9, 1e9));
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

QRectF PaneLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid() || block.blockNumber() >= int(heights_.size())) return {};
    ensureLaidOut(block);
    const int i = block.blockNumber();
    const qreal m = settings_.margin;
    const qreal width = settings_.width > 0 ? settings_.width - 2 * m : naturalWidth_;
    QRectF r(m, m + qreal(prefix(i)), width, heights_[size_t(i)]);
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
    ensureLaidOut(block);
    const QTextLayout* tl = block.layout();
    const QPointF local = point - QPointF(m, m + qreal(prefix(block.blockNumber())));
    if (tl->lineCount() == 0) return accuracy == Qt::ExactHit ? -1 : block.position();
    QTextLine line = tl->lineAt(0);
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

    const int firstShown = blockAtY(clip.top() - m);
    QTextBlock block = doc->findBlockByNumber(firstShown);
    int lastShown = firstShown;
    while (block.isValid()) {
        const int i = block.blockNumber();
        const qreal y = m + qreal(prefix(i));
        if (y > clip.bottom()) break;
        ensureLaidOut(block);
        lastShown = i;
        if (y + heights_[size_t(i)] >= clip.top()) {
            QTextLayout* tl = block.layout();
            const int blpos = block.position();
            const int bllen = block.length();
            QList<QTextLayout::FormatRange> selections;
            for (const Selection& range : context.selections) {
                const int selStart = range.cursor.selectionStart() - blpos;
                const int selEnd = range.cursor.selectionEnd() - blpos;
                if (selStart < bllen && selEnd > 0 && selEnd > selStart) {
                    selections.append({std::max(0, selStart), std::min(bllen, selEnd) - std::max(0, selStart),
                                       range.format});
                } else if (!range.cursor.hasSelection() &&
                           range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                           block.contains(range.cursor.position())) {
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
    evictFarFrom(firstShown - 200, lastShown + 200);
    // Heights found while drawing move what lies below; the view learns it after this paint.
    announceSizeLater();
}

#include "PaneLayout.moc"
