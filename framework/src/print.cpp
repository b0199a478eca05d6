// The print loop, the view's print virtuals and commands, the printer of the program and the
// status window of a running print.

#include "vx/print.h"

#include "vx/document.h"
#include "vx/message.h"
#include "vx/messagebox.h"
#include "vx/progresspump.h"
#include "vx/view.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace vx {

namespace {

// Returns the slot itself, so that SetAppPrinter can replace its content; null means that
// AppPrinter uses its own printer.
QPrinter*& InstalledPrinter()
{
    static QPrinter* printer = nullptr;
    return printer;
}

// Runs one step of the view; false when it threw (the exception has been reported).
bool Guarded(const std::function<void()>& step)
{
    // Set only after the step has run to its end, since GuardedDispatch returns normally after
    // reporting an exception.
    bool done = false;
    GuardedDispatch(false, [&] {
        step();
        done = true;
    });
    return done;
}

QString DocumentTitle(View& view)
{
    return view.GetDocument() ? view.GetDocument()->GetTitle() : QString();
}

void RunPrintCommand(View& view, bool direct)
{
    PrintInfo info;
    info.m_bDirect = direct;
    info.SetPrinter(&AppPrinter());
    // On refusal nothing has begun yet, so OnEndPrinting is not called.
    if (!view.OnPreparePrinting(info))
        return;
    PrinterTarget target(*info.Printer());
    RunPrintLoop(view, info, target, DocumentTitle(view));
}

} // namespace

PageTarget::~PageTarget() = default;

bool PrinterTarget::Begin(QPainter& painter)
{
    return painter.begin(&m_printer);
}

void PrinterTarget::NewPage(QPainter&)
{
    m_printer.newPage();
}

void PrinterTarget::End(QPainter& painter, bool aborted)
{
    // The painter has to let go of the printer before the job is aborted.
    if (painter.isActive())
        painter.end();
    if (!aborted)
        return;
    m_printer.abort();
    // A file printer cannot take back what it wrote: the partial file goes.
    if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty())
        QFile::remove(m_printer.outputFileName());
}

QString PrinterTarget::FailureReason() const
{
    if (m_printer.outputFormat() != QPrinter::PdfFormat)
        return QStringLiteral("The printer %1 did not accept the job.").arg(m_printer.printerName());
    const QString path = m_printer.outputFileName();
    if (path.isEmpty())
        return QStringLiteral("No printer and no output file were chosen; choose Print to File (PDF) and a file name.");
    // The file's own error, found without leaving a file behind.
    QFile file(path);
    const bool existed = file.exists();
    // Append mode leaves the content of an existing file alone but creates a missing one, which is
    // why its existence is noted first and a file made by this probe is removed again.
    if (file.open(QIODevice::Append)) {
        file.close();
        if (!existed)
            file.remove();
        return QStringLiteral("The file %1 could not be written.").arg(path);
    }
    return QStringLiteral("The file %1 could not be written: %2.").arg(path, file.errorString());
}

QRect PrinterTarget::PrintableRect() const
{
    // Only the size of the page rectangle is kept: one at (100, 100) sized 4760 x 6800 becomes (0,
    // 0) with the same size, as painting starts at the corner of the printable area.
    return QRect(QPoint(0, 0), m_printer.pageRect(QPrinter::DevicePixel).toRect().size());
}

int PrinterTarget::Resolution() const
{
    return m_printer.resolution();
}

QPrinter& AppPrinter()
{
    if (QPrinter* installed = InstalledPrinter())
        return *installed;
    // Device units are fixed, so that frames, marks and pens come out alike on every printer.
    static const std::unique_ptr<QPrinter> own = [] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setResolution(600);
        return printer;
    }();
    return *own;
}

QPrinter* SetAppPrinter(QPrinter* printer)
{
    // Returns the previous printer so that a caller can put it back; null returns to the built-in
    // one. Nothing is deleted here, so ownership stays with the caller.
    return std::exchange(InstalledPrinter(), printer);
}

PrintStatusWindow::PrintStatusWindow(const QString& documentTitle, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("PrintStatusWindow"));
    setWindowTitle(QStringLiteral("Printing"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Printing"), this));
    layout->addWidget(new QLabel(documentTitle, this));
    m_page = new QLabel(this);
    layout->addWidget(m_page);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    // A click only sets the flag; the print loop reads it at its next check, so a page being drawn
    // is finished first.
    connect(cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    row->addStretch();
    row->addWidget(cancel);
    row->addStretch();
    layout->addLayout(row);
}

void PrintStatusWindow::SetPage(int page)
{
    m_page->setText(QStringLiteral("Page %1").arg(page));
    // Paints at once, because the print loop keeps the main thread busy and a normal update would
    // wait for events.
    m_page->repaint();
}

// Calls the view in a fixed order: OnBeginPrinting, then OnPrepareDC and OnPrint for each page,
// then OnEndPrinting. OnEndPrinting also runs after an abort and when the job could not start; in
// the latter case OnBeginPrinting was never called, so an override must cope with that.
void RunPrintLoop(View& view, PrintInfo& info, PageTarget& target, const QString& documentTitle)
{
    QPainter painter;
    info.m_nResolution = target.Resolution();
    info.m_rectDraw = target.PrintableRect();
    if (!target.Begin(painter)) {
        const QString reason = target.FailureReason();
        MessageBox(QStringLiteral("Could not start print job.") + (reason.isEmpty() ? QString() : u'\n' + reason),
                   MB_OK | MB_ICONEXCLAMATION);
        Guarded([&] { view.OnEndPrinting(painter, info); });
        return;
    }
    // A failure here skips the page loop but still passes through End and OnEndPrinting below.
    if (!Guarded([&] { view.OnBeginPrinting(painter, info); }))
        info.Abort();

    // The status window lives on the main thread beside the view's window; while it shows only
    // its Cancel (and Escape) reach the program.
    auto status = std::make_unique<PrintStatusWindow>(documentTitle, view.window());
    status->show();
    // Declared after the status window it points to, so it is destroyed first.
    ProgressPump pump(status.get(), [w = status.get()] { w->Cancel(); });
    // Lets waiting events in first, so that a click on Cancel is seen, then turns it into an abort
    // of the run.
    const auto cancelled = [&] {
        pump.Pump();
        if (status->Cancelled())
            info.Abort();
        return info.IsAborted();
    };

    // std::clamp needs a lower bound no greater than the upper, so the maximum is raised to the
    // minimum if needed. With pages 1 to 5, a request for 3 to 9 prints 3 to 5; a request for 4 to
    // 2 prints none.
    const int minPage = info.GetMinPage(), maxPage = std::max(info.GetMinPage(), info.GetMaxPage());
    const int from = std::clamp(info.GetFromPage(), minPage, maxPage);
    const int to = std::clamp(info.GetToPage(), minPage, maxPage);
    bool first = true;
    // An open-ended run has no last page; it stops when the view clears m_bContinuePrinting or the
    // job is aborted.
    for (int page = from; !info.IsAborted() && (to == kPrintOpenEnded || page <= to); ++page) {
        info.m_nCurPage = page;
        if (!Guarded([&] { view.OnPrepareDC(painter, &info); })) {
            info.Abort();
            break;
        }
        // Checked before NewPage, so a view that ends the run here leaves no blank page behind.
        if (!info.m_bContinuePrinting)
            break;
        // Reset for each page, which also discards changes OnPrepareDC made to the rectangle.
        info.m_rectDraw = target.PrintableRect();
        // Begin has already opened the first page, so three pages need two NewPage calls.
        if (!first)
            target.NewPage(painter);
        first = false;
        status->SetPage(page);
        if (cancelled())
            break;
        if (!Guarded([&] { view.OnPrint(painter, info); }))
            info.Abort();
        if (cancelled())
            break;
    }
    // The painter is no longer active when OnEndPrinting receives it.
    target.End(painter, info.IsAborted());
    Guarded([&] { view.OnEndPrinting(painter, info); });
}

// Can run several times for one preview, each time painting the pages from 1 on whatever range was
// asked for. The caller keeps begun across the calls so that OnBeginPrinting runs once;
// OnEndPrinting is left to OnFilePrintPreview, after the dialog has closed.
void PaintPreviewPages(View& view, PrintInfo& info, QPrinter& printer, bool* begun)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRect printable(QPoint(0, 0), printer.pageRect(QPrinter::DevicePixel).toRect().size());
    info.m_nResolution = printer.resolution();
    info.m_rectDraw = printable;
    if (!*begun) {
        *begun = true;
        if (!Guarded([&] { view.OnBeginPrinting(painter, info); }))
            info.Abort();
    }
    for (int page = 1; !info.IsAborted() && page <= info.GetMaxPage(); ++page) {
        info.m_nCurPage = page;
        // Stops without aborting, so the pages painted so far remain in the preview.
        if (!Guarded([&] { view.OnPrepareDC(painter, &info); }) || !info.m_bContinuePrinting)
            break;
        info.m_rectDraw = printable;
        if (page > 1)
            printer.newPage();
        if (!Guarded([&] { view.OnPrint(painter, info); }))
            info.Abort();
    }
    painter.end();
}

bool View::OnPreparePrinting(PrintInfo& info)
{
    return DoPreparePrinting(info);
}

bool View::DoPreparePrinting(PrintInfo& info)
{
    if (!info.Printer())
        info.SetPrinter(&AppPrinter());
    if (info.m_bPreview || info.m_bDirect)
        return true;
    // The dialog works on a copy, so cancelling it leaves the range in info unchanged.
    PrintRange range = info.m_range;
    if (!GetUi().PrintDialog(*info.Printer(), range))
        return false;
    info.m_range = range;
    return true;
}

void View::OnBeginPrinting(QPainter&, PrintInfo&) {}

void View::OnEndPrinting(QPainter&, PrintInfo&) {}

void View::OnPrint(QPainter& painter, PrintInfo&)
{
    // The page number is ignored, so a view with more than one page must override this or shift
    // the painter in OnPrepareDC.
    OnDraw(painter);
}

void View::OnFilePrint()
{
    RunPrintCommand(*this, false);
}

void View::OnFilePrintDirect()
{
    RunPrintCommand(*this, true);
}

void View::OnFilePrintPreview()
{
    PrintInfo info;
    info.m_bPreview = true;
    info.SetPrinter(&AppPrinter());
    if (!OnPreparePrinting(info))
        return;
    bool print = false;
    {
        // The block destroys the dialog, which refers to info and the view, before a print command
        // is posted.
        PrintPreviewDialog preview(*this, info);
        preview.DoModal();
        print = preview.PrintRequested();
        // Closing the preview ends the run.
        QPainter none;
        // Runs even if no page was ever painted, and with a painter that is not active, so an
        // override must not draw with it.
        Guarded([&] { OnEndPrinting(none, info); });
    }
    if (print)
        PostCommand(this, ID_FILE_PRINT);
}

} // namespace vx
