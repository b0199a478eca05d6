/*
 * Runs the modal dialogs of the import explorer and turns their outcome into plain results for the
 * caller. Choosing files yields paths, verifying types yields indexes of files that still need
 * tools, and assigning tools takes those indexes back. The indexes refer to the same node array,
 * so it must not be reordered between the two calls.
 */
#include "import/vximportexplorerdialogs.h"

#include "import/vxassigntools.h"
#include "import/vximpresults.h"
#include "import/vxloadflavors.h"
#include "import/vxverifytypes.h"

#include "vxip/vxinputs.h"

#include <memory>

bool CVXImportExplorerDialogs::ChooseImportFiles(VXImportFileKind kind, bool multiple, QStringList* paths)
{
    // File > Import must name files that exist; the explorer's commands choose one or many.
    const unsigned flags = 0x0006 | (multiple ? OFN_ALLOWMULTISELECT : 0) |
                           (kind == VXImportFileKind::AnyFiles ? OFN_FILEMUSTEXIST : 0);
    std::unique_ptr<CVXFileImportDlg> dlg;
    switch (kind) {
    case VXImportFileKind::AnyFiles:
        dlg = std::make_unique<CVXFileImportFlavorDlg>(QString(), flags);
        break;
    case VXImportFileKind::NonDrillLayers:
        dlg = std::make_unique<CVXFileImportNonDrillLayersDlg>(QString(), flags);
        break;
    case VXImportFileKind::LayersIntoHolesRouts:
        dlg = std::make_unique<CVXFileImportLayersIntoHolesRoutsDlg>(QString(), flags);
        break;
    case VXImportFileKind::ApertureTables:
        dlg = std::make_unique<CVXFileImportAlistDlg>(QString(), flags);
        break;
    case VXImportFileKind::DrillTables:
        dlg = std::make_unique<CVXFileImportRackDlg>(QString(), flags);
        break;
    }
    // The filter is built on the finished dialog before it opens, whichever class the switch
    // picked.
    dlg->BuildFilter();
    if (dlg->DoModal() != 1)
        return false;
    *paths = dlg->GetPathNames();
    // An accepted dialog without a path counts as cancelled.
    return !paths->isEmpty();
}

bool CVXImportExplorerDialogs::VerifyTypes(CVXImportNodeArray& nodes, std::vector<int>* needingTools)
{
    CVXImportVerifyTypesDlg dlg(&nodes);
    if (dlg.DoModal() != 1)
        return false;
    needingTools->clear();
    // The dialog returns pointers into the array; subtracting its start gives the index, so a
    // pointer to the fourth node becomes 3.
    for (CVXImportListNode* n : dlg.GetFilesNeedingTools())
        needingTools->push_back(int(n - nodes.data()));
    return true;
}

bool CVXImportExplorerDialogs::AssignTools(CVXImportNodeArray& nodes, const std::vector<int>& needingTools)
{
    QList<CVXImportListNode*> files;
    // Indexes outside the array are skipped. The pointers stay valid only while the array is not
    // resized, which covers the modal run below.
    for (int i : needingTools)
        if (i >= 0 && size_t(i) < nodes.size())
            files.append(&nodes[size_t(i)]);
    CVXImportAssignToolsDlg dlg(&files);
    return dlg.DoModal() == 1;
}

void CVXImportExplorerDialogs::ShowImportResults(CVXJob* job, CVXImportNodeArray& nodes)
{
    CVXImpRsltViewerPropSheet sheet(job, &nodes);
    sheet.DoModal();
}
