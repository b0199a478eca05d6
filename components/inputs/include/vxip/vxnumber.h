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
int64_t VXE7ToNmWide(int64_t e7, int units);
[[gnu::always_inline]] inline int64_t VXE7ToNm(int64_t e7, int units)
{
    // Every coordinate a reader accepts is far inside this range, where 64 bits hold the product.
    // inch: 25,400,000 nm per unit = 254/100 nm per e7 step; mm: 1/10 nm per step.
    constexpr int64_t kNarrow = int64_t(1) << 52;
    if (e7 > -kNarrow && e7 < kNarrow) {
        const uint64_t a = uint64_t(e7 < 0 ? -e7 : e7);
        const uint64_t q = units == kVXFileMm ? (a + 5) / 10 : (a * 254 + 50) / 100;
        return e7 < 0 ? -int64_t(q) : int64_t(q);
    }
    return VXE7ToNmWide(e7, units);
}
// e7 of a nanometre value (rounded), used when the units change under an incremental sum.
int64_t VXNmToE7(int64_t nm, int units);

// Decodes a coordinate word value ("-0012", "25.4", "+100") with the number format.
// Values without a decimal point follow the zero suppression; a decimal point is literal.
bool VXDecodeCoord(std::string_view text, const VXNumberFormat& fmt, int64_t* e7);

inline constexpr int64_t kVXPow10[] = {1,
                                       10,
                                       100,
                                       1000,
                                       10000,
                                       100000,
                                       1000000,
                                       10000000,
                                       100000000,
                                       1000000000,
                                       10000000000LL,
                                       100000000000LL,
                                       1000000000000LL,
                                       10000000000000LL,
                                       100000000000000LL,
                                       1000000000000000LL,
                                       10000000000000000LL,
                                       100000000000000000LL,
                                       1000000000000000000LL};

// The e7 value of a coordinate written as `digits` digits (1 to 18) without sign or point, read
// as `raw`; false when it is out of range. VXDecodeCoord reads such values with it.
inline bool VXScaleCoordDigits(int64_t raw, int digits, const VXNumberFormat& fmt, int64_t* e7)
{
    int exp = 7 - fmt.decDigits;
    if (fmt.zeroSuppression == 2) {
        // Trailing zeros omitted: the digits are the leftmost of int+dec; a value longer than
        // the format is read as if the integer part grew.
        const int total = fmt.intDigits + fmt.decDigits;
        if (digits <= total)
            exp += total - digits; // the omitted trailing zeros
        if (exp < 0 || exp > 18)
            return false;
    }
    // raw * 10^exp <= kVXMaxE7, without overflow.
    if (raw > kVXMaxE7 / kVXPow10[exp])
        return false;
    *e7 = raw * kVXPow10[exp];
    return true;
}

// A locale-independent decimal with optional sign; no exponent, no NaN or infinities.
bool VXParseDecimal(std::string_view text, double* value);
// A non-negative integer of at most 18 digits.
bool VXParseUInt(std::string_view text, int64_t* value);

// A file-unit length (aperture sizes and the like) to nm, rounded half away from zero.
int64_t VXUnitsToNm(double v, int units);

// Splits an attribute's "name,value,value..." text; the views point into text.
void VXSplitAttribute(std::string_view text, std::string_view* name, std::vector<std::string_view>* values);
