// Any bytes as the banner's logo, from memory and from a file: refused, or an image no larger than
// a logo may be.
#include "view/vxprintlogo.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckLogo(const QImage& image, const char* how)
{
    if (!image.isNull() && (image.width() <= 0 || image.height() <= 0 || image.width() > kVXLogoMaxSide ||
                            image.height() > kVXLogoMaxSide)) {
        std::fprintf(stderr, "a logo read %s has a size no logo may have: %dx%d\n", how, image.width(),
                     image.height());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage fromMemory = VXDecodeLogoImage(bytes);
    CheckLogo(fromMemory, "from memory");

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logo"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return 0;
    f.close();
    const QImage fromFile = VXLoadLogoImage(path);
    CheckLogo(fromFile, "from a file");
    // The same bytes give the same answer however they arrive.
    if (fromFile.isNull() != fromMemory.isNull()) {
        std::fprintf(stderr, "a logo reads from memory and not from a file, or the other way round\n");
        std::abort();
    }
    return 0;
}
