#pragma once
// Arcs as chains of points, and the grid points inside a rectangle.

#include <cstdint>

#include "vxdb/vxgeometry.h"

class CVXJob;

class CVXArcVectorizer {
public:
    // Start = end gives the full circle. Points deviate at most tolerance units from the circle;
    // the radius is taken from the start point.
    CVXArcVectorizer(int sx, int sy, int ex, int ey, int cx, int cy, int clockwise, int tolerance = 1,
                     int includeEnd = 1);
    // The start, the points between, then the exact end (when includeEnd); false when done.
    bool Next(int* x, int* y);
    int GetPointCount() const { return m_count + 1; }

private:
    double m_cx, m_cy, m_r, m_a0, m_step;
    int m_ex, m_ey;
    int m_count = 0; // steps between start and end
    int m_index = 0;
    bool m_includeEnd;
};

class CVXGridIter {
public:
    CVXGridIter(CVXJob* job, const CVXRect& rect);
    // The multiples of the grid step inside the rectangle, row by row; false when done.
    bool Next(CVXPoint* p);

private:
    int64_t m_step = 0;
    int64_t m_x0 = 0, m_x1 = -1, m_y1 = -1;
    int64_t m_x = 0, m_y = 0;
};
