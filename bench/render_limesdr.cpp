// The whole road from files to a picture, on the LimeSDR board of the shared samples (all its
// Gerber and drill files, fitted to 1920 x 1080), against the peer viewer's export of the same
// files in the same run:
//   BM_LimeImportDrawWrite  import, draw and PNG write in this process;
//   BM_LimeImport/0         the import alone (/1 the files one after the other);
//   BM_LimeWritePng         the PNG writing alone;
//   BM_LimeRedraw/0         drawing the loaded job again (no import, no writing; /1 /8 /16: that
//                           many bands, 1 serial);
//   BM_LimeProcess/0        lumora-render as a process (wall time and peak memory, peak_rss_kb);
//   BM_LimeProcess/1        gerbv --export=png of the same files (skipped when gerbv is missing).
// The ratios asked for: import+draw+write at least 5 times faster than gerbv's export, redraw at
// least 20 times faster, lumora-render's peak memory at most half of gerbv's.

#include "benchprocess.h"
#include "boardfiles.h"
#include "render/vxjobraster.h"
#include "render/vxpngwriter.h"

#include "vxgdi/indexedimage.h"

#include "vxdb/vxjob.h"
#include "vxip/vximportfiles.h"
#include "vxip/vxinputs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

QStringList LimeFiles()
{
    return VXBoardLayerFiles("LUMORA_LIMESDR_DIR", "../shared/samples/boards/limesdr-qpcie-altium");
}

// The command-line import: files read at the same time, committed in order.
bool ImportAll(CVXJob& job, const QStringList& files)
{
    QString error;
    return VXImportFilesIntoJob(job, files, &error);
}

// One file after the other.
bool ImportEachInTurn(CVXJob& job, const QStringList& files)
{
    for (const QString& path : files) {
        CVXImportListNode node(&job, path);
        if (!node.Recognize())
            return false;
        if (node.ImportLyrTypeFile(node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED, 0) != 1)
            return false;
    }
    return true;
}

bool WritePng(IndexedImage& image, const QString& path)
{
    IndexedColourTable table;
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = qRgb(i, i, i);
    return VXWriteIndexedPng(path, image.Pixels(), table);
}

void BM_LimeImportDrawWrite(benchmark::State& state)
{
    const QStringList files = LimeFiles();
    if (files.isEmpty()) {
        state.SkipWithError("LimeSDR files not found (LUMORA_LIMESDR_DIR)");
        return;
    }
    QTemporaryDir dir;
    IndexedImage image(1920, 1080);
    for (auto _ : state) {
        CVXJob job;
        if (!ImportAll(job, files)) {
            state.SkipWithError("import failed");
            return;
        }
        VXJobRasterMapping m;
        VXFitJobToImage(job, 1920, 1080, &m);
        VXDrawJobRaster(job, image, m);
        WritePng(image, dir.filePath("lime.png"));
    }
}
BENCHMARK(BM_LimeImportDrawWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The import alone: /0 files read at the same time, /1 one after the other.
void BM_LimeImport(benchmark::State& state)
{
    const QStringList files = LimeFiles();
    if (files.isEmpty()) {
        state.SkipWithError("LimeSDR files not found (LUMORA_LIMESDR_DIR)");
        return;
    }
    for (auto _ : state) {
        CVXJob job;
        if (!(state.range(0) == 0 ? ImportAll(job, files) : ImportEachInTurn(job, files))) {
            state.SkipWithError("import failed");
            return;
        }
    }
}
BENCHMARK(BM_LimeImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The board imported and fitted to 1920 x 1080; false (the benchmark skipped) without it.
bool LoadFitted(benchmark::State& state, CVXJob& job, VXJobRasterMapping* mapping)
{
    const QStringList files = LimeFiles();
    if (files.isEmpty() || !ImportAll(job, files)) {
        state.SkipWithError("LimeSDR files not found or not read");
        return false;
    }
    VXFitJobToImage(job, 1920, 1080, mapping);
    return true;
}

void BM_LimeRedraw(benchmark::State& state)
{
    CVXJob job;
    VXJobRasterMapping m;
    if (!LoadFitted(state, job, &m))
        return;
    IndexedImage image(1920, 1080);
    // The banded draw must give the serial draw's pixels; the serial one also counts the objects.
    IndexedImage serial(1920, 1080);
    int64_t objects = 0;
    VXDrawJobRaster(job, serial, m, {}, &objects, 1);
    VXDrawJobRaster(job, image, m);
    for (int y = 0; y < image.Height(); ++y)
        if (std::memcmp(image.Row(y), serial.Row(y), size_t(image.Width())) != 0) {
            state.SkipWithError(("banded and serial pictures differ in row " + std::to_string(y)).c_str());
            return;
        }
    const int bands = int(state.range(0));
    for (auto _ : state) {
        VXDrawJobRaster(job, image, m, {}, nullptr, bands);
        benchmark::DoNotOptimize(image.Bits());
    }
    state.SetItemsProcessed(state.iterations() * objects);
}
// The argument is the band count: 0 the default (one per processor), 1 serial.
BENCHMARK(BM_LimeRedraw)->Arg(0)->Arg(1)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG writing alone, of the drawn board.
void BM_LimeWritePng(benchmark::State& state)
{
    CVXJob job;
    VXJobRasterMapping m;
    if (!LoadFitted(state, job, &m))
        return;
    IndexedImage image(1920, 1080);
    VXDrawJobRaster(job, image, m);
    QTemporaryDir dir;
    for (auto _ : state)
        WritePng(image, dir.filePath("lime.png"));
}
BENCHMARK(BM_LimeWritePng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LimeProcess(benchmark::State& state)
{
    const QStringList files = LimeFiles();
    QTemporaryDir dir;
    std::vector<std::string> args;
    if (state.range(0) == 0) {
#ifdef LUMORA_RENDER_EXE
        args = {LUMORA_RENDER_EXE, "--export=png", "--window=1920x1080",
                "--output=" + dir.filePath("ours.png").toStdString()};
#endif
    } else {
        args = {"gerbv", "--export=png", "--window=1920x1080", "--output=" + dir.filePath("peer.png").toStdString()};
    }
    VXBenchProcessOnFiles(state, std::move(args), files, state.range(0) == 0 ? "lumora-render" : "gerbv");
}
BENCHMARK(BM_LimeProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
