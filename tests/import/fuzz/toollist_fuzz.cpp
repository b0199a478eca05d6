// Any bytes as a native tool-list file, read as each kind of table: never a crash, never a
// hang, and a refused file leaves the table as it was.
#include "vxdb/vxarchive.h"
#include "vxdb/vxtool.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

template <class List>
void ReadAs(const QByteArray& bytes)
{
    List list;
    list.AppendNewTool()->SetToolSelectCode(7);
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    try {
        CVXArchive ar(&buffer, CVXArchive::load, QStringLiteral("fuzz.lst"));
        list.SerializeNonInteractive(ar, nullptr);
    } catch (const std::exception&) {
        // All or nothing: a file that did not read leaves the table alone.
        if (list.GetNTools() != 1 || list.GetTool(0)->GetToolSelectCode() != 7)
            std::abort();
    }
    if (list.GetNTools() > kVXHardToolCap)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ReadAs<CVXAperList>(bytes);
    ReadAs<CVXDrillRack>(bytes);
    ReadAs<CVXProbeTable>(bytes);
    return 0;
}
