// The page logic of a print or preview run: the sheet and the settings, the layout of tiles and
// layer pages, the positioning on a page and the drawing of the job onto it.

#include "view/vxprintrun.h"

#include "view/vxprintdlg.h"
#include "view/vxview.h"

#include "render/vxcolor.h"
#include "render/vxviewsurfmgr.h"

#include "document/docshell.h"
#include "foundation/stringcache.h"
#include "foundation/vxlayeriter.h"
#include "vx/print.h"
#include "vxdb/vxdrawref.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"
#include "vxgdi/indexedgdi.h"
#include "vxgdi/indexedimage.h"
#include "vxgdi/qpaintergdi.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// The view whose run is open; no second run starts meanwhile.
CVXView* g_pPrintingView = nullptr;

// The preview's picture of a page: an image of at most this resolution, scaled onto the page.
constexpr int kPreviewDpi = 150;
// Rows of a page image handed to the printer at a time.
constexpr int kImageStripRows = 256;

// The function-local static is built on first use and handed out by reference, so
// VXSetFilteredExtentsFn can swap it in place. While it holds no function, PrintExtents falls back
// to VXMarkedExtentsFromModel.
VXFilteredExtentsFn& FilteredExtents()
{
    static VXFilteredExtentsFn fn;
    return fn;
}

// Device units to 0.01 mm, rounded as the platform's conversion does.
int64_t ToHimetric(int units, int dpi)
{
    // Half the dpi is added with the sign of the value, so halves round away from zero. 4961 units
    // at 600 dpi give (12600940 + 300) / 600 = 21002, that is 210.02 mm. A dpi of zero or less
    // gives 0, which TileLayout then refuses.
    return dpi > 0 ? (int64_t(units) * 2540 + (units >= 0 ? dpi / 2 : -dpi / 2)) / dpi : 0;
}

// The pages of a run's layer group: one per physical layer that holds a layer of it, and one
// for its layers on no physical layer.
int CountLayerPages(CVXJob* job, const CVXLayerGroup& group)
{
    // The pages are counted by walking the same kind of iterator that PreparePage later steps
    // through, so the count and the printed pages follow one rule.
    CVXPhysicalLayerIterator it(job, true, 0, true, true, &group);
    int count = 0;
    while (it.Next())
        ++count;
    return count;
}

// The font of the printouts: Arial where there is one, else the usual sans faces of this system,
// else any; false when there is none at all.
bool ChoosePrintFont(int dpi, QFont* font)
{
    // The first face found wins and the later ones are not tried.
    return FindPrinterFont(LoadStr(IDS_PRINT_FONT), dpi, font) ||
           FindPrinterFont(QStringLiteral("Liberation Sans"), dpi, font) ||
           FindPrinterFont(QStringLiteral("DejaVu Sans"), dpi, font) || FindPrinterFont(QString(), dpi, font);
}

} // namespace

// ---- the seams: banner picture and marked extents ----

VXFilteredExtentsFn VXSetFilteredExtentsFn(VXFilteredExtentsFn fn)
{
    // The previous function is returned so that the caller can put it back; an empty one brings
    // back the built-in calculation.
    return std::exchange(FilteredExtents(), std::move(fn));
}

// Joins the boxes of the lines and points that pass the filter, over the data layers of the group.
// Returns false when nothing was found, and out is written in that case too, with the empty
// rectangle, so callers must look at the result first.
bool VXMarkedExtentsFromModel(CVXJob& job, CVXRect* out, int filter, const CVXLayerGroup& group, bool ballStick,
                              bool firstPanelOnly)
{
    CVXRect all = CVXRect::Empty();
    CVXDataLayerIterator layers(&job, false, 0, true, -1, &group);
    while (layers.Next()) {
        CVXDataLayer* layer = layers.GetCurrentLayer();
        if (!layer)
            continue;
        // The minimum keeps a layer without placements at zero passes instead of asking for a
        // first one.
        const int count = firstPanelOnly ? std::min(1, layer->GetStepAndRepeatCount()) : layer->GetStepAndRepeatCount();
        for (int i = 0; i < count; ++i) {
            const CVXStepAndRepeatInfo* placement = layer->GetNthStepAndRepeat(i);
            // A placement with either of the two low bits of its edit code set does not count
            // towards the extents.
            if (!placement || (placement->GetEditCode() & 3))
                continue;
            const auto include = [&](CVXDrawRef& ref) {
                CVXRect box, centre;
                // The second rectangle is asked for only in ball-and-stick style, where it
                // replaces the bounding box. An object whose box cannot be had adds nothing.
                if (ref.GetBoundBox(&box, ballStick ? &centre : nullptr)) {
                    const CVXRect& r = ballStick ? centre : box;
                    all.Include(r);
                }
            };
            CVXLineRef lines(layer, unsigned(filter), placement, 3, 0);
            while (lines.Next())
                include(lines);
            CVXPointRef points(layer, unsigned(filter), placement, 3, 0);
            while (points.Next())
                include(points);
        }
    }
    if (out)
        *out = all;
    return !all.IsEmpty();
}

// ---- the run ----

CVXPrintRun::CVXPrintRun(CVXView& view) : m_view(view), m_pJob(view.GetJob()) {}

// Covers a run that was opened but never reached End. The check of m_open matters: a run that was
// refused must not release the claim of another run on the same view.
CVXPrintRun::~CVXPrintRun()
{
    if (m_open && g_pPrintingView == &m_view)
        g_pPrintingView = nullptr;
}

bool CVXPrintRun::InProgress()
{
    return g_pPrintingView != nullptr;
}

// The settings are shared by the runs and outlive them, which is how the next sheet starts from
// the last choices. The method is const, yet what it returns can be changed.
CVXPrintInfo& CVXPrintRun::Settings() const
{
    return LastPrintInfo();
}

// Without a job there is nowhere to log to, so the text goes to a message box and the level is
// dropped.
void CVXPrintRun::Warn(const QString& text, int level) const
{
    if (m_pJob)
        m_pJob->Warn(text, nullptr, level);
    else
        MessageBoxText(text);
}

// Finds how much of the world one page holds at 1:1 and how many pages cover the extents, rounding
// up. 4800 units at 600 dpi are 20320 hundredths of a millimetre, or 203200000 nm; extents
// 300000000 nm wide then take 2 columns, and extents of exactly 203200000 nm take 1.
bool CVXPrintRun::TileLayout(const CVXRect& extents, const QRect& drawing, int dpiX, int dpiY, int* tileCx,
                             int* tileCy, int64_t* columns, int64_t* rows)
{
    // The page shows the board at 1:1: its drawing rectangle in nanometres.
    const int64_t cx = ToHimetric(drawing.width(), dpiX) * 10000;
    const int64_t cy = ToHimetric(drawing.height(), dpiY) * 10000;
    // Tile sizes are kept as int, so a page too large for that is refused along with one that has
    // no room. The outputs are untouched on this return.
    if (cx <= 0 || cy <= 0 || cx > kVXIntMax || cy > kVXIntMax)
        return false;
    *tileCx = int(cx);
    *tileCy = int(cy);
    *columns = (extents.Width() - 1 + cx) / cx;
    *rows = (extents.Height() - 1 + cy) / cy;
    // Extents of zero width or height give zero columns or rows here, and so false.
    return *columns > 0 && *rows > 0;
}

// Tests in order that there are layers, an area and an acceptable number of pages, and warns about
// the first that fails. It names m_group in its message, so the group must be set before the call.
bool CVXPrintRun::CheckLayout(const CVXPrintInfo& s, const vx::PrintInfo& info, int layerPages)
{
    if (layerPages <= 0) {
        Warn(QStringLiteral("There is nothing to print: no layer of \"%1\" holds data.").arg(m_group->GetText()), 2);
        return false;
    }
    if (s.m_rectExtents.Width() <= 0 || s.m_rectExtents.Height() <= 0) {
        Warn(QStringLiteral("There is nothing to print: the print extents are empty."), 2);
        return false;
    }
    // Snapshot and fit-to-page put the whole picture on one sheet, so they keep a single tile.
    int64_t tiles = 1;
    if (s.m_nFormat == kPrintBoard || s.m_nFormat == kPrintBed) {
        // The page as the printer is set up now; the print dialog may still change it, and the
        // run checks again when it begins.
        const VXPageFrameLayout frame =
            VXLayoutPageFrame(info.m_rectDraw, info.m_nResolution, info.m_nResolution, s.m_bHeaders, s.m_nElements,
                              s.m_bLayerPerPage, FrameMetrics(s, info));
        int cx = 0, cy = 0;
        int64_t columns = 0, rows = 0;
        if (!TileLayout(s.m_rectExtents, frame.drawing.ToQRect(), info.m_nResolution, info.m_nResolution, &cx, &cy,
                        &columns, &rows)) {
            Warn(QStringLiteral("The page leaves no room to print at 1:1."), 2);
            return false;
        }
        tiles = columns * rows;
    }
    // The tiles repeat for each layer page while the banner comes once: 4 layer pages on 2 by 3
    // tiles with a banner make 4 * 6 + 1 = 25 pages. The sum is in 64 bits so that a huge board
    // cannot wrap past the limit.
    const int64_t pages = int64_t(s.m_bLayerPerPage ? layerPages : 1) * tiles + (s.m_bBanner ? 1 : 0);
    if (pages > kPrintMaxPages) {
        Warn(QStringLiteral("This print would take %1 pages; at most %2 pages can be printed at once.")
                 .arg(pages)
                 .arg(kPrintMaxPages),
             2);
        return false;
    }
    return true;
}

// Gives the world area to print for the chosen format, with its edges in order. A failure is
// reported as a zero rectangle, which CheckLayout turns into a warning.
CVXRect CVXPrintRun::PrintExtents(const CVXPrintInfo& s) const
{
    const CVXViewInfo& options = VXViewInfo();
    const bool ballStick = options.drawStyle == kVXDrawStyleBallAndStick;
    CVXRect extents(0, 0, 0, 0);
    switch (s.m_nFormat) {
    case kPrintSnapshot:
        m_view.GetVisibleRect(&extents);
        break;
    case kPrintFitToPage:
        // This call is paired with LowerBusy below, so no return may come between the two.
        if (s.m_bSelectedOnly) {
            // The editing library's filtered extents; it holds the job's view updates meanwhile.
            m_pJob->SetDoNotUpdateViews(1);
            const VXFilteredExtentsFn& fn = FilteredExtents();
            const bool found = fn ? fn(*m_pJob, &extents, 16, *m_group, ballStick, s.m_bFirstPanelOnly)
                                  : VXMarkedExtentsFromModel(*m_pJob, &extents, 16, *m_group, ballStick,
                                                             s.m_bFirstPanelOnly);
            m_pJob->LowerBusy();
            // The zero rectangle replaces whatever the search left behind, because Normalize still
            // runs on it and CheckLayout has to see that it has no width.
            if (!found)
                extents = CVXRect(0, 0, 0, 0);
            break;
        }
        // Fit to page without the selection covers the same area as a board print; only the
        // scaling differs later.
        [[fallthrough]];
    case kPrintBoard:
        if (!m_pJob->GetNamedLayersExtents(&extents, *m_group, ballStick, s.m_bFirstPanelOnly))
            extents = CVXRect(0, 0, 0, 0);
        break;
    default:
        extents = m_pJob->GetBedExtents();
        break;
    }
    extents.Normalize();
    return extents;
}

// Collects the choices in a local copy and makes them the shared settings only once
// DoPreparePrinting has agreed. A return of false therefore leaves no run open; after true, the
// run stays claimed until End or the destructor.
bool CVXPrintRun::Prepare(vx::PrintInfo& info)
{
    // The job is fetched again since the view may show another one than when this object was made.
    m_pJob = m_view.GetJob();
    if (!m_pJob)
        return false;
    const CVXViewInfo& options = VXViewInfo();
    // Null means that nothing was printed before, in which case the layer group starts as
    // "Visible" and the settings keep their defaults.
    const CVXPrintInfo* last = g_pLastPrintInfo;
    m_group = std::make_unique<CVXLayerGroup>(last ? last->m_strLayers : QStringLiteral("Visible"), 2, 5);
    info.m_nCurPage = 1;
    if (info.Printer()) {
        info.m_nResolution = info.Printer()->resolution();
        // Only the size of the printable area is kept, moved to 0,0, because the page is drawn
        // relative to that corner. Without a printer the values already in info stay.
        info.m_rectDraw = QRect(QPoint(0, 0), info.Printer()->pageRect(QPrinter::DevicePixel).toRect().size());
    }

    // The settings of this run; they become the last print settings once the print dialog agreed.
    CVXPrintInfo run;
    if (last)
        run.CopySettings(*last);
    if (!info.m_bDirect) {
        CVXPrintDlg sheet(info.m_bPreview ? QStringLiteral("Print Preview Setup") : QStringLiteral("Print Setup"),
                          info.m_bPreview);
        CVXPrintGeneralDlg general(m_pJob, m_view.IsBottomSideView() != 0);
        CVXPrintBannerDlg banner;
        CVXHeaderFooterDlg headers;
        sheet.AddPage(&general);
        sheet.AddPage(&banner);
        sheet.AddPage(&headers);
        sheet.SetNoApplyButton();
        sheet.SetHasHelp();
        // The sheet is not shown while a run of any view is open.
        if (InProgress())
            return false;
        if (sheet.DoModal() != vx::IDOK)
            return false;
        // This is only a notice; the run goes on with the layers together on one page.
        if (options.negativeMode == 0 && general.m_bLayerPerPage == 0)
            Warn(LoadStr(IDS_PRINT_TRUE_FILM), 3);
        // The group must take the chosen layers before the pages are counted and the extents
        // measured below, as both read it.
        m_group->SetText(general.m_strLayers);
        ApplyPrintSheet(run, general, banner, headers);
    } else if (options.negativeMode == 0) {
        // With no sheet to ask, a direct print in this mode always gives each physical layer its
        // own page.
        run.m_bLayerPerPage = true;
    }
    // A direct print without last settings prints "Visible", which the settings then remember.
    run.m_strLayers = m_group->GetText();
    const int layerPages = CountLayerPages(m_pJob, *m_group);
    run.m_rectExtents = PrintExtents(run);
    // For these two formats the number of pages is known now. A tiled print depends on the paper,
    // which the print dialog may still change, so its end is left open and PreparePage finds it.
    const bool oneSheet = run.m_nFormat == kPrintSnapshot || run.m_nFormat == kPrintFitToPage;
    if (!info.m_bDirect) {
        // With 3 layer pages and a banner this is 4 pages, of which the preview shows 2 at a time.
        const int n = (run.m_bLayerPerPage ? layerPages : 1) + (run.m_bBanner ? 1 : 0);
        info.SetMinPage(1);
        info.SetMaxPage(oneSheet ? std::clamp(n, 1, vx::kPrintOpenEnded) : vx::kPrintOpenEnded);
        info.m_nNumPreviewPages = oneSheet ? std::clamp(n, 1, 2) : 2;
    }
    // A run that would print nothing sensible is refused before the print dialog. The sheet's
    // choices stay for the next sheet, to be corrected rather than made again.
    if (!CheckLayout(run, info, layerPages)) {
        if (!info.m_bDirect) {
            CVXPrintInfo& kept = LastPrintInfo();
            kept.m_pLayerIterator.reset();
            kept.CopySettings(run);
        }
        return false;
    }
    // The user may still cancel here, and nothing shared has been changed yet.
    if (!m_view.DoPreparePrinting(info))
        return false;
    if (info.m_bDirect)
        info.SetMaxPage(vx::kPrintOpenEnded);

    // From here on the run counts as open and other runs are kept out.
    g_pPrintingView = &m_view;
    m_open = true;
    CVXPrintInfo& s = LastPrintInfo();
    s.m_pLayerIterator.reset();
    s.CopySettings(run);
    // Zero means that no page was prepared yet, which makes PreparePage position itself from
    // scratch. Clearing m_bRotated lets PrintPage decide the best fit anew.
    s.m_nLastPage = 0;
    s.m_bRotated = false;
    s.m_rectExtents = run.m_rectExtents;
    info.m_lpUserData = &s;
    s.m_pLayerIterator =
        std::make_unique<CVXPhysicalLayerIterator>(m_pJob, !s.m_bBottomView, 0, true, true, m_group.get());
    // Layers sharing a page count as one layer page, so the page arithmetic needs no separate case
    // for them.
    s.m_nLayerPages = s.m_bLayerPerPage ? layerPages : 1;

    if (!info.m_bPreview) {
        // A range or selection chosen by the user is kept; otherwise the range is filled in. It is
        // exact only for a single sheet with its optional banner, and open for the rest, where
        // PreparePage stops the run.
        if (!info.m_range.selection && !info.m_range.pageNumbers) {
            info.m_range.fromPage = 1;
            info.m_range.toPage = !oneSheet || s.m_bLayerPerPage ? vx::kPrintOpenEnded : (s.m_bBanner ? 2 : 1);
        }
    } else {
        info.m_nCurPage = 1;
        info.SetMinPage(1);
        // A direct preview skipped the page count above, so the limits are set here for both ways
        // in.
        const int n = s.m_nLayerPages + (s.m_bBanner ? 1 : 0);
        info.SetMaxPage(oneSheet ? std::clamp(n, 1, vx::kPrintOpenEnded) : vx::kPrintOpenEnded);
        info.m_nNumPreviewPages = oneSheet ? std::clamp(n, 1, 2) : 2;
    }
    return true;
}

// Measures the text that the page frame must leave room for. CheckLayout calls it before Begin has
// chosen a font, so it works on a copy and leaves the settings alone.
VXFrameMetrics CVXPrintRun::FrameMetrics(const CVXPrintInfo& s, const vx::PrintInfo& info)
{
    QFont font = s.m_logFont;
    if (font.pixelSize() <= 0) {
        // Before the run has chosen its font (the check before the print dialog).
        ChoosePrintFont(info.m_nResolution, &font);
    }
    const QFontMetrics fm(font);
    QFont small = font;
    // Nine points in device pixels: 9 * 600 / 72 = 75 at 600 dpi. Sizes in pixels keep the metrics
    // in the printer's units.
    small.setPixelSize(std::max(1, 9 * info.m_nResolution / 72));
    VXFrameMetrics m;
    m.lineHeight = fm.height();
    m.dateWidth = fm.horizontalAdvance(s.m_strDate);
    m.creatorHeight = QFontMetrics(small).height();
    return m;
}

// Fixes what stays the same for the whole run: font, date, drawing rectangle, tiles, surface
// manager and orientation. Font and date come first because the frame is measured with them, and
// the tiles come after the frame because they fill what it leaves.
void CVXPrintRun::Begin(QPainter&, vx::PrintInfo& info)
{
    CVXPrintInfo& s = Settings();
    const int dpi = info.m_nResolution;
    m_dpi = dpi;
    // Printing goes on with the default font at 12 points, 100 pixels at 600 dpi.
    if (!ChoosePrintFont(dpi, &s.m_logFont)) {
        Warn(LoadStr(IDS_PRINT_NO_FONTS), 1);
        s.m_logFont = QFont();
        s.m_logFont.setPixelSize(std::max(1, 12 * dpi / 72));
    }
    s.m_strDate = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MMM-yyyy HH:mm:ss"));

    // The drawing rectangle every page leaves inside its frame.
    const QRect printable = info.m_rectDraw;
    const VXPageFrameLayout frame = VXLayoutPageFrame(printable, dpi, dpi, s.m_bHeaders, s.m_nElements,
                                                      s.m_bLayerPerPage, FrameMetrics(s, info));
    // From here m_rectDraw is the area inside the frame and no longer the whole printable page.
    info.m_rectDraw = frame.drawing.ToQRect();

    if (s.m_nFormat == kPrintSnapshot || s.m_nFormat == kPrintFitToPage) {
        s.m_rectTile = s.m_rectExtents;
        s.m_nColumns = s.m_nRows = 1;
        s.m_sizeTileCx = s.m_sizeTileCy = 0;
    } else {
        int cx = 0, cy = 0;
        int64_t columns = 0, rows = 0;
        // The count is repeated with the paper that was finally chosen. Returning here leaves no
        // surface manager, and that makes PreparePage end the run as well.
        if (!TileLayout(s.m_rectExtents, info.m_rectDraw, dpi, dpi, &cx, &cy, &columns, &rows) ||
            columns * rows * s.m_nLayerPages + (s.m_bBanner ? 1 : 0) > kPrintMaxPages) {
            // The page chosen in the print dialog cannot carry the run.
            Warn(QStringLiteral("The page leaves no room to print at 1:1."), 2);
            info.Abort();
            return;
        }
        s.m_sizeTileCx = cx;
        s.m_sizeTileCy = cy;
        const CVXRect& e = s.m_rectExtents;
        // World y grows upwards and bottom holds the larger value, so the first tile lies at the
        // upper left of the board. For extents 0,0 to 300,250 and a tile of 200 by 100 it is 0,150
        // to 200,250. The sums saturate rather than wrap near the ends of the coordinate range.
        s.m_rectTile = CVXRect(e.left, SaturateToInt(int64_t(e.bottom) - cy), SaturateToInt(int64_t(e.left) + cx), e.bottom);
        s.m_nColumns = int(columns);
        s.m_nRows = int(rows);
    }
    // The device rectangle starts at 0,0; the painter's translation in DrawPicture puts it in its
    // place on the page.
    s.m_rectDevice = QRect(QPoint(0, 0), info.m_rectDraw.size());
    // Columns and rows count from 1.
    s.m_nColumn = s.m_nRow = 1;

    VXViewDrawInfo draw;
    draw.drawStyle = VXViewInfo().drawStyle;
    m_pPrintSurfMgr = std::make_unique<CVXViewSurfMgr>(nullptr, nullptr, true, nullptr, &draw);
    m_pPrintSurfMgr->SetDeviceRect(CVXRect(0, 0, s.m_rectDevice.width(), s.m_rectDevice.height()));
    m_pPrintSurfMgr->SetVisibleWorldRect(s.m_rectTile.left, s.m_rectTile.top, s.m_rectTile.right, s.m_rectTile.bottom);
    if (s.m_rectTile.Width() > 0 && s.m_rectTile.Height() > 0 && s.m_rectDevice.width() > 0 &&
        s.m_rectDevice.height() > 0)
        m_pPrintSurfMgr->FitVisibleRectToDevice();

    s.m_ptCentre = s.m_rectExtents.CenterPoint();
    s.m_pOrientation.reset();
    if (s.m_bBottomView || s.m_bBestFit) {
        auto orientation = std::make_unique<CVXOrthoTransformAndOffset>();
        if (s.m_bBottomView) {
            orientation->matrix = CVXOrthoTransformMatrix(4);
            int32_t x = s.m_ptCentre.x, y = s.m_ptCentre.y;
            orientation->matrix.Transform(x, y);
            // The offset brings the centre back to where it was, so the board is mirrored in
            // place. A centre at x = 50 becomes -50, which gives dx = 100, and a point at 20 lands
            // on 80.
            orientation->dx = SaturateToInt(int64_t(s.m_ptCentre.x) - x);
            orientation->dy = SaturateToInt(int64_t(s.m_ptCentre.y) - y);
        }
        s.m_pOrientation = std::move(orientation);
    }
    s.m_nTotalPages = int64_t(s.m_nLayerPages) * s.m_nRows * s.m_nColumns + (s.m_bBanner ? 1 : 0);
}

// Decides whether the page exists and sets the tile and the layer iterator for it, which PrintPage
// then relies on. The first page and preview pages are reached by calculation, later printed pages
// by one step from the page before.
void CVXPrintRun::PreparePage(vx::PrintInfo& info)
{
    CVXPrintInfo& s = Settings();
    CVXPhysicalLayerIterator* it = s.m_pLayerIterator.get();
    const int64_t page = info.m_nCurPage;
    if (!it || !m_pPrintSurfMgr) {
        info.m_bContinuePrinting = false;
        return;
    }
    // The page just prepared (the preview shows it again) needs nothing.
    if (page == s.m_nLastPage) {
        info.m_bContinuePrinting = true;
        return;
    }
    // This must be read before m_nLastPage is overwritten below.
    const bool first = s.m_nLastPage == 0;
    s.m_nLastPage = page;
    // The banner uses up no layer and no tile. The page after it counts as following in order, and
    // finds the iterator still unstepped.
    if (s.m_bBanner && page == 1) {
        info.m_bContinuePrinting = true;
        return;
    }
    const bool tiled = s.m_nFormat == kPrintBoard || s.m_nFormat == kPrintBed;
    if (info.m_bPreview || first) {
        // Any page: from the start of the layers, the tile and the layer page it is.
        int64_t n = page - (s.m_bBanner ? 1 : 0);
        it->Reset();
        // Layer pages run fastest, then columns, then rows. Page 8 with a banner, 3 layer pages
        // and 2 columns gives n = 7 and k = 2, hence row 2, column 1, and n becomes 1: the first
        // layer page of that tile.
        const int64_t k = (n - 1) / std::max(1, s.m_nLayerPages);
        if (tiled) {
            const int64_t row = k / std::max(1, s.m_nColumns) + 1, column = k % std::max(1, s.m_nColumns) + 1;
            // A page past the last row does not exist and ends the run.
            if (row > s.m_nRows) {
                info.m_bContinuePrinting = false;
                return;
            }
            s.SetTileOrigin({int32_t(column), int32_t(row)});
            n -= k * s.m_nLayerPages;
        }
        // With the layers on one page the iterator stays at its start, and the drawing itself runs
        // through it.
        if (s.m_bLayerPerPage)
            for (int64_t i = 0; i < n; ++i)
                it->Next();
        info.m_bContinuePrinting = true;
        return;
    }
    // The pages after the first come in order.
    m_pPrintSurfMgr->ResetDrawState();
    if (!tiled) {
        if (s.m_bLayerPerPage)
            info.m_bContinuePrinting = it->Next();
        else if (s.m_bBanner)
            info.m_bContinuePrinting = page <= 2;
    } else if (!s.m_bLayerPerPage) {
        // The iterator is done once the previous page has drawn its layers, so it is time for the
        // next tile. After a banner nothing was drawn yet, and the current tile is still to come.
        if (it->IsDone()) {
            if (!s.NextTile()) {
                info.m_bContinuePrinting = false;
            } else {
                it->Reset();
                info.m_bContinuePrinting = true;
            }
        } else {
            info.m_bContinuePrinting = true;
        }
    } else if (it->Next()) {
        // The layers of one tile are finished before the next tile begins, and the iterator then
        // starts over for it.
        info.m_bContinuePrinting = true;
    } else if (s.NextTile()) {
        it->Reset();
        info.m_bContinuePrinting = it->Next();
    }
}

// Draws one page from the state PreparePage left: the banner alone, or the frame followed by the
// picture.
void CVXPrintRun::PrintPage(QPainter& painter, vx::PrintInfo& info)
{
    CVXPrintInfo& s = Settings();
    CVXPhysicalLayerIterator* it = s.m_pLayerIterator.get();
    if (!it || !m_pPrintSurfMgr)
        return;
    if (s.m_bBanner && info.m_nCurPage == 1) {
        PrintTitleBlock(painter, info);
        return;
    }
    if (s.m_bLayerPerPage) {
        QString title;
        if (!PageTitle(&title))
            return;
        PrintPageFrame(painter, info, &title);
        // A preview may draw the same page again without preparing it, so the layers already drawn
        // have to be gone back over. Here only the data layers restart, as a full reset would lose
        // the physical layer of this page.
        it->RewindDataLayers();
    } else {
        PrintPageFrame(painter, info, nullptr);
        it->Reset();
    }

    CVXViewSurfMgr& mgr = *m_pPrintSurfMgr;
    // Best fit: decided on the first drawing page and kept for the run.
    if (s.m_bBestFit && !s.m_bRotated) {
        CVXRect tile = s.m_rectTile;
        if (s.FitRotation(info.m_rectDraw, tile)) {
            s.m_rectTile = tile;
            // The tile has changed shape, so the scale has to be worked out again for the page.
            mgr.SetDeviceRect(CVXRect(0, 0, info.m_rectDraw.width(), info.m_rectDraw.height()));
            mgr.SetVisibleWorldRect(tile.left, tile.top, tile.right, tile.bottom);
            if (tile.Width() > 0 && tile.Height() > 0)
                mgr.FitVisibleRectToDevice();
        }
    }
    const CVXPoint origin{s.m_rectTile.left, s.m_rectTile.top};
    mgr.SetWorldOrigin(&origin);
    mgr.SetVisibleWorldRect(s.m_rectTile.left, s.m_rectTile.top, s.m_rectTile.right, s.m_rectTile.bottom);
    mgr.m_intReduction = false;
    if (s.m_nFormat == kPrintSnapshot) {
        // The frame's area takes the picture's proportions.
        CVXRect d(mgr.WorldToDeviceX(s.m_rectTile.left), mgr.WorldToDeviceY(s.m_rectTile.bottom),
                  mgr.WorldToDeviceX(s.m_rectTile.right), mgr.WorldToDeviceY(s.m_rectTile.top));
        // Device y runs against world y, so the corners may come out in reverse order.
        d.Normalize();
        mgr.SetDeviceRect(d);
        if (d.Width() > 0 && d.Height() > 0 && s.m_rectTile.Width() > 0 && s.m_rectTile.Height() > 0)
            mgr.FitVisibleRectToDevice();
        // The clip below and the drawing use this rectangle, so it shrinks along with the picture.
        info.m_rectDraw.setSize(QSize(int(d.Width()), int(d.Height())));
    }
    const CVXRect device = mgr.DeviceRect();
    // Only the size is kept, since the position comes from the painter.
    mgr.SetDeviceRect(CVXRect(0, 0, SaturateToInt(device.Width()), SaturateToInt(device.Height())));

    painter.save();
    if (!info.m_bPreview)
        painter.setClipRect(info.m_rectDraw);
    DrawPicture(painter, info);
    painter.restore();
}

// False means that there is no page to print, which differs from true with an empty title.
bool CVXPrintRun::PageTitle(QString* title) const
{
    const CVXPrintInfo& s = Settings();
    const CVXPhysicalLayerIterator* it = s.m_pLayerIterator.get();
    title->clear();
    if (!s.m_bLayerPerPage || !it || it->IsDone() || !m_pJob)
        return false;
    // The page of the layers on no physical layer has an empty title.
    if (it->IsInUnassignedPass())
        return true;
    const int phys = it->GetCurrentPhysicalLayer();
    const CVXPhysicalLayer* layer = m_pJob->GetNthPhysicalLayer(phys);
    *title = layer ? layer->GetName() : QString();
    // A layer without a name is called by its number less one, so physical layer 3 shows as 2.
    if (title->isEmpty())
        *title = FormatStr(IDS_PRINT_PHYSICAL_LAYER, phys - 1);
    return true;
}

// Draws straight to the printer where it can, and through an image for a preview or mixed colours.
// Failures of either way are gathered into one flag, which decides at the end whether the print is
// aborted.
void CVXPrintRun::DrawPicture(QPainter& painter, vx::PrintInfo& info)
{
    CVXPrintInfo& s = Settings();
    const CVXViewInfo& options = VXViewInfo();
    bool drawn = false;
    try {
        if (info.m_bPreview) {
            // At 600 dpi the scale is 150 / 600 = 0.25; a device coarser than the preview
            // resolution keeps 1.0, as enlarging would add no detail.
            drawn = DrawPictureThroughImage(painter, info, std::min(1.0, double(kPreviewDpi) / info.m_nResolution));
        } else if (options.mixedColours) {
            // Colours mixed by raster operations exist only on an image.
            drawn = DrawPictureThroughImage(painter, info, 1.0);
        } else {
            painter.save();
            painter.translate(info.m_rectDraw.topLeft());
            {
                const CVXColor colours(COLORREF(0));
                QPainterGdi gdi(&painter, colours.ToRgbTable(), true);
                CVXViewSurface* surface = m_pPrintSurfMgr->BackSurface();
                surface->SetDc(&gdi);
                surface->ResetSelectionCache();
                // The surface outlives the local gdi object and must not keep a pointer to it.
                // Being declared later, this guard runs first when the block is left, also by an
                // exception.
                struct Detach {
                    CVXViewSurface* surface;
                    ~Detach() { surface->SetDc(nullptr); }
                } detach{surface};
                m_pPrintSurfMgr->BeginDraw(QPoint(0, 0));
                m_view.DrawJobLayers(m_pJob, m_pPrintSurfMgr.get(),
                                     CVXRect(0, 0, info.m_rectDraw.width(), info.m_rectDraw.height()),
                                     s.m_pOrientation.get(), nullptr, &s);
                // What is still buffered has to reach the painter before its translation is
                // undone.
                gdi.Flush();
            }
            painter.restore();
            drawn = true;
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is left to the caller; other exceptions end the print with a
        // message.
        throw;
    } catch (...) {
        drawn = false;
    }
    if (!drawn) {
        // A page that could not be drawn ends the print: nothing of it is kept, and the user is told.
        info.Abort();
        Warn(LoadStr(IDS_PRINTING_ERROR), 3);
    }
}

// Draws the tile on an indexed image with a surface manager of its own, because the run's manager
// is scaled to the printer, and then stretches the image over the drawing rectangle. It has no
// failing return: errors leave it as exceptions.
bool CVXPrintRun::DrawPictureThroughImage(QPainter& painter, vx::PrintInfo& info, double scale)
{
    CVXPrintInfo& s = Settings();
    const CVXViewInfo& options = VXViewInfo();
    const QRect target = info.m_rectDraw;
    // Rounding up keeps the last partial pixel, so 4801 units at 0.25 give 1201, and even a tiny
    // target has an image of one pixel.
    const int w = std::max(1, int(std::ceil(target.width() * scale))), h = std::max(1, int(std::ceil(target.height() * scale)));
    IndexedImage image(w, h);
    // White paper; black for mixed colours, whose black background turns white afterwards.
    image.Fill(options.mixedColours ? 0 : 15);
    IndexedGdi gdi(image.Pixels());
    VXViewDrawInfo draw;
    draw.drawStyle = options.drawStyle;
    draw.mixColors = options.mixedColours;
    CVXViewSurfMgr mgr(nullptr, nullptr, true, &gdi, &draw);
    mgr.SetDeviceRect(CVXRect(0, 0, w, h));
    mgr.SetVisibleWorldRect(s.m_rectTile.left, s.m_rectTile.top, s.m_rectTile.right, s.m_rectTile.bottom);
    if (s.m_rectTile.Width() > 0 && s.m_rectTile.Height() > 0)
        mgr.FitVisibleRectToDevice();
    const CVXPoint origin{s.m_rectTile.left, s.m_rectTile.top};
    mgr.SetWorldOrigin(&origin);
    mgr.BeginDraw(QPoint(0, 0));
    m_view.DrawJobLayers(m_pJob, &mgr, CVXRect(0, 0, w, h), s.m_pOrientation.get(), nullptr, &s);

    IndexedColourTable table = CVXColor(COLORREF(0)).ToRgbTable();
    if (options.mixedColours)
        for (QRgb& c : table)
            if ((c & 0x00FFFFFFu) == 0)
                c = qRgb(255, 255, 255);
    const QList<QRgb> colours(table.begin(), table.end());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Strips keep what the printer converts small.
    for (int y = 0; y < h; y += kImageStripRows) {
        const int rows = std::min(kImageStripRows, h - y);
        // The strip refers to the rows of the image without copying them, so the image must live
        // until it is drawn. The stride is passed since a row may be longer than its pixels.
        QImage strip(image.Row(y), w, rows, image.Stride(), QImage::Format_Indexed8);
        strip.setColorTable(colours);
        // Dividing by the scale leads back to device units: row 256 at 0.25 starts 1024 units
        // below the top. Fractions are kept so that neighbouring strips meet.
        const QRectF to(target.left(), target.top() + y / scale, w / scale, rows / scale);
        painter.drawImage(to, strip);
    }
    painter.restore();
    return true;
}

// Closes the run and lets others start. The shared settings stay for the next sheet, so what
// belongs to this run alone is removed from them here.
void CVXPrintRun::End(vx::PrintInfo& info)
{
    CVXPrintInfo& s = Settings();
    info.m_lpUserData = nullptr;
    m_pPrintSurfMgr.reset();
    if (g_pPrintingView == &m_view)
        g_pPrintingView = nullptr;
    // With this cleared, the destructor leaves alone a run that the same view may have opened
    // since.
    m_open = false;
    s.m_pOrientation.reset();
    // The iterator points into the job, which may go before the next run.
    s.m_pLayerIterator.reset();
}
