#pragma once
// Data layers (the drawn objects of one source, in point and line chunks), physical layers
// (the board's stack) and the step-and-repeat placements of a data layer.

#include <QString>

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxgeometry.h"
#include "vxdb/vxobject.h"

class CVXArchive;
class CVXJob;
class CVXDataLayer;
class CVXDrawRef;
class CVXToolList;
class CVXAperList;
class CVXDrillRack;
class CVXBOM;

inline constexpr int kVXDataLayerSlots = 256;
inline constexpr int kVXPhysicalLayerSlots = 128;
// The job's tool-list slots: 128 aperture lists, then 128 drill racks, then 128 probe tables,
// then the bill of materials.
inline constexpr int kVXToolListsPerKind = 128;
inline constexpr int kVXFirstAperSlot = 0;
inline constexpr int kVXFirstDrillSlot = kVXFirstAperSlot + kVXToolListsPerKind;
inline constexpr int kVXFirstProbeSlot = kVXFirstDrillSlot + kVXToolListsPerKind;
inline constexpr int kVXBOMSlot = kVXFirstProbeSlot + kVXToolListsPerKind;
inline constexpr int kVXToolListSlots = kVXBOMSlot + 1;
static_assert(kVXBOMSlot == 384 && kVXToolListSlots == 385, "workfiles store these slot numbers");

// What a tool-list slot holds; a data layer's slot says what it draws.
enum class VXToolListKind { None, Apertures, Drills, Probes, BOM };

constexpr VXToolListKind VXToolListKindOfSlot(int slot)
{
    if (slot < kVXFirstAperSlot || slot >= kVXToolListSlots)
        return VXToolListKind::None;
    if (slot < kVXFirstDrillSlot)
        return VXToolListKind::Apertures;
    if (slot < kVXFirstProbeSlot)
        return VXToolListKind::Drills;
    if (slot < kVXBOMSlot)
        return VXToolListKind::Probes;
    return VXToolListKind::BOM;
}
constexpr bool VXIsAperSlot(int slot) { return VXToolListKindOfSlot(slot) == VXToolListKind::Apertures; }
constexpr bool VXIsDrillSlot(int slot) { return VXToolListKindOfSlot(slot) == VXToolListKind::Drills; }
inline constexpr int kVXMaxPlacements = 65'535;

// A data layer's view state; workfiles store these numbers.
inline constexpr int kVXViewHidden = 0;
inline constexpr int kVXViewOnly = 1;
inline constexpr int kVXViewEditable = 2;
// A data layer's polarity; workfiles store these numbers. Negative fills the area and draws the
// objects clear; composite draws the objects clear with no fill.
inline constexpr int kVXPolarityPositive = 0;
inline constexpr int kVXPolarityNegative = 1;
inline constexpr int kVXPolarityComposite = 2;

// One placement of a data layer: an orthogonal matrix and an offset. Placement 0 is the
// layer's own position and is always offset-only.
class CVXStepAndRepeatInfo {
public:
    explicit CVXStepAndRepeatInfo(CVXDataLayer* layer = nullptr) : m_layer(layer) {}

    CVXDataLayer* GetDataLayer() const { return m_layer; }
    int32_t GetXOffset() const { return m_offset.x; }
    int32_t GetYOffset() const { return m_offset.y; }
    void SetOffset(int32_t x, int32_t y);
    const CVXOrthoTransformMatrix& GetTransformMatrix() const { return m_matrix; }
    void SetTransformMatrix(const CVXOrthoTransformMatrix& m);
    bool IsOffsetOnly() const { return m_matrix == CVXOrthoTransformMatrix(); }
    bool IsOriginal() const;
    // Bit 0 hidden, bit 1 deleted (kept for undo), 0x10 marked.
    unsigned GetEditCode() const { return m_flags; }
    void SetEditCode(unsigned code);
    const QString& GetDescription() const;
    CVXRect GetExtents() const;
    int32_t TransformAndOffsetX(int32_t x, int32_t y) const;
    int32_t TransformAndOffsetY(int32_t x, int32_t y) const;
    void TransformAndOffset(CVXRect& r) const;
    void TransformAndOffset(int32_t& x, int32_t& y) const { m_matrix.TransformAndOffset(x, y, m_offset.x, m_offset.y); }
    CVXPoint GetRelativeCenter() const;
    static void SetTransformAndCenter(CVXStepAndRepeatInfo& copy, int code, CVXPoint centre);
    friend bool operator==(const CVXStepAndRepeatInfo& a, const CVXStepAndRepeatInfo& b)
    {
        return a.m_layer == b.m_layer && a.m_offset == b.m_offset && a.m_matrix == b.m_matrix;
    }

    void Serialize(CVXArchive& ar);

private:
    friend class CVXDataLayer;
    friend class CVXJob;
    void UpdateText() { m_textValid = false; }
    CVXDataLayer* m_layer;
    CVXPoint m_offset;
    CVXOrthoTransformMatrix m_matrix;
    unsigned m_flags = 0;
    // Made on demand: a job has hundreds of placements that nobody reads.
    mutable QString m_text;
    mutable bool m_textValid = false;
};

// A load-results tree node.
class CVXResult {
public:
    CVXResult(const QString& text = {}, CVXResult* parent = nullptr, int typeId = 0);
    int GetResultTypeID() const { return m_type; }
    void SetResultTypeID(int t) { m_type = t; }
    int GetSeverity() const { return m_severity; }
    void SetSeverity(int s) { m_severity = s; }
    const QString& GetStrText() const { return m_text; }
    void SetText(const QString& t) { m_text = t; }
    int GetLineNumber() const { return m_line; }
    void SetLineNumber(int n) { m_line = n; }
    const QString& GetDataText() const { return m_data; }
    void SetDataText(const QString& d) { m_data = d; }
    CVXResult* GetParent() const { return m_parent; }
    int GetChildCount() const { return int(m_children.size()); }
    CVXResult* GetChild(int i) const { return i >= 0 && i < GetChildCount() ? m_children[size_t(i)].get() : nullptr; }
    CVXResult* AppendChild(std::unique_ptr<CVXResult> child);
    std::unique_ptr<CVXResult> TakeCurrentChild();
    void SetAtFirstElement() { m_cursor = 0; }
    CVXResult* GetCurElAndIncrementList();
    QString GetSeverityAsString() const { return GetStrForSeverity(m_severity); }
    static QString GetStrForSeverity(int severity);
    std::unique_ptr<CVXResult> Clone(CVXResult* parent = nullptr) const;
    int CountNodes() const;

    void Serialize(CVXArchive& ar, int depth, int* nodesLeft);

private:
    int m_type = 0;
    int m_severity = 0;
    QString m_text;
    int m_line = 0;
    QString m_data;
    CVXResult* m_parent;
    std::vector<std::unique_ptr<CVXResult>> m_children;
    size_t m_cursor = 0;
};

// Where a data layer's objects came from.
struct CVXImportRecord {
    // The file read; for a member of an archive, the archive (the member's extracted copy is
    // gone once the import ends).
    QString path;
    // The member of the archive at path that was read; empty for a plain file. Workfiles keep it
    // at the end of the layer's section, and only for such layers.
    QString archiveMember;
    uint32_t flavour = 0;
    QString loadParameters;
    int toolListSlot = -1;
    bool importMark = false;
    int loadContext = 0;
    int physicalLayer = -1;
    friend bool operator==(const CVXImportRecord&, const CVXImportRecord&) = default;
};

// The start of a polarity run: from these positions on (counted over the slots in use of each
// list, in chunk order), objects of both lists are clear (or dark). Only a layer with clear
// objects has runs; objects before the first run are dark, and runs alternate.
struct VXPolarityRun {
    int64_t pointStart = 0;
    int64_t lineStart = 0;
    bool clear = false;
    friend bool operator==(const VXPolarityRun&, const VXPolarityRun&) = default;
};

// Where an appended object went.
struct VXObjPos {
    int32_t chunk = -1;
    int32_t slot = -1;
    bool IsValid() const { return chunk >= 0; }
};

class CVXDataLayer : public CVXObject {
public:
    CVXDataLayer(CVXJob* job, int slot);
    ~CVXDataLayer() override;
    CVXDataLayer(const CVXDataLayer&) = delete;
    CVXDataLayer& operator=(const CVXDataLayer&) = delete;

    CVXJob* GetJob() const { return m_job; }
    int GetLayerNum() const { return m_slot; }
    QString GetStrShortText() const;
    QString GetStrText() const;
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name);

    // Blank: no objects, on no physical layer, neither name nor source-file name.
    bool IsBlank() const;
    bool HasObjects() const { return !m_points.IsEmpty() || !m_lines.IsEmpty(); }

    const CVXImportRecord& GetImportRecord() const { return m_import; }
    // For writing: the layer counts as used from here on (the last used index is raised).
    CVXImportRecord& ImportRecord();
    const QString& GetSourceFileName() const { return m_import.path; }
    bool GetImportMark() const { return m_import.importMark; }
    int GetLoadResultsContextNum() const { return m_import.loadContext; }
    void ClearImportRecord() { m_import = {}; }
    CVXResult* GetLoadResults() const { return m_results.get(); }
    void SetLoadResults(std::unique_ptr<CVXResult> root) { m_results = std::move(root); }

    int GetViewState() const { return m_viewState; }
    bool SetViewState(int state);
    int GetPolarity() const { return m_polarity; }
    bool SetPolarity(int polarity);
    bool IsNegative() const { return m_polarity == kVXPolarityNegative; }
    bool ClearsObjects() const { return m_polarity != kVXPolarityPositive; }
    int GetPointColor() const { return m_pointColor; }
    int GetLineColor() const { return m_lineColor; }
    void SetPointColor(int c, int* out = nullptr);
    void SetLineColor(int c, int* out = nullptr);

    int GetToolListNum() const { return m_toolList; }
    bool SetToolListNum(int slot, int flag = 0, int code = 0, int* err = nullptr);
    bool SetAperListNum(int k, int flag = 0, int code = 0, int* err = nullptr);
    bool SetDrillRackNum(int k, int flag = 0, int code = 0, int* err = nullptr);
    CVXToolList* GetToolList() const;
    CVXAperList* GetAperList() const;
    CVXDrillRack* GetDrillRack() const;
    CVXBOM* GetBOM() const;
    // 0 pads/traces, 1 holes/routs, 2 probes, 3 parts, -1 no kind.
    int GetKind() const;
    bool IsHoleOrRoutLayer() const { return GetKind() == 1; }

    // Membership: bit 0 through (hole/rout layers), bits 1-127 explicit physical layers.
    void SetIsOnNthPhysicalLayer(int n, bool on);
    bool IsOnNthPhysicalLayer(int n) const;
    bool IsExplicitlyOnNthPhysicalLayer(int n) const { return n >= 0 && n < 128 && m_membership.test(size_t(n)); }
    bool IsOnAnyPhysicalLayer() const { return m_membership.any(); }
    void ClearPhysicalLayerMembership();
    // -1 none, 0 through, else the lowest explicit number.
    int GetPhysicalLayerMembership() const;
    const std::bitset<128>& GetMembership() const { return m_membership; }
    void SetMembership(const std::bitset<128>& m);
    bool IsBottom() const;

    // Objects.
    VXChunkList<CVXPointObj>& Points() { return m_points; }
    const VXChunkList<CVXPointObj>& Points() const { return m_points; }
    VXChunkList<CVXLineObj>& Lines() { return m_lines; }
    const VXChunkList<CVXLineObj>& Lines() const { return m_lines; }
    // Appenders for importers and the generator; coordinates outside the storable range are
    // refused (an invalid position is answered).
    VXObjPos AppendPoint(const CVXPointObj& obj);
    VXObjPos AppendLine(const CVXLineObj& obj);
    VXObjPos AppendArc(const CVXLineObj arc[2]);
    VXObjPos AppendTestPoint(const CVXLineObj& obj) { return AppendLine(obj); }
    // A polygon's edges (segments, and arcs as their two slots) in order; marks are set here:
    // contourStarts lists the index of the first record of each further contour.
    VXObjPos AppendPolygon(const std::vector<CVXLineObj>& records, const std::vector<int>& contourStarts = {});
    VXObjPos AppendPolygon(const CVXLineObj* records, size_t count, const std::vector<int>& contourStarts = {});
    // Appends between these two note the change (the layer's count, the job's version) once at
    // the end rather than once an object: a file's hundred thousand objects go in as one change.
    void BeginAppendBatch();
    void EndAppendBatch();
    // Part reference designators.
    uint32_t AddPartText(const QString& text);
    const QString& GetPartText(uint32_t index) const;
    const std::vector<QString>& GetPartTexts() const { return m_partTexts; }
    bool HasPoints(unsigned require = 0, unsigned exclude = 0, bool includeHidden = true) const;
    bool HasLines(unsigned require = 0, unsigned exclude = 0, bool includeHidden = true) const;
    int64_t CountPoints() const;
    int64_t CountLines() const;
    bool HasClearObjects() const { return m_hasClear; }
    const std::vector<VXPolarityRun>& GetPolarityRuns() const { return m_runs; }
    // Undoing appends: the part-text pool and the polarity runs go back to these lengths.
    void RestoreAppendState(size_t partTexts, size_t runs, bool hasClear);

    // Placements.
    int GetStepAndRepeatCount() const { return int(m_placements.size()); }
    CVXStepAndRepeatInfo* GetNthStepAndRepeat(int i) const
    {
        return i >= 0 && i < GetStepAndRepeatCount() ? m_placements[size_t(i)].get() : nullptr;
    }
    int32_t GetXOffset() const { return m_placements[0]->GetXOffset(); }
    int32_t GetYOffset() const { return m_placements[0]->GetYOffset(); }
    void SetOffset(int32_t x, int32_t y) { m_placements[0]->SetOffset(x, y); }
    CVXStepAndRepeatInfo* AddStepAndRepeat(CVXPoint offset, int code);
    bool RemoveStepAndRepeat(int i);

    // Extents. kind: 0 points, 1 lines, 2 both and the layer rectangle.
    void UpdateExtents(int kind = 2, unsigned mask = 0);
    CVXRect GetExtents() const;
    bool GetStepAndRepeatExtents(CVXRect* out, unsigned require = 0, unsigned exclude = 0) const;
    // One object's extents (centre line grown by its tool), layer coordinates; kind 0 points,
    // 1 lines. A polygon edge answers for its whole polygon.
    CVXRect ObjectExtents(int kind, int32_t chunk, int32_t slot) const;
    // The tool bound rectangle half sizes the extents use.
    void ToolHalfSize(int tool, int32_t* hw, int32_t* hh) const;

    // Change tracking.
    bool IsModified() const { return m_modified; }
    void ClearModified() { m_modified = false; }
    // References made by the drawing threads of one picture step the count of a modified layer
    // at the same time, so these two are atomic; edits change it only while nothing draws.
    uint32_t GetChangeCount() const
    {
        return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_changeCount)).load(std::memory_order_relaxed);
    }
    void IncrementChangeCount()
    {
        std::atomic_ref<uint32_t>(m_changeCount).fetch_add(1, std::memory_order_relaxed);
    }
    unsigned GetChangedCodes(int kind) const { return kind == 0 ? m_changedPoints : m_changedLines; }
    void ClearChangedCodes() { m_changedPoints = m_changedLines = 0; }
    virtual void OnObjectChanged(CVXDrawRef& ref);
    // Record write bookkeeping (kind 0 points, 1 lines).
    void NoteRecordChanged(int kind, int32_t chunk, unsigned oldEditCode);
    // Line extents are stale for objects of this edit code (all when 0).
    void SetHasNewLineExtents(unsigned editCode);
    void ChangeVersion(bool changed = true) override;

    // op 0 set, 1 toggle, 2 clear; kind 0 both, 1 points, 2 lines.
    void ChangeEditCodes(int op, unsigned bits, unsigned require = 0, int kind = 0);
    void MapToolUse(const std::vector<uint32_t>& map, int = 0, int = 0, int notify = 0);
    void RecountMarked(int64_t* points, int64_t* lines) const;

    // Settings; objects too with withObjects.
    void Copy(const CVXDataLayer& other, int withObjects, int = 0);
    // Blanks the slot in place.
    void DeleteContents() override;
    // Rewrites chunks without purged slots.
    void Compact();
    // Reorders a freshly loaded layer's objects in Hilbert order of their centres, so chunk
    // extents are tight: within each polarity run; arcs, polygons and chains of traces that share
    // end points move as units. Only before any reference or undo record exists. Compacts first.
    void SortSpatially();
    // Exchanges everything but the owning job and the slot number.
    void SwapContents(CVXDataLayer& other);

    int explorerShown = 0;
    int explorerSelected = 0;

private:
    friend class CVXJob;
    VXObjPos AppendLines(const CVXLineObj* records, int32_t count, bool clear);
    void NoteAppend(bool clear, bool line);
    void RecomputeSummary(int kind, int32_t chunk);

    CVXJob* m_job;
    int m_slot;
    QString m_name;
    CVXImportRecord m_import;
    std::unique_ptr<CVXResult> m_results;
    int m_viewState = kVXViewEditable;
    int m_polarity = kVXPolarityPositive;
    int m_pointColor = 0;
    int m_lineColor = 0;
    int m_toolList = -1;
    std::bitset<128> m_membership;
    VXChunkList<CVXPointObj> m_points;
    VXChunkList<CVXLineObj> m_lines;
    std::vector<QString> m_partTexts;
    std::vector<std::unique_ptr<CVXStepAndRepeatInfo>> m_placements;
    std::vector<VXPolarityRun> m_runs;
    bool m_hasClear = false;
    bool m_appendBatch = false;
    bool m_batchAppended = false;
    bool m_modified = false;
    uint32_t m_changeCount = 0;
    unsigned m_changedPoints = 0;
    unsigned m_changedLines = 0;
    // The tool list and its summary version the chunk extents were computed with.
    const CVXToolList* m_extentsList = nullptr;
    uint32_t m_extentsListVersion = 0;
};

class CVXPhysicalLayer : public CVXObject {
public:
    CVXPhysicalLayer(CVXJob* job, int slot);

    CVXJob* GetJob() const { return m_job; }
    int GetPhysicalLayerNum() const { return m_slot; }
    QString GetStrShortText() const { return QStringLiteral("P%1").arg(m_slot); }
    QString GetStrText() const;
    const QString& GetName() const { return m_name; }
    void SetName(const QString& name) { m_name = name; ChangeVersion(); }
    // 0-19.
    int GetType() const { return m_type; }
    bool SetType(int type);
    static QString GetTypeNameForType(int type);
    // 0 top, 1 bottom, 2 inner, 3 none.
    int GetSide() const { return m_side; }
    bool SetSide(int side);
    // 0 none, 1 plane, 2 mixed.
    int GetSignalType() const { return m_signal; }
    bool SetSignalType(int t);
    uint8_t GetFacesDown() const { return m_facesDown; }
    void SetFacesDown(uint8_t f) { m_facesDown = f; ChangeVersion(); }
    uint16_t GetSpareWord() const { return m_spare; }
    void SetSpareWord(uint16_t w) { m_spare = w; ChangeVersion(); }
    int GetLastKnownLoadedDataLayer() const { return m_lastKnownLoaded; }
    void SetLastKnownLoadedDataLayer(int n) { m_lastKnownLoaded = n; }
    bool GetEmptyMark() const { return m_emptyMark; }
    void SetEmptyMark(bool on) { m_emptyMark = on; }
    // A placeholder holds only default settings.
    bool IsPlaceholder() const;
    bool ContainsAnyDataLayer() const;
    bool ContainsNegativeDataLayers() const;
    void SetDataLayersViewOnly();
    void SetDataLayersHidden();
    void SetDataLayersEditable();
    void SetHiddenDataLayersVisible();
    void SetEditableDataLayersNonEditable();
    // 0 none, 1 all, 2 some.
    int AreDataLayersVisible() const;
    int AreDataLayersEditable() const;
    void SetDataLayersLineColor(int colour, int = 0);
    void SetDataLayersPointColor(int colour, int = 0);
    // Own settings only; data layers untouched.
    void DeleteContents() override;
    void ChangeVersion(bool changed = true) override;
    void CopySettings(const CVXPhysicalLayer& other);
    void SwapContents(CVXPhysicalLayer& other);

    int explorerShown = 0;
    int explorerSelected = 0;

private:
    friend class CVXJob;
    template <class F>
    void ForEachShownDataLayer(F f) const;
    CVXJob* m_job;
    int m_slot;
    QString m_name;
    int m_type = 0;
    int m_side = 3;
    int m_signal = 0;
    uint8_t m_facesDown = 0;
    uint16_t m_spare = 0;
    int m_lastKnownLoaded = -1;
    bool m_emptyMark = false;
};
