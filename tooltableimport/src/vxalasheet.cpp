/*
 * Holds what the wizard's pages share: the file paths, the parser and the report's lines. DoModal
 * loads the report through OnInitDialog before the base class runs the dialog, and pages then take
 * copies of the lines with CopyLines. The Memorize and SAVE buttons start hidden, and a command
 * the sheet does not handle goes on to the active page. The entry point reads the outcome from the
 * sheet once DoModal has returned.
 */
#include "vxai/vxalasheet.h"

#include "vxai/vxaistrings.h"
#include "vxaitext.h"

#include "vxdb/vxjob.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <typeinfo>

CVXALAPropertySheet::CVXALAPropertySheet(CVXJob* job, CVXToolListParser* parser, const QString& caption,
                                         QWidget* parent, int firstPage)
    : vx::PropertySheet(caption, parent, firstPage), m_job(job), m_parser(parser)
{
}

CVXALAPropertySheet::~CVXALAPropertySheet() = default;

namespace {
// An empty path leaves the member as it is.
void SetIfGiven(QString& member, const QString& path)
{
    if (!path.isEmpty())
        member = path;
}
} // namespace

void CVXALAPropertySheet::SetReportFile(const QString& path)
{
    SetIfGiven(m_reportFile, path);
}

void CVXALAPropertySheet::SetDefaultOutFile(const QString& path)
{
    SetIfGiven(m_defaultOutputFile, path);
}

void CVXALAPropertySheet::SetOutputFile(const QString& path)
{
    SetIfGiven(m_outputFile, path);
}

void CVXALAPropertySheet::SetConverterFile(const QString& path)
{
    SetIfGiven(m_converterFile, path);
}

namespace {
void Show(QPushButton* button, bool show)
{
    // The buttons are made in OnInitDialog; a call that finds none does nothing.
    if (!button)
        return;
    button->setVisible(show);
    button->setEnabled(show);
}
} // namespace

void CVXALAPropertySheet::ShowMemorizeButton(bool show)
{
    Show(m_memorizeButton, show);
}

void CVXALAPropertySheet::ShowSaveButton(bool show)
{
    Show(m_saveButton, show);
}

bool CVXALAPropertySheet::CopyLines(std::vector<CVXALAListNode>& out) const
{
    out = m_lines;
    return out.size() == m_lines.size();
}

bool CVXALAPropertySheet::OnInitDialog()
{
    // DoModal calls this method directly, and a second run would append the report's lines again
    // and add both buttons twice.
    if (m_initialised)
        return true;
    m_initialised = true;
    // A path that is missing or names no regular file leaves the list empty without a warning.
    if (QFileInfo(m_reportFile).isFile()) {
        QFile file(m_reportFile);
        bool failed = !file.open(QIODevice::ReadOnly);
        if (!failed) {
            const QByteArray bytes = file.readAll();
            failed = file.error() != QFileDevice::NoError;
            // The lines read before an error stay.
            for (const QString& line : vxai::SplitLatin1Lines(bytes))
                m_lines.emplace_back(line, m_parser);
        }
        if (failed) {
            // Without a job there is nothing to warn through, so the failure leaves as
            // std::bad_cast, which the interactive entry point catches and reports.
            if (!m_job)
                throw std::bad_cast();
            m_job->Warn(FormatAssistantStr(IDS_ALA_ERROR_READING, m_reportFile), nullptr, 2, 0);
        }
    }
    // Both buttons sit left of the standard ones, Memorize first; the Results page shows them.
    // Room for the report's lines and the field numbers under them.
    resize(820, 660);
    m_memorizeButton = AddButton(IDC_ALA_MEMORIZE, QStringLiteral("Memorize"), 0);
    m_saveButton = AddButton(IDC_ALA_SAVE, QStringLiteral("SAVE"), 1);
    ShowMemorizeButton(false);
    ShowSaveButton(false);
    return true;
}

int CVXALAPropertySheet::DoModal()
{
    OnInitDialog();
    return vx::PropertySheet::DoModal();
}

bool CVXALAPropertySheet::OnCmdMsg(uint32_t id, int code, vx::CmdUI* ui, vx::HandlerProbe* probe)
{
    // The base class has the first say; only a command it declines is offered to the page on show.
    if (vx::PropertySheet::OnCmdMsg(id, code, ui, probe))
        return true;
    vx::PropertyPage* page = GetActivePage();
    return page && page->OnCmdMsg(id, code, ui, probe);
}
