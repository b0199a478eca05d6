// The statistics of one layer: counts per tool, nets, copies and their texts, and the shared
// extents and number texts.

#include "layerinfo_fixture.h"

#include "vxip/vxinputs.h"

#include <clocale>
#include <functional>
#include <tuple>

namespace {

using namespace layerinfotest;

using LayerStatistics = LayerInfoTest;

// The cases fill this by position: {3, 0, 2, 1, 1, 1, 1, true} is 3 flashes, no draws, 2 objects
// in nets, 1 of them active, and a single copy, which counts as a 1 x 1 grid.
struct Counts {
    int64_t flashes, draws, nets, activeNets;
    int copies, xCopies, yCopies;
    bool grid;
};

// The trace puts the case's text into each failure, as the checks share these lines for all cases.
void ExpectCounts(const CVXLayerInfo& info, const Counts& c, const char* what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(info.GetFlashCount(), c.flashes);
    EXPECT_EQ(info.GetDrawCount(), c.draws);
    EXPECT_EQ(info.GetNetCount(), c.nets);
    EXPECT_EQ(info.GetActiveNetCount(), c.activeNets);
    EXPECT_EQ(info.GetCopyCount(), c.copies);
    EXPECT_EQ(info.GetXCopies(), c.xCopies);
    EXPECT_EQ(info.GetYCopies(), c.yCopies);
    EXPECT_EQ(info.IsGrid(), c.grid);
}

TEST_F(LayerStatistics, CountsNetsAndCopiesOfEachCase)
{
    struct Case {
        const char* what;
        std::function<void(CVXDataLayer*)> fill;
        Counts counts;
    };
    const Case cases[] = {
        {"empty layer", [](CVXDataLayer*) {}, {0, 0, 0, 0, 1, 1, 1, true}},
        {"a line with a net: a net, never an active one",
         [](CVXDataLayer* l) { Trace(l, 0, 0, kMm, 0, 1, 9); },
         {0, 1, 1, 0, 1, 1, 1, true}},
        {"an isolated point (type 2) is in a net but not active; an end point is both",
         [](CVXDataLayer* l) {
             // Both pads are in net 7 and still give a net count of 2: objects with a net are
             // counted, not different nets. The third pad has no net and counts as a flash only.
             Pad(l, 0, 0, 0, 7, 2);
             Pad(l, kMm, 0, 0, 7, 1);
             Pad(l, 2 * kMm, 0, 0);
         },
         {3, 0, 2, 1, 1, 1, 1, true}},
        {"a 3 x 2 grid of copies",
         [](CVXDataLayer* l) {
             // Copy 0 at the origin and five offsets make 6 copies. Three lie in copy 0's row (0,
             // 10, 20 mm) and two in its column (0, 5 mm), and 3 x 2 = 6 makes it a grid.
             Pad(l, 0, 0, 0);
             Copies(l, {{10 * kMm, 0}, {20 * kMm, 0}, {0, 5 * kMm}, {10 * kMm, 5 * kMm}, {20 * kMm, 5 * kMm}});
         },
         {1, 0, 0, 0, 6, 3, 2, true}},
        {"5 copies, 3 in copy 0's row and 2 in its column, are no grid",
         [](CVXDataLayer* l) {
             // Row and column again give 3 and 2, but 3 x 2 = 6 is not the 5 copies there are, so
             // it is no grid.
             Pad(l, 0, 0, 0);
             Copies(l, {{10 * kMm, 0}, {20 * kMm, 0}, {0, 5 * kMm}, {15 * kMm, 7 * kMm}});
         },
         {1, 0, 0, 0, 5, 3, 2, false}},
    };
    int slot = 0;
    for (const Case& c : cases) {
        // Each case gets its own layer and tool list, so nothing from an earlier case is counted.
        CVXDataLayer* layer = PadLayer(slot, slot, 3);
        ++slot;
        c.fill(layer);
        // Made after the layer is filled, as the counts are to cover what was added.
        const CVXLayerInfo info(layer);
        ExpectCounts(info, c.counts, c.what);
        // The tools of the list are counted, used or not.
        EXPECT_EQ(info.GetToolCount(), 3);
    }
}

TEST_F(LayerStatistics, CountsPerToolByKind)
{
    // Pads and traces with a deleted trace, an arc (two slots, one object), a region of four
    // edges (each edge a trace), a hidden tool and an object whose tool the list no longer has.
    CVXDataLayer* layer = PadLayer(0, 0, 4);
    Pad(layer, 0, 0, 0);
    Pad(layer, kMm, 0, 0);
    Pad(layer, 2 * kMm, 0, 2);
    Pad(layer, 3 * kMm, 0, 3);          // hidden tool
    Trace(layer, 0, kMm, kMm, kMm, 3); // hidden tool
    Trace(layer, 0, 0, kMm, 0, 1);
    // Deleted objects stay in the layer with this edit code and must not be counted: tool 1 ends
    // with 2 draws, not 3.
    CVXLineObj deleted = CVXLineObj::MakeSegment(0, 0, 0, kMm, 1);
    deleted.SetEditCodeRaw(kVXEditDeleted);
    layer->AppendLine(deleted);
    CVXLineObj arc[2];
    CVXLineObj::MakeArc(0, 0, 2 * kMm, 0, kMm, 0, true, 1, arc);
    layer->AppendArc(arc);
    // The edges use tool 0, so that tool gets 4 draws beside its 2 pads.
    layer->AppendPolygon({CVXLineObj::MakeSegment(0, 0, kMm, 0, 0), CVXLineObj::MakeSegment(kMm, 0, kMm, kMm, 0),
                          CVXLineObj::MakeSegment(kMm, kMm, 0, kMm, 0), CVXLineObj::MakeSegment(0, kMm, 0, 0, 0)});
    // Hiding the tool after its pad and trace were added still takes both out of the counts, since
    // the statistics are made later.
    job.GetAperList(0)->GetTool(3)->SetInvisibility(1);
    // A pad of a tool the list does not have (a list that lost tools).
    Pad(layer, 4 * kMm, 0, 5);
    const CVXLayerInfo info(layer);
    EXPECT_EQ(info.GetKind(), VXLayerKind::PadsTraces);
    EXPECT_EQ(info.GetFlashCount(), 4); // 3 pads and the pad of tool 5, not the hidden tool's
    EXPECT_EQ(info.GetDrawCount(), 6);  // trace, arc, 4 region edges, not the hidden tool's
    // By tool index, flashes then draws: tool 1 has its trace and the arc, hidden tool 3 has
    // nothing. The flashes add up to 3 against a total of 4, as the pad of tool 5 has no entry in
    // the list to count under.
    const std::pair<int64_t, int64_t> perTool[] = {{2, 4}, {0, 2}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(info.GetToolFlashes(i), perTool[i].first) << i;
        EXPECT_EQ(info.GetToolDraws(i), perTool[i].second) << i;
    }
    EXPECT_EQ(info.GetCount1(), 4);
    EXPECT_EQ(info.GetCount2(), 6);
}

TEST_F(LayerStatistics, KindsByToolListSlotAndTheirTotals)
{
    struct Case {
        int slot;
        VXLayerKind kind;
        bool count2;
        CVXLayerInfoTotals totals; // of 2 flashes and 3 draws
    };
    // The first and last slot of each range are tried: 0 to 127, 128 to 255, 256 to 383, and 384
    // alone. The totals are in the order parts, pads, traces, drills, routs, test points.
    const Case cases[] = {
        {0, VXLayerKind::PadsTraces, true, {0, 2, 3, 0, 0, 0}},
        {127, VXLayerKind::PadsTraces, true, {0, 2, 3, 0, 0, 0}},
        {128, VXLayerKind::Drills, true, {0, 0, 0, 2, 3, 0}},
        {255, VXLayerKind::Drills, true, {0, 0, 0, 2, 3, 0}},
        {256, VXLayerKind::Testpoints, false, {0, 0, 0, 0, 0, 3}},
        {383, VXLayerKind::Testpoints, false, {0, 0, 0, 0, 0, 3}},
        {384, VXLayerKind::Parts, false, {2, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VXLayerKindOfSlot(c.slot), c.kind) << c.slot;
        CVXDataLayer* layer = Layer(0, c.slot, 1);
        // The same layer serves every case, so the objects of the case before have to go first.
        layer->DeleteContents();
        layer->SetToolListNum(c.slot);
        Pad(layer, 0, 0, 0);
        // A second pad on the same spot counts as well; equal objects are not merged.
        Pad(layer, 0, 0, 0);
        for (int i = 0; i < 3; ++i)
            Trace(layer, 0, 0, kMm, 0, 0);
        const CVXLayerInfo info(layer);
        EXPECT_EQ(info.GetKind(), c.kind) << c.slot;
        EXPECT_EQ(info.HasCount2(), c.count2) << c.slot;
        // Test points are line objects, so their first count is the 3 draws and the 2 flashes are
        // left out. The other kinds count flashes first, and parts have no second count.
        EXPECT_EQ(info.GetCount1(), c.kind == VXLayerKind::Testpoints ? 3 : 2) << c.slot;
        EXPECT_EQ(info.GetCount2(), c.count2 ? 3 : 0) << c.slot;
        CVXLayerInfoTotals totals;
        info.AddToTotals(totals);
        EXPECT_EQ(std::tie(totals.parts, totals.pads, totals.traces, totals.drills, totals.routs, totals.testpoints),
                  std::tie(c.totals.parts, c.totals.pads, c.totals.traces, c.totals.drills, c.totals.routs,
                           c.totals.testpoints))
            << c.slot;
    }
    // One slot below the first range and one above the last.
    for (int slot : {-1, 385})
        EXPECT_EQ(VXLayerKindOfSlot(slot), VXLayerKind::None) << slot;
}

TEST_F(LayerStatistics, ALayerWithoutToolListCountsInTheTotalsOnly)
{
    // Taken straight from the job, without the fixture's Layer, which would give it a tool list.
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    Pad(layer, 0, 0, 0);
    Trace(layer, 0, 0, kMm, 0, 0, 4);
    const CVXLayerInfo info(layer);
    EXPECT_EQ(info.GetKind(), VXLayerKind::None);
    EXPECT_EQ(info.GetToolCount(), 0);
    EXPECT_EQ(info.GetFlashCount(), 1);
    EXPECT_EQ(info.GetDrawCount(), 1);
    EXPECT_EQ(info.GetNetCount(), 1);
    EXPECT_EQ(info.GetCount1(), 0);
    EXPECT_EQ(info.GetToolListText(), QString());
    CVXLayerInfoTotals totals;
    info.AddToTotals(totals);
    // Counts are not negative, so a sum of 0 means that each of the six is 0.
    EXPECT_EQ(totals.pads + totals.traces + totals.parts + totals.drills + totals.routs + totals.testpoints, 0);
}

TEST_F(LayerStatistics, CopyTextsFromTheirDescriptions)
{
    struct Case {
        const char* description;
        const char* rotation;
        const char* mirroring;
    };
    // The rotation is the text between 'R' and the next 'M' or '(': R180MX(...) gives 180. Without
    // an 'R' it is "0", while an 'R' with nothing usable after it gives an empty text. The
    // mirroring is what follows 'M', so a lone "M" gives none.
    const Case cases[] = {
        {"R0(0.0000,0.0000)", "0", ""},
        {"R90(1.0000,2.0000)", "90", ""},
        {"R180MX(1.0000,2.0000)", "180", "X"},
        {"R270MY(0,0)", "270", "Y"},
        {"(1.0000,2.0000)", "0", ""}, // no 'R'
        {"MXR90(1,2)", "", "X"},      // 'M' before 'R'
        {"R90", "", ""},              // neither 'M' nor '('
        {"R(", "", ""},
        {"M", "0", ""},
        {"", "0", ""},
    };
    for (const Case& c : cases) {
        QString rotation, mirroring;
        CVXLayerInfo::ParseCopyText(QString::fromLatin1(c.description), &rotation, &mirroring);
        EXPECT_EQ(rotation, QLatin1String(c.rotation)) << c.description;
        EXPECT_EQ(mirroring, QLatin1String(c.mirroring)) << c.description;
    }
    // The copies of a layer: copy 0 is the layer's own position.
    CVXDataLayer* layer = PadLayer(0, 0, 1);
    Pad(layer, 0, 0, 0);
    layer->SetOffset(kMm, 2 * kMm);
    // The one added copy has orientation code 5, which its description shows as R0MY.
    Copies(layer, {{3 * kMm, 2 * kMm}}, {5});
    const CVXLayerInfo info(layer);
    EXPECT_EQ(info.GetPanelXOffset(0), kMm);
    EXPECT_EQ(info.GetPanelYOffset(0), 2 * kMm);
    EXPECT_EQ(info.GetPanelRotation(0), "0");
    EXPECT_EQ(info.GetPanelMirroring(0), "");
    EXPECT_EQ(info.GetPanelXOffset(1), 3 * kMm);
    // The description is checked beside the parsed texts, so a failure tells whether the
    // description or its parsing changed.
    EXPECT_EQ(layer->GetNthStepAndRepeat(1)->GetDescription(), "R0MY(3.0000,2.0000)");
    EXPECT_EQ(info.GetPanelRotation(1), "0");
    EXPECT_EQ(info.GetPanelMirroring(1), "Y");
}

TEST_F(LayerStatistics, NumbersHaveTenDigitsAtMostAndNoTrailingZerosInEveryLocale)
{
    // A decimal comma must not reach the texts (Qt sets the locale from the environment).
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text setlocale returns may be overwritten by its next call, so it is copied before the
    // locale changes.
    const std::string kept = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // Ten significant digits turn 1234.56789012345 into 1234.567890, and the trailing zero goes.
    // Negative zero loses its sign, and small values use an exponent.
    const std::pair<double, const char*> cases[] = {
        {1.235, "1.235"}, {12.0, "12"}, {0.0, "0"}, {-0.0, "0"}, {-2.5, "-2.5"},
        {1234.56789012345, "1234.56789"}, {84.5466, "84.5466"}, {1e-5, "1e-05"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(VXLayerInfoNumber(value), QLatin1String(text)) << value;
    // The locale belongs to the whole process, so later tests would otherwise run with the decimal
    // comma.
    std::setlocale(LC_NUMERIC, kept.c_str());
}

TEST_F(LayerStatistics, ExtentsTextsInDisplayUnitsRoundedToTheShownDecimals)
{
    // A pad of a zero-size tool: its extents are its centre.
    CVXDataLayer* layer = Layer(0, 0, 1);
    job.GetAperList(0)->GetTool(0)->ReInit(kShapeRound, 0, 0, 10);
    Pad(layer, 1'234'567, 0, 0);
    Pad(layer, 2'000'000, -500'000, 0);
    // With three decimals, 1'234'567 is 1.234567 mm and shows as 1.235.
    job.precdigits[kUnitsMillimetre] = 3;
    job.SetUserOrigin({1'000'000, 0});
    const CVXLayerInfo info(layer);
    EXPECT_EQ(info.GetShownLengthText(1'234'567), "1.235");
    EXPECT_EQ(info.GetAbsoluteExtentsText(), "1.235 , -0.5 to 2 , 0 mm");
    // User extents: less the user origin, not rounded.
    EXPECT_EQ(info.GetUserExtentsText(), "0.234567 , -0.5 to 1 , 0 mm");
    // Copy 0's offset moves the layer; the panel covers every copy.
    layer->SetOffset(10 * kMm, 0);
    // Copy 0 starts at 10 mm and this one at 20 mm, so the panel runs from 1.234567 + 10 to 2 + 20
    // = 22 mm.
    Copies(layer, {{20 * kMm, 0}});
    const CVXLayerInfo moved(layer);
    EXPECT_EQ(moved.GetAbsoluteExtentsText(), "11.235 , -0.5 to 12 , 0 mm");
    EXPECT_EQ(moved.GetPanelAbsoluteExtentsText(), "11.235 , -0.5 to 22 , 0 mm");
    EXPECT_EQ(moved.GetPanelUserExtentsText(), "10.234567 , -0.5 to 21 , 0 mm");
    // The same statistics object answers in inches now, so units are read when a text is asked
    // for. 12 mm / 25.4 is 0.472441, shown with five decimals.
    job.SetDisplayUnits(kUnitsInch);
    EXPECT_EQ(moved.GetAbsoluteExtentsText(), "0.44231 , -0.01969 to 0.47244 , 0 in");
    // A user origin far away: the distance passes the 32-bit range.
    job.SetUserOrigin({-2'140'000'000, 0});
    EXPECT_EQ(moved.GetPanelUserExtentsText().section(' ', 0, 0), VXLayerInfoNumber(2'151'234'567 / 25'400'000.0));
}

TEST_F(LayerStatistics, ToolListTextNamesTheTable)
{
    // List slot 4 is shown as A5, counting from one. A name, once set, follows in quotes.
    CVXDataLayer* layer = PadLayer(0, 4, 1);
    Pad(layer, 0, 0, 0);
    EXPECT_EQ(CVXLayerInfo(layer).GetToolListText(), "A5");
    job.GetToolList(4)->SetName(QStringLiteral("Top apertures"));
    EXPECT_EQ(CVXLayerInfo(layer).GetToolListText(), "A5 \"Top apertures\"");
}

// The counts the importer gives for two files of a real board.
TEST_F(LayerStatistics, RealBoardFilesGiveTheImportersCounts)
{
    struct Case {
        const char* file;
        VXLayerKind kind;
        int64_t flashes;
    };
    const Case cases[] = {
        {"gerber/boards/LimeSDR-QPCIe_1v2.GTL", VXLayerKind::PadsTraces, 8570},
        {"excellon/boards/LimeSDR-QPCIe_1v2-RoundHoles.TXT", VXLayerKind::Drills, 4255},
    };
    for (const Case& c : cases) {
        // A fresh job for each file, so the imported layer is always its layer 0.
        CVXJob board;
        CVXImportListNode node(&board, QStringLiteral(LUMORA_TEST_DATA "/") + QLatin1String(c.file));
        ASSERT_TRUE(node.Recognize()) << c.file;
        ASSERT_EQ(node.ImportLyrTypeFile(node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED, 0), 1)
            << c.file;
        const CVXLayerInfo info(board.GetNthDataLayer(0));
        EXPECT_EQ(info.GetKind(), c.kind) << c.file;
        EXPECT_EQ(info.GetFlashCount(), c.flashes) << c.file;
        int64_t perTool = 0;
        for (int i = 0; i < info.GetToolCount(); ++i)
            perTool += info.GetToolFlashes(i);
        // The sum over the tools reaches the layer's total, so no flash is on a hidden tool or on
        // one the list lacks.
        EXPECT_EQ(perTool, c.flashes) << c.file;
    }
}

} // namespace
