/*
 * Drives CVXJob through its numbered slots for data layers, physical layers and tool lists, and
 * checks that whatever refers to a slot by number still finds the right thing after slots are
 * merged, moved, inserted or deleted. A layer refers to a tool list and to physical layers, a pad
 * to a net, and a part to a component, which in turn refers to a package. Slot numbers in the
 * calls count from zero, while message texts count layers from one.
 */
#include <gtest/gtest.h>

#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"

TEST(Job, NewJobHasEverySlotAndIsEmpty)
{
    CVXJob job;
    EXPECT_TRUE(job.IsEmpty());
    // Data layers occupy 0 to 255 and physical layers 0 to 127; an index outside gives null
    // instead of a clamped slot.
    EXPECT_NE(job.GetNthDataLayer(255), nullptr);
    EXPECT_EQ(job.GetNthDataLayer(256), nullptr);
    EXPECT_EQ(job.GetNthDataLayer(-1), nullptr);
    EXPECT_EQ(job.GetNthPhysicalLayer(128), nullptr);
    EXPECT_EQ(job.GetNthPhysicalLayer(0)->GetName(), "Through");
    // One index runs through the lists of all kinds in turn: apertures from 0, drills from 128,
    // probes up to 383, and the BOM at 384.
    EXPECT_EQ(job.GetToolList(0)->GetKind(), TOOLLIST_APERTURE);
    EXPECT_EQ(job.GetToolList(128)->GetKind(), TOOLLIST_DRILL);
    EXPECT_EQ(job.GetToolList(383)->GetKind(), TOOLLIST_PROBE);
    EXPECT_EQ(job.GetToolList(384)->GetKind(), TOOLLIST_BOM);
    EXPECT_EQ(job.GetToolList(385), nullptr);
}

TEST(Job, AppendedObjectsMakeTheLayerNonBlankAndGiveExtents)
{
    CVXJob job;
    int ok = 0;
    CVXAperList* list = job.GetNewAperList(ok);
    ASSERT_EQ(ok, 1);
    CVXAperture* a = list->AppendNewTool();
    a->SetShape(kShapeRound);
    a->SetWidth(1000);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetAperListNum(0);
    EXPECT_TRUE(layer->AppendPoint(CVXPointObj::Make(100, 200, 0)).IsValid());
    EXPECT_TRUE(layer->AppendLine(CVXLineObj::MakeSegment(0, 0, 5000, 0, 0)).IsValid());
    EXPECT_FALSE(job.IsEmpty());
    // Half the 1000 wide tool is added around each object: the line covers -500 to 5500 by -500 to
    // 500, and the point at (100, 200) reaches up to 700.
    EXPECT_EQ(layer->GetExtents(), CVXRect(-500, -500, 5500, 700));
}

namespace {
// Each call fills the same slot numbers, so merging two such jobs forces the references of the
// second to move. The names start with the given name, which shows where a merged object came
// from.
void MakeMergeSource(CVXJob& job, const QString& name)
{
    int ok = 0;
    CVXAperList* list = job.GetNewAperList(ok);
    list->SetName(name);
    list->AppendNewTool()->ReInit(kShapeRound, 1000, 0, 10);
    job.GetNthPhysicalLayer(1)->SetName(name + " top");
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetName(name);
    layer->SetAperListNum(0);
    layer->SetIsOnNthPhysicalLayer(1, true);
    CVXPointObj pad = CVXPointObj::Make(0, 0, 0);
    pad.SetNetCodeRaw(job.GetOrAddNet(name + "-net"));
    layer->AppendPoint(pad);
    CVXBOM* bom = job.GetBOM();
    bom->GetPackageList().AppendNewTool()->name = name + "-pkg";
    CVXComponent* c = bom->AppendNewTool();
    c->componentId = name + "-U1";
    c->packageIndex = 0;
    CVXDataLayer* parts = job.GetNthDataLayer(1);
    parts->SetToolListNum(kVXBOMSlot);
    // The third argument is the tool number, which for a part is the index of its component in the
    // BOM.
    CVXPointObj part = CVXPointObj::Make(0, 0, 0);
    part.SetIsPart(true);
    parts->AppendPoint(part);
}
} // namespace

TEST(Job, MergeAppendsSlotsAndRenumbersReferences)
{
    CVXJob job, other;
    MakeMergeSource(job, "A");
    MakeMergeSource(other, "B");
    int jobChanged = 0;
    CVXAppFunctionPtrs fns;
    fns.jobChanged = [&] { ++jobChanged; };
    CVXJob target(nullptr, nullptr, fns);
    ASSERT_TRUE(target.Merge(job));
    ASSERT_TRUE(target.Merge(other));
    EXPECT_EQ(jobChanged, 2);
    // Job A fills data layers 0 and 1, so B's 0 and 1 become 2 and 3; likewise B's physical layer
    // 1 becomes 2.
    EXPECT_EQ(target.GetLastUsedDataLayer(), 3);
    const CVXDataLayer* b = target.GetNthDataLayer(2);
    EXPECT_EQ(b->GetName(), "B");
    EXPECT_EQ(b->GetToolListNum(), 1); // second aperture list
    EXPECT_EQ(target.GetAperList(1)->GetName(), "B");
    EXPECT_TRUE(b->IsExplicitlyOnNthPhysicalLayer(2));
    EXPECT_EQ(target.GetNthPhysicalLayer(2)->GetName(), "B top");
    const int net = (*b->Points().GetChunk(0))[0].GetNetCode();
    EXPECT_EQ(target.GetNetName(net), "B-net");
    // The second job's part refers to its own component, whose package moved too.
    const int tool = (*target.GetNthDataLayer(3)->Points().GetChunk(0))[0].GetToolNumber();
    EXPECT_EQ(target.GetBOM()->GetTool(tool)->componentId, "B-U1");
    EXPECT_EQ(target.GetBOM()->GetTool(tool)->GetPackage()->name, "B-pkg");
}

TEST(Job, MergeWithoutRoomWarnsAndKeepsWhatFits)
{
    CVXJob target, other;
    // A name is enough to make a slot count as used, so 255 is the one free slot for two incoming
    // layers.
    for (int i = 0; i < 255; ++i)
        target.GetNthDataLayer(i)->SetName(QStringLiteral("x%1").arg(i));
    target.UpdateLastUsed();
    other.GetNthDataLayer(0)->SetName("one");
    other.GetNthDataLayer(1)->SetName("two");
    VXScriptedPrompter prompter;
    IVXPrompter* previous = VXSetPrompter(&prompter);
    QString err;
    EXPECT_FALSE(target.Merge(other, 4, 0, &err));
    // The prompter is a local object, so the earlier one goes back before the ASSERT below can
    // leave the test.
    VXSetPrompter(previous);
    EXPECT_EQ(target.GetNthDataLayer(255)->GetName(), "one");
    EXPECT_TRUE(err.contains("L2 two")) << err.toStdString();
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_EQ(prompter.Log()[0].text, err);
}

TEST(Job, LayerMovesKeepSlotObjectsAndRenumberMemberships)
{
    CVXJob job;
    for (int i = 0; i < 4; ++i)
        job.GetNthDataLayer(i)->SetName(QStringLiteral("N%1").arg(i));
    CVXDataLayer* slot0 = job.GetNthDataLayer(0);
    std::vector<int> list = {3, 1};
    ASSERT_TRUE(job.MoveListedDataLayersAboveNthDataLayer(list, 0));
    // The list is rewritten with the new positions in its own order: N3 lands at 0 and N1 at 1,
    // ahead of N0 and N2.
    EXPECT_EQ(list, (std::vector<int>{0, 1}));
    // Contents travel between slots while the slot objects stay, so a pointer to slot 0 now reads
    // N3.
    EXPECT_EQ(slot0, job.GetNthDataLayer(0));
    QStringList names;
    for (int i = 0; i < 4; ++i)
        names << job.GetNthDataLayer(i)->GetName();
    EXPECT_EQ(names, (QStringList{"N3", "N1", "N0", "N2"}));

    job.GetNthPhysicalLayer(1)->SetName("P1");
    job.GetNthPhysicalLayer(2)->SetName("P2");
    job.GetNthDataLayer(0)->SetIsOnNthPhysicalLayer(2, true);
    ASSERT_TRUE(job.InsertEmptyPhysicalLayerAboveNthPhysicalLayer(1));
    EXPECT_EQ(job.GetNthPhysicalLayer(3)->GetName(), "P2");
    EXPECT_TRUE(job.GetNthDataLayer(0)->IsExplicitlyOnNthPhysicalLayer(3));
    ASSERT_TRUE(job.DeleteNthPhysicalLayer(3));
    EXPECT_FALSE(job.GetNthDataLayer(0)->IsOnAnyPhysicalLayer());
    EXPECT_FALSE(job.DeleteNthPhysicalLayer(0));
}

TEST(Job, LastUsedIndicesStayTight)
{
    CVXJob job;
    job.GetNthDataLayer(7)->SetName("x");
    job.GetNthPhysicalLayer(5)->SetSide(1);
    EXPECT_EQ(job.GetLastUsedDataLayer(), 7);
    EXPECT_EQ(job.GetLastUsedPhysicalLayer(), 5);
    job.GetNthDataLayer(7)->DeleteContents();
    job.GetNthPhysicalLayer(5)->DeleteContents();
    EXPECT_EQ(job.GetLastUsedDataLayer(), -1);
    // Physical layer 0 still counts as used after the clearing, so the lowest answer here is 0,
    // against -1 for data layers.
    EXPECT_EQ(job.GetLastUsedPhysicalLayer(), 0);
}

TEST(Job, PhysicalLayerMovesAndCopiesRenumberMemberships)
{
    CVXJob job;
    for (int i = 1; i <= 4; ++i)
        job.GetNthPhysicalLayer(i)->SetName(QStringLiteral("P%1").arg(i));
    CVXDataLayer* d = job.GetNthDataLayer(0);
    d->SetIsOnNthPhysicalLayer(4, true);
    CVXDataLayer* drill = job.GetNthDataLayer(1);
    drill->SetDrillRackNum(0);
    drill->SetIsOnNthPhysicalLayer(0, true);
    std::vector<int> list = {4};
    // Moving P4 from 4 to 1 pushes P1 to 2, and the data layer on 4 follows to 1.
    ASSERT_TRUE(job.MoveListedPhysicalLayersAboveNthPhysicalLayer(list, 1));
    EXPECT_EQ(list, std::vector<int>{1});
    EXPECT_EQ(job.GetNthPhysicalLayer(1)->GetName(), "P4");
    EXPECT_EQ(job.GetNthPhysicalLayer(2)->GetName(), "P1");
    EXPECT_TRUE(d->IsExplicitlyOnNthPhysicalLayer(1));
    EXPECT_EQ(drill->GetPhysicalLayerMembership(), 0); // through stays through
    EXPECT_EQ(job.GetNthPhysicalLayer(0)->GetName(), "Through");

    list = {1};
    ASSERT_TRUE(job.CopyListedPhysicalLayersAboveNthPhysicalLayer(list, 5));
    EXPECT_EQ(list, std::vector<int>{5});
    EXPECT_EQ(job.GetNthPhysicalLayer(5)->GetName(), "P4");
    EXPECT_TRUE(d->IsExplicitlyOnNthPhysicalLayer(1));
    EXPECT_FALSE(d->IsExplicitlyOnNthPhysicalLayer(5)); // a copy takes no data layers
    EXPECT_EQ(job.GetLastUsedPhysicalLayer(), 5);
}
