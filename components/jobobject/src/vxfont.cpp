/*
 * Draws characters as short line strokes from a table of digit strings. The first call of Glyph
 * parses the whole table into a cache, and later calls only look up an entry. Lower case letters
 * share the capitals, and a character without a drawing gets a box. Callers receive references
 * into the cache, so none may be used after Cleanup. The cache has no lock, so the first call and
 * Cleanup must not overlap with other calls.
 */
#include "vxdb/vxfont.h"

#include <array>
#include <cstring>
#include <memory>

namespace {
// Polylines of points "xy" (x 0-4, y 0-6, y up), separated by blanks.
const char* const kGlyphs[95] = {
    "",                                  // space
    "2622 2120",                         // !
    "1615 3635",                         // "
    "1016 3036 0444 0242",               // #
    "4535261505031322313010 2026",       // $
    "0046 0515 3141",                    // %  (slash and two dots)
    "4004152635241303011030414342",      // &
    "2625",                              // '
    "3624222030",                        // (
    "1626242210",                        // )
    "2125 0343 0145 0541",               // *
    "2125 0343",                         // +
    "2120",                              // ,
    "0343",                              // -
    "2120",                              // .
    "0046",                              // /
    "1030414536261505011040 0145",       // 0
    "15262620 1030",                     // 1
    "0516364544000040",                  // 2
    "051636454433 3342413010",           // 3
    "3036 360343",                       // 4
    "4606040343413010",                  // 5
    "453626150501103041423303",          // 6
    "064630",                            // 7
    "1332 1536454433 3342413010010213 1305",  // 8
    "0110304145362615040333 4344",       // 9
    "2322 2120",                         // :
    "2322 2120",                         // ;
    "400346",                            // <
    "0242 0444",                         // =
    "004306",                            // >
    "0516364544332221 2120",             // ?
    "4131333141363505011030",            // @
    "0004264440 0343",                   // A
    "00063645443303 3342413000",         // B
    "453626150501103041",                // C
    "000636454141300000",                // D
    "4000064600 0333",                   // E
    "00064600 0333",                     // F
    "4536261505011030414232",            // G
    "0006 4046 0343",                    // H
    "1030 2026 1636",                    // I
    "46414130100001",                    // J
    "0006 0346 1440",                    // K
    "060040",                            // L
    "0006244640",                        // M
    "00064046",                          // N
    "1030414536261505011010",            // O
    "0006364544330303",                  // P
    "10304145362615050110 2240",         // Q
    "00063645443303 2340",               // R
    "453626150403334241301001",          // S
    "0646 2620",                         // T
    "06011030414646",                    // U
    "062046",                            // V
    "0610243046",                        // W
    "0046 0640",                         // X
    "062346 2320",                       // Y
    "06464000",                          // Z
    "3616101030",                        // [
    "0640",                              // backslash
    "1636363010",                        // ]
    "042644",                            // ^
    "0040",                              // _
    "1625",                              // `
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "3626251423222130",                  // {
    "2620",                              // |
    "1626273434232130",                  // }
    "03142433 3344",                     // ~
};

// Entries 0 to 94 stand for characters 32 to 126 and entry 95 is the box. The pointer is null
// before first use and after Cleanup.
std::unique_ptr<std::array<std::vector<CVXFont::Stroke>, 96>> g_cache;

// Each run between blanks is a pen path of two-digit points, and each pair of neighbouring points
// becomes a stroke. "2622 2120" gives (2,6)-(2,2) and (2,1)-(2,0), with no stroke across the
// blank. Null text gives an empty list.
std::vector<CVXFont::Stroke> Parse(const char* text)
{
    std::vector<CVXFont::Stroke> strokes;
    if (!text)
        return strokes;
    const size_t n = std::strlen(text);
    size_t i = 0;
    while (i < n) {
        size_t end = i;
        while (end < n && text[end] != ' ')
            ++end;
        // Reads four digits but moves on by two, so the end of one stroke starts the next.
        // "064630" gives two strokes, and a run of a single point gives none.
        for (size_t k = i; k + 3 < end; k += 2) {
            const auto v = [&](size_t at) {
                const int d = text[at] - '0';
                // Anything outside 0 to 6 is limited, so a stray character in the table cannot put
                // a point far outside the cell.
                return int8_t(d < 0 ? 0 : (d > 6 ? 6 : d));
            };
            strokes.push_back({v(k), v(k + 1), v(k + 2), v(k + 3)});
        }
        // Steps over the blank; at the end of the text this passes n and ends the loop.
        i = end + 1;
    }
    return strokes;
}
} // namespace

const std::vector<CVXFont::Stroke>& CVXFont::Glyph(char c)
{
    if (!g_cache) {
        g_cache = std::make_unique<std::array<std::vector<Stroke>, 96>>();
        for (int i = 0; i < 95; ++i)
            (*g_cache)[size_t(i)] = Parse(kGlyphs[i]);
        (*g_cache)[95] = Parse("0004444000"); // the box of a character the font does not have
    }
    // Where char is signed, bytes above 127 would be negative; this way they exceed 126 and get
    // the box.
    int code = static_cast<unsigned char>(c);
    // Must come before the lookup, because the table has null entries in the places of the small
    // letters.
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    // The range is tested before the index is formed. The space is exempt from the test for an
    // empty entry, since it has no strokes by design and would otherwise be drawn as a box.
    if (code < 32 || code > 126 || (code != 32 && (*g_cache)[size_t(code - 32)].empty()))
        return (*g_cache)[95];
    return (*g_cache)[size_t(code - 32)];
}

// Frees the strokes; a later Glyph call builds the cache again.
void CVXFont::Cleanup() { g_cache.reset(); }
