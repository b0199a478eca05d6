// The program's document through its menus: start-up with and without a file, File > New, Open,
// Save, Save As, Merge Job and Close, the recent files in the File menu, and the AutoRecover copy
// that a run leaves behind offered at the next start.

#include "lumoraapp.h"
#include "commandtable.h"
#include "mainframe.h"

#include "document/autosave.h"
#include "document/lumoradoc.h"
#include "document/docshell.h"
#include "document/recoverfiles.h"
#include "document/savepropage.h"
#include "foundation/vxdlg.h"
#include "vx/commandregistry.h"
#include "vx/docmanager.h"
#include "vx/privatemessages.h"
#include "vx/profile.h"
#include "vx/recentfilelist.h"
#include "vx/test/testsupport.h"
#include "vx/view.h"
#include "vxdb/vxjob.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

// Collects the names in slot order over the 256 data layers, skipping blank ones. Setting a name
// is enough to make a layer count, so the tests use names as the job's contents and an empty list
// as an emptied job.
QStringList LayerNames(CVXJob& job)
{
    QStringList names;
    for (int i = 0; i < 256; ++i) {
        if (!job.GetNthDataLayer(i)->IsBlank())
            names << job.GetNthDataLayer(i)->GetName();
    }
    return names;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// depends on the contents must check for that.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. The file is closed as the function returns, so the bytes can be
// read back at once. It returns void because the fatal check inside it needs that.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

using vx::test::WaitFor;

// Sorted by name, so comparing with a fixed list does not depend on the folder's own order. A
// folder that does not exist gives an empty list.
QStringList Files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Gives each test its own temporary folder and profile and points AutoRecover into that folder, so
// copies from elsewhere are not offered at start. The destructor fails a test that queued a prompt
// answer or a dialog script nobody asked for.
class DocumentFlow : public testing::Test {
protected:
    // AutoFolder reads dir, the last member declared; that works here because the members are all
    // built before the constructor's body runs.
    DocumentFlow() : resources(":/lumora"), scope(resources) { VXSetAutoRecoverFolder(AutoFolder()); }
    ~DocumentFlow() override
    {
        VXSetAutoRecoverFolder(QString());
        EXPECT_TRUE(Prompter().AllAnswersUsed());
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    QString AutoFolder() const { return dir.filePath("AutoRecover"); }
    // Queues the path for a file dialog, so it has to come before the Pick that opens the dialog.
    void AnswerFile(const QString& path) { ScriptedUiSeam().AnswerFileDialog({true, {path}, 0}); }

    // A workfile holding data layers with these names.
    QString WriteJob(const QString& name, const QStringList& layers)
    {
        CLumoraDoc doc;
        for (int i = 0; i < layers.size(); ++i)
            doc.GetJob().GetNthDataLayer(i)->SetName(layers[i]);
        doc.GetJob().UpdateLastUsed();
        const QString path = Path(name);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }

    // The menu item as the user picks it: the menu's update pass, then the item, which must be
    // enabled.
    static void Pick(CLumoraApp& app, uint32_t id)
    {
        CMainFrame* frame = app.MainFrame();
        ASSERT_TRUE(frame);
        const QList<QMenu*> menus = frame->Menus(frame->ShownMenus());
        ASSERT_FALSE(menus.isEmpty());
        // Only the front menu, File, gets its update pass. An item of another menu would be judged
        // by whatever state it had before.
        emit menus.front()->aboutToShow();
        QAction* action = frame->Commands().Find(id);
        ASSERT_TRUE(action) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        // Carries out pending deletions now, so that a window closed by the command is gone when
        // the caller looks.
        vx::test::ProcessDeferredDeletes();
    }

    // The recent-file entries of the File menu shown now, as the menu opens.
    static QList<QAction*> RecentEntries(CLumoraApp& app)
    {
        QMenu* file = app.MainFrame()->Menus(app.MainFrame()->ShownMenus()).front();
        emit file->aboutToShow();
        QList<QAction*> entries;
        for (QAction* a : file->actions()) {
            // The entries are told apart by a dynamic property. An item without it yields an
            // invalid variant, which reads as false.
            if (a->property("vxRecentFileEntry").toBool())
                entries << a;
        }
        return entries;
    }

    vx::FolderResourceProvider resources;
    vx::test::ScopedResources scope;
    vx::test::TempProfile profile;
    QTemporaryDir dir;
};

TEST_F(DocumentFlow, NewSaveCloseRecentFileAndReopenFromTheCommandLine)
{
    const QString board = Path("board.vwk");
    {
        // The first program lives in its own block, so it is destroyed before the second one below
        // starts and only the files and the profile pass between them.
        CLumoraApp app;
        app.SetArguments({});
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.MainFrame();
        // Start-up made an untitled job in a child frame with its view.
        CLumoraDoc* doc = app.GetActiveLumoraDoc();
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetTitle(), "VWK1");
        ASSERT_TRUE(frame->MDIGetActive());
        EXPECT_EQ(frame->MDIGetActive()->mdiArea(), frame->MdiArea());
        EXPECT_TRUE(frame->MDIGetActive()->isVisible());
        EXPECT_TRUE(app.GetActiveView());
        EXPECT_EQ(frame->ShownMenus(), IDR_LUMORATYPE);
        // The window title is brought up to date at idle, so an idle pass precedes each look at
        // it.
        vx::test::RunIdleNow();
        EXPECT_EQ(frame->windowTitle(), "Lumora - VWK1");

        // File > New on a changed job asks first; No drops the change.
        doc->GetJob().GetNthDataLayer(0)->SetName("DROPPED");
        // It is this flag that makes File > New ask, and the test sets it itself after changing
        // the job directly.
        doc->SetModifiedFlag(true);
        Prompter().Answer(vx::IDNO);
        Pick(app, vx::ID_FILE_NEW);
        ASSERT_EQ(app.GetActiveLumoraDoc(), doc); // the one document is reused
        // The document object is the same, but its number has moved on from 1 to 2.
        EXPECT_EQ(doc->GetTitle(), "VWK2");
        EXPECT_TRUE(LayerNames(doc->GetJob()).isEmpty());
        EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);

        // File > Save of the untitled job asks for the name.
        doc->GetJob().GetNthDataLayer(0)->SetName("TOP");
        doc->SetModifiedFlag(true);
        AnswerFile(board);
        Pick(app, vx::ID_FILE_SAVE);
        EXPECT_TRUE(QFile::exists(board));
        EXPECT_EQ(doc->GetPathName(), board);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(RecentEntries(app).size(), 1);
        vx::test::RunIdleNow();
        EXPECT_EQ(frame->windowTitle(), "Lumora - board.vwk");

        // File > Close leaves the main window without a child frame and with its own menus.
        Pick(app, vx::ID_FILE_CLOSE);
        // Saving cleared the modified flag, so closing asks nothing and no answer is queued for
        // it.
        EXPECT_EQ(app.GetActiveDocument(), nullptr);
        EXPECT_EQ(app.GetActiveJob(), nullptr);
        EXPECT_EQ(frame->ShownMenus(), IDR_MAINFRAME);
        vx::test::RunIdleNow();
        EXPECT_EQ(frame->windowTitle(), "Lumora");

        // The recent file in the File menu opens the job again.
        const QList<QAction*> entries = RecentEntries(app);
        ASSERT_EQ(entries.size(), 1);
        // Only the start and the end of the entry are compared, which leaves open how the path
        // between them is shown.
        EXPECT_TRUE(entries.front()->text().startsWith("&1 "));
        EXPECT_TRUE(entries.front()->text().endsWith("board.vwk"));
        entries.front()->trigger();
        ASSERT_TRUE(app.GetActiveLumoraDoc());
        EXPECT_EQ(LayerNames(app.GetActiveLumoraDoc()->GetJob()), QStringList{"TOP"});
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    // Exit kept the list in the profile.
    EXPECT_TRUE(profile.Text().contains(("File1=" + board).toUtf8())) << profile.Text().constData();

    CLumoraApp app;
    app.SetArguments({board});
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.GetActiveLumoraDoc());
    EXPECT_EQ(app.GetActiveLumoraDoc()->GetPathName(), board);
    EXPECT_EQ(LayerNames(*app.GetActiveJob()), QStringList{"TOP"});
    EXPECT_EQ(RecentEntries(app).size(), 1); // read back at start
    app.ExitInstance();
}

TEST_F(DocumentFlow, OpenMergeAndSaveAsThroughTheMenus)
{
    const QString base = WriteJob("base.vwk", {"TOP"});
    const QString other = WriteJob("other.vwk", {"BOT", "DRILL"});
    CLumoraApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());

    AnswerFile(base);
    Pick(app, vx::ID_FILE_OPEN);
    CLumoraDoc* doc = app.GetActiveLumoraDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetPathName(), base);

    AnswerFile(other);
    Pick(app, ID_FILE_MERGE_JOB);
    EXPECT_EQ(ScriptedUiSeam().FileRequests().last().title, "Merge Job");
    // The merged layers go after those already there: TOP keeps its place and BOT and DRILL follow
    // it.
    EXPECT_EQ(LayerNames(doc->GetJob()), (QStringList{"TOP", "BOT", "DRILL"}));

    const QString merged = Path("merged.vwk");
    AnswerFile(merged);
    Pick(app, vx::ID_FILE_SAVE_AS);
    EXPECT_EQ(doc->GetPathName(), merged);
    EXPECT_EQ(ScriptedUiSeam().FileRequests().last().filters.value(0), "Tarvelon Files (*.vwk)");
    // Reads the file back through a separate document, so the check covers what was written and
    // not just the job still open.
    CLumoraDoc check;
    ASSERT_TRUE(check.OnOpenDocument(merged));
    EXPECT_EQ(LayerNames(check.GetJob()), (QStringList{"TOP", "BOT", "DRILL"}));
    CLumoraDoc untouched; // Save As leaves the opened file as it was
    ASSERT_TRUE(untouched.OnOpenDocument(base));
    EXPECT_EQ(LayerNames(untouched.GetJob()), QStringList{"TOP"});
    app.ExitInstance();
}

TEST_F(DocumentFlow, AFileThatIsNotAWorkfileStopsTheStart)
{
    WriteBytes(Path("bad.vwk"), "this is not a job");
    CLumoraApp app;
    app.SetArguments({Path("bad.vwk")});
    Prompter().Answer(vx::IDOK);
    // A start that fails gives exit code 1 and leaves no main window. The single queued answer
    // dismisses the one message expected.
    EXPECT_EQ(vx::RunApplication(app), 1);
    EXPECT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(app.MainWnd(), nullptr);
    EXPECT_EQ(Bytes(Path("bad.vwk")), "this is not a job");
}

// Files that hold no job, each with the message it gets: on the command line and through
// File > Open over an open job, which then stays as it was. A pipe is refused before it is
// opened (opening it would wait for a writer).
struct NoJobFile {
    const char* name;
    std::function<void(const QString& path)> make;
    // A piece of text the message must contain. For the damaged file this is only its name.
    const char* says;
};

// The writer is passed in because WriteJob belongs to the fixture. The function that needs it
// keeps its own copy, as it runs after this one has returned.
std::vector<NoJobFile> NoJobFiles(const std::function<QString(const QString&)>& writeJob)
{
    return {
        {"fifo.vwk", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "not a regular file"},
        {"empty.vwk", [](const QString& p) { WriteBytes(p, {}); }, "is empty"},
        {"folder.vwk", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "not a regular file"},
        {"damaged.vwk",
         [writeJob](const QString& p) {
             QByteArray bytes = Bytes(writeJob(QStringLiteral("whole.vwk")));
             // The file keeps its beginning and loses its last ten bytes, so neither its type nor
             // an empty size gives it away; it has to be read to be refused.
             bytes.chop(10);
             WriteBytes(p, bytes);
         },
         "damaged.vwk"},
    };
}

TEST_F(DocumentFlow, AFileWithoutAJobStopsTheStartWithAMessage)
{
    for (const NoJobFile& c : NoJobFiles([this](const QString& n) { return WriteJob(n, {"TOP"}); })) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.name);
        c.make(path);
        // Each row gets a fresh program, since a start can only be tried from the beginning.
        CLumoraApp app;
        app.SetArguments({path});
        Prompter().Answer(vx::IDOK);
        EXPECT_EQ(vx::RunApplication(app), 1);
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_TRUE(Prompter().Log().front().text.contains(c.says)) << Prompter().Log().front().text.toStdString();
        EXPECT_TRUE(Prompter().Log().front().text.contains(c.name)) << Prompter().Log().front().text.toStdString();
        EXPECT_EQ(app.MainWnd(), nullptr);
        // Empties the log, so the next row's check for exactly one message does not count this
        // one.
        Prompter().Clear();
    }
}

TEST_F(DocumentFlow, AFileWithoutAJobOpenedOverAJobLeavesThatJobAsItWas)
{
    const QString base = WriteJob("base.vwk", {"TOP", "BOT"});
    CLumoraApp app;
    app.SetArguments({base});
    ASSERT_TRUE(app.InitInstance());
    CLumoraDoc* doc = app.GetActiveLumoraDoc();
    ASSERT_TRUE(doc);
    vx::test::RunIdleNow();
    // The damaged file is made from a job whose layer is called OTHER, a name the open job lacks,
    // so anything loaded before the failure would show up in the layer names.
    for (const NoJobFile& c : NoJobFiles([this](const QString& n) { return WriteJob(n, {"OTHER"}); })) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.name);
        c.make(path);
        AnswerFile(path);
        Prompter().Answer(vx::IDOK);
        Pick(app, vx::ID_FILE_OPEN);
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_TRUE(Prompter().Log().front().text.contains(c.says)) << Prompter().Log().front().text.toStdString();
        // The same object must still be active; the path, layers and modified flag checked next
        // show that its contents survived too.
        ASSERT_EQ(app.GetActiveLumoraDoc(), doc);
        EXPECT_EQ(doc->GetPathName(), base);
        EXPECT_EQ(LayerNames(doc->GetJob()), (QStringList{"TOP", "BOT"}));
        EXPECT_FALSE(doc->IsModified());
        vx::test::RunIdleNow();
        EXPECT_EQ(app.MainFrame()->windowTitle(), "Lumora - base.vwk");
        Prompter().Clear();
    }
    app.ExitInstance();
}

TEST_F(DocumentFlow, TheCopyARunLeavesBehindIsOfferedAtTheNextStart)
{
    // Declared outside the block because it carries the copy's bytes past the end of the first
    // program.
    QByteArray left;
    {
        CLumoraApp app;
        app.SetArguments({});
        ASSERT_TRUE(app.InitInstance());
        CLumoraDoc* doc = app.GetActiveLumoraDoc();
        ASSERT_TRUE(doc);
        doc->GetJob().GetNthDataLayer(0)->SetName("UNSAVED WORK");
        doc->SetModifiedFlag(true);
        // The timer thread's due message, then idle.
        intptr_t result = 0;
        // Hands the message over directly instead of waiting for the timer. It only makes the copy
        // due; the idle pass that follows writes it.
        app.OnMessage(vx::Message{vx::WM_AUTOSAVE_DUE, 0, 0}, result);
        vx::test::RunIdleNow();
        ASSERT_FALSE(doc->GetAutosaveName().isEmpty());
        // Has to be read before ExitInstance, which removes the copy.
        left = Bytes(doc->GetAutosaveName());
        ASSERT_FALSE(left.isEmpty());
        EXPECT_EQ(app.ExitInstance(), 0);
        EXPECT_TRUE(Files(AutoFolder()).isEmpty()); // a clean exit leaves nothing
    }
    // What a crash leaves: the copy without its lock.
    WriteBytes(AutoFolder() + "/AutoRecovery save (1) of VWK1.vwk", left);

    QDir().mkpath(Path("kept"));
    ModalDriverSeam().Expect(CVXRecoverFiles::IDD, [&](QDialog& d) {
        // The dialog lists the copy under the name it will be saved as: "AutoRecovery save (1) of
        // VWK1.vwk" appears as "Recovered (1) of VWK1.vwk", ended by a carriage return and line
        // feed.
        EXPECT_EQ(dynamic_cast<CVXRecoverFiles&>(d).m_filesText, "Recovered (1) of VWK1.vwk\r\n");
        vx::test::Type(d, CVXRecoverFiles::IDC_DIRECTORY, Path("kept"));
        vx::test::Click(d, CVXRecoverFiles::IDC_OK);
    });
    // The script is queued before this program starts, because the recovery dialog opens inside
    // InitInstance.
    CLumoraApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(Files(Path("kept")), QStringList{"Recovered (1) of VWK1.vwk"});
    // The copy has left the AutoRecover folder, so nothing remains there to be offered at another
    // start.
    EXPECT_TRUE(Files(AutoFolder()).isEmpty());

    AnswerFile(Path("kept/Recovered (1) of VWK1.vwk"));
    Pick(app, vx::ID_FILE_OPEN);
    ASSERT_TRUE(app.GetActiveJob());
    EXPECT_EQ(LayerNames(*app.GetActiveJob()), QStringList{"UNSAVED WORK"});
    app.ExitInstance();
}

TEST_F(DocumentFlow, ExitAsksForAChangedJobAndCancelKeepsTheProgram)
{
    CLumoraApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    CLumoraDoc* doc = app.GetActiveLumoraDoc();
    ASSERT_TRUE(doc);
    doc->GetJob().GetNthDataLayer(0)->SetName("TOP");
    doc->SetModifiedFlag(true);

    Prompter().Answer(vx::IDCANCEL);
    Pick(app, vx::ID_APP_EXIT);
    EXPECT_EQ(Prompter().Log().at(0).text, "Save changes to VWK1?");
    // Must stop the test if the window is gone, as the next line dereferences it.
    ASSERT_TRUE(app.MainFrame());
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.GetActiveLumoraDoc(), doc);
    EXPECT_TRUE(doc->IsModified());

    const QString kept = Path("kept.vwk");
    // The job has no file yet, so Yes leads on to the file dialog: this exit uses up a prompt
    // answer and a path.
    Prompter().Answer(vx::IDYES);
    AnswerFile(kept);
    Pick(app, vx::ID_APP_EXIT);
    EXPECT_EQ(app.MainFrame(), nullptr); // closed and gone
    EXPECT_EQ(app.ExitInstance(), 0);
    CLumoraDoc check;
    ASSERT_TRUE(check.OnOpenDocument(kept));
    EXPECT_EQ(LayerNames(check.GetJob()), QStringList{"TOP"});
}

TEST_F(DocumentFlow, TheSavePageSwitchesAutosaveOnForThisRunAndTheNext)
{
    // The user had switched AutoRecover off.
    vx::AppProfile().WriteProfileString("Settings", "AUTOSAVE", "FALSE");
    CLumoraApp app;
    app.SetTimerPeriod(1); // a minute of ticks in 60 ms
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    // Shows that the FALSE written to the profile was read at start. The click in the script
    // toggles the box, so it switches autosave on only from this state.
    ASSERT_FALSE(app.AutosaveSettings().autosave);
    // The page stays owned here, and being declared before the sheet it outlives the sheet that
    // shows it.
    std::unique_ptr<CVXSavePropPage> page(app.CreateSavePage());
    CVXPropSheet sheet("Options");
    sheet.AddPage(page.get());
    ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& s) {
        vx::test::Click(*page, CVXSavePropPage::IDC_AUTOSAVE);
        vx::test::Type(*page, CVXSavePropPage::IDC_MINUTES, "1");
        s.PressButton(vx::PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), vx::IDOK);
    // The timer thread now counts the minute and the due copy is written at idle.
    EXPECT_TRUE(WaitFor([&] { return app.AutosavePending(); }));
    vx::test::RunIdleNow();
    ASSERT_TRUE(app.GetActiveLumoraDoc());
    // The name filter leaves out anything else lying beside the copy in that folder.
    EXPECT_EQ(QDir(AutoFolder()).entryList({"*.vwk"}, QDir::Files), QStringList{"AutoRecovery save (1) of VWK1.vwk"});
    app.ExitInstance();
    EXPECT_TRUE(profile.Text().contains("AUTOSAVE=TRUE")) << profile.Text().constData();
    EXPECT_TRUE(profile.Text().contains("AUTOSAVEMINS=1")) << profile.Text().constData();
}

TEST_F(DocumentFlow, TheDocumentNamesCommandsFromTheCommandTable)
{
    CLumoraApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(VXDocumentShell().GetCommandName(int(vx::ID_FILE_SAVE_AS)), GetCommandName(int(vx::ID_FILE_SAVE_AS)));
    // Rules out that the two names agree only because both are empty.
    EXPECT_FALSE(VXDocumentShell().GetCommandName(int(vx::ID_FILE_SAVE_AS)).isEmpty());
    app.ExitInstance();
}

} // namespace
