/*
 * Supplies the default behaviour of the explorer's dialogs and the switch that lets a program put
 * its own in their place. Callers go through VXGetExplorerDialogs, which gives the installed
 * object or a built-in fallback. The defaults report a missing feature through the application
 * services, or do a plain version of the job, such as a simple file chooser.
 */
#include "explorer/vxexplorerdialogs.h"

#include "document/docshell.h"
#include "vx/ui.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxip/vxinputs.h"

namespace {

// Accepts a null job. The result can still be null when the process has no services, so both
// callers test it.
IVXAppServices* ServicesOf(CVXJob* job)
{
    if (job && job->GetApp())
        return job->GetApp();
    return VXGetProcessAppServices();
}

void FeatureNotEnabled(CVXJob* job)
{
    if (IVXAppServices* app = ServicesOf(job))
        app->ShowFeatureNotEnabled();
}

QString ImportTitle(VXImportFileKind kind)
{
    switch (kind) {
    case VXImportFileKind::NonDrillLayers:
        return QStringLiteral("Import Layers");
    case VXImportFileKind::LayersIntoHolesRouts:
        return QStringLiteral("Import Hole/Rout Layers");
    case VXImportFileKind::ApertureTables:
        return QStringLiteral("Import Aperture Tables");
    case VXImportFileKind::DrillTables:
        return QStringLiteral("Import Drill Tables");
    case VXImportFileKind::AnyFiles:
        break;
    }
    return QStringLiteral("Import Files");
}

// Not owned: whoever installs an object must keep it alive until it is replaced.
IVXExplorerDialogs* g_dialogs = nullptr;

} // namespace

IVXExplorerDialogs::~IVXExplorerDialogs() = default;

void IVXExplorerDialogs::EditToolTable(CVXToolList* table)
{
    // A null table leads to a null job, and so to the process-wide services.
    FeatureNotEnabled(table ? table->GetJob() : nullptr);
}

bool IVXExplorerDialogs::ScaleTools(VXToolScaleValues& values)
{
    FeatureNotEnabled(values.job);
    return false;
}

void IVXExplorerDialogs::ShowLayerInformation(CVXJob* job, const QString& layers)
{
    // The document shell runs the sheet where the program has one.
    VXDocumentShell().RunLayerInfoSheet(job, layers, QStringLiteral("Layer Information"));
}

bool IVXExplorerDialogs::EditBlindBuried(CVXJob* job)
{
    FeatureNotEnabled(job);
    return false;
}

bool IVXExplorerDialogs::ChooseImportFiles(VXImportFileKind kind, bool multiple, QStringList* paths)
{
    vx::FileDialogRequest request;
    request.mode = multiple ? vx::FileDialogRequest::OpenMany : vx::FileDialogRequest::Open;
    request.title = ImportTitle(kind);
    request.filters = {QStringLiteral("All Files (*)")};
    request.mustExist = true;
    request.overwritePrompt = false;
    const vx::FileDialogResult result = vx::GetUi().FileDialog(request);
    // On a cancel the caller's list is left as it was.
    if (!result.accepted || result.paths.isEmpty())
        return false;
    *paths = multiple ? result.paths : QStringList{result.paths.first()};
    return true;
}

bool IVXExplorerDialogs::VerifyTypes(CVXImportNodeArray& nodes, std::vector<int>* needingTools)
{
    // Every file as recognised.
    needingTools->clear();
    VXCollectFilesNeedingTools(nodes, needingTools);
    return true;
}

bool IVXExplorerDialogs::AssignTools(CVXImportNodeArray&, const std::vector<int>&)
{
    return true;
}

void IVXExplorerDialogs::ShowImportResults(CVXJob* job, CVXImportNodeArray& nodes)
{
    if (IVXAppServices* app = ServicesOf(job))
        app->ShowImportResults(job, &nodes);
}

// Hands back the previous object so that a caller can restore it later. Passing null brings the
// fallback back.
IVXExplorerDialogs* VXSetExplorerDialogs(IVXExplorerDialogs* dialogs)
{
    IVXExplorerDialogs* previous = g_dialogs;
    g_dialogs = dialogs;
    return previous;
}

IVXExplorerDialogs& VXGetExplorerDialogs()
{
    static IVXExplorerDialogs fallback;
    return g_dialogs ? *g_dialogs : fallback;
}

void VXCollectFilesNeedingTools(const CVXImportNodeArray& nodes, std::vector<int>* needingTools)
{
    // The result holds positions in nodes, not copies, so it is out of date once the array
    // changes. If only files 0 and 2 of three pass the test below, it is {0, 2}.
    needingTools->clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].m_bInclude && nodes[i].IsLyrImportFileType() && nodes[i].GetNeedsTools())
            needingTools->push_back(int(i));
    }
}
