#pragma once
// A popup menu of its own actions, each carrying a command id: built in code or loaded from a
// menu resource, edited before it is tracked, and tracked through Ui::TrackPopup. Its items never
// trigger the main route themselves: the tracking answers the chosen id.

#include <QString>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class QPoint;

namespace vx {

class CommandTarget;
struct MenuItem;

// TrackPopupMenu flags.
inline constexpr unsigned TPM_LEFTALIGN = 0x0000;
inline constexpr unsigned TPM_RIGHTBUTTON = 0x0002;
inline constexpr unsigned TPM_NONOTIFY = 0x0080;
inline constexpr unsigned TPM_RETURNCMD = 0x0100;

class PopupMenu {
public:
    PopupMenu();
    ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    // The popup at subIndex of menu resource menuId, with actions of its own; false (and an
    // empty menu) when the resource has no such popup.
    bool Load(uint32_t menuId, int subIndex = 0);

    QAction* AppendItem(uint32_t id, const QString& text);
    void AppendSeparator();
    int ItemCount() const;
    // The command id of item i (0 for a separator, a submenu or out of range).
    uint32_t ItemId(int index) const;
    QString ItemText(int index) const;
    // The item with the id, in this menu or its submenus; null when none.
    QAction* Item(uint32_t id) const;
    QMenu& Menu() const { return *m_menu; }

    // Edits by command id, in this menu or its submenus; false when no item has the id.
    bool SetItemText(uint32_t id, const QString& text);
    bool EnableItem(uint32_t id, bool enable);
    bool CheckItem(uint32_t id, bool check);
    bool RemoveItem(uint32_t id);
    // The default item is drawn bold; 0 clears it.
    void SetDefaultItem(uint32_t id);
    uint32_t DefaultItem() const { return m_default; }

private:
    void Fill(QMenu& menu, const MenuItem& popup);

    std::unique_ptr<QMenu> m_menu;
    uint32_t m_default = 0;
};

// Tracks the popup at a screen point for owner. A frame's popup gets the frame's update pass
// first (items without a handler are disabled); any other owner gets OnInitMenuPopup; with
// TPM_NONOTIFY neither happens. With
// TPM_RETURNCMD the chosen id comes back (0 when dismissed) and nothing is sent; otherwise the
// chosen id is posted to owner as a command and the answer is whether an item was chosen.
int TrackPopupMenu(PopupMenu& popup, unsigned flags, QPoint screenPoint, CommandTarget* owner);

} // namespace vx
