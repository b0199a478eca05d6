#pragma once
// The splash window: an image with three lines of text (title, version, notice), or the
// warning text at its plain size when the image cannot be loaded. A click inside it, Escape or
// Ctrl+Break hide it. It lives on the main thread like every widget.

#include <QSplashScreen>
#include <QString>

namespace vx {

class SplashWindow : public QSplashScreen {
public:
    // imagePath: the splash image; a missing or unreadable file gives the warning instead.
    explicit SplashWindow(const QString& imagePath);

    void SetTexts(const QString& title, const QString& version, const QString& notice);
    QString Title() const { return m_title; }
    QString Version() const { return m_version; }
    QString Notice() const { return m_notice; }
    bool ImageLoaded() const { return m_imageLoaded; }
    static QString MissingImageText();

protected:
    void drawContents(QPainter* painter) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_title;
    QString m_version;
    QString m_notice;
    bool m_imageLoaded = false;
};

} // namespace vx
