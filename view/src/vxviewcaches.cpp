// The view showing its board cache's image again.

#include "view/vxviewcacheview.h"

#include "render/vxviewsurfmgr.h"

void CVXView::ShowCache(CVXViewCache* cache)
{
    if (!cache || !m_pSurfMgr)
        return;
    // The board cache holds the fitted board; another cache its world rectangle.
    m_boardExtents = BoardExtents();
    m_mapping.SetClientSize(viewport()->size());
    if (cache == m_pBoardCache.get())
        m_mapping.Fit(m_boardExtents);
    else
        m_mapping.ZoomToRect(cache->ZoomRect());
    MappingChanged(true, false);
    m_redrawPending = false;
    m_sizeRedrawPending = false;
    CVXViewSurfMgr* mgr = PrepareSurfMgr();
    mgr->LoadFromCache(cache);
    const IndexedPixels back = BackBuffer();
    if (!back.IsNull())
        m_sink.Convert(back, QRect(0, 0, back.width, back.height));
    m_shown = ShownPicture{viewport()->size(), m_mapping.GetState(), m_bBottomSide};
    viewport()->update();
}

std::unique_ptr<CVXViewCache> CVXView::MakeBoardCache()
{
    m_cacheView = std::make_unique<CacheView>(this);
    return std::make_unique<CVXViewCache>(m_cacheView.get(), true);
}
