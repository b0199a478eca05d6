#pragma once
// The print settings and layout state of one print or preview run. The last run's record is kept
// until the program exits, so that the next print offers the user's last choices again.

#include "vxdb/vxgeometry.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class CVXPhysicalLayerIterator;

// Print formats.
inline constexpr int kPrintSnapshot = 0;
inline constexpr int kPrintFitToPage = 1;
inline constexpr int kPrintBoard = 2;
inline constexpr int kPrintBed = 3;

// Header and footer items (the bits of the item mask).
inline constexpr unsigned kPrintItemDate = 1;
inline constexpr unsigned kPrintItemFileName = 2;
inline constexpr unsigned kPrintItemPageNumbers = 16;
inline constexpr unsigned kPrintItemProductInfo = 32;
inline constexpr unsigned kPrintItemsAll =
    kPrintItemDate | kPrintItemFileName | kPrintItemPageNumbers | kPrintItemProductInfo;

// The longest header text line.
inline constexpr int kPrintHeaderMaxChars = 132;
// The most pages one run may print.
inline constexpr int64_t kPrintMaxPages = 65535;

class CVXPrintInfo {
public:
    CVXPrintInfo();
    virtual ~CVXPrintInfo();
    CVXPrintInfo(const CVXPrintInfo&) = delete;
    CVXPrintInfo& operator=(const CVXPrintInfo&) = delete;

    int m_nFormat = kPrintSnapshot;
    QString m_strLayers;
    bool m_bLayerPerPage = false;
    bool m_bAllBlack = false; // only ever set together with m_bLayerPerPage
    bool m_bQuickPanels = true;
    bool m_bFirstPanelOnly = false;
    bool m_bHeaders = true;
    bool m_bBanner = true;
    bool m_bBestFit = true;
    bool m_bBannerNavPicture = false;
    bool m_bBannerProductId = true;
    bool m_bRotated = false;
    bool m_bBottomView = false;
    bool m_bSelectedOnly = false;
    QString m_strHeader = QStringLiteral("Confidential");
    QString m_strBannerText;
    // The font of headers, footers and the banner, chosen at the start of each run (its pixel size
    // in device units).
    QFont m_logFont;
    unsigned m_nElements = kPrintItemsAll;
    int m_nColumns = 1;
    int m_nRows = 1;
    int m_nLayerPages = 1;
    int m_nColumn = 0;
    int m_nRow = 0;
    // The world rectangle (nanometres) printed on the current page.
    CVXRect m_rectTile{0, 0, 0, 0};
    // The drawing rectangle of a page in device units, moved to the origin.
    QRect m_rectDevice;
    CVXPoint m_ptCentre{0, 0};
    // One step per physical-layer page.
    std::unique_ptr<CVXPhysicalLayerIterator> m_pLayerIterator;
    // Tile width and height in nanometres (the 1:1 formats).
    int m_sizeTileCx = 0, m_sizeTileCy = 0;
    CVXRect m_rectExtents{0, 0, 0, 0};
    int64_t m_nLastPage = 0;
    QString m_strDate;
    int64_t m_nTotalPages = 0;
    // Bottom view and best-fit rotation of the printed data; null for none.
    std::unique_ptr<CVXOrthoTransformAndOffset> m_pOrientation;

    // Takes the user's choices of another record (format, layers, options, banner, header and
    // footer); the layout state stays.
    void CopySettings(const CVXPrintInfo& from);

    // Steps to the next tile, left to right and then one row down; false after the last.
    bool NextTile();
    // Moves the tile to column and row (1-based).
    void SetTileOrigin(CVXPoint columnRow);
    // Turns the data a quarter when that fits the page better (page: device units; tile: world,
    // turned in place); true when it turned.
    bool FitRotation(const QRect& page, CVXRect& tile);
};

// The last print settings (null before the first print), and their end at exit.
extern CVXPrintInfo* g_pLastPrintInfo;
void FreeLastPrintInfo();
// The last print settings, made with their initial values when there are none.
CVXPrintInfo& LastPrintInfo();
