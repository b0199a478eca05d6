#pragma once
// The explorer's dialogs in the program: the tool-table editor and the Scale dialog of the tool
// tables, Blind/Buried, and the import dialogs.

#include "import/vximportexplorerdialogs.h"

class CLumoraExplorerDialogs : public CVXImportExplorerDialogs {
public:
    bool EditBlindBuried(CVXJob* job) override;
    void EditToolTable(CVXToolList* table) override;
    bool ScaleTools(VXToolScaleValues& values) override;
};
