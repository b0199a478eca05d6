#pragma once
// Unit names and the texts of distances in a units index (0 inch, 1 millimetre, 2 mil). Always
// the C locale: a decimal comma would break the tables and files that read these texts back.

#include <QString>

#include "vxdb/vxobject.h" // CVXYesNoResponse, CVXYNCResponse

// "in", "mm", "mil"; "" for any other index.
QString GetStrUnitsAbbrev(int u);
// "Inches", "Millimetres", "Mils"; "" for any other index.
QString GetStrUnitsName(int u);
// Fixed decimals per units (5 inch, 4 mm, 2 mil), no unit text; a negative zero shows as zero.
QString FormatVXUserDistance(double v, int u);
// The same without trailing zeros and without a trailing ".".
QString FormatVXUserDistRemoveTrailingZeros(double v, int u);
// A C-locale decimal: optional sign, digits with at most one ".", blanks around; no exponent,
// no grouping. False (and *out untouched) for anything else.
bool VXParseUserNumber(const QString& text, double* out);
// Decimals shown for a units index.
int VXUserDistanceDecimals(int u);
