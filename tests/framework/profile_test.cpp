/*
 * Puts known text in place with a TempProfile and asks AppProfile() for values, so a test sees
 * just the file it set up. Writes go through the same AppProfile() object, and after Flush() a
 * second Profile reads the file again to show what reached the disk.
 */
#include "vx/profile.h"
#include "vx/test/testsupport.h"

#include <gtest/gtest.h>

namespace {

using vx::AppProfile;
using vx::test::TempProfile;

TEST(Profile, ReadsSectionsAndBackslashKeysAsGroups)
{
    // The line ends are mixed on purpose. A backslash in a key acts as a deeper section:
    // tb\TbarPath under [Toolbars] is read below as TbarPath in Toolbars\tb, while N\LEFT is asked
    // for as it is written.
    TempProfile file("[Settings]\r\nAutosave=15\r\nName=board one\r\n"
                     "[Toolbars]\ntb\\TbarPath=/tmp/bars\n[Window]\nN\\LEFT=12\n");
    EXPECT_EQ(AppProfile().GetProfileInt("Settings", "Autosave", 0), 15);
    EXPECT_EQ(AppProfile().GetProfileString("Settings", "Name"), "board one");
    EXPECT_EQ(AppProfile().GetProfileString("Toolbars\\tb", "TbarPath"), "/tmp/bars");
    EXPECT_EQ(AppProfile().GetProfileInt("Window", "N\\LEFT", 0), 12);
    // A section given with the registry root is relative to it.
    EXPECT_EQ(AppProfile().GetProfileString(vx::Profile::RegistryKeyPath() + "\\Toolbars\\tb", "TbarPath"),
              "/tmp/bars");
    EXPECT_EQ(AppProfile().GetProfileString("Settings", "Missing", "dflt"), "dflt");
}

TEST(Profile, OnlyWholeDecimalNumbersAreIntegers)
{
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"42", 42}, {"-7", -7}, {" 8 ", 8}, {"+3", 3}, {"12abc", 99}, {"abc", 99},
        {"", 99},   {"1.5", 99}, {"0x10", 99}, {"99999999999", 99},
    };
    for (const Case& c : cases) {
        // The default 99 marks a rejected text; 99999999999 lands there because it does not fit an
        // int.
        TempProfile file(QByteArray("[S]\nk=") + c.text + "\n");
        EXPECT_EQ(AppProfile().GetProfileInt("S", "k", 99), c.expected) << c.text;
    }
    TempProfile empty;
    EXPECT_EQ(AppProfile().GetProfileInt("S", "absent", -1), -1);
}

TEST(Profile, WritesRoundTripAndANullStringRemovesTheKey)
{
    TempProfile file;
    vx::Profile& p = AppProfile();
    p.WriteProfileInt("Settings", "Count", -12);
    p.WriteProfileString("Toolbars\\tb", "TbarPath", "C:\\bars, and more");
    // The length is given because the second byte is zero and would end a C string after one byte.
    p.WriteProfileBinary("Settings", "Rect", QByteArray("\x01\x00\x02", 3));
    p.WriteProfileString("Settings", "Gone", "x");
    p.WriteProfileString("Settings", "Gone", QString());
    p.Flush();

    // A separate object, so the values come from the file and not from what p holds in memory.
    vx::Profile reread;
    reread.UseFile(file.Path());
    EXPECT_EQ(reread.GetProfileInt("Settings", "Count", 0), -12);
    EXPECT_EQ(reread.GetProfileString("Toolbars\\tb", "TbarPath"), "C:\\bars, and more");
    EXPECT_EQ(reread.GetProfileBinary("Settings", "Rect"), QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(reread.GetProfileString("Settings", "Gone", "none"), "none");
    EXPECT_FALSE(reread.GetProfileBinary("Settings", "Gone").has_value());
    EXPECT_TRUE(file.Text().contains("[Toolbars]")) << file.Text().toStdString();
    EXPECT_FALSE(file.Text().contains("Gone"));
}

} // namespace
