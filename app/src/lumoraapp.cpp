/*
 * Runs the program from start-up to exit and answers the requests that other subsystems make
 * through IVXAppServices. The constructor installs this object and its dialog helpers as
 * process-wide services, and the destructor takes them out again. InitInstance then builds the
 * profile state, document manager and main window step by step, and ExitInstance takes them down.
 * Between the two, messages and edits mostly leave flags behind, which OnIdle turns into redraws
 * and autosaves. The service methods look up the main frame, status bar or active document at the
 * moment of the call, so many of them do nothing or give a default answer when there is none.
 */
#include "lumoraapp.h"

#include "view/vxcontroldraw.h"
#include "view/vxprintinfo.h"
#include "view/vxcoordinatesbar.h"
#include "view/vxnavbar.h"
#include "view/vxnavview.h"
#include "view/vxview.h"
#include "view/vxviewframe.h"
#include "view/vxviewrepair.h"

#include "foundation/vxsettings.h"

#include "appdocshell.h"
#include "appexplorerdialogs.h"
#include "appeditdialogs.h"
#include "commandline.h"
#include "commandtable.h"
#include "componenttable.h"
#include "demojob.h"
#include "mainframe.h"
#include "shortcuttable.h"
#include "splashthread.h"
#include "twobuttondlg.h"
#include "vxstatusbar.h"

#include "document/autosave.h"
#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "document/lumoradocmanager.h"
#include "explorer/vxselecttree.h"
#include "import/vxformatdlg.h"
#include "import/vximpresults.h"
#include "foundation/stringcache.h"
#include "vx/controlbar.h"
#include "vx/docmanager.h"
#include "vx/doctemplate.h"
#include "vx/document.h"
#include "vx/help.h"
#include "vx/message.h"
#include "vx/messagebox.h"
#include "vx/privatemessages.h"
#include "vx/profile.h"
#include "vx/progresspump.h"
#include "vx/recentfilelist.h"
#include "vx/resources.h"
#include "vxdb/vxfont.h"
#include "vxdb/vxjob.h"
#include "vxje/vxjobeditor.h"
#include "tooltables/vxtoolselect.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QStandardPaths>

#include <cstdlib>
#include <system_error>

namespace {

// The string cache is freed when the process ends, after every user of it.
void RegisterStringCacheCleanup()
{
    // The initialiser of a function-level static runs once per process, so the clean-up is
    // registered once however often start-up calls this.
    static const bool registered = [] {
        // The cache must exist before the clean-up is registered, so that the clean-up runs
        // before the cache itself is destroyed.
        foundation_detail::ProgramStringCache();
        std::atexit(FreeStringCache);
        return true;
    }();
    (void)registered;
}

constexpr int kExitWaitMs = 3000;
// Goes both to the standard profile settings and to the recent file list, so the two work with the
// same length.
constexpr int kRecentFileCount = 5;
constexpr int kPlatformNtFamily = 2;

} // namespace

QString FeatureNotEnabledText()
{
    return QStringLiteral("This feature not enabled");
}

const vx::CommandMap* CLumoraApp::ThisCommandMap()
{
    // Built on the first call and kept, because callers get a pointer to it. The exit command is
    // mapped here so that this class's OnAppExit runs first and sets m_exiting before the base
    // handler.
    static const vx::CommandMap map = vx::CommandMapOf<CLumoraApp>(vx::Application::ThisCommandMap())
                                          .OnCommand(vx::ID_APP_EXIT, &CLumoraApp::OnAppExit)
                                          .OnCommand(ID_VIEW_NET_LABELS, &CLumoraApp::OnViewNetLabels)
                                          .OnCommand(ID_VIEW_TOOL_LABELS, &CLumoraApp::OnViewToolLabels)
                                          .OnCommand(ID_VIEW_CONTROL_DRAW, &CLumoraApp::OnViewControlDraw)
                                          .Done();
    return &map;
}

CLumoraApp::CLumoraApp()
    : m_docShell(std::make_unique<CLumoraDocShell>(this)), m_editDialogs(std::make_unique<CLumoraEditDialogs>()),
      m_explorerDialogs(std::make_unique<CLumoraExplorerDialogs>())
{
    // Each setter that returns the former holder has it stored, so the destructor can put it back.
    // The import dialogs and the row factory have no stored predecessor and are simply cleared
    // there. The services receive raw pointers; ownership stays with the members.
    m_previousExplorerDialogs = VXSetExplorerDialogs(m_explorerDialogs.get());
    m_previousProcessServices = VXSetProcessAppServices(this);
    m_previousDocShell = VXSetDocumentShell(m_docShell.get());
    m_previousEditDialogs = CVXJobEditor::SetDialogs(m_editDialogs.get());
    m_importDialogs = std::make_unique<CVXImportDialogs>();
    VXSetImportDialogs(m_importDialogs.get());
    VXSetImpRsltPhysLayerRowFactory(VXExplorerPhysLayerRowFactory());
}

CLumoraApp::~CLumoraApp()
{
    // ExitInstance stops the thread too; this call covers an object that is destroyed without
    // having gone through it.
    if (m_splashThread)
        m_splashThread->Stop(kExitWaitMs);
    // The previous services return only if this object is still the installed one. If something
    // else was installed later, it stays in place. The same test guards the document shell, the
    // edit dialogs and the explorer dialogs.
    if (VXGetProcessAppServices() == this)
        VXSetProcessAppServices(m_previousProcessServices);
    if (&VXDocumentShell() == m_docShell.get())
        VXSetDocumentShell(m_previousDocShell);
    if (&CVXJobEditor::GetDialogs() == m_editDialogs.get())
        CVXJobEditor::SetDialogs(m_previousEditDialogs);
    // Must happen in the destructor body: m_importDialogs is destroyed right after it, and the
    // import library would otherwise keep a dangling pointer.
    VXSetImportDialogs(nullptr);
    VXSetImpRsltPhysLayerRowFactory({});
    if (&VXGetExplorerDialogs() == m_explorerDialogs.get())
        VXSetExplorerDialogs(m_previousExplorerDialogs);
}

// The order matters. The recent file list must exist before CreateDocTemplate hands it to the
// manager, the templates before CreateMainFrame gives them the MDI area, and the frame before the
// command line opens documents in it. A false answer from the settings, the frame or the command
// line ends start-up at that point, and the later steps do not run.
bool CLumoraApp::InitInstance()
{
    RegisterStringCacheCleanup();
    if (!LoadStartupSettings())
        return false;
    StartSplashThread();
    LoadProfileSettings();
    CreateViewInfo();
    CreateDocTemplate();
    if (!CreateMainFrame())
        return false;
    if (!ProcessCommandLine())
        return false;
    RecordStartDirectory();
    InstallMenu();
    InstallShortcuts();
    ShowMainWindow();
    HideSplash();
    RecoverAutosaveFiles();
    ReadAutosaveSettings();
    // With autosave off, start-up posts no interval. The Save page can still post one later
    // through the callback set in CreateSavePage.
    if (m_autosaveSettings.autosave)
        PostAutosaveInterval(m_autosaveSettings.minutes);
    return true;
}

bool CLumoraApp::LoadStartupSettings()
{
    // The Edit options, the command table, then each kind's default directory.
    return ::LoadStartupSettings([this] { return BuildCommandTable(vx::Resources(), this); });
}

void CLumoraApp::StartSplashThread()
{
    // Reading the first record fills the component table, which initialises every component.
    const QString title = GetProductTitle();
    const QString version = GetProductVersionLine();
    m_splashHidden = 0;
    m_splashThread = std::make_unique<CVXSplashThread>(this, m_timerPeriodMs);
    // The texts are set before Start, so the new thread finds them ready and does not race with
    // this one.
    m_splashThread->SetTexts(title, version);
    m_splashThread->Start(true);
}

void CLumoraApp::LoadProfileSettings()
{
    LoadStdProfileSettings(kRecentFileCount);
    // Filled from the profile here and written back to it in ExitInstance.
    m_recentFileList = std::make_unique<vx::RecentFileList>(kRecentFileCount);
    m_recentFileList->ReadList(vx::AppProfile());
}

void CLumoraApp::CreateViewInfo()
{
    m_viewInfo = std::make_unique<CVXViewInfo>();
    // The global gets a raw pointer while m_viewInfo keeps ownership. GetOption and SetOption work
    // on this object through VXViewInfo().
    VXSetViewInfo(m_viewInfo.get());
}

void CLumoraApp::CreateDocTemplate()
{
    // A manager that already exists is kept and only gains the template. OpenDemoJob works only
    // when the manager is a CLumoraDocManager.
    if (!m_pDocManager)
        m_pDocManager = std::make_unique<CLumoraDocManager>();
    // The two factories make the child frame and the view that a document opens with.
    m_pDocManager->AddDocTemplate(std::make_unique<VXSingleDocTemplate>([] { return new CVXViewFrame; },
                                                                        [] { return new CVXView; }));
    m_pDocManager->SetRecentFileList(m_recentFileList.get());
}

bool CLumoraApp::CreateMainFrame()
{
    // Held by unique_ptr until it is complete: if LoadFrame fails, the frame is destroyed and the
    // application never has a main window.
    auto frame = std::make_unique<CMainFrame>(this);
    if (!frame->LoadFrame(IDR_MAINFRAME))
        return false;
    // Child frames of the documents open in the main window's MDI area.
    if (m_pDocManager) {
        for (const auto& docTemplate : m_pDocManager->Templates())
            docTemplate->SetMdiArea(frame->MdiArea());
    }
    // Runs at each child activation because the document's menus may not exist yet when the main
    // frame is made. The frame is the context object, so the connection ends with it.
    QObject::connect(frame->MdiArea(), &QMdiArea::subWindowActivated, frame.get(), [this] { HookRecentFileMenus(); });
    // Ownership passes to the raw main window pointer here; ExitInstance deletes the frame. The
    // hook call below needs this done first, since it finds the frame through MainWnd().
    SetMainWnd(frame.release());
    HookRecentFileMenus();
    return true;
}

// May be called any number of times: a menu already hooked is skipped, and one that is not built
// yet is tried again at the next activation.
void CLumoraApp::HookRecentFileMenus()
{
    CMainFrame* frame = MainFrame();
    if (!frame || !m_recentFileList)
        return;
    // Dynamic property that marks a menu as connected. Without it each activation would add
    // another connection, and the list would be updated several times per opening.
    static const char* const kHooked = "vxRecentFilesHooked";
    // The menus of the document are built when the first child frame shows.
    for (uint32_t id : {IDR_MAINFRAME, IDR_LUMORATYPE}) {
        const QList<QMenu*> menus = frame->Menus(id);
        if (menus.isEmpty() || menus.front()->property(kHooked).toBool())
            continue;
        // The first menu of each set is taken as the File menu, so another menu placed in front of
        // it would receive the recent files instead.
        QMenu* file = menus.front();
        file->setProperty(kHooked, true);
        QObject::connect(file, &QMenu::aboutToShow, file, [this, file] {
            if (!m_recentFileList)
                return;
            // The entries are refreshed at each opening, relative to the directory current at that
            // time. A chosen command becomes a zero-based index by subtracting the first
            // recent-file id: the first entry gives 0, the third gives 2.
            m_recentFileList->UpdateMenu(*file, QDir::currentPath(), [this](uint32_t command) {
                if (m_pDocManager)
                    vx::GuardedDispatch(false,
                                        [&] { m_pDocManager->OnOpenRecentFile(int(command - vx::ID_FILE_MRU_FILE1)); });
            });
        });
    }
}

bool CLumoraApp::ProcessCommandLine()
{
    CVXCommandLineInfo info(this);
    // The program's own argument list starts with its name, which mid(1) drops. A list given
    // through SetArguments is used whole, so it must not contain the name.
    ParseCommandLine(info, m_argumentsSet ? m_arguments : QCoreApplication::arguments().mid(1));
    if (!ProcessShellCommand(info))
        return false;
    // Comes after the shell command, because OpenDemoJob fills the current document and returns
    // without loading when there is none.
    if (!info.m_strDemoFolder.isEmpty())
        OpenDemoJob(info.m_strDemoFolder);
    return true;
}

void CLumoraApp::OpenDemoJob(const QString& folder)
{
    auto* manager = dynamic_cast<CLumoraDocManager*>(m_pDocManager.get());
    CLumoraDoc* document = manager ? manager->CurrentDocument() : nullptr;
    if (!document)
        return;
    // The layers go straight into the job of the open document, so the modified flag and the
    // after-load work are handled by hand below. A non-empty answer is the text to show the user;
    // loading continues to the end either way.
    const QString problems = VXLoadDemoJob(document->GetJob(), folder);
    // A new job that holds nothing of the user's yet: closing it asks nothing.
    document->SetModifiedFlag(false);
    document->AfterLoad();
    // Said once the main window shows, over it rather than over the splash, and never from the
    // first draw's progress pump, where it could not be answered.
    if (!problems.isEmpty())
        vx::PostOutsidePumps(this, [problems] { vx::MessageBox(problems, vx::MB_OK | vx::MB_ICONEXCLAMATION); });
}

void CLumoraApp::RecordStartDirectory()
{
    m_startDirectory = QDir::currentPath();
}

void CLumoraApp::InstallMenu()
{
    if (CMainFrame* frame = MainFrame())
        frame->ResetMenu();
}

void CLumoraApp::InstallShortcuts()
{
    CVXShortcutTable table;
    if (!table.Load())
        table.LoadDefaults();
    table.Install();
}

void CLumoraApp::ShowMainWindow()
{
    if (CMainFrame* frame = MainFrame())
        frame->show();
}

void CLumoraApp::HideSplash()
{
    // Set even when there is no splash thread, so SplashHidden() reports that start-up has passed
    // this step.
    m_splashHidden = 1;
    if (m_splashThread)
        m_splashThread->HideSplash();
    if (CMainFrame* frame = MainFrame()) {
        frame->raise();
        frame->activateWindow();
    }
}

void CLumoraApp::RecoverAutosaveFiles()
{
    ::RecoverAutosaveFiles();
}

void CLumoraApp::ReadAutosaveSettings()
{
    m_autosaveSettings = CVXAutosaveSettings::Load();
}

CVXSavePropPage* CLumoraApp::CreateSavePage()
{
    // The callback holds this, so the page must not outlive the application object.
    return CreateSavePropPage([this](int minutes) { PostAutosaveInterval(minutes); });
}

void CLumoraApp::PostAutosaveInterval(int minutes)
{
    // Without the timer thread the interval is dropped, not stored for later.
    if (m_splashThread)
        m_splashThread->PostAutosaveMinutes(minutes);
}

bool CLumoraApp::OnIdle(long count)
{
    CVXJob* job = GetActiveJob();
    const bool more = vx::Application::OnIdle(count);
    // A pending refresh updates the explorer, the coordinates and the views in one go. The flag is
    // cleared last, so later idle calls skip this until something sets it again.
    if (job && job->IsRefreshPending() && !IsNonInteractive()) {
        RefreshExplorer();
        UpdateCoordinates(job);
        if (IVXDocument* document = GetActiveDocument())
            document->UpdateAllViews(nullptr, 2, {});
        job->SetRefreshPending(false);
    }
    // Limited to a count of zero, so the further calls of the same idle period do not repeat it.
    if (count == 0 && job && !IsNonInteractive()) {
        // An explorer edit of the shown job (a layer viewed or hidden from its menu or keys) is
        // drawn now, not when a view next takes the focus.
        if (g_bRedrawOnFocus) {
            if (IVXDocument* document = GetActiveDocument()) {
                // Cleared before the update: a request raised while the views are being updated
                // stays set and is served at a later idle call.
                g_bRedrawOnFocus = false;
                document->UpdateAllViews(nullptr, 2, {});
            }
        }
        // Whatever changed the marks, the units or the location since, the bar shows it now.
        if (auto* bar = dynamic_cast<CVXCoordinatesBar*>(GetBar(9)))
            bar->RefreshCoordinateText(job);
    }
    // OnMessage only sets the flag; the saving itself waits until here, outside the handling of
    // the message. The flag is cleared even with no document open, so a due autosave is dropped
    // and does not fall on the next document opened.
    if (m_autosavePending) {
        if (CLumoraDoc* document = GetActiveLumoraDoc())
            document->Autosave();
        m_autosavePending = false;
    }
    // The base class alone decides whether more idle time is wanted; the work above never asks for
    // it.
    return more;
}

int CLumoraApp::ExitInstance()
{
    m_exiting = true;
    // The Save page may have changed the settings in the profile since start-up.
    m_autosaveSettings = CVXAutosaveSettings::Load();
    m_autosaveSettings.Save();
    // Must come before the documents close, because the active document is found through the main
    // window's active child frame. Only that document's autosave is deleted here.
    if (CLumoraDoc* document = GetActiveLumoraDoc())
        document->DeleteAutosave();
    if (m_recentFileList)
        m_recentFileList->WriteList(vx::AppProfile());
    if (m_splashThread) {
        // A timer thread that does not end in time is left behind rather than hanging the exit.
        m_splashThread->Stop(kExitWaitMs);
    }
    // The documents go before the window that holds their frames.
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(true);
    // The manager goes while the recent file list it was given still exists.
    m_pDocManager.reset();
    // Deletes the frame that CreateMainFrame released. Clearing the pointer afterwards makes
    // MainFrame(), StatusBar() and the services built on them answer as if there were no window.
    if (vx::MDIFrameWnd* frame = MainWnd())
        delete frame;
    SetMainWnd(nullptr);
    if (m_viewInfo) {
        // The global pointer is cleared before the object is freed, so nobody can reach freed
        // options through it.
        VXSetViewInfo(nullptr);
        m_viewInfo.reset();
    }
    FreeViewGlobals();
    FreeLastPrintInfo();
    CVXFont::Cleanup();
    return vx::Application::ExitInstance();
}

void CLumoraApp::WinHelp(uint32_t helpId, int command)
{
    // The id arrives unsigned: -2 becomes 4294967294, so the constant needs the same cast for the
    // comparison to match.
    if (helpId == uint32_t(kHelpIdSwallowed))
        return;
    vx::Application::WinHelp(helpId, command);
}

bool CLumoraApp::OnMessage(const vx::Message& message, intptr_t& result)
{
    // Answers true to mark the message as handled; everything else goes to the base class.
    if (message.msg == vx::WM_AUTOSAVE_DUE) {
        m_autosavePending = true;
        result = 0;
        return true;
    }
    return vx::Application::OnMessage(message, result);
}

void CLumoraApp::OnAppExit()
{
    // Set before the base handler starts closing, so code that asks IsExiting() during the
    // shutdown already gets true.
    m_exiting = true;
    vx::Application::OnAppExit();
}

void CLumoraApp::OnViewNetLabels()
{
    if (GetActiveJob()) {
        if (IVXDocument* document = GetActiveDocument())
            document->UpdateAllViews(nullptr, 12, {});
    }
}

void CLumoraApp::OnViewControlDraw()
{
    RunControlDrawDialog();
}

void CLumoraApp::OnViewToolLabels()
{
    if (GetActiveJob()) {
        if (IVXDocument* document = GetActiveDocument())
            document->UpdateAllViews(nullptr, 11, {});
    }
}

const vx::TickSource* CLumoraApp::Ticks() const
{
    // Points into the thread object, so it is valid only as long as that object lives.
    return m_splashThread ? &m_splashThread->Ticks() : nullptr;
}

CMainFrame* CLumoraApp::MainFrame() const
{
    // Null both before the main window exists and when the main window is of another type, so
    // callers must test the result.
    return dynamic_cast<CMainFrame*>(MainWnd());
}

CVXStatusBar* CLumoraApp::StatusBar() const
{
    CMainFrame* frame = MainFrame();
    return frame ? frame->StatusBar() : nullptr;
}

// Services

QString CLumoraApp::GetRegistryKeyPath()
{
    return vx::Profile::RegistryKeyPath();
}

CVXJob* CLumoraApp::GetActiveJob()
{
    CLumoraDoc* document = GetActiveLumoraDoc();
    // The address of the job inside the document: it becomes invalid when the document is closed.
    return document ? &document->GetJob() : nullptr;
}

CLumoraDoc* CLumoraApp::GetActiveLumoraDoc()
{
    // Null when no child frame is active or its document is of another class.
    return dynamic_cast<CLumoraDoc*>(GetActiveDocument());
}

QObject* CLumoraApp::GetActiveView()
{
    vx::MDIFrameWnd* frame = MainWnd();
    vx::DocFrame* child = frame ? frame->MDIGetActive() : nullptr;
    return child ? child->GetActiveView() : nullptr;
}

QObject* CLumoraApp::GetFocusedView()
{
    // Follows the global focus pointer, whereas GetActiveView asks the active child frame; the two
    // can differ.
    return g_pFocusedView;
}

IVXDocument* CLumoraApp::GetActiveDocument()
{
    vx::MDIFrameWnd* frame = MainWnd();
    vx::DocFrame* child = frame ? frame->MDIGetActive() : nullptr;
    return child ? dynamic_cast<IVXDocument*>(child->GetActiveDocument()) : nullptr;
}

bool CLumoraApp::RunScript(const QString&, const QString&)
{
    return false;
}

QString CLumoraApp::GetDefaultDirectory(int kind)
{
    return ::GetDefaultDirectory(kind);
}

void CLumoraApp::SetDefaultDirectory(int kind, const QString& dir)
{
    ::SetDefaultDirectory(kind, dir);
}

void CLumoraApp::ShowImportResults(CVXJob* job, CVXImportNodeArray* nodes)
{
    CVXImpRsltViewerPropSheet sheet(job, nodes, MainWnd());
    // Blocks until the sheet closes, so the job and the nodes must stay alive until this returns.
    sheet.DoModal();
}

void CLumoraApp::ReportSystemError(int code, const QString& text)
{
    // Adds the system's own wording for the code. With the text "Save" and code 5 the message
    // reads "Save, Win System Error 5, " followed by that wording.
    const QString system = QString::fromStdString(std::system_category().message(code));
    vx::MessageBox(QStringLiteral("%1, Win System Error %2, %3").arg(text).arg(code).arg(system),
                   vx::MB_OK | vx::MB_ICONEXCLAMATION);
}

void CLumoraApp::RequestExit()
{
    // The flag is set at once, while the command is only posted, so the caller can finish before
    // the exit begins. Without a main window only the flag is set.
    m_exitRequested = true;
    if (vx::MDIFrameWnd* frame = MainWnd())
        vx::PostCommand(frame, vx::ID_APP_EXIT);
}

void CLumoraApp::RefreshExplorer()
{
    if (CMainFrame* frame = MainFrame())
        vx::SendMessageToDescendants(frame->ExplorerBar(), vx::WM_EXPLORER_REFRESH);
}

void CLumoraApp::SetExplorerJob(CVXJob* job)
{
    // The pointer travels as an integer in the message, and each receiver has to cast it back to
    // CVXJob*.
    if (CMainFrame* frame = MainFrame())
        vx::SendMessageToDescendants(frame->ExplorerBar(), vx::WM_EXPLORER_SETJOB, 0, reinterpret_cast<intptr_t>(job));
}

void CLumoraApp::RefreshDFMViews(int mask)
{
    if (CMainFrame* frame = MainFrame())
        frame->RefreshDFMViews(mask);
}

void CLumoraApp::ClearDFMResult()
{
    if (CVXJob* job = GetActiveJob())
        GetViewDFM()->ClearDFMResult(job);
}

void CLumoraApp::ShowDFMResult(bool clearFirst, const CVXDFMResult* result)
{
    if (CVXJob* job = GetActiveJob())
        GetViewDFM()->ShowDFMResult(clearFirst, job, result);
}

bool CLumoraApp::SelectLayers(CVXJob* job, CVXLayerGroup* group, const QString& title)
{
    // SelectLayer makes the same call; only the last argument differs, true here for several
    // layers and false there for one.
    return VXSelectLayers(job, group, title, true);
}

bool CLumoraApp::SelectLayer(CVXJob* job, CVXLayerGroup* group, const QString& title)
{
    return VXSelectLayers(job, group, title, false);
}

bool CLumoraApp::PickLayer(CVXJob*, uint16_t*, const QString&)
{
    return false;
}

bool CLumoraApp::SelectAperture(CVXJob* job, int* list, int* tool, const QString& title)
{
    return VXSelectAperture(job, list, tool, title);
}

bool CLumoraApp::SelectDrill(CVXJob* job, int* rack, int* tool, const QString& title)
{
    return VXSelectDrill(job, rack, tool, title);
}

bool CLumoraApp::SelectToolInList(CVXJob* job, int* tool, CVXToolList* list, const QString& title)
{
    return VXSelectToolInList(job, tool, list, title);
}

bool CLumoraApp::SelectDrillTable(CVXJob* job, int* table, const QString& title)
{
    return VXSelectDrillTable(job, table, title);
}

bool CLumoraApp::SelectApertureTable(CVXJob* job, int* table, const QString& title)
{
    return VXSelectApertureTable(job, table, title);
}

QString CLumoraApp::GetStatusText()
{
    CVXStatusBar* bar = StatusBar();
    return bar ? bar->GetStatusText() : QString();
}

void CLumoraApp::SetStatusText(const QString& text)
{
    if (CVXStatusBar* bar = StatusBar())
        bar->SetStatusText(text);
}

int CLumoraApp::GetProgressPos()
{
    CVXStatusBar* bar = StatusBar();
    return bar ? bar->GetProgressPos() : 0;
}

void CLumoraApp::SetProgressPos(int percent)
{
    if (CVXStatusBar* bar = StatusBar())
        bar->SetProgressPos(percent);
}

bool CLumoraApp::CheckHalt()
{
    // Without a main window nobody can ask to stop, so a long operation stops at once.
    CVXStatusBar* bar = StatusBar();
    return bar ? bar->CheckHalt() : true;
}

bool CLumoraApp::IsProgressCancelable()
{
    CVXStatusBar* bar = StatusBar();
    return bar && bar->IsProgressCancelable();
}

void CLumoraApp::SetProgressCancelable(bool cancelable)
{
    if (CVXStatusBar* bar = StatusBar())
        bar->SetProgressCancelable(cancelable);
}

bool CLumoraApp::IsProgressShown()
{
    // The shown state is static in CVXStatusBar, so the bar itself is tested first: without one
    // the answer is false whatever that state says.
    return StatusBar() && CVXStatusBar::IsProgressShown();
}

void CLumoraApp::ShowActivity()
{
    if (CVXStatusBar* bar = StatusBar())
        bar->ShowActivity();
}

void CLumoraApp::BeginProgress(const QString& text, bool cancelable)
{
    if (CVXStatusBar* bar = StatusBar())
        bar->BeginProgress(text, cancelable);
}

void CLumoraApp::EndProgress()
{
    // While a DFM result is shown the focus stays where the user picked it.
    if (CVXStatusBar* bar = StatusBar())
        bar->EndProgress(!GetViewDFM()->IsResultShown());
}

QObject* CLumoraApp::GetStatusBarWidget()
{
    return StatusBar();
}

IVXBitgraph* CLumoraApp::CreateBitgraph(int)
{
    return nullptr;
}

void CLumoraApp::DeleteBitgraph(IVXBitgraph* bitgraph)
{
    // Deleting null does nothing, so the null that CreateBitgraph returns may be passed here.
    delete bitgraph;
}

bool CLumoraApp::IsBottomView()
{
    return false;
}

QString CLumoraApp::GetVersionText()
{
    ComponentInfoTable& table = ProgramComponents();
    QString text = table.GetProductTitle() + u'\n';
    text += table.GetProductVersionLine() + u'\n';
    const int count = table.GetComponentCount();
    // Runs from 2 up to and including the count, after the two product lines. With a count of 4 it
    // lists components 2, 3 and 4; with a count of 1 it lists none.
    for (int n = 2; n <= count; ++n) {
        text += FormatStr(20008, table.GetComponentName(n), table.GetComponentVersion(n), table.GetComponentBuild(n))
                + u'\n';
    }
    return text;
}

int CLumoraApp::AskTwoButtons(const QString& caption, const QString& message, const QString& b1, const QString& b2)
{
    CVXDlgB1B2Cancel dialog(caption, message, b1, b2);
    return dialog.DoModal();
}

QObject* CLumoraApp::GetBar(int code)
{
    CMainFrame* frame = MainFrame();
    if (!frame)
        return nullptr;
    // Callers get a plain QObject and cast it themselves, as OnIdle and UpdateCoordinates do with
    // code 9. Code 8 gives the view inside the navigation bar, not the bar.
    switch (code) {
    case 8:
        return frame->NavBar() ? frame->NavBar()->GetNavView() : nullptr;
    case 9:
        return frame->CoordinatesBar();
    default:
        return nullptr;
    }
}

// A false answer for an unhandled index leaves *value untouched, so callers must check the result
// before they use it. The pointer itself is not tested and must not be null.
bool CLumoraApp::GetOption(int index, int* value)
{
    const CVXViewInfo& info = VXViewInfo();
    switch (index) {
    case 0:
        *value = info.drawStyle;
        return true;
    case 1:
        *value = info.autoDraw ? 1 : 0;
        return true;
    case 2:
        *value = info.mixedColours ? 1 : 0;
        return true;
    case 3:
        *value = info.fillFactor;
        return true;
    // Fixed answer with no matching case in SetOption, so an attempt to set it returns false. The
    // same holds for 15, 16 and 17.
    case 4:
        *value = kPlatformNtFamily;
        return true;
    // These three belong to the job, not to the view options, so they fail when no document is
    // active.
    case 5:
    case 6:
    case 14: {
        CVXJob* job = GetActiveJob();
        return job && job->GetOption(index, value);
    }
    // The option is the reverse of the stored field. SetOption reverses it as well: setting 1
    // stores 0, and reading that back gives 1.
    case 7:
        *value = info.negativeMode == 0 ? 1 : 0;
        return true;
    case 8:
    case 9:
        return false;
    case 10:
        *value = info.elementDelay;
        return true;
    case 11:
        *value = info.layerDelay;
        return true;
    case 12:
        *value = info.panelDrawing != 0 ? 1 : 0;
        return true;
    case 13:
        *value = info.drawingSuspended ? 1 : 0;
        return true;
    // Derived from three fields: with an element delay of 0, a layer delay of 50 and clustering 0
    // the answer is 1, and it is 0 only when all three are 0.
    case 15:
        *value = info.elementDelay != 0 || info.layerDelay != 0 || info.clustering != 0 ? 1 : 0;
        return true;
    case 16:
        *value = 0;
        return true;
    case 17:
        *value = 1;
        return true;
    default:
        return false;
    }
}

bool CLumoraApp::SetOption(int index, int value, int* status)
{
    // Status starts at 1 and is optional. It must be read together with the return value, since a
    // rejected value is reported in one or the other depending on the option.
    if (status)
        *status = 1;
    CVXViewInfo& info = VXViewInfo();
    switch (index) {
    case 0:
        // Accepts 0 to 4. A value of 5 leaves the style alone and sets status to 74, yet the
        // method still returns true because the index itself is known.
        if (value >= 0 && value <= 4)
            info.SetDrawingStyle(value);
        else if (status)
            *status = 74;
        return true;
    case 1:
        info.autoDraw = value != 0;
        return true;
    case 2:
        info.mixedColours = value != 0;
        return true;
    case 3:
    case 10:
    case 11:
        // A negative value is refused by returning false, with the field unchanged and status
        // still 1. Zero is accepted.
        if (value < 0)
            return false;
        (index == 3 ? info.fillFactor : index == 10 ? info.elementDelay : info.layerDelay) = value;
        return true;
    case 5:
    case 6:
    case 14: {
        CVXJob* job = GetActiveJob();
        // The job receives the status pointer too and may replace the 1 set above. With no active
        // job the method returns false.
        return job && job->SetOption(index, value, status);
    }
    case 7:
        info.negativeMode = value == 0 ? 1 : 0;
        return true;
    case 12:
        info.panelDrawing = value != 0 ? 1 : 0;
        return true;
    case 13:
        // The components hold the views' painting back while they change the job.
        info.drawingSuspended = value != 0;
        return true;
    default:
        return false;
    }
}

void CLumoraApp::UpdateCoordinates(CVXJob* job)
{
    if (auto* bar = dynamic_cast<CVXCoordinatesBar*>(GetBar(9)))
        bar->UpdateCoordinateText(job);
}

void CLumoraApp::UpdateUnitsCombo()
{
    if (CMainFrame* frame = MainFrame())
        frame->UpdateUnitsCombo();
}

IVXViewRepair* CLumoraApp::CreateViewRepair()
{
    // Nothing here keeps the object, so the caller owns it.
    return new CVXViewRepair;
}

int CLumoraApp::ShowFeatureNotEnabled()
{
    return MessageBoxText(FeatureNotEnabledText(), vx::MB_OK | vx::MB_ICONSTOP);
}

void CLumoraApp::ShowHelp(int helpId)
{
    // Goes through this class's WinHelp, so an id of kHelpIdSwallowed opens nothing.
    WinHelp(uint32_t(helpId), vx::HELP_CONTEXT);
}
