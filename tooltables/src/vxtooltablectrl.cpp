/*
 * Shows the tools of one or more tables as an editable grid and carries edits back to them. The
 * model owns one row object per tool plus a blank last row, and a separate order vector maps
 * displayed items to rows, so sorting moves no row object. A click or key leads to EditCell, the
 * delegate calls back into CreateCellEditor, and the editor returns its text through
 * EndInPlaceEdit, which gives it to the row. CommitRow guards the step to another row, and a
 * refusal puts the user back. Rebuilding replaces the row objects, so pointers to them must be
 * fetched again.
 */
#include "tooltables/vxtooltablectrl.h"

#include "tooltables/vxtooltableops.h"

#include "foundation/stringcache.h"
#include "vx/controlid.h"
#include "vx/popupmenu.h"
#include "vx/ui.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxui/vxunitstext.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>

// ---- model ----

CVXToolTableModel::CVXToolTableModel(QObject* parent) : QAbstractTableModel(parent) {}

CVXToolTableModel::~CVXToolTableModel() = default;

int CVXToolTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CVXToolTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

// Translates a displayed item into its row object: with m_order {2, 0, 1}, item 0 shows m_rows[2].
// An item outside the range gives null, which callers use as their test for no row.
CVXBaseToolNode* CVXToolTableModel::Row(int item) const
{
    return item >= 0 && item < int(m_order.size()) ? m_rows[size_t(m_order[size_t(item)])].get() : nullptr;
}

int CVXToolTableModel::ItemOf(const CVXTool* tool) const
{
    // The test for a null tool matters because the blank row's tool is null too and would
    // otherwise match.
    for (size_t i = 0; i < m_order.size(); ++i)
        if (tool && m_rows[size_t(m_order[i])]->GetTool() == tool)
            return int(i);
    return -1;
}

QVariant CVXToolTableModel::data(const QModelIndex& index, int role) const
{
    const CVXBaseToolNode* row = Row(index.row());
    if (!row)
        return {};
    if (role == Qt::DisplayRole)
        return index.column() < row->GetColumnCount() ? row->GetCellText(index.column()) : QString();
    if (role == Qt::DecorationRole && index.column() == CVXBaseToolNode::kMarkColumn)
        return Image(row->GetImageIndex());
    return {};
}

QVariant CVXToolTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Captions come from the first row object; when DropBlankRow has emptied the table, the blank
    // row it kept supplies them.
    const CVXBaseToolNode* first = m_rows.empty() ? m_captionRow.get() : m_rows.front().get();
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !first)
        return {};
    return first->GetColumnHeader(section).left(255);
}

Qt::ItemFlags CVXToolTableModel::flags(const QModelIndex& index) const
{
    const CVXBaseToolNode* row = Row(index.row());
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The blank row's cells are editable too: editing one adds a tool first.
    if (row->GetCellKind(index.column()) != TOOLCELL_READONLY)
        f |= Qt::ItemIsEditable;
    return f;
}

// Takes ownership of the rows and shows them in the order given, so an earlier sort is lost. The
// kept caption row goes too, as the new rows bring their own captions.
void CVXToolTableModel::Reset(Rows rows, int columns)
{
    beginResetModel();
    m_captionRow.reset();
    m_rows = std::move(rows);
    m_columns = columns;
    m_order.resize(m_rows.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = int(i);
    endResetModel();
}

void CVXToolTableModel::ResetOrder()
{
    beginResetModel();
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = int(i);
    endResetModel();
}

void CVXToolTableModel::DropBlankRow()
{
    if (!HasBlankRow())
        return;
    // The blank row is the last in m_rows but is looked up in m_order for its displayed place.
    // Having the highest row number, it can be removed without renumbering the other entries.
    const auto shown = std::find(m_order.begin(), m_order.end(), int(m_rows.size()) - 1);
    const int item = int(shown - m_order.begin());
    beginRemoveRows({}, item, item);
    // Kept rather than destroyed, so that headerData still has captions when no tool is left.
    m_captionRow = std::move(m_rows.back());
    m_rows.pop_back();
    m_order.erase(shown);
    endRemoveRows();
}

void CVXToolTableModel::Sort()
{
    if (m_rows.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> before = m_order;
    const int blank = HasBlankRow() ? int(m_rows.size()) - 1 : -1;
    // Each row keeps the keys it compares by for the length of this sort.
    for (auto& row : m_rows)
        row->BeginSort();
    // The blank row sorts after every tool whatever the column. Two equal rows keep their previous
    // order, so sorting by one column and then another leaves the first as the order within ties.
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        if (a == blank || b == blank)
            return b == blank && a != blank;
        return m_rows[size_t(a)]->IsLess(*m_rows[size_t(b)]);
    });
    for (auto& row : m_rows)
        row->EndSort();
    // Persistent indexes must follow their rows, or the current cell would point at another tool.
    // itemOf inverts m_order: when {0, 1, 2} becomes {2, 0, 1}, itemOf is {1, 2, 0}, and an index
    // on item 2 goes through row 2 to item 0.
    std::vector<int> itemOf(m_rows.size());
    for (size_t item = 0; item < m_order.size(); ++item)
        itemOf[size_t(m_order[item])] = int(item);
    for (const QModelIndex& old : persistentIndexList())
        changePersistentIndex(old, index(itemOf[size_t(before[size_t(old.row())])], old.column()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CVXToolTableModel::RowChanged(int item)
{
    if (item >= 0 && item < rowCount() && m_columns > 0)
        emit dataChanged(index(item, 0), index(item, m_columns - 1));
}

QIcon CVXToolTableModel::Image(int index) const
{
    if (index < 0 || index >= TOOLIMAGE_COUNT)
        return {};
    QIcon& icon = m_images[size_t(index)];
    if (icon.isNull())
        icon = QIcon(QStringLiteral(":/lumora/rowimages/%1.png").arg(kVXToolRowImageResources[index]));
    return icon;
}

// ---- delegate ----

namespace {

// Picks the editor by the cell's kind; the editors take their own keys and hand their values to
// the grid themselves.
class CVXToolTableDelegate : public QStyledItemDelegate {
public:
    explicit CVXToolTableDelegate(CVXToolTableCtrl* ctrl) : QStyledItemDelegate(ctrl), m_ctrl(ctrl) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return m_ctrl->CreateCellEditor(parent, index);
    }
    // Both transfers are left empty: CreateCellEditor fills the editor, and its value comes back
    // through EndInPlaceEdit, not through the model.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }
    // The cells are plain text, and the row's image in the first column: drawn here directly,
    // which is several times faster than the style's item drawing on a page of a large table.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        QRect text = option.rect.adjusted(3, 0, -3, 0);
        if (index.column() == CVXBaseToolNode::kMarkColumn) {
            const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
            // For a cell starting at x = 0 and 24 high, the image covers x 3 to 18 and starts 4
            // below the top; the text then begins at 22.
            const QRect image(text.left(), text.top() + (text.height() - 16) / 2, 16, 16);
            icon.paint(painter, image, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
            text.setLeft(image.right() + 4);
        }
        const QString cell = index.data(Qt::DisplayRole).toString();
        if (cell.isEmpty() || text.width() <= 0)
            return;
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QString shown = option.fontMetrics.horizontalAdvance(cell) > text.width()
                                  ? option.fontMetrics.elidedText(cell, Qt::ElideRight, text.width())
                                  : cell;
        painter->drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }

protected:
    // Goes past QStyledItemDelegate's filter, which would commit or close the editor on Tab,
    // Enter, Escape or loss of focus and so compete with the editor's own handling.
    bool eventFilter(QObject* object, QEvent* event) override { return QObject::eventFilter(object, event); }

private:
    CVXToolTableCtrl* m_ctrl;
};

} // namespace

// ---- control ----

CVXToolTableCtrl::CVXToolTableCtrl(QWidget* parent)
    : QTableView(parent), m_model(new CVXToolTableModel(this)), m_header(new CVXQueryHeaderCtrl(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new CVXToolTableDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // With no triggers set, Qt opens no editor by itself; EditCell forces one with
    // AllEditTriggers, so opening stays under the grid's control.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    // EnsureColumnVisible computes scroll bar values in pixels and depends on this mode.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setHighlightSections(false);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    // Connected after setModel, because setModel installs the selection model that emits this
    // signal.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ReportSelection(); });
    // Scrolling takes the focus, so an open editor hands its value over and closes.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] {
            if (m_editor)
                setFocus(Qt::OtherFocusReason);
        });
}

CVXToolTableCtrl::~CVXToolTableCtrl()
{
    // Qt deletes child widgets after this body has run, so an open editor is detached from the
    // grid first.
    if (auto* editor = dynamic_cast<vx::InPlaceEditor*>(m_editor.data()))
        editor->Detach();
    SaveColumnWidths();
}

void CVXToolTableCtrl::SaveColumnWidths() const
{
    const auto& rows = m_model->AllRows();
    if (rows.empty())
        return;
    for (int c = 0; c < m_columnCount; ++c)
        rows.front()->SaveColumnWidth(c, columnWidth(c));
}

int CVXToolTableCtrl::GetItemCount() const
{
    return m_model->rowCount();
}

QList<int> CVXToolTableCtrl::GetSelectedItems() const
{
    QList<int> items;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        items << index.row();
    std::sort(items.begin(), items.end());
    return items;
}

int CVXToolTableCtrl::GetSelectedItem() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

CVXToolTableModel::Rows CVXToolTableCtrl::MakeRows() const
{
    // Tables follow in list order and tools in index order; a tool without a node is skipped. The
    // blank row comes from the first table and must stay last, as sorting, the row menu and the
    // text listing all find it by position.
    CVXToolTableModel::Rows rows;
    for (CVXToolList* list : m_lists)
        for (int i = 0; i < list->GetNTools(); ++i)
            if (auto row = CreateNodeForTool(list->GetToolAt(i), m_unitsFromToolList))
                rows.push_back(std::move(row));
    if (auto blank = CreateBlankNode(m_toolList))
        rows.push_back(std::move(blank));
    return rows;
}

void CVXToolTableCtrl::SetToolList(CVXToolList* list)
{
    Fill(list ? QList<CVXToolList*>{list} : QList<CVXToolList*>{}, true);
}

void CVXToolTableCtrl::SetToolLists(const QList<CVXToolList*>& lists)
{
    if (!lists.isEmpty())
        Fill(lists, false);
}

void CVXToolTableCtrl::Fill(const QList<CVXToolList*>& lists, bool unitsFromToolList)
{
    CloseEditorQuietly();
    // Widths of the grid being replaced are kept first, as its window would on closing.
    SaveColumnWidths();
    m_lists = lists;
    m_toolList = lists.isEmpty() ? nullptr : lists.front();
    m_unitsFromToolList = unitsFromToolList;
    CVXToolTableModel::Rows rows;
    if (m_toolList)
        rows = MakeRows();
    // -1 means that no row could be made; the model then gets 0 columns and the width step is
    // skipped.
    m_columnCount = rows.empty() ? -1 : rows.front()->GetFixedColumnCount();
    m_model->Reset(std::move(rows), std::max(m_columnCount, 0));
    if (m_columnCount < 0)
        return;
    // Unsaved widths are the captions' widths: never measured over the rows.
    const CVXBaseToolNode* first = m_model->AllRows().front().get();
    for (int c = 0; c < m_columnCount; ++c) {
        // A negative result means no width was saved. Zero is a real width: it hides the column,
        // and MoveEditCell steps over it.
        const int saved = first->LoadColumnWidth(c);
        setColumnWidth(c, saved >= 0 ? saved : m_header->sectionSizeHint(c));
    }
}

// A rebuild destroys the row objects, so a pointer from GetRow is dead after it. Either way the
// grid returns to table order; column count and widths are left alone.
void CVXToolTableCtrl::RefreshRows(bool rebuild)
{
    CloseEditorQuietly();
    if (rebuild && m_toolList)
        m_model->Reset(MakeRows(), std::max(m_columnCount, 0));
    else
        m_model->ResetOrder();
    viewport()->update();
}

void CVXToolTableCtrl::RefreshRowsFromLists(const QList<CVXToolList*>& lists, bool rebuild)
{
    if (lists.isEmpty())
        return;
    m_lists = lists;
    m_toolList = lists.front();
    m_unitsFromToolList = false;
    RefreshRows(rebuild);
}

void CVXToolTableCtrl::WarnTable(const CVXToolList* list, const QString& text) const
{
    const CVXJob* job = list ? list->GetJob() : nullptr;
    if (job)
        job->Warn(text, nullptr, 2, 0);
    else
        CVXObject().Warn(text, nullptr, 2, 0);
}

CVXTool* CVXToolTableCtrl::AppendTool(CVXToolList* list)
{
    QString error;
    if (!list || !VXGetToolTableOps().AddNewTool(list, error)) {
        WarnTable(list, error);
        return nullptr;
    }
    // The operation is taken to add at the end of the table. The grid does not show the tool yet;
    // callers refresh it when they are ready.
    return list->GetToolAt(list->GetNTools() - 1);
}

// Closes the editor without reading its text. Callers that want the value kept move the focus to
// the grid first, as OnColumnClick does.
void CVXToolTableCtrl::CloseEditorQuietly()
{
    if (!m_editor)
        return;
    QWidget* editor = m_editor;
    if (auto* core = dynamic_cast<vx::InPlaceEditor*>(editor))
        core->Detach();
    // Cleared before closeEditor, which can move the focus and so lead back here; the second call
    // then finds no editor and returns.
    m_editor = nullptr;
    m_editorIndex = QPersistentModelIndex();
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CVXToolTableCtrl::SelectItem(int item)
{
    if (item < 0 || item >= GetItemCount())
        return;
    // Into view vertically only: the columns stay where they are.
    const int x = horizontalScrollBar()->value();
    scrollTo(m_model->index(item, 0), QAbstractItemView::EnsureVisible);
    horizontalScrollBar()->setValue(x);
    selectionModel()->setCurrentIndex(m_model->index(item, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Opens an editor on a cell and makes it the place the arrow keys start from; m_editRow and
// m_editColumn are kept even when the cell turns out to be read-only. Callers commit the row being
// left, as this method does not.
void CVXToolTableCtrl::EditCell(int item, int column)
{
    CloseEditorQuietly();
    m_editRow = item;
    m_editColumn = column;
    m_editing = true;
    CVXBaseToolNode* row = GetRow(item);
    if (!row) {
        m_editing = false;
        return;
    }
    if (!row->GetTool() && m_toolList) {
        // The blank row becomes a tool of the table; a new blank row follows.
        AppendTool(m_toolList);
        // The rebuild frees the blank row object, so row is fetched again. In a grid of one table
        // with three tools the blank row is item 3; afterwards item 3 is the new tool and the
        // blank row is item 4.
        RefreshRows(true);
        row = GetRow(item);
    }
    if (column > row->GetColumnCount() - 1)
        column = CVXBaseToolNode::kMarkColumn;
    m_editColumn = column;
    SelectItem(item);
    EnsureColumnVisible(column);
    const QModelIndex index = m_model->index(item, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (row->GetCellKind(column) == TOOLCELL_READONLY || !edit(index, QAbstractItemView::AllEditTriggers, nullptr))
        m_editing = false;
    viewport()->update(visualRect(index));
}

// Called by the delegate while edit runs. Null, for a missing row or a cell kind without an
// editor, makes edit fail, and EditCell then ends the editing state.
QWidget* CVXToolTableCtrl::CreateCellEditor(QWidget* parent, const QModelIndex& index)
{
    const int item = index.row(), column = index.column();
    CVXBaseToolNode* row = GetRow(item);
    if (!row)
        return nullptr;
    const QString cell = row->GetCellText(column);
    QWidget* editor = nullptr;
    const auto combo = [&](int id, const QStringList& entries, int selected) {
        auto* c = new vx::InPlaceCombo(parent, this);
        vx::SetControlId(c, id);
        c->SetChoices(entries);
        c->Begin(item, column, selected);
        return c;
    };
    switch (row->GetCellKind(column)) {
    case TOOLCELL_TYPE:
        editor = combo(IDC_TOOLTABLE_TYPECOMBO, row->GetTypeNames(), row->GetTypeIndex());
        break;
    case TOOLCELL_BOOL:
        editor = combo(IDC_TOOLTABLE_BOOLCOMBO, row->GetBoolChoices(), row->GetBoolValue(column));
        break;
    case TOOLCELL_CHOICE: {
        const QStringList entries = row->GetChoices(column);
        int selected = -1;
        // Finds the first entry that begins with the cell's text, ignoring case: a cell "sq" among
        // Round and Square gives 1. No match leaves -1.
        for (int i = 0; i < entries.size() && selected < 0; ++i)
            if (entries[i].startsWith(cell, Qt::CaseInsensitive))
                selected = i;
        editor = combo(IDC_TOOLTABLE_CHOICECOMBO, entries, selected);
        break;
    }
    case TOOLCELL_TEXT:
    case TOOLCELL_INTEGER:
    case TOOLCELL_LENGTH: {
        auto* e = new vx::InPlaceEdit(parent, this);
        vx::SetControlId(e, IDC_TOOLTABLE_EDIT);
        // A length is edited as the plain number, without trailing zeros.
        const QString text = row->GetCellKind(column) == TOOLCELL_LENGTH
                                 ? FormatVXUserDistRemoveTrailingZeros(CVXBaseToolNode::TextToDouble(cell),
                                                                       row->GetDisplayUnits())
                                 : cell;
        e->Begin(item, column, text);
        editor = e;
        break;
    }
    default:
        return nullptr;
    }
    m_editor = editor;
    // A persistent index follows the cell through a sort, so the value still reaches the right
    // tool.
    m_editorIndex = index;
    return editor;
}

// Takes the editor's value; null text means the edit was given up. False tells the editor that the
// row refused the text, and m_editing stays set.
bool CVXToolTableCtrl::EndInPlaceEdit(QWidget* editor, int row, int column, const QString* text)
{
    // The editor's cell as it is shown now.
    const int item = editor == m_editor && m_editorIndex.isValid() ? m_editorIndex.row() : row;
    m_editing = false;
    // Escape hands over nothing, and an empty text keeps the cell's value.
    if (!text || text->isEmpty())
        return true;
    CVXBaseToolNode* node = GetRow(item);
    if (!node)
        return true;
    const bool accepted = node->SetCellText(column, *text);
    if (!accepted)
        m_editing = true;
    m_model->RowChanged(item);
    return accepted;
}

void CVXToolTableCtrl::CloseInPlaceEditor(QWidget* editor)
{
    // An editor that has already been replaced must not close the current one.
    if (editor != m_editor)
        return;
    m_editor = nullptr;
    m_editorIndex = QPersistentModelIndex();
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool CVXToolTableCtrl::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg != vx::WM_INPLACE_MOVE)
        return vx::CommandTarget::OnMessage(message, result);
    MoveEditCell(message.wParam);
    result = 0;
    return true;
}

bool CVXToolTableCtrl::CommitRow(int item)
{
    CVXBaseToolNode* row = GetRow(item);
    // An item without a row counts as committed, so a stale or unset m_editRow does not hold the
    // user back.
    return !row || row->CommitChanges();
}

void CVXToolTableCtrl::ReturnToRow(int item)
{
    const CVXBaseToolNode* row = GetRow(item);
    EditCell(item, row ? row->ClampColumn(0) : 0);
}

// Moves the edit position by an arrow key. Left and right run through the cells as one line across
// rows and step over columns of width 0; up and down keep the column where the row has it. The row
// is committed before it is left, and on a refusal the position stays in that row.
void CVXToolTableCtrl::MoveEditCell(uintptr_t key)
{
    const int n = GetItemCount();
    const CVXBaseToolNode* row = GetRow(m_editRow);
    if (!row)
        return;
    const auto hidden = [this](int column) { return column >= 0 && column < m_columnCount && columnWidth(column) == 0; };
    const auto lastColumn = [this](int item) { return std::max(GetRow(item)->GetColumnCount() - 1, 0); };
    bool refused = false;
    switch (key) {
    case vx::VK_LEFT: {
        bool moved = true;
        while (moved && !refused) {
            moved = false;
            row = GetRow(m_editRow);
            if (m_editColumn > row->GetFirstDataColumn()) {
                --m_editColumn;
                moved = true;
            } else if (m_editRow > 0) {
                // Committed while m_editRow still names it; the walk then goes on from the last
                // cell of the row above.
                if (CommitRow(m_editRow)) {
                    --m_editRow;
                    m_editColumn = lastColumn(m_editRow);
                    moved = true;
                } else {
                    refused = true;
                }
            }
            if (m_editColumn == GetRow(m_editRow)->GetFirstDataColumn())
                EnsureColumnVisible(0);
            // A visible cell ends the walk. So does the start of the grid, where moved stays
            // false; without that the loop would spin on a hidden column.
            if (!hidden(m_editColumn))
                break;
        }
        break;
    }
    case vx::VK_RIGHT: {
        bool moved = true;
        while (moved && !refused) {
            moved = false;
            row = GetRow(m_editRow);
            if (m_editColumn < row->GetColumnCount() - 1) {
                ++m_editColumn;
                moved = true;
            } else if (m_editRow < n - 1) {
                // Past the last cell of the last tool lies the blank row, whose editing adds a tool.
                if (CommitRow(m_editRow)) {
                    ++m_editRow;
                    m_editColumn = GetRow(m_editRow)->ClampColumn(0);
                    EnsureColumnVisible(0);
                    moved = true;
                } else {
                    refused = true;
                }
            }
            if (!hidden(m_editColumn))
                break;
        }
        break;
    }
    case vx::VK_UP:
    case vx::VK_DOWN:
        if (!CommitRow(m_editRow)) {
            refused = true;
            break;
        }
        // Down never enters the blank row.
        if (key == vx::VK_UP ? m_editRow > 0 : m_editRow < n - 2)
            m_editRow += key == vx::VK_UP ? -1 : 1;
        // Rows differ in length: from column 7 into a row of five cells, the position becomes
        // column 4.
        m_editColumn = std::min(m_editColumn, lastColumn(m_editRow));
        break;
    default:
        break;
    }
    if (refused)
        ReturnToRow(m_editRow);
    else
        EditCell(m_editRow, m_editColumn);
}

void CVXToolTableCtrl::EnsureColumnVisible(int column)
{
    if (column < 0 || column >= m_columnCount)
        return;
    QScrollBar* bar = horizontalScrollBar();
    const int p = bar->value();
    // Positions are taken in content pixels. With the view at 100 and 400 wide, a column at 500
    // that is 80 wide ends at 580, past 500, so the bar goes to 180. A column left of the view, or
    // wider than it, is aligned by its left edge.
    const int left = columnViewportPosition(column) + p;
    const int width = columnWidth(column);
    const int client = viewport()->width();
    if (width <= client && left >= p) {
        if (left + width > p + client)
            bar->setValue(left + width - client);
    } else {
        bar->setValue(left);
    }
}

void CVXToolTableCtrl::ReportSelection()
{
    const CVXBaseToolNode* row = GetRow(GetSelectedItem());
    if (!row)
        return;
    // Kept in a member because the parent receives its address in the message.
    m_captions = row->GetDimensionCaptions();
    if (parentWidget())
        vx::SendMessage(parentWidget(), WM_TOOLTABLE_SELCHANGED, 0, intptr_t(&m_captions));
}

void CVXToolTableCtrl::OnColumnClick(int column)
{
    // An open editor hands its value over first.
    setFocus(Qt::OtherFocusReason);
    CloseEditorQuietly();
    bool descending = false;
    // With two or more rows the click changes the sort, and the answer is the new direction. A
    // lone row has nothing to sort, so the arrow just repeats the direction in the history, or
    // ascending if the column is not there.
    if (GetItemCount() > 1) {
        descending = m_model->AllRows().front()->SetSortColumn(column);
    } else if (!m_model->AllRows().empty()) {
        for (const SortHistoryEntry& entry : m_model->AllRows().front()->History())
            if (entry.column == column)
                descending = entry.descending;
    }
    vx::SendMessage(m_header, WM_SETSORTARROW, descending ? 1 : 0, column);
    m_model->Sort();
    if (currentIndex().isValid())
        SelectItem(currentIndex().row());
}

// True when nothing stands in the way of going on, including when no row is selected. On false the
// user is back in the refused row, and the caller must not go on.
bool CVXToolTableCtrl::CommitSelectedTool()
{
    const int item = GetSelectedItem();
    if (!m_toolList || m_toolList->IsEmpty() || item < 0)
        return true;
    if (CommitRow(item))
        return true;
    setFocus(Qt::OtherFocusReason);
    ReturnToRow(item);
    return false;
}

void CVXToolTableCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        // A right press is swallowed, as the row menu selects its row itself; the middle button
        // and left clicks beside the rows keep Qt's behaviour.
        if (event->button() != Qt::RightButton)
            QTableView::mousePressEvent(event);
        return;
    }
    // Leaving a row commits it; a refusal brings the user back to it.
    if (index.row() == m_editRow || CommitRow(m_editRow))
        EditCell(index.row(), index.column());
    else
        ReturnToRow(m_editRow);
}

void CVXToolTableCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // No drag selection: a press chooses the cell.
    if (event->buttons() == Qt::NoButton)
        QTableView::mouseMoveEvent(event);
}

void CVXToolTableCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!CommitRow(m_editRow)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Space: {
        const CVXBaseToolNode* row = GetRow(GetSelectedItem());
        if (row && !m_editor) {
            EditCell(GetSelectedItem(), row->GetFirstDataColumn());
            event->accept();
            return;
        }
        break;
    }
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void CVXToolTableCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    OnContextMenu(event->globalPos());
    event->accept();
}

// ---- the row menu ----

void CVXToolTableCtrl::OnContextMenu(QPoint globalPos)
{
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(globalPos));
    m_editing = false;
    const int item = index.isValid() ? index.row() : -1;
    // The blank row, and the space below the rows, have no menu.
    if (item < 0 || item >= GetItemCount() - 1)
        return;
    CloseEditorQuietly();
    setFocus(Qt::OtherFocusReason);
    SelectItem(item);
    vx::PopupMenu menu;
    if (!menu.Load(IDR_TOOLTABLE_MENU))
        return;
    if (QAction* loadCustom = menu.Item(ID_TOOLTABLE_LOADCUSTOM))
        loadCustom->setEnabled(GetRow(item)->CanLoadCustom());
    switch (uint32_t(vx::GetUi().TrackPopup(menu, globalPos))) {
    case ID_TOOLTABLE_SCALE:
        ScaleTool(item);
        break;
    case ID_TOOLTABLE_DELETE:
        DeleteTool(item);
        break;
    case ID_TOOLTABLE_COPY:
        CopyTool(item);
        break;
    case ID_TOOLTABLE_LOADCUSTOM:
        if (GetRow(item)->CanLoadCustom())
            LoadCustom(item);
        break;
    case ID_TOOLTABLE_CANCEL:
        SelectItem(item);
        break;
    default:
        break;
    }
}

void CVXToolTableCtrl::ScaleTool(int item)
{
    CVXTool* tool = GetRow(item) ? GetRow(item)->GetTool() : nullptr;
    if (!tool)
        return;
    QString error;
    if (!VXGetToolTableOps().ScaleOneTool(tool, error))
        WarnTable(tool->GetToolList(), error);
    RefreshRows(true);
    SelectItem(item);
}

void CVXToolTableCtrl::DeleteTool(int item)
{
    CVXTool* tool = GetRow(item) ? GetRow(item)->GetTool() : nullptr;
    if (!tool)
        return;
    // Fetched now, because the tool may be gone after RemoveTool.
    CVXToolList* list = tool->GetToolList();
    QString error;
    if (!VXGetToolTableOps().RemoveTool(tool, error))
        WarnTable(list, error);
    RefreshRows(true);
    // The last item is the blank row and is not selected. Deleting item 2 of three tools leaves
    // two tools and the blank row at item 2, so item 1 is selected.
    if (item < GetItemCount() - 1)
        SelectItem(item);
    else if (item > 0)
        SelectItem(item - 1);
}

void CVXToolTableCtrl::CopyTool(int item)
{
    CVXBaseToolNode* source = GetRow(item);
    CVXTool* tool = source ? source->GetTool() : nullptr;
    if (!tool)
        return;
    // Pending changes go into the tool first; the rebuild below would replace the row that holds
    // them.
    if (!source->CommitChanges()) {
        ReturnToRow(item);
        return;
    }
    CVXToolList* list = tool->GetToolList();
    CVXTool* added = AppendTool(list);
    if (!added)
        return;
    // The rebuilt grid shows the tables' order; both rows are found by their tools.
    RefreshRows(true);
    CVXBaseToolNode* copied = GetRow(m_model->ItemOf(tool));
    CVXBaseToolNode* copy = GetRow(m_model->ItemOf(added));
    if (!copied || !copy)
        return;
    // Column by column, so that the shape is set before the dimensions it has; tool codes stay
    // as the table gave them.
    for (int c = 0; c < copied->GetColumnCount(); ++c) {
        QString text;
        // SetCellText takes the position of the entry for list cells and text for the rest, hence
        // the conversion by kind.
        switch (copied->GetCellKind(c)) {
        case TOOLCELL_TYPE:
            text = QString::number(copied->GetTypeIndex());
            break;
        case TOOLCELL_BOOL:
            text = QString::number(copied->GetBoolValue(c));
            break;
        case TOOLCELL_CHOICE: {
            const QStringList entries = copied->GetChoices(c);
            const QString cell = copied->GetCellText(c);
            int position = -1;
            for (int i = 0; i < entries.size() && position < 0; ++i)
                if (entries[i].startsWith(cell, Qt::CaseInsensitive))
                    position = i;
            text = QString::number(position);
            break;
        }
        case TOOLCELL_INTEGER:
            continue;
        default:
            text = copied->GetCellText(c);
            break;
        }
        copy->SetCellText(c, text);
    }
    copy->CommitChanges();
    RefreshRows(true);
    SelectItem(m_model->ItemOf(added));
}

void CVXToolTableCtrl::LoadCustom(int item)
{
    CVXBaseToolNode* row = GetRow(item);
    CVXTool* tool = row ? row->GetTool() : nullptr;
    if (!tool)
        return;
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::OpenMany;
    request.filters = {QStringLiteral("Custom Aperture Files (*.CAP)")};
    request.defaultSuffix = QStringLiteral("CAP");
    request.mustExist = true;
    const vx::FileDialogResult chosen = vx::GetUi().FileDialog(request);
    if (!chosen.accepted || chosen.paths.isEmpty())
        return;
    CVXToolList* list = tool->GetToolList();
    CVXTool* last = tool;
    for (int i = 0; i < chosen.paths.size(); ++i) {
        // The first file goes to the clicked tool and each further one to a new tool: three files
        // add two tools. A failed addition ends the loop with the earlier files kept.
        CVXTool* target = i == 0 ? tool : AppendTool(list);
        if (!target)
            break;
        // The row pointer stays valid because the grid is not rebuilt until the loop is over.
        row->SetName(target, chosen.paths[i]);
        last = target;
    }
    RefreshRows(true);
    SelectItem(chosen.paths.size() > 1 ? m_model->ItemOf(last) : item);
}

// ---- text listing ----

bool CVXToolTableCtrl::WriteTextListing(const QString& path, const QString& heading)
{
    QByteArray text;
    const auto add = [&text](QString lines) {
        // Existing CR LF pairs are reduced to LF first; without this the next step would turn them
        // into CR CR LF. The result is Latin-1, so characters beyond it are lost.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        text += lines.toLatin1();
    };
    if (!heading.isEmpty())
        add(heading + QStringLiteral("\n\n"));
    const auto& rows = m_model->AllRows();
    if (!rows.empty())
        add(rows.front()->GetHeaderLine() + QStringLiteral("\n"));
    // The last row is the blank one and is left out. Writing i + 1 rather than size() - 1 keeps an
    // empty grid from wrapping around to a huge unsigned limit. Rows are listed in table order,
    // not as sorted.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
        add(rows[i]->GetRowLine());

    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        MessageBoxText(file.errorString());
        return false;
    }
    return true;
}
