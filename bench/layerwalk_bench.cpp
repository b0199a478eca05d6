// Walking a layer's objects through the foundation's typed references with a bounding-box
// filter. Target: 200 million objects of the layer per second or faster. Layers in random
// order are the worst case: every chunk spans the board, so a box cuts every chunk and every
// object is tested. The tests read each chunk's cell index (a few bytes per object) and only
// the few records near the box's edges, so the walk can run faster than one pass over the
// records (the record-scan floor below), whose pace falls when other work shares the memory.
//
// Each case reports items_per_second as the layer's object count (ten million) divided by the
// time of one whole walk, so a filter that lets whole chunks be skipped shows as a higher rate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/vxlayeriter.h"
#include "foundation/vxtyperefs.h"
#include "vxdb/vxjob.h"

namespace {

constexpr int64_t kObjects = 10'000'000;
constexpr int32_t kMm = 1'000'000;
const CVXRect kBoard{0, 0, 300 * kMm, 200 * kMm};

uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Below(uint64_t& state, uint64_t n) { return uint64_t((unsigned __int128)SplitMix(state) * n >> 64); }

// Interleaved bits of a 16-bit grid position: objects close on the board end up close in the
// layer, so chunk extents are tight, as after a spatial sort of a loaded layer.
uint64_t Morton(int32_t x, int32_t y)
{
    const auto spread = [](uint64_t v) {
        v &= 0xFFFF;
        v = (v | (v << 8)) & 0x00FF00FFull;
        v = (v | (v << 4)) & 0x0F0F0F0Full;
        v = (v | (v << 2)) & 0x33333333ull;
        v = (v | (v << 1)) & 0x55555555ull;
        return v;
    };
    const uint64_t gx = uint64_t(int64_t(x) * 65535 / kBoard.right);
    const uint64_t gy = uint64_t(int64_t(y) * 65535 / kBoard.bottom);
    return spread(gx) | spread(gy) << 1;
}

struct Layout {
    bool lines;
    bool sorted;
};

// One job per layout, made on first use: one data layer of ten million pads or traces, 64
// round apertures, 1 % of the objects deleted.
CVXDataLayer* LayerFor(Layout layout)
{
    static std::map<int, std::unique_ptr<CVXJob>> jobs;
    const int key = (layout.lines ? 2 : 0) | (layout.sorted ? 1 : 0);
    auto& job = jobs[key];
    if (!job) {
        job = std::make_unique<CVXJob>();
        int ok = 0;
        CVXAperList* list = job->GetNewAperList(ok);
        for (int t = 0; t < 64; ++t)
            list->AppendNewTool()->ReInit(kShapeRound, 100'000 + t * 20'000, 0, 10 + t);
        CVXDataLayer* layer = job->GetNthDataLayer(0);
        layer->SetAperListNum(list->GetAperListNum());
        layer->SetIsOnNthPhysicalLayer(1, true);
        uint64_t rng = 12345 + uint64_t(key);
        struct Item {
            uint64_t key;
            int32_t x, y, dx, dy;
            int tool;
            bool deleted;
        };
        std::vector<Item> items(static_cast<size_t>(kObjects));
        for (Item& it : items) {
            it.x = int32_t(Below(rng, uint64_t(kBoard.right)));
            it.y = int32_t(Below(rng, uint64_t(kBoard.bottom)));
            it.dx = int32_t(Below(rng, 2 * kMm)) - kMm;
            it.dy = int32_t(Below(rng, 2 * kMm)) - kMm;
            it.tool = int(Below(rng, 64));
            it.deleted = Below(rng, 100) == 0;
            it.key = Morton(it.x, it.y);
        }
        if (layout.sorted)
            std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
        for (const Item& it : items) {
            if (layout.lines) {
                CVXLineObj o = CVXLineObj::MakeSegment(it.x, it.y, it.x + it.dx, it.y + it.dy, it.tool);
                if (it.deleted)
                    o.SetEditCodeRaw(kVXEditDeleted);
                layer->AppendLine(o);
            } else {
                CVXPointObj o = CVXPointObj::Make(it.x, it.y, it.tool);
                if (it.deleted)
                    o.SetEditCodeRaw(kVXEditDeleted);
                layer->AppendPoint(o);
            }
        }
        layer->UpdateExtents(2);
    }
    return job->GetNthDataLayer(0);
}

// Box given as fractions of the board, in thousandths.
CVXRect Box(int l, int t, int r, int b)
{
    return {int32_t(int64_t(kBoard.right) * l / 1000), int32_t(int64_t(kBoard.bottom) * t / 1000),
            int32_t(int64_t(kBoard.right) * r / 1000), int32_t(int64_t(kBoard.bottom) * b / 1000)};
}

template <class Ref>
void Walk(benchmark::State& state, Layout layout, CVXRect box)
{
    CVXDataLayer* layer = LayerFor(layout);
    int64_t found = 0;
    for (auto _ : state) {
        Ref ref(layer, 0, {}, kVXEditDeleted | kVXEditSuperseded, 1, 0);
        ref.SetBoundBoxFilter(box);
        ref.GoBeforeFirst();
        int64_t n = 0;
        while (ref.Next())
            ++n;
        found = n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["returned"] = double(found);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// No box at all, for comparison.
template <class Ref>
void WalkUnfiltered(benchmark::State& state, Layout layout)
{
    CVXDataLayer* layer = LayerFor(layout);
    int64_t found = 0;
    for (auto _ : state) {
        Ref ref(layer, 0, {}, kVXEditDeleted | kVXEditSuperseded, 1, 0);
        int64_t n = 0;
        while (ref.Next())
            ++n;
        found = n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["returned"] = double(found);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// The limit a walk that reads every record approaches: one pass over the chunks' records,
// counting those that are objects, with no reference and no filter.
void RecordScanFloor(benchmark::State& state, Layout layout)
{
    CVXDataLayer* layer = LayerFor(layout);
    for (auto _ : state) {
        int64_t n = 0;
        const auto scan = [&](const auto& list) {
            for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
                const auto* chunk = list.GetChunk(c);
                const auto* records = chunk->data();
                for (int32_t s = 0; s < chunk->GetCount(); ++s)
                    n += !records[s].IsMarkerSlot() && !(records[s].GetEditCode() & kVXEditDeleted);
            }
        };
        if (layout.lines)
            scan(layer->Lines());
        else
            scan(layer->Points());
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

constexpr Layout kPadsSorted{false, true}, kPadsRandom{false, false}, kLinesSorted{true, true},
    kLinesRandom{true, false};
const CVXRect kBox1pc = Box(400, 400, 500, 500);
const CVXRect kBoxHalf = Box(0, 0, 500, 1000);

void BM_LayerWalkPads(benchmark::State& s, Layout layout, CVXRect box) { Walk<CVXAperturePadRef>(s, layout, box); }
void BM_LayerWalkTraces(benchmark::State& s, Layout layout, CVXRect box) { Walk<CVXLineRef>(s, layout, box); }
void BM_LayerWalkPadsNoBox(benchmark::State& s, Layout layout) { WalkUnfiltered<CVXAperturePadRef>(s, layout); }
void BM_LayerWalkTracesNoBox(benchmark::State& s, Layout layout) { WalkUnfiltered<CVXLineRef>(s, layout); }
void BM_LayerWalkRecordScanFloor(benchmark::State& s, Layout layout) { RecordScanFloor(s, layout); }

} // namespace

// Spatially sorted layers (tight chunk extents: boxes skip or take whole chunks) and layers in
// random order (every chunk spans the board: a box cuts each one, so every record is tested),
// each with a box over 1 % of the board, one over half of it, and one over the whole board.
BENCHMARK_CAPTURE(BM_LayerWalkPads, Sorted_Box1pc, kPadsSorted, kBox1pc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkPads, Sorted_BoxHalf, kPadsSorted, kBoxHalf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkPads, Sorted_BoxBoard, kPadsSorted, kBoard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkPads, Random_Box1pc, kPadsRandom, kBox1pc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkPads, Random_BoxHalf, kPadsRandom, kBoxHalf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkPads, Random_BoxBoard, kPadsRandom, kBoard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkTraces, Sorted_Box1pc, kLinesSorted, kBox1pc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkTraces, Sorted_BoxHalf, kLinesSorted, kBoxHalf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkTraces, Sorted_BoxBoard, kLinesSorted, kBoard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkTraces, Random_Box1pc, kLinesRandom, kBox1pc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkTraces, Random_BoxHalf, kLinesRandom, kBoxHalf)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkTraces, Random_BoxBoard, kLinesRandom, kBoard)->Unit(benchmark::kMillisecond);
// No box at all, and the record-scan floor, for comparison.
BENCHMARK_CAPTURE(BM_LayerWalkPadsNoBox, Sorted, kPadsSorted)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkPadsNoBox, Random, kPadsRandom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkTracesNoBox, Sorted, kLinesSorted)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkTracesNoBox, Random, kLinesRandom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkRecordScanFloor, Pads, kPadsSorted)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayerWalkRecordScanFloor, Traces, kLinesSorted)->Unit(benchmark::kMillisecond);
