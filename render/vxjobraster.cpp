// Whole-job rasters for the command-line renderer and the benchmarks.

#include "vxjobraster.h"

#include "vxlayerpainter.h"
#include "dib.h"
#include "vxviewsurfmgr.h"

#include "vxgdi/indexedgdi.h"
#include "vxgdi/indexedimage.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <algorithm>
#include <cstring>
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

bool VXDrawJobRaster(CVXJob& job, int w, int h, const VXJobRasterMapping& mapping,
                     const std::function<void(const IndexedPixels&)>& use, const std::function<bool()>& halt,
                     int64_t* objects)
{
    if (w <= 0 || h <= 0)
        return true;
    const CVXRect world(0, 0, 1, 1);
    CVXMemSurfMgr mgr(nullptr, &world, 0, 0, w - 1, h - 1);
    mgr.UseOwnRaster(w, h);
    mgr.SetExactMapping(mapping.left, mapping.bottom, mapping.pixelsPerUnit, w, h);
    mgr.m_clip = true;
    CVXLayerPainter painter(&mgr);
    painter.m_haltRequested = halt;
    painter.m_solidHoles = true;
    std::vector<CVXDataLayer*> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = kVXDataLayerSlots - 1; i >= 0; --i) {
            CVXDataLayer* l = job.GetNthDataLayer(i);
            if (l && l->HasObjects() && l->GetViewState() != 0 && l->IsHoleOrRoutLayer() == (pass == 1))
                order.push_back(l);
        }
    CVXRect board;
    const bool haveBoard = job.GetVisibleExtents(&board, 1);
    bool halted = false;
    for (CVXDataLayer* l : order) {
        // A layer without a colour of its own is drawn in the marked colour rather than unseen.
        int colour = LayerIndex(l->GetLineColor());
        if (colour == 0)
            colour = LayerIndex(l->GetPointColor());
        if (colour == 0)
            colour = 15;
        halted = painter.DrawLayer(l, colour, nullptr, haveBoard ? &board : nullptr);
        if (halted)
            break;
    }
    if (objects)
        *objects = painter.ObjectsDrawn();
    if (!halted && use)
        use(mgr.BackSurface()->BackBuffer()->Pixels());
    return !halted;
}

bool VXDrawJobRaster(CVXJob& job, IndexedImage& image, const VXJobRasterMapping& mapping,
                     const std::function<bool()>& halt, int64_t* objects)
{
    image.Fill(0);
    const int w = image.Width(), h = image.Height();
    return VXDrawJobRaster(
        job, w, h, mapping,
        [&](const IndexedPixels& drawn) {
            for (int y = 0; y < h && drawn.bits; ++y)
                std::memcpy(image.Row(y), drawn.PixelAddress(0, y), size_t(w));
        },
        halt, objects);
}
