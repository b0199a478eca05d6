/*
 * Converts coordinates between text, integers counting 1e-7 of the file's unit (e7), and
 * nanometres. VXDecodeCoord takes off the sign, then reads a literal decimal point itself or hands
 * bare digits to VXParseUInt and VXScaleCoordDigits. VXE7ToNmWide turns such a value into
 * nanometres and VXNmToE7 goes back. The text readers return false on bad input and leave the
 * caller's value untouched. No state is kept between calls.
 */
#include "vxip/vxnumber.h"

#include <cmath>

namespace {

// Rounds num / den half away from zero; den > 0.
int64_t DivRound(__int128 num, __int128 den)
{
    const bool neg = num < 0;
    if (neg)
        num = -num;
    // Holding both to half the range keeps n64 + d64 / 2 from overflowing.
    if (num <= INT64_MAX / 2 && den <= INT64_MAX / 2) {
        // The common case, without the slow wide division.
        const int64_t n64 = static_cast<int64_t>(num), d64 = static_cast<int64_t>(den);
        const int64_t q = (n64 + d64 / 2) / d64;
        return neg ? -q : q;
    }
    __int128 q = (num + den / 2) / den;
    // Saturates at INT64_MAX either way, so a result can always be negated.
    if (q > INT64_MAX)
        q = INT64_MAX;
    return neg ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

} // namespace

int64_t VXE7ToNmWide(int64_t e7, int units)
{
    if (units == kVXFileMm)
        return DivRound(e7, 10);
    // One e7 step of an inch is 2.54 nm, so 10,000,000 (one inch) gives 25,400,000. The product is
    // formed in 128 bits because times 254 may not fit in 64.
    return DivRound(static_cast<__int128>(e7) * 254, 100);
}

int64_t VXNmToE7(int64_t nm, int units)
{
    if (units == kVXFileMm)
        return nm * 10;
    // Inch steps are coarser than a nanometre, so going there and back can lose a little: 1 nm
    // becomes 0, 2 nm becomes 1.
    return DivRound(static_cast<__int128>(nm) * 100, 254);
}

bool VXParseUInt(std::string_view t, int64_t* value)
{
    // Eighteen digits always fit in int64_t, so the loop needs no overflow check. Leading zeros
    // count towards the limit.
    if (t.empty() || t.size() > 18)
        return false;
    int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

bool VXDecodeCoord(std::string_view t, const VXNumberFormat& fmt, int64_t* e7)
{
    bool neg = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        neg = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty())
        return false;
    const size_t dot = t.find('.');
    int64_t v = 0;
    if (dot != std::string_view::npos) {
        std::string_view ip = t.substr(0, dot), fp = t.substr(dot + 1);
        // A lone point is refused, but ".5" and "5." pass. Nine integer digits times 1e7 stay well
        // inside 64 bits.
        if ((ip.empty() && fp.empty()) || ip.size() > 9)
            return false;
        int64_t iv = 0;
        if (!ip.empty() && !VXParseUInt(ip, &iv))
            return false;
        int64_t fv = 0;
        int roundDigit = 0;
        for (size_t k = 0; k < fp.size(); ++k) {
            const char c = fp[k];
            if (c < '0' || c > '9')
                return false;
            if (k < 7)
                fv = fv * 10 + (c - '0');
            else if (k == 7)
                roundDigit = c - '0';
        }
        // Pads to seven decimals: "1.5" has fv 5, which becomes 5,000,000.
        for (size_t k = fp.size(); k < 7; ++k)
            fv *= 10;
        // The eighth decimal rounds and may carry into the integer part: 0.99999995 gives
        // 10,000,000. Later decimals are merely checked to be digits.
        v = iv * kVXPow10[7] + fv + (roundDigit >= 5 ? 1 : 0);
        if (v > kVXMaxE7)
            return false;
    } else {
        int64_t raw = 0;
        // The digit count goes along because raw has lost its leading zeros.
        if (!VXParseUInt(t, &raw) || !VXScaleCoordDigits(raw, static_cast<int>(t.size()), fmt, &v))
            return false;
    }
    *e7 = neg ? -v : v;
    return true;
}

bool VXParseDecimal(std::string_view t, double* value)
{
    int64_t e7 = 0;
    VXNumberFormat literal;
    literal.decDigits = 0;
    literal.zeroSuppression = 1;
    // Integers and decimals alike: read with a literal point and 0 implied decimals.
    if (t.find('.') == std::string_view::npos) {
        bool neg = false;
        std::string_view d = t;
        if (!d.empty() && (d[0] == '+' || d[0] == '-')) {
            neg = d[0] == '-';
            d.remove_prefix(1);
        }
        int64_t iv = 0;
        if (!VXParseUInt(d, &iv))
            return false;
        *value = neg ? -static_cast<double>(iv) : static_cast<double>(iv);
        return true;
    }
    if (!VXDecodeCoord(t, literal, &e7))
        return false;
    *value = static_cast<double>(e7) / 1e7;
    return true;
}

int64_t VXUnitsToNm(double v, int units)
{
    const double nm = v * (units == kVXFileMm ? 1e6 : 25.4e6);
    // Also catches a finite v whose product overflows to infinity.
    if (!std::isfinite(nm))
        return 0;
    // The limit lies below INT64_MAX, which keeps llround in range.
    if (nm > 9e18)
        return INT64_MAX;
    if (nm < -9e18)
        return -INT64_MAX;
    return static_cast<int64_t>(std::llround(nm));
}

void VXSplitAttribute(std::string_view text, std::string_view* name, std::vector<std::string_view>* values)
{
    values->clear();
    size_t p = 0;
    bool first = true;
    while (true) {
        const size_t q = text.find(',', p);
        // The pieces are views into text, which must outlive them. Empty fields are kept: "a,,b"
        // gives the name "a" and the values "" and "b".
        const std::string_view f = text.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p);
        if (first)
            *name = f;
        else
            values->push_back(f);
        first = false;
        if (q == std::string_view::npos)
            break;
        p = q + 1;
    }
}
