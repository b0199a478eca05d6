#pragma once
// The grid of a tool table, or of several tables of one kind: one row per tool and a blank row
// at the end, through which a new tool is typed in. Everything it shows comes from the row
// objects; cells are edited in place, rows are sorted by header clicks with the row class's
// sort history (the blank row stays last), the selected row's dimension captions go to the
// parent, column widths are kept in the profile per table kind, and the grid can be written
// out as a text listing. A right click on a tool row offers Scale, Delete, Load Custom and Copy.

#include "tooltables/vxtoolnode.h"

#include "foundation/vxsortnode.h"
#include "vx/inplaceedit.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <array>
#include <memory>
#include <vector>

class CVXToolList;

VX_PRIVATE_MESSAGE(WM_TOOLTABLE_SELCHANGED, 0x8017); // to the parent; lParam: const QStringList* captions

// The row menu in the menu resources, and its commands.
inline constexpr uint32_t IDR_TOOLTABLE_MENU = 296;
inline constexpr uint32_t ID_TOOLTABLE_SCALE = 33546;
inline constexpr uint32_t ID_TOOLTABLE_DELETE = 33547;
inline constexpr uint32_t ID_TOOLTABLE_COPY = 33548;
inline constexpr uint32_t ID_TOOLTABLE_LOADCUSTOM = 33549;
inline constexpr uint32_t ID_TOOLTABLE_CANCEL = 33555;

// The row images' resource numbers (the files of resources/rowimages), by image index.
inline constexpr int kVXToolRowImageResources[TOOLIMAGE_COUNT] = {297, 298, 331, 176, 215, 186, 188, 183, 177, 189,
                                                                  190, 182, 179, 181, 178, 187, 180, 185, 184};

// Ids of the cell editors.
inline constexpr int IDC_TOOLTABLE_EDIT = 129;
inline constexpr int IDC_TOOLTABLE_TYPECOMBO = 130;
inline constexpr int IDC_TOOLTABLE_BOOLCOMBO = 131;
inline constexpr int IDC_TOOLTABLE_CHOICECOMBO = 132;

// The rows in the tables' order with the blank row last, and the order they are shown in.
class CVXToolTableModel : public QAbstractTableModel {
public:
    using Rows = std::vector<std::unique_ptr<CVXBaseToolNode>>;

    explicit CVXToolTableModel(QObject* parent = nullptr);
    ~CVXToolTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // New rows and columns; shown in the tables' order.
    void Reset(Rows rows, int columns);
    // The same rows shown again in the tables' order.
    void ResetOrder();
    // Sorted by the row class's history, the blank row last.
    void Sort();
    // The shown row changed (its cells, its columns or its image).
    void RowChanged(int item);

    const Rows& AllRows() const { return m_rows; }
    // The row shown at item; null out of range.
    CVXBaseToolNode* Row(int item) const;
    // The item that shows the tool; -1 when none.
    int ItemOf(const CVXTool* tool) const;

    // The row images by index (VXToolRowImage).
    QIcon Image(int index) const;
    // A list that only shows tools drops its blank row; the captions stay.
    void DropBlankRow();

private:
    bool HasBlankRow() const { return !m_rows.empty() && !m_rows.back()->GetTool(); }

    Rows m_rows;
    // The blank row dropped from a list that only shows tools: it still gives the captions.
    std::unique_ptr<CVXBaseToolNode> m_captionRow;
    mutable std::array<QIcon, TOOLIMAGE_COUNT> m_images;
    std::vector<int> m_order;
    int m_columns = 0;
};

class CVXToolTableCtrl : public QTableView, public vx::CommandTarget, public vx::InPlaceHost {
public:
    // A table's slot in the job and a tool's index in it.
    struct SelToolInfo {
        int listNumber = 0;
        int toolIndex = 0;
    };

    explicit CVXToolTableCtrl(QWidget* parent = nullptr);
    ~CVXToolTableCtrl() override;

    // One table, lengths in its display units; null empties the grid.
    void SetToolList(CVXToolList* list);
    // Several tables of one kind, lengths in the job's display units; nothing for none.
    void SetToolLists(const QList<CVXToolList*>& lists);
    // After the tables changed (rebuild) or only their units: the rows shown in the tables'
    // order again.
    void RefreshRows(bool rebuild);
    void RefreshRowsFromLists(const QList<CVXToolList*>& lists, bool rebuild);
    // Opens the editor the cell needs; the blank row first gets a new tool.
    void EditCell(int item, int column);
    // Asks the selected row to check and apply its edits; false (its editor open again) when
    // it refused.
    bool CommitSelectedTool();
    // The grid in the tables' order as Latin-1 text with CR LF line ends: the heading and an
    // empty line, the column captions, an empty line, a line per tool. False (and the reason
    // shown, the old file kept) when it cannot be written.
    bool WriteTextListing(const QString& path, const QString& heading);
    void EnsureColumnVisible(int column);
    // A click on a column header.
    void OnColumnClick(int column);

    // The row menu at a point on the screen, and its commands on the tool of an item.
    void OnContextMenu(QPoint globalPos);
    void ScaleTool(int item);
    void DeleteTool(int item);
    void CopyTool(int item);
    void LoadCustom(int item);

    CVXToolList* GetToolList() const { return m_toolList; }
    int GetItemCount() const;
    CVXBaseToolNode* GetRow(int item) const { return m_model->Row(item); }
    // The selected item; -1 when none.
    int GetSelectedItem() const;
    // Scrolls the item into view, selects it and makes it current.
    void SelectItem(int item);
    int GetEditRow() const { return m_editRow; }
    int GetEditColumn() const { return m_editColumn; }
    bool IsEditing() const { return m_editing; }
    // The editor open over a cell; null when none.
    QWidget* GetOpenEditor() const { return m_editor; }
    // Columns inserted; -1 when none.
    int GetInsertedColumnCount() const { return m_columnCount; }
    // What the parent was last told of the selected row.
    const QStringList& GetReportedCaptions() const { return m_captions; }
    CVXQueryHeaderCtrl* GetHeader() const { return m_header; }
    CVXToolTableModel* GetModel() const { return m_model; }
    // The items of the selected rows, from the top.
    QList<int> GetSelectedItems() const;

    // The editors' host.
    bool EndInPlaceEdit(QWidget* editor, int row, int column, const QString* text) override;
    void CloseInPlaceEditor(QWidget* editor) override;
    QWidget* InPlaceWindow() override { return this; }
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

    // The editor the cell's kind needs, set up with its value (the view places it).
    QWidget* CreateCellEditor(QWidget* parent, const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Fill(const QList<CVXToolList*>& lists, bool unitsFromToolList);
    CVXToolTableModel::Rows MakeRows() const;
    void SaveColumnWidths() const;
    // Closes an open editor without handing over its value.
    void CloseEditorQuietly();
    void ReportSelection();
    void MoveEditCell(uintptr_t key);
    // The row of item commits its edits; true also when there is no such row.
    bool CommitRow(int item);
    // Back to a row that refused its commit: its first data column.
    void ReturnToRow(int item);
    // A table's message on the table's job.
    void WarnTable(const CVXToolList* list, const QString& text) const;
    // A tool appended to list through the explorer's operation; null (and the reason shown)
    // when the list is full.
    CVXTool* AppendTool(CVXToolList* list);

    CVXToolTableModel* m_model;
    CVXQueryHeaderCtrl* m_header;
    QList<CVXToolList*> m_lists;
    CVXToolList* m_toolList = nullptr;
    bool m_unitsFromToolList = true;
    int m_columnCount = -1;
    int m_editRow = -1;
    int m_editColumn = 0;
    bool m_editing = false;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_editorIndex;
    QStringList m_captions;
};
