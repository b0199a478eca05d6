#pragma once
// A device-independent bitmap: header fields, colour table and pixel bits. Rows are kept top-down
// in memory (row y = 0 is the top row of the image), so PixelAddress(x, y) = bits + y * stride + x
// addresses the same pixel as the bottom-up file layout's bits + (last row - y) * stride + x. The
// stride is ceil(bit count * width / 32) * 4 bytes. Files are bottom-up on disk.

#include "render/vxcolor.h"
#include "vxgdi/indexedimage.h"

#include <QSize>

#include <cstdint>
#include <vector>

class QIODevice;
class IndexedGdi;

class CDib {
public:
    CDib() = default;
    // A header with a zeroed colour table of the bit count's size; no bits until CreateSection.
    CDib(int width, int height, int bitCount);
    CDib(const CDib&) = default;
    CDib& operator=(const CDib&) = default;

    bool Empty();
    QSize GetDimensions() const { return m_hasHeader ? QSize(m_width, m_height) : QSize(0, 0); }
    bool HasHeader() const { return m_hasHeader; }
    int BitCount() const { return m_bitCount; }
    int ColorCount() const { return int(m_colors.size()); }
    int Stride() const { return m_stride; }
    int LastRow() const { return m_height - 1; }
    uint32_t ImageSize() const { return m_imageSize; }

    // Allocates the zeroed pixel bits; false without a header or when bits already exist.
    bool CreateSection();
    bool HasBits() const { return !NoBits() || (m_hasHeader && m_imageSize == 0 && m_bitsMade); }

    uint8_t* PixelAddress(int x, int y) { return Data() + std::ptrdiff_t(y) * m_stride + x; }
    const uint8_t* PixelAddress(int x, int y) const { return Data() + std::ptrdiff_t(y) * m_stride + x; }
    uint8_t* Bits() { return Data(); }
    const uint8_t* Bits() const { return Data(); }

    // An 8-bit DIB of rowCount rows that draws into rows firstRow onwards of a picture's pixels
    // (which must outlive it): a horizontal band of a picture drawn on its own. Empty when the
    // rows do not lie within the picture or its stride is not an 8-bit DIB's.
    static CDib RowsOf(const IndexedPixels& picture, int firstRow, int rowCount);
    // The pixels of an 8-bit DIB for the drawing layer; a null view otherwise.
    IndexedPixels Pixels();

    std::vector<RGBQUAD>& ColorTable() { return m_colors; }
    const std::vector<RGBQUAD>& ColorTable() const { return m_colors; }
    IndexedColourTable RgbTable() const;

    // Copies a block of this 8-bit DIB into another one; pixels equal to the transparent index
    // (-1: none) are left out. The block is clipped to both bitmaps.
    void CopyBlock(CDib* dest, int dx, int dy, int width, int height, int sx, int sy, int transparent) const;
    // Stretches the whole bitmap into (x, y, width, height) of the device context, nearest pixel,
    // with SRCCOPY, SRCAND, SRCPAINT or SRCINVERT. 8-bit only.
    bool Draw(IndexedGdi& gdi, int x, int y, int width, int height, uint32_t rop) const;

    // The bitmap file format. A bad file shows "Read error" and leaves the DIB empty.
    bool Read(QIODevice& file);
    bool Write(QIODevice& file) const;
    // Without the message, for callers that report themselves.
    bool ReadQuiet(QIODevice& file);

    friend bool operator==(const CDib& a, const CDib& b) = default;

private:
    void ComputeMetrics();

    bool m_hasHeader = false;
    bool m_bitsMade = false;
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 0;
    int m_stride = 0;
    uint32_t m_imageSize = 0;
    uint32_t m_headerImageSize = 0;
    int32_t m_xPelsPerMeter = 0;
    int32_t m_yPelsPerMeter = 0;
    std::vector<RGBQUAD> m_colors;
    std::vector<uint8_t> m_bits;
    uint8_t* m_window = nullptr; // the bits of a band of another DIB (RowsOf), not owned

    uint8_t* Data() { return m_window ? m_window : m_bits.data(); }
    const uint8_t* Data() const { return m_window ? m_window : m_bits.data(); }
    bool NoBits() const { return !m_window && m_bits.empty(); }
};

// Colour entries of a bit count: 1 -> 2, 4 -> 16, 8 -> 256, others none.
int DibColorCountForBits(int bitCount);
