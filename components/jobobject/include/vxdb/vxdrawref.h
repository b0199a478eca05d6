#pragma once
// Cursors over the drawn objects of one data layer. A reference walks a layer's point or line
// chunks, applying its filters (bounding box, edit codes, hidden tools, plating, net pair) as it
// steps, and reads or writes the current object through an optional placement.

#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vxdb/vxcustomiter.h"
#include "vxdb/vxdrawobj.h"
#include "vxdb/vxgeometry.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

// The placement a reference shows its objects through: none, the layer's own (the value 1),
// or a given one.
struct VXPlacementArg {
    const CVXStepAndRepeatInfo* placement = nullptr;
    bool own = false;
    VXPlacementArg() = default;
    VXPlacementArg(std::nullptr_t) {}
    VXPlacementArg(const CVXStepAndRepeatInfo* p) : placement(p) {}
    VXPlacementArg(int v) : own(v == 1) {}
};

class CVXDrawRef {
public:
    virtual ~CVXDrawRef() = default;

    virtual void GoBeforeFirst() = 0;
    virtual void GoAfterLast() = 0;
    virtual bool Next(int skipRect = 0) = 0;
    virtual bool Prev() = 0;
    virtual bool ChunkChanged() const = 0;
    virtual bool GetBoundBox(CVXRect* box, CVXRect* ballStick = nullptr) const = 0;
    virtual void SetBoundBoxFilter(const CVXRect& rect, bool accumulate = false, bool stored = false) = 0;
    virtual QString GetStrProperties() const = 0;
    virtual void ClearEditCodeBits(unsigned bits) = 0;
    virtual void SetEditCodeBits(unsigned bits) = 0;
    virtual void SetEditCode(unsigned code) = 0;
    virtual int32_t GetToolWidth() const = 0;
    virtual bool GetIsPart() const = 0;
    virtual void SetToolNumber(int n) = 0;
    virtual int GetNetCode() const = 0;
    virtual void SetNetCode(int code) = 0;
    virtual double GetRotateDegrees() const = 0;
    // point and tolerance in world units (through the placement).
    virtual bool HitTest(CVXPoint point, int tolerance, int flag = 0) const = 0;
    virtual int GetFirstPointOrLineChunk() const = 0;
    virtual int GetLastPointOrLineChunk() const = 0;
    // 0 when the current object misses the rectangle (world units), non-zero when it meets it.
    virtual int CurrentDrawObjOverlapsRect(const CVXRect& rect) const = 0;
    virtual std::unique_ptr<CVXDrawRef> Clone() const = 0;

    virtual bool IsLine() const = 0;
    virtual bool HasCurrent() const = 0;
    virtual int GetToolNumber() const = 0;
    virtual unsigned GetEditCode() const = 0;
    virtual unsigned GetOrientFlags() const = 0;
    virtual uint32_t GetSerial() const = 0;

    CVXJob* GetJob() const { return m_job; }
    CVXDataLayer* GetLayer() const { return m_layer; }
    const CVXStepAndRepeatInfo* GetPlacement() const { return m_placement; }
    CVXTool* GetTool() const;
    int32_t GetToolHeight() const;
    CVXRect GetToolBoundRect() const;
    // Asks the document to redraw the current object in the marked colour.
    void NotifyMarkedRedraw();

protected:
    CVXDrawRef(CVXDataLayer* layer, VXPlacementArg placement);
    // World (shown) coordinates of a layer point.
    void Show(int32_t& x, int32_t& y) const;
    // Writes a shown coordinate back: unchanged without placement, less the offset through the
    // layer's own placement, false (nothing written) through any other.
    bool Unshow(int32_t& x, int32_t& y) const;
    CVXRect ToLayer(const CVXRect& world) const;

    CVXJob* m_job = nullptr;
    CVXDataLayer* m_layer = nullptr;
    const CVXStepAndRepeatInfo* m_placement = nullptr;
    bool m_offsetOnly = true;
    int m_quarterTurns = 0;
    uint32_t m_changeCount = 0;
};

// The box-hit bit sets of one chunk's records, made without a branch per record.
//
// A record's own box test needs its tool's half sizes; two boxes bracket that test for every
// tool at once: the "sure" box (the filter shrunk by the most negative half size, if any) that
// a record's centre line meeting it meets the filter whatever its tool, and the "loose" box
// (the filter grown by the largest half size) that it must meet to meet the filter at all.
// Only records between the two need their tool's limits.
struct VXBoxBits32 {
    int32_t xlo = 0, xhi = 0, ylo = 0, yhi = 0;
    bool never = false; // an edge lies beyond every coordinate: no record meets the box

    // Edges as 64-bit values (INT64_MIN / INT64_MAX for an edge beyond the coordinate limit).
    static VXBoxBits32 From(int64_t xlo, int64_t xhi, int64_t ylo, int64_t yhi)
    {
        VXBoxBits32 b;
        b.never = xlo > INT32_MAX || ylo > INT32_MAX || xhi < INT32_MIN || yhi < INT32_MIN;
        if (b.never) {
            b.xlo = b.ylo = INT32_MAX;
            b.xhi = b.yhi = INT32_MIN;
            return b;
        }
        b.xlo = int32_t(std::max<int64_t>(xlo, INT32_MIN));
        b.ylo = int32_t(std::max<int64_t>(ylo, INT32_MIN));
        b.xhi = int32_t(std::min<int64_t>(xhi, INT32_MAX));
        b.yhi = int32_t(std::min<int64_t>(yhi, INT32_MAX));
        return b;
    }
};

struct VXChunkBitsQuery {
    unsigned exclude = 0; // edit-code masks (low 12 bits count)
    unsigned require = 0;
    VXBoxBits32 sure;
    VXBoxBits32 loose;
    bool inside = false; // the chunk lies inside the box: every live record is accepted
};

namespace vxdrawbits {

// Centre-line test of one record against a box: a pad's centre, a segment's end points.
template <bool lines, class Obj>
inline bool CentreMeets(const Obj& o, const VXBoxBits32& b)
{
    if constexpr (lines)
        return !b.never & (std::min(o.x0, o.x1) <= b.xhi) & (std::max(o.x0, o.x1) >= b.xlo) &
               (std::min(o.y0, o.y1) <= b.yhi) & (std::max(o.y0, o.y1) >= b.ylo);
    else
        return (o.x0 >= b.xlo) & (o.x0 <= b.xhi) & (o.y >= b.ylo) & (o.y <= b.yhi);
}

// One record: bit 0 accepted, bit 1 needs its tool's limits, bit 2 needs its own box (turned
// pads, arcs, test points).
template <bool lines, class Obj>
inline unsigned RecordBits(const Obj& o, const VXChunkBitsQuery& q)
{
    const unsigned code = o.GetEditCode();
    const bool live = !o.IsMarkerSlot() & ((code & q.exclude) == 0) & ((q.require == 0) | ((code & q.require) != 0));
    if (q.inside)
        return unsigned(live);
    bool special;
    if constexpr (lines)
        special = o.IsArcOrTestPoint();
    else
        special = (o.orient >> 3) != 0;
    const bool plain = live & !special;
    const bool sure = CentreMeets<lines>(o, q.sure);
    const bool loose = CentreMeets<lines>(o, q.loose);
    return unsigned(plain & sure) | unsigned(plain & loose & !sure) << 1 | unsigned(live & special) << 2;
}

#if defined(__SSE2__)
// Four records from p on (24 bytes each), their 32-bit words 0, 2, 3, 4 and 5 side by side.
struct Words4 {
    __m128i d0, d2, d3, d4, d5;
};
inline Words4 Load4(const char* p)
{
    Words4 r;
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 56));
    const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 80));
    const __m128i t0 = _mm_unpacklo_epi32(b0, b1), t1 = _mm_unpacklo_epi32(b2, b3);
    const __m128i t2 = _mm_unpackhi_epi32(b0, b1), t3 = _mm_unpackhi_epi32(b2, b3);
    r.d2 = _mm_unpacklo_epi64(t0, t1);
    r.d3 = _mm_unpackhi_epi64(t0, t1);
    r.d4 = _mm_unpacklo_epi64(t2, t3);
    r.d5 = _mm_unpackhi_epi64(t2, t3);
    int32_t w[4];
    for (int i = 0; i < 4; ++i)
        std::memcpy(&w[i], p + 24 * i, 4);
    const __m128i a01 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(w[0]), _mm_cvtsi32_si128(w[1]));
    const __m128i a23 = _mm_unpacklo_epi32(_mm_cvtsi32_si128(w[2]), _mm_cvtsi32_si128(w[3]));
    r.d0 = _mm_unpacklo_epi64(a01, a23);
    return r;
}

// Four records' words 0 (tool and edit code) and 2 (the marker word) side by side.
inline void LoadCodes4(const char* p, __m128i* d0, __m128i* d2)
{
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 72));
    const __m128i t0 = _mm_unpacklo_epi32(b0, b1), t1 = _mm_unpacklo_epi32(b2, b3);
    const __m128i t2 = _mm_unpackhi_epi32(b0, b1), t3 = _mm_unpackhi_epi32(b2, b3);
    *d0 = _mm_unpacklo_epi64(t0, t1);
    *d2 = _mm_unpacklo_epi64(t2, t3);
}

// A box test on four records at once, all ones in the lanes that miss. Pads test each axis
// as one unsigned range test (x - lo <= hi - lo, with the sign bit flipped for the signed
// compare); segments test their end points' minimum and maximum, worked out once for both
// boxes.
template <bool lines>
struct Box4 {
    __m128i a, b, c, d, never;
    explicit Box4(const VXBoxBits32& box)
    {
        if constexpr (lines) {
            a = _mm_set1_epi32(box.xlo);
            b = _mm_set1_epi32(box.xhi);
            c = _mm_set1_epi32(box.ylo);
            d = _mm_set1_epi32(box.yhi);
            never = _mm_set1_epi32(box.never ? -1 : 0);
        } else {
            const auto flip = [](int64_t v) { return _mm_set1_epi32(int32_t(uint32_t(v) ^ 0x80000000u)); };
            a = flip(box.xlo);
            b = flip(int64_t(box.xhi) - box.xlo);
            c = flip(box.ylo);
            d = flip(int64_t(box.yhi) - box.ylo);
            never = _mm_set1_epi32(box.never || box.xlo > box.xhi || box.ylo > box.yhi ? -1 : 0);
        }
    }
};

struct Span4 {
    __m128i xmin, xmax, ymin, ymax;
};
inline __m128i Min4(__m128i p, __m128i q)
{
    const __m128i greater = _mm_cmpgt_epi32(p, q);
    return _mm_or_si128(_mm_and_si128(greater, q), _mm_andnot_si128(greater, p));
}
inline Span4 SpanOf(const Words4& r)
{
    Span4 s;
    s.xmin = Min4(r.d2, r.d4);
    s.xmax = _mm_xor_si128(_mm_xor_si128(r.d2, r.d4), s.xmin);
    s.ymin = Min4(r.d3, r.d5);
    s.ymax = _mm_xor_si128(_mm_xor_si128(r.d3, r.d5), s.ymin);
    return s;
}

inline __m128i PadMisses4(const Words4& r, const Box4<false>& b)
{
    const __m128i x = _mm_cmpgt_epi32(_mm_sub_epi32(r.d2, b.a), b.b);
    const __m128i y = _mm_cmpgt_epi32(_mm_sub_epi32(r.d3, b.c), b.d);
    return _mm_or_si128(_mm_or_si128(x, y), b.never);
}
inline __m128i LineMisses4(const Span4& s, const Box4<true>& b)
{
    const __m128i x = _mm_or_si128(_mm_cmpgt_epi32(b.a, s.xmax), _mm_cmpgt_epi32(s.xmin, b.b));
    const __m128i y = _mm_or_si128(_mm_cmpgt_epi32(b.c, s.ymax), _mm_cmpgt_epi32(s.ymin, b.d));
    return _mm_or_si128(_mm_or_si128(x, y), b.never);
}

inline unsigned Lanes(__m128i m) { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(m))); }
#endif

// The three bit sets (accepted, needs the tool's limits, needs the object's own box) of the
// first count records, one 64-bit word per 64 slots; words beyond count are cleared.
template <bool lines, bool anyCode, bool inside, class Obj>
void ChunkBitsFor(const Obj* records, int32_t count, const VXChunkBitsQuery& q, int words, uint64_t* accept,
                  uint64_t* band, uint64_t* full)
{
#if defined(__SSE2__)
    const Box4<lines> sureBox(q.sure), looseBox(q.loose);
    const __m128i zero = _mm_setzero_si128();
    const __m128i exclude = _mm_set1_epi32(int32_t((q.exclude & 0xFFFu) << 20));
    const __m128i require = _mm_set1_epi32(int32_t((q.require & 0xFFFu) << 20));
    const __m128i purged = _mm_set1_epi32(kVXMarkerPurged);
    const __m128i continuation = _mm_set1_epi32(kVXMarkerArcContinuation);
    const __m128i arcOrTestPoint = _mm_set1_epi32(kVXMarkerArcOrTestPoint);
    const __m128i rotation = _mm_set1_epi32(~7);
#endif
    for (int w = 0; w < words; ++w) {
        const int32_t base = w * 64;
        const int32_t n = std::clamp<int32_t>(count - base, 0, 64);
        uint64_t a = 0, b = 0, f = 0;
        int32_t j = 0;
#if defined(__SSE2__)
        // Lanes that are no live object: marker slots, and edit codes (bits 20-31 of word 0)
        // the masks turn away.
        const auto deadLanes = [&](__m128i d0, __m128i d2) {
            __m128i dead = _mm_or_si128(_mm_cmpeq_epi32(d2, purged), _mm_cmpeq_epi32(d2, continuation));
            dead = _mm_or_si128(dead, _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(d0, exclude), zero),
                                                       _mm_set1_epi32(-1)));
            if constexpr (!anyCode)
                dead = _mm_or_si128(dead, _mm_cmpeq_epi32(_mm_and_si128(d0, require), zero));
            return dead;
        };
        for (; inside && j + 4 <= n; j += 4) {
            __m128i d0, d2;
            LoadCodes4(reinterpret_cast<const char*>(records + base + j), &d0, &d2);
            a |= uint64_t(Lanes(deadLanes(d0, d2)) ^ 15u) << j;
        }
        for (; !inside && j + 4 <= n; j += 4) {
            const Words4 r = Load4(reinterpret_cast<const char*>(records + base + j));
            const __m128i dead = deadLanes(r.d0, r.d2);
            __m128i special, sureMiss, looseMiss;
            if constexpr (lines) {
                special = _mm_cmpeq_epi32(r.d3, arcOrTestPoint);
                const Span4 span = SpanOf(r);
                sureMiss = LineMisses4(span, sureBox);
                looseMiss = LineMisses4(span, looseBox);
            } else {
                special = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(r.d4, rotation), zero), _mm_set1_epi32(-1));
                sureMiss = PadMisses4(r, sureBox);
                looseMiss = PadMisses4(r, looseBox);
            }
            const __m128i skip = _mm_or_si128(dead, special); // not a live plain record
            a |= uint64_t(Lanes(_mm_or_si128(skip, sureMiss)) ^ 15u) << j;
            b |= uint64_t(Lanes(_mm_andnot_si128(_mm_or_si128(skip, looseMiss), sureMiss))) << j;
            f |= uint64_t(Lanes(_mm_andnot_si128(dead, special))) << j;
        }
#endif
        for (; j < n; ++j) {
            const unsigned bits = RecordBits<lines>(records[base + j], q);
            a |= uint64_t(bits & 1) << j;
            b |= uint64_t(bits >> 1 & 1) << j;
            f |= uint64_t(bits >> 2 & 1) << j;
        }
        accept[w] = a;
        band[w] = b;
        full[w] = f;
    }
}

template <bool lines, class Obj>
void ChunkBits(const Obj* records, int32_t count, const VXChunkBitsQuery& q, int words, uint64_t* accept,
               uint64_t* band, uint64_t* full)
{
    if (q.inside) {
        if (q.require == 0)
            ChunkBitsFor<lines, true, true>(records, count, q, words, accept, band, full);
        else
            ChunkBitsFor<lines, false, true>(records, count, q, words, accept, band, full);
    } else {
        if (q.require == 0)
            ChunkBitsFor<lines, true, false>(records, count, q, words, accept, band, full);
        else
            ChunkBitsFor<lines, false, false>(records, count, q, words, accept, band, full);
    }
}

// The bit sets of a chunk from its cell index, without reading its records: the steps on the
// grid that lie wholly inside the sure box, and those that may meet the loose box. A record on a
// step the box's edge crosses gets a band bit and its own test; records the index marks get a
// "read" bit and the record test.
struct VXCellQuery {
    uint8_t sureLe[2] = {0, 0}, sureGe[2] = {0, 0}; // per axis: low step <= le, high step >= ge
    uint8_t maybeLe[2] = {0, 0}, maybeGe[2] = {0, 0};
    bool sureNone = true, maybeNone = true;
};

inline int64_t FloorDiv(int64_t a, int64_t c) { return a >= 0 ? a / c : -((-a + c - 1) / c); }

inline VXCellQuery CellQueryFor(const VXCellIndex& ix, const VXBoxBits32& sure, const VXBoxBits32& loose)
{
    VXCellQuery q;
    q.sureNone = sure.never;
    q.maybeNone = loose.never;
    for (int a = 0; a < 2; ++a) {
        const VXCellAxis& axis = a ? ix.y : ix.x;
        const int64_t b = axis.base, c = axis.step;
        const int64_t sl = a ? sure.ylo : sure.xlo, sr = a ? sure.yhi : sure.xhi;
        const int64_t ll = a ? loose.ylo : loose.xlo, lr = a ? loose.yhi : loose.xhi;
        // A step q holds the values b + q c .. b + q c + c - 1. An edge beyond every low (or
        // high) value of the chunk lets every step through, whatever step holds that value.
        const int64_t lowMax = axis.lowMax, highMin = axis.highMin;
        const int64_t sureLe = sr >= lowMax ? 254 : FloorDiv(sr - b + 1, c) - 1;
        const int64_t sureGe = sl <= highMin ? 0 : -FloorDiv(b - sl, c);
        const int64_t maybeLe = lr >= lowMax ? 254 : FloorDiv(lr - b, c);
        const int64_t maybeGe = ll <= highMin ? 0 : FloorDiv(ll - b, c);
        if (sureLe < 0 || sureGe > 254)
            q.sureNone = true;
        if (maybeLe < 0 || maybeGe > 254)
            q.maybeNone = true;
        q.sureLe[a] = uint8_t(std::clamp<int64_t>(sureLe, 0, 254));
        q.sureGe[a] = uint8_t(std::clamp<int64_t>(sureGe, 0, 254));
        q.maybeLe[a] = uint8_t(std::clamp<int64_t>(maybeLe, 0, 254));
        q.maybeGe[a] = uint8_t(std::clamp<int64_t>(maybeGe, 0, 254));
    }
    if (q.maybeNone)
        q.sureNone = true;
    return q;
}

// Accepted (wholly inside the sure box), band (may meet the loose box) and read bits of the first
// count records; inside: every record the index does not mark is accepted. Records whose edit
// code has a bit of exclude (deleted, superseded) are neither.
template <bool lines>
void CellBits(const VXCellIndex& ix, int32_t count, const VXCellQuery& q, bool inside, unsigned exclude, int words,
              uint64_t* accept, uint64_t* band, uint64_t* read)
{
    const uint8_t* p0 = ix.Plane(0);
    const uint8_t* p1 = ix.Plane(1);
    const uint8_t* p2 = lines ? ix.Plane(2) : p0;
    const uint8_t* p3 = lines ? ix.Plane(3) : p1;
    const uint8_t* codes = ix.Plane(lines ? 4 : 2);
    const uint8_t excluded = uint8_t(exclude & VXCellIndex::kCodeBits);
#if defined(__SSE2__)
    const __m128i excludedBits = _mm_set1_epi8(char(excluded));
    const auto splat = [](uint8_t v) { return _mm_set1_epi8(char(v)); };
    const __m128i flagValue = splat(VXCellIndex::kReadRecord);
    const __m128i sLe0 = splat(q.sureLe[0]), sGe0 = splat(q.sureGe[0]), sLe1 = splat(q.sureLe[1]),
                  sGe1 = splat(q.sureGe[1]);
    const __m128i mLe0 = splat(q.maybeLe[0]), mGe0 = splat(q.maybeGe[0]), mLe1 = splat(q.maybeLe[1]),
                  mGe1 = splat(q.maybeGe[1]);
    const __m128i sureOn = _mm_set1_epi8(q.sureNone ? 0 : -1), maybeOn = _mm_set1_epi8(q.maybeNone ? 0 : -1);
    const auto le = [](__m128i v, __m128i t) { return _mm_cmpeq_epi8(_mm_max_epu8(v, t), t); };
    const auto ge = [](__m128i v, __m128i t) { return _mm_cmpeq_epi8(_mm_min_epu8(v, t), t); };
    const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
#endif
    for (int w = 0; w < words; ++w) {
        const int32_t base = w * 64;
        const int32_t n = std::clamp<int32_t>(count - base, 0, 64);
        uint64_t a = 0, b = 0, r = 0;
        if (n > 0) {
#if defined(__SSE2__)
            for (int j = 0; j < 64; j += 16) {
                const __m128i x0 = load(p0 + base + j);
                const __m128i flag = _mm_cmpeq_epi8(x0, flagValue);
                r |= uint64_t(unsigned(_mm_movemask_epi8(flag))) << j;
                // Not marked and no excluded code: a live plain record.
                const __m128i dead = _mm_or_si128(
                    flag, _mm_xor_si128(_mm_cmpeq_epi8(_mm_and_si128(load(codes + base + j), excludedBits),
                                                       _mm_setzero_si128()),
                                        _mm_set1_epi8(-1)));
                if (inside) {
                    a |= uint64_t(unsigned(_mm_movemask_epi8(dead)) ^ 0xFFFFu) << j;
                    continue;
                }
                const __m128i x1 = load(p1 + base + j);
                // Pads: x in planes 0 (as low and high), y in plane 1; segments: four planes.
                const __m128i lowX = x0, highX = lines ? load(p1 + base + j) : x0;
                const __m128i lowY = lines ? load(p2 + base + j) : x1, highY = lines ? load(p3 + base + j) : x1;
                const __m128i sure = _mm_and_si128(
                    _mm_and_si128(_mm_and_si128(le(lowX, sLe0), ge(highX, sGe0)), _mm_and_si128(le(lowY, sLe1), ge(highY, sGe1))),
                    sureOn);
                const __m128i maybe = _mm_and_si128(
                    _mm_and_si128(_mm_and_si128(le(lowX, mLe0), ge(highX, mGe0)), _mm_and_si128(le(lowY, mLe1), ge(highY, mGe1))),
                    maybeOn);
                a |= uint64_t(unsigned(_mm_movemask_epi8(_mm_andnot_si128(dead, _mm_and_si128(sure, maybe))))) << j;
                b |= uint64_t(unsigned(_mm_movemask_epi8(_mm_andnot_si128(dead, _mm_andnot_si128(sure, maybe))))) << j;
            }
#else
            for (int j = 0; j < 64; ++j) {
                const int32_t k = base + j;
                const bool flag = p0[k] == VXCellIndex::kReadRecord;
                const bool dead = flag || (codes[k] & excluded) != 0;
                const uint8_t lowX = p0[k], highX = lines ? p1[k] : p0[k];
                const uint8_t lowY = lines ? p2[k] : p1[k], highY = lines ? p3[k] : p1[k];
                const bool sure = inside || (!q.sureNone && lowX <= q.sureLe[0] && highX >= q.sureGe[0] &&
                                             lowY <= q.sureLe[1] && highY >= q.sureGe[1]);
                const bool maybe = inside || (!q.maybeNone && lowX <= q.maybeLe[0] && highX >= q.maybeGe[0] &&
                                              lowY <= q.maybeLe[1] && highY >= q.maybeGe[1]);
                r |= uint64_t(flag) << j;
                a |= uint64_t(!dead && sure && maybe) << j;
                b |= uint64_t(!dead && !sure && maybe) << j;
            }
#endif
            const uint64_t mask = n == 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
            a &= mask;
            b &= mask;
            r &= mask;
        }
        accept[w] = a;
        band[w] = b;
        read[w] = r;
    }
}

} // namespace vxdrawbits

template <class Chunk, class Obj, int kind>
class CVXPointOrLineRef : public CVXDrawRef {
public:
    static constexpr bool kLines = kind == 1;

    // require: low 16 bits the require mask (the high bits are extents flags).
    CVXPointOrLineRef(CVXDataLayer* layer, unsigned require = 0, VXPlacementArg placement = {}, unsigned exclude = 0,
                      int includeHidden = 1, int plating = 0)
        : CVXDrawRef(layer, placement), m_require(require & 0xFFFF), m_exclude(exclude & 0xFFFF),
          m_includeHidden(includeHidden), m_plating(plating)
    {
        m_toolList = m_layer ? m_layer->GetToolList() : nullptr;
        m_toolFilter = !m_includeHidden || m_plating != 0;
        if (m_require && m_layer)
            m_layer->UpdateExtents(kind, m_require | 0x1000u << 16);
    }

    void GoBeforeFirst() override
    {
        m_chunk = -1;
        m_slot = -1;
        LeaveBits();
        m_beforeFirst = true;
        m_afterLast = false;
        m_chunkChangedAt = -1;
    }
    void GoAfterLast() override
    {
        CVXPointOrLineRef::GoBeforeFirst();
        m_beforeFirst = false;
        m_afterLast = true;
    }

    // The common step, the next accepted object of the current chunk, is inline code without
    // calls; entering and leaving chunks, and the ends, take the out-of-line path.
    [[gnu::always_inline]] inline bool Next(int skipRect = 0) override
    {
        // The usual step in a chunk the box cuts: the next of the set bits left in the word of
        // the last object. Bits are pending only while the reference stands where the bits
        // left it (every other move drops them), and the layer's change count moves with every
        // change of its records or chunks, so one comparison proves them current.
        if (m_bitsPending != 0 && !skipRect && m_bitsChange == m_layer->GetChangeCount()) [[likely]] {
            const uint64_t mask = m_bitsPending;
            const int bit = std::countr_zero(mask);
            const int w = m_bitsWord;
            const int32_t k = w * 64 + bit;
            m_bitsPending = mask & (mask - 1);
            m_slot = k;
            if (((m_bitsAccept[w] >> bit) & 1) || FilterObject(m_bitsChunk->data()[k], 1)) [[likely]] {
                ++m_steps;
                return true;
            }
        }
        if (m_chunk >= 0 && m_slot >= 0 && m_layer) [[likely]] {
            const auto& list = List();
            if ((!m_filterOn || list.IsTreeValid()) && m_chunk < list.GetChunkCount()) [[likely]] {
                const Chunk& chunk = *list.GetChunkUnchecked(m_chunk);
                const Obj* records = chunk.data();
                const int32_t count = chunk.GetCount();
                const int flag = skipRect ? 2 : 1;
                int32_t s = m_slot + 1;
                if (flag == 1 && BitsValid(chunk)) {
                    if (NextInBits(records, count, s)) {
                        ++m_steps;
                        return true;
                    }
                    s = count;
                } else if (m_simpleChunk) {
                    // Only the marker and edit-code tests apply in this chunk.
                    LeaveBits();
                    const unsigned exclude = m_exclude, require = m_require;
                    for (; s < count; ++s) {
                        const Obj& o = records[s];
                        const unsigned code = o.GetEditCode();
                        if (!o.IsMarkerSlot() & ((code & exclude) == 0) & ((require == 0) | ((code & require) != 0))) {
                            m_slot = s;
                            ++m_steps;
                            return true;
                        }
                    }
                    m_slot = count - 1;
                }
                LeaveBits();
                for (; s < count; ++s) {
                    m_slot = s;
                    if (FilterObject(records[s], flag)) {
                        ++m_steps;
                        return true;
                    }
                }
            }
        }
        return NextSlow(skipRect);
    }

    [[gnu::noinline]] bool NextSlow(int skipRect)
    {
        if (!m_layer || m_afterLast)
            return false;
        const int32_t previous = m_chunk;
        if (m_filterOn)
            EnsureTree();
        int32_t c = m_chunk;
        int32_t s = m_slot + 1;
        if (c < 0) {
            c = SkipChunks(List().GetChunkCount() > 0 ? 0 : -1);
            s = 0;
        }
        while (c >= 0) {
            const Chunk& chunk = *List().GetChunk(c);
            if (c != m_chunk || s == 0) {
                EnterChunk(c);
                MakeBits(chunk, c);
            }
            m_chunk = c;
            const Obj* records = chunk.data();
            const int32_t count = chunk.GetCount();
            if (!skipRect && BitsValid(chunk)) {
                if (NextInBits(records, count, s)) {
                    m_beforeFirst = false;
                    ++m_steps;
                    m_chunkChangedAt = c != previous ? m_steps : -1;
                    return true;
                }
                s = count;
            }
            LeaveBits();
            for (; s < count; ++s) {
                m_slot = s;
                if (FilterObject(records[s], skipRect ? 2 : 1)) {
                    m_beforeFirst = false;
                    ++m_steps;
                    m_chunkChangedAt = c != previous ? m_steps : -1;
                    return true;
                }
            }
            c = SkipChunks(List().Summary(c).next);
            s = 0;
        }
        GoAfterLast();
        return false;
    }

    bool Prev() override
    {
        if (!m_layer || m_beforeFirst)
            return false;
        LeaveBits();
        const int32_t previous = m_chunk;
        if (m_filterOn)
            EnsureTree();
        int32_t c = m_chunk;
        int32_t s = m_slot - 1;
        if (c < 0) {
            c = List().GetChunkCount() - 1;
            s = c >= 0 ? List().GetChunk(c)->GetCount() - 1 : -1;
        }
        while (c >= 0) {
            if (m_filterOn && !List().Summary(c).extents.Intersects(m_layerRect)) {
                c = List().Summary(c).prev;
                s = c >= 0 ? List().GetChunk(c)->GetCount() - 1 : -1;
                continue;
            }
            EnterChunk(c);
            m_chunk = c;
            const Obj* records = List().GetChunk(c)->data();
            for (; s >= 0; --s) {
                m_slot = s;
                if (FilterObject(records[s], 1)) {
                    m_afterLast = false;
                    ++m_steps;
                    m_chunkChangedAt = c != previous ? m_steps : -1;
                    return true;
                }
            }
            c = List().Summary(c).prev;
            s = c >= 0 ? List().GetChunk(c)->GetCount() - 1 : -1;
        }
        GoBeforeFirst();
        return false;
    }

    bool ChunkChanged() const override { return m_chunkChangedAt == m_steps; }

    void SetBoundBoxFilter(const CVXRect& rect, bool accumulate = false, bool stored = false) override
    {
        CVXRect world = rect;
        CVXRect layerRect = ToLayer(rect);
        if (world.right <= world.left || world.bottom <= world.top) {
            world.right = WrapAdd(world.right, 1);
            world.bottom = WrapAdd(world.bottom, 1);
        }
        if (layerRect.right <= layerRect.left || layerRect.bottom <= layerRect.top) {
            layerRect.right = WrapAdd(layerRect.right, 1);
            layerRect.bottom = WrapAdd(layerRect.bottom, 1);
        }
        if (accumulate && m_filterOn) {
            m_worldRect.Include(world);
            m_layerRect.Include(layerRect);
        } else {
            m_worldRect = world;
            m_layerRect = layerRect;
        }
        m_filterOn = true;
        m_stored = stored;
        DropBits();
        m_simpleChunk = false;
        EnsureTree();
        if (m_chunk >= 0)
            EnterChunk(m_chunk);
    }
    bool FiltersByRect() const { return m_filterOn; }
    void ClearBoundBoxFilter()
    {
        m_filterOn = false;
        DropBits();
        m_simpleChunk = false;
    }
    const CVXRect& GetFilterRect() const { return m_worldRect; }
    bool CurrentChunkInsideFilter() const { return m_filterOn && m_chunkRelation == 2; }
    bool CurrentObjectInsideFilter() const
    {
        if (!m_filterOn || !HasCurrent())
            return false;
        CVXRect box = ObjectBox();
        return m_layerRect.OverlapKind(box) == 2;
    }
    void SetEditCodeFilter(unsigned exclude)
    {
        m_exclude = exclude & 0xFFFF;
        m_lastCodeValid = false;
        DropBits();
    }
    void SetRequireMask(unsigned require)
    {
        m_require = require & 0xFFFF;
        m_lastCodeValid = false;
        DropBits();
    }
    void SetNetCodePairFilter(int a, int b)
    {
        m_netFilter = true;
        m_netA = a;
        m_netB = b;
        DropBits();
        m_simpleChunk = false;
    }
    void ClearNetCodePairFilter()
    {
        m_netFilter = false;
        DropBits();
    }

    // 0 reject; otherwise 2 (accepted without a rectangle test) or the rectangle test's answer.
    int FilterCurrentObject(int flag)
    {
        if (!HasCurrent())
            return 0;
        EnterChunk(m_chunk);
        return FilterObject(Current(), flag);
    }

protected:
    // The filter chain on the record at the current position (m_chunk, m_slot): no virtual call
    // and no lookup per object unless a rectangle test is needed.
    [[gnu::always_inline]] inline int FilterObject(const Obj& o, int flag)
    {
        if (flag == 0)
            return 0;
        if (o.IsMarkerSlot())
            return m_lastResult = 0;
        const unsigned code = o.GetEditCode();
        if (!m_lastCodeValid || code != m_lastCode) {
            m_lastCode = code;
            m_lastCodeValid = true;
            m_codeVerdict = !(m_exclude && (m_exclude & code)) && (m_require == 0 || (m_require & code));
        }
        if (!m_codeVerdict)
            return m_lastResult = 0;
        if (m_toolFilter) {
            const int tool = o.GetToolNumber();
            if (!m_lastToolValid || tool != m_lastTool) {
                m_lastTool = tool;
                m_lastToolValid = true;
                m_toolVerdict = ToolVerdict(tool);
            }
            if (!m_toolVerdict)
                return m_lastResult = 0;
        }
        if (m_netFilter) {
            const int net = o.GetNetCode();
            if (net != m_netA && net != m_netB)
                return m_lastResult = 0;
        }
        if (!m_filterOn || flag == 2 || m_chunkRelation == 2)
            return m_lastResult = 2;
        return m_lastResult = BoxMeetsFilter(o) ? 1 : 0;
    }

    // A chunk the filter box cuts through: whether an object is accepted is as good as random,
    // so a branch per record would be mispredicted half the time. On entering such a chunk the
    // quick tests run once over all its records without branches into two bit sets (accepted;
    // needs the object-specific box), and steps pick the next set bit. The bits are used only
    // while the chunk, its count and the layer's change count are those they were made from;
    // otherwise the steps test record by record until the next chunk.
    static constexpr int kBitWords = kVXChunkSlots / 64;
    // The reference moves other than by the bits: nothing is pending.
    void LeaveBits()
    {
        m_bitsOwnPosition = false;
        m_bitsPending = 0;
    }
    void DropBits()
    {
        m_bitsChunk = nullptr;
        LeaveBits();
    }
    bool BitsValid(const Chunk& chunk) const
    {
        return m_bitsChunk == &chunk && m_bitsCount == chunk.GetCount() && m_bitsChange == m_layer->GetChangeCount();
    }
    void MakeBits(const Chunk& chunk, int32_t c)
    {
        DropBits();
        const int32_t count = chunk.GetCount();
        if (m_toolFilter || m_netFilter || count > kVXChunkSlots)
            return;
        // A chunk wholly inside the box (or a walk without one) needs only the marker and
        // edit-code tests; its records step through bits as well.
        const bool inside = !m_filterOn || m_chunkRelation == 2;
        if constexpr (kLines) {
            if (m_chunkHasPolygons && !inside)
                return;
        }
        const Obj* records = chunk.data();
        VXChunkBitsQuery query;
        query.exclude = m_exclude;
        query.require = m_require;
        query.inside = inside;
        const BoxLimitsTable* table = inside ? nullptr : &Limits();
        if (table) {
            query.sure = table->sure;
            query.loose = table->loose;
        }
        uint64_t band[kBitWords];
        // The cell index answers for every record it does not mark while the chunk's summary is
        // current, and as long as the mark bits (which marking changes without making the
        // summary stale) play no part in the walk's edit-code test.
        const VXCellIndex& cells = chunk.Cells();
        const bool useCells = cells.count == count && !List().Summary(c).dirty && m_require == 0 &&
                              (m_exclude & kVXEditMarkBits) == 0;
        if (useCells) {
            uint64_t read[kBitWords];
            const vxdrawbits::VXCellQuery cq =
                table ? vxdrawbits::CellQueryFor(cells, query.sure, query.loose) : vxdrawbits::VXCellQuery{};
            vxdrawbits::CellBits<kLines>(cells, count, cq, inside, m_exclude, kBitWords, m_bitsAccept, band, read);
            // The few records still to read lie scattered over the chunk: fetch them all at
            // once, so that their misses overlap instead of following one another.
            for (int w = 0; w < kBitWords; ++w)
                for (uint64_t m = read[w] | band[w]; m != 0; m &= m - 1)
                    __builtin_prefetch(records + w * 64 + std::countr_zero(m), 0, 0);
            for (int w = 0; w < kBitWords; ++w) {
                uint64_t full = 0;
                for (uint64_t m = read[w]; m != 0; m &= m - 1) {
                    const int bit = std::countr_zero(m);
                    const unsigned bits = vxdrawbits::RecordBits<kLines>(records[w * 64 + bit], query);
                    m_bitsAccept[w] |= uint64_t(bits & 1) << bit;
                    band[w] |= uint64_t(bits >> 1 & 1) << bit;
                    full |= uint64_t(bits >> 2 & 1) << bit;
                }
                m_bitsFull[w] = full;
            }
        } else {
            vxdrawbits::ChunkBits<kLines>(records, count, query, kBitWords, m_bitsAccept, band, m_bitsFull);
        }
        if (table) {
            // Records near the box's edges: their own tool's limits decide.
            const BoxLimits* limits = table->limits.empty() ? nullptr : table->limits.data();
            for (int w = 0; w < kBitWords; ++w) {
                for (uint64_t m = band[w]; m != 0; m &= m - 1) {
                    const int bit = std::countr_zero(m);
                    if (ToolBoxMeets(records[w * 64 + bit], limits))
                        m_bitsAccept[w] |= uint64_t(1) << bit;
                }
            }
        }
        m_bitsChunk = &chunk;
        m_bitsCount = count;
        m_bitsOwnPosition = false;
        m_bitsChange = m_layer->GetChangeCount();
        // Chunks are separate blocks: when many steps will go through this one, the next one
        // the walk reads is fetched meanwhile, a part per word of this one. (A walk that
        // returns few objects reads the records at the memory's pace anyway.)
        int hits = 0;
        for (int w = 0; w < kBitWords; ++w)
            hits += std::popcount(m_bitsAccept[w] | m_bitsFull[w]);
        // With a cell index the next chunk's cells are fetched, not its records.
        const int32_t next = hits * 8 >= count ? SkipChunks(List().Summary(c).next) : -1;
        const Chunk* following = next >= 0 ? List().GetChunkUnchecked(next) : nullptr;
        if (following && useCells && following->Cells().count == following->GetCount()) {
            m_prefetch = reinterpret_cast<const char*>(following->Cells().Plane(0));
            m_prefetchBytes = size_t(following->Cells().stride) * (kLines ? 5 : 3);
        } else {
            m_prefetch = following ? reinterpret_cast<const char*>(following->data()) : nullptr;
            m_prefetchBytes = following ? size_t(following->GetCount()) * sizeof(Obj) : 0;
        }
        PrefetchNextPart(0);
    }
    void PrefetchNextPart(int w) const
    {
        constexpr size_t kPart = 64 * sizeof(Obj);
        const size_t from = size_t(w) * kPart;
        for (size_t at = from; at < from + kPart && at < m_prefetchBytes; at += 64)
            __builtin_prefetch(m_prefetch + at, 0, 2);
    }
    // The filter box widened by each tool's half sizes (plain and quarter-turned, one more entry
    // for tool numbers beyond the list): a record meets the box when its centre line lies in
    // its tool's limits. Made once per filter box and tool-list state, shared by copies, with
    // the sure and loose boxes of the bit sets.
    struct BoxLimits {
        int64_t xlo, xhi, ylo, yhi;
    };
    struct BoxLimitsTable {
        const CVXToolList* list = nullptr;
        uint32_t version = 0;
        size_t tools = 0;
        int64_t left = 0, top = 0, right = 0, bottom = 0;
        std::vector<BoxLimits> limits; // empty for very long lists: the summaries answer then
        VXBoxBits32 sure;
        VXBoxBits32 loose;
    };
    const BoxLimitsTable& Limits()
    {
        constexpr size_t kMaxTools = 4096;
        const CVXToolList* list = m_layer->GetToolList();
        const uint32_t version = list ? list->GetSummaryVersion() : 0;
        const BoxLimitsTable* t = m_limits.get();
        if (t && t->list == list && t->version == version && t->tools == m_boxSumCount && t->left == m_boxLeft &&
            t->top == m_boxTop && t->right == m_boxRight && t->bottom == m_boxBottom)
            return *t;
        auto table = std::make_shared<BoxLimitsTable>();
        table->list = list;
        table->version = version;
        table->tools = m_boxSumCount;
        table->left = m_boxLeft;
        table->top = m_boxTop;
        table->right = m_boxRight;
        table->bottom = m_boxBottom;
        const auto lo = [](int64_t e, int64_t h) { return e == INT64_MIN || e == INT64_MAX ? e : e - h; };
        const auto hi = [](int64_t e, int64_t h) { return e == INT64_MIN || e == INT64_MAX ? e : e + h; };
        // Tool numbers beyond the list have no size: the range always holds 0.
        int64_t smallest = 0, largest = 0;
        for (size_t tool = 0; tool < m_boxSumCount; ++tool) {
            const VXToolSummary& s = m_boxSums[tool];
            smallest = std::min({smallest, int64_t(s.halfWidth), int64_t(s.halfHeight)});
            largest = std::max({largest, int64_t(s.halfWidth), int64_t(s.halfHeight)});
        }
        table->sure = VXBoxBits32::From(lo(m_boxLeft, smallest), hi(m_boxRight, smallest), lo(m_boxTop, smallest),
                                        hi(m_boxBottom, smallest));
        table->loose = VXBoxBits32::From(lo(m_boxLeft, largest), hi(m_boxRight, largest), lo(m_boxTop, largest),
                                         hi(m_boxBottom, largest));
        if (m_boxSumCount <= kMaxTools) {
            table->limits.resize(2 * (m_boxSumCount + 1));
            for (size_t tool = 0; tool <= m_boxSumCount; ++tool) {
                const int64_t hw0 = tool < m_boxSumCount ? m_boxSums[tool].halfWidth : 0;
                const int64_t hh0 = tool < m_boxSumCount ? m_boxSums[tool].halfHeight : 0;
                for (int turned = 0; turned < 2; ++turned) {
                    const int64_t hw = turned ? hh0 : hw0, hh = turned ? hw0 : hh0;
                    table->limits[tool * 2 + size_t(turned)] = {lo(m_boxLeft, hw), hi(m_boxRight, hw),
                                                                lo(m_boxTop, hh), hi(m_boxBottom, hh)};
                }
            }
        }
        m_limits = std::move(table);
        return *m_limits;
    }
    // The box test of a plain pad or straight segment through its tool's limits (or, without
    // a table, the list's summaries).
    bool ToolBoxMeets(const Obj& o, const BoxLimits* limits) const
    {
        if (!limits)
            return SimpleBoxMeetsFilter(o);
        const size_t tool = std::min(size_t(o.GetToolNumber()), m_boxSumCount);
        if constexpr (kLines) {
            const BoxLimits& b = limits[tool * 2];
            return (std::min(o.x0, o.x1) <= b.xhi) & (std::max(o.x0, o.x1) >= b.xlo) &
                   (std::min(o.y0, o.y1) <= b.yhi) & (std::max(o.y0, o.y1) >= b.ylo);
        } else {
            const BoxLimits& b = limits[tool * 2 + (o.orient & 1)];
            return (o.x0 <= b.xhi) & (o.x0 >= b.xlo) & (o.y <= b.yhi) & (o.y >= b.ylo);
        }
    }

    // From slot s on, the first accepted object by the bits: true with the reference on it.
    // The set bits left in the word of the slot last returned from the bits are kept, so that
    // the usual step (from that slot on) reads them directly: a step then waits on one load
    // and one bit operation, not on the slot, the word and the mask in turn.
    [[gnu::always_inline]] inline bool NextInBits(const Obj* records, int32_t count, int32_t s)
    {
        if (s >= count) {
            m_slot = count - 1;
            LeaveBits();
            return false;
        }
        int w;
        uint64_t mask;
        if (m_bitsOwnPosition && s == m_slot + 1) {
            w = m_bitsWord;
            mask = m_bitsPending;
        } else {
            w = s >> 6;
            mask = (m_bitsAccept[w] | m_bitsFull[w]) & (~uint64_t(0) << (s & 63));
        }
        for (;;) {
            while (mask == 0) {
                if (++w >= kBitWords || w * 64 >= count) {
                    m_slot = count - 1;
                    LeaveBits();
                    return false;
                }
                mask = m_bitsAccept[w] | m_bitsFull[w];
                PrefetchNextPart(w);
            }
            const int bit = std::countr_zero(mask);
            const int32_t k = w * 64 + bit;
            mask &= mask - 1;
            m_slot = k;
            m_bitsOwnPosition = true;
            m_bitsWord = w;
            m_bitsPending = mask;
            if (((m_bitsAccept[w] >> bit) & 1) || FilterObject(records[k], 1))
                return true;
        }
    }

    // The rectangle test of one record, inline for plain pads and segments; turned pads, arcs,
    // test points and polygon edges take the object-specific box. Reads the tool half sizes
    // from the list's summaries and the chunk state that EnterChunk noted.
    bool BoxMeetsFilter(const Obj& o)
    {
        if constexpr (kLines) {
            if (m_chunkHasPolygons || o.IsArcOrTestPoint())
                return ObjectBox().Intersects(m_layerRect);
        } else {
            if (o.orient >> 3)
                return ObjectBox().Intersects(m_layerRect);
        }
        return SimpleBoxMeetsFilter(o);
    }
    // The box test of a plain pad or straight segment (no turn beyond quarter turns, no arc).
    [[gnu::always_inline]] inline bool SimpleBoxMeetsFilter(const Obj& o) const
    {
        const size_t tool = size_t(o.GetToolNumber());
        const bool known = tool < m_boxSumCount;
        static constexpr VXToolSummary kNoTool{};
        const VXToolSummary& sum = known ? m_boxSums[tool] : kNoTool;
        const int64_t hw0 = known ? sum.halfWidth : 0, hh0 = known ? sum.halfHeight : 0;
        int64_t l, t, r, b;
        if constexpr (kLines) {
            l = int64_t(std::min(o.x0, o.x1)) - hw0;
            r = int64_t(std::max(o.x0, o.x1)) + hw0;
            t = int64_t(std::min(o.y0, o.y1)) - hh0;
            b = int64_t(std::max(o.y0, o.y1)) + hh0;
        } else {
            const bool turned = o.orient & 1;
            const int64_t hw = turned ? hh0 : hw0, hh = turned ? hw0 : hh0;
            l = int64_t(o.x0) - hw;
            r = int64_t(o.x0) + hw;
            t = int64_t(o.y) - hh;
            b = int64_t(o.y) + hh;
        }
        return (l <= m_boxRight) & (m_boxLeft <= r) & (t <= m_boxBottom) & (m_boxTop <= b);
    }
    // The filter's edges for comparing unclamped object extents: an object's extents stop at
    // the coordinate limit (as the chunk extents do), so an edge beyond the limit either meets
    // every object or none.
    void PrepareBoxEdges()
    {
        const auto upper = [](int32_t e) {
            return e >= kVXCoordLimit ? INT64_MAX : (e < -kVXCoordLimit ? INT64_MIN : int64_t(e));
        };
        const auto lower = [](int32_t e) {
            return e <= -kVXCoordLimit ? INT64_MIN : (e > kVXCoordLimit ? INT64_MAX : int64_t(e));
        };
        m_boxRight = upper(m_layerRect.right);
        m_boxBottom = upper(m_layerRect.bottom);
        m_boxLeft = lower(m_layerRect.left);
        m_boxTop = lower(m_layerRect.top);
    }
    // Chunk-level state of the box test, noted when a walk enters a chunk.
    void EnterChunk(int32_t c)
    {
        m_chunkRelation = Relation(c);
        m_simpleChunk = !m_toolFilter && !m_netFilter && m_chunkRelation == 2;
        if constexpr (kLines)
            m_chunkHasPolygons = !List().GetChunk(c)->Polygons().empty();
        const CVXToolList* list = m_layer->GetToolList();
        m_boxSums = list ? list->GetSummaries().data() : nullptr;
        m_boxSumCount = list ? list->GetSummaries().size() : 0;
        PrepareBoxEdges();
    }

public:
    // The first chunk whose extents meet rect (world units); -1 when none.
    int32_t FindFirstChunkInRect(const CVXRect& rect) const
    {
        if (!m_layer)
            return -1;
        const CVXRect r = ToLayer(rect);
        const auto& list = List();
        int32_t c = list.GetChunkCount() > 0 ? 0 : -1;
        while (c >= 0) {
            const VXChunkSummary& s = list.Summary(c);
            if (!s.dirty && s.extents.Intersects(r))
                return c;
            if (s.dirty)
                return c; // unknown extents: the caller tests the objects
            if (list.IsTreeValid() && c % kVXChunkGroup == 0 && !s.groupExtents.Intersects(r))
                c = s.groupNext;
            else
                c = s.next;
        }
        return -1;
    }

    // Sets the reference on one object (own).
    void SetCurrent(int32_t chunk, int32_t slot)
    {
        m_chunk = chunk;
        m_slot = slot;
        LeaveBits();
        m_beforeFirst = m_afterLast = false;
        // The chunk-level filter state follows the position.
        if (m_layer && chunk >= 0 && chunk < List().GetChunkCount())
            EnterChunk(chunk);
        else
            m_simpleChunk = false;
    }
    int32_t GetCurrentChunk() const { return m_chunk; }
    int32_t GetCurrentSlot() const { return m_slot; }
    int64_t GetStepCount() const { return m_steps; }
    bool HasCurrent() const override
    {
        return m_layer && m_chunk >= 0 && m_chunk < List().GetChunkCount() && m_slot >= 0 &&
               m_slot < List().GetChunk(m_chunk)->GetCount();
    }
    bool IsLine() const override { return kLines; }
    int GetToolNumber() const override { return HasCurrent() ? Current().GetToolNumber() : -1; }
    unsigned GetEditCode() const override { return HasCurrent() ? Current().GetEditCode() : 0; }
    uint32_t GetSerial() const override
    {
        return HasCurrent() ? List().Summary(m_chunk).serialBase + uint32_t(m_slot) : 0;
    }
    int GetNetCode() const override { return HasCurrent() ? Current().GetNetCode() : 0; }
    int GetFirstPointOrLineChunk() const override { return m_layer && List().GetChunkCount() > 0 ? 0 : -1; }
    int GetLastPointOrLineChunk() const override { return m_layer ? List().GetChunkCount() - 1 : -1; }

    void SetEditCode(unsigned code) override { WriteEditCode(code & kVXEditCodeMask); }
    void SetEditCodeBits(unsigned bits) override
    {
        if (bits)
            WriteEditCode(Current().GetEditCode() | (bits & kVXEditCodeMask));
    }
    void ClearEditCodeBits(unsigned bits) override
    {
        if (bits)
            WriteEditCode(Current().GetEditCode() & ~bits);
    }
    void SetToolNumber(int n) override
    {
        if (n == -1 || !HasCurrent())
            return;
        if (n < 0 || n > kVXMaxToolNumber) {
            m_layer->WarnInternalError(QStringLiteral("tool number %1 is beyond the last tool number %2.")
                                           .arg(n)
                                           .arg(kVXMaxToolNumber));
            return;
        }
        Obj& o = Current();
        const unsigned old = o.GetEditCode();
        o.SetToolNumberRaw(n);
        Changed(old);
    }
    void SetNetCode(int code) override
    {
        if (!HasCurrent() || code < 0 || code > kVXMaxNetCode)
            return;
        Obj& o = Current();
        const unsigned old = o.GetEditCode();
        o.SetNetCodeRaw(code);
        Changed(old);
    }
    int CurrentDrawObjOverlapsRect(const CVXRect& rect) const override
    {
        return HasCurrent() && ObjectBox().Intersects(ToLayer(rect)) ? 1 : 0;
    }

protected:
    const VXChunkList<Obj>& List() const
    {
        if constexpr (kLines)
            return m_layer->Lines();
        else
            return m_layer->Points();
    }
    VXChunkList<Obj>& List()
    {
        if constexpr (kLines)
            return m_layer->Lines();
        else
            return m_layer->Points();
    }
    Obj& Current() { return (*List().GetChunk(m_chunk))[m_slot]; }
    const Obj& Current() const { return (*List().GetChunk(m_chunk))[m_slot]; }

    // The current object's extents in layer coordinates, tool included; a polygon edge answers
    // for its whole polygon, so box filters yield whole polygons.
    virtual CVXRect ObjectBox() const = 0;

    void Changed(unsigned oldEditCode)
    {
        m_layer->NoteRecordChanged(kind, m_chunk, oldEditCode);
        m_layer->OnObjectChanged(*this);
    }
    void WriteEditCode(unsigned code)
    {
        if (!HasCurrent())
            return;
        Obj& o = Current();
        const unsigned old = o.GetEditCode();
        if (old == code)
            return;
        o.SetEditCodeRaw(code);
        if (m_job && ((old ^ code) & kVXEditMarked))
            m_job->AdjustMarkedCount(kLines ? 1 : 0, (code & kVXEditMarked) ? 1 : -1);
        Changed(old);
    }

private:
    void EnsureTree()
    {
        if (m_layer && !List().IsTreeValid())
            m_layer->UpdateExtents(kind);
    }
    int Relation(int32_t c) const
    {
        if (!m_filterOn)
            return 2;
        const VXChunkSummary& s = List().Summary(c);
        if (s.dirty)
            return 1;
        return m_layerRect.OverlapKind(s.extents);
    }
    bool ToolVerdict(int tool) const
    {
        const CVXToolList* list = m_toolList;
        const VXToolSummary* sum = nullptr;
        if (list && tool < int(list->GetSummaries().size()))
            sum = &list->GetSummaries()[size_t(tool)];
        if (!m_includeHidden && sum && sum->hidden)
            return false;
        if (m_plating != 0) {
            const bool plated = sum && sum->plated;
            return m_plating == 1 ? plated : !plated;
        }
        return true;
    }
    // From chunk c on, the first chunk that may hold accepted objects; -1 when none.
    int32_t SkipChunks(int32_t c) const
    {
        const auto& list = List();
        const bool useTree = list.IsTreeValid();
        const bool netSkip = m_netFilter && m_netA != 0 && m_netB != 0;
        while (c >= 0) {
            const VXChunkSummary& s = list.Summary(c);
            if (!useTree || s.dirty)
                return c;
            const auto groupFails = [&] {
                if (c % kVXChunkGroup != 0)
                    return false;
                if (m_filterOn && !s.groupExtents.Intersects(m_layerRect))
                    return true;
                if (m_require && !(s.groupEditUnion & m_require))
                    return true;
                if (netSkip && !NetInRange(s.groupNetMin, s.groupNetMax))
                    return true;
                return false;
            };
            if (groupFails()) {
                c = s.groupNext;
                continue;
            }
            const bool fails = (m_filterOn && !s.extents.Intersects(m_layerRect)) ||
                               (m_require && !(s.editUnion & m_require)) ||
                               (netSkip && !NetInRange(s.netMin, s.netMax));
            if (!fails)
                return c;
            c = s.next;
        }
        return -1;
    }
    bool NetInRange(int lo, int hi) const
    {
        return (m_netA >= lo && m_netA <= hi) || (m_netB >= lo && m_netB <= hi);
    }

protected:
    int32_t m_chunk = -1;
    int32_t m_slot = -1;
    bool m_beforeFirst = true;
    bool m_afterLast = false;
    int64_t m_chunkChangedAt = -1; // the step that moved into another chunk: stored on that step only
    int64_t m_steps = 0;
    bool m_filterOn = false;
    bool m_stored = false;
    CVXRect m_worldRect;
    CVXRect m_layerRect;
    int m_chunkRelation = 2;
    unsigned m_require;
    unsigned m_exclude;
    unsigned m_lastCode = 0;
    bool m_lastCodeValid = false;
    bool m_codeVerdict = false;
    int m_includeHidden;
    int m_plating;
    const CVXToolList* m_toolList = nullptr;
    bool m_toolFilter = false;
    int m_lastTool = -1;
    bool m_lastToolValid = false;
    bool m_toolVerdict = false;
    bool m_netFilter = false;
    int m_netA = 0;
    int m_netB = 0;
    int m_lastResult = 0;
    const VXToolSummary* m_boxSums = nullptr;
    size_t m_boxSumCount = 0;
    int64_t m_boxLeft = 0, m_boxTop = 0, m_boxRight = 0, m_boxBottom = 0;
    bool m_chunkHasPolygons = false;
    bool m_simpleChunk = false; // no box, tool or net test in the current chunk
    const Chunk* m_bitsChunk = nullptr;
    const char* m_prefetch = nullptr; // the records of the next chunk to walk
    size_t m_prefetchBytes = 0;
    int32_t m_bitsCount = 0;
    uint32_t m_bitsChange = 0;
    std::shared_ptr<const BoxLimitsTable> m_limits;
    bool m_bitsOwnPosition = false; // the reference stands where the bits left it
    int m_bitsWord = 0;
    uint64_t m_bitsPending = 0; // set bits of that word after it
    uint64_t m_bitsAccept[kBitWords] = {};
    uint64_t m_bitsFull[kBitWords] = {};
};

class CVXLineRef : public CVXPointOrLineRef<CVXLineChunk, CVXLineObj, 1> {
public:
    using CVXPointOrLineRef::CVXPointOrLineRef;

    bool GetBoundBox(CVXRect* box, CVXRect* ballStick = nullptr) const override;
    QString GetStrProperties() const override;
    int32_t GetToolWidth() const override;
    bool GetIsPart() const override { return false; }
    double GetRotateDegrees() const override { return 0; }
    unsigned GetOrientFlags() const override { return 0; }
    bool HitTest(CVXPoint point, int tolerance, int flag = 0) const override;
    std::unique_ptr<CVXDrawRef> Clone() const override { return std::make_unique<CVXLineRef>(*this); }

    // Shown coordinates.
    int32_t GetXStart() const;
    int32_t GetYStart() const;
    int32_t GetXEnd() const;
    int32_t GetYEnd() const;
    int32_t GetXCenter() const;
    int32_t GetYCenter() const;
    bool IsArc() const { return HasCurrent() && Current().IsArcHead(); }
    bool IsTestPoint() const { return HasCurrent() && Current().IsTestPoint(); }
    bool IsArc360() const;
    // Through a mirroring placement the sense turns.
    bool GetIsClockwise() const;
    double GetIncludedRadians() const;
    uint32_t GetRadius() const;
    unsigned GetPolygonMarks() const { return HasCurrent() ? Current().GetPolygonMarks() : 0; }
    int GetCompensation() const { return HasCurrent() ? Current().GetCompensation() : 0; }
    void SetCompensation(int c);
    int GetNetPointType() const { return HasCurrent() ? Current().GetNetPointType() : 0; }
    void SetNetPointType(int t);
    bool SetXStart(int32_t v);
    bool SetYStart(int32_t v);
    bool SetXEnd(int32_t v);
    bool SetYEnd(int32_t v, int = 0);
    // The record of the current object and, for an arc, its continuation slot.
    const CVXLineObj& GetRecord() const { return Current(); }
    const CVXLineObj* GetContinuation() const;
    // Record helpers of the current object (valid until the layer changes); the caller notifies.
    // Only meaningful on an arc (IsArc()); on any other object both parts are its one record.
    CVXArcObj GetArcObj()
    {
        return CVXArcObj(Current(), IsArc() ? (*List().GetChunk(m_chunk))[m_slot + 1] : Current());
    }
    CVXTestpointObj GetTestpointObj() { return CVXTestpointObj(Current()); }
    CVXRect GetCenterlineExtents() const;

protected:
    CVXRect ObjectBox() const override;

private:
    void Corner(bool end, int32_t* x, int32_t* y) const;
    bool SetCoordinate(bool end, bool isY, int32_t v);
};

class CVXPointRef : public CVXPointOrLineRef<CVXPointChunk, CVXPointObj, 0> {
public:
    using CVXPointOrLineRef::CVXPointOrLineRef;

    bool GetBoundBox(CVXRect* box, CVXRect* ballStick = nullptr) const override;
    QString GetStrProperties() const override;
    int32_t GetToolWidth() const override;
    bool GetIsPart() const override { return HasCurrent() && Current().GetIsPart(); }
    double GetRotateDegrees() const override { return HasCurrent() ? Current().GetRotateDegrees() : 0; }
    unsigned GetOrientFlags() const override { return HasCurrent() ? Current().GetOrientFlags() : 0; }
    bool HitTest(CVXPoint point, int tolerance, int flag = 0) const override;
    std::unique_ptr<CVXDrawRef> Clone() const override { return std::make_unique<CVXPointRef>(*this); }

    int32_t GetX() const;
    int32_t GetY() const;
    bool SetX(int32_t v);
    bool SetY(int32_t v);
    bool IsCovered() const { return HasCurrent() && Current().IsCovered(); }
    void SetCovered(bool on);
    bool IsTestPoint() const { return HasCurrent() && Current().IsTestPoint(); }
    void SetTestPoint(bool on);
    int GetNetPointType() const { return HasCurrent() ? Current().GetNetPointType() : 0; }
    void SetNetPointType(int t);
    QString GetStrNetPointType() const;
    // The pad's custom aperture elements placed at the pad; with 1 also through the placement.
    CVXCustomToolIterator GetCustomToolIterator(int throughPlacement = 1) const;
    static QString GetStrNetPointType(bool covered, bool testPoint, int role);
    const CVXPointObj& GetRecord() const { return Current(); }
    CVXPartObj GetPartObj() const { return CVXPartObj(Current()); }

protected:
    CVXRect ObjectBox() const override;
};

class CVXPadRef : public CVXPointRef {
public:
    using CVXPointRef::CVXPointRef;
    std::unique_ptr<CVXDrawRef> Clone() const override { return std::make_unique<CVXPadRef>(*this); }
};
