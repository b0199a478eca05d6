/*
 * Builds and edits the packed records for points, lines, arcs and test points, and keeps a store
 * of used chunk arrays for reuse. A line record has several layouts, told apart by a marker in y0:
 * a plain line holds both ends, a test point keeps its y in x1, and an arc takes a head and a
 * continuation record that must stay side by side. The arc methods work on such a pair and
 * recompute the stored radius when the centre moves.
 */
#include "vxdb/vxdrawobj.h"

#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <cmath>
#include <mutex>

namespace {

// Kept chunk arrays, linked through their first word.
struct ChunkArrayStore {
    // Caps the store at 64 MiB of arrays, counting 24 bytes for each slot.
    static constexpr size_t kMax = (size_t(64) << 20) / (size_t(kVXChunkSlots) * 24);
    std::mutex lock;
    void* head = nullptr;
    size_t count = 0;
};

// Never destroyed: chunks of static objects may be freed after it would be.
ChunkArrayStore& Store()
{
    static ChunkArrayStore* store = new ChunkArrayStore;
    return *store;
}

} // namespace

// Null means the store is empty and the caller has to allocate. A returned array still has the old
// link in its first word, so its contents count as uninitialised.
void* VXTakeChunkArray()
{
    ChunkArrayStore& s = Store();
    std::lock_guard<std::mutex> g(s.lock);
    void* p = s.head;
    if (p) {
        s.head = *static_cast<void**>(p);
        --s.count;
    }
    return p;
}

// False means the store is full and the array still belongs to the caller. On success the first
// word is overwritten with the link, so no live object may remain in the array.
bool VXKeepChunkArray(void* array)
{
    ChunkArrayStore& s = Store();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.count >= ChunkArrayStore::kMax)
        return false;
    *static_cast<void**>(array) = s.head;
    s.head = array;
    ++s.count;
    return true;
}

CVXPointObj CVXPointObj::Make(int32_t x, int32_t y, int tool)
{
    CVXPointObj o;
    o.x0 = x;
    o.y = y;
    o.SetToolNumberRaw(tool);
    return o;
}

// The table swaps 5 and 6 and leaves the rest alone. A swap undoes itself, which is why
// OrientCodeFromFlags can use the same numbers. Codes outside 0 to 7 give 0.
unsigned CVXPointObj::OrientFlagsFromCode(int code)
{
    static const unsigned map[8] = {0, 1, 2, 3, 4, 6, 5, 7};
    return code >= 0 && code < 8 ? map[code] : 0;
}

int CVXPointObj::OrientCodeFromFlags(unsigned flags)
{
    static const int map[8] = {0, 1, 2, 3, 4, 6, 5, 7};
    return map[flags & 7];
}

CVXLineObj CVXLineObj::MakeSegment(int32_t xs, int32_t ys, int32_t xe, int32_t ye, int tool)
{
    CVXLineObj o;
    o.x0 = xs;
    o.y0 = ys;
    o.x1 = xe;
    o.y1 = ye;
    o.SetToolNumberRaw(tool);
    return o;
}

CVXLineObj CVXLineObj::MakeTestPoint(int32_t x, int32_t y, int tool)
{
    CVXLineObj o;
    o.x0 = x;
    // The marker takes the place of the start y, so y moves to x1. The 2 in y1 tells a test point
    // from an arc head, which has 1 there.
    o.y0 = kVXMarkerArcOrTestPoint;
    o.x1 = y;
    o.y1 = 2;
    o.SetToolNumberRaw(tool);
    return o;
}

void CVXLineObj::MakeArc(int32_t xs, int32_t ys, int32_t xe, int32_t ye, int32_t xc, int32_t yc, bool clockwise,
                         int tool, CVXLineObj out[2])
{
    CVXLineObj head;
    head.x0 = xs;
    head.y0 = kVXMarkerArcOrTestPoint;
    head.x1 = ys;
    head.y1 = 1;
    head.SetToolNumberRaw(tool);
    head.SetClockwise(clockwise);
    const double r = std::hypot(double(xs) - xc, double(ys) - yc);
    // Limited before rounding, as a larger value would not fit 32 bits. The halves are stored
    // apart: 100000 becomes 34464 in w0 and 1 in w1.
    const uint32_t radius = r >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(std::llround(r));
    CVXLineObj cont;
    cont.w0 = uint16_t(radius & 0xFFFF);
    cont.w1 = uint16_t(radius >> 16);
    // The end x is kept as raw bits here because x0 holds the continuation marker.
    cont.w2 = uint32_t(xe);
    cont.x0 = kVXMarkerArcContinuation;
    cont.y0 = ye;
    cont.x1 = xc;
    cont.y1 = yc;
    out[0] = head;
    out[1] = cont;
}

// Mask 0x1D skips bit 1 of the marks, so bit 3 of w2 is not part of them and SetPolygonMarks
// leaves it as it was.
unsigned CVXLineObj::GetPolygonMarks() const { return (w2 >> 2) & 0x1D; }

void CVXLineObj::SetPolygonMarks(unsigned marks) { w2 = (w2 & ~(0x1Du << 2)) | ((marks & 0x1D) << 2); }

CVXRect CVXLineObj::GetCenterlineExtents() const { return VXLineCenterlineExtents(*this); }

QString CVXPartObj::GetRefDeg(const CVXDataLayer* layer) const
{
    return layer ? layer->GetPartText(m_o.partText) : QString();
}

QString CVXPartObj::GetPartID(const CVXDataLayer* layer) const
{
    const CVXBOM* bom = layer ? layer->GetBOM() : nullptr;
    const CVXComponent* c = bom ? bom->GetTool(m_o.GetToolNumber()) : nullptr;
    return c ? c->GetPartNumber() : QString();
}

// The radius is the distance from the start point to the centre, so this has to run after either
// of them changes.
void CVXArcOrTestpointObj::UpdateRadius()
{
    if (!m_c)
        return;
    const double r = std::hypot(double(m_h.x0) - m_c->ContXCenter(), double(m_h.x1) - m_c->ContYCenter());
    const uint32_t radius = r > double(kVXCoordLimit) ? uint32_t(kVXCoordLimit) : uint32_t(std::llround(r));
    m_c->w0 = uint16_t(radius & 0xFFFF);
    m_c->w1 = uint16_t(radius >> 16);
}

// Starts from the box of the two end points and adds those of the circle's four axis points that
// the arc passes. A counterclockwise arc from (100, 0) to (-100, 0) about the origin passes (0,
// 100) but not (0, -100), so its box is 200 wide and 100 high.
CVXRect CVXArcObj::GetCenterlineExtents() const
{
    const double xs = m_h.x0, ys = m_h.x1, xe = m_c->ContXEnd(), ye = m_c->ContYEnd();
    const double xc = m_c->ContXCenter(), yc = m_c->ContYCenter();
    const double r = std::hypot(xs - xc, ys - yc);
    CVXRect out(m_h.x0, m_h.x1, m_h.x0, m_h.x1);
    out.Include(m_c->ContXEnd(), m_c->ContYEnd());
    const auto norm = [](double a) {
        while (a < 0)
            a += TWO_PI;
        while (a >= TWO_PI)
            a -= TWO_PI;
        return a;
    };
    const double a0 = std::atan2(ys - yc, xs - xc), a1 = std::atan2(ye - yc, xe - xc);
    // Equal ends mean a whole circle; the angle difference alone would give a sweep of zero.
    const bool full = m_h.x0 == m_c->ContXEnd() && m_h.x1 == m_c->ContYEnd();
    const bool cw = m_h.GetIsClockwise();
    const double sweep = full ? TWO_PI : (cw ? norm(a0 - a1) : norm(a1 - a0));
    for (int q = 0; q < 4; ++q) {
        const double a = q * HALF_PI;
        if ((cw ? norm(a0 - a) : norm(a - a0)) <= sweep)
            out.Include(SaturateToInt(std::llround(xc + r * std::cos(a))), SaturateToInt(std::llround(yc + r * std::sin(a))));
    }
    return out;
}

// The start point stays and sets the new radius; the end is moved only when it misses the circle
// by more than the tolerance. All tests come before the first write, so false leaves the arc
// unchanged.
bool CVXArcObj::SetCenter(int32_t x, int32_t y, int tolerance, int)
{
    if (!VXIsStorableCoord(x) || !VXIsStorableCoord(y))
        return false;
    const double r = std::hypot(double(m_h.x0) - x, double(m_h.x1) - y);
    if (r > double(kVXCoordLimit))
        return false;
    const double xe = m_c->ContXEnd(), ye = m_c->ContYEnd();
    const double d = std::hypot(xe - x, ye - y);
    int32_t ex = m_c->ContXEnd(), ey = m_c->ContYEnd();
    if (std::abs(d - r) > std::max(0, tolerance)) {
        // Onto the circle along the line from the centre.
        const double k = d > 0 ? r / d : 0;
        // With start (100, 0), centre (0, 0) and end (0, 50), r is 100 and d is 50, so k is 2 and
        // the end becomes (0, 100). An end lying on the centre has no direction and is put to the
        // right of it.
        const int64_t nx = d > 0 ? std::llround(x + (xe - x) * k) : std::llround(x + r);
        const int64_t ny = d > 0 ? std::llround(y + (ye - y) * k) : y;
        if (!VXIsStorableCoord(nx) || !VXIsStorableCoord(ny))
            return false;
        ex = int32_t(nx);
        ey = int32_t(ny);
    }
    m_c->x1 = x;
    m_c->y1 = y;
    m_c->w2 = uint32_t(ex);
    m_c->y0 = ey;
    UpdateRadius();
    return true;
}
