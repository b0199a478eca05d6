/*
 * Builds the small board job the editing tests start from, saves a job to memory for byte
 * comparison, and swaps the scripted dialogs and prompter in and out around a test. A test
 * typically makes the job, marks objects, runs an editor on it and then compares pads or saved
 * bytes.
 */
#include "fixture.h"

#include <QBuffer>

#include "vxdb/vxarchive.h"

QByteArray SaveBytes(CVXJob& job)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    CVXArchive ar(&buf, CVXArchive::store, "e.vwk");
    job.Serialize(ar);
    // The bytes are taken while ar still exists, so anything written only by its destructor would
    // be missing here.
    return buf.data();
}

std::unique_ptr<CVXJob> MakeEditJob(IVXDocument* doc)
{
    auto job = std::make_unique<CVXJob>(doc);
    int ok = 0;
    CVXAperList* list = job->GetNewAperList(ok);
    list->AddToolAtEnd(1, 1 * kMm, 1 * kMm);
    list->AddToolAtEnd(3, 2 * kMm, 2 * kMm);
    list->AddToolAtEnd(4, 2 * kMm, 1 * kMm);
    // Physical layers are counted from 1, while the data layers below are counted from 0.
    for (int phys : {1, 2}) {
        job->GetNthPhysicalLayer(phys)->SetName(phys == 1 ? "Top" : "Bottom");
        job->GetNthPhysicalLayer(phys)->SetSide(phys == 1 ? 0 : 1);
    }
    CVXDataLayer* top = job->GetNthDataLayer(0);
    top->SetName("TOP");
    top->SetAperListNum(list->GetAperListNum());
    top->SetIsOnNthPhysicalLayer(1, true);
    top->AppendPoint(CVXPointObj::Make(10 * kMm, 10 * kMm, 0));
    top->AppendPoint(CVXPointObj::Make(20 * kMm, 10 * kMm, 0));
    top->AppendPoint(CVXPointObj::Make(30 * kMm, 10 * kMm, 1));
    top->AppendLine(CVXLineObj::MakeSegment(0, 0, 10 * kMm, 0, 0));
    // One arc takes two line records, which are filled and appended as a pair.
    CVXLineObj arc[2];
    CVXLineObj::MakeArc(40 * kMm, 0, 30 * kMm, 10 * kMm, 30 * kMm, 0, false, 0, arc);
    top->AppendArc(arc);
    top->AppendPolygon({CVXLineObj::MakeSegment(50 * kMm, 0, 60 * kMm, 0, 0),
                        CVXLineObj::MakeSegment(60 * kMm, 0, 60 * kMm, 10 * kMm, 0),
                        CVXLineObj::MakeSegment(60 * kMm, 10 * kMm, 50 * kMm, 10 * kMm, 0),
                        CVXLineObj::MakeSegment(50 * kMm, 10 * kMm, 50 * kMm, 0, 0)});
    CVXDataLayer* bottom = job->GetNthDataLayer(1);
    bottom->SetName("BOTTOM");
    // Both layers use the same list, so tool 0 is the same round tool on either.
    bottom->SetAperListNum(list->GetAperListNum());
    bottom->SetIsOnNthPhysicalLayer(2, true);
    bottom->AppendPoint(CVXPointObj::Make(10 * kMm, 10 * kMm, 0));
    job->UpdateLastUsed();
    return job;
}

void MarkAll(CVXJob& job)
{
    CVXJobEditor editor(&job);
    editor.SetMarked(1, nullptr, 0, nullptr);
}

void EditTest::SetUp()
{
    previousDialogs = CVXJobEditor::SetDialogs(&dialogs);
    previousPrompter = VXSetPrompter(&prompter);
}

void EditTest::TearDown()
{
    EXPECT_TRUE(dialogs.AllAnswersUsed());
    EXPECT_EQ(dialogs.Unscripted(), 0);
    // The scripted objects are members of the fixture and die with it, so the earlier ones must be
    // back in place before that.
    CVXJobEditor::SetDialogs(previousDialogs);
    VXSetPrompter(previousPrompter);
}

std::vector<PadAt> LivePads(CVXDataLayer* layer)
{
    std::vector<PadAt> out;
    CVXPointRef ref(layer, 0, {}, 3);
    while (ref.Next())
        out.push_back({ref.GetX(), ref.GetY(), ref.GetOrientFlags()});
    return out;
}
