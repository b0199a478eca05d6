/*
 * Runs the program's life cycle and its idle work. RunApplication calls InitInstance, runs the Qt
 * event loop while there is a main frame, and finishes with ExitInstance. An event filter on the
 * Qt application object arms an idle pass when it sees activity, and the dispatcher's aboutToBlock
 * signal then runs one idle step before a wait until OnIdle asks for no more. The constructor
 * publishes the object through g_app and installs both hooks, so the QCoreApplication has to exist
 * before it.
 */
#include "vx/application.h"

#include "crossthread.h"

#include "vx/docmanager.h"
#include "vx/frame.h"
#include "vx/help.h"
#include "vx/message.h"
#include "vx/messagebox.h"
#include "vx/print.h"
#include "vx/progresspump.h"
#include "vx/ui.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QThread>

namespace vx {

namespace {
Application* g_app = nullptr;

// Decides whether an event should start a new idle pass. Types not listed here leave idle work
// alone, so they can't keep the loop busy. lastMouse is read and updated, so the caller has to
// keep it between calls.
bool IsActivity(const QEvent& event, QPointF& lastMouse)
{
    const int type = event.type();
    if (IsPrivateMessage(uint32_t(type)) || type == MessageEvent::SystemType() || type == MessageEvent::CommandType())
        return true;
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowActivate:
    case QEvent::MetaCall:
        return true;
    case QEvent::MouseMove: {
        const QPointF at = static_cast<const QMouseEvent&>(event).globalPosition();
        // One move can pass the application filter twice, for the window and then for the widget
        // under it. Comparing global positions counts it once and also drops moves that go
        // nowhere.
        if (at == lastMouse)
            return false;
        lastMouse = at;
        return true;
    }
    default:
        return false;
    }
}
} // namespace

CommandLineInfo::~CommandLineInfo() = default;

// The first argument that is not a flag becomes the file to open: with "a.vwk b.vwk", a.vwk is
// kept and b.vwk is ignored. Flags have no effect here.
void CommandLineInfo::ParseParam(const QString& param, bool isFlag, bool)
{
    if (isFlag || !m_strFileName.isEmpty())
        return;
    m_strFileName = param;
    m_nShellCommand = FileOpen;
}

bool IsCommandLineFlag(const QString& argument)
{
    if (argument.size() < 2)
        return false;
    if (argument.startsWith(u'-'))
        return true;
    // A leading slash is ambiguous, because it also starts an absolute path. A path that exists is
    // never taken as a flag.
    if (!argument.startsWith(u'/') || QFileInfo::exists(argument))
        return false;
    // "/wk!/home/board.vwk" is a flag with a path; "/home/missing.vwk" is a path.
    const qsizetype bang = argument.indexOf(u'!');
    // The search starts at 1 to skip the leading slash. In "/wk!/home/board.vwk" bang is 3 and
    // slash is 4, so it is a flag; in "/home/missing.vwk" bang is -1 and slash is 5, so it is a
    // path. "/p" has no second slash and is a flag.
    const qsizetype slash = argument.indexOf(u'/', 1);
    return slash < 0 || (bang >= 0 && bang < slash);
}

// Sits on the application object, so it sees the events of every receiver in the main thread. It
// only watches: returning false lets each event go on to its receiver.
class Application::ActivityFilter : public QObject {
public:
    explicit ActivityFilter(Application& app) : m_app(app) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // This has to come before the first read of the event, which another thread may have
        // built.
        detail::AcquireFromOtherThread(event);
        if (IsActivity(*event, m_lastMouse))
            m_app.ArmIdle();
        return false;
    }
    Application& m_app;
    // Starts far outside any screen, so that the first real mouse move counts as activity.
    QPointF m_lastMouse{-1e9, -1e9};
};

const CommandMap* Application::ThisCommandMap()
{
    static const CommandMap map = CommandMapOf<Application>(CommandTarget::ThisCommandMap())
                                      .OnCommand(ID_FILE_NEW, &Application::OnFileNew)
                                      .OnCommand(ID_FILE_OPEN, &Application::OnFileOpen)
                                      .OnCommand(ID_FILE_PRINT_SETUP, &Application::OnFilePrintSetup)
                                      .OnCommand(ID_APP_EXIT, &Application::OnAppExit)
                                      .OnCommand(ID_HELP, &Application::OnHelp)
                                      .Done();
    return &map;
}

Application::Application()
{
    g_app = this;
    SetAppCommandTarget(this);
    if (QCoreApplication* qapp = QCoreApplication::instance()) {
        m_activity = new ActivityFilter(*this);
        qapp->installEventFilter(m_activity);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            // The direct connection runs the idle step inside the signal, before the dispatcher
            // goes to sleep.
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &Application::OnAboutToBlock,
                    Qt::DirectConnection);
        }
    }
}

Application::~Application()
{
    if (m_activity) {
        if (QCoreApplication* qapp = QCoreApplication::instance())
            qapp->removeEventFilter(m_activity);
        // The filter has no QObject parent, so it is deleted here. The globals below are cleared
        // only if they still point at this object, which leaves a newer Application in place.
        delete m_activity;
    }
    if (AppCommandTarget() == this)
        SetAppCommandTarget(nullptr);
    if (g_app == this)
        g_app = nullptr;
}

bool Application::InitInstance()
{
    return true;
}

int Application::ExitInstance()
{
    return 0;
}

// Count 0 refreshes the frame and asks for another step; count 1 returns false and ends the pass.
// A plain pass is therefore two steps.
bool Application::OnIdle(long count)
{
    if (count > 0)
        return false;
    if (MDIFrameWnd* frame = MainWnd())
        frame->OnUpdateIdle();
    return true;
}

void Application::WinHelp(uint32_t helpId, int command)
{
    vx::WinHelp(helpId, command);
}

void Application::ParseCommandLine(CommandLineInfo& info, const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool flag = IsCommandLineFlag(argument);
        // The leading dash or slash is cut off, so "-x" reaches ParseParam as "x". The last
        // parameter is true for the final argument only.
        info.ParseParam(flag ? argument.mid(1) : argument, flag, i + 1 == arguments.size());
    }
}

bool Application::ProcessShellCommand(CommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CommandLineInfo::FileNew:
        OnFileNew();
        return true;
    case CommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName);
    case CommandLineInfo::FileNothing:
        return true;
    }
    return true;
}

void Application::OnFileNew()
{
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
}

void Application::OnFileOpen()
{
    if (m_pDocManager)
        m_pDocManager->OnFileOpen();
}

bool Application::OpenDocumentFile(const QString& path)
{
    if (m_pDocManager)
        return m_pDocManager->OpenDocumentFile(path) != nullptr;
    MessageBox(DocText::FailedToOpen(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void Application::OnAppExit()
{
    if (MDIFrameWnd* frame = MainWnd())
        frame->close();
}

void Application::OnFilePrintSetup()
{
    GetUi().PageSetup(AppPrinter());
}

void Application::OnHelp()
{
    Help().ShowIndex();
}

void Application::LoadStdProfileSettings(int recentFiles)
{
    m_recentFiles = recentFiles;
}

MDIFrameWnd* Application::MainWnd() const
{
    return m_mainWnd.data();
}

void Application::SetMainWnd(MDIFrameWnd* frame)
{
    m_mainWnd = frame;
}

// While a pass is armed the count is left alone, so events sent from within OnIdle don't start it
// again from 0.
void Application::ArmIdle()
{
    if (m_idleArmed)
        return;
    m_idleArmed = true;
    m_idleCount = 0;
}

// Runs OnIdle once with the current count and disarms the pass when it wants no more. m_inIdle
// keeps an event loop nested inside OnIdle from starting another step. If OnIdle does not complete
// within the guard, more stays false and the pass ends.
bool Application::RunOneIdleStep()
{
    m_inIdle = true;
    bool more = false;
    GuardedDispatch(false, [&] { more = OnIdle(m_idleCount++); });
    m_inIdle = false;
    if (!more) {
        m_idleArmed = false;
        m_idleCount = 0;
    }
    return more;
}

void Application::OnAboutToBlock()
{
    if (!m_idleArmed || m_inIdle || ProgressPump::Active())
        return;
    // Idle steps run from the outermost loop only; a nested one, such as that of a modal dialog,
    // has a level above 1.
    if (QThread::currentThread()->loopLevel() != 1)
        return;
    if (RunOneIdleStep()) {
        // The next wait comes after whatever the step posted; then the next count runs.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    }
}

// Runs a whole pass from count 0 before returning, without waiting for the event loop and at any
// loop level. It does nothing inside an idle step or while a progress pump is active.
void Application::RunIdleNow()
{
    if (m_inIdle || ProgressPump::Active())
        return;
    m_idleArmed = true;
    m_idleCount = 0;
    while (RunOneIdleStep()) {
    }
}

Application* AppPtr()
{
    return g_app;
}

// Needs a live Application; callers that may run before or after it should test AppPtr instead.
Application& App()
{
    return *g_app;
}

MDIFrameWnd* MainWnd()
{
    return g_app ? g_app->MainWnd() : nullptr;
}

int RunApplication(Application& app)
{
    // The loop must end with the main frame, not when the last visible window happens to close.
    QApplication::setQuitOnLastWindowClosed(false);
    bool started = false;
    GuardedDispatch(false, [&] { started = app.InitInstance(); });
    if (!started) {
        delete app.MainWnd();
        int code = 0;
        GuardedDispatch(false, [&] { code = app.ExitInstance(); });
        // A failed start never reports success: if ExitInstance returns 0, the result is 1.
        return code != 0 ? code : 1;
    }
    // Without a main frame nothing would end the loop, so it is skipped and ExitInstance follows
    // at once.
    if (MDIFrameWnd* frame = app.MainWnd()) {
        // Destroying the main frame ends the loop.
        QObject::connect(frame, &QObject::destroyed, QCoreApplication::instance(), &QCoreApplication::quit,
                         Qt::QueuedConnection);
        QApplication::exec();
    }
    int code = 0;
    GuardedDispatch(false, [&] { code = app.ExitInstance(); });
    return code;
}

} // namespace vx
