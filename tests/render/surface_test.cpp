// Surfaces and back buffers: selections and raster operations, screen updates, the negative merge.

#include "renderfixtures.h"

#include "vxgdi/gdi.h"

#include <gtest/gtest.h>

#include <cstring>

// A screen manager keeps three separate surfaces and starts out drawing on the back one. A direct
// manager, built around a device context, has one surface that serves as both primary and back,
// and its negative surface is null, so callers must allow for that.
TEST(Surfaces, ScreenManagerMakesItsNamedSurfaces)
{
    ScreenRig rig;
    EXPECT_EQ(rig.mgr->PrimarySurface()->Name(), QStringLiteral("Visible"));
    EXPECT_EQ(rig.mgr->BackSurface()->Name(), QStringLiteral("BackSurf"));
    EXPECT_EQ(rig.mgr->NegativeSurface()->Name(), QStringLiteral("NegativeSurf"));
    EXPECT_EQ(rig.mgr->CurrentSurface(), rig.mgr->BackSurface());
    QSize size;
    rig.mgr->GetBackBufferSize(&size);
    EXPECT_EQ(size, QSize(40, 30));
    // RGBQUAD lists blue, green, red and a reserved byte, so this entry is pure red.
    EXPECT_EQ(rig.mgr->BackSurface()->BackBuffer()->ColorTable()[4], (RGBQUAD{0, 0, 255, 0}));
    DirectRig direct;
    EXPECT_EQ(direct.mgr->PrimarySurface(), direct.mgr->BackSurface());
    EXPECT_EQ(direct.mgr->BackSurface()->Name(), QStringLiteral("Printer"));
    EXPECT_EQ(direct.mgr->NegativeSurface(), nullptr);
}

// A 0 by 0 client gives 0-sized buffers; a later resize makes real ones.
TEST(Surfaces, EmptyClientThenResize)
{
    ScreenRig rig({0, 0});
    QSize size;
    rig.mgr->GetBackBufferSize(&size);
    EXPECT_EQ(size, QSize(0, 0));
    // Erasing without a rectangle must also work while the buffers have no pixels at all.
    rig.mgr->EraseWorldRect(nullptr);
    // ResizeBackBuffers takes no size and the window still reports a 0 by 0 client, so the 16 by 8
    // has to be set as the device rectangle first.
    rig.mgr->SetDeviceRect({0, 0, 16, 8});
    rig.mgr->ResizeBackBuffers();
    rig.mgr->GetBackBufferSize(&size);
    EXPECT_EQ(size, QSize(16, 8));
    EXPECT_EQ(rig.mgr->NegativeSurface()->BackBuffer()->GetDimensions(), QSize(16, 8));
}

// Only the release of the outermost hold copies the updated region to the screen.
TEST(Surfaces, HeldUpdatesReachTheScreenOnce)
{
    ScreenRig rig;
    UseQuarterMapping(*rig.mgr);
    // At four world units to a pixel, with y flipped, this covers device columns 0 to 10 and rows
    // 0 to 10. Both ends count, hence the 11 by 11 blit below.
    const CVXRect world(0, -40, 40, 0);
    rig.mgr->BeginBackBufferUpdate(&world);
    rig.mgr->BeginBackBufferUpdate(&world);
    EXPECT_EQ(rig.mgr->m_holdCount, 2);
    rig.mgr->DrawSegment({0, -4}, {40, -4}, 0, 1); // exposes nothing while held
    rig.mgr->EndBackBufferUpdate();
    EXPECT_TRUE(rig.window.blits.isEmpty());
    rig.mgr->EndBackBufferUpdate();
    ASSERT_EQ(rig.window.blits.size(), 1);
    EXPECT_EQ(rig.window.blits[0], QRect(0, 0, 11, 11));
    // World y -4 is device row 1, and the mapping helper set the pen to index 5, which the screen
    // shows as magenta.
    EXPECT_EQ(rig.window.sink.Image().pixel(3, 1), qRgb(255, 0, 255));
    // Unheld drawing is exposed at once.
    rig.mgr->DrawSegment({0, -8}, {8, -8}, 0, 1);
    // One blit came from the outer release and one from this segment.
    EXPECT_EQ(rig.window.blits.size(), 2);
}

// Colour 0 always copies; other colours merge under Mix Colors and keep the last operation
// otherwise.
TEST(Surfaces, RasterOperationFollowsTheColour)
{
    IndexedImage image(4, 4);
    IndexedGdi gdi(image.Pixels());
    VXViewDrawInfo info;
    CVXViewSurface surface(&gdi, QStringLiteral("MemorySurf"), false, &info);
    // The flag is set after the surface was built, and the surface must still see it: it reads the
    // draw info through the pointer at the time a colour is selected. The info therefore has to
    // outlive the surface.
    info.mixColors = true;
    surface.m_penIndex = 0;
    surface.SelectPenColor();
    EXPECT_EQ(gdi.GetROP2(), R2_COPYPEN);
    surface.m_penIndex = 5;
    surface.SelectPenColor();
    EXPECT_EQ(gdi.GetROP2(), R2_MERGEPEN);
    // With mixing off, colour 5 does not touch the operation, so the merge from the pen selection
    // stays until colour 0 is selected. Pen and fill share one operation of the device context.
    info.mixColors = false;
    surface.m_fillIndex = 5;
    surface.SelectFillColor();
    EXPECT_EQ(gdi.GetROP2(), R2_MERGEPEN) << "left as it was";
    surface.m_fillIndex = 0;
    surface.SelectFillColor();
    EXPECT_EQ(gdi.GetROP2(), R2_COPYPEN);
}

// The slot depends on width as well as style: with style 0, width 4 still uses the solid pen,
// while width 5 moves to the styled one.
TEST(Surfaces, PenSlotsFollowWidthAndStyle)
{
    IndexedImage image(4, 4);
    IndexedGdi gdi(image.Pixels());
    CVXViewSurface surface(&gdi, QStringLiteral("MemorySurf"), false);
    surface.SelectPenOrBrush(1, 0, 4, 3);
    EXPECT_EQ(surface.m_lastPenSlot, CVXViewSurface::PenSlot::Solid);
    EXPECT_EQ(gdi.PenWidth(), 4);
    surface.SelectPenOrBrush(1, 0, 5, 3);
    EXPECT_EQ(surface.m_lastPenSlot, CVXViewSurface::PenSlot::Styled);
    surface.SelectPenOrBrush(1, PS_DASH, 1, 3);
    EXPECT_EQ(surface.m_lastPenSlot, CVXViewSurface::PenSlot::Styled);
    EXPECT_EQ(surface.m_styledStyle, PS_DASH);
    // Style 8 is not handed on as it is; the device context ends up with a PS_DOT pen.
    surface.SelectPenOrBrush(1, 8, 1, 3);
    EXPECT_EQ(surface.m_lastPenSlot, CVXViewSurface::PenSlot::SharedDotted);
    EXPECT_EQ(gdi.PenStyle(), PS_DOT);
}

TEST(Surfaces, SavedColoursAndOctagon)
{
    IndexedImage image(24, 24);
    IndexedGdi gdi(image.Pixels());
    CVXViewSurface surface(&gdi, QStringLiteral("MemorySurf"), false);
    surface.m_penIndex = 3;
    surface.m_fillIndex = 4;
    // With nothing saved, PopColors leaves both colours alone and returns -1. The pop further down
    // also returns -1 although it restores a pair, so the result does not tell whether colours
    // were restored.
    EXPECT_EQ(surface.PopColors(), -1);
    EXPECT_EQ(surface.m_penIndex, 3);
    EXPECT_EQ(surface.PushColors(), 0);
    surface.m_penIndex = 7;
    surface.m_fillIndex = 8;
    EXPECT_EQ(surface.PopColors(), -1);
    EXPECT_EQ(surface.m_penIndex, 3);
    EXPECT_EQ(surface.m_fillIndex, 4);

    // rx = 10: the corners on the top and bottom edges lie at cx +- 4.
    surface.m_penIndex = 1;
    // The top edge lies on row 12 - 10 = 2, running from column 8 to column 16, so columns 7 and
    // 17 of that row stay empty.
    surface.DrawOctagon(12, 12, 10, 10, false);
    EXPECT_EQ(image.PixelAt(8, 2), 1);
    EXPECT_EQ(image.PixelAt(16, 2), 1);
    EXPECT_EQ(image.PixelAt(7, 2), 0);
    EXPECT_EQ(image.PixelAt(17, 2), 0);
}

// Negative data overwrites the back buffer wherever it is not 0; under Mix Colors it is ORed in.
TEST(Surfaces, NegativeLayerMergesNonZeroBytes)
{
    for (const bool mix : {false, true}) {
        SCOPED_TRACE(mix);
        ScreenRig rig({8, 2});
        VXViewDrawInfo info;
        info.mixColors = mix;
        rig.mgr->SetDrawInfo(info);
        CDib* back = rig.mgr->BackSurface()->BackBuffer();
        for (int x = 0; x < 8; ++x)
            *back->PixelAddress(x, 0) = 0x0C;
        rig.mgr->BeginNegativeLayer();
        EXPECT_EQ(rig.mgr->CurrentSurface(), rig.mgr->NegativeSurface());
        CDib* neg = rig.mgr->NegativeSurface()->BackBuffer();
        // Zero and non-zero bytes lie side by side, so the merge must decide byte by byte. Over
        // 0x0C, a 0x21 gives 0x21 when it overwrites and 0x0C | 0x21 = 0x2D when it is ORed.
        const uint8_t row[8] = {0, 1, 0, 0x21, 0, 0, 0, 0xFF};
        std::memcpy(neg->PixelAddress(0, 0), row, 8);
        std::memset(neg->PixelAddress(0, 1), 7, 8); // a whole word of one colour
        const CVXRect device = rig.mgr->DeviceRect();
        rig.mgr->EndNegativeLayer(0, false, nullptr, &device);
        EXPECT_EQ(rig.mgr->CurrentSurface(), rig.mgr->BackSurface());
        const uint8_t expected[8] = {0x0C, uint8_t(mix ? 0x0D : 0x01), 0x0C, uint8_t(mix ? 0x2D : 0x21), 0x0C, 0x0C, 0x0C, 0xFF};
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(*back->PixelAddress(x, 0), expected[x]) << x;
            EXPECT_EQ(*back->PixelAddress(x, 1), 7) << x;
        }
    }
}

TEST(Surfaces, EraseAndScroll)
{
    ScreenRig rig({8, 4});
    UseQuarterMapping(*rig.mgr);
    CDib* back = rig.mgr->BackSurface()->BackBuffer();
    std::memset(back->Bits(), 9, back->ImageSize());
    // Integer-reduction mode writes the erased block directly, edges included.
    const CVXRect world(4, -8, 8, -4);
    // The world rectangle maps to device (1, 1) to (2, 2), so column 3 keeps its 9.
    rig.mgr->EraseWorldRect(&world);
    EXPECT_EQ(*back->PixelAddress(1, 1), 0);
    EXPECT_EQ(*back->PixelAddress(2, 2), 0);
    EXPECT_EQ(*back->PixelAddress(3, 2), 9);
    // Through the device context the right and bottom edges stay.
    rig.mgr->m_intReduction = false;
    UseQuarterScale(*rig.mgr);
    // Device columns 4 to 6: column 4 is cleared, and column 6, the right edge, keeps its 9.
    const CVXRect world2(16, -8, 24, -4);
    rig.mgr->EraseWorldRect(&world2);
    EXPECT_EQ(*back->PixelAddress(4, 1), 0);
    EXPECT_EQ(*back->PixelAddress(6, 1), 9);
    rig.mgr->EraseWorldRect(nullptr);
    EXPECT_EQ(rig.Count(0), 32);

    *back->PixelAddress(0, 0) = 3;
    rig.mgr->m_backImage = true;
    rig.window.scroll = QPoint(0, 0);
    // The picture moves two columns to the right: the 3 goes from column 0 to column 2, and the
    // column it left is cleared to 0. The back image flag is dropped as well.
    EXPECT_TRUE(rig.mgr->ScrollBackBuffers(QPoint(-2, 0)));
    EXPECT_EQ(*back->PixelAddress(2, 0), 3);
    EXPECT_EQ(*back->PixelAddress(0, 0), 0);
    EXPECT_FALSE(rig.mgr->m_backImage);
}

TEST(Surfaces, FlushAndCachedImage)
{
    ScreenRig rig({8, 4});
    // The dirty box includes its far edges, so corners (1, 1) and (2, 2) make a blit two pixels
    // wide and two high.
    rig.mgr->BackSurface()->m_dirtyBox = CVXRect(1, 1, 2, 2);
    rig.mgr->FlushBackBuffer(false);
    ASSERT_EQ(rig.window.blits.size(), 1);
    EXPECT_EQ(rig.window.blits[0], QRect(1, 1, 2, 2));
    // A flush with false leaves no cached image to blit. After one with true, the blit succeeds
    // and covers the whole client area.
    EXPECT_FALSE(rig.mgr->BlitCachedImage(nullptr));
    rig.mgr->FlushBackBuffer(true);
    EXPECT_TRUE(rig.mgr->BlitCachedImage(nullptr));
    EXPECT_EQ(rig.window.blits.last(), QRect(0, 0, 8, 4));
}
