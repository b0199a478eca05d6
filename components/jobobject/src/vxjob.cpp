/*
 * Implements the job object that owns fixed slots of data layers, physical layers and tool lists,
 * together with net names, units, options and marked counts. The constructor fills the slots;
 * layers are then rearranged by swapping contents between them, so a slot number names a position
 * rather than a particular layer's data. Methods that renumber layers clear the undo journal,
 * carry the membership bits along with the physical layers and finish by refreshing the highest
 * used slots. Extents and net queries walk the data layers on demand.
 */
#include "vxdb/vxjob.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "vxdb/vxlayergroup.h"

// ---- nets ----

const QString& CVXNetTable::GetName(int code) const
{
    // A static string lets the method return a reference even for codes out of range. A reference
    // to a stored name may dangle once SetName enlarges the table.
    static const QString empty;
    return code > 0 && code < int(m_names.size()) ? m_names[size_t(code)] : empty;
}

bool CVXNetTable::SetName(int code, const QString& name)
{
    if (code <= 0 || code > kVXMaxNetCode)
        return false;
    // Growing fills the gap with empty names: setting code 5 in an empty table creates 1 to 4 as
    // unnamed codes.
    if (code >= int(m_names.size()))
        m_names.resize(size_t(code) + 1);
    m_names[size_t(code)] = name;
    return true;
}

// Finds the name by a linear search, so the cost grows with the table. An unknown name goes after
// the highest code, and gaps are not reused. Returns 0, which is not a usable code, for an empty
// name or when the table has reached kVXMaxNetCode.
int CVXNetTable::GetOrAdd(const QString& name)
{
    if (name.isEmpty())
        return 0;
    for (size_t i = 1; i < m_names.size(); ++i)
        if (m_names[i] == name)
            return int(i);
    // Index 0 stays reserved, so the first name in an empty table gets code 1.
    const int code = m_names.empty() ? 1 : int(m_names.size());
    return SetName(code, name) ? code : 0;
}

bool CVXNetTable::HasNames() const
{
    return std::any_of(m_names.begin(), m_names.end(), [](const QString& n) { return !n.isEmpty(); });
}

// ---- construction ----

CVXJob::CVXJob(IVXDocument* doc, IVXAppServices* app, const CVXAppFunctionPtrs& fns)
    : m_doc(doc), m_app(app), m_fns(fns)
{
    // Every slot gets an object here, which is why the rest of the class dereferences slots
    // without testing for null.
    for (int i = 0; i < kVXDataLayerSlots; ++i)
        m_dataLayers[size_t(i)] = std::make_unique<CVXDataLayer>(this, i);
    for (int i = 0; i < kVXPhysicalLayerSlots; ++i)
        m_physLayers[size_t(i)] = std::make_unique<CVXPhysicalLayer>(this, i);
    for (int i = 0; i < kVXToolListSlots; ++i) {
        std::unique_ptr<CVXToolList> list;
        // The kind created for a slot has to agree with the kVXFirst... constants, because
        // GetAperList, GetDrillRack, GetProbeTable and GetBOM downcast with static_cast and no
        // check.
        switch (VXToolListKindOfSlot(i)) {
        case VXToolListKind::Apertures: list = std::make_unique<CVXAperList>(); break;
        case VXToolListKind::Drills: list = std::make_unique<CVXDrillRack>(); break;
        case VXToolListKind::Probes: list = std::make_unique<CVXProbeTable>(); break;
        default: list = std::make_unique<CVXBOM>(); break;
        }
        list->SetJob(this);
        list->SetToolListNumber(i);
        m_toolLists[size_t(i)] = std::move(list);
    }
    m_changed = false;
}

CVXJob::~CVXJob()
{
    // A raise without its lower leaves the views frozen.
    assert(m_busy == 0 && "busy counter leaked");
}

void CVXJob::GetCommandName(QString* out, int commandId) const
{
    if (!out)
        return;
    // Clearing first means the caller gets an empty string, not stale text, when no name callback
    // is installed.
    out->clear();
    if (m_fns.commandName)
        m_fns.commandName(out, commandId);
}

CVXDataLayer* CVXJob::GetNthDataLayer(int n) const
{
    return n >= 0 && n < kVXDataLayerSlots ? m_dataLayers[size_t(n)].get() : nullptr;
}

CVXPhysicalLayer* CVXJob::GetNthPhysicalLayer(int n) const
{
    return n >= 0 && n < kVXPhysicalLayerSlots ? m_physLayers[size_t(n)].get() : nullptr;
}

CVXToolList* CVXJob::GetToolList(int slot) const
{
    return slot >= 0 && slot < kVXToolListSlots ? m_toolLists[size_t(slot)].get() : nullptr;
}

CVXAperList* CVXJob::GetAperList(int k) const
{
    return k >= 0 && k < kVXToolListsPerKind ? static_cast<CVXAperList*>(m_toolLists[size_t(kVXFirstAperSlot + k)].get()) : nullptr;
}

CVXDrillRack* CVXJob::GetDrillRack(int k) const
{
    return k >= 0 && k < kVXToolListsPerKind ? static_cast<CVXDrillRack*>(m_toolLists[size_t(kVXFirstDrillSlot + k)].get()) : nullptr;
}

CVXProbeTable* CVXJob::GetProbeTable(int k) const
{
    return k >= 0 && k < kVXToolListsPerKind ? static_cast<CVXProbeTable*>(m_toolLists[size_t(kVXFirstProbeSlot + k)].get()) : nullptr;
}

CVXBOM* CVXJob::GetBOM() const { return static_cast<CVXBOM*>(m_toolLists[kVXBOMSlot].get()); }

// Rescans from the top for the highest used slots. No used data layer gives -1, while the physical
// result bottoms out at 0 because slot 0 is not examined.
void CVXJob::UpdateLastUsed()
{
    m_lastDataLayer = -1;
    for (int i = kVXDataLayerSlots - 1; i >= 0; --i)
        if (!m_dataLayers[size_t(i)]->IsBlank()) {
            m_lastDataLayer = i;
            break;
        }
    m_lastPhysLayer = 0;
    for (int i = kVXPhysicalLayerSlots - 1; i > 0; --i)
        if (!m_physLayers[size_t(i)]->IsPlaceholder()) {
            m_lastPhysLayer = i;
            break;
        }
}

// Keeps the highest used slot current without a full scan. A walk down is needed only when the top
// layer itself went blank: with 0, 3 and 7 in use, blanking 7 passes 6, 5 and 4 and stops at 3.
void CVXJob::NoteDataLayerChanged(int slot)
{
    const CVXDataLayer* d = GetNthDataLayer(slot);
    if (!d)
        return;
    if (!d->IsBlank()) {
        m_lastDataLayer = std::max(m_lastDataLayer, slot);
    } else if (slot == m_lastDataLayer) {
        while (m_lastDataLayer >= 0 && m_dataLayers[size_t(m_lastDataLayer)]->IsBlank())
            --m_lastDataLayer;
    }
}

// Same scheme as for data layers, except that slot 0 is ignored and acts as the floor.
void CVXJob::NotePhysicalLayerChanged(int slot)
{
    const CVXPhysicalLayer* p = GetNthPhysicalLayer(slot);
    if (!p || slot == 0)
        return;
    if (!p->IsPlaceholder()) {
        m_lastPhysLayer = std::max(m_lastPhysLayer, slot);
    } else if (slot == m_lastPhysLayer) {
        while (m_lastPhysLayer > 0 && m_physLayers[size_t(m_lastPhysLayer)]->IsPlaceholder())
            --m_lastPhysLayer;
    }
}

// ---- lifetime ----

void CVXJob::ResetState(int newJob)
{
    (void)newJob;
    // Sets values directly, without going through the setters. Lengths are in nanometres, so the
    // grid step below is 1.27 mm. The last used slots and the changed flag are left to
    // DeleteContents.
    m_units = 1;
    precdigits[0] = 5;
    precdigits[1] = 4;
    precdigits[2] = 2;
    m_location = m_userOrigin = m_relativeRef = m_jumpPoint = m_angleBase = m_pasteRef = m_lastMove = {};
    editRefPoint = pastePoint = {};
    editValues[0] = editValues[1] = editValues[2] = 0;
    editExtents = CVXRect::Empty();
    m_clipRect = CVXRect::Empty();
    m_clipFlag = m_secondEditFlag = false;
    m_markedExtents = m_dragRect = CVXRect::Empty();
    m_gridStep = 1'270'000;
    m_gridVisible = m_cursorToGrid = false;
    m_showRefDes = m_showPartNumbers = m_showPinNumbers = false;
    m_editMode = 2;
    drawStyle = 0;
    trueFilm = 1;
    fullPanels = 0;
    fillFactor = 0;
    m_boardExtents = {0, 0, 0, 0};
    m_bedExtents = {0, 0, 508'000'000, 609'600'000};
    m_pickTolerance = 254'000;
    m_arcTolerance = 2'540;
    m_beep = true;
    m_refreshPending = false;
    m_markedPoints = m_markedLines = m_markedCopies = 0;
    m_measureCount = 0;
    m_loadState = 0;
    // Numbering starts at 1 because the lookup treats contexts of 0 or less as belonging to no
    // layer.
    m_nextLoadContext = 1;
    m_nets.Clear();
    m_dfm.Clear();
}

// Empties the slots but keeps their objects. Layers are cleared before ResetState, which sets the
// marked counts straight to zero and so relies on there being nothing left to count. The last used
// slots can then be assigned without a scan.
void CVXJob::DeleteContents(int newJob)
{
    m_undo.Clear();
    m_pasteBuffer.Clear();
    for (auto& d : m_dataLayers)
        d->DeleteContents();
    for (auto& p : m_physLayers)
        p->DeleteContents();
    for (auto& t : m_toolLists)
        t->Init();
    ResetState(newJob);
    m_lastDataLayer = -1;
    m_lastPhysLayer = 0;
    m_changed = true;
}

// Looks at layers, tool lists, net names and the m_dfm data. Physical slot 0 is skipped, and
// settings such as units or grid do not make a job count as filled.
bool CVXJob::IsEmpty() const
{
    for (const auto& d : m_dataLayers)
        if (!d->IsBlank())
            return false;
    for (const auto& t : m_toolLists)
        if (!t->IsEmpty())
            return false;
    for (int i = 1; i < kVXPhysicalLayerSlots; ++i)
        if (!m_physLayers[size_t(i)]->IsPlaceholder())
            return false;
    return !m_nets.HasNames() && m_dfm.IsEmpty();
}

// Exchanges layers, tool lists and settings slot by slot, so the objects in the slots stay with
// their own jobs. Values derived from the layers, namely the last used slots and the marked
// counts, are recomputed on both sides instead of swapped. The changed flag is raised on this job
// alone.
void CVXJob::SwapContents(CVXJob& other)
{
    for (int i = 0; i < kVXDataLayerSlots; ++i)
        m_dataLayers[size_t(i)]->SwapContents(*other.m_dataLayers[size_t(i)]);
    for (int i = 0; i < kVXPhysicalLayerSlots; ++i)
        m_physLayers[size_t(i)]->SwapContents(*other.m_physLayers[size_t(i)]);
    for (int i = 0; i < kVXToolListSlots; ++i)
        m_toolLists[size_t(i)]->SwapContents(*other.m_toolLists[size_t(i)]);
    std::swap(m_units, other.m_units);
    std::swap(precdigits, other.precdigits);
    std::swap(m_location, other.m_location);
    std::swap(m_userOrigin, other.m_userOrigin);
    std::swap(m_relativeRef, other.m_relativeRef);
    std::swap(m_gridStep, other.m_gridStep);
    std::swap(m_gridVisible, other.m_gridVisible);
    std::swap(m_cursorToGrid, other.m_cursorToGrid);
    std::swap(m_showRefDes, other.m_showRefDes);
    std::swap(m_showPartNumbers, other.m_showPartNumbers);
    std::swap(m_showPinNumbers, other.m_showPinNumbers);
    std::swap(m_editMode, other.m_editMode);
    std::swap(drawStyle, other.drawStyle);
    std::swap(trueFilm, other.trueFilm);
    std::swap(fullPanels, other.fullPanels);
    std::swap(fillFactor, other.fillFactor);
    std::swap(m_boardExtents, other.m_boardExtents);
    std::swap(m_bedExtents, other.m_bedExtents);
    std::swap(m_pickTolerance, other.m_pickTolerance);
    std::swap(m_arcTolerance, other.m_arcTolerance);
    std::swap(m_beep, other.m_beep);
    std::swap(m_nextLoadContext, other.m_nextLoadContext);
    std::swap(m_nets, other.m_nets);
    std::swap(m_dfm, other.m_dfm);
    std::swap(m_loadState, other.m_loadState);
    UpdateLastUsed();
    other.UpdateLastUsed();
    RecountMarked();
    other.RecountMarked();
    m_changed = true;
}

// ---- units ----

bool CVXJob::SetDisplayUnits(int units)
{
    if (!IsValidUnits(units))
        return false;
    m_units = units;
    return true;
}

double CVXJob::nm_to_user(int nm, int units) const
{
    // An invalid unit code means the current display unit.
    if (!IsValidUnits(units))
        units = m_units;
    return double(nm) * UnitsPerNanometre[units];
}

// Rejects NaN and negative input with 0, and limits large input to kVXCoordLimit; both set *err to
// 1. Success does not write *err, so the caller has to clear it beforehand.
int CVXJob::UserPositiveScalarToNM(double v, int units, int* err) const
{
    if (!IsValidUnits(units))
        units = m_units;
    const double nm = v * NanometresPerUnit[units];
    if (std::isnan(nm) || nm < 0) {
        if (err)
            *err = 1;
        return 0;
    }
    if (nm > double(kVXCoordLimit)) {
        if (err)
            *err = 1;
        return kVXCoordLimit;
    }
    return RoundToInt(nm);
}

double CVXJob::NMperSecToImperialOrMetricPerMin(int nmps, int units) const
{
    // Metric speeds come out in metres per minute, not millimetres: 50,000,000 nm/s gives 3. Other
    // unit codes give inches per minute, 25,400,000 nm/s being 60.
    if (units == kUnitsMillimetre)
        return double(nmps) * 60.0 / 1e9;
    return double(nmps) * 60.0 / 25'400'000.0;
}

int CVXJob::ImperialOrMetricPerMinToNMperSec(double v, int units, int* err) const
{
    if (std::isnan(v)) {
        if (err)
            *err = 1;
        return 0;
    }
    const double nmps = units == kUnitsMillimetre ? v * 1e9 / 60.0 : v * 25'400'000.0 / 60.0;
    // Out-of-range speeds are reported but still returned, clamped by RoundToInt. As in the other
    // conversions, *err is written only on failure.
    if (nmps > double(kVXIntMax) || nmps < double(kVXIntMin)) {
        if (err)
            *err = 1;
    }
    return RoundToInt(nmps);
}

int CVXJob::GridValRounder(int value, int, int) const
{
    if (m_gridStep <= 0)
        return value;
    // Snaps to the nearest grid multiple, halves going away from zero. With a step of 1,270,000,
    // the value 2,000,000 is 1.57 steps, which rounds to 2 and returns 2,540,000.
    const double q = std::round(double(value) / m_gridStep);
    return RoundToInt(q * m_gridStep);
}

bool CVXJob::SetGridStep(int nm)
{
    if (nm <= 0 || nm > kVXCoordLimit)
        return false;
    m_gridStep = nm;
    return true;
}

// ---- options ----

bool CVXJob::GetOption(int index, int* value) const
{
    if (!value)
        return false;
    switch (index) {
    case 5: *value = m_pickTolerance; return true;
    case 6: *value = m_arcTolerance; return true;
    case 14: *value = m_beep ? 1 : 0; return true;
    default: return false;
    }
}

bool CVXJob::SetOption(int index, int value, int* status)
{
    const auto done = [status](int s) {
        if (status)
            *status = s;
    };
    switch (index) {
    case 5:
    case 6:
        if (value < 0) {
            done(1);
            return false;
        }
        // Zero is accepted and reported as success but leaves the stored tolerance as it was;
        // larger values are capped at kVXCoordLimit.
        if (value > 0)
            (index == 5 ? m_pickTolerance : m_arcTolerance) = std::min(value, kVXCoordLimit);
        done(0);
        return true;
    case 14:
        m_beep = value != 0;
        done(0);
        return true;
    default:
        done(1);
        return false;
    }
}

void CVXJob::beep() const
{
    if (m_beep)
        VXGetPrompter().Beep();
}

// The busy state is a counter, so calls nest. Each call with a non-zero argument needs a matching
// one with zero, or the destructor's assertion fails.
void CVXJob::SetDoNotUpdateViews(int on)
{
    if (on)
        RaiseBusy();
    else
        LowerBusy();
}

bool CVXJob::AddMeasurePoint(CVXPoint p)
{
    // Two points are the capacity of a measurement; a third is refused until the count is reset.
    if (m_measureCount >= 2)
        return false;
    m_measure[m_measureCount++] = p;
    return true;
}

// Kind 0 adjusts points, 1 lines, and other values copies. The count is held at zero or above, so
// a surplus decrement cannot make it negative.
void CVXJob::AdjustMarkedCount(int kind, int64_t delta)
{
    int64_t& c = kind == 0 ? m_markedPoints : (kind == 1 ? m_markedLines : m_markedCopies);
    c = std::max<int64_t>(0, c + delta);
}

// Rebuilds the three totals from the layers, which brings them back into step after contents were
// exchanged without AdjustMarkedCount.
void CVXJob::RecountMarked()
{
    m_markedPoints = m_markedLines = m_markedCopies = 0;
    for (const auto& d : m_dataLayers) {
        int64_t p, l;
        d->RecountMarked(&p, &l);
        m_markedPoints += p;
        m_markedLines += l;
        for (int i = 0; i < d->GetStepAndRepeatCount(); ++i)
            if (d->GetNthStepAndRepeat(i)->GetEditCode() & kVXEditMarked)
                ++m_markedCopies;
    }
}

// ---- extents ----


namespace {
// Grows r by the extents of a layer's first n placements; copies that are hidden or deleted
// (edit bits 0 and 1) do not count, the layer's own placement always does.
void IncludePlacementExtents(const CVXDataLayer& d, int n, CVXRect& r)
{
    for (int i = 0; i < n; ++i) {
        const CVXStepAndRepeatInfo* p = d.GetNthStepAndRepeat(i);
        if (i > 0 && (p->GetEditCode() & 0x3))
            continue;
        const CVXRect e = p->GetExtents();
        if (!e.IsEmpty())
            r.Include(e);
    }
}
} // namespace

// Unites the extents of layers that are not hidden, hold objects and, when a group is given,
// belong to it. Flag 1 includes the step-and-repeat copies; other values use the first placement
// alone. When nothing qualifies, out receives the empty rectangle and the result is false.
bool CVXJob::GetVisibleExtents(CVXRect* out, int flag, const CVXLayerGroup* group) const
{
    CVXLayerSet set;
    // Evaluate takes a non-const job, hence the cast in this const method.
    if (group)
        group->Evaluate(const_cast<CVXJob*>(this), set);
    CVXRect r = CVXRect::Empty();
    for (const auto& d : m_dataLayers) {
        if (d->GetViewState() == kVXViewHidden || !d->HasObjects())
            continue;
        if (group && !set.Contains(d->GetLayerNum()))
            continue;
        IncludePlacementExtents(*d, flag == 1 ? d->GetStepAndRepeatCount() : 1, r);
    }
    if (out)
        *out = r;
    return !r.IsEmpty();
}

// Unlike GetVisibleExtents this starts from the group's own layers and does not look at their view
// state, so hidden ones count too.
bool CVXJob::GetNamedLayersExtents(CVXRect* out, const CVXLayerGroup& group, int, int firstPanelOnly) const
{
    CVXLayerSet set;
    group.Evaluate(const_cast<CVXJob*>(this), set);
    CVXRect r = CVXRect::Empty();
    for (int k = 0; k < set.GetCount(); ++k) {
        const CVXDataLayer* d = GetNthDataLayer(set.GetAt(k));
        if (!d || !d->HasObjects())
            continue;
        IncludePlacementExtents(*d, firstPanelOnly ? 1 : d->GetStepAndRepeatCount(), r);
    }
    if (out)
        *out = r;
    return !r.IsEmpty();
}

// ---- layers ----

int CVXJob::GetFreeDataLayerSlot() const
{
    // Prefers a slot above the highest used one, so a new layer lands after the existing ones.
    // With 0 to 3 and 5 in use it returns 6, and 4 is taken only once nothing higher is blank.
    // Returns -1 when the job is full.
    for (int i = std::max(0, m_lastDataLayer + 1); i < kVXDataLayerSlots; ++i)
        if (m_dataLayers[size_t(i)]->IsBlank())
            return i;
    for (int i = 0; i < kVXDataLayerSlots; ++i)
        if (m_dataLayers[size_t(i)]->IsBlank())
            return i;
    return -1;
}

int CVXJob::InsertEmptyDataLayerAboveNthDataLayer(int n)
{
    // Layer moves renumber slots the journal refers to.
    m_undo.Clear();
    // The last slot has to be blank, because its content travels down to n in the swaps below and
    // is then deleted.
    if (n < 0 || n >= kVXDataLayerSlots || !m_dataLayers[255]->IsBlank())
        return 0;
    for (int i = 255; i > n; --i)
        m_dataLayers[size_t(i)]->SwapContents(*m_dataLayers[size_t(i - 1)]);
    m_dataLayers[size_t(n)]->DeleteContents();
    UpdateLastUsed();
    return 1;
}

int CVXJob::MoveMthDataLayerAboveNthDataLayer(int m, int n)
{
    // Layer moves renumber slots the journal refers to.
    m_undo.Clear();
    if (m < 0 || m >= kVXDataLayerSlots || n < 0 || n >= kVXDataLayerSlots)
        return 0;
    // Neighbouring swaps carry the layer along and keep the order of the others. Moving up, it
    // stops just before the layer at n: m = 2 and n = 5 leaves it in slot 4, with the old layer 5
    // still in 5. Moving down, it ends in n itself.
    if (m < n) {
        for (int i = m; i < n - 1; ++i)
            m_dataLayers[size_t(i)]->SwapContents(*m_dataLayers[size_t(i + 1)]);
    } else {
        for (int i = m; i > n; --i)
            m_dataLayers[size_t(i)]->SwapContents(*m_dataLayers[size_t(i - 1)]);
    }
    UpdateLastUsed();
    return 1;
}

int CVXJob::MoveListedDataLayersAboveNthDataLayer(std::vector<int>& list, int pos)
{
    // Layer moves renumber slots the journal refers to.
    m_undo.Clear();
    for (int v : list)
        if (v < 0 || v >= kVXDataLayerSlots)
            return 0;
    // A pos equal to the slot count is valid and means after the last layer.
    if (pos < 0 || pos > kVXDataLayerSlots)
        return 0;
    // Take the listed layers out, in order, then put them back in front of pos.
    std::vector<int> order;
    for (int i = 0; i < kVXDataLayerSlots; ++i)
        if (std::find(list.begin(), list.end(), i) == list.end())
            order.push_back(i);
    // pos counts slots before the move, so listed layers below it must not be counted. For list
    // {5, 2} and pos 4, the unlisted slots 0, 1 and 3 give insertAt 3, the order becomes 0, 1, 3,
    // 5, 2, 4, 6 and so on, and list is rewritten to {3, 4}.
    int insertAt = 0;
    for (int i = 0; i < pos; ++i)
        if (std::find(list.begin(), list.end(), i) == list.end())
            ++insertAt;
    order.insert(order.begin() + insertAt, list.begin(), list.end());
    // order[k] = old slot that ends at slot k; apply as a permutation through a scratch job.
    CVXJob scratch;
    // Doing this in place would disturb slots that later entries of order still refer to, so
    // everything goes out to the scratch job first and then comes back.
    for (int k = 0; k < kVXDataLayerSlots; ++k)
        scratch.m_dataLayers[size_t(k)]->SwapContents(*m_dataLayers[size_t(order[size_t(k)])]);
    for (int k = 0; k < kVXDataLayerSlots; ++k)
        m_dataLayers[size_t(k)]->SwapContents(*scratch.m_dataLayers[size_t(k)]);
    for (size_t j = 0; j < list.size(); ++j)
        list[j] = insertAt + int(j);
    UpdateLastUsed();
    return 1;
}

// On return list holds the slots of the new copies instead of the sources. If a source is invalid
// or the last slot is occupied, the result is 0, and the copies made so far stay in the job and in
// list.
int CVXJob::CopyListedDataLayersAboveNthDataLayer(std::vector<int>& list, int pos)
{
    // Layer moves renumber slots the journal refers to.
    m_undo.Clear();
    std::vector<int> placed;
    for (int src : list) {
        const CVXDataLayer* from = GetNthDataLayer(src);
        // The last slot is tested on each round because each copy uses up one slot.
        if (!from || !m_dataLayers[255]->IsBlank()) {
            list = placed;
            return 0;
        }
        const int at = std::clamp(pos + int(placed.size()), 0, 255);
        // Insertion moves the source down when it lies at or below the new slot.
        const int srcNow = src >= at ? src + 1 : src;
        InsertEmptyDataLayerAboveNthDataLayer(at);
        for (int& p : placed)
            if (p >= at)
                ++p;
        m_dataLayers[size_t(at)]->Copy(*m_dataLayers[size_t(srcNow)], 1);
        placed.push_back(at);
    }
    list = placed;
    UpdateLastUsed();
    return 1;
}

namespace {
// Shifts membership bits: bit b (b >= from) moves to b + delta; bits moved off are dropped.
std::bitset<128> ShiftMembership(const std::bitset<128>& m, int from, int delta)
{
    std::bitset<128> r;
    for (int b = 0; b < 128; ++b) {
        if (!m.test(size_t(b)))
            continue;
        const int nb = b >= from ? b + delta : b;
        if (nb >= 0 && nb < 128)
            r.set(size_t(nb));
    }
    return r;
}
} // namespace

int CVXJob::InsertEmptyPhysicalLayerAboveNthPhysicalLayer(int n)
{
    // Layer moves renumber slots the journal refers to.
    m_undo.Clear();
    // Slot 0 cannot be displaced, so n starts at 1. As with data layers, the last slot must be
    // free because its content ends up in n and is deleted.
    if (n < 1 || n >= kVXPhysicalLayerSlots || !m_physLayers[127]->IsPlaceholder())
        return 0;
    for (int i = 127; i > n; --i)
        m_physLayers[size_t(i)]->SwapContents(*m_physLayers[size_t(i - 1)]);
    m_physLayers[size_t(n)]->DeleteContents();
    // Data layers refer to physical layers by bit number, so the bits from n upward have to follow
    // the shifted slots. Inserting at 3 turns membership {1, 3} into {1, 4}, and the new slot
    // starts without members.
    for (auto& d : m_dataLayers)
        if (d->GetMembership().any())
            d->m_membership = ShiftMembership(d->GetMembership(), n, 1);
    UpdateLastUsed();
    return 1;
}

int CVXJob::MoveListedPhysicalLayersAboveNthPhysicalLayer(std::vector<int>& list, int pos)
{
    m_undo.Clear();
    // A repeated slot is refused along with invalid ones, since order would no longer be a
    // permutation.
    for (int v : list)
        if (v < 1 || v >= kVXPhysicalLayerSlots || std::count(list.begin(), list.end(), v) > 1)
            return 0;
    if (pos < 1 || pos > kVXPhysicalLayerSlots)
        return 0;
    const auto listed = [&](int i) { return std::find(list.begin(), list.end(), i) != list.end(); };
    std::vector<int> order; // order[k] = old slot that ends at slot k + 1
    for (int i = 1; i < kVXPhysicalLayerSlots; ++i)
        if (!listed(i))
            order.push_back(i);
    int insertAt = 0;
    for (int i = 1; i < pos && i < kVXPhysicalLayerSlots; ++i)
        if (!listed(i))
            ++insertAt;
    order.insert(order.begin() + insertAt, list.begin(), list.end());
    // The inverse of order, needed to translate membership bits. Moving slot 3 to pos 1 gives the
    // order 3, 1, 2, 4 and so on, hence newSlot[3] = 1, newSlot[1] = 2 and newSlot[2] = 3. A data
    // layer in {2, 3} ends up in {1, 3}.
    std::vector<int> newSlot(kVXPhysicalLayerSlots, 0);
    for (size_t k = 0; k < order.size(); ++k)
        newSlot[size_t(order[k])] = int(k) + 1;
    CVXJob scratch;
    for (int k = 1; k < kVXPhysicalLayerSlots; ++k)
        scratch.m_physLayers[size_t(k)]->SwapContents(*m_physLayers[size_t(order[size_t(k - 1)])]);
    for (int k = 1; k < kVXPhysicalLayerSlots; ++k)
        m_physLayers[size_t(k)]->SwapContents(*scratch.m_physLayers[size_t(k)]);
    for (auto& d : m_dataLayers) {
        std::bitset<128> m;
        // Slot 0 takes no part in the move, so its bit is copied unchanged.
        m.set(0, d->m_membership.test(0));
        for (int b = 1; b < kVXPhysicalLayerSlots; ++b)
            if (d->m_membership.test(size_t(b)))
                m.set(size_t(newSlot[size_t(b)]));
        d->m_membership = m;
    }
    for (size_t j = 0; j < list.size(); ++j)
        list[j] = insertAt + 1 + int(j);
    UpdateLastUsed();
    return 1;
}

// Follows the data layer version, including the partial result in list on failure. The undo
// journal is cleared by the insertion it calls.
int CVXJob::CopyListedPhysicalLayersAboveNthPhysicalLayer(std::vector<int>& list, int pos)
{
    std::vector<int> placed;
    for (int src : list) {
        if (src < 1 || src >= kVXPhysicalLayerSlots || !m_physLayers[127]->IsPlaceholder()) {
            list = placed;
            return 0;
        }
        const int at = std::clamp(pos + int(placed.size()), 1, 127);
        const int srcNow = src >= at ? src + 1 : src;
        InsertEmptyPhysicalLayerAboveNthPhysicalLayer(at);
        for (int& p : placed)
            if (p >= at)
                ++p;
        m_physLayers[size_t(at)]->CopySettings(*m_physLayers[size_t(srcNow)]);
        placed.push_back(at);
    }
    list = placed;
    UpdateLastUsed();
    return 1;
}

int CVXJob::DeleteNthPhysicalLayer(int n)
{
    // Layer moves renumber slots the journal refers to.
    m_undo.Clear();
    if (n < 1 || n >= kVXPhysicalLayerSlots)
        return 0;
    for (auto& d : m_dataLayers) {
        auto m = d->GetMembership();
        // The bit of the deleted layer is cleared before the shift. Otherwise its members would
        // appear to belong to the layer that moves down into n. Deleting 4 turns membership {4, 6}
        // into {5}.
        m.reset(size_t(n));
        d->m_membership = ShiftMembership(m, n + 1, -1);
    }
    // The swaps push the unwanted layer up to the last slot, where it is cleared.
    for (int i = n; i < 127; ++i)
        m_physLayers[size_t(i)]->SwapContents(*m_physLayers[size_t(i + 1)]);
    m_physLayers[127]->DeleteContents();
    UpdateLastUsed();
    return 1;
}

int CVXJob::DeleteListedPhysicalLayers(std::vector<int>& list)
{
    std::vector<int> sorted = list;
    // Deleting from the highest slot down keeps the remaining numbers valid; removing 2 before 5
    // would have moved 5 to 4. Duplicates are dropped because a second pass on the same number
    // would delete the neighbour that moved in.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    int ok = 1;
    // An invalid number makes the result 0 but does not stop the remaining deletions.
    for (int n : sorted)
        ok &= DeleteNthPhysicalLayer(n);
    return ok;
}

void CVXJob::SetEditableLayersViewOnly()
{
    for (auto& d : m_dataLayers)
        if (d->GetViewState() == kVXViewEditable)
            d->SetViewState(kVXViewOnly);
}

// Evaluates the group into one byte per data layer slot, 1 for members, and returns how many there
// are. On a parse error it returns -1 with the mask already zeroed.
int CVXJob::ParseLayerList(const CVXLayerGroup& group, uint8_t mask[256])
{
    std::fill(mask, mask + 256, uint8_t(0));
    CVXLayerSet set;
    QString err;
    CVXLayerGroupParser parser(this, group, group.GetFlags());
    if (!parser.Evaluate(set, (group.GetFlags() & 2) ? &err : nullptr))
        return -1;
    for (int i = 0; i < set.GetCount(); ++i)
        mask[set.GetAt(i)] = 1;
    return set.GetCount();
}

int CVXJob::GetDataLayerNumForLoadContext(int context) const
{
    if (context <= 0)
        return -1;
    for (const auto& d : m_dataLayers)
        if (d->GetLoadResultsContextNum() == context)
            return d->GetLayerNum();
    return -1;
}

int CVXJob::GetPhysLayerNumForLoadContext(int context) const
{
    // An unknown context gives slot -1, which GetNthDataLayer turns into null, so this method also
    // answers -1.
    const CVXDataLayer* d = GetNthDataLayer(GetDataLayerNumForLoadContext(context));
    return d ? d->GetPhysicalLayerMembership() : -1;
}

// Hands out numbers from 1 to 65535 in a cycle, skipping those a data layer still carries. The
// position advances on each try, so a released number is not reused until the cycle returns to it.
// Returns 0 when the whole range is taken.
int CVXJob::AllocateLoadContext()
{
    for (int tries = 0; tries < 65535; ++tries) {
        const int c = m_nextLoadContext;
        m_nextLoadContext = c >= 65535 ? 1 : c + 1;
        if (GetDataLayerNumForLoadContext(c) < 0)
            return c;
    }
    return 0;
}

// ---- tool lists ----

template <class List>
List* CVXJob::FirstEmptyList(int from, int to, int& ok)
{
    // The range is half open, and the callers pass the first slot of the next kind as its end.
    // That depends on aperture, drill, probe and BOM slots following one another in that order.
    for (int i = from; i < to; ++i) {
        CVXToolList* l = m_toolLists[size_t(i)].get();
        if (l->IsEmpty()) {
            // Init drops whatever settings an empty list may still carry before it is handed out
            // as new.
            l->Init();
            l->SetJob(this);
            ok = 1;
            return static_cast<List*>(l);
        }
    }
    ok = 0;
    return nullptr;
}

CVXAperList* CVXJob::GetNewAperList(int& ok)
{
    return FirstEmptyList<CVXAperList>(kVXFirstAperSlot, kVXFirstDrillSlot, ok);
}
CVXDrillRack* CVXJob::GetNewDrillRack(int& ok)
{
    return FirstEmptyList<CVXDrillRack>(kVXFirstDrillSlot, kVXFirstProbeSlot, ok);
}
CVXProbeTable* CVXJob::GetNewProbeTable(int& ok)
{
    return FirstEmptyList<CVXProbeTable>(kVXFirstProbeSlot, kVXBOMSlot, ok);
}

// Empties a tool list, asking first when data layers with objects refer to it. Answers other than
// 1 cancel, set err and leave the list alone. layersOut is filled before the question, so the
// caller has the users even after a cancel.
bool CVXJob::HandleDeleteToolList(CVXToolList* list, QString& err, int* count, std::vector<int>* layersOut)
{
    if (!list)
        return false;
    std::vector<int> users;
    for (const auto& d : m_dataLayers)
        if (d->GetToolListNum() == list->GetToolListNumber() && d->HasObjects())
            users.push_back(d->GetLayerNum());
    if (layersOut)
        *layersOut = users;
    if (!users.empty()) {
        const QString prompt = QStringLiteral("Tool table %1 is used by layer %2. Delete its tools anyway?")
                                   .arg(list->GetStrText())
                                   .arg(users.front() + 1);
        if (LegacyYesNoCancel(prompt) != 1) {
            err = QStringLiteral("Deleting %1 was cancelled because layers use it.").arg(list->GetStrText());
            return false;
        }
    }
    // The number of tools has to be read before Init removes them.
    if (count)
        *count = list->GetNTools();
    list->Init();
    return true;
}

// ---- nets ----

QString CVXJob::GetNetName(int code, int* err, int) const
{
    // A valid code without a name gives an empty string and no error; only a code out of range
    // sets *err. Code 0 may be read here, although SetNetName refuses it.
    if (code < 0 || code > kVXMaxNetCode) {
        if (err)
            *err = 1;
        return {};
    }
    return m_nets.GetName(code);
}

bool CVXJob::SetNetName(int code, const QString& name, int* err)
{
    if (!m_nets.SetName(code, name)) {
        if (err)
            *err = 1;
        return false;
    }
    ChangeVersion();
    return true;
}

// Covers codes used by objects as well as named ones, so the result can exceed the size of the
// name table. It reads the per-chunk maximum instead of visiting each point and line, after
// UpdateExtents has been called on the layer.
int CVXJob::GetHighestNetCode() const
{
    int high = std::max(0, m_nets.GetHighestCode());
    for (const auto& d : m_dataLayers) {
        d->UpdateExtents(2);
        for (int32_t c = 0; c < d->Points().GetChunkCount(); ++c)
            high = std::max(high, d->Points().Summary(c).netMax);
        for (int32_t c = 0; c < d->Lines().GetChunkCount(); ++c)
            high = std::max(high, d->Lines().Summary(c).netMax);
    }
    return high;
}
