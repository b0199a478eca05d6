#pragma once
// The program's one-second clock: a thread with its own event loop whose timer advances a tick
// counter that the main thread reads while it is busy, and runs a handler in the thread on each
// tick. No widget is ever touched in the thread.

#include "vx/message.h"

#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>

namespace vx {

// What the status bar throttles by: a counter that advances once per period.
class TickSource {
public:
    virtual ~TickSource();
    virtual uint32_t Now() const = 0;
};

class TimerThread : public QThread, public TickSource {
public:
    // periodMs is the timer's period; tests shorten it.
    explicit TimerThread(int periodMs = 1000);
    ~TimerThread() override;

    uint32_t Now() const override { return m_tick.load(std::memory_order_relaxed); }

    // Set before Start. onTick runs in the thread after each tick; onMessage gets what Post sends.
    void SetTickHandler(std::function<void()> onTick) { m_onTick = std::move(onTick); }
    void SetMessageHandler(std::function<void(const Message&)> onMessage) { m_onMessage = std::move(onMessage); }

    void Start();
    // Delivers the message to the message handler in the thread. False when the thread does not
    // run.
    bool Post(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Quits the thread's loop and waits at most ms for it to end; true when it ended. A thread
    // that hangs is left behind rather than hanging the caller.
    bool Stop(int ms);

protected:
    void run() override;

private:
    class Worker;
    const int m_periodMs;
    std::atomic<uint32_t> m_tick{0};
    QMutex m_workerLock; // guards m_worker against the thread's end
    Worker* m_worker = nullptr;
    QSemaphore m_started;
    std::function<void()> m_onTick;
    std::function<void(const Message&)> m_onMessage;
};

} // namespace vx
