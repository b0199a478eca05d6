/*
 * Exercises cut, copy, paste, array insert, clip and fill on the small two-layer job from
 * MakeEditJob. Each test marks objects with a selection, runs one or more edits, and checks the
 * live objects, the marks and often the state after UndoLastEdit. Marks link the steps: copy,
 * delete, array, clip and fill act on what is marked, and a paste leaves its new objects marked.
 * Dialog answers are queued before the call that asks for them.
 */
#include "fixture.h"

#include <algorithm>

namespace {

using BufferTest = EditTest;

// Polygon edges are counted along with traces: four of the fixture's six lines on layer 0 belong
// to its polygon.
int64_t LiveLines(CVXDataLayer* layer)
{
    int64_t n = 0;
    CVXLineRef l(layer, 0, {}, 3);
    while (l.Next())
        ++n;
    return n;
}

// Every live object of the job as a sortable tuple: layer, kind, coordinates, tool.
std::vector<std::array<int64_t, 7>> Objects(CVXJob& job)
{
    std::vector<std::array<int64_t, 7>> out;
    for (int n = 0; n < 2; ++n) {
        CVXDataLayer* layer = job.GetNthDataLayer(n);
        CVXPointRef p(layer, 0, {}, 3);
        while (p.Next())
            out.push_back({n, 0, p.GetX(), p.GetY(), 0, 0, p.GetToolNumber()});
        CVXLineRef l(layer, 0, {}, 3);
        while (l.Next())
            out.push_back({n, 1, l.GetXStart(), l.GetYStart(), l.GetXEnd(), l.GetYEnd(), l.GetToolNumber()});
    }
    // Sorting removes storage order from the comparison, because pasted objects need not come back
    // in their former slots.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(BufferTest, CutThenPasteBringsTheDataBack)
{
    auto job = MakeEditJob();
    MarkAll(*job);
    const auto before = Objects(*job);
    CVXJobEditor editor(job.get());
    ASSERT_EQ(editor.CopyMarkedToBuffer(nullptr), 1);
    EXPECT_EQ(job->GetPasteBuffer().GetObjectCount(), 10);
    EXPECT_EQ(job->GetPasteRefPoint(), job->GetPasteBuffer().GetExtents().CenterPoint());
    ASSERT_EQ(editor.DeleteMarked(1, nullptr), 1);
    EXPECT_TRUE(Objects(*job).empty());
    EXPECT_EQ(job->GetMarkedPointCount() + job->GetMarkedLineCount(), 0);
    // The reference point is the centre of the buffer's extents and outlives the delete. Pasting
    // at that same point means zero displacement, which is why the job must match its earlier
    // state exactly.
    const CVXPoint ref = job->GetPasteRefPoint();
    ASSERT_EQ(editor.InsertBuffer(ref.x, ref.y, 0, nullptr, 57637), 1);
    EXPECT_EQ(Objects(*job), before);
    // The pasted objects are the marked ones; the polygon came back whole.
    EXPECT_EQ(job->GetMarkedPointCount() + job->GetMarkedLineCount(), 10);
    int polygonEdges = 0;
    CVXLineRef l(job->GetNthDataLayer(0), 0, {}, 3);
    while (l.Next())
        polygonEdges += l.GetPolygonMarks() != 0;
    EXPECT_EQ(polygonEdges, 2); // the first and the last edge carry the marks
}

TEST_F(BufferTest, ALayersExtentsAreThoseOfTheObjectsLeft)
{
    auto job = MakeEditJob();
    CVXDataLayer* top = job->GetNthDataLayer(0);
    const CVXRect all = top->GetExtents();
    ASSERT_GT(all.right, 59 * kMm); // the polygon reaches furthest right
    CVXJobEditor editor(job.get());
    // The rectangle of 49 to 61 mm by -1 to 11 mm surrounds the polygon alone, so only its edges
    // are marked and deleted.
    CVXSelectionCriteria polygon({49 * kMm, -1 * kMm, 61 * kMm, 11 * kMm}, 0, 0, 0, 0, 1, 0, 0, 0);
    ASSERT_EQ(editor.SetMarked(1, polygon), 4); // the polygon's edges
    ASSERT_EQ(editor.DeleteMarked(1, nullptr), 1);
    const CVXRect left = top->GetExtents();
    EXPECT_EQ(left.left, all.left);
    // The right side has to shrink from beyond 59 mm to below 49 mm, which shows that extents are
    // worked out again and not just grown.
    EXPECT_LT(left.right, 49 * kMm);
    // Select All and Delete: nothing is there, so there are no extents.
    MarkAll(*job);
    ASSERT_EQ(editor.DeleteMarked(1, nullptr), 1);
    EXPECT_TRUE(top->GetExtents().IsEmpty());
    EXPECT_TRUE(job->GetNthDataLayer(1)->GetExtents().IsEmpty());
    ASSERT_TRUE(job->UndoLastEdit());
    // One undo takes back only the second delete, so the extents return to those without the
    // polygon, not to the original ones.
    EXPECT_EQ(top->GetExtents(), left);
}

// The source layer gone: objects go into the first editable layer of their kind, tools found or
// added by value there.
TEST_F(BufferTest, PasteFallsBackToAnotherLayerAndMapsTools)
{
    auto job = MakeEditJob();
    CVXDataLayer* top = job->GetNthDataLayer(0);
    CVXJobEditor editor(job.get());
    CVXSelectionCriteria square({29 * kMm, 9 * kMm, 31 * kMm, 11 * kMm}, 0, 0, 0, 0, 1, 0, 0, 0);
    ASSERT_EQ(editor.SetMarked(1, square), 1);
    // The copy has to come before DeleteContents, as the buffer is then the only place that still
    // holds the pad.
    ASSERT_EQ(editor.CopyMarkedToBuffer(nullptr), 1);
    int ok = 0;
    CVXAperList* other = job->GetNewAperList(ok);
    other->AddToolAtEnd(1, kMm, kMm);
    job->GetNthDataLayer(1)->SetAperListNum(other->GetAperListNum());
    top->DeleteContents();
    ASSERT_EQ(editor.InsertBuffer(5 * kMm, 5 * kMm, 0, nullptr, 57637), 1);
    const std::vector<PadAt> pads = LivePads(job->GetNthDataLayer(1));
    // One pad was on this layer already and the second is the pasted one.
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[1], (PadAt{5 * kMm, 5 * kMm, 0}));
    // The list started with a single 1 mm tool. The pasted pad's tool has no equal there, so it is
    // added as a second one, and undo must remove it together with the pad.
    EXPECT_EQ(other->GetNTools(), 2);
    ASSERT_TRUE(job->UndoLastEdit());
    EXPECT_EQ(other->GetNTools(), 1);
    EXPECT_EQ(LivePads(job->GetNthDataLayer(1)).size(), 1u);
}

TEST_F(BufferTest, PasteToAsksForThePointAndAnEmptyBufferDoesNothing)
{
    auto job = MakeEditJob();
    CVXJobEditor editor(job.get(), 32909);
    EXPECT_EQ(editor.InsertBuffer(0, 0, 0, nullptr, 57637), 0);
    EXPECT_EQ(editor.InsertBufferTo(nullptr, 0, 0, 0, 0, nullptr), 0);
    // An empty buffer is refused before the point is asked for, so the dialog log stays empty.
    EXPECT_TRUE(dialogs.Log().isEmpty());

    CVXSelectionCriteria first({9 * kMm, 9 * kMm, 11 * kMm, 11 * kMm}, 0, 0, 0, 0, 1, 0, 0, 0);
    editor.SetMarked(1, first);
    editor.CopyMarkedToBuffer(nullptr);
    job->pastePoint = {1, 2};
    dialogs.AnswerPoint({40 * kMm, 40 * kMm});
    ASSERT_EQ(editor.InsertBufferTo(nullptr, 0, 0, 0, 0, nullptr), 1);
    // The job's pastePoint is offered as the default, but the answer given in the dialog decides
    // where the pad lands.
    EXPECT_EQ(dialogs.Defaults().back(), "1,2");
    EXPECT_EQ(LivePads(job->GetNthDataLayer(0)).back(), (PadAt{40 * kMm, 40 * kMm, 0}));
}

TEST_F(BufferTest, ArrayInsertsCopiesAtThePitchesAndRefusesHugeArraysUpFront)
{
    auto job = MakeEditJob();
    CVXJobEditor editor(job.get(), 32906);
    CVXSelectionCriteria first({9 * kMm, 9 * kMm, 11 * kMm, 11 * kMm}, 0, 0, 0, 0, 1, 0, 0, 0);
    ASSERT_EQ(editor.SetMarked(1, first), 2);
    // The answer reads as 2 rows and 3 columns, 5 mm apart in X and 7 mm in Y. That is 6 places,
    // one of them taken by the original, so two marked pads give 2 * 5 = 10 new objects.
    dialogs.AnswerArray({2, 3, 5 * kMm, 7 * kMm});
    int added = 0;
    ASSERT_EQ(editor.ArrayCopyAndInsert(0, &added, 0, 0, 0, 0), 1);
    EXPECT_EQ(added, 10);
    const std::vector<PadAt> pads = LivePads(job->GetNthDataLayer(1));
    ASSERT_EQ(pads.size(), 6u);
    // The last copy is two columns and one row from the pad at (10, 10) mm: 10 + 2 * 5 = 20 and 10
    // + 7 = 17.
    EXPECT_EQ(pads.back(), (PadAt{20 * kMm, 17 * kMm, 0}));
    // The originals stay the marked data.
    EXPECT_EQ(job->GetMarkedPointCount(), 2);

    const QByteArray before = SaveBytes(*job);
    // 3000 * 2000 is 6,000,000 places, but with two marked pads about 12,000,000 objects, which
    // exceeds the limit of 10,000,000 in the message. The unchanged saved bytes show that nothing
    // was inserted before the refusal.
    dialogs.AnswerArray({3000, 2000, kMm, kMm});
    EXPECT_EQ(editor.ArrayCopyAndInsert(0, &added, 0, 0, 0, 0), 0);
    EXPECT_EQ(SaveBytes(*job), before);
    ASSERT_EQ(prompter.Log().size(), 1);
    EXPECT_TRUE(prompter.Log()[0].text.contains("at most 10000000"));
}

// Clip cuts traces and arcs at the border, drops pads outside and decides polygons by their
// centre; the clip flag is cleared.
TEST_F(BufferTest, ClipKeepsWhatLiesInsideTheRectangle)
{
    auto job = MakeEditJob();
    MarkAll(*job);
    job->SetClipRect({5 * kMm, -5 * kMm, 35 * kMm, 15 * kMm});
    job->SetClipFlag(true);
    CVXClipMarkedData clip(job.get());
    ASSERT_EQ(clip.clip_marked_data(), 1);
    EXPECT_FALSE(job->GetClipFlag());
    CVXDataLayer* top = job->GetNthDataLayer(0);
    EXPECT_EQ(LivePads(top).size(), 3u);
    std::vector<std::array<int32_t, 4>> lines;
    CVXLineRef l(top, 0, {}, 3);
    while (l.Next())
        lines.push_back({l.GetXStart(), l.GetYStart(), l.GetXEnd(), l.GetYEnd()});
    // The four polygon edges are gone because the polygon lies right of the 35 mm border; one
    // trace and one arc remain.
    ASSERT_EQ(lines.size(), 2u);
    // The trace ran from 0 to 10 mm, and the left border at 5 mm cuts off its first half.
    EXPECT_EQ(lines[0], (std::array<int32_t, 4>{5 * kMm, 0, 10 * kMm, 0}));
    EXPECT_EQ(lines[1][0], 35 * kMm);
    // On a circle of 10 mm radius, a point 5 mm to the side of the centre is sqrt(100 - 25) = 8.66
    // mm high, which is 10 * sqrt(0.75).
    EXPECT_EQ(lines[1][1], RoundToInt(10 * kMm * std::sqrt(0.75)));
    EXPECT_EQ(lines[1][2], 30 * kMm);
    EXPECT_EQ(lines[1][3], 10 * kMm);
    // Without the flag nothing happens.
    EXPECT_EQ(clip.clip_marked_data(), 0);
    // The whole clip is one undo step, cut lines and dropped objects together.
    ASSERT_TRUE(job->UndoLastEdit());
    EXPECT_EQ(LiveLines(top), 6);
}

TEST_F(BufferTest, FillMakesOnePolygonWithItsHole)
{
    auto job = MakeEditJob();
    CVXDataLayer* top = job->GetNthDataLayer(0);
    // One edge is stored against the direction of the others, so the fill has to join edges by
    // matching end points, whichever end comes first.
    const auto square = [&](int32_t lo, int32_t hi) {
        top->AppendLine(CVXLineObj::MakeSegment(lo, lo, hi, lo, 0));
        top->AppendLine(CVXLineObj::MakeSegment(hi, hi, hi, lo, 0)); // runs the other way
        top->AppendLine(CVXLineObj::MakeSegment(hi, hi, lo, hi, 0));
        top->AppendLine(CVXLineObj::MakeSegment(lo, hi, lo, lo, 0));
    };
    square(100 * kMm, 120 * kMm);
    square(105 * kMm, 110 * kMm);
    CVXJobEditor editor(job.get(), 33108);
    CVXSelectionCriteria band({99 * kMm, 99 * kMm, 121 * kMm, 121 * kMm}, 0, 0, 0, 0, 1, 0, 0, 0);
    // Two squares of four edges each, the smaller one inside the larger, so odd-even filling turns
    // it into a hole.
    ASSERT_EQ(editor.SetMarked(1, band), 8);
    const int64_t lines = LiveLines(top);
    EXPECT_EQ(editor.OddEvenFill(0, nullptr), 1);
    EXPECT_EQ(LiveLines(top), lines); // eight traces became eight polygon edges
    std::vector<unsigned> marks;
    CVXLineRef l(top, 0, {}, 3);
    while (l.Next())
        if (l.GetPolygonMarks())
            marks.push_back(l.GetPolygonMarks());
    // The square polygon of the fixture, then the new one: outline and hole.
    EXPECT_EQ(marks, (std::vector<unsigned>{1, 4, 1, 16, 8, 4}));
    // Nothing closed: a note, no edit.
    editor.SetMarked(0, nullptr, 0, nullptr);
    // A thin band around y = 0 picks the open trace from 0 to 10 mm, which cannot bound an area.
    CVXSelectionCriteria trace({-1, -1, 11 * kMm, 1}, 0, 0, 0, 0, 1, 0, 0, 0);
    editor.SetMarked(1, trace);
    EXPECT_EQ(editor.OddEvenFill(0, nullptr), 0);
    EXPECT_EQ(job->GetUndoWord(), 1);
}

// In the panel edit mode Delete removes marked copies, never the layer's own placement, and a
// deleted copy stays out of the workfile until undone.
TEST_F(BufferTest, PanelModeDeletesCopiesAndPastesNewOnes)
{
    auto job = MakeEditJob();
    CVXDataLayer* top = job->GetNthDataLayer(0);
    top->AddStepAndRepeat({100 * kMm, 0}, 0);
    job->SetEditMode(3);
    // Taken with nothing marked, so the marks must be cleared again before the final comparison
    // with it.
    const QByteArray before = SaveBytes(*job);
    CVXJobEditor editor(job.get());
    // Counts placements, not objects: the own placement of each of the two layers plus the copy
    // added above.
    EXPECT_EQ(editor.SetMarked(1, nullptr, 0, nullptr), 3);
    const QByteArray marked = SaveBytes(*job);
    ASSERT_EQ(editor.CopyMarkedToBuffer(nullptr), 1);
    EXPECT_EQ(job->GetPasteBuffer().GetCopyCount(), 3);
    ASSERT_EQ(editor.DeleteMarked(1, nullptr), 1);
    // Bit 0x2 of the edit code flags a deleted copy. The entry stays in the list, which lets undo
    // bring it back.
    EXPECT_EQ(top->GetNthStepAndRepeat(1)->GetEditCode() & 0x2, 0x2u);
    EXPECT_EQ(top->GetNthStepAndRepeat(0)->GetEditCode() & 0x2, 0u);
    EXPECT_LT(SaveBytes(*job).size(), marked.size());
    ASSERT_TRUE(job->UndoLastEdit());
    EXPECT_EQ(SaveBytes(*job), marked);

    const CVXPoint ref = job->GetPasteRefPoint();
    ASSERT_EQ(editor.InsertBuffer(ref.x, ref.y + 50 * kMm, 0, nullptr, 57637), 1);
    // Two placements were there and two of the three in the buffer came from this layer, so the
    // pasted ones take indices 2 and 3.
    EXPECT_EQ(top->GetStepAndRepeatCount(), 4);
    // Pasting 50 mm above the reference point moves each copy by that amount, here from 0 to 50
    // mm.
    EXPECT_EQ(top->GetNthStepAndRepeat(3)->GetYOffset(), 50 * kMm);
    EXPECT_EQ(job->GetMarkedCopyCount(), 3);
    ASSERT_TRUE(job->UndoLastEdit());
    editor.SetMarked(0, nullptr, 0, nullptr);
    EXPECT_EQ(SaveBytes(*job), before);
}

} // namespace
