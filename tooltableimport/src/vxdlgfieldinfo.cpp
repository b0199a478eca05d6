/*
 * Lets the user say which field or column of a tool list holds which property, for apertures and
 * for drill racks. The base class drives both dialogs from a table of fields: m_fields describes
 * the edits and m_values holds their numbers at the same index, with 0 for no field. Numbers come
 * from the layout in OnInitDialog and return to it only in StoreFields, with Validate to check
 * them in between. In a fixed-width file a number is a column start, so each edit also moves the
 * column marks in the parser and on the page.
 */
#include "vxai/vxdlgfieldinfo.h"

#include "vxai/vxaistrings.h"
#include "vxai/vxfilelayoutpage.h"
#include "vxaitext.h"
#include "vxupdown.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// m_values takes its size from m_fields, as the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so m_fields has to be declared ahead of m_values.
CVXDlgFieldInfo::CVXDlgFieldInfo(int templateId, std::vector<Field> fields, ToolFieldLayout* layout,
                                 CVXToolListParser* parser, CVXFileLayoutPage* page)
    : CVXChildDlg(templateId), m_layout(layout), m_parser(parser), m_page(page), m_fields(std::move(fields)),
      m_values(m_fields.size(), 0)
{
}

// Lays out a label and an edit for each field, filling the first column downwards before the
// second, and returns the first grid row below them.
int CVXDlgFieldInfo::AddFieldRows(QGridLayout* grid, int row)
{
    QWidget* box = grid->parentWidget();
    // More than six fields take two columns.
    const int perColumn = m_fields.size() > 6 ? int(m_fields.size() + 1) / 2 : int(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field& f = m_fields[i];
        auto* edit = new QLineEdit(box);
        edit->setMaximumWidth(60);
        vx::SetControlId(edit, f.editId);
        // The dialog hears every change of a field number itself.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, i] { OnFieldChanged(i); });
        const int r = row + int(i) % perColumn;
        const int c = int(i) / perColumn * 2;
        grid->addWidget(new QLabel(QString::fromLatin1(f.label), box), r, c);
        grid->addWidget(vxai::EditWithUpDown(edit, new vxai::UpDown(edit, 0, 0, 999, box)), r, c + 1);
    }
    return row + perColumn;
}

const CVXDlgFieldInfo::Field* CVXDlgFieldInfo::FieldOf(int kind) const
{
    for (const Field& f : m_fields)
        if (f.kind == kind)
            return &f;
    return nullptr;
}

// A kind this dialog does not have reads as 0, the same as a field left unset.
int CVXDlgFieldInfo::Value(int kind) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].kind == kind)
            return m_values[i];
    return 0;
}

bool CVXDlgFieldInfo::OnInitDialog()
{
    // Without a loaded format the values keep the zeros from the constructor.
    if (m_parser->IsFormatLoaded())
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_values[i] = m_layout->Field(m_fields[i].kind);
    const bool result = CVXChildDlg::OnInitDialog();
    // Set last, so that OnFieldChanged ignores the text changes made while the controls are being
    // filled.
    m_initialized = true;
    return result;
}

void CVXDlgFieldInfo::DoDataExchange(vx::DataExchange& dx)
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field& f = m_fields[i];
        int value = m_values[i];
        // An empty field is no field (0), as it reads while the user types.
        if (dx.SaveAndValidate() && GetDlgItemText(f.editId).trimmed().isEmpty()) {
            // An empty edit skips DDX_Text, so the control is announced to the exchange here.
            dx.PrepareCtrl(f.editId);
            m_values[i] = 0;
            continue;
        }
        if (!vx::DDX_Text(dx, f.editId, value))
            return;
        // A negative maximum means no range check. On a failure this value and those after it keep
        // their old numbers, while the fields before it are already stored.
        if (dx.SaveAndValidate() && f.maximum >= 0 && !vx::DDV_MinMaxInt(dx, value, 0, f.maximum))
            return;
        m_values[i] = value;
    }
}

// Keeps the column marks in step with typing. Replacing 10 by 15 arrives as two changes: "1" drops
// mark 10 and sets 1, then "15" drops 1 and sets 15. Changes made by UpdateData itself are
// ignored, as they are no user input.
void CVXDlgFieldInfo::OnFieldChanged(size_t index)
{
    if (!m_initialized || InUpdateData() || !m_parser->IsFixedWidth())
        return;
    const int old = m_values[index];
    int now = 0;
    // Text without a leading number counts as no field.
    if (!vxai::ParseLeadingInt(GetDlgItemText(m_fields[index].editId), now))
        now = 0;
    if (now == old)
        return;
    // A column start used by another field as well must stay: if X and Y are both 10 and X becomes
    // 20, mark 10 remains for Y.
    bool shared = false;
    for (size_t j = 0; j < m_values.size(); ++j)
        shared = shared || (j != index && m_values[j] == old);
    if (!shared) {
        m_parser->RemoveColumnStart(old);
        m_page->RemoveColumnStart(old);
    }
    // Comes after the comparisons above, because it overwrites the old value in m_values.
    UpdateData(true);
    // The next change compares with what stands in the field, whether its range check passed.
    m_values[index] = now;
    // 0 means no field and gets no mark; neither does a number above 998.
    if (now >= 1 && now <= 998) {
        m_parser->AddColumnStart(now);
        m_page->AddColumnStart(now);
    }
    m_page->InvalidateColumnView();
}

// Writes a visible 0 into the listed fields that are empty, then reads all controls. Fields left
// off the list stay blank on screen, though DoDataExchange still reads them as 0. Returns false
// when the exchange fails.
bool CVXDlgFieldInfo::ReadBackFilled(std::initializer_list<int> kinds)
{
    for (int kind : kinds) {
        const Field* f = FieldOf(kind);
        if (f && GetDlgItemText(f->editId).trimmed().isEmpty())
            SetDlgItemText(f->editId, QStringLiteral("0"));
    }
    return UpdateData(true);
}

// Always returns false, so that a check can end with "return Refuse(...)". It fills in the message
// for the caller and selects the field to correct.
bool CVXDlgFieldInfo::Refuse(QString& message, uint32_t text, int kind)
{
    message = LoadAssistantStr(text);
    if (const Field* f = FieldOf(kind)) {
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(f->editId))) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
    }
    return false;
}

// Copies the values last read from the controls, not the controls themselves; text typed since
// then needs UpdateData or Validate first.
void CVXDlgFieldInfo::StoreFields()
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_layout->Field(m_fields[i].kind) = m_values[i];
}

// ---- CVXDlgApertureInfo -----------------------------------------------------------------------

CVXDlgApertureInfo::CVXDlgApertureInfo(ToolFieldLayout* layout, CVXToolListParser* parser, CVXFileLayoutPage* page)
    : CVXDlgFieldInfo(IDD,
                      {
                          {FK_DCODE, IDC_DCODE, "D Code:", 120},
                          {FK_SHAPE, IDC_SHAPE, "Shape:", 120},
                          {FK_X, IDC_X, "X:", 120},
                          {FK_Y, IDC_Y, "Y:", 120},
                          {FK_CUSTFILENAME, IDC_CUSTFILENAME, "Custom Filename:", 120},
                          {FK_CORNERRADIUS, IDC_CORNERRADIUS, "Corner Radius:", 120},
                          {FK_ROTATION, IDC_ROTATION, "Rotation:", 120},
                          {FK_OUTERDIAM, IDC_OUTERDIAM, "Outer Diameter:", 999},
                          {FK_INNERDIAM, IDC_INNERDIAM, "Inner Diameter:", -1},
                          {FK_NUMGAPS, IDC_NUMGAPS, "Number of Gaps:", 999},
                          {FK_GAPWIDTH, IDC_GAPWIDTH, "Gap Width", 999},
                          {FK_GAPANGLE, IDC_GAPANGLE, "First Gap Angle:", 999},
                      },
                      layout, parser, page)
{
}

void CVXDlgApertureInfo::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("Shape Information"), this);
    AddFieldRows(new QGridLayout(box), 0);
    layout->addWidget(box);
}

bool CVXDlgApertureInfo::IsValidField(int number) const
{
    // Without fixed width the number is a field's ordinal and is compared directly.
    if (!m_parser->IsFixedWidth())
        return number <= MaxFieldCount();
    // With fixed width the number is a column position, so its index among the parser's column
    // starts is compared instead. A number that is no column start is refused.
    const int index = m_parser->IndexOfColumnStart(number);
    return index >= 0 && index <= MaxFieldCount();
}

bool CVXDlgApertureInfo::Validate(QString& message)
{
    message.clear();
    // D code and shape are not listed because they are mandatory: left empty they read as 0 and
    // are refused below.
    if (!ReadBackFilled({FK_X, FK_Y, FK_CUSTFILENAME, FK_CORNERRADIUS, FK_ROTATION, FK_OUTERDIAM, FK_INNERDIAM,
                         FK_NUMGAPS, FK_GAPWIDTH, FK_GAPANGLE}))
        return false;
    const int d = Value(FK_DCODE), s = Value(FK_SHAPE), x = Value(FK_X), y = Value(FK_Y);
    const int cust = Value(FK_CUSTFILENAME), corner = Value(FK_CORNERRADIUS), rotation = Value(FK_ROTATION);
    // Testing for 0 first means that unset fields, which are 0 too, cannot clash with a real
    // number. With D code 1 and shape 2, X and Y may both be 3, since only D code and shape have
    // to differ from the others.
    if (d == 0 || d == cust || d == corner || d == rotation || d == s || d == x || d == y)
        return Refuse(message, IDS_ALA_DCODE_SHAPE_UNIQUE, FK_DCODE);
    // The shape need not be compared with the D code again; the check above has done it.
    if (s == 0 || s == cust || s == corner || s == rotation || s == x || s == y)
        return Refuse(message, IDS_ALA_DCODE_SHAPE_UNIQUE, FK_SHAPE);
    if (!IsValidField(d))
        return Refuse(message, IDS_ALA_DCODE_FIELD_INVALID, FK_DCODE);
    if (!IsValidField(s))
        return Refuse(message, IDS_ALA_SHAPE_FIELD_INVALID, FK_SHAPE);
    return true;
}

// ---- CVXDlgRackInfo ---------------------------------------------------------------------------

CVXDlgRackInfo::CVXDlgRackInfo(ToolFieldLayout* layout, CVXToolListParser* parser, CVXFileLayoutPage* page)
    : CVXDlgFieldInfo(IDD,
                      {
                          {FK_TCODE, IDC_TCODE, "TCode:", 120},
                          {FK_DIAMETER, IDC_DIAMETER, "Diameter:", 120},
                          {FK_DRILLSPEED, IDC_DRILLSPEED, "Drill Speed:", 120},
                          {FK_FEEDRATE, IDC_FEEDRATE, "Feed Rate:", 120},
                          {FK_PLATED, IDC_PLATED, "Platedness:", 120},
                      },
                      layout, parser, page)
{
}

void CVXDlgRackInfo::BuildControls()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rack = new QGroupBox(QStringLiteral("Drill Rack Information"), this);
    AddFieldRows(new QGridLayout(rack), 0);
    layout->addWidget(rack);

    auto* plating = new QGroupBox(QStringLiteral("Plating Information"), this);
    auto* grid = new QGridLayout(plating);
    grid->addWidget(new QLabel(QStringLiteral("Keyword:"), plating), 0, 0);
    auto* keyword = new QLineEdit(plating);
    BindControl(keyword, IDC_KEYWORD);
    grid->addWidget(keyword, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Implies:"), plating), 1, 0);
    auto* group = new QButtonGroup(plating);
    int row = 1;
    // The order matters: m_implies is the position in the radio group, 0 for Plated and 1 for
    // Unplated.
    for (const auto& [id, text] : {std::pair{IDC_IMPLIES_PLATED, "Plated"}, std::pair{IDC_IMPLIES_UNPLATED, "Unplated"}}) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), plating);
        vx::SetControlId(radio, id);
        group->addButton(radio);
        grid->addWidget(radio, row++, 1);
    }
    // row is 3 here, an empty row that takes the spare height and keeps the controls at the top.
    grid->setRowStretch(row, 1);
    layout->addWidget(plating);
}

bool CVXDlgRackInfo::OnInitDialog()
{
    m_implies = 0;
    if (m_parser->IsFormatLoaded()) {
        m_keyword = m_layout->platedKeyword;
        // The layout's flag and the radio position run opposite ways: impliesPlated 1 selects
        // button 0, and any other value selects button 1. StoreFields turns it back.
        m_implies = m_layout->impliesPlated == 1 ? 0 : 1;
    }
    // The base call comes last, so that keyword and radio position are set before the controls are
    // initialised.
    return CVXDlgFieldInfo::OnInitDialog();
}

void CVXDlgRackInfo::DoDataExchange(vx::DataExchange& dx)
{
    CVXDlgFieldInfo::DoDataExchange(dx);
    vx::DDX_Text(dx, IDC_KEYWORD, m_keyword);
    vx::DDX_Radio(dx, IDC_IMPLIES_PLATED, m_implies);
}

bool CVXDlgRackInfo::Validate(QString& message)
{
    message.clear();
    if (!ReadBackFilled({FK_DIAMETER, FK_DRILLSPEED, FK_FEEDRATE, FK_PLATED}))
        return false;
    const int t = Value(FK_TCODE), diameter = Value(FK_DIAMETER), speed = Value(FK_DRILLSPEED);
    const int feed = Value(FK_FEEDRATE), plated = Value(FK_PLATED);
    // As for apertures, 0 is ruled out first. T code 1 and diameter 2 pass with speed and feed
    // both at 3.
    if (t == 0 || t == diameter || t == speed || t == feed || t == plated)
        return Refuse(message, IDS_ALA_TCODE_UNIQUE, FK_TCODE);
    if (diameter == 0 || diameter == speed || diameter == feed || diameter == plated)
        return Refuse(message, IDS_ALA_DIAMETER_UNIQUE, FK_DIAMETER);
    if (t > MaxFieldCount())
        return Refuse(message, IDS_ALA_TCODE_FIELD_INVALID, FK_TCODE);
    if (diameter > MaxFieldCount())
        return Refuse(message, IDS_ALA_DIAMETER_FIELD_INVALID, FK_DIAMETER);
    return true;
}

void CVXDlgRackInfo::StoreFields()
{
    CVXDlgFieldInfo::StoreFields();
    m_layout->platedKeyword = m_keyword;
    // Writes only 1 or 0, whatever other value was loaded.
    m_layout->impliesPlated = m_implies == 0 ? 1 : 0;
}
