// Arcs in world coordinates and the shapes of pads and traces: round, octagon, oblong, square
// donut, crosshair with rings, rectangle-swept traces, direction marks and world rectangles.

#include "render/vxviewsurfmgr.h"

#include "vxgdi/gdi.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The vectoriser counts directions with y upwards; on the device, where y grows downwards, an arc
// that looks counter-clockwise (as GDI's Arc draws it) is a clockwise one to it.
constexpr int kDeviceCounterClockwise = 1;

// An end lying on an axis gives the radius as an exact integer, so the four axis tests come before
// the rounded hypot of the start. With start (70,70) and end (0,100) the answer is 100, taken from
// the end, where hypot would give 99. Widening to int64_t keeps the absolute value of INT_MIN from
// overflowing.
int ArcRadius(int sx, int sy, int ex, int ey)
{
    if (sx == 0)
        return SaturateToInt(std::llabs(int64_t(sy)));
    if (sy == 0)
        return SaturateToInt(std::llabs(int64_t(sx)));
    if (ex == 0)
        return SaturateToInt(std::llabs(int64_t(ey)));
    if (ey == 0)
        return SaturateToInt(std::llabs(int64_t(ex)));
    return RoundToInt(std::hypot(double(sx), double(sy)));
}

// The radial offset of length h at an end offset: exact along the axes.
CVXPoint RadialOffset(int ox, int oy, int h, int r)
{
    if (ox == 0)
        return {0, oy >= 0 ? h : -h};
    if (oy == 0)
        return {ox >= 0 ? h : -h, 0};
    // A zero radius meets an off-axis offset when the other end sits on the centre: start (3,4)
    // with end (0,0) makes ArcRadius return 0. The guard avoids dividing by it.
    if (r == 0)
        return {0, 0};
    // Scales the offset's direction to length h: h = 5 at (30,40) with r = 50 gives (3,4).
    return {RoundToInt(double(h) * ox / r), RoundToInt(double(h) * oy / r)};
}

// Adds b to a, or subtracts it when sign is -1. The sum is made in 64 bits and saturated, so
// far-off coordinates stick at the int limits instead of wrapping.
CVXPoint Add(const CVXPoint& a, const CVXPoint& b, int sign = 1)
{
    return {SaturateToInt(int64_t(a.x) + int64_t(sign) * b.x), SaturateToInt(int64_t(a.y) + int64_t(sign) * b.y)};
}

} // namespace

// Moves atan2's range of -pi to pi into 0 to 2 pi, counted from the positive x axis: (0,-1) gives
// 3 pi / 2 and a zero vector gives 0. DrawArc subtracts two such angles to measure a
// counter-clockwise sweep.
double VXAxisAngle(int64_t dx, int64_t dy)
{
    if (dy == 0)
        return dx >= 0 ? 0.0 : std::numbers::pi;
    if (dx == 0)
        return dy > 0 ? std::numbers::pi / 2 : 3 * std::numbers::pi / 2;
    double a = std::atan2(double(dy), double(dx));
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a;
}

// Decides whether DrawArc hands the curve to DrawArcVectorized instead of GdiArc. The sum of the
// centre's distances counts as well as each distance alone: a centre at (10000,6384) is big
// because the sum reaches 16384, though neither coordinate does.
bool CVXViewSurfMgr::DeviceArcIsBig(int cx, int cy, int r) const
{
    const int64_t x = std::llabs(int64_t(cx)), y = std::llabs(int64_t(cy));
    return 2 * x >= 0x7FFF || 2 * y >= 0x7FFF || 2 * (x + y) >= 0x7FFF || r > 250;
}

// Kept as one function: the sector polygon, the pen arc and the wide outline each start from the
// same world and device ends, radial offsets and pen state, and the pen and exposed rectangles
// they leave must follow one another; split apart each would take a dozen values.
int CVXViewSurfMgr::DrawArc(int cx, int cy, int sx, int sy, int ex, int ey, int width, bool clockwise, bool solid,
                            bool xorMode)
{
    CVXViewSurface* s = m_current;
    if (!s)
        return 0;
    // Equal end offsets mean a whole circle, not an empty arc. Such an arc has no ends, so it
    // skips both the swap for clockwise arcs and the sector polygon.
    const bool full = sx == ex && sy == ey;
    const int R = ArcRadius(sx, sy, ex, ey);
    const int h = width / 2;
    const int64_t ro = int64_t(R) + h;
    // The test takes the box of the whole circle out to the outer radius, with y upwards. It is
    // coarse: an arc whose own part lies off screen can still pass, and a box that just touches
    // the visible edge counts as visible.
    if (m_clip) {
        const int64_t l = int64_t(cx) - ro, r = int64_t(cx) + ro, b = int64_t(cy) - ro, t = int64_t(cy) + ro;
        if (r < m_visLeft || l > m_visRight || t < m_visBottom || b > m_visTop)
            return 0;
    }
    // This path leaves before the ends are swapped, so DirectArc gets them in the caller's order
    // together with the clockwise flag.
    if (!xorMode && UseDirectWrites()) {
        s->SetROP2Cached(R2_COPYPEN);
        s->PrepareSolidDraw();
        return DirectArc(cx, cy, sx, sy, ex, ey, width, clockwise, solid);
    }
    if (xorMode) {
        s->SetROP2Cached(R2_XORPEN);
        // Under XOR a plain pen of width 0 or 1 is kept, and a styled or wider one gives way to
        // the width 0 pen. The solid branch further down does not select a width under XOR, so
        // this choice stands for the stroke.
        if (!(s->m_penStyle == 0 && s->m_penWidth <= 1)) {
            s->m_penIndex = 15;
            s->SelectPenWidth(0);
        }
    } else {
        s->SelectPenColor();
        s->PrepareSolidDraw();
    }
    // From here on the arc runs counter-clockwise from start to end, which lets the code below
    // ignore the flag.
    if (clockwise && !full) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    const int upp = GetWorldUnitsPerPixel();
    const CVXPoint C{cx, cy};
    const CVXPoint us = RadialOffset(sx, sy, h, R), ue = RadialOffset(ex, ey, h, R);
    const CVXPoint Sw = Add(C, {sx, sy}), Ew = Add(C, {ex, ey});

    // Flat ends cannot be left to a thick pen here, so the sector is filled as a shape. Whole
    // circles, round-ended arcs and widths of a pixel or less go on to the pen code.
    if (solid && !m_roundEnds && !full && width > upp) {
        // The annular sector as a polygon; the accumulator of a polygon being collected is kept.
        auto saved = std::move(m_contours);
        const int savedInUse = m_contoursInUse, savedCurrent = m_currentContour;
        // A moved-from vector has no promised contents, so it is cleared before the temporary
        // polygon starts.
        m_contours.clear();
        m_contoursInUse = 0;
        m_currentContour = -1;
        // The contour goes out along the outer edge, across the end and back along the inner edge
        // in the opposite direction. Around (0,0) with start (100,0), end (0,100) and width 20 it
        // runs from (110,0) by arc to (0,110), straight to (0,90), then by arc back to (90,0).
        BeginPolygon(Add(Sw, us), false);
        AddArcToContour(Add(Ew, ue), cx, cy, false);
        AddPolygonPoint(Add(Ew, ue, -1));
        AddArcToContour(Add(Sw, us, -1), cx, cy, true);
        FillPolygon(1, 0);
        m_contours = std::move(saved);
        m_contoursInUse = savedInUse;
        m_currentContour = savedCurrent;
        const int l = WorldToDeviceX(SaturateToInt(int64_t(cx) - ro)),
                  r = WorldToDeviceX(SaturateToInt(int64_t(cx) + ro));
        const int t = WorldToDeviceY(SaturateToInt(int64_t(cy) + ro)),
                  b = WorldToDeviceY(SaturateToInt(int64_t(cy) - ro));
        // The box of the whole circle is exposed, not just that of the sector. The min and max are
        // needed because the y axis turns over between world and device.
        ExposeRect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
        return 1;
    }

    const CVXPoint Cd{WorldToDeviceX(cx), WorldToDeviceY(cy)};
    // An unfilled arc thinner than a pixel has no room for two edges, so it is drawn as one pen
    // stroke like a solid one.
    if (solid || width < upp) {
        // The converted width is reused only while the world width is unchanged and the surface's
        // pen still has the cached device width.
        if (width != m_penCacheWorld || s->m_penWidth != m_penCacheDevice) {
            m_penCacheWorld = width;
            m_penCacheDevice = WorldLengthToDeviceX(width);
        }
        const int pen = m_penCacheDevice;
        if (!xorMode)
            s->SelectPenWidth(pen);
        const CVXPoint Sd{WorldToDeviceX(Sw.x), WorldToDeviceY(Sw.y)};
        const CVXPoint Ed{WorldToDeviceX(Ew.x), WorldToDeviceY(Ew.y)};
        const int rd = WorldLengthToDeviceX(R);
        const bool big = DeviceArcIsBig(Cd.x, Cd.y, rd);
        // A radius below two pixels leaves no curve to show, so the arc shrinks to a point or a
        // short line between its ends.
        if (rd < 2) {
            if (Sd == Ed) {
                PlotPoint(Sd.x, Sd.y);
            } else {
                s->GdiLine(Sd, Ed);
                ExposeRect(std::min(Sd.x, Ed.x), std::min(Sd.y, Ed.y), SaturateToInt(std::max(Sd.x, Ed.x) + 1LL),
                           SaturateToInt(std::max(Sd.y, Ed.y) + 1LL));
            }
            return 1;
        }
        // Ends that nearly coincide on the device may belong to a tiny arc or to an almost
        // complete circle, and GDI draws a whole ellipse when both ends match. The world angles
        // settle it: from 350 to 10 degrees the end becomes 370, a sweep of 20, and a dot is
        // drawn; from 10 to 350 the sweep is 340 and the arc is drawn below.
        if (!full && std::abs(int64_t(Sd.x) - Ed.x) <= 1 && std::abs(int64_t(Sd.y) - Ed.y) <= 1) {
            const double a0 = VXAxisAngle(sx, sy);
            double a1 = VXAxisAngle(ex, ey);
            if (a1 < a0)
                a1 += 2 * std::numbers::pi;
            if (a1 - a0 < std::numbers::pi) {
                // The dot takes the size of the pen: one pixel, a 3 by 3 block reaching one pixel
                // either side, or a disc of half the pen width.
                const int w = pen / 2;
                if (w == 0) {
                    PlotPoint(Sd.x, Sd.y);
                } else if (w == 1) {
                    s->SelectFillColor();
                    if (Gdi* dc = s->Dc())
                        dc->PatBlt(SaturateToInt(Sd.x - 1LL), SaturateToInt(Sd.y - 1LL), 3, 3, PATCOPY);
                } else {
                    s->SelectThinPen();
                    s->SelectFillColor();
                    if (Gdi* dc = s->Dc())
                        dc->Ellipse(SaturateToInt(int64_t(Sd.x) - w), SaturateToInt(int64_t(Sd.y) - w),
                                    SaturateToInt(int64_t(Sd.x) + w), SaturateToInt(int64_t(Sd.y) + w));
                }
                ExposeRect(SaturateToInt(int64_t(Sd.x) - w), SaturateToInt(int64_t(Sd.y) - w),
                           SaturateToInt(int64_t(Sd.x) + w), SaturateToInt(int64_t(Sd.y) + w));
                return 1;
            }
        }
        if (!big) {
            const int l = SaturateToInt(int64_t(Cd.x) - rd), t = SaturateToInt(int64_t(Cd.y) - rd);
            const int r = SaturateToInt(int64_t(Cd.x) + rd), b = SaturateToInt(int64_t(Cd.y) + rd);
            s->GdiArc(l, t, r, b, Sd.x, Sd.y, Ed.x, Ed.y);
            // The box grows by the full pen width, more than the half that the stroke extends
            // beyond the radius. The vectorised branch needs no such call because it exposes its
            // chords one by one.
            ExposeRect(SaturateToInt(int64_t(l) - pen), SaturateToInt(int64_t(t) - pen),
                       SaturateToInt(int64_t(r) + pen), SaturateToInt(int64_t(b) + pen));
        } else {
            DrawArcVectorized(Sd.x, Sd.y, Ed.x, Ed.y, Cd.x, Cd.y, kDeviceCounterClockwise);
        }
        return 1;
    }

    // The outline of a wide arc: outer edge, end cap, inner edge, start cap.
    if (s->m_penWidth > 1 || s->m_selectedPenIndex != s->m_penIndex)
        s->SelectPenWidth(0);
    // Offsets are converted as lengths and added to the device centre, so both edges are rounded
    // relative to the same point. The y parts are negated because device y grows downwards.
    const CVXPoint so{WorldLengthToDeviceX(sx), SaturateToInt(-int64_t(WorldLengthToDeviceY(sy)))};
    const CVXPoint eo{WorldLengthToDeviceX(ex), SaturateToInt(-int64_t(WorldLengthToDeviceY(ey)))};
    const int w = WorldLengthToDeviceX(h);
    const int rd = WorldLengthToDeviceX(R);
    // The inner radius drops to zero or below when half the width reaches the radius; the inner
    // edge is then left out.
    const int rod = SaturateToInt(int64_t(rd) + w), rid = SaturateToInt(int64_t(rd) - w);
    const CVXPoint usd{WorldLengthToDeviceX(us.x), SaturateToInt(-int64_t(WorldLengthToDeviceY(us.y)))};
    const CVXPoint ued{WorldLengthToDeviceX(ue.x), SaturateToInt(-int64_t(WorldLengthToDeviceY(ue.y)))};
    const bool big = DeviceArcIsBig(Cd.x, Cd.y, rd);
    const CVXPoint Sd = Add(Cd, so), Ed = Add(Cd, eo);
    if (rd < 2) {
        DrawDeviceLine(Sd, Ed);
        return 1;
    }
    bool isFull = full;
    // Different world ends can fall on one pixel. ArcPointQuadrants then tells whether the edges
    // are to be drawn as whole turns or collapsed.
    if (!full && Sd == Ed)
        isFull = ArcPointQuadrants(double(Sd.x), double(Sd.y), sx, sy, ex, ey, double(Cd.x), double(Cd.y), 0);
    // Strokes counter-clockwise from a to b about c. In the big case r is not used, since the
    // vectoriser is given the centre and both end points.
    auto arc = [&](const CVXPoint& c, int r, const CVXPoint& a, const CVXPoint& b) {
        if (big) {
            DrawArcVectorized(a.x, a.y, b.x, b.y, c.x, c.y, kDeviceCounterClockwise);
            return;
        }
        const int l = SaturateToInt(int64_t(c.x) - r), t = SaturateToInt(int64_t(c.y) - r),
                  rr = SaturateToInt(int64_t(c.x) + r), bb = SaturateToInt(int64_t(c.y) + r);
        s->GdiArc(l, t, rr, bb, a.x, a.y, b.x, b.y);
        ExposePenRect(l, t, rr, bb);
    };
    const CVXPoint os = Add(Sd, usd), oe = Add(Ed, ued), is = Add(Sd, usd, -1), ie = Add(Ed, ued, -1);
    // With matching ends on an arc that is not a full turn, a GDI arc would come out as a whole
    // circle, so a line joins them instead.
    if (rod > 1 && (!(os == oe) || isFull))
        arc(Cd, rod, os, oe);
    else
        DrawDeviceLine(os, oe);
    // The cap is a half circle about the end point from the outer to the inner edge. Going
    // counter-clockwise makes it bulge away from the arc; the start cap runs from inner to outer
    // for the same reason. Half widths of one pixel or less get a straight cap.
    if (m_roundEnds && w > 1)
        arc(Ed, w, oe, ie);
    else
        DrawDeviceLine(oe, ie);
    if (rod > 1 && rid > 0 && (!(is == ie) || isFull))
        arc(Cd, rid, is, ie);
    if (m_roundEnds && w > 1)
        arc(Sd, w, is, os);
    else
        DrawDeviceLine(is, os);
    return 1;
}

int CVXViewSurfMgr::FlashRound(int x, int y, int r, bool filled)
{
    if (FlashClippedAway(x, y, r, r))
        return 0;
    // The cached device radii are read just below, so this call has to come first.
    CacheFlashRadius(r);
    FlashDisc(WorldToDeviceX(x), WorldToDeviceY(y), m_flashCacheDevY, filled);
    return 1;
}

int CVXViewSurfMgr::FlashOctagon(int x, int y, int r, bool filled)
{
    if (FlashClippedAway(x, y, r, r))
        return 0;
    CacheFlashRadius(r);
    const int cx = WorldToDeviceX(x), cy = WorldToDeviceY(y);
    // Below one pixel the eight sides cannot be told apart, so a disc stands in for the octagon.
    if (r < GetWorldUnitsPerPixel()) {
        FlashDisc(cx, cy, m_flashCacheDevX, filled);
        return 1;
    }
    CVXViewSurface* s = m_current;
    if (s->m_penWidth != 0 || s->m_selectedPenIndex != s->m_penIndex)
        s->SelectPenWidth(0);
    s->PrepareSolidDraw();
    if (filled)
        s->SelectFillColor();
    s->DrawOctagon(cx, cy, m_flashCacheDevX, m_flashCacheDevY, filled);
    // The extra one on the right and bottom takes in the last pixel column and row, as the exposed
    // rectangle ends just past what was drawn.
    ExposeRect(SaturateToInt(int64_t(cx) - m_flashCacheDevX), SaturateToInt(int64_t(cy) - m_flashCacheDevY),
               SaturateToInt(int64_t(cx) + m_flashCacheDevX + 1), SaturateToInt(int64_t(cy) + m_flashCacheDevY + 1));
    return 1;
}

int CVXViewSurfMgr::FlashOblong(int x, int y, int hw, int hh, bool filled)
{
    if (FlashClippedAway(x, y, hw, hh))
        return 0;
    m_current->PrepareSolidDraw();
    if (WorldLengthToDeviceY(hh) == 0) {
        const int cx = WorldToDeviceX(x), cy = WorldToDeviceY(y);
        PlotPoint(cx, cy);
        return 1;
    }
    // The oblong is a round-ended segment as thick as its shorter side. Half sizes 300 by 100 give
    // m = 100 and a line from x - 200 to x + 200 of width 200, whose caps reach 300. Equal half
    // sizes give a segment of no length.
    const int m = std::min(hw, hh);
    const int dx = std::max(hw - m, 0), dy = std::max(hh - m, 0);
    // DrawArc reads this flag as well, and it is not restored here.
    m_roundEnds = true;
    return DrawSegment({SaturateToInt(int64_t(x) - dx), SaturateToInt(int64_t(y) - dy)},
                       {SaturateToInt(int64_t(x) + dx), SaturateToInt(int64_t(y) + dy)}, SaturateToInt(2LL * m),
                       filled);
}

// Distance by which the sides stop short of the corners. For a = 100 and w = 20, h is 10 and the
// root of 960 + 288 + 800 rounds to 45. The cap at a keeps a side from crossing its own middle: a
// = 10 with w = 20 gives 20, cut to 10, and the sides shrink to points. Halving w drops an odd
// unit.
int CVXViewSurfMgr::SquareDonutCornerInset(int a, int w)
{
    const double h = w / 2;
    const double ad = a;
    const int c = RoundToInt(std::sqrt(0.96 * h * ad + 2.88 * h * h + 0.08 * ad * ad));
    return std::min(c, a);
}

int CVXViewSurfMgr::FlashSquareDonut(int x, int y, int a, int w, bool filled)
{
    m_roundEnds = true;
    // The inset needs a square root, so it is kept until a or w changes.
    if (a != m_donutA || w != m_donutW) {
        m_donutA = a;
        m_donutW = w;
        m_donutInset = SquareDonutCornerInset(a, w);
    }
    const int64_t c = m_donutInset, X = x, Y = y, A = a;
    // The sides follow in the order top, right, bottom, left, leaving the corners open. With a =
    // 100 and an inset of 45 the top runs from X - 55 to X + 55.
    int r = DrawSegment({SaturateToInt(X - A + c), SaturateToInt(Y + A)},
                        {SaturateToInt(X + A - c), SaturateToInt(Y + A)}, w, filled);
    r = DrawSegment({SaturateToInt(X + A), SaturateToInt(Y + A - c)}, {SaturateToInt(X + A), SaturateToInt(Y - A + c)},
                    w, filled);
    r = DrawSegment({SaturateToInt(X + A - c), SaturateToInt(Y - A)}, {SaturateToInt(X - A + c), SaturateToInt(Y - A)},
                    w, filled);
    r = DrawSegment({SaturateToInt(X - A), SaturateToInt(Y - A + c)}, {SaturateToInt(X - A), SaturateToInt(Y + A - c)},
                    w, filled);
    return r;
}

int CVXViewSurfMgr::FlashCrosshairRings(int x, int y, int r, int w, bool filled)
{
    m_roundEnds = true;
    const int64_t X = x, Y = y, R = r;
    int drew = DrawSegment({SaturateToInt(X - R), y}, {SaturateToInt(X + R), y}, w, filled);
    drew |= DrawSegment({x, SaturateToInt(Y - R)}, {x, SaturateToInt(Y + R)}, w, filled);
    // The rings are tried only when at least one arm was drawn. Their radii are multiples of the
    // truncated quarter: r = 100 gives 25, 50 and 75, while r = 10 gives 2, 4 and 6. Equal start
    // and end offsets make them whole circles.
    if (drew) {
        const int q = r / 4;
        for (int k = 1; k <= 3; ++k)
            DrawArc(x, y, 0, k * q, 0, k * q, w, false, filled, false);
    }
    return drew;
}

int CVXViewSurfMgr::DrawRectTrace(const CVXPoint& a, const CVXPoint& b, int hw, int hh, bool filled)
{
    // Sweeping a rectangle along an axis covers just a larger rectangle, so the hexagon is not
    // needed.
    if (a.x == b.x || a.y == b.y) {
        CVXRect r(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        r.InflateRect(hw, hh);
        return DrawWorldRect(r.left, r.top, r.right, r.bottom, filled);
    }
    CVXPoint A, B;
    if (!ClipSegmentToDevice(&A, &B, &a, &b, 0))
        return 0;
    CVXViewSurface* s = m_current;
    const int upp = GetWorldUnitsPerPixel();
    // A trace under a pixel in both directions is drawn as a one-pixel line, as its hexagon would
    // have no visible inside.
    if (hw < upp && hh < upp) {
        if (UseDirectWrites()) {
            CVXLineStepper stepper;
            stepper.Init(A.x, A.y, B.x, B.y);
            while (stepper.Step())
                s->DibPutPixelDev(stepper.x, stepper.y);
        } else {
            s->SelectThinPen();
            s->GdiLine(A, B);
        }
        ExposeRect(SaturateToInt(std::min(A.x, B.x) - 1LL), SaturateToInt(std::min(A.y, B.y) - 1LL),
                   SaturateToInt(std::max(A.x, B.x) + 1LL), SaturateToInt(std::max(A.y, B.y) + 1LL));
        return 1;
    }
    SetHalfWidths(hw, hh);
    const int dw = m_halfDevX, dh = m_halfDevY;
    const int sx = B.x >= A.x ? 1 : -1, sy = B.y >= A.y ? 1 : -1;
    // The hull of the rectangles at both ends, with the signs picking the corners that lie outside
    // for the direction of travel. From (0,0) to (100,50) with half sizes 10 and 5 it is (-10,-5),
    // (-10,5), (90,55), (110,55), (110,45), (10,-5).
    const QPoint pts[6] = {
        {A.x - sx * dw, A.y - sy * dh}, {A.x - sx * dw, A.y + sy * dh}, {B.x - sx * dw, B.y + sy * dh},
        {B.x + sx * dw, B.y + sy * dh}, {B.x + sx * dw, B.y - sy * dh}, {A.x + sx * dw, A.y - sy * dh},
    };
    if (s->m_penWidth != 0 || s->m_selectedPenIndex != s->m_penIndex)
        s->SelectPenWidth(0);
    s->PrepareSolidDraw();
    if (filled) {
        // Row by row between the hexagon's edges, both ends of every row included (it is convex).
        int top = pts[0].y(), bottom = top;
        for (const QPoint& p : pts)
            top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
        // Only the rows of the device are worked out.
        top = std::max(top, std::min(m_devTop, m_devBottom));
        bottom = std::min(bottom, std::max(m_devTop, m_devBottom));
        // A hexagon wholly above or below the device ends up with zero rows, so the buffers are
        // empty and the loops do nothing.
        if (bottom < top)
            bottom = top - 1;
        const int rows = bottom - top + 1;
        // The starting values are reversed on purpose: the first edge pixel replaces both, and a
        // row no edge touched keeps left greater than right and is skipped.
        m_scanLeft.assign(size_t(rows), kVXIntMax);
        m_scanRight.assign(size_t(rows), kVXIntMin);
        for (int i = 0; i < 6; ++i) {
            const QPoint p = pts[i], q = pts[(i + 1) % 6];
            const int y0 = std::max(std::min(p.y(), q.y()), top), y1 = std::min(std::max(p.y(), q.y()), bottom);
            for (int y = y0; y <= y1; ++y) {
                // A horizontal edge adds both its ends, which also avoids dividing by zero. On the
                // edge from (-10,5) to (90,55), row 30 gives -10 + 100 * 25 / 50 = 40.
                const int x = p.y() == q.y() ? p.x() : RoundToInt(p.x() + double(q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()));
                const int x2 = p.y() == q.y() ? q.x() : x;
                int& l = m_scanLeft[size_t(y - top)];
                int& r = m_scanRight[size_t(y - top)];
                l = std::min({l, x, x2});
                r = std::max({r, x, x2});
            }
        }
        for (int y = top; y <= bottom; ++y) {
            const int l = m_scanLeft[size_t(y - top)], r = m_scanRight[size_t(y - top)];
            if (l > r)
                continue;
            if (UseDirectWrites())
                s->DibFillRectDev(l, y, r, y);
            else
                s->FillRect(l, y, r, y);
        }
    } else {
        // Polyline does not close a figure by itself, so the first corner is repeated.
        const QPoint closed[7] = {pts[0], pts[1], pts[2], pts[3], pts[4], pts[5], pts[0]};
        if (Gdi* dc = s->Dc())
            dc->Polyline(closed, 7);
    }
    int l = pts[0].x(), r = l, t = pts[0].y(), btm = t;
    for (const QPoint& p : pts) {
        l = std::min(l, p.x()), r = std::max(r, p.x()), t = std::min(t, p.y()), btm = std::max(btm, p.y());
    }
    ExposeRect(l, t, r + 1, btm + 1);
    return 1;
}

// Draws three arrowheads at a quarter, half and three quarters of the way, pointing from p1 to p2.
// For (0,0) to (400,0) and width 20 the first has its tip at (100,0) and its base corners at
// (90,-10) and (90,10). Widths of 1 or less have no half width and are skipped.
void CVXViewSurfMgr::DrawDirectionMarks(const CVXPoint& p1, const CVXPoint& p2, int width)
{
    if (width <= 1)
        return;
    const int64_t dx = int64_t(p2.x) - p1.x, dy = int64_t(p2.y) - p1.y;
    const CVXPoint q2{SaturateToInt(p1.x + dx / 2), SaturateToInt(p1.y + dy / 2)};
    const CVXPoint q1{SaturateToInt(p1.x + (dx / 2) / 2), SaturateToInt(p1.y + (dy / 2) / 2)};
    const CVXPoint q3{SaturateToInt(q2.x + (int64_t(p2.x) - q2.x) / 2),
                      SaturateToInt(q2.y + (int64_t(p2.y) - q2.y) / 2)};
    const int h = width / 2;
    CVXPoint v;
    if (dx == 0)
        v = {0, p1.y < p2.y ? h : -h};
    else if (dy == 0)
        v = {p1.x < p2.x ? h : -h, 0};
    else {
        const double len = std::hypot(double(dx), double(dy));
        v = {RoundToInt(dx / len * h), RoundToInt(dy / len * h)};
    }
    for (const CVXPoint& q : {q1, q2, q3}) {
        const CVXPoint base = Add(q, v, -1);
        // (v.y, -v.x) is v turned by a right angle, so the base is twice as wide as the head is
        // long.
        const CVXPoint c1 = Add(base, {v.y, -v.x}), c2 = Add(base, {v.y, -v.x}, -1);
        DrawSegment(c1, q, 0, 1);
        DrawSegment(q, c2, 0, 1);
        DrawSegment(c2, c1, 0, 1);
    }
}

// The outline is four zero-width segments, and the result is nonzero if at least one of them was
// drawn.
int CVXViewSurfMgr::DrawWorldRect(int l, int t, int r, int b, bool filled)
{
    if (!filled) {
        m_current->PrepareSolidDraw();
        int res = DrawSegment({l, t}, {l, b}, 0, 0);
        res |= DrawSegment({l, b}, {r, b}, 0, 0);
        res |= DrawSegment({r, b}, {r, t}, 0, 0);
        res |= DrawSegment({r, t}, {l, t}, 0, 0);
        return res;
    }
    return FillWorldRect({l, t}, {r, b});
}

int CVXViewSurfMgr::FillWorldRect(const CVXPoint& a, const CVXPoint& b)
{
    int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    int bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    // The conversion changes the four values in place. World top becomes the smaller device y, so
    // the rectangle has to be normalised before it is filled.
    if (!WorldRectToDevice(&left, &bottom, &right, &top))
        return 0;
    m_current->PrepareSolidDraw();
    CVXRect d(left, top, right, bottom);
    d.Normalize();
    if (UseDirectWrites())
        m_current->DibFillRectDev(d.left, d.top, d.right, d.bottom);
    else
        m_current->FillRect(d.left, d.top, d.right, d.bottom);
    ExposeRect(d.left, d.top, SaturateToInt(d.right + 1LL), SaturateToInt(d.bottom + 1LL));
    return 1;
}

// Unlike FillWorldRect, this neither prepares the surface nor exposes the area, so the caller has
// to see to both.
void CVXViewSurfMgr::FillDeviceRect(const CVXRect& r)
{
    if (UseDirectWrites())
        m_current->DibFillRectDev(r.left, r.top, r.right, r.bottom);
    else
        m_current->FillRect(r.left, r.top, r.right, r.bottom);
}
