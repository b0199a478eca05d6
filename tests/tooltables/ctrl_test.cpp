// The grid in a small host dialog, driven by mouse and keys: editing, moving between cells,
// refusals, sorting, widths, captions and the blank row.
#include "tooltablefixture.h"

#include "tooltables/vxtooltablectrl.h"

#include "vx/inplaceedit.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A dialog with the grid and a default OK button; it keeps the captions the grid reports.
class HostDialog : public QDialog, public vx::CommandTarget {
public:
    HostDialog()
    {
        // Click() aims at the centre of a cell's visual rectangle inside the viewport, so the grid
        // must be large enough here for the clicked cells to be in view.
        resize(900, 360);
        auto* layout = new QVBoxLayout(this);
        grid = new CVXToolTableCtrl(this);
        layout->addWidget(grid);
        ok = new QPushButton(QStringLiteral("OK"), this);
        // A Return key that the grid let through would press this button and accept the dialog.
        // The editing tests detect that through isVisible() and result().
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(ok);
    }
    bool OnMessage(const vx::Message& message, intptr_t& result) override
    {
        if (message.msg != WM_TOOLTABLE_SELCHANGED)
            return false;
        // lParam carries a pointer to the sender's string list. The list is copied here, so the
        // reports stay valid after the message has been handled.
        reports << *reinterpret_cast<const QStringList*>(message.lParam);
        result = 1;
        return true;
    }
    CVXToolTableCtrl* grid;
    QPushButton* ok;
    QList<QStringList> reports;
};

// Show() must run before any test that clicks or types, because focus needs an active window.
// Tests that only read the model or call the grid directly skip it.
class GridTest : public ToolTableTest {
protected:
    void Show()
    {
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    // Sends a real mouse click to the viewport, not a call to EditCell(), so the grid's own
    // handling of clicks, row changes and refusals is exercised.
    void Click(int item, int column)
    {
        const QRect cell = grid().visualRect(grid().model()->index(item, column));
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
    }
    // A key pressed in the open editor (or the grid), and what it posted delivered.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is chosen before the key is sent, since the key itself may close the editor
        // or open another one. Posted messages are then delivered, so a test can check the result
        // at once.
        QWidget* target = grid().GetOpenEditor() ? grid().GetOpenEditor() : static_cast<QWidget*>(&grid());
        QTest::keyClick(target, Qt::Key(key), modifiers);
        vx::test::ProcessPostedMessages();
    }
    void Type(const QString& text)
    {
        // Works for text cells only: with no editor or a combo open, the cast gives null and the
        // assertion ends this helper. Nothing is committed until a key such as Return follows.
        auto* edit = qobject_cast<QLineEdit*>(grid().GetOpenEditor());
        ASSERT_TRUE(edit);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Null both when no editor is open and when the open one is not a line edit, such as a shape
    // combo.
    QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(grid().GetOpenEditor()); }
    std::pair<int, int> Cell() const { return {grid().GetEditRow(), grid().GetEditColumn()}; }
    CVXToolTableCtrl& grid() const { return *host.grid; }
    // Reads the displayed text in the current row order, blank row included, which is why the
    // expected lists end in an empty string.
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int item = 0; item < grid().GetItemCount(); ++item)
            texts << grid().model()->index(item, column).data().toString();
        return texts;
    }

    // Declared before host, so it is set up first and outlives the grid: members are destroyed in
    // reverse order.
    vx::test::TempProfile profile;
    HostDialog host;
};

} // namespace

TEST_F(GridTest, FillShowsToolsAndTheBlankRow)
{
    // Lengths are stored in millionths of a millimetre: 1'000'000 shows as "1" and 500'000 as
    // "0.5" in column 7.
    AddAperture(kShapeRound, 1'000'000);
    AddAperture(kShapeSquare, 500'000);
    grid().SetToolList(apers);
    // Two tools plus the blank row.
    EXPECT_EQ(grid().GetItemCount(), 3);
    EXPECT_EQ(grid().GetInsertedColumnCount(), 15);
    EXPECT_EQ(grid().model()->headerData(7, Qt::Horizontal).toString(), "Dimension 1");
    EXPECT_EQ(Column(1), QStringList({"D10", "D11", ""}));
    EXPECT_EQ(Column(7), QStringList({"1", "0.5", ""}));
    EXPECT_FALSE(grid().model()->index(2, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

    // An empty table shows the blank row under the class's captions.
    grid().SetToolList(drills);
    EXPECT_EQ(grid().GetItemCount(), 1);
    EXPECT_EQ(grid().GetInsertedColumnCount(), 8);
    EXPECT_EQ(grid().model()->headerData(2, Qt::Horizontal).toString(), "Diameter");

    // No tables and a null table differ: an empty list still leaves one blank row, while null
    // leaves no rows, no model columns and an inserted column count of -1 rather than 0.
    grid().SetToolLists({});
    EXPECT_EQ(grid().GetItemCount(), 1);
    grid().SetToolList(nullptr);
    EXPECT_EQ(grid().GetItemCount(), 0);
    EXPECT_EQ(grid().GetInsertedColumnCount(), -1);
    EXPECT_EQ(grid().model()->columnCount(), 0);
}

TEST_F(GridTest, ClickEditCommitAndEnterDoesNotAcceptTheHost)
{
    CVXAperture* a = AddAperture(kShapeRound, 1'000'000);
    grid().SetToolList(apers);
    Show();
    Click(0, 7);
    ASSERT_TRUE(Edit());
    EXPECT_EQ(Edit()->text(), "1");
    // The whole text is selected when the editor opens, so the first typed character replaces the
    // old value.
    EXPECT_EQ(Edit()->selectedText(), "1");
    Type("2.5");
    Key(Qt::Key_Return);
    // "2.5" times 1'000'000 gives the stored width.
    EXPECT_EQ(a->GetWidth(), 2'500'000);
    EXPECT_EQ(grid().GetOpenEditor(), nullptr);
    EXPECT_TRUE(host.isVisible());
    // accept() would have set the result to 1 and hidden the dialog. A result of 0 shows that
    // Return ended the edit and went no further.
    EXPECT_EQ(host.result(), 0);
    EXPECT_EQ(Column(7).value(0), "2.5");
}

TEST_F(GridTest, RefusedValueKeepsTheEditorAndEscapeStoresNothing)
{
    CVXAperture* a = AddAperture(kShapeRound, 1'000'000);
    grid().SetToolList(apers);
    Show();
    Click(0, 7);
    Type("-1");
    // One message for Return and one for the Tab that follows. Escape must not add a third,
    // because it leaves without checking the text.
    ExpectMessages(2);
    Key(Qt::Key_Return);
    EXPECT_EQ(Prompts(), QStringList{"This field allows only positive values.  Please enter a number between 0 and "
                                     "2146.473647."});
    ASSERT_TRUE(Edit());
    // The refused text stays, selected and focused, so the user can overwrite it directly.
    EXPECT_EQ(Edit()->selectedText(), "-1");
    EXPECT_TRUE(Edit()->hasFocus());
    // Tab with the refused value does not move either.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Cell(), std::make_pair(0, 7));
    ASSERT_TRUE(Edit());
    Key(Qt::Key_Escape);
    EXPECT_EQ(grid().GetOpenEditor(), nullptr);
    // The refused -1 never reached the tool, so the old width is still there and the cell shows it
    // again.
    EXPECT_EQ(a->GetWidth(), 1'000'000);
    EXPECT_EQ(Column(7).value(0), "1");
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.result(), 0);
}

TEST_F(GridTest, TabBacktabUpAndDownMoveTheCell)
{
    AddAperture(kShapeRound, 1'000'000);
    // The rectangle has a second dimension and so a column 8, while the rounds above and below end
    // at column 7. The moves below depend on that difference.
    AddAperture(kShapeRectangle, 2'000'000, 1'000'000);
    AddAperture(kShapeRound, 3'000'000);
    grid().SetToolList(apers);
    Show();
    Click(0, 7);
    // Past the last column of a row: the next row's first data column (the shape list).
    Key(Qt::Key_Tab);
    EXPECT_EQ(Cell(), std::make_pair(1, 2));
    EXPECT_TRUE(dynamic_cast<vx::InPlaceCombo*>(grid().GetOpenEditor()));
    // Back from the first data column: the last column of the row above.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Cell(), std::make_pair(0, 7));
    Key(Qt::Key_Down);
    EXPECT_EQ(Cell(), std::make_pair(1, 7));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Cell(), std::make_pair(1, 8));
    Key(Qt::Key_Down); // cut to the columns of the round aperture below
    EXPECT_EQ(Cell(), std::make_pair(2, 7));
    // Down never enters the blank row.
    Key(Qt::Key_Down);
    EXPECT_EQ(Cell(), std::make_pair(2, 7));
    Key(Qt::Key_Up);
    EXPECT_EQ(Cell(), std::make_pair(1, 7));
    // Down stopped at the last tool without adding one, unlike Tab, which appends from the last
    // column.
    EXPECT_EQ(apers->GetNTools(), 3);
}

TEST_F(GridTest, RightPastTheLastToolAppendsOne)
{
    AddAperture(kShapeRound, 1'000'000);
    grid().SetToolList(apers);
    Show();
    Click(0, 7);
    Key(Qt::Key_Tab);
    // Cell (0, 7) is the last column of the only tool, so Tab has no next tool to go to and turns
    // the blank row into D11. Two tools and a new blank row make three items.
    EXPECT_EQ(apers->GetNTools(), 2);
    EXPECT_EQ(grid().GetItemCount(), 3);
    EXPECT_EQ(Cell(), std::make_pair(1, 2));
    EXPECT_EQ(Column(1), QStringList({"D10", "D11", ""}));
    ASSERT_TRUE(grid().GetOpenEditor());
    // A new tool is a round of no size, which the user sizes before leaving it.
    Key(Qt::Key_Escape);
    Click(1, 7);
    Type("1");
    Key(Qt::Key_Return);
    // Clicking any editable cell of the blank row appends too.
    Click(2, 5);
    // Row 2 was the blank row when it was clicked. It is now the third tool, with the editor in
    // the clicked column 5 and a new blank row below it at index 3.
    EXPECT_EQ(apers->GetNTools(), 3);
    EXPECT_EQ(Cell(), std::make_pair(2, 5));
    EXPECT_EQ(grid().GetItemCount(), 4);
}

TEST_F(GridTest, ARefusedRowHoldsTheUser)
{
    // An octagon of width 0 is not valid (a round of width 0 is): leaving its row brings the user back.
    AddAperture(kShapeRound, 1'000'000);
    CVXAperture* bad = AddAperture(kShapeOctagon, 1'000'000);
    AddAperture(kShapeRound, 1'000'000);
    grid().SetToolList(apers);
    Show();
    Click(1, 7);
    Type("0");
    Key(Qt::Key_Return);
    // The cell takes a 0, which is not negative, and stores it. Whether the size suits the shape
    // is checked for the row as a whole, when the user tries to leave it.
    EXPECT_EQ(bad->GetWidth(), 0);
    // Empties the message log, so the comparisons below see only what leaving the row reports.
    vx::test::Prompter().Clear();
    // One message for the click on row 2 and one for Page Down.
    ExpectMessages(2);
    Click(2, 7);
    EXPECT_EQ(Prompts(), QStringList{"Invalid Set of Parameters."});
    // The user returns to the row's first data column, not to column 7 where the bad value was
    // typed.
    EXPECT_EQ(Cell(), std::make_pair(1, 2));
    Key(Qt::Key_Escape);
    // Escape closed the editor, so Key() now sends to the grid itself. This checks that keyboard
    // movement is held back as well as mouse clicks.
    grid().setFocus();
    const int current = grid().currentIndex().row();
    Key(Qt::Key_PageDown);
    EXPECT_EQ(grid().currentIndex().row(), current);
    EXPECT_EQ(Prompts().size(), 2);
    // Mended, the row lets the user go.
    bad->SetWidth(100'000);
    Key(Qt::Key_Down);
    Click(2, 7);
    EXPECT_EQ(Cell(), std::make_pair(2, 7));
    EXPECT_TRUE(grid().CommitSelectedTool());
}

TEST_F(GridTest, CombosSendThePosition)
{
    CVXAperture* a = AddAperture(kShapeRound, 1'000'000);
    grid().SetToolList(apers);
    Show();
    Click(0, 4);
    auto* combo = dynamic_cast<vx::InPlaceCombo*>(grid().GetOpenEditor());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->Choices(), QStringList({"TRUE", "FALSE"}));
    // Position 0 is "TRUE" for a visible aperture. Choosing position 1, "FALSE", makes
    // IsInvisible() true, so the column's sense is the reverse of that method's.
    EXPECT_EQ(combo->currentIndex(), 0);
    // Changing the index from code only alters the combo. Return is what sends the position to the
    // tool.
    combo->setCurrentIndex(1);
    Key(Qt::Key_Return);
    EXPECT_TRUE(a->IsInvisible());
    EXPECT_TRUE(host.isVisible());
    // The shape list: a formula shape widens the row.
    Click(0, 2);
    combo = dynamic_cast<vx::InPlaceCombo*>(grid().GetOpenEditor());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 21);
    // Position 15 in the list is the round thermal, as the cell text confirms below.
    combo->setCurrentIndex(15);
    // Tab commits the shape first and then moves one column right. The row must already have its
    // new 14 columns when the next cell is chosen.
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid().GetRow(0)->GetColumnCount(), 14);
    EXPECT_EQ(Cell(), std::make_pair(0, 3));
    EXPECT_EQ(Column(2).value(0), "Round Thermal");
}

TEST_F(GridTest, SortingKeepsHistoryAndTheBlankRowLast)
{
    AddAperture(kShapeRound, 3'000'000);
    AddAperture(kShapeSquare, 1'000'000);
    AddAperture(kShapeRound, 2'000'000);
    AddAperture(kShapeSquare, 2'000'000);
    grid().SetToolList(apers);
    grid().OnColumnClick(7);
    // The widths are D10 3, D11 1, D12 2 and D13 2. D12 and D13 tie and keep their order in the
    // table.
    EXPECT_EQ(Column(1), QStringList({"D11", "D12", "D13", "D10", ""}));
    EXPECT_EQ(grid().GetHeader()->SortColumn(), 7);
    EXPECT_EQ(grid().GetHeader()->SortDirection(), 0);
    grid().OnColumnClick(2);
    // Rounds come before squares, and the earlier width order holds within each shape: rounds 2
    // then 3, squares 1 then 2.
    EXPECT_EQ(Column(1), QStringList({"D12", "D10", "D11", "D13", ""}));
    grid().OnColumnClick(2);
    // A second click on the same column turns only the shape order round. Within each shape the
    // widths still rise: squares 1 then 2, rounds 2 then 3.
    EXPECT_EQ(Column(1), QStringList({"D11", "D13", "D12", "D10", ""}));
    EXPECT_EQ(grid().GetHeader()->SortDirection(), 1);
    // The order is the class's: a second grid's click goes on from it.
    HostDialog other;
    other.grid->SetToolList(apers);
    other.grid->OnColumnClick(7);
    // The newest key comes first, and true means descending. Column 7 was clicked once in each
    // grid and column 2 twice in the first, so both have been reversed.
    EXPECT_EQ(CVXAperToolNode::ClassHistory(),
              SortHistory({{7, true}, {2, true}}));
    // A rebuild shows the table's order again.
    grid().RefreshRows(true);
    EXPECT_EQ(Column(1), QStringList({"D10", "D11", "D12", "D13", ""}));
    // With only the blank row, a click sorts nothing and changes no history.
    grid().SetToolList(drills);
    grid().OnColumnClick(2);
    EXPECT_TRUE(CVXDrillToolNode::ClassHistory().empty());
}

TEST_F(GridTest, WidthsAreKeptPerTableKind)
{
    AddAperture(kShapeRound, 1'000'000);
    int ok = 0;
    // Another aperture table in the same job, used to show that a width belongs to the kind of
    // table and not to one table.
    CVXAperList* second = job.GetNewAperList(ok);
    {
        // Both grids are destroyed at the end of this block, so the widths read afterwards must
        // have been kept outside them.
        CVXToolTableCtrl first;
        first.SetToolList(apers);
        first.setColumnWidth(7, 123);
        CVXToolTableCtrl drillGrid;
        drillGrid.SetToolList(drills);
        // The same column index as in the aperture grid but another width, so a mix-up between the
        // two kinds would show.
        drillGrid.setColumnWidth(7, 77);
    }
    CVXToolTableCtrl again;
    again.SetToolList(second);
    EXPECT_EQ(again.columnWidth(7), 123);
    CVXToolTableCtrl probeGrid;
    probeGrid.SetToolList(probes);
    // No width was ever set for probes, so the column takes the header's own size hint rather than
    // a width from another kind.
    EXPECT_EQ(probeGrid.columnWidth(7), probeGrid.GetHeader()->sectionSizeHint(7));
    CVXToolTableCtrl drillAgain;
    drillAgain.SetToolList(drills);
    EXPECT_EQ(drillAgain.columnWidth(7), 77);
}

TEST_F(GridTest, TheParentHearsTheSelectedRowsCaptions)
{
    AddAperture(kShapeRectangle, 2'000'000, 1'000'000);
    AddAperture(kShapeRound, 1'000'000);
    grid().SetToolList(apers);
    Show();
    Click(1, 1);
    ASSERT_FALSE(host.reports.isEmpty());
    // A round has one dimension. The other two lines keep their labels with nothing after the
    // colon, so the text always has three lines here.
    EXPECT_EQ(host.reports.last().value(0), "Dimension 1: Diameter\r\nDimension 2: \r\nDimension 3: ");
    Click(0, 1);
    EXPECT_EQ(host.reports.last().value(0), "Dimension 1: Width\r\nDimension 2: Height\r\nDimension 3: ");
    // The grid keeps the last list it sent, so a caller can also ask for the captions instead of
    // waiting for a message.
    EXPECT_EQ(grid().GetReportedCaptions(), host.reports.last());
}

TEST_F(GridTest, AFullTableKeepsTheBlankRowBlank)
{
    apers->GrowToNTools(kVXMaxTools);
    grid().SetToolList(apers);
    // Tools fill items 0 to kVXMaxTools - 1, so the blank row is item kVXMaxTools. It stays even
    // though nothing can be added.
    ASSERT_EQ(grid().GetItemCount(), kVXMaxTools + 1);
    ExpectMessages();
    // Editing the blank row first tries to append a tool. As that fails, one message appears, no
    // editor opens and the selection stays on the blank row.
    grid().EditCell(kVXMaxTools, 7);
    EXPECT_EQ(Prompts(), QStringList{"The database is full\nTry making space available in the current table."});
    EXPECT_EQ(apers->GetNTools(), kVXMaxTools);
    EXPECT_EQ(grid().GetItemCount(), kVXMaxTools + 1);
    EXPECT_EQ(grid().GetOpenEditor(), nullptr);
    EXPECT_EQ(grid().GetSelectedItem(), kVXMaxTools);
}
