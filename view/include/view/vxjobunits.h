#pragma once
// A length of a job as the view's bars and dialogs show it: in a units index (0 inch, 1 mm,
// 2 mil), rounded to the job's precision for the units.

#include <QString>

#include <cstdint>

class CVXJob;

// The job's decimals for the units, kept within 0..15 (1 mm for units out of range).
int VXJobPrecision(const CVXJob& job, int units);
// nm in the units, rounded as printed with the job's decimals.
double VXJobRoundedUnits(const CVXJob& job, int64_t nm, int units);
// The same as a text without trailing zeros ("0.0254", "1.27", "5").
QString VXJobUnitsText(const CVXJob& job, int64_t nm, int units);
