#include "view/vxprintlogo.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes in memory that read as a file does. A file may be positioned past its end, where reads
// find nothing; a QBuffer refuses such a seek and stays where it was, and a decoder that does not
// check (a bitmap whose pixel data or header would lie past the end) then reads the wrong bytes
// and makes a picture of them.
class FileLikeBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    bool seek(qint64 pos) override { return pos > size() ? QIODevice::seek(pos) : QBuffer::seek(pos); }
};

} // namespace

// A bitmap whose header or pixel data would start at or past its end holds no picture; the
// decoder would otherwise make one of whatever bytes it finds (or none) there.
static bool BitmapPartsPastTheEnd(QIODevice* device)
{
    const QByteArray head = device->peek(18);
    if (head.size() < 18 || !head.startsWith("BM"))
        return false;
    auto le32 = [&head](int at) {
        return quint32(quint8(head[at])) | quint32(quint8(head[at + 1])) << 8 | quint32(quint8(head[at + 2])) << 16
               | quint32(quint8(head[at + 3])) << 24;
    };
    const quint64 size = quint64(device->size());
    const quint64 pixels = le32(10);
    const quint64 headerEnd = 14 + quint64(le32(14));
    return pixels >= size || headerEnd > size;
}

QImage VXDecodeLogoImage(QIODevice* device)
{
    if (!device || BitmapPartsPastTheEnd(device))
        return {};
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A size the header does not give is checked on the decoded image.
    if (size.isValid() && (size.width() > kVXLogoMaxSide || size.height() > kVXLogoMaxSide))
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    if (image.width() > kVXLogoMaxSide || image.height() > kVXLogoMaxSide)
        return {};
    return image;
}

QImage VXDecodeLogoImage(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    FileLikeBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return VXDecodeLogoImage(&buffer);
}

QImage VXLoadLogoImage(const QString& path)
{
    if (path.isEmpty())
        return {};
    // Opened without waiting for a writer, and used only when it turns out to be a regular file:
    // a FIFO or a device named in the profile must not block the print.
    const QByteArray native = QFile::encodeName(path);
    struct stat named {};
    if (::stat(native.constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return {};
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return VXDecodeLogoImage(&file);
}
