/*
 * Checks the cache of program strings, the printf-style formatter used on them, and the message
 * box helpers. LoadStr fetches a text from the current resources and keeps it, FormatStr uses such
 * a text as its template, and the fixture's read counter shows whether a call reached the
 * resources or the cache. The formatter is also run directly on tables of templates, both correct
 * and mismatched. The last test reads the string table built into the program.
 */
#include "foundation/stringcache.h"
#include "vx/messagebox.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using vx::test::FixtureResources;
using vx::test::ScopedResources;

class StringCacheTest : public testing::Test {
protected:
    // The cache outlives a single test, so it is emptied on both sides: texts from other resources
    // must not leak in, nor these leak out. The scope refers to res, which is declared before it
    // and so is built first and destroyed last.
    StringCacheTest() : scope(res) { FreeStringCache(); }
    ~StringCacheTest() override { FreeStringCache(); }
    FixtureResources res{{20008, "%s Version %s, Build %s"}, {20161, "Invalid toolbar path or file name."},
                         {20089, "Internal eror %d - Please contact Tarvelon Support."}, {30, ""}};
    ScopedResources scope;
};

TEST_F(StringCacheTest, SameIdGivesTheSameObjectReadOnce)
{
    const QString& a = LoadStr(20161);
    const QString& b = LoadStr(20161);
    // Compares addresses, not texts: the second call must return the very same cached object.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a, "Invalid toolbar path or file name.");
    EXPECT_EQ(res.Reads(20161), 1);
    EXPECT_EQ(StringCacheSize(), 1u);
}

TEST_F(StringCacheTest, AbsentAndEmptyIdsGiveEmptyTextAndAreTriedAgain)
{
    // 99 is absent and 30 is present but empty. Neither result is cached, so two calls cost two
    // reads.
    for (uint32_t id : {99u, 30u}) {
        EXPECT_TRUE(LoadStr(id).isEmpty());
        EXPECT_TRUE(LoadStr(id).isEmpty());
        EXPECT_EQ(res.Reads(id), 2) << id;
    }
    EXPECT_EQ(StringCacheSize(), 0u);
    // Works only because the earlier failure was not remembered.
    res.SetString(99, "now there");
    EXPECT_EQ(LoadStr(99), "now there");
}

TEST_F(StringCacheTest, FormatStrFormatsTheTemplateAndCachesIt)
{
    EXPECT_EQ(FormatStr(20008, "Data model", QString("4.5"), std::string("2000092217")),
              "Data model Version 4.5, Build 2000092217");
    EXPECT_EQ(FormatStr(20089, 1813), "Internal eror 1813 - Please contact Tarvelon Support.");
    EXPECT_EQ(FormatStr(20161), "Invalid toolbar path or file name.");
    EXPECT_EQ(res.Reads(20008), 1);
    const QString& cached = LoadStr(20008);
    EXPECT_EQ(&cached, &LoadStr(20008));
    EXPECT_EQ(res.Reads(20008), 1) << "loaded by FormatStr, then served from the cache";
    // An absent template gives an empty text whatever the arguments, and adds no entry. The three
    // entries counted next are 20008, 20089 and 20161.
    EXPECT_TRUE(FormatStr(99, 1, "x").isEmpty());
    EXPECT_EQ(StringCacheSize(), 3u);
}

TEST_F(StringCacheTest, FreeStringCacheEmptiesIt)
{
    LoadStr(20008);
    LoadStr(20161);
    EXPECT_EQ(StringCacheSize(), 2u);
    FreeStringCache();
    EXPECT_EQ(StringCacheSize(), 0u);
    EXPECT_EQ(LoadStr(20161), "Invalid toolbar path or file name.");
    // One read before the cache was emptied and one after it.
    EXPECT_EQ(res.Reads(20161), 2);
}

TEST_F(StringCacheTest, MessageBoxesGoThroughThePrompter)
{
    // Answers are used up in the order they are queued: OK goes to the first box and No to the
    // second.
    vx::test::Prompter().Answer(vx::IDOK);
    vx::test::Prompter().Answer(vx::IDNO);
    EXPECT_EQ(MessageBoxId(20161), vx::IDOK);
    EXPECT_EQ(MessageBoxText("Continue?", vx::MB_YESNO | vx::MB_ICONQUESTION, 20395), vx::IDNO);
    const auto& log = vx::test::Prompter().Log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].text, "Invalid toolbar path or file name.");
    EXPECT_EQ(log[0].kind, VXPrompt::Message);
    // Without flags the box is logged at level 2; the question icon below gives level 1.
    EXPECT_EQ(log[0].level, 2);
    EXPECT_EQ(log[1].kind, VXPrompt::YesNo);
    EXPECT_EQ(log[1].level, 1);
    EXPECT_EQ(log[1].helpId, 20395);
}

TEST(FormatPrintf, ConversionsFlagsWidthsAndPrecisions)
{
    struct Case {
        const char* format;
        QString expected;
        // Each row carries its own call, since the number and types of the arguments differ from
        // row to row.
        std::function<QString(const QString&)> run;
    };
    // Integers are cut to the size the conversion names: -1 under %u gives 4294967295, and 65535
    // under %hd gives -1. A star takes its width or precision from the arguments, ahead of the
    // value, so "%.*f" with 2 and 3.14159 gives 3.14.
    const Case cases[] = {
        {"%d|%5d|%-5d|%05d|%+d", "-3|   42|42   |00042|+7",
         [](const QString& f) { return vx::FormatPrintf(f, -3, 42, 42, 42, 7); }},
        {"%i %u %x %X %o %#x", "9 4294967295 ff FF 10 0x1f",
         [](const QString& f) { return vx::FormatPrintf(f, 9, -1, 255, 255, 8, 31); }},
        {"%lld %I64u %hd", "10000000000 18446744073709551615 -1",
         [](const QString& f) { return vx::FormatPrintf(f, 10000000000LL, ~0ULL, 65535); }},
        {"%c%c%c", "AB\u00e9", [](const QString& f) { return vx::FormatPrintf(f, 'A', QChar(u'B'), 0xE9); }},
        {"[%s][%6s][%-6s][%.2s]", "[ab][    ab][ab    ][ab]",
         [](const QString& f) { return vx::FormatPrintf(f, "ab", "ab", QString("ab"), "abc"); }},
        {"%f %.3f %e %E %g %G", "1.500000 2.000 1.000000e+03 1.000000E+03 0.0001 1E+20",
         [](const QString& f) { return vx::FormatPrintf(f, 1.5, 2.0, 1000.0, 1000.0, 0.0001, 1e20); }},
        {"%*d|%-*d|%.*f", "   5|5   |3.14", [](const QString& f) { return vx::FormatPrintf(f, 4, 5, 4, 5, 2, 3.14159); }},
        {"100%% sure", "100% sure", [](const QString& f) { return vx::FormatPrintf(f); }},
        {"no conversions", "no conversions", [](const QString& f) { return vx::FormatPrintf(f); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(QString::fromUtf8(c.format)), c.expected) << c.format;
}

TEST(FormatPrintf, WrongTemplatesAndArgumentsGiveAWrongTextWithoutCrashing)
{
    struct Case {
        const char* format;
        QString expected;
        std::function<QString(const QString&)> run;
    };
    // The field width stops at 1024 characters, hence 1023 spaces and one digit. A negative star
    // width means left alignment, so the smallest long long, whose magnitude does not fit the
    // type, pads on the right up to the same limit. A fraction under %d is cut off, not rounded:
    // 2.9 gives 2.
    const Case cases[] = {
        // A string where a number is wanted shows as the string; numbers convert across kinds.
        {"%d and %s", "abc and 12", [](const QString& f) { return vx::FormatPrintf(f, "abc", 12); }},
        {"%d %f", "2 3.000000", [](const QString& f) { return vx::FormatPrintf(f, 2.9, 3); }},
        // Missing arguments give empty fields; extra ones are ignored.
        {"%s-%d-%s", "a--", [](const QString& f) { return vx::FormatPrintf(f, "a"); }},
        {"%d", "1", [](const QString& f) { return vx::FormatPrintf(f, 1, 2, 3); }},
        // %n never writes; an unknown or unfinished conversion stays as written.
        {"a%nb", "ab", [](const QString& f) { return vx::FormatPrintf(f, 5); }},
        {"%y %", "%y %", [](const QString& f) { return vx::FormatPrintf(f, 1); }},
        {"%s", "(null)", [](const QString& f) { return vx::FormatPrintf(f, static_cast<const char*>(nullptr)); }},
        // A huge width is capped, not allocated.
        {"%99999999999d", QString(1023, u' ') + "7", [](const QString& f) { return vx::FormatPrintf(f, 7); }},
        {"%*d", "7" + QString(1023, u' '),
         [](const QString& f) { return vx::FormatPrintf(f, std::numeric_limits<long long>::min(), 7); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(QString::fromUtf8(c.format)), c.expected) << c.format;
}

TEST(ProgramStrings, TheCompiledInTableParsesCleanly)
{
    vx::FolderResourceProvider table(":/lumora");
    EXPECT_TRUE(table.Errors().isEmpty()) << table.Errors().join('\n').toStdString();
    EXPECT_GT(table.StringCount(), 20);
    // An absent id turns into an empty text here, so it shows up as a failed comparison instead of
    // an access to an empty optional.
    EXPECT_EQ(table.String(20538).value_or(""), "Customize");
    EXPECT_EQ(table.String(20176).value_or(""), "Error loading toolbar. ");
    EXPECT_EQ(table.String(20167).value_or(""), "Error creating toolbar button%s.\nContinue loading toolbar%s?");
}

} // namespace
