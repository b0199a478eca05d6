// Tool building and report conversion, on small reports and on real ones.

#include "toolreporttest.h"

#include "vxai/vxtoollistparser.h"

#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// Gtest builds a new fixture for each test, so nothing carries over between tests. The parser
// holds a pointer to job; members are destroyed in reverse order of declaration, so parser must
// stay declared after job to be gone before it.
class Conversion : public ::testing::Test {
protected:
    // An aperture format of blank-separated fields: D code, shape word, X, Y, rotation.
    CVXToolListParser& ApertureEngine()
    {
        // Replaces any earlier parser, so row ranges, keywords and layout changes made on the old
        // one are gone. References returned by an earlier call dangle after this.
        parser = std::make_unique<CVXToolListParser>(&job, QString(), 0);
        parser->AddDelimiter(u' ');
        ToolFieldLayout& l = parser->GetLayout();
        // Fields count from 1: in "D11 RECT 0.020 0.030 90" field 3 is 0.020 and field 5 is 90.
        // Field 3 serves as both X and custom file name; the shape word decides which is meant, as
        // in "D13 CUSTOM thermal.cap".
        l.dcode = 1, l.shape = 2, l.x = 3, l.y = 4, l.rotation = 5, l.custFileName = 3;
        return *parser;
    }
    // Converts text as a report; the counts in unknown and lines.
    bool Convert(const QByteArray& text, const QString& out)
    {
        // The same name is used for each call, so a later report replaces the earlier one.
        // Expected error texts in the tests contain this path.
        const QString report = dir.filePath("report.txt");
        WriteFile(report, text);
        return parser->ConvertReportFile(report, out, unknown, lines);
    }
    QString Out(const char* name = "out.apr") const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    CVXJob job;
    std::unique_ptr<CVXToolListParser> parser;
    // No test expects 99, so a count that the converter fails to set shows up as a mismatch.
    unsigned unknown = 99, lines = 99;
};

TEST_F(Conversion, RowsShapesAndUnknownShapes)
{
    CVXToolListParser& p = ApertureEngine();
    // The report has ten lines. Starting at row 3 skips the title and the heading, and two
    // trailing rows drop "end" and "total 8", which leaves rows 3 to 8: D10 to D15.
    p.SetStartRow(3);
    p.SetTrailingRows(2);
    ASSERT_TRUE(Convert("Aperture report\r\n"
                        "Code Shape Size\r\n"
                        "D10 ROUND 0.010\r\n"
                        "D11 RECT 0.020 0.030 90\r\n"
                        "D12 OBLONG 0.040 0.020 -90\r\n"
                        "D13 CUSTOM thermal.cap\r\n"
                        "D14 BLOB 0.010\r\n"
                        "D15 RECT 0.020\r\n"
                        "end\r\n"
                        "total 8\r\n",
                        Out()));
    EXPECT_EQ(lines, 6u);
    // Only D15 counts here: its shape word is known but its second size is missing. D14, whose
    // word BLOB is not known, becomes an undefined round instead and is not counted.
    EXPECT_EQ(unknown, 1u);
    auto list = ReadToolList<CVXAperList>(Out());
    // An ASSERT leaves the test at once, which keeps a null list from being dereferenced below.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetNTools(), 6);
    // A zero in w or h means that the size is not compared, not that it must be zero.
    struct Expected {
        int code, shape;
        int32_t w, h;
        bool defined, unknown;
    };
    // With the units left alone, sizes read as inches. D11 gives X 0.020, Y 0.030 and 90 degrees,
    // so its width becomes 0.030 and its height 0.020; -90 degrees on D12 swaps in the same way.
    const Expected expected[] = {
        {10, kShapeRound, Inch(0.010), 0, true, false},
        {11, kShapeRectangle, Inch(0.030), Inch(0.020), true, false}, // turned a quarter: sizes swap
        {12, kShapeOblong, Inch(0.020), Inch(0.040), true, false},
        {13, kShapeCustom, 0, 0, true, false},
        {14, kShapeRound, 0, 0, false, false}, // an unknown shape word: its code, not defined
        {15, kShapeRectangle, 0, 0, true, true},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const CVXAperture* a = list->GetTool(i);
        EXPECT_EQ(a->GetToolSelectCode(), expected[i].code);
        EXPECT_EQ(a->GetShape(), expected[i].shape);
        if (expected[i].w) {
            EXPECT_EQ(a->GetWidth(), expected[i].w);
        }
        if (expected[i].h) {
            EXPECT_EQ(a->GetHeight(), expected[i].h);
        }
        EXPECT_EQ(a->IsDefined(), expected[i].defined);
        EXPECT_EQ(a->IsUnknownShape(), expected[i].unknown);
    }
    // The name comes from field 3, the field that holds X for the other shapes.
    EXPECT_EQ(list->GetTool(3)->GetConstCustomToolDescription()->GetName(), "thermal.cap");
    // Converting a report writes a separate file and must leave the job it was given unmodified.
    EXPECT_FALSE(job.IsChanged());
}

TEST_F(Conversion, AperturesNumberedFromOneGetCodesByPosition)
{
    // The returned reference is not needed; the call is made for its effect of setting up parser.
    ApertureEngine();
    QByteArray report;
    for (int i = 1; i <= 66; ++i)
        report += QByteArray::number(i) + " ROUND 0.01\n";
    ASSERT_TRUE(Convert(report, Out()));
    auto list = ReadToolList<CVXAperList>(Out());
    ASSERT_TRUE(list);
    std::vector<int> expected;
    // The expected order is not numeric: positions 1 to 10 give 10 to 19, positions 11 and 12 give
    // 70 and 71, position 13 gives 20, positions 23 and 24 give 72 and 73, position 25 gives 30,
    // and positions 65 and 66 give 74 and 75.
    for (int c = 10; c <= 19; ++c)
        expected.push_back(c);
    expected.insert(expected.end(), {70, 71});
    for (int c = 20; c <= 29; ++c)
        expected.push_back(c);
    expected.insert(expected.end(), {72, 73});
    for (int c = 30; c <= 69; ++c)
        expected.push_back(c);
    expected.insert(expected.end(), {74, 75});
    std::vector<int> codes;
    for (int i = 0; i < list->GetNTools(); ++i)
        codes.push_back(list->GetTool(i)->GetToolSelectCode());
    // Vector equality covers length as well as order, so a lost or extra tool fails here too.
    EXPECT_EQ(codes, expected);

    // A first code of 10 is taken from the field, and so is every later one.
    ASSERT_TRUE(Convert("D10 ROUND 0.01\nD1 ROUND 0.01\nD55 ROUND 0.01\n", Out()));
    list = ReadToolList<CVXAperList>(Out());
    ASSERT_TRUE(list);
    // By position the second and third tools would be 11 and 12; 1 and 55 show that the fields
    // were used.
    EXPECT_EQ(list->GetTool(1)->GetToolSelectCode(), 1);
    EXPECT_EQ(list->GetTool(2)->GetToolSelectCode(), 55);
}

TEST_F(Conversion, FormulaShapes)
{
    CVXToolListParser& p = ApertureEngine();
    // With this unit setting sizes are millimetres, so the 2 in the first line is stored as
    // 2,000,000 nanometres.
    p.GetLayout().units = 1;
    p.GetLayout().rotation = 5;
    ASSERT_TRUE(Convert("D10 DIAMOND 2 1 45\nD11 DIAMOND 0 1\n", Out()));
    EXPECT_EQ(unknown, 1u);
    auto list = ReadToolList<CVXAperList>(Out());
    ASSERT_TRUE(list);
    const CVXAperture* diamond = list->GetTool(0);
    EXPECT_EQ(diamond->GetShape(), kShapeCustom);
    const CVXCustomToolDescription* d = diamond->GetConstCustomToolDescription();
    EXPECT_EQ(d->GetFormulaShape(), 15);
    // Must hold before the indexing below. The parameters follow the report's fields: X, Y, then
    // rotation. Lengths are read from nmValue and the angle from value.
    ASSERT_EQ(d->GetParams().size(), 3u);
    EXPECT_EQ(d->GetParams()[0].nmValue, 2'000'000);
    EXPECT_EQ(d->GetParams()[1].nmValue, 1'000'000);
    EXPECT_EQ(d->GetParams()[2].value, 45.0);
    EXPECT_TRUE(diamond->IsDefined());
    // A length of 0 is refused by the shape: a nameless custom aperture of unknown shape.
    const CVXAperture* refused = list->GetTool(1);
    EXPECT_EQ(refused->GetShape(), kShapeCustom);
    EXPECT_TRUE(refused->IsUnknownShape());
    EXPECT_EQ(refused->GetConstCustomToolDescription()->GetFormulaShape(), 0);
}

TEST_F(Conversion, DrillsInFixedColumns)
{
    const QByteArray report = "T01  0.0300  60000  100  PTH\r\n"
                              "T02  0.0400  70000  100  NPTH\r\n"
                              "T03  0.0500         100  pth\r\n";
    // The plated keyword is tested in both senses: a match means plated when implies is true and
    // not plated when it is false.
    for (const bool implies : {true, false}) {
        SCOPED_TRACE(implies);
        parser = std::make_unique<CVXToolListParser>(&job, QString(), 0);
        CVXToolListParser& p = *parser;
        p.SetListType(13);
        p.SetFixedWidth(true);
        ToolFieldLayout& l = p.GetLayout();
        // With fixed widths these are the character columns where fields start, counted from 1,
        // not field numbers. In the first row T01 starts at 1, 0.0300 at 6, 60000 at 14, 100 at 21
        // and PTH at 26.
        l.tcode = 1, l.diameter = 6, l.drillSpeed = 14, l.feedRate = 21, l.plated = 26;
        // The third row has the keyword in lower case and the first in upper case, and both must
        // match. NPTH contains the same letters but must not match, so the whole field is
        // compared.
        l.platedKeyword = "pth";
        l.impliesPlated = implies ? 1 : 0;
        // The column starts are given to the parser separately from the layout; the two sets of
        // numbers have to agree.
        for (int c : {1, 6, 14, 21, 26})
            p.AddColumnStart(c);
        ASSERT_TRUE(Convert(report, Out("out.rck")));
        EXPECT_EQ(lines, 3u);
        auto rack = ReadToolList<CVXDrillRack>(Out("out.rck"));
        ASSERT_TRUE(rack);
        ASSERT_EQ(rack->GetNTools(), 3);
        const CVXDrill* t1 = rack->GetTool(0);
        EXPECT_EQ(t1->GetToolSelectCode(), 1);
        EXPECT_EQ(t1->GetWidth(), Inch(0.03));
        EXPECT_EQ(t1->GetSpindleCode(), 60000);
        EXPECT_EQ(t1->GetFeedSpeed(), 100);
        EXPECT_EQ(t1->IsPlated(), implies);
        EXPECT_TRUE(t1->IsDefined());
        // 70,000 does not fit the spindle code: missing, so the drill is not defined.
        const CVXDrill* t2 = rack->GetTool(1);
        EXPECT_EQ(t2->GetToolSelectCode(), 2);
        EXPECT_EQ(t2->GetSpindleCode(), 0);
        EXPECT_FALSE(t2->IsDefined());
        // NPTH does not match the keyword, so T02 gets the opposite of the other two drills.
        EXPECT_EQ(t2->IsPlated(), !implies);
        // The speed column of T03 is blank. Fixed columns keep the feed rate of 100 in its own
        // field, and the missing speed leaves the drill undefined.
        EXPECT_FALSE(rack->GetTool(2)->IsDefined());
        EXPECT_EQ(rack->GetTool(2)->IsPlated(), implies);
    }
}

TEST_F(Conversion, RowRangesAndTheToolLimit)
{
    CVXToolListParser& p = ApertureEngine();
    // Starting at row 2 and dropping five trailing rows leaves nothing of a three-line report,
    // hence the count of 0 in the message.
    p.SetStartRow(2);
    p.SetTrailingRows(5);
    // No line in the row range: no tool, so nothing is written.
    EXPECT_FALSE(Convert("a\nb\nc\n", Out()));
    EXPECT_EQ(p.GetConvertError(),
              dir.filePath("report.txt") +
                  " gives no tool: no line in its row range has a tool code that reads (lines in the range: 0).");
    EXPECT_FALSE(QFile::exists(Out()));

    // Zero for both settings takes the whole report, so each generated line is in range.
    p.SetStartRow(0);
    p.SetTrailingRows(0);
    QByteArray report;
    // One line more than a list can hold. Codes start at 10, so they are taken from the field
    // rather than given by position.
    for (int i = 0; i < kVXMaxTools + 1; ++i)
        report += "D" + QByteArray::number(10 + i) + " ROUND 0.01\n";
    ASSERT_TRUE(Convert(report, Out()));
    // This counts lines that made a tool, not lines read: 16385 are read and the last makes none.
    // Passing the limit is not a failure; the conversion succeeds and the excess is reported in
    // the notes.
    EXPECT_EQ(lines, unsigned(kVXMaxTools));
    EXPECT_EQ(p.GetConversionNotes(), "Lines that made no tool because a tool list holds at most 16384 tools: 1.");
    auto list = ReadToolList<CVXAperList>(Out());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetNTools(), kVXMaxTools);
}

// What a line gives: formula corners, lines that are no tools, repeated codes, zero sizes.
TEST_F(Conversion, LinesAndTheToolsTheyMake)
{
    struct Tool {
        int code, shape;
        int32_t width;
        int32_t corner; // of a formula shape; -1: none
        bool defined, unknown;
    };
    // One row of the table: the report text and what must come of it. An empty tools list selects
    // the failure checks in the loop, and notes is then not compared.
    struct Case {
        const char* name;
        QByteArray report;
        std::vector<Tool> tools; // none: the conversion fails
        // Lines in range whose tool code does not read. Blank lines count: the second case has two
        // banners, two headings, one comment and one empty line, which makes 6.
        unsigned skipped;
        QString notes;
    };
    // The start of a binary file: three lines, no tool code.
    static const char binary[] = "\x7f""ELF\x02\x01\n\x00\x00\xff\n****\n";
    // The binary text is passed with its size because it contains zero bytes, which would
    // otherwise end it early. Its literal is split after \x7f because the E that follows is a hex
    // digit and would be taken into the escape.
    const Case cases[] = {
        {"the rounded rectangle keeps its corner, as the chamfered one does",
         "D10 RRECT 2 1 0 0.1\nD11 CRECT 2 1 0 0.1\nD12 RRECT 0.4 0.3 0 0.05\n",
         {{10, kShapeCustom, 0, 100'000, true, false},
          {11, kShapeCustom, 0, 100'000, true, false},
          // Narrower than the default corner allows: valid only with its own.
          {12, kShapeCustom, 0, 50'000, true, false}},
         0,
         ""},
        {"banners, repeated headings and comments between sections",
         "**** Apertures: section 1 ****\nD-Code Shape Size\nD10 ROUND 0.5\n; flashed pads\n"
         "**** Apertures: section 2 ****\nD-Code Shape Size\nD11 ROUND 0.6\n\n",
         {{10, kShapeRound, 500'000, -1, true, false}, {11, kShapeRound, 600'000, -1, true, false}},
         6,
         "6 lines made no tool: their tool code does not read."},
        {"a repeated code makes its tools and is said",
         "D10 ROUND 0.5\nD11 ROUND 0.6\nD10 ROUND 0.7\nD11 SQUARE 0.5\nD10 ROUND 0.5\n**\n",
         {{10, kShapeRound, 500'000, -1, true, false},
          {11, kShapeRound, 600'000, -1, true, false},
          {10, kShapeRound, 700'000, -1, true, false},
          {11, kShapeSquare, 500'000, -1, true, false},
          {10, kShapeRound, 500'000, -1, true, false}},
         1,
         "1 line made no tool: its tool code does not read.\n"
         "Given by more than one line (each line made a tool): D10, D11."},
        {"a zero-size round is a defined round", "D11 ROUND 0.0000\n", {{11, kShapeRound, 0, -1, true, false}}, 0,
         ""},
        {"a report without a tool code converts nothing", QByteArray(binary, sizeof binary - 1), {}, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new parser for each case keeps counts and notes of the previous case out of this one.
        CVXToolListParser& p = ApertureEngine();
        p.GetLayout().units = 1;
        // The corner follows the rotation, which is why the rows carry a 0 in field 5: "D10 RRECT
        // 2 1 0 0.1" has its corner of 0.1 mm in field 6.
        p.GetLayout().cornerRadius = 6;
        // The first argument names the shape and the second is the word that stands for it in the
        // report.
        p.SetShapeKeyword("ROUNDED RECTANGLE", "RRECT");
        p.SetShapeKeyword("CHAMFERED RECTANGLE", "CRECT");
        // The output path is shared by the cases, so a file left by an earlier one would break the
        // check that a failed conversion writes nothing.
        QFile::remove(Out());
        const bool converted = Convert(c.report, Out());
        // Checked before the branch, since skipped lines are counted for a failed conversion too:
        // 3 for the binary text.
        EXPECT_EQ(p.GetConversionCounts().skipped, c.skipped);
        if (c.tools.empty()) {
            EXPECT_FALSE(converted);
            EXPECT_TRUE(p.GetConvertError().endsWith(" gives no tool: no line in its row range has a tool code that "
                                                     "reads (lines in the range: 3)."))
                << p.GetConvertError().toStdString();
            EXPECT_FALSE(QFile::exists(Out()));
            continue;
        }
        ASSERT_TRUE(converted);
        EXPECT_EQ(lines, unsigned(c.tools.size()));
        EXPECT_EQ(p.GetConversionNotes(), c.notes);
        auto list = ReadToolList<CVXAperList>(Out());
        ASSERT_TRUE(list);
        ASSERT_EQ(list->GetNTools(), int(c.tools.size()));
        for (size_t i = 0; i < c.tools.size(); ++i) {
            SCOPED_TRACE(i);
            const Tool& t = c.tools[i];
            const CVXAperture* a = list->GetTool(int(i));
            EXPECT_EQ(a->GetToolSelectCode(), t.code);
            EXPECT_EQ(a->GetShape(), t.shape);
            EXPECT_EQ(a->IsDefined(), t.defined);
            EXPECT_EQ(a->IsUnknownShape(), t.unknown);
            // Formula shapes keep their sizes in parameters, so the corner is compared instead of
            // the width. It is the third of eight parameters, in nanometres: 0.05 mm gives 50,000.
            if (t.corner >= 0) {
                const auto& params = a->GetConstCustomToolDescription()->GetParams();
                ASSERT_EQ(params.size(), 8u);
                EXPECT_EQ(params[2].nmValue, t.corner);
            } else {
                EXPECT_EQ(a->GetWidth(), t.width);
            }
        }
    }
}

TEST_F(Conversion, FailuresWriteNothing)
{
    CVXToolListParser& p = ApertureEngine();
    // This file is never created, so opening it fails; the message must begin with its path.
    EXPECT_FALSE(p.ConvertReportFile(dir.filePath("missing.rep"), Out(), unknown, lines));
    EXPECT_TRUE(p.GetConvertError().startsWith(dir.filePath("missing.rep") + ": "));
    EXPECT_FALSE(QFile::exists(Out()));

    // Probe tables have no conversion.
    p.SetListType(14);
    EXPECT_FALSE(Convert("D10 ROUND 0.01\n", Out()));
    EXPECT_EQ(p.GetConvertError(), "Tool lists of type 14 cannot be written by the assistant.");
    EXPECT_FALSE(QFile::exists(Out()));

    // Back to an aperture list, so that the missing output folder is the only reason left to fail.
    // The converter does not create folders.
    p.SetListType(12);
    EXPECT_FALSE(Convert("D10 ROUND 0.01\n", dir.filePath("no/folder/out.apr")));
    EXPECT_FALSE(p.GetConvertError().isEmpty());

    CVXBOM bom;
    QString error;
    // The call accepts a CVXBOM, but it is not written as a tool list: the result is false and no
    // file appears.
    EXPECT_FALSE(p.WriteToolListFile(&job, bom, Out(), error));
    EXPECT_FALSE(QFile::exists(Out()));

    CVXToolListParser jobless(nullptr, QString(), 0);
    // Without a job the call throws instead of returning false with an error text. The report does
    // exist, left by the Convert calls above, so a missing input is not the cause.
    EXPECT_THROW(jobless.ConvertReportFile(dir.filePath("report.txt"), Out(), unknown, lines), std::bad_cast);
}

TEST_F(Conversion, EveryMatchingReportGoesIntoTheOneOutput)
{
    CVXToolListParser& p = ApertureEngine();
    QDir(dir.path()).mkdir("reports");
    WriteFile(dir.filePath("reports/a.rep"), "D10 ROUND 0.01\n");
    WriteFile(dir.filePath("reports/B.REP"), "D10 ROUND 0.01\nD11 ROUND 0.02\n");
    WriteFile(dir.filePath("reports/c.rep"), "D10 ROUND 0.01\nD11 ROUND 0.02\nD12 ROUND 0.03\n");
    WriteFile(dir.filePath("reports/other.txt"), "D10 ROUND 0.01\n");
    // The pattern's case differs from that of the file names and must not matter. Each converted
    // report replaces the output of the one before, so the file ends up holding only the last one.
    ASSERT_TRUE(p.ConvertMatchingFiles(&job, dir.filePath("reports/*.Rep"), Out()));
    auto list = ReadToolList<CVXAperList>(Out());
    ASSERT_TRUE(list);
    // These are the three tools of c.rep, the last in name order. Appending the reports would have
    // given 1 + 2 + 3 = 6.
    EXPECT_EQ(list->GetNTools(), 3);

    // A pattern without matches is a failure with its own message, not an empty success.
    EXPECT_FALSE(p.ConvertMatchingFiles(&job, dir.filePath("reports/*.none"), Out()));
    EXPECT_EQ(p.GetConvertError(), "No file matches " + dir.filePath("reports/*.none") + ".");
}

// The real reports with converter files written for them.
TEST(RealReports, Convert)
{
    // Each row pairs a report with its converter file. The list type decides which class the
    // output is read into, and check casts to that class without a test, so the two must agree.
    struct Case {
        const char* report;
        const char* converter;
        int listType;
        int tools;
        unsigned unknown;
        std::function<void(CVXToolList&)> check;
    };
    const Case cases[] = {
        {"LimeSDR-QPCIe_1v2.apr", "limesdr-apr.cnv", 12, 318, 0,
         [](CVXToolList& l) {
             auto& apers = static_cast<CVXAperList&>(l);
             EXPECT_EQ(apers.GetTool(0)->GetToolSelectCode(), 10);
             EXPECT_EQ(apers.GetTool(0)->GetShape(), kShapeOblong);
             EXPECT_EQ(apers.GetTool(0)->GetWidth(), Mil(12.165));
             // D20 RECTANGULAR 12.205 x 11.811 at 90 degrees.
             EXPECT_EQ(apers.GetTool(10)->GetToolSelectCode(), 20);
             EXPECT_EQ(apers.GetTool(10)->GetShape(), kShapeRectangle);
             // X 12.205 and Y 11.811 trade places at 90 degrees, so the width is the smaller
             // value.
             EXPECT_EQ(apers.GetTool(10)->GetWidth(), Mil(11.811));
             EXPECT_EQ(apers.GetTool(10)->GetHeight(), Mil(12.205));
             for (int i = 0; i < l.GetNTools(); ++i)
                 EXPECT_TRUE(l.GetToolAt(i)->IsDefined()) << i;
         }},
        {"LimeSDR-QPCIe_1v2.DRR", "limesdr-drr.cnv", 13, 14, 0,
         [](CVXToolList& l) {
             auto& rack = static_cast<CVXDrillRack&>(l);
             EXPECT_EQ(rack.GetTool(0)->GetToolSelectCode(), 1);
             // Widths are in nanometres: 200,000 is 0.2 mm, and the 3,180,000 below is 3.18 mm.
             EXPECT_EQ(rack.GetTool(0)->GetWidth(), 200'000);
             EXPECT_TRUE(rack.GetTool(0)->IsPlated());
             EXPECT_EQ(rack.GetTool(13)->GetToolSelectCode(), 14);
             EXPECT_EQ(rack.GetTool(13)->GetWidth(), 3'180'000);
             EXPECT_FALSE(rack.GetTool(13)->IsPlated()); // NPTH
             EXPECT_FALSE(rack.GetTool(0)->IsDefined()); // the report has no speeds
         }},
        {"Senaino.gpi", "eagle-gpi.cnv", 12, 14, 0,
         [](CVXToolList& l) {
             auto& apers = static_cast<CVXAperList&>(l);
             EXPECT_EQ(apers.GetTool(0)->GetWidth(), Inch(0.1340));
             EXPECT_EQ(apers.GetTool(2)->GetShape(), kShapeDraw);
             EXPECT_EQ(apers.GetTool(5)->GetShape(), kShapeOctagon);
             // The last of the 14 tools; with codes running on from 10, index 13 has code 23.
             EXPECT_EQ(apers.GetTool(13)->GetToolSelectCode(), 23);
             EXPECT_TRUE(apers.GetTool(13)->IsDefined());
         }},
        {"8seg_Driver__routed_Drill_thru_nplt.fdl", "zuken-fdl.cnv", 13, 1, 0,
         [](CVXToolList& l) {
             auto& rack = static_cast<CVXDrillRack&>(l);
             EXPECT_EQ(rack.GetTool(0)->GetToolSelectCode(), 1);
             EXPECT_EQ(rack.GetTool(0)->GetWidth(), Inch(0.1));
             EXPECT_TRUE(rack.GetTool(0)->IsPlated());
         }},
        // Decimal commas are no numbers: every size is missing, so every tool is of unknown shape.
        {"SE_SG_IF_V2.apr", "protel-apr.cnv", 12, 126, 126,
         [](CVXToolList& l) {
             auto& apers = static_cast<CVXAperList&>(l);
             EXPECT_EQ(apers.GetTool(0)->GetToolSelectCode(), 10);
             EXPECT_EQ(apers.GetTool(0)->GetWidth(), 0);
             EXPECT_TRUE(apers.GetTool(0)->IsUnknownShape());
         }},
    };
    QTemporaryDir dir;
    CVXJob job;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        CVXToolListParser p(&job, QString(), 0);
        // Must come before the conversion: it supplies the list type and the layout that the other
        // tests set by hand.
        ASSERT_TRUE(p.ReadConverterFile(ReportData("converters/") + c.converter));
        EXPECT_EQ(p.GetListType(), c.listType);
        // One path serves all cases, and each conversion replaces the file of the case before.
        const QString out = dir.filePath("out");
        unsigned unknown = 0, lines = 0;
        ASSERT_TRUE(p.ConvertReportFile(ReportData("reports/") + c.report, out, unknown, lines));
        EXPECT_EQ(lines, unsigned(c.tools));
        EXPECT_EQ(unknown, c.unknown);
        std::unique_ptr<CVXToolList> list;
        // Type 12 is read back as an aperture list; the other type in the table, 13, is a drill
        // rack.
        if (c.listType == 12)
            list = ReadToolList<CVXAperList>(out);
        else
            list = ReadToolList<CVXDrillRack>(out);
        ASSERT_TRUE(list);
        // Stops before check runs, because the checks index fixed positions, up to 13, without
        // testing the length.
        ASSERT_EQ(list->GetNTools(), c.tools);
        c.check(*list);
    }
}

} // namespace
