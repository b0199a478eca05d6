// The files of the CSV round trip (csv_roundtrip.py): random panes saved as CSV, beside the
// cells they show. Runs only when the script asks for it.

#include "queryfixture.h"

#include "query/querypane.h"

#include "vx/resources.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <random>

using queryfixture::Job;

namespace {

// Texts that a CSV reader trips over: separators, quotes, line breaks, formula starts, blanks,
// Latin-1 and characters beyond it.
QString RandomText(std::mt19937& rng)
{
    // The three escaped entries are UTF-8 bytes: one character inside Latin-1, one outside it, and
    // one that takes two UTF-16 units in a QString. "\r\n" is a piece of its own beside "\r" and
    // "\n", so each form of line break turns up often.
    static const QStringList pieces{"a",  "Z",  "7",  "0.5", ",",  "\"", "\r", "\n", "\r\n", "=",
                                    "+",  "-",  "@",  " ",   "'",  ";",  "\t", QString::fromUtf8("\xc3\xa9"),
                                    QString::fromUtf8("\xce\xa9"), QString::fromUtf8("\xf0\x9f\x98\x80"),
                                    "-1.5", "=SUM(A1)"};
    QString text;
    // Zero to five pieces, so about one text in six is empty.
    const int length = int(rng() % 6);
    for (int i = 0; i < length; ++i)
        text += pieces[int(rng() % pieces.size())];
    return text;
}

// The expected side of the comparison: a line of titles, then one line of cell texts for each row
// in the pane's order. A pane without rows gives an empty array with no title line, because the
// titles are asked of row 0.
QJsonArray Cells(const CVXQueryPaneBase& pane)
{
    QJsonArray lines;
    const CVXQuerySortNode* first = pane.GetRow(0);
    if (!first)
        return lines;
    QJsonArray titles;
    for (int c = 0; c < first->GetColumnCount(); ++c)
        titles.append(first->GetColumnTitle(c));
    lines.append(titles);
    for (int r = 0; r < pane.GetRowCount(); ++r) {
        QJsonArray cells;
        // The column count of row 0 serves each row, so all lines are as long as the title line.
        for (int c = 0; c < first->GetColumnCount(); ++c)
            cells.append(pane.GetRow(r)->GetCellText(c));
        lines.append(cells);
    }
    return lines;
}

// Writes name.csv and name.json from the same pane, so the two can be compared cell by cell. A
// failed ASSERT leaves only this function; the test still goes on to the next pane.
void Save(const CVXQueryPaneBase& pane, const QDir& dir, const QString& name)
{
    QString error;
    ASSERT_TRUE(pane.WriteCsv(dir.filePath(name + ".csv"), &error)) << error.toStdString();
    QFile json(dir.filePath(name + ".json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(Cells(pane)).toJson());
}

} // namespace

// The DISABLED_ prefix keeps a normal test run from starting this test; the directory variable is
// a second condition once disabled tests are asked for.
TEST(QueryCsvRoundTrip, DISABLED_WriteFiles)
{
    const QString out = qEnvironmentVariable("LUMORA_CSV_ROUNDTRIP_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "run by csv_roundtrip.py";
    vx::FolderResourceProvider resources(QStringLiteral(":/lumora"));
    vx::ResourceProvider* previous = vx::SetResourceProvider(&resources);
    // An unset or unreadable seed variable counts as 0, which is a seed like the others.
    std::mt19937 rng(qEnvironmentVariableIntValue("LUMORA_CSV_ROUNDTRIP_SEED"));

    Job f;
    CVXDataLayer* partLayer = f.PartLayer(3);
    CVXBOM* bom = f.job->GetBOM();
    for (int i = 0; i < 40; ++i) {
        // Reuses the tools the BOM already has and appends the rest until indexes 0 to 39 exist.
        // The parts below draw their tool index with rng() % 40, so the two numbers must stay
        // equal.
        CVXComponent* c = bom->GetNTools() <= i ? bom->AppendNewTool() : bom->GetTool(i);
        c->componentId = RandomText(rng);
        c->partNumber = RandomText(rng);
    }
    CVXQueryListPropsFrame<CVXQueryPartNode> parts;
    CVXQueryListPropsFrame<CVXQueryPanelNode> panels;
    CVXQueryListPropsFrame<CVXQueryPadNode> pads;
    for (int i = 0; i < 200; ++i) {
        // The casts let coordinates fall anywhere in the 32-bit range, negative ones included.
        const VXObjPos at = Job::Part(partLayer, int32_t(rng()), int32_t(rng()), RandomText(rng), int(rng() % 40));
        parts.AddRow(CVXQueryPartNode({partLayer, partLayer->GetNthStepAndRepeat(0), at.chunk, at.slot}));
    }
    for (int slot = 10; slot < 30; ++slot) {
        CVXDataLayer* layer = f.PadLayer(slot);
        layer->ImportRecord().path = RandomText(rng);
        const VXObjPos at = Job::Pad(layer, int32_t(rng()), int32_t(rng()), 0, queryfixture::kMarked, int(rng() % 1000));
        pads.AddRow(CVXQueryPadNode({layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot}, CVXQueryPadNode::Pad));
        // Each pad layer also gets one copy, with x below 100'000'000, y at 0 and a last argument
        // from 0 to 7.
        panels.AddRow(CVXQueryPanelNode(layer->AddStepAndRepeat({int32_t(rng() % 100'000'000), 0}, int(rng() % 8))));
    }
    const QDir dir(out);
    Save(parts, dir, QStringLiteral("parts"));
    Save(panels, dir, QStringLiteral("panels"));
    Save(pads, dir, QStringLiteral("pads"));
    // The provider is a local whose address was handed out, so the previous one goes back before
    // it is destroyed.
    vx::SetResourceProvider(previous);
}
