/*
 * Exercises the undo journal of a job, and the compaction and spatial sorting of a layer, mainly
 * by comparing the workfile bytes before and after. A typical test fills a job, saves it, runs an
 * edit between BeginEdit and CommitEdit or AbortEdit, and saves again. Inside an edit a Record
 * call precedes the change it covers, because the journal has to capture the old state. The bytes
 * show only what the workfile stores, so the undo word, the extents and the document's modified
 * flag are checked on their own.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "vxdb/vxarchive.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxrecordingdocument.h"
#include "vxdb/vxsynth.h"

namespace {
// The bytes are taken while the archive still exists, so this relies on Serialize having delivered
// everything to the buffer when it returns. The name given to the archive needs no file behind it.
QByteArray Save(CVXJob& job)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    CVXArchive ar(&buf, CVXArchive::store, "u.vwk");
    job.Serialize(ar);
    return buf.data();
}

// Leaves one pad in chunk 0 slot 0, one arc, and a second placement at index 1 beside the one a
// layer starts with. Edit depends on the arc and on that second placement.
void Populate(CVXJob& job)
{
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->AppendPoint(CVXPointObj::Make(1, 2, 0));
    // An arc takes two consecutive line slots. This one runs from (10,0) to (0,10) around (0,0).
    CVXLineObj arc[2];
    CVXLineObj::MakeArc(10, 0, 0, 10, 0, 0, false, 0, arc);
    layer->AppendArc(arc);
    layer->AddStepAndRepeat({100, 0}, 0);
}

// One edit as the editing library makes it: deletes the pad, moves the arc, appends a copy,
// changes a placement and the current location.
void Edit(CVXJob& job, int command)
{
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    CVXUndoJournal& j = job.GetUndoJournal();
    // The command passed here is not what GetUndoWord returns later; the undo word counts the
    // edits held.
    j.BeginEdit(command);
    // Covers the current location, which is changed only at the end of this edit.
    j.RecordJobState();
    CVXPointRef pad(layer, 0, {}, 3);
    if (pad.Next()) {
        // A record is addressed by layer, kind, chunk and slot. Kind 0 means the points and kind 1
        // the lines, as in RecordAppend.
        j.RecordRecord(layer, 0, pad.GetCurrentChunk(), pad.GetCurrentSlot());
        pad.SetEditCodeBits(kVXEditDeleted);
    }
    CVXLineRef arc(layer);
    ASSERT_TRUE(arc.Next());
    j.RecordRecord(layer, 1, arc.GetCurrentChunk(), arc.GetCurrentSlot());
    arc.SetXStart(arc.GetXStart() + 5);
    arc.SetXEnd(arc.GetXEnd() + 5);
    // Has to run before the append: afterwards the journal could no longer tell where the old
    // points ended.
    j.RecordAppend(layer, 0);
    layer->AppendPoint(CVXPointObj::Make(7, 7, 0));
    j.RecordPlacement(layer->GetNthStepAndRepeat(1));
    layer->GetNthStepAndRepeat(1)->SetOffset(500, 500);
    // The number of placements is recorded apart from their contents: RecordPlacement above covers
    // the moved one, this call covers the one added next.
    j.RecordPlacementCount(layer);
    layer->AddStepAndRepeat({0, 900}, 2);
    // The location depends on the command, for instance (1,1) for command 1, so a location that
    // was not restored differs from the initial (0,0).
    job.SetCurrentLocation({command, command});
    j.CommitEdit();
}
} // namespace

TEST(Undo, UndoRestoresTheSavedBytesExactly)
{
    // Counts the callbacks over the whole test: filling, editing and undoing together must give
    // exactly one.
    int jobChanged = 0;
    CVXAppFunctionPtrs fns;
    fns.jobChanged = [&] { ++jobChanged; };
    CVXJob job(nullptr, nullptr, fns);
    Populate(job);
    const QByteArray before = Save(job);
    const CVXRect extents = job.GetNthDataLayer(0)->GetExtents();
    Edit(job, 1);
    EXPECT_EQ(job.GetUndoWord(), 1);
    EXPECT_NE(Save(job), before);
    EXPECT_TRUE(job.UndoLastEdit());
    EXPECT_EQ(Save(job), before);
    // The edit moved the arc's ends by 5 in x, so extents left over from the edit would be too
    // wide.
    EXPECT_EQ(job.GetNthDataLayer(0)->GetExtents(), extents);
    EXPECT_EQ(job.GetCurrentLocation(), CVXPoint(0, 0));
    EXPECT_EQ(job.GetUndoWord(), 0);
    EXPECT_EQ(jobChanged, 1);
    // The only edit has been taken back, so a further undo reports false instead of doing
    // something.
    EXPECT_FALSE(job.UndoLastEdit());
}

TEST(Undo, AbortRestoresAndDepthIsBounded)
{
    CVXJob job;
    Populate(job);
    const QByteArray before = Save(job);
    CVXUndoJournal& j = job.GetUndoJournal();
    j.BeginEdit(5);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    j.RecordAppend(layer, 1);
    layer->AppendLine(CVXLineObj::MakeSegment(0, 0, 1, 1, 0));
    // An abort puts the appended line back out and leaves no entry behind: the bytes match and the
    // undo word stays 0.
    j.AbortEdit();
    EXPECT_EQ(Save(job), before);
    EXPECT_EQ(job.GetUndoWord(), 0);

    // Two edits more than the journal holds, so the edits with commands 1 and 2 have to drop out
    // at the old end.
    for (int i = 1; i <= CVXUndoJournal::kMaxEdits + 2; ++i)
        Edit(job, i);
    // Shows that the undo word is a count: the newest command is kMaxEdits + 2, yet the word stops
    // at kMaxEdits.
    EXPECT_EQ(job.GetUndoWord(), CVXUndoJournal::kMaxEdits);
    // The first edit's deleted pad left the journal with it: its slot is purged now.
    EXPECT_TRUE((*layer->Points().GetChunk(0))[0].IsPurged());
    while (job.UndoLastEdit()) {
    }
    // The two dropped edits can't be undone, so their results remain and layer 0 still counts as
    // used.
    EXPECT_EQ(job.GetLastUsedDataLayer(), 0);
}

TEST(Compact, DropsPurgedSlotsAndKeepsWhatTheFileHolds)
{
    CVXJob job;
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    // The first 2000 pads are dark and the rest clear, while the lines stay dark. From i = 2000 on
    // the polarity therefore changes with each append, and compaction has to carry many short runs
    // over to the new slots.
    for (int i = 0; i < 3000; ++i) {
        CVXPointObj p = CVXPointObj::Make(i, 0, 0);
        p.SetClear(i >= 2000);
        layer->AppendPoint(p);
        layer->AppendLine(CVXLineObj::MakeSegment(i, 0, i, 5, 0));
    }
    CVXLineObj arc[2];
    CVXLineObj::MakeArc(10, 0, 0, 10, 0, 0, false, 0, arc);
    layer->AppendArc(arc);
    // The list holds the index at which a further contour begins: edges 0 to 2 are the first
    // contour, 3 and 4 the second.
    const VXObjPos poly = layer->AppendPolygon({CVXLineObj::MakeSegment(0, 0, 9, 0, 0), CVXLineObj::MakeSegment(9, 0, 9, 9, 0),
                                                CVXLineObj::MakeSegment(9, 9, 0, 0, 0), CVXLineObj::MakeSegment(3, 3, 4, 3, 0),
                                                CVXLineObj::MakeSegment(4, 3, 3, 3, 0)},
                                               {3});
    // Purge every third pad and line, and the polygon's first edge.
    for (int32_t c = 0; c < layer->Points().GetChunkCount(); ++c)
        for (int32_t s = 0; s < layer->Points().GetChunk(c)->GetCount(); s += 3)
            (*layer->Points().GetChunk(c))[s].x0 = kVXMarkerPurged;
    // Purges slots 0, 3, 6 up to 897, which is 300 lines, all in the first chunk.
    for (int32_t s = 0; s < 900; s += 3)
        (*layer->Lines().GetChunk(0))[s].x0 = kVXMarkerPurged;
    (*layer->Lines().GetChunk(poly.chunk))[poly.slot].x0 = kVXMarkerPurged;
    // Slot counts include purged slots, so they must fall although the number of live objects
    // stays the same.
    const int64_t slotsBefore = layer->Points().GetSlotCount() + layer->Lines().GetSlotCount();

    QBuffer before;
    before.open(QIODevice::WriteOnly);
    {
        // The inner scope ends the archive before the buffer's bytes are compared.
        CVXArchive ar(&before, CVXArchive::store, "c.vwk");
        job.Serialize(ar);
    }
    layer->Compact();
    EXPECT_LT(layer->Points().GetSlotCount() + layer->Lines().GetSlotCount(), slotsBefore);
    QBuffer after;
    after.open(QIODevice::WriteOnly);
    {
        CVXArchive ar(&after, CVXArchive::store, "c.vwk");
        job.Serialize(ar);
    }
    // Purged slots were absent from the first save already, so dropping them from memory may not
    // change a byte.
    EXPECT_EQ(after.data(), before.data());
    CVXLineRef ref(layer);
    int arcs = 0;
    while (ref.Next())
        arcs += ref.IsArc();
    // The arc's two slots must still lie together after compaction, for the iterator to report
    // them as one arc.
    EXPECT_EQ(arcs, 1);
}

TEST(SortSpatially, KeepsEveryObjectRunAndUnitAndTightensChunks)
{
    VXSynthRecipe recipe = VXSynthRecipe::Small();
    // Pads without spatial order spread each chunk over much of the board, which gives the sort
    // something to tighten.
    recipe.spatialOrder = false;
    recipe.pads = 5000;
    recipe.traces = 5000;
    recipe.layout = VXSynthRecipe::Uniform;
    auto job = VXMakeSyntheticJob(recipe);
    CVXDataLayer* layer = job->GetNthDataLayer(0);
    // A clear run in the middle.
    for (int i = 0; i < 100; ++i) {
        CVXPointObj p = CVXPointObj::Make(i * 1000, 0, 1);
        p.SetClear(true);
        layer->AppendPoint(p);
    }
    // This dark pad ends the clear run, so the run has a recorded start on both sides.
    layer->AppendPoint(CVXPointObj::Make(5, 5, 1));
    const int64_t points = layer->CountPoints(), lines = layer->CountLines();
    const auto runs = layer->GetPolarityRuns();
    // Sums the areas of the point chunks' bounding rectangles, so a smaller sum means tighter
    // chunks. UpdateExtents has to come first, as the summaries are read right after it, and the
    // cast widens the width before the multiplication.
    const auto area = [&] {
        long double sum = 0;
        layer->UpdateExtents(2);
        for (int32_t c = 0; c < layer->Points().GetChunkCount(); ++c)
            sum += (long double)layer->Points().Summary(c).extents.Width() * layer->Points().Summary(c).extents.Height();
        return sum;
    };
    const long double before = area();
    const CVXRect extents = layer->GetExtents();
    layer->SortSpatially();
    EXPECT_EQ(layer->CountPoints(), points);
    EXPECT_EQ(layer->CountLines(), lines);
    EXPECT_EQ(layer->GetPolarityRuns(), runs);
    EXPECT_EQ(layer->GetExtents(), extents);
    EXPECT_LT(area(), before / 2);
    // The clear run still holds exactly the clear pads.
    int64_t ordinal = 0;
    for (int32_t c = 0; c < layer->Points().GetChunkCount(); ++c)
        for (int32_t s = 0; s < layer->Points().GetChunk(c)->GetCount(); ++s, ++ordinal) {
            // The list starts at the first change away from dark: runs[0] opens the clear run and
            // runs[1] the dark one behind it. Sorting may reorder pads within a run but not across
            // these bounds.
            const bool inClearRun = ordinal >= runs[0].pointStart && ordinal < runs[1].pointStart;
            EXPECT_EQ((*layer->Points().GetChunk(c))[s].IsClear(), inClearRun);
        }
    // Polygons stay whole and readable.
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        CVXArchive ar(&buf, CVXArchive::store, "s.vwk");
        job->Serialize(ar);
    }
    QByteArray bytes = buf.data();
    // The buffer works on the array it points to, so bytes has to outlive it.
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CVXArchive ar(&in, CVXArchive::load, "s.vwk");
    CVXJob loaded;
    EXPECT_NO_THROW(loaded.Serialize(ar));
    EXPECT_EQ(loaded.GetNthDataLayer(0)->CountLines(), lines);
}

// Everything an insert changes that the workfile keeps comes back: a new tool, the bed, the
// layer's part texts and its polarity runs.
TEST(Undo, AnInsertTakesItsToolsTextsRunsAndTheBedBack)
{
    VXRecordingDocument doc;
    CVXJob job(&doc);
    int ok = 0;
    CVXAperList* list = job.GetNewAperList(ok);
    list->AddToolAtEnd(1, 100'000, 100'000);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetAperListNum(list->GetAperListNum());
    layer->AppendPoint(CVXPointObj::Make(0, 0, 0));
    const QByteArray before = Save(job);

    CVXUndoJournal& j = job.GetUndoJournal();
    j.BeginEdit(57637);
    j.RecordJobState();
    // Lets the undo cut the table back to the one tool it has now.
    j.RecordToolCount(list);
    j.RecordAppend(layer, 0);
    j.RecordAppend(layer, 1);
    CVXAperture square;
    square.ReInit(3, 200'000, 200'000, 11);
    int index = -1;
    // The square differs in size from the existing tool, so it is added and index receives its
    // position for the pad below.
    list->FindOrAddToolAtEnd(square, &index);
    CVXPointObj part = CVXPointObj::Make(5, 5, index);
    part.SetIsPart(true);
    part.partText = layer->AddPartText("R7");
    // A clear object starts a polarity run, which the undo must remove along with the object.
    part.SetClear(true);
    layer->AppendPoint(part);
    CVXLineObj line = CVXLineObj::MakeSegment(0, 0, 9, 9, 0);
    line.SetClear(true);
    layer->AppendLine(line);
    job.SetBedExtents({1, 2, 3, 4});
    j.CommitEdit();
    EXPECT_TRUE(doc.modified);
    EXPECT_NE(Save(job), before);

    // Reset so that the next check sees the undo itself mark the document, not the commit before
    // it.
    doc.modified = false;
    ASSERT_TRUE(job.UndoLastEdit());
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(list->GetNTools(), 1);
    EXPECT_TRUE(layer->GetPartTexts().empty());
    EXPECT_FALSE(layer->HasClearObjects());
    EXPECT_EQ(Save(job), before);
}

// An edit that changed nothing is no edit: nothing to undo, the document stays unmodified.
TEST(Undo, AnEmptyEditIsDroppedAndAnAbortLeavesTheDocumentAlone)
{
    VXRecordingDocument doc;
    CVXJob job(&doc);
    Populate(job);
    CVXUndoJournal& j = job.GetUndoJournal();
    j.BeginEdit(1);
    j.CommitEdit();
    EXPECT_EQ(job.GetUndoWord(), 0);
    j.BeginEdit(2);
    j.RecordJobState();
    job.SetCurrentLocation({4, 4});
    j.AbortEdit();
    EXPECT_EQ(job.GetCurrentLocation(), CVXPoint(0, 0));
    // Neither the empty commit nor the abort marks the document, and nor do the direct appends in
    // Populate.
    EXPECT_FALSE(doc.modified);
}

// An edit larger than the whole byte budget stays undoable: the oldest edits go, never the
// newest.
TEST(Undo, TheNewestEditStaysWhateverItsSize)
{
    CVXJob job;
    Populate(job);
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    for (int i = 0; i < 3000; ++i)
        layer->AppendPoint(CVXPointObj::Make(i, 0, 0));
    const QByteArray before = Save(job);
    CVXUndoJournal& j = job.GetUndoJournal();
    // Set before the first edit, so both edits run under a budget far below what moving 3000 pads
    // needs.
    j.SetByteLimit(1000);
    Edit(job, 1);
    const auto moveAll = [&] {
        j.BeginEdit(2);
        for (int32_t c = 0; c < layer->Points().GetChunkCount(); ++c)
            for (int32_t s = 0; s < layer->Points().GetChunk(c)->GetCount(); ++s) {
                j.RecordRecord(layer, 0, c, s);
                j.RecordRecord(layer, 0, c, s); // a second call keeps the first bytes
                (*layer->Points().GetChunk(c))[s].y += 7;
            }
        j.CommitEdit();
    };
    moveAll();
    // Two edits were committed and one is left: the small first one made room, the large one
    // stayed.
    EXPECT_EQ(job.GetUndoWord(), 1);
    EXPECT_GT(j.GetByteCount(), 3000 * 24);
    // 28 bytes a record and a bit set per chunk.
    EXPECT_LT(j.GetByteCount(), 3100 * 32);
    EXPECT_TRUE(job.UndoLastEdit());
    EXPECT_EQ(job.GetUndoWord(), 0);
    // The first edit left the journal: its appended pad stays, its pad deletion is final.
    EXPECT_NE(Save(job), before);
}

// The changed bit marks the last edit's objects only.
TEST(Undo, TheNextEditClearsTheChangedBitOfTheLastOne)
{
    CVXJob job;
    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->AppendPoint(CVXPointObj::Make(0, 0, 0));
    layer->AppendPoint(CVXPointObj::Make(1, 0, 0));
    CVXUndoJournal& j = job.GetUndoJournal();
    // The reference is kept across the append below, which lands in the same chunk as slot 2.
    auto& chunk = *layer->Points().GetChunk(0);
    const auto change = [&](int slot) {
        j.BeginEdit(slot);
        j.RecordRecord(layer, 0, 0, slot);
        // The bit is or-ed in so that the other edit bits of the record survive.
        chunk[slot].SetEditCodeRaw(chunk[slot].GetEditCode() | kVXEditChanged);
        j.CommitEdit();
    };
    change(0);
    j.BeginEdit(9);
    j.RecordAppend(layer, 0);
    CVXPointObj added = CVXPointObj::Make(2, 0, 0);
    added.SetEditCodeRaw(kVXEditChanged);
    layer->AppendPoint(added);
    j.CommitEdit();
    // Slot 0 loses its bit although the second edit never recorded that slot.
    EXPECT_FALSE(chunk[0].GetEditCode() & kVXEditChanged);
    EXPECT_TRUE(chunk[2].GetEditCode() & kVXEditChanged);
    change(1);
    // The same holds for an object that came in by an append instead of a recorded change.
    EXPECT_FALSE(chunk[2].GetEditCode() & kVXEditChanged);
    EXPECT_TRUE(chunk[1].GetEditCode() & kVXEditChanged);
}
