// Finding objects and copies at a pick, marking and unmarking, and the jump to the nearest
// snap point.

#include <cmath>

#include "editcore.h"
#include "vxdb/vxarcvectorizer.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxlayergroup.h"
#include "vxje/vxjobeditor.h"

using namespace vxje;

namespace {

// Whether p lies within reach of the arc's centre line.
bool NearArc(const CVXLineObj& head, const CVXLineObj& cont, CVXPoint p, double reach)
{
    // The head holds the arc's start in x0 and x1; the continuation holds its end and, in x1 and
    // y1, its centre.
    const double sx = head.x0, sy = head.x1, ex = cont.ContXEnd(), ey = cont.y0, cx = cont.x1, cy = cont.y1;
    const double r = std::hypot(sx - cx, sy - cy);
    // First the distance to the full circle: with radius 100 and reach 5, a p 103 from the centre
    // goes on to the angle test, one at 106 does not.
    if (std::abs(std::hypot(p.x - cx, p.y - cy) - r) > reach)
        return false;
    // Equal ends mean a full circle, where any angle will do; the sweep worked out below would be
    // 0.
    if (sx == ex && sy == ey)
        return true;
    const double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx), a = std::atan2(p.y - cy, p.x - cx);
    const bool cw = head.GetIsClockwise();
    // Sweep and d are both measured from the start along the arc's own direction. For a
    // counterclockwise arc from 0 to 90 degrees, p at 45 degrees gives d = 45 and lies on it; at
    // 120 degrees it can only be accepted by lying close to one of the ends.
    const double sweep = cw ? NormAngle(a0 - a1) : NormAngle(a1 - a0);
    const double d = cw ? NormAngle(a0 - a) : NormAngle(a - a0);
    return d <= sweep || std::hypot(p.x - ex, p.y - ey) <= reach || std::hypot(p.x - sx, p.y - sy) <= reach;
}

// Even-odd: whether p lies inside the polygon's contours (arcs as short chords).
bool InsidePolygon(const CVXLineChunk& chunk, const VXChunkPolygon& poly, CVXPoint p)
{
    bool inside = false;
    // One flag is shared by the edges of every contour, so a point in a hole crosses both hole and
    // outline and comes out as outside. The comparisons with p.y count a corner for one side only
    // and skip horizontal edges, which keeps the divisor from being 0.
    const auto cross = [&](double x0, double y0, double x1, double y1) {
        if ((y0 > p.y) != (y1 > p.y) && p.x < x0 + (p.y - y0) * (x1 - x0) / (y1 - y0))
            inside = !inside;
    };
    for (int32_t k = poly.first; k <= poly.last && k < chunk.GetCount(); ++k) {
        const CVXLineObj& o = chunk[k];
        if (!IsLive(o))
            continue;
        if (o.IsArcHead() && k + 1 < chunk.GetCount()) {
            const CVXLineObj& c = chunk[k + 1];
            CVXArcVectorizer v(o.x0, o.x1, c.ContXEnd(), c.y0, c.x1, c.y1, o.GetIsClockwise(), 1000, 1);
            int x0, y0, x1, y1;
            // Each chord joins the last two points the vectorizer gave; an arc that yields fewer
            // than two adds no crossing.
            if (v.Next(&x0, &y0))
                while (v.Next(&x1, &y1)) {
                    cross(x0, y0, x1, y1);
                    x0 = x1;
                    y0 = y1;
                }
        } else if (!o.IsTestPoint()) {
            cross(o.x0, o.y0, o.x1, o.y1);
        }
    }
    return inside;
}

// The larger half of the tool's size, so the reach around a centre line covers a tool that is not
// square along its longer side too.
int32_t HalfWidth(const CVXDataLayer& layer, int tool)
{
    int32_t hw, hh;
    layer.ToolHalfSize(tool, &hw, &hh);
    return std::max(hw, hh);
}

// What a pick selects, in one layer's coordinates.
struct Pick {
    // Chooses between the two ways BoxSelects works: p with tol, or rect with touching.
    bool point = false;     // a point with a tolerance, else a rectangle
    CVXPoint p;
    int tol = 0;
    CVXRect rect;
    bool touching = true;
    bool ballStick = false;
    // Used to discard chunks and polygons early, so it must never be smaller than what the exact
    // test would accept.
    CVXRect search;         // every object selected meets it
    bool includeHidden = false;
    unsigned require = 0;

    // Turns the criteria into one layer's coordinates by taking the layer's offset away. Mode 1 is
    // a rectangle grown by the pick tolerance and ignores the point, tolerance and touching
    // settings of the criteria; other modes follow them.
    static Pick Make(const CVXSelectionCriteria& cr, CVXPoint off, int mode, int pickTolerance)
    {
        Pick k;
        k.rect = Offset(cr.GetRect(), {-off.x, -off.y});
        // Subtracted in 64 bits and then saturated, because a coordinate and an offset near the
        // ends of the int32 range could overflow.
        k.p = {SaturateToInt(int64_t(cr.GetPoint().x) - off.x), SaturateToInt(int64_t(cr.GetPoint().y) - off.y)};
        k.ballStick = cr.IsBallStick();
        k.includeHidden = cr.IncludesHidden();
        if (mode == 1) {
            k.rect.InflateRect(pickTolerance, pickTolerance);
        } else {
            k.point = cr.IsPointPick();
            k.tol = cr.GetTolerance();
            k.touching = cr.IsTouching();
        }
        // Starts from the rectangle, takes in the point for a point pick and grows by tol. A pick
        // at (100,100) with tolerance 5 therefore searches at least 95..105 both ways.
        k.search = k.rect;
        if (k.point)
            k.search.Include(CVXRect(k.p.x, k.p.y, k.p.x, k.p.y));
        k.search.InflateRect(k.tol, k.tol);
        return k;
    }

    bool BoxSelects(const CVXRect& box) const
    {
        // An object without extents is never selected, even when the tolerance would make its
        // grown box reach the point.
        if (box.IsEmpty())
            return false;
        if (point) {
            // Growing the box by the tolerance asks the same as whether p lies within tol of the
            // box along each axis.
            CVXRect grown = box;
            grown.InflateRect(tol, tol);
            return grown.IsInside(p);
        }
        return touching ? rect.Intersects(box) : rect.OverlapKind(box) == 2;
    }
};

// Without a tool list, or with a tool number beyond its summaries, the object counts as shown;
// only a listed tool marked hidden turns it away.
bool ToolShown(const CVXDataLayer& layer, const Pick& pick, int tool)
{
    if (pick.includeHidden)
        return true;
    const CVXToolList* list = layer.GetToolList();
    return !list || tool >= int(list->GetSummaries().size()) || !list->GetSummaries()[size_t(tool)].hidden;
}

// Points are judged by their box in both kinds of pick, while lines picked at a point are measured
// to their centre line.
bool PointSelected(const CVXDataLayer& layer, int32_t c, int32_t s, const Pick& pick)
{
    return pick.BoxSelects(ObjectBox(layer, 0, c, s, pick.ballStick));
}

// A line object, or the polygon it belongs to.
bool LineSelected(const CVXDataLayer& layer, int32_t c, int32_t s, const Pick& pick)
{
    const CVXLineChunk& chunk = *layer.Lines().GetChunk(c);
    const VXChunkPolygon* poly = PolygonAt(chunk, s);
    // A rectangle needs just the box; the distance tests below serve point picks.
    if (!pick.point)
        return pick.BoxSelects(ObjectBox(layer, 1, c, s, pick.ballStick));
    const auto near = [&](int32_t k) {
        const CVXLineObj& o = chunk[k];
        // The tolerance is added to half the tool's width: a half width of 50 and a tolerance of 5
        // accept a pick up to 55 from the centre line. In ball-and-stick view the width counts as
        // 0.
        const double reach = (pick.ballStick ? 0 : HalfWidth(layer, o.GetToolNumber())) + double(pick.tol);
        if (o.IsTestPoint())
            return std::hypot(double(pick.p.x) - o.x0, double(pick.p.y) - o.x1) <= reach;
        if (o.IsArcHead())
            return k + 1 < chunk.GetCount() && NearArc(o, chunk[k + 1], pick.p, reach);
        return DistanceToSegment(pick.p.x, pick.p.y, o.x0, o.y0, o.x1, o.y1) <= reach;
    };
    if (!poly)
        return near(s);
    // The filled area of a polygon answers a pick as well as its edges, except in ball-and-stick
    // view, where its edges alone do.
    if (!pick.ballStick && InsidePolygon(chunk, *poly, pick.p))
        return true;
    for (int32_t k = poly->first; k <= poly->last && k < chunk.GetCount(); ++k)
        if (IsLive(chunk[k]) && near(k))
            return true;
    return false;
}

// Gone objects never pass. A require of 0 accepts the rest; otherwise one of the required bits is
// enough, not all of them.
bool CodeAccepted(unsigned code, unsigned require)
{
    return !(code & kGone) && (require == 0 || (code & require));
}

// Sets (mark) or clears the mark bits of one record; answers whether it changed.
template <class Obj>
bool ApplyMark(Obj& o, bool mark)
{
    // Comparing whole codes means a record that has only some of the mark bits still counts as
    // changed when it is marked.
    const unsigned code = o.GetEditCode();
    const unsigned now = mark ? (code | kMarkBits) : (code & ~kMarkBits);
    if (now == code)
        return false;
    o.SetEditCodeRaw(now);
    return true;
}

// After marks of a chunk changed: the summaries know the bits (the extents stay), the layer's
// views see the change, and the job's counts follow.
template <class Obj>
void NoteMarks(CVXDataLayer& layer, VXChunkList<Obj>& list, int kind, int32_t c, int64_t markedDelta)
{
    VXChunkSummary& sum = list.Summary(c);
    // A dirty summary is left alone. In a valid one the mark bits are added to the union even
    // after unmarking, so the union may claim marks that are gone but never miss one; the area
    // form of SetMarked relies on this to skip chunks when it unmarks.
    if (!sum.dirty) {
        sum.editUnion |= kMarkBits;
        // The union of a group is kept with the group's first chunk: if a group were 8 chunks,
        // chunk 13 would update the entry of chunk 8.
        list.Summary(c - c % kVXChunkGroup).groupEditUnion |= kMarkBits;
    }
    layer.NoteRecordChanged(kind, -1, kMarkBits);
    if (CVXJob* job = layer.GetJob())
        job->AdjustMarkedCount(kind, markedDelta);
}

// The changed area of one layer (layer coordinates) through its shown placements.
void IncludeThroughPlacements(const CVXDataLayer& layer, const CVXRect& box, CVXRect& out)
{
    if (box.IsEmpty())
        return;
    for (int i = 0; i < layer.GetStepAndRepeatCount(); ++i) {
        const CVXStepAndRepeatInfo* p = layer.GetNthStepAndRepeat(i);
        // The first placement counts whatever its edit code; later ones are left out when either
        // of the two low bits is set.
        if (i > 0 && (p->GetEditCode() & 0x3))
            continue;
        // TransformAndOffset changes its argument, so each placement starts from a fresh copy of
        // the layer box.
        CVXRect world = box;
        p->TransformAndOffset(world);
        out.Include(world);
    }
}

// The extents of an object whose mark changed, as the layer measures them.
struct LayerExtents {
    // The default for MarkInLayer; the SetMarked that takes criteria passes a functor of its own
    // that can reuse a box it has just measured.
    CVXRect operator()(const CVXDataLayer& layer, int kind, int32_t c, int32_t s) const
    {
        return layer.ObjectExtents(kind, c, s);
    }
};

// Marks or unmarks, in one list of a layer, the objects `selects` accepts (a polygon as a whole
// when any of its edges is accepted); the changed extents (from `extentsOf`) join `changed`
// (layer coordinates). Chunks that `chunkMayHold` turns away are skipped. Answers the number of
// objects changed.
template <class Obj, class Selects, class ChunkFilter, class Extents>
int64_t MarkInList(CVXDataLayer& layer, VXChunkList<Obj>& list, int kind, bool mark, Selects& selects,
                   ChunkFilter& chunkMayHold, CVXRect& changed, bool wantChanged, const Extents& extentsOf)
{
    int64_t total = 0;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        if (!chunkMayHold(list, c))
            continue;
        auto& chunk = *list.GetChunk(c);
        const auto& polygons = chunk.Polygons();
        // Index of the first polygon that does not end before s. It only moves forward, which
        // needs the chunk's polygons to be in slot order and saves a search for each record.
        size_t next = 0;
        int64_t n = 0, delta = 0;
        const auto apply = [&](int32_t s) {
            Obj& o = chunk[s];
            if (!IsLive(o))
                return;
            // Read before ApplyMark changes the code. The count of changed records and the job's
            // count of marked ones can differ: a record that had kVXEditMarked but lacked another
            // mark bit adds 1 to n and 0 to delta.
            const bool was = o.GetEditCode() & kVXEditMarked;
            if (!ApplyMark(o, mark))
                return;
            ++n;
            delta += int(mark) - int(was);
            if (wantChanged)
                changed.Include(extentsOf(layer, kind, c, s));
        };
        for (int32_t s = 0; s < chunk.GetCount(); ++s) {
            while (next < polygons.size() && polygons[next].last < s)
                ++next;
            if (next < polygons.size() && s >= polygons[next].first) {
                const VXChunkPolygon& p = polygons[next];
                bool any = false;
                // The first accepted edge ends the search, and then every live record of the
                // polygon is changed, so that a polygon is never left half marked by this call.
                for (int32_t k = p.first; k <= p.last && k < chunk.GetCount() && !any; ++k)
                    any = IsLive(chunk[k]) && selects(kind, c, k);
                if (any)
                    for (int32_t k = p.first; k <= p.last && k < chunk.GetCount(); ++k)
                        apply(k);
                // Resumes behind the polygon, whose records have all been dealt with.
                s = p.last;
                continue;
            }
            if (IsLive(chunk[s]) && selects(kind, c, s))
                apply(s);
        }
        // Summary, views and job count are updated once for each chunk that changed, not once for
        // each record.
        if (n) {
            NoteMarks(layer, list, kind, c, delta);
            total += n;
        }
    }
    return total;
}

// The same over the layer's points (category 1) and lines (category 2).
template <class Selects, class ChunkFilter, class Extents = LayerExtents>
int64_t MarkInLayer(CVXDataLayer& layer, bool mark, unsigned categories, Selects selects, ChunkFilter chunkMayHold,
                    CVXRect& changed, bool wantChanged, const Extents& extentsOf = {})
{
    // Points are kind 0 and lines kind 1 in all calls that follow, while their category bits are 1
    // and 2.
    int64_t total = 0;
    if (categories & 1)
        total += MarkInList(layer, layer.Points(), 0, mark, selects, chunkMayHold, changed, wantChanged, extentsOf);
    if (categories & 2)
        total += MarkInList(layer, layer.Lines(), 1, mark, selects, chunkMayHold, changed, wantChanged, extentsOf);
    return total;
}

// Marks or unmarks one copy; answers whether it changed.
bool MarkCopy(CVXJob* job, CVXStepAndRepeatInfo* p, bool mark)
{
    // A copy carries kVXEditMarked alone instead of all of kMarkBits, so a changed code means that
    // the job's count of copies, kind 2, moves by exactly one.
    const unsigned code = p->GetEditCode();
    const unsigned now = mark ? (code | kVXEditMarked) : (code & ~kVXEditMarked);
    if (now == code)
        return false;
    p->SetEditCode(now);
    job->AdjustMarkedCount(2, mark ? 1 : -1);
    return true;
}

bool CopySelected(const CVXStepAndRepeatInfo* p, const CVXSelectionCriteria& cr)
{
    const CVXRect e = p->GetExtents();
    if (e.IsEmpty())
        return false;
    // For copies a point pick means lying inside the extents; the tolerance of the criteria is not
    // added.
    if (cr.IsPointPick())
        return e.IsInside(cr.GetPoint());
    return cr.IsTouching() ? e.Intersects(cr.GetRect()) : cr.GetRect().OverlapKind(e) == 2;
}

unsigned Categories(bool mark)
{
    // Unmarking reaches everything, so nothing stays marked that the user cannot unmark.
    return mark ? (CVXSelectionCriteria::m_nSelectionMask & 0x3) : 0x3;
}

template <class Obj>
bool ChunkMeets(const VXChunkList<Obj>& list, int32_t c, const CVXRect& search)
{
    // The extents in a dirty summary cannot be relied on, so such a chunk has to be looked
    // through.
    const VXChunkSummary& s = list.Summary(c);
    return s.dirty || s.extents.Intersects(search);
}

// The chunks whose extents meet r, in order; whole groups of chunks are skipped by their
// extents when the layer's extents tree is valid.
template <class Obj>
std::vector<int32_t> ChunksMeeting(const VXChunkList<Obj>& list, const CVXRect& r)
{
    std::vector<int32_t> out;
    const bool tree = list.IsTreeValid();
    const int32_t n = list.GetChunkCount();
    for (int32_t c = 0; c < n;) {
        const VXChunkSummary& s = list.Summary(c);
        // Group extents are consulted only at the first chunk of a group, where they are kept. A
        // miss jumps straight to the next group, and a negative groupNext means there is none.
        if (tree && c % kVXChunkGroup == 0 && !s.groupExtents.Intersects(r)) {
            c = s.groupNext < 0 ? n : s.groupNext;
            continue;
        }
        if (s.dirty || s.extents.Intersects(r))
            out.push_back(c);
        ++c;
    }
    return out;
}

// The area around the search that any object meeting it reaches into with its centre line:
// the search grown by the layer's largest tool (turned pads included).
CVXRect Reach(const CVXDataLayer& layer, const Pick& pick)
{
    // Stays 0 in ball-and-stick view, where objects have no width, and without a tool list.
    int32_t most = 0;
    if (!pick.ballStick)
        if (const CVXToolList* list = layer.GetToolList())
            for (const VXToolSummary& t : list->GetSummaries())
                most = std::max({most, t.halfWidth, t.halfHeight});
    // The factor is slightly more than the square root of 2, so half the diagonal of a square pad
    // turned by 45 degrees is covered. A largest half size of 100 gives ceil(141.43) + 1 = 143.
    const int32_t grow = SaturateToInt(int64_t(std::ceil(most * 1.4143)) + 1);
    CVXRect r = pick.search;
    r.InflateRect(grow, grow);
    return r;
}

// Cheap tests that turn away objects that cannot meet the search; the rest take the full one.
bool PointMayMeet(const CVXPointObj& o, const CVXRect& reach) { return reach.IsInside(o.x0, o.y); }

bool LineMayMeet(const CVXLineObj& o, const CVXRect& reach)
{
    // Answers false only when the centre line cannot reach the area. An arc always passes, because
    // it can bulge well beyond the box of its ends; a trace is judged by the box around its two
    // ends.
    if (o.IsTestPoint())
        return reach.IsInside(o.x0, o.x1);
    if (o.IsArcHead())
        return true;
    return std::min(o.x0, o.x1) <= reach.right && std::max(o.x0, o.x1) >= reach.left &&
           std::min(o.y0, o.y1) <= reach.bottom && std::max(o.y0, o.y1) >= reach.top;
}

} // namespace

// Returns a new reference that the caller has to delete, or null when nothing is hit. The walk
// runs from the topmost object down and stops at the first hit, so its order decides the result:
// layers in pick order, points before lines, and in each list the last chunk and slot first.
CVXDrawRef* CVXJobEditor::FindFirst(CVXSelectionCriteria& cr, int bottomSide, unsigned require, int mode)
{
    if (!m_job)
        return nullptr;
    int pickTolerance = 0;
    // The tolerance option takes effect in mode 1 only; Pick::Make ignores it in the other modes.
    m_job->GetOption(5, &pickTolerance);
    require &= kVXEditCodeMask;
    // The selection categories apply where the user picks to select.
    const unsigned categories = cr.IsEditableOnly() ? (CVXSelectionCriteria::m_nSelectionMask & 0x3) : 0x3;
    for (CVXDataLayer* layer : PickOrder(m_job, bottomSide != 0, cr.IsEditableOnly())) {
        Pick pick = Pick::Make(cr, OwnOffset(*layer), mode, pickTolerance);
        pick.require = require;
        // Brought up to date before the chunk extents are used, since ChunksMeeting discards
        // chunks by them.
        layer->UpdateExtents(2);
        const CVXRect reach = Reach(*layer, pick);
        // Points are drawn after lines: the last point drawn is the topmost object.
        if (categories & 1) {
            const auto& points = layer->Points();
            const std::vector<int32_t> chunks = ChunksMeeting(points, pick.search);
            for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
                const int32_t c = *it;
                const auto& chunk = *points.GetChunk(c);
                for (int32_t s = chunk.GetCount() - 1; s >= 0; --s) {
                    const CVXPointObj& o = chunk[s];
                    // Ordered from cheap to costly: position, edit code and tool are checked
                    // before the box is measured.
                    if (o.IsMarkerSlot() || !PointMayMeet(o, reach) || !CodeAccepted(o.GetEditCode(), require) ||
                        !ToolShown(*layer, pick, o.GetToolNumber()) || !PointSelected(*layer, c, s, pick))
                        continue;
                    auto* ref = new CVXPointRef(layer, 0, VXPlacementArg(1), kGone, 1, 0);
                    ref->SetCurrent(c, s);
                    return ref;
                }
            }
        }
        if (categories & 2) {
            const auto& lines = layer->Lines();
            const std::vector<int32_t> chunks = ChunksMeeting(lines, pick.search);
            for (auto it = chunks.rbegin(); it != chunks.rend(); ++it) {
                const int32_t c = *it;
                const auto& chunk = *lines.GetChunk(c);
                for (int32_t s = chunk.GetCount() - 1; s >= 0; --s) {
                    const CVXLineObj& o = chunk[s];
                    if (o.IsMarkerSlot())
                        continue;
                    const VXChunkPolygon* poly = PolygonAt(chunk, s);
                    if (poly) {
                        // A polygon answers for all its edges, once.
                        const bool meets = lines.Summary(c).dirty || poly->extents.Intersects(pick.search);
                        // The walk comes from behind, so s is the polygon's last slot here, and
                        // the edit code and tool of that record stand for the whole polygon.
                        const bool hit = meets && CodeAccepted(o.GetEditCode(), require) &&
                                         ToolShown(*layer, pick, o.GetToolNumber()) && LineSelected(*layer, c, s, pick);
                        if (!hit) {
                            // The loop's own step then moves to the record in front of the
                            // polygon, so its other edges are not tested again.
                            s = poly->first;
                            continue;
                        }
                    } else if (!LineMayMeet(o, reach) || !CodeAccepted(o.GetEditCode(), require) ||
                               !ToolShown(*layer, pick, o.GetToolNumber()) || !LineSelected(*layer, c, s, pick)) {
                        continue;
                    }
                    auto* ref = new CVXLineRef(layer, 0, VXPlacementArg(1), kGone, 1, 0);
                    // A polygon is always reported by its first slot, whichever record was hit.
                    // SetMarked therefore checks whether the reported slot lies in the polygon's
                    // range.
                    ref->SetCurrent(c, poly ? poly->first : s);
                    return ref;
                }
            }
        }
    }
    return nullptr;
}

// Finds a step-and-repeat copy the way FindFirst finds an object, later copies first. The copy
// still belongs to its layer, so the caller must not delete it.
CVXStepAndRepeatInfo* CVXJobEditor::FindFirstSR(CVXSelectionCriteria& cr, int bottomSide, unsigned require, int mode)
{
    if (!m_job)
        return nullptr;
    int pickTolerance = 0;
    m_job->GetOption(5, &pickTolerance);
    CVXRect rect = cr.GetRect();
    if (mode == 1)
        rect.InflateRect(pickTolerance, pickTolerance);
    const CVXPoint point = cr.GetPoint();
    for (CVXDataLayer* layer : PickOrder(m_job, bottomSide != 0, cr.IsEditableOnly()))
        for (int i = layer->GetStepAndRepeatCount() - 1; i >= 0; --i) {
            CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
            const unsigned code = p->GetEditCode();
            if ((code & 0x3) || (require && !(code & require & kVXEditCodeMask)))
                continue;
            const CVXRect e = p->GetExtents();
            // Mode 2 asks for the point inside the copy's extents; the other modes for a meeting
            // with the rectangle, which mode 1 has grown by the tolerance.
            if (mode == 2 ? e.IsInside(point) : e.Intersects(rect))
                return p;
        }
    return nullptr;
}

int CVXJobEditor::SetMarked(int mark, CVXSelectionCriteria& cr)
{
    if (!m_job)
        return 0;
    int64_t count = 0;
    // In edit mode 3 whole copies are marked and the objects in them stay untouched.
    if (m_job->GetEditMode() == 3) {
        if (cr.IsSingle()) {
            // A single pick takes one copy at most. If the topmost copy already has the wanted
            // state, the count stays 0; no copy beneath it is tried.
            if (CVXStepAndRepeatInfo* p = FindFirstSR(cr, 0, 0, 2); p && MarkCopy(m_job, p, mark != 0)) {
                count = 1;
                if (cr.CollectsChanged())
                    cr.IncludeChanged(p->GetExtents());
            }
            return int(count);
        }
        for (CVXDataLayer* layer : EditableLayers(m_job))
            for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
                CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
                if (!(p->GetEditCode() & 0x3) && CopySelected(p, cr) && MarkCopy(m_job, p, mark != 0)) {
                    ++count;
                    if (cr.CollectsChanged())
                        cr.IncludeChanged(p->GetExtents());
                }
            }
        return int(count);
    }
    const unsigned categories = Categories(mark != 0);
    int pickTolerance = 0;
    m_job->GetOption(5, &pickTolerance);
    // A single pick marks the topmost object only.
    std::unique_ptr<CVXDrawRef> topmost;
    if (cr.IsSingle()) {
        CVXSelectionCriteria editable(cr.GetRect(), cr.IsTouching(), cr.IsBallStick(), cr.IncludesHidden(), 1, 1, 0,
                                      cr.IsPointPick(), cr.GetTolerance());
        // FindFirst hands over ownership, so the reference is released on every way out. It is
        // found before any mark changes, and the loop below then only has to recognise it.
        topmost.reset(FindFirst(editable, 0, 0, 2));
        if (!topmost)
            return 0;
    }
    for (CVXDataLayer* layer : EditableLayers(m_job)) {
        if (topmost && topmost->GetLayer() != layer)
            continue;
        const Pick pick = Pick::Make(cr, OwnOffset(*layer), 2, pickTolerance);
        layer->UpdateExtents(2);
        int32_t onlyChunk = -1, onlySlot = -1;
        int onlyKind = -1;
        // The slot is read through the class that matches the kind, because it is the point and
        // line references that are asked for chunk and slot.
        if (topmost) {
            onlyKind = topmost->IsLine() ? 1 : 0;
            if (onlyKind == 0) {
                const auto* r = static_cast<const CVXPointRef*>(topmost.get());
                onlyChunk = r->GetCurrentChunk();
                onlySlot = r->GetCurrentSlot();
            } else {
                const auto* r = static_cast<const CVXLineRef*>(topmost.get());
                onlyChunk = r->GetCurrentChunk();
                onlySlot = r->GetCurrentSlot();
            }
        }
        // A rectangle turns away objects whose centre line stays out of its reach before their
        // extents are measured (a polygon answers by its own extents), and the extents measured
        // for the last object accepted are those its changed area takes.
        const CVXRect reach = Reach(*layer, pick);
        const bool rectangle = !topmost && !pick.point;
        // Remembers the last box that selects measured. MarkInList asks for the extents of an
        // accepted object straight after testing it, so a plain object is measured once instead of
        // twice.
        struct Measured {
            int kind = -1;
            int32_t c = -1, s = -1;
            CVXRect box;
        } measured;
        const auto mayMeet = [&](int kind, int32_t c, int32_t s) {
            if (kind == 0)
                return PointMayMeet((*layer->Points().GetChunk(c))[s], reach);
            const CVXLineChunk& chunk = *layer->Lines().GetChunk(c);
            // Asking first whether the chunk has polygons at all spares the lookup for each
            // record. A record of a polygon passes here even if its own edge is far off, since the
            // extents decide.
            return (!chunk.Polygons().empty() && PolygonAt(chunk, s)) || LineMayMeet(chunk[s], reach);
        };
        const auto selects = [&](int kind, int32_t c, int32_t s) {
            if (topmost) {
                if (kind != onlyKind || c != onlyChunk)
                    return false;
                // MarkInList offers a polygon's records one by one, so each of them has to be
                // recognised as part of the polygon that was picked.
                if (kind == 1)
                    if (const VXChunkPolygon* p = PolygonAt(*layer->Lines().GetChunk(c), s))
                        return onlySlot >= p->first && onlySlot <= p->last;
                return s == onlySlot;
            }
            if (rectangle && !mayMeet(kind, c, s))
                return false;
            const int tool = kind == 0 ? (*layer->Points().GetChunk(c))[s].GetToolNumber()
                                       : (*layer->Lines().GetChunk(c))[s].GetToolNumber();
            if (!ToolShown(*layer, pick, tool))
                return false;
            // This way skips PointSelected and LineSelected, because a rectangle needs only the
            // box and the box is wanted again for the changed area. In ball-and-stick view the box
            // tested is a different one, so it is not remembered.
            if (rectangle && !pick.ballStick) {
                measured = {kind, c, s, layer->ObjectExtents(kind, c, s)};
                return pick.BoxSelects(measured.box);
            }
            return kind == 0 ? PointSelected(*layer, c, s, pick) : LineSelected(*layer, c, s, pick);
        };
        const auto extentsOf = [&](const CVXDataLayer& l, int kind, int32_t c, int32_t s) {
            // Kind, chunk and slot must all match. For a polygon the remembered box belongs to the
            // one edge that was accepted, so its other records are measured here.
            return measured.kind == kind && measured.c == c && measured.s == s ? measured.box
                                                                               : l.ObjectExtents(kind, c, s);
        };
        const auto chunkMayHold = [&](const auto& list, int32_t c) {
            if (topmost)
                return c == onlyChunk;
            return ChunkMeets(list, c, pick.search);
        };
        CVXRect changed = CVXRect::Empty();
        count += MarkInLayer(*layer, mark != 0, categories, selects, chunkMayHold, changed, cr.CollectsChanged(),
                             extentsOf);
        if (cr.CollectsChanged()) {
            CVXRect world = CVXRect::Empty();
            // The changed box is in layer coordinates; the caller gets the area it covers through
            // all shown placements.
            IncludeThroughPlacements(*layer, changed, world);
            cr.IncludeChanged(world);
        }
    }
    return int(count);
}

// Marks or unmarks everything, or what meets the area when one is given. Outside edit mode 3 it
// takes objects and in mode 3 copies; a nonzero flag takes both. The count returned is that of
// objects and copies changed, and changedOut may be null.
int CVXJobEditor::SetMarked(int mark, const CVXRect* area, int flag, CVXRect* changedOut)
{
    CVXRect changed = CVXRect::Empty();
    int64_t count = 0;
    if (m_job) {
        const bool panel = m_job->GetEditMode() == 3;
        const bool objects = !panel || flag;
        const bool copies = panel || flag;
        const unsigned categories = Categories(mark != 0);
        for (CVXDataLayer* layer : EditableLayers(m_job)) {
            if (copies)
                for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
                    CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
                    if ((p->GetEditCode() & 0x2) || (area && !p->GetExtents().Intersects(*area)))
                        continue;
                    if (MarkCopy(m_job, p, mark != 0)) {
                        ++count;
                        changed.Include(p->GetExtents());
                    }
                }
            if (!objects)
                continue;
            const CVXPoint off = OwnOffset(*layer);
            const CVXRect local = area ? Offset(*area, {-off.x, -off.y}) : CVXRect::Empty();
            // Chunk and object extents are consulted only when there is an area to compare with.
            if (area)
                layer->UpdateExtents(2);
            const auto selects = [&](int kind, int32_t c, int32_t s) {
                return !area || ObjectBox(*layer, kind, c, s, false).Intersects(local);
            };
            const auto chunkMayHold = [&](const auto& list, int32_t c) {
                const VXChunkSummary& sum = list.Summary(c);
                // When unmarking, a chunk whose valid summary shows no mark bits has nothing to
                // clear and is skipped. When marking, an unmarked chunk is just what is wanted, so
                // the test does not apply.
                if (!mark && !sum.dirty && !(sum.editUnion & kMarkBits))
                    return false;
                return !area || ChunkMeets(list, c, local);
            };
            CVXRect box = CVXRect::Empty();
            // No boxes are collected here, so box stays empty.
            const int64_t n = MarkInLayer(*layer, mark != 0, categories, selects, chunkMayHold, box, false);
            if (n == 0)
                continue;
            count += n;
            // Whole layers change at once here: their extents are the changed area.
            IncludeThroughPlacements(*layer, area ? local : layer->GetExtents(), changed);
        }
    }
    if (area && !changed.IsEmpty()) {
        // Objects and copies can extend past the area that selected them, so the result is cut
        // back to it. If the two do not overlap, the uncut area is kept.
        CVXRect clipped;
        if (clipped.IntersectRect(changed, *area))
            changed = clipped;
    }
    if (changedOut)
        *changedOut = changed;
    return int(count);
}

// Marks or unmarks by the filter the user enters: layers, tool codes, net codes and the kinds of
// object. The whole filter is parsed before the first record changes, so a mistyped list is
// refused without leaving anything half done. Returns 1 if something changed, otherwise 0.
int CVXJobEditor::select_mark_unmark()
{
    if (!m_job)
        return 0;
    const int command = m_commandId ? m_commandId : 33112;
    VXMarkFilter f;
    if (!GetDialogs().AskMarkFilter(CommandTitle(m_job, command), m_job->GetDisplayUnits(), &f))
        return 0;
    // All layers start out selected, so an empty layer field means every layer; a filled one is
    // parsed into this array, which is indexed by layer number.
    std::vector<uint8_t> layers(kVXDataLayerSlots, 1);
    if (!f.layers.trimmed().isEmpty()) {
        CVXLayerGroup group(f.layers);
        if (m_job->ParseLayerList(group, layers.data()) < 0) {
            Refuse(m_job, QStringLiteral("Layers: \"%1\" is not a layer list.").arg(f.layers));
            return 0;
        }
    }
    std::vector<std::pair<int, int>> tools, nets;
    if (!VXParseCodeRanges(f.toolCodes, &tools)) {
        Refuse(m_job, QStringLiteral("Tool codes: \"%1\" is not a list of codes such as 10-20,31.").arg(f.toolCodes));
        return 0;
    }
    if (!VXParseCodeRanges(f.netCodes, &nets)) {
        Refuse(m_job, QStringLiteral("Net codes: \"%1\" is not a list of codes such as 10-20,31.").arg(f.netCodes));
        return 0;
    }
    // An empty list accepts any code, and both ends of a range belong to it: 10-20,31 accepts 10,
    // 20 and 31 but not 21.
    const auto inRanges = [](const std::vector<std::pair<int, int>>& ranges, int v) {
        return ranges.empty() ||
               std::any_of(ranges.begin(), ranges.end(), [v](const auto& r) { return v >= r.first && v <= r.second; });
    };
    const unsigned categories = (f.points ? 1u : 0u) | (f.lines ? 2u : 0u);
    CVXRect changed = CVXRect::Empty();
    int64_t count = 0;
    for (CVXDataLayer* layer : EditableLayers(m_job)) {
        if (!layers[size_t(layer->GetLayerNum())])
            continue;
        // Which tool numbers carry a selected code.
        std::vector<uint8_t> toolOk;
        // Worked out once for each tool, so testing a record is a lookup by tool number rather
        // than a walk through the ranges.
        if (const CVXToolList* list = layer->GetToolList())
            for (int t = 0; t < list->GetNTools(); ++t)
                toolOk.push_back(inRanges(tools, list->GetToolAt(t)->GetToolSelectCode()));
        const auto selects = [&](int kind, int32_t c, int32_t s) {
            // The casts give both branches the common base type, without which the conditional
            // could not yield one reference for points and lines.
            const CVXDrawObj& o = kind == 0 ? static_cast<const CVXDrawObj&>((*layer->Points().GetChunk(c))[s])
                                            : static_cast<const CVXDrawObj&>((*layer->Lines().GetChunk(c))[s]);
            const int t = o.GetToolNumber();
            // Without tool codes every tool passes, even one missing from the list. With codes, a
            // tool number beyond the list carries no selected code and fails.
            const bool toolPasses = tools.empty() || (t < int(toolOk.size()) && toolOk[size_t(t)]);
            return toolPasses && inRanges(nets, o.GetNetCode());
        };
        const auto all = [](const auto&, int32_t) { return true; };
        CVXRect box = CVXRect::Empty();
        const int64_t n = MarkInLayer(*layer, f.mark, categories, selects, all, box, true);
        count += n;
        IncludeThroughPlacements(*layer, box, changed);
    }
    if (count > 0)
        Redraw(m_job, changed);
    return count > 0 ? 1 : 0;
}

// Moves the jump point to the nearest snap point: a point object, a trace end, or the start, end
// or centre of an arc, in any shown copy. Returns 1 when one was found; otherwise it beeps and
// returns 0.
int CVXJobEditor::JumpNearest()
{
    if (!m_job)
        return 0;
    const CVXPoint from = m_job->GetJumpPoint();
    int tolerance = 254'000;
    m_job->GetOption(5, &tolerance);
    // At least 1, because doubling 0 would never widen the search.
    int64_t reach = std::max(tolerance, 1);
    // The search grows by doubling until it finds a point within its reach (every point that
    // near lies inside the searched square) or covers the whole coordinate range.
    for (; reach <= int64_t(1) << 33; reach *= 2) {
        // Only points within the circle of this reach count, not those in the corners of the
        // square. With a reach of 100, a point 90 off both ways is about 127 away, and one 110 off
        // straight up, outside the square, is nearer. Both wait for the round with reach 200,
        // where the nearer one wins.
        double best = double(reach) + 0.5;
        CVXPoint found;
        bool any = false;
        const CVXRect square(SaturateToInt(from.x - reach), SaturateToInt(from.y - reach),
                             SaturateToInt(int64_t(from.x) + reach), SaturateToInt(int64_t(from.y) + reach));
        for (CVXDataLayer* layer : PickOrder(m_job, false, false)) {
            layer->UpdateExtents(2);
            for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
                const CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
                if (i > 0 && (p->GetEditCode() & 0x3))
                    continue;
                const CVXRect copy = p->GetExtents();
                CVXRect grown = copy;
                grown.InflateRect(1, 1);
                if (!grown.Intersects(square))
                    continue;
                const auto consider = [&](int32_t x, int32_t y) {
                    // Distances are compared after the copy's transform, so points from different
                    // layers and copies compete in the same coordinates. The comparison is strict,
                    // so of two equally near points the first one met is kept.
                    int32_t wx = x, wy = y;
                    p->TransformAndOffset(wx, wy);
                    const double d = std::hypot(double(wx) - from.x, double(wy) - from.y);
                    if (d < best) {
                        best = d;
                        found = {wx, wy};
                        any = true;
                    }
                };
                // The square in layer coordinates: the inverse placement of its corners.
                CVXRect local = CVXRect::Empty();
                // All four corners are needed because a copy may be turned. At 45 degrees two
                // opposite corners of a square come to lie on one horizontal or vertical line, and
                // a box made from them alone would be flat.
                for (CVXPoint corner : {CVXPoint{square.left, square.top}, CVXPoint{square.right, square.bottom},
                                        CVXPoint{square.left, square.bottom}, CVXPoint{square.right, square.top}}) {
                    // The offset comes off before the matrix is undone, the reverse of placing a
                    // record, where the transform comes first.
                    int32_t x = SaturateToInt(int64_t(corner.x) - p->GetXOffset());
                    int32_t y = SaturateToInt(int64_t(corner.y) - p->GetYOffset());
                    p->GetTransformMatrix().UnTransform(x, y);
                    local.Include(x, y);
                }
                const auto& points = layer->Points();
                for (int32_t c = 0; c < points.GetChunkCount(); ++c) {
                    // A coarse sieve only: a chunk that meets the box may hold points outside the
                    // reach, which consider then rejects by distance.
                    if (!ChunkMeets(points, c, local))
                        continue;
                    const auto& chunk = *points.GetChunk(c);
                    for (int32_t s = 0; s < chunk.GetCount(); ++s)
                        if (IsLive(chunk[s]))
                            consider(chunk[s].x0, chunk[s].y);
                }
                const auto& lines = layer->Lines();
                for (int32_t c = 0; c < lines.GetChunkCount(); ++c) {
                    if (!ChunkMeets(lines, c, local))
                        continue;
                    const auto& chunk = *lines.GetChunk(c);
                    for (int32_t s = 0; s < chunk.GetCount(); ++s) {
                        const CVXLineObj& o = chunk[s];
                        if (!IsLive(o))
                            continue;
                        if (o.IsTestPoint()) {
                            consider(o.x0, o.x1);
                        } else if (o.IsArcHead() && s + 1 < chunk.GetCount()) {
                            const CVXLineObj& cont = chunk[s + 1];
                            consider(o.x0, o.x1);
                            consider(cont.ContXEnd(), cont.y0);
                            consider(cont.x1, cont.y1);
                        } else {
                            consider(o.x0, o.y0);
                            consider(o.x1, o.y1);
                        }
                    }
                }
            }
        }
        // Judged after all layers and copies have been seen, since a later one may hold a nearer
        // point.
        if (any) {
            m_job->SetJumpPoint(found);
            return 1;
        }
    }
    m_job->beep();
    return 0;
}
