// The coordinates and selection bar: the job's location in three coordinate systems, rounded to
// the job's precision and printed in fixed columns, and its marked counts.

#include "view/vxcoordinatesbar.h"

#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class CoordinatesTest : public testing::Test {
protected:
    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources scope{resources};
    CVXJob job;
};

struct CoordinateCase {
    const char* name;
    int units;
    CVXPoint location, origin, ref;
    const char* absolute;
    const char* user;
    const char* relative;
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST_F(CoordinatesTest, TextsAreRoundedToThePrecisionAndPadded)
{
    const CoordinateCase cases[] = {
        {"OneInch", 0, {25'400'000, 0}, {0, 0}, {0, 0}, "( 1.00000,  0.00000)", "( 1.00000,  0.00000)",
         "( 1.00000,  0.00000)\nDistance:  1.00000"},
        // Along a diagonal the distance is dx times the square root of 2.
        {"Diagonal", 1, {1'500'000, 1'500'000}, {500'000, 0}, {0, 0}, "( 1.50000,  1.50000)",
         "( 1.00000,  1.50000)", "( 1.50000,  1.50000)\nDistance:  2.12132"},
        // Each value is rounded to the job's four decimals of millimetres before it is printed.
        {"RoundedFirst", 1, {1'234'567, -1'234'567}, {0, 0}, {1'000'000, 0}, "( 1.23460, -1.23460)",
         "( 1.23460, -1.23460)", "( 0.23460, -1.23460)\nDistance:  1.25669"},
        // Differences across the whole range do not wrap.
        {"OppositeEnds", 1, {kMax, kMax}, {kMin, 0}, {kMin, kMin}, "(2147.48360, 2147.48360)",
         "(4294.96730, 2147.48360)", "(4294.96730, 4294.96730)\nDistance: 6074.00101"},
        {"MilAxis", 2, {0, -254'000}, {0, 0}, {0, 0}, "( 0.00000, -10.00000)", "( 0.00000, -10.00000)",
         "( 0.00000, -10.00000)\nDistance: 10.00000"},
    };
    for (const CoordinateCase& c : cases) {
        SCOPED_TRACE(c.name);
        job.SetDisplayUnits(c.units);
        job.SetCurrentLocation(c.location);
        job.SetUserOrigin(c.origin);
        job.SetRelativeRef(c.ref);
        const VXCoordinateTexts t = VXFormatCoordinateTexts(job);
        EXPECT_EQ(t.absolute.toStdString(), c.absolute);
        EXPECT_EQ(t.user.toStdString(), c.user);
        EXPECT_EQ(t.relative.toStdString(), c.relative);
    }
}

TEST(CoordinatesDistance, AxesAndDiagonalsAreExact)
{
    EXPECT_EQ(VXRelativeDistance(0, -2.5), 2.5);
    EXPECT_EQ(VXRelativeDistance(-3, 0), 3);
    EXPECT_EQ(VXRelativeDistance(1.5, 1.5), 1.5 * SQRT2);
    EXPECT_EQ(VXRelativeDistance(-1.5, 1.5), 1.5 * SQRT2);
    EXPECT_EQ(VXRelativeDistance(3, 4), 5);
}

TEST_F(CoordinatesTest, SelectionHasOneLineInPanelizeModeAndTwoOtherwise)
{
    job.AdjustMarkedCount(0, 12);
    job.AdjustMarkedCount(1, 3);
    job.AdjustMarkedCount(2, 2);
    EXPECT_EQ(VXFormatCoordinateTexts(job).selection, "Pads and Drills: 12\nRouts and Traces: 3");
    job.SetEditMode(3);
    EXPECT_EQ(VXFormatCoordinateTexts(job).selection, "Layers: 2");
}

// Clearing (the document closes) empties the four texts and keeps the labels.
TEST_F(CoordinatesTest, BarShowsTheTextsAndClearingKeepsTheLabels)
{
    CVXCoordinatesBar bar(QStringLiteral("Coordinates and Selection Summary"), nullptr);
    EXPECT_EQ(bar.GetDlgCtrlID(), ID_COORDINATES_BAR);
    job.SetDisplayUnits(0);
    job.SetCurrentLocation({25'400'000, 0});
    bar.UpdateCoordinateText(&job);
    EXPECT_EQ(bar.ControlText(IDC_ABSOLUTE_LABEL), "Absolute in");
    EXPECT_EQ(bar.ControlText(IDC_USER_LABEL), "User in");
    EXPECT_EQ(bar.ControlText(IDC_RELATIVE_LABEL), "Relative in");
    EXPECT_EQ(bar.ControlText(IDC_ABSOLUTE_TEXT), "( 1.00000,  0.00000)");
    EXPECT_EQ(bar.ControlText(IDC_RELATIVE_TEXT), "( 1.00000,  0.00000)\nDistance:  1.00000");
    EXPECT_EQ(bar.ControlText(IDC_SELECTION_TEXT), "Pads and Drills: 0\nRouts and Traces: 0");
    bar.UpdateCoordinateText(nullptr); // no job: the texts stay
    EXPECT_EQ(bar.ControlText(IDC_USER_TEXT), "( 1.00000,  0.00000)");

    bar.ClearCoordinateText();
    for (int id : {IDC_ABSOLUTE_TEXT, IDC_USER_TEXT, IDC_RELATIVE_TEXT, IDC_SELECTION_TEXT})
        EXPECT_EQ(bar.ControlText(id), "") << id;
    EXPECT_EQ(bar.ControlText(IDC_ABSOLUTE_LABEL), "Absolute in");
    EXPECT_EQ(bar.ControlText(IDC_SELECTED_DATA_LABEL), "Selected Data");
}

// A right click asks for the control's help with the program's pairs; a label stands for the
// control after it.
TEST_F(CoordinatesTest, RightClickAsksForTheControlsHelp)
{
    CVXCoordinatesBar bar(QStringLiteral("Coordinates"), nullptr);
    CVXCoordinatesDlg* dlg = bar.Dialog();
    EXPECT_TRUE(dlg->OnContextMenu(dlg->GetDlgItem(IDC_ABSOLUTE_TEXT), {}));
    const auto& asked = vx::test::HelpSeam().ControlRequests();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().controlId, IDC_ABSOLUTE_TEXT);
    EXPECT_TRUE(asked.front().asPopup);
    EXPECT_EQ(asked.front().pairs.back(), (vx::HelpPair{0, 0}));
}

} // namespace
