/*
 * Saves chosen toolbars to a layout file or loads them from one, with one dialog for both
 * directions. When saving, OnInitDialog lists the manager's toolbars; when loading, the list stays
 * empty until a file is named and ListToolbarFile reads its titles. OnOK checks the name and the
 * ticks and then calls SaveToolbarFile or LoadToolbarFile. m_fileName, the ticks in the list and
 * m_manager are the state these steps share.
 */
#include "loadtoolbarsdlg.h"

#include "dialogparts.h"
#include "filefilter.h"
#include "savefile.h"
#include "toolbarfile.h"
#include "toolbarmgr.h"

#include "foundation/stringcache.h"
#include "vx/frame.h"
#include "vx/messagebox.h"
#include "vx/toolbar.h"
#include "vx/ui.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr uint32_t IDS_SAVE_TOOLBARS = 20159;
constexpr uint32_t IDS_LOAD_TOOLBARS = 20160;
constexpr uint32_t IDS_INVALID_PATH = 20161;
constexpr uint32_t IDS_NO_TOOLBARS_SELECTED = 20162;
constexpr uint32_t IDS_BAD_BUTTON = 20167;
constexpr uint32_t IDS_OVERWRITE_TOOLBARS = 20171;
constexpr uint32_t IDS_TOOLBAR_NOT_MADE = 20176;
constexpr uint32_t IDS_CANNOT_SAVE = 20322;
constexpr uint32_t IDS_ALL_FILES_FILTER = 20004;

void Tell(const QString& text)
{
    MessageBoxText(text, vx::MB_OK | vx::MB_ICONEXCLAMATION);
}

QString CannotOpenText(const QString& path)
{
    return QStringLiteral("Can not open File: ") + path + u'!';
}

} // namespace

const vx::CommandMap* CVXDlgLoadToolbars::ThisCommandMap()
{
    // Starting from the base class's map keeps the commands CVXDlg handles itself.
    static const vx::CommandMap map = vx::CommandMapOf<CVXDlgLoadToolbars>(CVXDlg::ThisCommandMap())
                                          .OnCommand(IDC_BROWSE, &CVXDlgLoadToolbars::OnBrowse)
                                          .Done();
    return &map;
}

CVXDlgLoadToolbars::CVXDlgLoadToolbars(int mode, QWidget* parent) : CVXDlg(IDD, parent), m_mode(mode) {}

void CVXDlgLoadToolbars::BuildControls()
{
    auto* layout = new QGridLayout(this);
    auto* edit = new QLineEdit(this);
    edit->setMaxLength(kMaxFileName);
    BindControl(edit, IDC_FILENAME);
    auto* editLabel = new QLabel(QStringLiteral("Toolbar File Name:"), this);
    editLabel->setBuddy(edit);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    // Keeps the browse button from becoming the default one, so Enter stays with OK.
    browse->setAutoDefault(false);
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("......")) + 12);
    BindControl(browse, IDC_BROWSE);
    layout->addWidget(editLabel, 0, 0, 1, 2);
    layout->addWidget(edit, 1, 0);
    layout->addWidget(browse, 1, 1);
    auto* list = new QListWidget(this);
    // This id is what List() looks the control up by.
    vx::SetControlId(list, IDC_LIST);
    auto* listLabel = new QLabel(QStringLiteral("Select Toolbar(s) :"), this);
    listLabel->setBuddy(list);
    layout->addWidget(listLabel, 2, 0, 1, 2);
    layout->addWidget(list, 3, 0, 1, 2);
    layout->addLayout(OkCancelRow(*this), 4, 0, 1, 2);
    setMinimumWidth(360);
}

bool CVXDlgLoadToolbars::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    setWindowTitle(LoadStr(m_mode == kLoad ? IDS_LOAD_TOOLBARS : IDS_SAVE_TOOLBARS));
    // Needs m_manager to be set before the dialog is initialised; without it the list stays empty.
    if (m_mode == kSave && m_manager) {
        QListWidget* list = List();
        for (vx::ToolBar* bar : m_manager->ToolBars()) {
            auto* item = new QListWidgetItem(bar->windowTitle(), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            // SaveToolbarFile finds the toolbar again by this id, not by the title shown. Rows
            // read from a file carry no such id.
            item->setData(Qt::UserRole, bar->GetDlgCtrlID());
        }
    }
    return true;
}

void CVXDlgLoadToolbars::DoDataExchange(vx::DataExchange& dx)
{
    CVXDlg::DoDataExchange(dx);
    // OnOK's UpdateData(true) brings the edited name into m_fileName through this line.
    vx::DDX_Text(dx, IDC_FILENAME, m_fileName);
}

QListWidget* CVXDlgLoadToolbars::List() const
{
    return qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
}

// Adds ticks and removes none; titles that are not in the list are ignored.
void CVXDlgLoadToolbars::Tick(const QStringList& titles)
{
    QListWidget* list = List();
    for (int row = 0; list && row < list->count(); ++row) {
        if (titles.contains(list->item(row)->text()))
            list->item(row)->setCheckState(Qt::Checked);
    }
}

QStringList CVXDlgLoadToolbars::TickedTitles() const
{
    QStringList titles;
    QListWidget* list = List();
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->checkState() == Qt::Checked)
            titles << list->item(row)->text();
    }
    return titles;
}

void CVXDlgLoadToolbars::OnBrowse()
{
    const QString path = AskFileName(m_mode == kSave ? vx::FileDialogRequest::Save : vx::FileDialogRequest::Open,
                                     IDS_ALL_FILES_FILTER, m_manager ? m_manager->GetTbarPath() : QString());
    // After Cancel the name and the list stay as they were.
    if (path.isEmpty())
        return;
    m_fileName = path;
    if (m_manager)
        m_manager->SetTbarPath(QFileInfo(m_fileName).absolutePath());
    // The field must show the new name too, because OnOK reads it back over m_fileName.
    SetDlgItemText(IDC_FILENAME, m_fileName);
    if (m_mode == kLoad)
        ListToolbarFile();
}

// Loading can take two presses of OK: with an empty list the first reads the titles from the file
// and leaves the dialog open, the second loads what was ticked. After Browse the titles are
// already listed and one press is enough.
void CVXDlgLoadToolbars::OnOK()
{
    if (!UpdateData(true))
        return;
    if (m_fileName.isEmpty()) {
        Tell(LoadStr(IDS_INVALID_PATH));
        return;
    }
    QListWidget* list = List();
    // An empty list means there is nothing to save, or a file whose titles have not been read yet.
    if (list->count() == 0) {
        if (m_mode == kSave)
            Tell(LoadStr(IDS_NO_TOOLBARS_SELECTED));
        else
            ListToolbarFile(); // the user ticks the toolbars now
        return;
    }
    const QStringList ticked = TickedTitles();
    if (ticked.isEmpty()) {
        Tell(LoadStr(IDS_NO_TOOLBARS_SELECTED));
        return;
    }
    if (m_mode == kSave) {
        SaveToolbarFile();
        EndDialog(vx::IDOK);
        return;
    }
    // One question covers all the ticked toolbars. With "A" present and "B" new it is asked once,
    // and any answer but Yes loads neither.
    const bool overwrites = m_manager && std::any_of(ticked.begin(), ticked.end(), [this](const QString& title) {
                                return m_manager->ToolBarNameExists(title);
                            });
    if (!overwrites || MessageBoxText(LoadStr(IDS_OVERWRITE_TOOLBARS), vx::MB_YESNO | vx::MB_ICONQUESTION) == vx::IDYES)
        LoadToolbarFile();
    EndDialog(vx::IDOK);
}

bool CVXDlgLoadToolbars::SaveToolbarFile()
{
    QList<ToolbarLayout> toolbars;
    QListWidget* list = List();
    // Runs from the bottom up, so ticked rows A, B, C are written as C, B, A.
    for (int row = list->count() - 1; row >= 0; --row) {
        const QListWidgetItem* item = list->item(row);
        if (item->checkState() != Qt::Checked || !m_manager)
            continue;
        // The buttons come from the live toolbar; a row whose toolbar can no longer be found is
        // left out.
        if (const vx::ToolBar* bar = vx::GetToolBar(m_manager->Frame(), item->data(Qt::UserRole).toUInt()))
            toolbars.append(ToolbarLayout{bar->windowTitle(), bar->ButtonIds()});
    }
    const QByteArray text = WriteToolbarLayoutFile(toolbars);
    // A file that exists stays as it was until the new one is whole.
    if (!WriteFileAtomically(m_fileName, text)) {
        Tell(LoadStr(IDS_CANNOT_SAVE));
        return false;
    }
    return true;
}

bool CVXDlgLoadToolbars::ListToolbarFile()
{
    QListWidget* list = List();
    // Cleared before the file is opened, so after a failure the list is empty and the next OK
    // tries to read the file again.
    list->clear();
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Tell(CannotOpenText(m_fileName));
        return false;
    }
    for (const QString& title : ListedTitles(ParseToolbarLayoutFile(file.readAll()))) {
        auto* item = new QListWidgetItem(title, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return true;
}

// Reads the file anew and matches its blocks to the ticked rows by title. Toolbars are replaced or
// created one at a time, and one given up does not stop those after it.
bool CVXDlgLoadToolbars::LoadToolbarFile()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Tell(CannotOpenText(m_fileName));
        return false;
    }
    if (!m_manager)
        return false;
    const QStringList ticked = TickedTitles();
    for (const ToolbarFileBlock& block : ParseToolbarLayoutFile(file.readAll())) {
        if (block.title.isEmpty() || !ticked.contains(block.title))
            continue;
        vx::ToolBar* bar = m_manager->FindToolBarByName(block.title);
        // A toolbar that was there keeps its buttons until its new ones are in.
        const bool existed = bar != nullptr;
        // Has to be taken before RemoveAllButtons, as it is what a refused load puts back.
        const QList<uint32_t> before = existed ? bar->ButtonIds() : QList<uint32_t>();
        if (existed) {
            bar->RemoveAllButtons();
            bar->show();
        } else {
            bar = m_manager->CreateUserToolBar(block.title);
            // Without a toolbar the user is told and the next block is tried.
            if (!bar) {
                Tell(LoadStr(IDS_TOOLBAR_NOT_MADE));
                continue;
            }
        }
        for (const ToolbarFileButton& button : block.buttons) {
            const std::optional<ToolbarButtonRecord> record = ReadButtonRecord(button);
            // The test for a negative id comes before the cast, which would turn -1 into
            // 4294967295.
            if (record && record->id >= 0 && m_manager->IsToolBarCommand(uint32_t(record->id))) {
                // A separator goes in as id 0, yet the id in its record must pass the same check
                // as a button's.
                bar->InsertButton(-1, record->separator ? 0 : uint32_t(record->id));
                continue;
            }
            // Yes skips just this button: of 5, a bad one and 7, the toolbar gets 5 and 7. Any
            // other answer gives up the whole toolbar.
            if (MessageBoxText(FormatStr(IDS_BAD_BUTTON, block.title, QString()), vx::MB_YESNO | vx::MB_ICONQUESTION)
                == vx::IDYES)
                continue;
            // An existing toolbar gets its former buttons back; one created for this block is
            // removed again.
            if (existed)
                bar->SetButtons(before);
            else
                m_manager->DestroyToolBar(bar);
            // Leaves the buttons of this block only; the outer loop goes on with the next toolbar.
            break;
        }
    }
    // True says that the file was read, not that each ticked toolbar was loaded.
    return true;
}
