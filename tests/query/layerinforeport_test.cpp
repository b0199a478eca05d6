// The text report, byte for byte against golden files (tests/data/layerinfo), and its text
// rules: Latin-1 for names from anywhere, CR LF line ends, 64-bit panel counts.

#include "layerinfo_fixture.h"

#include "query/vxlayerinforeport.h"

#include <QDir>
#include <QFile>

namespace {

using namespace layerinfotest;

using LayerReport = LayerInfoTest;

QByteArray Golden(const QString& name)
{
    QFile f(QStringLiteral(LUMORA_TEST_DATA "/layerinfo/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On a mismatch the report is left in the temporary folder for a look.
void ExpectGolden(const QByteArray& report, const QString& name)
{
    const QByteArray golden = Golden(name);
    if (report == golden)
        return;
    const QString actual = QDir::temp().filePath(QStringLiteral("actual-") + name);
    QFile out(actual);
    if (out.open(QIODevice::WriteOnly))
        out.write(report);
    ADD_FAILURE() << name.toStdString() << " differs; the report is in " << actual.toStdString();
}

QByteArray Report(const QString& text)
{
    CVXLyrInfoPropSheet sheet(QStringLiteral("Layer Information"));
    EXPECT_TRUE(sheet.InitForLayers(text)) << text.toStdString();
    return sheet.WriteLayerReport();
}

TEST_F(LayerReport, MatchesTheGoldenFiles)
{
    MakeBoard();
    // L1 as a 2 x 2 panel (turned and mirrored copies), L2 as 3 copies that are no grid.
    struct Case {
        const char* layers;
        const char* golden;
        std::function<void()> panel;
    };
    const Case cases[] = {
        {"L1-L2", "two-layers.txt", {}},
        {"L3", "one-copy-parts.txt", {}},
        {"L4", "testpoints.txt", {}},
        {"L1", "panel-2x2.txt",
         [&] { Copies(job.GetNthDataLayer(0), {{20 * kMm, 0}, {0, 10 * kMm}, {20 * kMm, 10 * kMm}}, {0, 2, 4}); }},
        {"L2", "panel-3-copies.txt",
         [&] { Copies(job.GetNthDataLayer(1), {{20 * kMm, 0}, {10'500'000, 12'345'678}}, {1, 0}); }},
    };
    for (const Case& c : cases) {
        if (c.panel)
            c.panel();
        const QByteArray report = Report(QLatin1String(c.layers));
        ExpectGolden(report, QLatin1String(c.golden));
        // Saving again gives the same bytes.
        EXPECT_EQ(Report(QLatin1String(c.layers)), report) << c.golden;
        EXPECT_FALSE(report.contains("\r\r")) << c.golden;
        EXPECT_EQ(report.count("\n"), report.count("\r\n")) << c.golden;
    }
}

TEST_F(LayerReport, NamesAreWrittenWholeInLatin1)
{
    // A name from an imported file: line breaks stay, what Latin-1 has not becomes "?".
    CVXDataLayer* layer = PadLayer(0, 0, 1, QString::fromUtf8("Top\r\nÄ€"));
    Pad(layer, 0, 0, 0);
    const QByteArray report = Report(QStringLiteral("L1"));
    EXPECT_TRUE(report.startsWith("Layer Information For : \r\nTop\r\n\xC4?\r\n\r\n\r\n")) << report.left(60).toStdString();
}

TEST_F(LayerReport, PanelCountsPassThe32BitRange)
{
    // 40,000 pads on 65,535 copies: 2,621,400,000 pads on the panel.
    CVXDataLayer* layer = PadLayer(0, 0, 1);
    for (int i = 0; i < 40'000; ++i)
        Pad(layer, i * 1000, 0, 0);
    std::vector<std::pair<int32_t, int32_t>> offsets;
    for (int i = 1; i < kVXMaxPlacements; ++i)
        offsets.push_back({0, i * 1000});
    Copies(layer, offsets);
    const CVXLayerInfo info(layer);
    ASSERT_EQ(info.GetCopyCount(), 65'535);
    const CVXLayerReport report({&info}, {});
    EXPECT_TRUE(report.WriteSummarySection(info).contains("Total Panel Pads Count : 2621400000  Total Panel Trace Count : 0 \r\n"));
    EXPECT_TRUE(report.WriteDetailSection(info).contains("Pads : 40000  Panel Pads Count : 2621400000  "));
}

} // namespace
