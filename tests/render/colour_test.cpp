// The colour table: base colours, palette layout, nearest colour and distinct-colour picks.

#include "render/vxcolor.h"

#include <gtest/gtest.h>

TEST(CVXColor, TableIsBaseColoursThenPaletteThenRepeats)
{
    const CVXColor table(0);
    ASSERT_TRUE(table.IsFilled());
    EXPECT_EQ(table.Entry(0), 0x000000u);
    EXPECT_EQ(table.Entry(1), 0xFF0000u); // blue
    EXPECT_EQ(table.Entry(4), 0x0000FFu); // red
    EXPECT_EQ(table.Entry(6), 0x7FFFFFu); // light yellow
    EXPECT_EQ(table.Entry(14), 0x00FFFFu); // yellow
    EXPECT_EQ(table.Entry(15), 0xFFFFFFu);
    const auto& palette = VXProgramPalette();
    for (int i = 16; i < 226; ++i)
        EXPECT_EQ(table.Entry(i), palette[std::size_t(i)]) << i;
    for (int i = 226; i < 256; ++i)
        EXPECT_EQ(table.Entry(i), table.Entry(i - 226)) << i;
    // The palette: 210 cube colours without greys, then the 16 base colours.
    EXPECT_EQ(palette[0], MakeColorRef(24, 24, 66));
    EXPECT_EQ(palette[209], MakeColorRef(234, 234, 192));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(palette[std::size_t(210 + i)], table.Entry(i)) << i;
    for (int i = 0; i < 210; ++i) {
        const COLORREF c = palette[std::size_t(i)];
        EXPECT_FALSE(ColorRefRed(c) == ColorRefGreen(c) && ColorRefGreen(c) == ColorRefBlue(c)) << i;
    }
    EXPECT_EQ(VXColorWellColors()[0], table.Entry(1));
    EXPECT_EQ(VXBaseColors()[16], 0u);
}

// White is entry 15; the repeats of it later in the table are never chosen, nor is entry 255.
TEST(CVXColor, NearestTableColorTakesTheFirstMatch)
{
    const CVXColor table(0);
    EXPECT_EQ(table.NearestTableColor(0xFFFFFF), 15);
    EXPECT_EQ(table.NearestTableColor(0x000000), 0);
    EXPECT_EQ(table.NearestTableColor(MakeColorRef(250, 5, 5)), 4);
    EXPECT_EQ(table.NearestTableColor(table.Entry(100)), 100);
    EXPECT_EQ(table.NearestTableColor(table.Entry(255)), 29);
    RGBQUAD q;
    table.GetRGBQuad(&q, 6);
    EXPECT_EQ(q, (RGBQUAD{0x7F, 0xFF, 0xFF, 0}));
}

TEST(CVXColor, PickDistinctColorAlwaysEnds)
{
    const CVXColor table(0);
    // Channels already apart: unchanged.
    EXPECT_EQ(table.PickDistinctColor(0, MakeColorRef(200, 10, 10)), MakeColorRef(200, 10, 10));
    // A near grey is lowered until two channels differ; one that runs out ends on white.
    EXPECT_EQ(table.PickDistinctColor(0, MakeColorRef(13, 16, 16)), MakeColorRef(255, 255, 255));
    EXPECT_EQ(table.PickDistinctColor(0, MakeColorRef(20, 20, 10)), MakeColorRef(8, 8, 255));
    // An exact grey gets a coloured candidate that is not grey.
    const COLORREF grey = table.PickDistinctColor(0, MakeColorRef(128, 128, 128));
    EXPECT_GE(std::abs(ColorRefRed(grey) - ColorRefGreen(grey)), 16);
    // Black: every candidate of the red channel alone is distinct enough only from k = 36 on.
    const COLORREF black = table.PickDistinctColor(0, 0);
    EXPECT_EQ(black, MakeColorRef(45, 0, 0));
}
