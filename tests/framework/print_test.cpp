// The print loop and the preview's page routine, with a view that records the calls it gets.

#include "vx/print.h"
#include "vx/view.h"
#include "vx/test/printsupport.h"
#include "vx/test/testsupport.h"
#include "vxdb/vxobject.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

// Records the print calls as "prepare", "begin", "dc N", "print N", "end"; stops continuing
// after page stopAfter (0: never) and throws on page throwOn (0: never).
class RecordingView : public vx::View {
public:
    QStringList calls;
    int maxPage = 3;
    int stopAfter = 0;
    int throwOn = 0;
    // Pages on which the view aborts the run itself or clicks Cancel in the status window; 0 means
    // never, as page numbers start at 1.
    int abortOn = 0;
    int cancelOn = 0;
    bool prepare = true;
    bool preview = false;

    bool OnPreparePrinting(vx::PrintInfo& info) override
    {
        calls << "prepare";
        info.SetMaxPage(maxPage);
        // The page count is set before the print dialog runs, so the dialog can work with it. With
        // prepare false the dialog is not reached at all, and a false result ends the print before
        // OnBeginPrinting.
        return prepare && DoPreparePrinting(info);
    }
    void OnBeginPrinting(QPainter&, vx::PrintInfo&) override { calls << "begin"; }
    void OnPrepareDC(QPainter& painter, vx::PrintInfo* info) override
    {
        // The base class goes first because it makes its own decision on whether to continue.
        // Called later, it would overwrite the one made below.
        vx::View::OnPrepareDC(painter, info);
        calls << QStringLiteral("dc %1").arg(info->m_nCurPage);
        // The page after the last is still prepared but not printed: with stopAfter 4, page 5
        // records "dc 5", clears the flag and the loop ends. The other branch must set the flag to
        // true, since the base stops an open-ended run after page 1.
        if (stopAfter != 0 && info->m_nCurPage > stopAfter)
            info->m_bContinuePrinting = false;
        else if (stopAfter != 0)
            info->m_bContinuePrinting = true;
    }
    void OnPrint(QPainter& painter, vx::PrintInfo& info) override
    {
        calls << QStringLiteral("print %1").arg(info.m_nCurPage);
        painter.drawText(100, 100, QStringLiteral("page %1").arg(info.m_nCurPage));
        // The throw, the abort and the cancel come after the call is recorded and the page drawn,
        // so "print 2" shows up in the list even for the page that fails.
        if (info.m_nCurPage == throwOn)
            throw std::runtime_error("drawing failed");
        if (info.m_nCurPage == abortOn)
            info.Abort();
        // Finds the real status window by its object name and clicks its button from inside the
        // page, so the loop has to notice the cancel once OnPrint returns.
        if (info.m_nCurPage == cancelOn)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("PrintStatusWindow") && w->isVisible())
                    if (auto* cancel = w->findChild<QPushButton*>(QStringLiteral("cancel")))
                        cancel->click();
    }
    void OnEndPrinting(QPainter&, vx::PrintInfo&) override { calls << "end"; }
};

vx::PrintRange Range(int from, int to)
{
    vx::PrintRange r;
    r.all = false;
    r.pageNumbers = true;
    r.fromPage = from;
    r.toPage = to;
    return r;
}

class PrintLoop : public testing::Test {
protected:
    // The fixture keeps ownership of the printer, so TearDown() resets the pointer before the
    // members are destroyed and no later test meets a dangling one.
    void SetUp() override { vx::SetAppPrinter(printer.get()); }
    void TearDown() override { vx::SetAppPrinter(nullptr); }

    // The order of these members matters: pdf is built from dir and the printer from pdf, and
    // members are initialised in the order they are declared.
    QTemporaryDir dir;
    QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    std::unique_ptr<QPrinter> printer = vx::test::PdfPrinter(pdf);
    RecordingView view;
};

TEST_F(PrintLoop, PagesFromTheRangeWhileTheViewContinues)
{
    struct Case {
        const char* name;
        vx::PrintRange range;
        int maxPage;
        int stopAfter;
        QStringList pages; // the pages printed
    };
    const vx::PrintRange all;
    const Case cases[] = {
        {"all of a known count", all, 3, 0, {"1", "2", "3"}},
        {"from page 2", Range(2, 3), 3, 0, {"2", "3"}},
        {"range clamped to the count", Range(0, 9), 2, 0, {"1", "2"}},
        // Open-ended: the base decision alone prints page 1; the view goes on until it stops.
        {"open-ended, base decision", all, vx::kPrintOpenEnded, 0, {"1"}},
        {"open-ended until the view stops", all, vx::kPrintOpenEnded, 4, {"1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.calls.clear();
        view.maxPage = c.maxPage;
        view.stopAfter = c.stopAfter;
        // The dialog's answer is scripted before the print starts, because OnFilePrint() asks for
        // it in the middle of the run.
        ScriptedUiSeam().AnswerPrint(c.range);
        view.OnFilePrint();
        QStringList expected{"prepare", "begin"};
        for (const QString& p : c.pages)
            expected << "dc " + p << "print " + p;
        // An open-ended run prepares one page more than it prints. With four pages printed that is
        // 4 + 1, so "dc 5" stands alone before "end"; the base decision gives 1 + 1, so "dc 2".
        // Runs with a known count stop without this extra call.
        if (c.stopAfter != 0 || c.maxPage == vx::kPrintOpenEnded)
            expected << QStringLiteral("dc %1").arg(c.pages.size() + (c.range.all ? 1 : c.range.fromPage));
        expected << "end";
        EXPECT_EQ(view.calls, expected);
        EXPECT_TRUE(QFile::exists(pdf));
    }
}

TEST_F(PrintLoop, CancelledPrintDialogBeginsNothing)
{
    ScriptedUiSeam().CancelPrint();
    view.OnFilePrint();
    // Neither "begin" nor "end" appears, so a view must not rely on OnEndPrinting() to undo what
    // it did in OnPreparePrinting().
    EXPECT_EQ(view.calls, QStringList{"prepare"});
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintLoop, AnAbortedRunLeavesNoFile)
{
    struct Case {
        const char* name;
        // A pointer to one of the view's page fields, so the same loop can trigger each way of
        // failing by setting that field to 2.
        int RecordingView::*what;
        QString message; // what the user is told ("" nothing)
    };
    const Case cases[] = {
        {"the view aborts on page 2", &RecordingView::abortOn, {}},
        {"a throw on page 2", &RecordingView::throwOn, QStringLiteral("Internal application error.")},
        {"Cancel in the status window on page 2", &RecordingView::cancelOn, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingView v;
        v.*c.what = 2;
        ScriptedUiSeam().AnswerPrint({});
        // An answer is scripted only where a message box is expected, which is the case of the
        // exception.
        if (!c.message.isEmpty())
            Prompter().Answer(1);
        v.OnFilePrint();
        // All three failures give the same calls: page 3 of 3 is not started, and OnEndPrinting()
        // runs even after a throw, so a view can release there what it set up at the beginning.
        EXPECT_EQ(v.calls, (QStringList{"prepare", "begin", "dc 1", "print 1", "dc 2", "print 2", "end"}));
        EXPECT_FALSE(QFile::exists(pdf));
        if (!c.message.isEmpty()) {
            ASSERT_EQ(Prompter().Log().size(), 1);
            EXPECT_EQ(Prompter().Log().front().text, c.message);
        }
        Prompter().Clear();
    }
}

TEST_F(PrintLoop, AFileThatCannotBeWrittenDoesNotStartAndSaysWhy)
{
    const QString missing = dir.filePath(QStringLiteral("missing/folder/out.pdf"));
    const struct {
        QString file;
        QString reason;
    } cases[] = {
        {missing, QStringLiteral("The file %1 could not be written: No such file or directory.").arg(missing)},
        {QString(), QStringLiteral("No printer and no output file were chosen; choose Print to File (PDF) and a file name.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        RecordingView v;
        printer->setOutputFileName(c.file);
        ScriptedUiSeam().AnswerPrint({});
        Prompter().Answer(1);
        v.OnFilePrint();
        // The view gets "end" without "begin" when the job cannot start, so OnEndPrinting() must
        // cope with things OnBeginPrinting() never created.
        EXPECT_EQ(v.calls, (QStringList{"prepare", "end"}));
        ASSERT_EQ(Prompter().Log().size(), 1);
        EXPECT_EQ(Prompter().Log().front().text, QStringLiteral("Could not start print job.\n") + c.reason);
        EXPECT_FALSE(QFile::exists(missing));
        Prompter().Clear();
    }
}

TEST_F(PrintLoop, PreviewPagesArePositionedEachAndBeginOnce)
{
    vx::PrintInfo info;
    info.m_bPreview = true;
    info.SetMaxPage(2);
    // The flag belongs to the caller and outlasts each paint. The first call sets it, so the
    // second paints both pages again without another "begin", while "dc" comes before each page
    // both times.
    bool begun = false;
    vx::PaintPreviewPages(view, info, *printer, &begun);
    vx::PaintPreviewPages(view, info, *printer, &begun);
    EXPECT_EQ(view.calls, (QStringList{"begin", "dc 1", "print 1", "dc 2", "print 2", "dc 1", "print 1", "dc 2",
                                       "print 2"}));
    // Open-ended: until the view stops.
    RecordingView v;
    v.stopAfter = 3;
    info.SetMaxPage(vx::kPrintOpenEnded);
    // Cleared because this view has not begun yet; left true, "begin" would be missing from its
    // calls.
    begun = false;
    vx::PaintPreviewPages(v, info, *printer, &begun);
    EXPECT_EQ(v.calls, (QStringList{"begin", "dc 1", "print 1", "dc 2", "print 2", "dc 3", "print 3", "dc 4"}));
}

TEST_F(PrintLoop, PageTargetsGetThePrintableAreaAndTheResolution)
{
    // The last two numbers are the resolution the view sees, 600, and the one the recorded pages
    // are kept at, 50 dots per inch.
    vx::test::RecordingPageSink sink(QPageSize(QPageSize::A4), 600, 50);
    vx::PrintInfo info;
    info.SetMaxPage(2);
    // The loop is run directly, with no dialog or OnPreparePrinting() before it, so the page count
    // has to be set on info by hand.
    vx::RunPrintLoop(view, info, sink);
    EXPECT_EQ(info.m_nResolution, 600);
    // A4 at 600 dots per inch, the whole page.
    EXPECT_EQ(info.m_rectDraw, sink.PrintableRect());
    // 210 mm is 210 / 25.4 inches, about 4961 dots at 600 per inch; the margin of 5 allows for
    // rounding of the paper size.
    EXPECT_NEAR(sink.PrintableRect().width(), 210 / 25.4 * 600, 5);
    ASSERT_EQ(sink.Pages().size(), 2);
    // At 50 dots per inch A4 comes to 210 / 25.4 * 50 = 413.4 by 297 / 25.4 * 50 = 584.6, rounded
    // to 413 by 585.
    EXPECT_EQ(sink.Pages()[0].size(), QSize(413, 585));
}

} // namespace
