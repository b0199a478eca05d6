#pragma once
// Drawn-object records and the chunks that hold them. Records are 24 bytes, little-endian,
// laid out so that the marker word at offset 8 tells purged slots and arc continuation slots
// from objects without reading anything else.

#include <QString>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "vxdb/vxgeometry.h"

class CVXDataLayer;

inline constexpr int32_t kVXCoordLimit = 2'147'473'647;
inline constexpr int32_t kVXMarkerPurged = int32_t(0x800026A1u);       // offset 8: purged slot
inline constexpr int32_t kVXMarkerArcContinuation = int32_t(0x800026A2u); // offset 8: arc's 2nd slot
inline constexpr int32_t kVXMarkerArcOrTestPoint = int32_t(0x800026A3u);  // offset 12 of the head
inline constexpr int kVXChunkSlots = 1024;
inline constexpr int kVXMaxToolNumber = 16'383;
inline constexpr int kVXMaxNetCode = 262'143;
inline constexpr unsigned kVXEditCodeMask = 0xFFF;
inline constexpr int kVXMaxFiducial = 4095;

// Edit-code bits.
inline constexpr unsigned kVXEditDeleted = 0x001;
inline constexpr unsigned kVXEditSuperseded = 0x002;
inline constexpr unsigned kVXEditChanged = 0x008;
inline constexpr unsigned kVXEditMarked = 0x010;
inline constexpr unsigned kVXEditStartMarked = 0x020;
inline constexpr unsigned kVXEditEndMarked = 0x040;
// The mark bits, which marking sets and clears without making the chunk's summary stale.
inline constexpr unsigned kVXEditMarkBits = kVXEditMarked | kVXEditStartMarked | kVXEditEndMarked;

// Polygon marks (the values GetPolygonMarks answers).
inline constexpr unsigned kVXPolyFirst = 1;        // first edge of a polygon
inline constexpr unsigned kVXPolyLast = 4;         // last edge of the polygon
inline constexpr unsigned kVXPolyContourFirst = 8; // first edge of a further contour
inline constexpr unsigned kVXPolyContourLast = 16; // last edge of a contour that is not the last

constexpr bool VXIsMarkerWord(int32_t w)
{
    return w == kVXMarkerPurged || w == kVXMarkerArcContinuation || w == kVXMarkerArcOrTestPoint;
}
constexpr bool VXIsStorableCoord(int64_t v) { return v >= -kVXCoordLimit && v <= kVXCoordLimit; }

// Fields shared by both record kinds: word 0 (bits 2-15 tool number), word 1 (bits 4-15 edit
// code), word 2 (bits 14-31 net code).
struct CVXDrawObj {
    uint16_t w0 = 0;
    uint16_t w1 = 0;
    uint32_t w2 = 0;
    int32_t x0 = 0; // offset 8: the marker word

    bool IsPurged() const { return x0 == kVXMarkerPurged; }
    // A slot that is no object: purged, or the second slot of an arc.
    bool IsMarkerSlot() const { return x0 == kVXMarkerPurged || x0 == kVXMarkerArcContinuation; }

    int GetToolNumber() const { return w0 >> 2; }
    void SetToolNumberRaw(int n) { w0 = uint16_t((w0 & 0x3) | ((unsigned(n) & 0x3FFF) << 2)); }
    unsigned GetEditCode() const { return w1 >> 4; }
    void SetEditCodeRaw(unsigned code) { w1 = uint16_t((w1 & 0xF) | ((code & kVXEditCodeMask) << 4)); }
    int GetNetCode() const { return int(w2 >> 14); }
    void SetNetCodeRaw(int code) { w2 = (w2 & 0x3FFF) | ((uint32_t(code) & 0x3FFFF) << 14); }
    // 0 Middle, 1 End, 2 Isolated, 3 Loop.
    int GetNetPointType() const { return int(w2 & 0x3); }
    void SetNetPointType(int t) { w2 = (w2 & ~0x3u) | (uint32_t(t) & 0x3); }
};

// Pads, holes and part placements.
struct CVXPointObj : CVXDrawObj {
    int32_t y = 0;
    uint32_t orient = 0;   // bits 0-2 orientation flags, 3-31 rotation in 1/1000 degree
    uint32_t partText = 0; // parts: index into the layer's part-text pool

    static CVXPointObj Make(int32_t x, int32_t y, int tool);

    int32_t GetX() const { return x0; }
    int32_t GetY() const { return y; }
    bool IsTestPoint() const { return (w0 & 0x1) != 0; }
    void SetTestPoint(bool on) { w0 = uint16_t(on ? (w0 | 0x1) : (w0 & ~0x1)); }
    bool IsCovered() const { return (w0 & 0x2) != 0; }
    void SetCovered(bool on) { w0 = uint16_t(on ? (w0 | 0x2) : (w0 & ~0x2)); }
    // Clear: the object takes away from its own layer's image.
    bool IsClear() const { return (w1 & 0x1) != 0; }
    void SetClear(bool on) { w1 = uint16_t(on ? (w1 | 0x1) : (w1 & ~0x1)); }
    bool GetIsPart() const { return (w1 & 0x8) != 0; }
    void SetIsPart(bool on) { w1 = uint16_t(on ? (w1 | 0x8) : (w1 & ~0x8)); }
    int GetFiducial() const { return int((w2 >> 2) & 0xFFF); }
    void SetFiducial(int f) { w2 = (w2 & ~(0xFFFu << 2)) | ((uint32_t(f) & 0xFFF) << 2); }
    // Bits 0-1 quarter turns counter-clockwise, bit 2 then mirrored in x.
    unsigned GetOrientFlags() const { return orient & 0x7; }
    void SetOrientFlags(unsigned f) { orient = (orient & ~0x7u) | (f & 0x7); }
    // 0-359,999 thousandths of a degree.
    unsigned GetRotationMilliDegrees() const { return orient >> 3; }
    void SetRotationMilliDegrees(unsigned m) { orient = (orient & 0x7) | ((m % 360000u) << 3); }
    double GetRotateDegrees() const { return GetRotationMilliDegrees() / 1000.0; }
    // Orientation code 0-7 of the geometry to the record's flags and back.
    static unsigned OrientFlagsFromCode(int code);
    static int OrientCodeFromFlags(unsigned flags);
};

// Traces, routs, arcs (two slots), test points (probe layers) and polygon edges.
struct CVXLineObj : CVXDrawObj {
    int32_t y0 = 0; // start Y; kVXMarkerArcOrTestPoint on the head of an arc or test point
    int32_t x1 = 0; // end X; start Y of an arc or test point head
    int32_t y1 = 0; // end Y; form (1 arc, 2 test point) of a head

    static CVXLineObj MakeSegment(int32_t xs, int32_t ys, int32_t xe, int32_t ye, int tool);
    static CVXLineObj MakeTestPoint(int32_t x, int32_t y, int tool);
    // Head and continuation slot of an arc; the radius is computed from start and centre.
    static void MakeArc(int32_t xs, int32_t ys, int32_t xe, int32_t ye, int32_t xc, int32_t yc,
                        bool clockwise, int tool, CVXLineObj out[2]);

    bool IsArcOrTestPoint() const { return y0 == kVXMarkerArcOrTestPoint; }
    bool IsArcHead() const { return IsArcOrTestPoint() && y1 == 1; }
    bool IsTestPoint() const { return IsArcOrTestPoint() && y1 == 2; }
    bool IsClear() const { return (w1 & 0x8) != 0; }
    void SetClear(bool on) { w1 = uint16_t(on ? (w1 | 0x8) : (w1 & ~0x8)); }
    bool GetIsClockwise() const { return (w1 & 0x4) != 0; }
    void SetClockwise(bool on) { w1 = uint16_t(on ? (w1 | 0x4) : (w1 & ~0x4)); }
    // 0-3.
    int GetCompensation() const { return w1 & 0x3; }
    void SetCompensation(int c) { w1 = uint16_t((w1 & ~0x3) | (c & 0x3)); }
    unsigned GetPolygonMarks() const;
    void SetPolygonMarks(unsigned marks);

    int32_t GetXStart() const { return x0; }
    int32_t GetYStart() const { return IsArcOrTestPoint() ? x1 : y0; }
    // A straight segment's centre-line extents.
    CVXRect GetCenterlineExtents() const;
    // Plain segments only; arcs keep their end in the continuation slot.
    int32_t GetSegmentXEnd() const { return x1; }
    int32_t GetSegmentYEnd() const { return y1; }

    // Continuation slot fields.
    uint32_t ContRadius() const { return uint32_t(w0) | uint32_t(w1) << 16; }
    int32_t ContXEnd() const { return int32_t(w2); }
    int32_t ContYEnd() const { return y0; }
    int32_t ContXCenter() const { return x1; }
    int32_t ContYCenter() const { return y1; }
};

class CVXDataLayer;

// Record helpers: views of the current object's records, valid while the layer is not changed.
// They write records only; the caller tells the layer (NoteRecordChanged).
class CVXPartObj {
public:
    explicit CVXPartObj(const CVXPointObj& record) : m_o(record) {}
    QString GetRefDeg(const CVXDataLayer* layer) const;
    // The part number of the part's component.
    QString GetPartID(const CVXDataLayer* layer) const;
    int GetNetCode() const { return m_o.GetNetCode(); }
    int GetFiducial() const { return m_o.GetFiducial(); }

private:
    const CVXPointObj& m_o;
};

class CVXTestpointObj {
public:
    explicit CVXTestpointObj(CVXLineObj& head) : m_h(head) {}
    CVXRect GetCenterlineExtents() const { return {m_h.x0, m_h.x1, m_h.x0, m_h.x1}; }
    void SetXStart(int32_t x) { m_h.x0 = x; }
    void SetYStart(int32_t y) { m_h.x1 = y; }

protected:
    CVXLineObj& m_h;
};

class CVXArcOrTestpointObj : public CVXTestpointObj {
public:
    CVXArcOrTestpointObj(CVXLineObj& head, CVXLineObj* continuation) : CVXTestpointObj(head), m_c(continuation) {}
    // The radius from the start and the centre (arcs only).
    void UpdateRadius();

protected:
    CVXLineObj* m_c;
};

class CVXArcObj : public CVXArcOrTestpointObj {
public:
    CVXArcObj(CVXLineObj& head, CVXLineObj& continuation) : CVXArcOrTestpointObj(head, &continuation) {}
    // Start, end and the axis extremes inside the sweep.
    CVXRect GetCenterlineExtents() const;
    // A new centre; the radius follows the start point, and the end point is moved onto the
    // circle when it lies farther than tolerance from it. False for a radius beyond the
    // coordinate limit (nothing changed).
    bool SetCenter(int32_t x, int32_t y, int tolerance = 2540, int = 1);
};

inline CVXRect VXLineCenterlineExtents(const CVXLineObj& o)
{
    CVXRect r(o.x0, o.y0, o.x1, o.y1);
    r.Normalize();
    return r;
}

static_assert(sizeof(CVXPointObj) == 24 && sizeof(CVXLineObj) == 24);
// The records derive from the common fields; offsetof on them is well defined on every compiler we
// use (no virtuals, all public), though not standard layout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CVXPointObj, x0) == 8 && offsetof(CVXPointObj, y) == 12 &&
              offsetof(CVXPointObj, orient) == 16 && offsetof(CVXPointObj, partText) == 20);
static_assert(offsetof(CVXLineObj, y0) == 12 && offsetof(CVXLineObj, x1) == 16 &&
              offsetof(CVXLineObj, y1) == 20);
#pragma GCC diagnostic pop
static_assert(std::is_trivially_copyable_v<CVXPointObj> && std::is_trivially_copyable_v<CVXLineObj>);

// A polygon held whole inside one chunk: its first and last slot and its extents.
struct VXChunkPolygon {
    int32_t first = 0;
    int32_t last = 0;
    CVXRect extents = CVXRect::Empty();
};

// What a box walk tests of a chunk's records, a byte per field, so that the walk reads a small
// part of the records' bytes: pads their centre's x and y, segments the low and high x and y of
// their centre line, each as its step on a grid of at most 255 steps over the chunk's centre
// lines, and the deleted and superseded bits of the edit code. A record the walk must read
// itself (no object, an arc, a test point, a pad turned by an angle, an edit code beyond those
// bits and the mark bits) has 255 in the first plane. Made with the chunk's summary, valid while
// the summary is.
struct VXCellAxis {
    int32_t base = 0;
    uint32_t step = 1;
    uint64_t mul = 0; // 2^64 / step rounded up: floor(n / step) = n * mul >> 64 for n < 2^32
    int32_t lowMax = 0; // the largest low value and the smallest high value
    int32_t highMin = 0;

    void Set(int32_t lo, int32_t hi)
    {
        base = lo;
        step = uint32_t((int64_t(hi) - lo) / 255 + 1);
        mul = step > 1 ? ~uint64_t(0) / step + 1 : 0;
    }
    uint8_t Cell(int32_t v) const
    {
        const uint64_t n = uint64_t(int64_t(v) - base);
        return uint8_t(step > 1 ? uint64_t((unsigned __int128)n * mul >> 64) : n);
    }
};

struct VXCellIndex {
    int32_t count = -1; // records covered; -1 when there is no index
    int32_t stride = 0; // bytes per plane: count rounded up to 64
    VXCellAxis x, y;
    // Planes: pads x, y; segments x low, x high, y low, y high; then the edit-code bits.
    std::unique_ptr<uint8_t[]> cells;
    size_t capacity = 0;

    static constexpr uint8_t kReadRecord = 255;
    static constexpr unsigned kCodeBits = kVXEditDeleted | kVXEditSuperseded;
    const uint8_t* Plane(int i) const { return cells.get() + size_t(i) * size_t(stride); }

    template <class Obj>
    void Build(const Obj* records, int32_t count);
    void Drop() { count = -1; }
};

template <class Obj>
void VXCellIndex::Build(const Obj* records, int32_t n)
{
    constexpr bool kLines = std::is_same_v<Obj, CVXLineObj>;
    constexpr int kPlanes = kLines ? 5 : 3;
    const auto readItself = [](const Obj& o) {
        if (o.IsMarkerSlot() || (o.GetEditCode() & ~(kVXEditMarkBits | kCodeBits)) != 0)
            return true;
        if constexpr (kLines)
            return o.IsArcOrTestPoint();
        else
            return o.GetRotationMilliDegrees() != 0;
    };
    int32_t xlo = INT32_MAX, xhi = INT32_MIN, ylo = INT32_MAX, yhi = INT32_MIN;
    int32_t xLowMax = INT32_MIN, xHighMin = INT32_MAX, yLowMax = INT32_MIN, yHighMin = INT32_MAX;
    for (int32_t s = 0; s < n; ++s) {
        const Obj& o = records[s];
        if (readItself(o))
            continue;
        int32_t lx, hx, ly, hy;
        if constexpr (kLines) {
            lx = std::min(o.x0, o.x1), hx = std::max(o.x0, o.x1);
            ly = std::min(o.y0, o.y1), hy = std::max(o.y0, o.y1);
        } else {
            lx = hx = o.x0;
            ly = hy = o.y;
        }
        xlo = std::min(xlo, lx), xhi = std::max(xhi, hx), ylo = std::min(ylo, ly), yhi = std::max(yhi, hy);
        xLowMax = std::max(xLowMax, lx), xHighMin = std::min(xHighMin, hx);
        yLowMax = std::max(yLowMax, ly), yHighMin = std::min(yHighMin, hy);
    }
    if (xlo > xhi)
        xlo = xhi = ylo = yhi = xLowMax = xHighMin = yLowMax = yHighMin = 0;
    x.Set(xlo, xhi);
    y.Set(ylo, yhi);
    x.lowMax = xLowMax, x.highMin = xHighMin, y.lowMax = yLowMax, y.highMin = yHighMin;
    stride = (n + 63) / 64 * 64;
    const size_t bytes = size_t(stride) * kPlanes;
    if (bytes > capacity || bytes * 2 < capacity) {
        cells = std::make_unique<uint8_t[]>(bytes);
        capacity = bytes;
    }
    uint8_t* p[kPlanes];
    for (int i = 0; i < kPlanes; ++i)
        p[i] = cells.get() + size_t(i) * size_t(stride);
    for (int32_t s = 0; s < stride; ++s) {
        if (s >= n || readItself(records[s])) {
            p[0][s] = kReadRecord;
            for (int i = 1; i < kPlanes; ++i)
                p[i][s] = 0;
            continue;
        }
        const Obj& o = records[s];
        if constexpr (kLines) {
            p[0][s] = x.Cell(std::min(o.x0, o.x1));
            p[1][s] = x.Cell(std::max(o.x0, o.x1));
            p[2][s] = y.Cell(std::min(o.y0, o.y1));
            p[3][s] = y.Cell(std::max(o.y0, o.y1));
        } else {
            p[0][s] = x.Cell(o.x0);
            p[1][s] = y.Cell(o.y);
        }
        p[kPlanes - 1][s] = uint8_t(o.GetEditCode() & kCodeBits);
    }
    count = n;
}

// Record arrays of full chunks (1,024 records of 24 bytes, either kind) freed by one layer serve
// the next chunk made: filling a job after another was freed then takes no fresh pages from the
// system, which on some machines costs more than writing them. Up to 64 MiB are kept.
void* VXTakeChunkArray();
// False when the store is full: the caller frees the array.
bool VXKeepChunkArray(void* array);

template <class Obj>
struct VXChunkArrayDeleter {
    int32_t capacity = 0;
    void operator()(Obj* p) const
    {
        static_assert(std::is_trivially_destructible_v<Obj>);
        if (capacity != kVXChunkSlots || !VXKeepChunkArray(p))
            ::operator delete(p);
    }
};

// One chunk: a fixed block of records (oversize only for a polygon of more than 1,024 edges).
template <class Obj>
class VXChunk {
public:
    explicit VXChunk(int32_t capacity = kVXChunkSlots) : m_capacity(capacity), m_records(NewRecords(capacity), {capacity})
    {
    }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetCount() const { return m_count; }
    int32_t GetFree() const { return m_capacity - m_count; }
    Obj& operator[](int32_t slot) { return m_records[size_t(slot)]; }
    const Obj& operator[](int32_t slot) const { return m_records[size_t(slot)]; }
    Obj* data() { return m_records.get(); }
    const Obj* data() const { return m_records.get(); }
    // Appends count records; the caller checks the room.
    int32_t Append(const Obj* records, int32_t count)
    {
        const int32_t at = m_count;
        for (int32_t i = 0; i < count; ++i)
            m_records[size_t(at + i)] = records[i];
        m_count += count;
        return at;
    }
    std::vector<VXChunkPolygon>& Polygons() { return m_polygons; }
    const std::vector<VXChunkPolygon>& Polygons() const { return m_polygons; }
    void Truncate(int32_t count) { m_count = count; }
    // Made when the chunk's summary is; none for a chunk with polygons (a box meets their
    // edges as a whole) or an oversize one.
    const VXCellIndex& Cells() const { return m_cells; }
    void UpdateCells()
    {
        if (m_count > kVXChunkSlots || !m_polygons.empty())
            m_cells.Drop();
        else
            m_cells.Build(m_records.get(), m_count);
    }

private:
    static Obj* NewRecords(int32_t capacity)
    {
        void* p = capacity == kVXChunkSlots ? VXTakeChunkArray() : nullptr;
        if (!p)
            p = ::operator new(size_t(capacity) * sizeof(Obj));
        Obj* records = static_cast<Obj*>(p);
        std::uninitialized_value_construct_n(records, size_t(capacity));
        return records;
    }

    int32_t m_capacity;
    int32_t m_count = 0;
    std::unique_ptr<Obj[], VXChunkArrayDeleter<Obj>> m_records;
    std::vector<VXChunkPolygon> m_polygons;
    VXCellIndex m_cells;
};

using CVXPointChunk = VXChunk<CVXPointObj>;
using CVXLineChunk = VXChunk<CVXLineObj>;

// Per-chunk summary kept in a dense array beside the chunk pointers, so skipping a chunk or a
// group of chunks never touches their records.
struct VXChunkSummary {
    // Of every record, deleted and superseded ones too (searches by area may ask for those).
    CVXRect extents = CVXRect::Empty();
    // Of the records still there (not deleted or superseded): the layer's extents.
    CVXRect liveExtents = CVXRect::Empty();
    unsigned editUnion = 0;
    int32_t netMin = 0; // over non-zero net codes; 0/0 when there are none
    int32_t netMax = 0;
    int32_t next = -1;
    int32_t prev = -1;
    // Group fields: valid on the first chunk of each group of kVXChunkGroup chunks.
    CVXRect groupExtents = CVXRect::Empty();
    unsigned groupEditUnion = 0;
    int32_t groupNetMin = 0;
    int32_t groupNetMax = 0;
    int32_t groupNext = -1; // first chunk after the group
    uint32_t serialBase = 0;
    bool dirty = true;
};
inline constexpr int kVXChunkGroup = 16;

// The chunks of one kind of one layer.
template <class Obj>
class VXChunkList {
public:
    using Chunk = VXChunk<Obj>;

    int32_t GetChunkCount() const { return int32_t(m_chunks.size()); }
    // i must be a chunk index (0 <= i < GetChunkCount()).
    const Chunk* GetChunkUnchecked(int32_t i) const { return m_chunks[size_t(i)].get(); }
    Chunk* GetChunk(int32_t i) { return i >= 0 && i < GetChunkCount() ? m_chunks[size_t(i)].get() : nullptr; }
    const Chunk* GetChunk(int32_t i) const
    {
        return i >= 0 && i < GetChunkCount() ? m_chunks[size_t(i)].get() : nullptr;
    }
    VXChunkSummary& Summary(int32_t i) { return m_summaries[size_t(i)]; }
    const VXChunkSummary& Summary(int32_t i) const { return m_summaries[size_t(i)]; }
    bool IsTreeValid() const { return m_treeValid; }
    void InvalidateTree() { m_treeValid = false; }
    void SetTreeValid() { m_treeValid = true; }
    void MarkDirty(int32_t chunk)
    {
        m_summaries[size_t(chunk)].dirty = true;
        m_treeValid = false;
    }
    // Slots in use over all chunks (purged and continuation slots included).
    int64_t GetSlotCount() const { return m_slots; }
    bool IsEmpty() const { return m_slots == 0; }

    // Appends records that must stay in one chunk (an arc's two slots, a polygon's edges).
    // Answers the (chunk, slot) of the first.
    std::pair<int32_t, int32_t> Append(const Obj* records, int32_t count);
    void Clear()
    {
        m_chunks.clear();
        m_summaries.clear();
        m_treeValid = false;
        m_slots = 0;
    }
    uint32_t NextSerial() const { return m_nextSerial; }
    // A new chunk holding a copy of another's records and polygon table.
    void AppendChunkCopy(const Chunk& other)
    {
        const int32_t c = NewChunk(other.GetCapacity());
        m_chunks[size_t(c)]->Append(other.data(), other.GetCount());
        m_chunks[size_t(c)]->Polygons() = other.Polygons();
        m_slots += other.GetCount();
    }
    void AppendChunkCopy(const Obj* records, int32_t count)
    {
        const int32_t c = NewChunk(count > kVXChunkSlots ? count : kVXChunkSlots);
        m_chunks[size_t(c)]->Append(records, count);
        m_slots += count;
    }

private:
    int32_t NewChunk(int32_t capacity);

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<VXChunkSummary> m_summaries;
    bool m_treeValid = false;
    int64_t m_slots = 0;
    uint32_t m_nextSerial = 0;
};

template <class Obj>
int32_t VXChunkList<Obj>::NewChunk(int32_t capacity)
{
    const int32_t index = GetChunkCount();
    m_chunks.push_back(std::make_unique<Chunk>(capacity));
    VXChunkSummary s;
    s.prev = index - 1;
    s.serialBase = m_nextSerial;
    m_nextSerial += uint32_t(capacity);
    if (index > 0)
        m_summaries.back().next = index;
    m_summaries.push_back(s);
    return index;
}

template <class Obj>
std::pair<int32_t, int32_t> VXChunkList<Obj>::Append(const Obj* records, int32_t count)
{
    int32_t chunk = GetChunkCount() - 1;
    if (chunk < 0 || m_chunks[size_t(chunk)]->GetFree() < count)
        chunk = NewChunk(count > kVXChunkSlots ? count : kVXChunkSlots);
    const int32_t slot = m_chunks[size_t(chunk)]->Append(records, count);
    m_slots += count;
    MarkDirty(chunk);
    return {chunk, slot};
}
