/*
 * Lets the user choose layers, aperture tables or drill tables from a tree in a modal dialog. The
 * VXSelect functions pass in the present choice, the tree's Populate selects the matching items,
 * and OnOK collects the new choice before it empties the tree. Layers come back as a text that
 * describes a layer group, tables as numbers in a vector that serves for both input and output.
 * That vector and the initial layer set are held by pointer and must outlive the dialog.
 */
#include "explorer/vxselecttree.h"

#include "explorer/vxexplorernodes.h"

#include "vx/controlid.h"
#include "vx/dialogbuttons.h"
#include "vx/message.h"
#include "vx/popupmenu.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The children are counted again after the item is opened, so children that appear during the
// opening are included.
void ExpandFully(QTreeWidgetItem* item)
{
    if (item->childCount() == 0)
        return;
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandFully(item->child(i));
}

// Looks at top-level items alone and returns null when none has the type.
QTreeWidgetItem* FirstRootOfType(const QTreeWidget& tree, int type)
{
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        if (CVXTreeCtrl::GetNodeType(tree.topLevelItem(i)) == type)
            return tree.topLevelItem(i);
    }
    return nullptr;
}

// The table number of a table item of the type (aperture or drill); -1 for any other item.
int TableNumberOf(const QTreeWidgetItem* item, int tableType)
{
    const CVXExplorerTreeNode* node = CVXTreeCtrl::NodeOf(item);
    // The type is tested before the casts, so a drill table is refused when aperture tables are
    // wanted. A node without its list or rack also gives -1, which callers skip.
    if (!node || node->GetType() != tableType)
        return -1;
    if (const auto* aperture = dynamic_cast<const CVXAListNode*>(node))
        return aperture->GetAperList() ? aperture->GetAperList()->GetAperListNum() : -1;
    if (const auto* drill = dynamic_cast<const CVXRackNode*>(node))
        return drill->GetDrillRack() ? drill->GetDrillRack()->GetDrillRackNum() : -1;
    return -1;
}

} // namespace

// Opens the parents so that the chosen items can be seen; the climb ends at the first parent
// already open. The items are added to the present selection, so a caller that wants to replace it
// must clear it first.
void CVXSelectTreeCtrl::SelectItems(const QList<QTreeWidgetItem*>& items)
{
    for (QTreeWidgetItem* item : items) {
        for (QTreeWidgetItem* up = item->parent(); up && !up->isExpanded(); up = up->parent())
            up->setExpanded(true);
    }
    AddToSelection(items);
    // The list order is recorded as the selection order, which SelectedItemsInOrder is later used
    // to read.
    SetSelectionOrder(items);
}

// ---- the layer chooser's tree ----------------------------------------------------------------

const vx::CommandMap* CVXLayerSelectTreeCtrl::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXLayerSelectTreeCtrl>(CVXSelectTreeCtrl::ThisCommandMap())
                                          .OnCommand(ID_SELECT_ALL_LAYERS, &CVXLayerSelectTreeCtrl::OnAllLayers)
                                          .OnCommand(ID_SELECT_ALL_ELECTRICAL, &CVXLayerSelectTreeCtrl::OnAllElectrical)
                                          .OnCommand(ID_SELECT_ALL_DRILL, &CVXLayerSelectTreeCtrl::OnAllDrill)
                                          .Done();
    return &map;
}

// The set is kept by pointer and read in Populate. Null means that nothing is selected at the
// start.
CVXLayerSelectTreeCtrl::CVXLayerSelectTreeCtrl(const CVXLayerSet* initial, QWidget* parent)
    : CVXSelectTreeCtrl(parent), m_initial(initial)
{
    SetAcceleratorTable(IDR_LAYER_SELECT_ACCELERATORS);
}

int CVXLayerSelectTreeCtrl::Populate()
{
    if (!BeginPopulate())
        return 0;
    // Each node goes in at the front, so the order on screen is the reverse of these lines: holes
    // and routs, physical layers, unassigned layers.
    InsertNode(std::make_unique<CVXExplorerUnassignedLayersNode>(nullptr, this), nullptr, VXInsertAt::First);
    InsertNode(std::make_unique<CVXPhysLyrListTreeNode>(nullptr, this), nullptr, VXInsertAt::First);
    InsertNode(std::make_unique<CVXHolesRoutsTreeNode>(nullptr, this), nullptr, VXInsertAt::First);
    QList<QTreeWidgetItem*> chosen;
    if (m_initial) {
        // Just data layer items are matched against the set; a physical layer is not selected even
        // if all its data layers are.
        ForEachItem([&](QTreeWidgetItem* item) {
            const auto* node = dynamic_cast<const CVXDataLyrTreeNode*>(NodeOf(item));
            const CVXDataLayer* layer = node ? node->GetDataLayer() : nullptr;
            if (layer && m_initial->Contains(layer->GetLayerNum()))
                chosen << item;
        });
    }
    SelectItems(chosen);
    return EndPopulate();
}

// Joins the short texts of physical and data layers with commas, in selection order. Folders can
// be selected as well but contribute no text.
QString CVXLayerSelectTreeCtrl::SelectedShortTexts() const
{
    QString text;
    const QList<QTreeWidgetItem*> items = SelectedItemsInOrder();
    for (int i = 0; i < items.size(); ++i) {
        const int type = GetNodeType(items[i]);
        if (type != ENT_PHYS_LAYER && type != ENT_DATA_LAYER)
            continue;
        text += NodeOf(items[i])->GetShortText();
        if (i + 1 < items.size())
            text += u',';
    }
    return text;
}

// The choice goes from text to a layer set and back to text. A layer chosen twice, for example
// directly and through its physical layer, is therefore counted once.
QString CVXLayerSelectTreeCtrl::GetSelectionText()
{
    CVXLayerSet set;
    CVXLayerGroup(SelectedShortTexts(), 2).Evaluate(m_job, set);
    return CVXReverseLayerGroupParser::FabricateText(m_job, set, 1);
}

void CVXLayerSelectTreeCtrl::ShowContextMenu(QPoint screenPoint)
{
    vx::PopupMenu popup;
    // The menu's commands are sent to this tree, where the command map leads to the three "select
    // all" methods.
    if (popup.Load(IDR_LAYER_SELECT_MENU, 0))
        vx::TrackPopupMenu(popup, vx::TPM_RIGHTBUTTON, screenPoint, this);
}

void CVXLayerSelectTreeCtrl::OnAllLayers()
{
    clearSelection();
    QList<QTreeWidgetItem*> layers;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // The whole branch is opened before the walk below looks at its items.
        ExpandFully(topLevelItem(i));
        // Items with children are not chosen themselves; their children are looked at.
        std::vector<QTreeWidgetItem*> stack{topLevelItem(i)};
        // An explicit stack replaces recursion. The result follows the order on screen, which
        // fixes the selection order.
        while (!stack.empty()) {
            QTreeWidgetItem* item = stack.back();
            stack.pop_back();
            // An item without children is taken when it is a data layer; an empty folder is passed
            // over.
            if (item->childCount() == 0) {
                if (GetNodeType(item) == ENT_DATA_LAYER)
                    layers << item;
                continue;
            }
            // Children are pushed last to first so that they are popped first to last: A, B, C
            // goes in as C, B, A and A comes out next.
            for (int k = item->childCount() - 1; k >= 0; --k)
                stack.push_back(item->child(k));
        }
    }
    SelectItems(layers);
}

void CVXLayerSelectTreeCtrl::OnAllElectrical()
{
    // The selection is cleared before the folder is looked up, so without the folder nothing
    // remains selected.
    clearSelection();
    QTreeWidgetItem* folder = FirstRootOfType(*this, ENT_PHYS_LAYERS);
    if (!folder)
        return;
    folder->setExpanded(true);
    QList<QTreeWidgetItem*> electrical;
    for (int i = 0; i < folder->childCount(); ++i) {
        const auto* node = dynamic_cast<const CVXPhysLyrTreeNode*>(NodeOf(folder->child(i)));
        const CVXPhysicalLayer* layer = node ? node->GetPhysicalLayer() : nullptr;
        // A child without a physical layer gets -1, which matches none of the types below. Types
        // 1, 2, 16 and 17 are the ones treated as electrical here.
        const int type = layer ? layer->GetType() : -1;
        if (type == 1 || type == 2 || type == 16 || type == 17)
            electrical << folder->child(i);
    }
    SelectItems(electrical);
}

void CVXLayerSelectTreeCtrl::OnAllDrill()
{
    // Here the folder is looked up before clearing, so a missing folder leaves the selection as it
    // was.
    QTreeWidgetItem* folder = FirstRootOfType(*this, ENT_HOLES_ROUTS);
    if (!folder)
        return;
    folder->setExpanded(true);
    clearSelection();
    // The folder is selected together with its children, though SelectedShortTexts leaves it out
    // of the text.
    QList<QTreeWidgetItem*> items{folder};
    for (int i = 0; i < folder->childCount(); ++i)
        items << folder->child(i);
    SelectItems(items);
}

// ---- the table choosers' trees ---------------------------------------------------------------

CVXTableSelectTreeCtrl::CVXTableSelectTreeCtrl(int type, std::vector<int>* tables, QWidget* parent)
    : CVXSelectTreeCtrl(parent), m_type(type), m_tables(tables)
{
}

int CVXTableSelectTreeCtrl::Populate()
{
    if (!BeginPopulate())
        return 0;
    // A type other than ENT_APERTURE_TABLES is treated as drill tables, here and in the choice of
    // tableType below.
    if (m_type == ENT_APERTURE_TABLES)
        InsertNode(std::make_unique<CVXAlistsTreeNode>(nullptr, this), nullptr, VXInsertAt::First);
    else
        InsertNode(std::make_unique<CVXRacksTreeNode>(nullptr, this), nullptr, VXInsertAt::First);
    // Opening the root shows the tables at once, even when none of them is preselected.
    if (QTreeWidgetItem* first = topLevelItem(0))
        first->setExpanded(true);
    const int tableType = m_type == ENT_APERTURE_TABLES ? ENT_APERTURE_TABLE : ENT_DRILL_TABLE;
    QList<QTreeWidgetItem*> chosen;
    if (m_tables) {
        ForEachItem([&](QTreeWidgetItem* item) {
            const int number = TableNumberOf(item, tableType);
            // The test for a negative number comes first, so a -1 in the vector cannot match
            // folders and other items that have no table number.
            if (number >= 0 && std::find(m_tables->begin(), m_tables->end(), number) != m_tables->end())
                chosen << item;
        });
    }
    SelectItems(chosen);
    return EndPopulate();
}

// Replaces the contents of the caller's vector with the chosen numbers in selection order. It must
// run while the items still exist; with no table selected the vector ends up empty.
void CVXTableSelectTreeCtrl::StoreChosenTables()
{
    if (!m_tables)
        return;
    m_tables->clear();
    const int tableType = m_type == ENT_APERTURE_TABLES ? ENT_APERTURE_TABLE : ENT_DRILL_TABLE;
    for (const QTreeWidgetItem* item : SelectedItemsInOrder()) {
        const int number = TableNumberOf(item, tableType);
        if (number >= 0)
            m_tables->push_back(number);
    }
}

CVXApertureTableSelectTreeCtrl::CVXApertureTableSelectTreeCtrl(std::vector<int>* tables, QWidget* parent)
    : CVXTableSelectTreeCtrl(ENT_APERTURE_TABLES, tables, parent)
{
}

CVXDrillTableSelectTreeCtrl::CVXDrillTableSelectTreeCtrl(std::vector<int>* tables, QWidget* parent)
    : CVXTableSelectTreeCtrl(ENT_DRILL_TABLES, tables, parent)
{
}

// ---- the chooser dialog ----------------------------------------------------------------------

CVXModalExplorer::CVXModalExplorer(const QString& title, bool multipleSelection, CVXJob* job, QWidget* parent)
    : CVXDlg(IDD_MODAL_EXPLORER, parent), m_multiple(multipleSelection), m_title(title), m_job(job)
{
}

// MakeTree is virtual and is called here rather than in the constructor, where C++ would not yet
// reach the derived class's version.
void CVXModalExplorer::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    m_tree = MakeTree();
    m_tree->setParent(this);
    vx::SetControlId(m_tree, IDC_EXPLORER_TREE);
    layout->addWidget(m_tree);
    QHBoxLayout* buttons = vx::OkCancelButtons(*this);
    // One stretch before and one after the buttons keep them centred.
    buttons->insertStretch(0);
    buttons->addStretch();
    layout->addLayout(buttons);
    resize(320, 400);
}

bool CVXModalExplorer::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    setWindowTitle(m_title);
    m_tree->setSelectionMode(m_multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_tree->OnSetJob(m_job);
    // With the focus in the tree, the arrow keys and Enter work on the items from the start.
    m_tree->setFocus(Qt::OtherFocusReason);
    return false;
}

void CVXModalExplorer::OnOK()
{
    // Both results are taken from the selected items, so they have to be fetched before
    // DeleteAllItems. The text is kept in m_result for use after the dialog has closed.
    m_tree->StoreChosenTables();
    m_result = m_tree->GetSelectionText();
    m_tree->DeleteAllItems();
    EndDialog(vx::IDOK);
}

// The tables are not stored, so the vector still holds the numbers it was opened with.
void CVXModalExplorer::OnCancel()
{
    m_tree->DeleteAllItems();
    EndDialog(vx::IDCANCEL);
}

bool CVXModalExplorer::OnMessage(const vx::Message& message, intptr_t& result)
{
    // Enter inside the tree arrives as a notification and acts like the OK button. The pointer in
    // lParam is read as a header after the message type is known, and notifications from other
    // controls go to the base class.
    if (message.msg == vx::WM_NOTIFY && message.lParam) {
        const auto* header = reinterpret_cast<const vx::NotifyHeader*>(message.lParam);
        if (header->from == m_tree && header->code == vx::NM_RETURN) {
            OnOK();
            result = 1;
            return true;
        }
    }
    return CVXDlg::OnMessage(message, result);
}

CVXLayerSelectExplorer::CVXLayerSelectExplorer(const QString& title, bool multipleSelection, CVXJob* job,
                                               const CVXLayerSet* initial, QWidget* parent)
    : CVXModalExplorer(title, multipleSelection, job, parent), m_initial(initial)
{
}

CVXSelectTreeCtrl* CVXLayerSelectExplorer::MakeTree()
{
    // The dialog becomes the parent of the tree, and Qt deletes the tree with it. The other two
    // choosers work the same way.
    return new CVXLayerSelectTreeCtrl(m_initial, this);
}

CVXApertureTableSelectExplorer::CVXApertureTableSelectExplorer(const QString& title, bool multipleSelection,
                                                               CVXJob* job, std::vector<int>* tables, QWidget* parent)
    : CVXModalExplorer(title, multipleSelection, job, parent), m_tables(tables)
{
}

CVXSelectTreeCtrl* CVXApertureTableSelectExplorer::MakeTree()
{
    return new CVXApertureTableSelectTreeCtrl(m_tables, this);
}

CVXDrillTableSelectExplorer::CVXDrillTableSelectExplorer(const QString& title, bool multipleSelection, CVXJob* job,
                                                         std::vector<int>* tables, QWidget* parent)
    : CVXModalExplorer(title, multipleSelection, job, parent), m_tables(tables)
{
}

CVXSelectTreeCtrl* CVXDrillTableSelectExplorer::MakeTree()
{
    return new CVXDrillTableSelectTreeCtrl(m_tables, this);
}

// ---- the application's chooser services ------------------------------------------------------

bool VXSelectLayers(CVXJob* job, CVXLayerGroup* group, const QString& title, bool multipleSelection)
{
    if (!group)
        return false;
    // Declared before the chooser, so the set is destroyed after it and the pointer held by the
    // tree stays valid.
    CVXLayerSet initial;
    group->Evaluate(job, initial);
    CVXLayerSelectExplorer chooser(title, multipleSelection, job, &initial);
    if (chooser.DoModal() != vx::IDOK)
        return false;
    const QString text = chooser.GetSelectionText();
    // An unchanged choice keeps the group's second text and style. A new one clears the second
    // text and sets style 2. The function returns true in both cases, because the user pressed OK.
    if (text != group->GetText()) {
        group->SetText(text);
        group->SetSecondText(QString());
        group->SetStyle(2);
    }
    return true;
}

namespace {
// The one-element vector carries the choice both ways: table 3 opens the dialog with {3},
// selecting table 7 leaves {7}, and 7 is stored. On cancel, or on OK without a table selected, the
// result is false and the caller's number is unchanged.
template <class TChooser>
bool SelectTable(CVXJob* job, int* table, const QString& title)
{
    if (!table)
        return false;
    std::vector<int> tables{*table};
    TChooser chooser(title, false, job, &tables);
    if (chooser.DoModal() != vx::IDOK || tables.empty())
        return false;
    *table = tables.front();
    return true;
}
} // namespace

bool VXSelectApertureTable(CVXJob* job, int* table, const QString& title)
{
    return SelectTable<CVXApertureTableSelectExplorer>(job, table, title);
}

bool VXSelectDrillTable(CVXJob* job, int* table, const QString& title)
{
    return SelectTable<CVXDrillTableSelectExplorer>(job, table, title);
}
