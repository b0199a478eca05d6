// The arrow mode (click marking, drag of marked data, the drop popup and the move and copy
// commands) and the box mode (the band and its popup).

#include "view/vxviewmode.h"

#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "foundation/stringcache.h"
#include "foundation/vxsettings.h"
#include "render/vxviewsurfmgr.h"
#include "vx/message.h"
#include "vx/popupmenu.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"
#include "vxje/vxjobeditor.h"

#include <QCursor>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr uint32_t IDS_READY = 57345;

CVXRect NormalizedRect(int l, int t, int r, int b)
{
    // World y is flipped on the way to the device, so a mapped rectangle arrives with top and
    // bottom exchanged; bands can also be drawn in any direction.
    return CVXRect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}

int32_t AddSat(int32_t a, int32_t b)
{
    // The sum is formed in 64 bits, so it cannot wrap before it is brought back to 32.
    return SaturateToInt(int64_t(a) + b);
}

// The pick rectangle around a world point, grown by one pixel for the ball-and-stick style.
CVXRect PickRect(CVXPoint w, int grow)
{
    // One unit on each side is there even without growth, so the rectangle is never a bare point.
    // With x = 100 and grow = 3 it runs from 96 to 104.
    return CVXRect(SaturateToInt(int64_t(w.x) - 1 - grow), SaturateToInt(int64_t(w.y) - 1 - grow),
                   SaturateToInt(int64_t(w.x) + 1 + grow), SaturateToInt(int64_t(w.y) + 1 + grow));
}

// The job's busy counter raised for one call and lowered after it, never below zero.
struct BusyScope {
    // The job must not be null and must outlive the scope.
    explicit BusyScope(CVXJob* j) : job(j) { job->RaiseBusy(); }
    ~BusyScope() { job->LowerBusy(); }
    CVXJob* job;
};

// The message pane shows the text, set only when it differs.
void SetMessagePaneText(const QString& text)
{
    IVXAppServices* app = VXGetProcessAppServices();
    if (app && app->GetStatusText() != text)
        app->SetStatusText(text);
}

// Shows a popup of the modes at a client point of the view; 0 when dismissed.
int TrackModePopup(vx::PopupMenu& menu, CVXView* view, QPoint client, vx::CommandTarget* owner)
{
    return vx::TrackPopupMenu(menu, vx::TPM_RETURNCMD, view->viewport()->mapToGlobal(client), owner);
}

// The right-button popup of both modes, its command posted to the view's frame.
void ShowViewPopup(CVXView* view, QPoint point, bool checkExtents)
{
    vx::PopupMenu menu;
    if (!menu.Load(IDR_VIEW_POPUP, 0))
        return;
    // Only the arrow mode asks for the check mark; the box mode passes false and leaves the item
    // as loaded.
    if (checkExtents && menu.Item(ID_VIEW_ZOOM_EXTENTS))
        menu.CheckItem(ID_VIEW_ZOOM_EXTENTS, view->Mapping().FitToBoard());
    vx::DocFrame* frame = view->GetParentFrame();
    const int id = TrackModePopup(menu, view, point, frame);
    if (id != 0) {
        // Without a frame the command goes to the view itself.
        vx::PostCommand(frame ? static_cast<QObject*>(frame) : static_cast<QObject*>(view), uint32_t(id));
        // Choosing an item moved the mouse, so it is put back where the button was released.
        QCursor::setPos(view->viewport()->mapToGlobal(point));
    }
}

// The right release of both modes: the end of a two-button pan, or the right-button popup
// (guarded against a second one while it is open).
void RightButtonUp(CVXView* view, unsigned flags, QPoint point, bool checkExtents, bool& popupShown)
{
    // The left button is still down, so the gesture is not over and the drag state must stay.
    if (flags & MK_LBUTTON)
        return;
    view->SetDragLast(point);
    // The flag is a reference to the mode's own member, so a release that arrives while the menu
    // is open sees it set and goes straight to ResetDrag.
    if (!popupShown) {
        if (view->DragState() != 0) {
            view->EndDragPan();
        } else {
            popupShown = true;
            ShowViewPopup(view, point, checkExtents);
            popupShown = false;
        }
    }
    view->ResetDrag();
}

} // namespace

// ---- arrow mode ----

CVXViewModeArrow::CVXViewModeArrow(CVXView* view) : CVXViewMode(view) {}

CVXViewModeArrow::~CVXViewModeArrow()
{
    // The mode owns the dragged element but not the panel copy, so only the element is deleted.
    delete m_pDragElement;
}

bool CVXViewModeArrow::Activate()
{
    m_ptPressDev = m_ptCurDev = QPoint();
    m_ptRef = m_ptPress = CVXPoint{0, 0};
    m_rcDragBox = m_rcStartMark = m_rcEndMark = m_rcMarked = CVXRect(0, 0, 0, 0);
    m_bDragLine = m_bDragEnd = m_bPopupShown = false;
    m_bActive = true;
    m_pView->viewport()->setCursor(Qt::ArrowCursor);
    return true;
}

void CVXViewModeArrow::Deactivate()
{
    // Leaving the mode in the middle of a drag frees the element and takes the outline off the
    // view.
    EndDrag();
    m_bActive = false;
    m_pView->viewport()->unsetCursor();
}

void CVXViewModeArrow::EndDrag()
{
    // The pointer is cleared after the delete because the destructor, BeginElementDrag and a later
    // EndDrag all delete it again. The panel copy is only forgotten.
    delete m_pDragElement;
    m_pDragElement = nullptr;
    m_pDragPanel = nullptr;
    m_pView->SetDragOverlay({});
}

void CVXViewModeArrow::OnLButtonDown(unsigned, QPoint point)
{
    // The press is kept twice: the device point is the base for the outline's offset, the world
    // point is what gets hit-tested and later serves as the reference of the drop.
    m_ptPressDev = point;
    m_ptPress = m_pView->DeviceToWorldPoint(point);
    m_ptRef = m_ptPress;
}

// Returns 0 for no hit, 1 when the found object has bit 0x10 in its edit code and 2 otherwise;
// drags start only on 1. On a hit *ref becomes the caller's to delete. On a miss it is not
// written, so the caller has to set it to null first.
int CVXViewModeArrow::HitTestElement(CVXPoint world, CVXDrawRef** ref, bool retry)
{
    CVXJob* job = m_pView->GetJob();
    if (!job)
        return 0;
    const int p = m_pView->GetPixelWorldSize();
    const bool ballStick = VXViewInfo().drawStyle == 2;
    // In draw style 2 the pick rectangle grows by the world size of one pixel, so the reach
    // follows the zoom.
    CVXSelectionCriteria criteria(PickRect(world, ballStick ? p : 0), 1, ballStick ? 1 : 0, 0, 1, 1, 0, 1, p, 0);
    std::unique_ptr<CVXDrawRef> found;
    {
        CVXJobEditor editor(job);
        // Declared after the editor, so the counter is lowered before the editor is destroyed. The
        // block ends both before the second search makes its own.
        BusyScope busy(job);
        found.reset(editor.FindFirst(criteria, m_pView->IsBottomSideView(), 16, 2));
    }
    // The second search, with other arguments, runs only when the first found nothing and the
    // caller allows it. Drag starts do not, clicks and hovering do.
    if (!found && retry) {
        CVXJobEditor editor(job);
        BusyScope busy(job);
        found.reset(editor.FindFirst(criteria, m_pView->IsBottomSideView(), 0, 1));
    }
    if (!found)
        return 0;
    const int result = (found->GetEditCode() & 0x10) ? 1 : 2;
    // Without a ref pointer the unique_ptr deletes the object on return, and the caller gets only
    // the code.
    if (ref)
        *ref = found.release();
    return result;
}

// The panel counterpart of HitTestElement, with the same codes. The callers never delete the copy
// they get, and the pick rectangle does not grow with the draw style.
int CVXViewModeArrow::HitTestPanel(CVXPoint world, CVXStepAndRepeatInfo** copy, bool retry)
{
    CVXJob* job = m_pView->GetJob();
    if (!job)
        return 0;
    const int p = m_pView->GetPixelWorldSize();
    CVXSelectionCriteria criteria(PickRect(world, 0), 1, 0, 0, 1, 1, 0, 1, p, 0);
    CVXStepAndRepeatInfo* found = nullptr;
    {
        CVXJobEditor editor(job);
        BusyScope busy(job);
        found = editor.FindFirstSR(criteria, m_pView->IsBottomSideView(), 16, 2);
    }
    if (!found && retry) {
        CVXJobEditor editor(job);
        BusyScope busy(job);
        found = editor.FindFirstSR(criteria, m_pView->IsBottomSideView(), 0, 1);
    }
    if (!found)
        return 0;
    if (copy)
        *copy = found;
    return (found->GetEditCode() & 0x10) ? 1 : 2;
}

void CVXViewModeArrow::OnMouseMove(unsigned flags, QPoint point, bool dragStart)
{
    if (dragStart) {
        bool dragging = false;
        CVXJob* job = m_pView->GetJob();
        // Only a drag with Ctrl held can take hold of data directly; without it, or without a job,
        // the drag becomes a band.
        if ((flags & MK_CONTROL) && job) {
            if (job->GetEditMode() == 3) {
                CVXStepAndRepeatInfo* copy = nullptr;
                // The press point is tested and not the current one, because the mouse has already
                // moved by the time a drag is recognised.
                if (HitTestPanel(m_ptPress, &copy, false) == 1) {
                    m_ptCurDev = point;
                    BeginPanelDrag(false, nullptr, copy);
                    dragging = true;
                }
            } else {
                CVXDrawRef* ref = nullptr;
                // On 1 the element passes to BeginElementDrag, which keeps it. On 2 an object was
                // found too, so the other branch has to delete it.
                if (HitTestElement(m_ptPress, &ref, false) == 1) {
                    m_ptCurDev = point;
                    BeginElementDrag(false, nullptr, ref);
                    dragging = true;
                } else {
                    delete ref;
                }
            }
        }
        if (!dragging) {
            // Every other drag is a band of the box mode, which comes back here when it ends.
            m_pView->BeginRubberBand(flags, point);
            return;
        }
        DrawDragOutline();
    }
    if (m_pView->DragState() != 0 && IsDragging()) {
        // Ctrl is read on each move, so pressing or releasing it during the drag switches between
        // the copy and the move cursor.
        SetDragCursor(!(flags & MK_CONTROL));
        m_ptCurDev = point;
        DrawDragOutline();
    }
}

void CVXViewModeArrow::SetDragCursor(bool move)
{
    // Set only when it changes: the mouse moves often while dragging.
    const int id = move ? IDC_DRAG_MOVE : IDC_DRAG_COPY;
    if (m_nDragCursor == id)
        return;
    m_nDragCursor = id;
    m_pView->viewport()->setCursor(VXViewCursor(id));
}

void CVXViewModeArrow::BeginDragCommon(bool move)
{
    // The current location follows the mouse during the drag: Here is the drop point.
    SetCarryCrosshair(true);
    SetDragCursor(move);
    // A job is required here; OnMouseMove checks for one before it begins a drag.
    CVXJob* job = m_pView->GetJob();
    CVXRect marked = CVXRect::Empty();
    {
        CVXJobEditor editor(job);
        job->SetDoNotUpdateViews(1);
        editor.GetFilteredExtents(&marked, 16, nullptr, 0, 0);
        job->SetDoNotUpdateViews(0);
    }
    // Kept in the job because OnModeCommand takes the extents from there after the drop instead of
    // searching again.
    job->SetMarkedExtents(marked);
    // Cleared before the early returns below, so a drag without a usable marked outline does not
    // show one from an earlier drag.
    m_rcMarked = CVXRect(0, 0, 0, 0);
    CVXRect visible;
    if (marked.IsEmpty() || !m_pView->GetVisibleRect(&visible))
        return;
    // The outline is left out only when the marked data covers the view in both directions; data
    // that is wide but low still gets one.
    if (marked.Width() >= visible.Width() && marked.Height() >= visible.Height())
        return;
    const QPoint a = m_pView->WorldToDevicePoint(CVXPoint{marked.left, marked.top});
    const QPoint b = m_pView->WorldToDevicePoint(CVXPoint{marked.right, marked.bottom});
    const CVXRect r = NormalizedRect(a.x(), a.y(), b.x(), b.y());
    // A rectangle with a device coordinate of 32767 or more, in either direction, gets no outline.
    if (std::max({std::abs(r.left), std::abs(r.top), std::abs(r.right), std::abs(r.bottom)}) >= 32767)
        return;
    // Two pixels of margin keep this frame off the edge of the data.
    m_rcMarked = CVXRect(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2);
}

// Takes over ref and deletes it when the drag ends or another one begins. With a null ref only the
// press point is recorded, and no drag starts.
bool CVXViewModeArrow::BeginElementDrag(bool move, const CVXPoint* start, CVXDrawRef* ref)
{
    if (start)
        m_ptPress = *start;
    if (!ref)
        return true;
    BeginDragCommon(move);
    delete m_pDragElement;
    m_pDragElement = ref;
    m_pDragPanel = nullptr;
    CVXRect box = CVXRect::Empty();
    ref->GetBoundBox(&box, nullptr);
    const QPoint a = m_pView->WorldToDevicePoint(CVXPoint{box.left, box.top});
    const QPoint b = m_pView->WorldToDevicePoint(CVXPoint{box.right, box.bottom});
    m_rcDragBox = NormalizedRect(a.x(), a.y(), b.x(), b.y());
    m_bDragLine = ref->IsLine();
    // Markers a quarter of the tool's size.
    const int32_t width = std::max<int32_t>(ref->GetToolWidth(), 0);
    CVXViewSurfMgr* mgr = m_pView->GetSurfMgr();
    // A quarter of the tool width is the reach to each side of the point, so a width of 40 at one
    // pixel per unit gives 10 each way and a mark 20 pixels across. The absolute value is taken
    // because a mapped length can carry a sign.
    const int qx = mgr ? std::abs(mgr->WorldLengthToDeviceX(width / 4)) : 0;
    const int qy = mgr ? std::abs(mgr->WorldLengthToDeviceY(width / 4)) : 0;
    const auto markAt = [&](CVXPoint w) {
        const QPoint d = m_pView->WorldToDevicePoint(w);
        return CVXRect(d.x() - qx, d.y() - qy, d.x() + qx, d.y() + qy);
    };
    m_rcStartMark = m_rcEndMark = CVXRect(0, 0, 0, 0);
    m_bDragEnd = false;
    if (m_bDragLine) {
        auto* line = dynamic_cast<CVXLineRef*>(ref);
        const unsigned code = ref->GetEditCode();
        // An element that reports itself as a line but is not a CVXLineRef uses two corners of its
        // box as its ends.
        const CVXPoint s = line ? CVXPoint{line->GetXStart(), line->GetYStart()} : CVXPoint{box.left, box.top};
        const CVXPoint e = line ? CVXPoint{line->GetXEnd(), line->GetYEnd()} : CVXPoint{box.right, box.bottom};
        // Bit 0x20 gives the start a mark and bit 0x40 the end. m_bDragEnd records which end is
        // held; the outline and the drop to the nearest point both depend on it.
        if (code & 0x20) {
            m_rcStartMark = markAt(s);
            m_bDragEnd = false;
        }
        if (code & 0x40) {
            m_rcEndMark = markAt(e);
            m_bDragEnd = true;
        }
        if ((code & 0x60) == 0x60) {
            const auto dist = [&](CVXPoint q) {
                return int64_t(std::hypot(double(q.x) - m_ptPress.x, double(q.y) - m_ptPress.y));
            };
            // With both bits set, the end nearer to the press is held. For a line from (0, 0) to
            // (100, 0) pressed at (80, 0), the distances are 20 to the end and 80 to the start, so
            // it is the end. A tie goes to the start.
            m_bDragEnd = dist(e) < dist(s);
        }
    } else {
        const CVXPoint c = box.CenterPoint();
        // Anything but a line has one mark, at the centre of its box.
        m_rcStartMark = markAt(c);
    }
    return true;
}

// Works like BeginElementDrag for a panel copy, but does not own it. An element left from an
// earlier drag is deleted, so at most one of the two pointers is set.
bool CVXViewModeArrow::BeginPanelDrag(bool move, const CVXPoint* start, CVXStepAndRepeatInfo* copy)
{
    if (start)
        m_ptPress = *start;
    if (!copy)
        return true;
    BeginDragCommon(move);
    delete m_pDragElement;
    m_pDragElement = nullptr;
    m_pDragPanel = copy;
    const CVXRect e = copy->GetExtents();
    const QPoint a = m_pView->WorldToDevicePoint(CVXPoint{e.left, e.top});
    const QPoint b = m_pView->WorldToDevicePoint(CVXPoint{e.right, e.bottom});
    m_rcDragBox = NormalizedRect(a.x(), a.y(), b.x(), b.y());
    m_bDragLine = m_bDragEnd = false;
    const int cx = int((int64_t(m_rcDragBox.left) + m_rcDragBox.right) / 2);
    const int cy = int((int64_t(m_rcDragBox.top) + m_rcDragBox.bottom) / 2);
    // A quarter of the size to each side makes the mark half as large as the box: 400 pixels wide
    // gives a mark of 200.
    const int hw = int(m_rcDragBox.Width() / 4), hh = int(m_rcDragBox.Height() / 4);
    m_rcStartMark = CVXRect(cx - hw, cy - hh, cx + hw, cy + hh);
    m_rcEndMark = CVXRect(0, 0, 0, 0);
    return true;
}

void CVXViewModeArrow::OutlineSegments(std::vector<QLine>* out) const
{
    // The rectangles stay as they were at the start of the drag and are shifted by the whole way
    // from the press, so no rounding adds up. A press at (100, 100) with the mouse now at (130,
    // 90) shifts them by (30, -10).
    const int32_t dx = m_ptCurDev.x() - m_ptPressDev.x(), dy = m_ptCurDev.y() - m_ptPressDev.y();
    const auto moved = [&](const CVXRect& r) {
        return CVXRect(AddSat(r.left, dx), AddSat(r.top, dy), AddSat(r.right, dx), AddSat(r.bottom, dy));
    };
    const auto box = [&](const CVXRect& r) {
        out->emplace_back(r.left, r.top, r.right, r.top);
        out->emplace_back(r.right, r.top, r.right, r.bottom);
        out->emplace_back(r.right, r.bottom, r.left, r.bottom);
        out->emplace_back(r.left, r.bottom, r.left, r.top);
    };
    const auto upright = [&](const CVXRect& r) {
        const int cx = int((int64_t(r.left) + r.right) / 2), cy = int((int64_t(r.top) + r.bottom) / 2);
        out->emplace_back(r.left, cy, r.right, cy);
        out->emplace_back(cx, r.top, cx, r.bottom);
    };
    const auto diagonal = [&](const CVXRect& r) {
        out->emplace_back(r.left, r.top, r.right, r.bottom);
        out->emplace_back(r.right, r.top, r.left, r.bottom);
    };
    if (!VXIsEmptyDevice(m_rcDragBox))
        box(moved(m_rcDragBox));
    if (!VXIsEmptyDevice(m_rcMarked))
        box(moved(m_rcMarked));
    // The held end gets an upright cross and the other end a diagonal one. With m_bDragEnd false,
    // as for panels and elements other than lines, the start mark is upright.
    if (!VXIsEmptyDevice(m_rcStartMark))
        m_bDragEnd ? diagonal(moved(m_rcStartMark)) : upright(moved(m_rcStartMark));
    if (!VXIsEmptyDevice(m_rcEndMark))
        m_bDragEnd ? upright(moved(m_rcEndMark)) : diagonal(moved(m_rcEndMark));
}

void CVXViewModeArrow::DrawDragOutline()
{
    // The overlay is state the paint draws in exclusive-or; it replaces the outline shown.
    std::vector<QLine> lines;
    // Without a drag the list stays empty, which clears the overlay.
    if (IsDragging())
        OutlineSegments(&lines);
    m_pView->SetDragOverlay(std::move(lines));
}

void CVXViewModeArrow::OnLButtonUp(unsigned flags, QPoint point)
{
    // The right button is still down, so this release does not finish the gesture.
    if (flags & MK_RBUTTON)
        return;
    CVXJob* job = m_pView->GetJob();
    // No drag took place, so this is a click. It is hit-tested where the button went down.
    if (m_pView->DragState() == 0) {
        if (LeftClickSelect() && job) {
            // Any object counts, marked or not: a click on an unmarked one marks it.
            const int hit = job->GetEditMode() == 3 ? HitTestPanel(m_ptPress, nullptr, true)
                                                    : HitTestElement(m_ptPress, nullptr, true);
            CVXRect changed = CVXRect::Empty();
            int n = 0;
            // With Ctrl the selection is called whatever the hit test said; a plain click needs a
            // hit.
            if (flags & MK_CONTROL)
                n = m_pView->SelectOnlyAtCursor(true, false, &changed);
            else if (hit != 0)
                n = m_pView->SelectAtCursor(0, false, &changed);
            // The views are told only when the number of changed marks is not zero.
            if (n != 0)
                m_pView->MarksChanged(changed);
        }
        m_pView->ResetDrag();
        return;
    }
    // The drop: the Copy or the Move popup says where the marked data goes.
    const bool copy = flags & MK_CONTROL;
    vx::PopupMenu menu;
    bool loaded = menu.Load(copy ? IDR_COPY_POPUP : IDR_MOVE_POPUP, 0);
    // The move popup stands in when the copy popup cannot be loaded.
    if (!loaded && copy)
        loaded = menu.Load(IDR_MOVE_POPUP, 0);
    if (!loaded)
        return;
    m_pView->SetDragLast(point);
    if (m_nDragCursor != 0) {
        m_pView->viewport()->setCursor(Qt::ArrowCursor);
        // Zero makes the next SetDragCursor set its cursor again, even if it is the same one.
        m_nDragCursor = 0;
    }
    const uint32_t cancel = copy ? ID_COPY_CANCEL : ID_MOVE_CANCEL;
    int id = menu.ItemCount() == 0 ? int(cancel) : TrackModePopup(menu, m_pView, point, m_pView);
    // An empty or dismissed menu becomes the cancel command, so OnModeCommand still runs and ends
    // the drag.
    if (id == 0)
        id = int(cancel);
    vx::PostCommand(m_pView, uint32_t(id));
    // Only the outline and the view's drag state are cleared. EndDrag must wait, because the
    // posted command still needs the element, the panel and the press point in OnModeCommand.
    m_pView->SetDragOverlay({});
    m_pView->ResetDrag();
}

void CVXViewModeArrow::OnRButtonUp(unsigned flags, QPoint point)
{
    RightButtonUp(m_pView, flags, point, true, m_bPopupShown);
}

bool CVXViewModeArrow::OnMouseHover(QPoint point)
{
    CVXJob* job = m_pView->GetJob();
    if (!job)
        return true;
    const CVXPoint location = job->GetCurrentLocation();
    const bool panel = job->GetEditMode() == 3;
    const CVXPoint w = m_pView->DeviceToWorldPoint(point);
    CVXDrawRef* ref = nullptr;
    CVXStepAndRepeatInfo* copy = nullptr;
    // The first test is at the mouse and picks the cursor. Unless the crosshair follows the mouse,
    // a second one at the job's current location decides the text.
    int hit = panel ? HitTestPanel(w, &copy, true) : HitTestElement(w, &ref, true);
    if (hit == 1)
        m_pView->viewport()->setCursor(Qt::SizeAllCursor);
    if (!g_bCarryCrosshair) {
        // The element of the first test has to go before the second test writes to the same
        // pointer; a panel copy is only dropped.
        delete ref;
        ref = nullptr;
        copy = nullptr;
        hit = panel ? HitTestPanel(location, &copy, true) : HitTestElement(location, &ref, true);
    }
    QString text;
    if (ref)
        text = ref->GetStrProperties();
    else if (copy)
        text = copy->GetDescription();
    else
        text = LoadStr(IDS_READY);
    SetMessagePaneText(text);
    // Deleted only now, since the text was read from it. For a panel or a miss this deletes null,
    // which does nothing.
    delete ref;
    return true;
}

bool CVXViewModeArrow::OnModeCommand(uint32_t id)
{
    // The range tests rely on the copy ids, and likewise the move ids, being numbered without a
    // gap. Rotate exists only for copies.
    const bool copyKind = id >= ID_COPY_TO_HERE && id <= ID_COPY_TO_ROTATE;
    const bool moveKind = id >= ID_MOVE_TO_HERE && id <= ID_MOVE_TO_COORDINATE;
    const bool cancel = id == ID_MOVE_CANCEL || id == ID_COPY_CANCEL;
    // Other ids are left to someone else, and so are these while the left button is down.
    if (m_pView->LeftButtonDown() || (!copyKind && !moveKind && !cancel))
        return false;
    CVXJob* job = m_pView->GetJob();
    if (!job) {
        EndDrag();
        return true;
    }
    int result = -1;
    bool redraw = false;
    // A move changes only the world area of the marked data before and after it.
    CVXRect marked = CVXRect::Empty();
    CVXRect changed = CVXRect::Empty();
    {
        CVXJobEditor editor(job, int(id));
        job->SetDoNotUpdateViews(1);
        if (!IsDragging()) {
            // Without a drag the command applies to the marked data as it stands, and the centre
            // of its extents becomes the reference point. In a drag the press point is the
            // reference.
            editor.GetFilteredExtents(&marked, 16, nullptr, 0, 0);
            m_ptRef = marked.CenterPoint();
        } else {
            // Taken when the drag began.
            marked = job->GetMarkedExtents();
            m_ptRef = m_ptPress;
        }
        // Stays empty for the cancel commands and for rotate, so the shared copy or move step
        // below is skipped for them.
        std::optional<CVXPoint> dest;
        const CVXPoint here = job->GetCurrentLocation();
        // The jump works on the job's jump point, so the cases set the point it starts from before
        // the call and read the result from there afterwards.
        const auto jumpWith = [&](int kind) {
            CVXJobEditor second(job, int(id));
            job->SetDoNotUpdateViews(1);
            const int r = second.jump_cursor(kind, int(id));
            job->SetDoNotUpdateViews(0);
            return r;
        };
        switch (id) {
        case ID_COPY_TO_HERE:
        case ID_MOVE_TO_HERE:
            dest = here;
            result = 1;
            break;
        case ID_COPY_TO_NEAREST:
        case ID_MOVE_TO_NEAREST: {
            // The point that should land on the nearest target: the held end of a line, the centre
            // of another element's box or the centre of the panel. It is empty without a drag, and
            // then the search starts at the current location.
            std::optional<CVXPoint> grab;
            if (auto* line = dynamic_cast<CVXLineRef*>(m_pDragElement))
                grab = m_bDragEnd ? CVXPoint{line->GetXEnd(), line->GetYEnd()}
                                  : CVXPoint{line->GetXStart(), line->GetYStart()};
            else if (m_pDragElement) {
                CVXRect box = CVXRect::Empty();
                m_pDragElement->GetBoundBox(&box, nullptr);
                grab = box.CenterPoint();
            } else if (m_pDragPanel)
                grab = m_pDragPanel->GetExtents().CenterPoint();
            const auto add = [](CVXPoint a, int64_t dx, int64_t dy) {
                return CVXPoint{SaturateToInt(a.x + dx), SaturateToInt(a.y + dy)};
            };
            // The grab point is first shifted by the drag, so the search starts where it was
            // dropped. In x, with the press at 10, the grab point at 12 and the drop at 50, it
            // starts at 12 + 40 = 52.
            job->SetJumpPoint(grab ? add(*grab, int64_t(here.x) - m_ptRef.x, int64_t(here.y) - m_ptRef.y) : here);
            {
                CVXJobEditor second(job, int(id));
                job->SetDoNotUpdateViews(1);
                second.JumpNearest();
                job->SetDoNotUpdateViews(0);
            }
            const CVXPoint j = job->GetJumpPoint();
            // Corrected so that the grab point and not the press point reaches the target. In the
            // same example a target at 55 gives 55 + 10 - 12 = 53, a shift of 43, which takes 12
            // to 55.
            dest = grab ? add(j, int64_t(m_ptRef.x) - grab->x, int64_t(m_ptRef.y) - grab->y) : j;
            result = 1;
            break;
        }
        case ID_COPY_TO_GRID:
        case ID_MOVE_TO_GRID:
            dest = CVXPoint{job->GridValRounder(here.x, 0, 0), job->GridValRounder(here.y, 1, 0)};
            result = 1;
            break;
        case ID_COPY_TO_OFFSET:
        case ID_MOVE_TO_OFFSET:
            // Read before the jump changes it, so the shift equals the way the jump point travels.
            m_ptRef = job->GetJumpPoint();
            result = jumpWith(1);
            dest = job->GetJumpPoint();
            break;
        case ID_COPY_TO_ANGLE:
        case ID_MOVE_TO_ANGLE:
            job->SetJumpPoint(m_ptRef);
            // The angle is measured from the reference point, which is also where the jump starts.
            job->SetAngleBasePoint(m_ptRef);
            result = jumpWith(3);
            dest = job->GetJumpPoint();
            break;
        case ID_COPY_TO_COORDINATE:
        case ID_MOVE_TO_COORDINATE:
            job->SetJumpPoint(m_ptRef);
            result = jumpWith(0);
            dest = job->GetJumpPoint();
            break;
        case ID_COPY_TO_ROTATE:
            // This call does the whole copy and returns its own result; no destination is set.
            result = editor.CopyToRotate(int(id));
            break;
        default:
            result = -1;
            break;
        }
        // A jump that did not return 1 leaves the data where it is.
        if (dest && result == 1) {
            const int64_t dx = int64_t(dest->x) - m_ptRef.x, dy = int64_t(dest->y) - m_ptRef.y;
            if (copyKind) {
                editor.CopyMarkedToBuffer(nullptr);
                // The reference point is set between filling the buffer and inserting it, so the
                // insertion at dest is taken relative to it.
                job->SetPasteRefPoint(m_ptRef);
                job->SetClipFlag(false);
                result = editor.InsertBuffer(dest->x, dest->y, 1, nullptr, int(id));
            } else {
                editor.GetStatusLine().SetText(VXDocumentShell().GetCommandName(int(id)));
                job->SetLastMoveOffset(CVXPoint{SaturateToInt(dx), SaturateToInt(dy)});
                result = editor.shift_marked(SaturateToInt(dx), SaturateToInt(dy), 1);
                if (!marked.IsEmpty()) {
                    CVXRect moved = marked;
                    moved.OffsetSaturated(SaturateToInt(dx), SaturateToInt(dy));
                    // The area covers the data before and after the move: x from 0 to 10 moved by
                    // 100 gives 0 to 110. A copy leaves it empty, and the redraw below then goes
                    // out without an area.
                    changed = marked;
                    changed.Include(moved);
                }
            }
        }
        job->LowerBusy();
        redraw = result == 1;
    }
    // Comes after the switch, which still reads the dragged element and panel.
    EndDrag();
    if (redraw) {
        // The cached board picture shows the old data, so it is dropped before any view redraws.
        if (m_pView->BoardCache())
            m_pView->BoardCache()->Invalidate();
        const CVXViewInfo& info = VXViewInfo();
        // A move redraws only the area it changed (each view draws the whole picture again when
        // the board's extents changed).
        const VXHintObject area = changed.IsEmpty() ? VXHintObject{} : VXHintObject{changed};
        // With automatic drawing all views of the document update. Otherwise only this one does,
        // and only when negativeMode is 0.
        if (info.autoDraw) {
            if (vx::Document* doc = m_pView->GetDocument())
                doc->UpdateAllViews(nullptr, VIEWHINT_REDRAW, area);
        } else if (info.negativeMode == 0) {
            m_pView->OnUpdate(nullptr, VIEWHINT_REDRAW, area);
        }
    }
    return true;
}

// ---- box mode ----

CVXViewModeBox::CVXViewModeBox(CVXView* view) : CVXViewMode(view) {}

CVXViewModeBox::~CVXViewModeBox() = default;

bool CVXViewModeBox::Activate()
{
    m_bActive = true;
    m_bBoxPending = m_bBandShown = m_bPopupShown = false;
    m_rcBand = CVXRect(0, 0, 0, 0);
    // 1 means there is no mode to go back to, and Return then does nothing.
    m_nReturnMode = 1;
    m_pView->viewport()->setCursor(Qt::CrossCursor);
    return true;
}

void CVXViewModeBox::Deactivate()
{
    m_bActive = false;
    // The band must come off the view here, because nothing else removes it once the mode is left.
    if (m_bBandShown)
        m_pView->SetBandOverlay(m_rcBand, false);
    m_bBandShown = false;
    m_pView->viewport()->unsetCursor();
}

void CVXViewModeBox::Return()
{
    if (m_nReturnMode != 1)
        SwitchMode(m_nReturnMode);
}

// To be called after Activate, which would set the return mode back to 1.
void CVXViewModeBox::BeginFromMode(unsigned flags, QPoint point, int returnMode)
{
    OnMouseMove(flags, point, true);
    m_nReturnMode = returnMode;
}

void CVXViewModeBox::OnMouseMove(unsigned flags, QPoint point, bool dragStart)
{
    if (dragStart && (flags & MK_LBUTTON)) {
        // In drag state 3 the view is panning, so no band is started.
        if (m_pView->DragState() == 3) {
            m_pView->ShowPanCursor();
            return;
        }
        // The band begins where the button went down and not where the drag was recognised. Right
        // and bottom follow the mouse and may lie left of or above that corner until OnLButtonUp
        // sorts them.
        const QPoint a = m_pView->DragStart();
        m_rcBand = CVXRect(a.x(), a.y(), point.x(), point.y());
        m_bBandShown = true;
        m_pView->SetBandOverlay(m_rcBand, true);
        return;
    }
    if (m_bBandShown) {
        m_rcBand.right = point.x();
        m_rcBand.bottom = point.y();
        m_pView->SetBandOverlay(m_rcBand, true);
    }
}

CVXRect CVXViewModeBox::BandWorldRect() const
{
    const CVXPoint a = m_pView->DeviceToWorldPoint(QPoint(m_rcBand.left, m_rcBand.top));
    const CVXPoint b = m_pView->DeviceToWorldPoint(QPoint(m_rcBand.right, m_rcBand.bottom));
    // The flip of y exchanges top and bottom even for a sorted band, so the corners are sorted
    // again.
    return NormalizedRect(a.x, a.y, b.x, b.y);
}

void CVXViewModeBox::OnLButtonUp(unsigned flags, QPoint point)
{
    if (flags & MK_RBUTTON)
        return;
    if (m_pView->DragState() == 0) {
        // The popup of an earlier band was dismissed. A click inside that band zooms in and one
        // outside gives it up. Right and bottom are exclusive: with a band from 10 to 50, a click
        // at 50 is outside.
        if (m_bBoxPending) {
            m_bBoxPending = false;
            if (point.x() >= m_rcBand.left && point.x() < m_rcBand.right && point.y() >= m_rcBand.top &&
                point.y() < m_rcBand.bottom)
                OnModeCommand(ID_BOX_ZOOM_IN);
            else
                Return();
        }
        return;
    }
    m_bBoxPending = false;
    m_pView->SetDragLast(point);
    m_pView->EndDragPan();
    // The drag showed no band, so there is nothing to offer a popup for.
    if (!m_bBandShown) {
        m_pView->ResetDrag();
        return;
    }
    m_bBandShown = false;
    m_rcBand = NormalizedRect(m_rcBand.left, m_rcBand.top, m_rcBand.right, m_rcBand.bottom);
    // One side of zero length is enough: a band of 40 by 0 pixels counts as a click too.
    if (m_rcBand.left == m_rcBand.right || m_rcBand.top == m_rcBand.bottom) {
        // A line is no band: the gesture was a click for the mode it came from.
        m_pView->SetBandOverlay(m_rcBand, false);
        m_pView->ResetDrag();
        if (m_nReturnMode != 1) {
            // The mode has to change before the click is replayed, since the view's current mode
            // receives it. The press comes first because it records the point that the release
            // tests. Flags of 0 make it a plain click without Ctrl.
            Return();
            if (CVXViewMode* mode = m_pView->GetMode(); mode && mode != this) {
                mode->OnLButtonDown(0, point);
                mode->OnLButtonUp(0, point);
            }
        }
        return;
    }
    vx::PopupMenu menu;
    if (!menu.Load(IDR_BOX_POPUP, 0)) {
        m_bBandShown = true;
        return;
    }
    if (menu.Item(ID_BOX_ZOOM_IN))
        menu.SetDefaultItem(ID_BOX_ZOOM_IN);
    if (g_nInteractionMode == 2) {
        // In interaction mode 2 the band can only zoom; marking, converting and clipping are
        // greyed out.
        for (uint32_t id : {ID_BOX_SELECT_TOUCHING, ID_BOX_SELECT_INSIDE, ID_BOX_UNSELECT_TOUCHING,
                            ID_BOX_UNSELECT_INSIDE, ID_BOX_CONVERT_AREA, ID_BOX_CLIP})
            menu.EnableItem(id, false);
    } else if (m_pView->CtrlAtButtonUp() == 0) {
        // The plus sign tells the user that the new marks join the existing ones. SelectInBox
        // keeps those under the same condition, so the two tests must stay alike.
        for (uint32_t id : {ID_BOX_SELECT_INSIDE, ID_BOX_SELECT_TOUCHING}) {
            if (QAction* a = menu.Item(id))
                menu.SetItemText(id, a->text() + QStringLiteral(" (+)"));
        }
    }
    const CVXRect world = BandWorldRect();
    if (CVXJob* job = m_pView->GetJob())
        job->SetLastUserDragRect(world);
    const int id = TrackModePopup(menu, m_pView, point, m_pView);
    if (id == 0) {
        // Dismissed without a choice: m_rcBand is kept for the next click, although the band is
        // taken off the view below.
        m_bBoxPending = true;
    } else if (id == int(ID_POPUP_CANCEL) || id == vx::IDCANCEL) {
        Return();
    } else {
        if (id == int(ID_BOX_CLIP)) {
            if (CVXJob* job = m_pView->GetJob()) {
                // The clip rectangle goes into the job before the command is posted, so it is in
                // place when the command runs.
                job->SetClipRect(world);
                job->SetClipFlag(true);
            }
        }
        QCursor::setPos(m_pView->viewport()->mapToGlobal(point));
        // The mode stays active here, because OnModeCommand still needs m_rcBand and calls Return
        // itself.
        vx::PostCommand(m_pView, uint32_t(id));
    }
    m_pView->SetBandOverlay(m_rcBand, false);
    m_pView->ResetDrag();
}

void CVXViewModeBox::OnRButtonUp(unsigned flags, QPoint point)
{
    RightButtonUp(m_pView, flags, point, false, m_bPopupShown);
}

bool CVXViewModeBox::OnModeCommand(uint32_t id)
{
    bool handled = true;
    switch (id) {
    case ID_BOX_ZOOM_IN:
        m_pView->ZoomToDeviceRect(m_rcBand);
        break;
    case ID_BOX_ZOOM_WINDOW:
        m_pView->OpenViewOnDeviceRect(m_rcBand);
        break;
    case ID_BOX_SELECT_INSIDE:
        SelectInBox(true, false);
        break;
    case ID_BOX_SELECT_TOUCHING:
        SelectInBox(true, true);
        break;
    case ID_BOX_UNSELECT_INSIDE:
        SelectInBox(false, false);
        break;
    case ID_BOX_UNSELECT_TOUCHING:
        SelectInBox(false, true);
        break;
    default:
        handled = false;
        break;
    }
    // Runs for ids not handled here as well, so any command that reaches this mode ends it when
    // there is a mode to go back to.
    Return();
    return handled;
}

void CVXViewModeBox::SelectInBox(bool mark, bool touching)
{
    CVXJob* job = m_pView->GetJob();
    if (!job)
        return;
    const CVXRect world = BandWorldRect();
    const int ballStick = VXViewInfo().drawStyle == 2 ? 1 : 0;
    // The second argument separates the two kinds: 1 takes what the band touches, 0 only what lies
    // inside.
    CVXSelectionCriteria criteria(world, touching ? 1 : 0, ballStick, 0, 0, 0, 1, 0, 0, 0);
    CVXRect changed = CVXRect::Empty();
    CVXRect marked = CVXRect::Empty();
    int cleared = 0;
    int n = 0;
    {
        CVXJobEditor editor(job);
        job->SetDoNotUpdateViews(1);
        if (mark) {
            if (job->GetMarkedCount1() + job->GetMarkedCount2() != 0) {
                // Ctrl up at the release keeps the old marks, so their extents are the starting
                // value. With Ctrl the old marks are cleared first and counted.
                if (m_pView->CtrlAtButtonUp() == 0)
                    marked = job->GetMarkedExtents();
                else
                    cleared = editor.SetMarked(0, nullptr, 1, &changed);
            }
            // The whole band is added before the search, so the stored extents may be larger than
            // the marked data.
            marked.Include(world);
        }
        job->SetMarkedExtents(marked);
        n = editor.SetMarked(mark ? 1 : 0, criteria);
        // The warning is for a band that marked nothing, outside edit mode 3.
        if (n == 0 && mark && job->GetEditMode() != 3)
            editor.WarnIfMarkingRectIsOnStepAndRepeatCopy(world);
        job->LowerBusy();
    }
    // Cleared marks count too: if 5 were cleared and none set, the views still have to redraw the
    // area the 5 covered.
    if (n + cleared > 0) {
        changed.Include(criteria.GetChangedExtents());
        m_pView->MarksChanged(changed);
    }
}
