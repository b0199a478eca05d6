// The tool-table grid on one aperture table of 10,000 tools (synthetic shapes, every tenth a
// formula shape) in a 1920 x 1080 window, offscreen:
//   BM_ToolTableFill       SetToolList and the first paint (goal: 100 ms);
//   BM_ToolTableSort       a click on Dimension 1 with two earlier columns in the sort history,
//                          and the repaint (goal: 50 ms);
//   BM_ToolTablePageDown   one Page Down and its repaint (goal: 16 ms);
//   BM_ToolTableAppend     a tool appended by editing the blank row: every row made anew, the
//                          editor opened, the repaint (goal: 50 ms).
// Run with QT_QPA_PLATFORM=offscreen.

#include "benchapp.h"

#include "tooltables/vxapertoolnode.h"
#include "tooltables/vxtooltablectrl.h"

#include "vx/resources.h"
#include "vxdb/vxjob.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>

#include <memory>

namespace {

// The job, its table and a shown grid over it, made once.
struct TableRig {
    static constexpr int kTools = 10'000;

    TableRig()
    {
        vx::SetResourceProvider(&resources);
        int ok = 0;
        list = job.GetNewAperList(ok);
        const int shapes[] = {1, 3, 4, 5, 6, 0, 2, 7, 8, 10};
        list->GrowToNTools(kTools);
        for (int i = 0; i < kTools; ++i) {
            CVXAperture* a = list->GetTool(i);
            a->SetToolSelectCode(10 + i);
            if (i % 10 == 9) {
                a->SetShape(kShapeCustom);
                CVXFormulaCustomParamSet set;
                a->GetCustomToolDescription()->Create(15 + (i / 10) % 7, set, 1);
            } else {
                a->SetShape(shapes[i % 10]);
                a->SetWidth(100'000 + (i * 7919) % 5'000'000);
                a->SetHeight(50'000 + (i * 104'729) % 2'000'000);
            }
        }
        grid.resize(1920, 1080);
        grid.show();
        grid.SetToolList(list);
    }
    void Paint() { benchmark::DoNotOptimize(grid.grab()); }

    QApplication& app = VXBenchApplication(); // before any widget
    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    CVXJob job;
    CVXAperList* list = nullptr;
    CVXToolTableCtrl grid;
};

TableRig& Rig()
{
    static TableRig* rig = new TableRig;
    return *rig;
}

void BM_ToolTableFill(benchmark::State& state)
{
    TableRig& rig = Rig();
    for (auto _ : state) {
        rig.grid.SetToolList(rig.list);
        rig.Paint();
    }
}
BENCHMARK(BM_ToolTableFill)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToolTableSort(benchmark::State& state)
{
    TableRig& rig = Rig();
    rig.grid.SetToolList(rig.list);
    CVXAperToolNode::ClassHistory() = {{3, false}, {2, false}};
    for (auto _ : state) {
        rig.grid.OnColumnClick(7);
        rig.Paint();
    }
    CVXAperToolNode::ClassHistory().clear();
}
BENCHMARK(BM_ToolTableSort)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToolTablePageDown(benchmark::State& state)
{
    TableRig& rig = Rig();
    rig.grid.SetToolList(rig.list);
    rig.grid.SelectItem(0);
    int pages = 0;
    for (auto _ : state) {
        // Down through the table and back to the top.
        if (++pages == 200) {
            state.PauseTiming();
            rig.grid.SelectItem(0);
            pages = 0;
            state.ResumeTiming();
        }
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&rig.grid, &key);
        benchmark::DoNotOptimize(rig.grid.viewport()->grab());
    }
}
BENCHMARK(BM_ToolTablePageDown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToolTableAppend(benchmark::State& state)
{
    TableRig& rig = Rig();
    rig.grid.SetToolList(rig.list);
    for (auto _ : state) {
        rig.grid.EditCell(rig.grid.GetItemCount() - 1, 7);
        rig.Paint();
        state.PauseTiming();
        rig.list->RemoveNthTool(rig.list->GetNTools() - 1);
        rig.grid.RefreshRows(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ToolTableAppend)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
