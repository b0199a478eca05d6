// Any bytes through the Excellon reader: never a crash, never a hang.
#include "vxip/vxexcellonparser.h"

#include <cstdint>
#include <string_view>

namespace {
struct CountingSink : IVXLayerSink {
    size_t n = 0;
    void OnObject(const VXObject&) override { ++n; }
    void OnTool(const VXDrillTool&) override { ++n; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CountingSink sink;
    VXExcellonParser parser(sink, "fuzz.drl");
    (void)parser.Parse(text);
    return 0;
}
