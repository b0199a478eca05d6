/*
 * Edits the parser's delimiters in place: four check boxes for common characters, two for
 * transitions between letters and digits, and a small dialog for the rest. InitFromEngine loads
 * the controls from the parser; after that each handler changes the parser first and then
 * refreshes the page. m_other holds the delimiters that have no box of their own, so that boxes
 * and dialog never add or remove each other's characters. There is no OK step here: a change
 * counts at once.
 */
#include "vxai/vxdlgdelimiters.h"

#include "vxai/vxaistrings.h"
#include "vxai/vxfilelayoutpage.h"
#include "vxai/vxtoollistparser.h"
#include "vxdlgbuttons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Ties a check box to its caption and delimiter. Building, loading and handling the boxes, and
// filtering the other delimiters, all run over this one table.
struct CharacterBox {
    int id;
    const char* text;
    char16_t character;
};
const CharacterBox kCharacterBoxes[] = {
    {CVXDlgDelimiters::IDC_TAB, "Tab", u'\t'},
    {CVXDlgDelimiters::IDC_SPACE, "Space", u' '},
    {CVXDlgDelimiters::IDC_COMMA, "Comma", u','},
    {CVXDlgDelimiters::IDC_SEMICOLON, "Semicolon", u';'},
};

// The characters of the four boxes do not count as other delimiters.
QString WithoutBoxCharacters(QString text)
{
    for (const CharacterBox& box : kCharacterBoxes)
        text.remove(QChar(box.character));
    return text;
}

} // namespace

CVXDlgDelimiters::CVXDlgDelimiters(CVXToolListParser* parser, CVXFileLayoutPage* page)
    : CVXChildDlg(IDD), m_parser(parser), m_page(page)
{
}

const vx::CommandMap* CVXDlgDelimiters::ThisCommandMap()
{
    // The ranges rely on the id order: the four character boxes must lie from IDC_TAB to
    // IDC_SEMICOLON, and the two transition boxes from IDC_CHAR_TO_DIGIT to IDC_DIGIT_TO_CHAR.
    static const vx::CommandMap map = vx::CommandMapOf<CVXDlgDelimiters>(CVXChildDlg::ThisCommandMap())
                                          .OnCommandRange(IDC_TAB, IDC_SEMICOLON, &CVXDlgDelimiters::OnCharacterBox)
                                          .OnCommandRange(IDC_CHAR_TO_DIGIT, IDC_DIGIT_TO_CHAR,
                                                          &CVXDlgDelimiters::OnTransitionBox)
                                          .OnCommand(IDC_OTHER, &CVXDlgDelimiters::OnOther)
                                          .Done();
    return &map;
}

void CVXDlgDelimiters::BuildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Counts cells, two to a grid row. The four boxes fill grid rows 0 and 1 and leave it at 4;
    // the transition boxes each span a row, at 4 / 2 = 2 and 6 / 2 = 3, and the button row lands
    // at 8 / 2 = 4.
    int row = 0;
    for (const CharacterBox& box : kCharacterBoxes) {
        auto* check = new QCheckBox(QString::fromLatin1(box.text), this);
        BindControl(check, box.id);
        grid->addWidget(check, row / 2, row % 2);
        ++row;
    }
    for (const auto& [id, text] : {std::pair{IDC_CHAR_TO_DIGIT, "Transition from Character to Digit"},
                                   std::pair{IDC_DIGIT_TO_CHAR, "Transition from Digit to Character"}}) {
        auto* check = new QCheckBox(QString::fromLatin1(text), this);
        BindControl(check, id);
        grid->addWidget(check, row / 2 + (row % 2), 0, 1, 2);
        row += 2;
    }
    auto* other = new QHBoxLayout;
    auto* button = new QPushButton(QStringLiteral("Other:"), this);
    button->setAutoDefault(false);
    BindControl(button, IDC_OTHER);
    other->addWidget(button);
    auto* shown = new QLabel(QStringLiteral("Other Delimiters"), this);
    // Delimiters may include '<' or '>', which a label with automatic format detection could take
    // for rich text.
    shown->setTextFormat(Qt::PlainText);
    vx::SetControlId(shown, IDC_OTHER_TEXT);
    other->addWidget(shown, 1);
    grid->addLayout(other, row / 2, 0, 1, 2);
}

bool CVXDlgDelimiters::OnInitDialog()
{
    // Replaces the caption the label was built with.
    SetDlgItemText(IDC_OTHER_TEXT, m_other);
    return CVXChildDlg::OnInitDialog();
}

void CVXDlgDelimiters::InitFromEngine()
{
    QString delimiters;
    m_parser->GetDelimiters(delimiters);
    for (const CharacterBox& box : kCharacterBoxes)
        CheckDlgButton(box.id, delimiters.contains(QChar(box.character)) ? 1 : 0);
    CheckDlgButton(IDC_DIGIT_TO_CHAR, m_parser->SplitsDigitToChar() ? 1 : 0);
    CheckDlgButton(IDC_CHAR_TO_DIGIT, m_parser->SplitsCharToDigit() ? 1 : 0);
    // With the delimiters ",|" the Comma box is checked and m_other becomes "|".
    m_other = WithoutBoxCharacters(delimiters);
    SetDlgItemText(IDC_OTHER_TEXT, m_other);
}

void CVXDlgDelimiters::OnCharacterBox(int id)
{
    for (const CharacterBox& box : kCharacterBoxes) {
        if (box.id != id)
            continue;
        if (IsDlgButtonChecked(id))
            m_parser->AddDelimiter(QChar(box.character));
        else
            m_parser->RemoveDelimiter(QChar(box.character));
    }
    m_page->Refresh();
}

void CVXDlgDelimiters::OnTransitionBox(int id)
{
    // The parser's two accessors return references, so the assignments below set its flags
    // directly.
    const bool on = IsDlgButtonChecked(id) != 0;
    if (id == IDC_CHAR_TO_DIGIT)
        m_parser->SplitsCharToDigit() = on;
    else
        m_parser->SplitsDigitToChar() = on;
    m_page->Refresh();
}

void CVXDlgDelimiters::OnOther()
{
    CVXOtherDelimitersDlg dialog(m_other, this);
    // On Cancel neither the parser nor m_other has been touched.
    if (dialog.DoModal() != vx::IDOK)
        return;
    // The old set goes out before the new one comes in, so a character in both survives. From "|/"
    // to "/;", both old characters are removed and '/' is added again; ';' is filtered out and
    // follows its box alone.
    for (QChar c : std::as_const(m_other))
        m_parser->RemoveDelimiter(c);
    // Shown as typed; the characters of the boxes stay the boxes' business.
    SetDlgItemText(IDC_OTHER_TEXT, dialog.m_text);
    m_other = WithoutBoxCharacters(dialog.m_text);
    for (QChar c : std::as_const(m_other))
        m_parser->AddDelimiter(c);
    m_page->Refresh();
}

// ---- CVXOtherDelimitersDlg --------------------------------------------------------------------

CVXOtherDelimitersDlg::CVXOtherDelimitersDlg(const QString& text, QWidget* parent)
    : vx::Dialog(IDD, parent), m_text(text)
{
    setWindowTitle(QStringLiteral("Additional Delimiters"));
}

void CVXOtherDelimitersDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Insert Delimers:"), this));
    auto* edit = new QLineEdit(this);
    BindControl(edit, IDC_DELIMITERS);
    row->addWidget(edit, 1);
    layout->addLayout(row);
    vxai::AddOkCancel(*this, layout);
}

void CVXOtherDelimitersDlg::DoDataExchange(vx::DataExchange& dx)
{
    // Works on a copy so that a refused character leaves m_text at its last accepted value. When
    // loading, the copy just shows m_text and the check is skipped.
    QString text = m_text;
    if (!vx::DDX_Text(dx, IDC_DELIMITERS, text) || !dx.SaveAndValidate()) {
        m_text = text;
        return;
    }
    // Reports are 8-bit text: a character beyond Latin-1 never occurs in one.
    for (QChar c : std::as_const(text)) {
        // 'é' (U+00E9) passes; '€' (U+20AC) fails the exchange, and the message names it.
        if (c.unicode() > 0xFF) {
            dx.Fail(FormatAssistantStr(IDS_ALA_DELIMITER_NOT_8BIT, QString(c)));
            return;
        }
    }
    m_text = text;
}
