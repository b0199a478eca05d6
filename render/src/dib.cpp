/*
 * Holds a bitmap in memory with its top row first and each row padded to four bytes, and converts
 * it to and from uncompressed BMP streams. Pixels come into being in one of three ways:
 * CreateSection allocates zeroed rows, ReadQuiet loads them from a stream, and RowsOf points into
 * rows that another buffer owns. The size and depth must be set before ComputeMetrics runs,
 * because the stride it derives is what row addressing depends on. Pixels, CopyBlock and Draw work
 * on 8-bit data; pictures of other depths can be read and written but are not drawn or copied
 * here.
 */
#include "render/dib.h"

#include "vxgdi/gdi.h"
#include "vxgdi/indexedgdi.h"

#include "vxdb/vxprompter.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kMaxImageSide = 32767;

// The bytes are assembled by hand, low byte first, so the result depends neither on the host's
// byte order nor on the alignment of p.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Rounds a row up to whole 32-bit units. Five pixels of 8 bits are 40 bits: (40 + 31) / 32 = 2
// units, so 8 bytes. The 64-bit product keeps wide rows from overflowing.
int64_t StrideFor(int bitCount, int width)
{
    return ((int64_t(bitCount) * width + 31) / 32) * 4;
}

void Report(const QString& text)
{
    VXPrompt prompt;
    prompt.kind = VXPrompt::Message;
    prompt.level = 2;
    prompt.text = text;
    VXGetPrompter().Ask(prompt);
}

} // namespace

// A result of 0 means that the depth has no implied colour table, as with 24-bit pixels that carry
// their own colours.
int DibColorCountForBits(int bitCount)
{
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Sets up the header and a zeroed colour table but no pixels; CreateSection has to follow before
// there is anything to draw into. Negative sides become 0.
CDib::CDib(int width, int height, int bitCount)
{
    m_hasHeader = true;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_bitCount = bitCount;
    m_colors.assign(std::size_t(DibColorCountForBits(bitCount)), RGBQUAD{});
    ComputeMetrics();
}

void CDib::ComputeMetrics()
{
    m_stride = int(StrideFor(m_bitCount, m_width));
    // A nonzero size from the header wins over the computed one.
    m_imageSize = m_headerImageSize != 0 ? m_headerImageSize : uint32_t(int64_t(m_stride) * m_height);
}

bool CDib::Empty()
{
    *this = CDib();
    return true;
}

bool CDib::CreateSection()
{
    // Storage is made once. A band from RowsOf already counts as having bits, so it cannot be
    // given storage that would compete with its window.
    if (!m_hasHeader || m_bitsMade)
        return false;
    m_bits.assign(std::size_t(int64_t(m_stride) * m_height), 0);
    m_bitsMade = true;
    return true;
}

IndexedPixels CDib::Pixels()
{
    // The view carries raw pointers into this DIB and owns nothing, so it must not outlive the
    // pixels. Other depths yield a null view.
    if (m_bitCount != 8 || NoBits())
        return {};
    return {Data(), m_width, m_height, m_stride};
}

// Makes a DIB over existing rows without copying them: writing to the band changes the picture,
// and the picture's memory must outlive the band. The colour table stays zeroed until the caller
// fills it.
CDib CDib::RowsOf(const IndexedPixels& picture, int firstRow, int rowCount)
{
    CDib band;
    // The band works out its own stride from the width, so a picture with any other stride would
    // be addressed wrongly and is refused. The sum is 64-bit so that a huge firstRow cannot wrap
    // past the height test.
    if (picture.IsNull() || firstRow < 0 || rowCount <= 0 || int64_t(firstRow) + rowCount > picture.height ||
        picture.stride != int(StrideFor(8, picture.width)))
        return band;
    band = CDib(picture.width, rowCount, 8);
    band.m_bitsMade = true;
    band.m_window = picture.bits + std::ptrdiff_t(firstRow) * picture.stride;
    return band;
}

IndexedColourTable CDib::RgbTable() const
{
    IndexedColourTable table{};
    for (std::size_t i = 0; i < m_colors.size() && i < table.size(); ++i)
        table[i] = qRgb(m_colors[i].rgbRed, m_colors[i].rgbGreen, m_colors[i].rgbBlue);
    return table;
}

// A negative transparent value copies every pixel; otherwise source pixels equal to its low byte
// leave the destination as it was.
void CDib::CopyBlock(CDib* dest, int dx, int dy, int width, int height, int sx, int sy, int transparent) const
{
    if (width <= 0 || height <= 0 || !dest || m_bitCount != 8 || dest->m_bitCount != 8)
        return;
    // Callers copy whole buffers of equal size; the clip only keeps a bad block inside memory.
    const int x0 = std::max({0, -dx, -sx});
    const int y0 = std::max({0, -dy, -sy});
    // The limits are offsets within the block, not columns of either picture. With dx = -3, sx = 0
    // and width = 10, x0 is 3, so source column 3 lands in destination column 0 and x1 is at most
    // 10.
    const int x1 = std::min({width, dest->m_width - dx, m_width - sx});
    const int y1 = std::min({height, dest->m_height - dy, m_height - sy});
    if (x1 <= x0 || y1 <= y0 || NoBits() || dest->NoBits())
        return;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* s = PixelAddress(sx + x0, sy + y);
        uint8_t* d = dest->PixelAddress(dx + x0, dy + y);
        if (transparent < 0) {
            std::memcpy(d, s, std::size_t(x1 - x0));
        } else {
            for (int i = 0; i < x1 - x0; ++i)
                if (s[i] != uint8_t(transparent))
                    d[i] = s[i];
        }
    }
}

// Scales by picking the nearest lower source pixel, one output row at a time. False means there is
// no header; a picture without drawable pixels still counts as success.
bool CDib::Draw(IndexedGdi& gdi, int x, int y, int width, int height, uint32_t rop) const
{
    if (!m_hasHeader)
        return false;
    if (m_bitCount != 8 || NoBits() || width <= 0 || height <= 0)
        return true;
    // One row is reused for the whole picture, so the extra memory depends on the width alone and
    // the raster operation is left to BitBlt.
    IndexedImage row(width, 1);
    IndexedGdi rowGdi(row.Pixels());
    for (int yy = 0; yy < height; ++yy) {
        // With 4 source rows stretched to 10, output row 7 takes source row 7 * 4 / 10 = 2. Since
        // yy stays below height, sy stays below m_height.
        const int sy = int(int64_t(yy) * m_height / height);
        for (int xx = 0; xx < width; ++xx)
            row.SetPixelAt(xx, 0, *PixelAddress(int(int64_t(xx) * m_width / width), sy));
        gdi.BitBlt(x, y + yy, width, 1, rowGdi, 0, 0, rop);
    }
    return true;
}

bool CDib::Read(QIODevice& file)
{
    if (ReadQuiet(file))
        return true;
    Report(QStringLiteral("Read error"));
    return false;
}

// Every field that later addressing relies on is checked before anything is allocated: a bad file
// is refused as a whole and leaves the DIB empty.
bool CDib::ReadQuiet(QIODevice& file)
{
    Empty();
    const QByteArray head = file.read(kFileHeaderSize + kInfoHeaderSize);
    if (head.size() < kFileHeaderSize + kInfoHeaderSize)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(head.constData());
    // The letters B and M, read low byte first.
    if (U16(p) != 0x4D42)
        return false;
    const uint32_t offBits = U32(p + 10);
    const uint8_t* h = p + kFileHeaderSize;
    const uint32_t headerSize = U32(h);
    const auto width = int32_t(U32(h + 4));
    const auto height = int32_t(U32(h + 8));
    const uint16_t planes = U16(h + 12);
    const uint16_t bitCount = U16(h + 14);
    const uint32_t compression = U32(h + 16);
    const uint32_t sizeImage = U32(h + 20);
    const auto xppm = int32_t(U32(h + 24));
    const auto yppm = int32_t(U32(h + 28));
    const uint32_t clrUsed = U32(h + 32);
    if (headerSize != kInfoHeaderSize || planes != 1 || compression != 0)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return false;
    // Widened before negating, because the most negative 32-bit height has no positive 32-bit
    // counterpart.
    const int64_t absHeight = height < 0 ? -int64_t(height) : int64_t(height);
    if (width < 1 || width > kMaxImageSide || absHeight < 1 || absHeight > kMaxImageSide)
        return false;
    const int64_t fileSize = file.size();
    // Zero in the header means the full table for the depth: 256 entries at 8 bits, none at 24
    // bits.
    int64_t colours = clrUsed != 0 ? int64_t(clrUsed) : DibColorCountForBits(bitCount);
    if (bitCount <= 8 && colours > DibColorCountForBits(bitCount))
        return false;
    if (bitCount == 24 && clrUsed > 256)
        return false;
    const int64_t tableEnd = kFileHeaderSize + kInfoHeaderSize + 4 * colours;
    // The pixels must start after the colour table and inside the file. A gap between table and
    // pixels is allowed, which is why the stream seeks before reading them.
    if (offBits < uint32_t(kFileHeaderSize + kInfoHeaderSize) || tableEnd > int64_t(offBits) || int64_t(offBits) > fileSize)
        return false;
    const int64_t stride = StrideFor(bitCount, width);
    const int64_t needed = stride * absHeight;
    const int64_t left = fileSize - offBits;
    const int64_t imageSize = sizeImage != 0 ? int64_t(sizeImage) : needed;
    // A declared size larger than needed is accepted if the file really holds that much, but only
    // the needed bytes are read.
    if (imageSize < needed || imageSize > left)
        return false;

    const QByteArray table = file.read(4 * colours);
    if (table.size() != 4 * colours)
        return false;
    if (!file.seek(offBits))
        return false;
    const QByteArray bits = file.read(needed);
    if (bits.size() != needed)
        return false;

    m_hasHeader = true;
    m_width = width;
    m_height = int(absHeight);
    m_bitCount = bitCount;
    m_xPelsPerMeter = xppm;
    m_yPelsPerMeter = yppm;
    // The size declared in the file is dropped, so ComputeMetrics derives it from the stride and
    // rows kept here.
    m_headerImageSize = 0;
    ComputeMetrics();
    m_colors.resize(std::size_t(colours));
    for (int64_t i = 0; i < colours; ++i) {
        const auto* e = reinterpret_cast<const uint8_t*>(table.constData()) + 4 * i;
        m_colors[std::size_t(i)] = RGBQUAD{e[0], e[1], e[2], e[3]};
    }
    m_bits.resize(std::size_t(needed));
    m_bitsMade = true;
    // A positive height stores the bottom row first.
    for (int64_t y = 0; y < absHeight; ++y) {
        // With three rows and a positive height, y = 0 takes file row 2 and y = 2 takes file row
        // 0; a negative height keeps the order.
        const int64_t fileRow = height > 0 ? absHeight - 1 - y : y;
        std::memcpy(m_bits.data() + y * stride, bits.constData() + fileRow * stride, std::size_t(stride));
    }
    return true;
}

// Builds the whole file in memory and hands it over in one call, so a short write is noticed by
// comparing one count.
bool CDib::Write(QIODevice& file) const
{
    if (!m_hasHeader) {
        Report(QStringLiteral("write error"));
        return false;
    }
    const int colours = ColorCount();
    std::vector<uint8_t> out;
    out.reserve(std::size_t(54 + 4 * colours) + m_bits.size());
    Put16(out, 0x4D42);
    Put32(out, 0); // size field
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, uint32_t(54 + 4 * colours));
    Put32(out, kInfoHeaderSize);
    Put32(out, uint32_t(m_width));
    // The height is written as positive, which obliges the row loop below to run from the last row
    // up to the first.
    Put32(out, uint32_t(m_height));
    Put16(out, 1);
    Put16(out, uint16_t(m_bitCount));
    Put32(out, 0);
    Put32(out, m_headerImageSize);
    Put32(out, uint32_t(m_xPelsPerMeter));
    Put32(out, uint32_t(m_yPelsPerMeter));
    Put32(out, uint32_t(colours));
    Put32(out, uint32_t(colours));
    for (const RGBQUAD& q : m_colors) {
        out.push_back(q.rgbBlue);
        out.push_back(q.rgbGreen);
        out.push_back(q.rgbRed);
        out.push_back(q.rgbReserved);
    }
    const std::size_t rowBytes = std::size_t(m_stride);
    for (int y = m_height - 1; y >= 0 && !NoBits(); --y) {
        const uint8_t* row = Data() + std::size_t(y) * rowBytes;
        out.insert(out.end(), row, row + rowBytes);
    }
    // A DIB without pixels still writes a full-sized block of zeros, so the file matches its
    // header.
    if (NoBits())
        out.resize(out.size() + std::size_t(m_imageSize), 0);
    if (file.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) != qint64(out.size())) {
        Report(QStringLiteral("write error"));
        return false;
    }
    return true;
}
