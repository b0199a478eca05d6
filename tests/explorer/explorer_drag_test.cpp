// Dragging in the explorer tree, by mouse and key events on its viewport: what may be dragged,
// the cursor while Ctrl goes down and up, the ways a drag ends without a drop, and the drop with
// its copy flag and its edit bracket.

#include "explorer/vxexplorertree.h"

#include "explorerfixture.h"

#include <QContextMenuEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// The tests share one job, shown by one tree inside one host. Members die in the reverse of their
// order below, so the tree goes before the host that holds it and before the job it was given;
// keep that order when adding members.
class ExplorerDrag : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        job = MakeStandardJob();
        // Slot 5 appears in the tree as "L6 silk", since labels count from 1 and slots from 0. It
        // gives the tests a third data layer beside top and probes to select.
        AddLayer(*job, {.slot = 5, .toolList = 0, .phys = {1}, .name = QStringLiteral("silk")});
        host.Hold(&tree);
        host.show();
        tree.OnSetJob(job.get());
        // Qt gives an empty rectangle for an item under a collapsed parent, so these must be open
        // before At can yield a point on a layer. It comes after OnSetJob because the items have
        // to exist to be found.
        for (const char* text : {"Physical Layers", "P1 Top", "P2 Bottom"})
            FindItem(tree, QString::fromLatin1(text))->setExpanded(true);
        // With this value the tests see "L2 bottom" taken as a target and "P1 Top" refused.
        tree.dropPrefix = QStringLiteral("L2");
    }
    // Works out the point in viewport coordinates from the layout at the time of the call. The
    // item must exist and be visible.
    QPoint At(const char* text) { return tree.visualItemRect(FindItem(tree, QString::fromLatin1(text))).center(); }
    // Goes through the selection model, so no mouse event is involved and the current item stays
    // where it was. Each select call only adds, hence the clearing first.
    void Select(const QStringList& texts)
    {
        tree.clearSelection();
        for (const QString& text : texts)
            tree.selectionModel()->select(tree.indexFromItem(FindItem(tree, text)), QItemSelectionModel::Select);
    }
    // Presses on an item and moves onto another, holding the button.
    void StartDrag(const char* from, const char* to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        vx::test::MousePress(tree.viewport(), At(from), modifiers);
        // The first move is 12 pixels, just over Qt's default drag distance of 10, and only the
        // second goes to the target. The button is still down on return, so the caller has to end
        // the drag by a release or by CancelDrag.
        const QPoint step = At(from) + QPoint(0, 12);
        vx::test::MouseMove(tree.viewport(), step, Qt::LeftButton, modifiers);
        vx::test::MouseMove(tree.viewport(), At(to), Qt::LeftButton, modifiers);
    }
    // Reads the viewport's cursor, which is the one seen over the items, not the cursor of the
    // tree widget around it.
    Qt::CursorShape Cursor() const { return tree.viewport()->cursor().shape(); }

    std::unique_ptr<CVXJob> job;
    TreeHost host;
    RecordingTree tree{false};
};

TEST_F(ExplorerDrag, OneTypeMayBeDraggedAndOnlyOneItemWithAnImage)
{
    // A data layer with a physical layer: no drag.
    Select({"L1 top", "P2 Bottom"});
    StartDrag("L1 top", "L2 bottom");
    EXPECT_FALSE(tree.IsDragging());
    // No drag began, yet the button is down; the release ends that press before the next selection
    // and must not drop anything.
    vx::test::MouseRelease(tree.viewport(), At("L2 bottom"));
    EXPECT_TRUE(tree.drops.empty());

    // Three data layers: a drag without a picture, the whole selection along.
    Select({"L1 top", "L6 silk", "L5 probes"});
    StartDrag("L1 top", "L2 bottom");
    ASSERT_TRUE(tree.IsDragging());
    // The press hit only "L1 top", so a count of 3 shows that the drag takes the selection and not
    // just the item under the mouse.
    EXPECT_EQ(tree.DraggedItems().size(), 3);
    EXPECT_FALSE(tree.DragImageShown());
    tree.CancelDrag();

    // One layer: its picture follows the cursor.
    Select({"L1 top"});
    StartDrag("L1 top", "L2 bottom");
    ASSERT_TRUE(tree.IsDragging());
    EXPECT_TRUE(tree.DragImageShown());
    tree.CancelDrag();
    EXPECT_FALSE(tree.DragImageShown());
}

// Dragging several items depends on this: if the press already reduced the selection to the item
// hit, a drag could never carry more than one. The reduction therefore waits for a release without
// a drag.
TEST_F(ExplorerDrag, APressOnASelectedItemKeepsTheSelectionUntilTheRelease)
{
    Select({"L1 top", "L6 silk"});
    vx::test::MousePress(tree.viewport(), At("L1 top"));
    EXPECT_EQ(tree.selectedItems().size(), 2);
    vx::test::MouseRelease(tree.viewport(), At("L1 top"));
    ASSERT_EQ(tree.selectedItems().size(), 1);
    // The full text is longer than the one searched for, so FindItem does not need the whole
    // label.
    EXPECT_EQ(tree.selectedItems().front()->text(0), "L1 top.gbr");
}

TEST_F(ExplorerDrag, TheCursorFollowsCtrlAndTheTarget)
{
    Select({"L1 top"});
    StartDrag("L1 top", "L2 bottom");
    ASSERT_TRUE(tree.IsDragging());
    EXPECT_EQ(tree.DropTarget(), FindItem(tree, QStringLiteral("L2 bottom")));
    EXPECT_EQ(Cursor(), Qt::DragMoveCursor);
    // The key goes to the tree without any mouse move, so the cursor must change on the key event
    // alone.
    QTest::keyPress(&tree, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Cursor(), Qt::DragCopyCursor);
    QTest::keyRelease(&tree, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Cursor(), Qt::DragMoveCursor);
    // Ctrl held while moving.
    vx::test::MouseMove(tree.viewport(), At("L2 bottom") + QPoint(1, 0), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Cursor(), Qt::DragCopyCursor);
    // Over an item that takes nothing.
    vx::test::MouseMove(tree.viewport(), At("P1 Top"), Qt::LeftButton);
    EXPECT_FALSE(tree.DropTarget());
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    // Ctrl only chooses between move and copy; without a target the forbidden cursor stays.
    QTest::keyPress(&tree, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    tree.CancelDrag();
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);
}

TEST_F(ExplorerDrag, EscTheRightButtonAndAMenuRequestEndTheDragWithoutADrop)
{
    // Each entry ends a drag in its own way, and the trace in the loop prints its index on
    // failure: 0 is Esc, 1 the right button, 2 the menu request.
    const std::function<void()> endings[] = {
        [&] { QTest::keyClick(&tree, Qt::Key_Escape); },
        [&] { vx::test::MousePress(tree.viewport(), At("L2 bottom"), Qt::NoModifier, Qt::RightButton); },
        [&] {
            // A menu request from the keyboard has no mouse position, so both points are null, and
            // it is sent to the tree itself and not to the viewport.
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QApplication::sendEvent(&tree, &request);
        },
    };
    tree.showMenus = true;
    for (size_t i = 0; i < std::size(endings); ++i) {
        SCOPED_TRACE(i);
        Select({"L1 top"});
        StartDrag("L1 top", "L2 bottom");
        ASSERT_TRUE(tree.IsDragging());
        endings[i]();
        EXPECT_FALSE(tree.IsDragging());
        EXPECT_FALSE(tree.DropTarget());
        // The left button is still down from StartDrag. Its late release over an accepted target
        // must neither drop nor ask the host for an edit.
        vx::test::MouseRelease(tree.viewport(), At("L2 bottom"));
        EXPECT_TRUE(tree.drops.empty());
        EXPECT_TRUE(host.edits.empty());
    }
}

TEST_F(ExplorerDrag, TheReleaseDropsAndCtrlAtTheReleaseCopies)
{
    struct Case {
        Qt::KeyboardModifiers moving;
        Qt::KeyboardModifiers releasing;
        bool copy;
    };
    // Only the modifiers at the release count: in the third case Ctrl is down during the move but
    // up at the release, and the result is a move, not a copy.
    const Case cases[] = {
        {Qt::NoModifier, Qt::NoModifier, false},
        {Qt::NoModifier, Qt::ControlModifier, true},
        {Qt::ControlModifier, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        Select({"L1 top"});
        tree.drops.clear();
        host.edits.clear();
        vx::test::PressMoveRelease(tree.viewport(), At("L1 top"), At("L2 bottom"), c.moving, c.releasing);
        EXPECT_FALSE(tree.IsDragging());
        EXPECT_EQ(host.edits, std::vector<int>{1});
        ASSERT_EQ(tree.drops.size(), 1u);
        EXPECT_EQ(tree.drops.front().first, "L2 bottom.gbr");
        EXPECT_EQ(tree.drops.front().second, c.copy);
    }
    // The parent refuses the edit: nothing is dropped.
    host.editReply = 0;
    host.edits.clear();
    tree.drops.clear();
    Select({"L1 top"});
    vx::test::PressMoveRelease(tree.viewport(), At("L1 top"), At("L2 bottom"), Qt::NoModifier, Qt::ControlModifier);
    // The request is recorded even though the host refuses it, so the list is the same as after a
    // successful drop; only the empty drops tell the two apart.
    EXPECT_EQ(host.edits, std::vector<int>{1});
    EXPECT_TRUE(tree.drops.empty());
    EXPECT_FALSE(tree.IsDragging());
}

TEST_F(ExplorerDrag, NothingAcceptsADropYet)
{
    CVXExplorerTreeCtrl plain(false);
    plain.OnSetJob(job.get());
    // Nothing is being dragged in this second tree, so even the Physical Layers folder, which
    // takes several types during a drag, must answer no.
    EXPECT_FALSE(plain.CanDropExplorerItems(FindItem(plain, QStringLiteral("Physical Layers"))));
}

} // namespace
