// The Query dialog on the synthetic board (VXSynthRecipe::Board(), every object marked: about
// 420,000 pad and hole rows and 600,000 trace rows), offscreen:
//   BM_QueryGather      gathering the four panes' rows; counter bytes_per_row: the heap the
//                       rows take with what they keep of their objects (target: under 500 ms,
//                       at most 200 bytes per row);
//   BM_QueryOpen        the dialog built, gathered and shown until its first list is painted
//                       (target: under 1 s);
//   BM_QuerySortPads/c  a click on column c of Pads/Holes (1 Layer, 2 Aperture, 3 Net End,
//                       4 Net, 5 X) over a history of two other columns, the chosen row found
//                       again (target: under 200 ms);
//   BM_QueryCsvPads     the Pads/Holes pane saved as CSV (target: under 1 s);
//   BM_QueryCancel      Cancel after browsing: every row's saved values compared and nothing
//                       written (target: under 200 ms);
//   BM_QueryStep/p      Ctrl+Down from the object page through 1,000 rows of Pads/Holes (p 1)
//                       or Traces/Routs (p 2), each row's page applied, given its object and
//                       reloaded; counter max_ms: the slowest step (target: under 10 ms a step),
//                       max_cpu_ms: the most processor time a step took;
//   BM_ObjectProperties the Properties sheet of one pad opened offscreen (target: under 50 ms).
// Run with QT_QPA_PLATFORM=offscreen.

#include "benchapp.h"

#include "query/objpage.h"
#include "query/querydlg.h"

#include "document/docshell.h"
#include "vx/propertysheet.h"

#include "vx/resources.h"
#include "vx/ui.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxsynth.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <malloc.h>
#include <time.h>

#include <chrono>
#include <memory>

namespace {

QApplication& App()
{
    static vx::FolderResourceProvider resources(QStringLiteral(":/lumora"));
    static bool once = (vx::SetResourceProvider(&resources), true);
    (void)once;
    return VXBenchApplication();
}

// The board with everything marked, made once.
CVXJob& Board()
{
    static std::unique_ptr<CVXJob> job = [] {
        VXSynthRecipe recipe = VXSynthRecipe::Board();
        recipe.markedFraction = 1;
        std::unique_ptr<CVXJob> j = VXMakeSyntheticJob(recipe);
        for (int slot = 0; slot < kVXDataLayerSlots; ++slot)
            if (CVXDataLayer* layer = j->GetNthDataLayer(slot); layer->HasObjects())
                layer->ChangeEditCodes(0, 0x10);
        j->RecountMarked();
        j->ClearChangeFlag();
        return j;
    }();
    return *job;
}

// A dialog whose panes exist, as OnInitDialog leaves them, without the modal loop.
std::unique_ptr<CVXQueryDlg> OpenDialog()
{
    App();
    auto dialog = std::make_unique<CVXQueryDlg>(&Board());
    dialog->BuildControls();
    dialog->OnInitDialog();
    return dialog;
}

// The processor time of this thread: a step's own cost, without the time the shared machine's
// other work takes the processor away in the middle of it.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

// Shows the dialog offscreen and paints the shown pane's list once; the dialog is then ended
// without its Cancel step.
class PaintDriver : public vx::ModalDriver {
public:
    void Drive(QDialog& dialog, int) override
    {
        auto& query = static_cast<CVXQueryDlg&>(dialog);
        query.Pane(query.GetCurrentPane()).List()->viewport()->grab();
        painted = clock.nsecsElapsed() * 1e-9;
        query.EndDialog(vx::IDCANCEL);
    }
    void NotEnded(QDialog&, int) override {}
    void Finished(QDialog&, int, int) override {}

    QElapsedTimer clock;
    double painted = 0;
};

void BM_QueryGather(benchmark::State& state)
{
    App();
    Board();
    size_t rows = 0, bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<CVXQueryDlg>(&Board());
        const size_t before = HeapInUse();
        state.ResumeTiming();
        dialog->GatherRows();
        state.PauseTiming();
        bytes = HeapInUse() - before;
        rows = 0;
        for (int pane = QUERYPANE_PARTS; pane <= QUERYPANE_PANELS; ++pane)
            rows += size_t(dialog->Pane(pane).GetRowCount());
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["bytes_per_row"] = rows ? double(bytes) / double(rows) : 0;
}
BENCHMARK(BM_QueryGather)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_QueryOpen(benchmark::State& state)
{
    App();
    Board();
    PaintDriver driver;
    vx::ModalDriver* previous = vx::SetModalDriver(&driver);
    for (auto _ : state) {
        CVXQueryDlg dialog(&Board());
        driver.clock.start();
        dialog.DoModal();
        state.SetIterationTime(driver.painted);
    }
    vx::SetModalDriver(previous);
}
BENCHMARK(BM_QueryOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_QuerySortPads(benchmark::State& state)
{
    const std::unique_ptr<CVXQueryDlg> dialog = OpenDialog();
    CVXQueryPaneBase& pane = dialog->Pane(QUERYPANE_PADS);
    const int column = int(state.range(0));
    pane.List()->selectRow(pane.GetRowCount() / 3);
    for (auto _ : state) {
        state.PauseTiming();
        pane.GetRow(0)->ClearSortHistory();
        pane.OnColumnClick(column == 6 ? 5 : 6);
        pane.OnColumnClick(column == 4 ? 3 : 4);
        const CVXQuerySortNode* chosen = pane.GetRow(pane.GetChosenRow());
        state.ResumeTiming();
        pane.OnColumnClick(column);
        benchmark::DoNotOptimize(pane.GetChosenRow());
        if (pane.GetRow(pane.GetChosenRow()) != chosen)
            state.SkipWithError("the chosen row was lost");
    }
}
BENCHMARK(BM_QuerySortPads)->DenseRange(1, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueryCsvPads(benchmark::State& state)
{
    const std::unique_ptr<CVXQueryDlg> dialog = OpenDialog();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pads.csv"));
    for (auto _ : state) {
        QString error;
        if (!dialog->Pane(QUERYPANE_PADS).WriteCsv(path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_QueryCsvPads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_QueryCancel(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<CVXQueryDlg> dialog = OpenDialog();
        // Browsing: rows of every pane chosen in turn.
        for (int pane = QUERYPANE_PARTS; pane <= QUERYPANE_PANELS; ++pane) {
            CVXQueryPaneBase& p = dialog->Pane(pane);
            for (int i = 0; i < p.GetRowCount() && i < 50; ++i)
                p.List()->selectRow(i * 997 % std::max(1, p.GetRowCount()));
        }
        const uint32_t version = Board().GetVersion();
        state.ResumeTiming();
        dialog->OnCancel();
        state.PauseTiming();
        if (Board().IsChanged() || Board().GetVersion() != version)
            state.SkipWithError("Cancel changed the job");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueryCancel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The program's object pages in the panes.
class PageShell : public IVXDocumentShell {
public:
    PageShell() : m_previous(VXSetDocumentShell(this)) {}
    ~PageShell() override { VXSetDocumentShell(m_previous); }
    vx::PropertyPage* CreateObjectPropPage(CVXDrawRef* ref) override { return ::CreateObjectPropPage(ref); }

private:
    IVXDocumentShell* m_previous;
};

void BM_QueryStep(benchmark::State& state)
{
    PageShell shell;
    const std::unique_ptr<CVXQueryDlg> dialog = OpenDialog();
    const int pane = int(state.range(0));
    dialog->SwitchPane(pane);
    dialog->show();
    CVXQueryPaneBase& p = dialog->Pane(pane);
    double slowest = 0, slowestCpu = 0, total = 0;
    int steps = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            QWidget* page = p.CurrentPage();
            if (!page) {
                state.SkipWithError("no page");
                return;
            }
            QElapsedTimer clock;
            clock.start();
            const double cpuBefore = ThreadCpuMs();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
            QCoreApplication::sendEvent(page, &key);
            const double ms = clock.nsecsElapsed() * 1e-6;
            slowestCpu = std::max(slowestCpu, ThreadCpuMs() - cpuBefore);
            slowest = std::max(slowest, ms);
            total += ms;
            ++steps;
        }
    }
    if (p.GetChosenRow() == 0)
        state.SkipWithError("the rows did not move");
    state.counters["max_ms"] = slowest;
    state.counters["max_cpu_ms"] = slowestCpu;
    state.counters["ms_per_step"] = steps ? total / steps : 0;
    dialog->hide();
}
BENCHMARK(BM_QueryStep)->Arg(QUERYPANE_PADS)->Arg(QUERYPANE_TRACES)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Ends a sheet as soon as it is built and initialised.
class EndDriver : public vx::ModalDriver {
public:
    void Drive(QDialog& dialog, int) override
    {
        dialog.grab();
        shown = clock.nsecsElapsed() * 1e-9;
        static_cast<vx::PropertySheet&>(dialog).EndDialog(vx::IDCANCEL);
    }
    void NotEnded(QDialog&, int) override {}
    void Finished(QDialog&, int, int) override {}

    QElapsedTimer clock;
    double shown = 0;
};

void BM_ObjectProperties(benchmark::State& state)
{
    const std::unique_ptr<CVXQueryDlg> dialog = OpenDialog();
    const std::unique_ptr<CVXDrawRef> ref = dialog->Pane(QUERYPANE_PADS).GetRow(0)->MakeRef();
    EndDriver driver;
    vx::ModalDriver* previous = vx::SetModalDriver(&driver);
    for (auto _ : state) {
        driver.clock.start();
        const std::unique_ptr<vx::PropertyPage> page(CreateObjectPropPage(ref.get()));
        vx::PropertySheet sheet(QStringLiteral("Properties"));
        sheet.SetNoApplyButton();
        sheet.AddPage(page.get());
        sheet.DoModal();
        state.SetIterationTime(driver.shown);
    }
    vx::SetModalDriver(previous);
}
BENCHMARK(BM_ObjectProperties)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
