/*
 * Lets the user browse commands, bind and remove keys, and load or save whole shortcut sets. The
 * page edits a CVXShortcutTable in memory; an edit marks the page modified and refreshes the
 * assigned list. Leaving or destroying a modified page saves the table and installs it in the main
 * frame. A new key comes from CVXKeyAssignDlg, whose CVXKeyEdit passes on what is pressed through
 * onKey. Both lists keep their link to the data in Qt::UserRole: a command id in one, a record
 * index in the other.
 */
#include "shortcutpage.h"

#include "dialogparts.h"
#include "filefilter.h"

#include "foundation/stringcache.h"
#include "vx/messagebox.h"
#include "vx/ui.h"
#include "vxdb/vxobject.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t IDS_SELECT_COMMAND_FIRST = 20312;
constexpr uint32_t IDS_SELECT_SHORTCUT_FIRST = 20526;
constexpr uint32_t IDS_FORGET_SHORTCUTS = 20395;
constexpr uint32_t IDS_ALL_FILES_FILTER = 20004;

} // namespace

CVXKeyEdit::CVXKeyEdit(QWidget* parent) : QKeySequenceEdit(parent) {}

// Stands in for the base class's handling, which would collect several keys into one sequence;
// here a new key replaces the last one. The event is accepted first, so even a modifier pressed
// alone does not travel up to the dialog.
void CVXKeyEdit::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const vx::Accel key = vx::AccelOf(*event);
    if (key.key == 0)
        return; // a modifier alone
    // Set before onKey runs, so Key() already returns the new key inside the callback. The key
    // sequence set next is just what the field displays.
    m_key = key;
    setKeySequence(QKeySequence(event->keyCombination()));
    if (onKey)
        onKey(m_key);
}

// The base class uses the release to finish a sequence, which has no place in an edit that takes
// single keys.
void CVXKeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
}

// Both tables are kept by reference and must outlive the dialog; OnCreateShortcut sees to that by
// running it modally.
CVXKeyAssignDlg::CVXKeyAssignDlg(const CVXCommandList& commands, const CVXShortcutTable& table, uint32_t command,
                                 QWidget* parent)
    : CVXDlg(0, parent), m_commands(commands), m_table(table), m_command(command)
{
}

void CVXKeyAssignDlg::BuildControls()
{
    auto* layout = new QGridLayout(this);
    auto* commandLabel = new QLabel(this);
    vx::SetControlId(commandLabel, IDC_COMMAND);
    layout->addWidget(new QLabel(QStringLiteral("Command:"), this), 0, 0);
    layout->addWidget(commandLabel, 0, 1);
    auto* edit = new CVXKeyEdit(this);
    vx::SetControlId(edit, IDC_KEY);
    // The edit is a child of the dialog, so capturing this is valid for as long as keys can
    // arrive.
    edit->onKey = [this](const vx::Accel& key) { ShowKey(key); };
    auto* keyLabel = new QLabel(QStringLiteral("&Press new shortcut key:"), this);
    keyLabel->setBuddy(edit);
    layout->addWidget(keyLabel, 1, 0);
    layout->addWidget(edit, 1, 1);
    auto* current = new QLabel(this);
    vx::SetControlId(current, IDC_CURRENT);
    layout->addWidget(new QLabel(QStringLiteral("Currently assigned to:"), this), 2, 0);
    layout->addWidget(current, 2, 1);
    layout->addLayout(OkCancelRow(*this), 3, 0, 1, 2);
}

// OK starts disabled because no key has been taken; ShowKey enables it. A command that is not in
// the list leaves its label empty.
bool CVXKeyAssignDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    setWindowTitle(QStringLiteral("Create Shortcut"));
    const CommandEntry* entry = m_commands.Find(m_command);
    SetDlgItemText(IDC_COMMAND, entry ? CVXShortcutPropPage::DisplayName(entry->name) : QString());
    GetDlgItem(vx::IDOK)->setEnabled(false);
    if (QWidget* edit = GetDlgItem(IDC_KEY))
        edit->setFocus();
    return false;
}

CVXKeyEdit* CVXKeyAssignDlg::KeyEdit() const
{
    // CVXKeyEdit has no Q_OBJECT macro, so qobject_cast can not be used for it.
    return dynamic_cast<CVXKeyEdit*>(GetDlgItem(IDC_KEY));
}

QString CVXKeyAssignDlg::CurrentText() const
{
    return GetDlgItemText(IDC_CURRENT);
}

// Keeps the key and shows which command has it now, without changing the table; the page does the
// binding after OK. A bound command that the list does not know is shown by number, such as
// "command 300".
void CVXKeyAssignDlg::ShowKey(const vx::Accel& key)
{
    m_key = key;
    const int record = m_table.FindKey(key);
    QString current = QStringLiteral("[Unassigned]");
    if (record >= 0) {
        const uint16_t command = m_table.Records()[size_t(record)].cmd;
        const CommandEntry* entry = m_commands.Find(command);
        current = entry ? CVXShortcutPropPage::DisplayName(entry->name) : QStringLiteral("command %1").arg(command);
    }
    SetDlgItemText(IDC_CURRENT, current);
    GetDlgItem(vx::IDOK)->setEnabled(true);
}

// A key code of 0 means that no key was taken, and the dialog then stays open.
void CVXKeyAssignDlg::OnOK()
{
    if (m_key.key != 0)
        EndDialog(vx::IDOK);
}

// Built on the first call and shared by all pages of this class, on top of the map of CVXPropPage.
// A double click on a command runs the same handler as the Create Shortcut button.
const vx::CommandMap* CVXShortcutPropPage::ThisCommandMap()
{
    static const vx::CommandMap map =
        vx::CommandMapOf<CVXShortcutPropPage>(CVXPropPage::ThisCommandMap())
            .OnControl(vx::LBN_SELCHANGE, IDC_COMMANDS, &CVXShortcutPropPage::ShowSelection)
            .OnControl(vx::LBN_DBLCLK, IDC_COMMANDS, &CVXShortcutPropPage::OnCreateShortcut)
            .OnCommand(IDC_CREATE, &CVXShortcutPropPage::OnCreateShortcut)
            .OnCommand(IDC_REMOVE, &CVXShortcutPropPage::OnRemove)
            .OnCommand(IDC_RESET_ALL, &CVXShortcutPropPage::OnResetAll)
            .OnCommand(IDC_LOAD_DOS, &CVXShortcutPropPage::OnLoadDos)
            .OnCommand(IDC_LOAD_V41, &CVXShortcutPropPage::OnLoadV41)
            .OnCommand(IDC_LOAD_FILE, &CVXShortcutPropPage::OnLoadFile)
            .OnCommand(IDC_SAVE_FILE, &CVXShortcutPropPage::OnSaveFile)
            .Done();
    return &map;
}

CVXShortcutPropPage::CVXShortcutPropPage(CVXCommandList* commands, CVXShortcutTable* table)
    : CVXPropPage(IDD), m_commands(commands), m_table(table)
{
    SetCaption(QStringLiteral("Shortcuts"));
}

// Catches edits still pending when the page goes away without OnKillActive. The table is not owned
// and must still exist at this point.
CVXShortcutPropPage::~CVXShortcutPropPage()
{
    SaveAndInstallIfModified();
}

// The other methods find these controls by id, so a control that loses its id here is out of their
// reach.
void CVXShortcutPropPage::BuildControls()
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* commands = new QListWidget(this);
    auto* commandsLabel = new QLabel(QStringLiteral("S&elect a command:"), this);
    commandsLabel->setBuddy(commands);
    BindControl(commands, IDC_COMMANDS);
    left->addWidget(commandsLabel);
    left->addWidget(commands, 1);
    auto* description = new QGroupBox(QStringLiteral("Description"), this);
    auto* descriptionText = new QLabel(description);
    descriptionText->setWordWrap(true);
    vx::SetControlId(descriptionText, IDC_DESCRIPTION);
    (new QVBoxLayout(description))->addWidget(descriptionText);
    left->addWidget(description);
    layout->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    // Each call adds to the bottom of the right column, so the order of the calls is the order on
    // screen.
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        BindControl(b, id);
        right->addWidget(b);
        return b;
    };
    button(IDC_CREATE, "&Create Shortcut");
    auto* assigned = new QListWidget(this);
    auto* assignedLabel = new QLabel(QStringLiteral("Assi&gned shortcuts:"), this);
    assignedLabel->setBuddy(assigned);
    BindControl(assigned, IDC_ASSIGNED);
    right->addWidget(assignedLabel);
    right->addWidget(assigned, 1);
    button(IDC_REMOVE, "&Remove");
    button(IDC_RESET_ALL, "Reset A&ll");
    button(IDC_LOAD_FILE, "Load from &File");
    button(IDC_SAVE_FILE, "&Save to File");
    auto* compatibility = new QGroupBox(QStringLiteral("Compatibility"), this);
    auto* compatibilityLayout = new QVBoxLayout(compatibility);
    for (const auto& [id, text] : {std::pair{int(IDC_LOAD_DOS), "Load DOS"}, std::pair{int(IDC_LOAD_V41), "Load Lumora 4.1"}}) {
        auto* b = new QPushButton(QString::fromLatin1(text), compatibility);
        BindControl(b, id);
        compatibilityLayout->addWidget(b);
    }
    right->addWidget(compatibility);
    layout->addLayout(right, 2);
}

bool CVXShortcutPropPage::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    FillCommands();
    return true;
}

QListWidget* CVXShortcutPropPage::CommandsList() const
{
    return qobject_cast<QListWidget*>(GetDlgItem(IDC_COMMANDS));
}

QListWidget* CVXShortcutPropPage::AssignedList() const
{
    return qobject_cast<QListWidget*>(GetDlgItem(IDC_ASSIGNED));
}

// Each level is cleaned and trimmed by itself, so spaces around the colons go too: " File : Open "
// becomes "File:Open".
QString CVXShortcutPropPage::DisplayName(const QString& name)
{
    QStringList levels = name.split(u':');
    for (QString& level : levels)
        level = MenuTextToName(level).trimmed();
    return levels.join(u':');
}

// Entries with blank names are skipped, so a row number can differ from the record number and the
// id in Qt::UserRole is what identifies a row. Clearing the list drops the selection, and the
// closing ShowSelection then empties the description and the assigned list.
void CVXShortcutPropPage::FillCommands()
{
    QListWidget* list = CommandsList();
    if (!list || !m_commands)
        return;
    list->clear();
    for (int i = 0; i < m_commands->Count(); ++i) {
        const CommandEntry entry = m_commands->RecordAt(i);
        if (entry.name.trimmed().isEmpty())
            continue;
        auto* item = new QListWidgetItem(DisplayName(entry.name), list);
        item->setData(Qt::UserRole, entry.id);
    }
    ShowSelection();
}

// A Qt list can have a current item that is not selected, so both are checked.
uint32_t CVXShortcutPropPage::SelectedCommand() const
{
    QListWidget* list = CommandsList();
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    return item && item->isSelected() ? item->data(Qt::UserRole).toUInt() : 0;
}

// False when no row has the id, for instance because the entry's blank name kept it out of the
// list.
bool CVXShortcutPropPage::SelectCommand(uint32_t id)
{
    QListWidget* list = CommandsList();
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toUInt() == id) {
            list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// Rebuilds the description and the assigned list from the selected command. It has to run after
// each change to the table, because the assigned rows hold record indexes that a removal or a
// rebinding shifts.
void CVXShortcutPropPage::ShowSelection()
{
    const uint32_t command = SelectedCommand();
    const CommandEntry* entry = command && m_commands ? m_commands->Find(command) : nullptr;
    SetDlgItemText(IDC_DESCRIPTION, entry ? entry->description : QString());
    QListWidget* assigned = AssignedList();
    if (!assigned)
        return;
    assigned->clear();
    if (!command || !m_table)
        return;
    const std::vector<vx::Accel>& records = m_table->Records();
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].cmd != command)
            continue;
        auto* item = new QListWidgetItem(vx::AccelKeyText(records[i]), assigned);
        // The index into all records, not the row: if records 0 and 2 belong to the command, the
        // second row holds 2. OnRemove passes it to RemoveAt.
        item->setData(Qt::UserRole, int(i));
    }
}

void CVXShortcutPropPage::OnCreateShortcut()
{
    const uint32_t command = SelectedCommand();
    if (!command) {
        MessageBoxId(IDS_SELECT_COMMAND_FIRST, vx::MB_OK | vx::MB_ICONEXCLAMATION);
        return;
    }
    CVXKeyAssignDlg dialog(*m_commands, *m_table, command, this);
    if (dialog.DoModal() != vx::IDOK)
        return;
    // Takes the key away from the command that had it, the one the dialog showed as current.
    // Records hold 16-bit command ids, hence the cast.
    m_table->Bind(dialog.Key(), uint16_t(command));
    SetModified(true);
    ShowSelection();
}

void CVXShortcutPropPage::OnRemove()
{
    QListWidget* assigned = AssignedList();
    QListWidgetItem* item = assigned ? assigned->currentItem() : nullptr;
    if (!item || !item->isSelected()) {
        MessageBoxId(IDS_SELECT_SHORTCUT_FIRST, vx::MB_OK | vx::MB_ICONEXCLAMATION);
        return;
    }
    m_table->RemoveAt(item->data(Qt::UserRole).toInt());
    SetModified(true);
    ShowSelection();
}

// Shared by Reset All and the two compatibility buttons, which differ only in the table method
// they pass. The question comes first because load discards all the records, the user's own
// included.
void CVXShortcutPropPage::Replace(void (CVXShortcutTable::*load)())
{
    const CVXYesNoResponse answer = CVXObject().OKOrCancel(LoadStr(IDS_FORGET_SHORTCUTS), nullptr, 0, IDS_FORGET_SHORTCUTS);
    if (answer != kVXAnswerYes)
        return;
    (m_table->*load)();
    SetModified(true);
    ShowSelection();
}

// Loads into the page's table only; the main frame gets the shortcuts when the page is left or
// destroyed. An empty path changes nothing.
void CVXShortcutPropPage::OnLoadFile()
{
    const QString path = AskFileName(vx::FileDialogRequest::Open, IDS_ALL_FILES_FILTER);
    if (path.isEmpty())
        return;
    m_table->LoadFromFile(path);
    SetModified(true);
    ShowSelection();
}

// Exports the table as edited so far. The modified flag stays as it is, so pending edits are still
// saved and installed later.
void CVXShortcutPropPage::OnSaveFile()
{
    const QString path = AskFileName(vx::FileDialogRequest::Save, IDS_ALL_FILES_FILTER);
    if (path.isEmpty())
        return;
    m_table->SaveToFile(path);
}

// The first activation keeps the tables as the constructor received them. Later ones overwrite
// both in place, since the page does not own them; pending edits are not lost, because
// OnKillActive has saved and installed them by then.
bool CVXShortcutPropPage::OnSetActive()
{
    if (++m_activations > 1 && m_commands && m_table) {
        // Shown again: what the frame uses now.
        m_commands->CopyFrom(CVXCommandList(true));
        m_table->Assign(CVXShortcutTable::CurrentShortcuts());
        FillCommands();
    }
    return CVXPropPage::OnSetActive();
}

// When the base class refuses, the page stays active and its edits stay pending.
bool CVXShortcutPropPage::OnKillActive()
{
    if (!CVXPropPage::OnKillActive())
        return false;
    SaveAndInstallIfModified();
    return true;
}

// Clearing the flag at the end keeps the destructor from saving again after OnKillActive has done
// so.
void CVXShortcutPropPage::SaveAndInstallIfModified()
{
    if (!IsModified() || !m_table)
        return;
    m_table->Save();
    m_table->Install();
    SetModified(false);
}
