/*
 * Turns an arc into points on a chain of chords, and a rectangle into the grid points inside it.
 * Both constructors work out the range and step once, and the caller then calls Next until it
 * returns false.
 */
#include "vxdb/vxarcvectorizer.h"

#include <algorithm>
#include <cmath>

#include "vxdb/vxjob.h"

namespace {
constexpr int kMaxPoints = 65'536;
}

CVXArcVectorizer::CVXArcVectorizer(int sx, int sy, int ex, int ey, int cx, int cy, int clockwise, int tolerance,
                                   int includeEnd)
    : m_cx(cx), m_cy(cy), m_ex(ex), m_ey(ey), m_includeEnd(includeEnd != 0)
{
    m_r = std::hypot(double(sx) - cx, double(sy) - cy);
    m_a0 = std::atan2(double(sy) - cy, double(sx) - cx);
    const double a1 = std::atan2(double(ey) - cy, double(ex) - cx);
    double sweep;
    // Equal end points mean a full circle, not an empty arc.
    if (sx == ex && sy == ey) {
        sweep = TWO_PI;
    } else {
        // Brings the sweep into the range above 0 up to a full turn. From 10 to 350 degrees it is
        // 340 counter-clockwise, but 20 clockwise, from -340 plus 360.
        sweep = clockwise ? m_a0 - a1 : a1 - m_a0;
        while (sweep <= 0)
            sweep += TWO_PI;
        while (sweep > TWO_PI)
            sweep -= TWO_PI;
    }
    // Chord deviation r(1 - cos(step/2)) <= tolerance.
    const double tol = std::max(1, tolerance);
    // With radius 100 and tolerance 1 the step is about 0.283 radians, so a full circle needs 23
    // chords. A radius within the tolerance gets a single chord.
    double step = m_r > tol ? 2.0 * std::acos(std::clamp(1.0 - tol / m_r, -1.0, 1.0)) : sweep;
    if (!(step > 0))
        step = sweep;
    int count = int(std::min<double>(std::ceil(sweep / step), kMaxPoints - 1));
    count = std::max(count, 1);
    m_count = count;
    m_step = (clockwise ? -sweep : sweep) / count;
}

bool CVXArcVectorizer::Next(int* x, int* y)
{
    if (m_index > m_count || (m_index == m_count && !m_includeEnd))
        return false;
    // The end is given out as passed in, free of rounding.
    if (m_index == m_count) {
        *x = m_ex;
        *y = m_ey;
    } else {
        const double a = m_a0 + m_step * m_index;
        *x = RoundToInt(m_cx + m_r * std::cos(a));
        *y = RoundToInt(m_cy + m_r * std::sin(a));
    }
    ++m_index;
    return true;
}

CVXGridIter::CVXGridIter(CVXJob* job, const CVXRect& rect)
{
    m_step = job ? job->GetGridStep() : 0;
    if (m_step <= 0 || rect.IsEmpty())
        return;
    // Integer division cuts towards zero, so negative values need their own form: with step 10, 23
    // gives 30 and -23 gives -20.
    const auto firstAtOrAbove = [this](int64_t v) {
        const int64_t q = v >= 0 ? (v + m_step - 1) / m_step : -((-v) / m_step);
        return q * m_step;
    };
    m_x0 = firstAtOrAbove(rect.left);
    m_x1 = rect.right;
    m_y = firstAtOrAbove(rect.top);
    m_y1 = rect.bottom;
    m_x = m_x0;
}

bool CVXGridIter::Next(CVXPoint* p)
{
    if (m_step <= 0)
        return false;
    if (m_x > m_x1) {
        m_x = m_x0;
        m_y += m_step;
    }
    // Without the second test, a rectangle lying between two grid columns would yield points to
    // its right.
    if (m_y > m_y1 || m_x0 > m_x1)
        return false;
    p->x = int32_t(m_x);
    p->y = int32_t(m_y);
    m_x += m_step;
    return true;
}
