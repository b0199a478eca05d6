/*
 * Puts content into docking bars and clears the marked DFM result when its bar is hidden. Each bar
 * creates its content as its own child and then registers it with SetHosted.
 */
#include "dockbars.h"

#include "vxdb/vxappservices.h"
#include "vxrs/vxrepairstation.h"

#include <QLabel>
#include <QPalette>

CVXHostBar::CVXHostBar(uint32_t id, const QString& title, QWidget* parent) : vx::ControlBar(id, title, parent)
{
    // Without this Qt would not paint the background role set next.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

CVXDFMResultsBar::CVXDFMResultsBar(uint32_t id, const QString& title, QWidget* parent)
    : CVXDFMBar<CVXDFMResultsView>(id, title, parent)
{
}

void CVXDFMResultsBar::OnHidden()
{
    if (IVXAppServices* services = VXGetProcessAppServices())
        services->ClearDFMResult();
}

CVXRepairStationBar::CVXRepairStationBar(const QString& title, int (*callback)(int), QWidget* parent)
    : CVXHostBar(ID_REPAIRSTATION_BAR, title, parent)
{
    m_dialog = new CVXRepairStationDlg(callback, nullptr);
    m_dialog->Create(this);
    SetHosted(m_dialog);
}
