// The tool-report assistant: converting reports into tool-list files, and the shape-name scan that
// recognition runs on every file it does not know.
//   BM_ConvertApertureReport     a 10,000-line aperture report converted and written (target < 50 ms);
//   BM_ConvertMatchingFiles      100 reports of 1,000 lines through one wildcard (target < 1 s);
//   BM_ShapeNameScan/...         bytes per second of ApimpFileContainsShapeNames on 16 MB without a
//                                shape word, of which it reads the head (kApimpShapeScanBytes):
//                                drill-program text, and prose of short words (target 100 MB/s or
//                                more).

#include "toolreports.h"

#include "vxai/vxapimp.h"
#include "vxai/vxtoollistparser.h"

#include "vxdb/vxjob.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

QByteArray ApertureReport(int lines)
{
    return VXApertureReport(lines, QLatin1StringView("  "), {"ROUND", "RECT", "OBLONG", "OCTAGON", "SQUARE"});
}

void ApertureFormat(CVXToolListParser& parser)
{
    parser.AddDelimiter(u' ');
    parser.SetStartRow(3);
    ToolFieldLayout& l = parser.GetLayout();
    l.dcode = 1, l.shape = 2, l.x = 3, l.y = 4, l.rotation = 5;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void BM_ConvertApertureReport(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString report = dir.filePath("report.rep");
    if (!Write(report, ApertureReport(10'000))) {
        state.SkipWithError("cannot write the report");
        return;
    }
    CVXJob job;
    for (auto _ : state) {
        CVXToolListParser parser(&job, QString(), 0);
        ApertureFormat(parser);
        unsigned unknown = 0, lines = 0;
        if (!parser.ConvertReportFile(report, dir.filePath("out.apr"), unknown, lines) || lines != 10'000) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
}
BENCHMARK(BM_ConvertApertureReport)->Unit(benchmark::kMillisecond);

void BM_ConvertMatchingFiles(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray text = ApertureReport(1'000);
    for (int i = 0; i < 100; ++i)
        if (!Write(dir.filePath(QStringLiteral("report%1.rep").arg(i, 3, 10, QLatin1Char('0'))), text)) {
            state.SkipWithError("cannot write the reports");
            return;
        }
    CVXJob job;
    for (auto _ : state) {
        CVXToolListParser parser(&job, QString(), 0);
        ApertureFormat(parser);
        if (!parser.ConvertMatchingFiles(&job, dir.filePath("*.REP"), dir.filePath("out.apr"))) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
}
BENCHMARK(BM_ConvertMatchingFiles)->Unit(benchmark::kMillisecond);

// 16 MB of text of one kind, without any word that names a shape.
QByteArray ScanText(int kind)
{
    QByteArray line;
    if (kind == 0)
        line = "X012345Y067890D01*\nX012400Y067990D02*\nG01X013000Y068000D01*\nT03\nM02*\n";
    else
        line = "The board has four layers and the top side carries most of the parts; see notes.\r\n";
    QByteArray text;
    text.reserve(16 << 20);
    while (text.size() < (16 << 20))
        text += line;
    return text;
}

void BM_ShapeNameScan(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.txt");
    const QByteArray text = ScanText(int(state.range(0)));
    if (!Write(path, text)) {
        state.SkipWithError("cannot write the file");
        return;
    }
    CVXJob job;
    for (auto _ : state) {
        if (ApimpFileContainsShapeNames(path, &job) != 0) {
            state.SkipWithError("a shape word was found");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * std::min<int64_t>(text.size(), kApimpShapeScanBytes));
}
BENCHMARK(BM_ShapeNameScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
