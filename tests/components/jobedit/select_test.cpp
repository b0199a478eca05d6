#include "fixture.h"

namespace {

using SelectTest = EditTest;

struct PickCase {
    const char* what;
    double x, y;  // mm
    bool bottom;
    int mode;
    int layer;    // -1: nothing
    bool line;
};

// The topmost object under a pick: the layer drawn last for the side shown, points before lines;
// mode 2 asks for the drawn shape, mode 1 for boxes grown by the pick tolerance.
TEST_F(SelectTest, FindFirstAnswersTheTopmostObject)
{
    auto job = MakeEditJob();
    // clang-format off
    const PickCase cases[] = {
        {"pad on both layers, top side",      10,   10,   false, 2, 0,  false},
        {"pad on both layers, bottom side",   10,   10,   true,  2, 1,  false},
        {"trace",                             5,    0.2,  false, 2, 0,  true},
        {"inside the polygon",                55,   5,    false, 2, 0,  true},
        {"on the arc",                        30 + 10 * 0.7071, 10 * 0.7071, false, 2, 0, true},
        {"beside a pad, drawn shape",         10.6, 10,   false, 2, -1, false},
        {"beside a pad, boxes",               10.6, 10,   false, 1, 0,  false},
        {"empty board",                       80,   80,   false, 1, -1, false},
    };
    // clang-format on
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t x = int32_t(c.x * kMm), y = int32_t(c.y * kMm);
        CVXSelectionCriteria criteria({x - 1, y - 1, x + 1, y + 1}, 1, 0, 0, 1, 0, 0, 1, 1000, 0);
        CVXJobEditor editor(job.get());
        std::unique_ptr<CVXDrawRef> found(editor.FindFirst(criteria, c.bottom, 0, c.mode));
        if (c.layer < 0) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetLayer()->GetLayerNum(), c.layer);
        EXPECT_EQ(found->IsLine(), c.line);
    }
    EXPECT_EQ(job->GetBusyCount(), 0);
}

TEST_F(SelectTest, FindFirstWithRequireFindsMarkedObjectsOnlyAndFindFirstSRFindsCopies)
{
    auto job = MakeEditJob();
    CVXSelectionCriteria criteria({10 * kMm - 1, 10 * kMm - 1, 10 * kMm + 1, 10 * kMm + 1}, 1, 0, 0, 1, 0, 0, 1, 0);
    CVXJobEditor editor(job.get());
    EXPECT_EQ(editor.FindFirst(criteria, 0, 16, 2), nullptr);
    MarkAll(*job);
    std::unique_ptr<CVXDrawRef> found(editor.FindFirst(criteria, 0, 16, 2));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->GetEditCode() & 0x10);

    CVXDataLayer* top = job->GetNthDataLayer(0);
    CVXStepAndRepeatInfo* copy = top->AddStepAndRepeat({100 * kMm, 0}, 0);
    CVXSelectionCriteria inCopy({110 * kMm - 1, 10 * kMm - 1, 110 * kMm + 1, 10 * kMm + 1}, 1, 0, 0, 1, 0, 0, 1, 0);
    EXPECT_EQ(editor.FindFirstSR(inCopy, 0, 0, 2), copy);
    EXPECT_EQ(editor.FindFirstSR(inCopy, 0, 16, 2), nullptr);
    copy->SetEditCode(0x10);
    EXPECT_EQ(editor.FindFirstSR(inCopy, 0, 16, 2), copy);
}

// Counts answered, the job's counts and the objects' marks agree; a band selects touching or
// wholly inside, and a polygon goes whole.
TEST_F(SelectTest, SetMarkedKeepsTheJobsCountsExact)
{
    auto job = MakeEditJob();
    CVXJobEditor editor(job.get());
    // A band over the left half of the polygon and the first two pads.
    CVXSelectionCriteria touching({9 * kMm, 9 * kMm, 55 * kMm, 11 * kMm}, 1, 0, 0, 0, 1, 1, 0, 0);
    const int n = editor.SetMarked(1, touching);
    // The three pads of the top layer and the pad of the bottom one, the polygon's four edges
    // and the arc (its end lies in the band).
    EXPECT_EQ(job->GetMarkedPointCount(), 4);
    EXPECT_EQ(job->GetMarkedLineCount(), 5);
    EXPECT_EQ(n, 9);
    EXPECT_FALSE(touching.GetChangedExtents().IsEmpty());
    job->RecountMarked();
    EXPECT_EQ(job->GetMarkedPointCount() + job->GetMarkedLineCount(), 9);

    EXPECT_EQ(editor.SetMarked(0, nullptr, 0, nullptr), 9);
    EXPECT_EQ(job->GetMarkedPointCount() + job->GetMarkedLineCount(), 0);
    CVXSelectionCriteria inside({9 * kMm, 9 * kMm, 55 * kMm, 11 * kMm}, 0, 0, 0, 0, 1, 0, 0, 0);
    EXPECT_EQ(editor.SetMarked(1, inside), 4); // the pads only
    EXPECT_EQ(job->GetMarkedPointCount(), 4);
    EXPECT_EQ(job->GetMarkedLineCount(), 0);
    // Marking is not an edit.
    EXPECT_EQ(job->GetUndoWord(), 0);
}

// A band finds what reaches into it, though the centre lies outside (a pad's corner, the inside
// of a polygon away from its edges), and its changed area is that of the objects it marked.
TEST_F(SelectTest, BandMarksWhatReachesIntoItAndAnswersItsArea)
{
    auto job = MakeEditJob();
    CVXDataLayer* top = job->GetNthDataLayer(0);
    struct Case {
        const char* what;
        double left, top, right, bottom; // mm
        bool touching;
        int points, lines;
    };
    // clang-format off
    const Case cases[] = {
        {"inside the polygon, away from its edges", 54,   4,    56, 6,  true,  0, 4},
        {"over a pad's corner only",                30.8, 10.8, 32, 12, true,  1, 0},
        {"around a pad",                            28.9, 8.9,  31.1, 11.1, false, 1, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVXJobEditor editor(job.get());
        editor.SetMarked(0, nullptr, 0, nullptr);
        const CVXRect band(int32_t(c.left * kMm), int32_t(c.top * kMm), int32_t(c.right * kMm), int32_t(c.bottom * kMm));
        CVXSelectionCriteria criteria(band, c.touching ? 1 : 0, 0, 0, 0, 0, 1, 0, 0, 0);
        EXPECT_EQ(editor.SetMarked(1, criteria), c.points + c.lines);
        EXPECT_EQ(job->GetMarkedPointCount(), c.points);
        EXPECT_EQ(job->GetMarkedLineCount(), c.lines);
        CVXRect area = CVXRect::Empty();
        const auto include = [&](int kind, const auto& chunk) {
            for (int32_t s = 0; s < chunk.GetCount(); ++s)
                if (!chunk[s].IsMarkerSlot() && (chunk[s].GetEditCode() & 0x10))
                    area.Include(top->ObjectExtents(kind, 0, s));
        };
        include(0, *top->Points().GetChunk(0));
        include(1, *top->Lines().GetChunk(0));
        EXPECT_FALSE(area.IsEmpty());
        EXPECT_EQ(criteria.GetChangedExtents(), area);
    }
}

// The selection categories: points off, then lines off is refused (nothing would be left).
TEST_F(SelectTest, TheSelectionMaskRefusesToLeaveNothingSelectable)
{
    const unsigned saved = CVXSelectionCriteria::m_nSelectionMask;
    EXPECT_TRUE(CVXSelectionCriteria::SetIsSelectable(1, false));
    EXPECT_FALSE(CVXSelectionCriteria::SetIsSelectable(2, false));
    EXPECT_TRUE(CVXSelectionCriteria::GetIsSelectable(2));
    auto job = MakeEditJob();
    CVXJobEditor editor(job.get());
    editor.SetMarked(1, nullptr, 0, nullptr);
    EXPECT_EQ(job->GetMarkedPointCount(), 0);
    EXPECT_EQ(job->GetMarkedLineCount(), 6);
    // Unmarking reaches every category.
    CVXSelectionCriteria::m_nSelectionMask = 0x3;
    editor.SetMarked(1, nullptr, 0, nullptr);
    EXPECT_TRUE(CVXSelectionCriteria::SetIsSelectable(2, false));
    EXPECT_EQ(editor.SetMarked(0, nullptr, 0, nullptr), 10);
    CVXSelectionCriteria::m_nSelectionMask = saved;
}

TEST_F(SelectTest, PanelModeMarksCopiesAndWarnsAboutBandsOnCopiesOtherwise)
{
    auto job = MakeEditJob();
    CVXDataLayer* top = job->GetNthDataLayer(0);
    top->AddStepAndRepeat({100 * kMm, 0}, 0);
    CVXJobEditor editor(job.get());
    CVXRect inCopy{105 * kMm, 5 * kMm, 115 * kMm, 15 * kMm};
    CVXSelectionCriteria band(inCopy, 1, 0, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(editor.SetMarked(1, band), 0);
    editor.WarnIfMarkingRectIsOnStepAndRepeatCopy(inCopy);
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_EQ(prompter.Log()[0].level, 1);

    job->SetEditMode(3);
    CVXSelectionCriteria again(inCopy, 1, 0, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(editor.SetMarked(1, again), 1);
    EXPECT_EQ(job->GetMarkedCopyCount(), 1);
    EXPECT_EQ(job->GetMarkedCount1(), 1);
    editor.WarnIfMarkingRectIsOnStepAndRepeatCopy(inCopy);
    EXPECT_EQ(prompter.Log().size(), 1);
}

TEST_F(SelectTest, FilterSelectionMarksByToolCodeAndRefusesABadList)
{
    auto job = MakeEditJob();
    job->GetAperList(0)->GetNthTool(1)->SetToolSelectCode(22);
    CVXJobEditor editor(job.get(), 33112);
    VXMarkFilter filter;
    filter.toolCodes = "20-25";
    filter.layers = "L1";
    dialogs.AnswerMarkFilter(filter);
    EXPECT_EQ(editor.select_mark_unmark(), 1);
    EXPECT_EQ(job->GetMarkedPointCount(), 1); // the square pad of layer 1
    EXPECT_EQ(job->GetMarkedLineCount(), 0);

    filter.toolCodes = "9-x";
    dialogs.AnswerMarkFilter(filter);
    EXPECT_EQ(editor.select_mark_unmark(), 0);
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_TRUE(prompter.Log()[0].text.startsWith("Tool codes:"));
}

TEST_F(SelectTest, JumpNearestSnapsToTheClosestPointOrBeeps)
{
    auto job = MakeEditJob();
    CVXJobEditor editor(job.get());
    job->SetJumpPoint({int32_t(20.3 * kMm), int32_t(9.9 * kMm)});
    EXPECT_EQ(editor.JumpNearest(), 1);
    EXPECT_EQ(job->GetJumpPoint(), CVXPoint(20 * kMm, 10 * kMm));
    CVXJob empty;
    CVXJobEditor none(&empty);
    EXPECT_EQ(none.JumpNearest(), 0);
    EXPECT_EQ(prompter.Beeps(), 1);

    // An offset, an angle and distance, coordinates from the user origin; a result beyond
    // the storable range is refused.
    dialogs.AnswerOffset({kMm, 0});
    EXPECT_EQ(editor.jump_cursor(1, 32892), 1);
    EXPECT_EQ(job->GetJumpPoint(), CVXPoint(21 * kMm, 10 * kMm));
    job->SetAngleBasePoint({0, 0});
    dialogs.AnswerAngleDistance(90, 5 * kMm);
    EXPECT_EQ(editor.jump_cursor(3, 32894), 1);
    EXPECT_EQ(job->GetJumpPoint(), CVXPoint(0, 5 * kMm));
    job->SetUserOrigin({kMm, kMm});
    dialogs.AnswerCoordinate({2 * kMm, 3 * kMm});
    EXPECT_EQ(editor.jump_cursor(0, 32895), 1);
    EXPECT_EQ(job->GetJumpPoint(), CVXPoint(3 * kMm, 4 * kMm));
    dialogs.AnswerOffset({kVXCoordLimit, 0});
    EXPECT_EQ(editor.jump_cursor(1, 32892), 0);
    EXPECT_EQ(job->GetJumpPoint(), CVXPoint(3 * kMm, 4 * kMm));
    dialogs.AnswerCancel();
    EXPECT_EQ(editor.jump_cursor(1, 32892), 0);
    EXPECT_EQ(dialogs.Log().front(), "AskOffset: ");
}

} // namespace
