#pragma once
// The main frame's toolbar manager: the twelve default toolbars with their buttons, the toolbars
// the user makes, finding, showing and resetting toolbars by name, the layout of all toolbars
// and bars in the profile, and the button groups of the Customize sheet's Commands page.

#include "commandtable.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace vx {
class MDIFrameWnd;
class ToolBar;
} // namespace vx

class CVXToolBarMgr {
public:
    static constexpr uint32_t kFirstToolBarId = 0xE800;
    // Toolbars from this id on are the user's; the ones below are the defaults.
    static constexpr uint32_t kFirstUserToolBarId = 0xE820;
    static constexpr uint32_t kLastUserToolBarId = 0xE8FE;
    static constexpr uint32_t kMenuBarId = 59647;
    static constexpr uint32_t ID_VIEW_UNITS = 32938;
    static constexpr int IDC_UNITS_COMBO = 1077;

    struct Definition {
        uint32_t id;
        QString name;
        QList<uint32_t> buttons; // 0 is a separator
    };
    struct ButtonGroup {
        QString name;
        QList<uint32_t> ids;
    };

    explicit CVXToolBarMgr(vx::MDIFrameWnd* frame);
    ~CVXToolBarMgr();
    CVXToolBarMgr(const CVXToolBarMgr&) = delete;
    CVXToolBarMgr& operator=(const CVXToolBarMgr&) = delete;

    // The twelve default toolbars, docked at the top in order (once; a second call does nothing).
    void DefineToolBars();
    // A default toolbar's id: 0xE800, then 0xE805 on, so that the ids of the frame's own bars
    // (0xE801-0xE804) are never taken.
    uint32_t DefineToolBar(const QString& name, const QList<uint32_t>& buttons, Qt::ToolBarAreas allowed);
    const std::vector<Definition>& Definitions() const { return m_definitions; }
    // The default buttons of a default toolbar; empty for any other id.
    QList<uint32_t> DefaultButtons(uint32_t id) const;

    // The saved layout: each toolbar's buttons, the user's toolbars, then where all toolbars and
    // bars are. Runs after every bar exists. A bad entry is skipped; a layout Qt cannot restore
    // gives the default layout.
    void LoadToolBarState();
    void SaveToolBarState();
    // The default layout: every toolbar docked at the top in order and shown, in rows as wide
    // as the window.
    void ApplyDefaultLayout();
    // The shown top toolbars in rows no wider than the window, in their order.
    void ArrangeRows();
    // After the frame's size changed: the rows again when the layout is the default one or a
    // toolbar no longer fits its row.
    void OnFrameResized();

    // The folder of toolbar layout files, kept in the profile.
    void SetTbarPath(const QString& path);
    QString GetTbarPath() const { return m_tbarPath; }

    QList<vx::ToolBar*> ToolBars() const;
    bool IsCommandOnToolBar(uint32_t id) const;
    // A command a toolbar may hold: one of the command table's, or one a toolbar holds or held
    // by default. A layout file names these, whatever toolbars exist when it is loaded.
    bool IsToolBarCommand(uint32_t id);
    bool ToolBarNameExists(const QString& name) const;
    // The first toolbar with exactly that title; null when none.
    vx::ToolBar* FindToolBarByName(const QString& name) const;
    // -1 when no toolbar has the name; else 1 when it is now shown, 0 when hidden.
    int ToggleToolBar(const QString& name);
    bool IsToolBarVisible(const QString& name) const;
    // Default toolbars get their default buttons back; the user's toolbars stay.
    void ResetAllToolBars();
    // One toolbar: a default one gets its default buttons, a user's toolbar is destroyed.
    void ResetToolBar(vx::ToolBar* bar);

    // A new empty toolbar of the user's, floating below the top dock; null when the name is
    // empty or no id is left.
    vx::ToolBar* CreateUserToolBar(const QString& name);
    void DestroyToolBar(vx::ToolBar* bar);

    // The Commands page's groups: each command of the menus under the text before the first ':'
    // of its name, groups in the order of first appearance. Their buttons get their texts and
    // icons.
    QList<ButtonGroup> DefineButtonGroups();

    // The Load/Save Toolbars dialog, modal.
    void ShowSaveDialog(QWidget* parent);
    void ShowLoadDialog(QWidget* parent);

    // Tool tips on the toolbars, and the cool look (a button's border shows under the mouse);
    // kept in the profile.
    void SetShowTooltips(bool on);
    bool ShowTooltips() const { return m_showTooltips; }
    void SetCoolLook(bool on);
    bool CoolLook() const { return m_coolLook; }

    vx::MDIFrameWnd* Frame() const { return m_frame; }

private:
    vx::ToolBar* MakeToolBar(uint32_t id, const QString& name, Qt::ToolBarAreas allowed);
    QWidget* MakeControl(uint32_t id, QWidget* parent);
    void PrepareButtonActions(const QList<uint32_t>& ids);
    void FloatToolBar(vx::ToolBar* bar);
    uint32_t NextUserId() const;
    QList<vx::ToolBar*> TopToolBarsInOrder() const;
    QString ButtonName(uint32_t id, const QString& name);

    vx::MDIFrameWnd* m_frame;
    uint32_t m_nextId = kFirstToolBarId;
    uint32_t m_previousId = 0;
    QString m_tbarPath;
    std::vector<Definition> m_definitions;
    bool m_showTooltips = true;
    bool m_coolLook = true;
    // The rows are ours (made for the window's width), not a layout the profile restored.
    bool m_arranged = false;
    QSize m_rowsSize; // the frame's size the rows were last looked at for
    // The menus' commands, read once for the texts of buttons whose menu is not built yet.
    std::optional<CVXCommandList> m_menuCommands;
};

// The profile section of the layout ("Toolbars\tb").
QString ToolBarSection();
