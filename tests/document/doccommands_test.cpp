/*
 * Sends command ids to a CLumoraDoc through OnCmdMsg and checks what comes of them. Recorders take
 * the place of the application services, the document shell, the edit dialogs and the prompter, so
 * that calls leaving the document end up in counters and lists. The fixture installs these through
 * process-wide setters before a test and takes them out again after it. Changes to the data are
 * judged by saving the job to bytes before and after a command and comparing the two. A test
 * queues dialog answers before it runs the command that asks for them.
 */
#include "document/doccommands.h"
#include "document/docshell.h"
#include "document/lumoradoc.h"

#include "vx/commandtarget.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxlayergroup.h"
#include "vxdb/vxsynth.h"
#include "vxje/vxjobeditor.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace doccmd;

// Factor for coordinates in the tests. The largest product here, 100 * kMm, is 100,000,000 and
// fits int32_t, which ends at 2,147,483,647.
constexpr int32_t kMm = 1'000'000;

// Records calls to the application services and answers them from plain fields that a test sets
// beforehand. The counters run on for the whole test, so a check in the middle of one compares
// against a value noted earlier.
class CommandServices : public VXDefaultAppServices {
public:
    int ShowFeatureNotEnabled() override { return ++featureNotEnabled; }
    void RefreshExplorer() override { ++explorerRefreshes; }
    void RefreshDFMViews(int mask) override { dfmMasks.push_back(mask); }
    // Returns false, which the export test relies on: each export command then also raises
    // featureNotEnabled by one.
    bool RunScript(const QString& file, const QString&) override
    {
        scripts << file;
        return false;
    }
    // An empty layersChosen plays the cancelled dialog: the group keeps its text and the result is
    // false. The title is noted before that choice, so a cancelled call is recorded too.
    bool SelectLayers(CVXJob*, CVXLayerGroup* group, const QString& title) override
    {
        selectTitles << title;
        if (!layersChosen.isEmpty())
            group->SetText(layersChosen);
        return !layersChosen.isEmpty();
    }
    CVXJob* GetActiveJob() override { return activeJob; }
    void UpdateCoordinates(CVXJob* job) override { coordinatesOf = job; }
    int featureNotEnabled = 0;
    int explorerRefreshes = 0;
    std::vector<int> dfmMasks;
    QStringList scripts;
    QStringList selectTitles;
    QString layersChosen;
    CVXJob* activeJob = nullptr;
    CVXJob* coordinatesOf = nullptr;
};

// Plays the window side of the document. Its answers come from haveView, unitsAnswer and
// layersError, whose defaults mean no view, units left as they are and no error.
class RecordingShell : public IVXDocumentShell {
public:
    // Writes the global mode as well as the list, so that a second command in the same test meets
    // the mode the first one set. Without this the switch back to mode 0 could not be tested.
    void SwitchMode(int mode) override
    {
        modes.push_back(mode);
        g_nInteractionMode = mode;
    }
    // A null ref is stored as -1, and a real one by its serial number widened to 64 bits. The list
    // thus tells a query over the whole job from one on an object.
    int RunQueryDialog(CVXJob*, CVXDrawRef* ref, QObject*) override
    {
        queries.push_back(ref ? int64_t(ref->GetSerial()) : -1);
        return -1;
    }
    int RunQueryDialogOnObject(CVXJob*, CVXDrawRef* ref, QObject*) override
    {
        objectQueries.push_back(ref ? int64_t(ref->GetSerial()) : -1);
        return -1;
    }
    // On false the pick is left untouched. On true just surfaceValue is filled in; the other
    // fields keep what the caller put there.
    bool GetActiveViewPick(VXViewPick* pick) override
    {
        if (!haveView)
            return false;
        pick->surfaceValue = 1000;
        return true;
    }
    // Returns no page, so the count is the sole trace of the call.
    vx::PropertyPage* CreateObjectPropPage(CVXDrawRef* ref) override
    {
        ++objectPages;
        return nullptr;
    }
    // Any negative unitsAnswer hands the current units back, which means no change; 0 is a real
    // answer. With current 1, an answer of -1 gives 1 and an answer of 2 gives 2.
    int GetUnits(int current, int) override { return unitsAnswer < 0 ? current : unitsAnswer; }
    // The error text is written on success too, as an empty string, and the result is true exactly
    // when it is empty.
    bool SetAllLayersMode(CVXJob*, int mode, QString* error) override
    {
        layerModes.push_back(mode);
        *error = layersError;
        return layersError.isEmpty();
    }
    // Layers and title are joined into one entry, for example "L1-L2|Layer Information".
    void RunLayerInfoSheet(CVXJob*, const QString& layers, const QString& title) override { sheets << layers + "|" + title; }
    void RunShowHideLayersDialog() override { ++showHideDialogs; }
    std::vector<int> modes;
    std::vector<int64_t> queries;
    std::vector<int64_t> objectQueries;
    std::vector<int> layerModes;
    QStringList sheets;
    int objectPages = 0;
    int showHideDialogs = 0;
    bool haveView = false;
    int unitsAnswer = -1;
    QString layersError;
};

// The document with its redraws recorded.
class RecordingDoc : public CLumoraDoc {
public:
    // Records the hint before calling the base class, so the document still acts as usual and a
    // nested update would be listed after the one that caused it.
    void UpdateAllViews(QObject* sender, int hint, const VXHintObject& object = {}) override
    {
        hints.push_back(hint);
        CLumoraDoc::UpdateAllViews(sender, hint, object);
    }
    std::vector<int> hints;
};

// Serialises the job into memory. Two equal results mean the same saved state; anything the job
// does not serialise goes unnoticed by such a comparison.
QByteArray Save(CVXJob& job)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    CVXArchive ar(&buf, CVXArchive::store, "d.vwk");
    job.Serialize(ar);
    return buf.data();
}

// Takes the bytes by value because QBuffer needs a modifiable array that outlives it.
void Load(CVXJob& job, QByteArray bytes)
{
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    CVXArchive ar(&buf, CVXArchive::load, "d.vwk");
    job.Serialize(ar);
}

// Owns the recorders and lends their addresses to the process-wide hooks for the length of one
// test. Tests create their documents as locals, so these are destroyed before TearDown takes the
// hooks out.
class DocCommandTest : public testing::Test {
protected:
    // Keeps the earlier shell, dialogs and prompter for TearDown. The interaction mode is a global
    // that RecordingShell writes, so it is reset here and again at the end to keep tests
    // independent of their order.
    void SetUp() override
    {
        VXSetProcessAppServices(&services);
        previousShell = VXSetDocumentShell(&shell);
        previousDialogs = CVXJobEditor::SetDialogs(&dialogs);
        previousPrompter = VXSetPrompter(&prompter);
        g_nInteractionMode = 0;
    }
    void TearDown() override
    {
        // An answer that was queued but not asked for fails the test, so a command that skips its
        // dialog is caught even if its result looks right.
        EXPECT_TRUE(dialogs.AllAnswersUsed());
        EXPECT_EQ(dialogs.Unscripted(), 0);
        // The hooks hold addresses of fixture members and must be reset before those are
        // destroyed. The services have no remembered predecessor and are set to null.
        VXSetPrompter(previousPrompter);
        CVXJobEditor::SetDialogs(previousDialogs);
        VXSetDocumentShell(previousShell);
        VXSetProcessAppServices(nullptr);
        g_nInteractionMode = 0;
    }
    // The small synthetic board, with 2 x 2 placements and one closed outline of traces.
    void LoadSmall(CLumoraDoc& doc)
    {
        VXSynthRecipe recipe = VXSynthRecipe::Small();
        recipe.panelX = recipe.panelY = 2;
        auto job = VXMakeSyntheticJob(recipe);
        CVXDataLayer* layer = job->GetNthDataLayer(0);
        // Four segments, each starting where the last one ended, make a square from 10 to 20 mm on
        // the first data layer. Later tests rely on this place: (15, 10) mm lies on its lower
        // side.
        const int32_t lo = 10 * kMm, hi = 20 * kMm;
        layer->AppendLine(CVXLineObj::MakeSegment(lo, lo, hi, lo, 0));
        layer->AppendLine(CVXLineObj::MakeSegment(hi, lo, hi, hi, 0));
        layer->AppendLine(CVXLineObj::MakeSegment(hi, hi, lo, hi, 0));
        layer->AppendLine(CVXLineObj::MakeSegment(lo, hi, lo, lo, 0));
        // The synthetic job is a separate object that ends with this function, so its data goes
        // into the document's own job by way of a save and a load.
        Load(doc.GetJob(), Save(*job));
    }
    // True says that the command was handled, not that it changed anything: Paste with an empty
    // buffer also gives true.
    bool Run(CLumoraDoc& doc, uint32_t id) { return doc.OnCmdMsg(id, vx::CN_COMMAND); }
    // Fails the test when no update handler takes the id, so a missing entry is not mistaken for a
    // grey or an enabled command.
    bool Enabled(CLumoraDoc& doc, uint32_t id)
    {
        vx::CmdUI ui(id);
        EXPECT_TRUE(doc.OnCmdMsg(id, vx::CN_UPDATE_COMMAND_UI, &ui)) << id;
        return ui.Enabled();
    }
    // Returns the check state as a number, 1 for checked and 0 for unchecked in the tests here.
    // Unlike Enabled, it does not test whether the id was handled.
    int Checked(CLumoraDoc& doc, uint32_t id)
    {
        vx::CmdUI ui(id);
        doc.OnCmdMsg(id, vx::CN_UPDATE_COMMAND_UI, &ui);
        return ui.Check();
    }

    CommandServices services;
    RecordingShell shell;
    VXScriptedEditDialogs dialogs;
    VXScriptedPrompter prompter;
    IVXDocumentShell* previousShell = nullptr;
    IVXEditDialogs* previousDialogs = nullptr;
    IVXPrompter* previousPrompter = nullptr;
};

// The map holds every command and update entry; each command of the groups with nothing behind
// them says "This feature not enabled" and changes nothing.
TEST_F(DocCommandTest, TheGroupsOfMenuOnlyCommandsDoWhatTheirGroupSays)
{
    // The table sizes are pinned, so adding or removing an id means changing the number here as
    // well.
    EXPECT_EQ(std::size(kDoNothing), 54u);
    EXPECT_EQ(std::size(kFeatureNotEnabled), 24u);
    EXPECT_EQ(std::size(kReturnAtOnce), 9u);
    RecordingDoc doc;
    LoadSmall(doc);
    const QByteArray before = Save(doc.GetJob());
    struct Group {
        const uint32_t* ids;
        size_t count;
        // Expected rise of the featureNotEnabled counter for one run of a command; it is 1 for all
        // three groups.
        int notEnabled;
    };
    for (const Group& g : {Group{kDoNothing, std::size(kDoNothing), 1}, Group{kFeatureNotEnabled, std::size(kFeatureNotEnabled), 1},
                           Group{kReturnAtOnce, std::size(kReturnAtOnce), 1}})
        for (size_t i = 0; i < g.count; ++i) {
            SCOPED_TRACE(g.ids[i]);
            const int shown = services.featureNotEnabled;
            EXPECT_TRUE(Run(doc, g.ids[i]));
            EXPECT_EQ(services.featureNotEnabled - shown, g.notEnabled);
        }
    // Compared once after all the groups have run. A failure here says that some command changed
    // the job, but not which one.
    EXPECT_EQ(Save(doc.GetJob()), before);
    EXPECT_TRUE(doc.hints.empty());
    EXPECT_TRUE(prompter.Log().isEmpty());
    EXPECT_FALSE(doc.IsModified());

    // The working commands and the update entries: with the groups, 151 entries.
    const std::vector<uint32_t> working = {32846, 32845, 32844, 32842, 33109, 33108, 33103, 32906, 32909, 32953,
                                           57635, 57634, 57637, 33112, 33105, 32937, 32938, 32970, 33525, 33526,
                                           33527, 32976, 32781, 32782, 33115, 33599, 33592, 33008, 33007, 33104,
                                           32889, 33563, 33564, 33535, 57603, 57604, 57602, 33553, 57612};
    // Looks the entries up in the map without running them, so no dialog answers or marked data
    // are needed.
    const vx::CommandMap* map = CLumoraDoc::ThisCommandMap();
    for (uint32_t id : working)
        EXPECT_TRUE(map->FindCommand(id)) << id;
    for (uint32_t id = ID_CREATE_FIRST; id <= ID_CREATE_LAST; ++id)
        EXPECT_TRUE(map->FindCommand(id)) << id;
    const std::vector<uint32_t> updates = {32842, 32844, 32845, 32846, 32953, 57634, 57635, 33108, 57637, 32909,
                                           32941, 32957, 33603, 33189, 33142, 33133, 32976, 32781, 32782, 33115,
                                           33599, 33553, 57612};
    for (uint32_t id : updates)
        EXPECT_TRUE(map->Find(vx::CommandMap::Kind::Update, id)) << id;
    // Unlike the lookup above, this runs the update handlers. The first id of the range is left
    // out here; the next test checks it.
    for (uint32_t id = ID_CREATE_FIRST + 1; id <= ID_CREATE_LAST; ++id)
        EXPECT_FALSE(Enabled(doc, id)) << id;
    EXPECT_FALSE(Enabled(doc, 57612));
}

// Enable rules of the editing commands over edit mode, marked counts and the paste buffer.
TEST_F(DocCommandTest, EditingCommandsAreEnabledByMarksModeAndBuffer)
{
    // One row of the enable table. Marked counts are passed on as numbers, while the two buffer
    // fields act as yes or no: a nonzero value adds a single item. The rows show that in mode 3
    // marked points and lines do not enable editing and a marked copy does, while in mode 2 any of
    // the three will.
    struct Case {
        int mode;
        int points, lines, copies;  // marked
        int bufferObjects, bufferCopies;
        bool edit, fill, paste, pasteTo;
    };
    // clang-format off
    const Case cases[] = {
        {2, 0, 0, 0,  0, 0,  false, false, false, false},
        {2, 1, 0, 0,  0, 0,  true,  true,  false, false},
        {2, 0, 1, 0,  1, 0,  true,  true,  true,  true},
        {2, 0, 0, 1,  0, 1,  true,  false, true,  true},
        {3, 1, 1, 0,  1, 0,  false, false, false, false},
        {3, 0, 0, 1,  0, 1,  true,  false, true,  false},
        {3, 1, 0, 1,  1, 1,  true,  false, true,  false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " marked " << c.points << c.lines << c.copies
                                        << " buffer " << c.bufferObjects << c.bufferCopies);
        // A new document for each row, so that counts and buffer contents do not carry over to the
        // next.
        CLumoraDoc doc;
        CVXJob& job = doc.GetJob();
        job.SetEditMode(c.mode);
        // The first argument picks the counter: 0 for points, 1 for lines, 2 for copies. The
        // counters are set directly with no marked objects behind them, so the enable rules have
        // to go by the counts.
        job.AdjustMarkedCount(0, c.points);
        job.AdjustMarkedCount(1, c.lines);
        job.AdjustMarkedCount(2, c.copies);
        if (c.bufferObjects) {
            VXPasteLayer pl;
            pl.points.push_back(CVXPointObj::Make(0, 0, 0));
            job.GetPasteBuffer().Layers().push_back(std::move(pl));
        }
        if (c.bufferCopies)
            job.GetPasteBuffer().Copies().push_back({0, {}, {}});
        for (uint32_t id : {ID_EDIT_ROTATE, ID_EDIT_MIRROR_X, ID_EDIT_MIRROR_Y, ID_EDIT_OFFSET, ID_EDIT_DELETE,
                            ID_EDIT_COPY, ID_EDIT_CUT})
            EXPECT_EQ(Enabled(doc, id), c.edit) << id;
        EXPECT_EQ(Enabled(doc, ID_EDIT_FILL), c.fill);
        EXPECT_EQ(Enabled(doc, ID_EDIT_PASTE), c.paste);
        EXPECT_EQ(Enabled(doc, ID_EDIT_PASTE_TO), c.pasteTo);
        EXPECT_FALSE(Enabled(doc, ID_CREATE_FIRST));
        EXPECT_FALSE(Enabled(doc, 32957));
    }
}

// Clip Selected Data clips to the band the view hands over: without one it is grey; a band with
// nothing marked to clip beeps, and the band is not kept for a later clip.
TEST_F(DocCommandTest, ClipIsGreyWithoutABandAndBeepsWithNothingMarked)
{
    RecordingDoc doc;
    LoadSmall(doc);
    CVXJob& job = doc.GetJob();
    EXPECT_FALSE(Enabled(doc, ID_EDIT_CLIP));
    // Setting the rectangle and the flag plays the part of the view. The data has not been marked,
    // so the command is enabled and yet finds nothing to clip.
    job.SetClipRect({15 * kMm, 0, 80 * kMm, 80 * kMm});
    job.SetClipFlag(true);
    EXPECT_TRUE(Enabled(doc, ID_EDIT_CLIP));
    const QByteArray before = Save(job);
    const int beeps = prompter.Beeps();
    ASSERT_TRUE(Run(doc, ID_EDIT_CLIP));
    EXPECT_EQ(prompter.Beeps(), beeps + 1);
    EXPECT_EQ(Save(job), before);
    EXPECT_FALSE(Enabled(doc, ID_EDIT_CLIP));
}

// An editing command with the dialog answers it needs. The script queues them just before the run;
// commands that ask nothing have an empty one, since a leftover answer would fail TearDown.
struct EditCommand {
    uint32_t id;
    std::function<void(VXScriptedEditDialogs&)> script;
    bool panelMode; // acts in the panel edit mode too
};

// clang-format off
const EditCommand kEditCommands[] = {
    {ID_EDIT_OFFSET,   [](auto& d) { d.AnswerOffset({kMm, 2 * kMm}); }, true},
    {ID_EDIT_MIRROR_Y, [](auto&) {},                                     true},
    {ID_EDIT_MIRROR_X, [](auto&) {},                                     true},
    {ID_EDIT_ROTATE,   [](auto& d) { d.AnswerRotation(90); },            true},
    {ID_EDIT_SCALE,    [](auto& d) { d.AnswerScale(1.25); },             true},
    {ID_EDIT_FILL,     [](auto&) {},                                     false},
    {ID_EDIT_BED_SIZE, [](auto& d) { d.AnswerRect({0, 0, 90 * kMm, 80 * kMm}); }, true},
    {ID_EDIT_ARRAY,    [](auto& d) { d.AnswerArray({2, 2, 5 * kMm, 5 * kMm}); }, true},
    {ID_EDIT_PASTE_TO, [](auto& d) { d.AnswerPoint({40 * kMm, 40 * kMm}); }, false},
    {ID_EDIT_DELETE,   [](auto&) {},                                     true},
    {ID_EDIT_CUT,      [](auto&) {},                                     true},
    {ID_EDIT_PASTE,    [](auto&) {},                                     true},
    {ID_EDIT_CLIP,     [](auto&) {},                                     false},
};
// clang-format on

// Save, edit, undo, save: the same workfile for every editing command run through its handler,
// in both edit modes, also with an earlier edit still in the journal. Each edit and each undo
// marks the document modified.
TEST_F(DocCommandTest, EveryEditCommandUndoesToTheSameWorkfile)
{
    for (int mode : {2, 3})
        for (bool earlier : {false, true})
            for (const EditCommand& command : kEditCommands) {
                // Three of the thirteen commands are left out in mode 3, so the loops make 26 runs
                // in mode 2 and 20 in mode 3.
                if (mode == 3 && !command.panelMode)
                    continue;
                SCOPED_TRACE(testing::Message() << command.id << " mode " << mode << (earlier ? " after an edit" : ""));
                RecordingDoc doc;
                LoadSmall(doc);
                CVXJob& job = doc.GetJob();
                job.SetEditMode(mode);
                // Paste takes its place from the current location, so it has to be set before the
                // command runs.
                job.SetCurrentLocation({30 * kMm, 30 * kMm});
                {
                    // Objects in a corner of the board, or every copy of the panel.
                    CVXJobEditor editor(&job);
                    // The band from 5 to 60 mm takes in the whole outline of traces, which lies
                    // between 10 and 20 mm. In mode 3 the marking is done without criteria
                    // instead.
                    CVXSelectionCriteria band({5 * kMm, 5 * kMm, 60 * kMm, 60 * kMm}, 1, 0, 0, 0, 1, 0, 0, 0);
                    if (mode == 3)
                        editor.SetMarked(1, nullptr, 0, nullptr);
                    else
                        editor.SetMarked(1, band);
                }
                // Paste and Paste To need a buffer; the copy is no edit.
                if (command.id == ID_EDIT_PASTE || command.id == ID_EDIT_PASTE_TO)
                    ASSERT_TRUE(Run(doc, ID_EDIT_COPY));
                // The left edge of the clip rectangle, at 15 mm, runs through the middle of the
                // outline, so there are marked traces that cross it.
                if (command.id == ID_EDIT_CLIP) {
                    job.SetClipRect({15 * kMm, 0, 80 * kMm, 80 * kMm});
                    job.SetClipFlag(true);
                }
                // This offset leaves one edit in the journal. The tested command must then raise
                // the count from 1 to 2, and its undo must stop at the offset data instead of
                // going back to the loaded board.
                if (earlier) {
                    dialogs.AnswerOffset({kMm, 0});
                    ASSERT_TRUE(Run(doc, ID_EDIT_OFFSET));
                    ASSERT_EQ(job.GetUndoWord(), 1);
                }
                // Clears what the preparation left behind, so that the flag and hints checked
                // below come from the tested command. The reference bytes are likewise taken after
                // the earlier edit.
                doc.SetModifiedFlag(false);
                doc.hints.clear();
                const QByteArray before = Save(job);
                const int edits = job.GetUndoWord();
                command.script(dialogs);
                ASSERT_TRUE(Run(doc, command.id));
                // One command is one undo step, also for Cut, which both fills the buffer and
                // removes objects.
                EXPECT_EQ(job.GetUndoWord(), edits + 1);
                // Without this check a command that did nothing would pass the undo comparison
                // below.
                EXPECT_NE(Save(job), before);
                EXPECT_TRUE(doc.IsModified());
                EXPECT_FALSE(doc.hints.empty());
                // The busy count must be back at zero, so a handler that raises it has to lower it
                // again before it returns.
                EXPECT_EQ(job.GetBusyCount(), 0);
                // Cleared once more, so the last check shows that the undo itself sets the flag.
                doc.SetModifiedFlag(false);
                ASSERT_TRUE(job.UndoLastEdit());
                EXPECT_EQ(Save(job), before);
                EXPECT_TRUE(doc.IsModified());
            }
    // The message is evaluated just when the check fails, so first() is not called on an empty
    // log.
    EXPECT_TRUE(prompter.Log().isEmpty()) << prompter.Log().first().text.toStdString();
}

// Cut keeps what it removes: Paste at the same place brings the same objects back.
TEST_F(DocCommandTest, CutThenPasteRestoresTheData)
{
    RecordingDoc doc;
    LoadSmall(doc);
    CVXJob& job = doc.GetJob();
    // Lists the objects as comparable rows: layer, position and tool number for a point, layer and
    // both ends for a line. The zero pads a point to the length of a line. Sorting makes the
    // comparison independent of storage order, since pasted objects need not return to their old
    // places in the layer.
    const auto liveObjects = [&job] {
        std::vector<std::array<int32_t, 5>> out;
        for (int n = 0; n <= job.GetLastUsedDataLayer(); ++n) {
            CVXPointRef p(job.GetNthDataLayer(n), 0, {}, 3);
            while (p.Next())
                out.push_back({n, p.GetX(), p.GetY(), p.GetToolNumber(), 0});
            CVXLineRef l(job.GetNthDataLayer(n), 0, {}, 3);
            while (l.Next())
                out.push_back({n, l.GetXStart(), l.GetYStart(), l.GetXEnd(), l.GetYEnd()});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    {
        CVXJobEditor editor(&job);
        CVXSelectionCriteria band({0, 0, 100 * kMm, 100 * kMm}, 0, 0, 0, 0, 1, 0, 0, 0);
        // Makes sure that enough was marked; with an empty selection the rest of the test would
        // prove nothing.
        ASSERT_GT(editor.SetMarked(1, band), 10);
    }
    const auto before = liveObjects();
    // Read before the cut, while the objects are still marked, for comparison with the number that
    // reaches the buffer.
    const int64_t marked = job.GetMarkedPointCount() + job.GetMarkedLineCount();
    ASSERT_TRUE(Run(doc, ID_EDIT_CUT));
    EXPECT_LT(liveObjects().size(), before.size());
    EXPECT_EQ(job.GetPasteBuffer().GetObjectCount(), marked);
    // Pasting with the cursor on the buffer's own reference point gives a shift of zero, so the
    // coordinates must match the old ones exactly.
    job.SetCurrentLocation(job.GetPasteRefPoint());
    doc.hints.clear();
    ASSERT_TRUE(Run(doc, ID_EDIT_PASTE));
    EXPECT_EQ(liveObjects(), before);
    EXPECT_EQ(doc.hints, std::vector<int>{2});
}

// A change of an object outside an edit redraws it: hint 10 in the marked colour when its edit
// code (the record word shifted already) has the mark 0x10, else hint 9.
TEST_F(DocCommandTest, AChangedObjectIsRedrawnMarkedByItsEditCode)
{
    RecordingDoc doc;
    CVXDataLayer* layer = doc.GetJob().GetNthDataLayer(0);
    layer->AppendPoint(CVXPointObj::Make(0, 0, 0));
    CVXPointRef pad(layer, 0, {}, 3);
    // The reference has to be advanced once before it stands on the pad.
    ASSERT_TRUE(pad.Next());
    pad.SetNetCode(5);
    // 0x70 contains the bit 0x10, so this change gives hint 10, while the net code change before
    // it gave 9. The exact list also shows that appending the point sent no hint.
    pad.SetEditCodeBits(0x70);
    EXPECT_EQ(doc.hints, (std::vector<int>{9, 10}));
}

// With an empty buffer both commands are still handled, but they end without an edit or an
// explorer refresh. No point is queued for Paste To.
TEST_F(DocCommandTest, AnEmptyPasteSendsNoRedraw)
{
    RecordingDoc doc;
    ASSERT_TRUE(Run(doc, ID_EDIT_PASTE));
    ASSERT_TRUE(Run(doc, ID_EDIT_PASTE_TO));
    EXPECT_TRUE(doc.hints.empty());
    EXPECT_EQ(services.explorerRefreshes, 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocCommandTest, PasteToAsksForThePointStartingAtTheBuffersCentre)
{
    RecordingDoc doc;
    LoadSmall(doc);
    CVXJob& job = doc.GetJob();
    {
        CVXJobEditor editor(&job);
        CVXSelectionCriteria band({5 * kMm, 5 * kMm, 25 * kMm, 25 * kMm}, 0, 0, 0, 0, 1, 0, 0, 0);
        editor.SetMarked(1, band);
    }
    ASSERT_TRUE(Run(doc, ID_EDIT_COPY));
    const CVXPoint centre = job.GetPasteBuffer().GetExtents().CenterPoint();
    // The answer lies 1 mm to the right of the centre offered, so the default and the chosen point
    // can be told apart.
    dialogs.AnswerPoint({centre.x + kMm, centre.y});
    ASSERT_TRUE(Run(doc, ID_EDIT_PASTE_TO));
    EXPECT_EQ(dialogs.Defaults().back(), QStringLiteral("%1,%2").arg(centre.x).arg(centre.y));
    EXPECT_EQ(job.GetUndoWord(), 1);
    EXPECT_EQ(services.explorerRefreshes, 1);
    CVXRect marked;
    CVXJobEditor editor(&job);
    // The pasted objects must be the marked ones, and the originals no longer. Were both marked,
    // the centre would be only 0.5 mm to the right instead of 1 mm.
    ASSERT_TRUE(editor.GetFilteredExtents(&marked, 16, nullptr, 0, 1));
    EXPECT_EQ(marked.CenterPoint(), CVXPoint(centre.x + kMm, centre.y));
}

// Choosing a data-creation command switches the view's mode; choosing it again switches back.
TEST_F(DocCommandTest, CreateTraceTwiceLeavesTheArrowMode)
{
    CLumoraDoc doc;
    ASSERT_TRUE(Run(doc, ID_CREATE_FIRST));
    ASSERT_TRUE(Run(doc, ID_CREATE_FIRST));
    EXPECT_EQ(shell.modes, (std::vector<int>{3, 0}));
    EXPECT_EQ(g_nInteractionMode, 0);
    // The modes do not follow the order of the ids: 32950 gives 8 and the lower 32945 gives 9, so
    // they cannot be worked out from an offset.
    ASSERT_TRUE(Run(doc, 32950));
    EXPECT_EQ(shell.modes.back(), 8);
    EXPECT_EQ(CreateModeFor(32945), 9);
}

// The first run is cancelled because layersChosen is still empty: the selection was asked for, but
// no sheet opens. The second run has a choice and passes it on with its own title.
TEST_F(DocCommandTest, LayerInformationCancelledShowsNothing)
{
    CLumoraDoc doc;
    ASSERT_TRUE(Run(doc, ID_LAYER_INFORMATION));
    EXPECT_EQ(services.selectTitles, QStringList{"Select Layers"});
    EXPECT_TRUE(shell.sheets.isEmpty());
    services.layersChosen = "L1-L2";
    ASSERT_TRUE(Run(doc, ID_LAYER_INFORMATION));
    EXPECT_EQ(shell.sheets, QStringList{"L1-L2|Layer Information"});
}

// Query without a view asks over the whole job; Properties needs a view and beeps on nothing.
TEST_F(DocCommandTest, QueryAndPropertiesPickAtTheCurrentLocation)
{
    CLumoraDoc doc;
    LoadSmall(doc);
    CVXJob& job = doc.GetJob();
    ASSERT_TRUE(Run(doc, ID_QUERY));
    EXPECT_EQ(shell.queries, std::vector<int64_t>{-1});
    // Without a view Properties ends quietly. The beep is kept for a view with no object under the
    // cursor.
    ASSERT_TRUE(Run(doc, ID_PROPERTIES));
    EXPECT_EQ(shell.objectPages, 0);
    EXPECT_EQ(prompter.Beeps(), 0);

    shell.haveView = true;
    // The lower side of the outline runs from x = 10 to 20 mm at y = 10 mm, so this point hits a
    // trace.
    job.SetCurrentLocation({15 * kMm, 10 * kMm}); // on the outline of traces
    ASSERT_TRUE(Run(doc, ID_PROPERTIES));
    EXPECT_EQ(shell.objectPages, 1);
    // With a view the Query command opens on what lies at the cursor, never as a chooser.
    ASSERT_TRUE(Run(doc, ID_QUERY));
    // Still the one entry from the query without a view; the new query went to the other list.
    EXPECT_EQ(shell.queries.size(), 1u);
    EXPECT_EQ(shell.objectQueries.size(), 1u);
    // Well away from the board, so the pick finds nothing and the beep count goes from 0 to 1.
    job.SetCurrentLocation({-50 * kMm, -50 * kMm});
    ASSERT_TRUE(Run(doc, ID_PROPERTIES));
    EXPECT_EQ(prompter.Beeps(), 1);
    EXPECT_EQ(job.GetBusyCount(), 0);
}

TEST_F(DocCommandTest, LabelGridOriginUnitsAndLayerCommands)
{
    CLumoraDoc doc;
    CVXJob& job = doc.GetJob();
    ASSERT_TRUE(Run(doc, ID_SHOW_PART_NUMBERS));
    EXPECT_TRUE(job.GetShowPartNumbers());
    EXPECT_TRUE(job.IsRefreshPending());
    EXPECT_EQ(Checked(doc, ID_SHOW_PART_NUMBERS), 1);
    EXPECT_EQ(Checked(doc, ID_SHOW_REFDES), 0);
    ASSERT_TRUE(Run(doc, ID_GRID_MARKS));
    EXPECT_EQ(Checked(doc, ID_GRID_MARKS), 1);
    EXPECT_EQ(Checked(doc, ID_CURSOR_TO_GRID), 0);

    job.SetCurrentLocation({3, 4});
    ASSERT_TRUE(Run(doc, ID_ZERO_RELATIVE));
    EXPECT_EQ(job.GetRelativeRef(), CVXPoint(3, 4));
    // The active job is null until here. Zeroing the relative reference worked without it; the
    // coordinate update checked below is for this job.
    services.activeJob = &job;
    ASSERT_TRUE(Run(doc, ID_ZERO_USER));
    EXPECT_EQ(job.GetUserOrigin(), CVXPoint(3, 4));
    EXPECT_EQ(services.coordinatesOf, &job);

    ASSERT_TRUE(Run(doc, ID_UNITS)); // no Units dialog yet: nothing changes
    EXPECT_EQ(job.GetDisplayUnits(), 1);
    shell.unitsAnswer = 2;
    ASSERT_TRUE(Run(doc, ID_UNITS));
    EXPECT_EQ(job.GetDisplayUnits(), 2);
    EXPECT_EQ(services.dfmMasks.back(), 7);

    ASSERT_TRUE(Run(doc, ID_HIDE_ALL_LAYERS));
    // Hiding all layers asks the shell for mode 0. The explorer count of 1 also shows that none of
    // the commands before it refreshed the explorer.
    EXPECT_EQ(shell.layerModes, std::vector<int>{0});
    EXPECT_EQ(services.explorerRefreshes, 1);
    // A nonempty text makes the shell report failure, and the command must show that text through
    // the prompter.
    shell.layersError = "No layers.";
    ASSERT_TRUE(Run(doc, ID_EDIT_ALL_LAYERS));
    // ASSERT stops the test here on a wrong size, before the next line indexes the log.
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_EQ(prompter.Log()[0].text, "No layers.");

    ASSERT_TRUE(Run(doc, ID_SHOW_HIDE_LAYERS));
    EXPECT_EQ(shell.showHideDialogs, 1);

    // No script runs here, and the export says so.
    const int shown = services.featureNotEnabled;
    ASSERT_TRUE(Run(doc, ID_EXPORT_VUDIZUV));
    ASSERT_TRUE(Run(doc, ID_EXPORT_DIZADE));
    EXPECT_EQ(services.scripts, (QStringList{"Vudizuv.VXA", "Dizade.VXA"}));
    EXPECT_EQ(services.featureNotEnabled - shown, 2);
    // Display settings are no edit of the data.
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
