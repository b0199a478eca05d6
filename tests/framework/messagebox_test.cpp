/*
 * Checks message boxes, the help service and the string table parser without showing a dialog to
 * anyone. Prompter() takes the place of the user: a test gives it an answer first, runs the code,
 * then reads the logged prompt. ScriptedUiSeam() does the same for popup menus. Help topics come
 * from fixture resources that are in force while their scope object lives.
 */
#include "vx/controlid.h"
#include "vx/help.h"
#include "vx/messagebox.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"

#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

using vx::test::Prompter;

TEST(MessageBox, FlagsGiveTheKindLevelAndDefaultButton)
{
    struct Case {
        unsigned flags;
        VXPrompt::Kind kind;
        int level;
        int defaultButton;
    };
    const Case cases[] = {
        {vx::MB_OK, VXPrompt::Message, 2, 1}, // no icon: the exclamation
        {vx::MB_OKCANCEL | vx::MB_ICONQUESTION, VXPrompt::OkCancel, 1, 1},
        {vx::MB_YESNO | vx::MB_ICONSTOP | vx::MB_DEFBUTTON2, VXPrompt::YesNo, 3, 2},
        {vx::MB_YESNOCANCEL | vx::MB_ICONINFORMATION | vx::MB_DEFBUTTON3, VXPrompt::YesNoCancel, 0, 3},
        {vx::MB_YESNOCANCEL | vx::MB_ICONEXCLAMATION, VXPrompt::YesNoCancel, 2, 1},
    };
    // The level follows the icon: 0 for information, 1 for a question, 2 for an exclamation or no
    // icon, 3 for stop. The second case is OK and Cancel with a question icon, so it gives level 1
    // and, with no default flag, button 1.
    for (const Case& c : cases) {
        Prompter().Clear();
        // IDNO is scripted even for a box with only OK, since the test wants to see the answer
        // passed back unchanged, whatever the buttons.
        Prompter().Answer(vx::IDNO);
        EXPECT_EQ(vx::MessageBox("Text", c.flags, 0x1234), vx::IDNO);
        ASSERT_EQ(Prompter().Log().size(), 1);
        const VXPrompt& p = Prompter().Log()[0];
        EXPECT_EQ(p.kind, c.kind) << c.flags;
        EXPECT_EQ(p.level, c.level) << c.flags;
        EXPECT_EQ(p.defaultButton, c.defaultButton) << c.flags;
        EXPECT_EQ(p.text, "Text");
        EXPECT_EQ(p.helpId, 0x1234);
        EXPECT_TRUE(p.caption.isEmpty()) << "the application's title";
    }
    Prompter().Clear();
    Prompter().Answer(vx::IDOK);
    // The double space and the brackets must arrive as written, so a caption is not trimmed or
    // reformatted.
    vx::MessageBox("Text", vx::MB_OK, 0, "Move  [Name]");
    EXPECT_EQ(Prompter().Log()[0].caption, "Move  [Name]");
}

TEST(Help, TheQtServiceSaysNoHelpForAMissingTopicAndShowsAnExistingOne)
{
    vx::test::FixtureResources res;
    res.SetTopic(0x20082, "Layer settings help");
    vx::test::ScopedResources scope(res);
    vx::QtHelpService help;
    // One answer is enough: the missing topic raises a prompt, while the existing one opens the
    // help window.
    Prompter().Answer(vx::IDOK);
    help.ShowTopic(0x20099);
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log()[0].text, "No help is available for this item.");
    help.ShowTopic(0x20082);
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_EQ(help.Window()->toPlainText(), "Layer settings help");
    EXPECT_EQ(vx::QtHelpService::TopicText(0x20099), "No help is available for this item.");
}

TEST(Help, ContextMenuHelpOffersWhatsThisThroughThePopupSeam)
{
    vx::QtHelpService help;
    QWidget control;
    vx::SetControlId(&control, 1001);
    vx::test::ScriptedUiSeam().AnswerPopup(0);
    // The pair of zeros ends the list, as in the lookup test below.
    help.ShowControlHelp(&control, {{1001, 0x5001}, {0, 0}}, true);
    ASSERT_EQ(vx::test::ScriptedUiSeam().Popups().size(), 1);
    EXPECT_EQ(vx::test::ScriptedUiSeam().Popups()[0], QStringList{"What's This?"});
}

TEST(Help, AControlsIdIsTheFirstPairWithItsIdAndANonZeroHelpId)
{
    const QList<vx::HelpPair> pairs = {{1001, 0}, {1, 0x81500001}, {1001, 0x5555}, {0, 0}, {7, 9}};
    // The first pair for 1001 has help id 0 and is passed over, so the third pair supplies 0x5555.
    // Id 7 stands behind the zero pair, is never reached and gives 0.
    EXPECT_EQ(vx::HelpService::ControlHelpId(1001, pairs), 0x5555u);
    EXPECT_EQ(vx::HelpService::ControlHelpId(1, pairs), 0x81500001u);
    EXPECT_EQ(vx::HelpService::ControlHelpId(7, pairs), 0u) << "nothing after the zero pair";
}

TEST(StringTable, ParsesIdsEscapesAndCommentsAndReportsBadLines)
{
    // The doubled backslashes put a backslash and a letter into the table, which the parser turns
    // into a tab or line break, while the single \t is the real separator. Line ends of both kinds
    // are mixed on purpose, and 0x66 is read as 102.
    const QByteArray text = "# comment\r\n101\tOpen\\tfile\\nnow\r\n0x66\tBack\\\\slash\n\nbad line\n101\tagain\n";
    const vx::StringTableParse parse = vx::ParseStringTable(text);
    EXPECT_EQ(parse.strings.value(101), "Open\tfile\nnow");
    EXPECT_EQ(parse.strings.value(102), "Back\\slash");
    EXPECT_EQ(parse.strings.size(), 2);
    // The two errors are the line without a tab and the second 101, whose text does not replace
    // the first. Comments and blank lines are not errors.
    EXPECT_EQ(parse.errors.size(), 2);
}

} // namespace
