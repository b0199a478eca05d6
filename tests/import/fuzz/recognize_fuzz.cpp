// Any bytes under any of the names the import dialogs see through recognition: never a crash,
// never a hang, and a flavour the library knows.
#include "vxip/vxrecognize.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view head(reinterpret_cast<const char*>(data), size < kVXRecognizeBytes ? size : kVXRecognizeBytes);
    for (const char* name : {"board.gbr", "board.drl", "board.rck", "board.apr", "board.prb", "board", "x.DXF"}) {
        const VXRecognition r = VXRecognizeContent(head, name);
        if (r.flavor >= kVXLoadFlavorCount)
            std::abort();
    }
    return 0;
}
