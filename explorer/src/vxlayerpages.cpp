/*
 * Builds the property pages for data layers and drill layers and carries their values between the
 * selected tree nodes and the controls. LoadFromSelection copies the first node's layer into the
 * page's fields, ShowSelection puts them on the controls, and UpdateForSelection compares the
 * other selected layers with the first. A field that differs gets a mixed flag, is shown blank or
 * grey, and is left alone by ApplyChanges, which writes the other editable values to each selected
 * layer. The drill page reuses all of this and supplies its own buttons and table combo.
 */
#include "explorer/vxlayerpages.h"

#include "explorer/vxcolorwell.h"
#include "explorer/vxexplorerids.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxtreectrl.h"

#include "vx/controlid.h"
#include "vx/message.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"
#include "vxui/vxdistedit.h"
#include "vxui/vxtoollistcombo.h"
#include "vxui/vxunitstext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Also gives null for a null node or one of another kind, so callers need a single check.
CVXDataLayer* LayerOf(const CVXExplorerTreeNode* node)
{
    const auto* layerNode = dynamic_cast<const CVXDataLyrTreeNode*>(node);
    return layerNode ? layerNode->GetDataLayer() : nullptr;
}

} // namespace

void VXIconColorsOf(const CVXExplorerTreeNode* node, COLORREF* pad, COLORREF* line)
{
    RGBQUAD padQuad, lineQuad;
    // The grey start value, 0xC0 in each channel, is what the caller gets when the node is null or
    // not a layer node.
    padQuad.rgbBlue = padQuad.rgbGreen = padQuad.rgbRed = 0xC0;
    lineQuad = padQuad;
    if (const auto* layerNode = dynamic_cast<const CVXLyrTreeNode*>(node))
        layerNode->GetIconColors(&padQuad, &lineQuad);
    *pad = VXColorRefOf(padQuad);
    *line = VXColorRefOf(lineQuad);
}

QButtonGroup* VXClearableRadioGroup(QWidget* parent)
{
    auto* group = new QButtonGroup(parent);
    group->setExclusive(false);
    // Does by hand what an exclusive group would do. buttonClicked comes from a click and not from
    // setChecked, so the loop does not call itself. Clicking the checked button would switch it
    // off in a non-exclusive group; setting it again here keeps it on, so only code can clear the
    // whole group.
    QObject::connect(group, &QButtonGroup::buttonClicked, group, [group](QAbstractButton* clicked) {
        for (QAbstractButton* other : group->buttons())
            other->setChecked(other == clicked);
    });
    return group;
}

// Creates the radios and binds their ids, but puts them in no layout: the caller places the
// returned buttons, which keep the order of items. Pass a null group if the group itself is not
// needed.
std::vector<QRadioButton*> VXClearableRadios(vx::DialogCore& dialog, QWidget* parent,
                                             std::initializer_list<std::pair<int, const char*>> items,
                                             QButtonGroup** group)
{
    QButtonGroup* radios = VXClearableRadioGroup(parent);
    std::vector<QRadioButton*> buttons;
    for (const auto& [id, text] : items) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), parent);
        radios->addButton(radio);
        dialog.BindControl(radio, id);
        buttons.push_back(radio);
    }
    if (group)
        *group = radios;
    return buttons;
}

void VXMakeColorWells(QWidget* parent, int padId, int traceId, CVXPopupColorWell** pad, CVXPopupColorWell** trace)
{
    *pad = new CVXPopupColorWell(parent);
    (*pad)->setText(QStringLiteral("Pad"));
    vx::SetControlId(*pad, padId);
    *trace = new CVXPopupColorWell(parent);
    (*trace)->setText(QStringLiteral("Trace"));
    vx::SetControlId(*trace, traceId);
}

// Does nothing for a page that has no tree.
void VXPostToTree(const CVXExplorerPropPage& page, int commandId)
{
    if (CVXTreeCtrl* tree = page.GetTreeCtrl())
        vx::PostCommand(tree, uint32_t(commandId));
}

namespace {

// The kind of a tool-list slot's table (0 aperture, 1 drill, 2 probe), -1 for the bill of
// materials or an empty slot.
int TableKind(CVXJob* job, int slot)
{
    if (slot == kVXBOMSlot || !job)
        return -1;
    const CVXToolList* list = job->GetToolList(slot);
    return list ? list->GetKind() : -1;
}

// The offset edit's exchange: an empty text leaves the offset as it was (mixed).
void ExchangeOffset(vx::DataExchange& dx, CVXDistEditCtrl* edit, int& value, bool& mixed)
{
    // An exchange that has already failed is left alone, so the first faulty control remains the
    // one reported.
    if (dx.Failed() || !edit)
        return;
    dx.PrepareCtrl(edit);
    if (dx.SaveAndValidate()) {
        if (edit->text().trimmed().isEmpty()) {
            mixed = true;
            return;
        }
        // Parsed into a copy, so that a text that cannot be read fails the exchange without
        // disturbing value.
        int nm = value;
        if (!edit->GetNM(&nm)) {
            dx.Fail(edit);
            return;
        }
        value = nm;
        mixed = false;
    } else if (mixed) {
        // A mixed offset is shown as an empty text, which the saving branch reads back as mixed.
        // An edit the user never touched therefore changes no layer.
        edit->setText(QString());
    } else {
        edit->SetNM(value);
    }
}

} // namespace

// ---- the data-layer page -----------------------------------------------------------------

const vx::CommandMap* CVXDataLayerPropPage::ThisCommandMap()
{
    // Built on the first call and then shared by all pages of this class. It chains to the base
    // page's map.
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXDataLayerPropPage>(CVXExplorerPropPage::ThisCommandMap())
            .OnCommand(IDC_LAYER_VISIBLE, &CVXDataLayerPropPage::OnVisible)
            .OnCommand(IDC_LAYER_EDITABLE, &CVXDataLayerPropPage::OnEditable)
            .OnCommand(IDC_LAYER_ONLY_EDITABLE, &CVXDataLayerPropPage::OnOnlyThisEditable)
            .OnCommand(IDC_LAYER_BROWSE, &CVXDataLayerPropPage::OnBrowse)
            .Done();
    return &map;
}

CVXDataLayerPropPage::CVXDataLayerPropPage(int templateId) : CVXExplorerPropPage(templateId)
{
    SetCaption(templateId == IDD_DRILL_LAYER_PAGE ? QStringLiteral("Drill Layer") : QStringLiteral("Data Layer"));
}

CVXDataLayerPropPage::~CVXDataLayerPropPage() = default;

// BuildControls lays these out in this order. A command of 0 posts nothing to the tree; that
// button is served by the command map, through OnOnlyThisEditable.
std::vector<CVXDataLayerPropPage::Button> CVXDataLayerPropPage::Buttons() const
{
    return {{IDC_LAYER_NEW, "&New Normal", ID_EXPLORER_DATA_LAYER_NEW_NORMAL_DATA_LAYER},
            {IDC_LAYER_NEW_SCRATCH, "New &Scratch", ID_EXPLORER_DATA_LAYER_NEW_SCRATCH_DATA_LAYER},
            {IDC_LAYER_DELETE, "De&lete", ID_EXPLORER_DATA_LAYER_DELETE},
            {IDC_LAYER_RELOAD, "&Reload...", ID_EXPLORER_DATA_LAYER_RELOAD},
            {IDC_LAYER_ONLY_EDITABLE, "Only &This Editable", 0}};
}

// The buddy gives the & in the text its effect: the label's shortcut moves the focus to that
// control.
QLabel* VXPageLabel(QWidget* page, const char* text, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromLatin1(text), page);
    vx::SetControlId(label, vx::IDC_STATIC);
    label->setBuddy(buddy);
    return label;
}

// Resets m_multi because fresh controls start with the single-layer captions and enabled states.
// UpdateForSelection switches them only when the mode changes, so a stale true would leave them
// wrong for several layers.
void CVXDataLayerPropPage::BuildControls()
{
    // The controls are made afresh whenever the sheet shows the page again.
    m_multi = false;
    // The group is an object of the page and sits in no layout. Without this the old one would
    // stay behind when the pointer is overwritten below.
    delete m_polarityGroup;
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto label = [this](const char* text, QWidget* buddy) { return VXPageLabel(this, text, buddy); };
    auto* name = new QLineEdit(this);
    BindControl(name, IDC_LAYER_NAME);
    grid->addWidget(label("&Name:", name), row, 0);
    grid->addWidget(name, row++, 1, 1, 3);
    auto* source = new QLineEdit(this);
    source->setEnabled(false);
    BindControl(source, IDC_LAYER_SOURCE);
    grid->addWidget(label("Source File:", source), row, 0);
    grid->addWidget(source, row, 1, 1, 2);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    BindControl(browse, IDC_LAYER_BROWSE);
    grid->addWidget(browse, row++, 3);

    m_visibleButton = new QCheckBox(QStringLiteral("&Visible?"), this);
    BindControl(m_visibleButton, IDC_LAYER_VISIBLE);
    m_editableButton = new QCheckBox(QStringLiteral("&Editable?"), this);
    BindControl(m_editableButton, IDC_LAYER_EDITABLE);
    grid->addWidget(m_visibleButton, row, 0);
    grid->addWidget(m_editableButton, row++, 1);

    // Not exclusive, so that a mixed polarity can show no button checked.
    // One row of their own, wide enough for the "All ..." captions.
    auto* polarityRow = new QHBoxLayout;
    for (QRadioButton* radio : VXClearableRadios(*this, this,
                                                 {{IDC_LAYER_POSITIVE, "Positive (&+)"},
                                                  {IDC_LAYER_NEGATIVE, "Negative (&-)"},
                                                  {IDC_LAYER_COMPOSITE, "C&omposite"}},
                                                 &m_polarityGroup))
        polarityRow->addWidget(radio);
    grid->addLayout(polarityRow, row++, 0, 1, 4);

    VXMakeColorWells(this, IDC_LAYER_PAD_WELL, IDC_LAYER_TRACE_WELL, &m_padWell, &m_traceWell);
    grid->addWidget(m_padWell, row, 0);
    grid->addWidget(m_traceWell, row++, 1);

    m_xEdit = new CVXDistEditCtrl(this);
    BindControl(m_xEdit, IDC_LAYER_X_OFFSET);
    m_yEdit = new CVXDistEditCtrl(this);
    BindControl(m_yEdit, IDC_LAYER_Y_OFFSET);
    auto* xUnits = new QLabel(QStringLiteral("mil"), this);
    vx::SetControlId(xUnits, IDC_LAYER_X_UNITS);
    auto* yUnits = new QLabel(QStringLiteral("mil"), this);
    vx::SetControlId(yUnits, IDC_LAYER_Y_UNITS);
    grid->addWidget(label("&X Offset:", m_xEdit), row, 0);
    grid->addWidget(m_xEdit, row, 1);
    grid->addWidget(xUnits, row++, 2);
    grid->addWidget(label("&Y Offset:", m_yEdit), row, 0);
    grid->addWidget(m_yEdit, row, 1);
    grid->addWidget(yUnits, row++, 2);

    m_tableCombo = new CVXToolListComboBoxBOMAlistRackProbeTable(this);
    BindControl(m_tableCombo, IDC_LAYER_TABLE);
    grid->addWidget(label("Apert&ure Table:", m_tableCombo), row, 0);
    grid->addWidget(m_tableCombo, row++, 1, 1, 3);

    auto* buttons = new QGridLayout;
    int index = 0;
    for (const Button& b : Buttons()) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
        // Keeps Enter in an edit field from pressing one of these buttons.
        button->setAutoDefault(false);
        BindControl(button, b.id);
        if (b.command != 0) {
            // Copied by value because b refers to an element of a temporary list that is gone by
            // the time the button is clicked.
            const int command = b.command;
            connect(button, &QPushButton::clicked, this, [this, command] { PostToTree(command); });
        }
        // Three buttons to a row: with five, indices 0 to 2 fill the first row and 3 and 4 start
        // the second.
        buttons->addWidget(button, index / 3, index % 3);
        ++index;
    }
    grid->addLayout(buttons, row++, 0, 1, 4);
    // The empty row after the last one takes the spare height and keeps the controls together at
    // the top.
    grid->setRowStretch(row, 1);
}

bool CVXDataLayerPropPage::OnInitDialog()
{
    CVXExplorerPropPage::OnInitDialog();
    ShowSelection();
    return true;
}

// The order matters. The offset edits get their units before values are written to them, and the
// combo is refilled last because it depends on m_mixedTable, which UpdateForSelection sets. The
// controls must exist by now.
void CVXDataLayerPropPage::ShowSelection()
{
    CVXJob* job = m_firstNode ? m_firstNode->GetJob() : nullptr;
    const int units = job ? job->GetDisplayUnits() : 1;
    m_xEdit->InitInclUnits(job, units, m_xOffset);
    m_yEdit->InitInclUnits(job, units, m_yOffset);
    UpdateData(false);
    UpdateForSelection();
    RefillTableCombo();
}

void CVXDataLayerPropPage::PostToTree(int commandId)
{
    VXPostToTree(*this, commandId);
}

CVXToolListComboBoxBase* CVXDataLayerPropPage::GetToolListCombo() const { return m_tableCombo; }

void CVXDataLayerPropPage::RefillTableCombo()
{
    CVXToolListComboBoxBase* combo = GetToolListCombo();
    const CVXDataLayer* layer = LayerOf(m_firstNode);
    if (!combo || !layer)
        return;
    combo->Refill(m_firstNode->GetJob(), layer->GetToolListNum());
    if (m_nodes.size() > 1) {
        // With several layers an empty entry is added at the end, and is the current one only if
        // their tables differ. ApplyChanges takes the empty text as no choice, so each layer keeps
        // its table.
        combo->addItem(QString(), -1);
        if (m_mixedTable)
            combo->setCurrentIndex(combo->count() - 1);
    }
}

// Starts every mixed flag afresh; UpdateForSelection then only adds to them. Without a layer on
// the first node, the other fields keep their former values and the load still counts as
// successful.
bool CVXDataLayerPropPage::LoadFromSelection()
{
    m_mixedPolarity = m_mixedX = m_mixedPadColor = m_mixedTraceColor = m_mixedTable = m_mixedY = false;
    CVXDataLayer* layer = LayerOf(m_firstNode);
    if (!layer)
        return true;
    VXIconColorsOf(m_firstNode, &m_padColor, &m_traceColor);
    // A layer without pads (or traces) has a grey icon colour: it is not the layer's colour,
    // so it is written only when the user picks one.
    m_mixedPadColor = m_padColor == kVXMixedColor;
    m_mixedTraceColor = m_traceColor == kVXMixedColor;
    m_name = layer->GetName();
    m_sourceFile = layer->GetSourceFileName();
    const int polarity = layer->GetPolarity();
    m_positive = polarity == kVXPolarityPositive;
    m_negative = polarity == kVXPolarityNegative;
    m_composite = polarity == kVXPolarityComposite;
    // One view state is spread over two boxes: hidden checks neither, view-only checks Visible,
    // editable checks both. ApplyChanges folds them back.
    m_visible = layer->GetViewState() != kVXViewHidden;
    m_editable = layer->GetViewState() == kVXViewEditable;
    m_onlyThisEditable = false;
    m_xOffset = layer->GetXOffset();
    m_yOffset = layer->GetYOffset();
    CVXJob* job = m_firstNode->GetJob();
    const int units = job ? job->GetDisplayUnits() : 1;
    m_unitsText = GetStrUnitsAbbrev(units);
    // Before the window exists only the fields are filled, and OnInitDialog shows them later.
    if (HasWindow())
        ShowSelection();
    return true;
}

void CVXDataLayerPropPage::UpdateForSelection()
{
    if (!HasWindow())
        return;
    static const char* const singleLabels[] = {"Positive (&+)", "Negative (&-)", "C&omposite"};
    static const char* const multiLabels[] = {"All Positive (&+)", "All Negative (&-)", "All C&omposite"};
    static const int polarityIds[] = {IDC_LAYER_POSITIVE, IDC_LAYER_NEGATIVE, IDC_LAYER_COMPOSITE};
    auto setMode = [this](bool multi) {
        GetDlgItem(IDC_LAYER_NAME)->setEnabled(!multi);
        m_visibleButton->setVisible(!multi);
        m_editableButton->setVisible(!multi);
        // The null test is needed because the drill page has no New Scratch button.
        for (int id : {IDC_LAYER_NEW, IDC_LAYER_NEW_SCRATCH, IDC_LAYER_ONLY_EDITABLE})
            if (QWidget* w = GetDlgItem(id))
                w->setEnabled(!multi);
        for (int i = 0; i < 3; ++i)
            SetDlgItemText(polarityIds[i], QString::fromLatin1(multi ? multiLabels[i] : singleLabels[i]));
    };
    if (m_nodes.size() > 1) {
        // The captions and enabled states are switched only on the way from one layer to several,
        // while the comparison below runs on each call.
        if (!m_multi) {
            m_multi = true;
            setMode(true);
        }
        m_name.clear();
        m_sourceFile.clear();
        const CVXDataLayer* first = LayerOf(m_firstNode);
        // Starts at 1 because the first layer is the yardstick. One difference is enough: X
        // offsets of 100, 100 and 250 set m_mixedX at the third layer, and |= keeps it set
        // whatever follows.
        for (std::size_t i = 1; first && i < m_nodes.size(); ++i) {
            const CVXDataLayer* layer = LayerOf(m_nodes[i]);
            if (!layer)
                continue;
            COLORREF pad, line;
            VXIconColorsOf(m_nodes[i], &pad, &line);
            m_mixedPolarity |= layer->GetPolarity() != first->GetPolarity();
            m_mixedX |= layer->GetXOffset() != m_xOffset;
            m_mixedPadColor |= pad != m_padColor;
            m_mixedTraceColor |= line != m_traceColor;
            m_mixedY |= layer->GetYOffset() != m_yOffset;
            m_mixedTable |= layer->GetToolListNum() != first->GetToolListNum();
        }
        // Clearing all three leaves no radio checked, and keeps DoDataExchange from dropping the
        // mixed flag when the values are exchanged.
        if (m_mixedPolarity)
            m_positive = m_negative = m_composite = 0;
        if (m_mixedPadColor)
            m_padColor = kVXMixedColor;
        if (m_mixedTraceColor)
            m_traceColor = kVXMixedColor;
        UpdateData(false);
    } else if (m_multi) {
        // Back to one layer: nothing can differ any more, so the flags fall, except for colours
        // that are grey in themselves.
        m_multi = false;
        setMode(false);
        m_mixedPolarity = m_mixedX = m_mixedTable = m_mixedY = false;
        // A grey colour stays unwritten on one layer too.
        m_mixedPadColor = m_padColor == kVXMixedColor;
        m_mixedTraceColor = m_traceColor == kVXMixedColor;
        UpdateData(false);
    }
}

void CVXDataLayerPropPage::DoDataExchange(vx::DataExchange& dx)
{
    CVXExplorerPropPage::DoDataExchange(dx);
    vx::DDX_Text(dx, IDC_LAYER_NAME, m_name);
    vx::DDX_Text(dx, IDC_LAYER_SOURCE, m_sourceFile);
    vx::DDX_Check(dx, IDC_LAYER_VISIBLE, m_visible);
    vx::DDX_Check(dx, IDC_LAYER_EDITABLE, m_editable);
    vx::DDX_Text(dx, IDC_LAYER_X_UNITS, m_unitsText);
    vx::DDX_Text(dx, IDC_LAYER_Y_UNITS, m_unitsText);
    vx::DDX_Check(dx, IDC_LAYER_POSITIVE, m_positive);
    vx::DDX_Check(dx, IDC_LAYER_NEGATIVE, m_negative);
    vx::DDX_Check(dx, IDC_LAYER_COMPOSITE, m_composite);
    // A checked radio ends the mixed state, so a polarity the user picks for several layers is
    // written to all of them.
    if (m_positive || m_negative || m_composite)
        m_mixedPolarity = false;
    // The offsets go through their own exchange because an empty text is a valid entry here,
    // meaning mixed.
    ExchangeOffset(dx, m_xEdit, m_xOffset, m_mixedX);
    ExchangeOffset(dx, m_yEdit, m_yOffset, m_mixedY);
    DDX_MixedColorWell(dx, m_padWell, m_padColor, m_mixedPadColor);
    DDX_MixedColorWell(dx, m_traceWell, m_traceColor, m_mixedTraceColor);
}

// Returns false only if the controls do not validate, and that is settled before any layer is
// touched. Without a window or a selection there is nothing to apply, which counts as success.
bool CVXDataLayerPropPage::ApplyChanges()
{
    if (!HasWindow() || m_nodes.empty())
        return true;
    if (!UpdateData(true))
        return false;
    SetupPalette();
    const CVXColor table(COLORREF(0));
    bool rebuild = false;
    bool changed = false;
    CVXTreeCtrl* tree = GetTreeCtrl();
    CVXToolListComboBoxBase* combo = GetToolListCombo();
    const bool tableChosen = combo && !combo->currentText().isEmpty();
    // Stays -1 for the empty entry, and the slot test in the loop then skips the table.
    const int chosenSlot = tableChosen ? combo->GetCurToolListNum() : -1;
    for (CVXExplorerTreeNode* node : m_nodes) {
        CVXDataLayer* layer = LayerOf(node);
        CVXJob* job = node ? node->GetJob() : nullptr;
        if (!layer || !job)
            continue;
        // Comes before this layer's own view state is set: the layer is made editable again
        // further down, after the job-wide call.
        if (m_onlyThisEditable)
            job->SetEditableLayersViewOnly();
        // Layers store a colour as a table index, so the page's colour is first matched to its
        // nearest entry and the indices are compared. Picking a shade that lands on the present
        // entry is no change.
        const int trace = table.NearestTableColor(m_traceColor);
        if (!m_mixedTraceColor && trace != layer->GetLineColor()) {
            layer->SetLineColor(trace);
            changed = true;
        }
        const int pad = table.NearestTableColor(m_padColor);
        if (!m_mixedPadColor && pad != layer->GetPointColor()) {
            layer->SetPointColor(pad);
            changed = true;
        }
        // The name is written for a single layer only; otherwise all selected layers would end up
        // with the same one.
        if (!m_multi && m_name != layer->GetName()) {
            layer->SetName(m_name);
            changed = true;
        }
        if (!m_mixedPolarity && (m_positive || m_negative || m_composite)) {
            const int polarity = m_positive ? kVXPolarityPositive : m_negative ? kVXPolarityNegative : kVXPolarityComposite;
            changed |= polarity != layer->GetPolarity();
            layer->SetPolarity(polarity);
        }
        if (!m_multi) {
            // Editable wins over visible: both checked gives editable, Visible alone gives
            // view-only, neither gives hidden.
            const int state = m_editable ? kVXViewEditable : m_visible ? kVXViewOnly : kVXViewHidden;
            // Only This Editable counts as a change even if this layer's state stays the same,
            // since it acts on the job's other layers.
            changed |= state != layer->GetViewState() || m_onlyThisEditable;
            layer->SetViewState(state);
            layer->ChangeEditCodes(2, 0x10, 0, 0);
        }
        if (!m_mixedY && m_yOffset != layer->GetYOffset()) {
            // The other axis is read from the layer itself, so it survives where it is mixed.
            // Layers at (10, 5) and (20, 5) given a Y of 8 become (10, 8) and (20, 8).
            layer->SetOffset(layer->GetXOffset(), m_yOffset);
            layer->ChangeVersion();
            changed = true;
        }
        if (!m_mixedX && m_xOffset != layer->GetXOffset()) {
            layer->SetOffset(m_xOffset, layer->GetYOffset());
            layer->ChangeVersion();
            changed = true;
        }
        if (chosenSlot >= 0 && chosenSlot != layer->GetToolListNum()) {
            // Read before the slot is changed, as the old kind cannot be had from the layer
            // afterwards.
            const int kindBefore = TableKind(job, layer->GetToolListNum());
            const int kindAfter = TableKind(job, chosenSlot);
            if (layer->SetToolListNum(chosenSlot, 1, 1002, nullptr)) {
                changed = true;
                // Only a table of another kind calls for repopulating the tree; for a change
                // within a kind, refreshing the node is enough.
                rebuild |= kindBefore != kindAfter;
            }
        }
        // Skipped for Only This Editable, where the tree is refreshed as a whole after the loop.
        if (!m_onlyThisEditable)
            node->Refresh(false);
    }
    // A change is the user's edit of the job: the document must be saved again.
    if (changed) {
        if (CVXJob* job = m_firstNode->GetJob(); job && job->GetDocument())
            job->GetDocument()->SetModifiedFlag(true);
    }
    if (tree && rebuild)
        tree->Populate();
    else if (m_onlyThisEditable && m_firstNode)
        m_firstNode->RefreshTree();
    return true;
}

// Together with OnEditable this keeps the rule that an editable layer is visible. Hiding the layer
// also withdraws a pending Only This Editable.
void CVXDataLayerPropPage::OnVisible()
{
    if (!m_visibleButton->isChecked()) {
        m_editableButton->setChecked(false);
        m_onlyThisEditable = false;
    }
}

// The same rule from the other side: checking Editable also checks Visible, while unchecking it
// leaves Visible as it is.
void CVXDataLayerPropPage::OnEditable()
{
    if (m_editableButton->isChecked())
        m_visibleButton->setChecked(true);
    else
        m_onlyThisEditable = false;
}

// Only notes the wish and sets the boxes to match. The job's other layers are not touched until
// ApplyChanges runs.
void CVXDataLayerPropPage::OnOnlyThisEditable()
{
    m_onlyThisEditable = true;
    m_visibleButton->setChecked(true);
    m_editableButton->setChecked(true);
}

// ---- the drill-layer page ----------------------------------------------------------------

CVXDrillLayerPropPage::CVXDrillLayerPropPage() : CVXDataLayerPropPage(IDD_DRILL_LAYER_PAGE) {}

// Shares the ids for New and Only This Editable with the data-layer page, so the base class
// disables those two for several layers here as well.
std::vector<CVXDataLayerPropPage::Button> CVXDrillLayerPropPage::Buttons() const
{
    return {{IDC_LAYER_BLIND_BURIED, "&Edit Blind/Buried", ID_EXPLORER_DRILL_LAYER_EDIT_BLIND_BURIED},
            {IDC_LAYER_NEW, "&New", ID_EXPLORER_DRILL_LAYER_NEW_HOLE_ROUT_LAYER},
            {IDC_LAYER_DELETE, "&Delete", ID_EXPLORER_DRILL_LAYER_DELETE},
            {IDC_LAYER_RELOAD, "&Reload...", ID_EXPLORER_DRILL_LAYER_RELOAD},
            {IDC_LAYER_ONLY_EDITABLE, "Only &This Editable", 0}};
}

void CVXDrillLayerPropPage::BuildControls()
{
    CVXDataLayerPropPage::BuildControls();
    m_drillCombo = new CVXToolListComboBoxBOMAlistRackProbeTable(this);
    BindControl(m_drillCombo, IDC_LAYER_DRILL_TABLE);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        // In the aperture combo's place.
        const int index = grid->indexOf(m_tableCombo);
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        // The aperture combo stays in this cell, since a grid accepts two widgets in one place.
        // OnInitDialog has to hide it, or the two would overlap.
        grid->addWidget(m_drillCombo, row, column, rows, columns);
        // The caption made by the base class is reused: it stands in column 0 of the combo's row.
        if (auto* caption = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())) {
            caption->setText(QStringLiteral("Drill Table&:"));
            caption->setBuddy(m_drillCombo);
        }
    }
}

bool CVXDrillLayerPropPage::OnInitDialog()
{
    CVXDataLayerPropPage::OnInitDialog();
    m_tableCombo->hide();
    UpdateForSelection();
    return true;
}

void CVXDrillLayerPropPage::DoDataExchange(vx::DataExchange& dx)
{
    CVXDataLayerPropPage::DoDataExchange(dx);
}

// The base class refills and reads the table combo through this call, so its code works on the
// drill combo without knowing of it.
CVXToolListComboBoxBase* CVXDrillLayerPropPage::GetToolListCombo() const { return m_drillCombo; }

void CVXDrillLayerPropPage::UpdateForSelection()
{
    CVXDataLayerPropPage::UpdateForSelection();
    // Set on every call, not just when the mode changes: blind and buried holes can be edited for
    // one layer at a time.
    if (QWidget* button = GetDlgItem(IDC_LAYER_BLIND_BURIED))
        button->setEnabled(m_nodes.size() <= 1);
}
