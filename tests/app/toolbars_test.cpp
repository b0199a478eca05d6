// Toolbars: the manager's default toolbars, names, resets and saved layout; the frame's commands
// and their update rules; the toolbars' pop-up menu; the Customize sheet.

#include "lumoraapp.h"
#include "mainframe.h"
#include "shortcutpage.h"
#include "toolbarmgr.h"
#include "toolbarpages.h"

#include "document/autosave.h"
#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "view/vxviewframe.h"
#include "vx/application.h"
#include "vx/controlbar.h"
#include "vx/controlid.h"
#include "vx/profile.h"
#include "vx/propertysheet.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vx/toolbar.h"
#include "vxdb/vxjob.h"
#include "vxje/vxselectioncriteria.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QMultiHash>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

// Runs a real main frame on a temporary profile and folder and drives its toolbars through the
// manager, sent commands, the pop-up menu and the Customize sheet. A frame takes its toolbars from
// the profile when it is loaded, so a profile must be ready before MakeFrame, and a second frame
// on the same profile acts as a restart. Modal dialogs run inside the command that opens them, so
// their scripts and answers are queued beforehand; the destructor fails a test that leaves one
// over. Tests that change global state, such as the selection mask or the panel edit mode, put it
// back themselves.
class Toolbars : public testing::Test {
protected:
    Toolbars() { VXSetAutoRecoverFolder(dir.filePath("AutoRecover")); }
    ~Toolbars() override
    {
        VXSetAutoRecoverFolder(QString());
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed());
        EXPECT_TRUE(Prompter().AllAnswersUsed());
    }

    // The caller owns the frame. As a local of the test it is destroyed before the fixture's
    // members, so the profile and resources outlast it. A failed load is recorded, but the frame
    // is still returned.
    std::unique_ptr<CMainFrame> MakeFrame()
    {
        auto frame = std::make_unique<CMainFrame>(nullptr);
        EXPECT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
        return frame;
    }
    // Keeps the manager's order, and hidden toolbars are included.
    static QStringList Titles(CMainFrame& frame)
    {
        QStringList titles;
        for (vx::ToolBar* bar : frame.GetToolBarMgr()->ToolBars())
            titles << bar->windowTitle();
        return titles;
    }
    // The update pass of the item, as a menu opening runs it.
    static QAction* Updated(CMainFrame& frame, uint32_t id)
    {
        QAction* action = frame.Commands().Action(id);
        // The check mark and enabled state of an action may be out of date until such a pass, so
        // tests read them from the action returned here. The action stays the frame's.
        vx::CmdUI ui(id);
        ui.m_action = action;
        ui.DoUpdate(&frame, true);
        return action;
    }

    vx::FolderResourceProvider resources{":/lumora"};
    vx::test::ScopedResources scope{resources};
    vx::test::TempProfile profile;
    QTemporaryDir dir;
};

TEST_F(Toolbars, AFreshProfileGivesTwelveToolbarsAtTheTopInOrder)
{
    auto frame = MakeFrame();
    CVXToolBarMgr& manager = *frame->GetToolBarMgr();
    const QList<vx::ToolBar*> bars = manager.ToolBars();
    ASSERT_EQ(bars.size(), 12);
    EXPECT_EQ(Titles(*frame), (QStringList{"File", "Layers", "Select Points/Lines", "Units", "Modes", "Panelize",
                                           "NC Drill and Rout", "Test", "DFM", "AOI", "Prepare Data", "Viewing"}));
    QList<uint32_t> ids;
    for (vx::ToolBar* bar : bars) {
        ids << bar->GetDlgCtrlID();
        EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_FALSE(bar->isHidden());
    }
    // File has 0xE800; the others run without a gap from 0xE805 to 0xE80F. The saved layout writes
    // such ids in decimal, so File appears there as 59392.
    EXPECT_EQ(ids, (QList<uint32_t>{0xE800, 0xE805, 0xE806, 0xE807, 0xE808, 0xE809, 0xE80A, 0xE80B, 0xE80C, 0xE80D,
                                    0xE80E, 0xE80F}));
    // Eleven commands and two separators, thus the 13 entries that other tests count after a
    // reset.
    EXPECT_EQ(bars[0]->ButtonIds(), (QList<uint32_t>{57600, 57601, 57603, 0, 57635, 57634, 57637, 57643, 0, 57609,
                                                     57607, 57664, 57669}));
    // This toolbar can dock at the top and bottom but not at the sides.
    EXPECT_EQ(bars[3]->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
    // The units button is the combo with its three units.
    auto* combo = qobject_cast<QComboBox*>(bars[3]->Control(CVXToolBarMgr::IDC_UNITS_COMBO));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(frame->UnitsCombo(), combo);
    // Every button has a text; the styles and modes are text buttons, the file commands have icons.
    for (vx::ToolBar* bar : bars) {
        // A separator has id 0 and ends the condition early, so no action is looked up for it.
        for (uint32_t id : bar->ButtonIds())
            EXPECT_FALSE(id && frame->Commands().Action(id)->text().isEmpty()) << id;
    }
    EXPECT_EQ(frame->Commands().Action(32853)->iconText(), "Points");
    EXPECT_FALSE(frame->Commands().Action(57603)->icon().isNull());
    // A second creation makes nothing twice.
    ASSERT_TRUE(frame->OnCreate());
    EXPECT_EQ(manager.ToolBars().size(), 12);
}

// The top toolbars wrap into rows as wide as the window, not the screen: a toolbar that fits the
// window is never squeezed behind its extension button, and one wider than the window has a
// row of its own. (The widest toolbars are hidden here: the test screen is only 800 by 600, and
// the rows leave most of the window's height to its work.)
TEST_F(Toolbars, TheRowsFitTheWindowsWidthAndShowEveryButton)
{
    auto frame = MakeFrame();
    CVXToolBarMgr& manager = *frame->GetToolBarMgr();
    for (const char* wide : {"Panelize", "Test", "DFM", "AOI", "Prepare Data", "Viewing"})
        manager.FindToolBarByName(wide)->hide();
    // Comes after the hiding, so that the rows are worked out for the six toolbars still visible.
    manager.ArrangeRows();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Resizes the window and checks each visible toolbar at that width. An ASSERT in here leaves
    // only the lambda, so the test goes on with its next width.
    const auto layOut = [&](int width) {
        frame->resize(width, 600);
        QCoreApplication::processEvents();
        // A change of rows asks for a new layout, which would otherwise wait for the next loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A minimum size could hold the window wider than asked, and the measurements below would
        // then be against the wrong width.
        ASSERT_EQ(frame->width(), width);
        // Toolbars with the same y share a row, so the number of entries under one y is the number
        // of toolbars in that row.
        QMultiHash<int, vx::ToolBar*> rows;
        for (vx::ToolBar* bar : manager.ToolBars())
            if (!bar->isHidden())
                rows.insert(bar->y(), bar);
        for (vx::ToolBar* bar : rows) {
            SCOPED_TRACE(bar->windowTitle().toStdString() + " at " + std::to_string(width));
            if (bar->sizeHint().width() > width) {
                EXPECT_EQ(rows.count(bar->y()), 1);
                continue;
            }
            EXPECT_GE(bar->width(), bar->sizeHint().width());
            // This is the object name Qt gives the extension button of a toolbar. There may be no
            // such child, which is as good as a hidden one.
            const QWidget* extension = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_FALSE(extension && extension->isVisible());
        }
    };
    // Compares positions of the moment, so it means something only after layOut.
    const auto sameRow = [&](const char* a, const char* b) {
        return manager.FindToolBarByName(a)->y() == manager.FindToolBarByName(b)->y();
    };
    layOut(790);
    EXPECT_TRUE(sameRow("File", "Units"));
    EXPECT_TRUE(sameRow("Modes", "NC Drill and Rout"));
    // At 500 pixels File and Layers part. Going back to 790 afterwards shows that rows also join
    // again when the window grows.
    layOut(500);
    EXPECT_FALSE(sameRow("File", "Layers"));
    EXPECT_TRUE(sameRow("Layers", "Modes"));
    layOut(790);
    EXPECT_TRUE(sameRow("File", "Units"));
}

// Buttons of one toolbar never read alike: commands that share their last menu level name their
// submenu too.
TEST_F(Toolbars, TheButtonsOfAToolbarReadDifferently)
{
    auto frame = MakeFrame();
    for (vx::ToolBar* bar : frame->GetToolBarMgr()->ToolBars()) {
        QHash<QString, uint32_t> seen;
        for (uint32_t id : bar->ButtonIds()) {
            if (id == 0)
                continue;
            const QString label = frame->Commands().Action(id)->iconText();
            // For a label not seen before this falls back to the command's own id, so the
            // comparison holds. It fails only when a different command on the same toolbar already
            // has that label.
            const uint32_t other = seen.value(label, id);
            EXPECT_EQ(other, id) << bar->windowTitle().toStdString() << ": " << label.toStdString();
            seen.insert(label, id);
        }
    }
    EXPECT_EQ(frame->Commands().Action(32900)->iconText(), "Jump to Offset");
    EXPECT_EQ(frame->Commands().Action(32892)->iconText(), "Move to Offset");
    EXPECT_EQ(frame->Commands().Action(32842)->iconText(), "Rotate");
}

TEST_F(Toolbars, NamesFindTheFirstToolbarAndUnknownNamesDoNothing)
{
    auto frame = MakeFrame();
    CVXToolBarMgr& manager = *frame->GetToolBarMgr();
    // An unknown name gives -1 and changes nothing. The call further down that brings Layers back
    // gives 1.
    EXPECT_EQ(manager.ToggleToolBar("Data Creation"), -1);
    EXPECT_FALSE(Updated(*frame, 33510)->isChecked());
    EXPECT_TRUE(Updated(*frame, 33531)->isChecked()); // View > Toolbars > Layers
    vx::SendCommand(frame.get(), 33531);
    EXPECT_FALSE(manager.IsToolBarVisible("Layers"));
    EXPECT_FALSE(Updated(*frame, 33531)->isChecked());
    EXPECT_EQ(manager.ToggleToolBar("Layers"), 1);

    // A user's toolbar may share the title of a default one. Lookups by name then still find the
    // default toolbar, because it comes first.
    vx::ToolBar* mine = manager.CreateUserToolBar("Layers");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->GetDlgCtrlID(), CVXToolBarMgr::kFirstUserToolBarId);
    EXPECT_EQ(manager.FindToolBarByName("Layers")->GetDlgCtrlID(), 0xE805u);
    // An empty title is refused with a null result.
    EXPECT_FALSE(manager.CreateUserToolBar(""));
    EXPECT_TRUE(manager.IsCommandOnToolBar(33525));
    EXPECT_FALSE(manager.IsCommandOnToolBar(32787));
    // The answer follows the buttons as they are now: 32787 was on no toolbar until this one got
    // it.
    mine->InsertButton(-1, 32787);
    EXPECT_TRUE(manager.IsCommandOnToolBar(32787));
}

TEST_F(Toolbars, ResetGivesDefaultButtonsBackAndRemovesTheUsersToolbars)
{
    auto frame = MakeFrame();
    CVXToolBarMgr& manager = *frame->GetToolBarMgr();
    vx::ToolBar* file = manager.FindToolBarByName("File");
    file->SetButtons({57600});
    vx::ToolBar* mine = manager.CreateUserToolBar("Mine");
    mine->SetButtons({32853, 0, 32854});
    // Resetting all toolbars restores the default ones and leaves the user's buttons alone.
    manager.ResetAllToolBars();
    EXPECT_EQ(file->ButtonIds(), manager.DefaultButtons(0xE800));
    EXPECT_EQ(mine->ButtonIds(), (QList<uint32_t>{32853, 0, 32854}));
    file->SetButtons({});
    manager.ResetToolBar(file);
    EXPECT_EQ(file->ButtonIds().size(), 13);
    // A user's toolbar has no default buttons to go back to, so resetting it removes it. The
    // pointer must not be used after this.
    manager.ResetToolBar(mine);
    EXPECT_FALSE(manager.FindToolBarByName("Mine"));
    EXPECT_EQ(manager.ToolBars().size(), 12);
    // Carries out the pending deletion while the frame still exists.
    vx::test::ProcessDeferredDeletes();
}

TEST_F(Toolbars, ARestartKeepsButtonsUserToolbarsAndVisibility)
{
    {
        // The inner scope destroys this frame before the second one is made, so the two never
        // exist together.
        auto frame = MakeFrame();
        CVXToolBarMgr& manager = *frame->GetToolBarMgr();
        manager.FindToolBarByName("File")->SetButtons({57601, 0, 57600});
        manager.CreateUserToolBar("Mine")->SetButtons({32853, 32938});
        manager.FindToolBarByName("Test")->hide();
        manager.SetShowTooltips(false);
        // Buttons, visibility and the tooltip setting reach the next frame through this save.
        manager.SaveToolBarState();
    }
    auto frame = MakeFrame();
    CVXToolBarMgr& manager = *frame->GetToolBarMgr();
    EXPECT_EQ(manager.FindToolBarByName("File")->ButtonIds(), (QList<uint32_t>{57601, 0, 57600}));
    vx::ToolBar* mine = manager.FindToolBarByName("Mine");
    ASSERT_TRUE(mine);
    // The id is kept as well as the title and the buttons.
    EXPECT_EQ(mine->GetDlgCtrlID(), CVXToolBarMgr::kFirstUserToolBarId);
    EXPECT_EQ(mine->ButtonIds(), (QList<uint32_t>{32853, 32938}));
    // 32938 is the units command. On a user's toolbar it also becomes a combo box, and does so
    // again after a restart.
    EXPECT_TRUE(mine->Control(CVXToolBarMgr::IDC_UNITS_COMBO));
    EXPECT_FALSE(manager.IsToolBarVisible("Test"));
    EXPECT_TRUE(manager.IsToolBarVisible("File"));
    EXPECT_FALSE(manager.ShowTooltips());
    EXPECT_EQ(manager.ToolBars().size(), 13);
}

TEST_F(Toolbars, BadSavedEntriesAreSkippedAndABadLayoutGivesTheDefaultOne)
{
    // Each of the first four entries has one fault: a button that is not a number, an empty title,
    // the id 12, and the button 70000. One fault drops the entire entry, not just the bad button,
    // so only Good is taken over.
    const QByteArray text = "[Toolbars]\n"
                            "tb\\Bars=5\n"
                            "tb\\Bar0\\Id=59392\ntb\\Bar0\\Title=File\ntb\\Bar0\\Buttons=57600,x\n"
                            "tb\\Bar1\\Id=59424\ntb\\Bar1\\Title=\ntb\\Bar1\\Buttons=57600\n"
                            "tb\\Bar2\\Id=12\ntb\\Bar2\\Title=Odd\ntb\\Bar2\\Buttons=57600\n"
                            "tb\\Bar3\\Id=59425\ntb\\Bar3\\Title=Kept\ntb\\Bar3\\Buttons=57600,0,70000\n"
                            "tb\\Bar4\\Id=59426\ntb\\Bar4\\Title=Good\ntb\\Bar4\\Buttons=57601\n"
                            "tb\\State=@ByteArray(not a layout)\n";
    // Stands in front of the fixture's own profile and has to be set up before the frame reads it.
    vx::test::TempProfile damaged(text);
    auto frame = MakeFrame();
    CVXToolBarMgr& manager = *frame->GetToolBarMgr();
    // The damaged entry for File is ignored, so the toolbar has its 13 default entries and not a
    // single 57600.
    EXPECT_EQ(manager.FindToolBarByName("File")->ButtonIds().size(), 13);
    // Skips the twelve default toolbars, leaving those that came from the profile.
    EXPECT_EQ(Titles(*frame).mid(12), QStringList{"Good"});
    for (vx::ToolBar* bar : manager.ToolBars()) {
        EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_FALSE(bar->isHidden());
    }
}

TEST_F(Toolbars, TheCommandsPageGroupsFollowTheMenus)
{
    auto frame = MakeFrame();
    const QList<CVXToolBarMgr::ButtonGroup> groups = frame->GetToolBarMgr()->DefineButtonGroups();
    ASSERT_GE(groups.size(), 5);
    EXPECT_EQ(groups[0].name, "&File");
    EXPECT_EQ(groups[0].ids.front(), 57600u);
    QStringList names;
    for (const CVXToolBarMgr::ButtonGroup& g : groups)
        names << g.name;
    // The call returns how many repeated names it took out, so 0 means that no two groups share
    // one.
    EXPECT_EQ(names.removeDuplicates(), 0);
    EXPECT_TRUE(names.contains("&Modes"));
}

TEST_F(Toolbars, ThePopUpMenuListsTheToolbarsAndShowsOnlyOverAToolbar)
{
    auto frame = MakeFrame();
    // The points used below are turned into screen positions, so the frame needs a size, has to be
    // shown and must have handled its layout events.
    frame->resize(1400, 900);
    frame->show();
    QCoreApplication::processEvents();
    CVXToolBarMgr& manager = *frame->GetToolBarMgr();
    manager.FindToolBarByName("AOI")->hide();
    CVXPopUpMenu popup(frame.get(), &manager);
    // Twelve toolbars, a separator and the Customize item. The hidden AOI is listed too, only
    // without its check mark.
    ASSERT_EQ(popup.Menu().ItemCount(), 14);
    EXPECT_EQ(popup.Menu().ItemText(0), "File");
    EXPECT_EQ(popup.Menu().ItemText(11), "Viewing");
    EXPECT_TRUE(popup.Menu().Item(1)->isChecked());
    EXPECT_FALSE(popup.Menu().Item(10)->isChecked()); // AOI
    EXPECT_EQ(popup.Menu().ItemId(12), 0u);
    EXPECT_EQ(popup.Menu().ItemText(13), "&Customize...");

    vx::ToolBar* file = manager.FindToolBarByName("File");
    const QPoint overFile = file->mapToGlobal(file->rect().center());
    ScriptedUiSeam().AnswerPopup(10); // AOI
    EXPECT_TRUE(frame->ShowToolBarPopup(overFile));
    EXPECT_TRUE(manager.IsToolBarVisible("AOI"));
    EXPECT_TRUE(ScriptedUiSeam().Popups().back().front() == "File");
    // Taken before the two refused attempts, so an unchanged number shows that no menu was opened
    // for them.
    const int popups = int(ScriptedUiSeam().Popups().size());
    vx::ControlBar* explorer = frame->ExplorerBar();
    // The explorer is a control bar but not a toolbar, so a click over it must not bring up this
    // menu.
    EXPECT_FALSE(frame->ShowToolBarPopup(explorer->mapToGlobal(explorer->rect().center())));
    EXPECT_FALSE(frame->ShowToolBarPopup(frame->MdiArea()->mapToGlobal(frame->MdiArea()->rect().center())));
    EXPECT_EQ(ScriptedUiSeam().Popups().size(), popups);
}

TEST_F(Toolbars, ModesAndSelectionCategoriesFollowTheirRules)
{
    auto frame = MakeFrame();
    for (int mode : {0, 1, 2}) {
        // The interaction mode is a global. Modes 0 and 1 both check 32850, mode 2 checks 32852,
        // and 32851 stays unchecked in all three.
        g_nInteractionMode = mode;
        EXPECT_EQ(Updated(*frame, 32850)->isChecked(), mode != 2) << mode;
        EXPECT_FALSE(Updated(*frame, 32851)->isChecked()) << mode;
        EXPECT_EQ(Updated(*frame, 32852)->isChecked(), mode == 2) << mode;
        EXPECT_EQ(Updated(*frame, 32813)->isEnabled(), mode != 2) << mode;
    }
    g_nInteractionMode = 0;

    // The editing library's selection mask, which the marking reads.
    unsigned& mask = CVXSelectionCriteria::m_nSelectionMask;
    // Starts with both categories on and keeps the old mask for the end. Points are bit 1 and
    // lines bit 2, so switching lines off turns 3 into 1.
    const unsigned previous = std::exchange(mask, 3u);
    vx::SendCommand(frame.get(), 32854); // lines off
    EXPECT_EQ(mask, 1u);
    EXPECT_FALSE(Updated(*frame, 32854)->isChecked());
    EXPECT_TRUE(Updated(*frame, 32853)->isChecked());
    vx::SendCommand(frame.get(), 32853); // points off too: refused
    // Taking points out of 1 would leave 0 and nothing to select, so the handler beeps and keeps
    // the mask. The beeps are counted over the whole test.
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(Prompter().Beeps(), 1);
    EXPECT_TRUE(Updated(*frame, 32853)->isChecked());
    // In the panel edit mode the categories are disabled; the handler beeps and changes nothing.
    VXViewInfo().panelize = true;
    EXPECT_FALSE(Updated(*frame, 32853)->isEnabled());
    // Calls the handler directly, so its own guard is tested and not just the disabled menu item.
    frame->OnIncludeCategory(32854);
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(Prompter().Beeps(), 2);
    VXViewInfo().panelize = false;
    mask = previous;
}

TEST_F(Toolbars, WebPageAndScriptCommandsAnswerWithTheirMessages)
{
    auto frame = MakeFrame();
    QList<QUrl> opened;
    bool opens = true;
    // The opener takes the place of the desktop and holds references to locals of this test, so it
    // has to be reset before the test returns. Setting opens to false makes it report a failure.
    CMainFrame::SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return opens;
    });
    vx::SendCommand(frame.get(), 32958);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(CMainFrame::WebAddress())});
    EXPECT_EQ(QUrl(CMainFrame::WebAddress()).scheme(), "https");
    opens = false;
    Prompter().Answer(vx::IDOK);
    CMainFrame::OpenWebPage("https://lumora.example/");
    EXPECT_TRUE(Prompter().Log().back().text.startsWith("Error attempting to find web page at https://lumora.example/."));
    // Anything but a web address is never handed to the desktop.
    for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)"}) {
        Prompter().Answer(vx::IDOK);
        CMainFrame::OpenWebPage(QString::fromLatin1(address));
        EXPECT_TRUE(Prompter().Log().back().text.startsWith("Unknown error received while attempting to find web page"))
            << address;
    }
    // One from the command and one from the attempt that failed; the three other addresses never
    // reached the opener.
    EXPECT_EQ(opened.size(), 2);
    CMainFrame::SetUrlOpener(nullptr);

    for (uint32_t id : {32813u, 33171u, 20012u, 33280u}) {
        // Each command shows one message box, so one answer is queued per round.
        Prompter().Answer(vx::IDOK);
        vx::SendCommand(frame.get(), id);
        EXPECT_EQ(Prompter().Log().back().text, "Not activated in Opalis.") << id;
    }
}

TEST_F(Toolbars, WithAJobTheStylesAndTheUnitsComboFollowTheDocument)
{
    CLumoraApp app;
    app.SetArguments({});
    // The application makes its own frame and opens a document at start, so MakeFrame is not used
    // here.
    ASSERT_TRUE(app.InitInstance());
    CMainFrame& frame = *app.MainFrame();
    CLumoraDoc* doc = app.GetActiveLumoraDoc();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(Updated(frame, 32824)->isEnabled());
    EXPECT_TRUE(Updated(frame, 32853)->isEnabled());
    VXViewInfo().panelize = true;
    EXPECT_FALSE(Updated(frame, 32824)->isEnabled());
    EXPECT_FALSE(Updated(frame, 32853)->isEnabled());
    EXPECT_FALSE(Updated(frame, 32854)->isEnabled());
    VXViewInfo().panelize = false;

    QComboBox* combo = frame.UnitsCombo();
    ASSERT_TRUE(combo);
    doc->SetDisplayUnits(1);
    // The idle update carries the document's units into the combo; setting them on the document
    // alone is not relied on here.
    frame.OnUpdateIdle();
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_EQ(combo->currentIndex(), 1);
    // A choice in the combo sets the document's units.
    combo->setCurrentIndex(2);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the test
    // emits it to act as the user.
    emit combo->activated(2);
    EXPECT_EQ(doc->GetDisplayUnits(), 2);
    // While the combo has the focus it is left alone.
    QApplication::setActiveWindow(&frame);
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    doc->SetDisplayUnits(0);
    // The document is at 0 now, but the combo must stay at 2 so that a choice being made is not
    // overwritten. The same call works once the focus is gone.
    app.UpdateUnitsCombo();
    EXPECT_EQ(combo->currentIndex(), 2);
    combo->clearFocus();
    app.UpdateUnitsCombo();
    EXPECT_EQ(combo->currentIndex(), 0);

    // A new window shows the bottom side when the active one does.
    auto* first = dynamic_cast<IVXFrameView*>(frame.MDIGetActive()->GetActiveView());
    ASSERT_TRUE(first);
    first->ToggleBottomSideView();
    vx::SendCommand(&frame, vx::ID_WINDOW_NEW);
    ASSERT_EQ(frame.MdiArea()->subWindowList().size(), 2);
    // The new window is the active one after the command, so the same expression now leads to
    // another view.
    auto* second = dynamic_cast<IVXFrameView*>(frame.MDIGetActive()->GetActiveView());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_GT(second->IsBottomSideView(), 0);
    // No answer is queued for a question about saving, so the document has to count as unchanged
    // before the application closes.
    doc->SetModifiedFlag(false);
    app.ExitInstance();
}

TEST_F(Toolbars, CustomizeShowsSixPagesAndItsToolbarsPageMakesAndNamesToolbars)
{
    auto frame = MakeFrame();
    CVXToolBarMgr& manager = *frame->GetToolBarMgr();
    QStringList captions;
    bool framesCommandsHeld = false;
    // These steps run inside the SendCommand near the end of the test. What they store in the
    // captured locals is checked after the sheet has closed.
    ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& sheet) {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            captions << sheet.GetPage(i)->Caption();
        EXPECT_EQ(sheet.windowTitle(), "Customize");
        // The sheet may lack an Apply button or just hide it; either is accepted.
        EXPECT_FALSE(sheet.Button(vx::ID_APPLY_NOW) && sheet.Button(vx::ID_APPLY_NOW)->isVisible());
        EXPECT_EQ(sheet.Button(vx::IDCANCEL)->text(), "Close");
        EXPECT_TRUE(vx::ToolBar::Customizing());
        EXPECT_FALSE(frame->menuBar()->isEnabled());
        // While the sheet is up the frame reports the command as handled and itself as
        // customizing. On other days 32958 opens the web page.
        framesCommandsHeld = frame->OnCommand(32958, 0) && frame->IsCustomizing();

        auto* page = dynamic_cast<CVXToolBarsPage*>(sheet.GetPage(0));
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->GetDlgItem(CVXToolBarsPage::IDC_LARGE_BUTTONS)->isVisibleTo(page));
        EXPECT_EQ(page->GetDlgItemText(CVXToolBarsPage::IDC_COOL_LOOK), "Show Borders");
        EXPECT_EQ(page->List()->count(), 12);
        // New: a name taken is asked again; then the toolbar is made and selected.
        ModalDriverSeam().Expect(CVXNewToolBarDlg::IDD, [](QDialog& d) {
            vx::test::Type(d, CVXNewToolBarDlg::IDC_NAME, "File");
            vx::test::Click(d, vx::IDOK);
        });
        ModalDriverSeam().Expect(CVXNewToolBarDlg::IDD, [](QDialog& d) {
            vx::test::Type(d, CVXNewToolBarDlg::IDC_NAME, "Mine");
            vx::test::Click(d, vx::IDOK);
        });
        vx::test::Click(*page, CVXToolBarsPage::IDC_NEW);
        EXPECT_EQ(page->List()->count(), 13);
        ASSERT_TRUE(page->SelectedToolBar());
        EXPECT_EQ(page->SelectedToolBar()->windowTitle(), "Mine");
        // Renaming to a name in use is refused with the message; a new name is taken.
        auto* name = qobject_cast<QLineEdit*>(page->GetDlgItem(CVXToolBarsPage::IDC_NAME));
        ASSERT_TRUE(name->isEnabled());
        Prompter().Answer(vx::IDOK);
        vx::test::Type(*page, CVXToolBarsPage::IDC_NAME, "Layers");
        // The page takes a new name when the edit loses the focus, so typing alone is not enough.
        // sendEvent delivers at once and does not take ownership, so one event on the stack serves
        // both renames.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(name, &out);
        EXPECT_EQ(Prompter().Log().back().text,
                  "Can not create a new toolbar that uses the same title as a default toolbar.");
        // After the refusal the edit shows the toolbar's present name again.
        EXPECT_EQ(name->text(), "Mine");
        vx::test::Type(*page, CVXToolBarsPage::IDC_NAME, "Ours");
        QCoreApplication::sendEvent(name, &out);
        EXPECT_TRUE(manager.FindToolBarByName("Ours"));
        // A default toolbar keeps its name.
        page->SelectToolBar("File");
        EXPECT_FALSE(name->isEnabled());
        // Unticking hides a toolbar.
        page->List()->item(1)->setCheckState(Qt::Unchecked);
        // Row 1 is Layers, as the list follows the manager's order. The effect is visible at once,
        // before the sheet closes.
        EXPECT_FALSE(manager.IsToolBarVisible("Layers"));
        vx::test::Click(*page, CVXToolBarsPage::IDC_TOOLTIPS);
        EXPECT_FALSE(manager.ShowTooltips());
        // Ends the modal sheet through the button labelled Close, so that the command which opened
        // it can return.
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
    vx::SendCommand(frame.get(), 32773);
    EXPECT_EQ(captions, (QStringList{"Toolbars", "Commands", "Shortcuts", "File Locations", "Edit", "Save"}));
    EXPECT_TRUE(framesCommandsHeld);
    EXPECT_FALSE(frame->IsCustomizing());
    EXPECT_FALSE(vx::ToolBar::Customizing());
    EXPECT_TRUE(frame->menuBar()->isEnabled());
}

TEST_F(Toolbars, TheCommandsPageShowsEachGroupsButtonsAndTheShortcutsPageBindsKeys)
{
    auto frame = MakeFrame();
    // The application needs the frame as its main window before the default keys are installed,
    // since the installed table is later read from that frame.
    vx::Application app;
    app.SetMainWnd(frame.get());
    CVXShortcutTable defaults;
    // Gives the page a known start: Ctrl+N on File > New, and Ctrl with keypad 5 on zooming out.
    defaults.LoadDefaults();
    defaults.Install();
    ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& sheet) {
        sheet.SetActivePage(1);
        auto* commands = dynamic_cast<CVXToolBarCmdPage*>(sheet.GetPage(1));
        ASSERT_TRUE(commands);
        // The page shows the group name without the ampersand that the manager's group "&File"
        // carries.
        EXPECT_EQ(commands->Categories()->item(0)->text(), "File");
        CVXCommandButtons* buttons = commands->ButtonArea();
        EXPECT_EQ(buttons->CommandAt(0), 57600u);
        EXPECT_EQ(buttons->item(0)->text(), "New");
        // A button dragged out carries its command.
        std::unique_ptr<QMimeData> dragged(buttons->mimeData({buttons->item(0)}));
        EXPECT_EQ(vx::CommandIdOf(dragged.get()), 57600u);
        buttons->setCurrentRow(0);
        EXPECT_EQ(commands->Description(), "File:New");
        // The last category is checked as well, so the buttons are seen to follow the selection.
        commands->Categories()->setCurrentRow(commands->Categories()->count() - 1);
        EXPECT_GT(buttons->count(), 0);

        sheet.SetActivePage(2);
        auto* keys = dynamic_cast<CVXShortcutPropPage*>(sheet.GetPage(2));
        ASSERT_TRUE(keys);
        // Create and Remove need a selection first.
        keys->CommandsList()->clearSelection();
        Prompter().Answer(vx::IDOK);
        vx::test::Click(*keys, CVXShortcutPropPage::IDC_CREATE);
        EXPECT_EQ(Prompter().Log().back().text, "You must select a command before clicking Create.");
        ASSERT_TRUE(keys->SelectCommand(57600)); // File > New
        EXPECT_EQ(keys->AssignedList()->count(), 1);
        EXPECT_EQ(keys->AssignedList()->item(0)->text(), "Ctrl+N");
        // With a command selected but no shortcut, Remove has nothing to act on and says so.
        Prompter().Answer(vx::IDOK);
        keys->AssignedList()->clearSelection();
        vx::test::Click(*keys, CVXShortcutPropPage::IDC_REMOVE);
        EXPECT_EQ(Prompter().Log().back().text, "You must select a shortcut before clicking Remove.");
        // The key dialog names what the key runs now; OK binds it to the command instead.
        QString current;
        ModalDriverSeam().Expect<CVXKeyAssignDlg>([&](CVXKeyAssignDlg& d) {
            // The modifiers must include the keypad flag, because the binding is for the 5 of the
            // number pad. The text is read before OK, as the dialog is gone afterwards.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier);
            QCoreApplication::sendEvent(d.KeyEdit(), &press);
            current = d.CurrentText();
            vx::test::Click(d, vx::IDOK);
        });
        vx::test::Click(*keys, CVXShortcutPropPage::IDC_CREATE);
        EXPECT_EQ(current, "View:Zoom:Out");
        // Ctrl+N and the new key: a command can have several shortcuts, and creating one does not
        // replace the others.
        EXPECT_EQ(keys->AssignedList()->count(), 2);
        EXPECT_TRUE(keys->IsModified());
        // A cancelled confirmation changes nothing.
        Prompter().Answer(vx::IDCANCEL);
        vx::test::Click(*keys, CVXShortcutPropPage::IDC_LOAD_DOS);
        EXPECT_EQ(keys->AssignedList()->count(), 2);
        // Row 0 is Ctrl+N, which the check on the installed table confirms at the end.
        keys->AssignedList()->setCurrentRow(0);
        vx::test::Click(*keys, CVXShortcutPropPage::IDC_REMOVE);
        EXPECT_EQ(keys->AssignedList()->count(), 1);
        // The changes on this page are kept even though the sheet is closed with its cancel
        // button.
        sheet.PressButton(vx::PSBTN_CANCEL);
    });
    vx::SendCommand(frame.get(), 32773);
    // Closing the sheet installed and saved the new keys.
    const vx::AcceleratorTable& installed = frame->GetAccelerators();
    const QKeyEvent ctrlNum5(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier);
    // Has to stop the test on failure, because the next line reads through the result.
    ASSERT_TRUE(installed.Match(ctrlNum5));
    EXPECT_EQ(installed.Match(ctrlNum5)->cmd, 57600);
    const QKeyEvent ctrlN(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(installed.Match(ctrlN));
    // Loads a fresh table from the profile, so the comparison shows that the saved keys and those
    // in use are the same.
    CVXShortcutTable saved;
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.Records(), installed.Records());
    // Clears the pointer while the frame is still alive, so the application never holds one to a
    // destroyed window.
    app.SetMainWnd(nullptr);
}

} // namespace
