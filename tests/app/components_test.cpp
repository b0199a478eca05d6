// The component table, the command line and the command names.

#include "commandline.h"
#include "commandtable.h"
#include "componenttable.h"

#include "vx/resources.h"
#include "vx/test/testsupport.h"

#include <gtest/gtest.h>

namespace {

using vx::test::Prompter;

TEST(ComponentTable, FillsOnceInOrderPassingTheRecordOnAndGuardsItsIndex)
{
    QStringList calls;
    QStringList seenNames;
    QStringList seenVersions;
    auto component = [&](const char* name) {
        // The lists are captured by reference to collect the calls, but name by value: it is a
        // parameter of component, which has returned long before the table runs this function.
        return [&, name](appinfo_struct* info, int twelve) {
            calls << name;
            seenNames << info->name; // what the previous one left
            seenVersions << info->version;
            EXPECT_EQ(twelve, 12);
            info->name = name;
            info->version = "2.0";
            info->build = 7;
        };
    };
    int afterInit = 0;
    std::vector<ComponentInitFunction> inits;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
        inits.push_back(component(name));
    ComponentInfoTable table("Lumora", "0.1.0", inits, [&] { ++afterInit; });
    // Building the table runs no init function; the first question put to it does.
    EXPECT_FALSE(table.Filled());
    // Ten is the program's record, the platform's record and the eight components. The count is
    // asked for twice on purpose: if the second call filled the table again, calls would hold
    // sixteen names and afterInit would be 2.
    EXPECT_EQ(table.GetComponentCount(), 10);
    EXPECT_EQ(table.GetComponentCount(), 10);
    EXPECT_EQ(calls, (QStringList{"a", "b", "c", "d", "e", "f", "g", "h"}));
    // One record travels through the chain, so the first component still sees the platform's
    // version and the second sees the name "a" that the first one wrote.
    EXPECT_EQ(seenVersions.first(), "1.0.6"); // the platform's record
    EXPECT_EQ(seenNames.at(1), "a");
    EXPECT_EQ(afterInit, 1);

    struct Case {
        int n;
        QString name;
        QString build;
        bool error;
    };
    // Record numbers start at 1. The program and the platform take 1 and 2, so component "a" is
    // record 3 and "h" is record 10; 0, 11 and -1 lie outside and give empty strings plus error
    // 201.
    const Case cases[] = {
        {1, "Lumora", "2000092217", false}, {3, "a", "7", false}, {10, "h", "7", false},
        {0, "", "", true},                  {11, "", "", true},   {-1, "", "", true},
    };
    for (const Case& c : cases) {
        // Clears the last error before each row, so a 201 left by one row cannot be mistaken for
        // the result of the next.
        vxb_error(0);
        EXPECT_EQ(table.GetComponentName(c.n), c.name) << c.n;
        EXPECT_EQ(table.GetComponentBuild(c.n), c.build) << c.n;
        EXPECT_EQ(vxb_last_error(), c.error ? 201 : 0) << c.n;
    }
}

TEST(ComponentTable, TheProgramsTableHasTenRecordsAndTheProductLines)
{
    vx::FolderResourceProvider resources(":/lumora");
    vx::test::ScopedResources scope(resources);
    EXPECT_EQ(GetComponentCount(), 10);
    EXPECT_EQ(GetComponentName(1), "Lumora");
    EXPECT_EQ(GetComponentName(2), "Veltrane");
    // The dynamic dialogs report themselves, last, from their own string table.
    EXPECT_EQ(GetComponentName(10), "GETDATA Dialog Generator");
    EXPECT_EQ(GetComponentVersion(10), "1.0.6");
    EXPECT_EQ(GetProductTitle(), "Lumora (TM) for Linux");
    // The version is taken from record 1, so a new version number does not break this line, while
    // the build number is fixed text.
    EXPECT_EQ(GetProductVersionLine(), "Version " + GetComponentVersion(1) + ", Build 2000092217");
}

TEST(CommandLine, OptionsTable)
{
    struct Case {
        QStringList args;
        vx::CommandLineInfo::ShellCommand command;
        QString file;
        QString script;
        bool run;
        bool compile;
        int messages;
    };
    const vx::CommandLineInfo::ShellCommand New = vx::CommandLineInfo::FileNew;
    const vx::CommandLineInfo::ShellCommand Open = vx::CommandLineInfo::FileOpen;
    // The rows pin down the syntax: a flag starts with - or /, its case does not matter, and its
    // value follows either the "!" or as the next argument. A flag such as -vxbsyms takes its
    // value without any effect on the result, and of two plain files the first is opened.
    const Case cases[] = {
        {{"board.vwk"}, Open, "board.vwk", "", false, false, 0},
        {{"-wk", "board.vwk"}, Open, "board.vwk", "", false, false, 0},
        {{"/WK!", "board.vwk"}, Open, "board.vwk", "", false, false, 0},
        // The path keeps its case.
        {{"-wk!/Jobs/BOARD.VWK"}, Open, "/Jobs/BOARD.VWK", "", false, false, 0},
        {{"-VXB", "run.vxb"}, New, "", "run.vxb", true, false, 0},
        {{"-vxb!go.vxb"}, New, "", "go.vxb", true, false, 0},
        {{"-vxbcompile!", "lib.vxb"}, New, "", "lib.vxb", false, true, 0},
        {{"-vxbcompile!lib.vxb"}, New, "", "lib.vxb", false, true, 0},
        {{"-vxbsyms!anything", "board.vwk"}, Open, "board.vwk", "", false, false, 0},
        {{"-memdebug", "board.vwk"}, Open, "board.vwk", "", false, false, 1},
        {{"-NOBANNER!"}, New, "", "", false, false, 1},
        {{"-p", "a.vwk", "b.vwk"}, Open, "a.vwk", "", false, false, 0},
    };
    vx::Application app;
    for (const Case& c : cases) {
        // Empties the log for each row, so its size at the end of the loop counts this row's
        // messages alone.
        Prompter().Clear();
        for (int i = 0; i < c.messages; ++i)
            Prompter().Answer(vx::IDOK);
        CVXCommandLineInfo info;
        app.ParseCommandLine(info, c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_nShellCommand, c.command) << what;
        EXPECT_EQ(info.m_strFileName, c.file) << what;
        EXPECT_EQ(info.m_strScriptName, c.script) << what;
        EXPECT_EQ(info.m_bRunScript, c.run) << what;
        EXPECT_EQ(info.m_bCompileScript, c.compile) << what;
        EXPECT_EQ(Prompter().Log().size(), c.messages) << what;
    }
    Prompter().Clear();
    Prompter().Answer(vx::IDOK);
    CVXCommandLineInfo info;
    app.ParseCommandLine(info, {"-memdebug"});
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log()[0].text, "ZUL - the -MEMDEBUG! command line flag is not yet implemented");
    Prompter().Clear();
}

TEST(CommandNames, MenuTextToName)
{
    // The name stops at the first tab or line break and loses the ampersand and the trailing dots:
    // "&Open...\tCtrl+O" becomes "Open". Dots at the front stay, and so does a tab in first
    // position, where cutting would leave nothing.
    const std::pair<QString, QString> cases[] = {
        {"&Open...\tCtrl+O", "Open"}, {"Zoom &In", "Zoom In"},     {"...More", "...More"},
        {"Save &As...", "Save As"},   {"A\tB\nC", "A"},            {"\tKey", "\tKey"},
        {"Two\nlines", "Two"},        {"", ""},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(MenuTextToName(text), name) << text.toStdString();
}

TEST(CommandNames, NamesComeFromTheMenuLevels)
{
    vx::test::FixtureResources resources;
    // A command is named by its submenus and its own text, without the top popup: 33003 under
    // File, Export becomes "Export DPF", while 57604 directly under File is just "Save As". Menu
    // 300 is not among the menus the table reads, so 40000 stays unnamed, as does 12345, which is
    // in no menu.
    resources.SetMenus("MENU 129\n POPUP \"&File\"\n  ITEM 57604 \"Save &As...\"\n"
                       "  POPUP \"&Export\"\n   ITEM 33003 \"DPF\"\n  END\n END\nEND\n"
                       "MENU 197\n POPUP \"Single Step Popup\"\n  ITEM 32932 \"Next &Physical Layer\"\n END\nEND\n"
                       "MENU 300\n POPUP \"Not In The Set\"\n  ITEM 40000 \"&Other\"\n END\nEND\n");
    vx::test::ScopedResources scope(resources);
    // The table is shared by the whole process, so it is emptied before the build and again at the
    // end to keep one test's names out of another.
    CommandTable().Clear();
    ASSERT_TRUE(BuildCommandTable(resources, nullptr));
    const std::pair<int, QString> cases[] = {
        {57604, "Save As"}, {33003, "Export DPF"}, {32932, "Next Physical Layer"}, {40000, ""}, {12345, ""},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(GetCommandName(id), name) << id;
    CommandTable().Clear();
}

TEST(CommandNames, NoMenusAtAllIsReportedAndFails)
{
    // Holds the error text but no menus. The build puts 2 in place of %d, which the message check
    // below relies on.
    vx::test::FixtureResources resources{{20089, "Internal eror %d - Please contact Tarvelon Support."}};
    vx::test::ScopedResources scope(resources);
    CommandTable().Clear();
    Prompter().Answer(vx::IDOK);
    EXPECT_FALSE(BuildCommandTable(resources, nullptr));
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log()[0].text, "Internal eror 2 - Please contact Tarvelon Support.");
    EXPECT_EQ(Prompter().Log()[0].level, 3);
    Prompter().Clear();
}

TEST(CommandNames, TheProgramsResourcesHoldEveryMenuOfTheTable)
{
    vx::FolderResourceProvider resources(":/lumora");
    EXPECT_TRUE(resources.Errors().isEmpty()) << resources.Errors().join('\n').toStdString();
    for (uint32_t id : CommandTableMenuIds()) {
        const vx::MenuResource* menu = resources.Menu(id);
        // These two checks stop the test rather than carry on, because the lines after them
        // dereference the menu and take its first item.
        ASSERT_TRUE(menu) << id;
        ASSERT_FALSE(menu->items.empty()) << id;
        EXPECT_EQ(menu->items.front().kind, vx::MenuItem::Popup) << id;
    }
    EXPECT_EQ(resources.Menu(197)->items.front().text, "Single Step Popup");
    CommandTable().Clear();
    ASSERT_TRUE(BuildCommandTable(resources, nullptr));
    // The View menu's Single Step items come before the popup's, so they name the commands.
    const std::pair<int, QString> cases[] = {{57604, "Save As"},
                                             {57665, "Exit"},
                                             {32932, "Single Step by Physical Layer"},
                                             {33174, "Lumora-Basic Compile Scripts"}};
    for (const auto& [id, name] : cases)
        EXPECT_EQ(GetCommandName(id), name) << id;
    CommandTable().Clear();
}

TEST(CommandList, RecentScriptCommandsNeverAppear)
{
    vx::test::FixtureResources resources{{20008, "Eight\nTip"}};
    resources.SetMenus("MENU 129\n POPUP \"&Script\"\n  ITEM 20008 \"a\"\n  ITEM 20009 \"b\"\n  ITEM 20016 \"c\"\n"
                       "  ITEM 20024 \"d\"\n  ITEM 20025 \"e\"\n END\nEND\n");
    vx::test::ScopedResources scope(resources);
    CVXCommandList list(true);
    // Of the five items, 20009, 20016 and 20024 are dropped, while 20008 and 20025, just outside
    // them, stay.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.RecordAt(0).id, 20008u);
    // Unlike the command names, the list keeps the top popup and the ampersand, joined to the item
    // by a colon. The description is the first line of the string with the command's id, so
    // "Eight\nTip" gives "Eight".
    EXPECT_EQ(list.RecordAt(0).name, "&Script:a");
    EXPECT_EQ(list.RecordAt(0).description, "Eight");
    EXPECT_EQ(list.RecordAt(1).id, 20025u);
    CVXCommandList copy;
    copy.CopyFrom(list);
    EXPECT_EQ(copy.Count(), 2);
}

} // namespace
