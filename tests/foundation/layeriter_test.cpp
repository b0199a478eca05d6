/*
 * These tests build small jobs from recipes, walk them with the data-layer and physical-layer
 * iterators, and compare the order of visits as text. The recipe functions fix which slots hold
 * data, which are hidden and which physical layers they lie on; MakeJob turns a recipe into a job,
 * and the two Walk helpers turn an iteration into a string such as "0,2,4" or "P1:7,0,4 P0:3,2".
 * Iterators read the job's last used slot as they go, and walks over used physical layers also
 * write to the job, so each test builds its own. A walk leaves its iterator at the end, so another
 * walk needs Restart or Reset first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/vxlayeriter.h"
#include "vxdb/vxprompter.h"
#include "layerwalk_testjob.h"

using layerwalk::DataLayerRecipe;
using layerwalk::JobRecipe;
using layerwalk::Layer;
using layerwalk::MakeJob;

namespace {

// The comma goes in front of each number but the first, so no numbers give an empty string, which
// is how a walk that visits nothing appears in the tables.
std::string Join(const std::vector<int>& v)
{
    std::string s;
    for (int i : v)
        s += (s.empty() ? "" : ",") + std::to_string(i);
    return s;
}

// Both ends are included and the direction follows from their order: Range(0, 3) gives "0,1,2,3"
// and Range(255, 0) counts down. Equal ends give one number.
std::string Range(int from, int to)
{
    std::vector<int> v;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        v.push_back(i);
    return Join(v);
}

// This overload is preferred to the template below for a plain CVXDataLayerIterator, which has no
// inner level to walk. The iterator goes by reference, so callers can inspect its end position
// afterwards.
std::string Walk(CVXDataLayerIterator& it)
{
    std::vector<int> visited;
    while (it.Next())
        visited.push_back(it.GetCurrentIndex());
    return Join(visited);
}

// "P<physical layer>:<data-layer visited>" per step, steps separated by blanks.
template <class It>
std::string Walk(It& it)
{
    // A step is written even if its inner loop yields nothing, so a physical layer visited without
    // data layers shows as "P2:" and differs from one that was skipped.
    std::string s;
    while (it.Next()) {
        std::vector<int> visited;
        while (it.NextDataLayer())
            visited.push_back(it.GetCurrentDataLayer());
        s += (s.empty() ? "P" : " P") + std::to_string(it.GetCurrentPhysicalLayer()) + ":" + Join(visited);
    }
    return s;
}

// Slots 0 (on P1, editable), 2 (on P1, view-only), 3 (a name only), 4 (on P2, hidden).
JobRecipe RecipeA()
{
    // Slot 3 gets zero points: its name raises the last used slot if it comes last, but a
    // used-only walk passes it by. The fourth argument of Layer is the view state and the fifth
    // the number of objects.
    JobRecipe s;
    s.namedPhys = {1, 2};
    s.layers = {Layer(0, 0, {1}, 2, 3), Layer(2, 0, {1}, 1, 2), Layer(3, 0, {}, 2, 0, "Name only"),
                Layer(4, 0, {2}, 0, 1)};
    return s;
}

// The edge visited 0 and 255.
JobRecipe RecipeB()
{
    // Slot 255 is the highest one, so walks over this job reach both limits of the slot range.
    JobRecipe s;
    s.namedPhys = {1};
    s.layers = {Layer(0, 0, {1}), Layer(255, 0, {1})};
    return s;
}

// Image layers 0, 1, 7 (7 on P1 and P2), 5 on no physical layer, 6 hidden; drill layers 2
// (through), 3 (P0 and P2), 4 (blind, P1-P2).
JobRecipe RecipePhys()
{
    // The tool list decides the sort of layer: numbers from 128 make slots 2, 3 and 4 drill
    // layers. Slot 3 lies on P0 and P2, which tests that it is reported under P0 alone.
    JobRecipe s;
    s.namedPhys = {1, 2};
    s.layers = {Layer(0, 0, {1}),       Layer(1, 1, {2}), Layer(2, 128, {0}),  Layer(3, 129, {0, 2}),
                Layer(4, 130, {1, 2}), Layer(5, 2, {}),  Layer(6, 3, {2}, 0), Layer(7, 4, {1, 2})};
    return s;
}

} // namespace

TEST(DataLayerIterator, VisitOrders)
{
    auto a = MakeJob(RecipeA());
    auto b = MakeJob(RecipeB());
    auto empty = MakeJob({});
    ASSERT_EQ(a->GetLastUsedDataLayer(), 4);
    ASSERT_EQ(b->GetLastUsedDataLayer(), 255);
    // Slot 4 is the hidden one in RecipeA. The blank slots stay in, because without used only a
    // kind filter drops just what is hidden.
    std::string allButHidden = Range(0, 3) + "," + Range(5, 255);
    struct Case {
        const char* what;
        CVXJob* job;
        bool reverse;
        unsigned kind;
        bool usedOnly;
        int phys;
        const char* group;
        std::string expected;
    };
    // Kind 0 applies no view-state filter, 1 takes view-only layers, 2 editable ones and 3 both.
    // Names in a group count from one, so "L1,L5" means slots 0 and 4. The filters combine: "L256"
    // with physical layer 1 still finds slot 255, which lies there.
    const Case cases[] = {
        {"used, forward", a.get(), false, 0, true, -1, nullptr, "0,2,4"},
        {"used, reverse", a.get(), true, 0, true, -1, nullptr, "4,2,0"},
        {"kind 3 leaves out the hidden layer", a.get(), false, 3, true, -1, nullptr, "0,2"},
        {"kind 1: view-only", a.get(), false, 1, true, -1, nullptr, "2"},
        {"kind 2: editable", a.get(), false, 2, true, -1, nullptr, "0"},
        {"physical layer 1", a.get(), false, 0, true, 1, nullptr, "0,2"},
        {"physical layer 2, reverse", a.get(), true, 0, true, 2, nullptr, "4"},
        {"physical layer 128 is no filter", a.get(), false, 0, true, 128, nullptr, "0,2,4"},
        {"a negative physical layer is no filter", a.get(), false, 0, true, -7, nullptr, "0,2,4"},
        {"group", a.get(), false, 0, true, -1, "L1,L5", "0,4"},
        {"group, reverse", a.get(), true, 0, false, -1, "L1,L5", "4,0"},
        {"group selecting nothing", a.get(), false, 0, false, -1, "NONE", ""},
        {"group with a syntax error", a.get(), false, 0, false, -1, "L(", ""},
        {"all visited, forward", a.get(), false, 0, false, -1, nullptr, Range(0, 255)},
        {"all visited, reverse", a.get(), true, 0, false, -1, nullptr, Range(255, 0)},
        {"all visited, kind 3", a.get(), false, 3, false, -1, nullptr, allButHidden},
        {"edge visited, forward", b.get(), false, 0, true, -1, nullptr, "0,255"},
        {"edge visited, reverse", b.get(), true, 0, true, -1, nullptr, "255,0"},
        {"slot 255 by group", b.get(), true, 0, false, 1, "L256", "255"},
        {"slot 0 by group", b.get(), true, 0, true, -1, "L1", "0"},
        {"empty job, forward", empty.get(), false, 0, true, -1, nullptr, ""},
        {"empty job, reverse", empty.get(), true, 0, true, -1, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The group is built for each case but passed on only where the case has a text. A null
        // group means no filter, whereas a group that selects nothing, or has a syntax error, ends
        // the walk at once.
        const CVXLayerGroup group(QString::fromLatin1(c.group ? c.group : ""), 2, 2);
        CVXDataLayerIterator it(c.job, c.reverse, c.kind, c.usedOnly, c.phys, c.group ? &group : nullptr);
        EXPECT_EQ(Walk(it), c.expected);
        // At the end it stays there.
        EXPECT_FALSE(it.Next());
        EXPECT_EQ(it.GetCurrentIndex(), it.GetEndIndex());
    }
}

TEST(DataLayerIterator, StartAndEndPositions)
{
    // The start lies one step before the first candidate and the end one step after the last. With
    // last used slot 4, a forward walk runs from -1 to 5 and a reverse one from 5 to -1; without
    // used only, 256 takes the place of 5.
    auto a = MakeJob(RecipeA());
    auto b = MakeJob(RecipeB());
    auto empty = MakeJob({});
    struct Case {
        CVXJob* job;
        bool reverse, usedOnly;
        int start, end;
    };
    const Case cases[] = {
        {a.get(), false, true, -1, 5},   {a.get(), true, true, 5, -1},   {a.get(), false, false, -1, 256},
        {a.get(), true, false, 256, -1}, {b.get(), false, true, -1, 256}, {b.get(), true, true, 256, -1},
        {empty.get(), false, true, -1, 0}, {empty.get(), true, true, 0, -1},
    };
    for (const Case& c : cases) {
        CVXDataLayerIterator it(c.job, c.reverse, 0, c.usedOnly);
        EXPECT_EQ(it.GetStartIndex(), c.start) << c.reverse << c.usedOnly;
        EXPECT_EQ(it.GetEndIndex(), c.end) << c.reverse << c.usedOnly;
        // Until the first Next the current index is the start position and not a slot, so it must
        // not be used to fetch a layer.
        EXPECT_EQ(it.GetCurrentIndex(), c.start);
    }
}

TEST(DataLayerIterator, LayerListAndPhysicalFilterCanChange)
{
    auto a = MakeJob(RecipeA());
    CVXDataLayerIterator it(a.get(), false, 0, true);
    const CVXLayerGroup bad(QStringLiteral("L("), 2, 2);
    // SetLayerList returns how many slots the text selects, -1 for a syntax error and 256 when a
    // null list lifts the filter.
    EXPECT_EQ(it.SetLayerList(&bad), -1);
    EXPECT_EQ(Walk(it), "");
    const CVXLayerGroup two(QStringLiteral("L1-L2, L5"), 2, 2);
    EXPECT_EQ(it.SetLayerList(&two), 3); // slot 1 is named by the text though it is blank
    // The walk above ran to its end, and a new list does not move the position back. Slot 1 is
    // selected but blank, so the used-only walk gives 0 and 4.
    it.Restart();
    EXPECT_EQ(Walk(it), "0,4");
    EXPECT_EQ(it.SetLayerList(nullptr), 256);
    it.SetPhysicalLayer(2);
    it.Restart();
    EXPECT_EQ(Walk(it), "4");
    // A number outside the physical layers is stored as -1, the value for no filter.
    it.SetPhysicalLayer(200);
    EXPECT_EQ(it.GetPhysicalLayer(), -1);
}

TEST(DataLayerIterator, EndFollowsTheJobDuringAWalk)
{
    // The end is not fixed when the iterator is built. After two steps the position is 2; lowering
    // the last used slot to 0 makes the end 1, and the next step moves back to it instead of going
    // on to slot 4.
    auto a = MakeJob(RecipeA());
    CVXDataLayerIterator it(a.get(), false, 0, true);
    ASSERT_TRUE(it.Next());
    ASSERT_TRUE(it.Next());
    EXPECT_EQ(it.GetCurrentIndex(), 2);
    // The last used slot comes down below the position: the walk ends there, at the new end.
    a->SetLastUsedDataLayer(0);
    EXPECT_FALSE(it.Next());
    EXPECT_EQ(it.GetCurrentIndex(), 1);
}

TEST(PhysicalLayerIterator, VisitOrders)
{
    // The order is the unassigned pass (-1), then the numbered layers up or down, then P0, which
    // stays last in reverse too. Within a physical layer, image layers come first from the highest
    // slot down, then drill layers: P2 gives 7, 6, 1 and then 4.
    auto j = MakeJob(RecipePhys());
    ASSERT_EQ(j->GetLastUsedPhysicalLayer(), 2);
    // Without used only every physical slot is visited; the empty ones yield nothing.
    std::string allForward = "P1:7,0,4 P2:7,6,1,4";
    std::string allReverse;
    for (int p = 3; p <= 127; ++p)
        allForward += " P" + std::to_string(p) + ":";
    for (int p = 127; p >= 3; --p)
        allReverse += "P" + std::to_string(p) + ": ";
    allForward += " P0:3,2";
    allReverse += "P2:7,6,1,4 P1:7,0,4 P0:3,2";
    struct Case {
        const char* what;
        bool reverse;
        unsigned kind;
        bool usedOnly;
        bool unassigned;
        const char* group;
        std::string expected;
    };
    // With "L1,L4" P2 is visited because slot 3 lies on it, yet stays empty because that slot is
    // yielded under P0. With "L6" the group brings in the unassigned pass although the case turns
    // it off.
    const Case cases[] = {
        {"forward", false, 0, true, true, nullptr, "P-1:5 P1:7,0,4 P2:7,6,1,4 P0:3,2"},
        {"reverse", true, 0, true, true, nullptr, "P-1:5 P2:7,6,1,4 P1:7,0,4 P0:3,2"},
        {"kind 3 leaves out the hidden layer", false, 3, true, true, nullptr, "P-1:5 P1:7,0,4 P2:7,1,4 P0:3,2"},
        {"without the unassigned pass", false, 0, true, false, nullptr, "P1:7,0,4 P2:7,6,1,4 P0:3,2"},
        {"group: only physical layers it lies on", false, 0, true, true, "L2", "P2:1"},
        {"group: a through drill layer under P0 only", false, 0, true, true, "L1,L4", "P1:0 P2: P0:3"},
        {"group with an unassigned image layer", false, 0, true, false, "L6", "P-1:5"},
        {"group selecting nothing", false, 0, true, true, "NONE", ""},
        {"all physical visited, forward", false, 0, false, false, nullptr, allForward},
        {"all physical visited, reverse", true, 0, false, false, nullptr, allReverse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVXLayerGroup group(QString::fromLatin1(c.group ? c.group : ""), 2, 2);
        CVXPhysicalLayerIterator it(j.get(), c.reverse, c.kind, c.usedOnly, c.unassigned, c.group ? &group : nullptr);
        EXPECT_FALSE(it.NextDataLayer()); // nothing before the first step
        EXPECT_EQ(Walk(it), c.expected);
        EXPECT_TRUE(it.IsDone());
        EXPECT_FALSE(it.Next());
        // The finished state reports -1, the same number as the unassigned pass, so only IsDone
        // tells the two apart.
        EXPECT_EQ(it.GetCurrentPhysicalLayer(), -1);
        it.Reset();
        EXPECT_FALSE(it.IsDone());
        EXPECT_EQ(Walk(it), c.expected);
    }
}

TEST(PhysicalLayerIterator, UsedOnlySkipsEmptyPhysicalLayersAndRecordsWhatItFound)
{
    // Slot 1 puts P3 in use by membership but holds no objects, and P2 has only a name. The walk
    // skips both, marks them empty, and stores in P1 the slot it found last, 0.
    JobRecipe recipe;
    recipe.namedPhys = {1, 2, 3};
    recipe.layers = {Layer(0, 0, {1}), Layer(1, 0, {3}, 2, 0, "No data"), Layer(2, 0, {1})};
    auto job = MakeJob(recipe);
    ASSERT_EQ(job->GetLastUsedPhysicalLayer(), 3);
    CVXPhysicalLayerIterator it(job.get(), false, 0, true, true);
    EXPECT_EQ(Walk(it), "P1:2,0");
    EXPECT_EQ(job->GetNthPhysicalLayer(1)->GetLastKnownLoadedDataLayer(), 0);
    EXPECT_FALSE(job->GetNthPhysicalLayer(1)->GetEmptyMark());
    EXPECT_TRUE(job->GetNthPhysicalLayer(2)->GetEmptyMark());
    EXPECT_TRUE(job->GetNthPhysicalLayer(3)->GetEmptyMark());
    // Named physical layers without data keep their place inside the job's bound.
    EXPECT_EQ(job->GetLastUsedPhysicalLayer(), 3);

    // A stale last known layer is looked for again.
    job->GetNthPhysicalLayer(1)->SetLastKnownLoadedDataLayer(1);
    // Slot 1 is neither on P1 nor loaded, so the stored value is wrong on purpose. The second walk
    // must give the same result and put 0 back.
    it.Reset();
    EXPECT_EQ(Walk(it), "P1:2,0");
    EXPECT_EQ(job->GetNthPhysicalLayer(1)->GetLastKnownLoadedDataLayer(), 0);
}

// A used-only walk also corrects the job's bounds. From 12 the data bound drops to 1, or to 9
// where a named slot without objects stops it; the physical bound drops from 5 to 2, the last
// named layer.
TEST(PhysicalLayerIterator, UsedOnlyWalksLowerTheJobBoundsPastUnusedSlotsOnly)
{
    struct Case {
        const char* what;
        bool namedDataSlot9;
        int expectedLastData;
    };
    const Case cases[] = {
        {"down to the last used slot", false, 1},
        {"not below a layer with a name", true, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobRecipe recipe;
        recipe.namedPhys = {1, 2};
        recipe.layers = {Layer(0, 0, {1}), Layer(1, 0, {2})};
        if (c.namedDataSlot9)
            recipe.layers.push_back(Layer(9, 0, {}, 2, 0, "Kept"));
        auto job = MakeJob(recipe);
        // Bounds left high, as after layers were emptied behind the model's back.
        job->SetLastUsedDataLayer(12);
        job->SetLastUsedPhysicalLayer(5);
        CVXPhysicalLayerIterator it(job.get(), true, 0, true, true);
        EXPECT_EQ(Walk(it), "P2:1 P1:0");
        EXPECT_EQ(job->GetLastUsedDataLayer(), c.expectedLastData);
        EXPECT_EQ(job->GetLastUsedPhysicalLayer(), 2);
    }
}

namespace {
// A derived inner iterator that replaces only the acceptance test, and a physical-layer
// iterator over it, as the explorer builds them.
class NamedLayersIterator : public CVXDataLayerIterator {
public:
    explicit NamedLayersIterator(CVXJob* job) : CVXDataLayerIterator(job, false, 0, false) {}
    bool IsAccepted() const override
    {
        // The base test runs first, so the name is read only for a layer that already passed the
        // ordinary filters.
        return CVXDataLayerIterator::IsAccepted() && !GetCurrentLayer()->GetName().isEmpty();
    }
};

class NamedLayersPhysicalIterator : public CVXBasePhysicalLayerIterator<NamedLayersIterator> {
public:
    explicit NamedLayersPhysicalIterator(CVXJob* job)
        : CVXBasePhysicalLayerIterator(job, false, 0, true, false, nullptr), m_inner(job)
    {
        // The base class is constructed before m_inner, so the inner iterator is attached here,
        // once it exists. Its own IsAccepted then decides which data layers are yielded.
        SetDataLayerIterator(&m_inner);
    }
    // Physical layers of an odd number only.
    bool IsAccepted() override { return m_visited % 2 == 1; }

private:
    NamedLayersIterator m_inner;
};
} // namespace

TEST(PhysicalLayerIterator, DerivedAcceptanceTests)
{
    // Slot 1 drops out of P1 for lack of a name, and P2 is refused as an even number, so the named
    // slot 2 is not seen at all.
    JobRecipe recipe;
    recipe.namedPhys = {1, 2, 3};
    recipe.layers = {Layer(0, 0, {1}, 2, 1, "A"), Layer(1, 0, {1}), Layer(2, 0, {2}, 2, 1, "B"),
                   Layer(3, 0, {3}, 2, 1, "C")};
    auto job = MakeJob(recipe);
    NamedLayersPhysicalIterator it(job.get());
    EXPECT_EQ(Walk(it), "P1:0 P3:3");
}

TEST(PhysicalLayerIterator, GroupWithASyntaxErrorWarnsOnceAndSelectsNothing)
{
    auto j = MakeJob(RecipePhys());
    VXScriptedPrompter prompter;
    // The prompter is installed before the group and the iterator exist, so a warning is caught
    // whichever step raises it. The previous one is put back before the local prompter goes out of
    // scope.
    IVXPrompter* previous = VXSetPrompter(&prompter);
    const CVXLayerGroup bad(QStringLiteral("L1, ("), 2, 0);
    CVXPhysicalLayerIterator it(j.get(), false, 0, true, true, &bad);
    EXPECT_EQ(Walk(it), "");
    VXSetPrompter(previous);
    EXPECT_EQ(prompter.Log().size(), 1);
}
