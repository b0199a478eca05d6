#pragma once
// The built-in single-stroke font of the Text formula shape: glyphs on a 4 x 6 cell.

#include <cstdint>
#include <vector>

class CVXFont {
public:
    static constexpr int kCellWidth = 5;  // 4 units of glyph and one of spacing
    static constexpr int kCellHeight = 6;
    struct Stroke {
        int8_t x1, y1, x2, y2;
    };
    // The strokes of an ASCII character (lower case drawn as upper case; others as a box).
    static const std::vector<Stroke>& Glyph(char c);
    // Frees the glyph cache (at exit).
    static void Cleanup();
};
