/*
 * The page takes its title and version texts from the component table once, in its constructor,
 * and shows them through the data exchange; the component list is filled when the dialog is
 * initialised. Controls are created in BuildControls and found again by id, so the ids bound there
 * must match those used by the exchange and by GetDlgItem. The sheet holds its single page as a
 * member.
 */
#include "aboutsheet.h"

#include "foundation/stringcache.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QStyle>

namespace {
constexpr uint32_t IDS_COMPONENT_LINE = 20008; // "%s Version %s, Build %s"
}

// m_table is declared before the title and version members and is therefore initialised first;
// both of them read through it.
CAboutDlg::CAboutDlg(ComponentInfoTable* table)
    : CVXPropPage(IDD), m_table(table ? table : &ProgramComponents()),
      m_notice(QStringLiteral("This program is protected by copyright law and international treaties.")),
      m_productTitle(m_table->GetProductTitle()), m_versionLine(m_table->GetProductVersionLine())
{
    SetCaption(QStringLiteral("Version"));
}

void CAboutDlg::BuildControls()
{
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    // Id and grid row of each label. The icon in column 0 spans these three rows, and the list
    // follows in row 3.
    const std::pair<int, int> lines[] = {{IDC_TITLE, 0}, {IDC_VERSION, 1}, {IDC_NOTICE, 2}};
    for (const auto& [id, row] : lines) {
        auto* label = new QLabel(this);
        label->setWordWrap(true);
        BindControl(label, id);
        grid->addWidget(label, row, 1);
    }
    auto* list = new QListWidget(this);
    BindControl(list, IDC_COMPONENTS);
    grid->addWidget(list, 3, 0, 1, 2);
    // The texts take the width the list gives the sheet; the icon keeps its own.
    grid->setColumnStretch(1, 1);
}

void CAboutDlg::DoDataExchange(vx::DataExchange& dx)
{
    CVXPropPage::DoDataExchange(dx);
    vx::DDX_Text(dx, IDC_NOTICE, m_notice);
    vx::DDX_Text(dx, IDC_TITLE, m_productTitle);
    vx::DDX_Text(dx, IDC_VERSION, m_versionLine);
}

bool CAboutDlg::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    // Record 1 is the program itself, shown in the title and version lines.
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_COMPONENTS))) {
        const int count = m_table->GetComponentCount();
        // A count of 3 lists records 2 and 3; a count of 1 leaves the list empty.
        for (int n = 2; n <= count; ++n) {
            list->addItem(FormatStr(IDS_COMPONENT_LINE, m_table->GetComponentName(n), m_table->GetComponentVersion(n),
                                    m_table->GetComponentBuild(n)));
        }
        // The sheet opens wide enough for the longest line, with room for a scroll bar.
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth()
                              + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    return true;
}

QStringList CAboutDlg::ComponentLines() const
{
    QStringList lines;
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(IDC_COMPONENTS))) {
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
    }
    return lines;
}

CHelpAboutSheet::CHelpAboutSheet(const QString& caption, QWidget* parent, int firstPage, ComponentInfoTable* table)
    : CVXPropSheet(caption, parent, firstPage), m_page(table)
{
    AddPage(&m_page);
}

CHelpAboutSheet::~CHelpAboutSheet()
{
    // The page is a member, destroyed before the base sheet's destructor runs, so it is taken out
    // of the sheet while it still exists.
    RemovePage(&m_page);
}
