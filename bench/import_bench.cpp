// Reading layer files into a job: bytes per second from the file to the committed layer, and the
// readers alone (into a sink that keeps nothing) to tell parsing from building.
//   BM_GerberIntoJob      the LimeSDR top copper (1.2 MB) of tests/data, recognised and imported;
//   BM_ExcellonIntoJob    the LimeSDR round-hole drill file of tests/data;
//   BM_GerberParseOnly / BM_ExcellonParseOnly   the same texts through the readers alone;
//   BM_LimeBoardIntoJob   every Gerber and drill file of the LimeSDR board into one job, from
//                         $LUMORA_SAMPLES/boards/limesdr-qpcie-altium (skipped when unset).
// Target: 100 MB/s or faster into the job.

#include "benchdata.h"

#include "vxip/vxexcellonparser.h"
#include "vxip/vxgerberparser.h"
#include "vxip/vxinputs.h"

#include "vxdb/vxjob.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string>

namespace {

std::string ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// One file into a fresh job as the import dialog does it; false when it is not read.
bool ImportInto(CVXJob& job, const QString& path)
{
    CVXImportListNode node(&job, path);
    if (!node.Recognize())
        return false;
    return node.ImportLyrTypeFile(node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_UNASSIGNED, 0) == 1;
}

void IntoJob(benchmark::State& state, const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    if (size <= 0) {
        state.SkipWithError(("missing " + path.toStdString()).c_str());
        return;
    }
    for (auto _ : state) {
        CVXJob job;
        if (!ImportInto(job, path)) {
            state.SkipWithError(("not imported: " + path.toStdString()).c_str());
            return;
        }
        benchmark::DoNotOptimize(job.GetNthDataLayer(0));
    }
    state.SetBytesProcessed(state.iterations() * size);
}

struct NullSink : IVXLayerSink {
    int64_t n = 0;
    void OnObject(const VXObject&) override { ++n; }
    void OnRegion(const VXContour& c, bool, int32_t) override { n += int64_t(c.segs.size()); }
};

template <class Parser>
void ParseOnly(benchmark::State& state, const QString& path)
{
    const std::string text = ReadAll(path);
    if (text.empty()) {
        state.SkipWithError(("missing " + path.toStdString()).c_str());
        return;
    }
    for (auto _ : state) {
        NullSink sink;
        Parser parser(sink, "bench");
        const VXParseResult res = parser.Parse(text);
        if (!res.ok) {
            state.SkipWithError(res.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(sink.n);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

const char* kLimeGtl = "gerber/boards/LimeSDR-QPCIe_1v2.GTL";
const char* kLimeDrill = "excellon/boards/LimeSDR-QPCIe_1v2-RoundHoles.TXT";

void BM_GerberIntoJob(benchmark::State& state) { IntoJob(state, VXBenchTestData(kLimeGtl)); }
BENCHMARK(BM_GerberIntoJob)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExcellonIntoJob(benchmark::State& state) { IntoJob(state, VXBenchTestData(kLimeDrill)); }
BENCHMARK(BM_ExcellonIntoJob)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GerberParseOnly(benchmark::State& state) { ParseOnly<VXGerberParser>(state, VXBenchTestData(kLimeGtl)); }
BENCHMARK(BM_GerberParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExcellonParseOnly(benchmark::State& state) { ParseOnly<VXExcellonParser>(state, VXBenchTestData(kLimeDrill)); }
BENCHMARK(BM_ExcellonParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LimeBoardIntoJob(benchmark::State& state)
{
    const QString samples = qEnvironmentVariable("LUMORA_SAMPLES");
    if (samples.isEmpty()) {
        state.SkipWithError("LUMORA_SAMPLES not set");
        return;
    }
    const QDir dir(QDir(samples).filePath(QStringLiteral("boards/limesdr-qpcie-altium")));
    QStringList files;
    qint64 bytes = 0;
    for (const QFileInfo& fi : dir.entryInfoList({"*.G*", "*.TXT"}, QDir::Files, QDir::Name)) {
        files << fi.absoluteFilePath();
        bytes += fi.size();
    }
    if (files.isEmpty()) {
        state.SkipWithError(("no LimeSDR files in " + dir.path().toStdString()).c_str());
        return;
    }
    for (auto _ : state) {
        CVXJob job;
        for (const QString& f : files) {
            if (!ImportInto(job, f)) {
                state.SkipWithError(("not imported: " + f.toStdString()).c_str());
                return;
            }
        }
        benchmark::DoNotOptimize(job.GetNthDataLayer(0));
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(std::to_string(files.size()) + " files");
}
BENCHMARK(BM_LimeBoardIntoJob)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
