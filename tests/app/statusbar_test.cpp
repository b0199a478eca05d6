// The status bar's progress window: throttled halt checks and activity, the stop requests the
// user can make and those that must not count.

#include "vxstatusbar.h"

#include "vx/test/testsupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Drives a status bar's progress window with a tick source moved by hand and with events put in
// Qt's queue. A posted key, click or wheel event waits there until a halt check pumps the queue,
// so a test posts first and then calls NextCheck, which advances the tick and asks for the answer.
// The helpers share one bar and one tick source. The destructor ends a progress that a test left
// running, also when a failed assertion cut that test short.
class ProgressTest : public testing::Test {
protected:
    ProgressTest()
        : resources{{ID_INDICATOR_COORDINATES, "No point yet. Wiggle the mouse in the client area XXXX"},
                    {ID_INDICATOR_ZOOM, "Super Zoom"}},
          scope(resources), bar(&ticks)
    {
        EXPECT_TRUE(bar.SetDefaultIndicators());
        bar.resize(800, 24);
        bar.show();
    }
    ~ProgressTest() override
    {
        if (CVXStatusBar::IsProgressShown())
            bar.EndProgress(false);
    }

    // Qt takes ownership of a posted event and deletes it after delivery, so pass one made with
    // new, never one on the stack.
    void Post(QWidget* to, QEvent* event) { QCoreApplication::postEvent(to, event); }
    void PostKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Post(to, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    }
    void PostClick(QWidget* to, QPoint press, QPoint release)
    {
        // Both halves are queued before either is delivered, so one check sees the whole click.
        // The release reports no button as held, since the left one is up by then.
        Post(to, new QMouseEvent(QEvent::MouseButtonPress, press, to->mapToGlobal(press), Qt::LeftButton,
                                 Qt::LeftButton, Qt::NoModifier));
        Post(to, new QMouseEvent(QEvent::MouseButtonRelease, release, to->mapToGlobal(release), Qt::LeftButton,
                                 Qt::NoButton, Qt::NoModifier));
    }
    // The check of the next tick.
    bool NextCheck()
    {
        ticks.Advance();
        return bar.CheckHalt();
    }

    // The order counts: scope is built from resources and bar is given the address of ticks, so
    // bar comes last and is destroyed first.
    vx::test::FixtureResources resources;
    vx::test::ScopedResources scope;
    vx::test::ManualTickSource ticks;
    CVXStatusBar bar;
};

TEST_F(ProgressTest, WithoutAProgressNothingAnswers)
{
    EXPECT_FALSE(bar.CheckHalt());
    EXPECT_FALSE(bar.IsProgressCancelable());
    bar.SetProgressCancelable(true);
    EXPECT_FALSE(bar.IsProgressCancelable());
    EXPECT_EQ(bar.GetPaneText(1), " ");
    EXPECT_EQ(bar.GetPaneText(2), " ");
}

TEST_F(ProgressTest, TheFirstHaltCheckOffersCancelAndStopRequestsCountOnce)
{
    ASSERT_TRUE(bar.BeginProgress("Loading", false));
    CVXProgressWnd* progress = bar.ProgressWnd();
    EXPECT_EQ(bar.PaneWidget(), progress);
    EXPECT_FALSE(bar.IsProgressCancelable());
    EXPECT_FALSE(bar.CheckHalt()); // same tick, but the first check always runs
    EXPECT_TRUE(bar.IsProgressCancelable());
    EXPECT_TRUE(progress->CancelButton()->isVisible());

    QPushButton* cancel = progress->CancelButton();
    const QPoint inside = cancel->rect().center();
    // This point lies 40 pixels past the right edge of Cancel at the same height, so only the x
    // position tells the two release points apart.
    const QPoint outside(cancel->width() + 40, inside.y());
    QWidget elsewhere;

    struct Case {
        const char* what;
        std::function<void()> act;
        bool halts;
    };
    // Each act only queues its events. The first NextCheck delivers them and reports a stop; the
    // second must say no, so a request is used up by the check that returns it and cannot halt the
    // next case.
    const Case cases[] = {
        {"Escape in the progress window", [&] { PostKey(cancel, Qt::Key_Escape); }, true},
        {"Ctrl+Break in the progress window", [&] { PostKey(progress, Qt::Key_Pause, Qt::ControlModifier); }, true},
        {"a click released inside Cancel", [&] { PostClick(cancel, inside, inside); }, true},
        {"a click pressed inside and released outside", [&] { PostClick(cancel, inside, outside); }, false},
        {"Escape in another window", [&] { PostKey(&elsewhere, Qt::Key_Escape); }, false},
        {"another key in the progress window", [&] { PostKey(cancel, Qt::Key_A); }, false},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(NextCheck(), c.halts) << c.what;
        EXPECT_FALSE(NextCheck()) << c.what << ", asked again";
    }
}

TEST_F(ProgressTest, ChecksAndActivityWorkOncePerTick)
{
    bar.BeginProgress("Drawing", true);
    CVXProgressWnd* progress = bar.ProgressWnd();
    // Within the tick in which the progress began nothing is pumped, so the key waits.
    PostKey(progress->CancelButton(), Qt::Key_Escape);
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(bar.CheckHalt());
    EXPECT_TRUE(NextCheck());

    bar.ShowActivity(); // the first activity of this tick
    // Read after the first call, because that call may itself move the frame.
    const int start = progress->FrameIndex();
    for (int i = 0; i < 100; ++i)
        bar.ShowActivity();
    EXPECT_EQ(progress->FrameIndex(), start);
    // The animation has eight frames and wraps: from start 5, step 3 gives frame 0 and step 8
    // gives 5 again. Twenty calls within one tick move it by one.
    for (int step = 1; step <= 8; ++step) {
        ticks.Advance();
        for (int i = 0; i < 20; ++i)
            bar.ShowActivity();
        EXPECT_EQ(progress->FrameIndex(), (start + step) % 8);
    }
}

TEST_F(ProgressTest, WheelEventsQueuedDuringACheckAreThrownAway)
{
    struct WheelCounter : QWidget {
        int wheels = 0;
        void wheelEvent(QWheelEvent*) override { ++wheels; }
    } view;
    view.show();
    bar.BeginProgress("Loading", true);
    Post(&view, new QWheelEvent(QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
    NextCheck();
    // Ends the progress before pumping, so a wheel event that had outlived the check would now
    // reach the view and be counted.
    bar.EndProgress(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.wheels, 0);
}

TEST_F(ProgressTest, TextsDuringAndAfterAProgressAndThePositionItLeaves)
{
    bar.SetStatusText("Ready to load");
    bar.BeginProgress("Loading", false);
    CVXProgressWnd* progress = bar.ProgressWnd();
    bar.SetStatusText("Loading layer 12 of 40");
    EXPECT_EQ(bar.GetStatusText(), "Loading layer 12 of 40");
    EXPECT_EQ(progress->Text(), "Loading layer 12 of 40");
    // The label is one pixel wider than the measured advance of its text.
    EXPECT_EQ(progress->TextStatic()->width(),
              QFontMetrics(progress->TextStatic()->font()).horizontalAdvance("Loading layer 12 of 40") + 1);
    bar.SetProgressPos(40);
    EXPECT_EQ(bar.GetProgressPos(), 40);
    bar.EndProgress(false);
    EXPECT_FALSE(CVXStatusBar::IsProgressShown());
    EXPECT_EQ(bar.PaneWidget(), nullptr);
    // The text set before the progress comes back; the one set during it does not outlast it.
    EXPECT_EQ(bar.GetStatusText(), "Ready to load");

    // A new progress shows what the last one left until it sets its own position.
    bar.BeginProgress("Again", false);
    EXPECT_EQ(bar.GetProgressPos(), 40);
    // The pointer was taken during the first progress, so this line also relies on the bar using
    // the same window object for both.
    EXPECT_EQ(progress->ProgressBar()->value(), 40);
}

} // namespace
