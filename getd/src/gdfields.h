/*
 * Stacks the field controls on Qt widgets in layers: the common template holds the working value
 * and the callback handling, the edit and toggle templates add the focus handling, and the
 * concrete classes convert between control, working value and caller's variable. Typing only marks
 * an edit as modified, and the loss of focus hands it to the dialog's FieldFocusLost; a click on a
 * combo box, radio button or check box is stored at once. A field is usable only after Attach,
 * which sets the item record that the conversions read.
 */
#pragma once
// The field classes: text, integer and float edits, distance and area edits, file names,
// toggles (combo box, radio group, check box, list box).

#include "gddialog.h"

#include "vxdb/vxstatusline.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>

#include <vector>

namespace vxgd {

// ---- the common part ---------------------------------------------------------------------

template <class BASE, class VALUE>
CVXDialogCtrl<BASE, VALUE>::CVXDialogCtrl(CVXDialog* dialog) : BASE(dialog), m_dialog(dialog)
{
}

template <class BASE, class VALUE>
void CVXDialogCtrl<BASE, VALUE>::Show()
{
    // The false makes this a loading exchange. It calls ClassExchange directly and not Exchange,
    // so showing a value neither validates it nor runs the callback.
    vx::DataExchange dx(m_dialog, false);
    ClassExchange(dx, m_value);
}

template <class BASE, class VALUE>
void CVXDialogCtrl<BASE, VALUE>::SetEnabledWithLabel(bool enabled)
{
    this->setEnabled(enabled);
    // A label id of 0 means the field has no label; an id without a control is passed over.
    if (m_item->labelId)
        if (QWidget* label = m_dialog->GetDlgItem(m_item->labelId))
            label->setEnabled(enabled);
}

template <class BASE, class VALUE>
void CVXDialogCtrl<BASE, VALUE>::RunCallback()
{
    // This answer stands when the item has no callback, so the dialog is told of a successful
    // check either way.
    int answer = GD_NO_REFRESH;
    if (m_item->item->callback) {
        // The callback receives a pointer to the caller's variable, which must therefore hold the
        // working value before the call.
        CopyToCaller(false);
        if (!m_item->item->callback.Call(&answer, Run()->Job(), m_item->items, m_item->value))
            InternalError(QStringLiteral("GetDataDDV: Invalid callback for this item"));
    }
    Answer(answer);
}

template <class BASE, class VALUE>
void CVXDialogCtrl<BASE, VALUE>::Answer(int answer)
{
    // The answers of callbacks and init functions both end here, which leaves it to the dialog to
    // act on them.
    m_dialog->OnCallbackAnswer(this, answer);
}

template <class BASE, class VALUE>
void CVXDialogCtrl<BASE, VALUE>::ShowPrompt()
{
    // The item is null until Attach, and a focus event could arrive before that.
    if (m_item && !m_item->prompt.isEmpty())
        Run()->StatusLine().SetText(m_item->prompt);
}

// ---- edits -------------------------------------------------------------------------------

// An edit field: its prompt on focus, modified on every edit, validation when the focus
// leaves it.
template <class VALUE>
class CVXEditCtrl : public CVXDialogCtrl<QLineEdit, VALUE> {
public:
    explicit CVXEditCtrl(CVXDialog* dialog) : CVXDialogCtrl<QLineEdit, VALUE>(dialog)
    {
        // textEdited is sent for the user's typing but not for setText, so loading a value does
        // not mark the field as modified.
        QObject::connect(this, &QLineEdit::textEdited, this, [this] { this->m_modified = true; });
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        this->ShowPrompt();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        // Qt finishes its own focus handling first; the dialog may validate the field in the next
        // call and gets the event to see why the focus left.
        QLineEdit::focusOutEvent(event);
        this->m_dialog->FieldFocusLost(this, event);
    }
    void TakeFocus() override
    {
        // home drops the selection just made and end selects again from the start, so the whole
        // text ends up selected with the cursor behind its last character.
        this->setFocus(Qt::OtherFocusReason);
        this->selectAll();
        this->home(false);
        this->end(true);
    }
};

// Holds five integer types in one int working value; the item type decides the width, the sign and
// the accepted range.
class CVXIntegerCtrl : public CVXEditCtrl<int> {
public:
    explicit CVXIntegerCtrl(CVXDialog* dialog) : CVXEditCtrl<int>(dialog) {}
    QString PrintText() override;
    void CopyToCaller(bool restore) override;
    void CopyFromCaller() override;
    void OnInitFunc() override;
    void OnAuxFunc() override;

protected:
    void AttachControl() override;
    void ClassExchange(vx::DataExchange& dx, int& value) override;
};

// Works in double for both GD_FLOAT and GD_DOUBLE. The text is rounded to the field's format, so
// it is read back only after an edit.
class CVXFloatCtrl : public CVXEditCtrl<double> {
public:
    explicit CVXFloatCtrl(CVXDialog* dialog) : CVXEditCtrl<double>(dialog) {}
    QString PrintText() override;
    void CopyToCaller(bool restore) override;
    void CopyFromCaller() override;
    void OnInitFunc() override;
    // The value in the field's format ("%W.Df" of the format code).
    virtual QString ValueText() const;

protected:
    void ClassExchange(vx::DataExchange& dx, double& value) override;
};

// Edits either a QString or a layer group; the item type tells which of the two the caller's
// pointer leads to.
class CVXTextCtrl : public CVXEditCtrl<QString> {
public:
    explicit CVXTextCtrl(CVXDialog* dialog) : CVXEditCtrl<QString>(dialog) {}
    QString PrintText() override;
    void CopyToCaller(bool restore) override;
    void CopyFromCaller() override;
    void OnInitFunc() override;
    void OnAuxFunc() override;

protected:
    void AttachControl() override;
    void ClassExchange(vx::DataExchange& dx, QString& value) override;
    // A layer group's text must parse; false (the message shown) when not.
    bool CheckLayerGroup(const QString& text);
    // Valid only for GD_LAYERGROUP items; for other text items the pointer leads to a QString and
    // the cast would be wrong.
    CVXLayerGroup* Group() const { return static_cast<CVXLayerGroup*>(m_item->value); }

    // The inherited value at attach keeps only the text, so a restore needs this copy of the whole
    // group. It is filled for GD_LAYERGROUP items only.
    CVXLayerGroup m_groupAtAttach;
};

class CVXFilenameCtrl : public CVXTextCtrl {
public:
    explicit CVXFilenameCtrl(CVXDialog* dialog);
    void CopyToCaller(bool restore) override;
    void CopyFromCaller() override;
    void OnBrowse() override;
    void OnCommit() override;
    void OnAuxButtonFocusLost() override;
    bool IsChecked() const { return m_checked; }
    QString RememberedDirectory() const { return m_directory; }

protected:
    void AttachControl() override;
    void Validate(vx::DataExchange& dx, QString& value) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The caption of the field's message boxes: "title  [label]".
    QString MessageCaption() const;
    void PrependDirectory();
    bool m_checked = false;
    QString m_directory;
    QString m_callerAtAttach;
};

// Distances (nanometres) and areas (square micrometres) to and from a units index; back to the
// integer the value is truncated toward zero and saturates at the 32-bit ends.
int32_t DistanceFromUnits(double v, int units, bool area);
double DistanceToUnits(int32_t v, int units, bool area);

// The working value is a double, while the caller's variable is a 32-bit integer for distances and
// areas alike.
class CVXDistanceCtrl : public CVXEditCtrl<double> {
public:
    explicit CVXDistanceCtrl(CVXDialog* dialog);
    void Update() override;
    QString PrintText() override;
    void CopyToCaller(bool restore) override;
    void CopyFromCaller() override;
    void OnInitFunc() override;
    void OnAuxFunc() override;
    QLabel* Tag() const { return m_tag; }
    int CallerValueAtAttach() const { return m_callerAtAttach; }

protected:
    void AttachControl() override;
    void ClassExchange(vx::DataExchange& dx, double& value) override;
    void Validate(vx::DataExchange& dx, double& value) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool IsArea() const { return m_item->m_nItemType == GD_AREA; }
    int32_t& Caller() const { return *static_cast<int32_t*>(m_item->value); }
    int m_callerAtAttach = 0;
    int m_lastGood = 0;
    // A QPointer, so it turns null by itself if the label is deleted before the field.
    QPointer<QLabel> m_tag;
    bool m_selectOnRelease = false;
};

// ---- toggles -----------------------------------------------------------------------------

// A toggle shows the prompt on focus and validates like an edit when the focus leaves it.
template <class BASE>
class CVXToggleCtrl : public CVXDialogCtrl<BASE, int> {
public:
    explicit CVXToggleCtrl(CVXDialog* dialog) : CVXDialogCtrl<BASE, int>(dialog) {}
    // The bodies of this method, the two copy methods, Take and ChoiceText are in gdfields.cpp, so
    // a new toggle class has to be instantiated there.
    QString PrintText() override;
    void CopyToCaller(bool restore) override;
    void CopyFromCaller() override;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        BASE::focusInEvent(event);
        this->ShowPrompt();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        BASE::focusOutEvent(event);
        // Take has already validated a click; this call covers what is still pending when the
        // focus leaves, such as a changed list box selection.
        this->m_dialog->FieldFocusLost(this, event);
    }
    // A choice made by the user: taken at once, written to the caller and validated.
    void Take(int index);
    // The label and the chosen choice.
    QString ChoiceText(int index) const;
};

// The value is the index of the line. Validate checks it against the list before the callback
// runs.
class CVXCombobox : public CVXToggleCtrl<QComboBox> {
public:
    explicit CVXCombobox(CVXDialog* dialog);
    void OnInitFunc() override;
    void OnAuxFunc() override;

protected:
    void AttachControl() override;
    void ClassExchange(vx::DataExchange& dx, int& value) override;
    void Validate(vx::DataExchange& dx, int& value) override;
};

// The field is itself the first button of its row; the others are plain controls joined to it
// through the group. The focus handlers above therefore run for the first button only.
class CVXRadioButton : public CVXToggleCtrl<QRadioButton> {
public:
    explicit CVXRadioButton(CVXDialog* dialog) : CVXToggleCtrl<QRadioButton>(dialog) {}
    QString PrintText() override;
    // A click on button index of the group.
    void Select(int index);
    QButtonGroup* Group() const { return m_group; }

protected:
    void AttachControl() override;
    void ClassExchange(vx::DataExchange& dx, int& value) override;

private:
    // Created in AttachControl as a child of this button; it is null before that, and both the
    // exchange and the printout use it without a check.
    QButtonGroup* m_group = nullptr;
};

class CVXCheckbox : public CVXToggleCtrl<QCheckBox> {
public:
    explicit CVXCheckbox(CVXDialog* dialog);
    QString PrintText() override;

protected:
    void ClassExchange(vx::DataExchange& dx, int& value) override;
};

// The int of the base class plays no part here: the value is an array with one char per choice,
// held in m_selected, and each method that copies or prints it is overridden.
class CVXListbox : public CVXToggleCtrl<QListWidget> {
public:
    explicit CVXListbox(CVXDialog* dialog);
    QString PrintText() override;
    void CopyToCaller(bool restore) override;
    void CopyFromCaller() override;

protected:
    void AttachControl() override;
    void ClassExchange(vx::DataExchange& dx, int& value) override;
    void Validate(vx::DataExchange& dx, int& value) override;

private:
    char* Caller() const { return static_cast<char*>(m_item->value); }
    // The number of choices, which is also the length the caller's array must have.
    int Count() const;
    std::vector<char> m_selected;  // the working selection
    std::vector<char> m_atAttachSelection;
    // Set while a load selects lines, so that the selection signal does not mark the field as
    // modified.
    bool m_loading = false;
    // Set by a saving exchange when the selection differs from the caller's array; Validate reads
    // it to decide about the callback.
    bool m_changed = false;
};

} // namespace vxgd
