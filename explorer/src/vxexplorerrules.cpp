/*
 * Decides, from a snapshot of the tree's selection, which context menu opens, which commands are
 * enabled and which command a shortcut key stands for. The decisions are held as data in two
 * constant tables: one gives a group of command ids a single condition, the other gives each key
 * an ordered list of conditions and commands. Both are evaluated by the same condition type, so
 * menus and keys read the selection in the same terms. The id lists are drawn from these tables,
 * so a command map built from them follows the tables. Nothing here runs a command or changes the
 * selection.
 */
#include "explorer/vxexplorerrules.h"

#include "explorer/vxtreectrl.h"
#include "vxdb/vxlayer.h"

#include <algorithm>


// The class comes from the tool list slot alone; the layer's contents are not looked at. A slot
// whose kind is none of the four listed gives DLC_MIXED.
int ClassifyDataLayerType(const CVXDataLayer& layer)
{
    switch (VXToolListKindOfSlot(layer.GetToolListNum())) {
    case VXToolListKind::Apertures: return DLC_PAD_TRACE;
    case VXToolListKind::Drills: return DLC_HOLE_ROUT;
    case VXToolListKind::Probes: return DLC_PROBE;
    case VXToolListKind::BOM: return DLC_PART;
    default: return DLC_MIXED;
    }
}

// Takes the class of the first layer as the reference and stops at the first layer that differs.
// For two drill layers and one aperture layer it returns DLC_MIXED.
int GetCommonDataLayerClass(const std::vector<CVXDataLayer*>& layers)
{
    // An empty list or a null entry also gives DLC_MIXED, so callers can't tell these cases from
    // layers that truly disagree.
    if (layers.empty() || !layers.front())
        return DLC_MIXED;
    const int first = ClassifyDataLayerType(*layers.front());
    for (const CVXDataLayer* layer : layers) {
        if (!layer || ClassifyDataLayerType(*layer) != first)
            return DLC_MIXED;
    }
    return first;
}

// Returns 0 when the selection has no menu, and callers must test for that before loading one. The
// type picks the menu for every entry but data layers, whose menu also depends on the class flags.
uint32_t ExplorerContextMenuId(const ExplorerSelection& s)
{
    switch (s.type) {
    case ENT_HOLES_ROUTS: return IDR_EXPLORER_HOLES_ROUTS_MENU;
    case ENT_UNASSIGNED_LAYERS: return IDR_EXPLORER_UNASSIGNED_LAYERS_MENU;
    case ENT_PHYS_LAYERS: return IDR_EXPLORER_PHYS_LAYERS_MENU;
    case ENT_BOMS: return IDR_EXPLORER_BOMS_MENU;
    case ENT_APERTURE_TABLES: return IDR_EXPLORER_APERTURE_TABLES_MENU;
    case ENT_DRILL_TABLES: return IDR_EXPLORER_DRILL_TABLES_MENU;
    case ENT_PROBE_TABLES: return IDR_EXPLORER_PROBE_TABLES_MENU;
    case ENT_APERTURE_TABLE: return IDR_EXPLORER_APERTURE_TABLE_MENU;
    case ENT_DRILL_TABLE: return IDR_EXPLORER_DRILL_TABLE_MENU;
    case ENT_PHYS_LAYER: return IDR_EXPLORER_PHYS_LAYER_MENU;
    case ENT_DATA_LAYER:
        // The flags describe the whole selection, so one drill layer selected together with one
        // aperture layer sets neither of them and gets 0, hence no menu.
        return s.holesRouts ? IDR_EXPLORER_DRILL_LAYER_MENU : s.dataLayers ? IDR_EXPLORER_DATA_LAYER_MENU : 0;
    case ENT_PROBE_TABLE: return IDR_EXPLORER_PROBE_TABLE_MENU;
    default: return 0;
    }
}

namespace {

// One condition on a selection.
struct Cond {
    // Type and One compare with the type field, and One also needs a count of exactly 1. Data,
    // HolesRouts and OneData have the data layer type built in and rely on the class flags.
    // NotHosted looks at where the tree lives and not at what is selected.
    enum Kind { Type, One, Data, HolesRouts, OneData, Never, NotHosted } kind;
    // Read only by Type and One; the other kinds leave it at 0.
    int type = 0;

    // Reads nothing but the snapshot, so the same facts give the same answer for a whole pass over
    // a menu.
    bool Holds(const ExplorerSelection& s) const
    {
        switch (kind) {
        case Type: return s.type == type;
        case One: return s.type == type && s.count == 1;
        case Data: return s.type == ENT_DATA_LAYER && s.dataLayers;
        case HolesRouts: return s.type == ENT_DATA_LAYER && s.holesRouts;
        case OneData: return s.type == ENT_DATA_LAYER && s.count == 1 && s.dataLayers;
        case Never: return false;
        case NotHosted: return !s.hosted;
        }
        // Reached only when kind holds a value outside the enumeration; such a condition counts as
        // not met.
        return false;
    }
};

// The count is not checked, so commands under this condition must cope with several selected
// items.
constexpr Cond AnyOf(int type) { return {Cond::Type, type}; }
// Meant for commands that work on one item: with two aperture tables selected,
// OneOf(ENT_APERTURE_TABLE) fails while AnyOf(ENT_APERTURE_TABLE) still holds.
constexpr Cond OneOf(int type) { return {Cond::One, type}; }
constexpr Cond kData{Cond::Data};
constexpr Cond kHolesRouts{Cond::HolesRouts};
// Drill layers do not pass this one, because dataLayers is required as well as a count of 1.
constexpr Cond kOneData{Cond::OneData};

// Ids that share a condition share a row. The lookup takes the first row that contains the id, so
// an id belongs in one row only; a second entry would have no effect.
struct UpdateRow {
    std::vector<uint32_t> ids;
    Cond cond;
};

// Enable rules for the menu commands. An id that is missing here has no rule and is left as it is
// by the update handler. With two drill tables selected, Delete and Reload stay enabled through
// AnyOf, while Edit, Sort and Print go grey through OneOf. The vectors are filled at run time, so
// the table must not be queried from the static initialisers of another source file.
const UpdateRow kUpdateRules[] = {
    {{ID_EXPLORER_APERTURE_TABLE_DELETE,
      ID_EXPLORER_APERTURE_TABLE_MAKE_ALL_VISIBLE,
      ID_EXPLORER_APERTURE_TABLE_RELOAD},
     AnyOf(ENT_APERTURE_TABLE)},
    {{ID_EXPLORER_APERTURE_TABLE_COMPRESS,
      ID_EXPLORER_APERTURE_TABLE_IMPORT,
      ID_EXPLORER_APERTURE_TABLE_NEW_TABLE,
      ID_EXPLORER_APERTURE_TABLE_PRINT,
      ID_EXPLORER_APERTURE_TABLE_REMOVE_UNUSED,
      ID_EXPLORER_APERTURE_TABLE_SCALE,
      ID_EXPLORER_APERTURE_TABLE_SORT,
      ID_EXPLORER_APERTURE_TABLE_EDIT},
     OneOf(ENT_APERTURE_TABLE)},
    {{ID_EXPLORER_APERTURE_TABLES_MAKE_ALL_VISIBLE,
      ID_EXPLORER_APERTURE_TABLES_NEW_TABLE,
      ID_EXPLORER_APERTURE_TABLES_UNIFY,
      ID_EXPLORER_APERTURE_TABLES_IMPORT},
     OneOf(ENT_APERTURE_TABLES)},
    {{ID_EXPLORER_DATA_LAYER_DELETE,
      ID_EXPLORER_DATA_LAYER_EDIT,
      ID_EXPLORER_DATA_LAYER_HIDE,
      ID_EXPLORER_DATA_LAYER_ONLY_THIS_EDITABLE,
      ID_EXPLORER_DATA_LAYER_RELOAD,
      ID_EXPLORER_DATA_LAYER_VIEW},
     kData},
    {{ID_EXPLORER_DATA_LAYER_NEW_NORMAL_DATA_LAYER,
      ID_EXPLORER_DATA_LAYER_NEW_SCRATCH_DATA_LAYER},
     kOneData},
    {{ID_EXPLORER_DRILL_LAYER_DELETE,
      ID_EXPLORER_DRILL_LAYER_EDIT,
      ID_EXPLORER_DRILL_LAYER_EDIT_BLIND_BURIED,
      ID_EXPLORER_DRILL_LAYER_HIDE,
      ID_EXPLORER_DRILL_LAYER_ONLY_THIS_EDITABLE,
      ID_EXPLORER_DRILL_LAYER_RELOAD,
      ID_EXPLORER_DRILL_LAYER_VIEW},
     kHolesRouts},
    {{ID_EXPLORER_DRILL_LAYER_NEW_HOLE_ROUT_LAYER}, OneOf(ENT_DATA_LAYER)},
    {{ID_EXPLORER_DRILL_TABLE_DELETE,
      ID_EXPLORER_DRILL_TABLE_MAKE_ALL_VISIBLE,
      ID_EXPLORER_DRILL_TABLE_RELOAD},
     AnyOf(ENT_DRILL_TABLE)},
    {{ID_EXPLORER_DRILL_TABLE_COMPRESS,
      ID_EXPLORER_DRILL_TABLE_IMPORT,
      ID_EXPLORER_DRILL_TABLE_NEW_TABLE,
      ID_EXPLORER_DRILL_TABLE_PRINT,
      ID_EXPLORER_DRILL_TABLE_REMOVE_UNUSED,
      ID_EXPLORER_DRILL_TABLE_SCALE,
      ID_EXPLORER_DRILL_TABLE_SORT,
      ID_EXPLORER_DRILL_TABLE_EDIT},
     OneOf(ENT_DRILL_TABLE)},
    {{ID_EXPLORER_DRILL_TABLES_IMPORT,
      ID_EXPLORER_DRILL_TABLES_MAKE_ALL_VISIBLE,
      ID_EXPLORER_DRILL_TABLES_NEW_TABLE,
      ID_EXPLORER_DRILL_TABLES_UNIFY},
     OneOf(ENT_DRILL_TABLES)},
    {{ID_EXPLORER_HOLES_ROUTS_EDIT_BLIND_BURIED,
      ID_EXPLORER_HOLES_ROUTS_HIDE_ALL,
      ID_EXPLORER_HOLES_ROUTS_VIEW_ALL,
      ID_EXPLORER_HOLES_ROUTS_NEW_HOLE_ROUT_LAYER,
      ID_EXPLORER_HOLES_ROUTS_EDIT_ALL},
     OneOf(ENT_HOLES_ROUTS)},
    {{ID_EXPLORER_PHYS_LAYER_DELETE,
      ID_EXPLORER_PHYS_LAYER_EDIT,
      ID_EXPLORER_PHYS_LAYER_HIDE,
      ID_EXPLORER_PHYS_LAYER_ONLY_THIS_EDITABLE,
      ID_EXPLORER_PHYS_LAYER_RELOAD,
      ID_EXPLORER_PHYS_LAYER_VIEW,
      ID_EXPLORER_PHYS_LAYER_INVERT_POLARITY},
     AnyOf(ENT_PHYS_LAYER)},
    {{ID_EXPLORER_PHYS_LAYER_IMPORT,
      ID_EXPLORER_PHYS_LAYER_NEW_PHYSICAL_LAYER,
      ID_EXPLORER_PHYS_LAYER_NEW_NORMAL_DATA_LAYER,
      ID_EXPLORER_PHYS_LAYER_NEW_SCRATCH_DATA_LAYER},
     OneOf(ENT_PHYS_LAYER)},
    {{ID_EXPLORER_PHYS_LAYERS_HIDE_ALL,
      ID_EXPLORER_PHYS_LAYERS_NEW_PHYSICAL_LAYER,
      ID_EXPLORER_PHYS_LAYERS_VIEW_ALL,
      ID_EXPLORER_PHYS_LAYERS_EDIT_ALL},
     OneOf(ENT_PHYS_LAYERS)},
    {{ID_EXPLORER_PROBE_TABLE_DELETE,
      ID_EXPLORER_PROBE_TABLE_MAKE_ALL_VISIBLE,
      ID_EXPLORER_PROBE_TABLE_RELOAD},
     AnyOf(ENT_PROBE_TABLE)},
    {{ID_EXPLORER_PROBE_TABLE_COMPRESS,
      ID_EXPLORER_PROBE_TABLE_ADD_TOOL,
      ID_EXPLORER_PROBE_TABLE_PRINT,
      ID_EXPLORER_PROBE_TABLE_REMOVE_UNUSED,
      ID_EXPLORER_PROBE_TABLE_SORT,
      ID_EXPLORER_PROBE_TABLE_NEW_TABLE,
      ID_EXPLORER_PROBE_TABLE_SCALE,
      ID_EXPLORER_PROBE_TABLE_EDIT},
     OneOf(ENT_PROBE_TABLE)},
    {{ID_EXPLORER_PROBE_TABLES_MAKE_ALL_VISIBLE,
      ID_EXPLORER_PROBE_TABLES_NEW_TABLE,
      ID_EXPLORER_PROBE_TABLES_UNIFY},
     OneOf(ENT_PROBE_TABLES)},
    // Probe-table import is not there: grey in every menu.
    {{ID_EXPLORER_PROBE_TABLE_IMPORT,
      ID_EXPLORER_PROBE_TABLES_IMPORT},
     {Cond::Never}},
    {{ID_EXPLORER_UNASSIGNED_LAYERS_HIDE_ALL,
      ID_EXPLORER_UNASSIGNED_LAYERS_NEW_NORMAL_DATA_LAYER,
      ID_EXPLORER_UNASSIGNED_LAYERS_NEW_SCRATCH_DATA_LAYER,
      ID_EXPLORER_UNASSIGNED_LAYERS_VIEW_ALL,
      ID_EXPLORER_UNASSIGNED_LAYERS_EDIT_ALL},
     OneOf(ENT_UNASSIGNED_LAYERS)},
    // In the dialog the page is already shown beside the tree.
    {{ID_EXPLORER_APERTURE_TABLE_PROPERTIES,
      ID_EXPLORER_DATA_LAYER_PROPERTIES,
      ID_EXPLORER_OTHER_PROPERTIES_1,
      ID_EXPLORER_DRILL_LAYER_PROPERTIES,
      ID_EXPLORER_DRILL_TABLE_PROPERTIES,
      ID_EXPLORER_PHYS_LAYER_PROPERTIES,
      ID_EXPLORER_OTHER_PROPERTIES_2,
      ID_EXPLORER_PROBE_TABLE_PROPERTIES},
     {Cond::NotHosted}},
};

// Pairs a condition with the command that the key stands for when it holds.
struct KeyRow {
    Cond cond;
    uint32_t command;
};

// The rows are tried from top to bottom and the first that holds wins. A broad condition placed
// above a narrower one for the same type would therefore hide it.
struct KeyList {
    uint32_t key;
    std::vector<KeyRow> rows;
};

// Key meanings by selection. These conditions are separate from the menu rules and do not always
// agree with them: E on ENT_PHYS_LAYERS asks for the type only, while its menu command also needs
// a count of 1. When a command's condition changes, look at both tables. Each key must appear
// once, since the lookup stops at the first list with that key.
const KeyList kKeys[] = {
    {ID_EXPLORER_KEY_B,
     {{kHolesRouts, ID_EXPLORER_DRILL_LAYER_EDIT_BLIND_BURIED},
      {OneOf(ENT_HOLES_ROUTS), ID_EXPLORER_HOLES_ROUTS_EDIT_BLIND_BURIED}}},
    {ID_EXPLORER_KEY_E,
     {{kData, ID_EXPLORER_DATA_LAYER_EDIT},
      {kHolesRouts, ID_EXPLORER_DRILL_LAYER_EDIT},
      {AnyOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_EDIT},
      {AnyOf(ENT_HOLES_ROUTS), ID_EXPLORER_HOLES_ROUTS_EDIT_ALL},
      {AnyOf(ENT_UNASSIGNED_LAYERS), ID_EXPLORER_UNASSIGNED_LAYERS_EDIT_ALL},
      {AnyOf(ENT_PHYS_LAYERS), ID_EXPLORER_PHYS_LAYERS_EDIT_ALL},
      {OneOf(ENT_APERTURE_TABLE), ID_EXPLORER_APERTURE_TABLE_EDIT},
      {OneOf(ENT_DRILL_TABLE), ID_EXPLORER_DRILL_TABLE_EDIT},
      {OneOf(ENT_PROBE_TABLE), ID_EXPLORER_PROBE_TABLE_EDIT}}},
    {ID_EXPLORER_KEY_H,
     {{kData, ID_EXPLORER_DATA_LAYER_HIDE},
      {kHolesRouts, ID_EXPLORER_DRILL_LAYER_HIDE},
      {AnyOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_HIDE},
      {AnyOf(ENT_HOLES_ROUTS), ID_EXPLORER_HOLES_ROUTS_HIDE_ALL},
      {AnyOf(ENT_UNASSIGNED_LAYERS), ID_EXPLORER_UNASSIGNED_LAYERS_HIDE_ALL},
      {AnyOf(ENT_PHYS_LAYERS), ID_EXPLORER_PHYS_LAYERS_HIDE_ALL}}},
    {ID_EXPLORER_KEY_I,
     {{OneOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_IMPORT},
      {OneOf(ENT_UNASSIGNED_LAYERS), ID_EXPLORER_UNASSIGNED_LAYERS_IMPORT},
      {OneOf(ENT_HOLES_ROUTS), ID_EXPLORER_HOLES_ROUTS_IMPORT},
      {OneOf(ENT_APERTURE_TABLES), ID_EXPLORER_APERTURE_TABLES_IMPORT},
      {OneOf(ENT_APERTURE_TABLE), ID_EXPLORER_APERTURE_TABLE_IMPORT},
      {OneOf(ENT_PHYS_LAYERS), ID_EXPLORER_PHYS_LAYERS_IMPORT},
      {OneOf(ENT_DRILL_TABLES), ID_EXPLORER_DRILL_TABLES_IMPORT},
      {OneOf(ENT_DRILL_TABLE), ID_EXPLORER_DRILL_TABLE_IMPORT},
      {OneOf(ENT_PROBE_TABLES), ID_EXPLORER_PROBE_TABLES_IMPORT},
      {AnyOf(ENT_PROBE_TABLE), ID_EXPLORER_PROBE_TABLE_IMPORT}}},
    // L on an aperture table imports, as I does.
    {ID_EXPLORER_KEY_L,
     {{OneOf(ENT_APERTURE_TABLE), ID_EXPLORER_APERTURE_TABLE_IMPORT},
      {AnyOf(ENT_DATA_LAYER), ID_EXPLORER_DATA_LAYER_LAYER_INFORMATION},
      {OneOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_NEW_PHYSICAL_LAYER},
      {OneOf(ENT_PHYS_LAYERS), ID_EXPLORER_PHYS_LAYERS_NEW_PHYSICAL_LAYER}}},
    {ID_EXPLORER_KEY_N,
     {{OneOf(ENT_HOLES_ROUTS), ID_EXPLORER_HOLES_ROUTS_NEW_HOLE_ROUT_LAYER},
      {OneOf(ENT_APERTURE_TABLES), ID_EXPLORER_APERTURE_TABLES_NEW_TABLE},
      {OneOf(ENT_DRILL_TABLES), ID_EXPLORER_DRILL_TABLES_NEW_TABLE},
      {AnyOf(ENT_PROBE_TABLES), ID_EXPLORER_PROBE_TABLES_NEW_TABLE},
      {kOneData, ID_EXPLORER_DATA_LAYER_NEW_NORMAL_DATA_LAYER},
      {OneOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_NEW_NORMAL_DATA_LAYER},
      {OneOf(ENT_UNASSIGNED_LAYERS), ID_EXPLORER_UNASSIGNED_LAYERS_NEW_NORMAL_DATA_LAYER}}},
    {ID_EXPLORER_KEY_R,
     {{kData, ID_EXPLORER_DATA_LAYER_RELOAD},
      {kHolesRouts, ID_EXPLORER_DRILL_LAYER_RELOAD},
      {AnyOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_RELOAD},
      {AnyOf(ENT_APERTURE_TABLE), ID_EXPLORER_APERTURE_TABLE_RELOAD},
      {AnyOf(ENT_DRILL_TABLE), ID_EXPLORER_DRILL_TABLE_RELOAD},
      {AnyOf(ENT_PROBE_TABLE), ID_EXPLORER_PROBE_TABLE_RELOAD}}},
    {ID_EXPLORER_KEY_S,
     {{OneOf(ENT_APERTURE_TABLE), ID_EXPLORER_APERTURE_TABLE_SCALE},
      {OneOf(ENT_DRILL_TABLE), ID_EXPLORER_DRILL_TABLE_SCALE},
      {OneOf(ENT_PROBE_TABLE), ID_EXPLORER_PROBE_TABLE_SCALE},
      {kOneData, ID_EXPLORER_DATA_LAYER_NEW_SCRATCH_DATA_LAYER},
      {OneOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_NEW_SCRATCH_DATA_LAYER},
      {OneOf(ENT_UNASSIGNED_LAYERS), ID_EXPLORER_UNASSIGNED_LAYERS_NEW_SCRATCH_DATA_LAYER}}},
    {ID_EXPLORER_KEY_T,
     {{kData, ID_EXPLORER_DATA_LAYER_ONLY_THIS_EDITABLE},
      {kHolesRouts, ID_EXPLORER_DRILL_LAYER_ONLY_THIS_EDITABLE},
      {AnyOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_ONLY_THIS_EDITABLE}}},
    {ID_EXPLORER_KEY_U,
     {{OneOf(ENT_APERTURE_TABLES), ID_EXPLORER_APERTURE_TABLES_UNIFY},
      {OneOf(ENT_DRILL_TABLES), ID_EXPLORER_DRILL_TABLES_UNIFY},
      {OneOf(ENT_PROBE_TABLES), ID_EXPLORER_PROBE_TABLES_UNIFY}}},
    {ID_EXPLORER_KEY_V,
     {{kData, ID_EXPLORER_DATA_LAYER_VIEW},
      {kHolesRouts, ID_EXPLORER_DRILL_LAYER_VIEW},
      {AnyOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_VIEW},
      {AnyOf(ENT_HOLES_ROUTS), ID_EXPLORER_HOLES_ROUTS_VIEW_ALL},
      {AnyOf(ENT_UNASSIGNED_LAYERS), ID_EXPLORER_UNASSIGNED_LAYERS_VIEW_ALL},
      {AnyOf(ENT_PHYS_LAYERS), ID_EXPLORER_PHYS_LAYERS_VIEW_ALL}}},
    {ID_EXPLORER_KEY_CTRL_DELETE,
     {{kData, ID_EXPLORER_DATA_LAYER_DELETE},
      {kHolesRouts, ID_EXPLORER_DRILL_LAYER_DELETE},
      {AnyOf(ENT_PHYS_LAYER), ID_EXPLORER_PHYS_LAYER_DELETE},
      {AnyOf(ENT_APERTURE_TABLE), ID_EXPLORER_APERTURE_TABLE_DELETE},
      {AnyOf(ENT_DRILL_TABLE), ID_EXPLORER_DRILL_TABLE_DELETE},
      {AnyOf(ENT_PROBE_TABLE), ID_EXPLORER_PROBE_TABLE_DELETE}}},
};

} // namespace

// The return value says whether the id has a rule, and the answer itself goes to enabled, which
// must not be null. Without a rule enabled is left untouched, so the caller has to set it
// beforehand. For ID_EXPLORER_APERTURE_TABLE_EDIT with two aperture tables selected, it returns
// true and sets enabled to false.
bool ExplorerUpdateRule(uint32_t id, const ExplorerSelection& selection, bool* enabled)
{
    for (const UpdateRow& row : kUpdateRules) {
        if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) {
            *enabled = row.cond.Holds(selection);
            return true;
        }
    }
    return false;
}

// Collected once, on the first call, and kept until the program ends, so callers may hold on to
// the reference.
const std::vector<uint32_t>& ExplorerUpdateIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> all;
        for (const UpdateRow& row : kUpdateRules)
            all.insert(all.end(), row.ids.begin(), row.ids.end());
        // The ids come out in numeric order and not in table order. Duplicates are not removed, so
        // an id listed in two rows would appear twice and be registered twice.
        std::sort(all.begin(), all.end());
        return all;
    }();
    return ids;
}

// Built once like the update ids, but left in the order of the key table.
const std::vector<uint32_t>& ExplorerKeyIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> all;
        for (const KeyList& list : kKeys)
            all.push_back(list.key);
        return all;
    }();
    return ids;
}

// Finds the key's list, then the first row whose condition holds. It does not ask the menu rules,
// so the command it returns may be one that is grey in the menu. H with three physical layers
// selected gives ID_EXPLORER_PHYS_LAYER_HIDE; U with the same selection gives 0.
uint32_t ExplorerKeyCommand(uint32_t keyId, const ExplorerSelection& selection)
{
    for (const KeyList& list : kKeys) {
        if (list.key != keyId)
            continue;
        for (const KeyRow& row : list.rows) {
            if (row.cond.Holds(selection))
                return row.command;
        }
        // The key was found but means nothing for this selection. An unknown key gives the same 0,
        // so callers treat both as nothing to do.
        return 0;
    }
    return 0;
}
