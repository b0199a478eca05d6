/*
 * Checks the two ways a message reaches a command target, and the timers a target can run. Posted
 * messages wait in the queue until ProcessPostedMessages() runs them, and vanish if their target
 * is destroyed first. Sent messages are plain calls whose answer comes back at once, either to one
 * object or down a whole widget tree. RecordingCommandTarget keeps what it receives, and a shared
 * journal shows the order across several targets. The timer test turns the event loop by hand, so
 * nothing fires between its steps.
 */
#include "vx/message.h"
#include "vx/test/testsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QCoreApplication>

using vx::test::ProcessPostedMessages;
using vx::test::RecordingCommandTarget;

namespace {

VX_PRIVATE_MESSAGE(WM_TEST_A, 0x8001);
VX_PRIVATE_MESSAGE(WM_TEST_B, 0x0465);

TEST(PostedMessages, ArriveInOrderWithTheirNumbersAndParameters)
{
    RecordingCommandTarget target;
    int token = 0;
    ASSERT_TRUE(vx::PostMessage(&target, WM_TEST_A, 1, 10));
    ASSERT_TRUE(vx::PostMessage(&target, WM_TEST_B, 2, reinterpret_cast<intptr_t>(&token)));
    ASSERT_TRUE(vx::PostMessage(&target, WM_TEST_A, 3, 30));
    EXPECT_TRUE(target.m_messages.isEmpty()) << "posted, not sent";

    ProcessPostedMessages();
    ASSERT_EQ(target.m_messages.size(), 3);
    const uint32_t msgs[] = {WM_TEST_A, WM_TEST_B, WM_TEST_A};
    const uintptr_t ws[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(target.m_messages[i].msg, msgs[i]);
        EXPECT_EQ(target.m_messages[i].wParam, ws[i]);
    }
    // A pointer travels as an identity token, unchanged.
    EXPECT_EQ(target.m_messages[1].lParam, reinterpret_cast<intptr_t>(&token));
}

TEST(PostedMessages, NullTargetIsRefusedAndDestroyedTargetDropsItsMessages)
{
    EXPECT_FALSE(vx::PostMessage(nullptr, WM_TEST_A));
    auto target = std::make_unique<RecordingCommandTarget>();
    vx::PostMessage(target.get(), WM_TEST_A);
    target.reset();
    ProcessPostedMessages(); // nothing arrives, nothing crashes
    // No event for the destroyed target is left over in the queue, which an absence of calls alone
    // would not show.
    EXPECT_EQ(vx::MessageEvent::Pending(), 0);
}

TEST(SentMessages, AreDirectCallsAndAnswerZeroWhenNotHandled)
{
    RecordingCommandTarget target;
    target.m_result = 42;
    EXPECT_EQ(vx::SendMessage(&target, WM_TEST_A, 5, 6), 42);
    ASSERT_EQ(target.m_messages.size(), 1);
    // A bare QObject is no command target, so there is nobody to ask and the answer is 0, the same
    // as for an unhandled message.
    QObject plain;
    EXPECT_EQ(vx::SendMessage(&plain, WM_TEST_A), 0);
}

TEST(SentMessages, DescendantsGetThemDepthFirstParentBeforeChildrenInChildOrder)
{
    // Declared before root so that it outlives the targets, which hold a pointer to it and are
    // deleted by their parents.
    QStringList journal;
    QWidget root;
    auto make = [&](const char* name, QWidget* parent) {
        auto* t = new RecordingCommandTarget(QString::fromLatin1(name), parent);
        t->m_journal = &journal;
        return t;
    };
    QWidget* a = make("a", &root);
    make("a1", a);
    QWidget* plainWidget = new QWidget(a); // not a target, but its children are
    make("a2x", plainWidget);
    QWidget* b = make("b", &root);
    make("b1", b);

    // The walk starts below root and passes through the plain widget without an entry for it, so
    // "a2x" still comes between "a1" and "b".
    vx::SendMessageToDescendants(&root, WM_TEST_A);
    EXPECT_EQ(journal, (QStringList{"a", "a1", "a2x", "b", "b1"}));
}

} // namespace

namespace {

class TimerTarget : public vx::CommandTarget {
public:
    void OnTimer(int id) override { fired.push_back(id); }
    std::vector<int> fired;
};

} // namespace

TEST(Timers, RepeatUntilKilledAndStopWithTheirTarget)
{
    auto target = std::make_unique<TimerTarget>();
    // With an interval of 0 the timer is due on each pass of the event loop, so two passes are
    // enough for two calls without any waiting.
    target->SetTimer(517, 0);
    EXPECT_TRUE(target->IsTimerRunning(517));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GE(target->fired.size(), 2u);
    EXPECT_EQ(target->fired.front(), 517);
    // The answer tells whether such a timer was running: true for the first kill, false for the
    // repeat and false for id 1, which was never set.
    EXPECT_TRUE(target->KillTimer(517));
    EXPECT_FALSE(target->KillTimer(517));
    EXPECT_FALSE(target->KillTimer(1));
    const size_t fired = target->fired.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(target->fired.size(), fired);
    // A target that goes with its timer running is called no more.
    target->SetTimer(2, 0);
    target.reset();
    QCoreApplication::processEvents();
}
