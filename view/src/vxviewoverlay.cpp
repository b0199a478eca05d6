// What the view draws outside a full layer drawing: one changed object or one data layer at
// once, and the overlays over the shown picture (the measure line, the highlight-set markers,
// the grid dots) and the part labels.

#include "view/vxview.h"

#include "render/vxlayerpainter.h"
#include "render/vxviewrepair.h"
#include "render/vxviewsurfmgr.h"

#include "document/docshell.h"
#include "vxdb/vxarcvectorizer.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr QRgb kWhite = 0x00FFFFFF;

// A one-pixel line in the manner of the platform's: the last pixel is left out, so that the
// lines of a closed figure drawn in exclusive-or meet without cancelling at the corners.
void ScreenLine(QImage& image, QPoint a, QPoint b, bool exclusiveOr)
{
    const int w = image.width(), h = image.height();
    int64_t x = a.x(), y = a.y();
    const int64_t dx = std::abs(int64_t(b.x()) - x), dy = -std::abs(int64_t(b.y()) - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int64_t err = dx + dy;
    while (x != b.x() || y != b.y()) {
        if (x >= 0 && y >= 0 && x < w && y < h) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
            row[x] = exclusiveOr ? (row[x] ^ kWhite) : (row[x] | 0xFF000000u | kWhite);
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
    ScreenLine(image, first, p, false);
    ScreenLine(image, p, last, false);
    ScreenLine(image, last, first, false);
}

bool CVXView::DrawChangedObject(const CVXDrawRef& ref, bool marked)
{
    CVXViewSurfMgr* mgr = m_pSurfMgr.get();
    CVXDataLayer* layer = ref.GetLayer();
    const CVXViewInfo& info = VXViewInfo();
    if (!mgr || !layer || info.drawingSuspended || layer->GetViewState() == 0 ||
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
    const bool nets = repair && repair->GetHighlightNets(&netA, &netB) > 0;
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
    if (!mgr || !layer || info.drawingSuspended || layer->GetViewState() == 0)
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
    if (!mgr || !job || job->GetMeasureObjectCount() != 2)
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

bool CVXView::DrawHighlightSet(CVXViewSurfMgr* mgr, QImage* screen, const CVXOrthoTransformAndOffset* xf)
{
    CVXViewRepair* repair = GetViewRepair();
    if (!mgr || mgr->IsDirect() || !screen || !repair)
        return false;
    const std::vector<CVXPoint>& points = repair->GetHighlightSet();
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        const CVXPoint p = Transformed(*it, xf);
        if (!InVisible(mgr, p))
            continue;
        const int X = mgr->WorldToDeviceX(p.x), Y = mgr->WorldToDeviceY(p.y);
        // A triangle of circumradius 20 pixels with spokes from its centre to its corners.
        const QPoint c(X, Y), top(X, Y - 20), right(X + 17, Y + 10), left(X - 17, Y + 10);
        ScreenLine(*screen, c, top, true);
        ScreenLine(*screen, top, right, true);
        ScreenLine(*screen, right, c, true);
        ScreenLine(*screen, c, left, true);
        ScreenLine(*screen, left, top, true);
        ScreenLine(*screen, left, right, true);
    }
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
    CVXPoint p;
    while (it.Next(&p)) {
        p = Transformed(p, xf);
        const int x = mgr->WorldToDeviceX(p.x), y = mgr->WorldToDeviceY(p.y);
        ScreenLine(*screen, QPoint(x, y), QPoint(x + 1, y), true);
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
