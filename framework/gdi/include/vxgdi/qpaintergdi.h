#pragma once
// The drawing interface on a QPainter: printers, recorded pages (QPicture) and RGB images such as
// the navigation view. Indices become colours through the colour table.
//
// Known differences from the indexed device context: copy is plain source painting; merge and
// XOR use Qt's raster operations on raster devices only and fall back to source painting on
// printers and recorded pages, which have none; Qt draws the last pixel of a cosmetic line.
//
// When printing, what is drawn in one colour is gathered and handed to the painter in a few
// calls: solid fills (the rows the engine fills, pixels, rectangles whose pen has their fill
// colour) as one batch of rectangles, rows of equal extent stacked into one; lines of solid pens
// as one path per width; round dots as points per width; filled polygons as a few paths whose
// polygons do not overlap (so that their even-odd fill stays each polygon's own). Everything on
// paper is opaque, so the order of shapes of one colour changes nothing. A few colours are
// gathered at once, each batch going out whole in the order the colours came: a shape joins its
// colour's batch only where no shape of a later batch lies near it (cells of a coarse grid keep
// track), so that overlapping shapes of different colours keep their order; otherwise what was
// gathered goes out first. Everything goes out before anything else is drawn or the state of
// the painter changes, and at the latest when the object ends (or Flush is called).
//
// A picture stamped while printing is traced into polygons on another thread, from a copy, while
// the caller goes on (drawing the next layer's picture, gathering what follows); its path reaches
// the painter before anything drawn after it.

#include "vxgdi/gdi.h"
#include "vxgdi/indexedimage.h"

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPen>

#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

class QPainterGdi final : public Gdi {
public:
    // The painter must outlive this object; printing says whether raster operations are
    // unavailable (printer, PDF or picture).
    QPainterGdi(QPainter* painter, const IndexedColourTable& colours, bool printing);
    ~QPainterGdi() override;
    QPainterGdi(const QPainterGdi&) = delete;
    QPainterGdi& operator=(const QPainterGdi&) = delete;

    // Draws the gathered fills now.
    void Flush();

    int SetROP2(int rop) override;
    int GetROP2() const override { return m_state.rop; }
    void SelectPen(int style, int width, int index) override;
    void SelectBrush(int index) override { m_state.brushIndex = index; }
    int PenIndex() const override { return m_state.penIndex; }
    int PenWidth() const override { return m_state.penWidth; }
    int PenStyle() const override { return m_state.penStyle; }
    int BrushIndex() const override { return m_state.brushIndex; }
    void SetTextColor(int index) override { m_state.textIndex = index; }
    void SetBkColor(int index) override { m_state.bkIndex = index; }
    void SetBkMode(int mode) override { m_state.bkMode = mode; }
    void SetOrigin(QPoint origin) override;
    QPoint Origin() const override { return m_state.origin; }
    void SetClipRect(const QRect& rect) override;
    void ClearClip() override;
    void SaveDC() override;
    void RestoreDC() override;
    bool IsPrinting() const override { return m_printing; }
    // When printing, the picture goes out as polygons of its shapes.
    bool StampMask(const IndexedPixels& mask, QPoint origin, int index) override;

    void MoveTo(int x, int y) override { m_state.position = {x, y}; }
    QPoint CurrentPosition() const override { return m_state.position; }
    void LineTo(int x, int y) override;
    void Polyline(const QPoint* points, int count) override;
    void Polygon(const QPoint* points, int count) override;
    void PolyPolygon(const QPoint* points, const int* counts, int polygons) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) override;
    void SetPixel(int x, int y, int index) override;
    void PatBlt(int x, int y, int width, int height, uint32_t rop) override;
    QSize TextExtent(const QString& text) override;
    void DrawText(const QString& text, const QRect& rect, int flags) override;

private:
    struct State {
        int rop = R2_COPYPEN;
        int penStyle = PS_SOLID;
        int penWidth = 0;
        int penIndex = 0;
        int brushIndex = 15;
        int textIndex = 0;
        int bkIndex = 15;
        int bkMode = OPAQUE;
        QPoint origin{0, 0};
        QPoint position{0, 0};
    };
    QColor Colour(int index) const;
    // What is gathered of one colour.
    struct Batch {
        int index = 0;
        std::vector<QRect> fills;
        std::map<int, QPainterPath> strokes;     // by pen width (0: the thinnest)
        std::map<int, std::vector<QPointF>> dots; // by diameter
        std::vector<QPainterPath> polygons;      // paths of polygons that do not overlap
    };
    // The batch a shape of a table colour joins, covering box (device units, pen included):
    // what was gathered goes out first where a shape of a later batch may lie under it.
    Batch& BatchFor(int index, const QRect& box);
    // Cells of the grid (zeroed on first use).
    uint8_t* Cells();
    // Adds a filled rectangle of a table colour to the batch (printing only).
    void QueueFill(const QRect& rect, int index);
    // Whether the current pen is a solid one that batches (printing only).
    bool PenBatches() const;
    // The path of the current pen's colour and width for a line or arc within box.
    QPainterPath& StrokeFor(const QRect& box);
    // Adds a filled polygon (even-odd, no outline) of a table colour to the batch.
    void QueuePolygons(const QPoint* points, const int* counts, int polygons, int index);
    void ApplyRop();
    // The painter's pen and brush, set only when they change.
    void SetPainterPen(const QPen& pen);
    void SetPainterBrush(const QBrush& brush);
    void ApplyPen();
    void ApplyBrush();

    // Buffers of malloc's family.
    struct FreeBuffer {
        void operator()(uint8_t* p) const;
    };

    QPainter* m_painter;
    IndexedColourTable m_colours;
    bool m_printing;
    State m_state;
    std::vector<State> m_saved;
    std::optional<QPen> m_pen;
    std::optional<QBrush> m_brush;
    // The batches, in the order they go out. Each cell of the grid holds a bit per polygon path
    // whose polygons' boxes touch it (low four bits) and the number of the last batch with a
    // shape near it (high four); m_untracked is the last batch with a shape off the grid.
    std::vector<Batch> m_batches;
    unsigned m_untracked = 0;
    // Batches that went out while a picture before them was still being traced, in order.
    std::vector<Batch> m_deferred;
    // The grid, mapped on first use and touched only where polygons fall (zeroed by the system).
    std::unique_ptr<uint8_t[], FreeBuffer> m_cells;
    std::vector<uint32_t> m_cellsUsed;
    size_t m_queued = 0;
    // Draws the picture being traced once its path is ready (first in every Flush).
    void DrawTraced();
    // Hands a batch to the painter.
    void Emit(const Batch& batch);
    // Hands over what was gathered, then starts gathering afresh. Without wait, while a picture
    // before it is still being traced, what was gathered is kept back with it instead.
    void Release(bool wait);
    // The picture copied for tracing: rows in the buffer kept for it.
    IndexedPixels TraceCopy(const IndexedPixels& mask);

    // The copy of the picture being traced (room for a page, taken once), its path and colour;
    // the path of the last picture is kept so that the next one reuses its memory.
    std::unique_ptr<uint8_t[], FreeBuffer> m_traceCopy;
    size_t m_traceCopySize = 0;
    std::future<QPainterPath> m_traced;
    int m_tracedIndex = 0;
    QPainterPath m_trace;
};
