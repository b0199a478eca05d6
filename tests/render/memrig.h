#pragma once
// A memory manager on a small indexed image: pixel (c, r) is the world point (100 c, 100 (H - 1 - r)),
// so world coordinates in hundreds name pixels exactly.

#include "pixelart.h"

#include "render/vxviewsurfmgr.h"

#include "vxgdi/indexedgdi.h"

#include <memory>

struct MemRig {
    IndexedImage image;
    IndexedGdi gdi;
    std::unique_ptr<CVXMemSurfMgr> mgr;

    MemRig(int w, int h) : image(w, h), gdi(image.Pixels())
    {
        const CVXRect world(0, 0, (w - 1) * 100, (h - 1) * 100);
        mgr = std::make_unique<CVXMemSurfMgr>(&gdi, &world, 0, 0, w - 1, h - 1);
        mgr->CurrentSurface()->m_penIndex = 5;
        mgr->CurrentSurface()->m_fillIndex = 5;
    }
    // World point of a pixel.
    CVXPoint P(int c, int r) const { return {c * 100, (image.Height() - 1 - r) * 100}; }
    uint8_t At(int c, int r) const { return image.PixelAt(c, r); }
    std::vector<std::string> Art() { return PixelArt(image); }
};
