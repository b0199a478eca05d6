/*
 * Keeps the process-wide links between documents and the user interface: the current shell and the
 * current view options, each with a built-in fallback so that callers always get a valid
 * reference. It also carries option changes over to the active job and its views, and reads the
 * options back from a job after loading. Panel editing is held twice, as the panelize option and
 * as edit mode 3 of a job, and the functions here move the two together.
 */
#include "document/docshell.h"

#include "vx/document.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

namespace {
IVXDocumentShell g_nullShell;
IVXDocumentShell* g_shell = &g_nullShell;
CVXViewInfo g_defaultViewInfo;
CVXViewInfo* g_viewInfo = &g_defaultViewInfo;
} // namespace

IVXDocumentShell* VXSetDocumentShell(IVXDocumentShell* shell)
{
    // The fallback is reported as null, so a caller can hand the result back later to restore the
    // earlier state exactly. The shell isn't owned here and must stay alive while it is set.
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

namespace {

CVXJob* ActiveJob()
{
    IVXAppServices* app = VXGetProcessAppServices();
    return app ? app->GetActiveJob() : nullptr;
}

// The panel edit mode on job; the previous mode is kept, never the panel mode itself.
void SwitchPanelEditMode(CVXViewInfo& info, bool on, CVXJob& job)
{
    if (on) {
        const int mode = job.GetEditMode();
        // A job already in mode 3 keeps 2 instead, so switching off always leads out of panel
        // editing; a job in mode 1 gets 1 back.
        info.keptEditMode = mode == 3 ? 2 : mode;
        job.SetEditMode(3);
    } else {
        job.SetEditMode(info.keptEditMode);
    }
}

// The active job's panel edit mode follows the options, and its views are redrawn.
void ApplyPanelizeToActiveJob(CVXViewInfo& info, bool on)
{
    CVXJob* job = ActiveJob();
    if (!job)
        return;
    SwitchPanelEditMode(info, on, *job);
    if (IVXDocument* doc = job->GetDocument())
        doc->UpdateAllViews(nullptr, 2, {});
}

} // namespace

int g_nCrosshairSize = 30;
int g_nInteractionMode = 0;
bool g_bCarryCrosshair = true;

void CVXViewInfo::SetDrawingStyle(int style)
{
    if (style == drawStyle)
        return;
    CVXJob* job = ActiveJob();
    // The option changes even when no job is active; only the job's own copy, the modified flag
    // and the redraw depend on one.
    drawStyle = style;
    mixedColours = style == 3;
    if (!job)
        return;
    job->drawStyle = int8_t(style);
    if (IVXDocument* doc = job->GetDocument()) {
        doc->SetModifiedFlag(true);
        doc->UpdateAllViews(nullptr, 2, {});
    }
}

void CVXViewInfo::SetPanelizeMode(bool on)
{
    if (on == panelize)
        return;
    panelize = on;
    ApplyPanelizeToActiveJob(*this, on);
}

void CVXViewInfo::SetPanelizeMode(bool on, CVXJob& job, vx::Document* doc)
{
    if (on == panelize)
        return;
    panelize = on;
    SwitchPanelEditMode(*this, on, job);
    if (doc)
        doc->UpdateAllViews(nullptr, 2);
}

void LoadViewInfoFromJob(CVXJob& job)
{
    CVXViewInfo& info = VXViewInfo();
    // The bytes come from a file: a value the options have no meaning for becomes the default.
    const int style = job.drawStyle;
    // Styles 0 to 4 pass and 7 becomes 0. The mixed colours flag below uses the corrected value,
    // not the raw byte.
    info.drawStyle = style >= 0 && style <= 4 ? style : 0;
    info.panelDrawing = job.fullPanels ? 1 : 0;
    info.mixedColours = info.drawStyle == 3;
    info.negativeMode = job.trueFilm ? 0 : 1;
    const int fill = job.fillFactor;
    info.fillFactor = fill >= 0 && fill <= 9 ? fill : 0;

    const bool panel = job.GetEditMode() == 3;
    if (panel != info.panelize) {
        info.panelize = panel;
        ApplyPanelizeToActiveJob(info, panel);
    }
}
