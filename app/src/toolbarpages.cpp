/*
 * Lets the user manage the frame's toolbars and pick command buttons to drag onto them. The
 * Toolbars page, the Commands page and the pop-up menu share one CVXToolBarMgr, which they do not
 * own and which may be null; they keep only rows or titles and pass each change to the manager or
 * straight to the toolbar. List rows carry a toolbar or command id as user data, and that id leads
 * back to the real object. Controls must be bound to their ids before the command maps and the id
 * lookups can reach them.
 */
#include "toolbarpages.h"

#include "dialogparts.h"
#include "shortcutpage.h"

#include "foundation/stringcache.h"
#include "vx/frame.h"
#include "vx/messagebox.h"
#include "vx/propertysheet.h"
#include "vx/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t IDS_DUPLICATE_TOOLBAR_NAME = 20169;
// Serves both as the menu item's id in CVXPopUpMenu and as the command sent to the frame when that
// item is chosen.
constexpr uint32_t ID_CUSTOMIZE = 32773;

// Makes a button whose clicks reach the command map through its bound id. Inside a QDialog a push
// button is auto-default and may be pressed by Enter from another control, such as the name box,
// so that is turned off.
QPushButton* AddButton(vx::DialogCore& core, QWidget* parent, QBoxLayout* layout, int id, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setAutoDefault(false);
    core.BindControl(button, id);
    layout->addWidget(button);
    return button;
}

} // namespace

// New Toolbar

CVXNewToolBarDlg::CVXNewToolBarDlg(QWidget* parent) : CVXDlg(IDD, parent) {}

void CVXNewToolBarDlg::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* edit = new QLineEdit(this);
    BindControl(edit, IDC_NAME);
    auto* label = new QLabel(QStringLiteral("Toolbar &name:"), this);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addLayout(OkCancelRow(*this));
}

// The box starts with m_name, which is still empty here: OnNew makes a fresh dialog for each
// attempt, so a refused name is not offered again.
bool CVXNewToolBarDlg::OnInitDialog()
{
    CVXDlg::OnInitDialog();
    setWindowTitle(QStringLiteral("New Toolbar"));
    SetDlgItemText(IDC_NAME, m_name);
    return true;
}

// Closes the dialog only with a usable name. Outer blanks are cut first, so "  Mine " is kept as
// "Mine" and a name of blanks counts as empty. Returning without EndDialog leaves the dialog open
// for another try.
void CVXNewToolBarDlg::OnOK()
{
    const QString name = GetDlgItemText(IDC_NAME).trimmed();
    if (name.isEmpty()) {
        // A toolbar is found by its name, so it must have one.
        MessageBoxText(QStringLiteral("Please enter a name for the new toolbar."), vx::MB_OK | vx::MB_ICONEXCLAMATION);
        GetDlgItem(IDC_NAME)->setFocus();
        return;
    }
    // Stored before the dialog ends, because the caller reads Name() after DoModal returns.
    m_name = name;
    EndDialog(vx::IDOK);
}

// Toolbars page

const vx::CommandMap* CVXToolBarsPage::ThisCommandMap()
{
    // Built once, on the first call, and chained to the base page's map. Check marks in the list
    // are not handled here; they come through the itemChanged signal connected in BuildControls.
    static const vx::CommandMap map = vx::CommandMapOf<CVXToolBarsPage>(CVXPropPage::ThisCommandMap())
                                          .OnControl(vx::LBN_SELCHANGE, IDC_LIST, &CVXToolBarsPage::OnSelectionChanged)
                                          .OnControl(vx::EN_KILLFOCUS, IDC_NAME, &CVXToolBarsPage::OnNameKillFocus)
                                          .OnCommand(IDC_NEW, &CVXToolBarsPage::OnNew)
                                          .OnCommand(IDC_RESET, &CVXToolBarsPage::OnReset)
                                          .OnCommand(IDC_RESET_ALL, &CVXToolBarsPage::OnResetAll)
                                          .OnCommand(IDC_LOAD_FILE, &CVXToolBarsPage::OnLoadFile)
                                          .OnCommand(IDC_SAVE_FILE, &CVXToolBarsPage::OnSaveFile)
                                          .OnCommand(IDC_TOOLTIPS, &CVXToolBarsPage::OnTooltips)
                                          .OnCommand(IDC_COOL_LOOK, &CVXToolBarsPage::OnCoolLook)
                                          .Done();
    return &map;
}

CVXToolBarsPage::CVXToolBarsPage(CVXToolBarMgr* manager) : CVXPropPage(IDD), m_manager(manager)
{
    SetCaption(QStringLiteral("Toolbars"));
}

void CVXToolBarsPage::BuildControls()
{
    auto* layout = new QGridLayout(this);
    QListWidget* list = AddLabelledList(*this, *layout, 0, 0, IDC_LIST, QStringLiteral("Toolbars:"));
    QObject::connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { OnItemChanged(item); });

    auto* buttons = new QVBoxLayout;
    AddButton(*this, this, buttons, IDC_NEW, "&New...");
    AddButton(*this, this, buttons, IDC_LOAD_FILE, "Load from File...");
    AddButton(*this, this, buttons, IDC_SAVE_FILE, "Save to File...");
    AddButton(*this, this, buttons, IDC_RESET, "&Reset");
    AddButton(*this, this, buttons, IDC_RESET_ALL, "Reset All");
    buttons->addStretch();
    layout->addLayout(buttons, 1, 1);

    auto* nameRow = new QHBoxLayout;
    auto* name = new QLineEdit(this);
    BindControl(name, IDC_NAME);
    // textEdited fires for the user's typing but not for setText, so filling the box from code
    // does not count as an edit.
    QObject::connect(name, &QLineEdit::textEdited, this, [this] { m_nameEdited = true; });
    auto* nameLabel = new QLabel(QStringLiteral("Toolbar &name:"), this);
    vx::SetControlId(nameLabel, IDC_NAME_LABEL);
    nameLabel->setBuddy(name);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(name, 1);
    layout->addLayout(nameRow, 2, 0, 1, 2);

    auto* checks = new QHBoxLayout;
    const std::pair<int, const char*> boxes[] = {
        {IDC_TOOLTIPS, "Show &Tooltips"}, {IDC_COOL_LOOK, "&Cool Look"}, {IDC_LARGE_BUTTONS, "&Large Buttons"}};
    for (const auto& [id, text] : boxes) {
        auto* box = new QCheckBox(QString::fromLatin1(text), this);
        BindControl(box, id);
        checks->addWidget(box);
    }
    checks->addStretch();
    layout->addLayout(checks, 3, 0, 1, 2);

    SetHelpIds(*this, {{IDC_TOOLTIPS, 0x8900A85D}, {IDC_NAME, 0x8900A85E}, {IDC_COOL_LOOK, 0x8900A860},
                       {IDC_LIST, 0x8900A856}, {IDC_NEW, 0x8900A85A}, {IDC_LOAD_FILE, 0x8900E101},
                       {IDC_SAVE_FILE, 0x8900E103}, {IDC_RESET, 0x8900A85C}, {1247, 0x890004DF}});
}

bool CVXToolBarsPage::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    GetDlgItem(IDC_LARGE_BUTTONS)->hide();
    SetDlgItemText(IDC_COOL_LOOK, QStringLiteral("Show Borders"));
    // Changes on this page reach the toolbars as soon as they are made, so the sheet's Cancel
    // button has nothing of this page's to take back and reads Close.
    if (vx::PropertySheet* sheet = GetParentSheet()) {
        if (QPushButton* cancel = sheet->Button(vx::IDCANCEL))
            cancel->setText(QStringLiteral("Close"));
    }
    if (m_manager) {
        CheckDlgButton(IDC_TOOLTIPS, m_manager->ShowTooltips() ? 1 : 0);
        CheckDlgButton(IDC_COOL_LOOK, m_manager->CoolLook() ? 1 : 0);
    }
    FillList();
    return true;
}

QListWidget* CVXToolBarsPage::List() const
{
    return qobject_cast<QListWidget*>(GetDlgItem(IDC_LIST));
}

// Rebuilds every row from the manager's current toolbars and selects the first one. An earlier
// selection is lost, so a caller that wants another row must select it afterwards, as OnNew does.
void CVXToolBarsPage::FillList()
{
    QListWidget* list = List();
    if (!list || !m_manager)
        return;
    // Each item is already in the list while its flags, check state and id are set, and each of
    // those steps emits itemChanged. The flag makes OnItemChanged ignore them; otherwise it would
    // act on rows that have no id yet.
    m_filling = true;
    list->clear();
    for (vx::ToolBar* bar : m_manager->ToolBars()) {
        auto* item = new QListWidgetItem(bar->windowTitle(), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // isHidden tells whether the toolbar itself was hidden. isVisible would also be false
        // while the frame is not on screen, and would clear every check mark.
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
        item->setData(Qt::UserRole, bar->GetDlgCtrlID());
    }
    m_filling = false;
    if (list->count() > 0)
        list->setCurrentRow(0);
    // Called directly so that an empty list is covered too: with no row to select, the name box
    // must still be emptied and disabled.
    OnSelectionChanged();
}

// Looks the toolbar up by the id in the row instead of keeping a pointer, since a toolbar may be
// destroyed while the page is open. In Qt the current item need not be selected, so both are
// checked.
vx::ToolBar* CVXToolBarsPage::SelectedToolBar() const
{
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    if (!item || !item->isSelected() || !m_manager)
        return nullptr;
    return vx::GetToolBar(m_manager->Frame(), item->data(Qt::UserRole).toUInt());
}

// Selects the first row whose text is exactly the title; the comparison is case-sensitive. When no
// row matches, the selection stays as it was and the result is false.
bool CVXToolBarsPage::SelectToolBar(const QString& title)
{
    QListWidget* list = List();
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->text() == title) {
            list->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

void CVXToolBarsPage::OnSelectionChanged()
{
    const vx::ToolBar* bar = SelectedToolBar();
    auto* name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
    if (!name)
        return;
    // Only the user's toolbars can be renamed: the View menu finds the others by name.
    name->setText(bar ? bar->windowTitle() : QString());
    // The box now shows the toolbar's own title, so any edit made for the previous selection is
    // forgotten.
    m_nameEdited = false;
    // Ids from 0xE820 on can be renamed: 0xE805 leaves the box disabled, 0xE820 enables it.
    name->setEnabled(bar && bar->GetDlgCtrlID() >= CVXToolBarMgr::kFirstUserToolBarId);
}

// Shows or hides the toolbar to match its check mark. It also runs when OnNameKillFocus changes a
// row's text, and then merely applies the unchanged check state again.
void CVXToolBarsPage::OnItemChanged(QListWidgetItem* item)
{
    if (m_filling || !item || !m_manager)
        return;
    if (vx::ToolBar* bar = vx::GetToolBar(m_manager->Frame(), item->data(Qt::UserRole).toUInt()))
        bar->setVisible(item->checkState() == Qt::Checked);
}

// Renames the selected toolbar once the user leaves the name box. The edited flag matters: without
// it, merely passing through the box would have the toolbar's own title checked against the names
// in use.
void CVXToolBarsPage::OnNameKillFocus()
{
    auto* name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
    vx::ToolBar* bar = SelectedToolBar();
    if (!name || !name->isEnabled() || !m_nameEdited || !bar || !m_manager)
        return;
    const QString text = name->text().trimmed();
    if (text.isEmpty() || m_manager->ToolBarNameExists(text)) {
        MessageBoxText(text.isEmpty() ? QStringLiteral("A toolbar needs a name.") : LoadStr(IDS_DUPLICATE_TOOLBAR_NAME));
        // A refused name is replaced by the current title and the flag is cleared, so leaving the
        // box again without typing does not repeat the message.
        name->setText(bar->windowTitle());
        m_nameEdited = false;
        name->setFocus();
        return;
    }
    bar->setWindowTitle(text);
    m_nameEdited = false;
    // Only the row's text is updated, which keeps the selection; FillList would jump back to the
    // first row.
    if (QListWidgetItem* item = List()->currentItem())
        item->setText(text);
}

// Loops until the user cancels or gives a name not in use. The manager can return null, for
// instance when no user id is left (0xE820 to 0xE8FE holds 223), and then the list stays as it is.
void CVXToolBarsPage::OnNew()
{
    if (!m_manager)
        return;
    for (;;) {
        CVXNewToolBarDlg dialog(this);
        if (dialog.DoModal() != vx::IDOK)
            return;
        if (m_manager->ToolBarNameExists(dialog.Name()))
            continue; // asked again until the name is new
        if (m_manager->CreateUserToolBar(dialog.Name())) {
            FillList();
            SelectToolBar(dialog.Name());
        }
        return;
    }
}

void CVXToolBarsPage::OnReset()
{
    vx::ToolBar* bar = SelectedToolBar();
    if (!bar || !m_manager)
        return;
    // This destroys a user's toolbar, so bar must not be used afterwards and the list is rebuilt
    // to drop its row.
    m_manager->ResetToolBar(bar);
    FillList();
}

// Unlike OnReset this removes no toolbar, as the user's toolbars stay, so the rows still match.
void CVXToolBarsPage::OnResetAll()
{
    if (m_manager)
        m_manager->ResetAllToolBars();
}

void CVXToolBarsPage::OnLoadFile()
{
    if (!m_manager)
        return;
    m_manager->ShowLoadDialog(this);
    // Refilled whatever the outcome of the dialog, because a loaded layout may change the toolbars
    // behind the rows.
    FillList();
}

void CVXToolBarsPage::OnSaveFile()
{
    if (m_manager)
        m_manager->ShowSaveDialog(this);
}

void CVXToolBarsPage::OnTooltips()
{
    if (m_manager)
        m_manager->SetShowTooltips(IsDlgButtonChecked(IDC_TOOLTIPS) == 1);
}

void CVXToolBarsPage::OnCoolLook()
{
    if (m_manager)
        m_manager->SetCoolLook(IsDlgButtonChecked(IDC_COOL_LOOK) == 1);
}

// Commands page

CVXCommandButtons::CVXCommandButtons(QWidget* parent) : QListWidget(parent)
{
    // Left-to-right flow with wrapping gives rows of buttons, laid out again when the widget is
    // resized. Items can be dragged out but not dropped here, and they are copied, so a drag
    // leaves the button in place. Single selection fits mimeData, which carries one command.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setSpacing(3);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Replaces the buttons with one item per id, in order, so row n stands for ids[n]. An id without
// an action, or any id when the frame is null, still gets an item with its id but no text or icon.
void CVXCommandButtons::SetCommands(const QList<uint32_t>& ids, vx::MDIFrameWnd* frame)
{
    clear();
    for (uint32_t id : ids) {
        const QAction* action = frame ? frame->Commands().Action(id) : nullptr;
        auto* item = new QListWidgetItem(this);
        if (action) {
            item->setIcon(action->icon());
            // Unless set separately, iconText is the action's text without its mnemonic mark and
            // trailing dots: "&Open..." becomes "Open".
            item->setText(action->iconText());
            item->setToolTip(action->iconText());
        }
        item->setData(Qt::UserRole, id);
    }
}

// Gives 0 for a row outside the list, such as the -1 that currentRowChanged sends when no item is
// current.
uint32_t CVXCommandButtons::CommandAt(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->data(Qt::UserRole).toUInt() : 0;
}

QStringList CVXCommandButtons::mimeTypes() const
{
    return {QString::fromLatin1(vx::kCommandMimeType)};
}

// Null for an empty list means no drag starts. The id is packed under the type that mimeTypes
// names.
QMimeData* CVXCommandButtons::mimeData(const QList<QListWidgetItem*>& items) const
{
    return items.isEmpty() ? nullptr : vx::MakeCommandMimeData(items.front()->data(Qt::UserRole).toUInt());
}

const vx::CommandMap* CVXToolBarCmdPage::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXToolBarCmdPage>(CVXPropPage::ThisCommandMap())
                                          .OnControl(vx::LBN_SELCHANGE, IDC_CATEGORIES, &CVXToolBarCmdPage::OnCategoryChanged)
                                          .Done();
    return &map;
}

CVXToolBarCmdPage::CVXToolBarCmdPage(CVXToolBarMgr* manager) : CVXPropPage(IDD, IDS_CAPTION), m_manager(manager) {}

void CVXToolBarCmdPage::BuildControls()
{
    auto* layout = new QGridLayout(this);
    AddLabelledList(*this, *layout, 0, 0, IDC_CATEGORIES, QStringLiteral("&Categories:"));
    auto* buttons = new CVXCommandButtons(this);
    vx::SetControlId(buttons, IDC_BUTTONS);
    // The lambda holds the child widget's pointer, which is valid as long as the connection, since
    // the widget is also the sender.
    QObject::connect(buttons, &QListWidget::currentRowChanged, this,
                     [this, buttons](int row) { ShowDescription(buttons->CommandAt(row)); });
    layout->addWidget(new QLabel(QStringLiteral("Buttons (drag onto a toolbar):"), this), 0, 1);
    layout->addWidget(buttons, 1, 1);
    auto* group = new QGroupBox(QStringLiteral("Description"), this);
    auto* description = new QLabel(group);
    description->setWordWrap(true);
    vx::SetControlId(description, IDC_DESCRIPTION);
    (new QVBoxLayout(group))->addWidget(description);
    layout->addWidget(group, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    SetHelpIds(*this, {{IDC_CATEGORIES, 0x8900A855}, {IDC_DESCRIPTION, 0x8900A857}, {IDC_BUTTONS, 0x8900A858}});
}

// Reads m_groups once, so DefineButtonGroups must be called before the page is initialised. Row n
// stands for m_groups[n], which OnCategoryChanged relies on, so the list must not be sorted.
bool CVXToolBarCmdPage::OnInitDialog()
{
    CVXPropPage::OnInitDialog();
    QListWidget* categories = Categories();
    for (const CVXToolBarMgr::ButtonGroup& group : m_groups)
        categories->addItem(QString(group.name).remove(u'&'));
    if (categories->count() > 0)
        categories->setCurrentRow(0);
    return true;
}

QListWidget* CVXToolBarCmdPage::Categories() const
{
    return qobject_cast<QListWidget*>(GetDlgItem(IDC_CATEGORIES));
}

CVXCommandButtons* CVXToolBarCmdPage::ButtonArea() const
{
    // CVXCommandButtons has no Q_OBJECT macro, so qobject_cast cannot be used for it.
    return dynamic_cast<CVXCommandButtons*>(GetDlgItem(IDC_BUTTONS));
}

QString CVXToolBarCmdPage::Description() const
{
    return GetDlgItemText(IDC_DESCRIPTION);
}

// Shows the buttons of the chosen category, or none when no row is current (-1).
void CVXToolBarCmdPage::OnCategoryChanged()
{
    const int row = Categories()->currentRow();
    if (CVXCommandButtons* area = ButtonArea())
        area->SetCommands(row >= 0 && row < m_groups.size() ? m_groups[row].ids : QList<uint32_t>(),
                          m_manager ? m_manager->Frame() : nullptr);
    // Cleared last, because replacing the buttons can change the current row and so write a
    // description.
    SetDlgItemText(IDC_DESCRIPTION, QString());
}

// Shows the command's description, or its display name when it has none. An id that is not found,
// as after CommandAt gave 0, empties the text.
void CVXToolBarCmdPage::ShowDescription(uint32_t id)
{
    const CVXCommandList list(true);
    const CommandEntry* entry = list.Find(id);
    QString text;
    if (entry)
        text = entry->description.isEmpty() ? CVXShortcutPropPage::DisplayName(entry->name) : entry->description;
    SetDlgItemText(IDC_DESCRIPTION, text);
}

// Pop-up menu

CVXPopUpMenu::CVXPopUpMenu(vx::MDIFrameWnd* frame, CVXToolBarMgr* manager) : m_frame(frame), m_manager(manager)
{
    // Without a manager the menu stays wholly empty, with no Customize item either.
    if (!m_manager)
        return;
    for (vx::ToolBar* bar : m_manager->ToolBars()) {
        m_names << bar->windowTitle();
        // The title is appended first, so ids run from 1: three toolbars get 1, 2 and 3. That
        // leaves 0 free to mean that nothing was chosen.
        QAction* item = m_popup.AppendItem(uint32_t(m_names.size()), bar->windowTitle());
        item->setCheckable(true);
        item->setChecked(m_manager->IsToolBarVisible(bar->windowTitle()));
    }
    m_popup.AppendSeparator();
    const QAction* customize = m_frame ? m_frame->Commands().Find(ID_CUSTOMIZE) : nullptr;
    m_popup.AppendItem(ID_CUSTOMIZE, customize ? customize->text().left(256) : QStringLiteral("&Customize..."));
}

void CVXPopUpMenu::Track(QPoint screenPoint)
{
    // These flags return the choice instead of sending it, so the small toolbar ids never reach
    // the frame as commands. Customize is therefore sent explicitly below.
    const int chosen = vx::TrackPopupMenu(m_popup, vx::TPM_NONOTIFY | vx::TPM_RETURNCMD, screenPoint, m_frame);
    if (chosen == int(ID_CUSTOMIZE)) {
        vx::SendCommand(m_frame, ID_CUSTOMIZE);
        return;
    }
    // Turns the id back into an index: item 2 toggles m_names[1]. A dismissed menu gives 0 and
    // does nothing.
    if (chosen >= 1 && chosen <= m_names.size() && m_manager)
        m_manager->ToggleToolBar(m_names[chosen - 1]);
}
