#include "appdocshell.h"

#include "commandtable.h"
#include "lumoraapp.h"

#include "explorer/vxshowhidelayersdlg.h"
#include "explorer/vxstepandrepeatpage.h"

QString CLumoraDocShell::GetCommandName(int commandId)
{
    return ::GetCommandName(commandId);
}

void CLumoraDocShell::UpdateCoordinateText(CVXJob* job)
{
    if (m_app)
        m_app->UpdateCoordinates(job);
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
