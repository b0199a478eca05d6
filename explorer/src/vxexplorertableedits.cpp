/*
 * Carries out the explorer's edits on tool tables and single tools: copying, converting between
 * apertures and drills, assigning to layers, showing, compacting, sorting, scaling and deleting.
 * Edits report failure by returning false, with a message in err where one is set; true also
 * covers calls that had nothing to do. Work on several tables goes one by one without rollback, so
 * earlier results stay when a later table fails. Tool list slots lie in blocks of 128 per kind,
 * and layer assignment uses the number within the block.
 */
#include "explorer/vxexploreredits.h"

#include "explorer/vxexplorerdialogs.h"
#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <exception>
#include <type_traits>

namespace {

const QString kNotEnabled = QStringLiteral("This feature not enabled");

QString CopyName(const CVXToolList& source)
{
    return CopyOfName(source.GetName());
}

// A new table of the kind (aperture or drill): null when the job has no free slot.
template <class List>
List* NewListLike(CVXJob* job);
template <>
CVXAperList* NewListLike<CVXAperList>(CVXJob* job)
{
    // The ok flag decides the result, not the pointer alone. With a null job it stays 0, so the
    // caller sees the same null as for a full job.
    int ok = 0;
    CVXAperList* list = job ? job->GetNewAperList(ok) : nullptr;
    return ok ? list : nullptr;
}
template <>
CVXDrillRack* NewListLike<CVXDrillRack>(CVXJob* job)
{
    int ok = 0;
    CVXDrillRack* list = job ? job->GetNewDrillRack(ok) : nullptr;
    return ok ? list : nullptr;
}

// Each copy is made in its source's own job, and the sources must not be null. With three tables
// and two free slots, two copies are made and kept, then the call returns false.
template <class List>
bool CopyTables(const std::vector<List*>& tables, QString& err)
{
    for (List* source : tables) {
        List* copy = NewListLike<List>(source->GetJob());
        if (!copy) {
            err = QStringLiteral("The database is full, however some of the items may have been copied.");
            return false;
        }
        copy->CopyFrom(*source);
        // Set after the contents are copied, so the new name stands whatever CopyFrom does to it.
        copy->SetName(CopyName(*source));
    }
    return true;
}

// Same course as CopyTables, but the new table is of the other kind and the caller's fill function
// transfers the tools.
template <class From, class To, class Fill>
bool ConvertTables(const std::vector<From*>& tables, Fill fill, QString& err)
{
    for (From* source : tables) {
        To* converted = NewListLike<To>(source->GetJob());
        if (!converted) {
            err = QStringLiteral("The database is full, however some of the items may have successfully been "
                                 "converted.");
            return false;
        }
        fill(*converted, *source);
        converted->SetName(CopyName(*source));
    }
    return true;
}

// The layer's table is the table itself, or a copy named "Copy of" when copy is set: the
// number within the kind to give the layer, or -1 when no slot is free.
template <class List>
int TableNumberFor(List* table, bool copy)
{
    // Removes the block offset of the kind: slot 130 becomes number 2 among the drill tables.
    if (!copy)
        return table->GetToolListNumber() % 128;
    List* made = NewListLike<List>(table->GetJob());
    if (!made)
        return -1;
    // The branch not taken is discarded for each list type, so a type needs only its own copy
    // method to compile.
    if constexpr (std::is_same_v<List, CVXAperList>)
        made->CopyApertureList(*table);
    else
        made->CopyDrillRack(*table);
    made->SetName(CopyName(*table));
    return made->GetToolListNumber() % 128;
}

// Covers the 128 slots from first upward and skips those without a list. A null job ends the loop
// at once and still counts as success.
bool MakeKindVisible(CVXJob* job, int first, QString& err)
{
    for (int slot = first; job && slot < first + 128; ++slot)
        if (CVXToolList* list = job->GetToolList(slot))
            MakeAllToolsVisible(list, err);
    return true;
}

} // namespace

bool CopyApertureTables(const std::vector<CVXAperList*>& tables, QString& err)
{
    return CopyTables(tables, err);
}

bool CopyDrillTables(const std::vector<CVXDrillRack*>& tables, QString& err)
{
    return CopyTables(tables, err);
}

bool ConvertDrillTablesToApertureTables(const std::vector<CVXDrillRack*>& tables, QString& err)
{
    return ConvertTables<CVXDrillRack, CVXAperList>(
        tables, [](CVXAperList& to, const CVXDrillRack& from) { to.CopyFromRack(from, 0); }, err);
}

bool ConvertApertureTablesToDrillTables(const std::vector<CVXAperList*>& tables, QString& err)
{
    return ConvertTables<CVXAperList, CVXDrillRack>(
        tables, [](CVXDrillRack& to, const CVXAperList& from) { to.CopyFromAperList(from, 0); }, err);
}

// A number of -1 ends the test before the layer is touched, so a job without a free slot leaves
// the layer's assignment as it was.
bool AssignApertureTableToLayer(CVXAperList* table, CVXDataLayer* layer, bool copy, QString& err)
{
    const int number = TableNumberFor(table, copy);
    if (number < 0 || !layer->SetAperListNum(number, 1, 1002, nullptr)) {
        err = QStringLiteral("Could not assign Aperture Table");
        return false;
    }
    return true;
}

bool AssignDrillTableToHolesRoutsLayer(CVXDrillRack* table, CVXDataLayer* layer, bool copy, QString& err)
{
    const int number = TableNumberFor(table, copy);
    if (number < 0 || !layer->SetDrillRackNum(number, 1, 1002, nullptr)) {
        err = QStringLiteral("Could not assign Drill Table");
        return false;
    }
    return true;
}

// Turns a hole/rout layer into one that uses apertures. Membership and layer order change only
// after the table has been accepted, so a refusal leaves both alone.
bool AssignApertureTableToHolesRoutsLayer(CVXAperList* table, CVXDataLayer* layer, QString& err)
{
    if (!layer->SetAperListNum(table->GetAperListNum(), 1, 1002, nullptr)) {
        err = QStringLiteral("Could not assign Aperture Table");
        return false;
    }
    layer->ClearPhysicalLayerMembership();
    layer->GetJob()->MoveMthDataLayerAboveNthDataLayer(layer->GetLayerNum(), 0);
    return true;
}

bool AssignDrillTableToLayer(CVXDrillRack* table, CVXDataLayer* layer, QString& err)
{
    if (!layer->SetDrillRackNum(table->GetDrillRackNum(), 1, 1002, nullptr)) {
        err = QStringLiteral("Could not assign Drill Table");
        return false;
    }
    layer->ClearPhysicalLayerMembership();
    // Must follow the clearing above, which would otherwise wipe out this membership again.
    layer->SetIsOnNthPhysicalLayer(0, true);
    return true;
}

// A null or empty table counts as done, which lets MakeKindVisible ignore the result.
bool MakeAllToolsVisible(CVXToolList* table, QString&)
{
    if (!table || table->IsEmpty())
        return true;
    for (int i = 0; i < table->GetNTools(); ++i)
        table->GetToolAt(i)->SetInvisibility(0);
    return true;
}

bool MakeAllAperturesVisible(CVXJob* job, QString& err)
{
    return MakeKindVisible(job, 0, err);
}

// Drill tables fill slots 128 to 255; apertures come before them from 0 and probes after them from
// 256.
bool MakeAllDrillsVisible(CVXJob* job, QString& err)
{
    return MakeKindVisible(job, 128, err);
}

bool MakeAllProbesVisible(CVXJob* job, QString& err)
{
    return MakeKindVisible(job, 256, err);
}

// Differs from CompressToolTable only in the flag given to Compress. A table with fewer than two
// tools is left alone and reported as success.
bool RemoveUnusedTools(CVXToolList* table, QString&)
{
    if (table && table->GetNTools() >= 2)
        table->Compress(false);
    return true;
}

bool CompressToolTable(CVXToolList* table, QString&)
{
    if (table && table->GetNTools() >= 2)
        table->Compress(true);
    return true;
}

bool SortToolTable(CVXToolList* table, QString& err)
{
    if (!table || (table->GetKind() != 0 && table->GetKind() != 1)) {
        err = kNotEnabled;
        return false;
    }
    try {
        // The reference form of the cast throws when the object does not match its kind number,
        // and the handler below turns that into an error message.
        auto& sortable = dynamic_cast<CVXAperListOrDrillRackBase&>(*table);
        bool ok = true;
        // An empty table skips the sort, and ok, which starts as true, makes that a success.
        if (sortable.GetNTools() > 0)
            sortable.SafeSortToolCodes(1, 0, &ok);
        if (!ok) {
            err = LoadStr(IDS_ERROR_SORT_TOOLLIST);
            return false;
        }
    } catch (const std::exception& e) {
        err = QStringLiteral("Internal Error ") + QString::fromLocal8Bit(e.what());
        return false;
    }
    return true;
}

// The cast gives null both for a null table and for one without sizes, so this one test covers
// both before the table is used.
bool ScaleToolTable(CVXToolList* table, QString& err)
{
    auto* sized = dynamic_cast<CVXAperListOrDrillRackBase*>(table);
    if (!sized) {
        err = kNotEnabled;
        return false;
    }
    VXToolScaleValues values;
    values.job = table->GetJob();
    values.units = table->GetDisplayUnits();
    values.diameter = table->GetKind() == 1;
    // When the dialog returns false nothing is changed, yet the result is true so that no error is
    // reported.
    if (!VXGetExplorerDialogs().ScaleTools(values))
        return true;
    if (values.absolute) {
        for (int i = sized->GetNTools() - 1; i >= 0; --i)
            static_cast<CVXApertureOrDrillTool*>(sized->GetToolAt(i))->AdjustRadius(values.adjustBy, values.roundTo);
    } else {
        // The dialog works in percent and AdjustSize in factors: 150 becomes 1.5.
        sized->AdjustSize(QStringLiteral("all"), values.xPercent * 0.01, values.yPercent * 0.01, values.roundTo);
    }
    return true;
}

bool ScaleOneTool(CVXTool* tool, QString& err)
{
    auto* sized = dynamic_cast<CVXApertureOrDrillTool*>(tool);
    // The tool must belong to a list, because kind, job and units for the dialog are taken from
    // there. A null tool fails the first test and is never dereferenced.
    if (!sized || !tool->GetToolList()) {
        err = kNotEnabled;
        return false;
    }
    const CVXToolList* list = tool->GetToolList();
    ScaleTool(sized, list->GetKind() == 1, list->GetJob(), list->GetDisplayUnits());
    return true;
}

void ScaleTool(CVXApertureOrDrillTool* tool, bool diameter, CVXJob* job, int units)
{
    VXToolScaleValues values;
    values.job = job;
    values.units = units;
    values.diameter = diameter;
    if (!VXGetExplorerDialogs().ScaleTools(values))
        return;
    if (values.absolute)
        tool->AdjustRadius(values.adjustBy, values.roundTo);
    else
        tool->AdjustSize(values.xPercent * 0.01, values.yPercent * 0.01, values.roundTo);
}

bool RemoveTool(CVXTool* tool, QString& err)
{
    int scratch = 0;
    CVXToolList* list = tool ? tool->GetToolList() : nullptr;
    // The index is read only when a list was found, which implies a non-null tool. Any failure
    // along this chain ends in the same message.
    const bool removed = list && list->RemoveNthTool(tool->GetIndex(), 1002, &scratch);
    if (!removed)
        err = QStringLiteral("Error removing item from table");
    return removed;
}

bool AddNewTool(CVXToolList* table, QString& err)
{
    CVXTool* tool = table ? table->AppendNewTool(false) : nullptr;
    if (!tool) {
        err = QStringLiteral("The database is full\nTry making space available in the current table.");
        return false;
    }
    tool->SetStatusWord(0);
    tool->ChangeVersion(true);
    return true;
}

// A null table or one without a job returns false with err unchanged; otherwise the message is
// left to HandleDeleteToolList.
bool DeleteToolTable(CVXToolList* table, QString& err)
{
    int scratch = 0;
    return table && table->GetJob() && table->GetJob()->HandleDeleteToolList(table, err, &scratch, nullptr);
}

bool ToolTableFeatureNotEnabled(CVXToolList*, QString& err)
{
    return FeatureNotEnabled(err);
}

bool FeatureNotEnabled(QString& err)
{
    err = kNotEnabled;
    return false;
}

// Does not check whether the name is taken, so copying a copy puts the prefix on twice.
QString CopyOfName(const QString& name)
{
    return LoadStr(IDS_COPY_OF) + QLatin1Char(' ') + name;
}
