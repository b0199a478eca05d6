// Polygon accumulation and fill: contours are collected in world coordinates and drawn in one go,
// even-odd, by the engine's own scan-line fill (or as thin outlines).

#include "render/vxviewsurfmgr.h"

#include "vxgdi/gdi.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Gathers contours into a pool of reusable point lists and turns them into spans, a vector fill or
// outlines. A caller starts with BeginPolygon, adds points and arcs, may begin further contours,
// and ends with FillPolygon, which closes the last contour, draws and resets the counters. The
// contour objects outlive that reset, so the next polygon reuses their storage. The box of contour
// 0 also grows with the points of the other contours and so bounds the whole polygon. Filling by
// scan lines rewrites the points to device coordinates in place but leaves the boxes in world
// coordinates.
void CVXViewSurfMgr::NextContour()
{
    ++m_contoursInUse;
    if (size_t(m_contoursInUse) > m_contours.size()) {
        auto c = std::make_unique<CVXViewPolyInfo>();
        c->points.reserve(32);
        m_contours.push_back(std::move(c));
    }
    m_currentContour = m_contoursInUse - 1;
    m_contours[size_t(m_currentContour)]->Empty();
}

void CVXViewSurfMgr::BeginPolygon(const CVXPoint& p, bool continuePolygon)
{
    if (!continuePolygon) {
        m_contoursInUse = 0;
        m_currentContour = -1;
    } else if (m_currentContour >= 0 && m_contours[size_t(m_currentContour)]->count > 0) {
        // A further contour closes the one before it.
        EndContour();
    }
    // EndContour has already opened an empty contour when it ran above, so a new one is taken only
    // if there is none yet or the current one still holds points.
    if (m_currentContour < 0 || m_contours[size_t(m_currentContour)]->count > 0)
        NextContour();
    AddPolygonPoint(p);
}

// Appends to the current contour and returns 0 in every case, also when no polygon was begun. A
// point equal to the one before it is dropped, so no edge of zero length is stored.
int CVXViewSurfMgr::AddPolygonPoint(const CVXPoint& p)
{
    if (m_contoursInUse == 0 || m_currentContour < 0)
        return 0;
    CVXViewPolyInfo& c = *m_contours[size_t(m_currentContour)];
    if (c.count > 0 && c.points[size_t(c.count - 1)] == p)
        return 0;
    // Count, not the size of the vector, says how many points are valid: slots left from an
    // earlier polygon are overwritten before the vector grows.
    if (size_t(c.count) == c.points.size())
        c.points.push_back(p);
    else
        c.points[size_t(c.count)] = p;
    ++c.count;
    c.Grow(p);
    // Contour 0 takes in the points of later contours as well, because FillPolygon tests and
    // repaints by its box alone.
    if (m_currentContour != 0)
        m_contours[0]->Grow(p);
    return 0;
}

// Replaces an arc from the last point to end by chords. The radius comes from the last point
// alone, so an end at another distance from the centre is joined by a final straight edge. Without
// a previous point only end is added.
void CVXViewSurfMgr::AddArcToContour(const CVXPoint& end, int cx, int cy, bool clockwise)
{
    if (m_contoursInUse == 0 || m_currentContour < 0)
        return;
    const CVXViewPolyInfo& c = *m_contours[size_t(m_currentContour)];
    if (c.count == 0) {
        AddPolygonPoint(end);
        return;
    }
    const CVXPoint s = c.points[size_t(c.count - 1)];
    const int64_t sdx = int64_t(s.x) - cx, sdy = int64_t(s.y) - cy;
    double rl;
    if (sdx == 0)
        rl = double(std::llabs(sdy));
    else if (sdy == 0)
        rl = double(std::llabs(sdx));
    else if (std::llabs(sdx) == std::llabs(sdy))
        rl = double(std::llabs(sdx)) * std::numbers::sqrt2;
    else
        rl = std::hypot(double(sdx), double(sdy));
    const int r = TruncToInt(rl);
    // An arc smaller than a pixel would give chords that cannot be seen; one straight edge to end
    // is enough.
    if (r < GetWorldUnitsPerPixel()) {
        AddPolygonPoint(end);
        return;
    }
    const double a0 = VXAxisAngle(sdx, sdy);
    double a1 = VXAxisAngle(int64_t(end.x) - cx, int64_t(end.y) - cy);
    double start = a0;
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // The angles are unwound so that the sweep has the sign of the direction: positive
    // counterclockwise, negative clockwise. Equal angles become a full turn, which is what an arc
    // ending at its own start needs.
    if (!clockwise) {
        while (a1 <= start)
            a1 += kTwoPi;
    } else {
        while (start <= a1)
            start += kTwoPi;
    }
    double sweep = a1 - start;
    // Different points on the same ray must not give a full circle. About centre (0,0), from
    // (10,0) to (20,0), the sweep of a whole turn is taken back to 0, n becomes 1 and only end is
    // added.
    if (!(s == end) && std::fabs(sweep) >= kTwoPi)
        sweep -= clockwise ? -kTwoPi : kTwoPi;
    const double step0 = std::numbers::pi / 36;
    const double q = std::fabs(sweep) / step0;
    // Chords span at most 5 degrees. A quarter turn gives q = 18 and so 17 points between plus the
    // end; the small subtraction keeps rounding noise from making it 19 chords.
    const int n = std::max(1, int(std::ceil(q - 1e-12)));
    const double step = sweep / n;
    for (int i = 1; i < n; ++i) {
        const double a = start + i * step;
        AddPolygonPoint({SaturateToInt(int64_t(cx) + TruncToInt(r * std::cos(a))),
                         SaturateToInt(int64_t(cy) + TruncToInt(r * std::sin(a)))});
    }
    // The exact end is stored rather than a computed point, so truncation leaves no gap to the
    // next edge.
    AddPolygonPoint(end);
}

// Closes the current contour by repeating its first point, then opens an empty one. The loops over
// m_contoursInUse therefore meet a trailing contour with count 0. A triangle ends up with 4
// points, which is why fewer than 4 means a contour without area.
void CVXViewSurfMgr::EndContour()
{
    if (m_contoursInUse == 0 || m_currentContour < 0)
        return;
    CVXViewPolyInfo& c = *m_contours[size_t(m_currentContour)];
    if (c.count >= 3 && !(c.points[size_t(c.count - 1)] == c.points[0])) {
        // A copy is needed: AddPolygonPoint takes a reference and still reads it after push_back,
        // which may have moved the storage that points[0] lives in.
        const CVXPoint first = c.points[0];
        AddPolygonPoint(first);
    }
    NextContour();
}

// Mode 1 fills, any other mode outlines. With factor above 0 the scan fill paints only device rows
// divisible by factor + 1. The polygon is used up by the call, even when it lies outside the
// visible area.
void CVXViewSurfMgr::FillPolygon(int mode, int factor)
{
    if (m_contoursInUse == 0 || !m_current)
        return;
    m_current->PrepareSolidDraw();
    EndContour();
    const CVXViewPolyInfo& first = *m_contours[0];
    const bool meets = first.count > 0 && first.maxX >= m_visLeft && first.minX <= m_visRight &&
                       first.maxY >= m_visBottom && first.minY <= m_visTop;
    if (meets) {
        if (mode == 1) {
            const int64_t upp = GetWorldUnitsPerPixel();
            // A thinned fill could miss a very small polygon or leave a stray row, so nothing is
            // drawn up to two pixels of width or height. At 10 world units per pixel and factor 1,
            // a width of 15 is skipped; with factor 0 it is filled.
            const bool tiny = factor != 0 && (int64_t(first.maxX) - first.minX <= 2 * upp ||
                                              int64_t(first.maxY) - first.minY <= 2 * upp);
            // Every polygon of a picture goes through the own scan fill: there is no native call
            // that could fail and leave it undrawn. A printer takes the outline as it is, which
            // its own resolution fills better than rows of pixels.
            Gdi* dc = m_current->Dc();
            if (!tiny && factor == 0 && dc && dc->IsPrinting() && !UseDirectWrites())
                VectorFillPolygon(*dc);
            else if (!tiny)
                ScanFillPolygon(factor);
        } else {
            OutlinePolygon();
        }
        // The visible part of the whole polygon is shown once here, since the spans do not expose
        // themselves. This relies on the box of contour 0 still being in world coordinates after
        // the scan fill.
        if (m_holdCount == 0 && m_current == m_back) {
            const int l = std::max(first.minX, m_visLeft), r = std::min(first.maxX, m_visRight);
            const int b = std::max(first.minY, m_visBottom), t = std::min(first.maxY, m_visTop);
            CVXRect d(WorldToDeviceX(l), WorldToDeviceY(t), WorldToDeviceX(r), WorldToDeviceY(b));
            d.Normalize();
            BlitToScreen(d);
        }
    }
    // The points may be device coordinates by now, so they must not be filled again; a second call
    // returns at once.
    m_contoursInUse = 0;
    m_currentContour = -1;
}

// Draws a diagonal cross, 4 pixels to each side, at each point of a contour too short to enclose
// an area. With device set, the points come from ScanFillPolygon with doubled y, so 114 means row
// 57. World points outside the visible area are left out.
void CVXViewSurfMgr::MarkContour(const CVXViewPolyInfo& c, bool device)
{
    CVXViewSurface* s = m_current;
    s->PushColors();
    s->m_penIndex = s->m_fillIndex = 15;
    for (int i = 0; i < c.count; ++i) {
        const CVXPoint p = c.points[size_t(i)];
        int x, y;
        if (device) {
            x = p.x, y = p.y / 2;
        } else {
            if (p.x < m_visLeft || p.x >= m_visRight || p.y < m_visBottom || p.y >= m_visTop)
                continue;
            x = WorldToDeviceX(p.x), y = WorldToDeviceY(p.y);
        }
        DrawDeviceLine({SaturateToInt(x - 4LL), SaturateToInt(y - 4LL)},
                       {SaturateToInt(x + 4LL), SaturateToInt(y + 4LL)});
        DrawDeviceLine({SaturateToInt(x + 4LL), SaturateToInt(y - 4LL)},
                       {SaturateToInt(x - 4LL), SaturateToInt(y + 4LL)});
    }
    s->PopColors();
}

void CVXViewSurfMgr::OutlinePolygon()
{
    for (int k = 0; k < m_contoursInUse; ++k) {
        const CVXViewPolyInfo& c = *m_contours[size_t(k)];
        if (c.count == 0 || c.maxX < m_visLeft || c.minX > m_visRight || c.maxY < m_visBottom || c.minY > m_visTop)
            continue;
        // No edge from last to first is added here, because EndContour has stored the closing
        // point. Width 0 selects the thin line in DrawSegment.
        for (int i = 0; i + 1 < c.count; ++i)
            DrawSegment(c.points[size_t(i)], c.points[size_t(i + 1)], 0, 0);
        if (c.count < 4)
            MarkContour(c, false);
    }
}

// Hands the contours to one PolyPolygon call, as a flat list of points with a count per contour,
// so that inner contours can cut holes. One call per contour would fill the holes too.
void CVXViewSurfMgr::VectorFillPolygon(Gdi& dc)
{
    std::vector<QPoint> points;
    std::vector<int> counts;
    for (int k = 0; k < m_contoursInUse; ++k) {
        const CVXViewPolyInfo& c = *m_contours[size_t(k)];
        if (c.count >= 1 && c.count <= 3) {
            MarkContour(c, false);
            continue;
        }
        if (c.count < 4)
            continue;
        for (int i = 0; i < c.count; ++i) {
            const CVXPoint p = c.points[size_t(i)];
            points.emplace_back(WorldToDeviceX(p.x), WorldToDeviceY(p.y));
        }
        counts.push_back(c.count);
    }
    if (counts.empty())
        return;
    CVXViewSurface* s = m_current;
    s->SelectFillColor();
    // The null pen keeps the shape from growing by an outline. The index is read after the marks
    // are drawn, when MarkContour has restored the colours.
    dc.SelectPen(PS_NULL, 0, s->m_fillIndex);
    dc.PolyPolygon(points.data(), counts.data(), int(counts.size()));
    // The pen chosen here is none of the surface's: the next drawing selects its own again.
    s->ResetSelectionCache();
}

// Both end columns belong to the run: 3 to 7 is written as 5 pixels. Nothing is exposed here.
void CVXViewSurfMgr::FillSpan(int left, int right, int y)
{
    CVXViewSurface* s = m_current;
    if (UseDirectWrites())
        s->DibSpanDev(left, y, SaturateToInt(int64_t(right) - left + 1));
    else
        s->FillRect(left, y, right, y);
}

void CVXViewSurfMgr::ScanFillPolygon(int factor)
{
    const CVXViewPolyInfo& first = *m_contours[0];
    const int bl = WorldToDeviceX(first.minX), br = WorldToDeviceX(first.maxX);
    const int bt = WorldToDeviceY(first.maxY), bb = WorldToDeviceY(first.minY);
    // A polygon whose box measures exactly 3 by 3 device units is reduced to one pixel inside it:
    // with left 10 and right 13, column 11 is set. This returns before any point is converted.
    if (int64_t(br) - bl == 3 && int64_t(bb) - bt == 3) {
        if (UseDirectWrites())
            m_current->DibPutPixelDev(bl + 1, bt + 1);
        else
            m_current->SetPixel(bl + 1, bt + 1, nullptr);
        ExposeRect(bl + 1, bt + 1, bl + 2, bt + 2);
        return;
    }
    // Which contours take part keeps their world boxes; the points go to device coordinates in
    // place, y doubled so that the scan lines at pixel centres (odd doubled y) never meet a vertex.
    int64_t minY2 = INT64_MAX, maxY2 = INT64_MIN;
    m_scanEdges.clear();
    for (int k = 0; k < m_contoursInUse; ++k) {
        CVXViewPolyInfo& c = *m_contours[size_t(k)];
        // A contour wholly above or below the visible area crosses no visible row and can be left
        // out. One to the left or right is kept, and its runs are cut when they are filled.
        const bool rows = c.maxY >= m_visBottom && c.minY <= m_visTop;
        for (int i = 0; i < c.count; ++i) {
            CVXPoint& p = c.points[size_t(i)];
            p = {WorldToDeviceX(p.x), SaturateToInt(2LL * WorldToDeviceY(p.y))};
            minY2 = std::min<int64_t>(minY2, p.y);
            maxY2 = std::max<int64_t>(maxY2, p.y);
        }
        if (c.count >= 1 && c.count <= 3) {
            MarkContour(c, true);
            continue;
        }
        if (c.count < 4 || !rows)
            continue;
        for (int i = 0; i + 1 < c.count; ++i) {
            const CVXPoint a = c.points[size_t(i)], b = c.points[size_t(i + 1)];
            // A horizontal edge is never crossed by a scan line, and CrossingX would divide by
            // zero on it.
            if (a.y == b.y)
                continue;
            m_scanEdges.push_back({std::min(a.y, b.y), std::max(a.y, b.y), a.x, a.y, b.x, b.y});
        }
    }
    if (m_scanEdges.empty())
        return;
    // Device rows from 0 to the device bottom, both included; written straight into a back buffer,
    // only its rows (a band of a picture has a few of them).
    int64_t lo = std::max<int64_t>(minY2, 0);
    int64_t hi = std::min<int64_t>(maxY2, 2LL * m_devBottom + 2);
    if (const CDib* dib = m_current->BackBuffer(); dib && UseDirectWrites()) {
        lo = std::max<int64_t>(lo, 2LL * m_current->m_originY);
        hi = std::min<int64_t>(hi, 2LL * (int64_t(m_current->m_originY) + dib->LastRow()) + 2);
    }
    // Edges that no scanned row crosses add nothing.
    std::erase_if(m_scanEdges, [&](const ScanEdge& e) { return e.y2max <= lo || e.y2min >= hi; });
    if (lo + 1 >= hi)
        return;
    // Both variants use the same odd lines and the same crossing formula; they differ in how they
    // find the edges of a row.
    if (m_polyEdgeTable)
        ScanRowsEdgeTable(int(lo + 1), int(hi), factor);
    else
        ScanRowsNaive(int(lo + 1), int(hi), factor);
}

namespace {

inline int CrossingX(int xa, int ya, int xb, int yb, int y2)
{
    const double t = double(int64_t(y2) - ya) / double(int64_t(yb) - ya);
    return SaturateToInt(int64_t(xa) + int64_t(std::trunc(double(int64_t(xb) - xa) * t)));
}

} // namespace

void CVXViewSurfMgr::ScanRowsNaive(int y2First, int y2Last, int factor)
{
    for (int y2 = y2First; y2 < y2Last; y2 += 2) {
        const int y = y2 / 2;
        // The kept rows are multiples counted from device row 0, not from the polygon, so thinned
        // neighbours share one pattern.
        if (y % (factor + 1) != 0)
            continue;
        m_crossings.clear();
        for (const ScanEdge& e : m_scanEdges) {
            const double t = double(int64_t(y2) - e.ya) / double(int64_t(e.yb) - e.ya);
            if (t >= 0.0 && t <= 1.0)
                m_crossings.push_back(CrossingX(e.xa, e.ya, e.xb, e.yb, y2));
        }
        std::sort(m_crossings.begin(), m_crossings.end());
        // Sorted crossings are taken in pairs, inside from the first to the second, which gives
        // the even-odd rule. After cutting, a run from -20 to 15 becomes 0 to 15, while one from
        // -20 to -5 has left above right and is dropped. A run with equal ends draws nothing.
        for (size_t i = 0; i + 1 < m_crossings.size(); i += 2) {
            const int left = std::max(m_crossings[i], 0);
            const int right = std::min(m_crossings[i + 1], m_devRight);
            if (left < right)
                FillSpan(left, right, y);
        }
    }
}

void CVXViewSurfMgr::ScanRowsEdgeTable(int y2First, int y2Last, int factor)
{
    // Edges sorted by their upper end enter the active set when the scan line passes it and leave
    // it after their lower end: each row tests only the edges it crosses.
    m_scanOrder.resize(m_scanEdges.size());
    for (size_t i = 0; i < m_scanOrder.size(); ++i)
        m_scanOrder[i] = int(i);
    // Only indices are sorted, so m_scanEdges keeps its order.
    std::sort(m_scanOrder.begin(), m_scanOrder.end(),
              [this](int a, int b) { return m_scanEdges[size_t(a)].y2min < m_scanEdges[size_t(b)].y2min; });
    m_active.clear();
    size_t next = 0;
    for (int y2 = y2First; y2 < y2Last; y2 += 2) {
        while (next < m_scanOrder.size() && m_scanEdges[size_t(m_scanOrder[next])].y2min < y2)
            m_active.push_back(m_scanOrder[next++]);
        // Crossing rows are odd, ends even: an edge is crossed exactly while y2min < y2 < y2max.
        size_t keep = 0;
        // Ended edges are removed in place; keep never passes i, so no unread entry is
        // overwritten. An edge that was admitted late and has already ended goes in the same pass.
        for (size_t i = 0; i < m_active.size(); ++i)
            if (m_scanEdges[size_t(m_active[i])].y2max > y2)
                m_active[keep++] = m_active[i];
        m_active.resize(keep);
        // With no active edge and none waiting, the remaining rows are empty. An empty set alone
        // is not enough, as a lower contour may still follow.
        if (m_active.empty() && next == m_scanOrder.size())
            break;
        const int y = y2 / 2;
        if (y % (factor + 1) != 0)
            continue;
        m_crossings.clear();
        for (int idx : m_active) {
            const ScanEdge& e = m_scanEdges[size_t(idx)];
            m_crossings.push_back(CrossingX(e.xa, e.ya, e.xb, e.yb, y2));
        }
        // Most rows cross a handful of edges: sorted by insertion.
        if (m_crossings.size() <= 16) {
            for (size_t i = 1; i < m_crossings.size(); ++i)
                for (size_t j = i; j > 0 && m_crossings[j] < m_crossings[j - 1]; --j)
                    std::swap(m_crossings[j], m_crossings[j - 1]);
        } else {
            std::sort(m_crossings.begin(), m_crossings.end());
        }
        for (size_t i = 0; i + 1 < m_crossings.size(); i += 2) {
            const int left = std::max(m_crossings[i], 0);
            const int right = std::min(m_crossings[i + 1], m_devRight);
            if (left < right)
                FillSpan(left, right, y);
        }
    }
}
