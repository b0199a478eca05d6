// The explorer on a large job: 256 non-blank data layers (the generator's 120 signal layers, then
// hole/rout and unassigned layers), 127 physical layers and 384 listed tables, every item shown
// and selected. The tree is rebuilt after every explorer command, so Populate must stay quick and
// must not depend on the number of objects: Arg(10) has ten times the objects of Arg(1).

#include "explorer/vxexplorernodes.h"
#include "explorer/vxexplorertree.h"

#include "vx/popupmenu.h"
#include "vx/resources.h"
#include "vx/ui.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxsynth.h"
#include "vxdb/vxtool.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "lumora-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

// The program's own folder texts and menus.
vx::ResourceProvider& Resources()
{
    static vx::FolderResourceProvider resources(QStringLiteral(":/lumora"));
    vx::SetResourceProvider(&resources);
    return resources;
}

std::unique_ptr<CVXJob> MakeJob(int scale)
{
    VXSynthRecipe recipe = VXSynthRecipe::Board();
    recipe.signalLayers = 120;
    recipe.pads = 4'000 * scale;
    recipe.traces = 4'000 * scale;
    recipe.arcs = 0;
    recipe.polygons = 0;
    recipe.holes = 20'000 * scale;
    recipe.routs = 0;
    recipe.testPoints = 0;
    recipe.parts = 0;
    std::unique_ptr<CVXJob> job = VXMakeSyntheticJob(recipe);
    // The rest of the slots: hole/rout layers on the physical layers, then unassigned layers.
    int drill = 0;
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot) {
        CVXDataLayer* layer = job->GetNthDataLayer(slot);
        if (!layer->IsBlank())
            continue;
        if (drill < 60) {
            layer->SetToolListNum(128 + (drill % 128));
            layer->SetIsOnNthPhysicalLayer(1 + drill % 126, true);
            layer->SetName(QStringLiteral("Blind %1").arg(drill++));
        } else {
            layer->SetToolListNum(slot % 128);
            layer->SetName(QStringLiteral("Scratch %1").arg(slot));
        }
        layer->AppendPoint(CVXPointObj::Make(slot * 1000, 0, 0));
        job->NoteDataLayerChanged(slot);
    }
    for (int n = 1; n < kVXPhysicalLayerSlots; ++n) {
        CVXPhysicalLayer* physical = job->GetNthPhysicalLayer(n);
        if (physical->GetName().isEmpty())
            physical->SetName(QStringLiteral("Layer %1").arg(n));
        if (physical->GetType() == 1)
            physical->SetType(2);
    }
    for (int slot = 0; slot < kVXBOMSlot; ++slot) {
        CVXToolList* list = job->GetToolList(slot);
        if (list->IsEmpty())
            list->SetName(QStringLiteral("Table %1").arg(slot));
    }
    job->UpdateLastUsed();
    // Everything shown and selected.
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot)
        job->GetNthDataLayer(slot)->explorerShown = job->GetNthDataLayer(slot)->explorerSelected = 1;
    for (int n = 0; n < kVXPhysicalLayerSlots; ++n)
        job->GetNthPhysicalLayer(n)->explorerShown = job->GetNthPhysicalLayer(n)->explorerSelected = 1;
    for (int slot = 0; slot < kVXBOMSlot; ++slot)
        job->GetToolList(slot)->explorerShown = job->GetToolList(slot)->explorerSelected = 1;
    return job;
}

CVXJob& Job(int scale)
{
    static std::map<int, std::unique_ptr<CVXJob>> jobs;
    std::unique_ptr<CVXJob>& job = jobs[scale];
    if (!job)
        job = MakeJob(scale);
    return *job;
}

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
