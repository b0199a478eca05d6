/*
 * Edits one physical layer as a two-line row of controls placed inside a page or panel. LoadLayer
 * copies the layer into member values and UpdateData(false) shows them; SaveLayer reads the
 * controls back and hands a filled VXPhysLayerWrite to VXWritePhysLayer, which decides what to
 * write. A layer may arrive before the controls exist, in which case OnInitDialog loads it again.
 * OK and Cancel do not close the row: both are passed on as a cancel to the command target above
 * its owner.
 */
#include "explorer/vxphyslayerchilddlg.h"

#include "explorer/vxcolorwell.h"
#include "explorer/vxexploreriter.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxlayerpages.h"
#include "explorer/vxphyslayerpage.h"

#include "vx/message.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The position in this array is the signal type number, 0 to 2, and must match the order of the
// state pointers passed in SetSignalType.
constexpr int kRowSignalIds[] = {IDC_ROW_SIGNAL_NONE, IDC_ROW_SIGNAL_PLANE, IDC_ROW_SIGNAL_MIXED};

} // namespace

const vx::CommandMap* CVXPhysLayerChildDlg::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXPhysLayerChildDlg>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_ROW_VISIBLE, &CVXPhysLayerChildDlg::OnVisible)
                                          .OnCommand(IDC_ROW_EDITABLE, &CVXPhysLayerChildDlg::OnEditable)
                                          .Done();
    return &map;
}

CVXPhysLayerChildDlg::CVXPhysLayerChildDlg(QWidget* parent) : CVXDlg(IDD_PHYS_LAYER_ROW, parent)
{
}

void CVXPhysLayerChildDlg::BuildControls()
{
    // Two lines: what the layer is, then where it lies and how it is drawn.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* label = new QLabel(this);
    // Reserving the width of a four-character label lets rows with shorter labels line up with
    // each other.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("P127")));
    vx::SetControlId(label, IDC_ROW_LABEL);
    grid->addWidget(label, 0, 0);
    auto* name = new QLineEdit(this);
    BindControl(name, IDC_ROW_NAME);
    grid->addWidget(name, 0, 1, 1, 3);
    m_typeCombo = new QComboBox(this);
    BindControl(m_typeCombo, IDC_ROW_TYPE);
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so loading a
    // layer does not set m_typeChanged.
    connect(m_typeCombo, &QComboBox::activated, this, [this] {
        m_typeChanged = true;
        OnTypeChanged();
    });
    grid->addWidget(m_typeCombo, 0, 4, 1, 2);
    m_visibleButton = new QCheckBox(QStringLiteral("&Visible?"), this);
    BindControl(m_visibleButton, IDC_ROW_VISIBLE);
    m_editableButton = new QCheckBox(QStringLiteral("&Editable?"), this);
    BindControl(m_editableButton, IDC_ROW_EDITABLE);
    grid->addWidget(m_visibleButton, 0, 6);
    grid->addWidget(m_editableButton, 0, 7);

    auto* line = new QHBoxLayout;
    auto radios = [&](std::initializer_list<std::pair<int, const char*>> items) {
        for (QRadioButton* radio : VXClearableRadios(*this, this, items))
            line->addWidget(radio);
        // Side and signal type both offer "None": a rule keeps the groups apart.
        auto* rule = new QFrame(this);
        rule->setFrameShape(QFrame::VLine);
        rule->setFrameShadow(QFrame::Sunken);
        line->addWidget(rule);
    };
    radios({{IDC_ROW_TOP, "T&op"}, {IDC_ROW_BOTTOM, "&Bottom"}, {IDC_ROW_INNER, "&Inner"}, {IDC_ROW_SIDE_NONE, "None"}});
    radios({{IDC_ROW_FACING_UP, "Facing &Up"}, {IDC_ROW_FACING_DOWN, "Facing Do&wn"}});
    radios({{IDC_ROW_SIGNAL_NONE, "None"}, {IDC_ROW_SIGNAL_PLANE, "Plane"}, {IDC_ROW_SIGNAL_MIXED, "Mixed"}});
    VXMakeColorWells(this, IDC_ROW_PAD_WELL, IDC_ROW_TRACE_WELL, &m_padWell, &m_traceWell);
    line->addWidget(m_padWell);
    line->addWidget(m_traceWell);
    line->addStretch(1);
    // The second line spans the eight columns of the first: label 0, name 1 to 3, type 4 and 5,
    // check boxes 6 and 7.
    grid->addLayout(line, 1, 0, 1, 8);
}

bool CVXPhysLayerChildDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    // The entries must exist before LoadLayer, whose data exchange selects one of them by index.
    FillPhysLayerTypeCombo(m_typeCombo);
    if (m_layer)
        LoadLayer(m_layer);
    return true;
}

// A null layer is stored too: the controls keep their former contents, and SaveLayer then returns
// false.
bool CVXPhysLayerChildDlg::LoadLayer(CVXPhysicalLayer* layer)
{
    m_layer = layer;
    m_typeChanged = false;
    if (!layer)
        return true;
    SetupPalette();
    const CVXColor table(COLORREF(0));
    RGBQUAD pad, trace;
    CVXExplorerPhysLayersDataLayerIterator layers(layer->GetJob(), 0, layer->GetPhysicalLayerNum());
    GetLayerIconColors(layers, &pad, &trace, &table);
    // The second copy is the baseline for SaveLayer, which writes a colour when the well no longer
    // matches it.
    m_padColor = m_loadedPad = VXColorRefOf(pad);
    m_traceColor = m_loadedTrace = VXColorRefOf(trace);
    m_label = layer->GetStrShortText();
    m_name = layer->GetName();
    m_visible = layer->AreDataLayersVisible();
    m_editable = layer->AreDataLayersEditable();
    m_facingDown = layer->GetFacesDown() != 0;
    m_facingUp = !m_facingDown;
    const int side = VXPhysLayerSide(layer);
    m_top = side == 0;
    m_bottom = side == 1;
    m_inner = side == 2;
    m_none = side == 3;
    // Type 1 has no entry: the row shows entry 0 and keeps the type unless the user picks one.
    m_typeIndex = layer->GetType() >= 2 ? layer->GetType() - 1 : 0;
    // Without controls the members are all that can be filled; OnInitDialog comes back here once
    // the combo has its entries.
    if (!ControlsBuilt())
        return true;
    // The third state is offered just when the layer reports 2; otherwise a click moves between
    // off and on.
    m_visibleButton->setTristate(m_visible == 2);
    m_editableButton->setTristate(m_editable == 2);
    // This sets the three signal members, so it has to run before UpdateData copies them to the
    // radio buttons.
    SetSignalType(layer->GetType() == 2, layer->GetSignalType());
    UpdateData(false);
    // The label is not part of DoDataExchange and is set by hand.
    SetDlgItemText(IDC_ROW_LABEL, m_label);
    return true;
}

void CVXPhysLayerChildDlg::SetSignalType(bool enable, int signal)
{
    VXShowSignalType(*this, kRowSignalIds, enable, signal, {&m_signalNone, &m_signalPlane, &m_signalMixed});
}

void CVXPhysLayerChildDlg::DoDataExchange(vx::DataExchange& dx)
{
    CVXDlg::DoDataExchange(dx);
    vx::DDX_Text(dx, IDC_ROW_NAME, m_name);
    vx::DDX_Check(dx, IDC_ROW_VISIBLE, m_visible);
    vx::DDX_Check(dx, IDC_ROW_EDITABLE, m_editable);
    vx::DDX_CBIndex(dx, IDC_ROW_TYPE, m_typeIndex);
    vx::DDX_Check(dx, IDC_ROW_TOP, m_top);
    vx::DDX_Check(dx, IDC_ROW_BOTTOM, m_bottom);
    vx::DDX_Check(dx, IDC_ROW_INNER, m_inner);
    vx::DDX_Check(dx, IDC_ROW_SIDE_NONE, m_none);
    vx::DDX_Check(dx, IDC_ROW_FACING_DOWN, m_facingDown);
    vx::DDX_Check(dx, IDC_ROW_FACING_UP, m_facingUp);
    DDX_ColorWell(dx, m_padWell, m_padColor);
    DDX_ColorWell(dx, m_traceWell, m_traceColor);
    vx::DDX_Check(dx, IDC_ROW_SIGNAL_NONE, m_signalNone);
    vx::DDX_Check(dx, IDC_ROW_SIGNAL_PLANE, m_signalPlane);
    vx::DDX_Check(dx, IDC_ROW_SIGNAL_MIXED, m_signalMixed);
}

// Returns false when there is no layer, no controls or the exchange fails. True means the values
// were processed, not that the layer changed.
bool CVXPhysLayerChildDlg::SaveLayer()
{
    if (!m_layer || !ControlsBuilt())
        return false;
    if (!UpdateData(true))
        return false;
    SetupPalette();
    const CVXColor table(COLORREF(0));
    VXPhysLayerWrite values;
    // The loaded colours summarise the data layers (grey for none with pads or traces): writing
    // them back would repaint layers the user did not touch.
    if (m_padColor != m_loadedPad)
        values.padColor = table.NearestTableColor(m_padColor);
    // NearestTableColor gives a table index, and VXWritePhysLayer takes index 0 as no colour to
    // write.
    if (m_traceColor != m_loadedTrace)
        values.traceColor = table.NearestTableColor(m_traceColor);
    values.viewState = true;
    values.visible = m_visible;
    values.editable = m_editable;
    values.name = &m_name;
    // The combo index is not the type: entry 1 holds type 2, so the number comes from the item
    // data.
    values.type = m_typeIndex >= 0 ? m_typeCombo->itemData(m_typeIndex).toInt() : -1;
    // A type 1 layer is shown as entry 0, which would be written as type 0. With m_typeChanged
    // still false the layer keeps type 1.
    values.keepTypeOne = !m_typeChanged;
    // With the signal buttons disabled this gives 0, which has no effect because VXWritePhysLayer
    // writes a signal type just for layers of type 2.
    values.signal = m_signalMixed ? 2 : m_signalPlane ? 1 : 0;
    values.facingDown = m_facingDown != 0;
    values.side = m_top ? 0 : m_bottom ? 1 : m_inner ? 2 : 3;
    if (VXWritePhysLayer(m_layer, values)) {
        if (CVXJob* job = m_layer->GetJob(); job && job->GetDocument())
            job->GetDocument()->SetModifiedFlag(true);
    }
    // The saved colours become the new baseline, so a second save without another colour change
    // does not write them again.
    m_loadedPad = m_padColor;
    m_loadedTrace = m_traceColor;
    return true;
}

void CVXPhysLayerChildDlg::OnVisible()
{
    VXOnVisibleClicked(m_visibleButton, m_editableButton);
}

void CVXPhysLayerChildDlg::OnEditable()
{
    VXOnEditableClicked(m_visibleButton, m_editableButton);
}

void CVXPhysLayerChildDlg::OnTypeChanged()
{
    // Pending edits, such as a half-typed name, must be read into the members first, because
    // UpdateData(false) below writes the members back over the controls.
    UpdateData(true);
    const int row = m_typeCombo->currentIndex();
    const int type = row >= 0 && !m_typeCombo->itemText(row).isEmpty() ? m_typeCombo->itemData(row).toInt() : 0;
    m_typeCombo->setCurrentIndex(row);
    // A newly chosen type 2 starts with signal None; other types clear and disable the three
    // buttons.
    SetSignalType(type == 2, 0);
    UpdateData(false);
}

void CVXPhysLayerChildDlg::CancelOwner()
{
    // The row's owner is a page or a panel; the dialog around it is the first command target
    // above it.
    QWidget* owner = parentWidget();
    // The search starts above the owner, so an owner that is itself a command target is passed
    // over. Without a parent or a target nothing is sent.
    for (QWidget* above = owner ? owner->parentWidget() : nullptr; above; above = above->parentWidget()) {
        if (dynamic_cast<vx::CommandTarget*>(above)) {
            vx::SendCommand(above, vx::IDCANCEL);
            return;
        }
    }
}

void CVXPhysLayerChildDlg::OnOK()
{
    // The row stays: it is a part of its owner, which the cancel closes or keeps.
    CancelOwner();
}

void CVXPhysLayerChildDlg::OnCancel()
{
    CancelOwner();
}

void CVXPhysLayerChildDlg::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the number pad carries KeypadModifier, so that flag is masked out. Enter
    // with Ctrl, Shift or Alt goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        accept();
        return;
    }
    CVXDlg::keyPressEvent(event);
}
