/*
 * Drill programs, most written inline and some read from sample files, are run through the
 * Excellon parser, and what it delivers is compared with worked-out values. Objects, tools and
 * messages arrive in a recording sink, while success, the number format and the error counts come
 * back in the parse result. The tests go from stated and guessed formats to tools, rout paths,
 * repeats, line ends and whole files. Objects are picked by index, so the checks depend on the
 * order in which the parser emits them.
 */
#include "recordingsink.h"
#include "testfiles.h"
#include "vxip/vxexcellonparser.h"

#include <gtest/gtest.h>

namespace {

// Keeps the sink beside the result, since most tests compare the two after the parser itself is
// gone.
struct Parsed {
    RecordingSink sink;
    VXParseResult res;
};

// The text is only a view, and callers pass temporaries such as a joined std::string. Those die at
// the end of the calling statement, so nothing kept in the returned object may point into the
// text.
std::unique_ptr<Parsed> Parse(std::string_view text, VXExcellonOptions opt = {}, std::string name = "test.drl")
{
    auto p = std::make_unique<Parsed>();
    VXExcellonParser parser(p->sink, name, opt);
    p->res = parser.Parse(text);
    return p;
}

// Expected positions and sizes are whole nanometres, which keeps the comparisons exact: an inch is
// 25400000 and a mil 25400.
constexpr int64_t kMm = 1000000;
constexpr int64_t kIn = 25400000;

struct HeaderCase {
    const char* name;
    const char* text;
    // In zeros, 1 means trailing zeros are kept, 2 means leading zeros are kept, and a negative
    // value skips that check.
    int units, intDigits, decDigits, zeros;
    // False when some part of the format had to be guessed, even if the file does state its units.
    bool declared;
    VXPoint64 hit;
    int64_t toolSize;
};

TEST(ExcellonHeader, NumberFormatVariants)
{
    // With inch 2.4 and leading zeros kept, digits fill from the left: Y0015 is 00.15 in, or
    // 3810000. With trailing zeros kept they fill from the right: Y15 is 0.0015 in, or 38100. A
    // decimal point overrides both, so X1.5 is 1.5 in the current units.
    const HeaderCase cases[] = {
        // LZ keeps leading zeros, so trailing ones are omitted (the reverse of Gerber's letters).
        {"inch LZ", "M48\nINCH,LZ\nT1C0.02\n%\nT1\nX01Y0015\nM30\n", kVXFileInch, 2, 4, 2, true, {kIn, 3810000}, 508000},
        {"inch TZ", "M48\nINCH,TZ\nT1C0.02\n%\nT1\nX10000Y15\nM30\n", kVXFileInch, 2, 4, 1, true, {kIn, 38100}, 508000},
        {"metric pattern", "M48\nMETRIC,TZ,000.000\nT1C0.8\n%\nT1\nX1000Y2500\nM30\n", kVXFileMm, 3, 3, 1, true, {kMm, 2500000}, 800000},
        {"metric 4.4", "M48\n;FILE_FORMAT=4:4\nMETRIC,LZ\nT1C0.2\n%\nT1\nX0001Y00005\nM30\n", kVXFileMm, 4, 4, 2, true, {kMm, 500000}, 200000},
        {"M71 units", "M48\nM71\nT1C1.0\n%\nT1\nX1.5Y2.\nM30\n", kVXFileMm, 3, 3, -1, true, {1500000, 2 * kMm}, kMm},
        {"kicad comment", "M48\n;FORMAT={-:-/ absolute / metric / decimal}\nMETRIC\nT1C0.4\n%\nT1\nX10.5Y-2.25\nM30\n",
         kVXFileMm, 3, 3, 1, true, {10500000, -2250000}, 400000},
        {"kicad digits", "M48\n;FORMAT={3:3/ absolute / inch / suppress trailing zeros}\nT1C0.01\n%\nT1\nX001Y002\nM30\n",
         kVXFileInch, 3, 3, 2, true, {kIn, 2 * kIn}, 254000},
        // The zero offset's leading zeros say nothing: the hits keep trailing zeros.
        {"zero offset", "M48\nT01C.864\n%\nM71\nG93X000000Y000000\nT01\nX40500Y6270\nM30\n", kVXFileMm, 3, 3, 1, false,
         {40500000, 6270000}, 864000},
        {"decimal points", "M48\nINCH\nT4C0.05\nG05\nT4\nX2.0Y0.5\nM30\n", kVXFileInch, 2, 4, 1, true, {2 * kIn, kIn / 2}, 1270000},
    };
    for (const HeaderCase& c : cases) {
        auto p = Parse(c.text);
        ASSERT_TRUE(p->res.ok) << c.name << ": " << p->res.error;
        EXPECT_EQ(p->res.errors, 0) << c.name;
        EXPECT_EQ(p->res.format.units, c.units) << c.name;
        EXPECT_EQ(p->res.format.intDigits, c.intDigits) << c.name;
        EXPECT_EQ(p->res.format.decDigits, c.decDigits) << c.name;
        // The M71 case writes its coordinates with decimal points, so the zero rule has no effect
        // on its hit and is left unchecked.
        if (c.zeros >= 0) {
            EXPECT_EQ(p->res.format.zeroSuppression, c.zeros) << c.name;
        }
        EXPECT_EQ(p->res.formatDeclared, c.declared) << c.name;
        // An ASSERT leaves the whole test, so a wrong count ends the table here rather than
        // letting the index below run past the end.
        ASSERT_EQ(p->sink.objects.size(), 1u) << c.name;
        EXPECT_EQ(p->sink.objects[0].kind, VXObjKind::Flash) << c.name;
        EXPECT_EQ(p->sink.objects[0].end, c.hit) << c.name;
        ASSERT_EQ(p->sink.tools.size(), 1u) << c.name;
        EXPECT_EQ(p->sink.tools[0].diameter, c.toolSize) << c.name;
    }
}

TEST(ExcellonHeader, HeaderlessFormatIsGuessedAndSaidSo)
{
    // Leading zeros written: leading zeros kept; inch 2.4 puts these inside the bed.
    auto p = Parse("T1\nX012500Y005000\nX020000Y010000\nM30\n");
    ASSERT_TRUE(p->res.ok) << p->res.error;
    EXPECT_FALSE(p->res.formatDeclared);
    // T1 is selected but has no size anywhere. That alone does not fail the parse; the result asks
    // for tool sizes instead.
    EXPECT_TRUE(p->res.needsTools);
    EXPECT_TRUE(p->sink.HasMessage("Number format not stated; read as INCH 2.4, leading zeros kept."));
    ASSERT_EQ(p->sink.objects.size(), 2u);
    // X012500 as 2.4 is 01.2500 in, and Y005000 is 0.5 in.
    EXPECT_EQ(p->sink.objects[0].end, (VXPoint64{kIn + kIn / 4, kIn / 2}));
    // Too large for inch 2.4 and 2.3 with trailing zeros kept: read as metric 3.3.
    auto q = Parse("T1\nX450000Y300000\nM30\n");
    // 450000 would be 45 in (1143 mm) as inch 2.4 and 450 in as inch 2.3, but 450 mm as metric
    // 3.3.
    EXPECT_TRUE(q->sink.HasMessage("read as METRIC 3.3, trailing zeros kept."));
    EXPECT_EQ(q->sink.objects[0].end, (VXPoint64{450 * kMm, 300 * kMm}));
    // A chosen format wins over any guess.
    VXExcellonOptions opt;
    // The flag and the format go together. The same text that was guessed above now counts as
    // declared and gives no warning.
    opt.haveFormat = true;
    opt.format = {kVXFileMm, 3, 3, 1, false};
    auto r = Parse("T1\nX450000Y300000\nM30\n", opt);
    EXPECT_TRUE(r->res.formatDeclared);
    EXPECT_EQ(r->res.warnings, 0);
}

// Sets just the far corner of the other layers' extent, in nanometres. Pads and lines are added by
// the tests that need them, so extent-only guessing can be tried separately.
VXExcellonOptions OnArtwork(int64_t w, int64_t h)
{
    VXExcellonOptions opt;
    opt.haveArtwork = true;
    opt.artMaxX = w, opt.artMaxY = h;
    return opt;
}

TEST(ExcellonHeader, GuessedFormatPutsTheHolesOnTheArtwork)
{
    // No header, sizes only in comments. On the bed as inch 2.4 (31.75 mm across), but the
    // other layers span 20 x 10 mm: metric 3.3 puts the holes on them.
    const char* headerless = ";T1 0.8mm\nT1\nX012500Y005000\nX001000Y001000\nM30\n";
    auto plain = Parse(headerless);
    EXPECT_TRUE(plain->sink.HasMessage("read as INCH 2.4, leading zeros kept."));
    auto p = Parse(headerless, OnArtwork(20 * kMm, 10 * kMm));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    EXPECT_FALSE(p->res.formatDeclared);
    EXPECT_TRUE(p->sink.HasMessage("Number format not stated; read as METRIC 3.3, leading zeros kept. "
                                   "That puts the holes on the artwork of the other layers."));
    ASSERT_EQ(p->sink.objects.size(), 2u);
    // 12500 thousandths of a millimetre is 12.5 mm, inside the 20 mm width where the inch reading
    // gave 31.75 mm.
    EXPECT_EQ(p->sink.objects[0].end, (VXPoint64{12500000, 5000000}));
    // Of the readings on the artwork, the one that spreads the holes over it, not a tenth of it.
    auto q = Parse("T1\nX002500Y001500\nX000500Y000500\nM30\n", OnArtwork(25 * kMm, 15 * kMm));
    // X002500 is 0025.00, or 25 mm, in metric 4.2 and fills the artwork's width. In metric 3.3 it
    // would be 2.5 mm, which also fits but covers only a tenth.
    EXPECT_TRUE(q->sink.HasMessage("read as METRIC 4.2"));
    EXPECT_EQ(q->sink.objects[0].end, (VXPoint64{25 * kMm, 15 * kMm}));
    // Holes that land on no reading's artwork keep the plain guess.
    auto r = Parse(headerless, OnArtwork(kMm / 10, kMm / 10));
    EXPECT_TRUE(r->sink.HasMessage("read as INCH 2.4, leading zeros kept."));
    EXPECT_FALSE(r->sink.HasMessage("artwork"));
}

TEST(ExcellonHeader, GuessedFormatLandsTheHolesOnThePads)
{
    // Inch 2.4 and metric 3.3 both put these holes inside the artwork's 80 x 40 mm; its pads lie
    // under the metric reading, so that one is taken, although inch 2.4 spreads them wider.
    const char* text = "T1\nX012500Y005000\nX001000Y001000\nX030000Y015000\nM30\n";
    // The farthest hole, X030000Y015000, is 76.2 x 38.1 mm in inch 2.4 and 30 x 15 mm in metric
    // 3.3, so the extent alone cannot rule out either.
    VXExcellonOptions opt = OnArtwork(80 * kMm, 40 * kMm);
    auto extentsOnly = Parse(text, opt);
    EXPECT_TRUE(extentsOnly->sink.HasMessage("read as INCH 2.4"));
    // Three pads sit exactly on the metric positions. The fourth has no hole, showing that pads
    // without a match do not spoil the reading.
    opt.artFlashes = {{12500000, 5000000}, {kMm, kMm}, {30 * kMm, 15 * kMm}, {7 * kMm, 7 * kMm}};
    auto p = Parse(text, opt);
    EXPECT_TRUE(p->sink.HasMessage("Number format not stated; read as METRIC 3.3, leading zeros kept. "
                                   "That puts 3 of 3 holes on pads of the other layers."));
    ASSERT_EQ(p->sink.objects.size(), 3u);
    EXPECT_EQ(p->sink.objects[0].end, (VXPoint64{12500000, 5000000}));
    // A rout path lands on the outline, the cutter's radius beside it (outside the bed).
    const char* rout = "T1\nG00X-00003000Y-00003000\nM15\nG01X00403000\nY00203000\nX-00003000\nY-00003000\nM16\nM30\n";
    VXExcellonOptions board = OnArtwork(120 * kMm, 60 * kMm);
    // The outline is a closed 4 x 2 in rectangle, 101.6 x 50.8 mm, which fits in the 120 x 60 mm
    // artwork.
    const int64_t w = 4 * kIn, h = 2 * kIn;
    board.artLines = {{{0, 0}, {w, 0}}, {{w, 0}, {w, h}}, {{w, h}, {0, h}}, {{0, h}, {0, 0}}};
    auto r = Parse(rout, board);
    // The five points are the G00 start and the four G01 ends, the last of which returns to the
    // start.
    EXPECT_TRUE(r->sink.HasMessage("read as INCH 3.5, leading zeros kept. That puts 5 of 5 rout points on lines"));
    ASSERT_FALSE(r->sink.objects.empty());
    // X00403000 in inch 3.5 is 4.03 in. The extra 0.03 in, 762000 nm, is the distance from the
    // outline to the cutter's centre, so the match has to allow for an offset.
    EXPECT_EQ(r->sink.objects[0].end, (VXPoint64{4 * kIn + 762000, -762000}));
}

TEST(ExcellonHeader, ZeroPaddedNumbersAreReadInTheFormatTheyFill)
{
    // Eight digits with leading zeros: inch 3.5, with or without artwork; the same file gives
    // the same format each time.
    const char* text = "T1\nX00251000Y00097500\nX00050000Y00050000\nM30\n";
    for (int run = 0; run < 2; ++run) {
        auto p = Parse(text);
        EXPECT_TRUE(p->sink.HasMessage("Number format not stated; read as INCH 3.5, leading zeros kept.")) << run;
        EXPECT_EQ(p->res.format, (VXNumberFormat{kVXFileInch, 3, 5, 2, false})) << run;
        ASSERT_EQ(p->sink.objects.size(), 2u);
        // 00251000 splits as 002.51000 in, and 2.51 x 25400000 is 63754000.
        EXPECT_EQ(p->sink.objects[0].end, (VXPoint64{63754000, 24765000}));
    }
}

TEST(ExcellonHeader, DisagreeingFormatCommentsAreAGuess)
{
    const char* text = "M48\n;FILE_FORMAT=3:3\n;FILE_FORMAT=3:2\nMETRIC,TZ\nT1C0.8\n%\nT1\nX12500Y5000\nM30\n";
    // The last statement, said to be a guess.
    auto p = Parse(text);
    EXPECT_FALSE(p->res.formatDeclared);
    EXPECT_TRUE(p->sink.HasMessage("Number format comments disagree; read as METRIC 3.2, trailing zeros kept."));
    // With two decimals 12500 is 125.00 mm; the first comment's three decimals would give 12.5 mm,
    // the value the artwork selects below.
    EXPECT_EQ(p->sink.objects[0].end, (VXPoint64{125 * kMm, 50 * kMm}));
    // The artwork decides between them.
    auto q = Parse(text, OnArtwork(20 * kMm, 10 * kMm));
    EXPECT_TRUE(q->sink.HasMessage("read as METRIC 3.3, trailing zeros kept. That puts the holes on the artwork"));
    EXPECT_EQ(q->sink.objects[0].end, (VXPoint64{12500000, 5 * kMm}));
    // Units left open by a lone comment are a guess too.
    auto u = Parse("M48\n;FILE_FORMAT=2:4\nT1C0.03\n%\nT1\nX012500Y005000\nM30\n");
    // The digits are stated but not the units, so the message names the units as the guessed part.
    EXPECT_TRUE(u->sink.HasMessage("Units not stated; read as INCH 2.4"));
}

TEST(ExcellonTools, ParametersInAnyOrderAndPlating)
{
    // A TYPE comment holds for the tools after it until another replaces it: T1 and T2 are plated,
    // T3 is not. The aperture function attribute then makes T4 plated again.
    auto p = Parse("M48\nINCH,TZ\n;TYPE=PLATED\nT1F200S65C0.0315B1H2Z0\nT2C0.04S70000\n;TYPE=NON_PLATED\nT3C0.125\n"
                   "; #@! TA.AperFunction,Plated,PTH,ComponentDrill\nT4C0.05\n%\nT1\nX1Y1\nT2\nX2Y2\nT3\nX3Y3\nT4\nX4Y4\nM30\n");
    ASSERT_TRUE(p->res.ok) << p->res.error;
    ASSERT_EQ(p->sink.tools.size(), 4u);
    const VXDrillTool& t1 = p->sink.tools[0];
    EXPECT_EQ(t1.number, 1);
    EXPECT_EQ(t1.diameter, 800100);
    EXPECT_EQ(t1.plated, 1);
    EXPECT_EQ(t1.spindle, 65);
    // 200 in/min is 5080 mm/min; divided by 60 that is 84.666667 mm/s, rounded to whole
    // nanometres.
    EXPECT_EQ(t1.feedNmPerSec, 84666667); // 200 in/min
    // A spindle speed out of range is dropped to 0 with a message, and the tool and the parse
    // survive.
    EXPECT_EQ(p->sink.tools[1].spindle, 0);
    EXPECT_TRUE(p->sink.HasMessage("spindle speed 70000 out of range"));
    EXPECT_EQ(p->sink.tools[2].plated, 0);
    EXPECT_EQ(p->sink.tools[3].plated, 1);
    EXPECT_EQ(p->sink.objects.size(), 4u);
    EXPECT_EQ(p->sink.objects[3].code, 4);
}

TEST(ExcellonTools, PlatingCommentBeforeASelection)
{
    auto p = Parse(ReadTestFile("excellon/altium-old-composite-drill.txt"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    // Calling back() on an empty list is undefined, so the test must stop here if no tool arrived.
    ASSERT_FALSE(p->sink.tools.empty());
    EXPECT_EQ(p->sink.tools.back().plated, 1);
    EXPECT_EQ(p->sink.objects.size(), 12u);
}

TEST(ExcellonTools, ToolsDefinedOnlyInComments)
{
    // The second comment has no T number, so its "2." after Holesize names the tool. 32 mils x
    // 25400 gives 812800.
    auto p = Parse(";T01 0.800mm\n;Holesize 2. = 32.000000 Tolerance = +0.000/-0.000 PLATED MILS Quantity = 1\n"
                   "M48\nMETRIC,TZ\n%\nT01\nX1000Y1000\nT02\nX2000Y2000\nT03\nX3000Y3000\nM30\n");
    ASSERT_TRUE(p->res.ok) << p->res.error;
    // T03 is used without a size: it adds no tool to the sink, yet its hole is still delivered as
    // the third object.
    ASSERT_EQ(p->sink.tools.size(), 2u);
    EXPECT_EQ(p->sink.tools[0].diameter, 800000);
    EXPECT_TRUE(p->sink.tools[0].fromComment);
    EXPECT_EQ(p->sink.tools[1].diameter, 812800);
    EXPECT_EQ(p->sink.tools[1].plated, 1);
    EXPECT_TRUE(p->res.needsTools); // T03 has no size anywhere
    EXPECT_EQ(p->sink.objects.size(), 3u);
}

TEST(ExcellonTools, HolesizeCommentsGiveTheSizeAfterTheEqualsSign)
{
    // The T number wins over the Holesize number where both appear, as with T01 and Holesize 7.
    // The unit stands after the plating word: 35 mils is 889000 and 0.125 INCH is 3175000. Plated
    // is -1 when the comment doesn't say.
    struct Case {
        const char* comment;
        int64_t diameter;
        int plated;
    } cases[] = {
        {";T01 Holesize 1. = 12.000000 Tolerance = +2.000000/-2.000000 PLATED MILS Quantity = 240", 304800, 1},
        {";T01 Holesize 7. = 35.000000 Tolerance = +4.000000/-4.000000 NON_PLATED MILS Quantity = 6", 889000, 0},
        {";T01 Holesize 3. = 0.900000 Tolerance = +0.050000/-0.050000 PLATED MM Quantity = 12", 900000, 1},
        {";T01 Holesize 2. = 0.125000 Tolerance = +0.000000/-0.000000 NON_PLATED INCH Quantity = 4", 3175000, 0},
        {";Holesize 1. = 32.000000 Tolerance = +0.000/-0.000 PLATED MILS Quantity = 1", 812800, 1},
        {";T01 0.800mm", 800000, -1},
    };
    for (const Case& c : cases) {
        auto p = Parse(std::string(c.comment) + "\nT01\nX01000Y01000\nM30\n");
        ASSERT_TRUE(p->res.ok) << c.comment;
        ASSERT_EQ(p->sink.tools.size(), 1u) << c.comment;
        EXPECT_EQ(p->sink.tools[0].diameter, c.diameter) << c.comment;
        EXPECT_EQ(p->sink.tools[0].plated, c.plated) << c.comment;
        EXPECT_FALSE(p->res.needsTools) << c.comment;
    }
}

TEST(ExcellonTools, UndefinedToolFailsNamingFileAndLine)
{
    // The name is passed separately because the parser sees only text and needs it for the start
    // of its error.
    auto p = Parse(ReadTestFile("excellon/test_syntax_error.exc"), {}, "test_syntax_error.exc");
    EXPECT_FALSE(p->res.ok);
    EXPECT_EQ(p->res.error, "test_syntax_error.exc: line 12: tool T99 is used but not defined");
}

TEST(ExcellonRout, SlotsAndRoutPaths)
{
    // Moves with the cutter up, such as G00 and the modal X30.0Y30.0 after M16, leave no object.
    // That is why these lines give six objects: a slot, two lines, two arcs and a hole.
    auto p = Parse("M48\nMETRIC,TZ\nT1C1.0\n%\nG90\nT1\nX0Y0G85X10.0Y0\nG00X0Y0\nM15\nG01X10.0\nY10.0\n"
                   "G03X0Y10.0I-5.0J0\nG02X10.0Y10.0A5.0\nM16\nG00X20.0Y20.0\nX30.0Y30.0\nG05\nX40.0Y40.0\nM30\n");
    ASSERT_TRUE(p->res.ok) << p->res.error;
    EXPECT_TRUE(p->res.rout);
    const auto& o = p->sink.objects;
    ASSERT_EQ(o.size(), 6u);
    EXPECT_EQ(o[0].kind, VXObjKind::Line);                       // the slot
    EXPECT_EQ(o[0].end, (VXPoint64{10 * kMm, 0}));
    EXPECT_EQ(o[1].kind, VXObjKind::Line);
    EXPECT_EQ(o[2].kind, VXObjKind::Line);                       // modal G01
    EXPECT_EQ(o[2].end, (VXPoint64{10 * kMm, 10 * kMm}));
    EXPECT_EQ(o[3].kind, VXObjKind::Arc);
    EXPECT_EQ(o[3].center, (VXPoint64{5 * kMm, 10 * kMm}));
    EXPECT_FALSE(o[3].clockwise);
    EXPECT_EQ(o[4].kind, VXObjKind::Arc);                        // radius form
    EXPECT_TRUE(o[4].clockwise);
    // The ends are 10 mm apart and the radius is 5, so this is a half circle and its centre can
    // only be the midpoint.
    EXPECT_EQ(o[4].center, (VXPoint64{5 * kMm, 10 * kMm}));
    EXPECT_EQ(o[5].kind, VXObjKind::Flash);                      // drill mode again
    EXPECT_EQ(o[5].end, (VXPoint64{40 * kMm, 40 * kMm}));
}

TEST(ExcellonRepeats, HoleAndPatternRepeats)
{
    auto p = Parse(ReadTestFile("excellon/test-drill-repeat-1.exc"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    EXPECT_EQ(p->sink.objects.size(), 37u); // 7 hits and 6 repeats of 5
    EXPECT_EQ(p->sink.objects[2].end, (VXPoint64{kIn + kIn / 10, kIn}));
    auto q = Parse("M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nM25\nX1.0Y1.0\nX2.0Y1.0\nM01\nM02X10.0Y0\nM02X0Y10.0\nM08\nX5.0Y5.0\nM30\n");
    ASSERT_TRUE(q->res.ok) << q->res.error;
    // A pattern of two hits and two repeats of it make six, and the hit after M08 is the seventh.
    ASSERT_EQ(q->sink.objects.size(), 7u);
    EXPECT_EQ(q->sink.objects[2].end, (VXPoint64{11 * kMm, kMm}));
    // Offsets count from the original pattern and do not add up: the second hit (2, 1) moved by
    // (0, 10) is (2, 11), not (12, 11).
    EXPECT_EQ(q->sink.objects[5].end, (VXPoint64{2 * kMm, 11 * kMm}));
}

TEST(ExcellonBody, IncrementalCrLfAndMissingEnd)
{
    auto p = Parse("M48\r\nMETRIC,TZ\r\nT1C1.0\r\n%\r\nT1\rG91\rX1.0Y1.0\r\nX1.0\r\nX 1.0 Y 1.0\r\n");
    ASSERT_TRUE(p->res.ok) << p->res.error;
    ASSERT_EQ(p->sink.objects.size(), 3u);
    // After G91 the moves add up: (1, 1), then X alone to (2, 1), then (3, 2). The spaces inside
    // the last one are ignored.
    EXPECT_EQ(p->sink.objects[2].end, (VXPoint64{3 * kMm, 2 * kMm}));
    EXPECT_TRUE(p->sink.HasMessage("without M30"));
    EXPECT_EQ(p->sink.objects[2].line, 9); // a lone CR ends a line too
}

// Expected totals for a whole file, with round holes counted as flashes and slots as lines.
struct DrillFileCase {
    const char* file;
    int tools, hits, lines;
};

TEST(ExcellonFiles, RealFilesGivePlausibleCounts)
{
    const DrillFileCase cases[] = {
        {"excellon/boards/LimeSDR-QPCIe_1v2-RoundHoles.TXT", 12, 4255, 0},
        {"excellon/boards/LimeSDR-QPCIe_1v2-SlotHoles.TXT", 2, 0, 3},
        {"excellon/boards/SE_SG_IF_V2.TXT", 10, 427, 0},
        {"excellon/ncdrill.DRD", 5, 36, 0},
        {"excellon/test-drill-slot-drilled-g85.exc", 1, 0, 1},
        {"excellon/test-drill-leading-zero-1.exc", 1, 3, 0},
        {"excellon/test-drill-trailing-zero-suppression.exc", 8, 215, 0},
    };
    for (const DrillFileCase& c : cases) {
        // The path doubles as the program's name, so a parser error points to the sample it came
        // from.
        auto p = Parse(ReadTestFile(c.file), {}, c.file);
        ASSERT_TRUE(p->res.ok) << c.file << ": " << p->res.error;
        EXPECT_EQ(p->res.errors, 0) << c.file;
        EXPECT_EQ(static_cast<int>(p->sink.tools.size()), c.tools) << c.file;
        EXPECT_EQ(p->sink.Count(VXObjKind::Flash), c.hits) << c.file;
        EXPECT_EQ(p->sink.Count(VXObjKind::Line), c.lines) << c.file;
    }
    // Totals would not reveal a wrong scale, so one size is checked too: the first tool is 0.2 mm.
    auto p = Parse(ReadTestFile("excellon/boards/LimeSDR-QPCIe_1v2-RoundHoles.TXT"));
    EXPECT_EQ(p->sink.tools[0].diameter, 200000);
    EXPECT_TRUE(p->res.formatDeclared);
}

} // namespace
