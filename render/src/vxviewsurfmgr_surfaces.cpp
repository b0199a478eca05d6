// Construction of the managers' surfaces, the 8-bit back buffers, screen updates and the
// negative-layer merge.

#include "render/vxviewsurfmgr.h"

#include "render/vxviewcache.h"

#include "vxgdi/gdi.h"
#include "vxgdi/indexedgdi.h"
#include "vxgdi/screensink.h"

#include <algorithm>
#include <cstring>

namespace {
// Drawing goes into an 8-bit back buffer, and finished areas are copied from there to the window;
// a direct manager has one surface on the Gdi it is given and skips the buffering steps. Begin and
// End of an update work as a counted pair, and only the End that brings the count to zero copies
// the dirty box to the screen. A negative layer is drawn into a second buffer of the same size,
// then merged into the back buffer when it ends. m_current names the surface being drawn on and
// moves between the two, while m_backImage says whether the back buffer holds a whole picture that
// can be shown again without redrawing.
constexpr int kMaxBufferSide = 32767;
}

CVXViewSurfMgr::CVXViewSurfMgr(IVXSurfaceWindow* window, IVXExtentsSource* document, bool direct, Gdi* dc,
                               const VXViewDrawInfo* info)
    : m_window(window), m_direct(direct)
{
    if (info)
        m_info = *info;
    CVXRect client(0, 0, 0, 0);
    if (window) {
        const QRect c = window->ClientRect();
        client = CVXRect(0, 0, c.width(), c.height());
    }
    SetDeviceRect(client);
    UpdateMapping(document, 0);
    if (!direct) {
        m_primaryOwned = std::make_unique<CVXViewSurface>(nullptr, QStringLiteral("Visible"), false, &m_info);
        m_primary = m_primaryOwned.get();
        m_primary->m_width = int(client.Width());
        m_primary->m_height = int(client.Height());
        m_backOwned = std::make_unique<CVXViewSurface>(nullptr, QStringLiteral("BackSurf"), true, &m_info);
        m_back = m_backOwned.get();
        CreateBackBuffer(client, false);
        m_negative = std::make_unique<CVXViewSurface>(nullptr, QStringLiteral("NegativeSurf"), true, &m_info);
        CreateBackBuffer(client, true);
        SyncSurfaceOrigins();
    } else {
        m_backOwned = std::make_unique<CVXViewSurface>(dc, QStringLiteral("Printer"), false, &m_info);
        // Back and primary are one surface here, which is how FlushBackBuffer knows there is
        // nothing to copy. No negative surface is made, so the negative-layer methods find a null
        // pointer and return early.
        m_back = m_primary = m_backOwned.get();
    }
    m_current = m_back;
}

CVXViewSurfMgr::CVXViewSurfMgr(Gdi* dc, const CVXRect* world, int left, int top, int right, int bottom, bool memory)
    : m_direct(true), m_memoryMgr(memory)
{
    SetVisibleWorldRect(world->left, world->top, world->right, world->bottom);
    SetDeviceRect({left, top, right, bottom});
    m_backOwned = std::make_unique<CVXViewSurface>(dc, QStringLiteral("MemorySurf"), false, &m_info);
    m_back = m_primary = m_current = m_backOwned.get();
    m_back->m_width = right - left;
    m_back->m_height = bottom - top;
    // The differences are taken in 64 bits because two 32-bit coordinates far apart would overflow
    // an int. An empty world or device rectangle skips the fit.
    if (int64_t(world->right) - world->left > 0 && int64_t(world->bottom) - world->top > 0 && right > left && bottom > top)
        FitVisibleRectToDevice();
    // The ratio uses the caller's rectangle, not the fitted one, and the division truncates: a
    // world 100000 wide on 500 pixels gives 200, one 999 wide gives 1.
    const int64_t worldWidth = int64_t(world->right) - world->left;
    if (worldWidth != 0 && right != left)
        m_worldUnitsPerPixel = SaturateToInt(worldWidth / (int64_t(right) - left));
}

CVXViewSurfMgr::~CVXViewSurfMgr() = default;

// Replaces the buffer of one surface. The new bitmap is complete before the surface receives it,
// and the recorded width and height change only on success.
bool CVXViewSurfMgr::CreateBackBuffer(const CVXRect& device, bool negative)
{
    CVXViewSurface* target = negative ? m_negative.get() : m_back;
    if (!target || !target->IsMemory())
        return false;
    const int64_t w = device.Width(), h = device.Height();
    if (w < 0 || h < 0 || w > kMaxBufferSide || h > kMaxBufferSide) {
        // The old buffer stays.
        Warn(RenderString(IDS_NO_BITMAP_RESOURCES), 3);
        return false;
    }
    auto dib = std::make_unique<CDib>(int(w), int(h), 8);
    const CVXColor colours(COLORREF(0));
    for (int i = 255; i >= 0; --i)
        colours.GetRGBQuad(&dib->ColorTable()[std::size_t(i)], i);
    dib->CreateSection();
    target->SetBackBuffer(std::move(dib));
    target->ResetSelectionCache();
    target->m_width = int(w);
    target->m_height = int(h);
    // The screen shows the back buffer through the same table.
    ScreenSink* sink = m_window ? m_window->Screen() : nullptr;
    // Only the back buffer is shown; negative data reaches the screen after it has been merged, so
    // its buffer leaves the screen's size and colours alone.
    if (!negative && sink) {
        sink->SetColourTable(colours.ToRgbTable());
        sink->Resize(QSize(int(w), int(h)));
    }
    return true;
}

void CVXViewSurfMgr::ResizeBackBuffers()
{
    if (!m_back)
        return;
    const CVXRect d = DeviceRect();
    // An unchanged size keeps the buffers and their pixels. After a refused size the old width and
    // height remain recorded, so the next call tries again.
    if (m_back->m_width == d.Width() && m_back->m_height == d.Height())
        return;
    if (!m_direct)
        CreateBackBuffer(d, false);
    // The negative buffer must follow the back buffer's size, since the merge does nothing when
    // their dimensions differ.
    CreateBackBuffer(d, true);
    if (m_primaryOwned) {
        m_primary->m_width = int(d.Width());
        m_primary->m_height = int(d.Height());
    }
    SyncSurfaceOrigins();
}

int CVXViewSurfMgr::BeginDraw(QPoint logicalOrigin)
{
    if (!m_direct) {
        // Both buffers get the same origin, so that one logical rectangle addresses the same
        // pixels in each during the merge.
        for (CVXViewSurface* s : {m_back, m_negative.get()})
            if (s && s->IndexedDc())
                s->IndexedDc()->SetOrigin(logicalOrigin);
    }
    ResetDrawState();
    return 0;
}

void CVXViewSurfMgr::ResetDrawState()
{
    m_lastDevX = m_lastDevY = m_lastWorldX = m_lastWorldY = kVXIntMax;
    m_halfWorldX = m_halfDevX = m_halfWorldY = m_halfDevY = 0;
    m_flashCacheR = -1;
    m_penCacheWorld = -1;
}

void CVXViewSurfMgr::BeginBackBufferUpdate(const CVXRect* world)
{
    // EndBackBufferUpdate makes the same test, so updates inside a negative layer leave the hold
    // count alone. A pair must therefore lie wholly inside or wholly outside the layer.
    if (m_negativeLayer) {
        m_current->m_boxFrozen = true;
        return;
    }
    m_current = m_back;
    if (m_direct) {
        m_updating = false;
        m_back->m_boxFrozen = false;
        return;
    }
    m_updating = true;
    // A nested update keeps the outer dirty box and unfreezes it, because its own rectangle is not
    // added here.
    if (m_holdCount > 0) {
        m_back->m_boxFrozen = false;
        ++m_holdCount;
        return;
    }
    // World y runs up and device rows run down, so the world bottom, the larger y, gives the upper
    // row.
    CVXRect box(WorldToDeviceX(world->left), WorldToDeviceY(world->bottom), WorldToDeviceX(world->right),
                WorldToDeviceY(world->top));
    box.Normalize();
    m_back->m_dirtyBox = box;
    m_back->m_boxFrozen = true;
    m_holdCount = 1;
}

void CVXViewSurfMgr::EndBackBufferUpdate()
{
    if (m_direct || m_negativeLayer)
        return;
    // Two nested updates take the count through 1, 2, 1, 0, and the screen is touched once, at the
    // last step.
    --m_holdCount;
    if (m_holdCount == 0) {
        BlitToScreen(m_back->m_dirtyBox);
        m_updating = false;
    }
}

void CVXViewSurfMgr::FlushBackBuffer(bool complete)
{
    if (m_primary != m_back)
        BlitToScreen(m_back->m_dirtyBox);
    if (complete)
        m_backImage = true;
}

// False tells the caller that no complete picture is held and that it has to draw. A null
// rectangle means the whole device area.
bool CVXViewSurfMgr::BlitCachedImage(const CVXRect* device)
{
    if (m_backImage)
        BlitToScreen(device ? *device : DeviceRect());
    return m_backImage;
}

void CVXViewSurfMgr::EraseWorldRect(const CVXRect* world)
{
    if (m_direct)
        return;
    CDib* dib = m_back->BackBuffer();
    if (!world) {
        if (dib && dib->Bits())
            std::memset(dib->Bits(), 0, dib->ImageSize());
        return;
    }
    const CVXRect visible(m_visLeft, m_visBottom, m_visRight, m_visTop);
    CVXRect in;
    if (!in.IntersectRect(visible, *world))
        return;
    CVXRect d(WorldToDeviceX(in.left), WorldToDeviceY(in.bottom), WorldToDeviceX(in.right), WorldToDeviceY(in.top));
    d.Normalize();
    if (!m_info.mixColors && m_intReduction) {
        m_current->m_penIndex = 0;
        m_current->m_fillIndex = 0;
        // If the back surface is also the current one, its fill index was just set to 0 and stays
        // so. Otherwise, as during a negative layer, its own index is put back after the fill.
        const int keptFill = m_back->m_fillIndex;
        m_back->m_fillIndex = 0;
        m_back->DibFillRectDev(d.left, d.top, d.right, d.bottom);
        if (m_back != m_current)
            m_back->m_fillIndex = keptFill;
        return;
    }
    m_back->ClearRect(d.left, d.top, d.right, d.bottom);
}

bool CVXViewSurfMgr::ScrollBackBuffers(const QPoint& distance)
{
    if (m_direct || !m_back->IndexedDc() || !m_back->BackBuffer())
        return false;
    const QPoint origin = m_window ? m_window->ScrollPosition() : QPoint();
    for (CVXViewSurface* s : {m_back, m_negative.get()})
        if (s && s->IndexedDc())
            s->IndexedDc()->SetOrigin(origin);
    // The content moves against the scroll: a distance of 10 in x shifts the pixels 10 to the left
    // and uncovers a strip at the right edge. The negative buffer is not shifted, as
    // BeginNegativeLayer clears it anyway.
    const QRect uncovered = m_back->IndexedDc()->ScrollDC(-distance.x(), -distance.y());
    // QRect::right() is the last pixel inside, so the far edges are computed from the size: left
    // 90 and width 10 give 100, where right() would give 99.
    if (!uncovered.isEmpty())
        m_back->ClearRect(uncovered.left(), uncovered.top(), uncovered.left() + uncovered.width(),
                          uncovered.top() + uncovered.height());
    // The uncovered strip is blank until it is drawn, so the buffer no longer counts as a whole
    // picture.
    m_backImage = false;
    return true;
}

void CVXViewSurfMgr::BeginNegativeLayer()
{
    if (!m_negative)
        return;
    m_current = m_negative.get();
    CDib* dib = m_negative->BackBuffer();
    // Pixels left from an earlier negative layer would be merged a second time, so the buffer
    // starts at index 0 throughout.
    if (dib && dib->Bits())
        std::memset(dib->Bits(), 0, dib->ImageSize());
    else
        m_negative->ClearRect(m_devLeft, m_devTop, m_devRight, m_devBottom);
    m_negativeLayer = true;
}

void CVXViewSurfMgr::EndNegativeLayer(int unused, bool world, const CVXRect* worldRect, const CVXRect* deviceRect)
{
    MergeNegativeSurface(nullptr, unused, world, worldRect, deviceRect);
    m_back->ResetSelectionCache();
    ResetDrawState();
    m_current = m_back;
    m_negativeLayer = false;
    // Inside a held update the copy to the screen is left to the closing EndBackBufferUpdate.
    if (!m_direct && m_holdCount == 0 && m_negative) {
        if (m_negative->m_boxFrozen && deviceRect)
            BlitToScreen(*deviceRect);
        else
            BlitToScreen(m_negative->m_dirtyBox);
    }
}

// Negative data overwrites what is under it wherever it is not the background (index 0); under
// Mix Colors it is ORed in.
void CVXViewSurfMgr::MergeNegativeSurface(IndexedGdi* target, int, bool world, const CVXRect* worldRect,
                                          const CVXRect* deviceRect)
{
    if (!m_negative || !m_negative->BackBuffer() || !m_back->BackBuffer())
        return;
    // The world rectangle wins when world is set, then the device rectangle, then the whole device
    // area. The whole-buffer path below does not use the result.
    CVXRect r = deviceRect ? *deviceRect : DeviceRect();
    if (world && worldRect) {
        r = CVXRect(WorldToDeviceX(worldRect->left), WorldToDeviceY(worldRect->bottom), WorldToDeviceX(worldRect->right),
                    WorldToDeviceY(worldRect->top));
        r.Normalize();
    }
    CDib* neg = m_negative->BackBuffer();
    CDib* back = m_back->BackBuffer();
    // Equal dimensions are required because the loops below pair the pixels of both buffers by
    // byte offset alone.
    if (!neg->Bits() || !back->Bits() || neg->GetDimensions() != back->GetDimensions())
        return;
    if (!target && !m_info.mixColors) {
        // Whole buffers, four bytes at a time: zero words are skipped, equal non-zero words copied.
        const std::size_t n = std::min<std::size_t>(neg->ImageSize(), back->ImageSize());
        const uint8_t* s = neg->Bits();
        uint8_t* d = back->Bits();
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            uint32_t w;
            std::memcpy(&w, s + i, 4);
            if (w == 0)
                continue;
            // Multiplying the low byte by 0x01010101 repeats it four times, so 0x05050505 passes
            // and is copied whole. 0x05000005 fails and goes byte by byte, which keeps the back
            // buffer's pixels under its zeros.
            if (w == (w & 0xFFu) * 0x01010101u) {
                std::memcpy(d + i, &w, 4);
                continue;
            }
            for (std::size_t k = 0; k < 4; ++k)
                if (s[i + k])
                    d[i + k] = s[i + k];
        }
        // The last bytes when the size is no multiple of four: with 10 bytes, the words cover 0 to
        // 7 and this loop takes 8 and 9.
        for (; i < n; ++i)
            if (s[i])
                d[i] = s[i];
        return;
    }
    const int w = int(r.Width()), h = int(r.Height());
    if (w <= 0 || h <= 0)
        return;
    IndexedGdi* negDc = m_negative->IndexedDc();
    if (!target) {
        // SRCPAINT ORs the indices, so 4 over 1 gives 5 and a zero leaves the back buffer's pixel
        // as it was.
        m_back->IndexedDc()->BitBlt(r.left, r.top, w, h, *negDc, r.left, r.top, SRCPAINT);
        return;
    }
    // Work on a copy of the back buffer's area, then hand the result to the target.
    IndexedImage work(back->GetDimensions().width(), back->GetDimensions().height());
    IndexedGdi workDc(work.Pixels());
    // The copy shares the back buffer's origin, so the same logical rectangle serves every blit
    // here.
    workDc.SetOrigin(m_back->IndexedDc()->Origin());
    workDc.BitBlt(r.left, r.top, w, h, *m_back->IndexedDc(), r.left, r.top, SRCCOPY);
    if (!m_info.mixColors) {
        const QPoint o = workDc.Origin();
        // The rectangle is logical while pixels count from zero, so the origin is subtracted and
        // the range cut to the image: left 120, origin 100 and width 50 give columns 20 to 69, or
        // 20 to 59 in an image 60 wide.
        for (int y = std::max(0, r.top - o.y()); y < std::min(work.Height(), r.top - o.y() + h); ++y)
            for (int x = std::max(0, r.left - o.x()); x < std::min(work.Width(), r.left - o.x() + w); ++x) {
                const uint8_t v = *neg->PixelAddress(x, y);
                if (v)
                    work.SetPixelAt(x, y, v);
            }
    } else {
        workDc.BitBlt(r.left, r.top, w, h, *negDc, r.left, r.top, SRCPAINT);
    }
    target->BitBlt(r.left, r.top, w, h, workDc, r.left, r.top, SRCCOPY);
}

bool CVXViewSurfMgr::CopyBackBufferTo(CDib* destination, QSize expected) const
{
    const CDib* back = m_back ? m_back->BackBuffer() : nullptr;
    if (!back || back->GetDimensions() != expected)
        return false;
    return m_back->CopyDibTo(destination);
}

void CVXViewSurfMgr::LoadFromCache(CVXViewCache* cache)
{
    QSize size;
    GetBackBufferSize(&size);
    // The cache is given the buffer's size along with the surface. If it cannot draw, the buffer
    // is cleared, so that no stale picture remains, and the caller has to redraw.
    if (cache && cache->DrawTo(m_back, size)) {
        m_backImage = true;
        return;
    }
    m_backImage = false;
    EraseWorldRect(nullptr);
}

void CVXViewSurfMgr::GetBackBufferSize(QSize* size) const
{
    const CDib* back = m_back ? m_back->BackBuffer() : nullptr;
    *size = back ? back->GetDimensions() : QSize(0, 0);
}
