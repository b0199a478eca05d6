// The query rows: texts, orders, saved values and their write-back.

#include "queryfixture.h"

#include "query/queryrows.h"

#include "foundation/vxtyperefs.h"
#include "vx/resources.h"

#include "vxdb/vxsynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

using queryfixture::Job;

namespace {

// Supplies the resources needed by rows that build titles and texts. The QueryRowOrder tests use
// free functions and do without it.
class QueryRows : public testing::Test {
protected:
    void SetUp() override { m_previous = vx::SetResourceProvider(&m_resources); }
    void TearDown() override { vx::SetResourceProvider(m_previous); }

    vx::FolderResourceProvider m_resources{QStringLiteral(":/lumora")};
    vx::ResourceProvider* m_previous = nullptr;
};

// Comparison results are checked by their sign, so a function may return any negative or positive
// number.
int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

TEST(QueryRowOrder, ReferenceDesignatorsSortByTheirNumbers)
{
    // clang-format off
    struct Case { const char* a; const char* b; int order; } cases[] = {
        {"R2", "R10", -1}, {"C5", "R2", -1}, {"U1", "U01", 0}, {"R1", "r1", -1},
        {"R10", "R2", 1},  {"U01", "U1", 0}, {"R2A", "R2B", -1}, {"R", "R1", -1},
        {"IC9", "IC10", -1}, {"", "", 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Sign(VXCompareRefDes(QString::fromLatin1(c.a), QString::fromLatin1(c.b))), c.order)
            << c.a << " vs " << c.b;

    // U01 and U1 compare as equal, so the stable sort leaves them as they came, while R2 goes
    // before R10 because 2 is less than 10.
    QStringList names{"R10", "R2", "C5", "U01", "U1"};
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return VXCompareRefDes(a, b) < 0; });
    EXPECT_EQ(names, (QStringList{"C5", "R2", "R10", "U01", "U1"}));
}

TEST(QueryRowOrder, TextsCompareWithoutAsciiCase)
{
    EXPECT_EQ(VXCompareNoCase("abc", "ABC"), 0);
    // Digits are compared as characters here, so '1' before '9' puts L10 first; VXCompareRefDes
    // would order the same two by number.
    EXPECT_LT(VXCompareNoCase("L10", "L9"), 0);
    EXPECT_LT(VXCompareNoCase("ab", "abc"), 0);
    EXPECT_LT(VXCompareNoCase("[", "A"), 0); // letters fold to lower case, which sorts after '['
}

TEST(QueryRowOrder, OrientationCodesTextsAndRotationKeys)
{
    // clang-format off
    struct Case { CVXOrthoTransformMatrix m; const char* text; int key; } cases[] = {
        {{1, 0, 0, 1}, "R0", 0},      {{0, -1, 1, 0}, "R90", 1},     {{-1, 0, 0, -1}, "R180", 2},
        {{0, 1, -1, 0}, "R270", 3},   {{-1, 0, 0, 1}, "MX", 0},      {{1, 0, 0, -1}, "MY", 0},
        {{0, 1, 1, 0}, "R90+MX", 1},  {{0, -1, -1, 0}, "R90+MY", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Goes from matrix to code and back again. The rotation key ignores mirroring: MX alone
        // gives 0, like R0, and R90+MX gives 1, like R90.
        const int code = c.m.GetOrientation();
        EXPECT_EQ(VXQueryOrientationText(code), QLatin1String(c.text));
        EXPECT_EQ(VXQueryRotationKey(code), c.key) << c.text;
        EXPECT_EQ(CVXOrthoTransformMatrix(code), c.m) << c.text;
    }
}

// The texts are at least eight characters wide, so 1 mm reads as 1.00000 with a leading space.
// Longer ones grow instead of being cut: 123'456'789 nm is 123.456789 mm and gives 123.45679.
TEST(QueryRowOrder, DistancesAsPrintfFixedFiveInTheUnits)
{
    // clang-format off
    struct Case { int32_t nm; int units; const char* text; } cases[] = {
        {1'000'000, 1, " 1.00000"}, {-1'000'000, 1, "-1.00000"}, {0, 0, " 0.00000"},
        {25'400'000, 0, " 1.00000"}, {25'400, 2, " 1.00000"}, {123'456'789, 1, "123.45679"},
        {-2'147'483'647 - 1, 2, "-84546.60031"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(VXFormatQueryDistance(c.nm, c.units), QLatin1String(c.text)) << c.nm;
}

TEST(QueryRowOrder, DistancesMatchPrintfOverTheRange)
{
    // Small values of either sign, halves in the fifth decimal, and spread values up to the ends.
    std::vector<int32_t> values = {INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1};
    for (int32_t nm = -40; nm <= 40; ++nm)
        values.push_back(nm);
    // A fixed start makes the same values on each run. The multiplication wraps around, which is
    // well defined for unsigned numbers, and the upper half of the state is used because the low
    // bits of such a generator repeat soonest.
    uint64_t state = 12345;
    for (int i = 0; i < 30'000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const int32_t spread = int32_t(uint32_t(state >> 32));
        values.push_back(spread);
        values.push_back(spread / 10'000);
        // The fifth decimal of a millimetre is 10 nm, so a multiple of 10 plus 5 lies halfway
        // between two texts. Dividing first leaves room at the top: 2'147'483'640 + 5 still fits
        // in 32 bits.
        values.push_back(spread / 10 * 10 + 5); // a half in millimetres
        // The same for inches, where the fifth decimal is 254 nm and its half 127.
        values.push_back(spread / 254 * 254 + 127); // a half in inches
    }
    for (int units = 0; units < kUnitsCount; ++units) {
        for (const int32_t nm : values) {
            char expected[64];
            // The product in double is the reference, so the formatter has to agree with printf's
            // rounding even where the double lies just beside a half.
            std::snprintf(expected, sizeof expected, "%8.5f", double(nm) * UnitsPerNanometre[units]);
            // Stops at the first mismatch; there are 120'085 values for each unit, and one wrong
            // rule could fail on thousands of them.
            ASSERT_EQ(VXFormatQueryDistance(nm, units), QLatin1String(expected)) << nm << " in units " << units;
        }
    }
}

TEST_F(QueryRows, PadRowCellsAndTitles)
{
    Job f;
    CVXDataLayer* layer = f.PadLayer(4);
    const VXObjPos at = Job::Pad(layer, 2'000'000, -500'000, 1, queryfixture::kMarked, 7);
    CVXQueryPadNode row({layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot}, CVXQueryPadNode::Pad);
    // Row indices, slots and tools count from 0 and are shown from 1 or from D10: index 4 reads 5,
    // slot 4 reads L5 and tool 1 reads D11.
    row.SetIndex(4);
    const QStringList titles{"", "Layer", "Aperture", "Net End", "Net", "X", "Y"};
    const QStringList cells{"5", "L5", "D11", "Middle", "7", " 2.00000", "-0.50000"};
    ASSERT_EQ(row.GetColumnCount(), 7);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(row.GetColumnTitle(c), titles[c]);
        EXPECT_EQ(row.GetCellText(c), cells[c]);
    }
    EXPECT_EQ(row.GetName(), "QUERY_PAD");
}

// Net End sorts as its texts do, without building them.
TEST_F(QueryRows, NetEndOrdersAsItsTexts)
{
    Job f;
    CVXDataLayer* layer = f.PadLayer(0);
    std::vector<std::unique_ptr<CVXQueryPadNode>> rows;
    // The bits of i run through all combinations: the lowest two are the net point type, 4 is test
    // and 8 is covered. For example, 13 is 8 + 4 + 1, a covered test pad of type 1.
    for (int i = 0; i < 16; ++i) {
        const VXObjPos at = Job::Pad(layer, i, 0);
        CVXPointObj& o = (*layer->Points().GetChunk(at.chunk))[at.slot];
        o.SetCovered(i & 8);
        o.SetTestPoint(i & 4);
        o.SetNetPointType(i & 3);
        rows.push_back(std::make_unique<CVXQueryPadNode>(
            VXQueryObject{layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot}, CVXQueryPadNode::Pad));
    }
    EXPECT_EQ(rows[13]->GetCellText(3), "End (Test) (Covered)");
    // Compares all 256 ordered pairs, a row with itself included, so a wrong sign in either
    // direction shows up.
    for (const auto& a : rows)
        for (const auto& b : rows)
            ASSERT_EQ(Sign(a->Compare(3, *b)), Sign(VXCompareNoCase(a->GetCellText(3), b->GetCellText(3))))
                << a->GetCellText(3).toStdString() << " vs " << b->GetCellText(3).toStdString();
}

TEST_F(QueryRows, UnitsChangeTheTextNotTheOrder)
{
    Job f;
    CVXDataLayer* layer = f.PadLayer(0);
    const VXObjPos a = Job::Pad(layer, 25'400, 0);
    const VXObjPos b = Job::Pad(layer, 1'000'000, 0);
    const CVXStepAndRepeatInfo* own = layer->GetNthStepAndRepeat(0);
    CVXQueryPadNode ra({layer, own, a.chunk, a.slot}, CVXQueryPadNode::Pad);
    CVXQueryPadNode rb({layer, own, b.chunk, b.slot}, CVXQueryPadNode::Pad);
    // 25'400 nm is 1.00000 in units 2 and 0.02540 in units 1. Compare works on the stored
    // nanometres, so the smaller pad stays first in both.
    f.job->SetDisplayUnits(2);
    EXPECT_EQ(ra.GetCellText(5), " 1.00000");
    EXPECT_LT(ra.Compare(5, rb), 0);
    f.job->SetDisplayUnits(1);
    EXPECT_EQ(ra.GetCellText(5), " 0.02540");
    EXPECT_LT(ra.Compare(5, rb), 0);
}

TEST_F(QueryRows, TracePathTexts)
{
    Job f;
    CVXDataLayer* layer = f.PadLayer(0);
    CVXDataLayer* probes = f.job->GetNthDataLayer(1);
    probes->SetToolListNum(256);
    f.job->GetProbeTable(0)->AppendNewTool();
    const CVXStepAndRepeatInfo* own = layer->GetNthStepAndRepeat(0);
    const VXObjPos segment = Job::Trace(layer, 0, 0, 1'000'000, 0);
    // The two arcs have the same ends and centre and differ in their sense alone, so the path text
    // cannot come from the points.
    const VXObjPos cw = Job::Arc(layer, 1'000'000, 0, 0, 1'000'000, 0, 0, true);
    const VXObjPos ccw = Job::Arc(layer, 1'000'000, 0, 0, 1'000'000, 0, 0, false);
    const VXObjPos test = Job::TestPoint(probes, 3'000'000, 4'000'000);
    // Makes a temporary row for one object in one placement and reads its path column, so the same
    // record can be looked at through different placements.
    const auto path = [](CVXDataLayer* l, VXObjPos at, const CVXStepAndRepeatInfo* p) {
        return CVXQueryTraceNode({l, p, at.chunk, at.slot}, CVXQueryTraceNode::Trace).GetCellText(7);
    };
    EXPECT_EQ(path(layer, segment, own), "<-->");
    EXPECT_EQ(path(layer, cw, own), "CW");
    EXPECT_EQ(path(layer, ccw, own), "CCW");
    EXPECT_EQ(path(probes, test, probes->GetNthStepAndRepeat(0)), "<-->");
    // A mirrored copy shows the other sense.
    CVXStepAndRepeatInfo* mirrored = layer->AddStepAndRepeat({0, 0}, 4);
    EXPECT_EQ(path(layer, cw, mirrored), "CCW");
    // Both ends of a test point are its one point.
    CVXQueryTraceNode point({probes, nullptr, test.chunk, test.slot}, CVXQueryTraceNode::Line);
    EXPECT_EQ(point.GetCellText(5), point.GetCellText(8));
    EXPECT_EQ(point.GetCellText(6), " 4.00000");
}

// The rows read records directly; what they read must be what the model's references show,
// through every kind of placement.
TEST_F(QueryRows, RowsReadWhatTheReferencesShow)
{
    VXSynthRecipe recipe = VXSynthRecipe::Small();
    // A 2 by 2 panel is asked for, and the loop adds one more copy to each layer in use, with an
    // offset and an orientation that both turns and mirrors.
    recipe.panelX = 2;
    recipe.panelY = 2;
    std::unique_ptr<CVXJob> job = VXMakeSyntheticJob(recipe);
    int checked = 0;
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot) {
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        if (!layer->HasObjects())
            continue;
        // Added before the placements are counted, so the loop below takes in this copy too.
        layer->AddStepAndRepeat({3'000'000, -2'000'000}, 7);
        for (int p = 0; p < layer->GetStepAndRepeatCount(); ++p) {
            const CVXStepAndRepeatInfo* placement = layer->GetNthStepAndRepeat(p);
            CVXLineRef lines(layer, 0, placement, 0, 1, 0);
            while (lines.Next(0)) {
                const CVXQueryTraceNode row({layer, placement, lines.GetCurrentChunk(), lines.GetCurrentSlot()},
                                            CVXQueryTraceNode::Line);
                // Sort keys hold the placed position in nanometres, so a difference too small to
                // show in five decimals still fails here.
                ASSERT_EQ(row.GetSortKey(5).number, lines.GetXStart());
                ASSERT_EQ(row.GetSortKey(6).number, lines.GetYStart());
                ASSERT_EQ(row.GetSortKey(8).number, lines.GetXEnd());
                ASSERT_EQ(row.GetSortKey(9).number, lines.GetYEnd());
                ASSERT_EQ(row.GetCellText(7), !lines.IsArc() ? "<-->" : (lines.GetIsClockwise() ? "CW" : "CCW"));
                ++checked;
            }
            CVXPointRef points(layer, 0, placement, 0, 1, 0);
            while (points.Next(0)) {
                const CVXQueryPadNode row({layer, placement, points.GetCurrentChunk(), points.GetCurrentSlot()},
                                          CVXQueryPadNode::Pad);
                // Points are compared after placement; a row that forgot the offset or applied it
                // before the turn would differ on the copy added above.
                ASSERT_EQ(row.GetPoint(), (CVXPoint{points.GetX(), points.GetY()}));
                ASSERT_EQ(row.GetCellText(3), points.GetStrNetPointType());
                ++checked;
            }
        }
    }
    // Makes sure that the loops really met objects; with an empty job the checks inside would pass
    // without having run.
    EXPECT_GT(checked, 1000);
}

TEST_F(QueryRows, CancelThroughAnOffsetOnlyPlacementWritesTheRecordBack)
{
    Job f;
    CVXDataLayer* layer = f.PadLayer(0);
    layer->SetOffset(1'000'000, 0);
    const VXObjPos at = Job::Pad(layer, 500'000, 200'000, 0, queryfixture::kMarked, 3);
    f.job->SetNetName(3, QStringLiteral("GND"));
    // The row saves its values when it is made, the name of its net among them, so it has to exist
    // before the edits below.
    CVXQueryPadNode row({layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot}, CVXQueryPadNode::Pad);
    EXPECT_EQ(row.GetPoint().x, 1'500'000);

    // The page moves the pad, re-tools it and renames its net.
    std::unique_ptr<CVXDrawRef> ref = row.MakeRef();
    auto* pad = dynamic_cast<CVXPointRef*>(ref.get());
    ASSERT_TRUE(pad);
    // SetX takes the placed position. With the layer's offset of 1'000'000 the row then reads 4 mm
    // while the record itself lies at 3'000'000.
    ASSERT_TRUE(pad->SetX(4'000'000));
    pad->SetToolNumber(2);
    pad->SetNetCode(4);
    // Net 3 is renamed although the pad has just moved to net 4. Restore therefore has to bring
    // back both the pad's net code and the name of the net it had.
    f.job->SetNetName(3, QStringLiteral("VCC"));
    EXPECT_EQ(row.GetCellText(5), " 4.00000");

    ASSERT_TRUE(row.Restore());
    // Read straight from the record, hence without the offset: 500'000 here is the 1'500'000 that
    // the row showed. Writing the placed value back would shift the pad by 1 mm.
    const CVXPointObj& o = (*layer->Points().GetChunk(at.chunk))[at.slot];
    EXPECT_EQ(o.x0, 500'000);
    EXPECT_EQ(o.y, 200'000);
    EXPECT_EQ(o.GetToolNumber(), 0);
    EXPECT_EQ(o.GetNetCode(), 3);
    EXPECT_EQ(f.job->GetNetName(3), "GND");
}

TEST_F(QueryRows, RestoreWithoutEditsChangesNothing)
{
    std::unique_ptr<CVXJob> job = VXMakeSyntheticJob(VXSynthRecipe::Small());
    std::vector<std::unique_ptr<CVXQuerySortNode>> rows;
    std::vector<uint32_t> counts;
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot) {
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        if (!layer->HasObjects())
            continue;
        // The flag and the change count are both watched, since a restore that wrote equal values
        // could still raise either.
        layer->ClearModified();
        counts.push_back(layer->GetChangeCount());
        const CVXStepAndRepeatInfo* own = layer->GetNthStepAndRepeat(0);
        CVXPointRef points(layer, 0, 1, 0, 1, 0);
        while (points.Next(0))
            rows.push_back(std::make_unique<CVXQueryPadNode>(
                VXQueryObject{layer, own, points.GetCurrentChunk(), points.GetCurrentSlot()}, CVXQueryPadNode::Pad));
        CVXLineRef lines(layer, 0, 1, 0, 1, 0);
        while (lines.Next(0))
            rows.push_back(std::make_unique<CVXQueryTraceNode>(
                VXQueryObject{layer, own, lines.GetCurrentChunk(), lines.GetCurrentSlot()}, CVXQueryTraceNode::Trace));
        rows.push_back(std::make_unique<CVXQueryPanelNode>(layer->GetNthStepAndRepeat(0)));
    }
    // Cleared after the last row is made, so that anything the job reports afterwards comes from
    // the restores.
    job->ClearChangeFlag();
    for (auto& row : rows)
        ASSERT_TRUE(row->Restore());
    EXPECT_FALSE(job->IsChanged());
    size_t i = 0;
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot) {
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        if (!layer->HasObjects())
            continue;
        EXPECT_FALSE(layer->IsModified()) << slot;
        // i moves on for layers with objects alone, so this loop must visit and skip the same
        // layers as the one that filled counts.
        EXPECT_EQ(layer->GetChangeCount(), counts[i++]) << slot;
    }
}

TEST_F(QueryRows, TraceRestoreWritesEveryEditedValueBack)
{
    Job f;
    CVXDataLayer* layer = f.PadLayer(0);
    const VXObjPos seg = Job::Trace(layer, 0, 0, 1'000'000, 2'000'000, 0, queryfixture::kMarked, 5);
    const VXObjPos arc = Job::Arc(layer, 1'000'000, 0, 0, 1'000'000, 0, 0, true);
    const CVXStepAndRepeatInfo* own = layer->GetNthStepAndRepeat(0);
    // Both rows are made before the edits, as they hold the values that Restore writes back.
    CVXQueryTraceNode segRow({layer, own, seg.chunk, seg.slot}, CVXQueryTraceNode::Trace);
    CVXQueryTraceNode arcRow({layer, own, arc.chunk, arc.slot}, CVXQueryTraceNode::Trace);
    const QStringList before{segRow.GetCellText(5), segRow.GetCellText(6), segRow.GetCellText(8),
                             segRow.GetCellText(9), arcRow.GetCellText(5), arcRow.GetCellText(8)};
    {
        std::unique_ptr<CVXDrawRef> ref = segRow.MakeRef();
        // The cast is unchecked and relies on a trace row making a line reference.
        auto* line = static_cast<CVXLineRef*>(ref.get());
        line->SetXStart(7);
        line->SetYEnd(9);
        line->SetCompensation(2);
        line->SetNetCode(1);
        line->SetToolNumber(2);
        std::unique_ptr<CVXDrawRef> a = arcRow.MakeRef();
        // Moves the start of the arc from 1'000'000 to 900'000 and nothing else, yet the
        // comparison below looks at its end as well.
        static_cast<CVXLineRef*>(a.get())->SetXStart(900'000);
    }
    // Shows that the edits did reach the record, so the equal texts after Restore are not simply
    // texts that never changed.
    EXPECT_EQ(segRow.GetCellText(4), "2");
    segRow.Restore();
    arcRow.Restore();
    EXPECT_EQ((QStringList{segRow.GetCellText(5), segRow.GetCellText(6), segRow.GetCellText(8),
                           segRow.GetCellText(9), arcRow.GetCellText(5), arcRow.GetCellText(8)}),
              before);
    // Tool, net and compensation are back at their first values: tool 0 reads D10, the net is 5
    // again and the compensation 0.
    EXPECT_EQ(segRow.GetCellText(2), "D10");
    EXPECT_EQ(segRow.GetCellText(3), "5");
    EXPECT_EQ(segRow.GetCellText(4), "0");
}

TEST_F(QueryRows, PartRowsShowTheirPartAndKeepNothing)
{
    Job f;
    CVXDataLayer* layer = f.PartLayer(2);
    const VXObjPos at = Job::Part(layer, 1'000'000, 2'000'000, QStringLiteral("R7"), 1);
    // A reference into the layer's own record, so the changes made through it are what the row
    // reads and what the last check sees.
    CVXPointObj& o = (*layer->Points().GetChunk(at.chunk))[at.slot];
    o.SetRotationMilliDegrees(90'500);
    o.SetFiducial(3);
    CVXQueryPartNode row({layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot});
    // Slot 2 reads L3, component 1 reads C2 with part number PN-2, and 90'500 thousandths of a
    // degree read 90.500000.
    const QStringList cells{"1", "L3", "C2", " 1.00000", " 2.00000", "R7", "90.500000", "PN-2", "3"};
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(row.GetCellText(c), cells[c]) << c;
    // A part moved on its page keeps its place after Cancel.
    o.x0 = 5;
    // Restore reports success although it writes nothing, so the caller does not take a part row
    // for a failure.
    EXPECT_TRUE(row.Restore());
    EXPECT_EQ(o.x0, 5);
}

TEST_F(QueryRows, PanelRowsShowAndRestoreTheirCopy)
{
    Job f;
    CVXDataLayer* layer = f.PadLayer(0);
    // The comma and the quotes have to reach the cell as they are, with no quoting added by the
    // row.
    layer->ImportRecord().path = QStringLiteral("/boards/top, rev \"B\".gbr");
    Job::Pad(layer, 0, 0);
    Job::Pad(layer, 2'000'000, 1'000'000);
    layer->UpdateExtents();
    // Orientation 6 is the quarter turn with a mirror that reads R90+MX.
    CVXStepAndRepeatInfo* copy = layer->AddStepAndRepeat({10'000'000, 0}, 6);
    CVXQueryPanelNode row(copy);
    EXPECT_EQ(row.GetCellText(1), "L1");
    EXPECT_EQ(row.GetCellText(2), "10.00000");
    EXPECT_EQ(row.GetCellText(4), "R90+MX");
    EXPECT_EQ(row.GetCellText(5), "/boards/top, rev \"B\".gbr");
    // Changes the placement directly, as offset and matrix are the two values a panel row saves
    // and writes back.
    copy->SetOffset(1, 2);
    copy->SetTransformMatrix(CVXOrthoTransformMatrix(2));
    row.Restore();
    EXPECT_EQ(copy->GetXOffset(), 10'000'000);
    EXPECT_EQ(copy->GetTransformMatrix().GetOrientation(), 6);
}

TEST_F(QueryRows, GoToLocationMovesTheCurrentLocationWithoutAView)
{
    Job f;
    CVXDataLayer* layer = f.PadLayer(0);
    const VXObjPos at = Job::Trace(layer, 3, 4, 5, 6);
    CVXQueryTraceNode row({layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot}, CVXQueryTraceNode::Trace);
    row.GoToLocation();
    // With no end chosen on a page, the location is the start of the trace, (3, 4), and not its
    // end, (5, 6).
    EXPECT_EQ(f.job->GetCurrentLocation(), (CVXPoint{3, 4}));
    row.CenterView(); // no active view: nothing happens
}
