#pragma once
// The surface manager: the surfaces of one output and the mapping between world coordinates
// (int32 nanometres, y up) and device coordinates (pixels, y down).
//
// Three kinds: a screen manager (the view's window, an on-screen surface and two 8-bit back
// buffers), a direct manager (a printer page or the navigation view, drawn through the given
// device context only) and the memory manager (a fixed world rectangle onto a bitmap).
//
// World rectangles use the data model's CVXRect convention (top holds the smaller y); the mapping
// state keeps the visible world rectangle as left, bottom, right, top with bottom the smaller y.
// Device rectangles handed to the primitives include their right and bottom edges.

#include "render/vxlinestepper.h"
#include "render/vxrenderhost.h"
#include "render/vxviewsurface.h"

#include "vxdb/vxgeometry.h"
#include "vxgdi/indexedimage.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

class CDib;
class CVXViewCache;
class Gdi;
class IndexedGdi;

// Message texts of the mapping.
inline constexpr int IDS_CANNOT_ZOOM_OUT = 20001;
inline constexpr int IDS_CANNOT_ZOOM_IN = 20025;
inline constexpr int IDS_NO_BITMAP_RESOURCES = 20060;

// The reduction factor R of integer-reduction mode, an int to its users, that keeps with it
// what the per-vertex mapping needs to reduce without a divide.
class CVXReduction {
public:
    CVXReduction(int r = 1) { *this = r; }
    CVXReduction& operator=(int r)
    {
        m_value = r;
        const uint64_t d = r <= 0 ? 1 : uint64_t(r);
        m_multiplier = d <= (uint64_t(1) << 30) ? ~uint64_t(0) / (4 * d) + 1 : 0;
        m_bias = 2 * d;
        return *this;
    }
    operator int() const { return m_value; }

    // (v / R truncated) / 4 rounded half away from zero, with one multiply in place of the
    // divide. The rounding is symmetric, so it works on |v|, and there floor(floor(a / R) / 4)
    // is floor(a / 4R): the result is floor((|v| + 2R) / 4R). With M = ceil(2^64 / 4R) the
    // high half of the numerator times M is that quotient exactly for numerators below 2^32
    // (R < 2^30) and for 4R a power of two (R = 2^30). Above that |v| < 2R always, the
    // result is 0, and M = 0 gives it. R <= 0 counts as 1.
    int32_t QuarterReduce(int v) const
    {
        const uint64_t u = v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v);
        const auto q = int64_t((static_cast<unsigned __int128>(u + m_bias) * m_multiplier) >> 64);
        return int32_t(v < 0 ? -q : q);
    }

private:
    int m_value = 1;
    uint64_t m_multiplier = 0, m_bias = 0;
};

// Angle of a vector in [0, 2 pi), exact on the axes (0 for the null vector).
double VXAxisAngle(int64_t dx, int64_t dy);

class CVXViewSurfMgr {
public:
    // A screen manager (direct false, dc ignored) or a direct manager on the given device context.
    CVXViewSurfMgr(IVXSurfaceWindow* window, IVXExtentsSource* document, bool direct, Gdi* dc,
                   const VXViewDrawInfo* info = nullptr);
    virtual ~CVXViewSurfMgr();
    CVXViewSurfMgr(const CVXViewSurfMgr&) = delete;
    CVXViewSurfMgr& operator=(const CVXViewSurfMgr&) = delete;

    // ---- mapping (virtual operations in their order) ----
    virtual int DeviceToWorldX(int x) const;
    virtual int DeviceToWorldY(int y) const;
    virtual bool WorldRectToDevice(int* left, int* bottom, int* right, int* top) const;
    virtual void UpdateUnitsPerPixel();
    virtual int GetWorldUnitsPerPixel() const;
    virtual void OffsetDeviceOrigin(const QPoint& p);
    virtual int WorldToDeviceYClipped(int y) const;
    virtual int MemWorldToDeviceX(int x) const { return 0; }
    virtual int MemWorldToDeviceY(int y) const { return 0; }
    virtual int FlashAtWorldPoint(int x, int y, int r, bool filled);

    // Called per drawn vertex: the integer-reduction path is inline, the others out of line.
    int WorldToDeviceX(int x) const
    {
        if (m_intReduction)
            return WrapAdd(QuarterReduce(x), m_middleX);
        return m_memoryMapping ? MemoryMapX(x) : WorldToDeviceXSlow(x);
    }
    int WorldToDeviceY(int y) const
    {
        // The division comes before the negation; the rounding is symmetric, so negating the
        // rounded value is the same.
        if (m_intReduction)
            return WrapAdd(-QuarterReduce(y), m_yOrigin);
        return m_memoryMapping ? MemoryMapY(y) : WorldToDeviceYSlow(y);
    }
    int WorldLengthToDeviceX(int length) const;
    int WorldLengthToDeviceY(int length) const;
    // Quarter rounding of integer-reduction mode: (v / R) / 4, rounded half away from zero.
    int QuarterRound(int v) const { return QuarterReduce(v); }
    bool ClipSegmentToDevice(CVXPoint* a, CVXPoint* b, const CVXPoint* worldA, const CVXPoint* worldB, int margin);
    bool ClipDevicePoint(CVXPoint* p, int outcode, int margin, double slope, bool vertical, bool horizontal) const;
    CVXRect* DeviceRectToWorld(CVXRect* out, const CVXRect* device) const;
    void UpdateMapping(IVXExtentsSource* document, int fitMode);
    void FitVisibleRectToDevice();
    // The client area in logical pixels (scroll position included); bottomSide maps it first.
    bool UpdateVisibleRect(const CVXRect& client, const CVXOrthoTransformAndOffset* bottomSide);
    // Left, bottom, right, top of the board, in that order.
    const int* CalcBoardExtents(IVXExtentsSource* document, int flag);
    void ZoomToRect(const CVXRect* world, bool zoomIn);
    void SetZoomScale(double scale);
    void CenterOnWorldPoint(const CVXPoint* world, CVXPoint* deviceCentre);
    bool CalcWorldScrollSize(QSize* size);
    void SetDeviceOffsetX(int worldDistance);
    void SetDeviceOffsetY(int worldDistance);
    void SetWorldOrigin(const CVXPoint* p);
    void SyncSurfaceOrigins();
    // Integer-reduction mode is entered only far zoomed out (R >= 5) on a screen manager in
    // whole-world mode without the extra factor.
    void DecideIntegerReduction();
    // Sets the clip flag per object; setting it leaves integer-reduction mode.
    void SetGdiOnly(bool clip);

    // ---- surfaces and back buffers ----
    bool CreateBackBuffer(const CVXRect& device, bool negative);
    void ResizeBackBuffers();
    int BeginDraw(QPoint logicalOrigin);
    void ResetDrawState();
    void BeginBackBufferUpdate(const CVXRect* world);
    void EndBackBufferUpdate();
    void FlushBackBuffer(bool complete);
    bool BlitCachedImage(const CVXRect* device);
    void EraseWorldRect(const CVXRect* world);
    bool ScrollBackBuffers(const QPoint& distance);
    void BeginNegativeLayer();
    void EndNegativeLayer(int unused, bool world, const CVXRect* worldRect, const CVXRect* deviceRect);
    void MergeNegativeSurface(IndexedGdi* target, int unused, bool world, const CVXRect* worldRect,
                              const CVXRect* deviceRect);
    bool CopyBackBufferTo(CDib* destination, QSize expected) const;
    void LoadFromCache(CVXViewCache* cache);
    void GetBackBufferSize(QSize* size) const;

    // ---- raster lines and raster operations ----
    bool UseDirectWrites() const;
    void BlitToScreen(const CVXRect& device);
    void ExposeRect(int left, int top, int right, int bottom);
    void ExposeRect(const CVXRect& r) { ExposeRect(r.left, r.top, r.right, r.bottom); }
    void ExposePenRect(int left, int top, int right, int bottom);
    void PlotPoint(int x, int y);
    void SetHalfWidths(int worldX, int worldY);
    int DrawSegment(const CVXPoint& a, const CVXPoint& b, int width, int filled);
    // A filled disc or a circle outline at a device point.
    int FlashDisc(int x, int y, int r, bool filled);
    int DrawDeviceLine(const CVXPoint& a, const CVXPoint& b);

    // ---- strokes, ellipses, markers and texts ----
    int FillThickSegment(const CVXPoint* a, const CVXPoint* b, int r);
    // An arc (device coordinates) drawn as the data model's chain of points, segment by segment,
    // each clipped to the device rectangle grown by the arc clip margin.
    int DrawArcVectorized(int sx, int sy, int ex, int ey, int cx, int cy, int flag);
    void DrawDirectEllipse(int cx, int cy, int rx, int ry, bool filled);
    bool DrawTextInWorldRect(const CVXRect* world, const QString& text);
    bool DrawTextAlongArc(int cx, int cy, int sx, int sy, int ex, int ey, int size, bool direction,
                          const QString& text);
    // Colour codes: 0x100 + n is index n; 0x200-0x2FF the background (15 on direct managers,
    // 0 elsewhere). Pen and fill both take it.
    void SetDrawColor(int code);

    // ---- arcs ----
    // An arc about the world centre from the start offset to the end offset (equal offsets: a full
    // circle), of world width W. 0 when it lies wholly outside the visible world area.
    int DrawArc(int cx, int cy, int sx, int sy, int ex, int ey, int width, bool clockwise, bool solid, bool xorMode);
    // The direct rasteriser that DrawArc uses with direct writes: the arc (solid: the filled ring
    // or annular sector; else its outline with the end caps) scan-converted into the current
    // surface's back buffer. 1 when done; 0 when a ring far larger than the surface does not meet
    // the visible area.
    int DirectArc(int cx, int cy, int sx, int sy, int ex, int ey, int width, bool clockwise, bool solid);
    // Whether the arc can touch the visible world area grown by half the width.
    bool ArcMeetsVisibleArea(int cx, int cy, int sx, int sy, int ex, int ey, double r, int width, bool clockwise) const;
    // Cohen-Sutherland outcode against the visible world rectangle grown by m: 1 above, 2 below,
    // 4 right, 8 left.
    int WorldOutcode(double x, double y, double m) const;

    // ---- shapes (world coordinates; the last argument is the filled flag) ----
    int FlashRound(int x, int y, int r, bool filled);
    int FlashOctagon(int x, int y, int r, bool filled);
    int FlashOblong(int x, int y, int hw, int hh, bool filled);
    int FlashSquareDonut(int x, int y, int a, int w, bool filled);
    int FlashCrosshairRings(int x, int y, int r, int w, bool filled);
    int DrawRectTrace(const CVXPoint& a, const CVXPoint& b, int hw, int hh, bool filled);
    void DrawDirectionMarks(const CVXPoint& a, const CVXPoint& b, int width);
    int DrawWorldRect(int l, int t, int r, int b, bool filled);
    int FillWorldRect(const CVXPoint& a, const CVXPoint& b);
    void FillDeviceRect(const CVXRect& device);
    static int SquareDonutCornerInset(int a, int w);
    // The custom-aperture colour: the index of a pad's positive elements, or 0x200 (background).
    int m_customApertureColor = 0x10F;

    // ---- polygons (world coordinates) ----
    void BeginPolygon(const CVXPoint& p, bool continuePolygon);
    int AddPolygonPoint(const CVXPoint& p);
    void AddArcToContour(const CVXPoint& end, int cx, int cy, bool clockwise);
    void EndContour();
    // mode 1 fills (even-odd), mode 0 draws the contours as thin outlines; factor > 0 fills every
    // (factor + 1)-th device row and drops polygons of at most 2 pixels.
    void FillPolygon(int mode, int factor);
    // The scan fill of the collected polygon, by active-edge table (the default) or by testing every
    // edge on every row; both give the same pixels.
    bool m_polyEdgeTable = true;

    // A polygon contour in world coordinates with its bounding box (of the whole polygon for the
    // first contour).
    struct CVXViewPolyInfo {
        std::vector<CVXPoint> points;
        int count = 0;
        int minX = kVXIntMax, minY = kVXIntMax, maxX = kVXIntMin, maxY = kVXIntMin;
        void Empty() { count = 0; minX = minY = kVXIntMax; maxX = maxY = kVXIntMin; }
        void Grow(const CVXPoint& p)
        {
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
    };
    int PolygonContourCount() const { return m_contoursInUse; }
    const CVXViewPolyInfo* PolygonContour(int i) const { return i >= 0 && i < m_contoursInUse ? m_contours[size_t(i)].get() : nullptr; }

    // ---- access ----
    CVXViewSurface* PrimarySurface() const { return m_primary; }
    CVXViewSurface* BackSurface() const { return m_back; }
    CVXViewSurface* NegativeSurface() const { return m_negative.get(); }
    CVXViewSurface* CurrentSurface() const { return m_current; }
    IVXSurfaceWindow* Window() const { return m_window; }
    bool IsDirect() const { return m_direct; }
    bool IsMemory() const { return m_memoryMgr; }
    const VXViewDrawInfo& DrawInfo() const { return m_info; }
    void SetDrawInfo(const VXViewDrawInfo& info) { m_info = info; }

    // ---- mapping state (the view sets the whole-world flag, the y origin and the offsets) ----
    int m_boardOriginX = 0, m_boardOriginY = 0;
    double m_boardOriginXd = 0.0, m_boardOriginYd = 0.0;
    bool m_wholeWorld = false;
    double m_zoomScale = 500.0;
    double m_extraFactor = 1.0;
    bool m_extraZoom = false;
    double m_extraOffsetX = 0.0, m_extraOffsetY = 0.0;
    double m_prevZoomScale = 500.0, m_prevExtraFactor = 1.0;
    double m_xScale = 1.0, m_yScale = 1.0;
    CVXReduction m_reduction;
    bool m_intReduction = false;
    int m_yOrigin = 0;
    int m_devLeft = 0, m_devTop = 0, m_devRight = 0, m_devBottom = 0;
    double m_devLeftd = 0, m_devRightd = 0, m_devTopd = 0, m_devBottomd = 0;
    int m_visLeft = 0, m_visBottom = 0, m_visRight = 0, m_visTop = 0;
    double m_visLeftd = 0, m_visRightd = 0, m_visBottomd = 0, m_visTopd = 0;
    int m_lastDevX = kVXIntMax, m_lastDevY = kVXIntMax, m_lastWorldX = kVXIntMax, m_lastWorldY = kVXIntMax;
    bool m_clip = true;
    bool m_overflow = false;
    int m_worldScrollCx = 0, m_worldScrollCy = 0;
    int m_middleX = 0, m_middleY = 0;
    double m_middleXd = 0, m_middleYd = 0;
    bool m_backImage = false;
    int m_holdCount = 0;
    // Scratch pictures of composed layers and pads, one per nesting level, kept for the
    // manager's life.
    std::vector<std::unique_ptr<IndexedImage>> m_scratchImages;
    int m_scratchDepth = 0;
    bool m_updating = false;
    bool m_negativeLayer = false;
    bool m_roundEnds = false;
    bool m_directRaster = false; // a memory manager on a raster of its own
    int m_halfWorldX = 0, m_halfDevX = 0, m_halfWorldY = 0, m_halfDevY = 0;
    int m_worldUnitsPerPixel = 0;
    int m_boardWidth = 0, m_boardHeight = 0;
    int m_boardDevWidth = 0, m_boardDevHeight = 0;
    int m_devOffsetX = 0, m_devOffsetY = 0;
    double m_devOffsetXd = 0, m_devOffsetYd = 0;
    int m_boardExtents[4] = {0, 0, 0, 0}; // left, bottom, right, top
    int m_ellipseRx = -1, m_ellipseRy = -1;
    int64_t m_ellA = 0, m_ellA2 = 0, m_ellB = 0, m_ellB2 = 0, m_ellP = 0, m_ellDyv = 0, m_ellQ = 0;
    bool m_ellQKnown = false;
    int m_arcClipMargin = 0;

    CVXRect DeviceRect() const { return {m_devLeft, m_devTop, m_devRight, m_devBottom}; }
    void SetDeviceRect(const CVXRect& r);
    void SetVisibleWorldRect(int left, int bottom, int right, int top);

protected:
    // RoundToInt (half away from zero, saturated; NaN gives 0), inline for the per-vertex mapping.
    static int RoundInline(double v)
    {
        if (!(v > -2147483648.0))
            return std::isnan(v) ? 0 : kVXIntMin;
        if (v >= 2147483647.0)
            return kVXIntMax;
        return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
    }
    // The memory manager's mapping (an exact raster's), inline.
    int MemoryMapX(int x) const { return RoundInline((double(x) - m_visLeftd) * m_xScale); }
    int MemoryMapY(int y) const
    {
        return SaturateToInt(int64_t(m_devBottom) - RoundInline((double(y) - m_visBottomd) * m_yScale));
    }
    // Set by the memory manager, whose mapping is MemoryMapX and MemoryMapY.
    bool m_memoryMapping = false;
    int ReductionDivisor() const { return int(m_reduction) <= 0 ? 1 : int(m_reduction); }
    int32_t QuarterReduce(int v) const { return m_reduction.QuarterReduce(v); }
    int WorldToDeviceXSlow(int x) const;
    int WorldToDeviceYSlow(int y) const;
    // The memory form.
    CVXViewSurfMgr(Gdi* dc, const CVXRect* world, int left, int top, int right, int bottom, bool memory);
    // The wide-ellipse variant for radii above 1000, in doubles.
    void DrawDirectEllipseWide(int cx, int cy, int rx, int ry, bool filled);
    void EllipsePlot(int cx, int cy, int x, int y, bool filled);
    // The device half-width for a world half-width, through the cache.
    int DeviceHalfWidth(int h);
    void FillDeviceRectByRule(const CVXRect& r);
    void FailFit(int stringId, double keptX, double keptY, int keptW, int keptH);
    void Warn(const QString& text, int level) const;
    void DrawFixedDisc(int x, int y, int r);
    void DrawOutlineCap(const CVXPoint& centre, const CVXPoint& offset);
    int Outcode(int64_t x, int64_t y, int64_t margin) const;

    IVXSurfaceWindow* m_window = nullptr;
    bool m_direct = false;
    bool m_memoryMgr = false;
    VXViewDrawInfo m_info;
    std::unique_ptr<CVXViewSurface> m_primaryOwned; // only when distinct from the back surface
    std::unique_ptr<CVXViewSurface> m_backOwned;
    std::unique_ptr<CVXViewSurface> m_negative;
    CVXViewSurface* m_primary = nullptr;
    CVXViewSurface* m_back = nullptr;
    CVXViewSurface* m_current = nullptr;
    // Polygon accumulator.
    void NextContour();
    void OutlinePolygon();
    void ScanFillPolygon(int factor);
    // The collected polygon straight to a printing device context (even-odd, no outline).
    void VectorFillPolygon(Gdi& dc);
    void MarkContour(const CVXViewPolyInfo& c, bool device);
    void ScanRowsNaive(int y2First, int y2Last, int factor);
    void ScanRowsEdgeTable(int y2First, int y2Last, int factor);
    void FillSpan(int left, int right, int y);
    void ArcOutlineEdge(int cx, int cy, int r, const CVXPoint& s, const CVXPoint& e, bool full, bool big);
    bool DeviceArcIsBig(int cx, int cy, int r) const;
    std::vector<std::unique_ptr<CVXViewPolyInfo>> m_contours;
    int m_contoursInUse = 0;
    int m_currentContour = -1;
    std::vector<int> m_crossings;
    struct ScanEdge {
        int y2min, y2max; // doubled device rows, ya < yb after ordering
        int xa, ya, xb, yb; // as stored (direction kept for the t formula)
    };
    std::vector<ScanEdge> m_scanEdges;
    std::vector<int> m_scanOrder;
    std::vector<int> m_active;
    // Pen-width cache of the pen arcs: the last world width and its device pen width.
    int m_penCacheWorld = -1, m_penCacheDevice = 0;
    int m_flashCacheR = -1, m_flashCacheDevX = 0, m_flashCacheDevY = 0;
    // A flash of half sizes hw, hh at (x, y) lies wholly outside the clipped visible rectangle.
    bool FlashClippedAway(int x, int y, int hw, int hh) const
    {
        return m_clip && (int64_t(x) + hw < m_visLeft || int64_t(x) - hw > m_visRight ||
                          int64_t(y) + hh < m_visBottom || int64_t(y) - hh > m_visTop);
    }
    // The device half sizes of a flash radius, kept for the next flash of the same radius.
    void CacheFlashRadius(int r)
    {
        if (r != m_flashCacheR) {
            m_flashCacheR = r;
            m_flashCacheDevX = WorldLengthToDeviceX(r);
            m_flashCacheDevY = WorldLengthToDeviceY(r);
        }
    }
    int m_donutA = -1, m_donutW = -1, m_donutInset = 0;
    // The direct arc rasteriser's state for one call: frame (rows counted up from the frame's
    // bottom), bound tables (entry 0 the guard for row -1) and span mode.
    int DirectArcBody(int cx, int cy, int sx, int sy, int ex, int ey, int width, bool clockwise, bool solid);
    void SpanFill(int64_t x0, int64_t x1, int64_t row);
    void ArcTableRows(std::vector<int32_t>& table, int64_t from, int64_t to, int32_t value);
    void ArcEdge(int cx, int cy, int ox, int oy, int64_t k, std::vector<int32_t>& table, int64_t* farRow);
    void DirectArcEndCap(int cx, int cy, int ox, int oy, double r, int h, int which);
    std::vector<int32_t> m_arcLeft, m_arcRight;
    bool m_arcTables = false;
    // How SpanFill cuts a run by its row's bounds (both included): the parts up to the left bound
    // and from the right bound, the part between the bounds, the part up to the left bound, the
    // part from the left bound.
    enum class ArcSpan { Outside = 0, Between = 1, UpToLeft = 2, FromLeft = 3 };
    ArcSpan m_arcSpanMode = ArcSpan::Outside;
    int m_arcFrameTop = 0, m_arcRows = 0, m_arcWidth = 0;
    int64_t m_arcCentreRow = 0;
    // Row bounds of the thick-segment scan, kept to save an allocation per stroke.
    std::vector<int> m_scanLeft;
    std::vector<int> m_scanRight;
};

class CVXMemSurfMgr : public CVXViewSurfMgr {
public:
    // Maps the world rectangle onto the device rectangle of the given device context.
    CVXMemSurfMgr(Gdi* dc, const CVXRect* world, int left, int top, int right, int bottom);

    void UpdateUnitsPerPixel() override {}
    int GetWorldUnitsPerPixel() const override;
    int MemWorldToDeviceX(int x) const override;
    int MemWorldToDeviceY(int y) const override;
    int FlashAtWorldPoint(int x, int y, int r, bool filled) override;
    virtual int MemDeviceToWorldX(int x) const;
    virtual int MemDeviceToWorldY(int y) const;
    // An exact raster of width x height pixels whose lower-left pixel corner is the world point
    // (left, bottom), at pixelsPerUnit: pixel (c, r) covers world x from left + c / scale to
    // left + (c + 1) / scale and the rows from the top down.
    void SetExactMapping(double left, double bottom, double pixelsPerUnit, int width, int height);
    // Draws into an 8-bit raster of its own (BackSurface()->BackBuffer()) instead of the device
    // context, with the engine's direct writes wherever Mix Colors is off: for pictures that
    // nothing but the engine draws (images of whole jobs).
    void UseOwnRaster(int width, int height);
    // The same on rows firstRow to firstRow + rowCount - 1 of a picture's pixels (which must
    // outlive the manager; the stride of an 8-bit DIB of its width): the band's surface has its device origin on firstRow, so every write
    // outside those rows is clipped away. Bands of one picture can be drawn by threads of their own.
    void UseBand(const IndexedPixels& picture, int firstRow, int rowCount);

private:
    void UseRasterBuffer(std::unique_ptr<CDib> dib, int originY);
};

// The texts of the message ids used here.
QString RenderString(int id);
