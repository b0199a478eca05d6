/*
 * Draws a view's shapes either through a Gdi context or straight into the bytes of the back
 * buffer. A memory surface owns an indexed context aimed at its back buffer; otherwise the
 * caller's context is used. Colour indices are only noted at first, and drawing methods select the
 * pen or brush when they need it, with the last selection remembered to save device calls. The Dib
 * methods bypass the context, so neither raster operation nor dirty box plays a part in them.
 */
#include "render/vxviewsurface.h"

#include "vxgdi/gdi.h"
#include "vxgdi/indexedgdi.h"

#include <algorithm>
#include <cstring>

CVXViewSurface::CVXViewSurface(Gdi* dc, const QString& name, bool memory, const VXViewDrawInfo* info)
    : m_dc(dc), m_name(name), m_memory(memory), m_info(info)
{
    // A memory surface ignores the context passed in. One that is passed and used isn't owned and
    // must outlive the surface.
    if (memory) {
        m_indexedDc = std::make_unique<IndexedGdi>();
        m_dc = m_indexedDc.get();
    }
    // Starts the cached raster operation in step with the device; otherwise SetROP2Cached could
    // skip a change that is needed.
    if (m_dc)
        m_rop = m_dc->GetROP2();
    m_savedColors.reserve(10);
}

CVXViewSurface::~CVXViewSurface() = default;

void CVXViewSurface::SetBackBuffer(std::unique_ptr<CDib> dib)
{
    m_backBuffer = std::move(dib);
    // The move has destroyed the former buffer, so the context must be pointed at the new pixels,
    // or at none, before it draws again.
    if (m_indexedDc)
        m_indexedDc->SetTarget(m_backBuffer ? m_backBuffer->Pixels() : IndexedPixels{});
}

void CVXViewSurface::SetDeviceOrigin(int x, int y)
{
    m_originX = x;
    m_originY = y;
    if (m_indexedDc)
        m_indexedDc->SetOrigin({x, y});
}

// No valid index or raster operation equals -1, so the next selection reaches the device whatever
// it held before.
void CVXViewSurface::ResetSelectionCache()
{
    m_rop = -1;
    m_selectedPenIndex = -1;
    m_selectedFillIndex = -1;
    m_lastDotColor = -1;
    m_penWidth = 0;
    m_penStyle = 0;
}

CVXColor* CVXViewSurface::EnsureColorTable()
{
    // The table is built on first use, and the index map is installed with it. SelectPenOrBrush
    // therefore comes here before it selects anything.
    if (!m_colorTable) {
        m_colorTable = std::make_unique<CVXColor>(COLORREF(0));
        // Drawing through the device context reaches the pixels by colour: repeated table
        // colours land on their first index.
        if (m_indexedDc)
            m_indexedDc->SetIndexMap(IndexedGdi::CollapsingIndexMap(m_colorTable->ToRgbTable()));
    }
    return m_colorTable.get();
}

void CVXViewSurface::FreeGdiCache()
{
    m_lastPenSlot = PenSlot::None;
    m_styledWidth = -1;
    m_styledStyle = 0;
}

void CVXViewSurface::GrowBox(const CVXRect& r)
{
    if (!m_boxFrozen)
        m_dirtyBox.Include(r);
}

void CVXViewSurface::SetROP2Cached(int rop)
{
    // Without a device nothing is recorded, so the cache can't claim a mode that was never set.
    if (rop != m_rop && m_dc) {
        m_dc->SetROP2(rop);
        m_rop = rop;
    }
}

// Kind 1 selects a pen, anything else a brush, for which style and width are ignored. A pen of
// style 0 and width 4 is solid, while width 5 takes the styled branch; style 8 is always dotted
// and one wide.
void CVXViewSurface::SelectPenOrBrush(int kind, int style, int width, int colourIndex)
{
    EnsureColorTable();
    if (!m_dc)
        return;
    if (kind == 1) {
        if (style == 0 && width < 5) {
            m_lastPenSlot = PenSlot::Solid;
            m_dc->SelectPen(PS_SOLID, width, colourIndex);
        } else if (style == 8) {
            m_lastPenSlot = PenSlot::SharedDotted;
            m_dc->SelectPen(PS_DOT, 1, colourIndex);
        } else {
            // One styled pen per colour; a new width or style replaces it.
            m_lastPenSlot = PenSlot::Styled;
            m_styledWidth = width;
            m_styledStyle = style;
            m_dc->SelectPen(style, width, colourIndex);
        }
        return;
    }
    m_lastDotColor = -1;
    m_dc->SelectBrush(colourIndex);
}

void CVXViewSurface::SelectFillColor()
{
    // Only memory surfaces rely on the remembered index; others select afresh on every call. This
    // return also leaves the raster operation as it is.
    if (m_memory && m_selectedFillIndex == m_fillIndex)
        return;
    m_selectedFillIndex = m_fillIndex;
    SelectPenOrBrush(2, 0, 0, m_fillIndex);
    // Index 0 overwrites what is below instead of mixing with it.
    if (m_fillIndex == 0)
        SetROP2Cached(R2_COPYPEN);
    else if (MixColors())
        SetROP2Cached(m_mixingRop);
}

void CVXViewSurface::SelectPenColor()
{
    if (m_memory && m_selectedPenIndex == m_penIndex)
        return;
    m_selectedPenIndex = m_penIndex;
    SelectPenOrBrush(1, m_penStyle, m_penWidth, m_penIndex);
    if (m_penIndex == 0)
        SetROP2Cached(R2_COPYPEN);
    else if (MixColors())
        SetROP2Cached(m_mixingRop);
}

// Right and bottom belong to the rectangle: 10 to 12 fills three columns.
void CVXViewSurface::FillRect(int left, int top, int right, int bottom)
{
    GrowBox({left, top, right, bottom});
    SelectFillColor();
    if (!m_dc)
        return;
    // PATCOPY takes no notice of the raster operation, so mixed colours have to go through
    // Rectangle, which obeys it.
    if (!MixColors() && !m_dc->IsPrinting()) {
        m_dc->PatBlt(left, top, SaturateToInt(int64_t(right) - left + 1), SaturateToInt(int64_t(bottom) - top + 1), PATCOPY);
        return;
    }
    // Rectangle also draws an outline with the current pen, and a wide one would spill over the
    // edges. A pen under 2 wide in the right colour can stay.
    if (!(m_penWidth < 2 && m_selectedPenIndex == m_penIndex)) {
        m_penWidth = 0;
        m_selectedPenIndex = m_penIndex;
        SelectPenOrBrush(1, m_penStyle, 0, m_penIndex);
    }
    // GDI leaves out the right and bottom edge, hence the 1 added to each.
    m_dc->Rectangle(left, top, SaturateToInt(int64_t(right) + 1), SaturateToInt(int64_t(bottom) + 1));
}

// Unlike in FillRect, right and bottom are excluded: 10 to 12 clears two columns.
void CVXViewSurface::ClearRect(int left, int top, int right, int bottom)
{
    if (m_dc && !m_dc->IsPrinting())
        m_dc->PatBlt(left, top, SaturateToInt(int64_t(right) - left), SaturateToInt(int64_t(bottom) - top), BLACKNESS);
}

void CVXViewSurface::SetPixel(int x, int y, const COLORREF* colour)
{
    int index;
    // Null means the current pen colour; a given colour is replaced by the nearest one in the
    // table.
    if (!colour) {
        SelectPenColor();
        index = m_penIndex;
    } else {
        index = EnsureColorTable()->NearestTableColor(*colour);
    }
    if (m_dc)
        m_dc->SetPixel(x, y, index & 0xFF);
    GrowBox({x, y, SaturateToInt(int64_t(x) + 1), SaturateToInt(int64_t(y) + 1)});
}

int CVXViewSurface::PushColors()
{
    // The indices are saved as single bytes, so only 0 to 255 come back unchanged.
    m_savedColors.push_back({uint8_t(m_penIndex), uint8_t(m_fillIndex)});
    m_savedTop = int(m_savedColors.size()) - 1;
    return m_savedTop;
}

// Returns the new top position, which is -1 both after the last entry and on an empty stack. Only
// the indices are restored; the device follows at the next SelectPenColor or SelectFillColor.
int CVXViewSurface::PopColors()
{
    if (m_savedColors.empty())
        return -1;
    const CVXSavedColors c = m_savedColors.back();
    m_savedColors.pop_back();
    m_penIndex = c.penIndex;
    m_fillIndex = c.fillIndex;
    m_savedTop = int(m_savedColors.size()) - 1;
    return m_savedTop;
}

bool CVXViewSurface::DrawTextCentered(int left, int top, int right, int bottom, const QString& text)
{
    if (!m_dc)
        return false;
    const QSize extent = m_dc->TextExtent(text);
    const CVXPoint c = CVXRect(left, top, right, bottom).CenterPoint();
    const auto at = [](int base, int64_t delta) { return SaturateToInt(int64_t(base) + delta); };
    // QRect includes both corners, hence the 1 taken off: a 40 by 10 text around (100, 50) gets x
    // 80 to 119 and y 45 to 54.
    const QRect rect(QPoint(at(c.x, -extent.width() / 2), at(c.y, -extent.height() / 2)),
                     QPoint(at(c.x, extent.width() / 2 - 1), at(c.y, extent.height() / 2 - 1)));
    // The call before the arrow is evaluated before its argument, so m_colorTable exists when its
    // background is read.
    const int background = EnsureColorTable()->NearestTableColor(m_colorTable->Background());
    // Pen, background and text colour must all be current to skip the device calls.
    if (!(m_selectedPenIndex == m_penIndex && m_textBkIndex == background && m_textColorIndex == m_selectedPenIndex)) {
        SelectPenColor();
        m_dc->SetBkColor(background);
        m_dc->SetTextColor(m_penIndex & 0xFF);
        m_textBkIndex = background;
        m_textColorIndex = m_penIndex;
    }
    m_dc->DrawText(text, rect, DT_CENTER | DT_NOCLIP);
    return !text.isEmpty();
}

void CVXViewSurface::DrawOctagon(int cx, int cy, int rx, int ry, bool filled)
{
    // The factor is the square root of 2 minus 1, which makes the eight sides equal for equal
    // radii. With a radius of 100 kx is 41, so a flat side is 82 long and a slanted one about 83.
    const int kx = TruncToInt(rx * 0.4142135623731);
    const int ky = TruncToInt(ry * 0.4142135623731);
    const auto p = [](int x, int64_t dx, int y, int64_t dy) {
        return QPoint(SaturateToInt(int64_t(x) + dx), SaturateToInt(int64_t(y) + dy));
    };
    // The ninth point repeats the first to close the outline for Polyline. Polygon closes itself
    // and takes only eight.
    const QPoint v[9] = {p(cx, -kx, cy, ry), p(cx, kx, cy, ry),   p(cx, rx, cy, ky),   p(cx, rx, cy, -ky),
                         p(cx, kx, cy, -ry), p(cx, -kx, cy, -ry), p(cx, -rx, cy, -ky), p(cx, -rx, cy, ky),
                         p(cx, -kx, cy, ry)};
    SelectPenColor();
    SelectFillColor();
    if (!m_dc)
        return;
    if (filled)
        m_dc->Polygon(v, 8);
    else
        m_dc->Polyline(v, 9);
}

bool CVXViewSurface::CopyDibTo(CDib* dest) const
{
    if (!m_backBuffer || !dest)
        return false;
    const QSize size = m_backBuffer->GetDimensions();
    m_backBuffer->CopyBlock(dest, 0, 0, size.width(), size.height(), 0, 0, -1);
    return true;
}

// ---- direct writes ----

void CVXViewSurface::DibPutPixel(int x, int y)
{
    // Coordinates here and in the next two methods are those of the buffer, without the device
    // origin.
    CDib* dib = m_backBuffer.get();
    if (!dib || !dib->Bits())
        return;
    if (x < 0 || x >= dib->Stride() || y < 0 || y > dib->LastRow())
        return;
    *dib->PixelAddress(x, y) = uint8_t(m_fillIndex);
}

void CVXViewSurface::DibSpan(int x, int y, int length)
{
    CDib* dib = m_backBuffer.get();
    if (!dib || !dib->Bits() || y < 0 || y > dib->LastRow())
        return;
    // In 64 bits the sums can't overflow. A start of -3 with length 10 becomes 7 bytes from column
    // 0.
    int64_t x0 = x, n = length;
    if (x0 < 0) {
        n += x0;
        x0 = 0;
    }
    // The limit is the stride, the full length of a row in memory. A start beyond it makes n
    // negative, which the next check catches.
    if (x0 + n > dib->Stride())
        n = dib->Stride() - x0;
    if (n <= 0)
        return;
    std::memset(dib->PixelAddress(int(x0), y), uint8_t(m_fillIndex), std::size_t(n));
}

void CVXViewSurface::DibFillRect(int x, int y, int width, int height)
{
    CDib* dib = m_backBuffer.get();
    if (!dib || !dib->Bits())
        return;
    // Rows are clipped before the loop so that it doesn't run over rows outside the buffer.
    // DibSpan clips the columns.
    int64_t y0 = y, h = height;
    if (y0 < 0) {
        h += y0;
        y0 = 0;
    }
    if (y0 + h > int64_t(dib->LastRow()) + 1)
        h = int64_t(dib->LastRow()) + 1 - y0;
    if (h <= 0)
        return;
    for (int64_t row = y0; row < y0 + h; ++row)
        DibSpan(x, int(row), width);
}

void CVXViewSurface::DibFillRectDev(int left, int top, int right, int bottom)
{
    // Both corners are included, so 10 to 12 is 3 wide. Across the whole int range a side can
    // exceed an int, which is why the sizes are 64-bit and capped below.
    const int64_t w = int64_t(right) - left + 1, h = int64_t(bottom) - top + 1;
    const int x = left - m_originX, y = top - m_originY;
    if (left == right) {
        if (top == bottom) {
            DibPutPixel(x, y);
            return;
        }
        DibFillRect(x, y, 1, int(std::min<int64_t>(h, INT32_MAX)));
        return;
    }
    if (top == bottom) {
        DibSpan(x, y, int(std::min<int64_t>(w, INT32_MAX)));
        return;
    }
    DibFillRect(x, y, int(std::min<int64_t>(w, INT32_MAX)), int(std::min<int64_t>(h, INT32_MAX)));
}

// ---- raster operations and thin GDI primitives ----

void CVXViewSurface::PrepareSolidDraw()
{
    // Mixing is pointless when both indices are 0, as that colour is meant to overwrite.
    const bool mixing = MixColors() && (m_penIndex != 0 || m_fillIndex != 0);
    SetROP2Cached(mixing ? m_mixingRop : R2_COPYPEN);
    if (m_penStyle != 0) {
        // If the pen is out of date on a memory surface, resetting the style is enough, because
        // SelectPenColor will select it anyway. Otherwise the index would match there and the old
        // style would stay, so the solid pen is selected now.
        if (m_memory && m_selectedPenIndex != m_penIndex) {
            m_penStyle = 0;
        } else {
            m_penStyle = 0;
            SelectPenOrBrush(1, 0, m_penWidth, m_selectedPenIndex);
        }
    }
}

void CVXViewSurface::SelectThinPen()
{
    if (m_penWidth < 2 && m_selectedPenIndex == m_penIndex)
        return;
    m_selectedPenIndex = m_penIndex;
    m_penWidth = 0;
    SelectPenOrBrush(1, m_penStyle, 0, m_penIndex);
}

// The pen is always selected here, because SelectPenColor compares only the index and would miss a
// new width.
void CVXViewSurface::SelectPenWidth(int width)
{
    m_selectedPenIndex = m_penIndex;
    m_penWidth = width;
    SelectPenOrBrush(1, m_penStyle, width, m_penIndex);
}

void CVXViewSurface::GdiLine(const CVXPoint& a, const CVXPoint& b)
{
    if (!m_boxFrozen) {
        // A line reaches half its width beyond its end points: a width of 5 grows the box by 2 on
        // each side.
        const int h = m_penWidth / 2;
        CVXRect box(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        box.InflateRect(h, h);
        m_dirtyBox.Include(box);
    }
    SelectPenColor();
    if (!m_dc)
        return;
    // A line that starts where the last one ended needs no move, which saves a call per segment of
    // a chain.
    if (m_dc->CurrentPosition() != QPoint(a.x, a.y))
        m_dc->MoveTo(a.x, a.y);
    SelectPenColor();
    m_dc->LineTo(b.x, b.y);
}

void CVXViewSurface::GdiArc(int left, int top, int right, int bottom, int xs, int ys, int xe, int ye)
{
    if (!m_boxFrozen) {
        const int h = m_penWidth / 2;
        CVXRect box(left, top, right, bottom);
        // The corners may come in any order, but the dirty box needs them sorted. Arc still gets
        // them as passed.
        box.Normalize();
        box.InflateRect(h, h);
        m_dirtyBox.Include(box);
    }
    SelectPenColor();
    if (m_dc)
        m_dc->Arc(left, top, right, bottom, xs, ys, xe, ye);
}

void CVXViewSurface::DrawDisc(int x, int y, int r)
{
    SelectPenColor();
    SelectFillColor();
    if (!m_dc)
        return;
    // Radius 1 is drawn as a 3 by 3 block centred on the point: x 10 covers 9 to 11. PATCOPY uses
    // the brush, so the fill colour must be selected first.
    if (r == 1)
        m_dc->PatBlt(SaturateToInt(x - 1LL), SaturateToInt(y - 1LL), 3, 3, PATCOPY);
    else
        m_dc->Ellipse(SaturateToInt(int64_t(x) - r), SaturateToInt(int64_t(y) - r), SaturateToInt(int64_t(x) + r),
                      SaturateToInt(int64_t(y) + r));
}
