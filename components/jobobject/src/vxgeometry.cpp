/*
 * Supplies the integer geometry of a layout: conversion from double to int, rectangles,
 * quarter-turn and mirror matrices, arc and angle tests, and Hilbert ordering of points inside a
 * box. Coordinates are 32-bit, and sums that could leave that range are mostly formed in 64 bits
 * or in double and then clamped. Arc tests run from ArcPointQuadrants, which shifts the points to
 * the centre and classifies them, to ArcQuadrantTest, which orders them along the turn. Hilbert
 * keys go from VXHilbertMapper::Key through two axis scalers into a table walk.
 */
#include "vxdb/vxgeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. NaN becomes 0, and the range is
// checked before the cast because converting an out-of-range double to int is undefined.
int RoundToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= -2147483648.0)
        return kVXIntMin;
    if (v >= 2147483647.0)
        return kVXIntMax;
    return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
}

int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= -2147483648.0)
        return kVXIntMin;
    if (v >= 2147483647.0)
        return kVXIntMax;
    return static_cast<int>(v);
}

// ---- CVXRect ----

bool CVXRect::Intersects(const CVXRect& o) const
{
    // Edges are inclusive, so rectangles that merely touch intersect: right 10 against left 10
    // counts.
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
}

// Returns 0 for no contact, 1 for partial overlap and 2 when o lies wholly within this rectangle,
// shared edges included. The test is one-sided: a larger o that encloses this one gives 1.
int CVXRect::OverlapKind(const CVXRect& o) const
{
    if (!Intersects(o))
        return 0;
    if (o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom)
        return 2;
    return 1;
}

// Works when this object is also a or b, because the test runs first and each side depends on the
// same side of the inputs. Touching rectangles give a zero-width or zero-height result and still
// return true.
bool CVXRect::IntersectRect(const CVXRect& a, const CVXRect& b)
{
    if (!a.Intersects(b)) {
        *this = Empty();
        return false;
    }
    left = a.left > b.left ? a.left : b.left;
    top = a.top > b.top ? a.top : b.top;
    right = a.right < b.right ? a.right : b.right;
    bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    return true;
}

void CVXRect::OffsetSaturated(int32_t dx, int32_t dy)
{
    // The edges clamp separately, so a rectangle pushed against the limit gets narrower rather
    // than keeping its size.
    left = SaturateToInt(int64_t(left) + dx);
    right = SaturateToInt(int64_t(right) + dx);
    top = SaturateToInt(int64_t(top) + dy);
    bottom = SaturateToInt(int64_t(bottom) + dy);
}

void CVXRect::Inflate(int32_t dx, int32_t dy)
{
    left = WrapSub(left, dx);
    right = WrapAdd(right, dx);
    top = WrapSub(top, dy);
    bottom = WrapAdd(bottom, dy);
}

void CVXRect::InflateRect(int32_t dx, int32_t dy)
{
    // Negative amounts shrink, and the edges may then cross: 0 to 4 with dx -3 becomes 3 to 1,
    // since nothing here calls Normalize.
    left = SaturateToInt(int64_t(left) - dx);
    right = SaturateToInt(int64_t(right) + dx);
    top = SaturateToInt(int64_t(top) - dy);
    bottom = SaturateToInt(int64_t(bottom) + dy);
}

void CVXRect::Normalize()
{
    if (left > right) {
        const int32_t t = left;
        left = right;
        right = t;
    }
    if (top > bottom) {
        const int32_t t = top;
        top = bottom;
        bottom = t;
    }
}

void CVXRect::Include(const CVXRect& o)
{
    if (o.left < left)
        left = o.left;
    if (o.top < top)
        top = o.top;
    if (o.right > right)
        right = o.right;
    if (o.bottom > bottom)
        bottom = o.bottom;
}

void CVXRect::Include(int32_t x, int32_t y)
{
    Include(CVXRect(x, y, x, y));
}

CVXPoint CVXRect::CenterPoint() const
{
    // Summing as double cannot overflow, and a half rounds away from zero: edges 1 and 4 give 3.
    return {RoundToInt((double(left) + double(right)) / 2.0),
            RoundToInt((double(top) + double(bottom)) / 2.0)};
}

// ---- CVXOrthoTransformMatrix ----

namespace {
struct OrientationRow {
    int32_t a, b, c, d;
};
// Entries 0 to 3 are turns by that many quarters, 1 taking (x, y) to (-y, x); 4 negates x, 5
// negates y, 6 swaps the two, 7 swaps and negates both. GetOrientation has to return these same
// indexes.
constexpr OrientationRow kOrientations[8] = {
    {1, 0, 0, 1},  {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0},
    {-1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 1, 0},   {0, -1, -1, 0},
};
} // namespace

CVXOrthoTransformMatrix::CVXOrthoTransformMatrix(int orientation)
{
    if (orientation >= 0 && orientation < 8) {
        const OrientationRow& r = kOrientations[orientation];
        a = r.a;
        b = r.b;
        c = r.c;
        d = r.d;
    }
}

// Inverts the table above: an entry of the first row narrows the choice to two, and one of the
// second row decides. For example b = -1 leaves 1 or 7, and c = 1 makes it 1.
int CVXOrthoTransformMatrix::GetOrientation() const
{
    if (a == 1)
        return d == -1 ? 5 : 0;
    if (b == 1)
        return c == -1 ? 3 : 6;
    if (b == -1)
        return c == 1 ? 1 : 7;
    if (a == -1)
        return d == -1 ? 2 : 4;
    return 0;
}

int CVXOrthoTransformMatrix::GetQuarterTurns() const
{
    static constexpr int kTurns[8] = {0, 1, 2, 3, 0, 0, 1, 1};
    return kTurns[GetOrientation()];
}

// The result applies this matrix first and o second. Temporaries are needed because each old entry
// feeds two of the new ones.
void CVXOrthoTransformMatrix::Concatenate(const CVXOrthoTransformMatrix& o)
{
    const int32_t na = o.a * a + o.b * c;
    const int32_t nb = o.a * b + o.b * d;
    const int32_t nc = o.c * a + o.d * c;
    const int32_t nd = o.c * b + o.d * d;
    a = na;
    b = nb;
    c = nc;
    d = nd;
}

void CVXOrthoTransformMatrix::Transform(int32_t& x, int32_t& y) const
{
    const int64_t nx = int64_t(a) * x + int64_t(b) * y;
    const int64_t ny = int64_t(c) * x + int64_t(d) * y;
    x = SaturateToInt(nx);
    y = SaturateToInt(ny);
}

void CVXOrthoTransformMatrix::TransformAndOffset(int32_t& x, int32_t& y, int32_t dx, int32_t dy) const
{
    // The offset joins the 64-bit sum before clamping, so an intermediate value beyond int can
    // still come back: negating -2147483648 and adding -1 gives 2147483647 exactly.
    const int64_t nx = int64_t(a) * x + int64_t(b) * y + dx;
    const int64_t ny = int64_t(c) * x + int64_t(d) * y + dy;
    x = SaturateToInt(nx);
    y = SaturateToInt(ny);
}

int32_t CVXOrthoTransformMatrix::UnTransformX(int32_t x, int32_t y) const
{
    // For the eight orientations det is 1 or -1, so multiplying by it equals dividing by it and
    // the inverse stays in integers.
    const int64_t det = int64_t(a) * d - int64_t(b) * c;
    return SaturateToInt(det * (int64_t(d) * x - int64_t(b) * y));
}

int32_t CVXOrthoTransformMatrix::UnTransformY(int32_t x, int32_t y) const
{
    const int64_t det = int64_t(a) * d - int64_t(b) * c;
    return SaturateToInt(det * (int64_t(a) * y - int64_t(c) * x));
}

void CVXOrthoTransformMatrix::UnTransform(int32_t& x, int32_t& y) const
{
    // Both results come from the old pair; writing x first would corrupt the input for y.
    const int32_t nx = UnTransformX(x, y);
    const int32_t ny = UnTransformY(x, y);
    x = nx;
    y = ny;
}

void CVXOrthoTransformMatrix::TransformRect(CVXRect& r) const
{
    // Two opposite corners are enough because edges stay parallel to the axes. Orientation 1 takes
    // (1, 2)-(5, 9) to (-2, 1)-(-9, 5), and Normalize then orders x as -9 to -2.
    Transform(r.left, r.top);
    Transform(r.right, r.bottom);
    r.Normalize();
}

void CVXOrthoTransformAndOffset::DoTransformAndOffset(CVXRect& r) const
{
    matrix.TransformAndOffset(r.left, r.top, dx, dy);
    matrix.TransformAndOffset(r.right, r.bottom, dx, dy);
    r.Normalize();
}

// ---- vectors and arcs ----

int VectorLength(int dx, int dy)
{
    // Widening before llabs matters for the most negative int, whose magnitude does not fit in an
    // int.
    const int64_t ax = std::llabs(int64_t(dx));
    const int64_t ay = std::llabs(int64_t(dy));
    if (dx == 0)
        return SaturateToInt(ay);
    if (dy == 0)
        return SaturateToInt(ax);
    if (ax == ay)
        return TruncToInt(double(ax) * SQRT2);
    return TruncToInt(std::hypot(double(dx), double(dy)));
}

double VectorAngle(int dy, int dx)
{
    if (dy == 0)
        return dx > 0 ? 0.0 : PI;
    if (dx == 0)
        return dy > 0 ? HALF_PI : THREE_HALVES_PI;
    // The result is not folded into one turn: dx 1 and dy -1 give a negative angle. NormAngle does
    // the folding.
    return std::atan2(double(dy), double(dx));
}

// Bit 0 marks negative y, bit 1 negative x, bit 2 zero x and bit 3 zero y. The centre itself
// yields 12, which ArcQuadrantTest looks for.
int QuadrantCode(double x, double y)
{
    int code = 0;
    if (y < 0)
        code |= 1;
    if (x < 0)
        code |= 2;
    if (x == 0)
        code |= 4;
    if (y == 0)
        code |= 8;
    return code;
}

namespace {

// Position of a quadrant along a counter-clockwise turn that starts at angle 0.
int QuadrantRank(int code)
{
    switch (code & 3) {
    case 0: return 0;  // x >= 0, y >= 0
    case 2: return 1;  // x < 0, y >= 0
    case 3: return 2;  // x < 0, y < 0
    default: return 3; // x >= 0, y < 0
    }
}

// A coordinate that grows with the angle inside the quadrant. On a circle both x and y are
// monotonic there; the caller picks the one that changes faster near the point.
double AngleKey(double x, double y, int rank, bool useX)
{
    // Going counter-clockwise, x falls through the upper half and rises through the lower half,
    // hence the change of sign.
    if (useX)
        return rank <= 1 ? -x : x;
    return (rank == 0 || rank == 3) ? y : -y;
}

// Order of two points along the counter-clockwise turn: <0, 0 or >0.
int CompareAlongTurn(double x1, double y1, int code1, double x2, double y2, int code2, bool useX)
{
    const int r1 = QuadrantRank(code1);
    const int r2 = QuadrantRank(code2);
    if (r1 != r2)
        return r1 < r2 ? -1 : 1;
    const double k1 = AngleKey(x1, y1, r1, useX);
    const double k2 = AngleKey(x2, y2, r2, useX);
    if (k1 < k2)
        return -1;
    return k1 > k2 ? 1 : 0;
}

} // namespace

bool AngleInSweep(double angle, double start, double end, int direction)
{
    constexpr double tol = 0.001;
    angle = NormAngle(angle);
    start = NormAngle(start);
    end = NormAngle(end);
    // Equal ends stand for a full circle, not an empty sweep.
    if (start == end)
        return true;
    // Direction 0 runs upward from start to end. A start above the end means the sweep passes
    // angle 0, so meeting either bound suffices: in degrees, 350 to 10 accepts both 355 and 5.
    if (direction == 0) {
        if (start < end)
            return angle >= start - tol && angle <= end + tol;
        return angle >= start - tol || angle <= end + tol;
    }
    if (start > end)
        return angle >= end - tol && angle <= start + tol;
    return angle <= start + tol || angle >= end - tol;
}

bool ArcPointQuadrants(double px, double py, int sx, int sy, int ex, int ey, double cx, double cy,
                       int direction)
{
    const double rpx = px - cx, rpy = py - cy;
    const double rsx = sx - cx, rsy = sy - cy;
    const double rex = ex - cx, rey = ey - cy;
    return ArcQuadrantTest(rpx, rpy, QuadrantCode(rpx, rpy), rsx, rsy, QuadrantCode(rsx, rsy), rex,
                           rey, QuadrantCode(rex, rey), direction, 0);
}

bool ArcQuadrantTest(double px, double py, int pcode, double sx, double sy, int scode, double ex,
                     double ey, int ecode, int direction, int exact)
{
    if (sx == ex && sy == ey)
        return true;
    if ((px == sx && py == sy) || (px == ex && py == ey))
        return true;
    if (exact == 0) {
        constexpr double tol = 0.0001;
        if (std::fabs(px - sx) <= tol && std::fabs(py - sy) <= tol)
            return true;
        if (std::fabs(px - ex) <= tol && std::fabs(py - ey) <= tol)
            return true;
    }

    bool ccwInside;
    if ((scode & 12) == 12) {
        // The start sits on the centre: nothing to order by.
        ccwInside = exact != 0;
    } else {
        // Near the vertical axis x changes fastest with the angle, so it orders close points more
        // reliably there; y is used elsewhere.
        const bool steep = std::fabs(py) >= 2.0 * std::fabs(px);
        const int se = CompareAlongTurn(sx, sy, scode, ex, ey, ecode, true);
        const int sp = CompareAlongTurn(sx, sy, scode, px, py, pcode, steep);
        const int pe = CompareAlongTurn(px, py, pcode, ex, ey, ecode, steep);
        // A start ranked before the end needs the point between both; otherwise the arc crosses
        // angle 0 and one condition is enough. From (10, 0) to (0, 10), the point (7, 7) has sp
        // and pe both negative and is inside, while (-7, 7) fails on pe.
        if (se < 0)
            ccwInside = sp <= 0 && pe <= 0;
        else if (se > 0)
            ccwInside = sp <= 0 || pe <= 0;
        else
            ccwInside = true;
    }
    // The opposite direction covers the rest of the circle. Its end points were already accepted
    // above, so the negation does not lose them.
    return direction == 0 ? ccwInside : !ccwInside;
}

namespace {

// One step of the curve on four levels at once. The classic walk takes a bit of x and y from
// the top and, by the quadrant, swaps the coordinates and complements their lower bits; those
// two changes commute, so what stands between a level and the file's bits is one of four states
// (bit 0 swap, bit 1 complement). Entry [state][x nibble][y nibble]: the four quadrant digits in
// bits 0-7, the state after them in bits 8-9.
struct HilbertSteps {
    uint16_t next[4][16][16];
    constexpr HilbertSteps() : next()
    {
        for (unsigned state = 0; state < 4; ++state)
            for (unsigned bx = 0; bx < 16; ++bx)
                for (unsigned by = 0; by < 16; ++by) {
                    unsigned swap = state & 1, comp = state >> 1, digits = 0;
                    for (int level = 3; level >= 0; --level) {
                        unsigned x = ((bx >> level) & 1) ^ comp, y = ((by >> level) & 1) ^ comp;
                        if (swap) {
                            const unsigned t = x;
                            x = y;
                            y = t;
                        }
                        // The digit runs 0, 1, 2, 3 over (0,0), (0,1), (1,1), (1,0). The first and
                        // last quadrants hold a turned copy of the curve, so both flip swap, and
                        // the last also flips the complement.
                        digits = digits << 2 | ((3 * x) ^ y);
                        if (y == 0) {
                            comp ^= x;
                            swap ^= 1;
                        }
                    }
                    next[state][bx][by] = uint16_t(digits | (swap | comp << 1) << 8);
                }
    }
};
constexpr HilbertSteps kHilbertSteps;

uint64_t HilbertOfCells(uint32_t hx, uint32_t hy)
{
    uint64_t d = 0;
    unsigned state = 0;
    // Four nibbles of each 16-bit cell number add eight bits apiece, giving a 32-bit key; state
    // carries the orientation from one nibble to the next.
    for (int shift = 12; shift >= 0; shift -= 4) {
        const uint16_t e = kHilbertSteps.next[state][(hx >> shift) & 15][(hy >> shift) & 15];
        d = d << 8 | (e & 0xFF);
        state = e >> 8;
    }
    return d;
}

} // namespace

// Builds a mapper, with its two 128-bit divisions, for one point. Loops over a fixed box can keep
// a VXHilbertMapper instead.
uint64_t VXHilbertKey(const CVXRect& box, int64_t x, int64_t y) { return VXHilbertMapper(box).Key(x, y); }

void VXHilbertMapper::Axis::Set(int64_t lo, int64_t width)
{
    origin = lo;
    // A box without positive width still gets span 1, which keeps the division below defined.
    span = std::max<int64_t>(1, width);
    // floor(n / span) = floor(n * magic / 2^shift) for every n below 2^49 (n is at most
    // 65535 * 2^33), with shift = 49 + ceil(log2 span) and magic = floor(2^shift / span) + 1.
    int l = 0;
    while ((int64_t(1) << l) < span)
        ++l;
    shift = 49 + l;
    magic = uint64_t(((unsigned __int128)1 << shift) / uint64_t(span)) + 1;
}

uint32_t VXHilbertMapper::Axis::Cell(int64_t v) const
{
    // Points outside the box land in its edge cells. With span 1000, offsets 0, 500 and 1000 give
    // cells 0, 32767 and 65535.
    const int64_t n = std::clamp<int64_t>(v - origin, 0, span);
    return uint32_t((unsigned __int128)(uint64_t(n) * 65535u) * magic >> shift);
}

VXHilbertMapper::VXHilbertMapper(const CVXRect& box)
{
    m_x.Set(box.left, box.Width());
    m_y.Set(box.top, box.Height());
}

uint64_t VXHilbertMapper::Key(int64_t x, int64_t y) const { return HilbertOfCells(m_x.Cell(x), m_y.Cell(y)); }

double NormAngle(double a)
{
    if (!std::isfinite(a))
        return 0;
    if (a < 0 || a >= TWO_PI)
        a = std::fmod(a, TWO_PI);
    if (a < 0)
        a += TWO_PI;
    // Adding a turn to a tiny negative value can round to exactly TWO_PI; this keeps the result
    // below it.
    if (a >= TWO_PI)
        a -= TWO_PI;
    return a;
}

double DistanceToSegment(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    // t is the projection of the point along the segment, and clamping it selects the nearer end.
    // For (0, 0)-(10, 0) and the point (13, 4), t drops from 1.3 to 1 and the distance is 5. A
    // zero-length segment is treated as its first point.
    double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}
