/*
 * Each call opens a modal dialog on what the explorer passes in and reports whether it ended with
 * OK. The tool-table editor is the exception and reports nothing.
 */
#include "appexplorerdialogs.h"

#include "explorer/vxblindburieddlg.h"
#include "tooltables/vxtoolscale.h"
#include "tooltables/vxtooltableeditor.h"
#include "vx/commandtarget.h"

void CLumoraExplorerDialogs::EditToolTable(CVXToolList* table)
{
    if (!table)
        return;
    CVXToolTableEditor editor(table);
    editor.DoModal();
}

bool CLumoraExplorerDialogs::ScaleTools(VXToolScaleValues& values)
{
    CVXDlgToolScale dialog(values.job, values.xPercent, values.yPercent, values.roundTo, values.adjustBy,
                           values.absolute, values.units, values.diameter);
    // Cancel leaves values untouched; after OK the dialog's members are copied back, except for
    // the job and the diameter, which are input only.
    if (dialog.DoModal() != vx::IDOK)
        return false;
    values.xPercent = dialog.m_xPercent;
    values.yPercent = dialog.m_yPercent;
    values.roundTo = dialog.m_roundTo;
    values.adjustBy = dialog.m_radiusChange;
    values.absolute = dialog.m_absolute;
    values.units = dialog.m_units;
    return true;
}

bool CLumoraExplorerDialogs::EditBlindBuried(CVXJob* job)
{
    return job && VXEditBlindBuried(job, nullptr) == vx::IDOK;
}
