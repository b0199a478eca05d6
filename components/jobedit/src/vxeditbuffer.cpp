// Copy, paste, delete and the array copy.

#include <map>

#include "editinsert.h"
#include "vxdb/vxtool.h"
#include "vxje/vxjobeditor.h"

using namespace vxje;

namespace {

// Tries the concrete classes in turn, because the copy must be of the tool's own class. A null
// tool fails the casts and gives null, as does a tool of another class.
std::unique_ptr<CVXTool> CloneTool(const CVXTool* tool)
{
    if (const auto* a = dynamic_cast<const CVXAperture*>(tool))
        return std::make_unique<CVXAperture>(*a);
    if (const auto* d = dynamic_cast<const CVXDrill*>(tool))
        return std::make_unique<CVXDrill>(*d);
    if (const auto* p = dynamic_cast<const CVXProbe*>(tool))
        return std::make_unique<CVXProbe>(*p);
    if (const auto* c = dynamic_cast<const CVXComponent*>(tool))
        return std::make_unique<CVXComponent>(*c);
    return nullptr;
}

// Moves a line record (a head or an arc's second slot) by (dx, dy); false out of range.
bool MoveLineRecord(CVXLineObj& o, int64_t dx, int64_t dy)
{
    // The sum is formed in 64 bits and tested before it is stored: 2,147,000,000 + 1,000,000 gives
    // 2,148,000,000, which no int32_t can hold. A failure part way leaves the earlier fields
    // moved, so the callers work on copies of the records.
    const auto move = [](int32_t& v, int64_t d) {
        const int64_t n = int64_t(v) + d;
        if (!FitsCoord(n))
            return false;
        v = int32_t(n);
        return true;
    };
    // An arc's second slot has the marker in x0, so its end x lives in w2: it is read out, moved,
    // and written back once the other fields have passed. Moving x0 would destroy the marker by
    // which the slot is recognised.
    if (o.x0 == kVXMarkerArcContinuation) {
        int32_t ex = o.ContXEnd();
        if (!move(ex, dx) || !move(o.y0, dy) || !move(o.x1, dx) || !move(o.y1, dy))
            return false;
        o.w2 = uint32_t(ex);
        return true;
    }
    // An arc head or test point has its x in x0 and its y in x1, so x1 moves by dy here; y0 and y1
    // are left as they are.
    if (o.IsArcOrTestPoint())
        return move(o.x0, dx) && move(o.x1, dy);
    return move(o.x0, dx) && move(o.y0, dy) && move(o.x1, dx) && move(o.y1, dy);
}

bool MovePointRecord(CVXPointObj& o, int64_t dx, int64_t dy)
{
    const int64_t x = int64_t(o.x0) + dx, y = int64_t(o.y) + dy;
    if (!FitsCoord(x) || !FitsCoord(y))
        return false;
    o.x0 = int32_t(x);
    o.y = int32_t(y);
    return true;
}

// The edit code an inserted object gets: marked or not, and changed by this edit.
template <class Obj>
void SetInsertedCode(Obj& o, bool mark)
{
    // Bits outside the two masks survive from the source. Clearing kGone makes the inserted object
    // live, and marking sets the start and end marks along with the main one.
    unsigned code = o.GetEditCode() & ~(kGone | kMarkBits);
    if (mark)
        code |= kMarkBits;
    o.SetEditCodeRaw(code | kVXEditChanged);
}

// Copies a tool on its first use in the buffered layer, so the buffer owns what it needs to find
// an equal tool later. Without a list or a copyable tool a null is stored under the number, and
// MapTools then keeps that number.
void Take(VXPasteLayer& pl, const CVXDataLayer& layer, int tool)
{
    if (pl.tools.count(tool))
        return;
    const CVXToolList* list = layer.GetToolList();
    std::unique_ptr<CVXTool> copy = list ? CloneTool(list->GetToolAt(tool)) : nullptr;
    pl.tools.emplace(tool, std::move(copy));
}

// The layer the buffered objects of pl go into; null when there is none.
CVXDataLayer* TargetLayer(CVXJob* job, const VXPasteLayer& pl)
{
    const auto fits = [&pl](const CVXDataLayer* layer) {
        return layer && !layer->IsBlank() && layer->GetViewState() == kVXViewEditable && layer->GetKind() == pl.layerKind;
    };
    if (CVXDataLayer* source = job->GetNthDataLayer(pl.layer); fits(source))
        return source;
    for (int n = 0; n <= job->GetLastUsedDataLayer(); ++n)
        if (fits(job->GetNthDataLayer(n)))
            return job->GetNthDataLayer(n);
    return nullptr;
}

// The number of a tool equal to `tool` in an aperture or drill list, added at its end when
// there is none; -1 when the list is full or of another kind.
int FindOrAddTool(EditScope& scope, CVXToolList* list, const CVXTool& tool)
{
    int index = -1;
    if (auto* aper = dynamic_cast<CVXAperList*>(list); aper && dynamic_cast<const CVXAperture*>(&tool)) {
        // The tool count is recorded before the search, since the search itself may append to the
        // list.
        scope.KeepTools(list);
        aper->FindOrAddToolAtEnd(static_cast<const CVXAperture&>(tool), &index);
    } else if (auto* rack = dynamic_cast<CVXDrillRack*>(list); rack && dynamic_cast<const CVXDrill*>(&tool)) {
        scope.KeepTools(list);
        rack->FindOrAddToolAtEnd(static_cast<const CVXDrill&>(tool), &index);
    }
    return index;
}

// Buffered tool numbers to the target list's: the same when it is the source list, else found
// or added by value (aperture and drill lists; other kinds keep their numbers).
std::map<int, int> MapTools(EditScope& scope, const VXPasteLayer& pl, CVXDataLayer* target)
{
    std::map<int, int> map;
    CVXToolList* list = target->GetToolList();
    for (const auto& [number, tool] : pl.tools) {
        int index = number;
        // A tool number has meaning within its own list. If buffered tool 12 equals tool 40 of
        // another target list, the map takes 12 to 40; a tool with no copy, or one that
        // FindOrAddTool answers with -1, keeps 12.
        if (list && target->GetToolListNum() != pl.toolList && tool)
            index = FindOrAddTool(scope, list, *tool);
        map[number] = index < 0 ? number : index;
    }
    return map;
}

} // namespace

namespace vxje {

bool FillBuffer(CVXJob* job, CVXPasteBuffer& buffer)
{
    buffer.Clear();
    CVXRect extents = CVXRect::Empty();
    if (job->GetEditMode() == 3) {
        for (CVXDataLayer* layer : EditableLayers(job))
            for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
                const CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
                // 0x2 is the bit DeleteMarked sets on a copy, so deleted copies are passed over.
                if (!(p->GetEditCode() & kVXEditMarked) || (p->GetEditCode() & 0x2))
                    continue;
                buffer.Copies().push_back({layer->GetLayerNum(), {p->GetXOffset(), p->GetYOffset()}, p->GetTransformMatrix()});
                extents.Include(p->GetExtents());
            }
    } else {
        for (CVXDataLayer* layer : EditableLayers(job)) {
            VXPasteLayer pl;
            pl.layer = layer->GetLayerNum();
            pl.layerKind = layer->GetKind();
            pl.toolList = layer->GetToolListNum();
            const CVXPoint off = OwnOffset(*layer);
            const auto& points = layer->Points();
            for (int32_t c = 0; c < points.GetChunkCount(); ++c) {
                if (!points.Summary(c).dirty && !(points.Summary(c).editUnion & kVXEditMarked))
                    continue;
                const auto& chunk = *points.GetChunk(c);
                for (int32_t s = 0; s < chunk.GetCount(); ++s) {
                    CVXPointObj o = chunk[s];
                    if (!IsMarked(o))
                        continue;
                    // ObjectExtents answers in layer coordinates; the offset takes both the box
                    // and the record to world coordinates, so the buffer can be inserted into a
                    // layer with another offset.
                    extents.Include(Offset(layer->ObjectExtents(0, c, s), off));
                    MovePointRecord(o, off.x, off.y);
                    if (o.GetIsPart()) {
                        // partText is an index into the layer's texts. It is replaced by an index
                        // into the buffer's own list, so the first part taken from a layer gets 0
                        // and the next 1; InsertFromBuffer looks the text up there and adds it to
                        // the target.
                        pl.partTexts.push_back(layer->GetPartText(o.partText));
                        o.partText = uint32_t(pl.partTexts.size() - 1);
                    }
                    Take(pl, *layer, o.GetToolNumber());
                    pl.points.push_back(o);
                }
            }
            const auto& lines = layer->Lines();
            for (int32_t c = 0; c < lines.GetChunkCount(); ++c) {
                if (!lines.Summary(c).dirty && !(lines.Summary(c).editUnion & kVXEditMarked))
                    continue;
                const auto& chunk = *lines.GetChunk(c);
                const auto& polygons = chunk.Polygons();
                size_t next = 0; // polygons are in slot order
                for (int32_t s = 0; s < chunk.GetCount(); ++s) {
                    while (next < polygons.size() && polygons[next].last < s)
                        ++next;
                    const CVXLineObj& o = chunk[s];
                    if (next < polygons.size() && s >= polygons[next].first) {
                        // A polygon goes whole, with its marks, when any of its edges is marked.
                        const VXChunkPolygon& p = polygons[next];
                        bool marked = false;
                        for (int32_t k = p.first; k <= p.last && k < chunk.GetCount(); ++k)
                            marked = marked || IsMarked(chunk[k]);
                        if (marked) {
                            extents.Include(Offset(layer->ObjectExtents(1, c, s), off));
                            for (int32_t k = p.first; k <= p.last && k < chunk.GetCount(); ++k) {
                                CVXLineObj e = chunk[k];
                                if (e.IsPurged())
                                    continue;
                                if (e.x0 != kVXMarkerArcContinuation)
                                    Take(pl, *layer, e.GetToolNumber());
                                MoveLineRecord(e, off.x, off.y);
                                pl.lines.push_back(e);
                            }
                        }
                        // The loop's own increment resumes after the polygon. An unmarked polygon
                        // is stepped over the same way, as none of its edges needs a further look.
                        s = p.last;
                        continue;
                    }
                    if (!IsMarked(o))
                        continue;
                    extents.Include(Offset(layer->ObjectExtents(1, c, s), off));
                    Take(pl, *layer, o.GetToolNumber());
                    CVXLineObj head = o;
                    MoveLineRecord(head, off.x, off.y);
                    pl.lines.push_back(head);
                    // The second slot fails IsMarked because it is a marker slot, so it has to be
                    // taken along with its head, directly behind it; InsertFromBuffer relies on
                    // that order.
                    if (o.IsArcHead() && s + 1 < chunk.GetCount()) {
                        CVXLineObj cont = chunk[s + 1];
                        MoveLineRecord(cont, off.x, off.y);
                        pl.lines.push_back(cont);
                        ++s;
                    }
                }
            }
            if (!pl.points.empty() || !pl.lines.empty())
                buffer.Layers().push_back(std::move(pl));
        }
    }
    if (buffer.IsEmpty())
        return false;
    buffer.SetExtents(extents);
    buffer.SetReferencePoint(extents.CenterPoint());
    return true;
}

// A -1 can come after earlier objects have gone in and the old marks have been cleared. Those
// changes are recorded in the scope, so letting it go without a commit takes them back. Objects
// without a target layer are counted and reported at the end, not treated as a failure, so 0 is a
// possible answer.
int64_t InsertFromBuffer(EditScope& scope, const CVXPasteBuffer& buffer, int64_t dx, int64_t dy, bool mark)
{
    CVXJob* job = scope.Job();
    // Has to come before the insertion; afterwards it would unmark the new data as well.
    if (mark)
        UnmarkAll(scope);
    int64_t inserted = 0, skipped = 0;
    std::set<int> countedLayers;
    for (const VXPasteCopy& copy : buffer.Copies()) {
        CVXDataLayer* layer = job->GetNthDataLayer(copy.layer);
        if (!layer || layer->IsBlank()) {
            ++skipped;
            continue;
        }
        const int64_t x = int64_t(copy.offset.x) + dx, y = int64_t(copy.offset.y) + dy;
        if (!FitsCoord(x) || !FitsCoord(y)) {
            RefuseRange(job);
            return -1;
        }
        // Recorded once per layer and before its first added copy, so the journal gets the count
        // from before the edit.
        if (countedLayers.insert(copy.layer).second)
            scope.Journal().RecordPlacementCount(layer);
        CVXStepAndRepeatInfo* added = layer->AddStepAndRepeat({int32_t(x), int32_t(y)}, copy.matrix.GetOrientation());
        if (!added) {
            Refuse(job, QStringLiteral("Layer %1 holds the most step-and-repeat copies a layer can hold.").arg(layer->GetStrShortText()));
            return -1;
        }
        added->SetEditCode(mark ? kVXEditMarked : 0);
        scope.Include(added->GetExtents());
        scope.NoteChange();
        ++inserted;
    }
    for (const VXPasteLayer& pl : buffer.Layers()) {
        CVXDataLayer* target = TargetLayer(job, pl);
        if (!target) {
            skipped += pl.ObjectCount();
            continue;
        }
        const std::map<int, int> tools = MapTools(scope, pl, target);
        const auto tool = [&tools](int t) {
            const auto it = tools.find(t);
            return it == tools.end() ? t : it->second;
        };
        const CVXPoint off = OwnOffset(*target);
        // The buffer holds world coordinates and the layer its own, so the target's offset is
        // taken off. With a buffered x of 5000, dx 1000 and a layer offset of 200 the record gets
        // 5800, which shows at 6000.
        const int64_t mx = dx - off.x, my = dy - off.y;
        if (!pl.points.empty())
            scope.KeepAppends(target, 0);
        for (CVXPointObj o : pl.points) {
            if (!MovePointRecord(o, mx, my)) {
                RefuseRange(job);
                return -1;
            }
            if (o.GetIsPart())
                o.partText = target->AddPartText(pl.partTexts.at(o.partText));
            o.SetToolNumberRaw(tool(o.GetToolNumber()));
            SetInsertedCode(o, mark);
            target->AppendPoint(o);
            ++inserted;
        }
        if (!pl.lines.empty())
            scope.KeepAppends(target, 1);
        // Moves a record into place; an object's head also gets its tool and edit code.
        const auto prepare = [&](CVXLineObj& o) {
            if (!MoveLineRecord(o, mx, my))
                return false;
            // An arc's second slot is just moved: its w2 holds the end x, and the tool and edit
            // code are set on the head.
            if (o.x0 != kVXMarkerArcContinuation) {
                o.SetToolNumberRaw(tool(o.GetToolNumber()));
                SetInsertedCode(o, mark);
            }
            return true;
        };
        const size_t count = pl.lines.size();
        for (size_t i = 0; i < count; ++i) {
            CVXLineObj o = pl.lines[i];
            if (!prepare(o)) {
                RefuseRange(job);
                return -1;
            }
            if (o.GetPolygonMarks() & kVXPolyFirst) {
                // A polygon runs to the head marked last (and that head's second slot, if an arc).
                std::vector<CVXLineObj> polygon{o};
                std::vector<int> contours;
                // done says that the head marked last has been met, arc that the latest head still
                // awaits its second slot. For a line, a second line and an arc head marked last,
                // the loop runs on past the arc head to fetch the second slot, then stops with
                // done set and arc clear.
                bool done = o.GetPolygonMarks() & kVXPolyLast;
                bool arc = o.IsArcHead();
                ++inserted;
                while (i + 1 < count && (!done || arc)) {
                    if (done && pl.lines[i + 1].x0 != kVXMarkerArcContinuation)
                        break;
                    CVXLineObj e = pl.lines[++i];
                    if (!prepare(e)) {
                        RefuseRange(job);
                        return -1;
                    }
                    const bool head = e.x0 != kVXMarkerArcContinuation;
                    if (head) {
                        // Notes the index this edge is about to get. With four straight edges in
                        // the first contour, the second starts at 4; the first is not listed, as
                        // its opening edge is in place before the loop.
                        if (e.GetPolygonMarks() & kVXPolyContourFirst)
                            contours.push_back(int(polygon.size()));
                        done = e.GetPolygonMarks() & kVXPolyLast;
                        arc = e.IsArcHead();
                        ++inserted;
                    } else {
                        arc = false;
                    }
                    polygon.push_back(e);
                }
                target->AppendPolygon(polygon, contours);
                continue;
            }
            // Reading the second slot also steps i past it, so the outer loop does not meet it as
            // an object. An arc head that ends the list has no second slot and goes in as a single
            // record.
            if (o.IsArcHead() && i + 1 < count) {
                CVXLineObj arc[2] = {o, pl.lines[++i]};
                if (!prepare(arc[1])) {
                    RefuseRange(job);
                    return -1;
                }
                target->AppendArc(arc);
            } else {
                target->AppendLine(o);
            }
            ++inserted;
        }
    }
    // The buffer's extents moved by the same distance stand for the new objects, so no box is
    // computed per object. The 64-bit distance is clamped to fit the int coordinates of a point.
    if (!buffer.GetExtents().IsEmpty())
        scope.Include(Offset(buffer.GetExtents(), {SaturateToInt(dx), SaturateToInt(dy)}));
    if (skipped > 0)
        job->Warn(QStringLiteral("%1 objects were not inserted: the job has no editable layer of their kind.").arg(skipped),
                  nullptr, 2);
    return inserted;
}

// Uses a buffer of its own, so the job's paste buffer is untouched. The marked data has to be read
// into it before InsertFromBuffer unmarks the originals; with a distance of 0 the copies keep the
// originals' positions.
bool InsertMarkedCopy(EditScope& scope)
{
    CVXPasteBuffer copy;
    if (!FillBuffer(scope.Job(), copy))
        return false;
    return InsertFromBuffer(scope, copy, 0, 0, true) >= 0;
}

bool ScaleMarkedTools(EditScope& scope, double factor)
{
    for (CVXDataLayer* layer : EditableLayers(scope.Job())) {
        CVXToolList* list = layer->GetToolList();
        // Passing over other kinds of list, and a missing list, is what lets the clone below be
        // cast to CVXApertureOrDrillTool without a check.
        if (!dynamic_cast<CVXAperListOrDrillRackBase*>(list))
            continue;
        // Remembers the answer per old tool number for this layer, so a tool shared by many
        // objects is scaled and looked up once. At factor 2 a tool 10 of size 100 leads to a tool
        // of size 200, say number 25, and later objects with tool 10 go straight to 25. A clone is
        // resized, so tool 10 itself stays as it is for unmarked objects.
        std::map<int, int> scaled;
        bool full = false;
        const auto remap = [&](auto& chunk, int32_t c, int32_t s, int kind) {
            auto& o = chunk[s];
            const int t = o.GetToolNumber();
            auto it = scaled.find(t);
            if (it == scaled.end()) {
                int index = t;
                if (std::unique_ptr<CVXTool> copy = CloneTool(list->GetToolAt(t))) {
                    static_cast<CVXApertureOrDrillTool&>(*copy).AdjustSize(factor, factor);
                    index = FindOrAddTool(scope, list, *copy);
                    full = full || index < 0;
                }
                it = scaled.emplace(t, index < 0 ? t : index).first;
            }
            if (it->second == t)
                return false;
            scope.Keep(layer, kind, c, s);
            o.SetToolNumberRaw(it->second);
            return true;
        };
        EditMarked(scope, layer, layer->Points(), 0, [&](auto& chunk, int32_t c, int32_t s) { return remap(chunk, c, s, 0); });
        EditMarked(scope, layer, layer->Lines(), 1, [&](auto& chunk, int32_t c, int32_t s) { return remap(chunk, c, s, 1); });
        // Some marked objects may already have new tool numbers at this point, so on false the
        // caller has to take the scope back.
        if (full) {
            Refuse(scope.Job(), QStringLiteral("Tool table %1 is full.").arg(list->GetStrShortText()));
            return false;
        }
    }
    return true;
}

} // namespace vxje

// A null buffer means the job's own. Either way the job's paste reference point is set, and
// InsertBuffer measures from it. When nothing is marked the target is left empty and the reference
// point unchanged.
int CVXJobEditor::CopyMarkedToBuffer(CVXPasteBuffer* buffer)
{
    if (!m_job)
        return 0;
    CVXPasteBuffer& target = buffer ? *buffer : m_job->GetPasteBuffer();
    if (!FillBuffer(m_job, target))
        return 0;
    m_job->SetPasteRefPoint(target.GetReferencePoint());
    return 1;
}

int CVXJobEditor::InsertBuffer(int32_t x, int32_t y, int, CVXRect* changedOut, int commandId)
{
    if (changedOut)
        *changedOut = CVXRect::Empty();
    if (!m_job || m_job->GetPasteBuffer().IsEmpty())
        return 0;
    const CVXPoint ref = m_job->GetPasteRefPoint();
    EditScope scope(m_job, commandId);
    // (x, y) is where the reference point lands: with a reference of (1000, 2000) and a target of
    // (5000, 2500) the data moves by 4000 and 500. At 0 or -1 the return lets the scope abort,
    // which also gives the old marks back.
    if (InsertFromBuffer(scope, m_job->GetPasteBuffer(), int64_t(x) - ref.x, int64_t(y) - ref.y, true) <= 0)
        return 0;
    if (!scope.Commit())
        return 0;
    if (changedOut)
        *changedOut = scope.ChangedArea();
    return 1;
}

// Asks for the position, then leaves the edit to InsertBuffer, whose scope is closed by the time
// Redraw runs. changedOut is written on success alone, and a cancelled dialog ends the call before
// any edit is opened.
int CVXJobEditor::InsertBufferTo(CVXRect* changedOut, int, int, int, int, CVXPasteBuffer*)
{
    if (!m_job || m_job->GetPasteBuffer().IsEmpty())
        return 0;
    const int command = m_commandId ? m_commandId : 32909;
    CVXPoint at = m_job->pastePoint;
    if (!GetDialogs().AskPoint(CommandTitle(m_job, command), m_job->GetDisplayUnits(), &at))
        return 0;
    CVXRect changed;
    if (!InsertBuffer(at.x, at.y, 0, &changed, command))
        return 0;
    if (changedOut)
        *changedOut = changed;
    Redraw(m_job, changed);
    return 1;
}

int CVXJobEditor::DeleteMarked(int, CVXRect* changedOut)
{
    if (changedOut)
        *changedOut = CVXRect::Empty();
    if (!m_job || MarkedCount(m_job) == 0)
        return 0;
    CVXRect before;
    // Taken while the marks still exist: erasing clears them, and the area to redraw could then no
    // longer be found from them.
    GetFilteredExtents(&before, 16);
    EditScope scope(m_job, m_commandId ? m_commandId : 32953);
    scope.Include(before);
    int64_t deleted = 0;
    if (m_job->GetEditMode() == 3) {
        // The layer's own placement is the layer itself: it stays.
        for (CVXDataLayer* layer : EditableLayers(m_job))
            for (int i = 1; i < layer->GetStepAndRepeatCount(); ++i) {
                CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
                if (!(p->GetEditCode() & kVXEditMarked) || (p->GetEditCode() & 0x2))
                    continue;
                scope.Journal().RecordPlacement(p);
                p->SetEditCode((p->GetEditCode() | 0x2) & ~kVXEditMarked);
                scope.NoteChange();
                ++deleted;
            }
    } else {
        for (CVXDataLayer* layer : EditableLayers(m_job)) {
            const auto erase = [&](auto& chunk, int32_t c, int32_t s, int kind) {
                scope.Keep(layer, kind, c, s);
                auto& o = chunk[s];
                // The record stays in its slot and the deleted bit makes IsLive false, so slot
                // numbers do not shift during the walk. Dropping the mark bits takes it out of the
                // marked data.
                o.SetEditCodeRaw((o.GetEditCode() | kVXEditDeleted) & ~kMarkBits);
                ++deleted;
                return true;
            };
            EditMarked(scope, layer, layer->Points(), 0, [&](auto& chunk, int32_t c, int32_t s) { return erase(chunk, c, s, 0); });
            EditMarked(scope, layer, layer->Lines(), 1, [&](auto& chunk, int32_t c, int32_t s) { return erase(chunk, c, s, 1); });
        }
    }
    // If none of the marked data lies on an editable layer, deleted is still 0 and the scope
    // aborts on return.
    if (deleted == 0 || !scope.Commit())
        return 0;
    if (changedOut)
        *changedOut = scope.ChangedArea();
    Redraw(m_job, scope.ChangedArea());
    return 1;
}

int CVXJobEditor::ArrayCopyAndInsert(int, int* insertedOut, int, int, int, int)
{
    if (insertedOut)
        *insertedOut = 0;
    if (!m_job || MarkedCount(m_job) == 0)
        return 0;
    const int command = m_commandId ? m_commandId : 32906;
    VXArrayAnswer a;
    if (!GetDialogs().AskArray(CommandTitle(m_job, command), m_job->GetDisplayUnits(), &a))
        return 0;
    if (a.rows < 1 || a.columns < 1) {
        Refuse(m_job, QStringLiteral("An array needs at least one row and one column."));
        return 0;
    }
    // The original fills one cell: 3 rows by 4 columns make 11 copies, and with 20 marked objects
    // 220 additions. A 1 by 1 array asks for nothing and ends here.
    const int64_t copies = int64_t(a.rows) * a.columns - 1;
    if (copies == 0)
        return 0;
    // Refused before anything is made: the count alone tells.
    const int64_t added = copies * MarkedCount(m_job);
    if (added > kVXMaxInsertedObjects) {
        Refuse(m_job, QStringLiteral("The array would add %1 objects; at most %2 can be added at once.")
                          .arg(added)
                          .arg(kVXMaxInsertedObjects));
        return 0;
    }
    CVXPasteBuffer source;
    if (!FillBuffer(m_job, source))
        return 0;
    EditScope scope(m_job, command);
    for (int64_t r = 0; r < a.rows; ++r)
        for (int64_t c = 0; c < a.columns; ++c) {
            if (r == 0 && c == 0)
                continue;
            // The marked data was read once, and each cell is inserted from that buffer at a
            // multiple of the pitch from the original: row 2, column 3 lies three column pitches
            // and two row pitches away. mark is false, so the original stays the marked data. A
            // refusal returns and aborts the scope, which takes back the cells already inserted.
            if (InsertFromBuffer(scope, source, c * a.pitchX, r * a.pitchY, false) < 0)
                return 0;
        }
    if (!scope.Commit())
        return 0;
    if (insertedOut)
        *insertedOut = int(added);
    Redraw(m_job, scope.ChangedArea());
    return 1;
}
