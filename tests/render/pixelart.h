#pragma once
// Small 8-bit images as text, one character per pixel: '.' index 0, '1'-'9' and 'A'-'F' indices
// 1 to 15, '#' anything higher.

#include "vxgdi/indexedimage.h"

#include <string>
#include <vector>

inline char PixelChar(uint8_t v)
{
    if (v == 0)
        return '.';
    if (v < 10)
        return char('0' + v);
    if (v < 16)
        return char('A' + v - 10);
    return '#';
}

inline std::vector<std::string> PixelArt(const IndexedPixels& p, int width = -1)
{
    std::vector<std::string> rows;
    const int w = width < 0 ? p.width : width;
    for (int y = 0; y < p.height; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += PixelChar(*p.PixelAddress(x, y));
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::string> PixelArt(IndexedImage& image)
{
    return PixelArt(image.Pixels());
}

// Counts pixels of one index.
inline int CountIndex(IndexedImage& image, uint8_t v)
{
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            n += image.PixelAt(x, y) == v;
    return n;
}
