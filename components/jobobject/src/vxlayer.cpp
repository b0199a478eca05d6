// Data layers, with their placements and load results (physical layers: vxphysicallayer.cpp).

#include "vxdb/vxlayer.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <tuple>
#include <cmath>

#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"

namespace {
// Callers add and subtract in 64 bits and narrow only here, so a sum past the limit sticks at the
// limit instead of wrapping to the other side.
int32_t ClampCoord(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kVXCoordLimit, kVXCoordLimit)); }

// The corners may come in either order. The smaller and the larger corner are clamped and included
// separately, which covers the whole box.
void IncludeBox(CVXRect& r, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    r.Include(ClampCoord(std::min(x0, x1)), ClampCoord(std::min(y0, y1)));
    r.Include(ClampCoord(std::max(x0, x1)), ClampCoord(std::max(y0, y1)));
}

// Extents gathered unclamped and clamped once at the end: the same rectangle as IncludeBox on
// every part (clamping is monotonic), at a few instructions a record.
// Records a delete or an edit left behind: still stored (for undo), no longer part of the layer.
constexpr unsigned kGone = kVXEditDeleted | kVXEditSuperseded;

// Starts inverted, with the minimum at INT64_MAX and the maximum at INT64_MIN, so the first Add
// replaces both ends and x0 > x1 means that nothing was added.
struct Box64 {
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    void Add(int64_t ax, int64_t ay, int64_t bx, int64_t by)
    {
        x0 = std::min(x0, std::min(ax, bx));
        y0 = std::min(y0, std::min(ay, by));
        x1 = std::max(x1, std::max(ax, bx));
        y1 = std::max(y1, std::max(ay, by));
    }
    // An empty box has to be skipped. The four-argument Add sorts its corners, so the inverted
    // start values would turn into a box that covers the whole 64-bit range.
    void Add(const Box64& b)
    {
        if (b.x0 <= b.x1)
            Add(b.x0, b.y0, b.x1, b.y1);
    }
    // The empty test comes before clamping, since clamping the start values would yield an
    // inverted rectangle at the coordinate limits.
    CVXRect Rect() const
    {
        if (x0 > x1)
            return CVXRect::Empty();
        return {ClampCoord(x0), ClampCoord(y0), ClampCoord(x1), ClampCoord(y1)};
    }
};

// Lets IncludeArc fill a Box64 or a CVXRect with the same code.
void IncludeBox(Box64& r, int64_t x0, int64_t y0, int64_t x1, int64_t y1) { r.Add(x0, y0, x1, y1); }

// Centre-line extents of an arc: its end points and the axis extremes inside its sweep.
template <class Rect>
void IncludeArc(Rect& r, const CVXLineObj& head, const CVXLineObj& cont, int64_t hw, int64_t hh)
{
    const double xs = head.GetXStart(), ys = head.GetYStart();
    const double xe = cont.ContXEnd(), ye = cont.ContYEnd();
    const double xc = cont.ContXCenter(), yc = cont.ContYCenter();
    // The radius is measured from the start point to the centre, and the end point contributes
    // only its angle.
    const double radius = std::hypot(xs - xc, ys - yc);
    const double a0 = std::atan2(ys - yc, xs - xc);
    const double a1 = std::atan2(ye - yc, xe - xc);
    // Equal start and end points mean a full circle. The angles alone would differ by zero and
    // give no sweep at all.
    const bool full = head.GetXStart() == cont.ContXEnd() && head.GetYStart() == cont.ContYEnd();
    const bool cw = head.GetIsClockwise();
    const double sweep = full ? TWO_PI : (cw ? NormAngle(a0 - a1) : NormAngle(a1 - a0));
    IncludeBox(r, int64_t(xs) - hw, int64_t(ys) - hh, int64_t(xs) + hw, int64_t(ys) + hh);
    IncludeBox(r, int64_t(xe) - hw, int64_t(ye) - hh, int64_t(xe) + hw, int64_t(ye) + hh);
    for (int q = 0; q < 4; ++q) {
        const double a = q * HALF_PI;
        // The angle travelled from the start to this axis direction, in the arc's own sense. The
        // extreme lies on the arc only when that is within the sweep. Example: counterclockwise
        // from (0,-100) to (0,100) around the origin sweeps 180 degrees. q = 0 gives 90 degrees
        // and adds x = 100, which neither end point reaches; q = 2 gives 270 degrees and is
        // skipped.
        const double d = cw ? NormAngle(a0 - a) : NormAngle(a - a0);
        if (d <= sweep) {
            const int64_t px = std::llround(xc + radius * std::cos(a));
            const int64_t py = std::llround(yc + radius * std::sin(a));
            IncludeBox(r, px - hw, py - hh, px + hw, py + hh);
        }
    }
}
} // namespace

// ---- placements ----

bool CVXStepAndRepeatInfo::IsOriginal() const { return m_layer && m_layer->GetNthStepAndRepeat(0) == this; }

// The offset is applied after the matrix, so it is given in the coordinates of the placed copy and
// is not turned with it. A placement without a layer just stores the value.
void CVXStepAndRepeatInfo::SetOffset(int32_t x, int32_t y)
{
    m_offset = {ClampCoord(x), ClampCoord(y)};
    UpdateText();
    if (m_layer)
        m_layer->ChangeVersion();
}

void CVXStepAndRepeatInfo::SetTransformMatrix(const CVXOrthoTransformMatrix& m)
{
    m_matrix = m;
    UpdateText();
    if (m_layer)
        m_layer->ChangeVersion();
}

// Replaces the whole code instead of merging into it, and drops bits outside kVXEditCodeMask.
void CVXStepAndRepeatInfo::SetEditCode(unsigned code)
{
    m_flags = code & kVXEditCodeMask;
    if (m_layer)
        m_layer->ChangeVersion();
}

// Built on first use and kept until the text is marked stale. A quarter turn without mirroring and
// an offset of (25400000, 0) reads "R90(25.4000,0.0000)": offsets are divided by a million and
// shown with four decimals.
const QString& CVXStepAndRepeatInfo::GetDescription() const
{
    if (m_textValid)
        return m_text;
    QString t = QStringLiteral("R%1").arg(m_matrix.GetQuarterTurns() * 90);
    if (m_matrix.IsMirrored())
        t += (m_matrix.a < 0 || m_matrix.c < 0) ? QStringLiteral("MX") : QStringLiteral("MY");
    t += QStringLiteral("(%1,%2)")
             .arg(QString::number(m_offset.x / 1e6, 'f', 4), QString::number(m_offset.y / 1e6, 'f', 4));
    m_text = t;
    m_textValid = true;
    return m_text;
}

// The layer's extents cover its live objects only, and they are moved as one rectangle. An empty
// rectangle goes back as it is, because there is nothing to transform.
CVXRect CVXStepAndRepeatInfo::GetExtents() const
{
    CVXRect r = m_layer ? m_layer->GetExtents() : CVXRect::Empty();
    if (r.IsEmpty())
        return r;
    TransformAndOffset(r);
    return r;
}

// Needs both coordinates, because after a quarter turn the new x comes from the old y. The
// parameters are copies, so the caller's values stay as they were.
int32_t CVXStepAndRepeatInfo::TransformAndOffsetX(int32_t x, int32_t y) const
{
    TransformAndOffset(x, y);
    return x;
}

int32_t CVXStepAndRepeatInfo::TransformAndOffsetY(int32_t x, int32_t y) const
{
    TransformAndOffset(x, y);
    return y;
}

// The order matters: turn or mirror about the origin first, then shift. With the steps exchanged
// the offset itself would be turned.
void CVXStepAndRepeatInfo::TransformAndOffset(CVXRect& r) const
{
    m_matrix.TransformRect(r);
    r.OffsetSaturated(m_offset.x, m_offset.y);
}

// The distance from the centre of placement 0 to the centre of this one, so the original itself
// gives (0,0). The subtraction runs in 64 bits because two far-apart 32-bit centres can differ by
// more than an int holds.
CVXPoint CVXStepAndRepeatInfo::GetRelativeCenter() const
{
    const CVXPoint c = GetExtents().CenterPoint();
    const CVXStepAndRepeatInfo* first = m_layer ? m_layer->GetNthStepAndRepeat(0) : nullptr;
    const CVXPoint o = first ? first->GetExtents().CenterPoint() : CVXPoint{};
    return {SaturateToInt(int64_t(c.x) - o.x), SaturateToInt(int64_t(c.y) - o.y)};
}

// Works backwards from the wanted centre: transform the layer's box, take its centre and make the
// offset the difference. Without a turn, a box from (0,0) to (100,40) has its centre at (50,20),
// so a wanted centre of (500,500) gives the offset (450,480).
void CVXStepAndRepeatInfo::SetTransformAndCenter(CVXStepAndRepeatInfo& copy, int code, CVXPoint centre)
{
    copy.m_matrix = CVXOrthoTransformMatrix(code);
    CVXRect r = copy.m_layer ? copy.m_layer->GetExtents() : CVXRect(0, 0, 0, 0);
    // With no live objects the box becomes a point at the origin, and the offset is then the
    // wanted centre itself.
    if (r.IsEmpty())
        r = {0, 0, 0, 0};
    copy.m_matrix.TransformRect(r);
    const CVXPoint c = r.CenterPoint();
    copy.m_offset = {ClampCoord(int64_t(centre.x) - c.x), ClampCoord(int64_t(centre.y) - c.y)};
    copy.UpdateText();
    if (copy.m_layer)
        copy.m_layer->ChangeVersion();
}

// ---- results ----

CVXResult::CVXResult(const QString& text, CVXResult* parent, int typeId) : m_type(typeId), m_text(text), m_parent(parent)
{
}

// Takes ownership. The returned pointer stays good as the list grows, since the vector moves its
// unique_ptrs and not the nodes they hold.
CVXResult* CVXResult::AppendChild(std::unique_ptr<CVXResult> child)
{
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

// Hands the child at the cursor to the caller and cuts its parent link. The cursor stays put, so
// it then stands on the next sibling. Returns null once the cursor is past the last child.
std::unique_ptr<CVXResult> CVXResult::TakeCurrentChild()
{
    if (m_cursor >= m_children.size())
        return nullptr;
    auto c = std::move(m_children[m_cursor]);
    m_children.erase(m_children.begin() + std::ptrdiff_t(m_cursor));
    c->m_parent = nullptr;
    return c;
}

// Steps the cursor past the child it returns, so a TakeCurrentChild right after this takes the
// following sibling and not the one just returned.
CVXResult* CVXResult::GetCurElAndIncrementList()
{
    if (m_cursor >= m_children.size())
        return nullptr;
    return m_children[m_cursor++].get();
}

// Open at both ends: zero and negative values read as messages, and everything above 1 as an
// error.
QString CVXResult::GetStrForSeverity(int severity)
{
    if (severity <= 0)
        return QStringLiteral("Message");
    return severity == 1 ? QStringLiteral("Warning") : QStringLiteral("Error");
}

// Copies the whole subtree, each copied child pointing to its copied parent. The parent argument
// is only recorded as a link; the clone is not added to that parent's children. The cursor
// position is not carried over.
std::unique_ptr<CVXResult> CVXResult::Clone(CVXResult* parent) const
{
    auto c = std::make_unique<CVXResult>(m_text, parent, m_type);
    c->m_severity = m_severity;
    c->m_line = m_line;
    c->m_data = m_data;
    for (const auto& child : m_children)
        c->m_children.push_back(child->Clone(c.get()));
    return c;
}

// Counts the node itself, so a result without children gives 1.
int CVXResult::CountNodes() const
{
    int n = 1;
    for (const auto& c : m_children)
        n += c->CountNodes();
    return n;
}

// ---- data layers ----

CVXDataLayer::CVXDataLayer(CVXJob* job, int slot) : m_job(job), m_slot(slot)
{
    // Placement 0 is the original and exists from the start. RemoveStepAndRepeat refuses to remove
    // it and DeleteContents puts a new one in, so code may rely on GetNthStepAndRepeat(0).
    m_placements.push_back(std::make_unique<CVXStepAndRepeatInfo>(this));
}

CVXDataLayer::~CVXDataLayer() = default;

QString CVXDataLayer::GetStrShortText() const { return VXCodeText("L", m_slot + 1); }

// Prefers the given name, then the file name part of the import path. With neither, the short code
// stands alone, without a trailing space.
QString CVXDataLayer::GetStrText() const
{
    const QString name = !m_name.isEmpty() ? m_name : QFileInfo(m_import.path).fileName();
    return name.isEmpty() ? GetStrShortText() : GetStrShortText() + QLatin1Char(' ') + name;
}

// The caller gets a writable record, so the change is counted before anything is written. Writes
// through a reference kept from an earlier call are not counted. The job is told that the slot may
// be used, not that the layer changed as ChangeVersion does.
CVXImportRecord& CVXDataLayer::ImportRecord()
{
    m_modified = true;
    ++m_changeCount;
    if (m_job) {
        m_job->ChangeVersion();
        m_job->NoteDataLayerMayBeUsed(m_slot);
    }
    return m_import;
}

void CVXDataLayer::SetName(const QString& name)
{
    m_name = name;
    ChangeVersion();
}

// Only objects, membership, name and import path count. A layer with just a colour, a polarity, a
// tool list or extra placements is still blank.
bool CVXDataLayer::IsBlank() const
{
    return !HasObjects() && m_membership.none() && m_name.isEmpty() && m_import.path.isEmpty();
}

// The check treats kVXViewHidden and kVXViewEditable as the lowest and highest states, so a new
// state has to lie between them. A refused value leaves the layer and its version alone.
bool CVXDataLayer::SetViewState(int state)
{
    if (state < kVXViewHidden || state > kVXViewEditable)
        return false;
    m_viewState = state;
    ChangeVersion();
    return true;
}

bool CVXDataLayer::SetPolarity(int polarity)
{
    if (polarity < kVXPolarityPositive || polarity > kVXPolarityComposite)
        return false;
    m_polarity = polarity;
    ChangeVersion();
    return true;
}

// The old colour is handed out before the new one is stored, so a caller can put it back later.
// Pass null when it is not wanted.
void CVXDataLayer::SetPointColor(int c, int* out)
{
    if (out)
        *out = m_pointColor;
    m_pointColor = c;
    ChangeVersion();
}

void CVXDataLayer::SetLineColor(int c, int* out)
{
    if (out)
        *out = m_lineColor;
    m_lineColor = c;
    ChangeVersion();
}

// Slot -1 means no tool list. The error value is written only on failure, so the caller has to set
// it beforehand to tell the two cases apart.
bool CVXDataLayer::SetToolListNum(int slot, int, int, int* err)
{
    if (slot < -1 || slot >= kVXToolListSlots) {
        if (err)
            *err = 1;
        return false;
    }
    m_toolList = slot;
    ChangeVersion();
    return true;
}

// Aperture lists use slots 0 to 127 directly. The range is checked here because SetToolListNum
// would accept a larger number and land on a slot of another kind.
bool CVXDataLayer::SetAperListNum(int k, int flag, int code, int* err)
{
    if (k < 0 || k > 127) {
        if (err)
            *err = 1;
        return false;
    }
    return SetToolListNum(k, flag, code, err);
}

// Drill racks sit 128 slots higher: rack 5 becomes slot 133, which GetKind turns back into kind 1
// by dividing by 128.
bool CVXDataLayer::SetDrillRackNum(int k, int flag, int code, int* err)
{
    if (k < 0 || k > 127) {
        if (err)
            *err = 1;
        return false;
    }
    return SetToolListNum(128 + k, flag, code, err);
}

CVXToolList* CVXDataLayer::GetToolList() const { return m_job ? m_job->GetToolList(m_toolList) : nullptr; }
// This cast and the two below give null both when there is no list and when the slot holds a list
// of another type, so callers need just one test.
CVXAperList* CVXDataLayer::GetAperList() const { return dynamic_cast<CVXAperList*>(GetToolList()); }
CVXDrillRack* CVXDataLayer::GetDrillRack() const { return dynamic_cast<CVXDrillRack*>(GetToolList()); }
CVXBOM* CVXDataLayer::GetBOM() const { return dynamic_cast<CVXBOM*>(GetToolList()); }

// Returns -1 without a usable slot, 0 for slots 0 to 127 and 1 for slots 128 to 255. The BOM slot
// is tested before the division and gives 3 whatever its number is.
int CVXDataLayer::GetKind() const
{
    if (m_toolList < 0 || m_toolList >= kVXToolListSlots)
        return -1;
    if (m_toolList == kVXBOMSlot)
        return 3;
    return m_toolList / 128;
}

// A slot out of range is ignored without a version change. Switching a bit on also clears the
// empty mark of that physical layer, if the job has it.
void CVXDataLayer::SetIsOnNthPhysicalLayer(int n, bool on)
{
    if (n < 0 || n >= kVXPhysicalLayerSlots)
        return;
    m_membership.set(size_t(n), on);
    if (on && m_job)
        if (CVXPhysicalLayer* p = m_job->GetNthPhysicalLayer(n))
            p->SetEmptyMark(false);
    ChangeVersion();
}

// A bit set for n itself is enough. Failing that, bit 0 stands for all the other physical layers,
// but only on a hole or rout layer; on other layers it counts for n = 0 alone.
bool CVXDataLayer::IsOnNthPhysicalLayer(int n) const
{
    if (n < 0 || n >= kVXPhysicalLayerSlots)
        return false;
    if (m_membership.test(size_t(n)))
        return true;
    // A through drill layer lies on every physical layer.
    return n > 0 && m_membership.test(0) && IsHoleOrRoutLayer();
}

void CVXDataLayer::ClearPhysicalLayerMembership()
{
    m_membership.reset();
    ChangeVersion();
}

// Reduces the set to one number: -1 for none, 0 whenever bit 0 is set, otherwise the lowest bit. A
// layer on 3 and 7 reports 3, so use IsOnNthPhysicalLayer to test for a particular layer.
int CVXDataLayer::GetPhysicalLayerMembership() const
{
    if (m_membership.none())
        return -1;
    if (m_membership.test(0))
        return 0;
    for (int i = 1; i < kVXPhysicalLayerSlots; ++i)
        if (m_membership.test(size_t(i)))
            return i;
    return -1;
}

void CVXDataLayer::SetMembership(const std::bitset<128>& m)
{
    m_membership = m;
    ChangeVersion();
}

// The lowest set bit above 0 alone decides. With bits 3 and 7 set, only physical layer 3 is asked
// for its side; bit 0 plays no part.
bool CVXDataLayer::IsBottom() const
{
    for (int i = 1; i < kVXPhysicalLayerSlots; ++i)
        if (m_membership.test(size_t(i))) {
            const CVXPhysicalLayer* p = m_job ? m_job->GetNthPhysicalLayer(i) : nullptr;
            return p && p->GetSide() == 1;
        }
    return false;
}

// Must run before the record is stored, because the slot counts taken here are the ordinal the new
// record is about to get. A layer starts as not clear and has no run until the first change.
// Example: ten points, then a clear line, gives the run {10, 0, clear}; a normal point after it
// gives {10, 1, not clear}.
void CVXDataLayer::NoteAppend(bool clear, bool line)
{
    (void)line;
    if (clear)
        m_hasClear = true;
    const bool lastClear = m_runs.empty() ? false : m_runs.back().clear;
    if (clear != lastClear) {
        m_runs.push_back({m_points.GetSlotCount(), m_lines.GetSlotCount(), clear});
    }
    // Inside a batch the runs are still tracked for each append, but the version and the notice to
    // the job wait for EndAppendBatch.
    if (m_appendBatch) {
        m_batchAppended = true;
        return;
    }
    m_modified = true;
    ++m_changeCount;
    if (m_job) {
        m_job->ChangeVersion();
        m_job->NoteDataLayerChanged(m_slot);
    }
}

// A flag and not a counter, so batches do not nest: the first EndAppendBatch ends the batch.
void CVXDataLayer::BeginAppendBatch()
{
    m_appendBatch = true;
    m_batchAppended = false;
}

// Many appends become one version change and one notice to the job. A batch that stored nothing
// changes no version.
void CVXDataLayer::EndAppendBatch()
{
    m_appendBatch = false;
    if (m_batchAppended)
        ChangeVersion();
    m_batchAppended = false;
}

// The check comes before NoteAppend, so a refused point leaves no polarity run behind. A default
// position tells the caller that nothing was stored.
VXObjPos CVXDataLayer::AppendPoint(const CVXPointObj& obj)
{
    if (!VXIsStorableCoord(obj.x0) || !VXIsStorableCoord(obj.y))
        return {};
    NoteAppend(obj.IsClear(), false);
    auto [c, s] = m_points.Append(&obj, 1);
    return {c, s};
}

// Stores the block as given; the checks are up to the callers. The whole block shares one
// polarity, and AppendPolygon relies on it lying in consecutive slots of one chunk from the
// returned position on.
VXObjPos CVXDataLayer::AppendLines(const CVXLineObj* records, int32_t count, bool clear)
{
    NoteAppend(clear, true);
    auto [c, s] = m_lines.Append(records, count);
    return {c, s};
}

VXObjPos CVXDataLayer::AppendLine(const CVXLineObj& obj)
{
    if (!VXIsStorableCoord(obj.x0) || !VXIsStorableCoord(obj.x1))
        return {};
    // A test point keeps its position in x0 and x1, both checked above, so its y fields are not
    // looked at. An arc head is refused, because it is complete only with its continuation and has
    // to go through AppendArc.
    if (obj.IsArcOrTestPoint() ? !obj.IsTestPoint() : !VXIsStorableCoord(obj.y0) || !VXIsStorableCoord(obj.y1))
        return {};
    return AppendLines(&obj, 1, obj.IsClear());
}

// Both records go in with one call so that they stay neighbours: readers find the end point and
// centre in the slot right after the head.
VXObjPos CVXDataLayer::AppendArc(const CVXLineObj arc[2])
{
    const CVXLineObj& h = arc[0];
    const CVXLineObj& c = arc[1];
    if (!h.IsArcHead() || c.x0 != kVXMarkerArcContinuation)
        return {};
    // The continuation's x0 holds its marker, so it is left out here. The other fields are tested
    // in 64 bits, and the unsigned radius gets a test of its own below.
    for (int64_t v : {int64_t(h.x0), int64_t(h.x1), int64_t(c.ContXEnd()), int64_t(c.y0), int64_t(c.x1), int64_t(c.y1)})
        if (!VXIsStorableCoord(v))
            return {};
    if (c.ContRadius() > uint32_t(kVXCoordLimit))
        return {};
    return AppendLines(arc, 2, h.IsClear());
}

VXObjPos CVXDataLayer::AppendPolygon(const std::vector<CVXLineObj>& records, const std::vector<int>& contourStarts)
{
    return AppendPolygon(records.data(), records.size(), contourStarts);
}

// All checks are done before the first record is stored, so a refused polygon leaves the layer as
// it was. Refused are an empty block, more than 16777216 records, a purged record, an arc head
// without its continuation, and a block with no head at all.
VXObjPos CVXDataLayer::AppendPolygon(const CVXLineObj* records, size_t count, const std::vector<int>& contourStarts)
{
    if (count == 0 || count > size_t(1) << 24)
        return {};
    // Every slot but an arc's continuation is the head of an edge.
    const auto isHead = [&](size_t i) { return records[i].x0 != kVXMarkerArcContinuation; };
    bool anyHead = false;
    for (size_t i = 0; i < count; ++i) {
        const CVXLineObj& e = records[i];
        if (!isHead(i))
            continue;
        if (e.x0 == kVXMarkerPurged)
            return {};
        if (e.IsArcHead() && (i + 1 >= count || records[i + 1].x0 != kVXMarkerArcContinuation))
            return {};
        anyHead = true;
    }
    if (!anyHead)
        return {};
    // The first contour begins at 0 whether or not it is listed. Starts that are out of range,
    // fall on a continuation or do not ascend are dropped: with heads at 2 and 4, the list {0, 4,
    // 4, 2} becomes {0, 4}.
    std::vector<int> starts{0};
    for (int s : contourStarts)
        if (s > 0 && size_t(s) < count && isHead(size_t(s)) && s > starts.back())
            starts.push_back(s);
    // The records go in as they are; their marks are then set in the chunk's copy.
    const VXObjPos pos = AppendLines(records, int32_t(count), records[0].IsClear());
    VXChunk<CVXLineObj>* chunk = m_lines.GetChunk(pos.chunk);
    CVXLineObj* edges = &(*chunk)[pos.slot];
    // Marks brought along from another polygon have to go first, since the loop below only adds
    // bits.
    for (size_t i = 0; i < count; ++i)
        if (isHead(i))
            edges[i].SetPolygonMarks(0);
    // Sets the marks contour by contour. Eight straight edges with a second contour at 4 get
    // kVXPolyFirst on 0, kVXPolyContourLast on 3, kVXPolyContourFirst on 4 and kVXPolyLast on 7.
    // The bits are OR-ed because a contour of one edge carries both its first and its last mark.
    for (size_t k = 0; k < starts.size(); ++k) {
        const int first = starts[k];
        const int end = k + 1 < starts.size() ? starts[k + 1] : int(count);
        // The last head of the contour (the first record when it has none after it).
        int last = end - 1;
        // When a contour ends with an arc, its last slot is the continuation, so the mark moves
        // back to the arc's head.
        while (last > first && !isHead(size_t(last)))
            --last;
        const bool finalContour = k + 1 == starts.size();
        edges[first].SetPolygonMarks(edges[first].GetPolygonMarks() | (k == 0 ? kVXPolyFirst : kVXPolyContourFirst));
        edges[last].SetPolygonMarks(edges[last].GetPolygonMarks() | (finalContour ? kVXPolyLast : kVXPolyContourLast));
    }
    // The slot range is inclusive and also covers a closing arc's continuation. The extents are
    // filled in when RecomputeSummary next handles this chunk.
    VXChunkPolygon poly;
    poly.first = pos.slot;
    poly.last = pos.slot + int32_t(count) - 1;
    chunk->Polygons().push_back(poly);
    return pos;
}

// Equal texts are not merged, so each call gives a new index.
uint32_t CVXDataLayer::AddPartText(const QString& text)
{
    m_partTexts.push_back(text);
    return uint32_t(m_partTexts.size() - 1);
}

// An unknown index gives an empty text. It is static so that a reference to it can be returned.
const QString& CVXDataLayer::GetPartText(uint32_t index) const
{
    static const QString empty;
    return index < m_partTexts.size() ? m_partTexts[index] : empty;
}

// Takes back appends by cutting the tails of the two lists; a count larger than the present one is
// ignored. The point and line records are not touched here.
void CVXDataLayer::RestoreAppendState(size_t partTexts, size_t runs, bool hasClear)
{
    if (partTexts < m_partTexts.size())
        m_partTexts.resize(partTexts);
    if (runs < m_runs.size())
        m_runs.resize(runs);
    m_hasClear = hasClear;
    ChangeVersion();
}

namespace {
template <class Obj>
bool HasObjectsIn(const VXChunkList<Obj>& list, unsigned require, unsigned exclude, bool includeHidden,
                  const CVXToolList* tools)
{
    // An object passes when it has none of the exclude bits and at least one of the require bits;
    // require = 0 asks for nothing. The search ends at the first object that passes.
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        const auto* chunk = list.GetChunk(c);
        for (int32_t s = 0; s < chunk->GetCount(); ++s) {
            const Obj& o = (*chunk)[s];
            if (o.IsMarkerSlot())
                continue;
            const unsigned code = o.GetEditCode();
            if ((exclude & code) || (require && !(require & code)))
                continue;
            // Hidden tools matter only when a tool list is set. A tool number past the end of the
            // table counts as visible.
            if (!includeHidden && tools) {
                const auto& sum = tools->GetSummaries();
                const int t = o.GetToolNumber();
                if (t < int(sum.size()) && sum[size_t(t)].hidden)
                    continue;
            }
            return true;
        }
    }
    return false;
}

template <class Obj>
int64_t CountObjects(const VXChunkList<Obj>& list)
{
    // Counts objects, not slots. The edit codes are not looked at, so records that are deleted but
    // still stored for undo are included.
    int64_t n = 0;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        const auto* chunk = list.GetChunk(c);
        for (int32_t s = 0; s < chunk->GetCount(); ++s)
            if (!(*chunk)[s].IsMarkerSlot())
                ++n;
    }
    return n;
}
} // namespace

bool CVXDataLayer::HasPoints(unsigned require, unsigned exclude, bool includeHidden) const
{
    return HasObjectsIn(m_points, require, exclude, includeHidden, GetToolList());
}

bool CVXDataLayer::HasLines(unsigned require, unsigned exclude, bool includeHidden) const
{
    return HasObjectsIn(m_lines, require, exclude, includeHidden, GetToolList());
}

int64_t CVXDataLayer::CountPoints() const { return CountObjects(m_points); }
int64_t CVXDataLayer::CountLines() const { return CountObjects(m_lines); }

// Returns null when the layer already has kVXMaxPlacements. The layer owns the placement, so the
// returned pointer is good only until it is removed or the placements are replaced.
CVXStepAndRepeatInfo* CVXDataLayer::AddStepAndRepeat(CVXPoint offset, int code)
{
    if (GetStepAndRepeatCount() >= kVXMaxPlacements)
        return nullptr;
    auto p = std::make_unique<CVXStepAndRepeatInfo>(this);
    p->m_matrix = CVXOrthoTransformMatrix(code);
    p->m_offset = {ClampCoord(offset.x), ClampCoord(offset.y)};
    p->UpdateText();
    m_placements.push_back(std::move(p));
    ChangeVersion();
    return m_placements.back().get();
}

bool CVXDataLayer::RemoveStepAndRepeat(int i)
{
    if (i <= 0 || i >= GetStepAndRepeatCount())
        return false;
    m_placements.erase(m_placements.begin() + i);
    ChangeVersion();
    return true;
}

// With no list or an unknown tool both sizes are zero, so the object still counts with its bare
// centre line.
void CVXDataLayer::ToolHalfSize(int tool, int32_t* hw, int32_t* hh) const
{
    *hw = *hh = 0;
    const CVXToolList* list = GetToolList();
    if (!list)
        return;
    const auto& sum = list->GetSummaries();
    if (tool >= 0 && tool < int(sum.size())) {
        *hw = sum[size_t(tool)].halfWidth;
        *hh = sum[size_t(tool)].halfHeight;
    }
}

// Rebuilds the summary of one chunk; kind 0 is points, otherwise lines. It keeps two boxes, one
// over every stored object and one without the deleted and superseded ones, plus the union of edit
// codes and the range of net codes.
void CVXDataLayer::RecomputeSummary(int kind, int32_t c)
{
    // The tool sizes are looked up once per chunk, not once per record.
    const CVXToolList* list = GetToolList();
    const VXToolSummary* tools = list ? list->GetSummaries().data() : nullptr;
    const size_t toolCount = list ? list->GetSummaries().size() : 0;
    const auto halfSize = [&](int tool, int32_t* hw, int32_t* hh) {
        if (tool >= 0 && size_t(tool) < toolCount) {
            *hw = tools[tool].halfWidth;
            *hh = tools[tool].halfHeight;
        } else {
            *hw = *hh = 0;
        }
    };
    Box64 ext, live;
    unsigned editUnion = 0;
    int32_t netMin = 0, netMax = 0;
    // Net code 0 means no net and is left out, which frees netMin == 0 to mean that none was seen
    // yet. The codes 0, 7, 3 give the range 3 to 7.
    const auto noteNet = [&](int net) {
        if (net == 0)
            return;
        if (netMin == 0 || net < netMin)
            netMin = net;
        if (net > netMax)
            netMax = net;
    };
    const auto store = [&](VXChunkSummary& sum) {
        sum.extents = ext.Rect();
        sum.liveExtents = live.Rect();
        sum.editUnion = editUnion;
        sum.netMin = netMin;
        sum.netMax = netMax;
        sum.dirty = false;
    };
    if (kind == 0) {
        auto* chunk = m_points.GetChunk(c);
        for (int32_t s = 0; s < chunk->GetCount(); ++s) {
            const CVXPointObj& o = (*chunk)[s];
            if (o.IsMarkerSlot())
                continue;
            int32_t hw, hh;
            halfSize(o.GetToolNumber(), &hw, &hh);
            // The lowest orientation bit stands for a shape on its side, so width and height
            // change places.
            if (o.GetOrientFlags() & 1)
                std::swap(hw, hh);
            // For free rotation the half diagonal is used in both directions, which covers the
            // shape at any angle without working out the exact box. Half sizes of 30 and 40 give
            // 50 and 50.
            if (o.GetRotationMilliDegrees() != 0) {
                const int64_t d = std::llround(std::ceil(std::hypot(double(hw), double(hh))));
                hw = hh = int32_t(std::min<int64_t>(d, kVXCoordLimit));
            }
            ext.Add(int64_t(o.x0) - hw, int64_t(o.y) - hh, int64_t(o.x0) + hw, int64_t(o.y) + hh);
            if (!(o.GetEditCode() & kGone))
                live.Add(int64_t(o.x0) - hw, int64_t(o.y) - hh, int64_t(o.x0) + hw, int64_t(o.y) + hh);
            editUnion |= o.GetEditCode();
            noteNet(o.GetNetCode());
        }
        store(m_points.Summary(c));
        chunk->UpdateCells();
        return;
    }
    auto* chunk = m_lines.GetChunk(c);
    const int32_t count = chunk->GetCount();
    for (int32_t s = 0; s < count; ++s) {
        const CVXLineObj& o = (*chunk)[s];
        if (o.IsMarkerSlot())
            continue;
        int32_t hw, hh;
        halfSize(o.GetToolNumber(), &hw, &hh);
        // Each object's box is worked out once and then goes into both totals. It stays empty for
        // an arc head in the chunk's last slot, and Add ignores an empty box.
        Box64 one;
        if (o.IsArcHead()) {
            if (s + 1 < count)
                IncludeArc(one, o, (*chunk)[s + 1], hw, hh);
        } else if (o.IsTestPoint()) {
            // For a test point x1 holds the y coordinate.
            one.Add(int64_t(o.x0) - hw, int64_t(o.x1) - hh, int64_t(o.x0) + hw, int64_t(o.x1) + hh);
        } else {
            one.Add(int64_t(std::min(o.x0, o.x1)) - hw, int64_t(std::min(o.y0, o.y1)) - hh,
                    int64_t(std::max(o.x0, o.x1)) + hw, int64_t(std::max(o.y0, o.y1)) + hh);
        }
        ext.Add(one);
        if (!(o.GetEditCode() & kGone))
            live.Add(one);
        editUnion |= o.GetEditCode();
        noteNet(o.GetNetCode());
    }
    store(m_lines.Summary(c));
    // Polygon extents for box filters that must yield whole polygons.
    for (VXChunkPolygon& p : chunk->Polygons()) {
        // Edit codes are not looked at here, so the box covers the deleted edges too as long as
        // they are stored.
        Box64 pe;
        for (int32_t s = p.first; s <= p.last && s < count; ++s) {
            const CVXLineObj& o = (*chunk)[s];
            if (o.IsMarkerSlot())
                continue;
            int32_t hw, hh;
            halfSize(o.GetToolNumber(), &hw, &hh);
            if (o.IsArcHead() && s + 1 <= p.last)
                IncludeArc(pe, o, (*chunk)[s + 1], hw, hh);
            else
                pe.Add(int64_t(std::min(o.x0, o.x1)) - hw, int64_t(std::min(o.y0, o.y1)) - hh,
                       int64_t(std::max(o.x0, o.x1)) + hw, int64_t(std::max(o.y0, o.y1)) + hh);
        }
        p.extents = pe.Rect();
    }
    chunk->UpdateCells();
}

namespace {
template <class Obj>
void RebuildGroups(VXChunkList<Obj>& list)
{
    const int32_t n = list.GetChunkCount();
    // The first chunk of each group carries the totals for the whole group, and groupNext leads to
    // the next group's first chunk, so a search can pass over a group that cannot match. With
    // group size G and 2G + 1 chunks, the heads are 0, G and 2G, and their links are G, 2G and -1.
    for (int32_t g = 0; g < n; g += kVXChunkGroup) {
        VXChunkSummary& head = list.Summary(g);
        head.groupExtents = CVXRect::Empty();
        head.groupEditUnion = 0;
        head.groupNetMin = 0;
        head.groupNetMax = 0;
        const int32_t end = std::min(g + kVXChunkGroup, n);
        for (int32_t c = g; c < end; ++c) {
            const VXChunkSummary& s = list.Summary(c);
            if (!s.extents.IsEmpty())
                head.groupExtents.Include(s.extents);
            head.groupEditUnion |= s.editUnion;
            // Zero means that the chunk has no nets, so it must not win as a minimum. The maximum
            // needs no such test.
            if (s.netMin != 0 && (head.groupNetMin == 0 || s.netMin < head.groupNetMin))
                head.groupNetMin = s.netMin;
            head.groupNetMax = std::max(head.groupNetMax, s.netMax);
        }
        head.groupNext = end < n ? end : -1;
    }
}
} // namespace

// Here kind 0 is points, 1 is lines and 2 is both. The work is put off until someone asks, and
// then only dirty chunks are recomputed.
void CVXDataLayer::UpdateExtents(int kind, unsigned)
{
    // A changed tool changes the extents of every object drawn with it.
    const CVXToolList* list = GetToolList();
    const uint32_t version = list ? list->GetSummaryVersion() : 0;
    // This has to come before the tree tests below, because a list whose tree still counts as
    // valid is skipped. A different list and a new version of the same list are both noticed.
    if (list != m_extentsList || version != m_extentsListVersion) {
        for (int32_t c = 0; c < m_points.GetChunkCount(); ++c)
            m_points.MarkDirty(c);
        for (int32_t c = 0; c < m_lines.GetChunkCount(); ++c)
            m_lines.MarkDirty(c);
        m_extentsList = list;
        m_extentsListVersion = version;
    }
    if (kind == 0 || kind == 2) {
        if (!m_points.IsTreeValid()) {
            for (int32_t c = 0; c < m_points.GetChunkCount(); ++c)
                if (m_points.Summary(c).dirty)
                    RecomputeSummary(0, c);
            // The groups are rebuilt in full even for one dirty chunk. They must follow the chunk
            // summaries, since they are put together from them.
            RebuildGroups(m_points);
            m_points.SetTreeValid();
        }
    }
    if (kind == 1 || kind == 2) {
        if (!m_lines.IsTreeValid()) {
            for (int32_t c = 0; c < m_lines.GetChunkCount(); ++c)
                if (m_lines.Summary(c).dirty)
                    RecomputeSummary(1, c);
            RebuildGroups(m_lines);
            m_lines.SetTreeValid();
        }
    }
}

// Const to the caller, but it refreshes the cached summaries first and takes no lock of its own,
// so it is not a pure read after a change. It uses the live boxes, so deleted and superseded
// objects do not enlarge the layer.
CVXRect CVXDataLayer::GetExtents() const
{
    auto* self = const_cast<CVXDataLayer*>(this);
    self->UpdateExtents(2);
    CVXRect r = CVXRect::Empty();
    for (int32_t c = 0; c < m_points.GetChunkCount(); ++c)
        if (!m_points.Summary(c).liveExtents.IsEmpty())
            r.Include(m_points.Summary(c).liveExtents);
    for (int32_t c = 0; c < m_lines.GetChunkCount(); ++c)
        if (!m_lines.Summary(c).liveExtents.IsEmpty())
            r.Include(m_lines.Summary(c).liveExtents);
    return r;
}

// Filters placements by their own edit codes, with the same meaning of require and exclude as in
// HasObjectsIn. The rectangle is written even when nothing matched; the return value tells whether
// it holds anything.
bool CVXDataLayer::GetStepAndRepeatExtents(CVXRect* out, unsigned require, unsigned exclude) const
{
    CVXRect r = CVXRect::Empty();
    for (const auto& p : m_placements) {
        const unsigned f = p->GetEditCode();
        if ((exclude & f) || (require && !(require & f)))
            continue;
        const CVXRect e = p->GetExtents();
        if (!e.IsEmpty())
            r.Include(e);
    }
    if (out)
        *out = r;
    return !r.IsEmpty();
}

// The callback is held back while the job is busy, so the changes of a long operation are not
// reported one by one.
void CVXDataLayer::OnObjectChanged(CVXDrawRef& ref)
{
    if (m_job && m_job->GetBusyCount() == 0 && m_job->GetFunctionPtrs().objectChanged)
        m_job->GetFunctionPtrs().objectChanged(ref);
}

void CVXDataLayer::NoteRecordChanged(int kind, int32_t chunk, unsigned oldEditCode)
{
    // A record with no edit bits would leave no trace in the mask, so a code of 0 is noted as all
    // bits.
    const unsigned bits = oldEditCode == 0 ? kVXEditCodeMask : oldEditCode;
    if (kind == 0) {
        m_changedPoints |= bits;
        if (chunk >= 0 && chunk < m_points.GetChunkCount())
            m_points.MarkDirty(chunk);
    } else {
        m_changedLines |= bits;
        if (chunk >= 0 && chunk < m_lines.GetChunkCount())
            m_lines.MarkDirty(chunk);
    }
    m_modified = true;
    ++m_changeCount;
    if (m_job)
        m_job->ChangeVersion();
}

// The common end of most changes: it marks the layer modified, raises its counter and passes the
// change on to the job. With changed false it does nothing.
void CVXDataLayer::ChangeVersion(bool changed)
{
    if (!changed)
        return;
    m_modified = true;
    ++m_changeCount;
    if (m_job) {
        m_job->ChangeVersion();
        m_job->NoteDataLayerChanged(m_slot);
    }
}

namespace {
unsigned ApplyOp(int op, unsigned code, unsigned bits)
{
    // Operation 0 sets the bits, 1 flips them and anything else clears them. Clearing the mark
    // also clears the marks on the start and the end, so no part of the object stays marked.
    switch (op) {
    case 0: code |= bits; break;
    case 1: code ^= bits; break;
    default:
        code &= ~bits;
        if (bits & kVXEditMarked)
            code &= ~(kVXEditStartMarked | kVXEditEndMarked);
        break;
    }
    return code & kVXEditCodeMask;
}

// Records whose code stays the same are not written, and a chunk without a change stays clean.
// markedDelta gains one for each record that becomes marked and loses one for each that stops:
// flipping the mark on 3 marked and 5 unmarked records gives +2.
template <class Obj>
void ChangeCodes(VXChunkList<Obj>& list, int op, unsigned bits, unsigned require, int64_t* markedDelta)
{
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        auto* chunk = list.GetChunk(c);
        bool touched = false;
        for (int32_t s = 0; s < chunk->GetCount(); ++s) {
            Obj& o = (*chunk)[s];
            if (o.IsMarkerSlot())
                continue;
            const unsigned code = o.GetEditCode();
            if (require && !(require & code))
                continue;
            const unsigned now = ApplyOp(op, code, bits);
            if (now != code) {
                *markedDelta += int((now & kVXEditMarked) != 0) - int((code & kVXEditMarked) != 0);
                o.SetEditCodeRaw(now);
                touched = true;
            }
        }
        if (touched)
            list.MarkDirty(c);
    }
}
} // namespace

// The numbering of kind differs from UpdateExtents: here 0 is both lists, 1 is points and 2 is
// lines. The version changes even when no record did.
void CVXDataLayer::ChangeEditCodes(int op, unsigned bits, unsigned require, int kind)
{
    int64_t dp = 0, dl = 0;
    if (kind == 0 || kind == 1)
        ChangeCodes(m_points, op, bits, require, &dp);
    if (kind == 0 || kind == 2)
        ChangeCodes(m_lines, op, bits, require, &dl);
    m_changedPoints |= bits;
    m_changedLines |= bits;
    ChangeVersion();
    // The job keeps running totals of marked objects, 0 for points and 1 for lines. They are moved
    // by the difference so that no recount is needed.
    if (m_job) {
        m_job->AdjustMarkedCount(0, dp);
        m_job->AdjustMarkedCount(1, dl);
    }
}

// The map is indexed by the old tool number and gives the new one. Each record is looked up once,
// so {0, 2, 1} exchanges tools 1 and 2. Tools past the end of the map, or with an entry above
// kVXMaxToolNumber, keep their number.
void CVXDataLayer::MapToolUse(const std::vector<uint32_t>& map, int, int, int)
{
    const auto remap = [&map](auto& list) {
        for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
            auto* chunk = list.GetChunk(c);
            for (int32_t s = 0; s < chunk->GetCount(); ++s) {
                auto& o = (*chunk)[s];
                if (o.IsMarkerSlot())
                    continue;
                const int t = o.GetToolNumber();
                if (t < int(map.size()) && map[size_t(t)] <= uint32_t(kVXMaxToolNumber))
                    o.SetToolNumberRaw(int(map[size_t(t)]));
            }
            list.MarkDirty(c);
        }
    };
    remap(m_points);
    remap(m_lines);
    ChangeVersion();
}

// Counts from the records themselves, unlike the running totals that ChangeEditCodes adjusts.
// Marked records are counted even when they are also deleted.
void CVXDataLayer::RecountMarked(int64_t* points, int64_t* lines) const
{
    const auto count = [](const auto& list) {
        int64_t n = 0;
        for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
            const auto* chunk = list.GetChunk(c);
            for (int32_t s = 0; s < chunk->GetCount(); ++s) {
                const auto& o = (*chunk)[s];
                if (!o.IsMarkerSlot() && (o.GetEditCode() & kVXEditMarked))
                    ++n;
            }
        }
        return n;
    };
    *points = count(m_points);
    *lines = count(m_lines);
}

// Settings, placements and results are copied in any case, the objects only on request. The source
// must be another layer, since this one's placements are cleared before the source's are read.
void CVXDataLayer::Copy(const CVXDataLayer& other, int withObjects, int)
{
    m_name = other.m_name;
    m_import = other.m_import;
    m_import.importMark = false;
    m_viewState = other.m_viewState;
    m_polarity = other.m_polarity;
    m_pointColor = other.m_pointColor;
    m_lineColor = other.m_lineColor;
    m_toolList = other.m_toolList;
    m_membership = other.m_membership;
    m_placements.clear();
    for (const auto& p : other.m_placements) {
        // New placements are made because each one points back to its layer; a plain copy would
        // still point to the source.
        auto c = std::make_unique<CVXStepAndRepeatInfo>(this);
        c->m_offset = p->m_offset;
        c->m_matrix = p->m_matrix;
        c->m_flags = p->m_flags;
        c->UpdateText();
        m_placements.push_back(std::move(c));
    }
    m_results = other.m_results ? other.m_results->Clone() : nullptr;
    // Objects, part texts and polarity runs go together: runs are counted in slots and texts are
    // found by index, so one without the others would not fit. Without objects, this layer keeps
    // its own set of all of them.
    if (withObjects) {
        m_points.Clear();
        m_lines.Clear();
        for (int32_t c = 0; c < other.m_points.GetChunkCount(); ++c) {
            const auto* ch = other.m_points.GetChunk(c);
            m_points.AppendChunkCopy(*ch);
        }
        for (int32_t c = 0; c < other.m_lines.GetChunkCount(); ++c) {
            const auto* ch = other.m_lines.GetChunk(c);
            m_lines.AppendChunkCopy(*ch);
        }
        m_partTexts = other.m_partTexts;
        m_runs = other.m_runs;
        m_hasClear = other.m_hasClear;
    }
    ChangeVersion();
}

// Returns the slot to its blank state while the layer object stays in use. The journal belongs to
// the job, so this drops the undo steps of the other layers as well.
void CVXDataLayer::DeleteContents()
{
    // Undo would write old records into a blanked slot.
    if (m_job)
        m_job->GetUndoJournal().Clear();
    m_name.clear();
    m_import = {};
    m_results.reset();
    m_viewState = kVXViewEditable;
    m_polarity = kVXPolarityPositive;
    m_pointColor = 0;
    m_lineColor = 0;
    m_toolList = -1;
    m_membership.reset();
    m_points.Clear();
    m_lines.Clear();
    m_partTexts.clear();
    m_placements.clear();
    // Puts the original placement back, as the constructor does.
    m_placements.push_back(std::make_unique<CVXStepAndRepeatInfo>(this));
    m_runs.clear();
    m_hasClear = false;
    m_changedPoints = m_changedLines = 0;
    explorerShown = explorerSelected = 0;
    ChangeVersion();
}

namespace {
// The new ordinal of each run start: the surviving slots before it.
template <class Obj>
std::vector<int64_t> SurvivorsBefore(const VXChunkList<Obj>& list, const std::vector<int64_t>& starts,
                                     const std::function<bool(const Obj&)>& survives)
{
    std::vector<int64_t> out(starts.size(), 0);
    int64_t ordinal = 0, kept = 0;
    size_t next = 0;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        const auto& chunk = *list.GetChunk(c);
        for (int32_t s = 0; s < chunk.GetCount(); ++s, ++ordinal) {
            // Tested before the slot is counted, so a start maps to the survivors ahead of it.
            // With slots kept, purged, kept, kept, the starts {0, 3} become {0, 2}. It is a loop
            // because several runs can begin at the same ordinal, and the starts must ascend.
            while (next < starts.size() && starts[next] <= ordinal)
                out[next++] = kept;
            if (survives(chunk[s]))
                ++kept;
        }
    }
    // Runs that begin at the end of the list, with no slot of this kind yet, get the total.
    while (next < starts.size())
        out[next++] = kept;
    return out;
}
} // namespace

// Drops purged slots from both lists and moves the starts of the polarity runs to match. Deleted
// and superseded records stay, since undo needs them. Records change chunk and slot, so positions
// taken earlier no longer fit.
void CVXDataLayer::Compact()
{
    std::vector<int64_t> pointStarts, lineStarts;
    for (const VXPolarityRun& r : m_runs) {
        pointStarts.push_back(r.pointStart);
        lineStarts.push_back(r.lineStart);
    }
    const auto points = SurvivorsBefore<CVXPointObj>(m_points, pointStarts, [](const CVXPointObj& o) { return !o.IsPurged(); });

    // Points: every surviving record, in order.
    VXChunkList<CVXPointObj> freshPoints;
    std::vector<CVXPointObj> keepPoints;
    for (int32_t c = 0; c < m_points.GetChunkCount(); ++c) {
        const auto& ch = *m_points.GetChunk(c);
        for (int32_t s = 0; s < ch.GetCount(); ++s)
            if (!ch[s].IsPurged())
                keepPoints.push_back(ch[s]);
    }
    for (size_t i = 0; i < keepPoints.size(); i += size_t(kVXChunkSlots))
        freshPoints.AppendChunkCopy(keepPoints.data() + i, int32_t(std::min<size_t>(kVXChunkSlots, keepPoints.size() - i)));

    // Lines: arcs move as pairs and polygons as wholes; a polygon that lost edges gets its marks
    // on its surviving ones.
    VXChunkList<CVXLineObj> freshLines;
    std::vector<int64_t> lineKept(lineStarts.size(), 0);
    int64_t ordinal = 0, kept = 0;
    size_t nextRun = 0;
    // The same mapping as SurvivorsBefore, done during the walk because this loop also drops
    // orphaned continuations, which a test of single records for being purged would miss.
    const auto noteRuns = [&](int64_t upTo) {
        while (nextRun < lineStarts.size() && lineStarts[nextRun] <= upTo)
            lineKept[nextRun++] = kept;
    };
    for (int32_t c = 0; c < m_lines.GetChunkCount(); ++c) {
        const auto& ch = *m_lines.GetChunk(c);
        int32_t s = 0;
        while (s < ch.GetCount()) {
            const CVXLineObj& o = ch[s];
            noteRuns(ordinal);
            if (o.IsPurged()) {
                ++s;
                ++ordinal;
                continue;
            }
            if (o.x0 == kVXMarkerArcContinuation) { // an orphan: its head was purged
                ++s;
                ++ordinal;
                continue;
            }
            if (o.GetPolygonMarks() & kVXPolyFirst) {
                int32_t end = s;
                // Marker slots are passed over, as only heads carry marks. Without a last mark the
                // polygon is taken to run to the end of the chunk, and the line below brings the
                // index back into range.
                while (end < ch.GetCount() && (ch[end].IsMarkerSlot() || !(ch[end].GetPolygonMarks() & kVXPolyLast)))
                    ++end;
                end = std::min(end, ch.GetCount() - 1);
                std::vector<CVXLineObj> edges;
                std::vector<int> contourStarts;
                bool newContour = true;
                for (int32_t k = s; k <= end; ++k) {
                    // kept grows only once the polygon is stored, so a run start that falls inside
                    // its old slots maps to where the new polygon begins.
                    noteRuns(ordinal + (k - s));
                    const CVXLineObj& e = ch[k];
                    if (e.IsPurged() || e.x0 == kVXMarkerArcContinuation)
                        continue;
                    const unsigned m = e.GetPolygonMarks();
                    // A contour begins at a first mark or after a last mark, so one of the two is
                    // enough when the other edge was purged. With contours 0 to 3 and 4 to 7 and
                    // edge 4 gone, the mark on edge 3 makes edge 5 the start, at index 4 of the
                    // new list.
                    if ((m & kVXPolyContourFirst) && !edges.empty())
                        newContour = true;
                    if (newContour && !edges.empty())
                        contourStarts.push_back(int(edges.size()));
                    newContour = false;
                    edges.push_back(e);
                    // The continuation is copied along with its head. The loop skips it when it
                    // gets there, so it goes in once.
                    if (e.IsArcHead() && k + 1 <= end)
                        edges.push_back(ch[k + 1]);
                    if (m & kVXPolyContourLast)
                        newContour = true;
                }
                ordinal += end - s + 1;
                if (!edges.empty()) {
                    // Marks as a fresh polygon of those contours.
                    for (CVXLineObj& e : edges)
                        if (e.x0 != kVXMarkerArcContinuation)
                            e.SetPolygonMarks(0);
                    std::vector<int> heads;
                    for (size_t k = 0; k < edges.size(); ++k)
                        if (edges[k].x0 != kVXMarkerArcContinuation)
                            heads.push_back(int(k));
                    std::vector<int> starts{0};
                    starts.insert(starts.end(), contourStarts.begin(), contourStarts.end());
                    for (size_t k = 0; k < starts.size(); ++k) {
                        const int first = starts[k];
                        const int stop = k + 1 < starts.size() ? starts[k + 1] : int(edges.size());
                        // Ends up as the last head inside the contour, so a closing arc is marked
                        // on its head and not on its continuation.
                        int last = first;
                        for (int h : heads)
                            if (h >= first && h < stop)
                                last = h;
                        edges[size_t(first)].SetPolygonMarks(edges[size_t(first)].GetPolygonMarks() |
                                                             (k == 0 ? kVXPolyFirst : kVXPolyContourFirst));
                        edges[size_t(last)].SetPolygonMarks(edges[size_t(last)].GetPolygonMarks() |
                                                            (k + 1 == starts.size() ? kVXPolyLast : kVXPolyContourLast));
                    }
                    // Stored with one call, because the polygon's entry belongs to a single chunk
                    // and holds slot numbers within it.
                    const auto [nc, ns] = freshLines.Append(edges.data(), int32_t(edges.size()));
                    VXChunkPolygon poly;
                    poly.first = ns;
                    poly.last = ns + int32_t(edges.size()) - 1;
                    freshLines.GetChunk(nc)->Polygons().push_back(poly);
                    kept += int64_t(edges.size());
                }
                s = end + 1;
                continue;
            }
            const int32_t n = o.IsArcHead() && s + 1 < ch.GetCount() ? 2 : 1;
            freshLines.Append(&ch[s], n);
            kept += n;
            if (n == 2)
                noteRuns(ordinal + 1);
            s += n;
            ordinal += n;
        }
    }
    // Run starts that were not reached lie at the end of the old list and get the final count.
    noteRuns(INT64_MAX);

    m_points = std::move(freshPoints);
    m_lines = std::move(freshLines);
    for (size_t r = 0; r < m_runs.size(); ++r) {
        m_runs[r].pointStart = points[r];
        m_runs[r].lineStart = lineKept[r];
    }
    // With a tool list set, the next UpdateExtents sees a different list and marks every chunk
    // dirty.
    m_extentsList = nullptr;
    ChangeVersion();
}

namespace {

// Line records that have to stay together and in order while sorting: a polygon, an arc pair, a
// chain of joined traces or a single record.
struct LineUnit {
    size_t run = 0;
    std::vector<CVXLineObj> records;
    bool polygon = false;
    uint64_t key = 0;
};
} // namespace

// Orders objects along a Hilbert curve so that neighbours on the board tend to be neighbours in
// memory. Sorting stays within each polarity run, which keeps what is drawn before and after a
// clear object. Compact runs first, so a layer with empty extents is still compacted.
void CVXDataLayer::SortSpatially()
{
    Compact();
    const CVXRect box = GetExtents();
    if (box.IsEmpty())
        return;
    const VXHilbertMapper hilbert(box);
    // The leading 0 stands for the objects before the first polarity change, so index k + 1 here
    // belongs to m_runs[k].
    std::vector<int64_t> pointStarts{0}, lineStarts{0};
    for (const VXPolarityRun& r : m_runs) {
        pointStarts.push_back(r.pointStart);
        lineStarts.push_back(r.lineStart);
    }
    // Ordinals only ascend, so each list keeps a cursor into its run starts.
    size_t pointRun = 0, lineRun = 0;
    // Moves on to the last start that is not past the ordinal. With starts {0, 10, 10, 25},
    // ordinal 10 gives 2, passing over the empty run between the equal starts.
    const auto advance = [](const std::vector<int64_t>& starts, size_t& k, int64_t ordinal) {
        while (k + 1 < starts.size() && starts[k + 1] <= ordinal)
            ++k;
        return k;
    };

    // Points: by run, then by key; stable so equal keys keep their order.
    std::vector<std::tuple<size_t, uint64_t, CVXPointObj>> points;
    int64_t ordinal = 0;
    for (int32_t c = 0; c < m_points.GetChunkCount(); ++c) {
        const auto& ch = *m_points.GetChunk(c);
        for (int32_t s = 0; s < ch.GetCount(); ++s, ++ordinal)
            points.emplace_back(advance(pointStarts, pointRun, ordinal), hilbert.Key(ch[s].x0, ch[s].y), ch[s]);
    }
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) {
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<1>(a) < std::get<1>(b);
    });
    VXChunkList<CVXPointObj> freshPoints;
    std::vector<CVXPointObj> block;
    for (const auto& p : points) {
        block.push_back(std::get<2>(p));
        if (int(block.size()) == kVXChunkSlots) {
            freshPoints.AppendChunkCopy(block.data(), int32_t(block.size()));
            block.clear();
        }
    }
    if (!block.empty())
        freshPoints.AppendChunkCopy(block.data(), int32_t(block.size()));

    // Lines as units.
    std::vector<LineUnit> units;
    ordinal = 0;
    for (int32_t c = 0; c < m_lines.GetChunkCount(); ++c) {
        const auto& ch = *m_lines.GetChunk(c);
        int32_t s = 0;
        while (s < ch.GetCount()) {
            LineUnit u;
            u.run = advance(lineStarts, lineRun, ordinal);
            const CVXLineObj& o = ch[s];
            int32_t n = 1;
            if (o.GetPolygonMarks() & kVXPolyFirst) {
                int32_t end = s;
                while (end < ch.GetCount() && (ch[end].IsMarkerSlot() || !(ch[end].GetPolygonMarks() & kVXPolyLast)))
                    ++end;
                n = std::min(end, ch.GetCount() - 1) - s + 1;
                u.polygon = true;
            } else if (o.IsArcHead() && s + 1 < ch.GetCount()) {
                n = 2;
            } else if (!o.IsArcOrTestPoint()) {
                // A chain of traces joined end to start, within one run.
                const size_t nextRunStart =
                    u.run + 1 < lineStarts.size() ? size_t(lineStarts[u.run + 1]) : SIZE_MAX;
                // A chain goes on while each trace starts exactly where the one before ended. It
                // stops at a polygon edge, at an arc, at the next run and at kVXChunkSlots
                // records, so that it still fits into one chunk.
                while (s + n < ch.GetCount() && n < kVXChunkSlots) {
                    const CVXLineObj& next = ch[s + n];
                    const CVXLineObj& prev = ch[s + n - 1];
                    if (next.IsMarkerSlot() || next.IsArcOrTestPoint() || next.GetPolygonMarks() != 0 ||
                        next.x0 != prev.x1 || next.y0 != prev.y1 || size_t(ordinal + n) >= nextRunStart)
                        break;
                    ++n;
                }
            }
            u.records.assign(&ch[s], &ch[s] + n);
            CVXRect ub = CVXRect::Empty();
            for (int32_t k = s; k < s + n; ++k) {
                // GetExtents above has brought the chunk summaries up to date, so a polygon's box
                // comes from the cache here.
                const CVXRect e = ObjectExtents(1, c, k);
                if (!e.IsEmpty())
                    ub.Include(e);
            }
            const CVXPoint centre = ub.IsEmpty() ? CVXPoint{o.x0, o.x0} : ub.CenterPoint();
            u.key = hilbert.Key(centre.x, centre.y);
            units.push_back(std::move(u));
            s += n;
            ordinal += n;
        }
    }
    // The run comes first, then the key. Stable, so units with equal keys keep their drawing
    // order.
    std::stable_sort(units.begin(), units.end(), [](const LineUnit& a, const LineUnit& b) {
        return a.run != b.run ? a.run < b.run : a.key < b.key;
    });
    VXChunkList<CVXLineObj> freshLines;
    for (const LineUnit& u : units) {
        const auto [c, s] = freshLines.Append(u.records.data(), int32_t(u.records.size()));
        if (u.polygon) {
            VXChunkPolygon poly;
            poly.first = s;
            poly.last = s + int32_t(u.records.size()) - 1;
            freshLines.GetChunk(c)->Polygons().push_back(poly);
        }
    }
    // The run starts need no update: every run holds as many records as before, only in another
    // order.
    m_points = std::move(freshPoints);
    m_lines = std::move(freshLines);
    m_extentsList = nullptr;
    ChangeVersion();
}

// Exchanges everything but the job, the slot number and the change counters, so both layers keep
// their place in the job.
void CVXDataLayer::SwapContents(CVXDataLayer& o)
{
    std::swap(m_name, o.m_name);
    std::swap(m_import, o.m_import);
    std::swap(m_results, o.m_results);
    std::swap(m_viewState, o.m_viewState);
    std::swap(m_polarity, o.m_polarity);
    std::swap(m_pointColor, o.m_pointColor);
    std::swap(m_lineColor, o.m_lineColor);
    std::swap(m_toolList, o.m_toolList);
    std::swap(m_membership, o.m_membership);
    std::swap(m_points, o.m_points);
    std::swap(m_lines, o.m_lines);
    std::swap(m_partTexts, o.m_partTexts);
    std::swap(m_placements, o.m_placements);
    std::swap(m_runs, o.m_runs);
    std::swap(m_hasClear, o.m_hasClear);
    std::swap(m_changedPoints, o.m_changedPoints);
    std::swap(m_changedLines, o.m_changedLines);
    std::swap(explorerShown, o.explorerShown);
    std::swap(explorerSelected, o.explorerSelected);
    // The placements came over with pointers to their former layer, so both sets are pointed at
    // their new owner.
    for (auto& p : m_placements)
        p->m_layer = this;
    for (auto& p : o.m_placements)
        p->m_layer = &o;
    ChangeVersion();
    o.ChangeVersion();
}

// The box of a single object, by the same rules as RecomputeSummary; a change to one has to be
// made in the other. An unknown chunk, a slot out of range or a marker slot outside a polygon
// gives an empty rectangle.
CVXRect CVXDataLayer::ObjectExtents(int kind, int32_t c, int32_t s) const
{
    CVXRect ext = CVXRect::Empty();
    int32_t hw, hh;
    if (kind == 0) {
        const auto* chunk = m_points.GetChunk(c);
        if (!chunk || s < 0 || s >= chunk->GetCount())
            return ext;
        const CVXPointObj& o = (*chunk)[s];
        ToolHalfSize(o.GetToolNumber(), &hw, &hh);
        if (o.GetOrientFlags() & 1)
            std::swap(hw, hh);
        if (o.GetRotationMilliDegrees() != 0) {
            const int64_t d = std::llround(std::ceil(std::hypot(double(hw), double(hh))));
            hw = hh = int32_t(std::min<int64_t>(d, kVXCoordLimit));
        }
        IncludeBox(ext, int64_t(o.x0) - hw, int64_t(o.y) - hh, int64_t(o.x0) + hw, int64_t(o.y) + hh);
        return ext;
    }
    const auto* chunk = m_lines.GetChunk(c);
    if (!chunk || s < 0 || s >= chunk->GetCount())
        return ext;
    for (const VXChunkPolygon& p : chunk->Polygons())
        if (s >= p.first && s <= p.last) {
            // Any slot of a polygon answers for the whole polygon. The stored box is good only
            // while the chunk is clean; otherwise it is gathered again from the edges without
            // touching the summary.
            if (!m_lines.Summary(c).dirty)
                return p.extents;
            for (int32_t k = p.first; k <= p.last; ++k)
                if (!(*chunk)[k].IsMarkerSlot()) {
                    const CVXRect e = [&] {
                        CVXRect r = CVXRect::Empty();
                        const CVXLineObj& o = (*chunk)[k];
                        int32_t w, h;
                        ToolHalfSize(o.GetToolNumber(), &w, &h);
                        if (o.IsArcHead() && k + 1 < chunk->GetCount())
                            IncludeArc(r, o, (*chunk)[k + 1], w, h);
                        else
                            IncludeBox(r, int64_t(std::min(o.x0, o.x1)) - w, int64_t(std::min(o.y0, o.y1)) - h,
                                       int64_t(std::max(o.x0, o.x1)) + w, int64_t(std::max(o.y0, o.y1)) + h);
                        return r;
                    }();
                    if (!e.IsEmpty())
                        ext.Include(e);
                }
            return ext;
        }
    const CVXLineObj& o = (*chunk)[s];
    if (o.IsMarkerSlot())
        return ext;
    ToolHalfSize(o.GetToolNumber(), &hw, &hh);
    if (o.IsArcHead()) {
        if (s + 1 < chunk->GetCount())
            IncludeArc(ext, o, (*chunk)[s + 1], hw, hh);
    } else if (o.IsTestPoint()) {
        IncludeBox(ext, int64_t(o.x0) - hw, int64_t(o.x1) - hh, int64_t(o.x0) + hw, int64_t(o.x1) + hh);
    } else {
        IncludeBox(ext, int64_t(std::min(o.x0, o.x1)) - hw, int64_t(std::min(o.y0, o.y1)) - hh,
                   int64_t(std::max(o.x0, o.x1)) + hw, int64_t(std::max(o.y0, o.y1)) + hh);
    }
    return ext;
}

// For callers that changed lines directly: every line chunk is marked dirty, to be recomputed at
// the next request. As in NoteRecordChanged, a code of 0 is noted as all bits. The change is
// counted on the layer only, without a notice to the job.
void CVXDataLayer::SetHasNewLineExtents(unsigned editCode)
{
    m_changedLines |= editCode == 0 ? kVXEditCodeMask : editCode;
    for (int32_t c = 0; c < m_lines.GetChunkCount(); ++c)
        m_lines.MarkDirty(c);
    m_modified = true;
    ++m_changeCount;
}
