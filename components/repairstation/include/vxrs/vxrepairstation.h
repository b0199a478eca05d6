#pragma once
// The repair-station panel: two highlighted nets with their colours, the display parameters
// with which the views bring hidden layers out and dim bottom layers, and a set of highlighted
// points. It works through the view-repair interface the program gives it, which it owns.
// The program's callback answers requests by code: 1 redraws the views of the active document,
// 2 centres the active view on the current location; it answers 1 when it did so and 0 for any
// other code.

#include <QRgb>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

#include "vxdb/vxcomponent.h"

class IVXViewRepair;
class QCheckBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QToolButton;

using RepairStationCallback = int (*)(int);

class CVXRepairStationDlg : public QWidget {
public:
    CVXRepairStationDlg(RepairStationCallback callback, QWidget* parent);
    ~CVXRepairStationDlg() override;

    // Builds the controls as a child of parent and takes a view-repair interface from the
    // program (the controls do nothing without one).
    bool Create(QWidget* parent);
    // Apply: the views redraw with the panel's settings.
    int Apply();

    IVXViewRepair* ViewRepair() const { return m_repair.get(); }
    // The colours offered for a net, in menu order.
    static const std::vector<std::pair<QString, QRgb>>& NetColours();
    QRgb NetColour(bool second) const { return m_colours[second ? 1 : 0]; }
    // Chooses a colour of the list for net A or B, as its menu does.
    void ChooseColour(bool second, int index);

private:
    QWidget* BuildNets(QWidget* parent);
    QWidget* BuildDisplay(QWidget* parent);
    QWidget* BuildPoints(QWidget* parent);
    void SetNet(bool second);
    void FillFromRepair();
    void RefillPoints();

    RepairStationCallback m_callback;
    std::unique_ptr<IVXViewRepair> m_repair;
    QSpinBox* m_nets[2] = {};
    QToolButton* m_colourButtons[2] = {};
    QRgb m_colours[2] = {qRgb(255, 0, 0), qRgb(0, 255, 255)};
    QCheckBox* m_params[4] = {};
    QSpinBox* m_dimming = nullptr;
    QListWidget* m_points = nullptr;
    QPushButton* m_apply = nullptr;
};

void RepairStation_component_init(appinfo_struct* info, int);
