#include "vx/timerthread.h"

#include "crossthread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QMutex>
#include <QTimer>

namespace vx {

TickSource::~TickSource() = default;

class TimerThread::Worker : public QObject {
public:
    explicit Worker(TimerThread& owner) : m_owner(owner) {}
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
    const Message m{msg, wParam, lParam};
    return QMetaObject::invokeMethod(
        m_worker, [this, m] {
            if (m_onMessage)
                m_onMessage(m);
        },
        Qt::QueuedConnection);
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
