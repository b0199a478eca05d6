/*
 * Lets the user edit the shared drawing settings in a modal dialog and applies them to the active
 * job. The constructor copies the current values of VXViewInfo() and g_nCrosshairSize into
 * members, OnInitDialog fills the style list and shows the members, and DoDataExchange moves
 * values between members and controls and checks the ranges. RunControlDrawDialog writes the
 * members back only after OK: to the shared view info, then to the job of the active view if there
 * is one, and then has the document update its views.
 */
#include "view/vxcontroldraw.h"

#include "view/vxview.h"

#include "render/vxrenderhost.h"

#include "document/docshell.h"
#include "foundation/stringcache.h"
#include "vx/document.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Indexed by the crosshair radio choice 0, 1 or 2. The CVXCtrlDrawDlg constructor does the reverse
// mapping with literal sizes, so the two must change together.
constexpr int kCrosshairSizes[] = {10, 30, 60};

// A group box of radio buttons with consecutive ids, exclusive among themselves only.
QGroupBox* RadioGroupBox(CVXCtrlDrawDlg& dlg, const QString& title, int firstId, std::initializer_list<QString> texts)
{
    auto* box = new QGroupBox(title, &dlg);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    // The first text gets firstId and each later one the next number, so the ids after firstId
    // must be kept free: the three crosshair texts take IDC_CROSSHAIR_SMALL and the two ids that
    // follow it.
    int id = firstId;
    for (const QString& text : texts) {
        auto* radio = new QRadioButton(text, box);
        group->addButton(radio);
        dlg.BindControl(radio, id++);
        layout->addWidget(radio);
    }
    return box;
}

// A label with its edit as buddy, on one row of grid.
QLineEdit* LabelledEdit(CVXCtrlDrawDlg& dlg, QGridLayout* grid, int row, const QString& label, int id,
                        const QString& unit = {})
{
    auto* edit = new QLineEdit(&dlg);
    dlg.BindControl(edit, id);
    auto* text = new QLabel(label, &dlg);
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, &dlg), row, 2);
    return edit;
}

} // namespace

CVXCtrlDrawDlg::CVXCtrlDrawDlg(QWidget* parent) : CVXDlg(IDD_CONTROL_DRAW, parent)
{
    const CVXViewInfo& info = VXViewInfo();
    m_bAutoDraw = info.autoDraw ? 1 : 0;
    m_nElementDelay = info.elementDelay;
    m_nLayerDelay = info.layerDelay;
    // The radio order runs against the setting: a non-zero negativeMode selects button 0, "Draw in
    // Color", and zero selects button 1, "True Film". RunControlDrawDialog turns it back the same
    // way.
    m_nNegative = info.negativeMode != 0 ? 0 : 1;
    m_nPanel = info.panelDrawing != 0 ? 1 : 0;
    m_nFillFactor = info.fillFactor;
    m_nStyle = info.drawStyle;
    m_nClustering = info.clustering;
    // Any size other than 10 or 60 shows as Medium, and OK then stores 30 for it: a size of 45
    // becomes index 1 and comes back as 30.
    m_nCrosshair = g_nCrosshairSize == 10 ? 0 : g_nCrosshairSize == 60 ? 2 : 1;
}

void CVXCtrlDrawDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Control Draw"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    auto* style = new QComboBox(this);
    BindControl(style, IDC_DRAW_STYLE);
    auto* styleLabel = new QLabel(QStringLiteral("Drawing St&yle:"), this);
    styleLabel->setBuddy(style);
    top->addWidget(styleLabel, 0, 0);
    top->addWidget(style, 0, 1);
    auto* autoDraw = new QCheckBox(QStringLiteral("&Auto Draw"), this);
    BindControl(autoDraw, IDC_AUTO_DRAW);
    top->addWidget(autoDraw, 1, 0, 1, 2);
    layout->addLayout(top);

    auto* timing = new QGroupBox(QStringLiteral("Draw Timing"), this);
    vx::SetControlId(timing, IDC_DRAW_TIMING);
    auto* timingGrid = new QGridLayout(timing);
    LabelledEdit(*this, timingGrid, 0, QStringLiteral("Inter-&Element Delay:"), IDC_ELEMENT_DELAY, QStringLiteral("ms"));
    LabelledEdit(*this, timingGrid, 1, QStringLiteral("Inter-Layer &Delay:"), IDC_LAYER_DELAY, QStringLiteral("ms"));
    layout->addWidget(timing);

    auto* values = new QGridLayout;
    LabelledEdit(*this, values, 0, QStringLiteral("&Polygon Fill Factor:"), IDC_FILL_FACTOR);
    LabelledEdit(*this, values, 1, QStringLiteral("Element Cl&ustering:"), IDC_CLUSTERING);
    layout->addLayout(values);

    auto* choices = new QHBoxLayout;
    choices->addWidget(RadioGroupBox(*this, QStringLiteral("Negative Layer Elements:"), IDC_NEGATIVE_COLOR,
                                     {QStringLiteral("Draw in &Color"), QStringLiteral("Draw as \"&True Film\"")}));
    choices->addWidget(RadioGroupBox(*this, QStringLiteral("Panel Drawing:"), IDC_PANEL_QUICK,
                                     {QStringLiteral("&Quick Mode"), QStringLiteral("&Full Mode")}));
    choices->addWidget(RadioGroupBox(*this, QStringLiteral("Crosshair Size"), IDC_CROSSHAIR_SMALL,
                                     {QStringLiteral("&Small"), QStringLiteral("&Medium"), QStringLiteral("&Large")}));
    layout->addLayout(choices);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    BindControl(ok, vx::IDOK);
    BindControl(cancel, vx::IDCANCEL);
    BindControl(help, vx::IDHELP);
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
}

bool CVXCtrlDrawDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    if (auto* style = qobject_cast<QComboBox*>(GetDlgItem(IDC_DRAW_STYLE))) {
        style->clear();
        // "Panel Layout" is no drawing style but the panel edit mode, which the measure mode
        // does not offer.
        const uint32_t last = g_nInteractionMode != 2 ? IDS_STYLE_PANEL_LAYOUT : IDS_STYLE_PANEL_LAYOUT - 1;
        // The string ids are consecutive, so the position in the list is id - IDS_STYLE_NORMAL,
        // and that position is what m_nStyle holds. A new style string therefore has to keep the
        // ids in step with the drawStyle values, and the panel entry has to stay last, at position
        // kStylePanelLayout.
        for (uint32_t id = IDS_STYLE_NORMAL; id <= last; ++id)
            style->addItem(LoadStr(id));
    }
    // Comes after the list is filled, because a combo box can only select an index it already has.
    UpdateData(false);
    return true;
}

void CVXCtrlDrawDlg::DoDataExchange(vx::DataExchange& dx)
{
    CVXDlg::DoDataExchange(dx);
    vx::DDX_Check(dx, IDC_AUTO_DRAW, m_bAutoDraw);
    vx::DDX_Text(dx, IDC_ELEMENT_DELAY, m_nElementDelay);
    vx::DDX_Text(dx, IDC_LAYER_DELAY, m_nLayerDelay);
    vx::DDX_Radio(dx, IDC_NEGATIVE_COLOR, m_nNegative);
    vx::DDX_Radio(dx, IDC_PANEL_QUICK, m_nPanel);
    vx::DDX_Text(dx, IDC_FILL_FACTOR, m_nFillFactor);
    vx::DDX_CBIndex(dx, IDC_DRAW_STYLE, m_nStyle);
    vx::DDX_Text(dx, IDC_CLUSTERING, m_nClustering);
    vx::DDX_Radio(dx, IDC_CROSSHAIR_SMALL, m_nCrosshair);
    // Each check names its own edit, so a refusal leaves the focus on the offending value.
    const struct {
        int id;
        // Copied when the table is built, so the table must stay below the DDX_Text calls to hold
        // the values just read from the edits.
        int value;
        int minVal;
        int maxVal;
    } checks[] = {
        {IDC_FILL_FACTOR, m_nFillFactor, 0, 9},
        {IDC_ELEMENT_DELAY, m_nElementDelay, 0, 500},
        {IDC_LAYER_DELAY, m_nLayerDelay, 0, 5000},
        {IDC_CLUSTERING, m_nClustering, 0, 10000},
    };
    for (const auto& c : checks) {
        // The ranges matter only when saving, and the first refusal ends the loop. With a fill
        // factor of 12 and an element delay of 900, only the fill factor is reported, since
        // Failed() is seen before the second check.
        if (dx.Failed() || !dx.SaveAndValidate())
            break;
        dx.PrepareCtrl(c.id);
        vx::DDV_MinMaxInt(dx, c.value, c.minVal, c.maxVal);
    }
}

int RunControlDrawDialog()
{
    CVXViewInfo& info = VXViewInfo();
    CVXCtrlDrawDlg dlg;
    // Panel editing is kept as a flag apart from drawStyle, so the style taken by the constructor
    // is replaced here, before DoModal shows it.
    if (info.panelize)
        dlg.m_nStyle = kStylePanelLayout;
    const int result = dlg.DoModal();
    if (result != vx::IDOK)
        return result;

    IVXAppServices* app = VXGetProcessAppServices();
    // The cast gives null when the active view is of another kind. Job and document are then null
    // too, and only the process-wide settings change.
    auto* view = app ? dynamic_cast<CVXView*>(app->GetActiveView()) : nullptr;
    CVXJob* job = view ? view->GetJob() : nullptr;
    vx::Document* doc = view ? view->GetDocument() : nullptr;

    if (dlg.m_nStyle == kStylePanelLayout) {
        // The panel edit mode leaves the drawing style as it is.
        info.SetPanelizeMode(true);
    } else if (dlg.m_nStyle >= 0 && dlg.m_nStyle < kStylePanelLayout) {
        // Choosing a real drawing style also leaves the panel edit mode, as the single list stands
        // for both settings.
        info.SetPanelizeMode(false);
        info.drawStyle = dlg.m_nStyle;
        if (job)
            job->drawStyle = int8_t(dlg.m_nStyle);
    }
    // No selection (the list lacks "Panel Layout" in the measure mode while panelize is on)
    // keeps both the style and the panel edit mode.

    info.mixedColours = info.drawStyle == kVXDrawStyleMixColors;
    info.autoDraw = dlg.m_bAutoDraw != 0;
    info.elementDelay = dlg.m_nElementDelay;
    info.layerDelay = dlg.m_nLayerDelay;
    const bool inColour = dlg.m_nNegative == 0;
    // One choice feeds two flags of opposite sense: "Draw in Color" gives negativeMode 1 here and
    // trueFilm 0 in the job, "True Film" gives 0 and 1.
    info.negativeMode = inColour ? 1 : 0;
    info.panelDrawing = dlg.m_nPanel != 0 ? 1 : 0;
    info.fillFactor = dlg.m_nFillFactor;
    info.clustering = dlg.m_nClustering;
    if (job) {
        job->trueFilm = inColour ? 0 : 1;
        job->fullPanels = uint8_t(info.panelDrawing);
        // The narrowing loses nothing, since the dialog accepts only 0 to 9 on OK.
        job->fillFactor = int8_t(info.fillFactor);
    }
    if (doc)
        doc->UpdateAllViews(nullptr, 2);

    // Guards the array access below: an index outside 0 to 2 leaves the crosshair as it is.
    if (dlg.m_nCrosshair >= 0 && dlg.m_nCrosshair <= 2) {
        const int size = kCrosshairSizes[dlg.m_nCrosshair];
        if (size != g_nCrosshairSize) {
            // Taken before the global is overwritten, because the views get the old size along
            // with the update; by then g_nCrosshairSize already holds the new one.
            const int previous = g_nCrosshairSize;
            g_nCrosshairSize = size;
            if (doc)
                doc->UpdateAllViews(nullptr, 18, previous);
        }
    }
    return result;
}
