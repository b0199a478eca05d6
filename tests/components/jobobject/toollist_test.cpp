/*
 * Checks tool lists and the single tools in them, along with file name helpers and unit
 * conversion. Objects on a layer refer to tools by position in the list, so when a list is
 * compressed or sorted the layer's objects have to be renumbered too; ListFixture ties one list to
 * one layer to show this. Prompts raised along the way are answered by a VXScriptedPrompter. Later
 * tests cover loading with conversion between table kinds, and changes to a tool's size and angle.
 */
#include <gtest/gtest.h>

#include "vxdb/vxjob.h"

namespace {
// Replaces the prompter for one scope. The earlier one is put back before the member prompter is
// destroyed, also when an ASSERT ends the test early.
struct PrompterScope {
    PrompterScope() { previous = VXSetPrompter(&prompter); }
    ~PrompterScope() { VXSetPrompter(previous); }
    VXScriptedPrompter prompter;
    IVXPrompter* previous;
};

// A job whose aperture list in slot 0, named "Top", serves data layer 0. Add tools first, then
// call Use with their positions, so that each object refers to an existing tool.
struct ListFixture {
    CVXJob job;
    CVXAperList* list;
    CVXDataLayer* layer;
    ListFixture()
    {
        int ok = 0;
        list = job.GetNewAperList(ok);
        list->SetName("Top");
        layer = job.GetNthDataLayer(0);
        layer->SetAperListNum(0);
    }
    CVXAperture* Add(int shape, int32_t w, int32_t h, int code)
    {
        CVXAperture* a = list->AppendNewTool();
        a->ReInit(shape, w, h, code);
        return a;
    }
    // The number is the tool's position in the list, not its select code.
    void Use(int tool) { layer->AppendPoint(CVXPointObj::Make(0, 0, tool)); }
    std::vector<int> ToolNumbers() const
    {
        std::vector<int> v;
        // Reads the first chunk in the order of the Use calls, so call this once Use has added an
        // object.
        const auto& chunk = *layer->Points().GetChunk(0);
        for (int32_t s = 0; s < chunk.GetCount(); ++s)
            v.push_back(chunk[s].GetToolNumber());
        return v;
    }
};
} // namespace

TEST(ToolList, GetNthToolBeyondTheEndWarnsAndGrows)
{
    PrompterScope scope;
    ListFixture f;
    for (int i = 0; i < 3; ++i)
        f.Add(kShapeRound, 10, 0, 10 + i);
    EXPECT_NE(f.list->GetNthTool(5), nullptr);
    // Asking for position 5 of a list with 3 tools adds positions 3, 4 and 5.
    EXPECT_EQ(f.list->GetNTools(), 6);
    ASSERT_EQ(scope.prompter.Log().size(), 1);
    EXPECT_EQ(scope.prompter.Log()[0].text, "INTERNAL ERROR: creating 5th position in 3 position tool list \"A1 Top\"");
    EXPECT_EQ(f.list->GetNthTool(kVXMaxTools), nullptr);
    EXPECT_EQ(f.list->GetNTools(), 6);
    EXPECT_EQ(scope.prompter.Log().size(), 3); // the warning and the internal error
}

TEST(ToolList, AppendStopsAtTheLimitUnlessIgnored)
{
    CVXDrillRack rack;
    ASSERT_TRUE(rack.GrowToNTools(kVXMaxTools));
    EXPECT_EQ(rack.AppendNewTool(), nullptr);
    EXPECT_EQ(rack.GetNTools(), kVXMaxTools);
    // Passing true lifts the limit for this one call.
    EXPECT_NE(rack.AppendNewTool(true), nullptr);
    EXPECT_EQ(rack.GetNTools(), kVXMaxTools + 1);
}

TEST(ToolList, CompressTable)
{
    struct Tool {
        int shape;
        int32_t w, h;
    };
    struct Case {
        const char* name;
        std::vector<Tool> tools;
        std::vector<int> used; // tool numbers of the layer's objects
        bool merge;
        int remaining;
        std::vector<int> after; // the objects' tool numbers afterwards
    };
    // For "unused dropped", tool 1 has no object, so tool 2 moves to position 1 and the objects'
    // numbers 2, 0 become 1, 0. Merging goes by the effective shape: a draw counts as a round, and
    // a rectangle with equal sides as a square.
    const std::vector<Case> cases = {
        {"nothing in use keeps one", {{1, 10, 0}, {1, 20, 0}}, {}, false, 1, {}},
        {"unused dropped", {{1, 10, 0}, {1, 20, 0}, {1, 30, 0}}, {2, 0}, false, 2, {1, 0}},
        {"round and draw merge", {{1, 10, 0}, {0, 10, 0}}, {0, 1}, true, 1, {0, 0}},
        {"no merge without the flag", {{1, 10, 0}, {0, 10, 0}}, {0, 1}, false, 2, {0, 1}},
        {"square and rectangle apart", {{3, 10, 10}, {4, 10, 12}}, {0, 1}, true, 2, {0, 1}},
        {"square equals rectangle of its size", {{3, 10, 10}, {4, 10, 10}}, {1, 0}, true, 1, {0, 0}},
        {"oblongs of other heights apart", {{5, 10, 5}, {5, 10, 6}}, {0, 1}, true, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f;
        // Each tool gets a different code, so the merge cases also show that codes don't keep
        // equal shapes apart.
        for (size_t i = 0; i < c.tools.size(); ++i)
            f.Add(c.tools[i].shape, c.tools[i].w, c.tools[i].h, int(10 + i));
        for (int t : c.used)
            f.Use(t);
        f.list->Compress(c.merge);
        EXPECT_EQ(f.list->GetNTools(), c.remaining);
        if (!c.used.empty()) {
            EXPECT_EQ(f.ToolNumbers(), c.after);
        }
        for (int i = 0; i < f.list->GetNTools(); ++i)
            EXPECT_EQ(f.list->GetTool(i)->GetFilterCodes() & 4u, 0u);
    }
}

TEST(ToolList, RemoveAllToolsAsksWhenALayerUsesTheList)
{
    PrompterScope scope;
    ListFixture f;
    f.Add(kShapeRound, 10, 0, 10);
    f.Use(0);
    scope.prompter.Answer(kVXAnswerNo);
    EXPECT_FALSE(f.list->RemoveAllTools(true));
    EXPECT_EQ(f.list->GetNTools(), 1);
    ASSERT_EQ(scope.prompter.Log().size(), 1);
    // The message counts from 1, so list 0 on layer 0 reads as A1 and layer 1.
    EXPECT_EQ(scope.prompter.Log()[0].text, "Tool table A1 Top is used by layer 1. Delete its tools anyway?");
    scope.prompter.Answer(kVXAnswerYes);
    EXPECT_TRUE(f.list->RemoveAllTools(true));
    EXPECT_EQ(f.list->GetNTools(), 0);
}

TEST(ToolList, HandleDeleteToolListTable)
{
    for (int answer : {kVXAnswerYes, kVXAnswerCancel}) {
        PrompterScope scope;
        ListFixture f;
        f.Add(kShapeRound, 10, 0, 10);
        f.Use(0);
        scope.prompter.Answer(answer);
        QString err;
        // Starts at a value that can't be a count, so the check sees that the call wrote it.
        int count = -1;
        std::vector<int> layers;
        const bool done = f.job.HandleDeleteToolList(f.list, err, &count, &layers);
        // The layers in use are reported whether or not the deletion goes ahead.
        EXPECT_EQ(layers, std::vector<int>{0});
        if (answer == kVXAnswerYes) {
            EXPECT_TRUE(done);
            EXPECT_EQ(count, 1);
            EXPECT_TRUE(f.list->IsEmpty());
            EXPECT_EQ(f.layer->GetToolListNum(), 0); // layers keep their list and tool numbers
        } else {
            EXPECT_FALSE(done);
            EXPECT_EQ(err, "Deleting A1 Top was cancelled because layers use it.");
            EXPECT_EQ(f.list->GetNTools(), 1);
        }
    }
}

TEST(ToolList, SortAndAdjustSize)
{
    ListFixture f;
    f.Add(kShapeRound, 100, 0, 30);
    f.Add(kShapeRectangle, 100, 50, 10);
    f.Add(kShapeRound, 200, 0, 20);
    f.Use(0);
    f.Use(1);
    f.Use(2);
    CVXAperture* first = f.list->GetTool(0);
    bool ok = false;
    f.list->SafeSortToolCodes(1, 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(f.list->GetTool(0)->GetToolSelectCode(), 10);
    EXPECT_EQ(f.list->GetTool(2), first); // tools keep their addresses
    // Codes 30, 10, 20 sort to 10, 20, 30, so the tools at 0, 1, 2 move to 2, 0, 1 and each object
    // follows its tool.
    EXPECT_EQ(f.ToolNumbers(), (std::vector<int>{2, 0, 1}));

    // The text picks tools by select code, singly or as a range whose end need not exist. The
    // factors 2 and 3 turn 100 x 50 into 200 x 150.
    EXPECT_TRUE(f.list->AdjustSize("10, 20-25", 2.0, 3.0));
    EXPECT_EQ(f.list->GetTool(0)->GetWidth(), 200);
    EXPECT_EQ(f.list->GetTool(0)->GetHeight(), 150);
    EXPECT_EQ(f.list->GetTool(1)->GetWidth(), 400);
    EXPECT_EQ(f.list->GetTool(2)->GetWidth(), 100); // code 30 untouched
    int err = 0;
    EXPECT_FALSE(f.list->AdjustSize("x-", 2.0, 2.0, 0, &err));
    EXPECT_EQ(err, 1);
}

TEST(ToolList, ConversionBetweenRacksAndApertureLists)
{
    CVXDrillRack rack;
    CVXDrill* d = rack.AppendNewTool();
    d->SetWidth(300);
    d->SetToolSelectCode(4);
    CVXAperList apers;
    apers.CopyFromRack(rack);
    ASSERT_EQ(apers.GetNTools(), 1);
    EXPECT_EQ(apers.GetTool(0)->GetShape(), kShapeRound);
    EXPECT_EQ(apers.GetTool(0)->GetWidth(), 300);
    EXPECT_EQ(apers.GetTool(0)->GetToolSelectCode(), 4);
    CVXDrillRack back;
    back.CopyFromAperList(apers);
    EXPECT_EQ(back.GetTool(0)->GetPlated(), 1);
    int index = -1;
    CVXDrill same = *back.GetTool(0);
    // An equal tool is found and returned, and nothing is added. The spindle code takes part in
    // the comparison, so after changing it a second tool is appended at position 1.
    EXPECT_EQ(back.FindOrAddToolAtEnd(same, &index), back.GetTool(0));
    same.SetSpindleCode(3);
    back.FindOrAddToolAtEnd(same, &index);
    EXPECT_EQ(index, 1);
}

#include <QBuffer>

#include "vxdb/vxarchive.h"

TEST(ToolListFile, RoundTripConversionAndDamage)
{
    CVXDrillRack rack;
    rack.SetName("Drills");
    CVXDrill* d = rack.AppendNewTool();
    d->SetWidth(350);
    d->SetToolSelectCode(3);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        CVXArchive ar(&buf, CVXArchive::store, "d.rck");
        rack.Serialize(ar, nullptr);
    }
    const QByteArray bytes = buf.data();
    // Loads from a copy because QBuffer takes a non-const array. The interactive path may ask
    // before converting a table of another kind; the other converts or throws without asking.
    const auto load = [&](CVXToolList& list, const QByteArray& data, bool interactive) {
        QByteArray copy = data;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        CVXArchive ar(&in, CVXArchive::load, "d.rck");
        if (interactive)
            list.Serialize(ar, nullptr);
        else
            list.SerializeNonInteractive(ar, nullptr);
    };
    CVXDrillRack same;
    load(same, bytes, true);
    EXPECT_EQ(same.GetName(), "Drills");
    EXPECT_EQ(same.GetTool(0)->GetWidth(), 350);

    PrompterScope scope;
    CVXAperList apers;
    // The one blank tool shows whether a cancelled load left the list as it was.
    apers.AppendNewTool();
    scope.prompter.Answer(kVXAnswerCancel);
    EXPECT_THROW(load(apers, bytes, true), CVXArchiveException);
    EXPECT_EQ(apers.GetNTools(), 1);
    EXPECT_EQ(apers.GetTool(0)->GetWidth(), 0);
    ASSERT_EQ(scope.prompter.Log().size(), 1);
    EXPECT_EQ(scope.prompter.Log()[0].text, "File d.rck holds a drill table. Convert it to an aperture table?");
    load(apers, bytes, false); // converts silently
    EXPECT_EQ(apers.GetTool(0)->GetWidth(), 350);
    EXPECT_EQ(apers.GetTool(0)->GetToolSelectCode(), 3);

    CVXProbeTable probes;
    EXPECT_THROW(load(probes, bytes, false), CVXArchiveException);
    QByteArray damaged = bytes;
    // Flipping one bit near the end must be enough to make the load fail.
    damaged[damaged.size() - 30] = char(damaged[damaged.size() - 30] ^ 0x40);
    CVXDrillRack target;
    target.AppendNewTool()->SetWidth(7);
    EXPECT_THROW(load(target, damaged, false), CVXArchiveException);
    EXPECT_EQ(target.GetTool(0)->GetWidth(), 7); // all or nothing
}

TEST(Tool, AdjustRadiusAndRotateTable)
{
    struct Case {
        const char* name;
        int shape;
        int32_t w, h;
        int by, roundTo;
        double degrees; // applied after the radius change
        bool ok;
        int shapeAfter;
        int32_t wAfter, hAfter;
    };
    // The radius change counts on both sides: 1000 + 2 x 50 = 1100. With a grid of 100, 1000 + 46
    // = 1046 goes back to 1000, and 1000 - 1200 is below zero and refused. A donut's height is its
    // hole, which shrinks by the same 200, from 600 to 400. Quarter turns swap a rectangle's
    // sides; 30 degrees makes it a custom shape that keeps its width and height.
    const std::vector<Case> cases = {
        {"round grows", kShapeRound, 1000, 0, 50, 0, 0, true, kShapeRound, 1100, 0},
        {"rounded to the grid", kShapeRound, 1000, 0, 23, 100, 0, true, kShapeRound, 1000, 0},
        {"too small", kShapeRound, 1000, 0, -600, 0, 0, false, kShapeRound, 1000, 0},
        {"donut hole shrinks", kShapeDonut, 1000, 600, 100, 0, 0, true, kShapeDonut, 1200, 400},
        {"rectangle quarter turn", kShapeRectangle, 1000, 400, 0, 0, 90, true, kShapeRectangle, 400, 1000},
        {"square keeps its size", kShapeSquare, 1000, 1000, 0, 0, 270, true, kShapeSquare, 1000, 1000},
        {"rectangle at 30 degrees", kShapeRectangle, 1000, 400, 0, 0, 30, true, kShapeCustom, 1000, 400},
        {"round at any angle", kShapeRound, 1000, 0, 0, 0, 33, true, kShapeRound, 1000, 0},
        {"target cannot turn freely", kShapeTarget, 1000, 100, 0, 0, 10, false, kShapeTarget, 1000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVXAperList list;
        CVXAperture* a = list.AppendNewTool();
        a->ReInit(c.shape, c.w, c.h, 10);
        bool ok = a->AdjustRadius(c.by, c.roundTo);
        // The rotation comes first in the expression so that it runs even after a refused radius
        // change.
        if (c.degrees != 0)
            ok = a->RotateDegrees(c.degrees) && ok;
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(a->GetShape(), c.shapeAfter);
        EXPECT_EQ(a->GetWidth(), c.wAfter);
        EXPECT_EQ(a->GetHeight(), c.hAfter);
    }
    // The turned rectangle's outline reaches as far as its corners do.
    CVXAperList list;
    CVXAperture* a = list.AppendNewTool();
    a->ReInit(kShapeRectangle, 2000, 2000, 10);
    ASSERT_TRUE(a->RotateDegrees(45));
    const CVXRect b = a->GetBoundRect();
    // A square with half side 1000 turned by 45 degrees reaches 1000 x 1.4142 = 1414.
    EXPECT_NEAR(b.right, 1414, 2);
    EXPECT_EQ(a->GetStrText(0), "D10");
    EXPECT_EQ(a->GetStrText(1), "D10 Custom");
    CVXAperture* r = list.AppendNewTool();
    r->ReInit(kShapeRectangle, 1'000'000, 500'000, 11);
    EXPECT_EQ(r->GetStrText(3), "D11 Rectangle 1.0000x0.5000 mm");
}

#include "vxdb/vxcomponent.h"

TEST(Tool, ValidDimensionsTable)
{
    struct Case {
        int shape;
        int64_t w, h;
        bool valid;
    };
    // Round and draw may be zero, a rectangle needs both sides, and a donut's hole, given as h,
    // has to be smaller than the outer width.
    const Case cases[] = {
        {kShapeRound, 0, 0, true}, // a zero-size round: legal, common for outlines
        {kShapeDraw, 0, 0, true},
        {kShapeRound, -1, 0, false},
        {kShapeOctagon, 0, 0, false},
        {kShapeSquare, 0, 0, false},
        {kShapeRectangle, 1000, 0, false},
        {kShapeDonut, 1000, 1000, false},
        {kShapeDonut, 1000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " " << c.w << "x" << c.h);
        EXPECT_EQ(CVXApertureOrDrillTool::IsValidDimensions(c.shape, c.w, c.h), c.valid);
    }
}

TEST(FileNames, HelpersTable)
{
    EXPECT_EQ(VXChangeFNameExt("/a/b.gbr", "vwk"), "/a/b.vwk");
    // The dot in the directory name isn't taken for an extension, nor is the leading dot of the
    // hidden file below, so both names get the new one appended.
    EXPECT_EQ(VXChangeFNameExt("/a.d/b", ".vwk"), "/a.d/b.vwk");
    EXPECT_EQ(VXChangeFNameExt("/a/.hidden", "x"), "/a/.hidden.x");
    EXPECT_EQ(VXGetFNameFromPath("/a/b.c"), "b.c");
    EXPECT_EQ(VXStripFNameExt("b.tar.gz"), "b.tar");
    EXPECT_TRUE(HasTrailingSlash("/a/"));
    EXPECT_EQ(prependDirPath("/abs"), "/abs");
    EXPECT_TRUE(prependDirPath("rel").endsWith("/rel"));
    appinfo_struct info;
    JobObject_component_init(&info, 12);
    EXPECT_EQ(info.name, "Job Data Model");
    EXPECT_EQ(info.build, 2000092217);
}

TEST(Job, UnitsAndOptionsTable)
{
    CVXJob job;
    int err = 0;
    EXPECT_EQ(job.UserPositiveScalarToNM(1.5, 1, &err), 1'500'000);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(job.UserPositiveScalarToNM(-1, 1, &err), 0);
    EXPECT_EQ(err, 1);
    // Cleared by hand so that the next check proves the call sets it.
    err = 0;
    EXPECT_EQ(job.UserPositiveScalarToNM(1e9, 0, &err), kVXCoordLimit);
    EXPECT_EQ(err, 1);
    // The integer division gives 16,666,666 nm per second; times 60 that is 999,999,960 nm, or
    // 0.99999996 m per minute.
    EXPECT_DOUBLE_EQ(job.NMperSecToImperialOrMetricPerMin(1'000'000'000 / 60, 1), 0.99999996);
    // 60 inches a minute is one inch, 25,400,000 nm, a second.
    EXPECT_EQ(job.ImperialOrMetricPerMinToNMperSec(60, 0, &err), 25'400'000);
    EXPECT_EQ(job.GridValRounder(1'905'000), 2'540'000);
    EXPECT_FALSE(job.SetDisplayUnits(3));
    int v = 0;
    EXPECT_FALSE(job.SetOption(5, -1));
    EXPECT_TRUE(job.SetOption(5, 0)); // zero leaves the value
    EXPECT_TRUE(job.GetOption(5, &v));
    // The refused negative and the ignored zero both leave 254,000 in place.
    EXPECT_EQ(v, 254'000);
    EXPECT_FALSE(job.GetOption(7, &v));
}
