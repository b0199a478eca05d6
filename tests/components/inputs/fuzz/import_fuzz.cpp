// Any bytes imported into a job as a layer file: recognition, the readers, the layer builder and
// the commit. Never a crash, and what was imported saves and reads back as it was.
#include "vxip/vxinputs.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fuzz.gbr"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CVXJob job;
    CVXImportListNode node(&job, path);
    if (!node.Recognize() || !node.OkForImport())
        return 0;
    // Drill files go to the hole layers; the others are placed by their content and name.
    const int destination = node.IsDrillOrRout() ? IMPDEST_HOLES_ROUTS : IMPDEST_PHYSICAL_LAYERS;
    if (node.ParseForImport(false) != 1 || node.CommitParsed(destination, 0) != 1)
        return 0;

    QByteArray saved;
    try {
        saved = Save(job);
    } catch (const CVXException& e) {
        Finding("an imported job does not save", e.message());
    }
    CVXJob loaded;
    try {
        QBuffer in(&saved);
        in.open(QIODevice::ReadOnly);
        CVXArchive ar(&in, CVXArchive::load, "fuzz.vwk");
        loaded.Serialize(ar);
    } catch (const CVXException& e) {
        Finding("a saved import does not read back", e.message());
    }
    if (Save(loaded) != saved)
        Finding("a saved import reads back changed", path);
    node.Unload(nullptr, 0);
    return 0;
}
