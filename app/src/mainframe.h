#pragma once
// The program's main window: the MDI frame with the menus, the status bar and its progress
// window, and its seven docking bars. Its toolbars join it in their own place of the creation.

#include "vx/frame.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CVXStatusBar;
class CLumoraApp;
class CVXDFMCategoriesBar;
class CVXDFMHistogramsBar;
class CVXDFMResultsBar;
class CVXRepairStationBar;
class CVXCoordinatesBar;
class CVXNavBar;
class CVXToolBarMgr;
class CLumoraDoc;
class QComboBox;
class QUrl;
namespace vx {
class ControlBar;
}

inline constexpr uint32_t IDR_MAINFRAME = 128;
inline constexpr uint32_t IDR_LUMORATYPE = 129;
// The drawing styles (32824 Ball and Stick to 32828 Normal) and the panel edit mode.
inline constexpr uint32_t ID_DRAW_STYLE_FIRST = 32824;
inline constexpr uint32_t ID_DRAW_STYLE_LAST = 32828;
inline constexpr uint32_t ID_PANELIZE_MODE = 32829;

class CMainFrame : public vx::MDIFrameWnd {
    VX_DECLARE_COMMAND_MAP()
public:
    explicit CMainFrame(CLumoraApp* app);
    ~CMainFrame() override;

    bool LoadFrame(uint32_t resourceId) override;
    bool OnCreate() override;
    void OnClose() override;

    // Sets a status pane's text and paints it at once, also inside long loops.
    void SetPaneText(int pane, const QString& text);
    // The About item reads "&About " with the application's name and "...".
    void SetAboutMenuText();
    void ResetMenu();
    // Help > About: the About sheet, modal.
    void OnAppAbout();
    // The style of a style command's id.
    static int DrawStyleOf(uint32_t id);
    // Only with a job, and not in the panel edit mode, whose "Panel Layout" stands for a style.
    void OnDrawStyle(int id);
    void OnUpdateDrawStyle(vx::CmdUI& ui);
    // Leaving the panel edit mode returns the view to the arrow mode.
    void OnPanelizeMode();
    void OnUpdatePanelizeMode(vx::CmdUI& ui);

    CVXStatusBar* StatusBar() const { return m_statusBar; }

    // Toolbars: the manager, the twelve default toolbars, the Customize sheet and the pop-up
    // menu over the toolbars. While the sheet is open the frame runs no commands and its
    // toolbars take buttons dragged from the sheet.
    CVXToolBarMgr* GetToolBarMgr() const { return m_toolBarMgr.get(); }
    void DefineToolBars();
    void OnCustomize();
    bool IsCustomizing() const { return m_customizing; }
    // The toolbars' pop-up menu when a toolbar lies under the screen point; false otherwise.
    bool ShowToolBarPopup(QPoint screenPoint);
    bool OnCommand(uintptr_t wParam, intptr_t lParam) override;

    // Bars shown and hidden from the View menu, and toolbars by their names.
    void OnViewBar(int id);
    void OnUpdateViewBar(vx::CmdUI& ui);
    void OnViewToolBar(int id);
    void OnUpdateViewToolBar(vx::CmdUI& ui);
    // The view's modes; Box Select never shows a check mark.
    void OnSwitchMode(int id);
    void OnUpdateSwitchMode(vx::CmdUI& ui);
    // Points and lines in selections: a refused change, or any change in the panel edit mode,
    // beeps.
    void OnIncludeCategory(int id);
    void OnUpdateIncludeCategory(vx::CmdUI& ui);
    // The units combo: a choice sets the document's display units; the combo follows the
    // document except while it has the focus.
    void OnUnitsSelChange();
    void OnUpdateUnitsCombo(vx::CmdUI& ui);
    void UpdateUnitsCombo();
    QComboBox* UnitsCombo() const;
    void OnUpdateNeedsJob(vx::CmdUI& ui);
    // The context-menu key: a right click at the mouse pointer.
    void OnContextKey();
    void OnChangeStyle() {}
    // A new window on the active document, showing the bottom side when the active one does.
    void OnWindowNew() override;
    void OnHelpFinder();
    void OnContextHelp();
    // The maker's web page in the desktop's browser; only http and https addresses are opened.
    void OnWebPage();
    static void OpenWebPage(const QString& address);
    static QString WebAddress();
    // What opens a web address in the desktop's browser (tests give their own); null restores it.
    static void SetUrlOpener(std::function<bool(const QUrl&)> opener);
    // Scripts are not part of this edition.
    void OnScriptCommand();
    void OnUpdateScriptRun(vx::CmdUI& ui);

    vx::ControlBar* ExplorerBar() const { return m_explorerBar; }
    CVXCoordinatesBar* CoordinatesBar() const { return m_coordinatesBar; }
    CVXNavBar* NavBar() const { return m_navBar; }
    CVXRepairStationBar* RepairStationBar() const { return m_repairStationBar; }
    CVXDFMCategoriesBar* DFMCategoriesBar() const { return m_dfmCategoriesBar; }
    CVXDFMHistogramsBar* DFMHistogramsBar() const { return m_dfmHistogramsBar; }
    CVXDFMResultsBar* DFMResultsBar() const { return m_dfmResultsBar; }
    // Refreshes the DFM views of the mask: 1 categories, 2 histograms, 4 results.
    void RefreshDFMViews(int mask);

    // The window rectangle from the profile: a stored top below 0 (or none) maximises, and a
    // rectangle that no screen shows any more maximises too.
    void RestoreWindowPlacement();
    // Writes the window rectangle unless the window is minimised; a maximised window stores a
    // negative top.
    void SaveWindowPlacement();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The map of the frame's first commands; ThisCommandMap adds the rest on top of it.
    static const vx::CommandMap* FrameCommandMap();
    static const std::vector<uint32_t>& ViewBarCommands();
    static const std::vector<uint32_t>& ViewToolBarCommands();
    static const std::vector<std::pair<uint32_t, uint32_t>>& ScriptCommandRanges();
    bool CreateDockingBars();
    void SetCustomizing(bool on);
    CLumoraDoc* ActiveLumoraDoc() const;

    CLumoraApp* m_app;
    CVXStatusBar* m_statusBar = nullptr;
    CVXDFMCategoriesBar* m_dfmCategoriesBar = nullptr;
    CVXDFMHistogramsBar* m_dfmHistogramsBar = nullptr;
    CVXDFMResultsBar* m_dfmResultsBar = nullptr;
    CVXRepairStationBar* m_repairStationBar = nullptr;
    vx::ControlBar* m_explorerBar = nullptr;
    CVXCoordinatesBar* m_coordinatesBar = nullptr;
    CVXNavBar* m_navBar = nullptr;
    std::unique_ptr<CVXToolBarMgr> m_toolBarMgr;
    bool m_customizing = false;
};
