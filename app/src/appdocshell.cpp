#include "appdocshell.h"

#include "commandtable.h"
#include "lumoraapp.h"

#include "query/objpage.h"
#include "query/querydlg.h"

#ifdef LUMORA_HAVE_VXGD45D
#include "vxgd/getdata.h"
#endif

#include <QWidget>

namespace {

// The dialog over the window of parent (a view), else over the active window.
int RunModal(CVXQueryDlg& dialog, QObject* parent)
{
    if (auto* widget = qobject_cast<QWidget*>(parent))
        dialog.setParent(widget->window(), dialog.windowFlags() | Qt::Dialog);
    return dialog.DoModal();
}

} // namespace

CLumoraDocShell::CLumoraDocShell(CLumoraApp* app) : m_app(app)
{
#ifdef LUMORA_HAVE_VXGD45D
    VXSetQueryUnitsDialog(GetdataGetUnits);
#endif
}

CLumoraDocShell::~CLumoraDocShell()
{
#ifdef LUMORA_HAVE_VXGD45D
    VXSetQueryUnitsDialog(nullptr);
#endif
}

QString CLumoraDocShell::GetCommandName(int commandId)
{
    return ::GetCommandName(commandId);
}

void CLumoraDocShell::UpdateCoordinateText(CVXJob* job)
{
    if (m_app)
        m_app->UpdateCoordinates(job);
}

vx::PropertyPage* CLumoraDocShell::CreateObjectPropPage(CVXDrawRef* ref) { return ::CreateObjectPropPage(ref); }

int CLumoraDocShell::RunQueryDialog(CVXJob* job, CVXDrawRef* ref, QObject* parent)
{
    if (!job)
        return -1;
    if (!ref) {
        RunQueryDialogOnObject(job, nullptr, parent);
        return -1;
    }
    CVXQueryDlg dialog(job, QString(), ref);
    if (RunModal(dialog, parent) != vx::IDOK)
        return -1;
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
