/*
 * Provides the nodes behind the items of the explorer tree and derives their text, icon and bold
 * state from the job. Insert makes a node's item, adds the children and only then places the item,
 * because its look may depend on them. Nodes keep an index into the job and look the object up on
 * each use, so the tree must be filled again when indexes change. Layer icons boil down to one pad
 * and one line colour: grey for none, the table's colour for one, black for several. A refresh
 * works from the children upwards, so that a folder reads looks that are already current.
 */
#include "explorer/vxexplorernodes.h"

#include "explorer/vxexploreriter.h"

#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <QFont>

// The setting belongs to the folder classes and not to single nodes, so one call covers every
// tree. A new folder class with such a setting has to be added here.
void VXSelectExplorerFolders(bool selected)
{
    CVXHolesRoutsTreeNode::SetFolderSelected(selected);
    CVXExplorerUnassignedLayersNode::SetFolderSelected(selected);
    CVXPhysLyrListTreeNode::SetFolderSelected(selected);
    CVXAlistsTreeNode::SetFolderSelected(selected);
    CVXRacksTreeNode::SetFolderSelected(selected);
    CVXProbeListsTreeNode::SetFolderSelected(selected);
}

// ---- the base --------------------------------------------------------------------------------

CVXExplorerTreeNode::CVXExplorerTreeNode(int type, CVXExplorerTreeNode* parent, CVXTreeCtrl* tree)
    : m_parent(parent), m_tree(tree), m_type(type), m_job(tree ? tree->GetJob() : nullptr)
{
}

CVXExplorerTreeNode::~CVXExplorerTreeNode() = default;

// A node counts as editable as soon as one child does, and the search ends at the data layer
// nodes, which answer from their view state. Before the item exists there are no children to ask,
// so the answer is no.
bool CVXExplorerTreeNode::IsEditable() const
{
    if (!m_item)
        return false;
    for (int i = 0; i < m_item->childCount(); ++i) {
        const CVXExplorerTreeNode* child = CVXTreeCtrl::NodeOf(m_item->child(i));
        if (child && child->IsEditable())
            return true;
    }
    return false;
}

QTreeWidgetItem* CVXExplorerTreeNode::Insert(QTreeWidgetItem*, VXInsertAt)
{
    return nullptr;
}

// The item takes over m_self, while m_item stays behind as a plain pointer to it. As m_self is
// empty afterwards, this may run only once per node, and before InsertChild or PlaceItem, which
// both need m_item.
QTreeWidgetItem* CVXExplorerTreeNode::MakeItem()
{
    m_item = new CVXTreeItem(std::move(m_self));
    return m_item;
}

// The look is set before the item enters the tree. It must come after the children are inserted,
// since the bold state is found by asking them.
QTreeWidgetItem* CVXExplorerTreeNode::PlaceItem(QTreeWidgetItem* parent, VXInsertAt at)
{
    UpdateItem();
    m_tree->PlaceItem(m_item, parent, at);
    return m_item;
}

// Adding at the end keeps the children in the order in which the caller's walk finds them.
void CVXExplorerTreeNode::InsertChild(std::unique_ptr<CVXExplorerTreeNode> child)
{
    m_tree->InsertNode(std::move(child), m_item, VXInsertAt::Last);
}

void CVXExplorerTreeNode::UpdateItem()
{
    if (!m_item)
        return;
    // An item told of no change repaints nothing.
    const QString text = VXItemDisplayText(GetText());
    if (m_item->text(0) != text)
        m_item->setText(0, text);
    // Called once per update on purpose: for layer nodes the call uses up colours left by
    // SetNextIconColors, and a second call would compute them anew.
    const QIcon icon = ItemIcon();
    // Equal cache keys mean the same icon, which makes this much cheaper than comparing pictures.
    if (icon.cacheKey() != m_item->icon(0).cacheKey())
        m_item->setIcon(0, icon);
    if (m_tree && m_tree->ShowsEditableBold()) {
        const bool bold = IsEditable();
        if (bold != m_item->font(0).bold()) {
            QFont font = m_item->font(0);
            font.setBold(bold);
            m_item->setFont(0, font);
        }
    }
}

// Brings the subtree up to date, children before parent, and with withSiblings the whole level.
// Only the first child is called with true, as it takes care of its brothers.
void CVXExplorerTreeNode::Refresh(bool withSiblings)
{
    if (!m_item)
        return;
    if (CVXExplorerTreeNode* first = m_item->childCount() > 0 ? CVXTreeCtrl::NodeOf(m_item->child(0)) : nullptr)
        first->Refresh(true);
    if (withSiblings) {
        QTreeWidgetItem* parent = m_item->parent();
        // A top level item has no parent, so its level is read from the tree itself.
        const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
        const int own = parent ? parent->indexOfChild(m_item) : m_tree->indexOfTopLevelItem(m_item);
        auto sibling = [&](int i) { return CVXTreeCtrl::NodeOf(parent ? parent->child(i) : m_tree->topLevelItem(i)); };
        // Siblings are called with false, or each would start on its neighbours again without end.
        // They still descend into their own children. With own at 2 of 5, the order is 1, 0, 3, 4
        // and then this node.
        for (int i = own - 1; i >= 0; --i) {
            if (CVXExplorerTreeNode* node = sibling(i))
                node->Refresh(false);
        }
        for (int i = own + 1; i < count; ++i) {
            if (CVXExplorerTreeNode* node = sibling(i))
                node->Refresh(false);
        }
    }
    // Comes last because bold state and folder colours are read from the children refreshed above.
    UpdateItem();
}

void CVXExplorerTreeNode::RefreshTree()
{
    if (m_tree)
        m_tree->RefreshNodes(nullptr);
}

// ---- layer nodes -----------------------------------------------------------------------------

void CVXLyrTreeNode::SetNextIconColors(RGBQUAD pad, RGBQUAD line)
{
    // Leaves colours for the next ItemIcon call, for a caller that already knows them and wants to
    // spare a second walk.
    m_shownPad = pad;
    m_shownLine = line;
    m_nextKnown = true;
}

// Returns the colours of the last icon without computing anything, so the node must have been
// updated before for them to be current.
void CVXLyrTreeNode::GetShownIconColors(RGBQUAD* pad, RGBQUAD* line) const
{
    *pad = m_shownPad;
    *line = m_shownLine;
}

QIcon CVXLyrTreeNode::ItemIcon() const
{
    // Without colours set in advance, both start as grey and GetIconColors fills in what it finds.
    // They are kept so that a parent folder can read them later.
    if (!m_nextKnown) {
        m_shownPad = m_shownLine = kVXIconGrey;
        GetIconColors(&m_shownPad, &m_shownLine);
    }
    // Colours set in advance serve for one icon only; the next refresh must ask GetIconColors
    // again, as layers may have changed meanwhile.
    m_nextKnown = false;
    return m_tree ? m_tree->LayerIcon(m_shownPad, m_shownLine) : QIcon();
}

QTreeWidgetItem* CVXDataLayerParentNodeBase::InsertWithLayers(CVXDataLayerIterator& layers, QTreeWidgetItem* parent,
                                                              VXInsertAt at)
{
    MakeItem();
    // The icon of the set comes from the same walk.
    VXLayerIconColours colours;
    // The walk must run to its end even when the colours are already settled, since every layer
    // found needs its own child.
    while (layers.Next()) {
        if (const CVXDataLayer* layer = layers.GetCurrentLayer())
            colours.Add(*layer);
        InsertChild(std::make_unique<CVXDataLyrTreeNode>(this, m_tree, layers.GetCurrentIndex()));
    }
    RGBQUAD pad = kVXIconGrey, line = kVXIconGrey;
    colours.Result(&pad, &line, m_tree ? m_tree->ColorTable() : nullptr);
    // Must precede PlaceItem, which fetches the icon through UpdateItem.
    SetNextIconColors(pad, line);
    return PlaceItem(parent, at);
}

namespace {
RGBQUAD TableColour(const CVXColor* table, int index)
{
    RGBQUAD quad;
    if (table)
        table->GetRGBQuad(&quad, index);
    return quad;
}

} // namespace

// Tells none, one and several colours apart, with 2 standing for several. Colours 5, 5, 7 give
// counts 1, 1, 2, and later ones are ignored. The count test comes first because colour means
// nothing while the count is 0.
void VXLayerIconColours::Count::See(int c)
{
    if (count >= 2)
        return;
    if (count == 0 || c != colour)
        ++count;
    colour = c;
}

// Grey for no colour, the table's entry for a single one, black for several.
RGBQUAD VXLayerIconColours::Count::Result(const CVXColor* table) const
{
    if (count == 0)
        return kVXIconGrey;
    return count == 1 ? TableColour(table, colour) : RGBQUAD{0, 0, 0, 0};
}

void VXLayerIconColours::Add(const CVXDataLayer& layer)
{
    // The count is tested first so that a layer's contents are not searched once two colours are
    // known. Layers without points have no say in the pad colour, and those without lines none in
    // the line colour.
    if (m_pads.count < 2 && layer.HasPoints(0, 3, false))
        m_pads.See(layer.GetPointColor());
    if (m_traces.count < 2 && layer.HasLines(0, 3, false))
        m_traces.See(layer.GetLineColor());
}

void VXLayerIconColours::Result(RGBQUAD* pad, RGBQUAD* line, const CVXColor* table) const
{
    *pad = m_pads.Result(table);
    *line = m_traces.Result(table);
}

// Stops as soon as more layers cannot change the result, so the iterator may be left in mid-walk
// and should be a fresh one for each call.
void GetLayerIconColors(CVXDataLayerIterator& layers, RGBQUAD* pad, RGBQUAD* line, const CVXColor* table)
{
    VXLayerIconColours colours;
    while (!colours.Complete() && layers.Next()) {
        if (const CVXDataLayer* layer = layers.GetCurrentLayer())
            colours.Add(*layer);
    }
    colours.Result(pad, line, table);
}

CVXHolesRoutsTreeNode::CVXHolesRoutsTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree)
    : CVXLayerSetFolderNode(ENT_HOLES_ROUTS, parent, tree), m_text(LoadStr(IDS_HOLES_ROUTS_FOLDER))
{
}

CVXExplorerUnassignedLayersNode::CVXExplorerUnassignedLayersNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree)
    : CVXLayerSetFolderNode(ENT_UNASSIGNED_LAYERS, parent, tree)
{
}

QString CVXExplorerUnassignedLayersNode::GetText() const
{
    return LoadStr(IDS_UNASSIGNED_FOLDER);
}

CVXPhysLyrListTreeNode::CVXPhysLyrListTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree)
    : CVXFolderNode(ENT_PHYS_LAYERS, parent, tree)
{
}

QString CVXPhysLyrListTreeNode::GetText() const
{
    return LoadStr(IDS_PHYS_LAYERS_FOLDER);
}

// Each child gets the physical layer's number in the job, which differs from its place in the
// folder when the iterator skips layers.
QTreeWidgetItem* CVXPhysLyrListTreeNode::Insert(QTreeWidgetItem* parent, VXInsertAt at)
{
    MakeItem();
    CVXExplorerPhysLayersIterator physical(m_job);
    while (physical.Next())
        InsertChild(std::make_unique<CVXPhysLyrTreeNode>(this, m_tree, physical.GetCurrentPhysicalLayer()));
    return PlaceItem(parent, at);
}

void CVXPhysLyrListTreeNode::GetIconColors(RGBQUAD* pad, RGBQUAD* line) const
{
    RGBQUAD outPad = kVXIconGrey, outLine = kVXIconGrey;
    int padCount = 0, lineCount = 0;
    // A second colour of a kind makes that part black.
    auto merge = [](RGBQUAD child, RGBQUAD& out, int& count) {
        // Grey children are left out, as they have nothing of that kind. Red, red, grey, blue
        // leaves the count at 1 until blue raises it to 2 and the result to black. A black child
        // followed by any other colour also ends in black.
        if (count >= 2 || child == kVXIconGrey || child == out)
            return;
        ++count;
        out = count >= 2 ? RGBQUAD{0, 0, 0, 0} : child;
    };
    // Ends early once both parts are black for good. Without an item the loop does not run and
    // both stay grey.
    for (int i = 0; m_item && i < m_item->childCount() && (padCount < 2 || lineCount < 2); ++i) {
        const auto* child = dynamic_cast<const CVXLyrTreeNode*>(CVXTreeCtrl::NodeOf(m_item->child(i)));
        if (!child)
            continue;
        // The children's looks are brought up to date before their folder's.
        RGBQUAD childPad = kVXIconGrey, childLine = kVXIconGrey;
        child->GetShownIconColors(&childPad, &childLine);
        merge(childPad, outPad, padCount);
        merge(childLine, outLine, lineCount);
    }
    *pad = outPad;
    *line = outLine;
}

CVXPhysLyrTreeNode::CVXPhysLyrTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index)
    : CVXDataLayerParentNodeBase(ENT_PHYS_LAYER, parent, tree), m_index(index)
{
}

// Looked up anew on each call, so no pointer into the job is held between calls. The result can be
// null, which the text methods answer with an empty string.
CVXPhysicalLayer* CVXPhysLyrTreeNode::GetPhysicalLayer() const
{
    return m_job ? m_job->GetNthPhysicalLayer(m_index) : nullptr;
}

QString CVXPhysLyrTreeNode::GetText() const
{
    const CVXPhysicalLayer* layer = GetPhysicalLayer();
    return layer ? layer->GetStrText() : QString();
}

QString CVXPhysLyrTreeNode::GetShortText() const
{
    const CVXPhysicalLayer* layer = GetPhysicalLayer();
    return layer ? layer->GetStrShortText() : QString();
}

QTreeWidgetItem* CVXPhysLyrTreeNode::Insert(QTreeWidgetItem* parent, VXInsertAt at)
{
    // Limited to this physical layer, and to its layers that are not blank and have no drill
    // tools.
    CVXExplorerPhysLayersDataLayerIterator layers(m_job, 0, m_index);
    return InsertWithLayers(layers, parent, at);
}

void CVXPhysLyrTreeNode::GetIconColors(RGBQUAD* pad, RGBQUAD* line) const
{
    const CVXColor* table = m_tree ? m_tree->ColorTable() : nullptr;
    // With no item there are no children to read, so the layers are walked directly.
    if (!m_item) {
        CVXExplorerPhysLayersDataLayerIterator layers(m_job, 0, m_index);
        GetLayerIconColors(layers, pad, line, table);
        return;
    }
    // The layers under the item are the ones the walk found when the tree was filled, and the
    // tree is filled again after every change of membership; reading them spares a walk over
    // every data layer per physical layer on each refresh.
    VXLayerIconColours colours;
    // Colours are taken from the layers themselves and not from the children's shown icons, so
    // this does not depend on the children having been refreshed.
    for (int i = 0; i < m_item->childCount() && !colours.Complete(); ++i) {
        const auto* child = dynamic_cast<const CVXDataLyrTreeNode*>(CVXTreeCtrl::NodeOf(m_item->child(i)));
        if (const CVXDataLayer* layer = child ? child->GetDataLayer() : nullptr)
            colours.Add(*layer);
    }
    colours.Result(pad, line, table);
}

CVXDataLyrTreeNode::CVXDataLyrTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index)
    : CVXLyrTreeNode(ENT_DATA_LAYER, parent, tree), m_index(index)
{
}

CVXDataLayer* CVXDataLyrTreeNode::GetDataLayer() const
{
    return m_job ? m_job->GetNthDataLayer(m_index) : nullptr;
}

// Ends the downward search of the base class: the layer's own view state decides, and a missing
// layer is not editable.
bool CVXDataLyrTreeNode::IsEditable() const
{
    const CVXDataLayer* layer = GetDataLayer();
    return layer && layer->GetViewState() == kVXViewEditable;
}

QString CVXDataLyrTreeNode::GetText() const
{
    const CVXDataLayer* layer = GetDataLayer();
    return layer ? layer->GetStrText() : QString();
}

QString CVXDataLyrTreeNode::GetShortText() const
{
    const CVXDataLayer* layer = GetDataLayer();
    return layer ? layer->GetStrShortText() : QString();
}

// A leaf, so nothing is inserted between making and placing the item.
QTreeWidgetItem* CVXDataLyrTreeNode::Insert(QTreeWidgetItem* parent, VXInsertAt at)
{
    MakeItem();
    return PlaceItem(parent, at);
}

// A single layer has at most one colour of each kind, so black for several does not arise here.
void CVXDataLyrTreeNode::GetIconColors(RGBQUAD* pad, RGBQUAD* line) const
{
    const CVXDataLayer* layer = GetDataLayer();
    const CVXColor* table = m_tree ? m_tree->ColorTable() : nullptr;
    *line = layer && layer->HasLines(0, 3, false) ? TableColour(table, layer->GetLineColor()) : kVXIconGrey;
    *pad = layer && layer->HasPoints(0, 3, false) ? TableColour(table, layer->GetPointColor()) : kVXIconGrey;
}

// ---- tool tables -----------------------------------------------------------------------------

CVXToolTablesFolderNode::CVXToolTablesFolderNode(int type, CVXExplorerTreeNode* parent, CVXTreeCtrl* tree,
                                                 uint32_t textId, int image, int firstSlot, MakeTableNode makeTable)
    : CVXExplorerTreeNode(type, parent, tree), m_textId(textId), m_image(image), m_firstSlot(firstSlot),
      m_makeTable(makeTable)
{
}

QString CVXToolTablesFolderNode::GetText() const
{
    return LoadStr(m_textId);
}

QIcon CVXToolTablesFolderNode::ItemIcon() const
{
    return m_tree ? m_tree->Image(m_image) : QIcon();
}

QTreeWidgetItem* CVXToolTablesFolderNode::Insert(QTreeWidgetItem* parent, VXInsertAt at)
{
    MakeItem();
    // Each kind of table has 128 slots in the job's common list. For drill tables, with first slot
    // 128, index 5 reads list 133. Empty slots get no child, and the child is given the index
    // within its kind, not the common slot.
    for (int index = 0; index < 128 && m_job; ++index) {
        const CVXToolList* list = m_job->GetToolList(m_firstSlot + index);
        if (list && !list->IsEmpty())
            InsertChild(m_makeTable(this, m_tree, index));
    }
    return PlaceItem(parent, at);
}

CVXToolTableNode::CVXToolTableNode(int type, CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index, int firstSlot,
                                   int image)
    : CVXExplorerTreeNode(type, parent, tree), m_index(index), m_firstSlot(firstSlot), m_image(image)
{
}

CVXToolList* CVXToolTableNode::GetToolList() const
{
    return m_job ? m_job->GetToolList(GetToolListSlot()) : nullptr;
}

QString CVXToolTableNode::GetText() const
{
    const CVXToolList* list = GetToolList();
    return list ? list->GetStrText() : QString();
}

QIcon CVXToolTableNode::ItemIcon() const
{
    return m_tree ? m_tree->Image(m_image) : QIcon();
}

QTreeWidgetItem* CVXToolTableNode::Insert(QTreeWidgetItem* parent, VXInsertAt at)
{
    MakeItem();
    return PlaceItem(parent, at);
}

// The first slot 0 must agree with the one CVXAlistsTreeNode passes, or the node would show
// another list than the one the folder found.
CVXAListNode::CVXAListNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index)
    : CVXToolTableNode(ENT_APERTURE_TABLE, parent, tree, index, 0, 3)
{
}

// The cast gives null both when there is no list and when the list is of another kind, so callers
// must test the result.
CVXAperList* CVXAListNode::GetAperList() const
{
    return dynamic_cast<CVXAperList*>(GetToolList());
}

// Racks occupy slots 128 to 255, matching the first slot in CVXRacksTreeNode.
CVXRackNode::CVXRackNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index)
    : CVXToolTableNode(ENT_DRILL_TABLE, parent, tree, index, 128, 4)
{
}

CVXDrillRack* CVXRackNode::GetDrillRack() const
{
    return dynamic_cast<CVXDrillRack*>(GetToolList());
}

// Probe tables occupy slots 256 to 383, matching the first slot in CVXProbeListsTreeNode.
CVXProbeListNode::CVXProbeListNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree, int index)
    : CVXToolTableNode(ENT_PROBE_TABLE, parent, tree, index, 256, 9)
{
}

CVXProbeTable* CVXProbeListNode::GetProbeTable() const
{
    return dynamic_cast<CVXProbeTable*>(GetToolList());
}

namespace {
// A constructor has no address, so this gives each table node type a plain function that the
// shared folder code can store and call.
template <class TTable>
std::unique_ptr<CVXExplorerTreeNode> MakeTable(CVXExplorerTreeNode* folder, CVXTreeCtrl* tree, int index)
{
    return std::make_unique<TTable>(folder, tree, index);
}
} // namespace

CVXAlistsTreeNode::CVXAlistsTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree)
    : CVXFolderNode(ENT_APERTURE_TABLES, parent, tree, IDS_APERTURE_TABLES_FOLDER, 6, 0, &MakeTable<CVXAListNode>)
{
}

CVXRacksTreeNode::CVXRacksTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree)
    : CVXFolderNode(ENT_DRILL_TABLES, parent, tree, IDS_DRILL_TABLES_FOLDER, 7, 128, &MakeTable<CVXRackNode>)
{
}

CVXProbeListsTreeNode::CVXProbeListsTreeNode(CVXExplorerTreeNode* parent, CVXTreeCtrl* tree)
    : CVXFolderNode(ENT_PROBE_TABLES, parent, tree, IDS_PROBE_TABLES_FOLDER, 8, 256, &MakeTable<CVXProbeListNode>)
{
}
