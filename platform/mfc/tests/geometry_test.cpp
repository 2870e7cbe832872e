// CRect, CPoint and CSize: the operations Windows defines for its structures, with its rules for
// empty rectangles and exclusive right and bottom edges.
#include <afxwin.h>

#include <gtest/gtest.h>

namespace {

struct RectPairCase {
    CRect a;
    CRect b;
    CRect intersection;
    BOOL intersects;
    CRect unionRect;
    CRect difference;
    BOOL differenceLeft;
};

TEST(MfcGeometryTest, IntersectUnionAndSubtractFollowWindows)
{
    const RectPairCase cases[] = {
        // Overlapping corners: the difference keeps the first, as no side is wholly cut.
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, TRUE, {0, 0, 15, 15}, {0, 0, 10, 10}, TRUE},
        // Touching edges do not intersect.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE, {0, 0, 20, 10}, {0, 0, 10, 10}, TRUE},
        // A band across the whole top is cut off.
        {{0, 0, 10, 10}, {-5, -5, 15, 4}, {0, 0, 10, 4}, TRUE, {-5, -5, 15, 10}, {0, 4, 10, 10}, TRUE},
        // A band down the whole right side.
        {{0, 0, 10, 10}, {6, -1, 12, 11}, {6, 0, 10, 10}, TRUE, {0, -1, 12, 11}, {0, 0, 6, 10}, TRUE},
        // Covered entirely: nothing is left.
        {{2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}, TRUE, {0, 0, 10, 10}, {0, 0, 0, 0}, FALSE},
        // An empty rectangle adds nothing to a union.
        {{3, 3, 3, 9}, {1, 1, 2, 2}, {0, 0, 0, 0}, FALSE, {1, 1, 2, 2}, {0, 0, 0, 0}, FALSE},
    };
    for (const RectPairCase& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.a.left << "," << c.a.top << "," << c.a.right << "," << c.a.bottom);
        CRect result;
        EXPECT_EQ(result.IntersectRect(&c.a, &c.b), c.intersects);
        EXPECT_EQ(result, c.intersection);
        EXPECT_EQ(c.a & c.b, c.intersection);
        result.UnionRect(&c.a, &c.b);
        EXPECT_EQ(result, c.unionRect);
        EXPECT_EQ(c.a | c.b, c.unionRect);
        EXPECT_EQ(result.SubtractRect(&c.a, &c.b), c.differenceLeft);
        EXPECT_EQ(result, c.difference);
    }
}

TEST(MfcGeometryTest, PointsAreInsideUpToButExcludingTheRightAndBottomEdges)
{
    CRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_TRUE(r.PtInRect(CPoint(29, 39)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 39)));
    EXPECT_FALSE(r.PtInRect(CPoint(29, 40)));
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 30));
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 9).IsRectNull());
}

TEST(MfcGeometryTest, MovingAndResizingKeepWhatTheySay)
{
    CRect r(10, 20, 30, 40);
    r.OffsetRect(5, -5);
    EXPECT_EQ(r, CRect(15, 15, 35, 35));
    r.InflateRect(1, 2);
    EXPECT_EQ(r, CRect(14, 13, 36, 37));
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(15, 15, 33, 33));
    r.MoveToXY(0, 0);
    EXPECT_EQ(r, CRect(0, 0, 18, 18));
    // TopLeft and BottomRight are the rectangle's own fields.
    r.BottomRight() = CPoint(4, 6);
    EXPECT_EQ(r, CRect(0, 0, 4, 6));
    r.TopLeft() += CSize(1, 1);
    EXPECT_EQ(r, CRect(1, 1, 4, 6));
    CRect flipped(9, 8, 1, 2);
    flipped.NormalizeRect();
    EXPECT_EQ(flipped, CRect(1, 2, 9, 8));
    EXPECT_EQ(CRect(1, 2, 3, 4) + CPoint(10, 10), CRect(11, 12, 13, 14));
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
}

TEST(MfcGeometryTest, PointsAndSizesAddAndSubtract)
{
    EXPECT_EQ(CPoint(5, 7) - CPoint(2, 3), CSize(3, 4));
    EXPECT_EQ(CPoint(5, 7) + CSize(1, 1), CPoint(6, 8));
    EXPECT_EQ(-CPoint(1, -2), CPoint(-1, 2));
    EXPECT_EQ(CSize(2, 3) + CSize(4, 5), CSize(6, 8));
    // From a message's lParam: signed words.
    EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELPARAM(-4, 9))), CPoint(-4, 9));
}

} // namespace
