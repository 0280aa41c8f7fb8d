#pragma once
// The document layout of the rich-text panes: lays a paragraph out only when it is drawn,
// hit or measured, so appending a line costs the same at any length and a burst of lines
// costs the layout of the few that are seen. Paragraphs not laid out yet count one line
// of the default font; their true height replaces that when they are laid out. Pictures
// are drawn from the document's image resources. Plain paragraphs only (no tables,
// frames or lists), which is all the panes hold.

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QTextOption>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class QTextBlock;
class QTextLayout;

class PaneLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit PaneLayout(QTextDocument* doc);
    ~PaneLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // Lays out the last paragraphs until they fill height, so that a scroll to the end
    // lands on the true end. Announces a changed document size at once.
    void ensureTailLaidOut(qreal height);
    // Lays out block and the paragraphs before it until they fill height, so that a scroll that
    // brings the block to the bottom of a view that high lands where a paint then draws it.
    // Announces a changed document size at once.
    void ensureLaidOutAbove(const QTextBlock& block, qreal height);

    // For tests and the benchmark: paragraphs that hold a layout of this class now.
    int laidOutCount() const { return int(cache_.size()); }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Settings
    {
        qreal width = -1;
        qreal margin = 0;
        QFont font;
        QTextOption option;
    };

    Settings currentSettings() const;
    bool sameSettings(const Settings& s) const;
    void reset();
    void layOutAbove(QTextBlock block, qreal height) const;
    int estimate() const { return estimate_; }

    // Paragraph heights as a Fenwick tree over block numbers.
    int64_t prefix(int count) const; // height of blocks [0, count)
    void add(int index, int64_t delta) const;
    void appendHeight(int height);
    void rebuildTree();
    int blockAtY(qreal y) const; // block whose band holds y (document coordinates less margin)

    // The laid-out lines of a block, from a small cache of the blocks used last; the
    // block's height is recorded from them.
    QTextLayout* layoutFor(const QTextBlock& block) const;
    qreal layOut(QTextLayout& tl, const QTextBlock& block) const;
    void recordHeight(int index, qreal height) const;
    void dropCached(int first, int last) const;
    void dropAllCached() const;
    // The blocks in [first, last] changed: the layouts Qt keeps in them are stale.
    void markDirty(int first, int last);
    void announceSize() const;
    // From inside a paint or a measurement: after the events now pending.
    void announceSizeLater() const;
    // A paragraph that changed height moved all that lies below it: the view repaints from there,
    // or it would keep (and a scroll would carry along) what it drew of them where they were.
    void announceMoved() const;
    qreal textWidth() const;

    struct Cached
    {
        std::unique_ptr<QTextLayout> layout;
        std::list<int>::iterator used;
    };

    Settings settings_;
    int estimate_ = 16;
    // mutable: drawing and hit testing lay paragraphs out on demand.
    mutable std::vector<int> heights_;
    mutable std::vector<int64_t> tree_; // 1-based Fenwick tree
    mutable std::unordered_map<int, Cached> cache_;
    mutable std::list<int> used_; // cached block numbers, most recently used first
    mutable qreal naturalWidth_ = 0;
    mutable bool sizeChanged_ = false;
    mutable bool announcePending_ = false;
    mutable qreal movedFrom_ = -1; // top of the highest paragraph that changed height; -1: none
    QObject* pictures_ = nullptr;
    qreal tailHeight_ = 0; // the view's height at the last scroll to the end
};
