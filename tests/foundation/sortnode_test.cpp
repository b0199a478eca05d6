/*
 * Checks the multi-column sort of list rows, from clicks to comparisons, and the header control
 * that draws the sort arrow. Clicks on columns build a history of column and direction pairs, most
 * recent first, and IsLess and IsGreater walk that history using the row's own Compare. The rows
 * share one static history, so a test that depends on its content must clear or set it first.
 * Column widths are checked against a temporary profile, and the arrow by comparing rendered
 * images.
 */
#include "foundation/vxsortnode.h"

#include "vx/profile.h"
#include "vx/test/testsupport.h"

#include <QImage>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <array>

namespace {

// A row of three integer columns (1..3).
class TestRow : public CVXSortNode {
public:
    // Handed to the base class by each row's constructor, so a click on one row changes the order
    // of them all.
    static SortHistory s_history;
    explicit TestRow(std::array<int, 3> values) : CVXSortNode(s_history), m_values(values) {}
    QString GetName() const override { return QStringLiteral("TestRows"); }
    int Compare(int column, const CVXSortNode& other) const override
    {
        // Columns count from 1 and the array from 0, so Compare may be called only with 1 to 3.
        // The result is always ascending; direction is left to the caller.
        const int a = m_values[column - 1];
        const int b = static_cast<const TestRow&>(other).m_values[column - 1];
        return a < b ? -1 : a > b ? 1 : 0;
    }

private:
    std::array<int, 3> m_values;
};
SortHistory TestRow::s_history;

struct ClickCase {
    const char* name;
    std::vector<int> clicks;        // columns clicked in order
    bool lastDescending;            // what the last click returns
    SortHistory history;            // the history afterwards, most recent first
};

class SortHistoryTest : public testing::TestWithParam<ClickCase> {
protected:
    // The history is static and outlives a test, so entries left by an earlier case would change
    // the directions expected here.
    void SetUp() override { TestRow::s_history.clear(); }
};

TEST_P(SortHistoryTest, ClicksGiveDirectionAndHistory)
{
    const ClickCase& c = GetParam();
    TestRow row({0, 0, 0});
    bool last = false;
    for (int column : c.clicks)
        last = row.SetSortColumn(column);
    EXPECT_EQ(last, c.lastDescending);
    EXPECT_EQ(row.History(), c.history);
}

// A repeated click flips the column's direction and moves it to the front. For 1, 2, 1, 2 the
// steps are: 1 ascending, 2 ascending, 1 descending, 2 descending, which leaves 2 before 1, both
// descending, with no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Clicks, SortHistoryTest,
    testing::Values(ClickCase{"FirstClickAscending", {3}, false, {{3, false}}},
                    ClickCase{"SecondClickDescending", {3, 3}, true, {{3, true}}},
                    ClickCase{"ThirdClickAscendingAgain", {3, 3, 3}, false, {{3, false}}},
                    ClickCase{"OtherColumnBetweenKeepsDirection", {3, 3, 5, 3}, false, {{3, false}, {5, false}}},
                    ClickCase{"ColumnListedOnce", {1, 2, 1, 2}, true, {{2, true}, {1, true}}}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(SortNodeTest, ResetSortLeavesColumnOneAscending)
{
    TestRow row({0, 0, 0});
    row.SetSortColumn(2);
    row.SetSortColumn(3);
    // The return value is the new direction, as with SetSortColumn: false means ascending. Both
    // earlier columns are gone from the history afterwards.
    EXPECT_FALSE(row.ResetSort());
    EXPECT_EQ(row.History(), (SortHistory{{1, false}}));
    row.ClearSortHistory();
    EXPECT_TRUE(row.History().empty());
}

struct OrderCase {
    const char* name;
    SortHistory history;
    std::array<int, 3> a, b;
    bool less, greater;
};

class SortOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(SortOrderTest, RowsCompareThroughTheHistory)
{
    const OrderCase& c = GetParam();
    // Replaces the whole history, so these cases need no clearing between them.
    TestRow::s_history = c.history;
    TestRow a(c.a), b(c.b);
    EXPECT_EQ(a.IsLess(b), c.less);
    EXPECT_EQ(a.IsGreater(b), c.greater);
}

// With column 3 descending and then column 1 ascending, 7 against 8 in column 3 makes the first
// row greater, whatever column 1 holds. With 7 in both, column 1 decides and 1 comes before 2. A
// difference in column 2 alone, 5 against 9, counts for nothing because that column is not in the
// history.
INSTANTIATE_TEST_SUITE_P(
    Orders, SortOrderTest,
    testing::Values(
        OrderCase{"AscendingFirstKey", {{1, false}}, {1, 0, 0}, {2, 0, 0}, true, false},
        OrderCase{"DescendingFirstKey", {{1, true}}, {1, 0, 0}, {2, 0, 0}, false, true},
        OrderCase{"TieBrokenBySecondKeyAscending", {{3, true}, {1, false}}, {1, 0, 7}, {2, 0, 7}, true, false},
        OrderCase{"FirstKeyDecidesBeforeSecond", {{3, true}, {1, false}}, {1, 0, 7}, {2, 0, 8}, false, true},
        OrderCase{"EqualInEveryHistoryColumn", {{3, true}, {1, false}}, {1, 5, 7}, {1, 9, 7}, false, false},
        OrderCase{"EmptyHistory", {}, {1, 0, 0}, {2, 0, 0}, false, false}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(SortNodeTest, ColumnWidthsLiveInTheProfile)
{
    vx::test::TempProfile profile;
    TestRow row({0, 0, 0});
    // A width that was never saved is reported as -1.
    EXPECT_EQ(row.LoadColumnWidth(2), -1);
    row.SaveColumnWidth(2, 120);
    EXPECT_EQ(row.LoadColumnWidth(2), 120);
    vx::AppProfile().Flush();
    EXPECT_TRUE(profile.Text().contains("120"));
}

TEST(QueryHeaderTest, SortArrowMessageTakesTheColumnsAbsoluteValue)
{
    CVXQueryHeaderCtrl header;
    EXPECT_EQ(header.SortColumn(), 1);
    EXPECT_EQ(header.SortDirection(), 0);
    // The first argument is the direction and the second the column, so -2 selects column 2. Owner
    // drawing is then on for column 2 and off for column 1.
    EXPECT_EQ(vx::SendMessage(&header, WM_SETSORTARROW, 1, -2), 1);
    EXPECT_EQ(header.SortColumn(), 2);
    EXPECT_EQ(header.SortDirection(), 1);
    EXPECT_TRUE(header.IsOwnerDrawn(2));
    EXPECT_FALSE(header.IsOwnerDrawn(1));
}

TEST(QueryHeaderTest, PaintsTheArrowOnTheSortColumnOnly)
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"Name", "Size", "Count"});
    CVXQueryHeaderCtrl header;
    header.setModel(&model);
    header.resize(300, 24);
    // Taken before any message. The sort column is already 1 by default, yet this image must
    // differ from the ascending one, so the arrow appears only once the message has been sent.
    const QImage plain = header.grab().toImage();
    vx::SendMessage(&header, WM_SETSORTARROW, 0, 1);
    const QImage ascending = header.grab().toImage();
    vx::SendMessage(&header, WM_SETSORTARROW, 1, 1);
    const QImage descending = header.grab().toImage();
    EXPECT_NE(plain, ascending);
    EXPECT_NE(ascending, descending);
    // Column 0 is not the sort column and looks the same throughout.
    const QRect first(0, 0, header.sectionSize(0), 24);
    EXPECT_EQ(plain.copy(first), descending.copy(first));
}

} // namespace
