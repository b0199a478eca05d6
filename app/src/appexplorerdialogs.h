#pragma once
// The explorer's dialogs in the program: the tool-table editor and the Scale dialog of the tool
// tables; the rest as the explorer's default has them until their dialogs arrive.

#include "explorer/vxexplorerdialogs.h"

class CLumoraExplorerDialogs : public IVXExplorerDialogs {
public:
    void EditToolTable(CVXToolList* table) override;
    bool ScaleTools(VXToolScaleValues& values) override;
};
