#include "appdocshell.h"

#include "commandtable.h"
#include "lumoraapp.h"

#include "vxgd/getdata.h"
#include "query/vxlayerinfosheet.h"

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

// A text that names no data layer of the job opens nothing and says nothing.
void CLumoraDocShell::RunLayerInfoSheet(CVXJob* job, const QString& layers, const QString& title)
{
    if (layers.isEmpty())
        return;
    CVXLyrInfoPropSheet sheet(title, nullptr, 0);
    if (sheet.InitForLayers(layers, job))
        sheet.DoModal();
}
