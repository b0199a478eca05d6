#pragma once
// The explorer's resource numbers: its context menus, the commands on them and on the pages'
// buttons, and its keys. The values are those of the program's menus and accelerator tables
// (resources/menus.txt, resources/accelerators.txt) and must not change. Each group follows its
// menu's order; commands no menu item carries (page buttons, keys only) come after.

#include <cstdint>

// Physical layer.
inline constexpr uint32_t IDR_EXPLORER_PHYS_LAYER_MENU = 154;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_ONLY_THIS_EDITABLE = 33385;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_EDIT = 33379;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_VIEW = 33388;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_HIDE = 33380;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_INVERT_POLARITY = 33782;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_PROPERTIES = 33386;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_RELOAD = 33387;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_DELETE = 33378;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_NEW_PHYSICAL_LAYER = 33382;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_NEW_NORMAL_DATA_LAYER = 33383;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_NEW_SCRATCH_DATA_LAYER = 33384;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYER_IMPORT = 33381;

// Data layer of pads and traces, parts or probes.
inline constexpr uint32_t IDR_EXPLORER_DATA_LAYER_MENU = 157;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_ONLY_THIS_EDITABLE = 33333;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_EDIT = 33329;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_VIEW = 33336;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_HIDE = 33330;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_PROPERTIES = 33334;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_LAYER_INFORMATION = 33538;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_RELOAD = 33335;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_DELETE = 33328;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_NEW_NORMAL_DATA_LAYER = 33331;
inline constexpr uint32_t ID_EXPLORER_DATA_LAYER_NEW_SCRATCH_DATA_LAYER = 33332;

// Hole/rout data layer.
inline constexpr uint32_t IDR_EXPLORER_DRILL_LAYER_MENU = 216;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_ONLY_THIS_EDITABLE = 33349;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_EDIT = 33345;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_VIEW = 33352;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_HIDE = 33347;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_PROPERTIES = 33350;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_LAYER_INFORMATION = 33539;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_RELOAD = 33351;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_DELETE = 33344;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_EDIT_BLIND_BURIED = 33346;
inline constexpr uint32_t ID_EXPLORER_DRILL_LAYER_NEW_HOLE_ROUT_LAYER = 33348;

// Hole/Rout Layers folder.
inline constexpr uint32_t IDR_EXPLORER_HOLES_ROUTS_MENU = 214;
inline constexpr uint32_t ID_EXPLORER_HOLES_ROUTS_VIEW_ALL = 33373;
inline constexpr uint32_t ID_EXPLORER_HOLES_ROUTS_HIDE_ALL = 33372;
inline constexpr uint32_t ID_EXPLORER_HOLES_ROUTS_EDIT_ALL = 33524;
inline constexpr uint32_t ID_EXPLORER_HOLES_ROUTS_NEW_HOLE_ROUT_LAYER = 33375;
inline constexpr uint32_t ID_EXPLORER_HOLES_ROUTS_EDIT_BLIND_BURIED = 33371;
inline constexpr uint32_t ID_EXPLORER_HOLES_ROUTS_IMPORT = 33445;

// Unassigned Layers folder.
inline constexpr uint32_t IDR_EXPLORER_UNASSIGNED_LAYERS_MENU = 217;
inline constexpr uint32_t ID_EXPLORER_UNASSIGNED_LAYERS_VIEW_ALL = 33433;
inline constexpr uint32_t ID_EXPLORER_UNASSIGNED_LAYERS_HIDE_ALL = 33430;
inline constexpr uint32_t ID_EXPLORER_UNASSIGNED_LAYERS_EDIT_ALL = 33522;
inline constexpr uint32_t ID_EXPLORER_UNASSIGNED_LAYERS_NEW_NORMAL_DATA_LAYER = 33431;
inline constexpr uint32_t ID_EXPLORER_UNASSIGNED_LAYERS_NEW_SCRATCH_DATA_LAYER = 33432;
inline constexpr uint32_t ID_EXPLORER_UNASSIGNED_LAYERS_IMPORT = 33444;

// Physical Layers folder.
inline constexpr uint32_t IDR_EXPLORER_PHYS_LAYERS_MENU = 218;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYERS_VIEW_ALL = 33392;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYERS_HIDE_ALL = 33390;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYERS_EDIT_ALL = 33523;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYERS_NEW_PHYSICAL_LAYER = 33391;
inline constexpr uint32_t ID_EXPLORER_PHYS_LAYERS_IMPORT = 33518;

// Aperture Tables folder; Unify runs the unify script.
inline constexpr uint32_t IDR_EXPLORER_APERTURE_TABLES_MENU = 219;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLES_MAKE_ALL_VISIBLE = 33318;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLES_NEW_TABLE = 33319;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLES_IMPORT = 33435;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLES_UNIFY = 33320;

// Aperture table; the page's buttons post the commands without a menu item.
inline constexpr uint32_t IDR_EXPLORER_APERTURE_TABLE_MENU = 220;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_MAKE_ALL_VISIBLE = 33308;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_PROPERTIES = 33312;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_EDIT = 33550;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_DELETE = 33305;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_IMPORT = 33306;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_SCALE = 33315;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_COMPRESS = 33304;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_NEW_TABLE = 33309;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_PRINT = 33311;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_RELOAD = 33313; // R key only
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_REMOVE_UNUSED = 33314;
inline constexpr uint32_t ID_EXPLORER_APERTURE_TABLE_SORT = 33316;

// Drill Tables folder; Unify is the U key only.
inline constexpr uint32_t IDR_EXPLORER_DRILL_TABLES_MENU = 221;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLES_MAKE_ALL_VISIBLE = 33368;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLES_NEW_TABLE = 33369;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLES_IMPORT = 33367;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLES_UNIFY = 33370;

// Drill table.
inline constexpr uint32_t IDR_EXPLORER_DRILL_TABLE_MENU = 225;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_MAKE_ALL_VISIBLE = 33357;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_PROPERTIES = 33361;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_EDIT = 33551;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_DELETE = 33355;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_IMPORT = 33356;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_SCALE = 33364;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_COMPRESS = 33354;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_NEW_TABLE = 33358;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_PRINT = 33360;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_RELOAD = 33362; // R key only
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_REMOVE_UNUSED = 33363;
inline constexpr uint32_t ID_EXPLORER_DRILL_TABLE_SORT = 33365;

// Probe table. Import is always grey; Add Tool has no item, key or button.
inline constexpr uint32_t IDR_EXPLORER_PROBE_TABLE_MENU = 233;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_MAKE_ALL_VISIBLE = 33402;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_PROPERTIES = 33405;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_EDIT = 33552;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_DELETE = 33400;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_COMPRESS = 33399;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_IMPORT = 33401;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_ADD_TOOL = 33403;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_PRINT = 33404;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_RELOAD = 33406; // R key only
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_REMOVE_UNUSED = 33407;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_SORT = 33408;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_NEW_TABLE = 33434;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLE_SCALE = 33440; // S key only

// Probe Tables folder; Import (always grey) and Unify are keys only.
inline constexpr uint32_t IDR_EXPLORER_PROBE_TABLES_MENU = 234;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLES_MAKE_ALL_VISIBLE = 33410;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLES_NEW_TABLE = 33411;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLES_IMPORT = 33441;
inline constexpr uint32_t ID_EXPLORER_PROBE_TABLES_UNIFY = 33442;

// Parts folder: a menu with Cancel only.
inline constexpr uint32_t IDR_EXPLORER_BOMS_MENU = 224;

// Two more Properties commands, of nodes with no menu here; the dialog greys them with the rest.
inline constexpr uint32_t ID_EXPLORER_OTHER_PROPERTIES_1 = 33341;
inline constexpr uint32_t ID_EXPLORER_OTHER_PROPERTIES_2 = 33397;

// The explorer's keys (accelerator table 192).
inline constexpr uint32_t ID_EXPLORER_KEY_CTRL_DELETE = 33414;
inline constexpr uint32_t ID_EXPLORER_KEY_E = 33415;
inline constexpr uint32_t ID_EXPLORER_KEY_B = 33416;
inline constexpr uint32_t ID_EXPLORER_KEY_H = 33418;
inline constexpr uint32_t ID_EXPLORER_KEY_I = 33419;
inline constexpr uint32_t ID_EXPLORER_KEY_L = 33420;
inline constexpr uint32_t ID_EXPLORER_KEY_N = 33421;
inline constexpr uint32_t ID_EXPLORER_KEY_T = 33424;
inline constexpr uint32_t ID_EXPLORER_KEY_R = 33425;
inline constexpr uint32_t ID_EXPLORER_KEY_S = 33426;
inline constexpr uint32_t ID_EXPLORER_KEY_U = 33427;
inline constexpr uint32_t ID_EXPLORER_KEY_V = 33428;
inline constexpr uint32_t ID_EXPLORER_KEY_NUM_PLUS = 33604;
inline constexpr uint32_t ID_EXPLORER_KEY_NUM_MINUS = 33605;
inline constexpr uint32_t IDR_EXPLORER_ACCELERATORS = 192;
