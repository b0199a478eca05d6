/*
 * Feeds small Gerber texts to the parser and compares what comes out with values worked out by
 * hand, mostly in nanometres. Most tests build the text with Mm, run it through Parse and then
 * look at the messages, objects, regions and apertures that the recording sink kept. Two outcomes
 * are told apart throughout: a fault that is counted in res.errors while res.ok stays true, and a
 * failure that ends the parse with res.ok false and a text in res.error. Coordinate decoding, unit
 * conversion and macro expressions are also called directly, without a parser. The tests share
 * only constants and helpers, so they can run in any order.
 */
#include "recordingsink.h"
#include "testfiles.h"
#include "vxip/vxapmacro.h"
#include "vxip/vxgerberparser.h"
#include "vxip/vxnumber.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Keeps the sink together with the result, so a test can still look at the recorded objects after
// the parser that filled the sink is gone.
struct Parsed {
    RecordingSink sink;
    VXParseResult res;
};

// The parser lives only for this call and writes into the sink inside the returned object. The
// text is a view: a temporary string from Mm lasts until the full expression ends, which covers
// the parse. The name matters only to tests that compare whole error texts, since it starts them.
std::unique_ptr<Parsed> Parse(std::string_view text, VXGerberOptions opt = {}, std::string name = "test.gbr")
{
    auto p = std::make_unique<Parsed>();
    VXGerberParser parser(p->sink, name, opt);
    p->res = parser.Parse(text);
    return p;
}

constexpr const char* kMm = "%FSLAX34Y34*%%MOMM*%";
// Nanometres in a millimetre; the parser hands over sizes and positions in nanometres.
constexpr int64_t kMmNm = 1000000;

std::string Mm(std::string_view body) { return std::string(kMm) + std::string(body); }

// ---------------------------------------------------------------- numbers

struct CoordCase {
    // In the rows, zeros is 1 when leading zeros are omitted and 2 when trailing zeros are; nm is
    // the value expected after both decoding and conversion.
    const char* text;
    int units, intDigits, decDigits, zeros;
    int64_t nm;
};

// Checks two steps in a row: text to ten-millionths of the file's unit, then that to nanometres.
// "12345" as 3.4 mm is 1.2345 mm, so 12345000 ten-millionths, and a tenth of that is 1234500 nm.
TEST(GerberNumbers, CoordinateDecoding)
{
    const CoordCase cases[] = {
        {"12345", kVXFileMm, 3, 4, 1, 1234500},             // leading zeros omitted
        {"0012345", kVXFileMm, 3, 4, 1, 1234500},
        {"-500", kVXFileMm, 3, 4, 1, -50000},
        {"+500", kVXFileMm, 3, 4, 1, 50000},
        {"123", kVXFileMm, 3, 4, 2, 123000000},             // trailing zeros omitted: 123.0000
        {"0123", kVXFileMm, 3, 4, 2, 12300000},             // 012.3000
        {"1", kVXFileInch, 2, 4, 2, 254000000},             // 10.0000 in
        {"10000", kVXFileInch, 2, 4, 1, 25400000},          // 1.0000 in
        {"1", kVXFileInch, 2, 6, 1, 25},                    // 0.000001 in = 25.4 nm
        {"1", kVXFileInch, 2, 7, 1, 3},                     // 2.54 nm, half away from zero
        {"-1", kVXFileInch, 2, 7, 1, -3},
        {"5", kVXFileMm, 3, 7, 1, 1},                       // 0.5 nm rounds away from zero
        {"25.4", kVXFileMm, 3, 4, 1, 25400000},             // a decimal point is literal
        {"-.5", kVXFileInch, 2, 4, 2, -12700000},
        {"1.", kVXFileInch, 2, 4, 1, 25400000},
    };
    for (const CoordCase& c : cases) {
        VXNumberFormat f;
        f.units = c.units;
        f.intDigits = c.intDigits;
        f.decDigits = c.decDigits;
        f.zeroSuppression = c.zeros;
        int64_t e7 = 0;
        ASSERT_TRUE(VXDecodeCoord(c.text, f, &e7)) << c.text;
        EXPECT_EQ(VXE7ToNm(e7, c.units), c.nm) << c.text << " " << c.intDigits << "." << c.decDigits;
    }
    VXNumberFormat f;
    int64_t e7;
    // No digits, a second decimal point or a letter must be refused. "nan" and "inf" are here
    // because general floating-point readers such as strtod accept them.
    for (const char* bad : {"", "-", "1a", "1.2.3", "..", "nan", "inf"})
        EXPECT_FALSE(VXDecodeCoord(bad, f, &e7)) << bad;
}

// The conversion takes a narrow path for everyday values: on both sides of its limit it rounds
// half away from zero and saturates like the wide arithmetic.
TEST(GerberNumbers, UnitConversionAgreesAcrossTheRange)
{
    // The reference result, computed in 128 bits so that the product with 254 cannot overflow. An
    // e7 step is 0.1 nm in a millimetre file and 2.54 nm in an inch file, hence the divisors 10
    // and 100.
    auto wide = [](int64_t e7, int units) {
        __int128 num = units == kVXFileMm ? __int128(e7) : __int128(e7) * 254;
        const __int128 den = units == kVXFileMm ? 10 : 100;
        const bool neg = num < 0;
        // Rounding works on the magnitude and the sign is put back afterwards, so halves go away
        // from zero on both sides: 5 in mm gives (5 + 5) / 10 = 1, and -5 gives -1. Saturation is
        // symmetric for the same reason, ending at -INT64_MAX and not at INT64_MIN.
        __int128 q = ((neg ? -num : num) + den / 2) / den;
        if (q > INT64_MAX)
            q = INT64_MAX;
        return neg ? -int64_t(q) : int64_t(q);
    };
    // The largest value whose product with 254 still fits in 64 bits. The list steps over it in
    // both signs, and its last values are large enough to saturate in inches, while millimetres
    // only ever get smaller.
    const int64_t edge = INT64_MAX / 254;
    for (int64_t e7 : {int64_t(0), int64_t(5), int64_t(-5), int64_t(49), int64_t(-50), edge - 2, edge - 1, edge, edge + 1,
                       -(edge - 1), -edge, -(edge + 1), INT64_MAX / 2 - 1, INT64_MAX / 2 + 1, -(INT64_MAX / 2) - 1,
                       INT64_MAX, -INT64_MAX})
        for (int units : {kVXFileInch, kVXFileMm})
            EXPECT_EQ(VXE7ToNm(e7, units), wide(e7, units)) << e7 << " " << units;
}

// Units may change within a file and rule only the coordinates after the change; the digit format
// stays. With trailing zeros omitted the digits are filled up on the right to six: X1 becomes
// 100000, read as 10.0000, while X0001 becomes 000100, read as 00.0100.
TEST(GerberNumbers, FormatAndUnitsOfAFile)
{
    // FS with trailing zeros omitted, inches; the same point three ways.
    auto p = Parse("%FSTAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X1Y0D03*G71*X254Y0D03*%MOIN*%X0001Y0D03*M02*");
    ASSERT_TRUE(p->res.ok) << p->res.error;
    ASSERT_EQ(p->sink.objects.size(), 3u);
    EXPECT_EQ(p->sink.objects[0].end.x, 254000000);   // 10.0000 in
    EXPECT_EQ(p->sink.objects[1].end.x, 25400000);    // G71: 25.4000 mm
    EXPECT_EQ(p->sink.objects[2].end.x, 254000);      // 00.0100 in
    EXPECT_TRUE(p->sink.formatDeclared);
    EXPECT_EQ(p->sink.format.zeroSuppression, 2);
    EXPECT_EQ(p->sink.format.decDigits, 4);
}

// The running position must keep more precision than a nanometre and be rounded only when handed
// over. Ten steps of 10 ten-millionths make 100, which converts to 254 nm; ten steps rounded to 25
// nm each would end at 250.
TEST(GerberNumbers, IncrementalCoordinatesDoNotDrift)
{
    // 0.000001 in steps are 25.4 nm: a sum of rounded steps would drift by 0.4 nm each.
    std::string g = "%FSLIX26Y26*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D02*";
    for (int i = 0; i < 10; ++i)
        g += "X1D01*";
    g += "M02*";
    auto p = Parse(g);
    ASSERT_TRUE(p->res.ok) << p->res.error;
    ASSERT_EQ(p->sink.objects.size(), 10u);
    EXPECT_EQ(p->sink.objects.back().end.x, 254);
}

// Without FS and MO the file is still read, as inches with 4 decimals and leading zeros omitted:
// X10000 is 1.0000 in, or 25400000 nm. The guess has to be reported, because a wrong one changes
// the size of the whole image.
TEST(GerberNumbers, MissingFormatAndUnitsAreWarned)
{
    auto p = Parse("%ADD10C,0.01*%D10*X10000Y20000D03*M02*");
    ASSERT_TRUE(p->res.ok);
    EXPECT_TRUE(p->sink.HasMessage("no format statement"));
    EXPECT_TRUE(p->sink.HasMessage("no units statement"));
    ASSERT_EQ(p->sink.objects.size(), 1u);
    EXPECT_EQ(p->sink.objects[0].end, (VXPoint64{25400000, 50800000}));
}

// ---------------------------------------------------------------- apertures

TEST(GerberApertures, StandardShapes)
{
    auto p = Parse(Mm("%ADD10C,0.5*%%ADD11C,1X0.4*%%ADD12R,2X1*%%ADD13O,1X2X0.5*%%ADD14P,1X8X22.5*%"
                      "%ADD15R,2X1X0.5X0.3*%%ADD16C,0*%%ADD017C,1*%M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    const VXAperture* a = p->sink.Aperture(10);
    // A lookup of an undefined code gives null, so this has to be an ASSERT: the lines below
    // dereference the pointer.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->shape, VXApShape::Circle);
    EXPECT_EQ(a->sizeX, 500000);
    // holeKind follows the number of hole sizes given: 0 for none, 1 for a round hole with its
    // diameter in holeX, 2 for a rectangular hole with holeX and holeY.
    EXPECT_EQ(a->holeKind, 0);
    a = p->sink.Aperture(11);
    EXPECT_EQ(a->holeKind, 1);
    EXPECT_EQ(a->holeX, 400000);
    a = p->sink.Aperture(12);
    EXPECT_EQ(a->shape, VXApShape::Rect);
    EXPECT_EQ(a->sizeX, 2 * kMmNm);
    EXPECT_EQ(a->sizeY, kMmNm);
    a = p->sink.Aperture(13);
    EXPECT_EQ(a->shape, VXApShape::Obround);
    EXPECT_EQ(a->sizeY, 2 * kMmNm);
    EXPECT_EQ(a->holeX, 500000);
    a = p->sink.Aperture(14);
    EXPECT_EQ(a->shape, VXApShape::Polygon);
    EXPECT_EQ(a->vertices, 8);
    EXPECT_DOUBLE_EQ(a->rotation, 22.5);
    a = p->sink.Aperture(15);
    EXPECT_EQ(a->holeKind, 2);
    EXPECT_EQ(a->holeY, 300000);
    // A zero-size circle is a valid definition and must be kept, not dropped as an error.
    EXPECT_EQ(p->sink.Aperture(16)->sizeX, 0);
    EXPECT_TRUE(p->sink.Aperture(17)); // D017 is D17
}

// A size is converted when its AD command is read, so a later MO must not rescale apertures
// already defined: 0.1 in gives 2540000 nm and stays so after the switch, while 0.1 mm gives
// 100000 nm.
TEST(GerberApertures, SizesUseTheUnitsInForceAtTheirDefinition)
{
    auto p = Parse("%FSLAX24Y24*%%MOIN*%%ADD10C,0.1*%%MOMM*%%ADD11C,0.1*%M02*");
    EXPECT_EQ(p->sink.Aperture(10)->sizeX, 2540000);
    EXPECT_EQ(p->sink.Aperture(11)->sizeX, 100000);
}

// A bad definition costs only itself: one counted error, no aperture, and the parse goes on to M02
// with ok still true.
TEST(GerberApertures, BadDefinitionsAreErrors)
{
    struct Case {
        const char* ad;
        const char* message;
    } cases[] = {
        {"%ADD10C,-1*%", "negative"},
        {"%ADD10P,1X2*%", "polygon"},
        {"%ADD10XYZ,1*%", "undefined macro"},
        {"%ADD5C,1*%", "reserved"},
        {"%ADD10C,1.2.3*%", "bad aperture parameter"},
    };
    for (const Case& c : cases) {
        auto p = Parse(Mm(std::string(c.ad) + "M02*"));
        EXPECT_TRUE(p->res.ok) << c.ad;
        EXPECT_EQ(p->res.errors, 1) << c.ad;
        EXPECT_TRUE(p->sink.HasMessage(c.message)) << c.ad;
        EXPECT_FALSE(p->sink.Aperture(10)) << c.ad;
    }
}

// The replacement is the first code not in use, 11 here because D10 is taken. The later D70000
// selection must follow the same mapping, or the flash would name an aperture that does not exist.
TEST(GerberApertures, CodesOutOfRangeGetAFreeCode)
{
    auto p = Parse(Mm("%ADD10C,1*%%ADD70000C,2*%D70000*X0Y0D03*M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    ASSERT_EQ(p->sink.objects.size(), 1u);
    EXPECT_EQ(p->sink.objects[0].code, 11);
    EXPECT_TRUE(p->sink.HasMessage("D70000 is out of range; read as D11"));
}

// ---------------------------------------------------------------- macros

TEST(GerberMacros, ExpressionPrecedence)
{
    // Indexed by variable number, so entry 0 only fills the place before $1; here $1 is 2 and $2
    // is 3. The def array runs parallel and tells a variable set to zero from one never set.
    const double vars[] = {0, 2, 3};
    const unsigned char def[] = {0, 1, 1};
    struct Case {
        const char* expr;
        double value;
    } cases[] = {
        {"1+2x3", 7},      {"(1+2)x3", 9},  {"2-3-4", -5},  {"8/2/2", 2},    {"-2x3", -6},
        {"-(2+1)", -3},    {"$1X$2", 6},    {"$1+$2x$1", 8}, {"10/4", 2.5},  {"--1", 1},
        {"1.5x-2", -3},    {"+.5", 0.5},    {"((((1))))", 1}, {"$2/$1-1", 0.5},
    };
    // Multiplication may be written x or X and binds tighter than plus and minus. Equal operators
    // group from the left: 2-3-4 is (2-3)-4 = -5, and 8/2/2 is 2. Grouping from the right would
    // give 3 and 8.
    for (const Case& c : cases) {
        double v = 0;
        std::string err;
        ASSERT_TRUE(VXEvalMacroExpr(c.expr, vars, def, &v, &err)) << c.expr << ": " << err;
        EXPECT_DOUBLE_EQ(v, c.value) << c.expr;
    }
    for (const char* bad : {"1+", "(1", "1/0", "2x", "$0", "1)", "a"}) {
        double v;
        std::string err;
        EXPECT_FALSE(VXEvalMacroExpr(bad, vars, def, &v, &err)) << bad;
        // A refusal must also say why.
        EXPECT_FALSE(err.empty());
    }
    // Well-formed but nested a hundred deep, and refused for the depth alone; the four levels in
    // the table above are accepted.
    std::string deep(100, '(');
    deep += "1" + std::string(100, ')');
    double v;
    std::string err;
    EXPECT_FALSE(VXEvalMacroExpr(deep, vars, def, &v, &err));
    // An undefined variable is not a failure: it counts as 0, so $7+1 gives 1, and the flag lets
    // the caller report it.
    bool undef = false;
    ASSERT_TRUE(VXEvalMacroExpr("$7+1", vars, def, &v, &err, &undef));
    EXPECT_TRUE(undef);
    EXPECT_EQ(v, 1);
}

// Assignments take effect in the order written, and later ones see earlier results. With $1 and $2
// at 0.25, $3 becomes 0.5 and $4 becomes 0.5 x 2 = 1, so the circle is 1 mm across.
TEST(GerberMacros, VariablesAndAssignments)
{
    auto p = Parse(Mm("%AMVAR*$3=$1+$2*$4=$3x2*1,1,$4,0,0*%%ADD10VAR,0.25X0.25*%M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    const VXAperture* a = p->sink.Aperture(10);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->elements.size(), 1u);
    EXPECT_EQ(a->elements[0].diameter, kMmNm);
    auto q = Parse(Mm("%AMU*1,1,$5,0,0*%%ADD10U,1*%M02*"));
    EXPECT_TRUE(q->sink.HasMessage("undefined variable"));
}

// One macro holds a primitive of each kind, and the checks go by position in the element list,
// which follows the order of the primitives. Adding a primitive in the middle shifts the indices
// of all checks after it.
TEST(GerberMacros, EveryPrimitive)
{
    auto p = Parse(Mm("%AMALL*"
                      "0 a comment, with commas*"
                      "1,1,1,2,0*"                  // circle d=1 at (2,0)
                      "1,0,0.5,2,0,90*"             // clear circle, turned to (0,2)
                      "20,1,0.2,0,0,4,0,0*"         // line (0,0)-(4,0) width 0.2
                      "2,1,0.2,0,0,0,4,0*"          // old code of the same
                      "21,1,2,1,0,0,90*"            // centre rectangle 2×1 turned 90°
                      "22,1,2,1,0,0,0*"             // lower-left rectangle
                      "4,1,3,0,0,1,0,1,1,0,0,0*"    // triangle outline
                      "5,1,6,0,0,2,0*"              // hexagon d=2
                      "6,0,0,5,0.5,0.5,2,0.1,6,0*"  // moiré: 2 rings and a cross hair
                      "7,0,0,4,3,0.5,0*"            // thermal
                      "%%ADD10ALL*%M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    const VXAperture* a = p->sink.Aperture(10);
    ASSERT_TRUE(a);
    const auto& e = a->elements;
    // 2 circles, 2 lines, 2 rectangles, 1 outline, 1 polygon, 2 rings + 2 bars, 4 spokes
    ASSERT_EQ(e.size(), 16u);
    // The positions are: 0 and 1 circles, 2 and 3 vector lines, 4 and 5 rectangles, 6 the outline,
    // 7 the hexagon, 8 and 9 the moiré rings, 10 and 11 its cross hair, 12 to 15 the thermal.
    EXPECT_EQ(e[0].kind, VXApElement::Circle);
    EXPECT_EQ(e[0].center, (VXPoint64{2 * kMmNm, 0}));
    EXPECT_EQ(e[0].diameter, kMmNm);
    EXPECT_FALSE(e[1].exposure);
    EXPECT_EQ(e[1].center, (VXPoint64{0, 2 * kMmNm}));
    // The vector line is a four-vertex polygon ending at the line's ends, never beyond them.
    ASSERT_EQ(e[2].kind, VXApElement::Outline);
    EXPECT_EQ(e[2].outline.segs.size(), 4u);
    int64_t minX = INT64_MAX, maxX = INT64_MIN;
    // Looking at segment ends alone is enough: the outline is closed, so its start is also the end
    // of its last segment.
    for (const auto& s : e[2].outline.segs)
        minX = std::min(minX, s.end.x), maxX = std::max(maxX, s.end.x);
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 4 * kMmNm);
    // Centre rectangle turned 90°: 1 wide, 2 high.
    int64_t maxY = 0;
    for (const auto& s : e[4].outline.segs)
        maxY = std::max(maxY, s.end.y), maxX = std::max(maxX, s.end.x);
    // The rectangle is centred on the origin, so its top is half of the turned height of 2 mm.
    // Without the turn it would be 0.5 mm.
    EXPECT_EQ(maxY, kMmNm);
    EXPECT_EQ(e[5].outline.start, (VXPoint64{0, 0}));
    // The primitive lists four points, the last repeating the first, and these make three edges.
    EXPECT_EQ(e[6].outline.segs.size(), 3u);                   // closed triangle
    EXPECT_EQ(e[7].outline.segs.size(), 6u);                   // hexagon
    EXPECT_EQ(e[7].outline.start, (VXPoint64{kMmNm, 0}));
    EXPECT_EQ(e[8].kind, VXApElement::Ring);
    // A ring is stored by its centre line and width. The outer diameter 5 less the thickness 0.5
    // gives 4.5 mm. The next ring starts 2 x (0.5 + 0.5) further in, at 3 mm, so its centre line
    // is at 2.5 mm.
    EXPECT_EQ(e[8].diameter, 4500000);
    EXPECT_EQ(e[8].width, 500000);
    EXPECT_EQ(e[9].kind, VXApElement::Ring);
    EXPECT_EQ(e[9].diameter, 2500000);
    // Each quarter of the thermal is one closed outline: the outer arc, an edge inwards, the inner
    // arc and an edge back out. The inner arc runs the other way round, hence clockwise, to keep
    // the contour in one piece.
    for (int i = 12; i < 16; ++i) {
        ASSERT_EQ(e[i].kind, VXApElement::Outline);
        EXPECT_TRUE(e[i].outline.segs[0].arc);                 // outer arc
        EXPECT_TRUE(e[i].outline.segs[2].arc);                 // inner arc
        EXPECT_TRUE(e[i].outline.segs[2].clockwise);
    }
}

// Rotation must move the element, not just turn it in place. The circle at (3, 0) turned by 90°
// lands at (0, 3). The polygon's first vertex (4, 0) turned by 180° lands at (-4, 0); about the
// polygon's own centre it would be (2, 0).
TEST(GerberMacros, RotationTurnsAboutTheMacroOrigin)
{
    auto p = Parse(Mm("%AMROT*1,1,1,3,0,90*5,1,4,3,0,2,180*%%ADD10ROT*%M02*"));
    const auto& e = p->sink.Aperture(10)->elements;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].center, (VXPoint64{0, 3 * kMmNm}));
    EXPECT_EQ(e[1].outline.start, (VXPoint64{-4 * kMmNm, 0}));
}

// An unknown primitive, too few parameters, an unclosed bracket and a polygon of two vertices. The
// errors are only bounded from below, so the test leaves open whether the AM command, the AD
// command or both report the fault.
TEST(GerberMacros, BadMacrosAreErrors)
{
    for (const char* m : {"%AMB*99,1,2*%%ADD10B*%", "%AMB*1,1*%%ADD10B*%", "%AMB*1,1,(1,0,0*%%ADD10B*%",
                          "%AMB*5,1,2,0,0,1,0*%%ADD10B*%"}) {
        auto p = Parse(Mm(std::string(m) + "M02*"));
        EXPECT_TRUE(p->res.ok) << m;
        EXPECT_GE(p->res.errors, 1) << m;
        EXPECT_FALSE(p->sink.Aperture(10)) << m;
    }
}

// ---------------------------------------------------------------- operations

TEST(GerberOperations, DrawMoveFlashAndModalCodes)
{
    // The objects come out as line, line, flash, flash, line. Y10000 alone repeats the last D01
    // and keeps X; X6000D03 keeps Y at 0.5 mm. D2 is the same as D02, and the final D01 without
    // coordinates draws from the current point to itself.
    auto p = Parse(Mm("%ADD10C,0.1*%%ADD11R,1X1*%G01*D10*X0Y0D02*X10000Y0D01*Y10000*G54D11*X5000Y5000D03*"
                      "X6000D03*D02*X0Y0D2*D01*M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    ASSERT_EQ(p->sink.Count(VXObjKind::Line), 3);
    ASSERT_EQ(p->sink.Count(VXObjKind::Flash), 2);
    EXPECT_EQ(p->sink.objects[1].start, (VXPoint64{kMmNm, 0}));   // modal D01
    EXPECT_EQ(p->sink.objects[1].end, (VXPoint64{kMmNm, kMmNm}));
    EXPECT_EQ(p->sink.objects[3].end, (VXPoint64{600000, 500000}));
    EXPECT_EQ(p->sink.objects[3].code, 11);
    // A zero-length draw stays a segment with equal ends.
    EXPECT_EQ(p->sink.objects[4].start, p->sink.objects[4].end);
}

// Codes between the operations D01 to D03 and the first aperture code D10 mean nothing, so they
// give warnings, not errors, and must not change the selected aperture or add an object.
TEST(GerberOperations, ReservedCodesAreWarnedAndIgnored)
{
    auto p = Parse(Mm("%ADD10C,0.1*%D10*X0Y0D03*D0*D7*M02*"));
    ASSERT_TRUE(p->res.ok);
    EXPECT_EQ(p->res.warnings, 2);
    EXPECT_EQ(p->sink.objects.size(), 1u);
}

// A NUL byte inside a command loses that command: it is said, in a message that a NUL does not
// cut short wherever it is shown. Between commands it is harmless and unsaid.
TEST(GerberOperations, ANulByteInsideACommandIsSaid)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        // A std::string with its length, since a plain C string would end at the NUL. The first
        // row's literal is split because \0 followed by the digits 00 would be read as a single
        // octal escape.
        std::string body;
        // Counts the flash at X2000 that ends each text, which shows that reading picks up again
        // after the lost command. Where the lost command is LPC, both flashes remain.
        size_t objects;
        bool said;
    } cases[] = {
        {"in a coordinate", "X10\0" "00Y0D03*"s, 1, true},
        {"before the operation code", "X1000Y0\0D03*"s, 1, true},
        {"in an extended command", "%LPC\0*%X1000Y0D03*"s, 2, true},
        {"at an extended command's start", "%\0LPC*%X1000Y0D03*"s, 2, true},
        {"between commands", "X1000Y0D03*\0\0"s, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Parse(Mm("%ADD10C,0.1*%D10*"s + c.body + "X2000Y0D03*M02*"));
        EXPECT_TRUE(p->res.ok);
        EXPECT_EQ(p->sink.objects.size(), c.objects);
        // The number is exact, so this also shows that the NUL brings no second message with it.
        EXPECT_EQ(p->sink.messages.size(), c.said ? 1u : 0u);
        for (const VXParseMessage& m : p->sink.messages) {
            EXPECT_EQ(m.text.find('\0'), std::string::npos) << m.text;
            EXPECT_NE(m.text.find("NUL"), std::string::npos) << m.text;
            EXPECT_EQ(m.blockText.find('\0'), std::string::npos) << m.blockText;
        }
    }
}

// The centre and the two direction flags are compared only when an arc is expected; for a row that
// expects a line they are fillers.
struct ArcCase {
    const char* name;
    const char* body;
    VXObjKind kind;
    VXPoint64 center;
    bool clockwise;
    bool full;
    bool warned;
};

TEST(GerberOperations, Arcs)
{
    const ArcCase cases[] = {
        {"multi ccw", "G75*X10000Y0D02*G03X0Y10000I-10000J0D01*", VXObjKind::Arc, {0, 0}, false, false, false},
        {"multi cw", "G75*X0Y10000D02*G02X10000Y0I0J-10000D01*", VXObjKind::Arc, {0, 0}, true, false, false},
        {"multi full circle", "G75*X10000Y0D02*G03X10000Y0I-10000J0D01*", VXObjKind::Arc, {0, 0}, false, true, false},
        // Single quadrant: unsigned offsets, the centre that gives a sweep of at most 90°.
        {"single ccw", "G74*X10000Y0D02*G03X0Y10000I10000J0D01*", VXObjKind::Arc, {0, 0}, false, false, false},
        {"single cw", "G74*X0Y10000D02*G02X10000Y0I0J10000D01*", VXObjKind::Arc, {0, 0}, true, false, false},
        {"single ccw second quadrant", "G74*X0Y10000D02*G03X-10000Y0I0J10000D01*", VXObjKind::Arc, {0, 0}, false, false, false},
        {"single cw centre off origin", "G74*X10000Y0D02*G02X0Y10000I0J10000D01*", VXObjKind::Arc, {kMmNm, kMmNm}, true, false, false},
        // Start = end under G74 is nothing to sweep: a zero-length segment, never a circle.
        {"single start=end", "G74*X10000Y0D02*G03X10000Y0I10000J0D01*", VXObjKind::Line, {0, 0}, false, false, false},
        // No quadrant mode: single quadrant unless an offset carries a sign.
        {"default single", "X10000Y0D02*G03X0Y10000I10000J0D01*", VXObjKind::Arc, {0, 0}, false, false, true},
        {"default signed", "X10000Y0D02*G03X0Y10000I-10000J0D01*", VXObjKind::Arc, {0, 0}, false, false, true},
    };
    // Each body is one move and one draw, so one object is expected. In the single-quadrant row
    // from (1, 0) to (0, 1) mm with I 1, the centre may be (0, 0) or (2, 0); counterclockwise only
    // (0, 0) gives a quarter turn. Under G75 the sign is given and equal ends mean a full circle.
    for (const ArcCase& c : cases) {
        auto p = Parse(Mm(std::string("%ADD10C,0.1*%D10*") + c.body + "M02*"));
        ASSERT_TRUE(p->res.ok) << c.name << ": " << p->res.error;
        ASSERT_EQ(p->sink.objects.size(), 1u) << c.name;
        const VXObject& o = p->sink.objects[0];
        EXPECT_EQ(o.kind, c.kind) << c.name;
        if (c.kind == VXObjKind::Arc) {
            EXPECT_EQ(o.center, c.center) << c.name;
            EXPECT_EQ(o.clockwise, c.clockwise) << c.name;
            EXPECT_EQ(o.fullCircle, c.full) << c.name;
        }
        EXPECT_EQ(p->res.warnings > 0, c.warned) << c.name;
    }
}

// The start lies 1 mm from the centre and the end 2 mm, so no true circle fits both. The arc is
// kept and the difference reported.
TEST(GerberOperations, ArcRadiusMismatchIsWarned)
{
    auto p = Parse(Mm("%ADD10C,0.1*%D10*G75*X10000Y0D02*G03X0Y20000I-10000J0D01*M02*"));
    EXPECT_TRUE(p->sink.HasMessage("radius"));
    EXPECT_EQ(p->sink.objects[0].kind, VXObjKind::Arc);
}

TEST(GerberOperations, UndefinedApertureFailsNamingFileAndLine)
{
    auto p = Parse("%FSLAX25Y25*%\n%MOMM*%\n%ADD10C,0.010*%\nD99*\nX0Y0D02*\nX1D01*\nM02*\n", {}, "board.gbr");
    EXPECT_FALSE(p->res.ok);
    EXPECT_EQ(p->res.error, "board.gbr: line 6: aperture D99 is used but not defined");
}

// With six decimals the first flash is at 100 in and the second at 1 in. The first is dropped with
// an error rather than clamped, and the second must still be read.
TEST(GerberOperations, CoordinatesBeyondTheLimitAreSkipped)
{
    auto p = Parse("%FSLAX66Y66*%%MOIN*%%ADD10C,0.1*%D10*X100000000Y0D03*X1000000Y0D03*M02*");
    ASSERT_TRUE(p->res.ok);
    EXPECT_EQ(p->res.errors, 1);
    EXPECT_EQ(p->sink.objects.size(), 1u);
}

// ---------------------------------------------------------------- regions and polarity

TEST(GerberRegions, EachContourIsAnAreaOfItsOwn)
{
    // Two overlapping squares in one region statement, then a circle contour.
    auto p = Parse(Mm("G36*X0Y0D02*X10000D01*Y10000D01*X0D01*Y0D01*X5000Y5000D02*X15000D01*Y15000D01*X5000D01*"
                      "Y5000D01*G37*G36*G75*X10000Y0D02*G03X10000Y0I-10000J0D01*G37*M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    // Two region statements give three regions: the D02 inside the first one ends one contour and
    // begins the next, and overlapping contours are not merged.
    ASSERT_EQ(p->sink.regions.size(), 3u);
    EXPECT_EQ(p->sink.regions[0].segs.size(), 4u);
    EXPECT_EQ(p->sink.regions[1].start, (VXPoint64{500000, 500000}));
    // A full circle is a contour of a single arc whose end is its start, so it must not be taken
    // for an empty contour.
    ASSERT_EQ(p->sink.regions[2].segs.size(), 1u);
    EXPECT_TRUE(p->sink.regions[2].segs[0].arc);
    EXPECT_EQ(p->res.objects, 3);
}

// Two draws leave the contour at (1, 1) mm; a third segment back to the start is added and a
// message tells of it.
TEST(GerberRegions, UnclosedContourGetsAClosingEdge)
{
    auto p = Parse(Mm("G36*X0Y0D02*X10000D01*Y10000D01*G37*M02*"));
    ASSERT_EQ(p->sink.regions.size(), 1u);
    EXPECT_EQ(p->sink.regions[0].segs.size(), 3u);
    EXPECT_EQ(p->sink.regions[0].segs.back().end, (VXPoint64{0, 0}));
    EXPECT_TRUE(p->sink.HasMessage("not closed"));
}

// The flash is dropped with a counted error, and the region statement goes on.
TEST(GerberRegions, FlashInsideARegionIsAnError)
{
    auto p = Parse(Mm("%ADD10C,1*%D10*G36*X0Y0D03*G37*M02*"));
    EXPECT_TRUE(p->res.ok);
    EXPECT_EQ(p->res.errors, 1);
    EXPECT_TRUE(p->sink.objects.empty());
}

// LPC holds for flashes and regions alike until LPD. Regions are recorded apart from the flashes,
// with their polarity in regionClear.
TEST(GerberRegions, PolarityRunsFollowTheFile)
{
    auto p = Parse(Mm("%ADD10C,1*%D10*X0Y0D03*%LPC*%X1D03*G36*X0Y0D02*X10000D01*Y10000D01*X0Y0D01*G37*%LPD*%X2D03*M02*"));
    ASSERT_EQ(p->sink.objects.size(), 3u);
    EXPECT_FALSE(p->sink.objects[0].clear);
    EXPECT_TRUE(p->sink.objects[1].clear);
    EXPECT_FALSE(p->sink.objects[2].clear);
    ASSERT_EQ(p->sink.regionClear.size(), 1u);
    EXPECT_TRUE(p->sink.regionClear[0]);
}

// ---------------------------------------------------------------- transforms, SR, blocks

TEST(GerberTransforms, LoadMirrorRotateScaleGoToTheAperture)
{
    // The commands reduce to one form: an optional mirroring of X, then a counterclockwise turn
    // within 0 to 360°, then a scale. Mirroring Y is mirroring X plus a half turn, as (x, y) goes
    // to (-x, y) and then to (x, -y). So LMY with LR45 gives 225, and -90 is stored as 270.
    struct Case {
        const char* cmds;
        bool mirror;
        double rotation;
        double scale;
    } cases[] = {
        {"", false, 0, 1},
        {"%LMX*%", true, 0, 1},
        {"%LMY*%", true, 180, 1},
        {"%LMXY*%", false, 180, 1},
        {"%LR90*%", false, 90, 1},
        {"%LMX*%%LR90*%", true, 90, 1},
        {"%LMY*%%LR45*%", true, 225, 1},
        {"%LS2.5*%", false, 0, 2.5},
        {"%LR-90*%", false, 270, 1},
    };
    for (const Case& c : cases) {
        auto p = Parse(Mm(std::string("%ADD10R,1X2*%D10*") + c.cmds + "X10000Y20000D03*M02*"));
        ASSERT_EQ(p->sink.objects.size(), 1u) << c.cmds;
        const VXObject& o = p->sink.objects[0];
        EXPECT_EQ(o.end, (VXPoint64{kMmNm, 2 * kMmNm})) << c.cmds; // coordinates untouched
        EXPECT_EQ(o.xf.mirrorX, c.mirror) << c.cmds;
        EXPECT_DOUBLE_EQ(o.xf.rotation, c.rotation) << c.cmds;
        EXPECT_DOUBLE_EQ(o.xf.scale, c.scale) << c.cmds;
    }
}

TEST(GerberTransforms, ImageParametersMoveCoordinates)
{
    // Unlike the LM, LR and LS commands, these act on the position too. Every row flashes at (1,
    // 2) mm: IR90 takes it to (-2, 1). ASAYBX swaps the axes to (2, 1), which equals mirroring X
    // to (-1, 2) and turning by 270°.
    struct Case {
        const char* cmds;
        VXPoint64 end;
        bool mirror;
        double rotation;
    } cases[] = {
        {"%IR90*%", {-2 * kMmNm, kMmNm}, false, 90},
        {"%IR270*%", {2 * kMmNm, -kMmNm}, false, 270},
        {"%MIA1B0*%", {-kMmNm, 2 * kMmNm}, true, 0},
        {"%ASAYBX*%", {2 * kMmNm, kMmNm}, true, 270},  // a swap is a mirror and a turn
        {"%OFA1B-1*%", {2 * kMmNm, kMmNm}, false, 0},
        {"%SFA2B3*%", {2 * kMmNm, 6 * kMmNm}, false, 0},
        {"%IOA1B1*%", {2 * kMmNm, 3 * kMmNm}, false, 0},
    };
    for (const Case& c : cases) {
        auto p = Parse(Mm(std::string(c.cmds) + "%ADD10C,1*%D10*X10000Y20000D03*M02*"));
        ASSERT_TRUE(p->res.ok) << c.cmds << p->res.error;
        ASSERT_EQ(p->sink.objects.size(), 1u) << c.cmds;
        EXPECT_EQ(p->sink.objects[0].end, c.end) << c.cmds;
        EXPECT_EQ(p->sink.objects[0].xf.mirrorX, c.mirror) << c.cmds;
        EXPECT_DOUBLE_EQ(p->sink.objects[0].xf.rotation, c.rotation) << c.cmds;
    }
    // The scale factor scales the coordinates, not the apertures.
    EXPECT_DOUBLE_EQ(Parse(Mm("%SFA2B3*%%ADD10C,1*%D10*X10000Y20000D03*M02*"))->sink.objects[0].xf.scale, 1.0);
    // A mirrored image reverses arc directions.
    auto p = Parse(Mm("%MIA1*%%ADD10C,1*%D10*G75*X10000Y0D02*G03X0Y10000I-10000J0D01*M02*"));
    ASSERT_EQ(p->sink.objects.size(), 1u);
    // The file says G03, counterclockwise, but seen in the mirrored image the same arc runs
    // clockwise; the start at X 1 mm is at -1 mm.
    EXPECT_TRUE(p->sink.objects[0].clockwise);
    EXPECT_EQ(p->sink.objects[0].start, (VXPoint64{-kMmNm, 0}));
}

TEST(GerberTransforms, OlderParametersNamePolarityAndLayer)
{
    auto p = Parse(Mm("%IPNEG*%%INBOARD*%%LNTOP*%%KO*%%IFother.gbr*%M02*"));
    EXPECT_TRUE(p->sink.image.negative);
    // IN gives BOARD and the LN after it gives TOP; the name that remains is TOP.
    EXPECT_EQ(p->sink.image.name, "TOP");
    EXPECT_TRUE(p->sink.knockouts.empty());   // KO alone only ends a knock-out
    EXPECT_TRUE(p->sink.HasMessage("other.gbr not read"));
    EXPECT_EQ(p->res.errors, 1);
}

TEST(GerberTransforms, ImageJustifyMovesTheImageByItsExtents)
{
    // A 1 mm pad at (10, 20) and a draw from (10, 20) to (14, 20): x 9.5 .. 14.5, y 19.5 .. 20.5.
    struct Case {
        const char* ij;
        VXPoint64 shift;
    } cases[] = {
        {"%IJAL*%", {-9500000, -19500000}},            // B not given: lower edge too
        {"%IJB.5*%", {-9500000, -19000000}},           // A not given: left edge on the axis
        {"%IJACBC*%", {-12000000, -20000000}},         // centred on both axes
        {"%IJA1B-2*%", {-8500000, -21500000}},         // lower-left corner at (1, -2)
    };
    // IJ stands before the objects, yet its shift depends on the extents of them all, pen width
    // included, so it is known only at the end. For A1B-2 the lower-left corner (9.5, 19.5) has to
    // land on (1, -2), which gives (-8.5, -21.5) mm.
    for (const Case& c : cases) {
        auto p = Parse(Mm(std::string(c.ij) + "%ADD10C,1*%D10*X100000Y200000D03*X140000D01*M02*"));
        ASSERT_TRUE(p->res.ok) << c.ij << p->res.error;
        EXPECT_EQ(p->res.warnings, 0) << c.ij;
        EXPECT_EQ(p->sink.image.shift, c.shift) << c.ij;
    }
    // An arc's extents are its sweep's, not its ends'.
    auto arc = Parse(Mm("%IJAL*%%ADD10C,0*%D10*G75*X100000Y0D02*G02X-100000Y0I-100000J0D01*M02*"));
    // The draw runs clockwise from (10, 0) to (-10, 0) mm, through the lower half, so it reaches
    // down to Y -10. Its ends alone would give a Y shift of 0. The zero-size aperture adds nothing
    // to the extents.
    EXPECT_EQ(arc->sink.image.shift, (VXPoint64{10 * kMmNm, 10 * kMmNm}));
    for (const char* bad : {"%IJAX*%M02*", "%IJA99999999*%M02*"})
        EXPECT_EQ(Parse(Mm(bad))->res.errors, 1) << bad;
}

// A knock-out is recorded with its place in the paint order: at is 1 when one object or region
// comes before it. It covers what is already there and stays under what follows.
TEST(GerberTransforms, KnockoutAreasGoUnderTheirLayer)
{
    // A clear 2 x 2 mm square, placed after the dark region and before the draw.
    auto p = Parse(Mm("%ADD10C,1*%G36*X-30000Y-30000D02*X30000D01*Y30000D01*X-30000D01*Y-30000D01*G37*"
                      "%KOCX-1Y-1I2J2*%D10*X-10000Y0D02*X10000D01*M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    ASSERT_EQ(p->sink.knockouts.size(), 1u);
    const auto& k = p->sink.knockouts[0];
    EXPECT_TRUE(k.clear);
    EXPECT_EQ(k.at, 1u);
    EXPECT_EQ(k.area.start, (VXPoint64{-kMmNm, -kMmNm}));
    EXPECT_EQ(k.area.segs[1].end, (VXPoint64{kMmNm, kMmNm}));
    // A dark border of 0.5 mm around the layer's objects; the layer ends at the polarity change.
    auto q = Parse(Mm("%ADD10C,1*%D10*X-90000Y90000D03*%KODK0.5*%X-10000Y0D02*X10000D01*%LPC*%X90000Y90000D03*M02*"));
    ASSERT_EQ(q->sink.knockouts.size(), 1u);
    EXPECT_FALSE(q->sink.knockouts[0].clear);
    EXPECT_EQ(q->sink.knockouts[0].at, 1u);
    // The draw from X -1 to 1 with a 1 mm pen covers -1.5 to 1.5 by -0.5 to 0.5; the 0.5 mm border
    // makes it -2 to 2 by -1 to 1. The flashes before KO and after LPC are outside the layer and
    // must not widen it. The area is known only once the layer ends, yet it is placed below the
    // draw.
    EXPECT_EQ(q->sink.knockouts[0].area.start, (VXPoint64{-2 * kMmNm, -kMmNm}));
    EXPECT_EQ(q->sink.knockouts[0].area.segs[1].end, (VXPoint64{2 * kMmNm, kMmNm}));
    for (const char* bad : {"%KOCX1Y1*%M02*", "%KOCK99999999*%M02*", "%KOX1*%M02*"})
        EXPECT_EQ(Parse(Mm(bad))->res.errors, 1) << bad;
}

// The bare SR ends the repetition and reaches the sink as a report of its own with one copy, so an
// opened and closed block gives two entries.
TEST(GerberStepRepeat, BlocksAreReported)
{
    auto p = Parse(Mm("%ADD10C,1*%%SRX3Y2I5.0J4.0*%D10*X0Y0D03*%SR*%X1D03*M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    ASSERT_EQ(p->sink.stepRepeats.size(), 2u);
    EXPECT_EQ(p->sink.stepRepeats[0].nx, 3);
    EXPECT_EQ(p->sink.stepRepeats[0].ny, 2);
    EXPECT_EQ(p->sink.stepRepeats[0].dx, 5 * kMmNm);
    EXPECT_EQ(p->sink.stepRepeats[0].dy, 4 * kMmNm);
    EXPECT_EQ(p->sink.stepRepeats[1].nx, 1);
    // An SR left open is closed at the end.
    auto q = Parse(Mm("%ADD10C,1*%%SRX2Y1I5J0*%D10*X0Y0D03*M02*"));
    // The text has only one SR command; the second entry is the closing one added at M02.
    EXPECT_EQ(q->sink.stepRepeats.size(), 2u);
}

// While a block is open, its objects go into the block aperture and not to the layer. D20 collects
// a dark flash, a clear flash and a clear region; D21 collects one mirrored flash of D20. Polarity
// and mirroring are set back before the last flash, because they outlast the block they were set
// in.
TEST(GerberBlocks, BlockAperturesHoldTheirObjects)
{
    auto p = Parse(Mm("%ADD10C,1*%%ABD20*%%ADD11R,1X1*%D10*X0Y0D03*%LPC*%D11*X10000Y0D03*"
                      "G36*X0Y0D02*X10000D01*Y10000D01*X0Y0D01*G37*%AB*%"
                      "%ABD21*%D20*%LMX*%X0Y0D03*%AB*%%LPD*%%LMN*%D21*X50000Y50000D03*M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    const VXAperture* b = p->sink.Aperture(20);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->shape, VXApShape::Block);
    ASSERT_EQ(b->blockObjects.size(), 3u);
    EXPECT_FALSE(b->blockObjects[0].clear);
    EXPECT_TRUE(b->blockObjects[1].clear);
    EXPECT_EQ(b->blockObjects[1].code, 11);
    EXPECT_EQ(b->blockObjects[2].kind, VXObjKind::Region);
    EXPECT_EQ(b->blockContours.size(), 1u);
    EXPECT_TRUE(p->sink.Aperture(11)); // defined inside the block, valid in the whole file
    const VXAperture* nested = p->sink.Aperture(21);
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->blockObjects.size(), 1u);
    EXPECT_EQ(nested->blockObjects[0].code, 20);
    EXPECT_TRUE(nested->blockObjects[0].xf.mirrorX);
    // Only the flash of the outer block reaches the layer.
    ASSERT_EQ(p->sink.objects.size(), 1u);
    EXPECT_EQ(p->sink.objects[0].code, 21);
}

// Seventeen blocks are opened and none is closed. The error has to speak of nesting, so the depth
// check must act before the end of the text is reached.
TEST(GerberBlocks, NestingIsLimited)
{
    std::string g = Mm("");
    for (int i = 0; i < 17; ++i)
        g += "%ABD" + std::to_string(10 + i) + "*%";
    auto p = Parse(g);
    EXPECT_FALSE(p->res.ok);
    EXPECT_NE(p->res.error.find("nested"), std::string::npos);
}

// ---------------------------------------------------------------- lexer and attributes

TEST(GerberLexer, BlocksSpanLinesAndAcceptCrLf)
{
    auto p = Parse("%FSLAX24Y24*\r\nMOMM*%\r\n%ADD10\r\nC,1*%\r\nD10*X1\r\n0000Y0D03*\r\nM02*\r\n");
    ASSERT_TRUE(p->res.ok) << p->res.error;
    ASSERT_EQ(p->sink.objects.size(), 1u);
    EXPECT_EQ(p->sink.objects[0].end.x, kMmNm);
    EXPECT_EQ(p->sink.objects[0].line, 5);
}

// These failures are compared as whole texts, since users see them: file, line, then the cause.
// The unclosed command is noticed only when the text runs out, but the line given is the one where
// it opened.
TEST(GerberLexer, FailuresNameFileAndLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"%FSLAX24Y24*%\n%MOMM*\n", "x.gbr: line 2: command started with '%' is not closed"},
        {"%FSLAX99Y99*%\n", "x.gbr: line 1: bad format statement \"FSLAX99Y99\""},
    };
    for (const Case& c : cases) {
        auto p = Parse(c.text, {}, "x.gbr");
        EXPECT_FALSE(p->res.ok);
        EXPECT_EQ(p->res.error, c.error);
    }
}

// Both faults are mild: the unknown Q5 is one counted error, and a missing M02 gives only a
// message.
TEST(GerberLexer, MissingEndAndStrayCharacters)
{
    auto p = Parse(Mm("%ADD10C,1*%D10*X0Y0D03*Q5*"));
    EXPECT_TRUE(p->res.ok);
    EXPECT_TRUE(p->sink.HasMessage("without M02"));
    EXPECT_EQ(p->res.errors, 1);
    // M01 is an optional stop, not an end.
    auto q = Parse(Mm("%ADD10C,1*%D10*M01*X0Y0D03*M02*X1D03*"));
    // The flash after M01 counts, the one after M02 is never read.
    EXPECT_EQ(q->sink.objects.size(), 1u);
}

// Unknown commands are normally counted and skipped. Past a limit the text is taken as not being
// Gerber at all and the parse fails.
TEST(GerberLexer, TooManyErrorsFail)
{
    std::string g = Mm("");
    for (int i = 0; i < 1100; ++i)
        g += "Q*";
    auto p = Parse(g);
    EXPECT_FALSE(p->res.ok);
    EXPECT_NE(p->res.error.find("too many errors"), std::string::npos);
}

// The name reaches the sink without the leading T, so TF.FileFunction arrives as F.FileFunction,
// and the values are split at the commas. A TD without a name deletes all attributes and arrives
// as plain D with nothing after it.
TEST(GerberAttributes, X2AttributesArePassedOn)
{
    auto p = Parse(Mm("%TF.FileFunction,Copper,L1,Top*%%TA.AperFunction,SMDPad,CuDef*%%ADD10C,1*%"
                      "%TO.N,GND*%D10*X0Y0D03*%TD*%M02*"));
    ASSERT_TRUE(p->res.ok) << p->res.error;
    EXPECT_EQ(p->res.warnings, 0);
    ASSERT_EQ(p->sink.attributes.size(), 4u);
    EXPECT_EQ(p->sink.attributes[0].first, "F.FileFunction");
    EXPECT_EQ(p->sink.attributes[0].second, (std::vector<std::string>{"Copper", "L1", "Top"}));
    EXPECT_EQ(p->sink.attributes[2].first, "O.N");
    EXPECT_EQ(p->sink.attributes[3].first, "D");
}

// The older form has no parameters in the file. The options supply the digits, 2.3 here, so X1000
// is 1.000 in, and externalApertures lets D11 and D12 be used without a definition. Nothing is
// guessed, so the missing FS and MO bring no warnings.
TEST(GerberRs274d, ExternalAperturesAndAGivenFormat)
{
    VXGerberOptions opt;
    opt.externalApertures = true;
    opt.haveFormat = true;
    opt.format.intDigits = 2;
    opt.format.decDigits = 3;
    auto p = Parse("G54D11*X1000Y2000D03*D12*X0Y0D02*X1000D01*M02*", opt);
    ASSERT_TRUE(p->res.ok) << p->res.error;
    EXPECT_EQ(p->res.warnings, 0);
    ASSERT_EQ(p->sink.objects.size(), 2u);
    EXPECT_EQ(p->sink.objects[0].code, 11);
    EXPECT_EQ(p->sink.objects[0].end, (VXPoint64{25400000, 50800000}));
    EXPECT_EQ(p->sink.objects[1].code, 12);
}

// ---------------------------------------------------------------- real files

TEST(GerberFiles, SyntaxErrorSampleFailsCleanly)
{
    const std::string d = ReadTestFile("gerber/test_syntax_error.gbr");
    ASSERT_FALSE(d.empty());
    auto p = Parse(d, {}, "test_syntax_error.gbr");
    EXPECT_FALSE(p->res.ok);
    EXPECT_EQ(p->res.error, "test_syntax_error.gbr: line 10: aperture D99 is used but not defined");
}

// The sample made to fail is skipped, as the test above covers it. Files added to the folder are
// picked up by themselves and must read without a single error and give at least one object.
TEST(GerberFiles, FeatureSamplesReadWithoutErrors)
{
    for (const std::string& f : ListTestFiles("gerber", {".gbr", ".gbx"})) {
        if (f.find("syntax_error") != std::string::npos)
            continue;
        auto p = Parse(ReadTestFile("gerber/" + f), {}, f);
        EXPECT_TRUE(p->res.ok) << f << ": " << p->res.error;
        EXPECT_EQ(p->res.errors, 0) << f;
        EXPECT_GT(p->res.objects, 0) << f;
    }
}

struct BoardCase {
    const char* file;
    int apertures, flashes, lines, arcs, regions;
};

// The counts are compared exactly, so a change in how draws, arcs or contours are split shows up
// here. Regions are counted by contour, not by G36 statement.
TEST(GerberFiles, RealBoardsGivePlausibleCounts)
{
    const BoardCase cases[] = {
        {"gerber/boards/LimeSDR-QPCIe_1v2.GTL", 164, 8570, 4089, 468, 1761},
        {"gerber/boards/SE_SG_IF_V2.GTL", 68, 1034, 7889, 799, 0},
    };
    for (const BoardCase& c : cases) {
        const std::string d = ReadTestFile(c.file);
        ASSERT_FALSE(d.empty()) << c.file;
        auto p = Parse(d, {}, c.file);
        ASSERT_TRUE(p->res.ok) << p->res.error;
        EXPECT_EQ(p->res.errors, 0) << c.file;
        EXPECT_EQ(static_cast<int>(p->sink.apertures.size()), c.apertures) << c.file;
        EXPECT_EQ(p->sink.Count(VXObjKind::Flash), c.flashes) << c.file;
        EXPECT_EQ(p->sink.Count(VXObjKind::Line), c.lines) << c.file;
        EXPECT_EQ(p->sink.Count(VXObjKind::Arc), c.arcs) << c.file;
        EXPECT_EQ(static_cast<int>(p->sink.regions.size()), c.regions) << c.file;
    }
}

} // namespace

namespace {

TEST(GerberProgress, ReportsAndStops)
{
    std::string g = Mm("%ADD10C,1*%D10*");
    for (int i = 0; i < 20000; ++i)
        g += "X" + std::to_string(i) + "Y0D03*\n";
    g += "M02*";
    int calls = 0;
    VXGerberOptions opt;
    // Returns true on the first call and false on the second. The exact count of two then shows
    // that the parser stops at the first false and does not ask again; the text is long so that a
    // second call comes before the end.
    opt.progress = [&](int64_t done, int64_t total) {
        EXPECT_LE(done, total);
        return ++calls < 2;
    };
    auto p = Parse(g, opt, "big.gbr");
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(p->res.ok);
    EXPECT_NE(p->res.error.find("stopped"), std::string::npos);
}

} // namespace

namespace {

// Read up to the next star, the comment would swallow the format statement after it. It has to end
// at the line break instead, so that X10000 is still read as 1 mm.
TEST(GerberLexer, FirstCommentWithoutItsStar)
{
    auto p = Parse("G04 written by an old tool\n%FSLAX24Y24*%%MOMM*%%ADD10C,1*%D10*X10000Y0D03*M02*");
    ASSERT_TRUE(p->res.ok) << p->res.error;
    EXPECT_TRUE(p->sink.HasMessage("comment without '*'"));
    ASSERT_EQ(p->sink.objects.size(), 1u);
    EXPECT_EQ(p->sink.objects[0].end.x, 1000000);
}

} // namespace
