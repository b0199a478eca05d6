#pragma once
// A pane of the Query dialog: the sortable list of one kind of row beside a child property
// sheet with the chosen row's page. The pane owns its rows, keeps one chosen, swaps the page
// when another is chosen, sorts on a header click, keeps the column widths in the profile,
// saves its rows as CSV, and answers the dialog's pane messages.

#include "query/queryrows.h"

#include "foundation/vxsortnode.h"
#include "vx/commandtarget.h"
#include "vx/message.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QTableView>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CVXStepAndRepeatInfo;
class VXCsvWriter;
namespace vx {
class PropertyPage;
class PropertySheet;
} // namespace vx

// The dialog's messages to its panes; each is sent, and a nonzero answer means success.
VX_PRIVATE_MESSAGE(WM_QUERY_ACCEPT, 0x8008);          // apply the page, then commit every row
VX_PRIVATE_MESSAGE(WM_QUERY_SUPPRESS_REDRAW, 0x800A); // lParam: 1 while choosing a row must not move the location
VX_PRIVATE_MESSAGE(WM_QUERY_CENTER, 0x800B);          // centre the view on the selected row
VX_PRIVATE_MESSAGE(WM_QUERY_EXPORT, 0x800E);          // lParam 1: save the rows as CSV
VX_PRIVATE_MESSAGE(WM_QUERY_UNDO_SORT, 0x800F);       // back to column 1 ascending
VX_PRIVATE_MESSAGE(WM_QUERY_REDRAW, 0x8012);          // read the cells and the page's fields again
VX_PRIVATE_MESSAGE(WM_QUERY_RESTORE, 0x8013);         // write every row's saved values back

inline constexpr int IDC_QUERY_LIST = 1209;

// A page that shows another object of its class without being made anew; a pane otherwise
// replaces the page when the chosen row changes.
class IVXDrawRefPage {
public:
    virtual ~IVXDrawRefPage() = default;
    // The page reads the object of ref from now on (ref stays valid while the page shows it).
    virtual void SetDrawRef(CVXDrawRef* ref) = 0;
};

// The list of a pane, with the owner-drawn header that shows the sort arrow.
class CVXQueryListCtrl : public QTableView, public vx::CommandTarget {
public:
    explicit CVXQueryListCtrl(QWidget* parent = nullptr);

    CVXQueryHeaderCtrl* Header() const { return m_header; }
    // The first selected row; -1 when none.
    int GetSelectedIndex() const;
    // The width the texts of the column's first rows need.
    int ContentWidth(int column) const { return QTableView::sizeHintForColumn(column); }
    // WM_SETSORTARROW goes on to the header.
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

private:
    CVXQueryHeaderCtrl* m_header;
};

class CVXQueryPaneBase;

// The rows as the list reads them: each paint asks the visible cells' texts of the objects.
class VXQueryRowModel : public QAbstractTableModel {
public:
    explicit VXQueryRowModel(CVXQueryPaneBase* pane);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Every cell changed (a sort, a redraw).
    void AllChanged();
    void Reset(const std::function<void()>& change);

private:
    CVXQueryPaneBase* m_pane;
};

class CVXQueryPaneBase : public QWidget, public vx::CommandTarget {
public:
    ~CVXQueryPaneBase() override;
    CVXQueryPaneBase(const CVXQueryPaneBase&) = delete;
    CVXQueryPaneBase& operator=(const CVXQueryPaneBase&) = delete;

    int GetRowCount() const { return int(m_rows.size()); }
    CVXQuerySortNode* GetRow(int i) const { return i >= 0 && i < GetRowCount() ? m_rows[size_t(i)] : nullptr; }
    // The row whose page is shown.
    int GetChosenRow() const { return m_chosen; }

    // The chosen row becomes the last row on the reference's current object (the copy), else 0.
    void SelectRowByRef(const CVXDrawRef* ref);
    void SelectRowByCopy(const CVXStepAndRepeatInfo* copy);
    int FindRowByRef(const CVXDrawRef* ref) const;
    int FindRowByCopy(const CVXStepAndRepeatInfo* copy) const;
    // The chosen row's object when it is a reference row, else null; atToEnd: the page's last
    // report said the From end was not chosen.
    const VXQueryObject* GetChosenLineRef(bool* atToEnd) const;

    // Builds the list (and the sheet with the chosen row's page when there is one) as a child
    // of parent.
    bool Create(QWidget* parent);

    bool OnMessage(const vx::Message& message, intptr_t& result) override;
    bool OnAccept();
    // The page takes over its values; false when a field or the page refused them.
    bool OnPageApply();
    bool OnRestore();
    void OnRedraw();
    void OnSuppressRedraw(bool suppress) { m_suppressRedraw = suppress; }
    void OnCenter();
    // Mode 1 asks for a file and saves the rows as CSV; mode 0 does nothing (no sender).
    void OnExport(int mode);
    void OnUndoSort();
    void OnColumnClick(int column);

    // The rows in the class's sort history order; rows equal on every sorted column keep their
    // gathered order. Each row's key is taken once per column.
    void SortRows();

    // The CSV file of the rows in list order: quoted where a field needs it, Latin-1, CR LF.
    QByteArray CsvText() const;
    // Written through a temporary file; false with the system's reason, the old file untouched.
    bool WriteCsv(const QString& path, QString* error) const;

    CVXQueryListCtrl* List() const { return m_list; }
    vx::PropertySheet* Sheet() const { return m_sheet; }
    vx::PropertyPage* CurrentPage() const { return m_page.get(); }
    bool IsRedrawSuppressed() const { return m_suppressRedraw; }

protected:
    CVXQueryPaneBase();
    // The row's position is its gather index.
    void AppendRow(CVXQuerySortNode* row);
    // Saves the column widths, empties the class's sort history and lets the rows go; the
    // derived pane calls it before its rows are destroyed.
    void Destroy();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The header line, then one line per row; afterLine runs before each row and stops the
    // walk with false.
    void CsvLines(VXCsvWriter& csv, const std::function<bool()>& afterLine) const;
    // Applies the page; fills the pane's last report and the chosen row's location flag.
    bool ApplyPage();
    void ShowChosenObjectPage();
    void OnCurrentRowChanged(int row);
    // The chosen row selected, current and scrolled into view.
    void SelectChosen();
    void ApplyColumnWidths();
    // The width of a column never sized by the user.
    int DefaultColumnWidth(int column) const;
    void SaveColumnWidths();
    // The page's answer to a message; unhandled means nothing to refuse (1).
    intptr_t SendToPage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    void LayoutSheet();

    // The rows in list order, and in the order they were gathered (their order in memory).
    std::vector<CVXQuerySortNode*> m_rows;
    std::vector<CVXQuerySortNode*> m_gathered;
    CVXQueryListCtrl* m_list = nullptr;
    VXQueryRowModel* m_model = nullptr;
    vx::PropertySheet* m_sheet = nullptr;
    // The reference the page reads; released only after the page moved on.
    std::unique_ptr<CVXDrawRef> m_pageRef;
    std::unique_ptr<vx::PropertyPage> m_page;
    bool m_suppressRedraw = false;
    int m_chosen = 0;
    int m_lastReport = 1;
    bool m_created = false;
    bool m_destroyed = false;
    bool m_selecting = false;
};

// The pane over one row class; its rows live in the pane (no allocation per row).
template <class Row>
class CVXQueryListPropsFrame final : public CVXQueryPaneBase {
public:
    CVXQueryListPropsFrame() = default;
    ~CVXQueryListPropsFrame() override { Destroy(); }

    Row& AddRow(Row row)
    {
        Row& stored = m_storage.emplace_back(std::move(row));
        AppendRow(&stored);
        return stored;
    }
    Row* GetTypedRow(int i) const { return static_cast<Row*>(GetRow(i)); }

private:
    std::deque<Row> m_storage;
};
