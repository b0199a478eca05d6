/*
 * Checks the iterators that turn stored geometry into what a renderer draws: arcs into points, the
 * grid into its visible nodes, and custom pads into placed elements. They share one pattern: Next
 * must succeed before a value is read, and a false or zero result ends the walk. The pad test also
 * shows that the kind of an element can change with the pad's orientation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vxdb/vxarcvectorizer.h"
#include "vxdb/vxdrawref.h"

TEST(ArcVectorizer, PointsStayOnTheCircleAndEndExactly)
{
    struct Case {
        int sx, sy, ex, ey, cx, cy, cw, tol;
    };
    const std::vector<Case> cases = {
        {1000, 0, 0, 1000, 0, 0, 0, 1},          // quarter, counter-clockwise
        {1000, 0, 0, 1000, 0, 0, 1, 1},          // three quarters clockwise
        {500, 0, 500, 0, 0, 0, 0, 2},            // full circle
        {2'000'000'000, 0, 0, 2'000'000'000, 0, 0, 0, 1}, // huge radius: capped point count
        {3, 0, -3, 0, 0, 0, 0, 1},               // tiny
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx);
        CVXArcVectorizer v(c.sx, c.sy, c.ex, c.ey, c.cx, c.cy, c.cw, c.tol);
        const double r = std::hypot(double(c.sx - c.cx), double(c.sy - c.cy));
        int x = 0, y = 0, n = 0, lx = 0, ly = 0;
        // The first point is fetched outside the loop because it must be the start itself, without
        // rounding; the do loop then counts it as well.
        ASSERT_TRUE(v.Next(&x, &y));
        EXPECT_EQ(x, c.sx);
        EXPECT_EQ(y, c.sy);
        do {
            // Rounding moves each coordinate by up to half a unit, hence a tolerance of one unit
            // on the radius.
            EXPECT_NEAR(std::hypot(double(x - c.cx), double(y - c.cy)), r, 1.0);
            lx = x;
            ly = y;
            ++n;
        } while (v.Next(&x, &y));
        // The last point must be the given end exactly, since a gap there would show between
        // joined segments.
        EXPECT_EQ(lx, c.ex);
        EXPECT_EQ(ly, c.ey);
        EXPECT_LE(n, 65'536);
        EXPECT_GE(n, 2);
    }
    // Direction: the second point of a counter-clockwise quarter lies above the x axis.
    CVXArcVectorizer ccw(1000, 0, 0, 1000, 0, 0, 0, 1), cw(1000, 0, 0, 1000, 0, 0, 1, 1);
    int x, y;
    ccw.Next(&x, &y);
    ccw.Next(&x, &y);
    EXPECT_GT(y, 0);
    cw.Next(&x, &y);
    cw.Next(&x, &y);
    EXPECT_LT(y, 0);
}

TEST(GridIter, MultiplesInsideTheRectangleRowByRow)
{
    CVXJob job;
    job.SetGridStep(10);
    // Edges that are no multiple of the step move inwards: x from -15 to 12 leaves -10, 0 and 10,
    // and y from 5 to 21 leaves 10 and 20.
    CVXGridIter it(&job, {-15, 5, 12, 21});
    std::vector<CVXPoint> pts;
    CVXPoint p;
    while (it.Next(&p))
        pts.push_back(p);
    const std::vector<CVXPoint> expected = {{-10, 10}, {0, 10}, {10, 10}, {-10, 20}, {0, 20}, {10, 20}};
    EXPECT_EQ(pts, expected);
}

TEST(CustomToolIterator, PlacesElementsAtThePad)
{
    CVXJob job;
    int ok = 0;
    CVXAperture* a = job.GetNewAperList(ok)->AppendNewTool();
    a->ReInit(kShapeCustom, 0, 0, 10);
    VXElement rect;
    rect.kind = 4;
    rect.x1 = 0;
    rect.y1 = 0;
    rect.x2 = 100;
    rect.y2 = 50;
    VXElement arc;
    arc.kind = 6;
    arc.x1 = 10;
    arc.y1 = 0;
    arc.x2 = 0;
    arc.y2 = 10;
    arc.negative = true;
    a->GetCustomToolDescription()->SetElements({rect, arc});
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetAperListNum(0);
    CVXPointObj pad = CVXPointObj::Make(1000, 2000, 0);
    // These flags are not numbered like the codes of CVXOrthoTransformMatrix: flags 5 take (100,
    // 50) to (50, 100), while matrix code 5 gives (100, -50).
    pad.SetOrientFlags(1 | 4); // a quarter turn, then mirrored
    layer->AppendPoint(pad);
    CVXPointObj turned = CVXPointObj::Make(0, 0, 0);
    turned.SetRotationMilliDegrees(45'000);
    layer->AppendPoint(turned);

    CVXPointRef ref(layer);
    ASSERT_TRUE(ref.Next());
    CVXCustomToolIterator it = ref.GetCustomToolIterator(1);
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetPrimitiveType(), 4);
    // (100, 50) turned a quarter is (-50, 100), mirrored (50, 100).
    EXPECT_EQ(it.GetRectangle(), CVXRect(1000, 2000, 1050, 2100));
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetPrimitiveType(), 7); // mirrored: the sense turns
    EXPECT_TRUE(it.IsNegative());
    EXPECT_LT(it.GetPolarityValue(), 0);
    EXPECT_EQ(it.Next(), 0);

    ASSERT_TRUE(ref.Next());
    CVXCustomToolIterator rot = ref.GetCustomToolIterator(1);
    int edges = 0;
    // At 45 degrees the rectangle no longer fits an axis-parallel box, so it comes as polygon
    // edges of kind 3, the fourth marked as the end. The loop stops when Next reaches the arc,
    // which has another kind.
    while (rot.Next() && rot.GetPrimitiveType() == 3) {
        EXPECT_TRUE(rot.IsPolygon());
        EXPECT_EQ(rot.IsPolygonEnd(), edges == 3);
        ++edges;
    }
    EXPECT_EQ(edges, 4); // the rectangle taken apart
}
