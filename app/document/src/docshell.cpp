/*
 * Two file-level pointers select the shell and the drawing options in use. Each starts at a
 * built-in object and returns to it when null is installed, so the accessors can hand out
 * references without a null check. LoadViewInfoFromJob writes into whichever options object is
 * current at the time of the call.
 */
#include "document/docshell.h"

#include "vx/document.h"
#include "vxdb/vxjob.h"

namespace {
IVXDocumentShell g_nullShell;
IVXDocumentShell* g_shell = &g_nullShell;
CVXViewInfo g_defaultViewInfo;
CVXViewInfo* g_viewInfo = &g_defaultViewInfo;
} // namespace

IVXDocumentShell* VXSetDocumentShell(IVXDocumentShell* shell)
{
    // The built-in shell is reported as null, so the result can be passed back later to restore
    // the earlier state.
    IVXDocumentShell* previous = g_shell == &g_nullShell ? nullptr : g_shell;
    g_shell = shell ? shell : &g_nullShell;
    return previous;
}

IVXDocumentShell& VXDocumentShell() { return *g_shell; }

CVXViewInfo* VXSetViewInfo(CVXViewInfo* info)
{
    CVXViewInfo* previous = g_viewInfo == &g_defaultViewInfo ? nullptr : g_viewInfo;
    g_viewInfo = info ? info : &g_defaultViewInfo;
    return previous;
}

CVXViewInfo& VXViewInfo() { return *g_viewInfo; }

void CVXViewInfo::SetPanelizeMode(bool on, CVXJob& job, vx::Document* doc)
{
    if (on) {
        keptEditMode = job.GetEditMode();
        job.SetEditMode(3);
    } else {
        job.SetEditMode(keptEditMode);
    }
    panelize = on;
    if (doc)
        doc->UpdateAllViews(nullptr, 2);
}

void LoadViewInfoFromJob(CVXJob& job)
{
    CVXViewInfo& info = VXViewInfo();
    info.drawStyle = job.drawStyle;
    info.mixedColours = job.drawStyle == 3;
    info.negativeMode = job.trueFilm ? 0 : 1;
    info.panelDrawing = job.fullPanels ? 1 : 0;
    info.fillFactor = job.fillFactor;
}
