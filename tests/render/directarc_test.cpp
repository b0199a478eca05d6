// The direct arc rasteriser on small exact rasters: a memory manager drawing into a raster of its
// own (direct writes), one world unit per hundredth of a pixel.

#include "pixelart.h"

#include "render/dib.h"
#include "render/vxviewsurfmgr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using ::testing::ElementsAre;

namespace {

struct DirectRig {
    std::unique_ptr<CVXMemSurfMgr> mgr;
    int h;

    DirectRig(int w, int height) : h(height)
    {
        const CVXRect world(0, 0, 1, 1);
        mgr = std::make_unique<CVXMemSurfMgr>(nullptr, &world, 0, 0, w - 1, h - 1);
        mgr->UseOwnRaster(w, h);
        mgr->SetExactMapping(0, 0, 0.01, w, h);
        mgr->m_clip = true;
        mgr->CurrentSurface()->m_penIndex = 5;
        mgr->CurrentSurface()->m_fillIndex = 5;
    }
    // The world point that maps to pixel (c, r).
    CVXPoint P(int c, int r) const { return {100 * c + 50, 100 * (h - r)}; }
    int Arc(int c, int r, int sx, int sy, int ex, int ey, int width, bool clockwise, bool solid)
    {
        const CVXPoint p = P(c, r);
        return mgr->DrawArc(p.x, p.y, sx, sy, ex, ey, width, clockwise, solid, false);
    }
    std::vector<std::string> Art() { return PixelArt(mgr->BackSurface()->BackBuffer()->Pixels()); }
    int Count() const
    {
        const IndexedPixels px = mgr->BackSurface()->BackBuffer()->Pixels();
        int n = 0;
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x)
                n += *px.PixelAddress(x, y) != 0;
        return n;
    }
};

} // namespace

TEST(DirectArc, RadiusAndWidthZeroSetTheCentre)
{
    DirectRig rig(5, 5);
    EXPECT_EQ(rig.Arc(2, 1, 10, 0, 10, 0, 0, false, true), 1);
    EXPECT_THAT(rig.Art(), ElementsAre(".....", "..5..", ".....", ".....", "....."));
}

// A full ring: the outer circle of radius 4 and the inner one of radius 2, both edges drawn.
TEST(DirectArc, SolidFullRingHasNoWedge)
{
    DirectRig rig(11, 11);
    rig.Arc(5, 5, 300, 0, 300, 0, 200, false, true);
    EXPECT_THAT(rig.Art(), ElementsAre("...........", "....555....", "..5555555..", "..555.555..", ".555...555.",
                                       ".555...555.", ".555...555.", "..555.555..", "..5555555..", "....555....",
                                       "..........."));
}

// A quarter from (R, 0) to (0, R), counter-clockwise: the upper right quadrant of the ring only
// (rows from the centre row down belong to the other side of the start edge); clockwise the other
// three.
TEST(DirectArc, PartialArcIsCutToItsWedge)
{
    DirectRig ccw(11, 11);
    ccw.mgr->m_roundEnds = false;
    ccw.Arc(5, 5, 300, 0, 0, 300, 200, false, true);
    EXPECT_THAT(ccw.Art(), ElementsAre("...........", ".....55....", ".....5555..", "......555..", ".......555.",
                                       "...........", "...........", "...........", "...........", "...........",
                                       "..........."));
    DirectRig cw(11, 11);
    cw.mgr->m_roundEnds = false;
    cw.Arc(5, 5, 300, 0, 0, 300, 200, true, true);
    EXPECT_THAT(cw.Art(), ElementsAre("...........", "....55.....", "..5555.....", "..555......", ".555.......",
                                      ".555...555.", ".555...555.", "..555.555..", "..5555555..", "....555....",
                                      "..........."));
}

TEST(DirectArc, NearlyClosedArcsAreStrokesOrRings)
{
    // 10 degrees of a radius of 8 pixels: its ends lie 1.4 pixels apart, so it is a straight stroke.
    const double a = 10 * std::acos(-1.0) / 180;
    const int ex = int(std::lround(800 * std::cos(a))), ey = int(std::lround(800 * std::sin(a)));
    DirectRig small(21, 21);
    small.mgr->m_roundEnds = false;
    small.Arc(10, 10, 800, 0, ex, ey, 100, false, true);
    EXPECT_EQ(small.mgr->BackSurface()->BackBuffer()->PixelAddress(10, 10)[0], 0);
    EXPECT_LE(small.Count(), 6);
    EXPECT_GE(small.Count(), 2);
    // 350 degrees: the same ends, swept the long way, make the full ring.
    DirectRig large(21, 21);
    large.Arc(10, 10, ex, ey, 800, 0, 100, false, true);
    DirectRig ring(21, 21);
    ring.Arc(10, 10, 800, 0, 800, 0, 100, false, true);
    EXPECT_EQ(large.Art(), ring.Art());
}

// Device width 1 (half-width rounded up to one pixel): only the outer circle's boundary, radius 4.
TEST(DirectArc, SolidRingOfWidthOneIsTheOuterCircle)
{
    DirectRig rig(9, 9);
    rig.Arc(4, 4, 300, 0, 300, 0, 100, false, true);
    EXPECT_THAT(rig.Art(), ElementsAre("...555...", ".555.555.", ".5.....5.", "55.....55", "5.......5", "55.....55",
                                       ".5.....5.", ".555.555.", "...555..."));
}

TEST(DirectArc, OutlineHasBothCirclesAndSquareEnds)
{
    DirectRig rig(13, 13);
    rig.mgr->m_roundEnds = false;
    rig.Arc(6, 6, 400, 0, -400, 0, 200, false, false);
    // The upper half ring: outer (radius 5) and inner (radius 3) half circles joined by the two end
    // lines on the centre row.
    EXPECT_THAT(rig.Art(), ElementsAre(".............", "....55555....", "...55...55...", "..55.555.55..",
                                       ".55.55.55.55.", ".5.55...55.5.", ".555.....555.", ".............",
                                       ".............", ".............", ".............", ".............",
                                       "............."));
}

TEST(DirectArc, HugeRingOutsideTheVisibleAreaDrawsNothing)
{
    // A ring of radius 3,000 pixels whose circle crosses the raster on its left side; the arc runs
    // from -10 to 10 degrees, on the far side.
    DirectRig rig(10, 10);
    EXPECT_EQ(rig.Arc(3005, 5, 295442, -52094, 295442, 52094, 1000, false, true), 0);
    EXPECT_EQ(rig.Count(), 0);
    // The whole ring is drawn on the rows it crosses, found with square roots (truncated: only the
    // centre row reaches column 0).
    DirectRig near(10, 10);
    EXPECT_EQ(near.Arc(3005, 5, -300000, 0, -300000, 0, 1000, false, true), 1);
    EXPECT_THAT(near.Art(), ElementsAre(".555555555", ".555555555", ".555555555", ".555555555", ".555555555",
                                        "5555555555", ".555555555", ".555555555", ".555555555", ".555555555"));
}

// Rows above the top and below the bottom of the raster are skipped: a ring larger than the raster
// draws the rows it crosses only (the sanitizers watch the writes).
TEST(DirectArc, RowsOutsideTheRasterAreSkipped)
{
    DirectRig rig(6, 6);
    rig.Arc(2, 2, 500, 0, 500, 0, 400, false, true);
    EXPECT_THAT(rig.Art(), ElementsAre("5...55", ".....5", ".....5", ".....5", "5...55", "55.555"));
    DirectRig band(6, 6);
    band.Arc(2, -1, 300, 0, 300, 0, 200, false, true);
    EXPECT_EQ(band.Art()[5], "......");
    EXPECT_EQ(band.Art()[0].find('5') != std::string::npos, true);
}

// A ring far wider than the raster about a centre inside it covers the raster; the rows beyond it
// are not walked one by one (the test would not end).
TEST(DirectArc, VeryWideRingIsScannedOnlyWhereItCanBeSeen)
{
    DirectRig rig(6, 4);
    EXPECT_EQ(rig.Arc(2, 2, 1000, 0, 1000, 0, 2000000000, false, true), 1);
    EXPECT_THAT(rig.Art(), ElementsAre("555555", "555555", "555555", "555555"));
}
