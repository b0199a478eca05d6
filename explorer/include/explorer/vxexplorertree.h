#pragma once
// The explorer tree: the job's six folders with its layers and tool tables, their expansion and
// selection kept across repopulations (in the job, so the bar's tree and the dialog's agree),
// the context menu and the enable rules by what is selected, the single-key commands, and the
// drag of items of one type onto another item (to move them, or with Ctrl to copy them).
//
// A drag is the tree's own: the mouse is captured from the first move beyond the drag distance
// until the release, Esc, the right button or a context-menu request ends it.

#include "explorer/vxexplorerrules.h"
#include "explorer/vxtreectrl.h"

#include <QList>

#include <optional>

class QLabel;
class QStyleOptionViewItem;

// The end of every explorer edit, whatever happens inside: a job the edit changed marks its
// document modified, the tree is refreshed and the parent told the edit is over
// (WM_EXPLORER_EDIT 0).
class CVXExplorerEditScope {
public:
    explicit CVXExplorerEditScope(CVXTreeCtrl& tree);
    ~CVXExplorerEditScope();
    CVXExplorerEditScope(const CVXExplorerEditScope&) = delete;
    CVXExplorerEditScope& operator=(const CVXExplorerEditScope&) = delete;
    // What the edit did so far leaves the document as it was.
    void NothingChanged();

private:
    CVXTreeCtrl& m_tree;
    uint32_t m_version = 0;
};

class CVXExplorerTreeCtrl : public CVXTreeCtrl {
    Q_OBJECT
    VX_DECLARE_COMMAND_MAP()
public:
    // hostedInDialog: the tree of the explorer dialog (its Properties items are grey).
    explicit CVXExplorerTreeCtrl(bool hostedInDialog, QWidget* parent = nullptr);
    ~CVXExplorerTreeCtrl() override;

    int Populate() override;
    bool ShowsEditableBold() const override { return true; }
    void ShowContextMenu(QPoint screenPoint) override;
    void OnInitMenuPopup(vx::PopupMenu& menu) override;

    bool IsHostedInDialog() const { return m_hostedInDialog; }

    // The nodes of the selected items in selection order; empty when their types differ.
    std::vector<CVXExplorerTreeNode*> GetSelectedExplorerNodes() const;
    bool SelectionIsDataLayers() const;
    bool SelectionIsHolesRoutsLayers() const;
    // What the menus, update rules and keys read of the selection.
    ExplorerSelection SelectionFacts() const;

    // Drags.
    bool IsDragging() const { return m_dragging; }
    // Ends a running drag without dropping.
    void CancelDrag();
    QTreeWidgetItem* DropTarget() const { return m_dropTarget; }
    const QList<QTreeWidgetItem*>& DraggedItems() const { return m_dragged; }
    bool DragImageShown() const;

    // Whether the dragged items may be dropped on target, and the drop itself (copy: Ctrl was
    // down at the release; the parent has agreed to the edit).
    virtual bool CanDropExplorerItems(QTreeWidgetItem* target);
    virtual void DropExplorerItems(QTreeWidgetItem* target, bool copy);

    // Runs an explorer command on the selection, as its menu item, key or page button does.
    void RunExplorerCommand(uint32_t id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Restores expansion and selection from the nodes, depth first.
    void RestoreItemStates();
    void OnItemExpanded(QTreeWidgetItem* item, bool expanded);
    // Starts a drag of the selection from the item under pos; false when none starts.
    bool BeginExplorerDrag(QPoint pos, Qt::KeyboardModifiers modifiers);
    void TrackDrag(QPoint pos, Qt::KeyboardModifiers modifiers);
    void ShowDragCursor(bool copy);
    void OnUpdateExplorerCommand(vx::CmdUI& ui);
    void OnExplorerKey(int keyId);
    void OnExplorerCommand(int id) { RunExplorerCommand(uint32_t(id)); }
    void DeleteSelectedTables();
    void DeleteSelectedDataLayers();
    void DeleteSelectedPhysicalLayers();
    void ShowSelectedLayersInformation();
    // Shows err with the job's warning.
    void WarnOf(const QString& err) const;
    void OnCaretRightKey() { MoveCaretRight(); }
    void OnCaretLeftKey() { MoveCaretLeft(); }

    bool m_hostedInDialog;
    bool m_dragging = false;
    QTreeWidgetItem* m_dropTarget = nullptr;
    QList<QTreeWidgetItem*> m_dragged;
    QLabel* m_dragImage = nullptr;
    QPoint m_dragHotSpot;
    // A left press waiting for a drag or for its release.
    bool m_pressed = false;
    QPoint m_pressPos;
    // A press on a selected item changes the selection only at the release, so that a drag takes
    // the whole selection along.
    bool m_pressDeferred = false;
    Qt::KeyboardModifiers m_pressModifiers;
    std::optional<ExplorerSelection> m_menuFacts;
};
