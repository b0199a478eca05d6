// The main frame's commands for the window as a whole: bars and toolbars, the Customize sheet,
// the view's modes and selection categories, the units combo, help, the web page and scripts.

#include "mainframe.h"

#include "commandtable.h"
#include "dockbars.h"
#include "lumoraapp.h"
#include "shortcutpage.h"
#include "shortcuttable.h"
#include "toolbarmgr.h"
#include "toolbarpages.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "document/savepropage.h"
#include "foundation/stringcache.h"
#include "foundation/vxdlg.h"
#include "foundation/vxsettingspages.h"
#include "view/vxviewframe.h"
#include "vx/help.h"
#include "vx/mdichildwnd.h"
#include "vx/toolbar.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxobject.h"
#include "vxje/vxselectioncriteria.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDropEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QUrl>
#include <QWhatsThis>

namespace {

// BarOf turns each ID_VIEW id below into a bar and ViewBarCommands puts it in the command map, so
// a new View bar needs its id in both. An id that is only in the list finds no bar, and its
// command does nothing.
constexpr uint32_t IDS_CUSTOMIZE = 20538;
constexpr uint32_t ID_VIEW_NAVIGATION = 32810;
constexpr uint32_t ID_VIEW_EXPLORER = 32861;
constexpr uint32_t ID_VIEW_COORDINATES = 33168;
constexpr uint32_t ID_VIEW_REPAIR_STATION = 33554;
constexpr uint32_t ID_VIEW_DFM_CATEGORIES = 33556;
constexpr uint32_t ID_VIEW_DFM_HISTOGRAMS = 33557;
constexpr uint32_t ID_VIEW_DFM_RESULTS = 33558;
constexpr uint32_t ID_INCLUDE_POINTS = 32853;

// View > Toolbars: each entry's command and the string of the toolbar name it toggles.
constexpr std::pair<uint32_t, uint32_t> kToolBarEntries[] = {
    {33512, 20297}, {33513, 20298}, {33514, 20299}, {33516, 20300}, {33517, 20301}, {33510, 20302}, {32986, 20050},
    {32987, 20051}, {33531, 20318}, {33532, 20319}, {32988, 20321}, {32981, 20056}, {32983, 20054},
};

// The maker's web page; only this compiled-in address is ever opened.
const char* const kMakerWebAddress = "https://lumora.example/";

// Returns a reference to the one opener of the process, made at the first call, so SetUrlOpener
// can replace it in place and OpenWebPage picks up the change at its next call.
std::function<bool(const QUrl&)>& UrlOpener()
{
    static std::function<bool(const QUrl&)> opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

} // namespace

const std::vector<uint32_t>& CMainFrame::ViewBarCommands()
{
    static const std::vector<uint32_t> ids = {ID_VIEW_NAVIGATION,     ID_VIEW_EXPLORER,       ID_VIEW_COORDINATES,
                                              ID_VIEW_REPAIR_STATION, ID_VIEW_DFM_CATEGORIES, ID_VIEW_DFM_HISTOGRAMS,
                                              ID_VIEW_DFM_RESULTS};
    return ids;
}

const std::vector<uint32_t>& CMainFrame::ViewToolBarCommands()
{
    // The ids come from kToolBarEntries, which ToolBarNameOf also searches, so one new row there
    // gives an entry both its command handler and its toolbar name.
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> v;
        for (const auto& [command, name] : kToolBarEntries)
            v.push_back(command);
        return v;
    }();
    return ids;
}

// Both ends of a pair belong to the range: {33167, 33167} is a single command and {33256, 33280}
// is 25 of them. ThisCommandMap sends every one to OnScriptCommand.
const std::vector<std::pair<uint32_t, uint32_t>>& CMainFrame::ScriptCommandRanges()
{
    // Run, the editor, scripts 1 to 5, the recent script files and the script buttons.
    static const std::vector<std::pair<uint32_t, uint32_t>> ranges = {
        {32813, 32814}, {33167, 33167}, {33170, 33173}, {20009, 20014}, {33256, 33280}};
    return ranges;
}

// OnCreate calls this before it makes the docking bars and before LoadToolBarState, which needs
// the bars to exist.
void CMainFrame::DefineToolBars()
{
    m_toolBarMgr->DefineToolBars();
}

bool CMainFrame::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    // While the toolbars are customised the window only takes what the sheet does to it.
    if (m_customizing)
        return true;
    return vx::MDIFrameWnd::OnCommand(wParam, lParam);
}

// Switches the frame between normal use and customising. The flag makes OnCommand swallow commands
// and OnClose return early, so each call with true needs a later one with false, or the window
// could no longer be closed.
void CMainFrame::SetCustomizing(bool on)
{
    m_customizing = on;
    vx::ToolBar::SetCustomizing(on);
    menuBar()->setEnabled(!on);
    if (QWidget* central = centralWidget())
        central->setEnabled(!on);
    // Only direct children are visited; the widgets inside a bar follow its enabled state in Qt.
    for (vx::ControlBar* bar : findChildren<vx::ControlBar*>(Qt::FindDirectChildrenOnly))
        bar->setEnabled(!on);
}

// Runs the Customize sheet with six pages that live on this stack frame. Locals are destroyed in
// reverse order, so the pages go before the sheet, and the key page goes before the command list
// and shortcut table it points to. Keep the declarations in this order.
void CMainFrame::OnCustomize()
{
    CVXPropSheet sheet(LoadStr(IDS_CUSTOMIZE), this);
    sheet.SetNoApplyButton();
    sheet.SetNoBlocking();
    CVXToolBarsPage toolbars(m_toolBarMgr.get());
    CVXToolBarCmdPage commands(m_toolBarMgr.get());
    commands.DefineButtonGroups(m_toolBarMgr->DefineButtonGroups());
    CVXCommandList commandList(true);
    CVXShortcutTable shortcuts = CVXShortcutTable::CurrentShortcuts();
    CVXShortcutPropPage keys(&commandList, &shortcuts);
    CVXFilePathsPropPage paths;
    CVXPropPageEdit edit;
    // The pointer owns the save page and the sheet only gets its address. Without an application
    // the page is made with a callback that does nothing.
    std::unique_ptr<CVXSavePropPage> save(m_app ? m_app->CreateSavePage() : CreateSavePropPage([](int) {}));
    for (vx::PropertyPage* page : std::initializer_list<vx::PropertyPage*>{&toolbars, &commands, &keys, &paths, &edit, save.get()})
        sheet.AddPage(page);
    // The larger value counts for each dimension: a hint of 500 by 600 opens at 640 by 600.
    sheet.resize(sheet.sizeHint().expandedTo(QSize(640, 480)));
    // Customising is on exactly as long as the modal sheet runs, and it ends the same way whatever
    // button closed the sheet.
    SetCustomizing(true);
    sheet.DoModal();
    SetCustomizing(false);
}

bool CMainFrame::ShowToolBarPopup(QPoint screenPoint)
{
    for (vx::ToolBar* bar : m_toolBarMgr->ToolBars()) {
        // The point is in screen coordinates, so the bar's rectangle is built from its mapped top
        // left corner. A hidden bar still has a size and position, hence the visibility test.
        if (bar->isVisible() && QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).contains(screenPoint)) {
            CVXPopUpMenu popup(this, m_toolBarMgr.get());
            popup.Track(screenPoint);
            // True means that a toolbar lay under the point, whatever came of the menu.
            // contextMenuEvent accepts its event on that answer.
            return true;
        }
    }
    return false;
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // Only the toolbars have a menu; docking bars and the client area show none.
    if (!m_customizing && ShowToolBarPopup(event->globalPos()))
        event->accept();
    else
        event->ignore();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    // The base class handles the new size first, and the manager is told afterwards.
    vx::MDIFrameWnd::resizeEvent(event);
    if (m_toolBarMgr)
        m_toolBarMgr->OnFrameResized();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    if (m_customizing) {
        event->ignore();
        return;
    }
    vx::MDIFrameWnd::dropEvent(event);
}

namespace {

// The bar of a View command, and whether its command follows the menu's check mark rather than
// the bar's state.
vx::ControlBar* BarOf(const CMainFrame& frame, uint32_t id, bool* byMenu)
{
    *byMenu = id == ID_VIEW_NAVIGATION || id == ID_VIEW_COORDINATES;
    switch (id) {
    case ID_VIEW_NAVIGATION: return frame.NavBar();
    case ID_VIEW_EXPLORER: return frame.ExplorerBar();
    case ID_VIEW_COORDINATES: return frame.CoordinatesBar();
    case ID_VIEW_REPAIR_STATION: return frame.RepairStationBar();
    case ID_VIEW_DFM_CATEGORIES: return frame.DFMCategoriesBar();
    case ID_VIEW_DFM_HISTOGRAMS: return frame.DFMHistogramsBar();
    case ID_VIEW_DFM_RESULTS: return frame.DFMResultsBar();
    // Both callers take null as a reason to leave the bar and the menu item alone.
    default: return nullptr;
    }
}

} // namespace

// Toggles a bar from what counts as its present state: the menu item's check mark for navigation
// and coordinates, the bar's own visibility for the other five. A checked navigation item thus
// hides its bar even if the bar is already hidden.
void CMainFrame::OnViewBar(int id)
{
    bool byMenu = false;
    vx::ControlBar* bar = BarOf(*this, uint32_t(id), &byMenu);
    if (!bar)
        return;
    bool shown = bar->IsVisible();
    if (byMenu) {
        const QAction* item = Commands().Find(uint32_t(id));
        // A missing menu item counts as not shown, so the command then shows the bar.
        shown = item && item->isChecked();
    }
    vx::ShowControlBar(bar, !shown, !byMenu);
}

void CMainFrame::OnUpdateViewBar(vx::CmdUI& ui)
{
    bool byMenu = false;
    // The mark follows the real visibility for all seven bars, including the two whose command
    // reads the mark back.
    if (vx::ControlBar* bar = BarOf(*this, ui.Id(), &byMenu))
        ui.SetCheck(bar->IsVisible() ? 1 : 0);
}

namespace {
// Finds the toolbar name by a linear search: 33513 gives string 20298. An id outside the table
// gives an empty name, which the callers hand on to the manager.
QString ToolBarNameOf(uint32_t command)
{
    for (const auto& [id, name] : kToolBarEntries) {
        if (id == command)
            return LoadStr(name);
    }
    return {};
}
} // namespace

void CMainFrame::OnViewToolBar(int id)
{
    m_toolBarMgr->ToggleToolBar(ToolBarNameOf(uint32_t(id)));
}

void CMainFrame::OnUpdateViewToolBar(vx::CmdUI& ui)
{
    ui.SetCheck(m_toolBarMgr->IsToolBarVisible(ToolBarNameOf(ui.Id())) ? 1 : 0);
}

void CMainFrame::OnSwitchMode(int id)
{
    // The ids run in step with the modes: 32850 is mode 0, 32851 is mode 1 and 32852 is mode 2.
    // Renumbering the commands would change the modes.
    VXDocumentShell().SwitchMode(id - 32850);
}

void CMainFrame::OnUpdateSwitchMode(vx::CmdUI& ui)
{
    bool checked = false;
    // Modes 0 and 1 both mark 32850, so in mode 1 the mark is there and 32851 stays unmarked.
    if (ui.Id() == 32850)
        checked = g_nInteractionMode == 0 || g_nInteractionMode == 1;
    else if (ui.Id() == 32852)
        checked = g_nInteractionMode == 2;
    ui.SetCheck(checked ? 1 : 0);
}

void CMainFrame::OnIncludeCategory(int id)
{
    if (VXViewInfo().panelize) {
        VXGetPrompter().Beep();
        return;
    }
    // 32853 is category 1, and the only other id mapped here, 32854, is category 2.
    // OnUpdateIncludeCategory must use the same mapping.
    const int category = uint32_t(id) == ID_INCLUDE_POINTS ? 1 : 2;
    // Asks for the opposite of the present setting; a false result means that the change was
    // refused.
    if (!CVXSelectionCriteria::SetIsSelectable(category, !CVXSelectionCriteria::GetIsSelectable(category)))
        VXGetPrompter().Beep();
}

void CMainFrame::OnUpdateIncludeCategory(vx::CmdUI& ui)
{
    if (VXViewInfo().panelize) {
        // Returning here leaves the check mark as it was, and the item is enabled again at the
        // first update after the panel edit mode ends.
        ui.Enable(false);
        return;
    }
    const int category = ui.Id() == ID_INCLUDE_POINTS ? 1 : 2;
    ui.Enable(true);
    ui.SetCheck(CVXSelectionCriteria::GetIsSelectable(category) ? 1 : 0);
}

// Null stands for no child window, no document and a document of another class alike, so callers
// need a single test.
CLumoraDoc* CMainFrame::ActiveLumoraDoc() const
{
    vx::DocFrame* child = MDIGetActive();
    return child ? dynamic_cast<CLumoraDoc*>(child->GetActiveDocument()) : nullptr;
}

// The combo is looked up at each call and no pointer is kept. The result is null when no control
// has the id or when it is not a combo box.
QComboBox* CMainFrame::UnitsCombo() const
{
    return qobject_cast<QComboBox*>(vx::FindControl(this, CVXToolBarMgr::IDC_UNITS_COMBO));
}

void CMainFrame::OnUnitsSelChange()
{
    QComboBox* combo = UnitsCombo();
    CLumoraDoc* document = ActiveLumoraDoc();
    // The index itself is the unit value, so the order of the combo's entries must match the
    // document's units. An index of -1 means nothing is selected and is not passed on.
    if (combo && document && combo->currentIndex() >= 0)
        document->SetDisplayUnits(combo->currentIndex());
}

void CMainFrame::OnUpdateUnitsCombo(vx::CmdUI& ui)
{
    ui.Enable(ActiveLumoraDoc() != nullptr);
    UpdateUnitsCombo();
}

void CMainFrame::UpdateUnitsCombo()
{
    QComboBox* combo = UnitsCombo();
    CLumoraDoc* document = ActiveLumoraDoc();
    // Not while the user is choosing.
    if (!combo || combo->hasFocus() || !document || combo->count() == 0)
        return;
    // The reverse of OnUnitsSelChange: the document's unit value is used directly as the index.
    combo->setCurrentIndex(document->GetDisplayUnits());
}

void CMainFrame::OnUpdateNeedsJob(vx::CmdUI& ui)
{
    // The test is for an active CLumoraDoc; the job itself is not looked at.
    ui.Enable(ActiveLumoraDoc() != nullptr);
}

void CMainFrame::OnContextKey()
{
    const QPoint global = QCursor::pos();
    QWidget* target = QApplication::widgetAt(global);
    // There is no widget when the pointer is outside the program's windows, and the key then does
    // nothing.
    if (!target)
        return;
    const QPoint local = target->mapFromGlobal(global);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // The button state lists what is still held after the event, so the press names the right
    // button and the release names none.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    // Qt makes no context menu event from mouse events sent by hand, so it is sent as a third
    // step.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, local, global);
    QCoreApplication::sendEvent(target, &menu);
}

void CMainFrame::OnWindowNew()
{
    vx::DocFrame* active = MDIGetActive();
    const auto* view = active ? dynamic_cast<const IVXFrameView*>(active->GetActiveView()) : nullptr;
    // Read before the new window is made, since that window may become the active one. Without a
    // suitable view the side counts as top.
    const bool bottom = view && view->IsBottomSideView() > 0;
    vx::DocFrame* frame = CreateNewWindow();
    if (frame && bottom)
        vx::SendCommand(frame, ID_BOTTOM_SIDE_VIEW, 1);
}

void CMainFrame::OnHelpFinder()
{
    vx::Help().ShowIndex();
}

void CMainFrame::OnContextHelp()
{
    QWhatsThis::enterWhatsThisMode();
}

void CMainFrame::SetUrlOpener(std::function<bool(const QUrl&)> opener)
{
    // The replacement holds for the whole process until the next call, so a test that sets its own
    // opener must pass null afterwards.
    UrlOpener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString CMainFrame::WebAddress()
{
    return QString::fromLatin1(kMakerWebAddress);
}

void CMainFrame::OnWebPage()
{
    OpenWebPage(WebAddress());
}

void CMainFrame::OpenWebPage(const QString& address)
{
    // Strict mode makes a malformed address invalid, where the default mode would try to repair
    // it.
    const QUrl url(address, QUrl::StrictMode);
    // QUrl stores the scheme in lower case, so HTTP in capitals passes too. A file address fails
    // on its scheme, and a bare host name fails because it has none.
    const bool web = url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
    if (!web) {
        CVXObject().Warn(QStringLiteral("Unknown error received while attempting to find web page at %1. The error code "
                                        "received was %2. Please contact your Tarvelon support representative.")
                             .arg(address)
                             .arg(0),
                         nullptr, 2, 0);
        return;
    }
    // The opener is reached only with an address that passed the test above, also when a test has
    // replaced it. A false result brings the second warning.
    if (!UrlOpener()(url)) {
        CVXObject().Warn(QStringLiteral("Error attempting to find web page at %1. This computer may not have a default "
                                        "web browser installed. Please contact your system administrator.")
                             .arg(address),
                         nullptr, 2, 0);
    }
}

// No script command does more than show this text. The warning goes through the active document's
// job, or through a temporary object when no document is active.
void CMainFrame::OnScriptCommand()
{
    const QString text = QStringLiteral("Not activated in Opalis.");
    if (CLumoraDoc* document = ActiveLumoraDoc())
        document->GetJob().Warn(text, nullptr, 2, 0);
    else
        CVXObject().Warn(text, nullptr, 2, 0);
}

void CMainFrame::OnUpdateScriptRun(vx::CmdUI& ui)
{
    // Only 32813 and 32814 are mapped to this handler; the other script ranges have no update
    // handler in the map.
    ui.Enable(g_nInteractionMode != 2);
}
