// Select Tool: rows of several tables, the chosen ones in list order, the preselection by table
// and index, a units change that stays, no editing, and a tool added through Add New taken at
// once. The application's choosers answer false without a chosen tool.
#include "tooltablefixture.h"

#include "tooltables/vxtooladdnew.h"
#include "tooltables/vxtoolselect.h"

#include "vxdb/vxunits.h"

#include <QItemSelectionModel>
#include <QTest>

namespace {

// Scripted runs of the tool selection dialog check how list rows map to pairs of table number and
// tool index, and how a choice comes back. The fixture builds two aperture tables giving rows 0 to
// 2 as (0,0), (0,1) and (1,0), with code D10 in both, so a code alone cannot identify a row. Tests
// call the dialog through Run or through the application's chooser functions; either way the
// script must be queued first. The result list passed to Run carries the preselection in and the
// chosen tools out.
class SelectToolTest : public ToolTableTest {
protected:
    SelectToolTest()
    {
        vx::SetModalDriver(&driver);
        vx::SetUi(&ui);
        int ok = 0;
        // The tables are numbered in the order they are handed to the dialog, so this one is list
        // number 1 whenever it follows apers.
        second = job.GetNewAperList(ok);
        second->SetName(QStringLiteral("Bottom"));
        AddAperture(kShapeRound, 1'000'000);                       // D10 of A1
        AddAperture(kShapeSquare, 500'000);                        // D11 of A1
        second->AppendNewTool()->ReInit(kShapeRound, 300'000, 0, 10); // D10 of A2
    }
    ~SelectToolTest() override
    {
        // Both globals point at members of this fixture and must be reset before those members are
        // destroyed. The units chooser outlives a test as well, so it is replaced by an empty one.
        vx::SetModalDriver(nullptr);
        vx::SetUi(nullptr);
        VXSetToolUnitsChooser({});
        // Checked in the destructor so that it applies to every test of this fixture, after its
        // body has finished.
        EXPECT_TRUE(ui.Unscripted().isEmpty());
    }
    using Info = CVXToolSelectDlg::SelToolInfo;
    // Reduces the answers to plain pairs, which compare with a literal vector and which the test
    // library can print on failure.
    static std::vector<std::pair<int, int>> Pairs(const QList<Info>& infos)
    {
        std::vector<std::pair<int, int>> v;
        for (const Info& i : infos)
            v.emplace_back(i.listNumber, i.toolIndex);
        return v;
    }
    // The script runs inside DoModal, so lambdas may capture the caller's locals by reference. The
    // dialog gets the address of result, which is why that list must outlive the call.
    int Run(const QList<CVXToolList*>& tables, bool multiple, QList<Info>& result,
            std::function<void(CVXToolSelectDlg&)> script)
    {
        driver.Expect<CVXToolSelectDlg>(std::move(script));
        CVXToolSelectDlg dialog(tables, multiple, &result, QStringLiteral("Pick"));
        return dialog.DoModal();
    }

    vx::test::ScriptedModalDriver driver;
    vx::test::ScriptedUi ui;
    CVXAperList* second = nullptr;
};

TEST_F(SelectToolTest, MultipleSelectionInListOrder)
{
    QList<Info> result;
    ASSERT_EQ(Run({apers, second}, true, result,
                  [](CVXToolSelectDlg& d) {
                      EXPECT_EQ(d.windowTitle(), QStringLiteral("Pick"));
                      CVXToolSelectListCtrl* list = d.GetList();
                      ASSERT_EQ(list->GetItemCount(), 3);
                      auto* sel = list->selectionModel();
                      // ClearAndSelect discards whatever was selected on opening. Row 2 is picked
                      // before row 0 on purpose: the answer still has to come out as (0,0), then
                      // (1,0), in row order and not in the order of selection.
                      sel->select(list->model()->index(2, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                      sel->select(list->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                      d.OnOK();
                  }),
              vx::IDOK);
    EXPECT_EQ(Pairs(result), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
}

TEST_F(SelectToolTest, PreselectionIsByTableAndIndex)
{
    struct Case {
        Info wanted;
        int item;
    };
    // The second table's D10 is its own row, though the first table has a D10 above it; an
    // index beyond the table leaves row 0.
    for (const Case c : {Case{{1, 0}, 2}, Case{{0, 1}, 1}, Case{{1, 5}, 0}}) {
        QList<Info> result{c.wanted};
        Run({apers, second}, false, result, [&](CVXToolSelectDlg& d) {
            EXPECT_EQ(d.GetList()->GetSelectedItem(), c.item);
            d.OnOK();
        });
        ASSERT_EQ(result.size(), 1);
        // Row 2 is index 0 of the second table; rows 0 and 1 have the same number as their index
        // in the first. The out-of-range request (1,5) therefore comes back as tool index 0.
        EXPECT_EQ(result[0].toolIndex, c.item == 2 ? 0 : c.item);
    }
}

TEST_F(SelectToolTest, UnitsChangeStaysAfterCancel)
{
    job.SetDisplayUnits(kUnitsMillimetre);
    VXSetToolUnitsChooser([](int) { return kUnitsInch; });
    QList<Info> result{{0, 1}};
    EXPECT_EQ(Run({apers, second}, false, result,
                  [](CVXToolSelectDlg& d) {
                      EXPECT_EQ(d.GetDlgItemText(CVXToolSelectDlg::IDC_UNITS_TEXT), QStringLiteral("mm"));
                      d.OnUnits();
                      EXPECT_EQ(d.GetDlgItemText(CVXToolSelectDlg::IDC_UNITS_TEXT), QStringLiteral("in"));
                      // Switching units rewrites the displayed text, but the preselected row 1 has
                      // to survive it.
                      EXPECT_EQ(d.GetList()->GetSelectedItem(), 1);
                      d.OnCancel();
                  }),
              vx::IDCANCEL);
    // Cancelling empties the list, so the preselection passed in cannot be mistaken for an answer.
    // The units, in contrast, were already stored in the job and remain inches.
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(job.GetDisplayUnits(), kUnitsInch);
}

TEST_F(SelectToolTest, NewButtonAndDrillLineByKind)
{
    AddDrill(500'000);
    AddProbe(0, 1'000'000, 500'000);
    QList<Info> result;
    Run({drills}, false, result, [](CVXToolSelectDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(CVXToolSelectDlg::IDC_NEW), QStringLiteral("&New Drill"));
        EXPECT_FALSE(d.GetDlgItem(CVXToolSelectDlg::IDC_FEED_UNITS)->isHidden());
        d.OnCancel();
    });
    Run({probes}, false, result, [](CVXToolSelectDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(CVXToolSelectDlg::IDC_NEW), QStringLiteral("&New Probe"));
        // A probe table offers the button with its own caption but disabled, and has no feed units
        // line, unlike the drill rack above.
        EXPECT_FALSE(d.GetDlgItem(CVXToolSelectDlg::IDC_NEW)->isEnabled());
        EXPECT_TRUE(d.GetDlgItem(CVXToolSelectDlg::IDC_FEED_UNITS)->isHidden());
        d.OnCancel();
    });
}

TEST_F(SelectToolTest, NoEditingAndNoRowMenu)
{
    QList<Info> result;
    Run({apers}, false, result, [](CVXToolSelectDlg& d) {
        // The dialog is shown so that the list is laid out and visualRect gives a real cell to
        // click on.
        d.show();
        CVXToolSelectListCtrl* list = d.GetList();
        const QRect cell = list->visualRect(list->model()->index(1, 2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(list->GetOpenEditor(), nullptr);
        EXPECT_EQ(list->GetSelectedItem(), 1);
        // The event is built by hand and delivered synchronously to the viewport, so any menu it
        // opened would be in the log before the dialog is cancelled.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, cell.center(), list->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(list->viewport(), &menu);
        d.OnCancel();
    });
    EXPECT_TRUE(ui.Log().isEmpty());
}

TEST_F(SelectToolTest, NamedTableWithoutToolsCannotBeAnsweredEmpty)
{
    apers->ResetToNTools(0);
    QList<Info> result;
    EXPECT_EQ(Run({apers}, false, result,
                  [](CVXToolSelectDlg& d) {
                      EXPECT_EQ(d.GetList()->GetItemCount(), 0);
                      d.OnOK();
                      // With no row to choose, OK is refused and the dialog stays open; Cancel is
                      // what ends it.
                      EXPECT_FALSE(d.IsEnded());
                      d.OnCancel();
                  }),
              vx::IDCANCEL);
    // The application's chooser: no dialog result, no answer.
    driver.Expect<CVXToolSelectDlg>([](CVXToolSelectDlg& d) {
        d.OnOK();
        d.OnCancel();
    });
    // The value -7 is no valid table or index, so finding it afterwards proves that a failed
    // choice leaves both outputs untouched.
    int list = -7, tool = -7;
    // Now both aperture tables are without tools, and just the first still has a name.
    second->SetName({});
    second->ResetToNTools(0);
    EXPECT_FALSE(VXSelectAperture(&job, &list, &tool, QStringLiteral("Aperture")));
    EXPECT_EQ(list, -7);
    EXPECT_EQ(tool, -7);
}

TEST_F(SelectToolTest, ChoosersAnswerTableAndIndex)
{
    AddDrill(500'000);
    AddDrill(600'000);
    driver.Expect<CVXToolSelectDlg>([](CVXToolSelectDlg& d) {
        // Row 2 follows the two tools of the first table, so it is answered as table 1, index 0.
        d.GetList()->SelectItem(2);
        d.OnOK();
    });
    int list = -1, tool = -1;
    EXPECT_TRUE(VXSelectAperture(&job, &list, &tool, QStringLiteral("Aperture")));
    EXPECT_EQ(list, 1);
    EXPECT_EQ(tool, 0);
    driver.Expect<CVXToolSelectDlg>([](CVXToolSelectDlg& d) {
        EXPECT_EQ(d.GetList()->GetSelectedItem(), 1);
        d.OnOK();
    });
    // Here tool is both input and output: index 1 preselects the second drill, which OK then
    // returns. The table is fixed by the caller, so no list number is needed.
    tool = 1;
    EXPECT_TRUE(VXSelectToolInList(&job, &tool, drills, QStringLiteral("Drill")));
    EXPECT_EQ(tool, 1);
    driver.Expect<CVXToolSelectDlg>([](CVXToolSelectDlg& d) { d.OnCancel(); });
    EXPECT_FALSE(VXSelectDrill(&job, &list, &tool, QStringLiteral("Drill")));
    // The 1 is left over from the aperture choice; a cancelled chooser does not overwrite it.
    EXPECT_EQ(list, 1);
}

TEST_F(SelectToolTest, NewToolIsTakenAtOnce)
{
    QList<Info> result;
    Run({apers, second}, false, result, [this](CVXToolSelectDlg& d) {
        // OnNew opens a second modal dialog from within this script, so its own script must be
        // queued before that call.
        driver.Expect<CVXAddNewAperDlg>([](CVXAddNewAperDlg& add) {
            // The second entry is the second table.
            auto* tables = static_cast<QComboBox*>(add.GetDlgItem(CVXAddNewAperDlg::IDC_TABLE));
            tables->setCurrentIndex(1);
            // Setting the index in code does not make a combo box emit activated, which Qt
            // reserves for user choices, so the signal is sent by hand.
            emit tables->activated(1);
            add.OnOK();
        });
        d.OnNew();
        d.OnOK();
    });
    ASSERT_EQ(second->GetNTools(), 2);
    // The script selects nothing between OnNew and OnOK, so (1,1) shows that the added tool became
    // the selection by itself.
    EXPECT_EQ(Pairs(result), (std::vector<std::pair<int, int>>{{1, 1}}));
    // The template was the selected tool (D10 of A1): its size, the table's next code.
    EXPECT_EQ(second->GetTool(1)->GetWidth(), 1'000'000);
    EXPECT_EQ(second->GetTool(1)->GetToolSelectCode(), 11);
}

} // namespace
