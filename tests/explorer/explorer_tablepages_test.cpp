// The tool-table pages in the explorer dialog: one table, several with mixed units, the probe
// page's first table, and the buttons' commands.

#include "explorer/vxexplorerdlg.h"
#include "explorer/vxtablepages.h"

#include "explorerfixture.h"

#include "vxdb/vxrecordingdocument.h"

#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Drives the tool-table pages of the explorer dialog by selecting tables in its tree, and checks
// the page's fields, the job's tables and the posted commands. SetUp gives the tables known units:
// lists 0 and 256 get 0, lists 5 and 257 get 2, so that selecting A1 with A6, or PT1 with PT2,
// mixes units. Edits made in the page's controls reach the job through OK or ApplyCurrentPage.
class TablePages : public ExplorerPageTest<CVXToolTablePropPage> {
protected:
    void SetUp() override
    {
        ExplorerPageTest::SetUp();
        job->GetToolList(5)->SetDisplayUnits(2);
        job->GetToolList(0)->SetDisplayUnits(0);
        // Table 257 has no tools; the name is what gives it a row in the tree, so that PT2 can be
        // found, as Spare does for A6.
        job->GetToolList(257)->SetName(QStringLiteral("Second probes"));
        job->GetToolList(257)->SetDisplayUnits(2);
        job->GetToolList(256)->SetDisplayUnits(0);
    }
};

TEST_F(TablePages, OneTableIsShownAndRenamed)
{
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"A1"});
        CVXToolTablePropPage& page = Page(dialog);
        EXPECT_EQ(page.Caption(), "Aperture Table");
        EXPECT_FALSE(page.GetDlgItemText(page.Ids().shortText).isEmpty());
        EXPECT_EQ(page.UnitsList()->count(), 3);
        EXPECT_EQ(page.UnitsList()->currentRow(), 0);
        page.SetDlgItemText(page.Ids().name, QStringLiteral("Outer"));
        // The rows of the units list match the unit values: units 0 showed as row 0 above, and row
        // 1 is written to the table as 1.
        page.UnitsList()->setCurrentRow(1);
        vx::test::Click(dialog, vx::IDOK);
    });
    EXPECT_EQ(job->GetToolList(0)->GetName(), "Outer");
    EXPECT_EQ(job->GetToolList(0)->GetDisplayUnits(), 1);
    EXPECT_TRUE(document.modified);
}

TEST_F(TablePages, MixedUnitsShowTheEmptyEntryAndMultiModeDisablesAllButDelete)
{
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"A1", "A6"});
        CVXToolTablePropPage& page = Page(dialog);
        // Units 0 and 2 share no row, so a fourth, empty entry is added and made current at index
        // 3.
        EXPECT_EQ(page.UnitsList()->count(), 4);
        EXPECT_EQ(page.UnitsList()->currentRow(), 3);
        EXPECT_FALSE(page.GetDlgItem(page.Ids().name)->isEnabled());
        EXPECT_EQ(page.GetDlgItemText(page.Ids().name), "");
        for (const auto& button : page.Ids().buttons)
            EXPECT_EQ(page.GetDlgItem(button.id)->isEnabled(), button.id == 1104) << button.caption;
        // Applying with the empty entry current leaves the tables their own units, 0 and 2, and
        // the blank name field does not overwrite Spare.
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(job->GetToolList(0)->GetDisplayUnits(), 0);
        EXPECT_EQ(job->GetToolList(5)->GetDisplayUnits(), 2);
        EXPECT_EQ(job->GetToolList(5)->GetName(), "Spare");
        page.UnitsList()->setCurrentRow(1);
        EXPECT_TRUE(dialog.Sheet().ApplyCurrentPage());
        EXPECT_EQ(job->GetToolList(0)->GetDisplayUnits(), 1);
        EXPECT_EQ(job->GetToolList(5)->GetDisplayUnits(), 1);
        // One table again: the buttons come back, the empty entry goes.
        ClickItems(*dialog.Tree(), {"A6"});
        EXPECT_EQ(page.UnitsList()->count(), 3);
        for (const auto& button : page.Ids().buttons)
            EXPECT_TRUE(page.GetDlgItem(button.id)->isEnabled()) << button.caption;
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST_F(TablePages, TheProbePageChangesOnlyTheFirstTable)
{
    Run([&](CVXExplorer& dialog) {
        ClickItems(*dialog.Tree(), {"PT1", "PT2"});
        CVXToolTablePropPage& page = Page(dialog);
        EXPECT_EQ(page.Caption(), "Probe Table");
        // The units differ here as well, 0 and 2, but this page goes by the first table, so no
        // empty fourth entry appears.
        EXPECT_EQ(page.UnitsList()->count(), 3);
        page.UnitsList()->setCurrentRow(1);
        vx::test::Click(dialog, vx::IDOK);
    });
    EXPECT_EQ(job->GetToolList(256)->GetDisplayUnits(), 1);
    EXPECT_EQ(job->GetToolList(257)->GetDisplayUnits(), 2);
}

TEST_F(TablePages, EachButtonPostsItsCommand)
{
    Run([&](CVXExplorer& dialog) {
        for (const char* table : {"A1", "R1", "PT1"}) {
            ClickItems(*dialog.Tree(), {table});
            // Fetched again for each table, since another kind of table can bring another page to
            // the front.
            CVXToolTablePropPage& page = Page(dialog);
            for (const auto& button : page.Ids().buttons) {
                // The commands are caught before they run, so the selected table survives the
                // clicks. Comparing with a list of one also fails when a button posts a second
                // command.
                EXPECT_EQ(CommandsPostedBy(dialog.Tree(), [&] { vx::test::Click(page, button.id); }), std::vector<int>({button.command})) << table << " " << button.caption;
            }
        }
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

} // namespace
