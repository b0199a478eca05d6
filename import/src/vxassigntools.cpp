/*
 * Gives each imported file a tool table, first by matching file names and then by the user's
 * choice. When the dialog opens, files without a table are matched against the job's tables, and
 * only then does the list show them. A click in the second column opens a combo over the cell, and
 * the end of that edit writes the choice into the file's node. The shared state is the node's
 * m_nToolTableNum, which holds a slot number, a "new table" marker, or a value below zero while
 * unassigned. OK turns the markers into real tables.
 */
#include "import/vxassigntools.h"

#include "import/vximportcommon.h"

#include "vxip/vxinputs.h"

#include "foundation/stringcache.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// first and last are an inclusive slot range. newDefault is the marker a node carries while the
// user wants a table that does not exist yet. The three texts are string ids: the combo entry, the
// name given to the new table, and the warning when none can be made.
struct Kind {
    int first, last, newDefault;
    uint32_t entryText, tableName, fullText;
};
constexpr Kind kAperture{0, 127, NEW_DEFAULT_APERTURE_TABLE, 20364, 20364, 20215};
constexpr Kind kDrill{128, 255, NEW_DEFAULT_DRILL_TABLE, 20366, 20365, 20218};
constexpr Kind kProbe{256, 383, NEW_DEFAULT_PROBE_TABLE, 20367, 20367, 20220};

} // namespace

// Both separators count, so "jobs\top.v2.gbr" gives "top.v2": only the last extension goes.
// Without a separator lastIndexOf returns -1 and the +1 keeps the whole name. A name such as
// ".drl" gives an empty stem.
QString VXFileStem(const QString& path)
{
    QString name = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.left(dot) : name;
}

void VXPreassignToolTables(const QList<CVXImportListNode*>& files, CVXJob* job)
{
    if (!job)
        return;
    for (CVXImportListNode* node : files) {
        // A table already chosen is kept; only unassigned files are matched.
        if (!node || node->m_nToolTableNum >= 0)
            continue;
        const Kind& kind = node->IsDrillOrRout() ? kDrill : kAperture;
        const QString stem = VXFileStem(node->GetFilenameText());
        for (int slot = kind.first; slot <= kind.last; ++slot) {
            const CVXToolList* list = job->GetToolList(slot);
            // A table without a file name has an empty stem, which would otherwise match a file
            // named only by its extension.
            if (!list || list->GetFileName().isEmpty() || list->IsEditorBackup())
                continue;
            // Case and extension are ignored, so a table from "Drill1.tol" serves "DRILL1.drl".
            // Slots are tried in ascending order and the first match wins.
            if (VXFileStem(list->GetFileName()).compare(stem, Qt::CaseInsensitive) == 0) {
                node->m_nToolTableNum = list->GetToolListNumber();
                break;
            }
        }
    }
}

// Lists, for each kind switched on, the job's filled tables and then the entry for a new one. The
// item data is the slot or the kind's marker. If slot matches no entry, the first one is selected.
void VXFillImportToolListCombo(QComboBox& combo, CVXJob* job, int slot, bool drill, bool aperture, bool probe)
{
    combo.clear();
    int select = 0;
    auto add = [&](const QString& text, int data) {
        // count() is read before addItem, so it is the index the new entry is about to get.
        if (data == slot)
            select = combo.count();
        combo.addItem(text, data);
    };
    for (const auto& [on, kind] : {std::pair{aperture, &kAperture}, std::pair{drill, &kDrill}, std::pair{probe, &kProbe}}) {
        if (!on)
            continue;
        // Without a job no existing tables are listed, but the "new table" entries are still
        // offered.
        for (int s = kind->first; job && s <= kind->last; ++s) {
            const CVXToolList* list = job->GetToolList(s);
            if (list && !list->IsEmpty() && !list->IsEditorBackup())
                add(list->GetStrText(), s);
        }
        add(LoadStr(kind->entryText), kind->newDefault);
    }
    combo.setCurrentIndex(combo.count() > 0 ? select : -1);
}

void CVXImpInPlaceToolListCombo::Show(int row, int column, const QRect& cell, CVXJob* job, int slot)
{
    VXFillImportToolListCombo(*this, job, slot, m_drill, m_aperture, m_probe);
    vx::InPlaceCombo::Show(row, column, cell, currentIndex());
    // Queued, so the popup opens from the event loop after the current click has been handled.
    QMetaObject::invokeMethod(this, &QComboBox::showPopup, Qt::QueuedConnection);
}

int CVXImpInPlaceToolListCombo::GetSelectedSlot() const
{
    return currentIndex() >= 0 ? currentData().toInt() : -1;
}

// ---------------------------------------------------------------- model and list

void CVXImportAssignToolsModel::SetFiles(const QList<CVXImportListNode*>* files)
{
    // The model keeps a pointer to the caller's list, not a copy, so the list must outlive its use
    // here.
    beginResetModel();
    m_files = files;
    endResetModel();
}

int CVXImportAssignToolsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_files ? 0 : int(m_files->size());
}

CVXImportListNode* CVXImportAssignToolsModel::Node(int row) const
{
    return m_files && row >= 0 && row < m_files->size() ? m_files->at(row) : nullptr;
}

QVariant CVXImportAssignToolsModel::data(const QModelIndex& index, int role) const
{
    const CVXImportListNode* node = Node(index.row());
    if (!node || role != Qt::DisplayRole)
        return {};
    return index.column() == 0 ? node->GetFilenameText() : node->GetToolListName();
}

QVariant CVXImportAssignToolsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("File Name") : QStringLiteral("Tool List");
}

CVXImportAssignToolsListCtrl::CVXImportAssignToolsListCtrl(QWidget* parent)
    : QTableView(parent), m_model(new CVXImportAssignToolsModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

void CVXImportAssignToolsListCtrl::OnCellClick(int row, int column)
{
    CVXImportListNode* node = m_model->Node(row);
    if (!node || column != 1)
        return;
    // An editor still open is let go before m_editor is reused; deleteLater leaves the object
    // alive until the event loop runs.
    if (m_editor)
        m_editor->Detach(), m_editor->deleteLater();
    const bool drill = node->IsDrillOrRout();
    m_editor = new CVXImpInPlaceToolListCombo(viewport(), this, drill, !drill, false);
    vx::SetControlId(m_editor, CVXImportAssignToolsDlg::IDC_TOOLLIST_COMBO);
    m_editor->setFont(font());
    QRect cell = visualRect(m_model->index(row, 1));
    // Columns wider than the list: the combo stays inside it.
    const int excess = columnWidth(0) + columnWidth(1) - viewport()->width();
    // With columns of 300 and 200 in a viewport of 420, the excess is 80 and the right edge moves
    // in by 80.
    if (excess > 0)
        cell.setRight(cell.right() - excess);
    CVXJob* job = node->GetJobRef();
    if (!job && VXGetProcessAppServices())
        job = VXGetProcessAppServices()->GetActiveJob();
    m_editor->Show(row, 1, cell, job, node->m_nToolTableNum);
}

// The text argument is ignored: the result is the selected entry's data, which may be a marker
// that stays in the node until OK.
bool CVXImportAssignToolsListCtrl::EndInPlaceEdit(QWidget* editor, int row, int column, const QString*)
{
    auto* combo = dynamic_cast<CVXImpInPlaceToolListCombo*>(editor);
    CVXImportListNode* node = m_model->Node(row);
    if (combo && node && column == 1 && combo->currentIndex() >= 0) {
        node->m_nToolTableNum = combo->GetSelectedSlot();
        m_model->RowChanged(row);
    }
    return true;
}

void CVXImportAssignToolsListCtrl::CloseInPlaceEditor(QWidget* editor)
{
    // A replaced editor may close late; the comparison keeps it from clearing the pointer to its
    // successor.
    if (editor == m_editor)
        m_editor = nullptr;
    editor->hide();
    editor->deleteLater();
}

void CVXImportAssignToolsListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid())
        OnCellClick(index.row(), index.column());
}

// ---------------------------------------------------------------- dialog

CVXImportAssignToolsDlg::CVXImportAssignToolsDlg(QList<CVXImportListNode*>* files, QWidget* parent)
    : CVXDlg(IDD, parent), m_files(files)
{
}

int CVXImportAssignToolsDlg::DoModal()
{
    // With nothing to assign the answer is OK without a window, so callers carry on as if the user
    // had confirmed.
    if (!m_files || m_files->isEmpty())
        return vx::IDOK;
    return CVXDlg::DoModal();
}

// The first file that knows its job decides; otherwise the active job is used, and the result can
// be null.
CVXJob* CVXImportAssignToolsDlg::Job() const
{
    for (CVXImportListNode* n : *m_files)
        if (n && n->GetJobRef())
            return n->GetJobRef();
    return VXGetProcessAppServices() ? VXGetProcessAppServices()->GetActiveJob() : nullptr;
}

void CVXImportAssignToolsDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Import - Tool Table Assignment"));
    setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(this);
    m_list = new CVXImportAssignToolsListCtrl(this);
    vx::SetControlId(m_list, IDC_LIST);
    m_list->setMinimumSize(420, 200);
    top->addWidget(m_list, 1);
    VXAddButtonRow(*this, top, {{vx::IDOK, "OK"}, {vx::IDCANCEL, "Cancel"}, {vx::IDHELP, "Help"}});
}

bool CVXImportAssignToolsDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    // Runs before SetFiles so that the first display and the column widths already include the
    // matched tables.
    VXPreassignToolTables(*m_files, Job());
    m_list->Model()->SetFiles(m_files);
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    return true;
}

void CVXImportAssignToolsDlg::OnOK()
{
    CVXDlg::OnOK();
    // Tables are made on OK rather than when picked, so trying different entries in the combo
    // creates nothing.
    MakeNewDefaultTables(*m_files);
}

// Makes at most one new table per kind and call: three drill files that all chose the new drill
// table end up sharing one slot.
void CVXImportAssignToolsDlg::MakeNewDefaultTables(const QList<CVXImportListNode*>& files)
{
    struct Made {
        bool asked = false;
        int slot = -1;
    };
    Made made[3];
    for (CVXImportListNode* node : files) {
        CVXJob* job = node ? node->GetJobRef() : nullptr;
        if (!job)
            continue;
        const int choice = node->m_nToolTableNum;
        const Kind* kind = choice == kAperture.newDefault ? &kAperture
                           : choice == kDrill.newDefault  ? &kDrill
                           : choice == kProbe.newDefault  ? &kProbe
                                                          : nullptr;
        if (!kind)
            continue;
        Made& m = made[kind == &kAperture ? 0 : kind == &kDrill ? 1 : 2];
        // asked is kept apart from slot so that a failed attempt is neither repeated nor warned
        // about again for the next file of that kind.
        if (!m.asked) {
            m.asked = true;
            int ok = 0;
            CVXToolList* list = kind == &kAperture ? static_cast<CVXToolList*>(job->GetNewAperList(ok))
                                : kind == &kDrill  ? static_cast<CVXToolList*>(job->GetNewDrillRack(ok))
                                                   : static_cast<CVXToolList*>(job->GetNewProbeTable(ok));
            if (ok && list) {
                list->Init();
                list->SetName(LoadStr(kind->tableName));
                m.slot = list->GetToolListNumber();
            } else {
                // No table rather than another kind's table 0: the file is told it has none.
                job->Warn(LoadStr(kind->fullText));
            }
        }
        // After a failure this stores -1, so the marker does not remain in the node as if it were
        // a slot.
        node->m_nToolTableNum = m.slot;
        node->SetToolTableMadeForFile(m.slot);
    }
}
