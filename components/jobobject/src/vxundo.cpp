#include "vxdb/vxundo.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "vxdb/vxjob.h"

void CVXUndoJournal::BeginEdit(int commandId)
{
    if (m_open)
        CommitEdit();
    m_current = Edit();
    m_current.commandId = commandId;
    m_open = true;
}

void CVXUndoJournal::CommitEdit()
{
    if (!m_open)
        return;
    m_open = false;
    m_bytes += m_current.bytes;
    m_edits.push_back(std::move(m_current));
    m_current = Edit();
    Trim();
}

void CVXUndoJournal::AbortEdit()
{
    if (!m_open)
        return;
    m_open = false;
    Undo(m_current);
    m_current = Edit();
}

void CVXUndoJournal::RecordRecord(CVXDataLayer* layer, int kind, int32_t chunk, int32_t slot)
{
    if (!m_open || !layer)
        return;
    const int n = layer->GetLayerNum();
    for (const RecordEntry& e : m_current.records)
        if (e.layer == n && e.kind == kind && e.chunk == chunk && e.slot == slot)
            return; // the bytes before the first change are what counts
    RecordEntry e{n, kind, chunk, slot, 1, {}};
    if (kind == 0) {
        const CVXPointChunk* c = layer->Points().GetChunk(chunk);
        if (!c || slot < 0 || slot >= c->GetCount())
            return;
        std::memcpy(e.bytes, &(*c)[slot], 24);
    } else {
        const CVXLineChunk* c = layer->Lines().GetChunk(chunk);
        if (!c || slot < 0 || slot >= c->GetCount())
            return;
        std::memcpy(e.bytes, &(*c)[slot], 24);
        if ((*c)[slot].IsArcHead() && slot + 1 < c->GetCount()) {
            std::memcpy(e.bytes + 24, &(*c)[slot + 1], 24);
            e.count = 2;
        }
    }
    m_current.records.push_back(e);
    m_current.bytes += int64_t(sizeof(RecordEntry));
}

void CVXUndoJournal::RecordAppend(CVXDataLayer* layer, int kind)
{
    if (!m_open || !layer)
        return;
    AppendEntry a{layer->GetLayerNum(), kind, 0, 0};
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

void CVXUndoJournal::RecordPlacementCount(CVXDataLayer* layer)
{
    if (m_open && layer)
        m_current.placementCounts.emplace_back(layer->GetLayerNum(), layer->GetStepAndRepeatCount());
}

void CVXUndoJournal::RecordJobState()
{
    if (!m_open || !m_job || m_current.hasJobState)
        return;
    m_current.hasJobState = true;
    m_current.state = {m_job->GetCurrentLocation(), m_job->GetLastMoveOffset(), m_job->GetPasteRefPoint(),
                       m_job->GetMarkedExtents()};
}

void CVXUndoJournal::Undo(Edit& edit)
{
    if (!m_job)
        return;
    std::set<int> touched;
    // Appended objects go first (purged), then the old bytes come back, newest first.
    for (auto it = edit.appends.rbegin(); it != edit.appends.rend(); ++it) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(it->layer);
        touched.insert(it->layer);
        const auto purge = [&](auto& list) {
            for (int32_t c = std::max(0, it->chunks - 1); c < list.GetChunkCount(); ++c) {
                auto& chunk = *list.GetChunk(c);
                const int32_t from = c == it->chunks - 1 ? it->lastCount : 0;
                for (int32_t s = from; s < chunk.GetCount(); ++s)
                    chunk[s].x0 = kVXMarkerPurged;
                list.MarkDirty(c);
            }
        };
        if (it->kind == 0)
            purge(layer->Points());
        else
            purge(layer->Lines());
    }
    for (auto it = edit.records.rbegin(); it != edit.records.rend(); ++it) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(it->layer);
        touched.insert(it->layer);
        if (it->kind == 0) {
            CVXPointChunk* c = layer->Points().GetChunk(it->chunk);
            if (c && it->slot < c->GetCount())
                std::memcpy(&(*c)[it->slot], it->bytes, 24);
            layer->Points().MarkDirty(it->chunk);
        } else {
            CVXLineChunk* c = layer->Lines().GetChunk(it->chunk);
            if (c && it->slot + it->count <= c->GetCount())
                std::memcpy(&(*c)[it->slot], it->bytes, size_t(24 * it->count));
            layer->Lines().MarkDirty(it->chunk);
        }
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
        while (layer->GetStepAndRepeatCount() > std::max(1, it->second))
            layer->RemoveStepAndRepeat(layer->GetStepAndRepeatCount() - 1);
        touched.insert(it->first);
    }
    if (edit.hasJobState) {
        m_job->SetCurrentLocation(edit.state.location);
        m_job->SetLastMoveOffset(edit.state.lastMove);
        m_job->SetPasteRefPoint(edit.state.pasteRef);
        m_job->SetMarkedExtents(edit.state.markedExtents);
    }
    for (int n : touched) {
        CVXDataLayer* layer = m_job->GetNthDataLayer(n);
        layer->ChangeVersion();
        layer->NoteRecordChanged(0, -1, 0);
        layer->NoteRecordChanged(1, -1, 0);
    }
    m_job->RecountMarked();
}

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
    return true;
}

void CVXUndoJournal::PurgeDeleted(const Edit& edit)
{
    if (!m_job)
        return;
    for (const RecordEntry& e : edit.records) {
        // A later edit that kept the same slot still needs it.
        bool later = false;
        for (const Edit& other : m_edits)
            for (const RecordEntry& o : other.records)
                later = later || (o.layer == e.layer && o.kind == e.kind && o.chunk == e.chunk && o.slot == e.slot);
        if (later)
            continue;
        CVXDataLayer* layer = m_job->GetNthDataLayer(e.layer);
        const auto purge = [&](auto& list) {
            auto* c = list.GetChunk(e.chunk);
            if (!c || e.slot + e.count > c->GetCount())
                return;
            auto& o = (*c)[e.slot];
            if (o.IsMarkerSlot() || !(o.GetEditCode() & (kVXEditDeleted | kVXEditSuperseded)))
                return;
            for (int k = 0; k < e.count; ++k)
                (*c)[e.slot + k].x0 = kVXMarkerPurged;
            list.MarkDirty(e.chunk);
        };
        if (e.kind == 0)
            purge(layer->Points());
        else
            purge(layer->Lines());
    }
}

void CVXUndoJournal::Trim()
{
    while (!m_edits.empty() && (int(m_edits.size()) > kMaxEdits || m_bytes > kMaxBytes)) {
        Edit oldest = std::move(m_edits.front());
        m_edits.pop_front();
        m_bytes -= oldest.bytes;
        PurgeDeleted(oldest);
    }
}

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
