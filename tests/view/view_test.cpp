// The view on a document: a workfile opened through the document manager is drawn fitted into
// the back buffer and shown on the screen; zoom and hints move the mapping.

#include "hintrecorders.h"
#include "view/vxview.h"

#include "render/vxcolor.h"

#include "demojob.h"

#include "foundation/vxsettings.h"
#include "vx/mdichildwnd.h"

#include "document/autosave.h"
#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "document/lumoradocmanager.h"

#include "vx/accelerator.h"
#include "vx/recentfilelist.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxip/vxinputs.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace {

// Application services whose answers a test controls: halt decides what CheckHalt returns,
// progressCount tells how often a progress began, and progressWindow, when set, is shown and
// hidden with the progress. Both progress overrides call the base class first, so its own handling
// still takes place.
class HaltingServices : public VXDefaultAppServices {
public:
    // Events are processed only when a progress window is set. In that one setup a resize caused
    // by showing the window can reach the view while the caller of CheckHalt is still at work; in
    // the other tests no events run in here.
    bool CheckHalt() override
    {
        // The status bar's halt check lets events through.
        if (progressWindow)
            QApplication::processEvents();
        return halt;
    }
    void BeginProgress(const QString& text, bool cancelable) override
    {
        VXDefaultAppServices::BeginProgress(text, cancelable);
        ++progressCount;
        if (progressWindow)
            progressWindow->show();
    }
    void EndProgress() override
    {
        VXDefaultAppServices::EndProgress();
        if (progressWindow)
            progressWindow->hide();
    }
    bool halt = false;
    // Shown while a progress runs, as the main window's progress window in its status bar.
    QWidget* progressWindow = nullptr;
    // Counts begun progresses and is never reset, so tests compare it with a value read earlier.
    int progressCount = 0;
};

// Sets up a document manager with one view template, and installs the process-wide services and
// recovery folder for the length of a test. The order of the members matters: they are destroyed
// in reverse, so the manager goes before the recent list, the services, the area and the temporary
// folder.
class ViewFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        VXSetProcessAppServices(&services);
        // Recovery files go into the temporary folder, which is removed with the fixture.
        VXSetAutoRecoverFolder(dir.filePath("AutoRecover"));
        // The lambda makes the view for a document that is opened. The fixture keeps the returned
        // template as a plain pointer and does not delete it.
        tmpl = AddViewTemplate(manager, area, recent, [] { return new CVXView; });
    }
    // Documents are closed, and their deferred deletes run, while the services and the recovery
    // folder are still installed. Only then are the globals reset, because services is a member
    // that dies with the fixture.
    void TearDown() override
    {
        manager.CloseAllDocuments(false);
        vx::test::ProcessDeferredDeletes();
        VXSetAutoRecoverFolder(QString());
        VXSetProcessAppServices(nullptr);
    }

    // A workfile of the gerber files imported, one layer each.
    QString WriteJob(const QStringList& gerbers, const QString& name = QStringLiteral("job.vwk"))
    {
        // A local document, separate from the manager, is filled and saved, so writing a job opens
        // no view. Each call with the same name writes to the same path; a test that needs two
        // workfiles at once must pass two names.
        CLumoraDoc doc;
        for (const QString& g : gerbers) {
            CVXImportListNode node(&doc.GetJob(), QStringLiteral(LUMORA_TEST_DATA "/gerber/") + g);
            EXPECT_TRUE(node.Recognize()) << g.toStdString();
            EXPECT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1) << g.toStdString();
        }
        doc.GetJob().UpdateLastUsed();
        const QString path = dir.filePath(name);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }

    // Looks the view up afresh on each call: first document of the template, then its first view.
    // Returns null when no document is open, it has no view, or the view is of another class. With
    // two windows open it still gives the first.
    CVXView* View() const
    {
        auto* doc = dynamic_cast<CLumoraDoc*>(tmpl->GetFirstDocument());
        return doc && !doc->Views().isEmpty() ? dynamic_cast<CVXView*>(doc->Views().front()) : nullptr;
    }

    // Lets the deferred draws run.
    static void Settle()
    {
        // Several rounds, because handling one event can post another. The fixed count means that
        // a view that keeps posting draws cannot hang the test.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    // Built from resources, so it must be declared after it.
    vx::test::ScopedResources scope{resources};
    vx::test::TempProfile profile;
    QTemporaryDir dir;
    QMdiArea area;
    HaltingServices services;
    vx::RecentFileList recent{4};
    CLumoraDocManager manager;
    VXSingleDocTemplate* tmpl = nullptr;
};

// Pixels of the image that differ from its top-left corner (the background), inside rect;
// pixels of the colour `other` do not count.
int DrawnPixels(const QImage& image, const QRect& rect, std::optional<QRgb> other = {})
{
    // The count is right only if pixel (0, 0) is left undrawn. A picture that covers its corner
    // would turn the meaning round.
    const QRgb background = image.pixel(0, 0);
    int n = 0;
    // QRect's bottom and right are inclusive, hence <=. For a rectangle of height 0, bottom is top
    // - 1, so the loop does not run and the count is 0. An empty `other` compares unequal to every
    // colour and so excludes none.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += image.pixel(x, y) != background && image.pixel(x, y) != other;
    return n;
}

// The screen colour of a colour index.
QRgb IndexColour(int index)
{
    // The alpha byte is set to opaque so that the value can compare equal to what QImage::pixel
    // returns for an opaque picture.
    return CVXColor(COLORREF(0)).ToRgbTable()[size_t(index)] | 0xFF000000u;
}

// Checks the path from file to screen: the opened job is fitted by the mapping, drawn once events
// run, and found again in a grab of the viewport.
TEST_F(ViewFixture, OpenedWorkfileIsDrawnFittedAndShown)
{
    const QString path = WriteJob({"example_flash_circle.gbr", "example_flash_rectangle.gbr"});
    ASSERT_TRUE(manager.OpenDocumentFile(path));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    ASSERT_GT(view->DrawCount(), 0);
    CVXRect board;
    ASSERT_TRUE(view->GetJob()->GetVisibleExtents(&board, 1));
    const CVXViewMapping& m = view->Mapping();
    EXPECT_TRUE(m.FitToBoard());
    EXPECT_EQ(m.ClientSize(), view->viewport()->size());
    // Fitted: the board's corners land inside the client, one axis 5 pixels from its edges.
    const QPointF a = m.WorldToDevice(QPointF(board.left, board.bottom));
    // World y rises while device y falls, and a CVXRect holds the higher y in bottom. So (left,
    // bottom) is the upper left corner on the screen and (right, top) the lower right.
    const QPointF b = m.WorldToDevice(QPointF(board.right, board.top));
    const QSize client = m.ClientSize();
    // Only the axis that limits the scale touches the 5 pixel margin; the other may have more
    // room, depending on the proportions of board and client. Half a pixel is allowed for
    // rounding.
    EXPECT_TRUE(std::abs(a.x() - 5) < 0.5 || std::abs(a.y() - 5) < 0.5) << a.x() << "," << a.y();
    // The same margin on the far side: 5 pixels less the half pixel of tolerance.
    EXPECT_LE(b.x(), client.width() - 4.5);
    EXPECT_LE(b.y(), client.height() - 4.5);

    // Widened to whole pixels, then cut to the client so that DrawnPixels never reads outside the
    // image.
    const QRect boardRect = QRectF(a, b).toAlignedRect().intersected(QRect(QPoint(0, 0), client));
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_GT(DrawnPixels(shown, boardRect), 50);
    // Nothing is drawn off the board but the frame of the bed (index 8), where the view reaches past it.
    EXPECT_EQ(DrawnPixels(shown, QRect(0, 0, client.width(), std::max(0, int(a.y()) - 2)), IndexColour(8)), 0);
}

TEST_F(ViewFixture, ZoomPreviousAndHintsMoveTheMapping)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    const double fitted = view->Mapping().Scale();
    // Asks for the command's state through the view, as a menu would, so the test sees whether
    // there is a zoom to go back to.
    const auto previousEnabled = [view] {
        vx::CmdUI ui(ID_VIEW_ZOOM_PREVIOUS);
        ui.DoUpdate(view, false);
        return ui.Enabled();
    };
    EXPECT_FALSE(previousEnabled());

    view->OnCmdMsg(ID_VIEW_ZOOM_OUT, 0);
    // One step out halves the scale and ends the fit. The previous view then becomes available and
    // brings the fitted scale back, which is why the zoom in below gives 2 * fitted and not
    // fitted.
    EXPECT_DOUBLE_EQ(view->Mapping().Scale(), fitted / 2);
    EXPECT_FALSE(view->Mapping().FitToBoard());
    EXPECT_TRUE(previousEnabled());
    view->OnCmdMsg(ID_VIEW_ZOOM_PREVIOUS, 0);
    EXPECT_DOUBLE_EQ(view->Mapping().Scale(), fitted);
    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    EXPECT_DOUBLE_EQ(view->Mapping().Scale(), 2 * fitted);
    // Zoomed in, the view scrolls.
    EXPECT_FALSE(view->GetTotalSize().isEmpty());

    // Hints are handed straight to OnUpdate with no sender. Their effect on the mapping is there
    // at once; only the drawing waits for the event loop.
    view->OnUpdate(nullptr, VIEWHINT_CENTER_ON_POINT, CVXPoint{1, 2});
    EXPECT_EQ(view->Mapping().Centre(), QPointF(1, 2));
    // A loaded document drops the zoom and the moved centre and fits the board again.
    view->OnUpdate(nullptr, VIEWHINT_DOCUMENT_LOADED, {});
    EXPECT_TRUE(view->Mapping().FitToBoard());
    EXPECT_DOUBLE_EQ(view->Mapping().Scale(), fitted);
    Settle();
    EXPECT_FALSE(view->IsDrawing());
}

TEST_F(ViewFixture, DemoBoardOpensDrawnOnEveryLayer)
{
    // The demo is loaded into the job of a new, empty document. No workfile is opened, so the test
    // calls AfterLoad itself once the layers are in.
    manager.OnFileNew();
    auto* doc = dynamic_cast<CLumoraDoc*>(tmpl->GetFirstDocument());
    ASSERT_TRUE(doc);
    // An empty text means success. Comparing std::strings makes a failure print the message.
    EXPECT_EQ(VXLoadDemoJob(doc->GetJob(), QStringLiteral(LUMORA_DEMO_DIR)).toStdString(), "");
    doc->AfterLoad();
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    ASSERT_GT(view->DrawCount(), 0);
    int layers = 0;
    // HasObjects adds 1 or 0, so the sum is the number of layers that hold something among indexes
    // 0 to 255.
    for (int i = 0; i < 256; ++i)
        layers += view->GetJob()->GetNthDataLayer(i)->HasObjects();
    EXPECT_EQ(layers, 4); // copper, mask, legend and holes; README and LICENSE are no layers
    // A real board covers much of the fitted view, in several layer colours.
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_GT(DrawnPixels(shown, shown.rect()), shown.width() * shown.height() / 10);
    QSet<QRgb> colours;
    // Every third pixel in both directions is enough to meet the layer colours. The background is
    // counted too, so at least 4 colours means at least three besides it.
    for (int y = 0; y < shown.height(); y += 3)
        for (int x = 0; x < shown.width(); x += 3)
            colours.insert(shown.pixel(x, y));
    EXPECT_GE(colours.size(), 4);
}

// The view is zoomed before the second file is opened, so a view that merely kept its mapping
// would fail the check for a fitted one.
TEST_F(ViewFixture, FileOpenRefitsAZoomedViewToTheNewJob)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"}, "a.vwk")));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    Settle();
    const int draws = view->DrawCount();
    const QString other = WriteJob({"example_flash_rectangle.gbr"}, "b.vwk");
    // The answer must be in place before OnFileOpen, which asks for the file name while it runs.
    vx::test::ScriptedUiSeam().AnswerFileDialog({true, {other}, 0});
    manager.OnFileOpen();
    Settle();
    ASSERT_EQ(View(), view); // the one document and its view are reused
    EXPECT_EQ(view->GetDocument()->GetPathName(), other);
    EXPECT_TRUE(view->Mapping().FitToBoard());
    CVXRect board;
    ASSERT_TRUE(view->GetJob()->GetVisibleExtents(&board, 1));
    // The expected scale comes from a second mapping with the same client size, fitted to the new
    // board, so no scale has to be written into the test.
    CVXViewMapping expected;
    expected.SetClientSize(view->viewport()->size());
    ASSERT_TRUE(expected.Fit(board));
    EXPECT_DOUBLE_EQ(view->Mapping().Scale(), expected.Scale());
    EXPECT_GT(view->DrawCount(), draws);
}

TEST_F(ViewFixture, RedrawRequestsBeforeTheDrawRunMakeOneDraw)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    const int draws = view->DrawCount();
    // Three requests without an event round in between. The counter must stand still until Settle
    // and then rise by 1, not by 3.
    for (int i = 0; i < 3; ++i)
        view->OnUpdate(nullptr, VIEWHINT_REDRAW, {});
    EXPECT_EQ(view->DrawCount(), draws); // nothing is drawn inside the hint
    Settle();
    EXPECT_EQ(view->DrawCount(), draws + 1);
}

TEST_F(ViewFixture, WheelZoomsByWholeNotches)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    struct Case {
        int delta;
        Qt::KeyboardModifiers modifiers;
        double factor;
    };
    // The factor is 2 to the number of whole notches of 120: one gives 2, two backwards give 1/4,
    // and 60 is half a notch and changes nothing. With Shift a notch counts half, so 120 gives the
    // square root of 2.
    const Case cases[] = {
        {120, Qt::NoModifier, 2.0},          {-240, Qt::NoModifier, 0.25}, {60, Qt::NoModifier, 1.0},
        {0, Qt::NoModifier, 1.0},            {120, Qt::ShiftModifier, 1.414213562},
    };
    for (const Case& c : cases) {
        // Fits again before each case, so the factors do not multiply up from one case to the
        // next.
        view->OnCmdMsg(ID_VIEW_ZOOM_EXTENTS, 0);
        const double fitted = view->Mapping().Scale();
        const QPointF centre(view->viewport()->rect().center());
        QWheelEvent wheel(centre, view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          c.modifiers, Qt::NoScrollPhase, false);
        // sendEvent returns after the event is handled, so the new scale can be read without
        // waiting for the draw.
        QApplication::sendEvent(view->viewport(), &wheel);
        EXPECT_NEAR(view->Mapping().Scale() / fitted, c.factor, 1e-9) << c.delta;
    }
}

TEST_F(ViewFixture, AutoMaximizeOpensTheViewMaximised)
{
    for (const bool on : {false, true}) {
        SaveAutoMaximize(on);
        // Without the close, View() would go on finding the first document, whose window was
        // opened under the earlier setting. On the first pass there is nothing to close.
        manager.CloseAllDocuments(false);
        vx::test::ProcessDeferredDeletes();
        ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
        CVXView* view = View();
        ASSERT_TRUE(view && view->GetParentFrame());
        Settle();
        EXPECT_EQ(view->GetParentFrame()->isMaximized(), on);
    }
}

TEST_F(ViewFixture, SuspendedDrawingKeepsTheShownPicture)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    const int draws = view->DrawCount();
    const QImage before = view->viewport()->grab().toImage();
    // This flag lives outside the fixture and outlasts the test. It has to be cleared below, or
    // later tests would get no draws.
    VXViewInfo().drawingSuspended = true;
    view->OnCmdMsg(ID_VIEW_ZOOM_OUT, 0);
    Settle();
    VXViewInfo().drawingSuspended = false;
    EXPECT_EQ(view->DrawCount(), draws);
    // The zoom changed the mapping, yet the pixels on the screen are the same as before, because
    // the back buffer was not drawn again.
    EXPECT_EQ(view->viewport()->grab().toImage(), before);
    // With drawing allowed again, one request gives exactly one draw.
    view->OnUpdate(nullptr, VIEWHINT_REDRAW, {});
    Settle();
    EXPECT_EQ(view->DrawCount(), draws + 1);
}

TEST_F(ViewFixture, HaltStopsTheDrawAndTheNextRequestDrawsAgain)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr", "example_flash_rectangle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    const int draws = view->DrawCount();
    // A draw that is stopped does not count as drawn, and it must not leave the view in the
    // drawing state. The request after the halt is lifted then adds exactly 1, so the stopped draw
    // is not made up for as well.
    services.halt = true;
    view->OnUpdate(nullptr, VIEWHINT_REPAINT, {});
    Settle();
    EXPECT_EQ(view->DrawCount(), draws);
    EXPECT_FALSE(view->IsDrawing());
    services.halt = false;
    view->OnUpdate(nullptr, VIEWHINT_REPAINT, {});
    Settle();
    EXPECT_EQ(view->DrawCount(), draws + 1);
}

TEST_F(ViewFixture, ScrollBarsMoveTheZoomedView)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    // Two steps in give four times the fitted scale, so that both bars have a range. The asserts
    // below check that there is room for steps of 20 and 10 pixels.
    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    Settle();
    const QPointF centre = view->Mapping().Centre();
    const double scale = view->Mapping().Scale();
    ASSERT_GT(view->horizontalScrollBar()->maximum(), 20);
    ASSERT_GT(view->verticalScrollBar()->maximum(), 20);
    const int draws = view->DrawCount();
    view->OnScrollBy(QSize(20, 10));
    Settle();
    // Right and down on the screen: x grows, y falls in the world.
    EXPECT_NEAR(view->Mapping().Centre().x(), centre.x() + 20 / scale, 1 / scale);
    // Pixels become world units by dividing by the scale, so the tolerance 1 / scale is one pixel.
    EXPECT_NEAR(view->Mapping().Centre().y(), centre.y() - 10 / scale, 1 / scale);
    EXPECT_EQ(view->Mapping().Scale(), scale);
    EXPECT_GT(view->DrawCount(), draws);
}

// Needs no fixture: VXPanDirection turns a command into a direction for x and y, and VXPanRect
// moves a rectangle that way, with up as positive y.
TEST(ViewPan, CommandsMoveNineTenthsOfAScreenAndSaturate)
{
    struct Case {
        uint32_t id;
        CVXRect visible, moved;
    };
    // A step is nine tenths of the size, cut to an integer: 1000 gives 900, and 1001 gives 900
    // rather than 900.9, so the right edge 1001 moves to 101. Near the integer limits each edge
    // stops on its own. In the last case the left edge stays at the minimum while the right moves
    // by 90, leaving a width of 10 out of 100.
    const Case cases[] = {
        {ID_PAN_UP, {0, 0, 1000, 500}, {0, 450, 1000, 950}},
        {ID_SCROLL_DOWN, {0, 0, 1000, 500}, {0, -450, 1000, 50}},
        {ID_PAN_DOWN_LEFT, {0, 0, 1001, 501}, {-900, -450, 101, 51}}, // truncated steps
        {ID_SCROLL_RIGHT, {0, 0, 1000, 500}, {900, 0, 1900, 500}},
        {ID_PAN_UP_RIGHT, {kVXIntMax - 100, 0, kVXIntMax, 100}, {kVXIntMax - 10, 90, kVXIntMax, 190}},
        {ID_PAN_LEFT, {kVXIntMin, 0, kVXIntMin + 100, 10}, {kVXIntMin, 0, kVXIntMin + 10, 10}},
    };
    for (const Case& c : cases) {
        int dx = 0, dy = 0;
        ASSERT_TRUE(VXPanDirection(c.id, &dx, &dy)) << c.id;
        const CVXRect r = VXPanRect(c.visible, dx, dy);
        EXPECT_EQ(r.left, c.moved.left) << c.id;
        EXPECT_EQ(r.top, c.moved.top) << c.id;
        EXPECT_EQ(r.right, c.moved.right) << c.id;
        EXPECT_EQ(r.bottom, c.moved.bottom) << c.id;
    }
    int dx = 0, dy = 0;
    // A command that is no pan is refused, which lets a caller pass it on to other handlers.
    EXPECT_FALSE(VXPanDirection(ID_VIEW_ZOOM_IN, &dx, &dy));
}

TEST_F(ViewFixture, PanCommandShowsTheNextScreen)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    const CVXRect before = view->Mapping().VisibleRect();
    const double scale = view->Mapping().Scale();
    EXPECT_TRUE(view->OnCmdMsg(ID_PAN_RIGHT, 0));
    const CVXRect after = view->Mapping().VisibleRect();
    // The visible rectangle is in whole world units, so rounding of both edges is allowed for with
    // 2.
    EXPECT_NEAR(after.left - before.left, 0.9 * before.Width(), 2);
    EXPECT_NEAR(after.top, before.top, 2);
    EXPECT_EQ(view->Mapping().Scale(), scale);
    EXPECT_FALSE(view->Mapping().FitToBoard());
    // Off the board, the scroll bars reach back to it.
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ViewFixture, BarArrowsMovePastTheEndsByATwentieth)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    // Fitted, the bars would have no useful range; zooming in gives them a start and an end to
    // stand at.
    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    Settle();
    QScrollBar* h = view->horizontalScrollBar();
    QScrollBar* v = view->verticalScrollBar();
    struct Case {
        QScrollBar* bar;
        bool atStart;
        QAbstractSlider::SliderAction action;
        // The vertical signs are opposite to the bar's: the up arrow lowers the bar's value but
        // moves the view to a higher world y.
        int dx, dy; // twentieths of the visible size, world axes
    };
    const Case cases[] = {
        {h, true, QAbstractSlider::SliderSingleStepSub, -1, 0},
        {h, false, QAbstractSlider::SliderSingleStepAdd, 1, 0},
        {v, true, QAbstractSlider::SliderSingleStepSub, 0, 1},
        {v, false, QAbstractSlider::SliderSingleStepAdd, 0, -1},
    };
    for (const Case& c : cases) {
        // Puts the bar at the end its arrow points to, so its value cannot go further. Any
        // movement measured below therefore comes from the view going past the end.
        c.bar->setValue(c.atStart ? c.bar->minimum() : c.bar->maximum());
        const CVXRect before = view->Mapping().VisibleRect();
        c.bar->triggerAction(c.action);
        const CVXRect after = view->Mapping().VisibleRect();
        // The division is in integers, as the rectangle is; the tolerance of 2 covers the
        // rounding.
        EXPECT_NEAR(after.left - before.left, c.dx * (before.Width() / 20), 2);
        EXPECT_NEAR(after.top - before.top, c.dy * (before.Height() / 20), 2);
    }
    // An arrow that reaches the end scrolls by the bar's step as usual.
    h->setSingleStep(1);
    // One short of the end with a step of 1, so the arrow lands exactly on the maximum. The view
    // then moves by one pixel, 1 / scale in world units, and not by a twentieth.
    h->setValue(h->maximum() - 1);
    const QPointF centre = view->Mapping().Centre();
    h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(h->value(), h->maximum());
    EXPECT_NEAR(view->Mapping().Centre().x() - centre.x(), 1 / view->Mapping().Scale(), 1e-6 / view->Mapping().Scale());
}

TEST_F(ViewFixture, RedrawCurrentWindowDrawsAgainAndKeepsTheView)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    // Run once fitted and once zoomed, since a redraw that fitted the view again would go
    // unnoticed in the fitted case.
    for (const bool zoomed : {false, true}) {
        if (zoomed) {
            view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
            Settle();
        }
        const CVXViewMapping::State state = view->Mapping().GetState();
        const int draws = view->DrawCount();
        EXPECT_TRUE(view->OnCmdMsg(ID_VIEW_REDRAW_WINDOW, 0));
        Settle();
        EXPECT_EQ(view->DrawCount(), draws + 1);
        EXPECT_EQ(view->Mapping().GetState(), state);
    }
}

// A mode that takes the wheel and records the commands it is handed.
class RecordingMode : public CVXViewMode {
public:
    using CVXViewMode::CVXViewMode;
    void OnMouseMove(unsigned, QPoint, bool) override {}
    void OnLButtonDown(unsigned, QPoint) override {}
    void OnLButtonUp(unsigned, QPoint) override {}
    void OnLButtonDblClk(unsigned, QPoint) override {}
    void OnRButtonDown(unsigned, QPoint) override {}
    void OnRButtonUp(unsigned, QPoint) override {}
    void OnRButtonDblClk(unsigned, QPoint) override {}
    void OnMButtonDown(unsigned, QPoint) override {}
    void OnMButtonUp(unsigned, QPoint) override {}
    void OnMButtonDblClk(unsigned, QPoint) override {}
    // The wheel is recorded whether or not it is taken. The return value tells the view if it may
    // still zoom.
    bool OnMouseWheel(unsigned flags, int delta, QPoint) override
    {
        wheels.emplace_back(flags, delta);
        return takesWheel;
    }
    // Takes every command, so none handed to the mode goes on to other handlers.
    bool OnModeCommand(uint32_t id) override
    {
        commands.push_back(id);
        return true;
    }
    bool OnMouseHover(QPoint) override { return false; }
    bool Activate() override { return true; }
    void Deactivate() override {}
    bool takesWheel = true;
    std::vector<std::pair<unsigned, int>> wheels;
    std::vector<uint32_t> commands;
};

// The wheel and the Enter keys (table 242, through the key walk) go to the mode first; the view
// zooms only when the mode leaves the wheel.
TEST_F(ViewFixture, WheelAndEnterKeysGoToTheModeFirst)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    RecordingMode mode(view);
    // The view's own mode is remembered because the recording mode is a local of this test, while
    // the view lives on until TearDown.
    CVXViewMode* kept = view->GetMode();
    view->SetModeObject(&mode);
    const double fitted = view->Mapping().Scale();
    const QPointF centre(view->viewport()->rect().center());
    const auto wheel = [&] {
        QWheelEvent e(centre, view->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    };
    wheel();
    ASSERT_EQ(mode.wheels.size(), 1u);
    EXPECT_EQ(mode.wheels[0], std::make_pair(MK_SHIFT, 120));
    EXPECT_EQ(view->Mapping().Scale(), fitted);
    // The mode now declines the wheel, so the view zooms by its Shift step, the square root of 2,
    // although the mode was asked first.
    mode.takesWheel = false;
    wheel();
    EXPECT_NEAR(view->Mapping().Scale() / fitted, 1.414213562, 1e-9);

    const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    const QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    // Keys go through PreTranslateKey, which returns true only if the key was turned into a
    // command. The letter is not, so it stays free for normal key handling.
    EXPECT_TRUE(vx::PreTranslateKey(view->viewport(), enter));
    EXPECT_TRUE(vx::PreTranslateKey(view->viewport(), shiftEnter));
    EXPECT_FALSE(vx::PreTranslateKey(view->viewport(), letter));
    Settle();
    // Enter and Shift+Enter arrive as two different commands in the order they were pressed, and
    // the letter adds none.
    EXPECT_EQ(mode.commands, (std::vector<uint32_t>{33436, 33437}));
    // Must come before the end of the test, or the view would be left pointing at a destroyed
    // mode.
    view->SetModeObject(kept);
}

// Zoom to Window: a second window on the job shows the band; a band without area opens none.
TEST_F(ViewFixture, ZoomToWindowOpensASecondWindowOnTheBand)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    auto* doc = dynamic_cast<CLumoraDoc*>(tmpl->GetFirstDocument());
    ASSERT_TRUE(doc);
    // Left and right are both 40, so the band has no width: the call returns false and the
    // document keeps its one view.
    EXPECT_FALSE(view->OpenViewOnDeviceRect(CVXRect(40, 30, 40, 90)));
    EXPECT_EQ(doc->Views().size(), 1);
    const CVXRect band(40, 30, 120, 90);
    CVXRect world;
    // The expected world rectangle is taken through the first view's mapping before the second
    // window opens.
    ASSERT_TRUE(view->DeviceRectToWorld(band, &world));
    ASSERT_TRUE(view->OpenViewOnDeviceRect(band));
    ASSERT_EQ(doc->Views().size(), 2);
    // The new view is added at the end of the list; View() would still return the first.
    auto* second = dynamic_cast<CVXView*>(doc->Views().back());
    ASSERT_TRUE(second && second != view);
    Settle();
    EXPECT_FALSE(second->Mapping().FitToBoard());
    // The new window is zoomed to the band's world rectangle, about its centre.
    EXPECT_NEAR(second->Mapping().Centre().x(), (double(world.left) + world.right) / 2, 2);
    EXPECT_NEAR(second->Mapping().Centre().y(), (double(world.top) + world.bottom) / 2, 2);
    EXPECT_LT(second->Mapping().VisibleRect().Width(), view->Mapping().VisibleRect().Width() / 2);
}

} // namespace

TEST_F(ViewFixture, MovingOrSizingTheFrameDrawsOnceAtItsEnd)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    ASSERT_FALSE(area.subWindowList().isEmpty());
    QWidget* frame = area.subWindowList().front();
    const QSize before = view->Mapping().ClientSize();
    const int draws = view->DrawCount();

    // Until EndLiveResize the view keeps its old client size and picture, even though events are
    // processed between the two size changes.
    view->BeginLiveResize();
    frame->resize(frame->size() + QSize(60, 40));
    Settle();
    frame->resize(frame->size() + QSize(20, 10));
    Settle();
    EXPECT_EQ(view->DrawCount(), draws);
    EXPECT_EQ(view->Mapping().ClientSize(), before);

    // Both size changes are caught up in one draw at the final size, and the view stays fitted
    // because it was fitted before.
    view->EndLiveResize();
    Settle();
    EXPECT_EQ(view->DrawCount(), draws + 1);
    EXPECT_EQ(view->Mapping().ClientSize(), view->viewport()->size());
    EXPECT_TRUE(view->Mapping().FitToBoard());

    // A move that changed no size draws nothing.
    view->BeginLiveResize();
    view->EndLiveResize();
    Settle();
    EXPECT_EQ(view->DrawCount(), draws + 1);
}

// The main window's status bar grows while its progress window shows, so a maximised document
// window is made smaller by its own draw and larger again when the draw ends. Each change of the
// frame draws the job once, and then the view rests.
TEST_F(ViewFixture, MaximiseRestoreAndResizeDrawOnceAndThenRest)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes the window the parent of the area, so the area gives up 5 pixels of height
    // whenever the progress strip below it shows.
    layout->addWidget(&area);
    auto* progress = new QWidget;
    progress->setFixedHeight(5);
    progress->hide();
    layout->addWidget(progress);
    // The workspace is the fixture's: it leaves the window before the window goes.
    struct Unparent {
        QWidget& widget;
        // Locals are destroyed in reverse, so this runs before the window goes. Otherwise the
        // window would delete its child, and the area is a fixture member that was not made with
        // new.
        ~Unparent() { widget.setParent(nullptr); }
    } unparent{area};
    window.resize(640, 480);
    window.show();
    services.progressWindow = progress;
    SaveAutoMaximize(false); // the window opens in its normal size
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view && view->GetParentFrame());
    vx::DocFrame* frame = view->GetParentFrame();
    // More rounds of the event loop than a view needs to settle; one that keeps drawing uses all.
    const auto rest = [] {
        for (int i = 0; i < 40; ++i)
            QApplication::processEvents();
    };
    rest();
    // The order counts: each step starts from the frame the one before left, so the restore has a
    // maximised frame to act on.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"maximise", [&] { frame->showMaximized(); }},
        {"restore", [&] { frame->showNormal(); }},
        {"resize", [&] { frame->resize(frame->size() + QSize(40, 30)); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        const int draws = view->DrawCount(), started = services.progressCount;
        step();
        rest();
        EXPECT_EQ(view->DrawCount() - draws, 1);
        // Two may begin where one draw is counted: showing the progress window can change the
        // view's size under a draw, which is then begun again.
        EXPECT_LE(services.progressCount - started, 2);
        // At rest: no draw starts any more, and the picture is the window's size.
        const int startedAtRest = services.progressCount;
        // A second full rest with no step before it; a view that redraws because of its own
        // progress window would raise the count here.
        rest();
        EXPECT_EQ(services.progressCount, startedAtRest);
        EXPECT_FALSE(view->IsDrawing());
        EXPECT_EQ(view->BackBuffer().width, view->viewport()->width());
        EXPECT_EQ(view->BackBuffer().height, view->viewport()->height());
    }
}

TEST_F(ViewFixture, MousePointAndCurrentLocationOnBothSides)
{
    ASSERT_TRUE(manager.OpenDocumentFile(WriteJob({"example_flash_circle.gbr"})));
    CVXView* view = View();
    ASSERT_TRUE(view);
    Settle();
    CVXPoint p;
    // No mouse event has reached the view yet, so there is no point to give.
    EXPECT_FALSE(view->GetMouseWorldPoint(&p));

    const QPointF device(100, 80);
    QMouseEvent move(QEvent::MouseMove, device, view->viewport()->mapToGlobal(device), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    ASSERT_TRUE(view->GetMouseWorldPoint(&p));
    // The mapping gives fractions while the point is in whole units, hence the tolerance of 1.
    const QPointF w = view->Mapping().DeviceToWorld(device);
    EXPECT_NEAR(p.x, w.x(), 1);
    EXPECT_NEAR(p.y, w.y(), 1);

    // From below the same pixel shows the point mirrored about the visible centre.
    view->ToggleBottomSideView();
    Settle();
    EXPECT_EQ(view->IsBottomSideView(), 1);
    CVXPoint q;
    // No new mouse event is sent: the remembered pixel is converted again for the side now shown.
    ASSERT_TRUE(view->GetMouseWorldPoint(&q));
    const CVXRect v = view->Mapping().VisibleRect();
    // Mirroring about the centre gives left + right - x: in a view from 0 to 1000, 200 becomes
    // 800. Doubles keep the sum from overflowing an int.
    EXPECT_NEAR(double(q.x), double(v.left) + double(v.right) - w.x(), 1);
    EXPECT_EQ(q.y, p.y);
    view->ToggleBottomSideView();
    Settle();

    // A location in view leaves the view where it is; one outside centres the view on it.
    const QPointF centre = view->Mapping().Centre();
    // p was taken from a pixel inside the view, so it is visible and the centre must not change.
    view->GetJob()->SetCurrentLocation(p);
    view->GoToCurrentLocation(false);
    Settle();
    EXPECT_EQ(view->Mapping().Centre(), centre);
    // Three widths beyond the right edge: with 0 to 1000 visible, x is 4000.
    const CVXPoint far{v.right + 3 * (v.right - v.left), v.top};
    view->GetJob()->SetCurrentLocation(far);
    view->GoToCurrentLocation(false);
    Settle();
    EXPECT_EQ(view->Mapping().Centre(), QPointF(far.x, far.y));
    EXPECT_FALSE(view->Mapping().FitToBoard());
}
