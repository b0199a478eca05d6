// What shows the job follows every change in the program: the coordinates and selection bar
// after each change of marks and units, and the picture after a layer is hidden or viewed from
// the explorer's keys, while the keyboard stays in the explorer.

#include "userboard.h"

#include "document/lumoradoc.h"
#include "explorer/vxexplorernodes.h"
#include "explorer/vxexplorertree.h"
#include "view/vxcoordinatesbar.h"
#include "view/vxview.h"
#include "vx/test/testsupport.h"

#include <QTreeWidgetItemIterator>

namespace {

using vx::test::ModalDriverSeam;

class UserDisplays : public BoardShell {
protected:
    void StartBoard()
    {
        ASSERT_TRUE(Start());
    }
};

TEST_F(UserDisplays, TheSelectionBarFollowsEveryChangeOfMarksAndUnits)
{
    StartBoard();
    FocusOn(View());
    auto* bar = dynamic_cast<CVXCoordinatesBar*>(App().GetBar(9));
    ASSERT_TRUE(bar);
    // The text as the edit control holds it, one line a line.
    const auto selection = [bar] { return bar->ControlText(IDC_SELECTION_TEXT).remove(u'\r'); };
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString shows;
    } steps[] = {
        {"Select All", Qt::Key_Asterisk, Qt::KeypadModifier, "Pads and Drills: 2\nRouts and Traces: 1"},
        {"Unselect All", Qt::Key_M, Qt::ControlModifier, "Pads and Drills: 0\nRouts and Traces: 0"},
        {"Select All again", Qt::Key_Asterisk, Qt::KeypadModifier, "Pads and Drills: 2\nRouts and Traces: 1"},
        {"Delete", Qt::Key_Delete, Qt::ControlModifier, "Pads and Drills: 0\nRouts and Traces: 0"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Key(step.key, step.modifiers);
        vx::test::RunIdleNow(); // the idle period the key opened
        EXPECT_EQ(selection(), step.shows);
    }

    // Units: inches from the Units dialog, and every label says so.
    EXPECT_TRUE(bar->ControlText(IDC_ABSOLUTE_LABEL).endsWith(QStringLiteral("mm")));
    ModalDriverSeam().Expect(501, [](QDialog& d) {
        vx::test::Click(d, 10010); // inches
        vx::test::Click(d, vx::IDOK);
    });
    Key(Qt::Key_U, Qt::ControlModifier);
    vx::test::RunIdleNow();
    ASSERT_EQ(Job().GetDisplayUnits(), 0);
    for (int label : {IDC_ABSOLUTE_LABEL, IDC_USER_LABEL, IDC_RELATIVE_LABEL})
        EXPECT_FALSE(bar->ControlText(label).endsWith(QStringLiteral("mm"))) << bar->ControlText(label).toStdString();
}

TEST_F(UserDisplays, HideAndViewFromTheExplorersKeysRedrawThePicture)
{
    StartBoard();
    CVXDataLayer* pads = UserBoardLayer(Job(), QStringLiteral("a_pads.gbr"));
    ASSERT_TRUE(pads);
    ASSERT_TRUE(WaitUntil([this] { return View()->DrawCount() > 0; }));
    CVXExplorerTreeCtrl* tree = Explorer();
    ASSERT_TRUE(tree);
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !item; ++it) {
        const auto* node = dynamic_cast<const CVXDataLyrTreeNode*>(static_cast<CVXTreeItem*>(*it)->Node());
        if (node && node->GetDataLayer() == pads)
            item = *it;
    }
    ASSERT_TRUE(item);
    tree->setCurrentItem(item);

    const struct {
        int key;
        int state; // the layer's view state after the key
    } steps[] = {{Qt::Key_H, 0}, {Qt::Key_V, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        FocusOn(tree);
        const int drawn = View()->DrawCount();
        Key(step.key);
        EXPECT_EQ(pads->GetViewState(), step.state);
        EXPECT_TRUE(WaitUntil([&] { return View()->DrawCount() > drawn; }));
    }
}

} // namespace
