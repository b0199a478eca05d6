// World-to-device mapping, fitting, zoom and the segment clipper.

#include "renderfixtures.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxprompter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

TEST(Mapping, QuarterRoundingRoundsHalfAwayFromZero)
{
    FakeWindow window;
    FakeDocument document;
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    mgr.m_reduction = 10;
    const struct {
        int world, device;
    } cases[] = {{15, 0}, {25, 1}, {-25, -1}, {-15, 0}, {0, 0}, {20, 1}, {-20, -1}, {39, 1}, {-60, -2}};
    for (const auto& c : cases)
        EXPECT_EQ(mgr.QuarterRound(c.world), c.device) << c.world;
    mgr.m_intReduction = true;
    mgr.m_middleX = 100;
    mgr.m_yOrigin = 50;
    EXPECT_EQ(mgr.WorldToDeviceX(25), 101);
    EXPECT_EQ(mgr.WorldToDeviceY(25), 49);
    EXPECT_EQ(mgr.WorldLengthToDeviceX(25), 1);
}

// The reduction divides without a divide instruction; it must still give exactly (v / R)
// truncated, then quartered half away from zero, for every R the caller sets in turn.
TEST(Mapping, IntegerReductionIsExactForAnyDivisor)
{
    FakeWindow window;
    FakeDocument document;
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    const auto quarter = [](int64_t q) {
        const int64_t whole = q / 4, rest = q % 4; // both truncated toward zero
        return int(rest >= 2 ? whole + 1 : rest <= -2 ? whole - 1 : whole);
    };
    const auto expected = [&](int v, int r) { return quarter(int64_t(v) / std::max(r, 1)); };
    // y runs downwards: the quotient is negated before the rounding.
    const auto expectedY = [&](int v, int r) { return quarter(-(int64_t(v) / std::max(r, 1))); };
    mgr.m_intReduction = true;
    mgr.m_middleX = 0;
    mgr.m_yOrigin = 0;
    std::mt19937 rng(9);
    for (const int r : {1, 0, 2, 3, 4, 5, 7, 25, 1000, 65536, 999'999'937, (1 << 30) - 1, 1 << 30, (1 << 30) + 1, 2'147'483'647}) {
        mgr.m_reduction = r;
        std::vector<int> values = {0, 1, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                   std::numeric_limits<int>::min() + 1};
        for (const int64_t k : {1, 2, 3, 5, 8, 1000}) {
            const int64_t m = k * std::max(r, 1);
            if (m <= std::numeric_limits<int>::max())
                for (const int64_t d : {-1, 0, 1})
                    values.insert(values.end(), {int(m + d), int(-m - d)});
        }
        for (int i = 0; i < 2000; ++i)
            values.push_back(int(rng()));
        for (const int v : values) {
            ASSERT_EQ(mgr.QuarterRound(v), expected(v, r)) << v << " / " << r;
            ASSERT_EQ(mgr.WorldToDeviceX(v), expected(v, r)) << v << " / " << r;
            ASSERT_EQ(mgr.WorldToDeviceY(v), expectedY(v, r)) << v << " / " << r;
        }
    }
}

// Fitting a 100 mm by 50 mm board at zoom 500 gives 5e-6 pixels per nanometre.
TEST(Mapping, FitsTheBoardIsotropically)
{
    FakeWindow window({600, 400});
    FakeDocument document;
    document.visible = CVXRect(0, 0, 100'000'000, 50'000'000);
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    EXPECT_DOUBLE_EQ(mgr.m_xScale, 5e-6);
    EXPECT_DOUBLE_EQ(mgr.m_yScale, 5e-6);
    EXPECT_EQ(mgr.m_boardDevWidth, 500);
    EXPECT_EQ(mgr.m_boardDevHeight, 250);
    // The client is taller than the board: centred vertically.
    EXPECT_EQ(mgr.m_yOrigin, (400 - 250) / 2 + 250);
    EXPECT_EQ(mgr.WorldToDeviceX(50'000'000), 250);
    EXPECT_EQ(mgr.WorldToDeviceY(0), mgr.m_yOrigin);
    mgr.UpdateMapping(&document, 1);
    EXPECT_DOUBLE_EQ(mgr.m_xScale, 1e-5);
    mgr.UpdateMapping(&document, 2);
    EXPECT_DOUBLE_EQ(mgr.m_xScale, 5e-6);
}

TEST(Mapping, AnEmptyJobGetsTheDefaultBoard)
{
    FakeWindow window;
    FakeDocument document;
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    EXPECT_EQ(document.stored, CVXRect(0, 0, 508'000'000, 609'600'000));
    EXPECT_EQ(mgr.m_boardWidth, 508'000'000);
    // A busy job keeps the extents found before.
    document.busy = 1;
    document.stored = CVXRect(0, 0, 5, 5);
    EXPECT_EQ(mgr.CalcBoardExtents(&document, 0)[2], 508'000'000);
}

// An empty job gets the default board stored into it.
TEST(Mapping, JobWithoutDataGetsTheDefaultBoard)
{
    CVXJob job;
    VXJobExtentsSource source(&job);
    FakeWindow window;
    CVXViewSurfMgr mgr(&window, &source, false, nullptr);
    EXPECT_EQ(job.GetStoredBoardExtents(), CVXRect(0, 0, 508'000'000, 609'600'000));
    EXPECT_EQ(mgr.m_boardHeight, 609'600'000);
    job.RaiseBusy();
    job.SetStoredBoardExtents(CVXRect(0, 0, 1, 1));
    EXPECT_EQ(mgr.CalcBoardExtents(&source, 0)[3], 609'600'000);
    job.LowerBusy();
}

TEST(Mapping, ZoomOutFailureRestoresTheZoom)
{
    FakeWindow window;
    FakeDocument document;
    document.visible = CVXRect(0, 0, 100'000'000, 50'000'000);
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    VXScriptedPrompter prompter;
    IVXPrompter* old = VXSetPrompter(&prompter);
    mgr.SetZoomScale(0.5);
    mgr.UpdateMapping(&document, 0);
    VXSetPrompter(old);
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_EQ(prompter.Log()[0].text, QStringLiteral("Cannot zoom out any further."));
    EXPECT_EQ(prompter.Log()[0].level, 2);
    EXPECT_DOUBLE_EQ(mgr.m_zoomScale, 500.0);
    EXPECT_DOUBLE_EQ(mgr.m_xScale, 5e-6);
    EXPECT_EQ(mgr.m_boardDevWidth, 500);
}

// Beyond 32767 the zoom scale stays at the cap and an extra factor takes over, unless the step
// is as large as the world units per pixel.
TEST(Mapping, ZoomBeyondTheCapUsesTheExtraFactor)
{
    FakeWindow window;
    FakeDocument document;
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    mgr.m_xScale = 1.0 / 8.0; // 8 nm per pixel
    mgr.SetZoomScale(32767.0);
    mgr.SetZoomScale(65534.0);
    EXPECT_TRUE(mgr.m_extraZoom);
    EXPECT_DOUBLE_EQ(mgr.m_extraFactor, 2.0);
    EXPECT_DOUBLE_EQ(mgr.m_zoomScale, 32767.0);
    EXPECT_EQ(window.invalidations, 1);
    mgr.m_extraOffsetX = 7.0;
    mgr.SetZoomScale(32767.0);
    EXPECT_FALSE(mgr.m_extraZoom);
    EXPECT_DOUBLE_EQ(mgr.m_extraFactor, 1.0);
    EXPECT_DOUBLE_EQ(mgr.m_extraOffsetX, 0.0);

    mgr.m_xScale = 1.0 / 2.0; // 2 nm per pixel: a factor 2 step is refused
    mgr.SetZoomScale(65534.0);
    EXPECT_FALSE(mgr.m_extraZoom);
    EXPECT_EQ(window.beeps, 1);
    EXPECT_DOUBLE_EQ(mgr.m_zoomScale, 32767.0);
}

// 1 / (4 * scale) of 4.4 stays out of integer-reduction mode; 4.5 rounds to 5 and enters it, for
// a screen manager in whole-world mode only.
TEST(Mapping, IntegerReductionStartsAtFive)
{
    FakeWindow window;
    FakeDocument document;
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    mgr.m_wholeWorld = true;
    const struct {
        double q;
        bool whole, on;
    } cases[] = {{4.4, true, false}, {4.5, true, true}, {4.5, false, false}, {100.0, true, true}};
    for (const auto& c : cases) {
        mgr.m_wholeWorld = c.whole;
        mgr.m_yScale = 1.0 / (4.0 * c.q);
        mgr.DecideIntegerReduction();
        EXPECT_EQ(mgr.m_intReduction, c.on) << c.q;
    }
    DirectRig direct;
    direct.mgr->m_wholeWorld = true;
    direct.mgr->m_yScale = 1.0 / 400.0;
    direct.mgr->DecideIntegerReduction();
    EXPECT_FALSE(direct.mgr->m_intReduction);
}

TEST(Mapping, ClipsSegmentsToTheVisibleArea)
{
    FakeWindow window;
    FakeDocument document;
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    UseQuarterScale(mgr);
    mgr.m_clip = true;
    mgr.SetDeviceRect({0, -100, 100, 0});
    mgr.SetVisibleWorldRect(0, 0, 400, 400);
    CVXPoint a, b;
    // Wholly outside the grown rectangle.
    CVXPoint wa{500, 0}, wb{600, 400};
    EXPECT_FALSE(mgr.ClipSegmentToDevice(&a, &b, &wa, &wb, 50));
    // Crossing the right edge: the end moves onto it and maps to the device right exactly.
    wa = {200, 200};
    wb = {800, 200};
    ASSERT_TRUE(mgr.ClipSegmentToDevice(&a, &b, &wa, &wb, 0));
    EXPECT_EQ(a, (CVXPoint{50, -50}));
    EXPECT_EQ(b, (CVXPoint{100, -50}));
    EXPECT_EQ(mgr.m_lastWorldX, 400);
    // Margins near the 32-bit limit compare exactly.
    mgr.SetVisibleWorldRect(0, 0, kVXIntMax - 10, 400);
    wa = {kVXIntMax, 100};
    wb = {kVXIntMax - 5, 100};
    EXPECT_TRUE(mgr.ClipSegmentToDevice(&a, &b, &wa, &wb, 100));
    // A rectangle touching the visible one at an edge still maps.
    mgr.SetVisibleWorldRect(0, 0, 400, 400);
    int l = 400, bo = 0, r = 800, t = 100;
    EXPECT_TRUE(mgr.WorldRectToDevice(&l, &bo, &r, &t));
    EXPECT_EQ(r, 100) << "a moved edge becomes the device edge";
    l = 401;
    r = 800;
    bo = 0;
    t = 100;
    EXPECT_FALSE(mgr.WorldRectToDevice(&l, &bo, &r, &t));
}

// Device to world and back lands within one pixel, in the plain and the whole-world regimes and
// with the extra factor.
TEST(Mapping, DeviceToWorldRoundTrips)
{
    FakeWindow window({800, 600});
    FakeDocument document;
    document.visible = CVXRect(-3'000'000, 1'000'000, 120'000'000, 90'000'000);
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    mgr.SetDeviceRect({0, 0, 800, 600});
    std::mt19937 rng(3);
    int checked = 0;
    for (int regime = 0; regime < 3; ++regime) {
        mgr.m_wholeWorld = regime == 1;
        if (regime == 1)
            mgr.CalcWorldScrollSize(nullptr);
        if (regime == 2) {
            mgr.m_xScale = mgr.m_yScale = 0.01;
            mgr.SetZoomScale(32767.0);
            mgr.SetZoomScale(32767.0 * 3.0);
            ASSERT_TRUE(mgr.m_extraZoom);
        }
        mgr.SetDeviceOffsetX(1'000'000);
        mgr.SetDeviceOffsetY(-2'000'000);
        std::uniform_int_distribution<int> dx(0, 799), dy(0, 599);
        for (int i = 0; i < 500; ++i) {
            const int x = dx(rng), y = dy(rng);
            EXPECT_LE(std::abs(mgr.WorldToDeviceX(mgr.DeviceToWorldX(x)) - x), 1) << regime;
            EXPECT_LE(std::abs(mgr.WorldToDeviceY(mgr.DeviceToWorldY(y)) - y), 1) << regime;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 1500);
}

TEST(Mapping, WorldScrollSizeIsCapped)
{
    FakeWindow window;
    FakeDocument document;
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    mgr.m_xScale = mgr.m_yScale = 1e-6;
    QSize size;
    EXPECT_TRUE(mgr.CalcWorldScrollSize(&size));
    EXPECT_EQ(size, QSize(4294, 4294));
    EXPECT_EQ(mgr.m_middleX, 2147);
    mgr.m_xScale = mgr.m_yScale = 1e-4;
    EXPECT_FALSE(mgr.CalcWorldScrollSize(&size));
    EXPECT_EQ(size, QSize(32767, 32767));
}

TEST(Mapping, MemoryManagerMapsItsWorldRectangle)
{
    IndexedImage image(100, 50);
    IndexedGdi gdi(image.Pixels());
    const CVXRect world(0, 0, 1000, 500);
    CVXMemSurfMgr mgr(&gdi, &world, 0, 0, 100, 50);
    EXPECT_EQ(mgr.WorldToDeviceX(0), 0);
    EXPECT_EQ(mgr.WorldToDeviceX(1000), 100);
    EXPECT_EQ(mgr.WorldToDeviceY(0), 50);
    EXPECT_EQ(mgr.WorldToDeviceY(500), 0);
    EXPECT_EQ(mgr.MemDeviceToWorldX(10), 100);
    EXPECT_EQ(mgr.MemDeviceToWorldY(0), 500);
    EXPECT_EQ(mgr.GetWorldUnitsPerPixel(), 10);
}

TEST(Mapping, VisibleRectFollowsTheClientArea)
{
    FakeWindow window({100, 50});
    FakeDocument document;
    document.visible = CVXRect(0, 0, 100'000, 50'000);
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    mgr.SetZoomScale(100.0);
    mgr.UpdateMapping(&document, 0); // the board spans the 100 pixels of the client
    mgr.m_backImage = true;
    EXPECT_FALSE(mgr.UpdateVisibleRect(CVXRect(0, 0, 100, 50), nullptr));
    EXPECT_TRUE(mgr.m_backImage);
    EXPECT_EQ(mgr.m_visLeft, 0);
    EXPECT_EQ(mgr.m_visRight, 100'000);
    EXPECT_EQ(mgr.m_visBottom, 0);
    EXPECT_EQ(mgr.m_visTop, 50'000);
    // Scrolled by ten pixels: the device rectangle changed and the image is no longer complete.
    EXPECT_TRUE(mgr.UpdateVisibleRect(CVXRect(10, 0, 110, 50), nullptr));
    EXPECT_FALSE(mgr.m_backImage);
    EXPECT_EQ(mgr.m_visLeft, 10'000);
    mgr.UpdateUnitsPerPixel();
    EXPECT_EQ(mgr.m_worldUnitsPerPixel, 1000);
    EXPECT_EQ(mgr.GetWorldUnitsPerPixel(), 1000);
}

// Zooming into a rectangle half as wide as the client doubles the zoom; out halves it.
TEST(Mapping, ZoomToRectScalesByTheRatio)
{
    FakeWindow window({100, 50});
    FakeDocument document;
    document.visible = CVXRect(0, 0, 100'000, 50'000);
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    mgr.SetZoomScale(100.0);
    mgr.UpdateMapping(&document, 0);
    mgr.UpdateVisibleRect(CVXRect(0, 0, 100, 50), nullptr);
    const CVXRect half(0, 0, 50'000, 25'000);
    mgr.ZoomToRect(&half, true);
    EXPECT_DOUBLE_EQ(mgr.m_zoomScale, 200.0);
    EXPECT_DOUBLE_EQ(mgr.m_prevZoomScale, 100.0);
    mgr.ZoomToRect(&half, false);
    EXPECT_DOUBLE_EQ(mgr.m_zoomScale, 100.0);
    const CVXRect point(10, 10, 10, 10);
    mgr.ZoomToRect(&point, true); // no extent at all: nothing happens
    EXPECT_DOUBLE_EQ(mgr.m_zoomScale, 100.0);
}

TEST(Mapping, CenterOnWorldPointBringsItToTheMiddle)
{
    FakeWindow window({100, 50});
    FakeDocument document;
    document.visible = CVXRect(0, 0, 100'000, 50'000);
    CVXViewSurfMgr mgr(&window, &document, false, nullptr);
    mgr.SetZoomScale(100.0);
    mgr.UpdateMapping(&document, 0);
    mgr.UpdateVisibleRect(CVXRect(0, 0, 100, 50), nullptr);
    const CVXPoint p{80'000, 40'000};
    CVXPoint centre;
    mgr.CenterOnWorldPoint(&p, &centre);
    EXPECT_EQ(centre, mgr.DeviceRect().CenterPoint());
    EXPECT_LE(std::abs(mgr.WorldToDeviceX(p.x) - centre.x), 3);
    EXPECT_LE(std::abs(mgr.WorldToDeviceY(p.y) - centre.y), 3);
}
