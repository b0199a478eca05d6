/*
 * Walks a job's data layers and physical layers in either direction, filtered by use, view state,
 * physical layer and layer group. The data-layer iterator steps through slot numbers and tests
 * each one, and the physical-layer iterator owns such an iterator for its inner walk. The helper
 * functions answer whether a layer or a layer set holds data. Two of them also write to the job
 * while answering: they store marks and lower the last-used bounds.
 */
#include "foundation/vxlayeriter.h"

#include <algorithm>

CVXDataLayerIterator::CVXDataLayerIterator(CVXJob* job, bool reverse, unsigned kindFlags, bool usedOnly,
                                           int physicalLayer, const CVXLayerGroup* group)
    : m_job(job), m_reverse(reverse), m_kindFlags(kindFlags), m_usedOnly(usedOnly)
{
    SetPhysicalLayer(physicalLayer);
    SetLayerList(group);
    Restart();
}

// The start lies one step outside the range, because Next moves before it tests. With last used
// slot 5, a reverse walk over used layers starts at 6 and visits 5 first.
int CVXDataLayerIterator::GetStartIndex() const
{
    if (!m_reverse)
        return -1;
    if (!m_usedOnly || !m_job)
        return kVXDataLayerSlots;
    return std::clamp(m_job->GetLastUsedDataLayer(), -1, kVXDataLayerSlots - 1) + 1;
}

// The end is exclusive. With last used slot 5 a forward walk ends at 6; with no used layer the
// clamp gives -1, so the end is 0 and the first step from -1 already finishes.
int CVXDataLayerIterator::GetEndIndex() const
{
    if (m_reverse)
        return -1;
    if (!m_usedOnly || !m_job)
        return kVXDataLayerSlots;
    return std::clamp(m_job->GetLastUsedDataLayer(), -1, kVXDataLayerSlots - 1) + 1;
}

// Advances to the next accepted slot, or parks on the end index and returns false. The end is read
// again on every step, since the job's last-used bound can change during a walk.
bool CVXDataLayerIterator::Next()
{
    if (!m_job) {
        m_index = GetEndIndex();
        return false;
    }
    for (;;) {
        const int end = GetEndIndex();
        // The end may have come down below the position since the last step.
        if (m_reverse ? m_index <= end : m_index >= end) {
            m_index = end;
            return false;
        }
        m_index += m_reverse ? -1 : 1;
        if (m_index == end)
            return false;
        if (IsAccepted())
            return true;
    }
}

// An unset filter lets everything through: kind flags of 0 accept any view state, and physical
// layer -1 accepts any assignment. The range and mask test comes first because m_index also takes
// values just outside the slots.
bool CVXDataLayerIterator::IsAccepted() const
{
    if (m_index < 0 || m_index >= kVXDataLayerSlots || !m_mask[m_index])
        return false;
    const CVXDataLayer* layer = m_job ? m_job->GetNthDataLayer(m_index) : nullptr;
    if (!layer)
        return false;
    if (m_usedOnly && !IsUsed(layer))
        return false;
    if (m_kindFlags != 0 && (m_kindFlags & unsigned(layer->GetViewState())) == 0)
        return false;
    return m_physicalLayer < 0 || layer->IsOnNthPhysicalLayer(m_physicalLayer);
}

// Any number out of range switches the filter off instead of matching nothing.
void CVXDataLayerIterator::SetPhysicalLayer(int n)
{
    m_physicalLayer = n >= 0 && n < kVXPhysicalLayerSlots ? n : -1;
}

// Without a group every slot is allowed. A group without a job cannot be parsed, so it allows none
// and returns 0.
int CVXDataLayerIterator::SetLayerList(const CVXLayerGroup* group)
{
    if (!group || !m_job) {
        std::fill(std::begin(m_mask), std::end(m_mask), uint8_t(group ? 0 : 1));
        return group ? 0 : kVXDataLayerSlots;
    }
    return m_job->ParseLayerList(*group, m_mask);
}

// ---- physical-layer iterator ----

namespace vxlayeriter {

// Tries the remembered slot before scanning, and a successful scan stores its slot so that the
// next call can stop at the first test. The empty mark is brought up to date on every path that
// finds the physical layer.
bool PhysicalLayerHoldsData(CVXJob* job, int phys)
{
    CVXPhysicalLayer* p = job->GetNthPhysicalLayer(phys);
    if (!p)
        return false;
    // Clamping keeps the scan inside the slot table; a bound of -1 makes the loop run zero times.
    const int lastData = std::clamp(job->GetLastUsedDataLayer(), -1, kVXDataLayerSlots - 1);
    const auto holds = [&](int slot) {
        const CVXDataLayer* d = job->GetNthDataLayer(slot);
        return slot <= lastData && CVXDataLayerIterator::IsUsed(d) && d->IsOnNthPhysicalLayer(phys);
    };
    if (holds(p->GetLastKnownLoadedDataLayer())) {
        p->SetEmptyMark(false);
        return true;
    }
    for (int slot = 0; slot <= lastData; ++slot)
        if (holds(slot)) {
            p->SetLastKnownLoadedDataLayer(slot);
            p->SetEmptyMark(false);
            return true;
        }
    p->SetEmptyMark(true);
    // Lowered only past a slot the data model counts as unused: a named or typed physical
    // layer without data must stay inside the bound that merges and inserts rely on.
    if (phys != 0 && phys == job->GetLastUsedPhysicalLayer() && p->IsPlaceholder())
        job->SetLastUsedPhysicalLayer(phys - 1);
    return false;
}

// Stops at the first used layer that is on no physical layer. Only a complete scan without such a
// layer goes on to lower the last-used bound.
bool UnassignedLayersHoldData(CVXJob* job)
{
    const int lastData = std::clamp(job->GetLastUsedDataLayer(), -1, kVXDataLayerSlots - 1);
    int lastMet = -1;
    for (int slot = 0; slot <= lastData; ++slot) {
        const CVXDataLayer* d = job->GetNthDataLayer(slot);
        if (!CVXDataLayerIterator::IsUsed(d))
            continue;
        if (!d->IsOnAnyPhysicalLayer())
            return true;
        lastMet = slot;
    }
    // As above: never below a layer that has a name, a source or a physical layer.
    int bound = lastData;
    // Example: bound 9, last used layer met at 4, slots 7 to 9 blank and slot 6 named. The loop
    // stops at 6, and the job's bound becomes 6.
    while (bound > lastMet && job->GetNthDataLayer(bound)->IsBlank())
        --bound;
    if (bound != lastData)
        job->SetLastUsedDataLayer(bound);
    return false;
}

bool SetHasLayerOn(CVXJob* job, const CVXLayerSet& set, int phys)
{
    for (int slot : set.Layers())
        if (const CVXDataLayer* d = job->GetNthDataLayer(slot); d && d->IsOnNthPhysicalLayer(phys))
            return true;
    return false;
}

bool SetHasUnassignedImageLayer(CVXJob* job, const CVXLayerSet& set)
{
    for (int slot : set.Layers())
        if (const CVXDataLayer* d = job->GetNthDataLayer(slot);
            d && d->GetToolListNum() < 128 && d->GetPhysicalLayerMembership() < 0)
            return true;
    return false;
}

CVXLayerSet EvaluateGroup(CVXJob* job, const CVXLayerGroup& group)
{
    CVXLayerSet set;
    CVXLayerGroupParser parser(job, group, 1);
    // A syntax error is reported once, by the inner iterator's layer-list parse of the same
    // group; here it only leaves the set empty.
    QString err;
    if (!parser.Evaluate(set, &err))
        set.Clear();
    return set;
}

} // namespace vxlayeriter

CVXPhysicalLayerIterator::CVXPhysicalLayerIterator(CVXJob* job, bool reverse, unsigned kindFlags, bool usedOnly,
                                                   bool includeUnassigned, const CVXLayerGroup* group)
    : CVXBasePhysicalLayerIterator<CVXDataLayerIterator>(job, reverse, kindFlags, usedOnly, includeUnassigned, group),
      m_dataLayers(job, true, kindFlags, usedOnly, -1, group)
{
    // The base class is constructed before m_dataLayers, so the pointer is handed over here, once
    // the member exists. The inner iterator always runs in reverse, whatever the outer direction.
    SetDataLayerIterator(&m_dataLayers);
}
