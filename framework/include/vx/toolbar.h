#pragma once
// Toolbars of the main frame. A toolbar carries a control id (object name "bar<id>", by which the
// window's saved state finds it again) and buttons that are the frame's shared command actions;
// a separator is id 0. A button may instead be a control (a QWidgetAction whose widget carries a
// control id), which the idle pass updates under that id. One command appears at most once on a
// toolbar.
//
// While the toolbars are customised, buttons do not run their commands: a button dragged off
// its toolbar goes away, dragged onto a toolbar it moves there, and a command id dropped on a
// toolbar (the MIME type kCommandMimeType, the id in decimal) becomes a button.

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QToolBar>

#include <cstdint>
#include <functional>

class QMainWindow;
class QMimeData;

namespace vx {

class CommandRegistry;
class CommandTarget;

inline constexpr char kCommandMimeType[] = "application/x-lumora-command-id";

// A drag payload of one command id, and the id it carries (0 when none).
QMimeData* MakeCommandMimeData(uint32_t id);
uint32_t CommandIdOf(const QMimeData* data);

class ToolBar : public QToolBar {
public:
    // Makes the control of a button id with parent, or null when the id is a plain button.
    using ControlFactory = std::function<QWidget*(uint32_t id, QWidget* parent)>;

    ToolBar(uint32_t id, const QString& title, QMainWindow* parent, CommandRegistry& commands);
    ~ToolBar() override;

    uint32_t GetDlgCtrlID() const { return m_id; }
    void SetControlFactory(ControlFactory factory) { m_controlFactory = std::move(factory); }

    // The buttons as command ids in order, 0 for a separator.
    QList<uint32_t> ButtonIds() const;
    int ButtonCount() const;
    void SetButtons(const QList<uint32_t>& ids);
    void RemoveAllButtons() { SetButtons({}); }
    // Inserts before index (-1 or past the end: appends). False when the command is on the
    // toolbar already.
    bool InsertButton(int index, uint32_t id);
    void RemoveButton(int index);
    // The widget of the control with the control id, or null.
    QWidget* Control(int controlId) const;

    // The button under a point of the toolbar, or -1; the index a drop there inserts before.
    int ButtonIndexAt(QPoint pos) const;
    int InsertIndexAt(QPoint pos) const;

    // The update pass of the buttons against target: a button without a handler on the route
    // is disabled; a control is updated under its control id.
    void UpdateButtons(CommandTarget* target);

    // Customising: buttons are dragged instead of pressed.
    static void SetCustomizing(bool on);
    static bool Customizing();
    // What a drop does: a command from outside becomes a button before the one at pos; a button
    // dragged from a toolbar moves there. True when the toolbar changed.
    bool DropCommand(uint32_t id, QPoint pos);
    // A button dragged onto no toolbar.
    void DragButtonOff(int index);

    // Tool tips on every toolbar. The cool look draws a button's border only under the mouse;
    // without it every button shows its border.
    static void SetShowTooltips(bool on);
    static bool ShowTooltips();
    void SetCoolLook(bool on);

    // A docked toolbar may shrink to its handle and extension button, the buttons that do not
    // fit going into the extension's menu, so that many toolbars never widen the window.
    QSize minimumSizeHint() const override;

protected:
    void actionEvent(QActionEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    QAction* MakeButtonAction(uint32_t id);
    int IndexOfWidget(QObject* widget) const;
    void StartButtonDrag(int index);

    uint32_t m_id;
    CommandRegistry& m_commands;
    ControlFactory m_controlFactory;
    bool m_coolLook = true;
    QPoint m_pressPos;
    int m_pressIndex = -1;
};

// The frame's toolbars in their order among its children, and the one with the control id.
QList<ToolBar*> ToolBars(const QMainWindow* frame);
ToolBar* GetToolBar(const QMainWindow* frame, uint32_t id);

} // namespace vx
