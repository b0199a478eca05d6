#include "appdocshell.h"

#include "commandtable.h"
#include "lumoraapp.h"

#include "view/vxviewmode.h"

QString CLumoraDocShell::GetCommandName(int commandId)
{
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
