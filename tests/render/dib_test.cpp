// Device-independent bitmaps: metrics, the file format and the refusal of bad files.

#include "render/dib.h"

#include "vxdb/vxprompter.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Returns the bytes that Write produces, held in memory. The check is EXPECT_TRUE because gtest's
// ASSERT macros cannot be used in a function that returns a value.
QByteArray Written(const CDib& dib)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(dib.Write(buffer));
    return buffer.data();
}

// Overwrites four bytes in place, lowest byte first whatever the host's byte order: 40000 becomes
// 40 9C 00 00 in hex. The caller keeps offset + 3 inside the data.
void Poke32(QByteArray& data, int offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        data[offset + i] = char(v >> (8 * i));
}

// Writes two bytes only, because the 16-bit fields at 26 and 28 are neighbours and a wider write
// would change both.
void Poke16(QByteArray& data, int offset, uint16_t v)
{
    data[offset] = char(v);
    data[offset + 1] = char(v >> 8);
}

// Each pixel holds 10 * y + x, so a value tells where it came from: 24 is (4, 2), and 20 starts
// the bottom row. CreateSection has to come before the pixels are addressed.
CDib SmallImage()
{
    CDib dib(5, 3, 8);
    dib.CreateSection();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            *dib.PixelAddress(x, y) = uint8_t(10 * y + x);
    dib.ColorTable()[1] = RGBQUAD{1, 2, 3, 0};
    return dib;
}

} // namespace

TEST(CDib, RowsAreRoundedUpToFourBytes)
{
    // Row bits are rounded up to whole 32-bit units: 80 bits take 12 bytes, 33 bits take 8, and 72
    // bits take 12.
    EXPECT_EQ(CDib(10, 2, 8).Stride(), 12);
    EXPECT_EQ(CDib(33, 2, 1).Stride(), 8);
    EXPECT_EQ(CDib(3, 2, 24).Stride(), 12);
    const CDib dib(10, 7, 8);
    EXPECT_EQ(dib.ColorCount(), 256);
    EXPECT_EQ(dib.ImageSize(), 12u * 7u);
    for (const RGBQUAD& q : dib.ColorTable())
        EXPECT_EQ(q, RGBQUAD{});
    EXPECT_EQ(dib.LastRow(), 6);
    EXPECT_EQ(CDib().GetDimensions(), QSize(0, 0));
}

// Files are bottom-up with the bits at 54 + 4 * colours and a size field of 0; reading gives back
// the same image.
TEST(CDib, WritesAndReadsTheBitmapFormat)
{
    const CDib dib = SmallImage();
    const QByteArray data = Written(dib);
    // File header, info header, 256 colours of four bytes, and three rows of five pixels padded to
    // eight bytes.
    ASSERT_EQ(data.size(), 14 + 40 + 1024 + 8 * 3);
    EXPECT_EQ(data.left(2), QByteArray("BM"));
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
    // The OR is 0 only if all four bytes of the size field are 0.
    EXPECT_EQ(p[2] | p[3] | p[4] | p[5], 0);
    EXPECT_EQ(p[10] | (p[11] << 8), 1078);
    EXPECT_EQ(p[1078], 20) << "bottom row first";

    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    CDib back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.GetDimensions(), QSize(5, 3));
    EXPECT_EQ(*back.PixelAddress(4, 2), 24);
    EXPECT_EQ(back.ColorTable()[1], (RGBQUAD{1, 2, 3, 0}));
}

// A file whose fields do not agree is refused as a whole with "Read error", before anything is
// allocated or addressed from it.
TEST(CDib, ReadRefusesBadHeaders)
{
    struct Case {
        const char* what;
        void (*edit)(QByteArray&);
    };
    // Each edit breaks one thing in a good file of 1102 bytes with 24 bytes of bits. For example,
    // an offset of 54 + 512 leaves room for 128 colours where 256 are needed, and a height of 30
    // needs 240 bytes of bits.
    const Case cases[] = {
        {"type BA", [](QByteArray& d) { d[1] = 'A'; }},
        {"short file header", [](QByteArray& d) { d.truncate(10); }},
        {"header size 12", [](QByteArray& d) { Poke32(d, 14, 12); }},
        {"two planes", [](QByteArray& d) { Poke16(d, 26, 2); }},
        {"16 bits", [](QByteArray& d) { Poke16(d, 28, 16); }},
        {"compressed", [](QByteArray& d) { Poke32(d, 30, 1); }},
        {"width 0", [](QByteArray& d) { Poke32(d, 18, 0); }},
        {"width 40000", [](QByteArray& d) { Poke32(d, 18, 40000); }},
        {"height 0", [](QByteArray& d) { Poke32(d, 22, 0); }},
        {"height -40000", [](QByteArray& d) { Poke32(d, 22, uint32_t(-40000)); }},
        {"bits offset 40", [](QByteArray& d) { Poke32(d, 10, 40); }},
        {"bits offset past the end", [](QByteArray& d) { Poke32(d, 10, 5000); }},
        {"colour table into the bits", [](QByteArray& d) { Poke32(d, 10, 54 + 512); }},
        {"300 colours at 8 bits", [](QByteArray& d) { Poke32(d, 46, 300); }},
        {"image size beyond the file", [](QByteArray& d) { Poke32(d, 34, 100000); }},
        {"image size too small", [](QByteArray& d) { Poke32(d, 34, 4); }},
        {"bits cut short", [](QByteArray& d) { d.chop(5); }},
        {"taller than the bits", [](QByteArray& d) { Poke32(d, 22, 30); }},
    };
    const QByteArray good = Written(SmallImage());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The edit detaches this copy, so the good file stays intact for the next case.
        QByteArray data = good;
        c.edit(data);
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        VXScriptedPrompter prompter;
        IVXPrompter* old = VXSetPrompter(&prompter);
        // Starts with a valid 3 by 3 header, so the HasHeader check shows that a refused read
        // drops the old description too.
        CDib dib(3, 3, 8);
        EXPECT_FALSE(dib.Read(in));
        // The old prompter goes back before the ASSERT below, which may leave the test early while
        // the scripted one lives on this stack frame.
        VXSetPrompter(old);
        EXPECT_FALSE(dib.HasHeader());
        ASSERT_EQ(prompter.Log().size(), 1);
        EXPECT_EQ(prompter.Log()[0].text, QStringLiteral("Read error"));
    }
    // A top-down file (negative height) is fine.
    QByteArray topDown = good;
    // With height -3 the first row in the file is the top one, so its 20 lands at (0, 0) instead
    // of (0, 2).
    Poke32(topDown, 22, uint32_t(-3));
    QBuffer in;
    in.setData(topDown);
    in.open(QIODevice::ReadOnly);
    CDib dib;
    ASSERT_TRUE(dib.ReadQuiet(in));
    EXPECT_EQ(*dib.PixelAddress(0, 0), 20);
}

TEST(CDib, CopyBlockLeavesTransparentPixels)
{
    CDib src(4, 2, 8), dst(4, 2, 8);
    src.CreateSection();
    dst.CreateSection();
    std::memset(dst.Bits(), 9, dst.ImageSize());
    *src.PixelAddress(1, 0) = 3;
    // The last argument is the pixel value to skip. With 0, only the 3 is copied and the 9s around
    // it stay.
    src.CopyBlock(&dst, 0, 0, 4, 2, 0, 0, 0);
    EXPECT_EQ(*dst.PixelAddress(1, 0), 3);
    EXPECT_EQ(*dst.PixelAddress(0, 0), 9);
    // With -1 no value is skipped, so the zeros of the source overwrite the 9s.
    src.CopyBlock(&dst, 0, 0, 4, 2, 0, 0, -1);
    EXPECT_EQ(*dst.PixelAddress(0, 0), 0);
    // A block reaching outside either bitmap is cut to fit.
    src.CopyBlock(&dst, 2, 1, 10, 10, 0, 0, -1);
    // The 10 by 10 block placed at (2, 1) is cut to two pixels of one row, so source pixel (1, 0)
    // lands here.
    EXPECT_EQ(*dst.PixelAddress(3, 1), 3);
}
