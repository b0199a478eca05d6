#pragma once
// The program's main window: the MDI frame with the menus, the status bar and its progress
// window. Its docking bars and toolbars join it in their own places of the creation.

#include "vx/frame.h"

#include <cstdint>

class CVXStatusBar;
class CLumoraApp;

inline constexpr uint32_t IDR_MAINFRAME = 128;
inline constexpr uint32_t IDR_LUMORATYPE = 129;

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

    CVXStatusBar* StatusBar() const { return m_statusBar; }

private:
    CLumoraApp* m_app;
    CVXStatusBar* m_statusBar = nullptr;
};
