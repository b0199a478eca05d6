#pragma once
// Hands out the elements of a custom aperture one by one, placed at a pad: turned by the pad's
// rotation (counter-clockwise, first), its quarter turns, its mirror, moved to the pad and,
// when asked, through the placement.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "vxdb/vxgeometry.h"
#include "vxdb/vxtool.h"

class CVXStepAndRepeatInfo;

class CVXCustomToolIterator {
public:
    CVXCustomToolIterator() = default;
    // orientFlags: bits 0-1 quarter turns, bit 2 mirrored in x; rotation in 1/1000 degree.
    CVXCustomToolIterator(const CVXCustomToolDescription* description, CVXPoint at, unsigned orientFlags,
                          unsigned rotationMilliDegrees, const CVXStepAndRepeatInfo* placement = nullptr);

    // Steps to the next element; 0 at the end.
    int Next();
    void Reset() { m_index = -1; m_sub = -1; m_polygonOpen = false; }

    // 3 line, 4 rectangle, 5 circle, 6 clockwise arc, 7 counter-clockwise arc, 14 pin.
    int GetPrimitiveType() const { return m_cur.kind; }
    int32_t GetCurrentX() const { return m_cur.x2; }
    int32_t GetCurrentY() const { return m_cur.y2; }
    int32_t GetPreviousX() const { return m_cur.x1; }
    int32_t GetPreviousY() const { return m_cur.y1; }
    // A rectangle's two opposite corners (normalised).
    CVXRect GetRectangle() const;
    int32_t GetCenterX() const { return m_cur.xc; }
    int32_t GetCenterY() const { return m_cur.yc; }
    // Signed: negative for a clear circle.
    int32_t GetRadius() const { return m_cur.negative ? -std::abs(m_cur.r) : std::abs(m_cur.r); }
    int32_t GetCurrentLineWeight() const { return m_cur.width; }
    // 9 round ends, 11 square ends, 0 a polygon edge.
    int GetCurrentLineType() const { return m_cur.lineType; }
    // Negative for an element that clears; IsNegative() agrees with it always.
    int GetPolarityValue() const { return m_cur.negative ? -1 : 1; }
    bool IsNegative() const { return GetPolarityValue() < 0; }
    bool StartsPolygon() const { return (m_cur.polygonMarks & 1) != 0; }
    bool StartsFurtherContour() const { return (m_cur.polygonMarks & 8) != 0; }
    bool IsPolygon() const { return m_curInPolygon; }
    bool IsSubPolygonEnd() const { return (m_cur.polygonMarks & 16) != 0; }
    bool IsPolygonEnd() const { return (m_cur.polygonMarks & 4) != 0; }
    const QString& GetPinText() const { return m_cur.text; }
    CVXRect GetCurrentPinBoundRect() const { return GetRectangle(); }
    // Kept for callers that register iterators with their description; elements are shared
    // snapshots, so nothing needs to be registered.
    void Register() {}
    void Deregister() {}

private:
    void Place(int32_t& x, int32_t& y) const;
    VXElement Transform(const VXElement& e) const;

    std::shared_ptr<const std::vector<VXElement>> m_elements;
    CVXPoint m_at;
    unsigned m_flags = 0;
    double m_cos = 1, m_sin = 0;
    bool m_rotated = false;
    const CVXStepAndRepeatInfo* m_placement = nullptr;
    bool m_mirrored = false;
    int m_index = -1;
    int m_sub = -1; // edge of a rectangle taken apart
    bool m_polygonOpen = false;
    bool m_curInPolygon = false;
    VXElement m_cur;
};
