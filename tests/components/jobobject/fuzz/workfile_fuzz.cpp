// Any bytes read as a workfile: an archive exception or a job, never a crash.
#include <QBuffer>

#include <cstddef>
#include <cstdint>

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    CVXJob job;
    try {
        CVXArchive ar(&buf, CVXArchive::load, "fuzz.vwk");
        job.Serialize(ar);
        // What was read must write again.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        CVXArchive store(&out, CVXArchive::store, "fuzz.vwk");
        job.Serialize(store);
    } catch (const CVXArchiveException&) {
    }
    return 0;
}
