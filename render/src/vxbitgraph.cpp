// The layer bitgraph.

#include "render/vxbitgraph.h"

#include "render/vxlayerpainter.h"
#include "render/vxviewsurfmgr.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxstatusline.h"

#include <bit>
#include <climits>
#include <cstring>

namespace {

// The value drawn for a set pixel; Refresh treats anything but 0 as set.
constexpr int kSet = 15;
constexpr int kMaxSide = 32767;

} // namespace

CVXBitgraph::CVXBitgraph(CVXJob* job, int32_t parameter) : m_job(job), m_parameter(parameter) {}

CVXBitgraph::~CVXBitgraph() = default;

// Works once per object: a second call returns false and leaves the image alone.
bool CVXBitgraph::Create(QSize size)
{
    if (m_created || size.width() < 1 || size.height() < 1 || size.width() > kMaxSide || size.height() > kMaxSide)
        return false;
    m_width = size.width();
    m_height = size.height();
    m_image.Resize(m_width, m_height);
    m_gdi = std::make_unique<IndexedGdi>(m_image.Pixels());
    // Set before Clear, which would otherwise leave the image untouched and return 0.
    m_created = true;
    Clear();
    return true;
}

int CVXBitgraph::Clear()
{
    m_stale = true;
    if (!m_created)
        return 0;
    m_image.Fill(0);
    return 1;
}

// Makes a fresh mapping from world onto the whole image. It does not clear the image, so
// successive drawings add up until Clear is called. World queries use the mapping of the latest
// drawing.
void CVXBitgraph::NewManager(const CVXRect& world)
{
    CVXRect w = world;
    w.Normalize();
    // A side of zero length is widened by one unit, so that the mapping has an extent to scale by.
    if (w.right == w.left)
        w.right = WrapAdd(w.right, 1);
    if (w.bottom == w.top)
        w.bottom = WrapAdd(w.bottom, 1);
    m_mgr = std::make_unique<CVXMemSurfMgr>(m_gdi.get(), &w, 0, 0, m_width - 1, m_height - 1);
    m_mgr->m_clip = true;
    // A drawing changes the bits whether or not a query came in between.
    m_stale = true;
}

// Draws one layer through the manager that NewManager made, which must exist by now. False means
// the drawing was halted.
bool CVXBitgraph::RenderLayer(CVXDataLayer* layer, const CVXRect& world, unsigned filter, CVXStatusLine* status)
{
    std::unique_ptr<CVXStatusLine> own;
    if (!status) {
        own = std::make_unique<CVXStatusLine>(m_job, QStringLiteral("Creating Bitmap for %1").arg(layer->GetStrText()));
        own->InitShowProgress(own->GetText(), 1);
        status = own.get();
    }
    m_mgr->BeginDraw({0, 0});
    CVXLayerPainter painter(m_mgr.get());
    painter.m_solidHoles = true;
    painter.m_negativeInPlace = true;
    painter.m_require = filter;
    painter.m_haltRequested = m_haltRequested;
    painter.m_haltInterval = INT_MAX; // a halt is noticed once the layer is drawn
    // A negative layer darkens the board inside the rectangle before its objects, even when none
    // of them lies there.
    CVXRect board = m_job->GetStoredBoardExtents();
    if (board.IsEmpty() || board == CVXRect(0, 0, 0, 0))
        m_job->GetVisibleExtents(&board, 1);
    CVXRect cut;
    const bool onBoard = cut.IntersectRect(board, world);
    // Outside the board there is nothing to darken, so the painter gets no rectangle.
    const bool halted = painter.DrawLayer(layer, kSet, status, onBoard ? &cut : nullptr);
    return !halted;
}

bool CVXBitgraph::DrawDataLayer(CVXDataLayer* layer, CVXRect world, unsigned filter, CVXStatusLine* status)
{
    // Nothing to draw counts as success, so that false is left to mean a halt.
    if (!m_created || !layer)
        return true;
    NewManager(world);
    return RenderLayer(layer, world, filter, status);
}

// selection needs one byte per data layer slot. Layers are drawn from the highest slot down to 0,
// so lower slots are applied over higher ones; a halt leaves what was already drawn.
bool CVXBitgraph::DrawLayerList(const uint8_t* selection, CVXRect world, unsigned filter, CVXStatusLine* status)
{
    if (!m_created || !selection)
        return true;
    NewManager(world);
    for (int i = kVXDataLayerSlots - 1; i >= 0; --i) {
        CVXDataLayer* l = m_job->GetNthDataLayer(i);
        if (!l || !l->HasObjects() || selection[i] == 0)
            continue;
        if (!RenderLayer(l, world, filter, status))
            return false;
    }
    return true;
}

bool CVXBitgraph::DrawPhysicalLayers(CVXPhysicalLayer* physical, CVXRect world, bool includeDrill, unsigned filter)
{
    if (!m_created || !physical)
        return true;
    NewManager(world);
    const int n = physical->GetPhysicalLayerNum();
    auto walk = [&](int phys, bool drillToo) {
        for (int i = kVXDataLayerSlots - 1; i >= 0; --i) {
            CVXDataLayer* l = m_job->GetNthDataLayer(i);
            if (!l || !l->HasObjects() || !l->IsExplicitlyOnNthPhysicalLayer(phys))
                continue;
            const int slot = l->GetToolListNum();
            // Layers whose tool list number lies in 128 to 255 are left out unless drills are
            // wanted.
            if (!drillToo && slot >= 128 && slot <= 255)
                continue;
            if (!RenderLayer(l, world, filter, nullptr))
                return false;
        }
        return true;
    };
    if (!walk(n, includeDrill))
        return false;
    // Physical layer 0 is visited in a second pass; when n is 0 the first pass has already covered
    // it.
    if (includeDrill && n != 0)
        return walk(0, true);
    return true;
}

// Packs the byte image into one bit per pixel, bottom row first and leftmost pixel in the highest
// bit. Column 10 goes to byte 10 >> 3 = 1 with mask 0x80 >> 2 = 0x20. Repeated queries cost
// nothing until a drawing or Clear marks the bits stale.
void CVXBitgraph::Refresh()
{
    if (!m_stale || !m_created)
        return;
    m_stale = false;
    const int bpr = BytesPerRow();
    m_bits.assign(size_t(bpr) * size_t(m_height), 0);
    for (int r = 0; r < m_height; ++r) {
        const uint8_t* src = m_image.Row(m_height - 1 - r);
        uint8_t* dst = m_bits.data() + size_t(r) * size_t(bpr);
        for (int c = 0; c < m_width; ++c)
            if (src[c] != 0)
                dst[c >> 3] |= uint8_t(0x80 >> (c & 7));
    }
}

// The pointer leads into a member buffer that is rebuilt by the first query after new drawing, so
// it should be fetched again then.
const uint8_t* CVXBitgraph::Bits()
{
    Refresh();
    return m_created ? m_bits.data() : nullptr;
}

// Compare the result with 0, not with 1: a set pixel in a partly filled byte returns its mask,
// such as 0x20 for column 10, while a full byte returns 1. Without world, y counts rows from the
// bottom.
int CVXBitgraph::IsPointSet(int x, int y, bool world)
{
    int column = x, row = y;
    if (world) {
        if (!m_mgr)
            return 0;
        column = m_mgr->WorldToDeviceX(x);
        // Device rows count from the top and the packed rows from the bottom.
        row = m_height - 1 - m_mgr->WorldToDeviceY(y);
    }
    if (!m_created || column < 0 || column >= m_width || row < 0 || row >= m_height)
        return 0;
    Refresh();
    const uint8_t byte = m_bits[size_t(row) * size_t(BytesPerRow()) + size_t(column / 8)];
    if (byte == 0)
        return 0;
    if (byte == 0xFF)
        return 1;
    return byte & (0x80 >> (column % 8));
}

double CVXBitgraph::CountSetPixels()
{
    if (!m_created)
        return 0.0;
    Refresh();
    double n = 0;
    // Whole bytes can be counted because padding bits at the end of a row are zeroed by Refresh
    // and never set.
    for (uint8_t b : m_bits)
        n += std::popcount(b);
    return n;
}
