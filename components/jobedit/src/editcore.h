#pragma once
// What the editing operations share: which layers they act on, object extents, the edit scope
// that records every change in the job's journal, and the redraw at the end.

#include <QString>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxgeometry.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

class CVXLayerGroup;
class CVXJobEditor;

namespace vxje {

inline constexpr unsigned kMarkBits = kVXEditMarked | kVXEditStartMarked | kVXEditEndMarked;
inline constexpr unsigned kGone = kVXEditDeleted | kVXEditSuperseded;

// An object (not a purged slot or an arc's second slot) that no edit deleted or replaced.
inline bool IsLive(const CVXDrawObj& o) { return !o.IsMarkerSlot() && !(o.GetEditCode() & kGone); }
inline bool IsMarked(const CVXDrawObj& o) { return IsLive(o) && (o.GetEditCode() & kVXEditMarked); }

QString CommandTitle(const CVXJob* job, int commandId);
void Refuse(const CVXJob* job, const QString& text);
// The refusal of an edit whose result would leave the storable coordinates.
void RefuseRange(const CVXJob* job);
// The marked data the edits act on: objects, or copies in the panel edit mode.
int64_t MarkedCount(const CVXJob* job);
// The world offset of the layer's own placement (always offset-only).
CVXPoint OwnOffset(const CVXDataLayer& layer);
// Layers that hold objects and can be edited.
std::vector<CVXDataLayer*> EditableLayers(CVXJob* job);
// Shown layers (editable ones only when asked) in the reverse of their drawing order for the
// side shown: the topmost drawn comes first.
std::vector<CVXDataLayer*> PickOrder(CVXJob* job, bool bottomSide, bool editableOnly);
// Layer slots selected by a group (all of them without one).
std::vector<uint8_t> GroupMask(CVXJob* job, const CVXLayerGroup* group);
// Hint 2 to the job's document with the changed world area.
void Redraw(CVXJob* job, const CVXRect& world);

// An object's extents in layer coordinates: with its tool (a pad's turned), or its centre line
// alone. A polygon edge answers for its whole polygon.
CVXRect ObjectBox(const CVXDataLayer& layer, int kind, int32_t chunk, int32_t slot, bool ballStick);
CVXRect Offset(CVXRect r, CVXPoint by);
inline bool FitsCoord(int64_t v) { return VXIsStorableCoord(v); }
// The polygon holding a line slot, or null.
const VXChunkPolygon* PolygonAt(const CVXLineChunk& chunk, int32_t slot);

// One edit: opens an undo record, records what changes before it changes, keeps the changed
// area and the chunk bookkeeping, and commits or takes everything back.
class EditScope {
public:
    EditScope(CVXJob* job, int commandId);
    ~EditScope();
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

    CVXJob* Job() const { return m_job; }
    CVXUndoJournal& Journal() { return m_job->GetUndoJournal(); }
    // Before a record changes (an arc head takes its second slot along).
    void Keep(CVXDataLayer* layer, int kind, int32_t chunk, int32_t slot)
    {
        m_job->GetUndoJournal().RecordRecord(layer, kind, chunk, slot);
    }
    // Before the first append to one of the layer's lists.
    void KeepAppends(CVXDataLayer* layer, int kind);
    // Before a tool is added to the list.
    void KeepTools(CVXToolList* list);
    // Records of the chunk changed: its extents are stale and the layer's views too.
    void Touch(CVXDataLayer* layer, int kind, int32_t chunk);
    void Include(const CVXRect& world);
    const CVXRect& ChangedArea() const { return m_changed; }
    // Something changed (set by Touch, appends and placement changes).
    void NoteChange() { m_anything = true; }
    bool AnythingChanged() const { return m_anything; }

    // Keeps the edit when something changed; the marked counts are recounted. True when kept.
    bool Commit();
    void Abort();

private:
    CVXJob* m_job;
    bool m_open = true;
    bool m_anything = false;
    CVXRect m_changed = CVXRect::Empty();
    std::set<std::pair<int, int>> m_appended;
    std::set<int> m_toolLists;
};

// Unmarks every marked object and copy of the job (recorded in the edit); the changed area
// joins the scope's.
void UnmarkAll(EditScope& scope);

// Keeps the edit, adds the marked data's extents after it to the changed area and redraws that.
// False when nothing changed (nothing kept, nothing redrawn).
bool CommitAndRedraw(EditScope& scope, CVXJobEditor& editor);

// Calls edit(chunk, c, s) for each record of one of a layer's lists that carries any of `bits`
// in its edit code (objects only; with liveOnly not deleted or replaced either), passing over
// chunks whose summary shows none; edit answers whether it changed the record (it keeps the
// record first), and chunks with a change are touched in the scope.
template <class Obj, class Edit>
void EditRecords(EditScope& scope, CVXDataLayer* layer, VXChunkList<Obj>& list, int kind, unsigned bits, bool liveOnly,
                 Edit edit)
{
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        const VXChunkSummary& sum = list.Summary(c);
        if (!sum.dirty && !(sum.editUnion & bits))
            continue;
        auto& chunk = *list.GetChunk(c);
        bool touched = false;
        for (int32_t s = 0; s < chunk.GetCount(); ++s) {
            const Obj& o = chunk[s];
            if (o.IsMarkerSlot() || !(o.GetEditCode() & bits) || (liveOnly && !IsLive(o)))
                continue;
            if (edit(chunk, c, s))
                touched = true;
        }
        if (touched)
            scope.Touch(layer, kind, c);
    }
}

// The same for each marked object.
template <class Obj, class Edit>
void EditMarked(EditScope& scope, CVXDataLayer* layer, VXChunkList<Obj>& list, int kind, Edit edit)
{
    EditRecords(scope, layer, list, kind, kVXEditMarked, true, edit);
}

} // namespace vxje
