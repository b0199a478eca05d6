/*
 * Writes a synthetic job's layer to a Gerber or Excellon file, imports that file into an empty job
 * and compares the result with the layer it came from. The same recipe drives both
 * VXMakeSyntheticJob and the file writer, so the comparison relies on the two producing the same
 * objects from it. Point and line counts are compared first, then the pad centres as exact
 * integers, so a rounding loss of one unit in the file would show.
 */
#include "vxip/vxinputs.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxsynth.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <tuple>

namespace {

// A multiset makes the comparison independent of storage order but still counts pads stacked on
// one centre. Only positions are collected, so a wrong tool or size would not be noticed here.
std::multiset<std::tuple<int32_t, int32_t>> PadCentres(const CVXDataLayer& layer)
{
    std::multiset<std::tuple<int32_t, int32_t>> out;
    for (int32_t c = 0; c < layer.Points().GetChunkCount(); ++c) {
        const auto& ch = *layer.Points().GetChunk(c);
        // Marker slots sit among the points in a chunk and are skipped, so they do not add false
        // centres.
        for (int32_t s = 0; s < ch.GetCount(); ++s)
            if (!ch[s].IsMarkerSlot())
                out.insert({ch[s].GetX(), ch[s].GetY()});
    }
    return out;
}

// The generator's own Gerber of a layer reads back into the same objects.
TEST(ImportSynthetic, GeneratedGerberReadsBackTheSameLayer)
{
    VXSynthRecipe recipe = VXSynthRecipe::Small();
    recipe.signalLayers = 1;
    const std::unique_ptr<CVXJob> source = VXMakeSyntheticJob(recipe);
    const CVXDataLayer* original = nullptr;
    // Ends at the first layer of kind 0 that has objects, since a non-null original stops the
    // loop.
    for (int i = 0; i < kVXDataLayerSlots && !original; ++i) {
        const CVXDataLayer* l = source->GetNthDataLayer(i);
        if (l->HasObjects() && l->GetKind() == 0)
            original = l;
    }
    ASSERT_NE(original, nullptr);

    QTemporaryDir dir;
    const QString path = dir.path() + "/synthetic.gbr";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    VXWriteSyntheticGerber(recipe, 0, f);
    // Closing flushes the buffered output before the import reads the file by its path.
    f.close();

    CVXJob job;
    CVXImportListNode node(&job, path);
    ASSERT_TRUE(node.Recognize());
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* read = job.GetNthDataLayer(0);
    EXPECT_EQ(read->CountPoints(), original->CountPoints());
    EXPECT_EQ(read->CountLines(), original->CountLines());
    EXPECT_EQ(PadCentres(*read), PadCentres(*original));
    // Pour holes are written as clear regions, so they come back as clear polygons of their own.
}

TEST(ImportSynthetic, GeneratedExcellonReadsBackTheSameHoles)
{
    VXSynthRecipe recipe = VXSynthRecipe::Small();
    const std::unique_ptr<CVXJob> source = VXMakeSyntheticJob(recipe);
    const CVXDataLayer* original = nullptr;
    for (int i = 0; i < kVXDataLayerSlots && !original; ++i) {
        const CVXDataLayer* l = source->GetNthDataLayer(i);
        // Holes and routs are chosen by layer type here, not by kind as in the Gerber test.
        if (l->HasObjects() && l->IsHoleOrRoutLayer())
            original = l;
    }
    ASSERT_NE(original, nullptr);
    QTemporaryDir dir;
    const QString path = dir.path() + "/synthetic.drl";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    VXWriteSyntheticExcellon(recipe, f);
    f.close();

    CVXJob job;
    CVXImportListNode node(&job, path);
    ASSERT_TRUE(node.Recognize());
    EXPECT_TRUE(node.IsDrillOrRout());
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_HOLES_ROUTS, 0), 1) << node.GetImportErrorStr().toStdString();
    const CVXDataLayer* read = job.GetNthDataLayer(0);
    EXPECT_EQ(read->CountPoints(), original->CountPoints());
    EXPECT_EQ(read->CountLines(), original->CountLines());
    EXPECT_EQ(PadCentres(*read), PadCentres(*original));
}

} // namespace
