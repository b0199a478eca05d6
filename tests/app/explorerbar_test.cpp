// The explorer in the program: the bar on the left shows the active job, follows the document's
// new, close and refresh, and the application's chooser services run the explorer's choosers.

#include "lumoraapp.h"
#include "mainframe.h"

#include "document/autosave.h"
#include "document/lumoradoc.h"
#include "explorer/vxexplorerbar.h"
#include "explorer/vxselecttree.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the whole application against the built-in resources, a temporary profile and a temporary
// recovery folder, so a test neither reads nor changes the user's own settings.
class ExplorerInTheProgram : public testing::Test {
protected:
    ExplorerInTheProgram() : resources(":/lumora"), scope(resources)
    {
        VXSetAutoRecoverFolder(dir.filePath("AutoRecover"));
    }
    ~ExplorerInTheProgram() override
    {
        // Done in the destructor body, while dir still exists; the members and the folder go only
        // afterwards.
        VXSetAutoRecoverFolder(QString());
        EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
    }

    // Must stay ahead of scope: members are built in this order and scope takes a reference to it.
    vx::FolderResourceProvider resources;
    vx::test::ScopedResources scope;
    vx::test::TempProfile profile;
    QTemporaryDir dir;
};

TEST_F(ExplorerInTheProgram, TheBarShowsTheActiveJobAndItsRefreshes)
{
    CLumoraApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    auto* bar = dynamic_cast<CVXExplorerBar*>(app.MainFrame()->ExplorerBar());
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->IsVisible());
    CVXJob* job = app.GetActiveJob();
    // Started without arguments, the program must still have a job open.
    ASSERT_TRUE(job);
    EXPECT_EQ(bar->Tree()->GetJob(), job);
    EXPECT_EQ(bar->Tree()->topLevelItemCount(), 6);

    job->GetNthDataLayer(0)->SetName(QStringLiteral("Top copper"));
    job->UpdateLastUsed();
    app.RefreshExplorer();
    // Item 2 holds the layers. Data layer index 0 is listed as L1, followed by its name.
    ASSERT_EQ(bar->Tree()->topLevelItem(2)->childCount(), 1);
    EXPECT_EQ(bar->Tree()->topLevelItem(2)->child(0)->text(0), "L1 Top copper");

    // The job's change flag asks the idle step for a refresh of the explorer.
    job->GetNthDataLayer(1)->SetName(QStringLiteral("Bottom copper"));
    job->UpdateLastUsed();
    // No RefreshExplorer call this time: the flag alone, seen by the idle step that RunIdleNow
    // forces, has to bring in the second layer.
    job->SetRefreshPending(true);
    vx::test::RunIdleNow();
    EXPECT_EQ(bar->Tree()->topLevelItem(2)->childCount(), 2);

    // Closing the document leaves the bar without a job.
    app.GetActiveLumoraDoc()->OnCloseDocument();
    // No event loop is running here, so objects given to deleteLater are destroyed only by this
    // call.
    vx::test::ProcessDeferredDeletes();
    EXPECT_FALSE(bar->Tree()->GetJob());
    EXPECT_EQ(bar->Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(ExplorerInTheProgram, TheChooserServicesRunTheChoosers)
{
    CLumoraApp app;
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    CVXJob* job = app.GetActiveJob();
    job->GetToolList(3)->SetName(QStringLiteral("Apertures"));
    job->GetToolList(130)->SetName(QStringLiteral("Drills"));
    // Both table choosers write here. The 3 from the first must turn into 2, so a drill chooser
    // that left it alone would fail.
    int table = 0;
    vx::test::ModalDriverSeam().Expect<CVXApertureTableSelectExplorer>([](CVXApertureTableSelectExplorer& d) {
        d.Tree()->setCurrentItem(d.Tree()->topLevelItem(0)->child(0));
        vx::test::Click(d, vx::IDOK);
    });
    EXPECT_TRUE(app.SelectApertureTable(job, &table, QStringLiteral("Aperture table")));
    EXPECT_EQ(table, 3);
    vx::test::ModalDriverSeam().Expect<CVXDrillTableSelectExplorer>([](CVXDrillTableSelectExplorer& d) {
        d.Tree()->setCurrentItem(d.Tree()->topLevelItem(0)->child(0));
        vx::test::Click(d, vx::IDOK);
    });
    EXPECT_TRUE(app.SelectDrillTable(job, &table, QStringLiteral("Drill table")));
    // Tool list 130 comes back as drill table 2, so drill tables are numbered 128 below their tool
    // list, while aperture table 3 is tool list 3.
    EXPECT_EQ(table, 2);
    CVXLayerGroup group(QStringLiteral("L1"));
    vx::test::ModalDriverSeam().Expect<CVXLayerSelectExplorer>([](CVXLayerSelectExplorer& d) {
        // The same chooser class serves both calls; only the selection mode tells one layer from
        // several.
        EXPECT_EQ(d.Tree()->selectionMode(), QAbstractItemView::SingleSelection);
        vx::test::Click(d, vx::IDCANCEL);
    });
    EXPECT_FALSE(app.SelectLayer(job, &group, QStringLiteral("Layer")));
    vx::test::ModalDriverSeam().Expect<CVXLayerSelectExplorer>([](CVXLayerSelectExplorer& d) {
        EXPECT_EQ(d.Tree()->selectionMode(), QAbstractItemView::ExtendedSelection);
        // The script selects nothing itself, so OK has to succeed with what the chooser opened
        // with.
        vx::test::Click(d, vx::IDOK);
    });
    EXPECT_TRUE(app.SelectLayers(job, &group, QStringLiteral("Layers")));
    EXPECT_EQ(app.ExitInstance(), 0);
}

} // namespace
