// Moving, mirroring, turning and scaling the marked data.

#include <cmath>

#include "editcore.h"
#include "editinsert.h"
#include "vxdb/vxtool.h"
#include "vxje/vxjobeditor.h"

using namespace vxje;

namespace {

constexpr double kQuarterTolerance = 1e-9;

// A map of the plane about a reference point: an orthogonal matrix applied exactly, or a
// turn or scale applied in doubles and rounded. Results are checked against the storable range
// in 64 bits.
struct PlaneMap {
    enum Kind { Shift, Ortho, Turn, Scale } kind = Shift;
    int64_t dx = 0, dy = 0;           // Shift
    CVXOrthoTransformMatrix matrix;   // Ortho
    double cosA = 1, sinA = 0;        // Turn
    double factor = 1;                // Scale
    int64_t rx = 0, ry = 0;           // reference point (world)

    bool Map(int64_t x, int64_t y, int32_t* ox, int32_t* oy) const
    {
        int64_t nx = x, ny = y;
        switch (kind) {
        case Shift:
            nx = x + dx;
            ny = y + dy;
            break;
        case Ortho: {
            const int64_t px = x - rx, py = y - ry;
            nx = matrix.a * px + matrix.b * py + rx;
            ny = matrix.c * px + matrix.d * py + ry;
            break;
        }
        case Turn:
        case Scale: {
            const double px = double(x - rx), py = double(y - ry);
            const double fx = kind == Turn ? px * cosA - py * sinA : px * factor;
            const double fy = kind == Turn ? px * sinA + py * cosA : py * factor;
            if (!(std::abs(fx) < 8e9) || !(std::abs(fy) < 8e9))
                return false;
            nx = std::llround(fx) + rx;
            ny = std::llround(fy) + ry;
            break;
        }
        }
        if (!FitsCoord(nx) || !FitsCoord(ny))
            return false;
        *ox = int32_t(nx);
        *oy = int32_t(ny);
        return true;
    }
    // Maps a layer point in place (the layer's own placement offset off).
    bool MapLayer(int32_t& x, int32_t& y, CVXPoint off) const
    {
        int32_t wx, wy;
        if (!Map(int64_t(x) + off.x, int64_t(y) + off.y, &wx, &wy))
            return false;
        const int64_t lx = int64_t(wx) - off.x, ly = int64_t(wy) - off.y;
        if (!FitsCoord(lx) || !FitsCoord(ly))
            return false;
        x = int32_t(lx);
        y = int32_t(ly);
        return true;
    }
    bool Mirrors() const { return kind == Ortho && matrix.IsMirrored(); }
};

// Maps one marked object; false when a result leaves the storable range (the record is then
// partly written: the edit is taken back whole).
bool MapPoint(CVXPointObj& o, const PlaneMap& m, CVXPoint off)
{
    if (!m.MapLayer(o.x0, o.y, off))
        return false;
    if (m.kind == PlaneMap::Ortho) {
        CVXOrthoTransformMatrix turned(CVXPointObj::OrientCodeFromFlags(o.GetOrientFlags()));
        turned.Concatenate(m.matrix);
        o.SetOrientFlags(CVXPointObj::OrientFlagsFromCode(turned.GetOrientation()));
        if (m.Mirrors() && o.GetRotationMilliDegrees() != 0)
            o.SetRotationMilliDegrees(360000u - o.GetRotationMilliDegrees());
    }
    return true;
}

bool MapLine(CVXLineChunk& chunk, int32_t s, const PlaneMap& m, CVXPoint off)
{
    CVXLineObj& o = chunk[s];
    if (o.IsTestPoint())
        return m.MapLayer(o.x0, o.x1, off);
    if (!o.IsArcHead())
        return m.MapLayer(o.x0, o.y0, off) && m.MapLayer(o.x1, o.y1, off);
    if (s + 1 >= chunk.GetCount())
        return false;
    CVXLineObj& c = chunk[s + 1];
    int32_t ex = c.ContXEnd();
    if (!m.MapLayer(o.x0, o.x1, off) || !m.MapLayer(ex, c.y0, off) || !m.MapLayer(c.x1, c.y1, off))
        return false;
    c.w2 = uint32_t(ex);
    if (m.Mirrors())
        o.SetClockwise(!o.GetIsClockwise());
    const double r = std::hypot(double(o.x0) - c.x1, double(o.x1) - c.y1);
    if (!(r <= double(kVXCoordLimit)))
        return false;
    CVXArcOrTestpointObj(o, &c).UpdateRadius();
    return true;
}

// Maps every marked object of the editable layers (with whole 0 also the marked ends of
// partly marked straight traces). False when a result leaves the storable range.
bool MapMarkedObjects(EditScope& scope, const PlaneMap& m, int whole)
{
    for (CVXDataLayer* layer : EditableLayers(scope.Job())) {
        const CVXPoint off = OwnOffset(*layer);
        bool inRange = true;
        EditMarked(scope, layer, layer->Points(), 0, [&](CVXPointChunk& chunk, int32_t c, int32_t s) {
            if (!inRange)
                return false;
            scope.Keep(layer, 0, c, s);
            CVXPointObj& o = chunk[s];
            inRange = MapPoint(o, m, off);
            o.SetEditCodeRaw(o.GetEditCode() | kVXEditChanged);
            return true;
        });
        if (!inRange)
            return false;
        auto& lines = layer->Lines();
        const unsigned wanted = whole ? kVXEditMarked : kMarkBits;
        for (int32_t c = 0; c < lines.GetChunkCount(); ++c) {
            if (!lines.Summary(c).dirty && !(lines.Summary(c).editUnion & wanted))
                continue;
            auto& chunk = *lines.GetChunk(c);
            bool touched = false;
            for (int32_t s = 0; s < chunk.GetCount(); ++s) {
                CVXLineObj& o = chunk[s];
                if (!IsLive(o) || !(o.GetEditCode() & wanted))
                    continue;
                const unsigned code = o.GetEditCode();
                if (code & kVXEditMarked) {
                    scope.Keep(layer, 1, c, s);
                    if (!MapLine(chunk, s, m, off))
                        return false;
                } else {
                    // A partly marked trace: its marked ends move alone; arcs, test points and
                    // polygon edges move only whole.
                    if (o.IsArcOrTestPoint() || PolygonAt(chunk, s))
                        continue;
                    scope.Keep(layer, 1, c, s);
                    if ((code & kVXEditStartMarked) && !m.MapLayer(o.x0, o.y0, off))
                        return false;
                    if ((code & kVXEditEndMarked) && !m.MapLayer(o.x1, o.y1, off))
                        return false;
                }
                o.SetEditCodeRaw(o.GetEditCode() | kVXEditChanged);
                touched = true;
            }
            if (touched)
                scope.Touch(layer, 1, c);
        }
    }
    return true;
}

// The marked copies (other than the layers' own placements unless withOwn) follow the map:
// offsets always, orientations with an orthogonal map. False when an offset leaves the range.
bool MapMarkedCopies(EditScope& scope, const PlaneMap& m, bool withOwn)
{
    for (CVXDataLayer* layer : EditableLayers(scope.Job()))
        for (int i = withOwn ? 0 : 1; i < layer->GetStepAndRepeatCount(); ++i) {
            CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
            if (!(p->GetEditCode() & kVXEditMarked) || (p->GetEditCode() & 0x2))
                continue;
            scope.Journal().RecordPlacement(p);
            scope.Include(p->GetExtents());
            int32_t x, y;
            if (!m.Map(p->GetXOffset(), p->GetYOffset(), &x, &y))
                return false;
            if (m.kind == PlaneMap::Ortho) {
                CVXOrthoTransformMatrix matrix = p->GetTransformMatrix();
                matrix.Concatenate(m.matrix);
                p->SetTransformMatrix(matrix);
            }
            p->SetOffset(x, y);
            scope.Include(p->GetExtents());
            scope.NoteChange();
        }
    return true;
}

// Marked copies of the panel edit mode get new copies, mapped; the new ones become the marked.
bool AddMappedCopies(EditScope& scope, const PlaneMap& m)
{
    std::vector<std::pair<CVXDataLayer*, int>> sources;
    for (CVXDataLayer* layer : EditableLayers(scope.Job()))
        for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
            const unsigned code = layer->GetNthStepAndRepeat(i)->GetEditCode();
            if ((code & kVXEditMarked) && !(code & 0x2))
                sources.emplace_back(layer, i);
        }
    for (auto [layer, i] : sources) {
        CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
        int32_t x, y;
        if (!m.Map(p->GetXOffset(), p->GetYOffset(), &x, &y))
            return false;
        CVXOrthoTransformMatrix matrix = p->GetTransformMatrix();
        matrix.Concatenate(m.matrix);
        scope.Journal().RecordPlacement(p);
        p->SetEditCode(p->GetEditCode() & ~kVXEditMarked);
        scope.Journal().RecordPlacementCount(layer);
        CVXStepAndRepeatInfo* added = layer->AddStepAndRepeat({x, y}, matrix.GetOrientation());
        if (!added)
            return false;
        added->SetEditCode(kVXEditMarked);
        scope.Include(added->GetExtents());
        scope.NoteChange();
    }
    return true;
}

bool AnythingMarked(const CVXJob* job) { return MarkedCount(job) > 0; }

// A turn by degrees (counter-clockwise) about the reference point; exact for quarter turns.
PlaneMap TurnMap(double degrees, CVXPoint ref)
{
    PlaneMap m;
    m.rx = ref.x;
    m.ry = ref.y;
    double turns = std::fmod(degrees / 90.0, 4.0);
    if (turns < 0)
        turns += 4.0;
    const double nearest = std::round(turns);
    if (std::abs(turns - nearest) < kQuarterTolerance) {
        static const CVXOrthoTransformMatrix quarter[4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
        m.kind = PlaneMap::Ortho;
        m.matrix = quarter[int(nearest) % 4];
    } else {
        const double a = degrees * M_PI / 180.0;
        m.kind = PlaneMap::Turn;
        m.cosA = std::cos(a);
        m.sinA = std::sin(a);
    }
    return m;
}

// Whether every marked pad is round (so that any angle keeps its shape).
bool MarkedPadsAreRound(CVXJob* job)
{
    for (CVXDataLayer* layer : EditableLayers(job)) {
        const CVXToolList* list = layer->GetToolList();
        const auto& sums = list ? list->GetSummaries() : std::vector<VXToolSummary>{};
        const auto& points = layer->Points();
        for (int32_t c = 0; c < points.GetChunkCount(); ++c) {
            const auto& chunk = *points.GetChunk(c);
            for (int32_t s = 0; s < chunk.GetCount(); ++s) {
                const CVXPointObj& o = chunk[s];
                if (!IsMarked(o))
                    continue;
                const int t = o.GetToolNumber();
                if (o.GetIsPart() || t >= int(sums.size()) || !sums[size_t(t)].circular)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

namespace vxje {

// Applies a map to the marked data within an open scope: objects, or copies in the panel edit
// mode. False (with the refusal shown) when a result leaves the storable range.
bool ApplyMap(EditScope& scope, const PlaneMap& m, int whole)
{
    CVXJob* job = scope.Job();
    const bool ok = job->GetEditMode() == 3 ? MapMarkedCopies(scope, m, m.kind == PlaneMap::Shift)
                                            : MapMarkedObjects(scope, m, whole);
    if (!ok)
        RefuseRange(job);
    return ok;
}

} // namespace vxje

namespace {

// A mapped copy of the marked data (of the marked placements in the panel edit mode), which
// becomes the marked data. False when refused.
bool MapACopy(EditScope& scope, const PlaneMap& m)
{
    if (scope.Job()->GetEditMode() != 3)
        return InsertMarkedCopy(scope) && ApplyMap(scope, m, 1);
    if (AddMappedCopies(scope, m))
        return true;
    RefuseRange(scope.Job());
    return false;
}

} // namespace

int CVXJobEditor::shift_marked(int32_t dx, int32_t dy, int whole)
{
    if (!m_job || (dx == 0 && dy == 0) || !AnythingMarked(m_job))
        return 0;
    EditScope scope(m_job, m_commandId);
    PlaneMap m;
    m.dx = dx;
    m.dy = dy;
    if (!ApplyMap(scope, m, whole))
        return 0;
    return scope.Commit() ? 1 : 0;
}

namespace {

// An edit of the whole marked data by one map, ending with a redraw of what it changed.
int EditByMap(CVXJobEditor& editor, int commandId, const PlaneMap& m, bool copy, int whole = 1)
{
    CVXJob* job = editor.GetJob();
    CVXRect before;
    editor.GetFilteredExtents(&before, 16);
    EditScope scope(job, commandId);
    scope.Include(before);
    if (copy ? !MapACopy(scope, m) : !ApplyMap(scope, m, whole))
        return 0;
    return CommitAndRedraw(scope, editor) ? 1 : 0;
}

} // namespace

int CVXJobEditor::perform_offset(int commandId, int whole)
{
    if (!m_job || !AnythingMarked(m_job))
        return 0;
    CVXPoint offset;
    if (!GetDialogs().AskOffset(CommandTitle(m_job, commandId), m_job->GetDisplayUnits(), &offset))
        return 0;
    if (offset.x == 0 && offset.y == 0)
        return 0;
    PlaneMap m;
    m.dx = offset.x;
    m.dy = offset.y;
    return EditByMap(*this, commandId, m, false, whole);
}

int CVXJobEditor::mirror_marked(int axis, int copy)
{
    if (!m_job || !AnythingMarked(m_job))
        return 0;
    PlaneMap m;
    m.kind = PlaneMap::Ortho;
    m.matrix = axis == 1 ? CVXOrthoTransformMatrix(-1, 0, 0, 1) : CVXOrthoTransformMatrix(1, 0, 0, -1);
    m.rx = m_job->editRefPoint.x;
    m.ry = m_job->editRefPoint.y;
    return EditByMap(*this, m_commandId ? m_commandId : (axis == 1 ? 32845 : 32844), m, copy != 0);
}

namespace {

// Asks for the angle; false when cancelled or refused.
bool AskTurn(CVXJobEditor& editor, int commandId, PlaneMap* m)
{
    CVXJob* job = editor.GetJob();
    double degrees = 0;
    if (!CVXJobEditor::GetDialogs().AskRotation(CommandTitle(job, commandId), job->GetDisplayUnits(), &degrees))
        return false;
    if (!std::isfinite(degrees)) {
        Refuse(job, QStringLiteral("The angle must be a number."));
        return false;
    }
    *m = TurnMap(degrees, job->editRefPoint);
    if (m->kind == PlaneMap::Ortho)
        return !(m->matrix == CVXOrthoTransformMatrix());
    if (job->GetEditMode() == 3) {
        Refuse(job, QStringLiteral("Step-and-repeat copies turn only by multiples of 90 degrees."));
        return false;
    }
    if (!MarkedPadsAreRound(job)) {
        Refuse(job, QStringLiteral("Only round pads can be turned by an angle that is not a multiple of 90 degrees. "
                                   "Nothing was changed."));
        return false;
    }
    return true;
}

} // namespace

int CVXJobEditor::perform_rotation()
{
    if (!m_job || !AnythingMarked(m_job))
        return 0;
    const int command = m_commandId ? m_commandId : 32842;
    PlaneMap m;
    if (!AskTurn(*this, command, &m))
        return 0;
    return EditByMap(*this, command, m, false);
}

int CVXJobEditor::CopyToRotate(int commandId)
{
    if (!m_job || !AnythingMarked(m_job))
        return 0;
    PlaneMap m;
    if (!AskTurn(*this, commandId, &m))
        return 0;
    EditScope scope(m_job, commandId);
    return MapACopy(scope, m) && scope.Commit() ? 1 : 0;
}

int CVXJobEditor::rescale_marked(int scaleTools)
{
    if (!m_job || !AnythingMarked(m_job))
        return 0;
    const int command = m_commandId ? m_commandId : 33109;
    double factor = 1;
    if (!GetDialogs().AskScale(CommandTitle(m_job, command), m_job->GetDisplayUnits(), &factor))
        return 0;
    if (!(factor > 0) || !std::isfinite(factor)) {
        Refuse(m_job, QStringLiteral("The scale factor must be a number greater than 0."));
        return 0;
    }
    if (factor == 1)
        return 0;
    PlaneMap m;
    m.kind = PlaneMap::Scale;
    m.factor = factor;
    m.rx = m_job->editRefPoint.x;
    m.ry = m_job->editRefPoint.y;
    CVXRect before;
    GetFilteredExtents(&before, 16);
    EditScope scope(m_job, command);
    scope.Include(before);
    if (!ApplyMap(scope, m, 1))
        return 0;
    if (scaleTools && m_job->GetEditMode() != 3 && !ScaleMarkedTools(scope, factor))
        return 0;
    return CommitAndRedraw(scope, *this) ? 1 : 0;
}
