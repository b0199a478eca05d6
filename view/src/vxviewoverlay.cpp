// What the view draws outside a full layer drawing: one changed object or one data layer at
// once, and the overlays over the shown picture (the measure line, the highlight-set markers,
// the grid dots) and the part labels.

#include "view/vxview.h"

#include "render/vxbands.h"
#include "render/vxlayerpainter.h"
#include "view/vxviewrepair.h"
#include "render/vxviewsurfmgr.h"

#include "document/docshell.h"
#include "vxdb/vxarcvectorizer.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr QRgb kWhite = 0x00FFFFFF;

// The pixels of a 32-bit screen image, taken once per overlay: thousands of markers would
// otherwise ask the image for a row (and whether it is shared) at every pixel.
struct ScreenPixels {
    explicit ScreenPixels(QImage& image)
        : bits(reinterpret_cast<QRgb*>(image.bits())), stride(image.bytesPerLine() / qsizetype(sizeof(QRgb))),
          w(image.width()), h(image.height())
    {
    }
    QRgb* bits;
    qsizetype stride; // pixels per row
    int w, h;
};

// A one-pixel line in the manner of the platform's: the last pixel is left out, so that the
// lines of a closed figure drawn in exclusive-or meet without cancelling at the corners.
void ScreenLine(const ScreenPixels& s, QPoint a, QPoint b, bool exclusiveOr)
{
    int64_t x = a.x(), y = a.y();
    const int64_t dx = std::abs(int64_t(b.x()) - x), dy = -std::abs(int64_t(b.y()) - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int64_t err = dx + dy;
    while (x != b.x() || y != b.y()) {
        if (x >= 0 && y >= 0 && x < s.w && y < s.h) {
            QRgb& p = s.bits[y * s.stride + x];
            p = exclusiveOr ? (p ^ kWhite) : (p | 0xFF000000u | kWhite);
        }
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The highlight marker: a triangle of circumradius 20 pixels with spokes from its centre to its
// corners, as the pixels it inverts relative to its centre, row by row. A pixel that two of its
// six exclusive-or lines share is inverted twice, so only those covered an odd number of times
// are in it; stamping it inverts exactly what drawing the lines would.
struct MarkerStamp {
    int top = 0, bottom = 0;   // the first and last row, from the centre
    int left = 0, right = 0;   // the first and last column, from the centre
    std::vector<int> columns;  // the columns of every row, from the centre, row after row
    std::vector<size_t> rowStart; // where each row's columns start in columns; one more at the end
};

const MarkerStamp& HighlightMarker()
{
    static const MarkerStamp stamp = [] {
        constexpr int kSize = 64, kMid = 32;
        QImage scratch(kSize, kSize, QImage::Format_RGB32);
        scratch.fill(0);
        const ScreenPixels s(scratch);
        const QPoint c(kMid, kMid), top(kMid, kMid - 20), right(kMid + 17, kMid + 10), left(kMid - 17, kMid + 10);
        ScreenLine(s, c, top, true);
        ScreenLine(s, top, right, true);
        ScreenLine(s, right, c, true);
        ScreenLine(s, c, left, true);
        ScreenLine(s, left, top, true);
        ScreenLine(s, left, right, true);
        MarkerStamp m;
        std::vector<std::vector<int>> rows(kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (scratch.pixel(x, y) & kWhite)
                    rows[size_t(y)].push_back(x - kMid);
        int first = 0, last = kSize - 1;
        while (first < kSize && rows[size_t(first)].empty())
            ++first;
        while (last > first && rows[size_t(last)].empty())
            --last;
        m.top = first - kMid;
        m.bottom = last - kMid;
        for (int y = first; y <= last; ++y) {
            m.rowStart.push_back(m.columns.size());
            for (const int dx : rows[size_t(y)]) {
                m.columns.push_back(dx);
                m.left = std::min(m.left, dx);
                m.right = std::max(m.right, dx);
            }
        }
        m.rowStart.push_back(m.columns.size());
        return m;
    }();
    return stamp;
}

CVXPoint Transformed(CVXPoint p, const CVXOrthoTransformAndOffset* xf)
{
    if (xf)
        xf->DoTransformAndOffset(p.x, p.y);
    return p;
}

bool InVisible(const CVXViewSurfMgr* mgr, const CVXPoint& p)
{
    return p.x >= mgr->m_visLeft && p.x <= mgr->m_visRight && p.y >= mgr->m_visBottom && p.y <= mgr->m_visTop;
}

} // namespace

// The arrowhead of the measure line: tip p, base centred one arrow length inside the line.
void DrawArrowHead(QImage& image, QPoint p, int a, int b)
{
    const QPoint first(p.x() + a - b, p.y() - a - b), last(p.x() - a - b, p.y() - a + b);
    const ScreenPixels s(image);
    ScreenLine(s, first, p, false);
    ScreenLine(s, p, last, false);
    ScreenLine(s, last, first, false);
}

bool CVXView::DrawChangedObject(const CVXDrawRef& ref, bool marked)
{
    CVXViewSurfMgr* mgr = m_pSurfMgr.get();
    CVXDataLayer* layer = ref.GetLayer();
    const CVXViewInfo& info = VXViewInfo();
    if (!mgr || !layer || info.drawingSuspended || layer->GetViewState() == kVXViewHidden ||
        (info.panelize && info.panelDrawing == 0) || !ref.HasCurrent())
        return false;
    mgr->BeginDraw(QPoint(0, 0));
    m_painter->ClearToolCache();
    CVXOrthoTransformAndOffset bottom;
    const CVXOrthoTransformAndOffset* xf = BottomTransform(&bottom);
    const auto* pointRef = dynamic_cast<const CVXPointRef*>(&ref);
    const auto* lineRef = dynamic_cast<const CVXLineRef*>(&ref);
    if (!pointRef && !lineRef)
        return false;
    const int chunk = pointRef ? pointRef->GetCurrentChunk() : lineRef->GetCurrentChunk();
    const int slot = pointRef ? pointRef->GetCurrentSlot() : lineRef->GetCurrentSlot();
    const bool holes = layer->IsHoleOrRoutLayer();
    const CVXRect visible(mgr->m_visLeft, mgr->m_visBottom, mgr->m_visRight, mgr->m_visTop);
    CVXViewRepair* repair = GetViewRepair();
    CVXViewRepair::Net netA, netB;
    const bool nets = repair && repair->GetHighlightNets(&netB, &netA) > 0;
    bool drew = false;
    bool first = true;
    for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
        const CVXStepAndRepeatInfo* original = layer->GetNthStepAndRepeat(i);
        if (!original || (original->GetEditCode() & 3))
            continue;
        if (!first && info.panelDrawing == 0)
            break;
        first = false;
        const CVXStepAndRepeatInfo placement = VXPlacementThrough(*original, xf);
        // A deleted object is erased; a marked one shows in the marked colour.
        const auto colour = [&](const CVXDrawRef& r, int base) {
            if (r.GetEditCode() & 3)
                return 0x100;
            if (marked)
                return 0x10F;
            const int net = r.GetNetCode();
            if (nets && net != 0 && net == netB.netCode)
                return 0x100 + (netB.colorIndex & 0xFF);
            if (nets && net != 0 && net == netA.netCode)
                return 0x100 + (netA.colorIndex & 0xFF);
            return base;
        };
        const auto toolMissing = [&](const CVXDrawRef& r) {
            const CVXToolList* list = layer->GetToolList();
            return (r.GetEditCode() & 3) && (!list || r.GetToolNumber() >= list->GetNTools());
        };
        if (pointRef) {
            CVXPointRef p(layer, 0, &placement, 0, 1);
            p.SetCurrent(chunk, slot);
            if (!p.HasCurrent() || toolMissing(p))
                break;
            const int code = colour(p, layer->GetPointColor());
            mgr->SetDrawColor(code);
            mgr->m_customApertureColor = code;
            CVXRect box, cut;
            p.GetBoundBox(&box);
            box.Normalize();
            if (!cut.IntersectRect(box, visible))
                continue;
            m_painter->UpdateToolCache(p);
            mgr->SetGdiOnly(true);
            drew |= m_painter->FlashPadObject(p, holes) != 0;
        } else {
            CVXLineRef l(layer, 0, &placement, 0, 1);
            l.SetCurrent(chunk, slot);
            if (!l.HasCurrent() || toolMissing(l))
                break;
            mgr->SetDrawColor(colour(l, layer->GetLineColor()));
            CVXRect box;
            l.GetBoundBox(&box);
            box.Normalize();
            if (!box.Intersects(visible))
                continue;
            m_painter->UpdateToolCache(l);
            mgr->SetGdiOnly(true);
            drew |= m_painter->DrawLineObject(l, false, holes) != 0;
        }
    }
    return drew;
}

void CVXView::DrawDataLayerNow(int index, unsigned filter)
{
    CVXJob* job = GetJob();
    CVXViewSurfMgr* mgr = m_pSurfMgr.get();
    CVXDataLayer* layer = job ? job->GetNthDataLayer(index) : nullptr;
    const CVXViewInfo& info = VXViewInfo();
    if (!mgr || !layer || info.drawingSuspended || layer->GetViewState() == kVXViewHidden)
        return;
    mgr->BeginDraw(QPoint(0, 0));
    if (m_painter)
        m_painter->ClearToolCache();
    VXLayerPass pass;
    pass.worldClip = CVXRect(mgr->m_visLeft, mgr->m_visBottom, mgr->m_visRight, mgr->m_visTop);
    pass.deviceClip = mgr->DeviceRect();
    if (info.elementDelay == 0)
        mgr->BeginBackBufferUpdate(&pass.worldClip);
    CVXOrthoTransformAndOffset bottom;
    m_halted = false;
    DrawDataLayer(mgr, layer, filter, BottomTransform(&bottom), pass, nullptr);
}

bool CVXView::DrawMeasureOverlay(CVXViewSurfMgr* mgr, QImage* screen, const CVXOrthoTransformAndOffset* xf)
{
    CVXJob* job = GetJob();
    if (!mgr || !job || (job->GetMeasureObjectCount() != 2 && !GetViewDFM()->IsResultShown()))
        return false;
    const CVXViewInfo& info = VXViewInfo();
    const CVXPoint p1 = Transformed(info.markers[0], xf), p2 = Transformed(info.markers[1], xf);
    const bool direct = mgr->IsDirect();
    CVXViewSurface* s = mgr->CurrentSurface();
    s->PushColors();
    s->m_penIndex = s->m_fillIndex = direct ? 7 : 15;
    mgr->SetGdiOnly(true);
    mgr->ResetDrawState();
    // The arrow length along the line: exactly along an axis for axis-parallel lines.
    const int pixel = mgr->GetWorldUnitsPerPixel();
    const double length = double(pixel) * (direct ? 30 : 4);
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    CVXPoint u;
    if (dx == 0)
        u = {0, dy >= 0 ? RoundToInt(length) : RoundToInt(-length)};
    else if (dy == 0)
        u = {dx >= 0 ? RoundToInt(length) : RoundToInt(-length), 0};
    else {
        const double d = std::hypot(dx, dy);
        u = {RoundToInt(length * dx / d), RoundToInt(length * dy / d)};
    }
    bool drew = false;
    if (direct) {
        drew = mgr->DrawSegment(p1, p2, SaturateToInt(int64_t(pixel) * 3), 1) != 0;
        if (drew) {
            for (const auto& [tip, v] : {std::pair{p2, u}, std::pair{p1, CVXPoint{-u.x, -u.y}}}) {
                const CVXPoint a{SaturateToInt(int64_t(tip.x) - v.x + v.y), SaturateToInt(int64_t(tip.y) - v.y - v.x)};
                const CVXPoint c{SaturateToInt(int64_t(tip.x) - v.x - v.y), SaturateToInt(int64_t(tip.y) - v.y + v.x)};
                mgr->DrawSegment(a, tip, 0, 1);
                mgr->DrawSegment(tip, c, 0, 1);
                mgr->DrawSegment(c, a, 0, 1);
            }
        }
    } else if (screen) {
        CVXPoint a, b;
        if (mgr->ClipSegmentToDevice(&a, &b, &p1, &p2, SaturateToInt(int64_t(pixel) * 3))) {
            QPainter painter(screen);
            painter.setPen(QPen(QColor(Qt::white), 3));
            painter.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
            painter.end();
            const int dux = mgr->WorldLengthToDeviceX(u.y), duy = -mgr->WorldLengthToDeviceY(u.x);
            if (InVisible(mgr, p2))
                DrawArrowHead(*screen, QPoint(b.x, b.y), -dux, -duy);
            if (InVisible(mgr, p1))
                DrawArrowHead(*screen, QPoint(a.x, a.y), dux, duy);
            drew = true;
        }
    }
    s->PopColors();
    return drew;
}

bool CVXView::DrawHighlightSet(CVXViewSurfMgr* mgr, QImage* screen, const CVXOrthoTransformAndOffset* xf,
                               const QImage* under)
{
    CVXViewRepair* repair = GetViewRepair();
    if (!mgr || mgr->IsDirect() || !screen || !repair)
        return false;
    const std::vector<CVXPoint>& points = repair->GetHighlightSet();
    const ScreenPixels s(*screen);
    const MarkerStamp& marker = HighlightMarker();
    // The device centres of the visible points, by row and column. Exclusive-or does not care
    // about the order, and row by row the thousands of markers write each image row together.
    std::vector<std::pair<int, int>> centres; // (y, x)
    centres.reserve(points.size());
    for (const CVXPoint& point : points) {
        const CVXPoint p = Transformed(point, xf);
        if (InVisible(mgr, p))
            centres.emplace_back(mgr->WorldToDeviceY(p.y), mgr->WorldToDeviceX(p.x));
    }
    std::sort(centres.begin(), centres.end());
    // Each band of rows is copied just before its markers go on, while it is still in the cache.
    const bool copy = under && under->size() == screen->size() && under->format() == screen->format() &&
                      under->bytesPerLine() == screen->bytesPerLine();
    const auto copyRows = [&](int64_t from, int64_t to) {
        if (copy && from < to)
            std::memcpy(s.bits + from * s.stride, under->constBits() + from * under->bytesPerLine(),
                        size_t((to - from) * under->bytesPerLine()));
    };
    // Row by row, each row taking the stamp rows of the markers over it (centres from y - bottom
    // to y - top); bands of rows on threads of their own, as the picture is drawn.
    const auto xorRows = [&](int64_t y0, int64_t y1) {
        copyRows(y0, y1);
        const auto firstOver = [&](int64_t y) {
            return size_t(std::partition_point(centres.begin(), centres.end(),
                                               [&](const auto& c) { return int64_t(c.first) + marker.bottom < y; }) -
                          centres.begin());
        };
        size_t lo = firstOver(y0), hi = lo;
        for (int64_t y = y0; y < y1; ++y) {
            while (hi < centres.size() && int64_t(centres[hi].first) + marker.top <= y)
                ++hi;
            while (lo < hi && int64_t(centres[lo].first) + marker.bottom < y)
                ++lo;
            QRgb* row = s.bits + y * s.stride;
            for (size_t i = lo; i < hi; ++i) {
                const int64_t x0 = centres[i].second;
                const size_t r = size_t(y - centres[i].first - marker.top);
                const int* dx = marker.columns.data() + marker.rowStart[r];
                const int* end = marker.columns.data() + marker.rowStart[r + 1];
                if (x0 + marker.left >= 0 && x0 + marker.right < s.w) {
                    // Wholly inside the row: no pixel needs a look at the edges.
                    for (QRgb* centre = row + x0; dx != end; ++dx)
                        centre[*dx] ^= kWhite;
                    continue;
                }
                for (; dx != end; ++dx) {
                    const int64_t x = x0 + *dx;
                    if (x >= 0 && x < s.w)
                        row[x] ^= kWhite;
                }
            }
        }
    };
    // Threads pay off only for thousands of markers.
    constexpr size_t kMarkersPerBand = 1000;
    const int bands = centres.size() < 2 * kMarkersPerBand ? 1 : VXBandCount(s.h, 0);
    VXDrawBands(
        bands,
        [&](int band, const std::function<bool()>&) {
            xorRows(int64_t(s.h) * band / bands, int64_t(s.h) * (band + 1) / bands);
            return false;
        },
        {}, true);
    return true;
}

bool CVXView::IsGridDrawable(CVXViewSurfMgr* mgr) const
{
    CVXJob* job = GetJob();
    if (!mgr || !job || !job->GetGridVisible())
        return false;
    const int step = job->GetGridStep();
    return mgr->WorldToDeviceX(step) - mgr->WorldToDeviceX(0) >= 4 &&
           mgr->WorldToDeviceY(0) - mgr->WorldToDeviceY(step) >= 4;
}

bool CVXView::DrawGrid(CVXViewSurfMgr* mgr, QImage* screen, const CVXOrthoTransformAndOffset* xf)
{
    CVXJob* job = GetJob();
    if (!mgr || mgr->IsDirect() || !screen || !job)
        return false;
    CVXGridIter it(job, CVXRect(mgr->m_visLeft, mgr->m_visBottom, mgr->m_visRight, mgr->m_visTop));
    const ScreenPixels s(*screen);
    CVXPoint p;
    while (it.Next(&p)) {
        p = Transformed(p, xf);
        const int x = mgr->WorldToDeviceX(p.x), y = mgr->WorldToDeviceY(p.y);
        ScreenLine(s, QPoint(x, y), QPoint(x + 1, y), true);
    }
    return true;
}

void CVXView::DrawPartLabels(CVXViewSurfMgr* mgr, const CVXPointRef& ref)
{
    CVXJob* job = GetJob();
    CVXDataLayer* layer = ref.GetLayer();
    if (!mgr || !job || !layer || !ref.HasCurrent())
        return;
    const bool numbers = job->GetShowPartNumbers(), refDes = job->GetShowRefDes();
    const CVXPartObj part = ref.GetPartObj();
    QString text;
    if (numbers && refDes)
        text = part.GetPartID(layer) + QStringLiteral("\r\n") + part.GetRefDeg(layer);
    else if (numbers)
        text = part.GetPartID(layer);
    else if (refDes)
        text = part.GetRefDeg(layer);
    if (!text.isEmpty()) {
        CVXRect box;
        ref.GetBoundBox(&box);
        mgr->DrawTextInWorldRect(&box, text);
    }
    if (!job->GetShowPinNumbers())
        return;
    CVXCustomToolIterator it = ref.GetCustomToolIterator(1);
    while (it.Next()) {
        if (it.GetPrimitiveType() != 14)
            continue;
        const CVXRect r = it.GetCurrentPinBoundRect();
        mgr->DrawTextInWorldRect(&r, it.GetPinText());
    }
}
