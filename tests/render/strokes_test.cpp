// The manager's own strokes, direct ellipses, markers and texts.

#include "renderfixtures.h"

#include <gmock/gmock.h>

#include <cmath>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Leftmost and rightmost column holding the index, on any row.
std::pair<int, int> ColumnRange(ScreenRig& rig, uint8_t v)
{
    int lo = 1 << 30, hi = -1;
    const IndexedPixels p = rig.Back();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (*p.PixelAddress(x, y) == v) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}
} // namespace

// Half-width 1 along 45 degrees: both offsets truncate to 0 and (1, 1) is used instead.
TEST(Strokes, ThinDiagonalBodyUsesUnitOffsets)
{
    ScreenRig rig({16, 16});
    UseQuarterMapping(*rig.mgr);
    const CVXPoint a{5, 5}, b{10, 10};
    rig.mgr->FillThickSegment(&a, &b, 1);
    EXPECT_EQ(rig.At(4, 6), 5);
    EXPECT_EQ(rig.At(6, 4), 5);
    EXPECT_EQ(rig.At(9, 11), 5);
    EXPECT_EQ(rig.At(11, 9), 5);
    EXPECT_EQ(rig.At(3, 6), 0);
    EXPECT_EQ(rig.At(7, 7), 5);
    EXPECT_EQ(rig.At(10, 6), 0);
}

TEST(Strokes, DirectEllipseOfRadiusZero)
{
    ScreenRig outline({6, 3});
    UseQuarterMapping(*outline.mgr);
    outline.mgr->DrawDirectEllipse(2, 1, 0, 0, false);
    EXPECT_THAT(PixelArt(outline.Back(), 6), ElementsAre("......", "..55..", "......"));
    ScreenRig filled({6, 3});
    UseQuarterMapping(*filled.mgr);
    filled.mgr->DrawDirectEllipse(2, 1, 0, 0, true);
    EXPECT_THAT(PixelArt(filled.Back(), 6), ElementsAre("......", "..5...", "......"));
}

// The filled midpoint disc of radius 2 is the fixed disc; its outline sits one pixel further
// right.
TEST(Strokes, DirectEllipseFilledAndOutline)
{
    ScreenRig filled({7, 7});
    UseQuarterMapping(*filled.mgr);
    filled.mgr->DrawDirectEllipse(3, 3, 2, 2, true);
    EXPECT_THAT(PixelArt(filled.Back(), 7),
                ElementsAre(".......", "..555..", ".55555.", ".55555.", ".55555.", "..555..", "......."));
    for (int r : {3, 7, 20}) {
        ScreenRig a({60, 60}), b({60, 60});
        UseQuarterMapping(*a.mgr);
        UseQuarterMapping(*b.mgr);
        a.mgr->DrawDirectEllipse(30, 30, r, r, true);
        b.mgr->DrawDirectEllipse(30, 30, r, r, false);
        EXPECT_EQ(ColumnRange(b, 5).first, ColumnRange(a, 5).first) << r;
        EXPECT_EQ(ColumnRange(b, 5).second, ColumnRange(a, 5).second + 1) << r;
    }
}

// Radii above 1000 take the double-precision variant and leave the cached terms alone; a repeat
// of the same radii reuses them.
TEST(Strokes, WideEllipsesBypassTheCache)
{
    ScreenRig rig({12, 5});
    UseQuarterMapping(*rig.mgr);
    rig.mgr->DrawDirectEllipse(6, 2, 4, 2, true);
    EXPECT_EQ(rig.mgr->m_ellipseRx, 4);
    EXPECT_TRUE(rig.mgr->m_ellQKnown);
    const int64_t q = rig.mgr->m_ellQ;
    rig.mgr->DrawDirectEllipse(6, 2, 4, 2, false);
    EXPECT_EQ(rig.mgr->m_ellQ, q);
    rig.mgr->EraseWorldRect(nullptr);
    rig.mgr->DrawDirectEllipse(-995, 2, 1001, 1001, true);
    EXPECT_EQ(rig.mgr->m_ellipseRx, 4);
    EXPECT_EQ(rig.At(6, 2), 5);
    EXPECT_EQ(rig.At(7, 2), 0);
}

TEST(Strokes, MarkerOfOnePixelAndTheFixedPattern)
{
    ScreenRig dot({8, 8});
    UseQuarterMapping(*dot.mgr);
    dot.mgr->FlashAtWorldPoint(12, -12, 4, true); // r equal to the world units per pixel
    EXPECT_EQ(dot.Count(5), 1);
    EXPECT_EQ(dot.At(3, 3), 5);

    ScreenRig marker({7, 7});
    UseQuarterMapping(*marker.mgr);
    std::memset(marker.Back().bits, 9, std::size_t(marker.Back().stride * 7));
    marker.mgr->FlashAtWorldPoint(12, -12, 8, true); // d = 2
    EXPECT_THAT(PixelArt(marker.Back(), 7),
                ElementsAre("9999999", "9955599", "95.5.59", "9555559", "95.5.59", "9955599", "9999999"));
    EXPECT_EQ(marker.mgr->CurrentSurface()->m_fillIndex, 5) << "colours restored";
}

TEST(Strokes, MemoryManagerFlashesOnlyFilledMarkers)
{
    IndexedImage image(20, 20);
    image.Fill(7);
    IndexedGdi gdi(image.Pixels());
    const CVXRect world(0, 0, 2000, 2000);
    CVXMemSurfMgr mgr(&gdi, &world, 0, 0, 20, 20);
    mgr.CurrentSurface()->m_penIndex = 15;
    mgr.CurrentSurface()->m_fillIndex = 15;
    EXPECT_EQ(mgr.FlashAtWorldPoint(1000, 1000, 300, false), 0);
    EXPECT_EQ(CountIndex(image, 7), 400);
    mgr.FlashAtWorldPoint(1000, 1000, 300, true);
    EXPECT_EQ(image.PixelAt(10, 10), 0);
    EXPECT_EQ(image.PixelAt(0, 0), 7);
    EXPECT_EQ(mgr.CurrentSurface()->m_fillIndex, 15);
}

// Half a circle from angle 0 to pi counter-clockwise: the label sits at the top of the circle.
TEST(Strokes, TextAlongAnArcSitsAtItsMiddle)
{
    ScreenRig rig({80, 60});
    UseQuarterMapping(*rig.mgr);
    rig.mgr->SetDrawColor(0x10E);
    EXPECT_FALSE(rig.mgr->DrawTextAlongArc(160, -120, 80, 0, -80, 0, 0, false, QStringLiteral("7")));
    EXPECT_TRUE(rig.mgr->DrawTextAlongArc(160, -120, 80, 0, -80, 0, 40, false, QStringLiteral("7")));
    int n = 0;
    long sumX = 0, sumY = 0;
    const IndexedPixels p = rig.Back();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (*p.PixelAddress(x, y) == 14) {
                ++n;
                sumX += x;
                sumY += y;
            }
    ASSERT_GT(n, 3);
    EXPECT_NEAR(double(sumX) / n, 40.0, 3.0);
    EXPECT_NEAR(double(sumY) / n, 10.0, 4.0);
}

// A vectorised circle lies on its radius; an arc wholly outside the grown device rectangle draws
// nothing, and one crossing it is cut at the rectangle.
TEST(Strokes, VectorisedArcsAreClippedToTheDevice)
{
    DirectRig rig({40, 30});
    UseQuarterScale(*rig.mgr);
    rig.mgr->m_arcClipMargin = 2;
    rig.mgr->CurrentSurface()->m_penIndex = 5;
    EXPECT_EQ(rig.mgr->DrawArcVectorized(30, 15, 30, 15, 20, 15, 0), 0);
    int n = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (rig.image.PixelAt(x, y) == 5) {
                const double d = std::hypot(x - 20.0, y - 15.0);
                EXPECT_NEAR(d, 10.0, 1.5) << x << "," << y;
                ++n;
            }
    EXPECT_GT(n, 40);

    rig.image.Fill(0);
    rig.mgr->DrawArcVectorized(210, 15, 210, 15, 200, 15, 0);
    EXPECT_EQ(CountIndex(rig.image, 5), 0);
    // A big circle through the surface: only the visible part is drawn.
    rig.mgr->DrawArcVectorized(1020, 1015, 1020, 1015, 20, 1015, 1);
    EXPECT_GT(CountIndex(rig.image, 5), 30);
    EXPECT_EQ(rig.image.PixelAt(20, 14), 0);
}
