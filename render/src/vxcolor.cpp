#include "render/vxcolor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct ColourState {
    std::array<COLORREF, 17> base{};
    std::array<COLORREF, 15> wells{};
    std::array<COLORREF, kVXPaletteSize> palette{};
    bool built = false;
};


// The fixed colours in table order, given as (red, green, blue).
constexpr int kBaseRgb[16][3] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},   {255, 0, 0},     {255, 0, 255},
    {255, 255, 127}, {192, 192, 192}, {64, 64, 64},    {127, 127, 255}, {127, 255, 127}, {127, 255, 255},
    {255, 127, 127}, {255, 127, 255}, {255, 255, 0},   {255, 255, 255},
};

bool IsNearGrey(int r, int g, int b)
{
    return std::abs(r - g) < 16 && std::abs(g - b) < 16 && std::abs(r - b) < 16;
}


ColourState BuildColours()
{
    ColourState s;
    int n = 0;
    for (int r = 24; r <= 234; r += 42)
        for (int g = 24; g <= 234; g += 42)
            for (int b = 24; b <= 234; b += 42)
                if (!(r == g && g == b))
                    s.palette[std::size_t(n++)] = MakeColorRef(r, g, b);
    for (const auto& rgb : kBaseRgb)
        s.palette[std::size_t(n++)] = MakeColorRef(rgb[0], rgb[1], rgb[2]);
    s.built = true;
    // No palette display: the base colours are the plain table values.
    for (int i = 0; i < 16; ++i)
        s.base[std::size_t(i)] = MakeColorRef(kBaseRgb[i][0], kBaseRgb[i][1], kBaseRgb[i][2]);
    s.base[16] = 0;
    for (int i = 0; i < 15; ++i)
        s.wells[std::size_t(i)] = s.base[std::size_t(i + 1)];
    return s;
}

// Made once, on first use, and never changed: surfaces drawn by threads of their own read it.
const ColourState& State()
{
    static const ColourState state = BuildColours();
    return state;
}

} // namespace

void SetupPalette()
{
    State();
}

const std::array<COLORREF, kVXPaletteSize>& VXProgramPalette()
{
    SetupPalette();
    return State().palette;
}

const std::array<COLORREF, 17>& VXBaseColors()
{
    return State().base;
}

const std::array<COLORREF, 15>& VXColorWellColors()
{
    return State().wells;
}

CVXColor::CVXColor() : m_background(State().base[16]) {}

CVXColor::CVXColor(COLORREF background) : m_background(background)
{
    // A display without palettes: set the palette up, which turns palette use off.
    SetupPalette();
    if (!m_filled) {
        std::copy_n(State().base.begin(), 16, m_entries.begin());
        FillFromPalette(m_entries.data(), 16, kVXColorCount);
        m_filled = true;
        FinishTable();
        m_finished = true;
    }
}

void CVXColor::FillFromPalette(COLORREF* entries, int first, int count)
{
    const auto& palette = State().palette;
    const int n = kVXPaletteSize;
    for (int i = first; i < n && i < count; ++i)
        entries[i] = palette[std::size_t(i)];
    if (n + 1 < count) {
        for (int i = n, k = 0; i < count; ++i, ++k)
            entries[i] = entries[k];
    }
}

void CVXColor::FinishTable()
{
    SetupPalette();
}

int CVXColor::NearestTableColor(COLORREF c) const
{
    int best = 0;
    double bestDistance = 1e300;
    for (int i = 0; i < 255; ++i) {
        const COLORREF e = m_entries[std::size_t(i)];
        const double dr = ColorRefRed(c) - ColorRefRed(e);
        const double dg = ColorRefGreen(c) - ColorRefGreen(e);
        const double db = ColorRefBlue(c) - ColorRefBlue(e);
        const double d = std::sqrt(dr * dr + dg * dg + db * db);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

RGBQUAD* CVXColor::GetRGBQuad(RGBQUAD* out, int index) const
{
    const COLORREF e = Entry(index);
    out->rgbBlue = uint8_t(ColorRefBlue(e));
    out->rgbGreen = uint8_t(ColorRefGreen(e));
    out->rgbRed = uint8_t(ColorRefRed(e));
    out->rgbReserved = 0;
    return out;
}

// On a true-colour display the nearest colour of the device is the colour itself.
COLORREF CVXColor::PickDistinctColor(int count, COLORREF c) const
{
    const int r = ColorRefRed(c), g = ColorRefGreen(c), b = ColorRefBlue(c);
    if (r == g && g == b) {
        // Vary the red channel through six levels; the search ends after one full cycle of k
        // with the last candidate, so that a crowded table cannot hang it.
        COLORREF candidate = c;
        for (int k = 1; k < 256; ++k) {
            candidate = MakeColorRef(((k / 36) % 6) * 42 + 3, g, b);
            const int cr = ColorRefRed(candidate), cg = ColorRefGreen(candidate), cb = ColorRefBlue(candidate);
            if (IsNearGrey(cr, cg, cb))
                continue;
            bool recent = false;
            for (int i = std::max(count - 6, 0); i < count && i < kVXColorCount; ++i)
                recent = recent || m_entries[std::size_t(i)] == candidate;
            if (!recent)
                return candidate;
        }
        return candidate;
    }
    if (!IsNearGrey(r, g, b))
        return c;
    // A near-grey: lower the channels until two of them differ enough. A channel at 6 or below
    // wraps to 255; once every channel is 255 nothing can change any more and white is returned.
    int cr = r, cg = g, cb = b;
    for (;;) {
        if (cr == 255 && cg == 255 && cb == 255)
            return MakeColorRef(cr, cg, cb);
        for (int* ch : {&cr, &cg, &cb})
            if (*ch != 255)
                *ch = *ch <= 6 ? 255 : *ch - 6;
        if (!IsNearGrey(cr, cg, cb))
            return MakeColorRef(cr, cg, cb);
    }
}

IndexedColourTable CVXColor::ToRgbTable() const
{
    IndexedColourTable table{};
    for (int i = 0; i < kVXColorCount; ++i) {
        const COLORREF e = m_entries[std::size_t(i)];
        table[std::size_t(i)] = qRgb(ColorRefRed(e), ColorRefGreen(e), ColorRefBlue(e));
    }
    return table;
}
