#include "appdocshell.h"

#include "commandtable.h"
#include "lumoraapp.h"

#include "view/vxcoordinatesbar.h"
#include "view/vxgridsetupdlg.h"
#include "view/vxnavview.h"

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

void CLumoraDocShell::ClearCoordinateText()
{
    if (auto* bar = m_app ? dynamic_cast<CVXCoordinatesBar*>(m_app->GetBar(9)) : nullptr)
        bar->ClearCoordinateText();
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
