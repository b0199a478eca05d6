// The view frame: the bottom-side item of its system menu with the icon, the commands it answers
// for its view, its update rules, and the start and end of moving or sizing.

#include "hintrecorders.h"
#include "view/vxviewframe.h"
#include "view/vxview.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"

#include "vx/message.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxappservices.h"
#include "vxdb/vxjob.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// The view's frame services, recorded.
class FrameView : public CVXView {
public:
    int IsBottomSideView() const override { return bottom ? 1 : 0; }
    // Flips the value IsBottomSideView reports, so a frame that asks after the call gets the new
    // side, and logs it so that tests can count the toggles.
    void ToggleBottomSideView() override
    {
        bottom = !bottom;
        log << "toggle";
    }
    void BeginLiveResize() override { log << "begin"; }
    void EndLiveResize() override { log << "end"; }
    void GoToCurrentLocation(bool movePointer) override { log << QStringLiteral("go %1").arg(movePointer); }
    void OnModeCommand(uint32_t id) override { log << QStringLiteral("mode %1").arg(id); }
    // Answers with the mouse field while focused is set; otherwise it returns false and leaves the
    // caller's point as it was.
    bool GetMouseWorldPoint(CVXPoint* point) const override
    {
        if (!focused)
            return false;
        *point = mouse;
        return true;
    }
    bool bottom = false;
    bool focused = false;
    CVXPoint mouse;
    QStringList log;
};

// Records the requested mode and changes nothing else, so g_nInteractionMode keeps its value after
// a mode command and the tests read the request from modes.
class ModeShell : public IVXDocumentShell {
public:
    void SwitchMode(int mode) override { modes.push_back(mode); }
    std::vector<int> modes;
};

class ViewFrameTest : public testing::Test {
protected:
    // The services and the shell are installed before the frame and the view exist, and the
    // previous ones are kept for TearDown. The services learn of the view and the document last,
    // once both are connected and the frame is shown.
    void SetUp() override
    {
        previousServices = VXSetProcessAppServices(&services);
        previousShell = VXSetDocumentShell(&shell);
        g_nInteractionMode = 0;
        g_bCarryCrosshair = true;
        frame = new CVXViewFrame;
        view = new FrameView;
        frame->SetView(view);
        view->AttachDocument(&doc);
        area.addSubWindow(frame);
        area.resize(600, 400);
        frame->resize(400, 300);
        area.show();
        frame->show();
        services.view = view;
        services.doc = &doc;
    }
    // The frame goes first and its deferred deletion is run at once, while the document, the shell
    // and the services it may still call exist. Restoring the globals earlier would let the
    // windows be torn down against the previous services.
    void TearDown() override
    {
        frame->DestroyWindow();
        vx::test::ProcessDeferredDeletes();
        VXSetDocumentShell(previousShell);
        VXSetProcessAppServices(previousServices);
        g_nInteractionMode = 0;
        g_bCarryCrosshair = true;
    }

    // The state an update pass gives the item.
    vx::CmdUI Update(uint32_t id)
    {
        vx::CmdUI ui(id);
        ui.DoUpdate(frame, true);
        return ui;
    }
    void Command(uint32_t id) { frame->OnCommand(id, 0); }

    vx::FolderResourceProvider resources{QStringLiteral(":/lumora")};
    vx::test::ScopedResources scope{resources};
    ActiveViewServices services;
    ModeShell shell;
    HintDoc doc;
    QMdiArea area;
    CVXViewFrame* frame = nullptr;
    FrameView* view = nullptr;
    IVXAppServices* previousServices = nullptr;
    IVXDocumentShell* previousShell = nullptr;
};

TEST_F(ViewFrameTest, SystemMenuStartsWithTheBottomSideItem)
{
    ASSERT_TRUE(frame->systemMenu());
    const QList<QAction*> actions = frame->systemMenu()->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.front(), frame->BottomSideAction());
    EXPECT_EQ(actions.front()->text(), "&Bottom Side View");
    EXPECT_TRUE(actions.front()->isCheckable());
    EXPECT_FALSE(actions.front()->isChecked());
    // Equal cache keys mean the same icon, so VXViewFrameIcon has to hand out the same icon again
    // for the same id. The next check, that the two sides differ, keeps these comparisons from
    // holding whatever the icon is.
    EXPECT_EQ(frame->windowIcon().cacheKey(), VXViewFrameIcon(IDI_VIEW_TOP).cacheKey());
    EXPECT_NE(VXViewFrameIcon(IDI_VIEW_TOP).cacheKey(), VXViewFrameIcon(IDI_VIEW_BOTTOM).cacheKey());
}

// Runs three ways to reach the toggle, choosing each twice. A way ends on the top side again,
// which is the state the next one starts from, and the log has to show exactly two toggles of the
// view per way.
TEST_F(ViewFrameTest, BottomSideTwiceReturnsToTheTop)
{
    // The command, the system menu's item, and the system command a new window is sent.
    const std::function<void()> ways[] = {
        [&] { Command(ID_BOTTOM_SIDE_VIEW); },
        [&] {
            frame->BottomSideAction()->trigger();
            vx::test::ProcessPostedMessages();
        },
        [&] {
            vx::SendMessage(frame, vx::WM_SYSCOMMAND, 0x8040);
            vx::test::ProcessPostedMessages();
        },
    };
    for (const auto& choose : ways) {
        view->log.clear();
        choose();
        EXPECT_TRUE(frame->BottomSideAction()->isChecked());
        EXPECT_EQ(frame->windowIcon().cacheKey(), VXViewFrameIcon(IDI_VIEW_BOTTOM).cacheKey());
        EXPECT_TRUE(view->bottom);
        EXPECT_EQ(Update(ID_BOTTOM_SIDE_VIEW).Check(), 1);
        choose();
        EXPECT_FALSE(frame->BottomSideAction()->isChecked());
        EXPECT_EQ(frame->windowIcon().cacheKey(), VXViewFrameIcon(IDI_VIEW_TOP).cacheKey());
        EXPECT_FALSE(view->bottom);
        EXPECT_EQ(Update(ID_BOTTOM_SIDE_VIEW).Check(), 0);
        EXPECT_EQ(view->log, (QStringList{"toggle", "toggle"}));
    }
}

TEST_F(ViewFrameTest, UpdateRules)
{
    struct Case {
        int mode;
        bool carry;
        bool undo;
        int marked; // points
        bool jump, undoEnabled, unselect, select;
    };
    // Jump follows the opposite of carry, and Undo follows undo. The select items need a mode
    // other than 2, and the unselect items need marked data as well: three points in mode 1 enable
    // them, five in mode 2 do not.
    const Case cases[] = {
        {0, true, false, 0, false, false, false, true},
        {0, false, true, 1, true, true, true, true},
        {1, false, false, 3, true, false, true, true},
        // The measure mode: nothing to select or unselect, even with marked data.
        {2, true, true, 5, false, true, false, false},
    };
    CVXJob& job = doc.GetJob();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_nInteractionMode = c.mode;
        g_bCarryCrosshair = c.carry;
        // Without this the edit of the second row would keep Undo enabled in the third, which
        // expects it off.
        job.GetUndoJournal().Clear();
        if (c.undo) {
            job.GetUndoJournal().BeginEdit(33528);
            job.GetUndoJournal().RecordJobState();
            job.GetUndoJournal().CommitEdit();
        }
        // Brings the count back to what the document holds before the row's number is added.
        // Otherwise the rows would add up, and the third would stand at 1 + 3 = 4.
        job.RecountMarked();
        job.AdjustMarkedCount(0, c.marked);
        EXPECT_EQ(Update(ID_JUMP_TO_CROSSHAIR).Enabled(), c.jump);
        EXPECT_EQ(Update(ID_CARRY_CROSSHAIR).Check(), c.carry ? 1 : 0);
        EXPECT_EQ(Update(ID_EDIT_UNDO).Enabled(), c.undoEnabled);
        for (uint32_t id : {ID_UNSELECT_ALL, ID_UNSELECT_HERE})
            EXPECT_EQ(Update(id).Enabled(), c.unselect) << id;
        for (uint32_t id : {ID_SELECT_ALL, ID_SELECT_HERE, ID_SELECT_MULTIPLE})
            EXPECT_EQ(Update(id).Enabled(), c.select) << id;
        EXPECT_EQ(Update(ID_MODE_NORMAL).Check(), c.mode != 2 ? 1 : 0);
        EXPECT_EQ(Update(ID_MODE_BOX).Check(), 0);
        EXPECT_EQ(Update(ID_MODE_MEASURE).Check(), c.mode == 2 ? 1 : 0);
    }
    job.GetUndoJournal().Clear();
}

TEST_F(ViewFrameTest, CommandsGoToTheViewAndTheModeSwitch)
{
    Command(ID_MODE_BOX);
    Command(ID_MODE_MEASURE);
    Command(ID_MODE_NORMAL);
    EXPECT_EQ(shell.modes, (std::vector<int>{1, 2, 0}));

    Command(ID_MODE_STOP_FIRST);
    Command(ID_MODE_STOP_LAST);
    // The jump needs the crosshair put down; while it is carried the command does nothing.
    Command(ID_JUMP_TO_CROSSHAIR);
    g_bCarryCrosshair = false;
    Command(ID_JUMP_TO_CROSSHAIR);
    // One jump for two commands: the first came while the crosshair was carried. The mode ids
    // arrive at the view unchanged, here the two ends of their range.
    EXPECT_EQ(view->log, (QStringList{"mode 33248", "mode 33255", "go 1"}));

    // Consumed without effect.
    EXPECT_TRUE(frame->OnCmdMsg(5, vx::CN_COMMAND));
    EXPECT_TRUE(frame->OnCmdMsg(ID_FRAME_CHANGE_STYLE, vx::CN_COMMAND));
}

TEST_F(ViewFrameTest, CarryCrosshairPicksUpAtTheMouseAndPutsDownForTheOtherViews)
{
    // Taken up in a focused view: the current location jumps to the point under the mouse.
    g_bCarryCrosshair = false;
    view->focused = true;
    g_pFocusedView = view;
    view->mouse = CVXPoint{1000, -2000};
    Command(ID_CARRY_CROSSHAIR);
    EXPECT_TRUE(g_bCarryCrosshair);
    EXPECT_EQ(doc.GetJob().GetCurrentLocation(), (CVXPoint{1000, -2000}));
    EXPECT_EQ(doc.hints, std::vector<int>{17});

    // Put down: the other views show the crosshair, the view itself is the sender.
    doc.hints.clear();
    doc.senders.clear();
    Command(ID_CARRY_CROSSHAIR);
    EXPECT_FALSE(g_bCarryCrosshair);
    EXPECT_EQ(doc.hints, std::vector<int>{17});
    EXPECT_EQ(doc.senders, std::vector<QObject*>{view});

    // Taken up without the focus: the location stays.
    doc.hints.clear();
    view->focused = false;
    g_pFocusedView = nullptr;
    // Differs from the current location, so a jump made by mistake would show in the checks below.
    view->mouse = CVXPoint{5, 5};
    Command(ID_CARRY_CROSSHAIR);
    EXPECT_TRUE(g_bCarryCrosshair);
    EXPECT_EQ(doc.GetJob().GetCurrentLocation(), (CVXPoint{1000, -2000}));
    EXPECT_TRUE(doc.hints.empty());
}

TEST_F(ViewFrameTest, MovingOrSizingTheFrameIsToldToTheView)
{
    // Builds the event in frame coordinates and sends it straight to the frame. On a release the
    // left button is the one that changed, while no button is held any more, as Qt reports it.
    auto send = [&](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, at, frame->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &event);
    };
    // The title bar is the strip above the inner widget, so half of content.top() is its middle.
    // With a top of 0 the press would land in the content, hence the check.
    const QRect content = frame->widget()->geometry();
    ASSERT_GT(content.top(), 0);
    // A press on the title bar starts it, the release ends it.
    send(QEvent::MouseButtonPress, QPoint(content.center().x(), content.top() / 2));
    EXPECT_TRUE(frame->InSizeMove());
    send(QEvent::MouseButtonRelease, QPoint(content.center().x(), content.top() / 2));
    EXPECT_FALSE(frame->InSizeMove());
    // A press the view left alone is no move of the frame.
    send(QEvent::MouseButtonPress, content.center());
    send(QEvent::MouseButtonRelease, content.center());
    EXPECT_EQ(view->log, (QStringList{"begin", "end"}));
}

} // namespace
