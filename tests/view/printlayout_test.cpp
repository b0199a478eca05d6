// The arithmetic of printing: tiles, the best-fit turn, the sheet applied to the settings, the
// frame of a drawing page, the logo loader and the file name shortened for the header.

#include "view/vxprintdlg.h"
#include "view/vxprintinfo.h"
#include "view/vxprintlogo.h"
#include "view/vxprintrun.h"

#include "document/docshell.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

namespace {

constexpr int kMm = 1'000'000;

TEST(PrintTiles, NextTileStepsAlongRowsThenDownAndStopsAfterTheLast)
{
    CVXPrintInfo s;
    s.m_nColumns = 3;
    s.m_nRows = 2;
    s.m_nColumn = s.m_nRow = 1;
    s.m_sizeTileCx = 50 * kMm;
    s.m_sizeTileCy = 40 * kMm;
    s.m_rectTile = CVXRect(0, 60 * kMm, 50 * kMm, 100 * kMm);
    const struct {
        int column, row, left, top;
    } steps[] = {{2, 1, 50, 60}, {3, 1, 100, 60}, {1, 2, 0, 20}, {2, 2, 50, 20}, {3, 2, 100, 20}};
    for (const auto& e : steps) {
        ASSERT_TRUE(s.NextTile());
        EXPECT_EQ(s.m_nColumn, e.column);
        EXPECT_EQ(s.m_nRow, e.row);
        EXPECT_EQ(s.m_rectTile, CVXRect(e.left * kMm, e.top * kMm, (e.left + 50) * kMm, (e.top + 40) * kMm));
    }
    EXPECT_FALSE(s.NextTile());
    // Random access goes back to any tile, the steps saturating at the limits.
    s.SetTileOrigin({2, 1});
    EXPECT_EQ(s.m_rectTile, CVXRect(50 * kMm, 60 * kMm, 100 * kMm, 100 * kMm));
    s.m_sizeTileCx = kVXIntMax;
    s.SetTileOrigin({3, 1});
    EXPECT_EQ(s.m_rectTile.right, kVXIntMax);
}

TEST(PrintTiles, OneToOneColumnsAndRowsRoundUp)
{
    // A drawing rectangle 50 mm wide at 600 dpi.
    const QRect drawing(0, 0, 1181, 2362);
    const struct {
        int widthMm, columns;
    } cases[] = {{120, 3}, {100, 2}, {50, 1}, {1, 1}};
    for (const auto& c : cases) {
        int cx = 0, cy = 0;
        int64_t columns = 0, rows = 0;
        ASSERT_TRUE(CVXPrintRun::TileLayout(CVXRect(0, 0, c.widthMm * kMm, 10 * kMm), drawing, 600, 600, &cx, &cy,
                                            &columns, &rows));
        EXPECT_EQ(cx, 50'000'000); // 1181 units: 5000 hundredths of a millimetre
        EXPECT_EQ(columns, c.columns) << c.widthMm << " mm";
        EXPECT_EQ(rows, 1);
    }
    int cx = 0, cy = 0;
    int64_t columns = 0, rows = 0;
    EXPECT_FALSE(CVXPrintRun::TileLayout(CVXRect(0, 0, kMm, kMm), QRect(0, 0, 0, 100), 600, 600, &cx, &cy, &columns,
                                         &rows));
}

TEST(PrintBestFit, TurnsWhenThePageFitsTheTileBetterTurned)
{
    struct Case {
        const char* name;
        QSize page;
        CVXRect tile;
        bool bottom;
        bool turns;
        int orientation;
    };
    const CVXRect wide(0, 0, 100 * kMm, 50 * kMm), tall(0, 0, 50 * kMm, 100 * kMm), square(0, 0, 50 * kMm, 50 * kMm);
    const Case cases[] = {
        {"portrait page, wide board", {1000, 1400}, wide, false, true, 1},
        {"portrait page, tall board", {1000, 1400}, tall, false, false, 0},
        {"landscape page, tall board", {1400, 1000}, tall, false, true, 1},
        {"landscape page, wide board", {1400, 1000}, wide, false, false, 0},
        {"square page, tall board", {1000, 1000}, tall, false, true, 1},
        {"square page, square board", {1000, 1000}, square, false, false, 0},
        {"bottom view turns mirrored", {1000, 1400}, wide, true, true, 7},
        {"a board of no height", {1000, 1400}, CVXRect(0, 0, kMm, 0), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVXPrintInfo s;
        s.m_bBottomView = c.bottom;
        s.m_ptCentre = c.tile.CenterPoint();
        CVXRect tile = c.tile;
        EXPECT_EQ(s.FitRotation(QRect(QPoint(0, 0), c.page), tile), c.turns);
        EXPECT_EQ(s.m_bRotated, c.turns);
        if (!c.turns) {
            EXPECT_EQ(tile, c.tile);
            EXPECT_FALSE(s.m_pOrientation);
            continue;
        }
        ASSERT_TRUE(s.m_pOrientation);
        EXPECT_EQ(s.m_pOrientation->matrix.GetOrientation(), c.orientation);
        // Turned about its centre: the same centre, width and height swapped.
        EXPECT_EQ(tile.CenterPoint(), c.tile.CenterPoint());
        EXPECT_EQ(tile.Width(), c.tile.Height());
        EXPECT_EQ(tile.Height(), c.tile.Width());
    }
}

TEST(PrintSheet, ApplyingThePagesByFormatAndHeaders)
{
    VXViewInfo() = CVXViewInfo();
    FreeLastPrintInfo();
    struct Case {
        int format;
        bool headers;
        bool bestFit;
        unsigned elements;
    };
    const Case cases[] = {{kPrintSnapshot, true, true, 3},  {kPrintFitToPage, false, true, 0},
                          {kPrintBoard, true, false, 3},    {kPrintBoard, false, false, kPrintItemPageNumbers},
                          {kPrintBed, false, false, kPrintItemPageNumbers}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format * 10 + c.headers);
        CVXPrintGeneralDlg general(nullptr);
        CVXPrintBannerDlg banner;
        CVXHeaderFooterDlg headers;
        general.m_nFormat = c.format;
        general.m_bBestFit = 1;
        general.m_bLayerPerPage = 0;
        general.m_bAllBlack = 1;
        headers.m_bHeaders = c.headers;
        headers.m_nElements = 3;
        headers.m_strHeader = QStringLiteral("Panel A");
        banner.m_bBanner = 0;
        banner.m_strBannerText = QStringLiteral("kept out");
        CVXPrintInfo s;
        ApplyPrintSheet(s, general, banner, headers);
        EXPECT_EQ(s.m_bBestFit, c.bestFit);
        EXPECT_EQ(s.m_nElements, c.elements);
        EXPECT_EQ(s.m_strHeader, c.headers ? QStringLiteral("Panel A") : QStringLiteral("Confidential"));
        // All black only with a page per layer; the banner's texts stay while it is off.
        EXPECT_FALSE(s.m_bAllBlack);
        EXPECT_FALSE(s.m_bBanner);
        EXPECT_TRUE(s.m_strBannerText.isEmpty());
    }
}

// Frames of a 600-dpi page 4800 x 6600 with lines 100 high, a date 900 wide and a creator line 75.
TEST(PrintFrame, LayoutOfHeaderMarksAndFooter)
{
    const QRect page(0, 0, 4800, 6600);
    const VXFrameMetrics m{100, 900, 75};
    // Frame 300 in: (300, 300)-(4500, 6300).
    struct Case {
        const char* name;
        bool headers;
        unsigned elements;
        bool titled;
        int marksTop, drawingBottom, fileRight, creatorTop;
    };
    const Case cases[] = {
        // Only the marks: the drawing from 50 inside the frame to 100 above its bottom.
        {"headers off", false, kPrintItemsAll, true, 350, 6200, 0, 0},
        // The header line alone; the footer keeps its line.
        {"headers, no items", true, 0, false, 300 + 100 + 100 + 50, 6300 - 100 - 50, 0, 0},
        // Only the file name: the frame's width less 50.
        {"file name only", true, kPrintItemFileName, false, 300 + 200 + 100 + 50, 6300 - 100 - 50, 4450, 0},
        // Title and page numbers on the bottom line, the creator line two lines above it.
        {"page per layer", true, kPrintItemPageNumbers | kPrintItemProductInfo, true, 300 + 100 + 100 + 50,
         6300 - 100 - 200 - 75 - 50, 0, 6300 - 100 - 200},
        {"page numbers, no title", true, kPrintItemPageNumbers | kPrintItemProductInfo, false, 300 + 100 + 100 + 50,
         6300 - 100 - 100 - 75 - 50, 0, 6300 - 100 - 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VXPageFrameLayout f = VXLayoutPageFrame(page, 600, 600, c.headers, c.elements, c.titled, m);
        EXPECT_EQ(f.frame, (VXPageRect{300, 300, 4500, 6300}));
        EXPECT_EQ(f.topMarksY, c.marksTop);
        EXPECT_EQ(f.drawing, (VXPageRect{350, c.marksTop, 4450, c.drawingBottom}));
        EXPECT_EQ(f.filePrinted, c.fileRight != 0);
        if (c.fileRight != 0)
            EXPECT_EQ(f.file.right, c.fileRight);
        EXPECT_EQ(f.creatorPrinted, c.creatorTop != 0);
        if (c.creatorTop != 0)
            EXPECT_EQ(f.creator.top, c.creatorTop);
    }
}

TEST(PrintFrame, PathEllipsisKeepsTheFileName)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const QString path = QStringLiteral("/home/cam/jobs/customer/panel-2024/board-rev-c.vwk");
    const int full = QFontMetrics(font).horizontalAdvance(path);
    EXPECT_EQ(VXPathEllipsis(path, font, full), path);
    const QString shortened = VXPathEllipsis(path, font, full / 2);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral(".../board-rev-c.vwk"))) << shortened.toStdString();
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("/home"))) << shortened.toStdString();
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(shortened), full / 2);
    // Too narrow even for the name: the name stays, behind the ellipsis.
    EXPECT_EQ(VXPathEllipsis(path, font, 10), QStringLiteral(".../board-rev-c.vwk"));
}

TEST(PrintLogo, OnlyRegularFilesWithImagesOfSaneSizeAreUsed)
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png, bmp;
    QBuffer pngBuffer(&png), bmpBuffer(&bmp);
    logo.save(&pngBuffer, "PNG");
    logo.save(&bmpBuffer, "BMP");
    // A bitmap header that claims 40,000 pixels across.
    QByteArray huge = bmp;
    const qint32 width = 40000;
    std::memcpy(huge.data() + 18, &width, 4);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    EXPECT_EQ(VXLoadLogoImage(write(QStringLiteral("a.png"), png)).size(), QSize(40, 20));
    EXPECT_EQ(VXLoadLogoImage(write(QStringLiteral("a.bmp"), bmp)).size(), QSize(40, 20));
    const QString bad[] = {dir.filePath(QStringLiteral("missing.bmp")), dir.path(), fifo,
                           write(QStringLiteral("damaged.png"), png.left(png.size() / 2)),
                           write(QStringLiteral("huge.bmp"), huge), write(QStringLiteral("empty.bmp"), {})};
    for (const QString& path : bad)
        EXPECT_TRUE(VXLoadLogoImage(path).isNull()) << path.toStdString();
}

// A bitmap whose pixel data or header would start past its end holds no picture, from a file or
// from memory (where a decoder that cannot seek there would read the bytes it stands on instead).
TEST(PrintLogo, ABitmapWhosePartsStartPastItsEndIsRefusedFromMemoryAndFromAFile)
{
    QTemporaryDir dir;
    QImage logo(6, 4, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    logo.save(&buffer, "BMP");
    ASSERT_EQ(VXDecodeLogoImage(bmp).size(), QSize(6, 4));
    struct Case {
        int field; // the pixel data's offset, or the size of the header after the file header
        quint32 value;
    };
    const quint32 size = quint32(bmp.size());
    const Case cases[] = {{10, size + 1}, {10, size + 4096}, {10, 0x7fffffff}, {14, 0x00fb0028}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
        QByteArray past = bmp;
        std::memcpy(past.data() + c.field, &c.value, 4);
        EXPECT_TRUE(VXDecodeLogoImage(past).isNull());
        QFile f(dir.filePath(QStringLiteral("past.bmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(past);
        f.close();
        EXPECT_TRUE(VXLoadLogoImage(f.fileName()).isNull());
    }
}

} // namespace
