// Imports and reloads through the explorer on fixture files with scripted dialogs: workfiles
// skipped, number formats shared, Verify Types cancelled, an archive of three files, native
// tool-table files, reload grouping, an unreloadable layer and a reload of a spoiled file.

#include "explorer/vxexplorerdialogs.h"
#include "explorer/vxexploreredits.h"

#include "explorerfixture.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxprompter.h"
#include "vxdb/vxundo.h"
#include "vxip/vxinputs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Runs import sessions and reloads on files in a temporary folder, with the dialogs and message
// boxes answered by scripted objects. The fixture puts a recording dialog object and a scripted
// prompter in place of the installed ones, and each test then calls RunImportSession or
// ReloadLayers on its own job. A session shows its list of files to VerifyTypes, may ask for
// tools, and ends with the results; a false answer on the way stops it. The tests read back what
// the dialogs saw, what the prompter logged and which layers and tables the job holds. Both
// replaced objects must be put back before the fixture goes.
class SessionDialogs : public IVXExplorerDialogs {
public:
    // Both lists are cleared first, so after two sessions in one test they describe the second one
    // only. Names and formats are recorded before the answer is given, which lets a test cancel
    // here and still look at them.
    bool VerifyTypes(CVXImportNodeArray& nodes, std::vector<int>* needingTools) override
    {
        seen.clear();
        for (const CVXImportListNode& n : nodes)
            seen << n.GetFilenameText();
        formats.clear();
        for (const CVXImportListNode& n : nodes)
            formats << n.m_params.ToText();
        VXCollectFilesNeedingTools(nodes, needingTools);
        return verify;
    }
    bool AssignTools(CVXImportNodeArray&, const std::vector<int>&) override { return assign; }
    void ShowImportResults(CVXJob*, CVXImportNodeArray&) override { ++results; }
    QStringList seen, formats;
    // With both answers true a session runs to its end; a test sets one to false to cancel at that
    // step.
    bool verify = true;
    bool assign = true;
    int results = 0;
};

class ExplorerImport : public ExplorerTest {
protected:
    // The folder is checked last on purpose: Google Test calls TearDown even after a fatal failure
    // here, and by then the previous prompter and dialogs must already be stored, or null pointers
    // would be put back.
    void SetUp() override
    {
        ExplorerTest::SetUp();
        previousPrompter = VXSetPrompter(&prompter);
        previousDialogs = VXSetExplorerDialogs(&dialogs);
        ASSERT_TRUE(folder.isValid());
    }
    // The dialogs and the prompter are members of the fixture, so the installed pointers would
    // dangle in the next test if they were not replaced here.
    void TearDown() override
    {
        VXSetExplorerDialogs(previousDialogs);
        VXSetPrompter(previousPrompter);
        ExplorerTest::TearDown();
    }
    // A fixture copied into the test's folder (under name when given).
    QString Fixture(const QString& relative, const QString& name = {})
    {
        const QString to = folder.filePath(name.isEmpty() ? QFileInfo(relative).fileName() : name);
        // QFile::copy does not overwrite, so a file left under the same name would make the copy
        // fail.
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(QStringLiteral(LUMORA_TEST_DATA "/") + relative, to)) << relative.toStdString();
        // QFile::copy takes over the permissions of its source. Without this a fixture from a
        // read-only source tree would give a copy that a test cannot change.
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return to;
    }
    // Opening with WriteOnly empties an existing file, so a second call with the same name
    // replaces the content. The bytes go out unchanged, with no line-end translation, and the file
    // is closed before the caller gets its path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Looks at all 256 slots, so a layer that landed in an unexpected place is counted too.
    int UsedLayers() const
    {
        int n = 0;
        for (int i = 0; i < 256; ++i)
            n += job.GetNthDataLayer(i)->IsBlank() ? 0 : 1;
        return n;
    }
    int Warnings() const { return WarningsIn(prompter); }

    // The folder and its files are deleted with the fixture, and each test has a fixture of its
    // own, so file names can repeat between tests.
    QTemporaryDir folder;
    VXScriptedPrompter prompter;
    IVXPrompter* previousPrompter = nullptr;
    SessionDialogs dialogs;
    IVXExplorerDialogs* previousDialogs = nullptr;
    CVXJob job;
    QString err;
    // Filled by RunImportSession: true after a session that brought in a tool table, false again
    // when that session was cancelled and its tables were taken out.
    bool tables = false;
};

TEST_F(ExplorerImport, AWorkfileAndAnUnreadableFileAreNamedAndTheRestImported)
{
    const QString a = Fixture(QStringLiteral("gerber/example_flash_circle.gbr"));
    const QString b = Fixture(QStringLiteral("gerber/example_flash_obround.gbr"));
    // The content is no workfile at all, so it can only be the file's name that gets it refused.
    const QString work = Write(QStringLiteral("board.job"), "anything");
    // This file is never created; only its path is handed to the session.
    const QString gone = folder.filePath(QStringLiteral("gone.gbr"));
    // Two of the four files cannot be imported and the session still returns true: such files cost
    // a warning each, not the whole session.
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_UNASSIGNED, {a, work, gone, b}, &tables, err, 0));
    ASSERT_EQ(Warnings(), 2);
    // The missing file is logged first although board.job stands before it in the list, so the
    // indexes into the log do not follow the order of the arguments.
    EXPECT_TRUE(prompter.Log()[0].text.contains(QStringLiteral("gone.gbr")));
    EXPECT_EQ(prompter.Log()[1].text, QStringLiteral("File %1 is a job file (.VWK, .EDF, etc.).  Please load it "
                                                    "using File/Open or File/Merge Job.")
                                          .arg(work));
    // The skipped files are already out when Verify Types opens, and the remaining two keep the
    // order in which they were given.
    EXPECT_EQ(dialogs.seen, (QStringList{QStringLiteral("example_flash_circle.gbr"),
                                         QStringLiteral("example_flash_obround.gbr")}));
    EXPECT_EQ(UsedLayers(), 2);
    // The results are shown once for the session, not once per file.
    EXPECT_EQ(dialogs.results, 1);
}

TEST_F(ExplorerImport, VerifyTypesCancelledImportsNothing)
{
    dialogs.verify = false;
    const QString a = Fixture(QStringLiteral("gerber/example_flash_circle.gbr"));
    // A cancel is not an error: the call returns true, and the checks below show that no layer was
    // made, no results were shown and no message appeared.
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_PLACED, {a}, &tables, err, 0));
    EXPECT_EQ(UsedLayers(), 0);
    EXPECT_EQ(dialogs.results, 0);
    EXPECT_TRUE(prompter.Log().isEmpty());
}

TEST_F(ExplorerImport, AnArchiveOfThreeFilesGivesThreeLayers)
{
    const QString zip = Fixture(QStringLiteral("archives/three-gerbers.zip"));
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_UNASSIGNED, {zip}, &tables, err, 0));
    // One path was given and three nodes reach the dialog, so the archive is opened up before the
    // types are verified.
    EXPECT_EQ(dialogs.seen.size(), 3);
    EXPECT_EQ(UsedLayers(), 3);
    // The layers are unassigned, as the session asked.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(job.GetNthDataLayer(i)->IsOnAnyPhysicalLayer());
    // The extracted files are gone, yet a layer reloads from the archive.
    const CVXImportRecord& record = job.GetNthDataLayer(1)->GetImportRecord();
    // The record keeps the path of the archive, and archiveMember says which file inside it the
    // layer came from. A reload needs both, as the extracted copy no longer exists.
    EXPECT_EQ(record.path, zip);
    EXPECT_FALSE(record.archiveMember.isEmpty());
    // Counted before the reload, so that the comparison afterwards shows the old objects replaced
    // rather than doubled.
    const int64_t points = job.GetNthDataLayer(1)->CountPoints();
    EXPECT_TRUE(ReloadLayers(&job, {1}, err)) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(job.GetNthDataLayer(1)->CountPoints(), points);
    EXPECT_TRUE(job.GetNthDataLayer(1)->GetImportMark());
    // Still three: the reloaded data goes back into its own slot, and the other two members of the
    // archive do not take new ones.
    EXPECT_EQ(UsedLayers(), 3);
}

TEST_F(ExplorerImport, ALayerFromAnArchiveReloadsFromItAfterTheWorkfileIsReopened)
{
    const QString zip = Fixture(QStringLiteral("archives/three-gerbers.zip"));
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_UNASSIGNED, {zip}, &tables, err, 0));
    ASSERT_EQ(UsedLayers(), 3);
    const CVXImportRecord record = job.GetNthDataLayer(1)->GetImportRecord();
    const int64_t points = job.GetNthDataLayer(1)->CountPoints();
    const QString work = folder.filePath(QStringLiteral("board.vwk"));
    job.SaveWorkfileAtomically(work);

    // A second job, filled from the workfile alone, so the reload cannot draw on anything the
    // first job still holds in memory.
    CVXJob reopened;
    {
        QFile f(work);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Declared after the file and therefore destroyed before it. The block ends both before
        // the reload starts.
        CVXArchive ar(&f, CVXArchive::load, work);
        reopened.Serialize(ar);
    }
    // The whole import record survives saving and loading, the archive member included; without
    // that the reload below would not know what to extract.
    EXPECT_EQ(reopened.GetNthDataLayer(1)->GetImportRecord(), record);
    ASSERT_TRUE(ReloadLayers(&reopened, {1}, err)) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    // Read again: a new load context, the same objects, still from the member.
    const CVXImportRecord& again = reopened.GetNthDataLayer(1)->GetImportRecord();
    // A changed load context is the proof that the file was read again. Equal point counts alone
    // would also be seen if the reload had done nothing.
    EXPECT_NE(again.loadContext, record.loadContext);
    EXPECT_EQ(again.archiveMember, record.archiveMember);
    EXPECT_EQ(reopened.GetNthDataLayer(1)->CountPoints(), points);
}

TEST_F(ExplorerImport, HoleRoutSessionsPlaceDrillFilesThroughAndOthersUnassigned)
{
    const QString drill = Fixture(QStringLiteral("excellon/boards/LimeSDR-QPCIe_1v2-RoundHoles.TXT"));
    const QString gerber = Fixture(QStringLiteral("gerber/example_flash_circle.gbr"));
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_HOLES_ROUTS, {drill, gerber}, &tables, err, 0));
    int through = 0, unassigned = 0;
    for (int i = 0; i < 256; ++i) {
        const CVXDataLayer* l = job.GetNthDataLayer(i);
        // Blank slots are on no physical layer either. Counted, the 254 of them would raise
        // unassigned from 1 to 255.
        if (l->IsBlank())
            continue;
        // Physical layer 0 stands for through. The sum is of the whole condition, so a layer adds
        // 1 only when it is a hole or rout layer and is explicitly on 0.
        through += l->IsHoleOrRoutLayer() && l->IsExplicitlyOnNthPhysicalLayer(0) ? 1 : 0;
        unassigned += !l->IsOnAnyPhysicalLayer() ? 1 : 0;
    }
    EXPECT_EQ(through, 1);
    EXPECT_EQ(unassigned, 1);
}

TEST_F(ExplorerImport, AGuessedDrillFormatIsJudgedByTheArtworkOfTheSessionWhereverTheFileStands)
{
    // Files are read from the last to the first: the drill program would come before its
    // artwork. Alone it reads as inch 2.4; the pads of the artwork lie under the metric reading.
    const QString art = Write(QStringLiteral("top.gbr"), "%FSLAX34Y34*%%MOMM*%%ADD10C,1.0*%D10*X125000Y50000D03*"
                                                         "X10000Y10000D03*X300000Y150000D03*X800000Y400000D03*M02*");
    // The program names no unit, so its format has to be guessed. Read as metric 3.3,
    // X012500Y005000 is 12.5 by 5 mm, just where the artwork has a pad (X125000Y50000 in its 3.4
    // format). Read as inch 2.4 it would be 1.25 by 0.5 inch, or 31.75 by 12.7 mm, where there is
    // none.
    const QString drill = Write(QStringLiteral("holes.drl"), ";T1 0.8mm\nT1\nX012500Y005000\nX001000Y001000\n"
                                                             "X030000Y015000\nM30\n");
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_PLACED, {art, drill}, &tables, err, 0)) << err.toStdString();
    const CVXDataLayer* holes = nullptr;
    for (int i = 0; i < 256; ++i)
        if (!job.GetNthDataLayer(i)->IsBlank() && job.GetNthDataLayer(i)->IsHoleOrRoutLayer())
            holes = job.GetNthDataLayer(i);
    // A fatal check, because the lines below use the pointer.
    ASSERT_NE(holes, nullptr);
    EXPECT_EQ(holes->CountPoints(), 3);
    const CVXRect e = holes->GetExtents();
    // Extents are in nanometres. The rightmost hole, X030000, lies at 30 mm, and the 0.8 mm tool
    // reaches to 30.4 mm, within the limit of 31 mm. Under the inch reading it would lie at 76.2
    // mm.
    EXPECT_LE(e.right, 31000000);
}

TEST_F(ExplorerImport, ANativeToolTableFileBecomesANewTable)
{
    CVXAperList source;
    source.AppendNewTool()->SetToolSelectCode(10, nullptr, false);
    source.AppendNewTool()->SetToolSelectCode(11, nullptr, false);
    const QString path = folder.filePath(QStringLiteral("board.apr"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The archive is destroyed before the file, and both are gone at the end of the block, so
        // the node below reads a complete file.
        CVXArchive ar(&f, CVXArchive::store, path);
        source.Serialize(ar, nullptr);
    }
    CVXImportListNode node(&job, path);
    // Recognition alone already reads the table: the flavor and the number of tools are known
    // before a session imports anything.
    ASSERT_TRUE(node.Recognize());
    EXPECT_EQ(node.m_nLoadFlavor, LF_APERTURE_LIST);
    EXPECT_EQ(node.m_nToolsRead, 2);
    EXPECT_TRUE(node.OkForImport());

    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_UNASSIGNED, {path}, &tables, err, 0));
    EXPECT_TRUE(tables);
    const CVXToolList* made = job.GetToolList(0);
    // The new table takes its name from the file, without folder and extension.
    EXPECT_EQ(made->GetName(), QStringLiteral("board"));
    EXPECT_EQ(made->GetNTools(), 2);

    // A damaged file is refused at recognition, naming the file.
    QFile f(path);
    // ReadWrite and not WriteOnly, which would empty the file on opening. Only the last 9 bytes
    // are to be lost, so that the start still looks like a tool table.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() - 9);
    f.close();
    CVXImportListNode spoiled(&job, path);
    EXPECT_FALSE(spoiled.Recognize());
    EXPECT_TRUE(spoiled.GetImportErrorStr().contains(QStringLiteral("board.apr")));
}

TEST_F(ExplorerImport, ReloadKeepsTheLayersOfASpoiledFileAndEmptiesTheJournal)
{
    const QString a = Fixture(QStringLiteral("gerber/example_flash_circle.gbr"));
    const QString b = Fixture(QStringLiteral("gerber/example_flash_obround.gbr"));
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_UNASSIGNED, {a, b}, &tables, err, 0));
    ASSERT_EQ(UsedLayers(), 2);
    const CVXDataLayer* first = job.GetNthDataLayer(0);
    // Points and lines are added up so that the count serves whichever of the two files landed on
    // this layer. The check for more than zero keeps the later comparison from passing on an empty
    // layer.
    const int64_t points = first->CountPoints() + first->CountLines();
    ASSERT_GT(points, 0);
    // Layer 3 has no source file.
    job.GetNthDataLayer(2)->SetName(QStringLiteral("hand made"));
    job.UpdateLastUsed();

    // The file of layer 1 is spoiled after its import.
    const QString spoiled = job.GetNthDataLayer(0)->GetSourceFileName();
    QFile::remove(spoiled);
    {
        QFile f(spoiled);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02 not a layer file");
    }
    // One committed edit gives the journal something to lose; otherwise the count of 0 at the end
    // would prove nothing.
    job.GetUndoJournal().BeginEdit(1);
    job.GetUndoJournal().RecordJobState();
    job.GetUndoJournal().CommitEdit();

    // The result is not looked at, since this reload succeeds only in part. Its effects are
    // checked one by one: the layer without a source is reported in err, under its number counted
    // from 1, while the spoiled file gives the single warning.
    ReloadLayers(&job, {0, 1, 2}, err);
    EXPECT_TRUE(err.contains(QStringLiteral("Cannot reload layer L3")));
    ASSERT_EQ(Warnings(), 1);
    // The spoiled file's layer keeps its objects; the other is read again.
    EXPECT_EQ(job.GetNthDataLayer(0)->CountPoints() + job.GetNthDataLayer(0)->CountLines(), points);
    EXPECT_FALSE(job.GetNthDataLayer(1)->IsBlank());
    EXPECT_TRUE(job.GetNthDataLayer(1)->GetImportMark());
    EXPECT_EQ(job.GetUndoJournal().GetEditCount(), 0);
}

TEST_F(ExplorerImport, ReloadGroupsTheLayersOfOneImportOnOnePhysicalLayer)
{
    const QString a = Fixture(QStringLiteral("gerber/example_flash_circle.gbr"));
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_UNASSIGNED, {a}, &tables, err, 0));
    // A second layer sharing the first one's import (as a file with two layers would).
    CVXDataLayer* twin = job.GetNthDataLayer(1);
    twin->SetName(QStringLiteral("twin"));
    twin->ImportRecord() = job.GetNthDataLayer(0)->GetImportRecord();
    // Starts at -1 so that a dialog that was never opened differs from one opened with no nodes.
    int verifiedNodes = -1;
    class Counting : public SessionDialogs {
    public:
        explicit Counting(int* n) : m_n(n) {}
        // Returns false, so the reload ends here; the test needs only the number of nodes.
        bool VerifyTypes(CVXImportNodeArray& nodes, std::vector<int>*) override
        {
            *m_n = int(nodes.size());
            return false;
        }
        int* m_n;
    } counting(&verifiedNodes);
    // Nothing has to be put back at the end of the test, as TearDown installs the earlier object
    // in any case.
    VXSetExplorerDialogs(&counting);
    ReloadLayers(&job, {0, 1}, err);
    // Two layers were asked for, but they share one import record, so their file is listed once.
    EXPECT_EQ(verifiedNodes, 1);
}

TEST_F(ExplorerImport, UnsureFilesTakeTheNumberFormatTheSureFilesAgreeOn)
{
    const QByteArray sureMm = "%FSLAX36Y36*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX0Y0D03*\nM02*\n";
    const QByteArray sureInch = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX0Y0D03*\nM02*\n";
    // Has neither a format nor a unit statement, unlike the two above, so its number format can
    // only be assumed.
    const QByteArray unsure = "%ADD10C,0.1*%\nD10*\nX0Y0D03*\nM02*\n";
    const QString a = Write(QStringLiteral("a.gbr"), sureMm);
    const QString b = Write(QStringLiteral("b.gbr"), unsure);
    // The formats are recorded before the dialog answers, so both sessions can be cancelled and
    // the job stays empty.
    dialogs.verify = false;
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_UNASSIGNED, {a, b}, &tables, err, 0));
    ASSERT_EQ(dialogs.formats.size(), 2);
    // Guards the next check, which two empty texts would pass as well.
    EXPECT_FALSE(dialogs.formats[0].isEmpty());
    EXPECT_EQ(dialogs.formats[1], dialogs.formats[0]);
    // Two sure files that disagree leave the unsure one as it was.
    const QString c = Write(QStringLiteral("c.gbr"), sureInch);
    // The list is recorded anew in the order a, c, b, so index 2 is now the unsure file. It must
    // match neither of the others, as picking one of two contradicting formats would be arbitrary.
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_UNASSIGNED, {a, c, b}, &tables, err, 0));
    ASSERT_EQ(dialogs.formats.size(), 3);
    EXPECT_NE(dialogs.formats[2], dialogs.formats[0]);
    EXPECT_NE(dialogs.formats[2], dialogs.formats[1]);
}

TEST_F(ExplorerImport, AssignToolsCancelledAndConfirmedUnloadsTheTablesOfTheSession)
{
    CVXAperList source;
    source.AppendNewTool()->SetToolSelectCode(10, nullptr, false);
    const QString path = folder.filePath(QStringLiteral("tools.apr"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        CVXArchive ar(&f, CVXArchive::store, path);
        source.Serialize(ar, nullptr);
    }
    const QString gerber = Fixture(QStringLiteral("gerber/example_flash_circle.gbr"));
    dialogs.assign = false;
    // Answers the question whether to cancel the session, which follows the refused tool
    // assignment.
    prompter.Answer(kVXAnswerYes);
    ASSERT_TRUE(RunImportSession(&job, IMPORT_SESSION_UNASSIGNED, {path, gerber}, &tables, err, 0));
    EXPECT_EQ(prompter.Log().back().text, QStringLiteral("Are you sure you want to cancel this file import session?"));
    EXPECT_FALSE(tables);
    // The table file had been given to the same session, so confirming the cancel must leave table
    // 0 as empty as it was before.
    EXPECT_EQ(job.GetToolList(0)->GetNTools(), 0);
    EXPECT_EQ(UsedLayers(), 0);
}

} // namespace
