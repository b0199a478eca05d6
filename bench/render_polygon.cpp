// Polygon fill of a copper pour: an outline with round holes flattened at 5 degrees over 2000 x 2000
// pixels, by the active-edge table and by testing every edge on every row (the same pixels).

#include "render/vxviewsurfmgr.h"

#include "vxgdi/indexedgdi.h"
#include "vxgdi/indexedimage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Each iteration rebuilds the outline and its holes before filling, so the time covers contour
// building and arc flattening as well as the fill, for both edge methods alike.
void BM_PolygonFill(benchmark::State& state)
{
    const int holesPerSide = int(state.range(0));
    const bool edgeTable = state.range(1) != 0;
    constexpr int kSide = 2000;
    IndexedImage image(kSide, kSide);
    IndexedGdi gdi(image.Pixels());
    const CVXRect world(0, 0, (kSide - 1) * 100, (kSide - 1) * 100);
    CVXMemSurfMgr mgr(&gdi, &world, 0, 0, kSide - 1, kSide - 1);
    mgr.UseOwnRaster(kSide, kSide);
    mgr.SetExactMapping(0, 0, 0.01, kSide, kSide);
    mgr.m_polyEdgeTable = edgeTable;
    mgr.CurrentSurface()->m_fillIndex = mgr.CurrentSurface()->m_penIndex = 3;
    // World units per hole cell: the outline spans 190000, so 10 holes a side give 19000, or 190
    // pixels at scale 0.01.
    const int pitch = (kSide - 100) * 100 / holesPerSide;
    int64_t vertices = 0;
    for (auto _ : state) {
        mgr.BeginPolygon({5000, 5000}, false);
        mgr.AddPolygonPoint({195000, 5000});
        mgr.AddPolygonPoint({195000, 195000});
        mgr.AddPolygonPoint({5000, 195000});
        mgr.EndContour();
        for (int i = 0; i < holesPerSide; ++i)
            for (int j = 0; j < holesPerSide; ++j) {
                const int cx = 5000 + pitch / 2 + i * pitch, cy = 5000 + pitch / 2 + j * pitch;
                // A third of the pitch keeps the circles apart and inside the outline: pitch 19000
                // gives r 6333, leaving 6334 between holes and 3167 to the edge.
                const int r = pitch / 3;
                mgr.BeginPolygon({cx + r, cy}, true);
                mgr.AddArcToContour({cx + r, cy}, cx, cy, false);
                mgr.EndContour();
            }
        // Restarted on each pass, so the counter reports one polygon's vertices, not a sum over
        // iterations.
        vertices = 0;
        for (int k = 0; k < mgr.PolygonContourCount(); ++k)
            vertices += mgr.PolygonContour(k)->count;
        mgr.FillPolygon(1, 0);
    }
    state.counters["vertices"] = double(vertices);
    state.SetLabel(edgeTable ? "active-edge table" : "every edge, every row");
}
// Six runs: 9, 100 and 900 holes, each with and without the edge table.
BENCHMARK(BM_PolygonFill)
    ->ArgsProduct({{3, 10, 30}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
