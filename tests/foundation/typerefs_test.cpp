/*
 * Checks the typed references that walk the points and lines of a data layer. The expected result
 * comes from a plain scan over the layer's chunks that applies the same filter to one record after
 * another; both sides are reduced to lists of serial numbers and compared. Further tests place a
 * reference on a given object, walk on from there, and look up the typed tool behind the current
 * object. The jobs come from MakeObjectsJob.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/vxtyperefs.h"
#include "layerwalk_testjob.h"

using layerwalk::kBoardSize;
using layerwalk::MakeObjectsJob;
using layerwalk::ObjectsRecipe;

namespace {

// One filter chain, read by both the scan and the references. The defaults let everything through:
// no required or excluded edit bits, hidden tools included, any plating, any net, no box.
struct Filter {
    unsigned require = 0;
    unsigned exclude = 0;
    int includeHidden = 1;
    // 0 takes both, 1 plated only, 2 unplated only.
    int plating = 0;
    bool net = false;
    int netA = 0, netB = 0;
    int boxes = 0; // 0 none, 1 box, 2 box and box2 accumulated
    CVXRect box{};
    CVXRect box2{};
};

CVXRect Grown(CVXRect r)
{
    // A box without width or height is enlarged by one unit on its right and bottom sides, both of
    // them even if only one was flat. A box from x 5,000,000 to 5,000,000 becomes one unit wide,
    // so it can still hit objects.
    if (r.right <= r.left || r.bottom <= r.top) {
        r.right = WrapAdd(r.right, 1);
        r.bottom = WrapAdd(r.bottom, 1);
    }
    return r;
}

// Every object of the layer's list, tested one by one.
template <class Obj>
std::vector<uint32_t> BruteForce(const CVXDataLayer& layer, const VXChunkList<Obj>& list, int kind, const Filter& f)
{
    // Two boxes end up as a single rectangle, so objects lying between them may pass as well. Each
    // box is enlarged before the merge, not after it.
    CVXRect rect = Grown(f.box);
    if (f.boxes == 2)
        rect.Include(Grown(f.box2));
    const CVXToolList* tools = layer.GetToolList();
    std::vector<uint32_t> out;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c)
        for (int32_t s = 0; s < list.GetChunk(c)->GetCount(); ++s) {
            const Obj& o = (*list.GetChunk(c))[s];
            // Marker slots are not objects, but they still take up a place in the serial numbering
            // below.
            if (o.IsMarkerSlot())
                continue;
            const unsigned code = o.GetEditCode();
            // An excluded bit drops the object even if a required one is set. Of the required bits
            // one is enough, and a require of 0 demands nothing.
            if ((f.exclude & code) || (f.require && !(f.require & code)))
                continue;
            const auto& sums = tools->GetSummaries();
            // The cast turns a negative tool number into a huge one, so a single comparison covers
            // both ends of the range. A number without a summary counts as visible and unplated:
            // it passes plating 0 and 2 and fails 1.
            const size_t tool = size_t(o.GetToolNumber());
            const VXToolSummary sum = tool < sums.size() ? sums[tool] : VXToolSummary{false, false};
            if (!f.includeHidden && sum.hidden)
                continue;
            if (f.plating && sum.plated != (f.plating == 1))
                continue;
            if (f.net && o.GetNetCode() != f.netA && o.GetNetCode() != f.netB)
                continue;
            if (f.boxes && !layer.ObjectExtents(kind, c, s).Intersects(rect))
                continue;
            // The serial is the chunk's base plus the slot, so it does not depend on the filter
            // and stays comparable between walks.
            out.push_back(list.Summary(c).serialBase + uint32_t(s));
        }
    return out;
}

// Sets only the filters that the constructors do not take; edit bits, hidden tools and plating are
// passed there. Pad, hole and part references all bind to this one point type.
void Apply(CVXPointOrLineRef<CVXPointChunk, CVXPointObj, 0>& ref, const Filter& f)
{
    if (f.net)
        ref.SetNetCodePairFilter(f.netA, f.netB);
    if (f.boxes >= 1)
        ref.SetBoundBoxFilter(f.box);
    // The true adds this box to the one already set, so the first box has to be set before it.
    if (f.boxes == 2)
        ref.SetBoundBoxFilter(f.box2, true);
}

// Rewinds first, so the result does not depend on where the reference stood. Afterwards the
// reference is past its last object.
template <class Ref>
std::vector<uint32_t> Forward(Ref& ref)
{
    std::vector<uint32_t> out;
    ref.GoBeforeFirst();
    while (ref.Next())
        out.push_back(ref.GetSerial());
    return out;
}

template <class Ref>
std::vector<uint32_t> Backward(Ref& ref)
{
    std::vector<uint32_t> out;
    ref.GoAfterLast();
    // Inserting at the front turns the backward walk into ascending order, so both directions can
    // be compared with the same expected list.
    while (ref.Prev())
        out.insert(out.begin(), ref.GetSerial());
    return out;
}

constexpr int32_t kMm = 1'000'000;

} // namespace

// Pads, holes and parts, with random deletions (purged slots and objects deleted by an edit),
// marks, hidden tools, plating and nets, in random and in spatial order: the walk of every
// filter chain equals a scan of every record.
TEST(TypedRefs, PointWalksEqualBruteForce)
{
    struct Case {
        const char* what;
        Filter f;
    };
    const Case cases[] = {
        {"no filter", {}},
        {"exclude deleted and superseded", {.exclude = 3}},
        {"marked only", {.require = kVXEditMarked, .exclude = 3}},
        {"hidden tools left out", {.includeHidden = 0}},
        {"plated only", {.plating = 1}},
        {"unplated only", {.exclude = 3, .plating = 2}},
        {"net pair", {.net = true, .netA = 1, .netB = 3}},
        {"net pair with no net", {.exclude = 3, .net = true, .netA = 0, .netB = 2}},
        {"box", {.boxes = 1, .box = {2 * kMm, 3 * kMm, 6 * kMm, 5 * kMm}}},
        {"box of zero width", {.boxes = 1, .box = {5 * kMm, 0, 5 * kMm, kBoardSize}}},
        {"box outside the board", {.boxes = 1, .box = {-9 * kMm, -9 * kMm, -8 * kMm, -8 * kMm}}},
        {"box around the board", {.boxes = 1, .box = {-kMm, -kMm, 11 * kMm, 11 * kMm}}},
        {"two boxes accumulated",
         {.boxes = 2, .box = {0, 0, 2 * kMm, 2 * kMm}, .box2 = {8 * kMm, 8 * kMm, 9 * kMm, 10 * kMm}}},
        {"everything at once",
         {.require = kVXEditMarked, .exclude = 3, .includeHidden = 0, .net = true, .netA = 2, .netB = 3, .boxes = 1,
          .box = {kMm, kMm, 7 * kMm, 7 * kMm}}},
    };
    // The whole table runs on both layouts, since a shortcut that skips objects by area could work
    // on one order and fail on the other.
    for (bool spatial : {false, true}) {
        ObjectsRecipe recipe;
        recipe.spatialOrder = spatial;
        auto job = MakeObjectsJob(recipe);
        CVXDataLayer* pads = job->GetNthDataLayer(0);
        CVXDataLayer* holes = job->GetNthDataLayer(1);
        CVXDataLayer* parts = job->GetNthDataLayer(2);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (spatial ? ", spatial order" : ", random order"));
            const Filter& f = c.f;
            // The references are built anew for each case, so no filter carries over from the case
            // before.
            CVXAperturePadRef pad(pads, f.require, {}, f.exclude, f.includeHidden, f.plating);
            CVXHoleRef hole(holes, f.require, {}, f.exclude, f.includeHidden, f.plating);
            CVXPartRef part(parts, f.require, {}, f.exclude, f.includeHidden, f.plating);
            Apply(pad, f);
            Apply(hole, f);
            Apply(part, f);
            const auto padsExpected = BruteForce(*pads, pads->Points(), 0, f);
            const auto holesExpected = BruteForce(*holes, holes->Points(), 0, f);
            EXPECT_EQ(Forward(pad), padsExpected);
            EXPECT_EQ(Backward(pad), padsExpected);
            EXPECT_EQ(Forward(hole), holesExpected);
            EXPECT_EQ(Backward(hole), holesExpected);
            EXPECT_EQ(Forward(part), BruteForce(*parts, parts->Points(), 0, f));
        }
    }
}

TEST(TypedRefs, TraceRefStandsOnItsObjectAndWalksOnFromThere)
{
    auto job = MakeObjectsJob({});
    CVXDataLayer* layer = job->GetNthDataLayer(0);
    const auto all = BruteForce(*layer, layer->Lines(), 1, {});
    // Makes sure that there are objects beyond index 1500, or the rest of the walk would prove
    // nothing.
    ASSERT_GT(all.size(), 2000u);

    // Start on the 1500th object: the reference stands on it, Next goes on to the rest.
    CVXLineRef walker(layer);
    // Runs 1501 times, because the first Next lands on index 0; the walker ends on index 1500.
    for (int i = 0; i <= 1500; ++i)
        ASSERT_TRUE(walker.Next());
    // Takes the address of the record itself, which is how the new reference finds its place in
    // the layer.
    CVXTraceRef trace(&walker.GetRecord(), layer, 1);
    ASSERT_TRUE(trace.HasCurrent());
    EXPECT_EQ(trace.GetSerial(), all[1500]);
    EXPECT_EQ(trace.GetPlacement(), layer->GetNthStepAndRepeat(0));
    std::vector<uint32_t> rest;
    while (trace.Next())
        rest.push_back(trace.GetSerial());
    // The object it started on is not returned again: the first Next gives index 1501.
    EXPECT_EQ(rest, std::vector<uint32_t>(all.begin() + 1501, all.end()));
    EXPECT_FALSE(trace.Next());

    // GoBeforeFirst restarts the walk; a box filter applies as on any reference.
    const Filter box{.boxes = 1, .box = {3 * kMm, 3 * kMm, 4 * kMm, 8 * kMm}};
    // Set while the walk is at its end; Forward rewinds before it collects.
    trace.SetBoundBoxFilter(box.box);
    EXPECT_EQ(Forward(trace), BruteForce(*layer, layer->Lines(), 1, box));

    // An object from elsewhere leaves the reference before the first.
    CVXLineObj stranger = CVXLineObj::MakeSegment(0, 0, 1, 1, 0);
    CVXTraceRef lost(&stranger, layer, 1);
    EXPECT_FALSE(lost.HasCurrent());
    // Without a current object the reference is still usable, and a walk gives the complete list.
    EXPECT_EQ(Forward(lost), all);
    CVXTraceRef none(nullptr, layer, 1);
    EXPECT_FALSE(none.HasCurrent());
}

TEST(TypedRefs, TypedToolsAndLists)
{
    auto job = MakeObjectsJob({});
    CVXDataLayer* pads = job->GetNthDataLayer(0);
    CVXDataLayer* holes = job->GetNthDataLayer(1);
    CVXDataLayer* parts = job->GetNthDataLayer(2);

    CVXHoleRef hole(holes);
    ASSERT_TRUE(hole.Next());
    ASSERT_EQ(hole.GetToolList(), job->GetDrillRack(0));
    const CVXDrill* drill = hole.GetTool();
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->GetIndex(), hole.GetToolNumber());

    CVXPartRef part(parts);
    ASSERT_TRUE(part.Next());
    ASSERT_NE(part.GetTool(), nullptr);
    // Component names count from 1 and tool numbers from 0, so tool 0 belongs to C1.
    EXPECT_EQ(part.GetTool()->componentId, QStringLiteral("C%1").arg(part.GetToolNumber() + 1));
    EXPECT_TRUE(part.GetIsPart());

    // A reference over a layer of another kind of list has no typed list or tool.
    CVXAperturePadRef padOnDrills(holes);
    // Walking needs no matching list. Only the typed accessors return null, so callers have to
    // check them.
    ASSERT_TRUE(padOnDrills.Next());
    EXPECT_EQ(padOnDrills.GetToolList(), nullptr);
    EXPECT_EQ(padOnDrills.GetTool(), nullptr);
    CVXLineRef line(pads);
    ASSERT_TRUE(line.Next());
    // The same line on the same layer gives no tool through a rout reference, but does through the
    // trace reference below.
    CVXRoutRef routOnApertures(&line.GetRecord(), pads, 1);
    EXPECT_EQ(routOnApertures.GetTool(), nullptr);
    CVXTraceRef trace(&line.GetRecord(), pads, 1);
    ASSERT_NE(trace.GetTool(), nullptr);
    EXPECT_EQ(trace.GetTool()->GetIndex(), line.GetToolNumber());

    // Set on a given pad, as the query and the object pages do; a clone keeps the place.
    CVXAperturePadRef pad(pads);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(pad.Next());
    CVXAperturePadRef other(pads);
    ASSERT_TRUE(other.SetCurrentObject(&pad.GetRecord()));
    EXPECT_EQ(other.GetSerial(), pad.GetSerial());
    const std::unique_ptr<CVXDrawRef> clone = other.Clone();
    // The clone comes back as a base pointer, so the cast checks that it kept its actual type.
    EXPECT_NE(dynamic_cast<CVXAperturePadRef*>(clone.get()), nullptr);
    EXPECT_EQ(clone->GetSerial(), pad.GetSerial());
    // The record belongs to another layer. The failed call also gives up the place held before, so
    // the reference has no current object afterwards.
    EXPECT_FALSE(other.SetCurrentObject(&hole.GetRecord()));
    EXPECT_FALSE(other.HasCurrent());
}
