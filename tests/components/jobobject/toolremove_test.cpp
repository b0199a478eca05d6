// A tool the user adds to a table takes the next free code; a removed tool's successors keep their
// objects, and a tool that objects use is not removed.
#include <gtest/gtest.h>

#include "vxdb/vxjob.h"

namespace {
struct Rack {
    CVXJob job;
    CVXDrillRack* rack;
    CVXDataLayer* layer;
    Rack()
    {
        int ok = 0;
        rack = job.GetNewDrillRack(ok);
        layer = job.GetNthDataLayer(3);
        layer->SetDrillRackNum(rack->GetDrillRackNum());
    }
    std::vector<int> ToolNumbers() const
    {
        std::vector<int> v;
        const auto& chunk = *layer->Points().GetChunk(0);
        for (int32_t s = 0; s < chunk.GetCount(); ++s)
            v.push_back(chunk[s].GetToolNumber());
        return v;
    }
};
} // namespace

TEST(AppendNewTool, TakesTheNextFreeCodeOfItsKind)
{
    CVXJob job;
    int ok = 0;
    CVXAperList* apers = job.GetNewAperList(ok);
    EXPECT_EQ(apers->AppendNewToolWithFreeCode()->GetToolSelectCode(), 10);
    apers->AppendNewToolWithFreeCode()->SetToolSelectCode(12);
    EXPECT_EQ(apers->AppendNewToolWithFreeCode()->GetToolSelectCode(), 11);
    EXPECT_EQ(apers->AppendNewToolWithFreeCode()->GetToolSelectCode(), 13);
    // The plain append is a default tool: importers and converters number it themselves.
    EXPECT_EQ(apers->AppendNewTool()->GetToolSelectCode(), 0);

    CVXDrillRack* rack = job.GetNewDrillRack(ok);
    EXPECT_EQ(rack->AppendNewToolWithFreeCode()->GetToolSelectCode(), 1);
    EXPECT_EQ(rack->AppendNewToolWithFreeCode()->GetStrShortText(), "T2");

    // Probe tables have no codes.
    CVXProbeTable* probes = job.GetNewProbeTable(ok);
    EXPECT_EQ(probes->AppendNewToolWithFreeCode()->GetToolSelectCode(), 0);
}

TEST(AppendNewTool, CodeZeroWhenEveryCodeIsTaken)
{
    CVXDrillRack rack;
    for (int code : {1, 65534}) {
        rack.AppendNewTool();
        rack.GetToolAt(rack.GetNTools() - 1)->SetToolSelectCode(code);
    }
    EXPECT_EQ(rack.NextFreeToolSelectCode(), 2);
    rack.ResetToNTools(0);
    rack.GrowToNTools(65534);
    for (int i = 0; i < 65534; ++i)
        rack.GetToolAt(i)->SetToolSelectCode(i + 1, nullptr, false);
    EXPECT_EQ(rack.NextFreeToolSelectCode(), 0);
}

TEST(RemoveNthTool, LaterToolsKeepTheirObjects)
{
    Rack f;
    for (int i = 0; i < 4; ++i)
        f.rack->AppendNewTool()->SetWidth(100'000 * (i + 1));
    f.rack->GetTool(3)->SetR90Index(1);
    f.rack->GetTool(2)->SetMirrorXIndex(3);
    for (int t : {0, 2, 3, 2})
        f.layer->AppendPoint(CVXPointObj::Make(0, 0, t));

    int err = 0;
    ASSERT_TRUE(f.rack->RemoveNthTool(1, 0, &err));
    EXPECT_EQ(err, 0);
    ASSERT_EQ(f.rack->GetNTools(), 3);
    EXPECT_EQ(f.ToolNumbers(), (std::vector<int>{0, 1, 2, 1}));
    // Every object still draws with the width it had.
    EXPECT_EQ(f.rack->GetTool(1)->GetWidth(), 300'000);
    EXPECT_EQ(f.rack->GetTool(2)->GetWidth(), 400'000);
    EXPECT_EQ(f.rack->GetTool(2)->GetR90Index(), -1); // pointed at the removed tool
    EXPECT_EQ(f.rack->GetTool(1)->GetMirrorXIndex(), 2);
}

TEST(RemoveNthTool, RefusesAToolInUseAndOutOfRange)
{
    Rack f;
    for (int i = 0; i < 3; ++i)
        f.rack->AppendNewTool();
    f.layer->AppendPoint(CVXPointObj::Make(0, 0, 2));
    CVXPointObj deleted = CVXPointObj::Make(0, 0, 1);
    deleted.SetEditCodeRaw(kVXEditDeleted);
    f.layer->AppendPoint(deleted);
    for (int i : {2, 1, 3, -1}) {
        int err = 0;
        EXPECT_FALSE(f.rack->RemoveNthTool(i, 0, &err)) << i;
        EXPECT_EQ(err, 1) << i;
    }
    EXPECT_EQ(f.rack->GetNTools(), 3);
    EXPECT_EQ(f.ToolNumbers(), (std::vector<int>{2, 1}));
    // The first tool is free, and the objects of the others move down with them.
    EXPECT_TRUE(f.rack->RemoveNthTool(0));
    EXPECT_EQ(f.ToolNumbers(), (std::vector<int>{1, 0}));
}
