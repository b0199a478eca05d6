/*
 * Builds toolbars from lists of command ids and lets the user rearrange them by dragging while
 * customizing is on. That mode, the tooltip switch and the current drag are globals shared by all
 * toolbars. While customizing, the event filter on the button widgets swallows mouse input and
 * turns a left-button drag into a Qt drag. A drop of such a button only notes the target in the
 * shared record, and the source toolbar makes the change after the drag has returned. A command
 * dragged from elsewhere is inserted during the drop itself.
 */
#include "vx/toolbar.h"

#include "vx/commandregistry.h"
#include "vx/commandtarget.h"
#include "vx/controlid.h"
#include "vx/message.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>

namespace vx {

namespace {

bool g_customizing = false;
bool g_showTooltips = true;

// The button being dragged from a toolbar, and where a drop put it.
struct ButtonDrag {
    // QPointer turns null if a toolbar is destroyed while the record still names it.
    QPointer<ToolBar> source;
    int index = -1;
    QPointer<ToolBar> target;
    int targetIndex = -1;
};
ButtonDrag g_drag;

} // namespace

QMimeData* MakeCommandMimeData(uint32_t id)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kCommandMimeType), QByteArray::number(id));
    return data;
}

uint32_t CommandIdOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kCommandMimeType)))
        return 0;
    bool ok = false;
    const uint id = data->data(QString::fromLatin1(kCommandMimeType)).toUInt(&ok);
    // Accepts 1 to 65535. A dragged separator carries 0 and so reads like no command at all, which
    // is why the drag handlers also look at g_drag.source.
    return ok && id > 0 && id <= 0xFFFF ? uint32_t(id) : 0;
}

ToolBar::ToolBar(uint32_t id, const QString& title, QMainWindow* parent, CommandRegistry& commands)
    : QToolBar(title, parent), m_id(id), m_commands(commands)
{
    // QMainWindow saves and restores toolbar layouts by object name, so the name has to stay the
    // same from run to run.
    setObjectName(QStringLiteral("bar%1").arg(id));
    setAcceptDrops(true);
}

ToolBar::~ToolBar()
{
    // The source pointer would clear itself, but the index and target would remain, so the whole
    // record is reset.
    if (g_drag.source == this)
        g_drag = {};
}

QList<uint32_t> ToolBar::ButtonIds() const
{
    QList<uint32_t> ids;
    for (QAction* a : actions())
        ids << (a->isSeparator() ? 0u : a->data().toUInt());
    return ids;
}

int ToolBar::ButtonCount() const
{
    return int(actions().size());
}

// Separators and factory controls are created with this toolbar as parent, while ordinary commands
// use the registry's action. The removing methods compare the parent to decide whether to delete
// an action or just take it off. A factory that returns null for an id falls through to the
// registry.
QAction* ToolBar::MakeButtonAction(uint32_t id)
{
    if (id == 0) {
        auto* separator = new QAction(this);
        separator->setSeparator(true);
        separator->setData(0u);
        return separator;
    }
    if (m_controlFactory) {
        if (QWidget* control = m_controlFactory(id, this)) {
            auto* action = new QWidgetAction(this);
            action->setDefaultWidget(control);
            action->setData(id);
            return action;
        }
    }
    return m_commands.Action(id);
}

void ToolBar::SetButtons(const QList<uint32_t>& ids)
{
    const QList<QAction*> old = actions();
    for (QAction* a : old) {
        removeAction(a);
        if (a->parent() == this)
            delete a;
    }
    // Repeated commands are dropped by InsertButton, but separators may repeat: 100, 0, 100, 0
    // gives one button and two separators.
    for (uint32_t id : ids)
        InsertButton(-1, id);
}

bool ToolBar::InsertButton(int index, uint32_t id)
{
    if (id != 0 && ButtonIds().contains(id))
        return false;
    QAction* action = MakeButtonAction(id);
    const QList<QAction*> current = actions();
    // A negative index, or one past the end, appends.
    if (index < 0 || index >= current.size())
        addAction(action);
    else
        insertAction(current[index], action);
    return true;
}

void ToolBar::RemoveButton(int index)
{
    const QList<QAction*> current = actions();
    if (index < 0 || index >= current.size())
        return;
    QAction* action = current[index];
    removeAction(action);
    // Deletion waits for the event loop, so code still running for the action or its widget can
    // finish first.
    if (action->parent() == this)
        action->deleteLater();
}

QWidget* ToolBar::Control(int controlId) const
{
    for (QAction* a : actions()) {
        if (auto* wa = qobject_cast<QWidgetAction*>(a)) {
            if (QWidget* w = wa->defaultWidget(); w && ControlId(w) == controlId)
                return w;
        }
    }
    return nullptr;
}

int ToolBar::ButtonIndexAt(QPoint pos) const
{
    const QList<QAction*> current = actions();
    for (int i = 0; i < current.size(); ++i) {
        // Both the position and the widget geometry are in toolbar coordinates. A position between
        // buttons matches none and gives -1.
        if (QWidget* w = widgetForAction(current[i]); w && w->isVisible() && w->geometry().contains(pos))
            return i;
    }
    return -1;
}

// Finds the first visible button whose middle lies beyond the position. With buttons covering x 0
// to 23 and 24 to 47, the middles are 11 and 35, so x 20 gives 1 and x 40 gives 2, which appends.
int ToolBar::InsertIndexAt(QPoint pos) const
{
    const QList<QAction*> current = actions();
    for (int i = 0; i < current.size(); ++i) {
        QWidget* w = widgetForAction(current[i]);
        if (!w || !w->isVisible())
            continue;
        const QRect r = w->geometry();
        const bool before = orientation() == Qt::Horizontal ? pos.x() < r.center().x() : pos.y() < r.center().y();
        if (before)
            return i;
    }
    return int(current.size());
}

void ToolBar::UpdateButtons(CommandTarget* target)
{
    for (QAction* a : actions()) {
        if (a->isSeparator())
            continue;
        uint32_t id = a->data().toUInt();
        if (auto* wa = qobject_cast<QWidgetAction*>(a)) {
            // A control with an id of its own is updated under that id, which may differ from the
            // command id stored in the action.
            if (QWidget* w = wa->defaultWidget(); w && ControlId(w) >= 0)
                id = uint32_t(ControlId(w));
        }
        if (id == 0)
            continue;
        CmdUI ui(id);
        ui.m_action = a;
        GuardedDispatch(false, [&] { ui.DoUpdate(target, true); });
    }
}

void ToolBar::SetCustomizing(bool on)
{
    g_customizing = on;
}

bool ToolBar::Customizing()
{
    return g_customizing;
}

bool ToolBar::DropCommand(uint32_t id, QPoint pos)
{
    int index = InsertIndexAt(pos);
    if (g_drag.source) {
        // A button moved within its own toolbar keeps its place among the others.
        if (g_drag.source == this && g_drag.index < index)
            --index;
        g_drag.target = this;
        g_drag.targetIndex = index;
        return true;
    }
    return id != 0 && InsertButton(index, id);
}

void ToolBar::DragButtonOff(int index)
{
    RemoveButton(index);
}

void ToolBar::SetShowTooltips(bool on)
{
    g_showTooltips = on;
}

bool ToolBar::ShowTooltips()
{
    return g_showTooltips;
}

void ToolBar::SetCoolLook(bool on)
{
    m_coolLook = on;
    // Covers the buttons that exist now; actionEvent applies the setting to those added later.
    for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        button->setAutoRaise(on);
}

QSize ToolBar::minimumSizeHint() const
{
    QSize size = QToolBar::minimumSizeHint();
    // Lets the toolbar shrink until only its handle and extension button fit. With a handle of 10,
    // an extension of 12, a frame of 1 and a margin of 2 this is 28, so a width hint of 200
    // becomes 28.
    const int least = style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, this)
        + style()->pixelMetric(QStyle::PM_ToolBarExtensionExtent, nullptr, this)
        + 2 * style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this)
        + 2 * style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this);
    if (orientation() == Qt::Horizontal)
        size.setWidth(std::min(size.width(), least));
    else
        size.setHeight(std::min(size.height(), least));
    return size;
}

void ToolBar::actionEvent(QActionEvent* event)
{
    // The base class creates the button's widget here, so it must run before the widget can be
    // looked up and filtered.
    QToolBar::actionEvent(event);
    if (event->type() != QEvent::ActionAdded)
        return;
    if (QWidget* w = widgetForAction(event->action())) {
        w->installEventFilter(this);
        if (auto* button = qobject_cast<QToolButton*>(w))
            button->setAutoRaise(m_coolLook);
    }
}

int ToolBar::IndexOfWidget(QObject* widget) const
{
    const QList<QAction*> current = actions();
    for (int i = 0; i < current.size(); ++i) {
        if (widgetForAction(current[i]) == widget)
            return i;
    }
    return -1;
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !g_showTooltips)
        return true;
    // A disabled button takes no context-menu request; the toolbar's own menu still shows.
    if (event->type() == QEvent::ContextMenu) {
        auto* button = qobject_cast<QWidget*>(watched);
        if (button && !button->isEnabled()) {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // The position is mapped into toolbar coordinates, while the global position stays as
            // it was.
            QContextMenuEvent forwarded(menu->reason(), button->mapToParent(menu->pos()), menu->globalPos(),
                                        menu->modifiers());
            QCoreApplication::sendEvent(this, &forwarded);
            return true;
        }
    }
    if (!g_customizing)
        return QToolBar::eventFilter(watched, event);
    // From here on, returning true keeps input from the button, so a click while customizing does
    // not run its command. Events not listed, such as painting, still reach it.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Any other mouse button stores -1, which also cancels a pending left press.
        m_pressIndex = mouse->button() == Qt::LeftButton ? IndexOfWidget(watched) : -1;
        m_pressPos = mouse->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressIndex >= 0 && (mouse->buttons() & Qt::LeftButton)
            && (mouse->globalPosition().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            const int index = m_pressIndex;
            // Cleared before the drag starts, because the drag runs its own event loop and a
            // further move must not start a second one.
            m_pressIndex = -1;
            StartButtonDrag(index);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressIndex = -1;
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        return true;
    default:
        return QToolBar::eventFilter(watched, event);
    }
}

void ToolBar::StartButtonDrag(int index)
{
    const QList<QAction*> current = actions();
    if (index < 0 || index >= current.size())
        return;
    const uint32_t id = current[index]->isSeparator() ? 0 : current[index]->data().toUInt();
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeCommandMimeData(id));
    if (QWidget* w = widgetForAction(current[index]))
        drag->setPixmap(w->grab());
    // Must be set before exec, since the drag and drop handlers run inside that call and recognise
    // a toolbar button by this record.
    g_drag = ButtonDrag{this, index, nullptr, -1};
    drag->exec(Qt::MoveAction);
    // Copied and cleared at once, so a later drag from elsewhere is not taken for this one.
    const ButtonDrag done = g_drag;
    g_drag = {};
    // The dragged button's widget is still handling its mouse move: change the toolbars after.
    QPointer<ToolBar> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, done, id] {
            if (!self)
                return;
            // No toolbar took the drop, so the button is removed.
            if (!done.target) {
                self->DragButtonOff(done.index);
                return;
            }
            const QList<QAction*> now = self->actions();
            // The toolbar may have changed between the drag and this queued call, so the index is
            // checked again.
            if (done.index < 0 || done.index >= now.size())
                return;
            if (done.target == self) {
                // The same action is moved rather than made anew, so a control inside it survives.
                // The target index already allows for the removal.
                QAction* moved = now[done.index];
                self->removeAction(moved);
                const QList<QAction*> rest = self->actions();
                if (done.targetIndex >= rest.size())
                    self->addAction(moved);
                else
                    self->insertAction(rest[done.targetIndex], moved);
                return;
            }
            // Onto another toolbar: the command (or separator) goes there, unless it is there
            // already, and leaves this one.
            if (id == 0 || !done.target->ButtonIds().contains(id)) {
                // The other toolbar builds its own action from the id; the old one is removed here
                // and deleted if this toolbar owned it.
                done.target->InsertButton(done.targetIndex, id);
                self->RemoveButton(done.index);
            }
        },
        Qt::QueuedConnection);
}

namespace {
// A button dragged between toolbars moves; a command from elsewhere is taken as offered.
bool AcceptCommandDrag(QDropEvent& event)
{
    if (!g_customizing || !(CommandIdOf(event.mimeData()) || g_drag.source))
        return false;
    if (g_drag.source) {
        event.setDropAction(Qt::MoveAction);
        event.accept();
    } else {
        event.acceptProposedAction();
    }
    return true;
}
} // namespace

void ToolBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AcceptCommandDrag(*event))
        QToolBar::dragEnterEvent(event);
}

void ToolBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AcceptCommandDrag(*event))
        QToolBar::dragMoveEvent(event);
}

void ToolBar::dropEvent(QDropEvent* event)
{
    if (!g_customizing || !(CommandIdOf(event->mimeData()) || g_drag.source)) {
        QToolBar::dropEvent(event);
        return;
    }
    // For a toolbar button this only records the target, which StartButtonDrag reads once exec
    // returns.
    DropCommand(CommandIdOf(event->mimeData()), event->position().toPoint());
    AcceptCommandDrag(*event);
}

bool ToolBar::event(QEvent* event)
{
    // Covers tooltips sent to the toolbar itself; the event filter handles those sent to its
    // button widgets.
    if (event->type() == QEvent::ToolTip && !g_showTooltips)
        return true;
    return QToolBar::event(event);
}

QList<ToolBar*> ToolBars(const QMainWindow* frame)
{
    // Only direct children count, so a toolbar nested inside another child of the frame is not
    // listed. A null frame gives an empty list, and GetToolBar then returns null.
    return frame ? frame->findChildren<ToolBar*>(Qt::FindDirectChildrenOnly) : QList<ToolBar*>();
}

ToolBar* GetToolBar(const QMainWindow* frame, uint32_t id)
{
    for (ToolBar* bar : ToolBars(frame)) {
        if (bar->GetDlgCtrlID() == id)
            return bar;
    }
    return nullptr;
}

} // namespace vx
