#pragma once
// The number format of a layer file (units, digits before and after the point, zero
// suppression, absolute or incremental): the dialog the import library shows for "Format".

#include "vxip/vxinputs.h"

#include "foundation/vxdlg.h"

class CVXImportFormatDlg : public CVXDlg {
public:
    static constexpr int IDD = 288;
    enum : int { IDC_UNITS = 1700, IDC_INT_DIGITS = 1701, IDC_DEC_DIGITS = 1702, IDC_ZEROS = 1703, IDC_INCREMENTAL = 1704 };

    CVXImportFormatDlg(const QString& fileName, const CVXProgrammableDataFormat& format, QWidget* parent = nullptr);
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    const CVXProgrammableDataFormat& Format() const { return m_format; }

private:
    QString m_fileName;
    CVXProgrammableDataFormat m_format;
};

// What the import library calls to edit a file's format; the program installs it at start.
class CVXImportDialogs : public IVXImportDialogs {
public:
    bool EditFormat(CVXImportListNode& node) override;
};
