// Explorer edits on large jobs: Hide, then Edit, of every data layer through the tree's command
// (with the rebuild that follows each), moving and copying heavy layers onto a physical layer
// against light ones (a move must not copy objects), and reloading a real board against
// importing it.
//
//   BM_ExplorerHideThenEdit     the two commands in turn; ms_per_command is the figure
//   BM_ExplorerMoveLayers/0|1   ten empty (0) or ten signal layers of the Large job (1) moved onto
//                               another physical layer and back (two moves an iteration)
//   BM_ExplorerCopyLayers       the Ctrl copy of the ten signal layers (the copies deleted after)
//   BM_ExplorerLimeReload/0|1   importing the LimeSDR board through File > Import's session (0),
//                               reloading all its layers (1)

#include "boardfiles.h"
#include "explorerjob.h"

#include "explorer/vxexplorerdialogs.h"
#include "explorer/vxexploreredits.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxexplorertree.h"
#include "vxdb/vxprompter.h"
#include "vxip/vximportfiles.h"

#include <benchmark/benchmark.h>

#include <QItemSelection>
#include <QTreeWidgetItemIterator>

#include <chrono>

using namespace explorerbench;

namespace {

// Sessions run without a dialog: every file passes, no results sheet.
class QuietDialogs : public IVXExplorerDialogs {
public:
    bool VerifyTypes(CVXImportNodeArray&, std::vector<int>*) override { return true; }
    bool AssignTools(CVXImportNodeArray&, const std::vector<int>&) override { return true; }
    void ShowImportResults(CVXJob*, CVXImportNodeArray&) override {}
};

struct Quiet {
    QuietDialogs dialogs;
    VXScriptedPrompter prompter;
    IVXExplorerDialogs* previousDialogs = VXSetExplorerDialogs(&dialogs);
    IVXPrompter* previousPrompter = VXSetPrompter(&prompter);
    ~Quiet()
    {
        VXSetExplorerDialogs(previousDialogs);
        VXSetPrompter(previousPrompter);
    }
};

void BM_ExplorerHideThenEdit(benchmark::State& state)
{
    App();
    Resources();
    Quiet quiet;
    CVXJob& job = Job(1);
    CVXExplorerTreeCtrl tree(false);
    tree.resize(300, 800);
    tree.OnSetJob(&job);
    const auto selectDataLayers = [&] {
        tree.clearSelection();
        QItemSelection layers;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            if (dynamic_cast<CVXDataLyrTreeNode*>(CVXTreeCtrl::NodeOf(*it))) {
                const QModelIndex index = tree.indexFromItem(*it);
                layers.select(index, index);
            }
        }
        tree.selectionModel()->select(layers, QItemSelectionModel::Select);
        return layers.indexes().size();
    };
    int selected = 0;
    double seconds = 0;
    int64_t commands = 0;
    for (auto _ : state) {
        for (const uint32_t id : {33330u, 33329u}) { // Hide, then Edit
            state.PauseTiming();
            selected = int(selectDataLayers());
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            tree.RunExplorerCommand(id);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ++commands;
        }
    }
    state.counters["selected"] = selected;
    state.counters["ms_per_command"] = commands ? seconds * 1e3 / double(commands) : 0;
}
BENCHMARK(BM_ExplorerHideThenEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Large job's first ten signal layers, which hold most of its objects, and ten layers that
// hold nothing on the same physical layers. A move takes layers to other slots, so the layers are
// found again by name after each. The layers go in turn onto the physical layers of the first
// two signal layers.
struct MoveJob {
    std::unique_ptr<CVXJob> job = VXMakeSyntheticJob(VXSynthRecipe::Large());
    QStringList heavy, light;
    std::vector<int> physical;
    explicit MoveJob(bool withEmptyLayers = true)
    {
        for (int slot = 0; slot < kVXDataLayerSlots && heavy.size() < 10; ++slot) {
            CVXDataLayer* layer = job->GetNthDataLayer(slot);
            if (layer->IsBlank() || layer->GetPhysicalLayerMembership() <= 0 ||
                layer->CountPoints() + layer->CountLines() == 0)
                continue;
            layer->SetName(QStringLiteral("Heavy %1").arg(slot));
            heavy << layer->GetName();
            physical.push_back(layer->GetPhysicalLayerMembership());
        }
        for (int slot = kVXDataLayerSlots - 1; withEmptyLayers && slot >= 0 && light.size() < heavy.size(); --slot) {
            CVXDataLayer* layer = job->GetNthDataLayer(slot);
            if (!layer->IsBlank())
                continue;
            layer->SetName(QStringLiteral("Empty %1").arg(slot));
            layer->SetIsOnNthPhysicalLayer(physical[size_t(light.size())], true);
            light << layer->GetName();
        }
    }
    std::vector<CVXDataLayer*> Find(const QStringList& names) const
    {
        std::vector<CVXDataLayer*> found;
        for (int slot = 0; slot < kVXDataLayerSlots; ++slot) {
            CVXDataLayer* layer = job->GetNthDataLayer(slot);
            if (names.contains(layer->GetName()))
                found.push_back(layer);
        }
        return found;
    }
    static int64_t Objects(const std::vector<CVXDataLayer*>& layers)
    {
        int64_t n = 0;
        for (const CVXDataLayer* l : layers)
            n += l->CountPoints() + l->CountLines();
        return n;
    }
};

MoveJob& Large()
{
    static MoveJob job;
    return job;
}

void BM_ExplorerMoveLayers(benchmark::State& state)
{
    App();
    Resources();
    Quiet quiet;
    MoveJob& large = Large();
    CVXJob& job = *large.job;
    const QStringList& names = state.range(0) ? large.heavy : large.light;
    if (names.size() != 10 || large.physical[0] == large.physical[1]) {
        state.SkipWithError("the job has not ten such layers on two physical layers");
        return;
    }
    CVXPhysicalLayer* home = job.GetNthPhysicalLayer(large.physical[0]);
    CVXPhysicalLayer* away = job.GetNthPhysicalLayer(large.physical[1]);
    if (!home || !away) {
        state.SkipWithError("the job has not ten such layers on two physical layers");
        return;
    }
    QString err;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CVXDataLayer*> layers = large.Find(names);
        state.ResumeTiming();
        if (!MoveDataLayers(layers, away, false, err)) {
            state.SkipWithError(err.toStdString().c_str());
            break;
        }
        state.PauseTiming();
        layers = large.Find(names);
        state.ResumeTiming();
        if (!MoveDataLayers(layers, home, false, err)) {
            state.SkipWithError(err.toStdString().c_str());
            break;
        }
    }
    state.counters["objects"] = double(MoveJob::Objects(large.Find(names)));
    state.counters["moves"] = 2; // per iteration: there and back
}
BENCHMARK(BM_ExplorerMoveLayers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One copy on a job of its own: the copies fill free slots, so a second copy would differ.
void BM_ExplorerCopyLayers(benchmark::State& state)
{
    App();
    Resources();
    Quiet quiet;
    MoveJob large(false); // the copies need the free slots
    CVXJob& job = *large.job;
    CVXPhysicalLayer* onto = large.physical.size() < 2 ? nullptr : job.GetNthPhysicalLayer(large.physical[1]);
    if (large.heavy.size() != 10 || !onto) {
        state.SkipWithError("the job has not ten signal layers on physical layers");
        return;
    }
    const std::vector<CVXDataLayer*> layers = large.Find(large.heavy);
    QString err;
    for (auto _ : state) {
        if (!MoveDataLayers(layers, onto, true, err))
            state.SkipWithError(err.toStdString().c_str());
    }
    state.counters["objects"] = double(MoveJob::Objects(layers));
}
BENCHMARK(BM_ExplorerCopyLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ExplorerLimeReload(benchmark::State& state)
{
    App();
    Resources();
    Quiet quiet;
    const QStringList files =
        VXBoardLayerFiles("LUMORA_LIMESDR_DIR", "../shared/samples/boards/limesdr-qpcie-altium");
    if (files.isEmpty()) {
        state.SkipWithError("LimeSDR files not found");
        return;
    }
    CVXJob job;
    QString err;
    if (!VXImportFilesIntoJob(job, files, &err)) {
        state.SkipWithError(err.toStdString().c_str());
        return;
    }
    std::vector<int> layers;
    for (int slot = 0; slot < kVXDataLayerSlots; ++slot) {
        if (!job.GetNthDataLayer(slot)->IsBlank())
            layers.push_back(slot);
    }
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // File > Import's session, as the user imports the board.
            CVXJob fresh;
            bool tables = false;
            if (!RunImportSession(&fresh, IMPORT_SESSION_PLACED, files, &tables, err, 0))
                state.SkipWithError(err.toStdString().c_str());
            state.PauseTiming(); // the job's teardown is not the import's
        } else if (!ReloadLayers(&job, layers, err)) {
            state.SkipWithError(err.toStdString().c_str());
            break;
        }
        if (state.range(0) == 0)
            state.ResumeTiming();
    }
    state.counters["layers"] = double(layers.size());
}
BENCHMARK(BM_ExplorerLimeReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
