// The import dialogs on large sessions, offscreen:
//   BM_VerifyTypes256        256 files (the Gerber and drill files of tests/data, boards included,
//                            repeated) recognised, and Verify Types made, filled and painted once
//                            (goal: 200 ms);
//   BM_ImportResultsNextFile the File Import Results sheet, all three pages loaded, the Errors
//                            page shown, steps to a file whose layer holds 10,000 load results (the
//                            import library's cap) and uses a 10,000-tool aperture table; the step
//                            and the sheet's repaint (goal: 150 ms);
//   BM_ImportErrorsSave      those 10,000 rows saved as the error list (goal: 50 ms).

#include "benchapp.h"
#include "benchdata.h"

#include "import/vximpresults.h"
#include "import/vxverifytypes.h"

#include "vx/resources.h"
#include "vx/ui.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"
#include "vxip/vxinputs.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

// Runs a dialog's DoModal through a script, without an event loop.
class BenchDriver : public vx::ModalDriver {
public:
    // Installing happens in the initialiser, so the driver that was active before is kept and the
    // destructor puts it back. Drivers must therefore be destroyed in the reverse order of their
    // creation.
    BenchDriver() : m_previous(vx::SetModalDriver(this)) {}
    ~BenchDriver() override { vx::SetModalDriver(m_previous); }
    // Must be set before DoModal: Drive calls it unchecked, and an empty std::function throws
    // std::bad_function_call.
    std::function<void(QDialog&)> script;
    void Drive(QDialog& dialog, int) override { script(dialog); }
    void NotEnded(QDialog&, int) override {}
    void Finished(QDialog&, int, int) override {}

private:
    vx::ModalDriver* m_previous;
};

vx::FolderResourceProvider& Resources()
{
    static vx::FolderResourceProvider resources(QStringLiteral(":/lumora"));
    // Registered again on each call, while the provider itself is made once and, being static,
    // outlives the benchmarks that use it.
    vx::SetResourceProvider(&resources);
    return resources;
}

// The layer files of the test data, boards first, repeated to count.
QStringList SessionFiles(int count)
{
    QStringList files;
    for (const char* folder : {"gerber/boards", "excellon/boards", "gerber", "excellon"}) {
        const QDir d(VXBenchTestData(QLatin1String(folder)));
        // Sorted by name, so the same folder contents give the same session on each run.
        for (const QString& name : d.entryList(QDir::Files, QDir::Name))
            if (!name.startsWith(QLatin1String("README")) && !name.startsWith(QLatin1String("LICENSE")))
                files << d.filePath(name);
    }
    QStringList session;
    // The empty test also keeps the modulo from dividing by zero. With 100 files and a count of
    // 256, the list runs through them twice and then takes the first 56; the result is either
    // empty or exactly count long.
    for (int i = 0; !files.isEmpty() && i < count; ++i)
        session << files[i % files.size()];
    return session;
}

void BM_VerifyTypes256(benchmark::State& state)
{
    // Comes first because the dialog and its grab need a QApplication.
    VXBenchApplication();
    Resources();
    const QStringList paths = SessionFiles(256);
    if (paths.size() != 256) {
        state.SkipWithError("no test data");
        return;
    }
    CVXJob job;
    BenchDriver driver;
    int rows = 0, recognised = 0;
    driver.script = [&](QDialog& d) {
        // The cast is unchecked: this driver may only be active while a Verify Types dialog runs.
        auto& dialog = static_cast<CVXImportVerifyTypesDlg&>(d);
        dialog.resize(900, 700);
        benchmark::DoNotOptimize(dialog.grab());
        rows = dialog.GetList()->Model()->rowCount();
        dialog.EndDialog(vx::IDCANCEL);
    };
    for (auto _ : state) {
        CVXImportNodeArray nodes;
        nodes.reserve(size_t(paths.size()));
        // Reset for each iteration, so the counter reports one session and not the sum over all
        // iterations.
        recognised = 0;
        for (const QString& path : paths) {
            nodes.emplace_back(&job, path);
            if (nodes.back().Recognize()) {
                nodes.back().m_bInclude = true;
                ++recognised;
            }
        }
        // The dialog works on the nodes through a pointer, so they are declared before it and
        // destroyed after it.
        CVXImportVerifyTypesDlg dialog(&nodes);
        dialog.DoModal();
    }
    state.counters["rows"] = rows;
    state.counters["recognised"] = recognised;
}
BENCHMARK(BM_VerifyTypes256)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two imported Gerber files, each with a layer of 10,000 load results (warnings and errors with
// line numbers and data) and a 10,000-tool aperture table of its own.
struct ResultsRig {
    static constexpr int kResults = 10'000;
    static constexpr int kTools = 10'000;

    ResultsRig()
    {
        Resources();
        for (int f = 0; f < 2; ++f) {
            int ok = 0;
            CVXAperList* list = job.GetNewAperList(ok);
            list->SetName(QStringLiteral("Apertures %1").arg(f + 1));
            list->GrowToNTools(kTools);
            const int shapes[] = {1, 3, 4, 5, 6, 0, 2, 7, 8, 10};
            for (int i = 0; i < kTools; ++i) {
                CVXAperture* a = list->GetTool(i);
                a->SetToolSelectCode(10 + i);
                a->SetShape(shapes[i % 10]);
                // The multipliers scatter the sizes: tool 1 gets 107,919 by 154,729. The products
                // are int; the one for the height would overflow with more than 20,506 tools.
                a->SetWidth(100'000 + (i * 7919) % 5'000'000);
                a->SetHeight(50'000 + (i * 104'729) % 2'000'000);
            }
            // Stored in both the layer's import record and the file's node, so the two carry the
            // same number: 1 for the first file, 2 for the second.
            const int context = f + 1;
            CVXDataLayer* layer = job.GetNthDataLayer(f);
            layer->SetName(QStringLiteral("layer%1.gbr").arg(f + 1));
            layer->SetAperListNum(list->GetAperListNum());
            layer->ImportRecord().loadContext = context;
            layer->ImportRecord().importMark = true;
            auto root = std::make_unique<CVXResult>(QStringLiteral("Load results"), nullptr, 5);
            for (int i = 0; i < kResults; ++i) {
                auto r = std::make_unique<CVXResult>(
                    i % 7 == 0 ? QStringLiteral("Undefined aperture D%1 selected").arg(10 + i % 900)
                               : QStringLiteral("Arc with zero radius drawn as a line"),
                    nullptr, 2);
                // Every seventh result, starting with the first, gets severity 2: 1,429 of the
                // 10,000. The other 8,571 get severity 1.
                r->SetSeverity(i % 7 == 0 ? 2 : 1);
                r->SetLineNumber(100 + i * 3);
                r->SetDataText(QStringLiteral("X%1Y%2D01").arg(i * 17).arg(i * 29));
                root->AppendChild(std::move(r));
            }
            // One more child with an empty text, so the root holds 10,001 children, not 10,000.
            root->AppendChild(std::make_unique<CVXResult>(QString(), nullptr, 7));
            layer->SetLoadResults(std::move(root));

            CVXImportListNode node(&job, QStringLiteral("/cam/layer%1.gbr").arg(f + 1));
            node.m_nLoadFlavor = LF_GERBER;
            node.m_bImported = true;
            node.m_nLoadContext = context;
            node.SetImportDestination(IMPDEST_UNASSIGNED);
            files.push_back(node);
        }
    }

    // Members are initialised in declaration order and before the constructor's body, so the
    // application exists before the job and before Resources() is called.
    QApplication& app = VXBenchApplication(); // before any widget
    // Declared before the files, whose nodes are given its address, so that it is destroyed after
    // them.
    CVXJob job;
    CVXImportNodeArray files;
};

ResultsRig& Results()
{
    // Built on the first call, outside any timed loop, and shared by both benchmarks that follow;
    // whatever one changes in it, the next one sees.
    static ResultsRig rig;
    return rig;
}

void BM_ImportResultsNextFile(benchmark::State& state)
{
    ResultsRig& rig = Results();
    BenchDriver driver;
    size_t rows = 0;
    int tools = 0;
    driver.script = [&](QDialog& d) {
        auto& sheet = static_cast<CVXImpRsltViewerPropSheet&>(d);
        sheet.resize(900, 700);
        // Visiting page 2 and then page 1 gets the pages loaded before timing starts and leaves
        // page 1 showing; the grab below takes the first paint out of the measurement too.
        sheet.SetActivePage(2);
        sheet.SetActivePage(1);
        benchmark::DoNotOptimize(sheet.grab());
        // The timed loop runs inside the script, while DoModal is active, so making and opening
        // the sheet is not measured.
        for (auto _ : state) {
            sheet.ShowNextFile();
            benchmark::DoNotOptimize(sheet.grab());
            state.PauseTiming();
            if (sheet.GetIndex() != 1) {
                state.SkipWithError("the sheet did not step");
                break;
            }
            rows = sheet.ErrorsPage().Model()->Rows().size();
            tools = sheet.ToolsPage().GetTable() ? sheet.ToolsPage().GetTable()->GetNTools() : 0;
            // Goes back to index 0 with the timer paused, so each iteration times the same step
            // from the first file to the second.
            sheet.ShowPreviousFile();
            state.ResumeTiming();
        }
        // Also reached after the break above, so the dialog is ended on failure as well.
        sheet.EndDialog(vx::IDCANCEL);
    };
    CVXImpRsltViewerPropSheet sheet(&rig.job, &rig.files);
    sheet.DoModal();
    state.counters["rows"] = double(rows);
    state.counters["tools"] = tools;
}
BENCHMARK(BM_ImportResultsNextFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportErrorsSave(benchmark::State& state)
{
    ResultsRig& rig = Results();
    std::vector<VXImpRsltRow> rows;
    // The rows are collected once, before the loop, so only the saving is timed.
    if (!VXFillImpRsltRows(rig.files[0], IMPRSLT_CNC, &rows, nullptr)) {
        state.SkipWithError("no rows");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("errors.txt"));
    const QString header = QStringLiteral("Import Errors for file %1").arg(rig.files[0].GetFullFilename());
    for (auto _ : state) {
        QString error;
        if (!VXSaveImpRsltRows(path, header, rows, IMPRSLT_CNC, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.counters["rows"] = double(rows.size());
    // Read while dir still exists: the temporary folder and the file in it are removed when the
    // function returns.
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_ImportErrorsSave)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
