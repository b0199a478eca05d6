/*
 * Runs the explorer's tree: it fills the tree with the group nodes, brings back the state stored
 * in them, and handles menus, keys and dragging. For menus and keys the selection is boiled down
 * to a set of facts, and the rule functions decide from those. A drag starts as a remembered mouse
 * press, becomes real once the mouse has moved far enough, follows the pointer to find a drop
 * target and ends on release. CancelDrag ends every drag, after a drop as well as on Escape or a
 * right click, and so is the one place that undoes the mouse grab.
 */
#include "explorer/vxexplorertree.h"

#include "explorer/vxexplorercommands.h"
#include "explorer/vxexplorernodes.h"

#include "vx/commandregistry.h"
#include "vx/popupmenu.h"
#include "vxdb/vxlayer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

const vx::CommandMap* CVXExplorerTreeCtrl::ThisCommandMap()
{
    // Built on the first call and shared by all instances. The base class map is handed in as the
    // parent of this one.
    static const vx::CommandMap map = [] {
        vx::CommandMapOf<CVXExplorerTreeCtrl> m(CVXTreeCtrl::ThisCommandMap());
        for (uint32_t id : ExplorerUpdateIds())
            m.OnUpdate(id, &CVXExplorerTreeCtrl::OnUpdateExplorerCommand);
        // Registered as a range of one id because the shared handler needs to be told which key it
        // was.
        for (uint32_t id : ExplorerKeyIds())
            m.OnCommandRange(id, id, &CVXExplorerTreeCtrl::OnExplorerKey);
        for (uint32_t id : ExplorerCommandIds())
            m.OnCommandRange(id, id, &CVXExplorerTreeCtrl::OnExplorerCommand);
        m.OnCommand(ID_EXPLORER_KEY_NUM_PLUS, &CVXExplorerTreeCtrl::OnCaretRightKey);
        m.OnCommand(ID_EXPLORER_KEY_NUM_MINUS, &CVXExplorerTreeCtrl::OnCaretLeftKey);
        return m.Done();
    }();
    return &map;
}

CVXExplorerTreeCtrl::CVXExplorerTreeCtrl(bool hostedInDialog, QWidget* parent)
    : CVXTreeCtrl(parent), m_hostedInDialog(hostedInDialog)
{
    SetAcceleratorTable(IDR_EXPLORER_ACCELERATORS);
    // These signals also fire for items expanded by code, which is why OnItemExpanded checks
    // m_populating.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnItemExpanded(item, false); });
}

// Releases the mouse if the tree is destroyed in the middle of a drag.
CVXExplorerTreeCtrl::~CVXExplorerTreeCtrl()
{
    CancelDrag();
}

int CVXExplorerTreeCtrl::Populate()
{
    // The dragged items are about to go.
    if (CanEdit() && !InSelectionChange())
        CancelDrag();
    // A refusal leaves the tree as it is and returns 0.
    if (!BeginPopulate())
        return 0;
    // Top to bottom: Hole/Rout Layers, Physical Layers, Unassigned Layers, Aperture Tables, Drill
    // Tables, Probe Tables.
    InsertNode(std::make_unique<CVXProbeListsTreeNode>(nullptr, this), nullptr, VXInsertAt::Last);
    // From here on each node goes in at the top, so the order of the calls is the reverse of what
    // is shown: the hole/rout node comes last and ends up first.
    InsertNode(std::make_unique<CVXRacksTreeNode>(nullptr, this), nullptr, VXInsertAt::First);
    InsertNode(std::make_unique<CVXAlistsTreeNode>(nullptr, this), nullptr, VXInsertAt::First);
    InsertNode(std::make_unique<CVXExplorerUnassignedLayersNode>(nullptr, this), nullptr, VXInsertAt::First);
    InsertNode(std::make_unique<CVXPhysLyrListTreeNode>(nullptr, this), nullptr, VXInsertAt::First);
    InsertNode(std::make_unique<CVXHolesRoutsTreeNode>(nullptr, this), nullptr, VXInsertAt::First);
    // Drops whatever the insertions selected, so that only the state stored in the nodes counts.
    clearSelection();
    RestoreItemStates();
    const QList<QTreeWidgetItem*> selected = SelectedItemsInOrder();
    QTreeWidgetItem* current = selected.isEmpty() ? topLevelItem(0) : selected.front();
    // Must come after RestoreItemStates. That step expands items, and with the flag already off
    // OnItemExpanded would write those expansions back into the nodes.
    m_populating = false;
    if (current) {
        // NoUpdate moves the current item without disturbing the selection just restored.
        selectionModel()->setCurrentIndex(indexFromItem(current), QItemSelectionModel::NoUpdate);
        scrollToItem(current);
    }
    viewport()->update();
    return EndPopulate();
}

void CVXExplorerTreeCtrl::RestoreItemStates()
{
    QList<QTreeWidgetItem*> selected;
    ForEachItem([&](QTreeWidgetItem* item) {
        const CVXExplorerTreeNode* node = NodeOf(item);
        if (!node)
            return;
        if (node->IsShownInTree()) {
            // Opens the parents so that the item can be seen, and stops climbing at the first one
            // that is already open.
            for (QTreeWidgetItem* up = item->parent(); up && !up->isExpanded(); up = up->parent())
                up->setExpanded(true);
        }
        if (node->IsSelectedInTree())
            selected << item;
    });
    // Selected items are gathered during the walk and added in one go afterwards; the order
    // recorded next is therefore the tree's order from that walk.
    AddToSelection(selected);
    SetSelectionOrder(selected);
}

// Stores the new state in the direct children, since a node remembers whether it is shown and not
// whether it is open. RestoreItemStates reads it back after the next rebuild.
void CVXExplorerTreeCtrl::OnItemExpanded(QTreeWidgetItem* item, bool expanded)
{
    if (m_populating)
        return;
    for (int i = 0; i < item->childCount(); ++i) {
        if (CVXExplorerTreeNode* node = NodeOf(item->child(i)))
            node->SetShownInTree(expanded);
    }
    if (!expanded)
        AfterEditUpdate();
}

// ---- selection -------------------------------------------------------------------------------

std::vector<CVXExplorerTreeNode*> CVXExplorerTreeCtrl::GetSelectedExplorerNodes() const
{
    std::vector<CVXExplorerTreeNode*> nodes;
    const QList<QTreeWidgetItem*> items = SelectedItemsInOrder();
    for (const QTreeWidgetItem* item : items) {
        CVXExplorerTreeNode* node = NodeOf(item);
        // One item without a node, or of another type than the first, empties the whole result.
        // Callers get nodes of a single type or nothing.
        if (!node || (!nodes.empty() && node->GetType() != nodes.front()->GetType()))
            return {};
        nodes.push_back(node);
    }
    return nodes;
}

namespace {
// Every selected item is a data layer whose class passes the test.
template <class Test>
bool SelectionIsDataLayersOf(const QList<QTreeWidgetItem*>& items, Test test)
{
    // Without this an empty selection would pass the test, as no item could fail it.
    if (items.isEmpty())
        return false;
    for (const QTreeWidgetItem* item : items) {
        const auto* node = dynamic_cast<const CVXDataLyrTreeNode*>(CVXTreeCtrl::NodeOf(item));
        const CVXDataLayer* layer = node ? node->GetDataLayer() : nullptr;
        if (!layer || !test(ClassifyDataLayerType(*layer)))
            return false;
    }
    return true;
}
} // namespace

// A DLC_MIXED layer passes neither this test nor the hole/rout one. Pad/trace, part and probe
// layers may be selected together and still pass.
bool CVXExplorerTreeCtrl::SelectionIsDataLayers() const
{
    return SelectionIsDataLayersOf(SelectedItemsInOrder(),
                                   [](int c) { return c == DLC_PAD_TRACE || c == DLC_PART || c == DLC_PROBE; });
}

bool CVXExplorerTreeCtrl::SelectionIsHolesRoutsLayers() const
{
    return SelectionIsDataLayersOf(SelectedItemsInOrder(), [](int c) { return c == DLC_HOLE_ROUT; });
}

ExplorerSelection CVXExplorerTreeCtrl::SelectionFacts() const
{
    // One menu's update pass asks once.
    if (m_menuFacts)
        return *m_menuFacts;
    ExplorerSelection facts;
    facts.type = GetSelectionType();
    facts.count = int(SelectedItemsInOrder().size());
    // The class tests walk the whole selection, so they run only for data layers; for other types
    // the flags keep their defaults.
    if (facts.type == ENT_DATA_LAYER) {
        facts.dataLayers = SelectionIsDataLayers();
        facts.holesRouts = SelectionIsHolesRoutsLayers();
    }
    facts.hosted = m_hostedInDialog;
    return facts;
}

// ---- menus, rules and keys -------------------------------------------------------------------

void CVXExplorerTreeCtrl::ShowContextMenu(QPoint screenPoint)
{
    // A right click during a drag means cancel, so no menu is opened for it.
    if (m_dragging) {
        CancelDrag();
        return;
    }
    const uint32_t menuId = ExplorerContextMenuId(SelectionFacts());
    vx::PopupMenu popup;
    if (menuId == 0 || !popup.Load(menuId, 0))
        return;
    vx::TrackPopupMenu(popup, vx::TPM_RIGHTBUTTON, screenPoint, this);
}

void CVXExplorerTreeCtrl::OnInitMenuPopup(vx::PopupMenu& menu)
{
    // Items without a rule (the Cancel items among them) stay enabled.
    m_menuFacts = SelectionFacts();
    // Asks this object about the menu's items, which leads to OnUpdateExplorerCommand for the ids
    // with a rule. The facts stored above spare a new walk over the selection for each item.
    vx::CommandRegistry::UpdateMenu(menu.Menu(), this, false);
    // Must be dropped after the pass, or later keys and menus would be judged by an old selection.
    m_menuFacts.reset();
}

// Only ever disables. The flag starts as true because the rule lookup leaves it alone when the id
// has no rule.
void CVXExplorerTreeCtrl::OnUpdateExplorerCommand(vx::CmdUI& ui)
{
    bool enabled = true;
    if (ExplorerUpdateRule(ui.Id(), SelectionFacts(), &enabled) && !enabled)
        ui.Enable(false);
}

void CVXExplorerTreeCtrl::OnExplorerKey(int keyId)
{
    // The command runs as from its menu item, grey or not (probe-table import says why it is
    // not there).
    if (const uint32_t command = ExplorerKeyCommand(uint32_t(keyId), SelectionFacts()))
        OnCmdMsg(command, vx::CN_COMMAND);
}

// ---- drag ------------------------------------------------------------------------------------

bool CVXExplorerTreeCtrl::DragImageShown() const
{
    return m_dragImage && m_dragImage->isVisible();
}

// Collects the selected items and starts the drag, or returns false without grabbing the mouse
// when there is no item at pos or the types differ.
bool CVXExplorerTreeCtrl::BeginExplorerDrag(QPoint pos, Qt::KeyboardModifiers modifiers)
{
    QTreeWidgetItem* item = itemAt(pos);
    if (!item)
        return false;
    // With Ctrl held, an unselected item under the pointer joins the selection and is dragged
    // along with it.
    if ((modifiers & Qt::ControlModifier) && !IsItemSelected(item))
        AddToSelection({item});
    // One drag carries one node type.
    m_dragged.clear();
    const QList<QTreeWidgetItem*> selected = SelectedItemsInOrder();
    for (QTreeWidgetItem* each : selected) {
        if (!m_dragged.isEmpty() && GetNodeType(each) != GetNodeType(m_dragged.front())) {
            m_dragged.clear();
            return false;
        }
        m_dragged << each;
    }
    if (m_dragged.isEmpty())
        return false;
    m_dragging = true;
    // Only a single item gets a picture under the pointer; several are shown by the cursor alone.
    if (m_dragged.size() == 1) {
        const QRect rect = visualItemRect(item);
        // Keeps the picture at the same offset from the pointer. A press at (50, 30) on a row
        // starting at (20, 24) gives (30, 6), so the picture first lies exactly over its row.
        m_dragHotSpot = pos - rect.topLeft();
        m_dragImage = new QLabel(viewport());
        // The label sits under the pointer and would otherwise take the mouse events meant for the
        // viewport.
        m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_dragImage->setText(item->text(0));
        m_dragImage->setEnabled(false);
        m_dragImage->resize(rect.size());
        m_dragImage->move(pos - m_dragHotSpot);
        m_dragImage->show();
    }
    // Moves and the release must arrive even when the pointer leaves the viewport. CancelDrag has
    // to release this grab.
    viewport()->grabMouse();
    return true;
}

// Depends on m_dropTarget, so TrackDrag sets the target before calling it.
void CVXExplorerTreeCtrl::ShowDragCursor(bool copy)
{
    if (!m_dropTarget)
        viewport()->setCursor(Qt::ForbiddenCursor);
    else
        viewport()->setCursor(copy ? Qt::DragCopyCursor : Qt::DragMoveCursor);
}

void CVXExplorerTreeCtrl::TrackDrag(QPoint pos, Qt::KeyboardModifiers modifiers)
{
    if (m_dragImage)
        m_dragImage->move(pos - m_dragHotSpot);
    QTreeWidgetItem* item = itemAt(pos);
    // An item that can't take the dragged nodes counts as no target, which gives the forbidden
    // cursor and makes a release there do nothing.
    m_dropTarget = item && CanDropExplorerItems(item) ? item : nullptr;
    ShowDragCursor(modifiers & Qt::ControlModifier);
    viewport()->update();
}

// Does nothing when no drag is running, so callers need not check first.
void CVXExplorerTreeCtrl::CancelDrag()
{
    if (!m_dragging)
        return;
    viewport()->releaseMouse();
    m_dragging = false;
    viewport()->unsetCursor();
    delete m_dragImage;
    m_dragImage = nullptr;
    m_dropTarget = nullptr;
    m_dragged.clear();
    m_pressed = false;
    viewport()->update();
}

void CVXExplorerTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (m_dropTarget && index == indexFromItem(m_dropTarget)) {
        // The target is painted as selected through a copy of the option; the real selection,
        // which is what is being dragged, stays unchanged.
        QStyleOptionViewItem highlighted = option;
        highlighted.state |= QStyle::State_Selected;
        CVXTreeCtrl::drawRow(painter, highlighted, index);
        return;
    }
    CVXTreeCtrl::drawRow(painter, option, index);
}

void CVXExplorerTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && m_dragging) {
        CancelDrag();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CVXTreeCtrl::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressPos = event->position().toPoint();
    m_pressModifiers = event->modifiers();
    QTreeWidgetItem* item = itemAt(m_pressPos);
    // A press on a selected item is held back, since acting on it now could reduce a multiple
    // selection to one item before it can be dragged. Shift presses act at once.
    m_pressDeferred = item && IsItemSelected(item) && !(event->modifiers() & Qt::ShiftModifier);
    if (m_pressDeferred) {
        // The base class does not see this press, so the focus has to be set here.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    CVXTreeCtrl::mousePressEvent(event);
}

void CVXExplorerTreeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        TrackDrag(pos, event->modifiers());
        event->accept();
        return;
    }
    // The distance is the sum of both axes: with a start distance of 10, a move by (6, 4) is
    // enough.
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the attempt, so a drag that can't start is not tried again on each
        // further move.
        m_pressed = false;
        // Starts from the place of the press, as the pointer may already be over another row.
        if (BeginExplorerDrag(m_pressPos, event->modifiers())) {
            m_pressDeferred = false;
            TrackDrag(pos, event->modifiers());
            event->accept();
            return;
        }
    }
    // While the press is held back, the base class must not see moves for a press it never
    // received.
    if (m_pressDeferred) {
        event->accept();
        return;
    }
    CVXTreeCtrl::mouseMoveEvent(event);
}

void CVXExplorerTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        if (QTreeWidgetItem* target = m_dropTarget) {
            // A zero answer from NotifyParent skips the drop, but the drag is still ended below.
            if (NotifyParent(1) != 0)
                DropExplorerItems(target, event->modifiers() & Qt::ControlModifier);
        }
        // Comes after the drop because it empties m_dragged and m_dropTarget.
        CancelDrag();
        if (QTreeWidgetItem* caret = currentItem()) {
            scrollToItem(caret);
            AddToSelection({caret});
        }
        event->accept();
        return;
    }
    m_pressed = false;
    if (event->button() == Qt::LeftButton && m_pressDeferred) {
        // No drag came: the press acts now, as a click.
        m_pressDeferred = false;
        // Replays the press with the saved position and modifiers, so that the base class gets a
        // press before the release that follows.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(m_pressPos), event->globalPosition(), Qt::LeftButton,
                          Qt::LeftButton, m_pressModifiers);
        CVXTreeCtrl::mousePressEvent(&press);
    }
    CVXTreeCtrl::mouseReleaseEvent(event);
}

void CVXExplorerTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    if (m_dragging) {
        // Updates the cursor at once, as pressing Ctrl sends no mouse move. Whether the drop
        // copies is read again from the modifiers at release.
        if (event->key() == Qt::Key_Control) {
            ShowDragCursor(true);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            CancelDrag();
            event->accept();
            return;
        }
    }
    CVXTreeCtrl::keyPressEvent(event);
}

void CVXExplorerTreeCtrl::keyReleaseEvent(QKeyEvent* event)
{
    // Counterpart of the Ctrl press: back to the move cursor while the mouse stands still.
    if (m_dragging && event->key() == Qt::Key_Control) {
        ShowDragCursor(false);
        event->accept();
        return;
    }
    CVXTreeCtrl::keyReleaseEvent(event);
}
