// The explorer's pages and dialogs on large jobs: Blind/Buried with 256 hole/rout layers over 127
// physical layers (opening to the first paint, one drag step), the explorer dialog's page for many
// selected layers, and Show/Hide Layers filling 256 rows.

#include "explorerjob.h"

#include "explorer/vxblindburieddlg.h"
#include "explorer/vxexplorerdlg.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxshowhidelayersdlg.h"
#include "explorer/vxspangrid.h"

#include <QMouseEvent>
#include <QPixmap>

#include <benchmark/benchmark.h>

using namespace explorerbench;

namespace {

// 127 named physical layers and 256 hole/rout layers with spans of one to eight layers.
std::unique_ptr<CVXJob> MakeDrillJob()
{
    auto job = std::make_unique<CVXJob>();
    for (int n = 1; n < kVXPhysicalLayerSlots; ++n) {
        CVXPhysicalLayer* physical = job->GetNthPhysicalLayer(n);
        physical->SetName(QStringLiteral("Layer %1").arg(n));
        physical->SetType(2);
    }
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot) {
        CVXToolList* list = job->GetToolList(128 + slot % 128);
        if (list->GetNTools() == 0)
            list->AppendNewTool();
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        layer->SetToolListNum(128 + slot % 128);
        layer->SetName(QStringLiteral("drill-%1.xln").arg(slot));
        const int first = 1 + slot % 120;
        for (int n = first; n < first + 1 + slot % 8; ++n)
            layer->SetIsOnNthPhysicalLayer(n, true);
        layer->AppendPoint(CVXPointObj::Make(slot * 1000, 0, 0));
        job->NoteDataLayerChanged(slot);
    }
    job->UpdateLastUsed();
    return job;
}

CVXJob& DrillJob()
{
    static std::unique_ptr<CVXJob> job = MakeDrillJob();
    return *job;
}

// From nothing to the dialog painted once: columns, rows and spans made, the grid laid out.
void BM_BlindBuriedOpen(benchmark::State& state)
{
    App();
    Resources();
    CVXJob& job = DrillJob();
    int rows = 0;
    for (auto _ : state) {
        CVXBlindBuriedDlg dialog(&job);
        dialog.Create();
        benchmark::DoNotOptimize(dialog.grab());
        rows = dialog.Grid()->GetRowCount();
        dialog.DestroyWindow();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_BlindBuriedOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step of a drag: the cursor enters the next cell line, the strip's span is set and the
// strip repainted.
void BM_BlindBuriedDragStep(benchmark::State& state)
{
    App();
    Resources();
    CVXBlindBuriedDlg dialog(&DrillJob());
    dialog.Create();
    CGridCtrl& grid = *dialog.Grid();
    QWidget* view = grid.viewport();
    const int row = 3;
    auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    // Counts the strip's paints, so that the numbers are known to include them.
    class PaintCounter : public QObject {
    public:
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
        int paints = 0;
    } counter;
    view->installEventFilter(&counter);
    QPixmap canvas(view->size());
    send(QEvent::MouseButtonPress, grid.CellCenter(row, 2), Qt::LeftButton);
    int col = 3;
    for (auto _ : state) {
        send(QEvent::MouseMove, grid.CellCenter(row, col), Qt::LeftButton);
        // The strip painted as the window system would ask for it.
        view->render(&canvas, QPoint(), QRegion(grid.StripRect(row)), QWidget::DrawChildren);
        col = col == 3 ? 4 : 3;
    }
    send(QEvent::MouseButtonRelease, grid.CellCenter(row, col), Qt::NoButton);
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
    view->removeEventFilter(&counter);
    dialog.DestroyWindow();
}
BENCHMARK(BM_BlindBuriedDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The data-layer nodes of the dialog's tree that pass the filter.
template <class Filter>
std::vector<CVXExplorerTreeNode*> DataLayerNodes(CVXTreeCtrl& tree, Filter filter)
{
    std::vector<CVXExplorerTreeNode*> nodes;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        auto* node = dynamic_cast<CVXDataLyrTreeNode*>(CVXTreeCtrl::NodeOf(*it));
        if (node && filter(*node->GetDataLayer()))
            nodes.push_back(node);
    }
    return nodes;
}

// Selecting many data layers in the explorer dialog after one other node: the page for the
// selection loaded (mixed values, table combo refilled). Arg(0): all 256 data layers of the
// large job (drill and other layers together); Arg(1): its layers with aperture tables, on
// the data-layer page.
void BM_ExplorerSelectDataLayers(benchmark::State& state)
{
    App();
    Resources();
    CVXJob& job = Job(1);
    VXSelectExplorerFolders(true);
    CVXExplorer dialog(&job);
    dialog.Create();
    const bool aperturesOnly = state.range(0) == 1;
    const std::vector<CVXExplorerTreeNode*> nodes = DataLayerNodes(*dialog.Tree(), [&](const CVXDataLayer& layer) {
        return !aperturesOnly || layer.GetToolListNum() < 128;
    });
    const std::vector<CVXExplorerTreeNode*> other = {CVXTreeCtrl::NodeOf(dialog.Tree()->topLevelItem(0))};
    for (auto _ : state) {
        state.PauseTiming();
        dialog.Sheet().SelectExplorerPage(other);
        state.ResumeTiming();
        dialog.Sheet().SelectExplorerPage(nodes);
    }
    state.counters["layers"] = double(nodes.size());
    state.counters["page"] = dialog.Sheet().GetShownPage()->GetTemplateId();
    dialog.DestroyWindow();
    VXSelectExplorerFolders(false);
}
BENCHMARK(BM_ExplorerSelectDataLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowHideFill(benchmark::State& state)
{
    App();
    Resources();
    CVXJob& job = Job(1);
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<CVXShowHideLayersDlg>();
        dialog->Create();
        state.ResumeTiming();
        dialog->FillLayerList(&job);
        state.PauseTiming();
        rows = dialog->m_rowCount;
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ShowHideFill)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
