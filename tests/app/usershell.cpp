/*
 * Runs the real application inside the test process and sends it synthetic input. Start builds the
 * application object and waits for a frame that can take input; Stop sends the exit command, waits
 * for the frame to go and only then releases the application. The accessors look everything up
 * through m_app at each call and give null between runs, so wait conditions may poll them at any
 * time. Folder and profile belong to the fixture, not to a run, which is why a second Start finds
 * what the first one left.
 */
#include "usershell.h"

#include "mainframe.h"

#include "document/autosave.h"
#include "document/lumoradoc.h"
#include "explorer/vxexplorerbar.h"
#include "view/vxview.h"
#include "vx/application.h"
#include "vx/commandtarget.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

UserShell::UserShell()
    : m_resources(QStringLiteral(":/lumora")), m_scope(m_resources),
      m_profile(std::make_unique<vx::test::TempProfile>())
{
    QDir().mkpath(m_folder.filePath(QStringLiteral("scratch")));
    // The AutoRecover folder is a global setting, so it is in place before any application exists
    // and is reset in the destructor.
    VXSetAutoRecoverFolder(AutoRecoverFolder());
}

UserShell::~UserShell()
{
    // Destroying m_app alone would skip the exit command and ExitInstance. Members are destroyed
    // after this body, so the folder and profile are still there for the exit.
    if (m_app)
        Stop();
    VXSetAutoRecoverFolder(QString());
}

QStringList UserShell::DefaultJob()
{
    const QString folder = m_folder.filePath(QStringLiteral("job"));
    QDir().mkpath(folder);
    for (const char* name : {"example_flash_circle.gbr", "example_two_square_boxes.gbr"}) {
        const QString target = QDir(folder).filePath(QString::fromLatin1(name));
        // QFile::copy refuses to overwrite, so without this test a second Start would fail the
        // expectation. Files a test has changed also survive into the next run.
        if (!QFile::exists(target)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(LUMORA_TEST_DATA "/gerber/") + QString::fromLatin1(name), target));
        }
    }
    return {QStringLiteral("--demo=") + folder};
}

bool UserShell::Start(const QStringList& arguments)
{
    EXPECT_FALSE(m_app) << "started twice";
    m_app = std::make_unique<CLumoraApp>();
    m_app->SetArguments(arguments);
    if (!m_app->InitInstance()) {
        // As the program does when start-up fails.
        delete m_app->MainWnd();
        // The frame goes before ExitInstance and the application object last, the order Stop keeps
        // too. With m_app empty, Start may be called again.
        m_app->ExitInstance();
        m_app.reset();
        return false;
    }
    CMainFrame* frame = Frame();
    if (!frame)
        return false;
    frame->activateWindow();
    // A widget counts as visible as soon as it is shown, while the window system may expose its
    // native window later; input needs the latter.
    return WaitUntil([frame] { return frame->isVisible() && frame->windowHandle() && frame->windowHandle()->isExposed(); });
}

void UserShell::Stop()
{
    if (!m_app)
        return;
    // The QPointer turns null when the frame is destroyed, which is what the wait below watches
    // for.
    QPointer<CMainFrame> frame = Frame();
    if (frame) {
        // The test's changes are not kept.
        if (Doc() && Doc()->IsModified())
            vx::test::Prompter().Answer(vx::IDNO);
        vx::SendCommand(frame, vx::ID_APP_EXIT);
        EXPECT_TRUE(WaitUntil([&] { return frame.isNull(); })) << "the main frame did not close";
    }
    m_app->ExitInstance();
    m_app.reset();
}

CMainFrame* UserShell::Frame() const
{
    return m_app ? m_app->MainFrame() : nullptr;
}

QWindow* UserShell::Window() const
{
    CMainFrame* frame = Frame();
    return frame ? frame->windowHandle() : nullptr;
}

CLumoraDoc* UserShell::Doc() const
{
    return m_app ? m_app->GetActiveLumoraDoc() : nullptr;
}

CVXView* UserShell::View() const
{
    return m_app ? dynamic_cast<CVXView*>(m_app->GetActiveView()) : nullptr;
}

CVXExplorerTreeCtrl* UserShell::Explorer() const
{
    CMainFrame* frame = Frame();
    auto* bar = frame ? dynamic_cast<CVXExplorerBar*>(frame->ExplorerBar()) : nullptr;
    return bar ? bar->Tree() : nullptr;
}

namespace {

// A modal dialog comes first because it blocks input to the other windows. A dialog without a
// native window yet is passed over for the focus window, then for the fallback.
QWindow* InputWindow(QWindow* fallback)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->windowHandle())
        return modal->windowHandle();
    if (QWindow* focus = QGuiApplication::focusWindow())
        return focus;
    return fallback;
}

} // namespace

void UserShell::Key(int key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = InputWindow(Window());
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(window);
    QTest::keyClick(window, Qt::Key(key), modifiers);
}

void UserShell::Type(const QString& text)
{
    // The window is chosen once, so the whole text goes there even if a key opens another one.
    // Characters outside Latin-1 would convert to 0.
    QWindow* window = InputWindow(Window());
    ASSERT_TRUE(window);
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

void UserShell::Click(QWidget* target, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    ASSERT_TRUE(target);
    QWidget* top = target->window();
    ASSERT_TRUE(top->windowHandle());
    // The click is given in window coordinates: pos (5, 5) in a target placed at (10, 20) is sent
    // as (15, 25).
    QTest::mouseClick(top->windowHandle(), button, modifiers, target->mapTo(top, pos));
}

bool UserShell::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // When the condition already holds, no event is processed at all.
    if (done())
        return true;
    // A loop of its own, so that idle work runs between events as it does in the program; the
    // check runs after every batch of events and on a short timer for work no event announces.
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(timeoutMs);
    loop.exec();
    // Asked once more, so a condition met just as the bound passes still counts. done() must
    // therefore bear repeated calls.
    return done();
}
