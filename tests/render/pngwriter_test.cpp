// The palette PNG writer: what it writes reads back as the same indices and colours.

#include "render/vxpngwriter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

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

TEST(PngWriter, AFileThatCannotBeMadeIsReported)
{
    IndexedImage image(2, 2);
    QString error;
    EXPECT_FALSE(VXWriteIndexedPng(QStringLiteral("/nonexistent-dir/x.png"), image.Pixels(), {}, 256, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(VXWriteIndexedPng(QStringLiteral("/tmp/x.png"), IndexedPixels{}, {}, 256, &error));
}
