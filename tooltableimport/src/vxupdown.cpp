/*
 * Steps the whole number in a line edit, from two arrow buttons or the edit's Up and Down keys,
 * all of which go through Step. The number is kept only in the edit's text, so each step parses it
 * afresh.
 */
#include "vxupdown.h"

#include "vx/controlid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vxai {

UpDown::UpDown(QLineEdit* buddy, int id, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), m_buddy(buddy), m_min(minimum), m_max(maximum)
{
    if (id > 0)
        vx::SetControlId(this, id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int delta : {1, -1}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        // Keeps the keyboard focus where it is while an arrow is clicked.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setFixedSize(16, 11);
        connect(arrow, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        column->addWidget(arrow);
    }
    buddy->installEventFilter(this);
}

void UpDown::SetRange(int minimum, int maximum)
{
    // The text is left alone; a number now out of range is clamped at the next step.
    m_min = minimum;
    m_max = maximum;
}

void UpDown::Step(int delta)
{
    bool ok = false;
    const int value = m_buddy->text().trimmed().toInt(&ok);
    // With a range of 1 to 10, 50 stepped down becomes 10, and empty text becomes 1 in either
    // direction.
    const int next = ok ? std::clamp(value + delta, m_min, m_max) : m_min;
    m_buddy->setText(QString::number(next));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // Consumes the key, so the edit does not handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* EditWithUpDown(QLineEdit* edit, UpDown* upDown)
{
    auto* row = new QWidget(edit->parentWidget());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit);
    layout->addWidget(upDown);
    return row;
}

} // namespace vxai
