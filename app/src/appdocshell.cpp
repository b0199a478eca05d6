#include "appdocshell.h"

#include "commandtable.h"
#include "lumoraapp.h"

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

bool CLumoraDocShell::ShowLayerInformation(const QString& layerGroupText)
{
    if (layerGroupText.isEmpty())
        return false;
    CVXLyrInfoPropSheet sheet(QStringLiteral("Layer Information"), nullptr, 0);
    if (!sheet.InitForLayers(layerGroupText))
        return false;
    sheet.DoModal();
    return true;
}
