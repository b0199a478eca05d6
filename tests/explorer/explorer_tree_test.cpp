// The explorer tree: the job given and taken away, a refresh while the job is busy, expansion and
// selection kept across repopulations and between two trees, the caret moves and where the
// context menu opens.

#include "explorer/vxexplorertree.h"

#include "explorerfixture.h"

#include "view/vxview.h"

#include <QContextMenuEvent>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Runs an explorer tree inside a host window and checks its items, expansion, selection, caret and
// menus by sending it messages and mouse events. Expansion and selection are kept in the job's
// nodes, not just in the tree's items: the host answers TVN_SELCHANGED by having the tree store
// its selection there, and Populate restores both from the nodes. That is why a second tree on the
// same job comes up alike. The job must be given with OnSetJob or WM_EXPLORER_SETJOB before there
// are items to click.
class ExplorerTree : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        job = MakeStandardJob();
        // The layout makes the host the tree's parent. The tree is declared after host, so it is
        // destroyed first and leaves its parent; in the other order the host would delete a member
        // as its child.
        host.Hold(&tree);
        // The bar keeps the selection in the nodes after every change.
        host.onNotify = [this](int code) {
            // The selection is stored once the change is done; at TVN_SELCHANGING the old one
            // still stands and the host may yet refuse the new one.
            if (code == TVN_SELCHANGED)
                tree.StoreSelectionInNodes();
        };
        // Shown so that the layout gives the rows real rectangles for the clicks.
        host.show();
    }
    void Click(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The item's parents must be expanded: Qt gives an empty rectangle for an item hidden in a
        // collapsed folder, and the click would miss it.
        const QPoint at = tree.visualItemRect(item).center();
        vx::test::MousePress(tree.viewport(), at, modifiers);
        vx::test::MouseRelease(tree.viewport(), at, modifiers);
    }
    QStringList Selected(const CVXTreeCtrl& t) const
    {
        QStringList texts;
        for (QTreeWidgetItem* item : t.SelectedItemsInOrder())
            texts << item->text(0);
        return texts;
    }
    QStringList Expanded(const CVXTreeCtrl& t) const
    {
        QStringList texts;
        // The iterator wants a non-const tree, though nothing is changed here. It also walks into
        // collapsed parents, so an open item under a closed folder is listed too.
        QTreeWidgetItemIterator it(const_cast<CVXTreeCtrl*>(&t));
        for (; *it; ++it) {
            if ((*it)->isExpanded())
                texts << (*it)->text(0);
        }
        return texts;
    }

    std::unique_ptr<CVXJob> job;
    TreeHost host;
    RecordingTree tree{false};
};

TEST_F(ExplorerTree, SixFoldersWithTheJobsLayersAndTables)
{
    vx::SendMessage(&tree, vx::WM_EXPLORER_SETJOB, 0, reinterpret_cast<intptr_t>(job.get()));
    // Numbers are slots plus one, so data layer 2 is L3. The placeholder P3 is left out, while A6
    // appears without tools because it has a name. L1 and L5 both lie on physical layer 1 and
    // share P1.
    EXPECT_EQ(TreeTexts(tree), (QStringList{
                                   "Hole/Rout Layers",
                                   "  L3 drill.xln",
                                   "Physical Layers",
                                   "  P1 Top",
                                   "    L1 top.gbr",
                                   "    L5 probes",
                                   "  P2 Bottom",
                                   "    L2 bottom.gbr",
                                   "  P4 Mask",
                                   "Unassigned Layers",
                                   "  L4 Scratch",
                                   "Aperture Tables",
                                   "  A1",
                                   "  A6 Spare",
                                   "Drill Tables",
                                   "  R1",
                                   "Probe Tables",
                                   "  PT1",
                               }));
    EXPECT_EQ(tree.GetJob(), job.get());
    // Filling the tree takes over the job's version and must not itself mark the job as changed.
    EXPECT_EQ(tree.GetSeenVersion(), job->GetVersion());
    EXPECT_FALSE(job->IsChanged());
}

TEST_F(ExplorerTree, WithoutAJobTheTreeIsEmptyAndTakesNoKeys)
{
    tree.OnSetJob(job.get());
    // Had the tree no items at this point, finding it empty below would prove nothing.
    ASSERT_GT(tree.topLevelItemCount(), 0);
    vx::SendMessage(&tree, vx::WM_EXPLORER_SETJOB, 0, 0);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_FALSE(tree.GetJob());
    // A refresh has nothing to show either.
    vx::SendMessage(&tree, vx::WM_EXPLORER_REFRESH);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    tree.setFocus();
    EXPECT_FALSE(vx::test::PressKey(&tree, Qt::Key_V, Qt::NoModifier, QStringLiteral("v")));
    EXPECT_TRUE(tree.commands.empty());
}

TEST_F(ExplorerTree, ARefreshWhileTheJobIsBusyChangesNothing)
{
    tree.OnSetJob(job.get());
    // The address tells an untouched tree from one rebuilt with the same texts. It is not used
    // after the last refresh, which may replace the items.
    QTreeWidgetItem* scratch = FindItem(tree, QStringLiteral("L4 Scratch"));
    job->GetNthDataLayer(3)->SetName(QStringLiteral("Renamed"));
    job->RaiseBusy();
    EXPECT_EQ(tree.Populate(), 0);
    vx::SendMessage(&tree, vx::WM_EXPLORER_REFRESH);
    EXPECT_EQ(FindItem(tree, QStringLiteral("L4")), scratch);
    EXPECT_EQ(scratch->text(0), "L4 Scratch");
    job->LowerBusy();
    vx::SendMessage(&tree, vx::WM_EXPLORER_REFRESH);
    EXPECT_TRUE(FindItem(tree, QStringLiteral("L4 Renamed")));
}

TEST_F(ExplorerTree, ExpansionAndSelectionComeBackAfterARepopulationAndInTheOtherTree)
{
    tree.OnSetJob(job.get());
    FindItem(tree, QStringLiteral("Physical Layers"))->setExpanded(true);
    FindItem(tree, QStringLiteral("P1 Top"))->setExpanded(true);
    Click(FindItem(tree, QStringLiteral("L1 top")));
    Click(FindItem(tree, QStringLiteral("L5 probes")), Qt::ControlModifier);
    const QStringList selected{"L1 top.gbr", "L5 probes"};
    const QStringList expanded{"Physical Layers", "P1 Top"};
    ASSERT_EQ(Selected(tree), selected);
    ASSERT_EQ(Expanded(tree), expanded);

    tree.Populate();
    EXPECT_EQ(Selected(tree), selected);
    EXPECT_EQ(Expanded(tree), expanded);
    // L5 was clicked last, but the rebuilt tree puts the caret on the first of the selected items.
    EXPECT_EQ(tree.currentItem()->text(0), "L1 top.gbr");

    // The dialog's tree on the same job.
    CVXExplorerTreeCtrl other(true);
    // This tree has no host and has had no clicks, so what it shows can come only from the nodes
    // it shares through the job.
    other.OnSetJob(job.get());
    EXPECT_EQ(Selected(other), selected);
    EXPECT_EQ(Expanded(other), expanded);

    // A folder selected in one tree is selected in the other.
    Click(FindItem(tree, QStringLiteral("Unassigned Layers")));
    // Populating is the step in which the other tree picks up the newly stored selection.
    other.Populate();
    EXPECT_EQ(Selected(other), QStringList{"Unassigned Layers"});
}

TEST_F(ExplorerTree, CollapsedItemsStayCollapsedAndAShownLayerOpensItsFolderAgain)
{
    tree.OnSetJob(job.get());
    FindItem(tree, QStringLiteral("Physical Layers"))->setExpanded(true);
    FindItem(tree, QStringLiteral("P1 Top"))->setExpanded(true);
    FindItem(tree, QStringLiteral("P2 Bottom"))->setExpanded(true);
    // Opened and closed again, so that an open state already noted has to be taken back, not
    // merely be absent.
    FindItem(tree, QStringLiteral("P2 Bottom"))->setExpanded(false);
    tree.Populate();
    EXPECT_EQ(Expanded(tree), (QStringList{"Physical Layers", "P1 Top"}));
    // Collapsing the folder marks only the physical layers as not shown: the layers shown in
    // P1 open the folder and P1 again.
    FindItem(tree, QStringLiteral("Physical Layers"))->setExpanded(false);
    tree.Populate();
    EXPECT_EQ(Expanded(tree), (QStringList{"Physical Layers", "P1 Top"}));
}

TEST_F(ExplorerTree, TheSelectionTypeIsMixedForAFolderWithItsLayer)
{
    tree.OnSetJob(job.get());
    // ENT_MIXED is also the answer when nothing is selected, so it does not by itself mean several
    // items.
    EXPECT_EQ(tree.GetSelectionType(), ENT_MIXED);
    QTreeWidgetItem* folder = FindItem(tree, QStringLiteral("Unassigned Layers"));
    // Opened so that the layer inside has a row to click.
    folder->setExpanded(true);
    Click(folder);
    EXPECT_EQ(tree.GetSelectionType(), ENT_UNASSIGNED_LAYERS);
    Click(FindItem(tree, QStringLiteral("L4 Scratch")), Qt::ControlModifier);
    EXPECT_EQ(tree.GetSelectionType(), ENT_MIXED);
    // Two items are selected, yet a mixed selection yields no nodes; an empty result does not mean
    // an empty selection.
    EXPECT_TRUE(tree.GetSelectedExplorerNodes().empty());
}

// One caret move and the state expected after it: the text of the current item and whether
// Unassigned Layers is open. The rows build on one another, so changing one shifts the starting
// point of those after it.
struct CaretStep {
    const char* what;
    void (CVXTreeCtrl::*move)();
    const char* current;
    bool folderExpanded;
};

TEST_F(ExplorerTree, TheCaretMoves)
{
    tree.OnSetJob(job.get());
    Click(FindItem(tree, QStringLiteral("Unassigned Layers")));
    const CaretStep steps[] = {
        {"right expands", &CVXTreeCtrl::MoveCaretRight, "Unassigned Layers", true},
        {"right again enters", &CVXTreeCtrl::MoveCaretRight, "L4 Scratch", true},
        {"left goes up", &CVXTreeCtrl::MoveCaretLeft, "Unassigned Layers", true},
        {"left collapses", &CVXTreeCtrl::MoveCaretLeft, "Unassigned Layers", false},
        {"down", &CVXTreeCtrl::MoveCaretDown, "Aperture Tables", false},
        {"up", &CVXTreeCtrl::MoveCaretUp, "Unassigned Layers", false},
        {"up again", &CVXTreeCtrl::MoveCaretUp, "Physical Layers", false},
    };
    // The fourth step closes the folder, so down skips L4 Scratch and lands on Aperture Tables.
    // Two moves up then pass Unassigned Layers and reach Physical Layers, whose own children are
    // hidden as well.
    for (const CaretStep& step : steps) {
        SCOPED_TRACE(step.what);
        (tree.*step.move)();
        EXPECT_EQ(tree.currentItem()->text(0), step.current);
        // A caret move also selects the new item, and it alone.
        EXPECT_EQ(Selected(tree), QStringList{step.current});
        EXPECT_EQ(FindItem(tree, QStringLiteral("Unassigned Layers"))->isExpanded(), step.folderExpanded);
    }
}

TEST_F(ExplorerTree, TheKeyboardOpensTheMenuInsideTheCornerAndAClickOnlyOnASelectedItem)
{
    tree.OnSetJob(job.get());
    // The event's position does not decide where a keyboard menu opens: it carries (0, 0), and the
    // menu comes 5 pixels in from the viewport's corner, even with nothing selected.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QApplication::sendEvent(&tree, &key);
    ASSERT_EQ(tree.menuPoints.size(), 1u);
    EXPECT_EQ(tree.menuPoints.back(), tree.viewport()->mapToGlobal(QPoint(5, 5)));

    QTreeWidgetItem* folder = FindItem(tree, QStringLiteral("Aperture Tables"));
    const QPoint at = tree.visualItemRect(folder).center();
    // A right press leaves the selection alone, and a menu asked for on an unselected item
    // opens nothing.
    vx::test::MousePress(tree.viewport(), at, Qt::NoModifier, Qt::RightButton);
    EXPECT_FALSE(folder->isSelected());
    QContextMenuEvent onUnselected(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
    // Sent to the viewport, because the point is in its coordinates. The count stays at the one
    // menu the keyboard opened.
    QApplication::sendEvent(tree.viewport(), &onUnselected);
    EXPECT_EQ(tree.menuPoints.size(), 1u);

    Click(folder);
    QContextMenuEvent onSelected(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &onSelected);
    // Asserted, not just expected, since back() on an empty vector is undefined.
    ASSERT_EQ(tree.menuPoints.size(), 2u);
    EXPECT_EQ(tree.menuPoints.back(), tree.viewport()->mapToGlobal(at));
}

TEST_F(ExplorerTree, TheFocusAndTheSelectionAreToldToTheParent)
{
    tree.OnSetJob(job.get());
    // Giving the job may already have notified the host; the counts below must start from the
    // click.
    host.notifications.clear();
    Click(FindItem(tree, QStringLiteral("Drill Tables")));
    EXPECT_EQ(host.Count(TVN_SELCHANGING), 1);
    EXPECT_EQ(host.Count(TVN_SELCHANGED), 1);
    QFocusEvent focus(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&tree, &focus);
    EXPECT_EQ(host.Count(vx::NM_EXPLORER_SETFOCUS), 1);
    // A parent that refuses keeps the old selection.
    host.selChangingReply = 1;
    Click(FindItem(tree, QStringLiteral("Probe Tables")));
    EXPECT_EQ(Selected(tree), QStringList{"Drill Tables"});
    // A repopulation asks nobody.
    host.notifications.clear();
    // The host would still refuse at this point, so a repopulation that asked could not put the
    // selection back.
    tree.Populate();
    EXPECT_EQ(host.Count(TVN_SELCHANGING) + host.Count(TVN_SELCHANGED), 0);
}

} // namespace

namespace {

TEST(ExplorerRedraw, AnEditAsksTheNextFocusedViewToRedraw)
{
    // The flag is global and outlives the test: cleared first so that the check means something,
    // and again at the end so that later tests do not find it set.
    g_bRedrawOnFocus = false;
    RequestViewRedraw();
    EXPECT_TRUE(g_bRedrawOnFocus);
    g_bRedrawOnFocus = false;
}

} // namespace
