// Which folder each data layer falls in, and which physical layers the explorer shows.

#include "explorer/vxexploreriter.h"

#include "explorerfixture.h"

#include "vxdb/vxsynth.h"

#include <gtest/gtest.h>

#include <set>

using namespace explorertest;

namespace {

// Checks which data layers and physical layers the explorer's iterators visit, by building small
// jobs and comparing lists of indexes. The two helpers here run an iterator to its end and return
// the indexes in the order visited, so a comparison covers the order too. An iterator stands
// before its first item until Next is called. The table tests build a fresh job for each case, so
// that cases cannot affect each other, and the last test compares random jobs with a rule written
// out in plain form.
template <class Iter>
std::vector<int> Walk(CVXJob& job, int physical = -1)
{
    // The default of -1 sets no filter, and a number from 1 up keeps only the layers on that
    // physical layer.
    Iter it(&job, 0, physical);
    std::vector<int> found;
    while (it.Next())
        found.push_back(it.GetCurrentIndex());
    return found;
}

std::vector<int> PhysicalLayersShown(CVXJob& job)
{
    CVXExplorerPhysLayersIterator it(&job);
    std::vector<int> shown;
    while (it.Next())
        shown.push_back(it.GetCurrentPhysicalLayer());
    return shown;
}

// kNowhere is for a layer that none of the three folders shows; the base iterator must pass over
// it too.
enum Folder { kNowhere, kUnassigned, kHolesRouts, kPhysical };

// The source file stands beside the spec because it is written into the import record after the
// layer has been added.
struct FolderCase {
    const char* what;
    LayerSpec spec;
    QString sourceFile;
    Folder folder;
};

TEST(ExplorerIterators, EachLayerFallsInOneFolder)
{
    // The number of the tool list decides the kind of layer: 0 is an aperture table, 128 and 130
    // are drills, 256 probes and 384 parts, while -1 means none. In phys, 0 means through all
    // layers.
    const FolderCase cases[] = {
        {"nothing at all", {.toolList = -1, .points = 0}, {}, kNowhere},
        {"a name only", {.toolList = -1, .points = 0, .name = QStringLiteral("Notes")}, {}, kUnassigned},
        {"a source file only", {.toolList = -1, .points = 0}, QStringLiteral("/tmp/a.gbr"), kUnassigned},
        {"data on no physical layer", {.toolList = 0}, {}, kUnassigned},
        {"drills on no physical layer", {.toolList = 130}, {}, kUnassigned},
        {"drills through", {.toolList = 130, .phys = {0}}, {}, kHolesRouts},
        {"drills on physical layer 2", {.toolList = 128, .phys = {2}}, {}, kHolesRouts},
        {"apertures on physical layer 1", {.toolList = 0, .phys = {1}}, {}, kPhysical},
        {"an empty layer on physical layer 1", {.toolList = 0, .phys = {1}, .points = 0}, {}, kPhysical},
        {"probes on physical layer 1", {.toolList = 256, .phys = {1}}, {}, kPhysical},
        {"parts on physical layer 1", {.toolList = 384, .phys = {1}}, {}, kPhysical},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVXJob job;
        LayerSpec spec = c.spec;
        // A slot other than 0 makes sure that the iterators skip empty slots and report the index
        // they really found.
        spec.slot = 7;
        AddLayer(job, spec);
        if (!c.sourceFile.isEmpty())
            job.GetNthDataLayer(7)->ImportRecord().path = c.sourceFile;
        const std::vector<int> seven{7}, none;
        EXPECT_EQ(Walk<CVXExplorerUnassignedDataLayerIterator>(job), c.folder == kUnassigned ? seven : none);
        EXPECT_EQ(Walk<CVXExplorerHolesRoutsDataLayerIterator>(job), c.folder == kHolesRouts ? seven : none);
        EXPECT_EQ(Walk<CVXExplorerPhysLayersDataLayerIterator>(job), c.folder == kPhysical ? seven : none);
        // The base iterator must find the layer whichever folder it is in. Together the four
        // checks also show that no layer falls in two folders.
        EXPECT_EQ(Walk<CVXExplorerBaseDataLayerIterator>(job), c.folder == kNowhere ? none : seven);
    }
}

TEST(ExplorerIterators, APhysicalLayerFilterLimitsTheLayersOfOnePhysicalLayer)
{
    CVXJob job;
    AddLayer(job, {.slot = 0, .toolList = 0, .phys = {1}});
    AddLayer(job, {.slot = 1, .toolList = 0, .phys = {2}});
    AddLayer(job, {.slot = 2, .toolList = 0, .phys = {1, 2}});
    // Layer 2 lies on both physical layers, so it appears under either filter.
    EXPECT_EQ(Walk<CVXExplorerPhysLayersDataLayerIterator>(job, 1), (std::vector<int>{0, 2}));
    EXPECT_EQ(Walk<CVXExplorerPhysLayersDataLayerIterator>(job, 2), (std::vector<int>{1, 2}));
    // 128 or more means no filter.
    EXPECT_EQ(Walk<CVXExplorerPhysLayersDataLayerIterator>(job, 128), (std::vector<int>{0, 1, 2}));
}

TEST(ExplorerIterators, AFullJobEndsAtTheLastSlot)
{
    CVXJob job;
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot)
        AddLayer(job, {.slot = slot, .toolList = 0, .points = 1});
    // A job with no blank slot: the search must stop at the end of the slots, as no gap comes
    // before it.
    EXPECT_EQ(Walk<CVXExplorerUnassignedDataLayerIterator>(job).size(), 256u);
    CVXExplorerUnassignedDataLayerIterator it(&job);
    while (it.Next()) {
    }
    // After the last Next the index is one past slot 255, and there is no current layer to use.
    EXPECT_EQ(it.GetCurrentIndex(), 256);
    EXPECT_FALSE(it.GetCurrentLayer());
}

// Each function changes one thing about physical layer 5 in an otherwise empty job, and shown says
// whether that is enough to make it appear.
struct PhysicalCase {
    const char* what;
    std::function<void(CVXJob&)> make;
    bool shown;
};

TEST(ExplorerIterators, PhysicalLayersShownWhenTheyHoldOrCarryAnything)
{
    const PhysicalCase cases[] = {
        {"an untouched slot", [](CVXJob&) {}, false},
        {"a name", [](CVXJob& j) { j.GetNthPhysicalLayer(5)->SetName(QStringLiteral("Inner")); }, true},
        {"a side", [](CVXJob& j) { j.GetNthPhysicalLayer(5)->SetSide(0); }, true},
        {"a signal type", [](CVXJob& j) { j.GetNthPhysicalLayer(5)->SetSignalType(1); }, true},
        {"facing down", [](CVXJob& j) { j.GetNthPhysicalLayer(5)->SetFacesDown(1); }, true},
        {"the spare word", [](CVXJob& j) { j.GetNthPhysicalLayer(5)->SetSpareWord(3); }, true},
        {"type 1 with a name",
         [](CVXJob& j) {
             // A name alone would show the layer, as the second case proves, so this case shows
             // that type 1 outweighs it.
             j.GetNthPhysicalLayer(5)->SetName(QStringLiteral("Through"));
             j.GetNthPhysicalLayer(5)->SetType(1);
         },
         false},
        {"an image layer", [](CVXJob& j) { AddLayer(j, {.slot = 3, .toolList = 0, .phys = {5}}); }, true},
        {"a drill layer on it", [](CVXJob& j) { AddLayer(j, {.slot = 3, .toolList = 128, .phys = {5}}); }, true},
        {"only a through drill layer", [](CVXJob& j) { AddLayer(j, {.slot = 3, .toolList = 128, .phys = {0}}); },
         false},
    };
    for (const PhysicalCase& c : cases) {
        SCOPED_TRACE(c.what);
        CVXJob job;
        c.make(job);
        const std::vector<int> five{5}, none;
        EXPECT_EQ(PhysicalLayersShown(job), c.shown ? five : none);
    }
}

// The acceptance test walks the template's phases; its result is the plain rule "a type other
// than 1, and a data layer on it or any setting or name".
TEST(ExplorerIterators, PhysicalLayerPhasesGiveThePlainRule)
{
    // The seed alone determines the job, so a failure can be repeated from the number in the
    // trace.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        VXSynthRng rng(seed);
        CVXJob job;
        // Starts at 1, as 0 stands for through and is no layer of its own.
        for (int n = 1; n < 40; ++n) {
            CVXPhysicalLayer* p = job.GetNthPhysicalLayer(n);
            // Half of the draws, 3 to 5, leave the layer untouched.
            switch (rng.Below(6)) {
            case 0: p->SetName(QStringLiteral("P")); break;
            case 1: p->SetType(int(rng.Below(4))); break;
            case 2: p->SetSide(int(rng.Below(4))); break;
            default: break; // mostly placeholders, so that rejected layers follow each other
            }
        }
        for (int slot = 0; slot < 60; ++slot) {
            // Fills about one slot in three, some 20 of the 60.
            if (rng.Below(3) != 0)
                continue;
            const int kinds[] = {0, 128, 256, -1};
            // Values in braces are evaluated from left to right, so the random draws keep their
            // order and a seed gives the same job with every compiler.
            AddLayer(job, {.slot = slot,
                           .toolList = kinds[rng.Below(4)],
                           .phys = {int(rng.Below(40))},
                           .points = int(rng.Below(2))});
        }
        std::vector<int> plain;
        // Goes over all slots and not just the 39 changed above, so layers shown wrongly further
        // up are noticed.
        for (int n = 1; n < kVXPhysicalLayerSlots; ++n) {
            const CVXPhysicalLayer* p = job.GetNthPhysicalLayer(n);
            if (p->GetType() != 1 && (p->ContainsAnyDataLayer() || !p->IsPlaceholder()))
                plain.push_back(n);
        }
        EXPECT_EQ(PhysicalLayersShown(job), plain);
    }
}

} // namespace
