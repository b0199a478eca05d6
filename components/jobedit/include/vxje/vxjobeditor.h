#pragma once
// The editing library: finding, marking and editing the marked data of a job.
//
// A job editor lives on the stack for one operation. It keeps the job busy (its own view
// updates held back) and shows a status line titled with the command's name. Every edit is one
// undo record of the job's journal: it commits when it changed something and is taken back
// whole when it is cancelled or refused. The building blocks the view calls (finding, marking,
// shift_marked, CopyToRotate, CopyMarkedToBuffer, InsertBuffer, the jumps) redraw nothing; the
// whole-job operations of the document's commands end by redrawing the area they changed.
//
// In the panel edit mode (edit mode 3) the operations act on the marked step-and-repeat copies
// instead of drawn objects.

#include <QString>

#include <memory>

#include "vxdb/vxgeometry.h"
#include "vxdb/vxstatusline.h"
#include "vxje/vxeditdialogs.h"
#include "vxje/vxselectioncriteria.h"

class CVXJob;
class CVXDrawRef;
class CVXLayerGroup;
class CVXPasteBuffer;
class CVXStepAndRepeatInfo;
struct appinfo_struct;

// An array, a paste or a mirrored copy adds at most this many objects.
inline constexpr int64_t kVXMaxInsertedObjects = 10'000'000;

class CVXJobEditor {
public:
    explicit CVXJobEditor(CVXJob* job, int commandId = 0);
    ~CVXJobEditor();
    CVXJobEditor(const CVXJobEditor&) = delete;
    CVXJobEditor& operator=(const CVXJobEditor&) = delete;

    // The process's dialogs (not owned); null: every question is cancelled. Returns the
    // previous ones.
    static IVXEditDialogs* SetDialogs(IVXEditDialogs* dialogs);
    static IVXEditDialogs& GetDialogs();

    CVXJob* GetJob() const { return m_job; }
    int GetCommandId() const { return m_commandId; }
    CVXStatusLine& GetStatusLine() { return m_status; }

    // ---- Finding and marking (the view's building blocks) ----

    // The topmost object at the pick: layers in the reverse of their drawing order for the side
    // shown, objects from the last drawn. require 16: marked objects only. mode 2: the pick
    // point lies on the object's drawn area; mode 1: bounding boxes meet, grown by the job's
    // pick tolerance. A new reference the caller deletes, or null.
    CVXDrawRef* FindFirst(CVXSelectionCriteria& criteria, int bottomSide, unsigned require, int mode);
    // The topmost step-and-repeat copy whose extents hold the pick point (mode 2) or meet the
    // rectangle (mode 1); require 16: marked copies. Owned by the job, or null.
    CVXStepAndRepeatInfo* FindFirstSR(CVXSelectionCriteria& criteria, int bottomSide, unsigned require, int mode);
    // Marks (mark 1) or unmarks (0) the selectable objects of editable layers that the
    // criteria select; copies in the panel edit mode. Answers how many changed.
    int SetMarked(int mark, CVXSelectionCriteria& criteria);
    // The whole job (or what meets area): flag 1 also the other mode's kind (copies in the
    // drawn-data mode, objects in the panel mode), 0 only the current mode's kind. changedOut
    // receives the union of the changed extents.
    int SetMarked(int mark, const CVXRect* area, int flag, CVXRect* changedOut);
    // filter 16: the marked data; 4: what the paste buffer holds (where it was taken); 8: the
    // objects of the last edit. group: only its layers. ballStick: centre-line extents.
    // firstPanelOnly: the layers' own placements only, else through every copy. False and an
    // empty rectangle when there is nothing.
    bool GetFilteredExtents(CVXRect* out, int filter, const CVXLayerGroup* group = nullptr, int ballStick = 0,
                            int firstPanelOnly = 0);
    // A band that found nothing but lies in a step-and-repeat copy other than the layer's own
    // gets a note saying why.
    void WarnIfMarkingRectIsOnStepAndRepeatCopy(const CVXRect& band);

    // ---- Edits ----
    // Each answers 1 when it edited, 0 when it was cancelled, refused or had nothing to do.

    // Asks for an offset, then moves the marked data (whole objects when whole is 1).
    int perform_offset(int commandId, int whole);
    // Moves the marked data; with whole 0 the marked ends of partly marked traces move alone.
    int shift_marked(int32_t dx, int32_t dy, int whole);
    // axis 1: about the vertical line through the editing reference point, 0: the horizontal
    // one. copy 1 mirrors a copy and leaves the originals.
    int mirror_marked(int axis, int copy);
    // Asks for an angle and turns the marked data about the editing reference point. Angles
    // other than multiples of 90 degrees are refused when a marked pad is not round.
    int perform_rotation();
    // Copies the marked data, then turns the copy as perform_rotation does.
    int CopyToRotate(int commandId);
    // Asks for a factor and scales the marked data about the editing reference point; with
    // scaleTools 0 the tools stay, else they are scaled too (new tools join the lists).
    int rescale_marked(int scaleTools);
    // Closed chains of marked traces and arcs of one layer become polygons (contours nested by
    // even-odd). Answers the number of polygons made.
    int OddEvenFill(int flag, CVXRect* changedOut);
    // Asks for the bed rectangle (the marked extents shown first, else the present bed).
    int SetBedExtents();
    // Asks for rows, columns and pitches and inserts copies of the marked data; in the panel
    // edit mode adds copies of the marked placements. insertedOut: objects or copies added.
    int ArrayCopyAndInsert(int flag, int* insertedOut, int, int, int, int);
    // Ends a pending paste preview (there is none: pastes insert at once).
    void stop_buffering(int discard);
    // Marked objects are deleted (kept for undo); in the panel edit mode marked copies other
    // than the layer's own.
    int DeleteMarked(int flag, CVXRect* changedOut);
    // The paste buffer (the job's when null) takes the marked data; the job's paste reference
    // point becomes the centre of its extents. Not an edit.
    int CopyMarkedToBuffer(CVXPasteBuffer* buffer);
    // Inserts the job's paste buffer so that the job's paste reference point lands on (x, y);
    // the inserted objects become the marked ones. 0 when the buffer is empty.
    int InsertBuffer(int32_t x, int32_t y, int flag, CVXRect* changedOut, int commandId);
    // Asks for the point (the job's paste point first), then InsertBuffer.
    int InsertBufferTo(CVXRect* changedOut, int, int, int, int, CVXPasteBuffer*);
    // Asks for a filter and marks or unmarks what it selects. Marking, not an edit.
    int select_mark_unmark();

    // ---- Jumps ----
    // The jump point moves to the nearest pad centre, line end, arc centre or test point of the
    // shown layers; nothing found: a beep.
    int JumpNearest();
    // kind 1: an offset from the jump point, 3: an angle and distance from the angle base
    // point, 0: coordinates relative to the user origin. 1 moved, 0 cancelled or refused.
    int jump_cursor(int kind, int commandId);

private:
    friend class CVXClipMarkedData;
    class Impl;
    CVXJob* m_job;
    int m_commandId;
    CVXStatusLine m_status;
    bool m_raised = false;
};

class CVXClipMarkedData {
public:
    explicit CVXClipMarkedData(CVXJob* job, int commandId = 33105);
    // With the job's clip flag set: marked pads outside the clip rectangle are deleted, traces
    // and arcs cut at its border (the pieces inside kept), polygons kept or deleted whole by the
    // centre of their extents; the clip flag is cleared. 1 when something changed.
    int clip_marked_data();

private:
    CVXJob* m_job;
    int m_commandId;
};

void JobEdit_component_init(appinfo_struct* info, int);
