// Saving and loading a workfile of one million pads and straight traces, and the model's own
// storage per object. Targets: 200 MB/s of file bytes or faster both ways (saving without the
// final flush to disk; the flushed save is measured beside it), and 32 bytes or less per object.
//
// bytes_per_second counts the file's bytes; bytes_per_object is the model's storage (records,
// chunk blocks, chunk summaries, polygon tables and chunk pointers) divided by its objects.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <memory>

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxsynth.h"

namespace {

VXSynthRecipe MillionRecipe()
{
    VXSynthRecipe recipe;
    recipe.seed = 7;
    recipe.signalLayers = 2;
    recipe.pads = 250'000; // per layer: two layers of half pads, half straight traces
    recipe.traces = 250'000;
    recipe.arcs = 0;
    recipe.polygons = 0;
    recipe.toolsPerLayer = 64;
    return recipe;
}

CVXJob& MillionJob()
{
    static std::unique_ptr<CVXJob> job = VXMakeSyntheticJob(MillionRecipe());
    return *job;
}

template <class Obj>
size_t ListBytes(const VXChunkList<Obj>& list)
{
    size_t bytes = 0;
    for (int32_t c = 0; c < list.GetChunkCount(); ++c) {
        const auto* chunk = list.GetChunk(c);
        bytes += sizeof(*chunk) + size_t(chunk->GetCapacity()) * sizeof(Obj) +
                 chunk->Polygons().capacity() * sizeof(VXChunkPolygon) + sizeof(std::unique_ptr<VXChunk<Obj>>) +
                 sizeof(VXChunkSummary);
    }
    return bytes;
}

// Storage bytes and objects (an arc counts as one object of two records).
std::pair<double, double> ModelBytesAndObjects(CVXJob& job)
{
    double bytes = 0, objects = 0;
    for (int i = 0; i < 256; ++i) {
        CVXDataLayer* layer = job.GetNthDataLayer(i);
        if (!layer)
            continue;
        bytes += double(ListBytes(layer->Points()) + ListBytes(layer->Lines()));
        objects += double(layer->CountPoints() + layer->CountLines());
    }
    return {bytes, objects};
}

QByteArray SaveToMemory(CVXJob& job)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    CVXArchive ar(&buf, CVXArchive::store, "bench.vwk");
    job.Serialize(ar);
    return buf.data();
}

QString BenchPath() { return QDir::tempPath() + "/lumora-workfile-bench.vwk"; }

void Report(benchmark::State& state, CVXJob& job, int64_t fileBytes)
{
    const auto [bytes, objects] = ModelBytesAndObjects(job);
    state.SetBytesProcessed(int64_t(state.iterations()) * fileBytes);
    state.counters["objects"] = objects;
    state.counters["file_bytes"] = double(fileBytes);
    state.counters["bytes_per_object"] = objects > 0 ? bytes / objects : 0;
}

void BM_WorkfileSaveToMemory(benchmark::State& state)
{
    CVXJob& job = MillionJob();
    int64_t size = 0;
    for (auto _ : state) {
        QByteArray bytes = SaveToMemory(job);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    Report(state, job, size);
}
BENCHMARK(BM_WorkfileSaveToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

// A file written through the page cache, no flush to disk.
void BM_WorkfileSaveToFile(benchmark::State& state)
{
    CVXJob& job = MillionJob();
    const QString path = BenchPath();
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        CVXArchive ar(&file, CVXArchive::store, path);
        job.Serialize(ar);
    }
    Report(state, job, QFile(path).size());
    QFile::remove(path);
}
BENCHMARK(BM_WorkfileSaveToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's save: temporary file, flush to disk, rename, directory flush.
void BM_WorkfileSaveAtomicFlushed(benchmark::State& state)
{
    CVXJob& job = MillionJob();
    const QString path = BenchPath();
    for (auto _ : state)
        job.SaveWorkfileAtomically(path);
    Report(state, job, QFile(path).size());
    QFile::remove(path);
}
BENCHMARK(BM_WorkfileSaveAtomicFlushed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkfileLoadFromFile(benchmark::State& state)
{
    const QString path = BenchPath();
    MillionJob().SaveWorkfileAtomically(path);
    CVXJob loaded;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        CVXArchive ar(&file, CVXArchive::load, path);
        loaded.Serialize(ar);
    }
    Report(state, loaded, QFile(path).size());
    QFile::remove(path);
}
BENCHMARK(BM_WorkfileLoadFromFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorkfileLoadFromMemory(benchmark::State& state)
{
    QByteArray bytes = SaveToMemory(MillionJob());
    CVXJob loaded;
    for (auto _ : state) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        CVXArchive ar(&buf, CVXArchive::load, "bench.vwk");
        loaded.Serialize(ar);
    }
    Report(state, loaded, bytes.size());
}
BENCHMARK(BM_WorkfileLoadFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
