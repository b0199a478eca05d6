// Any bytes read as a workfile: an archive exception or a job, never a crash; a job that was read
// saves and reads back as it was.
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    CVXJob job;
    try {
        CVXArchive ar(&buf, CVXArchive::load, "fuzz.vwk");
        job.Serialize(ar);
    } catch (const CVXArchiveException&) {
        return 0;
    }
    VXFuzzCheckSavesAndReadsBack(job);
    return 0;
}
