#pragma once
// Help > About: the sheet with the "Version" page, which shows the product title, its version
// and build, the notice line and one line per component with its own version and build.

#include "componenttable.h"

#include "foundation/vxdlg.h"

class CAboutDlg : public CVXPropPage {
public:
    enum { IDD = 100, IDC_VERSION = 1015, IDC_TITLE = 1040, IDC_NOTICE = 1058, IDC_COMPONENTS = 1070 };

    // The lines come from table (the program's own table by default).
    explicit CAboutDlg(ComponentInfoTable* table = nullptr);

    // The texts of the component list, top to bottom.
    QStringList ComponentLines() const;

protected:
    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;

private:
    ComponentInfoTable* m_table;
    QString m_notice;
    QString m_productTitle;
    QString m_versionLine;
};

class CHelpAboutSheet : public CVXPropSheet {
public:
    CHelpAboutSheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0,
                    ComponentInfoTable* table = nullptr);
    ~CHelpAboutSheet() override;

    CAboutDlg& Page() { return m_page; }

private:
    CAboutDlg m_page;
};
