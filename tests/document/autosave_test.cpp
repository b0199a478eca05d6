/*
 * Follows an autosaved copy through its life: it is named, written, replaced by later autosaves
 * and removed when its document goes, or left behind by a crash and then recovered. A running
 * document holds a lock beside its copy, and recovery renames only copies that nobody holds. The
 * recovery dialog then moves the renamed files to a folder of the user's choice or deletes them
 * after consent. Modal dialogs, prompts and file choosers are scripted, so each test queues its
 * answers before the call that needs them.
 */
#include "fixture.h"

#include "document/recoverfiles.h"

#include "vx/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

using AutosaveTest = DocFixture;

// Sorted by name, so results can be compared with a fixed list; subfolders are left out.
QStringList Files(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// The number is the largest one found plus one, not the first gap: with 7 and 2 present the next
// is 8. Only names with the autosave prefix and the same title count, so recovered files do not
// push the number up.
TEST(AutosaveFileName, TakesOneAboveTheLargestNumberOfTheSameTitle)
{
    struct Case {
        const char* name;
        QStringList existing;
        QString expected;
    };
    const Case cases[] = {
        {"none yet", {}, "AutoRecovery save (1) of VWK1.vwk"},
        {"one there", {"AutoRecovery save (1) of VWK1.vwk"}, "AutoRecovery save (2) of VWK1.vwk"},
        {"largest counts", {"AutoRecovery save (7) of VWK1.vwk", "AutoRecovery save (2) of VWK1.vwk"},
         "AutoRecovery save (8) of VWK1.vwk"},
        {"no number counts as 0", {"AutoRecovery save of VWK1.vwk"}, "AutoRecovery save (1) of VWK1.vwk"},
        {"other titles do not count", {"AutoRecovery save (5) of VWK2.vwk", "Recovered (4) of VWK1.vwk"},
         "AutoRecovery save (1) of VWK1.vwk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so files of an earlier case cannot affect the numbering.
        QTemporaryDir dir;
        for (const QString& f : c.existing) {
            // Empty files are enough, as only their names matter here.
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(GetAutosaveFileName(dir.path(), "VWK1"), dir.filePath(c.expected));
    }
}

TEST_F(AutosaveTest, TwoAutosavesWriteOneFileThatHoldsTheLaterState)
{
    manager.OnFileNew();
    CLumoraDoc* doc = Doc();
    doc->GetJob().GetNthDataLayer(0)->SetName("FIRST");
    doc->Autosave();
    const QString name = doc->GetAutosaveName();
    EXPECT_EQ(name, AutoFolder() + "/AutoRecovery save (1) of VWK1.vwk");
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The copy holds the user's work, so nobody but the owner may have any right on the folder.
    EXPECT_FALSE(QFileInfo(AutoFolder()).permissions() & others);
    doc->GetJob().GetNthDataLayer(0)->SetName("SECOND");
    doc->Autosave();
    // The document keeps its name. Had the second autosave picked a new one, its own first copy
    // would have led to number 2.
    EXPECT_EQ(doc->GetAutosaveName(), name);
    // The copy and its in-use lock; no temporary file is left behind.
    EXPECT_EQ(Files(AutoFolder()),
              (QStringList{"AutoRecovery save (1) of VWK1.vwk", "AutoRecovery save (1) of VWK1.vwk.lock"}));
    ASSERT_TRUE(doc->GetAutosaveFile());
    // The copy is read by a separate document, which shows what is on disk and not what the first
    // one holds in memory.
    CLumoraDoc check;
    ASSERT_TRUE(check.OnOpenDocument(name));
    EXPECT_EQ(LayerNames(check.GetJob()), QStringList{"SECOND"});

    // Another document of the same title gets the next number while that copy exists.
    CLumoraDoc other;
    other.SetTitle("VWK1");
    other.Autosave();
    EXPECT_EQ(other.GetAutosaveName(), AutoFolder() + "/AutoRecovery save (2) of VWK1.vwk");
    // Removed by hand because the test later expects the folder to be empty while this document is
    // still alive.
    other.DeleteAutosave();

    // A new job, an opened one and a closed one take the copy away.
    manager.OnFileNew();
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_TRUE(Doc()->GetAutosaveName().isEmpty());
    Doc()->Autosave();
    ASSERT_FALSE(Doc()->GetAutosaveName().isEmpty());
    manager.CloseAllDocuments(false);
    // An empty folder means that the lock file went along with the copy.
    EXPECT_TRUE(Files(AutoFolder()).isEmpty());
}

TEST_F(AutosaveTest, AnAutosaveThatCannotBeWrittenIsSkippedSilently)
{
    manager.OnFileNew();
    // A regular file stands where a parent folder would be needed, so the folder cannot be
    // created. Unlike missing permissions, this also stops a privileged user.
    const QString blocker = Path("blocker");
    WriteBytes(blocker, "a file where the folder should be");
    VXSetAutoRecoverFolder(blocker + "/AutoRecover");
    Doc()->Autosave();
    EXPECT_TRUE(Doc()->GetAutosaveName().isEmpty());
    // Autosaving runs unasked in the background, so a failure must not interrupt the user with a
    // message.
    EXPECT_TRUE(Prompter().Log().isEmpty());
    // The next tick, with a usable folder, writes it.
    VXSetAutoRecoverFolder(AutoFolder());
    Doc()->Autosave();
    EXPECT_TRUE(QFile::exists(Doc()->GetAutosaveName()));
}

TEST_F(AutosaveTest, FileSaveMakesABackupOfTheWorkfileFirst)
{
    vx::AppProfile().WriteProfileString("Settings", "BACKUP", "TRUE");
    const QString path = WriteJob("a.vwk", {"OLD"});
    // Read before the document is opened and changed, to compare the backup with the untouched
    // workfile byte for byte.
    const QByteArray old = Bytes(path);
    ASSERT_TRUE(manager.OpenDocumentFile(path));
    Doc()->GetJob().GetNthDataLayer(0)->SetName("NEW");
    Doc()->SetModifiedFlag(true);
    Doc()->OnFileSave();
    EXPECT_EQ(Bytes(Path("Backup of a.vwk")), old);
    CLumoraDoc check;
    ASSERT_TRUE(check.OnOpenDocument(path));
    EXPECT_EQ(LayerNames(check.GetJob()), QStringList{"NEW"});

    // A backup that cannot be written is reported and the save goes on.
    QFile::remove(Path("Backup of a.vwk"));
    // A folder with the backup's name makes writing the backup impossible. The earlier backup file
    // has to go first, or mkdir itself would fail.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Backup of a.vwk"));
    Doc()->GetJob().GetNthDataLayer(0)->SetName("NEWER");
    Prompter().Answer(vx::IDOK);
    Doc()->OnFileSave();
    EXPECT_EQ(Prompter().Log().at(0).text, "Unable to create Backup copy");
    ASSERT_TRUE(check.OnOpenDocument(path));
    EXPECT_EQ(LayerNames(check.GetJob()), QStringList{"NEWER"});

    // An untitled job has no backup; the name is the workfile's folder, never a folder named
    // like the title.
    EXPECT_EQ(VXBackupPath("/jobs/a.vwk/x/a.vwk"), "/jobs/a.vwk/x/Backup of a.vwk");
    // The profile is shared by the whole program, so the setting is switched off again for the
    // tests that follow.
    vx::AppProfile().WriteProfileString("Settings", "BACKUP", "FALSE");
}

// Three copies cover the three outcomes: one is locked by a live document, one is free and gets
// renamed, and one is free but its new name is taken.
TEST_F(AutosaveTest, RecoveryRenamesOnlyCopiesNoInstanceHolds)
{
    manager.OnFileNew();
    Doc()->Autosave(); // held by this running document
    const QString held = Doc()->GetAutosaveName();
    // The title is "old.vwk" and the suffix is added to it, hence the double ending. The number 3
    // is carried over into the recovered name.
    const QString left = AutoFolder() + "/AutoRecovery save (3) of old.vwk.vwk";
    WriteBytes(left, "left by a crash");
    const QString blocked = AutoFolder() + "/AutoRecovery save (1) of clash.vwk";
    WriteBytes(blocked, "cannot be renamed");
    WriteBytes(AutoFolder() + "/Recovered (1) of clash.vwk", "an earlier recovered file");

    const QStringList recovered = CollectRecoveredFiles(AutoFolder());
    // Only files renamed by this call are returned; the "Recovered (1) of clash.vwk" that was
    // there before is not among them.
    EXPECT_EQ(recovered, QStringList{AutoFolder() + "/Recovered (3) of old.vwk.vwk"});
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(blocked)); // offered at the next start
    EXPECT_EQ(Bytes(recovered.value(0)), "left by a crash");
}

TEST_F(AutosaveTest, StartUpOffersLeftCopiesOnlyWhenThereAreAny)
{
    RecoverAutosaveFiles(); // nothing left: no dialog
    QDir().mkpath(AutoFolder());
    WriteBytes(AutoFolder() + "/AutoRecovery save (1) of x.vwk.vwk", "left");
    ModalDriverSeam().Expect(CVXRecoverFiles::IDD, [](QDialog& d) {
        // The cast to a reference throws if another dialog was opened. The text has one file name
        // per line, each ended by CR and LF.
        EXPECT_EQ(dynamic_cast<CVXRecoverFiles&>(d).m_filesText, "Recovered (1) of x.vwk.vwk\r\n");
        vx::test::Click(d, CVXRecoverFiles::IDC_CANCEL);
    });
    // Answers the question whether the recovered files may be lost, which Cancel raises; Yes
    // deletes them, so the folder ends up empty.
    Prompter().Answer(vx::IDYES);
    RecoverAutosaveFiles();
    EXPECT_TRUE(Files(AutoFolder()).isEmpty());
}

// Run by the test below in a child process: autosaves, says so, and waits to be killed.
TEST(AutosaveCrashChild, AutosavesAndWaits)
{
    const QString folder = qEnvironmentVariable("LUMORA_AUTOSAVE_CHILD_FOLDER");
    // In a normal run the variable is not set and the test skips itself; only the crash test below
    // sets it for its child.
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the crash test";
    VXSetAutoRecoverFolder(folder);
    // The document stays alive through the sleep, so the copy is still held when the process is
    // killed.
    CLumoraDoc doc;
    doc.SetTitle("crash.vwk");
    doc.GetJob().GetNthDataLayer(0)->SetName("UNSAVED WORK");
    doc.Autosave();
    std::printf("AUTOSAVED %s\n", qPrintable(doc.GetAutosaveName()));
    // Output to a pipe is buffered in full, so without the flush the parent would not see the line
    // while the child sleeps.
    std::fflush(stdout);
    // Bounds the life of a child that nobody kills.
    QThread::sleep(60);
    ADD_FAILURE() << "not killed";
}

TEST_F(AutosaveTest, ACrashAfterAnAutosaveLeavesACopyThatTheNextStartRecovers)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the current environment, so the child keeps everything else it needs to
    // start.
    env.insert("LUMORA_AUTOSAVE_CHILD_FOLDER", AutoFolder());
    child.setProcessEnvironment(env);
    // The test program starts itself again and uses the filter to run just the child's test.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AutosaveCrashChild.*"});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray out;
    // Output may come in pieces, so it is collected until the word appears. The loop also ends
    // when the child exits or stays silent for a minute, and the assertion then shows what was
    // received.
    while (!out.contains("AUTOSAVED") && child.waitForReadyRead(60000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("AUTOSAVED")) << out.constData();

    // While the first instance runs, a second one leaves its copy alone.
    EXPECT_TRUE(CollectRecoveredFiles(AutoFolder()).isEmpty());

    child.kill(); // SIGKILL: no clean-up runs
    // Recovery may begin only once the process is really gone, since a living one still holds its
    // copy.
    ASSERT_TRUE(child.waitForFinished(30000));
    const QStringList recovered = CollectRecoveredFiles(AutoFolder());
    ASSERT_EQ(recovered, QStringList{AutoFolder() + "/Recovered (1) of crash.vwk.vwk"});
    CLumoraDoc check;
    ASSERT_TRUE(check.OnOpenDocument(recovered[0]));
    EXPECT_EQ(LayerNames(check.GetJob()), QStringList{"UNSAVED WORK"});
    // The lock file that the killed process left behind is gone too.
    EXPECT_EQ(Files(AutoFolder()), QStringList{"Recovered (1) of crash.vwk.vwk"});
}

// Puts two recovered files in place and an empty target folder beside them. Each file contains its
// own name, so a test can tell which one ended up where.
class RecoverDialogTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        QDir().mkpath(AutoFolder());
        QDir().mkpath(Path("target"));
        for (const char* name : {"Recovered (1) of a.vwk.vwk", "Recovered (1) of b.vwk.vwk"}) {
            files << AutoFolder() + "/" + name;
            WriteBytes(files.last(), name);
        }
    }
    QStringList files;
};

TEST_F(RecoverDialogTest, OkNeedsAFolderAndMovesEveryFile)
{
    // The lambda runs inside DoModal below, so both it and the prompt's answer are set up first.
    // The folder "nowhere" does not exist: OK shows a message and leaves the dialog open. After a
    // folder is picked with Browse, OK moves the files and closes.
    ModalDriverSeam().Expect(CVXRecoverFiles::IDD, [&](QDialog& d) {
        auto& dlg = dynamic_cast<CVXRecoverFiles&>(d);
        EXPECT_EQ(dlg.m_filesText, "Recovered (1) of a.vwk.vwk\r\nRecovered (1) of b.vwk.vwk\r\n");
        vx::test::Type(d, CVXRecoverFiles::IDC_DIRECTORY, Path("nowhere"));
        vx::test::Click(d, CVXRecoverFiles::IDC_OK);
        EXPECT_FALSE(dlg.IsEnded());
        ScriptedUiSeam().AnswerFolder(Path("target"));
        vx::test::Click(d, CVXRecoverFiles::IDC_BROWSE);
        EXPECT_EQ(dlg.GetDlgItemText(CVXRecoverFiles::IDC_DIRECTORY), Path("target"));
        vx::test::Click(d, CVXRecoverFiles::IDC_OK);
    });
    Prompter().Answer(vx::IDOK);
    CVXRecoverFiles dlg(files);
    EXPECT_EQ(dlg.DoModal(), vx::IDOK);
    EXPECT_EQ(Prompter().Log().at(0).text, "Please choose a proper directory to save the recovered files");
    EXPECT_EQ(Files(Path("target")), (QStringList{"Recovered (1) of a.vwk.vwk", "Recovered (1) of b.vwk.vwk"}));
    EXPECT_TRUE(Files(AutoFolder()).isEmpty());
}

TEST_F(RecoverDialogTest, AnExistingTargetAsksForAnotherNameOrForConsentToLoseTheFile)
{
    const QString taken = Path("target/Recovered (1) of a.vwk.vwk");
    WriteBytes(taken, "the user's own file");
    const QString taken2 = Path("target/Recovered (1) of b.vwk.vwk");
    WriteBytes(taken2, "another file of the user");
    // The dialog is never shown; the test calls the moving step directly, once for each file.
    CVXRecoverFiles dlg(files);

    // a: another name is chosen. b: the name dialog is cancelled, "No" shows it again, then an
    // unwritable name is chosen: the file stays where it is.
    Prompter().Answer(vx::IDOK);                          // a exists
    AnswerFile(Path("target/renamed.vwk"));
    Prompter().Answer(vx::IDOK);                          // b exists
    ScriptedUiSeam().AnswerFileDialog({});                // cancelled
    Prompter().Answer(vx::IDNO);                          // do not lose it
    // taken is a file, so no path below it can be created.
    AnswerFile(taken + "/cannot/be.vwk");                 // an unwritable name
    Prompter().Answer(vx::IDOK);                          // "Unable to recover"
    EXPECT_TRUE(dlg.MoveRecoveredFile(files[0], Path("target")));
    EXPECT_FALSE(dlg.MoveRecoveredFile(files[1], Path("target")));
    const QList<VXPrompt>& log = Prompter().Log();
    // One prompt for the first file and three for the second: the name exists, the file will be
    // lost, and it could not be recovered.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0].text, "File \"" + taken + "\" already exists. Save to a different name");
    EXPECT_EQ(log[2].text, "The recovered file \"Recovered (1) of b.vwk.vwk\" will be lost. Are you sure?");
    EXPECT_EQ(log[3].text, "Unable to recover file \"Recovered (1) of b.vwk.vwk\"");
    EXPECT_EQ(Bytes(Path("target/renamed.vwk")), "Recovered (1) of a.vwk.vwk");
    EXPECT_EQ(Bytes(taken), "the user's own file");
    EXPECT_EQ(Bytes(taken2), "another file of the user");
    EXPECT_EQ(Files(AutoFolder()), QStringList{"Recovered (1) of b.vwk.vwk"});
    EXPECT_EQ(ScriptedUiSeam().FileRequests().at(0).fileName, "Recovered (1) of a.vwk.vwk");
    EXPECT_EQ(ScriptedUiSeam().FileRequests().at(0).defaultSuffix, "vwk");

    // Cancel, then "Yes": the recovered file goes, the user's file stays.
    Prompter().Answer(vx::IDOK);
    ScriptedUiSeam().AnswerFileDialog({});
    Prompter().Answer(vx::IDYES);
    // The result tells whether the file was moved, so giving it up with Yes returns false just as
    // the failed write did, although the file is now deleted.
    EXPECT_FALSE(dlg.MoveRecoveredFile(files[1], Path("target")));
    EXPECT_TRUE(Files(AutoFolder()).isEmpty());
    EXPECT_EQ(Bytes(taken2), "another file of the user");
}

TEST_F(RecoverDialogTest, CancelAsksAndDeletesOnlyAfterYes)
{
    // Cancel is clicked twice and asks each time. The first answer is No, so the dialog stays open
    // with both files in place; the second is Yes, which deletes them and ends it.
    ModalDriverSeam().Expect(CVXRecoverFiles::IDD, [&](QDialog& d) {
        auto& dlg = dynamic_cast<CVXRecoverFiles&>(d);
        vx::test::Click(d, CVXRecoverFiles::IDC_CANCEL);
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(Files(AutoFolder()).size(), 2);
        vx::test::Click(d, CVXRecoverFiles::IDC_CANCEL);
    });
    Prompter().Answer(vx::IDNO);
    Prompter().Answer(vx::IDYES);
    CVXRecoverFiles dlg(files);
    EXPECT_EQ(dlg.DoModal(), vx::IDCANCEL);
    EXPECT_EQ(Prompter().Log().at(0).text, "Recovered files will be lost. Are you sure?");
    EXPECT_TRUE(Files(AutoFolder()).isEmpty());
}

} // namespace
