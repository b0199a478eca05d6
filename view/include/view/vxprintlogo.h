#pragma once
// The logo of the printed banner page: an image file in any format Qt reads (Windows bitmaps
// among them), read with care because the path comes from the user's profile.

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

// The largest side a logo may have, in pixels.
inline constexpr int kVXLogoMaxSide = 32767;

// The image of a regular file; null for a missing file, a directory, a FIFO or a device (never
// opened, so a FIFO cannot hang the print), a damaged image or one larger than kVXLogoMaxSide or
// the image reader's allocation limit.
QImage VXLoadLogoImage(const QString& path);
// The same checks on an image held in memory or read from a device.
QImage VXDecodeLogoImage(const QByteArray& bytes);
QImage VXDecodeLogoImage(QIODevice* device);
