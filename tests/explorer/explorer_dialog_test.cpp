// The explorer bar and the explorer dialog: the dialog opened from the bar, the bar's focus
// check, the page for each selection, a page that refuses to apply, the pages after a
// repopulation, the dialog's answers to the edit bracket and its keys.

#include "explorer/vxexplorerbar.h"
#include "explorer/vxexplorerdlg.h"

#include "explorerfixture.h"

#include "vxdb/vxappservices.h"
#include "vxdb/vxrecordingdocument.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// A page that counts its loads and applies and answers as told.
class ProbePage : public CVXExplorerPlainPropPage {
public:
    explicit ProbePage(int templateId) : CVXExplorerPlainPropPage(templateId, QStringLiteral("Probe")) {}
    bool LoadFromSelection() override
    {
        ++loads;
        return true;
    }
    // Counts the call before the hook runs, so a refused apply is counted too. Returning false is
    // how a page keeps the sheet from moving on.
    bool ApplyChanges() override
    {
        ++applies;
        if (onApply)
            onApply();
        return accept;
    }
    int loads = 0;
    int applies = 0;
    bool accept = true;
    // Runs inside the apply, in the middle of a change of selection, which lets a test act on the
    // tree at that moment.
    std::function<void()> onApply;
};

// visualItemRect is in viewport coordinates, so the events go to the viewport and not to the tree.
// The item has to be laid out, with its parents expanded, or there is no rectangle to hit.
void Click(CVXTreeCtrl& tree, QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = tree.visualItemRect(item).center();
    vx::test::MousePress(tree.viewport(), at, modifiers);
    vx::test::MouseRelease(tree.viewport(), at, modifiers);
}

// Sends the double-click event alone, without the press and release that come before it with a
// real mouse. The event needs the position both in the viewport and on the screen.
void DoubleClick(CVXTreeCtrl& tree, QTreeWidgetItem* item)
{
    const QPoint at = tree.visualItemRect(item).center();
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(at), QPointF(tree.viewport()->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &event);
}

// Gives an empty text when there is no current item, so a comparison fails plainly instead of
// dereferencing null.
QString Current(const CVXTreeCtrl& tree)
{
    return tree.currentItem() ? tree.currentItem()->text(0) : QString();
}

// Runs the explorer dialog on a job tied to a recording document, with that job as the
// application's active one. Dialogs are driven by scripts that must end them with OK or Cancel.
class ExplorerDialog : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        job = MakeStandardJob(&document);
        // The bar gets the active job from these services when it opens the dialog, so a test can
        // take the job away by setting this pointer to null.
        services.job = job.get();
        previous = VXSetProcessAppServices(&services);
    }
    void TearDown() override
    {
        // The services are a member of this fixture, so the earlier ones are put back before it is
        // destroyed.
        VXSetProcessAppServices(previous);
        EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
        ExplorerTest::TearDown();
    }
    // Runs the dialog on the job with the script.
    int Run(std::function<void(CVXExplorer&)> script)
    {
        // The script is queued first because DoModal does not return until the dialog has ended.
        // Its return value is the button that ended it.
        vx::test::ModalDriverSeam().Expect<CVXExplorer>(std::move(script));
        CVXExplorer dialog(job.get());
        return dialog.DoModal();
    }

    // Declared before the job, which was given its address, so that it is destroyed after the job.
    VXRecordingDocument document;
    std::unique_ptr<CVXJob> job;
    JobServices services;
    IVXAppServices* previous = nullptr;
};

TEST_F(ExplorerDialog, ADoubleClickInTheBarOpensTheDialogAndCancelStillRefreshesTheBar)
{
    CVXExplorerBar bar(121, QStringLiteral("Lumora Explorer"), nullptr);
    bar.resize(300, 500);
    bar.show();
    // The job travels as a pointer in the message's last parameter and reaches the tree as a
    // descendant of the bar.
    vx::SendMessageToDescendants(&bar, vx::WM_EXPLORER_SETJOB, 0, reinterpret_cast<intptr_t>(job.get()));
    CVXExplorerTreeCtrl& tree = *bar.Tree();
    // The full explorer has six folders; the layer chooser shows three of them.
    ASSERT_EQ(tree.topLevelItemCount(), 6);
    vx::test::ModalDriverSeam().Expect<CVXExplorer>([&](CVXExplorer& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Lumora Explorer");
        EXPECT_TRUE(dialog.Tree()->IsHostedInDialog());
        // What a command of the dialog changed.
        job->GetNthDataLayer(3)->SetName(QStringLiteral("Renamed"));
        vx::test::Click(dialog, vx::IDCANCEL);
    });
    DoubleClick(tree, FindItem(tree, QStringLiteral("Aperture Tables")));
    // A reference to the driver's own list, so the later size checks see the runs added after this
    // line.
    const auto& runs = vx::test::ModalDriverSeam().Runs();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.front().templateId, IDD_EXPLORER);
    EXPECT_EQ(runs.front().result, vx::IDCANCEL);
    // The new name appears although the dialog was cancelled: Cancel does not undo what was done
    // in the job while it was open.
    EXPECT_TRUE(FindItem(tree, QStringLiteral("L4 Renamed")));

    // Enter opens it as well.
    vx::test::ModalDriverSeam().Expect<CVXExplorer>([](CVXExplorer& dialog) { vx::test::Click(dialog, vx::IDOK); });
    vx::test::PressKey(&tree, Qt::Key_Return);
    EXPECT_EQ(runs.size(), 2);
    EXPECT_EQ(runs.back().result, vx::IDOK);

    // Without an active job nothing opens.
    services.job = nullptr;
    DoubleClick(tree, FindItem(tree, QStringLiteral("Aperture Tables")));
    EXPECT_EQ(runs.size(), 2);
}

TEST_F(ExplorerDialog, TheBarsTreeIsRebuiltOnTheFocusOnlyWhenTheJobChanged)
{
    CVXExplorerBar bar(121, QStringLiteral("Lumora Explorer"), nullptr);
    vx::SendMessageToDescendants(&bar, vx::WM_EXPLORER_SETJOB, 0, reinterpret_cast<intptr_t>(job.get()));
    int populations = 0;
    // Connected after the job was set, so the first population is not counted.
    QObject::connect(bar.Tree(), &CVXTreeCtrl::populated, [&] { ++populations; });
    // The focus event is sent directly, so the test does not depend on a visible or active window.
    auto focus = [&] {
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(bar.Tree(), &in);
    };
    focus();
    EXPECT_EQ(populations, 0);
    // The job is changed without telling the tree. The next focus finds the difference and
    // rebuilds once; the one after that finds none, which shows that the rebuild also renewed what
    // the check compares with.
    job->GetNthPhysicalLayer(4)->SetName(QStringLiteral("Paste"));
    focus();
    EXPECT_EQ(populations, 1);
    EXPECT_TRUE(FindItem(*bar.Tree(), QStringLiteral("P4 Paste")));
    focus();
    EXPECT_EQ(populations, 1);
    // The edit bracket goes ahead in the bar.
    EXPECT_EQ(bar.Tree()->NotifyParent(1), 1);
}

struct PageCase {
    const char* what;
    QStringList selection; // item texts, in selection order
    int page;
};

// Checks the choice of page on its own: nodes are collected by text and passed straight to the
// function, with no dialog and no real selection.
TEST_F(ExplorerDialog, EachSelectionHasItsPage)
{
    // Slots 6 and 7 appear as L7 and L8. They add kinds of layer that the cases below mix with the
    // standard job's layers.
    AddLayer(*job, {.slot = 6, .toolList = 384, .phys = {2}, .name = QStringLiteral("parts")});
    AddLayer(*job, {.slot = 7, .toolList = 130, .phys = {2}, .name = QStringLiteral("blind")});
    CVXExplorerTreeCtrl tree(true);
    tree.OnSetJob(job.get());
    // The first node matters, not just the mixture: L5 before L1 gives the drill layer page, while
    // L1 before L5 gives the empty page. Several items of one kind share their page, as A1 and A6
    // do, and a folder together with a layer gives the empty page.
    const PageCase cases[] = {
        {"nothing", {}, IDD_EMPTY_PAGE},
        {"Hole/Rout Layers", {"Hole/Rout Layers"}, IDD_HOLES_ROUTS_PAGE},
        {"Physical Layers", {"Physical Layers"}, IDD_PHYS_LAYERS_PAGE},
        {"Unassigned Layers", {"Unassigned Layers"}, IDD_UNASSIGNED_PAGE},
        {"Aperture Tables", {"Aperture Tables"}, IDD_APERTURE_TABLES_PAGE},
        {"Drill Tables", {"Drill Tables"}, IDD_DRILL_TABLES_PAGE},
        {"Probe Tables", {"Probe Tables"}, IDD_PROBE_TABLES_PAGE},
        {"a physical layer", {"P1 Top"}, IDD_PHYS_LAYER_PAGE},
        {"tables", {"A1", "A6"}, IDD_APERTURE_TABLE_PAGE},
        {"a drill table", {"R1"}, IDD_DRILL_TABLE_PAGE},
        {"a probe table", {"PT1"}, IDD_PROBE_TABLE_PAGE},
        {"aperture layers", {"L1 top", "L2 bottom"}, IDD_DATA_LAYER_PAGE},
        {"drill layers", {"L3 drill", "L8 blind"}, IDD_DRILL_LAYER_PAGE},
        {"an aperture layer with a drill layer", {"L1 top", "L3 drill"}, IDD_EMPTY_PAGE},
        {"parts first, then probes", {"L7 parts", "L5 probes"}, IDD_EMPTY_PAGE},
        {"probes first, then apertures", {"L5 probes", "L1 top"}, IDD_DRILL_LAYER_PAGE},
        {"apertures first, then probes", {"L1 top", "L5 probes"}, IDD_EMPTY_PAGE},
        {"a folder with a layer", {"Physical Layers", "P1 Top"}, IDD_EMPTY_PAGE},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CVXExplorerTreeNode*> nodes;
        for (const QString& text : c.selection) {
            QTreeWidgetItem* item = FindItem(tree, text);
            ASSERT_TRUE(item) << text.toStdString();
            // Pushed in the order of the case, which stands for the order of selection.
            nodes.push_back(CVXTreeCtrl::NodeOf(item));
        }
        EXPECT_EQ(ExplorerPageTemplateFor(nodes), c.page);
    }
}

TEST_F(ExplorerDialog, TheSheetShowsTheFoldersPageAndTheEmptyPageForTheRest)
{
    Run([&](CVXExplorer& dialog) {
        CVXExplorerTreeCtrl& tree = *dialog.Tree();
        // Nothing is selected when the dialog opens, so it starts with the empty page.
        EXPECT_EQ(dialog.Sheet().GetShownPage()->GetTemplateId(), IDD_EMPTY_PAGE);
        Click(tree, FindItem(tree, QStringLiteral("Drill Tables")));
        EXPECT_EQ(dialog.Sheet().GetShownPage()->GetTemplateId(), IDD_DRILL_TABLES_PAGE);
        // The page has to hold the node of the item just chosen, not merely be the right kind of
        // page.
        EXPECT_EQ(dialog.Sheet().GetShownPage()->GetFirstNode(), CVXTreeCtrl::NodeOf(tree.currentItem()));
        // The count stays at 1 after each change: the sheet swaps its page instead of collecting
        // pages.
        EXPECT_EQ(dialog.Sheet().GetPageCount(), 1);
        Click(tree, FindItem(tree, QStringLiteral("Physical Layers")));
        // Two steps are needed: the first opens the folder and leaves the caret there, the second
        // moves to its first child, P1 Top.
        tree.MoveCaretRight();
        tree.MoveCaretRight();
        EXPECT_EQ(Current(tree), "P1 Top");
        EXPECT_EQ(dialog.Sheet().GetShownPage()->GetTemplateId(), IDD_PHYS_LAYER_PAGE);
        EXPECT_EQ(dialog.Sheet().GetPageCount(), 1);
        vx::test::Click(dialog, vx::IDOK);
    });
}

TEST_F(ExplorerDialog, APageThatCannotApplyKeepsTheSelectionAndTheDialog)
{
    // Lives outside the dialog, so its counters can still be read after the dialog is gone.
    ProbePage page(IDD_APERTURE_TABLES_PAGE);
    const int result = Run([&](CVXExplorer& dialog) {
        // Takes the place of the normal page for this template and must be set before the folder
        // is selected.
        dialog.Sheet().SetPage(IDD_APERTURE_TABLES_PAGE, &page);
        CVXExplorerTreeCtrl& tree = *dialog.Tree();
        Click(tree, FindItem(tree, QStringLiteral("Aperture Tables")));
        ASSERT_EQ(dialog.Sheet().GetShownPage(), &page);
        // From here each attempt to leave the page calls ApplyChanges and is turned down. The
        // counter goes 1 for the click, 2 for the arrow key and 3 for OK; the accepted click makes
        // it 4.
        page.accept = false;
        Click(tree, FindItem(tree, QStringLiteral("Drill Tables")));
        EXPECT_EQ(page.applies, 1);
        // The click on Drill Tables must leave no trace: the old folder is still the only selected
        // item and its page is still shown.
        EXPECT_EQ(tree.SelectedItemsInOrder(), QList<QTreeWidgetItem*>{FindItem(tree, QStringLiteral("Aperture Tables"))});
        EXPECT_EQ(dialog.Sheet().GetShownPage(), &page);
        // The keyboard's caret stays as well.
        QTest::keyClick(&tree, Qt::Key_Down);
        EXPECT_EQ(page.applies, 2);
        EXPECT_EQ(Current(tree), "Aperture Tables");
        vx::test::Click(dialog, vx::IDOK);
        // OK goes through the page as well, so a refusal keeps the dialog open.
        EXPECT_FALSE(dialog.IsEnded());
        EXPECT_EQ(page.applies, 3);
        // Needed for the script to finish, since OK cannot end the dialog while the page refuses.
        page.accept = true;
        Click(tree, FindItem(tree, QStringLiteral("Drill Tables")));
        EXPECT_EQ(page.applies, 4);
        EXPECT_EQ(dialog.Sheet().GetShownPage()->GetTemplateId(), IDD_DRILL_TABLES_PAGE);
        vx::test::Click(dialog, vx::IDOK);
    });
    EXPECT_EQ(result, vx::IDOK);
}

TEST_F(ExplorerDialog, AfterARepopulationThePageShowsTheNewNodesWithoutApplying)
{
    ProbePage page(IDD_APERTURE_TABLES_PAGE);
    Run([&](CVXExplorer& dialog) {
        dialog.Sheet().SetPage(IDD_APERTURE_TABLES_PAGE, &page);
        CVXExplorerTreeCtrl& tree = *dialog.Tree();
        Click(tree, FindItem(tree, QStringLiteral("Aperture Tables")));
        // Showing the page has already loaded it, so the test counts from here.
        const int loads = page.loads;
        // A command ends in a repopulation.
        tree.Populate();
        EXPECT_EQ(page.applies, 0);
        EXPECT_EQ(page.loads, loads + 1);
        EXPECT_EQ(page.GetFirstNode(), CVXTreeCtrl::NodeOf(FindItem(tree, QStringLiteral("Aperture Tables"))));

        // A page whose apply asks for a repopulation: the change of selection completes first,
        // then the tree is rebuilt and the new page gets the new nodes.
        page.onApply = [&] { EXPECT_EQ(tree.Populate(), 0); };
        QTreeWidgetItem* before = FindItem(tree, QStringLiteral("Drill Tables"));
        Click(tree, before);
        // The same item pointer shows that the rebuild has not happened yet, although the click is
        // complete and Drill Tables is current.
        EXPECT_EQ(FindItem(tree, QStringLiteral("Drill Tables")), before);
        EXPECT_EQ(Current(tree), "Drill Tables");
        // The postponed rebuild runs here. It replaces the items, so the folder is looked up again
        // below and the pointer in before must not be used any more.
        vx::test::ProcessPostedMessages();
        QTreeWidgetItem* after = FindItem(tree, QStringLiteral("Drill Tables"));
        EXPECT_TRUE(after->isSelected());
        CVXExplorerPropPage* shown = dialog.Sheet().GetShownPage();
        EXPECT_EQ(shown->GetTemplateId(), IDD_DRILL_TABLES_PAGE);
        EXPECT_EQ(shown->GetFirstNode(), CVXTreeCtrl::NodeOf(after));
        // Still 1: the rebuild carried the selection over to the new items without applying the
        // page a second time.
        EXPECT_EQ(page.applies, 1);
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST_F(ExplorerDialog, TheEditBracketInTheDialog)
{
    Run([&](CVXExplorer& dialog) {
        // 1 asks whether an edit may begin and 0 ends one; the dialog answers 1 to both and leaves
        // the document unmarked. Only 2 marks it modified.
        EXPECT_EQ(vx::SendMessage(&dialog, vx::WM_EXPLORER_EDIT, 1), 1);
        EXPECT_EQ(vx::SendMessage(&dialog, vx::WM_EXPLORER_EDIT, 0), 1);
        EXPECT_FALSE(document.modified);
        EXPECT_EQ(vx::SendMessage(&dialog, vx::WM_EXPLORER_EDIT, 2), 1);
        EXPECT_TRUE(document.modified);
        // Exactly one hint was recorded, so the messages with 1 and 0 sent none to the document.
        EXPECT_EQ(document.hints, std::vector<int>{2});
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

TEST_F(ExplorerDialog, CtrlArrowsMoveTheCaretEscEndsADragAndPageKeysStayAway)
{
    Run([&](CVXExplorer& dialog) {
        CVXExplorerTreeCtrl& tree = *dialog.Tree();
        Click(tree, FindItem(tree, QStringLiteral("Physical Layers")));
        // Each step starts where the one before it ended, so the order is part of the test. Right
        // opens the folder without moving, Plus then goes to P1 Top, Left returns to the parent,
        // and Minus closes the folder while the caret stays.
        const struct {
            int key;
            Qt::KeyboardModifiers modifiers;
            const char* current;
        } steps[] = {
            {Qt::Key_Right, Qt::ControlModifier, "Physical Layers"},
            {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "P1 Top"},
            {Qt::Key_Down, Qt::ControlModifier, "P2 Bottom"},
            {Qt::Key_Up, Qt::ControlModifier, "P1 Top"},
            {Qt::Key_Left, Qt::ControlModifier, "Physical Layers"},
            {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "Physical Layers"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.current);
            // True means that the key was handled by the tree.
            EXPECT_TRUE(vx::test::PressKey(&tree, step.key, step.modifiers));
            EXPECT_EQ(Current(tree), step.current);
        }
        // Confirms the last step, whose effect cannot be seen from the current item alone.
        EXPECT_FALSE(FindItem(tree, QStringLiteral("Physical Layers"))->isExpanded());
        // Page keys never reach the page.
        EXPECT_TRUE(vx::test::PressKey(dialog.Sheet().GetShownPage(), Qt::Key_PageUp));
        EXPECT_TRUE(vx::test::PressKey(dialog.Sheet().GetShownPage(), Qt::Key_PageDown, Qt::ControlModifier));

        // Esc during a drag ends the drag, not the dialog.
        Click(tree, FindItem(tree, QStringLiteral("Drill Tables")));
        // Taken after the click has selected the folder, so the press below lands on an item that
        // is already selected.
        const QPoint from = tree.visualItemRect(FindItem(tree, QStringLiteral("Drill Tables"))).center();
        vx::test::MousePress(tree.viewport(), from);
        // Moves 20 pixels with the button held, far enough to begin a drag; the ASSERT makes sure
        // of it, since without a drag Esc would be tested in the wrong state.
        vx::test::MouseMove(tree.viewport(), from + QPoint(0, 20), Qt::LeftButton);
        ASSERT_TRUE(tree.IsDragging());
        EXPECT_TRUE(vx::test::PressKey(&tree, Qt::Key_Escape));
        EXPECT_FALSE(tree.IsDragging());
        EXPECT_FALSE(dialog.IsEnded());
        // Esc ended the drag with the button still down, so the release is sent to leave the mouse
        // in a normal state before the dialog is closed.
        vx::test::MouseRelease(tree.viewport(), from + QPoint(0, 20));
        vx::test::Click(dialog, vx::IDCANCEL);
    });
}

} // namespace
