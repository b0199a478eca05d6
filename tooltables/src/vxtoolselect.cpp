/*
 * Lets the user pick one or several tools from a set of tool tables and answers with pairs of
 * table number and tool index. The chooser functions at the end collect the tables, run the dialog
 * modally and turn the table number into an offset within its kind. The dialog fills a grid that
 * only selects, and the grid reports selection changes back to it as messages carrying dimension
 * captions. One result list travels both ways: its first entry names the tool to preselect, then
 * it is emptied, and OK alone fills it again.
 */
#include "tooltables/vxtoolselect.h"

#include "tooltables/vxtooltableops.h"

#include "vxtooldlgparts.h"

#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxui/vxunitstext.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

// ---- the list ----

void CVXToolSelectListCtrl::Fill(const QList<CVXToolList*>& lists)
{
    SetToolLists(lists);
    // The blank row exists for adding tools by editing, which a chooser does not offer, so it goes
    // before the first row is selected.
    GetModel()->DropBlankRow();
    if (GetItemCount() > 0)
        SelectItem(0);
}

void CVXToolSelectListCtrl::Refill(const QList<CVXToolList*>& lists)
{
    // Rebuilding makes a fresh blank row each time, so it has to be dropped again; column widths
    // stay as they are.
    RefreshRowsFromLists(lists, true);
    GetModel()->DropBlankRow();
}

CVXTool* CVXToolSelectListCtrl::GetSelectedTool() const
{
    const CVXBaseToolNode* row = GetRow(GetSelectedItem());
    return row ? row->GetTool() : nullptr;
}

void CVXToolSelectListCtrl::SelectTool(const CVXTool* tool)
{
    // Tools are matched by address, so this works after a rebuild has replaced the rows. A tool
    // that is no longer listed falls back to the first row.
    const int item = GetModel()->ItemOf(tool);
    SelectItem(item >= 0 ? item : 0);
    setFocus(Qt::OtherFocusReason);
}

QList<CVXToolTableCtrl::SelToolInfo> CVXToolSelectListCtrl::GetSelection() const
{
    QList<SelToolInfo> chosen;
    // Items come in ascending order, so the answer follows the rows as displayed. Each tool is
    // named by its table and its index there, because an index alone is ambiguous when several
    // tables are shown.
    for (int item : GetSelectedItems())
        if (const CVXTool* tool = GetRow(item) ? GetRow(item)->GetTool() : nullptr)
            chosen.append({tool->GetToolList()->GetToolListNumber(), tool->GetIndex()});
    return chosen;
}

// The mouse and key handlers go straight to QTableView, past the editing grid's own handlers,
// which would open a cell editor or commit a row. Selection, including extended selection, then
// works as Qt defines it.
void CVXToolSelectListCtrl::mousePressEvent(QMouseEvent* event)
{
    QTableView::mousePressEvent(event);
}

void CVXToolSelectListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
}

void CVXToolSelectListCtrl::keyPressEvent(QKeyEvent* event)
{
    QTableView::keyPressEvent(event);
}

void CVXToolSelectListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting the event without action keeps the row menu, with its delete and copy commands,
    // out of the chooser.
    event->accept();
}

void CVXToolSelectListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
}

// ---- the dialog ----

namespace {
constexpr VXToolGridDialogIds kGridIds{CVXToolSelectDlg::IDC_UNITS_LABEL, CVXToolSelectDlg::IDC_UNITS_TEXT,
                                       CVXToolSelectDlg::IDC_SPINDLE_LABEL, CVXToolSelectDlg::IDC_SPINDLE_UNITS,
                                       CVXToolSelectDlg::IDC_FEED_LABEL,    CVXToolSelectDlg::IDC_FEED_UNITS,
                                       CVXToolSelectDlg::IDC_CAPTION1,      CVXToolSelectDlg::IDC_CAPTION2,
                                       CVXToolSelectDlg::IDC_CAPTION3};
} // namespace

// The result list belongs to the caller and must outlive the dialog; it may be null. The first
// table decides the kind and the job for the whole dialog.
CVXToolSelectDlg::CVXToolSelectDlg(const QList<CVXToolList*>& tables, bool multiple, QList<SelToolInfo>* result,
                                   const QString& title, QWidget* parent)
    : CVXDlg(IDD, parent), m_tables(tables), m_firstTable(tables.isEmpty() ? nullptr : tables.front()),
      m_multiple(multiple), m_result(result), m_title(title)
{
}

const vx::CommandMap* CVXToolSelectDlg::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXToolSelectDlg>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_NEW, &CVXToolSelectDlg::OnNew)
                                          .OnCommand(IDC_UNITS, &CVXToolSelectDlg::OnUnits)
                                          .Done();
    return &map;
}

void CVXToolSelectDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Select Tool"));
    setSizeGripEnabled(true);
    auto* top = new QVBoxLayout(this);
    VXAddUnitsLine(*this, top, kGridIds);
    m_list = new CVXToolSelectListCtrl(this);
    vx::SetControlId(m_list, IDC_LIST);
    m_list->setMinimumSize(600, 300);
    top->addWidget(m_list, 1);
    VXAddCaptionLine(*this, top, kGridIds);

    auto* buttons = new QHBoxLayout;
    for (const auto& [id, text] : {std::pair{int(IDC_UNITS), "&Units"},
                                   std::pair{int(IDC_NEW), "&New Aperture"},
                                   std::pair{vx::IDOK, "OK"},
                                   std::pair{vx::IDCANCEL, "Cancel"},
                                   std::pair{vx::IDHELP, "Help"}}) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setAutoDefault(false);
        b->setDefault(id == vx::IDOK);
        BindControl(b, id);
        buttons->addWidget(b);
    }
    // Position 2 lies between New and OK, so Units and New stay left while OK, Cancel and Help
    // move right.
    buttons->insertStretch(2, 1);
    top->addLayout(buttons);
}

CVXJob* CVXToolSelectDlg::Job() const
{
    return m_firstTable ? m_firstTable->GetJob() : nullptr;
}

void CVXToolSelectDlg::ShowUnits()
{
    VXShowUnitsLine(*this, kGridIds, Job() ? Job()->GetDisplayUnits() : 1,
                    m_firstTable && m_firstTable->GetKind() == TOOLLIST_DRILL);
}

bool CVXToolSelectDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    if (!m_firstTable) {
        EndDialog(vx::IDCANCEL);
        return true;
    }
    m_list->setSelectionMode(m_multiple ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
    m_list->Fill(m_tables);
    ShowUnits();
    const int kind = m_firstTable->GetKind();
    const bool drill = kind == TOOLLIST_DRILL;
    QString newText = QStringLiteral("&New Aper");
    if (drill)
        newText = QStringLiteral("&New Drill");
    else if (kind == TOOLLIST_PROBE)
        newText = QStringLiteral("&New Probe");
    SetDlgItemText(IDC_NEW, newText);
    GetDlgItem(IDC_NEW)->setEnabled(kind != TOOLLIST_PROBE);
    setWindowTitle(m_title);

    // The preselected tool is the one at that index of that table, whatever other tables hold.
    if (m_result && !m_result->isEmpty()) {
        const SelToolInfo wanted = m_result->front();
        const CVXJob* job = Job();
        const CVXToolList* table = job ? job->GetToolList(wanted.listNumber) : nullptr;
        // An index from an older state of the table may be out of range; then the first row chosen
        // by Fill stays selected.
        if (table && wanted.toolIndex >= 0 && wanted.toolIndex < table->GetNTools())
            m_list->SelectTool(table->GetToolAt(wanted.toolIndex));
    }
    // Emptied only after the preselection has been read, so that a dialog closed by any way but OK
    // leaves no stale choice.
    if (m_result)
        m_result->clear();
    m_list->setFocus(Qt::OtherFocusReason);
    return true;
}

bool CVXToolSelectDlg::OnMessage(const vx::Message& message, intptr_t& result)
{
    if (message.msg != WM_TOOLTABLE_SELCHANGED)
        return CVXDlg::OnMessage(message, result);
    VXShowCaptions(*this, kGridIds, message.lParam);
    result = 0;
    return true;
}

void CVXToolSelectDlg::OnNew()
{
    if (!m_firstTable || m_firstTable->GetKind() == TOOLLIST_PROBE)
        return;
    const int units = Job() ? Job()->GetDisplayUnits() : 1;
    CVXToolList* chosen = VXRunAddNewTool(m_tables, m_list->GetSelectedTool(), units);
    if (!chosen)
        return;
    m_list->Refill(m_tables);
    // The new tool is taken to be the last of the table it went into: with five tools now, index 4
    // is selected.
    if (chosen->GetNTools() > 0)
        m_list->SelectTool(chosen->GetToolAt(chosen->GetNTools() - 1));
}

void CVXToolSelectDlg::OnUnits()
{
    CVXJob* job = Job();
    if (!job)
        return;
    // Read before Refill, because resetting the model clears the selection; the tool itself
    // outlives the rows that show it.
    const CVXTool* selected = m_list->GetSelectedTool();
    job->SetDisplayUnits(VXToolChooseUnits(job->GetDisplayUnits()));
    m_list->Refill(m_tables);
    ShowUnits();
    if (selected)
        m_list->SelectTool(selected);
}

void CVXToolSelectDlg::OnOK()
{
    const QList<SelToolInfo> chosen = m_list->GetSelection();
    // Without a chosen tool there is nothing to answer: the dialog stays.
    if (chosen.isEmpty())
        return;
    if (m_result)
        *m_result = chosen;
    EndDialog(vx::IDOK);
}

void CVXToolSelectDlg::OnCancel()
{
    if (m_result)
        m_result->clear();
    EndDialog(vx::IDCANCEL);
}

// ---- the application's choosers ----

namespace {

// The tables of one kind's slots that hold tools or carry a name (never the editor's backup).
QList<CVXToolList*> OfferedTables(CVXJob* job, int first)
{
    QList<CVXToolList*> tables;
    // A null job ends the loop at once, giving an empty list, and ChooseOne then returns false
    // without opening a dialog.
    for (int slot = first; slot < first + kVXToolListsPerKind && job; ++slot) {
        CVXToolList* list = job->GetToolList(slot);
        if (list && !list->IsEmpty() && !list->IsEditorBackup())
            tables << list;
    }
    return tables;
}

bool ChooseOne(const QList<CVXToolList*>& tables, QList<CVXToolSelectDlg::SelToolInfo>& result, const QString& title)
{
    if (tables.isEmpty())
        return false;
    CVXToolSelectDlg dialog(tables, false, &result, title);
    return dialog.DoModal() == vx::IDOK && !result.isEmpty();
}

} // namespace

// The list number counts over all the job's slots, while the caller gets the position among the
// aperture slots: the third one gives 2. On false neither output is written.
bool VXSelectAperture(CVXJob* job, int* list, int* tool, const QString& title)
{
    QList<CVXToolSelectDlg::SelToolInfo> result;
    if (!ChooseOne(OfferedTables(job, kVXFirstAperSlot), result, title))
        return false;
    *list = result.front().listNumber - kVXFirstAperSlot;
    *tool = result.front().toolIndex;
    return true;
}

bool VXSelectDrill(CVXJob* job, int* rack, int* tool, const QString& title)
{
    QList<CVXToolSelectDlg::SelToolInfo> result;
    if (!ChooseOne(OfferedTables(job, kVXFirstDrillSlot), result, title))
        return false;
    *rack = result.front().listNumber - kVXFirstDrillSlot;
    *tool = result.front().toolIndex;
    return true;
}

bool VXSelectToolInList(CVXJob*, int* tool, CVXToolList* list, const QString& title)
{
    if (!list)
        return false;
    // The incoming *tool is the preselection here, unlike in the two choosers above, which start
    // on the first row. The given table is offered without the OfferedTables test.
    QList<CVXToolSelectDlg::SelToolInfo> result{{list->GetToolListNumber(), *tool}};
    if (!ChooseOne({list}, result, title))
        return false;
    *tool = result.front().toolIndex;
    return true;
}
