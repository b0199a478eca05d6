// The view's side of the mouse and the keyboard: the state every gesture shares, the deferred
// right release, hover and leave, the mode switch and the routing of the modes' commands.

#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "foundation/vxsettings.h"
#include "render/vxviewsurfmgr.h"
#include "vx/message.h"
#include "vx/resources.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <map>
#include <cstdlib>

namespace {

// Qt reports the buttons as they are after the event, so the flags of a release no longer contain
// the button that was let go, while those of a press do.
unsigned MouseFlags(const QSinglePointEvent& e)
{
    unsigned f = 0;
    const Qt::MouseButtons b = e.buttons();
    if (b & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (b & Qt::RightButton)
        f |= MK_RBUTTON;
    if (b & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (e.modifiers() & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (e.modifiers() & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

} // namespace

// Snaps the point to the vertical, the horizontal or a diagonal through the anchor a. From anchor
// (0,0), (3,10) becomes (0,10), (10,3) becomes (10,0), and (10,-7) becomes (10,-10), as the
// diagonal takes the longer distance and keeps both signs. The 64-bit differences keep the
// doubling from overflowing.
void ConstrainDragPoint(QPoint* p, QPoint a)
{
    const int64_t dx = int64_t(p->x()) - a.x(), dy = int64_t(p->y()) - a.y();
    if (std::llabs(dy) >= std::llabs(2 * dx)) {
        p->setX(a.x());
    } else if (std::llabs(dx) >= std::llabs(2 * dy)) {
        p->setY(a.y());
    } else {
        const int64_t d = std::max(std::llabs(dx), std::llabs(dy));
        p->setX(int(a.x() + (dx < 0 ? -d : d)));
        p->setY(int(a.y() + (dy < 0 ? -d : d)));
    }
}

// Acts on the focused view, or else on the active one. With neither, just the mode number is
// stored. Asking for the mode object already in place changes nothing.
void SwitchMode(int mode)
{
    CVXView* view = g_pFocusedView;
    if (!view) {
        IVXAppServices* app = VXGetProcessAppServices();
        view = app ? dynamic_cast<CVXView*>(app->GetActiveView()) : nullptr;
    }
    if (!view) {
        g_nInteractionMode = mode;
        return;
    }
    CVXViewMode* next = mode == 0 ? static_cast<CVXViewMode*>(view->ArrowMode())
                        : mode == 1 ? static_cast<CVXViewMode*>(view->BoxMode())
                                    : nullptr;
    if (!next || view->GetMode() == next)
        return;
    CVXViewMode* old = view->GetMode();
    if (old)
        old->Deactivate();
    const int oldNumber = g_nInteractionMode;
    // The number and the mode object are set before Activate, so code called from there finds the
    // new mode in place. If it refuses, both are put back and the old mode, already deactivated
    // above, is activated again.
    g_nInteractionMode = mode;
    view->SetModeObject(next);
    if (!next->Activate()) {
        g_nInteractionMode = oldNumber;
        view->SetModeObject(old);
        if (old)
            old->Activate();
    }
}

int CVXView::GetInteractionMode() const
{
    return g_nInteractionMode;
}

// ---- Qt events into the handlers ----

void CVXView::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(MouseFlags(*event), event->position().toPoint());
    vx::View::mouseMoveEvent(event);
}

void CVXView::mousePressEvent(QMouseEvent* event)
{
    const unsigned flags = MouseFlags(*event);
    const QPoint p = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        // Of the three buttons, the left one alone moves the keyboard focus to the view.
        setFocus(Qt::MouseFocusReason);
        OnLButtonDown(flags, p);
        break;
    case Qt::RightButton:
        OnRButtonDown(flags, p);
        break;
    case Qt::MiddleButton:
        OnMButtonDown(flags, p);
        break;
    default:
        break;
    }
}

void CVXView::mouseReleaseEvent(QMouseEvent* event)
{
    const unsigned flags = MouseFlags(*event);
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(flags, p);
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(flags, p);
}

// Qt sends this in place of the second press, and an ordinary release follows. That is why
// OnLButtonDblClk marks the button as down itself and why OnRButtonUp has to recognise the release
// that belongs to a double-click.
void CVXView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const unsigned flags = MouseFlags(*event);
    const QPoint p = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        OnLButtonDblClk(flags, p);
        break;
    case Qt::RightButton:
        OnRButtonDblClk(flags, p);
        break;
    case Qt::MiddleButton:
        OnMButtonDblClk(flags, p);
        break;
    default:
        break;
    }
}

void CVXView::keyPressEvent(QKeyEvent* event)
{
    OnKeyDown(event->key());
    vx::View::keyPressEvent(event);
}

void CVXView::leaveEvent(QEvent* event)
{
    OnMouseLeave();
    vx::View::leaveEvent(event);
}

// ---- the handlers ----

void CVXView::OnMouseMove(unsigned flags, QPoint point)
{
    m_bMouseSeen = true;
    // Hover comes once the mouse rests; every move starts the wait again while it is armed.
    if (m_hoverArmed)
        m_hoverTimer.start(VX_HOVER_MS);
    bool dragStart = false;
    // A press becomes a drag once the mouse is further from the start than VX_DRAG_CX or
    // VX_DRAG_CY; a distance equal to the limit is still a click. The mode sees dragStart set for
    // this one move.
    if (m_nDragState == 0 && (flags & MK_LBUTTON) &&
        (std::abs(point.x() - m_ptDragStart.x()) > VX_DRAG_CX || std::abs(point.y() - m_ptDragStart.y()) > VX_DRAG_CY)) {
        // State 3 marks a drag with both buttons down, state 1 one with the left button alone. The
        // mouse stays grabbed until a button is released or ResetDrag runs.
        m_nDragState = (flags & MK_RBUTTON) ? 3 : 1;
        viewport()->grabMouse();
        dragStart = true;
    }
    m_ptMouse = point;
    // Done before the crosshair and the mode are served, so both work with the constrained point.
    // It applies in mode 0 with Shift held.
    if (m_nDragState != 0 && g_nInteractionMode == 0 && (flags & MK_SHIFT))
        ConstrainDragPoint(&m_ptMouse, m_ptDragStart);
    if (g_bCarryCrosshair) {
        // The location follows each move here, snapped to the grid if the job asks for it; the
        // document's views are notified later, from OnMouseHover, when the mouse rests.
        if (CVXJob* job = GetJob(); job && m_pSurfMgr) {
            CVXPoint w = DeviceToWorldPoint(m_ptMouse);
            if (job->GetCursorToGrid())
                w = CVXPoint{job->GridValRounder(w.x, 0, 0), job->GridValRounder(w.y, 1, 0)};
            job->SetCurrentLocation(w);
            // During a drag the location still changes, but the crosshair is left where it was.
            if (m_nDragState == 0)
                DrawCrosshair(m_pSurfMgr->DeviceRect(), false);
        }
    }
    if (m_pMode)
        m_pMode->OnMouseMove(flags, m_ptMouse, dragStart);
}

void CVXView::OnLButtonDown(unsigned flags, QPoint point)
{
    m_bLeftButtonDown = true;
    // A second button pressed during a drag must not move the point the drag is measured from.
    if (m_nDragState == 0)
        m_ptDragStart = m_ptDragLast = point;
    if (m_pMode)
        m_pMode->OnLButtonDown(flags, point);
}

void CVXView::OnLButtonDblClk(unsigned flags, QPoint point)
{
    m_bLeftButtonDown = true;
    if (m_pMode)
        m_pMode->OnLButtonDblClk(flags, point);
}

void CVXView::OnLButtonUp(unsigned flags, QPoint point)
{
    m_bLeftButtonDown = false;
    m_nCtrlAtButtonUp = flags & MK_CONTROL;
    // The grab ends before the mode gets the release. m_nDragState is left as it is, so the mode
    // can still see that a drag took place; ResetDrag is what clears it.
    if (m_nDragState != 0)
        viewport()->releaseMouse();
    if (m_pMode)
        m_pMode->OnLButtonUp(flags, point);
}

void CVXView::OnRButtonDown(unsigned flags, QPoint point)
{
    if (m_nDragState == 0)
        m_ptDragStart = m_ptDragLast = point;
    m_bRightButtonDown = true;
    if (m_pMode)
        m_pMode->OnRButtonDown(flags, point);
}

// If a right double-click zooms, a release has to wait until it is clear that no second click
// follows. The order is then press, release (held back), double-click (stops the timer, zooms
// out), release (dropped). With a single click the timer runs out and OnTimer delivers the
// release.
void CVXView::OnRButtonUp(unsigned flags, QPoint point)
{
    if (m_bRButtonUpPending) {
        // The release that ends a double-click.
        m_bRButtonUpPending = false;
        KillTimer(VX_RBUTTONUP_TIMER);
        return;
    }
    // Saved because the delivery may come later from the timer, when the mouse has moved on.
    m_ptRButtonUp = point;
    m_nRButtonUpFlags = flags;
    if (RtDblClickZoom()) {
        SetTimer(VX_RBUTTONUP_TIMER, VX_DOUBLE_CLICK_MS);
        m_bRButtonUpPending = true;
    } else {
        DeliverRButtonUp();
    }
}

void CVXView::OnTimer(int id)
{
    // The pending flag is tested as well as the id, so a tick that arrives after the release was
    // dealt with does nothing. Clearing it before the delivery keeps the release from being handed
    // on twice.
    if (m_bRButtonUpPending && id == VX_RBUTTONUP_TIMER) {
        m_bRButtonUpPending = false;
        KillTimer(VX_RBUTTONUP_TIMER);
        DeliverRButtonUp();
    }
}

void CVXView::OnRButtonDblClk(unsigned, QPoint)
{
    // The pending flag stays: the release after the double-click is dropped.
    KillTimer(VX_RBUTTONUP_TIMER);
    // With the setting off no release was held back, so the one that follows reaches the mode in
    // the normal way.
    if (RtDblClickZoom())
        OnZoomOut();
}

// Ends the right click with the point and flags stored by OnRButtonUp, either at once or after the
// double-click time. The order matches OnLButtonUp: note Ctrl, let go of the mouse, then tell the
// mode.
void CVXView::DeliverRButtonUp()
{
    m_bRightButtonDown = false;
    m_nCtrlAtButtonUp = m_nRButtonUpFlags & MK_CONTROL;
    if (m_nDragState != 0)
        viewport()->releaseMouse();
    if (m_pMode)
        m_pMode->OnRButtonUp(m_nRButtonUpFlags, m_ptRButtonUp);
}

void CVXView::OnMButtonDown(unsigned flags, QPoint point)
{
    // The mode comes first, because after the view recentres the same device point lies over
    // another place on the board.
    if (m_pMode)
        m_pMode->OnMButtonDown(flags, point);
    // The point under the middle button comes to the centre.
    if (GetJob() && m_pSurfMgr)
        OnUpdate(nullptr, VIEWHINT_CENTER_ON_POINT, DeviceToWorldPoint(point));
}

void CVXView::OnMButtonDblClk(unsigned flags, QPoint point)
{
    if (m_pMode)
        m_pMode->OnMButtonDblClk(flags, point);
    // The first press of the pair has already recentred the view; fitting the extents afterwards
    // replaces that position.
    OnZoomExtents();
}

void CVXView::wheelEvent(QWheelEvent* event)
{
    // Accepted even if nothing zooms, so the wheel does not go on to a parent widget.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0 || !GetJob())
        return;
    // The mode may take the wheel for itself; otherwise the view zooms.
    if (m_pMode && m_pMode->OnMouseWheel(MouseFlags(*event), delta, event->position().toPoint()))
        return;
    // Whole notches only; Shift takes half steps.
    const double step = event->modifiers() & Qt::ShiftModifier ? 1.414213562 : CVXViewMapping::kZoomStep;
    // Declared beside the pointer because the result of ZoomInPoint may refer to it, so it has to
    // live until ZoomStep returns.
    QPointF storage;
    const QPointF* about = ZoomInPoint(&storage);
    // A wheel notch is 120 units and the division drops the rest: a delta of -240 gives two steps
    // by 1/step, and a delta of 60 gives a count of zero.
    ZoomStep(delta > 0 ? step : 1.0 / step, about, std::abs(delta) / 120);
    QCursor::setPos(viewport()->mapToGlobal(viewport()->rect().center()));
}

// Runs when the mouse has rested for VX_HOVER_MS. Hover is disarmed first, so later moves do not
// start the timer again unless the mode returns true to ask for more; otherwise OnMouseLeave arms
// it for the next visit.
void CVXView::OnMouseHover()
{
    m_hoverArmed = false;
    if (g_bCarryCrosshair) {
        if (vx::Document* doc = GetDocument())
            doc->UpdateAllViews(this, VIEWHINT_LOCATION_CHANGED);
    }
    if (m_pMode && m_pMode->OnMouseHover(m_ptMouse))
        m_hoverArmed = true;
}

void CVXView::OnMouseLeave()
{
    m_hoverTimer.stop();
    m_hoverArmed = true;
}

void CVXView::OnContextKey()
{
    // A right click at the pointer, which the modes answer with their popups.
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    // The flags imitate real events: the button is set in the press and already gone in the
    // release. The release passes through OnRButtonUp, so the popup may wait for the double-click
    // time too.
    OnRButtonDown(MK_RBUTTON, p);
    OnRButtonUp(0, p);
}

bool CVXView::PreTranslateMessage(const QKeyEvent& event)
{
    // Escape is posted and not consumed here; the key still goes on to the accelerators and the
    // base class.
    if (event.type() == QEvent::KeyPress && event.key() == Qt::Key_Escape)
        vx::PostCommand(this, ID_ESCAPE);
    // The table is loaded with the first key. An empty one is stored if there are no records, so
    // the resource is not looked up again for later keys.
    if (!m_accelerators) {
        const std::vector<vx::Accel>* records = vx::Resources().Accelerators(IDR_VIEW_KEYS);
        m_accelerators = records ? vx::AcceleratorTable(*records) : vx::AcceleratorTable();
    }
    if (vx::TranslateAccelerator(*m_accelerators, event, this))
        return true;
    return vx::View::PreTranslateMessage(event);
}

void CVXView::OnKeyDown(int key)
{
    // While the crosshair is carried the mouse sets the location, so the keys must not move it as
    // well.
    if (!g_bCarryCrosshair)
        MoveLocationByKey(key);
}

void CVXView::BeginRubberBand(unsigned flags, QPoint point)
{
    // Read before the switch, which overwrites the number; the box mode receives it as the mode
    // the gesture came from.
    const int kept = g_nInteractionMode;
    SwitchMode(1);
    // The switch can fail, or reach a different view if another one has the focus. The band starts
    // only if this view really is in its box mode.
    if (m_pMode == m_pBoxMode.get())
        m_pBoxMode->BeginFromMode(flags, point, kept);
}

void CVXView::ResetDrag()
{
    // The state tells whether the mouse was grabbed, so it has to be read before it is cleared.
    if (m_nDragState != 0)
        viewport()->releaseMouse();
    m_nDragState = 0;
    m_ptDragStart = m_ptDragLast = QPoint();
}

// Cursors are loaded once per id and then come from the map. If the picture is missing, the
// standard Qt shape is stored in its place; an id outside the table gets the arrow and is not
// stored.
QCursor VXViewCursor(int id)
{
    struct Resource {
        int id;
        QPoint hot;
        Qt::CursorShape standIn;
    };
    static const Resource resources[] = {{IDC_PAN_HAND, QPoint(16, 14), Qt::ClosedHandCursor},
                                         {IDC_DRAG_COPY, QPoint(23, 0), Qt::DragCopyCursor},
                                         {IDC_DRAG_MOVE, QPoint(23, 0), Qt::DragMoveCursor}};
    static std::map<int, QCursor> loaded;
    if (auto it = loaded.find(id); it != loaded.end())
        return it->second;
    for (const Resource& r : resources)
        if (r.id == id) {
            const QPixmap picture(QStringLiteral(":/lumora/cursors/%1.png").arg(id));
            return loaded[id] = picture.isNull() ? QCursor(r.standIn) : QCursor(picture, r.hot.x(), r.hot.y());
        }
    return QCursor(Qt::ArrowCursor);
}

void CVXView::ShowPanCursor()
{
    m_panning = true;
    viewport()->setCursor(VXViewCursor(IDC_PAN_HAND));
}

// Moves the view once, at the end of the drag. The cursor is restored before the early return, so
// a pan without movement also gets rid of the hand.
void CVXView::EndDragPan()
{
    if (!m_panning)
        return;
    m_panning = false;
    viewport()->unsetCursor();
    const QPoint d = m_ptDragLast - m_ptDragStart;
    if (d.isNull() || !GetJob() || !m_pSurfMgr)
        return;
    // The board follows the mouse: the new centre lies opposite the drag.
    const QPoint centre(viewport()->width() / 2, viewport()->height() / 2);
    // In an 800 by 600 viewport a drag from (100,100) to (150,100) gives d = (50,0). The world
    // point under (350,300) becomes the centre, so the board ends up 50 pixels further right.
    OnUpdate(nullptr, VIEWHINT_CENTER_ON_POINT, DeviceToWorldPoint(centre - d));
}

bool CVXView::DeviceRectToWorld(const CVXRect& band, CVXRect* world) const
{
    if (!GetJob() || !m_pSurfMgr)
        return false;
    // Two opposite corners are converted and then sorted, because a band can be dragged in any
    // direction and an axis may run the other way in the world. A result without width or height
    // returns false, although it has been written to world.
    const CVXPoint a = DeviceToWorldPoint(QPoint(band.left, band.top));
    const CVXPoint b = DeviceToWorldPoint(QPoint(band.right, band.bottom));
    *world = CVXRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    return world->Width() > 0 && world->Height() > 0;
}

void CVXView::ZoomToDeviceRect(const CVXRect& band)
{
    CVXRect r;
    // A band without area, such as a plain click, leaves the zoom alone.
    if (DeviceRectToWorld(band, &r))
        OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, r);
}

bool CVXView::OpenViewOnDeviceRect(const CVXRect& band)
{
    CVXRect r;
    return DeviceRectToWorld(band, &r) && OpenViewOnRect(&r);
}

// ---- commands of the modes ----

void CVXView::OnModeCommand(uint32_t id)
{
    DispatchModeCommand(id);
}

bool CVXView::DispatchModeCommand(uint32_t id)
{
    // False means that there is no mode or that the mode did not take the command.
    return m_pMode && m_pMode->OnModeCommand(id);
}

// Copy and move belong to the arrow mode. From another mode the view switches over, starts an
// element drag at the current location, runs the command and returns to the mode it came from.
bool CVXView::OnCopyMoveCommand(uint32_t id)
{
    if (g_nInteractionMode == 0)
        return DispatchModeCommand(id);
    const int kept = g_nInteractionMode;
    SwitchMode(0);
    if (m_pMode != m_pArrowMode.get())
        return false;
    if (id != ID_COPY_TO_ROTATE) {
        if (CVXJob* job = GetJob()) {
            const CVXPoint here = job->GetCurrentLocation();
            // The first argument follows from the order of the ids: those from ID_MOVE_TO_HERE
            // upwards pass true. Renumbering the ids would change which commands do so.
            // ID_COPY_TO_ROTATE starts no drag here.
            m_pArrowMode->BeginElementDrag(id >= ID_MOVE_TO_HERE, &here, nullptr);
        }
    }
    const bool handled = DispatchModeCommand(id);
    SwitchMode(kept);
    return handled;
}

// ---- overlays ----

void CVXView::SetBandOverlay(const CVXRect& band, bool shown)
{
    // Taken before the members change. UpdateGestureOverlays joins it with the region afterwards,
    // so the lines at the old place are repainted away along with the new ones being shown.
    const QRegion before = GestureOverlayRegion();
    m_band = band;
    m_bandShown = shown;
    UpdateGestureOverlays(before);
}

void CVXView::SetDragOverlay(std::vector<QLine> lines)
{
    const QRegion before = GestureOverlayRegion();
    m_dragOverlay = std::move(lines);
    UpdateGestureOverlays(before);
}

void CVXView::DrawCrosshair(const CVXRect& clip, bool grow, const int*)
{
    // The overlay is state: the paint shows the crosshair at its new place only, so the old one,
    // whatever its size, leaves no trace.
    CVXJob* job = GetJob();
    if (!job)
        return;
    CVXRect c = clip;
    // Lets the centre lie up to one arm's length outside the clip. With a clip from 0 to 800 and a
    // size of 10, x may run from -10 to 809.
    if (grow)
        c.InflateRect(g_nCrosshairSize, g_nCrosshairSize);
    const QPoint d = WorldToDevicePoint(job->GetCurrentLocation());
    const QPoint was = m_ptCrosshair;
    const QRegion before = GestureOverlayRegion();
    // The left and top edges belong to the clip, the right and bottom ones do not. A centre that
    // falls outside is replaced by a marker position.
    m_ptCrosshair = d.x() >= c.left && d.x() < c.right && d.y() >= c.top && d.y() < c.bottom ? d : kCrosshairOutside;
    // An unchanged place costs no repaint, which matters as this runs on mouse moves.
    if (m_ptCrosshair != was)
        UpdateGestureOverlays(before);
}

void CVXView::EraseCrosshair()
{
    const QRect r = viewport()->rect();
    // 64-bit values keep the sums with the arm length from overflowing for extreme positions. If
    // no arm can touch the viewport, the stored place is left unchanged.
    const int64_t s = g_nCrosshairSize, x = m_ptCrosshair.x(), y = m_ptCrosshair.y();
    if (r.left() <= x + s && r.right() + 1 >= x - s && r.top() <= y + s && r.bottom() + 1 >= y - s) {
        const QRegion before = GestureOverlayRegion();
        m_ptCrosshair = kCrosshairErased;
        UpdateGestureOverlays(before);
    }
}

bool CVXView::HasGestureOverlays() const
{
    // The crosshair counts if its centre is in the viewport, the same test that
    // GestureOverlayRegion and PaintGestureOverlays use; the three have to agree.
    return m_bandShown || !m_dragOverlay.empty() || viewport()->rect().contains(m_ptCrosshair);
}

namespace {

// Inverts the colour bits of the pixels of a line (exclusive-or with white), clipped to the
// image; the same line drawn twice leaves the image as it was.
void XorLine(QImage& image, QLine line, QPoint origin)
{
    // Far-off outlines are cut to a reach the image can show.
    if (std::max({std::abs(line.x1()), std::abs(line.y1()), std::abs(line.x2()), std::abs(line.y2())}) > (1 << 20))
        return;
    // Lines come in viewport coordinates, while the image starts at origin.
    line.translate(-origin);
    const QRect box = QRect(line.p1(), line.p2()).normalized();
    if (!box.intersects(image.rect()))
        return;
    // Lines along an axis touch only the pixels inside the image.
    if (line.y1() == line.y2() || line.x1() == line.x2()) {
        const QRect cut = box & image.rect();
        for (int y = cut.top(); y <= cut.bottom(); ++y) {
            // The cast needs 32 bits per pixel, which PaintGestureOverlays ensures before it
            // calls. The mask leaves the alpha byte alone: 0xFF102030 becomes 0xFFEFDFCF.
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = cut.left(); x <= cut.right(); ++x)
                row[x] ^= 0x00FFFFFFu;
        }
        return;
    }
    int x0 = line.x1(), y0 = line.y1();
    const int x1 = line.x2(), y1 = line.y2();
    // Integer line stepping with dy held negative, both ends included. From (0,0) to (4,2) the
    // error starts at 4 - 2 = 2 and the pixels are (0,0), (1,1), (2,1), (3,2) and (4,2).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        // Pixels outside the image are skipped but still walked over, so the part inside keeps its
        // exact course. The length limit at the top bounds this walk.
        if (x0 >= 0 && y0 >= 0 && x0 < image.width() && y0 < image.height()) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y0));
            row[x0] ^= 0x00FFFFFFu;
        }
        if (x0 == x1 && y0 == y1)
            break;
        // Doubled once, so both tests below judge the error as it was before either of them
        // changes it.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

} // namespace

QRegion CVXView::GestureOverlayRegion() const
{
    // The pixels the overlays can change, line by line: a repaint that follows the mouse
    // copies the lines, not the area they enclose.
    const QRect client = viewport()->rect();
    QRegion r;
    // A line along an axis yields just its own pixels; a slanted one yields the whole rectangle
    // around it.
    const auto addLine = [&](QPoint a, QPoint b) { r += QRect(a, b).normalized() & client; };
    if (client.contains(m_ptCrosshair)) {
        const int s = g_nCrosshairSize;
        addLine(m_ptCrosshair - QPoint(s, 0), m_ptCrosshair + QPoint(s, 0));
        addLine(m_ptCrosshair - QPoint(0, s), m_ptCrosshair + QPoint(0, s));
    }
    if (m_bandShown) {
        const QPoint a(m_band.left, m_band.top), b(m_band.right, m_band.bottom);
        addLine(a, QPoint(b.x(), a.y()));
        addLine(QPoint(b.x(), a.y()), b);
        addLine(b, QPoint(a.x(), b.y()));
        addLine(QPoint(a.x(), b.y()), a);
    }
    // Many short lines are cheaper as the one rectangle around them.
    if (m_dragOverlay.size() > 64) {
        // With 64 lines they are still added one by one; from 65 on a single box is used. It also
        // takes in pixels between the lines, which costs some repainting but changes nothing on
        // screen.
        QRect box;
        for (const QLine& l : m_dragOverlay)
            box |= QRect(l.p1(), l.p2()).normalized();
        r += box & client;
    } else {
        for (const QLine& l : m_dragOverlay)
            addLine(l.p1(), l.p2());
    }
    return r;
}

void CVXView::UpdateGestureOverlays(const QRegion& before)
{
    // Needs the region from before the change as well as the present one, because update only
    // repaints what it is given.
    viewport()->update(before | GestureOverlayRegion());
}

// Inverts the overlay lines in a freshly painted piece of the viewport whose top left corner is
// origin. Since inverting twice restores a pixel, the shapes are split so that their own lines do
// not overlap.
void CVXView::PaintGestureOverlays(QImage& image, QPoint origin)
{
    const QRect client = viewport()->rect();
    // XorLine writes whole 32-bit pixels, so another format has to be converted first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (client.contains(m_ptCrosshair)) {
        const int s = g_nCrosshairSize, x = m_ptCrosshair.x(), y = m_ptCrosshair.y();
        // The arms are cut to the viewport first, so a very large crosshair does not run into the
        // length limit of XorLine.
        const int left = std::max(client.left(), x - s), right = std::min(client.right(), x + s);
        const int top = std::max(client.top(), y - s), bottom = std::min(client.bottom(), y + s);
        // The two arms cross once: the centre pixel belongs to the first only.
        XorLine(image, QLine(left, y, right, y), origin);
        // With the centre at (5,5) and a size of 3 the upper arm covers y 2 to 4 and the lower one
        // 6 to 8. A centre on the top row has no upper arm, and the test skips it.
        if (top < y)
            XorLine(image, QLine(x, top, x, y - 1), origin);
        if (bottom > y)
            XorLine(image, QLine(x, y + 1, x, bottom), origin);
    }
    if (m_bandShown) {
        const CVXRect b = m_band;
        // A band without width or height is drawn as one line. Drawn as four sides, its opposite
        // edges would fall on the same pixels and cancel out.
        if (b.right == b.left) {
            XorLine(image, QLine(b.left, b.top, b.left, b.bottom), origin);
        } else if (b.bottom == b.top) {
            XorLine(image, QLine(b.left, b.top, b.right, b.top), origin);
        } else {
            // Each corner once.
            const int sy = b.bottom > b.top ? 1 : -1, sx = b.right > b.left ? 1 : -1;
            XorLine(image, QLine(b.left, b.top, b.right - sx, b.top), origin);
            XorLine(image, QLine(b.right, b.top, b.right, b.bottom - sy), origin);
            XorLine(image, QLine(b.right, b.bottom, b.left + sx, b.bottom), origin);
            XorLine(image, QLine(b.left, b.bottom, b.left, b.top + sy), origin);
        }
    }
    // Where two of these lines cross, or one meets the band or the crosshair, the second inversion
    // brings the original pixel back.
    for (const QLine& l : m_dragOverlay)
        XorLine(image, l, origin);
}
