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

// What the document needs of the active view for a pick at the current location.
struct VXViewPick {
    bool bottomSide = false;
    int surfaceValue = 0; // the pick tolerance the view's drawing surface gives
    QObject* view = nullptr;
};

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
    // The pick-an-object form: the Query dialog choosing among the line objects of the iterator
    // ref; after OK what it gives for the picked object (ref left on it), else -1. A null ref
    // opens the plain query over the job.
    virtual int RunQueryDialog(CVXJob* job, CVXDrawRef* ref, QObject* parent) { return -1; }
    // The Query command's forms: the dialog opened on the step-and-repeat copy or on the drawn
    // object found at the cursor (null or unmarked: the whole job). The dialog's answer (1 OK,
    // 2 Cancel), -1 without one.
    virtual int RunQueryDialogOnCopy(CVXJob* job, CVXStepAndRepeatInfo* copy, QObject* parent) { return -1; }
    virtual int RunQueryDialogOnObject(CVXJob* job, CVXDrawRef* ref, QObject* parent) { return -1; }

    // The dialogs and services of the views, the explorer and the dynamic dialogs that the
    // document's commands call. Until the program supplies them they answer "nothing": no
    // dialog, no change, no message.

    // The active view, when it has a current location: which side it shows, the value its
    // drawing surface gives a pick, and the view as a dialog parent. False without one.
    virtual bool GetActiveViewPick(VXViewPick* pick) { return false; }
    // The Units dialog with current preselected among count units; the units chosen, or
    // current after Cancel.
    virtual int GetUnits(int current, int count) { return current; }
    // Imports files into the job; false with the error text when the import failed.
    virtual bool ImportFilesIntoJob(CVXJob* job, QString* error) { return false; }
    // Every data layer viewed (mode 1), hidden (0) or editable (2); false with the error text
    // when that failed.
    virtual bool SetAllLayersMode(CVXJob* job, int mode, QString* error) { return false; }
    virtual void RunGridSetupDialog(CVXJob* job) {}
    // The layer-information sheet over the layers of a layer-group text, run when it could be
    // prepared.
    virtual void RunLayerInfoSheet(CVXJob* job, const QString& layers, const QString& title) {}
};

// Not owned; null restores the one that does nothing. Returns the previous one.
IVXDocumentShell* VXSetDocumentShell(IVXDocumentShell* shell);
IVXDocumentShell& VXDocumentShell();

// The drawing options (the Control Draw dialog's values), one per process. The views and the
// printing read them when they draw; four of them travel with the job (its style, true-film,
// full-panels and fill-factor bytes).
class CVXViewInfo {
public:
    virtual ~CVXViewInfo() = default;

    int drawStyle = 0; // 0 Normal, 1 Transparent, 2 Ball and Stick, 3 Mix Colors, 4 Directional
    bool autoDraw = true;
    bool drawingSuspended = false; // views do not paint; set only through the option service (13)
    bool mixedColours = false;     // exactly while drawStyle is 3
    int fillFactor = 0;            // polygon fill factor, 0-9
    int negativeMode = 0;          // non-zero: negative elements in colour; 0: as true film
    int elementDelay = 0;          // ms, 0-500
    int layerDelay = 0;            // ms, 0-5000
    int panelDrawing = 0;          // step-and-repeat panels: 0 Quick, 1 Full
    int clustering = 0;            // 0-10000
    bool panelize = false;         // the panel edit mode ("Panel Layout") is on
    int keptEditMode = 2;          // the job's edit mode to restore when panelize ends; never 3
    CVXPoint markers[2];           // the points of the DFM result shown

    // The style of the options and of the active job, which is then modified; its views are
    // redrawn with hint 2. Without an active job only the options change.
    void SetDrawingStyle(int style);
    // Panel edit mode on or off. With an active job: on keeps its edit mode (3 kept as 2) and
    // sets 3, off restores the kept mode; its views are redrawn with hint 2. Nothing when the
    // mode is already so.
    void SetPanelizeMode(bool on);
    // The same on a given job and document (null: no redraw).
    void SetPanelizeMode(bool on, CVXJob& job, vx::Document* doc);
};

// The process-wide drawing options (not owned); null restores the built-in one.
CVXViewInfo* VXSetViewInfo(CVXViewInfo* info);
CVXViewInfo& VXViewInfo();

// Copies the drawing settings kept in a job into the drawing options: a style outside 0-4 or
// a fill factor outside 0-9 (a damaged or foreign file) loads as 0. The panel edit mode follows
// the job's edit mode.
void LoadViewInfoFromJob(CVXJob& job);

// Beside the options: the crosshair size in pixels (10 Small, 30 Medium, 60 Large), the
// interaction mode (0 arrow, 1 box, 2 measure, 3-13 data creation) and whether the current
// location follows the mouse.
extern int g_nCrosshairSize;
extern int g_nInteractionMode;
extern bool g_bCarryCrosshair;
