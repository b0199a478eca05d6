#pragma once
// One QAction per command id, shared by the main menus (and later the toolbars), and the menus
// built on them from menu resources. A triggered action sends its command to the frame.

#include "vx/commandtarget.h"
#include "vx/resources.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace vx {

class CommandRegistry {
public:
    // target: where triggered commands go (the main frame). Actions are children of owner.
    CommandRegistry(QWidget* owner, CommandTarget* target);
    ~CommandRegistry();

    // The action of id, made on first use; its status and tool tips come from the string of
    // the same id ("prompt\ntip").
    QAction* Action(uint32_t id);
    QAction* Find(uint32_t id) const;
    QList<uint32_t> Ids() const { return m_actions.keys(); }

    // The top-level popups of a menu resource as menus on the shared actions, parented to
    // parent; each runs the update pass against the target when it opens.
    QList<QMenu*> BuildMenus(const MenuResource& menu, QWidget* parent);

    // The update pass of one menu against target: with disableIfNoHandler, items below 0xF000
    // without a handler on the route are disabled; a submenu entry is updated under its first
    // item's id.
    static void UpdateMenu(QMenu& menu, CommandTarget* target, bool disableIfNoHandler = true);

private:
    QMenu* BuildPopup(const MenuItem& popup, QWidget* parent);

    QWidget* m_owner;
    CommandTarget* m_target;
    QHash<uint32_t, QAction*> m_actions;
};

} // namespace vx
