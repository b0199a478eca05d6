#include "vxgdi/qpaintergdi.h"

#include "vxgdi/maskoutline.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <cmath>
#include <numbers>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
// Shapes gathered before they go out at once.
constexpr size_t kBatchLimit = 1 << 16;
// Polygons are kept apart by the cells (of this many device units) their boxes touch, on a grid
// of kCellGrid cells a side from the origin; a polygon elsewhere or over more cells than
// kLargeCells is drawn by itself.
constexpr int kCellSize = 8;
constexpr int kCellGrid = 2048;
constexpr int64_t kLargeCells = 4096;
// Bytes of a device's page for which the copy of a traced picture takes room at once (a page at
// 600 dots per inch is about 35 million), in steps of a huge page.
constexpr int64_t kTraceCopyPage = int64_t(1) << 26;
constexpr size_t kHugePage = size_t(2) << 20;
// Paths of polygons that do not overlap, at most (one bit each in a cell).
constexpr size_t kPolygonPaths = 4;

// Batches gathered at once, at most (numbered in four bits of a cell).
constexpr size_t kMaxBatches = 8;

// The cells a box touches; false where it is empty, off the grid or over more than kLargeCells.
struct CellRange {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};
bool CellsOf(const QRect& box, CellRange* cells)
{
    if (box.isEmpty() || box.left() < 0 || box.top() < 0)
        return false;
    cells->x0 = box.left() / kCellSize;
    cells->y0 = box.top() / kCellSize;
    cells->x1 = box.right() / kCellSize;
    cells->y1 = box.bottom() / kCellSize;
    return cells->x1 < kCellGrid && cells->y1 < kCellGrid &&
           (int64_t(cells->x1) - cells->x0 + 1) * (int64_t(cells->y1) - cells->y0 + 1) <= kLargeCells;
}

// Appends the polygons to the path: an outline needs its closing edges, a fill closes itself.
void AddPolygons(QPainterPath& path, const QPoint* points, const int* counts, int polygons, bool close)
{
    const QPoint* p = points;
    for (int k = 0; k < polygons; ++k) {
        const int n = counts[k];
        if (n >= 2) {
            path.moveTo(p[0]);
            for (int i = 1; i < n; ++i)
                path.lineTo(p[i]);
            if (close)
                path.closeSubpath();
        }
        p += std::max(n, 0);
    }
}
} // namespace

QPainterGdi::QPainterGdi(QPainter* painter, const IndexedColourTable& colours, bool printing)
    : m_painter(painter), m_colours(colours), m_printing(printing)
{
    m_painter->setRenderHint(QPainter::Antialiasing, false);
}

QPainterGdi::~QPainterGdi()
{
    // A failure here (the painter's or the tracing thread's) has nowhere to go: callers that
    // need to know call Flush first.
    try {
        Flush();
    } catch (...) {
    }
}

void QPainterGdi::FreeBuffer::operator()(uint8_t* p) const
{
    std::free(p);
}

void QPainterGdi::SetPainterPen(const QPen& pen)
{
    // A printer's page gets a state change for every pen set, even an equal one.
    if (m_pen && *m_pen == pen)
        return;
    m_painter->setPen(pen);
    m_pen = pen;
}

void QPainterGdi::SetPainterBrush(const QBrush& brush)
{
    if (m_brush && *m_brush == brush)
        return;
    m_painter->setBrush(brush);
    m_brush = brush;
}

uint8_t* QPainterGdi::Cells()
{
    if (!m_cells) {
        m_cells.reset(static_cast<uint8_t*>(std::calloc(size_t(kCellGrid) * kCellGrid, 1)));
        if (!m_cells)
            throw std::bad_alloc();
    }
    return m_cells.get();
}

QPainterGdi::Batch& QPainterGdi::BatchFor(int index, const QRect& box)
{
    if (m_queued >= kBatchLimit)
        Release(false);
    size_t ord = 0;
    while (ord < m_batches.size() && m_batches[ord].index != index)
        ++ord;
    // The cells the box touches, with a cell's margin: shapes of other colours that close keep
    // their order too.
    CellRange cells;
    const bool tracked = CellsOf(box, &cells) && CellsOf(box.adjusted(-kCellSize, -kCellSize, kCellSize, kCellSize)
                                                             .intersected(QRect(0, 0, kCellGrid * kCellSize,
                                                                                kCellGrid * kCellSize)),
                                                         &cells);
    if (!m_batches.empty()) {
        // The last batch with a shape the new one may meet.
        unsigned last = m_untracked;
        if (!tracked) {
            last = unsigned(m_batches.size());
        } else {
            const uint8_t* grid = Cells();
            for (int cy = cells.y0; cy <= cells.y1; ++cy) {
                const uint8_t* row = grid + size_t(cy) * kCellGrid;
                for (int cx = cells.x0; cx <= cells.x1; ++cx)
                    last = std::max(last, unsigned(row[cx] >> 4));
            }
        }
        if (ord < m_batches.size() ? last > ord + 1 : ord >= kMaxBatches) {
            Release(false);
            ord = 0;
        }
    }
    if (ord == m_batches.size())
        m_batches.emplace_back().index = index;
    const unsigned number = unsigned(ord + 1);
    if (!tracked) {
        m_untracked = std::max(m_untracked, number);
    } else {
        uint8_t* grid = Cells();
        for (int cy = cells.y0; cy <= cells.y1; ++cy) {
            uint8_t* row = grid + size_t(cy) * kCellGrid;
            for (int cx = cells.x0; cx <= cells.x1; ++cx) {
                if (row[cx] == 0)
                    m_cellsUsed.push_back(uint32_t(cy) * kCellGrid + uint32_t(cx));
                if (unsigned(row[cx] >> 4) < number)
                    row[cx] = uint8_t((number << 4) | (row[cx] & 0x0F));
            }
        }
    }
    ++m_queued;
    return m_batches[ord];
}

void QPainterGdi::QueueFill(const QRect& rect, int index)
{
    if (rect.isEmpty())
        return;
    std::vector<QRect>& fills = BatchFor(index, rect).fills;
    // A row of the same extent right below the last one makes it one row taller.
    if (!fills.empty()) {
        QRect& last = fills.back();
        if (last.left() == rect.left() && last.width() == rect.width() && last.top() + last.height() == rect.top()) {
            last.setHeight(last.height() + rect.height());
            return;
        }
    }
    fills.push_back(rect);
}

bool QPainterGdi::PenBatches() const
{
    return m_printing && m_state.penStyle == PS_SOLID;
}

QPainterPath& QPainterGdi::StrokeFor(const QRect& box)
{
    const int width = m_state.penWidth <= 1 ? 0 : m_state.penWidth;
    const int pad = width / 2 + 1;
    return BatchFor(m_state.penIndex, box.normalized().adjusted(-pad, -pad, pad, pad)).strokes[width];
}

void QPainterGdi::QueuePolygons(const QPoint* points, const int* counts, int polygons, int index)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    AddPolygons(path, points, counts, polygons, false);
    if (path.isEmpty())
        return;
    const QRectF bounds = path.controlPointRect();
    const QRect box(QPoint(int(std::floor(bounds.left())), int(std::floor(bounds.top()))),
                    QPoint(int(std::ceil(bounds.right())), int(std::ceil(bounds.bottom()))));
    CellRange cells;
    if (!CellsOf(box, &cells)) {
        // Off the grid or larger than the cells are for: a path of its own, after what was gathered.
        Flush();
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
        SetPainterPen(QPen(Qt::NoPen));
        SetPainterBrush(QBrush(Colour(index)));
        m_painter->drawPath(path);
        return;
    }
    Batch* batch = &BatchFor(index, box.adjusted(-1, -1, 1, 1));
    uint8_t* grid = Cells();
    uint8_t taken = 0;
    for (int cy = cells.y0; cy <= cells.y1; ++cy) {
        const uint8_t* row = grid + size_t(cy) * kCellGrid;
        for (int cx = cells.x0; cx <= cells.x1; ++cx)
            taken |= row[cx];
    }
    size_t slot = 0;
    while (slot < batch->polygons.size() && (taken & (1u << slot)))
        ++slot;
    if (slot == kPolygonPaths) {
        // Every path has a polygon there: what was gathered goes out, and the gathering starts again.
        Release(false);
        batch = &BatchFor(index, box.adjusted(-1, -1, 1, 1));
        slot = 0;
    }
    if (slot == batch->polygons.size())
        batch->polygons.emplace_back().setFillRule(Qt::OddEvenFill);
    for (int cy = cells.y0; cy <= cells.y1; ++cy) {
        uint8_t* row = grid + size_t(cy) * kCellGrid;
        for (int cx = cells.x0; cx <= cells.x1; ++cx) {
            if (row[cx] == 0)
                m_cellsUsed.push_back(uint32_t(cy) * kCellGrid + uint32_t(cx));
            row[cx] |= uint8_t(1u << slot);
        }
    }
    batch->polygons[slot].addPath(path);
}

void QPainterGdi::DrawTraced()
{
    if (!m_traced.valid())
        return;
    m_trace = m_traced.get();
    if (m_trace.isEmpty())
        return;
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    SetPainterPen(QPen(Qt::NoPen));
    SetPainterBrush(QBrush(Colour(m_tracedIndex)));
    m_painter->drawPath(m_trace);
}

void QPainterGdi::Emit(const Batch& batch)
{
    const QColor colour = Colour(batch.index);
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    if (!batch.fills.empty() || !batch.polygons.empty()) {
        SetPainterPen(QPen(Qt::NoPen));
        SetPainterBrush(QBrush(colour));
        if (!batch.fills.empty())
            m_painter->drawRects(batch.fills.data(), int(batch.fills.size()));
        for (const QPainterPath& p : batch.polygons)
            m_painter->drawPath(p);
    }
    if (!batch.strokes.empty()) {
        SetPainterBrush(QBrush(Qt::NoBrush));
        for (const auto& [width, path] : batch.strokes) {
            SetPainterPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            m_painter->drawPath(path);
        }
    }
    for (const auto& [width, dots] : batch.dots) {
        SetPainterPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        m_painter->drawPoints(dots.data(), int(dots.size()));
    }
}

void QPainterGdi::Release(bool wait)
{
    if (!wait && m_traced.valid() && m_traced.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // The picture before them is still being traced: the batches wait with it.
        for (Batch& batch : m_batches)
            m_deferred.push_back(std::move(batch));
    } else {
        DrawTraced();
        for (const Batch& batch : m_deferred)
            Emit(batch);
        m_deferred.clear();
        for (const Batch& batch : m_batches)
            Emit(batch);
    }
    m_batches.clear();
    for (uint32_t cell : m_cellsUsed)
        m_cells[cell] = 0;
    m_cellsUsed.clear();
    m_queued = 0;
    m_untracked = 0;
}

void QPainterGdi::Flush()
{
    Release(true);
}

QColor QPainterGdi::Colour(int index) const
{
    return QColor::fromRgb(m_colours[uint8_t(index)] | 0xFF000000u);
}

int QPainterGdi::SetROP2(int rop)
{
    const int old = m_state.rop;
    if (rop >= R2_BLACK && rop <= R2_WHITE)
        m_state.rop = rop;
    return old;
}

void QPainterGdi::ApplyRop()
{
    QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    if (!m_printing) {
        if (m_state.rop == R2_MERGEPEN)
            mode = QPainter::RasterOp_SourceOrDestination;
        else if (m_state.rop == R2_XORPEN)
            mode = QPainter::RasterOp_SourceXorDestination;
        else if (m_state.rop == R2_MASKPEN)
            mode = QPainter::RasterOp_SourceAndDestination;
    }
    m_painter->setCompositionMode(mode);
}

void QPainterGdi::ApplyPen()
{
    if (m_state.penStyle == PS_NULL) {
        SetPainterPen(QPen(Qt::NoPen));
        return;
    }
    Qt::PenStyle style = Qt::SolidLine;
    if (m_state.penStyle == PS_DASH)
        style = Qt::DashLine;
    else if (m_state.penStyle == PS_DOT)
        style = Qt::DotLine;
    else if (m_state.penStyle == PS_DASHDOT)
        style = Qt::DashDotLine;
    else if (m_state.penStyle == PS_DASHDOTDOT)
        style = Qt::DashDotDotLine;
    QPen pen(Colour(m_state.penIndex), m_state.penWidth <= 1 ? 0 : m_state.penWidth, style, Qt::RoundCap,
             Qt::RoundJoin);
    SetPainterPen(pen);
}

void QPainterGdi::ApplyBrush()
{
    if (m_state.brushIndex < 0)
        SetPainterBrush(QBrush(Qt::NoBrush));
    else
        SetPainterBrush(QBrush(Colour(m_state.brushIndex)));
}

void QPainterGdi::SelectPen(int style, int width, int index)
{
    m_state.penStyle = style;
    m_state.penWidth = std::max(width, 0);
    m_state.penIndex = index;
}

void QPainterGdi::SetOrigin(QPoint origin)
{
    Flush();
    m_painter->translate(m_state.origin - origin);
    m_state.origin = origin;
}

void QPainterGdi::SetClipRect(const QRect& rect)
{
    Flush();
    m_painter->setClipRect(rect.normalized());
}

void QPainterGdi::ClearClip()
{
    Flush();
    m_painter->setClipping(false);
}

void QPainterGdi::SaveDC()
{
    Flush();
    m_painter->save();
    m_saved.push_back(m_state);
}

void QPainterGdi::RestoreDC()
{
    Flush();
    m_pen.reset();
    m_brush.reset();
    if (m_saved.empty())
        return;
    m_painter->restore();
    m_state = m_saved.back();
    m_saved.pop_back();
}

void QPainterGdi::LineTo(int x, int y)
{
    const QPoint from = m_state.position;
    m_state.position = {x, y};
    if (m_state.penStyle == PS_NULL)
        return;
    if (PenBatches() && from != QPoint(x, y)) {
        QPainterPath& path = StrokeFor(QRect(from, QPoint(x, y)));
        if (path.elementCount() == 0 || path.currentPosition() != QPointF(from))
            path.moveTo(from);
        path.lineTo(x, y);
        return;
    }
    Flush();
    ApplyRop();
    ApplyPen();
    m_painter->drawLine(from, QPoint(x, y));
}

void QPainterGdi::Polyline(const QPoint* points, int count)
{
    if (count < 2 || m_state.penStyle == PS_NULL)
        return;
    if (PenBatches()) {
        QRect box(points[0], points[0]);
        for (int i = 1; i < count; ++i)
            box |= QRect(points[i], points[i]);
        QPainterPath& path = StrokeFor(box);
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        return;
    }
    Flush();
    ApplyRop();
    ApplyPen();
    m_painter->drawPolyline(points, count);
}

void QPainterGdi::Polygon(const QPoint* points, int count)
{
    PolyPolygon(points, &count, 1);
}

void QPainterGdi::PolyPolygon(const QPoint* points, const int* counts, int polygons)
{
    // A fill without an outline, or with a thin one of its own colour, joins the colour's batch
    // (the outline as lines of the thinnest pen).
    const bool outline = m_state.penStyle != PS_NULL;
    if (m_printing && m_state.brushIndex >= 0 &&
        (!outline || (m_state.penStyle == PS_SOLID && m_state.penWidth <= 1 &&
                      m_colours[uint8_t(m_state.penIndex)] == m_colours[uint8_t(m_state.brushIndex)]))) {
        QueuePolygons(points, counts, polygons, m_state.brushIndex);
        if (outline) {
            const QPoint* end = points;
            for (int k = 0; k < polygons; ++k)
                end += std::max(counts[k], 0);
            if (end != points) {
                QRect box(points[0], points[0]);
                for (const QPoint* p = points + 1; p != end; ++p)
                    box |= QRect(*p, *p);
                AddPolygons(BatchFor(m_state.brushIndex, box.adjusted(-1, -1, 1, 1)).strokes[0], points, counts,
                            polygons, true);
            }
        }
        return;
    }
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    AddPolygons(path, points, counts, polygons, true);
    Flush();
    ApplyRop();
    ApplyPen();
    ApplyBrush();
    m_painter->drawPath(path);
}

void QPainterGdi::Rectangle(int left, int top, int right, int bottom)
{
    const QRect r = QRect(QPoint(left, top), QPoint(right, bottom)).normalized();
    // A pen of the fill's colour adds nothing to the platform's rectangle: it is a plain fill.
    if (m_printing && m_state.brushIndex >= 0 && m_state.penStyle == PS_SOLID && m_state.penWidth <= 1 &&
        m_colours[uint8_t(m_state.penIndex)] == m_colours[uint8_t(m_state.brushIndex)]) {
        QueueFill(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), m_state.brushIndex);
        return;
    }
    Flush();
    ApplyRop();
    ApplyPen();
    ApplyBrush();
    m_painter->drawRect(QRect(r.left(), r.top(), r.width() - 2, r.height() - 2));
}

void QPainterGdi::Ellipse(int left, int top, int right, int bottom)
{
    // A disc whose outline has its fill's colour is, on paper, a dot of a round pen as wide: a
    // few bytes of a printer's page instead of four curves.
    if (m_printing && right - left == bottom - top && right - left > 2 && m_state.brushIndex >= 0 &&
        m_state.penStyle == PS_SOLID && m_state.penWidth <= 1 &&
        m_colours[uint8_t(m_state.penIndex)] == m_colours[uint8_t(m_state.brushIndex)]) {
        BatchFor(m_state.brushIndex, QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-1, -1, 1, 1))
            .dots[right - left]
            .emplace_back((double(left) + right) / 2.0, (double(top) + bottom) / 2.0);
        return;
    }
    Flush();
    ApplyRop();
    ApplyPen();
    ApplyBrush();
    m_painter->drawEllipse(QRectF(left, top, right - left, bottom - top).normalized());
}

void QPainterGdi::Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    if (m_state.penStyle == PS_NULL)
        return;
    const double cx = (double(left) + right) / 2.0, cy = (double(top) + bottom) / 2.0;
    const double a0 = std::atan2(-(ys - cy), xs - cx);
    const double a1 = std::atan2(-(ye - cy), xe - cx);
    constexpr double twoPi = 2.0 * std::numbers::pi;
    double sweep = std::fmod(a1 - a0 + 2.0 * twoPi, twoPi);
    if (sweep == 0.0)
        sweep = twoPi;
    const double toDeg16 = 16.0 * 180.0 / std::numbers::pi;
    const QRectF box = QRectF(left, top, right - left, bottom - top).normalized();
    const int start = int(std::lround(a0 * toDeg16)), span = int(std::lround(sweep * toDeg16));
    if (PenBatches()) {
        // The painter's own arc, as a piece of the pen's path.
        QPainterPath& path = StrokeFor(box.toAlignedRect());
        // A whole ellipse starts on its axis: four quarter curves instead of five from wherever
        // its start point lay, the same outline in fewer numbers.
        const double from = span == 360 * 16 ? 0.0 : start / 16.0;
        path.arcMoveTo(box, from);
        path.arcTo(box, from, span / 16.0);
        return;
    }
    Flush();
    ApplyRop();
    ApplyPen();
    m_painter->drawArc(box, start, span);
}

IndexedPixels QPainterGdi::TraceCopy(const IndexedPixels& mask)
{
    const int stride = IndexedStride(mask.width);
    const size_t bytes = size_t(stride) * size_t(mask.height);
    if (bytes > m_traceCopySize) {
        // Room for the device's whole page at once (the pictures of a page differ in size), in
        // huge pages where the system has them: the copy touches all of it, and a fault per 4 KB
        // of fresh memory is what it would cost otherwise.
        size_t room = bytes;
        if (const QPaintDevice* device = m_painter->device()) {
            const int64_t page = int64_t(IndexedStride(device->width())) * std::max(device->height(), 0);
            if (page <= kTraceCopyPage)
                room = std::max(room, size_t(page));
        }
        room = (room + kHugePage - 1) / kHugePage * kHugePage;
        m_traceCopy.reset();
        m_traceCopySize = 0;
        m_traceCopy.reset(static_cast<uint8_t*>(std::aligned_alloc(kHugePage, room)));
        if (!m_traceCopy)
            throw std::bad_alloc();
        m_traceCopySize = room;
#ifdef __linux__
        madvise(m_traceCopy.get(), room, MADV_HUGEPAGE);
#endif
    }
    for (int y = 0; y < mask.height; ++y)
        std::memcpy(m_traceCopy.get() + size_t(y) * size_t(stride), mask.Row(y), size_t(mask.width));
    return {m_traceCopy.get(), mask.width, mask.height, stride};
}

bool QPainterGdi::StampMask(const IndexedPixels& mask, QPoint origin, int index)
{
    if (!m_printing || mask.IsNull())
        return false;
    Flush();
    // The picture's shapes as polygons, edges straightened within one device unit, all in one
    // path: they do not overlap. The fill closes each outline. The tracing works on a copy, so
    // that the caller may draw its next picture meanwhile.
    const IndexedPixels copy = TraceCopy(mask);
    m_tracedIndex = index;
    m_traced = std::async(std::launch::async, [copy, origin, path = std::move(m_trace)]() mutable {
        path.clear();
        path.setFillRule(Qt::OddEvenFill);
        VXTraceMask(copy, origin, 1.0, [&](const QPolygonF& polygon) {
            // The path's own room for a polygon is exactly what it needs, taken afresh for each
            // one: here it grows by doubling.
            const qsizetype needed = path.elementCount() + polygon.size() + 1;
            if (needed > path.capacity())
                path.reserve(int(std::max<qsizetype>(needed, 2 * qsizetype(path.capacity()))));
            path.addPolygon(polygon);
        });
        return path;
    });
    return true;
}

void QPainterGdi::SetPixel(int x, int y, int index)
{
    if (m_printing) {
        QueueFill(QRect(x, y, 1, 1), index);
        return;
    }
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->fillRect(QRect(x, y, 1, 1), Colour(index));
}

void QPainterGdi::PatBlt(int x, int y, int width, int height, uint32_t rop)
{
    const QRect r = QRect(x, y, width, height).normalized();
    if (m_printing && rop == PATCOPY && m_state.brushIndex >= 0) {
        QueueFill(r, m_state.brushIndex);
        return;
    }
    Flush();
    switch (rop) {
    case PATCOPY:
        if (m_state.brushIndex >= 0) {
            m_painter->setCompositionMode(QPainter::CompositionMode_Source);
            m_painter->fillRect(r, Colour(m_state.brushIndex));
        }
        break;
    case BLACKNESS:
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
        m_painter->fillRect(r, Qt::black);
        break;
    case WHITENESS:
        m_painter->setCompositionMode(QPainter::CompositionMode_Source);
        m_painter->fillRect(r, Qt::white);
        break;
    case PATINVERT:
        if (m_state.brushIndex >= 0 && !m_printing) {
            m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            m_painter->fillRect(r, Colour(m_state.brushIndex));
        }
        break;
    default:
        break;
    }
}

namespace {
QFont PrintFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}
} // namespace

QSize QPainterGdi::TextExtent(const QString& text)
{
    const QFontMetrics fm(PrintFont(), m_painter->device());
    return {fm.horizontalAdvance(text), fm.height()};
}

void QPainterGdi::DrawText(const QString& text, const QRect& rect, int flags)
{
    Flush();
    const QSize extent = TextExtent(text);
    const int x = (flags & DT_CENTER) ? rect.left() + (rect.width() - extent.width()) / 2 : rect.left();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_state.bkMode != TRANSPARENT && m_state.bkIndex >= 0)
        m_painter->fillRect(QRect(QPoint(x, rect.top()), extent), Colour(m_state.bkIndex));
    m_painter->setFont(PrintFont());
    SetPainterPen(QPen(Colour(m_state.textIndex)));
    m_painter->drawText(x, rect.top() + QFontMetrics(PrintFont(), m_painter->device()).ascent(), text);
}
