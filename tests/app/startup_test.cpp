// Start-up, idle and exit of the application object, the timer thread's autosave clock, and a
// few of the application's services.

#include "lumoraapp.h"
#include "mainframe.h"
#include "splashthread.h"
#include "twobuttondlg.h"
#include "vxstatusbar.h"

#include "document/autosave.h"
#include "document/lumoradoc.h"
#include "vx/privatemessages.h"
#include "vx/recentfilelist.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxstatusline.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using vx::test::HelpSeam;
using vx::test::ModalDriverSeam;
using vx::test::Prompter;

using vx::test::WaitFor;

// Records the start-up steps instead of running them; fails the named one.
class StepApp : public CLumoraApp {
public:
    // Takes the name of the step that is to fail; a name that matches no step lets the whole start
    // run.
    explicit StepApp(QString failing) : m_failing(std::move(failing)) {}
    QStringList steps;

protected:
    // Notes the step before deciding its result, so a failing step is still the last entry in the
    // list. The steps that return nothing drop the result, which leaves settings, frame and
    // command line as the ones that can stop the start.
    bool Step(const char* name)
    {
        steps << name;
        return m_failing != name;
    }
    bool LoadStartupSettings() override { return Step("settings"); }
    void StartSplashThread() override { Step("splash"); }
    void LoadProfileSettings() override { Step("profile"); }
    void CreateViewInfo() override { Step("view info"); }
    void CreateDocTemplate() override { Step("template"); }
    bool CreateMainFrame() override { return Step("frame"); }
    bool ProcessCommandLine() override { return Step("command line"); }
    void RecordStartDirectory() override { Step("start directory"); }
    void InstallMenu() override { Step("menu"); }
    void InstallShortcuts() override { Step("shortcuts"); }
    void ShowMainWindow() override { Step("show"); }
    void HideSplash() override { Step("hide splash"); }
    void RecoverAutosaveFiles() override { Step("recover"); }
    void ReadAutosaveSettings() override { Step("autosave settings"); }

private:
    QString m_failing;
};

TEST(Startup, StepsRunInOrderAndStopAtAFailingStep)
{
    // The full order, also used to cut the expected lists for the failing cases.
    const QStringList all = {"settings",    "splash",       "profile",         "view info", "template",
                             "frame",       "command line", "start directory", "menu",      "shortcuts",
                             "show",        "hide splash",  "recover",         "autosave settings"};
    struct Case {
        QString failing;
        bool result;
        QStringList steps;
    };
    // A failing step is included in its list: frame is the sixth entry, so mid(0, 6) ends with it,
    // and mid(0, 7) ends with the command line. Nothing after the failing step may run.
    const Case cases[] = {
        {"", true, all},
        {"settings", false, {"settings"}},
        {"frame", false, all.mid(0, 6)},
        {"command line", false, all.mid(0, 7)},
    };
    for (const Case& c : cases) {
        // A new application for each case, because the list of steps is not cleared between
        // starts.
        StepApp app(c.failing);
        EXPECT_EQ(app.InitInstance(), c.result) << c.failing.toStdString();
        EXPECT_EQ(app.steps, c.steps) << c.failing.toStdString();
    }
}

class RealStart : public testing::Test {
protected:
    // The constructor's body runs once all members exist, so folder can be used although it is
    // declared last. Pointing AutoRecover into it keeps the tests' autosave files out of the real
    // folder.
    RealStart() : resources(":/lumora"), scope(resources) { VXSetAutoRecoverFolder(folder.filePath("AutoRecover")); }
    // Runs before the members are destroyed, so the setting no longer names the temporary folder
    // when that is deleted.
    ~RealStart() override { VXSetAutoRecoverFolder(QString()); }
    vx::FolderResourceProvider resources;
    vx::test::ScopedResources scope;
    QTemporaryDir folder;
};

// Notes what the splash showed when start-up hides it.
class SplashWatch : public CLumoraApp {
public:
    bool splashWasVisible = false;
    bool splashImageLoaded = false;
    QString splashTitle;
    QString splashVersion;

protected:
    // The splash is hidden again by the time InitInstance returns, so its state has to be read
    // here, during the start. The base call comes last because it hides the window that the lines
    // above look at.
    void HideSplash() override
    {
        vx::SplashWindow* splash = SplashThread()->Splash();
        splashWasVisible = splash->isVisible();
        splashImageLoaded = splash->ImageLoaded();
        splashTitle = splash->Title();
        splashVersion = splash->Version();
        CLumoraApp::HideSplash();
    }
};

TEST_F(RealStart, StartShowsTheFrameMenusAndStatusBarAndExitEndsTheTimer)
{
    // Created before the application, which reads its settings from it during the start; an
    // interval of one minute makes the autosave due after 60 ticks.
    vx::test::TempProfile profile("[Settings]\nAUTOSAVE=TRUE\nAUTOSAVEMINS=1\n");
    SplashWatch app;
    app.SetTimerPeriod(1); // a minute of ticks in 60 ms
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    // Without arguments start-up makes a new job, so the document's menus show.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Modes", "&Create", "&Tools", "&Script", "&Window",
                                   "&Help"}));
    EXPECT_EQ(frame->Commands().Find(vx::ID_APP_ABOUT)->text(), "&About Lumora...");
    ASSERT_TRUE(app.StatusBar());
    EXPECT_EQ(app.StatusBar()->PaneCount(), 3);
    EXPECT_TRUE(app.splashWasVisible);
    EXPECT_TRUE(app.splashImageLoaded); // the program's own picture, not the warning
    EXPECT_EQ(app.splashTitle, "Lumora (TM) for Linux");
    EXPECT_TRUE(app.splashVersion.endsWith(", Build 2000092217"));
    EXPECT_TRUE(app.SplashHidden());
    EXPECT_FALSE(app.SplashThread()->Splash()->isVisible());
    ASSERT_TRUE(app.GetActiveLumoraDoc());
    // Compares addresses: the active job is the very one the document holds, not a copy.
    EXPECT_EQ(app.GetActiveJob(), &app.GetActiveLumoraDoc()->GetJob());
    EXPECT_EQ(app.StartDirectory(), QDir::currentPath());
    EXPECT_TRUE(app.AutosaveSettings().autosave);

    // The menu's update pass: Exit has its handler, Customize has none yet.
    QMenu* file = frame->Menus(IDR_LUMORATYPE).at(0);
    // The enabled state is set by this pass, so it has to run before Exit is looked at.
    vx::CommandRegistry::UpdateMenu(*file, frame);
    EXPECT_TRUE(frame->Commands().Find(vx::ID_APP_EXIT)->isEnabled());

    // The timer thread posts the autosave; idle writes the job's AutoRecover copy.
    EXPECT_TRUE(WaitFor([&] { return app.AutosavePending(); }));
    // The tick only marks the autosave as pending. Writing the file is left to idle, which also
    // clears the mark.
    vx::test::RunIdleNow();
    EXPECT_FALSE(app.AutosavePending());
    // The name is fetched now because the document is needed for it, and the file is looked for
    // again after the exit.
    const QString autosaved = app.GetActiveLumoraDoc()->GetAutosaveName();
    EXPECT_TRUE(QFileInfo::exists(autosaved)) << autosaved.toStdString();

    // A normal exit releases the main window, stops the timer thread, leaves the autosave setting
    // in the profile and removes the AutoRecover copy that was seen above.
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(app.IsExiting());
    EXPECT_EQ(app.MainWnd(), nullptr);
    EXPECT_FALSE(app.SplashThread()->Thread().isRunning());
    EXPECT_TRUE(profile.Text().contains("AUTOSAVE=TRUE"));
    EXPECT_FALSE(QFileInfo::exists(autosaved));
}

TEST_F(RealStart, WithAutosaveOffTheTimerTicksButNoAutosaveIsDue)
{
    // The value differs from the previous test's in its letter case alone.
    vx::test::TempProfile profile("[Settings]\nAUTOSAVE=true\nAUTOSAVEMINS=1\n");
    CLumoraApp app;
    app.SetTimerPeriod(1);
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(app.AutosaveSettings().autosave); // only "TRUE" switches it on
    // 150 ticks cover two full intervals of 60, so an active clock would have come due by now.
    EXPECT_TRUE(WaitFor([&] { return app.Ticks()->Now() >= 150; }));
    // Delivers what the timer thread may have posted; without this a pending autosave could still
    // be waiting in the queue and the next check would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.AutosavePending());
    app.ExitInstance();
}

TEST_F(RealStart, AFileThatCannotBeOpenedEndsTheStartWithoutAMainWindow)
{
    CLumoraApp app;
    app.SetArguments({"-wk", "/nonexistent/board.vwk"});
    // The failed open shows one message, which must have its answer ready before the application
    // runs.
    Prompter().Answer(vx::IDOK);
    // A start that fails gives exit code 1, where a run ended by request gives 0. The thread
    // started for the splash must be stopped on this path too.
    EXPECT_EQ(vx::RunApplication(app), 1);
    EXPECT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(app.MainWnd(), nullptr);
    EXPECT_FALSE(app.SplashThread()->Thread().isRunning());
}

// Board folders ship files that are no layers; the demo job loads what reads, lists the rest in
// one message, and is a new untitled job, so its Save asks where and nothing temporary is kept.
TEST_F(RealStart, TheDemoFolderMakesANewUntitledJobAndListsTheFilesLeftOut)
{
    // One folder to build and what loading it should give. Files in layers are copied from the
    // test data, and those in others are written from the bytes given; pipes and loops name
    // special files to create. The last two have defaults so that the plain cases can leave them
    // out.
    struct Case {
        const char* name;
        QStringList layers;
        QList<std::pair<QString, QByteArray>> others;
        int loaded;
        QStringList messageParts;
        QStringList pipes = {};
        QStringList loops = {};
    };
    // In the board folder two files load and four are named in the message, while the README is
    // passed over silently. In the second case the README is all there is, so nothing loads and
    // the message speaks of the folder instead of a file.
    const Case cases[] = {
        {"a board folder",
         {"example_flash_circle.gbr", "example_two_square_boxes.gbr"},
         {{"board.gbrjob", R"({ "Header": { "GenerationSoftware": { "Application": "x" } } })"},
          {"pick-place.csv", "Designator,Mid X,Mid Y,Layer,Rotation\nR1,10.2,20.4,T,90\n"},
          {"netlist.ipc", "C  IPC-D-356 netlist\nP  JOB   board\n317GND  VIA   D0150PA00X+012500Y+020000X0300Y0000R000S0\n999\n"},
          {"drill.bin", QByteArray("\x00\x01\xfe\xff\x10\x80", 6).repeated(40)},
          {"README.txt", "not a layer, and not reported"}},
         2,
         {"board.gbrjob: ", "pick-place.csv: ", "netlist.ipc: ", "drill.bin: "}},
        {"no layer files", {}, {{"README", "nothing else here"}}, 0, {"There are no layer files in '"}},
        // Never opened (a pipe would wait for a writer), and never left out unsaid.
        {"a pipe and a link loop",
         {"example_flash_circle.gbr"},
         {},
         1,
         {"pipe.gbr: a named pipe", "loop.gbr: a symbolic link that leads round in a loop"},
         {"pipe.gbr"},
         {"loop.gbr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh profile for each case keeps the recent file list from carrying over.
        vx::test::TempProfile profile;
        QTemporaryDir demo;
        for (const QString& name : c.layers)
            ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_TEST_DATA "/gerber/") + name, demo.filePath(name)));
        for (const auto& [name, bytes] : c.others) {
            QFile f(demo.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        for (const QString& name : c.pipes)
            ASSERT_EQ(::mkfifo(QFile::encodeName(demo.filePath(name)).constData(), 0600), 0);
        // The link's target is its own name, relative to the folder, so following loop.gbr leads
        // back to loop.gbr without end.
        for (const QString& name : c.loops)
            ASSERT_EQ(::symlink(QFile::encodeName(name).constData(), QFile::encodeName(demo.filePath(name)).constData()), 0);
        // Drops the messages of earlier cases and tests, so that the log can be required to hold
        // exactly one.
        Prompter().Clear();
        Prompter().Answer(vx::IDOK);
        CLumoraApp app;
        app.SetArguments({"--demo=" + demo.path()});
        ASSERT_TRUE(app.InitInstance());
        // The message waits for the main window and for the first draw's progress to end.
        EXPECT_TRUE(WaitFor([] { return !Prompter().Log().isEmpty(); }));
        CLumoraDoc* doc = app.GetActiveLumoraDoc();
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->GetPathName().isEmpty());
        EXPECT_FALSE(doc->IsModified());
        // Counts the layers with objects over indexes 0 to 255, wherever the files were placed;
        // each true adds one.
        int layers = 0;
        for (int i = 0; i < 256; ++i)
            layers += doc->GetJob().GetNthDataLayer(i)->HasObjects();
        EXPECT_EQ(layers, c.loaded);
        ASSERT_EQ(Prompter().Log().size(), 1);
        const QString message = Prompter().Log()[0].text;
        for (const QString& part : c.messageParts)
            EXPECT_TRUE(message.contains(part)) << message.toStdString();
        EXPECT_FALSE(message.contains("README")) << message.toStdString();
        EXPECT_EQ(app.RecentFiles()->Count(), 0);
        // The profile is read after the exit, so anything written on the way out is covered by the
        // check as well.
        app.ExitInstance();
        EXPECT_FALSE(profile.Text().contains("File1=")) << profile.Text().toStdString();
    }
}

TEST_F(RealStart, TheLoopRunsUntilExitIsRequestedAndExitIsClean)
{
    CLumoraApp app;
    app.SetArguments({});
    // The timer repeats every 5 ms, and this flag makes it ask for the exit once.
    bool exitRequested = false;
    QTimer ask; // once the main window is there (start-up may deliver events before)
    QObject::connect(&ask, &QTimer::timeout, &app, [&] {
        if (app.MainWnd() && !exitRequested) {
            exitRequested = true;
            app.RequestExit();
        }
    });
    ask.start(5);
    QTimer guard; // a fault fails the test instead of hanging it
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
    guard.start(10000);
    EXPECT_EQ(vx::RunApplication(app), 0);
    // A single-shot timer is inactive once it has fired, so an active guard proves that the
    // request ended the loop and not the ten-second limit.
    EXPECT_TRUE(guard.isActive());
    EXPECT_TRUE(exitRequested);
    EXPECT_TRUE(app.IsExiting());
    EXPECT_EQ(app.MainWnd(), nullptr);
    EXPECT_FALSE(app.SplashThread()->Thread().isRunning());
}

TEST_F(RealStart, ALongOperationShowsProgressAndStopsOnRequest)
{
    CLumoraApp app;
    app.SetTimerPeriod(2);
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    bool stopped = false;
    int steps = 0;
    {
        // The status line lives in a block of its own: the progress is expected to be gone after
        // the block, when the line has been destroyed.
        CVXStatusLine line("Counting");
        line.InitShowProgress("Counting");
        EXPECT_TRUE(app.IsProgressShown());
        QElapsedTimer clock;
        clock.start();
        // Two limits, a step count and ten seconds, end the loop if the stop never arrives;
        // stopped then remains false and the test fails instead of hanging.
        for (; steps < 100000000 && clock.elapsed() < 10000; ++steps) {
            line.ShowProgress(steps % 1000, 1000);
            if (steps == 1000) {
                QPushButton* cancel = app.StatusBar()->ProgressWnd()->CancelButton();
                // The event is posted, not sent, so it waits until the running operation lets
                // events through, as a real key press would. The queue takes ownership of the
                // event and deletes it.
                QCoreApplication::postEvent(cancel, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
            if (line.CheckHalt()) {
                stopped = true;
                break;
            }
        }
    }
    EXPECT_TRUE(stopped);
    // Leaving by break skips the increment, so a stop in the very step that posted the key would
    // leave 1000. The stop must therefore come in a later step.
    EXPECT_GT(steps, 1000);
    EXPECT_FALSE(app.IsProgressShown());
    app.ExitInstance();
}

// A document that records the hints it is asked to send.
class HintDoc : public IVXDocument {
public:
    // The one override that records anything; the others give fixed answers or do nothing, just
    // enough to make the class complete.
    void UpdateAllViews(QObject*, int hint, const VXHintObject&) override { hints << hint; }
    void SetModifiedFlag(bool) override {}
    bool IsModified() override { return false; }
    QIODevice* GetAutosaveFile() override { return nullptr; }
    int PickObjectWithQuery(CVXDrawRef*, QObject*) override { return -1; }
    void ShowObjectProperties(CVXDrawRef*) override {}
    void ShowStepAndRepeatProperties(CVXStepAndRepeatInfo*) override {}
    int GetFileFormat() override { return 0; }
    QList<int> hints;
};

class JobApp : public CLumoraApp {
public:
    // Declared before job, which is given its address, so the document is also destroyed after the
    // job.
    HintDoc doc;
    CVXJob job{&doc, this};
    // Together with GetActiveDocument this gives idle and the commands a job and a document to
    // work on, without a start or a main window.
    CVXJob* GetActiveJob() override { return &job; }
    IVXDocument* GetActiveDocument() override { return &doc; }
};

TEST(Idle, TheDeferredRedrawRunsOncePerRaisedFlag)
{
    JobApp app;
    // Raising the flag redraws nothing yet. The next idle sends hint 2 and lowers the flag, so a
    // second idle adds no entry to the list.
    app.job.SetRefreshPending(true);
    vx::test::RunIdleNow();
    EXPECT_EQ(app.doc.hints, (QList<int>{2}));
    EXPECT_FALSE(app.job.IsRefreshPending());
    vx::test::RunIdleNow();
    EXPECT_EQ(app.doc.hints, (QList<int>{2}));

    // The label commands redraw the job's views with their own hints.
    vx::SendCommand(&app, ID_VIEW_NET_LABELS);
    vx::SendCommand(&app, ID_VIEW_TOOL_LABELS);
    // The net labels send 12 and the tool labels 11, in the order the commands were given.
    EXPECT_EQ(app.doc.hints, (QList<int>{2, 12, 11}));
}

TEST(AutosaveClock, CountsWhileOnAndKeepsItsSecondsAcrossChanges)
{
    VXAutosaveClock clock;
    // Ticks the clock once for each second and returns how many of those ticks were due.
    auto run = [&](int seconds) {
        int due = 0;
        for (int i = 0; i < seconds; ++i)
            due += clock.OnTick() ? 1 : 0;
        return due;
    };
    // These two hours must not be counted either, or the first tick after switching to ten minutes
    // would be due.
    EXPECT_EQ(run(7200), 0); // off: never due
    clock.SetMinutes(10);
    // 420 seconds have been counted, short of the 600 needed. The switch to five minutes keeps
    // them, which puts the clock past its new limit of 300.
    EXPECT_EQ(run(7 * 60), 0);
    clock.SetMinutes(5);
    EXPECT_TRUE(clock.OnTick()); // already past five minutes
    // A due tick starts the count again from zero: 299 ticks pass and the 300th is due.
    EXPECT_EQ(run(5 * 60 - 1), 0);
    EXPECT_TRUE(clock.OnTick());
    EXPECT_EQ(run(90), 0);
    clock.SetMinutes(0);
    EXPECT_EQ(run(1000), 0);
    EXPECT_EQ(clock.Seconds(), 90); // frozen
    clock.SetMinutes(2);
    // 90 + 29 = 119 seconds, one short of two minutes; the next tick makes 120.
    EXPECT_EQ(run(29), 0);
    EXPECT_TRUE(clock.OnTick()); // continues from 90
}

TEST(Services, WithoutAMainWindow)
{
    // Constructed but not started, so there is no frame or status bar behind the services. They
    // must answer with empty or zero values, or refuse, rather than rely on a window.
    CLumoraApp app;
    EXPECT_TRUE(app.CheckHalt()); // a long operation without a window stops at once
    EXPECT_FALSE(app.IsProgressShown());
    EXPECT_EQ(app.GetStatusText(), "");
    EXPECT_EQ(app.GetProgressPos(), 0);
    EXPECT_EQ(app.GetBar(7), nullptr);
    // Set to -1 so that a refused selection can be seen to leave the caller's value as it was.
    int list = -1, tool = -1;
    EXPECT_FALSE(app.SelectAperture(nullptr, &list, &tool, "Aperture"));
    EXPECT_EQ(list, -1);
    EXPECT_FALSE(app.RunScript("a.vxb", ""));
    // Constructing the application is enough to make it the process's services object.
    EXPECT_EQ(VXGetProcessAppServices(), &app);

    app.RequestExit();
    EXPECT_TRUE(app.IsExitRequested());

    // Context -2 is dropped without opening a topic, whereas the id given to ShowHelp below
    // arrives unchanged.
    app.WinHelp(uint32_t(-2), vx::HELP_CONTEXT);
    EXPECT_TRUE(HelpSeam().Topics().isEmpty());
    app.ShowHelp(0x20065);
    EXPECT_EQ(HelpSeam().Topics(), (QList<uint32_t>{0x20065}));
}

TEST(Services, Options)
{
    CLumoraApp app;
    struct Get {
        int index;
        bool result;
        int value;
    };
    // The value starts at -5 before each call. Indexes 4, 16 and 17 overwrite it, and the refused
    // ones must leave it untouched.
    const Get gets[] = {{4, true, 2}, {16, true, 0}, {17, true, 1}, {8, false, -5}, {18, false, -5}, {5, false, -5}};
    for (const Get& g : gets) {
        int value = -5;
        EXPECT_EQ(app.GetOption(g.index, &value), g.result) << g.index;
        EXPECT_EQ(value, g.value) << g.index;
    }
    struct Set {
        int index;
        int value;
    };
    // Setting is refused for all four, including 4 and 17, which can be read: even the value they
    // already have is not accepted. The status changes from 0 to 1 to report it.
    for (const Set& s : {Set{3, -1}, Set{4, 2}, Set{15, 1}, Set{17, 1}}) {
        int status = 0;
        EXPECT_FALSE(app.SetOption(s.index, s.value, &status)) << s.index;
        EXPECT_EQ(status, 1) << s.index;
    }
}

TEST(Services, VersionTextHasALinePerComponent)
{
    vx::FolderResourceProvider resources(":/lumora");
    vx::test::ScopedResources scope(resources);
    CLumoraApp app;
    const QStringList lines = app.GetVersionText().split('\n');
    ASSERT_EQ(lines.size(), 12); // eleven lines, each ended by a line break
    EXPECT_EQ(lines[0], "Lumora (TM) for Linux");
    EXPECT_TRUE(lines[1].startsWith("Version "));
    EXPECT_TRUE(lines[2].startsWith("Veltrane Version 1.0.6, Build 2000092217"));
    EXPECT_EQ(lines[11], "");
}

TEST(Services, MessagesAndTheTwoButtonQuestion)
{
    CLumoraApp app;
    Prompter().Answer(vx::IDOK);
    app.ShowFeatureNotEnabled();
    Prompter().Answer(vx::IDOK);
    app.ReportSystemError(2, "Cannot enumerate menu resources. ");
    ASSERT_EQ(Prompter().Log().size(), 2);
    EXPECT_EQ(Prompter().Log()[0].text, "This feature not enabled");
    EXPECT_EQ(Prompter().Log()[0].level, 3);
    // The caller's text is kept as given, trailing space included, and the error number is
    // appended. Just the beginning is compared; the text after the number is left open.
    EXPECT_TRUE(Prompter().Log()[1].text.startsWith("Cannot enumerate menu resources. , Win System Error 2, "));
    EXPECT_EQ(Prompter().Log()[1].level, 2);

    // The answer is the id of the button that was clicked, so each pair holds the same id twice.
    const std::pair<int, int> cases[] = {{IDC_B1B2_FIRST, IDC_B1B2_FIRST}, {IDC_B1B2_SECOND, IDC_B1B2_SECOND}};
    for (const auto& [button, answer] : cases) {
        // The script has to be in place before the question is asked, since AskTwoButtons does not
        // return until the dialog closes.
        ModalDriverSeam().Expect(IDD_B1B2CANCEL, [button](QDialog& d) { vx::test::Click(d, button); });
        EXPECT_EQ(app.AskTwoButtons("Convert", "Which one?", "&Drill", "&Rout"), answer);
    }
    ModalDriverSeam().Expect(IDD_B1B2CANCEL, [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Convert");
        // Escape closes the dialog without choosing either button, which the caller sees as
        // IDCANCEL.
        vx::test::Key(d, Qt::Key_Escape);
    });
    EXPECT_EQ(app.AskTwoButtons("Convert", "Which one?", "&Drill", "&Rout"), vx::IDCANCEL);
}

} // namespace
