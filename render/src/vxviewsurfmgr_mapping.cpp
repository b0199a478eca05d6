// World-to-device mapping, clipping, fitting and zoom of the surface manager.

#include "render/vxviewsurfmgr.h"

#include "render/dib.h"

#include "vxdb/vxobject.h"
#include "vxdb/vxstatusline.h"

#include <algorithm>
#include <cmath>

namespace {

// Maps world units, whose y grows upwards, to device pixels, whose y grows downwards, and back,
// and keeps the scales, offsets and rectangles that both directions read. Zoom is held in two
// parts: a base value up to a cap and, beyond it, an extra factor with its own world offsets.
// SetZoomScale stores the zoom without touching the scales; UpdateMapping turns it into pixels per
// world unit from the board's size, and UpdateVisibleRect then derives the visible world rectangle
// through the inverse mapping. Segment clipping works against that rectangle, so it has to be
// current first. The memory manager at the end maps through its own overrides into a raster
// surface it owns.
constexpr int kScrollLimit = 2147473647;
// The largest value m_zoomScale takes from SetZoomScale. A larger zoom keeps this base and puts
// the rest into m_extraFactor: 65534 is held as 32767 times 2.
constexpr double kZoomCap = 32767.0;

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

} // namespace

QString RenderString(int id)
{
    switch (id) {
    case IDS_CANNOT_ZOOM_OUT:
        return QStringLiteral("Cannot zoom out any further.");
    case IDS_CANNOT_ZOOM_IN:
        return QStringLiteral("Cannot zoom in any futher.");
    case IDS_NO_BITMAP_RESOURCES:
        return QStringLiteral("Internal Error: Cannot obtain necessary bitmap resources");
    default:
        return {};
    }
}

void CVXViewSurfMgr::Warn(const QString& text, int level) const
{
    CVXObject().Warn(text, nullptr, level, 0);
}

// The edges are kept as ints and as doubles, and one formula may use both: the extra zoom
// subtracts m_devLeftd and adds m_devLeft back. Setting one copy alone would shift the picture.
void CVXViewSurfMgr::SetDeviceRect(const CVXRect& r)
{
    m_devLeft = r.left;
    m_devTop = r.top;
    m_devRight = r.right;
    m_devBottom = r.bottom;
    m_devLeftd = r.left;
    m_devTopd = r.top;
    m_devRightd = r.right;
    m_devBottomd = r.bottom;
}

// World y grows upwards, so bottom is the smaller y. Callers holding a normalized CVXRect pass its
// top field as bottom, as UpdateVisibleRect does.
void CVXViewSurfMgr::SetVisibleWorldRect(int left, int bottom, int right, int top)
{
    m_visLeft = left;
    m_visBottom = bottom;
    m_visRight = right;
    m_visTop = top;
    m_visLeftd = left;
    m_visBottomd = bottom;
    m_visRightd = right;
    m_visTopd = top;
}

// The modes are tested in order of precedence: memory mapping, extra zoom, whole world, then
// board-relative. In the last, with board origin 1000, scale 0.01 and offset 5, world x 3000 gives
// 20 + 5 = 25.
int CVXViewSurfMgr::WorldToDeviceXSlow(int x) const
{
    if (m_memoryMgr)
        return MemWorldToDeviceX(x);
    if (m_extraZoom) {
        double v = double(x) + m_extraOffsetX;
        if (!m_wholeWorld)
            v -= m_boardOriginXd;
        v *= m_xScale;
        // The factor stretches the distance from the device rectangle's left edge, so a point on
        // that edge stays put apart from the offset. With left edge 100, factor 2 and no offset, v
        // = 130 becomes 60 + 100 = 160.
        if (!m_direct)
            return WrapAdd(WrapAdd(RoundToInt((v - m_devLeftd) * m_extraFactor), m_devOffsetX), m_devLeft);
        return WrapAdd(RoundToInt(v * m_extraFactor), m_devOffsetX);
    }
    // m_middleXd is half the scroll width set by CalcWorldScrollSize, which puts world x 0 in the
    // middle of the scrollable area.
    if (m_wholeWorld)
        return RoundToInt(double(x) * m_xScale + m_middleXd);
    return RoundToInt((double(x) - m_boardOriginXd) * m_xScale + m_devOffsetXd);
}

// Subtracting from m_yOrigin turns the axis over: without offsets or extra zoom, the board's lower
// edge lands on row m_yOrigin and larger y gives smaller rows. For the same reason the device
// offset is subtracted here, while the x mapping adds it.
int CVXViewSurfMgr::WorldToDeviceYSlow(int y) const
{
    if (m_memoryMgr)
        return MemWorldToDeviceY(y);
    if (m_extraZoom) {
        double v = double(y) + m_extraOffsetY;
        if (!m_wholeWorld)
            v -= m_boardOriginYd;
        v *= m_yScale;
        if (!m_direct)
            return WrapSub(WrapAdd(RoundToInt((double(m_yOrigin) - v - m_devBottomd) * m_extraFactor), m_devBottom),
                           m_devOffsetY);
        // In direct mode the row that stays put under the extra factor is the device height, not
        // m_devBottom; DeviceToWorldY has to use the same row.
        const int h = WrapSub(m_devBottom, m_devTop);
        return WrapSub(WrapAdd(RoundToInt((double(m_yOrigin) - v - h) * m_extraFactor), h), m_devOffsetY);
    }
    if (m_wholeWorld)
        return RoundToInt(double(m_yOrigin) - double(y) * m_yScale);
    return RoundToInt(double(m_yOrigin) - (double(y) - m_boardOriginYd) * m_yScale - m_devOffsetYd);
}

// Points that clipping has put exactly on a visible edge take the device edge itself, so rounding
// in the mapping cannot move them a row off it.
int CVXViewSurfMgr::WorldToDeviceYClipped(int y) const
{
    if (y == m_visBottom)
        return m_devBottom;
    if (y == m_visTop)
        return m_devTop;
    return WorldToDeviceY(y);
}

// Solves the board-relative mapping for x. Under extra zoom the distance from the left edge is
// divided by the factor before the edge is added back: with left edge 100, factor 2 and no offset,
// pixel 160 gives 30 + 100 = 130 scaled units, which then go through scale, extra offset and board
// origin.
int CVXViewSurfMgr::DeviceToWorldX(int x) const
{
    const double o = m_wholeWorld ? m_middleXd : m_devOffsetXd;
    const double d = double(x) - o;
    double w;
    if (m_extraZoom) {
        const double k = m_extraFactor * m_xScale;
        if (!m_direct)
            w = (d - m_devLeftd) / k + m_devLeftd / m_xScale - m_extraOffsetX;
        else
            w = d / k - m_extraOffsetX;
    } else {
        w = d / m_xScale;
    }
    if (!m_wholeWorld)
        w += m_boardOriginXd;
    return RoundToInt(w);
}

int CVXViewSurfMgr::DeviceToWorldY(int y) const
{
    const double y0 = double(m_yOrigin) - (m_wholeWorld ? 0.0 : m_devOffsetYd);
    const double d = y0 - double(y);
    double w;
    if (m_extraZoom) {
        // e is the height above m_yOrigin of the row the extra zoom leaves fixed, in pixels. The
        // forward mapping gives d = e + (v - e) * factor, which is solved here for v and then
        // scaled to world units.
        const double e = !m_direct ? double(m_yOrigin) - m_devBottomd : double(m_yOrigin) + m_devTopd - m_devBottomd;
        w = (d - e) / (m_extraFactor * m_yScale) + e / m_yScale - m_extraOffsetY;
    } else {
        w = d / m_yScale;
    }
    if (!m_wholeWorld)
        w += m_boardOriginYd;
    return RoundToInt(w);
}

int CVXViewSurfMgr::WorldLengthToDeviceX(int length) const
{
    if (m_intReduction)
        return QuarterRound(length);
    return RoundToInt(double(length) * m_xScale * (m_extraZoom ? m_extraFactor : 1.0));
}

int CVXViewSurfMgr::WorldLengthToDeviceY(int length) const
{
    if (m_intReduction)
        return QuarterRound(length);
    return RoundToInt(double(length) * m_yScale * (m_extraZoom ? m_extraFactor : 1.0));
}

// Rounds the units per pixel first and truncates after the extra factor: 10 units at factor 4 give
// 2, and a factor above the rounded units gives 0. SetZoomScale uses the result as its limit for
// one step. m_xScale must not be 0.
int CVXViewSurfMgr::GetWorldUnitsPerPixel() const
{
    const int units = RoundToInt(1.0 / m_xScale);
    return m_extraZoom ? TruncToInt(double(units) / m_extraFactor) : units;
}

// Divides in 64 bits, as the visible width may exceed an int: 100000 units over 800 pixels give
// 125. When the whole quotient is 0 or too large, the double copies of the edges decide instead.
void CVXViewSurfMgr::UpdateUnitsPerPixel()
{
    const int64_t dw = int64_t(m_devRight) - m_devLeft;
    if (dw == 0)
        return; // no defined value: keep the previous one
    const int64_t ww = int64_t(m_visRight) - m_visLeft;
    const int64_t units = ww / dw;
    if (units > 0 && units <= kVXIntMax) {
        m_worldUnitsPerPixel = int(units);
        return;
    }
    const double dd = m_devRightd - m_devLeftd;
    if (dd != 0.0)
        m_worldUnitsPerPixel = TruncToInt((m_visRightd - m_visLeftd) / dd);
}

// Moves mapped points by p on the device. The y offset is reduced because the mapping subtracts
// it, so a positive p.y still moves points down. The double copies follow, since the mapping
// without extra zoom reads those.
void CVXViewSurfMgr::OffsetDeviceOrigin(const QPoint& p)
{
    m_devOffsetX = WrapAdd(m_devOffsetX, p.x());
    m_devOffsetY = WrapSub(m_devOffsetY, p.y());
    m_devOffsetXd = m_devOffsetX;
    m_devOffsetYd = m_devOffsetY;
}

// Outcodes against the visible world rectangle grown by the margin, in 64 bits so that an edge
// grown past the 32-bit limits still compares exactly.
int CVXViewSurfMgr::Outcode(int64_t x, int64_t y, int64_t m) const
{
    // At most one bit of 1 and 2, and one of 4 and 8, can be set. Two ends whose codes share a bit
    // therefore lie beyond the same edge, and the segment between them cannot cross the rectangle.
    int code = 0;
    if (y > int64_t(m_visTop) + m)
        code |= 1;
    else if (y < int64_t(m_visBottom) - m)
        code |= 2;
    if (x > int64_t(m_visRight) + m)
        code |= 4;
    else if (x < int64_t(m_visLeft) - m)
        code |= 8;
    return code;
}

// Clips in world units against the visible rectangle grown by the margin, then maps both ends. On
// false, neither the output points nor the remembered last point has been written. The remembered
// point holds for the mapping it was computed with, so a change of mapping has to invalidate it.
bool CVXViewSurfMgr::ClipSegmentToDevice(CVXPoint* a, CVXPoint* b, const CVXPoint* worldA, const CVXPoint* worldB,
                                         int margin)
{
    CVXPoint p = *worldA, q = *worldB;
    if (m_clip) {
        const int64_t m = margin;
        int c1 = Outcode(p.x, p.y, m), c2 = Outcode(q.x, q.y, m);
        bool swapped = false;
        // Each pass moves one outside end onto an edge; four edges bound the passes.
        for (int pass = 0; pass < 8 && (c1 | c2) != 0; ++pass) {
            if (c1 & c2)
                return false;
            // The steps below move p, so p has to be the outside end. The swap is counted so that
            // a still belongs to worldA and b to worldB at the end.
            if (c1 == 0) {
                std::swap(p, q);
                std::swap(c1, c2);
                swapped = !swapped;
            }
            // The divisions below cannot meet a zero: q is not beyond the edge that p is beyond,
            // or the shared-bit test would have returned, so the two ends differ in that
            // coordinate.
            const double dx = double(q.x) - double(p.x);
            const double dy = double(q.y) - double(p.y);
            // For a segment from (0, 150) to (100, 50) with the edge at 100, dx / dy is -1, the x
            // correction is 50 * -1 = -50, and p becomes (50, 100).
            if (c1 & 1) {
                const int64_t edge = int64_t(m_visTop) + m;
                p.x = TruncToInt(double(p.x) - std::trunc((double(p.y) - double(edge)) * dx / dy));
                p.y = int32_t(std::clamp<int64_t>(edge, kVXIntMin, kVXIntMax));
            } else if (c1 & 2) {
                const int64_t edge = int64_t(m_visBottom) - m;
                p.x = TruncToInt(double(p.x) - std::trunc((double(p.y) - double(edge)) * dx / dy));
                p.y = int32_t(std::clamp<int64_t>(edge, kVXIntMin, kVXIntMax));
            } else if (c1 & 4) {
                const int64_t edge = int64_t(m_visRight) + m;
                p.y = TruncToInt(double(p.y) - std::trunc((double(p.x) - double(edge)) * dy / dx));
                p.x = int32_t(std::clamp<int64_t>(edge, kVXIntMin, kVXIntMax));
            } else {
                const int64_t edge = int64_t(m_visLeft) - m;
                p.y = TruncToInt(double(p.y) - std::trunc((double(p.x) - double(edge)) * dy / dx));
                p.x = int32_t(std::clamp<int64_t>(edge, kVXIntMin, kVXIntMax));
            }
            c1 = Outcode(p.x, p.y, m);
        }
        if ((c1 | c2) != 0)
            return false;
        if (swapped)
            std::swap(p, q);
    }
    // The last end mapped is tried first, so a polyline whose next segment starts where the
    // previous one ended gets the same pixel without mapping it again. With clipping on, visible
    // edges map to device edges exactly, free of rounding.
    auto mapX = [&](int wx) {
        if (wx == m_lastWorldX)
            return m_lastDevX;
        if (m_clip) {
            if (wx == m_visLeft)
                return m_devLeft;
            if (wx == m_visRight)
                return m_devRight;
        }
        return WorldToDeviceX(wx);
    };
    auto mapY = [&](int wy) {
        if (wy == m_lastWorldY)
            return m_lastDevY;
        return m_clip ? WorldToDeviceYClipped(wy) : WorldToDeviceY(wy);
    };
    a->x = mapX(p.x);
    a->y = mapY(p.y);
    // Coinciding ends share one pixel, and a coordinate common to both ends is mapped once, so
    // horizontal and vertical segments stay exactly straight.
    if (q == p) {
        *b = *a;
    } else {
        b->x = q.x == p.x ? a->x : mapX(q.x);
        b->y = q.y == p.y ? a->y : mapY(q.y);
    }
    // The clipped end q is remembered, not *worldB, because b is the pixel of q.
    m_lastWorldX = q.x;
    m_lastWorldY = q.y;
    m_lastDevX = b->x;
    m_lastDevY = b->y;
    return true;
}

// Moves one end of a line along its slope (dy over dx) onto the device rectangle grown by the
// margin. Device y grows downwards, so bit 1 means below the bottom edge here. The slope is a
// divisor for the top and bottom edges and must not be 0 unless horizontal is set. On false, the
// point may already have been moved.
bool CVXViewSurfMgr::ClipDevicePoint(CVXPoint* p, int outcode, int margin, double slope, bool vertical,
                                     bool horizontal) const
{
    const int64_t m = margin;
    const int64_t bottom = int64_t(m_devBottom) + m, top = int64_t(m_devTop) - m;
    const int64_t right = int64_t(m_devRight) + m, left = int64_t(m_devLeft) - m;
    auto code = [&](const CVXPoint& pt) {
        int c = 0;
        if (pt.y > bottom)
            c |= 1;
        else if (pt.y < top)
            c |= 2;
        if (pt.x > right)
            c |= 4;
        else if (pt.x < left)
            c |= 8;
        return c;
    };
    auto narrow = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, kVXIntMin, kVXIntMax)); };
    if (outcode & 3) {
        const int64_t edge = (outcode & 1) ? bottom : top;
        // A horizontal line above or below the rectangle cannot reach it, and a slope of 0 must
        // not get to the division.
        if (horizontal)
            return false;
        if (!vertical)
            p->x = TruncToInt(double(p->x) - std::trunc((double(p->y) - double(edge)) / slope));
        p->y = narrow(edge);
        // Moving the point to the top or bottom edge changed its x, so the side bits are worked
        // out afresh. With bottom 100 and slope 2, (10, 120) moves to (0, 100), which may now lie
        // left of the rectangle.
        outcode = code(*p);
    }
    if (outcode & 12) {
        const int64_t edge = (outcode & 4) ? right : left;
        if (vertical)
            return false;
        p->y = TruncToInt(double(p->y) - std::trunc((double(p->x) - double(edge)) * slope));
        p->x = narrow(edge);
    }
    return code(*p) == 0;
}

// Maps a world rectangle in place. Without clipping the values are mapped in the order given; with
// clipping they are sorted first, and a rectangle that misses the visible area returns false with
// the arguments unchanged.
bool CVXViewSurfMgr::WorldRectToDevice(int* left, int* bottom, int* right, int* top) const
{
    if (!m_clip) {
        *left = WorldToDeviceX(*left);
        *right = WorldToDeviceX(*right);
        *bottom = WorldToDeviceY(*bottom);
        *top = WorldToDeviceY(*top);
        return true;
    }
    const CVXRect visible(m_visLeft, m_visBottom, m_visRight, m_visTop);
    CVXRect r(std::min(*left, *right), std::min(*bottom, *top), std::max(*left, *right), std::max(*bottom, *top));
    if (!visible.Intersects(r))
        return false;
    CVXRect in;
    // An edge that survived the intersection is mapped, and one that was cut takes the device
    // edge. The top field holds the smaller world y, so it yields the device bottom.
    in.IntersectRect(visible, r);
    *left = in.left == r.left ? WorldToDeviceX(in.left) : m_devLeft;
    *right = in.right == r.right ? WorldToDeviceX(in.right) : m_devRight;
    *bottom = in.top == r.top ? WorldToDeviceY(in.top) : m_devBottom;
    *top = in.bottom == r.bottom ? WorldToDeviceY(in.bottom) : (m_direct ? 0 : m_devTop);
    return true;
}

CVXRect* CVXViewSurfMgr::DeviceRectToWorld(CVXRect* out, const CVXRect* device) const
{
    *out = CVXRect(DeviceToWorldX(device->left), DeviceToWorldY(device->bottom), DeviceToWorldX(device->right),
                   DeviceToWorldY(device->top));
    // The y axis turns over between the two spaces, and normalizing restores sorted edges whatever
    // order the input had.
    out->Normalize();
    return out;
}

// Tries the visible extents, then the stored ones, then a default size. While the document is busy
// the previous extents are returned untouched. The default is written back to the document, so the
// stored extents are no longer empty at the next call.
const int* CVXViewSurfMgr::CalcBoardExtents(IVXExtentsSource* document, int flag)
{
    if (!document || document->GetBusyCount() != 0)
        return m_boardExtents;
    const CVXStatusLine status(QStringLiteral("Calculating extents of board."));
    CVXRect r;
    if (!document->GetVisibleExtents(&r, flag) || r.IsEmpty())
        r = CVXRect(0, 0, 0, 0);
    if (r == CVXRect(0, 0, 0, 0)) {
        r = document->GetStoredBoardExtents();
        if (r == CVXRect(0, 0, 0, 0)) {
            r = CVXRect(0, 0, 508'000'000, 609'600'000);
            document->SetStoredBoardExtents(r);
        }
    }
    // The left and top fields become the board origin below, so they must hold the smallest x and
    // y.
    r.Normalize();
    m_boardExtents[0] = r.left;
    m_boardExtents[1] = r.top;
    m_boardExtents[2] = r.right;
    m_boardExtents[3] = r.bottom;
    m_boardWidth = SaturateToInt(r.Width());
    m_boardHeight = SaturateToInt(r.Height());
    m_boardOriginX = r.left;
    m_boardOriginY = r.top;
    m_boardOriginXd = r.left;
    m_boardOriginYd = r.top;
    return m_boardExtents;
}

// Makes the zoom the board's size in pixels: at zoom 800, a board 400000 units wide gets scale
// 0.002. The scale is capped at one pixel per unit. Mode 0 fits both directions, 1 the height and
// 2 the width; other modes keep the present x scale. A failed fit puts the earlier scales and
// sizes back.
void CVXViewSurfMgr::UpdateMapping(IVXExtentsSource* document, int fitMode)
{
    const double keptX = m_xScale, keptY = m_yScale;
    const int keptW = m_boardDevWidth, keptH = m_boardDevHeight;
    if (document)
        CalcBoardExtents(document, 0);
    // A board without width or height would divide by zero below, so the earlier mapping stays.
    if (m_boardWidth == 0 || m_boardHeight == 0)
        return;
    const double sx = std::min(m_zoomScale / double(m_boardWidth), 1.0);
    const double sy = std::min(m_zoomScale / double(m_boardHeight), 1.0);
    if (fitMode == 0)
        m_xScale = std::min(sx, sy);
    else if (fitMode == 1)
        m_xScale = sy;
    else if (fitMode == 2)
        m_xScale = sx;
    m_yScale = m_xScale;
    const double pw = double(m_boardWidth) * m_xScale;
    const double ph = double(m_boardHeight) * m_yScale;
    m_boardDevWidth = TruncToInt(pw);
    m_boardDevHeight = TruncToInt(ph);
    if (m_boardDevWidth == 0) {
        FailFit(IDS_CANNOT_ZOOM_OUT, keptX, keptY, keptW, keptH);
        return;
    }
    if (pw >= 2147483647.0 || ph >= 2147483647.0 || m_boardDevWidth <= 0 || m_boardDevHeight <= 0) {
        FailFit(IDS_CANNOT_ZOOM_IN, keptX, keptY, keptW, keptH);
        return;
    }
    if (m_direct) {
        m_devOffsetX = m_devOffsetY = 0;
        m_devOffsetXd = m_devOffsetYd = 0.0;
        m_intReduction = false;
        m_yOrigin = m_boardDevHeight;
    } else {
        const int clientHeight = m_window ? m_window->ClientRect().height() : 0;
        // A board shorter than the window is centred: with a client height of 600 and a board of
        // 400, the lower edge goes to row 100 + 400 = 500.
        m_yOrigin = clientHeight > m_boardDevHeight ? (clientHeight - m_boardDevHeight) / 2 + m_boardDevHeight
                                                    : m_boardDevHeight;
        ResizeBackBuffers();
    }
}

// Warns, then undoes a fit. The effective zoom is the product of base and extra factor, which
// SetZoomScale recorded before its last change; passing the product through SetZoomScale splits it
// at the cap again. The scales are restored first, because the step limit there and the reduction
// test read them.
void CVXViewSurfMgr::FailFit(int stringId, double keptX, double keptY, int keptW, int keptH)
{
    const QString text = RenderString(stringId);
    CVXStatusLine status(text);
    status.Warn(text, 2, 0);
    m_xScale = keptX;
    m_yScale = keptY;
    m_boardDevWidth = keptW;
    m_boardDevHeight = keptH;
    SetZoomScale(m_prevExtraFactor * m_prevZoomScale);
    DecideIntegerReduction();
}

// Decides from the present scale, so it has to run after the scale changes. q is the number of
// world units in a quarter pixel: scale 0.01 gives 25, enough for the reduction, while 0.1 gives
// 2.5, which is below 5 however it rounds.
void CVXViewSurfMgr::DecideIntegerReduction()
{
    m_intReduction = false;
    if (m_yScale > 0.0) {
        const double q = 1.0 / (m_yScale * 4.0);
        // Keeps the rounded value within an int when the scale is tiny.
        if (q < 2147473647.0) {
            m_reduction = RoundToInt(q);
            if (m_reduction >= 5)
                m_intReduction = !m_memoryMgr && m_wholeWorld && !m_extraZoom && !m_direct;
        }
    }
    SyncSurfaceOrigins();
}

void CVXViewSurfMgr::SetGdiOnly(bool clip)
{
    m_clip = clip;
    if (clip)
        m_intReduction = false;
}

// Takes the smaller of the two ratios so that the whole rectangle fits: 80000 by 30000 units on
// 800 by 600 pixels give 0.01 and 0.02, so 0.01 is used and a pixel covers 100 units. The visible
// rectangle must have width and height.
void CVXViewSurfMgr::FitVisibleRectToDevice()
{
    const double dw = m_devRightd - m_devLeftd, dh = m_devBottomd - m_devTopd;
    const double ww = double(m_visRight) - double(m_visLeft), wh = double(m_visTop) - double(m_visBottom);
    const double scale = std::min(dw / ww, dh / wh);
    m_xScale = m_yScale = scale;
    m_worldUnitsPerPixel = RoundToInt(1.0 / scale);
    m_devOffsetX = m_devOffsetY = 0;
    m_devOffsetXd = m_devOffsetYd = 0.0;
    m_yOrigin = SaturateToInt(int64_t(m_devBottom) - m_devTop);
    DecideIntegerReduction();
}

// Returns whether the client rectangle differs from the stored one. In direct mode both rectangles
// are taken as already set, and their double copies are refreshed from the ints.
bool CVXViewSurfMgr::UpdateVisibleRect(const CVXRect& client, const CVXOrthoTransformAndOffset* bottomSide)
{
    if (m_direct) {
        m_devLeftd = m_devLeft;
        m_devTopd = m_devTop;
        m_devRightd = m_devRight;
        m_devBottomd = m_devBottom;
        m_visLeftd = m_visLeft;
        m_visBottomd = m_visBottom;
        m_visRightd = m_visRight;
        m_visTopd = m_visTop;
        m_backImage = false;
        return false;
    }
    const bool changed = client != DeviceRect();
    // Has to precede the conversions below, because under extra zoom they read the device edges.
    SetDeviceRect(client);
    // The bottom-side transform goes to a copy: it selects which part of the world is seen, while
    // the device rectangle stays the client's.
    CVXRect copy = client;
    if (bottomSide) {
        bottomSide->matrix.TransformRect(copy);
        copy.OffsetSaturated(bottomSide->dx, bottomSide->dy);
    }
    CVXRect world(DeviceToWorldX(copy.left), DeviceToWorldY(copy.bottom), DeviceToWorldX(copy.right),
                  DeviceToWorldY(copy.top));
    world.Normalize();
    SetVisibleWorldRect(world.left, world.top, world.right, world.bottom);
    // Subtracting as unsigned lets the difference wrap without undefined behaviour, and a width
    // beyond an int then shows as negative: from -1500000000 to 1500000000 is 3000000000, which
    // sets the flag.
    m_overflow = int32_t(uint32_t(world.right) - uint32_t(world.left)) < 0 ||
                 int32_t(uint32_t(world.bottom) - uint32_t(world.top)) < 0;
    if (changed)
        m_backImage = false;
    return changed;
}

void CVXViewSurfMgr::SetZoomScale(double s)
{
    double ratio = s / m_zoomScale;
    // Recorded before any branch, even when the step is then refused, because FailFit rebuilds the
    // former zoom from these two.
    m_prevZoomScale = m_zoomScale;
    m_prevExtraFactor = m_extraFactor;
    if (s <= kZoomCap) {
        m_zoomScale = s;
        if (m_extraZoom) {
            m_extraOffsetX = m_extraOffsetY = 0.0;
            m_extraFactor = 1.0;
            m_extraZoom = false;
        }
        return;
    }
    // With extra zoom on, the step is measured against the effective zoom, not against the capped
    // base.
    if (m_extraZoom)
        ratio = s / (m_extraFactor * m_zoomScale);
    // A step beyond the cap as large as the world units per pixel would leave whole nanometres.
    if (ratio > 1.0 && ratio >= double(GetWorldUnitsPerPixel())) {
        if (m_window && m_window->IsView())
            m_window->Beep();
        return;
    }
    m_extraFactor = s / kZoomCap;
    if (!m_extraZoom) {
        m_zoomScale = kZoomCap;
        m_extraZoom = true;
        m_intReduction = false;
    }
    if (m_window)
        m_window->Invalidate();
}

// Scales the effective zoom by the factor that makes the rectangle fill the view, or divides by it
// when zooming out.
void CVXViewSurfMgr::ZoomToRect(const CVXRect* world, bool zoomIn)
{
    CVXRect d(WorldToDeviceX(world->left), WorldToDeviceY(world->bottom), WorldToDeviceX(world->right),
              WorldToDeviceY(world->top));
    d.Normalize();
    double dw = double(d.Width()), dh = double(d.Height());
    double cw = double(m_devRight) - m_devLeft, ch = double(m_devBottom) - m_devTop;
    // A rectangle that rounds to no pixels in either direction is measured in world units instead,
    // along with the view, so the ratios below still compare like with like.
    if (dw == 0.0 || dh == 0.0) {
        dw = std::abs(double(world->right) - world->left);
        dh = std::abs(double(world->bottom) - world->top);
        cw = double(m_visRight) - m_visLeft;
        ch = double(m_visTop) - m_visBottom;
    }
    const double a = ch / cw;
    const double b = dw == 0.0 ? 65535.0 : dh / dw;
    // The tighter direction decides. For a view of 800 by 600 (a = 0.75) and a rectangle of 200 by
    // 100 (b = 0.5), the width gives f = 4, and the height becomes 400, which fits.
    const double f = b <= a ? cw / dw : ch / dh;
    // A rectangle without extent in either direction gives no zoom at all.
    if (!std::isfinite(f) || f <= 0.0)
        return;
    const double current = m_extraFactor * m_zoomScale;
    SetZoomScale(zoomIn ? current * f : current / f);
}

void CVXViewSurfMgr::CenterOnWorldPoint(const CVXPoint* world, CVXPoint* deviceCentre)
{
    const int t = RoundToInt(m_extraFactor) + 2;
    // The mapping adds these offsets under extra zoom, so they are cleared before the point is
    // first mapped.
    m_extraOffsetX = m_extraOffsetY = 0.0;
    CVXRect dev = DeviceRect();
    CVXPoint c = dev.CenterPoint();
    CVXPoint d{WorldToDeviceX(world->x), WorldToDeviceY(world->y)};
    // Each pass moves the device rectangle by the distance over the factor; a few passes settle
    // it, the bound only keeps saturated offsets from looping.
    for (int pass = 0; pass < 64 && (Abs64(int64_t(d.x) - c.x) > t || Abs64(int64_t(d.y) - c.y) > t); ++pass) {
        dev.OffsetSaturated(TruncToInt((double(d.x) - c.x) / m_extraFactor), TruncToInt((double(d.y) - c.y) / m_extraFactor));
        // The rectangle may not start at negative coordinates: it is pushed back to 0 and the
        // excess goes into the device offset.
        if (dev.top < 0) {
            m_devOffsetY = WrapAdd(m_devOffsetY, dev.top);
            dev.OffsetSaturated(0, SaturateToInt(-int64_t(dev.top)));
        }
        if (dev.left < 0) {
            m_devOffsetX = WrapSub(m_devOffsetX, dev.left);
            dev.OffsetSaturated(SaturateToInt(-int64_t(dev.left)), 0);
        }
        m_devOffsetXd = m_devOffsetX;
        m_devOffsetYd = m_devOffsetY;
        // Stored before the point is mapped again, because the extra zoom stretches about the
        // rectangle's edges.
        SetDeviceRect(dev);
        c = dev.CenterPoint();
        d = {WorldToDeviceX(world->x), WorldToDeviceY(world->y)};
    }
    *deviceCentre = c;
    m_extraOffsetX = (double(d.x) - c.x) / (m_yScale * m_extraFactor);
    m_extraOffsetY = (double(d.y) - c.y) / (m_yScale * m_extraFactor);
}

// Computes the pixel size of the whole coordinate range and returns false if either direction had
// to be capped at 0x7FFF. At scale 0.00001 the range runs from -21475 to 21475, so 42950 is cut to
// 32767. The halves become the middle used by the whole-world mapping.
bool CVXViewSurfMgr::CalcWorldScrollSize(QSize* size)
{
    const double extra = m_extraZoom ? m_extraFactor : 1.0;
    auto extent = [&](double scale) {
        // 64 bits, because the difference of the two ends can be nearly twice the int range.
        int64_t hi, lo;
        if (m_intReduction) {
            hi = QuarterRound(kScrollLimit);
            lo = QuarterRound(-kScrollLimit);
        } else {
            hi = RoundToInt(scale * kScrollLimit * extra);
            lo = RoundToInt(scale * -double(kScrollLimit) * extra);
        }
        return hi - lo;
    };
    const int64_t cx = extent(m_xScale), cy = extent(m_yScale);
    const bool capped = cx > 0x7FFF || cy > 0x7FFF;
    m_worldScrollCx = int(std::min<int64_t>(cx, 0x7FFF));
    m_worldScrollCy = int(std::min<int64_t>(cy, 0x7FFF));
    m_middleX = m_worldScrollCx / 2;
    m_middleY = m_worldScrollCy / 2;
    m_middleXd = m_middleX;
    m_middleYd = m_middleY;
    if (size)
        *size = QSize(m_worldScrollCx, m_worldScrollCy);
    return !capped;
}

// Takes a world length and stores it in pixels at the present scale, so it has to be called again
// after the scale changes.
void CVXViewSurfMgr::SetDeviceOffsetX(int d)
{
    if (d == 0)
        m_devOffsetX = 0;
    else if (m_intReduction)
        m_devOffsetX = QuarterRound(d);
    else
        m_devOffsetX = RoundToInt(double(d) * m_xScale * (m_extraZoom ? m_extraFactor : 1.0));
    m_devOffsetXd = m_devOffsetX;
}

void CVXViewSurfMgr::SetDeviceOffsetY(int d)
{
    if (d == 0)
        m_devOffsetY = 0;
    else if (m_intReduction)
        m_devOffsetY = QuarterRound(d);
    else
        m_devOffsetY = RoundToInt(double(d) * m_yScale * (m_extraZoom ? m_extraFactor : 1.0));
    m_devOffsetYd = m_devOffsetY;
}

// Holds until CalcBoardExtents next replaces it with the board's own corner.
void CVXViewSurfMgr::SetWorldOrigin(const CVXPoint* p)
{
    m_boardOriginX = p->x;
    m_boardOriginY = p->y;
    m_boardOriginXd = p->x;
    m_boardOriginYd = p->y;
}

void CVXViewSurfMgr::SyncSurfaceOrigins()
{
    if (m_back)
        m_back->SetDeviceOrigin(m_devLeft, m_devTop);
    if (m_negative)
        m_negative->SetDeviceOrigin(m_devLeft, m_devTop);
}

// ---- the memory manager ----

CVXMemSurfMgr::CVXMemSurfMgr(Gdi* dc, const CVXRect* world, int left, int top, int right, int bottom)
    : CVXViewSurfMgr(dc, world, left, top, right, bottom, true)
{
    m_memoryMapping = true;
}

// Derived from the two rectangles instead of the scale; a device rectangle without width falls
// back to the stored value.
int CVXMemSurfMgr::GetWorldUnitsPerPixel() const
{
    const double dw = m_devRightd - m_devLeftd;
    return dw == 0.0 ? m_worldUnitsPerPixel : RoundToInt((double(m_visRight) - m_visLeft) / dw);
}

int CVXMemSurfMgr::MemWorldToDeviceX(int x) const
{
    return MemoryMapX(x);
}

int CVXMemSurfMgr::MemWorldToDeviceY(int y) const
{
    return MemoryMapY(y);
}

int CVXMemSurfMgr::MemDeviceToWorldX(int x) const
{
    return SaturateToInt(int64_t(m_visLeft) + RoundToInt(double(x) / m_xScale));
}

// Counts rows up from the device bottom: with bottom 599 and scale 0.01, row 589 lies 1000 units
// above the visible bottom. The sum is made in 64 bits and saturated.
int CVXMemSurfMgr::MemDeviceToWorldY(int y) const
{
    return SaturateToInt(int64_t(m_visBottom) + RoundToInt((double(m_devBottom) - y) / m_yScale));
}

// Sets the mapping from a world corner given in doubles. The integer visible rectangle is rounded
// outwards, so it contains the exact area, and it must be set before the double copies, which
// SetVisibleWorldRect would overwrite.
void CVXMemSurfMgr::SetExactMapping(double left, double bottom, double pixelsPerUnit, int width, int height)
{
    // Half a pixel in world units: 50 at 0.01 pixels per unit.
    const double half = 0.5 / pixelsPerUnit;
    SetDeviceRect({0, 0, width - 1, height - 1});
    SetVisibleWorldRect(SaturateToInt(int64_t(std::floor(left))), SaturateToInt(int64_t(std::floor(bottom))),
                        SaturateToInt(int64_t(std::ceil(left + width / pixelsPerUnit))),
                        SaturateToInt(int64_t(std::ceil(bottom + height / pixelsPerUnit))));
    // A world x on a pixel's left edge maps to that pixel; a world y on a pixel's lower edge maps to
    // the row below it, so that polygons (whose scan leaves out the row of their lowest vertex)
    // and discs cover the rows they lie on.
    m_visLeftd = left + half;
    m_visBottomd = bottom + 2 * half;
    m_xScale = m_yScale = pixelsPerUnit;
    m_worldUnitsPerPixel = std::max(1, RoundToInt(1.0 / pixelsPerUnit));
    if (m_back) {
        m_back->m_width = width - 1;
        m_back->m_height = height - 1;
    }
}

void CVXMemSurfMgr::UseOwnRaster(int width, int height)
{
    auto dib = std::make_unique<CDib>(std::max(1, width), std::max(1, height), 8);
    dib->CreateSection();
    UseRasterBuffer(std::move(dib), 0);
    // The whole picture is the frame, also while a layer's own image stands in for the raster,
    // as it is for the bands of a picture.
    m_back->m_frameTop = 0;
    // Set after UseRasterBuffer, which replaces the surface m_back points to.
    m_back->m_frameRows = std::max(1, height);
}

// Draws into rowCount rows of a larger picture. The surface's origin is the band's first row while
// the frame keeps the picture's full height, so with firstRow 200, picture row 250 falls on row 50
// of the band.
void CVXMemSurfMgr::UseBand(const IndexedPixels& picture, int firstRow, int rowCount)
{
    UseRasterBuffer(std::make_unique<CDib>(CDib::RowsOf(picture, firstRow, rowCount)), firstRow);
    m_back->m_frameTop = 0;
    m_back->m_frameRows = picture.height;
}

void CVXMemSurfMgr::UseRasterBuffer(std::unique_ptr<CDib> dib, int originY)
{
    const QSize size = dib->GetDimensions();
    auto surface = std::make_unique<CVXViewSurface>(nullptr, QStringLiteral("MemorySurf"), true, &m_info);
    surface->SetBackBuffer(std::move(dib));
    surface->SetDeviceOrigin(0, originY);
    surface->ResetSelectionCache();
    surface->m_width = size.width() - 1;
    surface->m_height = size.height() - 1;
    // m_back still points to the former surface here, so its pen and fill indices carry over; the
    // first surface starts with 0.
    surface->m_penIndex = m_back ? m_back->m_penIndex : 0;
    surface->m_fillIndex = m_back ? m_back->m_fillIndex : 0;
    m_backOwned = std::move(surface);
    // The assignment above gave up the former surface, so the raw pointers move to the new one
    // before anything draws through them.
    m_back = m_primary = m_current = m_backOwned.get();
    m_directRaster = true;
}
