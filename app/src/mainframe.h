#pragma once
// The program's main window: the MDI frame with the menus, the status bar and its progress
// window, and its seven docking bars. Its toolbars join it in their own place of the creation.

#include "vx/frame.h"

#include <cstdint>

class CVXStatusBar;
class CLumoraApp;
class CVXDFMCategoriesBar;
class CVXDFMHistogramsBar;
class CVXDFMResultsBar;
class CVXRepairStationBar;
class CVXCoordinatesBar;
class CVXNavBar;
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

private:
    bool CreateDockingBars();

    CLumoraApp* m_app;
    CVXStatusBar* m_statusBar = nullptr;
    CVXDFMCategoriesBar* m_dfmCategoriesBar = nullptr;
    CVXDFMHistogramsBar* m_dfmHistogramsBar = nullptr;
    CVXDFMResultsBar* m_dfmResultsBar = nullptr;
    CVXRepairStationBar* m_repairStationBar = nullptr;
    vx::ControlBar* m_explorerBar = nullptr;
    CVXCoordinatesBar* m_coordinatesBar = nullptr;
    CVXNavBar* m_navBar = nullptr;
};
