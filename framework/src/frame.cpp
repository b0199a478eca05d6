/*
 * Runs the main window that holds the document frames in a QMdiArea. Commands go to the active
 * child first and then to this frame, while activation of a child switches between two sets of
 * menus. Menu sets are built once per resource id and kept, and the one with the new-window
 * command also gets a list of open windows each time it opens. Closing first asks the document
 * manager, and only its consent leads to closing the documents and deleting the frame.
 */
#include "vx/frame.h"

#include "vx/application.h"
#include "vx/docmanager.h"
#include "vx/document.h"
#include "vx/doctemplate.h"
#include "vx/statusbar.h"
#include "vx/toolbar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace vx {

const CommandMap* MDIFrameWnd::ThisCommandMap()
{
    // Both tile commands lead to the same handler, which ignores the direction because QMdiArea
    // offers a single tiling.
    static const CommandMap map = CommandMapOf<MDIFrameWnd>(CommandTarget::ThisCommandMap())
                                      .OnCommand(ID_WINDOW_NEW, &MDIFrameWnd::OnWindowNew)
                                      .OnCommand(ID_WINDOW_ARRANGE, &MDIFrameWnd::OnWindowArrange)
                                      .OnCommand(ID_WINDOW_CASCADE, &MDIFrameWnd::OnWindowCascade)
                                      .OnCommandRange(ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT,
                                                      [](MDIFrameWnd& f, int) { f.OnWindowTile(); })
                                      .OnUpdateRange(ID_WINDOW_NEW, ID_WINDOW_TILE_VERT, &MDIFrameWnd::OnUpdateWindowCommand)
                                      .Done();
    return &map;
}

MDIFrameWnd::MDIFrameWnd() : m_mdiArea(new QMdiArea(this)), m_commands(this, this)
{
    InstallPreTranslateFilter();
    setCentralWidget(m_mdiArea);
    setAcceptDrops(true);
    // A null window means that no child is active, which selects the menus for no document. An id
    // of 0 leaves the present menus alone, so nothing changes here until SetMenuIds has been
    // called.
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
    // Each file is dispatched on its own call, and URLs that are not local files are skipped.
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            GuardedDispatch(false, [&] { app->OpenDocumentFile(url.toLocalFile()); });
    }
}

MDIFrameWnd::~MDIFrameWnd() = default;

// The menus come first: an unknown resource id returns false before the title is set or OnCreate
// runs.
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

// Builds the menus of an id on first use and takes them from m_menus later, so HookWindowMenu
// connects each set once. Clearing the bar removes only the entries, not the menus, which is why a
// set can be shown again. An unknown id returns false and leaves the bar as it was.
bool MDIFrameWnd::ShowMenus(uint32_t resourceId)
{
    if (!m_menus.contains(resourceId)) {
        const MenuResource* resource = Resources().Menu(resourceId);
        if (!resource)
            return false;
        m_menus.insert(resourceId, m_commands.BuildMenus(*resource, this));
        HookWindowMenu(m_menus.value(resourceId));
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
    // currentSubWindow() keeps its answer while the application is inactive, unlike
    // activeSubWindow(), so commands and title still find the child. A null or other kind of
    // window gives null.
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

bool MDIFrameWnd::PreTranslateMessage(const QKeyEvent& event)
{
    return TranslateAccelerator(m_accelerators, event, this);
}

// Opens a second frame on the active child's document. It returns null without an active document
// that has a template; the initial update runs only after the frame exists.
DocFrame* MDIFrameWnd::CreateNewWindow()
{
    DocFrame* active = MDIGetActive();
    Document* document = active ? active->GetActiveDocument() : nullptr;
    DocTemplate* docTemplate = document ? document->GetDocTemplate() : nullptr;
    if (!docTemplate)
        return nullptr;
    DocFrame* frame = docTemplate->CreateNewFrame(document, active);
    if (frame)
        docTemplate->InitialUpdateFrame(frame, document, true);
    return frame;
}

void MDIFrameWnd::OnWindowNew()
{
    CreateNewWindow();
}

void MDIFrameWnd::OnWindowArrange()
{
    // Minimised frames line up along the bottom of the area, left to right.
    int x = 0;
    for (QMdiSubWindow* window : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isMinimized())
            continue;
        // In a viewport 600 high, two minimised windows of 160 by 30 land at (0, 570) and (160,
        // 570). Windows that are not minimised take up no width.
        window->move(x, m_mdiArea->viewport()->height() - window->height());
        x += window->width();
    }
}

void MDIFrameWnd::OnWindowCascade()
{
    m_mdiArea->cascadeSubWindows();
}

void MDIFrameWnd::OnWindowTile()
{
    m_mdiArea->tileSubWindows();
}

void MDIFrameWnd::OnUpdateWindowCommand(CmdUI& ui)
{
    ui.Enable(MDIGetActive() != nullptr);
}

void MDIFrameWnd::HookWindowMenu(const QList<QMenu*>& menus)
{
    // The window menu is recognised by its content, an item whose data is ID_WINDOW_NEW, so its
    // title and position do not matter.
    for (QMenu* menu : menus) {
        const QList<QAction*> items = menu->actions();
        const bool isWindowMenu = std::any_of(items.begin(), items.end(), [](QAction* a) {
            return !a->isSeparator() && !a->menu() && a->data().toUInt() == ID_WINDOW_NEW;
        });
        if (!isWindowMenu)
            continue;
        QMdiArea* area = m_mdiArea;
        // Connected after the update pass, so that the list is not disabled as unhandled.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, area] { ListWindows(*menu, *area); });
    }
}

void MDIFrameWnd::ListWindows(QMenu& menu, QMdiArea& area)
{
    static const char* const kListed = "vxWindowListEntry";
    // Entries from the last opening are found by their property and removed, or the list would
    // grow each time. actions() returns a copy, so removal does not disturb the loop.
    for (QAction* a : menu.actions()) {
        if (a->property(kListed).toBool()) {
            menu.removeAction(a);
            a->deleteLater();
        }
    }
    const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    QAction* separator = menu.addSeparator();
    separator->setProperty(kListed, true);
    QMdiSubWindow* current = area.currentSubWindow();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        QString title = window->windowTitle();
        // Doubling the ampersand keeps it visible instead of making it a shortcut mark: the first
        // window, "R&D", becomes "&1 R&&D".
        title.replace(u'&', QStringLiteral("&&"));
        QAction* entry = menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        entry->setProperty(kListed, true);
        entry->setData(uint32_t(AFX_IDM_FIRST_MDICHILD + i));
        entry->setCheckable(true);
        entry->setChecked(window == current);
        // The entry can outlast its window, as the list is rebuilt only when the menu opens; the
        // QPointer is then null and the click does nothing.
        QPointer<QMdiSubWindow> target(window);
        QObject::connect(entry, &QAction::triggered, &area, [&area, target] {
            if (target)
                area.setActiveSubWindow(target);
        });
    }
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
    // Set so that further close events are ignored until the deferred deletion. deleteLater() is
    // needed because closeEvent of this same object may still be running.
    m_closing = true;
    hide();
    deleteLater();
}

void MDIFrameWnd::OnUpdateIdle()
{
    // Runs repeatedly, so hidden tool bars are skipped and the title is compared before it is set.
    for (ToolBar* bar : ToolBars(this)) {
        if (bar->isVisible())
            bar->UpdateButtons(this);
    }
    UpdateFrameTitle();
}

void MDIFrameWnd::UpdateFrameTitle()
{
    QString title = QApplication::applicationDisplayName();
    // With the application name "App" and an active document titled "a.txt" the title reads "App -
    // a.txt"; without a document it is just "App".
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
