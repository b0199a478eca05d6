// Throughput of the drawing layer and the engine's raster primitives. Each result carries the
// bytes or items processed, so that it reads against memset bandwidth (BM_MemsetReference) and
// as a cost per object.

#include "render/vxviewsurfmgr.h"

#include "vxgdi/indexedgdi.h"
#include "vxgdi/screensink.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

class BenchWindow : public IVXSurfaceWindow {
public:
    explicit BenchWindow(QSize size) : m_size(size) { m_sink.Resize(size); }
    QRect ClientRect() const override { return QRect(QPoint(0, 0), m_size); }
    ScreenSink* Screen() override { return &m_sink; }

private:
    QSize m_size;
    ScreenSink m_sink;
};

class BenchDocument : public IVXExtentsSource {
public:
    int GetBusyCount() const override { return 0; }
    bool GetVisibleExtents(CVXRect* out, int) override
    {
        *out = CVXRect(0, 0, 300'000'000, 200'000'000);
        return true;
    }
    CVXRect GetStoredBoardExtents() const override { return {}; }
    void SetStoredBoardExtents(const CVXRect&) override {}
};

QSize SizeArg(const benchmark::State& state)
{
    return state.range(0) == 0 ? QSize(1920, 1080) : QSize(3840, 2160);
}

// A screen manager in integer-reduction mode with R = 1: device = world / 4; screen updates held
// so that only the drawing is measured.
struct Rig {
    BenchWindow window;
    BenchDocument document;
    std::unique_ptr<CVXViewSurfMgr> mgr;

    explicit Rig(QSize size, bool mix = false) : window(size)
    {
        mgr = std::make_unique<CVXViewSurfMgr>(&window, &document, false, nullptr);
        mgr->m_intReduction = true;
        mgr->m_reduction = 1;
        mgr->m_middleX = 0;
        mgr->m_yOrigin = 0;
        mgr->m_worldUnitsPerPixel = 4;
        mgr->m_clip = false;
        mgr->m_holdCount = 1;
        VXViewDrawInfo info;
        info.mixColors = mix;
        mgr->SetDrawInfo(info);
        mgr->SetDrawColor(0x105);
    }
};

void BM_MemsetReference(benchmark::State& state)
{
    const QSize size = SizeArg(state);
    std::vector<uint8_t> buffer(std::size_t(size.width()) * std::size_t(size.height()));
    for (auto _ : state) {
        std::memset(buffer.data(), int(state.iterations() & 0xFF), buffer.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_MemsetReference)->Arg(0)->Arg(1);

// B1: clearing the whole back buffer.
void BM_EraseWholeBackBuffer(benchmark::State& state)
{
    Rig rig(SizeArg(state));
    const CDib* dib = rig.mgr->BackSurface()->BackBuffer();
    for (auto _ : state) {
        rig.mgr->EraseWorldRect(nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dib->ImageSize()));
}
BENCHMARK(BM_EraseWholeBackBuffer)->Arg(0)->Arg(1);

// B2: the full present, back buffer to RGB32 through the lookup table.
void BM_PresentFullFrame(benchmark::State& state)
{
    const QSize size = SizeArg(state);
    IndexedImage image(size.width(), size.height());
    std::mt19937 rng(1);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixelAt(x, y, uint8_t(rng() & 15));
    ScreenSink sink;
    sink.Resize(size);
    for (auto _ : state) {
        sink.Convert(image.Pixels(), QRect(QPoint(0, 0), size));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * size.width() * size.height());
}
BENCHMARK(BM_PresentFullFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// B2 through the engine: the whole back buffer of a screen manager handed to its screen.
void BM_PresentThroughEngine(benchmark::State& state)
{
    Rig rig(SizeArg(state));
    rig.mgr->EraseWorldRect(nullptr);
    const QSize size = SizeArg(state);
    const CVXRect whole(0, 0, size.width() - 1, size.height() - 1);
    for (auto _ : state) {
        rig.mgr->BlitToScreen(whole);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * size.width() * size.height());
}
BENCHMARK(BM_PresentThroughEngine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference for B2: a plain loop through a 256-entry table, same sizes and contents. Out
// of line like the sink's conversion, so both loops are compiled on their own.
[[gnu::noinline]] void PlainLookup(const uint8_t* s, QRgb* d, std::size_t n, const QRgb* table)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = table[s[i]];
}

void BM_PresentReference(benchmark::State& state)
{
    // The same kind of source and target as B2, so only the loops differ.
    const QSize size = SizeArg(state);
    IndexedImage image(size.width(), size.height());
    std::mt19937 rng(1);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.SetPixelAt(x, y, uint8_t(rng() & 15));
    QImage target(size, QImage::Format_RGB32);
    target.fill(0);
    QRgb table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = 0xFF000000u | uint32_t(i * 0x010203);
    // Both 1920 and 3840 give rows without padding: one run over the whole buffer.
    const std::size_t n = std::size_t(size.width()) * std::size_t(size.height());
    const uint8_t* source = image.Row(0);
    auto* d = reinterpret_cast<QRgb*>(target.bits());
    for (auto _ : state) {
        PlainLookup(source, d, n, table);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_PresentReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// B3: round pads of device radius 1, 3, 5 (fixed discs), 8 and 20 (midpoint ellipse); direct
// writes, and the device-context path that Mix Colors takes.
void BM_FlashRoundPads(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const bool mix = state.range(1) != 0;
    Rig rig(QSize(1920, 1080), mix);
    std::mt19937 rng(2);
    std::vector<CVXPoint> centres(4096);
    for (CVXPoint& c : centres)
        c = {int(rng() % 1900) + 10, int(rng() % 1060) + 10};
    std::size_t i = 0;
    for (auto _ : state) {
        const CVXPoint& c = centres[i++ & 4095];
        rig.mgr->FlashDisc(c.x, c.y, radius, true);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel(mix ? "device context, merge" : "direct");
}
BENCHMARK(BM_FlashRoundPads)->ArgsProduct({{1, 3, 5, 8, 20}, {0, 1}});

// B4: traces of device half-width 2 and 30 pixels long with round ends, chained (shared caps)
// or isolated, axis-parallel or slanted; direct writes or the device context.
void BM_DrawTraces(benchmark::State& state)
{
    const bool chained = state.range(0) != 0;
    const bool slanted = state.range(1) != 0;
    const bool mix = state.range(2) != 0;
    Rig rig(QSize(1920, 1080), mix);
    rig.mgr->m_roundEnds = true;
    std::mt19937 rng(3);
    std::vector<CVXPoint> starts(4096);
    for (CVXPoint& p : starts)
        p = {4 * (int(rng() % 1800) + 20), -4 * (int(rng() % 1000) + 20)};
    const CVXPoint step = slanted ? CVXPoint{4 * 21, -4 * 21} : CVXPoint{4 * 30, 0};
    std::size_t i = 0;
    CVXPoint a = starts[0];
    for (auto _ : state) {
        if (!chained || (i & 31) == 0)
            a = starts[i & 4095];
        // Slanted traces zig-zag up and down.
        CVXPoint b{a.x + step.x, a.y + ((i & 2) ? -step.y : step.y)};
        if (b.y > -80 || b.y < -4 * 1060)
            b.y = a.y;
        rig.mgr->DrawSegment(a, b, 16, 1);
        a = b.x > 4 * 1880 ? starts[i & 4095] : b;
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_DrawTraces)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}});

// B7: world-to-device transforms in quarter-rounding mode against the floating-point mode.
void BM_WorldToDevice(benchmark::State& state)
{
    Rig rig(QSize(800, 600));
    if (state.range(0) == 0) {
        rig.mgr->m_intReduction = false;
        rig.mgr->m_xScale = rig.mgr->m_yScale = 1e-5;
    } else {
        rig.mgr->m_reduction = 25;
    }
    std::mt19937 rng(4);
    std::vector<int> values(4096);
    for (int& v : values)
        v = int(rng() % 300'000'000);
    std::size_t i = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        // Different x and y, so that no work is shared between the two.
        const int x = values[i & 4095], y = values[(i + 2048) & 4095];
        ++i;
        sum += rig.mgr->WorldToDeviceX(x) + rig.mgr->WorldToDeviceY(y);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    state.SetLabel(state.range(0) == 0 ? "doubles" : "quarter rounding");
}
BENCHMARK(BM_WorldToDevice)->Arg(0)->Arg(1);

// B7: the segment clipper on a chain, where each shared end point hits the last-point cache.
void BM_ClipSegmentChain(benchmark::State& state)
{
    Rig rig(QSize(800, 600));
    rig.mgr->m_intReduction = false;
    rig.mgr->m_xScale = rig.mgr->m_yScale = 1e-5;
    rig.mgr->m_clip = true;
    rig.mgr->SetVisibleWorldRect(0, 0, 80'000'000, 60'000'000);
    rig.mgr->SetDeviceRect({0, 0, 800, 600});
    std::vector<CVXPoint> chain(4097);
    std::mt19937 rng(5);
    for (CVXPoint& p : chain)
        p = {int(rng() % 100'000'000) - 10'000'000, int(rng() % 80'000'000) - 10'000'000};
    std::size_t i = 0;
    CVXPoint a, b;
    for (auto _ : state) {
        const std::size_t k = i++ & 4095;
        benchmark::DoNotOptimize(rig.mgr->ClipSegmentToDevice(&a, &b, &chain[k], &chain[k + 1], 1000));
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ClipSegmentChain);

// Cosmetic lines of the indexed device context, pixels per second.
void BM_IndexedGdiLines(benchmark::State& state)
{
    IndexedImage image(1920, 1080);
    IndexedGdi gdi(image.Pixels());
    gdi.SelectPen(PS_SOLID, 0, 5);
    gdi.SetROP2(state.range(0) == 0 ? R2_COPYPEN : R2_XORPEN);
    std::mt19937 rng(6);
    std::vector<QPoint> points(4096);
    for (QPoint& p : points)
        p = QPoint(int(rng() % 1920), int(rng() % 1080));
    std::size_t i = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        const QPoint& a = points[i & 4095];
        const QPoint& b = points[(i + 1) & 4095];
        ++i;
        gdi.MoveTo(a.x(), a.y());
        gdi.LineTo(b.x(), b.y());
        pixels += std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    }
    state.SetItemsProcessed(pixels);
    state.SetLabel(state.range(0) == 0 ? "copy" : "xor");
}
BENCHMARK(BM_IndexedGdiLines)->Arg(0)->Arg(1);

// Block fills of the indexed device context (PatBlt), bytes per second.
void BM_IndexedGdiFill(benchmark::State& state)
{
    IndexedImage image(1920, 1080);
    IndexedGdi gdi(image.Pixels());
    gdi.SelectBrush(7);
    const int side = int(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        const int x = int((i * 97) % std::size_t(1920 - side)), y = int((i * 57) % std::size_t(1080 - side));
        ++i;
        gdi.PatBlt(x, y, side, side, PATCOPY);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * side * side);
}
BENCHMARK(BM_IndexedGdiFill)->Arg(4)->Arg(32)->Arg(512);

// Polygon fill of the indexed device context: a star of M vertices over a 1000-pixel square.
void BM_IndexedGdiPolygon(benchmark::State& state)
{
    const int m = int(state.range(0));
    IndexedImage image(1000, 1000);
    IndexedGdi gdi(image.Pixels());
    gdi.SelectPen(PS_NULL, 0, 0);
    gdi.SelectBrush(3);
    std::vector<QPoint> star(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k) {
        const double a = 2.0 * 3.14159265358979 * k / m;
        const double r = (k & 1) ? 250.0 : 490.0;
        star[std::size_t(k)] = QPoint(500 + int(r * std::cos(a)), 500 + int(r * std::sin(a)));
    }
    for (auto _ : state)
        gdi.Polygon(star.data(), m);
    state.SetItemsProcessed(int64_t(state.iterations()) * m);
}
BENCHMARK(BM_IndexedGdiPolygon)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
