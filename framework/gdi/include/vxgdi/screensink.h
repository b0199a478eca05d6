#pragma once
// The screen side of an indexed back buffer: an RGB32 image kept up to date only inside the
// rectangles that changed, converted through a lookup table (index -> RGB). The widget's paint
// just copies this image; the repaint hook tells it which rectangle to repaint at once.

#include "vxgdi/indexedimage.h"

#include <QImage>
#include <QRect>

#include <functional>

class ScreenSink {
public:
    void Resize(QSize size);
    QSize Size() const { return m_image.size(); }
    const QImage& Image() const { return m_image; }

    // Alpha is forced to opaque.
    void SetColourTable(const IndexedColourTable& colours);
    const IndexedColourTable& Lut() const { return m_lut; }

    // Converts the rectangle (pixels of the source, right and bottom excluded) to the same
    // place of the screen image; the part outside either image is dropped. Returns the
    // rectangle converted.
    QRect Convert(const IndexedPixels& source, const QRect& rect);
    // Converts and then calls the repaint hook with the converted rectangle.
    void Present(const IndexedPixels& source, const QRect& rect);

    std::function<void(const QRect&)> repaint;

private:
    QImage m_image;
    IndexedColourTable m_lut{};
};
