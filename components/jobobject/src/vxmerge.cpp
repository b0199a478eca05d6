// Merge Job: another job's tool lists, layers, physical layers and nets appended to this one.

#include <algorithm>

#include "vxdb/vxjob.h"

namespace {
// Moves copied records into this job's numbering. Net 0 stays 0, and a code pushed past
// kVXMaxNetCode becomes 0, in step with Merge, which stores no name for such a code. Tool numbers
// are capped at the maximum instead.
template <class Obj>
void ShiftRecords(VXChunkList<Obj>& list, int netOffset, int toolOffset)
{
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        auto& chunk = *list.GetChunk(c);
        for (int32_t s = 0; s < chunk.GetCount(); ++s) {
            Obj& o = chunk[s];
            if (o.IsMarkerSlot())
                continue;
            const int net = o.GetNetCode();
            if (net != 0 && netOffset != 0) {
                const int shifted = net + netOffset;
                o.SetNetCodeRaw(shifted <= kVXMaxNetCode ? shifted : 0);
            }
            if (toolOffset != 0) {
                const int tool = o.GetToolNumber() + toolOffset;
                o.SetToolNumberRaw(std::min(tool, kVXMaxToolNumber));
            }
        }
        list.MarkDirty(c);
    }
}
} // namespace

// A merge may be partial: what fits stays in the job, the rest is listed in leftOut, and the
// result is then false. The maps and offsets are worked out first because the data layer loop
// needs them to translate the numbers in the copied layers.
bool CVXJob::Merge(CVXJob& other, int, int, QString* err)
{
    QStringList leftOut;

    // Tool lists: each used list of the other job into the next empty slot of its kind.
    std::vector<int> listMap(kVXToolListSlots, -1);
    for (int slot = 0; slot < kVXBOMSlot; ++slot) {
        CVXToolList* from = other.GetToolList(slot);
        if (from->IsEmpty())
            continue;
        // Slots come in blocks of 128, one block for each kind, so slot 130 may only go to 128
        // through 255.
        const int first = slot / 128 * 128;
        for (int to = first; to < first + 128; ++to) {
            CVXToolList* target = GetToolList(to);
            // The search in listMap keeps a slot already handed out from being chosen again, even
            // if it still reads as empty.
            if (target->IsEmpty() && std::find(listMap.begin(), listMap.end(), to) == listMap.end()) {
                target->CopyFrom(*from);
                listMap[size_t(slot)] = to;
                break;
            }
        }
        if (listMap[size_t(slot)] < 0)
            leftOut << from->GetStrText();
    }
    // The bill of materials: components appended, their package indices shifted.
    CVXBOM* bom = GetBOM();
    const CVXBOM* otherBom = other.GetBOM();
    // Both offsets must be read before anything is appended. With 10 components here, the other
    // job's component 3 becomes 13.
    const int componentOffset = bom->GetNTools();
    const int packageOffset = bom->GetPackageList().GetNTools();
    for (int i = 0; i < otherBom->GetPackageList().GetNTools(); ++i)
        bom->GetPackageList().AppendTool(*otherBom->GetPackageList().GetTool(i));
    for (int i = 0; i < otherBom->GetNTools(); ++i) {
        CVXComponent* c = bom->AppendTool(*otherBom->GetTool(i));
        if (!c) {
            // Counts the failed component and all after it: a failure at index 3 of 5 reports 2.
            leftOut << QStringLiteral("%1 components").arg(otherBom->GetNTools() - i);
            break;
        }
        // A negative index refers to no package and must not be shifted.
        if (c->packageIndex >= 0)
            c->packageIndex += packageOffset;
    }
    // The bill of materials was appended in place, so layers using it keep the same slot number.
    listMap[kVXBOMSlot] = kVXBOMSlot;

    // Physical layers 1..n after this job's last used one.
    std::vector<int> physMap(kVXPhysicalLayerSlots, -1);
    // Slot 0 exists in both jobs and maps to itself. The others follow the last used one: with 4
    // in use here, the other job's 1 to 3 become 5 to 7. An entry of -1 means there was no room.
    physMap[0] = 0;
    int nextPhys = m_lastPhysLayer + 1;
    for (int p = 1; p <= other.m_lastPhysLayer; ++p) {
        if (nextPhys >= kVXPhysicalLayerSlots) {
            leftOut << other.GetNthPhysicalLayer(p)->GetStrText();
            continue;
        }
        GetNthPhysicalLayer(nextPhys)->CopySettings(*other.GetNthPhysicalLayer(p));
        physMap[size_t(p)] = nextPhys++;
    }

    // Nets: the other job's codes shifted past this job's highest.
    const int netOffset = GetHighestNetCode();
    const auto& names = other.m_nets.Names();
    for (size_t code = 1; code < names.size(); ++code)
        if (!names[code].isEmpty() && int(code) + netOffset <= kVXMaxNetCode)
            m_nets.SetName(int(code) + netOffset, names[code]);

    // Data layers.
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        const CVXDataLayer* from = other.GetNthDataLayer(i);
        if (from->IsBlank())
            continue;
        // m_lastDataLayer grows with each copied layer, so blank layers in the other job leave no
        // gaps here.
        const int to = m_lastDataLayer + 1;
        if (to >= kVXDataLayerSlots) {
            leftOut << from->GetStrText();
            continue;
        }
        CVXDataLayer* layer = GetNthDataLayer(to);
        layer->Copy(*from, 1);
        layer->Compact();
        const int list = from->GetToolListNum();
        // The copied number refers to the other job's slots. A list that found no room leaves the
        // layer with -1.
        layer->m_toolList = list >= 0 && list < kVXToolListSlots ? listMap[size_t(list)] : -1;
        // Rebuilt bit by bit through physMap; membership in a physical layer that was left out is
        // dropped.
        std::bitset<128> membership;
        for (int b = 0; b < kVXPhysicalLayerSlots; ++b)
            if (from->GetMembership().test(size_t(b)) && physMap[size_t(b)] >= 0)
                membership.set(size_t(physMap[size_t(b)]));
        layer->m_membership = membership;
        // Only points on a layer using the bill of materials have their tool numbers shifted,
        // because other tool lists were copied whole and keep their numbering.
        ShiftRecords(layer->m_points, netOffset, list == kVXBOMSlot ? componentOffset : 0);
        ShiftRecords(layer->m_lines, netOffset, 0);
        // A nonzero context came from the other job's numbering, so this job allocates one of its
        // own.
        if (layer->m_import.loadContext != 0)
            layer->m_import.loadContext = AllocateLoadContext();
        m_lastDataLayer = std::max(m_lastDataLayer, to);
    }

    UpdateLastUsed();
    RecountMarked();
    // Drops the earlier undo steps, which predate the merged contents.
    m_undo.Clear();
    ChangeVersion();
    if (!leftOut.isEmpty()) {
        const QString text =
            QStringLiteral("The job does not have room for everything merged. Left out: %1.").arg(leftOut.join(QStringLiteral(", ")));
        Warn(text, nullptr, 2);
        if (err)
            *err = text;
    }
    if (m_fns.jobChanged)
        m_fns.jobChanged();
    return leftOut.isEmpty();
}
