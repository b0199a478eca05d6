/*
 * Shows a small overview of a job with the frame of the visible part of the focused view, and
 * turns mouse gestures on it into changes of that view. UpdateFromView stores the view and job
 * rectangles, BuildPicture fits their union into the window as a layout of pixel rectangles, and
 * painting and gestures both work from that layout. A gesture goes from press to move to release,
 * where ApplyToView converts the tracked rectangle back to world coordinates. World y grows
 * upwards, so a world rectangle's top is its smallest y and lies lowest in the picture.
 */
#include "view/vxnavview.h"

#include "view/vxnavbar.h"
#include "view/vxview.h"

#include "document/lumoradoc.h"
#include "vx/application.h"
#include "vx/frame.h"
#include "vx/message.h"
#include "vx/popupmenu.h"
#include "vx/resources.h"
#include "vx/statusbar.h"
#include "vx/ui.h"
#include "vxdb/vxjob.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr QRgb kBoardGreen = 0xFF00FF00;

// A pixel coordinate of a world value, rounded and kept in the 32-bit range.
int32_t PixelOf(double v)
{
    return RoundToInt(v);
}

CVXRect Normalized(CVXRect r)
{
    r.Normalize();
    return r;
}

// Both rectangles must be normalised, since the edges are compared as they stand.
CVXRect Union(const CVXRect& a, const CVXRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

QRect ToQRect(const CVXRect& r)
{
    return QRect(r.left, r.top, SaturateToInt(r.Width()), SaturateToInt(r.Height()));
}

} // namespace

// ---- layout ----

VXNavLayout VXComputeNavLayout(const CVXRect& area, const CVXRect& world, const CVXRect& job, const CVXRect& view)
{
    VXNavLayout l;
    const double dw = double(area.Width()), dh = double(area.Height());
    const double ww = double(world.Width()), wh = double(world.Height());
    // A window narrower or lower than its margins, or a world without extent, has no picture.
    if (!(dw > 0) || !(dh > 0) || !(ww > 0) || !(wh > 0))
        return l;
    // The smaller ratio keeps the aspect and fits both directions. A world of 1000 by 500 in an
    // area of 100 by 100 gets 0.1, so the picture is 100 by 50 pixels and is later moved down by
    // 25.
    const double scale = std::min(dw / ww, dh / wh);
    // World y grows upwards, pixel y downwards: the world's largest y is the area's top.
    const auto map = [&](const CVXRect& r) {
        // World bottom, the largest y, gives the pixel top. With world y from 0 to 500 and scale
        // 0.1, y = 500 lands on the area's top and y = 0 lies 50 pixels below it.
        CVXRect p(PixelOf(double(area.left) + (double(r.left) - world.left) * scale),
                  PixelOf(double(area.top) + (double(world.bottom) - r.bottom) * scale),
                  PixelOf(double(area.left) + (double(r.right) - world.left) * scale),
                  PixelOf(double(area.top) + (double(world.bottom) - r.top) * scale));
        p.Normalize();
        return p;
    };
    CVXRect w = map(world);
    if (w.Width() <= 0 || w.Height() <= 0)
        return l;
    // Taken from the rounded pixel size and not from 1 / scale, so that converting back matches
    // the picture as drawn.
    l.worldPerPixelX = ww / double(w.Width());
    l.worldPerPixelY = wh / double(w.Height());
    CVXRect j = map(job);
    CVXRect v = map(view);
    // A view far smaller than a pixel of the overview still shows as a frame.
    while (v.Width() <= 1 || v.Height() <= 1)
        v.InflateRect(1, 1);
    // The picture centred in the area.
    const int32_t dx = SaturateToInt(std::max<int64_t>(0, (int64_t(area.Width()) - w.Width()) / 2));
    // The lower bound of 0 matters when rounding has made the picture a pixel larger than the
    // area. All three rectangles move by the same offset to stay aligned.
    const int32_t dy = SaturateToInt(std::max<int64_t>(0, (int64_t(area.Height()) - w.Height()) / 2));
    w.OffsetSaturated(dx, dy);
    j.OffsetSaturated(dx, dy);
    v.OffsetSaturated(dx, dy);
    l.worldPix = w;
    l.jobPix = j;
    l.viewPix = v;
    l.valid = true;
    return l;
}

CVXPoint VXNavClientToWorld(const VXNavLayout& layout, const CVXRect& job, QPoint pixel)
{
    if (!layout.valid)
        return {job.left, job.top};
    // Truncated toward zero, then kept in the 32-bit range (whole numbers add exactly in double).
    const double x = std::trunc((double(pixel.x()) - layout.jobPix.left) * layout.worldPerPixelX) + job.left;
    const double y = double(job.top) - std::trunc((double(pixel.y()) - layout.jobPix.bottom) * layout.worldPerPixelY);
    return {TruncToInt(x), TruncToInt(y)};
}

void VXPaintNavPicture(QPainter& painter, const VXNavLayout& layout)
{
    if (!layout.valid)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(ToQRect(layout.jobPix), QColor::fromRgb(kBoardGreen));
    // Width 0 is a cosmetic pen in Qt: the frame stays one pixel wide under any painter scaling,
    // as on a printer.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ToQRect(layout.viewPix));
    painter.restore();
}

// Draws the same picture with any painter, without the window. It returns false with nothing drawn
// when the job has no visible extents or the area cannot hold a picture.
bool VXPaintNavigationPicture(QPainter& painter, const QRect& area, const CVXRect& world, const CVXJob& job)
{
    CVXRect jobRect;
    if (!job.GetVisibleExtents(&jobRect, 1))
        return false;
    const CVXRect view = Normalized(world);
    const CVXRect shown = Union(view, jobRect);
    // Built from width and height, because QRect::right() is left + width - 1 while CVXRect's
    // right edge lies one past the last pixel.
    const CVXRect target(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
    const VXNavLayout layout = VXComputeNavLayout(target, shown, jobRect, view);
    if (!layout.valid)
        return false;
    VXPaintNavPicture(painter, layout);
    return true;
}

// ---- the window ----

CVXNavView::CVXNavView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navview"));
    setWindowTitle(QStringLiteral("*Navigation View*"));
    setCursor(Qt::CrossCursor);
    // Tells Qt not to clear the background, so paintEvent has to cover the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(0, 0);
    resize(50, 50);
}

CVXNavView::~CVXNavView() = default;

CLumoraDoc* CVXNavView::GetDocument() const
{
    return m_pDoc;
}

CVXView* CVXNavView::SourceView() const
{
    return m_pSourceView;
}

CVXJob* CVXNavView::Job() const
{
    return m_pDoc ? &m_pDoc->GetJob() : nullptr;
}

// Asks the nearest enclosing navigation bar; outside such a bar the window counts as visible.
bool CVXNavView::IsBarVisible() const
{
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto* bar = dynamic_cast<const CVXNavBar*>(w))
            return bar->IsBarVisible();
    }
    return true;
}

// Returns the document shown before. A new document discards the stored rectangles and the layout,
// so nothing is drawn until the next UpdateFromView; a null document also drops the source view,
// after which button presses just beep.
CLumoraDoc* CVXNavView::SetDocument(CLumoraDoc* doc)
{
    CLumoraDoc* previous = m_pDoc;
    if (doc == previous)
        return previous;
    m_pDoc = doc;
    m_rcView = m_rcJob = m_rcWorld = CVXRect(0, 0, 0, 0);
    m_layout = VXNavLayout();
    m_hasPicture = false;
    if (!doc)
        m_pSourceView = nullptr;
    update();
    return previous;
}

void CVXNavView::UpdateFromView(CVXView* view, const CVXRect* visible)
{
    CVXJob* job = Job();
    // Updates from views without the focus, or while the job is busy, are dropped and the former
    // picture stays.
    if (!job || !view || !visible || view != g_pFocusedView || job->GetBusyCount() != 0)
        return;
    m_pSourceView = view;
    m_hasPicture = false;
    m_rcView = Normalized(*visible);
    CVXRect extents;
    // A job without visible extents still records the view, but the invalid layout leaves the
    // window white and makes ApplyToView do nothing.
    if (!job->GetVisibleExtents(&extents, 1)) {
        m_rcJob = CVXRect(0, 0, 0, 0);
        m_rcWorld = m_rcView;
        m_layout = VXNavLayout();
        update();
        return;
    }
    m_rcJob = Normalized(extents);
    m_rcWorld = Union(m_rcView, m_rcJob);
    BuildPicture();
}

void CVXNavView::BuildPicture()
{
    const CVXRect area(kVXNavMargin, kVXNavMargin, width() - kVXNavMargin, height() - kVXNavMargin);
    m_layout = VXComputeNavLayout(area, m_rcWorld, m_rcJob, m_rcView);
    // Set even if the layout came out invalid, as in a window smaller than its margins. The flag
    // says that the rectangles are known, so a later resize can build the picture from them.
    m_hasPicture = true;
    update();
}

void CVXNavView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_hasPicture)
        VXPaintNavPicture(painter, m_layout);
    if (m_nDragButtons != 0) {
        // The rectangle dragged, dashed and inverting what lies under its dashes.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 0, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        CVXRect r = m_rcTrack;
        r.Normalize();
        painter.drawRect(ToQRect(r));
    }
}

void CVXNavView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if ((width() != 0 || height() != 0) && m_pDoc && m_hasPicture)
        BuildPicture();
}

void CVXNavView::ButtonDown(QMouseEvent* event, Qt::MouseButton other)
{
    if (!m_pSourceView || !m_pDoc) {
        QApplication::beep();
        return;
    }
    // The second button of a pair leaves the first press as the anchor, so a drag with both
    // buttons is measured from where it began.
    if (!(event->buttons() & other))
        m_ptButtonDown = event->position().toPoint();
}

void CVXNavView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ButtonDown(event, Qt::RightButton);
    else if (event->button() == Qt::RightButton)
        ButtonDown(event, Qt::LeftButton);
    event->accept();
}

void CVXNavView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const Qt::MouseButtons held = event->buttons() & (Qt::LeftButton | Qt::RightButton);
    // A drag starts once the pointer is beyond the threshold in x or y from the anchor; (-1, -1)
    // means that no press is recorded. m_nDragButtons is 1 for left, 2 for right and 3 for both.
    // In m_nDragKind bit 1 redefines the view, bit 2 shifts it and bit 4 marks Ctrl, so a Ctrl
    // drag begun inside the frame is 6.
    if (m_nDragButtons == 0 && held && m_ptButtonDown != QPoint(-1, -1) &&
        (std::abs(point.x() - m_ptButtonDown.x()) > kVXDragThreshold ||
         std::abs(point.y() - m_ptButtonDown.y()) > kVXDragThreshold)) {
        const CVXRect& v = m_layout.viewPix;
        if (held == (Qt::LeftButton | Qt::RightButton)) {
            m_nDragButtons = 3;
            m_nDragKind = 2;
        } else {
            m_nDragButtons = held == Qt::LeftButton ? 1 : 2;
            const bool inFrame = m_layout.valid && m_ptButtonDown.x() >= v.left && m_ptButtonDown.x() < v.right &&
                                 m_ptButtonDown.y() >= v.top && m_ptButtonDown.y() < v.bottom;
            m_nDragKind = inFrame ? 2 : 1;
            if (event->modifiers() & Qt::ControlModifier)
                m_nDragKind |= 4;
        }
        m_rcTrack = (m_nDragKind & 2) ? v
                                      : CVXRect(m_ptButtonDown.x(), m_ptButtonDown.y(), point.x(), point.y());
    }
    if (m_nDragButtons != 0) {
        QString status;
        if (m_nDragKind & 2) {
            // Each move starts again from the frame's resting place, so offsets do not add up. An
            // anchor at (40, 40) and a pointer at (55, 38) put the frame 15 to the right and 2 up.
            m_rcTrack = m_layout.viewPix;
            m_rcTrack.OffsetSaturated(point.x() - m_ptButtonDown.x(), point.y() - m_ptButtonDown.y());
            status = QStringLiteral("Shifting View");
        } else {
            m_rcTrack.right = point.x();
            m_rcTrack.bottom = point.y();
            status = QStringLiteral("Redefining View");
        }
        update();
        SetStatusText(status);
    }
    event->accept();
}

void CVXNavView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        EndGesture(point, Qt::RightButton);
    } else if (event->button() == Qt::RightButton) {
        // A right click opens the menu and passes EndGesture a kind of 0, which ApplyToView
        // ignores.
        if (m_nDragButtons == 0 && m_pSourceView)
            ShowTrackPopup(point);
        EndGesture(point, Qt::LeftButton);
    }
    event->accept();
}

// Ends a drag or a click; other names the button that was not released, so Qt::RightButton without
// a drag means a left click. ApplyToView has to run before the reset, as it reads the kind and the
// tracked rectangle.
void CVXNavView::EndGesture(QPoint point, Qt::MouseButton other)
{
    if (m_nDragButtons == 0 && other == Qt::RightButton) {
        // A click: the frame centred on the point.
        const CVXPoint c = m_layout.viewPix.CenterPoint();
        m_nDragKind = 2;
        m_rcTrack = m_layout.viewPix;
        m_rcTrack.OffsetSaturated(point.x() - c.x, point.y() - c.y);
    }
    ApplyToView();
    m_nDragKind = 0;
    m_nDragButtons = 0;
    m_ptButtonDown = QPoint(-1, -1);
    update();
}

void CVXNavView::ApplyToView()
{
    const int kind = m_nDragKind;
    // The Ctrl bit is cleared in the member, while the local copy still decides what happens
    // below.
    m_nDragKind &= ~4;
    CVXView* view = m_pSourceView;
    if (!view || (kind & 3) == 0 || !m_layout.valid || !m_hasPicture)
        return;
    const bool ctrl = (kind & 4) != 0;
    // A plain shift passes on just the centre of the moved frame. With Ctrl the moved frame goes
    // on as a whole rectangle.
    if ((kind & 2) && !ctrl) {
        const CVXPoint c = m_rcTrack.CenterPoint();
        view->m_bCacheNextDraw = true;
        view->OnUpdate(nullptr, VIEWHINT_CENTER_ON_POINT, ClientToWorld(QPoint(c.x, c.y)));
        return;
    }
    // A rectangle dragged up and to the left has its edges swapped: from (60, 40) to (30, 20) it
    // becomes left 30, top 20, right 60, bottom 40.
    CVXRect track = m_rcTrack;
    track.Normalize();
    const CVXPoint topLeft = ClientToWorld(QPoint(track.left, track.top));
    const CVXPoint bottomRight = ClientToWorld(QPoint(track.right, track.bottom));
    // The pixel bottom gives the smaller world y, so it becomes the world rectangle's top.
    CVXRect world(topLeft.x, bottomRight.y, bottomRight.x, topLeft.y);
    world.Normalize();
    if (ctrl) {
        view->OpenViewOnRect(&world);
        return;
    }
    view->m_bCacheNextDraw = true;
    view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, world);
}

void CVXNavView::ShowTrackPopup(QPoint point)
{
    const vx::MenuResource* resource = vx::Resources().Menu(IDR_NAV_POPUP);
    // The resource must begin with a popup, whose direct commands and separators make up the menu;
    // submenus inside it are left out.
    if (!resource || resource->items.empty() || resource->items.front().kind != vx::MenuItem::Popup)
        return;
    vx::PopupMenu menu;
    for (const vx::MenuItem& item : resource->items.front().items) {
        if (item.kind == vx::MenuItem::Separator)
            menu.AppendSeparator();
        else if (item.kind == vx::MenuItem::Command)
            menu.AppendItem(item.id, item.text);
    }
    const int chosen = vx::GetUi().TrackPopup(menu, mapToGlobal(point));
    // The command takes the main window's way, to the active view and its frame.
    if (chosen != 0)
        vx::PostCommand(vx::MainWnd(), uint32_t(chosen));
}

void CVXNavView::SetStatusText(const QString& text)
{
    vx::MDIFrameWnd* frame = vx::MainWnd();
    // Pane 1 is the second pane, so a bar with a single pane, like a missing frame or bar, shows
    // no text.
    if (vx::StatusBar* bar = frame ? frame->GetStatusBar() : nullptr; bar && bar->PaneCount() > 1)
        bar->SetPaneText(1, text);
}

void CVXNavView::wheelEvent(QWheelEvent* event)
{
    // The wheel belongs to the windows around the overview.
    event->ignore();
}
