#pragma once
// "Import - File Type Confirmation": the files of an import session, each with whether it takes
// part, its file type and its format. The user corrects types and formats, removes or rescans
// files, and OK is refused while a file that takes part is not ready.

#include "import/vxloadflavors.h"

#include "foundation/vxdlg.h"

#include <QAbstractTableModel>
#include <QList>
#include <QTableView>

#include <vector>

class CVXImportListNode;
class CVXImportNodeArray;

// The icon of a file's row: not ready (red cross); ready and sure (check); ready with a doubt
// (yellow bar): a layer file whose format was guessed, a tool table with undefined tools.
int VXVerifyTypesIcon(CVXImportListNode& node);

// After a tool table's format changed: a new converter (not the wizard's own "ALA") may read the
// files that nothing read before, so they are recognised again.
bool VXConverterChangeRescans(const QString& before, const QString& after);

class CVXImportVerifyTypesModel : public QAbstractTableModel {
public:
    explicit CVXImportVerifyTypesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void SetFiles(CVXImportNodeArray* files);
    // Rebuilds the rows from the files; each row's check box from the include flag.
    void FillList();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    CVXImportListNode* Node(int row) const;
    bool RowChecked(int row) const { return row >= 0 && size_t(row) < m_checks.size() && m_checks[size_t(row)]; }
    void SetRowChecked(int row, bool on);
    void RowChanged(int row);
    // What a posted message names the row's file by: the array moves its elements, so an address
    // does not tell a file from the one that moved into its place; every fill gives new tokens.
    intptr_t Token(int row) const;
    // The file at row when token still names it, else null.
    CVXImportListNode* NodeFor(int row, intptr_t token) const;

private:
    CVXImportNodeArray* m_files = nullptr;
    std::vector<bool> m_checks;
    std::vector<intptr_t> m_tokens;
};

class CVXImportVerifyTypesListCtrl : public QTableView, public vx::CommandTarget, public vx::InPlaceHost {
public:
    enum : uint32_t {
        ID_MODIFY_FORMAT = 33540,
        ID_VIEW_FILE = 33541,
        ID_REMOVE_FILE = 33542,
        ID_RESCAN_FILE = 33543,
    };
    explicit CVXImportVerifyTypesListCtrl(QWidget* parent = nullptr);
    CVXImportVerifyTypesModel* Model() const { return m_model; }

    // What a click on a cell does (as the mouse does it).
    void OnCellClick(int row, int column);
    void OnCellDoubleClick(int row, int column);
    // The row's check box toggled; the include flag follows when the posted message arrives.
    void ToggleCheck(int row);
    // The format column's double click: the format dialog, then the rescan of the other files
    // that are not ready when a tool table's converter changed.
    void OnFormat(int row);
    void OnRescan(int row);
    void OnViewFile(int row);
    // Asks the dialog to remove the row's file (posted).
    void PostRemove(int row);
    // The context menu of a row, tracked at globalPos.
    void ShowRowMenu(int row, QPoint globalPos);
    // The in-place flavour combo of the open edit, or null.
    CVXInPlaceLoadFlavorsComboBox* FlavorEditor() const { return m_editor; }

    bool OnMessage(const vx::Message& message, intptr_t& result) override;
    bool EndInPlaceEdit(QWidget* editor, int row, int column, const QString* text) override;
    void CloseInPlaceEditor(QWidget* editor) override;
    QWidget* InPlaceWindow() override { return this; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OpenFlavorEditor(int row);

    CVXImportVerifyTypesModel* m_model;
    CVXInPlaceLoadFlavorsComboBox* m_editor = nullptr;
};

class CVXImportVerifyTypesDlg : public CVXDlg {
public:
    static constexpr int IDD = 285;
    static constexpr int IDC_LIST = 1450;

    CVXImportVerifyTypesDlg(CVXImportNodeArray* files, QWidget* parent = nullptr);

    void BuildControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

    // The files that take part and need a tool table, in array order; rebuilt on every call and
    // valid while the files are not changed.
    const QList<CVXImportListNode*>& GetFilesNeedingTools();
    CVXImportVerifyTypesListCtrl* GetList() const { return m_list; }

    // Removes the file at row when the token still names it; a stale request is ignored.
    void OnRemoveFile(int row, intptr_t token);

private:
    CVXImportNodeArray* m_files;
    CVXImportVerifyTypesListCtrl* m_list = nullptr;
    QList<CVXImportListNode*> m_needingTools;
};
