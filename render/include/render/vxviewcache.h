#pragma once
// View caches: one rendered image of the graphical view with everything the picture depends on,
// so that returning to a stored view is a copy instead of a redraw while nothing has changed.

#include "render/dib.h"

#include "vxdb/vxgeometry.h"

#include <QSize>

#include <array>
#include <memory>
#include <vector>

class CVXViewSurface;
class CVXViewSurfMgr;

// View hints a cache asks for.
inline constexpr int VIEWHINT_ZOOM_AT_POINT = 3;
inline constexpr int VIEWHINT_ZOOM_TO_RECT = 7;
inline constexpr int VIEWHINT_ZOOM_TO_CACHE_RECT = 20;

// One layer of the "VISIBLE" group as a cache sees it.
struct VXCacheLayer {
    int number = 0;
    bool modified = false;   // consumed by a cache that looks at it
    int modificationCount = 0;
    int toolListSlot = 0;
};

// What a cache reads of the view, its document and its job, until they exist.
class IVXCacheView {
public:
    virtual ~IVXCacheView() = default;
    virtual CVXViewSurfMgr* SurfMgr() = 0;
    virtual int DrawStyle() const = 0;
    virtual bool TrueFilm() const = 0;
    virtual bool FullPanels() const = 0;
    virtual int FillFactor() const = 0;
    virtual bool MixColors() const = 0;
    virtual bool JobStateIs3() const = 0;
    virtual bool IsBottomSideView() const = 0;
    // Two (net code, colour index) pairs of the global highlight set.
    virtual std::array<int, 4> HighlightNets() const = 0;
    // The layers of the group "VISIBLE", in group order; the cache consumes their modified flags.
    virtual std::vector<VXCacheLayer*> VisibleLayers() = 0;
    virtual CVXRect VisibleExtents() const = 0;
    virtual bool ShowRefDes() const = 0;
    virtual bool ShowPinNumbers() const = 0;
    virtual bool ShowPartNumbers() const = 0;
    // The view's update with no sender; the object is the cache (hint 20), the zoom rectangle
    // (hint 7) or nothing (hint 3).
    virtual void OnUpdate(int hint, const class CVXViewCache* cache, const CVXRect* rect) = 0;
    // Set before hint 7: the view is to zoom back to the rectangle.
    virtual void SetZoomRequest() = 0;
};

class CVXViewCache {
public:
    CVXViewCache(IVXCacheView* view, bool tracksExtents);

    int Invalidate();
    bool Store();
    bool Refresh();
    // Copies the image into the surface's back buffer when the sizes match.
    bool DrawTo(CVXViewSurface* surface, QSize backBufferSize) const;

    bool IsStored() const { return m_stored; }
    bool RefreshNeeded() const { return m_refreshNeeded; }
    const CVXRect& ZoomRect() const { return m_zoomRect; }
    QSize ImageSize() const { return m_imageSize; }
    const CDib* Image() const { return m_image.get(); }

private:
    // Consumes each layer's modified flag (last to first) and returns the counts in group order.
    std::vector<int> ConsumeCounts(const std::vector<VXCacheLayer*>& layers, bool* uses384) const;

    bool m_stored = false;
    IVXCacheView* m_view;
    CVXRect m_zoomRect; // world, top holds the smaller y
    QSize m_imageSize{0, 0};
    std::unique_ptr<CDib> m_image;
    int m_drawStyle = 0;
    bool m_notTrueFilm = false;
    bool m_fullPanels = false;
    bool m_jobState3 = false;
    int m_fillFactor = 0;
    bool m_mixColors = false;
    std::vector<int> m_layers;
    std::vector<int> m_counts;
    bool m_bottomSide = false;
    bool m_uses384 = false;
    bool m_refDes = false, m_pinNumbers = false, m_partNumbers = false;
    bool m_refreshNeeded = true;
    bool m_tracksExtents;
    CVXRect m_visibleExtents;
    std::array<int, 4> m_nets{};
};

class CVXViewDualCache {
public:
    explicit CVXViewDualCache(IVXCacheView* view) : m_first(view, false), m_second(view, false) {}
    virtual ~CVXViewDualCache() = default;

    CVXViewCache* First() { return &m_first; }
    CVXViewCache* Second() { return &m_second; }

private:
    CVXViewCache m_first;
    CVXViewCache m_second;
    int m_state = 0;
};
