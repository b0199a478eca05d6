#include "appdocshell.h"

#include "commandtable.h"
#include "lumoraapp.h"

#include "vxgd/getdata.h"

QString CLumoraDocShell::GetCommandName(int commandId)
{
    return ::GetCommandName(commandId);
}

void CLumoraDocShell::UpdateCoordinateText(CVXJob* job)
{
    if (m_app)
        m_app->UpdateCoordinates(job);
}

int CLumoraDocShell::GetUnits(int current, int count)
{
    return GetdataGetUnits(current, count);
}
