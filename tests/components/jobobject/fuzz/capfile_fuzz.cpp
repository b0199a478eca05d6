// Any text read as a .CAP custom aperture: refused, or elements that a pad can be drawn with and
// that a workfile keeps (saved and read back unchanged).
#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "vxdb/vxarchive.h"
#include "vxdb/vxcustomiter.h"
#include "vxdb/vxjob.h"

namespace {

QByteArray Save(CVXJob& job)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CVXArchive ar(&out, CVXArchive::store, "fuzz.vwk");
    job.Serialize(ar);
    return out.data();
}

[[noreturn]] void Finding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<VXElement> elements;
    QString error;
    if (!CVXCustomToolDescription::ParseCapText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                                &elements, &error))
        return 0;

    CVXJob job;
    int ok = 0;
    CVXAperture* tool = job.GetNewAperList(ok)->AppendNewTool();
    tool->ReInit(kShapeCustom, 0, 0, 10);
    CVXCustomToolDescription* description = tool->GetCustomToolDescription();
    description->SetElements(std::move(elements));
    description->SetFormulaShape(14);

    // Placed turned, mirrored and off the grid, as the renderer reads it.
    for (unsigned flags : {0u, 5u})
        for (CVXCustomToolIterator it(description, {1'000'000, -2'000'000}, flags, 30'000); it.Next();)
            (void)it.GetRectangle();

    CVXDataLayer* layer = job.GetNthDataLayer(0);
    layer->SetAperListNum(0);
    layer->AppendPoint(CVXPointObj::Make(0, 0, 0));
    QByteArray saved;
    try {
        saved = Save(job);
    } catch (const CVXException& e) {
        Finding("a job with the aperture does not save", e.message());
    }
    CVXJob loaded;
    try {
        QBuffer in(&saved);
        in.open(QIODevice::ReadOnly);
        CVXArchive ar(&in, CVXArchive::load, "fuzz.vwk");
        loaded.Serialize(ar);
    } catch (const CVXException& e) {
        Finding("a saved custom aperture does not read back", e.message());
    }
    if (Save(loaded) != saved)
        Finding("a saved custom aperture reads back changed", error);
    return 0;
}
