#pragma once
// The Select Tool dialog: the user picks one tool (or several) from one or more tables of one
// kind, shown read-only in the tool-table grid; a new aperture or drill can be added and taken
// at once, and the job's units changed.

#include "tooltables/vxtooltablectrl.h"

#include "foundation/vxdlg.h"

#include <QList>
#include <QString>

class CVXToolList;

// The grid without in-place editing or row menu; the list's own keys and clicks select rows.
class CVXToolSelectListCtrl : public CVXToolTableCtrl {
public:
    using CVXToolTableCtrl::CVXToolTableCtrl;
    // All tables' tools, without the blank row; row 0 selected when there is one.
    void Fill(const QList<CVXToolList*>& lists);
    // After the tables changed.
    void Refill(const QList<CVXToolList*>& lists);
    // The tool of the first selected row; null when none.
    CVXTool* GetSelectedTool() const;
    // Selects the row of the tool (its table and index); row 0 when no row shows it.
    void SelectTool(const CVXTool* tool);
    QList<SelToolInfo> GetSelection() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class CVXToolSelectDlg : public CVXDlg {
public:
    static constexpr int IDD = 332;
    enum : int {
        IDC_LIST = 1628,
        IDC_UNITS_TEXT = 1629,
        IDC_CAPTION1 = 1630,
        IDC_UNITS_LABEL = 1631,
        IDC_NEW = 1634,
        IDC_UNITS = 1666,
        IDC_CAPTION2 = 1677,
        IDC_CAPTION3 = 1678,
        IDC_FEED_LABEL = 1702,
        IDC_FEED_UNITS = 1703,
        IDC_SPINDLE_LABEL = 1704,
        IDC_SPINDLE_UNITS = 1705,
    };
    using SelToolInfo = CVXToolTableCtrl::SelToolInfo;

    // result: in, the tool to preselect (its first entry); out, the chosen tools. multiple: more
    // than one row may be chosen.
    CVXToolSelectDlg(const QList<CVXToolList*>& tables, bool multiple, QList<SelToolInfo>* result,
                     const QString& title, QWidget* parent = nullptr);
    VX_DECLARE_COMMAND_MAP()

public:
    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnMessage(const vx::Message& message, intptr_t& result) override;
    void OnNew();
    void OnUnits();

    CVXToolSelectListCtrl* GetList() const { return m_list; }

private:
    CVXJob* Job() const;
    void ShowUnits();

    QList<CVXToolList*> m_tables;
    CVXToolList* m_firstTable;
    bool m_multiple;
    QList<SelToolInfo>* m_result;
    QString m_title;
    CVXToolSelectListCtrl* m_list = nullptr;
};

// The tool choosers of the application: one tool of the job's aperture tables (slots 0-127) or
// drill tables (128-255) that hold tools or carry a name; false, outputs untouched, after Cancel
// or when there is none. *list is the aperture-list or drill-rack number.
bool VXSelectAperture(CVXJob* job, int* list, int* tool, const QString& title);
bool VXSelectDrill(CVXJob* job, int* rack, int* tool, const QString& title);
// One tool of one table, *tool preselected.
bool VXSelectToolInList(CVXJob* job, int* tool, CVXToolList* list, const QString& title);

// Runs the Add New dialog of the first table's kind over the tables with a copy of the template
// tool (null: a default tool); the table a tool was appended to, or null after Cancel.
CVXToolList* VXRunAddNewTool(const QList<CVXToolList*>& tables, const CVXTool* templateTool, int units);
