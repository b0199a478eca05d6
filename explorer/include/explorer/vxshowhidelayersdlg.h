#pragma once
// "Show/Hide Layers": the active job's data layers with their view state; the selected rows are
// set to Hide, View or Edit. Apply Now applies without closing.

#include "foundation/vxdlg.h"

class CVXJob;
class IVXDocument;
class QTreeWidget;

inline constexpr int IDD_SHOW_HIDE_LAYERS = 125;
inline constexpr int IDC_SHOWHIDE_LIST = 1072;
inline constexpr int IDC_SHOWHIDE_HIDE = 1025;
inline constexpr int IDC_SHOWHIDE_VIEW = 1026;
inline constexpr int IDC_SHOWHIDE_EDIT = 1027;
inline constexpr int IDC_SHOWHIDE_CLEAR = 1078;
inline constexpr int IDC_SHOWHIDE_SELECT_ALL = 1079;
inline constexpr int IDC_SHOWHIDE_INVERT = 1080;
inline constexpr int IDC_SHOWHIDE_APPLY_NOW = 1597;

class CVXShowHideLayersDlg : public CVXDlg {
public:
    explicit CVXShowHideLayersDlg(QWidget* parent = nullptr);

    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

    // Fills the rows (once) and their texts; each column as wide as its widest text + 20.
    void FillLayerList(CVXJob* job);
    // Sets the chosen state on the selected rows' layers; true when a layer changed.
    bool ApplyToSelectedLayers(CVXJob* job, IVXDocument* document);
    void OnClearSelection();
    void OnSelectAll();
    void OnInvertSelection();
    void OnApplyNow();

    QTreeWidget* List() const { return m_list; }
    int m_state = 0; // the view state the radio buttons give
    bool m_applied = false;
    int m_rowCount = 0;

private:
    void SetRowsSelected(int how); // 0 clear, 1 select, 2 invert
    QTreeWidget* m_list = nullptr;
};
