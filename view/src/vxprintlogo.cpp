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

QImage VXDecodeLogoImage(QIODevice* device)
{
    if (!device)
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
