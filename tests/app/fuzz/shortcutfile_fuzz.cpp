// Any bytes read as a shortcut file: either refused, or records that write back and read again
// to the same records.
#include "shortcutfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString problem;
    const std::optional<std::vector<vx::Accel>> records = ReadShortcutRecords(bytes, &problem);
    if (!records) {
        if (problem.isEmpty())
            std::abort();
        return 0;
    }
    for (const vx::Accel& r : *records) {
        if (r.fVirt & ~vx::kAccelFlagMask)
            std::abort();
    }
    const std::optional<std::vector<vx::Accel>> again = ReadShortcutRecords(WriteShortcutRecords(*records));
    if (!again || *again != *records)
        std::abort();
    return 0;
}
