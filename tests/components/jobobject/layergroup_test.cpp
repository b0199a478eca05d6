/*
 * Checks the text language that names sets of data layers, in both directions: CVXLayerGroupParser
 * turns text into a CVXLayerSet, and CVXReverseLayerGroupParser turns a set back into text. Both
 * work against a job, because terms such as P1, DRILLS or HIDDEN depend on what its layers hold.
 * Text counts data layers from 1, sets and masks from 0.
 */
#include <gtest/gtest.h>

#include <random>

#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"

namespace {
// L1, L2 pads on P1 (L2 named "Silk"), L3 a through drill layer, L4 hidden on P2, L6 unassigned.
void MakeLayers(CVXJob& job)
{
    // Index 4 stays untouched, so the job has five used layers with a gap, which separates "all"
    // from "all used".
    for (int i : {0, 1, 3, 5})
        job.GetNthDataLayer(i)->SetAperListNum(0);
    job.GetNthDataLayer(0)->SetIsOnNthPhysicalLayer(1, true);
    job.GetNthDataLayer(1)->SetIsOnNthPhysicalLayer(1, true);
    job.GetNthDataLayer(1)->SetName("Silk");
    job.GetNthDataLayer(2)->SetDrillRackNum(0);
    job.GetNthDataLayer(2)->SetIsOnNthPhysicalLayer(0, true);
    job.GetNthDataLayer(3)->SetIsOnNthPhysicalLayer(2, true);
    job.GetNthDataLayer(3)->SetViewState(0);
    job.GetNthDataLayer(5)->SetName("Loose");
}

std::vector<int> Eval(CVXJob& job, const QString& text, int flags = 0, bool* ok = nullptr)
{
    CVXLayerSet set;
    QString err;
    CVXLayerGroupParser parser(&job, CVXLayerGroup(text, 2, flags), flags);
    // Only a result of 1 counts as success; the set is returned either way, so the table also sees
    // what a failed parse leaves behind.
    const int r = parser.Evaluate(set, &err);
    if (ok)
        *ok = r == 1;
    return set.Layers();
}
} // namespace

TEST(LayerGroup, GrammarTable)
{
    CVXJob job;
    MakeLayers(job);
    struct Case {
        const char* text;
        int flags;
        bool ok;
        std::vector<int> layers;
    };
    std::vector<int> all(256);
    for (int i = 0; i < 256; ++i)
        all[size_t(i)] = i;
    // An exclamation mark takes layers out: PADS gives 0, 1, 3, 5 and !"Silk" removes 1. A bad
    // term empties the whole result, as "L1 FOO" shows, and empty text passes only with flag 1.
    const std::vector<Case> cases = {
        {"L1", 0, true, {0}},
        {"l3-l5", 0, true, {2, 3, 4}},
        {"L3-5, L1", 0, true, {0, 2, 3, 4}},
        {"L1 L2", 0, true, {0, 1}},
        {"*", 0, true, all},
        {"ALL", 4, true, {0, 1, 2, 3, 5}},
        {"P1", 0, true, {0, 1}},
        {"P0", 0, true, {2}},
        {"P1-P2", 0, true, {0, 1, 3}},
        {"visible", 0, true, {0, 1, 2, 5}},
        {"HIDDEN", 0, true, {3}},
        {"DRILLS", 0, true, {2}},
        {"PADS,!\"Silk\"", 0, true, {0, 3, 5}},
        {"UNASSIGNED", 0, true, {5}},
        {"* !L2-L256", 0, true, {0}},
        {"NONE", 0, true, {}},
        {"", 1, true, {}},
        {"", 0, false, {}},
        {"L0", 0, false, {}},
        {"L257", 0, false, {}},
        {"L5-L3", 0, false, {}},
        {"P128", 0, false, {}},
        {"L1 FOO", 0, false, {}},
        {"\"open", 0, false, {}},
        {"L1;L2", 0, false, {}},
        {"L99999999999", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        EXPECT_EQ(Eval(job, c.text, c.flags, &ok), c.layers);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(LayerGroup, SyntaxErrorWarnsUnlessSilent)
{
    VXScriptedPrompter prompter;
    IVXPrompter* previous = VXSetPrompter(&prompter);
    CVXJob job;
    CVXLayerSet set;
    EXPECT_EQ(CVXLayerGroupParser(&job, CVXLayerGroup("L1 ?"), 0).Evaluate(set), 0);
    EXPECT_EQ(CVXLayerGroupParser(&job, CVXLayerGroup("L1 ?"), 2).Evaluate(set), 0);
    EXPECT_EQ(CVXLayerGroupParser(&job, CVXLayerGroup("L1 ?")).CheckSyntax(), 0);
    EXPECT_EQ(CVXLayerGroupParser(&job, CVXLayerGroup("L1")).CheckSyntax(), 1);
    // Three calls fail on the text, but one prompt is expected: flag 2 silences a parse, and
    // CheckSyntax only returns its verdict.
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_EQ(prompter.Log()[0].text, "Syntax error in layer group \"L1 ?\" at \"?\".");
    uint8_t mask[256];
    EXPECT_EQ(job.ParseLayerList(CVXLayerGroup("L1 ?", 2, 2), mask), -1);
    VXSetPrompter(previous);
}

TEST(LayerGroup, FabricatedTextReadsBackToTheSameSet)
{
    CVXJob job;
    MakeLayers(job);
    EXPECT_EQ(CVXReverseLayerGroupParser::FabricateText(&job, CVXLayerSet()), "NONE");
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        CVXLayerSet set;
        const int n = int(rng() % 20);
        // Odd rounds draw from the first eight layers, where groupings such as P1 are likely; even
        // rounds spread over all 256.
        for (int k = 0; k < n; ++k)
            set.Add(int(rng() % (round % 2 ? 8 : 256)));
        const QString text = CVXReverseLayerGroupParser::FabricateText(&job, set);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(Eval(job, text), set.Layers());
    }
    CVXLayerSet p1;
    p1.Add(0);
    p1.Add(1);
    p1.Add(7);
    // Layers 0 and 1 are exactly the members of P1, so they shrink to that name, and index 7 is
    // left as L8.
    EXPECT_EQ(CVXReverseLayerGroupParser::FabricateText(&job, p1), "P1, L8");
    uint8_t mask[256];
    EXPECT_EQ(job.ParseLayerList(CVXLayerGroup("*"), mask), 256);
    EXPECT_EQ(job.ParseLayerList(CVXLayerGroup("*", 2, 4), mask), 5); // used layers only
    EXPECT_EQ(mask[5], 1);
    EXPECT_EQ(mask[4], 0);
}
