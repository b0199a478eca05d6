// The library's entry points, the wizard sheet's outcome and the assistant as the import library
// reaches it.

#include "toolreporttest.h"

#include "vxai/vxalasheet.h"
#include "vxai/vxapimp.h"
#include "vxai/vxtoollistparser.h"

#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxcomponent.h"
#include "vxdb/vxjob.h"
#include "vxip/vxinputs.h"
#include "vxuz/vxcompress.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstring>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

// The text ApimpGetFormatForLoad leaves in place of a file name when no output or converter was
// kept. Run also passes it in as the default converter name.
const QString kNotSaved = QStringLiteral("not saved");

// Application services whose answers a test can change while they are installed. The job is not
// owned, and null means that there is no active job.
class Services : public VXDefaultAppServices {
public:
    CVXJob* job = nullptr;
    QString folder;
    CVXJob* GetActiveJob() override { return job; }
    QString GetDefaultDirectory(int) override { return folder; }
};

// Installs services for the process and puts the former ones back at the end of the block. Declare
// the services object before the scope: locals are destroyed in reverse order, so the services
// then outlive their installation.
class ServicesScope {
public:
    explicit ServicesScope(IVXAppServices* services) : m_previous(VXSetProcessAppServices(services)) {}
    ~ServicesScope() { VXSetProcessAppServices(m_previous); }

private:
    IVXAppServices* m_previous;
};

// Initialisation does two things: it fills the caller's record and installs the assistant for the
// process.
TEST(AssistantInterface, TheRecordAndTheInstalledAssistant)
{
    appinfo_struct info;
    // Cleared first, so that the pointer found below can only come from the initialisation. It is
    // cleared again at the end because the setting outlasts the test.
    VXSetToolReportAssistant(nullptr);
    Apimp_component_init(&info, 12);
    EXPECT_EQ(info.name, "Tool Table Import Assistant");
    EXPECT_EQ(info.version, "1.0.6");
    EXPECT_EQ(info.build, 2000092217);
    EXPECT_NE(VXGetToolReportAssistant(), nullptr);
    VXSetToolReportAssistant(nullptr);
}

TEST(AssistantInterface, DlsymFindsThePlainEntries)
{
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so the test
    // looks at the loaded copy and never loads one itself. The handle still counts as a reference,
    // which dlclose gives back.
    void* library = dlopen(VXAI_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << dlerror();
    using Batch = int (*)(const char*, const char*, const char*, int);
    // The lookup by bare name works only for an entry with C linkage. dlsym returns an untyped
    // pointer, so the Batch type has to match the exported signature exactly; the compiler cannot
    // check it.
    auto batch = reinterpret_cast<Batch>(dlsym(library, "ApimpCmdLineNonInteractive"));
    ASSERT_NE(batch, nullptr);
    EXPECT_NE(dlsym(library, "ApimpCmdLineInteractive"), nullptr);
    // Without an active job nothing is converted.
    EXPECT_EQ(batch("x.cnv", "*.rep", "out.apr", 0), 0);
    dlclose(library);
}

// Calls ApimpGetFormatForLoad with a script that plays the user in the modal sheet, and gathers
// what comes back through its reference arguments.
class Wizard : public ::testing::Test {
protected:
    // The starting values are marks, not defaults: a count that is still 77 or 88 after the call
    // was never written.
    struct Outcome {
        int result = -1;
        QString output = "in";
        QString converter;
        unsigned tools = 77, unknown = 88, flavor = 12;
    };
    // Runs the wizard road with a script for the sheet.
    Outcome Run(const std::function<void(CVXALAPropertySheet&)>& script, QString converter = kNotSaved,
                unsigned flavor = 12, CVXJob* theJob = nullptr)
    {
        // The script must be queued before the call, because the sheet runs inside
        // ApimpGetFormatForLoad and that call does not return until the sheet has ended.
        ModalDriverSeam().Expect<CVXALAPropertySheet>(script);
        Outcome o;
        o.converter = converter;
        o.flavor = flavor;
        // A null theJob is replaced by the fixture's job, so a run without a job cannot go through
        // this helper.
        o.result = ApimpGetFormatForLoad(theJob ? theJob : &job, report, o.output, o.converter, defaultOut, dir.path(),
                                         QString(), o.tools, o.unknown, o.flavor);
        return o;
    }
    void SetUp() override
    {
        report = dir.filePath("report.rep");
        // One heading and two tools, three lines in all.
        WriteFile(report, "Apertures\nD10 ROUND 0.01\nD11 RECT 0.02 0.03\n");
        // Only the path is set here. No file exists under it until a test writes one, and the
        // outcome of Finish depends on that.
        defaultOut = dir.filePath("default.apr");
    }

    QTemporaryDir dir;
    CVXJob job;
    QString report;
    QString defaultOut;
};

TEST_F(Wizard, TheSheetCarriesTheLinesAndTwoHiddenButtons)
{
    const Outcome o = Run([&](CVXALAPropertySheet& sheet) {
        std::vector<CVXALAListNode> lines;
        EXPECT_TRUE(sheet.CopyLines(lines));
        // The line break at the end of the report does not make a fourth, empty line. A failing
        // ASSERT leaves just this lambda, not the test around it.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1].GetLine(), "D10 ROUND 0.01");
        // The copied lines refer to the sheet's own parser and carry no job.
        EXPECT_EQ(lines[1].GetParser(), sheet.GetParser());
        EXPECT_EQ(lines[1].GetJob(), nullptr);
        // A wizard's title is its page's caption.
        EXPECT_EQ(sheet.windowTitle(), "Tool Table Assistant -- Format Setup");
        // Both buttons exist from the start but are hidden and disabled. ShowSaveButton has to
        // change both states, as the checks on the save button show.
        for (int id : {IDC_ALA_MEMORIZE, IDC_ALA_SAVE}) {
            QPushButton* b = sheet.Button(id);
            ASSERT_NE(b, nullptr) << id;
            EXPECT_FALSE(b->isVisible());
            EXPECT_FALSE(b->isEnabled());
        }
        EXPECT_EQ(sheet.Button(IDC_ALA_MEMORIZE)->text(), "Memorize");
        EXPECT_EQ(sheet.Button(IDC_ALA_SAVE)->text(), "SAVE");
        sheet.ShowSaveButton(true);
        EXPECT_TRUE(sheet.SaveButton()->isVisible());
        EXPECT_TRUE(sheet.SaveButton()->isEnabled());
        QString text;
        sheet.GetReportFile(text);
        EXPECT_EQ(text, report);
        // An empty output name is accepted and read back as empty.
        sheet.SetOutputFile(QString());
        sheet.GetOutputFile(text);
        EXPECT_EQ(text, "");
        sheet.EndDialog(vx::IDCANCEL);
    });
    EXPECT_EQ(o.result, 0);
}

// Cancel replaces even the converter name that was passed in, here fmt.cnv, with the not saved
// text. The two counts are not written.
TEST_F(Wizard, CancelAnswersZeroWithBothFilesNotSaved)
{
    const Outcome o = Run([](CVXALAPropertySheet& sheet) { sheet.PressButton(vx::PSBTN_CANCEL); }, "fmt.cnv");
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.output, kNotSaved);
    EXPECT_EQ(o.converter, kNotSaved);
    EXPECT_EQ(o.tools, 77u);
    EXPECT_EQ(o.unknown, 88u);
}

// Of the values tried, 13 is the one that carries over as a different list type; 14 and 0 fall
// back to 12.
TEST_F(Wizard, TheIncomingFlavourPresetsTheListType)
{
    for (const auto& [in, type] : {std::pair<unsigned, int>{13, 13}, {14, 12}, {12, 12}, {0, 12}}) {
        // Zero is none of the expected types, so a script that never ran would show up as a
        // failure.
        int seen = 0;
        Run([&](CVXALAPropertySheet& sheet) {
            seen = sheet.GetParser()->GetListType();
            sheet.EndDialog(vx::IDCANCEL);
        }, kNotSaved, in);
        EXPECT_EQ(seen, type) << in;
    }
}

// Finish without a saved file falls back on the default output, and what counts is whether that
// file exists on disk. In the first run it does not, so both names read not saved and the tool
// count keeps its 77.
TEST_F(Wizard, FinishWithoutSavingReturnsTheDefaultFileWhenItExists)
{
    Outcome o = Run([](CVXALAPropertySheet& sheet) { sheet.EndDialog(kApimpFinished); });
    EXPECT_EQ(o.result, kApimpFinished);
    EXPECT_EQ(o.output, kNotSaved);
    EXPECT_EQ(o.converter, kNotSaved);
    EXPECT_EQ(o.tools, 77u);
    EXPECT_EQ(o.flavor, 12u);

    // An empty file is enough: existence is tested, not content.
    WriteFile(defaultOut, "");
    o = Run([](CVXALAPropertySheet& sheet) {
        sheet.SetToolCount(5); // not converted: counts 0
        sheet.EndDialog(kApimpFinished);
    }, kNotSaved, 13);
    // The sheet's 5 tools are dropped because the sheet was never marked as converted, so both
    // counts come back as 0 rather than keeping 77 and 88. The flavour stays at the 13 that was
    // passed in.
    EXPECT_EQ(o.output, defaultOut);
    EXPECT_EQ(o.tools, 0u);
    EXPECT_EQ(o.unknown, 0u);
    EXPECT_EQ(o.flavor, 13u);
}

// With the converted, saved and memorised flags set, the sheet's own file names and counts are
// returned instead of the default output.
TEST_F(Wizard, FinishAfterSavingAndMemorising)
{
    const QString saved = dir.filePath("saved.apr");
    const QString memorized = dir.filePath("fmt1.CNV");
    WriteFile(saved, "x");
    WriteFile(memorized, "OUTPUT = APR\n");
    // Names and flags are separate settings of the sheet, so the script sets both, and does so
    // before EndDialog, after which the outcome is read.
    Outcome o = Run([&](CVXALAPropertySheet& sheet) {
        sheet.SetOutputFile(saved);
        sheet.SetConverted(true);
        sheet.SetSaved(true);
        sheet.SetToolCount(2);
        sheet.SetUnknownShapeCount(1);
        sheet.SetConverterFile(memorized);
        sheet.SetMemorized(true);
        sheet.EndDialog(kApimpFinished);
    });
    EXPECT_EQ(o.result, kApimpFinished);
    EXPECT_EQ(o.output, saved);
    EXPECT_EQ(o.converter, memorized);
    EXPECT_EQ(o.tools, 2u);
    EXPECT_EQ(o.unknown, 1u);

    // Any other end of the sheet is answered as it is.
    o = Run([](CVXALAPropertySheet& sheet) { sheet.EndDialog(vx::IDOK); }, "keep.cnv");
    // Unlike Cancel, this end keeps the converter name that was passed in, while the output still
    // becomes not saved.
    EXPECT_EQ(o.result, vx::IDOK);
    EXPECT_EQ(o.output, kNotSaved);
    EXPECT_EQ(o.converter, "keep.cnv");
}

TEST_F(Wizard, AConverterNameIsCompletedWithItsExtensionAndTheDefaultFolder)
{
    QDir(dir.path()).mkdir("defaults");
    // The extension is in mixed case on purpose: completing fmt1 must find the name as it is
    // spelled on disk, which matters where file names are case-sensitive.
    WriteFile(dir.filePath("fmt1.Cnv"), "HEADER = 4\n");
    WriteFile(dir.filePath("defaults/fmt2.cnv"), "OUTPUT = RCK\n");
    Services services;
    // The bare name fmt2 is not in the report's folder, so it can be found only through the
    // default directory that these services give.
    services.folder = dir.filePath("defaults");
    ServicesScope scope(&services);
    struct Case {
        QString given;
        QString read;
    };
    // A name without an extension is completed, first by extension and, for a bare name, with the
    // default folder. The name that already ends in .txt is kept as given, although no such file
    // exists.
    const Case cases[] = {
        {dir.filePath("fmt1"), dir.filePath("fmt1.Cnv")},
        {"fmt2", dir.filePath("defaults/fmt2.cnv")},
        {dir.filePath("fmt1.txt"), dir.filePath("fmt1.txt")},
    };
    for (const Case& c : cases) {
        QString read;
        Run([&](CVXALAPropertySheet& sheet) {
            read = sheet.GetParser()->GetConverterFile();
            sheet.EndDialog(vx::IDCANCEL);
        }, c.given);
        EXPECT_EQ(read, c.read) << c.given.toStdString();
    }
}

TEST_F(Wizard, ExceptionsEndTheRoadWithAMessage)
{
    // The answer for the message box has to be queued before the run that shows it.
    Prompter().Answer(kVXAnswerOk);
    // The exception is thrown inside the modal sheet and must not reach the caller: the call
    // returns 0, and the user sees the exception's own text.
    Outcome o = Run([](CVXALAPropertySheet&) { throw CVXFileException(28, "x.apr", "x.apr: No space left on device"); });
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(Prompter().Log().last().text, "x.apr: No space left on device");
    EXPECT_EQ(o.output, kNotSaved);

    // No job where a warning is due.
    const QString bad = dir.filePath("bad.cnv");
    WriteFile(bad, "no converter\n");
    Prompter().Answer(kVXAnswerOk);
    o = {};
    o.converter = bad;
    // Called directly because Run would put the fixture's job in place of the null one. The
    // missing job ends in a message and the answer 0, not in a crash.
    o.result = ApimpGetFormatForLoad(nullptr, report, o.output, o.converter, defaultOut, dir.path(), QString(), o.tools,
                                     o.unknown, o.flavor);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(Prompter().Log().last().text, "Bad Cast");
}

// Works on copies of a real report and its converter in a temporary folder, so a test may edit the
// report. The report has a folder to itself, which keeps the wildcard patterns from matching other
// files.
class Batch : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir(dir.path()).mkdir("in");
        QFile::copy(ReportData("reports/LimeSDR-QPCIe_1v2.DRR"), dir.filePath("in/board.DRR"));
        QFile::copy(ReportData("converters/limesdr-drr.cnv"), dir.filePath("limesdr-drr.cnv"));
    }
    // Returns the path in the encoding of the file system. Keep the result in a variable while its
    // data pointer is in use, since the pointer dies with the array.
    QByteArray Path(const char* name) const { return QFile::encodeName(dir.filePath(QString::fromLatin1(name))); }

    QTemporaryDir dir;
    CVXJob job;
};

TEST_F(Batch, TheDecoratedFormConvertsWithACompletedConverterName)
{
    // Neither name matches the disk exactly: the converter lacks its .cnv, and the pattern is in
    // lower case while the report is board.DRR. Both must still be found.
    QByteArray converter = Path("limesdr-drr"), pattern = Path("in/*.drr"), out = Path("out.rck");
    unsigned flavor = 0;
    ApimpCmdLineNonInteractive(&job, converter.data(), pattern.data(), out.data(), flavor, 0);
    // The flavour comes back through the reference argument; 13 goes with the drill rack read
    // below.
    EXPECT_EQ(flavor, 13u);
    auto rack = ReadToolList<CVXDrillRack>(dir.filePath("out.rck"));
    ASSERT_TRUE(rack);
    EXPECT_EQ(rack->GetNTools(), 14);

    // Without a job, or a match, the flavour is untouched; the job is told why.
    flavor = 99;
    // No answer is queued for this call, since without a job there is nobody to tell. The call
    // after it has a job and does give a message.
    ApimpCmdLineNonInteractive(nullptr, converter.data(), pattern.data(), out.data(), flavor, 0);
    QByteArray none = Path("in/*.none");
    Prompter().Answer(kVXAnswerOk);
    ApimpCmdLineNonInteractive(&job, converter.data(), none.data(), out.data(), flavor, 0);
    EXPECT_EQ(flavor, 99u);
    EXPECT_EQ(Prompter().Log().last().text, "No file matches " + dir.filePath("in/*.none") + ".");
}

// A converter that cannot be read converts nothing: the default format would give wrong tools.
TEST_F(Batch, AConverterThatCannotBeReadConvertsNothing)
{
    QByteArray pattern = Path("in/*.drr"), out = Path("out.rck");
    // A name with its extension, one without, and a folder. The message quotes the path as it was
    // given, so the second case shows no added .cnv.
    for (const char* name : {"missing.cnv", "missing", "in"}) {
        SCOPED_TRACE(name);
        QByteArray converter = Path(name);
        unsigned flavor = 0;
        Prompter().Answer(kVXAnswerOk);
        ApimpCmdLineNonInteractive(&job, converter.data(), pattern.data(), out.data(), flavor, 0);
        EXPECT_EQ(flavor, 0u);
        EXPECT_FALSE(QFile::exists(dir.filePath("out.rck")));
        // Stops the test here if nothing was logged, because last() on an empty list is not
        // allowed.
        ASSERT_FALSE(Prompter().Log().isEmpty());
        const QString reason = QString::fromLatin1(name) == "in" ? "it is a folder" : "No such file or directory";
        EXPECT_EQ(Prompter().Log().last().text,
                  "Cannot read converter file '" + dir.filePath(QString::fromLatin1(name)) + "': " + reason);
        EXPECT_EQ(Prompter().Log().last().level, 2);
    }
    // The plain export answers failure the same way.
    Services services;
    // The plain form also returns 0 when there is no active job. Setting one makes sure that the 0
    // below comes from the converter.
    services.job = &job;
    ServicesScope scope(&services);
    const QByteArray missing = Path("missing.cnv");
    Prompter().Answer(kVXAnswerOk);
    EXPECT_EQ(ApimpCmdLineNonInteractive(missing.constData(), pattern.constData(), out.constData(), 0), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.rck")));
}

// The batch road says which lines made no tool.
TEST_F(Batch, LinesThatMakeNoToolAreSaid)
{
    // A banner between the rack's tools.
    const QString report = dir.filePath("in/board.DRR");
    // The banner is put in front of tool T12 with the line ending CR LF. It looks like a line of
    // the table but has no tool code that can be read.
    WriteFile(report, ReadFile(report).replace("T12 ", "**** NPTH ****\r\nT12 "));
    QByteArray converter = Path("limesdr-drr.cnv"), pattern = Path("in/board.DRR"), out = Path("out.rck");
    unsigned flavor = 0;
    Prompter().Answer(kVXAnswerOk);
    ApimpCmdLineNonInteractive(&job, converter.data(), pattern.data(), out.data(), flavor, 0);
    // One bad line does not stop the conversion: the flavour is still set, and the message reports
    // the line.
    EXPECT_EQ(flavor, 13u);
    ASSERT_FALSE(Prompter().Log().isEmpty());
    EXPECT_EQ(Prompter().Log().last().text, "1 line made no tool: its tool code does not read.");
}

// The plain form has no job argument and asks the installed services at each call. Without a job
// it returns 0 and writes no file; with one it returns the flavour, 13.
TEST_F(Batch, ThePlainFormUsesTheActiveJob)
{
    Services services;
    ServicesScope scope(&services);
    const QByteArray converter = Path("limesdr-drr.cnv"), pattern = Path("in/board.DRR"), out = Path("plain.rck");
    EXPECT_EQ(ApimpCmdLineNonInteractive(converter.constData(), pattern.constData(), out.constData(), 0), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("plain.rck")));
    // Changing the field is enough, since the services are already installed.
    services.job = &job;
    EXPECT_EQ(ApimpCmdLineNonInteractive(converter.constData(), pattern.constData(), out.constData(), 0), 13);
    EXPECT_TRUE(QFile::exists(dir.filePath("plain.rck")));
    ApimpCmdLineInteractive();
}

// The scan answers 1 when a shape keyword stands as a whole word, in upper or lower case. Spaces,
// tabs, line ends and a semicolon may border it, but rounds and roundabout do not count.
TEST(AssistantShapeTest, WhetherAFileNamesShapes)
{
    QTemporaryDir dir;
    CVXJob job;
    struct Case {
        const char* name;
        QByteArray text;
        int result;
    };
    // With all 16'380 bytes and a space in front, the word takes up bytes 16'381 to 16'385,
    // counted from 0. Cut to 16'000, the same line has the word at 16'001 to 16'005.
    const QByteArray wide(16'380, 'x');
    const Case cases[] = {
        {"a shape word", "Report\nD10 ROUND 0.050\n", 1},
        {"no whole word", "roundabout\nrounds\n", 0},
        {"carriage returns only", "head\rD10 oblong 5\r", 1},
        {"a keyword of two words", "x\tsquare donut;\n", 1},
        {"inside the window", wide.left(16'000) + " round\n", 1},
        // A line longer than the window is tested in pieces: a word across the cut is missed.
        {"across the window's edge", wide + " round\n", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("f.txt");
        WriteFile(path, c.text);
        EXPECT_EQ(ApimpFileContainsShapeNames(path, &job), c.result);
    }
    Prompter().Answer(kVXAnswerOk);
    // A file that cannot be opened counts as naming no shapes, but the user is told once.
    EXPECT_EQ(ApimpFileContainsShapeNames(dir.filePath("missing.txt"), &job), 0);
    EXPECT_EQ(Prompter().Log().size(), 1);
}

// Recognition runs the scan on every file it does not know: only the head of a file is read, so
// a huge file or a device without end answers at once.
TEST(AssistantShapeTest, OnlyTheHeadOfAFileIsScanned)
{
    QTemporaryDir dir;
    CVXJob job;
    struct Case {
        const char* name;
        // Offset at which the 13 written bytes start. ROUND begins five bytes later, so with head
        // - 16 it ends well inside the head.
        qint64 wordAt;
        qint64 size;
        int result;
    };
    const qint64 head = kApimpShapeScanBytes;
    const Case cases[] = {
        {"a word at the end of the head", head - 16, head, 1},
        {"a word just past the head", head + 16, head + 64, 0},
        {"a word at the end of a sparse file of 6 GB", (qint64(6) << 30) - 16, qint64(6) << 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("sparse.txt");
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file by resize leaves a hole that reads as zeros, so on a file system with
        // sparse files even the 6 GB case takes up hardly any disk space.
        ASSERT_TRUE(f.resize(c.size));
        ASSERT_TRUE(f.seek(c.wordAt));
        ASSERT_EQ(f.write("\nD10 ROUND 5\n"), 13);
        f.close();
        EXPECT_EQ(ApimpFileContainsShapeNames(path, &job), c.result);
    }
    const QString zero = dir.filePath("zero.txt");
    // Reading this device never reaches an end, so the scan has to stop by counting bytes and
    // cannot rely on the end of the file.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    EXPECT_EQ(ApimpFileContainsShapeNames(zero, &job), 0);
}

TEST(AssistantFileDialog, TheCallersBufferGetsThePathOrNothing)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("given.rep");
    WriteFile(existing, "x");
    // The function gets a bare pointer and cannot know the size of the buffer. Callers must
    // provide room for 255 characters and the closing zero.
    char buffer[256];

    // The buffer is input as well as output. A path to a file that does not exist is not offered
    // in the dialog, so the requested file name is empty.
    std::strcpy(buffer, QFile::encodeName(dir.filePath("missing.rep")).constData());
    ScriptedUiSeam().AnswerFileDialog({});
    // Cancelling the dialog empties the buffer, and the function returns the same pointer it was
    // given.
    EXPECT_EQ(get_cptr_in_apr_fname_fr_user(buffer), buffer);
    EXPECT_STREQ(buffer, "");
    ASSERT_EQ(ScriptedUiSeam().FileRequests().size(), 1);
    const vx::FileDialogRequest& first = ScriptedUiSeam().FileRequests()[0];
    EXPECT_EQ(first.fileName, "");
    EXPECT_EQ(first.title, "Aperture List Assistant - Open user aperture list file");
    EXPECT_EQ(first.defaultSuffix, "rep");

    std::strcpy(buffer, QFile::encodeName(existing).constData());
    ScriptedUiSeam().AnswerFileDialog({true, {dir.filePath("chosen.rep")}, 0});
    get_cptr_in_apr_fname_fr_user(buffer);
    EXPECT_EQ(QFile::decodeName(buffer), dir.filePath("chosen.rep"));
    // For a file that exists, the dialog is preset with its name, without the folder.
    EXPECT_EQ(ScriptedUiSeam().FileRequests()[1].fileName, "given.rep");

    // A path that does not fit is refused, never cut.
    ScriptedUiSeam().AnswerFileDialog({true, {"/" + QString(300, u'a')}, 0});
    Prompter().Answer(kVXAnswerOk);
    // The chosen path has 301 characters. The buffer is emptied, so the caller does not go on with
    // the earlier path.
    get_cptr_in_apr_fname_fr_user(buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(Prompter().Log().last().text, "Error:  Can't open path longer than 255 characters.");
}

// Sets up a folder with a fmtmatch.cfg that pairs a quoted keyword with a quoted command naming
// the converter.
class MemorisedMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(dir.filePath("drr.cnv"), "OUTPUT = RCK\n");
        WriteFile(dir.filePath("gpi.CNV"), "OUTPUT = APR\n");
        // The lines cover a converter that does not exist, a line starting with #, a command with
        // .exe, a path with backslashes, and a last line without a line end.
        WriteFile(dir.filePath("fmtmatch.cfg"), "\r\n\"missing converter\" \"rptxconv " +
                                                    QFile::encodeName(dir.filePath("gone.cnv")) +
                                                    "\"\r\n# \"NCDrill\" \"rptxconv x\"\r\n"
                                                    "\"NCDrill File Report\" \"rptxconv.exe drr.cnv\"\r\n"
                                                    "\"apertures used\" \"rptxconv sub\\..\\gpi.CNV\"");
        // The path sub/../gpi.CNV resolves on Linux only if the folder sub really exists.
        QDir(dir.path()).mkdir("sub");
    }
    QTemporaryDir dir;
};

TEST_F(MemorisedMatch, EveryKeywordAsAWholeWord)
{
    struct Case {
        const char* head;
        const char* converter;
        unsigned flavor;
    };
    // Case is ignored, but File does not match Files. The flavour follows the converter's OUTPUT
    // line: RCK gives 13 and APR gives 12. A keyword whose converter file is gone counts as no
    // match and leaves the flavour at 0.
    const Case cases[] = {
        {"NCDrill File Report For: x.PcbDoc", "drr.cnv", 13},
        {"ncdrill file report", "drr.cnv", 13},
        {"NCDrill Files Report", "", 0},
        {"Photoplotter Info\n\nApertures used:\n", "sub/../gpi.CNV", 12},
        {"missing converter", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        unsigned flavor = 0;
        const QString found = ApimpMatchMemorisedFormat(dir.path(), c.head, &flavor);
        // The expected path keeps its sub/.. part: backslashes become slashes, but the path is not
        // shortened.
        EXPECT_EQ(found, *c.converter ? dir.filePath(QString::fromLatin1(c.converter)) : QString());
        EXPECT_EQ(flavor, c.flavor);
    }
}

// The import library reaches the assistant through the interface the initialisation installs.
TEST_F(MemorisedMatch, RecognitionAndTheWizardThroughTheImportLibrary)
{
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Moves the configuration folder into the temporary one before it is first asked for, so that
    // the user's own memorised formats are neither read nor changed.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    const QString folder = ApimpConfigFolder();
    // Stops before anything is written if the folder is not the temporary one.
    ASSERT_TRUE(folder.startsWith(dir.filePath("config")));
    QDir().mkpath(folder);
    QFile::copy(ReportData("converters/limesdr-drr.cnv"), folder + "/drr.cnv");
    WriteFile(folder + "/fmtmatch.cfg", "\r\n\"NCDrill Report\" \"rptxconv drr.cnv\"");
    appinfo_struct info;
    // Must come before Recognize, which reaches the assistant through the pointer installed here.
    Apimp_component_init(&info, 12);

    CVXJob job;
    CVXImportListNode drills(&job, ReportData("reports/LimeSDR-QPCIe_1v2.DRR"));
    EXPECT_TRUE(drills.Recognize());
    EXPECT_EQ(drills.m_nLoadFlavor, LF_DRILL_RACK);
    // The memorised keyword matched, so the node already knows its converter and can be converted
    // in batch without the wizard.
    EXPECT_EQ(drills.GetConverterFileText(), folder + "/drr.cnv");
    const QString out = dir.filePath("batch.rck");
    EXPECT_EQ(VXGetToolReportAssistant()->CmdLineNonInteractive(&job, drills.GetConverterFileText(),
                                                                drills.GetFullFilename(), out),
              13u);
    EXPECT_TRUE(ReadToolList<CVXDrillRack>(out));

    // The configuration has no keyword for this report. It is still recognised as an aperture
    // list, but without a converter, so it needs the wizard.
    CVXImportListNode apertures(&job, ReportData("reports/Senaino.gpi"));
    EXPECT_TRUE(apertures.Recognize());
    EXPECT_EQ(apertures.m_nLoadFlavor, LF_APERTURE_LIST);
    EXPECT_EQ(apertures.GetConverterFileText(), "");

    // The wizard converts into the default output, which the node keeps for the native reader.
    ModalDriverSeam().Expect<CVXALAPropertySheet>([](CVXALAPropertySheet& sheet) {
        QString report, target;
        sheet.GetReportFile(report);
        sheet.GetDefaultOutFile(target);
        EXPECT_TRUE(target.startsWith(VXCompressPrivateFolder()));
        CVXToolListParser& p = *sheet.GetParser();
        ASSERT_TRUE(p.ReadConverterFile(ReportData("converters/eagle-gpi.cnv")));
        unsigned unknown = 0, lines = 0;
        ASSERT_TRUE(p.ConvertReportFile(report, target, unknown, lines));
        // Without this flag the counts would come back as 0. The saved flag is left unset, so the
        // result is the default output, which now exists.
        sheet.SetConverted(true);
        sheet.SetToolCount(lines);
        sheet.SetUnknownShapeCount(unknown);
        sheet.EndDialog(kApimpFinished);
    });
    ASSERT_TRUE(apertures.DoFormat());
    // No converter was memorised, so the node holds this text in place of a file path.
    EXPECT_EQ(apertures.GetConverterFileText(), "ALA");
    EXPECT_EQ(apertures.m_nToolsRead, 14);
    auto table = ReadToolList<CVXAperList>(apertures.GetConvertedFile());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->GetNTools(), 14);

    // Cancel leaves no file behind.
    const int before = QDir(VXCompressPrivateFolder()).entryList(QDir::Files).size();
    ModalDriverSeam().Expect<CVXALAPropertySheet>([](CVXALAPropertySheet& sheet) { sheet.EndDialog(vx::IDCANCEL); });
    EXPECT_FALSE(apertures.DoFormat());
    EXPECT_EQ(QDir(VXCompressPrivateFolder()).entryList(QDir::Files).size(), before);

    VXSetToolReportAssistant(nullptr);
    // A null array means that the variable was not set before, which differs from set but empty,
    // so it is removed instead of restored.
    if (previous.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
}

} // namespace
