#pragma once
// A software device context on 8-bit indexed pixels. Raster operations act on the colour indices
// themselves: copy writes the index, merge ORs it in, XOR toggles its bits.
//
// Coordinates: logical pixels, pixel = logical - origin; rows top-down. Output is clipped to the
// image width (never the padding bytes) and height and to the optional clip rectangle. Pixel rules
// are those listed in gdi.h. Our own choices where the platform is not documented:
// - cosmetic lines step like Bresenham, taking the diagonal step when the error term is 0;
// - an ellipse covers the pixels whose centres lie inside the ellipse inscribed in its box; its
//   pen outline is the covered pixels that have an uncovered 4-neighbour;
// - pens wider than 1 have round caps and joins; their shape is painted by QPainter without
//   antialiasing into a coverage mask and then stamped with the pen index;
// - styled cosmetic pens: PS_DOT 3 on 3 off, PS_DASH 18 on 6 off, others solid.
// Where this differs from the platform: its lines decide exact ties by the diamond-exit rule, not
// by the error term, so a few slanted lines differ by a pixel; its ellipse and arc outlines and its
// wide pens follow curves of its own; its pen width 1 is cosmetic like 0.

#include "vxgdi/gdi.h"
#include "vxgdi/indexedimage.h"

#include <array>
#include <vector>

class QImage;
class QPainterPath;

class IndexedGdi final : public Gdi {
public:
    IndexedGdi() = default;
    explicit IndexedGdi(const IndexedPixels& target) : m_target(target) {}

    void SetTarget(const IndexedPixels& target) { m_target = target; }
    const IndexedPixels& Target() const { return m_target; }

    // Colours the platform reached through RGB collapse onto the first table index with the same
    // RGB; the map says which index each drawing index really writes. Identity by default.
    void SetIndexMap(const std::array<uint8_t, 256>& map) { m_indexMap = map; }
    const std::array<uint8_t, 256>& IndexMap() const { return m_indexMap; }
    // The map for a colour table: each index goes to the first index of the same RGB.
    static std::array<uint8_t, 256> CollapsingIndexMap(const IndexedColourTable& table);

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
    void SetOrigin(QPoint origin) override { m_state.origin = origin; }
    QPoint Origin() const override { return m_state.origin; }
    void SetClipRect(const QRect& rect) override;
    void ClearClip() override;
    void SaveDC() override { m_saved.push_back(m_state); }
    void RestoreDC() override;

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

    // Copies a block of another indexed image (in its own logical coordinates) with SRCCOPY,
    // SRCAND, SRCPAINT, SRCINVERT, BLACKNESS, WHITENESS or DSTINVERT.
    bool BitBlt(int x, int y, int width, int height, const IndexedGdi& source, int sx, int sy,
                uint32_t rop);
    // Moves the whole image's contents by (dx, dy); returns the uncovered area in logical
    // coordinates (empty when nothing was uncovered). The uncovered pixels keep their old values.
    QRect ScrollDC(int dx, int dy);

    // The fixed font of texts: bold sans at 13 pixels, like the small system font the engine
    // was written against, without antialiasing.
    static void SetTextFontPixelSize(int pixels);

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
        bool clipped = false;
        QRect clip; // pixel coordinates
    };

    // Pixel-space bounds that output may touch: [x0, x1) x [y0, y1).
    struct Bounds {
        int x0, y0, x1, y1;
    };
    Bounds DrawBounds() const;
    uint8_t Map(int index) const { return m_indexMap[uint8_t(index)]; }
    bool HasPen() const { return m_state.penStyle != PS_NULL; }
    bool WidePen() const { return HasPen() && m_state.penWidth > 1; }

    // Span [x0, x1) of pixel row y (pixel coordinates), clipped here.
    void Span(int y, int x0, int x1, uint8_t colour, int rop);
    void Pixel(int x, int y, uint8_t colour, int rop);
    void CosmeticLine(int x0, int y0, int x1, int y1);
    void FillPolygons(const QPoint* points, const int* counts, int polygons, uint8_t colour);
    void EllipseCoverage(int left, int top, int right, int bottom, int rowFrom, int rowTo,
                         std::vector<int>& spanLeft, std::vector<int>& spanRight) const;
    // Paints a path (logical coordinates) into a coverage mask and stamps the covered pixels.
    void StampPath(const QPainterPath& path, bool stroke, uint8_t colour, int rop);
    void StampMask(const QImage& mask, int px, int py, uint8_t colour, int rop);

    IndexedPixels m_target;
    State m_state;
    std::vector<State> m_saved;
    std::array<uint8_t, 256> m_indexMap = IdentityMap();
    int m_styleCounter = 0;

    static std::array<uint8_t, 256> IdentityMap();
};

// Applies one raster operation to a run of bytes; the operation is chosen once per run.
void RopSpan(uint8_t* p, int count, uint8_t colour, int rop);
