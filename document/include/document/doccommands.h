#pragma once
// The commands the document handles: the groups of commands with nothing behind them (each
// answers "This feature not enabled", so that no enabled item is silent), and the ids of the
// working ones.

#include <cstdint>

namespace doccmd {

// Present in the menus and toolbars, nothing behind them yet.
inline constexpr uint32_t kDoNothing[] = {
    33603, 32957, 33093, 33151, 33152, 33117, 33119, 33116, 33120, 33122, 33123, 33124, 33125, 33126,
    33127, 33128, 33129, 33141, 33142, 33144, 33145, 33146, 33148, 33149, 33150, 33134, 33135, 33136,
    33140, 33781, 33131, 33132, 33520, 33164, 33003, 33005, 33004, 33159, 33157, 32998, 33166, 33163,
    32999, 33006, 33572, 33570, 33571, 33607, 33608, 33775, 33189, 33133, 33793, 33534,
};
// Answered with the application's "This feature not enabled".
inline constexpr uint32_t kFeatureNotEnabled[] = {
    32779, 32789, 33091, 33092, 33153, 33154, 33155, 33147, 33139, 33130, 33101, 33165,
    33000, 33160, 32996, 33001, 32997, 33161, 32995, 33162, 33002, 33158, 33573, 32834,
};
// Stubs of commands that would act on the job, with nothing behind them yet either.
inline constexpr uint32_t kReturnAtOnce[] = {32788, 32780, 32790, 32956, 33114, 33110, 33118, 33521, 33143};

// The editing commands.
inline constexpr uint32_t ID_EDIT_OFFSET = 32846;
inline constexpr uint32_t ID_EDIT_MIRROR_Y = 32845;
inline constexpr uint32_t ID_EDIT_MIRROR_X = 32844;
inline constexpr uint32_t ID_EDIT_ROTATE = 32842;
inline constexpr uint32_t ID_EDIT_SCALE = 33109;
inline constexpr uint32_t ID_EDIT_FILL = 33108;
inline constexpr uint32_t ID_EDIT_BED_SIZE = 33103;
inline constexpr uint32_t ID_EDIT_ARRAY = 32906;
inline constexpr uint32_t ID_EDIT_PASTE_TO = 32909;
inline constexpr uint32_t ID_EDIT_DELETE = 32953;
inline constexpr uint32_t ID_EDIT_CUT = 57635;
inline constexpr uint32_t ID_EDIT_COPY = 57634;
inline constexpr uint32_t ID_EDIT_PASTE = 57637;
inline constexpr uint32_t ID_EDIT_FILTER_SELECTION = 33112;
inline constexpr uint32_t ID_EDIT_CLIP = 33105;
// The move command that Offset reports as (its dialog title and undo record).
inline constexpr uint32_t ID_MOVE_TO_OFFSET = 32892;

// Views, units, data creation, layers, labels, grid, origins, queries, scripts, mail.
inline constexpr uint32_t ID_REDRAW_ALL = 32937;
inline constexpr uint32_t ID_UNITS = 32938;
inline constexpr uint32_t ID_CREATE_FIRST = 32941; // Create Trace
inline constexpr uint32_t ID_CREATE_LAST = 32951;  // Create Clockwise Arc
inline constexpr uint32_t ID_IMPORT = 32970;
inline constexpr uint32_t ID_VIEW_ALL_LAYERS = 33525;
inline constexpr uint32_t ID_HIDE_ALL_LAYERS = 33526;
inline constexpr uint32_t ID_EDIT_ALL_LAYERS = 33527;
inline constexpr uint32_t ID_SHOW_REFDES = 32976;
inline constexpr uint32_t ID_SHOW_PART_NUMBERS = 32781;
inline constexpr uint32_t ID_SHOW_PIN_NUMBERS = 32782;
inline constexpr uint32_t ID_GRID_MARKS = 33115;
inline constexpr uint32_t ID_CURSOR_TO_GRID = 33599;
inline constexpr uint32_t ID_GRID_SETUP = 33592;
inline constexpr uint32_t ID_ZERO_RELATIVE = 33008;
inline constexpr uint32_t ID_ZERO_USER = 33007;
inline constexpr uint32_t ID_QUERY = 33104;
inline constexpr uint32_t ID_PROPERTIES = 32889;
inline constexpr uint32_t ID_EXPORT_VUDIZUV = 33563;
inline constexpr uint32_t ID_EXPORT_DIZADE = 33564;
inline constexpr uint32_t ID_LAYER_INFORMATION = 33535;
inline constexpr uint32_t ID_SHOW_HIDE_LAYERS = 32840;
inline constexpr uint32_t ID_FILE_SEND_MAIL = 57612;

// The interaction mode each data-creation command switches the active view to.
int CreateModeFor(uint32_t commandId);

} // namespace doccmd
