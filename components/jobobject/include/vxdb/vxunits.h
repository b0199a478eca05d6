#pragma once
// Unit tables and angle constants. Lengths are int32 nanometres, areas square micrometres.
// Units index: 0 inch, 1 millimetre, 2 mil.

#include <numbers>

inline constexpr int kUnitsInch = 0;
inline constexpr int kUnitsMillimetre = 1;
inline constexpr int kUnitsMil = 2;
inline constexpr int kUnitsCount = 3;

inline constexpr double NanometresPerUnit[kUnitsCount] = {25400000.0, 1000000.0, 25400.0};
inline constexpr double UnitsPerNanometre[kUnitsCount] = {1.0 / 25400000.0, 1.0 / 1000000.0,
                                                          1.0 / 25400.0};
// (nanometres per unit / 1000) squared.
inline constexpr double SquareMicronsPerUnit[kUnitsCount] = {645160000.0, 1000000.0, 645.16};
inline constexpr double UnitsPerSquareMicron[kUnitsCount] = {1.0 / 645160000.0, 1.0 / 1000000.0,
                                                             1.0 / 645.16};

inline constexpr bool IsValidUnits(int units) { return units >= 0 && units < kUnitsCount; }

// atan2(0, -1) and friends, as the drawing and arc code expect them.
inline constexpr double PI = std::numbers::pi;
inline constexpr double TWO_PI = PI + PI;
inline constexpr double HALF_PI = std::numbers::pi / 2;
inline constexpr double THREE_HALVES_PI = HALF_PI + PI;
inline constexpr double SQRT2 = std::numbers::sqrt2;
