// What the navigation overview and the view's overlays cost:
//   BM_NavUpdateFromView        the overview follows the focused view on the generator's Panel
//                               preset (4 layers x 250 k objects, 3 x 4 placements); goal
//                               under 0.2 ms;
//   BM_NavUpdateAfterLayerEdit  the same after a tool of one layer changed, so that the layer's
//                               extents are found again; goal under 20 ms;
//   BM_ViewPaint/n              a 1920 x 1080 paint of the demo job (resources/demo): /0 plain,
//                               /1 with 10,000 highlight points, a DFM marker and the grid
//                               shown again, /2 the same composed anew for every paint (a
//                               highlight point moves each time); goal under 8 ms, and the
//                               marked paint at most twice the plain one.
// Run with QT_QPA_PLATFORM=offscreen.

#include "demoview.h"
#include "view/vxnavview.h"
#include "view/vxview.h"
#include "view/vxviewrepair.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxsynth.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The Panel job in a document shown by the overview, steered by a view that has the focus.
struct PanelOverview {
    CLumoraDoc doc;
    CVXView view;
    CVXNavView nav;
    CVXRect visible;

    PanelOverview()
    {
        doc.SetAutoDelete(false);
        std::unique_ptr<CVXJob> job = VXMakeSyntheticJob(VXSynthRecipe::Panel());
        doc.GetJob().SwapContents(*job);
        nav.resize(200, 150);
        nav.SetDocument(&doc);
        g_pFocusedView = &view;
        CVXRect board;
        doc.GetJob().GetVisibleExtents(&board, 1);
        visible = CVXRect(board.left, board.top, board.left + int32_t(board.Width() / 3),
                          board.top + int32_t(board.Height() / 3));
    }
    ~PanelOverview() { g_pFocusedView = nullptr; }
};

void BM_NavUpdateFromView(benchmark::State& state)
{
    VXBenchApplication();
    PanelOverview p;
    for (auto _ : state) {
        p.nav.UpdateFromView(&p.view, &p.visible);
        benchmark::DoNotOptimize(p.nav.Layout());
    }
    if (!p.nav.HasPicture())
        state.SkipWithError("no picture");
}
BENCHMARK(BM_NavUpdateFromView)->Unit(benchmark::kMicrosecond);

void BM_NavUpdateAfterLayerEdit(benchmark::State& state)
{
    VXBenchApplication();
    PanelOverview p;
    CVXDataLayer* layer = nullptr;
    for (int i = 0; i < 256 && !layer; ++i) {
        CVXDataLayer* l = p.doc.GetJob().GetNthDataLayer(i);
        if (l && l->HasObjects() && l->GetToolList() && l->GetToolList()->GetNTools() > 0)
            layer = l;
    }
    if (!layer) {
        state.SkipWithError("no layer with tools");
        return;
    }
    for (auto _ : state) {
        // A changed tool makes every extent of the layer's objects stale.
        layer->GetToolList()->ToolChanged(0);
        p.nav.UpdateFromView(&p.view, &p.visible);
        benchmark::DoNotOptimize(p.nav.Layout());
    }
}
BENCHMARK(BM_NavUpdateAfterLayerEdit)->Unit(benchmark::kMillisecond);

void BM_ViewPaint(benchmark::State& state)
{
    DemoView demo;
    if (!demo.Open()) {
        state.SkipWithError("demo job not read or the view not 1920 x 1080");
        return;
    }
    CVXJob& job = demo.doc.GetJob();
    CVXView* view = demo.view.get();
    FreeViewGlobals();
    if (state.range(0) >= 1) {
        CVXRect board;
        job.GetVisibleExtents(&board, 1);
        // 10,000 points spread over the board, a DFM result across it, and a grid of 8 pixels.
        std::vector<CVXPoint>& points = GetViewRepair()->GetHighlightSet();
        for (int i = 0; i < 10'000; ++i)
            points.push_back({board.left + int32_t(board.Width() * (i % 100) / 100),
                              board.top + int32_t(board.Height() * (i / 100) / 100)});
        CVXDFMResult r;
        r.point1 = {board.left, board.top};
        r.point2 = {board.right, board.bottom};
        r.flag1 = r.flag2 = true;
        r.categoryId = 1;
        GetViewDFM()->ShowDFMResult(false, nullptr, &r);
        job.SetGridVisible(true);
        job.SetGridStep(std::max(1, int(8 / view->Mapping().Scale())));
    }
    // The window is exposed and its picture shown once before the paints are timed.
    QApplication::processEvents();
    const int draws = view->DrawCount();
    std::vector<CVXPoint>& points = GetViewRepair()->GetHighlightSet();
    const bool anew = state.range(0) == 2;
    for (auto _ : state) {
        if (anew)
            points.front().x ^= 1;
        view->viewport()->repaint();
    }
    if (view->DrawCount() != draws)
        state.SkipWithError("the view drew again while it was painted");
    FreeViewGlobals();
    VXViewInfo() = CVXViewInfo();
}
BENCHMARK(BM_ViewPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
