/*
 * Runs the settings pages inside a real property sheet and checks what they show and what reaches
 * the profile. The fixture supplies a temporary folder tree, a temporary profile and a scripted
 * user interface. A test queues its answers and registers a driver first, because the driver runs
 * inside DoModal and ends the sheet by pressing a button. The results are then read back through
 * the profile and the settings functions.
 */
#include "foundation/vxsettings.h"
#include "foundation/vxsettingspages.h"

#include "vx/profile.h"
#include "vx/test/testsupport.h"
#include "vx/ui.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class SettingsPagesTest : public testing::Test {
protected:
    // SetUi hands back the interface it replaces, and the destructor puts that one back while ui
    // still exists. The members are declared in the order this needs: ui is built before
    // previousUi.
    SettingsPagesTest() : previousUi(vx::SetUi(&ui))
    {
        QDir(dir.path()).mkpath("jobs");
        QDir(dir.path()).mkpath("scripts");
        // Runs in the constructor body, when the temporary profile and both folders already exist.
        LoadStartupSettings({});
    }
    ~SettingsPagesTest() override { vx::SetUi(previousUi); }
    QString Sub(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    vx::test::TempProfile profile{"[Settings]\nEXPORT-PATH=/no/such/folder\n"};
    vx::test::ScriptedUi ui;
    vx::Ui* previousUi;
};

TEST_F(SettingsPagesTest, FileLocationsOkWritesOnlyTheModifiedRowsAndCancelNothing)
{
    // Cancel has to come first: the OK pass stores JOB-PATH, and the check that Cancel wrote
    // nothing would fail after it.
    for (int button : {vx::PSBTN_CANCEL, vx::PSBTN_OK}) {
        SCOPED_TRACE(button);
        CVXFilePathsPropPage page;
        CVXPropSheet sheet("Customize");
        sheet.AddPage(&page);
        ui.AnswerFolder(Sub("jobs"));
        vx::test::ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& s) {
            QTreeWidget* list = page.List();
            ASSERT_EQ(list->topLevelItemCount(), 7);
            EXPECT_EQ(list->topLevelItem(2)->text(0), "Lumora-Basic Script Files");
            EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
            // The profile's EXPORT-PATH names a folder that does not exist, and this row shows the
            // Documents folder instead.
            EXPECT_EQ(page.RowPath(1), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
            vx::test::Click(page, CVXFilePathsPropPage::IDC_MODIFY);
            EXPECT_EQ(page.RowPath(0), Sub("jobs"));
            EXPECT_TRUE(page.RowModified(0));
            EXPECT_FALSE(page.RowModified(1));
            s.PressButton(button);
        });
        sheet.DoModal();
        EXPECT_EQ(ui.Log().back().detail, "Directory for Job Files");
        // Flushed before the profile's text is searched, so that a pending write cannot be missed.
        vx::AppProfile().Flush();
        if (button == vx::PSBTN_CANCEL)
            EXPECT_FALSE(profile.Text().contains("JOB-PATH"));
    }
    EXPECT_EQ(vx::AppProfile().GetProfileString("Settings", "JOB-PATH"), Sub("jobs"));
    EXPECT_EQ(GetDefaultDirectory(PATH_JOB), Sub("jobs"));
    // The untouched row keeps the stale text of the profile.
    EXPECT_EQ(vx::AppProfile().GetProfileString("Settings", "EXPORT-PATH"), "/no/such/folder");
    EXPECT_FALSE(profile.Text().contains("SCRIPT-PATH"));
}

TEST_F(SettingsPagesTest, AChosenPathThatIsNoFolderBecomesEmpty)
{
    CVXFilePathsPropPage page;
    CVXPropSheet sheet("Customize");
    sheet.AddPage(&page);
    // The fixture creates only "jobs" and "scripts", so this answer names a folder that does not
    // exist.
    ui.AnswerFolder(Sub("gone"));
    vx::test::ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& s) {
        page.List()->setCurrentItem(page.List()->topLevelItem(2));
        page.ModifySelected();
        EXPECT_EQ(page.RowPath(2), "");
        EXPECT_TRUE(page.RowModified(2));
        s.PressButton(vx::PSBTN_OK);
    });
    sheet.DoModal();
    // An empty path names no folder, so nothing is stored for it.
    vx::AppProfile().Flush();
    EXPECT_FALSE(profile.Text().contains("SCRIPT-PATH"));
}

TEST_F(SettingsPagesTest, EditPageShowsAndSavesTheThreeOptions)
{
    // The starting values are off, on, on. The page flips the first and the third, so the
    // untouched middle option shows that OK keeps what was not edited.
    SaveRtDblClickZoom(false);
    SaveAutoMaximize(true);
    SaveLeftClickSelect(true);
    CVXPropPageEdit page;
    CVXPropSheet sheet("Customize");
    sheet.AddPage(&page);
    vx::test::ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& s) {
        EXPECT_FALSE(page.IsDlgButtonChecked(CVXPropPageEdit::IDC_RTDBLCLICKZOOM));
        EXPECT_TRUE(page.IsDlgButtonChecked(CVXPropPageEdit::IDC_AUTOMAXIMIZE));
        page.CheckDlgButton(CVXPropPageEdit::IDC_RTDBLCLICKZOOM, 1);
        page.CheckDlgButton(CVXPropPageEdit::IDC_LEFTCLICKSELECT, 0);
        s.PressButton(vx::PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), vx::IDOK);
    EXPECT_TRUE(RtDblClickZoom());
    EXPECT_TRUE(AutoMaximize());
    EXPECT_FALSE(LeftClickSelect());
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(vx::AppProfile().GetProfileInt("Settings", "LEFTCLICKSELECT", -1), 0);
    EXPECT_EQ(vx::AppProfile().GetProfileInt("Settings", "RTDBLCLICKZOOM", -1), 1);
}

} // namespace
