// The marks other parts of the program put into the views: a DFM result (markers, current
// location, repaint), the highlighted nets and the display parameters of the repair station.

#include "view/vxviewrepair.h"

#include "hintrecorders.h"

#include "render/vxcolor.h"

#include "document/docshell.h"
#include "vxdb/vxjob.h"

#include <QColor>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace {

class ViewRepairTest : public ActiveViewTest {
protected:
    void SetUp() override
    {
        FreeViewGlobals();
        ActiveViewTest::SetUp();
    }
    void TearDown() override
    {
        ActiveViewTest::TearDown();
        FreeViewGlobals();
    }

    CVXJob& Job() { return doc.GetJob(); }
};

CVXDFMResult Result(CVXPoint p1, CVXPoint p2, bool flag1, bool flag2)
{
    CVXDFMResult r;
    r.point1 = p1;
    r.point2 = p2;
    r.flag1 = flag1;
    r.flag2 = flag2;
    r.categoryId = 3;
    return r;
}

struct DFMCase {
    const char* name;
    CVXPoint p1, p2;
    bool flag1, flag2;
    CVXPoint marker1, marker2;
    bool moves;
    CVXPoint location; // when moves
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A flagged point becomes the location (both: their middle, rounded half away from zero) and
// the views repaint with hint 1. A result with neither flag moves nothing and repaints nothing,
// but its markers still replace the earlier ones, so that no repaint shows a stale arrow.
TEST_F(ViewRepairTest, ShownResultPlacesMarkersAndLocation)
{
    const CVXPoint start{7, 7};
    const DFMCase cases[] = {
        {"OnlyFlag1", {100, 200}, {300, 400}, true, false, {100, 200}, {100, 200}, true, {100, 200}},
        {"OnlyFlag2", {100, 200}, {300, 400}, false, true, {300, 400}, {300, 400}, true, {300, 400}},
        {"BothMiddleRoundsAwayFromZero", {0, 0}, {3, -3}, true, true, {0, 0}, {3, -3}, true, {2, -2}},
        {"NeitherFlag", {100, 200}, {300, 400}, false, false, {300, 400}, {100, 200}, false, {}},
        {"MiddleAtTheLimits", {kMax, kMin}, {kMax - 1, kMin + 1}, true, true, {kMax, kMin}, {kMax - 1, kMin + 1}, true,
         {kMax, kMin}},
    };
    for (const DFMCase& c : cases) {
        SCOPED_TRACE(c.name);
        info.markers[0] = info.markers[1] = CVXPoint{-9, -9};
        Job().SetCurrentLocation(start);
        doc.hints.clear();
        const CVXDFMResult r = Result(c.p1, c.p2, c.flag1, c.flag2);
        GetViewDFM()->ShowDFMResult(true, &Job(), &r);
        EXPECT_TRUE(GetViewDFM()->IsResultShown());
        EXPECT_EQ(info.markers[0], c.marker1);
        EXPECT_EQ(info.markers[1], c.marker2);
        EXPECT_EQ(Job().GetCurrentLocation(), c.moves ? c.location : start);
        EXPECT_EQ(doc.hints, c.moves ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST_F(ViewRepairTest, ClearingForgetsTheResultWithoutARepaint)
{
    GetViewDFM()->ClearDFMResult(&Job()); // nothing shown: nothing happens
    EXPECT_FALSE(GetViewDFM()->IsResultShown());
    const CVXDFMResult r = Result({1, 2}, {3, 4}, true, false);
    GetViewDFM()->ShowDFMResult(false, &Job(), &r);
    doc.hints.clear();
    GetViewDFM()->ClearDFMResult(&Job());
    EXPECT_FALSE(GetViewDFM()->IsResultShown());
    EXPECT_TRUE(doc.hints.empty());
    // A null result from outside keeps what was there.
    GetViewDFM()->ShowDFMResult(false, &Job(), &r);
    GetViewDFM()->ShowDFMResult(false, &Job(), nullptr);
    EXPECT_EQ(GetViewDFM()->Result(), r);
}

// Net 0 clears that net; the views of the active document redraw with hint 2 each time. The
// drawing reads the second net first.
TEST_F(ViewRepairTest, HighlightNetsAreSetClearedAndReadSecondFirst)
{
    CVXViewRepair repair;
    repair.SetHighlightNet(12, qRgb(255, 0, 0), false);
    repair.SetHighlightNet(34, qRgb(0, 0, 255), true);
    EXPECT_EQ(repair.GetHighlightNetCount(), 2);
    VXHighlightNet first, second;
    EXPECT_EQ(repair.GetHighlightNets(&first, &second), 2);
    EXPECT_EQ(first.netCode, 34);
    EXPECT_EQ(second.netCode, 12);
    const CVXColor* table = CVXViewRepair::ColorTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Entry(second.colorIndex), MakeColorRef(255, 0, 0));
    EXPECT_EQ(table->Entry(first.colorIndex), MakeColorRef(0, 0, 255));

    repair.SetHighlightNet(0, qRgb(0, 255, 0), false);
    EXPECT_EQ(repair.GetHighlightNetCount(), 1);
    EXPECT_EQ(repair.GetHighlightNets(&first, nullptr), 1);
    EXPECT_EQ(first.netCode, 34);
    EXPECT_EQ(repair.GetHighlightNets(nullptr, &second), 1);
    EXPECT_EQ(second, VXHighlightNet{});
    EXPECT_EQ(doc.hints, (std::vector<int>{2, 2, 2}));
    // Every accessor sees the same state.
    EXPECT_EQ(GetViewRepair()->GetHighlightNetCount(), 1);
}

struct ParamCase {
    const char* name;
    std::vector<std::array<int, 4>> pushes;
    std::array<int, 4> afterPop;
};

// One level: a second push overwrites the first; a pop without a push restores the start.
TEST_F(ViewRepairTest, DisplayParametersPushOneLevel)
{
    const ParamCase cases[] = {
        {"PopWithoutPush", {}, {1, 0, 1, 1}},
        {"OnePush", {{5, 6, 7, 8}}, {1, 0, 1, 1}},
        {"SecondPushOverwrites", {{5, 6, 7, 8}, {1, 1, 1, 1}}, {5, 6, 7, 8}},
    };
    for (const ParamCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreeViewGlobals();
        CVXViewRepair r;
        r.SetDimFraction(0.5);
        for (const auto& p : c.pushes)
            r.PushDisplayParams(p[0], p[1], p[2], p[3]);
        if (!c.pushes.empty())
            EXPECT_EQ((std::array<int, 4>{r.GetDisplayParam1(), r.GetDisplayParam2(), r.GetDisplayParam3(),
                                          r.GetDisplayParam4()}),
                      c.pushes.back());
        r.PopDisplayParams();
        EXPECT_EQ((std::array<int, 4>{r.GetDisplayParam1(), r.GetDisplayParam2(), r.GetDisplayParam3(),
                                      r.GetDisplayParam4()}),
                  c.afterPop);
        EXPECT_EQ(r.GetDimFraction(), 0.5); // neither saved nor restored
    }
}

// The drawing scales colour components by what a dimmed colour keeps; any fraction from outside
// keeps that within 0..1.
TEST(ViewRepairDim, KeptShareStaysWithinZeroAndOne)
{
    const struct {
        double fraction, keep;
    } cases[] = {{0.25, 0.75}, {0, 1},   {1, 0},   {-3, 1},  {7, 0}, {std::numeric_limits<double>::quiet_NaN(), 1},
                 {std::numeric_limits<double>::infinity(), 0}, {-std::numeric_limits<double>::infinity(), 1}};
    for (const auto& c : cases)
        EXPECT_EQ(VXDimKeep(c.fraction), c.keep) << c.fraction;
}

TEST_F(ViewRepairTest, FreeingStartsFromTheDefaults)
{
    CVXViewRepair r;
    r.GetHighlightSet() = {CVXPoint{1, 2}};
    r.SetHighlightNet(5, qRgb(1, 2, 3), false);
    r.SetDisplayParam2(9);
    EXPECT_TRUE(CVXViewRepair::ColorTable());
    FreeViewGlobals();
    EXPECT_FALSE(CVXViewRepair::ColorTable());
    EXPECT_EQ(r.GetHighlightPointCount(), 0);
    EXPECT_EQ(r.GetHighlightNetCount(), 0);
    EXPECT_EQ(r.GetDisplayParam2(), 0);
    EXPECT_EQ(r.GetDimFraction(), 0.25);
}

} // namespace
