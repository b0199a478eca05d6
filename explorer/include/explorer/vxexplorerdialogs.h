#pragma once
// The dialogs the explorer's commands, drops and imports open, behind one interface: the
// application installs the real dialogs, tests install scripted ones. Whatever is not installed
// falls back on the default, which opens the file dialogs through vx::GetUi(), lets Verify Types
// and Assign Tools pass every file unchanged, shows import results through the application
// services and answers the other dialogs with "This feature not enabled".

#include <QString>
#include <QStringList>

#include <vector>

class CVXJob;
class CVXToolList;
class CVXImportNodeArray;

// The import file dialogs, by what they import (each has its own title, filters and folder).
enum class VXImportFileKind : int {
    AnyFiles = 0,             // File > Import: every importable kind (CVXFileImportFlavorDlg)
    NonDrillLayers = 1,       // layers onto physical layers or unassigned (CVXFileImportNonDrillLayersDlg)
    LayersIntoHolesRouts = 2, // hole/rout layers (CVXFileImportLayersIntoHolesRoutsDlg)
    ApertureTables = 3,       // aperture table files (CVXFileImportAlistDlg)
    DrillTables = 4,          // drill table files (CVXFileImportRackDlg)
};

// The values of the Scale dialog: in, the starting values; out after OK, the user's choice.
struct VXToolScaleValues {
    CVXJob* job = nullptr;
    double xPercent = 100.0;
    double yPercent = 100.0; // not asked for drills
    int roundTo = 0;         // nm; 0 does not round
    int adjustBy = 0;        // nm added to the radius in absolute mode
    bool absolute = false;   // false: percent mode
    int units = 0;           // display units of the table (0 inch, 1 mm, 2 mil)
    bool diameter = false;   // a drill table or drill: one percentage, of the diameter
};

class IVXExplorerDialogs {
public:
    virtual ~IVXExplorerDialogs();

    // The tool-table editor on a table, modal; its result is not used.
    virtual void EditToolTable(CVXToolList* table);
    // The Scale dialog; true after OK with the chosen values in values.
    virtual bool ScaleTools(VXToolScaleValues& values);
    // The Layer Information sheet for the layers named by layers (short texts joined by ",").
    virtual void ShowLayerInformation(CVXJob* job, const QString& layers);
    // The Blind/Buried dialog on the job; true after OK.
    virtual bool EditBlindBuried(CVXJob* job);

    // An import file dialog of the kind; true after OK with the chosen full paths in paths
    // (one path unless multiple).
    virtual bool ChooseImportFiles(VXImportFileKind kind, bool multiple, QStringList* paths);
    // Verify Types over the session's nodes (the user may clear include flags and change load
    // flavours); true after OK, and then needingTools holds the indexes into nodes of the
    // included files that need a tool table, in node order.
    virtual bool VerifyTypes(CVXImportNodeArray& nodes, std::vector<int>* needingTools);
    // Assign Tools over the files of needingTools (indexes into nodes; it may make new tables
    // and sets the nodes' tool-table numbers); true after OK, and at once for an empty list.
    virtual bool AssignTools(CVXImportNodeArray& nodes, const std::vector<int>& needingTools);
    // The import results sheet over the session's nodes.
    virtual void ShowImportResults(CVXJob* job, CVXImportNodeArray& nodes);
};

// The indexes of the included nodes that need a tool table (GetNeedsTools), in node order:
// what Verify Types gives when the user changed nothing.
void VXCollectFilesNeedingTools(const CVXImportNodeArray& nodes, std::vector<int>* needingTools);

// The process-wide dialogs (not owned); null restores the default. Returns the previous ones.
IVXExplorerDialogs* VXSetExplorerDialogs(IVXExplorerDialogs* dialogs);
IVXExplorerDialogs& VXGetExplorerDialogs();
