// Any text parsed as a layer group, with and without the job's layers.
#include <cstddef>
#include <cstdint>

#include "vxdb/vxjob.h"
#include "vxdb/vxlayergroup.h"

// Each input runs under three flag values, once evaluated against a job and once only checked for
// syntax with no job at all, so the parser must cope with a null job there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the process, so the cost of a job is paid once. A
    // named layer and a drill layer give names and kinds something to match.
    static CVXJob* job = [] {
        auto* j = new CVXJob;
        j->GetNthDataLayer(0)->SetName("Top");
        j->GetNthDataLayer(0)->SetIsOnNthPhysicalLayer(1, true);
        j->GetNthDataLayer(2)->SetDrillRackNum(0);
        j->GetNthDataLayer(2)->SetIsOnNthPhysicalLayer(0, true);
        return j;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int flags : {0, 1, 4}) {
        CVXLayerSet set;
        QString err;
        CVXLayerGroupParser(job, CVXLayerGroup(text, 2, flags), flags | 2).Evaluate(set, &err);
        CVXLayerGroupParser(nullptr, CVXLayerGroup(text, 2, flags), flags | 2).CheckSyntax();
    }
    return 0;
}
