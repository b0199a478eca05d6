// The direct arc rasteriser: an arc with its width scan-converted straight into the current
// surface's 8-bit back buffer, row by row, with two incremental circle generators (outer and inner
// edge of the ring) and, for a partial arc, per-row bound tables that cut every run to the wedge
// between the arc's two radial edges.
//
// Inside, columns are DIB columns and rows are counted upwards from the bottom of the surface's
// frame (the whole picture, when the surface is one band of it), so that world y and row grow the
// same way and a band draws exactly the rows the whole picture would.

#include "render/vxviewsurfmgr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace {

int64_t Abs64(int64_t v)
{
    return v < 0 ? -v : v;
}

// Angles in [0, 2 pi), exact along the axes.
double OffsetAngle(int x, int y)
{
    double a = VectorAngle(y, x);
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a;
}

// One circle generator: for each row from the top of the circle down to its centre row, the
// largest x on that row (and the previous row's). Incremental (midpoint, no square roots)
// normally; for rings far larger than the surface, square roots from the first row that can be
// seen down to the last, so that the scan does not walk the whole circle.
class CircleRows {
public:
    CircleRows(int64_t radius, bool root, int64_t firstRow, int64_t lastRow)
        : m_root(root), m_a(double(radius) * double(radius)), m_b(m_a)
    {
        if (m_root) {
            m_y = std::clamp<int64_t>(firstRow, 0, radius);
            m_lastRow = std::clamp<int64_t>(lastRow, 0, m_y);
            m_rowX = m_y < radius ? RootX(m_y + 1) : 0;
            return;
        }
        m_y = radius;
        m_dy = 2 * m_a * double(radius);
        m_d = m_a / 4 + m_b - double(radius) * m_a;
    }

    // Moves to the next row (the first call yields the top row); false after the last row.
    bool NextRow()
    {
        if (m_done)
            return false;
        m_prevX = m_rowX;
        if (m_root) {
            m_rowY = m_y;
            m_rowX = std::max(RootX(m_y), m_rowX);
            m_done = m_y <= m_lastRow;
            --m_y;
            return true;
        }
        // x never falls and y never rises: the row's extent is its last point's x.
        m_rowY = m_y;
        m_rowX = m_x;
        while (m_y > 0) {
            Step();
            if (m_y != m_rowY)
                break;
            m_rowX = m_x;
        }
        m_done = m_rowY == 0;
        return true;
    }

    int64_t Y() const { return m_rowY; }
    int64_t X() const { return m_rowX; }
    // The extent of the row above (0 above the top row).
    int64_t PreviousX() const { return m_prevX; }

private:
    int64_t RootX(int64_t y) const
    {
        const double v = m_a - double(y) * double(y) * m_a / m_b;
        return v <= 0 ? 0 : int64_t(std::sqrt(v));
    }

    // One step of the midpoint generator: x by 1 (y down when the term is not negative) while the
    // slope is below 1, then y down by 1 (x by 1 first when the term is negative).
    void Step()
    {
        if (!m_secondRegion && m_dx < m_dy) {
            ++m_x;
            m_dx += 2 * m_b;
            if (m_d < 0) {
                m_d += m_dx + m_b;
            } else {
                --m_y;
                m_dy -= 2 * m_a;
                m_d += m_dx - m_dy + m_b;
            }
            return;
        }
        if (!m_secondRegion) {
            m_secondRegion = true;
            m_d += 0.75 * (m_a - m_b) - (m_dx + m_dy) / 2;
        }
        if (m_d < 0) {
            ++m_x;
            m_dx += 2 * m_b;
            --m_y;
            m_dy -= 2 * m_a;
            m_d += m_dx - m_dy + m_a;
        } else {
            --m_y;
            m_dy -= 2 * m_a;
            m_d += m_a - m_dy;
        }
    }

    bool m_root;
    double m_a, m_b;
    double m_dx = 0, m_dy = 0, m_d = 0;
    int64_t m_x = 0, m_y = 0, m_lastRow = 0;
    bool m_secondRegion = false;
    bool m_done = false;
    int64_t m_rowY = 0, m_rowX = 0, m_prevX = 0;
};

} // namespace

int CVXViewSurfMgr::WorldOutcode(double x, double y, double m) const
{
    int code = 0;
    if (y > double(m_visTop) + m)
        code |= 1;
    else if (y < double(m_visBottom) - m)
        code |= 2;
    if (x > double(m_visRight) + m)
        code |= 4;
    else if (x < double(m_visLeft) - m)
        code |= 8;
    return code;
}

bool CVXViewSurfMgr::ArcMeetsVisibleArea(int cx, int cy, int sx, int sy, int ex, int ey, double r, int width,
                                         bool clockwise) const
{
    const double h = double(width / 2);
    if (WorldOutcode(double(cx) + sx, double(cy) + sy, h) == 0 || WorldOutcode(double(cx) + ex, double(cy) + ey, h) == 0)
        return true;
    const double left = double(m_visLeft) - h, right = double(m_visRight) + h;
    const double bottom = double(m_visBottom) - h, top = double(m_visTop) + h;
    const double a0 = OffsetAngle(sx, sy), a1 = OffsetAngle(ex, ey);
    auto inSweep = [&](double px, double py) {
        return AngleInSweep(std::atan2(py - cy, px - cx), a0, a1, clockwise ? 1 : 0);
    };
    // The circle against each edge of the grown rectangle: crossings within the edge's extent.
    for (const double edgeX : {left, right}) {
        const double d = edgeX - cx, q = r * r - d * d;
        if (q > 0.01) {
            const double t = std::trunc(std::sqrt(q));
            for (const double py : {cy + t, cy - t})
                if (py >= bottom && py <= top && inSweep(edgeX, py))
                    return true;
        }
    }
    for (const double edgeY : {bottom, top}) {
        const double d = edgeY - cy, q = r * r - d * d;
        if (q > 0.01) {
            const double t = std::trunc(std::sqrt(q));
            for (const double px : {cx + t, cx - t})
                if (px >= left && px <= right && inSweep(px, edgeY))
                    return true;
        }
    }
    return false;
}

int CVXViewSurfMgr::DirectArc(int cx, int cy, int sx, int sy, int ex, int ey, int width, bool clockwise, bool solid)
{
    m_arcTables = false;
    return DirectArcBody(cx, cy, sx, sy, ex, ey, width, clockwise, solid);
}

void CVXViewSurfMgr::SpanFill(int64_t x0, int64_t x1, int64_t row)
{
    CVXViewSurface* s = m_current;
    const int wd = m_arcWidth;
    if (x0 >= wd || x1 < 0 || row < 0 || row >= m_arcRows)
        return;
    x0 = std::max<int64_t>(x0, -1);
    x1 = std::min<int64_t>(x1, wd);
    // Frame row to DIB row.
    const int64_t y = int64_t(m_arcFrameTop) + (m_arcRows - 1 - row) - s->m_originY;
    const CDib* dib = s->BackBuffer();
    if (!dib || y < 0 || y > dib->LastRow())
        return;
    auto run = [&](int64_t a, int64_t b) {
        if (b >= a)
            s->DibSpan(int(a), int(y), int(b - a + 1));
    };
    if (!m_arcTables) {
        run(x0, x1);
        return;
    }
    const int64_t left = m_arcLeft[size_t(row + 1)], right = m_arcRight[size_t(row + 1)];
    switch (m_arcSpanMode) {
    case ArcSpan::Outside: {
        const int64_t a = std::max(x0, right);
        run(a, x1);
        if (a > x0)
            run(x0, std::min(x1, left));
        break;
    }
    case ArcSpan::Between:
        if (x1 >= left && x0 <= right)
            run(std::max(x0, left), std::min(x1, right));
        break;
    case ArcSpan::UpToLeft:
        run(x0, std::min(x1, left));
        break;
    case ArcSpan::FromLeft:
        run(std::max(x0, left), x1);
        break;
    }
}

void CVXViewSurfMgr::ArcTableRows(std::vector<int32_t>& table, int64_t from, int64_t to, int32_t value)
{
    from = std::max<int64_t>(from, -1);
    to = std::min<int64_t>(to, int64_t(m_arcRows) - 1);
    for (int64_t r = from; r <= to; ++r)
        table[size_t(r + 1)] = value;
}

void CVXViewSurfMgr::ArcEdge(int cx, int cy, int ox, int oy, int64_t k, std::vector<int32_t>& table, int64_t* farRow)
{
    CVXViewSurface* s = m_current;
    const int64_t centreRow = m_arcCentreRow;
    auto column = [&](double x) { return int64_t(WorldToDeviceX(RoundToInt(x))) - s->m_originX; };
    auto rowOf = [&](double y) {
        return int64_t(m_arcRows) - 1 - (int64_t(WorldToDeviceY(RoundToInt(y))) - m_arcFrameTop);
    };
    double x0 = cx, y0 = cy;
    double x1 = double(cx) + double(k) * ox, y1 = double(cy) + double(k) * oy;
    const int64_t unclippedFarRow = rowOf(y1);
    const int64_t unclippedFarCol = column(x1);
    *farRow = unclippedFarRow;
    // Cohen-Sutherland against the world clip rectangle: the end outside moves onto the crossed
    // boundary (top, bottom, right, left in that order).
    bool inside = false;
    for (int guard = 0; guard < 8; ++guard) {
        const int c0 = WorldOutcode(x0, y0, 0), c1 = WorldOutcode(x1, y1, 0);
        if ((c0 | c1) == 0) {
            inside = true;
            break;
        }
        if (c0 & c1)
            break;
        const int c = c0 ? c0 : c1;
        double x, y;
        if (c & 1) {
            y = m_visTop;
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        } else if (c & 2) {
            y = m_visBottom;
            x = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
        } else if (c & 4) {
            x = m_visRight;
            y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        } else {
            x = m_visLeft;
            y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        }
        if (c == c0)
            x0 = x, y0 = y;
        else
            x1 = x, y1 = y;
    }
    const int32_t offFar = unclippedFarCol > 0 ? m_arcWidth : -1;
    if (!inside) {
        ArcTableRows(table, std::min(centreRow, unclippedFarRow), std::max(centreRow, unclippedFarRow), offFar);
        return;
    }
    const bool nearClipped = x0 != double(cx) || y0 != double(cy);
    const bool farClipped = x1 != double(cx) + double(k) * ox || y1 != double(cy) + double(k) * oy;
    const int64_t nearCol = column(x0), nearRow = rowOf(y0), farCol = column(x1), farRowHere = rowOf(y1);
    if (nearClipped) {
        const int32_t off = nearCol > 0 ? m_arcWidth : -1;
        if (nearRow > centreRow)
            ArcTableRows(table, centreRow, nearRow - 1, off);
        else if (nearRow < centreRow)
            ArcTableRows(table, nearRow + 1, centreRow, off);
    }
    if (farClipped) {
        const int32_t off = farCol > 0 ? m_arcWidth : -1;
        if (unclippedFarRow > farRowHere)
            ArcTableRows(table, farRowHere + 1, unclippedFarRow, off);
        else if (unclippedFarRow < farRowHere)
            ArcTableRows(table, unclippedFarRow, farRowHere - 1, off);
    }
    // The walk: the first column the stepper visits on each row.
    CVXLineStepper st;
    st.Init(SaturateToInt(nearCol), SaturateToInt(nearRow), SaturateToInt(farCol), SaturateToInt(farRowHere));
    int64_t lastRow = INT64_MIN;
    while (st.Step()) {
        if (st.y != lastRow) {
            lastRow = st.y;
            if (st.y >= -1 && st.y < m_arcRows)
                table[size_t(st.y + 1)] = st.x;
        }
    }
    if (farRowHere >= -1 && farRowHere < m_arcRows)
        table[size_t(farRowHere + 1)] = int32_t(std::clamp<int64_t>(farCol, kVXIntMin, kVXIntMax));
}

void CVXViewSurfMgr::DirectArcEndCap(int cx, int cy, int ox, int oy, double r, int h, int which)
{
    CVXPoint u;
    if (ox == 0)
        u = {0, oy >= 0 ? h : -h};
    else if (oy == 0)
        u = {ox >= 0 ? h : -h, 0};
    else
        u = {TruncToInt(ox / r * h), TruncToInt(oy / r * h)};
    const CVXPoint p{SaturateToInt(int64_t(cx) + ox), SaturateToInt(int64_t(cy) + oy)};
    if (!m_roundEnds) {
        DrawSegment({SaturateToInt(int64_t(p.x) - u.x), SaturateToInt(int64_t(p.y) - u.y)},
                    {SaturateToInt(int64_t(p.x) + u.x), SaturateToInt(int64_t(p.y) + u.y)}, 0, 0);
        return;
    }
    DirectArc(p.x, p.y, u.x, u.y, SaturateToInt(-int64_t(u.x)), SaturateToInt(-int64_t(u.y)), 0, which == 0, false);
}

// Kept as one function: the radii, the centre row and column, the swapped ends and their device
// offsets feed both the bound tables and the span loops, and split apart each step would take a
// dozen of them by hand for every ring it fills.
int CVXViewSurfMgr::DirectArcBody(int cx, int cy, int sx, int sy, int ex, int ey, int width, bool clockwise, bool solid)
{
    CVXViewSurface* s = m_current;
    const CDib* dib = s ? s->BackBuffer() : nullptr;
    if (!dib || !dib->HasBits())
        return 0;
    int64_t R;
    if (sx == 0)
        R = Abs64(sy);
    else if (sy == 0)
        R = Abs64(sx);
    else if (ex == 0)
        R = Abs64(ey);
    else if (ey == 0)
        R = Abs64(ex);
    else
        R = int64_t(std::hypot(double(sx), double(sy)));
    // The frame: a band of a picture keeps the picture's rows.
    m_arcFrameTop = s->m_frameRows > 0 ? s->m_frameTop : s->m_originY;
    m_arcRows = s->m_frameRows > 0 ? s->m_frameRows : dib->LastRow() + 1;
    m_arcWidth = dib->GetDimensions().width();
    const int H = m_arcRows;
    const int64_t X = int64_t(WorldToDeviceX(cx)) - s->m_originX;
    const int64_t Y = int64_t(WorldToDeviceY(cy)) - m_arcFrameTop;
    const int64_t Yr = H - Y - 1;
    m_arcCentreRow = Yr;
    const int h = width / 2;
    const int64_t r = WorldLengthToDeviceX(SaturateToInt(R)), w = WorldLengthToDeviceX(h);
    const int64_t Ro = r + w, Ri = std::max<int64_t>(r - w, 0);
    s->PrepareSolidDraw();
    if (Ro <= 0) {
        s->DibPutPixel(SaturateToInt(X), SaturateToInt(Y + m_arcFrameTop - s->m_originY));
        return 1;
    }
    const bool huge = Ri > H;
    if (huge && !ArcMeetsVisibleArea(cx, cy, sx, sy, ex, ey, double(R), width, clockwise))
        return 0;
    const int64_t wd = WorldLengthToDeviceX(width);
    if (clockwise) {
        std::swap(sx, ex);
        std::swap(sy, ey);
    }
    const int64_t sdx = WorldLengthToDeviceX(sx), sdy = WorldLengthToDeviceY(sy);
    const int64_t edx = WorldLengthToDeviceX(ex), edy = WorldLengthToDeviceY(ey);
    bool full = true;
    if (Abs64(sdx - edx) < 3 && Abs64(sdy - edy) < 3) {
        if (sdx == 0 && sdy == 0) {
            if (m_roundEnds)
                FlashDisc(WorldToDeviceX(cx), WorldToDeviceY(cy), SaturateToInt(Ro), solid);
            return 1;
        }
        if (sx != ex || sy != ey) {
            const double a0 = OffsetAngle(sx, sy);
            double a1 = OffsetAngle(ex, ey);
            if (a1 < a0)
                a1 += 2 * std::numbers::pi;
            if (a1 - a0 < std::numbers::pi) {
                DrawSegment({SaturateToInt(int64_t(cx) + sx), SaturateToInt(int64_t(cy) + sy)},
                            {SaturateToInt(int64_t(cx) + ex), SaturateToInt(int64_t(cy) + ey)}, width, solid ? 1 : 0);
                return 1;
            }
        }
    } else {
        full = false;
    }

    if (!full) {
        // The bound tables, one entry per row and a guard for row -1; only the rows the ring
        // covers are prepared.
        m_arcLeft.resize(size_t(H) + 1);
        m_arcRight.resize(size_t(H) + 1);
        const int64_t lo = std::max<int64_t>(Yr - Ro - 1, -1), hi = std::min<int64_t>(Yr + Ro + 1, H - 1);
        ArcTableRows(m_arcLeft, lo, hi, -1);
        ArcTableRows(m_arcRight, lo, hi, m_arcWidth);
        m_arcTables = true;
        // Rows no edge crosses get the bounds with which the span mode fills the whole run (all) or
        // nothing: Outside and UpToLeft fill it all with the left bound past the right edge and
        // the right bound past the left edge, Between and FromLeft with the bounds the other way.
        auto fill = [&](int64_t from, int64_t to, bool all) {
            const bool leftBoundFills = m_arcSpanMode == ArcSpan::Outside || m_arcSpanMode == ArcSpan::UpToLeft;
            const bool swapped = leftBoundFills == all;
            const int32_t l = swapped ? m_arcWidth : -1;
            const int32_t rr = swapped ? -1 : m_arcWidth;
            ArcTableRows(m_arcLeft, std::max(from, lo), std::min(to, hi), l);
            ArcTableRows(m_arcRight, std::max(from, lo), std::min(to, hi), rr);
        };
        // Each radial edge reaches past the outer circle.
        const int64_t ks = sdy == 0 ? 2 : Abs64(Ro / sdy) + 2;
        const int64_t ke = edy == 0 ? 2 : Abs64(Ro / edy) + 2;
        const bool sUp = sdy >= 0, eUp = edy >= 0;
        int64_t sFar = Yr, eFar = Yr;
        if (sdy == 0 && edy == 0) {
            m_arcSpanMode = ArcSpan::Between;
            if ((sdx >= 0) == (edx >= 0)) {
                fill(lo, hi, false);
            } else if (sdx >= 0) {
                fill(lo, Yr - 1, false);
                fill(Yr, hi, true);
            } else {
                fill(lo, Yr, true);
                fill(Yr + 1, hi, false);
            }
        } else {
            std::vector<int32_t>* sTable;
            std::vector<int32_t>* eTable;
            if (sUp == eUp) {
                sTable = sx < ex ? &m_arcLeft : &m_arcRight;
                eTable = sx < ex ? &m_arcRight : &m_arcLeft;
                if (sUp)
                    m_arcSpanMode = sx < ex ? ArcSpan::Outside : ArcSpan::Between;
                else
                    m_arcSpanMode = sx <= ex ? ArcSpan::Between : ArcSpan::Outside;
            } else {
                sTable = eTable = &m_arcLeft;
                m_arcSpanMode = sy > ey ? ArcSpan::UpToLeft : ArcSpan::FromLeft;
            }
            if (sdy != 0)
                ArcEdge(cx, cy, sx, sy, ks, *sTable, &sFar);
            if (edy != 0)
                ArcEdge(cx, cy, ex, ey, ke, *eTable, &eFar);
            const int64_t lowFar = std::min(sFar, eFar), highFar = std::max(sFar, eFar);
            if (sUp == eUp && sUp) {
                fill(lo, Yr, sx < ex);
                fill(highFar + 1, hi, sx < ex ? !(sx < 0 && 0 < ex) : (ex <= 0 && 0 <= sx));
            } else if (sUp == eUp) {
                if (sx <= ex)
                    fill(lo, lowFar - 1, sx < 0 && 0 < ex);
                else
                    fill(lo, lowFar - 1, (sx > 0 && ex > 0) || (sx < 0 && ex < 0));
                fill(Yr + 1, hi, sx > ex);
            } else if (sy > ey) {
                fill(lo, lowFar - 1, ex > 0);
                fill(highFar + 1, hi, sx > 0);
            } else {
                fill(lo, lowFar - 1, sx < 0);
                fill(highFar + 1, hi, ex < 0);
            }
        }
    }

    // Circle rows: rows far outside the frame are skipped by the square-root generators.
    const int64_t topVisible = std::max<int64_t>(H - 1 - Yr, Yr);
    const int64_t bottomVisible = Yr < 0 ? -Yr : (Yr > H - 1 ? Yr - (H - 1) : 0);
    // A circle many times the size of the frame (a very wide arc seen close up) is scanned with
    // square roots too, so that no generator walks millions of rows that cannot be seen.
    const int64_t walkLimit = 4 * (int64_t(H) + m_arcWidth);
    auto rows = [&](int64_t radius) {
        return CircleRows(radius, huge || radius > walkLimit, std::min(radius, topVisible), bottomVisible);
    };
    if (solid && wd >= 2) {
        CircleRows outer = rows(Ro);
        CircleRows inner = rows(Ri);
        bool innerRow = inner.NextRow();
        while (outer.NextRow()) {
            const int64_t y = outer.Y(), xo = outer.X();
            while (innerRow && inner.Y() > y)
                innerRow = inner.NextRow();
            const bool ring = innerRow && inner.Y() == y;
            for (const int64_t row : {Yr + y, Yr - y}) {
                if (ring) {
                    SpanFill(X - xo, X - inner.X(), row);
                    SpanFill(X + inner.X(), X + xo, row);
                } else {
                    SpanFill(X - xo, X + xo, row);
                }
                if (y == 0)
                    break;
            }
        }
        if (m_roundEnds && !full) {
            m_arcTables = false;
            FlashDisc(WorldToDeviceX(SaturateToInt(int64_t(cx) + sx)), WorldToDeviceY(SaturateToInt(int64_t(cy) + sy)),
                      SaturateToInt(w), true);
            FlashDisc(WorldToDeviceX(SaturateToInt(int64_t(cx) + ex)), WorldToDeviceY(SaturateToInt(int64_t(cy) + ey)),
                      SaturateToInt(w), true);
        }
        m_arcTables = false;
        return 1;
    }
    auto trace = [&](int64_t radius) {
        CircleRows c = rows(radius);
        while (c.NextRow()) {
            const int64_t y = c.Y(), x = c.X(), xp = c.PreviousX();
            for (const int64_t row : {Yr + y, Yr - y}) {
                if (xp == 0 && x == 0) {
                    SpanFill(X, X, row);
                } else if (xp == 0) {
                    SpanFill(X - x, X + x, row);
                } else {
                    SpanFill(X - x, X - xp, row);
                    SpanFill(X + xp, X + x, row);
                }
                if (y == 0)
                    break;
            }
        }
    };
    trace(Ro);
    if (wd >= 2) {
        trace(Ri);
        m_arcTables = false;
        DirectArcEndCap(cx, cy, sx, sy, double(R), h, 0);
        DirectArcEndCap(cx, cy, ex, ey, double(R), h, 1);
    }
    m_arcTables = false;
    return 1;
}
