/*
 * Checks that undo restores a job's saved bytes exactly, first for each editing operation on its
 * own and then for random sequences on a synthetic board. Both tests draw on one table, whose
 * entries pair a script that queues dialog answers with a call that performs the edit. The script
 * has to run before the call, because the edit takes its answers from the fixture's dialogs. Each
 * test saves the job before editing, undoes the work and compares a second save with the first.
 */
#include "fixture.h"

#include <functional>

#include "vxdb/vxsynth.h"

namespace {

using UndoTest = EditTest;

// script queues the answers that run will ask for, and is empty for edits that ask nothing. run
// gives 1 when an edit was made, which the random test adds up. An entry must add exactly one undo
// record: the paste entries fill the buffer first, and that step is not counted as an edit.
struct Operation {
    const char* name;
    std::function<void(VXScriptedEditDialogs&)> script;
    std::function<int(CVXJobEditor&, CVXJob&)> run;
};

// clang-format off
const Operation kOperations[] = {
    {"offset",        [](auto& d) { d.AnswerOffset({kMm, -2 * kMm}); },  [](auto& e, auto&) { return e.perform_offset(32892, 1); }},
    {"shift",         [](auto&) {},                                       [](auto& e, auto&) { return e.shift_marked(5, 7, 0); }},
    {"mirror y",      [](auto&) {},                                       [](auto& e, auto&) { return e.mirror_marked(1, 0); }},
    {"mirror x copy", [](auto&) {},                                       [](auto& e, auto&) { return e.mirror_marked(0, 1); }},
    {"rotate",        [](auto& d) { d.AnswerRotation(270); },             [](auto& e, auto&) { return e.perform_rotation(); }},
    {"copy rotate",   [](auto& d) { d.AnswerRotation(90); },              [](auto& e, auto&) { return e.CopyToRotate(32888); }},
    {"scale",         [](auto& d) { d.AnswerScale(1.5); },                [](auto& e, auto&) { return e.rescale_marked(1); }},
    {"array",         [](auto& d) { d.AnswerArray({2, 2, 3 * kMm, 4 * kMm}); }, [](auto& e, auto&) { return e.ArrayCopyAndInsert(0, nullptr, 0, 0, 0, 0); }},
    {"delete",        [](auto&) {},                                       [](auto& e, auto&) { return e.DeleteMarked(1, nullptr); }},
    {"paste",         [](auto&) {},                                       [](auto& e, auto&) { e.CopyMarkedToBuffer(nullptr); return e.InsertBuffer(kMm, kMm, 0, nullptr, 57637); }},
    {"paste to",      [](auto& d) { d.AnswerPoint({-kMm, 0}); },          [](auto& e, auto&) { e.CopyMarkedToBuffer(nullptr); return e.InsertBufferTo(nullptr, 0, 0, 0, 0, nullptr); }},
    {"bed",           [](auto& d) { d.AnswerRect({0, 0, 9 * kMm, 9 * kMm}); }, [](auto& e, auto&) { return e.SetBedExtents(); }},
    {"clip",          [](auto&) {},                                       [](auto& e, auto& j) { j.SetClipRect({5 * kMm, -5 * kMm, 35 * kMm, 15 * kMm}); j.SetClipFlag(true); return CVXClipMarkedData(&j).clip_marked_data(); }},
};
// clang-format on

// Every edit, in both edit modes and with an earlier edit still in the journal, is taken back
// to the byte by undo.
TEST_F(UndoTest, EveryOperationUndoesToTheSameWorkfile)
{
    // Two modes, with and without an earlier edit, over 13 operations give 52 combinations;
    // skipping clip in mode 3 leaves 50.
    for (int mode : {2, 3})
        for (bool earlier : {false, true})
            for (const Operation& op : kOperations) {
                if (mode == 3 && std::string(op.name) == "clip")
                    continue; // clipping acts on drawn data only
                SCOPED_TRACE(testing::Message() << op.name << " mode " << mode << (earlier ? " after an edit" : ""));
                auto job = MakeEditJob();
                job->GetNthDataLayer(0)->AddStepAndRepeat({100 * kMm, 0}, 1);
                job->SetEditMode(mode);
                job->editRefPoint = {3 * kMm, 4 * kMm};
                CVXJobEditor editor(job.get());
                MarkAll(*job);
                if (earlier)
                    ASSERT_EQ(editor.shift_marked(kMm, 0, 1), 1);
                // Taken after the marking and the earlier shift, so the single undo below must
                // stop at this state and leave that shift in place.
                const QByteArray before = SaveBytes(*job);
                const int edits = job->GetUndoWord();
                op.script(dialogs);
                ASSERT_EQ(op.run(editor, *job), 1);
                EXPECT_EQ(job->GetUndoWord(), edits + 1);
                // Without this check an operation that changed nothing would pass the undo
                // comparison trivially.
                EXPECT_NE(SaveBytes(*job), before);
                ASSERT_TRUE(job->UndoLastEdit());
                EXPECT_EQ(SaveBytes(*job), before);
                // The editor is still in scope and accounts for the one; a higher count would mean
                // the operation or the undo had not released the job.
                EXPECT_EQ(job->GetBusyCount(), 1);
            }
}

// Random edits of a synthetic board, each on a random band of marked objects, all undone,
// leave the workfile as it was (marks cleared before both saves: marking is no edit).
TEST_F(UndoTest, RandomEditSequencesUndoToTheSameWorkfile)
{
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        VXSynthRecipe recipe = VXSynthRecipe::Small();
        recipe.panelX = recipe.panelY = 2;
        auto job = VXMakeSyntheticJob(recipe);
        // Seeds 2 and 4 run in edit mode 3, seeds 1 and 3 in the recipe's own mode.
        if (seed % 2 == 0)
            job->SetEditMode(3);
        CVXJobEditor editor(job.get());
        editor.SetMarked(0, nullptr, 1, nullptr);
        const QByteArray before = SaveBytes(*job);
        VXSynthRng rng(seed);
        int edits = 0;
        // Stopping at kMaxEdits keeps the number of edits within what the journal holds, since the
        // test needs to undo them all.
        for (int step = 0; step < 40 && edits < CVXUndoJournal::kMaxEdits; ++step) {
            // Draws of 12 and 30 give a band from (12,30) to (62,80) mm. The order of the draws,
            // x, y and then the operation, decides the sequence a seed produces, so an added draw
            // changes all later steps.
            const int32_t x = int32_t(rng.Below(250)) * kMm, y = int32_t(rng.Below(150)) * kMm;
            CVXSelectionCriteria band({x, y, x + 50 * kMm, y + 50 * kMm}, 1, 0, 0, 0, 1, 0, 0, 0);
            editor.SetMarked(0, nullptr, 1, nullptr);
            editor.SetMarked(1, band);
            job->editRefPoint = {x, y};
            const Operation& op = kOperations[rng.Below(std::size(kOperations))];
            op.script(dialogs);
            const int done = op.run(editor, *job);
            // An edit that had nothing to act on leaves its answer unasked.
            if (!dialogs.AllAnswersUsed())
                dialogs.Clear();
            edits += done;
        }
        EXPECT_EQ(job->GetUndoWord(), edits);
        EXPECT_GT(edits, 5);
        // Undoes until nothing is left to take back; the empty body is intended.
        while (job->UndoLastEdit()) {
        }
        editor.SetMarked(0, nullptr, 1, nullptr);
        EXPECT_EQ(SaveBytes(*job), before);
        prompter.Clear();
    }
}

} // namespace
