// Print runs of the graphical view onto a recording page sink: the pages a run prints, their
// order and titles, tiles and random access, the refusals before the print dialog, the frame on
// the page, the logo's warning and the colours of the printer path.

#include "printfixture.h"

#include "render/vxcolor.h"
#include "vx/profile.h"
#include "vxdb/vxcomponent.h"
#include "vxdb/vxdrawref.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>

namespace {

using vx::test::Prompter;
using vx::test::RecordingPageSink;
using vx::test::ScriptedUiSeam;

constexpr int kMm = 1'000'000;

// A round pad of d mm at (x, y) mm.
QByteArray Pad(double x, double y, double d = 0.5)
{
    return QByteArray("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,") + QByteArray::number(d) + "*%\nD10*\nX" +
           QByteArray::number(qint64(x * 1e6)) + "Y" + QByteArray::number(qint64(y * 1e6)) + "D03*\nM02*\n";
}

// The box of the ink inside the drawing area of a page without headers (its corner marks left
// out): device units from 360 in to 410 above the bottom, drawn at scale.
QRect InkBox(const QImage& page, const QRect& printable, double scale)
{
    const int x0 = int(360 * scale), x1 = int((printable.width() - 360) * scale);
    const int y0 = int(360 * scale), y1 = int((printable.height() - 410) * scale);
    QRect box;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

class PrintRun : public PrintFixture {
protected:
    // Settings the next direct print takes (no sheet, no dialog).
    CVXPrintInfo& Settings(int format, bool layerPerPage, bool banner)
    {
        CVXPrintInfo& s = LastPrintInfo();
        s.m_strLayers = QStringLiteral("VISIBLE");
        s.m_nFormat = format;
        s.m_bLayerPerPage = layerPerPage;
        s.m_bBanner = banner;
        s.m_bBestFit = false;
        return s;
    }
    // A direct print's run, prepared and begun for pages of the sink's size; false when refused.
    bool Begin(vx::PrintInfo& info, const RecordingPageSink& sink, bool preview = false)
    {
        // A preview here takes the settings as they are, as a direct print does.
        info.m_bDirect = true;
        info.m_bPreview = preview;
        info.m_nResolution = sink.Resolution();
        info.m_rectDraw = sink.PrintableRect();
        if (!view->OnPreparePrinting(info))
            return false;
        info.m_rectDraw = sink.PrintableRect();
        view->OnBeginPrinting(none, info);
        return true;
    }
    // Positions the run on the page; the page's title ("-" without one); empty when the run stops.
    QString Position(vx::PrintInfo& info, int page)
    {
        info.m_nCurPage = page;
        info.m_rectDraw = RecordingPageSink().PrintableRect();
        view->OnPrepareDC(none, &info);
        if (!info.m_bContinuePrinting)
            return {};
        QString title;
        return view->PrintRun()->PageTitle(&title) ? title : QStringLiteral("-");
    }
    // Four layers: one on no physical layer, then physical layers 1 ("Top"), 2 (no name) and 3
    // ("Bottom"), each a pad at its own place.
    void LayeredJob()
    {
        CVXJob& job = doc->GetJob();
        Import(Pad(1, 1));
        const char* names[] = {"Top", "", "Bottom"};
        for (int phys = 1; phys <= 3; ++phys) {
            CVXDataLayer* l = Import(Pad(1 + phys, 1 + phys));
            l->SetIsOnNthPhysicalLayer(phys, true);
            job.GetNthPhysicalLayer(phys)->SetName(QString::fromLatin1(names[phys - 1]));
        }
        job.UpdateLastUsed();
    }
    void End(vx::PrintInfo& info) { view->OnEndPrinting(none, info); }

    QPainter none;
};

TEST_F(PrintRun, LayerPagesComeInPhysicalOrderWithTheirTitles)
{
    LayeredJob();
    Show();
    for (const bool bottom : {false, true}) {
        SCOPED_TRACE(bottom ? "bottom view" : "top view");
        Settings(kPrintFitToPage, true, false).m_bBottomView = bottom;
        vx::PrintInfo info;
        RecordingPageSink sink;
        ASSERT_TRUE(Begin(info, sink));
        QStringList titles;
        for (int page = 1; page <= 6; ++page)
            titles << Position(info, page);
        End(info);
        // The layers on no physical layer first and untitled; then top down, or bottom up.
        const QStringList expected = bottom ? QStringList{"", "Top", "Physical Layer 1", "Bottom", "", ""}
                                            : QStringList{"", "Bottom", "Physical Layer 1", "Top", "", ""};
        EXPECT_EQ(titles, expected);
    }
    // The same run onto pages: one per layer page.
    RecordingPageSink sink;
    Settings(kPrintFitToPage, true, true);
    vx::PrintInfo info;
    info.m_bDirect = true;
    ASSERT_TRUE(view->OnPreparePrinting(info));
    vx::RunPrintLoop(*view, info, sink);
    EXPECT_EQ(sink.Pages().size(), 5); // the banner and four layer pages
}

TEST_F(PrintRun, OneSheetFormatsPrintTheBannerAndOneDrawing)
{
    Import(Pad(2, 2));
    Show();
    const struct {
        int format;
        bool banner;
        int pages;
    } cases[] = {{kPrintSnapshot, true, 2}, {kPrintSnapshot, false, 1}, {kPrintFitToPage, true, 2}, {kPrintFitToPage, false, 1}};
    for (const auto& c : cases) {
        Settings(c.format, false, c.banner);
        RecordingPageSink sink(QPageSize(QPageSize::A6), 600, 30);
        vx::PrintInfo info;
        info.m_bDirect = true;
        ASSERT_TRUE(view->OnPreparePrinting(info));
        vx::RunPrintLoop(*view, info, sink);
        EXPECT_EQ(sink.Pages().size(), c.pages) << c.format << c.banner;
        EXPECT_FALSE(view->PrintRun());
    }
}

TEST_F(PrintRun, TilesOfALayerPerPageRunByRandomAccessAndInOrder)
{
    // A board 400 mm wide on A4 (a drawing about 180 mm wide): three columns; two layer pages.
    // (An import may move the layers before it to other slots: each is placed at once.)
    Import(Pad(1, 1))->SetIsOnNthPhysicalLayer(1, true);
    Import(Pad(400, 2))->SetIsOnNthPhysicalLayer(2, true);
    doc->GetJob().GetNthPhysicalLayer(1)->SetName(QStringLiteral("A"));
    doc->GetJob().GetNthPhysicalLayer(2)->SetName(QStringLiteral("B"));
    doc->GetJob().UpdateLastUsed();
    Show();
    Settings(kPrintBoard, true, false);
    RecordingPageSink sink;
    // Preview: every page by random access; page 4 is the second layer page of the second tile.
    {
        vx::PrintInfo info;
        ASSERT_TRUE(Begin(info, sink, true));
        const CVXPrintInfo& s = *g_pLastPrintInfo;
        ASSERT_EQ(s.m_nColumns, 3);
        ASSERT_EQ(s.m_nRows, 1);
        EXPECT_EQ(s.m_nTotalPages, 6);
        EXPECT_EQ(info.GetMaxPage(), vx::kPrintOpenEnded);
        EXPECT_EQ(Position(info, 4), QStringLiteral("A"));
        EXPECT_EQ(s.m_nColumn, 2);
        EXPECT_EQ(s.m_nRow, 1);
        EXPECT_EQ(Position(info, 1), QStringLiteral("B"));
        EXPECT_EQ(s.m_nColumn, 1);
        // Beyond the last tile the preview stops.
        EXPECT_EQ(Position(info, 7), QString());
        End(info);
    }
    // A print from page 3: page 3 at random, then in order to the end of the tiles.
    {
        vx::PrintInfo info;
        ASSERT_TRUE(Begin(info, sink));
        const CVXPrintInfo& s = *g_pLastPrintInfo;
        QStringList pages;
        for (int page = 3; page <= 8; ++page) {
            const QString title = Position(info, page);
            pages << (title.isEmpty() ? QStringLiteral("end") : QStringLiteral("%1%2%3").arg(title).arg(s.m_nColumn).arg(s.m_nRow));
            if (title.isEmpty())
                break;
        }
        EXPECT_EQ(pages, (QStringList{"B21", "A21", "B31", "A31", "end"}));
        End(info);
    }
}

TEST_F(PrintRun, NonsenseRunsAreRefusedBeforeThePrintDialog)
{
    Import(Pad(2, 2));
    Show();
    struct Case {
        const char* name;
        int format;
        QString layers;
        QPageSize page;
        std::function<void()> setUp;
    };
    const QPageSize a4(QPageSize::A4), tiny(QSizeF(20, 20), QPageSize::Millimeter), small(QSizeF(40, 40), QPageSize::Millimeter);
    const Case cases[] = {
        {"no layer pages", kPrintFitToPage, QStringLiteral("L200"), a4, {}},
        {"empty extents", kPrintFitToPage, QStringLiteral("VISIBLE"), a4,
         [this] { LastPrintInfo().m_bSelectedOnly = true; }},
        {"a tile of no size", kPrintBoard, QStringLiteral("VISIBLE"), tiny, {}},
        {"over 65,535 pages", kPrintBed, QStringLiteral("VISIBLE"), small,
         [this] {
             LastPrintInfo().m_bHeaders = false;
             doc->GetJob().SetBedExtents(CVXRect(-2000 * kMm, -2000 * kMm, 2000 * kMm, 2000 * kMm));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings(c.format, false, true).m_strLayers = c.layers;
        if (c.setUp)
            c.setUp();
        RecordingPageSink sink(c.page);
        vx::PrintInfo info;
        info.m_bDirect = true;
        info.m_nResolution = sink.Resolution();
        info.m_rectDraw = sink.PrintableRect();
        Prompter().Answer(1);
        EXPECT_FALSE(view->OnPreparePrinting(info));
        EXPECT_EQ(Prompter().Log().size(), 1);
        EXPECT_FALSE(CVXPrintRun::InProgress());
        EXPECT_TRUE(ScriptedUiSeam().Log().isEmpty());
        Prompter().Clear();
        LastPrintInfo().m_bSelectedOnly = false;
        LastPrintInfo().m_bHeaders = true;
    }
}

TEST_F(PrintRun, BestFitTurnsOnTheFirstDrawingPageForTheRun)
{
    Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD11C,0.2*%\nD11*\nX0Y0D02*\nX100000000Y20000000D01*\nM02*\n");
    Show();
    CVXPrintInfo& s = Settings(kPrintFitToPage, false, false);
    s.m_bBestFit = true;
    s.m_bHeaders = false;
    RecordingPageSink sink(QPageSize(QPageSize::A6), 600, 30);
    vx::PrintInfo info;
    info.m_bDirect = true;
    ASSERT_TRUE(view->OnPreparePrinting(info));
    vx::RunPrintLoop(*view, info, sink);
    ASSERT_EQ(sink.Pages().size(), 1);
    EXPECT_TRUE(g_pLastPrintInfo->m_bRotated);
    // The wide board stands upright on the portrait page: its ink is taller than wide.
    const QRect ink = InkBox(sink.Pages().front(), sink.PrintableRect(), 30.0 / 600);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), 2 * ink.width());
}

TEST_F(PrintRun, FrameMarksWithoutHeadersOnThePage)
{
    Import(Pad(2, 2));
    Show();
    Settings(kPrintFitToPage, false, false).m_bHeaders = false;
    // 600 units per inch drawn at 60 per inch: a tenth.
    RecordingPageSink sink(QPageSize(QPageSize::A5), 600, 60);
    vx::PrintInfo info;
    info.m_bDirect = true;
    ASSERT_TRUE(view->OnPreparePrinting(info));
    vx::RunPrintLoop(*view, info, sink);
    ASSERT_EQ(sink.Pages().size(), 1);
    const QImage& page = sink.Pages().front();
    const QRect printable = sink.PrintableRect();
    // The top-left mark: from (300, 350) to (350, 350) and up to (350, 300), 10 units wide.
    const auto dark = [&](int x, int y) { return qGray(page.pixel(x / 10, y / 10)) < 128; };
    EXPECT_TRUE(dark(320, 350));
    EXPECT_TRUE(dark(350, 320));
    EXPECT_FALSE(dark(320, 320));
    // The bottom-right mark: its arm 100 above the frame's bottom, up from 50 above it.
    const int right = printable.width() - 300, bottom = printable.height() - 300;
    EXPECT_TRUE(dark(right - 20, bottom - 100));
    EXPECT_TRUE(dark(right - 50, bottom - 70));
    EXPECT_FALSE(dark(right - 20, bottom - 70));
    // No header text anywhere above the marks.
    for (int y = 0; y < 280 / 10; ++y)
        for (int x = 0; x < page.width(); ++x)
            ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

// A logo the user named and cannot be read is warned about once per banner; the default logo,
// which nobody chose, is simply left out while there is no such file.
// A run refused after the sheet says why and keeps the sheet's choices: the next sheet opens on
// them, to be corrected rather than made again.
TEST_F(PrintRun, ARefusedRunKeepsTheSheetsChoices)
{
    Import(Pad(2, 2));
    Show();
    printer->setPageLayout(
        QPageLayout(QPageSize(QSizeF(20, 20), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    ExpectSheet([](CVXPrintGeneralDlg& general, CVXPrintBannerDlg& banner, CVXHeaderFooterDlg&) {
        SetGeneral(general, kPrintBoard, false);
        SetBanner(banner, false);
    });
    Prompter().Answer(1);
    vx::PrintInfo info;
    info.SetPrinter(printer.get());
    EXPECT_FALSE(view->OnPreparePrinting(info));
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log().front().text, QStringLiteral("The page leaves no room to print at 1:1."));
    EXPECT_TRUE(ScriptedUiSeam().Log().isEmpty()); // no print dialog
    EXPECT_FALSE(CVXPrintRun::InProgress());
    EXPECT_EQ(LastPrintInfo().m_nFormat, kPrintBoard);
    EXPECT_FALSE(LastPrintInfo().m_bBanner);
}

TEST_F(PrintRun, OnlyAMissingLogoTheUserNamedIsWarnedAbout)
{
    Import(Pad(2, 2));
    Show();
    const QString section = QStringLiteral("Printing"), key = QStringLiteral("Logo File");
    const QString gone = dir.filePath(QStringLiteral("gone.bmp"));
    const QString fallback = prependDirPath(QStringLiteral("VXPrintBanner.bmp"));
    ASSERT_FALSE(QFile::exists(fallback));
    const struct {
        const char* name;
        QString profile; // null: no path in the profile
        QString warned;  // empty: no warning
    } cases[] = {
        {"named and gone", gone, gone},
        {"none named", QString(), QString()},
        {"the default kept by an earlier run", fallback, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings(kPrintFitToPage, false, true).m_bBannerProductId = true;
        vx::AppProfile().WriteProfileString(section, key, c.profile);
        if (!c.warned.isEmpty())
            Prompter().Answer(1);
        RecordingPageSink sink(QPageSize(QPageSize::A6), 600, 30);
        vx::PrintInfo info;
        info.m_bDirect = true;
        ASSERT_TRUE(view->OnPreparePrinting(info));
        vx::RunPrintLoop(*view, info, sink);
        EXPECT_EQ(sink.Pages().size(), 2);
        if (c.warned.isEmpty()) {
            EXPECT_TRUE(Prompter().Log().empty());
        } else {
            ASSERT_EQ(Prompter().Log().size(), 1);
            EXPECT_EQ(Prompter().Log().front().text,
                      QStringLiteral("Cannot open logo file %1 for use on banner page.").arg(c.warned));
        }
        EXPECT_EQ(vx::AppProfile().GetProfileString(section, key), c.profile);
        Prompter().Clear();
    }
}

TEST_F(PrintRun, NotesOfAnyLengthWrapWithinTheBannerFrame)
{
    Import(Pad(2, 2));
    Show();
    CVXPrintInfo& s = Settings(kPrintFitToPage, false, true);
    s.m_bBannerProductId = false;
    s.m_nElements = 0;
    // Lines of their own, a paragraph far longer than the page, and a word wider than the frame.
    QString notes = QStringLiteral("First line\n") + QString(400, QLatin1Char('x')) + QStringLiteral("\nThird line\n");
    for (int i = 0; i < 3000; ++i)
        notes += QStringLiteral("word%1 ").arg(i);
    s.m_strBannerText = notes;
    RecordingPageSink sink(QPageSize(QPageSize::A6), 600, 50);
    vx::PrintInfo info;
    info.m_bDirect = true;
    ASSERT_TRUE(view->OnPreparePrinting(info));
    vx::RunPrintLoop(*view, info, sink);
    ASSERT_EQ(sink.Pages().size(), 2);
    // Ink only inside the frame, half an inch (25 pixels here) in from every edge, and down to
    // its bottom: the notes wrapped into many lines.
    const QImage& banner = sink.Pages().front();
    QRect ink;
    for (int y = 0; y < banner.height(); ++y)
        for (int x = 0; x < banner.width(); ++x)
            if (banner.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    const QRect frame(25, 25, banner.width() - 50, banner.height() - 50);
    EXPECT_TRUE(frame.adjusted(-1, -1, 1, 1).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                                            << ink.height();
    EXPECT_GT(ink.bottom(), frame.bottom() - 15);
    EXPECT_GT(ink.right(), frame.right() - 15);
}

TEST_F(PrintRun, TheBannerShowsTheNavigationPictureOfTheBoard)
{
    Import(Pad(2, 2, 3));
    Show();
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with the picture" : "without");
        // The snapshot's banner lists the view's extents, with the picture beside them.
        CVXPrintInfo& s = Settings(kPrintSnapshot, false, true);
        s.m_bBannerNavPicture = picture;
        RecordingPageSink sink(QPageSize(QPageSize::A6), 600, 150);
        vx::PrintInfo info;
        info.m_bDirect = true;
        ASSERT_TRUE(view->OnPreparePrinting(info));
        vx::RunPrintLoop(*view, info, sink);
        ASSERT_EQ(sink.Pages().size(), 2);
        const QImage& banner = sink.Pages().front();
        const QRect frame(75, 75, banner.width() - 150, banner.height() - 150);
        int green = 0, outside = 0;
        for (int y = 0; y < banner.height(); ++y)
            for (int x = 0; x < banner.width(); ++x) {
                const bool isGreen = (banner.pixel(x, y) & 0xFFFFFF) == 0x00FF00;
                green += isGreen;
                outside += isGreen && !frame.contains(x, y);
            }
        EXPECT_EQ(green > 100, picture) << green;
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(PrintRun, PaperColoursOfMarkedSelectedAndAllBlackPrints)
{
    // Two pads of colour index 2, the right one marked.
    for (const QByteArray& pad : {Pad(2, 2, 2), Pad(8, 2, 2)}) {
        CVXDataLayer* l = Import(pad);
        l->SetPointColor(0x102);
        l->SetLineColor(0x102);
    }
    CVXDataLayer* right = nullptr;
    for (int i = 0; i < kVXDataLayerSlots; ++i)
        if (CVXDataLayer* l = doc->GetJob().GetNthDataLayer(i); l->HasObjects() && l->GetExtents().left > 5 * kMm)
            right = l;
    ASSERT_TRUE(right);
    CVXPointRef ref(right, 0, 1, 0, 1);
    ASSERT_TRUE(ref.Next());
    ref.SetEditCodeBits(0x10);
    doc->GetJob().RecountMarked();
    Show();
    const IndexedColourTable table = CVXColor(COLORREF(0)).ToRgbTable();
    const auto colour = [&](int index) { return table[size_t(index)] | 0xFF000000u; };
    const QRgb white = qRgb(255, 255, 255);
    struct Case {
        const char* name;
        bool selectedOnly, layerPerPage, allBlack;
        QRgb left, right; // the pads' colours on paper (white: not printed)
    };
    const Case cases[] = {
        {"marked in index 7", false, false, false, colour(2), colour(7)},
        {"only the marked one, in its own colour", true, false, false, white, colour(2)},
        {"all black", false, true, true, colour(0), colour(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVXPrintInfo& s = Settings(kPrintFitToPage, c.layerPerPage, false);
        s.m_bSelectedOnly = c.selectedOnly;
        s.m_bAllBlack = c.allBlack;
        s.m_bHeaders = false;
        s.m_strLayers = QStringLiteral("VISIBLE");
        RecordingPageSink sink(QPageSize(QPageSize::A6), 600, 60);
        vx::PrintInfo info;
        info.m_bDirect = true;
        ASSERT_TRUE(view->OnPreparePrinting(info));
        vx::RunPrintLoop(*view, info, sink);
        ASSERT_FALSE(sink.Pages().isEmpty());
        // The colour at the middle of each pad: the whole board spans the ink, the pads at its
        // left and right ends.
        QImage merged = sink.Pages().front();
        for (const QImage& page : sink.Pages()) {
            QPainter p(&merged);
            p.setCompositionMode(QPainter::CompositionMode_Darken);
            p.drawImage(0, 0, page);
        }
        const QRect ink = InkBox(merged, sink.PrintableRect(), 60.0 / 600);
        ASSERT_FALSE(ink.isEmpty());
        if (c.left == white) {
            // Fit to Page fits the marked data alone: the one pad fills the picture.
            EXPECT_EQ(merged.pixel(ink.center()), c.right);
            EXPECT_LT(std::abs(ink.width() - ink.height()), 3);
            continue;
        }
        const int y = ink.center().y();
        const int pad = ink.width() * 2 / 8; // 2 mm of the 8 mm board
        EXPECT_EQ(merged.pixel(ink.left() + pad / 2, y), c.left);
        EXPECT_EQ(merged.pixel(ink.right() - pad / 2, y), c.right);
    }
}

// A view whose layer drawing fails on paper.
class FailingView : public CVXView {
public:
    bool DrawDataLayer(CVXViewSurfMgr* mgr, CVXDataLayer* layer, unsigned filter, const CVXOrthoTransformAndOffset* xf,
                       const VXLayerPass& pass, CVXStatusLine* status) override
    {
        if (pass.print)
            throw std::runtime_error("drawing failed");
        return CVXView::DrawDataLayer(mgr, layer, filter, xf, pass, status);
    }
};

TEST_F(PrintRun, ADrawingThatFailsEndsThePrintWithPrintingErrorAndNoFile)
{
    Import(Pad(2, 2));
    view = std::make_unique<FailingView>();
    view->resize(400, 300);
    doc->AddView(view.get());
    view->show();
    services.view = view.get();
    Settings(kPrintFitToPage, false, true); // the banner prints; the drawing on page 2 fails
    const QString pdf = dir.filePath(QStringLiteral("failed.pdf"));
    printer->setOutputFileName(pdf);
    Prompter().Answer(1);
    view->OnFilePrintDirect();
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(Prompter().Log().size(), 1);
    EXPECT_EQ(Prompter().Log().front().text, QStringLiteral("Printing Error"));
    EXPECT_FALSE(CVXPrintRun::InProgress());
}

} // namespace
