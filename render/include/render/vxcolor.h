#pragma once
// The colour table: every drawing colour of the engine is an index 0-255 into it. Entries 0-15
// are the base colours, 16-225 come from the program's palette (a 6x6x6 cube without its greys),
// 226-255 repeat 0-29. Colours are COLORREF values 0x00BBGGRR.
//
// There are no palette displays here: the palette stays as data only, palette-relative colours
// are never used and the table is always the plain one a true-colour display gets.

#include "vxgdi/indexedimage.h"

#include <array>
#include <cstdint>

using COLORREF = uint32_t;

struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
    friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

constexpr COLORREF MakeColorRef(int red, int green, int blue)
{
    return COLORREF(uint8_t(red)) | (COLORREF(uint8_t(green)) << 8) | (COLORREF(uint8_t(blue)) << 16);
}
constexpr int ColorRefRed(COLORREF c) { return int(c & 0xFF); }
constexpr int ColorRefGreen(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int ColorRefBlue(COLORREF c) { return int((c >> 16) & 0xFF); }

inline constexpr int kVXPaletteSize = 226;
inline constexpr int kVXColorCount = 256;

// Builds the program's palette and fills the base colours (once; later calls change nothing).
void SetupPalette();
// The 226 palette entries (210 cube colours, then the 16 base colours), as COLORREF.
const std::array<COLORREF, kVXPaletteSize>& VXProgramPalette();
// The 16 base colours and the default background (black) as the 17th; zero until SetupPalette.
const std::array<COLORREF, 17>& VXBaseColors();
// The copy of base colours 1-15 that the colour wells use.
const std::array<COLORREF, 15>& VXColorWellColors();

class CVXColor {
public:
    // Plain: nothing filled; the background is the global default.
    CVXColor();
    // Builds the table.
    explicit CVXColor(COLORREF background);
    virtual ~CVXColor() = default;

    virtual COLORREF PickDistinctColor(int count, COLORREF wanted) const;
    virtual void FinishTable();
    virtual void FillFromPalette(COLORREF* entries, int first, int count);

    // The first of entries 0-254 nearest in RGB; entry 255 is never chosen.
    int NearestTableColor(COLORREF c) const;
    RGBQUAD* GetRGBQuad(RGBQUAD* out, int index) const;

    COLORREF Entry(int index) const { return m_entries[std::size_t(uint8_t(index))]; }
    COLORREF Background() const { return m_background; }
    bool IsFilled() const { return m_filled; }
    bool IsFinished() const { return m_finished; }
    // The table as opaque QRgb values, for screen lookup tables and image colour tables.
    IndexedColourTable ToRgbTable() const;

private:
    std::array<COLORREF, kVXColorCount> m_entries{};
    bool m_filled = false;
    bool m_finished = false;
    COLORREF m_background = 0;
};
