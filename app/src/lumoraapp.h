#pragma once
// The application object: start-up, idle work and exit, and the services through which the
// data model, the component libraries and the other subsystems reach the program.

#include "document/savepropage.h"
#include "vx/application.h"
#include "vxdb/vxappservices.h"
#include "explorer/vxexplorerdialogs.h"
#include "vxje/vxeditdialogs.h"

#include <QHash>
#include <QStringList>

#include <atomic>
#include <memory>

class CLumoraDoc;
class CLumoraDocShell;
class IVXImportDialogs;
class IVXDocumentShell;
class CMainFrame;
class CVXSplashThread;
class CVXStatusBar;
class CVXViewInfo;

namespace vx {
class RecentFileList;
class TickSource;
}

inline constexpr uint32_t ID_VIEW_NET_LABELS = 32838;
inline constexpr uint32_t ID_VIEW_TOOL_LABELS = 32837;
inline constexpr int kHelpIdSwallowed = -2;

class CLumoraApp : public vx::Application, public IVXAppServices {
    VX_DECLARE_COMMAND_MAP()
public:
    CLumoraApp();
    ~CLumoraApp() override;

    bool InitInstance() override;
    bool OnIdle(long count) override;
    int ExitInstance() override;
    void WinHelp(uint32_t helpId, int command) override;
    bool OnMessage(const vx::Message& message, intptr_t& result) override;

    void SetExiting() { m_exiting = true; }
    void PostAutosaveInterval(int minutes);
    // The arguments start-up parses (the program's own, without its name, unless a test sets
    // others).
    void SetArguments(const QStringList& arguments)
    {
        m_arguments = arguments;
        m_argumentsSet = true;
    }
    // The timer thread's clock; null before the thread starts.
    const vx::TickSource* Ticks() const;
    CMainFrame* MainFrame() const;
    CVXStatusBar* StatusBar() const;
    CVXSplashThread* SplashThread() const { return m_splashThread.get(); }
    QString StartDirectory() const { return m_startDirectory; }
    bool SplashHidden() const { return m_splashHidden != 0; }
    bool AutosavePending() const { return m_autosavePending; }
    const CVXAutosaveSettings& AutosaveSettings() const { return m_autosaveSettings; }
    // The active child frame's document when it is the program's document.
    CLumoraDoc* GetActiveLumoraDoc();
    vx::RecentFileList* RecentFiles() const { return m_recentFileList.get(); }
    // The Save page of the options, posting its interval to the timer thread.
    CVXSavePropPage* CreateSavePage();
    // The timer thread's period; tests shorten it.
    void SetTimerPeriod(int ms) { m_timerPeriodMs = ms; }

    // IVXAppServices
    QString GetRegistryKeyPath() override;
    CVXJob* GetActiveJob() override;
    QObject* GetActiveView() override;
    QObject* GetFocusedView() override;
    IVXDocument* GetActiveDocument() override;
    bool IsExitRequested() override { return m_exitRequested; }
    bool IsExiting() override { return m_exiting; }
    bool IsNonInteractive() override { return false; }
    bool RunScript(const QString& file, const QString& text) override;
    QString GetDefaultDirectory(int kind) override;
    void SetDefaultDirectory(int kind, const QString& dir) override;
    void ShowImportResults(CVXJob* job, CVXImportNodeArray* nodes) override;
    void ReportSystemError(int code, const QString& text) override;
    void RequestExit() override;
    void RefreshExplorer() override;
    void SetExplorerJob(CVXJob* job) override;
    void RefreshDFMViews(int mask) override;
    void ClearDFMResult() override;
    void ShowDFMResult(bool clearFirst, const CVXDFMResult* result) override;
    bool SelectLayers(CVXJob* job, CVXLayerGroup* group, const QString& title) override;
    bool SelectLayer(CVXJob* job, CVXLayerGroup* group, const QString& title) override;
    bool PickLayer(CVXJob* job, uint16_t* layer, const QString& title) override;
    bool SelectAperture(CVXJob* job, int* list, int* tool, const QString& title) override;
    bool SelectDrill(CVXJob* job, int* list, int* tool, const QString& title) override;
    bool SelectToolInList(CVXJob* job, int* tool, CVXToolList* list, const QString& title) override;
    bool SelectDrillTable(CVXJob* job, int* table, const QString& title) override;
    bool SelectApertureTable(CVXJob* job, int* table, const QString& title) override;
    QString GetStatusText() override;
    void SetStatusText(const QString& text) override;
    int GetProgressPos() override;
    void SetProgressPos(int percent) override;
    bool CheckHalt() override;
    bool IsProgressCancelable() override;
    void SetProgressCancelable(bool cancelable) override;
    bool IsProgressShown() override;
    void ShowActivity() override;
    void BeginProgress(const QString& text, bool cancelable) override;
    void EndProgress() override;
    QObject* GetStatusBarWidget() override;
    IVXBitgraph* CreateBitgraph(int param) override;
    void DeleteBitgraph(IVXBitgraph* bitgraph) override;
    bool IsBottomView() override;
    QString GetVersionText() override;
    int AskTwoButtons(const QString& caption, const QString& message, const QString& b1, const QString& b2) override;
    QObject* GetBar(int code) override;
    bool GetOption(int index, int* value) override;
    bool SetOption(int index, int value, int* status) override;
    void UpdateCoordinates(CVXJob* job) override;
    void UpdateUnitsCombo() override;
    IVXViewRepair* CreateViewRepair() override;
    int ShowFeatureNotEnabled() override;
    void ShowHelp(int helpId) override;

protected:
    // The steps of start-up, in order; a false answer stops it.
    virtual bool LoadStartupSettings();
    virtual void StartSplashThread();
    virtual void LoadProfileSettings();
    virtual void CreateViewInfo();
    virtual void CreateDocTemplate();
    virtual bool CreateMainFrame();
    virtual bool ProcessCommandLine();
    virtual void RecordStartDirectory();
    virtual void InstallMenu();
    // The saved keyboard shortcuts, or the defaults when none could be loaded.
    virtual void InstallShortcuts();
    virtual void ShowMainWindow();
    virtual void HideSplash();
    virtual void RecoverAutosaveFiles();
    virtual void ReadAutosaveSettings();

    void OnAppExit();
    void OnViewNetLabels();
    void OnViewToolLabels();
    // Available with or without a view: the options are global.
    void OnViewControlDraw();

private:
    // The File menus show the recent files each time they open.
    void HookRecentFileMenus();
    // Fills the new document that start-up made with the layer files of folder.
    void OpenDemoJob(const QString& folder);

    QString m_startDirectory;
    bool m_exiting = false;
    bool m_exitRequested = false;
    int m_splashHidden = 0;
    std::unique_ptr<CVXSplashThread> m_splashThread;
    bool m_autosavePending = false;
    CVXAutosaveSettings m_autosaveSettings;
    std::unique_ptr<CVXViewInfo> m_viewInfo;
    std::unique_ptr<CLumoraDocShell> m_docShell;
    // The format dialog the import library shows.
    std::unique_ptr<IVXImportDialogs> m_importDialogs;
    IVXDocumentShell* m_previousDocShell = nullptr;
    std::unique_ptr<IVXEditDialogs> m_editDialogs;
    IVXEditDialogs* m_previousEditDialogs = nullptr;
    std::unique_ptr<IVXExplorerDialogs> m_explorerDialogs;
    IVXExplorerDialogs* m_previousExplorerDialogs = nullptr;
    std::unique_ptr<vx::RecentFileList> m_recentFileList;
    QStringList m_arguments;
    bool m_argumentsSet = false;
    int m_timerPeriodMs = 1000;
    IVXAppServices* m_previousProcessServices = nullptr;
};

// Steps that reached the user in start-up stop only it; the text the program shows for a
// feature that this edition does not have.
QString FeatureNotEnabledText();
