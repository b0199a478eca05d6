/*
 * Swaps a row with Cancel, text, animation and bar into the first pane of the status bar while a
 * long operation runs. BeginProgress puts the row in and raises a flag shared by the file; the
 * operation then calls SetProgressPos, ShowActivity and CheckHalt as it works, and EndProgress
 * takes the row out and settles the keyboard focus. While the flag is down, CheckHalt and
 * ShowActivity return at once and status text goes to the pane itself. A stop request is only
 * recorded in the row; the operation has to ask for it through CheckHalt.
 */
#include "vxstatusbar.h"

#include "vx/application.h"
#include "vx/controlid.h"
#include "vx/frame.h"
#include "vx/progresspump.h"
#include "vx/view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace {
// One flag for the whole process, not one per bar, which is what lets IsProgressShown be static.
bool g_progressShown = false;

// The eight frames of the activity animation: a dot going round.
QPixmap AnimationFrame(int index)
{
    QPixmap frame(16, 16);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        p.setBrush(i == index ? QColor(0, 0, 160) : QColor(190, 190, 190));
        // The dots sit 45 degrees apart on a circle of radius 5.5 round (8, 8). As y grows
        // downward, a rising index runs clockwise: dot 0 is at (13.5, 8), dot 2 at (8, 13.5).
        const double angle = i * 3.14159265358979 / 4;
        p.drawEllipse(QPointF(8 + 5.5 * std::cos(angle), 8 + 5.5 * std::sin(angle)), 1.8, 1.8);
    }
    return frame;
}
} // namespace

CVXProgressWnd::CVXProgressWnd(QWidget* parent) : QWidget(parent)
{
    for (int i = 0; i < 8; ++i)
        m_frames[size_t(i)] = AnimationFrame(i);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    vx::SetControlId(m_cancel, vx::IDCANCEL);
    m_text = new QLabel(QStringLiteral("Progress:"), this);
    vx::SetControlId(m_text, IDC_PROGRESS_TEXT);
    m_animation = new QLabel(this);
    m_animation->setFixedSize(16, 16);
    vx::SetControlId(m_animation, IDC_PROGRESS_ANIMATION);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    vx::SetControlId(m_bar, IDC_PROGRESS_BAR);
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_cancelable)
            m_cancelRequested = true;
    });
    hide();
}

void CVXProgressWnd::Show(QWidget* parent)
{
    if (!m_created) {
        m_created = true;
        m_frame = 0;
        m_cancelRequested = false;
        m_pos = 0;
        m_animation->setPixmap(m_frames[0]);
        // setParent hides a widget, so the show() below has to come after it.
        if (parent && parentWidget() != parent)
            setParent(parent);
    }
    show();
}

void CVXProgressWnd::Hide()
{
    hide();
}

// The label is as wide as its text, so a new text moves the animation and the bar too.
void CVXProgressWnd::SetText(const QString& text)
{
    m_text->setText(text);
    Layout();
}

QString CVXProgressWnd::Text() const
{
    return m_text->text();
}

void CVXProgressWnd::SetCancelable(bool cancelable)
{
    m_cancelable = cancelable;
    Layout();
}

void CVXProgressWnd::NextFrame()
{
    m_frame = (m_frame + 1) % 8;
    m_animation->setPixmap(m_frames[size_t(m_frame)]);
}

void CVXProgressWnd::SetPos(int pos)
{
    // QProgressBar ignores values outside its range, hence the clamp; Pos() still gives back the
    // raw value. SetPos(130) fills the bar and Pos() returns 130.
    m_bar->setValue(std::clamp(pos, 0, 100));
    m_pos = pos;
}

// Reading clears the request, so one click stops one operation step, not every later check as
// well.
bool CVXProgressWnd::TakeCancelRequest()
{
    const bool requested = m_cancelRequested;
    m_cancelRequested = false;
    return requested;
}

void CVXProgressWnd::Layout()
{
    const QSize hint = m_cancel->sizeHint();
    const int height = std::max(hint.height(), 16);
    int x = 0;
    if (m_cancelable) {
        m_cancel->setDefault(true);
        m_cancel->setGeometry(0, 0, std::max(hint.width(), 50), height);
        m_cancel->show();
        x = m_cancel->width();
    } else {
        m_cancel->hide();
    }
    // Example without Cancel, in a row 400 wide: a text advance of 59 gives a label 60 wide at x =
    // 1, the animation starts at 62, and the bar at 80 with width 320. right() is the last pixel
    // inside a rectangle, hence the + 1 after each control.
    const int textWidth = QFontMetrics(m_text->font()).horizontalAdvance(m_text->text()) + 1;
    m_text->setGeometry(x + 1, 0, textWidth, height);
    x = m_text->geometry().right() + 1;
    m_animation->move(x + 1, (height - m_animation->height()) / 2);
    x = m_animation->geometry().right() + 1;
    m_bar->setGeometry(x + 2, 0, std::max(0, width() - (x + 2)), height);
    setMinimumHeight(height);
}

void CVXProgressWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

CVXStatusBar::CVXStatusBar(const vx::TickSource* ticks, QWidget* parent) : vx::StatusBar(parent), m_ticks(ticks)
{
    m_progress = new CVXProgressWnd(this);
}

CVXStatusBar::~CVXStatusBar()
{
    if (g_progressShown)
        EndProgress(true);
}

bool CVXStatusBar::SetDefaultIndicators()
{
    if (!SetIndicators({0, ID_INDICATOR_COORDINATES, ID_INDICATOR_ZOOM}))
        return false;
    SetPaneText(1, QStringLiteral(" "));
    SetPaneText(2, QStringLiteral(" "));
    return true;
}

QString CVXStatusBar::GetStatusText() const
{
    // While progress is shown SetStatusText leaves the pane's text alone, so the remembered text
    // is the current one.
    return g_progressShown ? m_statusText : GetPaneText(0);
}

void CVXStatusBar::SetStatusText(const QString& text)
{
    m_statusText = text;
    if (g_progressShown) {
        m_progress->SetText(text);
        return;
    }
    SetPaneText(0, text, true);
}

int CVXStatusBar::GetProgressPos() const
{
    return m_progress->Pos();
}

void CVXStatusBar::SetProgressPos(int pos)
{
    m_progress->SetPos(pos);
}

void CVXStatusBar::CancelCheck()
{
    CVXProgressWnd* progress = m_progress;
    // The pump also runs when Cancel is not offered; the request is then dropped here and cannot
    // surface at a later CheckHalt that turns Cancel on.
    vx::ProgressPump pump(progress, [progress] {
        if (progress->IsCancelable())
            progress->RequestCancel();
    });
    pump.Pump();
}

bool CVXStatusBar::CheckHalt()
{
    if (!g_progressShown)
        return false;
    // An operation that polls can be stopped, so the first check offers Cancel even if
    // BeginProgress did not, and pumps at once. After that, checks within one tick skip the pump:
    // begun at tick 7, calls at 7 only read the request, and the first at 8 pumps.
    if (!m_progress->IsCancelable()) {
        m_progress->SetCancelable(true);
        CancelCheck();
        m_lastHaltTick = Now();
    } else if (Now() != m_lastHaltTick) {
        CancelCheck();
        m_lastHaltTick = Now();
    }
    return m_progress->TakeCancelRequest();
}

bool CVXStatusBar::IsProgressCancelable() const
{
    return g_progressShown && m_progress->IsCancelable();
}

void CVXStatusBar::SetProgressCancelable(bool cancelable)
{
    if (g_progressShown)
        m_progress->SetCancelable(cancelable);
}

bool CVXStatusBar::IsProgressShown()
{
    return g_progressShown;
}

void CVXStatusBar::ShowActivity()
{
    if (!g_progressShown || Now() == m_lastActivityTick)
        return;
    m_progress->NextFrame();
    // repaint() draws immediately; update() would wait for an event loop that the running
    // operation may not return to.
    m_progress->AnimationStatic()->repaint();
    m_lastActivityTick = Now();
}

bool CVXStatusBar::BeginProgress(const QString& text, bool cancelable)
{
    // A second BeginProgress before EndProgress keeps the first one's focus widget, as by then the
    // focus may be on the row itself.
    if (!g_progressShown)
        m_focusBefore = QApplication::focusWidget();
    m_progress->Show(this);
    SetPaneWidget(0, m_progress);
    m_statusText = text;
    m_progress->SetText(text);
    m_progress->SetCancelable(cancelable);
    m_progress->show();
    if (m_progress->isVisible())
        m_progress->repaint();
    CancelCheck();
    g_progressShown = true;
    m_lastActivityTick = Now();
    m_lastHaltTick = Now();
    return true;
}

void CVXStatusBar::EndProgress(bool giveFocusBack)
{
    SetPaneWidget(0, nullptr);
    m_progress->Hide();
    g_progressShown = false;
    // The remembered widget is given up even when the focus is not handed back, so it cannot leak
    // into the next progress. QPointer turns null if the widget was destroyed meanwhile.
    QPointer<QWidget> before = m_focusBefore;
    m_focusBefore = nullptr;
    if (giveFocusBack) {
        if (vx::MDIFrameWnd* frame = vx::MainWnd()) {
            // A control of the main window that had the focus keeps it (the explorer's keys
            // work after the draw its click started); otherwise the main window passes the
            // focus on to the view of its active child window, so that the view keeps steering
            // the overview and taking the keys.
            if (before && before != m_progress && !m_progress->isAncestorOf(before) && before->isVisible()
                && before->window() == frame) {
                before->setFocus();
                return;
            }
            vx::DocFrame* child = frame->MDIGetActive();
            QWidget* view = child ? child->GetActiveView() : nullptr;
            (view ? view : static_cast<QWidget*>(frame))->setFocus();
        }
    }
}
