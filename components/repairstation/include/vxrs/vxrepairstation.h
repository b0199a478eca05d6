#pragma once
// The repair-station panel. The program's callback answers requests by code: 1 redraws the
// views of the active document, 2 centres the active view on the current location; it answers
// 1 when it did so and 0 for any other code.

#include <QWidget>

#include "vxdb/vxcomponent.h"

class QPushButton;

using RepairStationCallback = int (*)(int);

class CVXRepairStationDlg : public QWidget {
public:
    CVXRepairStationDlg(RepairStationCallback callback, QWidget* parent);
    ~CVXRepairStationDlg() override;

    // Builds the controls as a child of parent.
    bool Create(QWidget* parent);
    // Apply: the views redraw with the panel's settings.
    int Apply();

private:
    RepairStationCallback m_callback;
    QPushButton* m_apply = nullptr;
};

void RepairStation_component_init(appinfo_struct* info, int);
