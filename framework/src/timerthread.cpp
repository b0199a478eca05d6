#include "vx/timerthread.h"

#include "crossthread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QTimer>

namespace vx {

TickSource::~TickSource() = default;

namespace {
// A message for the thread. Released once built and acquired where it is read, so that the thread
// checker sees the hand-over that Qt's event queue makes under its own lock.
class PostedMessage : public QEvent {
public:
    explicit PostedMessage(const Message& m) : QEvent(Kind()), message(m) { detail::ReleaseToOtherThread(this); }
    static QEvent::Type Kind()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    const Message message;
};
} // namespace

class TimerThread::Worker : public QObject {
public:
    explicit Worker(TimerThread& owner) : m_owner(owner) {}
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessage::Kind())
            return QObject::event(e);
        detail::AcquireFromOtherThread(e);
        if (m_owner.m_onMessage)
            m_owner.m_onMessage(static_cast<PostedMessage*>(e)->message);
        return true;
    }
    TimerThread& m_owner;
};

TimerThread::TimerThread(int periodMs) : m_periodMs(periodMs)
{
}

TimerThread::~TimerThread()
{
    if (isRunning() && !Stop(5000)) {
        // A thread that did not end is left running; destroying a running QThread aborts.
        terminate();
        wait();
    }
}

void TimerThread::Start()
{
    start();
    // The worker must exist before Post can reach it.
    m_started.acquire();
}

void TimerThread::run()
{
    Worker worker(*this);
    QTimer timer;
    timer.setInterval(m_periodMs);
    timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&timer, &QTimer::timeout, &worker, [this] {
        m_tick.fetch_add(1, std::memory_order_relaxed);
        if (m_onTick)
            m_onTick();
    });
    timer.start();
    {
        QMutexLocker lock(&m_workerLock);
        m_worker = &worker;
    }
    m_started.release();
    exec();
    {
        QMutexLocker lock(&m_workerLock);
        m_worker = nullptr;
    }
    // Everything the thread wrote is seen by whoever waited for it to end.
    detail::ReleaseToOtherThread(this);
}

bool TimerThread::Post(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    QMutexLocker lock(&m_workerLock);
    if (!m_worker)
        return false;
    QCoreApplication::postEvent(m_worker, new PostedMessage(Message{msg, wParam, lParam}));
    return true;
}

bool TimerThread::Stop(int ms)
{
    if (!isRunning())
        return true;
    quit();
    if (!wait(QDeadlineTimer(ms)))
        return false;
    detail::AcquireFromOtherThread(this);
    return true;
}

} // namespace vx
