/*
 * Shows a report's raw lines above their converted fields, checks the conversion, and lets the
 * user save the result or memorize the converter. The lines are copied and split once when the
 * page is set up; each activation then collects the header lines and runs a check conversion whose
 * outcome goes into the note. Saving and finishing both go through ConvertAndSave(), which records
 * success in the sheet, and OnWizardFinish() decides by those flags. The two lists stay in step
 * through the parser's start row, with a guard in each direction against answering their own
 * changes.
 */
#include "vxai/vxttaresultspage.h"

#include "vxai/vxaistrings.h"
#include "vxai/vxalasheet.h"
#include "vxai/vxdlgalamemorize.h"
#include "vxaitext.h"

#include "vx/messagebox.h"
#include "vx/ui.h"
#include "vx/waitcursor.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <typeinfo>

CVXTTAResultsPage::CVXTTAResultsPage(CVXJob* job, CVXToolListParser* parser)
    : CVXALAPage(IDD, QStringLiteral("Tool Table Assistant -- Results"), parser), m_job(job)
{
    // The check conversion reads into lists that carry the job, as the conversion's own do.
    m_apertures.SetJob(job);
    m_drills.SetJob(job);
}

const vx::CommandMap* CVXTTAResultsPage::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXTTAResultsPage>(CVXALAPage::ThisCommandMap())
                                          .OnCommand(IDC_ALA_MEMORIZE, &CVXTTAResultsPage::OnMemorize)
                                          .OnCommand(IDC_ALA_SAVE, &CVXTTAResultsPage::OnSave)
                                          .Done();
    return &map;
}

void CVXTTAResultsPage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    for (const auto& [label, id, list] : {std::tuple{"Raw ASCII file:", IDC_RAW_LIST, &m_raw},
                                          std::tuple{"Converted Apertures:", IDC_CONVERTED_LIST, &m_converted}}) {
        layout->addWidget(new QLabel(QString::fromLatin1(label), this));
        *list = new CVXTTAListCtrl(this);
        // The id comes back in the scroll message, where OnMessage() uses it to see which list
        // moved.
        vx::SetControlId(*list, id);
        (*list)->SetFixedFont();
        // Equal stretch factors share the height evenly between the two lists; the note takes only
        // what it needs.
        layout->addWidget(*list, 1);
    }
    m_note = new QLabel(this);
    vx::SetControlId(m_note, IDC_CONVERSION_NOTE);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    // The models must be set before the connections below, because setModel() gives the view a new
    // selection model and a connection to the former one would be lost.
    m_raw->setModel(&m_rawLines);
    m_converted->setModel(&m_convertedLines);
    m_raw->horizontalHeader()->hide();
    connect(m_raw->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectInStep(true); });
    connect(m_converted->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectInStep(false); });
}

bool CVXTTAResultsPage::OnInitDialog()
{
    // The lists point into m_lines, so the copy has to be complete before they are filled.
    CopyLines();
    FillLists();
    return CVXALAPage::OnInitDialog();
}

void CVXTTAResultsPage::FillLists()
{
    CVXToolListParser& parser = Parser();
    const int n = int(m_lines.size());
    m_rawLines.Show(&m_lines, 0, n, CVXALALinesModel::Kind::Raw);
    m_raw->FitColumns();
    const auto [first, last] = PreviewRange(n, parser.GetStartRow(), parser.GetTrailingRows());
    // The maximum goes back to 1 before the lines are split and is read after the loop as the
    // number of columns.
    parser.SetMaxFieldCount(1);
    for (int i = first; i < last; ++i)
        m_lines[size_t(i)].Split();
    // Show() measures the fields, so all lines in the range must have been split by now.
    m_convertedLines.Show(&m_lines, first, last, CVXALALinesModel::Kind::Fields, parser.GetMaxFieldCount());
    m_converted->FitColumns();
}

bool CVXTTAResultsPage::OnSetActive()
{
    SetWizardButtons(vx::PSWIZB_BACK | vx::PSWIZB_FINISH);
    CVXALAPropertySheet& sheet = Sheet();
    sheet.ShowMemorizeButton(true);
    sheet.ShowSaveButton(true);
    m_headerLines.clear();
    const int before = std::min(Parser().GetStartRow() - 1, int(m_lines.size()));
    for (int i = 0; i < before; ++i)
        m_headerLines << m_lines[size_t(i)].GetLine();
    QString report, output;
    sheet.GetReportFile(report);
    sheet.GetDefaultOutFile(output);
    ConvertForCheck(report, output);
    return CVXALAPage::OnSetActive();
}

// Without a report the note just stays empty. If the output file does not exist yet, the report is
// only checked and no output name is passed. If it does exist, the report is converted to it and
// the result read back.
void CVXTTAResultsPage::ConvertForCheck(const QString& report, const QString& output)
{
    if (m_note)
        m_note->clear();
    if (!QFileInfo(report).isFile())
        return;
    CVXToolListParser& parser = Parser();
    try {
        if (!QFileInfo(output).isFile()) {
            ShowConversion(parser.CheckReportFile(report));
            return;
        }
        // The call requires both counters, but the check does not use them; ShowConversion() takes
        // its count from the parser.
        unsigned unknown = 0, tools = 0;
        const bool converted = parser.ConvertReportFile(report, output, unknown, tools);
        ShowConversion(converted);
        if (!converted || !QFileInfo(output).isFile())
            return;
        QFile file(output);
        if (!file.open(QIODevice::ReadOnly))
            return;
        CVXArchive ar(&file, CVXArchive::load, output);
        // Only list types 12 and 13 are read back, each into its own list; for others the
        // conversion itself is the whole check.
        if (parser.GetListType() == 12)
            m_apertures.SerializeNonInteractive(ar, m_job);
        else if (parser.GetListType() == 13)
            m_drills.SerializeNonInteractive(ar, m_job);
    } catch (const CVXException&) {
        // A check only: the outcome is not shown.
    } catch (const std::bad_cast&) {
    }
}

void CVXTTAResultsPage::ShowConversion(bool converted)
{
    if (!m_note)
        return;
    const CVXToolListParser& parser = Parser();
    // Starts from the engine's error text, which a successful conversion replaces with the tool
    // count and any notes on a new line.
    QString text = parser.GetConvertError();
    if (converted) {
        text = FormatAssistantStr(IDS_ALA_TOOLS_CONVERTED, int(parser.GetConversionCounts().tools));
        const QString notes = parser.GetConversionNotes();
        if (!notes.isEmpty())
            text += u'\n' + notes;
    }
    m_note->setText(text);
}

QString CVXTTAResultsPage::ConversionNote() const
{
    return m_note ? m_note->text() : QString();
}

int CVXTTAResultsPage::StartRow() const
{
    return std::max(Parser().GetStartRow(), 1);
}

// List rows count from 0, the start row from 1. With start row 4, raw row 3 is converted row 0 and
// raw row 1 gives -2, so callers must expect negative results. A start row below 1 counts as 1.
int CVXTTAResultsPage::ConvertedRowOf(int raw, int startRow)
{
    return raw - std::max(startRow, 1) + 1;
}

// The inverse of ConvertedRowOf(): with start row 4, converted row 0 is raw row 3.
int CVXTTAResultsPage::RawRowOf(int converted, int startRow)
{
    return converted + std::max(startRow, 1) - 1;
}

bool CVXTTAResultsPage::OnMessage(const vx::Message& message, intptr_t& result)
{
    // Until BuildControls() has run there are no lists to move.
    if (message.msg != WM_TTA_LIST_SCROLLED || !m_raw)
        return CVXALAPage::OnMessage(message, result);
    // The other list follows quietly, so that it reports no scroll of its own.
    const int start = Parser().GetStartRow();
    // While header lines are at the top of the raw list the row is negative, and the converted
    // list rests at its first row.
    if (message.wParam == uintptr_t(IDC_RAW_LIST))
        m_converted->SetTopRow(std::max(0, ConvertedRowOf(m_raw->TopRow(), start)));
    else if (message.wParam == uintptr_t(IDC_CONVERTED_LIST))
        m_raw->SetTopRow(RawRowOf(m_converted->TopRow(), start));
    result = 1;
    return true;
}

// Selecting in the other list raises its selectionChanged, which calls this method again in the
// opposite direction. m_syncing ends that second call at once.
void CVXTTAResultsPage::SelectInStep(bool fromRaw)
{
    if (m_syncing)
        return;
    CVXTTAListCtrl* from = fromRaw ? m_raw : m_converted;
    CVXTTAListCtrl* to = fromRaw ? m_converted : m_raw;
    const QModelIndexList rows = from->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const int start = Parser().GetStartRow();
    const int row = fromRaw ? ConvertedRowOf(rows.first().row(), start) : RawRowOf(rows.first().row(), start);
    m_syncing = true;
    QAbstractItemModel* model = to->model();
    // The row can be negative for a header line or lie past the end for a footer line.
    if (row >= 0 && row < model->rowCount()) {
        const QModelIndex index = model->index(row, 0);
        to->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Moves the current row along, so that the arrow keys go on from there, without touching
        // the selection just made.
        to->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        to->scrollTo(index);
    } else {
        // A header or footer line has no converted row.
        to->selectionModel()->clearSelection();
    }
    m_syncing = false;
}

int CVXTTAResultsPage::OnWizardBack()
{
    // Takes back the buttons OnSetActive() showed, as the sheet shares them with the other pages.
    CVXALAPropertySheet& sheet = Sheet();
    sheet.ShowMemorizeButton(false);
    sheet.ShowSaveButton(false);
    return 0;
}

// Puts the output extension in place of the report's. With ".apr", "job/tools.rep" becomes
// "job/tools.apr". A report that already ends in it gives "untitled.apr", so that the proposal
// does not name the report itself.
QString CVXTTAResultsPage::ProposeOutputName() const
{
    QString ext;
    Parser().GetOutputExtension(ext);
    QString report;
    Sheet().GetReportFile(report);
    const qsizetype slash = report.lastIndexOf(u'/');
    const qsizetype dot = report.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder: "a.b/tools" has no extension and gets one
    // appended.
    if (dot < 0 || dot < slash)
        return report + ext;
    // Extensions compare in any case; the path keeps its own.
    if (QStringView(report).mid(dot).compare(ext, Qt::CaseInsensitive) != 0)
        return report.left(dot) + ext;
    return QStringLiteral("untitled") + ext;
}

bool CVXTTAResultsPage::AskOutputFile()
{
    CVXALAPropertySheet& sheet = Sheet();
    const int type = Parser().GetListType();
    const uint32_t filter = type == 13 ? IDS_ALA_RCK_FILTER : type == 14 ? IDS_ALA_PRB_FILTER : IDS_ALA_APR_FILTER;
    QString ext, proposed;
    Parser().GetOutputExtension(ext);
    // The proposal comes from the sheet, so OnSave() must store it there before calling. After a
    // cancel it stays there.
    sheet.GetOutputFile(proposed);
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::Save;
    request.filters = vx::QtFileFilters(LoadAssistantStr(filter));
    // The extension carries its dot, while the dialog's default suffix goes without.
    request.defaultSuffix = ext.mid(1);
    request.mustExist = false;
    request.overwritePrompt = true;
    request.ProposePath(proposed);
    const vx::FileDialogResult chosen = vx::GetUi().FileDialog(request);
    if (!chosen.accepted || chosen.paths.isEmpty())
        return false;
    sheet.SetOutputFile(chosen.paths.first());
    return true;
}

bool CVXTTAResultsPage::ConvertAndSave(const QString& report, const QString& output)
{
    CVXToolListParser& parser = Parser();
    unsigned unknown = 0, tools = 0;
    // The engine says why a report cannot be read; a missing report is such a report.
    const bool converted = parser.ConvertReportFile(report, output, unknown, tools);
    ShowConversion(converted);
    // Success needs both the engine's word and a file on disk. Only then are the flags set that
    // let OnWizardFinish() end without asking.
    if (converted && QFileInfo(output).isFile()) {
        CVXALAPropertySheet& sheet = Sheet();
        sheet.SetOutputFile(output);
        sheet.SetConverted(true);
        sheet.SetSaved(true);
        sheet.SetToolCount(tools);
        sheet.SetUnknownShapeCount(unknown);
        return true;
    }
    QString text = FormatAssistantStr(IDS_ALA_ERROR_SAVING, output);
    if (!parser.GetConvertError().isEmpty())
        text += u'\n' + parser.GetConvertError();
    vx::MessageBox(text, vx::MB_OK | vx::MB_ICONEXCLAMATION);
    return false;
}

void CVXTTAResultsPage::OnSave()
{
    Sheet().SetOutputFile(ProposeOutputName());
    if (!AskOutputFile())
        return;
    QString report, output;
    Sheet().GetReportFile(report);
    Sheet().GetOutputFile(output);
    // Created after the file dialog has closed, and in force until the method returns.
    vx::WaitCursor wait;
    ConvertAndSave(report, output);
}

void CVXTTAResultsPage::OnMemorize()
{
    QString report;
    Sheet().GetReportFile(report);
    // Cuts at the last dot only: "job.v2.rep" gives "job.v2".
    const QString stem = QFileInfo(report).completeBaseName();
    CVXToolListParser& parser = Parser();
    // A converter of that name in another case is the one proposed.
    const QString proposed =
        QFileInfo(vxai::WithExtension(parser.FormatPath(stem), LoadAssistantStr(IDS_ALA_CNV_EXTENSION))).fileName();
    CVXDlgALAMemorize dialog(&parser, m_headerLines, proposed, this);
    // The sheet learns of the converter only if the dialog was accepted and also wrote it.
    if (dialog.DoModal() != vx::IDOK || !dialog.IsMemorized())
        return;
    CVXALAPropertySheet& sheet = Sheet();
    sheet.SetConverterFile(dialog.WrittenFile());
    sheet.SetMemorized(true);
}

// Asks once whether to save if that has not been done. After a No, a cancelled dialog or a failed
// save, it converts to the default output file instead. The wizard ends in every case.
bool CVXTTAResultsPage::OnWizardFinish()
{
    CVXALAPropertySheet& sheet = Sheet();
    if (sheet.IsConverted() && sheet.IsSaved())
        return true;
    if (vx::MessageBox(LoadAssistantStr(IDS_ALA_SAVE_NOW), vx::MB_YESNO | vx::MB_ICONEXCLAMATION) == vx::IDYES)
        OnSave();
    // Tested again because OnSave() returns nothing and may have been cancelled or have failed.
    if (sheet.IsConverted() && sheet.IsSaved())
        return true;
    QString report, output;
    sheet.GetReportFile(report);
    sheet.GetDefaultOutFile(output);
    // Without a default output file there is nothing to convert into; the wizard ends all the same.
    if (!output.isEmpty()) {
        vx::WaitCursor wait;
        // The result is not needed here, since ConvertAndSave() reports a failure to the user
        // itself.
        ConvertAndSave(report, output);
    }
    return true;
}
