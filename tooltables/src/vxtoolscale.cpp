/*
 * Runs the dialog that asks how to scale tools, either by percentages or by a change of radius,
 * with a rounding step. The percentages pass through DoDataExchange, while the two lengths live in
 * their edit controls and are copied to the members only in OnOK. BuildControls must run before
 * OnInitDialog, which uses the edits it creates. OnUnits may change the display units in between
 * without altering the lengths, and ShowMode swaps the two sets of fields that share the first
 * grid line.
 */
#include "tooltables/vxtoolscale.h"

#include "tooltables/vxtooltableops.h"

#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"
#include "vxui/vxdistance.h"
#include "vxui/vxdistedit.h"
#include "vxui/vxunitstext.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// String id of the text that replaces the X label for drills.
constexpr uint32_t kScaleDiameterBy = 20324;
}

// Invalid units become millimetres at once, so later code can rely on m_units.
CVXDlgToolScale::CVXDlgToolScale(CVXJob* job, double xPercent, double yPercent, int roundTo, int radiusChange,
                                 bool absolute, int units, bool drill, QWidget* parent)
    : CVXDlg(IDD, parent), m_xPercent(xPercent), m_yPercent(yPercent), m_radiusChange(radiusChange),
      m_roundTo(roundTo), m_absolute(absolute), m_units(IsValidUnits(units) ? units : kUnitsMillimetre), m_job(job),
      m_drill(drill)
{
}

const vx::CommandMap* CVXDlgToolScale::ThisCommandMap()
{
    // Built on the first call and shared by all instances; the base class map is chained in, so
    // its commands keep working.
    static const vx::CommandMap map = vx::CommandMapOf<CVXDlgToolScale>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_ABSOLUTE, &CVXDlgToolScale::OnAbsolute)
                                          .OnCommand(IDC_PERCENT, &CVXDlgToolScale::OnPercent)
                                          .OnCommand(IDC_UNITS, &CVXDlgToolScale::OnUnits)
                                          .Done();
    return &map;
}

void CVXDlgToolScale::BuildControls()
{
    setWindowTitle(QStringLiteral("Scale"));
    auto* top = new QVBoxLayout(this);

    auto* modes = new QGroupBox(this);
    auto* modeRow = new QHBoxLayout(modes);
    auto* percent = new QRadioButton(QStringLiteral("&Percent Adjust"), modes);
    auto* absolute = new QRadioButton(QStringLiteral("&Absolute Adjust"), modes);
    BindControl(percent, IDC_PERCENT);
    BindControl(absolute, IDC_ABSOLUTE);
    modeRow->addWidget(percent);
    modeRow->addWidget(absolute);
    top->addWidget(modes);

    auto* values = new QGroupBox(this);
    auto* grid = new QGridLayout(values);
    const auto label = [&](const QString& text, int id) {
        auto* l = new QLabel(text, values);
        if (id)
            BindControl(l, id);
        return l;
    };
    // The first line holds either the X percentage or the radius change: one place, two sets.
    auto* x = new QLineEdit(values);
    BindControl(x, IDC_X);
    m_radius = new CVXDistEditCtrl(values);
    BindControl(m_radius, IDC_RADIUS);
    QLabel* xLabel = label(QStringLiteral("&X"), IDC_X_LABEL);
    xLabel->setBuddy(x);
    QLabel* radiusLabel = label(QStringLiteral("Adjust Radius &By"), IDC_RADIUS_LABEL);
    radiusLabel->setBuddy(m_radius);
    // Both labels, both edits and both unit texts go into the same three cells. This works because
    // ShowMode leaves just one set visible.
    grid->addWidget(xLabel, 0, 0);
    grid->addWidget(radiusLabel, 0, 0);
    grid->addWidget(x, 0, 1);
    grid->addWidget(m_radius, 0, 1);
    grid->addWidget(label(QStringLiteral("%"), IDC_X_PERCENT_SIGN), 0, 2);
    // The word is only a first text: DoDataExchange writes the abbreviation of the current units
    // over it, here and on the rounding line.
    grid->addWidget(label(QStringLiteral("inches"), IDC_RADIUS_UNITS), 0, 2);
    auto* y = new QLineEdit(values);
    BindControl(y, IDC_Y);
    QLabel* yLabel = label(QStringLiteral("&Y"), IDC_Y_LABEL);
    yLabel->setBuddy(y);
    grid->addWidget(yLabel, 1, 0);
    grid->addWidget(y, 1, 1);
    grid->addWidget(label(QStringLiteral("%"), IDC_Y_PERCENT_SIGN), 1, 2);
    m_roundToEdit = new CVXPositiveDistEditCtrl(values);
    BindControl(m_roundToEdit, IDC_ROUND_TO);
    QLabel* roundLabel = label(QStringLiteral("&Round To Nearest"), 0);
    roundLabel->setBuddy(m_roundToEdit);
    grid->addWidget(roundLabel, 2, 0);
    grid->addWidget(m_roundToEdit, 2, 1);
    grid->addWidget(label(QStringLiteral("inches"), IDC_ROUND_UNITS), 2, 2);
    top->addWidget(values);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const QString& text, int id) {
        auto* b = new QPushButton(text, this);
        // A Qt dialog lets a focused auto-default button take over the Enter key; turning this off
        // leaves Enter to OK.
        b->setAutoDefault(false);
        BindControl(b, id);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("OK"), vx::IDOK)->setDefault(true);
    button(QStringLiteral("Cancel"), vx::IDCANCEL);
    button(QStringLiteral("Help"), vx::IDHELP);
    button(QStringLiteral("&Units"), IDC_UNITS);
    top->addLayout(buttons);
}

void CVXDlgToolScale::DoDataExchange(vx::DataExchange& dx)
{
    const QString units = GetStrUnitsAbbrev(m_units);
    if (!dx.SaveAndValidate()) {
        SetDlgItemText(IDC_RADIUS_UNITS, units);
        SetDlgItemText(IDC_ROUND_UNITS, units);
    }
    // Works on copies, so that a refused entry leaves the stored percentages as they were. X is
    // read and checked in both modes, even while it is hidden.
    double x = m_xPercent;
    double y = m_yPercent;
    vx::DDX_Text(dx, IDC_X, x);
    DDV_VXMinDouble(dx, x, 0.0, m_job);
    // A drill has no Y line: its hidden field is neither read nor checked.
    if (!m_drill || !dx.SaveAndValidate()) {
        vx::DDX_Text(dx, IDC_Y, y);
        DDV_VXMinDouble(dx, y, 0.0, m_job);
    }
    if (dx.SaveAndValidate() && !dx.Failed()) {
        // Each edit has shown its own refusal.
        int nm = 0;
        if (!m_radius->GetNM(&nm)) {
            dx.Fail(m_radius);
            return;
        }
        if (!m_roundToEdit->GetNM(&nm)) {
            dx.Fail(m_roundToEdit);
            return;
        }
    }
    if (dx.SaveAndValidate() && !dx.Failed()) {
        m_xPercent = x;
        m_yPercent = y;
    }
}

void CVXDlgToolScale::ShowMode(bool absolute, bool drill)
{
    // Skips the work when the mode is already shown. The first call comes from OnInitDialog with
    // the mode already in m_absolute, so without the test of m_initialised the fields would never
    // get their first arrangement.
    if (absolute == m_absolute && m_initialised)
        return;
    m_absolute = absolute;
    const auto show = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            if (QWidget* w = GetDlgItem(id))
                w->setVisible(on);
    };
    show({IDC_RADIUS_UNITS, IDC_RADIUS_LABEL, IDC_RADIUS}, absolute);
    show({IDC_X, IDC_X_PERCENT_SIGN, IDC_X_LABEL}, !absolute);
    // Y needs percent mode and a tool that is not a drill; a drill shows a single percentage.
    show({IDC_Y, IDC_Y_PERCENT_SIGN, IDC_Y_LABEL}, !absolute && !drill);
    CheckDlgButton(IDC_ABSOLUTE, absolute ? 1 : 0);
    CheckDlgButton(IDC_PERCENT, absolute ? 0 : 1);
}

bool CVXDlgToolScale::OnInitDialog()
{
    // The edits receive job, units and starting length here, since DoDataExchange never writes
    // lengths to them.
    m_roundToEdit->InitInclUnits(m_job, m_units, m_roundTo);
    m_radius->InitInclUnits(m_job, m_units, m_radiusChange);
    CVXDlg::OnInitDialog();
    ShowMode(m_absolute, m_drill);
    if (m_drill)
        SetDlgItemText(IDC_X_LABEL, LoadStr(kScaleDiameterBy));
    // Must follow the first ShowMode call, which would otherwise return early.
    m_initialised = true;
    VXUpdateDataNoRecurs(*this, false);
    return true;
}

void CVXDlgToolScale::OnUnits()
{
    const int units = VXToolChooseUnits(m_units);
    // The order matters: an unchanged or invalid choice leaves before the fields are validated, so
    // it brings up no refusal. A bad entry then cancels the change, and the old units stay.
    if (units == m_units || !IsValidUnits(units) || !VXUpdateDataNoRecurs(*this, true))
        return;
    // The edits keep their lengths and show them in the new units.
    m_radius->SetUnits(units);
    m_roundToEdit->SetUnits(units);
    m_units = units;
    // Reloads the dialog after m_units is set, so that the unit labels show the new abbreviation.
    VXUpdateDataNoRecurs(*this, false);
}

void CVXDlgToolScale::OnOK()
{
    // A refused entry keeps the dialog open and leaves the lengths in the members unchanged.
    if (!VXUpdateDataNoRecurs(*this, true))
        return;
    m_radius->GetNM(&m_radiusChange);
    m_roundToEdit->GetNM(&m_roundTo);
    // The hidden Y was not read, so it takes the value of X: 50 entered for a drill gives 50 for
    // both.
    if (m_drill)
        m_yPercent = m_xPercent;
    EndDialog(vx::IDOK);
}
