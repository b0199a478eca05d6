/*
 * Walks through the elements of a custom tool and gives each one out as it lies on the board,
 * turned, mirrored and moved. Next prepares the current element from a list fetched once at
 * construction, and GetRectangle reads what Next left.
 */
#include "vxdb/vxcustomiter.h"

#include <cmath>

#include "vxdb/vxlayer.h"

CVXCustomToolIterator::CVXCustomToolIterator(const CVXCustomToolDescription* description, CVXPoint at,
                                             unsigned orientFlags, unsigned rotationMilliDegrees,
                                             const CVXStepAndRepeatInfo* placement)
    : m_at(at), m_flags(orientFlags & 7), m_placement(placement)
{
    if (description)
        m_elements = description->GetElementsSnapshot();
    // Any angle that is not a whole number of turns sets m_rotated, 90000 included; 360000 does
    // not.
    if (rotationMilliDegrees % 360000 != 0) {
        const double a = (rotationMilliDegrees % 360000) / 1000.0 * PI / 180.0;
        m_cos = std::cos(a);
        m_sin = std::sin(a);
        m_rotated = true;
    }
    const bool placementMirrors = m_placement && m_placement->GetTransformMatrix().IsMirrored();
    // Two mirrors cancel out, so only one of them alone reverses the arcs.
    m_mirrored = ((m_flags & 4) != 0) != placementMirrors;
}

// The order matters: free rotation, quarter turns, mirroring in x, the shift, then the placement.
// Each quarter turn takes (10, 0) to (0, 10). Rounding waits until the shift, so the turns add no
// error of their own.
void CVXCustomToolIterator::Place(int32_t& x, int32_t& y) const
{
    double fx = x, fy = y;
    if (m_rotated) {
        const double rx = fx * m_cos - fy * m_sin;
        const double ry = fx * m_sin + fy * m_cos;
        fx = rx;
        fy = ry;
    }
    for (unsigned q = 0; q < (m_flags & 3); ++q) {
        const double t = fx;
        fx = -fy;
        fy = t;
    }
    if (m_flags & 4)
        fx = -fx;
    x = RoundToInt(fx + m_at.x);
    y = RoundToInt(fy + m_at.y);
    if (m_placement)
        m_placement->TransformAndOffset(x, y);
}

VXElement CVXCustomToolIterator::Transform(const VXElement& e) const
{
    VXElement t = e;
    Place(t.x1, t.y1);
    Place(t.x2, t.y2);
    Place(t.xc, t.yc);
    if (m_mirrored && (t.kind == 6 || t.kind == 7))
        t.kind = t.kind == 6 ? 7 : 6;
    return t;
}

int CVXCustomToolIterator::Next()
{
    if (!m_elements)
        return 0;
    const auto& elements = *m_elements;
    // A rectangle taken apart when the pad is turned by an angle that is no quarter turn.
    if (m_sub >= 0 && m_sub < 3) {
        ++m_sub;
    } else {
        m_sub = -1;
        if (++m_index >= int(elements.size())) {
            // Holds the index at the end, so further calls keep returning 0.
            m_index = int(elements.size());
            return 0;
        }
    }
    const VXElement& e = elements[size_t(m_index)];
    if (e.kind == 4 && m_rotated) {
        if (m_sub < 0)
            m_sub = 0;
        const int32_t xs[4] = {e.x1, e.x2, e.x2, e.x1};
        const int32_t ys[4] = {e.y1, e.y1, e.y2, e.y2};
        VXElement edge;
        edge.kind = 3;
        edge.x1 = xs[m_sub];
        edge.y1 = ys[m_sub];
        edge.x2 = xs[(m_sub + 1) % 4];
        edge.y2 = ys[(m_sub + 1) % 4];
        edge.width = 0;
        edge.lineType = 0;
        edge.negative = e.negative;
        // The four edges form a closed polygon: the first carries 1 and the last 4.
        edge.polygonMarks = (m_sub == 0 ? 1u : 0u) | (m_sub == 3 ? 4u : 0u);
        m_cur = Transform(edge);
        m_curInPolygon = true;
        return 1;
    }
    m_cur = Transform(e);
    if (e.polygonMarks & 1)
        m_polygonOpen = true;
    // Taken between opening and closing, so the edge that ends a polygon still belongs to it.
    m_curInPolygon = m_polygonOpen;
    if (e.polygonMarks & 4)
        m_polygonOpen = false;
    return 1;
}

CVXRect CVXCustomToolIterator::GetRectangle() const
{
    CVXRect r(m_cur.x1, m_cur.y1, m_cur.x2, m_cur.y2);
    // Turning or mirroring can swap the corners.
    r.Normalize();
    return r;
}
