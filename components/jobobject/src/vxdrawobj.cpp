#include "vxdb/vxdrawobj.h"

#include <cmath>

CVXPointObj CVXPointObj::Make(int32_t x, int32_t y, int tool)
{
    CVXPointObj o;
    o.x0 = x;
    o.y = y;
    o.SetToolNumberRaw(tool);
    return o;
}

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
    const uint32_t radius = r >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(std::llround(r));
    CVXLineObj cont;
    cont.w0 = uint16_t(radius & 0xFFFF);
    cont.w1 = uint16_t(radius >> 16);
    cont.w2 = uint32_t(xe);
    cont.x0 = kVXMarkerArcContinuation;
    cont.y0 = ye;
    cont.x1 = xc;
    cont.y1 = yc;
    out[0] = head;
    out[1] = cont;
}

unsigned CVXLineObj::GetPolygonMarks() const { return (w2 >> 2) & 0x1D; }

void CVXLineObj::SetPolygonMarks(unsigned marks) { w2 = (w2 & ~(0x1Du << 2)) | ((marks & 0x1D) << 2); }
