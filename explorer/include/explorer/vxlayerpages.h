#pragma once
// The explorer's data-layer pages: name, colours, view state, polarity, offset and table of the
// selected layers. With several layers selected a value that differs among them is shown blank
// (grey for a colour) and written only when the user sets it.

#include "explorer/vxexplorerdlg.h"

#include "render/vxcolor.h"

#include <initializer_list>
#include <utility>
#include <vector>

class CVXDistEditCtrl;
class CVXPopupColorWell;
class CVXToolListComboBoxBase;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

// Controls of the data-layer pages.
inline constexpr int IDC_LAYER_NAME = 1265;
inline constexpr int IDC_LAYER_SOURCE = 1266;
inline constexpr int IDC_LAYER_BROWSE = 1267;
inline constexpr int IDC_LAYER_VISIBLE = 1268;
inline constexpr int IDC_LAYER_EDITABLE = 1269;
inline constexpr int IDC_LAYER_POSITIVE = 1270;
inline constexpr int IDC_LAYER_NEGATIVE = 1271;
inline constexpr int IDC_LAYER_COMPOSITE = 1272;
inline constexpr int IDC_LAYER_PAD_WELL = 1273;
inline constexpr int IDC_LAYER_TRACE_WELL = 1274;
inline constexpr int IDC_LAYER_X_OFFSET = 1275;
inline constexpr int IDC_LAYER_Y_OFFSET = 1276;
inline constexpr int IDC_LAYER_X_UNITS = 1277;
inline constexpr int IDC_LAYER_Y_UNITS = 1278;
inline constexpr int IDC_LAYER_TABLE = 1279;
inline constexpr int IDC_LAYER_NEW = 1280;
inline constexpr int IDC_LAYER_DELETE = 1281;
inline constexpr int IDC_LAYER_RELOAD = 1282;
inline constexpr int IDC_LAYER_ONLY_EDITABLE = 1283;
inline constexpr int IDC_LAYER_NEW_SCRATCH = 1195;
inline constexpr int IDC_LAYER_DRILL_TABLE = 1065;
inline constexpr int IDC_LAYER_BLIND_BURIED = 1167;

// A group of radio buttons that can show none checked (a value that differs among several
// layers); a click checks only the button clicked.
QButtonGroup* VXClearableRadioGroup(QWidget* parent);
// The radio buttons of one such group, each bound to its id on the dialog; the caller places them.
std::vector<QRadioButton*> VXClearableRadios(vx::DialogCore& dialog, QWidget* parent,
                                             std::initializer_list<std::pair<int, const char*>> items,
                                             QButtonGroup** group = nullptr);
// The "Pad" and "Trace" colour wells of a page or row, with their ids.
void VXMakeColorWells(QWidget* parent, int padId, int traceId, CVXPopupColorWell** pad, CVXPopupColorWell** trace);
// Posts a command to the tree that holds the page's first node; nothing without a selection.
void VXPostToTree(const CVXExplorerPropPage& page, int commandId);
// The pad and trace colours of a layer node's icon, as COLORREF (grey without a node).
// A page's static label (its text Latin-1), whose mnemonic goes to buddy.
QLabel* VXPageLabel(QWidget* page, const char* text, QWidget* buddy);

void VXIconColorsOf(const CVXExplorerTreeNode* node, COLORREF* pad, COLORREF* line);

class CVXDataLayerPropPage : public CVXExplorerPropPage {
public:
    explicit CVXDataLayerPropPage(int templateId = IDD_DATA_LAYER_PAGE);
    ~CVXDataLayerPropPage() override;

    VX_DECLARE_COMMAND_MAP()

public:
    bool LoadFromSelection() override;
    bool ApplyChanges() override;
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;

    // The table combo in use.
    virtual CVXToolListComboBoxBase* GetToolListCombo() const;
    // Enables, hides and relabels for one or several layers; computes the mixed flags.
    virtual void UpdateForSelection();

    void OnVisible();
    void OnEditable();
    void OnOnlyThisEditable();
    void OnBrowse() {}

    CVXPopupColorWell* m_padWell = nullptr;
    CVXPopupColorWell* m_traceWell = nullptr;
    COLORREF m_padColor = 0x0000FF00;
    COLORREF m_traceColor = 0x000000FF;
    bool m_onlyThisEditable = false;
    CVXDistEditCtrl* m_yEdit = nullptr;
    CVXDistEditCtrl* m_xEdit = nullptr;
    QCheckBox* m_editableButton = nullptr;
    QCheckBox* m_visibleButton = nullptr;
    CVXToolListComboBoxBase* m_tableCombo = nullptr;
    QString m_name;
    QString m_sourceFile;
    int m_visible = 0;
    int m_editable = 0;
    int m_positive = 0;
    int m_negative = 0;
    int m_composite = 0;
    QString m_unitsText;
    bool m_multi = false;
    bool m_mixedPolarity = false;
    bool m_mixedX = false;
    bool m_mixedPadColor = false;
    bool m_mixedTraceColor = false;
    bool m_mixedTable = false;
    bool m_mixedY = false;

protected:
    // Posts a command to the tree of the first selected node.
    void PostToTree(int commandId);
    // The button set of the page: {control, caption, command posted (0: none)}.
    struct Button {
        int id;
        const char* caption;
        int command;
    };
    virtual std::vector<Button> Buttons() const;
    void RefillTableCombo();
    // Shows the loaded values in the controls.
    void ShowSelection();

    int m_xOffset = 0;
    int m_yOffset = 0;
    QButtonGroup* m_polarityGroup = nullptr;
};

// Hole/rout layers: a drill-table combo in place of the aperture-table one, and Edit
// Blind/Buried.
class CVXDrillLayerPropPage : public CVXDataLayerPropPage {
public:
    CVXDrillLayerPropPage();

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    CVXToolListComboBoxBase* GetToolListCombo() const override;
    void UpdateForSelection() override;

    CVXToolListComboBoxBase* m_drillCombo = nullptr;

protected:
    std::vector<Button> Buttons() const override;
};
