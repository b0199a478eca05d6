#pragma once
// The "Grid Setup" dialog: the job's grid size, shown at the job's precision in the job's
// display units or in units chosen for the dialog alone. The exact size in nanometres is kept
// until the user edits the text, so OK without typing never changes the grid.

#include "foundation/vxdlg.h"

#include <QString>

#include <cstdint>

class CVXJob;
class CVXPositiveDistEditCtrl;

inline constexpr int IDD_GRID_SETUP = 375;
inline constexpr int IDC_GRID_SIZE = 1711;
inline constexpr int IDC_GRID_UNITS = 1712;
inline constexpr int IDC_GRID_UNITS_TEXT = 1713;

class CVXGridSetupDlg : public CVXDlg {
    VX_DECLARE_COMMAND_MAP()
public:
    CVXGridSetupDlg(CVXJob* job, QWidget* parent = nullptr);

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    // A size of 0 nm is refused with a message; a changed size becomes the job's grid.
    void OnOK() override;
    // Shows the size in units chosen through the document shell's Units dialog; the job's
    // display units stay.
    void OnUnits();

    QString m_strUnits;
    double m_dGridSize = 0; // the size as shown, in m_nUnits
    CVXJob* m_pJob;
    int m_nUnits = 1;
    int m_nGridSize = 0; // nm

private:
    CVXPositiveDistEditCtrl* Edit() const;
    // The kept size shown at the job's precision (unless the user is editing it).
    void ShowSize();
};

// Runs the dialog over the job (nothing without one); answers the dialog's result.
int RunGridSetupDialog(CVXJob* job);
