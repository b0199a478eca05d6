// The view's gestures and its two interaction modes, driven by synthetic mouse events on a
// small picture: a view of 40 x 30 pixels shows (1 mm, 1 mm) to (5 mm, 4 mm), one pixel 0.1 mm;
// the test pad at (2 mm, 2 mm) lies under pixel (10, 20).

#include "view/vxview.h"
#include "view/vxviewmode.h"

#include "hintrecorders.h"

#include "document/docshell.h"
#include "foundation/vxsettings.h"
#include "render/vxviewcache.h"
#include "render/vxviewsurfmgr.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vx/ui.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxip/vxinputs.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives a real view with mouse events sent straight to its viewport and checks the marks, hints,
// popups and pixels that result. The fixture's tests call Show first: it imports one pad, attaches
// and zooms the view, gives it the focus and clears the recorded hints. A popup's answer is
// scripted before the release that opens it; the chosen command may then be posted, and Settle
// runs the event loop so that it takes effect. The interaction mode and the carried crosshair are
// global, so SetUp and TearDown both reset them.
constexpr int kW = 40, kH = 30;
// World y grows upwards and pixel y downwards: x is (2 - 1) / 0.1 = 10 and y is (4 - 2) / 0.1 =
// 20.
const QPoint kPad(10, 20);

// A Gerber file in millimetres with a single round flash of 0.5 mm at the given position. The
// format has six decimals and no decimal point, so 2 mm is written as 2000000; in the zoomed view
// the pad is five pixels wide.
QByteArray Pad(double x, double y)
{
    return QByteArray("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\n") + "X" + QByteArray::number(qint64(x * 1e6)) +
           "Y" + QByteArray::number(qint64(y * 1e6)) + "D03*\nM02*\n";
}

class ViewModes : public testing::Test {
protected:
    void SetUp() override
    {
        VXViewInfo() = CVXViewInfo();
        g_nInteractionMode = 0;
        g_bCarryCrosshair = true;
        SaveRtDblClickZoom(false);
        SaveLeftClickSelect(true);
        previousUi = vx::SetUi(&ui);
        previousResources = vx::SetResourceProvider(&resources);
        VXSetProcessAppServices(&services);
        services.doc = &doc;
        // The document is a member of the fixture, so it must not delete itself when its view is
        // removed.
        doc.SetAutoDelete(false);
        view = std::make_unique<CVXView>();
        services.view = view.get();
        // Without a frame or scroll bars the viewport has the full 40 x 30 pixels, which the pixel
        // positions in the tests rely on.
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(kW, kH);
    }
    void TearDown() override
    {
        // The view leaves the document and is destroyed before the services, the resources and the
        // user interface it was created with are taken away.
        doc.RemoveView(view.get());
        view.reset();
        VXSetProcessAppServices(nullptr);
        vx::SetResourceProvider(previousResources);
        vx::SetUi(previousUi);
        VXViewInfo() = CVXViewInfo();
        g_nInteractionMode = 0;
        g_bCarryCrosshair = true;
        // SetUp leaves the crosshair size alone, so a test that changes it depends on this reset.
        g_nCrosshairSize = 30;
        SaveRtDblClickZoom(false);
        SaveLeftClickSelect(true);
    }

    // Renders the viewport as the user sees it, crosshair included, after pending paints and
    // updates have run. BackBuffer holds the board picture without the crosshair.
    QImage Shown()
    {
        QApplication::processEvents();
        return view->viewport()->grab().toImage();
    }

    // Sends the text through the real file import. The running number gives a test's files
    // different names. A failed ASSERT leaves just this helper, not the test that called it.
    void Import(const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("f%1.gbr").arg(files++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        CVXImportListNode node(&doc.GetJob(), path);
        ASSERT_TRUE(node.Recognize());
        ASSERT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
        doc.GetJob().UpdateLastUsed();
        for (int i = 0; i < kVXDataLayerSlots; ++i) {
            if (CVXDataLayer* l = doc.GetJob().GetNthDataLayer(i); l->HasObjects())
                l->SetViewState(2);
        }
    }
    // The pad shown, focused, in the arrow mode.
    void Show()
    {
        Import(Pad(2, 2));
        doc.AddView(view.get());
        view->show();
        view->OnInitialUpdate();
        // World 4 x 3 mm on 40 x 30 pixels has the same proportions as the viewport, so the scale
        // is 0.1 mm per pixel in both directions.
        view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, CVXRect(1'000'000, 1'000'000, 5'000'000, 4'000'000));
        ASSERT_TRUE(view->DrawNow());
        // The focus event comes after the first draw and before the check for the arrow mode; it
        // makes this view the one that SwitchMode acts on.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(view.get(), &in);
        ASSERT_EQ(view->GetMode(), view->ArrowMode());
        doc.hints.clear();
    }

    // Mouse events go to the viewport, where Qt delivers them in a scroll area. button is the one
    // that changed, and buttons are those still held after the change.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(p), QPointF(view->viewport()->mapToGlobal(p)), button, buttons, mods);
        QApplication::sendEvent(view->viewport(), &e);
    }
    void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, mods);
        Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Press(from, mods);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    // A drag of zero length stays under the drag threshold, so the view takes it as a click.
    void Click(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) { Drag(p, p, mods); }
    // A posted command can post or repaint in turn, so one pass may not be enough; five give such
    // chains time to finish.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    QByteArray Saved()
    {
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        CVXArchive ar(&buf, CVXArchive::store, "v.vwk");
        doc.GetJob().Serialize(ar);
        return buf.data();
    }
    int64_t Marked() { return doc.GetJob().GetMarkedCount1() + doc.GetJob().GetMarkedCount2(); }
    int Redraws() { return int(std::count(doc.hints.begin(), doc.hints.end(), VIEWHINT_REDRAW)); }
    // Takes the first object of the first layer that has one, so the result is sure to be the
    // tested pad while the job holds a single pad. Without objects it returns (0, 0).
    CVXPoint PadCentre()
    {
        for (int i = 0; i < kVXDataLayerSlots; ++i) {
            CVXDataLayer* l = doc.GetJob().GetNthDataLayer(i);
            if (!l->HasObjects())
                continue;
            CVXPointRef ref(l, 0, 1, 0, 1);
            if (ref.Next()) {
                CVXRect box = CVXRect::Empty();
                ref.GetBoundBox(&box);
                return box.CenterPoint();
            }
        }
        return CVXPoint{0, 0};
    }

    vx::test::ScriptedUi ui;
    vx::Ui* previousUi = nullptr;
    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::ResourceProvider* previousResources = nullptr;
    ActiveViewServices services;
    QTemporaryDir dir;
    int files = 0;
    HintDoc doc;
    std::unique_ptr<CVXView> view;
};

TEST(ConstrainDragPoint, SnapsToTheNearestOfEightDirections)
{
    struct Case {
        QPoint p, want;
    };
    const QPoint a(100, 100);
    // The first two rows lie on both sides of a limit: 4 down for 10 across is about 22 degrees
    // and becomes horizontal, 6 for 10 is about 31 degrees and becomes diagonal. The diagonal
    // takes the longer distance for both axes, here 10, and keeps their signs, as in the fourth
    // row.
    const Case cases[] = {
        {{110, 104}, {110, 100}}, // horizontal
        {{110, 106}, {110, 110}}, // 45 degrees, d = 10
        {{102, 110}, {100, 110}}, // vertical
        {{90, 94}, {90, 90}},     // 45 degrees backwards
        {{100, 100}, {100, 100}},
    };
    for (const Case& c : cases) {
        QPoint p = c.p;
        ConstrainDragPoint(&p, a);
        EXPECT_EQ(p, c.want) << c.p.x() << "," << c.p.y();
    }
}

TEST_F(ViewModes, DragBeginsOnePixelPastTheThreshold)
{
    Show();
    struct Case {
        QPoint to;
        Qt::MouseButtons buttons;
        int state;
    };
    const QPoint from(20, 15);
    // A move of exactly the threshold keeps state 0. Past it the held buttons decide: left gives
    // 1, left and right give 3, and right alone gives 0.
    const Case cases[] = {
        {from + QPoint(VX_DRAG_CX, 0), Qt::LeftButton, 0},
        {from + QPoint(0, -VX_DRAG_CY), Qt::LeftButton, 0},
        {from + QPoint(VX_DRAG_CX + 1, 0), Qt::LeftButton, 1},
        {from + QPoint(0, VX_DRAG_CY + 1), Qt::LeftButton | Qt::RightButton, 3},
        {from + QPoint(VX_DRAG_CX + 1, 0), Qt::RightButton, 0},
    };
    SwitchMode(1);
    for (const Case& c : cases) {
        view->ResetDrag();
        Press(from);
        Mouse(QEvent::MouseMove, c.to, Qt::NoButton, c.buttons);
        EXPECT_EQ(view->DragState(), c.state) << c.to.x() << "," << c.to.y();
        // The band follows a left drag; a two-button drag is a pan.
        EXPECT_EQ(view->BoxMode()->IsBandShown(), c.state == 1);
        Mouse(QEvent::MouseButtonRelease, c.to, Qt::LeftButton, c.buttons & ~Qt::LeftButton);
        ui.AnswerPopup(0);
        view->BoxMode()->Activate();
    }
}

TEST_F(ViewModes, SwitchModeTargetsTheFocusedViewAndRecordsWithoutOne)
{
    Show();
    struct Case {
        int mode;
        int wantNumber;
        bool box;
    };
    // With a view present, 5 and 2 are stored as 1, the number of the box mode. The second 0
    // checks that choosing the current mode again leaves it active.
    const Case cases[] = {{1, 1, true}, {5, 1, true}, {2, 1, true}, {0, 0, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SwitchMode(c.mode);
        EXPECT_EQ(g_nInteractionMode, c.wantNumber) << c.mode;
        EXPECT_EQ(view->GetMode(), c.box ? static_cast<CVXViewMode*>(view->BoxMode())
                                         : static_cast<CVXViewMode*>(view->ArrowMode()));
        EXPECT_TRUE(view->GetMode()->IsActive());
    }
    EXPECT_FALSE(view->BoxMode()->IsActive());
    // Without a view the number is only recorded.
    g_pFocusedView = nullptr;
    services.view = nullptr;
    SwitchMode(5);
    EXPECT_EQ(g_nInteractionMode, 5);
    EXPECT_EQ(view->GetMode(), view->ArrowMode());
}

TEST_F(ViewModes, RightReleaseWaitsForADoubleClickOnlyWithTheOption)
{
    Show();
    // Without the option the popup opens on the release itself. With it the release is held back,
    // and OnTimer is called directly, so the test does not wait for the real timer.
    for (const bool zoom : {false, true}) {
        SaveRtDblClickZoom(zoom);
        const int popups = int(ui.Popups().size());
        ui.AnswerPopup(0);
        Mouse(QEvent::MouseButtonPress, QPoint(20, 15), Qt::RightButton, Qt::RightButton);
        Mouse(QEvent::MouseButtonRelease, QPoint(20, 15), Qt::RightButton, Qt::NoButton);
        EXPECT_EQ(view->RButtonUpPending(), zoom);
        EXPECT_EQ(int(ui.Popups().size()) - popups, zoom ? 0 : 1);
        if (zoom) {
            // The timer delivers the release: the right-button popup of the mode.
            view->OnTimer(VX_RBUTTONUP_TIMER);
            EXPECT_FALSE(view->RButtonUpPending());
            EXPECT_EQ(int(ui.Popups().size()) - popups, 1);
        }
    }
    EXPECT_EQ(ui.Popups().back().value(0), QStringLiteral("Zoom to &Extents"));

    // A double-click with the option: the second release is dropped and the view zooms out.
    SaveRtDblClickZoom(true);
    const int popups = int(ui.Popups().size());
    const CVXRect before = view->Mapping().VisibleRect();
    // The order is the one Qt sends for a double-click: press, release, double-click, release. The
    // first release is still waiting when the double-click arrives and has to be given up then, or
    // a popup would follow the zoom.
    Mouse(QEvent::MouseButtonPress, QPoint(20, 15), Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(20, 15), Qt::RightButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonDblClick, QPoint(20, 15), Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, QPoint(20, 15), Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(view->RButtonUpPending());
    EXPECT_EQ(int(ui.Popups().size()), popups);
    EXPECT_GT(view->Mapping().VisibleRect().Width(), before.Width());
}

TEST_F(ViewModes, ClicksToggleMarksAndRedrawOnlyWhatChanged)
{
    Show();
    struct Case {
        QPoint at;
        Qt::KeyboardModifiers mods;
        int64_t marked;
        int redraws;
    };
    // Each row starts from the marks the one before left. Ctrl replaces the marks with what lies
    // under the mouse, so on empty space it unmarks the pad of the fourth row, which is a change
    // and costs one redraw; a plain click there changes nothing.
    const Case cases[] = {
        {kPad, Qt::NoModifier, 1, 1},          // a click on the pad marks it
        {kPad, Qt::NoModifier, 0, 1},          // again: unmarked
        {QPoint(35, 5), Qt::NoModifier, 0, 0}, // empty space: nothing
        {kPad, Qt::ControlModifier, 1, 1},     // Ctrl: only the pad
        {QPoint(35, 5), Qt::ControlModifier, 0, 1}, // Ctrl on empty space unmarks everything
    };
    for (const Case& c : cases) {
        doc.hints.clear();
        Click(c.at, c.mods);
        EXPECT_EQ(Marked(), c.marked) << c.at.x();
        EXPECT_EQ(Redraws(), c.redraws) << c.at.x();
        EXPECT_EQ(view->DragState(), 0);
    }
    SaveLeftClickSelect(false);
    Click(kPad);
    EXPECT_EQ(Marked(), 0);
}

TEST_F(ViewModes, MarkingCommandsAtTheCursor)
{
    Show();
    Mouse(QEvent::MouseMove, kPad, Qt::NoButton, Qt::NoButton);
    struct Case {
        void (CVXView::*command)();
        int64_t marked;
        int redraws;
    };
    // The rows build on one another; the count goes 0, 1, 0, 1, 1, 0, 0, 1, 0. Select Here toggles
    // the pad, while Unselect Here on an unmarked pad does nothing and sends no redraw.
    const Case cases[] = {
        {&CVXView::OnUnselectAll, 0, 0}, // nothing marked: no redraw
        {&CVXView::OnSelectHere, 1, 1},   {&CVXView::OnSelectHere, 0, 1},   {&CVXView::OnSelectMultiple, 1, 1},
        {&CVXView::OnSelectMultiple, 1, 2}, // unmarks first, then marks what lies under the cursor
        {&CVXView::OnUnselectHere, 0, 1},   {&CVXView::OnUnselectHere, 0, 0}, {&CVXView::OnSelectAll, 1, 1},
        {&CVXView::OnUnselectAll, 0, 1},
    };
    int i = 0;
    for (const Case& c : cases) {
        doc.hints.clear();
        ASSERT_TRUE(view->BoardCache());
        (view.get()->*c.command)();
        EXPECT_EQ(Marked(), c.marked) << i;
        EXPECT_EQ(Redraws(), c.redraws) << i;
        // A change of marks has to drop the stored board picture, or the next draw could show the
        // old marks from it.
        if (c.redraws)
            EXPECT_FALSE(view->BoardCache()->IsStored()) << i;
        ++i;
    }
}

TEST_F(ViewModes, BandPopupMarksInsideAndReturnsToTheArrowMode)
{
    Show();
    ui.AnswerPopup(int(ID_BOX_SELECT_INSIDE));
    // The band covers 1.5 to 2.5 mm in both directions, and the pad, 1.75 to 2.25 mm, lies wholly
    // inside.
    Drag(QPoint(5, 15), QPoint(15, 25));
    // The arrow mode handed the band to the box mode, which waits for the posted command.
    ASSERT_FALSE(ui.Popups().isEmpty());
    EXPECT_EQ(ui.Popups().back().value(3), QStringLiteral("&Select Inside (+)"));
    EXPECT_EQ(view->GetMode(), view->BoxMode());
    Settle();
    EXPECT_EQ(Marked(), 1);
    EXPECT_EQ(view->GetMode(), view->ArrowMode());
    EXPECT_EQ(g_nInteractionMode, 0);
    EXPECT_FALSE(view->BandOverlayShown());

    // Unselect Inside of a band beside the pad changes nothing and redraws nothing.
    doc.hints.clear();
    ui.AnswerPopup(int(ID_BOX_UNSELECT_INSIDE));
    Drag(QPoint(25, 5), QPoint(35, 10));
    Settle();
    EXPECT_EQ(Marked(), 1);
    EXPECT_EQ(Redraws(), 0);

    // Cancel returns at once; a dismissed popup leaves the band pending, and a click outside it
    // returns to the arrow mode.
    ui.AnswerPopup(int(ID_POPUP_CANCEL));
    Drag(QPoint(5, 15), QPoint(15, 25));
    EXPECT_EQ(view->GetMode(), view->ArrowMode());
    ui.AnswerPopup(0);
    Drag(QPoint(5, 15), QPoint(15, 25));
    EXPECT_TRUE(view->BoxMode()->IsBoxPending());
    Click(QPoint(35, 5));
    EXPECT_EQ(view->GetMode(), view->ArrowMode());
    EXPECT_EQ(Marked(), 1);
}

// Convert to Area reaches the document, which does nothing yet; the box mode stays.
TEST_F(ViewModes, ConvertToAreaKeepsTheBoxMode)
{
    Show();
    ui.AnswerPopup(int(ID_BOX_CONVERT_AREA));
    Drag(QPoint(5, 15), QPoint(15, 25));
    Settle();
    EXPECT_EQ(view->GetMode(), view->BoxMode());
    EXPECT_EQ(Marked(), 0);
    EXPECT_FALSE(view->BandOverlayShown());
    SwitchMode(0);
}

// The pick at the mouse: a point with a pixel's tolerance; ball-and-stick ignores the pad's size
// (its pick grows by a pixel instead); panelizing picks the copy whose extents hold the point,
// in any style.
TEST_F(ViewModes, PickRectangleOfTheStylesAndOfPanelizing)
{
    Show();
    CVXDataLayer* layer = nullptr;
    for (int i = 0; i < kVXDataLayerSlots && !layer; ++i)
        if (doc.GetJob().GetNthDataLayer(i)->HasObjects())
            layer = doc.GetJob().GetNthDataLayer(i);
    ASSERT_TRUE(layer);
    // A second copy 2 mm right and 1 mm up: its pad is at (30, 10).
    ASSERT_TRUE(layer->AddStepAndRepeat({2'000'000, 1'000'000}, 0));
    struct Case {
        bool panel;
        int drawStyle;
        QPoint at;
        int64_t objects; // marked objects afterwards
        bool copy;       // the second copy marked afterwards
    };
    // The pad's radius is 2.5 pixels, so two pixels off the centre still hit it when it is drawn
    // with its size. Ball-and-stick compares with the centre and misses.
    const Case cases[] = {
        {false, 0, kPad + QPoint(2, 0), 1, false}, // inside the pad, two pixels off its centre
        {false, 2, kPad + QPoint(2, 0), 0, false}, // ball-and-stick: too far from the centre
        {false, 2, kPad, 1, false},
        {true, 0, QPoint(30, 10), 0, true},
        {true, 2, QPoint(32, 10), 0, true},      // no growth, the extents decide
        {true, 0, QPoint(35, 25), 0, false},     // outside every copy
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.panel) + "/" + std::to_string(c.drawStyle) + " at " +
                                 std::to_string(c.at.x()) + "," + std::to_string(c.at.y());
        doc.GetJob().SetEditMode(c.panel ? 3 : 2);
        VXViewInfo().drawStyle = c.drawStyle;
        Mouse(QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton);
        doc.hints.clear();
        view->OnSelectHere();
        EXPECT_EQ(doc.GetJob().GetMarkedCount1() + doc.GetJob().GetMarkedCount2() - (c.copy ? 1 : 0), c.objects)
            << what;
        EXPECT_EQ(bool(layer->GetNthStepAndRepeat(1)->GetEditCode() & 0x10), c.copy) << what;
        EXPECT_EQ(Redraws(), c.objects + (c.copy ? 1 : 0)) << what;
        // Unselect All finds what the pick marked, copies included.
        view->OnUnselectAll();
        EXPECT_FALSE(layer->GetNthStepAndRepeat(1)->GetEditCode() & 0x10) << what;
        doc.GetJob().SetEditMode(2);
        EXPECT_EQ(Marked(), 0) << what;
    }
}

TEST_F(ViewModes, BandInMeasureModeGraysTheMarkingItems)
{
    Show();
    SwitchMode(1);
    // Set directly, because SwitchMode(2) would store 1 with a view present. The box mode stays
    // active, and the number alone grays the items.
    g_nInteractionMode = 2;
    ui.AnswerPopup(0);
    Drag(QPoint(5, 15), QPoint(15, 25));
    ASSERT_FALSE(ui.Popups().isEmpty());
    // Grayed items keep their text, without the "(+)".
    EXPECT_EQ(ui.Popups().back().value(3), QStringLiteral("&Select Inside"));
    g_nInteractionMode = 1;
}

TEST_F(ViewModes, CtrlDragOfAMarkedPadMovesItAndUndoTakesItBack)
{
    Show();
    Click(kPad);
    ASSERT_EQ(Marked(), 1);
    const QByteArray saved = Saved();
    const CVXPoint location = doc.GetJob().GetCurrentLocation();
    const CVXPoint before = PadCentre();
    Press(kPad, Qt::ControlModifier);
    // Ten pixels right and five up: 1 mm and 0.5 mm, the differences expected below.
    const QPoint drop = kPad + QPoint(10, -5);
    Mouse(QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(view->ArrowMode()->IsDragging());
    EXPECT_FALSE(view->DragOverlay().empty());
    // Released without Ctrl: the Move popup.
    ui.AnswerPopup(int(ID_MOVE_TO_HERE));
    // Ctrl during the press and the move starts the drag of the marked pad; its state at the
    // release chooses between Move and Copy.
    Mouse(QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
    ASSERT_FALSE(ui.Popups().isEmpty());
    EXPECT_EQ(ui.Popups().back().value(0), QStringLiteral("Move to H&ere"));
    EXPECT_TRUE(view->DragOverlay().empty());
    Settle();
    EXPECT_FALSE(view->ArrowMode()->IsDragging());
    const CVXPoint after = PadCentre();
    EXPECT_EQ(after.x - before.x, 1'000'000);
    EXPECT_EQ(after.y - before.y, 500'000);
    view->OnEditUndo();
    EXPECT_EQ(PadCentre(), before);
    // The workfile written after the undo is the one written before the move, once the current
    // location (which followed the mouse) is back where it was.
    doc.GetJob().SetCurrentLocation(location);
    EXPECT_EQ(Saved(), saved);
}

// Inside a board whose extents stay, a move redraws only the marked data's area before and
// after it, and the picture equals a whole draw.
TEST_F(ViewModes, MoveRedrawsOnlyTheAreaItChanged)
{
    Show();
    // Two pads near opposite corners fix the board's extents, so moving the pad between them does
    // not change them and force a whole redraw.
    Import(Pad(1.2, 1.2));
    Import(Pad(4.8, 3.8));
    view->Redraw();
    ASSERT_TRUE(view->DrawNow());
    Click(kPad);
    ASSERT_EQ(Marked(), 1);
    Settle();
    // A pixel far from the move, changed in the back buffer only: a partial redraw keeps it.
    const IndexedPixels back = view->BackBuffer();
    // The XOR gives a value that differs from the old one whatever that was, so a redrawn pixel
    // can be told from a kept one.
    const uint8_t far = *back.PixelAddress(35, 5);
    *back.PixelAddress(35, 5) = uint8_t(far ^ 0x0F);
    // With the crosshair put down the mouse no longer changes the current location, which is where
    // the move puts the centre of the marked pad.
    g_bCarryCrosshair = false;
    doc.GetJob().SetCurrentLocation(CVXPoint{3'000'000, 2'500'000});
    const int draws = view->DrawCount();
    EXPECT_TRUE(view->OnCopyMoveCommand(ID_MOVE_TO_HERE));
    Settle();
    CVXPoint moved{0, 0};
    // The job holds three pads now, so the moved one is found by its mark, the bit 0x10 of the
    // edit code, which the move has to keep.
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        CVXPointRef ref(doc.GetJob().GetNthDataLayer(i), 0, 1, 0, 1);
        while (ref.Next())
            if (ref.GetEditCode() & 0x10) {
                CVXRect box = CVXRect::Empty();
                ref.GetBoundBox(&box);
                moved = box.CenterPoint();
            }
    }
    ASSERT_EQ(moved, (CVXPoint{3'000'000, 2'500'000}));
    EXPECT_EQ(view->DrawCount(), draws + 1);
    EXPECT_EQ(*back.PixelAddress(35, 5), uint8_t(far ^ 0x0F));
    *back.PixelAddress(35, 5) = far;
    std::vector<uint8_t> partial;
    for (int y = 0; y < kH; ++y)
        partial.insert(partial.end(), back.Row(y), back.Row(y) + kW);
    view->Redraw();
    ASSERT_TRUE(view->DrawNow());
    const IndexedPixels whole = view->BackBuffer();
    for (int y = 0; y < kH; ++y)
        EXPECT_TRUE(std::equal(whole.Row(y), whole.Row(y) + kW, partial.begin() + y * kW)) << "row " << y;
}

TEST_F(ViewModes, DroppedCopyCancelledChangesNothing)
{
    Show();
    Click(kPad);
    const CVXPoint before = PadCentre();
    Press(kPad, Qt::ControlModifier);
    Mouse(QEvent::MouseMove, kPad + QPoint(10, 0), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    ui.AnswerPopup(0); // dismissed: the popup's cancel command
    doc.hints.clear();
    // Ctrl is still held at the release, so the popup offers Copy. Settle afterwards gives a
    // posted cancel command the chance to run before the pad and the hints are checked.
    Mouse(QEvent::MouseButtonRelease, kPad + QPoint(10, 0), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(ui.Popups().back().value(0), QStringLiteral("Copy to H&ere"));
    Settle();
    EXPECT_FALSE(view->ArrowMode()->IsDragging());
    EXPECT_EQ(PadCentre(), before);
    EXPECT_EQ(Redraws(), 0);
}

TEST_F(ViewModes, CtrlDragOfAnUnmarkedPadIsABand)
{
    Show();
    Press(kPad, Qt::ControlModifier);
    Mouse(QEvent::MouseMove, kPad + QPoint(10, -5), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(view->ArrowMode()->IsDragging());
    EXPECT_EQ(view->GetMode(), view->BoxMode());
    EXPECT_TRUE(view->BandOverlayShown());
    ui.AnswerPopup(int(ID_POPUP_CANCEL));
    Mouse(QEvent::MouseButtonRelease, kPad + QPoint(10, -5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->GetMode(), view->ArrowMode());
}

TEST_F(ViewModes, MoveHereFromTheMenuInTheBoxModeMovesTheMarkedCentre)
{
    Show();
    Click(kPad);
    SwitchMode(1);
    g_bCarryCrosshair = false;
    doc.GetJob().SetCurrentLocation(CVXPoint{3'000'000, 3'000'000});
    EXPECT_TRUE(view->OnCopyMoveCommand(ID_MOVE_TO_HERE));
    EXPECT_EQ(PadCentre(), (CVXPoint{3'000'000, 3'000'000}));
    EXPECT_EQ(view->GetMode(), view->BoxMode());
    EXPECT_EQ(g_nInteractionMode, 1);
}

TEST_F(ViewModes, ModeCommandsAreRefusedWhileTheLeftButtonIsDown)
{
    Show();
    Press(QPoint(30, 5));
    // A command arriving in the middle of a press is refused, and the same command is accepted
    // after the release. The last check uses a command of the box mode, which the arrow mode does
    // not take.
    EXPECT_FALSE(view->ArrowMode()->OnModeCommand(ID_MOVE_CANCEL));
    Mouse(QEvent::MouseButtonRelease, QPoint(30, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(view->ArrowMode()->OnModeCommand(ID_MOVE_CANCEL));
    EXPECT_FALSE(view->ArrowMode()->OnModeCommand(ID_BOX_ZOOM_IN));
}

TEST_F(ViewModes, JumpsDetachAndArrowKeysStopAtTheWorldLimit)
{
    Show();
    CVXJob& job = doc.GetJob();
    job.SetCursorToGrid(false);
    ASSERT_TRUE(job.SetGridStep(1'000'000));
    job.SetCurrentLocation(CVXPoint{2'345'678, 2'000'001});
    // The jump puts the crosshair down. With the cursor not tied to the grid, the location keeps
    // its odd values.
    view->OnJumpGrid();
    EXPECT_FALSE(g_bCarryCrosshair);
    EXPECT_EQ(job.GetCurrentLocation(), (CVXPoint{2'345'678, 2'000'001}));

    struct Case {
        CVXPoint from;
        int key;
        CVXPoint want;
    };
    // A key moves by one grid step, 1 mm here. Ten units from the limit a whole step would go past
    // it, so the location stays and is not cut to the limit; the key still counts as handled.
    const Case cases[] = {
        {{2'000'000, 2'000'000}, Qt::Key_Left, {1'000'000, 2'000'000}},
        {{2'000'000, 2'000'000}, Qt::Key_Up, {2'000'000, 3'000'000}},
        {{VX_WORLD_LIMIT - 10, 0}, Qt::Key_Right, {VX_WORLD_LIMIT - 10, 0}},
        {{0, -VX_WORLD_LIMIT + 10}, Qt::Key_Down, {0, -VX_WORLD_LIMIT + 10}},
    };
    for (const Case& c : cases) {
        job.SetCurrentLocation(c.from);
        EXPECT_TRUE(view->MoveLocationByKey(c.key));
        EXPECT_EQ(job.GetCurrentLocation(), c.want) << c.key;
    }
    EXPECT_FALSE(view->MoveLocationByKey(Qt::Key_A));
    // While the crosshair is carried the location follows the mouse, and the arrow keys are not
    // taken.
    g_bCarryCrosshair = true;
    EXPECT_FALSE(view->MoveLocationByKey(Qt::Key_Left));
}

TEST_F(ViewModes, JumpHereRoundsToTheGridAlways)
{
    Show();
    CVXJob& job = doc.GetJob();
    job.SetCursorToGrid(false);
    ASSERT_TRUE(job.SetGridStep(1'000'000));
    // Pixel (12, 19) is about (2.2, 2.1) mm, which rounds to (2, 2) on the grid of 1 mm.
    Mouse(QEvent::MouseMove, QPoint(12, 19), Qt::NoButton, Qt::NoButton);
    view->OnJumpHere();
    EXPECT_EQ(job.GetCurrentLocation(), (CVXPoint{2'000'000, 2'000'000}));
    EXPECT_TRUE(g_bCarryCrosshair);
}

TEST_F(ViewModes, CrosshairSentinelsSayThatNoneIsDrawn)
{
    Show();
    CVXJob& job = doc.GetJob();
    const CVXRect client = view->GetSurfMgr()->DeviceRect();
    // Outside the view: not drawn.
    job.SetCurrentLocation(CVXPoint{9'000'000, 2'000'000});
    view->DrawCrosshair(client, false);
    EXPECT_EQ(view->CrosshairPoint(), CVXView::kCrosshairOutside);
    view->EraseCrosshair();
    EXPECT_EQ(view->CrosshairPoint(), CVXView::kCrosshairOutside);
    // Just outside with an arm reaching in: the grown clip draws it and the square test erases it.
    job.SetCurrentLocation(CVXPoint{5'020'000, 2'000'000});
    view->DrawCrosshair(client, true);
    // 5.02 mm falls on pixel 40, one past the last column, 39; the point is kept although it lies
    // outside.
    EXPECT_EQ(view->CrosshairPoint(), QPoint(40, 20));
    view->EraseCrosshair();
    EXPECT_EQ(view->CrosshairPoint(), CVXView::kCrosshairErased);
}

TEST_F(ViewModes, SmallerCrosshairLeavesNoTraceOfTheLargerOne)
{
    Show();
    g_nCrosshairSize = 60;
    // Detached, so that no stray pointer move takes it along.
    g_bCarryCrosshair = false;
    doc.GetJob().SetCurrentLocation(CVXPoint{3'000'000, 2'500'000});
    doc.UpdateAllViews(nullptr, VIEWHINT_LOCATION_CHANGED);
    ASSERT_EQ(view->CrosshairPoint(), QPoint(20, 15));
    const QImage big = Shown();
    const QRgb background = big.pixel(35, 5);
    // At size 60 the arms reach the left and the top edge from the centre of the view. At size 10
    // these two pixels must be background again, while (12, 15), nearer the centre, is still on an
    // arm.
    EXPECT_NE(big.pixel(0, 15), background);
    EXPECT_NE(big.pixel(20, 0), background);
    g_nCrosshairSize = 10;
    // The hint carries the previous size, 60, because the global already holds the new one and the
    // old arms have to be cleared too.
    doc.UpdateAllViews(nullptr, VIEWHINT_CROSSHAIR_SIZE, 60);
    const QImage small = Shown();
    EXPECT_EQ(small.pixel(0, 15), background);
    EXPECT_EQ(small.pixel(20, 0), background);
    EXPECT_NE(small.pixel(12, 15), background);
    // The crosshair is never part of the back buffer.
    EXPECT_EQ(*view->BackBuffer().PixelAddress(12, 15), *view->BackBuffer().PixelAddress(35, 5));
}

// Zoomed in, and fitted to a board of two pads far apart (a redraw of the fitted board walks only
// the objects that reach the changed rectangle).
TEST_F(ViewModes, MarkingRedrawsOnlyItsRectangleAndMatchesAWholeDraw)
{
    Show();
    // Compares the back buffer after the click's partial redraw with the one after a whole redraw,
    // and requires exactly one draw for the click. A mark that reached outside the redrawn
    // rectangle would show up as a differing row.
    const auto clickAndCompare = [&](QPoint at) {
        const int draws = view->DrawCount();
        const int64_t marked = Marked();
        Click(at);
        Settle();
        ASSERT_EQ(Marked(), marked + 1);
        EXPECT_EQ(view->DrawCount(), draws + 1);
        const IndexedPixels part = view->BackBuffer();
        std::vector<uint8_t> partial;
        for (int y = 0; y < kH; ++y)
            partial.insert(partial.end(), part.Row(y), part.Row(y) + kW);
        view->Redraw();
        ASSERT_TRUE(view->DrawNow());
        const IndexedPixels whole = view->BackBuffer();
        for (int y = 0; y < kH; ++y)
            EXPECT_TRUE(std::equal(whole.Row(y), whole.Row(y) + kW, partial.begin() + y * kW)) << "row " << y;
    };
    {
        SCOPED_TRACE("zoomed");
        clickAndCompare(kPad);
    }
    SCOPED_TRACE("fitted");
    Import(Pad(8, 6));
    view->OnZoomExtents();
    Settle();
    ASSERT_TRUE(view->Mapping().FitToBoard());
    view->Redraw();
    ASSERT_TRUE(view->DrawNow());
    clickAndCompare(view->WorldToDevicePoint(CVXPoint{8'000'000, 6'000'000}));
}

// A partial redraw brings only its own rectangle to the screen: what the back buffer holds
// elsewhere does not replace the picture shown.
TEST_F(ViewModes, PartialRedrawShowsOnlyItsRectangle)
{
    Show();
    g_bCarryCrosshair = false;
    const QImage before = Shown();
    const IndexedPixels back = view->BackBuffer();
    ASSERT_FALSE(back.IsNull());
    *back.PixelAddress(35, 5) = uint8_t(*back.PixelAddress(35, 5) ^ 0x0F);
    // The rectangle surrounds the pad and leaves out (35, 5), where the back buffer now differs
    // from the screen.
    view->RedrawRect(QRect(8, 18, 5, 5));
    ASSERT_TRUE(view->DrawNow());
    const QImage after = Shown();
    EXPECT_EQ(after.pixel(35, 5), before.pixel(35, 5));
}

} // namespace
