// Layer Information on a real board and on a large synthetic one:
//   BM_LayerInfoLimeStatistics  the statistics of every layer of the LimeSDR board (all its
//                               Gerber and drill files of the shared samples, imported once
//                               outside the timing), the grand totals and the texts of the three
//                               pages for the first layer. Target: under 10 ms.
//   BM_LayerInfoLimeReport      the text report of all those layers. Target: under 10 ms.
//   BM_LayerInfoLimeSheet       the sheet made, shown offscreen on each of its three pages and
//                               closed. Target: under 100 ms, where a user starts to notice
//                               (the board's import alone takes about 50 ms).
//   BM_LayerInfoSyntheticBoard  the statistics of every layer of the generator's Board job
//                               (about a million objects). Target: under 25 ms.

#include "benchapp.h"
#include "boardfiles.h"

#include "query/vxlayerinfo.h"
#include "query/vxlayerinforeport.h"
#include "query/vxlayerinfosheet.h"

#include "foundation/vxlayeriter.h"
#include "vx/ui.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxsynth.h"
#include "vxdb/vxtool.h"
#include "vxip/vximportfiles.h"

#include <benchmark/benchmark.h>

#include <QDialog>

#include <memory>
#include <vector>

namespace {

// The LimeSDR board, imported on first use; null when its files are missing.
CVXJob* LimeJob()
{
    static std::unique_ptr<CVXJob> job = [] {
        const QStringList files = VXBoardLayerFiles("LUMORA_LIMESDR_DIR", "../shared/samples/boards/limesdr-qpcie-altium");
        auto j = std::make_unique<CVXJob>();
        QString error;
        if (files.isEmpty() || !VXImportFilesIntoJob(*j, files, &error))
            j.reset();
        return j;
    }();
    return job.get();
}

std::vector<std::unique_ptr<CVXLayerInfo>> AllLayerInfos(CVXJob* job)
{
    std::vector<std::unique_ptr<CVXLayerInfo>> infos;
    CVXDataLayerIterator layers(job, false, 0, true);
    while (layers.Next())
        infos.push_back(std::make_unique<CVXLayerInfo>(layers.GetCurrentLayer()));
    return infos;
}

// What the three pages show of a layer, without the widgets.
QStringList PageTexts(const CVXLayerInfo& info)
{
    QStringList texts{info.GetAbsoluteExtentsText(), info.GetUserExtentsText(), info.GetToolListText(),
                      info.GetPanelAbsoluteExtentsText(), info.GetPanelUserExtentsText()};
    const CVXToolList* list = info.GetLayer()->GetToolList();
    for (int i = 0; i < info.GetToolCount(); ++i) {
        if (info.GetToolFlashes(i) || info.GetToolDraws(i))
            texts << (list && list->GetToolAt(i) ? list->GetToolAt(i)->GetStrText(3) : QString());
    }
    for (int i = 0; i < info.GetCopyCount(); ++i)
        texts << info.GetShownLengthText(info.GetPanelXOffset(i)) << info.GetShownLengthText(info.GetPanelYOffset(i));
    return texts;
}

void BM_LayerInfoLimeStatistics(benchmark::State& state)
{
    CVXJob* job = LimeJob();
    if (!job) {
        state.SkipWithError("LimeSDR files not found (LUMORA_LIMESDR_DIR)");
        return;
    }
    int64_t objects = 0;
    for (auto _ : state) {
        const auto infos = AllLayerInfos(job);
        CVXLayerInfoTotals totals;
        objects = 0;
        for (const auto& info : infos) {
            info->AddToTotals(totals);
            objects += info->GetFlashCount() + info->GetDrawCount();
        }
        benchmark::DoNotOptimize(totals);
        benchmark::DoNotOptimize(PageTexts(*infos.front()));
    }
    state.counters["objects"] = double(objects);
}
BENCHMARK(BM_LayerInfoLimeStatistics)->Unit(benchmark::kMillisecond);

void BM_LayerInfoLimeReport(benchmark::State& state)
{
    CVXJob* job = LimeJob();
    if (!job) {
        state.SkipWithError("LimeSDR files not found (LUMORA_LIMESDR_DIR)");
        return;
    }
    const auto infos = AllLayerInfos(job);
    std::vector<const CVXLayerInfo*> pointers;
    CVXLayerInfoTotals totals;
    for (const auto& info : infos) {
        pointers.push_back(info.get());
        info->AddToTotals(totals);
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray report = CVXLayerReport(pointers, totals).WriteLayerReport();
        bytes = report.size();
        benchmark::DoNotOptimize(report.data());
    }
    state.counters["report_bytes"] = double(bytes);
}
BENCHMARK(BM_LayerInfoLimeReport)->Unit(benchmark::kMillisecond);

// Shows each page of the sheet once, then closes it.
class VisitPages : public vx::ModalDriver {
public:
    void Drive(QDialog& dialog, int) override
    {
        auto& sheet = static_cast<CVXLyrInfoPropSheet&>(dialog);
        for (int page = 1; page < sheet.GetPageCount(); ++page)
            sheet.SetActivePage(page);
        sheet.EndDialog(vx::IDCANCEL);
    }
    void NotEnded(QDialog&, int) override {}
    void Finished(QDialog&, int, int) override {}
};

class ActiveJob : public VXDefaultAppServices {
public:
    explicit ActiveJob(CVXJob* job) : m_job(job) {}
    CVXJob* GetActiveJob() override { return m_job; }

private:
    CVXJob* m_job;
};

void BM_LayerInfoLimeSheet(benchmark::State& state)
{
    VXBenchApplication();
    CVXJob* job = LimeJob();
    if (!job) {
        state.SkipWithError("LimeSDR files not found (LUMORA_LIMESDR_DIR)");
        return;
    }
    ActiveJob services(job);
    IVXAppServices* previousServices = VXSetProcessAppServices(&services);
    VisitPages driver;
    vx::ModalDriver* previousDriver = vx::SetModalDriver(&driver);
    for (auto _ : state) {
        CVXLyrInfoPropSheet sheet(QStringLiteral("Layer Information"));
        if (!sheet.InitForLayers(QStringLiteral("ALL"))) {
            state.SkipWithError("no layer");
            break;
        }
        sheet.DoModal();
    }
    vx::SetModalDriver(previousDriver);
    VXSetProcessAppServices(previousServices);
}
BENCHMARK(BM_LayerInfoLimeSheet)->Unit(benchmark::kMillisecond);

void BM_LayerInfoSyntheticBoard(benchmark::State& state)
{
    static const std::unique_ptr<CVXJob> job = VXMakeSyntheticJob(VXSynthRecipe::Board());
    int64_t objects = 0;
    for (auto _ : state) {
        const auto infos = AllLayerInfos(job.get());
        objects = 0;
        for (const auto& info : infos)
            objects += info->GetFlashCount() + info->GetDrawCount();
        benchmark::DoNotOptimize(objects);
    }
    state.counters["objects"] = double(objects);
    state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_LayerInfoSyntheticBoard)->Unit(benchmark::kMillisecond);

} // namespace
