// The conversion engine's format state, line splitting and field values.

#include "vxai/vxtoollistparser.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// The engine runs here without a job, since splitting and format state need none. A line is cut at
// delimiters or at column starts, and the digit switches can cut delimited pieces further. The
// layout says which field holds which kind of value; a CVXALAListNode holds one line, must be
// split first, and then converts the field asked for. Layout numbers count fields from 1, while
// the node's own GetField counts from 0.
QStringList Split(CVXToolListParser& p, const QString& line)
{
    QStringList fields;
    p.SplitLine(line, fields);
    return fields;
}

// Empty pieces are dropped, so neighbouring, leading and trailing delimiters leave no gaps in the
// field numbers.
TEST(AssistantEngine, DelimitedSplittingAndTheDigitSwitches)
{
    struct Case {
        const char* delimiters;
        bool d2c, c2d;
        const char* line;
        QStringList fields;
    };
    // With D2C a single character after digits stays with them, as in 10R or the inch mark, while
    // 10mm and 0.050in are cut. With C2D the cut comes before the digits, so 10R20 gives 10R and
    // 20. A decimal point does not count as a character to cut at: 0.5mm gives 0.5 and mm.
    const Case cases[] = {
        {",", false, false, "a,,b", {"a", "b"}},
        {",", false, false, ",a,", {"a"}},
        {"", false, false, "a b", {"a b"}},
        {"", false, false, "", {}},
        {" \t", false, false, " D10\tROUND  0.05 ", {"D10", "ROUND", "0.05"}},
        {"", true, false, "10mm", {"10", "mm"}},
        {"", true, false, "10R", {"10R"}},
        {"", true, false, "12ab34cd", {"12", "ab34", "cd"}},
        {"", true, false, "0.050\"", {"0.050\""}},
        {"", true, false, "0.050in", {"0.050", "in"}},
        {"", false, true, "R10", {"R", "10"}},
        {"", false, true, "10R20", {"10R", "20"}},
        {"", false, true, "D10", {"D", "10"}},
        {"", false, true, "10", {"10"}},
        // D2C runs before C2D.
        {" ", true, true, "D10 0.5mm", {"D", "10", "0.5", "mm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CVXToolListParser p(nullptr, QString(), 0);
        // An empty list adds nothing, and the line then stays one field, blanks included.
        for (QChar d : QString::fromLatin1(c.delimiters))
            p.AddDelimiter(d);
        p.SplitsDigitToChar() = c.d2c;
        p.SplitsCharToDigit() = c.c2d;
        EXPECT_EQ(Split(p, QString::fromLatin1(c.line)), c.fields);
    }
}

// Starts count from 1, and a field runs up to the next start or the end of the line.
TEST(AssistantEngine, FixedWidthSplitting)
{
    struct Case {
        std::vector<int> starts;
        const char* line;
        QStringList fields;
    };
    // With starts 3 and 5, "ABCDEFGH" gives CD and EFGH, and the text before the first start is
    // lost. Starts beyond the line add no empty fields. The largest int as a start checks that the
    // field width is worked out without overflow.
    const Case cases[] = {
        {{}, "ABCDEFGH", {"ABCDEFGH"}},
        {{1, 5}, "ABCDEFGH", {"ABCD", "EFGH"}},
        {{3, 5}, "ABCDEFGH", {"CD", "EFGH"}},
        {{3}, "AB", {}},
        {{1}, "A", {}}, // a line exactly c1 long gives none
        {{1, 5, 20}, "ABCDEFGH", {"ABCD", "EFGH"}},
        {{1, 12, 20}, "ABCDEFGH", {"ABCDEFGH"}},
        {{2, 2147483647}, "ABC", {"BC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CVXToolListParser p(nullptr, QString(), 0);
        // Column starts have no effect on splitting until this mode is on.
        p.SetFixedWidth(true);
        for (int s : c.starts)
            p.AddColumnStart(s);
        EXPECT_EQ(Split(p, QString::fromLatin1(c.line)), c.fields);
    }
}

TEST(AssistantEngine, ColumnStartsAndDelimiterLists)
{
    CVXToolListParser p(nullptr, QString(), 0);
    // Positions count from 1, so 0 is dropped without an error.
    p.AddColumnStart(0);
    EXPECT_TRUE(p.GetColumnStarts().empty());
    EXPECT_EQ(p.IndexOfColumnStart(3), -1);
    // Added as 5, 3, 5, the starts are kept sorted and without repeats. The index of 5 is
    // therefore 1, counted from 0.
    p.AddColumnStart(5);
    p.AddColumnStart(3);
    p.AddColumnStart(5);
    EXPECT_EQ(p.GetColumnStarts(), (std::vector<int>{3, 5}));
    EXPECT_EQ(p.IndexOfColumnStart(5), 1);
    p.RemoveColumnStart(3);
    EXPECT_EQ(p.GetColumnStarts(), (std::vector<int>{5}));

    // Both getters return false on an empty list and must leave the caller's text untouched.
    QString text = "kept";
    EXPECT_FALSE(p.GetDelimiters(text));
    EXPECT_FALSE(p.GetQuotedDelimiters(text));
    EXPECT_EQ(text, "kept");
    // The second tab is ignored, and the order of first adding is kept. The quoted form puts each
    // delimiter in double quotes with commas between, as a FORMAT line does.
    p.AddDelimiter(u'\t');
    p.AddDelimiter(u',');
    p.AddDelimiter(u'\t');
    ASSERT_TRUE(p.GetQuotedDelimiters(text));
    EXPECT_EQ(text, "\"\t\",\",\"");
    ASSERT_TRUE(p.GetDelimiters(text));
    EXPECT_EQ(text, "\t,");
    p.RemoveDelimiter(u'\t');
    p.RemoveDelimiter(u',');
    EXPECT_FALSE(p.GetDelimiters(text));
}

TEST(AssistantEngine, FormatStateDefaultsAndSetters)
{
    CVXToolListParser p(nullptr, "/cfg", 1);
    EXPECT_EQ(p.GetListType(), 12);
    EXPECT_EQ(p.GetFormatFilePath(), "/cfg/fmtmatch.cfg");
    EXPECT_EQ(p.GetFormatFileName(), "fmtmatch.cfg");
    // An unsupported list type is refused and the current one stays.
    EXPECT_FALSE(p.SetListType(15));
    EXPECT_EQ(p.GetListType(), 12);
    EXPECT_TRUE(p.SetListType(13));
    QString ext;
    ASSERT_TRUE(p.GetOutputExtension(ext));
    EXPECT_EQ(ext, ".rck");

    ToolFieldLayout layout;
    layout.units = 2;
    layout.scale = 0.5;
    // Each kind gets a different number, so two fields mixed up in a copy or a lookup would be
    // noticed.
    for (int kind = 0; kind < FK_FIELD_COUNT; ++kind)
        layout.Field(kind) = kind + 1;
    layout.impliesPlated = 0;
    layout.platedKeyword = "PTH";
    p.SetLayout(layout);
    EXPECT_EQ(p.GetLayout(), layout);
    EXPECT_FALSE(p.ImpliesPlated());

    // One parameter serves both kinds of field: text arrives in strValue, numbers in value.
    CVXFormulaCustomParameter param;
    ASSERT_TRUE(p.SetFieldAttributes(FK_PLATED_KEYWORD, param));
    EXPECT_EQ(param.name, "PLATED_KEYWORD");
    EXPECT_EQ(param.strValue, "PTH");
    ASSERT_TRUE(p.SetFieldAttributes(FK_SCALE, param));
    EXPECT_EQ(param.value, 0.5);
    EXPECT_FALSE(p.SetFieldAttributes(24, param));

    // In fixed-width mode a field's number is its position's place among the column starts.
    p.SetFixedWidth(true);
    // No starts exist yet, so the D code's position has no place among them and the column is 0.
    EXPECT_EQ(p.GetDCodeColumn(), 0);
    // The shape's start is added first, yet the D code gets column 1: the place follows the sorted
    // positions, not the order of adding.
    p.AddColumnStart(layout.shape);
    p.AddColumnStart(layout.dcode);
    EXPECT_EQ(p.GetDCodeColumn(), 1);
    EXPECT_EQ(p.GetShapeColumn(), 2);
}

TEST(AssistantEngine, ShapeKeywords)
{
    CVXToolListParser p(nullptr, QString(), 0);
    // A name's place in this list is not its code: DIAMOND stands at index 14 but has code 15, and
    // TEXT, in a list of 21, has code 21.
    ASSERT_EQ(p.GetShapeNames().size(), 21);
    EXPECT_EQ(p.GetShapeNames()[7], "SQUARE DONUT");
    EXPECT_EQ(p.GetShapeNames()[14], "DIAMOND");
    struct Case {
        const char* word;
        bool filed;
        int code;
    };
    const Case cases[] = {
        {"ROUND", true, 1}, {"Rect", true, 4},     {"circle", true, 1}, {"line", true, 0},
        {"oval", true, 5},  {"annulus", true, 6},  {"Square Donut", true, 7}, {"diamond", true, 15},
        {"TEXT", true, 21}, {"ROUNDED", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The start value -1 shows that a failed lookup leaves the code alone.
        int code = -1;
        EXPECT_EQ(p.GetShapeCodeForKeyword(c.word, code), c.filed);
        EXPECT_EQ(code, c.code);
    }
    // CIRCLE is a keyword filed under ROUND and not a shape name, so asking for its own keywords
    // gives none.
    EXPECT_EQ(p.GetShapeKeywords("ROUND"), (QStringList{"rnd", "round", "circle"}));
    EXPECT_TRUE(p.GetShapeKeywords("CIRCLE").isEmpty());

    // A keyword belongs to one shape at a time, whatever its case: filing RND under OBLONG takes
    // rnd away from ROUND. The new spelling is kept, and mid(3) skips the three keywords OBLONG
    // already had.
    p.SetShapeKeyword("OBLONG", "Rounded");
    p.SetShapeKeyword("OBLONG", "RND");
    EXPECT_EQ(p.GetShapeKeywords("ROUND"), (QStringList{"round", "circle"}));
    EXPECT_EQ(p.GetShapeKeywords("OBLONG").mid(3), (QStringList{"Rounded", "RND"}));
    EXPECT_EQ(p.RemoveShapeKeyword("rounded"), 1);

    // A keyword must stand as a whole word, set off by blanks or punctuation. "round" inside
    // "roundabout" or "round2" does not count, while a keyword of two words is found.
    EXPECT_TRUE(p.ContainsShapeKeyword("D10 ROUND 0.050"));
    EXPECT_TRUE(p.ContainsShapeKeyword("x,Square Donut;"));
    EXPECT_FALSE(p.ContainsShapeKeyword("roundabout"));
    EXPECT_FALSE(p.ContainsShapeKeyword("D10 round2 0.050"));
}

TEST(AssistantEngine, FieldValues)
{
    struct Case {
        int kind;
        const char* field;
        int units;
        bool present;
        double value;
    };
    // D012 loses its letter and leading zero and gives 12, while D alone has no number. The length
    // limit depends on the units: 83.5 passes and 83.6 fails in inches, 2146 passes and 2147 fails
    // in millimetres.
    const Case cases[] = {
        {FK_DCODE, "D012", 0, true, 12},
        {FK_DCODE, "D65535", 0, false, 0},
        {FK_DCODE, "+7", 0, true, 7},
        {FK_TCODE, "T01", 0, true, 1},
        {FK_DCODE, "D", 0, false, 0},
        {FK_X, "1.5e3", 0, false, 0},
        {FK_X, "-0.1", 0, false, 0},
        {FK_X, "83.5", 0, true, 83.5},
        {FK_X, "83.6", 0, false, 0},
        {FK_X, "2146", 1, true, 2146},
        {FK_X, "2147", 1, false, 0},
        {FK_X, "13,000", 2, false, 0},
        {FK_X, ".5", 0, true, 0.5},
        // Angles are taken as read, negative or beyond the length limit; speeds only not negative.
        {FK_ROTATION, "90", 0, true, 90},
        {FK_ROTATION, "-90", 0, true, -90},
        {FK_GAPANGLE, "270.0", 0, true, 270},
        {FK_DRILLSPEED, "60000", 0, true, 60000},
        {FK_FEEDRATE, "-1", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " kind " + std::to_string(c.kind));
        CVXToolListParser p(nullptr, QString(), 0);
        p.AddDelimiter(u' ');
        p.GetLayout().units = c.units;
        p.GetLayout().Field(c.kind) = 2;
        // The line is "x" and the field under test, so after the split at the blank the value is
        // field 2, the number the layout was given above.
        CVXALAListNode node(QStringLiteral("x %1").arg(QString::fromLatin1(c.field)), &p);
        node.Split();
        CVXFormulaCustomParameter value;
        QString errors;
        EXPECT_EQ(node.GetFieldValue(c.kind, value, errors), c.present);
        // The value is compared only when one was found; a refused field promises nothing about
        // it.
        if (c.present) {
            EXPECT_EQ(value.value, c.value);
        }
    }
}

TEST(AssistantEngine, TextFieldsAndMissingFields)
{
    CVXToolListParser p(nullptr, QString(), 0);
    // With '|' as the delimiter the blanks around PTH stay inside the field, which shows that the
    // node trims them.
    p.AddDelimiter(u'|');
    p.GetLayout().plated = 2;
    p.GetLayout().custFileName = 3;
    CVXALAListNode wide(QStringLiteral("a| PTH |b|c"), &p);
    CVXALAListNode narrow(QStringLiteral("a| NPTH "), &p);
    // Splitting raises this count to the widest line so far: the first node sets it to 4, and the
    // second, with 2 fields, does not lower it.
    p.SetMaxFieldCount(0);
    wide.Split();
    narrow.Split();
    EXPECT_EQ(p.GetMaxFieldCount(), 4);
    // Index 1 is the field that the layout calls 2. An index past the end gives an empty string.
    EXPECT_EQ(narrow.GetField(1), "NPTH");
    EXPECT_EQ(narrow.GetField(5), "");
    EXPECT_EQ(CVXALAListNode::GetFieldName(0), "Field 1");
    CVXFormulaCustomParameter value;
    QString errors;
    ASSERT_TRUE(narrow.GetFieldValue(FK_PLATED, value, errors));
    EXPECT_EQ(value.strValue, "NPTH");
    EXPECT_FALSE(narrow.GetFieldValue(FK_CUSTFILENAME, value, errors)); // beyond its own fields
    EXPECT_FALSE(narrow.GetFieldValue(FK_IMPLIES_PLATED, value, errors));
    // A field beyond the widest line of the set is missing too.
    p.SetMaxFieldCount(2);
    EXPECT_FALSE(wide.GetFieldValue(FK_CUSTFILENAME, value, errors));

    // A node needs its engine.
    CVXALAListNode orphan;
    EXPECT_THROW(orphan.Split(), std::bad_cast);
    EXPECT_THROW(orphan.GetFieldValue(FK_X, value, errors), std::bad_cast);
}

} // namespace
