/*
 * Turns nanometre values into numbers and text with the decimals a job sets for each unit; both
 * results start from the same rounded text, so they agree.
 */
#include "view/vxjobunits.h"

#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"

#include <algorithm>

namespace {

int ValidUnits(int units)
{
    return IsValidUnits(units) ? units : kUnitsMillimetre;
}

QString RoundedText(const CVXJob& job, int64_t nm, int units)
{
    const int u = ValidUnits(units);
    // Formatted and read back, so that the value is exactly what the decimals show.
    return QString::asprintf("%.*f", VXJobPrecision(job, u), double(nm) * UnitsPerNanometre[u]);
}

} // namespace

int VXJobPrecision(const CVXJob& job, int units)
{
    // The job's digit count is clamped to 0 to 15 before it reaches the format.
    return std::clamp(job.precdigits[ValidUnits(units)], 0, 15);
}

double VXJobRoundedUnits(const CVXJob& job, int64_t nm, int units)
{
    const double v = RoundedText(job, nm, units).toDouble();
    return v == 0 ? 0.0 : v; // no negative zero
}

QString VXJobUnitsText(const CVXJob& job, int64_t nm, int units)
{
    QString text = RoundedText(job, nm, units);
    // Zeros go only after a decimal point: "2.500" becomes "2.5" and "3.000" becomes "3", but
    // "100" stays.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}
