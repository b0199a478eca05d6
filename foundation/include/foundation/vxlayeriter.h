#pragma once
// Walks over a job's layers in the one order that drawing, statistics, the query and the
// explorer share: data-layer slots (forward or reverse, with a selection mask, kind flags, a
// physical-layer filter and an optional bound at the last used slot), and physical layers with
// the data layers on each (image layers first, then drill and rout layers; a through drill
// layer only under physical layer 0; an optional first pass over layers on no physical layer).
//
// Derived iterators replace only the acceptance tests. Iterators live on the stack for one
// walk; a used-only walk may lower the job's last used indices past slots that are empty.

#include <cstdint>

#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxlayergroup.h"

class CVXDataLayerIterator {
public:
    // physicalLayer: -1 (or any value outside 0-127) for none. group: null selects every slot.
    explicit CVXDataLayerIterator(CVXJob* job, bool reverse = false, unsigned kindFlags = 0, bool usedOnly = false,
                                  int physicalLayer = -1, const CVXLayerGroup* group = nullptr);
    virtual ~CVXDataLayerIterator() = default;

    // Before the first slot: -1 forward; reverse 256, or the last used slot + 1 when used only.
    int GetStartIndex() const;
    // After the last slot: forward 256, or the last used slot + 1 when used only; reverse -1.
    // Read afresh at every step, since a walk may lower the job's last used slot.
    int GetEndIndex() const;
    // Advances to the next accepted slot; false at the end.
    bool Next();
    // The current slot passes the mask, used-only, kind and physical-layer tests.
    virtual bool IsAccepted() const;
    // 128 or more (or a negative value) removes the limit.
    void SetPhysicalLayer(int n);
    int GetPhysicalLayer() const { return m_physicalLayer; }
    // Refills the mask: null selects all 256 slots (answers 256); a group answers what the
    // job's layer-list parser answers (the number of slots selected, -1 on a syntax error,
    // which selects nothing).
    int SetLayerList(const CVXLayerGroup* group);
    // Back to the start position (own).
    void Restart() { m_index = GetStartIndex(); }

    CVXJob* GetJob() const { return m_job; }
    bool IsReverse() const { return m_reverse; }
    unsigned GetKindFlags() const { return m_kindFlags; }
    bool IsUsedOnly() const { return m_usedOnly; }
    // The current position (a slot, or the start or end position).
    int GetCurrentIndex() const { return m_index; }
    // The layer of the current slot; null at the start or end.
    CVXDataLayer* GetCurrentLayer() const { return m_job ? m_job->GetNthDataLayer(m_index) : nullptr; }
    bool IsSelected(int slot) const { return slot >= 0 && slot < kVXDataLayerSlots && m_mask[slot] != 0; }

    // A slot is used when its layer holds point or line objects.
    static bool IsUsed(const CVXDataLayer* layer) { return layer && layer->HasObjects(); }

protected:
    CVXJob* m_job;
    bool m_reverse;
    unsigned m_kindFlags;
    bool m_usedOnly;
    int m_physicalLayer = -1;
    int m_index = -1;
    uint8_t m_mask[kVXDataLayerSlots];
};

// Non-template work of the physical-layer iterator.
namespace vxlayeriter {
// Tool-list slots 128-255: a drill table (a drill or rout layer).
inline bool HasDrillTools(const CVXDataLayer* layer)
{
    const int slot = layer->GetToolListNum();
    return slot >= 128 && slot < 256;
}
// Used-only walks: whether a used data layer lies on physical layer `phys`; keeps the physical
// layer's last known loaded data layer and empty mark, and the job's last used index, tight.
bool PhysicalLayerHoldsData(CVXJob* job, int phys);
// Used-only walks: whether a used data layer lies on no physical layer; when none does, the
// job's last used data-layer index is brought down to the last used slot met.
bool UnassignedLayersHoldData(CVXJob* job);
// Whether a data layer of the set lies on physical layer `phys`.
bool SetHasLayerOn(CVXJob* job, const CVXLayerSet& set, int phys);
// Whether a data layer of the set with aperture-table tools lies on no physical layer.
bool SetHasUnassignedImageLayer(CVXJob* job, const CVXLayerSet& set);
// The evaluated group (evaluation flag 1: an empty text is an empty set).
CVXLayerSet EvaluateGroup(CVXJob* job, const CVXLayerGroup& group);
} // namespace vxlayeriter

// Physical layers, and for each the data layers on it, through an inner data-layer iterator of
// type T. Forward visits physical layers 1, 2, ... up to the last and then 0; reverse the last
// down to 0. Per physical layer the data layers without drill tools come first (pass 1), then
// the drill and rout layers (pass 0).
template <class T>
class CVXBasePhysicalLayerIterator {
public:
    // kindFlags go to the inner iterator (callers pass 0 or 3). group: null for all layers.
    CVXBasePhysicalLayerIterator(CVXJob* job, bool reverse, unsigned kindFlags, bool usedOnly,
                                 bool includeUnassigned, const CVXLayerGroup* group)
        : m_job(job), m_kindFlags(kindFlags), m_usedOnly(usedOnly), m_hasGroup(group != nullptr),
          m_reverse(reverse), m_group(group ? *group : CVXLayerGroup(QStringLiteral("*"), 2)),
          m_includeUnassigned(includeUnassigned)
    {
        if (m_hasGroup && m_job)
            m_set = vxlayeriter::EvaluateGroup(m_job, m_group);
        m_initialState = (m_includeUnassigned && !m_hasGroup) ? 2 : 0;
        if (m_hasGroup && m_job && vxlayeriter::SetHasUnassignedImageLayer(m_job, m_set))
            m_initialState = 2;
        ToStart();
    }
    virtual ~CVXBasePhysicalLayerIterator() = default;
    CVXBasePhysicalLayerIterator(const CVXBasePhysicalLayerIterator&) = delete;
    CVXBasePhysicalLayerIterator& operator=(const CVXBasePhysicalLayerIterator&) = delete;

    // Back to the start, as after construction.
    void Reset()
    {
        ToStart();
        PrepareInner();
    }

    // Back to the first data layer of the physical layer (or pass) the iterator stands on.
    void RewindDataLayers()
    {
        if (!m_inner)
            return;
        m_inner->Restart();
        m_pass = 1;
    }

    // Advances to the next physical layer (or to the pass over layers on no physical layer)
    // and puts the inner iterator before its first data layer; false at the end.
    bool Next()
    {
        if (m_done || !m_job)
            return false;
        if (m_state == 2) {
            m_state = 1;
            m_pass = 1;
            if (m_inner) {
                m_inner->SetPhysicalLayer(-1);
                m_inner->Restart();
            }
            if (!m_usedOnly || vxlayeriter::UnassignedLayersHoldData(m_job))
                return true;
        }
        for (;;) {
            m_state = 0;
            if (!Step())
                return false;
            if (m_inner) {
                m_inner->Restart();
                m_inner->SetPhysicalLayer(m_visited);
            }
            if (!IsAccepted())
                continue;
            m_pass = 1;
            if (m_usedOnly && !vxlayeriter::PhysicalLayerHoldsData(m_job, m_visited))
                continue;
            if (m_inner)
                m_inner->Restart();
            return true;
        }
    }

    // Advances the inner iterator to the next data layer of the current physical layer (or of
    // the pass over layers on no physical layer); false when none is left.
    bool NextDataLayer()
    {
        if (!m_inner || m_done || (m_state == 0 && m_visited < 0) || m_state == 2)
            return false;
        for (;;) {
            if (!m_inner->Next()) {
                if (m_pass != 1)
                    return false;
                m_pass = 0;
                m_inner->Restart();
                continue;
            }
            const CVXDataLayer* layer = m_inner->GetCurrentLayer();
            if (!layer)
                continue;
            const bool drill = vxlayeriter::HasDrillTools(layer);
            if (m_pass == 1 ? drill : !drill)
                continue;
            if (m_state == 1) {
                if (!layer->IsOnAnyPhysicalLayer())
                    return true;
                continue;
            }
            // A drill layer that also lies on physical layer 0 is visited once, under 0.
            if (m_pass == 1 || m_visited == 0 || !layer->IsOnNthPhysicalLayer(0))
                return true;
        }
    }

    bool IsDone() const { return m_done; }
    // The physical layer being visited; -1 in the pass over layers on no physical layer and
    // before the first or after the last.
    int GetCurrentPhysicalLayer() const { return m_state == 1 || m_done ? -1 : m_visited; }
    // The slot of the inner iterator's current data layer.
    int GetCurrentDataLayer() const { return m_inner ? m_inner->GetCurrentIndex() : -1; }
    T* GetDataLayerIterator() const { return m_inner; }
    bool IsInUnassignedPass() const { return m_state == 1; }
    const CVXLayerSet& GetLayerSet() const { return m_set; }
    const CVXLayerGroup& GetLayerGroup() const { return m_group; }
    CVXJob* GetJob() const { return m_job; }

    // True when no layer group was given, or a data layer of the group lies on the visited
    // physical layer.
    virtual bool IsAccepted() { return !m_hasGroup || vxlayeriter::SetHasLayerOn(m_job, m_set, m_visited); }

protected:
    // Called by the derived class once its embedded inner iterator is built.
    void SetDataLayerIterator(T* inner)
    {
        m_inner = inner;
        PrepareInner();
    }

    // The last physical-layer slot a walk reaches.
    int LastSlot() const
    {
        if (!m_usedOnly)
            return kVXPhysicalLayerSlots - 1;
        const int last = m_job ? m_job->GetLastUsedPhysicalLayer() : 0;
        return last < 0 ? 0 : (last >= kVXPhysicalLayerSlots ? kVXPhysicalLayerSlots - 1 : last);
    }

    CVXJob* m_job;
    unsigned m_kindFlags;
    bool m_usedOnly;
    bool m_hasGroup;
    T* m_inner = nullptr;
    bool m_reverse;
    CVXLayerGroup m_group;
    CVXLayerSet m_set;
    bool m_includeUnassigned;
    // 1 while data layers without drill tools are visited, 0 while drill and rout layers are.
    // A derived acceptance test may read and write it.
    int m_pass = 1;
    // 0 walking physical layers, 2 the pass over unassigned layers is due, 1 in that pass.
    int m_state = 0;
    int m_position = -1;
    int m_visited = -1;
    bool m_done = false;

private:
    void ToStart()
    {
        m_state = m_initialState;
        m_pass = 1;
        m_done = false;
        m_visited = -1;
        m_position = m_reverse ? LastSlot() + 1 : -1;
    }
    void PrepareInner()
    {
        if (!m_inner)
            return;
        m_inner->Restart();
        m_pass = 1;
        if (m_state == 2)
            m_inner->SetPhysicalLayer(-1);
    }
    // One physical position on; false (and done) past the last.
    bool Step()
    {
        if (m_reverse) {
            m_position = (m_position > LastSlot() + 1 ? LastSlot() + 1 : m_position) - 1;
            m_visited = m_position;
        } else if (m_visited == 0) {
            // Physical layer 0 comes last going forward.
            m_position = kVXPhysicalLayerSlots;
            m_visited = -1;
        } else {
            ++m_position;
            m_visited = m_position + 1 > LastSlot() ? 0 : m_position + 1;
        }
        if (m_visited < 0) {
            m_done = true;
            m_visited = -1;
            return false;
        }
        return true;
    }

    int m_initialState = 0;
};

// The physical-layer iterator over an embedded data-layer iterator, which walks the slots in
// reverse with the same kind flags, used-only bound and group.
class CVXPhysicalLayerIterator : public CVXBasePhysicalLayerIterator<CVXDataLayerIterator> {
public:
    CVXPhysicalLayerIterator(CVXJob* job, bool reverse = false, unsigned kindFlags = 0, bool usedOnly = true,
                             bool includeUnassigned = false, const CVXLayerGroup* group = nullptr);

private:
    CVXDataLayerIterator m_dataLayers;
};
