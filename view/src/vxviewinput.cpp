// The view's side of the mouse and the keyboard: the state every gesture shares, the deferred
// right release, hover and leave, the mode switch and the routing of the modes' commands.

#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "foundation/vxsettings.h"
#include "render/vxviewsurfmgr.h"
#include "vx/message.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

unsigned MouseFlags(const QMouseEvent& e)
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
    if (m_nDragState == 0 && (flags & MK_LBUTTON) &&
        (std::abs(point.x() - m_ptDragStart.x()) > VX_DRAG_CX || std::abs(point.y() - m_ptDragStart.y()) > VX_DRAG_CY)) {
        m_nDragState = (flags & MK_RBUTTON) ? 3 : 1;
        viewport()->grabMouse();
        dragStart = true;
    }
    m_ptMouse = point;
    if (m_nDragState != 0 && g_nInteractionMode == 0 && (flags & MK_SHIFT))
        ConstrainDragPoint(&m_ptMouse, m_ptDragStart);
    if (g_bCarryCrosshair) {
        if (CVXJob* job = GetJob(); job && m_pSurfMgr) {
            CVXPoint w = DeviceToWorldPoint(m_ptMouse);
            if (job->GetCursorToGrid())
                w = CVXPoint{job->GridValRounder(w.x, 0, 0), job->GridValRounder(w.y, 1, 0)};
            job->SetCurrentLocation(w);
            if (m_nDragState == 0)
                viewport()->update();
        }
    }
    if (m_pMode)
        m_pMode->OnMouseMove(flags, m_ptMouse, dragStart);
}

void CVXView::OnLButtonDown(unsigned flags, QPoint point)
{
    m_bLeftButtonDown = true;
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

void CVXView::OnRButtonUp(unsigned flags, QPoint point)
{
    if (m_bRButtonUpPending) {
        // The release that ends a double-click.
        m_bRButtonUpPending = false;
        KillTimer(VX_RBUTTONUP_TIMER);
        return;
    }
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
    if (RtDblClickZoom())
        OnZoomOut();
}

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
    OnZoomExtents();
}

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
    OnRButtonDown(MK_RBUTTON, p);
    OnRButtonUp(0, p);
}

bool CVXView::PreTranslateMessage(const QKeyEvent& event)
{
    if (event.type() == QEvent::KeyPress && event.key() == Qt::Key_Escape)
        vx::PostCommand(this, ID_ESCAPE);
    return vx::View::PreTranslateMessage(event);
}

void CVXView::OnKeyDown(int key)
{
    if (!g_bCarryCrosshair)
        MoveLocationByKey(key);
}

void CVXView::BeginRubberBand(unsigned flags, QPoint point)
{
    const int kept = g_nInteractionMode;
    SwitchMode(1);
    if (m_pMode == m_pBoxMode.get())
        m_pBoxMode->BeginFromMode(flags, point, kept);
}

void CVXView::ResetDrag()
{
    if (m_nDragState != 0)
        viewport()->releaseMouse();
    m_nDragState = 0;
    m_ptDragStart = m_ptDragLast = QPoint();
}

void CVXView::ShowPanCursor()
{
    m_panning = true;
    viewport()->setCursor(Qt::ClosedHandCursor);
}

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
    OnUpdate(nullptr, VIEWHINT_CENTER_ON_POINT, DeviceToWorldPoint(centre - d));
}

void CVXView::ZoomToDeviceRect(const CVXRect& band)
{
    if (!GetJob() || !m_pSurfMgr)
        return;
    const CVXPoint a = DeviceToWorldPoint(QPoint(band.left, band.top));
    const CVXPoint b = DeviceToWorldPoint(QPoint(band.right, band.bottom));
    CVXRect r(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, r);
}

void CVXView::OpenViewOnDeviceRect(const CVXRect&)
{
    // A second window on a rectangle comes with the window commands; until then nothing opens.
}

// ---- commands of the modes ----

void CVXView::OnModeCommand(uint32_t id)
{
    DispatchModeCommand(id);
}

bool CVXView::DispatchModeCommand(uint32_t id)
{
    return m_pMode && m_pMode->OnModeCommand(id);
}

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
    m_band = band;
    m_bandShown = shown;
    viewport()->update();
}

void CVXView::SetDragOverlay(std::vector<QLine> lines)
{
    m_dragOverlay = std::move(lines);
    viewport()->update();
}

void CVXView::PaintGestureOverlays(QPainter& painter)
{
    if (!m_bandShown && m_dragOverlay.empty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 0));
    if (m_bandShown) {
        const CVXRect b = m_band;
        if (b.right == b.left)
            painter.drawLine(b.left, b.top, b.left, b.bottom);
        else if (b.bottom == b.top)
            painter.drawLine(b.left, b.top, b.right, b.top);
        else
            painter.drawPolyline(QPolygon({QPoint(b.left, b.top), QPoint(b.right, b.top), QPoint(b.right, b.bottom),
                                           QPoint(b.left, b.bottom), QPoint(b.left, b.top)}));
    }
    for (const QLine& l : m_dragOverlay)
        painter.drawLine(l);
    painter.restore();
}
