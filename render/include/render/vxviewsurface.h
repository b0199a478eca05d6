#pragma once
// One drawing surface of a surface manager: the screen ("Visible"), an off-screen 8-bit back
// buffer ("BackSurf", "NegativeSurf"), a printer page ("Printer") or the bitgraph's bitmap
// ("MemorySurf"). It keeps the colour indices and selections the primitives need without asking
// the device context, the dirty box, the saved-colour stack and the last round cap drawn.
//
// Device coordinates: x right, y down, in the window's logical pixels. The surface's device origin
// is the device point of its pixel (0, 0); DIB coordinates are device coordinates minus the origin
// (row 0 at the top). Rectangles handed to FillRect and DibFillRectDev include their right and
// bottom edges; ClearRect and the device context's own calls exclude them.

#include "render/dib.h"
#include "render/vxcolor.h"
#include "render/vxrenderhost.h"

#include "vxdb/vxgeometry.h"

#include <QString>

#include <memory>
#include <vector>

class Gdi;
class IndexedGdi;

class CVXViewSurface {
public:
    struct CVXSavedColors {
        uint8_t penIndex = 0;
        uint8_t fillIndex = 0;
    };
    // Which pen a selection used: one of the solid widths 0-4, the styled slot or the shared
    // dotted pen.
    enum class PenSlot { None, Solid, Styled, SharedDotted };

    // dc: the device context drawn on, not owned; null for the screen, whose pixels come from the
    // back buffer. A memory surface owns an 8-bit back buffer and the indexed device context on
    // it, and trusts its selection caches.
    CVXViewSurface(Gdi* dc, const QString& name, bool memory, const VXViewDrawInfo* info = nullptr);
    virtual ~CVXViewSurface();
    CVXViewSurface(const CVXViewSurface&) = delete;
    CVXViewSurface& operator=(const CVXViewSurface&) = delete;

    virtual bool DrawTextCentered(int left, int top, int right, int bottom, const QString& text);
    virtual int PopColors();
    virtual int PushColors();
    virtual void SetPixel(int x, int y, const COLORREF* colour);
    virtual void SelectFillColor();
    virtual void SelectPenColor();
    virtual void SelectPenOrBrush(int kind, int style, int width, int colourIndex);

    void FillRect(int left, int top, int right, int bottom);
    void ClearRect(int left, int top, int right, int bottom);
    void DrawOctagon(int cx, int cy, int rx, int ry, bool filled);
    CVXColor* EnsureColorTable();
    void FreeGdiCache();
    // Copies the back buffer into an 8-bit DIB of the same size; false when there is none.
    bool CopyDibTo(CDib* dest) const;

    // Direct writes of the current fill index into the back buffer, clipped: x to [0, stride)
    // (the padding bytes of a row can be written, they are never shown), rows to [0, last row].
    void DibPutPixel(int x, int y);
    void DibPutPixelDev(int x, int y) { DibPutPixel(x - m_originX, y - m_originY); }
    void DibSpan(int x, int y, int length);
    void DibSpanDev(int x, int y, int length) { DibSpan(x - m_originX, y - m_originY, length); }
    void DibFillRect(int x, int y, int width, int height);
    // A normalised device rectangle, edges included: a vertical run, a horizontal run or a block.
    void DibFillRectDev(int left, int top, int right, int bottom);

    // Sets the raster operation for the next drawing: the mixing one for a non-zero colour under
    // Mix Colors, copy otherwise; brings a styled pen back to solid.
    void PrepareSolidDraw();
    void SelectThinPen();
    // Makes the pen colour the selected one with a pen of the surface's style and this width.
    void SelectPenWidth(int width);
    void GdiLine(const CVXPoint& a, const CVXPoint& b);
    void GdiArc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
    void DrawDisc(int x, int y, int r);
    void SetROP2Cached(int rop);

    // The back buffer (null on the screen and on printers) and the device context.
    CDib* BackBuffer() { return m_backBuffer.get(); }
    const CDib* BackBuffer() const { return m_backBuffer.get(); }
    // Replaces the back buffer; the owned device context then draws into the new pixels.
    void SetBackBuffer(std::unique_ptr<CDib> dib);
    // Puts another buffer in place of the back buffer (and under the owned device context) and
    // hands back the one it replaced.
    std::unique_ptr<CDib> SwapBackBuffer(std::unique_ptr<CDib> dib)
    {
        std::swap(dib, m_backBuffer);
        SetBackBuffer(std::move(m_backBuffer));
        return dib;
    }
    Gdi* Dc() const { return m_dc; }
    void SetDc(Gdi* dc) { m_dc = dc; }
    IndexedGdi* IndexedDc() const { return m_indexedDc.get(); }
    // Forgets the device-context caches, as after a new bitmap was selected.
    void ResetSelectionCache();

    const QString& Name() const { return m_name; }
    bool IsMemory() const { return m_memory; }
    bool MixColors() const { return m_info && m_info->mixColors; }
    void SetDrawInfo(const VXViewDrawInfo* info) { m_info = info; }

    // State the primitives read and write.
    int m_width = 0;
    int m_height = 0;
    int m_originX = 0;
    int m_originY = 0;
    CVXRect m_dirtyBox{0, 0, 0, 0};
    bool m_boxFrozen = false;
    int m_lastDotX = -1;
    int m_lastDotY = -1;
    int m_lastDotRadius = -1;
    int m_lastDotColor = -1;
    int m_fillIndex = -1;
    int m_penIndex = -1;
    int m_mixingRop = 15;
    int m_penWidth = 0;
    int m_penStyle = 0;
    int m_rop = 13;
    int m_selectedFillIndex = -1;
    int m_selectedPenIndex = -1;
    int m_textBkIndex = -1;
    int m_textColorIndex = -1;
    int m_savedTop = -1;
    PenSlot m_lastPenSlot = PenSlot::None;
    int m_styledWidth = -1;
    int m_styledStyle = 0;

    // The picture this surface's buffer is one band of: its top device row and its row count
    // (0: the buffer is the whole picture). Drawing that depends on where the picture ends uses it.
    int m_frameTop = 0;
    int m_frameRows = 0;

    // Sets the device origin of the surface and of its indexed device context.
    void SetDeviceOrigin(int x, int y);

private:
    void GrowBox(const CVXRect& r);

    Gdi* m_dc = nullptr;
    QString m_name;
    bool m_memory = false;
    const VXViewDrawInfo* m_info = nullptr;
    std::unique_ptr<CDib> m_backBuffer;
    std::unique_ptr<IndexedGdi> m_indexedDc;
    std::unique_ptr<CVXColor> m_colorTable;
    std::vector<CVXSavedColors> m_savedColors;
};
