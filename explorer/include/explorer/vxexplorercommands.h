#pragma once
// The explorer tree's commands: for each command id, which selected objects it works on, the
// edit it runs and whether the views are redrawn after it. The tree runs them inside the edit
// bracket (the parent asked first, failures warned, the tree refreshed, the parent told).

#include <QString>

#include <cstdint>
#include <vector>

class CVXExplorerTreeCtrl;
class CVXExplorerTreeNode;
class CVXJob;

// How a command treats several selected objects.
enum class ExplorerRunMode : int {
    First,        // only the first selected object
    Each,         // every object in selection order (the edit cannot fail)
    EachStop,     // every object; the first failure stops and is shown once
    EachReport,   // every object; each failure is shown at once and the loop goes on
    EachReverse,  // last to first; the first failure stops and is shown once
    EachContinue, // every object; failures do not stop; the text is shown once at the end
    All,          // one call with all selected objects
    Folder,       // no object: the whole job
    Special,      // a handler of its own (deletes, Properties, Layer Information)
};

// What an edit gets: the tree's job, the node it works on (null in Folder and All modes) and
// all selected nodes; it may clear redraw (a dialog cancelled).
struct ExplorerCommandContext {
    CVXExplorerTreeCtrl* tree = nullptr;
    CVXJob* job = nullptr;
    CVXExplorerTreeNode* node = nullptr;
    std::vector<CVXExplorerTreeNode*> nodes;
    bool redraw = false;
    // Set by an edit that left the job as it was, though it touched it on the way (a reload
    // whose files could not be read): the document is not marked modified.
    bool unchanged = false;
};

using ExplorerEdit = bool (*)(ExplorerCommandContext& context, QString& err);

struct ExplorerCommand {
    uint32_t id = 0;
    ExplorerRunMode mode = ExplorerRunMode::First;
    ExplorerEdit edit = nullptr;
    bool redraw = false;
};

// The row of a command id; null when the explorer has none.
const ExplorerCommand* FindExplorerCommand(uint32_t id);
// Every command id of the table, ascending.
const std::vector<uint32_t>& ExplorerCommandIds();
