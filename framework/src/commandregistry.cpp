/*
 * Keeps one shared QAction per command id and builds popup menus from them, so a text or state set
 * on an action shows in every menu that holds it. A triggered action goes to the target's
 * OnCommand, and each popup refreshes its entries through CmdUI just before it opens.
 */
#include "vx/commandregistry.h"

#include "vx/message.h"

#include <QAction>
#include <QMenu>

namespace vx {

CommandRegistry::CommandRegistry(QWidget* owner, CommandTarget* target) : m_owner(owner), m_target(target)
{
}

CommandRegistry::~CommandRegistry() = default;

QAction* CommandRegistry::Find(uint32_t id) const
{
    return m_actions.value(id, nullptr);
}

QAction* CommandRegistry::Action(uint32_t id)
{
    if (QAction* existing = Find(id))
        return existing;
    auto* action = new QAction(m_owner);
    action->setObjectName(QStringLiteral("cmd%1").arg(id));
    action->setData(id);
    if (const std::optional<QString> prompt = Resources().String(id)) {
        // The resource string holds the status tip, then a line break, then the tooltip. "Open a
        // file\nOpen" gives the tip "Open a file" and the tooltip "Open"; without a break it is
        // all status tip.
        const qsizetype nl = prompt->indexOf(u'\n');
        action->setStatusTip(nl < 0 ? *prompt : prompt->left(nl));
        if (nl >= 0)
            action->setToolTip(prompt->mid(nl + 1));
    }
    // The lambda keeps a plain pointer, so the target must outlive the actions, which belong to
    // m_owner. Passing 0 as lParam makes OnCommand check the update handler first.
    CommandTarget* target = m_target;
    QObject::connect(action, &QAction::triggered, action, [target, id] {
        GuardedDispatch(true, [&] { target->OnCommand(id, 0); });
    });
    m_actions.insert(id, action);
    return action;
}

QMenu* CommandRegistry::BuildPopup(const MenuItem& popup, QWidget* parent)
{
    auto* menu = new QMenu(popup.text, parent);
    for (const MenuItem& item : popup.items) {
        switch (item.kind) {
        case MenuItem::Separator:
            menu->addSeparator();
            break;
        case MenuItem::Popup:
            menu->addMenu(BuildPopup(item, menu));
            break;
        case MenuItem::Command: {
            QAction* action = Action(item.id);
            // The action is shared, so the first menu to use a command sets its text and later
            // menus keep it.
            if (action->text().isEmpty())
                action->setText(item.text);
            menu->addAction(action);
            break;
        }
        }
    }
    CommandTarget* target = m_target;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, target] { UpdateMenu(*menu, target); });
    return menu;
}

QList<QMenu*> CommandRegistry::BuildMenus(const MenuResource& resource, QWidget* parent)
{
    QList<QMenu*> menus;
    for (const MenuItem& item : resource.items) {
        // Only popups can become menus, so separators and commands at the top level are skipped.
        if (item.kind == MenuItem::Popup)
            menus << BuildPopup(item, parent);
    }
    return menus;
}

namespace {
// The first command id of a submenu, looking into nested submenus.
uint32_t FirstId(QMenu& menu)
{
    for (QAction* a : menu.actions()) {
        if (a->isSeparator())
            continue;
        if (QMenu* sub = a->menu())
            return FirstId(*sub);
        return a->data().toUInt();
    }
    return 0;
}
} // namespace

void CommandRegistry::UpdateMenu(QMenu& menu, CommandTarget* target, bool disableIfNoHandler)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        if (QMenu* sub = action->menu()) {
            // A submenu has no id of its own and borrows that of its first command. With m_subMenu
            // set, Enable acts on the whole submenu entry. One without an id is left as it is.
            const uint32_t id = FirstId(*sub);
            if (id == 0)
                continue;
            CmdUI ui(id);
            ui.m_subMenu = sub;
            GuardedDispatch(false, [&] { ui.DoUpdate(target, false); });
            continue;
        }
        const uint32_t id = action->data().toUInt();
        if (id == 0)
            continue;
        CmdUI ui(id);
        ui.m_action = action;
        // Commands from 0xF000 up are never disabled just because they lack a handler.
        GuardedDispatch(false, [&] { ui.DoUpdate(target, disableIfNoHandler && id < 0xF000); });
    }
}

} // namespace vx
