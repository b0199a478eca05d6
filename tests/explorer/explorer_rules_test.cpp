// The explorer's rules by selection: every update rule (in the bar and in the dialog), every
// key row, the context menu of each selection type, and the same through a real tree.

#include "explorer/vxexplorerrules.h"
#include "explorer/vxexplorertree.h"

#include "explorerfixture.h"

#include "vx/popupmenu.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// The rules are tested twice: as plain functions on selections made by hand, and through a real
// tree whose items are selected. A selection is a type, a count, two flags for the kind of data
// layer and whether the tree is in the dialog; Sel builds one, so a test row needs no tree.
// ExplorerUpdateRule says whether a command is enabled, and ExplorerKeyCommand says which command
// a key runs. In the tree tests a scripted Ui answers the popup menus and the recording tree
// collects the commands, with a menu choice arriving only after the posted messages are processed.
ExplorerSelection Sel(int type, int count, bool dataLayers = false, bool holesRouts = false, bool hosted = false)
{
    return {type, count, dataLayers, holesRouts, hosted};
}

// The argument is a copy, so the same selection can be tried outside the dialog and inside it.
ExplorerSelection Hosted(ExplorerSelection s)
{
    s.hosted = true;
    return s;
}

// Each row of the update rules: its ids, selections that enable them and selections that grey
// them.
struct RuleRow {
    std::vector<uint32_t> ids;
    std::vector<ExplorerSelection> enabling;
    std::vector<ExplorerSelection> greying;
};

TEST(ExplorerRules, EveryUpdateRule)
{
    // Count 0 stands for an empty selection, which has no type of its own.
    const ExplorerSelection none = Sel(ENT_MIXED, 0);
    const ExplorerSelection pads3 = Sel(ENT_DATA_LAYER, 3, true);
    const ExplorerSelection pads1 = Sel(ENT_DATA_LAYER, 1, true);
    const ExplorerSelection holes2 = Sel(ENT_DATA_LAYER, 2, false, true);
    const ExplorerSelection holes1 = Sel(ENT_DATA_LAYER, 1, false, true);
    // Data layers with neither flag set are of mixed kinds. The pad commands and the hole commands
    // both refuse them.
    const ExplorerSelection mixedLayers = Sel(ENT_DATA_LAYER, 3);
    // The enabling counts tell the rules apart: a row that lists Sel(8, 1) and Sel(8, 3) accepts
    // any number, while one that greys Sel(8, 3) needs exactly one item. The row for 33348 accepts
    // one data layer of whatever kind. The row with no enabling selections is grey for each
    // selection tried. In the last row the same selections are enabled outside the dialog and grey
    // inside it.
    const RuleRow rows[] = {
        {{33305, 33308, 33313}, {Sel(8, 1), Sel(8, 3)}, {Sel(9, 1), none}},
        {{33304, 33306, 33309, 33311, 33314, 33315, 33316, 33550}, {Sel(8, 1)}, {Sel(8, 3), Sel(5, 1)}},
        {{33318, 33319, 33320, 33435}, {Sel(5, 1)}, {Sel(8, 1), none}},
        {{33328, 33329, 33330, 33333, 33335, 33336}, {pads1, pads3}, {holes1, mixedLayers, Sel(10, 1)}},
        {{33331, 33332}, {pads1}, {pads3, holes1}},
        {{33344, 33345, 33346, 33347, 33349, 33351, 33352}, {holes1, holes2}, {pads1, mixedLayers}},
        {{33348}, {pads1, holes1, Sel(ENT_DATA_LAYER, 1)}, {pads3, Sel(10, 1)}},
        {{33355, 33357, 33362}, {Sel(9, 1), Sel(9, 4)}, {Sel(8, 1)}},
        {{33354, 33356, 33358, 33360, 33363, 33364, 33365, 33551}, {Sel(9, 1)}, {Sel(9, 2)}},
        {{33367, 33368, 33369, 33370}, {Sel(6, 1)}, {Sel(9, 1)}},
        {{33371, 33372, 33373, 33375, 33524}, {Sel(1, 1)}, {holes1, none}},
        {{33378, 33379, 33380, 33385, 33387, 33388, 33782}, {Sel(10, 1), Sel(10, 5)}, {Sel(3, 1), pads1}},
        {{33381, 33382, 33383, 33384}, {Sel(10, 1)}, {Sel(10, 2)}},
        {{33390, 33391, 33392, 33523}, {Sel(3, 1)}, {Sel(10, 1)}},
        {{33400, 33402, 33406}, {Sel(12, 1), Sel(12, 2)}, {Sel(7, 1)}},
        {{33399, 33403, 33404, 33407, 33408, 33434, 33440, 33552}, {Sel(12, 1)}, {Sel(12, 2)}},
        {{33410, 33411, 33442}, {Sel(7, 1)}, {Sel(12, 1)}},
        {{33401, 33441}, {}, {Sel(12, 1), Sel(7, 1), none}},
        {{33430, 33431, 33432, 33433, 33522}, {Sel(2, 1)}, {Sel(3, 1), pads1}},
        {{33312, 33334, 33341, 33350, 33361, 33386, 33397, 33405}, {Sel(8, 1), pads1, none}, {Hosted(Sel(8, 1)), Hosted(pads1)}},
    };
    size_t ids = 0;
    for (const RuleRow& row : rows) {
        for (uint32_t id : row.ids) {
            SCOPED_TRACE(id);
            ++ids;
            bool enabled = false;
            for (const ExplorerSelection& s : row.enabling) {
                // The return value says whether the id has a rule at all, and the answer itself
                // comes back through enabled. Without the ASSERT, an id with no rule would be
                // judged by the value left from the step before.
                ASSERT_TRUE(ExplorerUpdateRule(id, s, &enabled));
                EXPECT_TRUE(enabled);
                // Being in the dialog matters only to Properties.
                if (row.ids.front() != 33312) {
                    // The Properties row is recognised by its first id, so 33312 has to stay at
                    // the front of that row.
                    ASSERT_TRUE(ExplorerUpdateRule(id, Hosted(s), &enabled));
                    EXPECT_TRUE(enabled);
                }
            }
            for (const ExplorerSelection& s : row.greying) {
                ASSERT_TRUE(ExplorerUpdateRule(id, s, &enabled));
                EXPECT_FALSE(enabled);
            }
        }
    }
    // The rows above hold 95 ids and so does the list of ids with a rule. A rule added or removed
    // without a matching change in the table breaks one of the two counts.
    EXPECT_EQ(ids, 95u);
    EXPECT_EQ(ExplorerUpdateIds().size(), 95u);
    // Layer Information, the keys and the Cancel items have no rule.
    bool enabled = false;
    // Here false is the return value, meaning that no rule exists; enabled is not looked at.
    for (uint32_t id : {33538u, 33539u, 33414u, 33428u, 33604u, 33374u, 33303u})
        EXPECT_FALSE(ExplorerUpdateRule(id, Sel(8, 1), &enabled)) << id;
}

struct KeyCase {
    uint32_t key;
    ExplorerSelection selection;
    uint32_t command; // 0: the key does nothing
};

TEST(ExplorerRules, EveryKeyRow)
{
    const ExplorerSelection pads = Sel(ENT_DATA_LAYER, 2, true);
    // The single layers stand beside the pairs because N and S act on exactly one: N gives 33331
    // for one pad layer and nothing for two.
    const ExplorerSelection pad = Sel(ENT_DATA_LAYER, 1, true);
    const ExplorerSelection holes = Sel(ENT_DATA_LAYER, 2, false, true);
    const ExplorerSelection hole = Sel(ENT_DATA_LAYER, 1, false, true);
    const ExplorerSelection mixedLayers = Sel(ENT_DATA_LAYER, 3);
    const KeyCase cases[] = {
        {ID_EXPLORER_KEY_B, holes, 33346}, {ID_EXPLORER_KEY_B, Sel(1, 1), 33371}, {ID_EXPLORER_KEY_B, pads, 0},
        {ID_EXPLORER_KEY_E, pads, 33329}, {ID_EXPLORER_KEY_E, holes, 33345}, {ID_EXPLORER_KEY_E, Sel(10, 2), 33379},
        {ID_EXPLORER_KEY_E, Sel(1, 1), 33524}, {ID_EXPLORER_KEY_E, Sel(2, 1), 33522}, {ID_EXPLORER_KEY_E, Sel(3, 1), 33523},
        {ID_EXPLORER_KEY_E, Sel(8, 1), 33550}, {ID_EXPLORER_KEY_E, Sel(9, 1), 33551}, {ID_EXPLORER_KEY_E, Sel(12, 1), 33552},
        {ID_EXPLORER_KEY_E, Sel(8, 2), 0}, {ID_EXPLORER_KEY_E, mixedLayers, 0},
        {ID_EXPLORER_KEY_H, pads, 33330}, {ID_EXPLORER_KEY_H, holes, 33347}, {ID_EXPLORER_KEY_H, Sel(10, 1), 33380},
        {ID_EXPLORER_KEY_H, Sel(1, 1), 33372}, {ID_EXPLORER_KEY_H, Sel(2, 1), 33430}, {ID_EXPLORER_KEY_H, Sel(3, 1), 33390},
        {ID_EXPLORER_KEY_H, mixedLayers, 0},
        {ID_EXPLORER_KEY_I, Sel(10, 1), 33381}, {ID_EXPLORER_KEY_I, Sel(2, 1), 33444}, {ID_EXPLORER_KEY_I, Sel(1, 1), 33445},
        {ID_EXPLORER_KEY_I, Sel(5, 1), 33435}, {ID_EXPLORER_KEY_I, Sel(8, 1), 33306}, {ID_EXPLORER_KEY_I, Sel(3, 1), 33518},
        {ID_EXPLORER_KEY_I, Sel(6, 1), 33367}, {ID_EXPLORER_KEY_I, Sel(9, 1), 33356}, {ID_EXPLORER_KEY_I, Sel(7, 1), 33441},
        {ID_EXPLORER_KEY_I, Sel(12, 3), 33401}, {ID_EXPLORER_KEY_I, Sel(10, 2), 0},
        // L on one aperture table imports, as I does.
        {ID_EXPLORER_KEY_L, Sel(8, 1), 33306}, {ID_EXPLORER_KEY_L, mixedLayers, 33538}, {ID_EXPLORER_KEY_L, Sel(10, 1), 33382},
        {ID_EXPLORER_KEY_L, Sel(3, 1), 33391}, {ID_EXPLORER_KEY_L, Sel(8, 2), 0},
        {ID_EXPLORER_KEY_N, Sel(1, 1), 33375}, {ID_EXPLORER_KEY_N, Sel(5, 1), 33319}, {ID_EXPLORER_KEY_N, Sel(6, 1), 33369},
        {ID_EXPLORER_KEY_N, Sel(7, 1), 33411}, {ID_EXPLORER_KEY_N, pad, 33331}, {ID_EXPLORER_KEY_N, Sel(10, 1), 33383},
        {ID_EXPLORER_KEY_N, Sel(2, 1), 33431}, {ID_EXPLORER_KEY_N, hole, 0}, {ID_EXPLORER_KEY_N, pads, 0},
        {ID_EXPLORER_KEY_R, pads, 33335}, {ID_EXPLORER_KEY_R, holes, 33351}, {ID_EXPLORER_KEY_R, Sel(10, 1), 33387},
        {ID_EXPLORER_KEY_R, Sel(8, 2), 33313}, {ID_EXPLORER_KEY_R, Sel(9, 1), 33362}, {ID_EXPLORER_KEY_R, Sel(12, 1), 33406},
        {ID_EXPLORER_KEY_S, Sel(8, 1), 33315}, {ID_EXPLORER_KEY_S, Sel(9, 1), 33364}, {ID_EXPLORER_KEY_S, Sel(12, 1), 33440},
        {ID_EXPLORER_KEY_S, pad, 33332}, {ID_EXPLORER_KEY_S, Sel(10, 1), 33384}, {ID_EXPLORER_KEY_S, Sel(2, 1), 33432},
        {ID_EXPLORER_KEY_S, Sel(10, 2), 0},
        {ID_EXPLORER_KEY_T, pads, 33333}, {ID_EXPLORER_KEY_T, holes, 33349}, {ID_EXPLORER_KEY_T, Sel(10, 3), 33385},
        {ID_EXPLORER_KEY_T, mixedLayers, 0},
        {ID_EXPLORER_KEY_U, Sel(5, 1), 33320}, {ID_EXPLORER_KEY_U, Sel(6, 1), 33370}, {ID_EXPLORER_KEY_U, Sel(7, 1), 33442},
        {ID_EXPLORER_KEY_V, pads, 33336}, {ID_EXPLORER_KEY_V, holes, 33352}, {ID_EXPLORER_KEY_V, Sel(10, 1), 33388},
        {ID_EXPLORER_KEY_V, Sel(1, 1), 33373}, {ID_EXPLORER_KEY_V, Sel(2, 1), 33433}, {ID_EXPLORER_KEY_V, Sel(3, 1), 33392},
        // V never reaches the tables' Make All Visible.
        {ID_EXPLORER_KEY_V, Sel(8, 1), 0},
        {ID_EXPLORER_KEY_CTRL_DELETE, pads, 33328}, {ID_EXPLORER_KEY_CTRL_DELETE, holes, 33344},
        {ID_EXPLORER_KEY_CTRL_DELETE, Sel(10, 1), 33378}, {ID_EXPLORER_KEY_CTRL_DELETE, Sel(8, 3), 33305},
        {ID_EXPLORER_KEY_CTRL_DELETE, Sel(9, 1), 33355}, {ID_EXPLORER_KEY_CTRL_DELETE, Sel(12, 1), 33400},
        {ID_EXPLORER_KEY_CTRL_DELETE, mixedLayers, 0}, {ID_EXPLORER_KEY_CTRL_DELETE, Sel(ENT_MIXED, 0), 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " type " << c.selection.type << " count " << c.selection.count);
        // The selection is compared by its values alone, so no tree or job is involved and the
        // order of the cases does not matter.
        EXPECT_EQ(ExplorerKeyCommand(c.key, c.selection), c.command);
    }
}

TEST(ExplorerRules, DataLayerClassesBySlot)
{
    CVXJob job;
    // The pairs test both ends of each range of 128 slots: 0 to 127, 128 to 255 and 256 to 383.
    // Parts are tested at their first slot, 384.
    const std::pair<int, int> classes[] = {{0, DLC_PAD_TRACE}, {127, DLC_PAD_TRACE}, {128, DLC_HOLE_ROUT},
                                         {255, DLC_HOLE_ROUT}, {256, DLC_PROBE}, {383, DLC_PROBE},
                                         {384, DLC_PART}, {-1, DLC_MIXED}};
    std::vector<CVXDataLayer*> all;
    for (size_t i = 0; i < std::size(classes); ++i) {
        CVXDataLayer* layer = job.GetNthDataLayer(int(i));
        // The entry with -1 sets no tool list, so it tests a layer as a new job has it, which
        // belongs to no single class.
        if (classes[i].first >= 0)
            layer->SetToolListNum(classes[i].first);
        EXPECT_EQ(ClassifyDataLayerType(*layer), classes[i].second) << classes[i].first;
        all.push_back(layer);
    }
    // Slots 0 and 127 share a class, whereas 0 and 128 lie on either side of a boundary. An empty
    // list has no common class either and counts as mixed.
    EXPECT_EQ(GetCommonDataLayerClass({all[0], all[1]}), DLC_PAD_TRACE);
    EXPECT_EQ(GetCommonDataLayerClass({all[0], all[2]}), DLC_MIXED);
    EXPECT_EQ(GetCommonDataLayerClass({}), DLC_MIXED);
}

// A job with several layers and tables of each kind.
std::unique_ptr<CVXJob> MakeRulesJob()
{
    auto job = std::make_unique<CVXJob>();
    NamePhysical(*job, 1, QStringLiteral("Top"));
    AddLayer(*job, {.slot = 0, .toolList = 0, .phys = {1}, .name = QStringLiteral("pads a")});
    AddLayer(*job, {.slot = 1, .toolList = 0, .phys = {1}, .name = QStringLiteral("pads b")});
    // The tool list number decides the class of a layer: 128 and 129 make these two hole/rout
    // layers, and further down 384 makes a part layer and 256 a probe layer. The menu and key
    // tests rely on having more than one class to mix.
    AddLayer(*job, {.slot = 2, .toolList = 128, .phys = {0}, .name = QStringLiteral("holes a")});
    AddLayer(*job, {.slot = 3, .toolList = 129, .phys = {0}, .name = QStringLiteral("holes b")});
    AddLayer(*job, {.slot = 4, .toolList = 384, .phys = {1}, .name = QStringLiteral("parts")});
    AddLayer(*job, {.slot = 5, .toolList = 256, .phys = {1}, .name = QStringLiteral("probes")});
    // A table needs a tool, a name or a file to be listed, so naming these is enough. Labels count
    // from one, which makes slot 10 the item A11 that the tests select.
    for (int slot : {10, 11, 12})
        job->GetToolList(slot)->SetName(QStringLiteral("Apertures %1").arg(slot));
    return job;
}

class ExplorerRulesInATree : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        job = MakeRulesJob();
        // The tree is put into a shown window before the job is set, so that the tests can give it
        // focus and open menus on it.
        host.Hold(&tree);
        host.show();
        tree.OnSetJob(job.get());
        // The scripted Ui takes the place of the real one for the length of a test. The one it
        // replaces is kept so that TearDown can put it back.
        ui.previous = vx::SetUi(&ui.seam);
    }
    void TearDown() override
    {
        // This comes before the check so that the real Ui is back in place whatever the check
        // finds.
        vx::SetUi(ui.previous);
        EXPECT_TRUE(ui.seam.Unscripted().isEmpty());
        ExplorerTest::TearDown();
    }
    void Select(const QStringList& texts)
    {
        // The tests call this repeatedly on one tree, and the items are added one by one below, so
        // an old selection would otherwise mix with the new one.
        tree.clearSelection();
        for (const QString& text : texts) {
            QTreeWidgetItem* item = FindItem(tree, text);
            ASSERT_TRUE(item) << text.toStdString();
            // Selecting through the model adds the item to the selection without moving the
            // current item, so several texts can be selected together. A test that needs the
            // current item has to set it itself.
            tree.selectionModel()->select(tree.indexFromItem(item), QItemSelectionModel::Select);
        }
    }
    // The first item of the menu a right click on the first selected item opens; empty when none
    // opens.
    QString MenuOnSelection()
    {
        // Popups recorded by an earlier call are dropped first, so whatever is found afterwards
        // was opened by this call. The answer 0 closes the menu without choosing an item.
        ui.seam.Clear();
        ui.seam.AnswerPopup(0);
        tree.ShowContextMenu(QPoint(10, 10));
        if (ui.seam.Popups().isEmpty()) {
            // No popup used the scripted answer, so it is cleared before it can answer a later
            // menu.
            ui.seam.Clear();
            return {};
        }
        // The outer list has one entry for each popup and the inner one holds that popup's item
        // texts.
        return ui.seam.Popups().front().front();
    }

    std::unique_ptr<CVXJob> job;
    // Declared after the job and before the tree, so destruction runs tree, host, job: the tree
    // goes while its host and its job still exist.
    TreeHost host;
    RecordingTree tree{false};
    struct {
        vx::test::ScriptedUi seam;
        vx::Ui* previous = nullptr;
    } ui;
};

struct MenuCase {
    QStringList selection;
    const char* firstItem; // null: no menu
};

TEST_F(ExplorerRulesInATree, EachSelectionTypeHasItsMenu)
{
    // Several types share a first item. The Aperture Tables folder and the tables A11 and A12 open
    // with the same words, as do physical layers, hole layers and other data layers. The first
    // item therefore proves that a menu of the right group opened, and the check after the loop
    // tells two of these menus apart.
    const MenuCase cases[] = {
        {{"Hole/Rout Layers"}, "&View All Hole/Rout\tV"},
        {{"Unassigned Layers"}, "&View All Unassigned\tV"},
        {{"Physical Layers"}, "&View All Physical Layers\tV"},
        {{"Aperture Tables"}, "Make All Apertures &Visible\tV"},
        {{"Drill Tables"}, "Make All Drills &Visible\tV"},
        {{"Probe Tables"}, "Make All Probes &Visible\tV"},
        {{"A11", "A12"}, "Make All Apertures &Visible\tV"},
        {{"P1 Top"}, "Only &This Editable\tT"},
        {{"L3 holes", "L4 holes"}, "Only &This Editable\tT"},
        {{"L1 pads", "L5 parts", "L6 probes"}, "Only &This Editable\tT"},
        // Hole/rout layers mixed with others, a folder with a layer, nothing: no menu.
        {{"L3 holes", "L4 holes", "L1 pads"}, nullptr},
        {{"Physical Layers", "P1 Top"}, nullptr},
        {{}, nullptr},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.selection.join(u',').toStdString());
        Select(c.selection);
        tree.showMenus = true;
        // A null firstItem becomes an empty string, the same as MenuOnSelection returns when no
        // popup was recorded.
        EXPECT_EQ(MenuOnSelection(), c.firstItem ? QString::fromLatin1(c.firstItem) : QString());
    }
    // The drill layer and data layer menus differ after their first items.
    Select({"L3 holes"});
    // The steps of MenuOnSelection are repeated here because the whole item list is needed, not
    // just its first entry.
    ui.seam.Clear();
    ui.seam.AnswerPopup(0);
    tree.ShowContextMenu(QPoint());
    EXPECT_TRUE(ui.seam.Popups().front().contains("Edit &Blind/Buried\tB"));
}

TEST_F(ExplorerRulesInATree, TheMenuIsUpdatedForTheSelectionAndItsChoicePosted)
{
    struct ItemCase {
        uint32_t menu;
        QStringList selection;
        uint32_t id;
        bool enabled;
    };
    // With three tables selected only the command that takes any count stays enabled; 33550 is
    // grey for three and enabled for one.
    const ItemCase items[] = {
        {220, {"A11", "A12", "A13"}, 33305, true},  // Delete: any number
        {220, {"A11", "A12", "A13"}, 33306, false}, // Import: exactly one
        {220, {"A11", "A12", "A13"}, 33315, false},
        {220, {"A11", "A12", "A13"}, 33550, false},
        {220, {"A11"}, 33550, true},
        {220, {"A11"}, 33312, true}, // Properties in the bar
        {220, {"A11"}, 33303, true}, // Cancel has no rule
        {234, {"Probe Tables"}, 33411, true},
        {157, {"L1 pads"}, 33538, true},
    };
    for (const ItemCase& c : items) {
        SCOPED_TRACE(c.id);
        Select(c.selection);
        vx::PopupMenu popup;
        // The menu is loaded and passed to OnInitMenuPopup directly, so the state of its items can
        // be read without opening it.
        ASSERT_TRUE(popup.Load(c.menu, 0));
        tree.OnInitMenuPopup(popup);
        // An item without a rule keeps the state it was loaded with, which is why 33303 and 33538
        // are expected to be enabled.
        EXPECT_EQ(popup.Item(c.id)->isEnabled(), c.enabled);
    }
    // In the dialog the page is beside the tree: Properties is grey.
    CVXExplorerTreeCtrl hosted(true);
    // This tree gets the same job, selection and menu as the row above that expects 33312 to be
    // enabled. The constructor argument is the one thing that differs.
    hosted.OnSetJob(job.get());
    hosted.selectionModel()->select(hosted.indexFromItem(FindItem(hosted, QStringLiteral("A11"))),
                                    QItemSelectionModel::Select);
    vx::PopupMenu popup;
    ASSERT_TRUE(popup.Load(220, 0));
    hosted.OnInitMenuPopup(popup);
    EXPECT_FALSE(popup.Item(33312)->isEnabled());

    // A chosen item comes to the tree as a command after the menu has closed.
    Select({"L1 pads"});
    tree.showMenus = true;
    // The scripted answer is the id of the item to choose, unlike the 0 used elsewhere to close
    // the menu.
    ui.seam.AnswerPopup(33336);
    tree.ShowContextMenu(QPoint());
    // The command is posted and not run on the spot, so nothing is recorded until the messages are
    // processed on the next line.
    EXPECT_TRUE(tree.commands.empty());
    vx::test::ProcessPostedMessages();
    EXPECT_EQ(tree.commands, std::vector<uint32_t>{33336});
}

struct TreeKeyCase {
    QStringList selection;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::vector<uint32_t> commands; // the key's command, then the command it runs
};

TEST_F(ExplorerRulesInATree, KeysRunTheirCommandForTheSelection)
{
    // Both the key's id and the command it leads to pass through the tree's command handling, so a
    // working key records two entries. With hole and pad layers mixed only the first is recorded,
    // because the key finds no command for that selection.
    const TreeKeyCase cases[] = {
        {{"L1 pads", "L2 pads"}, Qt::Key_V, Qt::NoModifier, {ID_EXPLORER_KEY_V, 33336}},
        {{"L3 holes"}, Qt::Key_V, Qt::NoModifier, {ID_EXPLORER_KEY_V, 33352}},
        // Hole/rout layers mixed with others: the key does nothing.
        {{"L3 holes", "L1 pads"}, Qt::Key_E, Qt::NoModifier, {ID_EXPLORER_KEY_E}},
        {{"A11", "A12"}, Qt::Key_Delete, Qt::ControlModifier, {ID_EXPLORER_KEY_CTRL_DELETE, 33305}},
        // Grey in every menu, but the key runs probe-table import.
        {{"PT1"}, Qt::Key_I, Qt::NoModifier, {ID_EXPLORER_KEY_I, 33401}},
        {{"A11"}, Qt::Key_L, Qt::NoModifier, {ID_EXPLORER_KEY_L, 33306}},
    };
    // Slot 256 has no name in the shared job, so PT1 would not exist without this. Populate then
    // has to run for the tree to list it.
    job->GetToolList(256)->SetName(QStringLiteral("Pins"));
    tree.Populate();
    for (const TreeKeyCase& c : cases) {
        SCOPED_TRACE(c.selection.join(u',').toStdString());
        Select(c.selection);
        // The record grows with each key, so it is emptied to leave only this case's commands.
        tree.commands.clear();
        tree.setFocus();
        // A letter key comes with its lower-case text, as from a keyboard without Shift, so Key_V
        // brings v. Ctrl+Delete brings no text.
        const QString text = c.modifiers == Qt::NoModifier ? QKeySequence(c.key).toString().toLower() : QString();
        // The key counts as handled even when no command follows, as in the mixed case.
        EXPECT_TRUE(vx::test::PressKey(&tree, c.key, c.modifiers, text));
        EXPECT_EQ(tree.commands, c.commands);
    }
    // Keypad plus and minus move the caret.
    Select({"Unassigned Layers"});
    // Select has not moved the current item, and the keypad keys act on that one, so it is set
    // here. NoUpdate leaves the selection as it is.
    tree.setCurrentItem(FindItem(tree, QStringLiteral("Unassigned Layers")), 0, QItemSelectionModel::NoUpdate);
    // The keypad modifier marks this plus as coming from the keypad. It expands the current
    // folder, and the minus after it collapses the folder again.
    EXPECT_TRUE(vx::test::PressKey(&tree, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+")));
    EXPECT_TRUE(FindItem(tree, QStringLiteral("Unassigned Layers"))->isExpanded());
    EXPECT_TRUE(vx::test::PressKey(&tree, Qt::Key_Minus, Qt::KeypadModifier, QStringLiteral("-")));
    EXPECT_FALSE(FindItem(tree, QStringLiteral("Unassigned Layers"))->isExpanded());
}

} // namespace
