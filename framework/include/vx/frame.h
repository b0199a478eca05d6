#pragma once
// Frames. The main frame is a QMainWindow with an MDI area; its commands go to the active child
// frame's chain (view, document, template, child frame, application), then to itself and the
// application. Its menus are built from menu resources on the shared actions.

#include "vx/accelerator.h"
#include "vx/commandregistry.h"
#include "vx/commandtarget.h"
#include "vx/mdichildwnd.h"

#include <QHash>
#include <QList>
#include <QMainWindow>

#include <cstdint>
#include <memory>

class QMdiArea;
class QMenu;

namespace vx {

class StatusBar;

// The Window menu's commands, and the first id of its list of windows.
inline constexpr uint32_t ID_WINDOW_NEW = 57648;
inline constexpr uint32_t ID_WINDOW_ARRANGE = 57649;
inline constexpr uint32_t ID_WINDOW_CASCADE = 57650;
inline constexpr uint32_t ID_WINDOW_TILE_HORZ = 57651;
inline constexpr uint32_t ID_WINDOW_TILE_VERT = 57652;
inline constexpr uint32_t AFX_IDM_FIRST_MDICHILD = 0xFF00;

class MDIFrameWnd : public QMainWindow, public CommandTarget {
    VX_DECLARE_COMMAND_MAP()
public:
    MDIFrameWnd();
    ~MDIFrameWnd() override;

    // Builds the menus of resourceId and the caption, then runs OnCreate. False when either
    // fails; the caller then destroys the frame.
    virtual bool LoadFrame(uint32_t resourceId);
    // Creation of the frame's own parts; false fails LoadFrame.
    virtual bool OnCreate();

    QMdiArea* MdiArea() const { return m_mdiArea; }
    // The current child frame (not necessarily the active window: offscreen windows are not).
    DocFrame* MDIGetActive() const;
    CommandRegistry& Commands() { return m_commands; }
    // The menubar menus built for a menu resource (empty when not built).
    QList<QMenu*> Menus(uint32_t resourceId) const { return m_menus.value(resourceId); }
    // Builds (once) and shows the menus of resourceId in the menubar.
    bool ShowMenus(uint32_t resourceId);
    uint32_t ShownMenus() const { return m_shownMenus; }
    // The menus shown without a child frame and with one; the menubar switches when the active
    // child changes.
    void SetMenuIds(uint32_t noDocument, uint32_t document);

    // The active child's chain, itself, the application.
    bool OnCmdMsg(uint32_t id, int code, CmdUI* ui, HandlerProbe* probe) override;
    // The installed accelerator table, translated onto the frame.
    bool PreTranslateMessage(const QKeyEvent& event) override;
    // Installs the accelerators; they act from the next key on.
    void SetAccelerators(AcceleratorTable table) { m_accelerators = std::move(table); }
    const AcceleratorTable& GetAccelerators() const { return m_accelerators; }

    // Window menu: a new frame on the active document (null when there is none), arranging the
    // minimised frames, cascading and tiling. The menu holding New Window lists the frames at
    // its end when it opens: "&n title", the active one checked.
    virtual void OnWindowNew();
    DocFrame* CreateNewWindow();
    void OnWindowArrange();
    void OnWindowCascade();
    void OnWindowTile();
    void OnUpdateWindowCommand(CmdUI& ui);

    // What closing asks; the base closes the window, which ends the program's loop.
    virtual void OnClose();
    // Idle work of the frame: the update pass of visible bars and the caption.
    virtual void OnUpdateIdle();
    // The caption: the application title, then " - " and the active document's title.
    void UpdateFrameTitle();

    StatusBar* GetStatusBar() const { return m_statusBar; }
    void SetStatusBar(StatusBar* bar);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Files dropped on the frame are opened one by one.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void HookWindowMenu(const QList<QMenu*>& menus);
    static void ListWindows(QMenu& menu, QMdiArea& area);

    QMdiArea* m_mdiArea;
    AcceleratorTable m_accelerators;
    CommandRegistry m_commands;
    QHash<uint32_t, QList<QMenu*>> m_menus;
    uint32_t m_shownMenus = 0;
    uint32_t m_noDocumentMenus = 0;
    uint32_t m_documentMenus = 0;
    StatusBar* m_statusBar = nullptr;
    bool m_closing = false;
};

} // namespace vx
