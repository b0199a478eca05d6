#pragma once
// Posted and sent messages. A message number of the private ranges (0x0400-0xBFFF) is itself the
// QEvent type, so a posted message keeps its number end to end.

#include <QEvent>
#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

class QWidget;

namespace vx {

class CommandTarget;

struct Message {
    uint32_t msg = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0; // a pointer in a posted message is an identity token only
};

// Standard message numbers the framework understands.
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_USER = 0x0400;
inline constexpr uint32_t WM_APP = 0x8000;
inline constexpr uintptr_t SC_MAXIMIZE = 0xF030;

// A control's notification to its parent (WM_NOTIFY, sent): wParam the control id, lParam the
// address of the header.
struct NotifyHeader {
    QObject* from = nullptr;
    uintptr_t idFrom = 0;
    int code = 0;
};
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RETURN = -4;

constexpr bool IsPrivateMessage(uint32_t msg) { return msg >= WM_USER && msg <= 0xBFFF; }
static_assert(WM_USER >= uint32_t(QEvent::User) && 0xBFFF <= uint32_t(QEvent::MaxUser));

// Declares a private message number; the check keeps it inside the ranges that map onto
// QEvent types one to one.
#define VX_PRIVATE_MESSAGE(name, number)                                                          \
    inline constexpr uint32_t name = (number);                                                    \
    static_assert(::vx::IsPrivateMessage(name), #name " must lie in 0x0400-0xBFFF")

// The event that carries a posted message.
class MessageEvent : public QEvent {
public:
    MessageEvent(QEvent::Type type, const Message& message);
    ~MessageEvent() override;
    const Message& message() const { return m_message; }
    // The type of messages below WM_USER that are neither commands nor close requests.
    static QEvent::Type SystemType();
    // The type of posted commands (WM_COMMAND).
    static QEvent::Type CommandType();
    // Posted events not yet delivered or dropped, for the test pump.
    static int Pending();

private:
    Message m_message;
};

// Queues the message for target. False for a null target. Qt drops the events of a receiver
// that is destroyed before they arrive.
bool PostMessage(QObject* target, uint32_t msg, uintptr_t wParam = 0,
                                    intptr_t lParam = 0);
// A direct call of the target's OnMessage; 0 when not handled.
intptr_t SendMessage(QObject* target, uint32_t msg, uintptr_t wParam = 0,
                                        intptr_t lParam = 0);
// Every descendant of root that is a command target, depth first, a parent before its children,
// children in child order. root itself is not sent to.
void SendMessageToDescendants(QWidget* root, uint32_t msg, uintptr_t wParam = 0,
                                                 intptr_t lParam = 0);

// WM_COMMAND with wParam = id | code << 16, executed on arrival.
bool PostCommand(QObject* target, uint32_t id, uint32_t code = 0);
bool SendCommand(QObject* target, uint32_t id, uint32_t code = 0);

// The application-wide filter that delivers posted messages. PostMessage installs it on first
// use; main() and the test environment install it at start.
void InstallMessageFilter();

// While a progress pump runs, posted messages and commands for any receiver outside except are
// kept back; EndHoldingMessages posts them again in their order.
void BeginHoldingMessages(QObject* except);
void EndHoldingMessages();

// Runs a dispatch step so that no exception crosses the event loop: a data-model exception
// shows its message, any other shows "Command failed." (inCommand) or "Internal application
// error.". A failed allocation ends the program.
void GuardedDispatch(bool inCommand, const std::function<void()>& step);
// The message a data-model exception carries; empty for any other exception.
QString ExceptionMessage(const std::exception& e);

} // namespace vx
