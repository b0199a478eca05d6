/*
 * Lets a line edit or a drop-down list act as the editor of one grid cell. Begin sets the cell and
 * clears the state, and ShowOver places the widget and gives it focus. Keys and loss of focus then
 * lead to Commit, which offers the value to the host, and a refusal keeps the editor open with its
 * value selected. The Qt widgets forward their events to the shared InPlaceEditor, whose flags
 * tell a real departure from a cancelled, detached or still running hand-over.
 */
#include "vx/inplaceedit.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>

namespace vx {

InPlaceHost::~InPlaceHost() = default;

InPlaceEditor::InPlaceEditor(QWidget* self, InPlaceHost* host, bool arrows)
    : m_self(self), m_host(host), m_arrows(arrows)
{
}

InPlaceEditor::~InPlaceEditor() = default;

void InPlaceEditor::Begin(int row, int column)
{
    m_row = row;
    m_column = column;
    m_cancelled = false;
    m_committing = false;
    m_detached = false;
}

void InPlaceEditor::ShowOver(const QRect& cell)
{
    m_self->setGeometry(cell);
    m_self->setEnabled(true);
    m_self->show();
    m_self->setFocus(Qt::OtherFocusReason);
}

// Returns true without calling the host when detached. After Escape the host gets a null pointer
// instead of a value. m_committing is set during the call so that FocusLost can recognise a focus
// change caused by the host itself.
bool InPlaceEditor::Commit()
{
    if (m_detached)
        return true;
    m_committing = true;
    const QString value = Value();
    QPointer<QWidget> self(m_self);
    const bool accepted = m_host->EndInPlaceEdit(m_self, m_row, m_column, m_cancelled ? nullptr : &value);
    // The host may have closed the editor meanwhile.
    if (!self)
        return accepted;
    if (!accepted)
        SelectValue();
    m_committing = false;
    return accepted;
}

void InPlaceEditor::Move(uintptr_t key)
{
    // Posted, so that the move is handled after the current key event has finished.
    PostMessage(m_host->InPlaceWindow(), WM_INPLACE_MOVE, key, 0);
}

bool InPlaceEditor::IsOwnKey(const QKeyEvent& event) const
{
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

bool InPlaceEditor::HandleKey(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Escape:
        // The loss of focus that follows hands over no value, which stores nothing.
        m_cancelled = true;
        m_host->InPlaceWindow()->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Focus leaves only after the host has accepted; a refused value keeps the user in the
        // editor.
        if (Commit())
            m_host->InPlaceWindow()->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab may arrive as Backtab or as Tab with Shift, and both mean left.
        const bool back = event.key() == Qt::Key_Backtab || (event.modifiers() & Qt::ShiftModifier);
        if (Commit())
            Move(back ? VK_LEFT : VK_RIGHT);
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The line edit moves to the next row with the arrows, while the combo was built without
        // m_arrows and uses them to change its choice. With Ctrl held the key is left to the
        // widget.
        if (!m_arrows || (event.modifiers() & Qt::ControlModifier))
            return false;
        if (Commit())
            Move(event.key() == Qt::Key_Up ? VK_UP : VK_DOWN);
        return true;
    default:
        return false;
    }
}

bool InPlaceEditor::PreTranslateMessage(const QKeyEvent& event)
{
    if (!IsOwnKey(event))
        return false;
    // The incoming event is const, so a copy is made that the widget's default handling can accept
    // or ignore.
    QKeyEvent press(QEvent::KeyPress, event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                    ushort(event.count()));
    OnKeyPress(press);
    return true;
}

bool InPlaceEditor::FilterEvent(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The editor's keys are the editor's, whatever shortcuts the window has.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a shortcut.
        if (IsOwnKey(*key)) {
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Tab moves the cell, not the dialog's focus.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            OnKeyPress(*key);
            key->accept();
            return true;
        }
    }
    return false;
}

void InPlaceEditor::OnKeyPress(QKeyEvent& event)
{
    if (!HandleKey(event))
        DefaultKey(event);
}

void InPlaceEditor::FocusLost(Qt::FocusReason reason)
{
    // This has to come before the other tests, or a message box shown by the host would start a
    // second Commit inside the first.
    if (m_committing) {
        // A message box of the host took the focus during the hand-over: the editor stays.
        m_committing = false;
        SelectValue();
        return;
    }
    // A drop-down opening, or the window losing its activation, is no leaving of the cell.
    if (m_detached || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || IsPopupOpen())
        return;
    if (Commit())
        m_host->CloseInPlaceEditor(m_self);
}

// ---- line edit ----

InPlaceEdit::InPlaceEdit(QWidget* parent, InPlaceHost* host) : QLineEdit(parent), InPlaceEditor(this, host, true) {}

void InPlaceEdit::Begin(int row, int column, const QString& text)
{
    InPlaceEditor::Begin(row, column);
    setText(text);
    SelectValue();
}

void InPlaceEdit::Show(int row, int column, const QRect& cell, const QString& text)
{
    Begin(row, column, text);
    ShowOver(cell);
}

void InPlaceEdit::SelectValue()
{
    selectAll();
}

bool InPlaceEdit::IsOwnKey(const QKeyEvent& event) const
{
    // Ctrl combinations are claimed too, so Ctrl+C copies from the field even when the window has
    // a shortcut on it.
    return InPlaceEditor::IsOwnKey(event) || event.key() == Qt::Key_Delete || event.key() == Qt::Key_Up ||
           event.key() == Qt::Key_Down || (event.modifiers() & Qt::ControlModifier);
}

bool InPlaceEdit::event(QEvent* event)
{
    return FilterEvent(event) || QLineEdit::event(event);
}

void InPlaceEdit::keyPressEvent(QKeyEvent* event)
{
    OnKeyPress(*event);
}

void InPlaceEdit::focusOutEvent(QFocusEvent* event)
{
    // Qt's own handling runs first because FocusLost may have the host close this editor.
    QLineEdit::focusOutEvent(event);
    FocusLost(event->reason());
}

// ---- drop-down list ----

InPlaceCombo::InPlaceCombo(QWidget* parent, InPlaceHost* host)
    : QComboBox(parent), InPlaceEditor(this, host, false)
{
}

void InPlaceCombo::SetChoices(const QStringList& entries)
{
    m_choices = entries;
    // Each item carries its position as data, so the third entry holds 2.
    for (int i = 0; i < entries.size(); ++i)
        addItem(entries[i], i);
}

void InPlaceCombo::Begin(int row, int column, int index)
{
    InPlaceEditor::Begin(row, column);
    // An index of -1 leaves the combo without a selection.
    setCurrentIndex(index);
}

void InPlaceCombo::Show(int row, int column, const QRect& cell, int index)
{
    Begin(row, column, index);
    ShowOver(cell);
}

bool InPlaceCombo::IsPopupOpen() const
{
    // The open list takes the focus from the combo, which is no leaving of the cell.
    return view() && view()->window()->isVisible();
}

bool InPlaceCombo::event(QEvent* event)
{
    return FilterEvent(event) || QComboBox::event(event);
}

void InPlaceCombo::keyPressEvent(QKeyEvent* event)
{
    OnKeyPress(*event);
}

void InPlaceCombo::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    FocusLost(event->reason());
}

} // namespace vx
