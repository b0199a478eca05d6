#pragma once
// Editors placed over one cell of a grid: a line edit and a drop-down list. When an edit ends
// the editor hands its value to its host; a refusal keeps the editor open with its text
// selected, so the user types over it or presses Escape. Tab and Shift+Tab (and in the line
// edit Up and Down) post WM_INPLACE_MOVE to the host's window after an accepted value, and the
// keys the editor uses (Enter, Escape, Tab; in the line edit also Delete, Up, Down and Ctrl
// with any key) never reach the dialog around the grid, its default button or its shortcuts.

#include "vx/commandtarget.h"
#include "vx/message.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>

namespace vx {

VX_PRIVATE_MESSAGE(WM_INPLACE_MOVE, WM_USER + 4097); // wParam: VK_LEFT, VK_UP, VK_RIGHT or VK_DOWN
inline constexpr uintptr_t VK_LEFT = 0x25;
inline constexpr uintptr_t VK_UP = 0x26;
inline constexpr uintptr_t VK_RIGHT = 0x27;
inline constexpr uintptr_t VK_DOWN = 0x28;

// The grid an editor works for.
class InPlaceHost {
public:
    virtual ~InPlaceHost();
    // The edit of (row, column) ended with text, or with none after Escape. False refuses the
    // value (the host has said why); the editor then stays open.
    virtual bool EndInPlaceEdit(QWidget* editor, int row, int column, const QString* text) = 0;
    // The editor lost the focus with its value taken: the host hides or deletes it.
    virtual void CloseInPlaceEditor(QWidget* editor) = 0;
    // The window that takes the focus after Enter and Escape and gets WM_INPLACE_MOVE.
    virtual QWidget* InPlaceWindow() = 0;
};

// What both editors share: the cell, the end-of-edit protocol and the keys.
class InPlaceEditor : public CommandTarget {
public:
    // arrows: Up and Down move the cell (the line edit); in a list they choose the entry.
    InPlaceEditor(QWidget* self, InPlaceHost* host, bool arrows);
    ~InPlaceEditor() override;

    int Row() const { return m_row; }
    int Column() const { return m_column; }
    bool IsCancelled() const { return m_cancelled; }
    // Hands the value to the host (none after Escape); true when the host took it. A refused
    // value is selected again.
    bool Commit();
    // From now on the editor hands nothing to its host: the host closes it without its value.
    void Detach() { m_detached = true; }
    bool IsDetached() const { return m_detached; }

    // The framework's key walk: the editor's own keys are handled here and reported as used.
    bool PreTranslateMessage(const QKeyEvent& event) override;

protected:
    // Starts an edit of the cell: flags cleared.
    void Begin(int row, int column);
    // Placed over the cell, shown, enabled and focused.
    void ShowOver(const QRect& cell);
    virtual QString Value() const = 0;
    virtual void SelectValue() {}
    // Whether a drop-down of the editor is open.
    virtual bool IsPopupOpen() const { return false; }
    // Whether the editor keeps the key from the dialog around it.
    virtual bool IsOwnKey(const QKeyEvent& event) const;
    // Enter, Escape, Tab, Shift+Tab, and with arrows Up and Down; true when the key was used.
    bool HandleKey(const QKeyEvent& event);
    // The key as the widget's own key handling would take it.
    virtual void DefaultKey(QKeyEvent& event) = 0;
    // A key pressed in the editor: its own keys, else the widget's.
    void OnKeyPress(QKeyEvent& event);
    // The event() and focus-out steps of the widget classes.
    bool FilterEvent(QEvent* event);
    void FocusLost(Qt::FocusReason reason);

private:
    void Move(uintptr_t key);

    QWidget* m_self;
    InPlaceHost* m_host;
    bool m_arrows;
    int m_row = -1;
    int m_column = -1;
    bool m_cancelled = false;
    bool m_committing = false;
    bool m_detached = false;
};

class InPlaceEdit : public QLineEdit, public InPlaceEditor {
public:
    InPlaceEdit(QWidget* parent, InPlaceHost* host);

    // Sets the text of the cell (row, column), all of it selected. Show also places the editor
    // over the cell rectangle, shows it and gives it the focus; a view that places its editors
    // itself calls Begin.
    void Begin(int row, int column, const QString& text);
    void Show(int row, int column, const QRect& cell, const QString& text);

protected:
    QString Value() const override { return text(); }
    void SelectValue() override;
    bool IsOwnKey(const QKeyEvent& event) const override;
    void DefaultKey(QKeyEvent& event) override { QLineEdit::keyPressEvent(&event); }
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class InPlaceCombo : public QComboBox, public InPlaceEditor {
public:
    InPlaceCombo(QWidget* parent, InPlaceHost* host);

    // The entries in order, each with its position as item data.
    void SetChoices(const QStringList& entries);
    const QStringList& Choices() const { return m_choices; }
    // Selects entry index (-1: none) for the cell (row, column); Show also places, shows and
    // focuses the list. The value handed to the host is the chosen position, "-1" for none.
    void Begin(int row, int column, int index);
    void Show(int row, int column, const QRect& cell, int index);

protected:
    QString Value() const override { return QString::number(currentIndex()); }
    bool IsPopupOpen() const override;
    void DefaultKey(QKeyEvent& event) override { QComboBox::keyPressEvent(&event); }
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QStringList m_choices;
};

} // namespace vx
