/*
 * Draws lines, polygons, rectangles, ellipses, arcs, text and block copies into an 8-bit index
 * buffer. Drawing calls take logical coordinates; subtracting the origin in m_state gives buffer
 * pixels, the space in which the clip is kept and DrawBounds answers. Filled areas and thin
 * ellipse outlines are cut into horizontal runs that pass through Span, which clips, and RopSpan,
 * which combines the bytes; thin lines clip themselves and write single pixels. Wide pens and text
 * are first painted by QPainter into an 8-bit mask, whose covered runs StampMask then hands to
 * Span. Pen, brush, clip, origin and current position live in m_state and are saved and restored
 * together, while the dash phase in m_styleCounter runs on from line to line.
 */
#include "vxgdi/indexedgdi.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

// One size shared by all device contexts in the process. TextExtent and DrawText read it afresh on
// each call, so text measured before a change no longer matches what is drawn after it.
int g_textPixelSize = 13;

QFont TextFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(g_textPixelSize);
    font.setBold(true);
    // StampMask keeps or drops whole pixels, so grey glyph edges would only be cut at its
    // threshold.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Font metrics need a QGuiApplication. With a plain QCoreApplication, or no application at all,
// the cast gives null; text then measures as empty and DrawText draws nothing.
bool HaveGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Cosmetic pen patterns: on/off run lengths in pixels.
bool StyleOn(int style, int step)
{
    // Both periods, 6 and 24, divide 24, so a caller may reduce step modulo 24 without breaking
    // the pattern. Step 20 is off for a dash (20 >= 18) but on for a dot (20 % 6 = 2). Other
    // styles count as solid.
    switch (style) {
    case PS_DOT:
        return (step % 6) < 3;
    case PS_DASH:
        return (step % 24) < 18;
    default:
        return true;
    }
}

// Largest s >= 0 of the given parity with s^2 * b2 <= lim, or -1.
int64_t LargestWithParity(__int128 lim, __int128 b2, int parity)
{
    if (lim < 0)
        return -1;
    // The floating-point root is only an estimate, since a double cannot hold a 128-bit value
    // exactly; the two loops move it to the exact integer.
    auto s = int64_t(std::sqrt(double(lim) / double(b2)));
    while (__int128(s + 1) * (s + 1) * b2 <= lim)
        ++s;
    while (s > 0 && __int128(s) * s * b2 > lim)
        --s;
    // One step down reaches the wanted parity and still satisfies the limit. From s = 0 with odd
    // parity it gives -1, which is also the answer for no solution.
    if ((s & 1) != parity)
        --s;
    return s;
}

// Coordinates far outside any image are pulled in to a range where adding an origin or a pixel
// cannot overflow; nothing visible moves, since images and origins stay far inside it.
constexpr int64_t kCoordLimit = int64_t(1) << 29;
// Takes 64 bits so that callers can pass sums that would overflow an int. Two results differ by at
// most 2^30, so a width or height computed from them still fits an int.
int Safe(int64_t v)
{
    return int(std::clamp(v, -kCoordLimit, kCoordLimit));
}

} // namespace

// Combines colour with count bytes from p and does no clipping, so the run must already lie inside
// the buffer; Span sees to that. The operations act on index bits, not on colours: R2_WHITE stores
// index 255 whatever the colour table holds there.
void RopSpan(uint8_t* p, int count, uint8_t colour, int rop)
{
    if (count <= 0)
        return;
    switch (rop) {
    case R2_COPYPEN:
        std::memset(p, colour, std::size_t(count));
        return;
    case R2_MERGEPEN:
        for (int i = 0; i < count; ++i)
            p[i] |= colour;
        return;
    case R2_XORPEN:
        for (int i = 0; i < count; ++i)
            p[i] ^= colour;
        return;
    case R2_NOP:
        return;
    case R2_BLACK:
        std::memset(p, 0, std::size_t(count));
        return;
    case R2_WHITE:
        std::memset(p, 0xFF, std::size_t(count));
        return;
    default:
        for (int i = 0; i < count; ++i)
            p[i] = ApplyRop2(rop, colour, p[i]);
        return;
    }
}

std::array<uint8_t, 256> IndexedGdi::IdentityMap()
{
    std::array<uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i)
        map[i] = uint8_t(i);
    return map;
}

// Maps each index to the lowest index with the same colour. If entries 3 and 7 are equal and no
// earlier entry matches them, both map to 3. An index without an earlier twin maps to itself, so
// applying the map twice changes nothing more.
std::array<uint8_t, 256> IndexedGdi::CollapsingIndexMap(const IndexedColourTable& table)
{
    std::array<uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i) {
        int first = i;
        for (int j = 0; j < i; ++j) {
            // The top byte of a QRgb is alpha; it is masked off so that entries differing only
            // there count as equal.
            if ((table[j] & 0xFFFFFFu) == (table[i] & 0xFFFFFFu)) {
                first = j;
                break;
            }
        }
        map[i] = uint8_t(first);
    }
    return map;
}

void IndexedGdi::SetTextFontPixelSize(int pixels)
{
    // Qt does not accept a pixel size of zero or less, hence the lower limit of 1.
    g_textPixelSize = std::max(pixels, 1);
}

// A value outside R2_BLACK to R2_WHITE leaves the operation as it was. The return value is the
// previous operation in either case, so callers can use it to restore the state.
int IndexedGdi::SetROP2(int rop)
{
    const int old = m_state.rop;
    if (rop >= R2_BLACK && rop <= R2_WHITE)
        m_state.rop = rop;
    return old;
}

void IndexedGdi::SelectPen(int style, int width, int index)
{
    m_state.penStyle = style;
    m_state.penWidth = std::max(width, 0);
    m_state.penIndex = index;
}

void IndexedGdi::SetClipRect(const QRect& rect)
{
    m_state.clipped = true;
    // The clip is stored in buffer pixels, so DrawBounds can compare it with the image directly:
    // with the origin at x = 90, a clip starting at 100 is kept as 10.
    m_state.clip = rect.normalized().translated(-m_state.origin);
}

void IndexedGdi::ClearClip()
{
    m_state.clipped = false;
    m_state.clip = QRect();
}

// Without a matching save this does nothing. The whole of m_state comes back, including clip,
// origin and current position; m_styleCounter is not part of it, so the dash phase is not rewound.
void IndexedGdi::RestoreDC()
{
    if (m_saved.empty())
        return;
    m_state = m_saved.back();
    m_saved.pop_back();
}

// Gives the drawable area in buffer pixels, with x1 and y1 excluded. A target without bits gives
// an empty area. A clip beside the image can give x1 <= x0, which Span and CosmeticLine take as
// nothing to draw.
IndexedGdi::Bounds IndexedGdi::DrawBounds() const
{
    Bounds b{0, 0, m_target.bits ? m_target.width : 0, m_target.bits ? m_target.height : 0};
    if (m_state.clipped) {
        b.x0 = std::max(b.x0, m_state.clip.left());
        b.y0 = std::max(b.y0, m_state.clip.top());
        // QRect::right() names the last column inside, so left plus width is used for the excluded
        // edge: left 5 and width 10 give 15, where right() would be 14.
        b.x1 = std::min(b.x1, m_state.clip.left() + m_state.clip.width());
        b.y1 = std::min(b.y1, m_state.clip.top() + m_state.clip.height());
    }
    return b;
}

// Fills the run [x0, x1) of row y, in buffer pixels. Clipping must come before PixelAddress,
// because the address of a point outside the image would not lie in the buffer. A run from -5 to
// 10 on an unclipped image writes the ten pixels 0 to 9.
void IndexedGdi::Span(int y, int x0, int x1, uint8_t colour, int rop)
{
    const Bounds b = DrawBounds();
    if (y < b.y0 || y >= b.y1)
        return;
    x0 = std::max(x0, b.x0);
    x1 = std::min(x1, b.x1);
    if (x1 <= x0)
        return;
    RopSpan(m_target.PixelAddress(x0, y), x1 - x0, colour, rop);
}

void IndexedGdi::Pixel(int x, int y, uint8_t colour, int rop)
{
    const Bounds b = DrawBounds();
    if (x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1)
        return;
    uint8_t* p = m_target.PixelAddress(x, y);
    *p = ApplyRop2(rop, colour, *p);
}

void IndexedGdi::LineTo(int x, int y)
{
    const QPoint from = m_state.position;
    // The position moves before the pen is tested, so a line drawn without a pen still sets the
    // start of the next one.
    m_state.position = {x, y};
    if (!HasPen())
        return;
    if (WidePen()) {
        // Adding one half puts the path through pixel centres. A wide line of zero length still
        // leaves a round dot, made in StampPath, whereas a thin one sets no pixel.
        QPainterPath path;
        path.moveTo(from.x() + 0.5, from.y() + 0.5);
        path.lineTo(x + 0.5, y + 0.5);
        StampPath(path, true, Map(m_state.penIndex), m_state.rop);
        return;
    }
    CosmeticLine(from.x(), from.y(), x, y);
}

// Bresenham from (x0, y0) towards (x1, y1), the last pixel left out. Only the steps whose major
// coordinate lies inside the drawable area are walked; the minor coordinate of step i is
// computed in closed form, so a clipped line sets exactly the pixels of the unclipped one.
void IndexedGdi::CosmeticLine(int x0, int y0, int x1, int y1)
{
    // Differences are taken in 64 bits, since two int coordinates can lie almost 2^32 apart.
    const int64_t px0 = int64_t(x0) - m_state.origin.x();
    const int64_t py0 = int64_t(y0) - m_state.origin.y();
    const int64_t dx = std::llabs(int64_t(x1) - x0);
    const int64_t dy = std::llabs(int64_t(y1) - y0);
    const int sx = x1 >= x0 ? 1 : -1;
    const int sy = y1 >= y0 ? 1 : -1;
    // Equal extents count as x-major. Along the major axis each step moves exactly one pixel, so a
    // line has as many steps as its major extent.
    const bool xMajor = dy <= dx;
    const int64_t major = xMajor ? dx : dy;
    const int64_t minor = xMajor ? dy : dx;
    if (major == 0)
        return;
    const Bounds b = DrawBounds();
    if (b.x1 <= b.x0 || b.y1 <= b.y0)
        return;
    // Steps i in [0, major) whose major coordinate lies in [lo, hi).
    const int64_t start = xMajor ? px0 : py0;
    const int s = xMajor ? sx : sy;
    const int64_t lo = xMajor ? b.x0 : b.y0;
    const int64_t hi = xMajor ? b.x1 : b.y1;
    int64_t iFirst, iLast; // inclusive range
    // Solves start + s * i for the steps inside [lo, hi). With lo = 0 and hi = 100, a line going
    // right from -5 needs steps 5 to 104, and one going left from 120 needs steps 21 to 120. The
    // cap at major - 1 below leaves out the end point.
    if (s > 0) {
        iFirst = lo - start;
        iLast = hi - 1 - start;
    } else {
        iFirst = start - (hi - 1);
        iLast = start - lo;
    }
    iFirst = std::max<int64_t>(iFirst, 0);
    iLast = std::min<int64_t>(iLast, major - 1);
    if (iFirst > iLast)
        return;
    const uint8_t colour = Map(m_state.penIndex);
    const int style = m_state.penStyle;
    const int64_t twoMinor = 2 * minor;
    const int64_t twoMajor = 2 * major;
    // Closed form of the stepper after iFirst steps; 128 bits because a line may span 2^32.
    int64_t k = int64_t((__int128(twoMinor) * iFirst + major) / twoMajor);
    // Keeps the error term that plain stepping would have reached. For dx = 5 and dy = 2 the minor
    // offsets are 0, 0, 1, 1, 2; starting at step 2 gives k = (4 * 2 + 5) / 10 = 1 and err = 4 - 5
    // + 8 - 10 = -3, the same as after two walked steps.
    int64_t err = int64_t(__int128(twoMinor) - major + __int128(twoMinor) * iFirst - __int128(twoMajor) * k);
    const int64_t minorStart = xMajor ? py0 : px0;
    const int minorSign = xMajor ? sy : sx;
    const int64_t minorLo = xMajor ? b.y0 : b.x0;
    const int64_t minorHi = xMajor ? b.y1 : b.x1;
    const int styleBase = m_styleCounter;
    // The raster operation is chosen once per line; the loop body writes one byte.
    auto walk = [&](auto write) {
        for (int64_t i = iFirst; i <= iLast; ++i) {
            const int64_t mn = minorStart + minorSign * k;
            // The step range already keeps the major coordinate inside the area, so only the minor
            // one is tested here before an address is formed.
            if (mn >= minorLo && mn < minorHi && (style == PS_SOLID || StyleOn(style, int((styleBase + i) % 24)))) {
                const int64_t mj = start + s * i;
                write(xMajor ? m_target.PixelAddress(int(mj), int(mn)) : m_target.PixelAddress(int(mn), int(mj)));
            }
            if (err >= 0) {
                ++k;
                err += twoMinor - twoMajor;
            } else {
                err += twoMinor;
            }
        }
    };
    switch (m_state.rop) {
    case R2_COPYPEN:
        walk([colour](uint8_t* p) { *p = colour; });
        break;
    case R2_MERGEPEN:
        walk([colour](uint8_t* p) { *p |= colour; });
        break;
    case R2_XORPEN:
        walk([colour](uint8_t* p) { *p ^= colour; });
        break;
    default: {
        const int rop = m_state.rop;
        walk([colour, rop](uint8_t* p) { *p = ApplyRop2(rop, colour, *p); });
        break;
    }
    }
    // The phase advances by the line's full length rather than by the steps walked, so a partly
    // clipped segment leaves the next one with the same dash phase as an unclipped segment would.
    m_styleCounter = int((m_styleCounter + major) % 24);
}

// The current position is neither used nor moved. Thin segments each leave out their last pixel,
// which the next segment sets, so a joint is written once and XOR does not cancel it; the final
// point stays unset. A wide line is one path for the same reason: its mask covers each pixel once.
void IndexedGdi::Polyline(const QPoint* points, int count)
{
    if (count < 2 || !HasPen())
        return;
    if (WidePen()) {
        QPainterPath path;
        path.moveTo(points[0].x() + 0.5, points[0].y() + 0.5);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i].x() + 0.5, points[i].y() + 0.5);
        StampPath(path, true, Map(m_state.penIndex), m_state.rop);
        return;
    }
    for (int i = 1; i < count; ++i)
        CosmeticLine(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
}

void IndexedGdi::Polygon(const QPoint* points, int count)
{
    PolyPolygon(points, &count, 1);
}

// The points of all polygons follow one another in a single array, with counts telling them apart.
// They are filled together by the even-odd rule, so one polygon inside another makes a hole. The
// outlines come afterwards and lie on top of the fill.
void IndexedGdi::PolyPolygon(const QPoint* points, const int* counts, int polygons)
{
    if (polygons <= 0)
        return;
    if (m_state.brushIndex >= 0)
        FillPolygons(points, counts, polygons, Map(m_state.brushIndex));
    if (!HasPen())
        return;
    const QPoint* p = points;
    for (int k = 0; k < polygons; ++k) {
        const int n = counts[k];
        if (n >= 2) {
            if (WidePen()) {
                QPainterPath path;
                path.moveTo(p[0].x() + 0.5, p[0].y() + 0.5);
                for (int i = 1; i < n; ++i)
                    path.lineTo(p[i].x() + 0.5, p[i].y() + 0.5);
                path.closeSubpath();
                StampPath(path, true, Map(m_state.penIndex), m_state.rop);
            } else {
                for (int i = 0; i < n; ++i) {
                    const QPoint& a = p[i];
                    // The remainder leads from the last vertex back to the first, closing the
                    // outline. As each edge omits its end pixel, a vertex is set by the edge that
                    // starts there.
                    const QPoint& b = p[(i + 1) % n];
                    CosmeticLine(a.x(), a.y(), b.x(), b.y());
                }
            }
        }
        p += std::max(n, 0);
    }
}

// Even-odd scan fill in the pen's own grid: a vertex names the pixel its thin outline passes
// through, so a pixel is filled when its own point lies inside, with points on a left or top
// edge in and points on a right or bottom edge out. The interior then meets the outline on
// every side; crossings are exact integer ceilings, so no rounding can open or close a gap.
void IndexedGdi::FillPolygons(const QPoint* points, const int* counts, int polygons,
                              uint8_t colour)
{
    // A polygon side turned to run downwards, in buffer pixels. It counts for the rows yTop up to
    // but not including yBottom, so two sides meeting at a vertex are not both counted there when
    // one continues the other. dx is negative when the side leans left.
    struct Edge {
        int64_t yTop, yBottom, xTop, dx, dy; // dy > 0
    };
    std::vector<Edge> edges;
    int64_t minY = INT64_MAX, maxY = INT64_MIN;
    const int64_t ox = m_state.origin.x(), oy = m_state.origin.y();
    const QPoint* p = points;
    for (int k = 0; k < polygons; ++k) {
        const int n = counts[k];
        for (int i = 0; i < n; ++i) {
            const QPoint& a = p[i];
            const QPoint& b = p[(i + 1) % n];
            // A horizontal side has no row to cross, and its zero dy would later be a divisor.
            // This also drops the single side of a one-point polygon.
            if (a.y() == b.y())
                continue;
            const bool down = a.y() < b.y();
            const QPoint& t = down ? a : b;
            const QPoint& u = down ? b : a;
            Edge e{t.y() - oy, u.y() - oy, t.x() - ox, int64_t(u.x()) - t.x(), int64_t(u.y()) - t.y()};
            minY = std::min(minY, e.yTop);
            maxY = std::max(maxY, e.yBottom);
            edges.push_back(e);
        }
        p += std::max(n, 0);
    }
    if (edges.empty())
        return;
    const Bounds b = DrawBounds();
    const int yFirst = int(std::max<int64_t>(b.y0, minY));
    const int yLast = int(std::min<int64_t>(b.y1 - 1, maxY - 1));
    // With the sides ordered by their top, one index moving forward finds those that begin at each
    // row. The active list holds pointers into edges, so nothing may be added to that vector from
    // here on.
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.yTop < r.yTop; });
    std::vector<const Edge*> active;
    std::vector<int64_t> xs;
    std::size_t next = 0;
    // Saturated coordinates can take the products past 64 bits.
    const auto ceilDiv = [](__int128 num, int64_t den) { // den > 0
        // Integer division truncates towards zero, so the signs need different treatment: 7 / 2
        // becomes (7 + 1) / 2 = 4, while -7 / 2 becomes -(7 / 2) = -3.
        return int64_t(num >= 0 ? (num + den - 1) / den : -((-num) / den));
    };
    for (int y = yFirst; y <= yLast; ++y) {
        // Adding comes before removing, so that sides which ended above the first visible row are
        // taken in and dropped again at once.
        while (next < edges.size() && edges[next].yTop <= y)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y](const Edge* e) { return e->yBottom <= y; }),
                     active.end());
        xs.clear();
        // The crossing is xTop + (y - yTop) * dx / dy over one denominator. A side from (0, 0) to
        // (10, 4) crosses row 1 at 10 / 4 = 2.5, rounded up to 3.
        for (const Edge* e : active)
            xs.push_back(ceilDiv(__int128(e->xTop) * e->dy + __int128(y - e->yTop) * e->dx, e->dy));
        std::sort(xs.begin(), xs.end());
        // Closed polygons whose sides exclude their lower end cross a row an even number of times,
        // so the sorted crossings pair up as start and excluded end.
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int x0 = int(std::clamp<int64_t>(xs[i], b.x0, b.x1));
            const int x1 = int(std::clamp<int64_t>(xs[i + 1], b.x0, b.x1));
            Span(y, x0, x1, colour, m_state.rop);
        }
    }
}

// The right and bottom edges are excluded. With a thin pen, Rectangle(0, 0, 10, 10) draws its
// outline on rows and columns 0 and 9 and fills 1 to 8; without a pen it fills 0 to 8.
void IndexedGdi::Rectangle(int left, int top, int right, int bottom)
{
    left = Safe(left);
    top = Safe(top);
    right = Safe(right);
    bottom = Safe(bottom);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const int ox = m_state.origin.x(), oy = m_state.origin.y();
    const int rop = m_state.rop;
    if (!HasPen()) {
        // Without a pen the interior reaches one pixel less to the right and below.
        if (m_state.brushIndex < 0)
            return;
        const Bounds b = DrawBounds();
        const uint8_t c = Map(m_state.brushIndex);
        // The loop is limited to visible rows beforehand, so a huge rectangle costs no more than
        // the image height. y is logical here, hence the origin added to the bounds.
        for (int y = std::max(top, b.y0 + oy); y < std::min(bottom - 1, b.y1 + oy); ++y)
            Span(y - oy, left - ox, right - 1 - ox, c, rop);
        return;
    }
    if (right - left < 1 || bottom - top < 1)
        return;
    const Bounds b = DrawBounds();
    if (m_state.brushIndex >= 0) {
        const uint8_t c = Map(m_state.brushIndex);
        for (int y = std::max(top + 1, b.y0 + oy); y < std::min(bottom - 1, b.y1 + oy); ++y)
            Span(y - oy, left + 1 - ox, right - 1 - ox, c, rop);
    }
    if (WidePen()) {
        QPainterPath path;
        path.addRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
        StampPath(path, true, Map(m_state.penIndex), rop);
        return;
    }
    const uint8_t c = Map(m_state.penIndex);
    Span(top - oy, left - ox, right - ox, c, rop);
    // A rectangle one pixel high or wide has only one line on that axis; drawing it twice would
    // cancel it under XOR. The side loop below starts at top + 1 for the same reason, as the
    // corners already belong to the top and bottom lines.
    if (bottom - 1 != top)
        Span(bottom - 1 - oy, left - ox, right - ox, c, rop);
    for (int y = std::max(top + 1, b.y0 + oy); y < std::min(bottom - 1, b.y1 + oy); ++y) {
        Pixel(left - ox, y - oy, c, rop);
        if (right - 1 != left)
            Pixel(right - 1 - ox, y - oy, c, rop);
    }
}

namespace {
// The covered runs of an ellipse's rows, worked out for a window of rows [rowFrom, rowTo].
struct EllipseRows {
    int top, bottom, rowFrom, rowTo;
    std::vector<int> spanLeft, spanRight;

    // False (and an empty run) for a row outside the box or the window.
    bool Covered(int y, int& l, int& r) const
    {
        if (y < top || y >= bottom || y < rowFrom || y > rowTo) {
            // The values 1 and 0 matter even to callers that ignore the result: in the outline
            // test they force il >= 1 and ir <= 0, so a row with no covered neighbour above or
            // below becomes outline throughout.
            l = 1;
            r = 0;
            return false;
        }
        l = spanLeft[std::size_t(y - rowFrom)];
        r = spanRight[std::size_t(y - rowFrom)];
        return l <= r;
    }
};
} // namespace

// Per row of [rowFrom, rowTo] (inside [top, bottom)) the covered run [spanLeft, spanRight]
// (logical x), or left > right.
void IndexedGdi::EllipseCoverage(int left, int top, int right, int bottom, int rowFrom, int rowTo,
                                 std::vector<int>& spanLeft, std::vector<int>& spanRight) const
{
    const int rows = std::max(rowTo - rowFrom + 1, 0);
    spanLeft.assign(std::size_t(rows), 1);
    spanRight.assign(std::size_t(rows), 0);
    const int64_t a = int64_t(right) - left;
    const int64_t bb = int64_t(bottom) - top;
    if (a <= 0 || bb <= 0)
        return;
    // In doubled coordinates about the centre: X = 2x + 1 - (left + right), Y likewise;
    // covered when X^2 B^2 + Y^2 A^2 <= A^2 B^2 (A, B the box sizes).
    const __int128 a2 = __int128(a) * a;
    const __int128 b2 = __int128(bb) * bb;
    // X changes by 2 from one pixel to the next, so all X of a row share the parity of 1 - (left +
    // right). Only roots of that parity belong to a pixel.
    const int parity = int((1 - (int64_t(left) + right)) & 1);
    for (int i = 0; i < rows; ++i) {
        const int64_t y = int64_t(rowFrom) + i;
        if (y < top || y >= bottom)
            continue;
        const int64_t yy = 2 * y + 1 - (int64_t(top) + bottom);
        // Sides clamped by Safe are at most 2^30 long, so the product stays within 2^120 and fits
        // the 128-bit type.
        const __int128 lim = a2 * (b2 - __int128(yy) * yy);
        const int64_t s = LargestWithParity(lim, b2, parity);
        if (s < 0)
            continue;
        // Turns X = -s and X = s back into pixels; the parity makes both divisions exact. In a 4
        // by 4 box at 0, row 0 has Y = -3 and lim = 16 * 7 = 112, so s is 2, lowered to 1, and the
        // run is 1 to 2. Row 1 gives s = 3 and the run 0 to 3.
        spanLeft[std::size_t(i)] = int((-s - 1 + int64_t(left) + right) / 2);
        spanRight[std::size_t(i)] = int((s - 1 + int64_t(left) + right) / 2);
    }
}

void IndexedGdi::Ellipse(int left, int top, int right, int bottom)
{
    left = Safe(left);
    top = Safe(top);
    right = Safe(right);
    bottom = Safe(bottom);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (!HasPen()) {
        // Without a pen the shape loses its last column and row, as in Rectangle.
        --right;
        --bottom;
    }
    const int ox = m_state.origin.x(), oy = m_state.origin.y();
    const Bounds b = DrawBounds();
    // Only the visible rows (and one more on each side, for the outline test) are worked out.
    const int rowFirst = std::max(top, b.y0 + oy - 1);
    const int rowLast = std::min(bottom - 1, b.y1 + oy);
    if (rowFirst > rowLast || right <= left)
        return;
    // The window reaches one row beyond those drawn on each side, because the outline test looks
    // at the rows above and below.
    EllipseRows rows{top, bottom, rowFirst - 1, rowLast + 1, {}, {}};
    EllipseCoverage(left, top, right, bottom, rows.rowFrom, rows.rowTo, rows.spanLeft, rows.spanRight);
    auto covered = [&rows](int y, int& l, int& r) { return rows.Covered(y, l, r); };
    const int rop = m_state.rop;
    const bool pen = HasPen() && !WidePen();
    for (int y = rowFirst; y <= rowLast; ++y) {
        int l, r;
        if (!covered(y, l, r))
            continue;
        if (!pen) {
            if (m_state.brushIndex >= 0)
                Span(y - oy, l - ox, r + 1 - ox, Map(m_state.brushIndex), rop);
            continue;
        }
        int ul, ur, dl, dr;
        covered(y - 1, ul, ur);
        covered(y + 1, dl, dr);
        // A pixel is interior when its left and right neighbours and those above and below are all
        // covered. In the 4 by 4 circle, row 1 covers 0 to 3 and the row above 1 to 2, so the
        // interior is 1 to 2 and the pen gets 0 and 3.
        const int il = std::max({l + 1, ul, dl});
        const int ir = std::min({r - 1, ur, dr});
        const uint8_t pc = Map(m_state.penIndex);
        if (il > ir) {
            Span(y - oy, l - ox, r + 1 - ox, pc, rop);
            continue;
        }
        if (m_state.brushIndex >= 0)
            Span(y - oy, il - ox, ir + 1 - ox, Map(m_state.brushIndex), rop);
        // The two pen runs and the brush run meet without overlapping, so each pixel of the row is
        // combined with its colour once, whatever the raster operation.
        Span(y - oy, l - ox, il - ox, pc, rop);
        Span(y - oy, ir + 1 - ox, r + 1 - ox, pc, rop);
    }
    if (WidePen()) {
        QPainterPath path;
        path.addEllipse(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1));
        StampPath(path, true, Map(m_state.penIndex), rop);
    }
}

// Draws counter-clockwise from the direction of (xs, ys) to that of (xe, ye), both seen from the
// centre of the box; the points need not lie on the ellipse. A start to the right and an end
// straight above give the upper right quarter.
void IndexedGdi::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    left = Safe(left);
    top = Safe(top);
    right = Safe(right);
    bottom = Safe(bottom);
    if (!HasPen())
        return;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right <= left || bottom <= top)
        return;
    const double cx = (double(left) + right) / 2.0, cy = (double(top) + bottom) / 2.0;
    // Angles measured with y upwards, so that increasing angles run counter-clockwise on screen.
    const double a0 = std::atan2(-(ys - cy), xs - cx);
    const double a1 = std::atan2(-(ye - cy), xe - cx);
    constexpr double twoPi = 2.0 * std::numbers::pi;
    // The difference of two atan2 results can be as low as -2 pi; adding two full turns makes it
    // positive, since fmod keeps the sign of its first operand. Equal directions give 0, which is
    // taken as the whole ellipse.
    double sweep = std::fmod(a1 - a0 + 2.0 * twoPi, twoPi);
    if (sweep == 0.0)
        sweep = twoPi;
    if (WidePen()) {
        QPainterPath path;
        const QRectF box(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
        const double startDeg = a0 * 180.0 / std::numbers::pi;
        // Without this move, arcTo would first draw a straight line from the path's current point
        // to the start of the arc. Qt also counts positive angles counter-clockwise, so the sweep
        // needs no change of sign.
        path.arcMoveTo(box, startDeg);
        path.arcTo(box, startDeg, sweep * 180.0 / std::numbers::pi);
        StampPath(path, true, Map(m_state.penIndex), m_state.rop);
        return;
    }
    const int ox = m_state.origin.x(), oy = m_state.origin.y();
    const Bounds b = DrawBounds();
    const int rowFirst = std::max(top, b.y0 + oy - 1);
    const int rowLast = std::min(bottom - 1, b.y1 + oy);
    if (rowFirst > rowLast)
        return;
    EllipseRows rows{top, bottom, rowFirst - 1, rowLast + 1, {}, {}};
    EllipseCoverage(left, top, right, bottom, rows.rowFrom, rows.rowTo, rows.spanLeft, rows.spanRight);
    auto covered = [&rows](int y, int& l, int& r) { return rows.Covered(y, l, r); };
    const uint8_t pc = Map(m_state.penIndex);
    auto plot = [&](int x, int y) {
        // The angle is taken at the pixel's centre and measured from the start direction, so a
        // single comparison with sweep works even where the arc passes the jump from pi to -pi.
        const double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx);
        const double d = std::fmod(a - a0 + 2.0 * twoPi, twoPi);
        if (d <= sweep)
            Pixel(x - ox, y - oy, pc, m_state.rop);
    };
    for (int y = rowFirst; y <= rowLast; ++y) {
        int l, r, ul, ur, dl, dr;
        if (!covered(y, l, r))
            continue;
        covered(y - 1, ul, ur);
        covered(y + 1, dl, dr);
        const int il = std::max({l + 1, ul, dl});
        const int ir = std::min({r - 1, ur, dr});
        const int xl = std::max(l, b.x0 + ox - 1), xr = std::min(r, b.x1 + ox);
        for (int x = xl; x <= xr; ++x) {
            // Leaves out the interior by the same test as Ellipse, so a thin arc follows the
            // pixels of that ellipse's outline. When il > ir the row has no interior and each of
            // its pixels is a candidate.
            if (il <= ir && x >= il && x <= ir)
                continue;
            plot(x, y);
        }
    }
}

void IndexedGdi::SetPixel(int x, int y, int index)
{
    // Sets the colour whatever the raster operation.
    Pixel(Safe(x) - m_state.origin.x(), Safe(y) - m_state.origin.y(), Map(index), R2_COPYPEN);
}

void IndexedGdi::PatBlt(int x, int y, int width, int height, uint32_t rop)
{
    // A negative width or height extends to the left or upwards: x = 10 with width -4 covers
    // columns 6 to 9. The sums are made in 64 bits, and the size is recomputed from the clamped
    // edges.
    int64_t x0 = x, y0 = y, x1 = int64_t(x) + width, y1 = int64_t(y) + height;
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    x = Safe(x0);
    y = Safe(y0);
    width = Safe(x1) - x;
    height = Safe(y1) - y;
    int op;
    uint8_t colour = 0;
    switch (rop) {
    case PATCOPY:
        // The pattern operations need a brush and draw nothing without one; the remaining cases do
        // not use the brush.
        if (m_state.brushIndex < 0)
            return;
        op = R2_COPYPEN;
        colour = Map(m_state.brushIndex);
        break;
    case PATINVERT:
        if (m_state.brushIndex < 0)
            return;
        op = R2_XORPEN;
        colour = Map(m_state.brushIndex);
        break;
    case DSTINVERT:
        op = R2_NOT;
        break;
    case BLACKNESS:
        op = R2_BLACK;
        break;
    case WHITENESS:
        op = R2_WHITE;
        break;
    default:
        return;
    }
    const int px = x - m_state.origin.x(), py = y - m_state.origin.y();
    const Bounds b = DrawBounds();
    for (int row = std::max(py, b.y0); row < std::min(py + height, b.y1); ++row)
        Span(row, px, px + width, colour, op);
}

// Returns false for an operation it does not support and, with the source-reading ones, for a
// negative size. An empty or fully clipped copy succeeds without drawing.
bool IndexedGdi::BitBlt(int x, int y, int width, int height, const IndexedGdi& source, int sx,
                        int sy, uint32_t rop)
{
    if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT) {
        PatBlt(x, y, width, height, rop);
        return true;
    }
    if (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT && rop != SRCINVERT)
        return false;
    if (width <= 0 || height <= 0 || source.m_target.IsNull())
        return width >= 0 && height >= 0;
    x = Safe(x);
    y = Safe(y);
    sx = Safe(sx);
    sy = Safe(sy);
    width = Safe(width);
    height = Safe(height);
    int dx0 = x - m_state.origin.x(), dy0 = y - m_state.origin.y();
    int sx0 = sx - source.m_state.origin.x(), sy0 = sy - source.m_state.origin.y();
    const Bounds b = DrawBounds();
    // Clip against the destination's area and the source image.
    int left = std::max({dx0, b.x0, dx0 - sx0});
    // dy0 - sy0 is the destination row on which source row 0 lands. With dy0 = 10 and sy0 = -3
    // that is row 13, so the three rows before it, which the source does not have, are skipped.
    int top = std::max({dy0, b.y0, dy0 - sy0});
    int right = std::min({dx0 + width, b.x1, dx0 - sx0 + source.m_target.width});
    int bottom = std::min({dy0 + height, b.y1, dy0 - sy0 + source.m_target.height});
    if (right <= left || bottom <= top)
        return true;
    const int w = right - left;
    std::vector<uint8_t> row(static_cast<std::size_t>(w));
    const bool same = source.m_target.bits == m_target.bits;
    const int first = same && top - dy0 + sy0 < top ? top : top;
    auto doRow = [&](int yy) {
        const uint8_t* s = source.m_target.PixelAddress(left - dx0 + sx0, yy - dy0 + sy0);
        if (same) {
            // Within one image the source and destination runs may overlap, and the combining
            // loops would then read pixels they had already changed; hence the copy.
            std::memcpy(row.data(), s, std::size_t(w));
            s = row.data();
        }
        uint8_t* d = m_target.PixelAddress(left, yy);
        switch (rop) {
        case SRCCOPY:
            std::memmove(d, s, std::size_t(w));
            break;
        case SRCAND:
            for (int i = 0; i < w; ++i)
                d[i] &= s[i];
            break;
        case SRCPAINT:
            for (int i = 0; i < w; ++i)
                d[i] |= s[i];
            break;
        default:
            for (int i = 0; i < w; ++i)
                d[i] ^= s[i];
            break;
        }
    };
    // Within one image, walk rows away from the direction of the move.
    if (same && sy0 - dy0 < 0) {
        // When pixels move down, the lower rows go first: for a move by one, row 5 must reach row
        // 6 before row 4 is written over it.
        for (int yy = bottom - 1; yy >= first; --yy)
            doRow(yy);
    } else {
        for (int yy = first; yy < bottom; ++yy)
            doRow(yy);
    }
    return true;
}

// Shifts the whole image, whatever the clip, and returns in logical coordinates the area the
// caller has to repaint. The uncovered pixels are not cleared and keep their old values.
QRect IndexedGdi::ScrollDC(int dx, int dy)
{
    const int w = m_target.width, h = m_target.height;
    if (m_target.IsNull() || (dx == 0 && dy == 0))
        return {};
    const int adx = std::abs(dx), ady = std::abs(dy);
    // A shift by the full width or height leaves nothing to move, and the rectangle returned is
    // then the whole image.
    if (adx < w && ady < h) {
        const int cols = w - adx;
        auto move = [&](int yDst) {
            const int ySrc = yDst - dy;
            std::memmove(m_target.PixelAddress(std::max(dx, 0), yDst),
                         m_target.PixelAddress(std::max(-dx, 0), ySrc), std::size_t(cols));
        };
        if (dy > 0) {
            for (int y = h - 1; y >= dy; --y)
                move(y);
        } else {
            for (int y = 0; y < h + dy; ++y)
                move(y);
        }
    }
    // The bounding rectangle of what was uncovered.
    QRect uncovered;
    // A sideways shift uncovers a strip of full height and a vertical one a strip of full width.
    // When both occur, the rectangle around the two strips is the whole image.
    if (dx != 0)
        uncovered |= dx > 0 ? QRect(0, 0, std::min(adx, w), h) : QRect(std::max(w - adx, 0), 0, std::min(adx, w), h);
    if (dy != 0)
        uncovered |= dy > 0 ? QRect(0, 0, w, std::min(ady, h)) : QRect(0, std::max(h - ady, 0), w, std::min(ady, h));
    return uncovered.translated(m_state.origin);
}

QSize IndexedGdi::TextExtent(const QString& text)
{
    // Empty text has no width but still reports the font's height, provided there is an
    // application to ask.
    if (!HaveGuiApplication() || text.isEmpty())
        return {0, HaveGuiApplication() ? QFontMetrics(TextFont()).height() : 0};
    const QFontMetrics fm(TextFont());
    return {fm.horizontalAdvance(text), fm.height()};
}

void IndexedGdi::DrawText(const QString& text, const QRect& rect, int flags)
{
    const QSize extent = TextExtent(text);
    if (extent.isEmpty())
        return;
    // Only horizontal centring is handled; the text starts at the top of rect and is not cut to
    // it. Text 70 wide in a rectangle 50 wide starts 10 pixels left of it.
    const int x = Safe((flags & DT_CENTER) ? int64_t(rect.left()) + (int64_t(rect.width()) - extent.width()) / 2 : rect.left());
    const int y = Safe(rect.top());
    const int ox = m_state.origin.x(), oy = m_state.origin.y();
    if (m_state.bkMode != TRANSPARENT && m_state.bkIndex >= 0) {
        const uint8_t bk = Map(m_state.bkIndex);
        for (int row = y; row < y + extent.height(); ++row)
            Span(row - oy, x - ox, x + extent.width() - ox, bk, R2_COPYPEN);
    }
    QImage mask(extent, QImage::Format_Alpha8);
    // A new QImage has undefined contents, and stray bytes of 128 or more would be stamped as
    // text.
    mask.fill(0);
    {
        // The inner block ends the painter before the mask is read.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(TextFont());
        painter.setPen(QColor(0, 0, 0, 255));
        // drawText takes the baseline, so the ascent is passed to place the top of the font at row
        // 0 of the mask.
        painter.drawText(0, QFontMetrics(TextFont()).ascent(), text);
    }
    StampMask(mask, x - ox, y - oy, Map(m_state.textIndex), R2_COPYPEN);
}

void IndexedGdi::StampPath(const QPainterPath& path, bool stroke, uint8_t colour, int rop)
{
    const int width = std::max(m_state.penWidth, 1);
    const int ox = m_state.origin.x(), oy = m_state.origin.y();
    // Half the pen width would hold the round caps and joins; a full width leaves room for
    // rounding as well.
    const QRectF area = path.controlPointRect().adjusted(-width, -width, width, width);
    const Bounds b = DrawBounds();
    // The bounds are limited while still doubles, so the mask is no larger than the visible part
    // and the later conversions to int stay in range. Whole-number edges also keep the path's
    // half-pixel offsets intact when it is translated.
    const double l = std::max(std::floor(area.left()), double(b.x0 + ox));
    const double t = std::max(std::floor(area.top()), double(b.y0 + oy));
    const double r = std::min(std::ceil(area.right()), double(b.x1 + ox));
    const double btm = std::min(std::ceil(area.bottom()), double(b.y1 + oy));
    if (r <= l || btm <= t)
        return;
    QImage mask(int(r - l), int(btm - t), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(-l, -t);
        if (stroke) {
            painter.setPen(QPen(QColor(0, 0, 0, 255), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            if (path.elementCount() == 2 && path.elementAt(0) == path.elementAt(1)) {
                // A zero-length wide line is a round dot.
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0, 0, 0, 255));
                const QPointF c = path.elementAt(0);
                painter.drawEllipse(c, width / 2.0, width / 2.0);
            } else {
                painter.drawPath(path);
            }
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 255));
            QPainterPath filled = path;
            filled.setFillRule(Qt::OddEvenFill);
            painter.drawPath(filled);
        }
    }
    StampMask(mask, int(l) - ox, int(t) - oy, colour, rop);
}

// Places the mask's top left corner at buffer pixel (px, py). Bytes of 128 and above count as
// covered and neighbouring ones are joined: a row 0, 255, 255, 0 at px = 10 becomes one Span from
// 11 to 13. Each covered pixel is written once, so XOR works for wide pens too.
void IndexedGdi::StampMask(const QImage& mask, int px, int py, uint8_t colour, int rop)
{
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        int x = 0;
        while (x < mask.width()) {
            while (x < mask.width() && line[x] < 128)
                ++x;
            const int start = x;
            while (x < mask.width() && line[x] >= 128)
                ++x;
            if (x > start)
                Span(py + y, px + start, px + x, colour, rop);
        }
    }
}
