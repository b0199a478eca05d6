// Tool reports: the bytes converted by three formats (a delimited aperture list with the digit
// switches, a fixed-width aperture list, a drill list), each output read back as a native list.

#include "fuzzfiles.h"

#include "vxai/vxtoollistparser.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Bytes are run through the converter with a given format, and the result is loaded again as the
// native list that the format's type calls for. The callback sets up a new parser before the
// conversion, so no format leaks into the next. A failed conversion must have counted no tools and
// left no file; a successful one must reload with the tool count it reported. A broken rule aborts
// the process, which the fuzzer records as a crash.
void Convert(CVXJob& job, const QString& report, const QString& out,
             const std::function<void(CVXToolListParser&)>& format)
{
    CVXToolListParser parser(&job, QString(), 0);
    format(parser);
    unsigned unknown = 0, tools = 0;
    // The formats share one output path, so an older file would defeat the check that a failure
    // writes nothing.
    QFile::remove(out);
    if (!parser.ConvertReportFile(report, out, unknown, tools)) {
        // Only a report that gives no tool may fail, and then nothing is written.
        if (parser.GetConversionCounts().tools != 0 || QFile::exists(out))
            std::abort();
        return;
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    std::unique_ptr<CVXToolList> list;
    if (parser.GetListType() == 12)
        list = std::make_unique<CVXAperList>();
    else
        list = std::make_unique<CVXDrillRack>();
    CVXArchive ar(&file, CVXArchive::load, out);
    list->SerializeNonInteractive(ar, &job);
    // A success means at least one tool, at most kVXMaxTools, and no more unknown ones than tools
    // in the list.
    if (unsigned(list->GetNTools()) != tools || tools == 0 || tools > unsigned(kVXMaxTools) ||
        unknown > unsigned(list->GetNTools()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The job is kept for the whole run and shared by every input.
    static CVXJob job;
    const QString report = InputFile("report.txt", data, size);
    const QString out = ScratchPath("out.tbl");
    Convert(job, report, out, [](CVXToolListParser& p) {
        p.AddDelimiter(u' ');
        p.AddDelimiter(u'\t');
        p.SplitsDigitToChar() = true;
        p.SplitsCharToDigit() = true;
        ToolFieldLayout& l = p.GetLayout();
        // Several kinds point at the same field, such as x, outerDiam and custFileName at 4, so
        // one line can serve shapes with different needs.
        l.dcode = 2, l.shape = 3, l.x = 4, l.y = 5, l.rotation = 6, l.outerDiam = 4, l.innerDiam = 5;
        l.cornerRadius = 6, l.numGaps = 7, l.gapWidth = 8, l.gapAngle = 9, l.custFileName = 4;
        p.SetStartRow(2);
        p.SetTrailingRows(1);
    });
    Convert(job, report, out, [](CVXToolListParser& p) {
        p.SetFixedWidth(true);
        ToolFieldLayout& l = p.GetLayout();
        l.units = 1;
        l.scale = 0.001;
        l.dcode = 1, l.shape = 7, l.x = 20, l.y = 32, l.rotation = 44;
        // The first five starts equal the layout positions; 60 ends the rotation field.
        for (int c : {1, 7, 20, 32, 44, 60})
            p.AddColumnStart(c);
    });
    Convert(job, report, out, [](CVXToolListParser& p) {
        p.SetListType(13);
        p.AddDelimiter(u'|');
        p.AddDelimiter(u' ');
        p.SplitsDigitToChar() = true;
        ToolFieldLayout& l = p.GetLayout();
        l.units = 2;
        l.tcode = 1, l.diameter = 2, l.drillSpeed = 3, l.feedRate = 4, l.plated = 5;
        l.platedKeyword = QStringLiteral("PTH");
    });
    return 0;
}
