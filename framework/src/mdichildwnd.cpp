/*
 * Hosts one view in an MDI subwindow and decides what a request to close it leads to. closeEvent
 * passes the request to OnClose, which destroys just this frame while the document has others, and
 * for the last frame asks the document to save before handing the closing to it. Commands are
 * offered to the view first, then to the frame's own map, then to the application target.
 */
#include "vx/mdichildwnd.h"

#include "vx/document.h"
#include "vx/view.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace vx {

namespace {
CommandTarget* g_app = nullptr;
}

void SetAppCommandTarget(CommandTarget* app) { g_app = app; }
CommandTarget* AppCommandTarget() { return g_app; }

DocFrame::DocFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    // Deletion is ours: a refused close must keep the frame, an accepted one detaches first.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

DocFrame::~DocFrame()
{
    if (m_view)
        m_view->DetachDocument();
}

void DocFrame::SetView(View* view)
{
    m_view = view;
    setWidget(view);
}

Document* DocFrame::GetActiveDocument() const { return m_view ? m_view->GetDocument() : nullptr; }

void DocFrame::OnUpdateFrameTitle()
{
    Document* doc = GetActiveDocument();
    if (!doc)
        return;
    const QList<DocFrame*> frames = doc->Frames();
    QString title = doc->GetTitle();
    // Two frames on one document show "Title:1" and "Title:2"; a sole frame shows the bare title.
    if (frames.size() > 1)
        title += QStringLiteral(":%1").arg(frames.indexOf(const_cast<DocFrame*>(this)) + 1);
    setWindowTitle(title);
}

bool DocFrame::OnClose()
{
    Document* doc = GetActiveDocument();
    if (!doc) {
        DestroyWindow();
        return true;
    }
    if (doc->Frames().size() > 1) {
        DestroyWindow();
        return true;
    }
    if (!doc->SaveModified())
        return false;
    doc->OnCloseDocument();
    return true;
}

void DocFrame::DestroyWindow()
{
    if (m_destroying)
        return;
    // Set first, so that a nested call returns at once and closeEvent no longer starts OnClose.
    m_destroying = true;
    if (m_view)
        m_view->DetachDocument();
    hide();
    if (QMdiArea* area = mdiArea())
        area->removeSubWindow(this);
    // Deferred because closeEvent and OnClose of this frame may still be on the stack.
    deleteLater();
}

bool DocFrame::OnCmdMsg(uint32_t id, int code, CmdUI* ui, HandlerProbe* probe)
{
    if (m_view && m_view->OnCmdMsg(id, code, ui, probe))
        return true;
    if (DispatchOwnMap(id, code, ui, probe))
        return true;
    return g_app && g_app->OnCmdMsg(id, code, ui, probe);
}

void DocFrame::closeEvent(QCloseEvent* event)
{
    // The frame is deleted by DestroyWindow, never by Qt's close.
    event->ignore();
    if (!m_destroying)
        OnClose();
}

} // namespace vx
