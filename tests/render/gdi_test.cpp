// The indexed device context: the pixel rules the engine relies on, raster operations on indices,
// clipping and block transfers.

#include "pixelart.h"

#include "vxgdi/indexedgdi.h"
#include "vxgdi/qpaintergdi.h"
#include "vxgdi/screensink.h"

#include <QImage>
#include <QPainter>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <random>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

struct Canvas {
    IndexedImage image;
    IndexedGdi gdi;
    Canvas(int w, int h) : image(w, h), gdi(image.Pixels()) {}
};

} // namespace

// Lines leave out their last pixel: chains of LineTo then set every pixel once, which XOR
// drawing needs.
TEST(IndexedGdi, LinesLeaveOutTheirLastPixel)
{
    struct Case {
        QPoint from, to;
        std::vector<std::string> art;
    };
    const Case cases[] = {
        {{0, 0}, {4, 0}, {"1111.", ".....", "....."}},
        {{0, 0}, {0, 2}, {"1....", "1....", "....."}},
        {{0, 0}, {2, 2}, {"1....", ".1...", "....."}},
        {{4, 2}, {0, 2}, {".....", ".....", ".1111"}},
        {{0, 0}, {1, 0}, {"1....", ".....", "....."}},
        {{2, 1}, {2, 1}, {".....", ".....", "....."}},
        // The diagonal step is taken when the error term is 0.
        {{0, 0}, {2, 1}, {"1....", ".1...", "....."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y());
        Canvas canvas(5, 3);
        canvas.gdi.SelectPen(PS_SOLID, 0, 1);
        canvas.gdi.MoveTo(c.from.x(), c.from.y());
        canvas.gdi.LineTo(c.to.x(), c.to.y());
        EXPECT_THAT(PixelArt(canvas.image), ElementsAreArray(c.art));
        EXPECT_EQ(canvas.gdi.CurrentPosition(), c.to);
    }
}

// A closed polyline drawn twice with XOR leaves the image as it was: no pixel is set twice.
TEST(IndexedGdi, XorTwiceRestores)
{
    Canvas canvas(16, 12);
    std::mt19937 rng(7);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            canvas.image.SetPixelAt(x, y, uint8_t(rng() & 0xFF));
    const IndexedImage before = canvas.image;
    const QPoint ring[] = {{1, 1}, {14, 3}, {9, 10}, {2, 8}, {1, 1}};
    canvas.gdi.SetROP2(R2_XORPEN);
    canvas.gdi.SelectPen(PS_SOLID, 1, 15);
    canvas.gdi.SelectBrush(5);
    for (int pass = 0; pass < 2; ++pass) {
        canvas.gdi.Polyline(ring, 5);
        canvas.gdi.Polygon(ring, 4);
        canvas.gdi.Ellipse(2, 2, 13, 9);
        canvas.gdi.Rectangle(3, 3, 8, 7);
    }
    EXPECT_TRUE(canvas.image == before);
}

TEST(IndexedGdi, RasterOperationsActOnIndices)
{
    struct Case {
        int rop;
        uint8_t dest, pen, result;
    };
    const Case cases[] = {
        {R2_COPYPEN, 0x0C, 0x03, 0x03}, {R2_MERGEPEN, 0x0C, 0x03, 0x0F}, {R2_XORPEN, 0x0F, 0x05, 0x0A},
        {R2_MASKPEN, 0x0C, 0x06, 0x04}, {R2_NOP, 0x0C, 0x03, 0x0C},     {R2_NOT, 0x0F, 0x03, 0xF0},
        {R2_BLACK, 0x0C, 0x03, 0x00},   {R2_WHITE, 0x0C, 0x03, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rop);
        Canvas canvas(4, 1);
        canvas.image.Fill(c.dest);
        canvas.gdi.SetROP2(c.rop);
        canvas.gdi.SelectPen(PS_SOLID, 0, c.pen);
        canvas.gdi.MoveTo(0, 0);
        canvas.gdi.LineTo(3, 0);
        EXPECT_EQ(canvas.image.PixelAt(0, 0), c.result);
        EXPECT_EQ(canvas.image.PixelAt(3, 0), c.dest) << "last pixel left out";
    }
}

// Rectangle and Ellipse boxes exclude their right and bottom edges; a null pen shrinks them by
// one more pixel.
TEST(IndexedGdi, RectangleAndEllipseBoxes)
{
    Canvas r(7, 5);
    r.gdi.SelectPen(PS_SOLID, 1, 1);
    r.gdi.SelectBrush(2);
    r.gdi.Rectangle(1, 1, 6, 5);
    EXPECT_THAT(PixelArt(r.image), ElementsAre(".......", ".11111.", ".12221.", ".12221.", ".11111."));

    Canvas n(7, 5);
    n.gdi.SelectPen(PS_NULL, 0, 1);
    n.gdi.SelectBrush(2);
    n.gdi.Rectangle(1, 1, 6, 5);
    EXPECT_THAT(PixelArt(n.image), ElementsAre(".......", ".2222..", ".2222..", ".2222..", "......."));

    Canvas e(9, 9);
    e.gdi.SelectPen(PS_SOLID, 0, 1);
    e.gdi.SelectBrush(2);
    e.gdi.Ellipse(1, 1, 8, 8);
    EXPECT_THAT(PixelArt(e.image), ElementsAre(".........", "...111...", "..12221..", ".1222221.", ".1222221.",
                                                 ".1222221.", "..12221..", "...111...", "........."));

    // The disc of radius 1 that a 2x2 box gives.
    Canvas d(4, 4);
    d.gdi.SelectPen(PS_SOLID, 0, 3);
    d.gdi.SelectBrush(3);
    d.gdi.Ellipse(1, 1, 3, 3);
    EXPECT_THAT(PixelArt(d.image), ElementsAre("....", ".33.", ".33.", "...."));
}

// Alternate fill: a square inside a square is a hole; pixel centres inside the outline are filled,
// so the right and bottom edges stay out.
TEST(IndexedGdi, PolygonsFillAlternate)
{
    Canvas c(8, 8);
    c.gdi.SelectPen(PS_NULL, 0, 0);
    c.gdi.SelectBrush(4);
    const QPoint pts[] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}, {2, 2}, {5, 2}, {5, 5}, {2, 5}};
    const int counts[] = {4, 4};
    c.gdi.PolyPolygon(pts, counts, 2);
    EXPECT_THAT(PixelArt(c.image), ElementsAre("4444444.", "4444444.", "44...44.", "44...44.", "44...44.",
                                                 "4444444.", "4444444.", "........"));

    // A self-crossing bow tie: each triangle filled once.
    Canvas t(7, 5);
    t.gdi.SelectPen(PS_SOLID, 0, 1);
    t.gdi.SelectBrush(2);
    const QPoint tri[] = {{0, 0}, {6, 4}, {6, 0}, {0, 4}};
    t.gdi.Polygon(tri, 4);
    EXPECT_EQ(t.image.PixelAt(3, 2), 1) << "the crossing lies on the outline";
    EXPECT_EQ(t.image.PixelAt(3, 0), 0) << "between the two triangles";
    EXPECT_EQ(t.image.PixelAt(0, 2), 1);
    EXPECT_EQ(t.image.PixelAt(5, 2), 2);
}

// The interior meets the thin outline on slanted edges too, left and right, steep and shallow.
TEST(IndexedGdi, PolygonInteriorMeetsItsOutline)
{
    struct Case {
        std::vector<QPoint> points;
        std::vector<std::string> art;
    };
    const Case cases[] = {
        {{{1, 1}, {7, 1}, {1, 7}},
         {".........", ".1111111.", ".122221..", ".12221...", ".1221....", ".121.....", ".11......",
          ".1.......", "........."}},
        {{{1, 1}, {7, 7}, {1, 7}},
         {".........", ".1.......", ".11......", ".121.....", ".1221....", ".12221...", ".122221..",
          ".1111111.", "........."}},
        {{{4, 1}, {7, 7}, {1, 7}},
         {".........", "....1....", "....11...", "...121...", "...1221..", "..12221..", "..122221.",
          ".1111111.", "........."}},
        {{{1, 1}, {8, 3}, {1, 5}},
         {".........", ".11......", ".121111..", ".12222211", ".121111..", ".11......", ".........",
          ".........", "........."}},
    };
    for (const Case& k : cases) {
        Canvas c(9, 9);
        c.gdi.SelectPen(PS_SOLID, 0, 1);
        c.gdi.SelectBrush(2);
        c.gdi.Polygon(k.points.data(), int(k.points.size()));
        EXPECT_THAT(PixelArt(c.image), ElementsAreArray(k.art)) << k.points[0].x() << "," << k.points[1].x();
    }
}

TEST(IndexedGdi, ClipRectAndOriginLimitOutput)
{
    Canvas c(6, 4);
    c.gdi.SetOrigin({10, 20});
    c.gdi.SetClipRect(QRect(11, 21, 3, 2));
    c.gdi.SelectBrush(7);
    c.gdi.PatBlt(5, 15, 50, 50, PATCOPY);
    EXPECT_THAT(PixelArt(c.image), ElementsAre("......", ".777..", ".777..", "......"));
    c.gdi.ClearClip();
    c.gdi.SetPixel(15, 23, 9);
    c.gdi.SetPixel(16, 23, 9); // outside the image
    EXPECT_EQ(c.image.PixelAt(5, 3), 9);
}

// A line far outside the image is clipped without walking its whole length, and sets exactly the
// pixels the unclipped line would.
TEST(IndexedGdi, ClippedLinesKeepTheirPixels)
{
    std::mt19937 rng(11);
    int checked = 0;
    for (int n = 0; n < 200; ++n) {
        std::uniform_int_distribution<int> coord(-120, 160);
        const QPoint a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
        Canvas big(400, 400);
        big.gdi.SetOrigin({-200, -200});
        big.gdi.SelectPen(PS_SOLID, 0, 1);
        big.gdi.MoveTo(a.x(), a.y());
        big.gdi.LineTo(b.x(), b.y());
        Canvas small(40, 30);
        small.gdi.SelectPen(PS_SOLID, 0, 1);
        small.gdi.MoveTo(a.x(), a.y());
        small.gdi.LineTo(b.x(), b.y());
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(small.image.PixelAt(x, y), big.image.PixelAt(x + 200, y + 200))
                    << a.x() << "," << a.y() << " -> " << b.x() << "," << b.y() << " at " << x << "," << y;
        ++checked;
    }
    EXPECT_EQ(checked, 200);

    Canvas huge(8, 3);
    huge.gdi.SelectPen(PS_SOLID, 0, 1);
    huge.gdi.MoveTo(-2000000000, 1);
    huge.gdi.LineTo(2000000000, 1);
    EXPECT_THAT(PixelArt(huge.image), ElementsAre("........", "11111111", "........"));
}

// Pens wider than one pixel have round caps and grow on both sides of the line.
TEST(IndexedGdi, WidePenCoversBothSides)
{
    Canvas c(24, 12);
    c.gdi.SelectPen(PS_SOLID, 5, 3);
    c.gdi.MoveTo(5, 5);
    c.gdi.LineTo(15, 5);
    EXPECT_EQ(c.image.PixelAt(10, 3), 3);
    EXPECT_EQ(c.image.PixelAt(10, 7), 3);
    EXPECT_EQ(c.image.PixelAt(10, 2), 0);
    EXPECT_EQ(c.image.PixelAt(10, 8), 0);
    EXPECT_EQ(c.image.PixelAt(16, 5), 3) << "round cap past the end";
    EXPECT_EQ(c.image.PixelAt(4, 5), 3) << "round cap before the start";
    EXPECT_EQ(c.image.PixelAt(19, 5), 0);
    for (int x = 5; x <= 15; ++x) {
        int column = 0;
        for (int y = 0; y < 12; ++y)
            column += c.image.PixelAt(x, y) == 3;
        EXPECT_EQ(column, 5) << x;
    }
}

// Arcs run counter-clockwise on the screen; equal radials give the whole outline.
TEST(IndexedGdi, ArcsRunCounterClockwise)
{
    Canvas quarter(12, 12);
    quarter.gdi.SelectPen(PS_SOLID, 0, 1);
    quarter.gdi.Arc(1, 1, 11, 11, 11, 6, 6, 0); // from the right to the top
    int upperRight = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (quarter.image.PixelAt(x, y)) {
                EXPECT_TRUE(x >= 5 && y <= 6) << x << "," << y;
                ++upperRight;
            }
    EXPECT_GT(upperRight, 4);

    Canvas full(12, 12), outline(12, 12);
    full.gdi.SelectPen(PS_SOLID, 0, 1);
    full.gdi.Arc(1, 1, 11, 11, 11, 6, 11, 6);
    outline.gdi.SelectPen(PS_SOLID, 0, 1);
    outline.gdi.SelectBrush(-1);
    outline.gdi.Ellipse(1, 1, 11, 11);
    EXPECT_TRUE(full.image == outline.image);
}

TEST(IndexedGdi, BitBltCombinesIndices)
{
    struct Case {
        uint32_t rop;
        uint8_t result;
    };
    const Case cases[] = {{SRCCOPY, 0x05}, {SRCAND, 0x04}, {SRCPAINT, 0x0D}, {SRCINVERT, 0x09}, {BLACKNESS, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rop);
        Canvas src(4, 4), dst(4, 4);
        src.image.Fill(0x05);
        dst.image.Fill(0x0C);
        dst.gdi.BitBlt(1, 1, 2, 2, src.gdi, 0, 0, c.rop);
        EXPECT_EQ(dst.image.PixelAt(1, 1), c.result);
        EXPECT_EQ(dst.image.PixelAt(2, 2), c.result);
        EXPECT_EQ(dst.image.PixelAt(3, 3), 0x0C) << "right and bottom excluded";
        EXPECT_EQ(dst.image.PixelAt(0, 0), 0x0C);
    }
}

TEST(IndexedGdi, ScrollMovesContentsAndReportsTheUncoveredArea)
{
    Canvas c(4, 3);
    c.image.SetPixelAt(0, 0, 1);
    c.image.SetPixelAt(3, 2, 2);
    EXPECT_EQ(c.gdi.ScrollDC(1, 0), QRect(0, 0, 1, 3));
    EXPECT_EQ(c.image.PixelAt(1, 0), 1);
    EXPECT_EQ(c.gdi.ScrollDC(0, -1), QRect(0, 2, 4, 1));
    EXPECT_EQ(c.image.PixelAt(1, 0), 0);
    EXPECT_EQ(c.image.PixelAt(3, 1), 0);
}

// Colours that the table repeats collapse onto their first index, as drawing through RGB did.
TEST(IndexedGdi, IndexMapCollapsesRepeatedColours)
{
    IndexedColourTable table{};
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, 0, 0);
    table[200] = table[3];
    const auto map = IndexedGdi::CollapsingIndexMap(table);
    EXPECT_EQ(map[200], 3);
    EXPECT_EQ(map[201], 201);
    Canvas c(2, 1);
    c.gdi.SetIndexMap(map);
    c.gdi.SetPixel(0, 0, 200);
    EXPECT_EQ(c.image.PixelAt(0, 0), 3);
}

// Texts paint an opaque background over their extent and their glyphs in the text index.
TEST(IndexedGdi, TextIsStampedOnItsBackground)
{
    Canvas c(80, 30);
    c.gdi.SetTextColor(14);
    c.gdi.SetBkColor(2);
    const QSize extent = c.gdi.TextExtent(QStringLiteral("Hg"));
    ASSERT_GT(extent.width(), 0);
    c.gdi.DrawText(QStringLiteral("Hg"), QRect(10, 5, 40, 20), DT_CENTER | DT_NOCLIP);
    const int x0 = 10 + (40 - extent.width()) / 2;
    int glyph = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool inside = x >= x0 && x < x0 + extent.width() && y >= 5 && y < 5 + extent.height();
            const uint8_t v = c.image.PixelAt(x, y);
            if (!inside)
                outside += v != 0;
            else
                glyph += v == 14;
            if (inside) {
                EXPECT_TRUE(v == 2 || v == 14);
            }
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(glyph, 10);
}

TEST(ScreenSink, ConvertsOnlyTheChangedRectangle)
{
    IndexedImage image(4, 2);
    image.Fill(1);
    ScreenSink sink;
    IndexedColourTable lut{};
    lut[0] = qRgb(0, 0, 0);
    lut[1] = qRgb(255, 0, 0);
    sink.SetColourTable(lut);
    sink.Resize({4, 2});
    QList<QRect> repainted;
    sink.repaint = [&](const QRect& r) { repainted.append(r); };
    sink.Present(image.Pixels(), QRect(1, 0, 2, 5));
    EXPECT_EQ(repainted, QList<QRect>{QRect(1, 0, 2, 2)});
    EXPECT_EQ(sink.Image().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(sink.Image().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(sink.Image().pixel(3, 1), qRgb(0, 0, 0));
}

// The painter form draws the same indices as colours, and merges with a raster operation on
// images.
TEST(QPainterGdi, DrawsTableColoursAndMerges)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 255));
    IndexedColourTable table{};
    table[1] = qRgb(255, 0, 0);
    {
        QPainter painter(&image);
        QPainterGdi gdi(&painter, table, false);
        gdi.SelectBrush(1);
        gdi.PatBlt(0, 0, 4, 4, PATCOPY);
        gdi.SetROP2(R2_MERGEPEN);
        gdi.SelectPen(PS_NULL, 0, 0);
        gdi.Rectangle(4, 4, 9, 9);
    }
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 255));
    EXPECT_EQ(image.pixel(5, 1), qRgb(0, 0, 255));
}

namespace {

// A printed page's pixel, as a table row: where, which colour, and what lies there.
struct PagePixel {
    QPoint at;
    QRgb colour;
    const char* what;
};

void ExpectPixels(const QImage& image, std::initializer_list<PagePixel> expected)
{
    for (const PagePixel& e : expected)
        EXPECT_EQ(image.pixel(e.at), e.colour) << e.what;
}

// A filled square without an outline in a table colour.
void FillSquare(QPainterGdi& gdi, int brush, int left, int top, int right, int bottom)
{
    gdi.SelectPen(PS_NULL, 0, brush);
    gdi.SelectBrush(brush);
    const QPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    gdi.Polygon(corners, 4);
}

} // namespace

// On paper the shapes of one colour are gathered and drawn together: overlapping polygons stay
// filled, holes stay open, a later colour stays on top, and lines, arcs, dots and a traced
// picture all reach the page.
TEST(QPainterGdi, PrintingGathersAColourWithoutChangingTheShapes)
{
    QImage image(64, 96, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    IndexedColourTable table{};
    table[1] = qRgb(255, 0, 0);
    table[2] = qRgb(0, 0, 255);
    IndexedImage ring(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ring.SetPixelAt(x, y, x >= 6 && x < 14 && y >= 6 && y < 14 ? 0 : 1);
    {
        QPainter painter(&image);
        QPainterGdi gdi(&painter, table, true);
        gdi.SelectPen(PS_NULL, 0, 1);
        gdi.SelectBrush(1);
        const QPoint a[4] = {{2, 2}, {20, 2}, {20, 20}, {2, 20}};
        const QPoint b[4] = {{10, 10}, {28, 10}, {28, 28}, {10, 28}};
        gdi.Polygon(a, 4);
        gdi.Polygon(b, 4);
        const QPoint holed[8] = {{34, 2}, {62, 2}, {62, 30}, {34, 30}, {42, 10}, {54, 10}, {54, 22}, {42, 22}};
        const int counts[2] = {4, 4};
        gdi.PolyPolygon(holed, counts, 2);
        gdi.SelectPen(PS_SOLID, 5, 1);
        gdi.MoveTo(2, 40);
        gdi.LineTo(30, 40);
        gdi.Arc(36, 34, 60, 58, 60, 46, 36, 46); // the upper half of a ring
        gdi.SelectPen(PS_SOLID, 1, 1);
        gdi.Ellipse(10, 46, 20, 56); // a disc of its own colour: a dot
        // Blue over the red squares' overlap.
        gdi.SelectPen(PS_NULL, 0, 2);
        gdi.SelectBrush(2);
        const QPoint c[4] = {{14, 14}, {18, 14}, {18, 18}, {14, 18}};
        gdi.Polygon(c, 4);
        EXPECT_TRUE(gdi.StampMask(ring.Pixels(), QPoint(2, 70), 1));
    }
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    ExpectPixels(image, {
        {{5, 5}, red, "first square"},
        {{12, 12}, red, "overlap of the squares"},
        {{25, 25}, red, "second square"},
        {{16, 16}, blue, "the later colour on top"},
        {{38, 6}, red, "polygon with a hole"},
        {{48, 16}, white, "its hole"},
        {{16, 40}, red, "thick line"},
        {{48, 35}, red, "top of the arc"},
        {{48, 50}, white, "below the arc"},
        {{15, 51}, red, "dot"},
        {{4, 72}, red, "traced ring"},
        {{12, 80}, white, "the ring's hole"},
        {{30, 80}, white, "beside the ring"},
    });
}

// Colours gathered at once keep the order of the shapes that meet: red, blue over it, red over
// the blue again; holes drawn as a white disc and a green cross each, on blue, alternate colours.
TEST(QPainterGdi, PrintingKeepsTheOrderOfColoursThatMeet)
{
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    IndexedColourTable table{};
    table[1] = qRgb(255, 0, 0);
    table[2] = qRgb(0, 0, 255);
    table[3] = qRgb(0, 255, 0);
    table[4] = qRgb(255, 255, 254);
    {
        QPainter painter(&image);
        QPainterGdi gdi(&painter, table, true);
        FillSquare(gdi, 1, 2, 2, 30, 30);
        FillSquare(gdi, 2, 10, 10, 22, 22);
        FillSquare(gdi, 1, 14, 14, 18, 18);
        FillSquare(gdi, 2, 34, 2, 94, 62);
        for (int cx = 42; cx < 94; cx += 12) {
            gdi.SelectPen(PS_SOLID, 1, 4);
            gdi.SelectBrush(4);
            gdi.Ellipse(cx - 4, 28, cx + 4, 36);
            gdi.SelectPen(PS_SOLID, 3, 3);
            gdi.MoveTo(cx - 3, 32);
            gdi.LineTo(cx + 3, 32);
            gdi.MoveTo(cx, 29);
            gdi.LineTo(cx, 35);
        }
    }
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0), white = qRgb(255, 255, 254);
    ExpectPixels(image, {
        {{5, 5}, red, "first red"},
        {{11, 11}, blue, "blue over it"},
        {{16, 16}, red, "red over the blue"},
        {{42, 32}, green, "first hole's cross"},
        {{44, 34}, white, "first hole's disc"},
        {{90, 32}, green, "last hole's cross"},
        {{92, 34}, white, "last hole's disc"},
        {{48, 32}, blue, "between the holes"},
    });
}

// A stamped picture is traced on its own from a copy: the caller may reuse the picture at once,
// and what is drawn after it (a second picture, shapes of colours that meet, which go out while
// the tracing may still run, a whole ring) lies on top.
TEST(QPainterGdi, PrintingStampsPicturesBeforeWhatFollows)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    IndexedColourTable table{};
    table[1] = qRgb(255, 0, 0);
    table[2] = qRgb(0, 0, 255);
    IndexedImage picture(30, 30);
    picture.Fill(1);
    {
        QPainter painter(&image);
        QPainterGdi gdi(&painter, table, true);
        EXPECT_TRUE(gdi.StampMask(picture.Pixels(), QPoint(2, 2), 1));
        // The caller's next picture, in the same buffer: a small square in the first one's corner,
        // and far off the page a field of small squares that takes a while to trace.
        picture.Resize(512, 256);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                picture.SetPixelAt(x, y, 1);
        for (int y = 0; y < 256; ++y)
            for (int x = 256; x < 512; ++x)
                picture.SetPixelAt(x, y, uint8_t((x / 4 + y / 4) % 2));
        EXPECT_TRUE(gdi.StampMask(picture.Pixels(), QPoint(2, 2), 2));
        FillSquare(gdi, 2, 20, 20, 28, 28);
        FillSquare(gdi, 1, 25, 25, 27, 27);
        FillSquare(gdi, 2, 40, 2, 48, 10);
        gdi.SelectPen(PS_SOLID, 3, 1);
        gdi.Arc(36, 36, 60, 60, 60, 48, 60, 48); // equal radials: the whole ring
    }
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    ExpectPixels(image, {
        {{15, 15}, red, "first picture"},
        {{4, 4}, blue, "second picture over the first"},
        {{22, 22}, blue, "polygon over the first picture"},
        {{26, 26}, red, "red over that polygon"},
        {{44, 6}, blue, "a square beside them"},
        {{33, 15}, white, "beside the pictures"},
        {{59, 48}, red, "ring, right"},
        {{48, 37}, red, "ring, top"},
        {{37, 48}, red, "ring, left"},
        {{48, 59}, red, "ring, bottom"},
        {{48, 48}, white, "inside the ring"},
    });
}

// Coordinates at the 32-bit limits (saturated transforms produce them) draw without overflow and
// without walking the whole shape.
TEST(IndexedGdi, SaturatedCoordinatesStayDefined)
{
    Canvas c(8, 8);
    c.gdi.SetOrigin({-3, 5});
    c.gdi.SelectPen(PS_SOLID, 0, 1);
    c.gdi.SelectBrush(2);
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    c.gdi.Rectangle(lo, lo, hi, hi);
    c.gdi.Ellipse(lo, lo, hi, hi);
    c.gdi.Arc(lo, lo, hi, hi, hi, 0, hi, 0);
    c.gdi.PatBlt(lo, lo, hi, hi, PATCOPY);
    c.gdi.SetPixel(lo, hi, 3);
    c.gdi.MoveTo(lo, lo);
    c.gdi.LineTo(hi, hi);
    const QPoint tri[] = {{lo, lo}, {hi, 0}, {0, hi}};
    c.gdi.Polygon(tri, 3);
    EXPECT_EQ(c.image.PixelAt(4, 4), 2) << "inside the huge ellipse and triangle";
}
