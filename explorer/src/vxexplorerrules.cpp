#include "explorer/vxexplorerrules.h"

#include "explorer/vxtreectrl.h"
#include "vxdb/vxlayer.h"

#include <algorithm>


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

int GetCommonDataLayerClass(const std::vector<CVXDataLayer*>& layers)
{
    if (layers.empty() || !layers.front())
        return DLC_MIXED;
    const int first = ClassifyDataLayerType(*layers.front());
    for (const CVXDataLayer* layer : layers) {
        if (!layer || ClassifyDataLayerType(*layer) != first)
            return DLC_MIXED;
    }
    return first;
}

uint32_t ExplorerContextMenuId(const ExplorerSelection& s)
{
    switch (s.type) {
    case ENT_HOLES_ROUTS: return 214;
    case ENT_UNASSIGNED_LAYERS: return 217;
    case ENT_PHYS_LAYERS: return 218;
    case ENT_BOMS: return 224;
    case ENT_APERTURE_TABLES: return 219;
    case ENT_DRILL_TABLES: return 221;
    case ENT_PROBE_TABLES: return 234;
    case ENT_APERTURE_TABLE: return 220;
    case ENT_DRILL_TABLE: return 225;
    case ENT_PHYS_LAYER: return 154;
    case ENT_DATA_LAYER: return s.holesRouts ? 216 : s.dataLayers ? 157 : 0;
    case ENT_PROBE_TABLE: return 233;
    default: return 0;
    }
}

namespace {

// One condition on a selection.
struct Cond {
    enum Kind { Type, One, Data, HolesRouts, OneData, Never, NotHosted } kind;
    int type = 0;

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
        return false;
    }
};

constexpr Cond AnyOf(int type) { return {Cond::Type, type}; }
constexpr Cond OneOf(int type) { return {Cond::One, type}; }
constexpr Cond kData{Cond::Data};
constexpr Cond kHolesRouts{Cond::HolesRouts};
constexpr Cond kOneData{Cond::OneData};

struct UpdateRow {
    std::vector<uint32_t> ids;
    Cond cond;
};

const UpdateRow kUpdateRules[] = {
    {{33305, 33308, 33313}, AnyOf(ENT_APERTURE_TABLE)},
    {{33304, 33306, 33309, 33311, 33314, 33315, 33316, 33550}, OneOf(ENT_APERTURE_TABLE)},
    {{33318, 33319, 33320, 33435}, OneOf(ENT_APERTURE_TABLES)},
    {{33328, 33329, 33330, 33333, 33335, 33336}, kData},
    {{33331, 33332}, kOneData},
    {{33344, 33345, 33346, 33347, 33349, 33351, 33352}, kHolesRouts},
    {{33348}, OneOf(ENT_DATA_LAYER)},
    {{33355, 33357, 33362}, AnyOf(ENT_DRILL_TABLE)},
    {{33354, 33356, 33358, 33360, 33363, 33364, 33365, 33551}, OneOf(ENT_DRILL_TABLE)},
    {{33367, 33368, 33369, 33370}, OneOf(ENT_DRILL_TABLES)},
    {{33371, 33372, 33373, 33375, 33524}, OneOf(ENT_HOLES_ROUTS)},
    {{33378, 33379, 33380, 33385, 33387, 33388, 33782}, AnyOf(ENT_PHYS_LAYER)},
    {{33381, 33382, 33383, 33384}, OneOf(ENT_PHYS_LAYER)},
    {{33390, 33391, 33392, 33523}, OneOf(ENT_PHYS_LAYERS)},
    {{33400, 33402, 33406}, AnyOf(ENT_PROBE_TABLE)},
    {{33399, 33403, 33404, 33407, 33408, 33434, 33440, 33552}, OneOf(ENT_PROBE_TABLE)},
    {{33410, 33411, 33442}, OneOf(ENT_PROBE_TABLES)},
    // Probe-table import is not there: grey in every menu.
    {{33401, 33441}, {Cond::Never}},
    {{33430, 33431, 33432, 33433, 33522}, OneOf(ENT_UNASSIGNED_LAYERS)},
    // In the dialog the page is already shown beside the tree.
    {{33312, 33334, 33341, 33350, 33361, 33386, 33397, 33405}, {Cond::NotHosted}},
};

struct KeyRow {
    Cond cond;
    uint32_t command;
};

struct KeyList {
    uint32_t key;
    std::vector<KeyRow> rows;
};

const KeyList kKeys[] = {
    {ID_EXPLORER_KEY_B, {{kHolesRouts, 33346}, {OneOf(ENT_HOLES_ROUTS), 33371}}},
    {ID_EXPLORER_KEY_E,
     {{kData, 33329},
      {kHolesRouts, 33345},
      {AnyOf(ENT_PHYS_LAYER), 33379},
      {AnyOf(ENT_HOLES_ROUTS), 33524},
      {AnyOf(ENT_UNASSIGNED_LAYERS), 33522},
      {AnyOf(ENT_PHYS_LAYERS), 33523},
      {OneOf(ENT_APERTURE_TABLE), 33550},
      {OneOf(ENT_DRILL_TABLE), 33551},
      {OneOf(ENT_PROBE_TABLE), 33552}}},
    {ID_EXPLORER_KEY_H,
     {{kData, 33330},
      {kHolesRouts, 33347},
      {AnyOf(ENT_PHYS_LAYER), 33380},
      {AnyOf(ENT_HOLES_ROUTS), 33372},
      {AnyOf(ENT_UNASSIGNED_LAYERS), 33430},
      {AnyOf(ENT_PHYS_LAYERS), 33390}}},
    {ID_EXPLORER_KEY_I,
     {{OneOf(ENT_PHYS_LAYER), 33381},
      {OneOf(ENT_UNASSIGNED_LAYERS), 33444},
      {OneOf(ENT_HOLES_ROUTS), 33445},
      {OneOf(ENT_APERTURE_TABLES), 33435},
      {OneOf(ENT_APERTURE_TABLE), 33306},
      {OneOf(ENT_PHYS_LAYERS), 33518},
      {OneOf(ENT_DRILL_TABLES), 33367},
      {OneOf(ENT_DRILL_TABLE), 33356},
      {OneOf(ENT_PROBE_TABLES), 33441},
      {AnyOf(ENT_PROBE_TABLE), 33401}}},
    // L on an aperture table imports, as I does.
    {ID_EXPLORER_KEY_L,
     {{OneOf(ENT_APERTURE_TABLE), 33306},
      {AnyOf(ENT_DATA_LAYER), 33538},
      {OneOf(ENT_PHYS_LAYER), 33382},
      {OneOf(ENT_PHYS_LAYERS), 33391}}},
    {ID_EXPLORER_KEY_N,
     {{OneOf(ENT_HOLES_ROUTS), 33375},
      {OneOf(ENT_APERTURE_TABLES), 33319},
      {OneOf(ENT_DRILL_TABLES), 33369},
      {AnyOf(ENT_PROBE_TABLES), 33411},
      {kOneData, 33331},
      {OneOf(ENT_PHYS_LAYER), 33383},
      {OneOf(ENT_UNASSIGNED_LAYERS), 33431}}},
    {ID_EXPLORER_KEY_R,
     {{kData, 33335},
      {kHolesRouts, 33351},
      {AnyOf(ENT_PHYS_LAYER), 33387},
      {AnyOf(ENT_APERTURE_TABLE), 33313},
      {AnyOf(ENT_DRILL_TABLE), 33362},
      {AnyOf(ENT_PROBE_TABLE), 33406}}},
    {ID_EXPLORER_KEY_S,
     {{OneOf(ENT_APERTURE_TABLE), 33315},
      {OneOf(ENT_DRILL_TABLE), 33364},
      {OneOf(ENT_PROBE_TABLE), 33440},
      {kOneData, 33332},
      {OneOf(ENT_PHYS_LAYER), 33384},
      {OneOf(ENT_UNASSIGNED_LAYERS), 33432}}},
    {ID_EXPLORER_KEY_T, {{kData, 33333}, {kHolesRouts, 33349}, {AnyOf(ENT_PHYS_LAYER), 33385}}},
    {ID_EXPLORER_KEY_U,
     {{OneOf(ENT_APERTURE_TABLES), 33320}, {OneOf(ENT_DRILL_TABLES), 33370}, {OneOf(ENT_PROBE_TABLES), 33442}}},
    {ID_EXPLORER_KEY_V,
     {{kData, 33336},
      {kHolesRouts, 33352},
      {AnyOf(ENT_PHYS_LAYER), 33388},
      {AnyOf(ENT_HOLES_ROUTS), 33373},
      {AnyOf(ENT_UNASSIGNED_LAYERS), 33433},
      {AnyOf(ENT_PHYS_LAYERS), 33392}}},
    {ID_EXPLORER_KEY_CTRL_DELETE,
     {{kData, 33328},
      {kHolesRouts, 33344},
      {AnyOf(ENT_PHYS_LAYER), 33378},
      {AnyOf(ENT_APERTURE_TABLE), 33305},
      {AnyOf(ENT_DRILL_TABLE), 33355},
      {AnyOf(ENT_PROBE_TABLE), 33400}}},
};

} // namespace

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

const std::vector<uint32_t>& ExplorerUpdateIds()
{
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> all;
        for (const UpdateRow& row : kUpdateRules)
            all.insert(all.end(), row.ids.begin(), row.ids.end());
        std::sort(all.begin(), all.end());
        return all;
    }();
    return ids;
}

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

uint32_t ExplorerKeyCommand(uint32_t keyId, const ExplorerSelection& selection)
{
    for (const KeyList& list : kKeys) {
        if (list.key != keyId)
            continue;
        for (const KeyRow& row : list.rows) {
            if (row.cond.Holds(selection))
                return row.command;
        }
        return 0;
    }
    return 0;
}
