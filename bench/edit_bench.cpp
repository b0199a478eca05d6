// The editing library on a synthetic board of about a million objects, one core. Above 100 ms a
// user feels the lag, so the bounds are: Select All and Unselect All 30 ms each; moving
// everything 150 ms and its undo 100 ms, with at most 64 bytes of journal per object; deleting
// everything and its undo 150 ms each; copying a tenth of the board and pasting it 150 ms;
// finding the object at a point 20 microseconds.
//
// Each case times the operation alone; the state it needs (marks, the edit to undo) is made
// and taken back with the timer paused.

#include <benchmark/benchmark.h>

#include <memory>

#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxsynth.h"
#include "vxje/vxjobeditor.h"

namespace {

CVXJob& Board()
{
    static std::unique_ptr<CVXJob> job = [] {
        auto j = VXMakeSyntheticJob(VXSynthRecipe::Board());
        for (int n = 0; n <= j->GetLastUsedDataLayer(); ++n)
            j->GetNthDataLayer(n)->UpdateExtents(2);
        return j;
    }();
    return *job;
}

int64_t ObjectCount(CVXJob& job)
{
    int64_t n = 0;
    for (int i = 0; i <= job.GetLastUsedDataLayer(); ++i)
        n += job.GetNthDataLayer(i)->CountPoints() + job.GetNthDataLayer(i)->CountLines();
    return n;
}

void Unmark(CVXJob& job)
{
    CVXJobEditor editor(&job);
    editor.SetMarked(0, nullptr, 1, nullptr);
}

void SelectAll(benchmark::State& state)
{
    CVXJob& job = Board();
    for (auto _ : state) {
        CVXJobEditor editor(&job);
        benchmark::DoNotOptimize(editor.SetMarked(1, nullptr, 1, nullptr));
        state.PauseTiming();
        Unmark(job);
        state.ResumeTiming();
    }
    state.counters["objects"] = double(ObjectCount(job));
}
BENCHMARK(SelectAll)->Unit(benchmark::kMillisecond);

void UnselectAll(benchmark::State& state)
{
    CVXJob& job = Board();
    for (auto _ : state) {
        state.PauseTiming();
        {
            CVXJobEditor editor(&job);
            editor.SetMarked(1, nullptr, 1, nullptr);
        }
        state.ResumeTiming();
        CVXJobEditor editor(&job);
        benchmark::DoNotOptimize(editor.SetMarked(0, nullptr, 1, nullptr));
    }
}
BENCHMARK(UnselectAll)->Unit(benchmark::kMillisecond);

// Moving everything, and (arg 1) undoing that move.
void ShiftAll(benchmark::State& state)
{
    CVXJob& job = Board();
    const bool undo = state.range(0) == 1;
    double journal = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            CVXJobEditor editor(&job);
            editor.SetMarked(1, nullptr, 0, nullptr);
        }
        if (!undo)
            state.ResumeTiming();
        {
            CVXJobEditor editor(&job);
            benchmark::DoNotOptimize(editor.shift_marked(100'000, 50'000, 1));
        }
        if (undo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        journal = double(job.GetUndoJournal().GetByteCount());
        benchmark::DoNotOptimize(job.UndoLastEdit());
        if (undo)
            state.PauseTiming();
        Unmark(job);
        state.ResumeTiming();
    }
    state.counters["journal_bytes_per_object"] = journal / double(ObjectCount(job));
}
BENCHMARK(ShiftAll)->Arg(0)->Arg(1)->ArgNames({"undo"})->Unit(benchmark::kMillisecond);

// Deleting everything, and (arg 1) undoing the delete.
void DeleteAll(benchmark::State& state)
{
    CVXJob& job = Board();
    const bool undo = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        Unmark(job);
        {
            CVXJobEditor editor(&job);
            editor.SetMarked(1, nullptr, 0, nullptr);
        }
        if (!undo)
            state.ResumeTiming();
        {
            CVXJobEditor editor(&job, 32953);
            benchmark::DoNotOptimize(editor.DeleteMarked(1, nullptr));
        }
        if (undo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        benchmark::DoNotOptimize(job.UndoLastEdit());
        if (!undo)
            state.ResumeTiming();
    }
    Unmark(job);
}
BENCHMARK(DeleteAll)->Arg(0)->Arg(1)->ArgNames({"undo"})->Unit(benchmark::kMillisecond);

// Copy a tenth of the board (a band across it) and paste it beside.
void CopyPasteTenth(benchmark::State& state)
{
    CVXJob& job = Board();
    const CVXRect board = VXSynthRecipe::Board().board;
    int64_t copied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Unmark(job);
        {
            CVXJobEditor editor(&job);
            CVXSelectionCriteria band({board.left, board.top, board.left + int32_t(board.Width() / 10), board.bottom}, 1, 0,
                                      0, 0, 1, 0, 0, 0);
            editor.SetMarked(1, band);
        }
        state.ResumeTiming();
        {
            CVXJobEditor editor(&job, 57637);
            editor.CopyMarkedToBuffer(nullptr);
            const CVXPoint ref = job.GetPasteRefPoint();
            benchmark::DoNotOptimize(editor.InsertBuffer(ref.x + 1'000'000, ref.y, 0, nullptr, 57637));
        }
        state.PauseTiming();
        copied = job.GetPasteBuffer().GetObjectCount();
        job.UndoLastEdit();
        job.GetPasteBuffer().Clear();
        state.ResumeTiming();
    }
    Unmark(job);
    state.counters["objects_copied"] = double(copied);
}
BENCHMARK(CopyPasteTenth)->Unit(benchmark::kMillisecond);

// The topmost object at 1,000 random points of the board; the time is per point.
void FindFirstAtRandomPoints(benchmark::State& state)
{
    CVXJob& job = Board();
    const CVXRect board = VXSynthRecipe::Board().board;
    VXSynthRng rng(7);
    std::vector<CVXPoint> points(1000);
    for (CVXPoint& p : points)
        p = {int32_t(rng.Below(uint64_t(board.Width()))), int32_t(rng.Below(uint64_t(board.Height())))};
    int64_t found = 0;
    for (auto _ : state) {
        for (const CVXPoint& p : points) {
            CVXSelectionCriteria pick({p.x - 1, p.y - 1, p.x + 1, p.y + 1}, 1, 0, 0, 1, 1, 0, 1, 25'400, 0);
            CVXJobEditor editor(&job);
            std::unique_ptr<CVXDrawRef> ref(editor.FindFirst(pick, 0, 0, 2));
            found += ref != nullptr;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
    state.counters["found_share"] = double(found) / double(int64_t(state.iterations()) * int64_t(points.size()));
    state.counters["us_per_point"] =
        benchmark::Counter(double(state.iterations()) * double(points.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FindFirstAtRandomPoints)->Unit(benchmark::kMillisecond);

} // namespace
