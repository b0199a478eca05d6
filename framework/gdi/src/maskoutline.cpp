/*
 * Turns the non-zero pixels of a mask into polygons, handed one at a time to a callback. Each row
 * is cut into runs, and a run that touches exactly one open shape, itself touched by no other run,
 * extends it; splits, joins and gaps close shapes and open new ones. A closed shape's left and
 * right edges are straightened separately and put together as one polygon. Rows must come in order
 * without gaps, empty ones included, and a final call closes the shapes still open.
 */
#include "vxgdi/maskoutline.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

struct Run {
    int x0, x1; // [x0, x1)
};

// Runs that continue one another from row to row: one shape, one polygon.
struct Shape {
    // Row r of the shape lies at top + r and spans [x0[r], x1[r]), so both vectors grow together.
    int top = 0;
    std::vector<int> x0, x1;
    int minWidth = 0;
};

// The runs of set pixels of one row.
void RowRuns(const uint8_t* row, int width, std::vector<Run>& out)
{
    out.clear();
    int x = 0;
    while (x < width) {
        // Empty stretches are skipped eight bytes at a time.
        while (x + 8 <= width) {
            uint64_t v;
            // memcpy reads the eight bytes at any alignment; the loop's bound keeps the read
            // within the row's width.
            std::memcpy(&v, row + x, 8);
            if (v != 0)
                break;
            x += 8;
        }
        while (x < width && row[x] == 0)
            ++x;
        if (x >= width)
            break;
        const int start = x;
        while (x < width && row[x] != 0)
            ++x;
        out.push_back({start, x});
    }
}

// Squared distance of p from the segment a-b.
double SegmentDistance2(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    // A segment of zero length gives t = 0, so the distance is taken to a.
    double t = len2 > 0 ? ((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = p.x() - (a.x() + t * dx), ey = p.y() - (a.y() + t * dy);
    return ex * ex + ey * ey;
}

// The points of the chain that the straightened edge keeps (both ends always), appended to out.
void Straighten(const std::vector<QPointF>& chain, double tolerance, QPolygonF& out, std::vector<char>& keep,
                std::vector<std::pair<size_t, size_t>>& stack)
{
    const size_t n = chain.size();
    if (n <= 2) {
        for (const QPointF& p : chain)
            out << p;
        return;
    }
    // Each piece is split at its farthest point until its points lie within the limit. The pieces
    // wait on a stack of their own, so a tall shape needs no deep recursion, and keep marks the
    // survivors because pieces are not finished in chain order.
    keep.assign(n, 0);
    keep[0] = keep[n - 1] = 1;
    stack.clear();
    stack.emplace_back(0, n - 1);
    // Points on the line of their neighbours go even at tolerance 0.
    const double limit = std::max(tolerance, 1e-9) * std::max(tolerance, 1e-9);
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        double worst = 0;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double d = SegmentDistance2(chain[i], chain[a], chain[b]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        if (worst > limit) {
            keep[at] = 1;
            stack.emplace_back(a, at);
            stack.emplace_back(at, b);
        }
    }
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            out << chain[i];
}

class Tracer {
public:
    Tracer(QPoint origin, double tolerance, const std::function<void(const QPolygonF&)>& sink)
        : m_origin(origin), m_tolerance(tolerance), m_sink(sink)
    {
    }

    void Row(int y, const std::vector<Run>& runs)
    {
        const size_t p = m_active.size(), c = runs.size();
        m_prevCount.assign(p, 0);
        m_curCount.assign(c, 0);
        m_prevPartner.assign(p, 0);
        m_curPartner.assign(c, 0);
        // Which runs touch which shapes (edges sharing at least one column).
        size_t i = 0, j = 0;
        while (i < p && j < c) {
            const Shape& s = m_active[i];
            const int a0 = s.x0.back(), a1 = s.x1.back();
            // Shapes and runs both go left to right without overlap, so one merge pass finds each
            // contact. Bounds are half-open: [2, 5) and [5, 8) meet only at a corner and do not
            // count.
            if (a1 <= runs[j].x0) {
                ++i;
                continue;
            }
            if (runs[j].x1 <= a0) {
                ++j;
                continue;
            }
            ++m_prevCount[i];
            ++m_curCount[j];
            m_prevPartner[i] = j;
            m_curPartner[j] = i;
            // Whichever ends first can touch nothing further; the other may still meet the next
            // one.
            if (a1 < runs[j].x1)
                ++i;
            else
                ++j;
        }
        std::vector<Shape> next;
        next.reserve(c);
        std::vector<char> continued(p, 0);
        for (size_t k = 0; k < c; ++k) {
            const size_t partner = m_curPartner[k];
            // A partner is only the last contact found, so it counts only where both counts are 1.
            // A shape ending in [2, 6) above runs [1, 3) and [5, 8) has count 2: it closes and
            // both runs start new shapes.
            if (m_curCount[k] == 1 && m_prevCount[partner] == 1 && m_prevPartner[partner] == k) {
                Shape& s = m_active[partner];
                s.x0.push_back(runs[k].x0);
                s.x1.push_back(runs[k].x1);
                s.minWidth = std::min(s.minWidth, runs[k].x1 - runs[k].x0);
                // The shape is moved out below, so the closing loop must pass it over.
                continued[partner] = 1;
                next.push_back(std::move(s));
            } else {
                Shape s;
                s.top = y;
                s.x0.push_back(runs[k].x0);
                s.x1.push_back(runs[k].x1);
                s.minWidth = runs[k].x1 - runs[k].x0;
                next.push_back(std::move(s));
            }
        }
        for (size_t k = 0; k < p; ++k)
            if (!continued[k])
                Close(m_active[k]);
        m_active = std::move(next);
    }

    void Finish()
    {
        for (const Shape& s : m_active)
            Close(s);
        m_active.clear();
    }

private:
    void Close(const Shape& s)
    {
        const int n = int(s.x0.size());
        if (n == 0)
            return;
        const double ox = m_origin.x(), oy = m_origin.y();
        // Shapes a pixel or two wide keep their exact staircase, so that their edges cannot cross.
        const double tolerance = s.minWidth >= 2 ? m_tolerance : 0.0;
        m_chain.clear();
        // Down the left side, two corners a row, a repeated corner dropped: left edges 3, 3, 5
        // from row 0 give (3,0), (3,1), (3,2), (5,2), (5,3).
        for (int r = 0; r < n; ++r) {
            const double x = ox + s.x0[size_t(r)], y = oy + s.top + r;
            if (m_chain.empty() || m_chain.back() != QPointF(x, y))
                m_chain.emplace_back(x, y);
            m_chain.emplace_back(x, y + 1);
        }
        m_polygon.clear();
        Straighten(m_chain, tolerance, m_polygon, m_keep, m_stack);
        m_chain.clear();
        // Back up the right side, so that the two chains together run round the shape; the first
        // point is not repeated at the end.
        for (int r = n - 1; r >= 0; --r) {
            const double x = ox + s.x1[size_t(r)], y = oy + s.top + r;
            if (m_chain.empty() || m_chain.back() != QPointF(x, y + 1))
                m_chain.emplace_back(x, y + 1);
            m_chain.emplace_back(x, y);
        }
        Straighten(m_chain, tolerance, m_polygon, m_keep, m_stack);
        // The same polygon is refilled for the next shape: the sink must copy what it keeps.
        m_sink(m_polygon);
    }

    QPoint m_origin;
    double m_tolerance;
    const std::function<void(const QPolygonF&)>& m_sink;
    std::vector<Shape> m_active;
    std::vector<int> m_prevCount, m_curCount;
    std::vector<size_t> m_prevPartner, m_curPartner;
    std::vector<QPointF> m_chain;
    QPolygonF m_polygon;
    std::vector<char> m_keep;
    std::vector<std::pair<size_t, size_t>> m_stack;
};

} // namespace

void VXTraceMask(const IndexedPixels& mask, QPoint origin, double tolerance,
                 const std::function<void(const QPolygonF&)>& sink)
{
    if (mask.IsNull())
        return;
    Tracer tracer(origin, tolerance, sink);
    std::vector<Run> runs;
    for (int y = 0; y < mask.height; ++y) {
        RowRuns(mask.Row(y), mask.width, runs);
        tracer.Row(y, runs);
    }
    tracer.Finish();
}
