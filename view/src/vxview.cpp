#include "view/vxview.h"
#include "view/vxprintrun.h"

#include "render/vxbands.h"
#include "render/vxcolor.h"
#include "render/vxlayerpainter.h"
#include "render/vxviewcache.h"
#include "view/vxnavview.h"
#include "view/vxviewcacheview.h"
#include "view/vxviewrepair.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "foundation/stringcache.h"
#include "foundation/vxsettings.h"
#include "vx/doctemplate.h"
#include "vx/document.h"
#include "vx/mdichildwnd.h"
#include "vx/print.h"
#include "vx/message.h"
#include "render/vxviewsurfmgr.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"
#include "vxdb/vxstatusline.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

vx::CommandMap MakeViewCommandMap(vx::CommandMapOf<CVXView> map)
{
    map.OnCommand(ID_SELECT_HERE, &CVXView::OnSelectHere)
        .OnCommand(ID_UNSELECT_HERE, &CVXView::OnUnselectHere)
        .OnCommand(ID_SELECT_MULTIPLE, &CVXView::OnSelectMultiple)
        .OnCommand(ID_SELECT_ALL_AT_CURSOR, &CVXView::OnSelectAllAtCursor)
        .OnCommand(ID_SELECT_ALL, &CVXView::OnSelectAll)
        .OnCommand(ID_UNSELECT_ALL, &CVXView::OnUnselectAll)
        .OnCommand(ID_EDIT_UNDO, &CVXView::OnEditUndo)
        .OnCommand(ID_CONTEXT_KEY, &CVXView::OnContextKey)
        .OnCommand(ID_JUMP_HERE, &CVXView::OnJumpHere)
        .OnCommand(ID_JUMP_NEAREST, &CVXView::OnJumpNearest)
        .OnCommand(ID_JUMP_GRID, &CVXView::OnJumpGrid)
        .OnCommand(ID_JUMP_OFFSET, &CVXView::OnJumpOffset)
        .OnCommand(ID_JUMP_ANGLE, &CVXView::OnJumpAngle)
        .OnCommand(ID_JUMP_COORDINATE, &CVXView::OnJumpCoordinate)
        .OnCommandEx(ID_COPY_TO_HERE, ID_COPY_TO_ROTATE,
                     [](CVXView& v, int id) { return v.OnCopyMoveCommand(uint32_t(id)); })
        .OnCommandEx(ID_MOVE_TO_HERE, ID_MOVE_TO_COORDINATE,
                     [](CVXView& v, int id) { return v.OnCopyMoveCommand(uint32_t(id)); })
        .OnUpdateRange(ID_COPY_TO_HERE, ID_COPY_TO_ROTATE, &CVXView::OnUpdateCopyMove)
        .OnUpdateRange(ID_MOVE_TO_HERE, ID_MOVE_TO_COORDINATE, &CVXView::OnUpdateCopyMove);
    for (uint32_t id : kVXModeCommands)
        map.OnCommandEx(id, id, [](CVXView& v, int i) { return v.DispatchModeCommand(uint32_t(i)); });
    return map.Done();
}

} // namespace

const vx::CommandMap* CVXView::ThisCommandMap()
{
    static const vx::CommandMap map = MakeViewCommandMap(vx::CommandMapOf<CVXView>(vx::View::ThisCommandMap())
                                          .OnCommand(ID_VIEW_ZOOM_IN, &CVXView::OnZoomIn)
                                          .OnCommand(ID_VIEW_ZOOM_OUT, &CVXView::OnZoomOut)
                                          .OnCommand(ID_VIEW_ZOOM_EXTENTS, &CVXView::OnZoomExtents)
                                          .OnCommand(ID_VIEW_ZOOM_PREVIOUS, &CVXView::OnZoomPrevious)
                                          .OnCommand(ID_VIEW_REDRAW_WINDOW, &CVXView::OnRedrawCurrentWindow)
                                          .OnUpdate(ID_VIEW_ZOOM_PREVIOUS, &CVXView::OnUpdateZoomPrevious)
                                          .OnCommand(ID_SINGLE_STEP_PHYSICAL, &CVXView::OnSingleStepPhysicalLayer)
                                          .OnCommand(ID_SINGLE_STEP_DATA, &CVXView::OnSingleStepDataLayer)
                                          .OnCommand(ID_DRAW_WAIT, &CVXView::OnDrawWait)
                                          .OnUpdate(ID_SINGLE_STEP_PHYSICAL, &CVXView::OnUpdateSingleStepPhysicalLayer)
                                          .OnUpdate(ID_SINGLE_STEP_DATA, &CVXView::OnUpdateSingleStepDataLayer)
                                          .OnCommandEx(ID_PAN_FIRST, ID_PAN_LAST, [](CVXView& v, int id) {
                                              return v.OnPan(uint32_t(id));
                                          })
                                          .OnCommandEx(ID_SCROLL_FIRST, ID_SCROLL_LAST, [](CVXView& v, int id) {
                                              return v.OnPan(uint32_t(id));
                                          })
                                          .OnCommandEx(ID_SCROLL_DOWN, ID_SCROLL_DOWN, [](CVXView& v, int id) {
                                              return v.OnPan(uint32_t(id));
                                          })
                                          .OnCommand(vx::ID_FILE_PRINT, &CVXView::OnFilePrint)
                                          .OnCommand(vx::ID_FILE_PRINT_DIRECT, &CVXView::OnFilePrintDirect)
                                          .OnCommand(vx::ID_FILE_PRINT_PREVIEW, &CVXView::OnFilePrintPreview)
                                            );
    return &map;
}

CVXView* g_pFocusedView = nullptr;
bool g_bRedrawOnFocus = false;
int g_nSingleStepChoice = 2;

void FreeViewGlobals()
{
    FreeViewRepairState();
}

namespace {

CVXView::PopupRunner& PopupRunnerSlot()
{
    static CVXView::PopupRunner runner;
    return runner;
}

// 64-bit FNV-1a over what the overlays depend on.
struct OverlayHash {
    uint64_t value = 1469598103934665603ull;
    void AddBytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            value = (value ^ p[i]) * 1099511628211ull;
    }
    template <class T> void Add(const T& v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        AddBytes(&v, sizeof v);
    }
};

// Copies a part of an image to the painter. The raster engine hands a copy of more than about
// a hundred rows to its thread pool, which for a thin line down the view costs far more than the
// copy: such parts go in strips short enough to stay on this thread.
void DrawImagePart(QPainter& painter, QPoint at, const QImage& image, const QRect& part)
{
    constexpr int kStripRows = 64;
    if (part.height() <= kStripRows || int64_t(part.width()) * part.height() > 256 * 1024) {
        painter.drawImage(at, image, part);
        return;
    }
    for (int y = 0; y < part.height(); y += kStripRows) {
        const int rows = std::min(kStripRows, part.height() - y);
        painter.drawImage(at + QPoint(0, y), image, QRect(part.left(), part.top() + y, part.width(), rows));
    }
}

} // namespace

// What the surface manager needs of the view's window.
class CVXView::SurfaceWindow final : public IVXSurfaceWindow {
public:
    explicit SurfaceWindow(CVXView* view) : m_view(view) {}
    QRect ClientRect() const override { return QRect(QPoint(0, 0), m_view->viewport()->size()); }
    void Beep() override { QApplication::beep(); }
    void Invalidate() override { m_view->viewport()->update(); }
    // While a draw holds the screen back, the back buffer reaches it once, at the end.
    ScreenSink* Screen() override { return m_view->m_screenHeld ? nullptr : &m_view->m_sink; }

private:
    CVXView* m_view;
};

CVXView::CVXView(QWidget* parent) : vx::View(parent), m_surfaceWindow(std::make_unique<SurfaceWindow>(this))
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The frame's services ask for the world point under the mouse.
    viewport()->setMouseTracking(true);
    m_sink.SetColourTable(CVXColor(COLORREF(0)).ToRgbTable());
    // What the drawing copies to the screen shows at the next paint.
    m_sink.repaint = [this](const QRect& r) { viewport()->update(r); };
    m_mapping.SetClientSize(viewport()->size());
    // The arrows of a bar keep moving the view past the ends of the scroll range.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnBarEnd(true, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnBarEnd(false, action); });
    m_pBoxMode = std::make_unique<CVXViewModeBox>(this);
    m_pArrowMode = std::make_unique<CVXViewModeArrow>(this);
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] { OnMouseHover(); });
}

CVXView::~CVXView()
{
    // A halt check that let events through may close the view while its bands draw.
    if (m_bandControl)
        m_bandControl->StopAndWait();
    *m_alive = false;
    if (g_pFocusedView == this)
        g_pFocusedView = nullptr;
    if (m_pMode)
        m_pMode->Deactivate();
    m_pMode = nullptr;
    // The cache reads the view through its adapter: it goes first.
    m_pBoardCache.reset();
}

void CVXView::SetPopupRunner(PopupRunner runner)
{
    PopupRunnerSlot() = std::move(runner);
}

uint32_t CVXView::RunPopup(int menu, const QString& text, int stepMode)
{
    const QPoint corner = viewport()->mapToGlobal(QPoint(viewport()->width(), viewport()->height()));
    if (PopupRunnerSlot())
        return PopupRunnerSlot()(menu, text, corner);
    // The text shows in the status line while the popup is open.
    CVXStatusLine status(text);
    QMenu popup(this);
    QAction* preferred = nullptr;
    const auto add = [&](const char* label, uint32_t id) {
        QAction* a = popup.addAction(QString::fromLatin1(label));
        a->setData(id);
        return a;
    };
    if (menu == IDR_LABEL_POPUP) {
        preferred = add("Continue &Label Operation", ID_CONTINUE_LABEL);
    } else {
        QAction* physical = add("Next &Physical Layer", ID_SINGLE_STEP_PHYSICAL);
        QAction* data = add("Next &Data Layer", ID_SINGLE_STEP_DATA);
        add("Finish &All Layers", ID_SINGLE_STEP_FINISH);
        preferred = stepMode == 1 ? physical : data;
    }
    add("&Cancel", IDCANCEL_COMMAND);
    popup.setDefaultAction(preferred);
    const QAction* chosen = popup.exec(corner);
    return chosen ? chosen->data().toUInt() : 0;
}

bool CVXView::RunSingleStepPopup(const QString& text, int& stepMode)
{
    // What is drawn so far shows while the popup waits.
    if (const IndexedPixels back = BackBuffer(); !back.IsNull()) {
        m_sink.Present(back, QRect(0, 0, back.width, back.height));
        viewport()->repaint();
    }
    const uint32_t choice = RunPopup(IDR_SINGLE_STEP_POPUP, text, stepMode);
    switch (choice) {
    case 0:
        return true;
    case ID_SINGLE_STEP_PHYSICAL:
        stepMode = 1;
        return true;
    case ID_SINGLE_STEP_DATA:
        stepMode = 2;
        return true;
    case ID_SINGLE_STEP_FINISH:
        stepMode = 0;
        return true;
    default:
        return false;
    }
}

void CVXView::OnSingleStepPhysicalLayer()
{
    m_nSingleStep = g_nSingleStepChoice = 1;
    OnRedrawCurrentWindow();
}

void CVXView::OnSingleStepDataLayer()
{
    m_nSingleStep = g_nSingleStepChoice = 2;
    OnRedrawCurrentWindow();
}

void CVXView::OnDrawWait()
{
    m_nSingleStep = g_nSingleStepChoice;
    OnRedrawCurrentWindow();
}

void CVXView::OnUpdateSingleStepPhysicalLayer(vx::CmdUI& ui)
{
    ui.SetCheck(g_nSingleStepChoice == 1);
}

void CVXView::OnUpdateSingleStepDataLayer(vx::CmdUI& ui)
{
    ui.SetCheck(g_nSingleStepChoice == 2);
}

void CVXView::ToggleBottomSideView()
{
    m_bBottomSide = !m_bBottomSide;
    OnUpdate(nullptr, VIEWHINT_REDRAW, {});
}

void CVXView::BeginLiveResize()
{
    m_bSizedWhileSizing = false;
    m_bSizing = true;
    m_sizingClient = viewport()->size();
}

void CVXView::EndLiveResize()
{
    if (!m_bSizing)
        return;
    m_bSizing = false;
    const QSize now = viewport()->size();
    const bool grew = now.width() > m_sizingClient.width() || now.height() > m_sizingClient.height();
    m_sizingClient = QSize();
    if (m_bSizedWhileSizing || grew) {
        // The size changes noted while it lasted take effect once, with one draw.
        m_mapping.SetClientSize(now);
        if (m_mapping.FitToBoard() && m_mapping.Fit(m_boardExtents))
            m_mapping.SetFitToBoard(true);
        MappingChanged();
    } else {
        viewport()->update();
    }
}

QPointF CVXView::ShownDevicePoint(CVXPoint world) const
{
    double x = world.x;
    if (m_bBottomSide) {
        const CVXRect v = m_mapping.VisibleRect();
        x = double(v.left) + double(v.right) - x;
    }
    return m_mapping.WorldToDevice(QPointF(x, world.y));
}

void CVXView::GoToCurrentLocation(bool movePointer)
{
    CVXJob* job = GetJob();
    if (!job)
        return;
    const CVXPoint l = job->GetCurrentLocation();
    const CVXRect v = m_mapping.VisibleRect();
    if (l.x < v.left || l.x >= v.right || l.y < v.top || l.y >= v.bottom) {
        // Outside: the view is centred on it and the pointer stays where it is.
        m_bCacheNextDraw = true;
        OnUpdate(nullptr, VIEWHINT_CENTER_ON_POINT, l);
        return;
    }
    if (m_pSurfMgr)
        DrawCrosshair(m_pSurfMgr->DeviceRect(), false);
    viewport()->update();
    if (movePointer) {
        const QPointF d = ShownDevicePoint(l);
        QCursor::setPos(viewport()->mapToGlobal(QPoint(int(std::lround(d.x())), int(std::lround(d.y())))));
    }
}

bool CVXView::GetMouseWorldPoint(CVXPoint* point) const
{
    if (!m_bMouseSeen || !point)
        return false;
    *point = DeviceToWorldPoint(m_ptMouse);
    return true;
}


const CVXOrthoTransformAndOffset* CVXView::BottomTransform(CVXOrthoTransformAndOffset* storage) const
{
    if (!m_bBottomSide || !m_pSurfMgr)
        return nullptr;
    // x' = -x + twice the visible centre: the board seen from below, mirrored about the centre.
    storage->matrix = CVXOrthoTransformMatrix(4);
    storage->dx = SaturateToInt(int64_t(m_pSurfMgr->m_visLeft) + m_pSurfMgr->m_visRight);
    storage->dy = 0;
    return storage;
}

void CVXView::focusInEvent(QFocusEvent* event)
{
    vx::View::focusInEvent(event);
    g_pFocusedView = this;
    if (g_bRedrawOnFocus) {
        g_bRedrawOnFocus = false;
        if (vx::Document* doc = GetDocument())
            doc->UpdateAllViews(nullptr, 2);
    }
    UpdateNavView(false);
    // A new view gets its first mode here; a view coming back takes the user's mode.
    SwitchMode(g_nInteractionMode);
}

void CVXView::focusOutEvent(QFocusEvent* event)
{
    if (g_pFocusedView == this)
        g_pFocusedView = nullptr;
    vx::View::focusOutEvent(event);
}

IndexedPixels CVXView::BackBuffer() const
{
    CVXViewSurface* back = m_pSurfMgr ? m_pSurfMgr->BackSurface() : nullptr;
    return back && back->BackBuffer() ? back->BackBuffer()->Pixels() : IndexedPixels{};
}

bool CVXView::GetVisibleRect(CVXRect* out) const
{
    if (!GetJob() || !m_pSurfMgr || isMinimized())
        return false;
    *out = CVXRect(m_pSurfMgr->m_visLeft, m_pSurfMgr->m_visBottom, m_pSurfMgr->m_visRight, m_pSurfMgr->m_visTop);
    return true;
}

void CVXView::ClearBackBuffer()
{
    m_shown.reset();
    if (m_pSurfMgr)
        m_pSurfMgr->EraseWorldRect(nullptr);
}

CVXViewSurfMgr* CVXView::PrepareSurfMgr()
{
    if (!m_pSurfMgr) {
        m_pSurfMgr = std::make_unique<CVXViewSurfMgr>(m_surfaceWindow.get(), nullptr, false, nullptr);
        // The back buffer is written directly wherever colours are not mixed.
        m_pSurfMgr->m_directRaster = true;
        m_painter = std::make_unique<CVXLayerPainter>(m_pSurfMgr.get());
        m_pBoardCache = MakeBoardCache();
    }
    m_mapping.SetClientSize(viewport()->size());
    m_mapping.ApplyTo(*m_pSurfMgr);
    return m_pSurfMgr.get();
}

void CVXView::OnBarEnd(bool horizontal, int action)
{
    // The bar's own handling ran first; it moved nothing when the bar was at its end.
    const bool stuck = m_scrollByCalled && !m_scrollByMoved;
    m_scrollByCalled = false;
    const int direction = action == QAbstractSlider::SliderSingleStepSub   ? -1
                          : action == QAbstractSlider::SliderSingleStepAdd ? 1
                                                                           : 0;
    if (!stuck || !direction || !GetJob())
        return;
    const CVXRect v = m_mapping.VisibleRect();
    // A twentieth of the visible size; down the screen is down the world.
    const auto shift = [](int32_t value, int64_t step) {
        return int32_t(std::clamp<int64_t>(int64_t(value) + step, kVXIntMin, kVXIntMax));
    };
    const int64_t sx = horizontal ? direction * (v.Width() / 20) : 0;
    const int64_t sy = horizontal ? 0 : -direction * (v.Height() / 20);
    OnUpdate(nullptr, VIEWHINT_SHOW_RECT,
             CVXRect(shift(v.left, sx), shift(v.top, sy), shift(v.right, sx), shift(v.bottom, sy)));
}

CVXJob* CVXView::GetJob() const
{
    auto* doc = dynamic_cast<CLumoraDoc*>(GetDocument());
    return doc ? &doc->GetJob() : nullptr;
}

CVXRect CVXView::BoardExtents() const
{
    CVXRect r = CVXRect::Empty();
    if (CVXJob* job = GetJob(); !job || !job->GetVisibleExtents(&r, 1))
        return CVXRect::Empty();
    return r;
}

void CVXView::OnInitialUpdate()
{
    if (vx::DocFrame* frame = GetParentFrame(); frame && AutoMaximize()) {
        const vx::Document* doc = GetDocument();
        if (!doc || doc->Views().isEmpty() || doc->Views().front() == this)
            QTimer::singleShot(0, frame, [frame] { frame->showMaximized(); });
    }
    // The view fits the board itself rather than through the new-document hint.
    m_fitOnShow = true;
    FitBoard();
}

void CVXView::FitBoard()
{
    m_boardExtents = BoardExtents();
    m_mapping.SetClientSize(viewport()->size());
    if (!m_mapping.Fit(m_boardExtents))
        m_mapping.SetFitToBoard(true);
    MappingChanged();
}

void CVXView::MappingChanged(bool newScrollWorld, bool redraw)
{
    if (newScrollWorld) {
        m_mapping.UpdateScrollWorld(m_boardExtents);
        m_settingScroll = true;
        const QSize client = viewport()->size();
        SetScrollSizes(m_mapping.ScrollTotal(), client, client / 10);
        ScrollToPosition(m_mapping.ScrollPosition());
        m_settingScroll = false;
    }
    UpdateNavView(false);
    if (redraw)
        Redraw();
}

void CVXView::UpdateNavView(bool scrolled)
{
    IVXAppServices* services = VXGetProcessAppServices();
    auto* nav = services ? dynamic_cast<CVXNavView*>(services->GetBar(8)) : nullptr;
    if (!nav || (scrolled && !nav->IsBarVisible()))
        return;
    const CVXRect visible = m_mapping.VisibleRect();
    nav->UpdateFromView(this, &visible);
}

bool CVXView::OpenViewOnRect(const CVXRect* world)
{
    vx::Document* doc = GetDocument();
    vx::DocTemplate* docTemplate = doc ? doc->GetDocTemplate() : nullptr;
    if (!GetJob() || !world || !docTemplate)
        return false;
    vx::DocFrame* frame = docTemplate->CreateNewFrame(doc, GetParentFrame());
    if (!frame)
        return false;
    docTemplate->InitialUpdateFrame(frame, doc, true);
    if (auto* view = dynamic_cast<CVXView*>(frame->GetActiveView())) {
        view->m_bCacheNextDraw = true;
        view->OnUpdate(this, VIEWHINT_ZOOM_TO_RECT, *world);
    }
    if (m_bBottomSide)
        vx::SendCommand(frame, ID_BOTTOM_SIDE_VIEW, 1);
    return true;
}

void CVXView::OnUpdate(vx::View*, int hint, const VXHintObject& object)
{
    if (!GetJob())
        return;
    const CVXRect extents = BoardExtents();
    const bool changed = extents.left != m_boardExtents.left || extents.top != m_boardExtents.top ||
                         extents.right != m_boardExtents.right || extents.bottom != m_boardExtents.bottom;
    const VXHintAction action = VXViewHintAction(hint, m_mapping.FitToBoard(), changed);
    const auto* point = std::get_if<CVXPoint>(&object);
    const auto* rect = std::get_if<CVXRect>(&object);
    switch (action) {
    case VXHintAction::None:
        return;
    case VXHintAction::ChangedObject: {
        const auto* ref = std::get_if<const CVXDrawRef*>(&object);
        if (!ref || !*ref)
            return;
        // While a draw runs, the object is drawn with the rest.
        if (m_drawing || !m_pSurfMgr)
            Redraw();
        else
            DrawChangedObject(**ref, hint == VIEWHINT_MARKED_OBJECT_CHANGED);
        // The stored image no longer shows the object as it is.
        if (m_pBoardCache)
            m_pBoardCache->Invalidate();
        return;
    }
    case VXHintAction::Labels:
        // Labels and single layers concern the window the user works in.
        if (g_pFocusedView != this)
            return;
        m_nPendingLabels = hint == VIEWHINT_TOOL_LABELS ? 2 : 1;
        Redraw();
        return;
    case VXHintAction::DrawLayer: {
        const auto* index = std::get_if<int>(&object);
        if (!index || g_pFocusedView != this)
            return;
        if (m_drawing || !m_pSurfMgr)
            Redraw();
        else
            DrawDataLayerNow(*index, hint == VIEWHINT_DRAW_LAYER ? 0 : 8);
        return;
    }
    case VXHintAction::SetLayerFilter: {
        const auto* group = std::get_if<const CVXLayerGroup*>(&object);
        m_pLayerFilter = group && *group ? std::make_unique<CVXLayerGroup>(**group) : nullptr;
        Redraw();
        return;
    }
    case VXHintAction::ClearLayerFilter:
        m_pLayerFilter.reset();
        return;
    case VXHintAction::Overlay:
        if ((hint == VIEWHINT_LOCATION_CHANGED || hint == VIEWHINT_CROSSHAIR_SIZE) && m_pSurfMgr)
            DrawCrosshair(m_pSurfMgr->DeviceRect(), true);
        viewport()->update();
        return;
    case VXHintAction::Unknown:
        MessageBoxText(QString::asprintf("OnUpdate: Unknown hint code (%d) encountered\n", hint));
        [[fallthrough]];
    case VXHintAction::Redraw:
        // A partial redraw outside the visible area changes nothing.
        if (rect && !changed && (rect->left || rect->top || rect->right || rect->bottom)) {
            const CVXRect v = m_mapping.VisibleRect();
            const CVXRect r(std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                            std::max(rect->left, rect->right), std::max(rect->top, rect->bottom));
            if (r.left > v.right || r.right < v.left || r.top > v.bottom || r.bottom < v.top)
                return;
            // Over a complete picture only the rectangle is drawn again.
            if (ShowsCurrentPicture() && !m_bSizing) {
                const QPoint a = WorldToDevicePoint(CVXPoint{r.left, r.top});
                const QPoint b = WorldToDevicePoint(CVXPoint{r.right, r.bottom});
                const QRect device = QRect(a, b).normalized().adjusted(-2, -2, 2, 2) & viewport()->rect();
                if (!device.isEmpty())
                    RedrawRect(device);
                return;
            }
        }
        m_boardExtents = extents;
        MappingChanged(changed);
        return;
    case VXHintAction::Fit:
        // A job loaded anew has nothing in common with the stored image.
        if ((hint == VIEWHINT_DOCUMENT_LOADED || hint == VIEWHINT_DOCUMENT_OPENED) && m_pBoardCache)
            m_pBoardCache->Invalidate();
        FitBoard();
        return;
    case VXHintAction::ZoomAtPoint:
        m_boardExtents = extents;
        if (m_mapping.FitToBoard() && !point) {
            FitBoard();
            return;
        }
        if (point)
            m_mapping.CenterOn(QPointF(point->x, point->y));
        MappingChanged();
        return;
    case VXHintAction::CenterOnPoint:
    case VXHintAction::ShowRect:
        m_boardExtents = extents;
        if (point && std::exchange(m_bCacheNextDraw, false))
            m_mapping.PushPrevious();
        if (point)
            m_mapping.CenterOn(QPointF(point->x, point->y));
        else if (rect)
            m_mapping.CenterOn(QPointF((double(rect->left) + rect->right) / 2, (double(rect->top) + rect->bottom) / 2));
        else
            return;
        m_mapping.SetFitToBoard(false);
        MappingChanged();
        return;
    case VXHintAction::ZoomToRect:
        if (!rect)
            return;
        m_boardExtents = extents;
        m_bCacheNextDraw = false;
        // The rectangle asked for wins over the fit a window makes when it first shows.
        m_fitOnShow = false;
        m_mapping.PushPrevious();
        m_mapping.ZoomToRect(*rect);
        MappingChanged();
        return;
    }
}

void CVXView::ZoomStep(double factor, const QPointF* about, int steps)
{
    if (steps <= 0)
        return;
    const CVXViewMapping::State before = m_mapping.GetState();
    bool refused = false;
    for (int i = 0; i < steps && !refused; ++i)
        refused = !m_mapping.ZoomBy(factor, i == 0 ? about : nullptr);
    if (refused)
        MessageBoxId(factor > 1 ? IDS_CANNOT_ZOOM_IN : IDS_CANNOT_ZOOM_OUT);
    const CVXViewMapping::State after = m_mapping.GetState();
    if (after == before)
        return;
    m_mapping.SetState(before);
    m_mapping.PushPrevious();
    m_mapping.SetState(after);
    MappingChanged();
}

const QPointF* CVXView::ZoomInPoint(QPointF* storage) const
{
    CVXJob* job = GetJob();
    if (!job)
        return nullptr;
    // About the job's current location while it is in view; the visible centre otherwise.
    const CVXPoint loc = job->GetCurrentLocation();
    const CVXRect v = m_mapping.VisibleRect();
    if (loc.x < v.left || loc.x > v.right || loc.y < v.top || loc.y > v.bottom)
        return nullptr;
    *storage = QPointF(loc.x, loc.y);
    return storage;
}

// The screens a pan command moves by, along x (right positive) and y (up positive).
bool VXPanDirection(uint32_t id, int* dx, int* dy)
{
    struct Pan {
        uint32_t id;
        int dx, dy;
    };
    static constexpr Pan pans[] = {
        {ID_PAN_UP, 0, 1},         {ID_PAN_DOWN, 0, -1},       {ID_PAN_LEFT, -1, 0},      {ID_PAN_RIGHT, 1, 0},
        {ID_PAN_UP_LEFT, -1, 1},   {ID_PAN_UP_RIGHT, 1, 1},    {ID_PAN_DOWN_LEFT, -1, -1}, {ID_PAN_DOWN_RIGHT, 1, -1},
        {ID_SCROLL_UP, 0, 1},      {ID_SCROLL_DOWN, 0, -1},    {ID_SCROLL_LEFT, -1, 0},   {ID_SCROLL_RIGHT, 1, 0},
    };
    for (const Pan& p : pans) {
        if (p.id == id) {
            *dx = p.dx;
            *dy = p.dy;
            return true;
        }
    }
    return false;
}

CVXRect VXPanRect(const CVXRect& visible, int dx, int dy)
{
    const auto shift = [](int32_t v, int64_t step) {
        return int32_t(std::clamp<int64_t>(int64_t(v) + step, kVXIntMin, kVXIntMax));
    };
    // Nine tenths of a screen, truncated.
    const int64_t sx = int64_t(0.9 * double(visible.Width())) * dx;
    const int64_t sy = int64_t(0.9 * double(visible.Height())) * dy;
    return {shift(visible.left, sx), shift(visible.top, sy), shift(visible.right, sx), shift(visible.bottom, sy)};
}

bool CVXView::OnPan(uint32_t id)
{
    int dx = 0, dy = 0;
    if (!VXPanDirection(id, &dx, &dy))
        return false;
    if (GetJob())
        OnUpdate(nullptr, VIEWHINT_SHOW_RECT, VXPanRect(m_mapping.VisibleRect(), dx, dy));
    return true;
}

void CVXView::OnZoomIn()
{
    if (!GetJob())
        return;
    QPointF about;
    ZoomStep(CVXViewMapping::kZoomStep, ZoomInPoint(&about));
}

void CVXView::OnZoomOut()
{
    if (GetJob())
        ZoomStep(1.0 / CVXViewMapping::kZoomStep, nullptr);
}

void CVXView::OnZoomExtents()
{
    if (!GetJob())
        return;
    m_mapping.PushPrevious();
    // The board's image is shown again while it is valid; the cache refits otherwise.
    if (m_pBoardCache && m_pBoardCache->IsStored())
        m_pBoardCache->Refresh();
    else
        FitBoard();
}

void CVXView::OnZoomPrevious()
{
    if (m_mapping.SwapPrevious())
        MappingChanged();
}

void CVXView::OnUpdateZoomPrevious(vx::CmdUI& ui)
{
    ui.Enable(m_mapping.HasPrevious());
}

void CVXView::OnUpdateCopyMove(vx::CmdUI& ui)
{
    const CVXJob* job = GetJob();
    bool marked = false;
    if (job) {
        marked = job->GetEditMode() == 3
                     ? job->GetMarkedCopyCount() > 0
                     : job->GetMarkedPointCount() + job->GetMarkedLineCount() + job->GetMarkedCopyCount() > 0;
    }
    ui.Enable(marked || (m_pArrowMode && m_pArrowMode->IsDragging()));
}

void CVXView::OnRedrawCurrentWindow()
{
    // A view that follows the board fits it again, in case the window or the board changed.
    if (m_mapping.FitToBoard())
        FitBoard();
    else
        Redraw();
}

void CVXView::Redraw()
{
    m_redrawClip = QRect();
    m_redrawPending = true;
    PostRedraw();
}

void CVXView::RedrawRect(const QRect& device)
{
    // A whole redraw already asked for covers the rectangle.
    if (m_redrawPending && m_redrawClip.isNull())
        return;
    m_redrawClip |= device;
    m_redrawPending = true;
    PostRedraw();
}

void CVXView::RedrawForSize()
{
    m_sizeRedrawPending = true;
    PostRedraw();
}

void CVXView::PostRedraw()
{
    if (m_redrawPosted || m_drawing)
        return;
    m_redrawPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_redrawPosted = false;
        if (m_redrawPending || (m_sizeRedrawPending && !ShowsCurrentPicture())) {
            DrawNow();
        } else if (m_sizeRedrawPending) {
            // The size came back to that of the picture, which shows as it is.
            m_sizeRedrawPending = false;
            viewport()->update();
        }
    });
}

bool CVXView::ShowsCurrentPicture() const
{
    const QSize client = viewport()->size();
    return m_shown && m_shown->client == client && m_shown->state == m_mapping.GetState() &&
           m_shown->bottom == m_bBottomSide && m_sink.Size() == client;
}

bool CVXView::DrawNow()
{
    if (m_drawing) {
        // The running draw stops and starts again.
        m_redrawPending = true;
        return false;
    }
    m_redrawPending = false;
    m_sizeRedrawPending = false;
    const QRect partial = std::exchange(m_redrawClip, QRect());
    CVXJob* job = GetJob();
    const QSize client = viewport()->size();
    if (client.isEmpty())
        return false;
    const bool drawPart = !partial.isNull() && ShowsCurrentPicture();
    // Suspended drawing keeps what the back buffer holds.
    if (job && VXViewInfo().drawingSuspended)
        return false;
    m_drawing = true;
    CVXViewSurfMgr* mgr = PrepareSurfMgr();
    const ShownPicture drawing{client, m_mapping.GetState(), m_bBottomSide};
    m_shown.reset();
    // The mapping may have changed since the back buffer was drawn.
    mgr->m_backImage = false;
    bool finished = true;
    const std::shared_ptr<bool> alive = m_alive;
    // A draw shorter than the first look at the halt request shows its picture when it is done;
    // a longer one shows what it has drawn from then on, layer by layer. Paced and single-step
    // drawing is there to be watched: it reaches the screen from the start.
    const CVXViewInfo& info = VXViewInfo();
    m_screenHeld = !(info.elementDelay > 0 || info.layerDelay > 0 || info.clustering > 0 || m_nSingleStep != 0);
    m_drawClock.start();
    if (job) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const vx::DocFrame* frame = GetParentFrame();
        CVXStatusLine status(job);
        status.SetText(QStringLiteral("Drawing ") + (frame ? frame->windowTitle() : QString()));
        CVXOrthoTransformAndOffset bottom;
        const CVXOrthoTransformAndOffset* xf = BottomTransform(&bottom);
        const CVXRect part(partial.left(), partial.top(), partial.right() + 1, partial.bottom() + 1);
        DrawJobLayers(job, mgr, drawPart ? part : mgr->DeviceRect(), xf, &status);
        if (*alive && !m_halted && m_nPendingLabels) {
            const int kind = m_nPendingLabels;
            m_nPendingLabels = 0;
            DrawLabels(job, mgr, kind, xf);
        }
        QGuiApplication::restoreOverrideCursor();
        if (!*alive)
            return false;
        m_nSingleStep = 0;
        finished = !m_halted;
    } else {
        mgr->EraseWorldRect(nullptr);
    }
    m_drawing = false;
    m_screenHeld = false;
    const IndexedPixels back = BackBuffer();
    if (!back.IsNull())
        m_sink.Convert(back, drawPart ? partial & QRect(QPoint(0, 0), client) : QRect(QPoint(0, 0), client));
    if (finished) {
        ++m_drawCount;
        m_shown = drawing;
    }
    // The crosshair follows the picture's mapping.
    if (job && m_pSurfMgr)
        DrawCrosshair(m_pSurfMgr->DeviceRect(), false);
    viewport()->update();
    if (m_redrawPending || m_sizeRedrawPending)
        PostRedraw();
    return finished;
}

void CVXView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    if (m_sink.Size() != viewport()->size()) {
        // Until the new size is drawn the last picture shows at its own size, so that a window
        // made a little smaller or larger while it draws does not go blank.
        painter.fillRect(viewport()->rect(), m_sink.Lut()[0] ? QColor::fromRgb(m_sink.Lut()[0]) : QColor(Qt::black));
        painter.drawImage(0, 0, m_sink.Image());
        return;
    }
    const bool own = ComposeOverlays(&m_composed);
    const QImage& base = own ? m_composed : m_sink.Image();
    // Only what the paint asks for is copied: following the mouse repaints a few lines. The
    // gestures' overlays go on a copy of the part of the picture they cover, inverted pixel by
    // pixel; the rest is copied as it is.
    const QRegion asked = event->region() & base.rect();
    const QRegion overlays = HasGestureOverlays() ? GestureOverlayRegion() & asked : QRegion();
    const QRegion plain = asked - overlays;
    // One copy of the rectangle around the plain part costs less than one for each of many
    // small rectangles, but not when they are a few thin lines across the view (a drag outline).
    int64_t area = 0;
    for (const QRect& r : plain)
        area += int64_t(r.width()) * r.height();
    const QRect around = plain.boundingRect();
    if (plain.rectCount() <= 16 || 4 * area < int64_t(around.width()) * around.height()) {
        for (const QRect& r : plain)
            DrawImagePart(painter, r.topLeft(), base, r);
    } else {
        painter.drawImage(around.topLeft(), base, around);
    }
    for (const QRect& r : overlays) {
        QImage part = base.copy(r);
        PaintGestureOverlays(part, r.topLeft());
        DrawImagePart(painter, r.topLeft(), part, part.rect());
    }
}

bool CVXView::ComposeOverlays(QImage* image)
{
    CVXJob* job = GetJob();
    CVXViewSurfMgr* mgr = m_pSurfMgr.get();
    if (!job || !mgr || m_drawing)
        return false;
    CVXViewRepair* repair = GetViewRepair();
    const bool highlight = repair && repair->GetHighlightPointCount() > 0;
    const bool grid = IsGridDrawable(mgr);
    const bool measure = (g_nInteractionMode == 2 && job->GetMeasureObjectCount() == 2) || GetViewDFM()->IsResultShown();
    if (!highlight && !grid && !measure) {
        m_composedKey = 0;
        return false;
    }
    const QImage& base = m_sink.Image();
    // A paint that changes nothing the overlays show (an expose, a window over the view) shows
    // the picture composed before: thousands of highlight markers take longer than the paint.
    OverlayHash key;
    key.Add(base.cacheKey());
    key.Add(m_mapping.Centre().x());
    key.Add(m_mapping.Centre().y());
    key.Add(m_mapping.Scale());
    key.Add(viewport()->width());
    key.Add(viewport()->height());
    key.Add(m_bBottomSide);
    key.Add(highlight ? repair->GetHighlightSet().size() : 0);
    if (highlight)
        key.AddBytes(repair->GetHighlightSet().data(), repair->GetHighlightSet().size() * sizeof(CVXPoint));
    key.Add(grid ? job->GetGridStep() : 0);
    key.Add(measure);
    key.Add(VXViewInfo().markers);
    if (key.value == m_composedKey && image->size() == base.size())
        return true;
    m_composedKey = key.value;
    // The overlays go on a copy: the screen image stays what the back buffer holds. The copy's
    // buffer is kept from paint to paint; with highlight markers it is copied row by row as they
    // go on.
    if (image->size() != base.size() || image->format() != base.format() || image->bytesPerLine() != base.bytesPerLine())
        *image = base.copy();
    else if (!highlight)
        std::memcpy(image->bits(), base.constBits(), size_t(base.sizeInBytes()));
    CVXOrthoTransformAndOffset bottom;
    const CVXOrthoTransformAndOffset* xf = BottomTransform(&bottom);
    // In the order of a repaint from a complete back buffer.
    if (highlight)
        DrawHighlightSet(mgr, image, xf, &base);
    if (grid)
        DrawGrid(mgr, image, xf);
    if (measure)
        DrawMeasureOverlay(mgr, image, xf);
    return true;
}

void CVXView::resizeEvent(QResizeEvent* event)
{
    vx::View::resizeEvent(event);
    // While the frame is moved or sized the size is only noted; its end draws once.
    if (m_bSizing) {
        m_bSizedWhileSizing = true;
        return;
    }
    m_mapping.SetClientSize(viewport()->size());
    if (m_mapping.FitToBoard() && m_mapping.Fit(m_boardExtents))
        m_mapping.SetFitToBoard(true);
    MappingChanged(true, false);
    RedrawForSize();
}

bool CVXView::OnScrollBy(QSize distance, bool doScroll)
{
    m_scrollByMoved = vx::View::OnScrollBy(distance, doScroll);
    m_scrollByCalled = true;
    return m_scrollByMoved;
}

void CVXView::scrollContentsBy(int, int)
{
    if (m_settingScroll)
        return;
    m_mapping.SetScrollPosition(GetScrollPosition());
    UpdateNavView(true);
    Redraw();
}

QSize CVXView::sizeHint() const
{
    // A new window takes three quarters of the workspace, as a new child window does by default.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QMdiArea*>(w))
            return area->viewport()->size() * 3 / 4;
    }
    return vx::View::sizeHint();
}

void CVXView::showEvent(QShowEvent* event)
{
    vx::View::showEvent(event);
    if (m_fitOnShow) {
        m_fitOnShow = false;
        FitBoard();
    }
}
