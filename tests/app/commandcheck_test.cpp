// The command table as the user meets it in the running program: every command a menu or a
// toolbar shows enabled has a handler, with a job open and nothing marked and with data marked;
// a button with nothing behind it says so when clicked in the window.

#include "lumoraapp.h"
#include "mainframe.h"
#include "toolbarmgr.h"

#include "document/autosave.h"
#include "document/lumoradoc.h"
#include "vx/commandtarget.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vx/toolbar.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxsynth.h"
#include "vxje/vxjobeditor.h"
#include "vxje/vxselectioncriteria.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;

constexpr int32_t kMm = 1'000'000;

class CommandCheck : public testing::Test {
protected:
    CommandCheck() { VXSetAutoRecoverFolder(dir.filePath("AutoRecover")); }
    ~CommandCheck() override
    {
        VXSetAutoRecoverFolder(QString());
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
        EXPECT_TRUE(Prompter().AllAnswersUsed());
    }

    // The commands shown enabled without a handler on the frame's route, each with where it shows.
    static QStringList EnabledWithoutHandler(CMainFrame& frame)
    {
        QStringList found;
        const auto check = [&](QAction* action, const QString& where) {
            const uint32_t id = action->data().toUInt();
            // Ids from 0xF000 on are the window list's and the system's, not commands.
            if (id == 0 || id >= 0xF000 || !action->isEnabled() || !action->isVisible())
                return;
            vx::HandlerProbe probe;
            if (!frame.OnCmdMsg(id, vx::CN_COMMAND, nullptr, &probe))
                found << QStringLiteral("%1 %2").arg(where).arg(id);
        };
        // Each menu as it opens, its submenus as they open in turn.
        std::function<void(QMenu&, const QString&)> walk = [&](QMenu& menu, const QString& path) {
            emit menu.aboutToShow();
            for (QAction* action : menu.actions()) {
                if (action->isSeparator())
                    continue;
                const QString where = path + u'>' + action->text().remove(u'&').section(u'\t', 0, 0);
                if (QMenu* sub = action->menu()) {
                    if (action->isEnabled())
                        walk(*sub, where);
                    continue;
                }
                check(action, where);
            }
        };
        for (QAction* top : frame.menuBar()->actions()) {
            if (QMenu* menu = top->menu())
                walk(*menu, QString());
        }
        // The toolbars' update pass at idle, hidden toolbars too: the user may show them.
        for (vx::ToolBar* bar : frame.GetToolBarMgr()->ToolBars()) {
            bar->UpdateButtons(&frame);
            for (QAction* action : bar->actions())
                check(action, bar->windowTitle());
        }
        return found;
    }

    // The item's state after the update pass a menu runs as it opens.
    static bool EnabledAfterUpdate(CMainFrame& frame, uint32_t id)
    {
        vx::CmdUI ui(id);
        ui.m_action = frame.Commands().Action(id);
        ui.DoUpdate(&frame, true);
        return ui.m_action->isEnabled();
    }

    vx::FolderResourceProvider resources{":/lumora"};
    vx::test::ScopedResources scope{resources};
    vx::test::TempProfile profile;
    QTemporaryDir dir;
};

TEST_F(CommandCheck, EveryEnabledMenuItemAndButtonHasAHandler)
{
    CLumoraApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.MainFrame();
    CLumoraDoc* doc = app.GetActiveLumoraDoc();
    ASSERT_TRUE(doc);
    CVXJob& job = doc->GetJob();
    std::unique_ptr<CVXJob> board = VXMakeSyntheticJob(VXSynthRecipe::Small());
    job.SwapContents(*board);

    EXPECT_EQ(EnabledWithoutHandler(frame), QStringList()) << "nothing marked";
    // With nothing marked, Copy to and Move to have nothing to act on; Clip has no band.
    for (uint32_t id : {32882u, 32887u, 32890u, 32895u, 33105u})
        EXPECT_FALSE(EnabledAfterUpdate(frame, id)) << id;
    {
        CVXJobEditor editor(&job);
        CVXSelectionCriteria band({0, 0, 60 * kMm, 60 * kMm}, 1, 0, 0, 0, 1, 0, 0, 0);
        editor.SetMarked(1, band);
    }
    ASSERT_GT(job.GetMarkedPointCount() + job.GetMarkedLineCount(), 0);
    EXPECT_EQ(EnabledWithoutHandler(frame), QStringList()) << "data marked";
    for (uint32_t id : {32882u, 32887u, 32890u, 32895u})
        EXPECT_TRUE(EnabledAfterUpdate(frame, id)) << id;

    doc->SetModifiedFlag(false);
    app.ExitInstance();
}

// A click on a button with nothing behind it, sent through the window as the window system
// sends it, is answered; so is the menu item of an export with nothing behind it.
TEST_F(CommandCheck, AButtonWithNothingBehindItSaysSo)
{
    CLumoraApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.MainFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    vx::test::RunIdleNow();

    vx::ToolBar* rout = frame.GetToolBarMgr()->FindToolBarByName("NC Drill and Rout");
    ASSERT_TRUE(rout);
    QAction* tabRout = frame.Commands().Action(33125);
    QWidget* button = rout->widgetForAction(tabRout);
    ASSERT_TRUE(button && button->isVisible());
    ASSERT_TRUE(tabRout->isEnabled());
    Prompter().Answer(vx::IDOK);
    QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, button->mapTo(&frame, button->rect().center()));
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log().back().text, "This feature not enabled");

    // File > Export > Probot.
    QAction* probot = frame.Commands().Action(33163);
    ASSERT_TRUE(probot->isEnabled());
    Prompter().Answer(vx::IDOK);
    probot->trigger();
    ASSERT_EQ(Prompter().Log().size(), 2);
    EXPECT_EQ(Prompter().Log().back().text, "This feature not enabled");

    app.GetActiveLumoraDoc()->SetModifiedFlag(false);
    app.ExitInstance();
}

} // namespace
