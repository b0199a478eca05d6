/*
 * Runs the wizard step that asks for the kind of table, how its fields are separated and which
 * rows to import. OnInitDialog fills the members from the parser, or with defaults when no format
 * is loaded, and shows the report with numbered lines. DoDataExchange moves values between members
 * and controls, and OnWizardNext checks the rows before writing the choices to the parser. The
 * page speaks of an end row, whereas the parser stores the number of rows left off at the end, so
 * both directions convert.
 */
#include "vxai/vxpagedelimiters.h"

#include "vxai/vxaistrings.h"
#include "vxupdown.h"

#include "vx/messagebox.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CVXPageDelimiters::CVXPageDelimiters(CVXToolListParser* parser)
    : CVXALAPage(IDD, QStringLiteral("Tool Table Assistant -- Format Setup"), parser)
{
}

namespace {

// Two radio buttons of one group, each with its explanation beside it.
QGroupBox* RadioPair(QWidget* page, const QString& title, int firstId, const QString& first, int secondId,
                     const QString& second, const QString& firstNote = {}, const QString& secondNote = {})
{
    auto* box = new QGroupBox(title, page);
    auto* grid = new QGridLayout(box);
    // The button group makes the two choices exclusive; as a child of the box it goes away with
    // it.
    auto* group = new QButtonGroup(box);
    int row = 0;
    for (const auto& [id, text, note] : {std::tuple{firstId, first, firstNote}, std::tuple{secondId, second, secondNote}}) {
        auto* radio = new QRadioButton(text, box);
        vx::SetControlId(radio, id);
        group->addButton(radio);
        grid->addWidget(radio, row, 0);
        if (!note.isEmpty())
            grid->addWidget(new QLabel(note, box), row, 1);
        ++row;
    }
    // Spare width goes to the notes, which keeps the buttons together at the left.
    grid->setColumnStretch(1, 1);
    return box;
}

} // namespace

void CVXPageDelimiters::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose the file type that best describes your data:"), this));
    auto* types = new QHBoxLayout;
    types->addWidget(RadioPair(this, QStringLiteral("File Type"), IDC_APERTURE_TABLE, QStringLiteral("Aperture Table"),
                               IDC_DRILL_TABLE, QStringLiteral("Drill Table")));
    types->addWidget(RadioPair(this, QStringLiteral("Original data type"), IDC_DELIMITED, QStringLiteral("Delimited "),
                               IDC_FIXED_WIDTH, QStringLiteral("Fixed width"),
                               QStringLiteral("- Characters such as commas or tabs separate each field."),
                               QStringLiteral("- Fields are aligned in columns with spaces between each field.")),
                     1);
    layout->addLayout(types);

    auto* rows = new QHBoxLayout;
    for (const auto& [label, editId, spinId] : {std::tuple{"Start import at row:", IDC_START_ROW, IDC_START_SPIN},
                                                std::tuple{"End import at row:", IDC_END_ROW, IDC_END_SPIN}}) {
        rows->addWidget(new QLabel(QString::fromLatin1(label), this));
        auto* edit = new QLineEdit(this);
        edit->setMaximumWidth(80);
        BindControl(edit, editId);
        // The range stays 0 to 0 until OnInitDialog knows how many lines there are.
        rows->addWidget(vxai::EditWithUpDown(edit, new vxai::UpDown(edit, spinId, 0, 0, this)));
        rows->addSpacing(16);
    }
    rows->addStretch(1);
    layout->addLayout(rows);

    m_preview = new CVXTTAListCtrl(this);
    vx::SetControlId(m_preview, IDC_PREVIEW);
    m_preview->SetFixedFont();
    m_preview->horizontalHeader()->hide();
    m_preview->setModel(&m_previewLines);
    layout->addWidget(m_preview, 1);
}

bool CVXPageDelimiters::OnInitDialog()
{
    // The number of lines sets the spin ranges and the limits below, so the copy comes first.
    CopyLines();
    const int n = int(m_lines.size());
    for (int spin : {IDC_START_SPIN, IDC_END_SPIN})
        static_cast<vxai::UpDown*>(GetDlgItem(spin))->SetRange(0, n);
    m_previewLines.Show(&m_lines, 0, n, CVXALALinesModel::Kind::Numbered);
    m_preview->FitColumns();

    const CVXToolListParser& parser = Parser();
    if (parser.IsFormatLoaded()) {
        m_dataType = parser.IsFixedWidth() ? 1 : 0;
        m_fileType = parser.GetListType() != 12 ? 1 : 0;
        // A loaded format may come from a longer report; a start row past this one falls back to
        // 0.
        m_startRow = parser.GetStartRow() <= n ? parser.GetStartRow() : 0;
        // With 100 lines and 5 trailing rows the end row is 95. When the result is negative or
        // lies before the start row, the whole report is taken instead. The subtraction is done in
        // 64 bits, so an extreme count cannot overflow it.
        const int64_t end = int64_t(n) - parser.GetTrailingRows();
        m_endRow = end >= 0 && end >= m_startRow ? int(end) : n;
    } else {
        m_endRow = n;
        // An empty report has no row 1, so its start row is 0.
        m_startRow = n >= 1 ? 1 : 0;
        m_dataType = 0;
        m_fileType = parser.GetListType() == 13 ? 1 : 0;
    }
    return CVXALAPage::OnInitDialog();
}

void CVXPageDelimiters::DoDataExchange(vx::DataExchange& dx)
{
    // The value is the position within the pair: 0 for the aperture or delimited button, 1 for the
    // drill or fixed-width one.
    vx::DDX_Radio(dx, IDC_APERTURE_TABLE, m_fileType);
    vx::DDX_Radio(dx, IDC_DELIMITED, m_dataType);
    // Rows past the report are refused on Next with their own messages; below the first row,
    // the spins' range is the answer.
    const int rows = int(m_lines.size());
    // With 40 lines, an entry of -1 is refused here with the range 0 to 40, while 60 passes and is
    // caught in OnWizardNext.
    for (const auto& [id, value] : {std::pair{IDC_START_ROW, &m_startRow}, std::pair{IDC_END_ROW, &m_endRow}})
        if (vx::DDX_Text(dx, id, *value) && dx.SaveAndValidate() && *value < 0)
            vx::DDV_MinMaxInt(dx, *value, 0, rows);
}

bool CVXPageDelimiters::OnSetActive()
{
    SetWizardButtons(vx::PSWIZB_NEXT);
    return CVXALAPage::OnSetActive();
}

int CVXPageDelimiters::OnWizardNext()
{
    if (!UpdateData(true))
        return -1;
    const int rows = int(m_lines.size());
    // The start row may equal the end row, which imports one line. An end row of 0 gets through
    // only together with a start row of 0.
    if (m_startRow > rows || m_endRow > rows || m_startRow > m_endRow) {
        // A row past the report is named first, even if the start also lies after the end.
        const uint32_t text = m_startRow > rows || m_endRow > rows ? IDS_ALA_ROWS_BEYOND_FILE : IDS_ALA_START_AFTER_END;
        vx::MessageBox(LoadAssistantStr(text), vx::MB_OK | vx::MB_ICONEXCLAMATION);
        return -1;
    }
    CVXToolListParser& parser = Parser();
    parser.SetStartRow(m_startRow);
    // An end row of 0 reads "to the last line" in every preview; so it converts.
    parser.SetTrailingRows(m_endRow == 0 ? 0 : rows - m_endRow);
    parser.SetFixedWidth(m_dataType == 1);
    parser.SetListType(m_fileType == 1 ? 13 : 12);
    return 0;
}
