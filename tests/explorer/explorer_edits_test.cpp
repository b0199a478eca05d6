// The explorer's edits of the data model: tables copied into too few slots, the seven moves of
// dropped layers with their positions and fix-ups, conversions asked for, polarity inverted, and
// which edits empty the undo journal.

#include "explorer/vxexploreredits.h"

#include "explorerfixture.h"

#include "vxdb/vxprompter.h"
#include "vxdb/vxundo.h"

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Calls the edit functions directly on a job, without a tree. Questions they ask go to the
// scripted prompter, and reasons for failure arrive in err.
class ExplorerEdits : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // The prompter in use is global, so the former one is kept and put back in TearDown.
        // Otherwise the global would still point to this member after the fixture is gone.
        previous = VXSetPrompter(&prompter);
        job = MakeStandardJob();
    }
    void TearDown() override
    {
        VXSetPrompter(previous);
        ExplorerTest::TearDown();
    }
    // The slot of the data layer named name; -1 when none.
    int SlotOf(const QString& name) const
    {
        for (int i = 0; i < 256; ++i)
            if (job->GetNthDataLayer(i)->GetName() == name)
                return i;
        return -1;
    }
    // The name must exist, as the -1 of a failed search would be passed on as a slot. Call it
    // again after an edit that moves layers.
    CVXDataLayer* Named(const char* name) const { return job->GetNthDataLayer(SlotOf(QString::fromLatin1(name))); }
    // An edit the journal holds.
    void JournalOneEdit()
    {
        CVXUndoJournal& journal = job->GetUndoJournal();
        journal.BeginEdit(1);
        journal.RecordJobState();
        journal.CommitEdit();
        ASSERT_EQ(journal.GetEditCount(), 1);
    }

    VXScriptedPrompter prompter;
    IVXPrompter* previous = nullptr;
    std::unique_ptr<CVXJob> job;
    QString err;
};

TEST_F(ExplorerEdits, ThreeTableCopiesIntoTwoFreeSlotsMakeTwoAndSaySo)
{
    // Every aperture slot but two is taken.
    for (int slot = 1; slot < 128; ++slot)
        if (job->GetToolList(slot)->IsEmpty() && slot < 126)
            job->GetToolList(slot)->SetName(QStringLiteral("T%1").arg(slot));
    CVXAperList* a = job->GetAperList(0);
    a->SetName(QStringLiteral("Top"));
    // Three copies are asked for and two fit. The call returns false, but the two already made
    // stay in slots 126 and 127.
    EXPECT_FALSE(CopyApertureTables({a, a, a}, err));
    EXPECT_EQ(err, QStringLiteral("The database is full, however some of the items may have been copied."));
    EXPECT_EQ(job->GetToolList(126)->GetName(), QStringLiteral("Copy of Top"));
    EXPECT_EQ(job->GetToolList(127)->GetName(), QStringLiteral("Copy of Top"));
    EXPECT_EQ(job->GetToolList(127)->GetNTools(), a->GetNTools());
}

TEST_F(ExplorerEdits, AssignWithCopyGivesTheLayerACopyAndLeavesTheTable)
{
    CVXDataLayer* scratch = Named("Scratch");
    ASSERT_TRUE(AssignApertureTableToLayer(job->GetAperList(5), scratch, true, err));
    const CVXToolList* copy = scratch->GetToolList();
    // The layer must have a table of its own: a number of 5 would mean it was given Spare itself.
    EXPECT_NE(copy->GetToolListNumber(), 5);
    EXPECT_EQ(copy->GetName(), QStringLiteral("Copy of Spare"));
    EXPECT_EQ(job->GetToolList(5)->GetName(), QStringLiteral("Spare"));
    // A drill table makes a pad/trace layer a hole/rout layer through all physical layers.
    ASSERT_TRUE(AssignDrillTableToLayer(job->GetDrillRack(0), scratch, err));
    EXPECT_TRUE(scratch->IsHoleOrRoutLayer());
    EXPECT_TRUE(scratch->IsExplicitlyOnNthPhysicalLayer(0));
}

// One move and its expected result. For example, moving top.gbr onto Scratch takes it out of slot
// 0, Scratch slides from 3 to 2, and top.gbr lands right behind it in slot 3, on no physical
// layer, as Scratch is. Moving Scratch onto bottom.gbr, in slot 1, puts it in slot 2 with
// membership 2.
struct MoveCase {
    const char* what;
    const char* moved;  // the dragged layer's name
    const char* target; // a data layer's name, "P<n>" a physical layer, "" none
    bool copy;
    int answer;         // the conversion question's answer (0: not asked)
    int slot;           // where the moved (or copied) layer ends
    int physical;       // its membership afterwards (-1 none, 0 through, n)
    bool holeRout;      // its kind afterwards
};

class ExplorerMoves : public ExplorerEdits, public testing::WithParamInterface<MoveCase> {};

// Every case starts from a fresh standard job, because the test framework builds a new fixture for
// each parameter. The expected slots can thus be read against the job's original layout.
TEST_P(ExplorerMoves, PositionAndFixUps)
{
    const MoveCase& c = GetParam();
    if (c.answer)
        prompter.Answer(c.answer);
    CVXDataLayer* moved = Named(c.moved);
    const QString target = QString::fromLatin1(c.target);
    // "P2" becomes physical layer 2. The check for two characters allows one digit only, and an
    // empty target leaves both pointers null, which the moves take as no particular target.
    CVXPhysicalLayer* physical = target.startsWith('P') && target.size() == 2 ? job->GetNthPhysicalLayer(target.mid(1).toInt()) : nullptr;
    CVXDataLayer* layer = !physical && !target.isEmpty() ? Named(c.target) : nullptr;
    const std::vector<CVXDataLayer*> layers{moved};
    const QString what = QString::fromLatin1(c.what);
    // Stays false when the name in the case matches none of the branches, so a misspelt one fails
    // at the assertion below.
    bool ok = false;
    if (what == "MoveDataLayers")
        ok = MoveDataLayers(layers, physical, c.copy, err);
    else if (what == "MoveLayersToLayer")
        ok = MoveLayersToLayer(layers, layer, c.copy, err);
    else if (what == "MoveHolesRoutsLayers")
        ok = MoveHolesRoutsLayers(layers, layer, c.copy, err);
    else if (what == "MoveHolesRoutsLayersToLayer")
        ok = MoveHolesRoutsLayersToLayer(layers, layer, c.copy, err);
    else if (what == "MoveHolesRoutsLayersToPhysical")
        ok = MoveHolesRoutsLayersToPhysical(layers, physical, c.copy, err);
    else if (what == "MoveLayersToHolesRoutsLayer")
        ok = MoveLayersToHolesRoutsLayer(layers, layer, c.copy, err);
    // Cancelling the conversion counts as success too: in both cancelled cases the call must
    // return true while the layer keeps its slot, membership and kind.
    ASSERT_TRUE(ok) << err.toStdString();
    // This fails if an expected question was never asked, and the next line fails if one came that
    // the case did not foresee.
    EXPECT_TRUE(prompter.AllAnswersUsed());
    EXPECT_TRUE(prompter.Unscripted().isEmpty());
    const CVXDataLayer* placed = job->GetNthDataLayer(c.slot);
    EXPECT_EQ(placed->GetName(), QString::fromLatin1(c.moved));
    EXPECT_EQ(placed->GetPhysicalLayerMembership(), c.physical);
    EXPECT_EQ(placed->IsHoleOrRoutLayer(), c.holeRout);
    // Looks at a slot other than the copy's own: with the copy in slot 0, slot 1 must still hold a
    // named layer.
    if (c.copy)
        EXPECT_EQ(job->GetNthDataLayer(c.slot == 0 ? 1 : 0)->GetName().isEmpty(), false);
}

// The standard job: 0 top.gbr (P1), 1 bottom.gbr (P2), 2 drill.xln (through), 3 Scratch
// (unassigned), 4 probes (P1).
INSTANTIATE_TEST_SUITE_P(
    Seven, ExplorerMoves,
    testing::Values(
        MoveCase{"MoveDataLayers", "Scratch", "P2", false, 0, 0, 2, false},
        MoveCase{"MoveDataLayers", "top.gbr", "", false, 0, 0, -1, false},
        MoveCase{"MoveDataLayers", "bottom.gbr", "P1", true, 0, 0, 1, false},
        MoveCase{"MoveLayersToLayer", "Scratch", "bottom.gbr", false, 0, 2, 2, false},
        MoveCase{"MoveLayersToLayer", "top.gbr", "Scratch", false, 0, 3, -1, false},
        MoveCase{"MoveHolesRoutsLayers", "drill.xln", "Scratch", false, 0, 3, -1, true},
        MoveCase{"MoveHolesRoutsLayers", "drill.xln", "", false, 0, 0, 0, true},
        MoveCase{"MoveHolesRoutsLayersToLayer", "drill.xln", "Scratch", false, 0, 3, -1, true},
        MoveCase{"MoveHolesRoutsLayersToLayer", "drill.xln", "top.gbr", false, kVXAnswerOk, 1, 1, false},
        MoveCase{"MoveHolesRoutsLayersToLayer", "drill.xln", "top.gbr", false, kVXAnswerCancel, 2, 0, true},
        MoveCase{"MoveHolesRoutsLayersToPhysical", "drill.xln", "P2", false, kVXAnswerOk, 0, 2, false},
        MoveCase{"MoveLayersToHolesRoutsLayer", "Scratch", "drill.xln", false, kVXAnswerOk, 3, 0, true},
        MoveCase{"MoveLayersToHolesRoutsLayer", "top.gbr", "", false, kVXAnswerCancel, 0, 1, false}));

TEST_F(ExplorerEdits, AConversionMakesCopyOfTables)
{
    prompter.Answer(kVXAnswerOk);
    const QString rackName = job->GetDrillRack(0)->GetName();
    // Dropping a hole/rout layer onto a pad/trace layer turns it into one, so its drill table must
    // become an aperture table, and this is asked first.
    ASSERT_TRUE(MoveHolesRoutsLayersToLayer({Named("drill.xln")}, Named("bottom.gbr"), false, err));
    // Looked up again, since the move has put the layer in another slot.
    const CVXDataLayer* moved = Named("drill.xln");
    ASSERT_NE(moved->GetAperList(), nullptr);
    EXPECT_EQ(moved->GetAperList()->GetName(), QStringLiteral("Copy of ") + rackName);
    EXPECT_EQ(moved->GetPhysicalLayerMembership(), 2);
    EXPECT_EQ(prompter.Log().front().text,
              QStringLiteral("About to change Drill Table(s) into Aperture Table(s) \n Are you sure?"));
}

TEST_F(ExplorerEdits, PolarityInvertedTwice)
{
    AddLayer(*job, {.slot = 5, .toolList = 0, .phys = {1}, .name = QStringLiteral("silk")});
    CVXPhysicalLayer* top = job->GetNthPhysicalLayer(1);
    // Top holds top.gbr, probes and silk.
    ASSERT_TRUE(InvertPhysicalLayerPolarity(top, err));
    // The three layers lie in slots 0, 4 and 5. After one inversion the last of them has polarity
    // 1 and those before it have 2; a second inversion brings all three to 0.
    EXPECT_EQ(Named("top.gbr")->GetPolarity(), 2);
    EXPECT_EQ(Named("probes")->GetPolarity(), 2);
    EXPECT_EQ(Named("silk")->GetPolarity(), 1);
    ASSERT_TRUE(InvertPhysicalLayerPolarity(top, err));
    for (const char* name : {"top.gbr", "probes", "silk"})
        EXPECT_EQ(Named(name)->GetPolarity(), 0) << name;
}

TEST_F(ExplorerEdits, NewLayersAndTheirRepairedTables)
{
    // Empties table 0, which the new layer will use, so that the call has a table to repair; the
    // name checked below shows that it did.
    job->GetAperList(0)->Init();
    ASSERT_TRUE(NewDataLayer(job.get(), 1, err));
    const CVXDataLayer* made = job->GetNthDataLayer(0);
    EXPECT_EQ(made->GetName(), QStringLiteral("New Data Layer"));
    EXPECT_EQ(made->GetPolarity(), 1);
    EXPECT_EQ(made->GetToolListNum(), 0);
    EXPECT_EQ(job->GetAperList(0)->GetName(), QStringLiteral("New Aperture Table"));
    ASSERT_TRUE(NewDataLayerLike(Named("bottom.gbr"), 0, err));
    // The new layer goes directly behind its model. NewDataLayer has already pushed bottom.gbr
    // from slot 1 to 2, so this reads slot 3. The membership is taken over from the model, the
    // name and source file are not.
    const CVXDataLayer* like = job->GetNthDataLayer(SlotOf(QStringLiteral("bottom.gbr")) + 1);
    EXPECT_EQ(like->GetName(), QStringLiteral("New Data Layer"));
    EXPECT_EQ(like->GetPhysicalLayerMembership(), 2);
    EXPECT_TRUE(like->GetSourceFileName().isEmpty());
}

TEST_F(ExplorerEdits, TheJournalIsEmptiedByLayerAndToolEditsAndKeptByHide)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool empties;
    };
    // The edits run one after another on the same job. They look layers up by name when called,
    // because the deletion and the move before them may have shifted slots.
    const std::vector<Case> cases = {
        {"hide", [&] { SetDataLayerMode(Named("top.gbr"), 0); }, false},
        {"delete", [&] { Named("Scratch")->DeleteContents(); }, true},
        {"move", [&] { MoveDataLayers({Named("bottom.gbr")}, nullptr, false, err); }, true},
        {"compress",
         [&] {
             job->GetAperList(0)->AppendNewTool();
             CompressToolTable(job->GetAperList(0), err);
         },
         true},
        {"sort",
         [&] {
             CVXAperList* list = job->GetAperList(0);
             // Code 5 is added before 3, so the table is out of order and the sort has work to do.
             list->AppendNewTool()->SetToolSelectCode(5, nullptr, false);
             list->AppendNewTool()->SetToolSelectCode(3, nullptr, false);
             SortToolTable(list, err);
         },
         true},
    };
    for (const Case& c : cases) {
        JournalOneEdit();
        c.edit();
        EXPECT_EQ(job->GetUndoJournal().GetEditCount(), c.empties ? 0 : 1) << c.what;
        // After the hide the edit is still in the journal; without this the next JournalOneEdit
        // would count 2 and fail.
        job->GetUndoJournal().Clear();
    }
}

} // namespace
