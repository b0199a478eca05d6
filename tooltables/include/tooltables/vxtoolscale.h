#pragma once
// The Scale dialog: how to resize tools, either by percentages of their size (X and Y for
// apertures, one percentage of the diameter for drills) or by a change of their radius, with a
// grid to round the results to. It only collects the values; the table operations apply them.

#include "foundation/vxdlg.h"

class CVXJob;
class CVXDistEditCtrl;
class CVXPositiveDistEditCtrl;
class QLabel;
class QRadioButton;

class CVXDlgToolScale : public CVXDlg {
public:
    static constexpr int IDD = 276;
    enum : int {
        IDC_ABSOLUTE = 1365,
        IDC_PERCENT = 1366,
        IDC_X_LABEL = 1367,
        IDC_RADIUS = 1368,
        IDC_X_PERCENT_SIGN = 1369,
        IDC_Y_PERCENT_SIGN = 1370,
        IDC_X = 1371,
        IDC_ROUND_TO = 1372,
        IDC_Y = 1373,
        IDC_RADIUS_UNITS = 1374,
        IDC_ROUND_UNITS = 1375,
        IDC_UNITS = 1376,
        IDC_Y_LABEL = 1377,
        IDC_RADIUS_LABEL = 1378,
    };

    CVXDlgToolScale(CVXJob* job, double xPercent, double yPercent, int roundTo, int radiusChange, bool absolute,
                    int units, bool drill, QWidget* parent = nullptr);
    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    void OnOK() override;

    // The mode's fields shown, the others hidden; nothing when the mode is already shown.
    void ShowMode(bool absolute, bool drill);
    void OnAbsolute() { ShowMode(true, m_drill); }
    void OnPercent() { ShowMode(false, m_drill); }
    void OnUnits();

    // Read after IDOK.
    double m_xPercent;
    double m_yPercent;
    int m_radiusChange;
    int m_roundTo;
    bool m_absolute;
    int m_units;

private:
    CVXJob* m_job;
    bool m_drill;
    bool m_initialised = false;
    CVXDistEditCtrl* m_radius = nullptr;
    CVXPositiveDistEditCtrl* m_roundToEdit = nullptr;
};
