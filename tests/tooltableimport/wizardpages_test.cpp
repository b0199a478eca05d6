// The wizard's pages, driven as a user drives them: the route, the rows, the layout, the field
// numbers, the delimiters and the shape words.

#include "wizardtest.h"

#include "vxai/vxdlgdelimiters.h"
#include "vxai/vxdlgfieldinfo.h"
#include "vxai/vxfilelayoutpage.h"
#include "vxai/vxpagedelimiters.h"
#include "vxai/vxttaresultspage.h"
#include "vxai/vxttashapespage.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>

namespace {

using vx::test::Click;
using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::Type;

using WizardRoute = WizardFixture;

// Shape words belong to aperture tables: a drill table never sees the Shape Keywords page,
// whichever way the user goes.
TEST_F(WizardRoute, ADrillTablePassesOverShapeKeywordsBothWays)
{
    struct Case {
        const char* name;
        // The radio button clicked on the setup page, which decides the route.
        int fileType;
        QByteArray report;
        QList<std::pair<int, QString>> fields;
        // Template id of the page expected after the layout page.
        int afterLayout;
    };
    const Case cases[] = {
        {"drills", CVXPageDelimiters::IDC_DRILL_TABLE, Lines({"T1 0.5 PTH", "T2 0.8 NPTH"}),
         {{CVXDlgRackInfo::IDC_TCODE, "1"}, {CVXDlgRackInfo::IDC_DIAMETER, "2"}}, CVXTTAResultsPage::IDD},
        {"apertures", CVXPageDelimiters::IDC_APERTURE_TABLE, Lines({"D10 ROUND 5", "D11 RECT 5 6"}),
         {{CVXDlgApertureInfo::IDC_DCODE, "1"}, {CVXDlgApertureInfo::IDC_SHAPE, "2"}}, CVXTTAShapesPage::IDD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The report is written before the wizard opens, and each case replaces the one before.
        WriteFile(report, c.report);
        const int result = Wizard([&](CVXALAPropertySheet& sheet) {
            Start(sheet);
            EXPECT_FALSE(sheet.Button(vx::ID_WIZBACK)->isEnabled());
            auto* setup = Active<CVXPageDelimiters>(sheet);
            ASSERT_NE(setup, nullptr);
            EXPECT_EQ(sheet.windowTitle(), "Tool Table Assistant -- Format Setup");
            Click(*setup, c.fileType);
            Next(sheet);
            auto* layout = Active<CVXFileLayoutPage>(sheet);
            ASSERT_NE(layout, nullptr);
            Click(*layout, CVXDlgDelimiters::IDC_SPACE);
            for (const auto& [id, text] : c.fields)
                Type(*layout, id, text);
            Next(sheet);
            ASSERT_NE(sheet.GetActivePage(), nullptr);
            EXPECT_EQ(sheet.GetActivePage()->GetTemplateId(), c.afterLayout);
            // The aperture route has one page more before the results.
            if (c.afterLayout == CVXTTAShapesPage::IDD)
                Next(sheet);
            ASSERT_NE(Active<CVXTTAResultsPage>(sheet), nullptr);
            // Asks for visibility relative to the sheet, so the answer does not depend on the
            // sheet itself being on screen.
            EXPECT_TRUE(sheet.MemorizeButton()->isVisibleTo(&sheet));
            EXPECT_TRUE(sheet.Button(vx::ID_WIZFINISH)->isVisibleTo(&sheet));
            Back(sheet);
            // Back must take the same route in reverse: drills return to the layout page,
            // apertures to the shape words.
            EXPECT_EQ(sheet.GetActivePage()->GetTemplateId(), c.afterLayout == CVXTTAResultsPage::IDD
                                                                  ? CVXFileLayoutPage::IDD
                                                                  : CVXTTAShapesPage::IDD);
            // Memorize and Save belong to the results, so leaving that page hides the one and
            // disables the other.
            EXPECT_FALSE(sheet.MemorizeButton()->isVisibleTo(&sheet));
            EXPECT_FALSE(sheet.SaveButton()->isEnabled());
            // The page object exists on the drill route too, but may never have been given a
            // window. Only with a window is there a list to look at, and it must hold no words.
            auto* shapes = dynamic_cast<CVXTTAShapesPage*>(sheet.GetPage(2));
            if (c.afterLayout == CVXTTAResultsPage::IDD && shapes->HasWindow()) {
                EXPECT_EQ(shapes->List()->model()->rowCount(), 0);
            }
            // Ends the wizard, which is why the result below is 0.
            sheet.PressButton(vx::PSBTN_CANCEL);
        });
        EXPECT_EQ(result, 0);
    }
}

using FormatSetup = WizardFixture;

TEST_F(FormatSetup, RowsAreCheckedAgainstTheReportOnNext)
{
    struct Case {
        const char* name;
        int lines;
        QByteArray converterFile; // empty: none
        // What the page shows on opening, before anything is typed.
        QString shownStart, shownEnd;
        QString start, end;
        const char* message; // null: accepted
        // What the parser holds after Next. The end is stored as the number of lines left out
        // after it, not as a row.
        int startRow, trailingRows;
    };
    // With 10 lines, an end row of 8 is stored as 10 - 8 = 2 trailing rows, and a converter's
    // ENDROW of 2 is shown as row 8. A start of 15 lies past the report and is shown as 0, while
    // the trailing rows still apply. Refused rows leave 0 and 0, the state before Next.
    const Case cases[] = {
        {"an empty report", 0, {}, "0", "0", "0", "0", nullptr, 0, 0},
        {"the whole report", 10, {}, "1", "10", "1", "10", nullptr, 1, 0},
        {"rows 2 to 8", 10, {}, "1", "10", "2", "8", nullptr, 2, 2},
        // An end row of 0 reads "to the last line" everywhere, so it converts to the last line.
        {"end row 0", 10, {}, "1", "10", "0", "0", nullptr, 0, 0},
        {"start after end", 10, {}, "1", "10", "5", "3", "Start Row must be less, or equal to the End Row.", 0, 0},
        {"end past the report", 10, {}, "1", "10", "1", "12",
         "Start Row and End Row must be less than number of file lines.", 0, 0},
        {"a converter's start past the report", 10, "HEADER = 15\nENDROW = 2\n", "0", "8", "0", "8", nullptr, 0, 2},
        {"a converter's rows", 10, "HEADER = 3\nENDROW = 2\nFORMAT = COL\n", "3", "8", "3", "8", nullptr, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text;
        for (int i = 0; i < c.lines; ++i)
            text += "D" + QByteArray::number(10 + i) + " ROUND 5\n";
        WriteFile(report, text);
        // With no converter file to read, the page starts from the whole report.
        converter = QStringLiteral("not saved");
        if (!c.converterFile.isEmpty()) {
            converter = dir.filePath("rows.cnv");
            WriteFile(converter, c.converterFile);
        }
        Wizard([&](CVXALAPropertySheet& sheet) {
            Start(sheet);
            auto* setup = Active<CVXPageDelimiters>(sheet);
            ASSERT_NE(setup, nullptr);
            EXPECT_EQ(setup->GetDlgItemText(CVXPageDelimiters::IDC_START_ROW), c.shownStart);
            EXPECT_EQ(setup->GetDlgItemText(CVXPageDelimiters::IDC_END_ROW), c.shownEnd);
            // The preview shows all lines of the report, whichever rows are chosen.
            EXPECT_EQ(setup->Preview()->model()->rowCount(), c.lines);
            Type(*setup, CVXPageDelimiters::IDC_START_ROW, c.start);
            Type(*setup, CVXPageDelimiters::IDC_END_ROW, c.end);
            // Queued only where a message is expected, so an accepted case leaves no unused answer
            // behind for the next one.
            if (c.message)
                Prompter().Answer(kVXAnswerOk);
            // The log may already hold earlier prompts, so only the growth caused by Next is
            // measured.
            const qsizetype prompts = Prompter().Log().size();
            Next(sheet);
            CVXToolListParser& parser = *sheet.GetParser();
            if (c.message) {
                ASSERT_EQ(Prompter().Log().size(), prompts + 1);
                EXPECT_EQ(Prompter().Log().last().text, c.message);
                // A refusal keeps the user on the same page.
                EXPECT_EQ(sheet.GetActivePage(), setup);
            } else {
                EXPECT_EQ(Prompter().Log().size(), prompts);
                EXPECT_NE(Active<CVXFileLayoutPage>(sheet), nullptr);
            }
            // Checked for refused rows as well: they must not reach the parser.
            EXPECT_EQ(parser.GetStartRow(), c.startRow);
            EXPECT_EQ(parser.GetTrailingRows(), c.trailingRows);
            sheet.PressButton(vx::PSBTN_CANCEL);
        });
    }
}

TEST_F(FormatSetup, ARowBelowTheFirstIsRefusedWithTheSpinsRange)
{
    WriteFile(report, Lines({"a", "b", "c"}));
    Wizard([&](CVXALAPropertySheet& sheet) {
        Start(sheet);
        auto* setup = Active<CVXPageDelimiters>(sheet);
        // The report has 3 lines, so the range in the message runs from 0 to 3. The 0 is allowed
        // because it means the last line.
        Type(*setup, CVXPageDelimiters::IDC_END_ROW, "-1");
        Prompter().Answer(kVXAnswerOk);
        Next(sheet);
        EXPECT_EQ(Prompter().Log().last().text, "Please enter an integer between 0 and 3.");
        // The focus goes to the field at fault, so the user can correct it at once.
        EXPECT_EQ(FocusId(*setup), CVXPageDelimiters::IDC_END_ROW);
        EXPECT_EQ(sheet.GetActivePage(), setup);
        EXPECT_EQ(sheet.GetParser()->GetTrailingRows(), 0);
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

using ToolFileLayout = WizardFixture;

TEST(ToolFileLayoutRuler, EveryFifthPositionStandsWhereItCounts)
{
    // A number begins at the position it names: "10" takes positions 10 and 11, and dots fill the
    // rest up to 15. The last step is always completed, so a width of 23 gives 24 characters.
    EXPECT_EQ(CVXFileLayoutPage::MakeRuler(23), "1...5....10...15...20...");
    EXPECT_EQ(CVXFileLayoutPage::MakeRuler(23).size(), 24);
    EXPECT_EQ(CVXFileLayoutPage::MakeRuler(4), "1...");
    // Even an empty report gets the first step of the ruler.
    EXPECT_EQ(CVXFileLayoutPage::MakeRuler(0), "1...");
    const QString ruler = CVXFileLayoutPage::MakeRuler(100);
    // The index counts from 0, so 99 is position 100.
    EXPECT_EQ(ruler.indexOf("100"), 99);
}

// Delimited lines fall into as many columns as the widest line has fields; the lines before the
// start row are the header, shown above and not in the columns.
TEST_F(ToolFileLayout, FieldColumnsAndTheHeaderText)
{
    // The lines have 3, 5 and 4 fields below a header of two lines, the second of them empty. The
    // widest line therefore asks for 5 columns.
    WriteFile(report, Lines({"Aperture report", "", "D10,ROUND,5", "D11,RECT,5,6,90", "D12,OBL,5,6"}));
    Wizard([&](CVXALAPropertySheet& sheet) {
        Start(sheet);
        auto* setup = Active<CVXPageDelimiters>(sheet);
        Type(*setup, CVXPageDelimiters::IDC_START_ROW, "3");
        Next(sheet);
        auto* layout = Active<CVXFileLayoutPage>(sheet);
        ASSERT_NE(layout, nullptr);
        // Two header lines with one break between them, and the empty second line adds nothing
        // after it. The edit control gives the break back as a plain newline.
        EXPECT_EQ(layout->GetHeaderText(), "Aperture report\r\n");
        EXPECT_EQ(layout->GetDlgItemText(CVXFileLayoutPage::IDC_HEADER_TEXT), "Aperture report\n");
        // No converter: mil and a scale of 1.
        EXPECT_EQ(layout->GetDlgItemText(CVXFileLayoutPage::IDC_UNITS), "mil");
        EXPECT_EQ(layout->GetDlgItemText(CVXFileLayoutPage::IDC_SCALE), "1");
        QAbstractItemModel* view = layout->ColumnView()->model();
        // The 5 lines of the report less the 2 of the header.
        EXPECT_EQ(view->rowCount(), 3);
        // Without a delimiter a line is one field.
        EXPECT_EQ(view->columnCount(), 1);
        Click(*layout, CVXDlgDelimiters::IDC_COMMA);
        ASSERT_EQ(view->columnCount(), 5);
        EXPECT_EQ(view->headerData(4, Qt::Horizontal).toString(), "Field 5");
        EXPECT_EQ(view->index(1, 4).data().toString(), "90");
        // The first line has only 3 fields, so its fourth cell is empty rather than missing.
        EXPECT_EQ(view->index(0, 3).data().toString(), "");
        EXPECT_EQ(view->index(2, 1).data().toString(), "OBL");
        // Taken out again: one column once more.
        Click(*layout, CVXDlgDelimiters::IDC_COMMA);
        QString delimiters;
        // False means that no delimiter is set.
        EXPECT_FALSE(sheet.GetParser()->GetDelimiters(delimiters));
        EXPECT_EQ(view->columnCount(), 1);
        EXPECT_EQ(view->index(0, 0).data().toString(), "D10,ROUND,5");
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

TEST_F(ToolFileLayout, TheDelimiterDialogAndAdditionalDelimiters)
{
    WriteFile(report, Lines({"a;b x|c"}));
    Wizard([&](CVXALAPropertySheet& sheet) {
        Start(sheet);
        Next(sheet);
        auto* layout = Active<CVXFileLayoutPage>(sheet);
        ASSERT_NE(layout, nullptr);
        CVXToolListParser& parser = *sheet.GetParser();
        // Drops the yes-or-no answer on purpose: without delimiters the text stays empty, which is
        // what the checks compare.
        const auto delimiters = [&] {
            QString d;
            parser.GetDelimiters(d);
            return d;
        };
        // Registered before the click below, which returns only when the dialog has closed.
        ModalDriverSeam().Expect(CVXOtherDelimitersDlg::IDD, [](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Additional Delimiters");
            Type(d, CVXOtherDelimitersDlg::IDC_DELIMITERS, ";x");
            Click(d, vx::IDOK);
        });
        Click(*layout, CVXDlgDelimiters::IDC_OTHER);
        // Shown as typed; the semicolon belongs to its box.
        EXPECT_EQ(layout->GetDlgItemText(CVXDlgDelimiters::IDC_OTHER_TEXT), ";x");
        EXPECT_EQ(delimiters(), "x");
        // Only the x splits "a;b x|c", giving "a;b " and "|c". If the semicolon counted as well,
        // there would be 3 columns.
        EXPECT_EQ(layout->ColumnView()->model()->columnCount(), 2);

        // A character no 8-bit report can hold is refused, and the dialog stays for a better one.
        ModalDriverSeam().Expect(CVXOtherDelimitersDlg::IDD, [](QDialog& d) {
            // The dialog opens with the delimiter in force, not with the ";x" typed last time.
            EXPECT_EQ(static_cast<vx::Dialog&>(d).GetDlgItemText(CVXOtherDelimitersDlg::IDC_DELIMITERS), "x");
            Type(d, CVXOtherDelimitersDlg::IDC_DELIMITERS, QStringLiteral("x\u20ac"));
            Prompter().Answer(kVXAnswerOk);
            Click(d, vx::IDOK);
            // OK was refused, so the dialog is still open and has to be cancelled, or the click
            // that opened it would never return. Cancelling leaves the x in force.
            EXPECT_FALSE(static_cast<vx::Dialog&>(d).IsEnded());
            EXPECT_TRUE(Prompter().Log().last().text.startsWith(QStringLiteral("\"\u20ac\" cannot be a delimiter")));
            Click(d, vx::IDCANCEL);
        });
        Click(*layout, CVXDlgDelimiters::IDC_OTHER);
        EXPECT_EQ(delimiters(), "x");

        // Cleared: the x goes again.
        ModalDriverSeam().Expect(CVXOtherDelimitersDlg::IDD, [](QDialog& d) {
            // An empty text is a valid answer and removes the additional delimiters.
            Type(d, CVXOtherDelimitersDlg::IDC_DELIMITERS, "");
            Click(d, vx::IDOK);
        });
        Click(*layout, CVXDlgDelimiters::IDC_OTHER);
        EXPECT_EQ(delimiters(), "");
        EXPECT_EQ(layout->GetDlgItemText(CVXDlgDelimiters::IDC_OTHER_TEXT), "");

        // The semicolon works through its own box, and the split from digit to letter is a
        // separate switch that adds no character to the delimiters.
        Click(*layout, CVXDlgDelimiters::IDC_SEMICOLON);
        Click(*layout, CVXDlgDelimiters::IDC_DIGIT_TO_CHAR);
        EXPECT_EQ(delimiters(), ";");
        EXPECT_TRUE(parser.SplitsDigitToChar());
        EXPECT_FALSE(parser.SplitsCharToDigit());
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

TEST_F(ToolFileLayout, ADelimitedConverterSetsTheBoxes)
{
    WriteFile(report, Lines({"D10 ROUND 5"}));
    converter = dir.filePath("fmt.cnv");
    // SSV sets the space box and C2D the split from letter to digit. The quoted semicolon has a
    // box of its own and is taken there, so only the bar is left for the additional delimiters.
    WriteFile(converter, "FORMAT = SSV,C2D,\"|\",\";\"\nDCODE_COL = 1\nSHAPE_COL = 2\nUNITS = mm\nSCALE = 2.5\n");
    Wizard([&](CVXALAPropertySheet& sheet) {
        Start(sheet);
        Next(sheet);
        auto* layout = Active<CVXFileLayoutPage>(sheet);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->IsDlgButtonChecked(CVXDlgDelimiters::IDC_SPACE), 1);
        EXPECT_EQ(layout->IsDlgButtonChecked(CVXDlgDelimiters::IDC_SEMICOLON), 1);
        EXPECT_EQ(layout->IsDlgButtonChecked(CVXDlgDelimiters::IDC_COMMA), 0);
        EXPECT_EQ(layout->IsDlgButtonChecked(CVXDlgDelimiters::IDC_CHAR_TO_DIGIT), 1);
        EXPECT_EQ(layout->GetDlgItemText(CVXDlgDelimiters::IDC_OTHER_TEXT), "|");
        EXPECT_EQ(layout->GetDlgItemText(CVXFileLayoutPage::IDC_UNITS), "mm");
        EXPECT_EQ(layout->GetDlgItemText(CVXFileLayoutPage::IDC_SCALE), "2.5");
        EXPECT_EQ(layout->GetDlgItemText(CVXDlgApertureInfo::IDC_SHAPE), "2");
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

// Fixed-width columns start where the field numbers say: the converter's positions when the page
// shows, and every position as the user types it.
TEST_F(ToolFileLayout, ColumnStartsFromStoredPositionsAndAsTyped)
{
    // The columns begin at positions 1, 6 and 13, counted from 1. The line of titles is left out
    // of the view because the converter starts at row 2.
    WriteFile(report, Lines({"Code Shape  X", "D10  ROUND  0.5", "D11  RECT   1.25"}));
    converter = dir.filePath("fixed.cnv");
    // A position far beyond any line, as a converter file may hold one.
    WriteFile(converter, "HEADER = 2\nOUTPUT = APR\nDCODE_COL = 1\nSHAPE_COL = 6\nX_COL = 13\n"
                         "INNERDIAM_COL = 2147483647\nFORMAT = COL\n");
    Wizard([&](CVXALAPropertySheet& sheet) {
        Start(sheet);
        // FORMAT = COL in the converter chooses fixed width before the user does anything.
        EXPECT_EQ(Active<CVXPageDelimiters>(sheet)->IsDlgButtonChecked(CVXPageDelimiters::IDC_FIXED_WIDTH), 1);
        Next(sheet);
        auto* layout = Active<CVXFileLayoutPage>(sheet);
        ASSERT_NE(layout, nullptr);
        CVXTTAColumnListCtrl* view = layout->ColumnView();
        // In ascending order, and the far position is kept although no line reaches it.
        EXPECT_EQ(view->GetColumnStarts(), (std::vector<int>{1, 6, 13, 2147483647}));
        // The longest line has 16 characters, so the ruler ends with the step that begins at 15.
        // The far position must not stretch it.
        EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "1...5....10...15...");
        EXPECT_EQ(view->model()->rowCount(), 2);
        // Delimiters mean nothing for fixed columns, so their boxes can't be used.
        EXPECT_FALSE(layout->DelimitersDialog()->isEnabled());
        EXPECT_EQ(layout->GetDlgItemText(CVXDlgApertureInfo::IDC_X), "13");
        // The markers stand on the character cells: position p is p - 1 cells right of the first.
        EXPECT_EQ(view->MarkerX(1), view->TextLeft(0));
        EXPECT_EQ(view->MarkerX(13) - view->MarkerX(1), std::llround(12 * view->Pitch()));
        // The pixel position is larger than an int can hold, so it must be worked out in 64 bits.
        // In 32 bits it would wrap round and could land inside the view.
        EXPECT_GT(view->MarkerX(2147483647), int64_t(std::numeric_limits<int>::max()));
        // Markers to the right of the viewport are left out, so the far one is not drawn.
        for (int x : view->VisibleMarkers())
            EXPECT_LT(x, view->viewport()->width());

        CVXToolListParser& parser = *sheet.GetParser();
        Type(*layout, CVXDlgApertureInfo::IDC_Y, "12");
        // The new start is sorted in between 6 and 13, and the index counts from 0.
        EXPECT_EQ(parser.IndexOfColumnStart(12), 2);
        EXPECT_EQ(view->GetColumnStarts(), (std::vector<int>{1, 6, 12, 13, 2147483647}));
        Type(*layout, CVXDlgApertureInfo::IDC_Y, "15");
        // No other field uses 12, so it goes when the field moves on to 15. Otherwise the starts
        // would pile up as the user types.
        EXPECT_EQ(parser.IndexOfColumnStart(12), -1);
        EXPECT_EQ(parser.IndexOfColumnStart(15), 3);
        // The 15 comes after 13, while the far position stays last.
        EXPECT_EQ(view->GetColumnStarts(), (std::vector<int>{1, 6, 13, 15, 2147483647}));
        // A start that another field holds stays.
        Type(*layout, CVXDlgApertureInfo::IDC_ROTATION, "15");
        Type(*layout, CVXDlgApertureInfo::IDC_Y, "20");
        // Rotation still stands on 15, so moving the other field to 20 adds a start without taking
        // this one away.
        EXPECT_NE(parser.IndexOfColumnStart(15), -1);
        EXPECT_NE(parser.IndexOfColumnStart(20), -1);
        // 999 is no column start.
        Type(*layout, CVXDlgApertureInfo::IDC_OUTERDIAM, "999");
        EXPECT_EQ(parser.IndexOfColumnStart(999), -1);
        EXPECT_EQ(std::count(view->GetColumnStarts().begin(), view->GetColumnStarts().end(), 999), 0);
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

TEST_F(ToolFileLayout, FieldNumbersAreCheckedOnNextWithTheFocusOnTheField)
{
    struct Case {
        // Typed into the two required fields: DCode and Shape for apertures, TCode and Diameter
        // for drills.
        QString first, second;
        const char* message;
        // Id of the control that must have the focus after the message.
        int focus;
    };
    // An empty field and a 0 both count as not given. With at most 4 fields on a line, 5 is within
    // the number range but names no field, while 121 already fails the range. When both numbers
    // are equal, the focus goes to the first field.
    const Case apertures[] = {
        {"3", "3", "DCode and Shape must have a unique Field number.", CVXDlgApertureInfo::IDC_DCODE},
        {"1", "0", "DCode and Shape must have a unique Field number.", CVXDlgApertureInfo::IDC_SHAPE},
        {"", "2", "DCode and Shape must have a unique Field number.", CVXDlgApertureInfo::IDC_DCODE},
        {"5", "2", "DCode must have valid field number.", CVXDlgApertureInfo::IDC_DCODE},
        {"1", "5", "Shape must have valid field number.", CVXDlgApertureInfo::IDC_SHAPE},
        {"121", "2", "Please enter an integer between 0 and 120.", CVXDlgApertureInfo::IDC_DCODE},
    };
    const Case drills[] = {
        {"1", "1", "TCode must have unique field number.", CVXDlgRackInfo::IDC_TCODE},
        {"1", "0", "Diameter must have unique field number.", CVXDlgRackInfo::IDC_DIAMETER},
        {"5", "1", "TCode must have valid field number.", CVXDlgRackInfo::IDC_TCODE},
        {"1", "5", "Diameter must have valid field number.", CVXDlgRackInfo::IDC_DIAMETER},
    };
    // The two case lists differ in length, so a pointer and a count let one loop serve both.
    struct Table {
        const Case* cases;
        size_t count;
        int fileType, firstId, secondId;
    };
    const Table tables[] = {
        {apertures, std::size(apertures), CVXPageDelimiters::IDC_APERTURE_TABLE, CVXDlgApertureInfo::IDC_DCODE,
         CVXDlgApertureInfo::IDC_SHAPE},
        {drills, std::size(drills), CVXPageDelimiters::IDC_DRILL_TABLE, CVXDlgRackInfo::IDC_TCODE,
         CVXDlgRackInfo::IDC_DIAMETER},
    };
    // At most four fields on any line.
    WriteFile(report, Lines({"D10 ROUND 5 6", "D11 RECT 1"}));
    for (const Table& t : tables) {
        Wizard([&](CVXALAPropertySheet& sheet) {
            Start(sheet);
            // The choice of table decides which field dialog the layout page shows, and so which
            // ids can be typed into.
            Click(*sheet.GetActivePage(), t.fileType);
            Next(sheet);
            auto* layout = Active<CVXFileLayoutPage>(sheet);
            ASSERT_NE(layout, nullptr);
            Click(*layout, CVXDlgDelimiters::IDC_SPACE);
            // All cases run on the same open page. That works because a refusal neither leaves the
            // page nor stores anything.
            for (size_t i = 0; i < t.count; ++i) {
                const Case& c = t.cases[i];
                SCOPED_TRACE(c.message);
                Type(*layout, t.firstId, c.first);
                Type(*layout, t.secondId, c.second);
                Prompter().Answer(kVXAnswerOk);
                Next(sheet);
                EXPECT_EQ(Prompter().Log().last().text, c.message);
                EXPECT_EQ(FocusId(*layout), c.focus);
                EXPECT_EQ(sheet.GetActivePage(), layout);
                // Still the default layout: the numbers are stored only when the whole page is
                // accepted.
                EXPECT_EQ(sheet.GetParser()->GetLayout(), ToolFieldLayout());
            }
            // The scale: a number above 0.
            Type(*layout, t.firstId, "1");
            Type(*layout, t.secondId, "2");
            // 0 and -2 are numbers but not above 0, while "x" is no number and gets the other
            // message.
            for (const char* scale : {"0", "-2", "x"}) {
                Type(*layout, CVXFileLayoutPage::IDC_SCALE, scale);
                Prompter().Answer(kVXAnswerOk);
                Next(sheet);
                EXPECT_EQ(Prompter().Log().last().text, *scale == 'x' ? QStringLiteral("Please enter a number.")
                                                                       : QStringLiteral("Scale must be a number greater than 0."));
                EXPECT_EQ(FocusId(*layout), CVXFileLayoutPage::IDC_SCALE);
                EXPECT_EQ(sheet.GetActivePage(), layout);
            }
            // A scale below 1 is fine as long as it is above 0.
            Type(*layout, CVXFileLayoutPage::IDC_SCALE, "0.5");
            Next(sheet);
            EXPECT_NE(sheet.GetActivePage(), layout);
            const ToolFieldLayout& stored = sheet.GetParser()->GetLayout();
            EXPECT_EQ(stored.scale, 0.5);
            EXPECT_EQ(stored.units, 2);
            // The second number is stored under a different kind for each table, the diameter for
            // drills and the shape for apertures.
            EXPECT_EQ(stored.Field(t.fileType == CVXPageDelimiters::IDC_DRILL_TABLE ? FK_DIAMETER : FK_SHAPE), 2);
            sheet.PressButton(vx::PSBTN_CANCEL);
        });
    }
}

// The field dialogs sit inside the page: Escape in one of their fields cancels the wizard rather
// than closing the dialog.
TEST_F(ToolFileLayout, EscapeInAFieldCancelsTheWizard)
{
    WriteFile(report, Lines({"D10 ROUND 5"}));
    const int result = Wizard([&](CVXALAPropertySheet& sheet) {
        Start(sheet);
        Next(sheet);
        auto* layout = Active<CVXFileLayoutPage>(sheet);
        ASSERT_NE(layout, nullptr);
        // The key goes to a control of the inner dialog, which would close that dialog alone if it
        // handled Escape itself.
        vx::test::PressKey(layout->GetDlgItem(CVXDlgApertureInfo::IDC_DCODE), Qt::Key_Escape);
        // The wizard has already ended here, so this test presses no Cancel.
        EXPECT_TRUE(sheet.IsEnded());
        EXPECT_FALSE(layout->ShapeDialog()->IsEnded());
    });
    EXPECT_EQ(result, 0);
}

using ShapeKeywords = WizardFixture;

// The words of the shape field, each once as spelt; the engine's shapes whatever their case.
TEST_F(ShapeKeywords, FillKeywordsAndTheInPlaceList)
{
    // "D13" has no second field and adds no word, and RND occurs twice but is listed once. BLOB
    // and WEDGE are the words the engine has no shape for.
    WriteFile(report, Lines({"D10 RND 5", "D11 rnd 6", "D12 RND 7", "D13", "D14 SQUARE 8", "D15 BLOB 9",
                             "D16 WEDGE 3"}));
    using Rows = std::vector<std::pair<QString, QString>>;
    Wizard([&](CVXALAPropertySheet& sheet) {
        Start(sheet);
        auto* setup = Active<CVXPageDelimiters>(sheet);
        // Rows 0 to 0: the whole report, as the other pages show it.
        Type(*setup, CVXPageDelimiters::IDC_START_ROW, "0");
        Type(*setup, CVXPageDelimiters::IDC_END_ROW, "0");
        Next(sheet);
        auto* layout = Active<CVXFileLayoutPage>(sheet);
        Click(*layout, CVXDlgDelimiters::IDC_SPACE);
        Type(*layout, CVXDlgApertureInfo::IDC_DCODE, "1");
        Type(*layout, CVXDlgApertureInfo::IDC_SHAPE, "2");
        Next(sheet);
        auto* shapes = Active<CVXTTAShapesPage>(sheet);
        ASSERT_NE(shapes, nullptr);
        CVXListCtrl* list = shapes->List();
        // Sorted by character code, so "rnd" comes after all the upper-case words. It is a row of
        // its own but gets the same shape as "RND".
        EXPECT_EQ(list->Rows(), (Rows{{"BLOB", "UNDEFINED"},
                                      {"RND", "ROUND"},
                                      {"SQUARE", "SQUARE"},
                                      {"WEDGE", "UNDEFINED"},
                                      {"rnd", "ROUND"}}));
        EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Shape");

        // Enter takes the choice; a word without a shape starts at the tenth choice.
        list->ShowInPlaceList(0);
        QComboBox* combo = list->InPlaceList()->Editor();
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(vx::ControlId(combo), CVXInPlaceList::IDC_IN_PLACE_LIST);
        EXPECT_EQ(combo->currentIndex(), CVXInPlaceList::kDefaultChoice);
        combo->setCurrentIndex(combo->findText("OCTAGON"));
        vx::test::PressKey(combo, Qt::Key_Return);
        // The choice is written to the row by a posted message, so the old text would still be
        // there without this.
        vx::test::ProcessPostedMessages();
        EXPECT_EQ(list->Rows()[0].second, "OCTAGON");
        // Escape in the open drop-down keeps the cell's text.
        list->ShowInPlaceList(3);
        // Fetched again, since the first editor belonged to row 0.
        combo = list->InPlaceList()->Editor();
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findText("SQUARE"));
        // Sent to the open list of the combo box, because that is where the keys go while it is
        // dropped down.
        vx::test::PressKey(combo->view(), Qt::Key_Escape);
        // The editor is deleted later, not at once, so the deletion must run before the check that
        // it is gone.
        vx::test::ProcessDeferredDeletes();
        EXPECT_EQ(list->InPlaceList()->Editor(), nullptr);
        // The SQUARE picked before Escape must not have reached the row.
        EXPECT_EQ(list->Rows()[3].second, "UNDEFINED");

        // Back files the words that have a shape, and only those.
        CVXToolListParser& parser = *sheet.GetParser();
        // Taken before leaving the page, to show below that filing adds no second entry for words
        // already known.
        const QStringList round = parser.GetShapeKeywords("ROUND");
        Back(sheet);
        QString shape;
        // The word was filed as BLOB and is found as "blob", so the lookup ignores case.
        EXPECT_TRUE(parser.FindShapeForKeyword("blob", shape));
        EXPECT_EQ(shape, "OCTAGON");
        // Its shape is still undefined, and such a word must not be filed as if that were a shape.
        EXPECT_FALSE(parser.FindShapeForKeyword("WEDGE", shape));
        // Words the engine already files under their shape keep their place and spelling.
        EXPECT_EQ(parser.GetShapeKeywords("ROUND"), round);

        // Next shows the engine's shapes again and files on leaving, too.
        Next(sheet);
        // The rows are built anew when the page shows, so this shape comes from the parser and not
        // from the earlier edit.
        EXPECT_EQ(list->Rows()[0], (std::pair<QString, QString>{"BLOB", "OCTAGON"}));
        list->ShowInPlaceList(3);
        combo = list->InPlaceList()->Editor();
        combo->setCurrentIndex(combo->findText("DONUT"));
        // The Enter key of the number pad must work like Return.
        vx::test::PressKey(combo, Qt::Key_Enter);
        vx::test::ProcessPostedMessages();
        Next(sheet);
        EXPECT_NE(Active<CVXTTAResultsPage>(sheet), nullptr);
        // WEDGE was filed on the way forward, just as BLOB was on the way back.
        EXPECT_TRUE(parser.FindShapeForKeyword("WEDGE", shape));
        EXPECT_EQ(shape, "DONUT");

        // No shape field: no words.
        parser.GetLayout().shape = 0;
        shapes->FillKeywords();
        // The words of the earlier fill must be cleared as well, not just left without additions.
        EXPECT_TRUE(list->Rows().empty());
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
}

} // namespace
