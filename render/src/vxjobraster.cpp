// Whole-job rasters for the command-line renderer and the benchmarks.

#include "render/vxjobraster.h"

#include "render/vxbands.h"
#include "render/vxlayerpainter.h"
#include "render/dib.h"
#include "render/vxviewsurfmgr.h"

#include "vxgdi/indexedgdi.h"
#include "vxgdi/indexedimage.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

int LayerIndex(int code)
{
    if (code >= 0x100 && code <= 0x1FF)
        return code - 0x100;
    if (code >= 0x200 && code <= 0x2FF)
        return 0;
    return code & 0xFF;
}

} // namespace

bool VXFitJobToImage(CVXJob& job, int width, int height, VXJobRasterMapping* m)
{
    CVXRect ext;
    if (!job.GetVisibleExtents(&ext, 1)) {
        *m = {};
        return false;
    }
    const double bw = std::max(1.0, double(ext.right) - ext.left);
    const double bh = std::max(1.0, double(ext.bottom) - ext.top);
    const double scale = bh / bw <= double(height) / width ? std::max(1.0, width - 10.0) / bw
                                                            : std::max(1.0, height - 10.0) / bh;
    m->pixelsPerUnit = scale;
    m->left = (double(ext.left) + ext.right) / 2 - width / 2.0 / scale;
    m->bottom = (double(ext.top) + ext.bottom) / 2 - height / 2.0 / scale;
    return true;
}

namespace {

// The layers of a job in drawing order with their colour indices, and the board.
struct RasterLayers {
    std::vector<std::pair<CVXDataLayer*, int>> layers;
    CVXRect board;
    bool haveBoard = false;
};

RasterLayers CollectLayers(CVXJob& job)
{
    RasterLayers out;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = kVXDataLayerSlots - 1; i >= 0; --i) {
            CVXDataLayer* l = job.GetNthDataLayer(i);
            if (!l || !l->HasObjects() || l->GetViewState() == kVXViewHidden || l->IsHoleOrRoutLayer() != (pass == 1))
                continue;
            // A layer without a colour of its own is drawn in the marked colour rather than unseen.
            int colour = LayerIndex(l->GetLineColor());
            if (colour == 0)
                colour = LayerIndex(l->GetPointColor());
            if (colour == 0)
                colour = 15;
            // Brought up to date here, so that the walks of the bands only read the extents.
            l->UpdateExtents(2);
            VXLoadPendingCustomTools(l);
            out.layers.emplace_back(l, colour);
        }
    out.haveBoard = job.GetVisibleExtents(&out.board, 1);
    return out;
}

// The manager of one picture (or one band of it) at the exact mapping.
void PrepareManager(CVXMemSurfMgr& mgr, int w, int h, const VXJobRasterMapping& mapping)
{
    mgr.SetExactMapping(mapping.left, mapping.bottom, mapping.pixelsPerUnit, w, h);
    mgr.m_clip = true;
}

// Returns true when halted.
bool DrawLayers(const RasterLayers& rl, CVXLayerPainter& painter)
{
    painter.m_solidHoles = true;
    for (const auto& [layer, colour] : rl.layers)
        if (painter.DrawLayer(layer, colour, nullptr, rl.haveBoard ? &rl.board : nullptr))
            return true;
    return false;
}

// The first row of each band (and the height at the end), so that the bands hold about the same
// number of objects: dense parts of a board get thin bands, empty margins thick ones.
std::vector<int> BandRows(const RasterLayers& rl, int h, const VXJobRasterMapping& m, int n)
{
    VXBandWeights weights(h);
    // World y up, rows down.
    const auto rowOf = [&](double y) { return double(h) - (y - m.bottom) * m.pixelsPerUnit; };
    for (const auto& [layer, colour] : rl.layers)
        weights.AddLayer(layer, rowOf);
    return weights.Rows(n);
}

} // namespace

namespace {

// Draws into target (zeroed, the stride of an 8-bit DIB; bands draw straight into it) or, when it
// is null, into a raster of its own handed to use. rowsDrawn is told of each band's rows of the
// target as soon as they are final (on the band's thread), or of all rows once use has run.
bool DrawRaster(CVXJob& job, int w, int h, const VXJobRasterMapping& mapping, const IndexedPixels* target,
                const std::function<void(const IndexedPixels&)>& use, const std::function<bool()>& halt,
                int64_t* objects, int bands, const std::function<void(int, int)>& rowsDrawn = {})
{
    if (w <= 0 || h <= 0)
        return true;
    const RasterLayers layers = CollectLayers(job);
    const CVXRect world(0, 0, 1, 1);
    const int n = VXBandCount(h, bands);
    if (n == 1) {
        CVXMemSurfMgr mgr(nullptr, &world, 0, 0, w - 1, h - 1);
        mgr.UseOwnRaster(w, h);
        PrepareManager(mgr, w, h, mapping);
        CVXLayerPainter painter(&mgr);
        painter.m_haltRequested = halt;
        const bool halted = DrawLayers(layers, painter);
        if (objects)
            *objects = painter.ObjectsDrawn();
        if (!halted && use)
            use(mgr.BackSurface()->BackBuffer()->Pixels());
        if (!halted && rowsDrawn)
            rowsDrawn(0, h);
        return !halted;
    }

    // Horizontal bands of one picture, each drawn by a thread of its own into its rows. The
    // caller's halt check runs on the calling thread only; the bands see its answer through a flag.
    CDib own;
    if (!target) {
        own = CDib(w, h, 8);
        own.CreateSection();
    }
    const IndexedPixels picture = target ? *target : own.Pixels();
    const std::vector<int> bandRows = BandRows(layers, h, mapping, n);
    std::vector<int64_t> counts(size_t(n), 0);
    const bool finished = VXDrawBands(
        n,
        [&](int i, const std::function<bool()>& bandHalt) {
            const int y0 = bandRows[size_t(i)], y1 = bandRows[size_t(i) + 1];
            CVXMemSurfMgr mgr(nullptr, &world, 0, 0, w - 1, h - 1);
            mgr.UseBand(picture, y0, y1 - y0);
            PrepareManager(mgr, w, h, mapping);
            CVXLayerPainter painter(&mgr);
            painter.LimitToDeviceRows(y0, y1 - 1);
            painter.m_haltRequested = bandHalt;
            const bool halted = DrawLayers(layers, painter);
            counts[size_t(i)] = painter.ObjectsDrawn();
            if (!halted && rowsDrawn)
                rowsDrawn(y0, y1);
            return halted;
        },
        halt, true);
    if (objects) {
        *objects = 0;
        for (int64_t c : counts)
            *objects += c;
    }
    if (finished && use)
        use(picture);
    return finished;
}

} // namespace

bool VXDrawJobRaster(CVXJob& job, int w, int h, const VXJobRasterMapping& mapping,
                     const std::function<void(const IndexedPixels&)>& use, const std::function<bool()>& halt,
                     int64_t* objects, int bands)
{
    return DrawRaster(job, w, h, mapping, nullptr, use, halt, objects, bands);
}

bool VXDrawJobRaster(CVXJob& job, const IndexedPixels& pixels, const VXJobRasterMapping& mapping,
                     const std::function<bool()>& halt, int64_t* objects, int bands,
                     const std::function<void(int, int)>& rowsDrawn)
{
    const int w = pixels.width, h = pixels.height;
    const auto clear = [&] {
        for (int y = 0; y < h && pixels.bits; ++y)
            std::memset(pixels.Row(y), 0, size_t(w));
    };
    clear();
    // Bands draw straight into the pixels; a single band into a raster of its own, copied. A halted
    // draw leaves the pixels cleared, whichever way it was drawn.
    const bool finished = DrawRaster(
        job, w, h, mapping, &pixels,
        [&](const IndexedPixels& drawn) {
            if (drawn.bits == pixels.bits)
                return;
            for (int y = 0; y < h && drawn.bits; ++y)
                std::memcpy(pixels.Row(y), drawn.PixelAddress(0, y), size_t(w));
        },
        halt, objects, bands, rowsDrawn);
    if (!finished)
        clear();
    return finished;
}

bool VXDrawJobRaster(CVXJob& job, IndexedImage& image, const VXJobRasterMapping& mapping,
                     const std::function<bool()>& halt, int64_t* objects, int bands,
                     const std::function<void(int, int)>& rowsDrawn)
{
    return VXDrawJobRaster(job, image.Pixels(), mapping, halt, objects, bands, rowsDrawn);
}
