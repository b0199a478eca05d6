// Converter files and the memorised-format file.

#include "toolreporttest.h"

#include "vxai/vxtoollistparser.h"

#include "vx/test/testsupport.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using vx::test::Prompter;

// These tests put converter text on disk, have a CVXToolListParser read it, and compare the
// resulting format state; others go the opposite way and compare written bytes with stored files
// or a second engine's state. Read replaces the fixture's parser on each call, so a reference it
// returned earlier is dead after the next one. Delimiters looks at that same parser and needs a
// Read first. The later tests work one level up, on the file that ties report keywords to
// converter files, where the scripted prompter decides whether an entry is replaced, kept or
// refused.
class ConverterFiles : public ::testing::Test {
protected:
    // Reads text as a converter file into a fresh engine.
    CVXToolListParser& Read(const QByteArray& text, bool* ok = nullptr)
    {
        // The path is the same each time, so a second Read overwrites the text of the first. Tests
        // that check messages rebuild this path to form the expected wording.
        const QString path = dir.filePath("in.cnv");
        WriteFile(path, text);
        parser = std::make_unique<CVXToolListParser>(&job, dir.path(), 1);
        const bool read = parser->ReadConverterFile(path);
        if (ok)
            *ok = read;
        return *parser;
    }
    QString Delimiters() const
    {
        // The result of GetDelimiters is not needed: without delimiters it returns false and
        // leaves d alone, so the caller gets an empty string.
        QString d;
        parser->GetDelimiters(d);
        return d;
    }

    // Members are destroyed from the last to the first: the parser goes before the job whose
    // address it was given, and the folder is removed at the end.
    QTemporaryDir dir;
    CVXJob job;
    std::unique_ptr<CVXToolListParser> parser;
};

// A fresh engine reads each case, so a key set by one case cannot make the next one pass.
TEST_F(ConverterFiles, ReadingRules)
{
    struct Case {
        const char* name;
        QByteArray text;
        // A std::function is used because some checks capture the fixture to call Delimiters(),
        // which a plain function pointer could not hold.
        std::function<void(CVXToolListParser&)> check;
    };
    // In the first case the whole first line is a comment and " # field three" is cut off, which
    // leaves X_COL = 3. In the second, the quotes protect the hash and remain part of the keyword,
    // so three characters are stored.
    const Case cases[] = {
        {"comments", "# X_COL = 7\r\nX_COL = 3 # field three\r\n",
         [](CVXToolListParser& p) { EXPECT_EQ(p.GetLayout().x, 3); }},
        {"a quoted hash stays", "PLATED_KEYWORD = '#'\n",
         [](CVXToolListParser& p) { EXPECT_EQ(p.GetLayout().platedKeyword, "'#'"); }},
        {"the first line of a key counts", "X_COL = 3\nX_COL = 5\n",
         [](CVXToolListParser& p) { EXPECT_EQ(p.GetLayout().x, 3); }},
        {"units in any case", "UNITS = MM\n", [](CVXToolListParser& p) { EXPECT_EQ(p.GetUnits(), 1); }},
        {"unknown units are inch", "UNITS = cm\n", [](CVXToolListParser& p) { EXPECT_EQ(p.GetUnits(), 0); }},
        {"output compares exactly", "OUTPUT = rck\n", [](CVXToolListParser& p) { EXPECT_EQ(p.GetListType(), 12); }},
        {"drill output", "OUTPUT = RCK\n", [](CVXToolListParser& p) { EXPECT_EQ(p.GetListType(), 13); }},
        {"implies plated 0", "IMPLIES_PLATED = 0\n", [](CVXToolListParser& p) { EXPECT_FALSE(p.ImpliesPlated()); }},
        {"implies plated 2", "IMPLIES_PLATED = 2\n", [](CVXToolListParser& p) { EXPECT_TRUE(p.ImpliesPlated()); }},
        {"a quoted tab", "FORMAT = C2D,\"\t\"\n",
         [this](CVXToolListParser& p) {
             EXPECT_TRUE(p.SplitsCharToDigit());
             EXPECT_EQ(Delimiters(), "\t");
         }},
        {"CSV", "FORMAT = CSV\n", [this](CVXToolListParser&) { EXPECT_EQ(Delimiters(), ","); }},
        {"a quoted comma", "FORMAT = \",\"\n", [this](CVXToolListParser&) { EXPECT_EQ(Delimiters(), ","); }},
        {"a quoted quote", "FORMAT = \"\"\"\n", [this](CVXToolListParser&) { EXPECT_EQ(Delimiters(), "\""); }},
        {"tokens are not trimmed", "FORMAT = SSV, D2C\n",
         [this](CVXToolListParser& p) {
             // SSV gives the blank. The second piece is " D2C" with its leading blank, which
             // matches no token, so the digit switch stays off.
             EXPECT_EQ(Delimiters(), " ");
             EXPECT_FALSE(p.SplitsDigitToChar());
         }},
        {"keyword pieces as they stand", "A_SQUARE_DONUT = a, b\n",
         [](CVXToolListParser& p) { EXPECT_EQ(p.GetShapeKeywords("SQUARE DONUT").mid(1), (QStringList{"a", " b"})); }},
        {"COL builds the starts", "DCODE_COL = 9\nX_COL = 2\nFORMAT = COL\n",
         [](CVXToolListParser& p) {
             // The positions 9 and 2 become the sorted starts 2 and 9. The D code sits at position
             // 9, the second start, so its column number is 2 and not 9.
             EXPECT_TRUE(p.IsFixedWidth());
             EXPECT_EQ(p.GetColumnStarts(), (std::vector<int>{2, 9}));
             EXPECT_EQ(p.GetDCodeColumn(), 2);
         }},
        {"scale with an exponent", "SCALE = 2.5e-1\n", [](CVXToolListParser& p) { EXPECT_EQ(p.GetScale(), 0.25); }},
        {"a line without '='", "UNITS = mm\nSCALE = 3\nUNITS\nENDROW = 4\n",
         [](CVXToolListParser& p) {
             // The bare UNITS neither undoes the earlier "UNITS = mm" nor ends the reading: ENDROW
             // below it still takes effect.
             EXPECT_EQ(p.GetUnits(), 1);
             EXPECT_EQ(p.GetTrailingRows(), 4);
             EXPECT_EQ(p.GetScale(), 3.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        // Read runs before the check is entered, so the fixture's parser is already the new one
        // when a lambda calls Delimiters(). The flag is tested afterwards, once the state has been
        // looked at.
        c.check(Read(c.text, &ok));
        EXPECT_TRUE(ok);
        EXPECT_TRUE(parser->IsFormatLoaded());
    }
}

TEST_F(ConverterFiles, AHandWrittenFileWithEveryRule)
{
    // The engine is local and the fixture's pointer stays null, so Delimiters() cannot be used in
    // this test.
    CVXToolListParser p(&job, dir.path(), 1);
    ASSERT_TRUE(p.ReadConverterFile(ReportData("converters/hand.cnv")));
    EXPECT_EQ(p.GetLayout().x, 3);
    EXPECT_EQ(p.GetLayout().platedKeyword, "'#'");
    EXPECT_EQ(p.GetUnits(), 1);
    EXPECT_EQ(p.GetListType(), 12);
    EXPECT_TRUE(p.ImpliesPlated());
    EXPECT_EQ(p.GetShapeKeywords("SQUARE DONUT").mid(1), (QStringList{"a", " b"}));
    EXPECT_EQ(p.GetScale(), 0.25);
    QString d;
    ASSERT_TRUE(p.GetDelimiters(d));
    // The expected text is three characters: a double quote, a comma and a blank. Their order is
    // part of the comparison.
    EXPECT_EQ(d, "\", ");
    // Column starts and delimiters can stand side by side in one format; turning on fixed width
    // does not empty the delimiter list.
    EXPECT_TRUE(p.IsFixedWidth());
    EXPECT_EQ(p.GetColumnStarts(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(p.SplitsCharToDigit());
    EXPECT_FALSE(p.SplitsDigitToChar()); // " D2C" is no token
}

// A read is laid over what the engine holds: delimiters and the digit switch survive a file that
// has no FORMAT line, while the list type does not.
TEST_F(ConverterFiles, ReadingAddsToTheStateThere)
{
    const QString path = dir.filePath("in.cnv");
    WriteFile(path, "HEADER = 4\n");
    CVXToolListParser p(&job, dir.path(), 1);
    p.AddDelimiter(u';');
    p.SplitsDigitToChar() = true;
    // Starting from 13 makes the reset visible, since 12 is also the value a new engine has.
    p.SetListType(13);
    ASSERT_TRUE(p.ReadConverterFile(path));
    QString d;
    ASSERT_TRUE(p.GetDelimiters(d));
    EXPECT_EQ(d, ";");
    EXPECT_TRUE(p.SplitsDigitToChar());
    EXPECT_EQ(p.GetListType(), 12); // set before OUTPUT is looked at
    EXPECT_EQ(p.GetStartRow(), 4);
    EXPECT_EQ(p.GetConverterFile(), path);
}

// The written bytes are compared with a stored file first, then read into a second engine. The
// first check fixes the layout of the file, the second shows that its meaning survives.
TEST_F(ConverterFiles, GoldenWritesAndTheirRoundTrip)
{
    // The macro must expand to a string literal, because it is joined to the next literal before
    // QStringLiteral sees it.
    const QString data = QStringLiteral(LUMORA_TEST_DATA "/toolreports/converters/");
    {
        CVXToolListParser p(&job, dir.path(), 1);
        p.SetStartRow(3);
        p.SetTrailingRows(2);
        // This is a reference into the engine, so the assignments below change the format that is
        // about to be written.
        ToolFieldLayout& l = p.GetLayout();
        l.units = 2, l.dcode = 1, l.shape = 2, l.x = 3, l.y = 4, l.rotation = 5;
        l.tcode = 9; // drill keys are not written for an aperture format
        p.SetShapeKeyword("OBLONG", "ROUNDED");
        p.AddDelimiter(u' ');
        p.AddDelimiter(u'\t');
        p.SplitsDigitToChar() = true;
        const QString out = dir.filePath("rt_ap.cnv");
        ASSERT_TRUE(p.WriteConverterFile(out));
        EXPECT_EQ(p.GetConverterFile(), out);
        EXPECT_EQ(ReadFile(out), ReadFile(data + "rt_ap.cnv"));

        CVXToolListParser back(&job, dir.path(), 1);
        ASSERT_TRUE(back.ReadConverterFile(out));
        // A copy, so that clearing tcode below leaves the writing engine's layout as it was.
        ToolFieldLayout expected = l;
        expected.tcode = 0;
        EXPECT_EQ(back.GetLayout(), expected);
        EXPECT_EQ(back.GetStartRow(), 3);
        EXPECT_EQ(back.GetTrailingRows(), 2);
        EXPECT_TRUE(back.SplitsDigitToChar());
        int code = 0;
        // The keyword was filed as "ROUNDED" and is looked up in lower case; it must lead to the
        // code of OBLONG, 5.
        ASSERT_TRUE(back.GetShapeCodeForKeyword("rounded", code));
        EXPECT_EQ(code, 5);
        // Equal sizes show that reading the keywords back on top of the engine's built-in ones
        // neither loses nor doubles an entry.
        EXPECT_EQ(back.GetKeywordTable().size(), p.GetKeywordTable().size());
    }
    {
        CVXToolListParser p(&job, dir.path(), 1);
        // The list type decides which keys are written, so it has to be 13 before the write for
        // tcode, diameter and the plating fields to reach the file.
        p.SetListType(13);
        p.SetStartRow(11);
        p.SetTrailingRows(4);
        ToolFieldLayout& l = p.GetLayout();
        l.units = 1, l.tcode = 1, l.diameter = 2, l.plated = 8, l.platedKeyword = "PTH";
        const QString out = dir.filePath("rt_dr.cnv");
        ASSERT_TRUE(p.WriteConverterFile(out));
        EXPECT_EQ(ReadFile(out), ReadFile(data + "rt_dr.cnv"));
        CVXToolListParser back(&job, dir.path(), 1);
        ASSERT_TRUE(back.ReadConverterFile(out));
        // Unlike the aperture case, every field set here belongs to a drill list, so the layout
        // must come back without any correction.
        EXPECT_EQ(back.GetLayout(), l);
        EXPECT_EQ(back.GetListType(), 13);
    }
}

TEST_F(ConverterFiles, AHashDelimiterIsLeftOutAndTheOthersSurvive)
{
    CVXToolListParser p(&job, dir.path(), 1);
    p.AddDelimiter(u'#');
    p.AddDelimiter(u';');
    p.AddDelimiter(u',');
    const QString out = dir.filePath("hash.cnv");
    ASSERT_TRUE(p.WriteConverterFile(out));
    // FORMAT is the last line of the file and ends with a carriage return and line feed. The hash
    // is gone from it, and no empty quoted piece marks its place.
    EXPECT_TRUE(ReadFile(out).endsWith("FORMAT = \";\",\",\"\r\n"));
    // The written bytes go through the fixture's Read so that Delimiters() can be used; that makes
    // a copy in in.cnv and leaves hash.cnv alone.
    Read(ReadFile(out));
    // The order turns round on the way: written as semicolon, comma, they come back as comma,
    // semicolon.
    EXPECT_EQ(Delimiters(), ",;");
}

TEST_F(ConverterFiles, WhatIsNoConverterFileChangesNothing)
{
    // The length 12 is given because the text holds a zero byte; without it the array would end
    // there and be a valid one-line converter file. The second text is a tool report with no '='
    // in it.
    for (const QByteArray& text : {QByteArray("X_COL = 3\n\0\n", 12), QByteArray("D10 ROUND 0.05\nD11 RECT 1 2\n")}) {
        CVXToolListParser p(&job, dir.path(), 1);
        p.AddDelimiter(u';');
        p.SetListType(13);
        const QString path = dir.filePath("not.cnv");
        WriteFile(path, text);
        // The answer has to be waiting before the read, because refusing the text puts up a
        // message.
        Prompter().Answer(kVXAnswerOk);
        EXPECT_FALSE(p.ReadConverterFile(path));
        // This must stop the test on failure, since last() may not be called on an empty log.
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_EQ(Prompter().Log().last().text, path + " is not a converter file.");
        EXPECT_EQ(p.GetListType(), 13);
        EXPECT_EQ(p.GetLayout(), ToolFieldLayout());
        QString d;
        ASSERT_TRUE(p.GetDelimiters(d));
        EXPECT_EQ(d, ";");
        // Emptying the log lets the next text be checked for exactly one message again.
        Prompter().Clear();
    }
    // A file that cannot be found differs from one that is refused: no answer is prepared, and its
    // path is recorded although no format is loaded.
    CVXToolListParser p(&job, dir.path(), 1);
    EXPECT_FALSE(p.ReadConverterFile(dir.filePath("missing.cnv")));
    EXPECT_FALSE(p.IsFormatLoaded());
    EXPECT_EQ(p.GetConverterFile(), dir.filePath("missing.cnv"));
}

// Faulty lines are collected and shown in one message, and the good lines around them still take
// effect.
TEST_F(ConverterFiles, BadValuesAreIgnoredWithOneWarning)
{
    Prompter().Answer(kVXAnswerOk);
    bool ok = false;
    CVXToolListParser& p =
        Read("X_COL = abc\nHEADER = 99999999999\nSCALE = -2\nY_COL = 4\nENDROW = -3\nSCALE = 5\n", &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(Prompter().Log().size(), 1);
    const QString path = dir.filePath("in.cnv");
    EXPECT_EQ(Prompter().Log()[0].text,
              path + ", line 1: X_COL must be a whole number of at most 10 digits; the line was ignored.\n" + path +
                  ", line 2: HEADER must be a whole number of at most 10 digits; the line was ignored.\n" + path +
                  ", line 3: SCALE must be a positive number; the line was ignored.");
    EXPECT_EQ(p.GetLayout().x, 0);
    EXPECT_EQ(p.GetLayout().y, 4);
    EXPECT_EQ(p.GetStartRow(), 0);
    EXPECT_EQ(p.GetTrailingRows(), -3);
    EXPECT_EQ(p.GetScale(), 1.0);
    for (const char* zero : {"SCALE = 0\n", "SCALE =\n", "SCALE = x\n"}) {
        Prompter().Answer(kVXAnswerOk);
        // This Read replaces the engine behind p, so p must not be used from here on.
        EXPECT_EQ(Read(zero).GetScale(), 1.0) << zero;
    }
}

// A path is recorded only once its write succeeds, so a failed write still leaves the engine
// pointing at a file that exists.
TEST_F(ConverterFiles, AWriteThatCannotBeMadeKeepsTheRecordedFile)
{
    CVXToolListParser p(&job, dir.path(), 1);
    const QString good = dir.filePath("good.cnv");
    ASSERT_TRUE(p.WriteConverterFile(good));
    EXPECT_FALSE(p.WriteConverterFile(dir.filePath("no/such/folder/x.cnv")));
    EXPECT_EQ(p.GetConverterFile(), good);
}

// An entry clashes when its keywords are the same words or its converter file is the same.
TEST_F(ConverterFiles, ParseFormatEntry)
{
    struct Case {
        const char* keywords;
        const char* name;
        const char* line;
        bool clash;
        const char* oldName;
    };
    // Word order, case and punctuation do not matter, but repeats do: "A, b!" equals "b a", while
    // "b a" differs from "a a b". For names, case and a missing .cnv are overlooked and a leading
    // "..\" is dropped, yet a folder counts: "fmt1" does not match "c:\cfg\fmt1.cnv". Comments and
    // lines without a complete rptxconv command give no name.
    const Case cases[] = {
        {"gerber report", "x", "\"report gerber\" \"rptxconv c:\\cfg\\fmt1.cnv\"", true, "c:\\cfg\\fmt1.cnv"},
        {"other", "fmt1", "\"report gerber\" \"rptxconv c:\\cfg\\fmt1.cnv\"", false, "c:\\cfg\\fmt1.cnv"},
        {"z", "FMT1.CNV", "\"x y\" \"rptxconv ..\\fmt1.cnv\"", true, "fmt1.cnv"},
        {"b", "/cfg/FMT1.cnv", "  \"a\"  \"rptxconv /cfg/fmt1.cnv\"  ", true, "/cfg/fmt1.cnv"},
        {"b", "/cfg/fmt1.cnv", "\"a\" \"rptxconv.exe /cfg/fmt1\"", true, "/cfg/fmt1"},
        {"b a", "n", "\"a a b\" \"rptxconv x.cnv\"", false, "x.cnv"},
        {"A, b!", "n", "\"b a\" \"rptxconv x.cnv\"", true, "x.cnv"},
        {"a", "n", "# \"a\" \"rptxconv x.cnv\"", false, ""},
        {"a", "n", "", false, ""},
        {"a", "n", "no quotes", false, ""},
        {"a", "n", "\"a\" \"other x.cnv\"", false, ""},
        {"a", "n", "\"a\" \"rptxconv\"", false, ""},
        {"a", "n", "\"a", false, ""},
    };
    CVXToolListParser p(&job, dir.path(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Fresh strings for each case, so an expected empty name cannot be confused with one left
        // over from the line before.
        QString oldName, oldKeywords;
        EXPECT_EQ(p.ParseFormatEntry(c.keywords, c.name, c.line, oldName, oldKeywords), c.clash);
        EXPECT_EQ(oldName, c.oldName);
    }
}

// The engine's folder here is the subfolder cfg, which does not exist at the start. That lets a
// test see whether a call created it.
class MemorisedFormats : public ConverterFiles {
protected:
    QString Cfg() const { return dir.filePath("cfg/fmtmatch.cfg"); }
    CVXToolListParser& Engine()
    {
        parser = std::make_unique<CVXToolListParser>(&job, dir.filePath("cfg"), 1);
        return *parser;
    }
    // An engine whose folder holds the memorised-format file `existing`.
    CVXToolListParser& EngineWithEntries()
    {
        // The folder must be there before the file can be written into it.
        QDir().mkpath(dir.filePath("cfg"));
        WriteFile(Cfg(), existing);
        return Engine();
    }
    // Line ends are mixed on purpose of the byte comparison: a rewrite that evened them out would
    // show. The "x y" entry shares neither words nor file with the new formats and must survive.
    const QByteArray existing = "# memorised formats\r\n\r\n\"report gerber\" \"rptxconv C:\\cfg\\fmt1.cnv\"\r\n"
                                "\"x y\" \"rptxconv ..\\other.cnv\"\n";
};

TEST_F(MemorisedFormats, TheFirstMemorisingCreatesTheFile)
{
    CVXToolListParser& p = Engine();
    Prompter().Answer(kVXAnswerYes);
    EXPECT_TRUE(p.ConfirmFormatFile());
    EXPECT_EQ(Prompter().Log().last().text, "Cannot find fmtmatch.cfg file.  Create it??");
    EXPECT_EQ(Prompter().Log().last().defaultButton, 2);
    // The extension in capitals is recognised, so no second one is added. The variable also
    // carries the result: it holds the full path after the call.
    QString name = "fmt1.CNV";
    ASSERT_TRUE(p.SaveMemorizedFormat(QString(), "gerber report", name));
    EXPECT_EQ(name, dir.filePath("cfg/fmt1.CNV"));
    // An entry is put behind a line break of its own and gets none after it, which is why a new
    // file begins with an empty line.
    EXPECT_EQ(ReadFile(Cfg()), "\r\n\"gerber report\" \"rptxconv " + name.toUtf8() + "\"");
    EXPECT_TRUE(ReadFile(name).startsWith("HEADER = 0\r\n"));
    EXPECT_TRUE(p.ConfirmFormatFile()); // without asking now
    EXPECT_EQ(Prompter().Log().size(), 1);
}

TEST_F(MemorisedFormats, AClashIsAskedAboutAndNoChangesNothing)
{
    CVXToolListParser& p = EngineWithEntries();
    Prompter().Answer(kVXAnswerNo);
    QString name = "fmt2.cnv";
    // Capitals and the doubled blank do not hide the clash with "report gerber".
    EXPECT_FALSE(p.SaveMemorizedFormat(QString(), "Gerber  REPORT", name));
    ASSERT_EQ(Prompter().Log().size(), 1);
    // The old entry's path is shown in lower case, C: as c:, while the new keywords appear as they
    // were typed.
    EXPECT_EQ(Prompter().Log()[0].text, "Replace conversion format c:\\cfg\\fmt1.cnv matched to keywords \"report "
                                        "gerber\" with format fmt2.cnv and keywords \"Gerber  REPORT\"?");
    EXPECT_EQ(Prompter().Log()[0].kind, VXPrompt::YesNoCancel);
    EXPECT_EQ(ReadFile(Cfg()), existing);
    EXPECT_FALSE(QFile::exists(dir.filePath("cfg/fmt2.cnv")));
    // A refused call leaves the name as given instead of turning it into a full path.
    EXPECT_EQ(name, "fmt2.cnv");
}

TEST_F(MemorisedFormats, YesReplacesTheEntryAndKeepsTheOtherLinesByteForByte)
{
    CVXToolListParser& p = EngineWithEntries();
    Prompter().Answer(kVXAnswerYes);
    QString name = "fmt2.cnv";
    ASSERT_TRUE(p.SaveMemorizedFormat(QString(), "gerber report", name));
    // The clashing line goes together with its line end. The "x y" line keeps its lone line feed,
    // and the new entry follows behind its own break.
    EXPECT_EQ(ReadFile(Cfg()), "# memorised formats\r\n\r\n\"x y\" \"rptxconv ..\\other.cnv\"\n\r\n\"gerber report\" "
                               "\"rptxconv " + dir.filePath("cfg/fmt2.cnv").toUtf8() + "\"");
    EXPECT_TRUE(QFile::exists(name));
}

TEST_F(MemorisedFormats, AnEntryIsAppendedOnlyWhenTheConverterWasWritten)
{
    QDir().mkpath(dir.filePath("cfg"));
    // The converter file exists but the memorised-format file does not, so the question can only
    // be about replacing the converter.
    WriteFile(dir.filePath("cfg/fmt3.cnv"), "OUTPUT = RCK\n");
    CVXToolListParser& p = Engine();
    Prompter().Answer(kVXAnswerNo); // OK or Cancel answers 7 for Cancel
    QString name = "fmt3.cnv";
    EXPECT_FALSE(p.SaveMemorizedFormat(QString(), "a b", name));
    EXPECT_EQ(Prompter().Log()[0].text, "The converter file fmt3.cnv already exists do you want to replace it? ");
    // The converter is written before the entry, so turning down the overwrite must leave no entry
    // that leads to a format the user rejected.
    EXPECT_FALSE(QFile::exists(Cfg()));
    EXPECT_EQ(ReadFile(dir.filePath("cfg/fmt3.cnv")), "OUTPUT = RCK\n");

    Prompter().Answer(kVXAnswerYes);
    ASSERT_TRUE(p.SaveMemorizedFormat(QString(), "a b", name));
    EXPECT_TRUE(ReadFile(name).startsWith("HEADER"));
    EXPECT_TRUE(QFile::exists(Cfg()));
}

TEST_F(MemorisedFormats, QuotesAndLineBreaksAreRefused)
{
    CVXToolListParser& p = Engine();
    // An entry is one line of two quoted parts, so a quote or a line break inside either would
    // change how it is parsed. The set covers a quote, a line feed and a carriage return.
    for (const auto& [keywords, name] : {std::pair<QString, QString>{"a \"b\"", "f"}, {"a", "f\nx"}, {"a\r", "f"}}) {
        Prompter().Answer(kVXAnswerOk);
        // The call takes the name by reference and may change it, so it needs a copy of the
        // constant element.
        QString n = name;
        EXPECT_FALSE(p.SaveMemorizedFormat(QString(), keywords, n));
        EXPECT_EQ(Prompter().Log().last().text, "Keywords and format names cannot contain double quotes or line breaks.");
    }
    // The refusal comes before the first write: not even the folder was made.
    EXPECT_FALSE(QDir(dir.filePath("cfg")).exists());
}

TEST_F(MemorisedFormats, AFormatFileThatCannotBeOpenedPassesItsError)
{
    // A folder with the name of the file makes opening it fail.
    QDir().mkpath(dir.filePath("cfg/fmtmatch.cfg"));
    CVXToolListParser& p = Engine();
    EXPECT_THROW(p.AppendFormatEntry("a", "b"), CVXFileException);
}

} // namespace
