// Banded drawing of one picture on several threads.

#include "render/vxbands.h"

#include "render/dib.h"
#include "render/vxviewsurface.h"

#include "vxgdi/indexedgdi.h"

#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

namespace {
// A dummy world for the base constructor; the band manager overwrites the resulting mapping with
// the screen's.
const CVXRect kUnitWorld(0, 0, 1, 1);
}

// An explicit request is limited by the height alone, so it may exceed kVXMaxBands. Without one,
// the count follows the processors but keeps bands from getting too thin; a picture shorter than
// kVXMinBandRows gives 0 in the division and is raised to one band.
int VXBandCount(int height, int requested)
{
    if (height <= 0)
        return 1;
    if (requested > 0)
        return std::clamp(requested, 1, height);
    // hardware_concurrency may return 0 when the number is unknown.
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(std::min(threads, height / kVXMinBandRows), 1, kVXMaxBands);
}

// m_diff holds differences between neighbouring rows, not weights, so a span costs two updates
// however tall it is. The extra entry lets a span ending in the last row write its closing
// difference. Its size comes from m_height, which therefore has to be declared first in the class.
VXBandWeights::VXBandWeights(int height) : m_height(std::max(0, height)), m_diff(size_t(m_height) + 1, 0.0) {}

void VXBandWeights::Add(double a, double b, double count)
{
    // Written as a negated comparison so that a NaN count is turned away too.
    if (m_height == 0 || !(count > 0))
        return;
    if (b < a)
        std::swap(a, b);
    // Objects above or below the picture are drawn by no band: only the rows of the span that
    // lie in the picture take their share.
    const double top = std::floor(a), bottom = std::floor(b);
    if (bottom < 0 || top >= double(m_height))
        return;
    // The share is taken over the full span, before clipping. In a picture of 10 rows, Add(-2, 3,
    // 12) spans six rows at 2 each; rows 0 to 3 receive 8 in total, through +2 at entry 0 and -2
    // at entry 4.
    const double share = count / (bottom - top + 1);
    const int first = int(std::max(top, 0.0)), last = int(std::min(bottom, double(m_height - 1)));
    m_diff[size_t(first)] += share;
    m_diff[size_t(last) + 1] -= share;
}

// Estimates the work per row from chunk extents and object counts, without visiting single
// objects. Each chunk is counted once for each placement of the layer; rowOf turns a world y into
// a picture row.
void VXBandWeights::AddLayer(CVXDataLayer* layer, const std::function<double(double)>& rowOf,
                             const std::function<void(CVXStepAndRepeatInfo&)>& placed, const CVXRect* within)
{
    if (!layer)
        return;
    auto add = [&](CVXRect box, double count, const CVXStepAndRepeatInfo& p) {
        if (box.IsEmpty() || count <= 0)
            return;
        p.TransformAndOffset(box);
        box.Normalize();
        // Tested after the placement is applied, so within is in the same coordinates as the
        // placed box.
        if (within && !box.Intersects(*within))
            return;
        // Add swaps its ends when needed, so it does not matter whether rows grow up or down in
        // the world.
        Add(rowOf(double(box.bottom)), rowOf(double(box.top)), count);
    };
    for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
        const CVXStepAndRepeatInfo* original = layer->GetNthStepAndRepeat(i);
        if (!original || (original->GetEditCode() & 3))
            continue;
        // A local copy, because placed may alter the placement and the layer's own one must stay
        // as it is.
        CVXStepAndRepeatInfo p(nullptr);
        p.SetTransformMatrix(original->GetTransformMatrix());
        p.SetOffset(original->GetXOffset(), original->GetYOffset());
        if (placed)
            placed(p);
        const auto& lines = layer->Lines();
        for (int32_t c = 0; c < lines.GetChunkCount(); ++c)
            add(lines.Summary(c).extents, lines.GetChunk(c)->GetCount(), p);
        const auto& points = layer->Points();
        for (int32_t c = 0; c < points.GetChunkCount(); ++c)
            add(points.Summary(c).extents, points.GetChunk(c)->GetCount(), p);
    }
}

// Asks every custom description of the layer's aperture and drill tools for its elements and
// discards the answer; the call is made for its effect on the description.
void VXLoadPendingCustomTools(CVXDataLayer* layer)
{
    const CVXToolList* list = layer ? layer->GetToolList() : nullptr;
    if (!list)
        return;
    for (int i = 0; i < list->GetNTools(); ++i) {
        const auto* tool = dynamic_cast<const CVXApertureOrDrillTool*>(list->GetToolAt(i));
        if (!tool)
            continue;
        for (int d = 0; d < tool->GetCustomDescriptionCount(); ++d)
            if (const CVXCustomToolDescription* description = tool->GetConstCustomToolDescription(d))
                (void)description->GetElements();
    }
}

// Returns n + 1 boundaries from 0 to the height; band k covers rows[k] up to but not including
// rows[k + 1]. With 4 rows, 2 bands and a weight of 6 on row 0, the row costs are 7, 1, 1, 1 and
// the target is 5, so the cut falls at 1: the heavy row is a band of its own.
std::vector<int> VXBandWeights::Rows(int n) const
{
    const int h = m_height;
    // No more bands than rows, since the clamp on each cut needs at least one row per band. A
    // picture of height 0 gives the boundaries 0 and 0.
    n = std::clamp(n, 1, std::max(1, h));
    double running = 0, total = 0;
    std::vector<double> cumulative(size_t(h) + 1, 0.0);
    for (int y = 0; y < h; ++y) {
        running += m_diff[size_t(y)];
        // The 1 stands for the basic cost of a row and spreads the cuts evenly when nothing is
        // drawn. The maximum removes small negative remains left by adding and subtracting
        // fractions.
        total += std::max(running, 0.0) + 1.0;
        cumulative[size_t(y) + 1] = total;
    }
    std::vector<int> rows{0};
    for (int k = 1; k < n; ++k) {
        const double target = total * k / n;
        int y = int(std::lower_bound(cumulative.begin(), cumulative.end(), target) - cumulative.begin());
        // The lower limit gives the previous band at least one row, and the upper limit leaves one
        // row for each band still to come.
        y = std::clamp(y, rows.back() + 1, h - (n - k));
        rows.push_back(y);
    }
    rows.push_back(h);
    return rows;
}

// Waits until the pool threads have left their drawing loops. A pool thread must not call this: it
// is itself counted in m_running and would wait for its own end.
void VXBandControl::StopAndWait()
{
    m_stop = true;
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_running == 0; });
}

// Runs draw once for each band until all are done or something stops them; draw returns true to
// ask for a stop. The result is true only if nothing did. No pool thread outlives the call, so the
// callbacks may refer to the caller's locals.
bool VXDrawBands(int n, const std::function<bool(int, const std::function<bool()>&)>& draw,
                 const std::function<bool()>& halt, bool callerDraws, VXBandControl* control)
{
    if (n <= 0)
        return true;
    VXBandControl own;
    VXBandControl& c = control ? *control : own;
    // One slot per band: no two threads write the same one, so no lock is needed, and they are
    // read after the join.
    std::vector<std::exception_ptr> errors(static_cast<size_t>(n));
    const std::function<bool()> stopped = [&c] { return c.Stopped(); };
    std::atomic<int> nextBand{0};
    // The bands are handed out one at a time, so that threads that drew light bands take more.
    auto work = [&](const std::function<bool()>& bandStopped) {
        // The atomic increment gives each index to exactly one thread. After a stop no new band
        // begins, but one already being drawn ends when draw returns.
        for (int i = nextBand++; i < n && !c.Stopped(); i = nextBand++) {
            try {
                if (draw(i, bandStopped))
                    c.Stop();
            } catch (...) {
                errors[size_t(i)] = std::current_exception();
                c.Stop();
            }
        }
    };
    const int processors = int(std::max(1u, std::thread::hardware_concurrency()));
    const int threads = std::min(n, processors);
    // The calling thread counts as one of the threads. Six bands on four processors make three
    // pool threads plus the caller; on one processor the caller draws everything and the pool
    // stays empty.
    const int workers = callerDraws ? threads - 1 : threads;
    {
        std::lock_guard lock(c.m_mutex);
        // Set before the first thread starts, so that a waiter cannot see 0 while the pool is
        // still being created.
        c.m_running = workers;
    }
    std::vector<std::thread> pool;
    pool.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        pool.emplace_back([&] {
            work(stopped);
            std::lock_guard lock(c.m_mutex);
            --c.m_running;
            c.m_done.notify_all();
        });
    // halt is called on the calling thread alone. The pool threads are given stopped, which just
    // reads the flag, so halt need not be thread-safe.
    auto askHalt = [&] {
        if (!c.Stopped() && halt && halt())
            c.Stop();
        return c.Stopped();
    };
    if (callerDraws)
        work(askHalt);
    {
        // The halt check goes on being asked while the other bands finish.
        std::unique_lock lock(c.m_mutex);
        while (c.m_running > 0) {
            if (c.m_done.wait_for(lock, std::chrono::milliseconds(20), [&] { return c.m_running == 0; }))
                break;
            // Released while halt runs, because finishing threads need this mutex to lower
            // m_running.
            lock.unlock();
            askHalt();
            lock.lock();
        }
    }
    // Asked once more at the end, as a draw on one thread asks after its last layer: the bands may
    // all be done before the first look.
    askHalt();
    // Joined before anything is rethrown: destroying a joinable std::thread ends the program, and
    // the threads use locals of this function.
    for (std::thread& t : pool)
        t.join();
    // If several bands threw, the one with the lowest index is reported, whichever failed first in
    // time.
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);
    return !c.Stopped();
}

// Builds a manager that draws into rows firstRow to firstRow + rowCount - 1 of the screen's back
// buffer. Managers over separate row ranges write to separate memory, so their pixel writes need
// no lock.
CVXBandSurfMgr::CVXBandSurfMgr(const CVXViewSurfMgr& screen, int firstRow, int rowCount, bool negativeLayers)
    : CVXViewSurfMgr(nullptr, &kUnitWorld, 0, 0, 1, 1, false)
{
    // The mapping, copied field by field: the band maps every world point where the screen does.
    m_boardOriginX = screen.m_boardOriginX, m_boardOriginY = screen.m_boardOriginY;
    m_boardOriginXd = screen.m_boardOriginXd, m_boardOriginYd = screen.m_boardOriginYd;
    m_wholeWorld = screen.m_wholeWorld;
    m_zoomScale = screen.m_zoomScale, m_extraFactor = screen.m_extraFactor, m_extraZoom = screen.m_extraZoom;
    m_extraOffsetX = screen.m_extraOffsetX, m_extraOffsetY = screen.m_extraOffsetY;
    m_prevZoomScale = screen.m_prevZoomScale, m_prevExtraFactor = screen.m_prevExtraFactor;
    m_xScale = screen.m_xScale, m_yScale = screen.m_yScale;
    m_reduction = int(screen.m_reduction);
    m_intReduction = screen.m_intReduction;
    m_yOrigin = screen.m_yOrigin;
    m_devLeft = screen.m_devLeft, m_devTop = screen.m_devTop, m_devRight = screen.m_devRight;
    m_devBottom = screen.m_devBottom;
    m_devLeftd = screen.m_devLeftd, m_devRightd = screen.m_devRightd, m_devTopd = screen.m_devTopd;
    m_devBottomd = screen.m_devBottomd;
    m_visLeft = screen.m_visLeft, m_visBottom = screen.m_visBottom, m_visRight = screen.m_visRight;
    m_visTop = screen.m_visTop;
    m_visLeftd = screen.m_visLeftd, m_visRightd = screen.m_visRightd, m_visBottomd = screen.m_visBottomd;
    m_visTopd = screen.m_visTopd;
    m_clip = screen.m_clip;
    m_overflow = screen.m_overflow;
    m_worldScrollCx = screen.m_worldScrollCx, m_worldScrollCy = screen.m_worldScrollCy;
    m_middleX = screen.m_middleX, m_middleY = screen.m_middleY;
    m_middleXd = screen.m_middleXd, m_middleYd = screen.m_middleYd;
    m_roundEnds = screen.m_roundEnds;
    m_directRaster = screen.m_directRaster;
    m_worldUnitsPerPixel = screen.m_worldUnitsPerPixel;
    m_boardWidth = screen.m_boardWidth, m_boardHeight = screen.m_boardHeight;
    m_boardDevWidth = screen.m_boardDevWidth, m_boardDevHeight = screen.m_boardDevHeight;
    m_devOffsetX = screen.m_devOffsetX, m_devOffsetY = screen.m_devOffsetY;
    m_devOffsetXd = screen.m_devOffsetXd, m_devOffsetYd = screen.m_devOffsetYd;
    std::copy(std::begin(screen.m_boardExtents), std::end(screen.m_boardExtents), std::begin(m_boardExtents));
    m_arcClipMargin = screen.m_arcClipMargin;
    m_customApertureColor = screen.m_customApertureColor;
    m_polyEdgeTable = screen.m_polyEdgeTable;
    m_direct = screen.IsDirect();
    m_memoryMgr = false;
    m_memoryMapping = false;
    m_window = nullptr;
    m_info = screen.DrawInfo();

    // The surfaces: the screen's rows as the back buffer, a band of its own for negative data.
    const CVXViewSurface* back = screen.BackSurface();
    const CDib* picture = back ? back->BackBuffer() : nullptr;
    IndexedPixels pixels;
    // Pixels is not const because its view can be written through, and the band does draw into the
    // screen's pixels.
    if (picture)
        pixels = const_cast<CDib*>(picture)->Pixels();
    const QPoint logical = back && back->IndexedDc() ? back->IndexedDc()->Origin() : QPoint();
    const int originX = back ? back->m_originX : 0, originY = back ? back->m_originY : 0;
    auto makeSurface = [&](const QString& name, std::unique_ptr<CDib> dib) {
        auto s = std::make_unique<CVXViewSurface>(nullptr, name, true, &m_info);
        if (picture)
            dib->ColorTable() = picture->ColorTable();
        // Read now, since the DIB is moved into the surface by the next statement.
        const QSize size = dib->GetDimensions();
        s->SetBackBuffer(std::move(dib));
        // Both origins move by firstRow, so drawing goes on using coordinates of the whole picture
        // while the surface holds only the band's rows.
        s->SetDeviceOrigin(originX, originY + firstRow);
        s->IndexedDc()->SetOrigin(logical + QPoint(0, firstRow));
        s->ResetSelectionCache();
        s->m_width = size.width();
        s->m_height = size.height();
        // The frame describes the whole picture, not the band.
        s->m_frameTop = originY;
        s->m_frameRows = picture ? picture->GetDimensions().height() : size.height();
        s->m_penIndex = back ? back->m_penIndex : 0;
        s->m_fillIndex = back ? back->m_fillIndex : 0;
        return s;
    };
    // Shares the screen's pixels, so the screen's back buffer must outlive this manager.
    m_backOwned = makeSurface(QStringLiteral("BackSurf"), std::make_unique<CDib>(CDib::RowsOf(pixels, firstRow, rowCount)));
    if (negativeLayers) {
        auto negative = std::make_unique<CDib>(pixels.width, rowCount, 8);
        // Starts zeroed and belongs to this band, unlike the back surface.
        negative->CreateSection();
        m_negative = makeSurface(QStringLiteral("NegativeSurf"), std::move(negative));
    }
    m_primaryOwned = std::make_unique<CVXViewSurface>(nullptr, QStringLiteral("Visible"), false, &m_info);
    m_primary = m_primaryOwned.get();
    m_back = m_current = m_backOwned.get();
    ResetDrawState();
}
