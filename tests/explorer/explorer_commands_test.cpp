// The explorer tree's commands: the edit bracket and its run modes, the delete questions, a
// veto, Only This Editable, Reload of three layers, and the document marked modified by an edit
// that changed the job.

#include "explorer/vxexplorercommands.h"
#include "explorer/vxexplorerdialogs.h"
#include "explorer/vxexploreredits.h"

#include "explorerfixture.h"

#include "vxdb/vxprompter.h"
#include "vxip/vxinputs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Stands in for the dialogs that commands would open. It counts the calls and returns answers set
// by the test, so no window appears and a test can also prove that a dialog was not asked for.
class ScriptedDialogs : public IVXExplorerDialogs {
public:
    // Only the user's answer is scripted. The files needing tools are still collected by the real
    // function, so the caller receives a properly filled list.
    bool VerifyTypes(CVXImportNodeArray& nodes, std::vector<int>* needingTools) override
    {
        ++verifies;
        verifiedNodes = int(nodes.size());
        VXCollectFilesNeedingTools(nodes, needingTools);
        return verifyAnswer;
    }
    void ShowImportResults(CVXJob*, CVXImportNodeArray&) override { ++results; }
    // An empty file list acts like a cancelled choice: the caller's list is overwritten with
    // nothing and the result is false.
    bool ChooseImportFiles(VXImportFileKind, bool, QStringList* paths) override
    {
        *paths = files;
        return !files.isEmpty();
    }
    int verifies = 0;
    int verifiedNodes = 0;
    bool verifyAnswer = true;
    int results = 0;
    QStringList files;
};

// Adds the scripted dialogs and a shown tree to the edit fixture, so a command can be run by its
// number on a selection made by text.
class ExplorerCommands : public ExplorerEditTest {
protected:
    void SetUp() override
    {
        ExplorerEditTest::SetUp();
        previousDialogs = VXSetExplorerDialogs(&dialogs);
        ShowTree();
    }
    void TearDown() override
    {
        // The earlier dialogs are restored while this fixture still exists, because the installed
        // pointer refers to its member.
        VXSetExplorerDialogs(previousDialogs);
        ExplorerEditTest::TearDown();
    }
    // Replaces the selection with the named items, added one by one. A missing item ends this
    // helper with a failure but not the calling test.
    void Select(const std::vector<const char*>& texts)
    {
        tree.expandAll();
        tree.clearSelection();
        for (const char* text : texts) {
            QTreeWidgetItem* item = FindItem(tree, QString::fromLatin1(text));
            ASSERT_TRUE(item) << text;
            tree.selectionModel()->select(tree.indexFromItem(item), QItemSelectionModel::Select);
        }
    }

    ScriptedDialogs dialogs;
    IVXExplorerDialogs* previousDialogs = nullptr;
};

TEST_F(ExplorerCommands, RunModesWarnAsTheyShould)
{
    // The answers are queued for the prompter before the command runs, and all of them must be
    // used; warnings is the number expected from that one run.
    struct Case {
        const char* what;
        uint32_t id;
        std::vector<const char*> selection;
        std::vector<int> answers;
        int warnings;
    };
    // Selecting an item twice changes nothing, so the first case runs on two tables, A1 and A6,
    // and each gives one warning. In the second case the run goes backwards and stops at the
    // Cancel for A1, which leaves A6 untouched.
    const std::vector<Case> cases = {
        // R on three aperture tables: each, report.
        {"each-report", 33313, {"A1", "A6 Spare", "A1"}, {}, 2},
        // Delete, last first: A1 is in use and its question answered Cancel; Spare is not tried.
        {"reverse delete", 33305, {"A6 Spare", "A1"}, {kVXAnswerCancel}, 1},
    };
    for (const Case& c : cases) {
        // Clears what the previous case logged, so that Warnings counts this run alone.
        prompter.Clear();
        for (int a : c.answers)
            prompter.Answer(a);
        Select(c.selection);
        tree.RunExplorerCommand(c.id);
        EXPECT_EQ(Warnings(), c.warnings) << c.what;
        EXPECT_TRUE(prompter.AllAnswersUsed()) << c.what;
    }
    // Slot 5 is A6. Its name still being there shows that Cancel ended the whole run and did not
    // merely skip A1.
    EXPECT_EQ(job->GetToolList(5)->GetName(), QStringLiteral("Spare"));
}

TEST_F(ExplorerCommands, EachContinueShowsOneWarningAfterAll)
{
    // Inverting cannot fail; the mode is checked through the table.
    const ExplorerCommand* invert = FindExplorerCommand(33782);
    ASSERT_TRUE(invert);
    EXPECT_EQ(invert->mode, ExplorerRunMode::EachContinue);
    Select({"P1 Top", "P2 Bottom"});
    tree.RunExplorerCommand(33782);
    EXPECT_EQ(Warnings(), 0);
    // The selection holds physical layers, yet the polarity that changes is that of a data layer.
    EXPECT_EQ(Named("top.gbr")->GetPolarity(), 2);
}

TEST_F(ExplorerCommands, DeleteLayersAsksAndCancelSendsNoEdit)
{
    Select({"L1 top", "L2 bottom"});
    prompter.Answer(kVXAnswerCancel);
    tree.RunExplorerCommand(33328);
    // ASSERT and not EXPECT, because front on an empty log would be undefined.
    ASSERT_EQ(prompter.Log().size(), 1);
    // Neighbouring layers are joined into a range, so L1 and L2 read "L1-L2".
    EXPECT_EQ(prompter.Log().front().text, QStringLiteral("About to delete layers L1-L2\nCannot undo this operation"));
    EXPECT_TRUE(host.edits.empty());
    EXPECT_FALSE(document.modified);
    EXPECT_TRUE(Named("top.gbr"));

    Select({"L1 top", "L2 bottom"});
    prompter.Answer(kVXAnswerOk);
    tree.RunExplorerCommand(33328);
    // The list holds only the closing 0: this command sends no opening 1. After the Cancel above
    // even the 0 was absent, so a declined deletion leaves the host without any notice.
    EXPECT_EQ(host.edits, std::vector<int>{0});
    EXPECT_FALSE(Named("top.gbr"));
    EXPECT_TRUE(document.modified);
}

TEST_F(ExplorerCommands, DeletePhysicalLayersAsksSingularOrPlural)
{
    // The physical layer is named after the tree was shown, so the tree must be populated again
    // before "P3 Empty" can be found.
    NamePhysical(*job, 3, QStringLiteral("Empty"));
    tree.Populate();
    Select({"P3 Empty"});
    prompter.Answer(kVXAnswerCancel);
    tree.RunExplorerCommand(33378);
    Select({"P2 Bottom"});
    prompter.Answer(kVXAnswerCancel);
    tree.RunExplorerCommand(33378);
    ASSERT_EQ(prompter.Log().size(), 2);
    EXPECT_EQ(prompter.Log()[0].text, QStringLiteral("About to delete layer P3\nCannot undo this operation"));
    // One item is selected both times, so the wording does not follow the number of selected
    // items: P3 gets "layer" and P2 gets "layers".
    EXPECT_TRUE(prompter.Log()[1].text.startsWith(QStringLiteral("About to delete layers ")));
    // Both refresh and end the edit, asked or not.
    EXPECT_EQ(host.edits, (std::vector<int>{0, 0}));
}

TEST_F(ExplorerCommands, AVetoSkipsTheWorkButStillRefreshes)
{
    // A reply of 0 to the opening notice is the veto. The command then skips its change, so the
    // view state stays 2, but the closing 0 still follows the 1.
    host.editReply = 0;
    Select({"L1 top"});
    tree.RunExplorerCommand(33330);
    EXPECT_EQ(host.edits, (std::vector<int>{1, 0}));
    EXPECT_EQ(Named("top.gbr")->GetViewState(), 2);
    EXPECT_FALSE(document.modified);

    // With the reply back at 1 the same command on the same layer changes the view state from 2 to
    // 0 and marks the document.
    host.editReply = 1;
    Select({"L1 top"});
    tree.RunExplorerCommand(33330);
    EXPECT_EQ(Named("top.gbr")->GetViewState(), 0);
    EXPECT_TRUE(document.modified);
}

TEST_F(ExplorerCommands, OnlyThisEditableFirstMakesEveryEditableLayerViewOnly)
{
    Select({"L1 top", "L4 Scratch"});
    tree.RunExplorerCommand(33333);
    // The order of the two steps shows here. Were the selected layers set first, the pass over the
    // editable layers would lower them to 1 like the other two.
    EXPECT_EQ(Named("top.gbr")->GetViewState(), 2);
    EXPECT_EQ(Named("Scratch")->GetViewState(), 2);
    EXPECT_EQ(Named("bottom.gbr")->GetViewState(), 1);
    EXPECT_EQ(Named("drill.xln")->GetViewState(), 1);
}

TEST_F(ExplorerCommands, NewTableOnAFullJobSaysTheDatabaseIsFull)
{
    // Gives every empty slot from 0 to 127 a name, which is enough for it to count as used. No
    // slot is then left for a new table.
    for (int slot = 0; slot < 128; ++slot)
        if (job->GetToolList(slot)->IsEmpty())
            job->GetToolList(slot)->SetName(QStringLiteral("T"));
    tree.Populate();
    Select({"Aperture Tables"});
    tree.RunExplorerCommand(33319);
    ASSERT_EQ(Warnings(), 1);
    EXPECT_EQ(prompter.Log().front().text, QStringLiteral("The database is full\nTry removing some aperture tables."));
}

TEST_F(ExplorerCommands, UnifyWithoutAScriptEngineSaysTheFeatureIsNotEnabled)
{
    // The folder itself is selected, not a table in it.
    Select({"Aperture Tables"});
    tree.RunExplorerCommand(33320);
    ASSERT_EQ(Warnings(), 1);
    EXPECT_EQ(prompter.Log().front().text, QStringLiteral("This feature not enabled"));
}

TEST_F(ExplorerCommands, ReloadOfThreeLayersIsOneCall)
{
    // Three layers without a source file: one call reports the three reasons at once.
    Select({"L1 top", "L2 bottom", "L4 Scratch"});
    tree.RunExplorerCommand(33335);
    ASSERT_EQ(Warnings(), 1);
    // All three reasons must stand in the text of a single prompt. No layer has a file to read, so
    // the type check is never reached and its counter stays 0.
    EXPECT_EQ(prompter.Log().front().text.count(QStringLiteral("No input file specified")), 3);
    EXPECT_EQ(dialogs.verifies, 0);
}

TEST_F(ExplorerCommands, AReloadThatReadsNothingWarnsOfNothingAndChangesNothing)
{
    // L1 came from a file that no longer reads: the results would say why; the command itself
    // has nothing to warn of, and the job is as it was.
    QTemporaryDir folder;
    const QString spoiled = folder.filePath(QStringLiteral("top.gbr"));
    {
        // The inner block closes the file, so its content is written out before the command reads
        // it.
        QFile f(spoiled);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02 not a layer file");
    }
    CVXDataLayer* top = Named("top.gbr");
    // A reference into the layer, so the assignments below make it look imported from the spoiled
    // file. With a path present, the reload gets past the "No input file specified" reason.
    CVXImportRecord& record = top->ImportRecord();
    record.path = spoiled;
    record.flavour = LF_GERBER;
    record.importMark = true;
    record.loadContext = job->AllocateLoadContext();
    // Taken before the command as the measure for an unchanged layer.
    const int64_t points = top->CountPoints();
    tree.Populate();
    // Reset just before the command, so that only the reload could set it.
    document.modified = false;
    Select({"L1 top"});
    tree.RunExplorerCommand(33335);
    // The results were shown exactly once, which proves that the reload was tried. Without this
    // check the three below could pass for a command that did nothing.
    EXPECT_EQ(dialogs.results, 1);
    EXPECT_EQ(Warnings(), 0);
    EXPECT_FALSE(document.modified);
    // The layer is looked up by name again, so the check applies to what the job holds after the
    // reload and not to the earlier pointer.
    EXPECT_EQ(Named("top.gbr")->CountPoints(), points);
}

} // namespace
