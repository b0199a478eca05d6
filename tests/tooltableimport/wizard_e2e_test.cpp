// Real reports through the whole wizard as a user works it out: the table saved equals the batch
// conversion with the memorised converter (and with our hand-made one), and recognition then
// finds the memorised format for the report.

#include "wizardtest.h"

#include "vxai/vxdlgalamemorize.h"
#include "vxai/vxdlgdelimiters.h"
#include "vxai/vxdlgfieldinfo.h"
#include "vxai/vxfilelayoutpage.h"
#include "vxai/vxpagedelimiters.h"
#include "vxai/vxttaresultspage.h"
#include "vxai/vxttashapespage.h"

#include <QComboBox>

namespace {

using vx::test::Click;
using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;
using vx::test::Type;

struct Report {
    const char* file;
    const char* converter; // ours, in tests/data
    bool drills;
    // Rows as typed into the setup page, counted from 1 with both ends included.
    int start, end;
    // Ids of the delimiter boxes to click, each exactly once because a second click would clear
    // the box again.
    QList<int> boxes;
    // Delimiters for the additional-delimiters dialog. When empty, the dialog is not opened.
    QString other;
    // Position in the units list of the layout page.
    int units;
    // Control id and the text typed into it. Besides field numbers this holds the word that marks
    // a plated drill.
    QList<std::pair<int, QString>> fields;
    // Only words whose shape is to be chosen by hand. The others keep what the page proposes.
    QList<std::pair<QString, QString>> shapes;
    QString keywords;
    // Tools expected in the result, one for each chosen row: rows 11 to 24 give 14.
    int tools;
};

class WizardEndToEnd : public WizardFixture, public ::testing::WithParamInterface<Report> {};

// Failures in here don't stop the test. A conversion that wrote nothing shows up again as a
// mismatch, since the caller compares with a table known not to be empty.
QByteArray Converted(CVXJob& job, const QString& converterFile, const QString& report, const QString& output)
{
    CVXToolListParser parser(&job, QString(), 0);
    EXPECT_TRUE(parser.ReadConverterFile(converterFile)) << converterFile.toStdString();
    unsigned unknown = 0, lines = 0;
    EXPECT_TRUE(parser.ConvertReportFile(report, output, unknown, lines));
    return ReadFile(output);
}

TEST_P(WizardEndToEnd, TheSavedTableEqualsTheMemorisedFormatsAndIsRecognised)
{
    const Report& r = GetParam();
    report = ReportData((QByteArray("reports/") + r.file).constData());
    const QString saved = dir.filePath("wizard.tbl");
    // An assertion inside this callback leaves only the callback, so the result is asserted again
    // once the wizard has returned.
    const int result = Wizard([&](CVXALAPropertySheet& sheet) {
        Start(sheet);
        auto* setup = Active<CVXPageDelimiters>(sheet);
        ASSERT_NE(setup, nullptr);
        if (r.drills)
            Click(*setup, CVXPageDelimiters::IDC_DRILL_TABLE);
        Type(*setup, CVXPageDelimiters::IDC_START_ROW, QString::number(r.start));
        Type(*setup, CVXPageDelimiters::IDC_END_ROW, QString::number(r.end));
        Next(sheet);

        auto* layout = Active<CVXFileLayoutPage>(sheet);
        ASSERT_NE(layout, nullptr);
        for (int box : r.boxes)
            Click(*layout, box);
        if (!r.other.isEmpty()) {
            // Registered before the click, because the click opens the modal dialog and does not
            // return until it has been answered.
            ModalDriverSeam().Expect(CVXOtherDelimitersDlg::IDD, [&](QDialog& d) {
                Type(d, CVXOtherDelimitersDlg::IDC_DELIMITERS, r.other);
                Click(d, vx::IDOK);
            });
            Click(*layout, CVXDlgDelimiters::IDC_OTHER);
        }
        static_cast<QComboBox*>(layout->GetDlgItem(CVXFileLayoutPage::IDC_UNITS))->setCurrentIndex(r.units);
        for (const auto& [id, text] : r.fields)
            Type(*layout, id, text);
        Next(sheet);

        // A drill report goes from the layout straight to the results, so there is no shapes page
        // to fill in.
        if (!r.drills) {
            auto* shapes = Active<CVXTTAShapesPage>(sheet);
            ASSERT_NE(shapes, nullptr);
            CVXListCtrl* list = shapes->List();
            for (const auto& [word, shape] : r.shapes) {
                int row = 0;
                // The list has its own order, so the word is searched for. A missing word stops at
                // the row count and fails the assertion below.
                while (row < int(list->Rows().size()) && list->Rows()[size_t(row)].first != word)
                    ++row;
                ASSERT_LT(row, int(list->Rows().size())) << word.toStdString();
                list->ShowInPlaceList(row);
                QComboBox* combo = list->InPlaceList()->Editor();
                ASSERT_NE(combo, nullptr);
                combo->setCurrentIndex(combo->findText(shape));
                vx::test::PressKey(combo, Qt::Key_Return);
                // The choice reaches the row through a posted message, so the row can't be checked
                // before the queue has run.
                vx::test::ProcessPostedMessages();
                EXPECT_EQ(list->Rows()[size_t(row)].second, shape);
            }
            Next(sheet);
        }

        ASSERT_NE(Active<CVXTTAResultsPage>(sheet), nullptr);
        // The file dialog's answer is queued before Save asks for it.
        ScriptedUiSeam().AnswerFileDialog({true, {saved}, 0});
        Click(sheet, IDC_ALA_SAVE);
        ModalDriverSeam().Expect(CVXDlgALAMemorize::IDD, [&](QDialog& d) {
            Type(d, CVXDlgALAMemorize::IDC_KEYWORDS, r.keywords);
            // The question comes while OK is being handled, so its answer has to be ready before
            // that click.
            Prompter().Answer(kVXAnswerYes); // create the memorised-format file
            Click(d, vx::IDOK);
        });
        Click(sheet, IDC_ALA_MEMORIZE);
        sheet.PressButton(vx::PSBTN_FINISH);
    });
    ASSERT_EQ(result, kApimpFinished);
    EXPECT_EQ(output, saved);
    EXPECT_EQ(tools, unsigned(r.tools));
    // The kind of table shows in the flavor, 13 for drills and 12 for apertures. The recogniser
    // below answers with the same numbers.
    EXPECT_EQ(flavor, r.drills ? 13u : 12u);
    // Only the last suffix is replaced: "Senaino.gpi" is memorised as "Senaino.CNV".
    const QString memorised = config + "/" + QFileInfo(report).completeBaseName() + ".CNV";
    EXPECT_EQ(converter, memorised);

    const QByteArray table = ReadFile(saved);
    // Without this, two failed conversions would compare equal as empty files.
    ASSERT_FALSE(table.isEmpty());
    // The new converter is read back from disk by a fresh parser, so this also proves that nothing
    // the wizard knew was left out of the file.
    EXPECT_EQ(Converted(job, memorised, report, dir.filePath("memorised.tbl")), table);
    EXPECT_EQ(Converted(job, ReportData((QByteArray("converters/") + r.converter).constData()), report, dir.filePath("ours.tbl")),
              table);

    unsigned matched = 0;
    // Recognition gets only the first 4096 bytes of the report, so the keywords must occur in that
    // part.
    EXPECT_EQ(ApimpMatchMemorisedFormat(config, ReadFile(report).left(4096), &matched), memorised);
    EXPECT_EQ(matched, r.drills ? 13u : 12u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(RealReports, WizardEndToEnd, ::testing::Values(
    Report{"LimeSDR-QPCIe_1v2.apr", "limesdr-apr.cnv", false, 1, 318, {CVXDlgDelimiters::IDC_SPACE}, {}, 2,
           {{CVXDlgApertureInfo::IDC_DCODE, "1"}, {CVXDlgApertureInfo::IDC_SHAPE, "2"}, {CVXDlgApertureInfo::IDC_X, "3"},
            {CVXDlgApertureInfo::IDC_Y, "4"}, {CVXDlgApertureInfo::IDC_ROTATION, "7"}},
           {{"ROUNDED", "OBLONG"}, {"RECTANGULAR", "RECTANGLE"}}, "ROUNDED RECTANGULAR FLASH", 318},
    Report{"LimeSDR-QPCIe_1v2.DRR", "limesdr-drr.cnv", true, 11, 24,
           {CVXDlgDelimiters::IDC_SPACE, CVXDlgDelimiters::IDC_DIGIT_TO_CHAR}, {}, 1,
           {{CVXDlgRackInfo::IDC_TCODE, "1"}, {CVXDlgRackInfo::IDC_DIAMETER, "2"}, {CVXDlgRackInfo::IDC_PLATED, "8"},
            {CVXDlgRackInfo::IDC_KEYWORD, "PTH"}},
           {}, "NCDrill File Report", 14},
    Report{"Senaino.gpi", "eagle-gpi.cnv", false, 36, 49,
           {CVXDlgDelimiters::IDC_SPACE, CVXDlgDelimiters::IDC_DIGIT_TO_CHAR}, {}, 0,
           {{CVXDlgApertureInfo::IDC_DCODE, "1"}, {CVXDlgApertureInfo::IDC_SHAPE, "2"}, {CVXDlgApertureInfo::IDC_X, "3"}},
           {}, "Photoplotter Info", 14},
    Report{"8seg_Driver__routed_Drill_thru_nplt.fdl", "zuken-fdl.cnv", true, 62, 62, {}, "|", 0,
           {{CVXDlgRackInfo::IDC_TCODE, "3"}, {CVXDlgRackInfo::IDC_DIAMETER, "5"}, {CVXDlgRackInfo::IDC_PLATED, "10"},
            {CVXDlgRackInfo::IDC_KEYWORD, "Plated"}},
           {}, "DRILL LIST", 1}),
    [](const ::testing::TestParamInfo<Report>& info) {
        // The suffix names the test. Test names must be unique and made of letters and digits, so
        // another report ending in "gpi" would need a different scheme.
        return std::string(QFileInfo(QString::fromLatin1(info.param.file)).suffix().toLatin1().constData());
    });
// clang-format on

} // namespace
