// View caches: what makes a stored image unusable, and the hints a cache asks the view for.

#include "renderfixtures.h"

#include "render/vxviewcache.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class FakeCacheView : public IVXCacheView {
public:
    explicit FakeCacheView(CVXViewSurfMgr* mgr) : mgr(mgr)
    {
        layers.resize(3);
        for (int i = 0; i < 3; ++i)
            layers[std::size_t(i)].number = i + 1;
    }
    CVXViewSurfMgr* SurfMgr() override { return mgr; }
    // Counts its calls so that a test can tell whether Refresh looked at the view at all. The
    // counter is mutable because this getter is const.
    int DrawStyle() const override { ++reads; return style; }
    bool TrueFilm() const override { return trueFilm; }
    bool FullPanels() const override { return false; }
    int FillFactor() const override { return 0; }
    bool MixColors() const override { return mix; }
    bool JobStateIs3() const override { return false; }
    bool IsBottomSideView() const override { return false; }
    std::array<int, 4> HighlightNets() const override { return nets; }
    std::vector<VXCacheLayer*> VisibleLayers() override
    {
        // The list is built anew on each call because its pointers lead into the layers vector,
        // which a test may shrink. They are not const, so the cache can clear a layer's modified
        // flag through them.
        std::vector<VXCacheLayer*> out;
        for (VXCacheLayer& l : layers)
            out.push_back(&l);
        return out;
    }
    CVXRect VisibleExtents() const override { return extents; }
    bool ShowRefDes() const override { return refDes; }
    bool ShowPinNumbers() const override { return false; }
    bool ShowPartNumbers() const override { return false; }
    void OnUpdate(int hint, const CVXViewCache*, const CVXRect* rect) override
    {
        // Hints are kept in order of arrival. A null rect leaves lastRect as it was.
        hints.push_back(hint);
        if (rect)
            lastRect = *rect;
    }
    void SetZoomRequest() override { ++zoomRequests; }

    CVXViewSurfMgr* mgr;
    int style = 0;
    bool trueFilm = false;
    bool mix = false;
    bool refDes = false;
    std::array<int, 4> nets{};
    std::vector<VXCacheLayer> layers;
    CVXRect extents{0, 0, 100, 100};
    std::vector<int> hints;
    CVXRect lastRect;
    int zoomRequests = 0;
    mutable int reads = 0;
};

} // namespace

TEST(ViewCache, StoredImageComesBackWhileNothingChanged)
{
    ScreenRig rig({8, 4});
    FakeCacheView view(rig.mgr.get());
    CVXViewCache cache(&view, false);
    // Fills the 8 by 4 back buffer with 6 before Store. The erase further down comes between
    // Refresh and LoadFromCache, so that the 6 expected at the last pixel, (7, 3), has to come
    // from the stored copy.
    std::memset(rig.Back().bits, 6, 8 * 4);
    ASSERT_TRUE(cache.Store());
    EXPECT_TRUE(cache.Refresh());
    EXPECT_EQ(view.hints, std::vector<int>{VIEWHINT_ZOOM_TO_CACHE_RECT});
    rig.mgr->EraseWorldRect(nullptr);
    rig.mgr->LoadFromCache(&cache);
    EXPECT_EQ(rig.At(7, 3), 6);
    EXPECT_TRUE(rig.mgr->m_backImage);
}

// Each change of what the picture depends on makes the image unusable; the view is asked to zoom
// back to the stored rectangle instead.
TEST(ViewCache, ChangesMakeTheImageUnusable)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each gets the
        // rig and the view, and runs after a successful Store.
        void (*change)(ScreenRig&, FakeCacheView&);
    };
    const Case cases[] = {
        {"resize", [](ScreenRig& r, FakeCacheView&) { r.mgr->SetDeviceRect({0, 0, 9, 4}); r.mgr->ResizeBackBuffers(); }},
        {"mix colors", [](ScreenRig&, FakeCacheView& v) { v.mix = true; }},
        {"style", [](ScreenRig&, FakeCacheView& v) { v.style = 2; }},
        {"highlight", [](ScreenRig&, FakeCacheView& v) { v.nets[0] = 12; }},
        {"modified layer", [](ScreenRig&, FakeCacheView& v) { v.layers[1].modified = true; }},
        {"layer set", [](ScreenRig&, FakeCacheView& v) { v.layers.pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rig, view and cache are new for each case, so one change cannot spoil the next and the
        // hint list must hold exactly one entry.
        ScreenRig rig({8, 4});
        FakeCacheView view(rig.mgr.get());
        // The second argument decides the hint sent when the image is unusable: false gives
        // VIEWHINT_ZOOM_TO_RECT, true gives VIEWHINT_ZOOM_AT_POINT.
        CVXViewCache cache(&view, false);
        ASSERT_TRUE(cache.Store());
        c.change(rig, view);
        EXPECT_FALSE(cache.Refresh());
        EXPECT_EQ(view.hints, std::vector<int>{VIEWHINT_ZOOM_TO_RECT});
        EXPECT_EQ(view.zoomRequests, 1);
        // A refused Refresh does not settle the matter: the cache still reports that it needs one.
        EXPECT_TRUE(cache.RefreshNeeded());
    }
}

// The modified flag is consumed: the count rises once, and a cache stored afterwards matches.
TEST(ViewCache, ModifiedFlagsAreConsumed)
{
    ScreenRig rig({8, 4});
    FakeCacheView view(rig.mgr.get());
    CVXViewCache cache(&view, true);
    // Set before Store, so Store itself must clear the flag and raise the count from 0 to 1.
    view.layers[0].modified = true;
    ASSERT_TRUE(cache.Store());
    EXPECT_FALSE(view.layers[0].modified);
    EXPECT_EQ(view.layers[0].modificationCount, 1);
    // Set after Store, so this time Refresh consumes the flag. It raises this layer's count to 1
    // even though it returns false.
    view.layers[2].modified = true;
    EXPECT_FALSE(cache.Refresh());
    EXPECT_EQ(view.hints, std::vector<int>{VIEWHINT_ZOOM_AT_POINT});
    EXPECT_EQ(view.layers[2].modificationCount, 1);
    // Changed extents: unusable, and the zoom rectangle follows them.
    ASSERT_TRUE(cache.Store());
    // The second Store has taken in the layer changes, so the extents are the only difference
    // left. ZoomRect must then give the new 200 by 50 rectangle, not the 100 by 100 one that was
    // stored.
    view.extents = CVXRect(0, 0, 200, 50);
    EXPECT_FALSE(cache.Refresh());
    EXPECT_EQ(cache.ZoomRect(), view.extents);
}

// The three display switches count only for a layer set that uses tool-list slot 384.
TEST(ViewCache, PartSwitchesMatterOnlyWithSlot384)
{
    for (const bool bom : {false, true}) {
        ScreenRig rig({8, 4});
        FakeCacheView view(rig.mgr.get());
        // One layer out of three is enough to make the set count as using the slot. With slot 3
        // the refDes change below is ignored and Refresh returns true; with 384 it returns false.
        view.layers[1].toolListSlot = bom ? 384 : 3;
        CVXViewCache cache(&view, false);
        ASSERT_TRUE(cache.Store());
        view.refDes = true;
        EXPECT_EQ(cache.Refresh(), !bom) << bom;
    }
}

TEST(ViewCache, InvalidateAsksWithoutComparing)
{
    ScreenRig rig({8, 4});
    FakeCacheView view(rig.mgr.get());
    CVXViewCache cache(&view, false);
    ASSERT_TRUE(cache.Store());
    EXPECT_EQ(cache.Invalidate(), 0);
    // Store has already read the view, so the counter restarts here and counts only what the next
    // Refresh reads.
    view.reads = 0;
    EXPECT_FALSE(cache.Refresh());
    EXPECT_EQ(view.reads, 0);
    EXPECT_EQ(view.hints, std::vector<int>{VIEWHINT_ZOOM_TO_RECT});
    // This cache has never stored anything. Refresh still asks the view for a zoom, and DrawTo
    // returns false since there is no image to draw. The hint list is shared with the first cache,
    // hence the look at its last entry only.
    CVXViewCache extents(&view, true);
    extents.Refresh();
    EXPECT_EQ(view.hints.back(), VIEWHINT_ZOOM_AT_POINT);
    EXPECT_FALSE(extents.DrawTo(rig.mgr->BackSurface(), QSize(8, 4)));
}
