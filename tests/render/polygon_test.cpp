// Polygon accumulation and the even-odd scan fill.

#include "memrig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

using ::testing::ElementsAre;

namespace {

// Starts the contour at its first pixel, adds the rest and ends it. The list needs no repeat of
// its first point to close the outline. With further false a new polygon starts; with true the
// contour joins the ones already gathered, so one FillPolygon call treats them together.
void Contour(MemRig& rig, std::initializer_list<std::pair<int, int>> pixels, bool further = false)
{
    bool first = true;
    for (auto [c, r] : pixels) {
        if (first)
            rig.mgr->BeginPolygon(rig.P(c, r), further);
        else
            rig.mgr->AddPolygonPoint(rig.P(c, r));
        first = false;
    }
    rig.mgr->EndContour();
}

} // namespace

// Rows are sampled at pixel centres: a rectangle from row 1 to row 4 covers rows 1 to 3, each from
// the left to the right crossing, both included.
TEST(PolygonFill, RectangleCoversTheRowsBetweenItsEdges)
{
    MemRig rig(8, 6);
    Contour(rig, {{1, 1}, {5, 1}, {5, 4}, {1, 4}});
    rig.mgr->FillPolygon(1, 0);
    EXPECT_THAT(rig.Art(), ElementsAre("........", ".55555..", ".55555..", ".55555..", "........", "........"));
}

// Row 2 crosses the edges at columns 0, 3, 7 and 10. Pairing them fills 0 to 3 and 7 to 10, both
// ends included, so only columns 4 to 6 stay empty.
TEST(PolygonFill, HolesAndOverlapsStayEmpty)
{
    MemRig rig(12, 8);
    Contour(rig, {{0, 0}, {10, 0}, {10, 6}, {0, 6}});
    Contour(rig, {{3, 2}, {7, 2}, {7, 4}, {3, 4}}, true);
    rig.mgr->FillPolygon(1, 0);
    EXPECT_THAT(rig.Art(), ElementsAre("55555555555.", "55555555555.", "5555...5555.", "5555...5555.", "55555555555.",
                                       "55555555555.", "............", "............"));
}

// A closed segment (three points) has no area: an X in index 15 marks each of its points.
TEST(PolygonFill, ContourWithoutAreaIsMarked)
{
    // Each point's X reaches several pixels along the diagonals: (5, 5) is four from (9, 9), and
    // (15, 6) is three from (12, 9).
    MemRig rig(20, 20);
    rig.mgr->BeginPolygon(rig.P(9, 9), false);
    rig.mgr->AddPolygonPoint(rig.P(9, 9));
    rig.mgr->AddPolygonPoint(rig.P(12, 9));
    rig.mgr->FillPolygon(1, 0);
    EXPECT_EQ(CountIndex(rig.image, 5), 0);
    EXPECT_EQ(rig.At(5, 5), 15);
    EXPECT_EQ(rig.At(12, 9), 15);
    EXPECT_EQ(rig.At(15, 6), 15);
}

// By the usual row rule this box would fill rows 2 to 4. Here a single pixel is expected instead:
// the middle of 2 and 5 is 3.5, and column 3, row 3 is the one set.
TEST(PolygonFill, ThreeByThreeBoxSetsItsCentre)
{
    MemRig rig(8, 8);
    Contour(rig, {{2, 2}, {5, 2}, {5, 5}, {2, 5}});
    rig.mgr->FillPolygon(1, 0);
    EXPECT_EQ(CountIndex(rig.image, 5), 1);
    EXPECT_EQ(rig.At(3, 3), 5);
}

// Factor 2 keeps one row in three, here rows 0, 3 and 6. With factor 1, a polygon two pixels wide
// leaves nothing at all.
TEST(PolygonFill, FillFactorThinsRowsAndDropsSmallPolygons)
{
    MemRig rig(10, 10);
    Contour(rig, {{0, 0}, {8, 0}, {8, 9}, {0, 9}});
    rig.mgr->FillPolygon(1, 2);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(rig.At(4, r), r % 3 == 0 ? 5 : 0) << r;
    MemRig small(10, 10);
    Contour(small, {{1, 1}, {3, 1}, {3, 8}, {1, 8}});
    small.mgr->FillPolygon(1, 1);
    EXPECT_EQ(CountIndex(small.image, 5), 0);
}

TEST(PolygonFill, CrossingsBeyondTheDeviceAreClamped)
{
    MemRig rig(6, 4);
    // Clipping is off so that the crossings reach the fill at columns -10 and 10 of a six-pixel
    // row.
    rig.mgr->m_clip = false;
    rig.mgr->BeginPolygon({-1000, 0}, false);
    for (CVXPoint p : {CVXPoint{1000, 0}, CVXPoint{1000, 300}, CVXPoint{-1000, 300}})
        rig.mgr->AddPolygonPoint(p);
    rig.mgr->FillPolygon(1, 0);
    EXPECT_THAT(rig.Art(), ElementsAre("555555", "555555", "555555", "......"));
}

// Edges at columns 3 and 4 still fill. World x 300 and 340 both land on column 3, which leaves the
// row empty.
TEST(PolygonFill, SliverRowsWithBothCrossingsOnOnePixelStayEmpty)
{
    MemRig rig(8, 8);
    Contour(rig, {{3, 0}, {4, 0}, {4, 7}, {3, 7}});
    rig.mgr->FillPolygon(1, 0);
    EXPECT_EQ(rig.At(3, 3), 5);
    MemRig thin(8, 8);
    thin.mgr->BeginPolygon({300, 0}, false);
    for (CVXPoint p : {CVXPoint{340, 0}, CVXPoint{340, 700}, CVXPoint{300, 700}})
        thin.mgr->AddPolygonPoint(p);
    thin.mgr->FillPolygon(1, 0);
    EXPECT_EQ(CountIndex(thin.image, 5), 0);
}

// The active-edge table and the every-edge-every-row loop give the same picture.
TEST(PolygonFill, EdgeTableMatchesEveryEdgeLoop)
{
    // The fixed seed repeats the same shapes on each run, so a failing trial number can be
    // reproduced.
    std::mt19937 rng(1234);
    // The image spans world x 0 to 6300, so many edges cross its borders.
    std::uniform_int_distribution<int> coord(-1000, 7400);
    std::uniform_int_distribution<int> count(3, 40);
    for (int trial = 0; trial < 200; ++trial) {
        MemRig a(64, 48), b(64, 48);
        b.mgr->m_polyEdgeTable = false;
        const int contours = 1 + trial % 3;
        std::vector<std::vector<CVXPoint>> shape;
        for (int k = 0; k < contours; ++k) {
            std::vector<CVXPoint> pts;
            const int n = count(rng);
            for (int i = 0; i < n; ++i)
                pts.push_back({coord(rng), coord(rng) * 48 / 64});
            shape.push_back(pts);
        }
        for (MemRig* rig : {&a, &b}) {
            for (size_t k = 0; k < shape.size(); ++k) {
                rig->mgr->BeginPolygon(shape[k][0], k > 0);
                for (size_t i = 1; i < shape[k].size(); ++i)
                    rig->mgr->AddPolygonPoint(shape[k][i]);
                rig->mgr->EndContour();
            }
            // Every fourth trial thins the rows. As contour counts cycle in threes, each count
            // meets both factors.
            rig->mgr->FillPolygon(1, trial % 4 == 3 ? 1 : 0);
        }
        ASSERT_EQ(a.Art(), b.Art()) << "trial " << trial;
    }
}

TEST(PolygonArcs, FlattenedInFiveDegreeSteps)
{
    MemRig rig(10, 10);
    // Reads contour 0 afresh on each call, because every BeginPolygon below starts a new polygon.
    auto points = [&]() { return rig.mgr->PolygonContour(0)->count; };
    const int r = 100000;
    rig.mgr->BeginPolygon({r, 0}, false);
    rig.mgr->AddArcToContour({RoundToInt(r * std::cos(0.20943951)), RoundToInt(r * std::sin(0.20943951))}, 0, 0, false);
    EXPECT_EQ(points(), 4); // 12 degrees: three chords of 4 degrees
    // An arc ending where it starts is a full turn, not an empty one: 360 / 5 gives 72 chords and
    // 73 points.
    rig.mgr->BeginPolygon({r, 0}, false);
    rig.mgr->AddArcToContour({r, 0}, 0, 0, false);
    EXPECT_EQ(points(), 73); // a full circle of 72 chords, back at its start
    rig.mgr->BeginPolygon({50, 0}, false);
    rig.mgr->AddArcToContour({0, 50}, 0, 0, false);
    EXPECT_EQ(points(), 2); // radius under one pixel: a straight edge
}

TEST(PolygonArcs, DirectionDecidesTheWayRound)
{
    MemRig rig(10, 10);
    const int r = 100000;
    // From straight below the centre to left of and below it.
    const CVXPoint start{0, -r}, end{-70000, -71414};
    // The end lies about 44 degrees clockwise from the start, or about 316 degrees the other way.
    rig.mgr->BeginPolygon(start, false);
    rig.mgr->AddArcToContour(end, 0, 0, false);
    // Kept now, since the next BeginPolygon replaces this contour.
    const int ccw = rig.mgr->PolygonContour(0)->count;
    EXPECT_GT(rig.mgr->PolygonContour(0)->maxX, 90000); // through the right side
    rig.mgr->BeginPolygon(start, false);
    rig.mgr->AddArcToContour(end, 0, 0, true);
    EXPECT_LT(rig.mgr->PolygonContour(0)->count, ccw);
    // The short clockwise way never leaves the left half.
    EXPECT_LE(rig.mgr->PolygonContour(0)->maxX, 0);
}
