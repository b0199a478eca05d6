/*
 * Drives the document manager and its documents through whole user actions such as New, Open, Save
 * As, merge and close, then checks the job, title, path, modified flag and the files on disk.
 * Answers to prompts, file dialogs and modal dialogs are queued before the action, because the
 * action runs to its end inside the call. The questions that came up are read back from the same
 * seams afterwards. Teardown fails a test that leaves a prompt or modal answer unused, so queueing
 * one also asserts that the question is asked.
 */
#include "fixture.h"

#include "document/docstrings.h"
#include "document/savemodnonnative.h"

#include "foundation/vxdlg.h"
#include "vx/mdichildwnd.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

using DocumentTest = DocFixture;

QStringList FilterTexts(const vx::FileDialogRequest& r) { return r.filters; }

TEST_F(DocumentTest, ANewJobStartsInMillimetresAndItsFirstSaveAsksForAName)
{
    manager.OnFileNew();
    CLumoraDoc* doc = Doc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetTitle(), "VWK1");
    EXPECT_EQ(doc->GetFileFormat(), 0);
    EXPECT_EQ(doc->GetDisplayUnits(), 1);
    EXPECT_EQ(services.explorerJob, &doc->GetJob());
    EXPECT_EQ(area.subWindowList().size(), 1);

    // Naming a layer is enough to make it count as not blank, which is how LayerNames recognises
    // this job later. The edit goes straight to the job, so the modified flag is set by hand.
    doc->GetJob().GetNthDataLayer(0)->SetName("TOP");
    doc->SetModifiedFlag(true);
    const QString target = Path("board.vwk");
    AnswerFile(target);
    doc->OnFileSave();
    const vx::FileDialogRequest& r = ScriptedUiSeam().FileRequests().at(0);
    EXPECT_EQ(r.mode, vx::FileDialogRequest::Save);
    // A position in this list is not a format code: ODB++ is filter 2 here but has code 4 in the
    // save-modified cases, because saving offers neither EDIF nor UCAM.
    EXPECT_EQ(FilterTexts(r), (QStringList{"Tarvelon Files (*.vwk)", "Palvero Files (*.job)",
                                          "ODB++ Files (*.tar *.odb *.tgz)", "Orbotech Backup Files (*.obu)"}));
    EXPECT_EQ(r.fileName, "VWK1.vwk");
    EXPECT_EQ(r.defaultSuffix, "VWK");
    EXPECT_EQ(doc->GetPathName(), target);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(services.defaultDir, dir.path());
    EXPECT_EQ(recent.Paths(), QStringList{target});

    // The next open of that file brings the job back.
    manager.OnFileNew();
    AnswerFile(target);
    manager.OnFileOpen();
    // New and Open both refill the one document object, so the pointer taken at the start is still
    // good and shows the reloaded job. No save question is expected on the way, since the save
    // cleared the modified flag.
    EXPECT_EQ(Doc(), doc);
    EXPECT_EQ(LayerNames(doc->GetJob()), QStringList{"TOP"});
}

TEST_F(DocumentTest, NewWhileModifiedAsksFirstAndReusesTheSameDocument)
{
    manager.OnFileNew();
    CLumoraDoc* doc = Doc();
    doc->GetJob().GetNthDataLayer(0)->SetName("TOP");
    doc->SetModifiedFlag(true);

    // Cancel has to stop New before it touches the job. The later No lets it go on and throws the
    // edit away.
    Prompter().Answer(vx::IDCANCEL);
    manager.OnFileNew();
    EXPECT_EQ(LayerNames(doc->GetJob()), QStringList{"TOP"});
    EXPECT_EQ(doc->GetTitle(), "VWK1");

    Prompter().Answer(vx::IDNO);
    manager.OnFileNew();
    // Entry 0 of the log belongs to the cancelled New, entry 1 to this one.
    EXPECT_EQ(Prompter().Log().at(1).text, "Save changes to VWK1?");
    EXPECT_EQ(Doc(), doc);
    EXPECT_TRUE(doc->GetJob().IsEmpty());
    // A cancelled New uses up no number, so the title goes from VWK1 to VWK2 and not to VWK3.
    EXPECT_EQ(doc->GetTitle(), "VWK2");
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST_F(DocumentTest, ACorruptWorkfileLeavesTheOpenJobAsItWas)
{
    const QString good = WriteJob("good.vwk", {"TOP", "BOT"});
    const QByteArray goodBytes = Bytes(good);
    QByteArray corrupt = goodBytes;
    // XOR with a non-zero value is certain to change the byte. The file keeps its length and its
    // beginning, so the damage can only be noticed from the contents further in.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5A);
    WriteBytes(Path("bad.vwk"), corrupt);

    ASSERT_TRUE(manager.OpenDocumentFile(good));
    CLumoraDoc* doc = Doc();
    Prompter().Answer(vx::IDOK);
    AnswerFile(Path("bad.vwk"));
    manager.OnFileOpen();
    // The open job is unmodified, so the failure message is the one thing to be asked or told. The
    // assertion also guards the indexing of the log below.
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_TRUE(Prompter().Log()[0].text.contains("bad.vwk")) << Prompter().Log()[0].text.toStdString();
    EXPECT_EQ(Doc(), doc);
    EXPECT_EQ(doc->GetPathName(), good);
    EXPECT_EQ(doc->GetTitle(), "good.vwk");
    EXPECT_EQ(LayerNames(doc->GetJob()), (QStringList{"TOP", "BOT"}));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetFileFormat(), 0);
    EXPECT_EQ(Bytes(Path("bad.vwk")), corrupt);
    EXPECT_EQ(Bytes(good), goodBytes);

    // Other systems' job files are recognised and refused the same way.
    WriteBytes(Path("other.job"), "JOB 1\r\n");
    Prompter().Answer(vx::IDOK);
    // This goes past the file dialog, so the returned value can be checked along with the message.
    EXPECT_FALSE(manager.OpenDocumentFile(Path("other.job")));
    EXPECT_TRUE(Prompter().Log().last().text.contains("another CAM system"));
}

TEST_F(DocumentTest, ASaveIntoAFolderThatCannotBeWrittenKeepsEverything)
{
    const QString good = WriteJob("a.vwk", {"TOP"});
    const QByteArray before = Bytes(good);
    ASSERT_TRUE(manager.OpenDocumentFile(good));
    CLumoraDoc* doc = Doc();
    // WriteJob put TOP into slot 0, so the edit takes the next slot.
    doc->GetJob().GetNthDataLayer(1)->SetName("NEW");
    doc->SetModifiedFlag(true);
    // The copy is written at once. From here on its existence shows whether a later save counted
    // as done: it may go only when the job has reached a real file.
    doc->Autosave();
    const QString autosave = doc->GetAutosaveName();
    ASSERT_TRUE(QFile::exists(autosave));

    // The folder lies under a regular file, so it can never exist.
    AnswerFile(good + "/sub/a.vwk");
    // This answers the message about the failed write. A save that failed silently would leave it
    // unused.
    Prompter().Answer(vx::IDOK);
    doc->OnFileSaveAs();
    EXPECT_EQ(Bytes(good), before);
    EXPECT_EQ(doc->GetPathName(), good);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(QFile::exists(autosave)); // nothing was saved, so the copy stays

    // A cancelled Save As keeps it too; a good one removes it.
    ScriptedUiSeam().AnswerFileDialog({});
    doc->OnFileSaveAs();
    EXPECT_TRUE(QFile::exists(autosave));
    AnswerFile(Path("b.vwk"));
    doc->OnFileSaveAs();
    EXPECT_FALSE(QFile::exists(autosave));
    EXPECT_EQ(doc->GetPathName(), Path("b.vwk"));
    // The edit went only into b.vwk; the file the job came from keeps its old contents.
    EXPECT_EQ(Bytes(good), before);
}

TEST_F(DocumentTest, SaveAsInAnotherSystemsFormatIsRefusedAndKeepsTheFormat)
{
    manager.OnFileNew();
    CLumoraDoc* doc = Doc();
    doc->SetModifiedFlag(true);
    AnswerFile(Path("out.tar"), 2); // ODB++
    Prompter().Answer(vx::IDOK);
    doc->OnFileSaveAs();
    EXPECT_EQ(Prompter().Log().at(0).text, "Saving in the ODB++ format is not available.");
    // The chosen filter is dropped together with the refusal: the format stays 0, the changes
    // still count as unsaved and no output file appears.
    EXPECT_EQ(doc->GetFileFormat(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(QFile::exists(Path("out.tar")));
}

TEST_F(DocumentTest, FileSaveOfAPalveroJobRunsSaveAs)
{
    const QString good = WriteJob("p.vwk", {"TOP"});
    ASSERT_TRUE(manager.OpenDocumentFile(good));
    CLumoraDoc* doc = Doc();
    // The file on disk is a workfile, and setting the code afterwards is enough to make Save ask
    // for a name although the document already has a path.
    doc->SetFileFormat(2);
    AnswerFile(Path("p2.vwk"), 0);
    doc->OnFileSave();
    ASSERT_EQ(ScriptedUiSeam().FileRequests().size(), 1);
    // Palvero has code 2 but is filter 1 in the save list. Answering with filter 0 instead turns
    // the document back into a workfile, format 0.
    EXPECT_EQ(ScriptedUiSeam().FileRequests()[0].selectedFilter, 1); // the Palvero filter first
    EXPECT_EQ(doc->GetFileFormat(), 0);
    EXPECT_EQ(doc->GetPathName(), Path("p2.vwk"));
}

TEST_F(DocumentTest, TheOpenDialogOffersEveryFormatAndShowsTheDocumentsOwnFirst)
{
    const QString good = WriteJob("e.vwk", {"TOP"});
    ASSERT_TRUE(manager.OpenDocumentFile(good));
    Doc()->SetFileFormat(3);
    ScriptedUiSeam().AnswerFileDialog({});
    manager.OnFileOpen();
    const vx::FileDialogRequest& r = ScriptedUiSeam().FileRequests().at(0);
    EXPECT_EQ(r.filters,
              (QStringList{"Tarvelon Files (*.vwk *.qwk *.owk *.kwk)", "Palvero Files (*.job)", "EDIF Files (*.edf)",
                           "ODB++ Files (*.tar *.odb *.tgz)", "Orbotech Backup Files (*.obu)",
                           "UCAM Files (*.job *.ucm)", "All Files (*)"}));
    // In this list a format sits one below its code, as codes 0 and 1 both mean the workfile: EDIF
    // has code 3 and is filter 2.
    EXPECT_EQ(r.selectedFilter, 2);
    EXPECT_EQ(r.title, "Open");
    EXPECT_TRUE(r.mustExist);
}

// The save-modified question for each format and answer.
TEST_F(DocumentTest, SaveModifiedByFormat)
{
    struct Case {
        const char* name;
        int format;
        bool modified;
        int button;          // the non-native dialog's answer; 0 when it must not show
        int prompt;          // the prompter's answer to the framework's question; 0 none
        bool vwkExists;      // a file with the converted name exists already
        int overwrite;       // the answer to the overwrite question; 0 none
        // What SaveModified returns: true lets the close or New go on, false stops it.
        bool result;
        bool vwkWritten;
        // Format 0 afterwards does not prove a save: EDIF and UCAM documents take the workfile
        // format together with the new name, written or not.
        int formatAfter;
    };
    // Workfiles, EDIF and UCAM get the framework's question, and only when modified; ODB++,
    // Palvero and Orbotech get the non-native dialog, ODB++ even when unmodified. Take UCAM with
    // Yes and then No: the first answer agrees to save, the second refuses to overwrite job.VWK,
    // so SaveModified returns false and the other file keeps its bytes, yet the format is already
    // 0. The conversion is not undone.
    const Case cases[] = {
        {"workfile, No", 0, true, 0, vx::IDNO, false, 0, true, false, 0},
        {"workfile (code 1), Cancel", 1, true, 0, vx::IDCANCEL, false, 0, false, false, 1},
        {"EDIF, unmodified: no question, renamed", 3, false, 0, 0, false, 0, true, false, 0},
        {"UCAM, modified, Yes", 6, true, 0, vx::IDYES, false, 0, true, true, 0},
        {"UCAM, modified, Yes over an existing file, No", 6, true, 0, vx::IDYES, true, vx::IDNO, false, false, 0},
        {"ODB++, unmodified, close without saving", 4, false, vx::IDNO, 0, false, 0, true, false, 4},
        {"ODB++, Save As .VWK", 4, true, vx::IDOK, 0, false, 0, true, true, 0},
        {"ODB++, Save As .VWK over an existing file, Yes", 4, true, vx::IDOK, 0, true, vx::IDYES, true, true, 0},
        {"ODB++, Save As .VWK over an existing file, No", 4, true, vx::IDOK, 0, true, vx::IDNO, false, false, 0},
        {"Palvero, save in its format", 2, true, CVXDlgSaveModNonnative::IDC_SAVE_AS_PRESENT, 0, false, 0, false, false, 2},
        {"Orbotech, Cancel", 5, true, vx::IDCANCEL, 0, false, 0, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leftovers of the previous case must not answer this one's questions. The file dialog
        // requests are not cleared, which is why they are read with last() below.
        Prompter().Clear();
        ModalDriverSeam().Clear();
        // The extension belongs to none of the formats, so the converted name job.VWK is a
        // different file from the source.
        const QString source = WriteJob("job.src", {"TOP"});
        const QString vwk = Path("job.VWK");
        // An earlier case may have written this file, and the cases with vwkExists false depend on
        // its absence.
        QFile::remove(vwk);
        if (c.vwkExists)
            WriteBytes(vwk, "someone else's file");
        // Bytes returns an empty array for a missing file, so the comparison below also catches
        // content written where no file should appear.
        const QByteArray vwkBefore = Bytes(vwk);
        ASSERT_TRUE(manager.OpenDocumentFile(source));
        CLumoraDoc* doc = Doc();
        // The program refuses to open other systems' files, so a workfile is opened and given the
        // format code of the case.
        doc->SetFileFormat(c.format);
        doc->SetModifiedFlag(c.modified);
        QString message, saveAsPresent;
        if (c.button) {
            // The script runs while the dialog is up. The texts are copied out there because they
            // are checked after SaveModified has returned.
            ModalDriverSeam().Expect(CVXDlgSaveModNonnative::IDD, [&](QDialog& d) {
                auto& dlg = dynamic_cast<CVXDlgSaveModNonnative&>(d);
                message = dlg.GetDlgItemText(CVXDlgSaveModNonnative::IDC_MESSAGE);
                saveAsPresent = dlg.GetDlgItemText(CVXDlgSaveModNonnative::IDC_SAVE_AS_PRESENT);
                EXPECT_EQ(dlg.GetDlgItemText(vx::IDOK), "&Save As .VWK");
                vx::test::Click(d, c.button);
            });
        }
        if (c.prompt)
            Prompter().Answer(c.prompt);
        // The converted name does not exist yet: the save asks for a name, proposing it.
        if (c.format == 6 && c.prompt == vx::IDYES && !c.vwkExists)
            AnswerFile(vwk);
        // Answers are taken in the order they were queued: the save question first, then the
        // overwrite question.
        if (c.overwrite)
            Prompter().Answer(c.overwrite);
        if (c.format == 2 && c.button == CVXDlgSaveModNonnative::IDC_SAVE_AS_PRESENT)
            Prompter().Answer(vx::IDOK); // "not available"
        EXPECT_EQ(doc->SaveModified(), c.result);
        // Teardown would be too late for this check, as the clearing at the start of the next case
        // drops unused answers.
        EXPECT_TRUE(Prompter().AllAnswersUsed());
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
        EXPECT_EQ(doc->GetFileFormat(), c.formatAfter);
        if (c.format == 6 && c.prompt == vx::IDYES && !c.vwkExists) {
            EXPECT_EQ(ScriptedUiSeam().FileRequests().last().fileName, "job.VWK");
        }
        if (c.vwkWritten) {
            EXPECT_NE(Bytes(vwk), vwkBefore);
            // A second document reads the file back, so the check does not lean on the state of
            // the one that wrote it.
            CLumoraDoc check;
            EXPECT_TRUE(check.OnOpenDocument(vwk));
            EXPECT_EQ(LayerNames(check.GetJob()), QStringList{"TOP"});
        } else {
            EXPECT_EQ(Bytes(vwk), vwkBefore);
        }
        // With nothing changed, the message speaks of the format alone. The modified case below
        // also says that the file has been changed.
        if (c.format == 4 && !c.modified) {
            EXPECT_EQ(message, "File " + source + " is not in Tarvelon .VWK format.  ");
            EXPECT_EQ(saveAsPresent, "Save &As .TAR");
        }
        if (c.format == 4 && c.modified && c.button == vx::IDOK) {
            EXPECT_TRUE(message.contains("Has been changed and is not"));
        }
        if (c.format == 3) {
            // The rename alone puts job.VWK at the head of the recent list, although no such file
            // has been written.
            EXPECT_EQ(recent.Paths().first(), vwk);
        }
        if (c.format == 2 && c.button == CVXDlgSaveModNonnative::IDC_SAVE_AS_PRESENT) {
            EXPECT_EQ(Prompter().Log().last().text, "Saving in the Palvero format is not available.");
        }
        // Cancelled cases leave a modified document behind. Closing it and running the deferred
        // deletes keeps it out of the next case.
        manager.CloseAllDocuments(false);
        vx::test::ProcessDeferredDeletes();
    }
}

TEST_F(DocumentTest, AfterAnExitRequestModifiedDocumentsCloseWithoutAQuestion)
{
    manager.OnFileNew();
    Doc()->SetModifiedFlag(true);
    // No answer is queued, so SaveModified has to return true on the service's word alone.
    services.exitRequested = true;
    EXPECT_TRUE(Doc()->SaveModified());
}

TEST_F(DocumentTest, OpeningTheOpenModifiedFileAsksWhetherToRevert)
{
    const QString path = WriteJob("r.vwk", {"TOP"});
    ASSERT_TRUE(manager.OpenDocumentFile(path));
    Doc()->GetJob().GetNthDataLayer(1)->SetName("EDITED");
    Doc()->SetModifiedFlag(true);
    AnswerFile(path);
    Prompter().Answer(vx::IDOK);
    manager.OnFileOpen();
    EXPECT_EQ(Prompter().Log().at(0).text, "Do you wish to revert to the saved '" + path + "'?");
    vx::test::ProcessDeferredDeletes();
    // The document is looked up again instead of being kept in a pointer, so the test does not
    // depend on a revert keeping the same object.
    ASSERT_TRUE(Doc());
    EXPECT_EQ(LayerNames(Doc()->GetJob()), QStringList{"TOP"});
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(DocumentTest, MergeAddsTheOtherJobAndABadFileChangesNothing)
{
    const QString base = WriteJob("base.vwk", {"TOP"});
    const QString other = WriteJob("other.vwk", {"BOT", "DRILL"});
    QByteArray damaged = Bytes(other);
    // Cutting off the tail gives a file that begins like a good workfile and ends too early, a
    // different damage from the flipped byte above.
    damaged.chop(10);
    WriteBytes(Path("damaged.vwk"), damaged);
    WriteBytes(Path("empty.vwk"), {});

    manager.OnFileNew();
    vx::CmdUI ui(ID_FILE_MERGE_JOB);
    ui.DoUpdate(Doc(), true);
    EXPECT_FALSE(ui.Enabled()); // an empty job has nothing to merge into

    ASSERT_TRUE(manager.OpenDocumentFile(base));
    CLumoraDoc* doc = Doc();
    vx::CmdUI ui2(ID_FILE_MERGE_JOB);
    ui2.DoUpdate(doc, true);
    EXPECT_TRUE(ui2.Enabled());

    AnswerFile(Path("damaged.vwk"));
    Prompter().Answer(vx::IDOK);
    // Sending the command id once checks that it reaches the handler; the later merges call the
    // handler directly.
    doc->OnCmdMsg(ID_FILE_MERGE_JOB, vx::CN_COMMAND);
    EXPECT_EQ(ScriptedUiSeam().FileRequests().at(0).title, "Merge Job");
    EXPECT_EQ(ScriptedUiSeam().FileRequests().at(0).filters.size(), 7);
    EXPECT_EQ(LayerNames(doc->GetJob()), QStringList{"TOP"});
    EXPECT_TRUE(doc->IsModified());

    // Cleared so that the next check shows what the empty file does by itself. That file brings up
    // no message, so no prompt answer is queued for it.
    doc->SetModifiedFlag(false);
    AnswerFile(Path("empty.vwk"));
    doc->OnFileMergeJob();
    EXPECT_EQ(LayerNames(doc->GetJob()), QStringList{"TOP"});
    EXPECT_TRUE(doc->IsModified());

    AnswerFile(other);
    doc->OnFileMergeJob();
    // Merged layers go behind those already there: LayerNames reads the slots in order and still
    // finds TOP first.
    EXPECT_EQ(LayerNames(doc->GetJob()), (QStringList{"TOP", "BOT", "DRILL"}));

    // Cancel merges nothing; a missing file is reported.
    ScriptedUiSeam().AnswerFileDialog({});
    doc->OnFileMergeJob();
    AnswerFile(Path("missing.vwk"));
    Prompter().Answer(vx::IDOK);
    doc->OnFileMergeJob();
    EXPECT_EQ(LayerNames(doc->GetJob()), (QStringList{"TOP", "BOT", "DRILL"}));
}

} // namespace

namespace {

using DocumentTest = DocFixture;

// Supplies the pages that a properties sheet shows and counts how many were destroyed. The count
// is kept by a lambda that captures this, so the shell must outlive its pages.
class PageShell : public IVXDocumentShell {
public:
    vx::PropertyPage* CreateObjectPropPage(CVXDrawRef*) override
    {
        auto* page = new vx::PropertyPage(0, 0);
        page->SetCaption("Object");
        pages << page;
        QObject::connect(page, &QObject::destroyed, [this] { ++deleted; });
        return page;
    }
    // The shell does not own these. Once the sheet has closed they point to deleted pages, so only
    // the number of entries may be used.
    QList<vx::PropertyPage*> pages;
    int deleted = 0;
};

TEST_F(DocumentTest, ObjectPropertiesShowTheShellsPageInASheetWithoutApply)
{
    PageShell shell;
    VXSetDocumentShell(&shell);
    manager.OnFileNew();
    vx::test::ModalDriverSeam().Expect<CVXPropSheet>([](CVXPropSheet& s) {
        EXPECT_EQ(s.windowTitle(), "Properties");
        // The sheet passes if the button is missing or merely hidden, and the null test has to
        // come first for the missing one.
        EXPECT_FALSE(s.Button(12321) && s.Button(12321)->isVisible());
        s.PressButton(vx::PSBTN_OK);
    });
    Doc()->ShowObjectProperties(nullptr);
    EXPECT_EQ(shell.pages.size(), 1);
    // The page is gone when the call returns, so whoever supplies a page must create it with new
    // and not delete it.
    EXPECT_EQ(shell.deleted, 1);
    // Without a page from the shell nothing shows.
    Doc()->ShowStepAndRepeatProperties(nullptr);
    // The shell is a local object, so the global pointer to it has to be taken back before it goes
    // out of scope.
    VXSetDocumentShell(nullptr);
}

} // namespace
