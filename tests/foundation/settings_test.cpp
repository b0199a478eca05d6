/*
 * These tests check how settings travel between a temporary profile, the loaded values and the
 * functions that read and save them. Each test that touches settings creates a TempProfile first,
 * then loads or saves through it, because the settings functions work on the application's one
 * profile. Directory tests also need real folders on disk, since a path is accepted or dropped by
 * what exists there.
 */
#include "foundation/vxprofilekeys.h"
#include "foundation/vxsettings.h"

#include "vx/profile.h"
#include "vx/test/testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One profile text with the three option values expected after loading it; the name becomes part
// of the test's name.
struct EditCase {
    const char* name;
    QByteArray profile;
    bool rtDblClickZoom, autoMaximize, leftClickSelect;
};

class EditOptionsTest : public testing::TestWithParam<EditCase> {};

TEST_P(EditOptionsTest, OptionsAreOnExactlyWhenStoredAsOne)
{
    const EditCase& c = GetParam();
    vx::test::TempProfile profile(c.profile);
    bool built = false;
    // The callback both sets the flag and returns true, so the test sees that it was called as
    // well as that its result was passed on.
    EXPECT_TRUE(LoadStartupSettings([&] { return built = true; }));
    EXPECT_TRUE(built);
    EXPECT_EQ(RtDblClickZoom(), c.rtDblClickZoom);
    EXPECT_EQ(AutoMaximize(), c.autoMaximize);
    EXPECT_EQ(LeftClickSelect(), c.leftClickSelect);
}

// A missing key and a value other than 1 differ for LEFTCLICKSELECT: missing gives on, while 2
// gives off. The other two are off in both cases.
INSTANTIATE_TEST_SUITE_P(
    Profiles, EditOptionsTest,
    testing::Values(EditCase{"Missing", "", false, false, true},
                    EditCase{"AllOne", "[Settings]\nRTDBLCLICKZOOM=1\nAUTOMAXIMIZE=1\nLEFTCLICKSELECT=1\n", true, true, true},
                    EditCase{"TwoIsNotOne", "[Settings]\nRTDBLCLICKZOOM=2\nAUTOMAXIMIZE=0\nLEFTCLICKSELECT=2\n", false,
                             false, false}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(EditOptionsSaveTest, SavingWritesTheProfileAndTheSetting)
{
    vx::test::TempProfile profile;
    SaveRtDblClickZoom(true);
    SaveAutoMaximize(false);
    SaveLeftClickSelect(false);
    // The saved values are visible at once; loading again then shows that they also reached the
    // profile. LeftClickSelect is the telling one for false, as it is on without a stored key.
    EXPECT_TRUE(RtDblClickZoom());
    EXPECT_FALSE(LeftClickSelect());
    EXPECT_TRUE(LoadStartupSettings({}));
    EXPECT_TRUE(RtDblClickZoom());
    EXPECT_FALSE(AutoMaximize());
    EXPECT_FALSE(LeftClickSelect());
}

TEST(EditOptionsSaveTest, TheCommandTablesResultIsTheResult)
{
    vx::test::TempProfile profile;
    EXPECT_FALSE(LoadStartupSettings([] { return false; }));
}

// Provides a temporary folder with jobs/a.vwk in it; the folder is removed with the fixture.
class DirectoriesTest : public testing::Test {
protected:
    DirectoriesTest()
    {
        QDir(dir.path()).mkpath("jobs");
        QFile file(dir.filePath("jobs/a.vwk"));
        file.open(QIODevice::WriteOnly);
    }
    QString Jobs() const { return dir.filePath("jobs"); }
    QTemporaryDir dir;
};

TEST_F(DirectoriesTest, AStoredDirectoryThatIsGoneGivesTheDocumentsFolder)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // One kind has an existing folder, one a folder that is gone and one no entry, so the last two
    // must both fall back to the documents folder.
    vx::test::TempProfile profile("[Settings]\nJOB-PATH=" + Jobs().toUtf8() + "\nEXPORT-PATH=/no/such/folder\n");
    LoadStartupSettings({});
    EXPECT_EQ(GetPathKindCount(), 7);
    EXPECT_EQ(GetDefaultDirectory(PATH_JOB), Jobs());
    EXPECT_EQ(GetDefaultDirectory(PATH_EXPORT), documents);
    EXPECT_EQ(GetDefaultDirectory(PATH_SCRIPT), documents);
    QString filter, directory;
    LoadDefaultDirectory(PATH_SCRIPT, &filter, &directory);
    EXPECT_EQ(filter, "Lumora-Basic Script Files");
    // The old text stays in the profile until another is saved.
    EXPECT_TRUE(profile.Text().contains("/no/such/folder"));
}

TEST_F(DirectoriesTest, SetAndSaveTakeTheFolderOrTheFilesFolderAndIgnoreTheRest)
{
    vx::test::TempProfile profile;
    LoadStartupSettings({});
    const QString before = dir.path();
    for (const auto& [path, expected] : {std::pair{Jobs(), Jobs()}, std::pair{Jobs() + "/a.vwk", Jobs()},
                                        std::pair{Jobs() + "/missing.vwk", Jobs()},
                                        std::pair{QString("/no/such/folder/x"), before}}) {
        SCOPED_TRACE(path.toStdString());
        // Each pass starts from a known folder, so an ignored path shows as that folder unchanged.
        // A missing file in an existing folder still counts: jobs/missing.vwk gives jobs.
        SetDefaultDirectory(PATH_EXPORT, before);
        SetDefaultDirectory(PATH_EXPORT, path);
        EXPECT_EQ(GetDefaultDirectory(PATH_EXPORT), expected);
    }
    SaveDefaultDirectory(PATH_JOB, Jobs() + "/a.vwk");
    SaveDefaultDirectory(PATH_SCRIPT, "/no/such/folder/x");
    // Flushed before the text is read, so an absent SCRIPT-PATH means the path was refused and not
    // merely waiting to be written.
    vx::AppProfile().Flush();
    EXPECT_EQ(GetDefaultDirectory(PATH_JOB), Jobs());
    EXPECT_EQ(vx::AppProfile().GetProfileString("Settings", "JOB-PATH"), Jobs());
    EXPECT_FALSE(profile.Text().contains("SCRIPT-PATH"));
}

TEST(ComposedKeysTest, RectanglesAndIndexedIntegersRoundTripAndMissingOnesHaveDefaults)
{
    vx::test::TempProfile profile;
    // A rectangle never saved loads as one of zero width and height, and an absent indexed integer
    // as -1.
    EXPECT_EQ(LoadWindowRect("Query"), QRect(QPoint(0, 0), QPoint(-1, -1)));
    SaveWindowRect("Query", QRect(10, 20, 300, 200));
    EXPECT_EQ(LoadWindowRect("Query"), QRect(10, 20, 300, 200));
    EXPECT_EQ(LoadProfileIndexedInt("Tools", 3), -1);
    SaveProfileIndexedInt("Tools", 3, 77);
    EXPECT_EQ(LoadProfileIndexedInt("Tools", 3), 77);
    vx::AppProfile().Flush();
    // The stored edge is left plus width, 10 + 300 = 310, one more than QRect::right() returns.
    EXPECT_TRUE(profile.Text().contains("RIGHT=310"));
}

TEST(ParentDirectoryTest, ThePartBeforeTheLastSeparator)
{
    // For "/a" the only separator is the first character, so the part before it is empty, just as
    // for a bare file name.
    const std::pair<const char*, const char*> cases[] = {{"/a/b/c.txt", "/a/b"}, {"c.txt", ""}, {"/a", ""}};
    for (const auto& [path, parent] : cases)
        EXPECT_EQ(ParentDirectory(path), parent) << path;
}

} // namespace
