#pragma once
// The fields of a generated dialog. Each is the control itself (an edit, a combo box, ...) that
// knows its run's record of the field, keeps a working copy of the caller's value, exchanges it
// with the control, checks it, writes it into the caller's variable as soon as it is accepted,
// calls the item's callback and acts on its answer. The dialog drives every field through one
// interface and creates them by control class.

#include "gdrun.h"

#include "vx/dialog.h"

#include <QFocusEvent>
#include <QLabel>
#include <QString>
#include <QToolButton>
#include <QWidget>

namespace vxgd {

class CVXDialog;

class CVXFieldCtrl {
public:
    virtual ~CVXFieldCtrl() = default;

    // Takes the field's record, loads the control from the caller's variable and keeps that
    // value for Cancel; the focus field takes the focus.
    virtual void Attach(CVXSetupItem* item, bool isFocus) = 0;
    // What the dialog's data exchange calls: moves the value between control and working copy;
    // saving also writes it to the caller and validates (range, syntax, then the callback).
    virtual void Exchange(vx::DataExchange& dx) = 0;
    // The field's line of a printout.
    virtual QString PrintText() = 0;
    // Reloads the field from the caller's variable and re-reads its read-only flag.
    virtual void Update() = 0;
    // Writes the working value (restore: the value at attach) into the caller's variable.
    virtual void CopyToCaller(bool restore) = 0;
    virtual void CopyFromCaller() = 0;
    // The dialog's Init button: the item's init function.
    virtual void OnInitFunc() {}
    // F12 and the auxiliary button: the item's auxiliary function.
    virtual void OnAuxFunc() {}
    // The browse button of a file-name field.
    virtual void OnBrowse() {}
    // OK is about to save the fields.
    virtual void OnCommit() {}
    // The browse button lost the focus: a file-name field runs the check it put off.
    virtual void OnAuxButtonFocusLost() {}

    virtual QWidget* Widget() = 0;
    virtual CVXSetupItem* SetupItem() const = 0;
    virtual int ControlClass() const = 0;
    virtual bool IsModified() const = 0;
};

// Creates the field control of a control class (0 to 8) on the dialog; null for another class.
CVXFieldCtrl* CreateFieldCtrl(int controlClass, CVXDialog* dialog);

// The common part of every field over a Qt control BASE with a working value of type VALUE.
template <class BASE, class VALUE>
class CVXDialogCtrl : public BASE, public CVXFieldCtrl {
public:
    explicit CVXDialogCtrl(CVXDialog* dialog);

    void Attach(CVXSetupItem* item, bool isFocus) override
    {
        m_item = item;
        m_class = item->controlClass;
        m_isFocus = isFocus;
        AttachControl();
        Update();
        m_atAttach = m_value;
        if (isFocus)
            TakeFocus();
    }

    void Exchange(vx::DataExchange& dx) override
    {
        ClassExchange(dx, m_value);
        if (!dx.Failed() && dx.SaveAndValidate()) {
            if (m_modified)
                CopyToCaller(false);
            Validate(dx, m_value);
            // A value that failed its check stays modified, so leaving the field checks it again.
            if (!dx.Failed())
                m_modified = false;
        }
        this->setEnabled(!m_item->readOnly);
    }

    void Update() override
    {
        CopyFromCaller();
        m_modified = false;
        Show();
        m_item->readOnly = (m_item->item->kind & GD_READONLY) != 0;
        SetEnabledWithLabel(!m_item->readOnly);
    }

    QWidget* Widget() override { return this; }
    CVXSetupItem* SetupItem() const override { return m_item; }
    int ControlClass() const override { return m_class; }
    bool IsModified() const override { return m_modified; }
    void SetModified(bool on) { m_modified = on; }
    const VALUE& Value() const { return m_value; }

protected:
    // Moves the value between the control and value (framework exchange rules).
    virtual void ClassExchange(vx::DataExchange& dx, VALUE& value) = 0;
    // The checks after the exchange; the base runs the callback.
    virtual void Validate(vx::DataExchange& dx, VALUE& value) { RunCallback(); }
    // Fills the control's fixed parts (lists of choices) before the first load.
    virtual void AttachControl() {}
    virtual void TakeFocus() { this->setFocus(Qt::OtherFocusReason); }

    // Loads the control from the working value.
    void Show();
    void SetEnabledWithLabel(bool enabled);
    // Writes the value to the caller, calls the item's callback and hands its answer to the
    // dialog.
    void RunCallback();
    // The item's init function, its answer taken as a callback's.
    void RunInitFunc()
    {
        if (m_item->item->initFunc)
            Answer(CallFunc(m_item->item->initFunc, false, false));
    }
    // The item's auxiliary function (with the label, and param for text fields); then every
    // field is reloaded, whatever it answered.
    void RunAuxFunc(bool withParam)
    {
        if (!m_item->item->auxFunc)
            return;
        CallFunc(m_item->item->auxFunc, true, withParam);
        Run()->RefreshAll();
    }
    int CallFunc(const GetdataFunc& f, bool withLabel, bool withParam)
    {
        int answer = GD_NO_REFRESH;
        const QString label = withLabel ? m_item->label : QString();
        const GetdataParam param = withParam ? m_item->item->param : GetdataParam();
        // A function of the distance form takes a distance; here it would get the variable.
        if (!f.Call(&answer, Run()->Job(), m_item->items, m_item->value, label, param))
            InternalError(QStringLiteral("GETDATA: a distance function on the item \"%1\"").arg(m_item->CallerLabel()));
        return answer;
    }
    void Answer(int answer);
    CVXGetdata* Run() const { return m_item->run; }
    CVXDialog* Dialog() const { return m_dialog; }
    void ShowPrompt();

    CVXDialog* m_dialog;
    CVXSetupItem* m_item = nullptr;
    int m_class = CC_TEXT;
    bool m_isFocus = false;
    bool m_modified = false;
    VALUE m_value{};
    VALUE m_atAttach{};
};

// The small button beside a field: the auxiliary function (">"), or browse ("...") for a
// file-name field; afterwards the focus goes back to the field.
class CVXAuxButtonCtrl : public QToolButton {
public:
    explicit CVXAuxButtonCtrl(QWidget* parent);
    void Attach(CVXFieldCtrl* field, bool browse);
    CVXFieldCtrl* Field() const { return m_field; }
    bool IsBrowse() const { return m_browse; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnClicked();
    CVXFieldCtrl* m_field = nullptr;
    bool m_browse = false;
};

// The dialog's answer to the units command and its printout need each distance field's tag.
QLabel* CreateUnitTag(QWidget* edit, int width);

} // namespace vxgd
