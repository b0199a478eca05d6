/*
 * Runs a query pane: a table of rows, each standing for a drawn object or a step-and-repeat copy,
 * next to a property page for the chosen row. Rows are appended first and Create then builds the
 * controls; after that, clicks, messages and filtered keys lead to a small set of handlers. m_rows
 * holds the displayed order and m_gathered the order of arrival, while m_chosen is the row whose
 * page is shown. Moving to another row first applies the page, and a refusal keeps the old row.
 * Sorting and column settings go through the front row, which answers for the whole pane.
 */
#include "query/querypane.h"

#include "query/querycsv.h"

#include "document/docshell.h"
#include "foundation/stringcache.h"
#include "vx/document.h"
#include "vx/privatemessages.h"
#include "vx/propertysheet.h"
#include "vx/ui.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxdrawref.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSaveFile>

#include <algorithm>
#include <numeric>
#include <typeinfo>
#include <utility>

namespace {

// Widths outside this range (a damaged profile) give the header's width.
constexpr int kMaxColumnWidth = 4096;

// Selects all text of the control the focus went back to.
void SelectAllText(QWidget* w)
{
    // The cast gives null for a control that is not a line edit, so a table or button that regains
    // the focus is left as it is.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
}

// The keys of one column for every row, as numbers that order as the column compares: texts
// become ranks, texts that compare equal share one.
void ColumnKeys(const std::vector<CVXQuerySortNode*>& rows, int column, std::vector<int64_t>& out)
{
    // The first pass gives each distinct text or layer an id in order of appearance; the second
    // sorts the distinct values and replaces ids by ranks. The texts "b", "A", "a", "b" get the
    // ids 0, 1, 2, 0. Sorted without case they stand as "A", "a", "b", so the ranks are 0, 0, 2
    // and out ends as 2, 0, 0, 2.
    const size_t n = rows.size();
    out.resize(n);
    QHash<QString, int> textIds;
    std::vector<QString> texts;
    std::vector<const CVXDataLayer*> layers;
    VXQueryKey::Kind textKind = VXQueryKey::Number;
    const CVXDataLayer* lastLayer = nullptr;
    // Negative until the first look-up, so that a first row with a null layer, which equals the
    // initial lastLayer, is still entered in layers.
    int64_t lastLayerId = -1;
    for (size_t i = 0; i < n; ++i) {
        VXQueryKey key = rows[i]->GetSortKey(column);
        switch (key.kind) {
        case VXQueryKey::Number:
            out[i] = key.number;
            break;
        case VXQueryKey::LayerText:
            // Rows come grouped by layer: one look-up per run.
            if (key.layer != lastLayer || lastLayerId < 0) {
                // A new run may name a layer met earlier, hence the search. When there is none,
                // the distance equals the old size, which is the index the push below gives the
                // layer.
                auto found = std::find(layers.begin(), layers.end(), key.layer);
                lastLayerId = found - layers.begin();
                if (found == layers.end())
                    layers.push_back(key.layer);
                lastLayer = key.layer;
            }
            out[i] = lastLayerId;
            textKind = VXQueryKey::LayerText;
            break;
        case VXQueryKey::Text:
        case VXQueryKey::RefDes: {
            textKind = key.kind;
            const auto found = textIds.constFind(key.text);
            if (found != textIds.constEnd()) {
                out[i] = found.value();
            } else {
                out[i] = int64_t(texts.size());
                // The map takes its copy before the text is moved away, and both use the size
                // before the push as the id.
                textIds.insert(key.text, int(texts.size()));
                texts.push_back(std::move(key.text));
            }
            break;
        }
        }
    }
    // Numbers already order as the column compares, so they need no ranks.
    if (textKind == VXQueryKey::Number)
        return;
    // Ranks of the distinct values.
    std::vector<VXQueryKey> distinct;
    if (textKind == VXQueryKey::LayerText) {
        for (const CVXDataLayer* layer : layers) {
            VXQueryKey k;
            k.kind = VXQueryKey::LayerText;
            k.layer = layer;
            distinct.push_back(std::move(k));
        }
    } else {
        for (QString& text : texts) {
            VXQueryKey k;
            k.kind = textKind;
            k.text = std::move(text);
            distinct.push_back(std::move(k));
        }
    }
    // order lists the distinct values from lowest to highest, and rank is its inverse: the place
    // of each value.
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return VXCompareQueryKeys(distinct[size_t(a)], distinct[size_t(b)]) < 0; });
    std::vector<int64_t> rank(distinct.size());
    for (size_t k = 0; k < order.size(); ++k) {
        // Values that compare equal, such as two layers with the same short text, take the rank of
        // the first of them, so that the next sorted column can decide between their rows. The
        // gaps this leaves do no harm, as only the order of ranks counts.
        const bool same = k > 0 && VXCompareQueryKeys(distinct[size_t(order[k - 1])], distinct[size_t(order[k])]) == 0;
        rank[size_t(order[k])] = same ? rank[size_t(order[k - 1])] : int64_t(k);
    }
    for (int64_t& v : out)
        v = rank[size_t(v)];
}

} // namespace

// ---- CVXQueryListCtrl ------------------------------------------------------------------------

CVXQueryListCtrl::CVXQueryListCtrl(QWidget* parent) : QTableView(parent), m_header(new CVXQueryHeaderCtrl(this))
{
    setHorizontalHeader(m_header);
    m_header->setSectionsMovable(true);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(true);
    // One whole row at a time, because the pane shows the page of one chosen row.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(false);
    // Qt's own sorting would bypass the pane's history of sorted columns; a header click goes to
    // OnColumnClick instead.
    setSortingEnabled(false);
    // Rows of one height and no row header: a pane holds a million rows without laying them out.
    QHeaderView* rowsHeader = verticalHeader();
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowsHeader->setDefaultSectionSize(fontMetrics().height() + 4);
    rowsHeader->hide();
    // A dragged column moves the arrow back to column 1 ascending; the rows stay as they are.
    connect(m_header, &QHeaderView::sectionMoved, this,
            [this] { vx::SendMessage(m_header, WM_SETSORTARROW, 0, 1); });
}

// Gives the smallest selected row number, or -1 when nothing is selected or the view has no model
// yet and so no selection model.
int CVXQueryListCtrl::GetSelectedIndex() const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return -1;
    const QModelIndexList rows = selection->selectedRows();
    int first = -1;
    for (const QModelIndex& index : rows)
        first = first < 0 ? index.row() : std::min(first, index.row());
    return first;
}

// Hands the sort arrow message on to the header and returns the header's answer, so the pane can
// address the list alone.
bool CVXQueryListCtrl::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg != WM_SETSORTARROW)
        return vx::CommandTarget::OnMessage(message, result);
    result = vx::SendMessage(m_header, message.msg, message.wParam, message.lParam);
    return true;
}

// ---- VXQueryRowModel -------------------------------------------------------------------------

VXQueryRowModel::VXQueryRowModel(CVXQueryPaneBase* pane) : QAbstractTableModel(pane), m_pane(pane) {}

int VXQueryRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_pane->GetRowCount();
}

// The first row speaks for the whole pane in columns and titles, so the rows of one pane must all
// have the same columns, and a pane without rows has none.
int VXQueryRowModel::columnCount(const QModelIndex& parent) const
{
    const CVXQuerySortNode* first = m_pane->GetRow(0);
    return parent.isValid() || !first ? 0 : first->GetColumnCount();
}

// Texts are made at each request and not kept here, so an edited object shows its new values as
// soon as AllChanged makes the view ask again.
QVariant VXQueryRowModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const CVXQuerySortNode* row = m_pane->GetRow(index.row());
    return row ? QVariant(row->GetCellText(index.column())) : QVariant();
}

QVariant VXQueryRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const CVXQuerySortNode* first = m_pane->GetRow(0);
    if (orientation != Qt::Horizontal || !first)
        return {};
    // Titles start at the left, as the header draws the sort column's title.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return role == Qt::DisplayRole ? QVariant(first->GetColumnTitle(section)) : QVariant();
}

// Says that the texts may differ while the number of rows stays the same. The check keeps an empty
// pane from building an index with row or column -1.
void VXQueryRowModel::AllChanged()
{
    const int rows = rowCount(), columns = columnCount();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::DisplayRole});
}

// Changes to the number of rows must run in here: the view then drops its indices to the old rows.
// A new order of the same rows needs AllChanged only.
void VXQueryRowModel::Reset(const std::function<void()>& change)
{
    beginResetModel();
    change();
    endResetModel();
}

// ---- CVXQueryPaneBase ------------------------------------------------------------------------

CVXQueryPaneBase::CVXQueryPaneBase() : QWidget(nullptr) {}

CVXQueryPaneBase::~CVXQueryPaneBase()
{
    // Removing a filter that is not installed does nothing, so this also suits a pane that was
    // never created or has been through Destroy.
    qApp->removeEventFilter(this);
    // The page leaves the sheet before the reference it reads goes.
    m_page.reset();
    m_pageRef.reset();
}

// The row's index is its place when gathered, and sorting does not change it. Both lists must hold
// the same rows, since SortRows refills m_rows from m_gathered.
void CVXQueryPaneBase::AppendRow(CVXQuerySortNode* row)
{
    row->SetIndex(int(m_rows.size()));
    m_rows.push_back(row);
    m_gathered.push_back(row);
}

// Later calls do nothing. The widths and the sort history are dealt with through the front row, so
// this must come before the lists are cleared; the rows themselves are not deleted here.
void CVXQueryPaneBase::Destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    qApp->removeEventFilter(this);
    if (!m_rows.empty()) {
        SaveColumnWidths();
        m_rows.front()->ClearSortHistory();
    }
    m_page.reset();
    m_pageRef.reset();
    // Inside a reset the view cannot ask for a row that is gone. Without a model, when Create
    // never ran, the plain clear below does the work.
    if (m_model)
        m_model->Reset([this] { m_rows.clear(); });
    m_rows.clear();
    m_gathered.clear();
}

// Searches from the end, so the last of several matching rows wins. A null reference and a failed
// search both give 0, which callers cannot tell from a match in the first row.
int CVXQueryPaneBase::FindRowByRef(const CVXDrawRef* ref) const
{
    if (!ref)
        return 0;
    for (int i = GetRowCount() - 1; i >= 0; --i) {
        const VXQueryObject* object = m_rows[size_t(i)]->GetObject();
        if (object && object->IsObjectOf(*ref))
            return i;
    }
    return 0;
}

// Compares by value, so an equal copy held elsewhere finds its row too. The fallback is row 0, as
// in FindRowByRef.
int CVXQueryPaneBase::FindRowByCopy(const CVXStepAndRepeatInfo* copy) const
{
    if (!copy)
        return 0;
    for (int i = GetRowCount() - 1; i >= 0; --i) {
        const CVXStepAndRepeatInfo* own = m_rows[size_t(i)]->GetCopy();
        if (own && *own == *copy)
            return i;
    }
    return 0;
}

// Only records the choice: neither the list's selection nor the page moves. Called before Create,
// it decides which row the pane opens with.
void CVXQueryPaneBase::SelectRowByRef(const CVXDrawRef* ref)
{
    m_chosen = FindRowByRef(ref);
}

void CVXQueryPaneBase::SelectRowByCopy(const CVXStepAndRepeatInfo* copy)
{
    m_chosen = FindRowByCopy(copy);
}

// atToEnd may be null; otherwise it is written even when no object is returned, and is true when
// the stored report is 0.
const VXQueryObject* CVXQueryPaneBase::GetChosenLineRef(bool* atToEnd) const
{
    if (atToEnd)
        *atToEnd = m_lastReport == 0;
    const CVXQuerySortNode* row = GetRow(m_chosen);
    return row && row->IsRefRow() ? row->GetObject() : nullptr;
}

bool CVXQueryPaneBase::Create(QWidget* parent)
{
    if (parent)
        setParent(parent);
    m_created = true;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new CVXQueryListCtrl(this);
    vx::SetControlId(m_list, IDC_QUERY_LIST);
    m_model = new VXQueryRowModel(this);
    m_list->setModel(m_model);
    layout->addWidget(m_list, 1);
    // setModel gives the list a new selection model, so this connection has to come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnCurrentRowChanged(current.row()); });
    connect(m_list->Header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    // The Ctrl keys of the page reach the list (see eventFilter).
    qApp->installEventFilter(this);
    if (m_rows.empty()) {
        // Nothing to show: no list and no sheet.
        m_list->hide();
        return true;
    }
    // A row chosen earlier may lie outside the list. The clamp needs at least one row, which the
    // check above ensures.
    m_chosen = std::clamp(m_chosen, 0, GetRowCount() - 1);
    ShowChosenObjectPage();
    ApplyColumnWidths();
    SelectChosen();
    OnRedraw();
    // ShowChosenObjectPage sends this message only while the pane is visible, and a pane under
    // construction commonly is not, so the first row's page gets it here.
    if (m_page)
        SendToPage(vx::WM_PAGE_GOTO_OBJECT, m_rows[size_t(m_chosen)]->GetLocationFlag() ? 1 : 0,
                   reinterpret_cast<intptr_t>(this));
    return true;
}

// Brings the sheet in line with m_page: no page hides it, the first page builds it, and later
// pages are added and made active. The pane keeps ownership of the page and passes a bare pointer.
void CVXQueryPaneBase::LayoutSheet()
{
    if (!m_page) {
        if (m_sheet)
            m_sheet->hide();
        return;
    }
    if (!m_sheet) {
        m_sheet = new vx::PropertySheet(QString(), this);
        m_sheet->AddPage(m_page.get());
        m_sheet->Create(this);
        // With stretch 0 against the list's 1, the list takes the spare width. The cast relies on
        // the layout being the one Create made.
        static_cast<QHBoxLayout*>(layout())->addWidget(m_sheet, 0);
    } else {
        m_sheet->AddPage(m_page.get());
        m_sheet->SetActivePage(m_page.get());
        m_sheet->show();
    }
}

// Gives 0 without a page and the page's own answer when it handles the message. An unhandled
// message gives 1, so ApplyPage counts a page that ignores WM_PAGE_APPLY as agreeing.
intptr_t CVXQueryPaneBase::SendToPage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!m_page)
        return 0;
    intptr_t result = 0;
    bool handled = false;
    vx::GuardedDispatch(false, [&] { handled = m_page->OnMessage({msg, wParam, lParam}, result); });
    return handled ? result : 1;
}

void CVXQueryPaneBase::ShowChosenObjectPage()
{
    CVXQuerySortNode* row = GetRow(m_chosen);
    if (!row)
        return;
    // A new page can take the focus or destroy the control that had it; the QPointer is null in
    // the latter case.
    QPointer<QWidget> focus = QApplication::focusWidget();
    std::unique_ptr<CVXDrawRef> ref = row->MakeRef();
    std::unique_ptr<vx::PropertyPage> page(ref ? VXDocumentShell().CreateObjectPropPage(ref.get())
                                               : VXDocumentShell().CreateStepAndRepeatPropPage(row->GetCopy()));
    auto* reusable = dynamic_cast<IVXDrawRefPage*>(m_page.get());
    // typeid asks for exactly the same class, which a dynamic_cast would not, as it also accepts
    // derived pages. A row without a reference takes the other branch and gets a new page.
    if (m_page && page && ref && reusable && typeid(*page) == typeid(*m_page)) {
        // The page of the same class shows the new object.
        page.reset();
        // The page must get the new reference before the next line destroys the old one.
        reusable->SetDrawRef(ref.get());
        m_pageRef = std::move(ref);
    } else {
        // Here the order is reversed: the old page is destroyed first, while the reference it
        // reads still exists.
        m_page = std::move(page);
        m_pageRef = std::move(ref);
        LayoutSheet();
    }
    // Suppressed redraw holds back the move of the view but not the message to the page below.
    if (isVisible() && !m_suppressRedraw)
        row->GoToLocation();
    if (isVisible() && m_page)
        SendToPage(vx::WM_PAGE_GOTO_OBJECT, row->GetLocationFlag() ? 1 : 0, reinterpret_cast<intptr_t>(this));
    if (focus) {
        focus->setFocus(Qt::OtherFocusReason);
        SelectAllText(focus);
    }
}

void CVXQueryPaneBase::SelectChosen()
{
    if (!m_list || m_rows.empty())
        return;
    // The flag marks the change as the pane's own, so OnCurrentRowChanged ignores the signal it
    // sets off and does not apply the page again.
    m_selecting = true;
    const QModelIndex index = m_model->index(m_chosen, 0);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_list->scrollTo(index);
    m_selecting = false;
}

bool CVXQueryPaneBase::ApplyPage()
{
    if (m_rows.empty())
        return true;
    // Taking the focus from a field of the page makes it finish its edit. Both callers put the
    // focus back afterwards.
    if (m_list)
        m_list->setFocus(Qt::OtherFocusReason);
    // A field of the page that refuses its value keeps the focus.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && m_sheet && m_sheet->isAncestorOf(focus))
        return false;
    if (!m_page || !m_page->HasWindow())
        return true;
    // The page receives the address of report and may overwrite it. A refused apply leaves
    // m_lastReport and the row's flag unchanged.
    int report = m_lastReport;
    const bool ok = SendToPage(vx::WM_PAGE_APPLY, 0, reinterpret_cast<intptr_t>(&report)) != 0;
    if (ok) {
        m_lastReport = report;
        // The flag travels back to the page as wParam of WM_PAGE_GOTO_OBJECT the next time this
        // row is shown.
        m_rows[size_t(m_chosen)]->SetLocationFlag(report != 0);
    }
    return ok;
}

// Returns the focus to where it was before ApplyPage moved it to the list, unless that control has
// been destroyed meanwhile.
bool CVXQueryPaneBase::OnPageApply()
{
    QPointer<QWidget> focus = QApplication::focusWidget();
    const bool ok = ApplyPage();
    if (focus && focus != QApplication::focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    return ok;
}

bool CVXQueryPaneBase::OnAccept()
{
    QPointer<QWidget> focus = QApplication::focusWidget();
    bool ok = ApplyPage();
    if (focus && focus != QApplication::focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    // Commit makes a row's present values the ones Restore returns to. After a refused page no row
    // is committed, and the first failing row ends the loop.
    for (size_t i = 0; ok && i < m_rows.size(); ++i)
        ok = m_rows[i]->Commit();
    if (focus)
        SelectAllText(focus);
    return ok;
}

// Takes each row back to its last Commit and stops at the first refusal; rows before it stay
// restored. Nothing is repainted here, which is the job of WM_QUERY_REDRAW.
bool CVXQueryPaneBase::OnRestore()
{
    for (CVXQuerySortNode* row : m_rows) {
        if (!row->Restore())
            return false;
    }
    return true;
}

void CVXQueryPaneBase::OnRedraw()
{
    if (m_model)
        m_model->AllChanged();
    if (m_list)
        m_list->viewport()->update();
    if (m_page && m_page->HasWindow())
        vx::GuardedDispatch(false, [&] { m_page->OnInitDialog(); });
}

void CVXQueryPaneBase::OnCenter()
{
    // This goes by the list's selection, not by m_chosen. GetRow has to answer null for -1, which
    // stands for no list or no selection.
    if (CVXQuerySortNode* row = GetRow(m_list ? m_list->GetSelectedIndex() : -1))
        row->CenterView();
}

void CVXQueryPaneBase::OnExport(int mode)
{
    if (mode == 0)
        return;
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::Save;
    request.filters = {QStringLiteral("CSV (Comma Delimited) (*.csv)"), QStringLiteral("All Files (*.*)")};
    request.defaultSuffix = QStringLiteral("csv");
    request.mustExist = false;
    request.overwritePrompt = true;
    const vx::FileDialogResult chosen = vx::GetUi().FileDialog(request);
    if (!chosen.accepted || chosen.paths.isEmpty())
        return;
    const QString path = chosen.paths.front();
    QString error;
    if (!WriteCsv(path, &error))
        MessageBoxText(vx::DocText::CannotSave().arg(path, error));
}

void CVXQueryPaneBase::OnColumnClick(int column)
{
    if (m_rows.empty())
        return;
    // The history must be common to all rows, because each sort can bring another row to the front
    // and the next click asks that one.
    const bool descending = m_rows.front()->SetSortColumn(column);
    vx::SendMessage(m_list, WM_SETSORTARROW, descending ? 1 : 0, column);
    // The row is remembered by pointer because its number changes. If row 3 moves to 0, m_chosen
    // becomes 0 and the page still fits the selected row.
    const CVXQuerySortNode* remembered = GetRow(m_list->GetSelectedIndex());
    SortRows();
    const auto found = std::find(m_rows.begin(), m_rows.end(), remembered);
    m_chosen = found != m_rows.end() ? int(found - m_rows.begin()) : 0;
    m_model->AllChanged();
    SelectChosen();
}

void CVXQueryPaneBase::OnUndoSort()
{
    if (m_rows.empty())
        return;
    // SortRows reads the history, so the reset has to come first.
    m_rows.front()->ResetSort();
    const CVXQuerySortNode* remembered = GetRow(m_list ? m_list->GetSelectedIndex() : m_chosen);
    SortRows();
    const auto found = std::find(m_rows.begin(), m_rows.end(), remembered);
    m_chosen = found != m_rows.end() ? int(found - m_rows.begin()) : 0;
    if (m_model)
        m_model->AllChanged();
    SelectChosen();
    if (m_list)
        vx::SendMessage(m_list, WM_SETSORTARROW, 0, 1);
}

namespace {

// The sort keys of one row laid out together, so that sorting moves and compares contiguous
// memory: the columns of the history, then the row's position when gathered.
template <size_t K>
struct SortRecord {
    int64_t key[K];
    int32_t gathered;
    uint32_t row;
    // No two records share a gathered number, so this order has no ties and std::sort, which is
    // not stable, still gives one fixed result. Two records with the keys 1, 5 gathered as 7 and 2
    // end with number 2 in front.
    bool operator<(const SortRecord& other) const
    {
        for (size_t j = 0; j < K; ++j) {
            if (key[j] != other.key[j])
                return key[j] < other.key[j];
        }
        return gathered < other.gathered;
    }
};

// The gather indices in sorted order; keys[j][g] is column j's key of the row gathered g-th.
template <size_t K>
std::vector<uint32_t> SortedOrder(const std::vector<std::vector<int64_t>>& keys, size_t n)
{
    // Each of the first K key columns must hold n entries. order[i] is the gather index of the row
    // that belongs at place i; n must fit the 32-bit fields.
    std::vector<SortRecord<K>> records(n);
    for (size_t g = 0; g < n; ++g) {
        for (size_t j = 0; j < K; ++j)
            records[g].key[j] = keys[j][g];
        records[g].gathered = int32_t(g);
        records[g].row = uint32_t(g);
    }
    std::sort(records.begin(), records.end());
    std::vector<uint32_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = records[i].row;
    return order;
}

// Turns the run-time count k into a template argument. For k = 3 the steps K = 0 and 1 give false,
// K = 2 runs SortedOrder<3>, and the || stops there. A k of 0 or beyond the sequence gives an
// empty order.
template <size_t... K>
std::vector<uint32_t> SortedOrderOf(size_t k, const std::vector<std::vector<int64_t>>& keys, size_t n,
                                    std::index_sequence<K...>)
{
    std::vector<uint32_t> order;
    ((k == K + 1 ? (order = SortedOrder<K + 1>(keys, n), true) : false) || ...);
    return order;
}

} // namespace

// Starts from m_gathered each time, so the result depends on the history alone and not on the
// order shown before. Callers must then find the chosen row again and tell the model.
void CVXQueryPaneBase::SortRows()
{
    if (m_rows.size() < 2)
        return;
    const SortHistory history = m_rows.front()->History();
    // A column is in the history at most once, and a row class has at most this many.
    constexpr size_t kMaxColumns = 16;
    const size_t k = std::min(history.size(), kMaxColumns);
    if (k == 0)
        return;
    // Descending columns negated, so that every column sorts up. Rows equal on every sorted
    // column keep their gathered order, so Undo Sort brings back the order of the layers' objects.
    // The keys are read in gathered order, which is the order of the rows and their records in
    // memory: a sorted list read row by row would miss the caches at every row.
    std::vector<std::vector<int64_t>> keys(k);
    for (size_t j = 0; j < k; ++j) {
        ColumnKeys(m_gathered, history[j].column, keys[j]);
        // Keys 0, 2, 5 become 0, -2, -5, so the row with 5 comes first.
        if (history[j].descending)
            for (int64_t& v : keys[j])
                v = -v;
    }
    const std::vector<uint32_t> order =
        SortedOrderOf(k, keys, m_gathered.size(), std::make_index_sequence<kMaxColumns>());
    // k lies in 1 to 16 here, so order has an entry for each gathered row and every place of
    // m_rows is filled.
    for (size_t i = 0; i < order.size(); ++i)
        m_rows[i] = m_gathered[order[i]];
}

// Writes the titles and then the rows in displayed order. afterLine is asked after the titles and
// after each row except the last, and false stops the writing, so the caller must still deal with
// what is left in csv.
void CVXQueryPaneBase::CsvLines(VXCsvWriter& csv, const std::function<bool()>& afterLine) const
{
    if (m_rows.empty())
        return;
    const CVXQuerySortNode* first = m_rows.front();
    // Columns go by their own numbers, so dragging them in the header does not change the file.
    const int columns = first->GetColumnCount();
    for (int c = 0; c < columns; ++c)
        csv.AddField(first->GetColumnTitle(c));
    csv.EndLine();
    for (size_t i = 0; i < m_rows.size() && afterLine(); ++i) {
        for (int c = 0; c < columns; ++c)
            csv.AddField(m_rows[i]->GetCellText(c));
        csv.EndLine();
    }
}

QByteArray CVXQueryPaneBase::CsvText() const
{
    VXCsvWriter csv;
    CsvLines(csv, [] { return true; });
    return csv.Take();
}

bool CVXQueryPaneBase::WriteCsv(const QString& path, QString* error) const
{
    // QSaveFile replaces the target only at commit, so a failure before that leaves an existing
    // file as it was.
    QSaveFile file(path);
    if (!file.open(kVXSaveFileMode)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Written in pieces, so that a pane of a million rows never holds its whole file.
    constexpr qsizetype kPiece = 1 << 20;
    VXCsvWriter csv;
    bool ok = true;
    // CsvLines returns nothing, so a short write is remembered in ok for the check at the end.
    const auto write = [&] {
        ok = file.write(csv.Data(), csv.Size()) == csv.Size();
        csv.Clear();
        return ok;
    };
    CsvLines(csv, [&] { return csv.Size() < kPiece || write(); });
    // Writes the last piece, which CsvLines leaves in the buffer. Testing ok first keeps a failed
    // piece from being followed by another.
    if (ok && write() && file.commit())
        return true;
    // The reason is read first, because cancelWriting puts a message of its own into the error
    // string.
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

void CVXQueryPaneBase::ApplyColumnWidths()
{
    const CVXQuerySortNode* first = GetRow(0);
    if (!first || !m_list)
        return;
    QHeaderView* header = m_list->Header();
    for (int c = 0; c < first->GetColumnCount(); ++c) {
        const int saved = first->LoadColumnWidth(c);
        // Only the low 16 bits are the width: a saved 0x10078 gives 0x78, which is 120. A width of
        // 5000 is above the limit and gets the default.
        const int width = saved & 0xFFFF;
        header->resizeSection(c, saved > 0 && width > 0 && width <= kMaxColumnWidth ? width : DefaultColumnWidth(c));
    }
}

int CVXQueryPaneBase::DefaultColumnWidth(int column) const
{
    // The header's text with room for the sort arrow, and no less than the first rows' texts: a
    // distance column titled "X" would otherwise show its numbers cut.
    constexpr int kArrowRoom = 16;
    // With a header hint of 40 and contents of 70 this is max(56, 70), so 70.
    return std::max(m_list->Header()->sectionSizeHint(column) + kArrowRoom, m_list->ContentWidth(column));
}

// Needs both the rows and the list, so without Create nothing is stored and earlier widths stay.
void CVXQueryPaneBase::SaveColumnWidths()
{
    const CVXQuerySortNode* first = GetRow(0);
    if (!first || !m_list)
        return;
    for (int c = 0; c < first->GetColumnCount(); ++c)
        first->SaveColumnWidth(c, m_list->Header()->sectionSize(c));
}

void CVXQueryPaneBase::OnCurrentRowChanged(int row)
{
    // Ignores changes made by SelectChosen, the row already shown, and -1 for no current row. On a
    // user's move from row 2 to row 5 the list already stands on 5 here, so a refused apply leaves
    // m_chosen at 2 and SelectChosen moves the list back.
    if (m_selecting || row == m_chosen || row < 0 || row >= GetRowCount())
        return;
    if (OnPageApply()) {
        m_chosen = row;
        ShowChosenObjectPage();
    }
    // After a refused apply the selection goes back to the row whose page is shown.
    SelectChosen();
    m_list->viewport()->update();
}

bool CVXQueryPaneBase::OnMessage(const vx::Message& message, intptr_t& result)
{
    // Accept, apply and restore answer 1 or 0 for their outcome; centre, export, undo and redraw
    // answer 1 even when there was nothing to do.
    switch (message.msg) {
    case WM_QUERY_ACCEPT:
        result = OnAccept() ? 1 : 0;
        return true;
    // Pane and page share this message: sent to the pane, it reaches the page through OnPageApply.
    case vx::WM_PAGE_APPLY:
        result = OnPageApply() ? 1 : 0;
        return true;
    case WM_QUERY_SUPPRESS_REDRAW:
        OnSuppressRedraw(message.lParam != 0);
        result = 0;
        return true;
    case WM_QUERY_CENTER:
        OnCenter();
        result = 1;
        return true;
    case WM_QUERY_EXPORT:
        OnExport(int(message.lParam));
        result = 1;
        return true;
    case WM_QUERY_UNDO_SORT:
        OnUndoSort();
        result = 1;
        return true;
    case WM_QUERY_REDRAW:
        OnRedraw();
        result = 1;
        return true;
    case WM_QUERY_RESTORE:
        result = OnRestore() ? 1 : 0;
        return true;
    default:
        return vx::CommandTarget::OnMessage(message, result);
    }
}

void CVXQueryPaneBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_list || m_rows.empty())
        return;
    // A hidden pane does not move the view when its row changes, so showing it catches up by going
    // to the selected row's location.
    const int selected = m_list->GetSelectedIndex();
    if (selected < 0 || selected >= GetRowCount())
        return;
    SelectChosen();
    if (!m_suppressRedraw)
        m_rows[size_t(selected)]->GoToLocation();
}

bool CVXQueryPaneBase::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application, this sees the events of every object, so anything but a key
    // press for the list or a widget inside the pane is let through first. Returning true ends the
    // event here.
    if (event->type() != QEvent::KeyPress || !m_list || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != m_list && !isAncestorOf(widget))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool inSheet = m_sheet && (widget == m_sheet || m_sheet->isAncestorOf(widget));
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (ctrl) {
            // Wherever the focus is in the pane, the list moves its selection.
            QKeyEvent plain(QEvent::KeyPress, key->key(), Qt::NoModifier);
            // The new key carries no Ctrl, so when it passes through this filter on its way to the
            // list it is let through instead of being sent again.
            QCoreApplication::sendEvent(m_list, &plain);
            return true;
        }
        // Paging keys do nothing inside the page.
        return inSheet && (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The sheet is a dialog of its own that would close itself; a key that no page control
        // took goes to the Query dialog (Cancel, or its default button).
        if (widget == m_sheet && window() != m_sheet) {
            QCoreApplication::sendEvent(window(), event);
            return true;
        }
        return false;
    default:
        return false;
    }
}
