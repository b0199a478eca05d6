#pragma once
// The application base: main() builds the QApplication and the one application object, then
// RunApplication calls InitInstance, runs the event loop and calls ExitInstance. Idle work runs
// when the main loop is about to wait: one period per burst of activity, OnIdle(0), OnIdle(1),
// ... until OnIdle answers false; never inside a nested loop, a modal dialog or a progress pump,
// and never re-entered.

#include "vx/commandtarget.h"
#include "vx/document.h" // ID_FILE_NEW, ID_FILE_OPEN

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace vx {

class DocManager;
class MDIFrameWnd;

inline constexpr uint32_t ID_FILE_PRINT_SETUP = 57606;
inline constexpr uint32_t ID_APP_ABOUT = 57664;
inline constexpr uint32_t ID_APP_EXIT = 57665;
inline constexpr uint32_t ID_HELP = 57670;

// What the command line asks for: a new document, or opening a file.
class CommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };
    virtual ~CommandLineInfo();
    // One argument; a flag comes without its leading '-' or '/'. The base ignores flags and
    // takes the first plain argument as the file to open.
    virtual void ParseParam(const QString& param, bool isFlag, bool isLast);

    QString m_strFileName;
    ShellCommand m_nShellCommand = FileNew;
};

// Whether an argument is a flag: it starts with '-', or with '/' when it names no existing file
// and has no further '/' before its first '!' (so that absolute paths stay paths).
bool IsCommandLineFlag(const QString& argument);

class Application : public QObject, public CommandTarget {
    VX_DECLARE_COMMAND_MAP()
public:
    Application();
    ~Application() override;

    virtual bool InitInstance();
    // Returns the program's exit code.
    virtual int ExitInstance();
    // count 0: the frame's idle work, answers true; later counts answer false.
    virtual bool OnIdle(long count);
    virtual void WinHelp(uint32_t helpId, int command);

    // Each argument (without the program's name) to info.ParseParam.
    void ParseCommandLine(CommandLineInfo& info, const QStringList& arguments);
    // A new document, or opening the file; false when that fails.
    virtual bool ProcessShellCommand(CommandLineInfo& info);
    virtual void OnFileNew();
    virtual void OnFileOpen();
    // False when the file cannot be opened (after telling the user).
    virtual bool OpenDocumentFile(const QString& path);
    void OnAppExit();
    void OnFilePrintSetup();
    void OnHelp();
    void LoadStdProfileSettings(int recentFiles);

    // The document manager (made by start-up); File > New and File > Open go to it.
    std::unique_ptr<DocManager> m_pDocManager;
    int RecentFileCount() const { return m_recentFiles; }

    // The main window; the application deletes one left at exit.
    MDIFrameWnd* MainWnd() const;
    void SetMainWnd(MDIFrameWnd* frame);

    // Idle: activity arms a period; RunIdleNow runs one whole period at once (tests).
    void ArmIdle();
    bool IdleArmed() const { return m_idleArmed; }
    void RunIdleNow();

private:
    void OnAboutToBlock();
    bool RunOneIdleStep();

    class ActivityFilter;
    ActivityFilter* m_activity = nullptr;
    QPointer<MDIFrameWnd> m_mainWnd;
    bool m_idleArmed = true;
    bool m_inIdle = false;
    long m_idleCount = 0;
    int m_recentFiles = 0;
};

// The one application object, or null before it is built.
Application* AppPtr();
Application& App();
// The main window, or null.
MDIFrameWnd* MainWnd();

// InitInstance, the loop, ExitInstance. A false InitInstance destroys the main window if one
// exists, runs ExitInstance and returns non-zero.
int RunApplication(Application& app);

} // namespace vx
