/*
 * Checks that references walking a layer's points and lines return exactly the objects their
 * filters admit, and that reads and writes through a reference reach the right record. The tests
 * append records to a layer, set masks or boxes, collect serials with Walk or WalkBack, and
 * compare them with a hand-written table or with a list made by testing records one at a time. A
 * serial belongs to a slot, so purged slots and arc continuations leave gaps instead of shifting
 * later objects. Tests that alter records directly and then walk with a box first report the
 * change, because box walks rely on per-chunk summaries. The random tests use fixed seeds, so a
 * failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <type_traits>

#include "vxdb/vxdrawref.h"

namespace {
// Layer 0 on aperture list 0: tool 0 round 100 nm, tool 1 the same but hidden.
struct Fixture {
    // The job comes first because layer and list are pointers obtained from it; the tests never
    // delete them.
    CVXJob job;
    CVXDataLayer* layer;
    CVXAperList* list;
    Fixture()
    {
        int ok = 0;
        list = job.GetNewAperList(ok);
        // The width of 100 gives objects on tool 0 a reach of 50 on either side, and box edges
        // such as 1050 in the tests below are worked out from it. Changing it means recalculating
        // those tables.
        list->AppendNewTool()->ReInit(kShapeRound, 100, 0, 10);
        list->AppendNewTool()->ReInit(kShapeRound, 100, 0, 11);
        list->GetTool(1)->SetInvisibility(1);
        layer = job.GetNthDataLayer(0);
        layer->SetAperListNum(0);
    }
};

// Rewinds before walking, so one reference can be walked again after a change of filter or after
// an earlier walk ran off the end. It leaves the reference after the last object.
std::vector<uint32_t> Walk(CVXDrawRef& ref)
{
    std::vector<uint32_t> serials;
    ref.GoBeforeFirst();
    while (ref.Next())
        serials.push_back(ref.GetSerial());
    return serials;
}
} // namespace

// Each row switches on one filter or a few, so a wrong result points at the filter at fault. The
// arc's second slot, serial 7, and the purged slot, serial 5, appear in no row, whatever the
// masks.
TEST(DrawRef, FilterChainTable)
{
    Fixture f;
    // serial 0: plain; 1: deleted by edit; 2: marked; 3: hidden tool; 4: net 5; 5: purged;
    // 6: arc head, 7: its continuation; 8: net 9.
    auto seg = [](int tool) { return CVXLineObj::MakeSegment(0, 0, 1000, 0, tool); };
    f.layer->AppendLine(seg(0));
    CVXLineObj del = seg(0);
    del.SetEditCodeRaw(kVXEditDeleted);
    f.layer->AppendLine(del);
    CVXLineObj marked = seg(0);
    marked.SetEditCodeRaw(kVXEditMarked);
    f.layer->AppendLine(marked);
    f.layer->AppendLine(seg(1));
    CVXLineObj net = seg(0);
    net.SetNetCodeRaw(5);
    f.layer->AppendLine(net);
    // Appended as a plain segment and then purged in place by writing the marker into x0. The slot
    // still counts, so the arc that follows starts at serial 6.
    f.layer->AppendLine(seg(0));
    (*f.layer->Lines().GetChunk(0))[5].x0 = kVXMarkerPurged;
    // An arc fills two slots, so the next line appended gets serial 8.
    CVXLineObj arc[2];
    CVXLineObj::MakeArc(10, 0, -10, 0, 0, 0, true, 0, arc);
    f.layer->AppendArc(arc);
    CVXLineObj net9 = seg(0);
    net9.SetNetCodeRaw(9);
    f.layer->AppendLine(net9);

    struct Case {
        const char* name;
        unsigned require, exclude;
        int hidden;
        int netA, netB; // -1: no net filter
        std::vector<uint32_t> serials;
    };
    // In "net pair" the nets are given as 9, 5 and the result is still in serial order: 4 (net 5),
    // then 8 (net 9). In "net zero" the exclude mask drops 1, the hidden setting drops 3 and the
    // net filter drops 4 and 8, which leaves 0, 2 and 6, the segments whose net code was not set.
    const std::vector<Case> cases = {
        {"no masks", 0, 0, 1, -1, -1, {0, 1, 2, 3, 4, 6, 8}},
        {"exclude deleted", 0, 3, 1, -1, -1, {0, 2, 3, 4, 6, 8}},
        {"require marked", kVXEditMarked, 0, 1, -1, -1, {2}},
        {"hidden tools out", 0, 0, 0, -1, -1, {0, 1, 2, 4, 6, 8}},
        {"net pair", 0, 0, 1, 9, 5, {4, 8}},
        {"net zero", 0, 3, 0, 0, 0, {0, 2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVXLineRef ref(f.layer, c.require, {}, c.exclude, c.hidden, 0);
        // Net 0 is a net that can be asked for, as the last row does, so "no filter" needs a value
        // of its own, -1.
        if (c.netA >= 0)
            ref.SetNetCodePairFilter(c.netA, c.netB);
        EXPECT_EQ(Walk(ref), c.serials);
        // Backwards gives the same objects.
        std::vector<uint32_t> back;
        // Goes on with the same reference, which the forward walk left past the end. Each serial
        // is put at the front, so the list comes out ascending and can be compared with the same
        // expected list.
        ref.GoAfterLast();
        while (ref.Prev())
            back.insert(back.begin(), ref.GetSerial());
        EXPECT_EQ(back, c.serials);
    }
}

// The rack has tools 0 and 1 only, so the pad on tool 7 has no tool to ask about its plating.
TEST(DrawRef, PlatingFilterOnDrills)
{
    CVXJob job;
    int ok = 0;
    CVXDrillRack* rack = job.GetNewDrillRack(ok);
    rack->AppendNewTool()->SetPlated(1);
    rack->AppendNewTool()->SetPlated(0);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetDrillRackNum(0);
    layer->AppendPoint(CVXPointObj::Make(0, 0, 0));
    layer->AppendPoint(CVXPointObj::Make(0, 0, 1));
    layer->AppendPoint(CVXPointObj::Make(0, 0, 7)); // undefined tool: unplated
    // The last argument chooses by plating: 0 lets all three pads through, 1 the plated ones, 2
    // the others. The pad on the undefined tool must turn up under 2, or it would be missing from
    // both halves.
    CVXPadRef all(layer, 0, {}, 0, 1, 0), plated(layer, 0, {}, 0, 1, 1), unplated(layer, 0, {}, 0, 1, 2);
    EXPECT_EQ(Walk(all), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(Walk(plated), (std::vector<uint32_t>{0}));
    EXPECT_EQ(Walk(unplated), (std::vector<uint32_t>{1, 2}));
}

// Extents that merely touch the box count as meeting it. The box at 1050 grows to 1050..1051 by
// 0..1, and pad 1, which ends at 1050, is returned.
TEST(DrawRef, BoxFilterEdges)
{
    Fixture f;
    f.layer->AppendPoint(CVXPointObj::Make(0, 0, 0));    // extents -50..50
    f.layer->AppendPoint(CVXPointObj::Make(1000, 0, 0)); // 950..1050
    f.layer->AppendPoint(CVXPointObj::Make(5000, 0, 0));
    CVXPointRef ref(f.layer);
    ref.SetBoundBoxFilter({1050, 0, 1050, 0}); // zero width on the pad's edge: grown by one
    EXPECT_EQ(Walk(ref), (std::vector<uint32_t>{1}));
    // The second argument adds this box to the filter already set instead of replacing it: pad 0
    // comes in through the new box while pad 1 is still admitted because of the first.
    ref.SetBoundBoxFilter({-10, -10, 10, 10}, true);
    EXPECT_EQ(Walk(ref), (std::vector<uint32_t>{0, 1}));
    // Without the second argument the earlier boxes are dropped. All three pads lie well within
    // this one, so the chunk as a whole is inside the filter.
    ref.SetBoundBoxFilter({-100'000, -100'000, 100'000, 100'000});
    ref.GoBeforeFirst();
    ASSERT_TRUE(ref.Next());
    EXPECT_TRUE(ref.CurrentChunkInsideFilter());
    EXPECT_TRUE(ref.Next());
    EXPECT_TRUE(ref.Next());
    EXPECT_FALSE(ref.Next());
    EXPECT_FALSE(ref.Next()); // stays after the last
    EXPECT_FALSE(ref.HasCurrent());
    // A finished walk starts again only after an explicit rewind; the repeated Next above did not
    // wrap around.
    ref.GoBeforeFirst();
    EXPECT_TRUE(ref.Next());
}

// ChunkChanged answers for the last step: true on the first object returned from another chunk,
// forward or back, and false once a step fails.
TEST(DrawRef, ChunkChangedOnTheFirstStepIntoAnotherChunk)
{
    Fixture f;
    for (int i = 0; i < 3000; ++i) // chunks of 1024: serials 0, 1024 and 2048 start them
        f.layer->AppendPoint(CVXPointObj::Make(i * 10, 0, 0));
    struct Case {
        const char* name;
        bool box;
        CVXRect rect;
        std::vector<uint32_t> changedAt;
    };
    // Pads sit 10 apart and reach 50 each way, so the first one to meet a left edge of 15'000 is
    // at 14'950, serial 1495 in chunk 1. For 21'000 it is at 20'950, serial 2095 in chunk 2. The
    // first object returned counts as a chunk change even when it is not the first slot of its
    // chunk.
    const Case cases[] = {
        {"no box", false, {}, {0, 1024, 2048}},
        {"box from chunk 1 into chunk 2", true, {15'000, -10, 25'000, 10}, {1495, 2048}},
        {"box inside chunk 2", true, {21'000, -10, 22'000, 10}, {2095}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVXPointRef ref(f.layer);
        if (c.box)
            ref.SetBoundBoxFilter(c.rect);
        std::vector<uint32_t> changed;
        // No rewind is needed, since a new reference stands before the first object.
        while (ref.Next())
            if (ref.ChunkChanged())
                changed.push_back(ref.GetSerial());
        EXPECT_EQ(changed, c.changedAt);
        EXPECT_FALSE(ref.ChunkChanged());
    }
    CVXPointRef ref(f.layer);
    // Standing on serial 2048, the first slot of chunk 2, one step back crosses into chunk 1 and
    // reports a change; the step from 2047 to 2046 stays in the chunk and does not.
    ref.SetCurrent(2, 0);
    ASSERT_TRUE(ref.Prev());
    EXPECT_EQ(ref.GetSerial(), 2047u);
    EXPECT_TRUE(ref.ChunkChanged());
    ASSERT_TRUE(ref.Prev());
    EXPECT_FALSE(ref.ChunkChanged());
}

// The first edge runs along y = 0 and reaches only to y = 50, far from a box that starts at 990.
// It must be returned all the same, because another edge of its polygon meets the box.
TEST(DrawRef, PolygonEdgesMeetAFilterAsAWhole)
{
    Fixture f;
    f.layer->AppendPolygon({CVXLineObj::MakeSegment(0, 0, 1000, 0, 0), CVXLineObj::MakeSegment(1000, 0, 1000, 1000, 0),
                            CVXLineObj::MakeSegment(1000, 1000, 0, 0, 0)});
    CVXLineRef ref(f.layer);
    ref.SetBoundBoxFilter({990, 990, 1100, 1100}); // touches only the later edges
    EXPECT_EQ(Walk(ref).size(), 3u);
}

TEST(DrawRef, WalkWithBoxAndDeletionsEqualsBruteForce)
{
    Fixture f;
    std::mt19937 rng(3);
    std::vector<std::pair<int32_t, int32_t>> pos;
    // Every thousand points share an x band 50'000 wide, and bands start 100'000 apart. The box
    // below spans bands 12 to 23 of the 40, so there are whole chunks on both sides of it that a
    // walk can pass over.
    for (int i = 0; i < 40'000; ++i) {
        // Spatially clustered by index so chunk and group skipping both happen.
        const int32_t x = int32_t(i / 1000) * 100'000 + int32_t(rng() % 50'000);
        const int32_t y = int32_t(rng() % 1'000'000);
        pos.emplace_back(x, y);
        CVXPointObj o = CVXPointObj::Make(x, y, 0);
        if (rng() % 7 == 0)
            o.SetEditCodeRaw(kVXEditDeleted);
        f.layer->AppendPoint(o);
    }
    // 40'000 points fill chunks 0 to 38 (39 * 1024 = 39'936) and leave 64 in the last, so % 39
    // picks a full chunk in which any slot below 1024 exists.
    for (int i = 0; i < 500; ++i)
        (*f.layer->Points().GetChunk(int32_t(rng() % 39)))[int32_t(rng() % 1024)].x0 = kVXMarkerPurged;
    // The purges were written straight into the records, so the list has to be told that its tree
    // and the summaries of the chunks touched are out of date.
    f.layer->Points().InvalidateTree();
    for (int k = 0; k < 39; ++k)
        f.layer->Points().MarkDirty(k);
    const CVXRect box{1'234'567, 100'000, 2'345'678, 600'000};
    std::vector<uint32_t> expected;
    for (int32_t c = 0; c < f.layer->Points().GetChunkCount(); ++c) {
        const auto& chunk = *f.layer->Points().GetChunk(c);
        for (int32_t s = 0; s < chunk.GetCount(); ++s) {
            const CVXPointObj& o = chunk[s];
            // The same test as the exclude mask of 3 given to the reference below: either of the
            // two low bits drops the object.
            if (o.IsMarkerSlot() || (o.GetEditCode() & 3))
                continue;
            // The extents are worked out from the tool's radius of 50, not asked of the layer, so
            // an error in the layer's own extents cannot hide in both lists.
            if (CVXRect(o.x0 - 50, o.y - 50, o.x0 + 50, o.y + 50).Intersects(box))
                expected.push_back(f.layer->Points().Summary(c).serialBase + uint32_t(s));
        }
    }
    CVXPointRef ref(f.layer, 0, {}, 3);
    ref.SetBoundBoxFilter(box);
    EXPECT_EQ(Walk(ref), expected);
    // Guards against a test that passes because both lists are empty or nearly so.
    EXPECT_GT(expected.size(), 100u);
}

TEST(DrawRef, CoordinatesThroughPlacementsAndWriteBack)
{
    Fixture f;
    f.layer->SetOffset(1000, 2000);
    CVXStepAndRepeatInfo* turned = f.layer->AddStepAndRepeat({0, 0}, 1);
    f.layer->AppendPoint(CVXPointObj::Make(10, 20, 0));
    // The third argument picks the frame the coordinates are given in: left out, the stored
    // values; 1, the layer's own offset applied; or a step-and-repeat placement. For the pad at
    // (10, 20) the offset gives (1010, 2020), and the quarter turn maps (x, y) to (-y, x), giving
    // (-20, 10).
    CVXPointRef plain(f.layer), own(f.layer, 0, 1), copy(f.layer, 0, turned);
    for (CVXPointRef* r : {&plain, &own, &copy})
        ASSERT_TRUE(r->Next());
    EXPECT_EQ(CVXPoint(plain.GetX(), plain.GetY()), CVXPoint(10, 20));
    EXPECT_EQ(CVXPoint(own.GetX(), own.GetY()), CVXPoint(1010, 2020));
    EXPECT_EQ(CVXPoint(copy.GetX(), copy.GetY()), CVXPoint(-20, 10));
    EXPECT_FALSE(copy.SetX(5)); // nothing written through another placement
    // Writing goes the other way through the frame: 1500 less the offset of 1000 is stored as 500,
    // which the plain reference then reads.
    EXPECT_TRUE(own.SetX(1500));
    EXPECT_EQ(plain.GetX(), 500);
}

TEST(DrawRef, WritesNotifyAndKeepMarkedCountsExact)
{
    int notified = 0;
    CVXAppFunctionPtrs fns;
    // Counts the job's change callback, so the test can tell one notification per write from none
    // or several.
    fns.objectChanged = [&](CVXDrawRef&) { ++notified; };
    CVXJob job(nullptr, nullptr, fns);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->AppendLine(CVXLineObj::MakeSegment(0, 0, 1, 1, 0));
    CVXLineRef ref(layer);
    ASSERT_TRUE(ref.Next());
    const uint32_t before = layer->GetChangeCount();
    // Two bits set in one call make one marked line and one notification, not two of either.
    ref.SetEditCodeBits(kVXEditMarked | kVXEditStartMarked);
    EXPECT_EQ(job.GetMarkedLineCount(), 1);
    // Clearing one bit keeps the other. The marked count drops to 0 although the start mark
    // remains, so the count follows kVXEditMarked alone.
    ref.ClearEditCodeBits(kVXEditMarked);
    EXPECT_EQ(job.GetMarkedLineCount(), 0);
    EXPECT_EQ(ref.GetEditCode(), kVXEditStartMarked);
    ref.SetToolNumber(16'383);
    EXPECT_EQ(ref.GetToolNumber(), 16'383);
    // One each for setting bits, clearing bits and setting the tool number.
    EXPECT_EQ(notified, 3);
    EXPECT_GT(layer->GetChangeCount(), before);
    // While the job is busy, a write still reaches the record but the callback is not called.
    // Raise and lower must be paired, or later writes would stay silent too.
    job.RaiseBusy();
    ref.SetNetCode(262'143);
    job.LowerBusy();
    EXPECT_EQ(ref.GetNetCode(), 262'143);
    EXPECT_EQ(notified, 3); // busy: the caller redraws
    // The refusal of 16'384, one above the value accepted before, is reported through the
    // prompter, so a recording one is put in its place. The previous one goes back before this
    // local object is destroyed; otherwise a dangling pointer would be left installed.
    VXScriptedPrompter prompter;
    IVXPrompter* previous = VXSetPrompter(&prompter);
    ref.SetToolNumber(16'384);
    VXSetPrompter(previous);
    EXPECT_EQ(ref.GetToolNumber(), 16'383);
    EXPECT_EQ(prompter.Log().size(), 1);
}

// With the direction flag false the arc runs counterclockwise, so from (1000, 0) to (0, 1000)
// about the origin it is a quarter turn, not three quarters.
TEST(DrawRef, ArcGeometry)
{
    Fixture f;
    CVXLineObj arc[2];
    CVXLineObj::MakeArc(1000, 0, 0, 1000, 0, 0, false, 0, arc);
    f.layer->AppendArc(arc);
    CVXLineRef ref(f.layer);
    ASSERT_TRUE(ref.Next());
    EXPECT_TRUE(ref.IsArc());
    EXPECT_EQ(ref.GetRadius(), 1000u);
    EXPECT_NEAR(ref.GetIncludedRadians(), HALF_PI, 1e-9);
    EXPECT_EQ(CVXPoint(ref.GetXEnd(), ref.GetYEnd()), CVXPoint(0, 1000));
    // (707, 707) is about 999.8 from the centre and within the sweep. The opposite point lies just
    // as close to the full circle but outside the sweep, so a test of distance alone would wrongly
    // accept it.
    EXPECT_TRUE(ref.HitTest({707, 707}, 5));
    EXPECT_FALSE(ref.HitTest({-707, -707}, 5));
    // The centreline spans 0..1000 both ways, and the round tool adds 50 on each side.
    EXPECT_EQ(f.layer->GetExtents(), CVXRect(-50, -50, 1050, 1050));
    EXPECT_FALSE(ref.Next()); // the continuation slot is no object
}

TEST(DrawRef, RecordHelpers)
{
    Fixture f;
    CVXLineObj arc[2];
    CVXLineObj::MakeArc(1000, 0, -1000, 0, 0, 0, false, 0, arc);
    f.layer->AppendArc(arc);
    CVXLineRef ref(f.layer);
    ASSERT_TRUE(ref.Next());
    // The upper half circle: y reaches 1000 at the top of the sweep although both end points have
    // y = 0, so extents taken from the end points alone would be flat. The tool's width is left
    // out here.
    EXPECT_EQ(ref.GetCenterlineExtents(), CVXRect(-1000, 0, 1000, 1000));
    // A handle on the record itself, not a copy: the radius read through ref below changes after a
    // call on a. As the layer does not see such a change, NoteRecordChanged reports it by hand,
    // with 1 for the list of lines.
    CVXArcObj a = ref.GetArcObj();
    // The start stays at (1000, 0), and its distance from the new centre (0, 100) is the square
    // root of 1'010'000, about 1005, which becomes the radius.
    ASSERT_TRUE(a.SetCenter(0, 100, 2540, 1));
    f.layer->NoteRecordChanged(1, ref.GetCurrentChunk(), ref.GetEditCode());
    // The end moved onto the new circle, the radius followed the start.
    EXPECT_EQ(ref.GetRadius(), 1005u);
    EXPECT_NEAR(std::hypot(ref.GetXEnd() - 0.0, ref.GetYEnd() - 100.0), 1005, 1);
    EXPECT_FALSE(a.SetCenter(kVXCoordLimit, kVXCoordLimit, 2540, 1)); // radius too large
    // A refused centre is not stored, so x is still 0.
    EXPECT_EQ(ref.GetXCenter(), 0);

    CVXJob job;
    CVXBOM* bom = job.GetBOM();
    CVXComponent* c = bom->AppendNewTool();
    c->partNumber = "LM358";
    CVXDataLayer* parts = job.GetNthDataLayer(0);
    // Ties the layer to the job's BOM instead of an aperture list, so the part's tool number 0
    // picks the component appended above, and the part ID comes from its part number.
    parts->SetToolListNum(kVXBOMSlot);
    CVXPointObj part = CVXPointObj::Make(0, 0, 0);
    part.SetIsPart(true);
    // The record keeps only what AddPartText returns; the text is looked up through the layer,
    // which is why GetRefDeg takes it as an argument.
    part.partText = parts->AddPartText("U7");
    parts->AppendPoint(part);
    CVXPointRef pref(parts);
    ASSERT_TRUE(pref.Next());
    EXPECT_EQ(pref.GetPartObj().GetRefDeg(parts), "U7");
    EXPECT_EQ(pref.GetPartObj().GetPartID(parts), "LM358");
    EXPECT_TRUE(pref.GetIsPart());
    EXPECT_EQ(pref.GetStrProperties(), "Part U7 at (0.0000, 0.0000)");
}

// A new reference stands before the first object, so even on a layer that holds a line it has
// nothing to answer for. The line's coordinates are not zero, so a 0 from GetXStart cannot have
// been read from the record.
TEST(DrawRef, NoCurrentObjectAnswersNeutralValues)
{
    Fixture f;
    f.layer->AppendLine(CVXLineObj::MakeSegment(1, 2, 3, 4, 0));
    CVXLineRef line(f.layer);
    CVXPadRef pad(f.layer);
    EXPECT_FALSE(line.HasCurrent());
    EXPECT_EQ(line.GetToolNumber(), -1);
    EXPECT_EQ(line.GetXStart(), 0);
    EXPECT_FALSE(line.IsArc());
    EXPECT_EQ(line.GetTool(), nullptr);
    EXPECT_EQ(pad.GetX(), 0);
    EXPECT_FALSE(pad.Next()); // no points
    // The marked count is read from the job to show that the write did not land on the layer's
    // only line.
    line.SetEditCode(kVXEditMarked); // nothing to write
    EXPECT_EQ(f.job.GetMarkedLineCount(), 0);
    CVXDrawRef* ref = &line;
    EXPECT_FALSE(ref->GetBoundBox(nullptr));
    EXPECT_TRUE(ref->GetStrProperties().isEmpty());
}

namespace {
// Walks with a box over an unsorted layer of mixed objects, deleting through a second reference
// the object two slots ahead of each one returned (an edit inside the chunk being walked). The
// objects returned are those that meet the box in the final state.
template <class Ref>
void CheckUnsortedWalkWithEdits(CVXDataLayer* layer, const CVXRect& box)
{
    Ref ref(layer, 0, {}, 3);
    ref.SetBoundBoxFilter(box);
    Ref editor(layer);
    std::vector<uint32_t> walked;
    while (ref.Next()) {
        walked.push_back(ref.GetSerial());
        if (walked.size() % 3 == 0) {
            // Two slots ahead can lie past the end of the chunk. The editor then has no current
            // object and that round deletes nothing.
            editor.SetCurrent(ref.GetCurrentChunk(), ref.GetCurrentSlot() + 2);
            if (editor.HasCurrent())
                editor.SetEditCodeBits(kVXEditDeleted);
        }
    }
    std::vector<uint32_t> expected;
    // Built after the walk, so the deletions count. They struck only slots the walk had not yet
    // reached, so nothing already returned can be missing from this list.
    Ref all(layer, 0, {}, 3);
    while (all.Next())
        if (all.CurrentDrawObjOverlapsRect(box))
            expected.push_back(all.GetSerial());
    EXPECT_EQ(walked, expected);
    EXPECT_GT(expected.size(), 1000u);

    // Stepping back and forth, and setting the position, lands on the same objects.
    Ref back(layer, 0, {}, 3);
    back.SetBoundBoxFilter(box);
    std::vector<uint32_t> again;
    while (back.Next()) {
        again.push_back(back.GetSerial());
        // A step back and a step forward must cancel out, even where deleted or filtered objects
        // lie between the two. The size is at least 2 here, so there is an earlier object to step
        // back to.
        if (again.size() % 2 == 0 && back.Prev()) {
            EXPECT_TRUE(back.Next());
            EXPECT_EQ(back.GetSerial(), again.back());
        } else if (again.size() % 7 == 0) {
            // Setting the position to where it already is must neither repeat nor skip an object.
            // Even sizes take the branch above, so this runs at sizes 7, 21, 35 and so on.
            back.SetCurrent(back.GetCurrentChunk(), back.GetCurrentSlot());
        }
    }
    EXPECT_EQ(again, expected);
}
} // namespace

TEST(DrawRef, UnsortedMixedLayersWalkAsBruteForceWhileEdited)
{
    Fixture f;
    f.list->AppendNewTool()->ReInit(kShapeRectangle, 40'000, 10'000, 12);
    std::mt19937 rng(11);
    const auto coord = [&] { return int32_t(rng() % 1'000'000); };
    for (int i = 0; i < 20'000; ++i) {
        CVXPointObj p = CVXPointObj::Make(coord(), coord(), int(rng() % 3) == 2 ? 2 : 0);
        p.SetOrientFlags(rng() % 8);
        if (rng() % 5 == 0)
            p.SetRotationMilliDegrees(rng() % 360'000);
        if (rng() % 9 == 0)
            p.SetEditCodeRaw(kVXEditSuperseded);
        // The list has three tools, so number 900 resolves to none of them; such pads have to be
        // treated alike by the walk and by the reference list.
        if (rng() % 50 == 0)
            p.SetToolNumberRaw(900); // beyond the list
        f.layer->AppendPoint(p);
        if (rng() % 4 == 0) {
            CVXLineObj arc[2];
            const int32_t x = coord(), y = coord();
            // Start and end lie 5'000 below and above the centre, which makes a half circle; the
            // random flag decides which side it bulges to.
            CVXLineObj::MakeArc(x, y - 5'000, x, y + 5'000, x, y, rng() % 2, 2, arc);
            f.layer->AppendArc(arc);
        } else if (rng() % 10 == 0) {
            f.layer->AppendLine(CVXLineObj::MakeTestPoint(coord(), coord(), 0));
        } else {
            const int32_t x = coord(), y = coord();
            f.layer->AppendLine(CVXLineObj::MakeSegment(x, y, x + int32_t(rng() % 60'000) - 30'000, y + 20'000, 2));
        }
    }
    // 20'000 points fill chunks 0 to 18, so % 19 stays within full chunks and any slot below 1024
    // exists.
    for (int i = 0; i < 200; ++i)
        (*f.layer->Points().GetChunk(int32_t(rng() % 19)))[int32_t(rng() % 1024)].x0 = kVXMarkerPurged;
    f.layer->Points().InvalidateTree();
    for (int k = 0; k < f.layer->Points().GetChunkCount(); ++k)
        f.layer->Points().MarkDirty(k);
    const CVXRect box{200'000, 100'000, 700'000, 650'000};
    // The deletions made here touch points only, so the check on lines starts from unedited lines.
    CheckUnsortedWalkWithEdits<CVXPointRef>(f.layer, box);
    CheckUnsortedWalkWithEdits<CVXLineRef>(f.layer, box);
}

namespace {
// Every object of the list that passes the edit-code masks and whose extents meet the box.
template <class Obj>
std::vector<uint32_t> ScanAll(const CVXDataLayer& layer, const VXChunkList<Obj>& list, int kind, unsigned require,
                              unsigned exclude, CVXRect box)
{
    // Copies what the filter does with a box of no width or height: both far edges move out by
    // one, so 500'000..500'000 becomes 500'000..500'001. Inverted boxes take this branch as well.
    // Edges can sit at the top of the 32-bit range, where a plain + 1 would overflow.
    if (box.right <= box.left || box.bottom <= box.top) {
        box.right = WrapAdd(box.right, 1);
        box.bottom = WrapAdd(box.bottom, 1);
    }
    std::vector<uint32_t> out;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c)
        for (int32_t s = 0; s < list.GetChunk(c)->GetCount(); ++s) {
            const Obj& o = (*list.GetChunk(c))[s];
            const unsigned code = o.GetEditCode();
            // Exclude drops an object on any shared bit; require lets it through on any shared
            // bit, not only on all of them, and 0 asks for nothing.
            if (o.IsMarkerSlot() || (code & exclude) || (require && !(code & require)))
                continue;
            if (layer.ObjectExtents(kind, c, s).Intersects(box))
                out.push_back(list.Summary(c).serialBase + uint32_t(s));
        }
    return out;
}

// The mirror of Walk: it steps back from past the end and inserts at the front, so its result is
// ascending and can be compared directly with a forward list.
std::vector<uint32_t> WalkBack(CVXDrawRef& ref)
{
    std::vector<uint32_t> serials;
    ref.GoAfterLast();
    while (ref.Prev())
        serials.insert(serials.begin(), ref.GetSerial());
    return serials;
}
} // namespace

namespace {
// Fills layer 0 of f, in random order, with every kind of record the bit sets set apart.
void FillMixedLayer(Fixture& f, std::mt19937& rng)
{
    f.list->AppendNewTool()->ReInit(kShapeRectangle, 40'000, 10'000, 12); // tool 2
    f.list->AppendNewTool()->ReInit(kShapeRound, 300'000, 0, 13);         // tool 3
    const auto coord = [&] { return int32_t(rng() % 1'000'000); };
    // About one record in twelve gets a tool beyond the list; the rest spread over all four tools,
    // the hidden one included.
    const auto tool = [&] { return rng() % 12 == 0 ? 900 : int(rng() % 4); };
    // Half the records carry no code. The others split evenly between deleted, marked, and
    // superseded with marked, so the masks meet both single and combined bits.
    const auto code = [&] {
        const unsigned r = rng() % 6;
        return r == 0 ? kVXEditDeleted : r == 1 ? kVXEditMarked : r == 2 ? kVXEditSuperseded | kVXEditMarked : 0u;
    };
    for (int i = 0; i < 5'000; ++i) {
        CVXPointObj p = CVXPointObj::Make(coord(), coord(), tool());
        if (rng() % 3 == 0)
            p.SetOrientFlags(rng() % 8);
        if (rng() % 20 == 0)
            p.SetRotationMilliDegrees(rng() % 360'000);
        // A few pads sit at or near the coordinate limit, where adding the reach of a large tool
        // puts the most strain on the arithmetic.
        if (rng() % 150 == 0)
            p.x0 = rng() % 2 ? kVXCoordLimit - int32_t(rng() % 100'000) : -kVXCoordLimit;
        p.SetEditCodeRaw(code());
        f.layer->AppendPoint(p);
        // Every round also adds a line record, and an arc takes two slots, so the line list holds
        // at least 5'000 slots as well. The purge loop below depends on that.
        const int32_t x = coord(), y = coord();
        if (rng() % 10 == 0) {
            CVXLineObj arc[2];
            CVXLineObj::MakeArc(x, y - 5'000, x, y + 5'000, x, y, rng() % 2, tool(), arc);
            arc[0].SetEditCodeRaw(code());
            f.layer->AppendArc(arc);
        } else if (rng() % 15 == 0) {
            f.layer->AppendLine(CVXLineObj::MakeTestPoint(x, y, tool()));
        } else {
            const int32_t x1 = rng() % 150 == 0 ? kVXCoordLimit : x + int32_t(rng() % 100'000) - 50'000;
            CVXLineObj o = CVXLineObj::MakeSegment(x, y, x1, y + int32_t(rng() % 100'000) - 50'000, tool());
            o.SetEditCodeRaw(code());
            f.layer->AppendLine(o);
        }
    }
    // At least 5'000 slots in each list mean that chunks 0 to 3 are full (4 * 1024 = 4'096), so
    // the random chunk and slot exist.
    for (int i = 0; i < 150; ++i) {
        (*f.layer->Points().GetChunk(int32_t(rng() % 4)))[int32_t(rng() % 1024)].x0 = kVXMarkerPurged;
        CVXLineObj& line = (*f.layer->Lines().GetChunk(int32_t(rng() % 4)))[int32_t(rng() % 1024)];
        // Only plain segments are purged. An arc spans two slots, and marking one of them alone
        // would break up the pair.
        if (!line.IsArcOrTestPoint() && !line.IsMarkerSlot())
            line.x0 = kVXMarkerPurged;
    }
    // The purges bypassed the layer, so every chunk is marked for its summary to be rebuilt before
    // a box walk uses it.
    for (int32_t c = 0; c < f.layer->Points().GetChunkCount(); ++c)
        f.layer->Points().MarkDirty(c);
    for (int32_t c = 0; c < f.layer->Lines().GetChunkCount(); ++c)
        f.layer->Lines().MarkDirty(c);
}
} // namespace

// Random boxes over layers in random order (every chunk cut by the box) holding every kind of
// record the bit sets set apart: tools of very different sizes and beyond the list, turned and
// rotated pads, arcs, test points, purged slots, objects at the coordinate limit. Forward and
// backward walks equal a test of every record.
TEST(DrawRef, RandomBoxWalksEqualBruteForce)
{
    Fixture f;
    std::mt19937 rng(29);
    FillMixedLayer(f, rng);
    const auto coord = [&] { return int32_t(rng() % 1'000'000); };

    std::vector<CVXRect> boxes = {
        {0, 0, 1'000'000, 1'000'000},
        {500'000, 0, 500'000, 1'000'000},                                    // zero width
        {-kVXIntMax, -kVXIntMax, kVXIntMax, kVXIntMax},                      // beyond the limit
        {kVXCoordLimit - 50'000, 0, kVXIntMax, 1'000'000},                   // at the limit
        {-kVXIntMax, 0, -kVXCoordLimit + 1, 1'000'000},
        {kVXCoordLimit + 1, kVXCoordLimit + 1, kVXIntMax, kVXIntMax},      // beyond every object
    };
    for (int i = 0; i < 30; ++i) {
        // Corners start up to 100'000 outside the area in which most objects lie, so some boxes
        // hang over its edge.
        const int32_t l = coord() - 100'000, t = coord() - 100'000;
        boxes.push_back({l, t, l + int32_t(rng() % 600'000), t + int32_t(rng() % 600'000)});
    }
    struct Masks {
        unsigned require, exclude;
    };
    for (const CVXRect& box : boxes) {
        // The first pair is the usual exclusion, the second needs a bit as well as the absence of
        // another, and the third tests no edit code at all, so deleted objects must come back too.
        for (const Masks m : {Masks{0, 3}, Masks{kVXEditMarked, kVXEditDeleted}, Masks{0, 0}}) {
            SCOPED_TRACE(testing::Message() << "box " << box.left << ", " << box.top << ", " << box.right << ", "
                                            << box.bottom << " require " << m.require << " exclude " << m.exclude);
            const auto pads = ScanAll(*f.layer, f.layer->Points(), 0, m.require, m.exclude, box);
            const auto lines = ScanAll(*f.layer, f.layer->Lines(), 1, m.require, m.exclude, box);
            CVXPointRef pad(f.layer, m.require, {}, m.exclude);
            pad.SetBoundBoxFilter(box);
            EXPECT_EQ(Walk(pad), pads);
            EXPECT_EQ(WalkBack(pad), pads);
            CVXLineRef line(f.layer, m.require, {}, m.exclude);
            line.SetBoundBoxFilter(box);
            EXPECT_EQ(Walk(line), lines);
            EXPECT_EQ(WalkBack(line), lines);
        }
    }

    // Set partway through a chunk onto the same slot of the next chunk, a walk goes on from
    // there, not from the bits of the chunk it left.
    const CVXRect half{0, 0, 500'000, 1'000'000};
    // An ASSERT that fails in here returns from the lambda only, not from the test, so the call
    // for lines still runs after a failure on pads.
    const auto jump = [&](auto& ref, const std::vector<uint32_t>& expected) {
        ref.SetBoundBoxFilter(half);
        ref.GoBeforeFirst();
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(ref.Next());
        // Keeping the slot number and changing only the chunk is the hard case: bits kept from the
        // old chunk would still look usable at that slot.
        ref.SetCurrent(ref.GetCurrentChunk() + 1, ref.GetCurrentSlot());
        const uint32_t from = ref.GetSerial();
        std::vector<uint32_t> rest;
        while (ref.Next())
            rest.push_back(ref.GetSerial());
        std::vector<uint32_t> want;
        // The record jumped to is left out, since Next moves past it. It need not pass the filter
        // itself; the comparison by serial works either way.
        for (uint32_t serial : expected)
            if (serial > from)
                want.push_back(serial);
        EXPECT_EQ(rest, want);
    };
    CVXPointRef pad(f.layer, 0, {}, 3);
    jump(pad, ScanAll(*f.layer, f.layer->Points(), 0, 0, 3, half));
    CVXLineRef line(f.layer, 0, {}, 3);
    jump(line, ScanAll(*f.layer, f.layer->Lines(), 1, 0, 3, half));
}

namespace {
// A random mix of steps forward and back, jumps onto any record (objects, purged slots, arc
// continuations) and deletions ahead through a second reference; after each, the reference
// stands where the brute-force list of the layer's state says.
template <class Ref, class Obj>
void CheckMixedMoves(CVXDataLayer* layer, const VXChunkList<Obj>& list, int kind, const CVXRect& box, bool filter,
                     std::mt19937& rng)
{
    Ref ref(layer, 0, {}, 3);
    if (filter)
        ref.SetBoundBoxFilter(box);
    Ref editor(layer);
    // The model of the walk: the serials that pass, in ascending order. It has to be rebuilt after
    // each deletion, or the model and the layer would drift apart.
    std::vector<uint32_t> expected = ScanAll(*layer, list, kind, 0, 3, box);
    // Held in 64 bits so that both ends lie outside the range of 32-bit serials. Comparing -1 with
    // a serial is then done in 64 bits, where it is below 0, so a search from before the first
    // finds the first object.
    constexpr int64_t kBeforeFirst = -1, kAfterLast = INT64_MAX;
    int64_t at = kBeforeFirst; // the serial the reference stands on
    for (int op = 0; op < 3000; ++op) {
        SCOPED_TRACE(testing::Message() << "operation " << op << " at " << at);
        // Out of twenty, twelve rolls step forward, three back, two jump, one rewinds and two
        // delete ahead, so the reference drifts forward while being disturbed.
        const unsigned r = rng() % 20;
        if (r < 12) {
            // The first passing serial above the position, which also works when the position is
            // not in the list. With 4 and 8 passing and the reference set on a purged slot 6, Next
            // must give 8 and Prev must give 4.
            const auto it = std::upper_bound(expected.begin(), expected.end(), at);
            // Once past the last object, Next goes on failing and the position stays there.
            const bool want = at != kAfterLast && it != expected.end();
            ASSERT_EQ(ref.Next(), want);
            at = want ? int64_t(*it) : kAfterLast;
        } else if (r < 15) {
            // The entry just before this one is the last passing serial below the position. From
            // after the last, the search ends at the end of the list, so Prev gives the final
            // object.
            const auto it = std::lower_bound(expected.begin(), expected.end(), at);
            const bool want = at != kBeforeFirst && it != expected.begin();
            ASSERT_EQ(ref.Prev(), want);
            at = want ? int64_t(*(it - 1)) : kBeforeFirst;
        } else if (r < 17) {
            const int32_t c = int32_t(rng() % uint32_t(list.GetChunkCount()));
            const int32_t s = int32_t(rng() % uint32_t(list.GetChunk(c)->GetCount()));
            ref.SetCurrent(c, s);
            at = list.Summary(c).serialBase + uint32_t(s);
        } else if (r < 18) {
            ref.GoBeforeFirst();
            at = kBeforeFirst;
        } else if (ref.HasCurrent()) {
            // One to five slots ahead in the same chunk, so the record under the reference is
            // never the one deleted, and bits already worked out for this chunk may go stale.
            editor.SetCurrent(ref.GetCurrentChunk(), ref.GetCurrentSlot() + 1 + int32_t(rng() % 5));
            if (editor.HasCurrent()) {
                editor.SetEditCodeBits(kVXEditDeleted);
                expected = ScanAll(*layer, list, kind, 0, 3, box);
            }
        }
        // At either end there is no record whose serial could be read.
        if (at != kBeforeFirst && at != kAfterLast) {
            ASSERT_EQ(ref.GetSerial(), uint32_t(at));
        }
    }
}
} // namespace

TEST(DrawRef, MixedMovesAndEditsFollowTheBruteForceList)
{
    Fixture f;
    std::mt19937 rng(41);
    FillMixedLayer(f, rng);
    const CVXRect half{0, 0, 500'000, 1'000'000};
    // ScanAll needs a box even when the reference has none; this one reaches past the coordinate
    // limit on all sides, so it rules nothing out.
    const CVXRect everywhere{-kVXIntMax, -kVXIntMax, kVXIntMax, kVXIntMax};
    // The second round works on the layer as the first left it, deletions included; the expected
    // list is scanned afresh at the start of each check.
    for (const bool filter : {true, false}) {
        SCOPED_TRACE(filter ? "half-board box" : "no box");
        const CVXRect& box = filter ? half : everywhere;
        CheckMixedMoves<CVXPointRef>(f.layer, f.layer->Points(), 0, box, filter, rng);
        CheckMixedMoves<CVXLineRef>(f.layer, f.layer->Lines(), 1, box, filter, rng);
    }
}

// The bit sets made four records at a time equal the record-by-record test, on records of
// random words (marker words and values at the box edges mixed in) and boxes with edges at
// and beyond the 32-bit range, and for chunks inside the box (the edit-code tests alone).
TEST(DrawRef, ChunkBitSetsEqualTheRecordTest)
{
    std::mt19937 rng(5);
    const int32_t edges[] = {INT32_MIN, INT32_MIN + 1, -1000, -1, 0, 1, 999, 1000, 1001, INT32_MAX - 1, INT32_MAX};
    const auto value = [&]() -> int32_t {
        switch (rng() % 4) {
        case 0:
            return edges[rng() % std::size(edges)];
        case 1:
            return int32_t(rng() % 3000) - 1500;
        case 2: {
            const int32_t markers[] = {kVXMarkerPurged, kVXMarkerArcContinuation, kVXMarkerArcOrTestPoint};
            return markers[rng() % 3];
        }
        default:
            return int32_t(rng());
        }
    };
    // Edges are passed as 64-bit values, some just outside the 32-bit range, to check that such a
    // box acts the same in both versions of the test.
    const int64_t bounds[] = {INT64_MIN, int64_t(INT32_MIN) - 5, INT32_MIN, -1000, 0, 1000, INT32_MAX,
                              int64_t(INT32_MAX) + 5, INT64_MAX};
    const auto bound = [&] { return rng() % 3 == 0 ? bounds[rng() % std::size(bounds)] : int64_t(value()); };
    for (int round = 0; round < 200; ++round) {
        std::vector<CVXPointObj> points(1024);
        std::vector<CVXLineObj> lines(1024);
        for (int i = 0; i < 1024; ++i) {
            int32_t w[6];
            for (int32_t& v : w)
                v = rng() % 2 ? value() : int32_t(rng());
            // The words are copied in as raw bytes, so the records can hold combinations that the
            // Make functions would not build. Both versions must still agree on them.
            std::memcpy(&points[size_t(i)], w, sizeof w);
            for (int32_t& v : w)
                v = rng() % 2 ? value() : int32_t(rng());
            // INT32_MAX less INT32_MIN does not fit in 32 bits, so a version that takes
            // differences in 32 bits would give itself away here.
            if (rng() % 16 == 0) { // a segment across the whole range
                w[2] = INT32_MIN;
                w[3] = INT32_MAX;
                w[4] = INT32_MAX;
                w[5] = INT32_MIN;
            }
            std::memcpy(&lines[size_t(i)], w, sizeof w);
        }
        VXChunkBitsQuery q;
        q.exclude = rng() % 2 ? 0 : unsigned(rng() % 0x10000);
        q.require = rng() % 2 ? 0 : unsigned(rng() % 0x10000);
        q.sure = VXBoxBits32::From(bound(), bound(), bound(), bound());
        q.loose = VXBoxBits32::From(bound(), bound(), bound(), bound());
        q.inside = rng() % 4 == 0;
        // The first four rounds use 0 to 3 records, fewer than one group of four. Later rounds
        // range from 0 to a full 1024, which leaves remainders of every size possible.
        const int32_t count = round < 4 ? int32_t(round) : int32_t(rng() % 1025);
        // The type of the first argument carries the choice between lines and points, because the
        // functions tested need it as a template argument at compile time.
        const auto check = [&](auto lines, const auto& records) {
            constexpr bool kLines = decltype(lines)::value;
            // 16 words of 64 bits make one bit for each of 1024 slots; slot 70, for instance, is
            // bit 6 of word 1. The arrays start out uninitialised.
            uint64_t accept[16], band[16], full[16];
            vxdrawbits::ChunkBits<kLines>(records.data(), count, q, 16, accept, band, full);
            // Runs over all 1024 slots, not just count, so the bits past the last record must have
            // been cleared as well.
            for (int32_t i = 0; i < 1024; ++i) {
                const unsigned want = i < count ? vxdrawbits::RecordBits<kLines>(records[size_t(i)], q) : 0;
                // Packs the three sets into the layout RecordBits returns: accept in bit 0, band
                // in bit 1, full in bit 2.
                const unsigned got = unsigned(accept[i / 64] >> (i % 64) & 1) |
                                     unsigned(band[i / 64] >> (i % 64) & 1) << 1 |
                                     unsigned(full[i / 64] >> (i % 64) & 1) << 2;
                ASSERT_EQ(got, want) << "round " << round << " slot " << i << (kLines ? " lines" : " points");
            }
        };
        check(std::false_type{}, points);
        check(std::true_type{}, lines);
    }
}

// Box walks through a chunk's cell index (its grid step here is about 10 um, so every box edge
// below falls inside a step): objects on a box edge, boxes between two objects, zero-width,
// point and inverted boxes, turned pads and test points the index leaves to their records, and
// walks whose edit-code test the index cannot answer. Each also equals the brute-force list.
TEST(DrawRef, BoxWalkCasesThroughTheCellIndex)
{
    Fixture f;
    // Objects 4, 5 and 6 share one position, so only their edit codes or their shape can tell them
    // apart.
    const CVXPoint at[] = {{0, 0},           {100'000, 50'000},     {100'200, 50'000}, {2'550'000, 2'550'000},
                           {1'000'000, 1'000'000}, {1'000'000, 1'000'000}, {1'000'000, 1'000'000}};
    for (int i = 0; i < 7; ++i) {
        CVXPointObj p = CVXPointObj::Make(at[i].x, at[i].y, 0); // round 100 nm: 50 either side
        // 20 long with a reach of 50, so it extends 60 either side in x but 50 in y. That is why
        // the table can separate a pad from the segment at the same place.
        CVXLineObj l = CVXLineObj::MakeSegment(at[i].x - 10, at[i].y, at[i].x + 10, at[i].y, 0);
        const unsigned code = i == 4 ? kVXEditDeleted : i == 5 ? kVXEditMarked : 0;
        p.SetEditCodeRaw(code);
        l.SetEditCodeRaw(code);
        if (i == 6) {
            p.SetRotationMilliDegrees(45'000); // reaches 71 either side
            l = CVXLineObj::MakeTestPoint(at[i].x, at[i].y, 0);
        }
        f.layer->AppendPoint(p);
        f.layer->AppendLine(l);
    }
    struct Case {
        const char* name;
        CVXRect box;
        unsigned require, exclude;
        std::vector<uint32_t> pads, lines;
    };
    // For the box from 100'051 to 100'149, pad 1 ends at 100'050 and pad 2 starts at 100'150, so
    // neither meets it, while segment 1 ends at 100'060 and segment 2 starts at 100'140. For the
    // box from 1'000'060, the turned pad reaches 1'000'071; the segments there get to 1'000'060 in
    // x but only 1'000'050 in y.
    std::vector<Case> cases = {
        {"zero width on pad 1's right edge", {100'050, 0, 100'050, 60'000}, 0, 3, {1}, {1}},
        {"between pads 1 and 2: only the segments reach in", {100'051, 0, 100'149, 60'000}, 0, 3, {}, {1, 2}},
        {"a point on object 2's corner", {100'150, 50'050, 100'150, 50'050}, 0, 3, {2}, {2}},
        {"inverted", {2'000'000, 0, 0, 2'000'000}, 0, 3, {}, {}},
        {"everything", {-kVXIntMax, -kVXIntMax, kVXIntMax, kVXIntMax}, 0, 3, {0, 1, 2, 3, 5, 6}, {0, 1, 2, 3, 5, 6}},
        {"only the turned pad reaches", {1'000'060, 1'000'060, 1'100'000, 1'100'000}, 0, 3, {6}, {}},
        {"beyond every object", {3'000'000, 3'000'000, 4'000'000, 4'000'000}, 0, 3, {}, {}},
        {"no edit-code test", {0, 0, 2'000'000, 2'000'000}, 0, 0, {0, 1, 2, 4, 5, 6}, {0, 1, 2, 4, 5, 6}},
        {"marked only", {0, 0, 2'000'000, 2'000'000}, kVXEditMarked, 0, {5}, {5}},
        {"marked ones out", {0, 0, 2'000'000, 2'000'000}, 0, kVXEditMarked | 3, {0, 1, 2, 6}, {0, 1, 2, 6}},
    };
    const auto check = [&](const char* when) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << when << ": " << c.name);
            CVXPointRef pad(f.layer, c.require, {}, c.exclude);
            pad.SetBoundBoxFilter(c.box);
            CVXLineRef line(f.layer, c.require, {}, c.exclude);
            line.SetBoundBoxFilter(c.box);
            EXPECT_EQ(Walk(pad), c.pads);
            EXPECT_EQ(WalkBack(pad), c.pads);
            EXPECT_EQ(Walk(line), c.lines);
            EXPECT_EQ(WalkBack(line), c.lines);
            // Holds the table itself against the record-by-record test, so a slip in the expected
            // values is not mistaken for an error in the walk.
            EXPECT_EQ(ScanAll(*f.layer, f.layer->Points(), 0, c.require, c.exclude, c.box), c.pads);
            EXPECT_EQ(ScanAll(*f.layer, f.layer->Lines(), 1, c.require, c.exclude, c.box), c.lines);
        }
    };
    check("fresh");
    ASSERT_EQ(f.layer->Points().GetChunk(0)->Cells().count, 7);
    ASSERT_EQ(f.layer->Lines().GetChunk(0)->Cells().count, 7);

    // Marking moves objects 1 and 5 between the marked and unmarked sets without making the
    // summaries stale (as marking does): the walks that test the mark bits read the records.
    for (const int s : {1, 5}) {
        // Swaps the roles: object 1 becomes marked and object 5 unmarked.
        const unsigned code = s == 1 ? kVXEditMarked : 0;
        (*f.layer->Points().GetChunk(0))[s].SetEditCodeRaw(code);
        (*f.layer->Lines().GetChunk(0))[s].SetEditCodeRaw(code);
    }
    // Reported with chunk -1 and nothing but mark bits, the change leaves the summary clean. The
    // assertion below pins that down, since a rebuilt summary would make the second round prove
    // nothing.
    f.layer->NoteRecordChanged(0, -1, kVXEditMarkBits);
    f.layer->NoteRecordChanged(1, -1, kVXEditMarkBits);
    ASSERT_FALSE(f.layer->Points().Summary(0).dirty);
    // Only rows that test the mark bit change. With marked ones out, object 1 now drops out and 5
    // comes in, while 4 stays out as deleted, giving 0, 2, 5 and 6.
    for (Case& c : cases) {
        if (c.require == kVXEditMarked)
            c.pads = c.lines = {1};
        else if (c.exclude & kVXEditMarked)
            c.pads = c.lines = {0, 2, 5, 6};
    }
    check("after marking");

    // A deletion through a reference makes the chunk's summary and cells stale; the next walk
    // with a box brings both up to date.
    CVXPointRef editor(f.layer);
    editor.SetCurrent(0, 0);
    editor.SetEditCodeBits(kVXEditDeleted);
    CVXPointRef pad(f.layer, 0, {}, 3);
    // Pad 0 at the origin was the only one within reach of this box, so with it deleted the walk
    // must come back empty.
    pad.SetBoundBoxFilter({-10, -10, 10, 10});
    EXPECT_TRUE(Walk(pad).empty());
}

TEST(DrawRef, BoxWalksOverAnEmptyLayer)
{
    Fixture f;
    // The second box would contain any chunk there was, so both the ordinary route and the one for
    // chunks wholly inside are tried with no chunk to work on.
    for (const CVXRect& box : {CVXRect{0, 0, 10, 10}, CVXRect{-kVXIntMax, -kVXIntMax, kVXIntMax, kVXIntMax}}) {
        CVXPointRef pad(f.layer, 0, {}, 3);
        pad.SetBoundBoxFilter(box);
        CVXLineRef line(f.layer, 0, {}, 3);
        line.SetBoundBoxFilter(box);
        EXPECT_TRUE(Walk(pad).empty());
        EXPECT_TRUE(Walk(line).empty());
        // The walk has left the reference past the end; stepping back from there must fail too, as
        // there is no last object to land on.
        EXPECT_FALSE(pad.Prev());
    }
}
