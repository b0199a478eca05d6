#pragma once
// The drawing interface the rendering engine calls: a device context whose colours are indices
// into a 256-entry colour table.
//
// Coordinates are logical pixels, x to the right and y downwards; SetOrigin names the logical
// point that lands on pixel (0, 0) of the target. Pixel rules follow the platform whose drawing
// the engine was written for:
// - a line leaves out its last pixel;
// - Rectangle, Ellipse, Arc boxes and PatBlt/BitBlt extents exclude their right and bottom edges;
// - with a null pen, Rectangle and Ellipse come out one pixel narrower and lower;
// - polygons fill in alternate (even-odd) mode, pixel centres inside the outline;
// - text is drawn with copy whatever the raster operation, on an opaque background unless the
//   background mode is transparent.

#include "vxgdi/indexedimage.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

// Raster operations applied by pens and brushes (binary: pen P, destination D).
inline constexpr int R2_BLACK = 1;       // 0
inline constexpr int R2_NOTMERGEPEN = 2; // ~(P | D)
inline constexpr int R2_MASKNOTPEN = 3;  // ~P & D
inline constexpr int R2_NOTCOPYPEN = 4;  // ~P
inline constexpr int R2_MASKPENNOT = 5;  // P & ~D
inline constexpr int R2_NOT = 6;         // ~D
inline constexpr int R2_XORPEN = 7;      // P ^ D
inline constexpr int R2_NOTMASKPEN = 8;  // ~(P & D)
inline constexpr int R2_MASKPEN = 9;     // P & D
inline constexpr int R2_NOTXORPEN = 10;  // ~(P ^ D)
inline constexpr int R2_NOP = 11;        // D
inline constexpr int R2_MERGENOTPEN = 12; // ~P | D
inline constexpr int R2_COPYPEN = 13;    // P
inline constexpr int R2_MERGEPENNOT = 14; // P | ~D
inline constexpr int R2_MERGEPEN = 15;   // P | D
inline constexpr int R2_WHITE = 16;      // all ones

// Block transfers (ternary codes: pattern, source, destination).
inline constexpr uint32_t BLACKNESS = 0x00000042;
inline constexpr uint32_t WHITENESS = 0x00FF0062;
inline constexpr uint32_t DSTINVERT = 0x00550009;
inline constexpr uint32_t PATCOPY = 0x00F00021;
inline constexpr uint32_t PATINVERT = 0x005A0049;
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCPAINT = 0x00EE0086;
inline constexpr uint32_t SRCAND = 0x008800C6;
inline constexpr uint32_t SRCINVERT = 0x00660046;

// Pen styles.
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;

// Text flags and background modes.
inline constexpr int DT_CENTER = 0x0001;
inline constexpr int DT_NOCLIP = 0x0100;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Applies a binary raster operation to one destination byte.
constexpr uint8_t ApplyRop2(int rop, uint8_t pen, uint8_t dest)
{
    const unsigned table = unsigned(rop - 1) & 15u;
    unsigned r = 0;
    if (table & 1u)
        r |= ~unsigned(pen) & ~unsigned(dest);
    if (table & 2u)
        r |= ~unsigned(pen) & dest;
    if (table & 4u)
        r |= pen & ~unsigned(dest);
    if (table & 8u)
        r |= unsigned(pen) & dest;
    return uint8_t(r);
}

class Gdi {
public:
    virtual ~Gdi() = default;

    // State. Colours are table indices; a brush of -1 is hollow.
    virtual int SetROP2(int rop) = 0;
    virtual int GetROP2() const = 0;
    virtual void SelectPen(int style, int width, int index) = 0;
    virtual void SelectBrush(int index) = 0;
    virtual int PenIndex() const = 0;
    virtual int PenWidth() const = 0;
    virtual int PenStyle() const = 0;
    virtual int BrushIndex() const = 0;
    virtual void SetTextColor(int index) = 0;
    virtual void SetBkColor(int index) = 0;
    virtual void SetBkMode(int mode) = 0;
    virtual void SetOrigin(QPoint origin) = 0;
    virtual QPoint Origin() const = 0;
    // Drawing outside the rectangle (logical coordinates, right and bottom excluded) is dropped.
    virtual void SetClipRect(const QRect& rect) = 0;
    virtual void ClearClip() = 0;
    virtual void SaveDC() = 0;
    virtual void RestoreDC() = 0;
    // A printer or a recorded page: no raster operations, nothing can be read back.
    virtual bool IsPrinting() const { return false; }
    // Paints every non-zero pixel of an 8-bit picture in the colour index, the picture's pixel
    // (0, 0) at the logical point origin. False leaves it to the caller (runs of pixels).
    virtual bool StampMask(const IndexedPixels& mask, QPoint origin, int index)
    {
        (void)mask, (void)origin, (void)index;
        return false;
    }

    // Drawing.
    virtual void MoveTo(int x, int y) = 0;
    virtual QPoint CurrentPosition() const = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Polyline(const QPoint* points, int count) = 0;
    virtual void Polygon(const QPoint* points, int count) = 0;
    virtual void PolyPolygon(const QPoint* points, const int* counts, int polygons) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    // Counter-clockwise on the screen from the radial through (xs, ys) to the radial through
    // (xe, ye); equal radials give the whole ellipse.
    virtual void Arc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) = 0;
    virtual void SetPixel(int x, int y, int index) = 0;
    virtual void PatBlt(int x, int y, int width, int height, uint32_t rop) = 0;
    virtual QSize TextExtent(const QString& text) = 0;
    // Single line; DT_CENTER centres it horizontally in the rectangle, the top of the text at
    // the rectangle's top.
    virtual void DrawText(const QString& text, const QRect& rect, int flags) = 0;
};
