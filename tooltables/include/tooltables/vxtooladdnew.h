#pragma once
// Add New Aperture and Add New Drill: a copy of a template tool is edited (shape, dimensions,
// and for drills plating, spindle and feed speed) and, on OK, appended to the chosen table,
// where it keeps the code the table gave it.

#include "tooltables/vxtooldims.h"

#include "foundation/vxdlg.h"
#include "vxdb/vxtool.h"

#include <QList>

class CVXJob;
class CVXToolList;
class QComboBox;

// The base of both: the table combo, the dimension panels and the append on OK.
class CVXAddNewToolDlg : public CVXDlg {
public:
    CVXAddNewToolDlg(int templateId, const QList<CVXToolList*>& tables, int units, QWidget* parent);
    // The table the tool was appended to (after IDOK).
    CVXToolList* GetChosenTable() const;
    CVXToolDimsDlgManager& GetDims() { return m_dims; }
    int GetUnits() const { return m_units; }
    void OnTableChange();

protected:
    // The table combo, sorted by text; each entry carries its table's index.
    QComboBox* MakeTableCombo(int id);
    // Appends a tool to the chosen table and makes it a copy of tool with the table's code;
    // false (and the warning shown) when the table is full.
    bool AppendCopy(const CVXApertureOrDrillTool& tool);

    QList<CVXToolList*> m_tables;
    CVXJob* m_job;
    int m_units;
    int m_chosen = 0;
    QComboBox* m_tableCombo = nullptr;
    CVXToolDimsDlgManager m_dims{false};
};

class CVXAddNewAperDlg : public CVXAddNewToolDlg {
public:
    static constexpr int IDD = 336;
    enum : int { IDC_TABLE = 1657, IDC_SHAPE = 1658, IDC_DCODE_LABEL = 1660, IDC_DCODE = 1661, IDC_UNITS = 1663 };

    // templateTool null: a default aperture.
    CVXAddNewAperDlg(const QList<CVXToolList*>& tables, const CVXAperture* templateTool, int units,
                     QWidget* parent = nullptr);
    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnShapeChange();
    void OnUnits();
    void Synchronise();
    CVXOrphanAperture& GetTool() { return m_tool; }

private:
    CVXOrphanAperture m_tool;
};

class CVXAddNewDrillDlg : public CVXAddNewToolDlg {
public:
    static constexpr int IDD = 333;
    enum : int {
        IDC_PLATED = 1647,
        IDC_SPINDLE = 1650,
        IDC_FEED = 1651,
        IDC_FEED_UNITS = 1652,
        IDC_TCODE_LABEL = 1654,
        IDC_TCODE = 1655,
        IDC_TABLE = 1656,
        IDC_UNITS = 1664,
    };

    CVXAddNewDrillDlg(const QList<CVXToolList*>& tables, const CVXDrill* templateTool, int units,
                      QWidget* parent = nullptr);
    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    void OnOK() override;
    void OnUnits();
    void Synchronise();
    CVXOrphanDrill& GetTool() { return m_tool; }

private:
    CVXOrphanDrill m_tool;
    int m_plated = 1;
    int m_spindle = 0;
    double m_feed = 0;
};
