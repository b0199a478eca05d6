#include "mainframe.h"

#include "aboutsheet.h"
#include "dockbars.h"
#include "lumoraapp.h"
#include "toolbarmgr.h"
#include "vxstatusbar.h"

#include "document/docshell.h"
#include "explorer/vxexplorerbar.h"
#include "foundation/stringcache.h"
#include "foundation/vxprofilekeys.h"
#include "vx/application.h"
#include "vx/profile.h"
#include "vxdb/vxappservices.h"

#include <QAction>
#include <QApplication>
#include <QScreen>

namespace {

// The value of a side never stored, and the top stored while maximised.
constexpr int kNoPlacement = -32768;

// The repair station's requests: 1 redraws the active document's views.
int RepairStationRequest(int code)
{
    IVXAppServices* services = VXGetProcessAppServices();
    if (code == 1 && services) {
        if (IVXDocument* document = services->GetActiveDocument()) {
            document->UpdateAllViews(nullptr, 2, {});
            return 1;
        }
    }
    return 0;
}

} // namespace

const vx::CommandMap* CMainFrame::FrameCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CMainFrame>(vx::MDIFrameWnd::ThisCommandMap())
                                          .OnCommand(vx::ID_APP_ABOUT, &CMainFrame::OnAppAbout)
                                          .OnCommandRange(ID_DRAW_STYLE_FIRST, ID_DRAW_STYLE_LAST, &CMainFrame::OnDrawStyle)
                                          .OnUpdateRange(ID_DRAW_STYLE_FIRST, ID_DRAW_STYLE_LAST, &CMainFrame::OnUpdateDrawStyle)
                                          .OnCommand(ID_PANELIZE_MODE, &CMainFrame::OnPanelizeMode)
                                          .OnUpdate(ID_PANELIZE_MODE, &CMainFrame::OnUpdatePanelizeMode)
                                          .Done();
    return &map;
}

// The commands of the toolbars, the bars, the modes and the rest of the window.
const vx::CommandMap* CMainFrame::ThisCommandMap()
{
    static const vx::CommandMap map = [] {
        auto map = vx::CommandMapOf<CMainFrame>(FrameCommandMap());
        map.OnCommand(32773, &CMainFrame::OnCustomize);
        for (uint32_t id : ViewBarCommands()) {
            map.OnCommandRange(id, id, &CMainFrame::OnViewBar);
            map.OnUpdate(id, &CMainFrame::OnUpdateViewBar);
        }
        for (uint32_t id : ViewToolBarCommands()) {
            map.OnCommandRange(id, id, &CMainFrame::OnViewToolBar);
            map.OnUpdate(id, &CMainFrame::OnUpdateViewToolBar);
        }
        map.OnCommandRange(32850, 32852, &CMainFrame::OnSwitchMode).OnUpdateRange(32850, 32852, &CMainFrame::OnUpdateSwitchMode);
        map.OnCommandRange(32853, 32854, &CMainFrame::OnIncludeCategory)
            .OnUpdateRange(32853, 32854, &CMainFrame::OnUpdateIncludeCategory);
        map.OnControl(vx::CBN_SELCHANGE, 1077, &CMainFrame::OnUnitsSelChange).OnUpdate(1077, &CMainFrame::OnUpdateUnitsCombo);
        for (uint32_t id : {32976u, 32781u, 32782u, 32838u, 32837u, 33496u})
            map.OnUpdate(id, &CMainFrame::OnUpdateNeedsJob);
        map.OnCommand(32833, &CMainFrame::OnContextKey).OnCommand(1098, &CMainFrame::OnChangeStyle);
        map.OnCommand(57667, &CMainFrame::OnHelpFinder).OnCommand(57671, &CMainFrame::OnHelpFinder);
        map.OnCommand(57669, &CMainFrame::OnContextHelp).OnCommand(32958, &CMainFrame::OnWebPage);
        for (const auto& [first, last] : ScriptCommandRanges())
            map.OnCommandRange(first, last, [](CMainFrame& f, int) { f.OnScriptCommand(); });
        map.OnUpdateRange(32813, 32814, &CMainFrame::OnUpdateScriptRun);
        return map.Done();
    }();
    return &map;
}

CMainFrame::CMainFrame(CLumoraApp* app) : m_app(app), m_toolBarMgr(std::make_unique<CVXToolBarMgr>(this))
{
    setObjectName(QStringLiteral("mainframe"));
    SetMenuIds(IDR_MAINFRAME, IDR_LUMORATYPE);
    resize(1024, 720);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::LoadFrame(uint32_t resourceId)
{
    if (!vx::MDIFrameWnd::LoadFrame(resourceId))
        return false;
    setWindowTitle(QApplication::applicationName());
    return true;
}

int CMainFrame::DrawStyleOf(uint32_t id)
{
    switch (id) {
    case 32824:
        return 2; // Ball and Stick
    case 32825:
        return 3; // Mix Colors
    case 32826:
        return 4; // Directional
    case 32827:
        return 1; // Transparent
    default:
        return 0; // Normal
    }
}

void CMainFrame::OnDrawStyle(int id)
{
    VXViewInfo().SetDrawingStyle(DrawStyleOf(uint32_t(id)));
}

void CMainFrame::OnUpdateDrawStyle(vx::CmdUI& ui)
{
    const CVXViewInfo& info = VXViewInfo();
    ui.Enable(m_app && m_app->GetActiveJob() && !info.panelize);
    ui.SetCheck(info.drawStyle == DrawStyleOf(ui.Id()) ? 1 : 0);
}

void CMainFrame::OnPanelizeMode()
{
    CVXViewInfo& info = VXViewInfo();
    const bool was = info.panelize;
    info.SetPanelizeMode(!was);
    if (was)
        VXDocumentShell().SwitchMode(0);
}

void CMainFrame::OnUpdatePanelizeMode(vx::CmdUI& ui)
{
    ui.Enable(m_app && m_app->GetActiveJob() && g_nInteractionMode != 2);
    ui.SetCheck(VXViewInfo().panelize ? 1 : 0);
}

bool CMainFrame::OnCreate()
{
    if (!vx::MDIFrameWnd::OnCreate())
        return false;
    m_statusBar = new CVXStatusBar(m_app ? m_app->Ticks() : nullptr, this);
    SetStatusBar(m_statusBar);
    if (!m_statusBar->SetDefaultIndicators())
        return false;
    DefineToolBars();
    RestoreWindowPlacement();
    if (!CreateDockingBars())
        return false;
    // Qt restores the layout of bars that exist, so the saved layout comes after every bar. It
    // goes into the frame in its normal state: restored into a hidden maximised frame, Qt lays
    // it out with dangling items when the frame shows, and every start after an exit from a
    // maximised frame crashed.
    const bool maximised = windowState() & Qt::WindowMaximized;
    if (maximised)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    m_toolBarMgr->LoadToolBarState();
    if (maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
    SetAboutMenuText();
    return true;
}

bool CMainFrame::CreateDockingBars()
{
    // A bar already present keeps its state (a DFM bar found so is hidden); the others are made,
    // the DFM bars hidden and the rest shown.
    auto existing = [this](uint32_t id) { return vx::GetControlBar(this, id); };
    QList<vx::ControlBar*> newDfm;
    auto dfmBar = [&]<class TBar>(TBar*& member, uint32_t id, const QString& title) {
        if (vx::ControlBar* bar = existing(id)) {
            member = dynamic_cast<TBar*>(bar);
            vx::ShowControlBar(bar, false, false);
            return;
        }
        member = new TBar(id, title, this);
        member->setAllowedAreas(Qt::AllDockWidgetAreas);
        newDfm.append(member);
    };
    dfmBar(m_dfmCategoriesBar, ID_DFM_CATEGORIES_BAR, QStringLiteral("Categories View"));
    dfmBar(m_dfmHistogramsBar, ID_DFM_HISTOGRAMS_BAR, QStringLiteral("Histograms View"));
    dfmBar(m_dfmResultsBar, ID_DFM_RESULTS_BAR, QStringLiteral("Results View"));

    bool newRepair = false;
    if (vx::ControlBar* bar = existing(ID_REPAIRSTATION_BAR)) {
        m_repairStationBar = dynamic_cast<CVXRepairStationBar*>(bar);
    } else {
        m_repairStationBar = new CVXRepairStationBar(LoadStr(ID_REPAIRSTATION_BAR), &RepairStationRequest, this);
        m_repairStationBar->setAllowedAreas(Qt::AllDockWidgetAreas);
        newRepair = true;
    }
    // Made when the frame has none with the id; make(title) makes the bar.
    auto place = [&]<class TBar>(TBar*& member, uint32_t id, Qt::DockWidgetAreas areas, auto make) {
        if (vx::ControlBar* bar = existing(id)) {
            member = dynamic_cast<TBar*>(bar);
            return false;
        }
        member = make();
        member->setAllowedAreas(areas);
        return true;
    };
    const bool newExplorer = place(m_explorerBar, ID_EXPLORER_BAR, Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea, [&] {
        return new CVXExplorerBar(ID_EXPLORER_BAR, LoadStr(ID_EXPLORER_BAR), this);
    });
    const bool newCoordinates = place(m_coordinatesBar, ID_COORDINATES_BAR, Qt::AllDockWidgetAreas, [&] {
        return new CVXCoordinatesBar(QStringLiteral("Coordinates and Selection Summary"), this);
    });
    const bool newNav = place(m_navBar, ID_NAVIGATION_BAR, Qt::AllDockWidgetAreas,
                              [&] { return new CVXNavBar(LoadStr(ID_NAVIGATION_BAR), this); });

    // Docking: on each side column 0 lies at the frame's edge. On the right the DFM bars share
    // the inner column and the repair station has the outer one.
    // Split first, tabbed afterwards: a split beside a tabbed bar would join its tabs.
    vx::ControlBar* firstDfm = nullptr;
    QList<vx::ControlBar*> tabbed;
    for (vx::ControlBar* bar : {static_cast<vx::ControlBar*>(m_dfmCategoriesBar),
                                static_cast<vx::ControlBar*>(m_dfmHistogramsBar),
                                static_cast<vx::ControlBar*>(m_dfmResultsBar)}) {
        if (!bar || dockWidgetArea(bar) != Qt::NoDockWidgetArea)
            continue;
        if (!firstDfm) {
            addDockWidget(Qt::RightDockWidgetArea, bar);
            firstDfm = bar;
        } else {
            tabbed.append(bar);
        }
    }
    if (newRepair) {
        if (firstDfm)
            splitDockWidget(firstDfm, m_repairStationBar, Qt::Horizontal);
        else
            addDockWidget(Qt::RightDockWidgetArea, m_repairStationBar, Qt::Horizontal);
    }
    for (vx::ControlBar* bar : tabbed)
        tabifyDockWidget(firstDfm, bar);
    // On the left the coordinates and navigation bars share the outer column, the explorer has
    // the inner one.
    if (newCoordinates)
        addDockWidget(Qt::LeftDockWidgetArea, m_coordinatesBar, Qt::Vertical);
    if (newExplorer) {
        if (dockWidgetArea(m_coordinatesBar) == Qt::LeftDockWidgetArea)
            splitDockWidget(m_coordinatesBar, m_explorerBar, Qt::Horizontal);
        else
            addDockWidget(Qt::LeftDockWidgetArea, m_explorerBar, Qt::Horizontal);
    }
    if (newNav) {
        if (dockWidgetArea(m_coordinatesBar) == Qt::LeftDockWidgetArea)
            splitDockWidget(m_coordinatesBar, m_navBar, Qt::Vertical);
        else
            addDockWidget(Qt::LeftDockWidgetArea, m_navBar, Qt::Vertical);
    }
    // Starting widths of the columns: 150 on the left, 200 for the DFM views and 150 for the
    // repair station.
    if (newCoordinates && newExplorer)
        resizeDocks({m_coordinatesBar, m_explorerBar}, {150, 150}, Qt::Horizontal);
    if (newRepair && firstDfm)
        resizeDocks({firstDfm, m_repairStationBar}, {200, 150}, Qt::Horizontal);
    // Docked first and hidden afterwards: a hidden bar takes no part in a split.
    for (vx::ControlBar* bar : newDfm)
        bar->hide();
    if (newRepair)
        resizeDocks({m_repairStationBar}, {150}, Qt::Horizontal);
    return true;
}

void CMainFrame::OnAppAbout()
{
    constexpr uint32_t IDS_ABOUT_CAPTION = 20005; // "About %s"
    CHelpAboutSheet sheet(FormatStr(IDS_ABOUT_CAPTION, QApplication::applicationName()), this);
    sheet.DoModal();
}

void CMainFrame::RefreshDFMViews(int mask)
{
    const std::pair<int, vx::ControlBar*> bars[] = {
        {1, m_dfmCategoriesBar}, {2, m_dfmHistogramsBar}, {4, m_dfmResultsBar}};
    for (const auto& [bit, bar] : bars) {
        if ((mask & bit) && bar)
            vx::SendMessage(bar, vx::WM_DFM_REFRESH);
    }
}

void CMainFrame::RestoreWindowPlacement()
{
    vx::Profile& profile = vx::AppProfile();
    const int top = profile.GetProfileInt(SettingsSection(), QStringLiteral("FrameTop"), kNoPlacement);
    if (top >= 0) {
        const int bottom = profile.GetProfileInt(SettingsSection(), QStringLiteral("FrameBottom"), kNoPlacement);
        const int left = profile.GetProfileInt(SettingsSection(), QStringLiteral("FrameLeft"), kNoPlacement);
        const int right = profile.GetProfileInt(SettingsSection(), QStringLiteral("FrameRight"), kNoPlacement);
        const QRect rect(left, top, right - left, bottom - top);
        // A rectangle stored on a screen that is gone would open the window out of sight.
        bool onScreen = false;
        for (const QScreen* screen : QGuiApplication::screens())
            onScreen = onScreen || screen->availableGeometry().intersects(rect);
        if (rect.isValid() && onScreen) {
            setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
            setGeometry(rect);
            if (!isMinimized())
                return;
        }
    }
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void CMainFrame::SaveWindowPlacement()
{
    if (isMinimized())
        return;
    vx::Profile& profile = vx::AppProfile();
    const QRect rect = isMaximized() ? normalGeometry() : geometry();
    profile.WriteProfileInt(SettingsSection(), QStringLiteral("FrameTop"), isMaximized() ? kNoPlacement : rect.top());
    profile.WriteProfileInt(SettingsSection(), QStringLiteral("FrameBottom"), rect.top() + rect.height());
    profile.WriteProfileInt(SettingsSection(), QStringLiteral("FrameLeft"), rect.left());
    profile.WriteProfileInt(SettingsSection(), QStringLiteral("FrameRight"), rect.left() + rect.width());
}

void CMainFrame::SetPaneText(int pane, const QString& text)
{
    if (m_statusBar)
        m_statusBar->SetPaneText(pane, text, true);
}

void CMainFrame::SetAboutMenuText()
{
    QAction* about = Commands().Find(vx::ID_APP_ABOUT);
    if (!about)
        return;
    QString text = about->text().left(256);
    const qsizetype at = text.indexOf(QStringLiteral("Lumora"));
    if (at >= 0)
        text.truncate(at);
    about->setText(text + QApplication::applicationName() + QStringLiteral("..."));
}

void CMainFrame::ResetMenu()
{
    SetAboutMenuText();
    ShowMenus(ShownMenus() ? ShownMenus() : IDR_MAINFRAME);
}

void CMainFrame::OnClose()
{
    if (m_customizing)
        return;
    if (m_app)
        m_app->SetExiting();
    m_toolBarMgr->SaveToolBarState();
    SaveWindowPlacement();
    vx::MDIFrameWnd::OnClose();
}
