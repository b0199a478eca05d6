#pragma once
// Load flavours: the number by which the import library names an input format.

#include <cstdint>

using LoadFlavor = uint32_t;

enum : LoadFlavor {
    LF_AUTOMATIC = 0,
    LF_GERBER = 1,
    LF_DPF = 2,
    LF_NCDRILL = 3,
    LF_NCROUT = 4,
    LF_HPGL = 5,
    LF_QUEST = 6,
    LF_DXF = 7,
    LF_MENTOR = 8,
    LF_FLAVOR_9 = 9,    // Gerber RS-274-D, apertures from a tool table of the job
    LF_FLAVOR_10 = 10,  // reserved
    LF_DWG = 11,
    LF_APERTURE_LIST = 12,
    LF_DRILL_RACK = 13,
    LF_PROBE_LIST = 14,
    LF_BOM = 15,
};

inline constexpr LoadFlavor kVXLoadFlavorCount = 16;
