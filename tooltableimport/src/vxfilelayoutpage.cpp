/*
 * Runs the wizard step in which the columns of a tool report are assigned to fields and given
 * units and a scale. The parser splits the report lines, m_columnLines presents them, and
 * m_columnView draws them, under a ruler when the columns have fixed width. Both field dialogs
 * work on the one m_layout, which reaches the parser only after OnWizardNext has accepted the
 * input. List type and fixed-width setting are asked of the parser each time, so OnSetActive can
 * fit the page to whatever they are by then.
 */
#include "vxai/vxfilelayoutpage.h"

#include "vxai/vxaistrings.h"
#include "vxai/vxdlgdelimiters.h"
#include "vxai/vxdlgfieldinfo.h"
#include "vxai/vxttaresultspage.h"

#include "vx/messagebox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

CVXFileLayoutPage::CVXFileLayoutPage(CVXToolListParser* parser)
    : CVXALAPage(IDD, QStringLiteral("Tool Table Assistant -- Tool File Layout"), parser)
{
    // Units and scale are taken when the window is made.
    if (parser && parser->IsFormatLoaded()) {
        // The page works on its own copy, so the parser keeps its layout until SetLayout is called
        // in OnWizardNext.
        const ToolFieldLayout& engine = parser->GetLayout();
        for (int kind = 0; kind < FK_FIELD_COUNT; ++kind)
            m_layout.Field(kind) = engine.Field(kind);
        m_layout.impliesPlated = engine.impliesPlated;
        m_layout.platedKeyword = engine.platedKeyword;
    }
}

void CVXFileLayoutPage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new QPlainTextEdit(this);
    header->setReadOnly(true);
    header->setLineWrapMode(QPlainTextEdit::NoWrap);
    header->setMaximumHeight(72);
    vx::SetControlId(header, IDC_HEADER_TEXT);
    layout->addWidget(header);

    m_columnView = new CVXTTAColumnListCtrl(this);
    vx::SetControlId(m_columnView, IDC_COLUMN_VIEW);
    m_columnView->SetFixedFont();
    // A Qt view does not own its model, so m_columnLines has to stay alive as long as the view
    // uses it.
    m_columnView->setModel(&m_columnLines);
    layout->addWidget(m_columnView, 1);

    auto* row = new QHBoxLayout;
    auto* delimitersFrame = new QWidget(this);
    vx::SetControlId(delimitersFrame, IDC_DELIMITERS_FRAME);
    // A layout built with a widget as parent installs itself there. OnInitDialog relies on that
    // when it adds the delimiter dialog through delimitersFrame->layout().
    new QHBoxLayout(delimitersFrame);
    delimitersFrame->layout()->setContentsMargins(0, 0, 0, 0);
    row->addWidget(delimitersFrame, 1);
    auto* values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("Units:"), this), 0, 0);
    auto* units = new QComboBox(this);
    BindControl(units, IDC_UNITS);
    values->addWidget(units, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("Scale:"), this), 1, 0);
    auto* scale = new QLineEdit(this);
    scale->setMaximumWidth(100);
    BindControl(scale, IDC_SCALE);
    values->addWidget(scale, 1, 1);
    values->setRowStretch(2, 1);
    row->addLayout(values);
    layout->addLayout(row);

    m_fieldsFrame = new QWidget(this);
    vx::SetControlId(m_fieldsFrame, IDC_FIELDS_FRAME);
    new QVBoxLayout(m_fieldsFrame);
    m_fieldsFrame->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fieldsFrame);

    m_delimiters = new CVXDlgDelimiters(&Parser(), this);
    // Both field dialogs receive the address of the same m_layout, so it must not be moved or
    // replaced by another object while they exist.
    m_shapeInfo = new CVXDlgApertureInfo(&m_layout, &Parser(), this);
    m_drillInfo = new CVXDlgRackInfo(&m_layout, &Parser(), this);
}

CVXFileLayoutPage::Mode CVXFileLayoutPage::GetMode() const
{
    const CVXToolListParser& parser = Parser();
    const bool fixed = parser.IsFixedWidth();
    // Type 12 is the aperture list; any other type is laid out as a drill list.
    if (parser.GetListType() == 12)
        return fixed ? FixedApertures : DelimitedApertures;
    return fixed ? FixedDrills : DelimitedDrills;
}

CVXDlgFieldInfo* CVXFileLayoutPage::FieldDialog() const
{
    const Mode mode = GetMode();
    if (mode == DelimitedApertures || mode == FixedApertures)
        return m_shapeInfo;
    return m_drillInfo;
}

bool CVXFileLayoutPage::OnInitDialog()
{
    QWidget* delimitersFrame = GetDlgItem(IDC_DELIMITERS_FRAME);
    m_delimiters->Create(delimitersFrame, true);
    delimitersFrame->layout()->addWidget(m_delimiters);
    // Both dialogs are created once and start hidden. OnSetActive shows the one that suits the
    // list type, so going back and changing the type needs no new dialog.
    for (vx::Dialog* dialog : {static_cast<vx::Dialog*>(m_shapeInfo), static_cast<vx::Dialog*>(m_drillInfo)}) {
        dialog->Create(m_fieldsFrame, true);
        m_fieldsFrame->layout()->addWidget(dialog);
        dialog->hide();
    }
    auto* units = static_cast<QComboBox*>(GetDlgItem(IDC_UNITS));
    // The order matters: m_units is the index into this list, so 0 is inch, 1 is mm and 2 is mil.
    for (uint32_t text : {IDS_ALA_UNITS_INCH, IDS_ALA_UNITS_MM, IDS_ALA_UNITS_MIL})
        units->addItem(LoadAssistantStr(text));
    // The lines must be copied before the first Refresh, because Range and the splitting work on
    // m_lines.
    CopyLines();

    const Mode mode = GetMode();
    m_delimiters->show();
    Refresh();
    const CVXToolListParser& parser = Parser();
    if (!parser.IsFormatLoaded()) {
        // With no format loaded the page starts with mil, the third entry, and a scale that
        // changes nothing.
        m_units = 2;
        m_scale = 1.0;
    } else {
        if (mode == DelimitedApertures || mode == DelimitedDrills)
            m_delimiters->InitFromEngine();
        else
            m_delimiters->hide();
        // The lines are split again here, after InitFromEngine has run for a delimited report.
        Refresh();
        m_units = parser.GetUnits();
        m_scale = parser.GetScale();
    }
    auto* header = static_cast<QPlainTextEdit*>(GetDlgItem(IDC_HEADER_TEXT));
    header->setFont(m_columnView->font());
    header->setPlainText(GetHeaderText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return CVXALAPage::OnInitDialog();
}

void CVXFileLayoutPage::DoDataExchange(vx::DataExchange& dx)
{
    vx::DDX_CBIndex(dx, IDC_UNITS, m_units);
    vx::DDX_Text(dx, IDC_SCALE, m_scale);
}

bool CVXFileLayoutPage::OnSetActive()
{
    SetWizardButtons(vx::PSWIZB_BACK | vx::PSWIZB_NEXT);
    const Mode mode = GetMode();
    const bool fixed = mode == FixedApertures || mode == FixedDrills;
    // The marks are rebuilt on each activation; without the clearing, those of an earlier layout
    // would stay beside the new ones.
    m_columnView->ClearColumnStarts();
    if (!fixed) {
        m_delimiters->show();
        m_delimiters->setEnabled(true);
    } else {
        m_delimiters->setEnabled(false);
        // The positions the engine stores, not their indices among its column starts.
        for (int kind = 0; kind < FK_FIELD_COUNT; ++kind)
            m_columnView->AddColumnStart(Parser().GetLayout().Field(kind));
    }
    const bool apertures = mode == DelimitedApertures || mode == FixedApertures;
    m_shapeInfo->setVisible(apertures);
    m_drillInfo->setVisible(!apertures);

    const auto [first, last] = Range();
    int longest = 0;
    // The ruler is measured on the lines in the preview range alone, so a long header line does
    // not stretch it.
    for (int i = first; i < last; ++i)
        longest = std::max(longest, int(m_lines[size_t(i)].GetLine().size()));
    m_ruler = MakeRuler(longest);
    Refresh();
    auto* header = static_cast<QPlainTextEdit*>(GetDlgItem(IDC_HEADER_TEXT));
    header->setPlainText(GetHeaderText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return CVXALAPage::OnSetActive();
}

std::pair<int, int> CVXFileLayoutPage::Range() const
{
    const CVXToolListParser& parser = Parser();
    return PreviewRange(int(m_lines.size()), parser.GetStartRow(), parser.GetTrailingRows());
}

// Each number begins at the column it names. For length 12 the pieces are "1...", "5...." and
// "10...", giving "1...5....10...", with the 5 in column 5 and the 10 in column 10. A length below
// 5 leaves "1...". From 100000 on a number is wider than its five places and shifts what follows.
QString CVXFileLayoutPage::MakeRuler(int length)
{
    QString ruler = QStringLiteral("1...");
    for (int k = 5; k <= length; k += 5)
        ruler += QString::number(k).leftJustified(5, u'.');
    return ruler;
}

// Splits the lines in range again and hands them to the view. Run it after a change to delimiters,
// column starts or rows, since the model shows what the last Split left.
void CVXFileLayoutPage::Refresh()
{
    CVXToolListParser& parser = Parser();
    const auto [first, last] = Range();
    const Mode mode = GetMode();
    if (mode == FixedApertures || mode == FixedDrills) {
        parser.SetMaxFieldCount(0);
        for (int i = first; i < last; ++i)
            m_lines[size_t(i)].Split();
        m_columnLines.Show(&m_lines, first, last, CVXALALinesModel::Kind::Raw, 0, m_ruler);
        m_columnView->FitColumns();
        return;
    }
    // The rows in view stay in view.
    const int top = m_columnView->TopRow();
    // The count restarts at 1 and each Split reports its own number of fields to the parser. It
    // must therefore be read after the loop; the reset keeps an earlier, wider split from leaving
    // surplus columns.
    parser.SetMaxFieldCount(1);
    for (int i = first; i < last; ++i)
        m_lines[size_t(i)].Split();
    m_columnLines.Show(&m_lines, first, last, CVXALALinesModel::Kind::Fields, parser.GetMaxFieldCount());
    m_columnView->FitColumns();
    m_columnView->SetTopRow(top > 0 ? top : 0);
}

// Marks the position in the view only; the parser's column starts are not touched here.
void CVXFileLayoutPage::AddColumnStart(int pos)
{
    m_columnView->AddColumnStart(pos);
}

void CVXFileLayoutPage::RemoveColumnStart(int pos)
{
    m_columnView->RemoveColumnStart(pos);
}

// Schedules a repaint of cells and header without splitting the lines or changing the model.
void CVXFileLayoutPage::InvalidateColumnView()
{
    m_columnView->viewport()->update();
    m_columnView->horizontalHeader()->viewport()->update();
}

QString CVXFileLayoutPage::GetHeaderText() const
{
    QString text;
    const int before = std::min(Parser().GetStartRow() - 1, int(m_lines.size()));
    for (int i = 0; i < before; ++i)
        if (!m_lines[size_t(i)].GetLine().isEmpty())
            text += m_lines[size_t(i)].GetLine() + QStringLiteral("\r\n");
    return text;
}

// Answers -1 after a refusal, 0 for an aperture list and the results page's id for a drill list.
// Nothing is written to the parser before every check has passed.
int CVXFileLayoutPage::OnWizardNext()
{
    if (!UpdateData(true))
        return -1;
    // A scale of 0 makes every length 0, a negative one every length missing.
    if (!std::isfinite(m_scale) || m_scale <= 0) {
        vx::MessageBox(LoadAssistantStr(IDS_ALA_SCALE_NOT_POSITIVE), vx::MB_OK | vx::MB_ICONEXCLAMATION);
        if (auto* scale = qobject_cast<QLineEdit*>(GetDlgItem(IDC_SCALE))) {
            scale->setFocus(Qt::OtherFocusReason);
            scale->selectAll();
        }
        return -1;
    }
    CVXDlgFieldInfo* fields = FieldDialog();
    QString message;
    if (!fields->Validate(message)) {
        // A dialog may refuse without a message; the page then stays without showing a box.
        if (!message.isEmpty())
            vx::MessageBox(message, vx::MB_OK | vx::MB_ICONINFORMATION);
        return -1;
    }
    m_layout.scale = m_scale;
    m_layout.units = m_units;
    // The fields are stored before SetLayout, so that the layout handed over holds them together
    // with the scale and units set above.
    fields->StoreFields();
    Parser().SetLayout(m_layout);
    const Mode mode = GetMode();
    return mode == DelimitedApertures || mode == FixedApertures ? 0 : CVXTTAResultsPage::IDD;
}
