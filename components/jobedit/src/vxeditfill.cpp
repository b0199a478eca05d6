// Fill: closed chains of marked traces and arcs become polygons.

#include <cmath>
#include <map>

#include "editcore.h"
#include "vxdb/vxarcvectorizer.h"
#include "vxje/vxjobeditor.h"

using namespace vxje;

namespace {

// One marked trace or arc of a layer: where it lies and its records (an arc's two slots).
struct Edge {
    // Indexes rather than pointers, so that the original record can be looked up again after
    // polygons have been appended to the same list.
    int32_t chunk, slot;
    CVXLineObj rec[2];
    bool arc;
    CVXPoint Start() const { return {rec[0].x0, arc ? rec[0].x1 : rec[0].y0}; }
    CVXPoint End() const { return arc ? CVXPoint{rec[1].ContXEnd(), rec[1].y0} : CVXPoint{rec[0].x1, rec[0].y1}; }
    // The same edge run the other way.
    void Reverse()
    {
        if (!arc) {
            std::swap(rec[0].x0, rec[0].x1);
            std::swap(rec[0].y0, rec[0].y1);
            return;
        }
        // Both ends are read before either is written. The centre stays and the direction flips,
        // so the reversed arc covers the same curve; without the flip it would run round the other
        // part of the circle.
        const CVXPoint s = Start(), e = End();
        rec[0].x0 = e.x;
        rec[0].x1 = e.y;
        // The continuation keeps the arc's end x in w2, the field behind ContXEnd().
        rec[1].w2 = uint32_t(s.x);
        rec[1].y0 = s.y;
        rec[0].SetClockwise(!rec[0].GetIsClockwise());
        CVXArcOrTestpointObj(rec[0], &rec[1]).UpdateRadius();
    }
};

struct Chain {
    std::vector<Edge> edges;
    std::vector<CVXPoint> outline; // for the nesting test
};

// Packs x into the high and y into the low 32 bits. The cast to uint32_t keeps a negative y from
// spilling into x: (1,-1) gives 0x1FFFFFFFF.
uint64_t Key(CVXPoint p) { return uint64_t(uint32_t(p.x)) << 32 | uint32_t(p.y); }

std::vector<CVXPoint> Outline(const std::vector<Edge>& edges)
{
    std::vector<CVXPoint> out;
    for (const Edge& e : edges) {
        if (!e.arc) {
            // The start alone is enough, since a trace's end is the start of the next edge in the
            // chain.
            out.push_back(e.Start());
            continue;
        }
        const CVXPoint s = e.Start(), end = e.End();
        CVXArcVectorizer v(s.x, s.y, end.x, end.y, e.rec[1].x1, e.rec[1].y1, e.rec[0].GetIsClockwise(), 1000, 0);
        int x, y;
        while (v.Next(&x, &y))
            out.push_back({x, y});
    }
    return out;
}

bool Contains(const std::vector<CVXPoint>& outline, CVXPoint p)
{
    bool inside = false;
    for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
        const double x0 = outline[j].x, y0 = outline[j].y, x1 = outline[i].x, y1 = outline[i].y;
        // Counts the edges crossed going from p towards larger x. The two comparisons with p.y
        // treat a corner at p's height as belonging to one side only, and they drop horizontal
        // edges, so the divisor is never 0. In a square from 0 to 10, p = (5,5) passes the edge at
        // x = 10 but not the one at x = 0: one crossing, inside.
        if ((y0 > p.y) != (y1 > p.y) && p.x < x0 + (p.y - y0) * (x1 - x0) / (y1 - y0))
            inside = !inside;
    }
    return inside;
}

// Closed chains made of the edges: walks from each unused edge along shared end points (an
// edge turned round where needed) until the walk comes back to where it began.
std::vector<Chain> ClosedChains(std::vector<Edge>& edges)
{
    // Each edge is entered under both its ends, so that a walk can find it whichever way round it
    // was drawn.
    std::multimap<uint64_t, size_t> at;
    for (size_t i = 0; i < edges.size(); ++i) {
        at.emplace(Key(edges[i].Start()), i);
        at.emplace(Key(edges[i].End()), i);
    }
    std::vector<bool> used(edges.size(), false);
    std::vector<Chain> chains;
    for (size_t first = 0; first < edges.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        Chain chain;
        chain.edges.push_back(edges[first]);
        std::vector<size_t> taken{first};
        const CVXPoint origin = edges[first].Start();
        // A full circle starts and ends at one point and is a closed chain by itself.
        bool closed = edges[first].Start() == edges[first].End();
        while (!closed) {
            const CVXPoint end = chain.edges.back().End();
            size_t next = SIZE_MAX;
            for (auto [it, last] = at.equal_range(Key(end)); it != last; ++it)
                if (!used[it->second]) {
                    next = it->second;
                    break;
                }
            if (next == SIZE_MAX)
                break;
            used[next] = true;
            taken.push_back(next);
            // A copy is turned, not the entry in edges, which an open walk must be able to hand
            // back unchanged. The edge was found by one of its ends, so if its start does not
            // match, its end does.
            Edge e = edges[next];
            if (!(e.Start() == end))
                e.Reverse();
            chain.edges.push_back(e);
            closed = e.End() == origin;
        }
        if (!closed) {
            // An open chain stays as it is; its edges may still close another chain.
            for (size_t k = 1; k < taken.size(); ++k)
                used[taken[k]] = false;
            // The first edge stays used, so each pass of the outer loop settles one edge for good.
            continue;
        }
        chain.outline = Outline(chain.edges);
        chains.push_back(std::move(chain));
    }
    return chains;
}

} // namespace

// Returns the number of polygons made, 0 when nothing was changed or the commit failed. Each
// editable layer is handled by itself: marked edges are gathered, joined to closed chains, nested
// and appended as polygons, and then the source traces are retired.
int CVXJobEditor::OddEvenFill(int, CVXRect* changedOut)
{
    if (changedOut)
        *changedOut = CVXRect::Empty();
    if (!m_job || m_job->GetEditMode() == 3 || m_job->GetMarkedLineCount() == 0)
        return 0;
    EditScope scope(m_job, m_commandId ? m_commandId : 33108);
    int made = 0;
    for (CVXDataLayer* layer : EditableLayers(m_job)) {
        std::vector<Edge> edges;
        auto& lines = layer->Lines();
        for (int32_t c = 0; c < lines.GetChunkCount(); ++c) {
            const auto& chunk = *lines.GetChunk(c);
            for (int32_t s = 0; s < chunk.GetCount(); ++s) {
                const CVXLineObj& o = chunk[s];
                // Records that already belong to a polygon are not used as edges.
                if (const VXChunkPolygon* p = PolygonAt(chunk, s)) {
                    s = p->last;
                    continue;
                }
                if (!IsMarked(o) || o.IsTestPoint())
                    continue;
                Edge e{c, s, {o, {}}, o.IsArcHead()};
                if (e.arc) {
                    if (s + 1 >= chunk.GetCount())
                        continue;
                    e.rec[1] = chunk[s + 1];
                }
                edges.push_back(e);
            }
        }
        std::vector<Chain> chains = ClosedChains(edges);
        if (chains.empty())
            continue;
        // Even-odd nesting: a chain inside an even number of others is an outline, one inside an
        // odd number a hole of the outline that directly holds it.
        const size_t n = chains.size();
        // depth counts the chains around each chain and holders names them. With three squares
        // inside one another the depths are 0, 1 and 2: the outer one becomes a polygon with the
        // middle one as its hole, and the inner one a polygon of its own. Testing a single point
        // of each chain is enough as long as chains do not cross.
        std::vector<int> depth(n, 0);
        std::vector<std::vector<size_t>> holders(n);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                if (i != j && Contains(chains[j].outline, chains[i].outline.front())) {
                    ++depth[i];
                    holders[i].push_back(j);
                }
        const CVXPoint off = OwnOffset(*layer);
        scope.KeepAppends(layer, 1);
        for (size_t i = 0; i < n; ++i) {
            if (depth[i] % 2)
                continue;
            std::vector<CVXLineObj> records;
            std::vector<int> contours;
            const auto add = [&](const Chain& chain) {
                // contours lists the record index at which each further contour begins; the first,
                // at 0, is not listed. An outline of three traces and one arc takes five records,
                // so its first hole begins at 5.
                if (!records.empty())
                    contours.push_back(int(records.size()));
                for (const Edge& e : chain.edges) {
                    records.push_back(e.rec[0]);
                    if (e.arc)
                        records.push_back(e.rec[1]);
                }
            };
            add(chains[i]);
            for (size_t h = 0; h < n; ++h)
                if (depth[h] == depth[i] + 1 && std::find(holders[h].begin(), holders[h].end(), i) != holders[h].end())
                    add(chains[h]);
            for (CVXLineObj& r : records)
                if (r.x0 != kVXMarkerArcContinuation)
                    r.SetEditCodeRaw((r.GetEditCode() & ~kGone) | kMarkBits | kVXEditChanged);
            const VXObjPos pos = layer->AppendPolygon(records, contours);
            if (!pos.IsValid())
                continue;
            ++made;
            scope.Include(Offset(layer->ObjectExtents(1, pos.chunk, pos.slot), off));
        }
        // The traces the polygons were made of are replaced (kept for undo).
        for (const Chain& chain : chains)
            for (const Edge& e : chain.edges) {
                auto& chunk = *lines.GetChunk(e.chunk);
                scope.Keep(layer, 1, e.chunk, e.slot);
                CVXLineObj& o = chunk[e.slot];
                o.SetEditCodeRaw((o.GetEditCode() | kVXEditSuperseded) & ~kMarkBits);
                scope.Touch(layer, 1, e.chunk);
                scope.Include(Offset(layer->ObjectExtents(1, e.chunk, e.slot), off));
            }
    }
    // Nothing was made, so the scope is aborted rather than committed and the user is told why.
    if (made == 0) {
        scope.Abort();
        m_job->Warn(QStringLiteral("No closed outline of marked traces was found."), nullptr, 1);
        return 0;
    }
    if (!scope.Commit())
        return 0;
    if (changedOut)
        *changedOut = scope.ChangedArea();
    Redraw(m_job, scope.ChangedArea());
    return made;
}
