/*
 * Shows and edits the dimensions of a tool, with one panel for each family of shapes. The manager
 * keeps the panels in a stack, picks one by shape and formula code, loads it from the tool and
 * later saves it back. Plain shapes use one or two length fields, while formula shapes share one
 * class driven by a table of fields that ties controls to parameters. Lengths pass between edits
 * and tools in nanometres, so units matter for display and for parameter sets. Create has to run
 * first, and SetUnits before a load, because it clears the lengths.
 */
#include "tooltables/vxtooldims.h"

#include "foundation/stringcache.h"
#include "vx/controlid.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxui/vxdistance.h"
#include "vxui/vxdistedit.h"
#include "vxui/vxunitstext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

constexpr uint32_t kImproperParameters = 20376;
constexpr int kEditKillFocus = 0x200;
constexpr int IDC_DIM1 = 1113, IDC_DIM2 = 1114, IDC_DIM1_UNITS = 1095, IDC_DIM2_UNITS = 1096,
              IDC_DIM1_PROMPT = 1117, IDC_DIM2_PROMPT = 1118;

// The formula shape codes of a custom description (14 a plain one, from a file or an importer).
enum FormulaShape : int {
    kFormulaPlain = 14,
    kFormulaDiamond = 15,
    kFormulaRoundThermal = 16,
    kFormulaSquareThermal = 17,
    kFormulaRoundedRectangle = 18,
    kFormulaChamferedRectangle = 19,
    kFormulaBullet = 20,
    kFormulaText = 21,
};

} // namespace

// Gives the code by which a shape list knows the tool: the formula code for a custom shape with a
// formula, otherwise the tool's own shape. A custom tool with formula 18 gives 18; one without a
// description gives its custom shape code.
int VXShownShape(const CVXApertureOrDrillTool& tool)
{
    const CVXCustomToolDescription* desc = tool.GetConstCustomToolDescription();
    if (CVXApertureOrDrillTool::IsCustomShape(tool.GetShape()) && desc &&
        CVXFormulaCustom::IsFormulaShape(desc->GetFormulaShape()))
        return desc->GetFormulaShape();
    return tool.GetShape();
}

// ---- base ----

bool CVXDlgToolDims::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    // A panel takes no focus of its own when it is made.
    return false;
}

bool CVXDlgToolDims::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    const int id = int(wParam & 0xFFFF);
    int field = 0;
    // The low 16 bits of wParam hold the control id and the bits above them the notification:
    // 0x02000459 is id 1113 with code 0x200. FieldFromWindow answers false for a null window, so
    // an id that is not on this panel goes on to the base class.
    if (int(wParam >> 16) == kEditKillFocus && FieldFromWindow(GetDlgItem(id), &field)) {
        OnFieldKillFocus();
        return true;
    }
    return CVXDlg::OnCommand(wParam, lParam);
}

void CVXDlgToolDims::OnFieldKillFocus()
{
    // Going to the host's Cancel is no reason to complain about a value; nor is the focus going
    // to another window (the message of a check), or back from it.
    const QWidget* next = QApplication::focusWidget();
    // m_checking stops a second check from starting inside the first: a message shown for a
    // refused value moves the focus and so brings another kill-focus.
    if (!parentWidget() || m_checking || !next || vx::ControlId(next) == vx::IDCANCEL)
        return;
    m_checking = true;
    m_lastCheck = VXUpdateDataNoRecurs(*this, true);
    m_checking = false;
    // Tells the host window the result, 1 for accepted and 0 for refused, after the guard is
    // released.
    vx::SendMessage(window(), WM_TOOLDIMS_VALIDATED, m_lastCheck ? 1 : 0, 0);
}

void CVXDlgToolDims::keyPressEvent(QKeyEvent* event)
{
    // Enter, Escape and the host's keys belong to the host.
    if (parentWidget()) {
        // Qt hands an ignored key event on to the parent widget; returning without this would
        // swallow the key here.
        event->ignore();
        return;
    }
    CVXDlg::keyPressEvent(event);
}

void CVXDlgToolDims::WarnImproper(const QString& shapeName, int helpId) const
{
    const QString text = FormatStr(kImproperParameters, shapeName);
    if (m_job)
        m_job->Warn(text, nullptr, 3, helpId);
    else
        CVXObject().Warn(text, nullptr, 3, helpId);
}

// ---- one and two lengths ----

void CVXDlgToolDims1D::BuildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // The same class serves one and two lengths. With m_count 1 the second set of controls does
    // not exist, which is why the loops over both ids elsewhere test what GetDlgItem gives them.
    // The prompt text is a start value that Load replaces with the one for the shape.
    for (int i = 0; i < m_count; ++i) {
        auto* prompt = new QLabel(QStringLiteral("Diameter:"), this);
        BindControl(prompt, i == 0 ? IDC_DIM1_PROMPT : IDC_DIM2_PROMPT);
        auto* edit = new CVXPositiveDistEditCtrl(this);
        BindControl(edit, i == 0 ? IDC_DIM1 : IDC_DIM2);
        prompt->setBuddy(edit);
        auto* units = new QLabel(QStringLiteral("Units"), this);
        BindControl(units, i == 0 ? IDC_DIM1_UNITS : IDC_DIM2_UNITS);
        edit->SetUnitsLabel(units);
        grid->addWidget(prompt, i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(units, i, 2);
    }
    // The empty row after the last one takes the spare height and keeps the fields together at the
    // top.
    grid->setRowStretch(m_count, 1);
}

// Works in the saving direction only, since Load and SetUnits put lengths straight into the edits.
// It stops at the first refused length, so the user deals with one field at a time.
void CVXDlgToolDims1D::DoDataExchange(vx::DataExchange& dx)
{
    if (!dx.SaveAndValidate())
        return;
    // Each edit checks its own length and has said why it refused.
    for (int id : {IDC_DIM1, IDC_DIM2}) {
        auto* edit = dynamic_cast<CVXDistEditCtrl*>(GetDlgItem(id));
        int nm = 0;
        if (edit && !edit->GetNM(&nm)) {
            dx.Fail(edit);
            return;
        }
    }
}

// Numbers the fields 1 and 2, unlike the formula panels, which use control ids. SetFocusToField
// has to cope with both kinds of number.
bool CVXDlgToolDims1D::FieldFromWindow(const QWidget* window, int* field) const
{
    if (window && window == GetDlgItem(IDC_DIM1)) {
        *field = 1;
        return true;
    }
    if (window && m_count == 2 && window == GetDlgItem(IDC_DIM2)) {
        *field = 2;
        return true;
    }
    return false;
}

// The number may come from another panel when the shape changes. Coming from a formula field such
// as 1558, a panel of two lengths focuses the second one, because the number is not 1; a panel of
// one length focuses its only field.
bool CVXDlgToolDims1D::SetFocusToField(int field)
{
    QWidget* edit = GetDlgItem(m_count == 2 && field != 1 ? IDC_DIM2 : IDC_DIM1);
    if (!edit)
        return false;
    edit->setFocus(Qt::OtherFocusReason);
    return true;
}

// Also sets the lengths to 0, so a Load must follow before the values mean anything.
void CVXDlgToolDims1D::SetUnits(CVXJob* job, int units)
{
    m_job = job;
    for (int id : {IDC_DIM1, IDC_DIM2})
        if (auto* edit = dynamic_cast<CVXDistEditCtrl*>(GetDlgItem(id)))
            edit->InitInclUnits(job, units, 0);
}

// Relies on SetUnits having stored the job. The prompts depend on the shape, because one panel
// serves several shapes.
void CVXDlgToolDims1D::Load(const CVXApertureOrDrillTool& tool, int units)
{
    const int shape = tool.GetShape();
    SetDlgItemText(IDC_DIM1_PROMPT, CVXApertureOrDrillTool::GetStrDim1PromptFromShape(shape));
    if (auto* edit = dynamic_cast<CVXDistEditCtrl*>(GetDlgItem(IDC_DIM1)))
        edit->InitInclUnits(m_job, units, tool.GetWidth());
    if (m_count == 2) {
        SetDlgItemText(IDC_DIM2_PROMPT, CVXApertureOrDrillTool::GetStrDim2PromptFromShape(shape));
        if (auto* edit = dynamic_cast<CVXDistEditCtrl*>(GetDlgItem(IDC_DIM2)))
            edit->InitInclUnits(m_job, units, tool.GetHeight());
    }
}

// Checks each text, then both lengths together, and writes to the tool only after that, so a
// refusal leaves its dimensions unchanged. A panel of one length passes 0 as the height to the
// check and does not touch the tool's height. The units are not needed, since the edits deliver
// nanometres.
bool CVXDlgToolDims1D::SaveToTool(CVXApertureOrDrillTool* tool, CVXJob* job, int)
{
    m_job = job;
    if (!tool || !VXUpdateDataNoRecurs(*this, true))
        return false;
    int width = 0, height = 0;
    static_cast<CVXDistEditCtrl*>(GetDlgItem(IDC_DIM1))->GetNM(&width);
    if (m_count == 2)
        static_cast<CVXDistEditCtrl*>(GetDlgItem(IDC_DIM2))->GetNM(&height);
    if (!tool->IsValidDimensions(width, height)) {
        WarnImproper(tool->GetStrShape(), 0);
        return false;
    }
    tool->SetWidth(width);
    if (m_count == 2)
        tool->SetHeight(height);
    return true;
}

void CVXDlgToolDims1D::SetReadOnly(bool readOnly)
{
    // The cast gives null for a second edit that was never made, so one length needs no special
    // case.
    for (int id : {IDC_DIM1, IDC_DIM2})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
            edit->setReadOnly(readOnly);
}

// ---- custom description ----

void CVXDlgToolCustDescr::BuildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("&Description:"), this);
    auto* edit = new QLineEdit(this);
    BindControl(edit, IDC_DIM1);
    label->setBuddy(edit);
    grid->addWidget(label, 0, 0);
    grid->addWidget(edit, 0, 1);
    grid->setRowStretch(1, 1);
}

// Its single edit counts as field 1 and shares its id with the first length of the other panels;
// comparing the window itself keeps them apart.
bool CVXDlgToolCustDescr::FieldFromWindow(const QWidget* window, int* field) const
{
    if (!window || window != GetDlgItem(IDC_DIM1))
        return false;
    *field = 1;
    return true;
}

// Takes any field number, since there is a single place for the focus to go.
bool CVXDlgToolCustDescr::SetFocusToField(int)
{
    QWidget* edit = GetDlgItem(IDC_DIM1);
    if (!edit)
        return false;
    edit->setFocus(Qt::OtherFocusReason);
    return true;
}

void CVXDlgToolCustDescr::SetReadOnly(bool readOnly)
{
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_DIM1)))
        edit->setReadOnly(readOnly);
}

// The manager reads and writes the description through this pair instead of the panel's
// SaveToTool, because it stores the text as the description's name.
QString CVXDlgToolCustDescr::GetText() const
{
    return GetDlgItemText(IDC_DIM1);
}

void CVXDlgToolCustDescr::SetText(const QString& text)
{
    SetDlgItemText(IDC_DIM1, text);
}

// ---- formula shapes ----

CVXDlgToolDimsFormula::CVXDlgToolDimsFormula(int templateId, std::vector<VXFormulaField> fields, int guard,
                                             int first)
    : CVXDlgToolDims(templateId), m_fields(std::move(fields)), m_guard(guard), m_first(first)
{
}

// Lays the fields out from the table, so the order of its entries is the order on screen. Check
// boxes and radio buttons bind and place themselves and skip the shared code at the end of the
// loop, which needs a single input widget.
void CVXDlgToolDimsFormula::BuildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    QGridLayout* corners = nullptr;
    for (const VXFormulaField& f : m_fields) {
        const QString text = QString::fromUtf8(f.labelText);
        QWidget* input = nullptr;
        switch (f.kind) {
        case VXFormulaField::Length: {
            auto* edit = new CVXPositiveDistEditCtrl(this);
            auto* units = new QLabel(this);
            if (f.unitsLabel)
                BindControl(units, f.unitsLabel);
            edit->SetUnitsLabel(units);
            grid->addWidget(units, row, 2);
            input = edit;
            break;
        }
        case VXFormulaField::Angle:
            input = new QLineEdit(this);
            grid->addWidget(new QLabel(QStringLiteral("degrees"), this), row, 2);
            break;
        case VXFormulaField::Text:
            input = new QLineEdit(this);
            break;
        case VXFormulaField::Choice:
            input = new QComboBox(this);
            break;
        case VXFormulaField::Check: {
            // The check boxes sit together; the corners of a rectangle as a square.
            auto* box = new QCheckBox(text, this);
            BindControl(box, f.control);
            if (!corners) {
                corners = new QGridLayout;
                // The first check box claims one row for the whole group; later ones join it
                // without using up another.
                grid->addLayout(corners, row++, 0, 1, 3);
            }
            // The count so far gives the place, two to a row: boxes 0, 1, 2 and 3 go to (0,0),
            // (0,1), (1,0) and (1,1). Reordering the entries of a rectangle therefore moves its
            // corners.
            const int n = corners->count();
            corners->addWidget(box, n / 2, n % 2);
            continue;
        }
        case VXFormulaField::Radio: {
            auto* group = new QButtonGroup(this);
            auto* line = new QHBoxLayout;
            const QStringList texts = text.split(QLatin1Char('|'));
            for (int i = 0; i < 2; ++i) {
                auto* radio = new QRadioButton(texts.value(i), this);
                // The second button takes the id after the first, so that id must stay free:
                // control 1618 also uses 1619. The label text holds both captions, split at the
                // bar.
                BindControl(radio, f.control + i);
                group->addButton(radio, i);
                line->addWidget(radio);
            }
            grid->addLayout(line, row++, 1, 1, 2);
            continue;
        }
        }
        BindControl(input, f.control);
        if (f.kind != VXFormulaField::Text || !text.isEmpty()) {
            auto* label = new QLabel(text, this);
            if (f.label)
                BindControl(label, f.label);
            label->setBuddy(input);
            grid->addWidget(label, row, 0);
        }
        // A text field without a caption has no units either, so it spans the two columns right of
        // the label.
        grid->addWidget(input, row, 1, 1, f.kind == VXFormulaField::Text && text.isEmpty() ? 2 : 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
}

// Angles travel both ways through m_angles, while lengths are only checked here, when saving. Once
// a field has failed, the remaining lengths are skipped, so the first failure keeps its place.
// Angles that are not marked as ranged take any number.
void CVXDlgToolDimsFormula::DoDataExchange(vx::DataExchange& dx)
{
    for (const VXFormulaField& f : m_fields) {
        if (f.kind == VXFormulaField::Angle) {
            double& value = m_angles[f.control];
            vx::DDX_Text(dx, f.control, value);
            if (f.ranged)
                vx::DDV_MinMaxDouble(dx, value, -360.0, 360.0);
        } else if (f.kind == VXFormulaField::Length && dx.SaveAndValidate() && !dx.Failed()) {
            auto* edit = static_cast<CVXDistEditCtrl*>(GetDlgItem(f.control));
            int nm = 0;
            if (!edit->GetNM(&nm))
                dx.Fail(edit);
        }
    }
}

bool CVXDlgToolDimsFormula::FieldFromWindow(const QWidget* window, int* field) const
{
    if (!window)
        return false;
    const int id = vx::ControlId(window);
    // A window counts only if this panel's own control of that id is the same widget, since the id
    // alone could belong to a control elsewhere.
    for (const VXFormulaField& f : m_fields)
        if ((id == f.control || (f.kind == VXFormulaField::Radio && id == f.control + 1)) &&
            GetDlgItem(id) == window) {
            *field = id;
            return true;
        }
    return false;
}

// A number this panel does not know, such as 1 or 2 from a length panel, leads to m_first.
bool CVXDlgToolDimsFormula::SetFocusToField(int field)
{
    int target = m_first;
    for (const VXFormulaField& f : m_fields)
        if (field == f.control || (f.kind == VXFormulaField::Radio && field == f.control + 1))
            target = field;
    QWidget* w = GetDlgItem(target);
    if (!w)
        return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

// As with the plain lengths, this clears the values and has to be followed by LoadFromTool.
void CVXDlgToolDimsFormula::SetUnits(CVXJob* job, int units)
{
    m_job = job;
    for (const VXFormulaField& f : m_fields)
        if (f.kind == VXFormulaField::Length)
            static_cast<CVXDistEditCtrl*>(GetDlgItem(f.control))->InitInclUnits(job, units, 0);
}

// Fills the controls from the description's parameter set, with names as captions where the kind
// calls for it. Entries whose parameter is not in the set are skipped. Does nothing if the guard
// control has not been built or the tool has no description.
void CVXDlgToolDimsFormula::LoadFromTool(const CVXApertureOrDrillTool& tool, int units)
{
    const CVXCustomToolDescription* desc = tool.GetConstCustomToolDescription();
    if (!GetDlgItem(m_guard) || !desc)
        return;
    CVXFormulaCustomParamSet set;
    desc->GetParamSet(set, units);
    for (const VXFormulaField& f : m_fields) {
        const CVXFormulaCustomParameter* p = set.GetAt(f.param);
        if (!p)
            continue;
        switch (f.kind) {
        case VXFormulaField::Length:
            SetDlgItemText(f.label, p->name);
            static_cast<CVXDistEditCtrl*>(GetDlgItem(f.control))->InitInclUnits(m_job, units, p->nmValue);
            break;
        case VXFormulaField::Angle:
            SetDlgItemText(f.label, p->name);
            m_angles[f.control] = p->value;
            break;
        case VXFormulaField::Text:
            SetDlgItemText(f.control, p->strValue);
            break;
        case VXFormulaField::Choice: {
            auto* combo = static_cast<QComboBox*>(GetDlgItem(f.control));
            // The list is filled on the first load and kept; later loads only select an entry.
            if (combo->count() == 0) {
                for (const QString& choice : p->choices)
                    combo->addItem(choice);
                if (f.nameInLabel)
                    SetDlgItemText(f.label, p->name);
            }
            // Case counts; no entry is chosen when none matches.
            int chosen = -1;
            for (int i = 0; i < combo->count() && chosen < 0; ++i)
                if (combo->itemText(i) == p->strValue)
                    chosen = i;
            combo->setCurrentIndex(chosen);
            break;
        }
        case VXFormulaField::Check: {
            // The on and off texts come from the parameter named by choiceParam, which need not be
            // the box's own: the four corners of a rectangle all use parameter 6. Entry 1 means
            // checked, and any other text unchecked.
            const CVXFormulaCustomParameter* choices = set.GetAt(f.choiceParam);
            CheckDlgButton(f.control, choices && p->strValue == choices->GetNthChoice(1) ? 1 : 0);
            break;
        }
        case VXFormulaField::Radio: {
            // Any text other than the second choice selects the first button, so one of the two is
            // always on.
            const bool second = p->strValue == p->GetNthChoice(1);
            CheckDlgButton(f.control, second ? 0 : 1);
            CheckDlgButton(f.control + 1, second ? 1 : 0);
            break;
        }
        }
    }
    // Angles have reached only m_angles so far; this exchange puts them into their edits.
    VXUpdateDataNoRecurs(*this, false);
}

// Starts from the description's present set and changes only what the panel shows, so parameters
// without a field keep their values. The set is handed back as a whole, which lets the description
// judge the values together; if it refuses them, the user is warned and the result is false.
bool CVXDlgToolDimsFormula::SaveToTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units)
{
    m_job = job;
    CVXCustomToolDescription* desc = tool ? tool->GetCustomToolDescription() : nullptr;
    if (!desc || !VXUpdateDataNoRecurs(*this, true))
        return false;
    CVXFormulaCustomParamSet set;
    desc->GetParamSet(set, units);
    // The on/off choices, before any value of the set changes.
    const CVXFormulaCustomParamSet choices = set;
    for (const VXFormulaField& f : m_fields) {
        CVXFormulaCustomParameter* p = set.GetAt(f.param);
        if (!p)
            continue;
        switch (f.kind) {
        case VXFormulaField::Length: {
            int nm = 0;
            // The result needs no test, because the exchange above has already accepted each
            // length.
            static_cast<CVXDistEditCtrl*>(GetDlgItem(f.control))->GetNM(&nm);
            p->SetNMValue(nm);
            break;
        }
        case VXFormulaField::Angle:
            p->SetValue(m_angles[f.control]);
            break;
        case VXFormulaField::Text:
            p->SetStrValue(GetDlgItemText(f.control));
            break;
        case VXFormulaField::Choice: {
            // A combo without a choice stores nothing.
            const int chosen = static_cast<QComboBox*>(GetDlgItem(f.control))->currentIndex();
            if (chosen >= 0 && chosen < int(p->choices.size()))
                p->SetStrValue(p->GetNthChoice(chosen));
            break;
        }
        case VXFormulaField::Check:
            // Taken from the copy, as one parameter can serve several boxes. A choiceParam outside
            // the set, such as -1, stores nothing.
            if (const CVXFormulaCustomParameter* c = choices.params.size() > size_t(f.choiceParam) && f.choiceParam >= 0
                                                         ? &choices.params[size_t(f.choiceParam)]
                                                         : nullptr)
                p->SetStrValue(c->GetNthChoice(IsDlgButtonChecked(f.control) ? 1 : 0));
            break;
        case VXFormulaField::Radio:
            // Looking at the second button is enough: on gives choice 1, off gives choice 0.
            p->SetStrValue(p->GetNthChoice(IsDlgButtonChecked(f.control + 1) ? 1 : 0));
            break;
        }
    }
    if (!desc->SetParamSet(set, units)) {
        WarnImproper(desc->GetShapeName(), CVXFormulaCustom::GetHelpIDForShape(desc->GetFormulaShape()));
        return false;
    }
    return true;
}

// Line edits become read-only, which still lets the text be selected and copied; other controls
// have no such state and are disabled. The inner loop visits a radio's second button and for other
// kinds just repeats the same id.
void CVXDlgToolDimsFormula::SetReadOnly(bool readOnly)
{
    for (const VXFormulaField& f : m_fields) {
        for (int id : {f.control, f.kind == VXFormulaField::Radio ? f.control + 1 : f.control}) {
            QWidget* w = GetDlgItem(id);
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->setReadOnly(readOnly);
            else if (w)
                w->setEnabled(!readOnly);
        }
    }
}

// The two numbers after the table are the guard control that LoadFromTool looks for and the field
// that gets the focus when no other fits; here both are the length.
CVXDlgToolDimsBullet::CVXDlgToolDimsBullet()
    : CVXDlgToolDimsFormula(IDD,
                            {{0, VXFormulaField::Length, 1555, 1554, "&Length:", 1556},
                             {1, VXFormulaField::Length, 1558, 1557, "&Width:", 1559},
                             {2, VXFormulaField::Choice, 1561, 1560, "&Direction:", 0},
                             {3, VXFormulaField::Angle, 1748, 1747, "&Rotation:", 0, true}},
                            1555, 1555)
{
}

CVXDlgToolDimsDiamond::CVXDlgToolDimsDiamond()
    : CVXDlgToolDimsFormula(IDD,
                            {{0, VXFormulaField::Length, 1744, 1738, "&Length:", 1745},
                             {1, VXFormulaField::Length, 1743, 1739, "&Width:", 1746},
                             {2, VXFormulaField::Angle, 1742, 1741, "&Rotation:", 0, true}},
                            1744, 1744)
{
}

// The first number of an entry is the parameter and the third the control. Parameters 3 to 6 are
// not in screen order, so top left is 6 and top right is 3; sorting the entries by parameter would
// put the boxes in the wrong corners.
CVXDlgToolDimsRect::CVXDlgToolDimsRect()
    : CVXDlgToolDimsFormula(IDD,
                            {{0, VXFormulaField::Length, 1566, 1565, "&Width:", 1567},
                             {1, VXFormulaField::Length, 1563, 1562, "&Height:", 1564},
                             {2, VXFormulaField::Length, 1568, 1569, "C&orner:", 1570},
                             // The corners as a square: top left, top right, bottom left, bottom right.
                             {6, VXFormulaField::Check, 1620, 0, "Top left", 0, false, 6},
                             {3, VXFormulaField::Check, 1621, 0, "Top right", 0, false, 6},
                             {5, VXFormulaField::Check, 1622, 0, "Bottom left", 0, false, 6},
                             {4, VXFormulaField::Check, 1623, 0, "Bottom right", 0, false, 6},
                             {7, VXFormulaField::Angle, 1736, 1737, "&Rotation:", 0, true}},
                            1566, 1566)
{
}

// The guard is the line height (1573), while the focus falls back to the text itself (1610). The
// rotation is not ranged, unlike that of the other formula panels.
CVXDlgToolDimsText::CVXDlgToolDimsText()
    : CVXDlgToolDimsFormula(IDD,
                            {{0, VXFormulaField::Text, 1610, 0, "", 0},
                             {1, VXFormulaField::Choice, 1575, 0, "&Font:", 0},
                             {2, VXFormulaField::Length, 1573, 1572, "Line &Height:", 1574},
                             {3, VXFormulaField::Length, 1612, 1611, "Line &Width:", 1571},
                             {4, VXFormulaField::Length, 1580, 1581, "&Stroke Width:", 1582},
                             {5, VXFormulaField::Angle, 1576, 1577, "&Rotation:", 0, false},
                             {6, VXFormulaField::Check, 1578, 0, "&Mirrored", 0, false, 6},
                             {7, VXFormulaField::Check, 1579, 0, "&Drilled", 0, false, 7}},
                            1573, 1610)
{
}

// Must run after the base version, which enables the box again when the panel can be edited. The
// manager calls this from Create, so the box is hidden from the start. Loading and saving still
// pass through it, so a tool that is already drilled stays so.
void CVXDlgToolDimsText::SetReadOnly(bool readOnly)
{
    CVXDlgToolDimsFormula::SetReadOnly(readOnly);
    // Drilled text is not offered.
    if (QWidget* drilled = GetDlgItem(1579)) {
        drilled->setEnabled(false);
        drilled->hide();
    }
}

// Round and square thermals share this panel. The spoke count is the one entry that asks for its
// caption to come from the parameter's name.
CVXDlgToolDimsThermal::CVXDlgToolDimsThermal()
    : CVXDlgToolDimsFormula(IDD,
                            {{0, VXFormulaField::Choice, 1590, 1591, "&Num. Spokes:", 0, false, -1, true},
                             {1, VXFormulaField::Length, 1607, 1606, "&Outer:", 1608},
                             {2, VXFormulaField::Length, 1583, 1609, "&Inner:", 1584},
                             {3, VXFormulaField::Length, 1585, 1586, "&Gap:", 1587},
                             {4, VXFormulaField::Angle, 1588, 1589, "Gap &Angle:", 0, false},
                             {5, VXFormulaField::Radio, 1618, 0, "Roun&d|&Square", 0},
                             {6, VXFormulaField::Angle, 1749, 1750, "&Rotation:", 0, true}},
                            1607, 1607)
{
}

// ---- manager ----

CVXToolDimsDlgManager::CVXToolDimsDlgManager(bool readOnly) : m_readOnly(readOnly) {}

// The panels belong to the stack, which belongs to the host.
CVXToolDimsDlgManager::~CVXToolDimsDlgManager() = default;

// Builds the panels once; a later call returns the same stack and ignores its arguments.
QStackedWidget* CVXToolDimsDlgManager::Create(QWidget* host, CVXJob* job, int units)
{
    if (m_stack)
        return m_stack;
    // Making the panels can move the focus, so the widget that had it gets it back at the end.
    QWidget* focus = QApplication::focusWidget();
    m_stack = new QStackedWidget(host);
    m_empty = new QWidget(m_stack);
    // The empty page must stay at index 0 and only panels may follow it, because ShowForTool casts
    // the widgets from index 1 on to CVXDlgToolDims without a check.
    m_stack->addWidget(m_empty);
    m_2d = new CVXDlgToolDims2D;
    m_1d = new CVXDlgToolDims1D;
    m_custom = new CVXDlgToolCustDescr;
    m_text = new CVXDlgToolDimsText;
    m_bullet = new CVXDlgToolDimsBullet;
    m_rect = new CVXDlgToolDimsRect;
    m_thermal = new CVXDlgToolDimsThermal;
    m_diamond = new CVXDlgToolDimsDiamond;
    for (CVXDlgToolDims* panel : std::initializer_list<CVXDlgToolDims*>{m_2d, m_1d, m_custom, m_text, m_bullet,
                                                                        m_rect, m_thermal, m_diamond}) {
        panel->Create(m_stack, true);
        m_stack->addWidget(panel);
        panel->SetUnits(job, units);
    }
    m_stack->setCurrentWidget(m_empty);
    // Needs all the panels to exist, since it goes through each of them.
    ApplyReadOnly();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    return m_stack;
}

// Null means there is nothing to edit: ShowForTool then shows the empty page and SaveToTool
// reports success. The formula code counts for custom shapes only, so a custom tool with formula
// 19 gets the rectangle panel, while a round one gets the single length whatever the code.
CVXDlgToolDims* CVXToolDimsDlgManager::PanelFor(int shape, int formulaShape) const
{
    switch (shape) {
    case kShapeDraw:
    case kShapeRound:
    case kShapeOctagon:
    case kShapeSquare:
    case kShapeCircle:
        return m_1d;
    case kShapeRectangle:
    case kShapeOblong:
    case kShapeDonut:
    case kShapeSquareDonut:
    case kShapeTarget:
        return m_2d;
    case kShapeCustom:
    case kShapeCustomPart:
        switch (formulaShape) {
        case 0: // a description named without a formula is a plain one
        case kFormulaPlain:
            return m_custom;
        case kFormulaDiamond:
            return m_diamond;
        case kFormulaRoundThermal:
        case kFormulaSquareThermal:
            return m_thermal;
        case kFormulaRoundedRectangle:
        case kFormulaChamferedRectangle:
            return m_rect;
        case kFormulaBullet:
            return m_bullet;
        case kFormulaText:
            return m_text;
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}

namespace {
int FormulaShapeOf(const CVXApertureOrDrillTool& tool)
{
    const CVXCustomToolDescription* desc = tool.GetConstCustomToolDescription();
    return desc ? desc->GetFormulaShape() : 0;
}
} // namespace

// The order matters. SetUnits clears the lengths of every panel, so the load has to come after it,
// and values typed but not saved are gone; callers save first if they want to keep them.
void CVXToolDimsDlgManager::ShowForTool(const CVXApertureOrDrillTool* tool, CVXJob* job, int units)
{
    if (!m_stack)
        return;
    for (int i = 1; i < m_stack->count(); ++i)
        static_cast<CVXDlgToolDims*>(m_stack->widget(i))->SetUnits(job, units);
    CVXDlgToolDims* next = tool ? PanelFor(tool->GetShape(), FormulaShapeOf(*tool)) : nullptr;
    int field = 0;
    // Asked before the page changes, because hiding the old panel takes the focus from its field.
    // When the panel stays the same, the focus is left alone.
    const bool hadFocus = next != m_shown && m_shown && m_shown->FieldFromWindow(QApplication::focusWidget(), &field);
    if (next == m_1d || next == m_2d)
        static_cast<CVXDlgToolDims1D*>(next)->Load(*tool, units);
    else if (next == m_custom)
        m_custom->SetText(tool->GetConstCustomToolDescription()->GetName());
    else if (next)
        static_cast<CVXDlgToolDimsFormula*>(next)->LoadFromTool(*tool, units);
    m_stack->setCurrentWidget(next ? static_cast<QWidget*>(next) : m_empty);
    m_shown = next;
    if (hadFocus && next)
        next->SetFocusToField(field);
}

// Chooses the panel by the tool's shape, not by what is on screen, so the tool must have the shape
// last shown; otherwise the values come from a panel that was not loaded for it.
bool CVXToolDimsDlgManager::SaveToTool(CVXApertureOrDrillTool* tool, CVXJob* job, int units)
{
    CVXDlgToolDims* panel = tool && m_stack ? PanelFor(tool->GetShape(), FormulaShapeOf(*tool)) : nullptr;
    if (!panel)
        return true;
    if (panel == m_custom) {
        CVXCustomToolDescription* desc = tool->GetCustomToolDescription();
        const QString text = m_custom->GetText();
        // An unchanged text does not call SetName.
        if (desc && text != desc->GetName())
            desc->SetName(text, true, true, units);
        return true;
    }
    return panel->SaveToTool(tool, job, units);
}

// Does nothing before Create, which calls it itself once the panels are there.
void CVXToolDimsDlgManager::ApplyReadOnly()
{
    if (!m_stack)
        return;
    for (CVXDlgToolDims* panel : std::initializer_list<CVXDlgToolDims*>{m_1d, m_2d, m_custom, m_rect, m_text,
                                                                        m_thermal, m_bullet, m_diamond})
        panel->SetReadOnly(m_readOnly);
}
