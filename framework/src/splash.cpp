/*
 * Paints a splash window with its texts over an image, or over a plain grey pixmap when the image
 * cannot be loaded. The constructor settles the background once and records the outcome, and
 * painting reads that record to decide whether to add the warning. A left click, Escape or
 * Ctrl+Break hides the window.
 */
#include "vx/splash.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace vx {

namespace {
QPixmap LoadOrPlain(const QString& path, bool& loaded)
{
    QPixmap image;
    loaded = !path.isEmpty() && image.load(path);
    if (loaded)
        return image;
    QPixmap plain(420, 180);
    plain.fill(QColor(0xF0, 0xF0, 0xF0));
    return plain;
}
} // namespace

SplashWindow::SplashWindow(const QString& imagePath)
{
    setPixmap(LoadOrPlain(imagePath, m_imageLoaded));
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

QString SplashWindow::MissingImageText()
{
    return QStringLiteral("Warning: Could Not Load Splash Screen Bitmap");
}

void SplashWindow::SetTexts(const QString& title, const QString& version, const QString& notice)
{
    m_title = title;
    m_version = version;
    m_notice = notice;
    update();
}

void SplashWindow::drawContents(QPainter* painter)
{
    // Text keeps 16 pixels from every edge, so the plain 420 by 180 pixmap leaves 388 by 148.
    const QRect area = rect().adjusted(16, 16, -16, -16);
    QFont font = painter->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.4);
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_title);
    painter->setFont(QFont());
    // Measured after the font is reset, so the title's size has no effect: a 16 pixel line puts
    // the version 48 and the notice 80 pixels below the top of the area.
    const int line = painter->fontMetrics().height();
    painter->drawText(area.adjusted(0, 3 * line, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_version);
    painter->drawText(area.adjusted(0, 5 * line, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_notice);
    if (!m_imageLoaded)
        painter->drawText(area, Qt::AlignLeft | Qt::AlignBottom, MissingImageText());
}

void SplashWindow::mousePressEvent(QMouseEvent* event)
{
    // QSplashScreen hides on a press; this one hides on the release inside it.
    event->accept();
}

void SplashWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the window before letting go leaves it open.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        hide();
}

void SplashWindow::keyPressEvent(QKeyEvent* event)
{
    const bool ctrlBreak = (event->modifiers() & Qt::ControlModifier)
                           && (event->key() == Qt::Key_Pause || event->key() == Qt::Key_Cancel);
    if (event->key() == Qt::Key_Escape || ctrlBreak)
        hide();
    else
        QSplashScreen::keyPressEvent(event);
}

} // namespace vx
