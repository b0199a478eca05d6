// Any bytes through recognition and the Gerber reader: never a crash, never a hang.
#include "vxip/vxgerberparser.h"
#include "vxip/vxrecognize.h"

#include <cstdint>
#include <string_view>

namespace {
// Adds up sizes from the callbacks, so the objects, regions and apertures handed over are at least
// touched.
struct CountingSink : IVXLayerSink {
    size_t n = 0;
    void OnObject(const VXObject&) override { ++n; }
    void OnRegion(const VXContour& c, bool, int32_t) override { n += c.segs.size(); }
    void OnAperture(const VXAperture& a) override { n += a.elements.size() + a.blockObjects.size(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The view carries its own length and has no terminating zero, so reading must stop at size;
    // empty input is valid.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)VXRecognizeContent(text, "fuzz.gbr");
    CountingSink sink;
    VXGerberParser parser(sink, "fuzz.gbr");
    (void)parser.Parse(text);
    // A second pass with these two options set, the format itself staying at its default.
    VXGerberOptions d;
    d.externalApertures = true;
    d.haveFormat = true;
    // A new sink and parser, so nothing carries over from the first pass.
    CountingSink sink2;
    VXGerberParser parser2(sink2, "fuzz.gbr", d);
    (void)parser2.Parse(text);
    return 0;
}
