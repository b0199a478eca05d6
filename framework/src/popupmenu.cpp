#include "vx/popupmenu.h"

#include <QAction>
#include <QMenu>

namespace vx {

PopupMenu::PopupMenu() : m_menu(std::make_unique<QMenu>()) {}

PopupMenu::~PopupMenu() = default;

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
    if (index < 0 || index >= actions.size() || actions[index]->isSeparator())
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

QAction* PopupMenu::Item(uint32_t id) const
{
    for (QAction* a : m_menu->actions()) {
        if (!a->isSeparator() && a->data().toUInt() == id)
            return a;
    }
    return nullptr;
}

} // namespace vx
