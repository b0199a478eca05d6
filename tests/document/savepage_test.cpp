/*
 * Runs the Save page inside a real options sheet and checks the profile texts, the minutes handed
 * to the callback and the autosave copy on disk. A script acts on the page while the sheet is
 * modal, and what it did is judged after the sheet has closed. The last test reads the settings
 * straight from prepared profile texts, without a page.
 */
#include "fixture.h"

#include "document/savepropage.h"

#include "foundation/vxdlg.h"
#include "vx/profile.h"

#include <QFile>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;

using SavePageTest = DocFixture;

// The default makes a missing key look different from any text the page stores.
QString Setting(const char* key) { return vx::AppProfile().GetProfileString("Settings", key, "<none>"); }

// Runs the options sheet with the Save page; script acts on the page.
int RunPage(CVXSavePropPage& page, std::function<void(CVXSavePropPage&, vx::PropertySheet&)> script)
{
    CVXPropSheet sheet("Options");
    sheet.AddPage(&page);
    // Queued before DoModal, which returns only when the script has closed the sheet. The captured
    // references therefore stay valid while it runs.
    ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& s) { script(page, s); });
    return sheet.DoModal();
}

TEST_F(SavePageTest, MinutesOutsideOneToHundredTwentyAreRefused)
{
    vx::AppProfile().WriteProfileString("Settings", "AUTOSAVE", "TRUE");
    vx::AppProfile().WriteProfileString("Settings", "AUTOSAVEMINS", "25");
    QList<int> posted;
    CVXSavePropPage page([&](int m) { posted << m; });
    Prompter().Answer(vx::IDOK);
    Prompter().Answer(vx::IDOK);
    const int result = RunPage(page, [&](CVXSavePropPage& p, vx::PropertySheet& s) {
        EXPECT_EQ(p.IsDlgButtonChecked(CVXSavePropPage::IDC_AUTOSAVE), 1);
        EXPECT_EQ(p.GetDlgItemText(CVXSavePropPage::IDC_MINUTES), "25");
        EXPECT_EQ(p.IsDlgButtonChecked(CVXSavePropPage::IDC_BACKUP), 0);
        // These lie just outside the range at both ends. Each OK is refused with a message, which
        // uses one queued answer, and leaves the sheet open for the next try; 120, the upper limit
        // itself, is then accepted.
        for (const char* bad : {"0", "121"}) {
            vx::test::Type(p, CVXSavePropPage::IDC_MINUTES, bad);
            s.PressButton(vx::PSBTN_OK);
        }
        vx::test::Type(p, CVXSavePropPage::IDC_MINUTES, "120");
        vx::test::Click(p, CVXSavePropPage::IDC_BACKUP);
        s.PressButton(vx::PSBTN_OK);
    });
    EXPECT_EQ(result, vx::IDOK);
    ASSERT_EQ(Prompter().Log().size(), 2);
    EXPECT_EQ(Prompter().Log()[0].text, "The minutes must be between 1 and 120");
    // The refused values must not reach the callback.
    EXPECT_EQ(posted, QList<int>{120});
    EXPECT_EQ(Setting("AUTOSAVE"), "TRUE");
    EXPECT_EQ(Setting("AUTOSAVEMINS"), "120");
    EXPECT_EQ(Setting("BACKUP"), "TRUE");
}

TEST_F(SavePageTest, EmptyMinutesSwitchAutoRecoverOffAndDropTheActiveDocumentsCopy)
{
    vx::AppProfile().WriteProfileString("Settings", "AUTOSAVE", "TRUE");
    vx::AppProfile().WriteProfileString("Settings", "AUTOSAVEMINS", "30");
    manager.OnFileNew();
    Doc()->Autosave();
    const QString copy = Doc()->GetAutosaveName();
    ASSERT_TRUE(QFile::exists(copy));
    services.activeDocument = Doc();
    QList<int> posted;
    CVXSavePropPage page([&](int m) { posted << m; });
    RunPage(page, [&](CVXSavePropPage& p, vx::PropertySheet& s) {
        vx::test::Type(p, CVXSavePropPage::IDC_MINUTES, "");
        // Box and field follow each other: an empty field clears the box, checking it fills in 10
        // and not the stored 30, and clearing it empties the field again.
        EXPECT_EQ(p.IsDlgButtonChecked(CVXSavePropPage::IDC_AUTOSAVE), 0);
        vx::test::Click(p, CVXSavePropPage::IDC_AUTOSAVE);
        EXPECT_EQ(p.GetDlgItemText(CVXSavePropPage::IDC_MINUTES), "10");
        vx::test::Click(p, CVXSavePropPage::IDC_AUTOSAVE);
        EXPECT_EQ(p.GetDlgItemText(CVXSavePropPage::IDC_MINUTES), "");
        s.PressButton(vx::PSBTN_OK);
    });
    // Zero minutes tells the callback that autosaving is off.
    EXPECT_EQ(posted, QList<int>{0});
    EXPECT_EQ(Setting("AUTOSAVE"), "FALSE");
    EXPECT_EQ(Setting("AUTOSAVEMINS"), "10"); // kept for a later switch-on
    EXPECT_FALSE(QFile::exists(copy));
    services.activeDocument = nullptr;
}

TEST(AutosaveSettings, ReadTheProfileTexts)
{
    struct Case {
        QByteArray ini;
        bool autosave;
        bool backup;
        int minutes;
    };
    // A missing AUTOSAVE key means on, but the text is compared exactly, so lower-case "true"
    // means off. Minutes of 121 or "ten" fall back to 10.
    const Case cases[] = {
        {"", true, false, 10}, // AutoRecover is on until the user switches it off
        {"[Settings]\nAUTOSAVE=TRUE\nBACKUP=TRUE\nAUTOSAVEMINS=5\n", true, true, 5},
        {"[Settings]\nAUTOSAVE=FALSE\n", false, false, 10},
        {"[Settings]\nAUTOSAVE=true\nAUTOSAVEMINS=121\n", false, false, 10},
        {"[Settings]\nAUTOSAVEMINS=ten\n", true, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.constData());
        // Lives for one pass, so a case sees none of the keys of the one before.
        vx::test::TempProfile profile(c.ini);
        const CVXAutosaveSettings s = CVXAutosaveSettings::Load();
        EXPECT_EQ(s.autosave, c.autosave);
        EXPECT_EQ(s.backup, c.backup);
        EXPECT_EQ(s.minutes, c.minutes);
    }
}

} // namespace
