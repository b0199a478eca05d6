// The view's layer drawing: the job's physical and data layers in their order into the screen
// surface manager, one data layer with its placements, colours and pacing, the quick panel
// pictures and the tool and net labels.

#include "view/vxview.h"
#include "view/vxprintinfo.h"
#include "view/vxviewbands.h"

#include "render/vxbands.h"
#include "render/vxcolor.h"
#include "render/vxlayerpainter.h"
#include "render/vxviewcache.h"
#include "view/vxviewrepair.h"
#include "render/vxviewsurfmgr.h"

#include "document/docshell.h"
#include "foundation/vxlayeriter.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"
#include "vxdb/vxstatusline.h"
#include "vxdb/vxtool.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Objects drawn between two looks at the halt request of a long layer.
constexpr int kHaltInterval = 4096;
// A draw running this long shows its progress on the screen.
constexpr qint64 kShowAfterMs = 300;
// Colour codes: 0x100 + n is index n, 0x200-0x2FF the background.
constexpr int kBackgroundCode = 0x200;
constexpr int kMarkedIndex = 15;
constexpr int kFrameIndex = 8;

int CodeIndex(int code)
{
    if (code >= 0x100 && code <= 0x1FF)
        return code - 0x100;
    if (code >= 0x200 && code <= 0x2FF)
        return 0;
    return code & 0xFF;
}

// A layer colour that would vanish on the background shows in the marked colour.
int VisibleCode(int code)
{
    return CodeIndex(code) == 0 && (code < 0x200 || code > 0x2FF) ? 0x100 + kMarkedIndex : code;
}

const CVXColor& ColourTable()
{
    static const CVXColor table(COLORREF(0));
    return table;
}

// Whether the physical layer holds negative data drawn as true film.
bool PhysicalLayerIsNegative(CVXJob* job, int phys)
{
    const CVXPhysicalLayer* p = job->GetNthPhysicalLayer(phys);
    return p && p->ContainsNegativeDataLayers();
}

std::atomic<int> g_bandCount{0};

// The band a thread draws, for the layer drawing it calls: there the halt request is the bands'
// stop flag (the status line and the screen belong to the GUI thread), and objects are walked
// only where they can reach the band's rows.
struct BandContext {
    const std::function<bool()>* stopped = nullptr;
    // The job drawn: the view may leave its document while the bands draw (its end waits for them).
    CVXJob* job = nullptr;
    int top = 0, bottom = 0; // device rows, both included
    CVXRect world;           // the rows in the world, grown by a margin
};
thread_local const BandContext* t_band = nullptr;

// The physical layers of one pass of the banded drawing with their data layers to draw.
struct BandGroup {
    bool negative = false;
    std::vector<std::pair<CVXDataLayer*, bool>> layers; // the layer, whether it is drawn
};

} // namespace

void VXSetViewBandCount(int bands)
{
    g_bandCount = std::max(0, bands);
}

int VXViewBandCount()
{
    return g_bandCount;
}

bool CVXView::HaltRequested(CVXStatusLine* status)
{
    // The halt check lets events through: a newer draw request or the view going away stops the
    // draw as well.
    const std::shared_ptr<bool> alive = m_alive;
    if (m_screenHeld && m_drawClock.isValid() && m_drawClock.elapsed() >= kShowAfterMs) {
        m_screenHeld = false;
        const IndexedPixels back = BackBuffer();
        if (!back.IsNull())
            m_sink.Present(back, QRect(0, 0, back.width, back.height));
    }
    const bool halt = status && status->CheckHalt() != 0;
    if (!*alive)
        return true;
    if (halt || m_redrawPending)
        m_halted = true;
    return m_halted;
}

// What the steps of one drawing of the job's layers share.
struct CVXView::JobLayersPass {
    CVXJob* job = nullptr;
    CVXViewSurfMgr* mgr = nullptr;
    const CVXOrthoTransformAndOffset* xf = nullptr;
    CVXStatusLine* status = nullptr;
    // A printed page: the run's settings, whose world rectangle and layer iterator are drawn.
    CVXPrintInfo* print = nullptr;
    // What each data layer is handed; its negative flag follows the physical layer drawn.
    VXLayerPass layer;
    // The clip is the whole client: the result can serve as a complete back buffer.
    bool fullClient = false;
    // A part of the screen's picture drawn again: the device rectangle (right and bottom
    // excluded) that alone changes.
    bool partial = false;
    CVXRect part{0, 0, 0, 0};
    // The layers: unassigned ones first, then the physical layers from the top down (from the
    // bottom up, and 0 last, when the board is seen from below).
    CVXPhysicalLayerIterator* layers = nullptr;
    unsigned filter = 0;
    bool trueFilm = false;
    CVXViewRepair* repair = nullptr;
    bool repairDisplay = false;

    // Under a repair display a hidden layer shows only on a bottom signal layer (a plane among
    // them only with display parameter 2).
    bool LayerShown(CVXDataLayer* data, bool unassigned, int phys) const
    {
        if (data->GetViewState() != kVXViewHidden || !repairDisplay)
            return true;
        if (unassigned || phys <= 0)
            return false;
        const CVXPhysicalLayer* p = job->GetNthPhysicalLayer(phys);
        return p && p->GetType() == 2 && p->GetSide() == 2 &&
               (p->GetSignalType() != 1 || repair->GetDisplayParam2() != 0);
    }
    // Whether the physical layer the iterator stands on is composed on the negative surface.
    bool NegativeHere() const
    {
        const int phys = layers->GetCurrentPhysicalLayer();
        return trueFilm && !layers->IsInUnassignedPass() && phys > 0 && PhysicalLayerIsNegative(job, phys);
    }
};

namespace {

// The bed's frame in the frame colour.
void DrawBedFrame(CVXViewSurfMgr* mgr, const CVXRect& e)
{
    mgr->CurrentSurface()->m_penIndex = kFrameIndex;
    mgr->CurrentSurface()->m_fillIndex = kFrameIndex;
    mgr->SetGdiOnly(true);
    mgr->CurrentSurface()->PrepareSolidDraw();
    mgr->DrawSegment({e.left, e.bottom}, {e.left, e.top}, 0, 0);
    mgr->DrawSegment({e.left, e.top}, {e.right, e.top}, 0, 0);
    mgr->DrawSegment({e.right, e.top}, {e.right, e.bottom}, 0, 0);
    mgr->DrawSegment({e.right, e.bottom}, {e.left, e.bottom}, 0, 0);
}

} // namespace

void CVXView::DrawJobLayers(CVXJob* job, CVXViewSurfMgr* mgr, CVXRect deviceClip, const CVXOrthoTransformAndOffset* xf,
                            CVXStatusLine* status, CVXPrintInfo* print)
{
    if (!job || !mgr || (print && !print->m_pLayerIterator))
        return;
    // A printed page leaves the screen's drawing state alone.
    const bool quiet = !print && m_bQuietDraw;
    if (!print)
        m_halted = false;
    const CVXViewInfo& info = VXViewInfo();
    const std::shared_ptr<bool> alive = m_alive;
    // A complete back buffer is only shown again.
    if (!mgr->IsDirect() && info.elementDelay == 0 && info.layerDelay == 0 && m_nSingleStep == 0 &&
        mgr->BlitCachedImage(&deviceClip))
        return;
    if (job->GetBusyCount() != 0)
        return;

    JobLayersPass p;
    p.job = job;
    p.mgr = mgr;
    p.xf = xf;
    p.status = status;
    p.print = print;
    p.layer.print = print;
    if (!ClipJobLayers(p, deviceClip))
        return;

    mgr->BeginDraw(QPoint(0, 0));
    mgr->SetDrawInfo([&] {
        VXViewDrawInfo d;
        d.drawStyle = info.drawStyle;
        d.mixColors = info.drawStyle == kVXDrawStyleMixColors;
        d.trueFilm = info.negativeMode == 0;
        d.fullPanels = info.panelDrawing == 1;
        d.fillFactor = info.fillFactor;
        return d;
    }());
    // Objects that reach into a partial rectangle are drawn whole, and the erase takes a pixel
    // around it: what they change outside it is put back afterwards.
    const IndexedPixels back = p.partial ? BackBuffer() : IndexedPixels{};
    if (!back.IsNull()) {
        m_kept.resize(size_t(back.stride) * size_t(back.height));
        std::memcpy(m_kept.data(), back.bits, m_kept.size());
    }
    if (mgr->IsDirect() || !quiet)
        mgr->EraseWorldRect(&p.layer.worldClip);

    // The bed frame, when the clip reaches past it.
    if (mgr->IsDirect() || !p.layer.clipInsideExtents)
        DrawBedFrame(mgr, p.layer.extents);

    // The layers, with their count for the progress.
    p.repair = GetViewRepair();
    const bool highlight = p.repair && p.repair->GetHighlightPointCount() > 0;
    p.repairDisplay = highlight && p.repair->GetDisplayParam1() != 0;
    std::optional<CVXPhysicalLayerIterator> own;
    if (!print)
        own.emplace(job, !IsBottomSideView(), p.repairDisplay ? 0 : 3, true, true, m_pLayerFilter.get());
    CVXPhysicalLayerIterator& it = print ? *print->m_pLayerIterator : *own;
    p.layers = &it;
    const int stepMode = mgr->IsDirect() ? 0 : m_nSingleStep;
    if (status && !quiet && stepMode == 0) {
        int total = 0;
        while (it.Next())
            while (it.NextDataLayer())
                ++total;
        m_layerTotal = total;
        it.Reset();
        status->InitShowProgress(status->GetText(), 0);
    }
    if (m_painter)
        m_painter->ClearToolCache();
    p.filter = quiet || (print && print->m_bSelectedOnly) ? 0x10 : 0;
    p.trueFilm = info.negativeMode == 0;

    const int bands = JobLayersBandCount(p, stepMode);
    const bool stopped = bands > 1 ? DrawLayersInBands(p, bands) : DrawLayersInOrder(p, stepMode);
    if (!*alive)
        return;
    if (!back.IsNull() && back.bits == BackBuffer().bits)
        KeepOutside(back, p.part);
    FinishJobLayers(p, stopped);
}

bool CVXView::ClipJobLayers(JobLayersPass& p, CVXRect deviceClip)
{
    CVXViewSurfMgr* mgr = p.mgr;
    // World clip: a clip of more than a quarter of the client is drawn as the whole client, so
    // that the result can serve as a complete back buffer. A printed page draws its run's world
    // rectangle.
    const CVXRect client = mgr->DeviceRect();
    CVXRect clip = deviceClip;
    clip.Normalize();
    CVXRect world;
    if (p.print) {
        world = p.print->m_rectTile;
        world.Normalize();
    } else {
        if (clip == client) {
            p.fullClient = true;
        } else if (double(clip.Width()) * double(clip.Height()) > 0.25 * double(client.Width()) * double(client.Height())) {
            clip = client;
            p.fullClient = true;
        } else {
            p.partial = !mgr->IsDirect() && mgr == m_pSurfMgr.get();
            p.part = clip;
            clip.InflateRect(1, 1);
        }
        mgr->DeviceRectToWorld(&world, &clip);
    }
    const CVXRect visible(mgr->m_visLeft, mgr->m_visBottom, mgr->m_visRight, mgr->m_visTop);

    // Extents: the job's bed, through the transform.
    const CVXRect extents = VXRectThrough(p.job->GetBedExtents(), p.xf);
    if (world.right <= world.left || world.bottom <= world.top) {
        CVXRect cut;
        if (!cut.IntersectRect(extents, visible))
            return false;
        world = cut;
    }
    if (!mgr->IsDirect() && !world.Intersects(visible))
        return false;

    VXLayerPass& pass = p.layer;
    pass.extents = extents;
    pass.worldClip = world;
    pass.deviceClip = clip;
    pass.clipMeetsExtents = pass.extentsClip.IntersectRect(world, extents);
    pass.clipInsideExtents = pass.clipMeetsExtents && pass.extentsClip == world;
    return true;
}

int CVXView::JobLayersBandCount(const JobLayersPass& p, int stepMode) const
{
    // A plain draw of the whole client, whose order only matters pixel by pixel, is drawn in
    // horizontal bands on threads of their own; paced, single-step, quiet and labelled drawing
    // shows its order while it runs and stays on this thread.
    const CVXViewInfo& info = VXViewInfo();
    const CVXViewSurfMgr* mgr = p.mgr;
    const CDib* backDib = mgr->BackSurface() ? mgr->BackSurface()->BackBuffer() : nullptr;
    const bool labels = p.job->GetShowPartNumbers() || p.job->GetShowRefDes() || p.job->GetShowPinNumbers();
    if (mgr->IsDirect() || mgr != m_pSurfMgr.get() || !(p.fullClient || p.partial) || stepMode != 0 || m_bQuietDraw ||
        info.elementDelay != 0 || info.layerDelay != 0 || info.clustering != 0 || labels || !backDib ||
        !backDib->Bits() || m_bandControl)
        return 1;
    // A partial redraw is banded across the rows of its rectangle.
    const int height = backDib->GetDimensions().height();
    const auto [top, bottom] = p.partial ? BandedRows(p, height) : std::pair{0, height};
    return VXBandCount(bottom - top, g_bandCount);
}

std::pair<int, int> CVXView::BandedRows(const JobLayersPass& p, int height) const
{
    // Rows of the back buffer, the last one excluded.
    const int originY = p.mgr->BackSurface()->m_originY;
    const int top = std::clamp(p.part.top - originY, 0, height);
    return {top, std::clamp(p.part.bottom - originY, top, height)};
}

void CVXView::KeepOutside(const IndexedPixels& back, const CVXRect& part)
{
    const CVXViewSurface* surface = m_pSurfMgr->BackSurface();
    const int left = std::clamp(part.left - surface->m_originX, 0, back.width);
    const int right = std::clamp(part.right - surface->m_originX, left, back.width);
    const int top = std::clamp(part.top - surface->m_originY, 0, back.height);
    const int bottom = std::clamp(part.bottom - surface->m_originY, top, back.height);
    for (int y = 0; y < back.height; ++y) {
        const uint8_t* kept = m_kept.data() + size_t(y) * size_t(back.stride);
        uint8_t* row = back.Row(y);
        if (y < top || y >= bottom) {
            std::memcpy(row, kept, size_t(back.width));
        } else {
            std::memcpy(row, kept, size_t(left));
            std::memcpy(row + right, kept + right, size_t(back.width - right));
        }
    }
}

bool CVXView::DrawLayersInBands(JobLayersPass& p, int bands)
{
    CVXJob* job = p.job;
    CVXViewSurfMgr* mgr = p.mgr;
    const CVXOrthoTransformAndOffset* xf = p.xf;
    CVXStatusLine* status = p.status;
    const std::shared_ptr<bool> alive = m_alive;
    // The layers to draw, by physical layer; brought up to date here: the bands only read them.
    std::vector<BandGroup> groups;
    CVXPhysicalLayerIterator& it = *p.layers;
    while (it.Next()) {
        const bool unassigned = it.IsInUnassignedPass();
        const int phys = it.GetCurrentPhysicalLayer();
        BandGroup g;
        g.negative = p.NegativeHere();
        while (it.NextDataLayer())
            if (CVXDataLayer* layer = it.GetDataLayerIterator()->GetCurrentLayer()) {
                const bool draw = p.LayerShown(layer, unassigned, phys);
                if (draw) {
                    layer->UpdateExtents(2);
                    VXLoadPendingCustomTools(layer);
                }
                g.layers.emplace_back(layer, draw);
            }
        groups.push_back(std::move(g));
    }
    // The layers' drawing asks for the board's extents, which bring every shown layer's
    // extents up to date first: done here, so that the bands find nothing left to update.
    job->GetVisibleExtents(nullptr, 1);
    // Bands of about equal numbers of objects.
    const CDib* backDib = mgr->BackSurface()->BackBuffer();
    const int height = backDib->GetDimensions().height();
    // Plain variables, not a structured binding: the band lambdas capture them.
    const std::pair<int, int> rowRange = p.partial ? BandedRows(p, height) : std::pair{0, height};
    const int top = rowRange.first, bottom = rowRange.second;
    const int originY = mgr->BackSurface()->m_originY;
    VXBandWeights weights(bottom - top);
    const auto rowOf = [&](double y) {
        return double(mgr->WorldToDeviceY(SaturateToInt(int64_t(std::llround(y))))) - originY - top;
    };
    const auto placed = [&](CVXStepAndRepeatInfo& placement) { placement = VXPlacementThrough(placement, xf); };
    for (const BandGroup& g : groups)
        for (const auto& [layer, draw] : g.layers)
            if (draw)
                weights.AddLayer(layer, rowOf, VXIsIdentity(xf) ? std::function<void(CVXStepAndRepeatInfo&)>() : placed,
                                 &p.layer.worldClip);
    const std::vector<int> rows = weights.Rows(bands);
    std::vector<std::atomic<int>> done(static_cast<size_t>(bands));
    const int64_t margin = 8LL * std::max(1, mgr->GetWorldUnitsPerPixel());
    const CVXViewSurfMgr& screen = *mgr;
    const bool negativeGroups = std::any_of(groups.begin(), groups.end(), [](const BandGroup& g) { return g.negative; });
    const VXLayerPass& pass = p.layer;
    const unsigned filter = p.filter;
    const auto drawBand = [&](int b, const std::function<bool()>& bandStopped) {
        const int y0 = top + rows[size_t(b)], y1 = top + rows[size_t(b) + 1];
        CVXBandSurfMgr band(screen, y0, y1 - y0, negativeGroups);
        BandContext context;
        context.stopped = &bandStopped;
        context.job = job;
        context.top = originY + y0;
        context.bottom = originY + y1 - 1;
        const int64_t wa = band.DeviceToWorldY(context.bottom), wb = band.DeviceToWorldY(context.top);
        context.world = CVXRect(SaturateToInt(int64_t(band.m_visLeft) - margin), SaturateToInt(std::min(wa, wb) - margin),
                                SaturateToInt(int64_t(band.m_visRight) + margin),
                                SaturateToInt(std::max(wa, wb) + margin));
        t_band = &context;
        struct Leave {
            ~Leave() { t_band = nullptr; }
        } leave;
        bool halted = false;
        for (const BandGroup& g : groups) {
            if (g.negative)
                band.BeginNegativeLayer();
            VXLayerPass layerPass = pass;
            layerPass.negative = g.negative;
            for (const auto& [layer, draw] : g.layers) {
                band.BeginBackBufferUpdate(&pass.worldClip);
                if (draw)
                    halted = DrawDataLayer(&band, layer, filter, xf, layerPass, nullptr);
                else
                    band.EndBackBufferUpdate();
                ++done[size_t(b)];
                if (halted || bandStopped()) {
                    halted = true;
                    break;
                }
            }
            if (g.negative)
                band.EndNegativeLayer(0, false, &pass.extents, &pass.deviceClip);
            if (halted)
                return true;
        }
        return false;
    };
    // The GUI thread only waits: its halt checks let events through, which may close the view
    // (its end stops the bands and waits for them) or ask for a newer draw.
    const auto poll = [&] {
        if (status) {
            int64_t sum = 0;
            for (const std::atomic<int>& d : done)
                sum += d;
            status->ShowProgress(sum, int64_t(m_layerTotal) * bands);
        }
        const bool halt = status && status->CheckHalt() != 0;
        if (!*alive)
            return true;
        return halt || m_redrawPending;
    };
    VXBandControl control;
    m_bandControl = &control;
    bool finished = false;
    try {
        finished = VXDrawBands(bands, drawBand, poll, false, &control);
    } catch (...) {
        if (*alive)
            m_bandControl = nullptr;
        throw;
    }
    if (!*alive)
        return true;
    m_bandControl = nullptr;
    mgr->BackSurface()->m_dirtyBox = pass.deviceClip;
    return !finished;
}

bool CVXView::DrawLayersInOrder(JobLayersPass& p, int stepMode)
{
    CVXJob* job = p.job;
    CVXViewSurfMgr* mgr = p.mgr;
    CVXStatusLine* status = p.status;
    const CVXViewInfo& info = VXViewInfo();
    const std::shared_ptr<bool> alive = m_alive;
    CVXPhysicalLayerIterator& it = *p.layers;
    VXLayerPass& pass = p.layer;
    // A single step waits before the next layer (data layer) or physical layer.
    bool stepDue = false;
    QString stepText;
    int n = 0;
    bool stopped = false;
    // A page of a layer-per-page print shows the physical layer its run stands on, once.
    const bool pageLayer = p.print && p.print->m_bLayerPerPage;
    bool pageLayerDone = false;
    const auto nextPhysicalLayer = [&] {
        if (!pageLayer)
            return it.Next();
        if (pageLayerDone || it.IsDone())
            return false;
        pageLayerDone = true;
        return true;
    };
    while (!stopped && nextPhysicalLayer()) {
        const bool unassigned = it.IsInUnassignedPass();
        const int phys = it.GetCurrentPhysicalLayer();
        const bool negative = p.NegativeHere();
        if (negative && !mgr->IsDirect())
            mgr->BeginNegativeLayer();
        pass.negative = negative;
        while (!stopped && it.NextDataLayer()) {
            CVXDataLayer* layer = it.GetDataLayerIterator()->GetCurrentLayer();
            if (!layer)
                continue;
            if (stepMode != 0 && stepDue) {
                stepDue = false;
                stopped = !RunSingleStepPopup(stepText, stepMode);
                if (!*alive)
                    return true;
                if (stopped)
                    break;
            }
            if (!mgr->IsDirect()) {
                if (status && !m_bQuietDraw && m_nSingleStep == 0)
                    status->ShowProgress(n, m_layerTotal);
                if (info.layerDelay > 0)
                    QThread::msleep(unsigned(info.layerDelay));
                if (info.elementDelay == 0)
                    mgr->BeginBackBufferUpdate(&pass.worldClip);
            }
            ++n;
            if (p.LayerShown(layer, unassigned, phys)) {
                stopped = DrawDataLayer(mgr, layer, p.filter, p.xf, pass, status);
                if (!*alive)
                    return true;
            } else if (!mgr->IsDirect() && info.elementDelay == 0) {
                mgr->EndBackBufferUpdate();
            }
            if (stepMode == 2) {
                stepDue = true;
                stepText = QStringLiteral("%1: %2").arg(QStringLiteral("Data Layer"), layer->GetStrText());
            }
        }
        if (negative && !mgr->IsDirect())
            mgr->EndNegativeLayer(0, false, &pass.extents, &pass.deviceClip);
        if (stepMode == 1) {
            stepDue = true;
            const CVXPhysicalLayer* physical = phys >= 0 ? job->GetNthPhysicalLayer(phys) : nullptr;
            stepText = unassigned || !physical
                           ? QStringLiteral("Unassigned Layers")
                           : QStringLiteral("%1: %2").arg(QStringLiteral("Physical Layer"), physical->GetStrText());
        }
    }
    return stopped;
}

void CVXView::FinishJobLayers(JobLayersPass& p, bool stopped)
{
    CVXViewSurfMgr* mgr = p.mgr;
    if (!mgr->IsDirect()) {
        mgr->FlushBackBuffer(p.fullClient && !stopped);
        // A complete picture of the fitted board is kept for Zoom Extents.
        if (p.fullClient && !stopped && mgr == m_pSurfMgr.get() && m_mapping.FitToBoard() && m_pBoardCache &&
            !m_bQuietDraw && !m_pLayerFilter && m_nPendingLabels == 0) {
            // The picture shows every layer as it is now: their modified flags are consumed, so
            // that the change counts the cache keeps step again only with the next edit.
            for (int i = 0; i < kVXDataLayerSlots; ++i)
                if (CVXDataLayer* l = p.job->GetNthDataLayer(i); l && l->IsModified())
                    l->ClearModified();
            m_pBoardCache->Store();
        }
    }
    if (mgr->IsDirect()) {
        // Paper gets the overlays over the layers: the measure line and the DFM markers. The grid
        // and the highlight markers are exclusive-or marks of the screen only.
        if (g_nInteractionMode == 2)
            DrawMeasureOverlay(mgr, nullptr, p.xf);
        DrawGrid(mgr, nullptr, p.xf);
        DrawHighlightSet(mgr, nullptr, p.xf);
    }
    if (p.print)
        return;
    if (stopped) {
        // What was drawn before the stop is what a repaint shows.
        m_halted = true;
        mgr->m_backImage = true;
    } else if (mgr == m_pSurfMgr.get()) {
        m_bCacheNextDraw = false;
    }
    m_bQuietDraw = false;
}

// What the steps of drawing one data layer share: the pass, the painter, the layer's colours,
// the highlighted nets, which objects are walked and the pacing between them.
struct CVXView::DataLayerDraw {
    DataLayerDraw(CVXViewSurfMgr* mgr, CVXDataLayer* layer, unsigned filter, const CVXOrthoTransformAndOffset* xf,
                  const VXLayerPass& pass, CVXStatusLine* status, const BandContext* band, CVXJob* job,
                  CVXLayerPainter& painter, std::shared_ptr<bool> alive);
    // The colour of the layer drawn as one: its line colour when it holds lines only.
    int WholeLayerCode() const
    {
        return layer->HasLines(filter, 3, false) && !layer->HasPoints(filter, 3, false) ? lineCode : pointCode;
    }

    CVXViewSurfMgr* const mgr;
    CVXDataLayer* const layer;
    const unsigned filter;
    const CVXOrthoTransformAndOffset* const xf;
    const VXLayerPass& pass;
    CVXStatusLine* const status;
    // The band this thread draws; null on the GUI thread.
    const BandContext* const band;
    CVXJob* const job;
    CVXLayerPainter& painter;
    // The halt checks let events through; the view may be gone when they return.
    const std::shared_ptr<bool> alive;
    const CVXViewInfo& info;
    bool screen = false;
    bool holes = false;
    bool pads = false;
    bool quickPanels = false;
    bool panelize = false;
    // Paper: everything in black when the run asks for it; marked objects in index 7, or in their
    // own colour when only they are printed.
    bool black = false;
    bool selectedOnly = false;
    int markedCode = 0;
    int lineCode = 0;
    int pointCode = 0;
    // A negative layer of a negative physical layer: it darkens its area and its objects clear it.
    bool negativeHere = false;
    // Highlighted nets in their colours, bottom copper dimmed by keep.
    CVXViewRepair::Net netA, netB;
    bool netColours = false;
    bool dim = false;
    double keep = 1.0;
    // Objects walked only where they reach box, or all of them.
    bool boxFilter = false;
    CVXRect box;
    // The pacing: the delays, the clusters drawn between back buffer updates and the halt checks.
    bool paced = false;
    int cluster = 0;
    int sinceHalt = 0;
};

CVXView::DataLayerDraw::DataLayerDraw(CVXViewSurfMgr* mgr, CVXDataLayer* layer, unsigned filter,
                                      const CVXOrthoTransformAndOffset* xf, const VXLayerPass& pass,
                                      CVXStatusLine* status, const BandContext* band, CVXJob* job,
                                      CVXLayerPainter& painter, std::shared_ptr<bool> alive)
    : mgr(mgr), layer(layer), filter(filter), xf(xf), pass(pass), status(status), band(band), job(job),
      painter(painter), alive(std::move(alive)), info(VXViewInfo())
{
    screen = !mgr->IsDirect();
    holes = layer->IsHoleOrRoutLayer();
    pads = !holes && VXIsAperSlot(layer->GetToolListNum());
    quickPanels = info.panelDrawing == 0;
    panelize = info.panelize;
    black = pass.print && pass.print->m_bAllBlack;
    selectedOnly = pass.print && pass.print->m_bSelectedOnly;
    markedCode = screen ? 0x100 + kMarkedIndex : 0x107;
    const auto layerCode = [&](int code) { return black ? 0x100 : screen ? VisibleCode(code) : code; };
    lineCode = layerCode(layer->GetLineColor());
    pointCode = layerCode(layer->GetPointColor());
    negativeHere = pass.negative && layer->IsNegative() && !(panelize && quickPanels);
}

bool CVXView::DrawDataLayer(CVXViewSurfMgr* mgr, CVXDataLayer* layer, unsigned filter,
                            const CVXOrthoTransformAndOffset* xf, const VXLayerPass& pass, CVXStatusLine* status)
{
    // The view's painter keeps its tool cache between layers; another manager gets one of its own.
    CVXLayerPainter own(mgr);
    const BandContext* band = t_band;
    if (band)
        own.LimitToDeviceRows(band->top, band->bottom);
    CVXJob* const job = band ? band->job : GetJob();
    CVXLayerPainter& painter = m_painter && mgr == m_pSurfMgr.get() ? *m_painter : own;
    const std::shared_ptr<bool> alive = m_alive;
    painter.m_require = filter;
    // Tools belong to the layer's tool list: the cache starts afresh with each layer.
    painter.ClearToolCache();
    DataLayerDraw d(mgr, layer, filter, xf, pass, status, band, job, painter, alive);

    // A layer that clears parts of itself, drawn as true film, is composed in an image of its
    // own so that its clearances take away only from itself.
    if (!d.negativeHere && (layer->HasClearObjects() || (layer->IsNegative() && mgr->DrawInfo().trueFilm)))
        return DrawLayerComposedApart(d);

    ChooseNetColours(d);
    if (d.negativeHere)
        DarkenNegativeArea(d);
    if (!ChooseObjectWalk(d))
        return EndDataLayer(d, false);
    const bool stopped = DrawPlacements(d);
    if (!*alive)
        return true;
    return EndDataLayer(d, stopped);
}

bool CVXView::EndDataLayer(DataLayerDraw& d, bool stopped)
{
    if (d.screen && d.info.elementDelay == 0)
        d.mgr->EndBackBufferUpdate();
    if (!stopped && d.screen && d.status)
        stopped = HaltRequested(d.status);
    if (!*d.alive)
        return true;
    if (stopped)
        d.mgr->m_backImage = true; // the partial picture is what a repaint shows
    return stopped;
}

bool CVXView::DrawLayerComposedApart(DataLayerDraw& d)
{
    CVXLayerPainter& painter = d.painter;
    if (d.band)
        painter.m_haltRequested = *d.band->stopped;
    else if (d.screen)
        painter.m_haltRequested = [this, status = d.status] { return HaltRequested(status); };
    const int code = d.WholeLayerCode();
    // The board as drawn: through the view's transform, as the layer's placements go.
    CVXRect board = d.pass.extents;
    if (d.job && d.job->GetVisibleExtents(&board, 1))
        board = VXRectThrough(board, d.xf);
    else
        board = d.pass.extents;
    const bool halted = painter.DrawLayer(d.layer, CodeIndex(code), nullptr, &board, d.xf);
    if (!*d.alive)
        return true;
    painter.m_haltRequested = nullptr;
    return EndDataLayer(d, halted || (!d.band && m_halted));
}

void CVXView::ChooseNetColours(DataLayerDraw& d)
{
    CVXViewRepair* repair = GetViewRepair();
    const bool nets = !(d.panelize && d.quickPanels) && repair && repair->GetHighlightNets(&d.netB, &d.netA) > 0;
    const bool hidden = d.layer->GetViewState() == kVXViewHidden;
    d.netColours = nets && !(hidden && repair->GetDisplayParam3() != 0);
    d.dim = d.netColours && repair->GetDisplayParam4() != 0 && !d.holes && d.layer->IsBottom();
    d.keep = repair ? VXDimKeep(repair->GetDimFraction()) : 1.0;
}

void CVXView::DarkenNegativeArea(DataLayerDraw& d)
{
    const VXLayerPass& pass = d.pass;
    d.mgr->SetDrawColor(d.WholeLayerCode());
    if (pass.clipMeetsExtents) {
        if (pass.clipInsideExtents)
            d.mgr->FillDeviceRect(pass.deviceClip);
        else
            d.mgr->FillWorldRect({pass.extentsClip.left, pass.extentsClip.top},
                                 {pass.extentsClip.right, pass.extentsClip.bottom});
    }
}

bool CVXView::ChooseObjectWalk(DataLayerDraw& d)
{
    CVXViewSurfMgr* mgr = d.mgr;
    const CVXRect visible(mgr->m_visLeft, mgr->m_visBottom, mgr->m_visRight, mgr->m_visTop);
    CVXRect board(0, 0, 0, 0);
    const bool boardInView = d.job && d.job->GetVisibleExtents(&board, 1) && board.left >= visible.left &&
                             board.right <= visible.right && board.top >= visible.top && board.bottom <= visible.bottom;
    d.cluster = d.info.clustering;
    d.paced = d.screen && (d.info.elementDelay > 0 || d.info.layerDelay > 0 || d.info.clustering > 0);

    // The objects walked: those in the clip unless the whole board is in view and in the clip
    // (a partial redraw of a fitted board walks only what reaches its rectangle), and in a band
    // those that can reach its rows.
    const CVXRect& clip = d.pass.worldClip;
    const bool boardInClip = board.left >= clip.left && board.right <= clip.right && board.top >= clip.top &&
                             board.bottom <= clip.bottom;
    d.boxFilter = !boardInView || !boardInClip;
    d.box = d.pass.worldClip;
    if (d.band) {
        CVXRect cut;
        if (!d.boxFilter)
            d.box = d.band->world;
        else if (cut.IntersectRect(d.box, d.band->world))
            d.box = cut;
        else
            return false;
        d.boxFilter = true;
    }
    return true;
}

bool CVXView::PaceDataLayer(DataLayerDraw& d)
{
    const CVXViewInfo& info = d.info;
    if (!d.paced) {
        // A printed page is drawn whole; the screen's redraw requests do not stop it.
        if (d.screen && ++d.sinceHalt >= kHaltInterval) {
            d.sinceHalt = 0;
            return d.band ? (*d.band->stopped)() : HaltRequested(d.status);
        }
        return false;
    }
    if (info.elementDelay > 0) {
        QThread::msleep(unsigned(info.elementDelay));
    } else if (info.clustering > 0) {
        if (--d.cluster > 0)
            return false;
        d.cluster = info.clustering;
        d.mgr->EndBackBufferUpdate();
        d.mgr->BeginBackBufferUpdate(&d.pass.worldClip);
    } else {
        return false;
    }
    return HaltRequested(d.status);
}

// The colour of one object: marked objects in the marked colour, highlighted nets in theirs,
// bottom copper of any net dimmed.
int CVXView::ObjectCode(const DataLayerDraw& d, const CVXDrawRef& ref, int base, bool placementMarked) const
{
    if (!d.black && (placementMarked || (ref.GetEditCode() & 0x10)))
        return d.screen ? (m_bQuietDraw ? kBackgroundCode : d.markedCode) : d.selectedOnly ? base : d.markedCode;
    if (!d.netColours)
        return base;
    const int net = ref.GetNetCode();
    if (net == 0)
        return base;
    int code = base;
    if (net == d.netB.netCode)
        code = 0x100 + (d.netB.colorIndex & 0xFF);
    else if (net == d.netA.netCode)
        code = 0x100 + (d.netA.colorIndex & 0xFF);
    if (d.dim) {
        RGBQUAD q;
        ColourTable().GetRGBQuad(&q, CodeIndex(code));
        const double keep = d.keep;
        const COLORREF c = MakeColorRef(int(q.rgbRed * keep), int(q.rgbGreen * keep), int(q.rgbBlue * keep));
        code = 0x100 + ColourTable().NearestTableColor(c);
    }
    return code;
}

bool CVXView::DrawPlacements(DataLayerDraw& d)
{
    CVXDataLayer* layer = d.layer;
    const bool labels =
        d.job && (d.job->GetShowPartNumbers() || d.job->GetShowRefDes() || d.job->GetShowPinNumbers());
    CVXRect layerExtents;
    bool haveExtents = false;
    const bool identity = VXIsIdentity(d.xf);
    bool first = true;
    bool stopped = false;
    for (int i = 0; i < layer->GetStepAndRepeatCount() && !stopped; ++i) {
        const CVXStepAndRepeatInfo* original = layer->GetNthStepAndRepeat(i);
        if (!original || (original->GetEditCode() & 3))
            continue;
        const CVXStepAndRepeatInfo placement = identity ? *original : VXPlacementThrough(*original, d.xf);
        const bool isFirst = first;
        first = false;
        const bool marked = d.panelize && (placement.GetEditCode() & 0x10);
        // Quick panels show later placements, and every placement while panelizing, as pictures.
        const bool picture = d.quickPanels && (d.panelize || !isFirst);
        if (picture) {
            if (!haveExtents) {
                layerExtents = layer->GetExtents();
                haveExtents = true;
            }
            DrawPlacementPicture(d, placement, isFirst, marked, layerExtents);
            continue;
        }
        stopped = DrawPlacementObjects(d, placement, marked, labels);
    }
    return stopped;
}

void CVXView::DrawPlacementPicture(DataLayerDraw& d, const CVXStepAndRepeatInfo& placement, bool isFirst, bool marked,
                                   const CVXRect& layerExtents)
{
    const int base = d.WholeLayerCode();
    // The oriented picture of a marked placement printed alone keeps the layer's colour.
    const bool keepColour = !d.screen && d.selectedOnly && !(d.panelize && isFirst);
    d.mgr->SetDrawColor(marked && !d.black && !keepColour ? d.markedCode : base);
    if (d.panelize && isFirst)
        DrawPanelOutline(d.mgr, placement, layerExtents);
    else
        DrawOrientedPanelOutline(d.mgr, placement, layerExtents);
}

bool CVXView::DrawPlacementObjects(DataLayerDraw& d, const CVXStepAndRepeatInfo& placement, bool marked, bool labels)
{
    CVXViewSurfMgr* mgr = d.mgr;
    CVXLayerPainter& painter = d.painter;
    CVXStatusLine* status = d.status;
    const int lineBase = d.negativeHere ? kBackgroundCode : d.lineCode;
    const int pointBase = d.negativeHere ? kBackgroundCode : d.pointCode;
    bool stopped = false;
    CVXLineRef lines(d.layer, d.filter, &placement, 3, 0);
    if (d.boxFilter)
        lines.SetBoundBoxFilter(d.box);
    while (!stopped && lines.Next()) {
        if (status && lines.ChunkChanged())
            status->ShowActivity();
        mgr->SetDrawColor(ObjectCode(d, lines, lineBase, marked));
        painter.UpdateToolCache(lines);
        painter.DrawLineObject(lines, d.pads, d.holes);
        stopped = PaceDataLayer(d);
    }
    CVXPointRef points(d.layer, d.filter, &placement, 3, 0);
    if (d.boxFilter)
        points.SetBoundBoxFilter(d.box);
    while (!stopped && points.Next()) {
        if (status && points.ChunkChanged())
            status->ShowActivity();
        const int code = ObjectCode(d, points, pointBase, marked);
        mgr->SetDrawColor(code);
        mgr->m_customApertureColor = code == pointBase ? 0x100 + CodeIndex(d.pointCode) : code;
        painter.UpdateToolCache(points);
        painter.FlashPadObject(points, d.holes);
        if (labels && points.GetIsPart())
            DrawPartLabels(mgr, points);
        stopped = PaceDataLayer(d);
    }
    return stopped;
}

void CVXView::DrawPanelOutline(CVXViewSurfMgr* mgr, const CVXStepAndRepeatInfo& placement, CVXRect e)
{
    placement.GetTransformMatrix().TransformRect(e);
    e.Normalize();
    e.OffsetSaturated(placement.GetXOffset(), placement.GetYOffset());
    mgr->CurrentSurface()->PrepareSolidDraw();
    mgr->DrawSegment({e.left, e.top}, {e.left, e.bottom}, 0, 0);
    mgr->DrawSegment({e.left, e.bottom}, {e.right, e.bottom}, 0, 0);
    mgr->DrawSegment({e.right, e.bottom}, {e.right, e.top}, 0, 0);
    mgr->DrawSegment({e.right, e.top}, {e.left, e.top}, 0, 0);
    mgr->DrawSegment({e.left, e.top}, {e.right, e.bottom}, 0, 1);
    mgr->DrawSegment({e.right, e.top}, {e.left, e.bottom}, 0, 1);
}

void CVXView::DrawOrientedPanelOutline(CVXViewSurfMgr* mgr, const CVXStepAndRepeatInfo& placement, CVXRect e)
{
    // World y grows upwards: "top" is the smaller y. The glyph is an upright F for an unturned
    // placement.
    const int64_t w = std::abs(int64_t(e.right) - e.left), h = std::abs(int64_t(e.bottom) - e.top);
    const auto pt = [&](int64_t x, int64_t y) {
        int32_t px = SaturateToInt(x), py = SaturateToInt(y);
        placement.TransformAndOffset(px, py);
        return CVXPoint{px, py};
    };
    const int64_t midX = int64_t(e.left) + w / 2;
    const CVXPoint p0 = pt(midX, int64_t(e.top) + h / 4);
    const CVXPoint p1 = pt(midX, int64_t(e.top) + h / 2);
    const CVXPoint p2 = pt(midX, int64_t(e.bottom) - h / 4);
    const CVXPoint p3 = pt(int64_t(e.right) - w / 4, int64_t(e.bottom) - h / 4);
    const CVXPoint p4 = pt(midX + w / 6, int64_t(e.top) + h / 2);
    placement.GetTransformMatrix().TransformRect(e);
    e.Normalize();
    e.OffsetSaturated(placement.GetXOffset(), placement.GetYOffset());
    mgr->DrawSegment(p4, p1, 0, 1);
    mgr->DrawSegment(p0, p2, 0, 1);
    mgr->DrawSegment(p2, p3, 0, 1);
    mgr->CurrentSurface()->PrepareSolidDraw();
    mgr->DrawSegment({e.left, e.top}, {e.left, e.bottom}, 0, 0);
    mgr->DrawSegment({e.left, e.bottom}, {e.right, e.bottom}, 0, 0);
    mgr->DrawSegment({e.right, e.bottom}, {e.right, e.top}, 0, 0);
    mgr->DrawSegment({e.right, e.top}, {e.left, e.top}, 0, 0);
}

void CVXView::DrawLabels(CVXJob* job, CVXViewSurfMgr* mgr, int kind, const CVXOrthoTransformAndOffset* xf)
{
    if (!job || !mgr || (kind != 1 && kind != 2))
        return;
    const std::shared_ptr<bool> alive = m_alive;
    mgr->BeginDraw(QPoint(0, 0));
    CVXViewRepair* repair = GetViewRepair();
    const bool repairDisplay = repair && repair->GetHighlightPointCount() > 0 && repair->GetDisplayParam1() != 0;
    CVXViewRepair::Net netA, netB;
    const bool nets = repair && repair->GetHighlightNets(&netB, &netA) > 0;
    CVXPhysicalLayerIterator it(job, !IsBottomSideView(), repairDisplay ? 0 : 3, true, true, nullptr);
    const CVXRect area(mgr->m_visLeft, mgr->m_visBottom, mgr->m_visRight, mgr->m_visTop);
    const CVXViewInfo& info = VXViewInfo();
    const bool identity = VXIsIdentity(xf);
    bool firstLayer = true;
    QString lastName;
    while (it.Next()) {
        const bool unassigned = it.IsInUnassignedPass();
        const int phys = it.GetCurrentPhysicalLayer();
        const CVXPhysicalLayer* physical = phys >= 0 ? job->GetNthPhysicalLayer(phys) : nullptr;
        // Net numbers mean nothing on parts and probe points.
        if (kind == 1 && phys > 0 && physical && (physical->GetType() == 6 || physical->GetType() == 12))
            continue;
        while (it.NextDataLayer()) {
            CVXDataLayer* layer = it.GetDataLayerIterator()->GetCurrentLayer();
            if (!layer)
                continue;
            if (!firstLayer) {
                const uint32_t choice =
                    RunPopup(IDR_LABEL_POPUP, QStringLiteral("%1: %2").arg(QStringLiteral("Data Layer"), lastName));
                if (!*alive)
                    return;
                if (choice != 0 && choice != ID_CONTINUE_LABEL) {
                    mgr->m_backImage = true;
                    return;
                }
            }
            firstLayer = false;
            lastName = layer->GetStrText();
            const bool hidden = layer->GetViewState() == kVXViewHidden;
            if (hidden && repairDisplay && !unassigned && phys > 0 && physical && physical->GetType() == 2 &&
                physical->GetSide() == 2 && physical->GetSignalType() == 1 && repair->GetDisplayParam2() == 0)
                continue;
            const bool pairOnly = hidden && nets && repairDisplay;
            bool firstPlacement = true;
            for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
                const CVXStepAndRepeatInfo* original = layer->GetNthStepAndRepeat(i);
                if (!original || (original->GetEditCode() & 3))
                    continue;
                if (!firstPlacement && info.panelDrawing == 0)
                    break;
                firstPlacement = false;
                const CVXStepAndRepeatInfo placement = identity ? *original : VXPlacementThrough(*original, xf);
                CVXLineRef lines(layer, 0, &placement, 3, 0);
                lines.SetBoundBoxFilter(area);
                if (pairOnly)
                    lines.SetNetCodePairFilter(netB.netCode, netA.netCode);
                while (lines.Next()) {
                    mgr->SetDrawColor((lines.GetEditCode() & 0x10) ? 0x100 + kMarkedIndex : layer->GetLineColor());
                    const QString text = kind == 2 ? (lines.GetTool() ? lines.GetTool()->GetTextIdentifier() : QString())
                                                   : QString::number(lines.GetNetCode());
                    if (text.isEmpty())
                        continue;
                    if (lines.IsArc()) {
                        int32_t cx = lines.GetXCenter(), cy = lines.GetYCenter();
                        const int sx = WrapSub(lines.GetXStart(), cx), sy = WrapSub(lines.GetYStart(), cy);
                        const int ex = WrapSub(lines.GetXEnd(), cx), ey = WrapSub(lines.GetYEnd(), cy);
                        mgr->DrawTextAlongArc(cx, cy, sx, sy, ex, ey, lines.GetToolWidth(), lines.GetIsClockwise(), text);
                        continue;
                    }
                    CVXRect box;
                    lines.GetBoundBox(&box);
                    if (lines.GetXStart() == lines.GetXEnd())
                        box = CVXRect(SaturateToInt(int64_t(box.left) - box.Width()), box.top,
                                      SaturateToInt(int64_t(box.right) + box.Width()), box.bottom);
                    else if (lines.GetYStart() == lines.GetYEnd())
                        box = CVXRect(box.left, SaturateToInt(int64_t(box.top) - box.Height() / 2), box.right,
                                      SaturateToInt(int64_t(box.bottom) + box.Height() / 2));
                    mgr->DrawTextInWorldRect(&box, text);
                }
                CVXPointRef points(layer, 0, &placement, 3, 0);
                points.SetBoundBoxFilter(area);
                if (pairOnly)
                    points.SetNetCodePairFilter(netB.netCode, netA.netCode);
                while (points.Next()) {
                    mgr->SetDrawColor((points.GetEditCode() & 0x10) ? 0x10F : layer->GetPointColor());
                    QString text;
                    if (kind == 2)
                        text = points.GetTool() ? points.GetTool()->GetTextIdentifier() : QString();
                    else
                        text = QString::number(points.GetNetCode()) + (points.IsTestPoint() ? QStringLiteral("T") : QString());
                    if (text.isEmpty())
                        continue;
                    CVXRect box;
                    points.GetBoundBox(&box);
                    mgr->DrawTextInWorldRect(&box, text);
                }
            }
            mgr->FlushBackBuffer(true);
        }
    }
}
