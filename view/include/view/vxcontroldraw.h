#pragma once
// The "Control Draw" dialog: the drawing options of every graphical view and the crosshair size.
// RunControlDrawDialog runs it and hands what the user chose to the options, the active view's
// job (which keeps four of them with the workfile) and the views.

#include "foundation/vxdlg.h"

#include <cstdint>

inline constexpr int IDD_CONTROL_DRAW = 108;
inline constexpr uint32_t ID_VIEW_CONTROL_DRAW = 32787;

// Control ids of the dialog.
inline constexpr int IDC_DRAW_STYLE = 1000;
inline constexpr int IDC_PANEL_QUICK = 1001;
inline constexpr int IDC_PANEL_FULL = 1002;
inline constexpr int IDC_NEGATIVE_COLOR = 1003;
inline constexpr int IDC_NEGATIVE_TRUE_FILM = 1004;
inline constexpr int IDC_AUTO_DRAW = 1005;
inline constexpr int IDC_LAYER_DELAY = 1006;
inline constexpr int IDC_ELEMENT_DELAY = 1007;
inline constexpr int IDC_FILL_FACTOR = 1036;
inline constexpr int IDC_CLUSTERING = 1046;
inline constexpr int IDC_CROSSHAIR_SMALL = 1112;
inline constexpr int IDC_CROSSHAIR_MEDIUM = 1113;
inline constexpr int IDC_CROSSHAIR_LARGE = 1114;
inline constexpr int IDC_DRAW_TIMING = 1310;

// The style list's string ids: the five styles, then "Panel Layout", which stands for the
// panel edit mode and is offered outside the measure mode only.
inline constexpr uint32_t IDS_STYLE_NORMAL = 20345;
inline constexpr uint32_t IDS_STYLE_PANEL_LAYOUT = 20350;
inline constexpr int kStylePanelLayout = 5;

class CVXCtrlDrawDlg : public CVXDlg {
public:
    // The values start from the drawing options and the crosshair size.
    explicit CVXCtrlDrawDlg(QWidget* parent = nullptr);

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;

    int m_bAutoDraw = 1;
    int m_nElementDelay = 0;
    int m_nLayerDelay = 0;
    int m_nNegative = 0; // 0 in colour, 1 as true film
    int m_nPanel = 0;    // 0 quick, 1 full
    int m_nFillFactor = 0;
    int m_nStyle = 0; // the list index; 5 "Panel Layout"; -1 nothing chosen
    int m_nClustering = 0;
    int m_nCrosshair = 1; // 0 Small, 1 Medium, 2 Large
};

// Runs the dialog; after OK its values go to the options, the active view's job and the views
// of its document (hint 2, and hint 18 with the previous size when the crosshair size changed).
// Answers the dialog's result.
int RunControlDrawDialog();
