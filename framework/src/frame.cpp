#include "vx/frame.h"

#include "vx/application.h"
#include "vx/docmanager.h"
#include "vx/document.h"
#include "vx/statusbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QMdiArea>
#include <QMenuBar>

namespace vx {

MDIFrameWnd::MDIFrameWnd() : m_mdiArea(new QMdiArea(this)), m_commands(this, this)
{
    setCentralWidget(m_mdiArea);
    setAcceptDrops(true);
    QObject::connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        const uint32_t id = window ? m_documentMenus : m_noDocumentMenus;
        if (id != 0)
            ShowMenus(id);
    });
}

void MDIFrameWnd::SetMenuIds(uint32_t noDocument, uint32_t document)
{
    m_noDocumentMenus = noDocument;
    m_documentMenus = document;
}

void MDIFrameWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MDIFrameWnd::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    Application* app = AppPtr();
    if (!app)
        return;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            GuardedDispatch(false, [&] { app->OpenDocumentFile(url.toLocalFile()); });
    }
}

MDIFrameWnd::~MDIFrameWnd() = default;

bool MDIFrameWnd::LoadFrame(uint32_t resourceId)
{
    if (!ShowMenus(resourceId))
        return false;
    setWindowTitle(QApplication::applicationDisplayName());
    return OnCreate();
}

bool MDIFrameWnd::OnCreate()
{
    return true;
}

bool MDIFrameWnd::ShowMenus(uint32_t resourceId)
{
    if (!m_menus.contains(resourceId)) {
        const MenuResource* resource = Resources().Menu(resourceId);
        if (!resource)
            return false;
        m_menus.insert(resourceId, m_commands.BuildMenus(*resource, this));
    }
    if (m_shownMenus == resourceId)
        return true;
    QMenuBar* bar = menuBar();
    bar->clear();
    for (QMenu* menu : m_menus.value(resourceId))
        bar->addMenu(menu);
    m_shownMenus = resourceId;
    return true;
}

DocFrame* MDIFrameWnd::MDIGetActive() const
{
    return dynamic_cast<DocFrame*>(m_mdiArea->currentSubWindow());
}

bool MDIFrameWnd::OnCmdMsg(uint32_t id, int code, CmdUI* ui, HandlerProbe* probe)
{
    // A child frame's chain ends with the application.
    if (DocFrame* child = MDIGetActive())
        return child->OnCmdMsg(id, code, ui, probe) || DispatchOwnMap(id, code, ui, probe);
    if (DispatchOwnMap(id, code, ui, probe))
        return true;
    Application* app = AppPtr();
    return app && app->OnCmdMsg(id, code, ui, probe);
}

bool MDIFrameWnd::PreTranslateMessage(const QKeyEvent&)
{
    return false;
}

void MDIFrameWnd::SetStatusBar(StatusBar* bar)
{
    m_statusBar = bar;
    setStatusBar(bar);
}

void MDIFrameWnd::OnClose()
{
    // The documents are asked first; a refusal keeps the window and the program.
    if (Application* app = AppPtr(); app && app->m_pDocManager) {
        if (!app->m_pDocManager->SaveAllModified())
            return;
        app->m_pDocManager->CloseAllDocuments(false);
    }
    m_closing = true;
    hide();
    deleteLater();
}

void MDIFrameWnd::OnUpdateIdle()
{
    UpdateFrameTitle();
}

void MDIFrameWnd::UpdateFrameTitle()
{
    QString title = QApplication::applicationDisplayName();
    if (DocFrame* child = MDIGetActive(); child && child->GetActiveDocument())
        title += QStringLiteral(" - ") + child->GetActiveDocument()->GetTitle();
    if (windowTitle() != title)
        setWindowTitle(title);
}

void MDIFrameWnd::closeEvent(QCloseEvent* event)
{
    // The frame decides itself; a refusal keeps the window.
    event->ignore();
    if (m_closing)
        return;
    GuardedDispatch(false, [&] { OnClose(); });
}

} // namespace vx
