// Grid Setup: the job's grid shown at its precision, kept exactly until the user types, refused
// with a message when the text is not a grid size.

#include "view/vxgridsetupdlg.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using vx::test::Click;
using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::Type;

QString SizeText(QDialog& d) { return qobject_cast<QLineEdit*>(vx::FindControl(&d, IDC_GRID_SIZE))->text(); }
QString UnitsText(QDialog& d) { return qobject_cast<QLabel*>(vx::FindControl(&d, IDC_GRID_UNITS_TEXT))->text(); }

// The Units dialog answered by the test.
class UnitsShell : public IVXDocumentShell {
public:
    // Receives the units shown now and the flags, and returns the units chosen. While it is empty,
    // GetUnits hands back the current units, as if nothing had been changed.
    std::function<int(int, int)> units;
    int GetUnits(int current, int count) override { return units ? units(current, count) : current; }
};

// A job in millimetres with a grid of 25,400 nm, a size that is short in each unit the tests show:
// 0.0254 mm, 0.001 in or 1 mil.
class GridSetupTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The earlier shell is put back in TearDown, because the process would otherwise keep a
        // pointer to a member of a destroyed fixture.
        previous = VXSetDocumentShell(&shell);
        // The document is a member of the fixture and must not delete itself.
        doc.SetAutoDelete(false);
        job().SetDisplayUnits(1);
        job().SetGridStep(25'400);
        // Cleared last, so that a modified flag seen later comes from the test and not from the
        // set-up.
        doc.SetModifiedFlag(false);
    }
    void TearDown() override { VXSetDocumentShell(previous); }
    CVXJob& job() { return doc.GetJob(); }

    int Run(std::function<void(QDialog&)> script)
    {
        ModalDriverSeam().Expect(IDD_GRID_SETUP, std::move(script));
        return RunGridSetupDialog(&job());
    }

    UnitsShell shell;
    IVXDocumentShell* previous = nullptr;
    CLumoraDoc doc;
};

TEST_F(GridSetupTest, ShowsTheGridAtTheJobsPrecisionAndOkWithoutTypingKeepsIt)
{
    EXPECT_EQ(Run([](QDialog& d) {
                  EXPECT_EQ(d.windowTitle(), "Grid Setup");
                  EXPECT_EQ(SizeText(d), "0.0254");
                  EXPECT_EQ(UnitsText(d), "mm");
                  Click(d, vx::IDOK);
              }),
              vx::IDOK);
    EXPECT_EQ(job().GetGridStep(), 25'400);
    // 10,000 nm shows as 0.0004 in at four decimals; OK without typing keeps 10,000 nm, not 10,160.
    job().SetDisplayUnits(0);
    // Index 0 belongs to display units 0, inches. 10,000 nm is 0.0003937 in, which four decimals
    // round to 0.0004.
    job().precdigits[0] = 4;
    job().SetGridStep(10'000);
    Run([](QDialog& d) {
        EXPECT_EQ(SizeText(d), "0.0004");
        Click(d, vx::IDOK);
    });
    EXPECT_EQ(job().GetGridStep(), 10'000);
    EXPECT_FALSE(doc.IsModified());
}

// The units shown change for the dialog alone, each time from the kept size; the job's display
// units stay.
TEST_F(GridSetupTest, UnitsRoundTripKeepsTheDisplayUnitsAndTheSize)
{
    std::vector<int> asked;
    // Taken from the front, one for each click on the units button: inches, mils, then back to
    // millimetres.
    std::vector<int> answers{0, 2, 1};
    shell.units = [&](int current, int flags) {
        EXPECT_EQ(flags, 3);
        asked.push_back(current);
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    Run([](QDialog& d) {
        Click(d, IDC_GRID_UNITS);
        EXPECT_EQ(SizeText(d), "0.001");
        EXPECT_EQ(UnitsText(d), "in");
        Click(d, IDC_GRID_UNITS);
        EXPECT_EQ(SizeText(d), "1");
        EXPECT_EQ(UnitsText(d), "mil");
        Click(d, IDC_GRID_UNITS);
        EXPECT_EQ(SizeText(d), "0.0254");
        Click(d, vx::IDOK);
    });
    // Each request carries the units the dialog shows at that moment, starting from the job's own,
    // and not the job's units every time.
    EXPECT_EQ(asked, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(job().GetDisplayUnits(), 1);
    EXPECT_EQ(job().GetGridStep(), 25'400);
}

TEST_F(GridSetupTest, ATypedSizeBecomesTheGridAndMarksTheJobModified)
{
    shell.units = [](int, int) { return 2; };
    Run([](QDialog& d) {
        Type(d, IDC_GRID_SIZE, "0.05");
        Click(d, IDC_GRID_UNITS); // the typed size is taken before the units change
        // 0.05 mm is 50,000 nm, or 1.9685 mil, shown as 1.97. Reading that text back would give
        // 50,038 nm, so the 50,000 expected after OK proves that the size typed is kept and not
        // the rounded one.
        EXPECT_EQ(SizeText(d), "1.97");
        Click(d, vx::IDOK);
    });
    EXPECT_EQ(job().GetGridStep(), 50'000);
    EXPECT_TRUE(doc.IsModified());
    // Cleared so that the cancelled run below can show that it does not set the flag again.
    doc.SetModifiedFlag(false);
    Run([](QDialog& d) {
        Type(d, IDC_GRID_SIZE, "9");
        Click(d, vx::IDCANCEL);
    });
    EXPECT_EQ(job().GetGridStep(), 50'000);
    EXPECT_FALSE(doc.IsModified());
}

// Every bad text gets a message, the dialog stays open on the edit, and the grid is kept.
TEST_F(GridSetupTest, BadTextIsRefusedWithAMessage)
{
    // Three kinds of refusal: text that is not a plain decimal number, which includes an exponent;
    // a value outside the range; and a size that comes to nothing. 0.0000001 mm is a tenth of a
    // nanometre, less than the grid's unit, and so is refused like 0.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "Please enter a number."},
        {"nan", "Please enter a number."},
        {"1e3", "Please enter a number."},
        {"-1", "This field allows only positive values.  Please enter a number between 0 and 2147.473647."},
        {"99999999", "This field allows only positive values.  Please enter a number between 0 and 2147.473647."},
        {"0", "The grid size must be greater than 0."},
        {"0.0000001", "The grid size must be greater than 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Prompter().Clear();
        // Queued before the dialog runs, since the message opens inside the click on OK.
        Prompter().Answer(vx::IDOK);
        EXPECT_EQ(Run([&](QDialog& d) {
                      Type(d, IDC_GRID_SIZE, QString::fromLatin1(c.text));
                      Click(d, vx::IDOK);
                      auto* dialog = dynamic_cast<vx::Dialog*>(&d);
                      // A fatal check leaves just the script, not the test, and it guards the
                      // dereference on the next line.
                      ASSERT_TRUE(dialog);
                      EXPECT_FALSE(dialog->IsEnded());
                      EXPECT_EQ(vx::test::FocusedControl(d), vx::FindControl(&d, IDC_GRID_SIZE));
                      Click(d, vx::IDCANCEL);
                  }),
                  vx::IDCANCEL);
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_EQ(Prompter().Log().front().text.toStdString(), c.message);
        // Checked after each case against the set-up's value, as no case puts the grid back.
        EXPECT_EQ(job().GetGridStep(), 25'400);
    }
}

} // namespace
