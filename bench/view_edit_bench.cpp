// Working in the editor view on the synthetic board of about a million objects, in an offscreen
// view of 1920 x 1080, fitted (/0) and zoomed in ten times about a pad (/1):
//   BM_ViewSelectHere/z      Select Here at a pad: the pick, the redraw of the changed
//                            rectangle and the repaint (bound 10 ms);
//   BM_ViewSelectInside      Select Inside a band over a tenth of the fitted board, with its
//                            redraw (bound 60 ms);
//   BM_ViewDragMove/z        one mouse move while a marked pad is dragged: the outline follows,
//                            the job is not drawn (bound 1 ms; counter "draws" stays 0);
//   BM_ViewMoveHere/z        Move to Here of everything marked, as from the drop popup, with the
//                            redraw (bound 300 ms);
//   BM_ViewUndoMove/z        its Undo with the redraw (bound 300 ms).
// Run with QT_QPA_PLATFORM=offscreen.

#include "benchapp.h"
#include "view/vxview.h"
#include "view/vxviewmode.h"

#include "document/docshell.h"
#include "document/lumoradoc.h"
#include "vxdb/vxarchive.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxsynth.h"
#include "vxje/vxjobeditor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>

#include <memory>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// The synthetic board in a document (through a workfile in memory), shown by a focused view in
// the arrow mode, fitted or zoomed ten times about its first pad.
struct BoardView {
    CLumoraDoc doc;
    std::unique_ptr<CVXView> view;
    CVXPoint pad{0, 0};

    bool Open(bool zoomed)
    {
        VXBenchApplication();
        doc.SetAutoDelete(false);
        {
            auto job = VXMakeSyntheticJob(VXSynthRecipe::Board());
            QBuffer buf;
            buf.open(QIODevice::ReadWrite);
            {
                CVXArchive out(&buf, CVXArchive::store, "b.vwk");
                job->Serialize(out);
            }
            buf.seek(0);
            CVXArchive in(&buf, CVXArchive::load, "b.vwk");
            doc.GetJob().Serialize(in);
        }
        CVXJob& job = doc.GetJob();
        for (int n = 0; n <= job.GetLastUsedDataLayer(); ++n) {
            CVXDataLayer* l = job.GetNthDataLayer(n);
            l->UpdateExtents(2);
            if (l->HasObjects())
                l->SetViewState(2);
        }
        CVXPointRef ref(job.GetNthDataLayer(0), 0, 1, 0, 1);
        if (!ref.Next())
            return false;
        CVXRect box = CVXRect::Empty();
        ref.GetBoundBox(&box);
        pad = box.CenterPoint();
        view = std::make_unique<CVXView>();
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(kWidth, kHeight);
        doc.AddView(view.get());
        view->show();
        view->OnInitialUpdate();
        view->DrawNow();
        if (zoomed) {
            CVXRect v;
            view->GetVisibleRect(&v);
            const int32_t hw = int32_t(v.Width() / 20), hh = int32_t(v.Height() / 20);
            view->OnUpdate(nullptr, VIEWHINT_ZOOM_TO_RECT, CVXRect(pad.x - hw, pad.y - hh, pad.x + hw, pad.y + hh));
            view->DrawNow();
        }
        g_pFocusedView = view.get();
        SwitchMode(0);
        g_bCarryCrosshair = true;
        view->OnMouseMove(0, view->WorldToDevicePoint(pad));
        return view->viewport()->size() == QSize(kWidth, kHeight) && view->GetMode() == view->ArrowMode();
    }
    // The redraw the hints asked for, and the paint.
    void Finish()
    {
        view->DrawNow();
        view->viewport()->repaint();
    }
    void SetMarked(int mark)
    {
        CVXJobEditor editor(&doc.GetJob());
        editor.SetMarked(mark, nullptr, 1, nullptr);
    }
    ~BoardView()
    {
        if (view) {
            if (g_pFocusedView == view.get())
                g_pFocusedView = nullptr;
            doc.RemoveView(view.get());
        }
    }
};

void BM_ViewSelectHere(benchmark::State& state)
{
    BoardView b;
    if (!b.Open(state.range(0) != 0)) {
        state.SkipWithError("the board view did not open");
        return;
    }
    for (auto _ : state) {
        b.view->OnSelectHere(); // toggles: marked and unmarked by turns
        b.Finish();
    }
}
BENCHMARK(BM_ViewSelectHere)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewSelectInside(benchmark::State& state)
{
    BoardView b;
    if (!b.Open(false)) {
        state.SkipWithError("the board view did not open");
        return;
    }
    // A band over a tenth of the board's area, about its centre.
    const CVXRect board = VXSynthRecipe::Board().board;
    const int32_t hw = int32_t(board.Width() * 0.158), hh = int32_t(board.Height() * 0.158);
    const CVXPoint c = board.CenterPoint();
    const QPoint a = b.view->WorldToDevicePoint(CVXPoint{c.x - hw, c.y + hh});
    const QPoint z = b.view->WorldToDevicePoint(CVXPoint{c.x + hw, c.y - hh});
    SwitchMode(1);
    b.view->OnLButtonDown(MK_LBUTTON, a);
    b.view->OnMouseMove(MK_LBUTTON, z);
    b.view->OnMouseMove(MK_LBUTTON, z);
    int64_t marked = 0;
    for (auto _ : state) {
        b.view->BoxMode()->SelectInBox(true, false);
        b.Finish();
        state.PauseTiming();
        marked = b.doc.GetJob().GetMarkedCount1() + b.doc.GetJob().GetMarkedCount2();
        b.SetMarked(0);
        b.Finish();
        state.ResumeTiming();
    }
    state.counters["marked"] = double(marked);
    b.view->ResetDrag();
}
BENCHMARK(BM_ViewSelectInside)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewDragMove(benchmark::State& state)
{
    BoardView b;
    if (!b.Open(state.range(0) != 0)) {
        state.SkipWithError("the board view did not open");
        return;
    }
    b.SetMarked(1);
    const QPoint p = b.view->WorldToDevicePoint(b.pad);
    b.view->OnLButtonDown(MK_LBUTTON | MK_CONTROL, p);
    b.view->OnMouseMove(MK_LBUTTON | MK_CONTROL, p + QPoint(20, 0));
    if (!b.view->ArrowMode()->IsDragging()) {
        state.SkipWithError("the drag did not start");
        return;
    }
    const int draws = b.view->DrawCount();
    int step = 0;
    for (auto _ : state) {
        b.view->OnMouseMove(MK_LBUTTON | MK_CONTROL, p + QPoint(20 + (step++ % 50), 10));
        QApplication::processEvents();
    }
    state.counters["draws"] = double(b.view->DrawCount() - draws);
    b.view->ArrowMode()->OnModeCommand(ID_COPY_CANCEL);
    b.view->ResetDrag();
}
BENCHMARK(BM_ViewDragMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Move to Here of everything marked, the press point at the pad and the drop 2 mm away.
void MoveHere(BoardView& b)
{
    b.view->ArrowMode()->BeginElementDrag(true, &b.pad, nullptr);
    b.doc.GetJob().SetCurrentLocation(CVXPoint{b.pad.x + 2'000'000, b.pad.y});
    b.view->ArrowMode()->OnModeCommand(ID_MOVE_TO_HERE);
}

void BM_ViewMoveHere(benchmark::State& state)
{
    BoardView b;
    if (!b.Open(state.range(0) != 0)) {
        state.SkipWithError("the board view did not open");
        return;
    }
    b.SetMarked(1);
    g_bCarryCrosshair = false;
    for (auto _ : state) {
        MoveHere(b);
        b.Finish();
        state.PauseTiming();
        b.view->OnEditUndo();
        b.Finish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewMoveHere)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewUndoMove(benchmark::State& state)
{
    BoardView b;
    if (!b.Open(state.range(0) != 0)) {
        state.SkipWithError("the board view did not open");
        return;
    }
    b.SetMarked(1);
    g_bCarryCrosshair = false;
    for (auto _ : state) {
        state.PauseTiming();
        MoveHere(b);
        b.Finish();
        state.ResumeTiming();
        b.view->OnEditUndo();
        b.Finish();
    }
}
BENCHMARK(BM_ViewUndoMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
