// Whole layers drawn from small Gerber texts, on exact images: one pixel is 0.1 mm and pixel
// (c, r) covers x from c / 10 mm and the rows from the top of the image down.

#ifdef LUMORA_HAVE_IMPORT

#include "memrig.h"
#include "renderfixtures.h"

#include "render/vxbitgraph.h"
#include "render/vxjobraster.h"
#include "render/vxlayerpainter.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxip/vxgerberparser.h"
#include "vxip/vxinputs.h"
#include "vxlayerbuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

using ::testing::ElementsAre;

namespace {

class LayerPaint : public ::testing::Test {
protected:
    // Imports the text as one more layer of the job; its name. Layers move between slots when
    // others are imported, so they are looked up by name afterwards.
    QString Import(const QByteArray& text, const char* extension = "gbr")
    {
        const QString name = QStringLiteral("f%1.%2").arg(m_files++).arg(QLatin1String(extension));
        QFile f(m_dir.path() + QLatin1Char('/') + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        CVXImportListNode node(&m_job, f.fileName());
        EXPECT_TRUE(node.Recognize());
        EXPECT_EQ(node.ImportLyrTypeFile(node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
        return name;
    }
    CVXDataLayer* Layer(const QString& name)
    {
        for (int i = 0; i < kVXDataLayerSlots; ++i)
            if (m_job.GetNthDataLayer(i)->HasObjects() && m_job.GetNthDataLayer(i)->GetName() == name)
                return m_job.GetNthDataLayer(i);
        ADD_FAILURE() << "no layer " << name.toStdString();
        return nullptr;
    }
    // Draws the layers in order, each in its own colour index (1, 2, ...).
    std::vector<std::string> Draw(std::initializer_list<CVXDataLayer*> layers, int w, int h, const CVXRect* board = nullptr,
                                  bool solidHoles = true)
    {
        MemRig rig(w, h);
        rig.mgr->SetExactMapping(0, 0, 1.0 / 100000, w, h);
        rig.mgr->m_clip = true;
        CVXLayerPainter painter(rig.mgr.get());
        painter.m_solidHoles = solidHoles;
        int colour = 1;
        for (CVXDataLayer* l : layers)
            painter.DrawLayer(l, colour++, nullptr, board);
        return rig.Art();
    }

    QTemporaryDir m_dir;
    CVXJob m_job;
    int m_files = 0;
};

const QByteArray kHead = "%FSLAX33Y33*%\n%MOMM*%\n";

} // namespace

// A region's edges bound its fill and nothing else: no outline stroke beyond the pixel centres.
TEST_F(LayerPaint, RegionIsItsFillOnly)
{
    const QString l = Import(kHead + "G36*\nX100Y100D02*\nX500Y100D01*\nX500Y400D01*\nX100Y400D01*\nX100Y100D01*\nG37*\nM02*\n");
    // Columns 1 to 5: the scan includes both crossings; rows 2 to 4: not the row of the lowest vertex.
    EXPECT_THAT(Draw({Layer(l)}, 7, 6), ElementsAre(".......", ".......", ".11111.", ".11111.", ".11111.", "......."));
}

// An import sorts each run of one polarity spatially; clear runs stay between the dark runs they
// clear, so the layer draws the same pixels as the file's own order.
TEST_F(LayerPaint, SpatialSortDrawsTheSamePixelsAsTheFileOrder)
{
    // Dark pads and traces scattered over the board, a clear run across them, dark pads on top
    // of the cleared parts, and a clear region last.
    QByteArray text = kHead + "%ADD10C,0.500*%\n%ADD11R,1.200X0.700*%\n%ADD12C,0.200*%\n";
    const auto xy = [](int k, int a, int b) {
        return "X" + QByteArray::number(k * a % 19000 + 500) + "Y" + QByteArray::number(k * b % 14000 + 500);
    };
    const auto pads = [&](const char* code, int n, int a, int b) {
        text += QByteArray(code) + "*\n";
        for (int k = 1; k <= n; ++k)
            text += xy(k, a, b) + "D03*\n";
    };
    const auto traces = [&](int n, int a, int b) {
        text += "D12*\n";
        for (int k = 1; k <= n; ++k)
            text += xy(k, a, b) + (k % 4 == 1 ? "D02*\n" : "D01*\n");
    };
    // More than a chunk of pads and of traces: a layer that fits one chunk keeps its order.
    pads("D10", 1200, 7919, 4447);
    traces(1100, 3571, 9127);
    text += "%LPC*%\n";
    traces(300, 6133, 2711);
    pads("D11", 25, 1723, 8893);
    text += "%LPD*%\n";
    pads("D10", 30, 5471, 3313);
    text += "%LPC*%\nG36*\nX9000Y6000D02*\nX13000Y6000D01*\nX13000Y9000D01*\nX9000Y6000D01*\nG37*\n%LPD*%\nM02*\n";

    const auto commit = [&](const QString& name, bool sort) {
        VXLayerBuilder built(LF_AUTOMATIC, name, nullptr);
        VXGerberParser parser(built, name.toStdString());
        const VXParseResult res = parser.Parse(std::string_view(text.constData(), size_t(text.size())));
        EXPECT_TRUE(res.ok);
        built.Finish(res);
        if (sort)
            built.SortSpatially();
        VXCommitParams p;
        p.job = &m_job;
        p.path = m_dir.filePath(name);
        EXPECT_TRUE(VXCommitLayer(built, p).ok);
    };
    commit("file.gbr", false);
    commit("sorted.gbr", true);
    CVXDataLayer* inFileOrder = Layer("file.gbr");
    CVXDataLayer* sorted = Layer("sorted.gbr");
    ASSERT_TRUE(inFileOrder && sorted);
    EXPECT_EQ(sorted->GetPolarityRuns().size(), 3u); // clear, dark, clear after the first dark run
    EXPECT_EQ(sorted->GetPolarityRuns(), inFileOrder->GetPolarityRuns());
    const auto firstPads = [](const CVXDataLayer* l) {
        std::vector<std::pair<int32_t, int32_t>> xy;
        const auto* chunk = l->Points().GetChunk(0);
        for (int32_t s = 0; s < 60; ++s)
            xy.emplace_back((*chunk)[s].x0, (*chunk)[s].y);
        return xy;
    };
    EXPECT_NE(firstPads(sorted), firstPads(inFileOrder)); // the sort did move objects
    const std::vector<std::string> art = Draw({inFileOrder}, 200, 150);
    EXPECT_EQ(Draw({sorted}, 200, 150), art);
    for (const char c : {'1', '.'}) // dark and cleared pixels both
        EXPECT_NE(std::find_if(art.begin(), art.end(), [c](const std::string& row) { return row.find(c) != std::string::npos; }),
                  art.end());
}

// A whole-job raster (the engine's direct writes into a raster of its own, layers composed by
// swapping the back buffer) gives the same picture as drawing through a device context.
TEST_F(LayerPaint, JobRasterMatchesDrawingThroughTheDeviceContext)
{
    const QString under = Import(kHead + "G36*\nX0Y0D02*\nX800Y0D01*\nX800Y600D01*\nX0Y600D01*\nX0Y0D01*\nG37*\nM02*\n");
    const QString top = Import(kHead +
                               "G36*\nX100Y100D02*\nX700Y100D01*\nX700Y500D01*\nX100Y500D01*\nX100Y100D01*\nG37*\n"
                               "%LPC*%\nG36*\nX300Y200D02*\nX500Y200D01*\nX500Y400D01*\nX300Y400D01*\nX300Y200D01*\nG37*\n"
                               "%LPD*%\nM02*\n");
    int dummy = 0;
    Layer(under)->SetLineColor(0x101, &dummy);
    Layer(top)->SetLineColor(0x102, &dummy);
    IndexedImage image(8, 6);
    VXJobRasterMapping m;
    m.pixelsPerUnit = 1.0 / 100000;
    int64_t objects = 0;
    // The higher slot is drawn first; which one that is depends on the import.
    ASSERT_TRUE(VXDrawJobRaster(m_job, image, m, {}, &objects));
    EXPECT_EQ(objects, 12); // the edges of three regions
    const bool underFirst = Layer(under)->GetLayerNum() > Layer(top)->GetLayerNum();
    const std::vector<std::string> expected =
        underFirst ? Draw({Layer(under), Layer(top)}, 8, 6) : Draw({Layer(top), Layer(under)}, 8, 6);
    std::vector<std::string> art = PixelArt(image);
    if (!underFirst) // Draw numbers colours by order; the raster uses the layers' own
        for (std::string& row : art)
            for (char& c : row)
                c = c == '1' ? '2' : (c == '2' ? '1' : c);
    EXPECT_EQ(art, expected);
}

// On a screen manager writing its back buffer directly, a layer with clear objects is composed in
// a buffer swapped in for the back buffer, and clears nothing that was there before.
TEST_F(LayerPaint, ClearObjectsOnAScreenBackBuffer)
{
    const QString l = Import("%FSLAX36Y36*%\n%MOMM*%\n"
                             "G36*\nX0Y0D02*\nX80Y0D01*\nX80Y-60D01*\nX0Y-60D01*\nX0Y0D01*\nG37*\n"
                             "%LPC*%\nG36*\nX20Y-20D02*\nX60Y-20D01*\nX60Y-40D01*\nX20Y-40D01*\nX20Y-20D01*\nG37*\n"
                             "%LPD*%\nM02*\n");
    ScreenRig rig({30, 20});
    UseQuarterMapping(*rig.mgr);
    ASSERT_TRUE(rig.mgr->UseDirectWrites());
    rig.mgr->CurrentSurface()->m_fillIndex = 9;
    rig.mgr->CurrentSurface()->DibFillRectDev(0, 0, 29, 19);
    CVXLayerPainter painter(rig.mgr.get());
    painter.DrawLayer(Layer(l), 4, nullptr);
    EXPECT_EQ(rig.At(2, 2), 4);
    EXPECT_EQ(rig.At(10, 7), 9); // the clear square: what was there before
    EXPECT_EQ(rig.At(25, 17), 9);
    EXPECT_EQ(rig.mgr->CurrentSurface()->BackBuffer()->Pixels().width, 30); // the back buffer is back in place
}

// A clear run takes away from its own layer only: the layer drawn before it shows through.
TEST_F(LayerPaint, ClearObjectsClearOnlyTheirOwnLayer)
{
    const QString under = Import(kHead + "G36*\nX0Y0D02*\nX800Y0D01*\nX800Y600D01*\nX0Y600D01*\nX0Y0D01*\nG37*\nM02*\n");
    const QString top = Import(kHead +
                               "G36*\nX100Y100D02*\nX700Y100D01*\nX700Y500D01*\nX100Y500D01*\nX100Y100D01*\nG37*\n"
                               "%LPC*%\nG36*\nX300Y200D02*\nX500Y200D01*\nX500Y400D01*\nX300Y400D01*\nX300Y200D01*\nG37*\n"
                               "%LPD*%\nM02*\n");
    EXPECT_THAT(Draw({Layer(under), Layer(top)}, 8, 6), ElementsAre("11111111", "12222222", "12211122", "12211122", "12222222",
                                                                    "11111111"));
}

// Objects drawn after a clear run are dark again, over it.
TEST_F(LayerPaint, DarkAfterClearCoversAgain)
{
    const QString l = Import(kHead + "%ADD10R,0.600X0.400*%\n%ADD11R,0.200X0.200*%\nD10*\nX400Y300D03*\n"
                                     "%LPC*%\nD11*\nX300Y300D03*\nX500Y300D03*\n%LPD*%\nX500Y300D03*\nM02*\n");
    EXPECT_THAT(Draw({Layer(l)}, 8, 6), ElementsAre("........", ".1111111", ".1..1111", ".1..1111", ".1..1111", ".1111111"));
}

// A macro's clearing element clears only within the pad's own image: the region under the pad
// stays dark at its centre.
TEST_F(LayerPaint, ApertureHoleClearsOnlyThePad)
{
    const QString l = Import(kHead + "%AMRING*1,1,0.800,0,0*1,0,0.400,0,0*%\n%ADD10RING*%\n"
                                     "G36*\nX300Y300D02*\nX700Y300D01*\nX700Y700D01*\nX300Y700D01*\nX300Y300D01*\nG37*\n"
                                     "D10*\nX500Y500D03*\nM02*\n");
    const std::vector<std::string> art = Draw({Layer(l)}, 10, 10);
    EXPECT_EQ(art[5][5], '1'); // the region under the pad's hole
    EXPECT_EQ(art[5][1], '1'); // the ring
    const QString pad = Import(kHead + "%AMRING*1,1,0.800,0,0*1,0,0.400,0,0*%\n%ADD10RING*%\nD10*\nX500Y500D03*\nM02*\n");
    EXPECT_EQ(Draw({Layer(pad)}, 10, 10)[5][5], '.'); // without the region, the hole is open
    // Flashed clear on a dark region, the pad clears its ring and leaves its hole dark.
    const QString clear = Import(kHead + "%AMRING*1,1,0.800,0,0*1,0,0.400,0,0*%\n%ADD10RING*%\n"
                                         "G36*\nX0Y0D02*\nX1000Y0D01*\nX1000Y1000D01*\nX0Y1000D01*\nX0Y0D01*\nG37*\n"
                                         "%LPC*%\nD10*\nX500Y500D03*\nM02*\n");
    const std::vector<std::string> cleared = Draw({Layer(clear)}, 10, 10);
    EXPECT_EQ(cleared[5][5], '1'); // the hole
    EXPECT_EQ(cleared[5][2], '.'); // the ring
    EXPECT_EQ(cleared[1][1], '1'); // beyond the pad
}

// A circle with a square hole becomes an outline of two half arcs and the hole: the pad keeps
// its full height, not that of the arcs' ends, so the bands below its centre draw it too.
TEST_F(LayerPaint, CircleWithASquareHoleKeepsItsHeight)
{
    const QString l = Import(kHead + "%ADD10C,0.800X0.200X0.200*%\nD10*\nX500Y500D03*\nM02*\n");
    const std::vector<std::string> art = Draw({Layer(l)}, 10, 10);
    EXPECT_EQ(art[1].substr(4, 2), "11"); // top
    EXPECT_EQ(art[8].substr(4, 2), "11"); // bottom
    EXPECT_EQ(art[5][5], '.');            // the hole
    // Ten times finer, in ten bands: the band of the lowest rows draws the pad's bottom.
    VXJobRasterMapping m;
    m.pixelsPerUnit = 1.0 / 10000;
    IndexedImage serial(100, 100), banded(100, 100);
    ASSERT_TRUE(VXDrawJobRaster(m_job, serial, m, {}, nullptr, 1));
    ASSERT_TRUE(VXDrawJobRaster(m_job, banded, m, {}, nullptr, 10));
    EXPECT_NE(PixelArt(serial)[88][50], '.');
    EXPECT_EQ(PixelArt(banded), PixelArt(serial));
}

// Each band tells of its rows once they are final, on its own thread; the bands' rows cover the
// picture once, and a single band tells of all rows.
TEST_F(LayerPaint, BandsTellOfTheirRowsWhenDrawn)
{
    Import(kHead + "%ADD10C,0.800*%\nD10*\nX500Y500D03*\nX200Y100D02*\nX900Y800D01*\nM02*\n");
    VXJobRasterMapping m;
    m.pixelsPerUnit = 1.0 / 10000;
    IndexedImage serial(100, 100);
    ASSERT_TRUE(VXDrawJobRaster(m_job, serial, m, {}, nullptr, 1));
    for (const int bands : {1, 10}) {
        SCOPED_TRACE(bands);
        IndexedImage image(100, 100);
        std::mutex mutex;
        std::vector<std::pair<int, int>> told;
        bool final = true;
        ASSERT_TRUE(VXDrawJobRaster(m_job, image, m, {}, nullptr, bands, [&](int y0, int y1) {
            std::lock_guard lock(mutex);
            told.emplace_back(y0, y1);
            for (int y = y0; y < y1; ++y)
                final = final && std::memcmp(image.Row(y), serial.Row(y), 100) == 0;
        }));
        EXPECT_TRUE(final);
        std::sort(told.begin(), told.end());
        int next = 0;
        for (const auto& [y0, y1] : told) {
            EXPECT_EQ(y0, next);
            next = y1;
        }
        EXPECT_EQ(next, 100);
        EXPECT_EQ(told.size(), size_t(bands));
    }
}

// A negative layer darkens the board and its objects clear it.
TEST_F(LayerPaint, NegativeLayerClearsItsObjectsFromTheBoard)
{
    const QString l = Import("%TF.FilePolarity,Negative*%\n" + kHead + "%ADD10R,0.200X0.200*%\nD10*\nX300Y300D03*\nM02*\n");
    ASSERT_EQ(Layer(l)->GetPolarity(), 1);
    const CVXRect board(100000, 100000, 600000, 500000);
    EXPECT_THAT(Draw({Layer(l)}, 7, 6, &board), ElementsAre(".......", ".111111", ".1...11", ".1...11", ".1...11", ".111111"));
}

// Flashes of the standard apertures: circle, rectangle and obround. The circle covers exactly its
// pixels; rectangles reach one pixel further right and down (both edges included).
TEST_F(LayerPaint, StandardApertureFlashes)
{
    const QString l = Import(kHead + "%ADD10C,0.600*%\n%ADD11R,0.600X0.400*%\n%ADD12O,0.800X0.400*%\n"
                                     "D10*\nX400Y400D03*\nD11*\nX1300Y400D03*\nD12*\nX2300Y400D03*\nM02*\n");
    const std::vector<std::string> art = Draw({Layer(l)}, 30, 8);
    EXPECT_THAT(art, ElementsAre("..............................", //
                                 "..1111........................", //
                                 ".111111...1111111...111111....", //
                                 ".111111...1111111..11111111...", //
                                 ".111111...1111111..11111111...", //
                                 ".111111...1111111...111111....", //
                                 "..1111....1111111....11111....", //
                                 ".............................."));
}

// Under a mirroring placement a region's arc edges turn their sense, so a half disc bulges the
// same way up in the mirrored copy.
TEST_F(LayerPaint, MirroredCopyKeepsArcEdgesBulgingTheRightWay)
{
    const QString l = Import(kHead + "G75*\nG36*\nX1000Y500D02*\nX1800Y500D01*\nG03X1000Y500I-400J0D01*\nG37*\nM02*\n");
    ASSERT_NE(Layer(l)->AddStepAndRepeat({2900000, 0}, 4), nullptr); // mirrored in x, moved right
    const std::vector<std::string> art = Draw({Layer(l)}, 32, 12);
    EXPECT_EQ(art[5][14], '1'); // the original's half disc, above its edge
    EXPECT_EQ(art[5][15], '1'); // the copy: x mirrored to 29 - x, still above
    EXPECT_EQ(art[8][15], '.');
    EXPECT_EQ(art[8][14], '.');
}

// Rasters draw holes as filled discs of the tool's width; the view marks them with a circle and a
// cross on the background.
TEST_F(LayerPaint, HolesAreDiscsInRastersAndMarkersInTheView)
{
    const QString l = Import("M48\nMETRIC,LZ\nT1C0.600\n%\nT1\nX0.400Y0.400\nM30\n", "drl");
    ASSERT_TRUE(Layer(l)->IsHoleOrRoutLayer());
    EXPECT_THAT(Draw({Layer(l)}, 8, 8), ElementsAre("........", "..1111..", ".111111.", ".111111.", ".111111.",
                                                    ".111111.", "..1111..", "........"));
    const std::vector<std::string> marker = Draw({Layer(l)}, 8, 8, nullptr, false);
    EXPECT_EQ(marker[4][4], '1'); // the cross
    EXPECT_NE(marker[3][3], '1'); // inside the circle: the background (index 15 on a direct manager)
}

TEST_F(LayerPaint, StopsWhenAskedAndReportsIt)
{
    const QString l = Import(kHead + "%ADD10C,0.100*%\nD10*\nX100Y100D03*\nX200Y100D03*\nX300Y100D03*\nM02*\n");
    MemRig rig(8, 4);
    rig.mgr->SetExactMapping(0, 0, 1.0 / 100000, 8, 4);
    CVXLayerPainter painter(rig.mgr.get());
    painter.m_haltInterval = 1;
    painter.m_haltRequested = [] { return true; };
    EXPECT_TRUE(painter.DrawLayer(Layer(l), 1, nullptr));
    EXPECT_EQ(painter.ObjectsDrawn(), 1);
}

// Two pads of one rectangular tool, the second turned a quarter: each is drawn with its own
// width and height, not those of the pad before it.
TEST_F(LayerPaint, QuarterTurnedPadOfTheSameToolSwapsItsSides)
{
    const QString l = Import(kHead + "%ADD10R,0.600X0.200*%\nD10*\nX400Y400D03*\nX1200Y400D03*\nM02*\n");
    CVXPointObj& turned = (*Layer(l)->Points().GetChunk(0))[1];
    ASSERT_EQ(turned.x0, 1200000);
    turned.SetOrientFlags(1);
    EXPECT_THAT(Draw({Layer(l)}, 16, 8), ElementsAre("................", "...........111..", "...........111..",
                                                     ".1111111...111..", ".1111111...111..", ".1111111...111..",
                                                     "...........111..", "...........111.."));
}

// Bands of the picture drawn by threads of their own give the serial picture's pixels: traces
// (thin, slanted, round and square ended), arcs, regions with arc edges and a hole, pads of every
// kind (a macro with a clearing element among them), clear objects, a negative layer and holes,
// crossing the band borders in every way.
TEST_F(LayerPaint, BandedJobRasterIsTheSerialOne)
{
    const QString traces = Import(kHead + "%ADD10C,0.150*%\n%ADD11R,0.300X0.120*%\n%ADD12C,0*%\n"
                   "D10*\nX200Y300D02*\nX4600Y3900D01*\nX4600Y400D01*\nX300Y4400D01*\n"
                   "D11*\nX500Y1000D02*\nX4000Y1200D01*\nD12*\nX100Y100D02*\nX4900Y4600D01*\n"
                   "G75*\nD10*\nX1000Y2400D02*\nG03X3800Y2400I1400J0D01*\nG02X2400Y1000I-1400J0D01*\n"
                   "X2500Y2400D02*\nG03X2500Y2400I-700J0D01*\nM02*\n");
    Import(kHead + "%AMRNDR*21,1,0.600,0.300,0,0,30*1,0,0.150,0,0*%\n%ADD20RNDR*%\n%ADD21O,0.800X0.300*%\n"
                   "%ADD22P,0.500X8*%\n%ADD23C,0.900X0.400*%\n%ADD24R,0.500X0.500*%\n"
                   "D20*\nX700Y700D03*\nX2500Y2300D03*\nD21*\nX4200Y1500D03*\nD22*\nX1500Y3700D03*\n"
                   "D23*\nX3300Y3300D03*\nD24*\nX2500Y4550D03*\n"
                   "G75*\nG36*\nX600Y1800D02*\nX2000Y1800D01*\nG03X2000Y3400I0J800D01*\nX600Y3400D01*\n"
                   "X600Y1800D01*\nX1000Y2200D02*\nX1000Y3000D01*\nX1600Y3000D01*\nX1600Y2200D01*\n"
                   "X1000Y2200D01*\nG37*\n"
                   "%LPC*%\nG36*\nX3000Y500D02*\nX4700Y500D01*\nX4700Y2900D01*\nX3000Y500D01*\nG37*\n"
                   "D24*\nX1300Y2600D03*\n%LPD*%\nD21*\nX3900Y2000D03*\n"
                   // An arc whose circle is larger than the picture is tall.
                   "%ADD25C,0.200*%\nD25*\nG75*\nX100Y4000D02*\nG02X4900Y4000I2400J-4400D01*\nM02*\n");
    const QString negative = Import("%TF.FilePolarity,Negative*%\n" + kHead +
                                    "%ADD30C,0.400*%\nD30*\nX800Y4000D03*\nX4400Y700D03*\nX300Y300D02*\n"
                                    "X1200Y4500D01*\nM02*\n");
    Import("M48\nMETRIC,LZ\nT1C0.300\nT2C0.800\n%\nT1\nX0.900Y1.500\nX4.100Y4.300\nT2\nX2.600Y0.600\nM30\n",
           "drl");
    // Two more placements of the traces: shifted, and turned about the origin and shifted back in.
    ASSERT_TRUE(Layer(traces)->AddStepAndRepeat({1200000, -900000}, 0));
    ASSERT_TRUE(Layer(traces)->AddStepAndRepeat({5000000, 4700000}, 2));
    const int w = 50, h = 47;
    VXJobRasterMapping m;
    m.pixelsPerUnit = 1.0 / 100000;
    // With the negative layer, whose board hides much of the others, and without it.
    for (const int view : {1, 0}) {
        Layer(negative)->SetViewState(view);
        IndexedImage serial(w, h);
        ASSERT_TRUE(VXDrawJobRaster(m_job, serial, m, {}, nullptr, 1));
        // Every layer shows in the fixture.
        std::set<uint8_t> colours;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                colours.insert(serial.PixelAt(x, y));
        EXPECT_EQ(colours.size(), view ? 5u : 4u);
        for (const int bands : {2, 3, 7, 16, h}) {
            IndexedImage banded(w, h);
            ASSERT_TRUE(VXDrawJobRaster(m_job, banded, m, {}, nullptr, bands));
            EXPECT_EQ(PixelArt(banded), PixelArt(serial)) << bands << " bands";
        }
    }
    // A halt asked for stops the banded draw too.
    Layer(negative)->SetViewState(1);
    IndexedImage halted(w, h);
    EXPECT_FALSE(VXDrawJobRaster(m_job, halted, m, [] { return true; }, nullptr, 4));
    EXPECT_EQ(CountIndex(halted, 0), w * h); // left cleared
}

// ---- the layer bitgraph ----

TEST_F(LayerPaint, BitgraphIsMadeOnce)
{
    CVXBitgraph b(&m_job, 7);
    EXPECT_FALSE(b.IsCreated());
    EXPECT_EQ(b.Clear(), 0);
    EXPECT_EQ(b.CountSetPixels(), 0.0);
    ASSERT_TRUE(b.Create({20, 10}));
    EXPECT_FALSE(b.Create({40, 40}));
    EXPECT_EQ(b.BytesPerRow(), 4);
    EXPECT_EQ(b.GetParameter(), 7);
}

// The world rectangle (0, 0)-(1.9, 0.9) mm onto 20 x 10 pixels: 0.1 mm a pixel, its bottom-left
// corner on row 0, column 0.
TEST_F(LayerPaint, BitgraphQueriesByPixelAndWorldPoint)
{
    const QString l = Import(kHead + "%ADD10R,0.100X0.100*%\nD10*\nX0Y0D03*\nX1900Y900D03*\nX1000Y500D03*\nM02*\n");
    CVXBitgraph b(&m_job, 0);
    ASSERT_TRUE(b.Create({20, 10}));
    EXPECT_EQ(b.IsPointSet(0, 0, true), 0); // nothing drawn yet
    ASSERT_TRUE(b.DrawDataLayer(Layer(l), CVXRect(0, 0, 1900000, 900000), 0, nullptr));
    EXPECT_NE(b.IsPointSet(0, 0, false), 0);
    EXPECT_NE(b.IsPointSet(19, 9, false), 0);
    EXPECT_NE(b.IsPointSet(0, 0, true), 0);
    EXPECT_NE(b.IsPointSet(1000000, 500000, true), 0);
    EXPECT_EQ(b.IsPointSet(5, 5, false), 0);
    for (auto [c, r] : {std::pair{20, 0}, {0, 10}, {-1, 0}, {0, -1}})
        EXPECT_EQ(b.IsPointSet(c, r, false), 0) << c << "," << r;
    EXPECT_GE(b.CountSetPixels(), 3.0);
}

TEST_F(LayerPaint, BitgraphAnswersMasksAndFullBytes)
{
    const QString l = Import(kHead + "G36*\nX0Y0D02*\nX1500Y0D01*\nX1500Y300D01*\nX0Y300D01*\nX0Y0D01*\nG37*\n"
                                     "%ADD10R,0.010X0.010*%\nD10*\nX1600Y800D03*\nM02*\n");
    CVXBitgraph b(&m_job, 0);
    ASSERT_TRUE(b.Create({20, 10}));
    ASSERT_TRUE(b.DrawDataLayer(Layer(l), CVXRect(0, 0, 1900000, 900000), 0, nullptr));
    EXPECT_EQ(b.IsPointSet(3, 1, false), 1);    // a full byte
    EXPECT_EQ(b.IsPointSet(16, 8, false), 0x80); // the only pixel of its byte
}

// Drawing after a query is seen by the next query; a clear empties the raster.
TEST_F(LayerPaint, BitgraphSeesDrawingsAfterAQuery)
{
    const QString a = Import(kHead + "%ADD10R,0.100X0.100*%\nD10*\nX200Y200D03*\nM02*\n");
    const QString c = Import(kHead + "%ADD10R,0.100X0.100*%\nD10*\nX1200Y600D03*\nM02*\n");
    CVXBitgraph b(&m_job, 0);
    ASSERT_TRUE(b.Create({20, 10}));
    const CVXRect w(0, 0, 1900000, 900000);
    b.DrawDataLayer(Layer(a), w, 0, nullptr);
    EXPECT_EQ(b.IsPointSet(12, 6, false), 0);
    b.DrawDataLayer(Layer(c), w, 0, nullptr);
    EXPECT_NE(b.IsPointSet(12, 6, false), 0);
    EXPECT_NE(b.IsPointSet(2, 2, false), 0);
    b.Clear();
    EXPECT_EQ(b.CountSetPixels(), 0.0);
}

// A negative layer darkens the board inside the rectangle even where none of its objects lies.
TEST_F(LayerPaint, BitgraphNegativeLayerWithoutObjectsInTheRectangleIsDark)
{
    const QString l =
        Import("%TF.FilePolarity,Negative*%\n" + kHead + "%ADD10R,0.100X0.100*%\nD10*\nX0Y0D03*\nX5000Y5000D03*\nM02*\n");
    CVXBitgraph b(&m_job, 0);
    ASSERT_TRUE(b.Create({10, 10}));
    ASSERT_TRUE(b.DrawDataLayer(Layer(l), CVXRect(2000000, 2000000, 2900000, 2900000), 0, nullptr));
    EXPECT_EQ(b.CountSetPixels(), 100.0);
}

// In the raster a negative layer's objects clear what earlier layers set.
TEST_F(LayerPaint, BitgraphNegativeLayerClearsEarlierLayers)
{
    const QString pad = Import(kHead + "%ADD10R,0.300X0.300*%\nD10*\nX500Y500D03*\nM02*\n");
    const QString neg =
        Import("%TF.FilePolarity,Negative*%\n" + kHead + "%ADD10R,0.100X0.100*%\nD10*\nX500Y500D03*\nM02*\n");
    CVXBitgraph b(&m_job, 0);
    ASSERT_TRUE(b.Create({10, 10}));
    uint8_t selection[256] = {};
    selection[Layer(pad)->GetLayerNum()] = 1;
    selection[Layer(neg)->GetLayerNum()] = 1;
    const bool padFirst = Layer(pad)->GetLayerNum() > Layer(neg)->GetLayerNum();
    ASSERT_TRUE(b.DrawLayerList(selection, CVXRect(0, 0, 900000, 900000), 0, nullptr));
    // Drawn last, the pad covers the cleared centre again; drawn first, the centre is cleared.
    EXPECT_EQ(b.IsPointSet(500000, 500000, true) != 0, !padFirst);
}

TEST_F(LayerPaint, BitgraphPhysicalLayerLeavesDrillLayersOutUnlessAsked)
{
    const QString pads = Import(kHead + "%ADD10R,0.100X0.100*%\nD10*\nX200Y200D03*\nM02*\n");
    const QString holes = Import("M48\nMETRIC,LZ\nT1C0.100\n%\nT1\nX1.200Y0.600\nM30\n", "drl");
    CVXPhysicalLayer* phys = m_job.GetNthPhysicalLayer(1);
    ASSERT_NE(phys, nullptr);
    Layer(pads)->SetIsOnNthPhysicalLayer(1, true);
    Layer(holes)->SetIsOnNthPhysicalLayer(1, true);
    CVXBitgraph b(&m_job, 0);
    ASSERT_TRUE(b.Create({20, 10}));
    const CVXRect w(0, 0, 1900000, 900000);
    ASSERT_TRUE(b.DrawPhysicalLayers(phys, w, false, 0));
    EXPECT_NE(b.IsPointSet(2, 2, false), 0);
    EXPECT_EQ(b.IsPointSet(12, 6, false), 0);
    ASSERT_TRUE(b.DrawPhysicalLayers(phys, w, true, 0));
    EXPECT_NE(b.IsPointSet(12, 6, false), 0);
}

TEST_F(LayerPaint, BitgraphHaltIsNoticedAfterTheLayer)
{
    const QString a = Import(kHead + "%ADD10R,0.100X0.100*%\nD10*\nX200Y200D03*\nM02*\n");
    const QString c = Import(kHead + "%ADD10R,0.100X0.100*%\nD10*\nX1200Y600D03*\nM02*\n");
    CVXBitgraph b(&m_job, 0);
    ASSERT_TRUE(b.Create({20, 10}));
    b.m_haltRequested = [] { return true; };
    uint8_t selection[256] = {};
    for (int i = 0; i < kVXDataLayerSlots; ++i)
        selection[i] = m_job.GetNthDataLayer(i)->HasObjects() ? 1 : 0;
    EXPECT_FALSE(b.DrawLayerList(selection, CVXRect(0, 0, 1900000, 900000), 0, nullptr));
    // One layer drawn whole, the next not begun.
    EXPECT_EQ((b.IsPointSet(2, 2, false) != 0) + (b.IsPointSet(12, 6, false) != 0), 1);
}

#endif
