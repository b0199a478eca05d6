/*
 * Requests from the document are forwarded to the application's bars and active view, to free
 * functions of the same purpose, or to dialogs built on the stack. The application pointer may be
 * null, and the calls that use it then do nothing or report failure. Bars and views are reached by
 * dynamic_cast, so one that is absent or of another type is treated the same way. Creating the
 * shell also installs two hooks for the query code, which its destruction removes.
 */
#include "appdocshell.h"

#include "commandtable.h"
#include "lumoraapp.h"
#include "objpagetooldims.h"

#include "explorer/vxexploreredits.h"
#include "explorer/vxtreectrl.h"
#include "vxdb/vxjob.h"
#include "query/objpage.h"
#include "view/vxviewmode.h"
#include "vxgd/getdata.h"
#include "query/vxlayerinfosheet.h"
#include "query/querydlg.h"
#include "view/vxcoordinatesbar.h"
#include "view/vxgridsetupdlg.h"
#include "view/vxnavview.h"
#include "view/vxview.h"
#include "render/vxviewsurfmgr.h"

#include <QWidget>

namespace {

// The dialog over the window of parent (a view), else over the active window.
int RunModal(CVXQueryDlg& dialog, QObject* parent)
{
    // The flags are passed again because setParent without them drops the window type, and the
    // dialog would be embedded in the window instead of opening above it.
    if (auto* widget = qobject_cast<QWidget*>(parent))
        dialog.setParent(widget->window(), dialog.windowFlags() | Qt::Dialog);
    return dialog.DoModal();
}

} // namespace

CLumoraDocShell::CLumoraDocShell(CLumoraApp* app) : m_app(app)
{
    VXSetQueryUnitsDialog(GetdataGetUnits);
    VXSetObjPageToolDims(VXMakeToolTableDims);
}

CLumoraDocShell::~CLumoraDocShell()
{
    // Both hooks go back to null whoever set them last, so the lifetimes of two shells should not
    // overlap.
    VXSetQueryUnitsDialog(nullptr);
    VXSetObjPageToolDims(nullptr);
}
#include "explorer/vxshowhidelayersdlg.h"
#include "explorer/vxstepandrepeatpage.h"

QString CLumoraDocShell::GetCommandName(int commandId)
{
    // The leading :: selects the free function; without it the member would call itself.
    return ::GetCommandName(commandId);
}

void CLumoraDocShell::UpdateCoordinateText(CVXJob* job)
{
    if (m_app)
        m_app->UpdateCoordinates(job);
}

void CLumoraDocShell::SwitchMode(int mode)
{
    ::SwitchMode(mode);
}

void CLumoraDocShell::ClearCoordinateText()
{
    if (auto* bar = m_app ? dynamic_cast<CVXCoordinatesBar*>(m_app->GetBar(9)) : nullptr)
        bar->ClearCoordinateText();
}

bool CLumoraDocShell::GetActiveViewPick(VXViewPick* pick)
{
    auto* view = m_app ? dynamic_cast<CVXView*>(m_app->GetActiveView()) : nullptr;
    // The pick is written only after this test, so on false the caller's values are untouched.
    if (!view || !view->GetJob())
        return false;
    pick->bottomSide = view->IsBottomSideView() != 0;
    const CVXViewSurfMgr* surface = view->GetSurfMgr();
    pick->surfaceValue = surface ? surface->GetWorldUnitsPerPixel() : 0;
    pick->view = view;
    return true;
}

void CLumoraDocShell::SetNavViewDocument(CLumoraDoc* doc)
{
    if (auto* nav = m_app ? dynamic_cast<CVXNavView*>(m_app->GetBar(8)) : nullptr)
        nav->SetDocument(doc);
}

void CLumoraDocShell::RunGridSetupDialog(CVXJob* job)
{
    ::RunGridSetupDialog(job);
}

int CLumoraDocShell::GetUnits(int current, int count)
{
    return GetdataGetUnits(current, count);
}

// A text that names no data layer of the job opens nothing and says nothing.
void CLumoraDocShell::RunLayerInfoSheet(CVXJob* job, const QString& layers, const QString& title)
{
    if (layers.isEmpty())
        return;
    CVXLyrInfoPropSheet sheet(title, nullptr, 0);
    if (sheet.InitForLayers(layers, job))
        sheet.DoModal();
}

vx::PropertyPage* CLumoraDocShell::CreateObjectPropPage(CVXDrawRef* ref) { return ::CreateObjectPropPage(ref); }

int CLumoraDocShell::RunQueryDialog(CVXJob* job, CVXDrawRef* ref, QObject* parent)
{
    if (!job)
        return -1;
    // With no reference to leave on the picked object, the dialog opens on the whole job and the
    // answer is -1 even after OK.
    if (!ref) {
        RunQueryDialogOnObject(job, nullptr, parent);
        return -1;
    }
    CVXQueryDlg dialog(job, QString(), ref);
    if (RunModal(dialog, parent) != vx::IDOK)
        return -1;
    // After OK the dialog moves ref to the chosen object and its result is returned, unlike the
    // two functions below, which return the dialog's own closing code.
    return dialog.SeekToChosen(ref);
}

int CLumoraDocShell::RunQueryDialogOnCopy(CVXJob* job, CVXStepAndRepeatInfo* copy, QObject* parent)
{
    if (!job)
        return -1;
    CVXQueryDlg dialog(job, copy);
    return RunModal(dialog, parent);
}

int CLumoraDocShell::RunQueryDialogOnObject(CVXJob* job, CVXDrawRef* ref, QObject* parent)
{
    if (!job)
        return -1;
    CVXQueryDlg dialog(job, ref);
    return RunModal(dialog, parent);
}

void CLumoraDocShell::RunShowHideLayersDialog()
{
    CVXShowHideLayersDlg dialog;
    dialog.DoModal();
}

vx::PropertyPage* CLumoraDocShell::CreateStepAndRepeatPropPage(CVXStepAndRepeatInfo* copy)
{
    return VXCreateStepAndRepeatPropPage(copy);
}

bool CLumoraDocShell::ImportFilesIntoJob(CVXJob* job, QString* error)
{
    bool toolTables = false;
    // The version is taken before the import and compared afterwards regardless of ok, so an
    // import that fails after changing the job still marks the document as modified. Both job and
    // error must be non-null here.
    const uint32_t before = CVXTreeCtrl::BringVersionUpToDate(job);
    const bool ok = ::ImportFilesIntoJob(job, &toolTables, *error);
    // What was imported must not be lost on closing.
    if (CVXTreeCtrl::BringVersionUpToDate(job) != before && job->GetDocument())
        job->GetDocument()->SetModifiedFlag(true);
    if (m_app)
        m_app->RefreshExplorer();
    return ok;
}

bool CLumoraDocShell::SetAllLayersMode(CVXJob* job, int mode, QString* error)
{
    return ::SetAllLayersMode(job, mode, *error);
}
