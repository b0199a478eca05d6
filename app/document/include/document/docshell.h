#pragma once
// What the document asks of the views, the navigation view and the bars, and the drawing
// options it fills from a loaded job. The application installs its own shell; without one the
// calls do nothing, so the document works headless.

#include "vxdb/vxgeometry.h"

#include <QString>

class CVXDrawRef;
class CVXJob;
class CVXStepAndRepeatInfo;
class CLumoraDoc;
class QObject;
namespace vx {
class Document;
class PropertyPage;
} // namespace vx

class IVXDocumentShell {
public:
    virtual ~IVXDocumentShell() = default;
    // The navigation view shows doc (null: none).
    virtual void SetNavViewDocument(CLumoraDoc* doc) {}
    // The active view's interaction mode.
    virtual void SwitchMode(int mode) {}
    virtual void UpdateCoordinateText(CVXJob* job) {}
    virtual void ClearCoordinateText() {}
    // The display name of a command id.
    virtual QString GetCommandName(int commandId) { return {}; }
    // The explorer's Layer Copy page for a step-and-repeat copy and the object page for a drawn
    // object; the caller owns the page. Null: there is nothing to show.
    virtual vx::PropertyPage* CreateStepAndRepeatPropPage(CVXStepAndRepeatInfo* copy) { return nullptr; }
    virtual vx::PropertyPage* CreateObjectPropPage(CVXDrawRef* ref) { return nullptr; }
    // The Query dialog over the job, opened on ref; after OK what it gives for the picked
    // object (ref left on it), else -1.
    virtual int RunQueryDialog(CVXJob* job, CVXDrawRef* ref, QObject* parent) { return -1; }
};

// Not owned; null restores the one that does nothing. Returns the previous one.
IVXDocumentShell* VXSetDocumentShell(IVXDocumentShell* shell);
IVXDocumentShell& VXDocumentShell();

// The drawing options (the Control Draw dialog's values), one per process.
class CVXViewInfo {
public:
    int drawStyle = 0; // 0 Normal, 1 Transparent, 2 Ball and Stick, 3 Mix Colors, 4 Directional
    bool autoDraw = true;
    bool drawingSuspended = false;
    bool mixedColours = false;
    int fillFactor = 0;
    int negativeMode = 0; // 0 true film
    int elementDelay = 0;
    int layerDelay = 0;
    int panelDrawing = 0; // 0 Quick, 1 Full
    int clustering = 0;
    bool panelize = false;
    int keptEditMode = 2;
    CVXPoint markers[2];

    // Panel edit mode on (the job's edit mode becomes 3, the previous one is kept) or off (the
    // kept mode comes back); all views of doc are redrawn with hint 2.
    void SetPanelizeMode(bool on, CVXJob& job, vx::Document* doc);
};

// The process-wide drawing options (not owned); null restores the built-in one.
CVXViewInfo* VXSetViewInfo(CVXViewInfo* info);
CVXViewInfo& VXViewInfo();

// Copies the drawing settings kept in a job into the drawing options.
void LoadViewInfoFromJob(CVXJob& job);
