// The drawing options as the program offers them: the option service of the components, the
// View menu's Control Draw, drawing styles and panel edit mode, and the view windows' frames.

#include "lumoraapp.h"
#include "mainframe.h"
#include "view/vxcontroldraw.h"
#include "view/vxviewframe.h"

#include "document/autosave.h"
#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "vx/commandregistry.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using vx::test::ModalDriverSeam;

// Keeps the global drawing state from leaking between tests: the crosshair size, the installed
// view options and the AutoRecover folder are set or reset around each one.
class ViewOptions : public testing::Test {
protected:
    ViewOptions() : resources(":/lumora"), scope(resources)
    {
        VXSetAutoRecoverFolder(dir.filePath("AutoRecover"));
        g_nCrosshairSize = 30;
    }
    ~ViewOptions() override
    {
        VXSetAutoRecoverFolder(QString());
        // A test may have installed options that live on its own stack and are gone by now, so the
        // global pointer must be dropped.
        VXSetViewInfo(nullptr);
        g_nCrosshairSize = 30;
        // A script left over means that an expected dialog did not open.
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
    }

    // The update pass of every menu shown, then the item, which must be enabled.
    static void Pick(CLumoraApp& app, uint32_t id)
    {
        CMainFrame* frame = app.MainFrame();
        ASSERT_TRUE(frame);
        // Enabled and checked states are refreshed when a menu is about to show. Without this the
        // action would be judged by the state of an earlier pass.
        for (QMenu* menu : frame->Menus(frame->ShownMenus()))
            emit menu->aboutToShow();
        QAction* action = frame->Commands().Find(id);
        ASSERT_TRUE(action) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        // Objects the command released with deleteLater go now, so that the checks after Pick see
        // the final state.
        vx::test::ProcessDeferredDeletes();
    }
    // Gives the action with fresh state without triggering it, for checks on isChecked and
    // isEnabled.
    static QAction* Updated(CLumoraApp& app, uint32_t id)
    {
        for (QMenu* menu : app.MainFrame()->Menus(app.MainFrame()->ShownMenus()))
            emit menu->aboutToShow();
        return app.MainFrame()->Commands().Find(id);
    }

    // scope refers to resources, so resources must be declared first; it is then also destroyed
    // later.
    vx::FolderResourceProvider resources;
    vx::test::ScopedResources scope;
    vx::test::TempProfile profile;
    QTemporaryDir dir;
};

TEST_F(ViewOptions, OptionServiceReadsAndSetsTheDrawingOptions)
{
    // Declared before app so that the installed options outlive it.
    CVXViewInfo info;
    VXSetViewInfo(&info);
    CLumoraApp app; // no job: the style changes only the options
    struct Set {
        int index, value;
        bool result;
        int status;
    };
    // The order matters. Index 0 takes 2, then answers 5 with status 74 while the style stays 2.
    // Index 3 takes 6, then refuses -1, and still reads 6 below.
    const Set sets[] = {
        {0, 2, true, 1}, {0, 5, true, 74}, {1, 0, true, 1},  {2, 1, true, 1},   {3, 6, true, 1},
        {3, -1, false, 1}, {7, 0, true, 1}, {10, 40, true, 1}, {11, -2, false, 1}, {12, 3, true, 1},
        {13, 1, true, 1}, {15, 1, false, 1},
    };
    for (const Set& s : sets) {
        // Reset for each call, so the expected non-zero status must come from that call.
        int status = 0;
        EXPECT_EQ(app.SetOption(s.index, s.value, &status), s.result) << s.index << " " << s.value;
        EXPECT_EQ(status, s.status) << s.index << " " << s.value;
    }
    EXPECT_EQ(info.drawStyle, 2);
    EXPECT_EQ(info.negativeMode, 1); // true film off
    EXPECT_TRUE(info.drawingSuspended);
    struct Get {
        int index, value;
    };
    // Reading back shows what was kept: index 12 was given 3 and reads 1, index 11 refused -2 and
    // reads 0, and index 15 cannot be set but can be read.
    for (const Get& g : {Get{0, 2}, Get{1, 0}, Get{2, 1}, Get{3, 6}, Get{7, 0}, Get{10, 40}, Get{11, 0},
                         Get{12, 1}, Get{13, 1}, Get{15, 1}}) {
        // None of the expected values is -5, so a call that leaves value untouched is noticed.
        int value = -5;
        EXPECT_TRUE(app.GetOption(g.index, &value)) << g.index;
        EXPECT_EQ(value, g.value) << g.index;
    }
}

TEST_F(ViewOptions, ViewMenuCommandsReachTheActiveJob)
{
    // Taken before start-up, because InitInstance installs other options.
    CVXViewInfo* const builtIn = &VXViewInfo();
    CLumoraApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_NE(&VXViewInfo(), builtIn); // the program's own options
    // The view window's frame is the view frame, with its bottom-side item.
    auto* viewFrame = dynamic_cast<CVXViewFrame*>(app.MainFrame()->MDIGetActive());
    ASSERT_TRUE(viewFrame);
    EXPECT_TRUE(viewFrame->BottomSideAction());
    CLumoraDoc* doc = app.GetActiveLumoraDoc();
    ASSERT_TRUE(doc);
    CVXJob& job = doc->GetJob();

    // The script must be in place before Pick: the modal dialog runs inside the trigger, and Pick
    // returns only once it has closed.
    ModalDriverSeam().Expect(IDD_CONTROL_DRAW, [](QDialog& d) {
        vx::test::Type(d, IDC_FILL_FACTOR, "4");
        vx::test::Click(d, vx::IDOK);
    });
    Pick(app, ID_VIEW_CONTROL_DRAW);
    EXPECT_EQ(VXViewInfo().fillFactor, 4);
    EXPECT_EQ(job.fillFactor, 4);

    // Cleared first, so that the modified flag checked below can only come from the style command.
    doc->SetModifiedFlag(false);
    Pick(app, 32826); // Directional
    EXPECT_EQ(VXViewInfo().drawStyle, 4);
    EXPECT_EQ(job.drawStyle, 4);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(Updated(app, 32826)->isChecked());
    EXPECT_FALSE(Updated(app, 32828)->isChecked());

    // The same command switches the mode on and off: edit mode 3 after the first pick, 2 after the
    // second.
    Pick(app, ID_PANELIZE_MODE);
    EXPECT_TRUE(VXViewInfo().panelize);
    EXPECT_EQ(job.GetEditMode(), 3);
    EXPECT_TRUE(Updated(app, ID_PANELIZE_MODE)->isChecked());
    EXPECT_FALSE(Updated(app, 32828)->isEnabled()); // no style in the panel edit mode
    Pick(app, ID_PANELIZE_MODE);
    EXPECT_FALSE(VXViewInfo().panelize);
    EXPECT_EQ(job.GetEditMode(), 2);

    // Control Draw is there without a job too.
    doc->SetModifiedFlag(false);
    // With the modified flag cleared, the close has no changes to ask about. doc must not be used
    // after this.
    Pick(app, vx::ID_FILE_CLOSE);
    EXPECT_FALSE(app.GetActiveJob());
    ModalDriverSeam().Expect(IDD_CONTROL_DRAW, [](QDialog& d) {
        vx::test::Click(d, IDC_CROSSHAIR_LARGE);
        vx::test::Click(d, vx::IDOK);
    });
    Pick(app, ID_VIEW_CONTROL_DRAW);
    // The fixture started with 30, so 60 comes from the choice in the dialog.
    EXPECT_EQ(g_nCrosshairSize, 60);
    app.ExitInstance();
}

} // namespace
