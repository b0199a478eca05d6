/*
 * Gives tests a PDF printer and a page target that draws into memory. The target moves one painter
 * from image to image: Begin opens the first, NewPage stores it and opens the next, and End stores
 * the last, so NewPage and End need a successful Begin.
 */
#include "vx/test/printsupport.h"

#include <QMarginsF>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace vx::test {

std::unique_ptr<QPrinter> PdfPrinter(const QString& path, const QPageSize& size, int resolution)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(resolution);
    printer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return printer;
}

RecordingPageSink::RecordingPageSink(const QPageSize& size, int resolution, int imageDpi)
    : m_layout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), m_resolution(resolution), m_imageDpi(imageDpi)
{
}

QRect RecordingPageSink::PrintableRect() const
{
    return QRect(QPoint(0, 0), m_layout.paintRectPixels(m_resolution).size());
}

void RecordingPageSink::StartPage(QPainter& painter)
{
    const QSizeF points = m_layout.fullRect(QPageLayout::Point).size();
    // Rounds to the nearest pixel with exact halves going down: 595 points at 100 dpi are 826.39,
    // which gives 826.
    const QSize pixels(int(std::ceil(points.width() * m_imageDpi / 72.0 - 0.5)),
                       int(std::ceil(points.height() * m_imageDpi / 72.0 - 0.5)));
    m_current = QImage(pixels, QImage::Format_RGB32);
    m_current.setDotsPerMeterX(int(std::lround(m_imageDpi / 0.0254)));
    m_current.setDotsPerMeterY(int(std::lround(m_imageDpi / 0.0254)));
    m_current.fill(Qt::white);
    painter.begin(&m_current);
    // begin() resets the painter, so each page sets the scale anew. With 600 units and 100 dpi it
    // is 1/6, and 600 units cover 100 pixels.
    painter.scale(double(m_imageDpi) / m_resolution, double(m_imageDpi) / m_resolution);
}

void RecordingPageSink::FinishPage(QPainter& painter)
{
    // The painter must let go of the image before it is stored and replaced.
    if (painter.isActive())
        painter.end();
    m_pages.append(m_current);
    m_current = QImage();
}

bool RecordingPageSink::Begin(QPainter& painter)
{
    if (m_failBegin)
        return false;
    StartPage(painter);
    return true;
}

void RecordingPageSink::NewPage(QPainter& painter)
{
    FinishPage(painter);
    StartPage(painter);
}

void RecordingPageSink::End(QPainter& painter, bool aborted)
{
    // Runs for an aborted run too, since the painter has to be closed before the pages are
    // dropped.
    FinishPage(painter);
    m_ended = true;
    m_aborted = aborted;
    if (aborted)
        m_pages.clear();
}

} // namespace vx::test
