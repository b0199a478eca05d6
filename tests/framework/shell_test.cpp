// The application base's idle periods, the timer thread, the progress pump, menus from menu
// resources and the command line's flags.

#include "vx/application.h"
#include "vx/commandregistry.h"
#include "vx/docmanager.h"
#include "vx/doctemplate.h"
#include "vx/document.h"
#include "vx/view.h"
#include "vx/frame.h"
#include "vx/message.h"
#include "vx/progresspump.h"
#include "vx/resources.h"
#include "vx/statusbar.h"
#include "vx/timerthread.h"
#include "vx/test/testsupport.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>

namespace {

using vx::test::ProcessPostedMessages;

constexpr uint32_t WM_TEST = 0x8100;
constexpr uint32_t WM_TEST_NESTED = 0x8101;
constexpr uint32_t WM_TEST_QUIT = 0x8102;

// An application that records its idle calls and can stop the test's loop from idle.
class IdleApp : public vx::Application {
public:
    // The count starts at 0 for each idle period and goes up while this returns true. When the
    // base class has no more to do, the period is over and the test's loop is stopped.
    bool OnIdle(long count) override
    {
        calls << count;
        // Entry i belongs to entry i of calls: how many WM_TEST messages had been handled when
        // that idle call came.
        deliveredAtIdle << delivered;
        if (count == 0 && postFromIdle > 0) {
            for (int i = 0; i < postFromIdle; ++i)
                vx::PostMessage(this, WM_TEST);
            // Cleared so that the messages are posted once; otherwise each new period would post
            // again and the loop would not come to rest.
            postFromIdle = 0;
            return true;
        }
        const bool more = vx::Application::OnIdle(count);
        if (!more && loop)
            loop->quit();
        return more;
    }
    bool OnMessage(const vx::Message& m, intptr_t& result) override
    {
        if (m.msg == WM_TEST)
            ++delivered;
        if (m.msg == WM_TEST_NESTED) {
            // A nested loop, as a modal dialog runs one; it ends on a posted message.
            QEventLoop nested;
            // Valid only while nested.exec() runs. It is cleared afterwards, so a late
            // WM_TEST_QUIT does not reach a loop that is gone.
            nestedLoop = &nested;
            // Posted before exec(), it waits in the queue and is handled by the nested loop, which
            // it then ends.
            vx::PostMessage(this, WM_TEST_QUIT);
            const int before = int(calls.size());
            nested.exec();
            // Counts the idle calls made while the nested loop ran, by comparing the list's length
            // before and after.
            callsInNested = int(calls.size()) - before;
            nestedLoop = nullptr;
        }
        if (m.msg == WM_TEST_QUIT && nestedLoop)
            nestedLoop->quit();
        return vx::Application::OnMessage(m, result);
    }

    QList<long> calls;
    QList<int> deliveredAtIdle;
    int delivered = 0;
    int postFromIdle = 0;
    // Starts at -1 so that a test can tell "no idle calls inside" (0) from a nested loop that
    // never ran.
    int callsInNested = -1;
    QEventLoop* loop = nullptr;
    QEventLoop* nestedLoop = nullptr;
};

// Runs the main loop until idle ends a period (bounded, so a fault fails instead of hanging).
void RunLoop(IdleApp& app)
{
    // The application gets the address of this local loop and must not keep it, so the pointer is
    // cleared before returning.
    QEventLoop loop;
    app.loop = &loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    // After five seconds the loop quits whatever the idle state, and the checks in the test then
    // fail.
    guard.start(5000);
    loop.exec();
    app.loop = nullptr;
}

TEST(Idle, ABurstOfPostedMessagesGivesOnePeriodAfterAllOfThem)
{
    IdleApp app;
    app.RunIdleNow(); // the period armed at start
    // The period run just before would otherwise appear in front of the one under test.
    app.calls.clear();
    app.deliveredAtIdle.clear();
    for (int i = 0; i < 100; ++i)
        vx::PostMessage(&app, WM_TEST);
    RunLoop(app);
    // A hundred messages cause a single period with counts 0 and 1, and both calls already see all
    // 100 delivered.
    EXPECT_EQ(app.calls, (QList<long>{0, 1}));
    EXPECT_EQ(app.deliveredAtIdle, (QList<int>{100, 100}));
}

TEST(Idle, TheNextCountComesOnlyAfterTheEventsThatIdlePosted)
{
    IdleApp app;
    app.RunIdleNow();
    app.calls.clear();
    app.deliveredAtIdle.clear();
    app.postFromIdle = 3;
    vx::PostMessage(&app, WM_TEST);
    RunLoop(app);
    EXPECT_EQ(app.calls, (QList<long>{0, 1}));
    // One message is handled before count 0. That call posts three more, and they are handled
    // before count 1, which gives 1 + 3 = 4. If the next count came at once, the second number
    // would still be 1.
    EXPECT_EQ(app.deliveredAtIdle, (QList<int>{1, 4}));
}

TEST(Idle, NoIdleInsideANestedLoopOrAProgressPump)
{
    IdleApp app;
    app.RunIdleNow();
    app.calls.clear();
    vx::PostMessage(&app, WM_TEST_NESTED);
    RunLoop(app);
    EXPECT_EQ(app.callsInNested, 0);
    EXPECT_EQ(app.calls, (QList<long>{0, 1})); // the period after the nested loop ended

    app.calls.clear();
    QWidget progress;
    {
        vx::ProgressPump pump(&progress);
        // Asks for idle directly while the pump is active; that must have no effect, just as
        // pumping the posted message must start no period.
        app.RunIdleNow();
        vx::PostMessage(&app, WM_TEST);
        pump.Pump();
    }
    EXPECT_TRUE(app.calls.isEmpty());
}

TEST(TimerThread, TicksAdvancePostsArriveAndStopEndsTheThread)
{
    vx::TimerThread thread(2);
    // The handlers write these while the loop below reads them, so they are atomic.
    std::atomic<int> ticks{0};
    std::atomic<intptr_t> got{-1};
    // Both handlers are set before Start(), so the running thread finds them in place from its
    // first tick.
    thread.SetTickHandler([&] { ++ticks; });
    thread.SetMessageHandler([&](const vx::Message& m) { got = m.lParam; });
    // A post is refused before Start() and after Stop(), and Post() tells the caller so by
    // returning false.
    EXPECT_FALSE(thread.Post(0x8015, 0, 5)); // not running yet
    thread.Start();
    EXPECT_TRUE(thread.Post(0x8015, 0, 7));
    QElapsedTimer clock;
    clock.start();
    // Waits for both conditions, three ticks and the arrival of 7, since they can come in either
    // order. The five-second limit turns a stuck thread into failed checks.
    while ((thread.Now() < 3 || got.load() != 7) && clock.elapsed() < 5000)
        QThread::msleep(1);
    EXPECT_GE(thread.Now(), 3u);
    EXPECT_GE(ticks.load(), 3);
    EXPECT_EQ(got.load(), 7);
    EXPECT_TRUE(thread.Stop(5000));
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(thread.Post(0x8015, 0, 9));
}

class Target : public QWidget, public vx::CommandTarget {
public:
    bool OnMessage(const vx::Message& m, intptr_t&) override
    {
        got << m.msg;
        return true;
    }
    QList<uint32_t> got;
};

TEST(ProgressPump, HoldsBackOtherReceiversMessagesAndDropsTheWheel)
{
    QWidget progress;
    Target inside;
    // The parent makes this widget part of the progress window, the only thing that sets it apart
    // from outside. As inside is declared after progress, it is destroyed first and leaves its
    // parent before that parent deletes its children.
    inside.setParent(&progress);
    Target outside;
    int cancelKeys = 0;
    {
        vx::ProgressPump pump(&progress, [&] { ++cancelKeys; });
        EXPECT_TRUE(vx::ProgressPump::Active());
        vx::PostMessage(&outside, 0x8200);
        vx::PostMessage(&inside, 0x8201);
        // Three cancel keys are posted: Escape and Ctrl+Pause to the inner widget, and Escape to
        // the outer one. Only the first two count, so cancelKeys ends at 2.
        QCoreApplication::postEvent(&inside, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(&inside, new QKeyEvent(QEvent::KeyPress, Qt::Key_Pause, Qt::ControlModifier));
        QCoreApplication::postEvent(&outside, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        pump.Pump();
        EXPECT_TRUE(outside.got.isEmpty());
        EXPECT_EQ(inside.got, (QList<uint32_t>{0x8201}));
        EXPECT_EQ(cancelKeys, 2);
    }
    EXPECT_FALSE(vx::ProgressPump::Active());
    ProcessPostedMessages();
    // The outer widget's message was held back, not lost: it arrives once the pump is gone and
    // messages are processed normally.
    EXPECT_EQ(outside.got, (QList<uint32_t>{0x8200}));
}

TEST(MenuResources, ParseBuildsTreesAndLeavesOutBrokenMenus)
{
    // Menu 10 is well formed although its line ends and nesting vary. Menu 11 has an id that is
    // not a number and menu 12 a text without its closing quote. Each of these two is left out
    // with one error, and menu 10 is kept.
    const vx::MenuParse parse = vx::ParseMenus(
        "# comment\r\n"
        "MENU 10\r\n"
        "  POPUP \"&File\"\r\n"
        "    ITEM 57600 \"&New\\tCtrl+N\"\r\n"
        "    SEPARATOR\n"
        "    POPUP \"Sub \\\"x\\\"\"\n"
        "      ITEM 2 \"Two\"\n"
        "    END\n"
        "  END\n"
        "END\n"
        "MENU 11\n"
        "  ITEM x \"bad id\"\n"
        "END\n"
        "MENU 12\n"
        "  ITEM 3 \"unclosed\n"
        "END\n");
    // An ASSERT, since the lines below index into the result and would be meaningless without the
    // menu.
    ASSERT_EQ(parse.menus.size(), 1);
    const vx::MenuResource& menu = parse.menus[10];
    ASSERT_EQ(menu.items.size(), 1u);
    const vx::MenuItem& file = menu.items[0];
    EXPECT_EQ(file.kind, vx::MenuItem::Popup);
    EXPECT_EQ(file.text, "&File");
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].id, 57600u);
    // In the resource text a backslash with t stands for a tab, and a backslash with a quote for
    // the quote itself.
    EXPECT_EQ(file.items[0].text, "&New\tCtrl+N");
    EXPECT_EQ(file.items[1].kind, vx::MenuItem::Separator);
    EXPECT_EQ(file.items[2].text, "Sub \"x\"");
    EXPECT_EQ(file.items[2].items.at(0).id, 2u);
    EXPECT_EQ(parse.errors.size(), 2) << parse.errors.join('\n').toStdString();
}

constexpr uint32_t ID_HANDLED = 32800;
constexpr uint32_t ID_UNHANDLED = 32801;
constexpr uint32_t ID_DISABLED = 32802;

// ID_UNHANDLED is left out of the map so that the update pass meets a command nobody handles.
// ID_DISABLED has a handler that must never run, and disabledRan would show it if it did.
class Frame : public vx::MDIFrameWnd {
    VX_DECLARE_COMMAND_MAP()
public:
    void OnHandled() { ++handled; }
    void OnUpdateDisabled(vx::CmdUI& ui) { ui.Enable(false); }
    void OnDisabled() { ++disabledRan; }
    int handled = 0;
    int disabledRan = 0;
};

const vx::CommandMap* Frame::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<Frame>(vx::MDIFrameWnd::ThisCommandMap())
                                          .OnCommand(ID_HANDLED, &Frame::OnHandled)
                                          .OnCommand(ID_DISABLED, &Frame::OnDisabled)
                                          .OnUpdate(ID_DISABLED, &Frame::OnUpdateDisabled)
                                          .Done();
    return &map;
}

TEST(Menus, FrameMenusShareOneActionPerIdAndTheUpdatePassRoutesToTheFrame)
{
    // The string has two parts: the text before the newline becomes the action's status tip, the
    // text after it the tool tip.
    vx::test::FixtureResources resources{{ID_HANDLED, "Runs it\nRun"}};
    resources.SetMenus("MENU 128\n POPUP \"&Go\"\n  ITEM 32800 \"&Handled\"\n  ITEM 32801 \"&Unhandled\"\n"
                       "  ITEM 32802 \"&Disabled\"\n END\nEND\n"
                       "MENU 129\n POPUP \"&Go\"\n  ITEM 32800 \"&Handled\"\n END\nEND\n");
    vx::test::ScopedResources scope(resources);
    Frame frame;
    ASSERT_TRUE(frame.LoadFrame(128));
    // There is no menu 130 in the resources, so loading must fail and leave the frame usable.
    EXPECT_FALSE(frame.LoadFrame(130));
    ASSERT_TRUE(frame.ShowMenus(129));
    ASSERT_TRUE(frame.ShowMenus(128));
    QList<QMenu*> menus = frame.Menus(128);
    ASSERT_EQ(menus.size(), 1);
    // Both menus have been shown by now, yet the bar holds one entry: showing a set replaces the
    // earlier one.
    EXPECT_EQ(frame.menuBar()->actions().size(), 1);
    QAction* handled = frame.Commands().Find(ID_HANDLED);
    ASSERT_TRUE(handled);
    // The item in menu 129 is the very same QAction as in menu 128, so one change of state or text
    // shows in both.
    EXPECT_EQ(frame.Menus(129).at(0)->actions().at(0), handled);
    EXPECT_EQ(handled->statusTip(), "Runs it");
    EXPECT_EQ(handled->toolTip(), "Run");

    vx::CommandRegistry::UpdateMenu(*menus[0], &frame);
    EXPECT_TRUE(handled->isEnabled());
    // No handler for the command means a disabled item, while ID_DISABLED is disabled by its own
    // update handler.
    EXPECT_FALSE(frame.Commands().Find(ID_UNHANDLED)->isEnabled());
    EXPECT_FALSE(frame.Commands().Find(ID_DISABLED)->isEnabled());

    // The menubar shows the document's menus while a child frame is active.
    frame.SetMenuIds(128, 129);
    frame.show();
    auto* child = new vx::DocFrame;
    frame.MdiArea()->addSubWindow(child);
    child->show();
    frame.MdiArea()->setActiveSubWindow(child);
    EXPECT_EQ(frame.ShownMenus(), 129u);
    // QMdiArea does not delete a window that is removed from it, so the test has to delete the
    // child itself.
    frame.MdiArea()->removeSubWindow(child);
    delete child;
    EXPECT_EQ(frame.ShownMenus(), 128u);

    handled->trigger();
    EXPECT_EQ(frame.handled, 1);
    // A command its update handler disables does nothing from a post either.
    vx::PostCommand(&frame, ID_DISABLED);
    ProcessPostedMessages();
    EXPECT_EQ(frame.disabledRan, 0);
}

TEST(MainFrame, ClosingAsksTheDocumentsFirstAndARefusalKeepsTheWindow)
{
    vx::Application app;
    app.m_pDocManager = std::make_unique<vx::DocManager>();
    // QPointer turns null when the frame is deleted, which is how the checks below tell a refused
    // close from a real one.
    QPointer<vx::MDIFrameWnd> frame = new vx::MDIFrameWnd;
    app.SetMainWnd(frame);
    auto docTemplate = std::make_unique<vx::DocTemplate>(
        129, [] { return std::make_unique<vx::Document>(); }, [] { return new vx::DocFrame; },
        [] { return new vx::View; }, "\nVWK\nVWK\nWorkfiles (*.vwk)\n.vwk\nLumora.Document\nLumora Document");
    docTemplate->SetMdiArea(frame->MdiArea());
    // Taken before the move, because docTemplate is null once the manager owns the template.
    vx::DocTemplate* tmpl = docTemplate.get();
    app.m_pDocManager->AddDocTemplate(std::move(docTemplate));
    vx::Document* doc = tmpl->OpenDocumentFile(QString());
    ASSERT_TRUE(doc);
    // Without the modified flag closing would have nothing to ask, and the answers below would go
    // unused.
    doc->SetModifiedFlag(true);

    // The answer is queued before close(), as the question is asked during that call.
    vx::test::Prompter().Answer(vx::IDCANCEL);
    frame->close();
    // Deletion may be put off until the event loop, so pending deletes are run first; only then
    // does a living frame prove that the close was refused.
    vx::test::ProcessDeferredDeletes();
    ASSERT_TRUE(frame);
    EXPECT_EQ(app.m_pDocManager->GetOpenDocumentCount(), 1);

    vx::test::Prompter().Answer(vx::IDNO);
    frame->close();
    vx::test::ProcessDeferredDeletes();
    EXPECT_FALSE(frame);
    EXPECT_EQ(app.m_pDocManager->GetOpenDocumentCount(), 0);
    EXPECT_EQ(vx::test::Prompter().Log().size(), 2);
}

TEST(CommandLine, FlagsAndPaths)
{
    struct Case {
        QString argument;
        bool flag;
    };
    // An absolute path starts with a slash too, so the slash alone does not make a flag: /VXB is
    // one, /tmp is not. A path to a missing file or in a missing directory is still no flag, nor
    // is a lone dash or slash.
    const Case cases[] = {
        {"-wk", true},           {"/wk!/tmp/board.vwk", true}, {"/VXB", true},
        {"/tmp", false},         {"/tmp/missing.vwk", false},  {"board.vwk", false},
        {"/nowhere/board.vwk", false},
        {"-", false},            {"/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::IsCommandLineFlag(c.argument), c.flag) << c.argument.toStdString();

    vx::Application app;
    vx::CommandLineInfo info;
    // The flag -x is passed over, the first path is the file to open, and the second path does not
    // replace it.
    app.ParseCommandLine(info, {"-x", "a.vwk", "b.vwk"});
    EXPECT_EQ(info.m_nShellCommand, vx::CommandLineInfo::FileOpen);
    EXPECT_EQ(info.m_strFileName, "a.vwk");
}

TEST(StatusBar, PanesAreSizedByTheirStringsAndTakeAWidgetOverTheMessagePane)
{
    vx::test::FixtureResources resources{{61447, "Super Zoom"}};
    vx::test::ScopedResources scope(resources);
    vx::StatusBar bar;
    // Id 0 is the message pane and needs no string; any other id without one makes the whole call
    // fail.
    EXPECT_FALSE(bar.SetIndicators({0, 61449, 61447})); // 61449 has no string
    ASSERT_TRUE(bar.SetIndicators({0, 61447}));
    EXPECT_EQ(bar.PaneCount(), 2);
    EXPECT_EQ(bar.PaneId(1), 61447u);
    EXPECT_EQ(bar.GetPaneText(0), "Ready");
    bar.SetPaneText(0, "Loading");
    EXPECT_EQ(bar.GetPaneText(0), "Loading");
    QWidget overlay;
    bar.SetPaneWidget(0, &overlay);
    EXPECT_EQ(bar.PaneWidget(), &overlay);
    bar.SetPaneWidget(0, nullptr);
    EXPECT_EQ(bar.PaneWidget(), nullptr);
    // The widget only covered the pane; the text set before it is still there when it is taken
    // away.
    EXPECT_EQ(bar.GetPaneText(0), "Loading");
}

} // namespace
