// The manager's own strokes, ellipses, markers and texts.

#include "render/vxviewsurfmgr.h"

#include "vxgdi/gdi.h"

#include "vxdb/vxarcvectorizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Codes 0x100 to 0x1FF carry a palette index in the low byte, so 0x123 gives 35. The 0x200 range
// is the background used by the markers: 15 with direct writes, otherwise 0. Other codes are cut
// to their low byte. Only the indices change here; drawing code compares them with the selected
// pen and reselects when needed.
void CVXViewSurfMgr::SetDrawColor(int code)
{
    int index;
    if (code >= 0x100 && code <= 0x1FF)
        index = code - 0x100;
    else if (code >= 0x200 && code <= 0x2FF)
        index = m_direct ? 15 : 0;
    else
        index = code & 0xFF;
    if (!m_current)
        return;
    m_current->m_penIndex = index;
    m_current->m_fillIndex = index;
}

int CVXViewSurfMgr::FillThickSegment(const CVXPoint* a, const CVXPoint* b, int r)
{
    // Ordering the ends by y makes dy zero or positive, which the sign choices below rely on.
    const CVXPoint t = a->y <= b->y ? *a : *b;
    const CVXPoint u = a->y <= b->y ? *b : *a;
    const int64_t dx = int64_t(u.x) - t.x, dy = int64_t(u.y) - t.y;
    double l = std::hypot(double(dx), double(dy));
    if (l == 0.0)
        l = 1.0;
    // (-ox, oy) is the half width at right angles to the segment. From (0,0) to (30,40) with r =
    // 10 the length is 50, ox is 8 and oy is 6, so the corners are (-8,6), (8,-6), (22,46) and
    // (38,34).
    int ox = TruncToInt(double(r) * double(dy) / l);
    int oy = TruncToInt(double(r) * double(dx) / l);
    // Truncation can wipe out a thin diagonal: r = 1 at 45 degrees gives 0.7 both ways. One pixel
    // each way keeps the quad from collapsing onto its centre line.
    if (r != 0 && ox == 0 && oy == 0) {
        ox = dy > 0 ? 1 : -1;
        oy = dx > 0 ? 1 : -1;
    }
    auto at = [](int base, int64_t delta) { return SaturateToInt(int64_t(base) + delta); };
    const CVXPoint c1{at(t.x, -int64_t(ox)), at(t.y, oy)}, c2{at(t.x, ox), at(t.y, -int64_t(oy))};
    const CVXPoint c3{at(u.x, -int64_t(ox)), at(u.y, oy)}, c4{at(u.x, ox), at(u.y, -int64_t(oy))};
    CVXViewSurface* s = m_current;
    if (!UseDirectWrites()) {
        if (!(s->m_penWidth <= 1 && s->m_selectedPenIndex == s->m_penIndex)) {
            s->m_penWidth = 0;
            s->m_selectedPenIndex = s->m_penIndex;
            s->SelectPenOrBrush(1, s->m_penStyle, 0, s->m_penIndex);
        }
        s->SelectFillColor();
        QPoint quad[4];
        if (dx > 0) {
            quad[0] = {c1.x, c1.y};
            quad[1] = {c3.x, c3.y};
            quad[2] = {c4.x, c4.y};
            quad[3] = {c2.x, c2.y};
        } else {
            quad[0] = {c2.x, c2.y};
            quad[1] = {c4.x, c4.y};
            quad[2] = {c3.x, c3.y};
            quad[3] = {c1.x, c1.y};
        }
        if (s->Dc())
            s->Dc()->Polygon(quad, 4);
        return 1;
    }
    // Scan conversion: every edge is stepped from its upper end; each row is filled between the
    // leftmost and rightmost pixel the edges visit on it, edges included.
    const CVXPoint corners[4] = {c1, c3, c4, c2};
    int top = corners[0].y, bottom = corners[0].y;
    for (const CVXPoint& c : corners) {
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
    }
    const int64_t rows = int64_t(bottom) - top + 1;
    // The rows cover the whole quad and are not cut to the device, so this limit bounds the two
    // buffers. A taller quad is left undrawn, yet the result is still 1.
    if (rows <= 0 || rows > (int64_t(1) << 26))
        return 1;
    // These buffers are shared with DrawRectTrace. Reassigning them resets the contents but lets
    // their memory be reused.
    std::vector<int>& minX = m_scanLeft;
    std::vector<int>& maxX = m_scanRight;
    minX.assign(std::size_t(rows), INT32_MAX);
    maxX.assign(std::size_t(rows), INT32_MIN);
    for (int i = 0; i < 4; ++i) {
        CVXPoint p = corners[i], q = corners[(i + 1) % 4];
        if (p.y > q.y)
            std::swap(p, q);
        CVXLineStepper stepper;
        stepper.Init(p.x, p.y, q.x, q.y);
        while (stepper.Step()) {
            const std::size_t row = std::size_t(int64_t(stepper.y) - top);
            minX[row] = std::min(minX[row], stepper.x);
            maxX[row] = std::max(maxX[row], stepper.x);
        }
    }
    for (int64_t i = 0; i < rows; ++i)
        if (minX[std::size_t(i)] <= maxX[std::size_t(i)])
            s->DibFillRectDev(minX[std::size_t(i)], int(top + i), maxX[std::size_t(i)], int(top + i));
    return 1;
}

// Draws the arc as a chain of chords, each clipped on its own, so distant parts of a huge arc cost
// no drawing. Chords expose their own rectangles. The result is 0 in either case, so it does not
// tell whether something was drawn.
int CVXViewSurfMgr::DrawArcVectorized(int sx, int sy, int ex, int ey, int cx, int cy, int flag)
{
    CVXArcVectorizer vectorizer(sx, sy, ex, ey, cx, cy, flag, 1, 1);
    CVXPoint current;
    if (!vectorizer.Next(&current.x, &current.y))
        return 0;
    const int64_t m = m_arcClipMargin;
    // The fast test uses the bare device area, while the outcodes allow a margin around it, so a
    // chord can leave the device slightly without being cut.
    auto inside = [this](const CVXPoint& p) {
        return p.x >= m_devLeft && p.x < m_devRight && p.y >= m_devTop && p.y < m_devBottom;
    };
    auto outcode = [&](const CVXPoint& p) {
        int code = 0;
        if (p.y > m_devBottom + m)
            code |= 1;
        else if (p.y < m_devTop - m)
            code |= 2;
        if (p.x > m_devRight + m)
            code |= 4;
        else if (p.x < m_devLeft - m)
            code |= 8;
        return code;
    };
    auto draw = [this](const CVXPoint& a, const CVXPoint& b) {
        if (a == b) {
            PlotPoint(a.x, a.y);
            return;
        }
        m_current->GdiLine(a, b);
        ExposeRect(std::min(a.x, b.x), std::min(a.y, b.y), SaturateToInt(int64_t(std::max(a.x, b.x)) + 1),
                   SaturateToInt(int64_t(std::max(a.y, b.y)) + 1));
    };
    CVXPoint p;
    while (vectorizer.Next(&p.x, &p.y)) {
        if (inside(current) && inside(p)) {
            draw(current, p);
        } else {
            const int c1 = outcode(current), c2 = outcode(p);
            // A shared bit means both ends lie beyond the same side, and the chord cannot cross
            // the area: codes 5 and 4 share 4 and are dropped. Codes 1 and 4 share nothing and go
            // on to clipping.
            if ((c1 & c2) == 0) {
                CVXPoint a = current, b = p;
                const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
                const bool vertical = dx == 0, horizontal = dy == 0;
                // The slope comes from the unclipped chord, so moving one end does not tilt the
                // line used to clip the other.
                const double slope = vertical ? 0.0 : double(dy) / double(dx);
                const bool aIn = c1 == 0 || ClipDevicePoint(&a, c1, int(m), slope, vertical, horizontal);
                const bool bIn = c2 == 0 || ClipDevicePoint(&b, c2, int(m), slope, vertical, horizontal);
                if (aIn && bIn)
                    draw(a, b);
            }
        }
        // The unclipped point is carried on, so the next chord starts on the true arc.
        current = p;
    }
    return 0;
}

// Mirrors one computed point into the four quadrants. With cx = 10 and x = 3 a filled row covers 7
// to 13, while the outline sets 7 and 14.
void CVXViewSurfMgr::EllipsePlot(int cx, int cy, int x, int y, bool filled)
{
    CVXViewSurface* s = m_current;
    if (filled) {
        s->DibSpanDev(cx - x, cy - y, 2 * x + 1);
        s->DibSpanDev(cx - x, cy + y, 2 * x + 1);
        return;
    }
    s->DibPutPixelDev(cx - x, cy - y);
    s->DibPutPixelDev(cx + x + 1, cy - y);
    s->DibPutPixelDev(cx - x, cy + y);
    s->DibPutPixelDev(cx + x + 1, cy + y);
}

// Midpoint ellipse written straight into the back buffer. An outline sits one pixel further right
// than the filled ellipse of the same radii.
void CVXViewSurfMgr::DrawDirectEllipse(int cx, int cy, int rx, int ry, bool filled)
{
    if (rx > 1000 || ry > 1000) {
        DrawDirectEllipseWide(cx, cy, rx, ry, filled);
        return;
    }
    // The starting terms depend on the radii alone, so repeated flashes of one size reuse them. A
    // new size must also drop the stored q.
    if (rx != m_ellipseRx || ry != m_ellipseRy) {
        m_ellA = int64_t(rx) * rx;
        m_ellA2 = 2 * m_ellA;
        m_ellB = int64_t(ry) * ry;
        m_ellB2 = 2 * m_ellB;
        m_ellP = m_ellA / 4 - m_ellA * ry + m_ellB;
        m_ellDyv = m_ellA2 * ry;
        m_ellipseRx = rx;
        m_ellipseRy = ry;
        m_ellQKnown = false;
    }
    const int64_t A = m_ellA, A2 = m_ellA2, B = m_ellB, B2 = m_ellB2;
    int64_t p = m_ellP, dyv = m_ellDyv, dxv = 0;
    int x = 0, y = ry, plottedY = ry;
    // The flatter part of the curve: x advances at each step and y drops when p turns positive. A
    // filled row waits until y moves on, so it is painted once at its full width. Radii 2 and 2
    // give rows of 3, 5, 5, 5 and 3 pixels. The row still pending at the end is painted first by
    // the loop below.
    while (dxv < dyv) {
        if (p > 0) {
            dyv -= A2;
            --y;
            p -= dyv;
        }
        if (!filled) {
            EllipsePlot(cx, cy, x, y, false);
        } else if (y != plottedY) {
            EllipsePlot(cx, cy, x, plottedY, true);
            plottedY = y;
        }
        ++x;
        dxv += B2;
        p += dxv + B;
    }
    int64_t q;
    if (m_ellQKnown) {
        q = m_ellQ;
    } else {
        // The decision value is carried over for the steeper part. It follows from the radii
        // alone, so it can be cached too.
        q = p + (3 * (A - B) / 2 - dyv - dxv) / 2;
        m_ellQ = q;
        m_ellQKnown = true;
    }
    // Here y drops at each step and x grows when q is negative, down to the centre row.
    for (; y >= 0; --y) {
        EllipsePlot(cx, cy, x, y, filled);
        if (q < 0) {
            ++x;
            dxv += B2;
            q += dxv;
        }
        dyv -= A2;
        q += A - dyv;
    }
}

// The same stepping in floating point, since terms such as 2 * rx * rx * ry outgrow 64 bits for
// very large radii. The trunc calls copy the integer divisions of the other version. Nothing is
// cached, and a filled row may be painted again as x grows.
void CVXViewSurfMgr::DrawDirectEllipseWide(int cx, int cy, int rx, int ry, bool filled)
{
    const double A = double(rx) * rx, A2 = 2 * A, B = double(ry) * ry, B2 = 2 * B;
    double p = std::trunc(A / 4) - A * ry + B, dyv = A2 * ry, dxv = 0;
    int x = 0, y = ry;
    while (dxv < dyv) {
        if (p > 0) {
            dyv -= A2;
            --y;
            p -= dyv;
        }
        EllipsePlot(cx, cy, x, y, filled);
        ++x;
        dxv += B2;
        p += dxv + B;
    }
    double q = p + std::trunc((std::trunc(3 * (A - B) / 2) - dyv - dxv) / 2);
    for (; y >= 0; --y) {
        EllipsePlot(cx, cy, x, y, filled);
        if (q < 0) {
            ++x;
            dxv += B2;
            q += dxv;
        }
        dyv -= A2;
        q += A - dyv;
    }
}

namespace {

// Marker patterns of radius 1 to 5: C the fill colour, B the background, '-' untouched.
const char* const kMarker1[] = {"-C-", "CCC", "-C-"};
const char* const kMarker2[] = {"-CCC-", "CBCBC", "CCCCC", "CBCBC", "-CCC-"};
const char* const kMarker3[] = {"--CCC--", "-CBCBC-", "CBBCBBC", "CCCCCCC", "CBBCBBC", "-CBCBC-", "--CCC--"};
const char* const kMarker4[] = {"---CCC---", "-CCBCBCC-", "-CBBCBBC-", "CBBBCBBBC", "CCCCCCCCC",
                                "CBBBCBBBC", "-CBBCBBC-", "-CCBCBCC-", "---CCC---"};
const char* const kMarker5[] = {"----CCC----", "--CCBCBCC--", "-CBBBCBBBC-", "-CBBBCBBBC-",
                                "CBBBBCBBBBC", "CCCCCCCCCCC", "CBBBBCBBBBC", "-CBBBCBBBC-",
                                "-CBBBCBBBC-", "--CCBCBCC--", "----CCC----"};
// Indexed by device radius, with an empty entry for 0; a pattern of radius r has 2r + 1 rows and
// columns.
const char* const* const kMarkers[] = {nullptr, kMarker1, kMarker2, kMarker3, kMarker4, kMarker5};

} // namespace

int CVXViewSurfMgr::FlashAtWorldPoint(int x, int y, int r, bool filled)
{
    const int X = WorldToDeviceX(x), Y = WorldToDeviceY(y);
    CVXViewSurface* s = m_current;
    if (r <= m_worldUnitsPerPixel) {
        if (UseDirectWrites())
            s->DibPutPixelDev(X, Y);
        else
            s->SetPixel(X, Y, nullptr);
        ExposeRect(X, Y, X + 1, Y + 1);
        return 0;
    }
    const int d = WorldLengthToDeviceX(r);
    if (UseDirectWrites() && filled) {
        // Patterns exist for radii 1 to 5 alone, so this check must come before the table is read;
        // other sizes draw nothing on this path.
        if (d < 1 || d > 5)
            return 0;
        const char* const* rows = kMarkers[d];
        // One pass per colour means a single colour change. The first pass uses the caller's
        // colour, and the second sets the background between PushColors and PopColors.
        for (char wanted : {'C', 'B'}) {
            if (wanted == 'B') {
                s->PushColors();
                SetDrawColor(0x200);
            }
            for (int i = 0; i <= 2 * d; ++i)
                for (int j = 0; j <= 2 * d; ++j)
                    if (rows[i][j] == wanted)
                        s->DibPutPixelDev(X - d + j, Y - d + i);
            if (wanted == 'B')
                s->PopColors();
        }
        // The marker goes to the screen at once only if no hold is active and the back buffer is
        // the target.
        if (m_holdCount == 0 && m_current == m_back)
            BlitToScreen({X - d, Y - d, X + d + 1, Y + d + 1});
        return 0;
    }
    // The background disc comes first, because it would cover the outline and cross. PopColors
    // brings back the caller's colour for those.
    if (filled) {
        s->PushColors();
        SetDrawColor(0x200);
        FlashDisc(X, Y, d, true);
        s->PopColors();
    }
    FlashDisc(X, Y, d, false);
    DrawDeviceLine({X - d, Y}, {X + d, Y});
    DrawDeviceLine({X, Y - d}, {X, Y + d});
    return 0;
}

// Draws a plain disc in colour index 0 instead of a marker pattern, and ignores unfilled requests.
// The caller's colours are restored on the way out.
int CVXMemSurfMgr::FlashAtWorldPoint(int x, int y, int r, bool filled)
{
    if (!filled)
        return 0;
    m_current->PushColors();
    SetDrawColor(0x100);
    // A filled round flash of radius r.
    FlashDisc(WorldToDeviceX(x), WorldToDeviceY(y), WorldLengthToDeviceX(r), true);
    return m_current->PopColors();
}

bool CVXViewSurfMgr::DrawTextInWorldRect(const CVXRect* world, const QString& text)
{
    // World top and bottom change places on the device, so the rectangle is normalised before the
    // text is centred in it.
    CVXRect d(WorldToDeviceX(world->left), WorldToDeviceY(world->bottom), WorldToDeviceX(world->right),
              WorldToDeviceY(world->top));
    d.Normalize();
    const bool drew = m_current->DrawTextCentered(d.left, d.top, d.right, d.bottom, text);
    if (drew && m_holdCount == 0 && m_current == m_back)
        BlitToScreen(d);
    return drew;
}

// The text is not bent: it is centred in a square of side size around the arc's midpoint. The
// radius is taken from the start offset.
bool CVXViewSurfMgr::DrawTextAlongArc(int cx, int cy, int sx, int sy, int ex, int ey, int size, bool direction,
                                      const QString& text)
{
    if (size == 0)
        return false;
    double a1 = std::atan2(double(sy), double(sx));
    const double a2 = std::atan2(double(ey), double(ex));
    const double radius = std::hypot(double(sx), double(sy));
    // A full turn is added or removed so that the sweep falls from a1 to a2 when direction is set
    // and rises otherwise. From 0 to 90 degrees the midpoint is 225 with direction set and 45
    // without.
    if (a1 < a2 && direction)
        a1 += TWO_PI;
    if (a1 > a2 && !direction)
        a1 -= TWO_PI;
    const double m = a1 + (a2 - a1) * 0.5;
    const int px = SaturateToInt(int64_t(cx) + TruncToInt(std::cos(m) * radius));
    const int py = SaturateToInt(int64_t(cy) + TruncToInt(std::sin(m) * radius));
    const int half = size / 2;
    const CVXRect world(SaturateToInt(int64_t(px) - half), SaturateToInt(int64_t(py) - half),
                        SaturateToInt(int64_t(px) + half), SaturateToInt(int64_t(py) + half));
    return DrawTextInWorldRect(&world, text);
}
