#include "mainframe.h"

#include "lumoraapp.h"
#include "vxstatusbar.h"

#include "vx/application.h"

#include <QAction>
#include <QApplication>

const vx::CommandMap* CMainFrame::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CMainFrame>(vx::MDIFrameWnd::ThisCommandMap()).Done();
    return &map;
}

CMainFrame::CMainFrame(CLumoraApp* app) : m_app(app)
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

bool CMainFrame::OnCreate()
{
    if (!vx::MDIFrameWnd::OnCreate())
        return false;
    m_statusBar = new CVXStatusBar(m_app ? m_app->Ticks() : nullptr, this);
    SetStatusBar(m_statusBar);
    if (!m_statusBar->SetDefaultIndicators())
        return false;
    SetAboutMenuText();
    return true;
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
    if (m_app)
        m_app->SetExiting();
    vx::MDIFrameWnd::OnClose();
}
