#pragma once
// The program as a user meets it: the real application object, with its own document shell,
// started in-process on a small job, with a temporary profile and AutoRecover folder. Input goes
// through the main frame's QWindow, the path the window system takes, so keys meet the shortcut
// override and the focus widget as they do in the program.
//
//   class MyTest : public UserShell {};
//   TEST_F(MyTest, SpaceCarriesTheCrosshair)
//   {
//       ASSERT_TRUE(Start());                 // the default job: two small Gerber layers
//       Key(Qt::Key_Space);
//       EXPECT_TRUE(WaitUntil([] { return g_bCarryCrosshair; }));
//   }
//
// Start(arguments) takes the program's command line (without its name); Stop() ends the run as
// File > Exit does and may be followed by another Start() on the same profile. The destructor
// stops a running app. The seams of the test environment (prompter, file and print dialogs,
// modal driver) stay installed: script them as in any test.

#include "lumoraapp.h"

#include "vx/test/testsupport.h"

#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class CMainFrame;
class CLumoraDoc;
class CVXView;
class CVXExplorerTreeCtrl;
class QWidget;
class QWindow;

class UserShell : public testing::Test {
protected:
    UserShell();
    ~UserShell() override;

    // A folder with two small Gerber layers, started as `--demo=FOLDER`.
    QStringList DefaultJob();
    // Runs start-up with the arguments; false when start-up failed. Waits until the main window
    // is shown and active.
    bool Start(const QStringList& arguments);
    bool Start() { return Start(DefaultJob()); }
    // Ends the run as File > Exit does (the frame closes, then the application's exit); a
    // modified job is not saved.
    void Stop();
    bool Running() const { return m_app != nullptr; }

    CLumoraApp& App() { return *m_app; }
    CMainFrame* Frame() const;
    // The main frame's top-level window: where input goes.
    QWindow* Window() const;
    CLumoraDoc* Doc() const;
    CVXView* View() const;
    CVXExplorerTreeCtrl* Explorer() const;

    // A key press and release through the window that holds the focus (the main frame's when
    // none does).
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Text typed key by key, as above.
    void Type(const QString& text);
    // A click at pos in target's coordinates, through target's top-level window.
    void Click(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Runs the event loop, with idle processing as in the program, until done() holds or the
    // bound passes; false on the bound.
    static bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

    // The profile for this test (it lives across Stop and Start) and the AutoRecover folder.
    vx::test::TempProfile& Profile() { return *m_profile; }
    QString AutoRecoverFolder() const { return m_folder.filePath(QStringLiteral("AutoRecover")); }
    // A scratch folder for the test's own files.
    QString Scratch(const QString& name = {}) const { return m_folder.filePath(QStringLiteral("scratch/") + name); }

private:
    vx::FolderResourceProvider m_resources;
    vx::test::ScopedResources m_scope;
    QTemporaryDir m_folder;
    std::unique_ptr<vx::test::TempProfile> m_profile;
    std::unique_ptr<CLumoraApp> m_app;
};
