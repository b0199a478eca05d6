/*
 * Builds a context menu from a menu resource or item by item, finds and changes its items by
 * command id, and shows it. Each command's id is kept as the data of its QAction, which is what
 * the lookups compare, in submenus as well. TrackPopupMenu lets the owner bring the items up to
 * date, shows the menu, and then either returns the chosen id or posts it to the owner as a
 * command.
 */
#include "vx/popupmenu.h"

#include "vx/commandregistry.h"
#include "vx/frame.h"
#include "vx/message.h"
#include "vx/resources.h"
#include "vx/ui.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QPoint>

namespace vx {

PopupMenu::PopupMenu() : m_menu(std::make_unique<QMenu>()) {}

PopupMenu::~PopupMenu() = default;

void PopupMenu::Fill(QMenu& menu, const MenuItem& popup)
{
    for (const MenuItem& item : popup.items) {
        switch (item.kind) {
        case MenuItem::Separator:
            menu.addSeparator();
            break;
        case MenuItem::Popup: {
            QMenu* sub = menu.addMenu(item.text);
            // Only the children of an item are added here, so each caller sets the title of the
            // menu it passes in.
            Fill(*sub, item);
            break;
        }
        case MenuItem::Command:
            menu.addAction(item.text)->setData(item.id);
            break;
        }
    }
}

bool PopupMenu::Load(uint32_t menuId, int subIndex)
{
    // The old menu goes before the resource is looked up: a failed Load leaves an empty menu, and
    // QAction pointers obtained earlier are no longer valid.
    m_menu = std::make_unique<QMenu>();
    m_default = 0;
    const MenuResource* resource = Resources().Menu(menuId);
    if (!resource)
        return false;
    int index = 0;
    for (const MenuItem& item : resource->items) {
        if (item.kind != MenuItem::Popup)
            continue;
        // Only popups are counted. For a resource of a command followed by two popups, subIndex 1
        // selects the third item.
        if (index++ == subIndex) {
            m_menu->setTitle(item.text);
            Fill(*m_menu, item);
            return true;
        }
    }
    return false;
}

QAction* PopupMenu::AppendItem(uint32_t id, const QString& text)
{
    QAction* action = m_menu->addAction(text);
    action->setData(id);
    return action;
}

void PopupMenu::AppendSeparator()
{
    m_menu->addSeparator();
}

int PopupMenu::ItemCount() const
{
    return int(m_menu->actions().size());
}

uint32_t PopupMenu::ItemId(int index) const
{
    const QList<QAction*> actions = m_menu->actions();
    // Separators and submenus take up an index, as they do in ItemCount, but have no id and give
    // 0.
    if (index < 0 || index >= actions.size() || actions[index]->isSeparator() || actions[index]->menu())
        return 0;
    return actions[index]->data().toUInt();
}

QString PopupMenu::ItemText(int index) const
{
    const QList<QAction*> actions = m_menu->actions();
    if (index < 0 || index >= actions.size())
        return {};
    return actions[index]->text();
}

namespace {
QAction* FindItem(const QMenu& menu, uint32_t id)
{
    for (QAction* a : menu.actions()) {
        if (a->isSeparator())
            continue;
        // A submenu's own entry is never returned, only the commands in it. The search goes depth
        // first, so with duplicate ids the first in menu order wins.
        if (QMenu* sub = a->menu()) {
            if (QAction* found = FindItem(*sub, id))
                return found;
            continue;
        }
        if (a->data().toUInt() == id)
            return a;
    }
    return nullptr;
}
} // namespace

QAction* PopupMenu::Item(uint32_t id) const
{
    return FindItem(*m_menu, id);
}

bool PopupMenu::SetItemText(uint32_t id, const QString& text)
{
    QAction* a = Item(id);
    if (a)
        a->setText(text);
    return a != nullptr;
}

bool PopupMenu::EnableItem(uint32_t id, bool enable)
{
    QAction* a = Item(id);
    if (a)
        a->setEnabled(enable);
    return a != nullptr;
}

bool PopupMenu::CheckItem(uint32_t id, bool check)
{
    QAction* a = Item(id);
    if (a) {
        // Only a checkable action shows a check mark; the item stays checkable after it is
        // unchecked.
        a->setCheckable(true);
        a->setChecked(check);
    }
    return a != nullptr;
}

bool PopupMenu::RemoveItem(uint32_t id)
{
    QAction* a = Item(id);
    if (!a)
        return false;
    // The item may sit in a submenu, and the menu that created the action is its parent. Removing
    // an action from a menu does not free it, hence the delete below.
    if (auto* owner = qobject_cast<QMenu*>(a->parent()))
        owner->removeAction(a);
    else
        m_menu->removeAction(a);
    delete a;
    if (m_default == id)
        m_default = 0;
    return true;
}

void PopupMenu::SetDefaultItem(uint32_t id)
{
    // The old default loses its bold font before the new one is looked up, so an unknown id leaves
    // no item bold.
    if (QAction* old = m_default ? Item(m_default) : nullptr) {
        QFont font = old->font();
        font.setBold(false);
        old->setFont(font);
    }
    m_default = 0;
    if (QAction* a = id ? Item(id) : nullptr) {
        QFont font = a->font();
        font.setBold(true);
        a->setFont(font);
        m_default = id;
        m_menu->setDefaultAction(a);
    }
}

namespace {
void UpdateMenuTree(QMenu& menu, CommandTarget* target)
{
    // Handles one level of the menu; the loop below repeats it for each submenu.
    CommandRegistry::UpdateMenu(menu, target);
    for (QAction* a : menu.actions()) {
        if (QMenu* sub = a->menu())
            UpdateMenuTree(*sub, target);
    }
}
} // namespace

int TrackPopupMenu(PopupMenu& popup, unsigned flags, QPoint screenPoint, CommandTarget* owner)
{
    // TPM_NONOTIFY tells the owner nothing, so the items stay as they were made.
    if (flags & TPM_NONOTIFY) {
    } else if (auto* frame = dynamic_cast<MDIFrameWnd*>(owner)) {
        // A frame as owner has the whole tree updated through the command registry; another owner
        // gets a single OnInitMenuPopup call for the top menu.
        UpdateMenuTree(popup.Menu(), frame);
    } else if (owner) {
        GuardedDispatch(false, [&] { owner->OnInitMenuPopup(popup); });
    }
    const int id = GetUi().TrackPopup(popup, screenPoint);
    // The caller handles the choice itself here, so nothing is posted; 0 means that nothing was
    // chosen.
    if (flags & TPM_RETURNCMD)
        return id;
    // Posted, so the command runs after this call has returned. The result of 1 says that an item
    // was chosen, not that its command was handled.
    if (id != 0 && owner)
        PostCommand(dynamic_cast<QObject*>(owner), uint32_t(id));
    return id != 0 ? 1 : 0;
}

} // namespace vx
