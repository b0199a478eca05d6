// Any text read as a .CAP custom aperture: refused, or elements that a pad can be drawn with and
// that a workfile keeps (saved and read back unchanged).
#include "fuzzsupport.h"

#include "vxdb/vxcustomiter.h"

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
    VXFuzzCheckSavesAndReadsBack(job);
    return 0;
}
