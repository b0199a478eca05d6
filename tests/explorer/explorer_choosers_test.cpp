// The layer and table choosers behind the application's chooser services: the preselection, the
// text handed to the data model, the All Layers, All Electrical and All Drill commands, an empty
// choice, Cancel, and the explorer state they leave alone.

#include "explorer/vxselecttree.h"

#include "explorerfixture.h"

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Reduces each selected item to its text before the first space, so "L1 top" becomes "L1". The
// list keeps the order given by SelectedItemsInOrder, and the tests compare it as a list, so the
// order matters as well as the content.
QStringList SelectedTexts(const CVXTreeCtrl& tree)
{
    QStringList texts;
    for (QTreeWidgetItem* item : tree.SelectedItemsInOrder())
        texts << item->text(0).section(u' ', 0, 0);
    return texts;
}

// Builds the expected text with the data model's own formatter instead of a literal. The numbers
// are slots counted from zero, so {0, 1, 4} stands for L1, L2 and L5.
QString TextOf(CVXJob& job, std::vector<int> layers)
{
    CVXLayerSet set;
    for (int layer : layers)
        set.Add(layer);
    return CVXReverseLayerGroupParser::FabricateText(&job, set, 1);
}

// Gives each test a fresh job and a scripted user interface. Chooser dialogs are modal, so a test
// queues its script first and then calls the function that opens the dialog.
class ExplorerChoosers : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        job = MakeStandardJob();
        // Physical layer 5 and layer L10 (slot 9) are added for the command test, which expects P5
        // among the electrical layers and L10 among all layers.
        NamePhysical(*job, 5, QStringLiteral("Plane"), 16);
        AddLayer(*job, {.slot = 9, .toolList = 0, .phys = {5}, .name = QStringLiteral("gnd")});
        ui.previous = vx::SetUi(&ui.seam);
    }
    void TearDown() override
    {
        // The earlier interface goes back first, because the seam is a member of this fixture and
        // must not stay installed after it is destroyed. The two checks then fail a test whose
        // queued dialog never opened or whose seam recorded something unscripted.
        vx::SetUi(ui.previous);
        EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
        EXPECT_TRUE(ui.seam.Unscripted().isEmpty());
        ExplorerTest::TearDown();
    }
    // Adds the items one at a time with the Select flag alone, so each call extends the selection.
    // A failed ASSERT leaves only this helper; the calling test carries on.
    void Select(CVXTreeCtrl& tree, const QStringList& texts)
    {
        tree.clearSelection();
        for (const QString& text : texts) {
            QTreeWidgetItem* item = FindItem(tree, text);
            ASSERT_TRUE(item) << text.toStdString();
            tree.selectionModel()->select(tree.indexFromItem(item), QItemSelectionModel::Select);
        }
    }
    // Expect is keyed by the exact dialog class, while the scripts need only the base class. The
    // wrapper bridges the two and owns the script until the dialog runs.
    void ExpectLayers(std::function<void(CVXModalExplorer&)> script)
    {
        vx::test::ModalDriverSeam().Expect<CVXLayerSelectExplorer>(
            [script = std::move(script)](CVXLayerSelectExplorer& d) { script(d); });
    }

    std::unique_ptr<CVXJob> job;
    struct {
        vx::test::ScriptedUi seam;
        // What SetUi returned in SetUp, kept so that TearDown can put it back.
        vx::Ui* previous = nullptr;
    } ui;
};

TEST_F(ExplorerChoosers, TheLayerTextIsTheShortTextsTurnedIntoTheSetsText)
{
    CVXLayerSet none;
    CVXLayerSelectTreeCtrl tree(&none);
    tree.OnSetJob(job.get());
    // TreeTexts indents children, so the pattern keeps only lines that begin without a blank: the
    // top-level folders. The table folders of the full explorer are absent here.
    EXPECT_EQ(TreeTexts(tree).filter(QRegularExpression(QStringLiteral("^\\S"))),
              (QStringList{"Hole/Rout Layers", "Physical Layers", "Unassigned Layers"}));
    Select(tree, {"L1 top", "L2 bottom", "L5 probes"});
    EXPECT_EQ(tree.SelectedShortTexts(), "L1,L2,L5");
    // Short texts count from one and slots from zero: L1, L2 and L5 become slots 0, 1 and 4.
    EXPECT_EQ(tree.GetSelectionText(), TextOf(*job, {0, 1, 4}));
    // A physical layer stands for its layers; folders add nothing.
    Select(tree, {"Physical Layers", "P1 Top"});
    EXPECT_EQ(tree.SelectedShortTexts(), "P1");
    // P1 is resolved through the job to slots 0 and 4, that is L1 and L5, so the final text names
    // data layers although the short text said P1.
    EXPECT_EQ(tree.GetSelectionText(), TextOf(*job, {0, 4}));
}

TEST_F(ExplorerChoosers, SelectLayersStartsFromTheGroupAndTakesTheNewText)
{
    CVXLayerGroup group(QStringLiteral("L1"));
    ExpectLayers([](CVXModalExplorer& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Pick layers");
        EXPECT_EQ(dialog.Tree()->selectionMode(), QAbstractItemView::ExtendedSelection);
        EXPECT_EQ(SelectedTexts(*dialog.Tree()), QStringList{"L1"});
        // L1 belongs to P1, and the preselection opens that parent so that the chosen layer can be
        // seen.
        EXPECT_TRUE(FindItem(*dialog.Tree(), QStringLiteral("P1 Top"))->isExpanded());
        QTreeWidgetItem* bottom = FindItem(*dialog.Tree(), QStringLiteral("L2 bottom"));
        // Select without a clear flag adds L2 to the preselected L1. That is why the group ends
        // with slots 0 and 1 and not with slot 1 alone.
        dialog.Tree()->selectionModel()->select(dialog.Tree()->indexFromItem(bottom), QItemSelectionModel::Select);
        vx::test::Click(dialog, vx::IDOK);
    });
    // The last argument decides between a choice of several layers and of one: true gives
    // ExtendedSelection here, false gives SingleSelection in the last part of this test.
    EXPECT_TRUE(VXSelectLayers(job.get(), &group, QStringLiteral("Pick layers"), true));
    EXPECT_EQ(group.GetText(), TextOf(*job, {0, 1}));
    EXPECT_EQ(group.GetStyle(), 2);

    // Cancel changes nothing.
    group.SetSecondText(QStringLiteral("kept"));
    const QString before = group.GetText();
    ExpectLayers([](CVXModalExplorer& dialog) {
        // The selection is emptied before Cancel so that it differs from the group. Were it left
        // as it was, an unwanted write of the same layers could pass unnoticed.
        dialog.Tree()->clearSelection();
        vx::test::Click(dialog, vx::IDCANCEL);
    });
    EXPECT_FALSE(VXSelectLayers(job.get(), &group, QStringLiteral("Pick layers"), true));
    EXPECT_EQ(group.GetText(), before);
    EXPECT_EQ(group.GetSecondText(), "kept");

    // Nothing chosen: the data model's text of an empty set.
    ExpectLayers([](CVXModalExplorer& dialog) {
        EXPECT_EQ(dialog.Tree()->selectionMode(), QAbstractItemView::SingleSelection);
        dialog.Tree()->clearSelection();
        vx::test::Click(dialog, vx::IDOK);
    });
    // OK with an empty selection still counts as an answer: the call returns true, the text is
    // replaced and the second text "kept" is dropped. The table choosers treat the same situation
    // differently.
    EXPECT_TRUE(VXSelectLayers(job.get(), &group, QStringLiteral("Pick one"), false));
    EXPECT_EQ(group.GetText(), TextOf(*job, {}));
    EXPECT_TRUE(group.GetSecondText().isEmpty());
}

// One command and the selection it must leave. The cases run one after another on the same tree,
// so each starts from the selection of the one before.
struct CommandCase {
    const char* what;
    std::function<void(CVXLayerSelectTreeCtrl&)> run;
    QStringList selected;
};

TEST_F(ExplorerChoosers, AllLayersAllElectricalAndAllDrill)
{
    CVXLayerSet initial;
    // Slot 3 is shown as L4, which is the only item selected before the first command.
    initial.Add(3);
    TreeHost host;
    CVXLayerSelectTreeCtrl tree(&initial);
    host.Hold(&tree);
    host.show();
    tree.OnSetJob(job.get());
    ASSERT_EQ(SelectedTexts(tree), QStringList{"L4"});
    // Ctrl+A picks data layers without folders or physical layers, and the expected order is not
    // numeric: L3 leads, and L1 and L5, both of P1, stand together. Ctrl+E picks physical layers
    // instead. Ctrl+D picks the folder along with its layer; "Hole/Rout" is "Hole/Rout Layers" cut
    // at the blank by SelectedTexts.
    const CommandCase cases[] = {
        {"Ctrl+A", [](auto& t) { EXPECT_TRUE(vx::test::PressKey(&t, Qt::Key_A, Qt::ControlModifier)); },
         {"L3", "L1", "L5", "L2", "L10", "L4"}},
        {"Ctrl+E", [](auto& t) { EXPECT_TRUE(vx::test::PressKey(&t, Qt::Key_E, Qt::ControlModifier)); },
         {"P1", "P2", "P5"}},
        {"Ctrl+D", [](auto& t) { EXPECT_TRUE(vx::test::PressKey(&t, Qt::Key_D, Qt::ControlModifier)); },
         {"Hole/Rout", "L3"}},
        {"the menu's All Electrical",
         [this](auto& t) {
             // The answer has to be queued before the menu opens, and posted messages are
             // processed before the loop compares the selection.
             ui.seam.AnswerPopup(int(ID_SELECT_ALL_ELECTRICAL));
             t.ShowContextMenu(QPoint());
             vx::test::ProcessPostedMessages();
         },
         {"P1", "P2", "P5"}},
        {"the menu's Cancel",
         [this](auto& t) {
             // Cancel must leave the selection alone, so this case expects exactly what the
             // preceding All Electrical case chose. Moving it elsewhere in the table would change
             // the expected list.
             ui.seam.AnswerPopup(33413);
             t.ShowContextMenu(QPoint());
             vx::test::ProcessPostedMessages();
         },
         {"P1", "P2", "P5"}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.run(tree);
        EXPECT_EQ(SelectedTexts(tree), c.selected);
    }
    EXPECT_EQ(ui.seam.Popups().front(),
              (QStringList{"&All Layers\tCtrl+A", "All &Electrical\tCtrl+E", "All &Drill\tCtrl+D", "", "&Cancel\tESC"}));
    // Without a signal or plane layer, All Electrical chooses nothing.
    for (int n : {1, 2, 5})
        job->GetNthPhysicalLayer(n)->SetType(3);
    // P1, P2 and P5, the three that Ctrl+E chose above, have just been given another type. After
    // the rebuild the command must also leave no earlier selection behind.
    tree.Populate();
    tree.OnAllElectrical();
    EXPECT_TRUE(tree.SelectedItemsInOrder().isEmpty());
}

TEST_F(ExplorerChoosers, TableChoosersAnswerTheChosenNumber)
{
    // Table numbers count from zero: 5 preselects A6, and choosing A1 gives 0.
    int table = 5;
    vx::test::ModalDriverSeam().Expect<CVXApertureTableSelectExplorer>([](CVXApertureTableSelectExplorer& dialog) {
        EXPECT_EQ(SelectedTexts(*dialog.Tree()), QStringList{"A6"});
        EXPECT_EQ(TreeTexts(*dialog.Tree()), (QStringList{"Aperture Tables", "  A1", "  A6 Spare"}));
        dialog.Tree()->setCurrentItem(FindItem(*dialog.Tree(), QStringLiteral("A1")));
        vx::test::Click(dialog, vx::IDOK);
    });
    EXPECT_TRUE(VXSelectApertureTable(job.get(), &table, QStringLiteral("Apertures")));
    EXPECT_EQ(table, 0);

    // A number that names no listed table: nothing selected; OK with nothing keeps the number.
    table = 40;
    vx::test::ModalDriverSeam().Expect<CVXApertureTableSelectExplorer>([](CVXApertureTableSelectExplorer& dialog) {
        EXPECT_TRUE(dialog.Tree()->SelectedItemsInOrder().isEmpty());
        vx::test::Click(dialog, vx::IDOK);
    });
    // Unlike the layer chooser, OK without a selection returns false, so a caller sees the same
    // result as after Cancel.
    EXPECT_FALSE(VXSelectApertureTable(job.get(), &table, QStringLiteral("Apertures")));
    EXPECT_EQ(table, 40);

    int rack = 0;
    vx::test::ModalDriverSeam().Expect<CVXDrillTableSelectExplorer>([](CVXDrillTableSelectExplorer& dialog) {
        EXPECT_EQ(SelectedTexts(*dialog.Tree()), QStringList{"R1"});
        vx::test::Click(dialog, vx::IDCANCEL);
    });
    EXPECT_FALSE(VXSelectDrillTable(job.get(), &rack, QStringLiteral("Drills")));
    EXPECT_EQ(rack, 0);
    // Nothing is touched before OK, so the preselected R1 is itself the answer: the call returns
    // true and the number is 0 again.
    vx::test::ModalDriverSeam().Expect<CVXDrillTableSelectExplorer>(
        [](CVXDrillTableSelectExplorer& dialog) { vx::test::Click(dialog, vx::IDOK); });
    EXPECT_TRUE(VXSelectDrillTable(job.get(), &rack, QStringLiteral("Drills")));
    EXPECT_EQ(rack, 0);
}

TEST_F(ExplorerChoosers, AChooserWorksOnABusyJobAndLeavesTheExplorerStateAlone)
{
    // The job is busy before the tree receives it, so both the first population and the command
    // below have to work in that state.
    job->RaiseBusy();
    CVXLayerSet initial;
    initial.Add(0);
    CVXLayerSelectTreeCtrl tree(&initial);
    tree.OnSetJob(job.get());
    EXPECT_EQ(tree.topLevelItemCount(), 3);
    // Selects every layer in the chooser. The explorer's own fields on the data layer and the
    // physical layer must still be 0 afterwards, since the full explorer keeps its state there.
    tree.OnAllLayers();
    EXPECT_EQ(job->GetNthDataLayer(0)->explorerShown, 0);
    EXPECT_EQ(job->GetNthDataLayer(0)->explorerSelected, 0);
    EXPECT_EQ(job->GetNthPhysicalLayer(1)->explorerShown, 0);
    // A node made from two null pointers must report itself as not selected.
    EXPECT_FALSE(CVXPhysLyrListTreeNode(nullptr, nullptr).IsSelectedInTree());
    // Balances RaiseBusy before the fixture releases the job.
    job->LowerBusy();
}

} // namespace
