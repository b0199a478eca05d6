/*
 * Lets the user add one new aperture or drill to a tool table picked from a list. The entry
 * function opens the dialog that matches the kind of the first table and returns the table that
 * got the tool, or null. Each dialog edits its own copy, m_tool: Synchronise puts it on screen,
 * the dimension panels and the data exchange read the controls back, and OK stores those values in
 * m_tool before AppendCopy puts a copy in the chosen table. The controls must exist before
 * OnInitDialog fills them, and the dialog stays open when a check or the append fails.
 */
#include "tooltables/vxtooladdnew.h"

#include "tooltables/vxtoolnode.h"
#include "tooltables/vxtoolselect.h"
#include "tooltables/vxtooltableops.h"

#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"
#include "vxui/vxdistance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// Must not be below kShapeCount: the shape combo keeps plain and formula shapes in one range of
// numbers, and OnShapeChange tells them apart by comparing with kShapeCount alone.
constexpr int kFirstFormulaShape = 15;

// The OK, Cancel, Help and Units buttons in one row.
void AddButtons(CVXDlg& dialog, QBoxLayout* layout, int unitsId)
{
    auto* row = new QHBoxLayout;
    for (const auto& [id, text] : {std::pair{vx::IDOK, "&OK"}, std::pair{vx::IDCANCEL, "&Cancel"},
                                   std::pair{vx::IDHELP, "&Help"}, std::pair{unitsId, "&Units..."}}) {
        auto* b = new QPushButton(QString::fromUtf8(text), &dialog);
        // An auto-default button takes over Enter while it has the focus; turning this off keeps
        // OK the default when the user tabs to another button.
        b->setAutoDefault(false);
        b->setDefault(id == vx::IDOK);
        dialog.BindControl(b, id);
        row->addWidget(b);
    }
    layout->addLayout(row);
}

} // namespace

// ---- common ----

CVXAddNewToolDlg::CVXAddNewToolDlg(int templateId, const QList<CVXToolList*>& tables, int units, QWidget* parent)
    : CVXDlg(templateId, parent), m_tables(tables), m_job(tables.isEmpty() ? nullptr : tables.front()->GetJob()),
      m_units(IsValidUnits(units) ? units : kUnitsMillimetre)
{
}

CVXToolList* CVXAddNewToolDlg::GetChosenTable() const
{
    // An index outside the list gives null, which AppendCopy treats like a table that took
    // nothing.
    return m_chosen >= 0 && m_chosen < m_tables.size() ? m_tables[m_chosen] : nullptr;
}

QComboBox* CVXAddNewToolDlg::MakeTableCombo(int id)
{
    m_tableCombo = new QComboBox(this);
    BindControl(m_tableCombo, id);
    return m_tableCombo;
}

// Takes the index into m_tables from the entry's data, because the entries are sorted and their
// position says nothing about the list. With tables "B" and "A" the first entry is "A" with data
// 1, so m_chosen becomes 1. An empty combo leaves m_chosen as it was.
void CVXAddNewToolDlg::OnTableChange()
{
    const int entry = m_tableCombo->currentIndex();
    if (entry >= 0)
        m_chosen = m_tableCombo->itemData(entry).toInt();
}

namespace {
// Fills the combo with the tables' texts sorted as text (ties in table order); the first entry
// chosen.
void FillTables(QComboBox* combo, const QList<CVXToolList*>& tables)
{
    combo->clear();
    // Indices are sorted instead of the tables, so the caller's list keeps its order and each
    // entry can carry its table's place in it.
    std::vector<int> order(size_t(tables.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return VXCompareBytes(tables[a]->GetStrText(), tables[b]->GetStrText()) < 0;
    });
    for (int i : order)
        combo->addItem(tables[i]->GetStrText(), i);
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}
} // namespace

// Appends first and copies afterwards: the table makes the new tool with a free code, then the
// edited values are assigned over it. The argument must be of the same kind as the table, because
// the casts below pick the type from the new entry and do not check the argument. False means
// nothing was added, and OnOK then leaves the dialog open.
bool CVXAddNewToolDlg::AppendCopy(const CVXApertureOrDrillTool& tool)
{
    CVXToolList* table = GetChosenTable();
    CVXTool* added = table ? table->AppendNewToolWithFreeCode() : nullptr;
    if (!added) {
        // A full table adds nothing: the user is told, and may choose another table.
        const QString text = LoadStr(toolstr::kTableFull);
        if (m_job)
            m_job->Warn(text, nullptr, 2, 0);
        else
            CVXObject().Warn(text, nullptr, 2, 0);
        return false;
    }
    // The assignment below can overwrite the code too, so the free one is kept here and put back
    // at the end.
    const int code = added->GetToolSelectCode();
    if (auto* aperture = dynamic_cast<CVXAperture*>(added))
        *aperture = static_cast<const CVXAperture&>(tool);
    else if (auto* drill = dynamic_cast<CVXDrill*>(added))
        *drill = static_cast<const CVXDrill&>(tool);
    static_cast<CVXApertureOrDrillTool*>(added)->SetToolSelectCode(code, nullptr, true);
    return true;
}

// ---- apertures ----

CVXAddNewAperDlg::CVXAddNewAperDlg(const QList<CVXToolList*>& tables, const CVXAperture* templateTool, int units,
                                   QWidget* parent)
    : CVXAddNewToolDlg(IDD, tables, units, parent), m_tool(m_job)
{
    if (templateTool)
        m_tool = *templateTool;
}

const vx::CommandMap* CVXAddNewAperDlg::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXAddNewAperDlg>(CVXDlg::ThisCommandMap())
                                          .OnControl(1, IDC_SHAPE, &CVXAddNewAperDlg::OnShapeChange)
                                          .OnControl(1, IDC_TABLE, &CVXAddNewAperDlg::OnTableChange)
                                          .OnCommand(IDC_UNITS, &CVXAddNewAperDlg::OnUnits)
                                          .Done();
    return &map;
}

void CVXAddNewAperDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Add New Aperture"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ApertureTable:"), this), 0, 0);
    grid->addWidget(MakeTableCombo(IDC_TABLE), 0, 1);
    auto* shapeLabel = new QLabel(QStringLiteral("Aperture &Type:"), this);
    auto* shapes = new QComboBox(this);
    BindControl(shapes, IDC_SHAPE);
    shapeLabel->setBuddy(shapes);
    grid->addWidget(shapeLabel, 1, 0);
    grid->addWidget(shapes, 1, 1);
    top->addLayout(grid);
    // Has to come before the first Synchronise, since ShowForTool does nothing while there is no
    // stack.
    top->addWidget(m_dims.Create(this, m_job, m_units), 1);
    auto* codeLine = new QHBoxLayout;
    auto* codeLabel = new QLabel(QStringLiteral("&DCode:"), this);
    BindControl(codeLabel, IDC_DCODE_LABEL);
    auto* code = new QLineEdit(this);
    // The code is shown for information only; the added tool gets a free one from its table.
    code->setReadOnly(true);
    BindControl(code, IDC_DCODE);
    codeLabel->setBuddy(code);
    codeLine->addWidget(codeLabel);
    codeLine->addWidget(code);
    codeLine->addStretch(1);
    top->addLayout(codeLine);
    AddButtons(*this, top, IDC_UNITS);
    // The dimensions come after the shape in the tab order.
    setTabOrder(shapes, m_dims.GetStack());
}

// OnTableChange is called by hand so that m_chosen names the first entry's table even if the user
// never touches the combo. The shapes must be in their combo before Synchronise, which looks the
// tool's shape up there. The result is false because the focus has been set here.
bool CVXAddNewAperDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    FillTables(m_tableCombo, m_tables);
    OnTableChange();
    auto* shapes = static_cast<QComboBox*>(GetDlgItem(IDC_SHAPE));
    shapes->clear();
    for (int shape = 0; shape < kShapeCount; ++shape)
        shapes->addItem(CVXApertureOrDrillTool::GetStrFromShape(shape), shape);
    // The text shape is not offered here.
    for (int shape = kFirstFormulaShape; shape <= 20; ++shape)
        shapes->addItem(CVXFormulaCustom::GetShapeName(shape), shape);
    Synchronise();
    m_tableCombo->setFocus(Qt::OtherFocusReason);
    return false;
}

// Shows m_tool in the controls after opening and after a change of shape or units. It replaces
// what was typed in the dimension fields, so OnUnits saves them first. A shape the combo does not
// list, such as formula text (21), leaves entry at -1 and nothing selected.
void CVXAddNewAperDlg::Synchronise()
{
    const int shape = VXShownShape(m_tool);
    auto* shapes = static_cast<QComboBox*>(GetDlgItem(IDC_SHAPE));
    int entry = -1;
    for (int i = shapes->count() - 1; i >= 0 && entry < 0; --i)
        if (shapes->itemData(i).toInt() == shape)
            entry = i;
    {
        // Selecting the entry must not run OnShapeChange, which would set the shape again, put a
        // formula back to its defaults and return here.
        const QSignalBlocker quiet(shapes);
        shapes->setCurrentIndex(entry);
    }
    m_dims.ShowForTool(&m_tool, m_job, m_units);
    const int code = m_tool.GetToolSelectCode();
    SetDlgItemText(IDC_DCODE, QString::number(code));
    GetDlgItem(IDC_DCODE)->setVisible(code > 0);
    GetDlgItem(IDC_DCODE_LABEL)->setVisible(code > 0);
}

// Applies the chosen shape to m_tool at once. Entry data of 18 is a formula, so the tool becomes a
// custom one whose description is created for formula 18. Dimensions typed but not yet saved are
// lost, because Synchronise reloads the fields from the tool.
void CVXAddNewAperDlg::OnShapeChange()
{
    auto* shapes = static_cast<QComboBox*>(GetDlgItem(IDC_SHAPE));
    if (shapes->currentIndex() < 0)
        return;
    const int shape = shapes->currentData().toInt();
    if (shape < kShapeCount) {
        m_tool.SetShape(shape, nullptr, true);
    } else {
        // A formula shape starts from its default parameters.
        m_tool.SetShape(kShapeCustom, nullptr, true);
        CVXFormulaCustomParamSet set;
        CVXCustomToolDescription* desc = m_tool.GetCustomToolDescription();
        desc->Create(shape, set, m_units);
        desc->SetParamSet(set, m_units);
    }
    Synchronise();
}

// Saves before switching, since Synchronise reloads the fields from m_tool. When the panel refuses
// a value, the old units stay and the typed text is left for correction.
void CVXAddNewAperDlg::OnUnits()
{
    const int units = VXToolChooseUnits(m_units);
    if (units == m_units || !IsValidUnits(units))
        return;
    if (!m_dims.SaveToTool(&m_tool, m_job, units))
        return;
    m_units = units;
    Synchronise();
}

void CVXAddNewAperDlg::OnOK()
{
    if (!m_dims.SaveToTool(&m_tool, m_job, m_units) || !AppendCopy(m_tool))
        return;
    EndDialog(vx::IDOK);
}

// ---- drills ----

CVXAddNewDrillDlg::CVXAddNewDrillDlg(const QList<CVXToolList*>& tables, const CVXDrill* templateTool, int units,
                                     QWidget* parent)
    : CVXAddNewToolDlg(IDD, tables, units, parent), m_tool(m_job)
{
    if (templateTool)
        m_tool = *templateTool;
}

const vx::CommandMap* CVXAddNewDrillDlg::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXAddNewDrillDlg>(CVXDlg::ThisCommandMap())
                                          .OnControl(1, IDC_TABLE, &CVXAddNewDrillDlg::OnTableChange)
                                          .OnCommand(IDC_UNITS, &CVXAddNewDrillDlg::OnUnits)
                                          .Done();
    return &map;
}

void CVXAddNewDrillDlg::BuildControls()
{
    setWindowTitle(QStringLiteral("Add New Drill "));
    auto* top = new QVBoxLayout(this);
    auto* tableLine = new QHBoxLayout;
    tableLine->addWidget(new QLabel(QStringLiteral("Drill Table:"), this));
    tableLine->addWidget(MakeTableCombo(IDC_TABLE), 1);
    top->addLayout(tableLine);
    top->addWidget(m_dims.Create(this, m_job, m_units));
    auto* plated = new QCheckBox(QStringLiteral("&Plated?"), this);
    BindControl(plated, IDC_PLATED);
    top->addWidget(plated);
    auto* grid = new QGridLayout;
    // Adds one row of label, edit and units text. A unitsId of 0 leaves the units label unbound,
    // as for the spindle, whose units do not change.
    const auto line = [&](int row, const char* label, int id, int unitsId, const char* units) {
        auto* l = new QLabel(QString::fromUtf8(label), this);
        auto* edit = new QLineEdit(this);
        BindControl(edit, id);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
        auto* u = new QLabel(QString::fromUtf8(units), this);
        if (unitsId)
            BindControl(u, unitsId);
        grid->addWidget(u, row, 2);
        return edit;
    };
    line(0, "&Spindle:", IDC_SPINDLE, 0, "Revolutions / Minute");
    line(1, "&Feed Speed:", IDC_FEED, IDC_FEED_UNITS, "Meters / Minute");
    auto* codeLabel = new QLabel(QStringLiteral("T&Code:"), this);
    BindControl(codeLabel, IDC_TCODE_LABEL);
    auto* code = new QLineEdit(this);
    code->setReadOnly(true);
    BindControl(code, IDC_TCODE);
    codeLabel->setBuddy(code);
    grid->addWidget(codeLabel, 2, 0);
    grid->addWidget(code, 2, 1);
    top->addLayout(grid);
    AddButtons(*this, top, IDC_UNITS);
}

bool CVXAddNewDrillDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    FillTables(m_tableCombo, m_tables);
    OnTableChange();
    Synchronise();
    m_tableCombo->setFocus(Qt::OtherFocusReason);
    return false;
}

// Copies the tool's values to the members first and sends them to the controls last, through
// DoDataExchange. Without a job the feed speed cannot be converted and shows as 0.
void CVXAddNewDrillDlg::Synchronise()
{
    m_dims.ShowForTool(&m_tool, m_job, m_units);
    m_plated = m_tool.GetPlated() ? 1 : 0;
    m_spindle = m_tool.GetSpindleCode();
    m_feed = m_job ? m_job->NMperSecToImperialOrMetricPerMin(m_tool.GetFeedSpeed(), m_units) : 0.0;
    const int code = m_tool.GetToolSelectCode();
    SetDlgItemText(IDC_TCODE, QString::number(code));
    GetDlgItem(IDC_TCODE)->setVisible(code > 0);
    GetDlgItem(IDC_TCODE_LABEL)->setVisible(code > 0);
    VXUpdateDataNoRecurs(*this, false);
}

void CVXAddNewDrillDlg::DoDataExchange(vx::DataExchange& dx)
{
    vx::DDX_Check(dx, IDC_PLATED, m_plated);
    // The spindle code is 16 bits wide.
    vx::DDX_Text(dx, IDC_SPINDLE, m_spindle);
    vx::DDV_MinMaxInt(dx, m_spindle, 0, 65535);
    vx::DDX_Text(dx, IDC_FEED, m_feed);
    // A feed speed the drill can hold in nanometres per second.
    const double limit = m_job ? m_job->NMperSecToImperialOrMetricPerMin(INT_MAX, m_units) : 0.0;
    // The limit is INT_MAX nanometres per second in the shown units: in metres per minute,
    // 2147483647 * 60 / 1e9, or about 128.8. Without a job the limit is 0 and would refuse any
    // other speed, so the check is left out.
    if (m_job)
        vx::DDV_MinMaxDouble(dx, m_feed, -limit, limit);
    if (!dx.SaveAndValidate())
        SetDlgItemText(IDC_FEED_UNITS, VXFeedSpeedUnitsText(m_units));
}

// Reads the fields in the old units first and gives up if one is refused. The feed speed is then
// taken through nanometres per second: old units in, new units out.
void CVXAddNewDrillDlg::OnUnits()
{
    const int units = VXToolChooseUnits(m_units);
    if (units == m_units || !IsValidUnits(units) || !VXUpdateDataNoRecurs(*this, true))
        return;
    if (m_job)
        m_feed = m_job->NMperSecToImperialOrMetricPerMin(m_job->ImperialOrMetricPerMinToNMperSec(m_feed, m_units),
                                                         units);
    const int old = m_units;
    m_units = units;
    if (m_dims.SaveToTool(&m_tool, m_job, old))
        m_dims.ShowForTool(&m_tool, m_job, m_units);
    // Synchronise would not do here: it reloads plating, spindle and feed from m_tool, which does
    // not get the edited values until OnOK. m_units has to be set by now, because the exchange
    // takes the feed units text from it.
    VXUpdateDataNoRecurs(*this, false);
}

// Nothing but the dimensions reaches m_tool until both checks have passed; plating, spindle and
// feed follow, and the append comes last so that the copy holds them all. Without a job the feed
// speed in m_tool stays unchanged.
void CVXAddNewDrillDlg::OnOK()
{
    if (!m_dims.SaveToTool(&m_tool, m_job, m_units) || !VXUpdateDataNoRecurs(*this, true))
        return;
    m_tool.SetPlated(m_plated ? 1 : 0);
    m_tool.SetSpindleCode(m_spindle, nullptr);
    if (m_job)
        m_tool.SetFeedSpeed(m_job->ImperialOrMetricPerMinToNMperSec(m_feed, m_units, nullptr));
    if (!AppendCopy(m_tool))
        return;
    EndDialog(vx::IDOK);
}

// ---- from Select Tool ----

CVXToolList* VXRunAddNewTool(const QList<CVXToolList*>& tables, const CVXTool* templateTool, int units)
{
    if (tables.isEmpty())
        return nullptr;
    // The first table decides for the whole list, so the tables must all be of one kind.
    if (tables.front()->GetKind() == TOOLLIST_APERTURE) {
        // A template of another kind casts to null, and the dialog then starts from a new tool.
        CVXAddNewAperDlg dialog(tables, dynamic_cast<const CVXAperture*>(templateTool), units);
        return dialog.DoModal() == vx::IDOK ? dialog.GetChosenTable() : nullptr;
    }
    if (tables.front()->GetKind() == TOOLLIST_DRILL) {
        CVXAddNewDrillDlg dialog(tables, dynamic_cast<const CVXDrill*>(templateTool), units);
        return dialog.DoModal() == vx::IDOK ? dialog.GetChosenTable() : nullptr;
    }
    return nullptr;
}
