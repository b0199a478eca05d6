#pragma once
// What the explorer tree offers for a selection: the context menu, the items it enables and the
// command each of its keys runs. All three read the same few facts of the selection.

#include "explorer/vxexplorerids.h"

#include <cstdint>
#include <vector>

class CVXDataLayer;

// The class of a data layer by the tool-list slot it draws with.
enum DataLayerClass : int {
    DLC_HOLE_ROUT = 0, // 128-255, a drill table
    DLC_PAD_TRACE = 1, // 0-127, an aperture table
    DLC_PART = 2,      // 384, the bill of materials
    DLC_PROBE = 3,     // 256-383, a probe table
    DLC_MIXED = 4,     // any other slot; also an empty or mixed set
};

int ClassifyDataLayerType(const CVXDataLayer& layer);
// The class all layers share; DLC_MIXED for none or two classes.
int GetCommonDataLayerClass(const std::vector<CVXDataLayer*>& layers);

// The facts of a selection the explorer's menus, update rules and keys read.
struct ExplorerSelection {
    int type = 13;           // the common node type, ENT_MIXED (13) for none or mixed types
    int count = 0;           // selected items
    bool dataLayers = false; // all are data layers of pads and traces, parts or probes
    bool holesRouts = false; // all are hole/rout data layers
    bool hosted = false;     // the tree sits in the explorer dialog
};

// The context menu of a selection (0: none).
uint32_t ExplorerContextMenuId(const ExplorerSelection& selection);

// The update rule of a command: false when the command has none (it stays enabled); otherwise
// *enabled tells whether the selection allows it.
bool ExplorerUpdateRule(uint32_t id, const ExplorerSelection& selection, bool* enabled);
// Every command id with an update rule, ascending.
const std::vector<uint32_t>& ExplorerUpdateIds();

// The explorer's letter keys and Ctrl+Delete (accelerator table 192), in table order.
const std::vector<uint32_t>& ExplorerKeyIds();
// The command a key runs for the selection: the first row of the key's list that matches; 0
// when none does.
uint32_t ExplorerKeyCommand(uint32_t keyId, const ExplorerSelection& selection);
