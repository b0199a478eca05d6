#pragma once
// Number decoding shared by the layer readers. Coordinates are decoded into "e7" values: the
// file's own units times 10^7, which holds every integer format (up to 7 decimals) and every
// decimal-point value exactly, so incremental sums never drift. Conversion to nanometres
// happens last, rounding half away from zero.

#include "vxip/vxinputsink.h"

#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr int64_t kVXCoordLimitNm = 2147473647;

// Decoded values never exceed this (a hundred million units); sums are clamped to ten times it,
// so no arithmetic on coordinates can overflow whatever a file holds.
inline constexpr int64_t kVXMaxE7 = 10'000'000'000'000'000LL / 10;
inline int64_t VXAddE7(int64_t a, int64_t b)
{
    const int64_t s = a + b; // |a|, |b| <= 10 * kVXMaxE7: no overflow
    const int64_t cap = 10 * kVXMaxE7;
    return s > cap ? cap : s < -cap ? -cap : s;
}

// nm of an e7 value in the given units (kVXFileInch or kVXFileMm).
int64_t VXE7ToNm(int64_t e7, int units);
// e7 of a nanometre value (rounded), used when the units change under an incremental sum.
int64_t VXNmToE7(int64_t nm, int units);

// Decodes a coordinate word value ("-0012", "25.4", "+100") with the number format.
// Values without a decimal point follow the zero suppression; a decimal point is literal.
bool VXDecodeCoord(std::string_view text, const VXNumberFormat& fmt, int64_t* e7);

// A locale-independent decimal with optional sign; no exponent, no NaN or infinities.
bool VXParseDecimal(std::string_view text, double* value);
// A non-negative integer of at most 18 digits.
bool VXParseUInt(std::string_view text, int64_t* value);

// A file-unit length (aperture sizes and the like) to nm, rounded half away from zero.
int64_t VXUnitsToNm(double v, int units);

// Splits an attribute's "name,value,value..." text; the views point into text.
void VXSplitAttribute(std::string_view text, std::string_view* name, std::vector<std::string_view>* values);
