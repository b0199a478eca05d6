#pragma once
// Recognition of a file's load flavour from its content, the extension only where a format has
// no signature.

#include "vxip/vxinputsink.h"
#include "vxip/vxloadflavor.h"

#include <string_view>

inline constexpr size_t kVXRecognizeBytes = 64 * 1024;

struct VXRecognition {
    LoadFlavor flavor = LF_AUTOMATIC;
    bool confident = false;       // the number format was read from the file, not guessed
    bool haveFormat = false;
    VXNumberFormat format;
    bool toolSizes = false;       // drill files: the file gives tool sizes
    bool netlist = false;         // an IPC-D-356 netlist: neither a layer nor a tool table
};

// head: the first kVXRecognizeBytes of the file (or all of it); fileName for the extension.
VXRecognition VXRecognizeContent(std::string_view head, std::string_view fileName);
