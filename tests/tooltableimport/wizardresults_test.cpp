// The Results page: the two lists in step, SAVE, Finish and Memorize.

#include "wizardtest.h"

#include "vxai/vxdlgalamemorize.h"
#include "vxai/vxdlgdelimiters.h"
#include "vxai/vxdlgfieldinfo.h"
#include "vxai/vxfilelayoutpage.h"
#include "vxai/vxpagedelimiters.h"
#include "vxai/vxttaresultspage.h"

#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QScrollBar>

namespace {

using vx::test::Click;
using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;
using vx::test::Type;

// Checks the wizard page that converts a tool report and lets the user save the result or memorise
// its format. Two plain tests call the page's name and row arithmetic directly; the others use the
// Results fixture, which writes a report, and ToResults, which walks the wizard to the page. A
// script given to Wizard runs while the sheet is open, so what it needs from the sheet is read
// there, and the output, counts and converter path are checked after Wizard returns. Answers to
// prompts and file dialogs are queued before the click that raises them.
TEST(ResultsPage, ProposedOutputNamesKeepThePathsCase)
{
    CVXJob job;
    CVXToolListParser parser(&job, QString(), 1);
    CVXALAPropertySheet sheet(&job, &parser, "ALA");
    // The page is never shown. The list type reaches it through the parser and the report path
    // through the sheet, so it has to be added to the sheet before it is asked for a name.
    CVXTTAResultsPage page(&job, &parser);
    sheet.AddPage(&page);
    struct Case {
        int type;
        const char* report;
        const char* proposal;
    };
    // Only the extension of the file name may be replaced: in "/data/x.y/drills" the dot belongs
    // to the folder, so ".rck" is appended. Type 12 gives "apr" and type 13 gives "rck".
    const Case cases[] = {
        {12, "/data/Board.A/Report.TXT", "/data/Board.A/Report.apr"},
        {12, "/data/Board.A/report", "/data/Board.A/report.apr"},
        // A report that has the output's extension, in whatever case, is not proposed itself.
        {12, "/data/board.APR", "untitled.apr"},
        {13, "/data/x.y/drills", "/data/x.y/drills.rck"},
        {13, "/data/Drills.rck", "untitled.rck"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        parser.SetListType(c.type);
        sheet.SetReportFile(c.report);
        EXPECT_EQ(page.ProposeOutputName(), c.proposal);
    }
}

TEST(ResultsPage, RowsOfTheTwoListsCorrespond)
{
    // Rows count from 0 and the start row from 1, so the offset is start row minus 1: raw row 10
    // with start row 4 is 10 - 3 = 7. A start row of 0 counts as 1, and a raw row above the start
    // gives a negative result, here 1 - 3 = -2.
    EXPECT_EQ(CVXTTAResultsPage::ConvertedRowOf(10, 4), 7);
    EXPECT_EQ(CVXTTAResultsPage::RawRowOf(7, 4), 10);
    EXPECT_EQ(CVXTTAResultsPage::ConvertedRowOf(3, 0), CVXTTAResultsPage::ConvertedRowOf(3, 1));
    EXPECT_LT(CVXTTAResultsPage::ConvertedRowOf(1, 4), 0);
}

// Supplies a report of 43 lines: two of header, forty of tools coded D10 to D49, and one closing
// line. Tests that need other contents overwrite the report before they call Wizard, and keep the
// same row numbers so that ToResults still fits.
class Results : public WizardFixture {
protected:
    void SetUp() override
    {
        WizardFixture::SetUp();
        QByteArray text = "Aperture report\r\nCode Shape Size\r\n";
        // Sizes run from 0.01 to 0.09 and start again, so the first tool is D10 ROUND 0.01. Line
        // D15 is the only RECT, and it has a single size.
        for (int i = 0; i < 40; ++i)
            text += "D" + QByteArray::number(10 + i) + (i == 5 ? " RECT " : i % 2 ? " SQUARE " : " ROUND ") + "0.0" +
                    QByteArray::number(i % 9 + 1) + "\r\n";
        text += "end of report\r\n";
        WriteFile(report, text);
        // The default output exists but is empty, so a size above 0 later shows that a conversion
        // wrote to it. The saved path is only named, so finding a file there means that a save
        // took place.
        defaultOut = dir.filePath("default.apr");
        WriteFile(defaultOut, "");
        saved = dir.filePath("saved.apr");
    }

    // Rows 3 to 42, spaces between fields, the D code, shape and size fields.
    CVXTTAResultsPage* ToResults(CVXALAPropertySheet& sheet)
    {
        // The first page is ready only once the posted messages have run, so Start comes before
        // any typing.
        Start(sheet);
        auto* setup = Active<CVXPageDelimiters>(sheet);
        Type(*setup, CVXPageDelimiters::IDC_START_ROW, "3");
        Type(*setup, CVXPageDelimiters::IDC_END_ROW, "42");
        Next(sheet);
        auto* layout = Active<CVXFileLayoutPage>(sheet);
        Click(*layout, CVXDlgDelimiters::IDC_SPACE);
        Type(*layout, CVXDlgApertureInfo::IDC_DCODE, "1");
        Type(*layout, CVXDlgApertureInfo::IDC_SHAPE, "2");
        Type(*layout, CVXDlgApertureInfo::IDC_X, "3");
        static_cast<QComboBox*>(layout->GetDlgItem(CVXFileLayoutPage::IDC_UNITS))->setCurrentIndex(0); // inch
        // Two steps are needed, because one more page lies between the layout page and the
        // results.
        Next(sheet);
        Next(sheet);
        auto* results = Active<CVXTTAResultsPage>(sheet);
        // A fatal assertion cannot be used in a function that returns a value. This one only
        // records the failure, so callers must test the pointer themselves before they use it.
        EXPECT_NE(results, nullptr);
        return results;
    }

    QString saved;
};

// The caller's default output is converted for a check each time the page shows.
TEST_F(Results, TheListsAndTheCheckConversion)
{
    Wizard([&](CVXALAPropertySheet& sheet) {
        CVXTTAResultsPage* results = ToResults(sheet);
        ASSERT_NE(results, nullptr);
        // The raw list shows the whole report, 2 + 40 + 1 = 43 lines, while the converted list has
        // only rows 3 to 42, one column for each of the three fields.
        EXPECT_EQ(results->RawList()->model()->rowCount(), 43);
        EXPECT_EQ(results->ConvertedList()->model()->rowCount(), 40);
        EXPECT_EQ(results->ConvertedList()->model()->columnCount(), 3);
        EXPECT_EQ(results->HeaderLines(), (QStringList{"Aperture report", "Code Shape Size"}));
        EXPECT_EQ(results->CheckedApertures().GetNTools(), 40);
        EXPECT_GT(QFileInfo(defaultOut).size(), 0);
        // The check records nothing.
        EXPECT_FALSE(sheet.IsConverted());

        // Selected in step: raw row 10 is converted row 8 with start row 3, and back.
        QItemSelectionModel* raw = results->RawList()->selectionModel();
        QItemSelectionModel* converted = results->ConvertedList()->selectionModel();
        // With start row 3 the offset is 2, so 10 - 2 = 8. The way back adds it again: converted
        // row 0 selects raw row 2.
        raw->select(results->RawList()->model()->index(10, 0), QItemSelectionModel::ClearAndSelect);
        ASSERT_EQ(converted->selectedRows().size(), 1);
        EXPECT_EQ(converted->selectedRows().first().row(), 8);
        converted->select(results->ConvertedList()->model()->index(0, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_EQ(raw->selectedRows().first().row(), 2);
        // A header line has no converted row.
        raw->select(results->RawList()->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        EXPECT_TRUE(converted->selectedRows().isEmpty());

        // Scrolled in step, and the list that follows reports no scroll of its own.
        results->RawList()->resize(300, 120);
        results->ConvertedList()->resize(300, 120);
        results->RawList()->doItemsLayout();
        results->ConvertedList()->doItemsLayout();
        results->RawList()->verticalScrollBar()->setValue(12);
        vx::test::ProcessPostedMessages();
        EXPECT_EQ(results->ConvertedList()->TopRow(), 10);
        // Converted row 4 belongs to raw row 6. The last check sees that the list moved by hand
        // stays at 4 and is not moved again by its follower.
        results->ConvertedList()->verticalScrollBar()->setValue(4);
        vx::test::ProcessPostedMessages();
        EXPECT_EQ(results->RawList()->TopRow(), 6);
        EXPECT_EQ(results->ConvertedList()->TopRow(), 4);
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

TEST_F(Results, FinishAfterSaveAfterYesAndAfterNo)
{
    struct Case {
        const char* name;
        bool saveFirst;
        int answer; // to "Save Now?"; 0: not asked
        // Points to the fixture's path that Finish should hand back: the chosen file after SAVE or
        // Yes, the caller's default after No.
        QString* output;
    };
    const Case cases[] = {
        {"saved", true, 0, &saved},
        {"Yes", false, kVXAnswerYes, &saved},
        {"No", false, kVXAnswerNo, &defaultOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through all three passes, so the earlier file and the recorded dialog
        // requests are removed. Otherwise a pass that saved nothing could succeed on what the one
        // before it left.
        QFile::remove(saved);
        ScriptedUiSeam().Clear();
        const int result = Wizard([&](CVXALAPropertySheet& sheet) {
            CVXTTAResultsPage* results = ToResults(sheet);
            ASSERT_NE(results, nullptr);
            ScriptedUiSeam().AnswerFileDialog({true, {saved}, 0});
            if (c.saveFirst)
                Click(sheet, IDC_ALA_SAVE);
            if (c.answer)
                Prompter().Answer(c.answer);
            // Counted after SAVE, so that the difference covers only what Finish asks: nothing
            // once the list is saved, one question otherwise.
            const qsizetype prompts = Prompter().Log().size();
            sheet.PressButton(vx::PSBTN_FINISH);
            EXPECT_TRUE(sheet.IsEnded());
            EXPECT_EQ(Prompter().Log().size(), prompts + (c.answer ? 1 : 0));
            if (c.answer) {
                EXPECT_EQ(Prompter().Log().last().text, "Tool list changes have not been saved.\nSave Now?");
            }
        });
        EXPECT_EQ(result, kApimpFinished);
        EXPECT_EQ(output, *c.output);
        EXPECT_EQ(tools, 40u);
        EXPECT_EQ(unknown, 1u);
        EXPECT_EQ(flavor, 12u);
        // The file is read back from the path that was returned. After No this is the default
        // output, which must therefore hold the full forty tools too.
        auto table = ReadToolList<CVXAperList>(output);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->GetNTools(), 40);
        EXPECT_EQ(table->GetTool(0)->GetWidth(), Inch(0.01));
        if (c.output == &saved) {
            ASSERT_FALSE(ScriptedUiSeam().FileRequests().isEmpty());
            const vx::FileDialogRequest& request = ScriptedUiSeam().FileRequests().last();
            EXPECT_EQ(request.mode, vx::FileDialogRequest::Save);
            EXPECT_EQ(request.filters, QStringList{".APR Files (*.apr)"});
            EXPECT_EQ(request.defaultSuffix, "apr");
            // The proposal comes from the report's own name and folder: report.rep becomes
            // report.apr beside it.
            EXPECT_EQ(request.fileName, "report.apr");
            EXPECT_EQ(request.folder, dir.path());
            EXPECT_TRUE(request.overwritePrompt);
        }
    }
}

// A report that cannot be read says why, beside the output it could not write.
TEST_F(Results, AFailedConversionSaysWhy)
{
    Wizard([&](CVXALAPropertySheet& sheet) {
        CVXTTAResultsPage* results = ToResults(sheet);
        ASSERT_NE(results, nullptr);
        const QString missing = dir.filePath("missing.rep");
        // The answer must be waiting before the call, because the message appears while
        // ConvertAndSave is still running.
        Prompter().Answer(kVXAnswerOk);
        EXPECT_FALSE(results->ConvertAndSave(missing, saved));
        const QString text = Prompter().Log().last().text;
        EXPECT_TRUE(text.startsWith("Error saving aperture file " + saved + ".\n")) << text.toStdString();
        EXPECT_TRUE(text.contains(missing)) << text.toStdString();
        EXPECT_FALSE(sheet.IsConverted());
        EXPECT_FALSE(QFile::exists(saved));
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

// The page says how many tools the report gives and which lines made none; a report that gives no
// tool is refused.
TEST_F(Results, ThePageSaysWhatTheConversionMade)
{
    QByteArray text = "Aperture report\r\nCode Shape Size\r\n";
    for (int i = 0; i < 40; ++i)
        text += i == 20 ? QByteArray("**** section 2 ****\r\n")
                : i == 21 ? QByteArray("Code Shape Size\r\n")
                          : "D" + QByteArray::number(10 + i % 36) + " ROUND 0.01\r\n";
    text += "end of report\r\n";
    WriteFile(report, text);
    const QString junk = dir.filePath("junk.rep");
    // Four lines, of which two are header and the last is left out as the closing line, so one
    // line remains in the range and it has no code.
    WriteFile(junk, "Aperture report\r\nCode Shape Size\r\n****\r\nend of report\r\n");
    Wizard([&](CVXALAPropertySheet& sheet) {
        CVXTTAResultsPage* results = ToResults(sheet);
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(results->ConversionNote(), "Tools converted: 38\n"
                                             "2 lines made no tool: their tool code does not read.\n"
                                             "Given by more than one line (each line made a tool): "
                                             "D10, D11, D12, D13.");
        EXPECT_EQ(results->GetDlgItemText(CVXTTAResultsPage::IDC_CONVERSION_NOTE), results->ConversionNote());

        Prompter().Answer(kVXAnswerOk);
        EXPECT_FALSE(results->ConvertAndSave(junk, saved));
        const QString said =
            junk + " gives no tool: no line in its row range has a tool code that reads (lines in the range: 1).";
        EXPECT_EQ(Prompter().Log().last().text, "Error saving aperture file " + saved + ".\n" + said);
        // The refusal also replaces the note on the page, so the earlier count of 38 does not stay
        // beside a failed conversion.
        EXPECT_EQ(results->ConversionNote(), said);
        EXPECT_FALSE(QFile::exists(saved));
        EXPECT_FALSE(sheet.IsConverted());
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

TEST_F(Results, Memorize)
{
    // A plain file stands where the last case needs a folder, so a configuration folder below it
    // cannot be created.
    QDir().mkpath(dir.filePath("blocked"));
    WriteFile(dir.filePath("blocked/file"), "");
    struct Case {
        const char* name;
        QString formatName;   // empty: as proposed
        QString keywords;
        // Each queued number answers one prompt, in order. With the '#' delimiter the warning is
        // acknowledged first and the creation confirmed second; in the failed write the
        // confirmation comes first and the error after it.
        QList<int> answers;   // the prompts, in order
        QString config;       // empty: the fixture's
        bool hashDelimiter;
        bool refusedInDialog; // the dialog stays open with a message
        bool memorised;
    };
    const Case cases[] = {
        {"OK", {}, "Aperture report", {kVXAnswerYes}, {}, false, false, true},
        {"Cancel", {}, {}, {}, {}, false, false, false},
        {"No to create", {}, "Aperture report", {kVXAnswerNo}, {}, false, false, false},
        {"a quote", {}, "Aperture \"report", {kVXAnswerOk}, {}, false, true, false},
        {"a '#' delimiter", {}, "Aperture report", {kVXAnswerOk, kVXAnswerYes}, {}, true, false, true},
        // The converter is written; the memorised-format file cannot be.
        {"a failed write", dir.filePath("elsewhere.cnv"), "Aperture report", {kVXAnswerYes, kVXAnswerOk},
         dir.filePath("blocked/file/config"), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the folder used by the previous pass before config is changed. The exact
        // comparison of fmtmatch.cfg below relies on this, as it allows a single entry.
        QDir(config).removeRecursively();
        config = c.config.isEmpty() ? dir.filePath("config") : c.config;
        QString converterWritten;
        const int result = Wizard([&](CVXALAPropertySheet& sheet) {
            CVXTTAResultsPage* results = ToResults(sheet);
            ASSERT_NE(results, nullptr);
            if (c.hashDelimiter)
                sheet.GetParser()->AddDelimiter(u'#');
            // The script is registered before the button is clicked, because the click opens the
            // dialog and returns only after it has closed.
            ModalDriverSeam().Expect(CVXDlgALAMemorize::IDD, [&](QDialog& d) {
                auto& memorize = static_cast<CVXDlgALAMemorize&>(d);
                EXPECT_EQ(memorize.windowTitle(), "Memorize Tool Table Format");
                EXPECT_EQ(memorize.GetDlgItemText(CVXDlgALAMemorize::IDC_FORMAT_NAME), "report.CNV");
                EXPECT_EQ(memorize.GetDlgItemText(CVXDlgALAMemorize::IDC_HEADER_TEXT),
                          "Aperture report\nCode Shape Size\n");
                // Empty keywords mark the Cancel case, so nothing is typed and no answers are
                // queued.
                if (c.keywords.isEmpty()) {
                    Click(d, vx::IDCANCEL);
                    return;
                }
                if (!c.formatName.isEmpty())
                    Type(d, CVXDlgALAMemorize::IDC_FORMAT_NAME, c.formatName);
                Type(d, CVXDlgALAMemorize::IDC_KEYWORDS, c.keywords);
                for (int answer : c.answers)
                    Prompter().Answer(answer);
                Click(d, vx::IDOK);
                // A refused entry must leave the dialog open with the focus on the keywords. The
                // script then cancels it, or the click on Memorize would not return.
                EXPECT_EQ(memorize.IsEnded(), !c.refusedInDialog);
                if (c.refusedInDialog) {
                    EXPECT_EQ(Prompter().Log().last().text,
                              "Keywords and format names cannot contain double quotes or line breaks.");
                    EXPECT_EQ(FocusId(memorize), CVXDlgALAMemorize::IDC_KEYWORDS);
                    Click(d, vx::IDCANCEL);
                }
            });
            Click(sheet, IDC_ALA_MEMORIZE);
            EXPECT_EQ(sheet.IsMemorized(), c.memorised);
            sheet.GetConverterFile(converterWritten);
            if (c.hashDelimiter) {
                bool warned = false;
                // The whole log is searched, since the question about creating the file comes
                // after the warning.
                for (const VXPrompt& p : Prompter().Log())
                    warned = warned || p.text.startsWith("A '#' delimiter cannot be stored in a converter file");
                EXPECT_TRUE(warned);
            }
            // Nothing was saved in these cases, so Finish asks about saving. No lets the wizard
            // finish whether or not the format was memorised.
            Prompter().Answer(kVXAnswerNo);
            sheet.PressButton(vx::PSBTN_FINISH);
        });
        EXPECT_EQ(result, kApimpFinished);
        // An unused answer would mean that an expected prompt never appeared.
        EXPECT_TRUE(Prompter().AllAnswersUsed());
        const QString cnv = config + "/report.CNV";
        if (c.memorised) {
            EXPECT_EQ(converter, cnv);
            EXPECT_EQ(converterWritten, cnv);
            const QByteArray entries = ReadFile(config + "/fmtmatch.cfg");
            // Keywords and command are each enclosed in double quotes, which is why a quote inside
            // the keywords is refused.
            EXPECT_EQ(entries, "\r\n\"Aperture report\" \"rptxconv " + QFile::encodeName(cnv) + "\"");
            const QByteArray written = ReadFile(cnv);
            // The end is stored as the number of lines left over, not as a row: rows 3 to 42 of 43
            // lines give HEADER 3 and ENDROW 1. FORMAT lists just the space, also in the case
            // where '#' was added.
            EXPECT_TRUE(written.contains("HEADER = 3\r\nENDROW = 1\r\nOUTPUT = APR\r\nUNITS = inch\r\n"));
            EXPECT_TRUE(written.contains("FORMAT = \" \"\r\n"));
        } else {
            EXPECT_EQ(converter, "not saved");
            EXPECT_EQ(converterWritten, "not saved");
            EXPECT_FALSE(QFile::exists(config + "/fmtmatch.cfg"));
        }
        // The entry point leaves this value alone when nothing is memorised, so a path from one
        // pass would otherwise show up in the next.
        converter = QStringLiteral("not saved");
    }
}

} // namespace
