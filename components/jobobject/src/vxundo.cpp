/*
 * Keeps a bounded history of edits to a job and takes back the newest one on request. While an
 * edit is open, callers announce each change before making it: the record calls copy old record
 * bytes or note list lengths and counts. Committing closes the edit and queues it; undoing copies
 * the old bytes back and marks appended objects as purged. Records flagged as deleted stay in
 * their chunks as long as a queued edit could restore them, and are purged once the last edit that
 * saved them leaves the queue.
 */
#include "vxdb/vxundo.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <type_traits>

#include "vxdb/vxjob.h"

namespace {

// What one saved record costs: its bytes and its slot number.
constexpr int64_t kRecordCost = int64_t(sizeof(CVXLineObj) + sizeof(int32_t));

} // namespace

// The map holds an index into the chunks vector. The pointer returned is good until that vector
// next grows; a chunk with nothing saved gives null.
const CVXUndoJournal::ChunkSave* CVXUndoJournal::Edit::Find(int layer, int kind, int32_t chunk) const
{
    const auto it = chunkIndex.find(Key(layer, kind, chunk));
    return it == chunkIndex.end() ? nullptr : &chunks[size_t(it->second)];
}

// Edits do not nest: one still open is committed as its own undo step before the new one starts.
void CVXUndoJournal::BeginEdit(int commandId)
{
    if (m_open)
        CommitEdit();
    m_current = Edit();
    m_current.commandId = commandId;
    m_open = true;
    // The cached index refers to the previous edit's chunks vector, so it must be dropped along
    // with that edit.
    m_lastChunk = -1;
}

// Closes the open edit and queues it for undo. An edit that recorded nothing is discarded, so it
// makes no undo step and leaves the earlier edit's changed bits alone.
void CVXUndoJournal::CommitEdit()
{
    if (!m_open)
        return;
    m_open = false;
    m_lastChunk = -1;
    if (m_current.IsEmpty()) {
        m_current = Edit();
        return;
    }
    for (ChunkSave& c : m_current.chunks) {
        c.savedSlots.shrink_to_fit();
        c.bytes.shrink_to_fit();
    }
    // RecordAppend ran before the objects were added, so the end of the appended range is first
    // known here. ClearChangedBits needs it later to tell these objects from ones appended by the
    // next edit.
    if (m_job) {
        for (AppendEntry& a : m_current.appends) {
            const CVXDataLayer* layer = m_job->GetNthDataLayer(a.layer);
            const auto end = [&a](const auto& list) {
                a.endChunks = list.GetChunkCount();
                a.endLastCount = a.endChunks > 0 ? list.GetChunk(a.endChunks - 1)->GetCount() : 0;
            };
            if (a.kind == 0)
                end(layer->Points());
            else
                end(layer->Lines());
        }
    }
    // Must run before the push below, while the back of the queue is still the previous edit.
    if (!m_edits.empty())
        ClearChangedBits(m_edits.back(), m_current);
    m_bytes += m_current.bytes;
    m_edits.push_back(std::move(m_current));
    m_current = Edit();
    Trim();
    NoteDocumentModified();
}

// Rolls the open edit back without queueing it. Since m_open is cleared first, any record call
// made during the rollback returns at once instead of adding to the edit being replayed.
void CVXUndoJournal::AbortEdit()
{
    if (!m_open)
        return;
    m_open = false;
    m_lastChunk = -1;
    Undo(m_current);
    m_current = Edit();
}

// Finds or creates the save for a chunk. Runs of changes in one chunk hit the one-entry cache and
// skip the map lookup. The cache keeps an index, not a pointer, because adding a save can move the
// vector's elements.
CVXUndoJournal::ChunkSave* CVXUndoJournal::OpenChunk(int layer, int kind, int32_t chunk, int32_t capacity)
{
    const uint64_t key = Key(layer, kind, chunk);
    if (m_lastChunk >= 0 && m_lastKey == key)
        return &m_current.chunks[size_t(m_lastChunk)];
    // The size before the push is the position the new save will take; if the key exists, the
    // stored index stays unchanged.
    auto [it, added] = m_current.chunkIndex.try_emplace(key, int32_t(m_current.chunks.size()));
    if (added) {
        ChunkSave c;
        c.layer = layer;
        c.kind = kind;
        c.chunk = chunk;
        // One bit per slot, rounded up to whole words: a capacity of 100 needs (100 + 63) / 64 = 2
        // words. Using the capacity, not the current count, leaves room for slots filled later.
        c.seen.assign(size_t(capacity + 63) / 64, 0);
        m_current.chunks.push_back(std::move(c));
        m_current.bytes += int64_t(m_current.chunks.back().seen.size() * sizeof(uint64_t)) + int64_t(sizeof(ChunkSave));
    }
    m_lastChunk = it->second;
    m_lastKey = key;
    return &m_current.chunks[size_t(m_lastChunk)];
}

// Saves a slot's bytes as they are now, so it must be called before the record is changed. A
// missing chunk or a slot outside the current count is ignored.
void CVXUndoJournal::RecordRecord(CVXDataLayer* layer, int kind, int32_t chunk, int32_t slot)
{
    if (!m_open || !layer)
        return;
    const auto record = [&](auto& list) {
        const auto* c = list.GetChunk(chunk);
        if (!c || slot < 0 || slot >= c->GetCount())
            return;
        ChunkSave* save = OpenChunk(layer->GetLayerNum(), kind, chunk, c->GetCapacity());
        const auto keep = [&](int32_t s) {
            // Slot 70 lands in word 70 >> 6 = 1 at bit 70 & 63 = 6.
            uint64_t& word = save->seen[size_t(s) >> 6];
            const uint64_t bit = uint64_t(1) << (s & 63);
            // The first image wins. Saving again after a change would make undo restore a state
            // from the middle of the edit.
            if (word & bit)
                return;
            word |= bit;
            save->savedSlots.push_back(s);
            CVXLineObj image;
            // Points and lines are both copied as sizeof(CVXLineObj) bytes, here and in Undo, so
            // the two record types must keep the same size.
            std::memcpy(static_cast<void*>(&image), &(*c)[s], sizeof image);
            save->bytes.push_back(image);
            m_current.bytes += kRecordCost;
        };
        keep(slot);
        // An arc takes two neighbouring slots, so saving its head alone would let undo bring back
        // half an arc.
        if constexpr (std::is_same_v<std::decay_t<decltype(*c)>, CVXLineChunk>) {
            if ((*c)[slot].IsArcHead() && slot + 1 < c->GetCount())
                keep(slot + 1);
        }
    };
    if (kind == 0)
        record(layer->Points());
    else
        record(layer->Lines());
}

// Looks at the open edit alone; slots saved by queued edits do not count.
bool CVXUndoJournal::IsRecorded(const CVXDataLayer* layer, int kind, int32_t chunk, int32_t slot) const
{
    if (!m_open || !layer)
        return false;
    const ChunkSave* c = m_current.Find(layer->GetLayerNum(), kind, chunk);
    return c && c->Has(slot);
}

// Call before adding objects: the lengths noted here are where undo starts purging. Repeated calls
// in one edit each add an entry, which Undo handles by working backwards.
void CVXUndoJournal::RecordAppend(CVXDataLayer* layer, int kind)
{
    if (!m_open || !layer)
        return;
    AppendEntry a{layer->GetLayerNum(), kind, 0, 0, layer->GetPartTexts().size(), layer->GetPolarityRuns().size(),
                  layer->HasClearObjects()};
    const auto fill = [&a](const auto& list) {
        a.chunks = list.GetChunkCount();
        a.lastCount = a.chunks > 0 ? list.GetChunk(a.chunks - 1)->GetCount() : 0;
    };
    if (kind == 0)
        fill(layer->Points());
    else
        fill(layer->Lines());
    m_current.appends.push_back(a);
}

// Stores the placement by layer number and index rather than by pointer, and keeps the first state
// noted in an edit. A placement its own layer does not list is ignored.
void CVXUndoJournal::RecordPlacement(CVXStepAndRepeatInfo* p)
{
    if (!m_open || !p || !p->GetDataLayer())
        return;
    CVXDataLayer* layer = p->GetDataLayer();
    for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i)
        if (layer->GetNthStepAndRepeat(i) == p) {
            for (const PlacementEntry& e : m_current.placements)
                if (e.layer == layer->GetLayerNum() && e.index == i)
                    return;
            m_current.placements.push_back(
                {layer->GetLayerNum(), i, {p->GetXOffset(), p->GetYOffset()}, p->GetTransformMatrix(), p->GetEditCode()});
            return;
        }
}

// Covers placements added at the end of the list: Undo removes from the end until this count is
// reached, so call it before adding.
void CVXUndoJournal::RecordPlacementCount(CVXDataLayer* layer)
{
    if (m_open && layer)
        m_current.placementCounts.emplace_back(layer->GetLayerNum(), layer->GetStepAndRepeatCount());
}

// Keeps the first count noted for each tool-list number, which is the length before the edit added
// any tools.
void CVXUndoJournal::RecordToolCount(CVXToolList* list)
{
    if (!m_open || !list)
        return;
    const int slot = list->GetToolListNumber();
    for (const auto& [s, n] : m_current.toolCounts)
        if (s == slot)
            return;
    m_current.toolCounts.emplace_back(slot, list->GetNTools());
}

// The state is taken once per edit; later calls would capture values the edit has already changed.
void CVXUndoJournal::RecordJobState()
{
    if (!m_open || !m_job || m_current.hasJobState)
        return;
    m_current.hasJobState = true;
    m_current.state = {m_job->GetCurrentLocation(), m_job->GetLastMoveOffset(), m_job->GetPasteRefPoint(),
                       m_job->GetMarkedExtents(), m_job->GetBedExtents()};
}

// Applies an edit's saved state to the job. It leaves the queue and the byte total alone, so both
// AbortEdit and UndoLastEdit can use it.
void CVXUndoJournal::Undo(Edit& edit)
{
    if (!m_job)
        return;
    std::set<int> touched;
    // The old bytes come back first, then appended objects are purged (a slot appended and
    // then changed within the edit must end purged), then placements, tools and state.
    for (const ChunkSave& c : edit.chunks) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(c.layer);
        touched.insert(c.layer);
        const auto restore = [&c](auto& list) {
            auto* chunk = list.GetChunk(c.chunk);
            if (!chunk)
                return;
            // Slots are matched to images by position: savedSlots[i] belongs to bytes[i]. A slot
            // beyond the chunk's present count is passed over.
            for (size_t i = 0; i < c.savedSlots.size(); ++i)
                if (c.savedSlots[i] < chunk->GetCount())
                    std::memcpy(static_cast<void*>(&(*chunk)[c.savedSlots[i]]), &c.bytes[i], sizeof(CVXLineObj));
            list.MarkDirty(c.chunk);
        };
        if (c.kind == 0)
            restore(layer->Points());
        else
            restore(layer->Lines());
    }
    // Newest first, so when a layer has several entries the oldest one restores its append state
    // last and its values stand.
    for (auto it = edit.appends.rbegin(); it != edit.appends.rend(); ++it) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(it->layer);
        touched.insert(it->layer);
        const auto purge = [&](auto& list) {
            // The last chunk of the old list may have been partly full. With 2 chunks and 100
            // records in the second, purging starts at slot 100 of chunk 1 and at slot 0 of any
            // later chunk. An empty list starts at chunk 0, slot 0.
            for (int32_t c = std::max(0, it->chunks - 1); c < list.GetChunkCount(); ++c) {
                auto& chunk = *list.GetChunk(c);
                const int32_t from = c == it->chunks - 1 ? it->lastCount : 0;
                // Slots are marked, not removed, so the slot numbers saved by other edits still
                // point at the same records.
                for (int32_t s = from; s < chunk.GetCount(); ++s)
                    chunk[s].x0 = kVXMarkerPurged;
                // A polygon goes if its first slot lies in the purged range; one that starts
                // earlier stays.
                auto& polygons = chunk.Polygons();
                polygons.erase(std::remove_if(polygons.begin(), polygons.end(),
                                              [from](const VXChunkPolygon& p) { return p.first >= from; }),
                               polygons.end());
                list.MarkDirty(c);
            }
        };
        if (it->kind == 0)
            purge(layer->Points());
        else
            purge(layer->Lines());
        layer->RestoreAppendState(it->partTexts, it->runs, it->hasClear);
    }
    for (auto it = edit.placements.rbegin(); it != edit.placements.rend(); ++it) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(it->layer);
        if (CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(it->index)) {
            p->SetOffset(it->offset.x, it->offset.y);
            p->SetTransformMatrix(it->matrix);
            p->SetEditCode(it->flags);
        }
        touched.insert(it->layer);
    }
    for (auto it = edit.placementCounts.rbegin(); it != edit.placementCounts.rend(); ++it) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(it->first);
        // At least one placement remains, even if the noted count was 0. Going from 5 back to 3
        // removes index 4, then 3, so lower indexes do not shift.
        while (layer->GetStepAndRepeatCount() > std::max(1, it->second))
            layer->RemoveStepAndRepeat(layer->GetStepAndRepeatCount() - 1);
        touched.insert(it->first);
    }
    for (const auto& [slot, count] : edit.toolCounts)
        if (CVXToolList* list = m_job->GetToolList(slot))
            list->TruncateTools(count);
    if (edit.hasJobState) {
        m_job->SetCurrentLocation(edit.state.location);
        m_job->SetLastMoveOffset(edit.state.lastMove);
        m_job->SetPasteRefPoint(edit.state.pasteRef);
        m_job->SetMarkedExtents(edit.state.markedExtents);
        m_job->SetBedExtents(edit.state.bedExtents);
    }
    // The set makes this run once per layer however many entries named it. The records were
    // overwritten directly, so both kinds are reported as changed.
    for (int n : touched) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(n);
        layer->ChangeVersion();
        layer->NoteRecordChanged(0, -1, 0);
        layer->NoteRecordChanged(1, -1, 0);
    }
    m_job->RecountMarked();
}

// An open edit is committed first and, unless it was empty, is the one undone. The edit is dropped
// afterwards, so there is nothing to redo from. Returns false when the queue is empty.
bool CVXUndoJournal::UndoLastEdit()
{
    if (m_open)
        CommitEdit();
    if (m_edits.empty())
        return false;
    Edit edit = std::move(m_edits.back());
    m_edits.pop_back();
    m_bytes -= edit.bytes;
    Undo(edit);
    if (m_job && m_job->GetFunctionPtrs().jobChanged)
        m_job->GetFunctionPtrs().jobChanged();
    NoteDocumentModified();
    return true;
}

void CVXUndoJournal::NoteDocumentModified()
{
    if (m_job && m_job->GetDocument())
        m_job->GetDocument()->SetModifiedFlag(true);
}

// Takes the changed bit off the records the previous edit saved or appended, except those the
// current edit has saved as well, since they have just been touched again.
void CVXUndoJournal::ClearChangedBits(const Edit& previous, const Edit& current)
{
    if (!m_job)
        return;
    std::set<std::pair<int, int>> touched;
    const auto clear = [&](auto& chunk, int layer, int kind, int32_t c, int32_t s, const ChunkSave* held) {
        auto& o = chunk[s];
        // Marker slots hold no object whose edit code could be cleared. Records without the bit
        // are skipped too, so a list with nothing to clear is not reported as changed.
        if (o.IsMarkerSlot() || !(o.GetEditCode() & kVXEditChanged) || (held && held->Has(s)))
            return;
        o.SetEditCodeRaw(o.GetEditCode() & ~kVXEditChanged);
        touched.emplace(layer, kind);
        (void)c;
    };
    for (const ChunkSave& save : previous.chunks) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(save.layer);
        const ChunkSave* held = current.Find(save.layer, save.kind, save.chunk);
        const auto walk = [&](auto& list) {
            auto* chunk = list.GetChunk(save.chunk);
            if (!chunk)
                return;
            for (int32_t s : save.savedSlots)
                if (s < chunk->GetCount())
                    clear(*chunk, save.layer, save.kind, save.chunk, s, held);
        };
        if (save.kind == 0)
            walk(layer->Points());
        else
            walk(layer->Lines());
    }
    // Appended objects need not have a saved image, so they are found through the start and end
    // noted for the append.
    for (const AppendEntry& a : previous.appends) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(a.layer);
        const auto walk = [&](auto& list) {
            const int32_t endChunks = std::min(a.endChunks, list.GetChunkCount());
            for (int32_t c = std::max(0, a.chunks - 1); c < endChunks; ++c) {
                auto& chunk = *list.GetChunk(c);
                const int32_t from = c == a.chunks - 1 ? a.lastCount : 0;
                // Stops where the previous edit stopped. If it began at chunk 1, slot 100 and
                // ended with 20 records in chunk 2, this visits chunk 1 from slot 100 on and slots
                // 0 to 19 of chunk 2; slot 20 onwards is newer.
                const int32_t to = c == endChunks - 1 ? std::min(a.endLastCount, chunk.GetCount()) : chunk.GetCount();
                const ChunkSave* held = current.Find(a.layer, a.kind, c);
                for (int32_t s = from; s < to; ++s)
                    clear(chunk, a.layer, a.kind, c, s, held);
            }
        };
        if (a.kind == 0)
            walk(layer->Points());
        else
            walk(layer->Lines());
    }
    // The chunk summaries keep the bit in their edit-code union: a superset, which only lets a
    // walk for changed objects look into a chunk it could skip.
    for (const auto& [n, kind] : touched)
        m_job->GetNthDataLayer(n)->NoteRecordChanged(kind, -1, kVXEditChanged);
}

// Marks deleted or superseded records as purged once no edit can bring them back. The edit must
// already be out of m_edits; otherwise its own saves would count as later ones and nothing would
// be purged.
void CVXUndoJournal::PurgeDeleted(const Edit& edit)
{
    if (!m_job)
        return;
    std::vector<uint64_t> later;
    for (const ChunkSave& save : edit.chunks) {
        // A later edit that kept the same slot still needs it.
        later.assign(save.seen.size(), 0);
        bool anyLater = false;
        for (const Edit& other : m_edits)
            if (const ChunkSave* o = other.Find(save.layer, save.kind, save.chunk)) {
                // Collects the slots saved by all remaining edits into one bitmap, so the loop
                // below needs a single bit test per slot.
                for (size_t w = 0; w < later.size() && w < o->seen.size(); ++w)
                    later[w] |= o->seen[w];
                anyLater = true;
            }
        CVXDataLayer* layer = m_job->GetNthDataLayer(save.layer);
        const auto purge = [&](auto& list) {
            auto* c = list.GetChunk(save.chunk);
            if (!c)
                return;
            bool changed = false;
            for (int32_t s : save.savedSlots) {
                if (s >= c->GetCount() || (anyLater && (later[size_t(s) >> 6] >> (s & 63) & 1)))
                    continue;
                auto& o = (*c)[s];
                // A saved record may still be live, having merely been changed; those stay, and
                // only ones flagged deleted or superseded go.
                if (o.IsMarkerSlot() || !(o.GetEditCode() & (kVXEditDeleted | kVXEditSuperseded)))
                    continue;
                o.x0 = kVXMarkerPurged;
                if constexpr (std::is_same_v<std::decay_t<decltype(o)>, CVXLineObj>) {
                    // The arc's second slot goes with its head, or it would be left behind as a
                    // stray record.
                    if (o.IsArcHead() && s + 1 < c->GetCount())
                        (*c)[s + 1].x0 = kVXMarkerPurged;
                }
                changed = true;
            }
            if (changed)
                list.MarkDirty(save.chunk);
        };
        if (save.kind == 0)
            purge(layer->Points());
        else
            purge(layer->Lines());
    }
}

// Drops edits from the old end until both the edit limit and the byte limit are met.
void CVXUndoJournal::Trim()
{
    // The newest edit always stays, however large: it is the one the user may want back.
    while (m_edits.size() > 1 && (int(m_edits.size()) > kMaxEdits || m_bytes > m_byteLimit)) {
        Edit oldest = std::move(m_edits.front());
        // Taken out of the queue before the purge, as PurgeDeleted requires.
        m_edits.pop_front();
        m_bytes -= oldest.bytes;
        PurgeDeleted(oldest);
    }
}

// Empties the history, including an open edit, which is committed first. Working oldest first
// means a deleted record saved by two edits survives the first purge and goes with the second.
void CVXUndoJournal::Clear()
{
    if (m_open)
        CommitEdit();
    while (!m_edits.empty()) {
        Edit oldest = std::move(m_edits.front());
        m_edits.pop_front();
        PurgeDeleted(oldest);
    }
    m_bytes = 0;
}
