// The palette PNG writer.

#include "render/vxpngwriter.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Shifting out the bytes by hand gives the big-endian order PNG requires on any host: 640 becomes
// 00 00 02 80.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

// Appends a chunk: length, type, data and the CRC of type and data.
void Chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size)
{
    // The length counts the data alone, without the type or the CRC.
    Put32(out, uint32_t(size));
    // The CRC leaves out the length, so its start is taken after that. It is kept as an index
    // because the inserts below may move the vector's storage.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size)
        out.insert(out.end(), data, data + size);
    Put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// The result is false in every case, so a caller can report and leave in one return statement. A
// null error just drops the text.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

// Compresses rows y0 up to but not including y1 as one piece of a longer stream. Calls for
// different ranges may run at the same time, as the zlib state and buffers are local and the
// pixels are only read.
void VXPngStrips::Deflate(const IndexedPixels& px, int y0, int y1)
{
    Strip part;
    part.y0 = y0, part.y1 = y1;
    const size_t rowBytes = size_t(px.width) + 1;
    // Zeroing the struct leaves the allocator hooks null, which makes zlib use its own. The
    // negative window bits below give raw deflate without header or trailer, so that strips can be
    // joined.
    z_stream z{};
    // Run-length matching uses no hash chains: a smaller hash table (memory level 6) takes less
    // fresh memory per strip and deflates these pictures a little faster than the default.
    if (px.bits && y0 >= 0 && y0 < y1 && y1 <= px.height && deflateInit2(&z, 1, Z_DEFLATED, -15, 6, Z_RLE) == Z_OK) {
        // The output buffer is handed over once and not refilled in the loop, so it has to hold
        // the whole compressed strip.
        const size_t bytes = rowBytes * size_t(y1 - y0);
        // Not cleared: only the compressed bytes are ever touched.
        const size_t capacity = deflateBound(&z, uLong(bytes)) + 16;
        std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
        z.next_out = out.get();
        z.avail_out = uInt(capacity);
        std::vector<uint8_t> row(rowBytes, 0); // filter byte 0, then the row
        // Only the strip with the last row may end the stream. The others end in a sync flush,
        // which stops on a byte boundary without a final block, so the next strip can follow
        // directly.
        const bool final = y1 == px.height;
        int rc = Z_OK;
        for (int y = y0; y < y1 && rc == Z_OK; ++y) {
            std::memcpy(row.data() + 1, px.PixelAddress(0, y), size_t(px.width));
            // The filter byte is part of the uncompressed data, so the checksum has to include it.
            part.adler = adler32(part.adler, row.data(), uInt(rowBytes));
            z.next_in = row.data();
            z.avail_in = uInt(rowBytes);
            rc = deflate(&z, y + 1 < y1 ? Z_NO_FLUSH : final ? Z_FINISH : Z_SYNC_FLUSH);
        }
        // Finishing must report the stream end; plain Z_OK there would mean that output is still
        // pending.
        part.ok = final ? rc == Z_STREAM_END : rc == Z_OK;
        part.data.assign(out.get(), out.get() + (capacity - z.avail_out));
        deflateEnd(&z);
    }
    // Only the append is locked, so threads don't wait for each other while compressing. Strips
    // arrive in order of completion, and Write sorts them.
    std::lock_guard lock(m_mutex);
    m_strips.push_back(std::move(part));
}

// Joins the strips into a file. Each Deflate call must have returned before this, and px must be
// the picture they were given, since its width and height go into the header and the checksum
// lengths.
bool VXPngStrips::Write(const QString& path, const IndexedPixels& px, const IndexedColourTable& colours, int count,
                        QString* error)
{
    if (!px.bits || px.width <= 0 || px.height <= 0)
        return Fail(error, QStringLiteral("no picture to write"));
    std::lock_guard lock(m_mutex);
    std::sort(m_strips.begin(), m_strips.end(), [](const Strip& a, const Strip& b) { return a.y0 < b.y0; });
    // The sorted strips must cover the rows without gap or overlap. For 200 rows in three strips
    // next goes 0, 66, 133, 200; a missing or doubled strip breaks the chain, and no strips at all
    // leave it at 0.
    int next = 0;
    for (const Strip& part : m_strips) {
        if (!part.ok || part.y0 != next)
            return Fail(error, QStringLiteral("the image could not be compressed"));
        next = part.y1;
    }
    if (next != px.height)
        return Fail(error, QStringLiteral("the image could not be compressed"));

    // A PNG palette needs at least one entry, and 8-bit pixels can address at most 256.
    count = std::clamp(count, 1, 256);
    std::vector<uint8_t> out;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    Put32(header, uint32_t(px.width));
    Put32(header, uint32_t(px.height));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // 8 bits, palette, deflate, no filter, no interlace
    Chunk(out, "IHDR", header.data(), header.size());
    std::vector<uint8_t> palette;
    for (int i = 0; i < count; ++i) {
        const QRgb c = colours[size_t(i)];
        palette.insert(palette.end(), {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))});
    }
    Chunk(out, "PLTE", palette.data(), palette.size());

    // The strips one after the other make one stream, framed with the zlib header and the
    // Adler-32 of all rows.
    const size_t rowBytes = size_t(px.width) + 1;
    std::vector<uint8_t> idat = {0x78, 0x01}; // deflate, 32 KiB window, fastest
    // 1 is the Adler-32 of no data. Combining needs the uncompressed length of each added strip:
    // 66 rows of 100 pixels count 66 * 101 = 6666 bytes.
    uLong adler = 1;
    for (const Strip& part : m_strips) {
        idat.insert(idat.end(), part.data.begin(), part.data.end());
        adler = adler32_combine(adler, part.adler, z_off_t(rowBytes * size_t(part.y1 - part.y0)));
    }
    Put32(idat, uint32_t(adler));
    Chunk(out, "IDAT", idat.data(), idat.size());
    Chunk(out, "IEND", nullptr, 0);

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(out.data()), qint64(out.size())) != qint64(out.size()))
        return Fail(error, f.errorString());
    // Closing writes out what QFile still buffers, so a full disk may show only here. The error is
    // therefore checked once more afterwards.
    f.close();
    if (f.error() != QFileDevice::NoError)
        return Fail(error, f.errorString());
    return true;
}

bool VXWriteIndexedPng(const QString& path, const IndexedPixels& px, const IndexedColourTable& colours, int count,
                       QString* error)
{
    if (!px.bits || px.width <= 0 || px.height <= 0)
        return Fail(error, QStringLiteral("no picture to write"));
    // Strips of rows deflated on threads of their own.
    const int strips = std::clamp(px.height / 64, 1, std::clamp(int(std::thread::hardware_concurrency()), 1, 8));
    VXPngStrips png;
    auto deflateStrip = [&](int k) {
        // The end of strip k and the start of strip k + 1 come from the same formula, so rounding
        // can't open a gap. The 64-bit product keeps tall pictures from overflowing.
        png.Deflate(px, int(int64_t(px.height) * k / strips), int(int64_t(px.height) * (k + 1) / strips));
    };
    std::vector<std::thread> workers;
    for (int k = 1; k < strips; ++k)
        workers.emplace_back(deflateStrip, k);
    // The calling thread does strip 0 itself. The workers use locals by reference and add to png,
    // so they must be joined before Write.
    deflateStrip(0);
    for (std::thread& t : workers)
        t.join();
    return png.Write(path, px, colours, count, error);
}
