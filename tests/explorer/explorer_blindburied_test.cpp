// The span grid (its spans, the mouse, scrolling and tips) and the Blind/Buried dialog that shows
// a job's hole/rout layers on it and writes the spans back as physical-layer memberships.

#include "explorer/vxblindburieddlg.h"
#include "explorer/vxspangrid.h"

#include "explorerfixture.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

using Cells = std::vector<int>;

// Returns a row as cell codes: 0 is empty, 1 the first cell of a span, 3 a cell between, 2 the
// last, and 4 a span of one cell. A span over columns 1 to 3 of five therefore reads 0, 1, 3, 2,
// 0.
Cells RowCells(const CGridCtrl& grid, int row)
{
    Cells cells;
    for (int k = 0; k < grid.GetColumnCount(); ++k)
        cells.push_back(grid.IsCellSet(row, k));
    return cells;
}

// A grid of rows x columns, shown at size.
class SpanGrid : public ExplorerTest {
protected:
    void Make(int rows, int columns, QSize size = {600, 400})
    {
        for (int k = 0; k < columns; ++k)
            grid.AddColumn(QStringLiteral("P%1 layer").arg(k + 1), false);
        // Row data starts at 100 so that it cannot be mistaken for a row index. Column names count
        // from P1 but row names from L0.
        for (int r = 0; r < rows; ++r)
            grid.AddRow(QStringLiteral("L%1 drill").arg(r), 100 + r, false);
        grid.resize(size);
        grid.show();
        grid.Refresh();
    }
    // Mouse and wheel events of a scroll area arrive at its viewport, so they are sent there and
    // not to the grid itself.
    QWidget* View() { return grid.viewport(); }
    void Press(QPoint at) { vx::test::MousePress(View(), at); }
    void Release(QPoint at) { vx::test::MouseRelease(View(), at); }
    void Drag(QPoint from, QPoint to) { vx::test::PressMoveRelease(View(), from, to); }
    // A point of the indicator band, and one of the slanted labels, above a strip.
    QPoint BandPoint(int row) { return QPoint(grid.CellCenter(row, 0).x(), grid.Top() - CGridCtrl::kBand + 2); }

    CGridCtrl grid;
};

TEST_F(SpanGrid, SetCellGrowsTheSpan)
{
    Make(1, 5);
    grid.SetCell(0, 2);
    EXPECT_EQ(RowCells(grid, 0), Cells({0, 0, 4, 0, 0}));
    grid.SetCell(0, 4);
    // The span stretches to reach the new cell and fills the gap: setting 4 after 2 also covers 3.
    EXPECT_EQ(RowCells(grid, 0), Cells({0, 0, 1, 3, 2}));
    grid.SetCell(0, 0);
    EXPECT_EQ(RowCells(grid, 0), Cells({1, 3, 3, 3, 2}));
    // Column 5 and row 1 do not exist. Both calls must be ignored without disturbing the row.
    grid.SetCell(0, 5);
    grid.SetCell(1, 0);
    EXPECT_EQ(RowCells(grid, 0), Cells({1, 3, 3, 3, 2}));
    EXPECT_EQ(grid.GetRowData(0), 100);
    EXPECT_EQ(grid.GetRowData(1), -1);
}

TEST_F(SpanGrid, SetRowSpanTakesEitherOrderAndReplacesTheSpan)
{
    Make(1, 5);
    grid.SetRowSpan(0, 0, 4);
    // The ends come in reverse and lie inside the old span. SetCell could only have grown it,
    // while this call replaces 0 to 4 with 1 to 3.
    grid.SetRowSpan(0, 3, 1);
    EXPECT_EQ(RowCells(grid, 0), Cells({0, 1, 3, 2, 0}));
    grid.SetRowSpan(0, 1, 3);
    EXPECT_EQ(RowCells(grid, 0), Cells({0, 1, 3, 2, 0}));
    grid.SetRowSpan(0, 2, 2);
    EXPECT_EQ(RowCells(grid, 0), Cells({0, 0, 4, 0, 0}));
}

TEST_F(SpanGrid, ThroughToggles)
{
    Make(1, 4);
    grid.SetCell(0, 1);
    EXPECT_FALSE(grid.IsRowThrough(0));
    grid.ToggleRowThrough(0, 0);
    EXPECT_EQ(RowCells(grid, 0), Cells({1, 3, 3, 2}));
    EXPECT_TRUE(grid.IsRowThrough(0));
    // Toggling a through row empties it; the single cell that was there before the first toggle
    // does not come back.
    grid.ToggleRowThrough(0, 0);
    EXPECT_EQ(RowCells(grid, 0), Cells({0, 0, 0, 0}));

    // A row without columns has no cell to span, so the toggle must leave it not through.
    CGridCtrl empty;
    empty.AddRow(QStringLiteral("L1"), 1);
    empty.ToggleRowThrough(0, 0);
    EXPECT_FALSE(empty.IsRowThrough(0));
}

TEST_F(SpanGrid, DragsSetSpansAndGrabbedEndsMove)
{
    Make(3, 6);
    // Dragged from the higher column to the lower one, yet the span is stored in column order.
    Drag(grid.CellCenter(1, 4), grid.CellCenter(1, 1));
    EXPECT_EQ(RowCells(grid, 1), Cells({0, 1, 3, 3, 2, 0}));
    EXPECT_FALSE(grid.IsDragging());
    // The lower end dragged upwards: the upper end stays.
    Drag(grid.CellCenter(1, 4), grid.CellCenter(1, 2));
    EXPECT_EQ(RowCells(grid, 1), Cells({0, 1, 2, 0, 0, 0}));
    // The upper end dragged downwards past the lower one.
    Drag(grid.CellCenter(1, 1), grid.CellCenter(1, 5));
    // The span was 1 to 2 and its end at 1 was grabbed, so 2 is the fixed end. Dragging to 5
    // passes it, and the span becomes 2 to 5 with 2 now the first cell.
    EXPECT_EQ(RowCells(grid, 1), Cells({0, 0, 1, 3, 3, 2}));
    // A click inside the span starts a new one-cell span.
    Press(grid.CellCenter(1, 3));
    Release(grid.CellCenter(1, 3));
    // Column 3 is inside the span 2 to 5 but is neither of its ends, so nothing is grabbed and the
    // old span is dropped.
    EXPECT_EQ(RowCells(grid, 1), Cells({0, 0, 0, 4, 0, 0}));
    EXPECT_EQ(RowCells(grid, 0), Cells(6, 0));
    EXPECT_EQ(RowCells(grid, 2), Cells(6, 0));
}

TEST_F(SpanGrid, ZonesFollowTheDrawing)
{
    Make(3, 4);
    // The first pixel line of the cells. The band takes up the kBand lines directly above it,
    // which makes top - 1 its last line.
    const int top = grid.Top();
    // The top of the first cell line is a cell, not the band.
    const int x = grid.CellCenter(2, 0).x();
    Press({x, top + 1});
    Release({x, top + 1});
    EXPECT_EQ(RowCells(grid, 2), Cells({4, 0, 0, 0}));
    // The band's top and bottom lines toggle through.
    Press(BandPoint(2));
    Release(BandPoint(2));
    EXPECT_TRUE(grid.IsRowThrough(2));
    Press({x, top - 1});
    Release({x, top - 1});
    EXPECT_EQ(RowCells(grid, 2), Cells(4, 0));
    // Just above the band lies the slanted label of the strip to the left: along the slant a
    // point 3 pixels up belongs to the strip 3 pixels to the left.
    const int left = grid.Left() + grid.CellSize() * 2; // strip 2's left border
    // Three pixels above the band the strip is found three pixels to the left: left + 1 becomes
    // left - 2, which is in strip 1. Without the slant the press would toggle strip 2.
    Press({left + 1, top - CGridCtrl::kBand - 3});
    Release({left + 1, top - CGridCtrl::kBand - 3});
    EXPECT_TRUE(grid.IsRowThrough(1));
    EXPECT_FALSE(grid.IsRowThrough(2));
    // Left of the strips nothing happens.
    Press({grid.Left() - 2, top - 5});
    Release({grid.Left() - 2, top - 5});
    EXPECT_FALSE(grid.IsRowThrough(0));
}

TEST_F(SpanGrid, WheelScrollsAndCtrlWheelScrollsSideways)
{
    // Far more cells than fit, so both scroll bars have room to move.
    Make(40, 40, {300, 240});
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPoint at(50, 50);
        QWheelEvent event(at, View()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &event);
    };
    // One wheel notch is 120 in Qt's units and scrolls by one cell. With Ctrl, two notches down
    // and one up leave the grid one cell to the side.
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.CellSize());
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), grid.CellSize());
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
}

TEST_F(SpanGrid, DraggingBeyondTheEdgeAutoScrolls)
{
    // The interval shrinks by 3 ms for each pixel beyond the edge and stops at 40: 100 at the
    // edge, 70 at 10 pixels, 40 from 20 pixels on.
    for (const auto [distance, interval] : {std::pair{0, 100}, std::pair{10, 70}, std::pair{20, 40}, std::pair{90, 40}})
        EXPECT_EQ(CGridCtrl::AutoScrollInterval(distance), interval) << distance;
    Make(5, 60, {400, 300});
    Press(grid.CellCenter(0, 2));
    const int height = View()->height();
    vx::test::MouseMove(View(), {grid.CellCenter(0, 2).x(), height + 10}, Qt::LeftButton);
    EXPECT_TRUE(grid.AutoScrollTimer().isActive());
    EXPECT_EQ(grid.AutoScrollTimer().interval(), 70);
    vx::test::MouseMove(View(), {grid.CellCenter(0, 2).x(), height + 30}, Qt::LeftButton);
    EXPECT_EQ(grid.AutoScrollTimer().interval(), 40);
    // Coming back inside stops the scrolling while the button is still down.
    vx::test::MouseMove(View(), grid.CellCenter(0, 3), Qt::LeftButton);
    EXPECT_FALSE(grid.AutoScrollTimer().isActive());
    vx::test::MouseMove(View(), {grid.CellCenter(0, 3).x(), height + 2}, Qt::LeftButton);
    // Released outside the view. The timer has to stop here too, or the grid would scroll on with
    // no button held.
    Release({grid.CellCenter(0, 3).x(), height + 2});
    EXPECT_FALSE(grid.AutoScrollTimer().isActive());
}

TEST_F(SpanGrid, ToolTipNamesTheColumnAndTheRow)
{
    Make(3, 4);
    EXPECT_EQ(grid.ToolTipTextAt(grid.CellCenter(1, 2)), "P3 layer --- L1 drill");
    EXPECT_EQ(grid.ToolTipTextAt({grid.Left() - 3, grid.Top() + 3}), "");
    CGridCtrl longTexts;
    longTexts.AddColumn(QString(60, u'c'));
    longTexts.AddRow(QString(60, u'r'), 0);
    longTexts.resize(600, 400);
    // The full text would have 60 + 5 + 60 = 125 characters with the separator; it is cut to 79.
    EXPECT_EQ(longTexts.ToolTipTextAt(longTexts.CellCenter(0, 0)).size(), 79);
}

// The standard job with physical layers 5 "Inner5" and 6 (type 1, which the explorer does not
// show) and drill layers on several spans; P3 is an empty placeholder without a column.
class BlindBuried : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        job = MakeStandardJob(&document);
        NamePhysical(*job, 5, QStringLiteral("Inner5"));
        NamePhysical(*job, 6, QStringLiteral("Through"), 1);
        AddLayer(*job, {.slot = 6, .toolList = 128, .phys = {1, 4}});
        AddLayer(*job, {.slot = 7, .toolList = 128, .phys = {1, 5}});
        AddLayer(*job, {.slot = 8, .toolList = 128, .phys = {4}});
        AddLayer(*job, {.slot = 9, .toolList = 128, .phys = {}});
        AddLayer(*job, {.slot = 10, .toolList = 128, .phys = {2, 6}});
    }
    void TearDown() override
    {
        EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
        ExplorerTest::TearDown();
    }
    int Run(std::function<void(CVXBlindBuriedDlg&)> script)
    {
        // The script is queued first, because the call below returns only after it has closed the
        // dialog.
        vx::test::ModalDriverSeam().Expect<CVXBlindBuriedDlg>(std::move(script));
        return VXEditBlindBuried(job.get());
    }
    // Reads the stored memberships back as a list of slots. An entry 0 is not a layer of the stack
    // but marks a hole that goes through all of it.
    std::vector<int> Membership(int slot)
    {
        std::vector<int> on;
        for (int n = 0; n < kVXPhysicalLayerSlots; ++n) {
            if (job->GetNthDataLayer(slot)->IsExplicitlyOnNthPhysicalLayer(n))
                on.push_back(n);
        }
        return on;
    }

    // Declared before the job, so it is destroyed after the job that was made with it.
    VXRecordingDocument document;
    std::unique_ptr<CVXJob> job;
};

TEST_F(BlindBuried, ShowsTheSpansAndOkWritesThem)
{
    const int result = Run([&](CVXBlindBuriedDlg& dialog) {
        const CGridCtrl& grid = *dialog.Grid();
        // A grid column is a position in this list and not a layer number: column 2 is P4, because
        // P3 has no column.
        EXPECT_EQ(dialog.ColumnLayers(), std::vector<int>({1, 2, 4, 5}));
        std::vector<int> rows;
        for (int r = 0; r < grid.GetRowCount(); ++r)
            rows.push_back(grid.GetRowData(r));
        EXPECT_EQ(rows, std::vector<int>({2, 6, 7, 8, 10, 9})); // the unassigned one last
        EXPECT_EQ(RowCells(grid, 0), Cells({1, 3, 3, 2}));        // through
        EXPECT_EQ(RowCells(grid, 1), Cells({1, 3, 2, 0}));        // P1 and P4
        EXPECT_EQ(RowCells(grid, 2), Cells({1, 3, 3, 2}));        // first and last
        EXPECT_EQ(RowCells(grid, 3), Cells({0, 0, 4, 0}));        // P4, past the skipped P3
        EXPECT_EQ(RowCells(grid, 4), Cells({0, 4, 0, 0}));        // P2 (P6 has no column)
        EXPECT_EQ(RowCells(grid, 5), Cells({0, 0, 0, 0}));
        vx::test::Click(dialog, vx::IDOK);
    });
    EXPECT_EQ(result, vx::IDOK);
    EXPECT_EQ(Membership(2), std::vector<int>({0}));
    // Stored as P1 and P4 only; OK also writes P2, which the span passes through. P3 is skipped
    // because it has no column.
    EXPECT_EQ(Membership(6), std::vector<int>({1, 2, 4}));
    // P1 and P5 are the first and last columns, so the span counts as through and is stored as the
    // single entry 0.
    EXPECT_EQ(Membership(7), std::vector<int>({0}));
    EXPECT_EQ(Membership(8), std::vector<int>({4}));
    EXPECT_EQ(Membership(9), std::vector<int>({}));
    // P6 cannot be shown in the grid, so its membership must survive the writing.
    EXPECT_EQ(Membership(10), std::vector<int>({2, 6}));
    EXPECT_TRUE(document.modified);
}

TEST_F(BlindBuried, EditsAreWrittenOnOkOnly)
{
    auto edit = [](CVXBlindBuriedDlg& dialog) {
        CGridCtrl& grid = *dialog.Grid();
        // Rows are given by their position in the dialog: row 0 is layer 2, row 5 is layer 9 and
        // row 3 is layer 8.
        grid.ToggleRowThrough(0, 0);  // the through layer emptied
        grid.SetRowSpan(5, 3, 1);     // the unassigned layer on P2-P5
        // Column 2 is P4, which this layer already has, so its membership comes out the same.
        grid.SetRowSpan(3, 2, 2);
    };
    Run([&](CVXBlindBuriedDlg& dialog) {
        edit(dialog);
        vx::test::Click(dialog, vx::IDCANCEL);
    });
    EXPECT_EQ(Membership(2), std::vector<int>({0}));
    EXPECT_FALSE(document.modified);
    // The second run opens a new dialog on the same job and repeats the same edits, so only the
    // button differs between the two outcomes.
    Run([&](CVXBlindBuriedDlg& dialog) {
        edit(dialog);
        vx::test::Click(dialog, vx::IDOK);
    });
    EXPECT_EQ(Membership(2), std::vector<int>({}));
    // Columns 3 to 1 are P5 to P2, and the reversed order makes no difference.
    EXPECT_EQ(Membership(9), std::vector<int>({2, 4, 5}));
    EXPECT_EQ(Membership(8), std::vector<int>({4}));
    EXPECT_TRUE(document.modified);
}

TEST_F(BlindBuried, SpansAlreadyAsShownLeaveTheDocumentUnmodified)
{
    // Puts layers 6 and 7 into the form that OK would write: P2 filled in between P1 and P4, and
    // the full span held as entry 0. OK then finds nothing to change, and the document must not be
    // marked modified.
    job->GetNthDataLayer(6)->SetIsOnNthPhysicalLayer(2, true);
    job->GetNthDataLayer(7)->ClearPhysicalLayerMembership();
    job->GetNthDataLayer(7)->SetIsOnNthPhysicalLayer(0, true);
    Run([&](CVXBlindBuriedDlg& dialog) { vx::test::Click(dialog, vx::IDOK); });
    EXPECT_FALSE(document.modified);
}

TEST_F(BlindBuried, Labels)
{
    CVXPhysicalLayer* physical = NamePhysical(*job, 7, QStringLiteral("A very long layer name"));
    // The name is cut to its first 10 characters, with nothing to show the cut.
    EXPECT_EQ(CVXBlindBuriedDlg::GetPhysLayerColumnLabel(*physical), "P7 A very lon");
    CVXDataLayer* layer = job->GetNthDataLayer(6);
    layer->SetName(QStringLiteral("a-drill-file-with-a-long-name.xln  "));
    // Data layers are numbered from one here, so slot 6 is L7, while physical slot 7 above is P7.
    // The name keeps 20 characters and gets three dots.
    EXPECT_EQ(CVXBlindBuriedDlg::GetDataLayerRowLabel(*layer), "L7 a-drill-file-with-a-...");
}

} // namespace
