/*
 * Carries numbered messages and commands to command targets, either posted through Qt's event
 * queue or sent at once. PostMessage wraps a message in a MessageEvent and makes sure an
 * application-wide filter is installed; the filter takes the event before its receiver sees it and
 * hands it to Deliver. While holding is on, the filter stores messages for receivers outside one
 * exempt object, and EndHoldingMessages posts them again in their old order. GuardedDispatch turns
 * exceptions from posted messages and from SendCommand into a message box, while SendMessage lets
 * them reach its caller.
 */
#include "vx/message.h"

#include "crossthread.h"
#include "vx/commandtarget.h"
#include "vx/messagebox.h"
#include "vxdb/vxarchive.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

namespace vx {

namespace {

// Counts the MessageEvent objects that exist, so a message waiting in g_held is not counted until
// it is posted again.
std::atomic<int> g_pendingEvents{0};

QEvent::Type RegisteredType(int& slot)
{
    // Zero marks a slot as unregistered; Qt hands out custom event types from the user range, well
    // above it.
    if (slot == 0)
        slot = QEvent::registerEventType();
    return QEvent::Type(slot);
}

int g_systemType = 0;
int g_commandType = 0;

void Deliver(QObject* receiver, const Message& m)
{
    if (m.msg == WM_COMMAND) {
        if (CommandTarget* target = AsCommandTarget(receiver))
            GuardedDispatch(true, [&] { target->OnCommand(m.wParam, m.lParam); });
        return;
    }
    if (CommandTarget* target = AsCommandTarget(receiver)) {
        GuardedDispatch(false, [&] {
            intptr_t result = 0;
            target->OnMessage(m, result);
        });
    }
}

struct HeldMessage {
    // Becomes null if the receiver is deleted while its message is held, and the message is then
    // dropped.
    QPointer<QObject> receiver;
    QEvent::Type type;
    Message message;
};
bool g_holding = false;
QPointer<QObject> g_holdExcept;
std::vector<HeldMessage> g_held;

bool IsInsideObject(QObject* object, QObject* root)
{
    // The object counts as inside itself. A null root gives false, so without an exempt object
    // every receiver's messages are held.
    for (QObject* o = object; o && root; o = o->parent()) {
        if (o == root)
            return true;
    }
    return false;
}

class MessageFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Pairs with the release in the MessageEvent constructor and must come before the event's
        // contents are read.
        detail::AcquireFromOtherThread(event);
        const int type = event->type();
        const bool ours = IsPrivateMessage(uint32_t(type)) || type == g_systemType || type == g_commandType;
        if (!ours)
            return false;
        // Another event may carry a number from the same range; the cast leaves such events to
        // Qt's normal delivery.
        auto* me = dynamic_cast<MessageEvent*>(event);
        if (!me)
            return false;
        if (g_holding && !IsInsideObject(watched, g_holdExcept)) {
            // Returning true consumes the event, and Qt then deletes it, so its contents are
            // stored instead of the pointer.
            g_held.push_back(HeldMessage{watched, me->type(), me->message()});
            return true;
        }
        Deliver(watched, me->message());
        return true;
    }
};

QPointer<MessageFilter> g_filter;

} // namespace

MessageEvent::MessageEvent(QEvent::Type type, const Message& message) : QEvent(type), m_message(message)
{
    ++g_pendingEvents;
    detail::ReleaseToOtherThread(this);
}

MessageEvent::~MessageEvent()
{
    --g_pendingEvents;
}

QEvent::Type MessageEvent::SystemType()
{
    return RegisteredType(g_systemType);
}

QEvent::Type MessageEvent::CommandType()
{
    return RegisteredType(g_commandType);
}

int MessageEvent::Pending()
{
    return g_pendingEvents.load();
}

void BeginHoldingMessages(QObject* except)
{
    g_holding = true;
    g_holdExcept = except;
}

void EndHoldingMessages()
{
    g_holding = false;
    g_holdExcept = nullptr;
    std::vector<HeldMessage> held;
    // The flag is already down and the list emptied before posting, so a new hold started later
    // begins with a fresh list.
    held.swap(g_held);
    for (const HeldMessage& h : held) {
        if (h.receiver)
            QCoreApplication::postEvent(h.receiver, new MessageEvent(h.type, h.message));
    }
}

void InstallMessageFilter()
{
    auto* app = QCoreApplication::instance();
    if (!app || g_filter)
        return;
    // The filter compares event types with the raw slots, so both are registered before it is
    // installed.
    MessageEvent::SystemType();
    MessageEvent::CommandType();
    g_filter = new MessageFilter(app);
    app->installEventFilter(g_filter);
}

bool PostMessage(QObject* target, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!target)
        return false;
    InstallMessageFilter();
    // The low four bits of a system command are reserved for the system, so 0xF032 still matches
    // SC_MAXIMIZE (0xF030). For widgets both requests become queued calls, which bypass the filter
    // and are therefore never held; Qt drops them if the widget is gone by then.
    if (msg == WM_CLOSE || (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MAXIMIZE)) {
        if (auto* w = qobject_cast<QWidget*>(target)) {
            QMetaObject::invokeMethod(
                w, [w, msg] { msg == WM_CLOSE ? void(w->close()) : w->showMaximized(); },
                Qt::QueuedConnection);
            return true;
        }
    }
    QEvent::Type type;
    if (IsPrivateMessage(msg))
        type = QEvent::Type(msg);
    else if (msg == WM_COMMAND)
        type = MessageEvent::CommandType();
    else
        type = MessageEvent::SystemType();
    QCoreApplication::postEvent(target, new MessageEvent(type, Message{msg, wParam, lParam}));
    return true;
}

namespace {
intptr_t SendToTarget(CommandTarget* target, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (!target)
        return 0;
    if (msg == WM_COMMAND)
        return target->OnCommand(wParam, lParam) ? 1 : 0;
    // A caller cannot tell an unhandled message from one handled with a result of 0.
    intptr_t result = 0;
    if (!target->OnMessage(Message{msg, wParam, lParam}, result))
        return 0;
    return result;
}

} // namespace

intptr_t SendMessage(QObject* target, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    return SendToTarget(AsCommandTarget(target), msg, wParam, lParam);
}

namespace {
void SendToChildren(QWidget* parent, const Message& m)
{
    const QObjectList children = parent->children();
    for (QObject* child : children) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        // The handler may delete its own widget; the guard is then null and the descent into its
        // children is skipped.
        QPointer<QWidget> guard(w);
        SendToTarget(AsCommandTarget(w), m.msg, m.wParam, m.lParam);
        if (guard)
            SendToChildren(w, m);
    }
}
} // namespace

void SendMessageToDescendants(QWidget* root, uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (root)
        SendToChildren(root, Message{msg, wParam, lParam});
}

bool PostCommand(QObject* target, uint32_t id, uint32_t code)
{
    // The id fills the low 16 bits and the code the next 16: id 0x1234 with code 1 gives 0x11234.
    // Higher bits of either are cut off.
    return PostMessage(target, WM_COMMAND, uintptr_t(id & 0xFFFF) | (uintptr_t(code & 0xFFFF) << 16), 0);
}

bool SendCommand(QObject* target, uint32_t id, uint32_t code)
{
    CommandTarget* t = AsCommandTarget(target);
    if (!t)
        return false;
    bool handled = false;
    GuardedDispatch(true, [&] {
        handled = t->OnCommand(uintptr_t(id & 0xFFFF) | (uintptr_t(code & 0xFFFF) << 16), 0);
    });
    return handled;
}

void GuardedDispatch(bool inCommand, const std::function<void()>& step)
{
    try {
        // bad_alloc derives from std::exception, so its handler has to come first; it ends the
        // program, as building a report would itself need memory. Exceptions of other types than
        // std::exception pass through to the caller.
        step();
    } catch (const std::bad_alloc&) {
        std::abort();
    } catch (const std::exception& e) {
        const QString text = ExceptionMessage(e);
        MessageBox(!text.isEmpty() ? text
                   : inCommand     ? QStringLiteral("Command failed.")
                                   : QStringLiteral("Internal application error."),
                   MB_OK | MB_ICONEXCLAMATION);
    }
}

} // namespace vx

namespace vx {

QString ExceptionMessage(const std::exception& e)
{
    // Other exceptions give an empty text, which makes GuardedDispatch fall back to its general
    // wording.
    if (auto* data = dynamic_cast<const CVXException*>(&e))
        return data->message();
    return {};
}

} // namespace vx
