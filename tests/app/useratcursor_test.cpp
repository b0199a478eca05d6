// Query and Properties at the cursor in the program: the keys go through the main window, the
// program's own document shell finds the active view, and the dialogs open on what lies at the
// job's current location (in Panel Layout, the copy).

#include "userboard.h"

#include "document/doccommands.h"
#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "explorer/vxstepandrepeatpage.h"
#include "foundation/vxdlg.h"
#include "query/querydlg.h"
#include "query/querypane.h"
#include "query/queryrows.h"
#include "view/vxview.h"
#include "vx/test/testsupport.h"

#include <QWidget>

namespace {

using vx::test::ModalDriverSeam;

class UserAtTheCursor : public BoardShell {
protected:
    // The board started, everything marked, the keys going to the view.
    void StartMarked()
    {
        ASSERT_TRUE(Start());
        FocusOn(View());
        Key(Qt::Key_Asterisk, Qt::KeypadModifier); // Select All
        ASSERT_GT(Job().GetMarkedCount1(), 0);
    }
    void At(int xMm, int yMm) { Doc()->SetCurrentLocation({xMm * kUserBoardMm, yMm * kUserBoardMm}); }

    // Q at the current location; the pane the dialog opened on and the point of its chosen row.
    struct Opened {
        int pane = -1;
        CVXPoint point{-1, -1};
        int row = -1;
        int copyRow = -2; // the row of copy, when one is given
    };
    Opened Query(const CVXStepAndRepeatInfo* copy = nullptr)
    {
        Opened opened;
        ModalDriverSeam().Expect(IDD_QUERY, [&](QDialog& d) {
            auto& query = static_cast<CVXQueryDlg&>(d);
            opened.pane = query.GetCurrentPane();
            if (opened.pane != QUERYPANE_NONE) {
                const CVXQueryPaneBase& pane = query.Pane(opened.pane);
                opened.row = pane.GetChosenRow();
                if (const CVXQuerySortNode* row = pane.GetRow(opened.row))
                    opened.point = row->GetPoint();
                if (copy)
                    opened.copyRow = pane.FindRowByCopy(copy);
            }
            vx::test::Click(d, vx::IDCANCEL);
        });
        Key(Qt::Key_Q);
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed()) << "no Query dialog";
        return opened;
    }
    // Alt+Enter at the current location; the page the Properties sheet showed (null: no sheet).
    template <class Page>
    bool PropertiesShow()
    {
        bool shown = false;
        ModalDriverSeam().Expect<CVXPropSheet>([&](CVXPropSheet& sheet) {
            shown = sheet.GetPageCount() == 1 && dynamic_cast<Page*>(sheet.GetPage(0)) != nullptr;
            vx::test::Click(sheet, vx::IDCANCEL);
        });
        Key(Qt::Key_Return, Qt::AltModifier);
        EXPECT_TRUE(ModalDriverSeam().AllScriptsUsed()) << "no Properties sheet";
        return shown;
    }
};

TEST_F(UserAtTheCursor, QueryOpensOnTheObjectAtTheCursor)
{
    StartMarked();
    const struct {
        int x, y;
        int pane;
        CVXPoint row; // the chosen row's point: a pad's centre, a trace's From end
    } cases[] = {
        {10, 10, QUERYPANE_PADS, {10 * kUserBoardMm, 10 * kUserBoardMm}},
        {20, 10, QUERYPANE_PADS, {20 * kUserBoardMm, 10 * kUserBoardMm}},
        {15, 20, QUERYPANE_TRACES, {0, 20 * kUserBoardMm}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        At(c.x, c.y);
        const Opened opened = Query();
        EXPECT_EQ(opened.pane, c.pane);
        EXPECT_EQ(opened.point, c.row);
    }
}

TEST_F(UserAtTheCursor, PropertiesOpenOnTheObjectAndInPanelLayoutOnTheCopy)
{
    StartMarked();
    CVXDataLayer* pads = UserBoardLayer(Job(), QStringLiteral("a_pads.gbr"));
    ASSERT_TRUE(pads);
    CVXStepAndRepeatInfo* copy = pads->AddStepAndRepeat({50 * kUserBoardMm, 0}, 0);
    Job().UpdateLastUsed();

    At(10, 10);
    EXPECT_TRUE(PropertiesShow<vx::PropertyPage>());
    EXPECT_FALSE(PropertiesShow<CVXStepAndRepeatPropPage>());

    // Panel Layout: the copy under the cursor, for Query (once marked) and for Properties.
    VXViewInfo().SetPanelizeMode(true, Job(), Doc());
    ASSERT_EQ(Job().GetEditMode(), 3);
    At(60, 10);
    EXPECT_TRUE(PropertiesShow<CVXStepAndRepeatPropPage>());
    copy->SetEditCode(copy->GetEditCode() | 0x10);
    Job().AdjustMarkedCount(2, 1);
    const Opened opened = Query(copy);
    EXPECT_EQ(opened.pane, QUERYPANE_PANELS);
    EXPECT_EQ(opened.row, opened.copyRow);
    VXViewInfo().SetPanelizeMode(false, Job(), Doc());
}

} // namespace
