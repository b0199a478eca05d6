// What the assistant relies on of the data model's tool-list containers.

#include "vxdb/vxjob.h"

#include <gtest/gtest.h>

namespace {

TEST(AssistantToolLists, ACopyWithoutAJobTakesTheSources)
{
    CVXJob job, other;
    CVXAperList source;
    source.SetJob(&job);
    source.AppendNewTool()->ReInit(kShapeRound, 100, 0, 10);
    source.SetAttribute(5);

    // This list has no job yet, so the copy brings the source's job along. The copied tool must
    // point back to its new list, not to the source.
    CVXAperList free;
    free.CopyFrom(source);
    EXPECT_EQ(free.GetJob(), &job);
    EXPECT_EQ(free.GetAttribute(), 5u);
    ASSERT_EQ(free.GetNTools(), 1);
    EXPECT_EQ(free.GetTool(0)->GetToolList(), &free);
    EXPECT_EQ(free.GetTool(0)->GetWidth(), 100);

    CVXAperList bound;
    // A list that already belongs to a job keeps it when it is copied into.
    bound.SetJob(&other);
    bound.CopyFrom(source);
    EXPECT_EQ(bound.GetJob(), &other);
}

TEST(AssistantToolLists, GrowingNumbersTheNewToolsAndAResetAnswersTheCount)
{
    CVXAperList apertures;
    apertures.AppendNewTool()->SetToolSelectCode(11);
    ASSERT_TRUE(apertures.GrowToNTools(4));
    std::vector<int> codes;
    for (int i = 0; i < apertures.GetNTools(); ++i)
        codes.push_back(apertures.GetTool(i)->GetToolSelectCode());
    // The first tool already holds 11, so the three new ones get 10, 12 and 13, passing over the
    // code in use.
    EXPECT_EQ(codes, (std::vector<int>{11, 10, 12, 13}));

    CVXDrillRack drills;
    EXPECT_EQ(drills.ResetToNTools(3), 3);
    // Drill codes count from 1, so the tool at index 2 has code 3.
    EXPECT_EQ(drills.GetTool(2)->GetToolSelectCode(), 3);
    EXPECT_EQ(drills.ResetToNTools(0), 0);
}

TEST(AssistantToolLists, CompressRenumbersTheIndicesOfToolsThatStay)
{
    CVXJob job;
    int ok = 0;
    CVXAperList* list = job.GetNewAperList(ok);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetAperListNum(0);
    // Three different rectangles, of which the points below use 0 and 2. Compress drops tool 1 and
    // moves tool 2 to index 1, so the reference to 2 must become 1 while the reference to 0 stays.
    for (int i = 0; i < 3; ++i)
        list->AppendNewTool()->ReInit(kShapeRectangle, 10 + i, 20, 10 + i);
    list->GetTool(0)->SetR90Index(2);
    list->GetTool(2)->SetMirrorXIndex(0);
    layer->AppendPoint(CVXPointObj::Make(0, 0, 0));
    layer->AppendPoint(CVXPointObj::Make(0, 0, 2));
    list->Compress(false);
    ASSERT_EQ(list->GetNTools(), 2);
    EXPECT_EQ(list->GetTool(0)->GetR90Index(), 1); // kept its place, index renumbered
    EXPECT_EQ(list->GetTool(1)->GetMirrorXIndex(), 0);
}

TEST(AssistantToolLists, APositionBeyondTheLimitGrowsNothing)
{
    VXScriptedPrompter prompter;
    // The prompter is shared by the whole process, so the previous one is kept and put back at the
    // end.
    IVXPrompter* previous = VXSetPrompter(&prompter);
    CVXDrillRack rack;
    rack.AppendNewTool();
    // Positions count from 0, so this is the first one past the limit.
    EXPECT_EQ(rack.GetNthTool(kVXMaxTools), nullptr);
    EXPECT_EQ(rack.GetNTools(), 1);
    EXPECT_EQ(prompter.Log().size(), 2); // the legacy warning and the internal error
    VXSetPrompter(previous);
}

} // namespace
