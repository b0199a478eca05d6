#include <gtest/gtest.h>

#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"

TEST(Job, NewJobHasEverySlotAndIsEmpty)
{
    CVXJob job;
    EXPECT_TRUE(job.IsEmpty());
    EXPECT_NE(job.GetNthDataLayer(255), nullptr);
    EXPECT_EQ(job.GetNthDataLayer(256), nullptr);
    EXPECT_EQ(job.GetNthDataLayer(-1), nullptr);
    EXPECT_EQ(job.GetNthPhysicalLayer(128), nullptr);
    EXPECT_EQ(job.GetNthPhysicalLayer(0)->GetName(), "Through");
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
    EXPECT_EQ(layer->GetExtents(), CVXRect(-500, -500, 5500, 700));
}
