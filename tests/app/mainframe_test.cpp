/*
 * Checks the main window: where its control bars are docked, when they show or hide, what they
 * report, and how the window's placement passes from one run to the next. Each test first makes a
 * temporary profile and then builds the frame through the fixture's MakeFrame, so the frame reads
 * its settings from that profile and is destroyed before it. Geometry and visibility are read
 * after processEvents, because Qt settles layout and window state through events. A restart is
 * played by saving and flushing the placement, destroying the frame and building a second one on
 * the same profile.
 */
#include "dockbars.h"
#include "mainframe.h"

#include "foundation/vxprofilekeys.h"
#include "vx/profile.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxrs/vxrepairstation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MainFrameTest : public testing::Test {
protected:
    // Returns a loaded but still hidden frame whose bars exist already. A failed load is reported
    // without stopping, so the caller gets a frame either way.
    std::unique_ptr<CMainFrame> MakeFrame()
    {
        auto frame = std::make_unique<CMainFrame>(nullptr);
        EXPECT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
        return frame;
    }

    // Declared before scope, which refers to it and must be destroyed first.
    vx::FolderResourceProvider resources{":/lumora"};
    vx::test::ScopedResources scope{resources};
};

struct BarCase {
    uint32_t id;
    const char* title;
    Qt::DockWidgetArea area;
    bool visible;
};

TEST_F(MainFrameTest, EachBarIsDockedAtItsSideInItsState)
{
    vx::test::TempProfile profile;
    auto frame = MakeFrame();
    frame->show();
    // Dock geometry is settled only once the shown window has handled its events.
    QCoreApplication::processEvents();
    const BarCase bars[] = {
        {ID_DFM_CATEGORIES_BAR, "Categories View", Qt::RightDockWidgetArea, false},
        {ID_DFM_HISTOGRAMS_BAR, "Histograms View", Qt::RightDockWidgetArea, false},
        {ID_DFM_RESULTS_BAR, "Results View", Qt::RightDockWidgetArea, false},
        {ID_REPAIRSTATION_BAR, "Repair Station", Qt::RightDockWidgetArea, true},
        {ID_EXPLORER_BAR, "Lumora Explorer", Qt::LeftDockWidgetArea, true},
        {ID_COORDINATES_BAR, "Coordinates and Selection Summary", Qt::LeftDockWidgetArea, true},
        {ID_NAVIGATION_BAR, "Navigation View", Qt::LeftDockWidgetArea, true},
    };
    for (const BarCase& c : bars) {
        SCOPED_TRACE(c.title);
        vx::ControlBar* bar = vx::GetControlBar(frame.get(), c.id);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->windowTitle(), c.title);
        EXPECT_EQ(frame->dockWidgetArea(bar), c.area);
        EXPECT_FALSE(bar->isFloating());
        EXPECT_EQ(bar->IsVisible(), c.visible);
    }
    // Together with the seven lookups above, this shows that the frame has no further bars.
    EXPECT_EQ(frame->findChildren<vx::ControlBar*>().size(), 7);
    EXPECT_EQ(frame->ExplorerBar()->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    // Left: coordinates above navigation in the outer column, the explorer in the inner one.
    const QRect coordinates = frame->CoordinatesBar()->geometry();
    EXPECT_LT(coordinates.top(), frame->NavBar()->geometry().top());
    EXPECT_EQ(coordinates.left(), frame->NavBar()->geometry().left());
    EXPECT_GT(frame->ExplorerBar()->geometry().left(), coordinates.left());
    // Right: the DFM bars share one place inside the repair station's column.
    frame->DFMCategoriesBar()->show();
    frame->DFMHistogramsBar()->show();
    frame->DFMResultsBar()->show();
    QCoreApplication::processEvents();
    // Qt returns the other docks in the tab group without the one asked about, so 2 means that all
    // three share one place.
    EXPECT_EQ(frame->tabifiedDockWidgets(frame->DFMCategoriesBar()).size(), 2);
    vx::ControlBar* shown = frame->DFMCategoriesBar(); // the tab in front
    // QRect::right() is left + width - 1, the last column inside, so strict comparison also holds
    // for neighbours that touch.
    EXPECT_TRUE(frame->centralWidget()->geometry().right() < shown->geometry().left());
    EXPECT_LT(shown->geometry().right(), frame->RepairStationBar()->geometry().left());
}

TEST_F(MainFrameTest, BarsTheFrameHasAlreadyAreNotMadeTwiceAndFoundDfmBarsHide)
{
    vx::test::TempProfile profile;
    auto frame = MakeFrame();
    vx::ControlBar* results = frame->DFMResultsBar();
    // Both bars are put into the opposite of their starting state, to tell what a second OnCreate
    // resets from what it leaves alone.
    results->show();
    frame->RepairStationBar()->hide();
    ASSERT_TRUE(frame->OnCreate());
    EXPECT_EQ(frame->findChildren<vx::ControlBar*>().size(), 7);
    // The same pointer shows that the bar was found again rather than replaced.
    EXPECT_EQ(frame->DFMResultsBar(), results);
    // The results bar goes back to hidden, while the repair station below keeps the state it was
    // given.
    EXPECT_FALSE(results->IsVisible());
    EXPECT_FALSE(frame->RepairStationBar()->IsVisible());
}

// Counts the requests to clear the marked result and leaves all other services at their defaults.
class RecordingServices : public VXDefaultAppServices {
public:
    int cleared = 0;
    void ClearDFMResult() override { ++cleared; }
};

TEST_F(MainFrameTest, HidingTheResultsBarClearsTheMarkedResultDockedOrFloating)
{
    vx::test::TempProfile profile;
    RecordingServices services;
    // The services are process-wide. The inner block destroys the frame before they are put back,
    // so a call made while the frame closes still finds this live object.
    IVXAppServices* previous = VXSetProcessAppServices(&services);
    {
        auto frame = MakeFrame();
        frame->show();
        CVXDFMResultsBar* bar = frame->DFMResultsBar();
        bar->show();
        bar->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(services.cleared, 1);
        bar->show();
        // Qt hides and shows a dock again while changing it to a floating window. That must not
        // count as the user hiding it, so the count stays at 1.
        bar->setFloating(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(services.cleared, 1);
        bar->hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(services.cleared, 2);
        bar->show();
        bar->setFloating(false);
        frame->hide(); // the frame hiding leaves the bar's own state alone
        QCoreApplication::processEvents();
        EXPECT_EQ(services.cleared, 2);
    }
    VXSetProcessAppServices(previous);
}

TEST_F(MainFrameTest, RefreshReachesTheViewsOfTheMask)
{
    vx::test::TempProfile profile;
    auto frame = MakeFrame();
    struct Case {
        int mask;
        int categories, histograms, results;
    };
    // The counts add up, since one frame serves all three masks. 5 (bits 1 and 4) refreshes
    // categories and results but not histograms; 7 adds bit 2, so histograms reach 1 and the other
    // two reach 2.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{5, 1, 0, 1}, Case{7, 2, 1, 2}}) {
        frame->RefreshDFMViews(c.mask);
        EXPECT_EQ(frame->DFMCategoriesBar()->View()->RefreshCount(), c.categories) << c.mask;
        EXPECT_EQ(frame->DFMHistogramsBar()->View()->RefreshCount(), c.histograms) << c.mask;
        EXPECT_EQ(frame->DFMResultsBar()->View()->RefreshCount(), c.results) << c.mask;
    }
    ASSERT_TRUE(frame->RepairStationBar()->Dialog());
    EXPECT_EQ(frame->RepairStationBar()->Hosted(), frame->RepairStationBar()->Dialog());
}

// What the profile holds at start and how the window closes, and what the next start shows.
struct PlacementCase {
    const char* name;
    // Profile text in place before the first start; empty stands for a first run.
    QByteArray profile;
    bool maximisedAtStart;
    QRect geometryAtStart;     // when not maximised
    // The state the window is put into just before its placement is saved.
    enum { Normal, Maximised, Minimised } atClose;
    bool maximisedNextStart;
    QRect geometryNextStart;   // when not maximised
};

class PlacementTest : public MainFrameTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, PlacementSurvivesARestart)
{
    const PlacementCase& c = GetParam();
    vx::test::TempProfile profile(c.profile);
    // Differs from the stored rectangle, so the next start shows which of the two was saved.
    const QRect moved(60, 40, 500, 350);
    {
        // The block ends the first frame's life before the second is built, as a real restart
        // would.
        auto frame = MakeFrame();
        frame->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->isMaximized(), c.maximisedAtStart);
        if (!c.maximisedAtStart)
            EXPECT_EQ(frame->geometry(), c.geometryAtStart);
        switch (c.atClose) {
        case PlacementCase::Normal:
            // The empty profile starts maximised, so the window must leave that state before a
            // geometry of its own can be set.
            frame->showNormal();
            frame->setGeometry(moved);
            break;
        case PlacementCase::Maximised: frame->showMaximized(); break;
        case PlacementCase::Minimised: frame->showMinimized(); break;
        }
        QCoreApplication::processEvents();
        frame->SaveWindowPlacement();
        // Writes out what was saved, so that the second frame starts from the stored profile.
        vx::AppProfile().Flush();
    }
    auto frame = MakeFrame();
    frame->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->isMaximized(), c.maximisedNextStart);
    if (!c.maximisedNextStart)
        EXPECT_EQ(frame->geometry(), c.geometryNextStart);
}

// Edges, not sizes: the width is 600 - 100 = 500 and the height 480 - 80 = 400, which gives the
// rectangle below. Right and bottom lie one past QRect's own right() and bottom().
const QByteArray kStored = "[Settings]\nFrameTop=80\nFrameBottom=480\nFrameLeft=100\nFrameRight=600\n";
const QRect kStoredRect(100, 80, 500, 400);

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores. The last case puts the left edge at 50000, beyond every screen, and expects a
// maximised window instead of one out of sight.
INSTANTIATE_TEST_SUITE_P(
    Restarts, PlacementTest,
    testing::Values(
        PlacementCase{"EmptyProfileMaximisesThenMovedWindowReturns", "", true, {}, PlacementCase::Normal, false,
                      QRect(60, 40, 500, 350)},
        PlacementCase{"StoredRectangleIsUsed", kStored, false, kStoredRect, PlacementCase::Normal, false,
                      QRect(60, 40, 500, 350)},
        PlacementCase{"ClosedMaximisedStartsMaximised", kStored, false, kStoredRect, PlacementCase::Maximised, true, {}},
        PlacementCase{"ClosedMinimisedKeepsTheRectangleBefore", kStored, false, kStoredRect, PlacementCase::Minimised,
                      false, kStoredRect},
        PlacementCase{"RectangleOffEveryScreenMaximises",
                      "[Settings]\nFrameTop=80\nFrameBottom=480\nFrameLeft=50000\nFrameRight=50500\n", true, {},
                      PlacementCase::Maximised, true, {}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_F(MainFrameTest, MaximisedCloseStoresANegativeTop)
{
    // The stored top is 80, so a negative value can only come from the save below.
    vx::test::TempProfile profile(kStored);
    auto frame = MakeFrame();
    frame->showMaximized();
    QCoreApplication::processEvents();
    frame->SaveWindowPlacement();
    // The default of 0 makes a missing key fail as well.
    EXPECT_LT(vx::AppProfile().GetProfileInt("Settings", "FrameTop", 0), 0);
}

} // namespace
