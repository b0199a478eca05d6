// The Layer Copy page: orientation codes both ways, what an apply writes and redraws, the
// offset line and Move..., and the original placement shown read-only.

#include "explorer/vxstepandrepeatpage.h"

#include "explorerfixture.h"

#include "vx/propertysheet.h"
#include "vxdb/vxrecordingdocument.h"

#include <QComboBox>
#include <QLineEdit>

#include <optional>

#include <gtest/gtest.h>

using namespace explorertest;

namespace {

// Checks the eight orientation codes of a layer copy and the page that edits such a copy. Each
// page test starts from a layer with three lines and one copy, calls Show to get the page into a
// sheet, works its controls and then applies. The result is read from the copy itself and from the
// recording document, which keeps the redrawn areas, the hints and the modified flag. The answers
// of the Move dialog come from the test through an overridden method.
TEST(LayerCopyCodes, EachCodeGoesToItsRotationAndMirrorAndBack)
{
    // The index is the code, and each pair holds quarter turns and then the mirror: 0 none, 1 X, 2
    // Y. Code 7, for example, is 90 degrees with mirror Y. Eight entries cover everything, because
    // a half turn with mirror X is the same as mirror Y alone.
    const VXCopyOrientation expected[8] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}};
    for (int code = 0; code < 8; ++code) {
        EXPECT_EQ(VXCopyOrientationOf(code), expected[code]) << code;
        EXPECT_EQ(VXCopyOrientationCode(expected[code].rotation, expected[code].mirror), code) << code;
    }
    // A code out of range gives rotation -1, which no valid code has.
    EXPECT_EQ(VXCopyOrientationOf(9), (VXCopyOrientation{-1, 0}));
    EXPECT_EQ(VXCreateStepAndRepeatPropPage(nullptr), nullptr);
}

// The page with the Move dialog's answers given by the test: {X, Y} in nm, or none for Cancel.
class MovablePage : public CVXStepAndRepeatPropPage {
public:
    using CVXStepAndRepeatPropPage::CVXStepAndRepeatPropPage;
    // Without an answer it returns false and leaves the offset members alone, as Cancel would;
    // with one it stores both values and returns true.
    bool AskOffset() override
    {
        if (!answer)
            return false;
        m_offsetX = answer->x;
        m_offsetY = answer->y;
        return true;
    }
    std::optional<CVXPoint> answer;
};

class LayerCopy : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        job = std::make_unique<CVXJob>(&document);
        layer = AddLayer(*job, {.slot = 0, .toolList = 0, .points = 0, .lines = 3});
        layer->UpdateExtents();
        // The copy stands 10 mm to the right of the original with code 7. The original is
        // placement 0 of the layer.
        copy = layer->AddStepAndRepeat({10'000'000, 0}, 7);
        copy->SetEditCode(0x10);
        // Units 0 are inches; the text expected after a move depends on it.
        job->SetDisplayUnits(0);
    }
    void TearDown() override
    {
        // A scripted answer left over would mean that an expected dialog never opened.
        EXPECT_TRUE(vx::test::ModalDriverSeam().AllScriptsUsed());
        ExplorerTest::TearDown();
    }
    // The page for a placement, shown in a child sheet.
    MovablePage& Show(CVXStepAndRepeatInfo* placement)
    {
        page = std::make_unique<MovablePage>(placement);
        sheet = std::make_unique<vx::PropertySheet>();
        sheet->AddPage(page.get());
        sheet->Create(nullptr);
        sheet->SetActivePage(page.get());
        return *page;
    }

    // Members are destroyed in reverse order, so the document outlives the job that was given its
    // address.
    VXRecordingDocument document;
    std::unique_ptr<CVXJob> job;
    CVXDataLayer* layer = nullptr;
    CVXStepAndRepeatInfo* copy = nullptr;
    std::unique_ptr<vx::PropertySheet> sheet;
    std::unique_ptr<MovablePage> page;
};

TEST_F(LayerCopy, AnUnchangedCopyShowsItsOrientationAndAppliesWithoutARedraw)
{
    CVXStepAndRepeatPropPage& shown = Show(copy);
    EXPECT_EQ(shown.Caption(), "Layer Copy");
    // Code 7 of the copy comes apart into one quarter turn and mirror Y.
    EXPECT_EQ(shown.m_rotation, 1);
    EXPECT_EQ(shown.IsDlgButtonChecked(IDC_COPY_MIRROR_Y), 1);
    EXPECT_EQ(static_cast<QComboBox*>(shown.GetDlgItem(IDC_COPY_ROTATION))->currentText(), "90");
    EXPECT_TRUE(shown.GetDlgItem(IDC_COPY_MOVE)->isEnabled());
    EXPECT_EQ(shown.Apply(), 1);
    // Apply succeeds without writing anything: no hint was sent and the document stays unmodified.
    EXPECT_TRUE(document.hints.empty());
    EXPECT_FALSE(document.modified);
}

TEST_F(LayerCopy, HalfATurnGivesCodeTwoAtTheOffsetAndRedrawsBothPlaces)
{
    CVXStepAndRepeatPropPage& shown = Show(copy);
    // Taken before the apply, as the old place can no longer be found afterwards and must be
    // redrawn as well.
    const CVXRect before = copy->GetExtents();
    const CVXPoint offset = copy->GetRelativeCenter();
    // Entry 2 is two quarter turns. Together with no mirror that makes code 2.
    static_cast<QComboBox*>(shown.GetDlgItem(IDC_COPY_ROTATION))->setCurrentIndex(2);
    vx::test::Click(shown, IDC_COPY_MIRROR_NONE);
    EXPECT_EQ(shown.Apply(), 1);
    EXPECT_EQ(copy->GetTransformMatrix().GetOrientation(), 2);
    const CVXPoint centre = layer->GetNthStepAndRepeat(0)->GetExtents().CenterPoint();
    // The turn must not shift the copy: its centre remains the original's centre plus the offset
    // it had before.
    EXPECT_EQ(copy->GetExtents().CenterPoint(), (CVXPoint{centre.x + offset.x, centre.y + offset.y}));
    CVXRect area = before;
    area.Include(copy->GetExtents());
    ASSERT_EQ(document.areas.size(), 1u);
    // One area covering the old and the new place is expected, not two separate ones.
    EXPECT_EQ(document.areas.front(), area);
    EXPECT_EQ(document.hints, std::vector<int>({2}));
    EXPECT_TRUE(document.modified);
}

TEST_F(LayerCopy, MoveMarksTheOffsetLineInInchesAndCancelKeepsIt)
{
    MovablePage& shown = Show(copy);
    const QString line = shown.GetDlgItemText(IDC_COPY_OFFSET);
    EXPECT_FALSE(line.startsWith("** "));
    // No answer has been set yet, so this first click acts as Cancel.
    vx::test::Click(shown, IDC_COPY_MOVE);
    EXPECT_EQ(shown.GetDlgItemText(IDC_COPY_OFFSET), line);
    EXPECT_FALSE(shown.m_moved);
    // 25,400,000 nm is 1 inch and 50,800,000 nm is 2 inches, the values in the text below.
    shown.answer = CVXPoint{25'400'000, 50'800'000};
    vx::test::Click(shown, IDC_COPY_MOVE);
    EXPECT_TRUE(shown.m_moved);
    EXPECT_EQ(shown.GetDlgItemText(IDC_COPY_OFFSET), "**  Offset ( 1.00000,  2.00000) in");
    // A moved copy is applied even with its orientation unchanged.
    EXPECT_EQ(shown.Apply(), 1);
    EXPECT_EQ(copy->GetRelativeCenter(), (CVXPoint{25'400'000, 50'800'000}));
}

TEST_F(LayerCopy, TheOriginalPlacementIsReadOnly)
{
    // Placement 0 is the layer's own position, which the copies are measured from.
    CVXStepAndRepeatInfo* original = layer->GetNthStepAndRepeat(0);
    original->SetEditCode(0x10);
    CVXStepAndRepeatPropPage& shown = Show(original);
    for (int id : {IDC_COPY_MOVE, IDC_COPY_MIRROR_NONE, IDC_COPY_MIRROR_X, IDC_COPY_MIRROR_Y, IDC_COPY_ROTATION})
        EXPECT_FALSE(shown.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_EQ(shown.m_rotation, 0);
}

} // namespace
