#pragma once
// Integer world geometry: points, rectangles, the eight orthogonal orientations and the arc
// membership tests. Coordinates are int32 nanometres; y grows upwards in the world, and a
// rectangle's "top" is its smaller y.

#include <cstdint>
#include <limits>

#include "vxdb/vxunits.h"

inline constexpr int32_t kVXIntMin = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kVXIntMax = std::numeric_limits<int32_t>::max();

// Half away from zero; saturates at the int32 limits; NaN gives 0.
int RoundToInt(double v);

// Truncation towards zero with the same saturation (for the places that truncate).
int TruncToInt(double v);

// Narrows a 64-bit value to int32, saturating.
constexpr int32_t SaturateToInt(int64_t v)
{
    return v < kVXIntMin ? kVXIntMin : (v > kVXIntMax ? kVXIntMax : static_cast<int32_t>(v));
}

// Two's complement wrap-around without undefined behaviour.
constexpr int32_t WrapAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t WrapSub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

struct CVXPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const CVXPoint&, const CVXPoint&) = default;
};

struct CVXRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr CVXRect() = default;
    constexpr CVXRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

    // The value that any Include() replaces: nothing covered yet.
    static constexpr CVXRect Empty() { return {kVXIntMax, kVXIntMax, kVXIntMin, kVXIntMin}; }

    bool IsEmpty() const { return left > right || top > bottom; }
    int64_t Width() const { return int64_t(right) - left; }
    int64_t Height() const { return int64_t(bottom) - top; }

    // Edges included: rectangles that share only an edge or a corner intersect.
    bool Intersects(const CVXRect& other) const;
    // 0 disjoint, 2 other lies wholly inside this one (edges inclusive), 1 otherwise.
    int OverlapKind(const CVXRect& other) const;
    bool IsInside(int32_t x, int32_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool IsInside(const CVXPoint& p) const { return IsInside(p.x, p.y); }
    // Sets this to the common part of a and b; false (and an empty value) when they are disjoint.
    bool IntersectRect(const CVXRect& a, const CVXRect& b);

    // Each sum that overflows sticks at the limit in the direction of the offset.
    void OffsetSaturated(int32_t dx, int32_t dy);
    // Plain addition; wraps like the machine's 32-bit arithmetic would.
    void Inflate(int32_t dx, int32_t dy);
    // Like Inflate, but saturating.
    void InflateRect(int32_t dx, int32_t dy);
    void Normalize();
    void Include(const CVXRect& other);
    void Include(int32_t x, int32_t y);
    CVXPoint CenterPoint() const;

    friend bool operator==(const CVXRect&, const CVXRect&) = default;
};

class CVXOrthoTransformMatrix {
public:
    int32_t a = 1, b = 0, c = 0, d = 1;

    CVXOrthoTransformMatrix() = default;
    // Codes 0-3 rotate by quarter turns counter-clockwise; 4-7 are the mirrored ones.
    // Any other code leaves the identity.
    explicit CVXOrthoTransformMatrix(int orientation);
    CVXOrthoTransformMatrix(int32_t a_, int32_t b_, int32_t c_, int32_t d_) : a(a_), b(b_), c(c_), d(d_) {}

    int GetOrientation() const;
    int GetQuarterTurns() const;
    bool IsMirrored() const { return int64_t(a) * d - int64_t(b) * c < 0; }

    // this := other x this (first this, then other).
    void Concatenate(const CVXOrthoTransformMatrix& other);
    void Transform(int32_t& x, int32_t& y) const;
    void TransformAndOffset(int32_t& x, int32_t& y, int32_t dx, int32_t dy) const;
    void UnTransform(int32_t& x, int32_t& y) const;
    int32_t UnTransformX(int32_t x, int32_t y) const;
    int32_t UnTransformY(int32_t x, int32_t y) const;
    void TransformRect(CVXRect& r) const;

    friend bool operator==(const CVXOrthoTransformMatrix&, const CVXOrthoTransformMatrix&) = default;
};

// An orthogonal matrix followed by an offset.
class CVXOrthoTransformAndOffset {
public:
    CVXOrthoTransformMatrix matrix;
    int32_t dx = 0;
    int32_t dy = 0;

    void DoTransformAndOffset(int32_t& x, int32_t& y) const { matrix.TransformAndOffset(x, y, dx, dy); }
    void DoTransformAndOffset(CVXRect& r) const;
};

// Position of a point along a Hilbert curve over a 2^16 grid laid on box; points close on the
// curve are close on the board, which keeps spatially sorted chunks small.
uint64_t VXHilbertKey(const CVXRect& box, int64_t x, int64_t y);

// The same keys for many points over one box, without a division a point.
class VXHilbertMapper {
public:
    explicit VXHilbertMapper(const CVXRect& box);
    uint64_t Key(int64_t x, int64_t y) const;

private:
    // floor(v * 65535 / span) of v brought into [0, span], as a multiply and a shift.
    struct Axis {
        int64_t origin = 0;
        int64_t span = 1;
        uint64_t magic = 0;
        int shift = 0;
        void Set(int64_t lo, int64_t width);
        uint32_t Cell(int64_t v) const;
    };
    Axis m_x, m_y;
};

int VectorLength(int dx, int dy);
double VectorAngle(int dy, int dx);
// An angle brought into [0, 2 pi); 0 for infinities and NaN.
double NormAngle(double a);
// Distance from (px, py) to the segment (x0, y0)-(x1, y1).
double DistanceToSegment(double px, double py, double x0, double y0, double x1, double y1);

// Quadrant code of a point relative to a centre: bit 1 y < 0, bit 2 x < 0, bit 4 x == 0,
// bit 8 y == 0.
int QuadrantCode(double x, double y);

// Direction: 0 counter-clockwise (y up), non-zero clockwise.
bool AngleInSweep(double angle, double start, double end, int direction);
bool ArcPointQuadrants(double px, double py, int sx, int sy, int ex, int ey, double cx, double cy,
                       int direction);
// Points are relative to the arc's centre and lie on one circle.
bool ArcQuadrantTest(double px, double py, int pcode, double sx, double sy, int scode, double ex,
                     double ey, int ecode, int direction, int exact);
