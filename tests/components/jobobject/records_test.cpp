/*
 * Checks the packed point and line records at the level of bits and bytes, then merges two
 * generated jobs. The field tests fill neighbouring fields to their largest values and read them
 * back, so a setter that spills over or clears too much is noticed. The marker tests pin the words
 * by which an arc's two slots are told from plain segments, and the coordinate limit that keeps
 * data from looking like one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "vxdb/vxdrawref.h"
#include "vxdb/vxsynth.h"

TEST(Records, BitFieldsKeepTheirNeighbours)
{
    CVXPointObj p;
    p.SetTestPoint(true);
    p.SetCovered(true);
    // 16383 is 2^14 - 1, so fourteen one bits are written beside the flags set just before.
    p.SetToolNumberRaw(16'383);
    EXPECT_EQ(p.GetToolNumber(), 16'383);
    EXPECT_TRUE(p.IsTestPoint());
    EXPECT_TRUE(p.IsCovered());
    p.SetClear(true);
    p.SetIsPart(true);
    p.SetEditCodeRaw(0xFFF);
    EXPECT_EQ(p.GetEditCode(), 0xFFFu);
    EXPECT_TRUE(p.IsClear());
    EXPECT_TRUE(p.GetIsPart());
    p.SetNetPointType(3);
    p.SetFiducial(4095);
    p.SetNetCodeRaw(262'143);
    EXPECT_EQ(p.GetNetCode(), 262'143);
    EXPECT_EQ(p.GetFiducial(), 4095);
    EXPECT_EQ(p.GetNetPointType(), 3);
    // Net point type 3, fiducial 4095 and net code 262143 are 2, 12 and 18 one bits, together the
    // full 32 of this word.
    EXPECT_EQ(p.w2, 0xFFFFFFFFu);
    p.SetOrientFlags(7);
    p.SetRotationMilliDegrees(359'999);
    EXPECT_EQ(p.GetOrientFlags(), 7u);
    EXPECT_EQ(p.GetRotationMilliDegrees(), 359'999u);
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(CVXPointObj::OrientCodeFromFlags(CVXPointObj::OrientFlagsFromCode(code)), code);
    EXPECT_EQ(CVXPointObj::OrientFlagsFromCode(5), 6u);

    CVXLineObj l = CVXLineObj::MakeSegment(1, 2, 3, 4, 16'383);
    l.SetCompensation(3);
    l.SetClear(true);
    l.SetPolygonMarks(kVXPolyFirst | kVXPolyLast | kVXPolyContourFirst | kVXPolyContourLast);
    l.SetNetCodeRaw(262'143);
    l.SetNetPointType(2);
    EXPECT_EQ(l.GetPolygonMarks(), 0x1Du);
    EXPECT_EQ(l.GetNetCode(), 262'143);
    EXPECT_EQ(l.GetNetPointType(), 2);
    EXPECT_EQ(l.GetCompensation(), 3);
    EXPECT_TRUE(l.IsClear());
    EXPECT_FALSE(l.GetIsClockwise());
    EXPECT_EQ(l.GetToolNumber(), 16'383);
}

TEST(Records, MarkerWordsSitWhereWalkersLook)
{
    CVXLineObj arc[2];
    CVXLineObj::MakeArc(100, 0, 0, 100, 0, 0, true, 5, arc);
    uint8_t bytes[48];
    std::memcpy(bytes, arc, 48);
    int32_t w;
    // A slot is 24 bytes, so offset 12 lies in the first one and offset 32 is byte 8 of the
    // second.
    std::memcpy(&w, bytes + 12, 4);
    EXPECT_EQ(uint32_t(w), 0x800026A3u); // head: where a segment holds its start Y
    std::memcpy(&w, bytes + 32, 4);
    EXPECT_EQ(uint32_t(w), 0x800026A2u); // continuation: offset 8 of the second slot
    EXPECT_EQ(arc[1].ContRadius(), 100u);
    EXPECT_TRUE(arc[1].IsMarkerSlot());
    EXPECT_FALSE(arc[0].IsMarkerSlot());
    CVXLineObj tp = CVXLineObj::MakeTestPoint(7, 8, 0);
    EXPECT_TRUE(tp.IsTestPoint());
    EXPECT_EQ(tp.GetYStart(), 8);
    // No stored coordinate can look like a marker.
    EXPECT_FALSE(VXIsStorableCoord(int32_t(0x800026A1u)));
    EXPECT_FALSE(VXIsStorableCoord(int64_t(kVXCoordLimit) + 1));
    CVXJob job;
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    EXPECT_FALSE(layer->AppendPoint(CVXPointObj::Make(int32_t(0x800026A1u), 0, 0)).IsValid());
    CVXLineObj big[2];
    // Each coordinate is within the limit L, but start (-L, 0) and centre (L, L) are about 2.24 L
    // apart, so the radius isn't.
    CVXLineObj::MakeArc(-kVXCoordLimit, 0, kVXCoordLimit, 0, kVXCoordLimit, kVXCoordLimit, false, 0, big);
    EXPECT_FALSE(layer->AppendArc(big).IsValid()); // radius beyond the limit
}

TEST(Records, MergeOfTwoSyntheticJobsStaysConsistent)
{
    auto a = VXMakeSyntheticJob(VXSynthRecipe::Small());
    VXSynthRecipe recipe = VXSynthRecipe::Small();
    recipe.seed = 9;
    recipe.panelX = 2;
    auto b = VXMakeSyntheticJob(recipe);
    // Read before the merge, since merging adds the second job's nets to this one.
    const int highestA = a->GetHighestNetCode();
    ASSERT_TRUE(a->Merge(*b));
    EXPECT_EQ(a->GetLastUsedDataLayer(), 9);
    // Each small job has five data layers, so b's 0 to 4 arrive at 5 to 9.
    for (int i = 5; i <= 9; ++i) {
        const CVXDataLayer* from = b->GetNthDataLayer(i - 5);
        const CVXDataLayer* to = a->GetNthDataLayer(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(to->GetName(), from->GetName());
        EXPECT_EQ(to->CountPoints(), from->CountPoints());
        EXPECT_EQ(to->CountLines(), from->CountLines());
        EXPECT_EQ(to->GetStepAndRepeatCount(), from->GetStepAndRepeatCount());
        // Same kind of list, its own copy.
        EXPECT_EQ(to->GetKind(), from->GetKind());
        if (to->GetToolList() && to->GetKind() != 3) {
            EXPECT_NE(to->GetToolListNum(), from->GetToolListNum());
            EXPECT_EQ(to->GetToolList()->GetNTools(), from->GetToolList()->GetNTools());
        }
    }
    // Net codes of the second job moved past the first job's.
    CVXPointRef pad(a->GetNthDataLayer(5));
    ASSERT_TRUE(pad.Next());
    CVXPointRef orig(b->GetNthDataLayer(0));
    ASSERT_TRUE(orig.Next());
    // The shift is a's highest code before the merge: with 40 there, code 3 would become 43.
    EXPECT_EQ(pad.GetNetCode(), orig.GetNetCode() + highestA);
    EXPECT_EQ(a->GetNetName(pad.GetNetCode()), b->GetNetName(orig.GetNetCode()));
}
