/*
 * Maps explorer command ids to rows that say how a command runs and which function does it. Small
 * adapters, many of them templates, share one signature: they take the job, the single node or the
 * whole selection out of ExplorerCommandContext and hand it to an edit, an import or a dialog. A
 * handler's return value is the outcome, err carries the text for a failure, and some handlers
 * also set redraw or unchanged in the context. The rows are built and sorted by id on first use;
 * FindExplorerCommand searches them and ExplorerCommandIds lists their ids.
 */
#include "explorer/vxexplorercommands.h"

#include "explorer/vxexplorerdialogs.h"
#include "explorer/vxexploreredits.h"
#include "explorer/vxexplorerids.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxexplorertree.h"
#include "foundation/stringcache.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <algorithm>

namespace {

// Gives null both when no node is set and when the node is not a tool table, since dynamic_cast
// turns either into null. Aperture, drill and probe tables all come through here as the common
// CVXToolList.
CVXToolList* TableOf(const ExplorerCommandContext& c)
{
    const auto* node = dynamic_cast<const CVXToolTableNode*>(c.node);
    return node ? node->GetToolList() : nullptr;
}

// Takes a node rather than the context, so that it serves both c.node and the members of c.nodes.
// A node of another kind gives null.
CVXDataLayer* LayerOf(const CVXExplorerTreeNode* n)
{
    const auto* node = dynamic_cast<const CVXDataLyrTreeNode*>(n);
    return node ? node->GetDataLayer() : nullptr;
}

// The counterpart of LayerOf for physical layers, with the same null result for a node of another
// kind.
CVXPhysicalLayer* PhysicalOf(const CVXExplorerTreeNode* n)
{
    const auto* node = dynamic_cast<const CVXPhysLyrTreeNode*>(n);
    return node ? node->GetPhysicalLayer() : nullptr;
}

// A new table of the kind named by its default name; the "database is full" text without a slot.
template <int Kind>
bool NewTable(ExplorerCommandContext& c, QString& err)
{
    // Starts at 0 so that a job call that leaves the flag alone counts as a failure. The casts
    // bring the three table types to one type, which the conditional expression needs.
    int ok = 0;
    CVXToolList* list = Kind == 0   ? static_cast<CVXToolList*>(c.job->GetNewAperList(ok))
                        : Kind == 1 ? static_cast<CVXToolList*>(c.job->GetNewDrillRack(ok))
                                    : static_cast<CVXToolList*>(c.job->GetNewProbeTable(ok));
    // Both the flag and the pointer must be good before the list is used. Nothing has been named
    // at this point, so a refusal leaves only the error text.
    if (!ok || !list) {
        err = LoadStr(Kind == 0 ? IDS_APERTURE_DB_FULL : Kind == 1 ? IDS_DRILL_DB_FULL : IDS_PROBE_DB_FULL);
        return false;
    }
    list->SetName(LoadStr(Kind == 0 ? IDS_NEW_APERTURE_TABLE : Kind == 1 ? IDS_NEW_DRILL_TABLE : IDS_NEW_PROBE_TABLE));
    return true;
}

// Turns an edit on one table into a command handler. The edit is a template argument, so each one
// yields its own plain function that a row can point to. A node that is not a table reaches the
// edit as a null pointer.
template <bool (*Op)(CVXToolList*, QString&)>
bool OnTable(ExplorerCommandContext& c, QString& err)
{
    return Op(TableOf(c), err);
}

// The same adapter for edits that work on the whole job; the node and the selection are not looked
// at.
template <bool (*Op)(CVXJob*, QString&)>
bool OnJob(ExplorerCommandContext& c, QString& err)
{
    return Op(c.job, err);
}

// State is 0 to hide, 1 to view and 2 to edit, as the rows below pair them with their commands. It
// handles c.node alone, so a selection of several layers needs one call for each node, which is
// why its rows use M::Each.
template <int State>
bool DataLayerMode(ExplorerCommandContext& c, QString&)
{
    return SetDataLayerMode(LayerOf(c.node), State);
}

// Uses the same 0, 1 and 2 states as DataLayerMode, applied to a physical layer.
template <int State>
bool PhysicalLayerMode(ExplorerCommandContext& c, QString&)
{
    return SetPhysicalLayerMode(PhysicalOf(c.node), State);
}

bool OnlyTheseDataLayersEditable(ExplorerCommandContext& c, QString&)
{
    // This must come before the loop: it takes editing away from the layers across the job, and
    // the loop then gives it back to the selected ones. In the reverse order the selected layers
    // would lose it again.
    c.job->SetEditableLayersViewOnly();
    for (CVXExplorerTreeNode* node : c.nodes)
        SetDataLayerMode(LayerOf(node), 2);
    // The results of the single mode changes are dropped, so the command reports success even if
    // one of them had no effect.
    return true;
}

bool OnlyThesePhysicalLayersEditable(ExplorerCommandContext& c, QString&)
{
    // As with data layers, the job-wide reset comes first and the selected physical layers are
    // then set to state 2.
    c.job->SetEditableLayersViewOnly();
    for (CVXExplorerTreeNode* node : c.nodes)
        SetPhysicalLayerMode(PhysicalOf(node), 2);
    return true;
}

// Sets one state for a whole group of layers. Op picks the group, so the holes and routs,
// unassigned and physical folders share this code; FolderMode<0, SetPhysicalLayersMode>, for
// example, hides the physical layers.
template <int State, bool (*Op)(CVXJob*, int, QString&)>
bool FolderMode(ExplorerCommandContext& c, QString& err)
{
    return Op(c.job, State, err);
}

// Polarity is 0 for a normal layer and 1 for a scratch layer, as the rows below use it. The node's
// own layer is passed on as the model for the new one.
template <int Polarity>
bool NewLayerLike(ExplorerCommandContext& c, QString& err)
{
    return NewDataLayerLike(LayerOf(c.node), Polarity, err);
}

// Takes the same Polarity values as NewLayerLike, but starts from a physical layer instead of a
// data layer.
template <int Polarity>
bool NewLayerOnPhysical(ExplorerCommandContext& c, QString& err)
{
    return NewDataLayerOnPhysical(PhysicalOf(c.node), Polarity, err);
}

// Needs only the job, so it can run from a folder where no layer is selected.
template <int Polarity>
bool NewUnassignedLayer(ExplorerCommandContext& c, QString& err)
{
    return NewDataLayer(c.job, Polarity, err);
}

// The node's physical layer is the reference for the new one's place, unlike the folder command,
// which calls NewPhysicalLayer with the job alone.
bool NewPhysicalBelow(ExplorerCommandContext& c, QString& err)
{
    return NewPhysicalLayerBelow(PhysicalOf(c.node), err);
}

// Works on one physical layer. Its row uses M::EachContinue, unlike the M::Each of the mode
// commands.
bool Invert(ExplorerCommandContext& c, QString& err)
{
    return InvertPhysicalLayerPolarity(PhysicalOf(c.node), err);
}

bool Reload(ExplorerCommandContext& c, QString& err)
{
    // The layers are gathered as numbers, not pointers, and reloaded in a single call for the
    // whole selection. Nodes without a data layer are skipped, so the list can be shorter than
    // c.nodes or even empty.
    std::vector<int> numbers;
    for (CVXExplorerTreeNode* node : c.nodes)
        if (CVXDataLayer* layer = LayerOf(node))
            numbers.push_back(layer->GetLayerNum());
    // Stays false unless the reload sets it, so a reload that touched nothing is reported through
    // c.unchanged. The member is written after a failure too, because it is independent of ok.
    bool changed = false;
    const bool ok = ReloadLayers(c.job, numbers, err, &changed);
    c.unchanged = !changed;
    return ok;
}

bool ReloadPhysical(ExplorerCommandContext& c, QString& err)
{
    // Follows the same steps as Reload, but collects physical layer numbers, which are a separate
    // numbering from data layer numbers and must not be mixed with them.
    std::vector<int> numbers;
    for (CVXExplorerTreeNode* node : c.nodes)
        if (CVXPhysicalLayer* layer = PhysicalOf(node))
            numbers.push_back(layer->GetPhysicalLayerNum());
    bool changed = false;
    const bool ok = ReloadPhysicalLayers(c.job, numbers, err, &changed);
    c.unchanged = !changed;
    return ok;
}

// The dialog has no result to pass on, so the command counts as done however the user leaves it.
bool EditTable(ExplorerCommandContext& c, QString&)
{
    VXGetExplorerDialogs().EditToolTable(TableOf(c));
    return true;
}

bool BlindBuried(ExplorerCommandContext& c, QString&)
{
    // The dialog's answer decides only whether the views are drawn again. A cancelled dialog is no
    // error, hence the fixed true below.
    c.redraw = VXGetExplorerDialogs().EditBlindBuried(c.job);
    return true;
}

bool Unify(ExplorerCommandContext& c, QString& err)
{
    // Without a script engine no script runs: the user is told so rather than left guessing.
    IVXAppServices* app = c.job->GetApp() ? c.job->GetApp() : VXGetProcessAppServices();
    // The job's own services come first and the process-wide ones are the fallback. Without
    // either, or when the script does not run, control falls through to the not-enabled report.
    if (app && app->RunScript(QStringLiteral("Quellex.VXA"), QString()))
        return true;
    return FeatureNotEnabled(err);
}

// Stands in the rows of commands that have no function here, such as printing a table, so that
// choosing one gives the user a message instead of nothing.
bool NotEnabled(ExplorerCommandContext&, QString& err)
{
    return FeatureNotEnabled(err);
}

bool ImportIntoTable(ExplorerCommandContext& c, QString& err)
{
    CVXToolList* list = TableOf(c);
    // The importer is chosen by the real type of the table, not by the command id, so the aperture
    // and drill rows can share this handler. A probe table or a null list matches neither cast and
    // ends at the not-enabled report.
    if (auto* alist = dynamic_cast<CVXAperList*>(list))
        return ImportIntoApertureTable(alist, err);
    if (auto* rack = dynamic_cast<CVXDrillRack*>(list))
        return ImportIntoDrillTable(rack, err);
    return FeatureNotEnabled(err);
}

// Makes new tables from files and so needs only the job, while ImportIntoTable adds to the table
// of the selected node.
bool ImportNewAlists(ExplorerCommandContext& c, QString& err)
{
    return ImportNewApertureTables(c.job, err);
}

// The drill counterpart of ImportNewAlists.
bool ImportNewRacks(ExplorerCommandContext& c, QString& err)
{
    return ImportNewDrillTables(c.job, err);
}

// Passes both the target physical layer and the job, since the target is null when the node is not
// a physical layer.
bool ImportOntoPhysical(ExplorerCommandContext& c, QString& err)
{
    return ImportOntoPhysicalLayer(PhysicalOf(c.node), c.job, 0, err);
}

// The folder imports: the flag of imported tool tables is not used afterwards.
template <uint32_t Id>
bool FolderImport(ExplorerCommandContext& c, QString& err)
{
    bool tables = false;
    // Id is a template argument, so the branch is settled for each instance. Holes and routs have
    // their own importer; the other two folders share one.
    if (Id == ID_EXPLORER_HOLES_ROUTS_IMPORT)
        return ImportHolesRoutsLayers(c.job, &tables, err);
    // The first argument is true for the unassigned folder and false for the physical layers
    // folder, the only other id this template is used with.
    return ImportDataLayers(Id == ID_EXPLORER_UNASSIGNED_LAYERS_IMPORT, c.job, &tables, err);
}

// Used by the probe table row only; the aperture and drill rows have no such command.
bool AddTool(ExplorerCommandContext& c, QString& err)
{
    return AddNewTool(TableOf(c), err);
}

using M = ExplorerRunMode;

// Holds the single list of commands. To add one, add a row anywhere, since the sort puts it in
// place, but give each id one row only: the sort does not keep equal ids in order, so it would be
// unclear which of two is found.
const std::vector<ExplorerCommand>& Table()
{
    // The lambda runs once, on the first call, and the list is const from then on. That keeps
    // pointers to its rows valid for as long as the program runs.
    static const std::vector<ExplorerCommand> rows = [] {
        // The run mode must fit the handler. M::All rows use handlers that walk c.nodes
        // themselves, M::Folder rows use handlers that need only the job, and the others read
        // c.node. M::Special rows carry no function, so a caller must deal with that mode before
        // it calls through the pointer.
        std::vector<ExplorerCommand> r = {
            // Aperture tables.
            {ID_EXPLORER_APERTURE_TABLE_COMPRESS, M::First, OnTable<CompressToolTable>, false},
            {ID_EXPLORER_APERTURE_TABLE_DELETE, M::Special, nullptr, true},
            {ID_EXPLORER_APERTURE_TABLE_IMPORT, M::First, ImportIntoTable, true},
            {ID_EXPLORER_APERTURE_TABLE_MAKE_ALL_VISIBLE, M::EachStop, OnTable<MakeAllToolsVisible>, true},
            {ID_EXPLORER_APERTURE_TABLE_NEW_TABLE, M::Folder, NewTable<0>, false},
            {ID_EXPLORER_APERTURE_TABLE_PRINT, M::First, NotEnabled, false},
            {ID_EXPLORER_APERTURE_TABLE_PROPERTIES, M::Special, nullptr, false},
            {ID_EXPLORER_APERTURE_TABLE_RELOAD, M::EachReport, NotEnabled, false},
            {ID_EXPLORER_APERTURE_TABLE_REMOVE_UNUSED, M::First, OnTable<RemoveUnusedTools>, false},
            {ID_EXPLORER_APERTURE_TABLE_SCALE, M::First, OnTable<ScaleToolTable>, true},
            {ID_EXPLORER_APERTURE_TABLE_SORT, M::First, OnTable<SortToolTable>, false},
            {ID_EXPLORER_APERTURE_TABLE_EDIT, M::First, EditTable, false},
            {ID_EXPLORER_APERTURE_TABLES_MAKE_ALL_VISIBLE, M::Folder, OnJob<MakeAllAperturesVisible>, true},
            {ID_EXPLORER_APERTURE_TABLES_NEW_TABLE, M::Folder, NewTable<0>, false},
            {ID_EXPLORER_APERTURE_TABLES_UNIFY, M::Folder, Unify, false},
            {ID_EXPLORER_APERTURE_TABLES_IMPORT, M::Folder, ImportNewAlists, false},
            // Drill tables.
            {ID_EXPLORER_DRILL_TABLE_COMPRESS, M::First, OnTable<CompressToolTable>, false},
            {ID_EXPLORER_DRILL_TABLE_DELETE, M::Special, nullptr, true},
            {ID_EXPLORER_DRILL_TABLE_IMPORT, M::First, ImportIntoTable, true},
            {ID_EXPLORER_DRILL_TABLE_MAKE_ALL_VISIBLE, M::EachStop, OnTable<MakeAllToolsVisible>, true},
            {ID_EXPLORER_DRILL_TABLE_NEW_TABLE, M::Folder, NewTable<1>, false},
            {ID_EXPLORER_DRILL_TABLE_PRINT, M::First, NotEnabled, false},
            {ID_EXPLORER_DRILL_TABLE_PROPERTIES, M::Special, nullptr, false},
            {ID_EXPLORER_DRILL_TABLE_RELOAD, M::EachReport, NotEnabled, false},
            {ID_EXPLORER_DRILL_TABLE_REMOVE_UNUSED, M::First, OnTable<RemoveUnusedTools>, false},
            {ID_EXPLORER_DRILL_TABLE_SCALE, M::First, OnTable<ScaleToolTable>, true},
            {ID_EXPLORER_DRILL_TABLE_SORT, M::First, OnTable<SortToolTable>, false},
            {ID_EXPLORER_DRILL_TABLE_EDIT, M::First, EditTable, false},
            {ID_EXPLORER_DRILL_TABLES_IMPORT, M::Folder, ImportNewRacks, false},
            {ID_EXPLORER_DRILL_TABLES_MAKE_ALL_VISIBLE, M::Folder, OnJob<MakeAllDrillsVisible>, true},
            {ID_EXPLORER_DRILL_TABLES_NEW_TABLE, M::Folder, NewTable<1>, false},
            {ID_EXPLORER_DRILL_TABLES_UNIFY, M::Folder, NotEnabled, false},
            // Probe tables.
            {ID_EXPLORER_PROBE_TABLE_COMPRESS, M::First, OnTable<CompressToolTable>, false},
            {ID_EXPLORER_PROBE_TABLE_DELETE, M::Special, nullptr, true},
            {ID_EXPLORER_PROBE_TABLE_IMPORT, M::First, NotEnabled, false},
            {ID_EXPLORER_PROBE_TABLE_MAKE_ALL_VISIBLE, M::EachStop, OnTable<MakeAllToolsVisible>, true},
            {ID_EXPLORER_PROBE_TABLE_ADD_TOOL, M::First, AddTool, false},
            {ID_EXPLORER_PROBE_TABLE_PRINT, M::First, NotEnabled, false},
            {ID_EXPLORER_PROBE_TABLE_PROPERTIES, M::Special, nullptr, false},
            {ID_EXPLORER_PROBE_TABLE_RELOAD, M::EachReport, NotEnabled, false},
            {ID_EXPLORER_PROBE_TABLE_REMOVE_UNUSED, M::First, OnTable<RemoveUnusedTools>, false},
            {ID_EXPLORER_PROBE_TABLE_SORT, M::First, OnTable<SortToolTable>, false},
            {ID_EXPLORER_PROBE_TABLE_NEW_TABLE, M::Folder, NewTable<2>, false},
            {ID_EXPLORER_PROBE_TABLE_SCALE, M::First, OnTable<ScaleToolTable>, false},
            {ID_EXPLORER_PROBE_TABLE_EDIT, M::First, EditTable, false},
            {ID_EXPLORER_PROBE_TABLES_MAKE_ALL_VISIBLE, M::Folder, OnJob<MakeAllProbesVisible>, true},
            {ID_EXPLORER_PROBE_TABLES_NEW_TABLE, M::Folder, NewTable<2>, false},
            {ID_EXPLORER_PROBE_TABLES_IMPORT, M::Folder, NotEnabled, false},
            {ID_EXPLORER_PROBE_TABLES_UNIFY, M::Folder, NotEnabled, false},
            // Data layers (pads and traces, parts, probes) and hole/rout layers.
            {ID_EXPLORER_DATA_LAYER_ONLY_THIS_EDITABLE, M::All, OnlyTheseDataLayersEditable, true},
            {ID_EXPLORER_DRILL_LAYER_ONLY_THIS_EDITABLE, M::All, OnlyTheseDataLayersEditable, true},
            {ID_EXPLORER_DATA_LAYER_EDIT, M::Each, DataLayerMode<2>, true},
            {ID_EXPLORER_DRILL_LAYER_EDIT, M::Each, DataLayerMode<2>, true},
            {ID_EXPLORER_DATA_LAYER_VIEW, M::Each, DataLayerMode<1>, true},
            {ID_EXPLORER_DRILL_LAYER_VIEW, M::Each, DataLayerMode<1>, true},
            {ID_EXPLORER_DATA_LAYER_HIDE, M::Each, DataLayerMode<0>, true},
            {ID_EXPLORER_DRILL_LAYER_HIDE, M::Each, DataLayerMode<0>, true},
            {ID_EXPLORER_DATA_LAYER_PROPERTIES, M::Special, nullptr, false},
            {ID_EXPLORER_DRILL_LAYER_PROPERTIES, M::Special, nullptr, false},
            {ID_EXPLORER_DATA_LAYER_LAYER_INFORMATION, M::Special, nullptr, false},
            {ID_EXPLORER_DRILL_LAYER_LAYER_INFORMATION, M::Special, nullptr, false},
            {ID_EXPLORER_DATA_LAYER_RELOAD, M::All, Reload, false},
            {ID_EXPLORER_DRILL_LAYER_RELOAD, M::All, Reload, false},
            {ID_EXPLORER_DATA_LAYER_DELETE, M::Special, nullptr, true},
            {ID_EXPLORER_DRILL_LAYER_DELETE, M::Special, nullptr, true},
            {ID_EXPLORER_DATA_LAYER_NEW_NORMAL_DATA_LAYER, M::First, NewLayerLike<0>, false},
            {ID_EXPLORER_DATA_LAYER_NEW_SCRATCH_DATA_LAYER, M::First, NewLayerLike<1>, false},
            {ID_EXPLORER_DRILL_LAYER_EDIT_BLIND_BURIED, M::Folder, BlindBuried, true},
            {ID_EXPLORER_DRILL_LAYER_NEW_HOLE_ROUT_LAYER, M::Folder, OnJob<NewHolesRoutsLayer>, false},
            // Physical layers.
            {ID_EXPLORER_PHYS_LAYER_ONLY_THIS_EDITABLE, M::All, OnlyThesePhysicalLayersEditable, true},
            {ID_EXPLORER_PHYS_LAYER_EDIT, M::Each, PhysicalLayerMode<2>, true},
            {ID_EXPLORER_PHYS_LAYER_VIEW, M::Each, PhysicalLayerMode<1>, true},
            {ID_EXPLORER_PHYS_LAYER_HIDE, M::Each, PhysicalLayerMode<0>, true},
            {ID_EXPLORER_PHYS_LAYER_INVERT_POLARITY, M::EachContinue, Invert, true},
            {ID_EXPLORER_PHYS_LAYER_PROPERTIES, M::Special, nullptr, false},
            {ID_EXPLORER_PHYS_LAYER_RELOAD, M::All, ReloadPhysical, false},
            {ID_EXPLORER_PHYS_LAYER_DELETE, M::Special, nullptr, true},
            {ID_EXPLORER_PHYS_LAYER_NEW_PHYSICAL_LAYER, M::First, NewPhysicalBelow, false},
            {ID_EXPLORER_PHYS_LAYER_NEW_NORMAL_DATA_LAYER, M::First, NewLayerOnPhysical<0>, false},
            {ID_EXPLORER_PHYS_LAYER_NEW_SCRATCH_DATA_LAYER, M::First, NewLayerOnPhysical<1>, false},
            {ID_EXPLORER_PHYS_LAYER_IMPORT, M::First, ImportOntoPhysical, false},
            // Folders.
            {ID_EXPLORER_HOLES_ROUTS_VIEW_ALL, M::Folder, FolderMode<1, SetHolesRoutsLayersMode>, true},
            {ID_EXPLORER_HOLES_ROUTS_HIDE_ALL, M::Folder, FolderMode<0, SetHolesRoutsLayersMode>, true},
            {ID_EXPLORER_HOLES_ROUTS_EDIT_ALL, M::Folder, FolderMode<2, SetHolesRoutsLayersMode>, true},
            {ID_EXPLORER_HOLES_ROUTS_NEW_HOLE_ROUT_LAYER, M::Folder, OnJob<NewHolesRoutsLayer>, false},
            {ID_EXPLORER_HOLES_ROUTS_EDIT_BLIND_BURIED, M::Folder, BlindBuried, true},
            {ID_EXPLORER_HOLES_ROUTS_IMPORT, M::Folder, FolderImport<ID_EXPLORER_HOLES_ROUTS_IMPORT>, false},
            {ID_EXPLORER_UNASSIGNED_LAYERS_VIEW_ALL, M::Folder, FolderMode<1, SetUnassignedLayersMode>, true},
            {ID_EXPLORER_UNASSIGNED_LAYERS_HIDE_ALL, M::Folder, FolderMode<0, SetUnassignedLayersMode>, true},
            {ID_EXPLORER_UNASSIGNED_LAYERS_EDIT_ALL, M::Folder, FolderMode<2, SetUnassignedLayersMode>, true},
            {ID_EXPLORER_UNASSIGNED_LAYERS_NEW_NORMAL_DATA_LAYER, M::Folder, NewUnassignedLayer<0>, false},
            {ID_EXPLORER_UNASSIGNED_LAYERS_NEW_SCRATCH_DATA_LAYER, M::Folder, NewUnassignedLayer<1>, false},
            {ID_EXPLORER_UNASSIGNED_LAYERS_IMPORT, M::Folder, FolderImport<ID_EXPLORER_UNASSIGNED_LAYERS_IMPORT>,
             false},
            {ID_EXPLORER_PHYS_LAYERS_VIEW_ALL, M::Folder, FolderMode<1, SetPhysicalLayersMode>, true},
            {ID_EXPLORER_PHYS_LAYERS_HIDE_ALL, M::Folder, FolderMode<0, SetPhysicalLayersMode>, true},
            {ID_EXPLORER_PHYS_LAYERS_EDIT_ALL, M::Folder, FolderMode<2, SetPhysicalLayersMode>, true},
            {ID_EXPLORER_PHYS_LAYERS_NEW_PHYSICAL_LAYER, M::Folder, OnJob<NewPhysicalLayer>, false},
            {ID_EXPLORER_PHYS_LAYERS_IMPORT, M::Folder, FolderImport<ID_EXPLORER_PHYS_LAYERS_IMPORT>, false},
        };
        // The binary search in FindExplorerCommand depends on this order; the rows above are
        // grouped for reading, not by id.
        std::sort(r.begin(), r.end(), [](const ExplorerCommand& a, const ExplorerCommand& b) { return a.id < b.id; });
        return r;
    }();
    return rows;
}

} // namespace

// Returns the row of an id, or null when there is none. The pointer refers into the static list
// and must not be deleted.
const ExplorerCommand* FindExplorerCommand(uint32_t id)
{
    const std::vector<ExplorerCommand>& rows = Table();
    // Finds the first row whose id is not below the key. With ids 10, 20 and 30, key 20 lands on
    // 20; key 25 lands on 30 and key 35 on the end.
    const auto it = std::lower_bound(rows.begin(), rows.end(), id,
                                     [](const ExplorerCommand& row, uint32_t key) { return row.id < key; });
    // The end is tested before the iterator is read, and the equality test turns a near hit, such
    // as 30 for key 25, into null.
    return it != rows.end() && it->id == id ? &*it : nullptr;
}

const std::vector<uint32_t>& ExplorerCommandIds()
{
    // Copied once from the sorted rows, so the ids come out in ascending order and the returned
    // reference stays valid.
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> v;
        for (const ExplorerCommand& row : Table())
            v.push_back(row.id);
        return v;
    }();
    return ids;
}
