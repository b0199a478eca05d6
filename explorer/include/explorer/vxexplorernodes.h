#pragma once
// The nodes behind the explorer's tree items: the layer folders ("Hole/Rout Layers", "Physical
// Layers", "Unassigned Layers"), one physical layer, one data layer, the tool-table folders and
// one table. A node inserts its item and its children, gives the item's text and icon colours,
// says whether it is editable, and keeps whether its item was shown (expanded into view) and
// selected: layers and tables in the job's records, folders in one program-wide flag per class,
// so a repopulation and the other explorer tree see the same state.

#include "explorer/vxexploreriter.h"
#include "explorer/vxtreectrl.h"

#include <QString>

#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

class CVXJob;
class CVXDataLayer;
class CVXPhysicalLayer;
class CVXToolList;
class CVXAperList;
class CVXDrillRack;
class CVXProbeTable;
class CVXDataLayerIterator;

// String ids of the folder texts.
inline constexpr uint32_t IDS_HOLES_ROUTS_FOLDER = 20066;
inline constexpr uint32_t IDS_UNASSIGNED_FOLDER = 20067;
inline constexpr uint32_t IDS_PHYS_LAYERS_FOLDER = 20076;
inline constexpr uint32_t IDS_APERTURE_TABLES_FOLDER = 20077;
inline constexpr uint32_t IDS_DRILL_TABLES_FOLDER = 20078;
inline constexpr uint32_t IDS_PROBE_TABLES_FOLDER = 20151;

// The colour of a layer kind missing from an icon.
inline constexpr RGBQUAD kVXIconGrey{192, 192, 192, 0};

class CVXExplorerTreeNode {
public:
    CVXExplorerTreeNode(int type, CVXExplorerTreeNode* parent, CVXTreeCtrl* tree);
    virtual ~CVXExplorerTreeNode();
    CVXExplorerTreeNode(const CVXExplorerTreeNode&) = delete;
    CVXExplorerTreeNode& operator=(const CVXExplorerTreeNode&) = delete;

    // True when the node of any child item is editable.
    virtual bool IsEditable() const;
    virtual QString GetText() const { return {}; }
    virtual QString GetShortText() const { return {}; }
    // Makes the node's item with its children under parent and answers it; the base makes none.
    virtual QTreeWidgetItem* Insert(QTreeWidgetItem* parent, VXInsertAt at);
    // The texts and icons of this node's descendants and, with siblings, of its siblings and
    // theirs; then this node's own.
    virtual void Refresh(bool withSiblings);
    // The whole tree's.
    virtual void RefreshTree();
    virtual void CheckValid() {}
    virtual void SetShownInTree(bool) {}
    virtual bool IsShownInTree() const { return true; }
    virtual void SetSelectedInTree(bool) {}
    virtual bool IsSelectedInTree() const { return false; }

    int GetType() const { return m_type; }
    QTreeWidgetItem* GetItem() const { return m_item; }
    CVXExplorerTreeNode* GetParent() const { return m_parent; }
    CVXTreeCtrl* GetTree() const { return m_tree; }
    CVXJob* GetJob() const { return m_job; }

protected:
    // The node's item, not yet in the tree; it adopts the node.
    QTreeWidgetItem* MakeItem();
    // Puts the finished item in its place and gives it its look; answers it.
    QTreeWidgetItem* PlaceItem(QTreeWidgetItem* parent, VXInsertAt at);
    // Inserts a child node as the last child of this node's item.
    void InsertChild(std::unique_ptr<CVXExplorerTreeNode> child);
    // The item's text, icon and weight from the job.
    void UpdateItem();
    // The item's icon; layer nodes paint theirs from their colours.
    virtual QIcon ItemIcon() const { return {}; }
    // The explorer's two integers (shown, selected) of a job record.
    template <class R>
    static void SetRecordFlag(R* record, int R::*flag, bool on)
    {
        if (record)
            record->*flag = on ? 1 : 0;
    }
    template <class R>
    static bool RecordFlag(const R* record, int R::*flag)
    {
        return record && record->*flag != 0;
    }

    QTreeWidgetItem* m_item = nullptr;
    CVXExplorerTreeNode* m_parent;
    CVXTreeCtrl* m_tree;
    int m_type;
    CVXJob* m_job;

private:
    friend class CVXTreeCtrl;
    // Holds a new node until its item adopts it.
    std::unique_ptr<CVXExplorerTreeNode> m_self;
};

// Nodes with a layer icon.
class CVXLyrTreeNode : public CVXExplorerTreeNode {
public:
    using CVXExplorerTreeNode::CVXExplorerTreeNode;
    // The pad disc's and the trace bar's colours of the icon.
    virtual void GetIconColors(RGBQUAD* pad, RGBQUAD* line) const = 0;
    // The colours the item's icon shows now.
    void GetShownIconColors(RGBQUAD* pad, RGBQUAD* line) const;

protected:
    QIcon ItemIcon() const override;
    // Colours already worked out for the next look of the item (an insert that walked the
    // layers anyway).
    void SetNextIconColors(RGBQUAD pad, RGBQUAD line);

private:
    mutable RGBQUAD m_shownPad = kVXIconGrey;
    mutable RGBQUAD m_shownLine = kVXIconGrey;
    mutable bool m_nextKnown = false;
};

// Folders and physical layers: nodes whose children are data layers.
class CVXDataLayerParentNodeBase : public CVXLyrTreeNode {
public:
    using CVXLyrTreeNode::CVXLyrTreeNode;
    void GetIconColors(RGBQUAD*, RGBQUAD*) const override {}

protected:
    // The node's item with one data-layer child per layer the iterator yields.
    QTreeWidgetItem* InsertWithLayers(CVXDataLayerIterator& layers, QTreeWidgetItem* parent, VXInsertAt at);
};

// A folder: always shown; its selected state is one flag for the whole program, shared by every
// tree that shows such a folder. TFolder is the folder's own class.
template <class TBase, class TFolder>
class CVXFolderNode : public TBase {
public:
    using TBase::TBase;
    void SetSelectedInTree(bool selected) override { s_selected = selected; }
    bool IsSelectedInTree() const override { return s_selected; }
    static void SetFolderSelected(bool selected) { s_selected = selected; }

private:
    static inline bool s_selected = false;
};

// The icon colours of a set of data layers: per kind (pads, traces) grey when no layer has
// it, the table colour when all that have it share one, black for two or more.
void GetLayerIconColors(CVXDataLayerIterator& layers, RGBQUAD* pad, RGBQUAD* line, const CVXColor* table);

// The same, layer by layer.
class VXLayerIconColours {
public:
    void Add(const CVXDataLayer& layer);
    bool Complete() const { return m_pads.count >= 2 && m_traces.count >= 2; }
    void Result(RGBQUAD* pad, RGBQUAD* line, const CVXColor* table) const;

private:
    // The distinct colours of one kind, up to two, and the last one seen.
    struct Count {
        int count = 0;
        int colour = 0;
        void See(int c);
        RGBQUAD Result(const CVXColor* table) const;
    };
    Count m_pads;
    Count m_traces;
};

// A folder of the data layers a TLayers iterator yields.
template <class TFolder, class TLayers>
class CVXLayerSetFolderNode : public CVXFolderNode<CVXDataLayerParentNodeBase, TFolder> {
public:
    using CVXFolderNode<CVXDataLayerParentNodeBase, TFolder>::CVXFolderNode;
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, VXInsertAt at) override
    {
        TLayers layers(this->m_job);
        return this->InsertWithLayers(layers, parent, at);
    }
    void GetIconColors(RGBQUAD* pad, RGBQUAD* line) const override
    {
        TLayers layers(this->m_job);
        GetLayerIconColors(layers, pad, line, this->m_tree ? this->m_tree->ColorTable() : nullptr);
    }
};

class CVXHolesRoutsTreeNode
    : public CVXLayerSetFolderNode<CVXHolesRoutsTreeNode, CVXExplorerHolesRoutsDataLayerIterator> {
public:
    CVXHolesRoutsTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree);
    QString GetText() const override { return m_text; }
    int GetPhysicalLayerNum() const { return 0; }

private:
    QString m_text;
};

class CVXExplorerUnassignedLayersNode
    : public CVXLayerSetFolderNode<CVXExplorerUnassignedLayersNode, CVXExplorerUnassignedDataLayerIterator> {
public:
    CVXExplorerUnassignedLayersNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree);
    QString GetText() const override;
};

class CVXPhysLyrListTreeNode : public CVXFolderNode<CVXLyrTreeNode, CVXPhysLyrListTreeNode> {
public:
    CVXPhysLyrListTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree);
    QString GetText() const override;
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, VXInsertAt at) override;
    // Merged from the children, grey ones left out.
    void GetIconColors(RGBQUAD* pad, RGBQUAD* line) const override;
};

class CVXPhysLyrTreeNode : public CVXDataLayerParentNodeBase {
public:
    CVXPhysLyrTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index);
    QString GetText() const override;
    QString GetShortText() const override;
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, VXInsertAt at) override;
    void SetShownInTree(bool on) override { SetRecordFlag(GetPhysicalLayer(), &CVXPhysicalLayer::explorerShown, on); }
    bool IsShownInTree() const override { return RecordFlag(GetPhysicalLayer(), &CVXPhysicalLayer::explorerShown); }
    void SetSelectedInTree(bool on) override
    {
        SetRecordFlag(GetPhysicalLayer(), &CVXPhysicalLayer::explorerSelected, on);
    }
    bool IsSelectedInTree() const override { return RecordFlag(GetPhysicalLayer(), &CVXPhysicalLayer::explorerSelected); }
    void GetIconColors(RGBQUAD* pad, RGBQUAD* line) const override;
    int GetPhysicalLayerNum() const { return m_index; }
    CVXPhysicalLayer* GetPhysicalLayer() const;

private:
    int m_index;
};

class CVXDataLyrTreeNode : public CVXLyrTreeNode {
public:
    CVXDataLyrTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index);
    // Its view state is 2 (editable).
    bool IsEditable() const override;
    QString GetText() const override;
    QString GetShortText() const override;
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, VXInsertAt at) override;
    void SetShownInTree(bool on) override { SetRecordFlag(GetDataLayer(), &CVXDataLayer::explorerShown, on); }
    bool IsShownInTree() const override { return RecordFlag(GetDataLayer(), &CVXDataLayer::explorerShown); }
    void SetSelectedInTree(bool on) override { SetRecordFlag(GetDataLayer(), &CVXDataLayer::explorerSelected, on); }
    bool IsSelectedInTree() const override { return RecordFlag(GetDataLayer(), &CVXDataLayer::explorerSelected); }
    void GetIconColors(RGBQUAD* pad, RGBQUAD* line) const override;
    int GetIndex() const { return m_index; }
    CVXDataLayer* GetDataLayer() const;

private:
    int m_index;
};

// ---- tool tables ---------------------------------------------------------------------------

// One folder of tool tables: the tables of its kind that have tools, a name or a file name, in
// slot order.
class CVXToolTablesFolderNode : public CVXExplorerTreeNode {
public:
    using MakeTableNode = std::unique_ptr<CVXExplorerTreeNode> (*)(CVXExplorerTreeNode* folder, CVXTreeCtrl* tree,
                                                                   int index);
    // firstSlot: 0 aperture tables, 128 drill tables, 256 probe tables.
    CVXToolTablesFolderNode(int type, CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, uint32_t textId, int image,
                            int firstSlot, MakeTableNode makeTable);
    QString GetText() const override;
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, VXInsertAt at) override;

protected:
    QIcon ItemIcon() const override;

private:
    uint32_t m_textId;
    int m_image;
    int m_firstSlot;
    MakeTableNode m_makeTable;
};

// One tool table; index is its position within its kind (0-127).
class CVXToolTableNode : public CVXExplorerTreeNode {
public:
    CVXToolTableNode(int type, CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index, int firstSlot, int image);
    QString GetText() const override;
    QTreeWidgetItem* Insert(QTreeWidgetItem* parent, VXInsertAt at) override;
    void SetShownInTree(bool on) override { SetRecordFlag(GetToolList(), &CVXToolList::explorerShown, on); }
    bool IsShownInTree() const override { return RecordFlag(GetToolList(), &CVXToolList::explorerShown); }
    void SetSelectedInTree(bool on) override { SetRecordFlag(GetToolList(), &CVXToolList::explorerSelected, on); }
    bool IsSelectedInTree() const override { return RecordFlag(GetToolList(), &CVXToolList::explorerSelected); }
    int GetIndex() const { return m_index; }
    int GetToolListSlot() const { return m_firstSlot + m_index; }
    CVXToolList* GetToolList() const;

protected:
    QIcon ItemIcon() const override;

private:
    int m_index;
    int m_firstSlot;
    int m_image;
};

class CVXAListNode : public CVXToolTableNode {
public:
    CVXAListNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index);
    CVXAperList* GetAperList() const;
};

class CVXRackNode : public CVXToolTableNode {
public:
    CVXRackNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index);
    CVXDrillRack* GetDrillRack() const;
};

class CVXProbeListNode : public CVXToolTableNode {
public:
    CVXProbeListNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index);
    CVXProbeTable* GetProbeTable() const;
};

class CVXAlistsTreeNode : public CVXFolderNode<CVXToolTablesFolderNode, CVXAlistsTreeNode> {
public:
    CVXAlistsTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree);
};

class CVXRacksTreeNode : public CVXFolderNode<CVXToolTablesFolderNode, CVXRacksTreeNode> {
public:
    CVXRacksTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree);
};

class CVXProbeListsTreeNode : public CVXFolderNode<CVXToolTablesFolderNode, CVXProbeListsTreeNode> {
public:
    CVXProbeListsTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree);
};

// Sets the program-wide selected flag of every folder.
void VXSelectExplorerFolders(bool selected);
