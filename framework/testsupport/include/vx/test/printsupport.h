#pragma once
// Printing in tests: a PDF printer on a file, and a page target that keeps every page as an image.

#include "vx/print.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPrinter;

namespace vx::test {

// A printer that writes a PDF file: the page size given (A4 by default), portrait, no margins
// (the printable area is the whole page), at the resolution given.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path, const QPageSize& size = QPageSize(QPageSize::A4),
                                     int resolution = 600);

// Pages as images: the run draws in device units of `resolution` per inch onto images of
// `imageDpi` (the painter scales), white, one per page. The page has no margins, as PdfPrinter's.
// An aborted run keeps no page.
class RecordingPageSink : public PageTarget {
public:
    explicit RecordingPageSink(const QPageSize& size = QPageSize(QPageSize::A4), int resolution = 600,
                               int imageDpi = 100);
    bool Begin(QPainter& painter) override;
    void NewPage(QPainter& painter) override;
    void End(QPainter& painter, bool aborted) override;
    QRect PrintableRect() const override;
    int Resolution() const override { return m_resolution; }

    const QList<QImage>& Pages() const { return m_pages; }
    bool Ended() const { return m_ended; }
    bool Aborted() const { return m_aborted; }
    // Begin answers false (a target that cannot start).
    bool m_failBegin = false;

private:
    void StartPage(QPainter& painter);
    void FinishPage(QPainter& painter);

    QPageLayout m_layout;
    int m_resolution;
    int m_imageDpi;
    QImage m_current;
    QList<QImage> m_pages;
    bool m_ended = false;
    bool m_aborted = false;
};

} // namespace vx::test
