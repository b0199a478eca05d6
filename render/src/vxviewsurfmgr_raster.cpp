// Raster lines and raster operations: the direct-write rule, exposing rectangles to the screen,
// stroked segments, flashed discs and device lines.

#include "render/vxviewsurfmgr.h"

#include "vxgdi/gdi.h"
#include "vxgdi/indexedgdi.h"
#include "vxgdi/screensink.h"

#include <algorithm>
#include <cmath>

namespace {

// Fixed discs of radius 2 to 5: per row offset from -r to r, the half length of the run.
constexpr int kDisc2[] = {1, 2, 2, 2, 1};
// A table has 2r + 1 entries and a run covers twice its entry plus one pixels: for radius 3 the
// top row is 3 pixels wide and the middle row 7.
constexpr int kDisc3[] = {1, 2, 3, 3, 3, 2, 1};
constexpr int kDisc4[] = {1, 3, 3, 4, 4, 4, 3, 3, 1};
constexpr int kDisc5[] = {1, 3, 4, 4, 5, 5, 5, 4, 4, 3, 1};

// Gives null for a radius outside 2 to 5, which DrawFixedDisc takes as nothing to draw.
const int* DiscRows(int r)
{
    switch (r) {
    case 2:
        return kDisc2;
    case 3:
        return kDisc3;
    case 4:
        return kDisc4;
    case 5:
        return kDisc5;
    default:
        return nullptr;
    }
}

} // namespace

// Decides between writing pixels into the buffer and calling the drawing interface. Mixed colours
// rule out direct writes whatever the other flags say. The flags are read at each call, so a
// change takes effect with the next primitive.
bool CVXViewSurfMgr::UseDirectWrites() const
{
    return !m_info.mixColors && ((m_intReduction && !m_direct) || m_directRaster);
}

// Copies a device rectangle of the back buffer to the window. It does nothing when the back
// surface is itself the primary one, or when there is no buffer, window or sink.
void CVXViewSurfMgr::BlitToScreen(const CVXRect& device)
{
    if (m_primary == m_back || !m_back || !m_back->BackBuffer())
        return;
    ScreenSink* sink = m_window ? m_window->Screen() : nullptr;
    if (!sink)
        return;
    CVXRect r = device;
    r.Normalize();
    // Right and bottom count as part of the rectangle, hence the added one.
    const int64_t w = r.Width() + 1, h = r.Height() + 1;
    // The screen image is at most 32767 pixels wide; anything beyond is cut by the sink.
    const auto clampPixel = [](int64_t v) { return int(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); };
    // Device coordinates become buffer coordinates by taking off the origin of the back surface.
    // The values are 64 bits wide until they are clamped, so extreme rectangles do not wrap when
    // narrowed.
    const QRect pixels(clampPixel(int64_t(r.left) - m_back->m_originX), clampPixel(int64_t(r.top) - m_back->m_originY),
                       clampPixel(w), clampPixel(h));
    sink->Present(m_back->BackBuffer()->Pixels(), pixels);
}

// Shows a rectangle only while no hold is active and drawing goes to the back surface. Otherwise
// the call is dropped and nothing is remembered for later.
void CVXViewSurfMgr::ExposeRect(int left, int top, int right, int bottom)
{
    if (m_holdCount == 0 && m_current == m_back)
        BlitToScreen({left, top, right, bottom});
}

// Widens the rectangle by the full pen width on each side, since a wide pen paints beyond the
// geometric outline.
void CVXViewSurfMgr::ExposePenRect(int left, int top, int right, int bottom)
{
    const int64_t w = m_current->m_penWidth;
    ExposeRect(SaturateToInt(left - w), SaturateToInt(top - w), SaturateToInt(right + w), SaturateToInt(bottom + w));
}

void CVXViewSurfMgr::PlotPoint(int x, int y)
{
    if (UseDirectWrites())
        m_current->DibPutPixelDev(x, y);
    else
        m_current->SetPixel(x, y, nullptr);
    ExposeRect(x, y, SaturateToInt(int64_t(x) + 1), SaturateToInt(int64_t(y) + 1));
}

// Keeps the device half widths next to the world values they came from and converts only when a
// world value changes. The scale is not part of that comparison.
void CVXViewSurfMgr::SetHalfWidths(int worldX, int worldY)
{
    if (worldX != m_halfWorldX) {
        m_halfWorldX = worldX;
        m_halfDevX = WorldLengthToDeviceX(worldX);
    }
    if (worldY != m_halfWorldY) {
        m_halfWorldY = worldY;
        m_halfDevY = WorldLengthToDeviceY(worldY);
    }
}

// Uses the same cached x pair as SetHalfWidths, so a hit returns what either of them stored. The x
// scale serves both directions, which keeps a stroke equally wide at any angle. Without integer
// reduction, 50 at scale 0.1 gives 5, and 10 with an extra zoom factor of 2.
int CVXViewSurfMgr::DeviceHalfWidth(int h)
{
    if (h == m_halfWorldX)
        return m_halfDevX;
    m_halfWorldX = h;
    if (m_intReduction)
        m_halfDevX = QuarterRound(h);
    else
        m_halfDevX = RoundToInt(double(h) * m_xScale * (m_extraZoom ? m_extraFactor : 1.0));
    return m_halfDevX;
}

// Leaves exposing to the caller, which knows the full extent of what it draws.
void CVXViewSurfMgr::FillDeviceRectByRule(const CVXRect& r)
{
    if (UseDirectWrites())
        m_current->DibFillRectDev(r.left, r.top, r.right, r.bottom);
    else
        m_current->FillRect(r.left, r.top, r.right, r.bottom);
}

// Writes straight into the buffer, so it is called only where UseDirectWrites holds. For centre
// (20,10) and radius 2 the first run starts at (19,8) with 3 pixels and the middle one at (18,10)
// with 5.
void CVXViewSurfMgr::DrawFixedDisc(int x, int y, int r)
{
    const int* rows = DiscRows(r);
    if (!rows)
        return;
    for (int i = 0; i <= 2 * r; ++i)
        m_current->DibSpanDev(x - rows[i], y - r + i, 2 * rows[i] + 1);
}

// Draws a stroke between two world points, with the width in world units, and returns 0 only if
// clipping leaves nothing. A width below one pixel gives a thin line whatever filled says.
// Otherwise filled 0 draws the contour of the stroke through thin calls of this same method, and
// any other value paints its body.
int CVXViewSurfMgr::DrawSegment(const CVXPoint& worldA, const CVXPoint& worldB, int width, int filled)
{
    CVXPoint a, b;
    if (!ClipSegmentToDevice(&a, &b, &worldA, &worldB, width))
        return 0;
    CVXViewSurface* s = m_current;
    s->PrepareSolidDraw();
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const int minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);

    if (width < m_worldUnitsPerPixel) {
        if (m_direct) {
            s->SelectThinPen();
            s->GdiLine(a, b);
            ExposeRect(SaturateToInt(minX - 1LL), SaturateToInt(minY - 1LL), SaturateToInt(maxX + 1LL),
                       SaturateToInt(maxY + 1LL));
            return 1;
        }
        // An upright or level line is a rectangle one pixel thick, which needs no stepping.
        if (dx == 0 || dy == 0) {
            const CVXRect r = dx == 0 ? CVXRect(a.x, minY, a.x, maxY) : CVXRect(minX, a.y, maxX, a.y);
            FillDeviceRectByRule(r);
            ExposeRect(r);
            return 1;
        }
        if (!UseDirectWrites()) {
            s->SelectThinPen();
            s->GdiLine(a, b);
            ExposeRect(SaturateToInt(minX - 1LL), SaturateToInt(minY - 1LL), SaturateToInt(maxX + 1LL),
                       SaturateToInt(maxY + 1LL));
            return 1;
        }
        CVXLineStepper stepper;
        stepper.Init(a.x, a.y, b.x, b.y);
        while (stepper.Step())
            s->DibPutPixelDev(stepper.x, stepper.y);
        return 1;
    }

    const int h = width >> 1;
    // The contour is built from the unclipped world points, so its sides and ends keep their true
    // place; each piece is clipped in its own call.
    if (!filled) {
        const CVXPoint A = worldA, B = worldB;
        int64_t len;
        CVXPoint u;
        // Lines along an axis are handled exactly. Equal points also land here, with len 0, so the
        // division by l further down never meets zero.
        if (A.x == B.x) {
            u = {0, A.y >= B.y ? -h : h};
            len = std::abs(int64_t(B.y) - A.y);
        } else if (A.y == B.y) {
            u = {A.x > B.x ? -h : h, 0};
            len = std::abs(int64_t(B.x) - A.x);
        } else {
            const double ddx = double(B.x) - A.x, ddy = double(B.y) - A.y;
            const double l = std::hypot(ddx, ddy);
            len = TruncToInt(l);
            // u is the direction of the stroke scaled to the half width, and n below is u turned
            // by a quarter. From (0,0) to (30,40) with h = 10, l is 50, u is (6,8) and n is
            // (-8,6).
            u = {TruncToInt(ddx / l * h), TruncToInt(ddy / l * h)};
        }
        const CVXPoint n{-u.y, u.x};
        auto add = [](const CVXPoint& p, const CVXPoint& q, int sign) {
            return CVXPoint{WrapAdd(p.x, sign * q.x), WrapAdd(p.y, sign * q.y)};
        };
        // The pieces run round the stroke: one side, the cap at B, the other side back, the cap at
        // A with n reversed. Two equal points still give both caps, that is a circle, while square
        // ends draw nothing for them.
        if (m_roundEnds) {
            DrawSegment(add(A, n, 1), add(B, n, 1), 0, 1);
            DrawOutlineCap(B, n);
            DrawSegment(add(B, n, -1), add(A, n, -1), 0, 1);
            DrawOutlineCap(A, CVXPoint{-n.x, -n.y});
        } else if (len != 0) {
            DrawSegment(add(A, n, 1), add(B, n, 1), 0, 1);
            DrawSegment(add(B, n, 1), add(B, n, -1), 0, 1);
            DrawSegment(add(B, n, -1), add(A, n, -1), 0, 1);
            DrawSegment(add(A, n, -1), add(A, n, 1), 0, 1);
        }
        return 1;
    }

    const int r = DeviceHalfWidth(h);
    const int fill = s->m_fillIndex;
    if (m_roundEnds && r <= 1 && (dx == 0 || dy == 0)) {
        // Four pixels across, not three: the block reaches one further right and down.
        const CVXRect rect = dx == 0 ? CVXRect(SaturateToInt(a.x - 1LL), SaturateToInt(minY - 1LL),
                                               SaturateToInt(a.x + 2LL), SaturateToInt(maxY + 2LL))
                                     : CVXRect(SaturateToInt(minX - 1LL), SaturateToInt(a.y - 1LL),
                                               SaturateToInt(maxX + 2LL), SaturateToInt(a.y + 2LL));
        FillDeviceRectByRule(rect);
        ExposeRect(rect);
        return 1;
    }
    if (m_roundEnds) {
        // In a chain of strokes the start is where the last one ended. If position, radius and
        // colour all match, the disc is already there and is not drawn again.
        const bool shared = s->m_lastDotX == a.x && s->m_lastDotY == a.y && s->m_lastDotRadius == r &&
                            s->m_lastDotColor == fill;
        if (!shared) {
            if (r <= 1) {
                // For tiny radii the dot is a block, one pixel wider to each side than it is high.
                // At (20,10) with r = 1 it has the corners (18,9) and (22,11).
                FillDeviceRectByRule({SaturateToInt(int64_t(a.x) - r - 1), SaturateToInt(int64_t(a.y) - r),
                                      SaturateToInt(int64_t(a.x) + r + 1), SaturateToInt(int64_t(a.y) + r)});
            } else {
                s->PrepareSolidDraw();
                if (UseDirectWrites()) {
                    if (r <= 5)
                        DrawFixedDisc(a.x, a.y, r);
                    else
                        DrawDirectEllipse(a.x, a.y, r, r, true);
                } else {
                    s->SelectThinPen();
                    s->DrawDisc(a.x, a.y, r);
                    ExposeRect(SaturateToInt(int64_t(a.x) - r), SaturateToInt(int64_t(a.y) - r),
                               SaturateToInt(int64_t(a.x) + r + 1), SaturateToInt(int64_t(a.y) + r + 1));
                }
            }
            ExposeRect(SaturateToInt(int64_t(a.x) - r), SaturateToInt(int64_t(a.y) - r),
                       SaturateToInt(int64_t(a.x) + r), SaturateToInt(int64_t(a.y) + r));
        }
        if (r <= 1) {
            const CVXRect cap(SaturateToInt(int64_t(b.x) - r - 1), SaturateToInt(int64_t(b.y) - r),
                              SaturateToInt(int64_t(b.x) + r + 1), SaturateToInt(int64_t(b.y) + r));
            FillDeviceRectByRule(cap);
            ExposeRect(cap);
        } else {
            FlashDisc(b.x, b.y, r, true);
            ExposeRect(SaturateToInt(int64_t(b.x) - r), SaturateToInt(int64_t(b.y) - r),
                       SaturateToInt(int64_t(b.x) + r), SaturateToInt(int64_t(b.y) + r));
        }
        // Remembered on the surface for the test above, so that the next stroke can leave out its
        // first disc.
        s->m_lastDotX = b.x;
        s->m_lastDotY = b.y;
        s->m_lastDotRadius = r;
        s->m_lastDotColor = s->m_fillIndex;
    }
    // The dots are all there is to a stroke without length; with square ends nothing has been
    // painted.
    if (dx == 0 && dy == 0)
        return 1;
    if (dx == 0 || dy == 0) {
        // The body stops at the two end points and extends by r only sideways; the discs supply
        // the rounding.
        const CVXRect rect =
            dx == 0 ? CVXRect(SaturateToInt(int64_t(a.x) - r), minY, SaturateToInt(int64_t(a.x) + r), maxY)
                    : CVXRect(minX, SaturateToInt(int64_t(a.y) - r), maxX, SaturateToInt(int64_t(a.y) + r));
        FillDeviceRectByRule(rect);
        ExposeRect(rect);
        return 1;
    }
    FillThickSegment(&a, &b, r);
    ExposeRect(SaturateToInt(int64_t(minX) - r), SaturateToInt(int64_t(minY) - r), SaturateToInt(int64_t(maxX) + r),
               SaturateToInt(int64_t(maxY) + r));
    return 1;
}

// The half circle that closes an outlined round-ended stroke about the world point c, from c + n
// to c - n around the far side: a thin arc.
void CVXViewSurfMgr::DrawOutlineCap(const CVXPoint& c, const CVXPoint& n)
{
    // The flag is put back after DrawArc, so the second cap and later strokes see the same end
    // style. Note that n is an offset from c, not a point.
    const bool roundEnds = m_roundEnds;
    DrawArc(c.x, c.y, n.x, n.y, WrapSub(0, n.x), WrapSub(0, n.y), 0, false, false, false);
    m_roundEnds = roundEnds;
}

// Draws a disc or circle about a device point and returns 1. The shape depends on radius and
// output: radius 0 is one pixel, and a filled radius 1 is a plus of five pixels in direct writes
// but a square block otherwise.
int CVXViewSurfMgr::FlashDisc(int x, int y, int r, bool filled)
{
    CVXViewSurface* s = m_current;
    s->PrepareSolidDraw();
    const int left = SaturateToInt(int64_t(x) - r), top = SaturateToInt(int64_t(y) - r);
    const int right = SaturateToInt(int64_t(x) + r + 1), bottom = SaturateToInt(int64_t(y) + r + 1);
    if (r == 0) {
        if (UseDirectWrites())
            s->DibPutPixelDev(x, y);
        else
            s->SetPixel(x, y, nullptr);
        ExposeRect(x, y, SaturateToInt(int64_t(x) + 1), SaturateToInt(int64_t(y) + 1));
        return 1;
    }
    if (UseDirectWrites()) {
        // Small filled discs come from fixed runs rather than the ellipse routine; circles that
        // are not filled skip this at every radius.
        if (filled && r >= 1 && r <= 5) {
            if (r == 1) {
                s->DibPutPixelDev(x, SaturateToInt(y - 1LL));
                s->DibSpanDev(SaturateToInt(x - 1LL), y, 3);
                s->DibPutPixelDev(x, SaturateToInt(y + 1LL));
            } else {
                DrawFixedDisc(x, y, r);
            }
            ExposeRect(left, top, right, bottom);
            return 1;
        }
        DrawDirectEllipse(x, y, r, r, filled);
        ExposeRect(left, top, right, bottom);
        return 1;
    }
    if (filled) {
        if (r == 1) {
            s->FillRect(SaturateToInt(x - 1LL), SaturateToInt(y - 1LL), SaturateToInt(x + 1LL), SaturateToInt(y + 1LL));
        } else {
            s->SelectThinPen();
            s->DrawDisc(x, y, r);
        }
        ExposeRect(left, top, right, bottom);
        return 1;
    }
    s->SelectThinPen();
    // Start and end of the arc are the same point, right of the centre, which stands for the full
    // circle.
    s->GdiArc(left, top, right, bottom, SaturateToInt(int64_t(x) + r), y, SaturateToInt(int64_t(x) + r), y);
    ExposePenRect(left, top, right, bottom);
    return 1;
}

// Takes device points and does not clip them here. It does not prepare the surface either: for the
// marks of a polygon, FillPolygon has called PrepareSolidDraw beforehand.
int CVXViewSurfMgr::DrawDeviceLine(const CVXPoint& a, const CVXPoint& b)
{
    CVXViewSurface* s = m_current;
    const int minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const int minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    if (UseDirectWrites()) {
        if (a.y == b.y) {
            // The length is computed in 64 bits and capped, because a line across the whole int
            // range would overflow.
            s->DibSpanDev(minX, a.y, int(std::min<int64_t>(int64_t(maxX) - minX + 1, INT32_MAX)));
        } else if (a.x == b.x) {
            s->DibFillRectDev(a.x, minY, a.x, maxY);
        } else {
            CVXLineStepper stepper;
            stepper.Init(a.x, a.y, b.x, b.y);
            while (stepper.Step())
                s->DibPutPixelDev(stepper.x, stepper.y);
        }
    } else {
        // The pen is selected again only if the current one is wide or has another colour index,
        // which saves work over a run of short lines.
        if (s->m_penWidth > 1 || s->m_selectedPenIndex != s->m_penIndex)
            s->SelectThinPen();
        s->GdiLine(a, b);
    }
    // One pixel is added on each side so that the ends and edges of the line are surely inside the
    // part shown.
    if (m_holdCount == 0 && m_current == m_back)
        BlitToScreen({SaturateToInt(minX - 1LL), SaturateToInt(minY - 1LL), SaturateToInt(maxX + 1LL),
                      SaturateToInt(maxY + 1LL)});
    return 1;
}
