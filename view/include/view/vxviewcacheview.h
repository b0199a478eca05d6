/*
 * Answers the view caches' questions by asking the view, the shared drawing options and the view's
 * job afresh at each call, so a changed option or job shows at the next query. Only the layer list
 * is stored here. Without a job there are no layers and the job's flags read false. Update
 * requests go the other way, from a cache to the view.
 */
#pragma once
// What the view's caches read of the view, its drawing options and its job.

#include "view/vxview.h"

#include "render/vxrenderhost.h"
#include "render/vxviewcache.h"
#include "view/vxviewrepair.h"

#include "document/docshell.h"
#include "vxdb/vxjob.h"

#include <vector>

class CVXView::CacheView final : public IVXCacheView {
public:
    // The view is borrowed and used without a null test, so it must outlive this object.
    explicit CacheView(CVXView* view) : m_view(view) {}

    CVXViewSurfMgr* SurfMgr() override { return m_view->m_pSurfMgr.get(); }
    int DrawStyle() const override { return VXViewInfo().drawStyle; }
    bool TrueFilm() const override { return VXViewInfo().negativeMode == 0; }
    bool FullPanels() const override { return VXViewInfo().panelDrawing == 1; }
    int FillFactor() const override { return VXViewInfo().fillFactor; }
    bool MixColors() const override { return VXViewInfo().drawStyle == kVXDrawStyleMixColors; }
    bool JobStateIs3() const override
    {
        const CVXJob* job = m_view->GetJob();
        return job && job->GetEditMode() == 3;
    }
    bool IsBottomSideView() const override { return m_view->IsBottomSideView(); }
    std::array<int, 4> HighlightNets() const override
    {
        // Without a view repair both nets keep their default-constructed values.
        CVXViewRepair::Net a, b;
        if (CVXViewRepair* repair = GetViewRepair())
            repair->GetHighlightNets(&a, &b);
        return {a.netCode, a.colorIndex, b.netCode, b.colorIndex};
    }
    // The shown layers in slot order; their change counts step with every edit and undo.
    std::vector<VXCacheLayer*> VisibleLayers() override
    {
        m_layers.clear();
        const CVXJob* job = m_view->GetJob();
        for (int i = 0; job && i < kVXDataLayerSlots; ++i) {
            const CVXDataLayer* l = job->GetNthDataLayer(i);
            // The slot number is stored because skipped slots close up: with only slots 0 and 2
            // shown, slot 2 is second in the list.
            if (l && l->HasObjects() && l->GetViewState() != kVXViewHidden)
                m_layers.push_back({i, false, int(l->GetChangeCount()), l->GetToolListNum()});
        }
        // Pointers are taken only after m_layers has stopped growing, as push_back may move its
        // elements. They hold until the next call, which clears the list.
        std::vector<VXCacheLayer*> out;
        for (VXCacheLayer& l : m_layers)
            out.push_back(&l);
        return out;
    }
    CVXRect VisibleExtents() const override { return m_view->BoardExtents(); }
    bool ShowRefDes() const override { return m_view->GetJob() && m_view->GetJob()->GetShowRefDes(); }
    bool ShowPinNumbers() const override { return m_view->GetJob() && m_view->GetJob()->GetShowPinNumbers(); }
    bool ShowPartNumbers() const override { return m_view->GetJob() && m_view->GetJob()->GetShowPartNumbers(); }
    void OnUpdate(int hint, const CVXViewCache* cache, const CVXRect* rect) override
    {
        // A zoom hint that comes without its cache or rectangle fits the board, like any other
        // hint.
        if (hint == VIEWHINT_ZOOM_TO_CACHE_RECT && cache)
            m_view->ShowCache(const_cast<CVXViewCache*>(cache));
        else if (hint == VIEWHINT_ZOOM_TO_RECT && rect)
            m_view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, *rect);
        else
            m_view->FitBoard();
    }
    void SetZoomRequest() override {}

private:
    CVXView* m_view;
    std::vector<VXCacheLayer> m_layers;
};
