/*
 * Lets a long-running task process events while its progress window is up, without the user
 * reaching the rest of the program. While a ProgressPump lives, a filter on the application object
 * swallows input by event type and by target, and message holding is on. Pumps may nest: g_depth
 * counts them, and the first and last one switch the holding on and off. Calls made through
 * PostOutsidePumps wait in g_deferred until the last pump has gone.
 */
#include "vx/progresspump.h"

#include "crossthread.h"

#include "vx/message.h"

#include <QApplication>
#include <QKeyEvent>

#include <vector>

namespace vx {

namespace {
// Number of living pumps; above zero, posted calls are put aside.
int g_depth = 0;

struct Deferred {
    QPointer<QObject> context;
    std::function<void()> fn;
};
// Calls that came due while a pump lived; posted again when the last pump ends.
std::vector<Deferred> g_deferred;

bool IsInside(QObject* object, const QWidget* window)
{
    // The window itself counts as inside, and so does anything below it in the parent chain.
    for (QObject* o = object; o; o = o->parent()) {
        if (o == window)
            return true;
    }
    return false;
}

bool IsCancelKey(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Escape)
        return true;
    return (key.modifiers() & Qt::ControlModifier)
           && (key.key() == Qt::Key_Pause || key.key() == Qt::Key_Cancel);
}
} // namespace

class ProgressPump::Filter : public QObject {
public:
    Filter(QWidget* window, std::function<void()> onCancelKey)
        : m_window(window), m_onCancelKey(std::move(onCancelKey))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Runs before the type is examined, for events the switch swallows as well as for those it
        // lets through.
        detail::AcquireFromOtherThread(event);
        switch (event->type()) {
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress:
            // The key press is consumed whether or not it cancels; the callback runs just for a
            // cancel key aimed at the progress window or its children.
            if (m_window && IsInside(watched, m_window) && IsCancelKey(*static_cast<QKeyEvent*>(event))
                && m_onCancelKey)
                m_onCancelKey();
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // The progress window's own buttons work; a click anywhere else is lost.
            return !(m_window && IsInside(watched, m_window));
        default:
            return false;
        }
    }

    // Becomes null when the window is destroyed before the pump; mouse input is then swallowed
    // everywhere.
    QPointer<QWidget> m_window;
    std::function<void()> m_onCancelKey;
};

ProgressPump::ProgressPump(QWidget* window, std::function<void()> onCancelKey)
    : m_filter(new Filter(window, std::move(onCancelKey)))
{
    if (g_depth++ == 0)
        BeginHoldingMessages(window);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(m_filter);
}

ProgressPump::~ProgressPump()
{
    // The filter is taken off the application before it is deleted, and before the deferred calls
    // are posted again.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(m_filter);
    delete m_filter;
    if (--g_depth == 0) {
        EndHoldingMessages();
        std::vector<Deferred> deferred;
        // The list is emptied before reposting, so calls deferred from now on go into a fresh list
        // and are not mixed with the ones being walked.
        deferred.swap(g_deferred);
        for (Deferred& d : deferred) {
            // A call whose context has died is dropped. The others go back through the event queue
            // in their old order, so none runs inside this destructor, and a new pump started
            // meanwhile defers them again.
            if (d.context)
                PostOutsidePumps(d.context, std::move(d.fn));
        }
    }
}

void ProgressPump::Pump()
{
    // Handles what is pending and returns; it does not wait for new events.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool ProgressPump::Active()
{
    return g_depth > 0;
}

void PumpMessage()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PostOutsidePumps(QObject* context, std::function<void()> fn)
{
    if (!context)
        return;
    // Qt discards a queued call when its context is destroyed, so the raw pointer is still valid
    // whenever the lambda runs. The pump test is made at that moment, not when the call is posted.
    QMetaObject::invokeMethod(
        context,
        [context, fn = std::move(fn)]() mutable {
            if (ProgressPump::Active())
                g_deferred.push_back(Deferred{context, std::move(fn)});
            else
                fn();
        },
        Qt::QueuedConnection);
}

} // namespace vx
