#include "fixture.h"

#include <cmath>

#include "vxdb/vxrecordingdocument.h"

namespace {

using TransformTest = EditTest;

struct ArcState {
    CVXPoint start, end, centre;
    bool clockwise;
};

ArcState TheArc(CVXJob& job)
{
    CVXLineRef ref(job.GetNthDataLayer(0), 0, {}, 3);
    while (ref.Next())
        if (ref.IsArc())
            return {{ref.GetXStart(), ref.GetYStart()}, {ref.GetXEnd(), ref.GetYEnd()}, {ref.GetXCenter(), ref.GetYCenter()},
                    ref.GetIsClockwise()};
    return {};
}

// Mirror Y turns x about the reference point, Mirror X turns y; arcs then run the other way and
// pads carry the mirrored orientation.
TEST_F(TransformTest, MirrorsTurnArcsAndPadOrientations)
{
    for (int axis : {1, 0}) {
        SCOPED_TRACE(axis);
        VXRecordingDocument doc;
        auto job = MakeEditJob(&doc);
        MarkAll(*job);
        job->editRefPoint = {0, 0};
        CVXJobEditor editor(job.get());
        ASSERT_EQ(editor.mirror_marked(axis, 0), 1);
        const auto m = [axis](CVXPoint p) { return axis == 1 ? CVXPoint{-p.x, p.y} : CVXPoint{p.x, -p.y}; };
        const std::vector<PadAt> pads = LivePads(job->GetNthDataLayer(0));
        ASSERT_EQ(pads.size(), 3u);
        EXPECT_EQ(CVXPoint(pads[0].x, pads[0].y), m({10 * kMm, 10 * kMm}));
        EXPECT_EQ(pads[2].orient, axis == 1 ? 4u : 6u);
        const ArcState arc = TheArc(*job);
        EXPECT_EQ(arc.start, m({40 * kMm, 0}));
        EXPECT_EQ(arc.end, m({30 * kMm, 10 * kMm}));
        EXPECT_EQ(arc.centre, m({30 * kMm, 0}));
        EXPECT_TRUE(arc.clockwise);
        // One redraw of the changed area; the document is modified by the edit.
        ASSERT_EQ(doc.hints, std::vector<int>{2});
        EXPECT_TRUE(doc.areas[0].IsInside(-10 * kMm * (axis == 1), -10 * kMm * (axis == 0)));
        EXPECT_TRUE(doc.modified);
    }
}

TEST_F(TransformTest, RotateTurnsByQuarterTurnsAndOtherAnglesOnlyRoundPads)
{
    auto job = MakeEditJob();
    MarkAll(*job);
    job->editRefPoint = {0, 0};
    CVXJobEditor editor(job.get(), 32842);
    dialogs.AnswerRotation(90);
    ASSERT_EQ(editor.perform_rotation(), 1);
    std::vector<PadAt> pads = LivePads(job->GetNthDataLayer(0));
    EXPECT_EQ(pads[0], (PadAt{-10 * kMm, 10 * kMm, 1}));
    EXPECT_EQ(pads[2], (PadAt{-10 * kMm, 30 * kMm, 1}));
    EXPECT_FALSE(TheArc(*job).clockwise);
    EXPECT_EQ(TheArc(*job).centre, CVXPoint(0, 30 * kMm));

    // 30 degrees with the square pad marked: refused whole.
    const QByteArray before = SaveBytes(*job);
    dialogs.AnswerRotation(30);
    EXPECT_EQ(editor.perform_rotation(), 0);
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_EQ(prompter.Log()[0].level, 2);
    EXPECT_EQ(SaveBytes(*job), before);
    EXPECT_EQ(job->GetUndoWord(), 1);

    // Only round pads marked: any angle.
    editor.SetMarked(0, nullptr, 0, nullptr);
    CVXSelectionCriteria rounds({-11 * kMm, 9 * kMm, -9 * kMm, 21 * kMm}, 1, 0, 0, 0, 1, 0, 0, 0);
    ASSERT_EQ(editor.SetMarked(1, rounds), 3);
    dialogs.AnswerRotation(30);
    ASSERT_EQ(editor.perform_rotation(), 1);
    pads = LivePads(job->GetNthDataLayer(0));
    const double a = M_PI / 6;
    EXPECT_EQ(pads[0].x, RoundToInt(-10 * kMm * std::cos(a) - 10 * kMm * std::sin(a)));
    EXPECT_EQ(pads[0].y, RoundToInt(-10 * kMm * std::sin(a) + 10 * kMm * std::cos(a)));
    EXPECT_EQ(pads[2], (PadAt{-10 * kMm, 30 * kMm, 1}));
}

TEST_F(TransformTest, ScaleMovesAboutTheReferenceAndScalesToolsWhenAsked)
{
    auto job = MakeEditJob();
    MarkAll(*job);
    job->editRefPoint = {10 * kMm, 10 * kMm};
    CVXJobEditor editor(job.get(), 33109);
    dialogs.AnswerScale(2);
    ASSERT_EQ(editor.rescale_marked(0), 1);
    std::vector<PadAt> pads = LivePads(job->GetNthDataLayer(0));
    EXPECT_EQ(pads[0], (PadAt{10 * kMm, 10 * kMm, 0}));
    EXPECT_EQ(pads[1], (PadAt{30 * kMm, 10 * kMm, 0}));
    EXPECT_EQ(job->GetAperList(0)->GetNTools(), 3);
    EXPECT_EQ(TheArc(*job).centre, CVXPoint(50 * kMm, -10 * kMm));

    dialogs.AnswerScale(0.5);
    ASSERT_EQ(editor.rescale_marked(1), 1);
    EXPECT_EQ(job->GetAperList(0)->GetNTools(), 5); // round 0.5 mm and square 1 mm added
    CVXPointRef pad(job->GetNthDataLayer(0), 0, {}, 3);
    ASSERT_TRUE(pad.Next());
    EXPECT_EQ(pad.GetToolWidth(), kMm / 2);
    ASSERT_TRUE(job->UndoLastEdit());
    EXPECT_EQ(job->GetAperList(0)->GetNTools(), 3);

    // Not a factor: refused, nothing asked twice.
    const QByteArray before = SaveBytes(*job);
    for (double bad : {0.0, -1.0, std::nan("")}) {
        dialogs.AnswerScale(bad);
        EXPECT_EQ(editor.rescale_marked(0), 0);
    }
    EXPECT_EQ(prompter.Log().size(), 3);
    EXPECT_EQ(SaveBytes(*job), before);
}

// Every marked object moves by the same vector; unmarked ones stay; a trace with only its start
// marked moves that end alone when whole objects are not asked for.
TEST_F(TransformTest, ShiftMovesEveryMarkedObjectByTheSameVector)
{
    auto job = MakeEditJob();
    CVXDataLayer* top = job->GetNthDataLayer(0);
    CVXJobEditor editor(job.get());
    CVXSelectionCriteria right({15 * kMm, -20 * kMm, 70 * kMm, 20 * kMm}, 0, 0, 0, 0, 1, 0, 0, 0);
    ASSERT_GT(editor.SetMarked(1, right), 0);
    CVXLineRef trace(top, 0, {}, 3);
    ASSERT_TRUE(trace.Next());
    trace.SetEditCodeBits(kVXEditStartMarked);
    const std::vector<PadAt> before = LivePads(top);
    const ArcState arc = TheArc(*job);
    ASSERT_EQ(editor.shift_marked(3 * kMm, -kMm, 0), 1);
    const std::vector<PadAt> after = LivePads(top);
    EXPECT_EQ(after[0], before[0]);
    for (int i : {1, 2})
        EXPECT_EQ(after[size_t(i)], (PadAt{before[size_t(i)].x + 3 * kMm, before[size_t(i)].y - kMm, before[size_t(i)].orient}));
    EXPECT_EQ(TheArc(*job).start, CVXPoint(arc.start.x + 3 * kMm, arc.start.y - kMm));
    EXPECT_EQ(TheArc(*job).centre, CVXPoint(arc.centre.x + 3 * kMm, arc.centre.y - kMm));
    trace.GoBeforeFirst();
    ASSERT_TRUE(trace.Next());
    EXPECT_EQ(CVXPoint(trace.GetXStart(), trace.GetYStart()), CVXPoint(3 * kMm, -kMm));
    EXPECT_EQ(CVXPoint(trace.GetXEnd(), trace.GetYEnd()), CVXPoint(10 * kMm, 0));
    // Changed objects carry the changed bit, and the last edit's extents are theirs.
    CVXRect changed;
    EXPECT_TRUE(editor.GetFilteredExtents(&changed, 8));
    EXPECT_TRUE(changed.IsInside(23 * kMm, 9 * kMm));
    EXPECT_FALSE(changed.IsInside(0, 0));
}

// A result beyond the storable coordinates is refused whole: nothing moved, no undo record.
TEST_F(TransformTest, AnOffsetOutOfRangeIsRefusedWhole)
{
    VXRecordingDocument doc;
    auto job = MakeEditJob(&doc);
    MarkAll(*job);
    const QByteArray before = SaveBytes(*job);
    CVXJobEditor editor(job.get(), 32846);
    dialogs.AnswerOffset({kVXCoordLimit - 30 * kMm, 0});
    EXPECT_EQ(editor.perform_offset(32892, 1), 0);
    EXPECT_EQ(SaveBytes(*job), before);
    EXPECT_EQ(job->GetUndoWord(), 0);
    EXPECT_TRUE(doc.hints.empty());
    EXPECT_FALSE(doc.modified);
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_TRUE(prompter.Log()[0].text.contains("storable"));

    // A mirror about a far point, and a scale, are refused the same way.
    job->editRefPoint = {kVXCoordLimit - kMm, 0};
    EXPECT_EQ(editor.mirror_marked(1, 0), 0);
    job->editRefPoint = {0, 0};
    dialogs.AnswerScale(1e6);
    EXPECT_EQ(editor.rescale_marked(0), 0);
    EXPECT_EQ(SaveBytes(*job), before);

    dialogs.AnswerOffset({kMm, 2 * kMm});
    EXPECT_EQ(editor.perform_offset(32892, 1), 1);
    EXPECT_EQ(LivePads(job->GetNthDataLayer(1))[0], (PadAt{11 * kMm, 12 * kMm, 0}));
    EXPECT_EQ(doc.hints, std::vector<int>{2});
}

// The building blocks the view calls redraw nothing; the view does.
TEST_F(TransformTest, BuildingBlocksSendNoRedraw)
{
    VXRecordingDocument doc;
    auto job = MakeEditJob(&doc);
    CVXJobEditor editor(job.get());
    editor.SetMarked(1, nullptr, 1, nullptr);
    editor.shift_marked(kMm, 0, 1);
    editor.CopyMarkedToBuffer(nullptr);
    editor.InsertBuffer(0, 0, 0, nullptr, 57637);
    EXPECT_EQ(editor.JumpNearest(), 1);
    EXPECT_TRUE(doc.hints.empty());
    EXPECT_EQ(job->GetUndoWord(), 2);
}

} // namespace
