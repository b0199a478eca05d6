#pragma once
// The option pages of the Customize sheet that edit the settings: File Locations (the default
// directory of each kind of file) and Edit (the three Edit options).

#include "foundation/vxdlg.h"

#include <QList>

class QTreeWidget;

class CVXFilePathsPropPage : public CVXPropPage {
    VX_DECLARE_COMMAND_MAP()
public:
    enum { IDD = 140, IDC_LIST = 1083, IDC_MODIFY = 1108 };
    CVXFilePathsPropPage();

    QTreeWidget* List() const;
    // The path shown in a row.
    QString RowPath(int row) const;
    bool RowModified(int row) const { return row >= 0 && row < m_modified.size() && m_modified[row]; }
    // Asks for a new folder for the selected row.
    void ModifySelected();

protected:
    void BuildControls() override;
    bool OnInitDialog() override;
    // OK and Apply: the rows changed here are saved.
    void OnOK() override;

private:
    void OnModify();

    QList<int> m_kinds;
    QList<bool> m_modified;
};

class CVXPropPageEdit : public CVXPropPage {
public:
    enum { IDD = 315, IDC_RTDBLCLICKZOOM = 1397, IDC_AUTOMAXIMIZE = 1449, IDC_LEFTCLICKSELECT = 1725 };
    CVXPropPageEdit();

protected:
    void BuildControls() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    // OK and Apply: all three options are saved.
    void OnOK() override;

private:
    int m_rtDblClickZoom;
    int m_autoMaximize;
    int m_leftClickSelect;
};
