// The program across runs, as the user meets it: start, exit, start again on the same profile;
// the demo folder's message; work kept by AutoRecover.

#include "usershell.h"

#include "mainframe.h"
#include "toolbarmgr.h"

#include "document/lumoradoc.h"
#include "document/recoverfiles.h"
#include "view/vxnavbar.h"
#include "vx/controlbar.h"
#include "vx/privatemessages.h"
#include "vx/profile.h"
#include "vx/progresspump.h"
#include "vx/toolbar.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QWindow>

#include <string>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

class UserRestart : public UserShell {
protected:
    // Where each toolbar and docking bar of the frame is, and whether it shows.
    std::string Layout() const
    {
        QStringList layout;
        for (vx::ToolBar* bar : vx::ToolBars(Frame()))
            layout << QStringLiteral("%1 %2 %3").arg(bar->windowTitle()).arg(Frame()->toolBarArea(bar)).arg(bar->isVisible());
        for (vx::ControlBar* bar : Frame()->findChildren<vx::ControlBar*>())
            layout << QStringLiteral("%1 %2 %3").arg(bar->windowTitle()).arg(Frame()->dockWidgetArea(bar)).arg(bar->isVisible());
        return layout.join(u'\n').toStdString();
    }
    int LayersWithObjects() const
    {
        int layers = 0;
        for (int i = 0; i < 256; ++i)
            layers += Doc()->GetJob().GetNthDataLayer(i)->HasObjects();
        return layers;
    }
};

TEST_F(UserRestart, ALayoutSavedFromAMaximisedFrameComesBack)
{
    ASSERT_TRUE(Start());
    // A fresh profile opens the frame maximised.
    ASSERT_TRUE(WaitUntil([&] { return Frame()->isMaximized(); }));
    Frame()->NavBar()->close(); // a change of the user's, kept across the runs
    const std::string layout = Layout();
    Stop();
    ASSERT_TRUE(Profile().Text().contains("State=")) << Profile().Text().toStdString();

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(Start());
        EXPECT_TRUE(WaitUntil([&] { return Frame()->isMaximized(); }));
        EXPECT_EQ(Layout(), layout);
        Stop();
    }
}

// The profile a real exit from a maximised frame left under a window manager; every later start
// crashed while showing the frame.
TEST_F(UserRestart, StartsOnTheProfileOfAnExitFromAMaximisedFrame)
{
    QFile saved(QStringLiteral(LUMORA_TEST_DATA "/profiles/maximised-frame.ini"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    {
        QFile profile(Profile().Path());
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write(saved.readAll());
    }
    vx::AppProfile().UseFile(Profile().Path()); // read again
    ASSERT_TRUE(Start());
    EXPECT_TRUE(WaitUntil([&] { return Frame()->isMaximized(); }));
    EXPECT_TRUE(Frame()->ExplorerBar()->isVisible());
    Stop();
}

// A saved layout that does not fit the program's bars is dropped, and the defaults are used.
TEST_F(UserRestart, ALayoutThatCannotBeRestoredGivesTheDefaults)
{
    ASSERT_TRUE(Start());
    const std::string defaults = Layout();
    Stop();
    const QByteArray saved = *vx::AppProfile().GetProfileBinary(QStringLiteral("Toolbars\\tb"), QStringLiteral("State"));
    const QByteArray states[] = {saved.left(saved.size() / 2), QByteArray(64, '\xff'), saved.left(12)};
    for (const QByteArray& state : states) {
        SCOPED_TRACE(state.size());
        vx::AppProfile().WriteProfileBinary(QStringLiteral("Toolbars\\tb"), QStringLiteral("State"), state);
        ASSERT_TRUE(Start());
        EXPECT_EQ(Layout(), defaults);
        Stop();
    }
}

// The demo folder's files that cannot be read are listed once the first draw is done, outside
// any progress pump, so that the message takes input.
TEST_F(UserRestart, TheDemoFoldersMessageComesAfterTheFirstDrawAndTakesInput)
{
    QStringList arguments = DefaultJob();
    const QString folder = arguments[0].mid(QStringLiteral("--demo=").size());
    QFile netlist(QDir(folder).filePath(QStringLiteral("netlist.ipc")));
    ASSERT_TRUE(netlist.open(QIODevice::WriteOnly));
    netlist.write("C  IPC-D-356 netlist\nP  JOB   board\n999\n");
    netlist.close();

    // Answers as the user does, noting whether a progress pump was running.
    class Watch : public VXScriptedPrompter {
    public:
        int Ask(const VXPrompt& prompt) override
        {
            insidePump = insidePump || vx::ProgressPump::Active();
            return VXScriptedPrompter::Ask(prompt);
        }
        bool insidePump = false;
    } watch;
    watch.Answer(vx::IDOK);
    VXSetPrompter(&watch);
    ASSERT_TRUE(Start(arguments));
    EXPECT_TRUE(WaitUntil([&] { return !watch.Log().isEmpty(); }));
    ASSERT_EQ(watch.Log().size(), 1);
    EXPECT_TRUE(watch.Log()[0].text.contains("netlist.ipc: ")) << watch.Log()[0].text.toStdString();
    EXPECT_FALSE(watch.insidePump);
    EXPECT_EQ(LayersWithObjects(), 2);
    Stop();
    VXSetPrompter(&Prompter());
}

// AutoRecover is on from the first start; a copy left by a run that ended abruptly is offered at
// the next start, and once saved into a folder it opens as the job it was.
TEST_F(UserRestart, AutoRecoverKeepsTheWorkOfARunThatCrashed)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(App().AutosaveSettings().autosave);
    EXPECT_EQ(App().AutosaveSettings().minutes, 10);
    const int layers = LayersWithObjects();
    ASSERT_GT(layers, 0);
    // The timer thread's message when the interval has passed.
    vx::PostMessage(&App(), vx::WM_AUTOSAVE_DUE);
    QString autosaved;
    ASSERT_TRUE(WaitUntil([&] {
        autosaved = Doc()->GetAutosaveName();
        return !autosaved.isEmpty() && QFileInfo::exists(autosaved);
    }));
    // A crash leaves the copy behind: keep it from the clean exit's clean-up.
    const QString kept = Scratch(QStringLiteral("kept.vwk"));
    ASSERT_TRUE(QFile::copy(autosaved, kept));
    Stop();
    ASSERT_FALSE(QFileInfo::exists(autosaved));
    ASSERT_TRUE(QFile::rename(kept, autosaved));

    const QString saveInto = Scratch();
    ModalDriverSeam().Expect(CVXRecoverFiles::IDD, [&](QDialog& dialog) {
        vx::test::Type(dialog, CVXRecoverFiles::IDC_DIRECTORY, saveInto);
        vx::test::Click(dialog, CVXRecoverFiles::IDC_OK);
    });
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
    const QStringList recovered = QDir(saveInto).entryList({QStringLiteral("Recovered*.vwk")});
    ASSERT_EQ(recovered.size(), 1) << recovered.join(", ").toStdString();

    // File > Open on the recovered file.
    ScriptedUiSeam().AnswerFileDialog({true, {QDir(saveInto).filePath(recovered[0])}});
    Key(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return Doc() && Doc()->GetPathName().endsWith(recovered[0]); }));
    EXPECT_EQ(LayersWithObjects(), layers);
    EXPECT_TRUE(Prompter().Log().isEmpty());
}

} // namespace
