/*
 * Pins the integer geometry that the rest of the program builds on: unit tables, rounding,
 * rectangles, the eight right-angle orientations, vector and arc tests, and Hilbert sort keys.
 * Much of it concerns the ends of the 32-bit range, where some operations stick at the limit and
 * others wrap. The two larger tests compare a fast routine with a slower independent one over
 * random input from fixed seeds, and count the comparisons so that a loop which skipped its work
 * would fail.
 */
#include "vxdb/vxgeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(UnitsTest, TablesAreReciprocal)
{
    EXPECT_EQ(NanometresPerUnit[kUnitsInch], 25400000.0);
    EXPECT_EQ(NanometresPerUnit[kUnitsMillimetre], 1000000.0);
    EXPECT_EQ(NanometresPerUnit[kUnitsMil], 25400.0);
    for (int u = 0; u < kUnitsCount; ++u) {
        EXPECT_NEAR(NanometresPerUnit[u] * UnitsPerNanometre[u], 1.0, 1e-15);
        EXPECT_NEAR(SquareMicronsPerUnit[u] * UnitsPerSquareMicron[u], 1.0, 1e-15);
        // Area factors are the square of the length factor in microns: a mil is 25.4 microns, so a
        // square mil is 645.16 square microns.
        const double umPerUnit = NanometresPerUnit[u] / 1000.0;
        EXPECT_NEAR(SquareMicronsPerUnit[u], umPerUnit * umPerUnit, 1e-6);
    }
    // A typed value comes back as the stored length it came from.
    EXPECT_EQ(RoundToInt(0.254 * NanometresPerUnit[kUnitsMillimetre]), 254000);
    EXPECT_EQ(RoundToInt(10.0 * NanometresPerUnit[kUnitsMil]), 254000);
}

// The comparisons are exact, not near, because VectorAngle's results are compared with these same
// constants bit for bit further down.
TEST(UnitsTest, AngleConstants)
{
    EXPECT_EQ(PI, std::atan2(0.0, -1.0));
    EXPECT_EQ(HALF_PI, std::atan2(1.0, 0.0));
    EXPECT_EQ(TWO_PI, std::atan2(0.0, -1.0) + std::atan2(0.0, -1.0));
    EXPECT_EQ(THREE_HALVES_PI, std::atan2(1.0, 0.0) + std::atan2(0.0, -1.0));
    EXPECT_EQ(SQRT2, std::sqrt(2.0));
}

struct RoundCase {
    double in;
    int out;
};
class RoundToIntTest : public testing::TestWithParam<RoundCase> {};
// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3. Values beyond int stick at its ends
// and NaN gives 0, where a plain cast would be undefined. The lowest int is written -2147483647 -
// 1 because 2147483648 is no int literal.
TEST_P(RoundToIntTest, HalfAwayFromZeroAndSaturating)
{
    EXPECT_EQ(RoundToInt(GetParam().in), GetParam().out) << GetParam().in;
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, RoundToIntTest, testing::Values(
    RoundCase{0.5, 1},         RoundCase{-0.5, -1},        RoundCase{0.49, 0},
    RoundCase{2.5, 3},         RoundCase{-2.5, -3},        RoundCase{-2.4, -2},
    RoundCase{0.0, 0},         RoundCase{3.0e9, 2147483647}, RoundCase{-3.0e9, -2147483647 - 1},
    RoundCase{2147483647.0, 2147483647}, RoundCase{-2147483648.0, -2147483647 - 1},
    RoundCase{std::numeric_limits<double>::infinity(), 2147483647},
    RoundCase{-std::numeric_limits<double>::infinity(), -2147483647 - 1},
    RoundCase{std::numeric_limits<double>::quiet_NaN(), 0}));
// clang-format on

TEST(RectTest, IntersectsAndOverlapKind)
{
    const CVXRect a(0, 0, 10, 10);
    struct Case {
        CVXRect other;
        bool intersects;
        int kind;
    };
    // clang-format off
    const Case cases[] = {
        {{10, 10, 20, 20}, true, 1},   // a shared corner
        {{10, 0, 20, 10}, true, 1},    // a shared edge
        {{11, 0, 20, 10}, false, 0},
        {{0, 0, 10, 10}, true, 2},     // itself
        {{2, 2, 8, 8}, true, 2},
        {{-5, -5, 15, 15}, true, 1},   // a covers less than the other
        {{0, 11, 10, 12}, false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(a.Intersects(c.other), c.intersects);
        EXPECT_EQ(a.OverlapKind(c.other), c.kind);
    }
}

TEST(RectTest, OffsetSaturatedSticksAtTheLimits)
{
    CVXRect r(2147483000, -2147483000, 2147483000, 0);
    // Each side is clamped by itself: the left and right edges stop at 2147483647, the top stops
    // at the lowest int, and the bottom simply moves to -1000. A rectangle pushed against the
    // limit may therefore change its size.
    r.OffsetSaturated(1000, -1000);
    EXPECT_EQ(r, CVXRect(2147483647, -2147483647 - 1, 2147483647, -1000));
    CVXRect s(1, 2, 3, 4);
    s.OffsetSaturated(0, 0);
    EXPECT_EQ(s, CVXRect(1, 2, 3, 4));
}

TEST(RectTest, InflateWrapsAndNormalizeIncludeCenter)
{
    CVXRect r(kVXIntMin, 0, kVXIntMax, 0);
    // Inflate wraps where OffsetSaturated sticks: the lowest int minus 1 becomes the highest and
    // the other way round. That leaves left greater than right, which Normalize puts right by
    // swapping them.
    r.Inflate(1, 2);
    EXPECT_EQ(r, CVXRect(kVXIntMax, -2, kVXIntMin, 2));
    r.Normalize();
    EXPECT_EQ(r, CVXRect(kVXIntMin, -2, kVXIntMax, 2));

    CVXRect e = CVXRect::Empty();
    EXPECT_TRUE(e.IsEmpty());
    // Including into an empty rectangle must take over the new one as it is; the empty state may
    // not count as a point at the origin.
    e.Include(CVXRect(5, 6, 7, 8));
    e.Include(-1, 20);
    EXPECT_EQ(e, CVXRect(-1, 6, 7, 20));

    // Adding the two edges as ints would overflow here, so the midpoint needs wider arithmetic.
    EXPECT_EQ(CVXRect(kVXIntMax, kVXIntMax, kVXIntMax, kVXIntMax).CenterPoint(),
              (CVXPoint{kVXIntMax, kVXIntMax}));
    // Halves go away from zero here as well: -1.5 becomes -2 and 1.5 becomes 2.
    EXPECT_EQ(CVXRect(-3, 0, 0, 3).CenterPoint(), (CVXPoint{-2, 2}));

    CVXRect i;
    EXPECT_TRUE(i.IntersectRect(CVXRect(0, 0, 10, 10), CVXRect(5, -5, 15, 5)));
    EXPECT_EQ(i, CVXRect(5, 0, 10, 5));
    EXPECT_FALSE(i.IntersectRect(CVXRect(0, 0, 1, 1), CVXRect(5, 5, 6, 6)));
    // A failed intersection also overwrites the target, so the result of the earlier call does not
    // survive in it.
    EXPECT_TRUE(i.IsEmpty());
}

TEST(OrthoMatrixTest, EveryOrientationRoundTrips)
{
    // clang-format off
    const int expected[8][2] = {{3, 4}, {-4, 3}, {-3, -4}, {4, -3}, {-3, 4}, {3, -4}, {4, 3}, {-4, -3}};
    // For mirrored codes the count only tells whether the axes are exchanged: 4 and 5 keep them
    // and give 0, 6 and 7 exchange them and give 1.
    const int turns[8] = {0, 1, 2, 3, 0, 0, 1, 1};
    // clang-format on
    for (int code = 0; code < 8; ++code) {
        CVXOrthoTransformMatrix m(code);
        EXPECT_EQ(m.GetOrientation(), code);
        EXPECT_EQ(m.GetQuarterTurns(), turns[code]);
        EXPECT_EQ(m.IsMirrored(), code >= 4);
        int32_t x = 3, y = 4;
        m.Transform(x, y);
        EXPECT_EQ(x, expected[code][0]) << code;
        EXPECT_EQ(y, expected[code][1]) << code;
        // Both single-axis forms need the full transformed pair, so they run before UnTransform
        // overwrites x and y.
        EXPECT_EQ(m.UnTransformX(x, y), 3);
        EXPECT_EQ(m.UnTransformY(x, y), 4);
        m.UnTransform(x, y);
        EXPECT_EQ(x, 3);
        EXPECT_EQ(y, 4);
    }
    EXPECT_EQ(CVXOrthoTransformMatrix(8), CVXOrthoTransformMatrix(0));
}

// Order matters once mirroring is involved. A quarter turn and then the mirror takes (7, -2) to
// (2, 7) and on to (-2, 7), while the mirror first gives (2, -7). The point has two different
// nonzero sizes, so its eight images are all distinct and a swapped order shows.
TEST(OrthoMatrixTest, ConcatenateAppliesThisThenOther)
{
    for (int first = 0; first < 8; ++first) {
        for (int second = 0; second < 8; ++second) {
            CVXOrthoTransformMatrix m(first);
            m.Concatenate(CVXOrthoTransformMatrix(second));
            int32_t x1 = 7, y1 = -2, x2 = 7, y2 = -2;
            m.Transform(x1, y1);
            CVXOrthoTransformMatrix(first).Transform(x2, y2);
            CVXOrthoTransformMatrix(second).Transform(x2, y2);
            EXPECT_EQ(x1, x2);
            EXPECT_EQ(y1, y2);
        }
    }
}

TEST(OrthoMatrixTest, TransformSaturatesAndRectNormalizes)
{
    int32_t x = kVXIntMin, y = 0;
    // Half a turn negates x, and the negated lowest int does not fit, so it sticks at the highest.
    CVXOrthoTransformMatrix(2).Transform(x, y);
    EXPECT_EQ(x, kVXIntMax);
    int32_t px = kVXIntMax, py = 0;
    CVXOrthoTransformMatrix(0).TransformAndOffset(px, py, 10, -10);
    EXPECT_EQ(px, kVXIntMax);
    EXPECT_EQ(py, -10);

    CVXRect r(1, 2, 3, 4);
    // The corners become (-2, 1) and (-4, 3), so left and right must be exchanged to keep left
    // below right.
    CVXOrthoTransformMatrix(1).TransformRect(r); // (-y, x)
    EXPECT_EQ(r, CVXRect(-4, 1, -2, 3));
}

// Lengths are rounded, so 7.07 gives 7, and they stick at the highest int. Arguments stand in
// atan2's order, with (1, 0) at a quarter turn. Results fit neither 0 to a full turn nor plus or
// minus half a turn: (-1, 0) gives three quarters of a turn but (-1, 1) gives a negative angle.
// The zero vector has the fixed answer PI.
TEST(VectorTest, LengthAndAngle)
{
    EXPECT_EQ(VectorLength(3, 4), 5);
    EXPECT_EQ(VectorLength(5, -5), 7);
    EXPECT_EQ(VectorLength(0, -7), 7);
    EXPECT_EQ(VectorLength(-9, 0), 9);
    EXPECT_EQ(VectorLength(kVXIntMin, 0), kVXIntMax);
    EXPECT_EQ(VectorAngle(0, 0), PI);
    EXPECT_EQ(VectorAngle(0, 5), 0.0);
    EXPECT_EQ(VectorAngle(-1, 0), THREE_HALVES_PI);
    EXPECT_EQ(VectorAngle(1, 0), HALF_PI);
    EXPECT_DOUBLE_EQ(VectorAngle(-1, 1), -PI / 4);
}

// Direction 0 runs counter-clockwise and 1 clockwise. From 6.2 to 0.1 the sweep passes zero, so
// 6.28 is in. 0.1005 lies just past an end at 0.1 and still counts, which shows the tolerance.
// Start and end a full turn apart mean the whole circle.
TEST(ArcTest, AngleInSweepTable)
{
    struct Case {
        double angle, start, end;
        int dir;
        bool in;
    };
    // clang-format off
    const Case cases[] = {
        {6.28, 6.2, 0.1, 0, true},
        {0.1005, 1.0, 0.1, 0, true},
        {0.5, 1.0, 0.1, 0, false},
        {0.5, 1.0, 0.1, 1, true},
        {3.0, 7.0, 7.0 - TWO_PI, 0, true},
        {0.5, 0.0, 1.0, 0, true},
        {0.5, 0.0, 1.0, 1, false},
        {-0.5, 0.0, 1.0, 1, true},
        {1.5, 0.0, 1.0, 0, false},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(AngleInSweep(c.angle, c.start, c.end, c.dir), c.in)
            << c.angle << " " << c.start << " " << c.end << " " << c.dir;
}

// Points are given as offsets from the centre, each followed by its quadrant code; direction and
// the exact flag come last.
TEST(ArcTest, QuadrantTestFixedAnswers)
{
    // S = E: the whole circle.
    EXPECT_TRUE(ArcQuadrantTest(-1, 0, QuadrantCode(-1, 0), 1, 0, QuadrantCode(1, 0), 1, 0,
                                QuadrantCode(1, 0), 1, 0));
    // P on S: on the sweep in both directions.
    for (int dir = 0; dir < 2; ++dir)
        EXPECT_TRUE(ArcQuadrantTest(0, 1, QuadrantCode(0, 1), 0, 1, QuadrantCode(0, 1), 1, 0,
                                    QuadrantCode(1, 0), dir, 1));
    // Start on the centre: the exact flag answers for the counter-clockwise sweep.
    EXPECT_TRUE(ArcQuadrantTest(1, 0, 8, 0, 0, 12, 0, 1, 4, 0, 1));
    EXPECT_FALSE(ArcQuadrantTest(1, 0, 8, 0, 0, 12, 0, 1, 4, 0, 0));
}

// The trigonometry-free test must agree with the angle test wherever the point is not within
// the angle tolerance of an end.
TEST(ArcTest, QuadrantTestAgreesWithAngles)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> ang(0.0, TWO_PI);
    const double radius = 1.0e6;
    const double cx = 1234.0, cy = -5678.0;
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const double as = ang(rng), ae = ang(rng), ap = ang(rng);
        const int sx = RoundToInt(cx + radius * std::cos(as));
        const int sy = RoundToInt(cy + radius * std::sin(as));
        const int ex = RoundToInt(cx + radius * std::cos(ae));
        const int ey = RoundToInt(cy + radius * std::sin(ae));
        const double px = cx + radius * std::cos(ap);
        const double py = cy + radius * std::sin(ap);
        // The angles are taken from the rounded end points, not from the random ones, so both
        // routines judge the same arc.
        const double s = std::atan2(sy - cy, sx - cx);
        const double e = std::atan2(ey - cy, ex - cx);
        const double p = std::atan2(py - cy, px - cx);
        auto near = [](double u, double v) {
            // std::remainder brings the difference into half a turn either way, so angles on both
            // sides of zero, such as 0.001 and 6.282, count as near.
            const double d = std::fabs(std::remainder(u - v, TWO_PI));
            return d < 0.01;
        };
        // Nearly equal ends are left out too, since the tolerance could read them either as a tiny
        // arc or as a full circle.
        if (near(p, s) || near(p, e) || near(s, e))
            continue;
        for (int dir = 0; dir < 2; ++dir) {
            EXPECT_EQ(ArcPointQuadrants(px, py, sx, sy, ex, ey, cx, cy, dir), AngleInSweep(p, s, e, dir))
                << "p=" << p << " s=" << s << " e=" << e << " dir=" << dir;
            ++checked;
        }
    }
    ASSERT_GT(checked, 30000); // the comparison really ran
}

// Imported layers are sorted by these keys, so a change of key changes what a workfile holds:
// the keys stay those of the classic walk (a bit of x and y a level, by division per point).
TEST(HilbertTest, KeysAreThoseOfTheClassicWalk)
{
    const auto classic = [](const CVXRect& box, int64_t x, int64_t y) {
        // A width or height of zero or less counts as 1, which keeps the division valid for boxes
        // turned inside out.
        const int64_t w = std::max<int64_t>(1, box.Width()), h = std::max<int64_t>(1, box.Height());
        // Scales the position to 16 bits, so the left edge gives 0 and the right edge 65535;
        // points outside are clamped to the nearest edge. The product needs 64 bits.
        uint32_t hx = uint32_t(std::clamp<int64_t>((x - box.left) * 65535 / w, 0, 65535));
        uint32_t hy = uint32_t(std::clamp<int64_t>((y - box.top) * 65535 / h, 0, 65535));
        uint64_t d = 0;
        for (uint32_t s = 1u << 15; s > 0; s >>= 1) {
            const uint32_t rx = (hx & s) ? 1 : 0, ry = (hy & s) ? 1 : 0;
            // The pair (rx, ry) gives the quadrant's place on the curve: (0,0) is 0, (0,1) is 1,
            // (1,1) is 2 and (1,0) is 3. Each quadrant holds s * s cells.
            d += uint64_t(s) * s * ((3 * rx) ^ ry);
            // The two quadrants with ry 0 hold a turned copy of the curve. Flipping the lower bits
            // and swapping the axes brings the point into the orientation the next level expects.
            if (ry == 0) {
                if (rx == 1) {
                    hx = s - 1 - (hx & (s - 1)) + (hx & ~(s - 1));
                    hy = s - 1 - (hy & (s - 1)) + (hy & ~(s - 1));
                }
                std::swap(hx, hy);
            }
        }
        return d;
    };
    std::mt19937_64 rng(34);
    // Both ends are included. Taking the remainder directly keeps the sequence the same with each
    // standard library, which the library distributions do not promise.
    const auto in = [&](int64_t lo, int64_t hi) { return lo + int64_t(rng() % uint64_t(hi - lo + 1)); };
    const int64_t lim = 2147473647; // the coordinate limit of the records
    int checked = 0;
    for (int b = 0; b < 2000; ++b) {
        CVXRect box;
        // Boards, thin strips, the whole drawing area, and boxes turned inside out.
        switch (b % 4) {
        case 0: box = CVXRect(int32_t(in(-lim, 0)), int32_t(in(-lim, 0)), int32_t(in(0, lim)), int32_t(in(0, lim))); break;
        case 1: box = CVXRect(int32_t(in(-1000, 1000)), int32_t(in(-lim, 0)), int32_t(in(1000, 1100)), int32_t(in(0, lim))); break;
        case 2: box = CVXRect(-int32_t(lim), -int32_t(lim), int32_t(lim), int32_t(lim)); break;
        default: box = CVXRect(int32_t(in(0, lim)), int32_t(in(0, lim)), int32_t(in(-lim, 0)), int32_t(in(-lim, 0))); break;
        }
        const VXHilbertMapper mapper(box);
        for (int k = 0; k < 100; ++k) {
            // Inside the box mostly, its edges, and outside it.
            int64_t x = in(std::min<int64_t>(box.left, box.right) - 2, std::max<int64_t>(box.left, box.right) + 2);
            int64_t y = in(std::min<int64_t>(box.top, box.bottom) - 2, std::max<int64_t>(box.top, box.bottom) + 2);
            if (k == 0)
                x = box.left, y = box.top;
            else if (k == 1)
                x = box.right, y = box.bottom;
            else if (k % 10 == 2)
                x = in(-lim, lim), y = in(-lim, lim);
            const uint64_t want = classic(box, x, y);
            ASSERT_EQ(mapper.Key(x, y), want) << box.left << "," << box.top << "," << box.right << "," << box.bottom << " at " << x << "," << y;
            ASSERT_EQ(VXHilbertKey(box, x, y), want);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 200000);
}

} // namespace
