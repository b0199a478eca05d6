/*
 * Asks for a converter file name and keywords and has the parser save the format under them. The
 * header lines in the read-only box are there to copy keywords from. Text passes between the
 * controls and m_formatName and m_keywords in UpdateData, by way of DoDataExchange. OnOK reads and
 * checks both before Memorize hands them to the parser. The dialog then closes with OK even when
 * nothing was saved, so m_memorized and m_written hold the outcome.
 */
#include "vxai/vxdlgalamemorize.h"

#include "vxai/vxaistrings.h"
#include "vxai/vxtoollistparser.h"
#include "vxdlgbuttons.h"

#include "vx/messagebox.h"
#include "vx/ui.h"
#include "vxdb/vxarchive.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CVXDlgALAMemorize::CVXDlgALAMemorize(CVXToolListParser* parser, const QStringList& headerLines,
                                     const QString& formatName, QWidget* parent)
    : vx::Dialog(IDD, parent), m_formatName(formatName), m_parser(parser)
{
    setWindowTitle(QStringLiteral("Memorize Tool Table Format"));
    for (const QString& line : headerLines)
        m_headerText += line + QStringLiteral("\r\n");
}

const vx::CommandMap* CVXDlgALAMemorize::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXDlgALAMemorize>(vx::Dialog::ThisCommandMap())
                                          .OnCommand(IDC_BROWSE, &CVXDlgALAMemorize::OnBrowse)
                                          .Done();
    return &map;
}

void CVXDlgALAMemorize::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Format Name:"), this), 0, 0);
    auto* name = new QLineEdit(this);
    BindControl(name, IDC_FORMAT_NAME);
    grid->addWidget(name, 0, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    // A push button in a Qt dialog is auto-default and takes over Enter while it has the focus;
    // switched off, OK stays the default button.
    browse->setAutoDefault(false);
    BindControl(browse, IDC_BROWSE);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Keywords:"), this), 1, 0);
    auto* keywords = new QLineEdit(this);
    BindControl(keywords, IDC_KEYWORDS);
    grid->addWidget(keywords, 1, 1, 1, 2);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("File Header (Paste in keywords from here):"), this));
    auto* header = new QPlainTextEdit(this);
    header->setReadOnly(true);
    header->setLineWrapMode(QPlainTextEdit::NoWrap);
    header->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    header->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vx::SetControlId(header, IDC_HEADER_TEXT);
    layout->addWidget(header, 1);
    vxai::AddOkCancel(*this, layout);
    resize(520, 360);
}

// The header text goes one way, into the control, and only on loading. It is joined with CR LF in
// the constructor and shown with plain LF; the replacement works on a copy, so m_headerText keeps
// its line ends.
void CVXDlgALAMemorize::DoDataExchange(vx::DataExchange& dx)
{
    vx::DDX_Text(dx, IDC_FORMAT_NAME, m_formatName);
    vx::DDX_Text(dx, IDC_KEYWORDS, m_keywords);
    if (!dx.SaveAndValidate())
        SetDlgItemText(IDC_HEADER_TEXT, QString(m_headerText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Leaves the argument untouched when it returns false, which happens only for an empty name.
bool CVXDlgALAMemorize::GetFormatName(QString& name) const
{
    if (m_formatName.isEmpty())
        return false;
    name = m_formatName;
    return true;
}

void CVXDlgALAMemorize::OnBrowse()
{
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::Open;
    request.filters = vx::QtFileFilters(LoadAssistantStr(IDS_ALA_CNV_FILTER));
    request.mustExist = true;
    const vx::FileDialogResult chosen = vx::GetUi().FileDialog(request);
    if (!chosen.accepted || chosen.paths.isEmpty())
        return;
    // Reads the controls first: the UpdateData(false) below rewrites both edits, and keywords
    // typed so far would otherwise be replaced by the old m_keywords.
    UpdateData(true);
    // A converter file's name is kept as it is spelt; any other gets the converter extension.
    const QFileInfo file(chosen.paths.first());
    // "Rack.CNV" stays as it is. "tools.v2.txt" loses only its last suffix and becomes "tools.v2"
    // plus the converter extension.
    m_formatName = file.suffix().compare(QLatin1String("cnv"), Qt::CaseInsensitive) == 0
                       ? file.fileName()
                       : file.completeBaseName() + LoadAssistantStr(IDS_ALA_CNV_EXTENSION);
    UpdateData(false);
}

void CVXDlgALAMemorize::OnOK()
{
    if (!UpdateData(true))
        return;
    // Shows the message, then puts the focus on the offending edit with its text selected. The
    // caller returns right after, so the dialog stays open.
    const auto refuse = [this](uint32_t text, int id) {
        vx::MessageBox(LoadAssistantStr(text), vx::MB_OK | vx::MB_ICONEXCLAMATION);
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
    };
    // Only the test is trimmed: a name of blanks is refused, but blanks around a real name are
    // kept.
    if (m_formatName.trimmed().isEmpty())
        return refuse(IDS_ALA_NO_FORMAT_NAME, IDC_FORMAT_NAME);
    // The memorised-format entry holds both between double quotes, one entry a line.
    const auto breaksEntry = [](const QString& s) {
        return s.contains(u'"') || s.contains(u'\r') || s.contains(u'\n');
    };
    if (breaksEntry(m_formatName))
        return refuse(IDS_ALA_BAD_ENTRY_TEXT, IDC_FORMAT_NAME);
    if (breaksEntry(m_keywords))
        return refuse(IDS_ALA_BAD_ENTRY_TEXT, IDC_KEYWORDS);
    m_memorized = Memorize();
    EndDialog(vx::IDOK);
}

bool CVXDlgALAMemorize::Memorize()
{
    // A '#' opens a comment in a converter file, so the writer leaves it out.
    QString delimiters;
    // A warning only: with the delimiters ",#" the user is told about the '#' and saving goes on.
    if (m_parser->GetDelimiters(delimiters) && delimiters.contains(u'#'))
        vx::MessageBox(LoadAssistantStr(IDS_ALA_HASH_NOT_STORED), vx::MB_OK | vx::MB_ICONEXCLAMATION);
    if (!m_parser->ConfirmFormatFile())
        return false;
    // The parser gets a copy, so m_formatName stays as entered. The copy reaches m_written only
    // after a successful save; a false result or an exception leaves m_written as it was.
    QString name = m_formatName;
    try {
        if (!m_parser->SaveMemorizedFormat(QString(), m_keywords, name))
            return false;
    } catch (const CVXException& e) {
        vx::MessageBox(e.message(), vx::MB_OK | vx::MB_ICONEXCLAMATION);
        return false;
    }
    m_written = name;
    return true;
}
