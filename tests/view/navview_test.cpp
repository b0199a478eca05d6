// The navigation overview: its layout and point mapping, and the gestures that steer a real
// graphical view (centre, zoom, new window, moved frame), its bar, and the banner picture.

#include "hintrecorders.h"
#include "view/vxnavbar.h"
#include "view/vxnavview.h"
#include "view/vxview.h"

#include "document/autosave.h"
#include "document/lumoradoc.h"
#include "document/lumoradocmanager.h"
#include "vx/recentfilelist.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxip/vxinputs.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// ---- layout ----

struct LayoutCase {
    const char* name;
    // area is in pixels; world, job and view are in world units, where top is the smaller y.
    // jobPix is compared for valid layouts only.
    CVXRect area, world, job, view;
    bool valid;
    CVXRect jobPix;
};

// The union is fitted at one scale and centred; an area or a world without width or height has
// no picture at all (a bar narrower than its margins would divide by zero).
TEST(NavLayout, FitsCentresAndRefusesEmptySizes)
{
    // In "CentredAcross" the height decides: 100 pixels for 1000 units. The world is then 100
    // pixels wide, with 50 left over on either side, and starts at 65; the job fills its left
    // half, up to 115. "WholeRange" has a width that does not fit 32 bits, and a view of one unit
    // that would be far less than a pixel.
    const LayoutCase cases[] = {
        {"Fitted", {15, 15, 215, 115}, {0, 0, 2000, 1000}, {0, 0, 2000, 1000}, {0, 0, 2000, 1000}, true,
         {15, 15, 215, 115}},
        {"CentredAcross", {15, 15, 215, 115}, {0, 0, 1000, 1000}, {0, 0, 500, 1000}, {0, 0, 1000, 1000}, true,
         {65, 15, 115, 115}},
        {"AreaWithoutWidth", {15, 15, 15, 85}, {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, false, {}},
        {"AreaInsideOut", {15, 15, 5, 5}, {0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}, false, {}},
        {"WorldWithoutHeight", {15, 15, 215, 115}, {0, 7, 10, 7}, {0, 7, 10, 7}, {0, 7, 10, 7}, false, {}},
        {"WholeRange", {0, 0, 100, 100}, {kMin, kMin, kMax, kMax}, {kMin, kMin, kMax, kMax}, {0, 0, 1, 1}, true,
         {0, 0, 100, 100}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const VXNavLayout l = VXComputeNavLayout(c.area, c.world, c.job, c.view);
        EXPECT_EQ(l.valid, c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(l.jobPix, c.jobPix);
        // However small the view, its frame is at least 3 by 3 pixels (right and bottom drawn).
        EXPECT_GE(l.viewPix.Width(), 2);
        EXPECT_GE(l.viewPix.Height(), 2);
    }
}

TEST(NavLayout, ClientToWorldTruncatesAndSaturates)
{
    const CVXRect job{0, 0, 2000, 1000};
    // The same rectangle serves as world, job and view: 2000 by 1000 units on 200 by 100 pixels,
    // so 10 units to a pixel both ways.
    const VXNavLayout l = VXComputeNavLayout({15, 15, 215, 115}, job, job, job);
    ASSERT_TRUE(l.valid);
    EXPECT_DOUBLE_EQ(l.worldPerPixelX, 10);
    EXPECT_DOUBLE_EQ(l.worldPerPixelY, 10);
    const struct {
        QPoint pixel;
        CVXPoint world;
    } cases[] = {
        {{15, 115}, {0, 0}},       // bottom-left of the board: its smallest x and y
        {{215, 15}, {2000, 1000}}, // top-right
        {{115, 65}, {1000, 500}},
        {{14, 116}, {-10, -10}},   // outside the board: beyond it
    };
    for (const auto& c : cases)
        EXPECT_EQ(VXNavClientToWorld(l, job, c.pixel), c.world) << c.pixel.x() << "," << c.pixel.y();

    const CVXRect whole{kMin, kMin, kMax, kMax};
    // Ten pixels for the whole 32-bit range make some 429 million units to a pixel. A point a
    // million pixels away is far beyond that range and has to stop at its ends instead of
    // wrapping.
    const VXNavLayout w = VXComputeNavLayout({0, 0, 10, 10}, whole, whole, whole);
    ASSERT_TRUE(w.valid);
    EXPECT_EQ(VXNavClientToWorld(w, whole, {1'000'000, -1'000'000}), (CVXPoint{kMax, kMax}));
    EXPECT_EQ(VXNavClientToWorld(w, whole, {-1'000'000, 1'000'000}), (CVXPoint{kMin, kMin}));
    // A layout without a picture maps to the origin, so callers get a defined point.
    EXPECT_EQ(VXNavClientToWorld(VXNavLayout{}, job, {5, 5}), (CVXPoint{0, 0}));
}

// ---- gestures on a real view ----

struct UpdateCall {
    vx::View* sender;
    int hint;
    VXHintObject object;
};

class RecordingView : public CVXView {
public:
    void OnUpdate(vx::View* sender, int hint, const VXHintObject& object) override
    {
        // Recorded first and then passed on, so the view really moves and a test can compare both
        // the request and its effect.
        calls.push_back({sender, hint, object});
        CVXView::OnUpdate(sender, hint, object);
    }
    std::vector<UpdateCall> calls;
};

class NavServices : public VXDefaultAppServices {
public:
    // The overview answers for bar code 8 and for no other.
    QObject* GetBar(int code) override { return code == 8 ? nav : nullptr; }
    CVXNavView* nav = nullptr;
};

// A document with one imported Gerber file, its recording view in an MDI area, and the overview
// following that view. Tests send mouse events to the overview, then look at what arrived in
// view->calls and at where the view's mapping ended up.
class NavViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousServices = VXSetProcessAppServices(&services);
        // Recovery files go to the temporary folder while the test runs; TearDown sets the folder
        // back to an empty name.
        VXSetAutoRecoverFolder(dir.filePath("AutoRecover"));
        // The factory makes recording views, which is what lets View() cast the document's views.
        tmpl = AddViewTemplate(manager, area, recent, [] { return new RecordingView; });
        nav.resize(230, 130);
        nav.show();
        services.nav = &nav;

        manager.OnFileNew();
        doc = dynamic_cast<CLumoraDoc*>(tmpl->GetFirstDocument());
        // Fatal, as the rest of the set-up uses the document. A fatal failure in SetUp skips the
        // test body but still runs TearDown.
        ASSERT_TRUE(doc);
        CVXImportListNode node(&doc->GetJob(), QStringLiteral(LUMORA_TEST_DATA "/gerber/example_flash_rectangle.gbr"));
        ASSERT_TRUE(node.Recognize());
        ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
        doc->GetJob().UpdateLastUsed();
        // The overview gets the document before AfterLoad, so it is already attached when the
        // loaded document updates its views.
        nav.SetDocument(doc);
        doc->AfterLoad();
        view = View(0);
        ASSERT_TRUE(view);
        // Pending show and resize events are handled first, so the view has its final size before
        // it gets the focus.
        Settle();
        Focus(view);
    }
    void TearDown() override
    {
        // The global and the overview both refer to objects that closing the documents destroys,
        // so they are released first. Deferred deletions are then run while the test's services
        // and folder are still installed.
        g_pFocusedView = nullptr;
        nav.SetDocument(nullptr);
        manager.CloseAllDocuments(false);
        vx::test::ProcessDeferredDeletes();
        VXSetAutoRecoverFolder(QString());
        VXSetProcessAppServices(previousServices);
    }

    RecordingView* View(int n) const
    {
        // Null when there is no such view or it is of another class; callers check before using
        // it.
        return doc && doc->Views().size() > n ? dynamic_cast<RecordingView*>(doc->Views().at(n)) : nullptr;
    }
    static void Settle()
    {
        // Handling an event may post another, so one pass might not be enough.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    static void Focus(CVXView* v)
    {
        // Sent by hand, so that the tests do not depend on the window system making a window
        // active.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(v, &in);
    }
    // Mouse input with the buttons held stated, as the platform reports it.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The button that caused the event and the buttons held are separate: a move has no
        // causing button, and at a release the button is no longer among those held.
        QMouseEvent e(type, QPointF(at), nav.mapToGlobal(QPointF(at)), button, held, modifiers);
        QApplication::sendEvent(&nav, &e);
    }
    void Click(QPoint at)
    {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        // A step halfway comes first, so that the drag is followed through more than one move
        // before it ends.
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // The view zoomed in about its centre, so that its frame lies inside the overview.
    void ZoomIn()
    {
        // After a fit the frame surrounds the whole board; zoomed in, it leaves room outside it
        // for the gestures to start from. The recorded calls are dropped so that a test sees those
        // of its gesture alone.
        view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
        Settle();
        view->calls.clear();
    }
    QPoint FrameCentre() const
    {
        // Read anew at each call, since the frame moves whenever the view does.
        const CVXPoint c = nav.Layout().viewPix.CenterPoint();
        return {c.x, c.y};
    }

    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources scope{resources};
    vx::test::TempProfile profile;
    QTemporaryDir dir;
    QMdiArea area;
    NavServices services;
    IVXAppServices* previousServices = nullptr;
    vx::RecentFileList recent{4};
    // Declared after the area and the recent file list, which it and its template point to, so it
    // is destroyed before them.
    CLumoraDocManager manager;
    VXSingleDocTemplate* tmpl = nullptr;
    CVXNavView nav;
    CLumoraDoc* doc = nullptr;
    RecordingView* view = nullptr;
};

TEST_F(NavViewTest, FollowsTheFocusedView)
{
    EXPECT_EQ(nav.SourceView(), view);
    EXPECT_TRUE(nav.HasPicture());
    EXPECT_EQ(nav.ViewRect(), view->Mapping().VisibleRect());
    CVXRect board;
    ASSERT_TRUE(doc->GetJob().GetVisibleExtents(&board, 1));
    EXPECT_EQ(nav.JobRect(), board);
    ZoomIn();
    EXPECT_EQ(nav.ViewRect(), view->Mapping().VisibleRect());
    // A view without the focus does not steer the overview.
    g_pFocusedView = nullptr;
    const CVXRect before = nav.ViewRect();
    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    EXPECT_EQ(nav.ViewRect(), before);
}

// A click inside or outside the frame centres the view there (hint 4), and Zoom Previous goes
// back to the view left.
TEST_F(NavViewTest, ClickCentresTheViewAndZoomPreviousReturns)
{
    ZoomIn();
    const CVXViewMapping::State zoomed = view->Mapping().GetState();
    const QPoint outside(nav.Layout().viewPix.left - 8, nav.Layout().viewPix.top - 8);
    std::vector<CVXPoint> targets;
    // Both points are worked out before the first click. That click is 3 and 2 pixels off the
    // centre, so it moves the view a little, and to the right and down, which leaves the second
    // point outside the frame.
    for (const QPoint at : {FrameCentre() + QPoint(3, 2), outside}) {
        view->calls.clear();
        // The overview follows the view after each click: the point is read before.
        const CVXPoint expected = nav.ClientToWorld(at);
        Click(at);
        // Exactly one update: a click must not centre twice or send another hint along.
        ASSERT_EQ(view->calls.size(), 1u);
        EXPECT_EQ(view->calls[0].hint, VIEWHINT_CENTER_ON_POINT);
        EXPECT_EQ(view->calls[0].sender, nullptr);
        ASSERT_TRUE(std::holds_alternative<CVXPoint>(view->calls[0].object));
        EXPECT_EQ(std::get<CVXPoint>(view->calls[0].object), expected);
        EXPECT_EQ(view->Mapping().Centre(), QPointF(expected.x, expected.y));
        targets.push_back(expected);
    }
    // If both clicks had hit the same point, the two steps back below would prove nothing.
    ASSERT_NE(targets[0], targets[1]);
    view->OnCmdMsg(ID_VIEW_ZOOM_PREVIOUS, 0);
    EXPECT_EQ(view->Mapping().Centre(), QPointF(targets[0].x, targets[0].y));
    // One earlier view is kept, not a list of them: the second command flips forward to the last
    // click instead of going further back to the zoomed state.
    view->OnCmdMsg(ID_VIEW_ZOOM_PREVIOUS, 0);
    EXPECT_EQ(view->Mapping().Centre(), QPointF(targets[1].x, targets[1].y));
    EXPECT_NE(view->Mapping().GetState(), zoomed);
}

// Dragging outside the frame zooms the view to the rectangle (hint 7).
TEST_F(NavViewTest, DragOutsideTheFrameZoomsToTheRectangle)
{
    ZoomIn();
    const CVXRect& v = nav.Layout().viewPix;
    // The press decides the gesture: it lies 6 pixels outside the frame's corner, while the
    // release is past that corner. Both points and their world positions are taken before the
    // drag, because the view's change moves the frame that v refers to.
    const QPoint from(v.left - 6, v.top - 6), to(v.left + 10, v.top + 12);
    const CVXPoint a = nav.ClientToWorld(from), b = nav.ClientToWorld(to);
    Drag(from, to);
    ASSERT_EQ(view->calls.size(), 1u);
    EXPECT_EQ(view->calls[0].hint, VIEWHINT_ZOOM_TO_RECT);
    ASSERT_TRUE(std::holds_alternative<CVXRect>(view->calls[0].object));
    // The drag starts at the upper left on the screen, which is the larger y in the world. The
    // rectangle wants the smaller y as its top, so that comes from the end point.
    EXPECT_EQ(std::get<CVXRect>(view->calls[0].object), CVXRect(a.x, b.y, b.x, a.y));
    EXPECT_FALSE(nav.IsTracking());
    // A move of no more than the threshold is still a click.
    view->calls.clear();
    // Exactly the threshold on both axes, the largest move that still counts as a click.
    Drag(FrameCentre(), FrameCentre() + QPoint(kVXDragThreshold, -kVXDragThreshold));
    ASSERT_EQ(view->calls.size(), 1u);
    EXPECT_EQ(view->calls[0].hint, VIEWHINT_CENTER_ON_POINT);
}

// With Ctrl the rectangle opens in a new window, which zooms to it (hint 7 from the source).
TEST_F(NavViewTest, CtrlDragOpensANewWindowOnTheRectangle)
{
    ZoomIn();
    const CVXRect& v = nav.Layout().viewPix;
    const QPoint from(v.left - 6, v.top - 6), to(v.left + 10, v.top + 12);
    const CVXPoint a = nav.ClientToWorld(from), b = nav.ClientToWorld(to);
    Drag(from, to, Qt::ControlModifier);
    // The source view gets no update at all; the zoom goes to the new one.
    EXPECT_TRUE(view->calls.empty());
    ASSERT_EQ(doc->Views().size(), 2);
    RecordingView* second = View(1);
    ASSERT_TRUE(second);
    ASSERT_FALSE(second->calls.empty());
    // A reference into the vector of calls, so it is used up before Settle can bring further
    // updates and move the elements.
    const UpdateCall& last = second->calls.back();
    EXPECT_EQ(last.hint, VIEWHINT_ZOOM_TO_RECT);
    // The sender is the source view here, unlike the null sender of a plain click.
    EXPECT_EQ(last.sender, view);
    EXPECT_EQ(std::get<CVXRect>(last.object), CVXRect(a.x, b.y, b.x, a.y));
    // The new window's pending events, its resizing among them, must not fit it to the board
    // again.
    Settle();
    EXPECT_FALSE(second->Mapping().FitToBoard());
}

// Dragging the frame moves it with the mouse; the view centres where it was dropped, at its scale.
TEST_F(NavViewTest, DroppedFrameRecentresTheView)
{
    ZoomIn();
    const double scale = view->Mapping().Scale();
    const QPoint from = FrameCentre();
    // Sent one by one instead of through Drag, because the state between the move and the release
    // is checked.
    Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, from + QPoint(10, 5), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(nav.IsTracking());
    // A copy of the frame at rest: during the drag the layout keeps its place and TrackRect
    // carries the offset of 10 and 5.
    CVXRect moved = nav.Layout().viewPix;
    moved.OffsetSaturated(10, 5);
    EXPECT_EQ(nav.TrackRect(), moved);
    // The drop centres the view on the middle pixel of the moved frame, not on the mouse. The
    // world point is read before the release, since the overview follows the view afterwards.
    const CVXPoint c = moved.CenterPoint();
    const CVXPoint expected = nav.ClientToWorld(QPoint(c.x, c.y));
    Mouse(QEvent::MouseButtonRelease, from + QPoint(10, 5), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(view->calls.size(), 1u);
    EXPECT_EQ(view->calls[0].hint, VIEWHINT_CENTER_ON_POINT);
    EXPECT_EQ(std::get<CVXPoint>(view->calls[0].object), expected);
    EXPECT_DOUBLE_EQ(view->Mapping().Scale(), scale);
}

TEST_F(NavViewTest, TinyViewStillShowsAFrameOfThreePixels)
{
    CVXRect board;
    ASSERT_TRUE(doc->GetJob().GetVisibleExtents(&board, 1));
    const CVXPoint c = board.CenterPoint();
    // A square of 4000 units around the board's centre, so small that its frame would shrink to
    // less than the 3 pixels it has to keep.
    view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, CVXRect(c.x - 2000, c.y - 2000, c.x + 2000, c.y + 2000));
    Settle();
    const QImage picture = nav.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect black;
    // Collects the box around all black pixels. The mask drops the alpha byte, so the comparison
    // is with the colour alone.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == 0)
                black |= QRect(x, y, 1, 1);
    EXPECT_GE(black.width(), 3);
    EXPECT_GE(black.height(), 3);
    // An upper limit as well: a larger frame, or a black pixel elsewhere in the picture, would
    // stretch the box beyond 5.
    EXPECT_LE(black.width(), 5);
    // The board is green around it.
    EXPECT_EQ(picture.pixel(nav.Layout().jobPix.left + 1, nav.Layout().jobPix.top + 1), qRgb(0, 255, 0));
}

// While an editor holds the job busy the overview is not read; the next update catches up.
TEST_F(NavViewTest, BusyJobIsNotReadAndAResizeRebuilds)
{
    const CVXRect before = nav.ViewRect();
    // The view still zooms while the job is busy, but the overview keeps its old rectangle. It
    // shows the right one after the next zoom, made once the job is free.
    doc->GetJob().RaiseBusy();
    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    EXPECT_EQ(nav.ViewRect(), before);
    doc->GetJob().LowerBusy();
    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    EXPECT_EQ(nav.ViewRect(), view->Mapping().VisibleRect());

    // A copy, not a reference, because the resize below replaces the layout.
    const CVXRect small = nav.Layout().worldPix;
    nav.resize(460, 260);
    EXPECT_GT(nav.Layout().worldPix.Width(), small.Width());
    // Narrower than its margins: no picture, and a click steers nothing.
    nav.resize(25, 25);
    EXPECT_FALSE(nav.Layout().valid);
    view->calls.clear();
    Click(QPoint(12, 12));
    EXPECT_TRUE(view->calls.empty());
}

TEST_F(NavViewTest, RightClickOffersTheZoomCommands)
{
    view->calls.clear();
    // Queued before the press, as the menu needs its reply while it is open. The answer 0 picks no
    // command, which is why the view must have received nothing at the end.
    vx::test::ScriptedUiSeam().AnswerPopup(0);
    Mouse(QEvent::MouseButtonPress, FrameCentre(), Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, FrameCentre(), Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(vx::test::ScriptedUiSeam().Popups().size(), 1);
    // The whole menu is compared in order; the empty string stands for the separator.
    EXPECT_EQ(vx::test::ScriptedUiSeam().Popups().front(),
              (QStringList{"Zoom &Extents", "Zoom &Previous", "Zoom &In", "Zoom &Out", "", "Cancel",
                           "Jump to C&rosshair"}));
    EXPECT_TRUE(view->calls.empty());
}

// ---- the bar ----

// Floating and docking again keep the one overview, stretched over the inside less 5 pixels;
// below 50 by 50 inside it keeps its last size.
TEST(NavBar, RedockingKeepsOneOverviewWithItsMargin)
{
    QMainWindow frame;
    frame.setCentralWidget(new QWidget);
    // The main window is its parent and deletes it.
    auto* bar = new CVXNavBar(QStringLiteral("Navigation View"), &frame);
    frame.addDockWidget(Qt::LeftDockWidgetArea, bar);
    frame.resize(600, 400);
    frame.show();
    QApplication::processEvents();
    CVXNavView* navView = bar->GetNavView();
    ASSERT_TRUE(navView);
    EXPECT_EQ(bar->GetDlgCtrlID(), ID_NAVIGATION_BAR);
    bar->setFloating(true);
    QApplication::processEvents();
    bar->setFloating(false);
    QApplication::processEvents();
    int overviews = 0;
    // Goes through all widgets below the frame and adds 1 for each overview, so a second one left
    // behind by the floating or docking would be found.
    for (QWidget* w : frame.findChildren<QWidget*>())
        overviews += dynamic_cast<CVXNavView*>(w) != nullptr;
    EXPECT_EQ(overviews, 1);
    // The overview sits in the bar's inner widget, and that in the bar.
    EXPECT_EQ(navView->parentWidget()->parentWidget(), bar);
    QWidget* inside = bar->widget();
    EXPECT_EQ(navView->geometry(), inside->rect().adjusted(5, 5, -5, -5));
    const QRect kept = navView->geometry();
    // One short side is enough: the width of 40 is under the limit although the height of 200 is
    // well above it.
    inside->resize(40, 200);
    EXPECT_EQ(navView->geometry(), kept);
    // Follows the bar's own visibility, even though the overview kept its size.
    EXPECT_TRUE(navView->IsBarVisible());
    bar->hide();
    EXPECT_FALSE(navView->IsBarVisible());
}

// ---- banner ----

TEST(NavBanner, PaintsTheBoardAndTheFramedRectangle)
{
    // The banner needs just a job: no document, view or overview widget takes part here.
    CVXJob job;
    CVXImportListNode node(&job, QStringLiteral(LUMORA_TEST_DATA "/gerber/example_flash_rectangle.gbr"));
    ASSERT_TRUE(node.Recognize());
    ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
    job.UpdateLastUsed();
    CVXRect board;
    ASSERT_TRUE(job.GetVisibleExtents(&board, 1));
    // A rectangle partly outside the board: both show.
    const CVXRect world(board.left + int32_t(board.Width() / 2), board.top - int32_t(board.Height() / 4),
                        board.right + int32_t(board.Width() / 2), board.bottom);
    // A white page, so that each pixel the picture paints in another colour can be told apart
    // below.
    QImage page(300, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    ASSERT_TRUE(VXPaintNavigationPicture(painter, QRect(20, 20, 260, 160), world, job));
    // The painter has to finish before the pixels are read and before another one may open on the
    // same image.
    painter.end();
    int green = 0, black = 0, outside = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y) & 0xFFFFFF;
            green += p == 0x00FF00;
            black += p == 0;
            // The area tested is one pixel wider and higher than the rectangle passed in, because
            // the frame's right and bottom lines are drawn on its far edges.
            outside += p != 0xFFFFFF && !QRect(20, 20, 261, 161).contains(x, y);
        }
    // Lower limits and not exact counts: enough green for the board and enough black for a frame,
    // with nothing painted outside.
    EXPECT_GT(green, 1000);
    EXPECT_GT(black, 100);
    EXPECT_EQ(outside, 0);

    // A job without data has no extents to lay out, so the function reports that there is no
    // picture.
    CVXJob empty;
    QPainter again(&page);
    EXPECT_FALSE(VXPaintNavigationPicture(again, QRect(0, 0, 100, 100), world, empty));
}

} // namespace
