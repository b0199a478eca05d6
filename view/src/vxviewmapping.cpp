/*
 * Maps between board coordinates and the pixels of a view through one state, a world centre and a
 * scale in pixels per world unit, with world y pointing up and device y down. Fitting, zooming,
 * swapping and scrolling change that state; a refused change returns false and leaves it as it
 * was. The visible rectangle, the raster mapping and the surface manager's fields are worked out
 * from it on request. UpdateScrollWorld has to run before the other scroll methods, which measure
 * from the edges it stores.
 */
#include "view/vxviewmapping.h"

#include "render/vxviewsurfmgr.h"

#include <algorithm>
#include <cmath>

bool CVXViewMapping::Fit(const CVXRect& board)
{
    const double w = double(board.Width()), h = double(board.Height());
    const int cw = m_client.width(), ch = m_client.height();
    // Ten pixels or less on a side would make the scale below zero or negative once the margin is
    // taken off.
    if (board.IsEmpty() || w <= 0 || h <= 0 || cw <= 10 || ch <= 10)
        return false;
    // The tighter side keeps 10 pixels to spare.
    const double scale = h / w > double(ch) / double(cw) ? (ch - 10.0) / h : (cw - 10.0) / w;
    // For a board of 1000 by 500 in a client of 210 by 110, h / w is 0.5 and ch / cw about 0.52,
    // so the width decides: 200 / 1000 = 0.2.
    m_state.scale = std::min(scale, kMaxScale);
    m_state.centre = QPointF((double(board.left) + board.right) / 2, (double(board.top) + board.bottom) / 2);
    m_state.fitToBoard = true;
    return true;
}

bool CVXViewMapping::ZoomBy(double factor, const QPointF* about)
{
    const double scale = m_state.scale * factor;
    const int longer = std::max(m_client.width(), m_client.height());
    // The negated comparisons also refuse a NaN. The checks come before the first write, so a
    // refused zoom does not move the centre either.
    if (!(factor > 0) || !(scale > 0) || scale > kMaxScale || longer / scale > kMaxVisibleWorld)
        return false;
    if (about)
        m_state.centre = *about;
    m_state.scale = scale;
    m_state.fitToBoard = false;
    return true;
}

bool CVXViewMapping::ZoomToRect(const CVXRect& world)
{
    // The corners may come in any order; the size test below needs them sorted.
    CVXRect r(std::min(world.left, world.right), std::min(world.top, world.bottom), std::max(world.left, world.right),
              std::max(world.top, world.bottom));
    if (r.Width() <= 0 || r.Height() <= 0 || m_client.isEmpty())
        return false;
    // The smaller ratio keeps the whole rectangle in view: 100 by 50 units in 400 by 400 pixels
    // gives min(4, 8) = 4.
    double scale = std::min(m_client.width() / double(r.Width()), m_client.height() / double(r.Height()));
    scale = std::min(scale, kMaxScale);
    const int longer = std::max(m_client.width(), m_client.height());
    // Unlike ZoomBy, a scale out of range is brought to the limit here and not refused.
    scale = std::max(scale, longer / kMaxVisibleWorld);
    m_state.scale = scale;
    m_state.centre = QPointF((double(r.left) + r.right) / 2, (double(r.top) + r.bottom) / 2);
    m_state.fitToBoard = false;
    return true;
}

bool CVXViewMapping::SwapPrevious()
{
    if (!m_havePrevious)
        return false;
    // The states trade places, so a second call goes back to where the first one started.
    std::swap(m_state, m_previous);
    return true;
}

static int32_t ClampWorld(double v)
{
    // Halves round up, 2.5 to 3 and -2.5 to -2. The clamp is done in double because converting an
    // out-of-range double to int32_t is undefined.
    return int32_t(std::clamp(std::floor(v + 0.5), double(kVXIntMin), double(kVXIntMax)));
}

CVXRect CVXViewMapping::VisibleRect() const
{
    if (!(m_state.scale > 0))
        return {};
    const double hw = m_client.width() / (2 * m_state.scale), hh = m_client.height() / (2 * m_state.scale);
    // The rectangle's top is the smaller world y, which is the lower edge on the screen.
    return {ClampWorld(m_state.centre.x() - hw), ClampWorld(m_state.centre.y() - hh),
            ClampWorld(m_state.centre.x() + hw), ClampWorld(m_state.centre.y() + hh)};
}

QPointF CVXViewMapping::DeviceToWorld(QPointF device) const
{
    // With the centre at (0, 0), scale 2 and a client of 200 by 100, device (150, 25) gives world
    // (25, 12.5).
    return {m_state.centre.x() + (device.x() - m_client.width() / 2.0) / m_state.scale,
            m_state.centre.y() - (device.y() - m_client.height() / 2.0) / m_state.scale};
}

QPointF CVXViewMapping::WorldToDevice(QPointF world) const
{
    return {m_client.width() / 2.0 + (world.x() - m_state.centre.x()) * m_state.scale,
            m_client.height() / 2.0 - (world.y() - m_state.centre.y()) * m_state.scale};
}

VXJobRasterMapping CVXViewMapping::RasterMapping() const
{
    VXJobRasterMapping m;
    // A scale of 1 stands in for an unset one, so the divisions below stay defined.
    m.pixelsPerUnit = m_state.scale > 0 ? m_state.scale : 1;
    m.left = m_state.centre.x() - m_client.width() / (2 * m.pixelsPerUnit);
    m.bottom = m_state.centre.y() - m_client.height() / (2 * m.pixelsPerUnit);
    return m;
}

void CVXViewMapping::ApplyTo(CVXViewSurfMgr& mgr) const
{
    const VXJobRasterMapping r = RasterMapping();
    const int w = m_client.width(), h = m_client.height();
    const double s = r.pixelsPerUnit;
    mgr.m_wholeWorld = false;
    mgr.m_intReduction = false;
    mgr.m_extraZoom = false;
    mgr.m_extraFactor = 1.0;
    mgr.m_extraOffsetX = mgr.m_extraOffsetY = 0.0;
    mgr.m_xScale = mgr.m_yScale = s;
    // Device x = (x - origin) * s rounded; the half-pixel shift puts a world x on a pixel's left
    // edge into that pixel, and a world y on a row's lower edge into the row below, as the raster
    // mapping does.
    mgr.m_boardOriginXd = r.left + 0.5 / s;
    // The manager rounds the flipped y; a hair below the row edge keeps its ties on the side
    // the raster mapping rounds them to.
    mgr.m_boardOriginYd = r.bottom + (1.0 - 1e-7) / s;
    mgr.m_boardOriginX = int32_t(std::clamp(std::floor(r.left), double(kVXIntMin), double(kVXIntMax)));
    mgr.m_boardOriginY = int32_t(std::clamp(std::floor(r.bottom), double(kVXIntMin), double(kVXIntMax)));
    mgr.m_devOffsetX = mgr.m_devOffsetY = 0;
    mgr.m_devOffsetXd = mgr.m_devOffsetYd = 0.0;
    // Device rows run from 0 to h - 1, and the flipped y counts up from the last one.
    mgr.m_yOrigin = h - 1;
    mgr.SetDeviceRect({0, 0, w, h});
    const CVXRect v = VisibleRect();
    mgr.SetVisibleWorldRect(v.left, v.top, v.right, v.bottom);
    mgr.ResizeBackBuffers();
    mgr.SyncSurfaceOrigins();
    mgr.UpdateUnitsPerPixel();
    mgr.ResetDrawState();
}

void CVXViewMapping::UpdateScrollWorld(const CVXRect& board)
{
    const double s = m_state.scale > 0 ? m_state.scale : 1;
    const double hw = m_client.width() / (2 * s), hh = m_client.height() / (2 * s);
    m_scrollLeft = m_state.centre.x() - hw;
    m_scrollRight = m_state.centre.x() + hw;
    m_scrollBottom = m_state.centre.y() - hh;
    m_scrollTop = m_state.centre.y() + hh;
    if (!board.IsEmpty()) {
        m_scrollLeft = std::min(m_scrollLeft, double(board.left));
        m_scrollRight = std::max(m_scrollRight, double(board.right));
        // The board's top is its smaller y, so it is compared with the scroll bottom.
        m_scrollBottom = std::min(m_scrollBottom, double(board.top));
        m_scrollTop = std::max(m_scrollTop, double(board.bottom));
    }
}

QSize CVXViewMapping::ScrollTotal() const
{
    const double s = m_state.scale > 0 ? m_state.scale : 1;
    // Half a pixel of rounding is not worth a scroll bar.
    const double w = std::ceil((m_scrollRight - m_scrollLeft) * s - 0.5);
    const double h = std::ceil((m_scrollTop - m_scrollBottom) * s - 0.5);
    // In a client 100 pixels wide, 100.4 pixels give ceil(99.9) = 100 and fit, while 100.6 give
    // 101. The total is empty only when both directions fit.
    if (w <= m_client.width() && h <= m_client.height())
        return {};
    // The cap keeps the conversion to int in range at high scales.
    constexpr double kMax = 1 << 30;
    return {int(std::clamp(w, 0.0, kMax)), int(std::clamp(h, 0.0, kMax))};
}

QPoint CVXViewMapping::ScrollPosition() const
{
    const double s = m_state.scale > 0 ? m_state.scale : 1;
    const double left = m_state.centre.x() - m_client.width() / (2 * s);
    const double top = m_state.centre.y() + m_client.height() / (2 * s);
    return {int(std::lround((left - m_scrollLeft) * s)), int(std::lround((m_scrollTop - top) * s))};
}

void CVXViewMapping::SetScrollPosition(QPoint position)
{
    const double s = m_state.scale > 0 ? m_state.scale : 1;
    // The inverse of ScrollPosition: x position 0 puts the left edge of the view at m_scrollLeft,
    // and y counts down from m_scrollTop.
    m_state.centre = QPointF(m_scrollLeft + (position.x() + m_client.width() / 2.0) / s,
                             m_scrollTop - (position.y() + m_client.height() / 2.0) / s);
    m_state.fitToBoard = false;
}
