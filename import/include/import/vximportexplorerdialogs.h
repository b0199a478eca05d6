#pragma once
// The import part of the explorer's dialog interface, over this folder's dialogs: the import
// file dialogs by kind, Verify Types, Assign Tools and the import results sheet. The
// application installs a class derived from it for the explorer's other dialogs.

#include "explorer/vxexplorerdialogs.h"

class CVXImportExplorerDialogs : public IVXExplorerDialogs {
public:
    bool ChooseImportFiles(VXImportFileKind kind, bool multiple, QStringList* paths) override;
    bool VerifyTypes(CVXImportNodeArray& nodes, std::vector<int>* needingTools) override;
    bool AssignTools(CVXImportNodeArray& nodes, const std::vector<int>& needingTools) override;
    void ShowImportResults(CVXJob* job, CVXImportNodeArray& nodes) override;
};
