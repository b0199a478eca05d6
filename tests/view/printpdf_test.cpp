// Printing to PDF files through the program's own commands: the demo board through File > Print,
// a page compared with the recording sink's, and the preview's Print... button. pdfinfo and
// pdftoppm (poppler-utils, which scripts/setup-deps.sh installs) read the files.

#include "printfixture.h"

#include "vx/message.h"

#include <QProcess>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::RecordingPageSink;
using vx::test::ScriptedUiSeam;

// The output of a poppler tool; empty when it is missing or failed.
QByteArray RunTool(const QString& tool, const QStringList& args)
{
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return {};
    QProcess p;
    p.start(exe, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

bool HaveTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

class PrintPdf : public PrintFixture {
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        if (!HaveTools())
            GTEST_SKIP() << "pdfinfo and pdftoppm are needed (poppler-utils)";
    }
    // The visible layers fitted to an A5 page, once onto the sink and once into a PDF file, both
    // at 100 dpi (the file through pdftoppm, without smoothing).
    std::pair<QImage, QImage> SinkAndPdfPages()
    {
        CVXPrintInfo& s = LastPrintInfo();
        s.m_strLayers = QStringLiteral("VISIBLE");
        s.m_nFormat = kPrintFitToPage;
        s.m_bBanner = false;
        s.m_bHeaders = false;
        s.m_bBestFit = false;
        RecordingPageSink sink(QPageSize(QPageSize::A5), 600, 100);
        vx::PrintInfo first;
        first.m_bDirect = true;
        if (!view->OnPreparePrinting(first))
            return {};
        vx::RunPrintLoop(*view, first, sink);
        if (sink.Pages().size() != 1)
            return {};
        printer = vx::test::PdfPrinter(dir.filePath(QStringLiteral("page.pdf")), QPageSize(QPageSize::A5));
        vx::SetAppPrinter(printer.get());
        view->OnFilePrintDirect();
        const QString prefix = dir.filePath(QStringLiteral("page"));
        RunTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-aa"), QStringLiteral("no"),
                 QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                 printer->outputFileName(), prefix});
        return {sink.Pages().front(), QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32)};
    }
    // Pixels whose colour the other page has nowhere within one pixel: they may differ only at edges.
    static int DifferingPixels(const QImage& a, const QImage& b)
    {
        const auto near = [](const QImage& image, int x, int y, QRgb colour) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int px = x + dx, py = y + dy;
                    if (px >= 0 && py >= 0 && px < image.width() && py < image.height() && image.pixel(px, py) == colour)
                        return true;
                }
            return false;
        };
        int differing = 0;
        const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!near(b, x, y, a.pixel(x, y)) || !near(a, x, y, b.pixel(x, y)))
                    ++differing;
        return differing;
    }
    QString Info(const QString& pdf, const char* field)
    {
        for (const QByteArray& line : RunTool(QStringLiteral("pdfinfo"), {pdf}).split('\n'))
            if (line.startsWith(field))
                return QString::fromLatin1(line.mid(line.indexOf(':') + 1)).trimmed();
        return {};
    }
};

TEST_F(PrintPdf, TheDemoBoardThroughFilePrint)
{
    ImportDemo();
    Show();
    ExpectSheet();
    ScriptedUiSeam().AnswerPrint({});
    const QString pdf = printer->outputFileName();
    ASSERT_TRUE(vx::SendCommand(view.get(), vx::ID_FILE_PRINT));
    // The banner and the snapshot of the view, on A4.
    EXPECT_EQ(Info(pdf, "Pages"), QStringLiteral("2"));
    // 210 x 297 mm, however the writer rounds the points.
    const QString size = Info(pdf, "Page size");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")).match(size).hasMatch())
        << size.toStdString();
    EXPECT_FALSE(CVXPrintRun::InProgress());
    ASSERT_TRUE(g_pLastPrintInfo);
    EXPECT_EQ(g_pLastPrintInfo->m_nTotalPages, 2);
}

TEST_F(PrintPdf, ThePdfPageIsTheSinksPage)
{
    // Pads, a trace, a region and a layer that clears parts of itself.
    Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,1.5*%\n%ADD11R,2X1*%\n%ADD12C,0.4*%\nD10*\nX2000000Y2000000D03*\n"
           "D11*\nX8000000Y2000000D03*\nD12*\nX2000000Y6000000D02*\nX9000000Y9000000D01*\n"
           "G36*\nX3000000Y8000000D02*\nX6000000Y8000000D01*\nX6000000Y11000000D01*\nX3000000Y11000000D01*\n"
           "X3000000Y8000000D01*\nG37*\nM02*\n");
    Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,3*%\n%ADD11C,1*%\n%LPD*%\nD10*\nX10000000Y5000000D03*\n%LPC*%\nD11*\n"
           "X10000000Y5000000D03*\nM02*\n");
    Show();
    const auto [ours, pdf] = SinkAndPdfPages();
    ASSERT_FALSE(pdf.isNull());
    EXPECT_LE(std::abs(pdf.width() - ours.width()), 1);
    EXPECT_LE(std::abs(pdf.height() - ours.height()), 1);
    int inked = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            inked += ours.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 2000);
    EXPECT_EQ(DifferingPixels(ours, pdf), 0);
}

// Shapes of one colour go to the page together: a region's hole stays open, overlapping regions
// stay filled, and a layer's own clearing leaves its hole, in the file as on the sink's page.
TEST_F(PrintPdf, HolesStayOpenAndOverlapsFilledOnPaper)
{
    // A 10 mm region with a 4 mm hole reached by a cut-in, and two overlapping 6 mm regions.
    Import("%FSLAX26Y26*%\n%MOMM*%\nG36*\nX0Y0D02*\nX10000000Y0D01*\nX10000000Y10000000D01*\nX0Y10000000D01*\n"
           "X0Y5000000D01*\nX3000000Y5000000D01*\nX3000000Y7000000D01*\nX7000000Y7000000D01*\n"
           "X7000000Y3000000D01*\nX3000000Y3000000D01*\nX3000000Y5000000D01*\nX0Y5000000D01*\nX0Y0D01*\nG37*\n"
           "G36*\nX12000000Y0D02*\nX18000000Y0D01*\nX18000000Y6000000D01*\nX12000000Y6000000D01*\n"
           "X12000000Y0D01*\nG37*\nG36*\nX15000000Y3000000D02*\nX21000000Y3000000D01*\nX21000000Y9000000D01*\n"
           "X15000000Y9000000D01*\nX15000000Y3000000D01*\nG37*\nM02*\n");
    // A 6 mm pad with a 2 mm clearing of its own.
    Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,6*%\n%ADD11C,2*%\n%LPD*%\nD10*\nX30000000Y5000000D03*\n%LPC*%\nD11*\n"
           "X30000000Y5000000D03*\nM02*\n");
    Show();
    const auto [ours, pdf] = SinkAndPdfPages();
    ASSERT_FALSE(pdf.isNull());
    EXPECT_EQ(DifferingPixels(ours, pdf), 0);
    // The layers' colours (the frame is grey) span the board from x 0 to 33 mm and y 0 to 10 mm.
    const auto coloured = [](QRgb c) { return qRed(c) != qGreen(c) || qGreen(c) != qBlue(c); };
    QRect ink;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (coloured(ours.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    ASSERT_GT(ink.width(), 100);
    const auto at = [&](double xMm, double yMm) {
        return QPoint(ink.left() + int(xMm / 33.0 * ink.width()), ink.top() + int((10.0 - yMm) / 10.0 * ink.height()));
    };
    const struct {
        double x, y;
        bool inked;
        const char* what;
    } points[] = {
        {1.5, 1.5, true, "region"},        {5, 5, false, "its hole"},        {8.5, 5, true, "beside the hole"},
        {16.5, 4.5, true, "overlap"},      {13.5, 1.5, true, "first square"}, {19.5, 7.5, true, "second square"},
        {30, 5, false, "cleared centre"}, {32.2, 5, true, "pad ring"},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.what);
        for (const QImage* page : {&ours, &pdf})
            EXPECT_EQ(coloured(page->pixel(at(p.x, p.y))), p.inked);
    }
}

TEST_F(PrintPdf, PreviewShowsThePagesAndItsPrintButtonPrints)
{
    Import("%FSLAX26Y26*%\n%MOMM*%\n%ADD10C,0.5*%\nD10*\nX1000000Y1000000D03*\nX5000000Y3000000D03*\nM02*\n");
    Show();
    ExpectSheet(); // for the preview
    int pages = 0, shown = 0;
    ModalDriverSeam().Expect<vx::PrintPreviewDialog>([&](vx::PrintPreviewDialog& preview) {
        preview.PreviewWidget()->updatePreview();
        pages = preview.PreviewWidget()->pageCount();
        shown = preview.ShownPages();
        vx::test::Click(preview, vx::PrintPreviewDialog::IDC_PREVIEW_PRINT);
    });
    view->OnFilePrintPreview();
    EXPECT_EQ(pages, 2); // the banner and the drawing
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(CVXPrintRun::InProgress());
    // Print... closed the preview and asked the view to print.
    ExpectSheet();
    ScriptedUiSeam().AnswerPrint({});
    vx::test::ProcessPostedMessages();
    EXPECT_EQ(Info(printer->outputFileName(), "Pages"), QStringLiteral("2"));
}

} // namespace
