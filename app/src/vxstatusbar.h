#pragma once
// The main frame's status bar: the message pane, the coordinate pane and the zoom pane, and the
// program's one progress display, laid over the message pane while a long operation runs. Its
// halt checks and activity animation work at most once per tick of the timer thread.

#include "vx/statusbar.h"
#include "vx/timerthread.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

inline constexpr uint32_t ID_INDICATOR_COORDINATES = 61449;
inline constexpr uint32_t ID_INDICATOR_ZOOM = 61447;
inline constexpr int IDC_PROGRESS_TEXT = 1018;
inline constexpr int IDC_PROGRESS_BAR = 1019;
inline constexpr int IDC_PROGRESS_ANIMATION = 1020;

class CVXProgressWnd : public QWidget {
public:
    explicit CVXProgressWnd(QWidget* parent);

    void Show(QWidget* parent);
    void Hide();
    void SetText(const QString& text);
    QString Text() const;
    void SetCancelable(bool cancelable);
    bool IsCancelable() const { return m_cancelable; }
    void NextFrame();
    int FrameIndex() const { return m_frame; }
    void SetPos(int pos);
    int Pos() const { return m_pos; }
    bool TakeCancelRequest();
    void RequestCancel() { m_cancelRequested = true; }
    bool Created() const { return m_created; }

    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* TextStatic() const { return m_text; }
    QLabel* AnimationStatic() const { return m_animation; }
    QProgressBar* ProgressBar() const { return m_bar; }

    // Lays the controls out left to right: Cancel (when offered), the text as wide as itself,
    // the animation, and the bar to the right edge.
    void Layout();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_cancel;
    QLabel* m_text;
    QLabel* m_animation;
    QProgressBar* m_bar;
    std::array<QPixmap, 8> m_frames;
    bool m_cancelable = false;
    int m_frame = 0;
    bool m_cancelRequested = false;
    int m_pos = 0;
    bool m_created = false;
};

class CVXStatusBar : public vx::StatusBar {
public:
    // ticks: the clock the throttling reads (the timer thread; a manual one in tests).
    explicit CVXStatusBar(const vx::TickSource* ticks, QWidget* parent = nullptr);
    ~CVXStatusBar() override;

    // The message pane, the coordinate pane and the zoom pane.
    bool SetDefaultIndicators();
    void SetTickSource(const vx::TickSource* ticks) { m_ticks = ticks; }

    QString GetStatusText() const;
    void SetStatusText(const QString& text);
    int GetProgressPos() const;
    void SetProgressPos(int pos);
    bool CheckHalt();
    bool IsProgressCancelable() const;
    void SetProgressCancelable(bool cancelable);
    static bool IsProgressShown();
    void ShowActivity();
    bool BeginProgress(const QString& text, bool cancelable);
    void EndProgress(bool giveFocusBack);

    CVXProgressWnd* ProgressWnd() const { return m_progress; }

private:
    uint32_t Now() const { return m_ticks ? m_ticks->Now() : 0; }
    // Paints the progress window and takes its own input: Escape, Ctrl+Break or a click on
    // Cancel request a stop (when Cancel is offered); the mouse wheel is thrown away.
    void CancelCheck();

    const vx::TickSource* m_ticks;
    QString m_statusText;
    CVXProgressWnd* m_progress = nullptr;
    // Where the keyboard focus was when the progress began; it goes back there at the end.
    QPointer<QWidget> m_focusBefore;
    uint32_t m_lastActivityTick = 0;
    uint32_t m_lastHaltTick = 0;
};
