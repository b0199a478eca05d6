// The palette PNG writer: what it writes reads back as the same indices and colours.

#include "render/vxpngwriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <thread>
#include <utility>
#include <vector>

// A short image is one deflate strip; a tall one is deflated in strips on threads of their own,
// which join into one stream.
TEST(PngWriter, ReadsBackAsTheSameIndicesAndPalette)
{
    for (const QSize size : {QSize(7, 3), QSize(7, 300)}) { // a width that leaves padding bytes in each row
        SCOPED_TRACE(size.height());
        IndexedImage image(size.width(), size.height());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.SetPixelAt(x, y, uint8_t((x * 37 + y * 101) % 256));
        image.Row(0)[7] = 99; // padding: never written
        IndexedColourTable colours;
        for (int i = 0; i < 256; ++i)
            colours[size_t(i)] = qRgb(i, 255 - i, (i * 7) % 256);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        ASSERT_TRUE(VXWriteIndexedPng(path, image.Pixels(), colours));
        QImage back(path);
        ASSERT_EQ(back.format(), QImage::Format_Indexed8);
        ASSERT_EQ(back.size(), size);
        ASSERT_EQ(back.colorCount(), 256);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const int index = back.pixelIndex(x, y);
                ASSERT_EQ(index, image.PixelAt(x, y)) << x << "," << y;
                ASSERT_EQ(back.color(index), colours[size_t(image.PixelAt(x, y))]);
            }
    }
}

// Strips deflated as their rows come, on threads and in any order, make the same picture; strips
// that leave rows out are refused.
TEST(PngWriter, StripsInAnyOrderMakeOnePicture)
{
    IndexedImage image(9, 50);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.SetPixelAt(x, y, uint8_t(y < 20 ? 3 : (x * 13 + y) % 7));
    IndexedColourTable colours;
    for (int i = 0; i < 256; ++i)
        colours[size_t(i)] = qRgb(i, i, 255 - i);
    QTemporaryDir dir;
    const struct {
        std::vector<std::pair<int, int>> strips;
        bool whole;
    } cases[] = {
        {{{0, 50}}, true},
        {{{37, 50}, {0, 1}, {1, 37}}, true},
        {{{0, 10}, {20, 50}}, false}, // rows 10 to 19 missing
        {{{0, 10}, {10, 49}}, false}, // the last row missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strips.size());
        VXPngStrips png;
        std::vector<std::thread> threads;
        for (const auto& [y0, y1] : c.strips)
            threads.emplace_back([&, y0 = y0, y1 = y1] { png.Deflate(image.Pixels(), y0, y1); });
        for (std::thread& t : threads)
            t.join();
        const QString path = dir.filePath(QStringLiteral("s.png"));
        QFile::remove(path);
        QString error;
        ASSERT_EQ(png.Write(path, image.Pixels(), colours, 256, &error), c.whole);
        if (!c.whole) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        QImage back(path);
        ASSERT_EQ(back.size(), QSize(9, 50));
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(back.pixelIndex(x, y), image.PixelAt(x, y)) << x << "," << y;
    }
}

TEST(PngWriter, AFileThatCannotBeMadeIsReported)
{
    IndexedImage image(2, 2);
    QString error;
    EXPECT_FALSE(VXWriteIndexedPng(QStringLiteral("/nonexistent-dir/x.png"), image.Pixels(), {}, 256, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(VXWriteIndexedPng(QStringLiteral("/tmp/x.png"), IndexedPixels{}, {}, 256, &error));
}
