/*
 * Supplies what the editing operations stand on: choosing layers, measuring objects, and wrapping
 * a change in an undoable scope. An operation opens an EditScope, keeps a record through it before
 * altering that record, notes the change and the world area concerned, and then commits; leaving
 * without a commit takes the edit back. The free helpers hold no state of their own, so the
 * changed area and the flag that something changed build up in the scope until the redraw.
 */
#include "editcore.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxlayergroup.h"
#include "vxje/vxjobeditor.h"

namespace vxje {

QString CommandTitle(const CVXJob* job, int commandId)
{
    QString title;
    if (job && commandId)
        job->GetCommandName(&title, commandId);
    return title;
}

void Refuse(const CVXJob* job, const QString& text)
{
    if (job)
        job->Warn(text, nullptr, 2);
}

void RefuseRange(const CVXJob* job)
{
    Refuse(job, QStringLiteral("The result would lie beyond the storable coordinates (about 2.1 metres from the "
                               "origin). Nothing was changed."));
}

int64_t MarkedCount(const CVXJob* job)
{
    if (job->GetEditMode() == 3)
        return job->GetMarkedCopyCount();
    return job->GetMarkedPointCount() + job->GetMarkedLineCount();
}

CVXPoint OwnOffset(const CVXDataLayer& layer) { return {layer.GetXOffset(), layer.GetYOffset()}; }

std::vector<CVXDataLayer*> EditableLayers(CVXJob* job)
{
    std::vector<CVXDataLayer*> out;
    for (int n = 0; n <= job->GetLastUsedDataLayer(); ++n) {
        CVXDataLayer* layer = job->GetNthDataLayer(n);
        if (layer && layer->GetViewState() == kVXViewEditable && layer->HasObjects())
            out.push_back(layer);
    }
    return out;
}

std::vector<CVXDataLayer*> PickOrder(CVXJob* job, bool bottomSide, bool editableOnly)
{
    std::vector<CVXDataLayer*> out;
    bool seen[kVXDataLayerSlots] = {};
    const int last = job->GetLastUsedDataLayer();
    // The first visit to a layer fixes its rank: seen keeps a layer that lies on several physical
    // layers from being listed again when a later one is visited.
    const auto take = [&](CVXDataLayer* layer) {
        const int n = layer->GetLayerNum();
        if (seen[n] || !layer->HasObjects())
            return;
        const int state = layer->GetViewState();
        if (state == kVXViewHidden || (editableOnly && state != kVXViewEditable))
            return;
        seen[n] = true;
        out.push_back(layer);
    };
    // Within a physical layer image layers are drawn first, then drill and rout layers, each by
    // descending slot; a through drill layer is drawn under physical layer 0 only.
    const auto visit = [&](int phys) {
        // Pass 0 takes drill and rout layers, pass 1 the image layers, both by ascending slot,
        // which is the drawing order reversed. With images in slots 0 and 1 and a drill in slot 2
        // on one physical layer, the result is 2, 0, 1.
        for (int pass = 0; pass < 2; ++pass)
            for (int n = 0; n <= last; ++n) {
                CVXDataLayer* layer = job->GetNthDataLayer(n);
                const bool drill = layer->IsHoleOrRoutLayer();
                if ((pass == 0) == drill && layer->IsExplicitlyOnNthPhysicalLayer(phys))
                    take(layer);
            }
    };
    visit(0);
    const int lastPhysical = job->GetLastUsedPhysicalLayer();
    if (bottomSide)
        for (int p = lastPhysical; p >= 1; --p)
            visit(p);
    else
        for (int p = 1; p <= lastPhysical; ++p)
            visit(p);
    // Layers on no physical layer are drawn first of all; a layer only on physical layers above
    // the last used one (placeholders) joins them.
    for (int n = 0; n <= last; ++n)
        take(job->GetNthDataLayer(n));
    return out;
}

std::vector<uint8_t> GroupMask(CVXJob* job, const CVXLayerGroup* group)
{
    // Without a group the mask stays all ones; a list that fails to parse selects no layer at all,
    // so it cannot widen an edit.
    std::vector<uint8_t> mask(kVXDataLayerSlots, 1);
    if (group && job->ParseLayerList(*group, mask.data()) < 0)
        std::fill(mask.begin(), mask.end(), 0);
    return mask;
}

void Redraw(CVXJob* job, const CVXRect& world)
{
    if (IVXDocument* doc = job->GetDocument())
        doc->UpdateAllViews(nullptr, 2, world);
}

CVXRect Offset(CVXRect r, CVXPoint by)
{
    if (!r.IsEmpty())
        r.OffsetSaturated(by.x, by.y);
    return r;
}

const VXChunkPolygon* PolygonAt(const CVXLineChunk& chunk, int32_t slot)
{
    for (const VXChunkPolygon& p : chunk.Polygons())
        if (slot >= p.first && slot <= p.last)
            return &p;
    return nullptr;
}

namespace {

CVXRect LineCentreline(const CVXLineChunk& chunk, int32_t s)
{
    const CVXLineObj& o = chunk[s];
    // A test point keeps its x in x0 and its y in x1, so the box is that single point.
    if (o.IsTestPoint())
        return {o.x0, o.x1, o.x0, o.x1};
    // An arc needs its second slot for its shape, hence the bound check before s + 1 is read. The
    // casts are there because CVXArcObj is given non-const records; here it is just asked for
    // extents.
    if (o.IsArcHead() && s + 1 < chunk.GetCount()) {
        auto& head = const_cast<CVXLineObj&>(o);
        auto& cont = const_cast<CVXLineObj&>(chunk[s + 1]);
        return CVXArcObj(head, cont).GetCenterlineExtents();
    }
    return VXLineCenterlineExtents(o);
}

} // namespace

CVXRect ObjectBox(const CVXDataLayer& layer, int kind, int32_t c, int32_t s, bool ballStick)
{
    if (!ballStick)
        return layer.ObjectExtents(kind, c, s);
    if (kind == 0) {
        const CVXPointObj& o = (*layer.Points().GetChunk(c))[s];
        return {o.x0, o.y, o.x0, o.y};
    }
    const CVXLineChunk& chunk = *layer.Lines().GetChunk(c);
    if (const VXChunkPolygon* p = PolygonAt(chunk, s)) {
        CVXRect r = CVXRect::Empty();
        for (int32_t k = p->first; k <= p->last && k < chunk.GetCount(); ++k)
            if (!chunk[k].IsMarkerSlot())
                r.Include(LineCentreline(chunk, k));
        return r;
    }
    return LineCentreline(chunk, s);
}

EditScope::EditScope(CVXJob* job, int commandId) : m_job(job)
{
    m_job->GetUndoJournal().BeginEdit(commandId);
    m_job->GetUndoJournal().RecordJobState();
}

// An early return from an operation ends here: a scope still open is aborted, so failure paths
// need no cleanup of their own.
EditScope::~EditScope()
{
    if (m_open)
        Abort();
}

void EditScope::KeepAppends(CVXDataLayer* layer, int kind)
{
    // The set lets one record per layer and kind through, taken before the first append of this
    // edit; a later one would describe a list that has already grown.
    if (m_appended.emplace(layer->GetLayerNum(), kind).second)
        m_job->GetUndoJournal().RecordAppend(layer, kind);
    m_anything = true;
}

// Added tools do not count as a change by themselves: m_anything is left alone, so Commit aborts
// an edit that did nothing else.
void EditScope::KeepTools(CVXToolList* list)
{
    if (list && m_toolLists.insert(list->GetToolListNumber()).second)
        m_job->GetUndoJournal().RecordToolCount(list);
}

void EditScope::Touch(CVXDataLayer* layer, int kind, int32_t chunk)
{
    layer->NoteRecordChanged(kind, chunk, 0);
    m_anything = true;
}

void EditScope::Include(const CVXRect& world)
{
    if (!world.IsEmpty())
        m_changed.Include(world);
}

bool EditScope::Commit()
{
    if (!m_open)
        return false;
    if (!m_anything) {
        Abort();
        return false;
    }
    // Cleared first, so that the destructor does not abort an edit already committed. The recount
    // follows the commit because it has to see the final edit codes.
    m_open = false;
    m_job->GetUndoJournal().CommitEdit();
    m_job->RecountMarked();
    return true;
}

void EditScope::Abort()
{
    if (!m_open)
        return;
    m_open = false;
    m_job->GetUndoJournal().AbortEdit();
}

bool CommitAndRedraw(EditScope& scope, CVXJobEditor& editor)
{
    if (!scope.Commit())
        return false;
    CVXRect after;
    editor.GetFilteredExtents(&after, 16);
    scope.Include(after);
    Redraw(scope.Job(), scope.ChangedArea());
    return true;
}

void UnmarkAll(EditScope& scope)
{
    CVXJob* job = scope.Job();
    for (int n = 0; n <= job->GetLastUsedDataLayer(); ++n) {
        CVXDataLayer* layer = job->GetNthDataLayer(n);
        const CVXPoint off = OwnOffset(*layer);
        // liveOnly is false, so deleted and replaced records lose their marks too, and kMarkBits
        // also catches a line with just its start or end marked. Layers are taken whatever their
        // view state.
        const auto unmark = [&](auto& list, int kind) {
            EditRecords(scope, layer, list, kind, kMarkBits, false, [&](auto& chunk, int32_t c, int32_t s) {
                scope.Keep(layer, kind, c, s);
                scope.Include(Offset(layer->ObjectExtents(kind, c, s), off));
                chunk[s].SetEditCodeRaw(chunk[s].GetEditCode() & ~kMarkBits);
                return true;
            });
        };
        unmark(layer->Points(), 0);
        unmark(layer->Lines(), 1);
        for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
            CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
            // Placements lie outside the chunk bookkeeping of EditRecords, so NoteChange has to be
            // called by hand; without it, an edit that unmarked copies alone would be aborted.
            if (p->GetEditCode() & kVXEditMarked) {
                scope.Journal().RecordPlacement(p);
                p->SetEditCode(p->GetEditCode() & ~kVXEditMarked);
                scope.Include(p->GetExtents());
                scope.NoteChange();
            }
        }
    }
}

} // namespace vxje
