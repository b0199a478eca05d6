// Raster lines and raster operations: direct writes, the line stepper and stroked segments.

#include "renderfixtures.h"

#include "render/vxlinestepper.h"

#include "vxgdi/gdi.h"
#include "vxgdi/qpaintergdi.h"

#include <QImage>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using ::testing::ElementsAre;

namespace {

// World point of device pixel (x, y) under the quarter mapping.
CVXPoint W(int x, int y) { return {4 * x, -4 * y}; }

} // namespace

// Direct writes clip to the stride (the padding bytes of a row take pixels) and to the rows.
TEST(DirectWrites, ClipToStrideAndRows)
{
    ScreenRig rig({10, 6}); // stride 12, last row 5
    CVXViewSurface* s = rig.mgr->BackSurface();
    CDib* dib = s->BackBuffer();
    s->m_fillIndex = 0x107; // only the low byte is written
    s->DibPutPixel(11, 0);
    s->DibPutPixel(12, 0);
    EXPECT_EQ(*dib->PixelAddress(11, 0), 7);
    EXPECT_EQ(*dib->PixelAddress(0, 1), 0) << "x = stride is refused, not wrapped";
    s->DibFillRect(0, 3, 1, 2); // rows L-2 and L-1
    EXPECT_EQ(*dib->PixelAddress(0, 3), 7);
    EXPECT_EQ(*dib->PixelAddress(0, 4), 7);
    EXPECT_EQ(*dib->PixelAddress(0, 5), 0);
    s->DibFillRect(2, 4, 1, 5); // rows L-1 and L
    EXPECT_EQ(*dib->PixelAddress(2, 4), 7);
    EXPECT_EQ(*dib->PixelAddress(2, 5), 7);
    s->DibSpan(-3, 2, 5);
    EXPECT_EQ(*dib->PixelAddress(0, 2), 7);
    EXPECT_EQ(*dib->PixelAddress(1, 2), 7);
    EXPECT_EQ(*dib->PixelAddress(2, 2), 0);
    s->DibSpan(8, 1, 100);
    EXPECT_EQ(*dib->PixelAddress(11, 1), 7);
    s->DibSpan(0, 6, 3);
    s->DibSpan(0, -1, 3);
    s->DibFillRect(0, -5, 3, 5);
    EXPECT_EQ(rig.Count(7), 8);
}

TEST(LineStepper, TakesTheDiagonalStepOnAZeroError)
{
    CVXLineStepper stepper;
    stepper.Init(0, 0, 2, 1);
    std::vector<std::pair<int, int>> visited;
    while (stepper.Step())
        visited.emplace_back(stepper.x, stepper.y);
    EXPECT_THAT(visited, ElementsAre(std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}));
    stepper.Init(3, 3, 3, 3);
    int n = 0;
    while (stepper.Step())
        ++n;
    EXPECT_EQ(n, 1);
}

// Thin strokes: a direct manager leaves out the last pixel as the device context does; a screen
// view in integer-reduction mode includes both ends.
TEST(DrawSegment, ThinStrokes)
{
    DirectRig direct({8, 3});
    UseQuarterScale(*direct.mgr);
    EXPECT_EQ(direct.mgr->DrawSegment(W(1, 1), W(5, 1), 0, 1), 1);
    EXPECT_THAT(PixelArt(direct.image), ElementsAre("........", ".5555...", "........"));

    ScreenRig rig({8, 3});
    UseQuarterMapping(*rig.mgr);
    rig.mgr->DrawSegment(W(1, 1), W(5, 1), 0, 1);
    rig.mgr->DrawSegment(W(0, 0), W(2, 1), 0, 1);
    EXPECT_THAT(PixelArt(rig.Back(), 8), ElementsAre("5.......", ".55555..", "........"));
}

TEST(DrawSegment, RoundStrokeOfHalfWidthOneIsFourPixelsAcross)
{
    ScreenRig rig({30, 20});
    UseQuarterMapping(*rig.mgr);
    rig.mgr->m_roundEnds = true;
    rig.mgr->DrawSegment(W(10, 10), W(20, 10), 8, 1); // half-width 4 nm = 1 pixel
    int n = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= 9 && x <= 22 && y >= 9 && y <= 12;
            EXPECT_EQ(rig.At(x, y), inside ? 5 : 0) << x << "," << y;
            n += inside;
        }
    EXPECT_EQ(n, 14 * 4);
}

TEST(DrawSegment, ZeroLengthStrokes)
{
    ScreenRig square({12, 12});
    UseQuarterMapping(*square.mgr);
    square.mgr->DrawSegment(W(5, 5), W(5, 5), 24, 1);
    EXPECT_EQ(square.Count(5), 0) << "square ends are not extended";

    ScreenRig round({12, 12});
    UseQuarterMapping(*round.mgr);
    round.mgr->m_roundEnds = true;
    round.mgr->DrawSegment(W(5, 5), W(5, 5), 8, 1);
    EXPECT_EQ(round.Count(5), 16);
    EXPECT_EQ(round.At(4, 4), 5);
    EXPECT_EQ(round.At(7, 7), 5);

    ScreenRig wide({12, 12});
    UseQuarterMapping(*wide.mgr);
    wide.mgr->m_roundEnds = true;
    wide.mgr->DrawSegment(W(5, 5), W(5, 5), 24, 1); // r = 3: the fixed disc
    EXPECT_THAT(PixelArt(wide.Back(), 12),
                ElementsAre("............", "............", "....555.....", "...55555....", "..5555555...",
                            "..5555555...", "..5555555...", "...55555....", "....555.....", "............",
                            "............", "............"));
}

// A chain of round-ended strokes draws the shared cap once: the second stroke starts at the
// first one's end cap and skips its own start cap.
TEST(DrawSegment, SharedCapIsDrawnOnce)
{
    ScreenRig rig({40, 20});
    UseQuarterMapping(*rig.mgr);
    rig.mgr->m_roundEnds = true;
    CVXViewSurface* s = rig.mgr->BackSurface();
    rig.mgr->DrawSegment(W(5, 5), W(15, 8), 16, 1);
    EXPECT_EQ(s->m_lastDotX, 15);
    EXPECT_EQ(s->m_lastDotY, 8);
    EXPECT_EQ(s->m_lastDotRadius, 2);
    rig.mgr->EraseWorldRect(nullptr);
    rig.mgr->DrawSegment(W(15, 8), W(25, 8), 16, 1);
    EXPECT_EQ(rig.At(13, 8), 0) << "start cap skipped";
    EXPECT_EQ(rig.At(20, 8), 5);
    EXPECT_EQ(rig.At(27, 8), 5) << "end cap drawn";

    ScreenRig alone({40, 20});
    UseQuarterMapping(*alone.mgr);
    alone.mgr->m_roundEnds = true;
    alone.mgr->DrawSegment(W(15, 8), W(25, 8), 16, 1);
    EXPECT_EQ(alone.At(13, 8), 5);
}

// Under Mix Colors the colour index is ORed in; colour 0 still copies.
TEST(DrawSegment, MixColorsMergesIndices)
{
    DirectRig rig({8, 3});
    UseQuarterScale(*rig.mgr);
    rig.image.Fill(0x0A);
    VXViewDrawInfo info;
    info.mixColors = true;
    rig.mgr->SetDrawInfo(info);
    rig.mgr->DrawSegment(W(0, 1), W(4, 1), 0, 1);
    EXPECT_EQ(rig.image.PixelAt(1, 1), 0x0F);
    rig.mgr->SetDrawColor(0x100);
    rig.mgr->DrawSegment(W(0, 2), W(4, 2), 0, 1);
    EXPECT_EQ(rig.image.PixelAt(1, 2), 0);
    info.mixColors = false;
    rig.mgr->SetDrawInfo(info);
    rig.mgr->SetDrawColor(0x105);
    rig.mgr->DrawSegment(W(0, 0), W(4, 0), 0, 1);
    EXPECT_EQ(rig.image.PixelAt(1, 0), 5);
}

TEST(DrawSegment, OutsideTheVisibleAreaDrawsNothing)
{
    ScreenRig rig({8, 8});
    UseQuarterMapping(*rig.mgr);
    rig.mgr->m_clip = true;
    rig.mgr->SetVisibleWorldRect(0, -32, 32, 0);
    EXPECT_EQ(rig.mgr->DrawSegment(W(20, 1), W(30, 1), 4, 1), 0);
    EXPECT_EQ(rig.Count(5), 0);
}

TEST(DrawSegment, WideSlantedBodyThroughTheDeviceContext)
{
    DirectRig rig({30, 30});
    UseQuarterScale(*rig.mgr);
    rig.mgr->DrawSegment(W(5, 5), W(20, 20), 24, 1);
    int n = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            n += rig.image.PixelAt(x, y) == 5;
    EXPECT_GT(n, 60);
    EXPECT_EQ(rig.image.PixelAt(12, 12), 5);
    EXPECT_EQ(rig.image.PixelAt(20, 5), 0);
}

TEST(DrawSegment, OutlineOfASquareEndedStroke)
{
    ScreenRig rig({20, 12});
    UseQuarterMapping(*rig.mgr);
    rig.mgr->DrawSegment(W(4, 5), W(14, 5), 16, 0); // half-width 2 pixels
    EXPECT_THAT(PixelArt(rig.Back(), 20),
                ElementsAre("....................", "....................", "....................",
                            "....55555555555.....", "....5.........5.....", "....5.........5.....",
                            "....5.........5.....", "....55555555555.....", "....................",
                            "....................", "....................", "...................."));
}

// Without clipping, world points far away map to saturated device coordinates; the primitives
// stay defined and draw what lies on the surface.
TEST(DrawSegment, SaturatedDeviceCoordinates)
{
    for (const bool mix : {false, true}) {
        ScreenRig rig({8, 8});
        UseQuarterScale(*rig.mgr);
        rig.mgr->m_xScale = rig.mgr->m_yScale = 4.0;
        VXViewDrawInfo info;
        info.mixColors = mix;
        rig.mgr->SetDrawInfo(info);
        rig.mgr->m_roundEnds = true;
        const int hi = std::numeric_limits<int>::max(), lo = std::numeric_limits<int>::min();
        rig.mgr->DrawSegment({0, -1}, {hi, -1}, 0, 1);
        rig.mgr->DrawSegment({lo, lo}, {hi, hi}, hi, 1);
        rig.mgr->DrawSegment({lo, -1}, {hi, -1}, hi, 0);
        rig.mgr->FlashDisc(4, 4, hi, true);
        rig.mgr->FlashAtWorldPoint(0, 0, hi, false);
        EXPECT_EQ(rig.At(5, 4), 5) << mix;
    }
}

// On paper there are no raster operations: a direct manager on a printing device context paints
// Mix Colors as plain colour, and its rectangle fills go through Rectangle.
TEST(DrawSegment, PrintingPaintsPlainColours)
{
    QImage page(20, 10, QImage::Format_RGB32);
    page.fill(qRgb(0, 0, 255));
    const IndexedColourTable table = CVXColor(0).ToRgbTable();
    {
        QPainter painter(&page);
        QPainterGdi gdi(&painter, table, true);
        FakeWindow window({20, 10});
        CVXViewSurfMgr mgr(&window, nullptr, true, &gdi);
        mgr.SetDeviceRect({0, 0, 20, 10});
        UseQuarterScale(mgr);
        VXViewDrawInfo info;
        info.mixColors = true;
        mgr.SetDrawInfo(info);
        mgr.SetDrawColor(0x104); // red
        mgr.DrawSegment(W(2, 2), W(12, 2), 0, 1);
        mgr.CurrentSurface()->FillRect(2, 5, 6, 7);
    }
    EXPECT_EQ(page.pixel(5, 2), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(4, 6), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(15, 6), qRgb(0, 0, 255));
}
