#pragma once
// The wizard's first page, "Format Setup": the kind of table, delimited or fixed width, and the
// rows to convert, over a numbered preview of the report.

#include "vxai/vxalapage.h"
#include "vxai/vxttalistctrl.h"

class VXAI_EXPORT CVXPageDelimiters : public CVXALAPage {
public:
    static constexpr int IDD = 1519;
    static constexpr int IDC_APERTURE_TABLE = 2170;
    static constexpr int IDC_DRILL_TABLE = 2171;
    static constexpr int IDC_DELIMITED = 2123;
    static constexpr int IDC_FIXED_WIDTH = 2126;
    static constexpr int IDC_START_ROW = 2157;
    static constexpr int IDC_START_SPIN = 2158;
    static constexpr int IDC_END_ROW = 2159;
    static constexpr int IDC_END_SPIN = 2160;
    static constexpr int IDC_PREVIEW = 2155;

    explicit CVXPageDelimiters(CVXToolListParser* parser);

    // 0 aperture table, 1 drill table.
    int m_fileType = 0;
    // 0 delimited, 1 fixed width.
    int m_dataType = 0;
    int m_startRow = 0;
    int m_endRow = 0;

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    bool OnSetActive() override;
    int OnWizardNext() override;

    CVXTTAListCtrl* Preview() const { return m_preview; }

private:
    CVXTTAListCtrl* m_preview = nullptr;
    CVXALALinesModel m_previewLines;
};
