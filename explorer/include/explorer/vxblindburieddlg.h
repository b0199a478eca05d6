#pragma once
// "Blind/Buried": the spans of all hole/rout layers of a job over its physical layers, on a span
// grid; OK writes them into the layers' physical-layer membership.

#include "foundation/vxdlg.h"

#include <vector>

class CGridCtrl;
class CVXDataLayer;
class CVXJob;
class CVXPhysicalLayer;

inline constexpr int IDD_BLIND_BURIED = 254;
inline constexpr int IDC_BLIND_BURIED_GRID = 1223;

class CVXBlindBuriedDlg : public CVXDlg {
public:
    explicit CVXBlindBuriedDlg(CVXJob* job, QWidget* parent = nullptr);

    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

    CGridCtrl* Grid() const { return m_grid; }
    // The physical layer each column stands for.
    const std::vector<int>& ColumnLayers() const { return m_columnLayers; }

    // The physical layer's long text with its name cut to 10 characters.
    static QString GetPhysLayerColumnLabel(const CVXPhysicalLayer& layer);
    // The data layer's long text with its name cut to 20 characters and "...", trailing blanks removed.
    static QString GetDataLayerRowLabel(const CVXDataLayer& layer);

private:
    void AddLayerRow(const CVXDataLayer& layer);

    CVXJob* m_job;
    CGridCtrl* m_grid = nullptr;
    std::vector<int> m_columnLayers;
};

// Runs the dialog on the job: IDOK or IDCANCEL. OK marks the job's document modified when a
// layer changed; the caller refreshes the views and the tree after OK.
int VXEditBlindBuried(CVXJob* job, QWidget* parent = nullptr);
