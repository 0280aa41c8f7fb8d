// The sizing edges' geometry: which edges a point lies on, and the window a drag of them makes.

#include "platform/SizingEdges.h"

#include <gtest/gtest.h>

using SizingEdges::kWidth;

// A 200 by 100 window covers x 0 to 199 and y 0 to 99. The left edge takes x from 0 to kWidth - 1
// and the right edge from 200 - kWidth to 199, so kWidth and 199 - kWidth already count as inside.
// Near a corner both edges are returned; the {1, 98} row needs kWidth to be at least 2.
TEST(SizingEdgesTest, APointLiesOnTheEdgesWithinTheirWidthOfItAndOnNoneInside)
{
    const QSize size(200, 100);
    const struct
    {
        QPoint at;
        Qt::Edges edges;
    } cases[] = {
        {{100, 50}, {}},
        {{kWidth, kWidth}, {}},
        {{0, 50}, Qt::LeftEdge},
        {{kWidth - 1, 50}, Qt::LeftEdge},
        {{199, 50}, Qt::RightEdge},
        {{200 - kWidth, 50}, Qt::RightEdge},
        {{199 - kWidth, 50}, {}},
        {{100, 0}, Qt::TopEdge},
        {{100, 99}, Qt::BottomEdge},
        {{0, 0}, Qt::LeftEdge | Qt::TopEdge},
        {{199, 99}, Qt::RightEdge | Qt::BottomEdge},
        {{1, 98}, Qt::LeftEdge | Qt::BottomEdge},
        // Outside the window: none of its edges.
        {{200, 50}, {}},
        {{-1, 50}, {}},
        {{100, 100}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SizingEdges::edgesAt(size, c.at), c.edges) << c.at.x() << "," << c.at.y();
}

// Each pressed edge takes only its own axis of the movement, and the opposite edge stays put.
// Dragging left by {-30, 9} gives x 70 and width 330, ignoring the 9. At the minimum it is the
// dragged edge that stops: the right side lies at 100 + 300 = 400, so a left edge pushed 400
// further stops at 400 - 50 = 350 instead of shoving the window along.
TEST(SizingEdgesTest, ADragMovesOnlyTheEdgesPressedAndStopsAtTheMinimum)
{
    const QRect start(100, 200, 300, 80);
    const QSize minimum(50, 30);
    const struct
    {
        const char* what;
        Qt::Edges edges;
        QPoint moved;
        QRect result;
    } cases[] = {
        {"right, wider", Qt::RightEdge, {40, 25}, QRect(100, 200, 340, 80)},
        {"bottom right, larger", Qt::RightEdge | Qt::BottomEdge, {40, 25}, QRect(100, 200, 340, 105)},
        {"left, wider to the left", Qt::LeftEdge, {-30, 9}, QRect(70, 200, 330, 80)},
        {"top left, the far corner stays", Qt::LeftEdge | Qt::TopEdge, {20, -10}, QRect(120, 190, 280, 90)},
        {"bottom, lower", Qt::BottomEdge, {99, -20}, QRect(100, 200, 300, 60)},
        {"right, past the left edge", Qt::RightEdge, {-400, 0}, QRect(100, 200, 50, 80)},
        {"left, past the right edge", Qt::LeftEdge, {400, 0}, QRect(350, 200, 50, 80)},
        {"top, past the bottom edge", Qt::TopEdge, {0, 300}, QRect(100, 250, 300, 30)},
        {"none", {}, {40, 40}, start},
    };
    // The row's label is streamed because every row shares this one check.
    for (const auto& c : cases)
        EXPECT_EQ(SizingEdges::resized(start, c.edges, c.moved, minimum), c.result) << c.what;
}

// Opposite corners share a diagonal, so top left pairs with bottom right and top right with bottom
// left.
TEST(SizingEdgesTest, ThePointerShowsTheWayEachEdgeSizes)
{
    EXPECT_EQ(SizingEdges::shapeFor(Qt::LeftEdge), Qt::SizeHorCursor);
    EXPECT_EQ(SizingEdges::shapeFor(Qt::RightEdge), Qt::SizeHorCursor);
    EXPECT_EQ(SizingEdges::shapeFor(Qt::TopEdge), Qt::SizeVerCursor);
    EXPECT_EQ(SizingEdges::shapeFor(Qt::BottomEdge), Qt::SizeVerCursor);
    EXPECT_EQ(SizingEdges::shapeFor(Qt::LeftEdge | Qt::TopEdge), Qt::SizeFDiagCursor);
    EXPECT_EQ(SizingEdges::shapeFor(Qt::RightEdge | Qt::BottomEdge), Qt::SizeFDiagCursor);
    EXPECT_EQ(SizingEdges::shapeFor(Qt::RightEdge | Qt::TopEdge), Qt::SizeBDiagCursor);
    EXPECT_EQ(SizingEdges::shapeFor(Qt::LeftEdge | Qt::BottomEdge), Qt::SizeBDiagCursor);
}
