#pragma once
// The base of the program's tree controls: the explorer tree in its bar and dialog, and the
// chooser trees. A tree shows one job; each item owns the node that knows what part of the job
// the item stands for. Items keep their own text and icon, set when a node is inserted or
// refreshed, so painting never reads the job; nothing else reads it either while the job is busy.
//
// A tree tells its parent window (the nearest command target above it) about edits of the job
// (WM_EXPLORER_EDIT, sent) and about its own events (WM_NOTIFY: NM_EXPLORER_SETFOCUS, NM_DBLCLK,
// NM_RETURN, TVN_SELCHANGING, TVN_SELCHANGED).

#include "render/vxcolor.h"
#include "vx/accelerator.h"
#include "vx/commandtarget.h"

#include <QHash>
#include <QIcon>
#include <QItemSelectionModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CVXJob;
class CVXExplorerTreeNode;

// The kinds of explorer nodes; ENT_MIXED is the type of no selection or of several types.
enum ExplorerNodeType : int {
    ENT_HOLES_ROUTS = 1,
    ENT_UNASSIGNED_LAYERS = 2,
    ENT_PHYS_LAYERS = 3,
    ENT_BOMS = 4,
    ENT_APERTURE_TABLES = 5,
    ENT_DRILL_TABLES = 6,
    ENT_PROBE_TABLES = 7,
    ENT_APERTURE_TABLE = 8,
    ENT_DRILL_TABLE = 9,
    ENT_PHYS_LAYER = 10,
    ENT_DATA_LAYER = 11,
    ENT_PROBE_TABLE = 12,
    ENT_MIXED = 13,
};

// A tree's notifications to its parent (WM_NOTIFY codes).
inline constexpr int TVN_SELCHANGING = -450; // a non-zero reply keeps the old selection
inline constexpr int TVN_SELCHANGED = -451;

// The control id of the tree in the explorer bar and in the dialogs.
inline constexpr int IDC_EXPLORER_TREE = 1050;

// Where a node's item goes among its siblings.
enum class VXInsertAt { First, Last };

// A tree item that owns its node: deleting the item deletes the node.
class CVXTreeItem : public QTreeWidgetItem {
public:
    explicit CVXTreeItem(std::unique_ptr<CVXExplorerTreeNode> node);
    ~CVXTreeItem() override;
    CVXExplorerTreeNode* Node() const { return m_node.get(); }

private:
    std::unique_ptr<CVXExplorerTreeNode> m_node;
};

class CVXTreeCtrl : public QTreeWidget, public vx::CommandTarget {
    Q_OBJECT
public:
    explicit CVXTreeCtrl(QWidget* parent = nullptr);
    ~CVXTreeCtrl() override;

    CVXJob* GetJob() const { return m_job; }
    // WM_EXPLORER_SETJOB: the items go; with a job the tree is filled again, without one it
    // stays empty.
    void OnSetJob(CVXJob* job);
    // WM_EXPLORER_REFRESH: repopulates and repaints at once.
    void OnRefresh();

    // Rebuilds the items from the job: 1 when it did, 0 when the job is busy (the items stay)
    // or there is no job (the tree stays empty). The base builds nothing.
    virtual int Populate();
    // True when there is no job or the job is not busy.
    virtual bool CanEdit() const;
    // The colour table and the images, made before the first population.
    virtual void InitResources();
    // Shows the tree's context menu at a screen point; the base shows none.
    virtual void ShowContextMenu(QPoint screenPoint);
    // Editable items are drawn bold (the explorer tree).
    virtual bool ShowsEditableBold() const { return false; }

    bool IsPopulating() const { return m_populating; }
    // Deletes every item (and node) without telling anyone.
    void DeleteAllItems();
    // The job's version at the end of the last population.
    uint32_t GetSeenVersion() const { return m_seenVersion; }
    // Turns a set change flag of the job into a version step and answers the version.
    static uint32_t BringVersionUpToDate(CVXJob* job);

    // The common node type of the selected items; ENT_MIXED when none is selected or types differ.
    int GetSelectionType() const;
    static int GetNodeType(const QTreeWidgetItem* item);
    static CVXExplorerTreeNode* NodeOf(const QTreeWidgetItem* item);
    // The selected items in the order they were selected.
    QList<QTreeWidgetItem*> SelectedItemsInOrder() const;
    // Asks the selection model, which is ahead of the items' own flags while a change is told.
    bool IsItemSelected(const QTreeWidgetItem* item) const;

    // WM_EXPLORER_EDIT to the parent: 1 before a change of the job (go on only on a non-zero
    // reply), 0 after it. The reply; 0 when no parent answers.
    intptr_t NotifyParent(uintptr_t code);
    // A WM_NOTIFY of this tree to its parent; the reply.
    intptr_t NotifyParentOf(int code);

    // The texts and icons of node and everything below it again from the job; null: the whole
    // tree. Nothing without a job.
    void RefreshNodes(CVXExplorerTreeNode* node);
    // Each node takes its item's selection state.
    void StoreSelectionInNodes();
    // Every item, depth first: an item, its children, then its following siblings.
    void ForEachItem(const std::function<void(QTreeWidgetItem*)>& visit) const;

    // Keyboard moves of the caret (the current item); each ends by showing the caret.
    void MoveCaretRight();
    void MoveCaretLeft();
    void MoveCaretUp();
    void MoveCaretDown();
    // The dialog's answers to the edit bracket: the edit may go ahead; the rows are brought up
    // to date.
    bool BeforeEditCheck() { return true; }
    void AfterEditUpdate();

    // Inserts a new node under parent (null: a top-level item); the item it makes adopts it.
    // Answers the node's item, or null when the node made none (it is then deleted).
    QTreeWidgetItem* InsertNode(std::unique_ptr<CVXExplorerTreeNode> node, QTreeWidgetItem* parent, VXInsertAt at);
    // Puts a finished item into the tree (parent null: at the top level).
    void PlaceItem(QTreeWidgetItem* item, QTreeWidgetItem* parent, VXInsertAt at);

    // The colour table of the layer icons (made by InitResources).
    const CVXColor* ColorTable() const { return m_colors.get(); }
    // The layer icon in these colours: a pad disc left of a trace bar; made once per pair.
    QIcon LayerIcon(RGBQUAD pad, RGBQUAD line);
    // Images 1-9 of the tree's image list (table and folder letters).
    QIcon Image(int index) const;

    // The accelerator table the tree translates while it has a job (0: none).
    void SetAcceleratorTable(uint32_t resourceId);
    const vx::AcceleratorTable& Accelerators() const { return m_accelerators; }

    bool OnMessage(const vx::Message& message, intptr_t& result) override;
    bool PreTranslateMessage(const QKeyEvent& event) override;

    // Whether a selection change is being asked for or carried out.
    bool InSelectionChange() const { return m_selectionChangeDepth > 0; }

signals:
    // After every population that rebuilt the items.
    void populated();

protected:
    // The frame of every Populate: false (and nothing done) when the job is busy. Otherwise
    // populating is set, the images are made when needed and the items deleted.
    bool BeginPopulate();
    // The end of the frame: populating cleared, the job's version brought up to date and
    // remembered, `populated` emitted. Answers 1.
    int EndPopulate();
    // A population asked for during a selection change runs once the change is complete.
    bool DeferPopulateIfInSelectionChange();

    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

    // Selects item alone and makes it the caret (one selection change).
    void SelectAlone(QTreeWidgetItem* item);
    // Adds the items to the selection in one step.
    void AddToSelection(const QList<QTreeWidgetItem*>& items);
    // The selection order is the order of the items given (those selected).
    void SetSelectionOrder(const QList<QTreeWidgetItem*>& items);

    CVXJob* m_job = nullptr;
    bool m_populating = false;
    uint32_t m_seenVersion = 0;

private:
    friend class CVXTreeSelectionModel;
    // Asked by the selection model before a change: false keeps the old selection.
    bool AllowSelectionChange();
    // The same, refusing without asking again within a press that was refused once.
    bool AskSelectionChange();
    // Runs one mouse or key press of the item view.
    void AskOncePerGesture(const std::function<void()>& gesture);
    void MakeImages();

    vx::AcceleratorTable m_accelerators;
    std::unique_ptr<CVXColor> m_colors;
    std::array<QIcon, 10> m_images;
    bool m_imagesMade = false;
    QHash<uint64_t, QIcon> m_layerIcons;
    std::vector<QPersistentModelIndex> m_selectionOrder;
    int m_selectionChangeDepth = 0;
    // Set when the parent refused a selection change during the press being handled.
    bool m_selectionRefused = false;
    bool m_inGesture = false;
    bool m_refreshPosted = false;
    bool m_quiet = false;
};

// The selection model of the trees: a change is first offered to the parent (TVN_SELCHANGING),
// which may refuse it.
class CVXTreeSelectionModel : public QItemSelectionModel {
public:
    CVXTreeSelectionModel(QAbstractItemModel* model, CVXTreeCtrl* tree);
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    // A refused change keeps the caret where it is, too.
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;

private:
    // Whether the change must be offered to the parent first.
    bool NeedsAsking(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) const;
    // Whether the command would change which items are selected.
    bool WouldChange(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) const;
    CVXTreeCtrl* m_tree;
    // Set while a change the parent agreed to is carried out.
    bool m_agreed = false;
};

// After an edit of the job by the explorer: the next view that gets the focus redraws all views
// of its document.
void RequestViewRedraw();

// One line of a node's text for a tree item: line breaks and other control characters become
// blanks, and a very long text ends in an ellipsis.
QString VXItemDisplayText(const QString& text);
