// Object and layer drawing on a surface manager.

#include "render/vxlayerpainter.h"

#include "render/dib.h"

#include "vxgdi/indexedgdi.h"

#include "vxdb/vxdrawobj.h"
#include "vxdb/vxstatusline.h"
#include "vxdb/vxtool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// VectorAngle takes ints, so the 64-bit differences are clamped first rather than cut off. A
// negative result is moved up by a full turn, -pi/2 becoming 3*pi/2, which lets DrawLineObject
// compare two angles without regard to sign.
double Angle(int64_t dx, int64_t dy)
{
    double a = VectorAngle(int(std::clamp<int64_t>(dy, kVXIntMin, kVXIntMax)),
                           int(std::clamp<int64_t>(dx, kVXIntMin, kVXIntMax)));
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a;
}

// A scratch picture takes room for its whole device at once up to this many pixels (a page at
// 600 dots per inch is about 35 million).
constexpr int64_t kScratchDevicePixels = int64_t(1) << 26;

// While an image of its own is drawn, the surface draws into a scratch buffer: a surface with a
// back buffer of its own gets the scratch as its back buffer (direct writes go there too); any
// other gets a device context on the scratch, with direct writes kept off. Nothing reaches the
// real target or the screen until Stamp.
class ScratchTarget {
public:
    // Saves the surface and manager state first, then redirects drawing. The device rectangle
    // includes its right and bottom pixels, hence the + 1 on both sides. Between construction and
    // Restore the caller may change pen, fill and draw info freely, because the saved values are
    // put back.
    ScratchTarget(CVXViewSurfMgr* mgr, const CVXRect& device)
        : m_mgr(mgr), m_surface(mgr->CurrentSurface()), m_device(device)
    {
        const int w = int(device.Width() + 1), h = int(device.Height() + 1);
        m_oldInfo = mgr->DrawInfo();
        m_oldPen = m_surface->m_penIndex;
        m_oldFill = m_surface->m_fillIndex;
        m_oldBox = m_surface->m_boxFrozen;
        m_oldOriginX = m_surface->m_originX;
        m_oldOriginY = m_surface->m_originY;
        // Swapping the back buffer works just when the surface currently draws through that
        // buffer's own context. With another context set, as inside an outer scratch of the second
        // kind, the branch below is taken.
        m_swapBuffer = m_surface->BackBuffer() && m_surface->IndexedDc() && m_surface->Dc() == m_surface->IndexedDc();
        if (m_swapBuffer) {
            auto dib = std::make_unique<CDib>(w, h, 8);
            dib->CreateSection();
            m_oldBuffer = m_surface->SwapBackBuffer(std::move(dib));
            // The scratch holds just the cut-out, so its top left pixel must stand for (left,
            // top). Drawing code goes on using the coordinates of the full device.
            m_surface->SetDeviceOrigin(device.left, device.top);
        } else {
            // The manager keeps the picture of each nesting level: mapping a page-sized picture
            // afresh for every layer costs far more than clearing the one of the layer before.
            const size_t level = size_t(mgr->m_scratchDepth++);
            // Scratches nest: a pad with clearing elements can take level 1 while its layer's
            // picture occupies level 0. The list holds pointers, so adding a level does not move
            // the image an outer scratch is using.
            if (mgr->m_scratchImages.size() <= level) {
                auto image = std::make_unique<IndexedImage>();
                // First sized for the whole device: the layers' pictures differ in size, and a
                // buffer grown for a larger one would be mapped, and faulted in, all afresh.
                CVXRect all = mgr->DeviceRect();
                all.Normalize();
                const int64_t allW = std::max<int64_t>(w, all.Width() + 1);
                const int64_t allH = std::max<int64_t>(h, all.Height() + 1);
                // A device of 8192 by 8192 is exactly at the limit and is still taken at once.
                // Beyond it the image starts empty and the Resize below gives it the size needed
                // now.
                if (allW * allH <= kScratchDevicePixels)
                    image->Resize(int(allW), int(allH));
                mgr->m_scratchImages.push_back(std::move(image));
            }
            m_image = mgr->m_scratchImages[level].get();
            // Stamp takes any non-zero pixel as drawn, so the picture has to start out zeroed
            // whatever the previous layer left in it.
            m_image->Resize(w, h);
            m_gdi = std::make_unique<IndexedGdi>(m_image->Pixels());
            m_gdi->SetOrigin({device.left, device.top});
            m_oldDc = m_surface->Dc();
            // Direct writes would bypass the context set below and land on the real target. The
            // changed draw info keeps them off until Restore puts m_oldInfo back.
            if (mgr->UseDirectWrites()) {
                VXViewDrawInfo info = m_oldInfo;
                info.mixColors = true;
                mgr->SetDrawInfo(info);
            }
            m_surface->SetDc(m_gdi.get());
        }
        // What was selected into the old target does not hold for the new one, so the cache is
        // dropped on the way in here and again on the way out in Restore.
        m_surface->ResetSelectionCache();
        m_surface->m_boxFrozen = true;
        // Restore writes this saved count back instead of counting down, so holds taken and not
        // released in between do not outlive the scratch.
        m_holdCount = mgr->m_holdCount;
        mgr->m_holdCount = m_holdCount + 1;
    }
    // Covers the paths that leave without Stamp. The level is given back last, because Stamp still
    // reads the image after Restore; a swapped back buffer took no level and has no m_image.
    ~ScratchTarget()
    {
        Restore();
        if (m_image)
            --m_mgr->m_scratchDepth;
    }

    // Puts the real target and the saved state back, once. Stamp, DrawLayer and the destructor all
    // call it, and a second run would swap in the already moved-from m_oldBuffer, so m_restored
    // turns later calls into no-ops. It also brings back the old pen and fill, so a colour meant
    // for Stamp must be set after it.
    void Restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        if (m_swapBuffer) {
            // The drawn buffer is kept rather than dropped, since Stamp reads its pixels once the
            // real one is back in place.
            m_scratchBuffer = m_surface->SwapBackBuffer(std::move(m_oldBuffer));
            m_surface->SetDeviceOrigin(m_oldOriginX, m_oldOriginY);
        } else {
            m_surface->SetDc(m_oldDc);
        }
        m_surface->ResetSelectionCache();
        m_surface->m_boxFrozen = m_oldBox;
        m_surface->m_penIndex = m_oldPen;
        m_surface->m_fillIndex = m_oldFill;
        m_mgr->SetDrawInfo(m_oldInfo);
        m_mgr->m_holdCount = m_holdCount;
    }

    // Copies the scratch's non-zero pixels onto the real target in the surface's fill colour.
    void Stamp()
    {
        Restore();
        m_surface->PrepareSolidDraw();
        // Asked after Restore, because the constructor may have turned direct writes off through
        // the draw info and the answer must be the real target's.
        const bool direct = m_mgr->UseDirectWrites();
        const IndexedPixels px = m_swapBuffer && m_scratchBuffer ? m_scratchBuffer->Pixels()
                                 : m_image                       ? m_image->Pixels()
                                                                 : IndexedPixels{};
        // A printer takes the picture as one stencil rather than a rectangle per run of pixels.
        if (!direct && m_surface->Dc() && !px.IsNull() &&
            m_surface->Dc()->StampMask(px, QPoint(m_device.left, m_device.top), m_surface->m_fillIndex)) {
            m_mgr->ExposeRect(m_device.left, m_device.top, SaturateToInt(m_device.right + 1LL),
                              SaturateToInt(m_device.bottom + 1LL));
            return;
        }
        // Without a single run written there is nothing to show, and the expose is left out.
        bool any = false;
        const int w = int(m_device.Width() + 1), h = int(m_device.Height() + 1);
        for (int y = 0; y < h && px.bits; ++y) {
            const uint8_t* row = px.PixelAddress(0, y);
            int x = 0;
            while (x < w) {
                // Empty stretches are skipped eight bytes at a time.
                while (x + 8 <= w) {
                    // Copied out because row + x need not be aligned for a 64-bit read. The test
                    // is against zero alone, so byte order does not matter. With w = 20 this loop
                    // stops at 16 at the latest and the byte loop below handles the other four.
                    uint64_t v;
                    std::memcpy(&v, row + x, 8);
                    if (v != 0)
                        break;
                    x += 8;
                }
                while (x < w && row[x] == 0)
                    ++x;
                if (x >= w)
                    break;
                const int x0 = x;
                // Pixel values are not compared with one another: a run goes on through any
                // non-zero index, and the colour comes from the surface's fill.
                while (x < w && row[x] != 0)
                    ++x;
                // The run covers x0 up to but not including x. With x0 = 3 and x = 7, DibSpanDev
                // gets a length of 4, while FillRect takes its last column inclusively, hence the
                // x - 1 for columns 3 to 6.
                const int dx = m_device.left + x0, dy = m_device.top + y;
                if (direct)
                    m_surface->DibSpanDev(dx, dy, x - x0);
                else
                    m_surface->FillRect(dx, dy, m_device.left + x - 1, dy);
                any = true;
            }
        }
        if (any)
            m_mgr->ExposeRect(m_device.left, m_device.top, SaturateToInt(m_device.right + 1LL),
                              SaturateToInt(m_device.bottom + 1LL));
    }

private:
    CVXViewSurfMgr* m_mgr;
    CVXViewSurface* m_surface;
    CVXRect m_device;
    bool m_swapBuffer = false;
    // Holds the surface's real back buffer while the scratch is in its place; Restore hands it
    // back.
    std::unique_ptr<CDib> m_oldBuffer;
    std::unique_ptr<CDib> m_scratchBuffer;
    // Borrowed from the manager's list for this nesting level, and null when the back buffer was
    // swapped instead.
    IndexedImage* m_image = nullptr;
    // Owned here, so the context the surface draws through lives until after Restore has taken it
    // off the surface.
    std::unique_ptr<IndexedGdi> m_gdi;
    Gdi* m_oldDc = nullptr;
    VXViewDrawInfo m_oldInfo;
    int m_oldPen = 0, m_oldFill = 0;
    int m_oldOriginX = 0, m_oldOriginY = 0;
    bool m_oldBox = false;
    int m_holdCount = 0;
    bool m_restored = false;
};

// Sets pen and fill together, so that strokes, flashes and region fills of one object come out in
// the same index.
void SetIndex(CVXViewSurfMgr* mgr, int index)
{
    mgr->CurrentSurface()->m_penIndex = index;
    mgr->CurrentSurface()->m_fillIndex = index;
}

} // namespace

// Gives the placement that has the effect of p followed by xf. The offset goes through xf as a
// point, and xf's matrix is appended to p's, in that order, since turns and mirrorings do not
// commute. With no turn and an xf offset of (10, 20), a placement at (100, 0) ends up at (110,
// 20). The result carries matrix, offset and edit code alone.
CVXStepAndRepeatInfo VXPlacementThrough(const CVXStepAndRepeatInfo& p, const CVXOrthoTransformAndOffset* xf)
{
    CVXStepAndRepeatInfo out(nullptr);
    out.SetTransformMatrix(p.GetTransformMatrix());
    out.SetOffset(p.GetXOffset(), p.GetYOffset());
    out.SetEditCode(p.GetEditCode());
    if (!xf)
        return out;
    int32_t x = p.GetXOffset(), y = p.GetYOffset();
    xf->DoTransformAndOffset(x, y);
    CVXOrthoTransformMatrix m = p.GetTransformMatrix();
    m.Concatenate(xf->matrix);
    out.SetTransformMatrix(m);
    out.SetOffset(x, y);
    return out;
}

// A turn or mirroring can exchange opposite edges, so the rectangle is normalized after the
// transform. The offset saturates, which keeps a rectangle near the integer limits from wrapping
// round. A null xf just normalizes.
CVXRect VXRectThrough(CVXRect rect, const CVXOrthoTransformAndOffset* xf)
{
    if (xf) {
        xf->matrix.TransformRect(rect);
        rect.OffsetSaturated(xf->dx, xf->dy);
    }
    rect.Normalize();
    return rect;
}

// Null counts as identity, which lets DrawLayer use the layer's placements as they are instead of
// building a moved copy of each.
bool VXIsIdentity(const CVXOrthoTransformAndOffset* xf)
{
    return !xf || (xf->matrix == CVXOrthoTransformMatrix() && xf->dx == 0 && xf->dy == 0);
}

// Makes m_tool, m_aperture, the sizes and the round-end flag fit the object about to be drawn, so
// it must run before DrawLineObject or FlashPadObject. It tries the last tool, then the layer's
// table, then the full lookup. The round-end flag lives in the manager, so all three ways write it
// there.
void CVXLayerPainter::UpdateToolCache(const CVXDrawRef& ref)
{
    // Keyed by the tool number and the quarter turn (which swaps a pad's width and height), so that
    // a run of objects of one tool looks the tool up once; the tools met are kept for the layer,
    // so that each is looked up once however the objects mix them.
    const int number = ref.GetToolNumber();
    const bool turned = (ref.GetOrientFlags() & 1) != 0;
    // Parts take neither shortcut and are not entered in the table: their tool is looked up for
    // every object.
    const bool part = ref.GetIsPart();
    if (m_tool && number == m_toolNumber && turned == m_toolTurned && !part) {
        m_mgr->m_roundEnds = m_toolRoundEnds;
        return;
    }
    // Two slots for each tool: number 5 uses slot 10 upright and slot 11 with a quarter turn. The
    // slot of a negative number is meaningless, but kept is then false and it is not used.
    const size_t slot = size_t(number) * 2 + (turned ? 1 : 0);
    const bool kept = !part && number >= 0 && number < kToolTableSize;
    if (kept && slot < m_toolTable.size() && m_toolTable[slot].tool) {
        const ToolEntry& e = m_toolTable[slot];
        m_tool = e.tool;
        m_aperture = e.aperture;
        m_toolWidth = e.width;
        m_toolHeight = e.height;
        m_toolRoundEnds = e.roundEnds;
        m_toolNumber = number;
        m_toolTurned = turned;
        m_mgr->m_roundEnds = m_toolRoundEnds;
        return;
    }
    const CVXTool* tool = ref.GetTool();
    m_tool = tool;
    m_toolNumber = number;
    m_toolTurned = turned;
    // Null for a tool of another kind and also when there is no tool. Both are then treated as
    // round, with the width reported by the object.
    m_aperture = dynamic_cast<const CVXApertureOrDrillTool*>(tool);
    m_toolWidth = ref.GetToolWidth();
    if (!m_aperture || m_aperture->ShapeIsCircular()) {
        m_toolHeight = m_toolWidth;
        m_toolRoundEnds = true;
    } else {
        m_toolRoundEnds = false;
        m_toolHeight = m_aperture->GetHeight();
        // A quarter turn swaps the sides.
        if (turned && !m_aperture->ShapeIsUnaffectedByR90()) {
            m_toolHeight = m_aperture->GetWidth();
            m_toolWidth = m_aperture->GetHeight();
        }
    }
    m_mgr->m_roundEnds = m_toolRoundEnds;
    // A missing tool is not stored, because a null tool is what marks a table slot as empty.
    if (kept && tool) {
        if (slot >= m_toolTable.size())
            m_toolTable.resize(slot + 1);
        m_toolTable[slot] = ToolEntry{tool, m_aperture, m_toolWidth, m_toolHeight, m_toolRoundEnds};
    }
}

// Strokes one line or arc and, inside a polygon, also adds it to the contour being collected; the
// polygon's last edge triggers the fill. It thus relies on edges arriving in order, with
// m_inPolygon carried from call to call. With simple set the trace is round whatever the aperture.
// A custom shape cannot be swept along a line and returns 0.
int CVXLayerPainter::DrawLineObject(CVXLineRef& ref, bool polygon, bool simple)
{
    const int shape = simple || !m_aperture ? kShapeRound : m_aperture->GetShape();
    if (CVXApertureOrDrillTool::IsCustomShape(shape))
        return 0;
    const bool swept = shape == kShapeSquare || shape == kShapeRectangle;
    const bool filled = Filled();
    const int style = m_mgr->DrawInfo().drawStyle;
    const unsigned marks = polygon ? ref.GetPolygonMarks() : 0;
    // Edges between a polygon's first and last carry no marks of their own.
    if (marks & kVXPolyFirst)
        m_inPolygon = true;
    const bool edge = polygon && m_inPolygon;
    // A region's edges without width only bound its fill: stroked, its cut-in edges would show.
    const bool stroke = !(filled && edge && m_toolWidth == 0);
    const bool arc = ref.IsArc();
    // Most edges of a region need only their end point (each coordinate is a placement transform).
    const CVXPoint p2{ref.GetXEnd(), ref.GetYEnd()};
    // When the start is skipped p1 merely equals p2. That is harmless since nothing reads it then:
    // there is no stroke, no arc and no contour to begin.
    const bool needStart = stroke || arc || (marks & (kVXPolyFirst | kVXPolyContourFirst)) != 0;
    const CVXPoint p1 = needStart ? CVXPoint{ref.GetXStart(), ref.GetYStart()} : p2;
    const bool clockwise = arc && ref.GetIsClockwise();
    CVXPoint c{};
    // Shared by true lines and by arcs too small to show as arcs. The latter pass false, so that
    // direction marks appear on real lines alone. DrawRectTrace takes half sides, DrawSegment the
    // full width.
    auto straight = [&](bool marksToo) {
        if (!stroke)
            return;
        if (swept)
            m_mgr->DrawRectTrace(p1, p2, m_toolWidth / 2, m_toolHeight / 2, filled);
        else
            m_mgr->DrawSegment(p1, p2, m_toolWidth, filled);
        if (marksToo && style == kVXDrawStyleDirectional)
            m_mgr->DrawDirectionMarks(p1, p2, m_toolWidth);
    };
    if (!arc) {
        straight(true);
    } else {
        c = {ref.GetXCenter(), ref.GetYCenter()};
        const int rd = m_mgr->WorldLengthToDeviceX(SaturateToInt(ref.GetRadius()));
        const int chordX = m_mgr->WorldLengthToDeviceX(SaturateToInt(std::llabs(int64_t(p1.x) - p2.x)));
        const int chordY = m_mgr->WorldLengthToDeviceY(SaturateToInt(std::llabs(int64_t(p1.y) - p2.y)));
        // Below a radius of two pixels an arc cannot be told from its chord, and the chord is
        // drawn.
        bool asArc = rd >= 2;
        // Ends less than two pixels apart mean either a tiny arc or an almost closed circle, and
        // the sweep has to decide. At a radius of 50 pixels with ends one pixel apart, it is about
        // 1 degree or about 359; the first may become a line, the second must not vanish into a
        // dot.
        if (asArc && chordX < 2 && chordY < 2) {
            double extent = 2 * std::numbers::pi;
            if (!ref.IsArc360()) {
                double a0 = Angle(int64_t(p1.x) - c.x, int64_t(p1.y) - c.y);
                double a1 = Angle(int64_t(p2.x) - c.x, int64_t(p2.y) - c.y);
                if (!clockwise) {
                    // Unwinds the end past the start. Counter-clockwise from 350 to 10 degrees,
                    // the end becomes 370 and the sweep 20; for a clockwise arc the start is
                    // raised instead.
                    while (a1 <= a0)
                        a1 += 2 * std::numbers::pi;
                    extent = a1 - a0;
                } else {
                    while (a0 <= a1)
                        a0 += 2 * std::numbers::pi;
                    extent = a0 - a1;
                }
                while (extent >= 2 * std::numbers::pi)
                    extent -= 2 * std::numbers::pi;
            }
            asArc = extent > std::numbers::pi;
        }
        if (!asArc) {
            straight(false);
        } else if (stroke) {
            m_mgr->DrawArc(c.x, c.y, WrapSub(p1.x, c.x), WrapSub(p1.y, c.y), WrapSub(p2.x, c.x), WrapSub(p2.y, c.y),
                           m_toolWidth, clockwise, filled, false);
        }
    }
    // The contour gets every edge, stroked or not, and an arc enters it as an arc even where its
    // stroke was reduced to a chord. A contour must be begun with its start point before the edge
    // is added, and closed after.
    if (edge) {
        if (marks & kVXPolyFirst)
            m_mgr->BeginPolygon(p1, false);
        else if (marks & kVXPolyContourFirst)
            m_mgr->BeginPolygon(p1, true);
        // The sense of arc edges turns with a mirroring placement, as the traces' does.
        if (arc)
            m_mgr->AddArcToContour(p2, c.x, c.y, clockwise);
        else
            m_mgr->AddPolygonPoint(p2);
        if (marks & kVXPolyContourLast)
            m_mgr->EndContour();
        else if (marks & kVXPolyLast) {
            // Reached in outline view as well, with 0 for the fill. Clearing m_inPolygon makes the
            // lines that follow plain traces until the next first mark.
            m_mgr->FillPolygon(filled ? 1 : 0, m_mgr->DrawInfo().fillFactor);
            m_inPolygon = false;
        }
    }
    return 1;
}

// Draws one pad at its point with the sizes UpdateToolCache left. Hole and rout layers pass simple
// and get a disc or the view's marker; otherwise the aperture's shape chooses the flash. Square
// and rectangular pads, and non-round pads smaller than a pixel, end in the plain rectangle at the
// bottom.
int CVXLayerPainter::FlashPadObject(CVXPointRef& ref, bool simple)
{
    const int x = ref.GetX(), y = ref.GetY();
    const int w = m_toolWidth, h = m_toolHeight;
    const bool filled = Filled();
    if (simple && m_solidHoles) {
        m_mgr->FlashRound(x, y, w / 2, true);
        return 1;
    }
    if (simple || !m_aperture) {
        // The view's marker (the memory manager's own flash draws in index 0).
        m_mgr->CVXViewSurfMgr::FlashAtWorldPoint(x, y, w / 2, filled);
        return 1;
    }
    const int shape = m_aperture->GetShape();
    if (m_aperture->ShapeIsCircular()) {
        if (shape == kShapeDonut) {
            const int d1 = std::min(m_aperture->GetWidth(), m_aperture->GetHeight());
            const int d2 = std::max(m_aperture->GetWidth(), m_aperture->GetHeight());
            if (!filled) {
                m_mgr->FlashRound(x, y, d1 / 2, false);
                m_mgr->FlashRound(x, y, d2 / 2, false);
            } else {
                // The ring is drawn as a full-circle arc along its middle. For diameters 40 and
                // 100 the stroke is 50 - 20 = 30 wide at radius 15 + 20 = 35, and so covers radii
                // 20 to 50.
                const int t = d2 / 2 - d1 / 2, m = t / 2 + d1 / 2;
                m_mgr->DrawArc(x, y, 0, m, 0, m, t, false, true, false);
            }
        } else {
            m_mgr->FlashRound(x, y, w / 2, filled);
        }
        return 1;
    }
    // A pad whose larger side is under one pixel skips its detailed shape, since a small rectangle
    // looks the same and costs less.
    if (!m_aperture->ShapeIsRectangular() && std::max(w, h) >= m_mgr->GetWorldUnitsPerPixel()) {
        if (CVXApertureOrDrillTool::IsCustomShape(shape)) {
            CVXCustomToolIterator it = ref.GetCustomToolIterator(1);
            bool clears = false;
            // The search for a clearing element runs on a copy, so that it still stands at the
            // first element when the drawing starts.
            CVXCustomToolIterator probe = it;
            while (!clears && probe.Next())
                clears = probe.IsNegative();
            if (clears) {
                CVXRect box;
                ref.GetBoundBox(&box);
                DrawElementsMasked(it, box);
            } else {
                DrawCustomAperture(it);
            }
            return 1;
        }
        switch (shape) {
        case kShapeOctagon:
            m_mgr->FlashOctagon(x, y, w / 2, filled);
            break;
        case kShapeOblong:
            m_mgr->FlashOblong(x, y, w / 2, h / 2, filled);
            break;
        case kShapeSquareDonut: {
            // The band's thickness and the half side of its middle line. For sides 100 and 60, e
            // is 20 and the half side (60 + 20) / 2 = 40, so the band reaches from 30 to 50 off
            // the centre.
            const int e = std::abs(w - h) / 2;
            m_mgr->FlashSquareDonut(x, y, (std::min(w, h) + e) / 2, e, filled);
            break;
        }
        case kShapeTarget:
            m_mgr->FlashCrosshairRings(x, y, std::max(w, h) / 2, std::min(w, h), filled);
            break;
        default:
            break;
        }
        return 1;
    }
    // Worked out in 64 bits and saturated, so a pad close to the integer limits is cut there
    // instead of wrapping to the other side.
    const CVXPoint a{SaturateToInt(int64_t(x) - w / 2), SaturateToInt(int64_t(y) - h / 2)},
        b{SaturateToInt(int64_t(x) + w / 2), SaturateToInt(int64_t(y) + h / 2)};
    if (filled) {
        m_mgr->FillWorldRect(a, b);
    } else {
        m_mgr->CurrentSurface()->PrepareSolidDraw();
        m_mgr->DrawSegment({a.x, b.y}, {a.x, a.y}, 0, 0);
        m_mgr->DrawSegment({a.x, a.y}, {b.x, a.y}, 0, 0);
        m_mgr->DrawSegment({b.x, a.y}, {b.x, b.y}, 0, 0);
        m_mgr->DrawSegment({b.x, b.y}, {a.x, b.y}, 0, 0);
    }
    return 1;
}

// Draws the elements of a custom aperture in order, each from the previous point to the current
// one, and returns non-zero when something was drawn. Contours are collected across elements and
// filled at their end mark. Element types outside 3 to 7 are passed over.
int CVXLayerPainter::DrawCustomAperture(CVXCustomToolIterator& it)
{
    const bool filled = Filled();
    const int factor = m_mgr->DrawInfo().fillFactor;
    CVXViewSurface* s = m_mgr->CurrentSurface();
    int drew = 0;
    while (it.Next()) {
        const int type = it.GetPrimitiveType();
        if (type < 3 || type > 7)
            continue;
        const CVXPoint prev{it.GetPreviousX(), it.GetPreviousY()}, cur{it.GetCurrentX(), it.GetCurrentY()};
        if (filled && (type == 3 || type == 6 || type == 7)) {
            if (it.StartsPolygon())
                m_mgr->BeginPolygon(prev, false);
            else if (it.StartsFurtherContour())
                m_mgr->BeginPolygon(prev, true);
        }
        // The colour for a negative element holds for that element alone. In mask mode it writes 0
        // and so removes from the pad's scratch. Otherwise the choice depends on the present fill:
        // with an aperture colour of 0x105, a fill of 5 switches to 0x200 and any other fill to
        // 0x105.
        const bool negative = it.GetPolarityValue() < 0;
        if (negative) {
            const int before = s->m_fillIndex;
            s->PushColors();
            if (m_maskMode)
                SetIndex(m_mgr, 0);
            else if (before == (m_mgr->m_customApertureColor & 0xFF))
                m_mgr->SetDrawColor(0x200);
            else
                m_mgr->SetDrawColor(m_mgr->m_customApertureColor);
        }
        const int weight = it.GetCurrentLineWeight();
        switch (type) {
        case 3:
            if (filled && it.IsPolygon()) {
                m_mgr->AddPolygonPoint(cur);
                // With a fill factor of 0 the edge just bounds the region; with another factor it
                // is stroked as well. The break leaves the switch alone, so the end marks below
                // are still seen.
                if (factor == 0)
                    break;
            }
            m_mgr->m_roundEnds = it.GetCurrentLineType() == 9;
            if (it.GetCurrentLineType() == 11)
                drew |= m_mgr->DrawRectTrace(prev, cur, weight / 2, weight / 2, filled);
            else
                drew |= m_mgr->DrawSegment(prev, cur, weight, filled);
            break;
        case 4: {
            const CVXRect r = it.GetRectangle();
            if (filled) {
                drew |= m_mgr->FillWorldRect({r.left, r.top}, {r.right, r.bottom});
            } else {
                s->PrepareSolidDraw();
                drew |= m_mgr->DrawSegment({r.left, r.top}, {r.left, r.bottom}, 0, 0);
                drew |= m_mgr->DrawSegment({r.left, r.bottom}, {r.right, r.bottom}, 0, 0);
                drew |= m_mgr->DrawSegment({r.right, r.bottom}, {r.right, r.top}, 0, 0);
                drew |= m_mgr->DrawSegment({r.right, r.top}, {r.left, r.top}, 0, 0);
            }
            break;
        }
        case 5: {
            // The sign of the radius is dropped. Negating in 64 bits matters for the smallest int,
            // which saturates to 2147483647 instead of overflowing.
            const int r = it.GetRadius() < 0 ? SaturateToInt(-int64_t(it.GetRadius())) : it.GetRadius();
            const int cx = it.GetCenterX(), cy = it.GetCenterY();
            // Discs wholly outside the visible area are left out. The sums are 64-bit, so a large
            // radius cannot wrap and make a visible disc look distant.
            if (m_mgr->m_clip && (int64_t(cx) + r < m_mgr->m_visLeft || int64_t(cx) - r > m_mgr->m_visRight ||
                                  int64_t(cy) + r < m_mgr->m_visBottom || int64_t(cy) - r > m_mgr->m_visTop))
                break;
            drew |= m_mgr->FlashDisc(m_mgr->WorldToDeviceX(cx), m_mgr->WorldToDeviceY(cy), m_mgr->WorldLengthToDeviceY(r),
                                     filled);
            break;
        }
        // Types 6 and 7 are what is left here: arcs about a centre, with 6 passed on as the
        // clockwise one.
        default: {
            const int cx = it.GetCenterX(), cy = it.GetCenterY();
            if (filled && it.IsPolygon()) {
                m_mgr->AddArcToContour(cur, cx, cy, type == 6);
                if (factor == 0)
                    break;
            }
            m_mgr->m_roundEnds = it.GetCurrentLineType() == 9;
            drew |= m_mgr->DrawArc(cx, cy, WrapSub(prev.x, cx), WrapSub(prev.y, cy), WrapSub(cur.x, cx),
                                   WrapSub(cur.y, cy), weight, type == 6, filled, false);
            break;
        }
        }
        // Comes after the switch, so that the closing edge is already in the contour, and before
        // PopColors, so that a negative region is filled in its clearing colour.
        if (filled) {
            if (it.IsSubPolygonEnd())
                m_mgr->EndContour();
            else if (it.IsPolygonEnd()) {
                m_mgr->FillPolygon(1, factor);
                drew = 1;
            }
        }
        // Pairs with PushColors above. Element code must therefore leave the switch with break; a
        // return or continue there would keep the pushed colour for the following elements.
        if (negative)
            s->PopColors();
    }
    // Elements set the manager's round-end flag for themselves. It goes back to the tool's value
    // for whatever is drawn next.
    m_mgr->m_roundEnds = m_toolRoundEnds;
    return drew;
}

void CVXLayerPainter::DrawElementsMasked(CVXCustomToolIterator& it, const CVXRect& box)
{
    // The pad's own image: its clearing elements take away only from what its other elements drew.
    CVXRect d(m_mgr->WorldToDeviceX(box.left), m_mgr->WorldToDeviceY(box.bottom), m_mgr->WorldToDeviceX(box.right),
              m_mgr->WorldToDeviceY(box.top));
    // World y runs upwards and device y downwards, so corners may come out swapped. The two extra
    // pixels leave room for rounding in the mapping.
    d.Normalize();
    d.InflateRect(2, 2);
    const CVXRect dev = ReachableDeviceRect();
    CVXRect cut;
    // A pad that misses the reachable area costs no scratch at all.
    if (!cut.IntersectRect(d, dev))
        return;
    if (cut.Width() > 16384 || cut.Height() > 16384) {
        DrawCustomAperture(it); // larger than any screen: drawn straight, as before
        return;
    }
    ScratchTarget scratch(m_mgr, cut);
    SetIndex(m_mgr, 1);
    // DrawObjects sets this colour once for a whole polarity run, not for each pad, so it has to
    // be put back for the pads that follow.
    const int apertureColour = m_mgr->m_customApertureColor;
    m_mgr->m_customApertureColor = 0x101;
    m_maskMode = true;
    DrawCustomAperture(it);
    m_maskMode = false;
    m_mgr->m_customApertureColor = apertureColour;
    // Stamp first restores the fill index that was current before the scratch, so the mask comes
    // out in the object's own colour and the index 1 set above needs no undoing.
    scratch.Stamp();
}

// Restricts drawing to the device rows top to bottom, both included. The rows are converted to
// world coordinates here and now, so the manager's mapping must be set before this call. The
// bottom row is the lower world y, hence the min and max after conversion.
void CVXLayerPainter::LimitToDeviceRows(int top, int bottom)
{
    m_banded = true;
    m_bandTop = std::min(top, bottom);
    m_bandBottom = std::max(top, bottom);
    const auto* mem = dynamic_cast<const CVXMemSurfMgr*>(m_mgr);
    const int64_t y0 = mem ? mem->MemDeviceToWorldY(m_bandBottom) : m_mgr->DeviceToWorldY(m_bandBottom);
    const int64_t y1 = mem ? mem->MemDeviceToWorldY(m_bandTop) : m_mgr->DeviceToWorldY(m_bandTop);
    m_bandWorldBottom = std::min(y0, y1);
    m_bandWorldTop = std::max(y0, y1);
}

CVXRect CVXLayerPainter::ReachableDeviceRect() const
{
    CVXRect dev = m_mgr->DeviceRect();
    dev.Normalize();
    if (m_banded) {
        dev.top = std::max(dev.top, m_bandTop);
        dev.bottom = std::min(dev.bottom, m_bandBottom);
        // A band that misses the device is reduced to a single row, so that callers do not get a
        // rectangle with its edges reversed.
        if (dev.bottom < dev.top)
            dev.bottom = dev.top;
    }
    return dev;
}

// The answer sticks: once m_halted is set, later calls return true even if neither source asks any
// more, until DrawLayer clears it. Either source may be absent.
bool CVXLayerPainter::CheckHalt(CVXStatusLine* status)
{
    if ((status && status->CheckHalt()) || (m_haltRequested && m_haltRequested()))
        m_halted = true;
    return m_halted;
}

// Draws the layer's objects for one placement and returns true when halted. Lines and points are
// two separate lists, stepped side by side through the polarity runs: within a run the lines come
// first, then the points, and a later run is drawn over the earlier ones.
bool CVXLayerPainter::DrawObjects(CVXDataLayer* layer, const CVXStepAndRepeatInfo* placement, int dark, int clear,
                                  CVXStatusLine* status)
{
    const bool holes = layer->IsHoleOrRoutLayer();
    // The previous placement may have been left in the middle of a polygon by a halt, and its
    // state must not turn the first plain line into an edge.
    m_inPolygon = false;
    CVXLineRef lines(layer, m_require, placement, 3, 0);
    CVXPointRef points(layer, m_require, placement, 3, 0);
    if (m_banded) {
        // The band's rows in the world, with a margin for the rounding of the mapping and of
        // end caps; x spans the visible area. Polygons pass the filter whole.
        const int64_t margin = 4LL * std::max(1, m_mgr->GetWorldUnitsPerPixel());
        const CVXRect world(SaturateToInt(int64_t(m_mgr->m_visLeft) - margin),
                            SaturateToInt(m_bandWorldBottom - margin),
                            SaturateToInt(int64_t(m_mgr->m_visRight) + margin), SaturateToInt(m_bandWorldTop + margin));
        lines.SetBoundBoxFilter(world);
        points.SetBoundBoxFilter(world);
    }
    // Slot ordinals of both lists in chunk order, to follow the layer's polarity runs.
    std::vector<int64_t> lineBase, pointBase;
    const auto& ll = layer->Lines();
    const auto& pl = layer->Points();
    // Objects before the first recorded run are dark.
    std::vector<VXPolarityRun> runs = layer->GetPolarityRuns();
    if (!runs.empty() && (runs[0].lineStart != 0 || runs[0].pointStart != 0))
        runs.insert(runs.begin(), VXPolarityRun{0, 0, false});
    if (!runs.empty()) {
        // The sum of the chunk counts before a chunk plus the slot gives an object's ordinal:
        // after a first chunk of 100, slot 5 of the second is 105. Ordinals come from positions,
        // so objects skipped by the box filter do not shift the run limits.
        int64_t sum = 0;
        for (int32_t c = 0; c < ll.GetChunkCount(); ++c) {
            lineBase.push_back(sum);
            sum += ll.GetChunk(c)->GetCount();
        }
        sum = 0;
        for (int32_t c = 0; c < pl.GetChunkCount(); ++c) {
            pointBase.push_back(sum);
            sum += pl.GetChunk(c)->GetCount();
        }
    }
    // Both iterators stay one object ahead. The object that ends one run is kept and becomes the
    // first of the next.
    bool haveLine = lines.Next(), havePoint = points.Next();
    const size_t runCount = std::max<size_t>(runs.size(), 1);
    for (size_t r = 0; r < runCount && (haveLine || havePoint); ++r) {
        // A layer without runs makes one pass with last true. The loops below then do not look
        // into lineBase and pointBase, which are empty in that case.
        const bool last = r + 1 >= runs.size();
        const int64_t lineEnd = last ? std::numeric_limits<int64_t>::max() : runs[r + 1].lineStart;
        const int64_t pointEnd = last ? std::numeric_limits<int64_t>::max() : runs[r + 1].pointStart;
        const int colour = !runs.empty() && runs[r].clear ? clear : dark;
        m_mgr->m_customApertureColor = 0x100 + colour;
        while (haveLine && (last || lineBase[size_t(lines.GetCurrentChunk())] + lines.GetCurrentSlot() < lineEnd)) {
            SetIndex(m_mgr, colour);
            UpdateToolCache(lines);
            DrawLineObject(lines, !holes, holes);
            ++m_objects;
            if (status && lines.ChunkChanged())
                status->ShowActivity();
            // Asking may be costly, so it is done once per m_haltInterval objects. The counter is
            // a member and runs on across lines, points and placements.
            if (++m_sinceHalt >= m_haltInterval) {
                m_sinceHalt = 0;
                if (CheckHalt(status))
                    return true;
            }
            // The rest of a polygon that met the box filter meets it too (polygons pass whole):
            // its edges are stepped without testing each against the filter again.
            haveLine = lines.Next(m_inPolygon ? 1 : 0);
        }
        while (havePoint &&
               (last || pointBase[size_t(points.GetCurrentChunk())] + points.GetCurrentSlot() < pointEnd)) {
            SetIndex(m_mgr, colour);
            UpdateToolCache(points);
            FlashPadObject(points, holes);
            ++m_objects;
            if (status && points.ChunkChanged())
                status->ShowActivity();
            if (++m_sinceHalt >= m_haltInterval) {
                m_sinceHalt = 0;
                if (CheckHalt(status))
                    return true;
            }
            havePoint = points.Next();
        }
    }
    return false;
}

// Draws a layer in all its placements, in one of three ways. A layer without clearing parts goes
// straight to the target. A negative one may be drawn in place when m_negativeInPlace is set,
// clearing what lies beneath. Otherwise the layer is composed in a scratch and stamped, so that
// its clear objects remove nothing from the layers under it. Returns true when halted.
bool CVXLayerPainter::DrawLayer(CVXDataLayer* layer, int colourIndex, CVXStatusLine* status, const CVXRect* board,
                                const CVXOrthoTransformAndOffset* xf)
{
    m_halted = false;
    // Entries are keyed by tool number, and the same number may mean another tool on the next
    // layer.
    ClearToolCache();
    const bool negative = layer->GetPolarity() == kVXPolarityNegative;
    const bool compose = negative || layer->HasClearObjects();
    const bool identity = VXIsIdentity(xf);
    auto drawAll = [&](int dark, int clear) {
        for (int i = 0; i < layer->GetStepAndRepeatCount(); ++i) {
            const CVXStepAndRepeatInfo* p = layer->GetNthStepAndRepeat(i);
            // A placement with either of the two low edit bits set is not drawn.
            if (p->GetEditCode() & 3)
                continue;
            const CVXStepAndRepeatInfo moved = identity ? CVXStepAndRepeatInfo(nullptr) : VXPlacementThrough(*p, xf);
            if (DrawObjects(layer, identity ? p : &moved, dark, clear, status))
                return true;
        }
        return false;
    };
    bool halted;
    if (negative && m_negativeInPlace) {
        // The raster's own rule: the board is set and the objects clear whatever lies under them.
        if (board) {
            SetIndex(m_mgr, colourIndex);
            m_mgr->FillWorldRect({board->left, board->top}, {board->right, board->bottom});
        }
        halted = drawAll(0, colourIndex);
    } else if (!compose) {
        // Without compose the layer has no clear objects, so the 0 passed for them goes unused.
        halted = drawAll(colourIndex, 0);
    } else {
        // The layer's own image covers only what the layer (and a negative layer's board) reaches.
        CVXRect dev = ReachableDeviceRect();
        CVXRect reach;
        // When the layer gives no extents, the scratch covers the whole reachable area instead of
        // a smaller cut-out.
        if (layer->GetStepAndRepeatExtents(&reach) && !reach.IsEmpty()) {
            if (!identity)
                reach = VXRectThrough(reach, xf);
            if (negative && board)
                reach.Include(*board);
            CVXRect d(m_mgr->WorldToDeviceX(reach.left), m_mgr->WorldToDeviceY(reach.bottom),
                      m_mgr->WorldToDeviceX(reach.right), m_mgr->WorldToDeviceY(reach.top));
            d.Normalize();
            d.InflateRect(2, 2);
            CVXRect cut;
            // Nothing of the layer can show here. The halt check still runs, so a caller going
            // through many such layers can be stopped.
            if (!cut.IntersectRect(d, dev))
                return CheckHalt(status);
            dev = cut;
        }
        ScratchTarget scratch(m_mgr, dev);
        if (negative && board) {
            // In the scratch 1 means drawn and 0 means empty. A negative layer starts with its
            // board filled, and its dark objects then cut holes into it.
            SetIndex(m_mgr, 1);
            m_mgr->FillWorldRect({board->left, board->top}, {board->right, board->bottom});
        }
        halted = negative ? drawAll(0, 1) : drawAll(1, 0);
        // Must come before SetIndex, because it brings back the old pen and fill and would
        // overwrite the layer's colour. The Restore inside Stamp then does nothing.
        scratch.Restore();
        SetIndex(m_mgr, colourIndex);
        scratch.Stamp();
    }
    // Layers with fewer objects than m_haltInterval might otherwise pass without a single check.
    if (!halted)
        halted = CheckHalt(status);
    return halted;
}
