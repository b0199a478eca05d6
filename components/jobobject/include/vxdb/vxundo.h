#pragma once
// The undo journal of a job: the editing library records the bytes of every record before an
// edit first changes it, where appended objects start, placements and job state; undoing
// restores them.

#include <cstdint>
#include <deque>
#include <vector>

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxgeometry.h"

class CVXJob;
class CVXDataLayer;
class CVXStepAndRepeatInfo;

class CVXUndoJournal {
public:
    static constexpr int kMaxEdits = 16;
    static constexpr int64_t kMaxBytes = int64_t(256) << 20;

    explicit CVXUndoJournal(CVXJob* job) : m_job(job) {}

    void BeginEdit(int commandId);
    void CommitEdit();
    // Restores what the open edit recorded and drops it.
    void AbortEdit();
    bool IsEditOpen() const { return m_open; }

    // kind 0 points, 1 lines. An arc head takes its continuation slot along.
    void RecordRecord(CVXDataLayer* layer, int kind, int32_t chunk, int32_t slot);
    // Objects appended after this call are removed by undo.
    void RecordAppend(CVXDataLayer* layer, int kind);
    void RecordPlacement(CVXStepAndRepeatInfo* placement);
    // Placements added after this call are removed by undo.
    void RecordPlacementCount(CVXDataLayer* layer);
    void RecordJobState();

    // True when an edit was undone.
    bool UndoLastEdit();
    int GetEditCount() const { return int(m_edits.size()); }
    int GetLastCommandId() const { return m_edits.empty() ? 0 : m_edits.back().commandId; }
    // Drops every edit; deleted and superseded objects they kept are purged.
    void Clear();

private:
    struct RecordEntry {
        int layer;
        int kind;
        int32_t chunk, slot;
        int count; // 1 or 2 records
        uint8_t bytes[48];
    };
    struct AppendEntry {
        int layer;
        int kind;
        int32_t chunks;    // chunk count at the time
        int32_t lastCount; // slots in use of the last chunk then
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
    };
    struct Edit {
        int commandId = 0;
        std::vector<RecordEntry> records;
        std::vector<AppendEntry> appends;
        std::vector<PlacementEntry> placements;
        std::vector<std::pair<int, int>> placementCounts;
        bool hasJobState = false;
        JobState state;
        int64_t bytes = 0;
    };
    void Undo(Edit& edit);
    void Trim();
    void PurgeDeleted(const Edit& edit);

    CVXJob* m_job;
    std::deque<Edit> m_edits;
    Edit m_current;
    bool m_open = false;
    int64_t m_bytes = 0;
};
