#pragma once
// The narrow pump of a long operation. While a pump lives, the application delivers paint,
// layout and other Qt-internal events as usual, passes the mouse only to the progress window,
// records Escape and Ctrl+Break pressed in it, drops mouse-wheel events everywhere and
// swallows all other input. The framework's posted messages for other receivers and idle work
// wait until the last pump ends. Pumps nest.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vx {

class ProgressPump {
public:
    // onCancelKey runs when Escape or Ctrl+Break (Ctrl+Pause) reaches the window.
    explicit ProgressPump(QWidget* window, std::function<void()> onCancelKey = {});
    ~ProgressPump();
    ProgressPump(const ProgressPump&) = delete;
    ProgressPump& operator=(const ProgressPump&) = delete;

    // One pass over the pending events.
    void Pump();

    // Whether any pump lives.
    static bool Active();

private:
    class Filter;
    Filter* m_filter;
};

// One pass that delivers everything, like a message pump step. Callers guard re-entry.
void PumpMessage();

// Runs fn from the event loop (while context lives) once no pump lives. A pump delivers queued
// calls but swallows input, so a message or dialog shown from inside one could not be answered.
void PostOutsidePumps(QObject* context, std::function<void()> fn);

} // namespace vx
