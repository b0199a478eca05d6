#pragma once
// Docking bars of the main frame: a dock widget with a control id, found and shown by it. The
// bar's object name is "bar<id>" so that the window's saved state finds it again.

#include "vx/commandtarget.h"

#include <QDockWidget>

#include <cstdint>

class QMainWindow;

namespace vx {

class ControlBar : public QDockWidget, public CommandTarget {
public:
    ControlBar(uint32_t id, const QString& title, QWidget* parent);
    ~ControlBar() override;

    uint32_t GetDlgCtrlID() const { return m_id; }
    // Not explicitly hidden (a bar tabbed behind another still counts as visible).
    bool IsVisible() const { return !isHidden(); }
    // The hosted window, kept filling the bar's inside; the bar owns it.
    void SetHosted(QWidget* hosted);
    QWidget* Hosted() const { return widget(); }

protected:
    // Runs (from the event loop, after the hide) when the bar itself is hidden, docked or
    // floating; not when its frame is hidden or it merely changes between floating and docked.
    virtual void OnHidden() {}
    void hideEvent(QHideEvent* event) override;

private:
    uint32_t m_id;
    bool m_hidePending = false;
};

// The frame's bar with the control id, or null.
ControlBar* GetControlBar(const QMainWindow* frame, uint32_t id);
// delay is accepted for the callers' sake and ignored: the layout follows at once.
void ShowControlBar(ControlBar* bar, bool show, bool delay);

} // namespace vx
