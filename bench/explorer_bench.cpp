// The explorer tree on the large job of explorerjob.h. The tree is rebuilt after every explorer
// command, so Populate must stay quick and must not depend on the number of objects.

#include "explorerjob.h"

#include "explorer/vxexplorernodes.h"
#include "explorer/vxexplorertree.h"

#include "vx/popupmenu.h"
#include "vx/ui.h"

#include <benchmark/benchmark.h>

using namespace explorerbench;

namespace {

void BM_ExplorerPopulate(benchmark::State& state)
{
    App();
    Resources();
    CVXJob& job = Job(int(state.range(0)));
    VXSelectExplorerFolders(true);
    CVXExplorerTreeCtrl tree(false);
    tree.resize(300, 800);
    tree.OnSetJob(&job);
    for (auto _ : state)
        benchmark::DoNotOptimize(tree.Populate());
    int items = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++items;
    state.counters["items"] = items;
    state.counters["selected"] = double(tree.SelectedItemsInOrder().size());
    VXSelectExplorerFolders(false);
}
BENCHMARK(BM_ExplorerPopulate)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExplorerRefreshNodes(benchmark::State& state)
{
    App();
    Resources();
    CVXJob& job = Job(1);
    VXSelectExplorerFolders(true);
    CVXExplorerTreeCtrl tree(false);
    tree.OnSetJob(&job);
    for (auto _ : state)
        tree.RefreshNodes(nullptr);
    VXSelectExplorerFolders(false);
}
BENCHMARK(BM_ExplorerRefreshNodes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The popup answers at once.
class NoPopupUi : public vx::QtUi {
public:
    int TrackPopup(vx::PopupMenu&, QPoint) override { return 0; }
};

// The context menu of every data layer on the physical layers, with its update pass.
void BM_ExplorerContextMenu(benchmark::State& state)
{
    App();
    Resources();
    CVXJob& job = Job(1);
    CVXExplorerTreeCtrl tree(false);
    tree.OnSetJob(&job);
    tree.clearSelection();
    QTreeWidgetItem* physical = tree.topLevelItem(1);
    QItemSelection layers;
    for (int p = 0; p < physical->childCount(); ++p) {
        for (int d = 0; d < physical->child(p)->childCount(); ++d) {
            const QModelIndex index = tree.indexFromItem(physical->child(p)->child(d));
            layers.select(index, index);
        }
    }
    tree.selectionModel()->select(layers, QItemSelectionModel::Select);
    NoPopupUi ui;
    vx::Ui* previous = vx::SetUi(&ui);
    for (auto _ : state)
        tree.ShowContextMenu(QPoint(10, 10));
    vx::SetUi(previous);
    state.counters["selected"] = double(tree.SelectedItemsInOrder().size());
}
BENCHMARK(BM_ExplorerContextMenu)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
