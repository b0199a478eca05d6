// The printout of a run's fields: to a printer, a block of wrapped text after another, or
// appended to a text file, a line per field.

#include "gddialog.h"
#include "gdrun.h"
#include "gdstrings.h"

#include "vx/messagebox.h"
#include "vx/ui.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <climits>

namespace vxgd {

namespace {

// A static inside the function is built at first use, so the hook can be set while other statics
// are still being initialized.
PrinterSetup& PrinterHook()
{
    static PrinterSetup hook;
    return hook;
}

// A line of the text printout: a single '&' goes, "&&" shows one.
QString WithoutMnemonics(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                // The second '&' of a pair is consumed with the first, so it is not taken for a
                // mark: "&&&x" becomes "&x".
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

class TextFileTarget : public PrintTarget {
public:
    explicit TextFileTarget(QFile& file) : m_file(file) {}
    bool Block(const QString& text) override { return Write(WithoutMnemonics(text) + u'\n'); }
    // A failure sticks: after it nothing more is written, so the file has no gap with later fields
    // behind it. The comparison is in UTF-8 bytes, which can outnumber the characters.
    bool Write(const QString& text)
    {
        if (m_failed)
            return false;
        const QByteArray bytes = text.toUtf8();
        if (m_file.write(bytes) != bytes.size())
            m_failed = true;
        return !m_failed;
    }
    // The last writes may fail only when they leave the buffer.
    bool Finish()
    {
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
            m_failed = true;
        return !m_failed;
    }

private:
    QFile& m_file;
    bool m_failed = false;
};

class PrinterTarget : public PrintTarget {
public:
    // The painter must be active on the printer before Caption or Block runs, since both measure
    // with its font. The object keeps references, so printer and painter must outlive it.
    PrinterTarget(QPrinter& printer, QPainter& painter, const QRect& area)
        : m_printer(printer), m_painter(painter), m_area(area), m_y(area.top())
    {
    }
    void Caption(const QString& caption)
    {
        const int h = m_painter.fontMetrics().height();
        m_painter.drawText(QRect(m_area.left(), m_area.top(), m_area.width(), h), Qt::AlignHCenter | Qt::AlignTop,
                           caption);
        // The first block starts two line heights down, which leaves one empty line under the
        // caption.
        m_y = m_area.top() + 2 * h;
    }
    bool Block(const QString& text) override
    {
        // The height is practically unlimited, so the width alone decides how the text wraps and
        // needed tells its real height.
        const QRect room(m_area.left() + 5, 0, m_area.width() - 5, INT_MAX / 2);
        const QRect needed = m_painter.fontMetrics().boundingRect(room, Qt::TextWordWrap, text);
        // With the bottom at 999, a block of 60 at 950 would end at 1010 and goes to a new page.
        // The second condition keeps a block taller than a page from leaving an empty page behind
        // when it already starts at the top.
        if (m_y + needed.height() > m_area.bottom() && m_y > m_area.top()) {
            if (!m_printer.newPage())
                return false;
            m_y = m_area.top();
        }
        m_painter.drawText(QRect(room.left(), m_y, room.width(), needed.height()), Qt::TextWordWrap, text);
        m_y += needed.height();
        ++m_blocks;
        return m_painter.isActive();
    }
    int Blocks() const { return m_blocks; }

private:
    QPrinter& m_printer;
    QPainter& m_painter;
    QRect m_area;
    // Where the next block begins, in the painter's units; Block moves it down by the height it
    // has drawn.
    int m_y;
    int m_blocks = 0;
};

// Why a printer could not start: for a file printer the file's own error.
QString StartFailure(const QPrinter& printer)
{
    const QString name = printer.outputFileName();
    if (!name.isEmpty()) {
        // Has to be read before the open, which creates a missing file. Append mode leaves an
        // existing file's contents alone, and a file made by the probe is removed again.
        const bool existed = QFileInfo::exists(name);
        QFile probe(name);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            return probe.errorString();
        probe.close();
        if (!existed)
            probe.remove();
    }
    return QStringLiteral("The printer could not start the document.");
}

} // namespace

PrinterSetup SetPrinterSetup(PrinterSetup setup)
{
    // The old hook is returned so that a caller can put it back later. Moving from it leaves its
    // state unspecified, which the assignment below settles.
    PrinterSetup previous = std::move(PrinterHook());
    PrinterHook() = std::move(setup);
    return previous;
}

void CVXGetdata::PrintDialog()
{
    int destination = 0;
    if (SmallDialogs().PrintDestination(destination, Window()) != vx::IDOK)
        return;
    // 1 stands for the text file; other values, the initial 0 among them, go to the printer.
    if (destination == 1)
        PrintToFile();
    else
        PrintToPrinter();
}

bool CVXGetdata::PrintToFile()
{
    QString path;
    if (SmallDialogs().PrintFile(m_caption, path, Window()) != vx::IDOK)
        return false;
    QFile file(path);
    // Append adds this printout after earlier ones in the same file and creates the file if it is
    // missing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        MessageBoxText(QStringLiteral("Cannot open output file for print operation"),
                       vx::MB_OK | vx::MB_ICONEXCLAMATION);
        return false;
    }
    TextFileTarget target(file);
    // The caption goes through Write, not Block, so a '&' in it is kept. The line breaks set it
    // off from an earlier printout above and the fields below.
    bool ok = target.Write(QStringLiteral("\n        ") + m_caption + QStringLiteral("\n\n"));
    // Without an m_dialog the run is taken to have an m_sheet; PrintToPrinter makes the same
    // choice.
    if (ok)
        ok = m_dialog ? m_dialog->WriteFields(target) : m_sheet->WriteAllPages(target);
    // A full disk or a lost device must not pass for a finished printout; what was written stays.
    if (!target.Finish()) {
        MessageBoxText(QStringLiteral("Cannot write output file for print operation"),
                       vx::MB_OK | vx::MB_ICONEXCLAMATION);
        return false;
    }
    // Also false when the file itself is in order but the fields reported a failure.
    return ok;
}

bool CVXGetdata::PrintToPrinter()
{
    QPrinter printer(QPrinter::HighResolution);
    vx::PrintRange range;
    range.hidePageRange = true;
    range.selectionEnabled = false;
    if (!vx::GetUi().PrintDialog(printer, range))
        return false;
    // Runs after the user's choices and before begin(), so the hook can still override them; once
    // the painter is active, such settings may come too late.
    if (PrinterHook())
        PrinterHook()(printer);
    printer.setDocName(m_caption);
    QPainter painter;
    if (!painter.begin(&printer)) {
        // An offline printer or an unwritable file ends the printout, not the program.
        MessageBoxText(QStringLiteral("PrintDialog : ") + StartFailure(printer), vx::MB_OK | vx::MB_ICONEXCLAMATION);
        return false;
    }
    const int resolution = printer.resolution() > 0 ? printer.resolution() : 600;
    const QRect paper = printer.pageLayout().fullRectPixels(resolution);
    const QRect page = printer.pageLayout().paintRectPixels(resolution);
    // The smaller of nine tenths of the paper and the printable size counts: paper 5000 wide with
    // 4800 printable gives 4500. All sizes are in pixels at the printer's resolution, the units
    // the painter draws in.
    const QRect area(0, 0, std::min(paper.width() * 9 / 10, page.width()),
                     std::min(paper.height() * 9 / 10, page.height()));
    PrinterTarget target(printer, painter, area);
    target.Caption(m_caption);
    if (m_dialog)
        m_dialog->PrintFields(target);
    else
        m_sheet->PrintAllPages(target);
    // Ends the document while the printer still exists; until then the last page may not have been
    // sent.
    painter.end();
    return true;
}

} // namespace vxgd
