// Clip Selected Data: the marked data cut to the clip rectangle.

#include <algorithm>
#include <cmath>

#include "editcore.h"
#include "vxje/vxjobeditor.h"

using namespace vxje;

namespace {

// The borders count as inside, so a trace whose ends lie exactly on the rectangle's edge is left
// uncut.
bool Inside(const CVXRect& r, double x, double y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// The part of a segment inside the rectangle (Liang-Barsky); false when none.
bool ClipSegment(const CVXRect& r, double& x0, double& y0, double& x1, double& y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    // t0 and t1 bound the part still inside, as fractions of the segment from its start; each side
    // of the rectangle can only raise t0 or lower t1. For a rectangle 0..10 both ways and a
    // segment from (-5,5) to (15,5), dx is 20: the left side gives t0 = 5/20 = 0.25, the right
    // side t1 = 15/20 = 0.75, and the piece runs from (0,5) to (10,5).
    double t0 = 0, t1 = 1;
    const auto edge = [&](double p, double q) {
        // A segment parallel to this side never crosses it, so its position alone decides; a
        // division by p would be one by zero.
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, x0 - r.left) || !edge(dx, r.right - x0) || !edge(-dy, y0 - r.top) || !edge(dy, r.bottom - y0))
        return false;
    // The four results are worked out before the first is stored, because each needs the original
    // start. When the answer is false, the caller's coordinates are left as they were.
    const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy, nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

// One piece of an arc: start and end angles measured along its direction from its start.
struct ArcPiece {
    double from, to;
};

// The pieces of an arc inside the rectangle, as offsets along the sweep from the start angle.
std::vector<ArcPiece> ClipArc(const CVXRect& r, double cx, double cy, double radius, double a0, double sweep, bool cw)
{
    const auto at = [&](double t) {
        const double a = cw ? a0 - t : a0 + t;
        return std::pair<double, double>(cx + radius * std::cos(a), cy + radius * std::sin(a));
    };
    // The offsets 0 and sweep frame the arc, and its crossings with the four border lines split
    // it. Between two neighbouring cuts the arc crosses no border, so testing the middle of a
    // stretch settles the whole of it.
    std::vector<double> cuts{0, sweep};
    const auto cutAt = [&](double a) {
        const double t = cw ? NormAngle(a0 - a) : NormAngle(a - a0);
        if (t > 0 && t < sweep)
            cuts.push_back(t);
    };
    for (double x : {double(r.left), double(r.right)})
        if (std::abs(x - cx) <= radius) {
            // A vertical line meets the circle at plus and minus the same angle. The clamp keeps a
            // quotient that rounding pushed past 1 from turning into NaN.
            const double a = std::acos(std::clamp((x - cx) / radius, -1.0, 1.0));
            cutAt(a);
            cutAt(-a);
        }
    for (double y : {double(r.top), double(r.bottom)})
        if (std::abs(y - cy) <= radius) {
            // A horizontal line meets the circle at a and at pi - a, the two angles with the same
            // sine: for y - cy equal to half the radius, 30 and 150 degrees.
            const double a = std::asin(std::clamp((y - cy) / radius, -1.0, 1.0));
            cutAt(a);
            cutAt(M_PI - a);
        }
    std::sort(cuts.begin(), cuts.end());
    std::vector<ArcPiece> pieces;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        if (cuts[i + 1] - cuts[i] < 1e-12)
            continue;
        const auto [mx, my] = at((cuts[i] + cuts[i + 1]) / 2);
        if (!Inside(r, mx, my))
            continue;
        // The cuts come from the endless border lines, not just from the rectangle's sides, so a
        // cut may separate two stretches that are both inside. Those are joined again here.
        if (!pieces.empty() && std::abs(pieces.back().to - cuts[i]) < 1e-12)
            pieces.back().to = cuts[i + 1];
        else
            pieces.push_back({cuts[i], cuts[i + 1]});
    }
    return pieces;
}

// Retires a record in place rather than erasing it. Keep has to come before the edit code changes,
// so that the record is kept as it was; the mark bits go as well, so a retired record is no longer
// selected.
template <class Obj>
void Remove(EditScope& scope, CVXDataLayer* layer, int kind, int32_t c, int32_t s, Obj& o, unsigned bit)
{
    scope.Keep(layer, kind, c, s);
    o.SetEditCodeRaw((o.GetEditCode() | bit) & ~kMarkBits);
}

} // namespace

CVXClipMarkedData::CVXClipMarkedData(CVXJob* job, int commandId) : m_job(job), m_commandId(commandId) {}

int CVXClipMarkedData::clip_marked_data()
{
    if (!m_job || !m_job->GetClipFlag())
        return 0;
    CVXRect clip = m_job->GetClipRect();
    clip.Normalize();
    // The clip rectangle is used up even when the call ends just below with nothing to do.
    m_job->SetClipFlag(false);
    if (m_job->GetEditMode() == 3 || m_job->GetMarkedPointCount() + m_job->GetMarkedLineCount() == 0)
        return 0;
    CVXJobEditor editor(m_job, m_commandId);
    CVXRect before;
    // Measured before any record changes, since the clip takes the marks off what it removes.
    editor.GetFilteredExtents(&before, 16);
    EditScope scope(m_job, m_commandId);
    scope.Include(before);
    for (CVXDataLayer* layer : EditableLayers(m_job)) {
        const CVXPoint off = OwnOffset(*layer);
        // Records are stored in layer coordinates, so the rectangle is shifted into them once
        // instead of shifting each record out.
        const CVXRect r = Offset(clip, {-off.x, -off.y});
        EditMarked(scope, layer, layer->Points(), 0, [&](CVXPointChunk& chunk, int32_t c, int32_t s) {
            CVXPointObj& o = chunk[s];
            if (r.IsInside(o.x0, o.y))
                return false;
            Remove(scope, layer, 0, c, s, o, kVXEditDeleted);
            return true;
        });
        auto& lines = layer->Lines();
        // Pieces carry the mark bits, and chunk.GetCount() is read anew on each pass, so appending
        // during the walk could bring new pieces before it as if they were old data.
        std::vector<CVXLineObj> added; // pieces, appended after the walk (arcs as two slots)
        const int32_t chunks = lines.GetChunkCount();
        for (int32_t c = 0; c < chunks; ++c) {
            auto& chunk = *lines.GetChunk(c);
            bool touched = false;
            for (int32_t s = 0; s < chunk.GetCount(); ++s) {
                CVXLineObj& o = chunk[s];
                if (!IsMarked(o))
                    continue;
                if (const VXChunkPolygon* p = PolygonAt(chunk, s)) {
                    // A polygon stays or goes whole, by the centre of its extents.
                    const CVXPoint centre = layer->ObjectExtents(1, c, s).CenterPoint();
                    if (!r.IsInside(centre))
                        for (int32_t k = p->first; k <= p->last && k < chunk.GetCount(); ++k)
                            if (IsLive(chunk[k])) {
                                Remove(scope, layer, 1, c, k, chunk[k], kVXEditDeleted);
                                touched = true;
                            }
                    // One marked record settles the whole polygon; the walk resumes after its last
                    // record.
                    s = p->last;
                    continue;
                }
                if (o.IsTestPoint()) {
                    // A test point keeps its y in x1.
                    if (!r.IsInside(o.x0, o.x1)) {
                        Remove(scope, layer, 1, c, s, o, kVXEditDeleted);
                        touched = true;
                    }
                    continue;
                }
                if (!o.IsArcHead()) {
                    double x0 = o.x0, y0 = o.y0, x1 = o.x1, y1 = o.y1;
                    if (Inside(r, x0, y0) && Inside(r, x1, y1))
                        continue;
                    const bool any = ClipSegment(r, x0, y0, x1, y1);
                    Remove(scope, layer, 1, c, s, o, any ? kVXEditSuperseded : kVXEditDeleted);
                    touched = true;
                    if (any) {
                        // Copied after Remove has changed o's edit code, hence the kGone bits are
                        // cleared again and the mark bits put back.
                        CVXLineObj piece = o;
                        piece.x0 = RoundToInt(x0);
                        piece.y0 = RoundToInt(y0);
                        piece.x1 = RoundToInt(x1);
                        piece.y1 = RoundToInt(y1);
                        piece.SetEditCodeRaw((o.GetEditCode() & ~kGone) | kMarkBits | kVXEditChanged);
                        added.push_back(piece);
                    }
                    continue;
                }
                if (s + 1 >= chunk.GetCount())
                    continue;
                const CVXLineObj& cont = chunk[s + 1];
                // An arc takes two slots: the head holds the start in x0 and x1, the continuation
                // the end in ContXEnd() and y0 and the centre in x1 and y1.
                const double cx = cont.x1, cy = cont.y1;
                const double radius = std::hypot(double(o.x0) - cx, double(o.x1) - cy);
                const double a0 = std::atan2(o.x1 - cy, o.x0 - cx), a1 = std::atan2(cont.y0 - cy, cont.ContXEnd() - cx);
                const bool cw = o.GetIsClockwise();
                // With start and end equal, both angles are the same and their difference would
                // give a sweep of 0, so a full circle is recognised from its integer ends.
                const bool full = o.x0 == cont.ContXEnd() && o.x1 == cont.y0;
                const double sweep = full ? 2 * M_PI : (cw ? NormAngle(a0 - a1) : NormAngle(a1 - a0));
                const std::vector<ArcPiece> pieces = ClipArc(r, cx, cy, radius, a0, sweep, cw);
                // Exact comparison works because ClipArc puts 0 and sweep among its cuts
                // unchanged.
                if (pieces.size() == 1 && pieces[0].from == 0 && pieces[0].to == sweep)
                    continue; // wholly inside
                Remove(scope, layer, 1, c, s, o, pieces.empty() ? kVXEditDeleted : kVXEditSuperseded);
                touched = true;
                for (const ArcPiece& piece : pieces) {
                    const auto point = [&](double t) {
                        const double a = cw ? a0 - t : a0 + t;
                        return CVXPoint{RoundToInt(cx + radius * std::cos(a)), RoundToInt(cy + radius * std::sin(a))};
                    };
                    const CVXPoint from = point(piece.from), to = point(piece.to);
                    CVXLineObj arc[2];
                    CVXLineObj::MakeArc(from.x, from.y, to.x, to.y, cont.x1, cont.y1, cw, o.GetToolNumber(), arc);
                    arc[0].w1 = o.w1;
                    arc[0].w2 = o.w2 & ~(0x1Fu << 2); // no polygon marks on a piece
                    arc[0].SetEditCodeRaw((o.GetEditCode() & ~kGone) | kMarkBits | kVXEditChanged);
                    added.push_back(arc[0]);
                    added.push_back(arc[1]);
                }
                ++s;
            }
            if (touched)
                scope.Touch(layer, 1, c);
        }
        if (!added.empty()) {
            scope.KeepAppends(layer, 1);
            for (size_t i = 0; i < added.size(); ++i) {
                // Arcs were pushed as head and continuation, and AppendArc is given the pair, so
                // the index steps over both.
                if (added[i].IsArcHead() && i + 1 < added.size()) {
                    layer->AppendArc(&added[i]);
                    ++i;
                } else {
                    layer->AppendLine(added[i]);
                }
            }
        }
    }
    return CommitAndRedraw(scope, editor) ? 1 : 0;
}
