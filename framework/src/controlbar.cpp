#include "vx/controlbar.h"

#include <QHideEvent>
#include <QMainWindow>
#include <QTimer>

namespace vx {

ControlBar::ControlBar(uint32_t id, const QString& title, QWidget* parent) : QDockWidget(title, parent), m_id(id)
{
    setObjectName(QStringLiteral("bar%1").arg(id));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
}

ControlBar::~ControlBar() = default;

void ControlBar::SetHosted(QWidget* hosted)
{
    setWidget(hosted);
}

void ControlBar::hideEvent(QHideEvent* event)
{
    QDockWidget::hideEvent(event);
    // Only a hide of the bar itself counts: a hidden frame leaves the bar's own flag alone, and
    // floating or docking hides the bar for a moment while it changes parent and shows it again
    // in the same call, so the flag is looked at once control returns to the event loop.
    if (event->spontaneous() || !isHidden() || m_hidePending)
        return;
    m_hidePending = true;
    QTimer::singleShot(0, this, [this] {
        m_hidePending = false;
        if (isHidden())
            OnHidden();
    });
}

ControlBar* GetControlBar(const QMainWindow* frame, uint32_t id)
{
    if (!frame)
        return nullptr;
    for (ControlBar* bar : frame->findChildren<ControlBar*>(Qt::FindDirectChildrenOnly)) {
        if (bar->GetDlgCtrlID() == id)
            return bar;
    }
    return nullptr;
}

void ShowControlBar(ControlBar* bar, bool show, bool)
{
    if (bar)
        bar->setVisible(show);
}

} // namespace vx
