/*
 * Shows a job as a tree whose items own explorer nodes, and lets the parent window have a say in
 * selection changes. A replacement selection model first works out whether a command would change
 * the selected rows and, if so, sends the parent a question that it can refuse. Rebuilding goes
 * through BeginPopulate and EndPopulate; in between, m_populating silences questions and notices,
 * as m_quiet does while items are deleted. A rebuild requested during a selection change is posted
 * for later. The order in which items were selected is kept separately in m_selectionOrder,
 * because Qt's selection model does not record it.
 */
#include "explorer/vxtreectrl.h"

#include "explorer/vxexplorernodes.h"

#include "view/vxview.h"
#include "vx/controlid.h"
#include "vx/dialog.h"
#include "vx/message.h"
#include "vx/privatemessages.h"
#include "vx/resources.h"
#include "vxdb/vxjob.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSet>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// A node's text is shown on one line; a name read from a file may hold anything.
constexpr int kMaxItemTextLength = 256;

QColor ToQColor(RGBQUAD q)
{
    return QColor(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Packs two colours of 24 bits into one number, the pad colour above the line colour. Red over
// blue gives 0xFF00000000FF. The cast to 64 bits is needed before shifting, or the pad colour
// would be pushed out of an int.
uint64_t IconKey(RGBQUAD pad, RGBQUAD line)
{
    auto rgb = [](RGBQUAD q) { return uint64_t(q.rgbRed) << 16 | uint64_t(q.rgbGreen) << 8 | q.rgbBlue; };
    return rgb(pad) << 24 | rgb(line);
}

// One to three letters stacked from the top left, each in its colour.
QIcon LetterImage(const QString& letter, std::initializer_list<QColor> colours)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(colours.size() > 1 ? 9 : 13);
    painter.setFont(font);
    int step = 0;
    for (const QColor& colour : colours) {
        painter.setPen(colour);
        // Each further letter moves 3 pixels right and down. The third box starts at 6 and is 10
        // wide, which just fits the 16 pixels of the image, so a fourth would be cut off.
        const QRect box = colours.size() > 1 ? QRect(step * 3, step * 3, 10, 10) : QRect(0, 0, 16, 16);
        painter.drawText(box, Qt::AlignCenter, letter);
        ++step;
    }
    return QIcon(pixmap);
}

// The tree's parent window: the nearest command target above it.
QObject* ParentTarget(const QWidget* tree)
{
    for (QWidget* w = tree->parentWidget(); w; w = w->parentWidget()) {
        if (vx::AsCommandTarget(w))
            return w;
    }
    return nullptr;
}

} // namespace

QString VXItemDisplayText(const QString& text)
{
    // Takes one character more than is shown: its presence tells below that the text was cut, and
    // the rest of a very long text is never scanned. A text of 300 characters becomes 256 plus the
    // ellipsis, while one of exactly 256 stays whole.
    QString line = text.left(kMaxItemTextLength + 1);
    for (QChar& c : line) {
        // Each such character is replaced by one space, so the length is unchanged and the test
        // below still holds.
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    if (line.size() > kMaxItemTextLength) {
        line.truncate(kMaxItemTextLength);
        line += QChar(0x2026);
    }
    return line;
}

void RequestViewRedraw()
{
    // Draws nothing itself; it only raises a global flag for later.
    g_bRedrawOnFocus = true;
}

// ---- items -----------------------------------------------------------------------------------

CVXTreeItem::CVXTreeItem(std::unique_ptr<CVXExplorerTreeNode> node) : m_node(std::move(node)) {}

// Deleting an item deletes its node too. Pointers to nodes therefore become invalid with
// DeleteAllItems.
CVXTreeItem::~CVXTreeItem() = default;

// ---- selection model -------------------------------------------------------------------------

CVXTreeSelectionModel::CVXTreeSelectionModel(QAbstractItemModel* model, CVXTreeCtrl* tree)
    : QItemSelectionModel(model, tree), m_tree(tree)
{
}

// Passes on to the overload for ranges, so that both forms of select go through the same question.
void CVXTreeSelectionModel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    select(QItemSelection(index, index), command);
}

// The parent is not asked when it has just agreed, while the tree is being filled or emptied, or
// when the command leaves the selected rows as they are. The cheap flags are tested first because
// WouldChange builds two sets of rows.
bool CVXTreeSelectionModel::NeedsAsking(const QItemSelection& selection,
                                        QItemSelectionModel::SelectionFlags command) const
{
    return !m_agreed && !m_tree->m_populating && !m_tree->m_quiet && WouldChange(selection, command);
}

void CVXTreeSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (!NeedsAsking(selection, command)) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    // The depth stays raised through both the question and the change. A handler may ask for a
    // rebuild in that time, and deleting the items then would invalidate the indexes in use here.
    ++m_tree->m_selectionChangeDepth;
    if (m_tree->AskSelectionChange())
        QItemSelectionModel::select(selection, command);
    --m_tree->m_selectionChangeDepth;
}

// Moves the caret and the selection together, so a refusal must stop both.
void CVXTreeSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    if (!NeedsAsking(QItemSelection(index, index), command)) {
        QItemSelectionModel::setCurrentIndex(index, command);
        return;
    }
    ++m_tree->m_selectionChangeDepth;
    if (m_tree->AskSelectionChange()) {
        // The base method calls select in turn, which would put the same question to the parent
        // again. The flag marks it as answered and is cleared right afterwards.
        m_agreed = true;
        QItemSelectionModel::setCurrentIndex(index, command);
        m_agreed = false;
    }
    --m_tree->m_selectionChangeDepth;
}

// Plays the command through on a set of rows without touching the real selection. With A selected,
// ClearAndSelect on A leaves {A} and needs no question, while Toggle on B gives {A, B} and does.
bool CVXTreeSelectionModel::WouldChange(const QItemSelection& selection,
                                        QItemSelectionModel::SelectionFlags command) const
{
    if (command == QItemSelectionModel::NoUpdate)
        return false;
    // The rows selected now and after the command; the tree has one column.
    auto rowsOf = [](const QModelIndexList& list) {
        QSet<QPersistentModelIndex> rows;
        for (const QModelIndex& i : list)
            rows.insert(i.siblingAtColumn(0));
        return rows;
    };
    const QSet<QPersistentModelIndex> before = rowsOf(selectedIndexes());
    // ClearAndSelect contains the Clear bit, so it starts from nothing; other commands start from
    // the present rows.
    QSet<QPersistentModelIndex> after = (command & QItemSelectionModel::Clear) ? QSet<QPersistentModelIndex>() : before;
    for (const QModelIndex& i : selection.indexes()) {
        const QPersistentModelIndex row = i.siblingAtColumn(0);
        if (command & QItemSelectionModel::Toggle) {
            if (after.contains(row))
                after.remove(row);
            else
                after.insert(row);
        } else if (command & QItemSelectionModel::Select) {
            after.insert(row);
        } else if (command & QItemSelectionModel::Deselect) {
            after.remove(row);
        }
    }
    return after != before;
}

// ---- the tree --------------------------------------------------------------------------------

CVXTreeCtrl::CVXTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Drags are the explorer's own (capture style), never the item view's.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // setSelectionModel does not delete the model it replaces, so the old one is remembered here
    // and deleted once the new one is connected.
    QItemSelectionModel* old = selectionModel();
    auto* veto = new CVXTreeSelectionModel(model(), this);
    setSelectionModel(veto);
    // The tree widget keeps its items' selected flags through a private slot that it connects
    // to its first selection model only.
    connect(veto, SIGNAL(selectionChanged(QItemSelection,QItemSelection)), this,
            SLOT(_q_selectionChanged(QItemSelection,QItemSelection)));
    delete old;
}

CVXTreeCtrl::~CVXTreeCtrl()
{
    // Set first, so that emptying the tree neither asks nor notifies the parent while the window
    // is being destroyed.
    m_quiet = true;
    DeleteAllItems();
}

// Puts m_quiet back to its earlier value and not to false, so a caller that had already set it,
// such as the destructor, stays quiet.
void CVXTreeCtrl::DeleteAllItems()
{
    const bool quiet = m_quiet;
    m_quiet = true;
    clear();
    m_selectionOrder.clear();
    m_quiet = quiet;
}

void CVXTreeCtrl::OnSetJob(CVXJob* job)
{
    // The items of the previous job go before m_job changes, so no node outlasts the switch.
    DeleteAllItems();
    m_job = job;
    if (m_job)
        Populate();
    else
        viewport()->update();
}

void CVXTreeCtrl::OnRefresh()
{
    // Cleared before Populate, so that a rebuild which has to be put off again can post a new
    // message.
    m_refreshPosted = false;
    Populate();
    viewport()->update();
    viewport()->repaint();
}

bool CVXTreeCtrl::CanEdit() const
{
    // Without a job this is true, which lets BeginPopulate go on and leave an empty tree. A job
    // with a busy count above 0 blocks the rebuild.
    return !m_job || m_job->GetBusyCount() == 0;
}

void CVXTreeCtrl::InitResources()
{
    if (!m_colors)
        m_colors = std::make_unique<CVXColor>(COLORREF(0));
    MakeImages();
}

void CVXTreeCtrl::MakeImages()
{
    if (m_imagesMade)
        return;
    const QColor red(192, 0, 0), blue(0, 0, 192), green(0, 128, 0), grey(128, 128, 128), teal(0, 128, 128);
    // Slot 0 is left empty, so index 0 means no picture.
    m_images[1] = LetterImage(QStringLiteral("P"), {red, blue});
    m_images[2] = LetterImage(QStringLiteral("U"), {green});
    m_images[3] = LetterImage(QStringLiteral("A"), {blue});
    m_images[4] = LetterImage(QStringLiteral("R"), {blue});
    m_images[5] = LetterImage(QStringLiteral("B"), {blue});
    m_images[6] = LetterImage(QStringLiteral("A"), {grey, teal, blue});
    m_images[7] = LetterImage(QStringLiteral("R"), {grey, teal, blue});
    m_images[8] = LetterImage(QStringLiteral("P"), {grey, teal, blue});
    m_images[9] = LetterImage(QStringLiteral("P"), {blue});
    m_imagesMade = true;
}

QIcon CVXTreeCtrl::Image(int index) const
{
    // An index outside the table gives an empty icon rather than an error.
    return index > 0 && index < int(m_images.size()) ? m_images[size_t(index)] : QIcon();
}

// Keeps one icon for each pair of colours, so layers drawn alike share it and the painting is done
// once per pair.
QIcon CVXTreeCtrl::LayerIcon(RGBQUAD pad, RGBQUAD line)
{
    const uint64_t key = IconKey(pad, line);
    auto found = m_layerIcons.constFind(key);
    if (found != m_layerIcons.constEnd())
        return *found;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        // The painter has a block of its own so that it finishes before the pixmap is put into an
        // icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(pad));
        painter.drawEllipse(QRectF(1, 4, 9, 9));
        // Smoothing helps the round pad, but would blur the straight edges of the bar.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(11, 1, 3, 14), ToQColor(line));
    }
    QIcon icon(pixmap);
    m_layerIcons.insert(key, icon);
    return icon;
}

void CVXTreeCtrl::SetAcceleratorTable(uint32_t resourceId)
{
    // An id of 0, or one without a resource, gives an empty table, and PreTranslateMessage then
    // skips the lookup.
    const std::vector<vx::Accel>* records = resourceId ? vx::Resources().Accelerators(resourceId) : nullptr;
    m_accelerators = records ? vx::AcceleratorTable(*records) : vx::AcceleratorTable();
}

// Turns the job's changed flag into a step of its version. Several changes since the last call
// make one step, and a call without changes returns the same number as before.
uint32_t CVXTreeCtrl::BringVersionUpToDate(CVXJob* job)
{
    if (!job)
        return 0;
    if (job->IsChanged()) {
        job->ClearChangeFlag();
        job->StepVersion();
    }
    return job->GetVersion();
}

// Returns 0 if the rebuild was refused, put off or had no job, and 1 otherwise. No items are added
// between the two halves here.
int CVXTreeCtrl::Populate()
{
    if (!BeginPopulate())
        return 0;
    return EndPopulate();
}

bool CVXTreeCtrl::DeferPopulateIfInSelectionChange()
{
    if (!InSelectionChange())
        return false;
    // The items must outlive the change that is running; the rebuild follows it.
    if (!m_refreshPosted) {
        m_refreshPosted = true;
        vx::PostMessage(this, vx::WM_EXPLORER_REFRESH);
    }
    return true;
}

// EndPopulate may follow only when this returns true, since on false m_populating is already off.
// The busy and selection tests come before the deletion, so a refused rebuild leaves the old items
// standing.
bool CVXTreeCtrl::BeginPopulate()
{
    if (!CanEdit() || DeferPopulateIfInSelectionChange())
        return false;
    m_populating = true;
    if (!m_imagesMade || !m_colors)
        InitResources();
    DeleteAllItems();
    if (!m_job) {
        // Nothing to show: the tree stays empty.
        m_populating = false;
        return false;
    }
    return true;
}

int CVXTreeCtrl::EndPopulate()
{
    // Switched off before the signal, so selection changes made by its receivers are asked about
    // and reported in the usual way. The version is recorded first, so they see it up to date.
    m_populating = false;
    m_seenVersion = BringVersionUpToDate(m_job);
    emit populated();
    return 1;
}

int CVXTreeCtrl::GetSelectionType() const
{
    const QList<QTreeWidgetItem*> items = SelectedItemsInOrder();
    // An empty selection gives the same answer as one of different types; callers can't tell the
    // two apart from this value.
    if (items.isEmpty())
        return ENT_MIXED;
    const int first = GetNodeType(items.front());
    for (const QTreeWidgetItem* item : items) {
        if (GetNodeType(item) != first)
            return ENT_MIXED;
    }
    return first;
}

CVXExplorerTreeNode* CVXTreeCtrl::NodeOf(const QTreeWidgetItem* item)
{
    // The cast gives null for a null item and for a plain tree item that carries no node.
    const auto* own = dynamic_cast<const CVXTreeItem*>(item);
    return own ? own->Node() : nullptr;
}

int CVXTreeCtrl::GetNodeType(const QTreeWidgetItem* item)
{
    const CVXExplorerTreeNode* node = NodeOf(item);
    return node ? node->GetType() : 0;
}

// Gives the items in the order they were selected, not from top to bottom. Indexes whose row has
// been removed are passed over.
QList<QTreeWidgetItem*> CVXTreeCtrl::SelectedItemsInOrder() const
{
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(m_selectionOrder.size()));
    for (const QPersistentModelIndex& index : m_selectionOrder) {
        if (index.isValid())
            items << itemFromIndex(index);
    }
    return items;
}

bool CVXTreeCtrl::IsItemSelected(const QTreeWidgetItem* item) const
{
    return item && selectionModel()->isSelected(indexFromItem(item));
}

// Keeps m_selectionOrder in step with the selection. Removed rows go out first, then new ones are
// added at the end: after A, C, B, deselecting C leaves A, B, and selecting it again gives A, B,
// C. This happens during a rebuild as well, when only the notice is held back.
void CVXTreeCtrl::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeWidget::selectionChanged(selected, deselected);
    if (!deselected.isEmpty()) {
        QSet<QPersistentModelIndex> gone;
        for (const QModelIndex& i : deselected.indexes())
            gone.insert(i.siblingAtColumn(0));
        std::erase_if(m_selectionOrder,
                      [&](const QPersistentModelIndex& p) { return !p.isValid() || gone.contains(p); });
    }
    for (const QModelIndex& i : selected.indexes()) {
        if (i.column() == 0)
            m_selectionOrder.emplace_back(i);
    }
    // Sent last, so that a handler which asks for the selected items gets the new order.
    if (!m_populating && !m_quiet)
        NotifyParentOf(TVN_SELCHANGED);
}

bool CVXTreeCtrl::AllowSelectionChange()
{
    // Any answer other than 0 is a refusal.
    return NotifyParentOf(TVN_SELCHANGING) == 0;
}

// Within one gesture a refusal holds for all further questions, so the parent is not asked again.
// An agreement is not remembered. Outside a gesture an old refusal has no effect.
bool CVXTreeCtrl::AskSelectionChange()
{
    if (m_inGesture && m_selectionRefused)
        return false;
    const bool allowed = AllowSelectionChange();
    if (!allowed)
        m_selectionRefused = true;
    return allowed;
}

// Ignores null, so callers may pass the neighbour or parent of an item without testing that there
// is one.
void CVXTreeCtrl::SelectAlone(QTreeWidgetItem* item)
{
    if (!item)
        return;
    selectionModel()->setCurrentIndex(indexFromItem(item), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Replaces the order but not the selection. Items that are not selected are dropped, and a
// selected item missing from the list will be missing from SelectedItemsInOrder too, so the list
// should hold the whole selection.
void CVXTreeCtrl::SetSelectionOrder(const QList<QTreeWidgetItem*>& items)
{
    m_selectionOrder.clear();
    // One pass over the selection: asking it about each item searches all its ranges, and a
    // repopulated tree with everything selected has hundreds.
    const QModelIndexList selectedIndexes = selectionModel()->selectedIndexes();
    const QSet<QModelIndex> selected(selectedIndexes.begin(), selectedIndexes.end());
    for (QTreeWidgetItem* item : items) {
        const QModelIndex index = item ? indexFromItem(item) : QModelIndex();
        if (index.isValid() && selected.contains(index))
            m_selectionOrder.emplace_back(index);
    }
}

// Expects items of this tree, none of them null. Everything goes into a single select call, so the
// parent gets one question for the whole list. The ranges do not follow the order of the list;
// SetSelectionOrder can set that afterwards.
void CVXTreeCtrl::AddToSelection(const QList<QTreeWidgetItem*>& items)
{
    // Siblings in a row make one range: a whole tree selected is a few ranges, not hundreds.
    std::map<QTreeWidgetItem*, std::vector<int>> rows;
    for (QTreeWidgetItem* item : items) {
        QTreeWidgetItem* parent = item->parent() ? item->parent() : invisibleRootItem();
        rows[parent].push_back(parent->indexOfChild(item));
    }
    QItemSelection selection;
    for (auto& [parent, siblings] : rows) {
        std::sort(siblings.begin(), siblings.end());
        for (size_t first = 0; first < siblings.size();) {
            size_t last = first;
            // Rows 2, 3, 4 and 7 become the ranges 2 to 4 and 7 to 7. Comparing with <= also lets
            // a row that was listed twice pass.
            while (last + 1 < siblings.size() && siblings[last + 1] <= siblings[last] + 1)
                ++last;
            selection.select(indexFromItem(parent->child(siblings[first])),
                             indexFromItem(parent->child(siblings[last])));
            first = last + 1;
        }
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

intptr_t CVXTreeCtrl::NotifyParent(uintptr_t code)
{
    return vx::SendMessage(ParentTarget(this), vx::WM_EXPLORER_EDIT, code, 0);
}

intptr_t CVXTreeCtrl::NotifyParentOf(int code)
{
    // The header lives on the stack. That works because the message is sent and answered before
    // this method returns; it must not be posted.
    vx::NotifyHeader header{this, uintptr_t(vx::ControlId(this)), code};
    return vx::SendMessage(ParentTarget(this), vx::WM_NOTIFY, header.idFrom, intptr_t(&header));
}

void CVXTreeCtrl::RefreshNodes(CVXExplorerTreeNode* node)
{
    if (!m_job)
        return;
    if (node) {
        node->Refresh(false);
    } else if (CVXExplorerTreeNode* first = NodeOf(topLevelItem(0))) {
        first->Refresh(true);
    }
}

// Walks the tree from top to bottom, each parent before its children. Children are pushed in
// reverse because the last one pushed is taken first. They are read after the visit, so visit must
// not delete the item it is given or one still waiting on the stack.
void CVXTreeCtrl::ForEachItem(const std::function<void(QTreeWidgetItem*)>& visit) const
{
    std::vector<QTreeWidgetItem*> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        visit(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.push_back(item->child(i));
    }
}

void CVXTreeCtrl::StoreSelectionInNodes()
{
    ForEachItem([this](QTreeWidgetItem* item) {
        if (CVXExplorerTreeNode* node = NodeOf(item))
            node->SetSelectedInTree(IsItemSelected(item));
    });
}

// A closed item is opened first, and the next call moves into it: below an open item with children
// lies its first child.
void CVXTreeCtrl::MoveCaretRight()
{
    QTreeWidgetItem* caret = currentItem();
    if (caret) {
        if (!caret->isExpanded())
            caret->setExpanded(true);
        else if (caret->childCount() > 0)
            SelectAlone(itemBelow(caret));
    }
    // The current item is read again, because the step above may have moved it or been refused by
    // the parent.
    if (currentItem())
        scrollToItem(currentItem());
}

void CVXTreeCtrl::MoveCaretLeft()
{
    QTreeWidgetItem* caret = currentItem();
    if (caret) {
        if (caret->isExpanded())
            caret->setExpanded(false);
        else
            SelectAlone(caret->parent());
    }
    if (currentItem())
        scrollToItem(currentItem());
}

void CVXTreeCtrl::MoveCaretUp()
{
    if (QTreeWidgetItem* caret = currentItem())
        SelectAlone(itemAbove(caret));
    if (currentItem())
        scrollToItem(currentItem());
}

void CVXTreeCtrl::MoveCaretDown()
{
    if (QTreeWidgetItem* caret = currentItem())
        SelectAlone(itemBelow(caret));
    if (currentItem())
        scrollToItem(currentItem());
}

void CVXTreeCtrl::AfterEditUpdate()
{
    viewport()->update();
}

QTreeWidgetItem* CVXTreeCtrl::InsertNode(std::unique_ptr<CVXExplorerTreeNode> node, QTreeWidgetItem* parent,
                                         VXInsertAt at)
{
    CVXExplorerTreeNode* raw = node.get();
    // The node holds itself for a moment, so that its Insert can pass the ownership on to the item
    // it creates.
    raw->m_self = std::move(node);
    QTreeWidgetItem* item = raw->Insert(parent, at);
    // A node that made no item is not kept.
    std::unique_ptr<CVXExplorerTreeNode> unadopted = std::move(raw->m_self);
    return item;
}

// A null parent means the top level. The new item goes before or after all its siblings, depending
// on the position asked for.
void CVXTreeCtrl::PlaceItem(QTreeWidgetItem* item, QTreeWidgetItem* parent, VXInsertAt at)
{
    if (parent)
        parent->insertChild(at == VXInsertAt::First ? 0 : parent->childCount(), item);
    else
        insertTopLevelItem(at == VXInsertAt::First ? 0 : topLevelItemCount(), item);
}

void CVXTreeCtrl::ShowContextMenu(QPoint) {}

bool CVXTreeCtrl::OnMessage(const vx::Message& message, intptr_t& result)
{
    switch (message.msg) {
    case vx::WM_EXPLORER_SETJOB:
        // The job pointer travels in lParam, and null is allowed: the tree is then just emptied.
        OnSetJob(reinterpret_cast<CVXJob*>(message.lParam));
        result = 0;
        return true;
    case vx::WM_EXPLORER_REFRESH:
        OnRefresh();
        result = 0;
        return true;
    default:
        return CommandTarget::OnMessage(message, result);
    }
}

bool CVXTreeCtrl::PreTranslateMessage(const QKeyEvent& event)
{
    // Shortcuts work only while a job is set; otherwise the key takes the ordinary route.
    if (m_job && !m_accelerators.IsEmpty() && vx::TranslateAccelerator(m_accelerators, event, this))
        return true;
    return CommandTarget::PreTranslateMessage(event);
}

void CVXTreeCtrl::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    NotifyParentOf(vx::NM_EXPLORER_SETFOCUS);
}

void CVXTreeCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // From the keyboard there is no click position, so the menu opens near the corner of the
    // viewport and needs no item under it.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        ShowContextMenu(viewport()->mapToGlobal(QPoint(5, 5)));
        return;
    }
    // A click arrives in the viewport's coordinates.
    QTreeWidgetItem* item = itemAt(event->pos());
    // Opens only over a selected item, because a right click does not select the one beneath it.
    if (item && IsItemSelected(item))
        ShowContextMenu(event->globalPos());
}

void CVXTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    // The right button leaves the selection alone; the context menu follows it.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    AskOncePerGesture([&] { QTreeWidget::mousePressEvent(event); });
}

void CVXTreeCtrl::AskOncePerGesture(const std::function<void()>& gesture)
{
    // The item view moves the caret before it asks for the selection, and may ask twice for one
    // press: one refusal refuses the whole press, and the caret goes back.
    const QPersistentModelIndex caret = currentIndex();
    // Only the outermost call resets and evaluates the flags. A nested one must not wipe out a
    // refusal that was already given.
    const bool outer = !m_inGesture;
    if (outer) {
        m_inGesture = true;
        m_selectionRefused = false;
    }
    gesture();
    if (!outer)
        return;
    m_inGesture = false;
    // NoUpdate moves the caret alone: the selection stays as it is and the parent is not asked
    // again.
    if (m_selectionRefused && currentIndex() != caret)
        selectionModel()->setCurrentIndex(caret, QItemSelectionModel::NoUpdate);
}

void CVXTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // An answer other than 0 means the parent has dealt with the double click, so the tree does
    // not also open or close the item.
    if (event->button() == Qt::LeftButton && NotifyParentOf(vx::NM_DBLCLK) != 0) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CVXTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    // Both Enter keys are offered to the parent first. The remaining keys run as one gesture,
    // since arrows and the like can change the selection just as a mouse press does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && NotifyParentOf(vx::NM_RETURN) != 0) {
        event->accept();
        return;
    }
    AskOncePerGesture([&] { QTreeWidget::keyPressEvent(event); });
}
