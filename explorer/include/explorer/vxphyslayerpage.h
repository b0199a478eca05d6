#pragma once
// The physical-layer page: name, type, side, facing and signal type of the selected physical
// layers, and the view state and colours of their data layers.

#include "explorer/vxexplorerdlg.h"

#include "render/vxcolor.h"

class CVXPhysicalLayer;
class CVXPopupColorWell;
class QButtonGroup;
class QCheckBox;
class QComboBox;

inline constexpr int IDC_PHYS_PAD_WELL = 1053;
inline constexpr int IDC_PHYS_TRACE_WELL = 1054;
inline constexpr int IDC_PHYS_VISIBLE = 1055;
inline constexpr int IDC_PHYS_EDITABLE = 1056;
inline constexpr int IDC_PHYS_TYPE = 1059;
inline constexpr int IDC_PHYS_NONE = 1060;
inline constexpr int IDC_PHYS_INNER = 1061;
inline constexpr int IDC_PHYS_BOTTOM = 1062;
inline constexpr int IDC_PHYS_TOP = 1063;
inline constexpr int IDC_PHYS_RELOAD = 1066;
inline constexpr int IDC_PHYS_NAME = 1067;
inline constexpr int IDC_PHYS_DELETE = 1084;
inline constexpr int IDC_PHYS_FACING_DOWN = 1091;
inline constexpr int IDC_PHYS_FACING_UP = 1092;
inline constexpr int IDC_PHYS_IMPORT = 1094;
inline constexpr int IDC_PHYS_NEW = 1136;
inline constexpr int IDC_PHYS_ONLY_EDITABLE = 1138;
inline constexpr int IDC_PHYS_SIGNAL_NONE = 1721;
inline constexpr int IDC_PHYS_SIGNAL_PLANE = 1722;
inline constexpr int IDC_PHYS_SIGNAL_MIXED = 1723;

// The names of type 0 and of types 2-19, each with its type as item data.
bool FillPhysLayerTypeCombo(QComboBox* combo);
// Selects the layer's type: entry 0 for type 0, else type - 1 (type 1 selects nothing new).
bool SelectPhysLayerType(const CVXPhysicalLayer* layer, QComboBox* combo);
// What a visible/editable pair (0, 1, 2 = some) does to a physical layer's data layers.
void VXApplyPhysLayerVisibility(CVXPhysicalLayer* layer, int visible, int editable);
// The side shown for a layer (0 top, 1 bottom, 2 inner, 3 none): type 1 counts as none.
int VXPhysLayerSide(const CVXPhysicalLayer* layer);

// What a physical-layer page or row writes to one layer. A value of -1 (a colour entry 0, a null
// name) leaves the layer's value as it is.
struct VXPhysLayerWrite {
    int padColor = 0;   // colour-table entries; entry 0 is the background and never written
    int traceColor = 0;
    bool viewState = false; // the visible/editable pair below is written
    int visible = 0;
    int editable = 0;
    const QString* name = nullptr;
    int type = -1;
    // A type-1 layer keeps its type: the type combo cannot show it, so only a type the user
    // chose replaces it.
    bool keepTypeOne = true;
    int signal = -1; // written to a layer of type 2 only
    int facingDown = -1;
    int side = -1;
};
// Writes the values; answers whether the layer changed.
bool VXWritePhysLayer(CVXPhysicalLayer* layer, const VXPhysLayerWrite& values);

// The signal-type radios none, plane, mixed: all cleared, then with enable enabled and the one of
// signal (2 mixed, 1 plane, else none) checked; without, disabled. states takes the three checks.
void VXShowSignalType(vx::DialogCore& dialog, const int (&ids)[3], bool enable, int signal, int* const (&states)[3]);
// The coupling of a visible/editable pair of three-state boxes: visible unchecked unchecks
// editable, visible indeterminate turns a checked editable indeterminate; editable checked
// checks visible.
void VXOnVisibleClicked(QCheckBox* visible, QCheckBox* editable);
void VXOnEditableClicked(QCheckBox* visible, QCheckBox* editable);

class CVXPhysLayerPropPage : public CVXExplorerPropPage {
public:
    CVXPhysLayerPropPage();

    VX_DECLARE_COMMAND_MAP()

public:
    bool LoadFromSelection() override;
    bool ApplyChanges() override;
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    void UpdateForSelection();
    void UpdateTypeCombo();
    void SetSignalType(bool enable, int signal);

    void OnVisible();
    void OnEditable();
    void OnOnlyThisEditable();
    void OnTypeChanged();

    CVXPopupColorWell* m_padWell = nullptr;
    CVXPopupColorWell* m_traceWell = nullptr;
    COLORREF m_padColor = 0x0000FF00;
    COLORREF m_traceColor = 0x000000FF;
    bool m_onlyThisEditable = false;
    QCheckBox* m_visibleButton = nullptr;
    QCheckBox* m_editableButton = nullptr;
    QComboBox* m_typeCombo = nullptr;
    QString m_name;
    int m_visible = 0;
    int m_editable = 0;
    int m_facingDown = 0;
    int m_facingUp = 1;
    int m_top = 1;
    int m_bottom = 0;
    int m_inner = 0;
    int m_none = 0;
    int m_signalNone = 0;
    int m_signalPlane = 0;
    int m_signalMixed = 0;
    int m_typeIndex = -1;
    bool m_multi = false;
    bool m_mixedSide = false;
    bool m_mixedPadColor = false;
    bool m_mixedTraceColor = false;
    bool m_mixedType = false;
    bool m_mixedFacing = false;
    bool m_mixedSignal = false;

private:
    void ShowSelection();
    bool m_typeChanged = false;
};
