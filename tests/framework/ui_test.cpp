/*
 * Checks the scripted seam that answers platform dialogs in tests, and two helpers that build Qt
 * file filters. A test queues answers on the seam, then calls the ordinary UI interface, which
 * hands them back and records file requests and popup texts. Answers have to be queued before the
 * call that uses them: a file dialog or page setup without one reports a nonfatal failure and
 * counts as not accepted.
 */
#include "vx/popupmenu.h"
#include "vx/ui.h"
#include "vx/test/testsupport.h"

#include <QPrinter>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using vx::test::ScriptedUiSeam;

TEST(ScriptedUi, AnswersInOrderAndRecordsTheRequests)
{
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::Save;
    request.title = "Save As";
    request.filters = {"Workfiles (*.vwk)", "All Files (*)"};
    ScriptedUiSeam().AnswerFileDialog({true, {"/tmp/a.vwk"}, 0});
    ScriptedUiSeam().AnswerFolder("/tmp/jobs");
    ScriptedUiSeam().AnswerPrint({2, 3, 1, 9, false, false, true});
    ScriptedUiSeam().AnswerPopup(32850);

    const vx::FileDialogResult file = vx::GetUi().FileDialog(request);
    EXPECT_TRUE(file.accepted);
    EXPECT_EQ(file.paths, QStringList{"/tmp/a.vwk"});
    EXPECT_EQ(ScriptedUiSeam().FileRequests()[0].title, "Save As");
    EXPECT_EQ(vx::GetUi().ChooseFolder("Folder", "/"), "/tmp/jobs");

    QPrinter printer;
    vx::PrintRange range;
    range.maxPage = 9;
    ASSERT_TRUE(vx::GetUi().PrintDialog(printer, range));
    EXPECT_TRUE(range.pageNumbers);
    EXPECT_EQ(range.fromPage, 2);
    EXPECT_EQ(range.toPage, 3);

    vx::PopupMenu menu;
    menu.AppendItem(32850, "&Normal");
    menu.AppendSeparator();
    menu.AppendItem(32852, "&Measure");
    EXPECT_EQ(vx::GetUi().TrackPopup(menu, {}), 32850);
    EXPECT_EQ(ScriptedUiSeam().Popups()[0], (QStringList{"&Normal", "", "&Measure"}));
    // The separator takes up a position, so Measure sits at index 2, and asking the separator for
    // its id gives 0.
    EXPECT_EQ(menu.ItemId(2), 32852u);
    EXPECT_EQ(menu.ItemId(1), 0u);
}

TEST(ScriptedUi, AnUnscriptedPlatformDialogFailsTheTestAndCancels)
{
    QPrinter printer;
    // Starts as true, so the false expected below can only come from the call.
    bool accepted = true;
    EXPECT_NONFATAL_FAILURE(accepted = vx::GetUi().PageSetup(printer), "unscripted PageSetup");
    EXPECT_FALSE(accepted);
    vx::FileDialogResult result;
    EXPECT_NONFATAL_FAILURE(result = vx::GetUi().FileDialog({}), "unscripted FileDialog");
    EXPECT_FALSE(result.accepted);
}

TEST(FileFilters, PatternsAreOfferedInBothCases)
{
    // Each pattern keeps its own spelling first and gains the lower and upper case forms that
    // differ from it: *.gbr gains one, the mixed *.Art gains two.
    EXPECT_EQ(vx::CaseInsensitiveFilter("Gerber (*.gbr *.Art)"), "Gerber (*.gbr *.GBR *.Art *.art *.ART)");
    EXPECT_EQ(vx::CaseInsensitiveFilter("No patterns"), "No patterns");
}

TEST(FileFilters, ResourceFiltersBecomeOneFilterPerPair)
{
    struct Case {
        const char* resource;
        QStringList filters;
    };
    // A *.* pattern becomes a plain *, which also matches names without a dot. Semicolons become
    // spaces, and closing bars add no empty filter.
    const Case cases[] = {
        {"All Files (*.*)|*.*|", {"All Files (*)"}},
        {"Tarvelon Files (*.vwk;*.qwk)|*.vwk;*.qwk|", {"Tarvelon Files (*.vwk *.qwk)"}},
        {"txt Files|*.txt|All Files|*.*||", {"txt Files (*.txt)", "All Files (*)"}},
        // A name in parentheses stays a name.
        {"(Workfiles .vwk,.kwk)|*.vwk;*.kwk|All Files|*.*||", {"(Workfiles .vwk,.kwk) (*.vwk *.kwk)", "All Files (*)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vx::QtFileFilters(c.resource), c.filters) << c.resource;
}

TEST(ScriptedUi, HandsBackTheCheckBoxStateItWasGiven)
{
    vx::FileDialogRequest request;
    request.mode = vx::FileDialogRequest::Save;
    request.checkBoxText = "&Retain";
    vx::FileDialogResult answer{true, {"/tmp/out.txt"}, 0};
    answer.checkBoxChecked = true;
    ScriptedUiSeam().AnswerFileDialog(answer);
    EXPECT_TRUE(vx::GetUi().FileDialog(request).checkBoxChecked);
    EXPECT_EQ(ScriptedUiSeam().FileRequests()[0].checkBoxText, "&Retain");
}

} // namespace
