#pragma once
// A popup menu of its own actions, each carrying a command id; tracked through Ui::TrackPopup.

#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;

namespace vx {

class PopupMenu {
public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    QAction* AppendItem(uint32_t id, const QString& text);
    void AppendSeparator();
    int ItemCount() const;
    // The command id of item i (0 for a separator or out of range).
    uint32_t ItemId(int index) const;
    QString ItemText(int index) const;
    // The item with the id, or null.
    QAction* Item(uint32_t id) const;
    QMenu& Menu() const { return *m_menu; }

private:
    std::unique_ptr<QMenu> m_menu;
};

} // namespace vx
