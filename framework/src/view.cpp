#include "vx/view.h"

#include "vx/document.h"
#include "vx/mdichildwnd.h"

#include <QPainter>
#include <QScrollBar>

namespace vx {

View::View(QWidget* parent) : QAbstractScrollArea(parent) {}

View::~View()
{
    if (m_document)
        m_document->RemoveView(this);
}

DocFrame* View::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<DocFrame*>(w))
            return frame;
    }
    return nullptr;
}

void View::AttachDocument(Document* document)
{
    if (m_document == document)
        return;
    if (m_document)
        m_document->RemoveView(this);
    if (document)
        document->AddView(this);
}

void View::DetachDocument()
{
    if (!m_document)
        return;
    Document* document = m_document;
    const bool autoDelete = document->IsAutoDelete();
    document->SetAutoDelete(false);
    document->RemoveView(this);
    document->SetAutoDelete(autoDelete);
}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0, {}); }

void View::OnUpdate(View*, int, const VXHintObject&) { viewport()->update(); }

void View::OnActivateView(bool, View*, View*) {}

void View::OnDraw(QPainter&) {}

void View::OnPrepareDC(QPainter& painter, void* printInfo)
{
    if (!printInfo)
        painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

bool View::OnCmdMsg(uint32_t id, int code, CmdUI* ui, HandlerProbe* probe)
{
    if (DispatchOwnMap(id, code, ui, probe))
        return true;
    return m_document && m_document->OnCmdMsg(id, code, ui, probe);
}

void View::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    OnPrepareDC(painter, nullptr);
    OnDraw(painter);
}

} // namespace vx
