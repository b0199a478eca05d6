// Any bytes imported into a job as a layer file: recognition, the readers, the layer builder and
// the commit. Never a crash, and what was imported saves and reads back as it was.
#include "fuzzsupport.h"

#include "vxip/vxinputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = VXFuzzInputFile(data, size, QStringLiteral("fuzz.gbr"));
    if (path.isEmpty())
        return 0;
    CVXJob job;
    CVXImportListNode node(&job, path);
    if (!node.Recognize() || !node.OkForImport())
        return 0;
    // Drill files go to the hole layers; the others are placed by their content and name.
    const int destination = node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_PHYSICAL_LAYERS;
    if (node.ParseForImport(false) != 1 || node.CommitParsed(destination, 0) != 1)
        return 0;
    VXFuzzCheckSavesAndReadsBack(job);
    node.Unload(nullptr, 0);
    return 0;
}
