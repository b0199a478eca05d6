#include "explorer/vxexplorercommands.h"

#include "explorer/vxexplorerdialogs.h"
#include "explorer/vxexploreredits.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxexplorertree.h"
#include "foundation/stringcache.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <algorithm>

namespace {

CVXToolList* TableOf(const ExplorerCommandContext& c)
{
    const auto* node = dynamic_cast<const CVXToolTableNode*>(c.node);
    return node ? node->GetToolList() : nullptr;
}

CVXDataLayer* LayerOf(const CVXExplorerTreeNode* n)
{
    const auto* node = dynamic_cast<const CVXDataLyrTreeNode*>(n);
    return node ? node->GetDataLayer() : nullptr;
}

CVXPhysicalLayer* PhysicalOf(const CVXExplorerTreeNode* n)
{
    const auto* node = dynamic_cast<const CVXPhysLyrTreeNode*>(n);
    return node ? node->GetPhysicalLayer() : nullptr;
}

// A new table of the kind named by its default name; the "database is full" text without a slot.
template <int Kind>
bool NewTable(ExplorerCommandContext& c, QString& err)
{
    int ok = 0;
    CVXToolList* list = Kind == 0   ? static_cast<CVXToolList*>(c.job->GetNewAperList(ok))
                        : Kind == 1 ? static_cast<CVXToolList*>(c.job->GetNewDrillRack(ok))
                                    : static_cast<CVXToolList*>(c.job->GetNewProbeTable(ok));
    if (!ok || !list) {
        err = LoadStr(Kind == 0 ? IDS_APERTURE_DB_FULL : Kind == 1 ? IDS_DRILL_DB_FULL : IDS_PROBE_DB_FULL);
        return false;
    }
    list->SetName(LoadStr(Kind == 0 ? IDS_NEW_APERTURE_TABLE : Kind == 1 ? IDS_NEW_DRILL_TABLE : IDS_NEW_PROBE_TABLE));
    return true;
}

template <bool (*Op)(CVXToolList*, QString&)>
bool OnTable(ExplorerCommandContext& c, QString& err)
{
    return Op(TableOf(c), err);
}

template <bool (*Op)(CVXJob*, QString&)>
bool OnJob(ExplorerCommandContext& c, QString& err)
{
    return Op(c.job, err);
}

template <int State>
bool DataLayerMode(ExplorerCommandContext& c, QString&)
{
    return SetDataLayerMode(LayerOf(c.node), State);
}

template <int State>
bool PhysicalLayerMode(ExplorerCommandContext& c, QString&)
{
    return SetPhysicalLayerMode(PhysicalOf(c.node), State);
}

bool OnlyTheseDataLayersEditable(ExplorerCommandContext& c, QString&)
{
    c.job->SetEditableLayersViewOnly();
    for (CVXExplorerTreeNode* node : c.nodes)
        SetDataLayerMode(LayerOf(node), 2);
    return true;
}

bool OnlyThesePhysicalLayersEditable(ExplorerCommandContext& c, QString&)
{
    c.job->SetEditableLayersViewOnly();
    for (CVXExplorerTreeNode* node : c.nodes)
        SetPhysicalLayerMode(PhysicalOf(node), 2);
    return true;
}

template <int State, bool (*Op)(CVXJob*, int, QString&)>
bool FolderMode(ExplorerCommandContext& c, QString& err)
{
    return Op(c.job, State, err);
}

template <int Polarity>
bool NewLayerLike(ExplorerCommandContext& c, QString& err)
{
    return NewDataLayerLike(LayerOf(c.node), Polarity, err);
}

template <int Polarity>
bool NewLayerOnPhysical(ExplorerCommandContext& c, QString& err)
{
    return NewDataLayerOnPhysical(PhysicalOf(c.node), Polarity, err);
}

template <int Polarity>
bool NewUnassignedLayer(ExplorerCommandContext& c, QString& err)
{
    return NewDataLayer(c.job, Polarity, err);
}

bool NewPhysicalBelow(ExplorerCommandContext& c, QString& err)
{
    return NewPhysicalLayerBelow(PhysicalOf(c.node), err);
}

bool Invert(ExplorerCommandContext& c, QString& err)
{
    return InvertPhysicalLayerPolarity(PhysicalOf(c.node), err);
}

bool Reload(ExplorerCommandContext& c, QString& err)
{
    std::vector<int> numbers;
    for (CVXExplorerTreeNode* node : c.nodes)
        if (CVXDataLayer* layer = LayerOf(node))
            numbers.push_back(layer->GetLayerNum());
    bool changed = false;
    const bool ok = ReloadLayers(c.job, numbers, err, &changed);
    c.unchanged = !changed;
    return ok;
}

bool ReloadPhysical(ExplorerCommandContext& c, QString& err)
{
    std::vector<int> numbers;
    for (CVXExplorerTreeNode* node : c.nodes)
        if (CVXPhysicalLayer* layer = PhysicalOf(node))
            numbers.push_back(layer->GetPhysicalLayerNum());
    bool changed = false;
    const bool ok = ReloadPhysicalLayers(c.job, numbers, err, &changed);
    c.unchanged = !changed;
    return ok;
}

bool EditTable(ExplorerCommandContext& c, QString&)
{
    VXGetExplorerDialogs().EditToolTable(TableOf(c));
    return true;
}

bool BlindBuried(ExplorerCommandContext& c, QString&)
{
    c.redraw = VXGetExplorerDialogs().EditBlindBuried(c.job);
    return true;
}

bool Unify(ExplorerCommandContext& c, QString& err)
{
    // Without a script engine no script runs: the user is told so rather than left guessing.
    IVXAppServices* app = c.job->GetApp() ? c.job->GetApp() : VXGetProcessAppServices();
    if (app && app->RunScript(QStringLiteral("Quellex.VXA"), QString()))
        return true;
    return FeatureNotEnabled(err);
}

bool NotEnabled(ExplorerCommandContext&, QString& err)
{
    return FeatureNotEnabled(err);
}

bool ImportIntoTable(ExplorerCommandContext& c, QString& err)
{
    CVXToolList* list = TableOf(c);
    if (auto* alist = dynamic_cast<CVXAperList*>(list))
        return ImportIntoApertureTable(alist, err);
    if (auto* rack = dynamic_cast<CVXDrillRack*>(list))
        return ImportIntoDrillTable(rack, err);
    return FeatureNotEnabled(err);
}

bool ImportNewAlists(ExplorerCommandContext& c, QString& err)
{
    return ImportNewApertureTables(c.job, err);
}

bool ImportNewRacks(ExplorerCommandContext& c, QString& err)
{
    return ImportNewDrillTables(c.job, err);
}

bool ImportOntoPhysical(ExplorerCommandContext& c, QString& err)
{
    return ImportOntoPhysicalLayer(PhysicalOf(c.node), c.job, 0, err);
}

// The folder imports: the flag of imported tool tables is not used afterwards.
template <uint32_t Id>
bool FolderImport(ExplorerCommandContext& c, QString& err)
{
    bool tables = false;
    if (Id == 33445)
        return ImportHolesRoutsLayers(c.job, &tables, err);
    return ImportDataLayers(Id == 33444, c.job, &tables, err);
}

bool AddTool(ExplorerCommandContext& c, QString& err)
{
    return AddNewTool(TableOf(c), err);
}

using M = ExplorerRunMode;

const std::vector<ExplorerCommand>& Table()
{
    static const std::vector<ExplorerCommand> rows = [] {
        std::vector<ExplorerCommand> r = {
            // Aperture tables.
            {33304, M::First, OnTable<CompressToolTable>, false},
            {33305, M::Special, nullptr, true},
            {33306, M::First, ImportIntoTable, true},
            {33308, M::EachStop, OnTable<MakeAllToolsVisible>, true},
            {33309, M::Folder, NewTable<0>, false},
            {33311, M::First, NotEnabled, false},
            {33312, M::Special, nullptr, false},
            {33313, M::EachReport, NotEnabled, false},
            {33314, M::First, OnTable<RemoveUnusedTools>, false},
            {33315, M::First, OnTable<ScaleToolTable>, true},
            {33316, M::First, OnTable<SortToolTable>, false},
            {33550, M::First, EditTable, false},
            {33318, M::Folder, OnJob<MakeAllAperturesVisible>, true},
            {33319, M::Folder, NewTable<0>, false},
            {33320, M::Folder, Unify, false},
            {33435, M::Folder, ImportNewAlists, false},
            // Drill tables.
            {33354, M::First, OnTable<CompressToolTable>, false},
            {33355, M::Special, nullptr, true},
            {33356, M::First, ImportIntoTable, true},
            {33357, M::EachStop, OnTable<MakeAllToolsVisible>, true},
            {33358, M::Folder, NewTable<1>, false},
            {33360, M::First, NotEnabled, false},
            {33361, M::Special, nullptr, false},
            {33362, M::EachReport, NotEnabled, false},
            {33363, M::First, OnTable<RemoveUnusedTools>, false},
            {33364, M::First, OnTable<ScaleToolTable>, true},
            {33365, M::First, OnTable<SortToolTable>, false},
            {33551, M::First, EditTable, false},
            {33367, M::Folder, ImportNewRacks, false},
            {33368, M::Folder, OnJob<MakeAllDrillsVisible>, true},
            {33369, M::Folder, NewTable<1>, false},
            {33370, M::Folder, NotEnabled, false},
            // Probe tables.
            {33399, M::First, OnTable<CompressToolTable>, false},
            {33400, M::Special, nullptr, true},
            {33401, M::First, NotEnabled, false},
            {33402, M::EachStop, OnTable<MakeAllToolsVisible>, true},
            {33403, M::First, AddTool, false},
            {33404, M::First, NotEnabled, false},
            {33405, M::Special, nullptr, false},
            {33406, M::EachReport, NotEnabled, false},
            {33407, M::First, OnTable<RemoveUnusedTools>, false},
            {33408, M::First, OnTable<SortToolTable>, false},
            {33434, M::Folder, NewTable<2>, false},
            {33440, M::First, OnTable<ScaleToolTable>, false},
            {33552, M::First, EditTable, false},
            {33410, M::Folder, OnJob<MakeAllProbesVisible>, true},
            {33411, M::Folder, NewTable<2>, false},
            {33441, M::Folder, NotEnabled, false},
            {33442, M::Folder, NotEnabled, false},
            // Data layers (pads and traces, parts, probes) and hole/rout layers.
            {33333, M::All, OnlyTheseDataLayersEditable, true},
            {33349, M::All, OnlyTheseDataLayersEditable, true},
            {33329, M::Each, DataLayerMode<2>, true},
            {33345, M::Each, DataLayerMode<2>, true},
            {33336, M::Each, DataLayerMode<1>, true},
            {33352, M::Each, DataLayerMode<1>, true},
            {33330, M::Each, DataLayerMode<0>, true},
            {33347, M::Each, DataLayerMode<0>, true},
            {33334, M::Special, nullptr, false},
            {33350, M::Special, nullptr, false},
            {33538, M::Special, nullptr, false},
            {33539, M::Special, nullptr, false},
            {33335, M::All, Reload, false},
            {33351, M::All, Reload, false},
            {33328, M::Special, nullptr, true},
            {33344, M::Special, nullptr, true},
            {33331, M::First, NewLayerLike<0>, false},
            {33332, M::First, NewLayerLike<1>, false},
            {33346, M::Folder, BlindBuried, true},
            {33348, M::Folder, OnJob<NewHolesRoutsLayer>, false},
            // Physical layers.
            {33385, M::All, OnlyThesePhysicalLayersEditable, true},
            {33379, M::Each, PhysicalLayerMode<2>, true},
            {33388, M::Each, PhysicalLayerMode<1>, true},
            {33380, M::Each, PhysicalLayerMode<0>, true},
            {33782, M::EachContinue, Invert, true},
            {33386, M::Special, nullptr, false},
            {33387, M::All, ReloadPhysical, false},
            {33378, M::Special, nullptr, true},
            {33382, M::First, NewPhysicalBelow, false},
            {33383, M::First, NewLayerOnPhysical<0>, false},
            {33384, M::First, NewLayerOnPhysical<1>, false},
            {33381, M::First, ImportOntoPhysical, false},
            // Folders.
            {33373, M::Folder, FolderMode<1, SetHolesRoutsLayersMode>, true},
            {33372, M::Folder, FolderMode<0, SetHolesRoutsLayersMode>, true},
            {33524, M::Folder, FolderMode<2, SetHolesRoutsLayersMode>, true},
            {33375, M::Folder, OnJob<NewHolesRoutsLayer>, false},
            {33371, M::Folder, BlindBuried, true},
            {33445, M::Folder, FolderImport<33445>, false},
            {33433, M::Folder, FolderMode<1, SetUnassignedLayersMode>, true},
            {33430, M::Folder, FolderMode<0, SetUnassignedLayersMode>, true},
            {33522, M::Folder, FolderMode<2, SetUnassignedLayersMode>, true},
            {33431, M::Folder, NewUnassignedLayer<0>, false},
            {33432, M::Folder, NewUnassignedLayer<1>, false},
            {33444, M::Folder, FolderImport<33444>, false},
            {33392, M::Folder, FolderMode<1, SetPhysicalLayersMode>, true},
            {33390, M::Folder, FolderMode<0, SetPhysicalLayersMode>, true},
            {33523, M::Folder, FolderMode<2, SetPhysicalLayersMode>, true},
            {33391, M::Folder, OnJob<NewPhysicalLayer>, false},
            {33518, M::Folder, FolderImport<33518>, false},
        };
        std::sort(r.begin(), r.end(), [](const ExplorerCommand& a, const ExplorerCommand& b) { return a.id < b.id; });
        return r;
    }();
    return rows;
}

} // namespace

const ExplorerCommand* FindExplorerCommand(uint32_t id)
{
    const std::vector<ExplorerCommand>& rows = Table();
    const auto it = std::lower_bound(rows.begin(), rows.end(), id,
                                     [](const ExplorerCommand& row, uint32_t key) { return row.id < key; });
    return it != rows.end() && it->id == id ? &*it : nullptr;
}

const std::vector<uint32_t>& ExplorerCommandIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> v;
        for (const ExplorerCommand& row : Table())
            v.push_back(row.id);
        return v;
    }();
    return ids;
}
