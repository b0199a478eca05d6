/*
 * Opens the Help > About sheet under a scripted modal driver and compares the text it shows with
 * the component table behind it. Each test queues a script for CHelpAboutSheet first and then
 * opens the sheet, either directly over a table built from local init functions or through the
 * main frame's about command. The script reads the page while the sheet is up and presses OK,
 * which ends the modal call. The closing AllScriptsUsed check fails if a queued script was left
 * over because no sheet opened.
 */
#include "aboutsheet.h"
#include "mainframe.h"

#include "vx/application.h"
#include "vx/message.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"

#include <QApplication>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class AboutSheetTest : public testing::Test {
protected:
    // Declared before the scope that refers to it, so the scope is destroyed first.
    vx::FolderResourceProvider resources{":/lumora"};
    vx::test::ScopedResources scope{resources};
};

ComponentInitFunction Component(const char* name, const char* version, int build)
{
    // Captures the two pointers, not the text, so the strings must outlive the returned function;
    // the callers pass literals.
    return [=](appinfo_struct* info, int) {
        info->name = QString::fromLatin1(name);
        info->version = QString::fromLatin1(version);
        info->build = build;
    };
}

TEST_F(AboutSheetTest, ThePageListsEveryRecordAfterTheProgramInTableOrder)
{
    struct Case {
        const char* name;
        std::vector<ComponentInitFunction> inits;
        QStringList lines;
    };
    const Case cases[] = {
        {"program only", {}, {}},
        {"two components",
         {Component("Job Editor", "1.0.6", 2000092217), Component("Compression", "2.1", 17)},
         {"Job Editor Version 1.0.6, Build 2000092217", "Compression Version 2.1, Build 17"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComponentInfoTable table("Lumora", "4.2", c.inits);
        CHelpAboutSheet sheet("About Lumora", nullptr, 0, &table);
        vx::test::ModalDriverSeam().Expect<CHelpAboutSheet>([&](CHelpAboutSheet& s) {
            CAboutDlg& page = s.Page();
            EXPECT_EQ(page.Caption(), "Version");
            EXPECT_EQ(page.GetDlgItemText(CAboutDlg::IDC_TITLE), "Lumora (TM) for Linux");
            EXPECT_EQ(page.GetDlgItemText(CAboutDlg::IDC_VERSION), "Version 4.2, Build 2000092217");
            EXPECT_FALSE(page.GetDlgItemText(CAboutDlg::IDC_NOTICE).isEmpty());
            // The program's second record (the platform) comes first, then the components.
            const QStringList lines = page.ComponentLines();
            // Record 1, the program itself, is left out of the list: with two components the table
            // counts 4 and the page shows 3 lines.
            ASSERT_EQ(lines.size(), table.GetComponentCount() - 1);
            EXPECT_TRUE(lines.front().startsWith(table.GetComponentName(2) + " Version "));
            EXPECT_EQ(lines.mid(1), c.lines);
            s.PressButton(vx::PSBTN_OK);
        });
        EXPECT_EQ(sheet.DoModal(), vx::IDOK);
    }
    EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
}

TEST_F(AboutSheetTest, HelpAboutOpensTheSheetWithTheProgramsComponents)
{
    vx::test::TempProfile profile;
    CMainFrame frame(nullptr);
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
    QString caption;
    // A value no list size can have, so the comparison below cannot pass on an untouched variable.
    int lines = -1;
    int listWidth = 0, longestLine = 0;
    vx::test::ModalDriverSeam().Expect<CHelpAboutSheet>([&](CHelpAboutSheet& s) {
        caption = s.windowTitle();
        lines = int(s.Page().ComponentLines().size());
        if (auto* list = qobject_cast<QListWidget*>(s.Page().GetDlgItem(CAboutDlg::IDC_COMPONENTS))) {
            listWidth = list->viewport()->width();
            longestLine = list->sizeHintForColumn(0);
        }
        s.PressButton(vx::PSBTN_OK);
    });
    EXPECT_TRUE(vx::SendCommand(&frame, vx::ID_APP_ABOUT));
    EXPECT_EQ(caption, "About " + QApplication::applicationName());
    EXPECT_EQ(lines, GetComponentCount() - 1);
    // The sheet is wide enough for every component's line.
    EXPECT_GT(longestLine, 0);
    // The viewport leaves out the list's frame and scroll bar, so this compares the room the text
    // really has with the widest row. The check before it keeps 0 >= 0 from passing when no list
    // was found.
    EXPECT_GE(listWidth, longestLine);
    EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
}

} // namespace
