// Dropping explorer items: which dragged type each target accepts, and what a drop does (tables
// copied, converted or made into layers, a table given to a layer, layers moved or copied
// between physical layers and folders, new physical layers).

#include "explorer/vxexploreredits.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxexplorerrules.h"
#include "explorer/vxexplorertree.h"

#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

namespace {

// The physical-layer types the data model names "Parts" and "Probe Points"; workfiles store them.
constexpr int kPhysTypeParts = 6;
constexpr int kPhysTypeProbePoints = 12;

// The job's view updates wait while the drop builds a physical layer.
class DoNotUpdateViews {
public:
    explicit DoNotUpdateViews(CVXJob* job) : m_job(job) { m_job->RaiseBusy(); }
    ~DoNotUpdateViews() { m_job->SetDoNotUpdateViews(0); }
    DoNotUpdateViews(const DoNotUpdateViews&) = delete;
    DoNotUpdateViews& operator=(const DoNotUpdateViews&) = delete;

private:
    CVXJob* m_job;
};

const char* ClassName(int layerClass)
{
    switch (layerClass) {
    case DLC_HOLE_ROUT: return "hole/rout";
    case DLC_PAD_TRACE: return "pad/trace";
    case DLC_PART: return "part";
    default: return "probe";
    }
}

QString TurningUnsupported(int from, int to)
{
    return QStringLiteral("Turning a %1 layer into a %2 layer is unsupported")
        .arg(QLatin1String(ClassName(from)), QLatin1String(ClassName(to)));
}

// The drop of data layers of class d onto a data layer of class t: the edit, or a refusal.
using LayerMove = bool (*)(const std::vector<CVXDataLayer*>&, CVXDataLayer*, bool, QString&);

LayerMove LayerOntoLayer(int d, int t)
{
    const bool holeRout = d == DLC_HOLE_ROUT;
    if (t == DLC_HOLE_ROUT)
        return holeRout ? MoveHolesRoutsLayers : MoveLayersToHolesRoutsLayer;
    return holeRout ? MoveHolesRoutsLayersToLayer : MoveLayersToLayer;
}

} // namespace

bool CVXExplorerTreeCtrl::CanDropExplorerItems(QTreeWidgetItem* target)
{
    if (m_dragged.isEmpty() || !target)
        return false;
    const int dragged = GetNodeType(m_dragged.front());
    const int on = GetNodeType(target);
    switch (dragged) {
    case ENT_APERTURE_TABLE:
        return on == ENT_UNASSIGNED_LAYERS || on == ENT_PHYS_LAYERS || on == ENT_APERTURE_TABLES
               || on == ENT_DRILL_TABLES || on == ENT_DATA_LAYER;
    case ENT_DRILL_TABLE:
        return on == ENT_HOLES_ROUTS || on == ENT_UNASSIGNED_LAYERS || on == ENT_APERTURE_TABLES
               || on == ENT_DRILL_TABLES || on == ENT_DATA_LAYER;
    case ENT_PHYS_LAYER:
        return on == ENT_UNASSIGNED_LAYERS || on == ENT_PHYS_LAYERS || on == ENT_PHYS_LAYER;
    case ENT_DATA_LAYER:
        return on == ENT_HOLES_ROUTS || on == ENT_UNASSIGNED_LAYERS || on == ENT_PHYS_LAYERS
               || on == ENT_PHYS_LAYER || on == ENT_DATA_LAYER;
    default:
        return false;
    }
}

void CVXExplorerTreeCtrl::DropExplorerItems(QTreeWidgetItem* target, bool copy)
{
    if (m_dragged.isEmpty() || !target || !m_job || !CanDropExplorerItems(target))
        return;
    const int dragged = GetNodeType(m_dragged.front());
    const int on = GetNodeType(target);
    const bool expand = !(on == ENT_DRILL_TABLES && dragged == ENT_APERTURE_TABLE)
                        && !(on == ENT_APERTURE_TABLES && dragged == ENT_DRILL_TABLE)
                        && !(on == ENT_DATA_LAYER && dragged != ENT_APERTURE_TABLE)
                        && !(dragged == ENT_PHYS_LAYER && on != ENT_UNASSIGNED_LAYERS);
    if (expand)
        target->setExpanded(true);

    // The objects, in drag order, before the items go.
    std::vector<CVXAperList*> alists;
    std::vector<CVXDrillRack*> racks;
    std::vector<CVXPhysicalLayer*> physicals;
    std::vector<CVXDataLayer*> layers;
    for (QTreeWidgetItem* item : m_dragged) {
        CVXExplorerTreeNode* node = NodeOf(item);
        if (auto* a = dynamic_cast<CVXAListNode*>(node))
            alists.push_back(a->GetAperList());
        else if (auto* r = dynamic_cast<CVXRackNode*>(node))
            racks.push_back(r->GetDrillRack());
        else if (auto* p = dynamic_cast<CVXPhysLyrTreeNode*>(node))
            physicals.push_back(p->GetPhysicalLayer());
        else if (auto* d = dynamic_cast<CVXDataLyrTreeNode*>(node))
            layers.push_back(d->GetDataLayer());
    }
    CVXExplorerTreeNode* targetNode = NodeOf(target);
    CVXDataLayer* targetLayer = nullptr;
    CVXPhysicalLayer* targetPhysical = nullptr;
    if (auto* d = dynamic_cast<CVXDataLyrTreeNode*>(targetNode))
        targetLayer = d->GetDataLayer();
    if (auto* p = dynamic_cast<CVXPhysLyrTreeNode*>(targetNode))
        targetPhysical = p->GetPhysicalLayer();
    CancelDrag();

    CVXExplorerEditScope scope(*this);
    QString err;
    bool ok = true;
    bool redraw = false;
    const auto refuse = [&](const QString& text) {
        err = text;
        ok = false;
    };

    if (dragged == ENT_APERTURE_TABLE || dragged == ENT_DRILL_TABLE) {
        const bool apertures = dragged == ENT_APERTURE_TABLE;
        if (on == ENT_APERTURE_TABLES)
            ok = apertures ? CopyApertureTables(alists, err) : ConvertDrillTablesToApertureTables(racks, err);
        else if (on == ENT_DRILL_TABLES)
            ok = apertures ? ConvertApertureTablesToDrillTables(alists, err) : CopyDrillTables(racks, err);
        else if (on == ENT_DATA_LAYER) {
            redraw = true;
            const size_t count = apertures ? alists.size() : racks.size();
            const int layerClass = targetLayer ? ClassifyDataLayerType(*targetLayer) : DLC_MIXED;
            if (count > 1)
                refuse(LoadStr(apertures ? IDS_MULTIPLE_APERTURE_TABLES : IDS_MULTIPLE_DRILL_TABLES));
            else if (layerClass == DLC_HOLE_ROUT)
                ok = apertures ? AssignApertureTableToHolesRoutsLayer(alists.front(), targetLayer, err)
                               : AssignDrillTableToHolesRoutsLayer(racks.front(), targetLayer, copy, err);
            else if (layerClass == DLC_PAD_TRACE)
                ok = apertures ? AssignApertureTableToLayer(alists.front(), targetLayer, copy, err)
                               : AssignDrillTableToLayer(racks.front(), targetLayer, err);
            else if (layerClass == DLC_PART)
                refuse(apertures ? QStringLiteral("Assigning an Aperture Table to a Part layer is unsupported")
                                 : QStringLiteral("Assigning a Drill Table to a Part layer is unsupported"));
            else if (layerClass == DLC_PROBE)
                refuse(apertures ? QStringLiteral("Assigning an Aperture Table to a layer currently\nusing a Probe "
                                                  "Table is unsupported")
                                 : QStringLiteral("Assigning a Drill Table to a layer currently\nusing a Probe Table "
                                                  "is unsupported"));
        } else {
            // Tables into new layers. On the Physical Layers folder the physical layer comes
            // first; without it no data layer is made (they would land on another layer).
            const bool onPhysicals = on == ENT_PHYS_LAYERS;
            if (onPhysicals && !m_job->InsertEmptyPhysicalLayerAboveNthPhysicalLayer(1)) {
                refuse(LoadStr(IDS_DB_FULL_LAYERS));
            } else {
                const size_t count = apertures ? alists.size() : racks.size();
                for (size_t i = 0; i < count && ok; ++i) {
                    const int n = apertures ? int(i) : 0;
                    if (!m_job->InsertEmptyDataLayerAboveNthDataLayer(n)) {
                        refuse(LoadStr(IDS_DB_FULL_LAYERS));
                        break;
                    }
                    CVXDataLayer* layer = m_job->GetNthDataLayer(n);
                    if (apertures) {
                        CVXAperList* table = alists[i];
                        int found = 0;
                        if (copy) {
                            if (CVXAperList* made = m_job->GetNewAperList(found); found && made) {
                                made->CopyApertureList(*table);
                                made->SetName(CopyOfName(table->GetName()));
                                table = made;
                            }
                        }
                        layer->SetAperListNum(table->GetAperListNum(), 1, 1002, nullptr);
                    } else {
                        layer->SetDrillRackNum(racks[i]->GetDrillRackNum(), 1, 1002, nullptr);
                    }
                    layer->SetName(LoadStr(IDS_NEW_DATA_LAYER));
                    layer->ClearImportRecord();
                    layer->ClearPhysicalLayerMembership();
                    if (onPhysicals)
                        layer->SetIsOnNthPhysicalLayer(1, true);
                    else if (on == ENT_HOLES_ROUTS)
                        layer->SetIsOnNthPhysicalLayer(0, true);
                }
                if (onPhysicals)
                    m_job->GetNthPhysicalLayer(1)->SetName(LoadStr(IDS_NEW_PHYSICAL_LAYER));
            }
        }
    } else if (dragged == ENT_PHYS_LAYER) {
        redraw = true;
        if (on == ENT_UNASSIGNED_LAYERS)
            ok = UnassignPhysicalLayers(physicals, copy, err);
        else
            ok = MovePhysicalLayers(physicals, on == ENT_PHYS_LAYER ? targetPhysical : nullptr, copy, err);
    } else if (dragged == ENT_DATA_LAYER) {
        redraw = true;
        const int d = GetCommonDataLayerClass(layers);
        const bool holeRout = d == DLC_HOLE_ROUT;
        if (d == DLC_MIXED) {
            refuse(LoadStr(IDS_MIXED_DROP));
        } else if (on == ENT_UNASSIGNED_LAYERS) {
            ok = holeRout ? MoveHolesRoutsLayersToLayer(layers, nullptr, copy, err)
                          : MoveDataLayers(layers, nullptr, copy, err);
        } else if (on == ENT_PHYS_LAYER) {
            ok = holeRout ? MoveHolesRoutsLayersToPhysical(layers, targetPhysical, copy, err)
                          : MoveDataLayers(layers, targetPhysical, copy, err);
        } else if (on == ENT_HOLES_ROUTS) {
            if (d == DLC_PART || d == DLC_PROBE)
                refuse(TurningUnsupported(d, DLC_HOLE_ROUT));
            else
                ok = holeRout ? MoveHolesRoutsLayers(layers, nullptr, copy, err)
                              : MoveLayersToHolesRoutsLayer(layers, nullptr, copy, err);
        } else if (on == ENT_DATA_LAYER && targetLayer) {
            const int t = ClassifyDataLayerType(*targetLayer);
            if (t != DLC_MIXED) {
                if (d != t && (d >= DLC_PART || t >= DLC_PART) && targetLayer->IsOnAnyPhysicalLayer())
                    refuse(TurningUnsupported(d, t));
                else
                    ok = LayerOntoLayer(d, t)(layers, targetLayer, copy, err);
            }
        } else if (on == ENT_PHYS_LAYERS) {
            DoNotUpdateViews wait(m_job);
            if (!m_job->InsertEmptyPhysicalLayerAboveNthPhysicalLayer(1)) {
                refuse(LoadStr(IDS_DB_FULL_LAYERS));
            } else {
                CVXPhysicalLayer* made = m_job->GetNthPhysicalLayer(1);
                made->SetName(LoadStr(IDS_NEW_PHYSICAL_LAYER));
                if (d == DLC_PART)
                    made->SetType(kPhysTypeParts);
                else if (d == DLC_PROBE)
                    made->SetType(kPhysTypeProbePoints);
                ok = holeRout ? MoveHolesRoutsLayersToPhysical(layers, made, copy, err)
                              : MoveDataLayers(layers, made, copy, err);
                // Refused, declined or failed: no empty physical layer is left behind.
                if (!made->ContainsAnyDataLayer())
                    m_job->DeleteNthPhysicalLayer(made->GetPhysicalLayerNum());
            }
        }
    }
    if (!ok)
        WarnOf(err);
    else if (redraw)
        RequestViewRedraw();
}
