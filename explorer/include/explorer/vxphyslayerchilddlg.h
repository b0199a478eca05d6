#pragma once
// One physical layer as a row of controls, for pages that embed it (the import results): name,
// view state of its data layers, type, facing, side, signal type and the data layers' colours.
// The owner shows a layer with LoadLayer and writes the row back with SaveLayer.

#include "foundation/vxdlg.h"

#include "render/vxcolor.h"

class CVXPhysicalLayer;
class CVXPopupColorWell;
class QCheckBox;
class QComboBox;

inline constexpr int IDD_PHYS_LAYER_ROW = 322;

inline constexpr int IDC_ROW_NAME = 1509;
inline constexpr int IDC_ROW_TYPE = 1511;
inline constexpr int IDC_ROW_FACING_UP = 1512;
inline constexpr int IDC_ROW_FACING_DOWN = 1513;
inline constexpr int IDC_ROW_VISIBLE = 1515;
inline constexpr int IDC_ROW_EDITABLE = 1516;
inline constexpr int IDC_ROW_PAD_WELL = 1517;
inline constexpr int IDC_ROW_TRACE_WELL = 1518;
inline constexpr int IDC_ROW_TOP = 1521;
inline constexpr int IDC_ROW_INNER = 1522;
inline constexpr int IDC_ROW_BOTTOM = 1523;
inline constexpr int IDC_ROW_SIDE_NONE = 1524;
inline constexpr int IDC_ROW_LABEL = 1528;
inline constexpr int IDC_ROW_SIGNAL_NONE = 1718;
inline constexpr int IDC_ROW_SIGNAL_PLANE = 1719;
inline constexpr int IDC_ROW_SIGNAL_MIXED = 1720;

class CVXPhysLayerChildDlg : public CVXDlg {
public:
    // The owner embeds the row with Create(owner, true).
    explicit CVXPhysLayerChildDlg(QWidget* parent = nullptr);

    VX_DECLARE_COMMAND_MAP()

public:
    // Shows the layer; its visible and editable boxes are three-state when its data layers differ.
    bool LoadLayer(CVXPhysicalLayer* layer);
    // Writes the row back to the layer shown; false without a layer or when the row's data fail.
    // A change marks the job's document modified.
    bool SaveLayer();
    CVXPhysicalLayer* GetLayer() const { return m_layer; }

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    // Enter or Escape in the row cancels the dialog that holds the row's owner.
    void OnOK() override;
    void OnCancel() override;

    void OnVisible();
    void OnEditable();
    void OnTypeChanged();

    QCheckBox* m_editableButton = nullptr;
    QCheckBox* m_visibleButton = nullptr;
    QComboBox* m_typeCombo = nullptr;
    QString m_name;
    int m_facingDown = 0;
    int m_facingUp = 1;
    int m_typeIndex = -1;
    int m_editable = 0;
    int m_visible = 0;
    int m_top = 1;
    int m_bottom = 0;
    int m_inner = 0;
    int m_none = 0;
    int m_signalNone = 0;
    int m_signalPlane = 0;
    int m_signalMixed = 0;
    QString m_label;
    CVXPopupColorWell* m_padWell = nullptr;
    CVXPopupColorWell* m_traceWell = nullptr;
    COLORREF m_padColor = 0x0000FF00;
    COLORREF m_traceColor = 0x000000FF;

protected:
    // Enter reaches the row as OK even without a default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetSignalType(bool enable, int signal);
    void CancelOwner();

    CVXPhysicalLayer* m_layer = nullptr;
    // The colours shown by LoadLayer: only a colour the user changed is written.
    COLORREF m_loadedPad = 0;
    COLORREF m_loadedTrace = 0;
    bool m_typeChanged = false;
};
