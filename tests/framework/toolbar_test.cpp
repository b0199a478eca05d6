// Toolbars on the frame's shared actions, their update pass and customising drops; popup menus
// loaded from resources and tracked; the Window menu.

#include "vx/controlid.h"
#include "vx/doctemplate.h"
#include "vx/document.h"
#include "vx/frame.h"
#include "vx/popupmenu.h"
#include "vx/test/testsupport.h"
#include "vx/toolbar.h"
#include "vx/view.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

using vx::test::ProcessPostedMessages;
using vx::test::ScriptedUiSeam;

constexpr uint32_t ID_ON = 32800;
constexpr uint32_t ID_OFF = 32801;
constexpr uint32_t ID_UNHANDLED = 32802;
// Two ids for one combo box: this one is its place in the bar's button list, and IDC_COMBO is the
// control itself. Updates for it are routed by the control's id.
constexpr uint32_t ID_COMBO_BUTTON = 32938;
constexpr int IDC_COMBO = 1077;

class BarFrame : public vx::MDIFrameWnd {
    VX_DECLARE_COMMAND_MAP()
public:
    void OnOn() { commands << ID_ON; }
    void OnUpdateOn(vx::CmdUI& ui) { ui.SetCheck(1); }
    void OnUpdateOff(vx::CmdUI& ui) { ui.Enable(false); }
    void OnUpdateCombo(vx::CmdUI& ui) { ui.Enable(comboEnabled); }
    QList<uint32_t> commands;
    bool comboEnabled = true;
};

const vx::CommandMap* BarFrame::ThisCommandMap()
{
    // ID_OFF shares OnOn(), so running it would add an entry to commands as well. ID_UNHANDLED is
    // left out, to give the update pass a command without a handler.
    static const vx::CommandMap map = vx::CommandMapOf<BarFrame>(vx::MDIFrameWnd::ThisCommandMap())
                                          .OnCommand(ID_ON, &BarFrame::OnOn)
                                          .OnUpdate(ID_ON, &BarFrame::OnUpdateOn)
                                          .OnCommand(ID_OFF, &BarFrame::OnOn)
                                          .OnUpdate(ID_OFF, &BarFrame::OnUpdateOff)
                                          .OnUpdate(IDC_COMBO, &BarFrame::OnUpdateCombo)
                                          .Done();
    return &map;
}

class ToolBarTest : public testing::Test {
protected:
    ToolBarTest()
    {
        bar = new vx::ToolBar(0xE800, "Test", &frame, frame.Commands());
        // Set before any SetButtons() call, since the bar asks the factory for the widget when it
        // creates a button. A null result means an ordinary button.
        bar->SetControlFactory([](uint32_t id, QWidget* parent) -> QWidget* {
            if (id != ID_COMBO_BUTTON)
                return nullptr;
            auto* combo = new QComboBox(parent);
            vx::SetControlId(combo, IDC_COMBO);
            return combo;
        });
        frame.addToolBar(bar);
    }
    // Customising is a static switch shared by all toolbars, so it is turned off here even if a
    // test fails halfway.
    ~ToolBarTest() override { vx::ToolBar::SetCustomizing(false); }

    BarFrame frame;
    vx::ToolBar* bar;
};

TEST_F(ToolBarTest, ButtonsAreTheSharedActionsAndACommandAppearsOnce)
{
    bar->SetButtons({ID_ON, 0, ID_OFF, ID_COMBO_BUTTON, ID_UNHANDLED});
    EXPECT_EQ(bar->ButtonIds(), (QList<uint32_t>{ID_ON, 0, ID_OFF, ID_COMBO_BUTTON, ID_UNHANDLED}));
    // The name is built from the bar's id in decimal: 0xE800 is 59392.
    EXPECT_EQ(bar->objectName(), "bar59392");
    EXPECT_EQ(bar->actions().front(), frame.Commands().Action(ID_ON));
    EXPECT_EQ(vx::GetToolBar(&frame, 0xE800), bar);
    // The bar already has ID_OFF, so the insert is refused. Separators, id 0, may repeat.
    EXPECT_FALSE(bar->InsertButton(0, ID_OFF));
    EXPECT_TRUE(bar->InsertButton(1, 0));
    bar->RemoveButton(0);
    // The insert gave ON, 0, 0, OFF and so on; removing index 0 takes ON away and leaves the two
    // separators in front.
    EXPECT_EQ(bar->ButtonIds(), (QList<uint32_t>{0, 0, ID_OFF, ID_COMBO_BUTTON, ID_UNHANDLED}));
    ASSERT_TRUE(bar->Control(IDC_COMBO));

    // The update pass: handlers decide, a control goes by its control id, no handler disables.
    bar->SetButtons({ID_ON, ID_OFF, ID_COMBO_BUTTON, ID_UNHANDLED});
    frame.comboEnabled = false;
    frame.show();
    frame.OnUpdateIdle();
    EXPECT_TRUE(frame.Commands().Action(ID_ON)->isChecked());
    EXPECT_FALSE(frame.Commands().Action(ID_OFF)->isEnabled());
    EXPECT_FALSE(frame.Commands().Action(ID_UNHANDLED)->isEnabled());
    EXPECT_FALSE(bar->Control(IDC_COMBO)->isEnabled());
    frame.comboEnabled = true;
    frame.OnUpdateIdle();
    EXPECT_TRUE(bar->Control(IDC_COMBO)->isEnabled());
}

TEST_F(ToolBarTest, WhileCustomisingDroppedCommandsBecomeButtonsAndButtonsGoWhenDraggedOff)
{
    bar->SetButtons({ID_ON, ID_OFF});
    frame.show();
    auto drop = [&](uint32_t id, QPoint pos) {
        // The events below only borrow this data, so it has to live until the drop has been
        // handled.
        std::unique_ptr<QMimeData> data(vx::MakeCommandMimeData(id));
        QDragEnterEvent enter(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &enter);
        // Qt delivers no drop to a widget that did not accept the drag, so the helper stops here
        // too.
        if (!enter.isAccepted())
            return false;
        QDropEvent event(pos, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &event);
        return event.isAccepted();
    };
    // Not customising: a drop is not taken.
    EXPECT_FALSE(drop(ID_UNHANDLED, {0, 0}));
    EXPECT_EQ(bar->ButtonCount(), 2);

    vx::ToolBar::SetCustomizing(true);
    // Dropping on the top left corner of a button inserts in front of it, so the new command lands
    // between ON and OFF.
    const QPoint beforeOff = bar->widgetForAction(frame.Commands().Action(ID_OFF))->geometry().topLeft();
    EXPECT_TRUE(drop(ID_UNHANDLED, beforeOff));
    EXPECT_EQ(bar->ButtonIds(), (QList<uint32_t>{ID_ON, ID_UNHANDLED, ID_OFF}));
    // A position far beyond the last button appends.
    EXPECT_TRUE(bar->DropCommand(ID_COMBO_BUTTON, QPoint(10000, 0)));
    EXPECT_EQ(bar->ButtonIds().back(), ID_COMBO_BUTTON);
    bar->DragButtonOff(0);
    EXPECT_EQ(bar->ButtonIds(), (QList<uint32_t>{ID_UNHANDLED, ID_OFF, ID_COMBO_BUTTON}));
    EXPECT_EQ(vx::CommandIdOf(nullptr), 0u);
}

TEST(PopupMenus, LoadedPopupsHaveTheirOwnItemsAndCanBeEdited)
{
    vx::test::FixtureResources resources;
    resources.SetMenus("MENU 300\n  POPUP \"first\"\n    ITEM 1 \"One\"\n  END\n  POPUP \"second\"\n"
                       "    ITEM 32800 \"&On\"\n    SEPARATOR\n    POPUP \"More\"\n      ITEM 32802 \"&Deep\"\n"
                       "    END\n    ITEM 32801 \"O&ff\"\n  END\nEND\n");
    vx::test::ScopedResources scope(resources);
    vx::PopupMenu popup;
    // The second argument picks a popup by its position from 0. Menu 300 has two, so 2 is out of
    // range and 1 is "second".
    EXPECT_FALSE(popup.Load(300, 2));
    ASSERT_TRUE(popup.Load(300, 1));
    // Only the top level is counted: On, the separator, More and Off. The item inside More is not
    // included.
    EXPECT_EQ(popup.ItemCount(), 4);
    EXPECT_EQ(popup.ItemId(0), ID_ON);
    EXPECT_EQ(popup.ItemId(2), 0u); // the submenu
    // This item sits in the submenu, so lookup by id searches deeper than the positions used
    // above.
    EXPECT_TRUE(popup.SetItemText(ID_UNHANDLED, "&Deeper"));
    EXPECT_EQ(popup.Item(ID_UNHANDLED)->text(), "&Deeper");
    EXPECT_TRUE(popup.CheckItem(ID_ON, true));
    EXPECT_TRUE(popup.Item(ID_ON)->isChecked());
    popup.SetDefaultItem(ID_OFF);
    EXPECT_TRUE(popup.Item(ID_OFF)->font().bold());
    EXPECT_TRUE(popup.RemoveItem(ID_OFF));
    // Removing the default item also clears the default; 0 means there is none.
    EXPECT_EQ(popup.DefaultItem(), 0u);
    EXPECT_FALSE(popup.Item(ID_OFF));
    EXPECT_FALSE(popup.RemoveItem(ID_OFF));

    // A popup of the frame gets the frame's update pass; its items never trigger the route.
    BarFrame frame;
    // The scripted choice is set first because TrackPopupMenu() returns only after a choice has
    // been made.
    ScriptedUiSeam().AnswerPopup(ID_ON);
    EXPECT_EQ(vx::TrackPopupMenu(popup, vx::TPM_RETURNCMD, {}, &frame), int(ID_ON));
    EXPECT_FALSE(popup.Item(ID_UNHANDLED)->isEnabled());
    EXPECT_TRUE(popup.Item(ID_ON)->isEnabled());
    // A command posted by mistake would still be waiting in the queue, so the queue is emptied
    // before checking that nothing ran.
    ProcessPostedMessages();
    EXPECT_TRUE(frame.commands.isEmpty());
    // Without TPM_RETURNCMD the choice is posted to the owner.
    ScriptedUiSeam().AnswerPopup(ID_ON);
    // Without the flag the return value only reports success, 1, and the id reaches the frame
    // through the posted command.
    EXPECT_EQ(vx::TrackPopupMenu(popup, 0, {}, &frame), 1);
    ProcessPostedMessages();
    EXPECT_EQ(frame.commands, QList<uint32_t>{ID_ON});
}

class PlainDoc : public vx::Document {};

TEST(WindowMenu, NewWindowShowsTheActiveDocumentAgainAndTheMenuListsTheWindows)
{
    vx::test::FixtureResources resources;
    resources.SetMenus("MENU 129\n  POPUP \"&Window\"\n    ITEM 57648 \"&New Window\"\n    ITEM 57650 \"&Cascade\"\n"
                       "  END\nEND\n");
    vx::test::ScopedResources scope(resources);
    BarFrame frame;
    ASSERT_TRUE(frame.LoadFrame(129));
    vx::DocTemplate docTemplate(
        129, [] { return std::make_unique<PlainDoc>(); }, [] { return new vx::DocFrame; },
        [] { return new vx::View; }, "\nDOC\n");
    docTemplate.SetMdiArea(frame.MdiArea());
    vx::HandlerProbe probe;
    EXPECT_FALSE(frame.CreateNewWindow()); // no document yet
    vx::Document* document = docTemplate.OpenDocumentFile(QString());
    ASSERT_TRUE(document);
    // The command opens a second window on the same document, so there are two subwindows and two
    // views but still one document.
    vx::SendCommand(&frame, vx::ID_WINDOW_NEW);
    EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(document->Views().size(), 2);

    QMenu* window = frame.Menus(129).front();
    emit window->aboutToShow();
    QStringList listed;
    for (QAction* a : window->actions()) {
        // The window entries are told from the menu's other items by the id range of their data.
        if (a->data().toUInt() >= vx::AFX_IDM_FIRST_MDICHILD)
            listed << a->text() + (a->isChecked() ? "*" : "");
    }
    // The star marks the checked entry, which is the new window, as it became the active one.
    EXPECT_EQ(listed, (QStringList{"&1 DOC1:1", "&2 DOC1:2*"}));
    EXPECT_TRUE(frame.Commands().Find(vx::ID_WINDOW_CASCADE)->isEnabled());
    emit window->aboutToShow(); // listed once, not twice
    // Two items from the resource, one more that is not a window entry, and two windows. A second
    // opening that added to the list would give a larger number.
    EXPECT_EQ(window->actions().size(), 2 + 1 + 2);
    // The windows are closed and their pending deletes run here, while the frame and the template
    // still exist.
    docTemplate.CloseAllDocuments(false);
    vx::test::ProcessDeferredDeletes();
}

} // namespace
