/*
 * Keeps a copy of a view's back buffer along with the settings it was drawn under, to tell whether
 * that picture can be shown again. Store takes the snapshot, Refresh compares it with the view's
 * present state and sends the view the matching update hint, and DrawTo copies the picture to a
 * surface. They are tied by m_refreshNeeded: Invalidate or a failed step sets it, and only a
 * complete Store clears it.
 */
#include "render/vxviewcache.h"

#include "render/vxviewsurface.h"
#include "render/vxviewsurfmgr.h"

CVXViewCache::CVXViewCache(IVXCacheView* view, bool tracksExtents) : m_view(view), m_tracksExtents(tracksExtents) {}

// The image stays allocated, but with the size at zero DrawTo refuses any real back buffer size
// and the next Store builds a new image.
int CVXViewCache::Invalidate()
{
    m_imageSize = QSize(0, 0);
    m_refreshNeeded = true;
    return 0;
}

// Although const, this changes the layers: a set modified flag is cleared and turned into a higher
// count. A layer at 4 with its flag set returns 5, which no longer matches a stored 4; asking
// again without a new change returns 5 again.
std::vector<int> CVXViewCache::ConsumeCounts(const std::vector<VXCacheLayer*>& layers, bool* uses384) const
{
    std::vector<int> counts(layers.size(), 0);
    *uses384 = false;
    for (std::size_t i = layers.size(); i-- > 0;) {
        VXCacheLayer* layer = layers[i];
        if (layer->modified) {
            layer->modified = false;
            ++layer->modificationCount;
        }
        counts[i] = layer->modificationCount;
        if (layer->toolListSlot == 384)
            *uses384 = true;
    }
    return counts;
}

bool CVXViewCache::Store()
{
    CVXViewSurfMgr* mgr = m_view->SurfMgr();
    // The size is overwritten on the next line, and the old one decides below whether the image
    // can be reused.
    const QSize oldSize = m_imageSize;
    mgr->GetBackBufferSize(&m_imageSize);
    m_zoomRect = CVXRect(mgr->m_visLeft, mgr->m_visBottom, mgr->m_visRight, mgr->m_visTop);
    m_stored = true;
    m_drawStyle = m_view->DrawStyle();
    m_notTrueFilm = !m_view->TrueFilm();
    m_fullPanels = m_view->FullPanels();
    m_jobState3 = m_view->JobStateIs3();
    m_fillFactor = m_view->FillFactor();
    m_mixColors = m_view->MixColors();
    m_bottomSide = m_view->IsBottomSideView();
    m_nets = m_view->HighlightNets();
    const std::vector<VXCacheLayer*> layers = m_view->VisibleLayers();
    if (m_tracksExtents)
        m_visibleExtents = m_view->VisibleExtents();
    m_layers.clear();
    for (const VXCacheLayer* l : layers)
        m_layers.push_back(l->number);
    // Taking the counts here also clears the flags for changes made so far, so the next Refresh
    // won't take them for new ones.
    m_counts = ConsumeCounts(layers, &m_uses384);
    // These three settings count only when a visible layer has slot 384. Otherwise Refresh doesn't
    // compare them, and changing them keeps the picture valid.
    if (m_uses384) {
        m_refDes = m_view->ShowRefDes();
        m_pinNumbers = m_view->ShowPinNumbers();
        m_partNumbers = m_view->ShowPartNumbers();
    }
    if (m_imageSize != oldSize || !m_image) {
        auto image = std::make_unique<CDib>(m_imageSize.width(), m_imageSize.height(), 8);
        const CVXColor colours(COLORREF(0));
        for (int i = 255; i >= 0; --i)
            colours.GetRGBQuad(&image->ColorTable()[std::size_t(i)], i);
        if (!image->CreateSection()) {
            // m_imageSize already holds the new size, so an old image left here would pass the
            // check in DrawTo with the wrong dimensions.
            m_image.reset();
            m_refreshNeeded = true;
            return false;
        }
        m_image = std::move(image);
    }
    if (!mgr->CopyBackBufferTo(m_image.get(), m_imageSize)) {
        m_refreshNeeded = true;
        return false;
    }
    m_refreshNeeded = false;
    return true;
}

// Returns true when the stored picture still fits. The checks go on only while everything matches,
// and the layers come last because reading their counts changes them.
bool CVXViewCache::Refresh()
{
    bool usable = false;
    if (!m_refreshNeeded) {
        CVXViewSurfMgr* mgr = m_view->SurfMgr();
        QSize size;
        mgr->GetBackBufferSize(&size);
        usable = size == m_imageSize && m_drawStyle == m_view->DrawStyle() && m_notTrueFilm == !m_view->TrueFilm() &&
                 m_fullPanels == m_view->FullPanels() && m_jobState3 == m_view->JobStateIs3() &&
                 m_fillFactor == m_view->FillFactor() && m_mixColors == m_view->MixColors() &&
                 m_bottomSide == m_view->IsBottomSideView();
        usable = usable && m_nets == m_view->HighlightNets();
        bool decided = false;
        if (usable && m_tracksExtents) {
            const CVXRect extents = m_view->VisibleExtents();
            if (extents != m_visibleExtents) {
                usable = false;
                // New extents settle the matter, so the layer checks are skipped and the modified
                // flags stay set for the next Store.
                m_zoomRect = extents;
                m_visibleExtents = extents;
                decided = true;
            }
        }
        if (usable && !decided) {
            const std::vector<VXCacheLayer*> layers = m_view->VisibleLayers();
            bool same = layers.size() == m_layers.size();
            // Order matters too: layers 1, 2 don't match a stored 2, 1.
            for (std::size_t i = 0; same && i < layers.size(); ++i)
                same = layers[i]->number == m_layers[i];
            if (same) {
                bool uses384 = false;
                same = ConsumeCounts(layers, &uses384) == m_counts;
            }
            usable = same;
            if (usable && m_uses384)
                usable = m_refDes == m_view->ShowRefDes() && m_pinNumbers == m_view->ShowPinNumbers() &&
                         m_partNumbers == m_view->ShowPartNumbers();
        }
        // A mismatch sticks: later calls skip the comparison, even if the settings change back,
        // until Store succeeds.
        m_refreshNeeded = !usable;
    }
    if (usable) {
        m_view->OnUpdate(VIEWHINT_ZOOM_TO_CACHE_RECT, this, nullptr);
    } else if (!m_tracksExtents) {
        m_view->SetZoomRequest();
        m_view->OnUpdate(VIEWHINT_ZOOM_TO_RECT, nullptr, &m_zoomRect);
    } else {
        m_view->OnUpdate(VIEWHINT_ZOOM_AT_POINT, nullptr, nullptr);
    }
    return usable;
}

// Restoring by copy gives the same picture as drawing the stored image through its colours.
bool CVXViewCache::DrawTo(CVXViewSurface* surface, QSize backBufferSize) const
{
    // The copy is one to one without scaling, so the sizes must be equal.
    if (backBufferSize != m_imageSize || !m_image || !surface || !surface->BackBuffer())
        return false;
    m_image->CopyBlock(surface->BackBuffer(), 0, 0, m_imageSize.width(), m_imageSize.height(), 0, 0, -1);
    return true;
}
