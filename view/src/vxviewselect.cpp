// Marking at the mouse, the whole-job marking commands, Undo, and the jumps of the current
// location. The editing library finds and marks; the view redraws the area that changed.

#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "render/vxviewcache.h"
#include "render/vxviewsurfmgr.h"
#include "vx/message.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxje/vxjobeditor.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

CVXPoint CVXView::DeviceToWorldPoint(QPoint device) const
{
    const QPointF w = m_mapping.DeviceToWorld(QPointF(device));
    double x = w.x();
    // The bottom side is shown mirrored, so x is reflected about the middle of the visible
    // rectangle: with edges 100 and 500, 150 becomes 450. The sum is taken in double because two
    // large int edges could overflow.
    if (m_bBottomSide) {
        const CVXRect v = m_mapping.VisibleRect();
        x = double(v.left) + double(v.right) - x;
    }
    return CVXPoint{RoundToInt(x), RoundToInt(w.y())};
}

QPoint CVXView::WorldToDevicePoint(CVXPoint world) const
{
    const QPointF d = ShownDevicePoint(world);
    // Clamped before the cast, as converting a double outside the int range is undefined.
    const auto clampInt = [](double v) { return int(std::clamp(std::round(v), -1e9, 1e9)); };
    return QPoint(clampInt(d.x()), clampInt(d.y()));
}

int CVXView::GetPixelWorldSize() const
{
    const CVXRect v = m_mapping.VisibleRect();
    const int w = std::max(1, viewport()->width());
    // World units per pixel, rounded up and at least 1: a width of 1000 over 300 pixels gives 1299
    // / 300 = 4. The floor of 1 on w prevents a division by zero.
    return int(std::max<int64_t>(1, (v.Width() + w - 1) / w));
}

// ---- marking ----

int CVXView::SelectAtCursor(int action, bool multiple, CVXRect* changed)
{
    // For a single pick, action 0 toggles, 1 marks and any other value unmarks. The result is the
    // number of items changed; when it is 0, *changed is left as the caller set it.
    CVXJob* job = GetJob();
    if (!job)
        return 0;
    CVXJobEditor editor(job);
    const CVXPoint w = DeviceToWorldPoint(m_ptMouse);
    const int p = GetPixelWorldSize();
    const bool panel = job->GetEditMode() == 3;
    // One world unit to each side of the mouse, computed in 64 bits and saturated so that a point
    // at the int limit cannot wrap round.
    CVXRect pick(SaturateToInt(int64_t(w.x) - 1), SaturateToInt(int64_t(w.y) - 1), SaturateToInt(int64_t(w.x) + 1),
                 SaturateToInt(int64_t(w.y) + 1));
    int ballStick = 0;
    if (!panel && VXViewInfo().drawStyle == 2) {
        // Widens the pick by a pixel's world size on each side: with p = 4 it reaches 5 units from
        // the mouse instead of 1.
        pick.InflateRect(p, p);
        ballStick = 1;
    }
    CVXSelectionCriteria criteria(pick, 1, ballStick, 0, multiple ? 0 : 1, 1, changed ? 1 : 0, 1, p, 0);
    int count = 0;
    if (multiple) {
        // Here only action 2 unmarks; 0 marks like 1, without toggling.
        count = editor.SetMarked(action == 2 ? 0 : 1, criteria);
        if (count != 0 && changed)
            *changed = criteria.GetChangedExtents();
    } else if (panel) {
        if (CVXStepAndRepeatInfo* copy = editor.FindFirstSR(criteria, IsBottomSideView(), 0, 2)) {
            const unsigned code = copy->GetEditCode();
            const bool marked = code & 0x10;
            const bool mark = action == 0 ? !marked : action == 1;
            // A copy already in the wanted state is left alone and count stays 0, so callers skip
            // the redraw.
            if (mark != marked) {
                copy->SetEditCode(mark ? code | 0x10 : code & ~0x10u);
                // The bar's count of marked copies, and Unselect All, follow the pick.
                job->AdjustMarkedCount(2, mark ? 1 : -1);
                count = 1;
                if (changed)
                    *changed = copy->GetExtents();
            }
        }
    } else {
        // The reference found belongs to this branch and is freed with it, unlike the copy in the
        // panel branch, which is only borrowed.
        std::unique_ptr<CVXDrawRef> ref(editor.FindFirst(criteria, IsBottomSideView(), 0, 2));
        if (ref) {
            const unsigned code = ref->GetEditCode();
            const bool marked = code & 0x10;
            const bool mark = action == 0 ? !marked : action == 1;
            if (mark != marked) {
                // The three bits of 0x70 are set and cleared together although only 0x10 is
                // tested: 0x05 becomes 0x75 and goes back to 0x05.
                ref->SetEditCode(mark ? code | 0x70 : code & ~0x70u);
                count = 1;
                if (changed) {
                    // A line in draw style 2 reports the second box as its changed area;
                    // everything else reports the first.
                    CVXRect box = CVXRect::Empty(), second = CVXRect::Empty();
                    ref->GetBoundBox(&box, &second);
                    *changed = ref->IsLine() && VXViewInfo().drawStyle == 2 ? second : box;
                }
            }
        }
    }
    if (count > 0)
        VXDocumentShell().UpdateCoordinateText(job);
    return count;
}

int CVXView::SelectOnlyAtCursor(bool select, bool multiple, CVXRect* changed)
{
    // With select, existing marks are cleared before the pick, so the toggle marks even an item
    // that was marked before. Without it nothing is cleared and the pick only unmarks.
    CVXJob* job = GetJob();
    if (!job)
        return 0;
    CVXRect cleared = CVXRect::Empty();
    int first = 0;
    if (select) {
        // The block ends this editor before SelectAtCursor builds its own on the same job.
        CVXJobEditor editor(job);
        first = editor.SetMarked(0, nullptr, 0, changed ? &cleared : nullptr);
    }
    CVXRect own = CVXRect::Empty();
    const int second = SelectAtCursor(select ? 0 : 2, multiple, changed ? &own : nullptr);
    if (changed) {
        *changed = cleared;
        // The pick's area joins only when something changed, since own is still empty otherwise.
        if (second > 0)
            changed->Include(own);
    }
    // Both steps count, so an item unmarked and marked again counts twice: three cleared and one
    // picked gives 4.
    return first + second;
}

void CVXView::MarksChanged(const CVXRect& changed)
{
    // No stored picture may show the old marks again.
    if (m_pBoardCache)
        m_pBoardCache->Invalidate();
    // Comes after the cache is invalidated, because a redraw started earlier could still take the
    // old picture.
    if (vx::Document* doc = GetDocument())
        doc->UpdateAllViews(nullptr, VIEWHINT_REDRAW, changed);
}

void CVXView::OnSelectHere()
{
    CVXRect changed = CVXRect::Empty();
    if (SelectAtCursor(0, false, &changed))
        MarksChanged(changed);
}

void CVXView::OnUnselectHere()
{
    CVXRect changed = CVXRect::Empty();
    if (SelectAtCursor(2, false, &changed))
        MarksChanged(changed);
}

void CVXView::OnSelectAllAtCursor()
{
    CVXRect changed = CVXRect::Empty();
    // Despite action 0 this marks everything under the mouse and toggles nothing, because multiple
    // is set.
    if (SelectAtCursor(0, true, &changed))
        MarksChanged(changed);
}

void CVXView::OnSelectMultiple()
{
    CVXJob* job = GetJob();
    if (!job)
        return;
    {
        CVXJobEditor editor(job);
        // Old marks go first and report their own area, so the display is right even when the
        // marking below finds nothing. With panelize on, the clearing runs whatever the counts
        // say.
        if (VXViewInfo().panelize || job->GetMarkedCount1() + job->GetMarkedCount2() > 0) {
            CVXRect changed = CVXRect::Empty();
            if (editor.SetMarked(0, nullptr, 1, &changed))
                MarksChanged(changed);
        }
    }
    CVXRect changed = CVXRect::Empty();
    if (SelectAtCursor(1, true, &changed))
        MarksChanged(changed);
}

void CVXView::OnSelectAll()
{
    CVXJob* job = GetJob();
    if (!job)
        return;
    CVXRect changed = CVXRect::Empty();
    int n = 0;
    {
        CVXJobEditor editor(job);
        n = editor.SetMarked(1, nullptr, 1, &changed);
    }
    if (n > 0)
        MarksChanged(changed);
}

void CVXView::OnUnselectAll()
{
    CVXJob* job = GetJob();
    if (!job)
        return;
    const bool any = job->GetEditMode() == 3 ? job->GetMarkedCount1() > 0
                                             : job->GetMarkedCount1() + job->GetMarkedCount2() > 0;
    if (!any)
        return;
    CVXRect changed = CVXRect::Empty();
    {
        CVXJobEditor editor(job);
        editor.SetMarked(0, nullptr, 1, &changed);
    }
    // Needs no test of SetMarked's result, as the count check has already returned when nothing
    // was marked.
    MarksChanged(changed);
}

void CVXView::OnEditUndo()
{
    CVXJob* job = GetJob();
    // An undo word of 0 means there is nothing to take back.
    if (!job || job->GetUndoWord() == 0)
        return;
    job->UndoLastEdit();
    if (m_pBoardCache)
        m_pBoardCache->Invalidate();
    const CVXViewInfo& info = VXViewInfo();
    // With auto draw every window of the job shows the undone state, not only this one.
    if (info.autoDraw) {
        if (vx::Document* doc = GetDocument())
            doc->UpdateAllViews(nullptr, VIEWHINT_REDRAW);
    } else if (info.negativeMode == 0) {
        // Without auto draw only this view is updated, and only outside negative mode. The cache
        // was dropped in either case, so a later draw cannot show the state before the undo.
        OnUpdate(nullptr, VIEWHINT_REDRAW, {});
    }
}

// ---- jumps ----

void CVXView::JumpTail()
{
    // Shared end of the jumps: callers must have stored the target with SetJumpPoint, because the
    // new location is read from there. The location is set through the document if it is a
    // CLumoraDoc, otherwise directly on the job, and before the view moves to it.
    CVXJob* job = GetJob();
    if (!job)
        return;
    SetCarryCrosshair(false);
    if (auto* doc = dynamic_cast<CLumoraDoc*>(GetDocument()))
        doc->SetCurrentLocation(job->GetJumpPoint());
    else
        job->SetCurrentLocation(job->GetJumpPoint());
    vx::PostCommand(this, ID_AFTER_JUMP);
    GoToCurrentLocation(true);
}

void CVXView::JumpToPoint(CVXPoint p)
{
    CVXJob* job = GetJob();
    if (!job)
        return;
    // Snaps each axis separately (0 for x, 1 for y), before the point is stored for JumpTail.
    if (job->GetCursorToGrid())
        p = CVXPoint{job->GridValRounder(p.x, 0, 0), job->GridValRounder(p.y, 1, 0)};
    job->SetJumpPoint(p);
    JumpTail();
}

void CVXView::OnJumpHere()
{
    CVXJob* job = GetJob();
    if (!job)
        return;
    const CVXPoint w = DeviceToWorldPoint(m_ptMouse);
    // Rounds to the grid whatever GetCursorToGrid says. Unlike the other jumps it neither stores a
    // jump point nor scrolls the view, as the target is already under the mouse.
    const CVXPoint p{job->GridValRounder(w.x, 0, 0), job->GridValRounder(w.y, 1, 0)};
    if (auto* doc = dynamic_cast<CLumoraDoc*>(GetDocument()))
        doc->SetCurrentLocation(p);
}

void CVXView::OnJumpNearest()
{
    CVXJob* job = GetJob();
    if (!job)
        return;
    // Starting from the current location means that JumpTail stays in place if the editor does not
    // move the jump point.
    job->SetJumpPoint(job->GetCurrentLocation());
    {
        CVXJobEditor editor(job, int(ID_JUMP_NEAREST));
        editor.JumpNearest();
    }
    JumpTail();
}

void CVXView::OnJumpGrid()
{
    // Jumping to where the location already is snaps it to the grid when cursor-to-grid is on, and
    // otherwise just brings the view to it.
    if (CVXJob* job = GetJob())
        JumpToPoint(job->GetCurrentLocation());
}

void CVXView::JumpByEditor(int kind, uint32_t id)
{
    CVXJob* job = GetJob();
    if (!job)
        return;
    job->SetJumpPoint(job->GetCurrentLocation());
    {
        CVXJobEditor editor(job, int(id));
        // The callers pass kind 0 for a coordinate, 1 for an offset and 3 for an angle. The result
        // comes back through the job's jump point, which was preset to the current location.
        editor.jump_cursor(kind, int(id));
    }
    // Also after Cancel: the crosshair is detached and the view comes to it.
    JumpTail();
}

void CVXView::OnJumpOffset()
{
    JumpByEditor(1, ID_JUMP_OFFSET);
}

void CVXView::OnJumpAngle()
{
    JumpByEditor(3, ID_JUMP_ANGLE);
}

void CVXView::OnJumpCoordinate()
{
    JumpByEditor(0, ID_JUMP_COORDINATE);
}

bool CVXView::MoveLocationByKey(int key)
{
    // False tells the caller that the key was not used; while the crosshair is carried, keys do
    // not move the location.
    if (g_bCarryCrosshair)
        return false;
    CVXJob* job = GetJob();
    if (!job)
        return false;
    CVXPoint p = job->GetCurrentLocation();
    const int64_t g = job->GetGridStep();
    // Adds in 64 bits. A step beyond VX_WORLD_LIMIT is dropped, not shortened: 5 units from the
    // limit with a grid step of 10, the coordinate stays where it is.
    const auto step = [](int32_t v, int64_t d) {
        const int64_t n = int64_t(v) + d;
        return n < -int64_t(VX_WORLD_LIMIT) || n > VX_WORLD_LIMIT ? v : int32_t(n);
    };
    switch (key) {
    case Qt::Key_Left:
        p.x = step(p.x, -g);
        break;
    case Qt::Key_Right:
        p.x = step(p.x, g);
        break;
    case Qt::Key_Up:
        // World y grows upwards, so Up adds the grid step and Down subtracts it.
        p.y = step(p.y, g);
        break;
    case Qt::Key_Down:
        p.y = step(p.y, -g);
        break;
    default:
        return false;
    }
    // Goes through the full jump, so the view follows the location and cursor-to-grid still
    // applies. An arrow key counts as used even when the limit stopped the step.
    JumpToPoint(p);
    return true;
}
