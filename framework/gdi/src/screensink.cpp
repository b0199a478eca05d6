#include "vxgdi/screensink.h"

void ScreenSink::Resize(QSize size)
{
    if (size == m_image.size())
        return;
    m_image = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
    if (!m_image.isNull())
        m_image.fill(m_lut[0]);
}

void ScreenSink::SetColourTable(const IndexedColourTable& colours)
{
    for (std::size_t i = 0; i < colours.size(); ++i)
        m_lut[i] = colours[i] | 0xFF000000u;
}

QRect ScreenSink::Convert(const IndexedPixels& source, const QRect& rect)
{
    if (source.IsNull() || m_image.isNull())
        return {};
    const QRect r = rect.normalized() & QRect(0, 0, source.width, source.height) & m_image.rect();
    if (r.isEmpty())
        return {};
    // One detach for the whole rectangle (scanLine() checks for one on every row), and the
    // table in a local copy so the compiler need not reload it after each store.
    uchar* const bits = m_image.bits();
    const qsizetype stride = m_image.bytesPerLine();
    const IndexedColourTable lut = m_lut;
    const int width = r.width();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const uint8_t* s = source.PixelAddress(r.left(), y);
        auto* d = reinterpret_cast<QRgb*>(bits + y * stride) + r.left();
        for (int i = 0; i < width; ++i)
            d[i] = lut[s[i]];
    }
    return r;
}

void ScreenSink::Present(const IndexedPixels& source, const QRect& rect)
{
    const QRect done = Convert(source, rect);
    if (!done.isEmpty() && repaint)
        repaint(done);
}
