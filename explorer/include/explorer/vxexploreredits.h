#pragma once
// The explorer's edits of the job: tool tables copied, converted, given to layers, tidied and
// scaled; layers made, moved, copied and shown; files imported and layers reloaded. Each is a
// free function on the data model that answers false with the reason in err; none redraws or
// repopulates, the caller does. Functions without a job object to start from take the job.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CVXJob;
class CVXToolList;
class CVXTool;
class CVXApertureOrDrillTool;
class CVXAperList;
class CVXDrillRack;
class CVXDataLayer;
class CVXPhysicalLayer;
class CVXImportNodeArray;
enum class VXImportFileKind : int;

// The texts of the explorer's edits (string table).
inline constexpr uint32_t IDS_DB_FULL_LAYERS = 20068;
inline constexpr uint32_t IDS_NEW_PHYSICAL_LAYER = 20069;
inline constexpr uint32_t IDS_NEW_DATA_LAYER = 20070;
inline constexpr uint32_t IDS_MIXED_DROP = 20073;
inline constexpr uint32_t IDS_MULTIPLE_APERTURE_TABLES = 20109;
inline constexpr uint32_t IDS_MULTIPLE_DRILL_TABLES = 20112;
inline constexpr uint32_t IDS_NEW_APERTURE_TABLE = 20153;
inline constexpr uint32_t IDS_NEW_PROBE_TABLE = 20154;
inline constexpr uint32_t IDS_COPY_OF = 20178;
inline constexpr uint32_t IDS_APERTURE_DB_FULL = 20215;
inline constexpr uint32_t IDS_NEW_DRILL_TABLE = 20216;
inline constexpr uint32_t IDS_DRILL_DB_FULL = 20218;
inline constexpr uint32_t IDS_PROBE_DB_FULL = 20220;
inline constexpr uint32_t IDS_NEW_HOLE_ROUT_LAYER = 20249;
inline constexpr uint32_t IDS_NEW_DRILL_RACK = 20250;
inline constexpr uint32_t IDS_ERROR_SORT_TOOLLIST = 20252;
inline constexpr uint32_t IDS_JOB_FILE = 20379;

// "Copy of" and the name: the name of a table copied or converted from one of that name.
QString CopyOfName(const QString& name);

// ---- tool tables and tools ----------------------------------------------------------------

bool CopyApertureTables(const std::vector<CVXAperList*>& tables, QString& err);
bool CopyDrillTables(const std::vector<CVXDrillRack*>& tables, QString& err);
bool ConvertDrillTablesToApertureTables(const std::vector<CVXDrillRack*>& tables, QString& err);
bool ConvertApertureTablesToDrillTables(const std::vector<CVXAperList*>& tables, QString& err);
// The layer takes the table, or with copy a "Copy of" the table.
bool AssignApertureTableToLayer(CVXAperList* table, CVXDataLayer* layer, bool copy, QString& err);
bool AssignDrillTableToHolesRoutsLayer(CVXDrillRack* table, CVXDataLayer* layer, bool copy, QString& err);
// A hole/rout layer becomes an unassigned pad/trace layer at the top.
bool AssignApertureTableToHolesRoutsLayer(CVXAperList* table, CVXDataLayer* layer, QString& err);
// A pad/trace layer becomes a hole/rout layer through all physical layers.
bool AssignDrillTableToLayer(CVXDrillRack* table, CVXDataLayer* layer, QString& err);
bool MakeAllToolsVisible(CVXToolList* table, QString& err);
bool MakeAllAperturesVisible(CVXJob* job, QString& err);
bool MakeAllDrillsVisible(CVXJob* job, QString& err);
bool MakeAllProbesVisible(CVXJob* job, QString& err);
bool RemoveUnusedTools(CVXToolList* table, QString& err);
bool CompressToolTable(CVXToolList* table, QString& err);
bool SortToolTable(CVXToolList* table, QString& err);
// The Scale dialog, then every tool (or the one tool) resized; true after Cancel too.
bool ScaleToolTable(CVXToolList* table, QString& err);
bool ScaleOneTool(CVXTool* tool, QString& err);
void ScaleTool(CVXApertureOrDrillTool* tool, bool diameter, CVXJob* job, int units);
bool RemoveTool(CVXTool* tool, QString& err);
bool AddNewTool(CVXToolList* table, QString& err);
bool DeleteToolTable(CVXToolList* table, QString& err);
// The table commands that do nothing yet: "This feature not enabled".
bool ToolTableFeatureNotEnabled(CVXToolList* table, QString& err);
bool FeatureNotEnabled(QString& err);

// ---- layers ---------------------------------------------------------------------------------

// polarity: 0 a normal (positive) layer, 1 a scratch (negative) one.
bool NewDataLayer(CVXJob* job, int polarity, QString& err);
bool NewDataLayerLike(CVXDataLayer* layer, int polarity, QString& err);
bool NewDataLayerOnPhysical(CVXPhysicalLayer* physical, int polarity, QString& err);
bool NewHolesRoutsLayer(CVXJob* job, QString& err);
bool NewPhysicalLayer(CVXJob* job, QString& err);
bool NewPhysicalLayerBelow(CVXPhysicalLayer* physical, QString& err);

// The moves and copies of dropped layers (target null: a folder).
bool MoveDataLayers(const std::vector<CVXDataLayer*>& layers, CVXPhysicalLayer* physical, bool copy, QString& err);
bool MoveLayersToLayer(const std::vector<CVXDataLayer*>& layers, CVXDataLayer* target, bool copy, QString& err);
bool MoveHolesRoutsLayers(const std::vector<CVXDataLayer*>& layers, CVXDataLayer* target, bool copy, QString& err);
bool MoveHolesRoutsLayersToLayer(const std::vector<CVXDataLayer*>& layers, CVXDataLayer* target, bool copy,
                                 QString& err);
bool MoveHolesRoutsLayersToPhysical(const std::vector<CVXDataLayer*>& layers, CVXPhysicalLayer* physical, bool copy,
                                    QString& err);
bool MoveLayersToHolesRoutsLayer(const std::vector<CVXDataLayer*>& layers, CVXDataLayer* target, bool copy,
                                 QString& err);
bool UnassignPhysicalLayers(const std::vector<CVXPhysicalLayer*>& layers, bool copy, QString& err);
bool MovePhysicalLayers(const std::vector<CVXPhysicalLayer*>& layers, CVXPhysicalLayer* target, bool copy,
                        QString& err);

// View states: 0 hidden, 1 view-only (both drop the marks), 2 editable.
bool SetDataLayerMode(CVXDataLayer* layer, int state);
bool SetPhysicalLayerMode(CVXPhysicalLayer* physical, int state);
bool SetUnassignedLayersMode(CVXJob* job, int state, QString& err);
bool SetPhysicalLayersMode(CVXJob* job, int state, QString& err);
bool SetHolesRoutsLayersMode(CVXJob* job, int state, QString& err);
bool SetAllLayersMode(CVXJob* job, int state, QString& err);
bool InvertPhysicalLayerPolarity(CVXPhysicalLayer* physical, QString& err);

// ---- import and reload ----------------------------------------------------------------------

// The session destinations of RunImportSession.
inline constexpr int IMPORT_SESSION_HOLES_ROUTS = 0;
inline constexpr int IMPORT_SESSION_UNASSIGNED = 1;
inline constexpr int IMPORT_SESSION_PLACED = 2;
inline constexpr int IMPORT_SESSION_PHYSICAL_LAYER = 3;

bool ImportFilesIntoJob(CVXJob* job, bool* toolTablesImported, QString& err);
bool ImportOntoPhysicalLayer(CVXPhysicalLayer* physical, CVXJob* job, int toolTablesImported, QString& err);
bool ImportDataLayers(bool unassigned, CVXJob* job, bool* toolTablesImported, QString& err);
bool ImportHolesRoutsLayers(CVXJob* job, bool* toolTablesImported, QString& err);
bool ImportNewApertureTables(CVXJob* job, QString& err);
bool ImportNewDrillTables(CVXJob* job, QString& err);
bool ImportIntoApertureTable(CVXAperList* table, QString& err);
bool ImportIntoDrillTable(CVXDrillRack* table, QString& err);
// Reads the layers' files again; *changed tells whether any layer or table was replaced (a file
// that could not be read leaves its layers as they were).
bool ReloadLayers(CVXJob* job, const std::vector<int>& layers, QString& err, bool* changed = nullptr);
bool ReloadPhysicalLayers(CVXJob* job, const std::vector<int>& physicalLayers, QString& err,
                          bool* changed = nullptr);

// The session over chosen files (from the dialog of kind).
bool RunImportSession(CVXJob* job, int destination, const QStringList& paths, bool* imported, QString& err,
                      int physicalLayer);
// Nodes for the readable files of paths: unreadable ones are named in one warning, workfiles
// are refused, archives give a node per member.
bool BuildImportNodes(CVXJob* job, const QStringList& paths, CVXImportNodeArray& nodes, QString& err);
// Drops the files that cannot be opened for reading, with a reason each; the number left.
int RemoveUnreadableFiles(QStringList& names, QStringList& errors);
bool CheckLayerReloadable(CVXJob* job, CVXDataLayer* layer, QString& err);
// One table file read into the table (all or nothing).
bool LoadApertureTableFile(const QStringList& paths, QString& err, CVXAperList* table);
bool LoadDrillTableFile(const QStringList& paths, QString& err, CVXDrillRack* table);
