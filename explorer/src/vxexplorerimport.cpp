// The explorer's imports and reloads: files chosen in an import file dialog become an import
// session (recognised, confirmed in Verify Types, tool tables given in Assign Tools, loaded),
// and layers are read again from their source files.

#include "explorer/vxexploreredits.h"

#include "explorer/vxexplorerdialogs.h"
#include "explorer/vxexploreriter.h"
#include "foundation/stringcache.h"
#include "vx/application.h"
#include "vx/frame.h"
#include "vx/message.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"
#include "vxip/vxinputs.h"
#include "vxuz/vxcompress.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr uint32_t ID_VIEW_ZOOM_EXTENTS = 32785;

// Drops the text without a sound when there is no job to hold the warning, so callers need not
// check the job first.
void Warn(CVXJob* job, const QString& text)
{
    if (job)
        job->Warn(text, nullptr, 2, 0);
}

void ZoomToExtents()
{
    // After the current command, as the user would ask for it.
    if (QObject* frame = static_cast<QObject*>(vx::MainWnd()))
        vx::PostCommand(frame, ID_VIEW_ZOOM_EXTENTS);
}

// Both passes of ShareNumberFormats ask this, so a file of any other flavour neither gives its
// number format nor takes one.
bool IsSharedFormatFlavor(LoadFlavor f)
{
    return f == LF_GERBER || f == LF_DPF || f == LF_NCDRILL || f == LF_NCROUT || f == LF_QUEST;
}

// Unsure files of a flavour take the number format of the sure files of that flavour, when
// those all agree.
void ShareNumberFormats(CVXImportNodeArray& nodes)
{
    // Marks per node: -1 for untouched, the flavour number for the one sure node that speaks for
    // its flavour, -2 for a sure node that is settled or whose flavour disagrees. Unsure nodes
    // stay at -1, so the second loop can never take a format from one of them.
    std::vector<int> group(nodes.size(), -1);
    for (size_t i = 0; i < nodes.size(); ++i) {
        CVXImportListNode& a = nodes[i];
        if (!IsSharedFormatFlavor(a.m_nLoadFlavor) || !a.GetIsConfidentInLoadParamsGuess() || group[i] == -2)
            continue;
        group[i] = int(a.m_nLoadFlavor);
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            const CVXImportListNode& b = nodes[j];
            if (b.m_nLoadFlavor != a.m_nLoadFlavor || !b.GetIsConfidentInLoadParamsGuess())
                continue;
            // Later sure nodes are marked even when they agree, so the outer loop skips them and a
            // flavour has at most one speaker. With sure Gerber files at 0, 2 and 5, node 0 is
            // compared with 2 and 5; one mismatch sets node 0 to -2 as well, and the flavour then
            // has no format to share.
            group[j] = -2;
            if (!a.m_params.GetLoadPDF().SameNumbers(b.m_params.GetLoadPDF()))
                group[i] = -2;
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        CVXImportListNode& n = nodes[i];
        if (!IsSharedFormatFlavor(n.m_nLoadFlavor) || n.GetIsConfidentInLoadParamsGuess())
            continue;
        // When no speaker is found, because the flavour has no sure file or its sure files differ,
        // the node keeps its own guess.
        for (size_t k = 0; k < nodes.size(); ++k) {
            if (group[k] == int(n.m_nLoadFlavor)) {
                n.m_params.SetLoadPDF(nodes[k].m_params.GetLoadPDF());
                break;
            }
        }
    }
}

// Tool-table files imported (session step), and the tables preset for the files that need one:
// one table of a kind is preset, two none, a third again.
struct ToolTableStep {
    // The flags tell whether a table number may be preset; the number alone does not, since it
    // keeps its last value after the flag has gone off again.
    bool imported = false;
    bool drillFlag = false, otherFlag = false;
    int drillTable = -1, otherTable = -1;
};

// needingTools holds indexes into nodes, so nodes must not be reordered or shortened between
// VerifyTypes filling it and this call. Only included table files that really import count; a
// failed one leaves the flags alone.
ToolTableStep ImportToolTables(CVXImportNodeArray& nodes, const std::vector<int>& needingTools)
{
    ToolTableStep step;
    for (CVXImportListNode& node : nodes) {
        if (!node.m_bInclude || !node.IsToolTableType() || !node.ImportToolTableFile())
            continue;
        step.imported = true;
        if (node.m_nLoadFlavor == LF_DRILL_RACK) {
            // The flag flips with each rack. Three racks in node order give on, off, on, and
            // drillTable holds the number of the first, then still the first, then the third.
            step.drillFlag = !step.drillFlag;
            if (step.drillFlag)
                step.drillTable = node.m_nToolTableNum;
        } else {
            step.otherFlag = !step.otherFlag;
            if (step.otherFlag)
                step.otherTable = node.m_nToolTableNum;
        }
    }
    // Drill and rout files take only a drill rack, and all others only the other kind of table. A
    // node whose kind has no single preset keeps the number it had.
    for (int i : needingTools) {
        CVXImportListNode& node = nodes[size_t(i)];
        if (node.IsDrillOrRout() && step.drillFlag)
            node.m_nToolTableNum = step.drillTable;
        else if (!node.IsDrillOrRout() && step.otherFlag)
            node.m_nToolTableNum = step.otherTable;
    }
    return step;
}

// Assign Tools; after Cancel and Yes to the question the imported tool tables are unloaded and
// cancelled is set (the result then says whether every unload succeeded).
bool AssignTools(CVXImportNodeArray& nodes, const std::vector<int>& needingTools, const QString& question,
                 bool* cancelled, QString& err)
{
    *cancelled = false;
    // The imported tables must already be in the job here, because the presets from
    // ImportToolTables refer to them by number.
    if (VXGetExplorerDialogs().AssignTools(nodes, needingTools))
        return true;
    // Any answer but Yes (6) lets the session go on with the assignments as they stand; the dialog
    // is not opened a second time.
    if (MessageBoxText(question, 4, 0) != 6)
        return true;
    *cancelled = true;
    // Only table nodes are undone, since both callers ask this before they load or unload any
    // layer. A failed unload does not stop the loop, so the remaining tables are still removed.
    for (CVXImportListNode& node : nodes)
        if (node.IsToolTableType() && node.m_bImported && !node.Unload(nullptr, 0))
            err += QStringLiteral("Error unloading imported tool list file ") + node.GetFilenameText();
    // The result rests on err being empty on entry: text left in it by an earlier step would read
    // as a failed unload.
    return err.isEmpty();
}

// Picks where a layer file goes from the kind of session and the kind of tool table it uses. A
// drill table leads to the holes and routs layers in every session except the unassigned one,
// which overrides the table.
int SessionDestination(int session, int table, int current)
{
    const bool drill = VXIsDrillSlot(table);
    switch (session) {
    case IMPORT_SESSION_HOLES_ROUTS:
        return drill ? IMPDEST_HOLES_ROUTS : VXIsAperSlot(table) ? IMPDEST_UNASSIGNED : current;
    case IMPORT_SESSION_UNASSIGNED:
        return IMPDEST_UNASSIGNED;
    default:
        // Session values not named above serve directly as destinations, so those two sets of
        // constants must stay in step.
        return drill ? IMPDEST_HOLES_ROUTS : session;
    }
}

// Extracts the archive of a reload node again and points the node at its member; false with
// the reason added to err when the archive no longer holds it.
bool ExtractMember(CVXImportListNode& node, QString& err)
{
    // Create gives null when the file is not an archive it can handle, which is why the error text
    // below has a fixed wording for that case.
    std::unique_ptr<CVXBaseCompressFile> archive = CVXBaseCompressFile::Create(node.GetArchivePath(), 0);
    QStringList extracted;
    if (!archive || !archive->Extract(extracted)) {
        err += QStringLiteral("Cannot reload %1 from %2: %3\n")
                   .arg(node.GetArchiveMember(), node.GetArchivePath(),
                        archive ? archive->GetError() : QStringLiteral("it is no longer an archive"));
        return false;
    }
    bool found = false;
    // Members are matched by bare file name, the same form BuildImportNodes stores with
    // SetArchiveSource. If two members share a name, the first one extracted is taken and the
    // second is deleted.
    for (const QString& path : extracted) {
        // Each extracted file is deleted with the node that holds it, or now.
        if (!found && QFileInfo(path).fileName() == node.GetArchiveMember()) {
            node.SetExtractedFile(path);
            found = true;
        } else {
            QFile::remove(path);
        }
    }
    if (!found)
        err += QStringLiteral("Cannot reload %1: %2 no longer holds it\n").arg(node.GetArchiveMember(), node.GetArchivePath());
    return found;
}

bool ChooseFiles(VXImportFileKind kind, bool multiple, QStringList* paths)
{
    return VXGetExplorerDialogs().ChooseImportFiles(kind, multiple, paths);
}

// Replaces the contents of one existing table with those of a file. The order is what protects the
// old table: read into a scratch list, stop if that fails or is empty, only then ask the job to
// clear the target, and copy last.
template <class List>
bool LoadTableFile(const QStringList& paths, QString& err, List* target, LoadFlavor flavor)
{
    CVXJob* job = target ? target->GetJob() : nullptr;
    if (!job)
        return false;
    CVXImportNodeArray nodes;
    if (!BuildImportNodes(job, paths, nodes, err))
        return false;
    // No usable file is not an error: the table stays as it is and the call succeeds.
    if (nodes.empty())
        return true;
    // Only the first node is used, which fits the single choice offered by the callers' dialogs.
    // The flavour is forced by the caller and not recognised from the file's content.
    CVXImportListNode& node = nodes.front();
    node.m_nLoadFlavor = flavor;
    node.m_bInclude = true;
    // The file is read whole into a list of its own first; the table changes only when that
    // succeeded, and a failure is reported.
    QFile file(node.GetFullFilename());
    std::unique_ptr<CVXToolList> read;
    if (!file.open(QIODevice::ReadOnly)) {
        err = QStringLiteral("%1: %2").arg(node.GetFullFilename(), file.errorString());
        return false;
    }
    auto scratch = std::make_unique<List>();
    try {
        CVXArchive ar(&file, CVXArchive::load, node.GetFullFilename());
        scratch->SerializeNonInteractive(ar, job);
    } catch (const CVXException& e) {
        err = e.message();
        return false;
    }
    // A file that parses but holds no tools must not empty the existing table, so this comes
    // before the delete.
    if (scratch->IsEmpty())
        return true;
    QString deleteErr;
    int scratchInt = 0;
    if (!job->HandleDeleteToolList(target, deleteErr, &scratchInt, nullptr)) {
        err = deleteErr;
        return false;
    }
    // The copy depends on the table really being empty now. If tools are still there after the
    // delete call succeeded, nothing is copied, the node is not marked imported and no results are
    // shown.
    if (target->GetNTools() == 0) {
        // if constexpr drops the other branch when the template is built, so each list type needs
        // only its own copy method.
        if constexpr (std::is_same_v<List, CVXAperList>)
            target->CopyApertureList(*scratch);
        else
            target->CopyDrillRack(*scratch);
        // Names stored in the file win. Otherwise the path is used, and the name is the file name
        // without its last suffix: "top.v2.apr" gives "top.v2".
        target->SetFileName(scratch->GetFileName().isEmpty() ? node.GetFullFilename() : scratch->GetFileName());
        target->SetName(scratch->GetName().isEmpty() ? QFileInfo(node.GetFullFilename()).completeBaseName()
                                                     : scratch->GetName());
        node.SetIsImported(true);
        node.m_nToolTableNum = target->GetToolListNumber();
    }
    if (node.m_bImported)
        VXGetExplorerDialogs().ShowImportResults(job, nodes);
    return true;
}

} // namespace

// ---- files and nodes ------------------------------------------------------------------------

int RemoveUnreadableFiles(QStringList& names, QStringList& errors)
{
    for (auto it = names.begin(); it != names.end();) {
        QFile file(*it);
        QString why;
        // Folders are tested first to get a message of their own. Other names are really opened,
        // as existing does not mean readable; the QFile closes again at the end of each round.
        if (QFileInfo(*it).isDir())
            why = QStringLiteral("%1: Is a folder").arg(*it);
        else if (!file.open(QIODevice::ReadOnly))
            why = QStringLiteral("%1: %2").arg(*it, file.errorString());
        if (why.isEmpty()) {
            ++it;
        } else {
            errors << why;
            it = names.erase(it);
        }
    }
    return int(names.size());
}

// A file that is skipped does not fail the batch, so callers have to test nodes for being empty
// and not rely on the result.
bool BuildImportNodes(CVXJob* job, const QStringList& paths, CVXImportNodeArray& nodes, QString& err)
{
    QStringList names = paths;
    QStringList errors;
    if (RemoveUnreadableFiles(names, errors) == 0)
        return true;
    if (!errors.isEmpty())
        Warn(job, errors.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    for (const QString& name : names) {
        // Job files are turned away before the archive test, so one is never unpacked or made into
        // a node.
        if (CVXJob::FileIsJobFile(name)) {
            Warn(job, FormatStr(IDS_JOB_FILE, name));
            continue;
        }
        if (std::unique_ptr<CVXBaseCompressFile> archive = CVXBaseCompressFile::Create(name, 0)) {
            QStringList extracted;
            if (!archive->Extract(extracted)) {
                Warn(job, archive->GetError());
                continue;
            }
            // Each member becomes a node of its own. The node takes over deleting the temporary
            // file, and remembers the archive and member name so that a later reload can extract
            // it again.
            for (const QString& temp : extracted) {
                nodes.emplace_back(job, temp);
                nodes.back().AddTempFileToDelete(temp);
                nodes.back().SetArchiveSource(name, QFileInfo(temp).fileName());
            }
            continue;
        }
        nodes.emplace_back(job, name);
    }
    (void)err;
    return true;
}

// The one path behind the import commands that run a session. The steps depend on each other:
// nodes are recognised, then share number formats, then are confirmed; tool tables come in before
// layers because layers refer to them by number. The flag imported reports tool tables only, not
// layers.
bool RunImportSession(CVXJob* job, int destination, const QStringList& paths, bool* imported, QString& err,
                      int physicalLayer)
{
    *imported = false;
    CVXImportNodeArray nodes;
    if (!BuildImportNodes(job, paths, nodes, err))
        return false;
    if (nodes.empty())
        return true;
    for (CVXImportListNode& node : nodes)
        if (node.Recognize())
            node.m_bInclude = true;
    ShareNumberFormats(nodes);
    std::vector<int> needingTools;
    // Leaving Verify Types counts as success: nothing has been loaded into the job yet, so there
    // is nothing to undo.
    if (!VXGetExplorerDialogs().VerifyTypes(nodes, &needingTools))
        return true;
    const ToolTableStep tables = ImportToolTables(nodes, needingTools);
    *imported = tables.imported;
    bool cancelled = false;
    const bool unloaded = AssignTools(nodes, needingTools,
                                      QStringLiteral("Are you sure you want to cancel this file import session?"),
                                      &cancelled, err);
    // The tables have just been unloaded again, so the flag goes back to false. The result is
    // false only if one of those unloads failed, with the reason in err.
    if (cancelled) {
        *imported = false;
        return unloaded;
    }
    // Imports are not undoable: older records would not fit the layers that move up.
    job->GetUndoJournal().Clear();
    // A drill or rout program whose number format is guessed is judged by the artwork of the
    // others, so it is read after them, whatever its place in the batch.
    const auto guessed = [](const CVXImportListNode& n) {
        return n.IsDrillOrRout() && !n.GetIsConfidentInLoadParamsGuess();
    };
    // Each pass runs from the last node to the first. With A sure, B a guessed drill file and C
    // sure, the first pass reads C then A, and the second reads B.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            CVXImportListNode& node = *it;
            if (!node.m_bInclude || !node.IsLyrImportFileType() || guessed(node) != (pass == 1))
                continue;
            // A file that brings its own tools has no table yet: it counts as one of its own kind.
            const int table = node.m_nToolTableNum >= 0 ? node.m_nToolTableNum : node.IsDrillOrRout() ? 128 : 0;
            node.SetImportDestination(SessionDestination(destination, table, node.GetImportDestination()));
            node.ImportLyrTypeFile(node.GetImportDestination(), physicalLayer);
        }
    ZoomToExtents();
    VXGetExplorerDialogs().ShowImportResults(job, nodes);
    return true;
}

// ---- entry points ---------------------------------------------------------------------------

bool ImportFilesIntoJob(CVXJob* job, bool* toolTablesImported, QString& err)
{
    QStringList paths;
    if (!ChooseFiles(VXImportFileKind::AnyFiles, true, &paths))
        return true;
    return RunImportSession(job, IMPORT_SESSION_PLACED, paths, toolTablesImported, err, 0);
}

// Without a physical layer no dialog opens and the call succeeds. Whether tool tables came in
// stays inside this function.
bool ImportOntoPhysicalLayer(CVXPhysicalLayer* physical, CVXJob* job, int toolTablesImported, QString& err)
{
    QStringList paths;
    if (!physical || !ChooseFiles(VXImportFileKind::NonDrillLayers, true, &paths))
        return true;
    bool imported = toolTablesImported != 0;
    return RunImportSession(job, IMPORT_SESSION_PHYSICAL_LAYER, paths, &imported, err,
                            physical->GetPhysicalLayerNum());
}

// The two variants differ only in the session kind. In the unassigned one even a file with a drill
// table lands among the unassigned layers.
bool ImportDataLayers(bool unassigned, CVXJob* job, bool* toolTablesImported, QString& err)
{
    QStringList paths;
    if (!ChooseFiles(VXImportFileKind::NonDrillLayers, true, &paths))
        return true;
    return RunImportSession(job, unassigned ? IMPORT_SESSION_UNASSIGNED : IMPORT_SESSION_PLACED, paths,
                            toolTablesImported, err, 0);
}

bool ImportHolesRoutsLayers(CVXJob* job, bool* toolTablesImported, QString& err)
{
    QStringList paths;
    if (!ChooseFiles(VXImportFileKind::LayersIntoHolesRouts, true, &paths))
        return true;
    return RunImportSession(job, IMPORT_SESSION_HOLES_ROUTS, paths, toolTablesImported, err, 0);
}

// Table files take the ordinary session and are read by its tool table step. The session kind
// matters only for layer files, which would end up unassigned.
bool ImportNewApertureTables(CVXJob* job, QString& err)
{
    QStringList paths;
    if (!ChooseFiles(VXImportFileKind::ApertureTables, true, &paths))
        return true;
    bool imported = false;
    return RunImportSession(job, IMPORT_SESSION_UNASSIGNED, paths, &imported, err, 0);
}

bool ImportNewDrillTables(CVXJob* job, QString& err)
{
    QStringList paths;
    if (!ChooseFiles(VXImportFileKind::DrillTables, true, &paths))
        return true;
    bool imported = false;
    return RunImportSession(job, IMPORT_SESSION_UNASSIGNED, paths, &imported, err, 0);
}

// One file only, since it replaces the contents of this table; ImportNewApertureTables is the path
// that adds tables.
bool ImportIntoApertureTable(CVXAperList* table, QString& err)
{
    QStringList paths;
    if (!ChooseFiles(VXImportFileKind::ApertureTables, false, &paths))
        return true;
    return LoadApertureTableFile(paths, err, table);
}

bool ImportIntoDrillTable(CVXDrillRack* table, QString& err)
{
    QStringList paths;
    if (!ChooseFiles(VXImportFileKind::DrillTables, false, &paths))
        return true;
    return LoadDrillTableFile(paths, err, table);
}

bool LoadApertureTableFile(const QStringList& paths, QString& err, CVXAperList* table)
{
    return LoadTableFile(paths, err, table, LF_APERTURE_LIST);
}

bool LoadDrillTableFile(const QStringList& paths, QString& err, CVXDrillRack* table)
{
    return LoadTableFile(paths, err, table, LF_DRILL_RACK);
}

// ---- reload ---------------------------------------------------------------------------------

bool CheckLayerReloadable(CVXJob*, CVXDataLayer* layer, QString& err)
{
    err.clear();
    if (layer->GetSourceFileName().isEmpty()) {
        err = QStringLiteral("Cannot reload layer %1: No input file specified for layer\n").arg(layer->GetStrText());
        return false;
    }
    if (!layer->GetImportMark()) {
        err += QStringLiteral("Layer %1 was not created from an import process and cannot be reloaded\n")
                   .arg(layer->GetStrText());
        return false;
    }
    QStringList names{layer->GetSourceFileName()};
    QStringList errors;
    if (RemoveUnreadableFiles(names, errors) == 0) {
        for (const QString& e : errors)
            err += e + QLatin1Char('\n');
        return false;
    }
    return true;
}

// Reads layers again in place. Layers that cannot be reloaded are left out with a reason in err,
// and the rest go on. The result is false when none are left, or when tables could not be unloaded
// after a cancel; changed is set to true only at the very end.
bool ReloadLayers(CVXJob* job, const std::vector<int>& layers, QString& err, bool* changed)
{
    err.clear();
    if (changed)
        *changed = false;
    CVXImportNodeArray nodes;
    std::vector<uint32_t> keys;
    for (int number : layers) {
        CVXDataLayer* layer = job->GetNthDataLayer(number);
        if (!layer)
            continue;
        QString e;
        if (!CheckLayerReloadable(job, layer, e)) {
            err += e;
            continue;
        }
        const int physical = layer->IsOnNthPhysicalLayer(0) ? 0 : layer->GetPhysicalLayerMembership();
        // Layers from one load on the same physical layer share a key and so are read once.
        // Physical layer 3 with context 5 gives 0x00030005. The masks keep a negative number from
        // spilling into the other half: -1 becomes 0xFFFF.
        const uint32_t key = (uint32_t(physical & 0xFFFF) << 16) | uint32_t(layer->GetLoadResultsContextNum() & 0xFFFF);
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        keys.push_back(key);
        nodes.emplace_back(layer);
    }
    // A layer read from an archive member is read from a fresh extraction of it.
    for (auto it = nodes.begin(); it != nodes.end();) {
        if (it->GetArchiveMember().isEmpty() || ExtractMember(*it, err)) {
            ++it;
            continue;
        }
        it = nodes.erase(it);
    }
    if (nodes.empty())
        return false;
    if (!err.isEmpty())
        Warn(job, err);
    // The backup has to be taken before Verify Types, where the flavour can change: unloading must
    // go by what the node was when its layers were loaded.
    for (CVXImportListNode& node : nodes)
        node.SaveBackupNode();
    std::vector<int> needingTools;
    if (!VXGetExplorerDialogs().VerifyTypes(nodes, &needingTools))
        return true;
    const ToolTableStep tables = ImportToolTables(nodes, needingTools);
    bool result = tables.imported;
    bool cancelled = false;
    // A separate string, since err may already name skipped layers and AssignTools judges its
    // unloads by whether the text is empty.
    QString unloadErr;
    const bool unloaded = AssignTools(nodes, needingTools,
                                      QStringLiteral("Are you sure you want to cancel this file reload session?"),
                                      &cancelled, unloadErr);
    if (cancelled) {
        err = unloadErr;
        return unloaded;
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        CVXImportListNode& node = *it;
        CVXImportListNode* backup = node.GetBackupNode();
        // Only a node that is loaded again is unloaded: the layers of any other keep their data.
        if (!node.m_bInclude || !backup || !node.IsLyrImportFileType())
            continue;
        // If the old layers cannot be removed, the node is passed over, so the new data is not
        // loaded beside the old.
        if (!backup->Unload(nullptr, 1))
            continue;
        node.SetIsImported(false);
        // A file whose kind was changed between artwork and drill or rout can't go back where it
        // was, so its destination follows the new kind. Otherwise it keeps the old one.
        if (backup->IsDrillOrRout() && !node.IsDrillOrRout())
            node.SetImportDestination(IMPDEST_UNASSIGNED);
        else if (!backup->IsDrillOrRout() && node.IsDrillOrRout())
            node.SetImportDestination(IMPDEST_HOLES_ROUTS);
        // One successful load is enough to report a change, as is an imported tool table, which
        // set result earlier.
        if (node.ImportLyrTypeFile(node.GetImportDestination(), node.m_nPhysLayer))
            result = true;
    }
    ZoomToExtents();
    VXGetExplorerDialogs().ShowImportResults(job, nodes);
    // A file that could not be read again left its layers as they were and says why in the
    // results: no error of the command's own.
    if (changed)
        *changed = result;
    return true;
}

bool ReloadPhysicalLayers(CVXJob* job, const std::vector<int>& physicalLayers, QString& err, bool* changed)
{
    err.clear();
    std::vector<int> numbers;
    // All indexes are gathered before anything is reloaded, because ReloadLayers unloads and loads
    // layers and would disturb a walk still in progress. A layer met twice does no harm: its key
    // is dropped there as a duplicate.
    for (int physical : physicalLayers) {
        CVXExplorerPhysLayersDataLayerIterator it(job, 0, physical);
        while (it.Next())
            numbers.push_back(it.GetCurrentIndex());
    }
    if (numbers.empty())
        return true;
    return ReloadLayers(job, numbers, err, changed);
}
