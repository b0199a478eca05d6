/*
 * Shows a stretching message area and, after it, a row of sunken indicator panes. Ids and labels
 * sit in two parallel lists whose entry 0 is the message area, so an index means the same pane in
 * both. Setting new indicators rebuilds everything after that entry, and a widget can cover the
 * message text for a while.
 */
#include "vx/statusbar.h"

#include "vx/resources.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStackedWidget>

namespace vx {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("bar%1").arg(AFX_IDW_STATUS_BAR));
    m_stack = new QStackedWidget(this);
    m_message = new QLabel(m_stack);
    m_message->setText(IdleText());
    m_stack->addWidget(m_message);
    addWidget(m_stack, 1);
    m_ids = {0};
    m_panes = {m_message};
}

QString StatusBar::IdleText()
{
    return Resources().String(AFX_IDS_IDLEMESSAGE).value_or(QStringLiteral("Ready"));
}

bool StatusBar::SetIndicators(const QList<uint32_t>& ids)
{
    // Entry 0 stays because the stack holds it. Label pointers obtained earlier for the other
    // panes dangle after this loop.
    for (int i = 1; i < m_panes.size(); ++i) {
        removeWidget(m_panes[i]);
        delete m_panes[i];
    }
    m_ids = {0};
    m_panes = {m_message};
    bool ok = true;
    for (uint32_t id : ids) {
        if (id == 0)
            continue;
        const std::optional<QString> sample = Resources().String(id);
        // A missing string still gets an empty pane, so the panes after it keep their indexes.
        if (!sample)
            ok = false;
        auto* pane = new QLabel(this);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        const QString text = sample.value_or(QString());
        // Sized for the sample text: 30 pixels of text with a frame of 1 gives 36.
        pane->setMinimumWidth(QFontMetrics(pane->font()).horizontalAdvance(text) + 2 * pane->frameWidth() + 4);
        pane->setText(text);
        addPermanentWidget(pane);
        m_ids << id;
        m_panes << pane;
    }
    return ok;
}

uint32_t StatusBar::PaneId(int index) const
{
    return index >= 0 && index < m_ids.size() ? m_ids[index] : 0;
}

QLabel* StatusBar::Pane(int index) const
{
    return index >= 0 && index < m_panes.size() ? m_panes[index] : nullptr;
}

void StatusBar::SetPaneText(int index, const QString& text, bool update)
{
    QLabel* pane = Pane(index);
    if (!pane)
        return;
    pane->setText(text);
    if (update && pane->isVisible())
        pane->repaint();
}

QString StatusBar::GetPaneText(int index) const
{
    QLabel* pane = Pane(index);
    return pane ? pane->text() : QString();
}

void StatusBar::SetPaneWidget(int index, QWidget* widget)
{
    if (index != 0 || widget == m_overlay)
        return;
    if (m_overlay) {
        // Taking a widget out of the stack does not delete it or change its parent, so it must be
        // hidden here.
        m_stack->removeWidget(m_overlay);
        m_overlay->hide();
    }
    m_overlay = widget;
    if (widget) {
        m_stack->addWidget(widget);
        m_stack->setCurrentWidget(widget);
    } else {
        m_stack->setCurrentWidget(m_message);
    }
}

} // namespace vx
