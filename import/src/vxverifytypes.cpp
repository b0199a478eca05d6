/*
 * Shows the files chosen for import in a table where the user confirms their type, format and
 * inclusion. The dialog hands its file array to the model, which doesn't copy it but keeps a check
 * state and a token for each row. Check clicks and removals travel as posted messages with a row
 * and token, and take effect only if that row still has that token. Flavour and format edits
 * change the node directly and then refresh its row. After the array changes size FillList must
 * run again, or rows and files no longer match.
 */
#include "import/vxverifytypes.h"

#include "import/vximportcommon.h"

#include "vxip/vxinputs.h"

#include "vx/popupmenu.h"
#include "vx/ui.h"
#include "vxdb/vxjob.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

// A file that can't be imported gets the failed icon. Otherwise a layer file needs a confident
// recognition, and other files need as many tools read as defined: 3 of 5 gives VXICON_DOUBT, 5 of
// 5 gives VXICON_READY.
int VXVerifyTypesIcon(CVXImportListNode& node)
{
    if (!node.OkForImport())
        return VXICON_FAILED;
    if (node.IsLyrImportFileType())
        return node.m_bLayerFileConfident ? VXICON_READY : VXICON_DOUBT;
    return node.m_nToolsRead == node.m_nToolsDefined ? VXICON_READY : VXICON_DOUBT;
}

// Going from an empty name to "mill" returns true; "mill" to "MILL" is no change, and a new value
// of "ala" returns false whatever came before.
bool VXConverterChangeRescans(const QString& before, const QString& after)
{
    return after.compare(before, Qt::CaseInsensitive) != 0 && after.compare(QLatin1String("ALA"), Qt::CaseInsensitive) != 0;
}

// ---------------------------------------------------------------- model

void CVXImportVerifyTypesModel::SetFiles(CVXImportNodeArray* files)
{
    m_files = files;
    FillList();
}

void CVXImportVerifyTypesModel::FillList()
{
    beginResetModel();
    // The counter is static and only grows, so a later fill or another model doesn't repeat a
    // token, and 0 stays free to mean no row. A refill renews every row's token, which makes
    // messages queued earlier go unheeded.
    static intptr_t s_lastToken = 0;
    m_checks.clear();
    m_tokens.clear();
    if (m_files)
        for (const CVXImportListNode& n : *m_files) {
            m_checks.push_back(n.m_bInclude);
            m_tokens.push_back(++s_lastToken);
        }
    endResetModel();
}

// Counts the check states, not the files, so the view's row count stays the same until FillList
// announces the reset.
int CVXImportVerifyTypesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_checks.size());
}

// Both sizes are tested because they differ between an erase and the next FillList. The pointer
// leads into the array, so don't keep it past a removal.
CVXImportListNode* CVXImportVerifyTypesModel::Node(int row) const
{
    if (!m_files || row < 0 || size_t(row) >= m_files->size() || size_t(row) >= m_checks.size())
        return nullptr;
    return &(*m_files)[size_t(row)];
}

intptr_t CVXImportVerifyTypesModel::Token(int row) const
{
    return Node(row) ? m_tokens[size_t(row)] : 0;
}

// Gives null for a stale token as well as for a row out of range.
CVXImportListNode* CVXImportVerifyTypesModel::NodeFor(int row, intptr_t token) const
{
    return Node(row) && m_tokens[size_t(row)] == token ? Node(row) : nullptr;
}

// Changes only the tick on screen; the node's m_bInclude is set by the callers, either at once or
// through the posted message.
void CVXImportVerifyTypesModel::SetRowChecked(int row, bool on)
{
    if (row < 0 || size_t(row) >= m_checks.size())
        return;
    m_checks[size_t(row)] = on;
    RowChanged(row);
}

void CVXImportVerifyTypesModel::RowChanged(int row)
{
    // The whole row is refreshed, since one edit of a node can change its icon, type and format
    // together.
    emit dataChanged(index(row, 0), index(row, 3));
}

QVariant CVXImportVerifyTypesModel::data(const QModelIndex& index, int role) const
{
    CVXImportListNode* node = Node(index.row());
    if (!node)
        return {};
    switch (index.column()) {
    case 0:
        if (role == Qt::CheckStateRole)
            return RowChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        // The icon is worked out from the node at each request, so RowChanged is enough to bring
        // it up to date.
        if (role == Qt::DecorationRole)
            return VXImportStatusIcon(VXVerifyTypesIcon(*node));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    case 1:
        return role == Qt::DisplayRole ? QVariant(node->GetFilenameText()) : QVariant();
    case 2:
        return role == Qt::DisplayRole ? QVariant(node->GetFiletypeText()) : QVariant();
    case 3:
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return role == Qt::DisplayRole ? QVariant(node->GetFileparamsText()) : QVariant();
    default:
        return {};
    }
}

QVariant CVXImportVerifyTypesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const captions[] = {"Import", "File Name", "File Type", "Format"};
    return section >= 0 && section < 4 ? QString::fromLatin1(captions[section]) : QString();
}

Qt::ItemFlags CVXImportVerifyTypesModel::flags(const QModelIndex& index) const
{
    // The check box is toggled by the list's own click handling, so that the change goes
    // through the posted message.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---------------------------------------------------------------- list

CVXImportVerifyTypesListCtrl::CVXImportVerifyTypesListCtrl(QWidget* parent)
    : QTableView(parent), m_model(new CVXImportVerifyTypesModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

// The tick flips at once, while m_bInclude follows when OnMessage handles the posted message.
void CVXImportVerifyTypesListCtrl::ToggleCheck(int row)
{
    CVXImportListNode* node = m_model->Node(row);
    if (!node)
        return;
    m_model->SetRowChecked(row, !m_model->RowChecked(row));
    vx::PostMessage(this, WM_IMPORT_CHECKCHANGED, uintptr_t(row), m_model->Token(row));
}

void CVXImportVerifyTypesListCtrl::OnCellClick(int row, int column)
{
    if (!m_model->Node(row))
        return;
    if (column == 0)
        ToggleCheck(row);
    else if (column == 2)
        OpenFlavorEditor(row);
}

// The second press of a double click arrives here instead of as a press, so column 0 toggles here
// too; the two clicks together restore the first state.
void CVXImportVerifyTypesListCtrl::OnCellDoubleClick(int row, int column)
{
    if (!m_model->Node(row))
        return;
    if (column == 0)
        ToggleCheck(row);
    else if (column == 3)
        OnFormat(row);
}

void CVXImportVerifyTypesListCtrl::OpenFlavorEditor(int row)
{
    CVXImportListNode* node = m_model->Node(row);
    if (!node)
        return;
    // The previous editor is retired first, so m_editor refers to one editor at a time. Its
    // deletion waits for the event loop.
    if (m_editor)
        m_editor->Detach(), m_editor->deleteLater();
    CVXLoadFlavorSet flavors;
    flavors.ExcludeFlavor(LF_BOM);
    flavors.ExcludeFlavor(LF_PROBE_LIST);
    m_editor = new CVXInPlaceLoadFlavorsComboBox(viewport(), this, flavors);
    m_editor->setFont(font());
    m_editor->Show(row, 2, visualRect(m_model->index(row, 2)), node->m_nLoadFlavor);
}

bool CVXImportVerifyTypesListCtrl::EndInPlaceEdit(QWidget* editor, int row, int column, const QString*)
{
    // Escape ends the edit as Return does: the selected entry is the value.
    auto* combo = dynamic_cast<CVXInPlaceLoadFlavorsComboBox*>(editor);
    CVXImportListNode* node = m_model->Node(row);
    // If the row has gone while the editor was open, the choice is dropped.
    if (combo && node && column == 2) {
        node->SetLoadFlavor(combo->GetSelectedFlavor());
        m_model->RowChanged(row);
    }
    return true;
}

void CVXImportVerifyTypesListCtrl::CloseInPlaceEditor(QWidget* editor)
{
    // An editor that was already replaced may close late; the comparison keeps it from clearing
    // the pointer to its successor.
    if (editor == m_editor)
        m_editor = nullptr;
    editor->hide();
    editor->deleteLater();
}

void CVXImportVerifyTypesListCtrl::OnFormat(int row)
{
    CVXImportListNode* node = m_model->Node(row);
    if (!node)
        return;
    const bool table = node->IsToolTableType();
    // Taken before DoFormat, which may change it, so that the old and new converter can be
    // compared below.
    const QString converter = table ? node->GetConverterFileText() : QString();
    node->DoFormat();
    const bool ok = node->OkForImport();
    // After a format edit, inclusion follows OkForImport and overrides the earlier tick. The node
    // and the model are both set here, with no message in between.
    node->m_bInclude = ok;
    m_model->SetRowChecked(row, ok);
    if (!table)
        return;
    if (!VXConverterChangeRescans(converter, node->GetConverterFileText()))
        return;
    // A new converter may read the other reports that nothing read before.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        CVXImportListNode* other = m_model->Node(r);
        // The edited row is left out, and files that can already be imported are not recognized
        // again, so their present settings stay.
        if (r != row && other && !other->OkForImport()) {
            other->Recognize();
            m_model->RowChanged(r);
        }
    }
}

void CVXImportVerifyTypesListCtrl::OnRescan(int row)
{
    if (CVXImportListNode* node = m_model->Node(row)) {
        node->Recognize();
        m_model->RowChanged(row);
    }
}

void CVXImportVerifyTypesListCtrl::OnViewFile(int row)
{
    CVXImportListNode* node = m_model->Node(row);
    if (node && !OpenInTextEditor(node->GetFullFilename()))
        CVXObject().Warn(QStringLiteral("Debug: Could not launch default editor"));
}

void CVXImportVerifyTypesListCtrl::PostRemove(int row)
{
    // Goes to the top-level window, where the dialog handles it. Posting lets the key or menu
    // handler finish before the row is erased and the model reset.
    if (m_model->Node(row))
        vx::PostMessage(window(), WM_IMPORT_REMOVEFILE, uintptr_t(row), m_model->Token(row));
}

void CVXImportVerifyTypesListCtrl::ShowRowMenu(int row, QPoint globalPos)
{
    CVXImportListNode* node = m_model->Node(row);
    if (!node)
        return;
    vx::PopupMenu menu;
    menu.AppendItem(ID_MODIFY_FORMAT, QStringLiteral("Modify Format Parameters"));
    menu.AppendItem(ID_RESCAN_FILE, QStringLiteral("Re-Scan File"));
    menu.AppendSeparator();
    menu.AppendItem(ID_VIEW_FILE, QStringLiteral("View/Edit File"));
    menu.AppendSeparator();
    menu.AppendItem(ID_REMOVE_FILE, QStringLiteral("Remove File From List\tDel"));
    switch (vx::GetUi().TrackPopup(menu, globalPos)) {
    case ID_MODIFY_FORMAT:
        node->DoFormat();
        node->m_bInclude = node->OkForImport();
        m_model->SetRowChecked(row, node->m_bInclude);
        break;
    case ID_RESCAN_FILE:
        OnRescan(row);
        break;
    case ID_VIEW_FILE:
        OnViewFile(row);
        break;
    case ID_REMOVE_FILE:
        PostRemove(row);
        break;
    // Covers a menu closed without a choice.
    default:
        break;
    }
}

bool CVXImportVerifyTypesListCtrl::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg != WM_IMPORT_CHECKCHANGED)
        return false;
    // Only while the row still holds the file the click was on: a removal may have come first.
    const int row = int(message.wParam);
    // Copies the tick as it stands now rather than flipping the flag, so two clicks queued
    // together both write the final state.
    if (CVXImportListNode* node = m_model->NodeFor(row, message.lParam))
        node->m_bInclude = m_model->RowChecked(row);
    result = 0;
    return true;
}

void CVXImportVerifyTypesListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The base class runs first, so the row's selection is dealt with before the click toggles a
    // check or opens an editor over the cell.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid())
        OnCellClick(index.row(), index.column());
}

void CVXImportVerifyTypesListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid())
        OnCellDoubleClick(index.row(), index.column());
    else
        QTableView::mouseDoubleClickEvent(event);
}

void CVXImportVerifyTypesListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Single selection means there is at most one row to remove. The key is consumed even when no
    // row is selected.
    if (event->key() == Qt::Key_Delete) {
        const QModelIndexList rows = selectionModel()->selectedRows();
        if (!rows.isEmpty())
            PostRemove(rows.front().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void CVXImportVerifyTypesListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        ShowRowMenu(index.row(), event->globalPos());
    event->accept();
}

// ---------------------------------------------------------------- dialog

CVXImportVerifyTypesDlg::CVXImportVerifyTypesDlg(CVXImportNodeArray* files, QWidget* parent)
    : CVXDlg(IDD, parent), m_files(files)
{
}

void CVXImportVerifyTypesDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Import - File Type Confirmation"));
    setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(this);
    m_list = new CVXImportVerifyTypesListCtrl(this);
    vx::SetControlId(m_list, IDC_LIST);
    m_list->setMinimumSize(520, 220);
    top->addWidget(m_list, 1);
    VXAddButtonRow(*this, top, {{vx::IDOK, "OK"}, {vx::IDCANCEL, "Cancel"}, {vx::IDHELP, "&Help"}});
}

bool CVXImportVerifyTypesDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    // The files go in before the columns are measured, because resizeColumnToContents looks at the
    // rows' contents.
    m_list->Model()->SetFiles(m_files);
    QHeaderView* header = m_list->horizontalHeader();
    for (int c = 0; c < 4; ++c) {
        m_list->resizeColumnToContents(c);
        const int width = header->sectionSizeHint(c);
        // The header's own hint is the least width, with 20 more for the name and type columns.
        // Contents of 60 and a hint of 55 give 75 in column 1 but 60 in column 0.
        m_list->setColumnWidth(c, std::max(m_list->columnWidth(c), width + (c == 1 || c == 2 ? 20 : 0)));
    }
    return true;
}

// Stops at the first included file that can't be imported, warns, selects its row and returns with
// the dialog still open. Files that are not included don't hold up OK.
void CVXImportVerifyTypesDlg::OnOK()
{
    if (m_files) {
        for (size_t i = 0; i < m_files->size(); ++i) {
            CVXImportListNode& node = (*m_files)[i];
            if (!node.m_bInclude || node.OkForImport())
                continue;
            // A tool table's converter is made in the assistant, which its Format cell opens.
            const QString text = node.GetFilenameText() +
                                 (node.IsToolTableType()
                                      ? QStringLiteral(": Cannot import a tool table with no specified converter. "
                                                       "Double-click its Format cell to make one with the Tool "
                                                       "Table Import Assistant.")
                                      : QStringLiteral(": Cannot import a file of unrecognized type"));
            // The warning goes through the file's job where it has one, and otherwise through a
            // temporary CVXObject.
            if (CVXJob* job = node.GetJobRef())
                job->Warn(text, nullptr, 3, 0);
            else
                CVXObject().Warn(text, nullptr, 3, 0);
            m_list->setFocus(Qt::OtherFocusReason);
            m_list->selectRow(int(i));
            m_list->scrollTo(m_list->Model()->index(int(i), 0));
            return;
        }
    }
    CVXDlg::OnOK();
}

bool CVXImportVerifyTypesDlg::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg == WM_IMPORT_REMOVEFILE) {
        OnRemoveFile(int(message.wParam), message.lParam);
        result = 0;
        return true;
    }
    return CVXDlg::OnMessage(message, result);
}

void CVXImportVerifyTypesDlg::OnRemoveFile(int row, intptr_t token)
{
    // A second Delete queued before the first was handled names a row that moved: ignored.
    if (!m_files || !m_list->Model()->NodeFor(row, token))
        return;
    // The erase shifts later files down a row, so FillList follows at once to rebuild checks and
    // tokens. The checks are read again from m_bInclude.
    m_files->erase(m_files->begin() + row);
    m_list->Model()->FillList();
}

// The list is rebuilt on each call and its pointers lead into the file array, so the result holds
// only until the next call or a change to the array.
const QList<CVXImportListNode*>& CVXImportVerifyTypesDlg::GetFilesNeedingTools()
{
    m_needingTools.clear();
    if (m_files)
        for (CVXImportListNode& n : *m_files)
            if (n.m_bInclude && n.GetNeedsTools())
                m_needingTools.append(&n);
    return m_needingTools;
}
