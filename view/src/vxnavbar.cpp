#include "view/vxnavbar.h"

#include "view/vxnavview.h"

#include <QPalette>
#include <QResizeEvent>

namespace {

// The bar's inside: the button-face colour around the overview, which it keeps stretched over
// the inside less the spacing as long as the inside is not below the smallest size.
class NavBarInside final : public QWidget {
public:
    explicit NavBarInside(QWidget* parent) : QWidget(parent)
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
        setMinimumSize(0, 0);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const QSize size = event->size();
        if (size.width() < kVXNavMinInside || size.height() < kVXNavMinInside)
            return;
        for (QObject* child : children()) {
            if (auto* w = qobject_cast<QWidget*>(child))
                w->setGeometry(rect().adjusted(kVXNavBarSpacing, kVXNavBarSpacing, -kVXNavBarSpacing, -kVXNavBarSpacing));
        }
    }
};

} // namespace

CVXNavBar::CVXNavBar(const QString& title, QWidget* parent) : vx::ControlBar(ID_NAVIGATION_BAR, title, parent)
{
    auto* inside = new NavBarInside(this);
    m_pNavView = new CVXNavView(inside);
    SetHosted(inside);
}
