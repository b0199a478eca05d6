// Drops in the explorer tree, end to end by mouse events: which targets accept which dragged
// type, a data layer moved onto a physical layer, a table Ctrl-dropped into a new layer, part
// layers onto the Physical Layers folder, and refusals with their messages.

#include "explorer/vxexplorerdialogs.h"
#include "explorer/vxexplorertree.h"

#include "explorerfixture.h"

#include "vxdb/vxprompter.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Drag and DragSelection return with the button held over the target, so a test can look at the
// state in mid-drag. It then calls Drop with the same target, or cancels and releases.
class ExplorerDrop : public ExplorerEditTest {
protected:
    void SetUp() override
    {
        ExplorerEditTest::SetUp();
        // Shown as "L6 parts", and on no physical layer because phys is empty. It has to be in the
        // job before ShowTree for the tests to find it by that label.
        AddLayer(*job, {.slot = 5, .toolList = 384, .phys = {}, .name = QStringLiteral("parts")});
        ShowTree();
    }
    // Searches the tree at every call, which matters after a drop: labels carry the slot number,
    // so a moved layer has a new one.
    QTreeWidgetItem* Item(const char* text) { return FindItem(tree, QString::fromLatin1(text)); }
    QPoint At(const char* text) { return tree.visualItemRect(Item(text)).center(); }
    void Drag(const char* from, const char* to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Opens everything first, since an item under a collapsed parent has no rectangle to aim
        // at.
        tree.expandAll();
        tree.clearSelection();
        tree.setCurrentItem(Item(from));
        // The press has no modifiers even for a Ctrl drag, because in Qt's extended selection a
        // Ctrl press toggles the item instead of just picking it up. The modifiers come in with
        // the last move.
        vx::test::MousePress(tree.viewport(), At(from));
        vx::test::MouseMove(tree.viewport(), At(from) + QPoint(0, 12), Qt::LeftButton);
        vx::test::MouseMove(tree.viewport(), At(to), Qt::LeftButton, modifiers);
    }
    // Drags the items of texts (selected in that order) from the first onto to.
    void DragSelection(const std::vector<const char*>& texts, const char* to)
    {
        tree.expandAll();
        tree.clearSelection();
        for (const char* text : texts)
            tree.selectionModel()->select(tree.indexFromItem(Item(text)), QItemSelectionModel::Select);
        // Pressing on an item that is already selected keeps the others selected, so the whole set
        // is dragged.
        vx::test::MousePress(tree.viewport(), At(texts.front()));
        vx::test::MouseMove(tree.viewport(), At(texts.front()) + QPoint(0, 12), Qt::LeftButton);
        vx::test::MouseMove(tree.viewport(), At(to), Qt::LeftButton);
    }
    // The point is worked out again from the present layout. Pass the modifiers here too for a
    // copy, since those of the release decide.
    void Drop(const char* to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        vx::test::MouseRelease(tree.viewport(), At(to), modifiers);
    }
};

TEST_F(ExplorerDrop, EachDraggedTypeAcceptsItsTargetsOnly)
{
    const QStringList targets = {"Hole/Rout Layers", "Unassigned Layers", "Physical Layers", "Aperture Tables",
                                 "Drill Tables",     "Probe Tables",      "P2 Bottom",       "L2 bottom",
                                 "A6 Spare",         "R1",                "PT1"};
    struct Case {
        const char* dragged;
        QStringList accepted;
    };
    // Each row lists every accepted target; the rest of targets must be refused. An item is not
    // accepted on itself, as "A6 Spare" and "R1" show, and "PT1" goes nowhere, not even to Probe
    // Tables.
    const std::vector<Case> cases = {
        {"A6 Spare", {"Unassigned Layers", "Physical Layers", "Aperture Tables", "Drill Tables", "L2 bottom"}},
        {"R1", {"Hole/Rout Layers", "Unassigned Layers", "Aperture Tables", "Drill Tables", "L2 bottom"}},
        {"P1 Top", {"Unassigned Layers", "Physical Layers", "P2 Bottom"}},
        {"L4 Scratch", {"Hole/Rout Layers", "Unassigned Layers", "Physical Layers", "P2 Bottom", "L2 bottom"}},
        {"PT1", {}},
    };
    for (const Case& c : cases) {
        // The answer depends on what is being dragged, so a real drag has to be under way. Probe
        // Tables is a good place to hold it, being in no row's accepted list.
        Drag(c.dragged, "Probe Tables");
        for (const QString& target : targets) {
            QTreeWidgetItem* item = FindItem(tree, target);
            ASSERT_TRUE(item) << target.toStdString();
            EXPECT_EQ(tree.CanDropExplorerItems(item), c.accepted.contains(target))
                << c.dragged << " on " << target.toStdString();
        }
        tree.CancelDrag();
        // The cancelled drag leaves the button down; this release frees it for the press of the
        // next case.
        vx::test::MouseRelease(tree.viewport(), At("Probe Tables"));
    }
}

TEST_F(ExplorerDrop, AnUnassignedLayerDraggedOntoAPhysicalLayerMovesThere)
{
    Drag("L4 Scratch", "P2 Bottom");
    ASSERT_TRUE(tree.IsDragging());
    ASSERT_EQ(tree.DropTarget(), Item("P2 Bottom"));
    Drop("P2 Bottom");
    // The host hears 1 before the edit and 0 after it.
    EXPECT_EQ(host.edits, (std::vector<int>{1, 0}));
    EXPECT_EQ(Named("Scratch")->GetPhysicalLayerMembership(), 2);
    // The layer came from slot 3 and now has number 0, the front of the list. That is why its
    // label changes from "L4 Scratch" to "L1 Scratch" below.
    EXPECT_EQ(Named("Scratch")->GetLayerNum(), 0);
    EXPECT_TRUE(document.modified);
    EXPECT_TRUE(prompter.Log().isEmpty());
    // The tree shows it under Bottom.
    QTreeWidgetItem* moved = Item("L1 Scratch");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->parent(), Item("P2 Bottom"));
    tree.scrollToItem(moved);
    // The picture is only for looking at; the result of save is not tested.
    host.grab().save(QStringLiteral("/tmp/explorer-after-drop.png"));
}

TEST_F(ExplorerDrop, ATableCtrlDroppedOnUnassignedMakesALayerWithACopy)
{
    Drag("A6 Spare", "Unassigned Layers", Qt::ControlModifier);
    Drop("Unassigned Layers", Qt::ControlModifier);
    // The new layer goes in at slot 0, ahead of the existing ones.
    const CVXDataLayer* made = job->GetNthDataLayer(0);
    EXPECT_EQ(made->GetName(), QStringLiteral("New Data Layer"));
    EXPECT_FALSE(made->IsOnAnyPhysicalLayer());
    ASSERT_TRUE(made->GetToolList());
    // The layer refers to a copy of the table and not to Spare itself, because Ctrl was down at
    // the release.
    EXPECT_EQ(made->GetToolList()->GetName(), QStringLiteral("Copy of Spare"));
}

TEST_F(ExplorerDrop, RefusalsSayWhyAndChangeNothing)
{
    struct Case {
        const char* dragged;
        const char* target;
        QString message;
    };
    // The cases run on one job, so each needs the labels the one before left: a refusal that still
    // moved a layer would break the lookup of "L6 parts" or "L1 top" in a later case.
    const std::vector<Case> cases = {
        {"R1", "L6 parts", QStringLiteral("Assigning a Drill Table to a Part layer is unsupported")},
        {"L6 parts", "L1 top", QStringLiteral("Turning a part layer into a pad/trace layer is unsupported")},
        {"L6 parts", "Hole/Rout Layers", QStringLiteral("Turning a part layer into a hole/rout layer is unsupported")},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a count of 1 means exactly one message from this drop.
        prompter.Clear();
        document.modified = false;
        Drag(c.dragged, c.target);
        Drop(c.target);
        ASSERT_EQ(prompter.Log().size(), 1) << c.dragged << " on " << c.target;
        EXPECT_EQ(prompter.Log().front().text, c.message);
        EXPECT_FALSE(document.modified) << c.dragged << " on " << c.target;
    }
}

TEST_F(ExplorerDrop, PartLayersOnThePhysicalLayersFolderGetAPartsLayer)
{
    Drag("L6 parts", "Physical Layers");
    Drop("Physical Layers");
    // The new physical layer becomes number 1, pushing the former first one down, and the
    // membership of 1 checked below therefore means the new layer.
    const CVXPhysicalLayer* made = job->GetNthPhysicalLayer(1);
    EXPECT_EQ(made->GetName(), QStringLiteral("New Physical Layer"));
    EXPECT_EQ(made->GetType(), 6);
    EXPECT_EQ(Named("parts")->GetPhysicalLayerMembership(), 1);
    // Any raise of the busy count during the drop must have been undone by its end.
    EXPECT_EQ(job->GetBusyCount(), 0);
}

// Layers made from aperture tables 0, 1 and 5 stand in that order in slots 0 to 2. Drill tables
// 128, 129 and 130 end as 130, 129, 128, the result one gets by putting each new layer in at slot
// 0 in turn.
TEST_F(ExplorerDrop, ApertureTablesKeepTheirOrderAndDrillTablesReverseIt)
{
    job->GetToolList(1)->SetName(QStringLiteral("Two"));
    job->GetToolList(129)->SetName(QStringLiteral("Second"));
    job->GetToolList(130)->SetName(QStringLiteral("Third"));
    // The names were set directly in the job, so the tree is filled again to show labels such as
    // "A2 Two" and "R3 Third", by which the items are picked.
    tree.Populate();
    DragSelection({"A1", "A2 Two", "A6 Spare"}, "Unassigned Layers");
    Drop("Unassigned Layers");
    EXPECT_EQ(job->GetNthDataLayer(0)->GetToolListNum(), 0);
    EXPECT_EQ(job->GetNthDataLayer(1)->GetToolListNum(), 1);
    EXPECT_EQ(job->GetNthDataLayer(2)->GetToolListNum(), 5);

    DragSelection({"R1", "R2 Second", "R3 Third"}, "Hole/Rout Layers");
    Drop("Hole/Rout Layers");
    // These three stand in front of the layers of the first drop, so slots 0 to 2 now hold the
    // drill tables.
    EXPECT_EQ(job->GetNthDataLayer(0)->GetToolListNum(), 130);
    EXPECT_EQ(job->GetNthDataLayer(1)->GetToolListNum(), 129);
    EXPECT_EQ(job->GetNthDataLayer(2)->GetToolListNum(), 128);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(job->GetNthDataLayer(i)->GetName(), QStringLiteral("New Data Layer"));
        EXPECT_TRUE(job->GetNthDataLayer(i)->IsExplicitlyOnNthPhysicalLayer(0));
    }
}

TEST_F(ExplorerDrop, MixedLayersOnThePhysicalLayersFolderLeaveNoEmptyPhysicalLayer)
{
    // A physical layer added by the drop would take number 1, as it does for part layers, and the
    // name found there would change.
    const QString before = job->GetNthPhysicalLayer(1)->GetName();
    // The first item alone would be acceptable and the second is of the other kind, so the mix
    // must be noticed before anything is created.
    DragSelection({"L1 top", "L3 drill"}, "Physical Layers");
    Drop("Physical Layers");
    ASSERT_EQ(Warnings(), 1);
    EXPECT_EQ(prompter.Log().front().text,
              QStringLiteral("You cannot mix data layers and hole/rout layers in a single drag/drop operation."));
    EXPECT_EQ(job->GetNthPhysicalLayer(1)->GetName(), before);
    EXPECT_EQ(Named("top.gbr")->GetPhysicalLayerMembership(), 1);
    EXPECT_FALSE(document.modified);
}

} // namespace
