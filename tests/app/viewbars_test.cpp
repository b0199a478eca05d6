// The running program's navigation and coordinates bars, Grid Setup, and a DFM result picked in
// the results view.

#include "dockbars.h"
#include "lumoraapp.h"
#include "mainframe.h"

#include "view/vxcoordinatesbar.h"
#include "view/vxgridsetupdlg.h"
#include "view/vxnavview.h"
#include "view/vxview.h"
#include "view/vxviewrepair.h"

#include "document/autosave.h"
#include "document/docshell.h"
#include "document/doccommands.h"
#include "document/lumoradoc.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"

#include <QCoreApplication>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ViewBarsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        VXSetAutoRecoverFolder(folder.filePath("AutoRecover"));
        const QString demo = folder.filePath("demo");
        ASSERT_TRUE(QDir().mkpath(demo));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_TEST_DATA "/gerber/example_flash_rectangle.gbr"),
                                demo + "/board.gbr"));
        app = std::make_unique<CLumoraApp>();
        app->SetArguments({"--demo=" + demo});
        ASSERT_TRUE(app->InitInstance());
        Settle();
        doc = app->GetActiveLumoraDoc();
        ASSERT_TRUE(doc);
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
        app.reset();
        VXSetAutoRecoverFolder(QString());
    }
    static void Settle()
    {
        for (int i = 0; i < 8; ++i)
            QCoreApplication::processEvents();
    }
    CVXView* ActiveView() const { return dynamic_cast<CVXView*>(app->GetActiveView()); }

    vx::FolderResourceProvider resources{":/lumora"};
    vx::test::ScopedResources scope{resources};
    vx::test::TempProfile profile;
    QTemporaryDir folder;
    std::unique_ptr<CLumoraApp> app;
    CLumoraDoc* doc = nullptr;
};

TEST_F(ViewBarsTest, BarsAnswerTheServicesAndFollowTheDocument)
{
    CMainFrame* frame = app->MainFrame();
    auto* nav = dynamic_cast<CVXNavView*>(app->GetBar(8));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav, frame->NavBar()->GetNavView());
    EXPECT_EQ(nav->GetDocument(), doc);
    auto* coordinates = dynamic_cast<CVXCoordinatesBar*>(app->GetBar(9));
    ASSERT_TRUE(coordinates);
    EXPECT_EQ(coordinates, frame->CoordinatesBar());
    EXPECT_EQ(app->GetBar(7), nullptr);
    // The document's load filled the bar in its units (a new job is in millimetres).
    EXPECT_EQ(coordinates->ControlText(IDC_ABSOLUTE_LABEL), "Absolute mm");
    doc->GetJob().SetCurrentLocation({2'000'000, -500'000});
    app->UpdateCoordinates(&doc->GetJob());
    EXPECT_EQ(coordinates->ControlText(IDC_ABSOLUTE_TEXT), "( 2.00000, -0.50000)");

    const std::unique_ptr<IVXViewRepair> repair(app->CreateViewRepair());
    ASSERT_TRUE(repair);
    EXPECT_EQ(repair->GetDisplayParam1(), 1);

    // View > Grid Setup is the document's command.
    vx::test::ModalDriverSeam().Expect(IDD_GRID_SETUP, [](QDialog& d) { vx::test::Click(d, vx::IDCANCEL); });
    EXPECT_TRUE(doc->OnCmdMsg(doccmd::ID_GRID_SETUP, 0));
    EXPECT_EQ(vx::test::ModalDriverSeam().Runs().size(), 1);

    // Closing the document empties the bar and the overview.
    doc->OnCloseDocument();
    doc = nullptr;
    Settle();
    EXPECT_EQ(nav->GetDocument(), nullptr);
    EXPECT_EQ(coordinates->ControlText(IDC_ABSOLUTE_TEXT), "");
    EXPECT_EQ(coordinates->ControlText(IDC_ABSOLUTE_LABEL), "Absolute mm");
}

// Activating a row moves the current location to the result and the views draw its marker.
TEST_F(ViewBarsTest, ADfmRowMovesTheLocationAndShowsTheMarker)
{
    CVXJob& job = doc->GetJob();
    CVXRect board;
    ASSERT_TRUE(job.GetVisibleExtents(&board, 1));
    const int32_t w = int32_t(board.Width() / 4), h = int32_t(board.Height() / 4);
    CVXDFMResult result;
    result.point1 = {board.left + w, board.top + h};
    result.point2 = {board.right - w, board.bottom - h};
    result.flag1 = result.flag2 = true;
    result.categoryId = 1;
    result.value = 0.1;
    result.layer = 0;
    result.text = QStringLiteral("Spacing");
    job.GetDFMReport().categories.push_back({1, QStringLiteral("Spacing"), QStringLiteral("mm")});
    job.GetDFMReport().results.push_back(result);
    app->RefreshDFMViews(4);
    CVXDFMResultsView* results = app->MainFrame()->DFMResultsBar()->View();
    ASSERT_EQ(results->Table()->rowCount(), 1);
    EXPECT_EQ(results->Table()->item(0, 4)->text(), "Spacing");
    EXPECT_EQ(results->Table()->item(0, 1)->text(), "0.1 mm");

    CVXView* view = ActiveView();
    ASSERT_TRUE(view);
    Settle();
    const auto whitePixels = [&] {
        const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        // The crosshair at the current location is not counted.
        const QPoint crosshair = view->CrosshairPoint();
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                n += x != crosshair.x() && y != crosshair.y() && (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        return n;
    };
    const int before = whitePixels();
    results->ActivateRow(0);
    Settle();
    EXPECT_TRUE(GetViewDFM()->IsResultShown());
    EXPECT_EQ(job.GetCurrentLocation(), CVXRect(result.point1.x, result.point1.y, result.point2.x, result.point2.y)
                                            .CenterPoint());
    EXPECT_EQ(VXViewInfo().markers[0], result.point1);
    EXPECT_EQ(VXViewInfo().markers[1], result.point2);
    EXPECT_GT(whitePixels(), before + 20); // the line with its arrowheads

    // The end of a progress leaves the focus where the user picked the result.
    results->Table()->setFocus();
    app->BeginProgress(QStringLiteral("Working"), false);
    app->EndProgress();
    EXPECT_EQ(app->MainFrame()->focusWidget(), results->Table());

    results->ClearResult();
    Settle();
    EXPECT_FALSE(GetViewDFM()->IsResultShown());
    EXPECT_LE(whitePixels(), before + 2);
    // Without a result it goes back to the main window, which hands it to the active view.
    app->BeginProgress(QStringLiteral("Working"), false);
    app->EndProgress();
    EXPECT_EQ(app->MainFrame()->focusWidget(), view);
}

} // namespace
