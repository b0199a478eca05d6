#pragma once
// The splash and timer thread. The splash window itself lives on the main thread (widgets must);
// the thread owns the one-second clock: each tick advances the tick counter that the status bar
// throttles by and, while AutoRecover is on, counts the seconds to the next autosave.

#include "vx/splash.h"
#include "vx/timerthread.h"

#include <memory>

class QObject;

VX_PRIVATE_MESSAGE(WM_SPLASH_SHOW, 0x8002);
VX_PRIVATE_MESSAGE(WM_SPLASH_HIDE, 0x8003);

// The autosave clock of the timer thread: counts seconds while the interval is not 0 and says
// when an autosave is due. Setting the interval keeps the seconds counted so far.
class VXAutosaveClock {
public:
    // One second passed; true when an autosave is due.
    bool OnTick();
    void SetMinutes(int minutes) { m_minutes = minutes; }
    int Minutes() const { return m_minutes; }
    int Seconds() const { return m_seconds; }

private:
    int m_minutes = 0;
    int m_seconds = 0;
};

class CVXSplashThread {
public:
    // mainThreadTarget receives WM_AUTOSAVE_DUE; periodMs is the clock's period (tests shorten it).
    explicit CVXSplashThread(QObject* mainThreadTarget, int periodMs = 1000);
    ~CVXSplashThread();

    void SetTexts(const QString& title, const QString& version) { m_title = title; m_version = version; }
    // Starts the clock and shows the splash (with showSplash).
    void Start(bool showSplash);
    void HideSplash();
    // WM_AUTOSAVE_SETMINUTES to the thread.
    bool PostAutosaveMinutes(int minutes);
    // Ends the thread, waiting at most ms.
    bool Stop(int ms);

    const vx::TickSource& Ticks() const { return m_thread; }
    vx::TimerThread& Thread() { return m_thread; }
    vx::SplashWindow* Splash() const { return m_splash.get(); }

    static QString NoticeText();

private:
    QObject* m_target; // lives on the main thread and outlives the thread
    VXAutosaveClock m_clock; // touched only in the thread; outlives it
    vx::TimerThread m_thread;
    std::unique_ptr<vx::SplashWindow> m_splash;
    QString m_title;
    QString m_version;
};
