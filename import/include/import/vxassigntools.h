#pragma once
// "Import - Tool Table Assignment": the layer files that need a tool table (artwork an aperture
// table, drill and rout data a drill table), each with the table chosen for it. A table loaded
// from a file of the same name is preassigned; OK makes the "New Default" tables chosen.

#include "foundation/vxdlg.h"

#include "vx/inplaceedit.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QList>
#include <QTableView>

class CVXImportListNode;
class CVXJob;

// The name of a path without folder ('/' or '\') and extension.
QString VXFileStem(const QString& path);
// Files without a table get the first table of their kind (drill for drill or rout data, else
// aperture) whose file has the same stem, ignoring case; files with a table keep it.
void VXPreassignToolTables(const QList<CVXImportListNode*>& files, CVXJob* job);
// Lists the job's tables of the kinds (aperture, drill, probe in that order) that hold tools, a
// name or a file, each kind followed by its "New Default" entry; item data the slot. slot is
// selected, else the first entry.
void VXFillImportToolListCombo(QComboBox& combo, CVXJob* job, int slot, bool drill, bool aperture, bool probe);

class CVXImpToolListCombo : public QComboBox {
public:
    CVXImpToolListCombo(bool drill, bool aperture, bool probe, QWidget* parent = nullptr)
        : QComboBox(parent), m_drill(drill), m_aperture(aperture), m_probe(probe)
    {
    }
    void Refill(CVXJob* job, int slot) { VXFillImportToolListCombo(*this, job, slot, m_drill, m_aperture, m_probe); }

private:
    bool m_drill, m_aperture, m_probe;
};

class CVXImpInPlaceToolListCombo : public vx::InPlaceCombo {
public:
    CVXImpInPlaceToolListCombo(QWidget* parent, vx::InPlaceHost* host, bool drill, bool aperture, bool probe)
        : vx::InPlaceCombo(parent, host), m_drill(drill), m_aperture(aperture), m_probe(probe)
    {
    }
    // Fills from job with slot selected, opens over the cell and drops the list down.
    void Show(int row, int column, const QRect& cell, CVXJob* job, int slot);
    int GetSelectedSlot() const;

private:
    bool m_drill, m_aperture, m_probe;
};

class CVXImportAssignToolsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetFiles(const QList<CVXImportListNode*>* files);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    CVXImportListNode* Node(int row) const;
    void RowChanged(int row) { emit dataChanged(index(row, 0), index(row, 1)); }

private:
    const QList<CVXImportListNode*>* m_files = nullptr;
};

class CVXImportAssignToolsListCtrl : public QTableView, public vx::InPlaceHost {
public:
    explicit CVXImportAssignToolsListCtrl(QWidget* parent = nullptr);
    CVXImportAssignToolsModel* Model() const { return m_model; }
    // A click on the table column opens the table combo of the row.
    void OnCellClick(int row, int column);
    CVXImpInPlaceToolListCombo* ToolListEditor() const { return m_editor; }

    bool EndInPlaceEdit(QWidget* editor, int row, int column, const QString* text) override;
    void CloseInPlaceEditor(QWidget* editor) override;
    QWidget* InPlaceWindow() override { return this; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    CVXImportAssignToolsModel* m_model;
    CVXImpInPlaceToolListCombo* m_editor = nullptr;
};

class CVXImportAssignToolsDlg : public CVXDlg {
public:
    static constexpr int IDD = 286;
    static constexpr int IDC_LIST = 1451;
    static constexpr int IDC_TOOLLIST_COMBO = 1616;

    CVXImportAssignToolsDlg(QList<CVXImportListNode*>* files, QWidget* parent = nullptr);
    // IDOK at once, without a window, for an empty list.
    int DoModal();
    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    CVXImportAssignToolsListCtrl* GetList() const { return m_list; }

    // OK's second step: one new table per "New Default" kind chosen, shared by the files that
    // chose it. A kind the job has no room for is reported once; its files keep no table.
    static void MakeNewDefaultTables(const QList<CVXImportListNode*>& files);

private:
    CVXJob* Job() const;

    QList<CVXImportListNode*>* m_files;
    CVXImportAssignToolsListCtrl* m_list = nullptr;
};
