#pragma once
// A monochrome raster of job layers for the component libraries: they give it a size, clear it,
// draw one data layer, the data layers of a physical layer or a chosen set of data layers for a
// world rectangle into it, and ask whether a point is covered or how many pixels are set.
//
// Pixels: set 1, clear 0. The bits handed out are bottom-up (row 0 is the bottom row), rows padded
// to four bytes, the leftmost pixel of a byte its most significant bit. Each drawing call maps its
// world rectangle onto the raster anew (one scale for both axes, the rectangle's left edge on
// column 0 and its bottom edge on row 0); the queries use the mapping of the last drawing.

#include "vxgdi/indexedgdi.h"
#include "vxgdi/indexedimage.h"

#include "vxdb/vxgeometry.h"

#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CVXJob;
class CVXDataLayer;
class CVXPhysicalLayer;
class CVXStatusLine;
class CVXMemSurfMgr;

class CVXBitgraph {
public:
    CVXBitgraph(CVXJob* job, int32_t parameter);
    virtual ~CVXBitgraph();
    CVXBitgraph(const CVXBitgraph&) = delete;
    CVXBitgraph& operator=(const CVXBitgraph&) = delete;

    // False when the raster exists already or cannot be made.
    virtual bool Create(QSize size);
    // Non-zero when done, 0 when not created.
    virtual int Clear();
    virtual bool IsCreated() const { return m_created; }
    // Each returns false when the user halted through the status line.
    virtual bool DrawDataLayer(CVXDataLayer* layer, CVXRect world, unsigned filter, CVXStatusLine* status);
    virtual bool DrawPhysicalLayers(CVXPhysicalLayer* physical, CVXRect world, bool includeDrill, unsigned filter);
    virtual bool DrawLayerList(const uint8_t* selection256, CVXRect world, unsigned filter, CVXStatusLine* status);
    // world: (x, y) is a world point, else column x and row y (row 0 at the bottom).
    virtual int IsPointSet(int x, int y, bool world);
    virtual double CountSetPixels();

    // The packed bits (refreshed when stale); null before Create.
    const uint8_t* Bits();
    int BytesPerRow() const { return (m_width + 31) / 32 * 4; }
    int32_t GetParameter() const { return m_parameter; }
    // Stop requests for callers without a status bar (tests, tools).
    std::function<bool()> m_haltRequested;

private:
    void NewManager(const CVXRect& world);
    bool RenderLayer(CVXDataLayer* layer, const CVXRect& world, unsigned filter, CVXStatusLine* status);
    void Refresh();

    CVXJob* m_job;
    int32_t m_parameter;
    int m_width = 0, m_height = 0;
    bool m_created = false;
    bool m_stale = true;
    IndexedImage m_image;
    std::unique_ptr<IndexedGdi> m_gdi;
    std::unique_ptr<CVXMemSurfMgr> m_mgr;
    std::vector<uint8_t> m_bits;
};
