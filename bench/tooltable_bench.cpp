// The tool-table grid on one aperture table of 10,000 tools (synthetic shapes, every tenth a
// formula shape) in a 1920 x 1080 window, offscreen:
//   BM_ToolTableFill       SetToolList and the first paint (goal: 100 ms);
//   BM_ToolTableSort       a click on Dimension 1 with two earlier columns in the sort history,
//                          and the repaint (goal: 50 ms);
//   BM_ToolTablePageDown   one Page Down and its repaint (goal: 16 ms);
//   BM_ToolTableAppend     a tool appended by editing the blank row: every row made anew, the
//                          editor opened, the repaint (goal: 50 ms).
// The dialogs over a job whose 10,000-tool aperture table is used by a layer of 1,000,000 pads:
//   BM_ToolTableEditorOpen    the editor made (its backup), filled, painted once, closed by OK
//                             (goal: 150 ms);
//   BM_ToolTableEditorCancel  Cancel after Compress: the table restored and the 1,000,000 tool
//                             numbers written back (goal: 200 ms);
//   BM_SelectToolOpen         Select Tool over the aperture tables (10,000 tools in all) made,
//                             filled and painted once (goal: 100 ms).
// Run with QT_QPA_PLATFORM=offscreen.

#include "benchapp.h"

#include "tooltables/vxapertoolnode.h"
#include "tooltables/vxtooltablectrl.h"
#include "tooltables/vxtooltableeditor.h"
#include "tooltables/vxtoolselect.h"

#include "vx/ui.h"
#include "vxdb/vxlayer.h"

#include "vx/resources.h"
#include "vxdb/vxjob.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>

#include <functional>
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

// Runs a dialog's DoModal through a script, without an event loop.
class BenchDriver : public vx::ModalDriver {
public:
    std::function<void(QDialog&)> script;
    void Drive(QDialog& dialog, int) override { script(dialog); }
    void NotEnded(QDialog&, int) override {}
    void Finished(QDialog&, int, int) override {}
};

// The table of the rig drawn with by a layer of a million pads, made once.
TableRig& UsedRig()
{
    static bool made = false;
    TableRig& rig = Rig();
    if (!made) {
        made = true;
        CVXDataLayer* layer = rig.job.GetNthDataLayer(0);
        layer->SetAperListNum(rig.list->GetAperListNum());
        for (int i = 0; i < 1'000'000; ++i)
            layer->AppendPoint(CVXPointObj::Make(i % 1000 * 10'000, i / 1000 * 10'000, i % TableRig::kTools));
    }
    return rig;
}

void BM_ToolTableEditorOpen(benchmark::State& state)
{
    TableRig& rig = UsedRig();
    BenchDriver driver;
    vx::SetModalDriver(&driver);
    driver.script = [](QDialog& d) {
        auto& editor = static_cast<CVXToolTableEditor&>(d);
        editor.resize(1920, 1080);
        benchmark::DoNotOptimize(editor.grab());
        editor.OnOK();
    };
    for (auto _ : state) {
        CVXToolTableEditor editor(rig.list);
        editor.DoModal();
    }
    vx::SetModalDriver(nullptr);
}
BENCHMARK(BM_ToolTableEditorOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToolTableEditorCancel(benchmark::State& state)
{
    TableRig& rig = UsedRig();
    BenchDriver driver;
    vx::SetModalDriver(&driver);
    for (auto _ : state) {
        state.PauseTiming();
        driver.script = [&state](QDialog& d) {
            auto& editor = static_cast<CVXToolTableEditor&>(d);
            editor.OnCompress();
            state.ResumeTiming();
            editor.OnCancel();
            state.PauseTiming();
        };
        CVXToolTableEditor editor(rig.list);
        editor.DoModal();
        state.ResumeTiming();
    }
    vx::SetModalDriver(nullptr);
}
BENCHMARK(BM_ToolTableEditorCancel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectToolOpen(benchmark::State& state)
{
    TableRig& rig = Rig();
    BenchDriver driver;
    vx::SetModalDriver(&driver);
    driver.script = [](QDialog& d) {
        d.resize(1920, 1080);
        benchmark::DoNotOptimize(d.grab());
        static_cast<CVXToolSelectDlg&>(d).OnCancel();
    };
    for (auto _ : state) {
        QList<CVXToolSelectDlg::SelToolInfo> result;
        CVXToolSelectDlg dialog({rig.list}, false, &result, QStringLiteral("Select Tool"));
        dialog.DoModal();
    }
    vx::SetModalDriver(nullptr);
}
BENCHMARK(BM_SelectToolOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
