/*
 * Checks the generator of synthetic test data: one recipe must give the same job, and the same
 * saved bytes, each time, and its counts must show up in the job and in the Gerber and Excellon
 * texts written from it. Jobs are compared through their saved form, which covers all serialized
 * data at once.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include <zlib.h>

#include "vxdb/vxarchive.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxsynth.h"

namespace {
// Serializes the job into memory. The bytes are read while the archive still exists, so they have
// to reach the buffer by the end of Serialize.
QByteArray Save(CVXJob& job)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    CVXArchive ar(&buf, CVXArchive::store, "synth.vwk");
    job.Serialize(ar);
    return buf.data();
}
} // namespace

TEST(Synth, SmallJobIsDeterministicAndReadsBack)
{
    auto a = VXMakeSyntheticJob(VXSynthRecipe::Small());
    auto b = VXMakeSyntheticJob(VXSynthRecipe::Small());
    const QByteArray bytes = Save(*a);
    EXPECT_EQ(Save(*b), bytes);
    // Pinned: a change of the generator or of the workfile layout shows here.
    const uint32_t crc = uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.constData()), size_t(bytes.size())));
    EXPECT_EQ(crc, 0x9e4304d2u) << std::hex << crc;
    CVXJob loaded;
    QByteArray copy = bytes;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    CVXArchive ar(&in, CVXArchive::load, "synth.vwk");
    loaded.Serialize(ar);
    EXPECT_EQ(Save(loaded), bytes);

    const VXSynthRecipe recipe = VXSynthRecipe::Small();
    const CVXDataLayer* signal = a->GetNthDataLayer(0);
    EXPECT_EQ(signal->CountPoints(), recipe.pads);
    // An arc counts as one line although it takes two slots, and each polygon hole adds four
    // edges: a polygon of 6 vertices with 2 holes makes 6 + 8 = 14 lines.
    EXPECT_EQ(signal->CountLines(), recipe.traces + recipe.arcs + recipe.polygons * (recipe.polygonVertices + 4 * recipe.polygonHoles));
    EXPECT_EQ(a->GetNthDataLayer(2)->CountPoints(), recipe.holes);
    EXPECT_EQ(a->GetNthDataLayer(3)->CountLines(), recipe.testPoints);
    EXPECT_EQ(a->GetNthDataLayer(4)->GetPartText(0), "R1");
    CVXRect ext;
    EXPECT_TRUE(a->GetVisibleExtents(&ext, 1));
    EXPECT_TRUE(recipe.board.IsInside(ext.CenterPoint()));
}

TEST(Synth, OtherSeedsPanelsAndFractions)
{
    VXSynthRecipe recipe = VXSynthRecipe::Small();
    recipe.seed = 2;
    recipe.panelX = 2;
    recipe.panelY = 3;
    recipe.markedFraction = 0.5;
    recipe.deletedFraction = 0.1;
    recipe.layout = VXSynthRecipe::Grid;
    auto job = VXMakeSyntheticJob(recipe);
    EXPECT_NE(Save(*job), Save(*VXMakeSyntheticJob(VXSynthRecipe::Small())));
    // Two panels across by three down give six repeats.
    EXPECT_EQ(job->GetNthDataLayer(0)->GetStepAndRepeatCount(), 6);
    EXPECT_GT(job->GetMarkedPointCount(), 0);
    CVXPointRef deleted(job->GetNthDataLayer(0), kVXEditDeleted);
    EXPECT_TRUE(deleted.Next());
}

TEST(Synth, GerberAndExcellonDescribeTheSameObjects)
{
    const VXSynthRecipe recipe = VXSynthRecipe::Small();
    QBuffer gerber, excellon;
    gerber.open(QIODevice::WriteOnly);
    excellon.open(QIODevice::WriteOnly);
    VXWriteSyntheticGerber(recipe, 0, gerber);
    VXWriteSyntheticExcellon(recipe, excellon);
    const QByteArray g = gerber.data(), e = excellon.data();
    EXPECT_TRUE(g.startsWith("G04 "));
    EXPECT_TRUE(g.endsWith("M02*\n"));
    EXPECT_EQ(g.count("D03*"), recipe.pads);
    // Each outline and each hole is a region of its own, so a polygon with 2 holes opens 3
    // regions.
    EXPECT_EQ(g.count("G36*"), recipe.polygons * (1 + recipe.polygonHoles));
    EXPECT_EQ(g.count("G02") + g.count("G03"), recipe.arcs);
    EXPECT_TRUE(e.startsWith("M48\nMETRIC\n"));
    EXPECT_EQ(e.count("M15"), recipe.routs);
}
