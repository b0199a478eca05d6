/*
 * Runs the explorer dialog: a tree on the left and, on the right, a property sheet that shows one
 * page to match the selection. A selection is reduced to a common type, the type to a page
 * template, and the template to a page object, with the empty page as the fallback. Before the
 * selection changes, the shown page applies its edits and can hold the change back; afterwards the
 * page for the new nodes is loaded. When the tree is filled again the old nodes are gone, so the
 * page is reloaded without applying.
 */
#include "explorer/vxexplorerdlg.h"

#include "explorer/vxexplorernodes.h"

#include "vx/controlid.h"
#include "vx/dialogbuttons.h"
#include "vx/privatemessages.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// ---- pages -----------------------------------------------------------------------------------

CVXExplorerPropPage::CVXExplorerPropPage(int templateId) : CVXPropPage(templateId, 0) {}

// Stores plain pointers to nodes that belong to the tree, so a new selection must be set whenever
// the tree is rebuilt. An empty selection clears the first node as well.
void CVXExplorerPropPage::SetSelection(const std::vector<CVXExplorerTreeNode*>& nodes)
{
    m_firstNode = nodes.empty() ? nullptr : nodes.front();
    m_nodes = nodes;
}

CVXTreeCtrl* CVXExplorerPropPage::GetTreeCtrl() const
{
    return m_firstNode ? m_firstNode->GetTree() : nullptr;
}

CVXExplorerPlainPropPage::CVXExplorerPlainPropPage(int templateId, const QString& caption)
    : CVXExplorerPropPage(templateId)
{
    SetCaption(caption);
}

CVXEmptyPropPage::CVXEmptyPropPage() : CVXExplorerPlainPropPage(IDD_EMPTY_PAGE, QString()) {}

void CVXEmptyPropPage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("No Properties Available for the current selection(s)"), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    vx::SetControlId(text, vx::IDC_STATIC);
    layout->addWidget(text);
}

// ---- the sheet -------------------------------------------------------------------------------

int GetCommonSelectionType(const std::vector<CVXExplorerTreeNode*>& nodes)
{
    // An empty selection counts as mixed, which leads to the empty page.
    if (nodes.empty() || !nodes.front())
        return ENT_MIXED;
    const int type = nodes.front()->GetType();
    // The slot class of the first data layer, when it has one of the three.
    enum { kNone, kBom, kAperture, kDrill } slotClass = kNone;
    // Gives -1 for a node without a data layer, so that the caller always has a number to
    // classify.
    auto slotOf = [](const CVXExplorerTreeNode* node) {
        const auto* layerNode = dynamic_cast<const CVXDataLyrTreeNode*>(node);
        const CVXDataLayer* layer = layerNode ? layerNode->GetDataLayer() : nullptr;
        return layer ? layer->GetToolListNum() : -1;
    };
    // Slots outside the three named kinds, probe slots among them, all become kNone.
    auto classOf = [](int slot) {
        switch (VXToolListKindOfSlot(slot)) {
        case VXToolListKind::BOM: return kBom;
        case VXToolListKind::Apertures: return kAperture;
        case VXToolListKind::Drills: return kDrill;
        default: return kNone;
        }
    };
    if (type == ENT_DATA_LAYER)
        slotClass = classOf(slotOf(nodes.front()));
    // One node that is null or of another type makes the whole selection mixed.
    for (const CVXExplorerTreeNode* node : nodes) {
        if (!node || node->GetType() != type)
            return ENT_MIXED;
        // Data layers must also agree in slot class with the first one. A drill layer followed by
        // an aperture layer is mixed; when the first has no class, this test is skipped and the
        // type alone decides.
        if (type == ENT_DATA_LAYER && slotClass != kNone && classOf(slotOf(node)) != slotClass)
            return ENT_MIXED;
    }
    return type;
}

int ExplorerPageTemplateFor(const std::vector<CVXExplorerTreeNode*>& nodes)
{
    switch (GetCommonSelectionType(nodes)) {
    case ENT_APERTURE_TABLE: return IDD_APERTURE_TABLE_PAGE;
    case ENT_UNASSIGNED_LAYERS: return IDD_UNASSIGNED_PAGE;
    case ENT_PROBE_TABLES: return IDD_PROBE_TABLES_PAGE;
    case ENT_PHYS_LAYERS: return IDD_PHYS_LAYERS_PAGE;
    case ENT_DRILL_TABLES: return IDD_DRILL_TABLES_PAGE;
    case ENT_APERTURE_TABLES: return IDD_APERTURE_TABLES_PAGE;
    case ENT_BOMS: return IDD_BOMS_PAGE;
    case ENT_HOLES_ROUTS: return IDD_HOLES_ROUTS_PAGE;
    case ENT_DATA_LAYER: {
        // The list cannot be empty here, because an empty selection has already been typed as
        // mixed.
        const auto* node = dynamic_cast<const CVXDataLyrTreeNode*>(nodes.front());
        const CVXDataLayer* layer = node ? node->GetDataLayer() : nullptr;
        // The first layer picks the page for the whole selection. A slot that is not an aperture
        // slot, or a missing layer, gives the drill layer page.
        return layer && VXIsAperSlot(layer->GetToolListNum()) ? IDD_DATA_LAYER_PAGE : IDD_DRILL_LAYER_PAGE;
    }
    case ENT_PHYS_LAYER: return IDD_PHYS_LAYER_PAGE;
    case ENT_DRILL_TABLE: return IDD_DRILL_TABLE_PAGE;
    case ENT_PROBE_TABLE: return IDD_PROBE_TABLE_PAGE;
    default: return IDD_EMPTY_PAGE;
    }
}

CVXExplorerPropSheet::CVXExplorerPropSheet() : CVXPropSheet(QString(), nullptr, 0)
{
    // The empty page stands in for a selection without a page of its own.
    for (CVXExplorerPropPage* page :
         std::initializer_list<CVXExplorerPropPage*>{&m_emptyPage, &m_unassignedPage, &m_probeTablesPage,
                                                     &m_physicalLayersPage, &m_drillTablesPage, &m_apertureTablesPage,
                                                     &m_bomsPage, &m_holesRoutsPage})
        m_pages[page->GetTemplateId()] = page;
    // The sheet keeps these pages alive, while the map holds only plain pointers. As they are
    // entered last, a created page replaces a built-in one with the same template id.
    m_ownedPages = VXCreateExplorerPages();
    for (const auto& page : m_ownedPages)
        m_pages[page->GetTemplateId()] = page.get();
}

CVXExplorerPropSheet::~CVXExplorerPropSheet() = default;

// Never gives null: an unknown template id falls back to the empty page. The cast is needed
// because the method is const but its callers change the page.
CVXExplorerPropPage* CVXExplorerPropSheet::PageFor(int templateId) const
{
    const auto found = m_pages.find(templateId);
    return found != m_pages.end() ? found->second : const_cast<CVXEmptyPropPage*>(&m_emptyPage);
}

void CVXExplorerPropSheet::SetPage(int templateId, CVXExplorerPropPage* page)
{
    // A null page is ignored, so an entry can be replaced but not cleared. The sheet does not take
    // ownership.
    if (page)
        m_pages[templateId] = page;
}

void CVXExplorerPropSheet::SelectExplorerPage(const std::vector<CVXExplorerTreeNode*>& nodes)
{
    CVXExplorerPropPage* page = PageFor(ExplorerPageTemplateFor(nodes));
    // Read before the pages are swapped, since removing a page can move the focus.
    QWidget* focus = QApplication::focusWidget();
    // When the same page serves the new selection it stays in place and is only reloaded, which
    // spares the layout work and lets the focus return to its field.
    const bool kept = page == m_shown;
    if (!kept) {
        if (m_shown)
            RemovePage(m_shown);
        AddPage(page);
        m_shown = page;
    }
    // The selection must be set before the load, which reads from it.
    page->SetSelection(nodes);
    page->LoadFromSelection();
    SetActivePage(page);
    if (!kept) {
        // A new page's size reaches the dialog's layout only through its hint: the dialog
        // grows now to the page's minimum, so that no control is cut.
        updateGeometry();
        if (QLayout* outer = parentWidget() ? parentWidget()->layout() : nullptr)
            outer->activate();
    }
    if (kept && focus)
        focus->setFocus();
    // Looks at the focus afresh, after the page change. Only a line edit inside this sheet has its
    // text selected, ready to be typed over.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && isAncestorOf(edit))
        edit->selectAll();
}

bool CVXExplorerPropSheet::ApplyCurrentPage()
{
    // With no page shown there is nothing to apply, and true lets the caller go on.
    if (!m_shown)
        return true;
    // A field being edited commits its text first.
    m_shown->CommitFocus();
    return m_shown->ApplyChanges();
}

bool CVXExplorerPropSheet::PreTranslateMessage(const QKeyEvent& event)
{
    // Page keys are the tree's: they never reach a page's control. The Ctrl moves of the caret
    // go on to the dialog.
    if (event.key() == Qt::Key_PageUp || event.key() == Qt::Key_PageDown)
        return true;
    return CVXPropSheet::PreTranslateMessage(event);
}

// ---- the dialog ------------------------------------------------------------------------------

CVXExplorer::CVXExplorer(CVXJob* job, QWidget* parent) : CVXDlg(IDD_EXPLORER, parent), m_job(job) {}

// The tree is a child widget and is deleted by the base class, after m_sheet has been destroyed. A
// signal from it at that stage would reach OnPopulated with no sheet left, so the connection is
// cut here.
CVXExplorer::~CVXExplorer()
{
    // The page's nodes go with the tree.
    if (m_tree)
        disconnect(m_tree, nullptr, this, nullptr);
}

void CVXExplorer::BuildControls()
{
    setWindowTitle(QStringLiteral("Lumora Explorer"));
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    m_tree = new CVXExplorerTreeCtrl(true, this);
    vx::SetControlId(m_tree, IDC_EXPLORER_TREE);
    grid->addWidget(m_tree, 0, 0);
    // The tree gets two parts of the spare width and the sheet three. The sheet itself is put into
    // column 1 by OnInitDialog.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(0, 1);
    QHBoxLayout* buttons = vx::OkCancelButtons(*this);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 0, 1, 2);
    resize(800, 480);
}

bool CVXExplorer::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    // Puts the empty page in place, so the sheet has a page when it is created.
    m_sheet.SelectExplorerPage({});
    m_sheet.Create(this);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(&m_sheet, 0, 1);
    // Connected before the job is set, so that a signal sent while the tree fills is not missed.
    connect(m_tree, &CVXTreeCtrl::populated, this, [this] { OnPopulated(); });
    m_tree->setRootIsDecorated(false);
    m_tree->OnSetJob(m_job);
    // If the tree is still filling, OnPopulated chooses the page later; otherwise it is chosen
    // now.
    if (!m_tree->IsPopulating())
        OnSelectionChanged();
    m_tree->setFocus(Qt::OtherFocusReason);
    return false;
}

void CVXExplorer::OnSelectionChanged()
{
    // Changing pages can take the focus from the tree, so it is given back below if the tree had
    // it. Keyboard moves through the tree would otherwise stop after one step.
    QWidget* focus = QApplication::focusWidget();
    m_sheet.SelectExplorerPage(m_tree->GetSelectedExplorerNodes());
    m_tree->StoreSelectionInNodes();
    if (focus == m_tree)
        m_tree->setFocus(Qt::OtherFocusReason);
}

void CVXExplorer::OnPopulated()
{
    // The nodes the page held are gone; it shows the new ones and applies nothing.
    m_sheet.SelectExplorerPage(m_tree->GetSelectedExplorerNodes());
}

void CVXExplorer::OnOK()
{
    // The dialog stays open when the page refuses its changes.
    if (m_sheet.ApplyCurrentPage())
        EndDialog(vx::IDOK);
}

bool CVXExplorer::OnMessage(const vx::Message& message, intptr_t& result)
{
    // wParam selects the step: 0 updates the tree after an edit, 1 asks whether an edit may begin
    // and answers 1 or 0, and other values mark the document as modified and refresh its views.
    if (message.msg == vx::WM_EXPLORER_EDIT) {
        if (message.wParam == 0) {
            m_tree->AfterEditUpdate();
            result = 1;
        } else if (message.wParam == 1) {
            result = m_tree->BeforeEditCheck() ? 1 : 0;
        } else {
            IVXDocument* document = m_job ? m_job->GetDocument() : nullptr;
            if (document) {
                document->SetModifiedFlag(true);
                document->UpdateAllViews(nullptr, 2, {});
            }
            result = 1;
        }
        return true;
    }
    if (message.msg == vx::WM_NOTIFY && message.lParam) {
        const auto* header = reinterpret_cast<const vx::NotifyHeader*>(message.lParam);
        if (header->from == m_tree && (header->code == TVN_SELCHANGING || header->code == TVN_SELCHANGED)) {
            result = 0;
            // While the tree is being filled, selection changes are swallowed: the page may still
            // hold nodes that no longer exist, and OnPopulated will load the new ones.
            if (m_tree->IsPopulating())
                return true;
            // A result of 1 tells the tree to keep its selection, so edits that cannot be applied
            // are not lost by moving to another node.
            if (header->code == TVN_SELCHANGING)
                result = m_sheet.ApplyCurrentPage() ? 0 : 1;
            else
                OnSelectionChanged();
            return true;
        }
    }
    return CVXDlg::OnMessage(message, result);
}

bool CVXExplorer::PreTranslateMessage(const QKeyEvent& event)
{
    // Escape ends a drag first; without this test it would go on to the dialog's own handling.
    if (event.key() == Qt::Key_Escape && m_tree && m_tree->IsDragging()) {
        m_tree->CancelDrag();
        return true;
    }
    if (!(event.modifiers() & Qt::ControlModifier) || !m_tree)
        return CVXDlg::PreTranslateMessage(event);
    // Plus and minus move the caret only from the keypad. The same keys on the main block fall
    // through to the base class, as do all keys pressed without Ctrl.
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Left: m_tree->MoveCaretLeft(); return true;
    case Qt::Key_Up: m_tree->MoveCaretUp(); return true;
    case Qt::Key_Right: m_tree->MoveCaretRight(); return true;
    case Qt::Key_Down: m_tree->MoveCaretDown(); return true;
    case Qt::Key_Minus:
        if (keypad) {
            m_tree->MoveCaretLeft();
            return true;
        }
        break;
    case Qt::Key_Plus:
        if (keypad) {
            m_tree->MoveCaretRight();
            return true;
        }
        break;
    default: break;
    }
    return CVXDlg::PreTranslateMessage(event);
}
