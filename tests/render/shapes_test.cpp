// World arcs and the shapes of pads and traces, on small exact images.

#include "memrig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

TEST(Shapes, AxisParallelRectangleTraceIsOneRectangle)
{
    MemRig rig(10, 6);
    rig.mgr->DrawRectTrace(rig.P(2, 3), rig.P(6, 3), 100, 100, true);
    EXPECT_THAT(rig.Art(), ElementsAre("..........", "..........", ".5555555..", ".5555555..", ".5555555..",
                                       ".........."));
}

TEST(Shapes, DiagonalRectangleTraceSweepsAHexagon)
{
    MemRig rig(12, 12);
    rig.mgr->DrawRectTrace(rig.P(3, 8), rig.P(8, 3), 100, 100, true);
    // Both end squares and the band between them.
    for (auto [c, r] : {std::pair{2, 9}, {4, 7}, {7, 2}, {9, 4}, {5, 5}, {6, 6}, {8, 4}, {4, 8}})
        EXPECT_EQ(rig.At(c, r), 5) << c << "," << r;
    EXPECT_EQ(rig.At(2, 2), 0);
    EXPECT_EQ(rig.At(9, 9), 0);
}

TEST(Shapes, SquareDonutCornerInset)
{
    // Stroke width 0: the inset is RoundToInt(sqrt(0.08 a^2)), at most a.
    EXPECT_EQ(CVXViewSurfMgr::SquareDonutCornerInset(1000, 0), 283);
    EXPECT_EQ(CVXViewSurfMgr::SquareDonutCornerInset(10, 100), 10);
}

TEST(Shapes, CrosshairRingsOnlyWhenAnArmWasDrawn)
{
    MemRig rig(20, 20);
    rig.mgr->m_clip = true;
    EXPECT_EQ(rig.mgr->FlashCrosshairRings(100000, 100000, 400, 100, true), 0);
    EXPECT_EQ(CountIndex(rig.image, 5), 0);
    EXPECT_NE(rig.mgr->FlashCrosshairRings(1000, 1000, 800, 100, true), 0);
    EXPECT_EQ(rig.At(10, 9), 5);
    EXPECT_EQ(rig.At(12, 9), 5); // the first ring, radius 2
}

TEST(Shapes, OblongOfEqualSidesIsARoundDot)
{
    MemRig rig(9, 9);
    rig.mgr->FlashOblong(400, 400, 200, 200, true);
    EXPECT_EQ(rig.At(4, 4), 5);
    EXPECT_EQ(rig.At(0, 0), 0);
    EXPECT_TRUE(rig.mgr->m_roundEnds);
}

TEST(Shapes, FilledAndOutlinedWorldRectangles)
{
    MemRig rig(8, 6);
    rig.mgr->DrawWorldRect(100, 100, 500, 400, true);
    MemRig outline(8, 6);
    outline.mgr->DrawWorldRect(100, 100, 500, 400, false);
    EXPECT_THAT(rig.Art(), ElementsAre("........", ".55555..", ".55555..", ".55555..", ".55555..", "........"));
    EXPECT_THAT(outline.Art(), ElementsAre("........", ".55555..", ".5...5..", ".5...5..", ".55555..", "........"));
}

// A clockwise arc from (R, 0) to (0, R) covers three quarters of the circle, through (0, -R); the
// counter-clockwise one the quarter between.
TEST(Arcs, DirectionDecidesTheQuarters)
{
    for (bool clockwise : {false, true}) {
        MemRig rig(21, 21);
        const CVXPoint c = rig.P(10, 10);
        rig.mgr->m_roundEnds = true;
        rig.mgr->DrawArc(c.x, c.y, 600, 0, 0, 600, 100, clockwise, true, false);
        EXPECT_EQ(rig.At(14, 6) != 0, !clockwise) << clockwise; // upper right
        EXPECT_EQ(rig.At(10, 15) != 0, clockwise) << clockwise; // (0, -R): the box leaves out its bottom
        EXPECT_EQ(rig.At(4, 10) != 0, clockwise) << clockwise;  // (-R, 0)
    }
}

// Far from the device origin or wider than 250 pixels, arcs are vectorised; the picture runs the
// same way round.
TEST(Arcs, VectorisedArcsRunTheSameWay)
{
    MemRig rig(700, 700);
    const CVXPoint c = rig.P(350, 350);
    rig.mgr->m_roundEnds = true;
    rig.mgr->DrawArc(c.x, c.y, 30000, 0, 0, 30000, 100, false, true, false);
    EXPECT_NE(rig.At(350 + 212, 350 - 212), 0); // 45 degrees, on the drawn quarter
    EXPECT_EQ(rig.At(350 - 212, 350 + 212), 0); // 225 degrees, not drawn
}

TEST(Arcs, SquareEndedWideArcIsAnAnnularSector)
{
    MemRig rig(21, 21);
    const CVXPoint c = rig.P(10, 10);
    rig.mgr->m_roundEnds = false;
    rig.mgr->DrawArc(c.x, c.y, 600, 0, 0, 600, 400, false, true, false);
    EXPECT_EQ(rig.At(14, 6), 5); // in the band at 45 degrees
    EXPECT_EQ(rig.At(10, 10), 0);
    EXPECT_EQ(rig.At(16, 12), 0); // below the start edge: square end, no cap
}

TEST(Arcs, OutsideTheVisibleAreaDrawsNothing)
{
    MemRig rig(10, 10);
    rig.mgr->m_clip = true;
    EXPECT_EQ(rig.mgr->DrawArc(500000, 500000, 100, 0, 0, 100, 10, false, true, false), 0);
}

TEST(Arcs, RadiusBelowTwoPixelsIsAChord)
{
    MemRig rig(10, 10);
    const CVXPoint c = rig.P(5, 5);
    rig.mgr->DrawArc(c.x, c.y, 100, 0, -100, 0, 0, false, true, false);
    EXPECT_EQ(rig.At(5, 5), 5);
    EXPECT_EQ(rig.At(5, 4), 0);
}

TEST(FlashDisc, RadiusZeroIsOnePixelAndOneThroughTheDeviceContextIsABlock)
{
    MemRig rig(7, 7);
    rig.mgr->FlashDisc(1, 1, 0, true);
    rig.mgr->FlashDisc(4, 4, 1, true);
    EXPECT_THAT(rig.Art(), ElementsAre(".......", ".5.....", ".......", "...555.", "...555.", "...555.", "......."));
}
