/*
 * Holds the state of a print job's settings and walks its tile rectangle over the columns and rows
 * of a tiled print. Tile moves are relative to the current column and row, so rectangle and
 * counters must change together. One shared instance keeps the last settings, created on demand
 * and freed explicitly.
 */
#include "view/vxprintinfo.h"

#include "foundation/vxlayeriter.h"

namespace {

// Moves every coordinate by a 64-bit step, each stopping at the 32-bit limits.
void MoveSaturated(CVXRect& r, int64_t dx, int64_t dy)
{
    r.left = SaturateToInt(r.left + dx);
    r.right = SaturateToInt(r.right + dx);
    r.top = SaturateToInt(r.top + dy);
    r.bottom = SaturateToInt(r.bottom + dy);
}

} // namespace

namespace {
std::unique_ptr<CVXPrintInfo> g_lastPrintInfo;
}

CVXPrintInfo* g_pLastPrintInfo = nullptr;

CVXPrintInfo::CVXPrintInfo() = default;

CVXPrintInfo::~CVXPrintInfo() = default;

// Copies the choices only; tile position, counts and orientation stay as they were. A new setting
// must be added here by hand to be carried over.
void CVXPrintInfo::CopySettings(const CVXPrintInfo& from)
{
    m_nFormat = from.m_nFormat;
    m_strLayers = from.m_strLayers;
    m_bLayerPerPage = from.m_bLayerPerPage;
    m_bAllBlack = from.m_bAllBlack;
    m_bQuickPanels = from.m_bQuickPanels;
    m_bFirstPanelOnly = from.m_bFirstPanelOnly;
    m_bHeaders = from.m_bHeaders;
    m_bBanner = from.m_bBanner;
    m_bBestFit = from.m_bBestFit;
    m_bBannerNavPicture = from.m_bBannerNavPicture;
    m_bBannerProductId = from.m_bBannerProductId;
    m_bBottomView = from.m_bBottomView;
    m_bSelectedOnly = from.m_bSelectedOnly;
    m_strHeader = from.m_strHeader;
    m_strBannerText = from.m_strBannerText;
    m_nElements = from.m_nElements;
}

bool CVXPrintInfo::NextTile()
{
    if (m_nColumn < m_nColumns) {
        ++m_nColumn;
        MoveSaturated(m_rectTile, m_sizeTileCx, 0);
        return true;
    }
    if (m_nRow < m_nRows) {
        // Back to the first column and one row on, towards lower y. With three columns of width
        // 100 the step is -100 * (3 - 1) = -200.
        MoveSaturated(m_rectTile, -int64_t(m_sizeTileCx) * (m_nColumn - 1), -int64_t(m_sizeTileCy));
        m_nColumn = 1;
        ++m_nRow;
        return true;
    }
    return false;
}

void CVXPrintInfo::SetTileOrigin(CVXPoint columnRow)
{
    MoveSaturated(m_rectTile, int64_t(m_sizeTileCx) * (int64_t(columnRow.x) - m_nColumn),
                  -int64_t(m_sizeTileCy) * (int64_t(columnRow.y) - m_nRow));
    m_nColumn = columnRow.x;
    m_nRow = columnRow.y;
}

bool CVXPrintInfo::FitRotation(const QRect& page, CVXRect& tile)
{
    // A side of no length has no aspect: nothing fits better turned.
    if (page.width() <= 0 || page.height() <= 0 || tile.Width() <= 0 || tile.Height() <= 0)
        return false;
    const double pageAspect = double(page.height()) / double(page.width());
    const double tileAspect = double(tile.Height()) / double(tile.Width());
    const bool portrait = pageAspect > 1.0;
    // An 800 x 1100 page (1.375) turns a 300 x 200 tile (0.667). On false, tile and any earlier
    // orientation stay untouched.
    if (!(portrait ? pageAspect > tileAspect : pageAspect < tileAspect))
        return false;
    const CVXOrthoTransformMatrix turn(m_bBottomView ? 7 : 1);
    int32_t cx = m_ptCentre.x, cy = m_ptCentre.y;
    turn.Transform(cx, cy);
    auto orientation = std::make_unique<CVXOrthoTransformAndOffset>();
    orientation->matrix = turn;
    // The matrix turns about the origin; this offset brings m_ptCentre back to where it was, and
    // the tile gets the same turn and offset.
    orientation->dx = SaturateToInt(int64_t(m_ptCentre.x) - cx);
    orientation->dy = SaturateToInt(int64_t(m_ptCentre.y) - cy);
    turn.TransformRect(tile);
    MoveSaturated(tile, orientation->dx, orientation->dy);
    m_pOrientation = std::move(orientation);
    m_bRotated = true;
    return true;
}

CVXPrintInfo& LastPrintInfo()
{
    if (!g_lastPrintInfo) {
        g_lastPrintInfo = std::make_unique<CVXPrintInfo>();
        g_pLastPrintInfo = g_lastPrintInfo.get();
    }
    return *g_lastPrintInfo;
}

void FreeLastPrintInfo()
{
    // References from LastPrintInfo() dangle after this; its next call starts again with defaults.
    g_lastPrintInfo.reset();
    g_pLastPrintInfo = nullptr;
}
