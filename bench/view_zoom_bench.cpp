// A zoom step of the editor view on the demo job (resources/demo) at 1920 x 1080, against the
// peer viewer's export of the same files in the same run:
//   BM_ViewZoomStep/n        one zoom step of CVXView (in and out by turns): the mapping moves
//                            and the job is drawn through the view's surface manager into its
//                            back buffer and converted for the screen: /1 on the GUI thread
//                            alone, /0 in bands on threads (the view's default);
//   BM_ViewZoomStepRaster/n  the same two pictures through the whole-job raster and the same
//                            conversion (the view's drawing before it had a surface manager):
//                            /1 on one thread, as the view drew then, /0 in bands on threads;
//   BM_ViewDemoPeerExport    gerbv --export=png --window=1920x1080 of the demo files (skipped
//                            when gerbv is missing).
// The goal: a zoom step in under 1/20 of the peer's export time.
// Run with QT_QPA_PLATFORM=offscreen.

#include "demoview.h"
#include "render/vxjobraster.h"
#include "render/vxcolor.h"
#include "view/vxview.h"
#include "view/vxviewbands.h"

#include "document/lumoradoc.h"
#include "vxdb/vxjob.h"
#include "vxgdi/indexedimage.h"
#include "vxgdi/screensink.h"
#include "vxip/vximportfiles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

void BM_ViewZoomStep(benchmark::State& state)
{
    DemoView demo;
    if (!demo.Open()) {
        state.SkipWithError("demo job not read or the view not 1920 x 1080");
        return;
    }
    VXSetViewBandCount(int(state.range(0)));
    bool in = true;
    for (auto _ : state) {
        if (in)
            demo.view->OnZoomIn();
        else
            demo.view->OnZoomOut();
        in = !in;
        demo.view->DrawNow();
        benchmark::DoNotOptimize(demo.view->BackBuffer().bits);
    }
    VXSetViewBandCount(0);
}
BENCHMARK(BM_ViewZoomStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewZoomStepRaster(benchmark::State& state)
{
    DemoView demo;
    if (!demo.Open()) {
        state.SkipWithError("demo job not read or the view not 1920 x 1080");
        return;
    }
    // The two mappings the view steps between.
    const VXJobRasterMapping fitted = demo.view->Mapping().RasterMapping();
    demo.view->OnZoomIn();
    const VXJobRasterMapping zoomed = demo.view->Mapping().RasterMapping();
    IndexedImage image(kWidth, kHeight);
    ScreenSink sink;
    sink.SetColourTable(CVXColor(COLORREF(0)).ToRgbTable());
    sink.Resize(QSize(kWidth, kHeight));
    bool in = true;
    for (auto _ : state) {
        VXDrawJobRaster(demo.doc.GetJob(), image, in ? zoomed : fitted, {}, nullptr, int(state.range(0)));
        in = !in;
        sink.Convert(image.Pixels(), QRect(0, 0, kWidth, kHeight));
        benchmark::DoNotOptimize(sink.Image().constBits());
    }
}
BENCHMARK(BM_ViewZoomStepRaster)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewDemoPeerExport(benchmark::State& state)
{
    const QStringList files = DemoFiles();
    QTemporaryDir dir;
    QStringList args{QStringLiteral("--export=png"), QStringLiteral("--window=1920x1080"),
                     QStringLiteral("--output=") + dir.filePath("peer.png")};
    args += files;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess peer;
        peer.setStandardOutputFile(QProcess::nullDevice());
        peer.setStandardErrorFile(QProcess::nullDevice());
        peer.start(QStringLiteral("gerbv"), args);
        if (!peer.waitForStarted() || !peer.waitForFinished(-1) || peer.exitCode() != 0) {
            state.SkipWithError("gerbv not installed or failed");
            return;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_ViewDemoPeerExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
