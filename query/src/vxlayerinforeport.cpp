/*
 * Builds a plain text report on a set of layers and writes finished report bytes to disk. The
 * report opens with the layer names and the grand totals, then gives each layer a summary, a
 * detail and a panel section, each built as a QString by its own method and turned into bytes once
 * at the end. All counts come from CVXLayerInfo objects that the report only points to, so these
 * and their layers must outlive it. The layer's kind decides under which labels its flash and draw
 * counts appear. Saving is a separate function that returns an error text, empty on success.
 */
#include "query/vxlayerinforeport.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxlayer.h"
#include "vxdb/vxtool.h"

#include <QSaveFile>

#include <cerrno>
#include <system_error>

namespace {

// Many literals below carry their own "\r\n", so changing the line end here alone would mix two
// kinds in one report.
const QLatin1StringView kEol("\r\n");

QString Num(int64_t n)
{
    return QString::number(n);
}

// The description of tool i of the layer's list ("" when the list no longer has it).
QString ToolText(const CVXLayerInfo& info, int i)
{
    // A missing list or tool gives an empty text instead of a crash, so the row keeps its label
    // with nothing after it.
    const CVXToolList* list = info.GetLayer()->GetToolList();
    const CVXTool* tool = list ? list->GetToolAt(i) : nullptr;
    return tool ? tool->GetStrText(3) : QString();
}

// The part id and package type of component i of the layer's bill of materials.
void PartTexts(const CVXLayerInfo& info, int i, QString* partId, QString* package)
{
    // Each step passes a null on to the next: without a component both texts come out empty, while
    // a component without a package still gives its part id. Both results are written on every
    // path, so neither pointer may be null.
    const CVXBOM* bom = info.GetLayer()->GetBOM();
    const CVXComponent* component = bom ? bom->GetTool(i) : nullptr;
    const CVXPackage* pkg = component ? component->GetPackage() : nullptr;
    *partId = component ? component->GetStrShortText() : QString();
    *package = pkg ? pkg->GetStrShortText() : QString();
}

// The three extents lines and the tool list, shared by the summary and the detail section.
void WriteExtents(QString& out, const CVXLayerInfo& info)
{
    // This literal ends the heading line and already starts the next one, so the absolute extents
    // follow their label directly.
    out += QStringLiteral("Extents : \r\nAbsolute : ") + info.GetAbsoluteExtentsText() + kEol;
    out += QStringLiteral("User : ") + info.GetUserExtentsText() + kEol;
    out += QStringLiteral("Using : ") + info.GetToolListText() + kEol;
}

// A field of a detail row: its label, its value and two blanks.
void Field(QString& out, QLatin1StringView label, const QString& value)
{
    // The blanks follow the last field of a row too. Label "Parts : " with value 7 adds "Parts :
    // 7" and two blanks.
    out += label;
    out += value;
    out += QLatin1StringView("  ");
}

} // namespace

// The list is moved in, but the infos stay the property of the caller. None may be null, as the
// methods below use them without a check.
CVXLayerReport::CVXLayerReport(std::vector<const CVXLayerInfo*> infos, const CVXLayerInfoTotals& totals)
    : m_infos(std::move(infos)), m_totals(totals)
{
}

// The totals are printed as handed over and not summed again here, so they must have been gathered
// from the same infos. With no infos the result is just the headings and the totals.
QByteArray CVXLayerReport::WriteLayerReport() const
{
    QString out;
    out += QStringLiteral("Layer Information For : \r\n");
    for (const CVXLayerInfo* info : m_infos)
        out += info->GetLayer()->GetName() + kEol;
    out += QStringLiteral("\r\n\r\nGrand Totals for the selected layers : \r\n");
    // All values go into one arg() call as strings, which fills the places in a single pass, so
    // text put in for one is not searched for the next.
    out += QStringLiteral("Total Parts : %1   Total Pads : %2  Total Traces : %3 \r\n")
               .arg(Num(m_totals.parts), Num(m_totals.pads), Num(m_totals.traces));
    out += kEol;
    out += QStringLiteral("Total Drills : %1   Total Routs : %2  Total Testpoints : %3 \r\n")
               .arg(Num(m_totals.drills), Num(m_totals.routs), Num(m_totals.testpoints));
    out += QStringLiteral("\r\n\r\n");
    for (const CVXLayerInfo* info : m_infos) {
        out += info->GetLayer()->GetName() + kEol + kEol;
        // The line ends added after a section also close its last line if the section left it
        // open. The summary does so for a layer without a panel, which then gets one blank line
        // here instead of two.
        out += QStringLiteral("Summary Information : \r\n") + WriteSummarySection(*info) + QStringLiteral("\r\n\r\n");
        out += QStringLiteral("Detail Information : \r\n") + WriteDetailSection(*info) + QStringLiteral("\r\n\r\n");
        out += QStringLiteral("Panel Information : \r\n") + WritePanelSection(*info) + QStringLiteral("\r\n\r\n\r\n");
    }
    // Names from imported files may hold anything; what Latin-1 cannot hold becomes "?".
    return out.toLatin1();
}

QString CVXLayerReport::WriteSummarySection(const CVXLayerInfo& info) const
{
    QString out;
    WriteExtents(out, info);
    const int64_t copies = info.GetCopyCount();
    // Flashes are the parts, drills or pads of a layer; draws are its testpoints, routs or traces.
    // Both are 64 bits wide, so the products with the copies below are too.
    const int64_t f = info.GetFlashCount(), d = info.GetDrawCount();
    const QString nets = Num(info.GetNetCount()), active = Num(info.GetActiveNetCount());
    switch (info.GetKind()) {
    case VXLayerKind::Parts:
        out += QStringLiteral("Total Parts : %1  Total Nets %2  ActiveNets %3 \r\n").arg(Num(f), nets, active);
        break;
    case VXLayerKind::Testpoints:
        out += QStringLiteral("Total Testpoints : %1  Total Nets %2  ActiveNets %3 \r\n").arg(Num(d), nets, active);
        break;
    case VXLayerKind::Drills:
        out += QStringLiteral("Total Drills : %1  Total Routs : %2 Total Nets %3  ActiveNets %4 \r\n")
                   .arg(Num(f), Num(d), nets, active);
        break;
    case VXLayerKind::PadsTraces:
        out += QStringLiteral("Total Pads : %1  Total Traces : %2 Total Nets %3  ActiveNets %4 \r\n")
                   .arg(Num(f), Num(d), nets, active);
        break;
    // Such a layer gets no count line, but its extents and panel lines are still written.
    case VXLayerKind::None:
        break;
    }
    // A count of 0 is treated like a single copy, so the panel lines below appear only from two
    // copies on.
    if (copies <= 1) {
        // The two line ends after the section end this line.
        out += QStringLiteral("No Panel Information Available");
        return out;
    }
    out += QStringLiteral("Panel Extents : \r\nAbsolute : ") + info.GetPanelAbsoluteExtentsText() + kEol;
    out += QStringLiteral("User : ") + info.GetPanelUserExtentsText() + kEol;
    if (info.IsGrid())
        out += QStringLiteral("Copies : %1  X Copies : %2  Y Copies : %3 \r\n")
                   .arg(Num(copies), Num(info.GetXCopies()), Num(info.GetYCopies()));
    else
        out += QStringLiteral("Copies : %1 \r\n").arg(Num(copies));
    switch (info.GetKind()) {
    case VXLayerKind::Parts:
        // With 40 parts and 6 copies this prints 240.
        out += QStringLiteral("Total Panel Parts Count : %1 \r\n").arg(Num(f * copies));
        break;
    case VXLayerKind::Testpoints:
        out += QStringLiteral("Total Panel Testpoints Count : %1 \r\n").arg(Num(d * copies));
        break;
    case VXLayerKind::Drills:
        out += QStringLiteral("Total Panel Drills Count : %1  Total Panel Routs Count : %2 \r\n")
                   .arg(Num(f * copies), Num(d * copies));
        break;
    case VXLayerKind::PadsTraces:
        out += QStringLiteral("Total Panel Pads Count : %1  Total Panel Trace Count : %2 \r\n")
                   .arg(Num(f * copies), Num(d * copies));
        break;
    case VXLayerKind::None:
        break;
    }
    return out;
}

QString CVXLayerReport::WriteDetailSection(const CVXLayerInfo& info) const
{
    QString out;
    WriteExtents(out, info);
    // The panel counts are the counts times the copies, also for a layer of one copy.
    const int64_t copies = info.GetCopyCount();
    const int64_t f = info.GetFlashCount(), d = info.GetDrawCount();
    // The same index i picks a tool's counts from the info and its text from the layer's own list,
    // so both must keep the same order.
    const int tools = info.GetToolCount();
    switch (info.GetKind()) {
    case VXLayerKind::Parts:
        out += QStringLiteral("Total Parts : %1  Total Panel Parts Count : %2 \r\n").arg(Num(f), Num(f * copies));
        for (int i = 0; i < tools; ++i) {
            // Unused components get no row, yet the position printed is the index plus one and not
            // a row number. If only components 0 and 2 are used, the rows read 1 and 3.
            const int64_t c = info.GetToolFlashes(i);
            if (c == 0)
                continue;
            QString partId, package;
            PartTexts(info, i, &partId, &package);
            Field(out, QLatin1StringView("Position : "), Num(i + 1));
            Field(out, QLatin1StringView("Part ID : "), partId);
            Field(out, QLatin1StringView("Package Type : "), package);
            Field(out, QLatin1StringView("Parts : "), Num(c));
            Field(out, QLatin1StringView("Panel Parts Count : "), Num(c * copies));
            out += kEol;
        }
        break;
    case VXLayerKind::Testpoints:
        out += QStringLiteral("Total Testpoints : %1  Total Panel Testpoints Count : %2 \r\n")
                   .arg(Num(d), Num(d * copies));
        // Every probe of the table, drawn or not.
        for (int i = 0; i < tools; ++i) {
            Field(out, QLatin1StringView("Description : "), ToolText(info, i));
            out += kEol;
        }
        break;
    case VXLayerKind::Drills:
    case VXLayerKind::PadsTraces: {
        // Both kinds share the row loop below and differ only in labels and total lines.
        const bool drills = info.GetKind() == VXLayerKind::Drills;
        if (drills) {
            out += QStringLiteral("Total Drills : %1  Total Panel Drills Count : %2 \r\n").arg(Num(f), Num(f * copies));
            out += QStringLiteral("Total Routs : %1  Total Panel Routs Count : %2 \r\n").arg(Num(d), Num(d * copies));
        } else {
            out += QStringLiteral("Total Pads : %1  Total Panel Pads Count : %2 \r\n").arg(Num(f), Num(f * copies));
            out += QStringLiteral("Total Traces : %1  Total Panel Trace Count : %2 \r\n").arg(Num(d), Num(d * copies));
        }
        // The views keep no copy of the text, which is fine for string literals as they last as
        // long as the program.
        const QLatin1StringView flashLabel(drills ? "Drills : " : "Pads : ");
        const QLatin1StringView panelFlashLabel(drills ? "Panel Drills Count : " : "Panel Pads Count : ");
        const QLatin1StringView drawLabel(drills ? "Routs : " : "Traces : ");
        const QLatin1StringView panelDrawLabel(drills ? "Panel Routs Count : " : "Panel Trace Count : ");
        for (int i = 0; i < tools; ++i) {
            const int64_t tf = info.GetToolFlashes(i), td = info.GetToolDraws(i);
            // A tool is left out only if both counts are zero. One with 0 flashes and 5 draws
            // still gets a row that shows the 0.
            if (tf == 0 && td == 0)
                continue;
            Field(out, QLatin1StringView("Description : "), ToolText(info, i));
            Field(out, flashLabel, Num(tf));
            // For example, 12 flashes on 4 copies give 48.
            Field(out, panelFlashLabel, Num(tf * copies));
            Field(out, drawLabel, Num(td));
            Field(out, panelDrawLabel, Num(td * copies));
            out += kEol;
        }
        break;
    }
    case VXLayerKind::None:
        break;
    }
    return out;
}

QString CVXLayerReport::WritePanelSection(const CVXLayerInfo& info) const
{
    const int copies = info.GetCopyCount();
    // Unlike the summary's message, this one ends its own line.
    if (copies <= 1)
        return QStringLiteral("No Panel Information Available for this Layer\r\n");
    QString out;
    out += QStringLiteral("Panel Extents \r\nAbsolute:") + info.GetPanelAbsoluteExtentsText() + kEol;
    out += QStringLiteral("User:") + info.GetPanelUserExtentsText() + kEol;
    if (info.IsGrid())
        out += QStringLiteral(" Copies %1  X-Copies %2  Y-Copies %3 \r\n")
                   .arg(Num(copies), Num(info.GetXCopies()), Num(info.GetYCopies()));
    else
        out += QStringLiteral(" Copies %1 \r\n").arg(Num(copies));
    out += kEol;
    // The info counts copies from 0, the report from 1.
    for (int i = 0; i < copies; ++i) {
        Field(out, QLatin1StringView("Copy Number"), Num(i + 1));
        Field(out, QLatin1StringView("X - Offset"), info.GetShownLengthText(info.GetPanelXOffset(i)));
        Field(out, QLatin1StringView("Y - Offset"), info.GetShownLengthText(info.GetPanelYOffset(i)));
        Field(out, QLatin1StringView("Rotation"), info.GetPanelRotation(i));
        Field(out, QLatin1StringView("Mirroring"), info.GetPanelMirroring(i));
        out += kEol;
    }
    return out;
}

// Returns an empty string on success and a message ready to show otherwise. QSaveFile writes to a
// temporary file and replaces the target only on commit, so an existing file at the path survives
// a failed save.
QString VXSaveLayerReport(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // The file is captured by reference, so the error text is the one that holds when the lambda
    // is called.
    const auto failure = [&](QLatin1StringView what) {
        return QStringLiteral("%1\n%2: %3").arg(what, path, file.errorString());
    };
    if (!file.open(kVXSaveFileMode))
        return failure(QLatin1StringView("Save Failed"));
    // The whole report is one write: the first failure ends it, and the temporary file goes
    // with the QSaveFile.
    if (file.write(bytes) != bytes.size()) {
        // The device keeps no text of its own for a failed write; the system's is in errno.
        const int error = errno;
        return QStringLiteral("can't write\n%1: %2")
            .arg(path, error ? QString::fromStdString(std::generic_category().message(error)) : file.errorString());
    }
    // Data may still be buffered until here, so a full disk can show up only now, and the result
    // must be checked like that of the write.
    if (!file.commit())
        return failure(QLatin1StringView("Save Failed"));
    return {};
}
