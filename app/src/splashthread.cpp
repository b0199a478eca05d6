/*
 * Runs a periodic clock on a timer thread and shows the splash window from the caller's thread.
 * The constructor sets both handlers before Start runs the thread; each tick then feeds the
 * autosave clock, and a due autosave goes to the target as a posted event. A new interval travels
 * as a message, so the clock is touched on one thread and needs no lock.
 */
#include "splashthread.h"

#include "vx/privatemessages.h"

#include <QCoreApplication>

bool VXAutosaveClock::OnTick()
{
    if (m_minutes == 0)
        return false;
    ++m_seconds;
    // Seconds survive a change of interval: with 400 counted, going from 10 to 5 minutes makes the
    // next tick due, as 401 is not below 300.
    if (m_seconds < m_minutes * 60)
        return false;
    m_seconds = 0;
    return true;
}

CVXSplashThread::CVXSplashThread(QObject* mainThreadTarget, int periodMs)
    : m_target(mainThreadTarget), m_thread(periodMs)
{
    QObject* target = m_target;
    m_thread.SetTickHandler([this, target] {
        if (m_clock.OnTick() && target) {
            // postEvent is safe from any thread; the receiver lives on the main thread.
            QCoreApplication::postEvent(
                target, new vx::MessageEvent(QEvent::Type(vx::WM_AUTOSAVE_DUE), vx::Message{vx::WM_AUTOSAVE_DUE, 0, 0}));
        }
    });
    m_thread.SetMessageHandler([this](const vx::Message& m) {
        if (m.msg == vx::WM_AUTOSAVE_SETMINUTES)
            m_clock.SetMinutes(int(m.lParam));
    });
}

CVXSplashThread::~CVXSplashThread()
{
    Stop(3000);
}

QString CVXSplashThread::NoticeText()
{
    return QStringLiteral("Copyright and licence terms: see the documentation that came with this program.");
}

void CVXSplashThread::Start(bool showSplash)
{
    m_thread.Start();
    if (!showSplash)
        return;
    m_splash = std::make_unique<vx::SplashWindow>(QStringLiteral(":/lumora/splash.png"));
    m_splash->SetTexts(m_title, m_version, NoticeText());
    m_splash->show();
    m_splash->repaint();
}

void CVXSplashThread::HideSplash()
{
    if (m_splash)
        m_splash->hide();
}

bool CVXSplashThread::PostAutosaveMinutes(int minutes)
{
    return m_thread.Post(vx::WM_AUTOSAVE_SETMINUTES, 0, minutes);
}

bool CVXSplashThread::Stop(int ms)
{
    m_splash.reset();
    return m_thread.Stop(ms);
}
