/*
 * Runs the import code on small files and checks the layers, tool tables, messages and job state
 * that result. In the usual path a test writes or copies a file into a temporary directory, builds
 * a CVXImportListNode on it, has it recognised, calls ImportLyrTypeFile with a destination and
 * then reads the result back from the job. The node and the job share state through tool table
 * numbers and the layer's import record, so a table number set on a node has to be in place before
 * the import call. Coordinates and sizes read back from the job are whole nanometres, so 1 mm is
 * 1000000. Later tests cover reloading and unloading, temporary files, batch import through
 * VXImportFilesIntoJob and the replaceable tool report assistant.
 */
#include "testfiles.h"
#include "vxip/vximportfiles.h"
#include "vxip/vxinputs.h"

#include "vxdb/vxcomponent.h"
#include "vxdb/vxjob.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// GoogleTest builds a new fixture object for each test, so a test starts with an empty job and an
// empty directory, and nothing one test imports can be seen by the next. Members are destroyed in
// reverse order, so the job goes before the directory that holds the files it was loaded from.
class ImportTest : public ::testing::Test {
protected:
    // Opening with WriteOnly truncates, so a second call with the same name replaces the content;
    // UnloadAndReload depends on that. The QFile is closed as it goes out of scope, which flushes
    // the bytes before the caller gets the path.
    QString Write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // Only the last part of the fixture's path is kept, so the copy has the same base name and
    // suffix as the original. Both matter: the layer and its table take their names from the file
    // name, and the suffix can decide the physical layer. A test may change the copy without
    // touching the fixture.
    QString Fixture(const std::string& rel)
    {
        return Write(QFileInfo(QString::fromStdString(rel)).fileName(), QByteArray::fromStdString(ReadTestFile(rel)));
    }
    // Recognition is checked with EXPECT, which doesn't stop the test, because a fatal ASSERT
    // can't be used in a function that returns a value. The node is therefore returned even after
    // a failed recognition. It is given the address of m_job, so it belongs to the fixture's job.
    CVXImportListNode Recognized(const QString& path)
    {
        CVXImportListNode node(&m_job, path);
        EXPECT_TRUE(node.Recognize()) << path.toStdString();
        return node;
    }

    QTemporaryDir m_dir;
    CVXJob m_job;
};

TEST_F(ImportTest, GerberFileBecomesOneLayerWithItsApertureTable)
{
    CVXImportListNode node = Recognized(Fixture("gerber/boards/SE_SG_IF_V2.GTL"));
    EXPECT_EQ(node.m_nLoadFlavor, LF_GERBER);
    EXPECT_TRUE(node.GetIsConfidentInLoadParamsGuess());
    EXPECT_TRUE(node.OkForImport());
    EXPECT_FALSE(node.GetNeedsTools());
    EXPECT_EQ(node.GetFiletypeText(), "Gerber RS-274X");
    // The text gives units, integer and decimal digits, which zeros are left out or kept, and the
    // coordinate mode. CVXDataLayerLoadParams::FromText parses the same form in the last test.
    EXPECT_EQ(node.GetFileparamsText(), "in 2.3 leading-zero absolute");
    // The call returns 1 when the file was loaded and 0 when it was not. It is a fatal check
    // because the lines below dereference the new layer.
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_PHYSICAL_LAYERS, 0), 1) << node.GetImportErrorStr().toStdString();
    EXPECT_TRUE(node.m_bImported);
    EXPECT_EQ(node.m_strStatus, "Imported");

    // A new import goes in at index 0 and moves earlier layers down, which is why tests with
    // several imports keep asking for layer 0.
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    EXPECT_EQ(layer->CountPoints(), 1034);
    // Points and lines together make up the object count in the summary message below: 1034 + 7889
    // + 799 = 9722.
    EXPECT_EQ(layer->CountLines(), 7889 + 799);
    EXPECT_EQ(layer->GetName(), "SE_SG_IF_V2.GTL");
    EXPECT_EQ(layer->GetViewState(), 2);
    const CVXImportRecord& rec = layer->GetImportRecord();
    EXPECT_TRUE(rec.importMark);
    EXPECT_EQ(rec.flavour, LF_GERBER);
    EXPECT_EQ(rec.loadContext, node.m_nLoadContext);
    const CVXToolList* list = m_job.GetToolList(node.m_nToolTableNum);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetKind(), TOOLLIST_APERTURE);
    EXPECT_EQ(list->GetNTools(), 68);
    // The table is named after the file without its suffix, while the layer keeps the suffix.
    EXPECT_EQ(list->GetName(), "SE_SG_IF_V2");
    EXPECT_EQ(layer->GetToolListNum(), node.m_nToolTableNum);
    // A .GTL file goes onto a top signal layer.
    const int phys = layer->GetPhysicalLayerMembership();
    // Physical layers are looked up by this number, so it is checked before it is used as an
    // index.
    ASSERT_GE(phys, 1);
    // Across these tests type 2 goes with copper and type 3 with solder mask, and side 0 is the
    // top, 1 the bottom and 2 an inner layer.
    EXPECT_EQ(m_job.GetNthPhysicalLayer(phys)->GetType(), 2);
    EXPECT_EQ(m_job.GetNthPhysicalLayer(phys)->GetSide(), 0);
    // Results: one root, a summary at its end.
    const CVXResult* root = layer->GetLoadResults();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetResultTypeID(), 5);
    const CVXResult* last = root->GetChild(root->GetChildCount() - 1);
    EXPECT_EQ(last->GetResultTypeID(), 7);
    EXPECT_EQ(last->GetStrText(), "9722 objects read, 0 warnings, 0 errors");
    EXPECT_EQ(m_job.GetLoadState(), 3);
    EXPECT_TRUE(m_job.IsRefreshPending());
}

TEST_F(ImportTest, ApertureShapesMapToTheTableShapes)
{
    // The codes D10 to D19 become tools 0 to 9 in the order of their definition, so D18, the macro
    // T, is tool 8 and D19, the rectangle with a hole, is tool 9. Apertures that are never used
    // still get a tool: the file flashes only D10.
    const QString path = Write("shapes.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10C,0.5*%%ADD11C,1X0.4*%%ADD12R,1X1*%"
                                             "%ADD13R,2X1*%%ADD14O,2X1*%%ADD15P,1X8X22.5*%%ADD16P,1X6*%%ADD17C,0*%"
                                             "%AMT*1,1,1,0,0*1,0,0.5,0,0*%%ADD18T*%%ADD19R,2X1X0.5*%"
                                             "D10*X0Y0D03*M02*");
    CVXImportListNode node = Recognized(path);
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXAperList* list = m_job.GetAperList(node.m_nToolTableNum);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNTools(), 10);
    // The shape follows the dimensions as well as the Gerber template. R with equal sides is a
    // square and otherwise a rectangle, C with a hole is a donut, and P with eight corners turned
    // by 22.5 degrees is an octagon, while the six-cornered P has no table shape and becomes
    // custom.
    const int shapes[] = {kShapeRound, kShapeDonut, kShapeSquare, kShapeRectangle, kShapeOblong,
                          kShapeOctagon, kShapeCustom, kShapeRound, kShapeCustom, kShapeCustom};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list->GetTool(i)->GetShape(), shapes[i]) << i;
    EXPECT_EQ(list->GetTool(0)->GetToolSelectCode(), 10);
    // A donut has no height of its own, so the field carries the hole: 0.4 mm is 400000.
    EXPECT_EQ(list->GetTool(1)->GetHeight(), 400000);
    // Gerber gives a polygon's size across its corners, while the table holds the width across
    // flats: 1 mm x cos(22.5°) = 0.92388 mm.
    EXPECT_EQ(list->GetTool(5)->GetWidth(), 923880); // across flats of a 1 mm octagon
    // A zero-size round is a defined round of size 0.
    EXPECT_EQ(list->GetTool(7)->GetWidth(), 0);
    EXPECT_TRUE(list->GetTool(7)->IsDefined());
    // The macro's clear circle stays a negative element of the custom shape.
    const auto& el = list->GetTool(8)->GetConstCustomToolDescription(0)->GetElements();
    ASSERT_EQ(el.size(), 2u);
    EXPECT_FALSE(el[0].negative);
    EXPECT_TRUE(el[1].negative);
    // A rectangle with a hole: the hole is a further contour of the same polygon.
    const auto& holed = list->GetTool(9)->GetConstCustomToolDescription(0)->GetElements();
    int contours = 0;
    // An element counts when it starts the polygon or starts a further contour in it. The outline
    // gives one and the hole the other, hence 2.
    for (const VXElement& e : holed)
        contours += (e.polygonMarks & (kVXPolyFirst | kVXPolyContourFirst)) != 0;
    EXPECT_EQ(contours, 2);
    // IMPDEST_UNASSIGNED loads the objects but leaves the layer off the physical stack, unlike the
    // .GTL import above.
    EXPECT_FALSE(m_job.GetNthDataLayer(0)->IsOnAnyPhysicalLayer());
}

TEST_F(ImportTest, TransformsOnFlashes)
{
    // The flashes sit a tenth of a micron apart, since X1 with four decimals is 0.0001 mm. Their
    // positions aren't checked; only their order matters, as it links each point to the transform
    // in force when it was flashed.
    const QString path = Write("xf.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10R,2X1*%%AMM*21,1,2,1,0,0,0*%%ADD11M*%"
                                         "D10*X0Y0D03*%LR90*%X1D03*%LR30*%X2D03*%LR0*%%LS2*%X3D03*%LS1*%"
                                         "D11*%LMX*%%LR90*%X4D03*M02*");
    CVXImportListNode node = Recognized(path);
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    const CVXAperList* list = m_job.GetAperList(node.m_nToolTableNum);
    std::vector<CVXPointObj> pts;
    // Points are stored in chunks, so the loop copies them into one vector to be indexed in file
    // order. Other tests read chunk 0 directly because they have only a few objects.
    for (int32_t c = 0; c < layer->Points().GetChunkCount(); ++c)
        for (int32_t s = 0; s < layer->Points().GetChunk(c)->GetCount(); ++s)
            pts.push_back((*layer->Points().GetChunk(c))[s]);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts[0].GetToolNumber(), 0);
    // Quarter turn of a rectangle: a tool with width and height swapped.
    const CVXAperture* turned = list->GetTool(pts[1].GetToolNumber());
    EXPECT_EQ(turned->GetShape(), kShapeRectangle);
    EXPECT_EQ(turned->GetWidth(), 1000000);
    EXPECT_EQ(turned->GetHeight(), 2000000);
    // The swapped tool is a new table entry, yet it keeps the D-code of the aperture it came from,
    // so a select code need not be unique within the table.
    EXPECT_EQ(turned->GetToolSelectCode(), 10);
    EXPECT_EQ(list->GetTool(pts[2].GetToolNumber())->GetShape(), kShapeCustom); // 30°
    EXPECT_EQ(list->GetTool(pts[3].GetToolNumber())->GetWidth(), 4000000);       // scaled 2×
    // A macro mirrored and turned keeps its tool and carries the orientation flags:
    // mirror then turn 90° is the flags' turn of 270° and the mirror.
    EXPECT_EQ(pts[4].GetToolNumber(), 1);
    // The low bits count quarter turns and 4 is the mirror: 3 x 90 = 270 degrees, plus the mirror,
    // gives 7. Mirroring first and then turning by 90 equals turning by 270 first and then
    // mirroring, which is the order the flags express.
    EXPECT_EQ(pts[4].GetOrientFlags(), 3u | 4u);
}

// The format document's own examples of the load transforms and blocks, read as it draws them.
TEST_F(ImportTest, LoadTransformsAndBlocksFollowTheFormatsExamples)
{
    // A scaling loaded between two draws widens the second: a 1 mm circle draws 1.5 mm wide.
    CVXImportListNode scaled = Recognized(Fixture("gerber/format-example-draw-scaling.gbr"));
    // Three files are imported into the same job. The checks sit in their own braces so that the
    // references into layer 0 are fetched again after each import, when index 0 holds a different
    // layer.
    ASSERT_EQ(scaled.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << scaled.GetImportErrorStr().toStdString();
    {
        const CVXAperList* list = m_job.GetAperList(scaled.m_nToolTableNum);
        const auto& lines = *m_job.GetNthDataLayer(0)->Lines().GetChunk(0);
        ASSERT_EQ(m_job.GetNthDataLayer(0)->CountLines(), 2);
        EXPECT_EQ(list->GetTool(lines[0].GetToolNumber())->GetWidth(), 1000000);
        // The scale is applied through the tool, not the line: the second draw refers to another
        // table entry of 1 mm x 1.5.
        EXPECT_EQ(list->GetTool(lines[1].GetToolNumber())->GetWidth(), 1500000);
    }

    // A block of dark and clear objects flashed plain, mirrored in x, mirrored in y and turned
    // 30 degrees, mirrored in both, turned 45 degrees and halved: mirrored first, then turned,
    // then scaled, about the flash point.
    CVXImportListNode block = Recognized(Fixture("gerber/format-example-block-transforms.gbr"));
    ASSERT_EQ(block.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << block.GetImportErrorStr().toStdString();
    {
        const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
        const CVXAperList* list = m_job.GetAperList(block.m_nToolTableNum);
        ASSERT_EQ(layer->CountPoints(), 12);   // per flash: two pads and the clear dot in one
        const auto& pts = *layer->Points().GetChunk(0);
        // The ring's pad at (-2.5, -1) of the block, in each of the four flashes.
        const std::pair<double, double> ring[4] = {{-2.5, -1}, {12.5, -1}, {-2.665064, 7.616025}, {10.530330, 9.237437}};
        for (int k = 0; k < 4; ++k) {
            // Third flash, at (0, 8): mirroring in y gives (-2.5, 1), turning by 30 degrees gives
            // (-2.665064, -0.383975), and adding the flash point gives (-2.665064, 7.616025).
            // Fourth, at (10, 8): mirroring both ways gives (2.5, 1), turning by 45 gives
            // (1.060660, 2.474874), halving gives (0.530330, 1.237437), and the sum is (10.530330,
            // 9.237437). Scaling or turning about the origin instead of the flash point would move
            // these pads. The tolerance of 2 nm allows for rounding.
            EXPECT_NEAR(pts[3 * k].GetX(), ring[k].first * 1e6, 2) << k;
            EXPECT_NEAR(pts[3 * k].GetY(), ring[k].second * 1e6, 2) << k;
            EXPECT_FALSE(pts[3 * k].IsClear());
            // A flash adds three points, so flash k owns entries 3k to 3k + 2, with the ring's pad
            // first and the clear dot last.
            EXPECT_TRUE(pts[3 * k + 2].IsClear());
        }
        EXPECT_EQ(list->GetTool(pts[11].GetToolNumber())->GetWidth(), 250000);   // the clear dot, halved
        // Draw then arc in each flash; a mirror turns the arc's sense.
        const auto& lines = *layer->Lines().GetChunk(0);
        // The arc heads lie three entries apart because one flash adds three line entries, the
        // draw first and the arc's head second.
        ASSERT_TRUE(lines[1].IsArcHead() && lines[4].IsArcHead() && lines[7].IsArcHead() && lines[10].IsArcHead());
        EXPECT_FALSE(lines[1].GetIsClockwise());
        EXPECT_TRUE(lines[4].GetIsClockwise());
        EXPECT_TRUE(lines[7].GetIsClockwise());
        EXPECT_FALSE(lines[10].GetIsClockwise());   // mirrored twice
    }

    // Nested blocks: one pad per flash of the outer block, whose outline is the 24 copies of
    // the innermost block (draws of the 7.5 mm circle, 15 mm dots) and the 20 x 10 rectangle.
    CVXImportListNode nested = Recognized(Fixture("gerber/format-example-nested-blocks.gbr"));
    ASSERT_EQ(nested.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << nested.GetImportErrorStr().toStdString();
    {
        const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
        ASSERT_EQ(layer->CountPoints(), 8);
        const auto& pts = *layer->Points().GetChunk(0);
        EXPECT_EQ(pts[5].GetX(), 500000000);
        EXPECT_EQ(pts[5].GetY(), 520000000);
        const CVXAperture* pad = m_job.GetAperList(nested.m_nToolTableNum)->GetTool(pts[2].GetToolNumber());
        ASSERT_EQ(pad->GetShape(), kShapeCustom);
        // A block turned into a pad takes the block's own aperture number as its select code.
        EXPECT_EQ(pad->GetToolSelectCode(), 102);
        const CVXRect b = pad->GetBoundRect();
        // The outline must include the width of what is drawn, not just its centre line. On the
        // left it is a 15 mm dot, with a radius of 7.5 mm, centred at -3.556 mm; on the right a
        // 7.5 mm draw adds 3.75 mm to its end point.
        EXPECT_EQ(b.left, -3556000 - 7500000);
        EXPECT_EQ(b.right, 330000000 + 65532000 + 3750000);
        // In this rectangle top holds the smaller y and bottom the larger, since file coordinates
        // grow upwards.
        EXPECT_EQ(b.top, -15000000);
        EXPECT_EQ(b.bottom, 390000000 + 65865375 + 3750000);
        EXPECT_EQ(pad->GetHeight(), b.Height());
    }
}

TEST_F(ImportTest, PolarityRunsNetsAndRegions)
{
    // The objects come in this order: a dark flash on net GND, a clear flash after %TD has removed
    // the net, a clear region of two contours, and a dark draw with the net name N/C. The second
    // D02 inside G36 closes the square and starts the triangle.
    const QString path = Write("runs.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10C,1*%D10*%TO.N,GND*%X0Y0D03*%TD*%"
                                           "%LPC*%X10000Y0D03*G36*X0Y0D02*X10000D01*Y10000D01*X0D01*Y0D01*"
                                           "X20000Y0D02*X30000D01*Y10000D01*X20000Y0D01*G37*%LPD*%"
                                           "%TO.N,N/C*%X0Y0D02*X10000D01*M02*");
    CVXImportListNode node = Recognized(path);
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    EXPECT_TRUE(layer->HasClearObjects());
    // Dark, clear, dark: runs start at the first clear object.
    ASSERT_GE(layer->GetPolarityRuns().size(), 2u);
    // Counting from the end checks the last two runs whether or not the list also has an entry for
    // the dark objects before the first clear one.
    EXPECT_TRUE(layer->GetPolarityRuns().end()[-2].clear);
    EXPECT_FALSE(layer->GetPolarityRuns().back().clear);
    // A run records where it begins in the point list. Both flashes come before the final %LPD, so
    // the last dark run begins at point 2 and holds no points itself, only the draw.
    EXPECT_EQ(layer->GetPolarityRuns().back().pointStart, 2);
    EXPECT_EQ(layer->CountPoints(), 2);
    // A region is stored as its edges: four for the square and three for the triangle, plus one
    // line for the draw.
    EXPECT_EQ(layer->CountLines(), 4 + 3 + 1);      // two region polygons and one draw
    const CVXPointObj& first = (*layer->Points().GetChunk(0))[0];
    EXPECT_EQ(m_job.GetNetName(first.GetNetCode()), "GND");
    const CVXPointObj& second = (*layer->Points().GetChunk(0))[1];
    // Net code 0 stands for no net here, as %TD cleared the attribute before this flash.
    EXPECT_EQ(second.GetNetCode(), 0);
    EXPECT_TRUE(second.IsClear());
}

TEST_F(ImportTest, WholeImageStepAndRepeatBecomesPlacements)
{
    const QString whole = Write("sr.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10C,1*%%SRX3Y2I10J5*%D10*X0Y0D03*%SR*%M02*");
    CVXImportListNode a = Recognized(whole);
    ASSERT_EQ(a.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
    // When the repeat covers the whole image, the layer keeps one pad and 3 x 2 = 6 placements, so
    // the object count stays at 1.
    EXPECT_EQ(m_job.GetNthDataLayer(0)->GetStepAndRepeatCount(), 6);
    EXPECT_EQ(m_job.GetNthDataLayer(0)->CountPoints(), 1);
    // With anything outside the block the copies are objects.
    const QString part = Write("sr2.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10C,1*%D10*X50000Y0D03*%SRX3Y2I10J5*%X0Y0D03*%SR*%M02*");
    CVXImportListNode b = Recognized(part);
    ASSERT_EQ(b.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
    EXPECT_EQ(m_job.GetNthDataLayer(0)->GetStepAndRepeatCount(), 1);
    // One flash outside the block plus 3 x 2 copies inside it gives 7 real points. Placements
    // apply to the whole layer, so using them here would have repeated the outside pad as well.
    EXPECT_EQ(m_job.GetNthDataLayer(0)->CountPoints(), 7);
}

TEST_F(ImportTest, BlocksArePlacedWithTheirPolarities)
{
    // The block holds a dark pad at 0 and a clear pad at 1 mm. Because it mixes polarities, it is
    // kept as separate objects instead of becoming one custom pad: three flashes of two pads give
    // six points.
    const QString path = Write("ab.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10C,1*%%ABD20*%D10*X0Y0D03*%LPC*%X10000D03*%AB*%"
                                         "%LPD*%D20*X0Y0D03*X50000Y0D03*%LPC*%X0Y50000D03*M02*");
    CVXImportListNode node = Recognized(path);
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    ASSERT_EQ(layer->CountPoints(), 6);
    const auto& ch = *layer->Points().GetChunk(0);
    // The flash at 5 mm plus the pad's offset of 1 mm in the block gives 6 mm.
    EXPECT_EQ(ch[3].GetX(), 6000000);           // second flash, block's second object
    EXPECT_TRUE(ch[3].IsClear());
    EXPECT_TRUE(ch[4].IsClear());               // flashed under LPC: polarities turn
    EXPECT_FALSE(ch[5].IsClear());
}

TEST_F(ImportTest, NestedBlocksBeyondTheObjectLimitAreRefusedAtTheirFlash)
{
    // Each level flashes the one below ten times: 2 x 10^8 objects from a few hundred bytes.
    QByteArray gbr = "%FSLAX34Y34*%%MOMM*%%ADD10C,1*%%ABD20*%D10*X0Y0D03*%LPC*%X10000Y0D03*%AB*%";
    for (int level = 21; level <= 28; ++level) {
        gbr += "%ABD" + QByteArray::number(level) + "*%D" + QByteArray::number(level - 1) + "*";
        for (int i = 0; i < 10; ++i)
            gbr += "X" + QByteArray::number(i * 10000) + "Y0D03*";
        gbr += "%AB*%";
    }
    gbr += "D28*X0Y0D03*D21*X0Y0D03*M02*";
    CVXImportListNode node = Recognized(Write("bomb.gbr", gbr));
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    // The flash of D28 is left out, but the load carries on and still returns 1. D21 then adds 10
    // x 2 = 20 points, so the refusal affects one flash and not the file.
    EXPECT_EQ(layer->CountPoints(), 20); // the last flash's block only
    bool said = false;
    for (int i = 0; i < layer->GetLoadResults()->GetChildCount(); ++i)
        said = said || layer->GetLoadResults()->GetChild(i)->GetStrText().contains("more than 50 million objects");
    EXPECT_TRUE(said);
}

TEST_F(ImportTest, BlocksOfOnePolarityBecomeOneCustomPad)
{
    // Block 20 holds a flash, a draw and a region, all dark; block 21 flashes block 20 twice.
    // Being of one polarity, they can each be stored as a single pad, and a %LPC in force at the
    // flash then only marks the point as clear.
    const QString path = Write("ab1.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10C,1*%%ADD11R,1X1*%%ABD20*%D10*X0Y0D03*"
                                          "D11*X0Y0D02*X10000Y0D01*G36*X0Y0D02*X10000D01*Y10000D01*X0Y0D01*G37*%AB*%"
                                          "%ABD21*%D20*X0Y0D03*X0Y20000D03*%AB*%"
                                          "D20*X0Y0D03*X50000Y0D03*%LPC*%X0Y50000D03*%LPD*%%LR90*%X0Y90000D03*"
                                          "%LR0*%D21*X90000Y0D03*M02*");
    CVXImportListNode node = Recognized(path);
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    ASSERT_EQ(layer->CountPoints(), 5);
    // The draw and the region belong to the pad's shape, so the layer itself gets no lines.
    EXPECT_EQ(layer->CountLines(), 0);
    const auto& pts = *layer->Points().GetChunk(0);
    const CVXAperList* list = m_job.GetAperList(node.m_nToolTableNum);
    const CVXAperture* pad = list->GetTool(pts[0].GetToolNumber());
    EXPECT_EQ(pad->GetShape(), kShapeCustom);
    EXPECT_EQ(pad->GetToolSelectCode(), 20);
    // circle (2 arcs), stroked line, triangular region (3 edges)
    EXPECT_EQ(pad->GetConstCustomToolDescription(0)->GetElements().size(), 6u);
    EXPECT_EQ(pts[1].GetToolNumber(), pts[0].GetToolNumber()); // same transform, same tool
    EXPECT_TRUE(pts[2].IsClear());                              // flashed under LPC
    // Here the quarter turn makes another tool, whereas the macro flash in TransformsOnFlashes
    // kept its tool and carried orientation flags.
    EXPECT_NE(pts[3].GetToolNumber(), pts[0].GetToolNumber()); // turned: a tool of its own
    const CVXAperture* nested = list->GetTool(pts[4].GetToolNumber());
    // Block 21 holds two copies of block 20's six elements, flattened into one shape: 2 x 6 = 12.
    EXPECT_EQ(nested->GetConstCustomToolDescription(0)->GetElements().size(), 12u);
}

TEST_F(ImportTest, FileFunctionPlacesTheLayer)
{
    // The file name says nothing about the layer, so the placement has to come from the
    // %TF.FileFunction attribute: L3 gives physical layer 3, and Inr the inner side.
    CVXImportListNode inner = Recognized(Write("l3.gbr", "%TF.FileFunction,Copper,L3,Inr*%%FSLAX34Y34*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*M02*"));
    ASSERT_EQ(inner.ImportLyrTypeFile(IMPDEST_PHYSICAL_LAYERS, 0), 1);
    EXPECT_EQ(m_job.GetNthDataLayer(0)->GetPhysicalLayerMembership(), 3);
    EXPECT_EQ(m_job.GetNthPhysicalLayer(3)->GetType(), 2);
    EXPECT_EQ(m_job.GetNthPhysicalLayer(3)->GetSide(), 2);
    CVXImportListNode mask = Recognized(Write("m.gbr", "%TF.FileFunction,Soldermask,Bot*%%FSLAX34Y34*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*M02*"));
    ASSERT_EQ(mask.ImportLyrTypeFile(IMPDEST_PHYSICAL_LAYERS, 0), 1);
    // The layer number for the mask depends on what the job already has, so the test keeps it and
    // compares the second mask file against it.
    const int p = m_job.GetNthDataLayer(0)->GetPhysicalLayerMembership();
    EXPECT_EQ(m_job.GetNthPhysicalLayer(p)->GetType(), 3);
    EXPECT_EQ(m_job.GetNthPhysicalLayer(p)->GetSide(), 1);
    // A second bottom mask file joins the same physical layer.
    CVXImportListNode mask2 = Recognized(Write("m2.gbr", "%TF.FileFunction,Soldermask,Bot*%%FSLAX34Y34*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*M02*"));
    ASSERT_EQ(mask2.ImportLyrTypeFile(IMPDEST_PHYSICAL_LAYERS, 0), 1);
    EXPECT_EQ(m_job.GetNthDataLayer(0)->GetPhysicalLayerMembership(), p);
    // A drill span from the file function.
    CVXImportListNode drill = Recognized(Write("b.drl", "; #@! TF.FileFunction,Plated,1,4,PTH\nM48\nMETRIC,TZ\nT1C0.3\n%\nT1\nX1000Y1000\nM30\n"));
    ASSERT_EQ(drill.ImportLyrTypeFile(IMPDEST_HOLES_ROUTS, 0), 1) << drill.GetImportErrorStr().toStdString();
    const CVXDataLayer* d = m_job.GetNthDataLayer(0);
    // The span 1,4 in the comment line of the drill file sets the first and last physical layer of
    // the holes; layer 5 shows that the span ends there.
    EXPECT_TRUE(d->IsExplicitlyOnNthPhysicalLayer(1));
    EXPECT_TRUE(d->IsExplicitlyOnNthPhysicalLayer(4));
    EXPECT_FALSE(d->IsExplicitlyOnNthPhysicalLayer(5));
}

TEST_F(ImportTest, NegativeImage)
{
    CVXImportListNode a = Recognized(Write("neg.gbr", "%FSLAX34Y34*%%MOMM*%%IPNEG*%%ADD10C,1*%D10*X0Y0D03*M02*"));
    ASSERT_EQ(a.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
    // With dark objects alone the negative image is just a property of the layer, and the pad
    // isn't rewritten.
    EXPECT_EQ(m_job.GetNthDataLayer(0)->GetPolarity(), 1);
    // A later image statement (a name, the justification) leaves the attribute's polarity.
    CVXImportListNode x2 = Recognized(Write("negx2.gbr", "%TF.FilePolarity,Negative*%%FSLAX34Y34*%%MOMM*%%INX*%%IJAL*%"
                                                         "%ADD10C,1*%D10*X0Y0D03*M02*"));
    ASSERT_EQ(x2.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
    EXPECT_EQ(m_job.GetNthDataLayer(0)->GetPolarity(), 1);
    CVXImportListNode b = Recognized(Write("neg2.gbr", "%FSLAX34Y34*%%MOMM*%%IPNEG*%%ADD10C,1*%D10*X0Y0D03*%LPC*%X1D03*M02*"));
    ASSERT_EQ(b.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    // A file that also uses clear objects can't be described by the layer's polarity alone. The
    // layer stays positive, a dark rectangle of four edges goes in first, and the polarity of each
    // flash is turned: the dark pad becomes clear and the clear one dark.
    EXPECT_EQ(layer->GetPolarity(), 0);
    EXPECT_EQ(layer->CountLines(), 4);          // the dark rectangle under everything
    const auto& pts = *layer->Points().GetChunk(0);
    EXPECT_TRUE(pts[0].IsClear());
    EXPECT_FALSE(pts[1].IsClear());
}

TEST_F(ImportTest, OlderImageParametersMoveAndCoverTheObjects)
{
    // Image justify: the pad's lower-left edge goes to the origin.
    CVXImportListNode ij = Recognized(Write("ij.gbr", "%FSLAX34Y34*%%MOMM*%%IJAL*%%ADD10C,1*%D10*X100000Y200000D03*M02*"));
    ASSERT_EQ(ij.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << ij.GetImportErrorStr().toStdString();
    const CVXPointObj& pad = (*m_job.GetNthDataLayer(0)->Points().GetChunk(0))[0];
    // The pad's centre is at (10, 20) mm and its radius is 0.5 mm, so its lower-left edges lie at
    // 9.5 and 19.5. Moving those to 0 puts the centre at (0.5, 0.5) mm.
    EXPECT_EQ(pad.GetX(), 500000);
    EXPECT_EQ(pad.GetY(), 500000);
    // Knock-out: a clear square between the dark region before it and the draw after it.
    CVXImportListNode ko = Recognized(Write("ko.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10C,0.1*%"
                                                      "G36*X-30000Y-30000D02*X30000D01*Y30000D01*X-30000D01*Y-30000D01*G37*"
                                                      "%KOCX-1Y-1I2J2*%D10*X-10000Y0D02*X10000D01*M02*"));
    ASSERT_EQ(ko.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << ko.GetImportErrorStr().toStdString();
    const auto& lines = *m_job.GetNthDataLayer(0)->Lines().GetChunk(0);
    // Four edges of the region, four of the knock-out square and one draw make nine lines, at
    // indexes 0 to 3, 4 to 7, and 8. The order matters because a later object covers an earlier
    // one: the square must clear the region but not the draw.
    ASSERT_EQ(m_job.GetNthDataLayer(0)->CountLines(), 9);
    EXPECT_FALSE(lines[0].IsClear());
    EXPECT_TRUE(lines[4].IsClear());
    // The knock-out starts at X-1 and is 2 mm wide, so its first edge begins at -1 mm.
    EXPECT_EQ(lines[4].GetXStart(), -1000000);
    EXPECT_FALSE(lines[8].IsClear());
    EXPECT_EQ(lines[8].GetSegmentXEnd(), 1000000);
}

TEST_F(ImportTest, RotatedPolygonTurnsItsRectangularHole)
{
    CVXImportListNode node = Recognized(Write("poly.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10P,1X6X30X0.4X0.2*%D10*X0Y0D03*M02*"));
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
    const auto& el = m_job.GetAperList(node.m_nToolTableNum)->GetTool(0)->GetConstCustomToolDescription(0)->GetElements();
    ASSERT_EQ(el.size(), 10u);   // six edges, then the hole's four
    // The hole's first corner (-0.2, -0.1) turned by 30 degrees.
    EXPECT_NEAR(el[6].x1, -123205, 1);
    EXPECT_NEAR(el[6].y1, -186603, 1);
}

TEST_F(ImportTest, DrillFileBecomesAHoleLayerWithItsRack)
{
    CVXImportListNode node = Recognized(Fixture("excellon/boards/LimeSDR-QPCIe_1v2-RoundHoles.TXT"));
    EXPECT_EQ(node.m_nLoadFlavor, LF_NCDRILL);
    EXPECT_TRUE(node.IsDrillOrRout());
    // The tool sizes are in the file, so the import builds its own rack and needs none assigned.
    EXPECT_FALSE(node.GetNeedsTools());
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_HOLES_ROUTS, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    EXPECT_TRUE(layer->IsHoleOrRoutLayer());
    EXPECT_TRUE(layer->IsOnNthPhysicalLayer(0));
    EXPECT_EQ(layer->CountPoints(), 4255);
    const CVXDrillRack* rack = layer->GetDrillRack();
    ASSERT_NE(rack, nullptr);
    EXPECT_EQ(rack->GetNTools(), 12);
    EXPECT_EQ(rack->GetTool(0)->GetWidth(), 200000);
    EXPECT_EQ(rack->GetTool(0)->GetPlated(), 1);
}

TEST_F(ImportTest, HeaderlessDrillUsesTheAssignedRack)
{
    int ok = 0;
    CVXDrillRack* rack = m_job.GetNewDrillRack(ok);
    ASSERT_TRUE(ok);
    CVXDrill* d = rack->AppendNewTool();
    // The rack is matched to the file by select code: T1 in the program finds the tool with code
    // 1, and with it the 0.8 mm width the file doesn't give.
    d->SetToolSelectCode(1);
    d->SetWidth(800000);
    CVXImportListNode node = Recognized(Write("plain.nc", "T1\nX012500Y005000\nM30\n"));
    EXPECT_TRUE(node.GetNeedsTools());
    EXPECT_FALSE(node.GetIsConfidentInLoadParamsGuess());
    // The table is chosen after recognition, which reports that tools are needed, and before the
    // import, which uses this number.
    node.m_nToolTableNum = rack->GetToolListNumber();
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_HOLES_ROUTS, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    EXPECT_EQ(layer->GetToolListNum(), rack->GetToolListNumber());
    EXPECT_EQ(layer->CountPoints(), 1);
    bool warned = false;
    // The number format is a guess, so the import succeeds but says so among the layer's results.
    // The loop searches all of them, as the position of the message isn't fixed.
    for (int i = 0; i < layer->GetLoadResults()->GetChildCount(); ++i)
        warned = warned || layer->GetLoadResults()->GetChild(i)->GetStrText().contains("Number format not stated");
    EXPECT_TRUE(warned);
}

TEST_F(ImportTest, ATableMadeForTheFileGainsItsCodesUndefined)
{
    // A drill program and a rout program without sizes share one new drill table; a table the
    // file was only given stays as it is, and the codes it lacks are skipped.
    int ok = 0;
    CVXDrillRack* made = m_job.GetNewDrillRack(ok);
    ASSERT_TRUE(ok);
    made->SetName("New Default Drill Rack");
    CVXImportListNode drill = Recognized(Write("plain.nc", "T1\nX012500Y005000\nT3\nX001000Y001000\nM30\n"));
    CVXImportListNode rout = Recognized(Write("rout.nc", "T3\nG00X001000Y001000\nM15\nG01X002000Y001000\nM16\n"
                                                         "T2\nG00X003000Y001000\nM15\nG01X004000Y001000\nM16\nM30\n"));
    // The flavour is set by hand, so that the file is loaded as a rout program whatever
    // recognition made of it.
    rout.SetLoadFlavor(LF_NCROUT);
    for (CVXImportListNode* n : {&drill, &rout}) {
        ASSERT_TRUE(n->GetNeedsTools());
        n->m_nToolTableNum = made->GetToolListNumber();
        // Naming the assigned table as one made for this file is what allows the import to add
        // missing codes to it.
        n->SetToolTableMadeForFile(made->GetToolListNumber());
        ASSERT_EQ(n->ImportLyrTypeFile(IMPDEST_HOLES_ROUTS, 0), 1) << n->GetImportErrorStr().toStdString();
    }
    ASSERT_EQ(made->GetNTools(), 3);
    // Codes are added in the order they are first met: the drill program brings 1 and 3, then the
    // rout program finds 3 already there and adds 2. The new tools are undefined because neither
    // file states a size.
    const int codes[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(made->GetToolAt(i)->GetToolSelectCode(), codes[i]);
        EXPECT_TRUE(made->GetToolAt(i)->IsUndefined());
    }
    EXPECT_EQ(m_job.GetNthDataLayer(1)->CountPoints(), 2); // the drill program, moved down
    EXPECT_EQ(m_job.GetNthDataLayer(0)->CountLines(), 2);
    EXPECT_EQ(m_job.GetNthDataLayer(0)->GetToolListNum(), made->GetToolListNumber());

    CVXDrillRack* given = m_job.GetNewDrillRack(ok);
    ASSERT_TRUE(ok);
    given->AppendNewTool()->SetToolSelectCode(1);
    CVXImportListNode other = Recognized(Write("other.nc", "T1\nX012500Y005000\nT3\nX001000Y001000\nM30\n"));
    other.m_nToolTableNum = given->GetToolListNumber();
    // The number marked as made for the file is not the number of the table in use, so the given
    // table must not grow. T3 has no tool in it and its hole is dropped, which leaves one point.
    other.SetToolTableMadeForFile(made->GetToolListNumber());
    ASSERT_EQ(other.ImportLyrTypeFile(IMPDEST_HOLES_ROUTS, 0), 1);
    EXPECT_EQ(given->GetNTools(), 1);
    EXPECT_EQ(m_job.GetNthDataLayer(0)->CountPoints(), 1);
}

TEST_F(ImportTest, GuessedDrillFormatFollowsTheArtworkOfTheBatch)
{
    // The drill program comes first, but is read after the artwork it is checked against.
    const QString drill = Write("holes.drl", ";T1 0.8mm\nT1\nX012500Y005000\nX001000Y001000\nM30\n");
    const QString art = Write("art.gtl", "%FSLAX34Y34*%%MOMM*%G36*X0Y0D02*X200000D01*Y100000D01*X0D01*Y0D01*G37*M02*");
    QString error;
    ASSERT_TRUE(VXImportFilesIntoJob(m_job, {drill, art}, &error)) << error.toStdString();
    const CVXDataLayer* holes = m_job.GetNthDataLayer(0);
    ASSERT_TRUE(holes->IsHoleOrRoutLayer());
    const CVXPointObj& hit = (*holes->Points().GetChunk(0))[0];
    EXPECT_EQ(hit.GetX(), 12500000);
    EXPECT_EQ(hit.GetY(), 5000000);
    bool said = false;
    for (int i = 0; i < holes->GetLoadResults()->GetChildCount(); ++i)
        said = said || holes->GetLoadResults()->GetChild(i)->GetStrText().contains("read as METRIC 3.3");
    EXPECT_TRUE(said);
}

TEST_F(ImportTest, ZeroPaddedDrillAndRoutLandOnTheirArtwork)
{
    // No units, no format line, sizes only in comments; the programs come before their artwork.
    const QString drill = Fixture("import/headerless-inch35/board.drl");
    const QString rout = Fixture("import/headerless-inch35/board.rou");
    const QString art = Fixture("import/headerless-inch35/board.gtl");
    QString error;
    ASSERT_TRUE(VXImportFilesIntoJob(m_job, {drill, rout, art}, &error)) << error.toStdString();
    // Looks for a piece of text in any of the layer's load results, since other messages may come
    // before it.
    const auto said = [](const CVXDataLayer* l, const QString& text) {
        for (int i = 0; i < l->GetLoadResults()->GetChildCount(); ++i)
            if (l->GetLoadResults()->GetChild(i)->GetStrText().contains(text))
                return true;
        return false;
    };
    const CVXDataLayer* holes = nullptr;
    const CVXDataLayer* routs = nullptr;
    // The layers are found by what they hold and not by index, so the test doesn't depend on the
    // order of a batch. Of the two hole or rout layers, the one with points is the drill layer and
    // the other is the rout layer.
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        const CVXDataLayer* l = m_job.GetNthDataLayer(i);
        if (l && !l->IsBlank() && l->IsHoleOrRoutLayer())
            (l->CountPoints() ? holes : routs) = l;
    }
    ASSERT_TRUE(holes && routs);
    EXPECT_EQ(holes->CountPoints(), 6);
    // Every hole inside the 3 x 2.2 in board, the first on its pad at 2.51, 0.975 in.
    const CVXRect e = holes->GetExtents();
    // The board measures 3 x 25.4 = 76.2 mm by 2.2 x 25.4 = 55.88 mm. Taking the larger of top and
    // bottom makes the check independent of which one holds the upper edge.
    EXPECT_TRUE(e.left >= 0 && e.right <= 76200000 && std::max(e.top, e.bottom) <= 55880000) << e.right;
    bool onPad = false;
    const auto* chunk = holes->Points().GetChunk(0);
    // The pad at 2.51, 0.975 in lies at 63.754, 24.765 mm. An exact match is asked for because
    // both values are whole nanometres.
    for (int32_t k = 0; k < chunk->GetCount(); ++k)
        onPad = onPad || ((*chunk)[k].GetX() == 63754000 && (*chunk)[k].GetY() == 24765000);
    EXPECT_TRUE(onPad);
    EXPECT_TRUE(said(holes, "read as INCH 3.5, leading zeros kept. That puts 6 of 6 holes on pads of the other layers."));
    // T01 is 12 mil and plated, T07 35 mil and not plated.
    const CVXDrillRack* rack = holes->GetDrillRack();
    ASSERT_NE(rack, nullptr);
    // Tools are indexed by their place in the rack, so T07 is tool 1. Their widths are 12 x 25400
    // = 304800 and 35 x 25400 = 889000.
    ASSERT_EQ(rack->GetNTools(), 2);
    EXPECT_EQ(rack->GetTool(0)->GetWidth(), 304800);
    EXPECT_EQ(rack->GetTool(0)->GetPlated(), 1);
    EXPECT_EQ(rack->GetTool(1)->GetWidth(), 889000);
    EXPECT_EQ(rack->GetTool(1)->GetPlated(), 0);
    EXPECT_EQ(routs->CountLines(), 4);
    EXPECT_TRUE(said(routs, "read as INCH 3.5, leading zeros kept. That puts 5 of 5 rout points on lines of the other layers."));
}

TEST_F(ImportTest, Rs274dTakesItsAperturesFromATable)
{
    int ok = 0;
    CVXAperList* list = m_job.GetNewAperList(ok);
    ASSERT_TRUE(ok);
    // Code 11 becomes tool 0 and code 12 tool 1. The file uses D12 first, so the later checks show
    // that objects are linked by select code and not by the order of use.
    for (int code : {11, 12}) {
        CVXAperture* t = list->AppendNewTool();
        t->SetToolSelectCode(code);
        t->SetWidth(254000);
    }
    CVXImportListNode node = Recognized(Write("l1.off", "D12*\nX1776Y1024D02*\nX1524D01*\nD11*\nX1000Y1000D03*\nM02*\n"));
    EXPECT_EQ(node.m_nLoadFlavor, LF_FLAVOR_9);
    EXPECT_TRUE(node.GetNeedsTools());
    // The file has no apertures of its own, so the load fails while no table is set. The failure
    // isn't final: the same node imports once it has a table number.
    EXPECT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 0); // no table assigned yet
    EXPECT_TRUE(node.IsLoadFailure());
    node.m_nToolTableNum = list->GetToolListNumber();
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    EXPECT_EQ(layer->GetToolListNum(), list->GetToolListNumber());
    EXPECT_EQ((*layer->Lines().GetChunk(0))[0].GetToolNumber(), 1);
    EXPECT_EQ((*layer->Points().GetChunk(0))[0].GetToolNumber(), 0);
    EXPECT_EQ(list->GetNTools(), 2); // the job's table is not changed by a load
}

TEST_F(ImportTest, AFileThatFailsChangesNothing)
{
    CVXImportListNode node = Recognized(Fixture("gerber/test_syntax_error.gbr"));
    EXPECT_EQ(node.ImportLyrTypeFile(IMPDEST_PHYSICAL_LAYERS, 0), 0);
    EXPECT_TRUE(node.IsLoadFailure());
    // The message names the file without its directory, then the line and the cause, so it doesn't
    // depend on the temporary path.
    EXPECT_EQ(node.GetImportErrorStr(), "test_syntax_error.gbr: line 10: aperture D99 is used but not defined");
    EXPECT_EQ(node.m_strStatus, "Not imported");
    EXPECT_TRUE(m_job.IsEmpty());
}

TEST_F(ImportTest, UnsupportedFlavoursAreRefusedWithAMessage)
{
    CVXImportListNode node = Recognized(Write("part.dxf", "  0\nSECTION\n  2\nHEADER\n"));
    EXPECT_EQ(node.m_nLoadFlavor, LF_DXF);
    // Recognising a format and being able to read it are separate: the file is identified as DXF,
    // but the node refuses the import and already has its message before one is tried.
    EXPECT_FALSE(node.OkForImport());
    EXPECT_EQ(node.GetImportErrorStr(), "Reading DXF files is not supported by this version.");
    EXPECT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 0);
    CVXImportListNode unknown(&m_job, Write("notes.txt", "hello\n"));
    EXPECT_FALSE(unknown.Recognize());
    // A file of unknown type is also taken out of the selection, so a list of files can still be
    // imported without it.
    EXPECT_FALSE(unknown.m_bInclude);
}

TEST_F(ImportTest, UnloadAndReload)
{
    const QString path = Write("top.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*X10000D03*M02*");
    CVXImportListNode node = Recognized(path);
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
    m_job.GetNthDataLayer(0)->SetName("my name");
    m_job.GetNthDataLayer(0)->SetLineColor(7);

    // Reload from the layer after the file changed: same slot, same settings, new objects.
    Write("top.gbr", "%FSLAX34Y34*%%MOMM*%%ADD10C,1*%D10*X0Y0D03*X10000D03*X20000D03*M02*");
    // A node can be built from a loaded layer; it takes the file name and destination from there,
    // so the user's choices needn't be given again.
    CVXImportListNode re(m_job.GetNthDataLayer(0));
    EXPECT_EQ(re.GetFullFilename(), path);
    EXPECT_EQ(re.GetImportDestination(), IMPDEST_UNASSIGNED);
    // The order is fixed: keep a backup of the node, unload through that backup with 1 as the
    // second argument, then import with the node itself. The 1 marks an unload that a reload
    // follows; the final unload below passes 0.
    re.SaveBackupNode();
    ASSERT_TRUE(re.GetBackupNode()->Unload(nullptr, 1));
    ASSERT_EQ(re.ImportLyrTypeFile(re.GetImportDestination(), re.m_nPhysLayer), 1) << re.GetImportErrorStr().toStdString();
    const CVXDataLayer* layer = m_job.GetNthDataLayer(0);
    EXPECT_EQ(layer->CountPoints(), 3);
    EXPECT_EQ(layer->GetName(), "my name");
    EXPECT_EQ(layer->GetLineColor(), 7);
    // Layer 1 is still blank, so the reload went back into the slot of the old layer instead of
    // pushing it down.
    EXPECT_TRUE(m_job.GetNthDataLayer(1)->IsBlank());
    // The table the first load made was replaced, not joined by a second one.
    int tables = 0;
    for (int k = 0; k < 128; ++k)
        tables += !m_job.GetAperList(k)->IsEmpty();
    EXPECT_EQ(tables, 1);

    // A reload of a file that no longer reads keeps the layer's objects.
    Write("top.gbr", "%FSLAX34Y34*%%MOMM*%D99*X0Y0D03*M02*");
    CVXImportListNode bad(m_job.GetNthDataLayer(0));
    bad.SaveBackupNode();
    ASSERT_TRUE(bad.GetBackupNode()->Unload(nullptr, 1));
    EXPECT_EQ(bad.ImportLyrTypeFile(bad.GetImportDestination(), bad.m_nPhysLayer), 0);
    EXPECT_TRUE(bad.IsLoadFailure());
    // The layer pointer fetched after the first reload is used again here, which works because the
    // layer stays in its slot. The three points are those of the last good load.
    EXPECT_EQ(layer->CountPoints(), 3);
    EXPECT_TRUE(layer->GetImportMark());
    // The old aperture table has to survive together with the objects, whose tool numbers point
    // into it.
    EXPECT_EQ(m_job.GetAperList(layer->GetToolListNum())->GetNTools(), 1);
    EXPECT_EQ(m_job.GetAperList(layer->GetToolListNum())->GetFileName(), path);

    // Unload for good: the layer and the table it brought are emptied.
    CVXImportListNode last(m_job.GetNthDataLayer(0));
    // The number is read before the unload, which blanks the layer and with it the link to the
    // table.
    const int table = layer->GetToolListNum();
    ASSERT_TRUE(last.Unload(nullptr, 0));
    EXPECT_TRUE(layer->IsBlank());
    EXPECT_TRUE(m_job.GetToolList(table)->IsEmpty());
    EXPECT_FALSE(last.Unload(nullptr, 0)); // nothing carries the context any more
}

TEST_F(ImportTest, TemporaryFilesGoWithTheirLastNode)
{
    const QString tmp = Write("extracted.gbr", "%FSLAX24Y24*%M02*");
    {
        CVXImportListNode a(&m_job, tmp);
        a.AddTempFileToDelete(tmp);
        // The copy shares the duty to delete the file. Overwriting the first node gives up one
        // share, so the file must still exist; it goes when b, the last holder, is destroyed at
        // the closing brace.
        CVXImportListNode b = a;
        a = CVXImportListNode(&m_job, QString());
        EXPECT_TRUE(QFile::exists(tmp));
    }
    EXPECT_FALSE(QFile::exists(tmp));
    const QString left = Write("left.gbr", "x");
    auto* keep = new CVXImportListNode(&m_job, left);
    keep->AddTempFileToDelete(left);
    // This removes registered files even while a node still holds them. The node is on the heap so
    // that it is alive at this call and destroyed afterwards, when its file is already gone.
    CVXInputs::DeleteTempFiles();
    EXPECT_FALSE(QFile::exists(left));
    delete keep;
}

// Stands in for the tool report assistant with fixed answers, so the tests can tell which question
// the import code asked by the result it ends up with.
struct FakeAssistant : IVXToolReportAssistant {
    QString MatchMemorisedFormat(const QByteArray& head, unsigned* flavor) override
    {
        // An empty name means no match, and the flavour is then left untouched. Only text with the
        // words DRILL LIST is matched.
        if (!head.contains("DRILL LIST"))
            return {};
        *flavor = LF_DRILL_RACK;
        return QStringLiteral("drill.cnv");
    }
    // Claims shape names for any file at all, so a file that isn't turned down earlier will be
    // taken for an aperture report. NetlistsAreNotToolReports relies on this.
    int FileContainsShapeNames(const QString&, CVXJob*) override { return 1; }
    unsigned CmdLineNonInteractive(CVXJob*, const QString&, const QString&, const QString&) override { return 0; }
    int GetFormatForLoad(CVXJob*, const QString&, QString* out, QString*, unsigned* tools, unsigned* unknown,
                         unsigned* flavor) override
    {
        *out = QStringLiteral("x.apr");
        *tools = 5, *unknown = 1, *flavor = LF_APERTURE_LIST;
        return 12325;
    }
};

TEST_F(ImportTest, ToolReportsGoThroughTheAssistant)
{
    FakeAssistant assistant;
    VXSetToolReportAssistant(&assistant);
    CVXImportListNode drill = Recognized(Write("board.fdl", "DRILL LIST\nT1 0.8mm 20\n"));
    EXPECT_EQ(drill.m_nLoadFlavor, LF_DRILL_RACK);
    EXPECT_TRUE(drill.IsToolTableType());
    EXPECT_EQ(drill.GetConverterFileText(), "drill.cnv");
    EXPECT_TRUE(drill.GetIsConfidentInLoadParamsGuess());
    // This text lacks DRILL LIST, so no stored format matches and the file is recognised through
    // its shape names instead.
    CVXImportListNode apr = Recognized(Write("board.rep", "D10 ROUND 0.050\n"));
    EXPECT_EQ(apr.m_nLoadFlavor, LF_APERTURE_LIST);
    ASSERT_TRUE(apr.DoFormat());
    EXPECT_EQ(apr.GetConverterFileText(), "ALA");
    EXPECT_EQ(apr.m_nToolsRead, 5);
    // Tools read less those with an unknown shape: 5 - 1 = 4.
    EXPECT_EQ(apr.m_nToolsDefined, 4);
    // The registered pointer refers to a local object, so it is cleared before that object goes
    // out of scope. With no assistant, the same report text under another name is no longer
    // recognised.
    VXSetToolReportAssistant(nullptr);
    CVXImportListNode none(&m_job, Write("other.rep", "D10 ROUND 0.050\n"));
    EXPECT_FALSE(none.Recognize());
}

TEST_F(ImportTest, NetlistsAreNotToolReports)
{
    // The assistant would take the netlist's words for shapes.
    FakeAssistant assistant;
    VXSetToolReportAssistant(&assistant);
    CVXImportListNode netlist(&m_job, Write("board.ipc", "C  IPC-D-356A netlist\nP  JOB board\nP  UNITS CUST 1\n"
                                                          "317GND   VIA  D  24PA00X  14900Y   1450X 396Y 396\n999\n"));
    // The fake would accept this file as a report, so a failed recognition shows that the netlist
    // is ruled out before the assistant's answer counts. The flavour stays at LF_AUTOMATIC.
    EXPECT_FALSE(netlist.Recognize());
    EXPECT_EQ(netlist.m_nLoadFlavor, LF_AUTOMATIC);
    EXPECT_TRUE(netlist.GetImportErrorStr().contains("not recognised")) << netlist.GetImportErrorStr().toStdString();
    // With the assistant still in place, a .drl file that lists sizes but has no coordinates is
    // taken as a tool rack and not as a drill program.
    CVXImportListNode rack = Recognized(Write("board.drl", "T01  0.81mm\nT02  0.85mm\n"));
    EXPECT_EQ(rack.m_nLoadFlavor, LF_DRILL_RACK);
    VXSetToolReportAssistant(nullptr);
}

// Uses a plain TEST with its own job because nothing here reads a file; the node's name "x" is
// never opened by the test.
TEST(ImportNames, FlavoursToolListsAndComponent)
{
    EXPECT_EQ(CVXInputs::GetInputFlavorStrFrFlavor(LF_FLAVOR_9), "Gerber RS-274-D");
    EXPECT_EQ(CVXInputs::GetInputFlavorStrFrFlavor(LF_PROBE_LIST), "Probe Table");
    // A number without a known flavour gives an empty text and not an error.
    EXPECT_EQ(CVXInputs::GetInputFlavorStrFrFlavor(16), "");
    CVXJob job;
    CVXImportListNode n(&job, "x");
    // The table field can also hold a marker for a table that doesn't exist yet, and the name must
    // then come from the marker, not from a lookup in the job.
    n.m_nToolTableNum = NEW_DEFAULT_DRILL_TABLE;
    EXPECT_EQ(n.GetToolListName(), "New Default Drill Table");
    appinfo_struct info;
    inputs_component_init(&info, 12);
    EXPECT_EQ(info.name, "Input Filters");
    EXPECT_EQ(info.build, 2000092217);
    const CVXDataLayerLoadParams p = CVXDataLayerLoadParams::FromText("mm 3.5 leading-zero absolute");
    ASSERT_TRUE(p.HasLoadPDF());
    EXPECT_EQ(p.GetLoadPDF().decDigits, 5);
    // Writing the parsed parameters gives the same text back, so the form can be stored and read
    // again without loss. In 3.5 the digit after the point is the count of decimals.
    EXPECT_EQ(p.ToText(), "mm 3.5 leading-zero absolute");
}

} // namespace
