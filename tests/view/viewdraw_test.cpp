// The view's own drawing on exact small pictures: a view of 40 x 30 pixels shows the world from
// (1 mm, 1 mm) to (5 mm, 4 mm), one pixel 0.1 mm; pixel (c, r) covers x from 1 + c / 10 mm and
// the rows from 4 mm down.

#include "view/vxview.h"

#include "render/vxcolor.h"
#include "render/vxjobraster.h"
#include "render/vxviewcache.h"
#include "view/vxviewrepair.h"
#include "render/vxviewsurfmgr.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"
#include "vxgdi/indexedimage.h"
#include "vxip/vxinputs.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <functional>
#include <utility>

namespace {

constexpr int kW = 40, kH = 30;

// A round pad of 0.5 mm at (x, y) mm.
QByteArray Pad(double x, double y)
{
    return QByteArray("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\n") + "X" +
           QByteArray::number(qint64(x * 1e6)) + "Y" + QByteArray::number(qint64(y * 1e6)) + "D03*\nM02*\n";
}

// The status services of the test: the first halt check may run a step of the test.
class StepServices : public VXDefaultAppServices {
public:
    bool CheckHalt() override
    {
        if (onCheck)
            std::exchange(onCheck, nullptr)();
        return false;
    }
    std::function<void()> onCheck;
};

// Installed before the document, whose job keeps the services it was made with.
struct ServicesScope {
    explicit ServicesScope(IVXAppServices* s) : previous(VXSetProcessAppServices(s)) {}
    ~ServicesScope() { VXSetProcessAppServices(previous); }
    IVXAppServices* previous;
};

class ViewDraw : public testing::Test {
protected:
    void SetUp() override
    {
        VXViewInfo() = CVXViewInfo();
        FreeViewGlobals();
        doc.SetAutoDelete(false);
        view = std::make_unique<CVXView>();
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(kW, kH);
    }
    void TearDown() override
    {
        CVXView::SetPopupRunner(nullptr);
        doc.RemoveView(view.get());
        view.reset();
        FreeViewGlobals();
        VXViewInfo() = CVXViewInfo();
        g_nInteractionMode = 0;
        g_nSingleStepChoice = 2;
    }

    // Imports the text as a layer in colour index `colour`; its file, by which it is found later
    // (layers move between slots when others are imported).
    QString Import(const QByteArray& text, int colour)
    {
        const QString path = dir.filePath(QStringLiteral("f%1.gbr").arg(files++));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        CVXImportListNode node(&doc.GetJob(), path);
        EXPECT_TRUE(node.Recognize());
        EXPECT_EQ(node.ImportLyrTypeFile(IMPDEST_UNASSIGNED, 0), 1);
        doc.GetJob().UpdateLastUsed();
        if (CVXDataLayer* l = Layer(path)) {
            l->SetPointColor(0x100 + colour);
            l->SetLineColor(0x100 + colour);
        }
        return path;
    }
    int Slot(const QString& path)
    {
        for (int i = 0; i < kVXDataLayerSlots; ++i) {
            CVXDataLayer* l = doc.GetJob().GetNthDataLayer(i);
            if (l->HasObjects() && l->GetSourceFileName() == path)
                return i;
        }
        ADD_FAILURE() << "no layer of " << path.toStdString();
        return -1;
    }
    CVXDataLayer* Layer(const QString& path) { return doc.GetJob().GetNthDataLayer(Slot(path)); }

    // Shows the view on the document, zoomed to the test's world window, and draws it.
    void Show()
    {
        doc.AddView(view.get());
        view->show();
        view->OnInitialUpdate();
        view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, CVXRect(1'000'000, 1'000'000, 5'000'000, 4'000'000));
        ASSERT_TRUE(view->DrawNow());
        ASSERT_EQ(view->viewport()->size(), QSize(kW, kH));
    }
    // The view gets the keyboard focus, which hints for one window ask for.
    void Focus()
    {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(view.get(), &in);
        ASSERT_EQ(g_pFocusedView, view.get());
    }

    uint8_t At(int x, int y) const { return *view->BackBuffer().PixelAddress(x, y); }
    int Count(uint8_t v) const
    {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                n += At(x, y) == v;
        return n;
    }

    QTemporaryDir dir;
    int files = 0;
    StepServices services;
    ServicesScope scope{&services};
    CLumoraDoc doc;
    std::unique_ptr<CVXView> view;
};

TEST_F(ViewDraw, BackBufferHoldsTheRasterOfTheSameMapping)
{
    Import(Pad(2, 2), 2);
    Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD11C,0.2*%\nD11*\nX1500000Y3500000D02*\nX4500000Y2500000D01*\nM02*\n", 3);
    Show();
    IndexedImage raster(kW, kH);
    ASSERT_TRUE(VXDrawJobRaster(doc.GetJob(), raster, view->Mapping().RasterMapping()));
    const IndexedPixels back = view->BackBuffer();
    ASSERT_EQ(back.width, kW);
    for (int y = 0; y < kH; ++y) {
        std::string a, b;
        for (int x = 0; x < kW; ++x) {
            a += char('0' + back.Row(y)[x]);
            b += char('0' + raster.Row(y)[x]);
        }
        EXPECT_EQ(a, b) << "row " << y;
    }
    EXPECT_EQ(At(10, 20), 2); // the pad's centre
    EXPECT_EQ(At(0, 0), 0);
    EXPECT_GT(Count(3), 30); // the trace
    // The screen shows what the back buffer holds.
    QApplication::processEvents();
    const QImage shown = view->viewport()->grab().toImage();
    EXPECT_NE(shown.pixel(10, 20), shown.pixel(0, 0));
}

TEST_F(ViewDraw, ChangedObjectsAreDrawnAtOnceInTheirColours)
{
    const QString pad = Import(Pad(2, 2), 2);
    Show();
    const int draws = view->DrawCount();
    CVXPointRef ref(Layer(pad), 0, 1, 0, 1);
    ASSERT_TRUE(ref.Next());
    struct Step {
        unsigned setBits, clearBits;
        int hint;
        uint8_t colour;
    };
    // Marked: index 15; unmarked: the layer's colour; deleted: erased.
    const Step steps[] = {{0x10, 0, VIEWHINT_MARKED_OBJECT_CHANGED, 15},
                          {0, 0x10, VIEWHINT_OBJECT_CHANGED, 2},
                          {0x2, 0, VIEWHINT_OBJECT_CHANGED, 0}};
    for (const Step& s : steps) {
        ref.SetEditCodeBits(s.setBits);
        ref.ClearEditCodeBits(s.clearBits);
        doc.UpdateAllViews(nullptr, s.hint, static_cast<const CVXDrawRef*>(&ref));
        EXPECT_EQ(At(10, 20), s.colour) << "hint " << s.hint;
    }
    EXPECT_EQ(view->DrawCount(), draws); // no full draw
}

TEST_F(ViewDraw, LayerHintDrawsOneLayerAtOnceAndHiddenLayersNot)
{
    const QString a = Import(Pad(2, 2), 2);
    Show();
    Layer(a)->SetPointColor(0x104);
    // Only the view with the focus acts.
    view->OnUpdate(nullptr, VIEWHINT_DRAW_LAYER, Slot(a));
    EXPECT_EQ(At(10, 20), 2);
    Focus();
    view->OnUpdate(nullptr, VIEWHINT_DRAW_LAYER, Slot(a));
    EXPECT_EQ(At(10, 20), 4);
    Layer(a)->SetPointColor(0x105);
    Layer(a)->SetViewState(0);
    view->OnUpdate(nullptr, VIEWHINT_DRAW_LAYER, Slot(a));
    EXPECT_EQ(At(10, 20), 4);
}

TEST_F(ViewDraw, LayerFilterLimitsTheDrawUntilItIsDropped)
{
    const QString a = Import(Pad(2, 2), 2);
    Import(Pad(4, 3), 3);
    Show();
    EXPECT_EQ(At(30, 10), 3);
    const CVXLayerGroup group(&doc.GetJob(), Slot(a));
    view->OnUpdate(nullptr, VIEWHINT_SET_LAYER_FILTER, &group);
    ASSERT_TRUE(view->LayerFilter());
    ASSERT_TRUE(view->DrawNow());
    EXPECT_EQ(At(10, 20), 2);
    EXPECT_EQ(At(30, 10), 0);
    // Dropping the filter repaints nothing by itself.
    view->OnUpdate(nullptr, VIEWHINT_CLEAR_LAYER_FILTER, {});
    EXPECT_FALSE(view->LayerFilter());
    EXPECT_EQ(At(30, 10), 0);
    ASSERT_TRUE(view->DrawNow());
    EXPECT_EQ(At(30, 10), 3);
}

TEST_F(ViewDraw, LabelsFollowTheDrawAndThePopupStopsThem)
{
    Import(Pad(2, 2), 2);
    Import(Pad(4, 3), 3);
    Show();
    const int before = Count(0);
    QStringList asked;
    CVXView::SetPopupRunner([&](int menu, const QString& text, QPoint) {
        EXPECT_EQ(menu, IDR_LABEL_POPUP);
        asked << text;
        return uint32_t(IDCANCEL_COMMAND);
    });
    Focus();
    view->OnUpdate(nullptr, VIEWHINT_TOOL_LABELS, {});
    EXPECT_EQ(view->PendingLabels(), 2);
    ASSERT_TRUE(view->DrawNow());
    EXPECT_EQ(view->PendingLabels(), 0);
    // One layer labelled, then the popup before the second, which cancels.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Data Layer: "))) << asked[0].toStdString();
    EXPECT_NE(Count(0), before);
}

// Pixels where two pictures differ.
int Differences(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST_F(ViewDraw, OverlaysGoOnTheScreenOnlyAndDrawnTwiceVanish)
{
    Import(Pad(2, 2), 2);
    Show();
    QApplication::processEvents();
    const QImage plain = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const IndexedImage before = [&] {
        IndexedImage copy(kW, kH);
        for (int y = 0; y < kH; ++y)
            std::memcpy(copy.Row(y), view->BackBuffer().Row(y), kW);
        return copy;
    }();
    // A highlight-set point on the edge of the visible rectangle still gets its marker.
    GetViewRepair()->GetHighlightSet() = {CVXPoint{1'000'000, 2'500'000}, CVXPoint{3'000'000, 2'500'000}};
    view->viewport()->repaint();
    const QImage marked = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(Differences(plain, marked), 40);
    for (int y = 0; y < kH; ++y)
        EXPECT_EQ(std::memcmp(before.Row(y), view->BackBuffer().Row(y), kW), 0);
    // Drawn again in exclusive-or, the markers are gone.
    QImage twice = marked;
    view->DrawHighlightSet(view->GetSurfMgr(), &twice, nullptr);
    EXPECT_EQ(Differences(plain, twice), 0);
}

TEST_F(ViewDraw, GridNeedsFourPixelsPerStep)
{
    Import(Pad(2, 2), 2);
    Show();
    CVXJob& job = doc.GetJob();
    job.SetGridVisible(true);
    struct Case {
        int step; // nanometres; one pixel is 100,000
        bool drawable;
    };
    for (const Case& c : {Case{300'000, false}, Case{400'000, true}, Case{1'000'000, true}}) {
        ASSERT_TRUE(job.SetGridStep(c.step));
        EXPECT_EQ(view->IsGridDrawable(view->GetSurfMgr()), c.drawable) << c.step;
    }
    job.SetGridVisible(false);
    EXPECT_FALSE(view->IsGridDrawable(view->GetSurfMgr()));
}

TEST_F(ViewDraw, MeasureLineGetsArrowheadsOnlyAtVisibleEnds)
{
    Import(Pad(2, 2), 2);
    Show();
    CVXJob& job = doc.GetJob();
    ASSERT_TRUE(job.AddMeasurePoint({3'000'000, 0}));
    ASSERT_TRUE(job.AddMeasurePoint({3'000'000, 3'000'000}));
    // A vertical line from below the view (first end outside) up to (3 mm, 3 mm).
    VXViewInfo().markers[0] = {3'000'000, 0};
    VXViewInfo().markers[1] = {3'000'000, 3'000'000};
    QImage screen(kW, kH, QImage::Format_RGB32);
    screen.fill(Qt::black);
    ASSERT_TRUE(view->DrawMeasureOverlay(view->GetSurfMgr(), &screen, nullptr));
    const QRgb white = qRgb(255, 255, 255);
    // The line runs up column 20 to row 10; the arrowhead at (20, 10) reaches 4 pixels (0.4 mm)
    // to either side, 4 rows below the tip; nothing at the lower edge but the line.
    EXPECT_EQ(screen.pixel(20, 20), white);
    EXPECT_EQ(screen.pixel(16, 14), white);
    EXPECT_EQ(screen.pixel(24, 14), white);
    EXPECT_NE(screen.pixel(16, 29), white);
    EXPECT_NE(screen.pixel(24, 29), white);
    // Without two measure objects there is no line.
    job.ClearMeasureObjects();
    EXPECT_FALSE(view->DrawMeasureOverlay(view->GetSurfMgr(), &screen, nullptr));
}

TEST(ViewArrowHead, TipAtTheEndBaseOneLengthInside)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Pointing up the screen: a = -4, b = 0.
    DrawArrowHead(image, QPoint(10, 5), -4, 0);
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(10, 5), white);
    EXPECT_EQ(image.pixel(6, 9), white);
    EXPECT_EQ(image.pixel(14, 9), white);
    EXPECT_EQ(image.pixel(10, 9), white); // the base
    EXPECT_NE(image.pixel(10, 10), white);
}

} // namespace

namespace {

TEST_F(ViewDraw, ZoomExtentsShowsTheBoardImageUntilALayerChanges)
{
    const QString pad = Import(Pad(2, 2), 2);
    Show();
    // A complete draw of the fitted board is kept.
    view->OnCmdMsg(ID_VIEW_ZOOM_EXTENTS, 0);
    ASSERT_TRUE(view->DrawNow());
    ASSERT_TRUE(view->BoardCache() && view->BoardCache()->IsStored());
    std::vector<uint8_t> fitted(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        std::memcpy(&fitted[size_t(y) * kW], view->BackBuffer().Row(y), kW);

    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    ASSERT_TRUE(view->DrawNow());
    int draws = view->DrawCount();
    view->OnCmdMsg(ID_VIEW_ZOOM_EXTENTS, 0);
    QApplication::processEvents();
    EXPECT_EQ(view->DrawCount(), draws); // shown from the cache
    EXPECT_TRUE(view->Mapping().FitToBoard());
    for (int y = 0; y < kH; ++y)
        EXPECT_EQ(std::memcmp(&fitted[size_t(y) * kW], view->BackBuffer().Row(y), kW), 0) << "row " << y;

    // An edit made while the job holds back its view updates (as a job editor's move, copy or
    // undo is) sends no hint, but it steps the layer's change count: the cache is stale and the
    // board is drawn again.
    view->OnCmdMsg(ID_VIEW_ZOOM_IN, 0);
    ASSERT_TRUE(view->DrawNow());
    CVXPointRef ref(Layer(pad), 0, 1, 0, 1);
    ASSERT_TRUE(ref.Next());
    doc.GetJob().SetDoNotUpdateViews(1);
    ref.SetEditCodeBits(0x2);
    doc.GetJob().SetDoNotUpdateViews(0);
    EXPECT_TRUE(view->BoardCache()->IsStored());
    draws = view->DrawCount();
    view->OnCmdMsg(ID_VIEW_ZOOM_EXTENTS, 0);
    QApplication::processEvents();
    EXPECT_EQ(view->DrawCount(), draws + 1);
    EXPECT_EQ(Count(2), 0); // the deleted pad is gone
}

} // namespace

namespace {

TEST_F(ViewDraw, ANewRequestStopsTheDrawAfterALayerAndKeepsThePartialPicture)
{
    Import(Pad(2, 2), 2);
    Import(Pad(4, 3), 3);
    Show();
    // The first look at the halt request, after the first layer, finds a newer request.
    services.onCheck = [this] { view->Redraw(); };
    const int draws = view->DrawCount();
    EXPECT_FALSE(view->DrawNow());
    EXPECT_EQ(view->DrawCount(), draws);
    EXPECT_FALSE(view->IsDrawing());
    // One layer is drawn, the other not yet; the partial picture counts as the back buffer's.
    EXPECT_EQ((At(10, 20) == 2) + (At(30, 10) == 3), 1);
    EXPECT_TRUE(view->GetSurfMgr()->m_backImage);
    // The newer request draws the whole picture.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(view->DrawCount(), draws + 1);
    EXPECT_EQ(At(10, 20), 2);
    EXPECT_EQ(At(30, 10), 3);
}

} // namespace

namespace {

TEST_F(ViewDraw, DrawWaitStepsByDataLayerUntilFinishOrCancel)
{
    Import(Pad(2, 2), 2);
    Import(Pad(4, 3), 3);
    Show();
    struct Case {
        uint32_t choice;
        bool finished;
        int layersDrawn;
    };
    for (const Case& c : {Case{ID_SINGLE_STEP_FINISH, true, 2}, Case{IDCANCEL_COMMAND, false, 1}}) {
        QStringList asked;
        CVXView::SetPopupRunner([&](int menu, const QString& text, QPoint) {
            EXPECT_EQ(menu, IDR_SINGLE_STEP_POPUP);
            asked << text;
            return c.choice;
        });
        // Right after start Draw Wait waits between data layers.
        EXPECT_TRUE(view->OnCmdMsg(ID_DRAW_WAIT, 0));
        EXPECT_EQ(view->SingleStep(), 2);
        EXPECT_EQ(view->DrawNow(), c.finished);
        EXPECT_EQ(view->SingleStep(), 0);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Data Layer: "))) << asked[0].toStdString();
        EXPECT_EQ((At(10, 20) == 2) + (At(30, 10) == 3), c.layersDrawn);
    }
}

TEST_F(ViewDraw, BottomSideMirrorsAboutTheVisibleCentre)
{
    Import(Pad(2, 2), 2);
    Show();
    view->ToggleBottomSideView();
    EXPECT_TRUE(view->IsBottomSideView());
    ASSERT_TRUE(view->DrawNow());
    EXPECT_EQ(At(10, 20), 0);
    EXPECT_EQ(At(30, 20), 2); // 2 mm mirrored about 3 mm
    view->ToggleBottomSideView();
    ASSERT_TRUE(view->DrawNow());
    EXPECT_EQ(At(10, 20), 2);
    EXPECT_EQ(At(30, 20), 0);
}

// A layer with clear objects is drawn through an image of its own; from below it must mirror as
// every other layer does, or copper and legend no longer line up with mask and drill. The mirror
// axis is the visible centre, so pixel x of one side shows at kW - 1 - x on the other. The
// features lie between pixel edges, where rounding cannot tip either way, and the pour reaches
// past both sides of the view.
TEST_F(ViewDraw, BottomSideMirrorsLayersWithAndWithoutClearObjectsAlike)
{
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "a clear flash in the pour" : "every object dark");
        const QByteArray text = QByteArray("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.6*%\n%ADD11C,0.5*%\n"
                                           "G36*\nX0Y1500000D02*\nX6000000Y1500000D01*\nX6000000Y3300000D01*\n"
                                           "X0Y3300000D01*\nX0Y1500000D01*\nG37*\n") +
                                (clear ? "%LPC*%\n" : "") + "D10*\nX2030000Y2430000D03*\n%LPD*%\n" +
                                "D11*\nX3530000Y3630000D02*\nX4470000Y3630000D01*\nX4470000Y2030000D01*\nM02*\n";
        const QString path = Import(text, 2);
        ASSERT_EQ(Layer(path)->HasClearObjects(), clear);
        Show();
        const auto picture = [&](bool mirrored) {
            std::vector<std::string> rows(kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    rows[size_t(y)] += char('0' + At(mirrored ? kW - 1 - x : x, y));
            return rows;
        };
        const std::vector<std::string> top = picture(false), topMirrored = picture(true);
        ASSERT_NE(top, topMirrored); // the line lies off the axis
        view->ToggleBottomSideView();
        ASSERT_TRUE(view->DrawNow());
        EXPECT_EQ(picture(false), topMirrored);
        view->ToggleBottomSideView();
        doc.RemoveView(view.get());
        Layer(path)->DeleteContents();
    }
}

} // namespace

namespace {

TEST_F(ViewDraw, NegativeLayerOfAPhysicalLayerIsDrawnAsTrueFilmOrInColour)
{
    const QString positive = Import(Pad(2, 2), 2);
    const QString negative = Import(Pad(4, 3), 3);
    std::bitset<128> onFirst;
    onFirst.set(1);
    Layer(positive)->SetMembership(onFirst);
    Layer(negative)->SetMembership(onFirst);
    ASSERT_TRUE(Layer(negative)->SetPolarity(1));
    doc.GetJob().GetNthPhysicalLayer(1)->SetName(QStringLiteral("Top"));
    doc.GetJob().UpdateLastUsed();
    ASSERT_LT(Slot(negative), Slot(positive)); // drawn after the positive layer
    Show();
    struct Case {
        int negativeMode; // 0 true film, else in colour
        uint8_t field, positivePad, negativePad;
    };
    // True film: the negative layer darkens the view in its colour over what its physical layer
    // drew before and clears its pads; in colour it is drawn as any layer.
    for (const Case& c : {Case{0, 3, 3, 0}, Case{1, 0, 2, 3}}) {
        VXViewInfo().negativeMode = c.negativeMode;
        ASSERT_TRUE(view->DrawNow());
        EXPECT_EQ(At(0, 0), c.field) << c.negativeMode;
        EXPECT_EQ(At(10, 20), c.positivePad) << c.negativeMode;
        EXPECT_EQ(At(30, 10), c.negativePad) << c.negativeMode;
    }
}

} // namespace

namespace {

TEST_F(ViewDraw, QuickPanelsShowLaterPlacementsAsBoxesWithTheirGlyph)
{
    const QString trace = Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD12C,0.1*%\nD12*\nX1500000Y1500000D02*\nX2500000Y2500000D01*\nM02*\n", 2);
    ASSERT_TRUE(Layer(trace)->AddStepAndRepeat({2'000'000, 1'000'000}, 0));
    Show();
    struct Case {
        int panelDrawing; // 0 Quick, 1 Full
        uint8_t copyTrace, boxEdge;
    };
    // The copy's trace passes (27, 13); the left edge of its box is column 24.
    for (const Case& c : {Case{0, 0, 2}, Case{1, 2, 0}}) {
        VXViewInfo().panelDrawing = c.panelDrawing;
        ASSERT_TRUE(view->DrawNow());
        EXPECT_EQ(At(10, 20), 2) << c.panelDrawing; // the first placement's trace, always
        EXPECT_EQ(At(27, 13), c.copyTrace) << c.panelDrawing;
        EXPECT_EQ(At(24, 10), c.boxEdge) << c.panelDrawing;
    }
}

} // namespace

namespace {

TEST_F(ViewDraw, ClusteredDrawingReachesTheScreenWhileItRuns)
{
    const QString a = Import(Pad(2, 2), 2);
    const QString b = Import(Pad(4, 3), 3);
    Show();
    QApplication::processEvents();
    Layer(a)->SetPointColor(0x104);
    Layer(b)->SetPointColor(0x105);
    VXViewInfo().clustering = 1;
    // At the first look at the halt request, after the first object, the screen shows it.
    QImage during;
    services.onCheck = [&] { during = view->viewport()->grab().toImage(); };
    ASSERT_TRUE(view->DrawNow());
    ASSERT_FALSE(during.isNull());
    const QRgb four = CVXColor(COLORREF(0)).ToRgbTable()[4] | 0xFF000000u;
    const QRgb five = CVXColor(COLORREF(0)).ToRgbTable()[5] | 0xFF000000u;
    EXPECT_TRUE((during.pixel(10, 20) | 0xFF000000u) == four || (during.pixel(30, 10) | 0xFF000000u) == five);
}

} // namespace
