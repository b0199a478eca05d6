#pragma once
// The undo journal of a job: the editing library records the bytes of every record before an
// edit first changes it, where appended objects start, placements, tool-list lengths and job
// state; undoing restores them.
//
// Records are kept per chunk with a bit per slot, so recording an edit of a million objects
// costs one bit test and one 24-byte copy per object, and a record's journal entry takes 28
// bytes.

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxgeometry.h"

class CVXJob;
class CVXDataLayer;
class CVXStepAndRepeatInfo;
class CVXToolList;

class CVXUndoJournal {
public:
    static constexpr int kMaxEdits = 16;
    static constexpr int64_t kMaxBytes = int64_t(256) << 20;

    explicit CVXUndoJournal(CVXJob* job) : m_job(job) {}

    void BeginEdit(int commandId);
    // An edit that recorded nothing is dropped. A kept one clears the changed bit (0x8) of the
    // objects the edit before it changed, and marks the job's document modified.
    void CommitEdit();
    // Restores what the open edit recorded and drops it.
    void AbortEdit();
    bool IsEditOpen() const { return m_open; }

    // kind 0 points, 1 lines. An arc head takes its continuation slot along. Only the first
    // call for a slot within an edit keeps bytes: those before the edit changed it.
    void RecordRecord(CVXDataLayer* layer, int kind, int32_t chunk, int32_t slot);
    // Whether the open edit holds the slot's bytes already.
    bool IsRecorded(const CVXDataLayer* layer, int kind, int32_t chunk, int32_t slot) const;
    // Objects appended after this call are removed by undo; the layer's part-text pool and
    // polarity runs go back to what they are now.
    void RecordAppend(CVXDataLayer* layer, int kind);
    void RecordPlacement(CVXStepAndRepeatInfo* placement);
    // Placements added after this call are removed by undo.
    void RecordPlacementCount(CVXDataLayer* layer);
    // Tools added to the list after this call are removed by undo.
    void RecordToolCount(CVXToolList* list);
    // The job fields an edit changes: current location, last move, paste reference point,
    // marked extents and bed extents.
    void RecordJobState();

    // True when an edit was undone; the job's document is then modified.
    bool UndoLastEdit();
    int GetEditCount() const { return int(m_edits.size()); }
    int GetLastCommandId() const { return m_edits.empty() ? 0 : m_edits.back().commandId; }
    // Saved bytes of the kept edits, and the bound beyond which the oldest are dropped.
    int64_t GetByteCount() const { return m_bytes; }
    void SetByteLimit(int64_t bytes) { m_byteLimit = bytes; }
    // Drops every edit; deleted and superseded objects they kept are purged.
    void Clear();

private:
    // The records one edit saved from one chunk.
    struct ChunkSave {
        int layer = 0;
        int kind = 0;
        int32_t chunk = 0;
        std::vector<uint64_t> seen; // a bit per slot
        std::vector<int32_t> savedSlots;
        std::vector<CVXLineObj> bytes; // each a record's 24 bytes, whatever its kind
        bool Has(int32_t slot) const
        {
            const size_t w = size_t(slot) >> 6;
            return w < seen.size() && (seen[w] >> (slot & 63) & 1);
        }
    };
    struct AppendEntry {
        int layer;
        int kind;
        int32_t chunks;    // chunk count at the time
        int32_t lastCount; // slots in use of the last chunk then
        size_t partTexts;
        size_t runs;
        bool hasClear;
        int32_t endChunks = -1; // the same at commit: the appended range ends there
        int32_t endLastCount = 0;
    };
    struct PlacementEntry {
        int layer;
        int index;
        CVXPoint offset;
        CVXOrthoTransformMatrix matrix;
        unsigned flags;
    };
    struct JobState {
        CVXPoint location, lastMove, pasteRef;
        CVXRect markedExtents;
        CVXRect bedExtents;
    };
    struct Edit {
        int commandId = 0;
        std::vector<ChunkSave> chunks;
        std::unordered_map<uint64_t, int32_t> chunkIndex;
        std::vector<AppendEntry> appends;
        std::vector<PlacementEntry> placements;
        std::vector<std::pair<int, int>> placementCounts;
        std::vector<std::pair<int, int>> toolCounts; // list slot, tool count
        bool hasJobState = false;
        JobState state;
        int64_t bytes = 0;
        bool IsEmpty() const
        {
            return chunks.empty() && appends.empty() && placements.empty() && placementCounts.empty() &&
                   toolCounts.empty() && !hasJobState;
        }
        const ChunkSave* Find(int layer, int kind, int32_t chunk) const;
    };
    static uint64_t Key(int layer, int kind, int32_t chunk)
    {
        return uint64_t(uint32_t(layer)) << 33 | uint64_t(kind & 1) << 32 | uint32_t(chunk);
    }
    ChunkSave* OpenChunk(int layer, int kind, int32_t chunk, int32_t capacity);
    void Undo(Edit& edit);
    void Trim();
    void PurgeDeleted(const Edit& edit);
    // Clears the changed bit of the objects `previous` changed, except those `current` holds.
    void ClearChangedBits(const Edit& previous, const Edit& current);
    void NoteDocumentModified();

    CVXJob* m_job;
    std::deque<Edit> m_edits;
    Edit m_current;
    bool m_open = false;
    int64_t m_bytes = 0;
    int64_t m_byteLimit = kMaxBytes;
    // The chunk of the last RecordRecord: edits record slot after slot of one chunk.
    int32_t m_lastChunk = -1;
    uint64_t m_lastKey = 0;
};
