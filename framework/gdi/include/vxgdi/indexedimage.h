#pragma once
// 8-bit colour-index images. Rows are stored top-down: pixel (x, y) is the byte at
// bits + y * stride + x, with y = 0 the top row. The stride is the width rounded up to a multiple
// of 4 bytes; the up to three padding bytes of a row belong to the buffer but are never shown.

#include <QRgb>
#include <QSize>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A non-owning view of 8-bit pixels, so that the drawing layer can draw into any buffer.
struct IndexedPixels {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool IsNull() const { return bits == nullptr || width <= 0 || height <= 0; }
    uint8_t* Row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
    uint8_t* PixelAddress(int x, int y) const { return Row(y) + x; }
};

using IndexedColourTable = std::array<QRgb, 256>;

// Bytes per row of an 8-bit image of the given width.
constexpr int IndexedStride(int width) { return width <= 0 ? 0 : ((width + 3) / 4) * 4; }

class IndexedImage {
public:
    IndexedImage() = default;
    IndexedImage(int width, int height) { Resize(width, height); }

    // Replaces the pixels by a zeroed buffer of the new size (index 0 everywhere).
    void Resize(int width, int height);
    void Fill(uint8_t index);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_stride; }
    QSize Size() const { return {m_width, m_height}; }
    bool IsNull() const { return m_width <= 0 || m_height <= 0; }

    uint8_t* Bits() { return m_bits.data(); }
    const uint8_t* Bits() const { return m_bits.data(); }
    uint8_t* Row(int y) { return m_bits.data() + std::ptrdiff_t(y) * m_stride; }
    const uint8_t* Row(int y) const { return m_bits.data() + std::ptrdiff_t(y) * m_stride; }
    uint8_t PixelAt(int x, int y) const { return Row(y)[x]; }
    void SetPixelAt(int x, int y, uint8_t v) { Row(y)[x] = v; }
    IndexedPixels Pixels() { return {m_bits.data(), m_width, m_height, m_stride}; }

    IndexedColourTable& ColourTable() { return m_colours; }
    const IndexedColourTable& ColourTable() const { return m_colours; }

    friend bool operator==(const IndexedImage& a, const IndexedImage& b)
    {
        return a.m_width == b.m_width && a.m_height == b.m_height && a.m_bits == b.m_bits;
    }

private:
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::vector<uint8_t> m_bits;
    IndexedColourTable m_colours{};
};
