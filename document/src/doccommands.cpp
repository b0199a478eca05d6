// The document's command map: the editing commands, the view, label, grid and origin commands,
// the queries, and the groups of commands present only in the menus.

#include "document/doccommands.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"

#include "vxdb/vxdrawref.h"
#include "vxdb/vxlayergroup.h"
#include "vxdb/vxstatusline.h"
#include "vxje/vxjobeditor.h"

#include <memory>
#include <span>

using namespace doccmd;

namespace {

IVXAppServices* Services() { return VXGetProcessAppServices(); }

// Holds the job's own view updates back for one handler.
class BusyJob {
public:
    // The count goes up here and down in the destructor, so a handler that returns early, as
    // OnEditPaste does when InsertBuffer fails, still releases the job. The guard keeps a
    // reference, so the job must outlive it.
    explicit BusyJob(CVXJob& job) : m_job(job) { m_job.RaiseBusy(); }
    ~BusyJob() { m_job.LowerBusy(); }
    BusyJob(const BusyJob&) = delete;
    BusyJob& operator=(const BusyJob&) = delete;

private:
    CVXJob& m_job;
};

// The marked data the editing commands act on: copies in the panel edit mode.
bool HasMarkedData(const CVXJob& job)
{
    // In edit mode 3 marked points and lines don't count: 5 marked points and no marked copy give
    // false here, but true in any other mode.
    if (job.GetEditMode() == 3)
        return job.GetMarkedCopyCount() > 0;
    return job.GetMarkedPointCount() + job.GetMarkedLineCount() + job.GetMarkedCopyCount() > 0;
}

bool BufferHolds(const CVXJob& job)
{
    // The same split as in HasMarkedData, applied to the paste buffer: mode 3 looks at buffered
    // copies alone, the other modes at objects and copies together.
    const CVXPasteBuffer& buffer = job.GetPasteBuffer();
    if (job.GetEditMode() == 3)
        return buffer.GetCopyCount() > 0;
    return buffer.GetObjectCount() + buffer.GetCopyCount() > 0;
}

// A pick of 10 nanometres around the current location.
CVXRect PickAround(CVXPoint p)
{
    // The rectangle starts with no width or height and grows by 10 on each side, so a point at x
    // 1000 gives 990 to 1010. Without the margin, a search could miss data lying a few units off
    // the location.
    CVXRect r{p.x, p.y, p.x, p.y};
    r.InflateRect(10, 10);
    return r;
}

} // namespace

// Turns a creation command into its interaction mode by its offset from ID_CREATE_FIRST: offset 1
// gives 4, offset 9 gives 8. Offsets 0, 7 and 8 share mode 3. An id outside the range gives 0, the
// value OnCreateMode also uses to leave a mode.
int doccmd::CreateModeFor(uint32_t commandId)
{
    // One entry for each id in the range, in id order. There are 11, so ID_CREATE_LAST may be at
    // most ID_CREATE_FIRST + 10; a wider range needs more entries, or the lookup reads past the
    // end.
    static const int modes[] = {3, 4, 5, 6, 9, 10, 11, 3, 3, 8, 7};
    if (commandId < ID_CREATE_FIRST || commandId > ID_CREATE_LAST)
        return 0;
    return modes[commandId - ID_CREATE_FIRST];
}

const vx::CommandMap* CLumoraDoc::ThisCommandMap()
{
    // Built once, on the first call, and shared by all documents from then on. It can be shared
    // because it holds member functions and no document; the base class map passed to the
    // constructor links in the framework's own commands.
    static const vx::CommandMap map = [] {
        vx::CommandMapOf<CLumoraDoc> m(vx::Document::ThisCommandMap());
        // A click that does nothing at all looks like a broken program: every command with
        // nothing behind it says so.
        for (const auto& group : {std::span<const uint32_t>(kDoNothing), std::span<const uint32_t>(kFeatureNotEnabled),
                                  std::span<const uint32_t>(kReturnAtOnce)})
            for (uint32_t id : group)
                m.OnCommand(id, &CLumoraDoc::OnFeatureNotEnabled);
        m.OnCommand(ID_EDIT_OFFSET, &CLumoraDoc::OnEditOffset)
            .OnCommand(ID_EDIT_MIRROR_Y, &CLumoraDoc::OnEditMirrorY)
            .OnCommand(ID_EDIT_MIRROR_X, &CLumoraDoc::OnEditMirrorX)
            .OnCommand(ID_EDIT_ROTATE, &CLumoraDoc::OnEditRotate)
            .OnCommand(ID_EDIT_SCALE, &CLumoraDoc::OnEditScale)
            .OnCommand(ID_EDIT_FILL, &CLumoraDoc::OnEditFill)
            .OnCommand(ID_EDIT_BED_SIZE, &CLumoraDoc::OnEditBedSize)
            .OnCommand(ID_EDIT_ARRAY, &CLumoraDoc::OnEditArray)
            .OnCommand(ID_EDIT_PASTE_TO, &CLumoraDoc::OnEditPasteTo)
            .OnCommand(ID_EDIT_DELETE, &CLumoraDoc::OnEditDelete)
            .OnCommand(ID_EDIT_CUT, &CLumoraDoc::OnEditCut)
            .OnCommand(ID_EDIT_COPY, &CLumoraDoc::OnEditCopy)
            .OnCommand(ID_EDIT_PASTE, &CLumoraDoc::OnEditPaste)
            .OnCommand(ID_EDIT_FILTER_SELECTION, &CLumoraDoc::OnEditFilterSelection)
            .OnCommand(ID_EDIT_CLIP, &CLumoraDoc::OnEditClip)
            .OnCommand(ID_REDRAW_ALL, &CLumoraDoc::OnRedrawAll)
            .OnCommand(ID_UNITS, &CLumoraDoc::OnUnits)
            .OnCommandRange(ID_CREATE_FIRST, ID_CREATE_LAST, &CLumoraDoc::OnCreateMode)
            .OnCommand(ID_IMPORT, &CLumoraDoc::OnImport)
            .OnCommandRange(ID_VIEW_ALL_LAYERS, ID_VIEW_ALL_LAYERS, &CLumoraDoc::OnAllLayersMode)
            .OnCommandRange(ID_HIDE_ALL_LAYERS, ID_HIDE_ALL_LAYERS, &CLumoraDoc::OnAllLayersMode)
            .OnCommandRange(ID_EDIT_ALL_LAYERS, ID_EDIT_ALL_LAYERS, &CLumoraDoc::OnAllLayersMode)
            .OnCommandRange(ID_SHOW_REFDES, ID_SHOW_REFDES, &CLumoraDoc::OnToggleLabels)
            .OnCommandRange(ID_SHOW_PART_NUMBERS, ID_SHOW_PART_NUMBERS, &CLumoraDoc::OnToggleLabels)
            .OnCommandRange(ID_SHOW_PIN_NUMBERS, ID_SHOW_PIN_NUMBERS, &CLumoraDoc::OnToggleLabels)
            .OnCommand(ID_GRID_MARKS, &CLumoraDoc::OnGridMarks)
            .OnCommand(ID_CURSOR_TO_GRID, &CLumoraDoc::OnCursorToGrid)
            .OnCommand(ID_GRID_SETUP, &CLumoraDoc::OnGridSetup)
            .OnCommand(ID_ZERO_RELATIVE, &CLumoraDoc::OnZeroRelative)
            .OnCommand(ID_ZERO_USER, &CLumoraDoc::OnZeroUser)
            .OnCommand(ID_QUERY, &CLumoraDoc::OnQuery)
            .OnCommand(ID_PROPERTIES, &CLumoraDoc::OnProperties)
            .OnCommandRange(ID_EXPORT_VUDIZUV, ID_EXPORT_VUDIZUV, &CLumoraDoc::OnExportScript)
            .OnCommandRange(ID_EXPORT_DIZADE, ID_EXPORT_DIZADE, &CLumoraDoc::OnExportScript)
            .OnCommand(ID_LAYER_INFORMATION, &CLumoraDoc::OnLayerInformation)
            .OnCommand(ID_SHOW_HIDE_LAYERS, &CLumoraDoc::OnShowHideLayers)
            .OnCommand(vx::ID_FILE_SAVE, &CLumoraDoc::OnFileSave)
            .OnCommand(vx::ID_FILE_SAVE_AS, &CLumoraDoc::OnFileSaveAs)
            .OnCommand(vx::ID_FILE_CLOSE, &CLumoraDoc::OnFileClose)
            .OnCommand(ID_FILE_MERGE_JOB, &CLumoraDoc::OnFileMergeJob)
            .OnCommand(ID_FILE_SEND_MAIL, &CLumoraDoc::OnSendMail);
        // These seven share one update handler because they need the same thing, marked data. Fill
        // and Clip get their own below, as they have narrower conditions.
        for (uint32_t id : {ID_EDIT_ROTATE, ID_EDIT_MIRROR_X, ID_EDIT_MIRROR_Y, ID_EDIT_OFFSET, ID_EDIT_DELETE,
                            ID_EDIT_COPY, ID_EDIT_CUT})
            m.OnUpdate(id, &CLumoraDoc::OnUpdateEditMarked);
        m.OnUpdate(ID_EDIT_FILL, &CLumoraDoc::OnUpdateEditFill)
            .OnUpdate(ID_EDIT_CLIP, &CLumoraDoc::OnUpdateEditClip)
            .OnUpdate(ID_EDIT_PASTE, &CLumoraDoc::OnUpdateEditPaste)
            .OnUpdate(ID_EDIT_PASTE_TO, &CLumoraDoc::OnUpdateEditPasteTo)
            .OnUpdate(ID_CREATE_FIRST, &CLumoraDoc::OnUpdateGreyed)
            .OnUpdate(32957, &CLumoraDoc::OnUpdateGreyed)
            .OnUpdateRange(ID_CREATE_FIRST + 1, ID_CREATE_LAST, &CLumoraDoc::OnUpdateGreyed);
        for (uint32_t id : {33603u, 33189u, 33142u, 33133u})
            m.OnUpdate(id, &CLumoraDoc::OnUpdateGreyed);
        for (uint32_t id : {ID_SHOW_REFDES, ID_SHOW_PART_NUMBERS, ID_SHOW_PIN_NUMBERS})
            m.OnUpdate(id, &CLumoraDoc::OnUpdateToggleLabels);
        for (uint32_t id : {ID_GRID_MARKS, ID_CURSOR_TO_GRID})
            m.OnUpdate(id, &CLumoraDoc::OnUpdateGrid);
        m.OnUpdate(ID_FILE_MERGE_JOB, &CLumoraDoc::OnUpdateFileMergeJob);
        // There is no mail system to hand a job to.
        m.OnUpdate(ID_FILE_SEND_MAIL, &CLumoraDoc::OnUpdateGreyed);
        return m.Done();
    }();
    return &map;
}

// ---- the editing family ----

namespace {

// One command of the editing family: the editing context, a status line and the busy counter,
// the extents of the marked data, then the operation. The library redraws.
template <class Operation>
void RunEditing(CVXJob& job, int commandId, bool context, bool referencePoint, bool extents, Operation operation)
{
    // With context off, as for Fill and Bed Size, the reference point and edit values keep what an
    // earlier command left in the job. Copy and Delete clear the values but leave the reference
    // point alone.
    if (context) {
        if (referencePoint)
            job.editRefPoint = job.GetCurrentLocation();
        job.editValues[0] = job.editValues[1] = 0;
    }
    // The three locals are destroyed in reverse order: the editor goes first, then the busy count
    // drops, then the status line ends. The editor thus never outlives the busy state it works
    // under.
    CVXStatusLine status(&job);
    BusyJob busy(job);
    CVXJobEditor editor(&job, commandId);
    // Measured before the operation runs, because the operation may move, resize or remove the
    // marked data. Array passes false here, so editExtents keeps its earlier value.
    if (extents) {
        CVXRect marked;
        editor.GetFilteredExtents(&marked, 16, nullptr, 0, 0);
        job.editExtents = marked;
    }
    operation(editor);
}

} // namespace

void CLumoraDoc::OnEditOffset()
{
    // Two ids are in play: the editor is created for ID_EDIT_OFFSET, while the operation itself is
    // told ID_MOVE_TO_OFFSET.
    RunEditing(m_job, ID_EDIT_OFFSET, true, true, true,
               [](CVXJobEditor& e) { e.perform_offset(int(ID_MOVE_TO_OFFSET), 1); });
}

void CLumoraDoc::OnEditMirrorY()
{
    // The first argument of mirror_marked is all that separates the two mirror commands: 1 here, 0
    // in OnEditMirrorX. The current location becomes the reference point in both.
    RunEditing(m_job, ID_EDIT_MIRROR_Y, true, true, true, [](CVXJobEditor& e) { e.mirror_marked(1, 0); });
}

void CLumoraDoc::OnEditMirrorX()
{
    RunEditing(m_job, ID_EDIT_MIRROR_X, true, true, true, [](CVXJobEditor& e) { e.mirror_marked(0, 0); });
}

void CLumoraDoc::OnEditRotate()
{
    RunEditing(m_job, ID_EDIT_ROTATE, true, true, true, [](CVXJobEditor& e) { e.perform_rotation(); });
}

void CLumoraDoc::OnEditScale()
{
    RunEditing(m_job, ID_EDIT_SCALE, true, true, true, [](CVXJobEditor& e) { e.rescale_marked(0); });
}

void CLumoraDoc::OnEditFill()
{
    // All three flags are off, so the fill starts from the job as it stands: no reference point is
    // set, no edit values are cleared and no extents are taken.
    RunEditing(m_job, ID_EDIT_FILL, false, false, false, [](CVXJobEditor& e) { e.OddEvenFill(0, nullptr); });
}

void CLumoraDoc::OnEditBedSize()
{
    RunEditing(m_job, ID_EDIT_BED_SIZE, false, false, false, [](CVXJobEditor& e) { e.SetBedExtents(); });
}

void CLumoraDoc::OnEditArray()
{
    RunEditing(m_job, ID_EDIT_ARRAY, true, true, false, [](CVXJobEditor& e) {
        // ArrayCopyAndInsert takes this argument by address, so the zero needs a variable that
        // lives through the call.
        int zero = 0;
        e.ArrayCopyAndInsert(0, &zero, 0, 0, 0, 0);
    });
}

// Shared by Copy and Cut, and run under ID_EDIT_COPY in both cases. Buffering is stopped before
// the marked data is copied, and the reference point is left as it was.
void CLumoraDoc::CopyMarkedData()
{
    RunEditing(m_job, ID_EDIT_COPY, true, false, true, [](CVXJobEditor& e) {
        e.stop_buffering(1);
        e.CopyMarkedToBuffer(nullptr);
    });
}

// Shared by Delete and the second half of Cut, always under ID_EDIT_DELETE. It doesn't fill the
// paste buffer itself, so a caller that wants to keep the data must copy it first.
void CLumoraDoc::DeleteMarkedData()
{
    RunEditing(m_job, ID_EDIT_DELETE, true, false, true, [](CVXJobEditor& e) {
        e.stop_buffering(1);
        e.DeleteMarked(1, nullptr);
    });
}

void CLumoraDoc::OnEditDelete() { DeleteMarkedData(); }

void CLumoraDoc::OnEditCut()
{
    // Cut keeps what it removes: Paste brings it back.
    CopyMarkedData();
    // This has to come second, since after the deletion there would be no marked data to copy.
    // Each half is an editing command of its own, with its own editor and busy count.
    DeleteMarkedData();
}

void CLumoraDoc::OnEditCopy() { CopyMarkedData(); }

void CLumoraDoc::OnEditPaste()
{
    // Paste doesn't go through RunEditing because it has to leave early when the insertion fails
    // and must tell the views which area changed.
    m_job.editValues[0] = m_job.editValues[1] = 0;
    CVXRect changed = CVXRect::Empty();
    {
        // The inner block ends the editor, the busy count and the status line before
        // UpdateAllViews is called below.
        CVXStatusLine status(&m_job);
        BusyJob busy(m_job);
        CVXJobEditor editor(&m_job, ID_EDIT_PASTE);
        CVXRect buffer;
        editor.GetFilteredExtents(&buffer, 4, nullptr, 0, 0);
        m_job.editExtents = buffer;
        // The location is read once and used three times, as paste point, reference point and
        // insertion position, so the three can't differ.
        const CVXPoint at = m_job.GetCurrentLocation();
        m_job.pastePoint = at;
        m_job.editRefPoint = at;
        // A failed insertion leaves the whole handler, not just the block, so no view is asked to
        // redraw.
        if (!editor.InsertBuffer(at.x, at.y, 0, nullptr, ID_EDIT_PASTE))
            return;
        CVXRect marked;
        editor.GetFilteredExtents(&marked, 16, nullptr, 0, 0);
        // The redraw area starts as the buffer extents measured before the insertion and grows to
        // take in the marked data found after it. Empty marked extents are left out, so they can't
        // distort the area.
        changed = buffer;
        if (!marked.IsEmpty())
            changed.Include(marked);
    }
    UpdateAllViews(nullptr, 2, changed);
}

void CLumoraDoc::OnEditPasteTo()
{
    // Unlike Paste, this command takes its reference from a default point rather than the current
    // location, and clears three edit values instead of two.
    m_job.editRefPoint = {};
    m_job.editValues[0] = m_job.editValues[1] = m_job.editValues[2] = 0;
    CVXRect buffer;
    bool holds = false;
    {
        // A first, short-lived editor only measures the buffer, so no busy count is raised. If it
        // reports nothing, the handler returns with pastePoint unchanged.
        CVXStatusLine status(&m_job);
        CVXJobEditor editor(&m_job, ID_EDIT_PASTE_TO);
        holds = editor.GetFilteredExtents(&buffer, 4, nullptr, 0, 0);
    }
    if (!holds)
        return;
    // The centre of the buffered data, not the cursor, is the paste point. For extents from 0 to
    // 100 in x and 0 to 40 in y that is (50, 20).
    m_job.pastePoint = buffer.CenterPoint();
    {
        CVXStatusLine status(&m_job);
        BusyJob busy(m_job);
        CVXJobEditor editor(&m_job, ID_EDIT_PASTE_TO);
        editor.InsertBufferTo(nullptr, 0, 0, 0, 0, nullptr);
    }
    if (IVXAppServices* app = Services())
        app->RefreshExplorer();
}

void CLumoraDoc::OnEditFilterSelection()
{
    QString title;
    m_job.GetCommandName(&title, ID_EDIT_FILTER_SELECTION);
    CVXStatusLine status(&m_job, title);
    BusyJob busy(m_job);
    CVXJobEditor editor(&m_job, ID_EDIT_FILTER_SELECTION);
    editor.select_mark_unmark();
}

void CLumoraDoc::OnEditClip()
{
    // Clipping acts on marked points and lines outside the panel edit mode.
    const bool anything = m_job.GetEditMode() != 3 && m_job.GetMarkedPointCount() + m_job.GetMarkedLineCount() > 0;
    {
        QString title;
        m_job.GetCommandName(&title, ID_EDIT_CLIP);
        CVXStatusLine status(&m_job, title);
        BusyJob busy(m_job);
        CVXClipMarkedData(&m_job, ID_EDIT_CLIP).clip_marked_data();
    }
    // The marked counts were read before the clip, which may change them itself. The clip runs
    // either way; the beep only tells the user that there was nothing for it to work on.
    if (!anything)
        m_job.beep();
}

// Clipping needs the band the view's band menu hands over with the command; from the Edit menu
// or a key, without a band, there is nothing to clip to.
void CLumoraDoc::OnUpdateEditClip(vx::CmdUI& ui) { ui.Enable(m_job.GetClipFlag()); }

void CLumoraDoc::OnUpdateEditMarked(vx::CmdUI& ui) { ui.Enable(HasMarkedData(m_job)); }

void CLumoraDoc::OnUpdateEditFill(vx::CmdUI& ui)
{
    // Copies don't count here, unlike in HasMarkedData: with 2 marked copies and no marked points
    // or lines, Delete is enabled while Fill stays grey.
    ui.Enable(m_job.GetEditMode() != 3 && m_job.GetMarkedPointCount() + m_job.GetMarkedLineCount() > 0);
}

void CLumoraDoc::OnUpdateEditPaste(vx::CmdUI& ui) { ui.Enable(BufferHolds(m_job)); }

// With mode 3 ruled out first, BufferHolds always takes its second path here and counts objects
// and copies together.
void CLumoraDoc::OnUpdateEditPasteTo(vx::CmdUI& ui) { ui.Enable(m_job.GetEditMode() != 3 && BufferHolds(m_job)); }

// ---- views, units, data creation and layers ----

void CLumoraDoc::OnRedrawAll() { UpdateAllViews(nullptr, 2); }

// Whatever the shell returns is applied, even if it equals the present units, and SetDisplayUnits
// then refreshes the DFM views.
void CLumoraDoc::OnUnits() { SetDisplayUnits(VXDocumentShell().GetUnits(m_job.GetDisplayUnits(), 3)); }

void CLumoraDoc::OnCreateMode(int commandId)
{
    const int mode = CreateModeFor(uint32_t(commandId));
    // Choosing the mode already in force switches it off: offset 1 gives mode 4, and a second use
    // passes 0. As offsets 0, 7 and 8 all map to 3, each of them also ends the mode another of
    // them began.
    VXDocumentShell().SwitchMode(g_nInteractionMode == mode ? 0 : mode);
}

void CLumoraDoc::OnImport()
{
    QString error;
    // A failure that brings no error text passes silently; only one with a message is shown to the
    // user.
    if (!VXDocumentShell().ImportFilesIntoJob(&m_job, &error) && !error.isEmpty())
        m_job.Warn(error, nullptr, 2);
}

void CLumoraDoc::OnAllLayersMode(int commandId)
{
    // View gives 1, Hide gives 0 and anything else gives 2. The last case stands for
    // ID_EDIT_ALL_LAYERS, the only other command mapped to this handler.
    const int mode = commandId == int(ID_VIEW_ALL_LAYERS) ? 1 : (commandId == int(ID_HIDE_ALL_LAYERS) ? 0 : 2);
    QString error;
    if (VXDocumentShell().SetAllLayersMode(&m_job, mode, &error)) {
        if (IVXAppServices* app = Services())
            app->RefreshExplorer();
        m_job.SetRefreshPending(true);
    } else if (!error.isEmpty()) {
        m_job.Warn(error, nullptr, 2);
    }
}

void CLumoraDoc::OnToggleLabels(int commandId)
{
    // The default case serves ID_SHOW_PIN_NUMBERS. A fourth label command mapped here would toggle
    // the pin numbers unless it gets its own case, and OnUpdateToggleLabels must be extended with
    // it.
    switch (uint32_t(commandId)) {
    case ID_SHOW_REFDES: m_job.SetShowRefDes(!m_job.GetShowRefDes()); break;
    case ID_SHOW_PART_NUMBERS: m_job.SetShowPartNumbers(!m_job.GetShowPartNumbers()); break;
    default: m_job.SetShowPinNumbers(!m_job.GetShowPinNumbers()); break;
    }
    m_job.SetRefreshPending(true);
}

void CLumoraDoc::OnUpdateToggleLabels(vx::CmdUI& ui)
{
    const bool on = ui.Id() == ID_SHOW_REFDES         ? m_job.GetShowRefDes()
                    : ui.Id() == ID_SHOW_PART_NUMBERS ? m_job.GetShowPartNumbers()
                                                      : m_job.GetShowPinNumbers();
    ui.SetCheck(on ? 1 : 0);
}

void CLumoraDoc::OnGridMarks() { m_job.SetGridVisible(!m_job.GetGridVisible()); }

void CLumoraDoc::OnCursorToGrid() { m_job.SetCursorToGrid(!m_job.GetCursorToGrid()); }

void CLumoraDoc::OnUpdateGrid(vx::CmdUI& ui)
{
    // Any id but ID_GRID_MARKS shows the cursor setting, which holds while those two commands are
    // the only ones registered for this handler.
    ui.SetCheck((ui.Id() == ID_GRID_MARKS ? m_job.GetGridVisible() : m_job.GetCursorToGrid()) ? 1 : 0);
}

void CLumoraDoc::OnGridSetup() { VXDocumentShell().RunGridSetupDialog(&m_job); }

void CLumoraDoc::OnZeroRelative() { m_job.SetRelativeRef(); }

void CLumoraDoc::OnZeroUser()
{
    m_job.SetUserOrigin(m_job.GetCurrentLocation());
    // The origin is set on this document's job, but the coordinates are updated for the
    // application's active job, which may be null or a different one.
    if (IVXAppServices* app = Services())
        if (CVXJob* active = app->GetActiveJob())
            app->UpdateCoordinates(active);
}

// ---- queries ----

void CLumoraDoc::OnQuery()
{
    VXViewPick pick;
    // Without an active view there is no side or surface to search, so the dialog opens with no
    // object.
    if (!VXDocumentShell().GetActiveViewPick(&pick)) {
        VXDocumentShell().RunQueryDialog(&m_job, nullptr, nullptr);
        return;
    }
    CVXSelectionCriteria criteria(PickAround(m_job.GetCurrentLocation()), 1, 0, 0, 1, 0, 0, 1, 0, 0);
    // An object found is owned here and freed when the handler ends, after the dialog call has
    // returned. A copy found is a plain pointer that this handler doesn't free.
    std::unique_ptr<CVXDrawRef> ref;
    CVXStepAndRepeatInfo* copy = nullptr;
    {
        CVXStatusLine status(&m_job);
        BusyJob busy(m_job);
        CVXJobEditor editor(&m_job, ID_QUERY);
        if (m_job.GetEditMode() == 3)
            copy = editor.FindFirstSR(criteria, pick.bottomSide, 16, 2);
        else
            ref.reset(editor.FindFirst(criteria, pick.bottomSide, 16, 2));
    }
    // In mode 3 a search without result leaves both pointers null, so the object dialog is opened
    // with a null reference.
    if (copy)
        VXDocumentShell().RunQueryDialogOnCopy(&m_job, copy, pick.view);
    else
        VXDocumentShell().RunQueryDialogOnObject(&m_job, ref.get(), pick.view);
}

void CLumoraDoc::OnProperties()
{
    VXViewPick pick;
    if (!VXDocumentShell().GetActiveViewPick(&pick))
        return;
    // Built like the criteria in OnQuery, except that the pick's surface value goes in where
    // OnQuery passes 0.
    CVXSelectionCriteria criteria(PickAround(m_job.GetCurrentLocation()), 1, 0, 0, 1, 0, 0, 1, pick.surfaceValue, 0);
    std::unique_ptr<CVXDrawRef> ref;
    CVXStepAndRepeatInfo* copy = nullptr;
    // View updates are held off by this flag instead of a BusyJob, so it must be set back by hand
    // below. A return added in between would leave the job's views without updates.
    m_job.SetDoNotUpdateViews(1);
    {
        CVXStatusLine status(&m_job);
        CVXJobEditor editor(&m_job, ID_PROPERTIES);
        // Each search is made twice, with a last argument of 2 and then 1. The second runs only if
        // the first found nothing, so a hit from the first always wins.
        if (m_job.GetEditMode() == 3) {
            copy = editor.FindFirstSR(criteria, pick.bottomSide, 0, 2);
            if (!copy)
                copy = editor.FindFirstSR(criteria, pick.bottomSide, 0, 1);
        } else {
            ref.reset(editor.FindFirst(criteria, pick.bottomSide, 0, 2));
            if (!ref)
                ref.reset(editor.FindFirst(criteria, pick.bottomSide, 0, 1));
        }
    }
    m_job.SetDoNotUpdateViews(0);
    if (copy)
        ShowStepAndRepeatProperties(copy);
    else if (ref)
        ShowObjectProperties(ref.get());
    else
        m_job.beep();
}

void CLumoraDoc::OnExportScript(int commandId)
{
    IVXAppServices* app = Services();
    if (!app)
        return;
    // Without a script engine no script runs; the user is told rather than left guessing.
    if (!app->RunScript(commandId == int(ID_EXPORT_VUDIZUV) ? QStringLiteral("Vudizuv.VXA") : QStringLiteral("Dizade.VXA"),
                        QString()))
        app->ShowFeatureNotEnabled();
}

void CLumoraDoc::OnShowHideLayers()
{
    VXDocumentShell().RunShowHideLayersDialog();
}

void CLumoraDoc::OnLayerInformation()
{
    CVXLayerGroup group(QStringLiteral("all"), 2);
    IVXAppServices* app = Services();
    // The checks depend on their order: the application must exist before it can be asked, and the
    // group's text counts only after the user has confirmed. A confirmed but empty choice opens no
    // sheet.
    if (!app || !app->SelectLayers(&m_job, &group, QStringLiteral("Select Layers")) || group.GetText().isEmpty())
        return;
    VXDocumentShell().RunLayerInfoSheet(&m_job, group.GetText(), QStringLiteral("Layer Information"));
}

void CLumoraDoc::OnFeatureNotEnabled()
{
    // The common answer for the three command groups registered first in the map. Without
    // application services it does nothing.
    if (IVXAppServices* app = Services())
        app->ShowFeatureNotEnabled();
}
