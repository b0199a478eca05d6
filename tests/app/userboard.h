#pragma once
// The program as a user meets it, on a small board: the real application object with its own
// document shell, started in-process with a temporary profile; keys go through the window that
// has the focus (the main frame's QWindow), the path the window system takes, and waiting runs
// an event loop of its own, so the program's idle work runs as it does in the program.
//
// The board: two round pads of 0.5 mm at (10, 10) and (20, 10) mm on one layer and a 0.2 mm
// trace from (0, 20) to (30, 20) mm on another, written as Gerber files into a folder that
// `--demo=FOLDER` loads.

#include "lumoraapp.h"
#include "mainframe.h"

#include "document/autosave.h"
#include "document/lumoradoc.h"
#include "explorer/vxexplorerbar.h"
#include "view/vxview.h"
#include "vx/commandtarget.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

inline constexpr int kUserBoardMm = 1'000'000;

inline QStringList UserBoard(const QString& folder)
{
    QDir().mkpath(folder);
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    };
    write("a_pads.gbr", "%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX10000000Y10000000D03*\nX20000000D03*\nM02*\n");
    write("b_trace.gbr", "%FSLAX26Y26*%\n%MOMM*%\n%ADD11C,0.2*%\nD11*\nX0Y20000000D02*\nX30000000D01*\nM02*\n");
    return {QStringLiteral("--demo=") + folder};
}

// The data layer loaded from the file of that name; null when there is none.
inline CVXDataLayer* UserBoardLayer(CVXJob& job, const QString& fileName)
{
    for (int i = 0; i < kVXDataLayerSlots; ++i) {
        CVXDataLayer* layer = job.GetNthDataLayer(i);
        if (!layer->IsBlank() && layer->GetSourceFileName().endsWith(fileName))
            return layer;
    }
    return nullptr;
}

class BoardShell : public testing::Test {
protected:
    BoardShell() { VXSetAutoRecoverFolder(m_folder.filePath(QStringLiteral("AutoRecover"))); }
    ~BoardShell() override
    {
        Stop();
        VXSetAutoRecoverFolder(QString());
    }

    // Starts the program on the board; false when start-up failed or the window did not show.
    bool Start()
    {
        m_app = std::make_unique<CLumoraApp>();
        m_app->SetArguments(UserBoard(m_folder.filePath(QStringLiteral("board"))));
        if (!m_app->InitInstance() || !Frame())
            return false;
        Frame()->activateWindow();
        return WaitUntil([this] { return Frame()->windowHandle() && Frame()->windowHandle()->isExposed(); }) &&
               View() != nullptr;
    }
    // Ends the run as File > Exit does.
    void Stop()
    {
        if (!m_app)
            return;
        QPointer<CMainFrame> frame = Frame();
        if (Doc() && Doc()->IsModified())
            vx::test::Prompter().Answer(vx::IDNO); // what the test changed goes
        if (frame) {
            vx::SendCommand(frame, vx::ID_APP_EXIT);
            EXPECT_TRUE(WaitUntil([&] { return frame.isNull(); })) << "the main frame did not close";
        }
        m_app->ExitInstance();
        m_app.reset();
    }

    CLumoraApp& App() { return *m_app; }
    CMainFrame* Frame() const { return m_app ? m_app->MainFrame() : nullptr; }
    CLumoraDoc* Doc() const { return m_app ? m_app->GetActiveLumoraDoc() : nullptr; }
    CVXJob& Job() const { return Doc()->GetJob(); }
    CVXView* View() const { return m_app ? dynamic_cast<CVXView*>(m_app->GetActiveView()) : nullptr; }
    CVXExplorerTreeCtrl* Explorer() const
    {
        auto* bar = Frame() ? dynamic_cast<CVXExplorerBar*>(Frame()->ExplorerBar()) : nullptr;
        return bar ? bar->Tree() : nullptr;
    }
    QString Scratch(const QString& name) const { return m_folder.filePath(name); }

    // Keyboard focus on widget, as a click there gives it.
    void FocusOn(QWidget* widget)
    {
        widget->setFocus();
        ASSERT_TRUE(WaitUntil([widget] { return widget->hasFocus(); }));
    }
    // A key press and release through the window that has the focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow* window = QGuiApplication::focusWindow();
        if (!window)
            window = Frame()->windowHandle();
        ASSERT_TRUE(window);
        QTest::keyClick(window, Qt::Key(key), modifiers);
    }
    // Runs an event loop until done() holds, or false after the bound.
    static bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        if (done())
            return true;
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(5);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    }

private:
    vx::FolderResourceProvider m_resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources m_scope{m_resources};
    vx::test::TempProfile m_profile;
    QTemporaryDir m_folder;
    std::unique_ptr<CLumoraApp> m_app;
};
