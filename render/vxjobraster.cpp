// Whole-job rasters for the command-line renderer and the benchmarks.

#include "vxjobraster.h"

#include "vxlayerpainter.h"
#include "dib.h"
#include "vxviewsurfmgr.h"

#include "vxgdi/indexedgdi.h"
#include "vxgdi/indexedimage.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

int LayerIndex(int code)
{
    if (code >= 0x100 && code <= 0x1FF)
        return code - 0x100;
    if (code >= 0x200 && code <= 0x2FF)
        return 0;
    return code & 0xFF;
}

} // namespace

bool VXFitJobToImage(CVXJob& job, int width, int height, VXJobRasterMapping* m)
{
    CVXRect ext;
    if (!job.GetVisibleExtents(&ext, 1)) {
        *m = {};
        return false;
    }
    const double bw = std::max(1.0, double(ext.right) - ext.left);
    const double bh = std::max(1.0, double(ext.bottom) - ext.top);
    const double scale = bh / bw <= double(height) / width ? std::max(1.0, width - 10.0) / bw
                                                            : std::max(1.0, height - 10.0) / bh;
    m->pixelsPerUnit = scale;
    m->left = (double(ext.left) + ext.right) / 2 - width / 2.0 / scale;
    m->bottom = (double(ext.top) + ext.bottom) / 2 - height / 2.0 / scale;
    return true;
}

namespace {

// The layers of a job in drawing order with their colour indices, and the board.
struct RasterLayers {
    std::vector<std::pair<CVXDataLayer*, int>> layers;
    CVXRect board;
    bool haveBoard = false;
};

RasterLayers CollectLayers(CVXJob& job)
{
    RasterLayers out;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = kVXDataLayerSlots - 1; i >= 0; --i) {
            CVXDataLayer* l = job.GetNthDataLayer(i);
            if (!l || !l->HasObjects() || l->GetViewState() == 0 || l->IsHoleOrRoutLayer() != (pass == 1))
                continue;
            // A layer without a colour of its own is drawn in the marked colour rather than unseen.
            int colour = LayerIndex(l->GetLineColor());
            if (colour == 0)
                colour = LayerIndex(l->GetPointColor());
            if (colour == 0)
                colour = 15;
            // Brought up to date here, so that the walks of the bands only read the extents.
            l->UpdateExtents(2);
            out.layers.emplace_back(l, colour);
        }
    out.haveBoard = job.GetVisibleExtents(&out.board, 1);
    return out;
}

// The manager of one picture (or one band of it) at the exact mapping.
void PrepareManager(CVXMemSurfMgr& mgr, int w, int h, const VXJobRasterMapping& mapping)
{
    mgr.SetExactMapping(mapping.left, mapping.bottom, mapping.pixelsPerUnit, w, h);
    mgr.m_clip = true;
}

// Returns true when halted.
bool DrawLayers(const RasterLayers& rl, CVXLayerPainter& painter)
{
    painter.m_solidHoles = true;
    for (const auto& [layer, colour] : rl.layers)
        if (painter.DrawLayer(layer, colour, nullptr, rl.haveBoard ? &rl.board : nullptr))
            return true;
    return false;
}

// The first row of each band (and the height at the end), so that the bands hold about the same
// number of objects: each chunk of every drawn placement counts its objects spread evenly over the
// rows its extents cover. Dense parts of a board get thin bands, empty margins thick ones.
std::vector<int> BandRows(const RasterLayers& rl, int h, const VXJobRasterMapping& m, int n)
{
    std::vector<double> weight(size_t(h) + 1, 0.0);
    auto add = [&](CVXRect box, double count, const CVXStepAndRepeatInfo* p) {
        if (box.IsEmpty() || count <= 0)
            return;
        if (p)
            p->TransformAndOffset(box);
        box.Normalize();
        // World y up, rows down: the top of the box is the smaller row.
        const double r0 = std::clamp(double(h) - (double(box.bottom) - m.bottom) * m.pixelsPerUnit, 0.0, double(h));
        const double r1 = std::clamp(double(h) - (double(box.top) - m.bottom) * m.pixelsPerUnit, 0.0, double(h));
        const int a = int(r0), b = std::max(a, int(r1));
        const double share = count / double(b - a + 1);
        // A difference array: the rows a to b each take the share.
        weight[size_t(a)] += share;
        weight[size_t(std::min(b + 1, h))] -= share;
    };
    for (const auto& [layer, colour] : rl.layers)
        for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
            const CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
            if (p->GetEditCode() & 3)
                continue;
            const auto& lines = layer->Lines();
            for (int32_t c = 0; c < lines.GetChunkCount(); ++c)
                add(lines.Summary(c).extents, lines.GetChunk(c)->GetCount(), p);
            const auto& points = layer->Points();
            for (int32_t c = 0; c < points.GetChunkCount(); ++c)
                add(points.Summary(c).extents, points.GetChunk(c)->GetCount(), p);
        }
    // Every row costs a little whatever it holds (clearing, composing, scanning).
    double running = 0, total = 0;
    std::vector<double> cumulative(size_t(h) + 1, 0.0);
    for (int y = 0; y < h; ++y) {
        running += weight[size_t(y)];
        total += std::max(running, 0.0) + 1.0;
        cumulative[size_t(y) + 1] = total;
    }
    std::vector<int> rows{0};
    for (int k = 1; k < n; ++k) {
        const double target = total * k / n;
        int y = int(std::lower_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin());
        y = std::clamp(y, rows.back() + 1, h - (n - k));
        rows.push_back(y);
    }
    rows.push_back(h);
    return rows;
}

// Bands of fewer rows cost more in walking the objects again than they save.
constexpr int kMinBandRows = 64;
constexpr int kMaxBands = 16;

int BandCount(int height, int requested)
{
    if (requested > 0)
        return std::clamp(requested, 1, height);
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(std::min(threads, height / kMinBandRows), 1, kMaxBands);
}

} // namespace

namespace {

// Draws into target (zeroed, the stride of an 8-bit DIB; bands draw straight into it) or, when it
// is null, into a raster of its own handed to use.
bool DrawRaster(CVXJob& job, int w, int h, const VXJobRasterMapping& mapping, const IndexedPixels* target,
                const std::function<void(const IndexedPixels&)>& use, const std::function<bool()>& halt,
                int64_t* objects, int bands)
{
    if (w <= 0 || h <= 0)
        return true;
    const RasterLayers layers = CollectLayers(job);
    const CVXRect world(0, 0, 1, 1);
    const int n = BandCount(h, bands);
    if (n == 1) {
        CVXMemSurfMgr mgr(nullptr, &world, 0, 0, w - 1, h - 1);
        mgr.UseOwnRaster(w, h);
        PrepareManager(mgr, w, h, mapping);
        CVXLayerPainter painter(&mgr);
        painter.m_haltRequested = halt;
        const bool halted = DrawLayers(layers, painter);
        if (objects)
            *objects = painter.ObjectsDrawn();
        if (!halted && use)
            use(mgr.BackSurface()->BackBuffer()->Pixels());
        return !halted;
    }

    // Horizontal bands of one picture, each drawn by a thread of its own into its rows. The
    // caller's halt check runs on the calling thread only; the bands see its answer through a flag.
    CDib own;
    if (!target) {
        own = CDib(w, h, 8);
        own.CreateSection();
    }
    const IndexedPixels picture = target ? *target : own.Pixels();
    const std::vector<int> bandRows = BandRows(layers, h, mapping, n);
    std::atomic<bool> stop{false};
    std::vector<int64_t> counts(size_t(n), 0);
    std::vector<std::exception_ptr> errors(static_cast<size_t>(n));
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    auto drawBand = [&](int i, const std::function<bool()>& bandHalt) {
        try {
            const int y0 = bandRows[size_t(i)], y1 = bandRows[size_t(i) + 1];
            CVXMemSurfMgr mgr(nullptr, &world, 0, 0, w - 1, h - 1);
            mgr.UseBand(picture, y0, y1 - y0);
            PrepareManager(mgr, w, h, mapping);
            CVXLayerPainter painter(&mgr);
            painter.LimitToDeviceRows(y0, y1 - 1);
            painter.m_haltRequested = bandHalt;
            if (DrawLayers(layers, painter))
                stop = true;
            counts[size_t(i)] = painter.ObjectsDrawn();
        } catch (...) {
            errors[size_t(i)] = std::current_exception();
            stop = true;
        }
    };
    // The bands are handed out one at a time, so that threads that drew light bands take more.
    std::atomic<int> nextBand{0};
    auto work = [&](const std::function<bool()>& bandHalt) {
        for (int i = nextBand++; i < n && !stop; i = nextBand++)
            drawBand(i, bandHalt);
    };
    const int threads = std::min(n, int(std::max(1u, std::thread::hardware_concurrency())));
    int running = threads - 1;
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads - 1));
    for (int i = 1; i < threads; ++i)
        workers.emplace_back([&] {
            work([&] { return stop.load(std::memory_order_relaxed); });
            std::lock_guard lock(doneMutex);
            --running;
            doneSignal.notify_all();
        });
    auto askHalt = [&] {
        if (!stop && halt && halt())
            stop = true;
        return stop.load();
    };
    work(askHalt);
    {
        // The halt check goes on being asked while the other bands finish.
        std::unique_lock lock(doneMutex);
        while (running > 0) {
            if (doneSignal.wait_for(lock, std::chrono::milliseconds(20), [&] { return running == 0; }))
                break;
            lock.unlock();
            askHalt();
            lock.lock();
        }
    }
    for (std::thread& t : workers)
        t.join();
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
    if (objects) {
        *objects = 0;
        for (int64_t c : counts)
            *objects += c;
    }
    const bool halted = stop.load();
    if (!halted && use)
        use(picture);
    return !halted;
}

} // namespace

bool VXDrawJobRaster(CVXJob& job, int w, int h, const VXJobRasterMapping& mapping,
                     const std::function<void(const IndexedPixels&)>& use, const std::function<bool()>& halt,
                     int64_t* objects, int bands)
{
    return DrawRaster(job, w, h, mapping, nullptr, use, halt, objects, bands);
}

bool VXDrawJobRaster(CVXJob& job, IndexedImage& image, const VXJobRasterMapping& mapping,
                     const std::function<bool()>& halt, int64_t* objects, int bands)
{
    image.Fill(0);
    const int w = image.Width(), h = image.Height();
    IndexedPixels pixels = image.Pixels();
    // Bands draw straight into the image; a single band into a raster of its own, copied. A halted
    // draw leaves the image cleared, whichever way it was drawn.
    const bool finished = DrawRaster(
        job, w, h, mapping, &pixels,
        [&](const IndexedPixels& drawn) {
            if (drawn.bits == pixels.bits)
                return;
            for (int y = 0; y < h && drawn.bits; ++y)
                std::memcpy(image.Row(y), drawn.PixelAddress(0, y), size_t(w));
        },
        halt, objects, bands);
    if (!finished)
        image.Fill(0);
    return finished;
}
