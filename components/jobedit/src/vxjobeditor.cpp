/*
 * Carries out job-level edit commands for a CVXJobEditor, which keeps the job raised as busy from
 * construction to destruction. Questions go to an exchangeable dialogs object, and the answers are
 * checked in local variables before the job is touched, so a cancelled or refused command leaves
 * the bed or jump point as it was. GetFilteredExtents measures the marked or changed objects and
 * also gives SetBedExtents its first proposal. The commands answer 1 when they have stored a value
 * and 0 otherwise.
 */
#include "vxje/vxjobeditor.h"

#include <cmath>

#include "editcore.h"
#include "vxdb/vxcomponent.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"

using namespace vxje;

namespace {

// Stands in while g_dialogs is null, so GetDialogs can return a reference in either case.
VXCancelEditDialogs g_cancelDialogs;
// Not owned: SetDialogs only swaps the pointer, so whoever installs an object must keep it alive
// until it is replaced.
IVXEditDialogs* g_dialogs = nullptr;

// The extents (layer coordinates) of the objects of one list that `selected` accepts. A chunk
// whose every object is accepted answers with its summary, so a selection of everything costs a
// test of the edit codes per object.
template <class Obj, class Pred>
CVXRect SelectedExtents(const CVXDataLayer& layer, const VXChunkList<Obj>& list, int kind, bool ballStick,
                        Pred selected)
{
    // First pass counts, second pass measures. In a chunk of 5 slots with one marker slot, live is
    // 4: taken 4 allows the summary, taken 3 sends the chunk to the per-object pass, and taken 0
    // skips it.
    CVXRect r = CVXRect::Empty();
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        const auto& chunk = *list.GetChunk(c);
        int32_t live = 0, taken = 0;
        for (int32_t s = 0; s < chunk.GetCount(); ++s) {
            const Obj& o = chunk[s];
            if (o.IsMarkerSlot())
                continue;
            ++live;
            taken += selected(o) ? 1 : 0;
        }
        if (taken == 0)
            continue;
        // A dirty summary may not match the objects, and the summary takes no account of
        // ballStick, so both cases fall through to ObjectBox.
        if (taken == live && !ballStick && !list.Summary(c).dirty) {
            r.Include(list.Summary(c).extents);
            continue;
        }
        for (int32_t s = 0; s < chunk.GetCount(); ++s)
            if (!chunk[s].IsMarkerSlot() && selected(chunk[s]))
                r.Include(ObjectBox(layer, kind, c, s, ballStick));
    }
    return r;
}

} // namespace

CVXJobEditor::CVXJobEditor(CVXJob* job, int commandId)
    : m_job(job), m_commandId(commandId), m_status(job, CommandTitle(job, commandId))
{
    // m_raised records that RaiseBusy really ran, so the destructor pairs it with exactly one
    // LowerBusy and does nothing for a null job.
    if (m_job) {
        m_job->RaiseBusy();
        m_raised = true;
    }
}

CVXJobEditor::~CVXJobEditor()
{
    if (m_raised)
        m_job->LowerBusy();
}

// Returns the previous pointer so a caller can put it back afterwards; passing null goes back to
// g_cancelDialogs.
IVXEditDialogs* CVXJobEditor::SetDialogs(IVXEditDialogs* dialogs)
{
    IVXEditDialogs* previous = g_dialogs;
    g_dialogs = dialogs;
    return previous;
}

IVXEditDialogs& CVXJobEditor::GetDialogs() { return g_dialogs ? *g_dialogs : g_cancelDialogs; }

// Filter bits: 4 adds the paste buffer, 8 asks for changed objects, 16 for marked ones. In edit
// mode 3, bit 16 instead takes marked step-and-repeat entries. The result is false when nothing
// was found, but `out` is written even then, with the empty rectangle.
bool CVXJobEditor::GetFilteredExtents(CVXRect* out, int filter, const CVXLayerGroup* group, int ballStick,
                                      int firstPanelOnly)
{
    CVXRect r = CVXRect::Empty();
    if (m_job) {
        if (filter & 4)
            r.Include(m_job->GetPasteBuffer().GetExtents());
        const std::vector<uint8_t> mask = GroupMask(m_job, group);
        const bool copies = (filter & 16) && m_job->GetEditMode() == 3;
        // Bits 8 and 16 narrow each other: filter 24 accepts only objects both marked and changed.
        // In edit mode 3 the same 24 requires just the changed bit and adds the marked entries
        // separately.
        const unsigned require = ((filter & 16) && !copies ? kVXEditMarked : 0) | ((filter & 8) ? kVXEditChanged : 0);
        for (int n = 0; n <= m_job->GetLastUsedDataLayer(); ++n) {
            CVXDataLayer* layer = m_job->GetNthDataLayer(n);
            if (!mask[size_t(n)])
                continue;
            if (copies)
                for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
                    const CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
                    if ((p->GetEditCode() & kVXEditMarked) && !(p->GetEditCode() & 0x2))
                        r.Include(p->GetExtents());
                }
            // With no required bit, as for filter 4 alone, layer objects add nothing, so the scan
            // is skipped.
            if (!require || !layer->HasObjects())
                continue;
            layer->UpdateExtents(2);
            const auto selected = [require](const CVXDrawObj& o) {
                return !(o.GetEditCode() & kGone) && (o.GetEditCode() & require) == require;
            };
            CVXRect box = SelectedExtents(*layer, layer->Points(), 0, ballStick, selected);
            const CVXRect lines = SelectedExtents(*layer, layer->Lines(), 1, ballStick, selected);
            if (!lines.IsEmpty())
                box.Include(lines);
            if (box.IsEmpty())
                continue;
            // The box is in layer coordinates and is placed once per panel. Entry 0 counts
            // whatever its edit code; later entries with either of the bits 0x3 are left out. With
            // firstPanelOnly the loop reads entry 0 without asking the count, so that entry must
            // exist.
            for (int i = 0; i < (firstPanelOnly ? 1 : layer->GetStepAndRepeatCount()); ++i) {
                const CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
                if (i > 0 && (p->GetEditCode() & 0x3))
                    continue;
                // A fresh copy for each panel, because TransformAndOffset changes its argument and
                // the next panel needs the untransformed box.
                CVXRect world = box;
                p->TransformAndOffset(world);
                r.Include(world);
            }
        }
    }
    if (out)
        *out = r;
    return !r.IsEmpty();
}

// Warns once and stops at the first hit. Edit mode 3 is exempt because entries themselves can be
// marked there, and the search starts at 1 because entry 0 is the original.
void CVXJobEditor::WarnIfMarkingRectIsOnStepAndRepeatCopy(const CVXRect& band)
{
    if (!m_job || m_job->GetEditMode() == 3)
        return;
    for (CVXDataLayer* layer : EditableLayers(m_job))
        for (int i = 1; i < layer->GetStepAndRepeatCount(); ++i) {
            const CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
            if (!(p->GetEditCode() & 0x3) && p->GetExtents().Intersects(band)) {
                m_job->Warn(QStringLiteral("Objects in step-and-repeat copies cannot be selected here; edit the "
                                           "original or use Panel Layout."),
                            nullptr, 1);
                return;
            }
        }
}

void CVXJobEditor::stop_buffering(int) {}

int CVXJobEditor::SetBedExtents()
{
    if (!m_job)
        return 0;
    CVXRect rect;
    // On failure GetFilteredExtents has already written an empty rectangle, so the current bed
    // replaces it as the proposal.
    if (!GetFilteredExtents(&rect, 16))
        rect = m_job->GetBedExtents();
    if (!GetDialogs().AskRect(CommandTitle(m_job, m_commandId ? m_commandId : 33103), m_job->GetDisplayUnits(), &rect))
        return 0;
    // Must precede the size test, so that a rectangle entered with its corners swapped is judged
    // in normalized form.
    rect.Normalize();
    if (rect.Width() <= 0 || rect.Height() <= 0 || !FitsCoord(rect.left) || !FitsCoord(rect.right) ||
        !FitsCoord(rect.top) || !FitsCoord(rect.bottom)) {
        Refuse(m_job, QStringLiteral("The bed must have a width and a height within the storable coordinates."));
        return 0;
    }
    const CVXRect old = m_job->GetBedExtents();
    // An unchanged bed returns before an EditScope is opened, so no edit is recorded for it.
    if (rect == old)
        return 0;
    EditScope scope(m_job, m_commandId ? m_commandId : 33103);
    m_job->SetBedExtents(rect);
    scope.NoteChange();
    // Both rectangles go into the changed area: when the bed shrinks from a width of 100 to 50,
    // only the old one covers the strip that must be repainted.
    scope.Include(old);
    scope.Include(rect);
    scope.Commit();
    Redraw(m_job, scope.ChangedArea());
    return 1;
}

// Kind 1 moves relative to the jump point, kind 3 goes by angle and distance from the angle base
// point, and any other kind takes a coordinate relative to the user origin.
int CVXJobEditor::jump_cursor(int kind, int commandId)
{
    if (!m_job)
        return 0;
    const QString title = CommandTitle(m_job, commandId);
    const int units = m_job->GetDisplayUnits();
    IVXEditDialogs& dialogs = GetDialogs();
    int64_t x = 0, y = 0;
    if (kind == 1) {
        CVXPoint offset;
        if (!dialogs.AskOffset(title, units, &offset))
            return 0;
        // Widened before adding, so a sum such as 2000000000 + 2000000000 reaches the range check
        // as 4000000000 instead of overflowing 32 bits.
        x = int64_t(m_job->GetJumpPoint().x) + offset.x;
        y = int64_t(m_job->GetJumpPoint().y) + offset.y;
    } else if (kind == 3) {
        double degrees = 0;
        int32_t distance = 0;
        if (!dialogs.AskAngleDistance(title, units, &degrees, &distance))
            return 0;
        if (!std::isfinite(degrees)) {
            Refuse(m_job, QStringLiteral("The angle must be a number."));
            return 0;
        }
        const double a = degrees * M_PI / 180.0;
        const CVXPoint base = m_job->GetAngleBasePoint();
        const double fx = base.x + distance * std::cos(a), fy = base.y + distance * std::sin(a);
        // The clamp keeps llround's argument bounded, while 4e9 still lies outside 32 bits, so
        // clamping cannot bring a far point back into range.
        if (!FitsCoord(std::llround(std::clamp(fx, -4e9, 4e9))) || !FitsCoord(std::llround(std::clamp(fy, -4e9, 4e9)))) {
            Refuse(m_job, QStringLiteral("The point lies beyond the storable coordinates."));
            return 0;
        }
        x = RoundToInt(fx);
        y = RoundToInt(fy);
    } else {
        const CVXPoint origin = m_job->GetUserOrigin();
        // With the origin at x 100 and the jump point at x 250 the dialog starts at 150; answering
        // 160 gives 260. The difference of two coordinates can exceed 32 bits, hence the
        // saturation.
        CVXPoint at{SaturateToInt(int64_t(m_job->GetJumpPoint().x) - origin.x),
                    SaturateToInt(int64_t(m_job->GetJumpPoint().y) - origin.y)};
        if (!dialogs.AskCoordinate(title, units, &at))
            return 0;
        x = int64_t(origin.x) + at.x;
        y = int64_t(origin.y) + at.y;
    }
    // Has to stay ahead of the narrowing casts below, which would otherwise change an out-of-range
    // value silently.
    if (!FitsCoord(x) || !FitsCoord(y)) {
        Refuse(m_job, QStringLiteral("The point lies beyond the storable coordinates."));
        return 0;
    }
    m_job->SetJumpPoint({int32_t(x), int32_t(y)});
    return 1;
}

void JobEdit_component_init(appinfo_struct* info, int)
{
    if (!info)
        return;
    info->name = QStringLiteral("Job Editor");
    info->version = QStringLiteral("1.0.6");
    info->build = 2000092217;
}
