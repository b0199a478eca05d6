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

// Whether the target opens to show what was dropped: not where a table is converted, nor a data
// layer given anything but an aperture table, nor a physical layer moved among the others.
bool ExpandsOnDrop(int dragged, int on)
{
    return !(on == ENT_DRILL_TABLES && dragged == ENT_APERTURE_TABLE)
           && !(on == ENT_APERTURE_TABLES && dragged == ENT_DRILL_TABLE)
           && !(on == ENT_DATA_LAYER && dragged != ENT_APERTURE_TABLE)
           && !(dragged == ENT_PHYS_LAYER && on != ENT_UNASSIGNED_LAYERS);
}

// The objects of the dragged items, in drag order, and of the target.
struct DropObjects {
    std::vector<CVXAperList*> alists;
    std::vector<CVXDrillRack*> racks;
    std::vector<CVXPhysicalLayer*> physicals;
    std::vector<CVXDataLayer*> layers;
    CVXDataLayer* targetLayer = nullptr;
    CVXPhysicalLayer* targetPhysical = nullptr;
};

DropObjects CollectDropObjects(const QList<QTreeWidgetItem*>& dragged, QTreeWidgetItem* target)
{
    DropObjects o;
    for (QTreeWidgetItem* item : dragged) {
        CVXExplorerTreeNode* node = CVXTreeCtrl::NodeOf(item);
        if (auto* a = dynamic_cast<CVXAListNode*>(node))
            o.alists.push_back(a->GetAperList());
        else if (auto* r = dynamic_cast<CVXRackNode*>(node))
            o.racks.push_back(r->GetDrillRack());
        else if (auto* p = dynamic_cast<CVXPhysLyrTreeNode*>(node))
            o.physicals.push_back(p->GetPhysicalLayer());
        else if (auto* d = dynamic_cast<CVXDataLyrTreeNode*>(node))
            o.layers.push_back(d->GetDataLayer());
    }
    CVXExplorerTreeNode* targetNode = CVXTreeCtrl::NodeOf(target);
    if (auto* d = dynamic_cast<CVXDataLyrTreeNode*>(targetNode))
        o.targetLayer = d->GetDataLayer();
    if (auto* p = dynamic_cast<CVXPhysLyrTreeNode*>(targetNode))
        o.targetPhysical = p->GetPhysicalLayer();
    return o;
}

// What a drop did: whether it succeeded (else err says why) and whether the views draw again.
struct DropOutcome {
    QString err;
    bool ok = true;
    bool redraw = false;
    void Refuse(const QString& text)
    {
        err = text;
        ok = false;
    }
};

// One aperture or drill table given to a data layer, by the layer's class.
void DropTableOnLayer(const DropObjects& o, bool apertures, bool copy, DropOutcome& out)
{
    QString& err = out.err;
    bool& ok = out.ok;
    CVXDataLayer* targetLayer = o.targetLayer;
    out.redraw = true;
    const size_t count = apertures ? o.alists.size() : o.racks.size();
    const int layerClass = targetLayer ? ClassifyDataLayerType(*targetLayer) : DLC_MIXED;
    if (count > 1)
        out.Refuse(LoadStr(apertures ? IDS_MULTIPLE_APERTURE_TABLES : IDS_MULTIPLE_DRILL_TABLES));
    else if (layerClass == DLC_HOLE_ROUT)
        ok = apertures ? AssignApertureTableToHolesRoutsLayer(o.alists.front(), targetLayer, err)
                       : AssignDrillTableToHolesRoutsLayer(o.racks.front(), targetLayer, copy, err);
    else if (layerClass == DLC_PAD_TRACE)
        ok = apertures ? AssignApertureTableToLayer(o.alists.front(), targetLayer, copy, err)
                       : AssignDrillTableToLayer(o.racks.front(), targetLayer, err);
    else if (layerClass == DLC_PART)
        out.Refuse(apertures ? QStringLiteral("Assigning an Aperture Table to a Part layer is unsupported")
                             : QStringLiteral("Assigning a Drill Table to a Part layer is unsupported"));
    else if (layerClass == DLC_PROBE)
        out.Refuse(apertures ? QStringLiteral("Assigning an Aperture Table to a layer currently\nusing a Probe "
                                              "Table is unsupported")
                             : QStringLiteral("Assigning a Drill Table to a layer currently\nusing a Probe Table "
                                              "is unsupported"));
}

// Tables into new layers. On the Physical Layers folder the physical layer comes first; without
// it no data layer is made (they would land on another layer).
void DropTablesAsNewLayers(CVXJob* job, const DropObjects& o, bool apertures, int on, bool copy, DropOutcome& out)
{
    const bool onPhysicals = on == ENT_PHYS_LAYERS;
    if (onPhysicals && !job->InsertEmptyPhysicalLayerAboveNthPhysicalLayer(1)) {
        out.Refuse(LoadStr(IDS_DB_FULL_LAYERS));
        return;
    }
    const size_t count = apertures ? o.alists.size() : o.racks.size();
    for (size_t i = 0; i < count && out.ok; ++i) {
        const int n = apertures ? int(i) : 0;
        if (!job->InsertEmptyDataLayerAboveNthDataLayer(n)) {
            out.Refuse(LoadStr(IDS_DB_FULL_LAYERS));
            break;
        }
        CVXDataLayer* layer = job->GetNthDataLayer(n);
        if (apertures) {
            CVXAperList* table = o.alists[i];
            int found = 0;
            if (copy) {
                if (CVXAperList* made = job->GetNewAperList(found); found && made) {
                    made->CopyApertureList(*table);
                    made->SetName(CopyOfName(table->GetName()));
                    table = made;
                }
            }
            layer->SetAperListNum(table->GetAperListNum(), 1, 1002, nullptr);
        } else {
            layer->SetDrillRackNum(o.racks[i]->GetDrillRackNum(), 1, 1002, nullptr);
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
        job->GetNthPhysicalLayer(1)->SetName(LoadStr(IDS_NEW_PHYSICAL_LAYER));
}

// Aperture or drill tables: copied or converted among the tables, given to a layer, or made
// into new layers.
void DropTables(CVXJob* job, const DropObjects& o, bool apertures, int on, bool copy, DropOutcome& out)
{
    if (on == ENT_APERTURE_TABLES)
        out.ok = apertures ? CopyApertureTables(o.alists, out.err)
                           : ConvertDrillTablesToApertureTables(o.racks, out.err);
    else if (on == ENT_DRILL_TABLES)
        out.ok = apertures ? ConvertApertureTablesToDrillTables(o.alists, out.err)
                           : CopyDrillTables(o.racks, out.err);
    else if (on == ENT_DATA_LAYER)
        DropTableOnLayer(o, apertures, copy, out);
    else
        DropTablesAsNewLayers(job, o, apertures, on, copy, out);
}

void DropPhysicalLayers(const DropObjects& o, int on, bool copy, DropOutcome& out)
{
    out.redraw = true;
    if (on == ENT_UNASSIGNED_LAYERS)
        out.ok = UnassignPhysicalLayers(o.physicals, copy, out.err);
    else
        out.ok = MovePhysicalLayers(o.physicals, on == ENT_PHYS_LAYER ? o.targetPhysical : nullptr, copy, out.err);
}

// Data layers of class d into a new physical layer at the top, typed after them.
void DropDataLayersOnNewPhysical(CVXJob* job, const std::vector<CVXDataLayer*>& layers, int d, bool copy,
                                 DropOutcome& out)
{
    const bool holeRout = d == DLC_HOLE_ROUT;
    DoNotUpdateViews wait(job);
    if (!job->InsertEmptyPhysicalLayerAboveNthPhysicalLayer(1)) {
        out.Refuse(LoadStr(IDS_DB_FULL_LAYERS));
        return;
    }
    CVXPhysicalLayer* made = job->GetNthPhysicalLayer(1);
    made->SetName(LoadStr(IDS_NEW_PHYSICAL_LAYER));
    if (d == DLC_PART)
        made->SetType(kPhysTypeParts);
    else if (d == DLC_PROBE)
        made->SetType(kPhysTypeProbePoints);
    out.ok = holeRout ? MoveHolesRoutsLayersToPhysical(layers, made, copy, out.err)
                      : MoveDataLayers(layers, made, copy, out.err);
    // Refused, declined or failed: no empty physical layer is left behind.
    if (!made->ContainsAnyDataLayer())
        job->DeleteNthPhysicalLayer(made->GetPhysicalLayerNum());
}

// Data layers of one class moved or copied to the folders, a physical layer or another data layer.
void DropDataLayers(CVXJob* job, const DropObjects& o, int on, bool copy, DropOutcome& out)
{
    const std::vector<CVXDataLayer*>& layers = o.layers;
    QString& err = out.err;
    bool& ok = out.ok;
    out.redraw = true;
    const int d = GetCommonDataLayerClass(layers);
    const bool holeRout = d == DLC_HOLE_ROUT;
    if (d == DLC_MIXED) {
        out.Refuse(LoadStr(IDS_MIXED_DROP));
    } else if (on == ENT_UNASSIGNED_LAYERS) {
        ok = holeRout ? MoveHolesRoutsLayersToLayer(layers, nullptr, copy, err)
                      : MoveDataLayers(layers, nullptr, copy, err);
    } else if (on == ENT_PHYS_LAYER) {
        ok = holeRout ? MoveHolesRoutsLayersToPhysical(layers, o.targetPhysical, copy, err)
                      : MoveDataLayers(layers, o.targetPhysical, copy, err);
    } else if (on == ENT_HOLES_ROUTS) {
        if (d == DLC_PART || d == DLC_PROBE)
            out.Refuse(TurningUnsupported(d, DLC_HOLE_ROUT));
        else
            ok = holeRout ? MoveHolesRoutsLayers(layers, nullptr, copy, err)
                          : MoveLayersToHolesRoutsLayer(layers, nullptr, copy, err);
    } else if (on == ENT_DATA_LAYER && o.targetLayer) {
        CVXDataLayer* targetLayer = o.targetLayer;
        const int t = ClassifyDataLayerType(*targetLayer);
        if (t != DLC_MIXED) {
            if (d != t && (d >= DLC_PART || t >= DLC_PART) && targetLayer->IsOnAnyPhysicalLayer())
                out.Refuse(TurningUnsupported(d, t));
            else
                ok = LayerOntoLayer(d, t)(layers, targetLayer, copy, err);
        }
    } else if (on == ENT_PHYS_LAYERS) {
        DropDataLayersOnNewPhysical(job, layers, d, copy, out);
    }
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
    if (ExpandsOnDrop(dragged, on))
        target->setExpanded(true);
    // The objects, before the items go.
    const DropObjects objects = CollectDropObjects(m_dragged, target);
    CancelDrag();

    CVXExplorerEditScope scope(*this);
    DropOutcome out;
    if (dragged == ENT_APERTURE_TABLE || dragged == ENT_DRILL_TABLE)
        DropTables(m_job, objects, dragged == ENT_APERTURE_TABLE, on, copy, out);
    else if (dragged == ENT_PHYS_LAYER)
        DropPhysicalLayers(objects, on, copy, out);
    else if (dragged == ENT_DATA_LAYER)
        DropDataLayers(m_job, objects, on, copy, out);
    if (!out.ok)
        WarnOf(out.err);
    else if (out.redraw)
        RequestViewRedraw();
}
