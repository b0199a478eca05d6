/*
 * Carries out the operations on tool tables and keeps the record of tool numbers that lets a
 * renumbering be undone. Callers reach the operations through VXGetToolTableOps, whose pointer
 * stays non-null because installing null selects the default set. CVXRenumberWatchingOps forwards
 * to an inner set and runs its callback ahead of removing and compressing. CVXToolUseRecord stores
 * the numbers held by the points and lines of the layers using a table, and writes them back by
 * position.
 */
#include "tooltables/vxtooltableops.h"

#include "tooltables/vxtoolnode.h"
#include "tooltables/vxtoolscale.h"

#include "foundation/stringcache.h"
#include "vxdb/vxjob.h"
#include "vxgd/getdata.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxunits.h"

namespace {

constexpr uint32_t kInchesPerMinute = 61501, kMetersPerMinute = 61502;

QString FeatureNotEnabled()
{
    return QStringLiteral("This feature not enabled");
}

} // namespace

IVXToolTableOps::~IVXToolTableOps() = default;

bool IVXToolTableOps::AddNewTool(CVXToolList* list, QString& error)
{
    CVXTool* tool = list ? list->AppendNewToolWithFreeCode() : nullptr;
    if (!tool) {
        error = LoadStr(toolstr::kTableFull);
        return false;
    }
    tool->SetUndefined(false);
    tool->ChangeVersion(true);
    return true;
}

bool IVXToolTableOps::RemoveTool(CVXTool* tool, QString& error)
{
    CVXToolList* list = tool ? tool->GetToolList() : nullptr;
    if (!list || !list->RemoveNthTool(tool->GetIndex())) {
        error = LoadStr(toolstr::kRemoveError);
        return false;
    }
    return true;
}

bool IVXToolTableOps::ScaleOneTool(CVXTool* tool, QString& error)
{
    // Null for a null tool as well as for one of another class; both get the not-enabled text.
    auto* sized = dynamic_cast<CVXApertureOrDrillTool*>(tool);
    if (!sized) {
        error = FeatureNotEnabled();
        return false;
    }
    const CVXToolList* list = tool->GetToolList();
    const int units = list ? list->GetDisplayUnits() : kUnitsMillimetre;
    const bool drill = tool->GetKind() == TOOLLIST_DRILL;
    CVXDlgToolScale dialog(tool->GetJob(), 100.0, 100.0, 0, 0, false, units, drill);
    // Cancel counts as success, so the caller has no error to show.
    if (dialog.DoModal() != vx::IDOK)
        return true;
    // An absolute change goes to the radius; otherwise percentages become factors, so 150 and 100
    // give 1.5 and 1.0.
    if (dialog.m_absolute)
        sized->AdjustRadius(dialog.m_radiusChange, dialog.m_roundTo);
    else
        sized->AdjustSize(dialog.m_xPercent / 100.0, dialog.m_yPercent / 100.0, dialog.m_roundTo);
    return true;
}

bool IVXToolTableOps::ScaleToolTable(CVXToolList* list, QString& error)
{
    auto* sized = dynamic_cast<CVXAperListOrDrillRackBase*>(list);
    if (!sized) {
        error = FeatureNotEnabled();
        return false;
    }
    const bool drill = list->GetKind() == TOOLLIST_DRILL;
    CVXDlgToolScale dialog(list->GetJob(), 100.0, 100.0, 0, 0, false, list->GetDisplayUnits(), drill);
    if (dialog.DoModal() != vx::IDOK)
        return true;
    if (dialog.m_absolute) {
        // The cast relies on the class check above: a list that passed it is taken to hold
        // aperture or drill tools. An empty table skips the loop.
        for (int i = list->GetNTools() - 1; i >= 0; --i)
            static_cast<CVXApertureOrDrillTool*>(list->GetToolAt(i))
                ->AdjustRadius(dialog.m_radiusChange, dialog.m_roundTo);
    } else {
        sized->AdjustSize(QStringLiteral("all"), dialog.m_xPercent / 100.0, dialog.m_yPercent / 100.0,
                          dialog.m_roundTo);
    }
    return true;
}

bool IVXToolTableOps::RemoveUnusedTools(CVXToolList* list, QString&)
{
    // Shares Compress with CompressToolTable, the flag alone telling them apart. A table of one
    // tool is left as it is, even if nothing uses the tool.
    if (list && list->GetNTools() >= 2)
        list->Compress(false);
    return true;
}

bool IVXToolTableOps::CompressToolTable(CVXToolList* list, QString&)
{
    if (list && list->GetNTools() >= 2)
        list->Compress(true);
    return true;
}

bool IVXToolTableOps::MakeAllToolsVisible(CVXToolList* list, QString&)
{
    if (!list || list->IsEmpty())
        return true;
    for (int i = 0; i < list->GetNTools(); ++i)
        list->GetToolAt(i)->SetInvisibility(0);
    return true;
}

namespace {
IVXToolTableOps g_defaultOps;
IVXToolTableOps* g_ops = &g_defaultOps;
VXUnitsChooser g_unitsChooser;
} // namespace

// The caller keeps ownership and must take its set out before destroying it. The default set is
// answered as null, which may be passed back: installing W over the default returns null, and a
// later call with null puts the default back and returns W.
IVXToolTableOps* VXSetToolTableOps(IVXToolTableOps* ops)
{
    IVXToolTableOps* previous = g_ops;
    g_ops = ops ? ops : &g_defaultOps;
    return previous == &g_defaultOps ? nullptr : previous;
}

IVXToolTableOps& VXGetToolTableOps()
{
    return *g_ops;
}

void VXSetToolUnitsChooser(VXUnitsChooser chooser)
{
    g_unitsChooser = std::move(chooser);
}

int VXToolChooseUnits(int currentUnits)
{
    // Inches, millimetres and mils.
    return g_unitsChooser ? g_unitsChooser(currentUnits) : GetdataGetUnits(currentUnits, 3);
}

QString VXFeedSpeedUnitsText(int units)
{
    // Units other than millimetres, mils included, get the inch text.
    return LoadStr(units == kUnitsMillimetre ? kMetersPerMinute : kInchesPerMinute);
}

// ---- the record of tool numbers ----

namespace {

// Flattens the list in chunk and slot order, marker slots included, so an index in the result
// names a position that WriteToolNumbers can find again.
template <class List> void ReadToolNumbers(const List& list, std::vector<uint16_t>& out)
{
    out.clear();
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        const auto& chunk = *list.GetChunk(c);
        for (int32_t s = 0; s < chunk.GetCount(); ++s)
            out.push_back(uint16_t(chunk[s].GetToolNumber()));
    }
}

template <class List> size_t CountSlots(const List& list)
{
    size_t n = 0;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c)
        n += size_t(list.GetChunk(c)->GetCount());
    return n;
}

template <class List> void WriteToolNumbers(List& list, const std::vector<uint16_t>& numbers)
{
    size_t k = 0;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        auto& chunk = *list.GetChunk(c);
        // k moves on over marker slots too, in step with ReadToolNumbers. With chunks of 3 and 2
        // slots, slot 1 of the second chunk takes numbers[4]. There must be a number for each
        // slot, which Restore checks beforehand.
        for (int32_t s = 0; s < chunk.GetCount(); ++s, ++k)
            if (!chunk[s].IsMarkerSlot())
                chunk[s].SetToolNumberRaw(numbers[k]);
        list.MarkDirty(c);
    }
}

} // namespace

void CVXToolUseRecord::Take(const CVXToolList& list)
{
    Clear();
    // Set even when the table has no job, so the editor does not try again; the record then holds
    // no layers.
    m_taken = true;
    const CVXJob* job = list.GetJob();
    if (!job)
        return;
    for (int slot : list.UsingLayers(false)) {
        const CVXDataLayer* d = job->GetNthDataLayer(slot);
        Layer layer{slot, {}, {}};
        ReadToolNumbers(d->Points(), layer.points);
        ReadToolNumbers(d->Lines(), layer.lines);
        m_layers.push_back(std::move(layer));
    }
}

void CVXToolUseRecord::Restore(CVXToolList& list) const
{
    CVXJob* job = list.GetJob();
    if (!m_taken || !job)
        return;
    for (const Layer& layer : m_layers) {
        CVXDataLayer* d = job->GetNthDataLayer(layer.slot);
        // Numbers are matched by position, so a layer whose slot counts differ is skipped whole:
        // with 500 points recorded and 501 present, numbers could land on the wrong objects. The
        // other layers are still restored.
        if (!d || CountSlots(d->Points()) != layer.points.size() || CountSlots(d->Lines()) != layer.lines.size())
            continue;
        WriteToolNumbers(d->Points(), layer.points);
        WriteToolNumbers(d->Lines(), layer.lines);
        d->ChangeVersion();
    }
}

void CVXToolUseRecord::Clear()
{
    m_layers.clear();
    m_taken = false;
}

// ---- the renumber-watching wrapper ----

bool CVXRenumberWatchingOps::AddNewTool(CVXToolList* list, QString& error)
{
    return m_inner.AddNewTool(list, error);
}

bool CVXRenumberWatchingOps::RemoveTool(CVXTool* tool, QString& error)
{
    // Runs before the removal, while the objects still carry their old numbers, and so also when
    // the removal then fails.
    m_beforeRenumber();
    return m_inner.RemoveTool(tool, error);
}

bool CVXRenumberWatchingOps::ScaleOneTool(CVXTool* tool, QString& error)
{
    return m_inner.ScaleOneTool(tool, error);
}

bool CVXRenumberWatchingOps::ScaleToolTable(CVXToolList* list, QString& error)
{
    return m_inner.ScaleToolTable(list, error);
}

bool CVXRenumberWatchingOps::RemoveUnusedTools(CVXToolList* list, QString& error)
{
    m_beforeRenumber();
    return m_inner.RemoveUnusedTools(list, error);
}

bool CVXRenumberWatchingOps::CompressToolTable(CVXToolList* list, QString& error)
{
    m_beforeRenumber();
    return m_inner.CompressToolTable(list, error);
}

bool CVXRenumberWatchingOps::MakeAllToolsVisible(CVXToolList* list, QString& error)
{
    return m_inner.MakeAllToolsVisible(list, error);
}

// The slot stays the job's property, and the borrower resets it when done, as ReleaseBackup does.
// Null comes back for a table without a job or of another kind, and when the job reports through
// ok that it gave no slot.
CVXToolList* VXFreeToolListSlotLike(const CVXToolList& table)
{
    CVXJob* job = table.GetJob();
    if (!job)
        return nullptr;
    int ok = 0;
    CVXToolList* list = nullptr;
    switch (table.GetKind()) {
    case TOOLLIST_APERTURE:
        list = job->GetNewAperList(ok);
        break;
    case TOOLLIST_DRILL:
        list = job->GetNewDrillRack(ok);
        break;
    case TOOLLIST_PROBE:
        list = job->GetNewProbeTable(ok);
        break;
    default:
        break;
    }
    return ok ? list : nullptr;
}
