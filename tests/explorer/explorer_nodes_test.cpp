// The explorer's nodes: the folders and what they list, texts, the colours of the layer icons
// as they are painted, and which items are editable (drawn bold).

#include "explorer/vxexplorertree.h"

#include "explorerfixture.h"

#include "render/vxcolor.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Each test builds a job, hands it to the tree through Show, and reads the resulting items: texts,
// fonts, child lists and icon pixels. Icon colours are sampled from the painted pixmap and
// compared with Expected, which turns a colour number into RGB; the two negative constants stand
// for the icon colours that are not table entries. A job changed after Show is seen in the items
// once RefreshNodes or Populate has run, so the tests call one of them before checking again.
constexpr int kGrey = -1;
constexpr int kBlack = -2;

QColor Expected(int colour)
{
    if (colour == kGrey)
        return QColor(192, 192, 192);
    if (colour == kBlack)
        return QColor(0, 0, 0);
    // The RGB comes from the colour table instead of being written out here, so a test can name a
    // number such as 4 without knowing its shade.
    const COLORREF c = CVXColor(COLORREF(0)).Entry(colour);
    return QColor(ColorRefRed(c), ColorRefGreen(c), ColorRefBlue(c));
}

// The pad disc's and the trace bar's colours as the icon shows them.
std::pair<QColor, QColor> IconColours(const QTreeWidgetItem* item)
{
    // Both points lie on row 8 of a 16 by 16 icon, x 5 inside the disc and x 12 inside the bar.
    // They depend on where the icon painter puts the two shapes, so a new icon layout needs new
    // points here.
    const QImage image = item->icon(0).pixmap(16, 16).toImage();
    return {image.pixelColor(5, 8), image.pixelColor(12, 8)};
}

class ExplorerNodes : public ExplorerTest {
protected:
    // The job is kept by reference, so it has to live as long as the test goes on using the tree.
    // A failed ASSERT in here leaves only Show; the calling test carries on.
    void Show(CVXJob& job)
    {
        tree.OnSetJob(&job);
        // The six folders are present even for a job that has nothing to list in some of them.
        ASSERT_EQ(tree.topLevelItemCount(), 6);
    }
    // False gives the tree as it is outside the dialog.
    CVXExplorerTreeCtrl tree{false};
};

struct IconCase {
    const char* what;
    std::vector<LayerSpec> onTop; // layers on physical layer 1
    // Both this and line take a colour number, kGrey when the layers have nothing of that kind, or
    // kBlack when they disagree.
    int pad;
    int line;
};

TEST_F(ExplorerNodes, APhysicalLayerIconShowsTheColoursItsLayersShare)
{
    // A spec that leaves out points still gets pads, and one that leaves out lines gets no traces,
    // so the cases without pads have to set points to 0. With pad colours 4 and 9 on one physical
    // layer the disc has no common colour and turns black, while the bar stays grey because
    // neither layer has traces.
    const IconCase cases[] = {
        {"no pads, no traces", {{.slot = 0, .points = 0}}, kGrey, kGrey},
        {"one pad colour", {{.slot = 0, .pointColor = 4}, {.slot = 1, .pointColor = 4}}, 4, kGrey},
        {"two pad colours", {{.slot = 0, .pointColor = 4}, {.slot = 1, .pointColor = 9}}, kBlack, kGrey},
        {"traces of one colour", {{.slot = 0, .points = 0, .lines = 2, .lineColor = 9}}, kGrey, 9},
        {"pads and traces", {{.slot = 0, .points = 1, .lines = 1, .pointColor = 4, .lineColor = 9}}, 4, 9},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The job is new for each case but the tree is kept, so from the second case on the tree
        // is given a job after the one before it has been destroyed.
        CVXJob job;
        NamePhysical(job, 1, QStringLiteral("Top"));
        // The spec is copied because the table is const and phys is filled in here.
        for (LayerSpec spec : c.onTop) {
            spec.phys = {1};
            AddLayer(job, spec);
        }
        Show(job);
        const auto [pad, line] = IconColours(FindItem(tree, QStringLiteral("P1 Top")));
        EXPECT_EQ(pad, Expected(c.pad));
        EXPECT_EQ(line, Expected(c.line));
    }
}

TEST_F(ExplorerNodes, TwoLayersShowTheirOwnColoursAndTheFolderLeavesGreyOut)
{
    CVXJob job;
    NamePhysical(job, 1, QStringLiteral("Top"));
    NamePhysical(job, 2, QStringLiteral("Inner"));
    AddLayer(job, {.slot = 0, .phys = {1}, .lines = 1, .pointColor = 4, .lineColor = 9, .name = QStringLiteral("a")});
    // With no pads and no traces this layer has no colour to offer, whatever its colour settings
    // are.
    AddLayer(job, {.slot = 1, .phys = {2}, .points = 0, .name = QStringLiteral("b")});
    Show(job);
    EXPECT_EQ(IconColours(FindItem(tree, QStringLiteral("L1 a"))), std::make_pair(Expected(4), Expected(9)));
    EXPECT_EQ(IconColours(FindItem(tree, QStringLiteral("L2 b"))), std::make_pair(Expected(kGrey), Expected(kGrey)));
    // The folder: the grey physical layer counts for nothing.
    EXPECT_EQ(IconColours(FindItem(tree, QStringLiteral("Physical Layers"))),
              std::make_pair(Expected(4), Expected(9)));
    // A second pad colour among the physical layers makes the folder's disc black.
    job.GetNthDataLayer(1)->AppendPoint(CVXPointObj::Make(0, 0, 0));
    // The pad appended just before is what lets this colour count. The folder now has pad colour 4
    // from the first layer and 2 from the second, which do not agree.
    job.GetNthDataLayer(1)->SetPointColor(2);
    // A null node refreshes the whole tree, the folder included.
    tree.RefreshNodes(nullptr);
    EXPECT_EQ(IconColours(FindItem(tree, QStringLiteral("Physical Layers"))).first, Expected(kBlack));
}

TEST_F(ExplorerNodes, AnEditableLayerMakesItsPhysicalLayerAndTheFolderBold)
{
    // View state 2 is editable; 0 and 1 are not, so only the last round expects bold items.
    for (int viewState : {0, 1, 2}) {
        SCOPED_TRACE(viewState);
        CVXJob job;
        NamePhysical(job, 1, QStringLiteral("Top"));
        NamePhysical(job, 2, QStringLiteral("Bottom"));
        AddLayer(job, {.slot = 0, .phys = {1}, .viewState = viewState, .name = QStringLiteral("a")});
        // This layer stays at view state 1 in each round and serves as the control for the one
        // that varies.
        AddLayer(job, {.slot = 1, .phys = {2}, .viewState = 1, .name = QStringLiteral("b")});
        Show(job);
        const bool editable = viewState == 2;
        for (const char* text : {"L1 a", "P1 Top", "Physical Layers"}) {
            SCOPED_TRACE(text);
            QTreeWidgetItem* item = FindItem(tree, QString::fromLatin1(text));
            EXPECT_EQ(CVXTreeCtrl::NodeOf(item)->IsEditable(), editable);
            EXPECT_EQ(item->font(0).bold(), editable);
        }
        // Bold passes upward from a data layer to its physical layer and the folder, but not
        // sideways to another physical layer.
        EXPECT_FALSE(FindItem(tree, QStringLiteral("P2 Bottom"))->font(0).bold());
        EXPECT_FALSE(FindItem(tree, QStringLiteral("Aperture Tables"))->font(0).bold());
    }
}

TEST_F(ExplorerNodes, TablesWithToolsANameOrAFileAreListedInSlotOrder)
{
    CVXJob job;
    // The slots are filled in the order 3, 1, 2, and each by a different one of the three reasons
    // for being listed, so the expected 1, 2, 3 can come neither from insertion order nor from a
    // single reason.
    job.GetToolList(3)->AppendNewTool();
    job.GetToolList(1)->SetName(QStringLiteral("Zebra"));
    job.GetToolList(2)->SetFileName(QStringLiteral("/data/apertures.txt"));
    job.GetToolList(130)->SetName(QStringLiteral("Drills"));
    Show(job);
    QTreeWidgetItem* apertures = FindItem(tree, QStringLiteral("Aperture Tables"));
    ASSERT_EQ(apertures->childCount(), 3);
    std::vector<int> indexes;
    for (int i = 0; i < apertures->childCount(); ++i)
        indexes.push_back(static_cast<CVXToolTableNode*>(CVXTreeCtrl::NodeOf(apertures->child(i)))->GetIndex());
    EXPECT_EQ(indexes, (std::vector<int>{1, 2, 3}));
    // Child 1 is slot 2. Its label counts from one, hence A3, and of the stored path only the last
    // part is shown.
    EXPECT_EQ(apertures->child(1)->text(0), "A3 apertures.txt");
    // Slot 130 is the drill table of index 2, the folder's only one.
    QTreeWidgetItem* drills = FindItem(tree, QStringLiteral("Drill Tables"));
    ASSERT_EQ(drills->childCount(), 1);
    auto* rack = static_cast<CVXRackNode*>(CVXTreeCtrl::NodeOf(drills->child(0)));
    // Drill tables start at slot 128, so the index is 130 - 128 = 2, while GetDrillRack still
    // returns the list of slot 130.
    EXPECT_EQ(rack->GetIndex(), 2);
    EXPECT_EQ(rack->GetDrillRack(), job.GetToolList(130));
    // An empty folder is still there; a table appears once it has a name.
    QTreeWidgetItem* probes = FindItem(tree, QStringLiteral("Probe Tables"));
    EXPECT_EQ(probes->childCount(), 0);
    job.GetToolList(256)->SetName(QStringLiteral("Pins"));
    tree.Populate();
    // The folder is looked up again, so the check does not rely on the earlier item surviving
    // Populate.
    EXPECT_EQ(FindItem(tree, QStringLiteral("Probe Tables"))->childCount(), 1);
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        EXPECT_FALSE(tree.topLevelItem(i)->font(0).bold());
}

TEST_F(ExplorerNodes, FoldersHaveNoShortTextAndLayersTheirGroupTokens)
{
    auto job = MakeStandardJob();
    Show(*job);
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        EXPECT_TRUE(CVXTreeCtrl::NodeOf(tree.topLevelItem(i))->GetShortText().isEmpty());
    // The short text is the letter and number without the name.
    EXPECT_EQ(CVXTreeCtrl::NodeOf(FindItem(tree, QStringLiteral("P2 Bottom")))->GetShortText(), "P2");
    EXPECT_EQ(CVXTreeCtrl::NodeOf(FindItem(tree, QStringLiteral("L2 bottom")))->GetShortText(), "L2");
}

TEST_F(ExplorerNodes, RefreshTakesTheTextsFromTheJobAgain)
{
    auto job = MakeStandardJob();
    Show(*job);
    job->GetNthDataLayer(3)->SetName(QStringLiteral("Renamed"));
    job->GetNthPhysicalLayer(1)->SetName(QStringLiteral("Component"));
    // The item is found before the refresh and read after it, which works because RefreshNodes
    // updates the text of the existing item.
    QTreeWidgetItem* scratch = FindItem(tree, QStringLiteral("L4 Scratch"));
    // One node and what lies below it.
    tree.RefreshNodes(CVXTreeCtrl::NodeOf(scratch));
    EXPECT_EQ(scratch->text(0), "L4 Renamed");
    // The physical layer has been renamed too, but its node lies outside the refreshed one and
    // keeps the old text until the full refresh below.
    EXPECT_TRUE(FindItem(tree, QStringLiteral("P1 Top")));
    tree.RefreshNodes(nullptr);
    EXPECT_TRUE(FindItem(tree, QStringLiteral("P1 Component")));
}

TEST_F(ExplorerNodes, ANameFromAFileShowsOnOneLineCutShort)
{
    CVXJob job;
    // Each control character becomes one space: the carriage return and line feed give two, the
    // tab gives one. The 5000 letters after them force the cut.
    AddLayer(job, {.slot = 0, .toolList = 0, .name = QStringLiteral("first\r\nsecond\tthird") + QString(5000, u'x')});
    Show(job);
    const QString text = FindItem(tree, QStringLiteral("L1 first"))->text(0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("L1 first  second third")));
    EXPECT_FALSE(text.contains(u'\n'));
    // The limit covers the whole label, with its L1 prefix and the closing ellipsis.
    EXPECT_LE(text.size(), 257);
    EXPECT_TRUE(text.endsWith(QChar(0x2026)));
}

} // namespace
