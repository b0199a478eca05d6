// lumora-render's drawing and PNG writing (see drawmodule.h).

#include "drawmodule.h"

#include "render/vxcolor.h"
#include "render/vxjobraster.h"
#include "render/vxpngwriter.h"

#include "vxgdi/indexedimage.h"

#include "vxdb/vxjob.h"

#include <sys/mman.h>

#include <chrono>

namespace {

constexpr double kNmPerInch = 25'400'000.0;

void Draw(CVXJob& job, const LumoraDrawOptions& o, LumoraDrawResult* result)
{
    using Clock = std::chrono::steady_clock;
    // Never freed, as the job is not: the process ends when the picture is written. Its pages are
    // mapped in one call: touched one by one (a page fault each) they cost several milliseconds.
    IndexedPixels image{nullptr, o.width, o.height, IndexedStride(o.width)};
    const size_t bytes = size_t(image.stride) * size_t(image.height);
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    image.bits = mapped != MAP_FAILED ? static_cast<uint8_t*>(mapped) : (new IndexedImage(o.width, o.height))->Bits();
    VXJobRasterMapping mapping;
    if (o.dpi > 0) {
        mapping.pixelsPerUnit = o.dpi / kNmPerInch;
        mapping.left = o.originX * kNmPerInch;
        mapping.bottom = o.originY * kNmPerInch;
    } else {
        VXFitJobToImage(job, o.width, o.height, &mapping);
    }
    const std::function<bool()> halt = [&] { return o.stop && o.stop(); };
    const auto t0 = Clock::now();
    // The last drawing's bands deflate their own rows as soon as they are drawn.
    VXPngStrips png;
    for (int r = 0; r < o.repeat; ++r) {
        std::function<void(int, int)> rowsDrawn;
        if (r + 1 == o.repeat)
            rowsDrawn = [&](int y0, int y1) { png.Deflate(image, y0, y1); };
        if (!VXDrawJobRaster(job, image, mapping, halt, &result->objects, 0, rowsDrawn)) {
            result->stopped = true;
            return;
        }
    }
    const auto t1 = Clock::now();
    const CVXColor colours(COLORREF(0));
    result->written = png.Write(*o.output, image, colours.ToRgbTable());
    const auto t2 = Clock::now();
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    result->renderMs = ms(t1 - t0) / o.repeat;
    result->writeMs = ms(t2 - t1);
}

const LumoraDrawModule kModule{Draw};

} // namespace

extern "C" __attribute__((visibility("default"))) const LumoraDrawModule* LumoraRenderDrawModule()
{
    return &kModule;
}
