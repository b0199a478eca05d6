/*
 * Shows and edits the physical layers selected in the explorer tree, and supplies the helpers that
 * the single-layer row dialog uses as well. LoadFromSelection fills the members from the first
 * node, then ShowSelection displays them, and UpdateForSelection compares the remaining nodes and
 * marks differing properties as mixed. ApplyChanges turns the controls into one VXPhysLayerWrite,
 * in which a mixed property becomes a "leave alone" value, and VXWritePhysLayer applies it to each
 * selected layer. The mixed flags tie these steps together: the data exchange drops one as soon as
 * a button of its group is checked.
 */
#include "explorer/vxphyslayerpage.h"

#include "explorer/vxcolorwell.h"
#include "explorer/vxexplorerids.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxlayerpages.h"
#include "explorer/vxtreectrl.h"

#include "vx/controlid.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A null node, or a node of another kind, gives null, so callers need a single test.
CVXPhysicalLayer* PhysicalOf(const CVXExplorerTreeNode* node)
{
    const auto* physNode = dynamic_cast<const CVXPhysLyrTreeNode*>(node);
    return physNode ? physNode->GetPhysicalLayer() : nullptr;
}

// Indexed by signal type, in the same order as the states passed in SetSignalType.
constexpr int kSignalIds[] = {IDC_PHYS_SIGNAL_NONE, IDC_PHYS_SIGNAL_PLANE, IDC_PHYS_SIGNAL_MIXED};

} // namespace

// Type 1 is left out, so types 2 to 19 sit at entries 1 to 18: type 5 is entry 4. Code that
// selects an entry relies on this "type minus one" rule, while code that reads a choice uses the
// item data.
bool FillPhysLayerTypeCombo(QComboBox* combo)
{
    if (!combo)
        return false;
    combo->clear();
    combo->addItem(CVXPhysicalLayer::GetTypeNameForType(0), 0);
    for (int type = 2; type <= 19; ++type)
        combo->addItem(CVXPhysicalLayer::GetTypeNameForType(type), type);
    return true;
}

// A layer of type 1 has no entry: the current selection stays as it was and the result is still
// true. False means a null argument.
bool SelectPhysLayerType(const CVXPhysicalLayer* layer, QComboBox* combo)
{
    if (!layer || !combo)
        return false;
    const int type = layer->GetType();
    if (type == 0)
        combo->setCurrentIndex(0);
    else if (type >= 2)
        combo->setCurrentIndex(type - 1);
    return true;
}

// Both arguments are 0 for none, 1 for all and 2 for some of the data layers. Five pairs lead to a
// call; for the others nothing is done. For example, 2 and 2 leaves a layer with a mixture of
// states exactly as it is, while 1 and 2 shows the hidden data layers.
void VXApplyPhysLayerVisibility(CVXPhysicalLayer* layer, int visible, int editable)
{
    if (visible == 1 && editable == 0)
        layer->SetDataLayersViewOnly();
    else if (visible == 1 && editable == 1)
        layer->SetDataLayersEditable();
    else if (visible == 1 && editable == 2)
        layer->SetHiddenDataLayersVisible();
    else if (visible == 0 && editable == 0)
        layer->SetDataLayersHidden();
    else if (visible == 2 && editable == 0)
        layer->SetEditableDataLayersNonEditable();
}

// Type 1 counts as side 3 (none) whatever GetSide returns. Loading and writing both go through
// here, so an untouched type 1 layer compares equal and its side is not written.
int VXPhysLayerSide(const CVXPhysicalLayer* layer)
{
    return layer->GetType() == 1 ? 3 : layer->GetSide();
}

// Each field has a value that means "leave alone": 0 for colours, a negative number for type,
// signal, facing and side, null for the name, false for viewState. The result tells the caller
// whether to mark the document as modified.
bool VXWritePhysLayer(CVXPhysicalLayer* layer, const VXPhysLayerWrite& values)
{
    bool changed = false;
    // A colour given here counts as a change without being compared with the present one, so
    // callers pass 0 unless they want it written.
    if (values.traceColor != 0) {
        layer->SetDataLayersLineColor(values.traceColor, 0);
        changed = true;
    }
    if (values.padColor != 0) {
        layer->SetDataLayersPointColor(values.padColor, 0);
        changed = true;
    }
    if (values.viewState) {
        // The comparison has to come before the call below, which may alter the very states it
        // reads.
        changed |= values.visible != layer->AreDataLayersVisible() || values.editable != layer->AreDataLayersEditable();
        VXApplyPhysLayerVisibility(layer, values.visible, values.editable);
    }
    if (values.name && *values.name != layer->GetName()) {
        layer->SetName(*values.name);
        changed = true;
    }
    // With keepTypeOne set, a layer of type 1 stays as it is even though the combo has supplied
    // some other number.
    if (values.type >= 0 && (layer->GetType() != 1 || !values.keepTypeOne) && values.type != layer->GetType()) {
        layer->SetType(values.type);
        changed = true;
    }
    // GetType is read again after the type was written: a layer just switched to type 2 takes its
    // signal type in the same call, and one switched away from 2 does not.
    if (values.signal >= 0 && layer->GetType() == 2 && values.signal != layer->GetSignalType()) {
        layer->SetSignalType(values.signal);
        changed = true;
    }
    // Both sides are reduced to true or false, so a stored value other than 1 still counts as
    // facing down.
    if (values.facingDown >= 0 && (values.facingDown != 0) != (layer->GetFacesDown() != 0)) {
        layer->SetFacesDown(values.facingDown ? 1 : 0);
        changed = true;
    }
    if (values.side >= 0 && values.side != VXPhysLayerSide(layer)) {
        layer->SetSide(values.side);
        changed = true;
    }
    return changed;
}

// Sets the members and the buttons together, so a caller needs no UpdateData for this group. The
// array references make the compiler insist on three ids and three states.
void VXShowSignalType(vx::DialogCore& dialog, const int (&ids)[3], bool enable, int signal, int* const (&states)[3])
{
    for (int* state : states)
        *state = 0;
    // A signal other than 1 or 2 falls back to the first state: 2 sets states[2], 7 sets
    // states[0]. When disabled, all three stay 0.
    if (enable)
        *states[signal == 2 ? 2 : signal == 1 ? 1 : 0] = 1;
    for (int i = 0; i < 3; ++i) {
        if (QWidget* radio = dialog.GetDlgItem(ids[i])) {
            radio->setEnabled(enable);
            dialog.CheckDlgButton(ids[i], *states[i]);
        }
    }
}

// Keeps the editable box from claiming more than the visible one: off forces off, and partly
// visible lowers fully editable to partly editable. Turning visible on leaves editable alone.
void VXOnVisibleClicked(QCheckBox* visible, QCheckBox* editable)
{
    const Qt::CheckState state = visible->checkState();
    if (state == Qt::Unchecked)
        editable->setCheckState(Qt::Unchecked);
    else if (state == Qt::PartiallyChecked && editable->checkState() == Qt::Checked)
        editable->setCheckState(Qt::PartiallyChecked);
}

// The reverse rule: what is fully editable must be fully visible. Clearing the editable box does
// not hide anything.
void VXOnEditableClicked(QCheckBox* visible, QCheckBox* editable)
{
    if (editable->checkState() == Qt::Checked)
        visible->setCheckState(Qt::Checked);
}

const vx::CommandMap* CVXPhysLayerPropPage::ThisCommandMap()
{
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXPhysLayerPropPage>(CVXExplorerPropPage::ThisCommandMap())
            .OnCommand(IDC_PHYS_VISIBLE, &CVXPhysLayerPropPage::OnVisible)
            .OnCommand(IDC_PHYS_EDITABLE, &CVXPhysLayerPropPage::OnEditable)
            .OnCommand(IDC_PHYS_ONLY_EDITABLE, &CVXPhysLayerPropPage::OnOnlyThisEditable)
            .Done();
    return &map;
}

CVXPhysLayerPropPage::CVXPhysLayerPropPage() : CVXExplorerPropPage(IDD_PHYS_LAYER_PAGE)
{
    SetCaption(QStringLiteral("Physical Layer"));
}

void CVXPhysLayerPropPage::BuildControls()
{
    // New controls start in single-layer mode, and the flag must agree, or UpdateForSelection
    // would not switch them for a first multiple selection.
    m_multi = false;
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto label = [this](const char* text, QWidget* buddy) { return VXPageLabel(this, text, buddy); };
    auto* name = new QLineEdit(this);
    BindControl(name, IDC_PHYS_NAME);
    grid->addWidget(label("&Name:", name), row, 0);
    grid->addWidget(name, row++, 1, 1, 3);
    m_typeCombo = new QComboBox(this);
    BindControl(m_typeCombo, IDC_PHYS_TYPE);
    // Just a user's choice arrives here; the setCurrentIndex calls in UpdateTypeCombo do not set
    // m_typeChanged.
    connect(m_typeCombo, &QComboBox::activated, this, [this] {
        m_typeChanged = true;
        OnTypeChanged();
    });
    grid->addWidget(label("T&ype:", m_typeCombo), row, 0);
    grid->addWidget(m_typeCombo, row++, 1, 1, 3);
    m_visibleButton = new QCheckBox(QStringLiteral("&Visible?"), this);
    m_visibleButton->setTristate(true);
    BindControl(m_visibleButton, IDC_PHYS_VISIBLE);
    m_editableButton = new QCheckBox(QStringLiteral("&Editable?"), this);
    m_editableButton->setTristate(true);
    BindControl(m_editableButton, IDC_PHYS_EDITABLE);
    grid->addWidget(m_visibleButton, row, 0);
    grid->addWidget(m_editableButton, row++, 1);
    // Each call fills one grid row from column 0 and moves the shared row counter on, so the order
    // of the calls is the order on the page.
    auto radios = [&](std::initializer_list<std::pair<int, const char*>> items) {
        int column = 0;
        for (QRadioButton* radio : VXClearableRadios(*this, this, items))
            grid->addWidget(radio, row, column++);
        ++row;
    };
    radios({{IDC_PHYS_TOP, "T&op"}, {IDC_PHYS_BOTTOM, "&Bottom"}, {IDC_PHYS_INNER, "&Inner"}, {IDC_PHYS_NONE, "None"}});
    radios({{IDC_PHYS_FACING_DOWN, "Facing Do&wn"}, {IDC_PHYS_FACING_UP, "Facing &Up"}});
    radios({{IDC_PHYS_SIGNAL_NONE, "None"}, {IDC_PHYS_SIGNAL_PLANE, "Plane"}, {IDC_PHYS_SIGNAL_MIXED, "Mixed"}});
    VXMakeColorWells(this, IDC_PHYS_PAD_WELL, IDC_PHYS_TRACE_WELL, &m_padWell, &m_traceWell);
    grid->addWidget(m_padWell, row, 0);
    grid->addWidget(m_traceWell, row++, 1);
    // A command of 0 means that the button is not forwarded to the tree but handled through this
    // page's command map.
    struct Button {
        int id;
        const char* caption;
        int command;
    };
    auto* buttons = new QHBoxLayout;
    for (const Button b : {Button{IDC_PHYS_NEW, "&New Phys. Layer", ID_EXPLORER_PHYS_LAYER_NEW_PHYSICAL_LAYER},
                           Button{IDC_PHYS_DELETE, "De&lete", ID_EXPLORER_PHYS_LAYER_DELETE},
                           Button{IDC_PHYS_IMPORT, "I&mport...", ID_EXPLORER_PHYS_LAYER_IMPORT},
                           Button{IDC_PHYS_RELOAD, "&Reload...", ID_EXPLORER_PHYS_LAYER_RELOAD},
                           Button{IDC_PHYS_ONLY_EDITABLE, "Only &This Editable", 0}}) {
        auto* push = new QPushButton(QString::fromLatin1(b.caption), this);
        // QDialog can make an auto-default button answer Enter; turning this off keeps Enter from
        // starting one of these commands.
        push->setAutoDefault(false);
        BindControl(push, b.id);
        if (b.command != 0) {
            // The lambda runs long after the loop has ended, so it takes its own copy of the
            // number.
            const int command = b.command;
            connect(push, &QPushButton::clicked, this, [this, command] { VXPostToTree(*this, command); });
        }
        buttons->addWidget(push);
    }
    grid->addLayout(buttons, row++, 0, 1, 4);
    // The empty row below the buttons takes the spare height and keeps the controls together at
    // the top.
    grid->setRowStretch(row, 1);
}

bool CVXPhysLayerPropPage::OnInitDialog()
{
    CVXExplorerPropPage::OnInitDialog();
    // UpdateTypeCombo, reached through ShowSelection, selects among these entries, so they must be
    // there first.
    FillPhysLayerTypeCombo(m_typeCombo);
    ShowSelection();
    return true;
}

// Reads the first node alone; differences with further nodes are found later in
// UpdateForSelection. If the first node has no physical layer, the flags are reset and the other
// members keep their old values.
bool CVXPhysLayerPropPage::LoadFromSelection()
{
    m_mixedSide = m_mixedPadColor = m_mixedTraceColor = m_mixedType = m_mixedFacing = m_mixedSignal = false;
    m_typeChanged = false;
    const CVXPhysicalLayer* layer = PhysicalOf(m_firstNode);
    if (!layer)
        return true;
    VXIconColorsOf(m_firstNode, &m_padColor, &m_traceColor);
    // A grey icon colour stands for data layers without pads (or traces): not a colour to write.
    m_mixedPadColor = m_padColor == kVXMixedColor;
    m_mixedTraceColor = m_traceColor == kVXMixedColor;
    m_name = layer->GetName();
    // For type 1 the index keeps its former value. ApplyChanges does not write that leftover entry
    // unless the user picks a type.
    const int type = layer->GetType();
    if (type == 0)
        m_typeIndex = 0;
    else if (type >= 2)
        m_typeIndex = type - 1;
    m_facingDown = layer->GetFacesDown() != 0;
    m_facingUp = !m_facingDown;
    const int side = VXPhysLayerSide(layer);
    m_top = side == 0;
    m_bottom = side == 1;
    m_inner = side == 2;
    m_none = side == 3;
    m_visible = layer->AreDataLayersVisible();
    m_editable = layer->AreDataLayersEditable();
    m_onlyThisEditable = false;
    m_signalNone = m_signalPlane = m_signalMixed = 0;
    // Before the window exists the members are enough, since OnInitDialog calls ShowSelection
    // itself.
    if (HasWindow())
        ShowSelection();
    return true;
}

// The order matters: the signal members are set before the exchange shows them, and
// UpdateTypeCombo comes last because it needs the m_mixedType found by UpdateForSelection.
void CVXPhysLayerPropPage::ShowSelection()
{
    const CVXPhysicalLayer* layer = PhysicalOf(m_firstNode);
    if (!layer)
        return;
    SetSignalType(layer->GetType() == 2, layer->GetSignalType());
    UpdateData(false);
    UpdateForSelection();
    UpdateTypeCombo();
}

void CVXPhysLayerPropPage::SetSignalType(bool enable, int signal)
{
    VXShowSignalType(*this, kSignalIds, enable, signal, {&m_signalNone, &m_signalPlane, &m_signalMixed});
}

void CVXPhysLayerPropPage::UpdateForSelection()
{
    if (!HasWindow())
        return;
    // Name, visibility, New, Import and "Only This Editable" work on one layer and are switched
    // off for several. Delete and Reload stay available.
    auto setMode = [this](bool multi) {
        GetDlgItem(IDC_PHYS_NAME)->setEnabled(!multi);
        m_visibleButton->setVisible(!multi);
        m_editableButton->setVisible(!multi);
        for (int id : {IDC_PHYS_NEW, IDC_PHYS_ONLY_EDITABLE, IDC_PHYS_IMPORT})
            GetDlgItem(id)->setEnabled(!multi);
    };
    if (m_nodes.size() > 1) {
        // The mode is switched on the change from one to several, while the comparison below runs
        // for each new selection.
        if (!m_multi) {
            m_multi = true;
            setMode(true);
        }
        m_name.clear();
        const CVXPhysicalLayer* first = PhysicalOf(m_firstNode);
        // Nodes are compared with the first, and a flag once raised stays up for the rest of the
        // loop. Nodes without a physical layer are skipped.
        for (std::size_t i = 1; first && i < m_nodes.size(); ++i) {
            const CVXPhysicalLayer* layer = PhysicalOf(m_nodes[i]);
            if (!layer)
                continue;
            COLORREF pad, line;
            VXIconColorsOf(m_nodes[i], &pad, &line);
            m_mixedSide |= VXPhysLayerSide(layer) != VXPhysLayerSide(first);
            m_mixedPadColor |= pad != m_padColor;
            m_mixedTraceColor |= line != m_traceColor;
            m_mixedFacing |= (layer->GetFacesDown() != 0) != (first->GetFacesDown() != 0);
            m_mixedType |= layer->GetType() != first->GetType();
            m_mixedSignal |= layer->GetSignalType() != first->GetSignalType();
        }
        // With different types no single signal type can be shown, so the group is disabled before
        // signal differences are considered.
        if (m_mixedType) {
            SetSignalType(false, 0);
        } else if (m_mixedSignal) {
            SetSignalType(true, 0);
            // SetSignalType has just checked None. Clearing it leaves the group blank, and also
            // keeps DoDataExchange from taking the signal as settled and dropping m_mixedSignal.
            m_signalNone = 0;
        } else if (first) {
            SetSignalType(first->GetType() == 2, first->GetSignalType());
        }
        // A side still set here would make the exchange below clear m_mixedSide, and ApplyChanges
        // would then give the first layer's side to the others.
        if (m_mixedSide)
            m_top = m_bottom = m_inner = m_none = 0;
        if (m_mixedPadColor)
            m_padColor = kVXMixedColor;
        if (m_mixedTraceColor)
            m_traceColor = kVXMixedColor;
        if (m_mixedFacing)
            m_facingDown = m_facingUp = 0;
        UpdateData(false);
    } else if (m_multi) {
        m_multi = false;
        setMode(false);
        // Back to one layer, these can no longer differ. The colour flags are derived again
        // because grey also occurs for a single layer.
        m_mixedSide = m_mixedType = m_mixedFacing = m_mixedSignal = false;
        m_mixedPadColor = m_padColor == kVXMixedColor;
        m_mixedTraceColor = m_traceColor == kVXMixedColor;
        UpdateData(false);
    }
}

void CVXPhysLayerPropPage::UpdateTypeCombo()
{
    // A blank last entry stands for "types differ". The test relies on the last real type having a
    // name.
    const bool trailingEmpty = m_typeCombo->count() > 0 && m_typeCombo->itemText(m_typeCombo->count() - 1).isEmpty();
    if (m_nodes.size() > 1) {
        // The blank is added once and reused. With types 0 and 2 to 19 before it, it is entry 19
        // of 20, and its data is -1.
        if (!trailingEmpty)
            m_typeCombo->addItem(QString(), -1);
        if (m_mixedType)
            m_typeCombo->setCurrentIndex(m_typeCombo->count() - 1);
        else
            SelectPhysLayerType(PhysicalOf(m_firstNode), m_typeCombo);
    } else {
        if (trailingEmpty)
            m_typeCombo->removeItem(m_typeCombo->count() - 1);
        SelectPhysLayerType(PhysicalOf(m_firstNode), m_typeCombo);
    }
    // The index is read back so that a later UpdateData(false) does not restore the old entry.
    m_typeIndex = m_typeCombo->currentIndex();
}

void CVXPhysLayerPropPage::DoDataExchange(vx::DataExchange& dx)
{
    CVXExplorerPropPage::DoDataExchange(dx);
    vx::DDX_Text(dx, IDC_PHYS_NAME, m_name);
    vx::DDX_Check(dx, IDC_PHYS_VISIBLE, m_visible);
    vx::DDX_Check(dx, IDC_PHYS_EDITABLE, m_editable);
    vx::DDX_CBIndex(dx, IDC_PHYS_TYPE, m_typeIndex);
    vx::DDX_Check(dx, IDC_PHYS_TOP, m_top);
    vx::DDX_Check(dx, IDC_PHYS_BOTTOM, m_bottom);
    vx::DDX_Check(dx, IDC_PHYS_INNER, m_inner);
    vx::DDX_Check(dx, IDC_PHYS_NONE, m_none);
    // A checked button settles the whole group: after the user picks Top for layers on different
    // sides, ApplyChanges writes Top to all of them.
    if (m_top || m_bottom || m_inner || m_none)
        m_mixedSide = false;
    vx::DDX_Check(dx, IDC_PHYS_FACING_DOWN, m_facingDown);
    vx::DDX_Check(dx, IDC_PHYS_FACING_UP, m_facingUp);
    if (m_facingDown || m_facingUp)
        m_mixedFacing = false;
    DDX_MixedColorWell(dx, m_padWell, m_padColor, m_mixedPadColor);
    DDX_MixedColorWell(dx, m_traceWell, m_traceColor, m_mixedTraceColor);
    vx::DDX_Check(dx, IDC_PHYS_SIGNAL_NONE, m_signalNone);
    vx::DDX_Check(dx, IDC_PHYS_SIGNAL_PLANE, m_signalPlane);
    vx::DDX_Check(dx, IDC_PHYS_SIGNAL_MIXED, m_signalMixed);
    if (m_signalNone || m_signalPlane || m_signalMixed)
        m_mixedSignal = false;
}

// Having no window or no selection counts as success; false is returned just when the exchange
// fails.
bool CVXPhysLayerPropPage::ApplyChanges()
{
    if (!HasWindow() || m_nodes.empty())
        return true;
    if (!UpdateData(true))
        return false;
    SetupPalette();
    const CVXColor table(COLORREF(0));
    const int typeRow = m_typeCombo->currentIndex();
    // The blank entry gives -1, which leaves the type of each layer as it is.
    const bool typeChosen = typeRow >= 0 && !m_typeCombo->itemText(typeRow).isEmpty();
    const int chosenType = typeChosen ? m_typeCombo->itemData(typeRow).toInt() : -1;
    // Entry 0 is the background: a colour nearest to it is not applied.
    VXPhysLayerWrite values;
    values.traceColor = m_mixedTraceColor ? 0 : table.NearestTableColor(m_traceColor);
    values.padColor = m_mixedPadColor ? 0 : table.NearestTableColor(m_padColor);
    // The two check boxes are hidden for several layers, so their values must not be written.
    values.viewState = !m_multi;
    values.visible = m_visible;
    values.editable = m_editable;
    values.name = m_multi ? nullptr : &m_name;
    values.type = chosenType;
    values.keepTypeOne = !m_typeChanged;
    values.signal = m_mixedSignal ? -1 : m_signalMixed ? 2 : m_signalPlane ? 1 : 0;
    // -1 leaves the direction of each layer alone; otherwise the comparison yields 1 for down and
    // 0 for up.
    values.facingDown = m_mixedFacing ? -1 : m_facingDown != 0;
    values.side = m_mixedSide ? -1 : m_top ? 0 : m_bottom ? 1 : m_inner ? 2 : 3;
    bool changed = false;
    for (CVXExplorerTreeNode* node : m_nodes) {
        CVXPhysicalLayer* layer = PhysicalOf(node);
        CVXJob* job = node ? node->GetJob() : nullptr;
        if (!layer || !job)
            continue;
        // The other layers lose their editable state first; the write that follows then makes this
        // one editable. In the reverse order it would lose that state again.
        if (m_onlyThisEditable)
            job->SetEditableLayersViewOnly();
        changed |= VXWritePhysLayer(layer, values);
        changed |= m_onlyThisEditable;
        // When other layers in the job have changed too, a refresh of this node is not enough, and
        // the whole tree is refreshed after the loop.
        if (!m_onlyThisEditable)
            node->Refresh(false);
    }
    if (CVXJob* job = m_firstNode->GetJob(); changed && job && job->GetDocument())
        job->GetDocument()->SetModifiedFlag(true);
    if (m_onlyThisEditable)
        m_firstNode->RefreshTree();
    return true;
}

void CVXPhysLayerPropPage::OnVisible()
{
    // Hiding the layer contradicts "only this editable", so that pending request is withdrawn.
    if (m_visibleButton->checkState() == Qt::Unchecked)
        m_onlyThisEditable = false;
    VXOnVisibleClicked(m_visibleButton, m_editableButton);
}

void CVXPhysLayerPropPage::OnEditable()
{
    VXOnEditableClicked(m_visibleButton, m_editableButton);
}

// Nothing reaches the job yet: the request is remembered until ApplyChanges, and checking both
// boxes makes the exchange read 1 and 1, which makes the layer editable.
void CVXPhysLayerPropPage::OnOnlyThisEditable()
{
    m_onlyThisEditable = true;
    m_visibleButton->setCheckState(Qt::Checked);
    m_editableButton->setCheckState(Qt::Checked);
}

// No UpdateData is needed here, because SetSignalType changes the buttons directly and edits in
// other controls stay untouched.
void CVXPhysLayerPropPage::OnTypeChanged()
{
    const int row = m_typeCombo->currentIndex();
    const bool chosen = row >= 0 && !m_typeCombo->itemText(row).isEmpty();
    SetSignalType(chosen && m_typeCombo->itemData(row).toInt() == 2, 0);
}
