// The query's CSV files: field quoting, whole files, and saves that fail.

#include "queryfixture.h"

#include "query/querycsv.h"
#include "query/querypane.h"

#include "vx/resources.h"
#include "vx/test/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using queryfixture::Job;

namespace {

// Gives each test its own job and temporary folder. The resource provider is process-wide state,
// so it is swapped in before the test and put back after it; as a member, m_resources is still
// alive when TearDown runs.
class QueryCsv : public testing::Test {
protected:
    void SetUp() override { m_previous = vx::SetResourceProvider(&m_resources); }
    void TearDown() override { vx::SetResourceProvider(m_previous); }

    // Two parts whose texts need quoting and a formula guard.
    void AddParts(CVXQueryListPropsFrame<CVXQueryPartNode>& pane)
    {
        CVXDataLayer* layer = m_job.PartLayer(2);
        CVXBOM* bom = m_job.job->GetBOM();
        // Part numbers belong to the BOM tools, and the parts below reach them through the tool
        // index in their last argument: R1 uses tool 0, the other part tool 1.
        bom->GetTool(0)->partNumber = QStringLiteral("10k, 1%");
        bom->GetTool(1)->partNumber = QStringLiteral("=2+3");
        const VXObjPos a = Job::Part(layer, 1'000'000, 2'000'000, QStringLiteral("R1"), 0);
        // Quotes and a line break in one text, so the field has to be wrapped and its quotes
        // doubled as well.
        const VXObjPos b = Job::Part(layer, -500'000, 0, QStringLiteral("Q\"1\"\r\nx"), 1);
        for (VXObjPos at : {a, b})
            pane.AddRow(CVXQueryPartNode({layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot}));
    }
    // The marker text keeps a file that cannot be opened apart from an empty one, which would
    // otherwise both read as no bytes.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    Job m_job;
    QTemporaryDir m_dir;
    vx::FolderResourceProvider m_resources{QStringLiteral(":/lumora")};
    vx::ResourceProvider* m_previous = nullptr;
};

} // namespace

// A comma, a quote or a line break wraps the field in quotes, and inner quotes are doubled. A text
// starting with =, +, - or @ gets an apostrophe in front, inside the quotes if there are any,
// unless it reads as a number: "-1.50000" and "+7" stay as they are, while "-5V", "-" and "-." are
// guarded. Characters beyond Latin-1 become one question mark each, even the one that takes two
// UTF-16 units.
TEST(QueryCsvField, QuotesGuardsAndLatin1)
{
    // clang-format off
    struct Case { QString text; QByteArray field; } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+1 V", "'+1 V"},
        {"-5V", "'-5V"},
        {"@cmd", "'@cmd"},
        {"=a,b", "\"'=a,b\""},
        {"-1.50000", "-1.50000"},
        {" -1.50000", " -1.50000"},
        {"+7", "+7"},
        {"-", "'-"},
        {"-.", "'-."},
        {QString::fromUtf8("caf\xc3\xa9"), "caf\xe9"},
        {QString::fromUtf8("\xce\xa9 ohm"), "? ohm"},
        {QString::fromUtf8("a\xf0\x9f\x98\x80z"), "a?z"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(VXCsvField(c.text), c.field) << c.text.toStdString();
}

TEST_F(QueryCsv, GoldenFileOfAPartPane)
{
    CVXQueryListPropsFrame<CVXQueryPartNode> pane;
    AddParts(pane);
    // The first title is empty because that column holds the row number. Each row ends in CR LF,
    // the last one too. A coordinate of 1'000'000 shows as 1.00000 with a blank where -0.50000 has
    // its sign, and the file keeps that blank.
    const QByteArray expected = ",Layer,Aperture,X,Y,Ref. Des.,Rot.,Part Number,Fid.\r\n"
                                "1,L3,C1, 1.00000, 2.00000,R1,0.000000,\"10k, 1%\",0\r\n"
                                "2,L3,C2,-0.50000, 0.00000,\"Q\"\"1\"\"\r\nx\",0.000000,'=2+3,0\r\n";
    // The text is checked before the file, so a formatting error shows up apart from a writing
    // error.
    EXPECT_EQ(pane.CsvText(), expected);
    const QString path = m_dir.filePath(QStringLiteral("parts.csv"));
    QString error;
    ASSERT_TRUE(pane.WriteCsv(path, &error)) << error.toStdString();
    EXPECT_EQ(Read(path), expected);
    // Saving twice gives the same bytes.
    ASSERT_TRUE(pane.WriteCsv(path, &error));
    EXPECT_EQ(Read(path), expected);
}

TEST_F(QueryCsv, ThePaneSavesInItsListOrder)
{
    CVXQueryListPropsFrame<CVXQueryPartNode> pane;
    AddParts(pane);
    pane.Create(nullptr);
    // Columns count from 0 with the row number first, so 3 is X. The second part at -0.50000 then
    // comes before the first at 1.00000.
    pane.OnColumnClick(3); // X ascending: the second part first
    const QList<QByteArray> lines = pane.CsvText().split('\n');
    ASSERT_GE(lines.size(), 3);
    // The row keeps its number 2 although it is now listed first. Only the start is compared,
    // because splitting at line feeds also cuts through the line break inside that part's quoted
    // text.
    EXPECT_TRUE(lines[1].startsWith("2,L3,C2,"));
}

TEST_F(QueryCsv, AnEmptyPaneSavesAnEmptyFile)
{
    CVXQueryListPropsFrame<CVXQueryPadNode> pane;
    const QString path = m_dir.filePath(QStringLiteral("empty.csv"));
    // A file with content stands at the path first, so the test shows that saving replaces it
    // instead of skipping the write. Without rows not even a title line is written.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QString error;
    ASSERT_TRUE(pane.WriteCsv(path, &error));
    EXPECT_EQ(Read(path), QByteArray());
}

TEST_F(QueryCsv, SaveThroughTheFileDialogAndAFailingSave)
{
    CVXQueryListPropsFrame<CVXQueryPartNode> pane;
    AddParts(pane);
    const QString good = m_dir.filePath(QStringLiteral("chosen.csv"));
    // The answer is queued before the message is sent, because the dialog opens and returns while
    // the message is handled.
    vx::test::ScriptedUiSeam().AnswerFileDialog({true, {good}, 0});
    vx::SendMessage(&pane, WM_QUERY_EXPORT, 0, 1);
    ASSERT_EQ(vx::test::ScriptedUiSeam().FileRequests().size(), 1);
    const vx::FileDialogRequest& request = vx::test::ScriptedUiSeam().FileRequests().front();
    EXPECT_EQ(request.mode, vx::FileDialogRequest::Save);
    EXPECT_EQ(request.defaultSuffix, "csv");
    EXPECT_EQ(request.filters.front(), "CSV (Comma Delimited) (*.csv)");
    EXPECT_EQ(Read(good), pane.CsvText());

    // A folder, and a folder that does not exist: one message naming the file and the reason.
    for (const QString& bad : {m_dir.path(), m_dir.filePath(QStringLiteral("no/such/dir/x.csv"))}) {
        // The log is emptied on each pass, so the count of one below belongs to this path alone.
        vx::test::Prompter().Clear();
        vx::test::Prompter().Answer(1);
        vx::test::ScriptedUiSeam().AnswerFileDialog({true, {bad}, 0});
        vx::SendMessage(&pane, WM_QUERY_EXPORT, 0, 1);
        ASSERT_EQ(vx::test::Prompter().Log().size(), 1) << bad.toStdString();
        const QString text = vx::test::Prompter().Log().front().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot save '%1': ").arg(bad))) << text.toStdString();
        // The wording of the reason is left open; the message only has to be longer than its fixed
        // beginning.
        EXPECT_GT(text.size(), QStringLiteral("Cannot save '%1': ").arg(bad).size());
    }
    // Choosing the folder itself must not replace or remove it.
    EXPECT_TRUE(QFileInfo(m_dir.path()).isDir());

    // Cancelling the file dialog writes nothing.
    vx::test::Prompter().Clear();
    vx::test::ScriptedUiSeam().AnswerFileDialog({false, {}, 0});
    vx::SendMessage(&pane, WM_QUERY_EXPORT, 0, 1);
    // A cancelled dialog is not reported as a failed save.
    EXPECT_TRUE(vx::test::Prompter().Log().isEmpty());
}

// A disk that fills up while the file is written: the old file stays as it was.
TEST_F(QueryCsv, AWriteThatFailsKeepsTheOldFile)
{
    CVXQueryListPropsFrame<CVXQueryPadNode> pane;
    CVXDataLayer* layer = m_job.PadLayer(0);
    // The X cell alone takes eight characters, so 200 rows make at least 1600 bytes, well over the
    // limit of 1000 set below.
    for (int i = 0; i < 200; ++i) {
        const VXObjPos at = Job::Pad(layer, i, i);
        pane.AddRow(CVXQueryPadNode({layer, layer->GetNthStepAndRepeat(0), at.chunk, at.slot}, CVXQueryPadNode::Pad));
    }
    const QString path = m_dir.filePath(QStringLiteral("pads.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old file");
    old.close();

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 1000;
    // Going over the limit raises SIGXFSZ, which by default ends the process. Once it is ignored,
    // the write itself returns an error, and that is the path under test.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    // The result is stored, not asserted here, so that no early return can skip restoring the
    // limit and the handler. Both hold for the whole process and would affect later tests.
    const bool written = pane.WriteCsv(path, &error);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Read(path), "old file");
    // The old file is the only one in the folder, so the failed save left no partial file beside
    // it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"pads.csv"});
}
