// Toolbar layout files: the writer and the parser, and the Load/Save Toolbars dialog.

#include "loadtoolbarsdlg.h"
#include "mainframe.h"
#include "toolbarfile.h"
#include "toolbarmgr.h"

#include "document/autosave.h"
#include "vx/profile.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vx/toolbar.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <memory>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

// Checks toolbar layout text at two levels: direct calls of the parser on byte strings, and the
// Load/Save dialog run from a main frame's toolbar manager on files in a temporary folder. A
// dialog test queues its prompt answers and dialog steps first; the manager's call then opens the
// dialog, which uses them up. Afterwards the toolbars, the log of prompts or the bytes of the file
// are compared. The fixture's destructor fails a test that leaves an answer or a script unused.
struct ParseCase {
    const char* what;
    QByteArray text;
    QStringList listed;
    int blocks;
};

TEST(ToolbarFile, TheParserReadsBlocksAndListsTheTitlesALoadOffers)
{
    // The block count takes in each toolbar read, while the list leaves out titles a load would
    // not offer. In "last kind bad" the final record of A ends in Knopf, so there are two blocks
    // but only B is listed. A block without buttons is listed; one whose last record breaks off
    // after its id is not.
    const ParseCase cases[] = {
        {"CR LF", "[TOOLBAR]\r\nFile\r\n[Button]\r\n57600\r\nButton\r\n", {"File"}, 1},
        {"LF and no button", "[TOOLBAR]\nEmpty\n[TOOLBAR]\nMine\n[Button]\n0\nSeparator\n", {"Empty", "Mine"}, 2},
        {"last kind bad", "[TOOLBAR]\nA\n[Button]\n1\nButton\n[Button]\n2\nKnopf\n[TOOLBAR]\nB\n", {"B"}, 2},
        {"only the last kind counts", "[TOOLBAR]\nA\n[Button]\n1\nKnopf\n[Button]\n2\nButton\n", {"A"}, 1},
        {"ends inside a record", "[TOOLBAR]\nA\n[Button]\n57600", {}, 1},
        {"lines before any block", "junk\n[Button]\n5\n[TOOLBAR]\nA\n", {"A"}, 1},
        {"empty title", "[TOOLBAR]\n\n[Button]\n1\nButton\n", {}, 1},
        {"a tag line is a title after [TOOLBAR]", "[TOOLBAR]\n[Button]\n[Button]\n1\nButton\n", {"[Button]"}, 1},
        {"Latin-1", QByteArray("[TOOLBAR]\r\nR\xe9glage\r\n"), {QString::fromLatin1("R\xe9glage")}, 1},
        {"empty file", "", {}, 0},
    };
    for (const ParseCase& c : cases) {
        const QList<ToolbarFileBlock> blocks = ParseToolbarLayoutFile(c.text);
        EXPECT_EQ(blocks.size(), c.blocks) << c.what;
        EXPECT_EQ(ListedTitles(blocks), c.listed) << c.what;
    }
    // The four records are a button with a surplus line, a separator, an id that is not a number
    // (12x) and a record without its kind line. Reading either of the last two gives an empty
    // result.
    const QList<ToolbarFileBlock> blocks =
        ParseToolbarLayoutFile("[TOOLBAR]\nA\n[Button]\n57600\nButton\nthird\n[Button]\n0\nSeparator\n"
                               "[Button]\n12x\nButton\n[Button]\n7\n");
    ASSERT_EQ(blocks.size(), 1);
    ASSERT_EQ(blocks[0].buttons.size(), 4);
    EXPECT_EQ(blocks[0].buttons[0].lines, 3); // the third line is counted and ignored
    EXPECT_EQ(ReadButtonRecord(blocks[0].buttons[0])->id, 57600);
    EXPECT_TRUE(ReadButtonRecord(blocks[0].buttons[1])->separator);
    EXPECT_FALSE(ReadButtonRecord(blocks[0].buttons[2]));
    EXPECT_FALSE(ReadButtonRecord(blocks[0].buttons[3]));
}

class ToolbarFiles : public testing::Test {
protected:
    ToolbarFiles()
    {
        // Set before the frame is made, so that a frame asking for this folder gets the temporary
        // one.
        VXSetAutoRecoverFolder(dir.filePath("AutoRecover"));
        frame = std::make_unique<CMainFrame>(nullptr);
        EXPECT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
        manager = frame->GetToolBarMgr();
    }
    ~ToolbarFiles() override
    {
        VXSetAutoRecoverFolder(QString());
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
        EXPECT_TRUE(Prompter().AllAnswersUsed());
        // Runs while the frame still lives, since members are destroyed only after this body.
        // Toolbars removed by a test are then gone before their parent.
        vx::test::ProcessDeferredDeletes();
    }
    // Writes the bytes as given: the file is not opened in text mode, so the line ends of a case
    // stay as written. The data is flushed when the local QFile is destroyed on return.
    QString Write(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        // A marker instead of an empty result keeps a missing file apart from an empty one in a
        // failed comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }
    // Runs the dialog with the file name typed, the titles ticked, and OK.
    void Run(int mode, const QString& path, const QStringList& ticked)
    {
        // Only registers the steps. They run inside the show call at the end of this method, which
        // is why the lambda may capture the parameters by reference, and why callers must queue
        // prompt answers before calling Run.
        ModalDriverSeam().Expect(CVXDlgLoadToolbars::IDD, [&](QDialog& d) {
            auto& dialog = dynamic_cast<CVXDlgLoadToolbars&>(d);
            vx::test::Type(d, CVXDlgLoadToolbars::IDC_FILENAME, path);
            if (mode == CVXDlgLoadToolbars::kLoad)
                vx::test::Click(d, vx::IDOK); // an empty list is filled from the file first
            dialog.Tick(ticked);
            vx::test::Click(d, vx::IDOK);
        });
        mode == CVXDlgLoadToolbars::kSave ? manager->ShowSaveDialog(frame.get()) : manager->ShowLoadDialog(frame.get());
    }

    vx::FolderResourceProvider resources{":/lumora"};
    vx::test::ScopedResources scope{resources};
    vx::test::TempProfile profile;
    QTemporaryDir dir;
    // Declared after the resources, profile and folder, so it is destroyed before them. The
    // manager below belongs to the frame and is not deleted here.
    std::unique_ptr<CMainFrame> frame;
    CVXToolBarMgr* manager = nullptr;
};

TEST_F(ToolbarFiles, SavingWritesTheTickedToolbarsInReverseOrderWithCrLf)
{
    // The 0 stands for a separator, so the saved text covers both kinds of record.
    manager->FindToolBarByName("Layers")->SetButtons({33525, 0});
    const QString path = dir.filePath("three.tbr");
    Run(CVXDlgLoadToolbars::kSave, path, {"Layers", "Modes", "Units"});
    // The manager holds these three in the order Layers, Units, Modes, and the file has them the
    // other way round. The order in which the titles were ticked plays no part.
    EXPECT_EQ(Read(path), QByteArray("[TOOLBAR]\r\nModes\r\n[Button]\r\n32850\r\nButton\r\n[Button]\r\n32852\r\nButton\r\n"
                                     "[TOOLBAR]\r\nUnits\r\n[Button]\r\n32938\r\nButton\r\n"
                                     "[TOOLBAR]\r\nLayers\r\n[Button]\r\n33525\r\nButton\r\n[Button]\r\n0\r\nSeparator\r\n"));
    // The layout loads back onto a changed toolbar.
    manager->FindToolBarByName("Layers")->SetButtons({33527});
    Prompter().Answer(vx::IDYES); // overwrite the existing toolbar
    Run(CVXDlgLoadToolbars::kLoad, path, {"Layers"});
    EXPECT_EQ(manager->FindToolBarByName("Layers")->ButtonIds(), (QList<uint32_t>{33525, 0}));
    EXPECT_EQ(manager->FindToolBarByName("Modes")->ButtonIds(), (QList<uint32_t>{32850, 32852})); // not ticked
}

// A layout file is for later: a user's toolbar loads back after it is gone, with commands that no
// other toolbar holds.
TEST_F(ToolbarFiles, AUsersToolbarLoadsBackAfterItIsGone)
{
    const QList<uint32_t> buttons = {57606, 0, 32937, 33592};
    vx::ToolBar* mine = manager->CreateUserToolBar("Mine2");
    ASSERT_TRUE(mine);
    mine->SetButtons(buttons);
    const QString path = dir.filePath("mine.tbr");
    Run(CVXDlgLoadToolbars::kSave, path, {"Mine2"});
    manager->DestroyToolBar(mine);
    // Finishes the deletion, so the load below has to create the toolbar anew and cannot find the
    // old one.
    vx::test::ProcessDeferredDeletes();
    ASSERT_FALSE(manager->FindToolBarByName("Mine2"));
    Run(CVXDlgLoadToolbars::kLoad, path, {"Mine2"});
    ASSERT_TRUE(manager->FindToolBarByName("Mine2"));
    EXPECT_EQ(manager->FindToolBarByName("Mine2")->ButtonIds(), buttons);
    // An empty log shows that neither an overwrite nor a bad button question came up. The streamed
    // text is evaluated only on failure, so first() is not called on an empty list.
    EXPECT_TRUE(Prompter().Log().isEmpty()) << Prompter().Log().first().text.toStdString();
}

TEST_F(ToolbarFiles, AFailedSaveKeepsTheOldFile)
{
    const QByteArray old = "[TOOLBAR]\r\nOld\r\n";
    const QString path = Write("keep.tbr", old);
    // Writes past a few bytes fail, as on a full disk.
    struct rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    // Going past the size limit also raises SIGXFSZ, which ends the process by default. Ignored,
    // it leaves just a failed write for the save to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Eight bytes are too few even for the first line, which takes 11 with its CR LF. Only the
    // soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Prompter().Answer(vx::IDOK);
    Run(CVXDlgLoadToolbars::kSave, path, {"File"});
    // The limit holds for the whole process, so it is lifted before the checks, whose own output
    // could otherwise be cut off.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_FALSE(Prompter().Log().isEmpty()) << Read(path).toStdString();
    EXPECT_EQ(Prompter().Log().back().text, "The directory you are trying to save to does not exist.");
    EXPECT_EQ(Read(path), old);
}

TEST_F(ToolbarFiles, OkAsksForAFileAndAToolbarFirst)
{
    ModalDriverSeam().Expect(CVXDlgLoadToolbars::IDD, [&](QDialog& d) {
        auto& dialog = dynamic_cast<CVXDlgLoadToolbars&>(d);
        EXPECT_EQ(d.windowTitle(), "Save Toobars");
        EXPECT_EQ(dialog.List()->count(), 12);
        EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.GetDlgItem(CVXDlgLoadToolbars::IDC_FILENAME))->maxLength(), 4096);
        // The message box opens inside the click, so its answer has to be waiting before it.
        Prompter().Answer(vx::IDOK);
        vx::test::Click(d, vx::IDOK);
        EXPECT_EQ(Prompter().Log().back().text, "Invalid toolbar path or file name.");
        // With a path in place the next OK gets past the first check and stops at the second: the
        // file name is tested before the selection.
        vx::test::Type(d, CVXDlgLoadToolbars::IDC_FILENAME, dir.filePath("x.tbr"));
        Prompter().Answer(vx::IDOK);
        vx::test::Click(d, vx::IDOK);
        EXPECT_EQ(Prompter().Log().back().text, "No toolbars selected.");
        EXPECT_FALSE(dialog.IsEnded());
        // Browse: the path chosen becomes the file name and the folder the manager remembers.
        vx::FileDialogResult chosen;
        chosen.accepted = true;
        // The folder "sub" is not created here; the path is used as text only.
        chosen.paths = {dir.filePath("sub/chosen.tbr")};
        ScriptedUiSeam().AnswerFileDialog(chosen);
        vx::test::Click(d, CVXDlgLoadToolbars::IDC_BROWSE);
        EXPECT_EQ(dialog.GetDlgItemText(CVXDlgLoadToolbars::IDC_FILENAME), dir.filePath("sub/chosen.tbr"));
        EXPECT_EQ(manager->GetTbarPath(), dir.filePath("sub"));
        vx::test::Click(d, vx::IDCANCEL);
    });
    manager->ShowSaveDialog(frame.get());
    // The dialog was cancelled, yet the folder is in the profile: browsing alone is enough to
    // remember it.
    EXPECT_EQ(vx::AppProfile().GetProfileString(ToolBarSection(), "TbarPath"), dir.filePath("sub"));

    Prompter().Answer(vx::IDOK);
    ModalDriverSeam().Expect(CVXDlgLoadToolbars::IDD, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Load Toolbars");
        vx::test::Type(d, CVXDlgLoadToolbars::IDC_FILENAME, dir.filePath("missing.tbr"));
        vx::test::Click(d, vx::IDOK);
        EXPECT_EQ(Prompter().Log().back().text, "Can not open File: " + dir.filePath("missing.tbr") + "!");
        // A file that cannot be opened leaves the dialog up, so the script has to close it.
        vx::test::Click(d, vx::IDCANCEL);
    });
    manager->ShowLoadDialog(frame.get());
}

TEST_F(ToolbarFiles, ABadButtonAsksAndNoPutsAnExistingToolbarBackOrRemovesANewOne)
{
    // File has a good button and then the unknown id 99. Fresh has a bad kind first but a good
    // last record, so the dialog still offers it. Spare is good, with one surplus line.
    const QString path = Write("bad.tbr", "[TOOLBAR]\nFile\n[Button]\n57600\nButton\n[Button]\n99\nButton\n"
                                          "[TOOLBAR]\nFresh\n[Button]\n32854\nKnopf\n[Button]\n32853\nButton\n"
                                          "[TOOLBAR]\nSpare\n[Button]\n32853\nButton\nignored\n[Button]\n0\nSeparator\n");
    const QList<uint32_t> fileButtons = manager->FindToolBarByName("File")->ButtonIds();
    Prompter().Answer(vx::IDYES); // File exists: overwrite
    Prompter().Answer(vx::IDNO);  // the unknown id 99: stop with File
    Run(CVXDlgLoadToolbars::kLoad, path, {"File", "Spare"});
    EXPECT_EQ(manager->FindToolBarByName("File")->ButtonIds(), fileButtons);
    // Entry 0 of the log is the overwrite question, entry 1 the one about the button.
    EXPECT_EQ(Prompter().Log()[1].text, "Error creating toolbar buttonFile.\nContinue loading toolbar?");
    // No ends the loading of File only; the next ticked toolbar is still loaded.
    ASSERT_TRUE(manager->FindToolBarByName("Spare"));
    EXPECT_EQ(manager->FindToolBarByName("Spare")->ButtonIds(), (QList<uint32_t>{32853, 0}));
    EXPECT_FALSE(manager->FindToolBarByName("Fresh")); // not ticked

    // One answer is enough, since Fresh does not exist yet and no overwrite question comes first.
    Prompter().Answer(vx::IDNO); // the bad kind: the new toolbar goes
    Run(CVXDlgLoadToolbars::kLoad, path, {"Fresh"});
    EXPECT_FALSE(manager->FindToolBarByName("Fresh"));
    // Yes goes on without the bad button.
    Prompter().Answer(vx::IDYES);
    Run(CVXDlgLoadToolbars::kLoad, path, {"Fresh"});
    ASSERT_TRUE(manager->FindToolBarByName("Fresh"));
    EXPECT_EQ(manager->FindToolBarByName("Fresh")->ButtonIds(), QList<uint32_t>{32853});
    // No to the overwrite question loads nothing.
    Prompter().Answer(vx::IDNO);
    const QString one = Write("one.tbr", "[TOOLBAR]\r\nFresh\r\n[Button]\r\n57600\r\nButton\r\n");
    Run(CVXDlgLoadToolbars::kLoad, one, {"Fresh"});
    // A load would have left 57600 here.
    EXPECT_EQ(manager->FindToolBarByName("Fresh")->ButtonIds(), QList<uint32_t>{32853});
}

} // namespace
