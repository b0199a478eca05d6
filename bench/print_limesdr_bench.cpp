// Printing the LimeSDR board of the shared samples (all its Gerber and drill files) to PDF: Fit to
// Page, every layer on one A4 page, no banner, 600 dpi, against the peer viewer's PDF export of
// the same files in the same run:
//   BM_LimePrintLoaded        the loaded job printed through the view (no import);
//   BM_LimePrintProcess/0     lumora-print as a process: import and print (wall time and peak
//                             memory, peak_rss_kb);
//   BM_LimePrintProcess/1     gerbv --export=pdf of the same files (skipped when gerbv is missing).
// The goals: printing the loaded job at least 3 times faster than the peer's whole export, import
// and print as one process at least 2.5 times faster, and a peak memory at most the peer's.
// Run with QT_QPA_PLATFORM=offscreen.

#include "benchapp.h"
#include "benchprocess.h"
#include "boardfiles.h"
#include "printjob.h"

#include "vxip/vximportfiles.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QStringList LimeFiles()
{
    return VXBoardLayerFiles("LUMORA_LIMESDR_DIR", "../shared/samples/boards/limesdr-qpcie-altium");
}

void BM_LimePrintLoaded(benchmark::State& state)
{
    VXBenchApplication();
    const QStringList files = LimeFiles();
    CLumoraDoc doc;
    doc.SetAutoDelete(false);
    QString error;
    if (files.isEmpty() || !VXImportFilesIntoJob(doc.GetJob(), files, &error)) {
        state.SkipWithError("LimeSDR files not found or not read (LUMORA_LIMESDR_DIR)");
        return;
    }
    doc.GetJob().UpdateLastUsed();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("lime.pdf"));
    for (auto _ : state) {
        if (!VXPrintDocumentToPdf(doc, pdf)) {
            state.SkipWithError("the print failed");
            return;
        }
    }
    state.counters["pdf_kb"] = double(QFileInfo(pdf).size()) / 1024.0;
}
BENCHMARK(BM_LimePrintLoaded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LimePrintProcess(benchmark::State& state)
{
    const QStringList files = LimeFiles();
    QTemporaryDir dir;
    std::vector<std::string> args;
    if (state.range(0) == 0) {
#ifdef LUMORA_PRINT_EXE
        args = {LUMORA_PRINT_EXE, "--output=" + dir.filePath("ours.pdf").toStdString()};
#endif
    } else {
        args = {"gerbv", "--export=pdf", "--output=" + dir.filePath("peer.pdf").toStdString()};
    }
    VXBenchProcessOnFiles(state, std::move(args), files, state.range(0) == 0 ? "lumora-print" : "gerbv");
}
BENCHMARK(BM_LimePrintProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
