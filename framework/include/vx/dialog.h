#pragma once
// Dialogs built in code, their controls found by id, and the data exchange between controls and
// member variables.

#include "vx/commandtarget.h"
#include "vx/controlid.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <cstdint>

namespace vx {

class DataExchange;

// A help request (F1). contextType 1 is a window (control), 2 a menu item.
struct HelpInfo {
    static constexpr int HELPINFO_WINDOW = 1;
    static constexpr int HELPINFO_MENUITEM = 2;
    int contextType = HELPINFO_WINDOW;
    int ctrlId = -1;
    QWidget* item = nullptr;
    uint32_t contextId = 0;
    QPoint mousePos;
};

// What dialogs and property pages share: controls by id, notifications, data exchange and the
// context-help hooks.
class DialogCore : public CommandTarget {
public:
    DialogCore(QWidget* self, int templateId);
    ~DialogCore() override;

    int GetTemplateId() const { return m_templateId; }
    QWidget* Widget() const { return m_self; }

    QWidget* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    // 0 unchecked, 1 checked, 2 indeterminate.
    void CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;

    // Gives control its id and turns its signals into notifications to OnCommand: a button
    // BN_CLICKED; an edit EN_SETFOCUS, EN_KILLFOCUS, EN_CHANGE; a combo CBN_SELCHANGE,
    // CBN_DROPDOWN, CBN_CLOSEUP; a list LBN_SELCHANGE, LBN_DBLCLK.
    void BindControl(QWidget* control, int id);

    // Runs DoDataExchange; notifications are ignored meanwhile. A failure has shown its
    // message and focused the failed control; the answer is then false.
    bool UpdateData(bool save = true);
    bool InUpdateData() const { return m_inUpdateData; }
    // Sends a focus-out to the focused control, so that an edit commits its text.
    void CommitFocus();

    // The next control after control in tab order (a focusable, enabled child), or null.
    QWidget* NextTabItem(QWidget* control) const;
    // The child control under a point of the window, or null.
    QWidget* ControlAt(QPoint localPos) const;

    bool OnCommand(uintptr_t wParam, intptr_t lParam) override;

    virtual void BuildControls();
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);

    // Context help. clicked is the control under a right click (null when none); true when
    // handled.
    virtual bool OnContextMenu(QWidget* clicked, QPoint globalPos);
    virtual bool OnHelpInfo(const HelpInfo& info);

protected:
    // Runs BuildControls once per window.
    void EnsureControls();
    bool ControlsBuilt() const { return m_controlsBuilt; }
    void ResetControls() { m_controlsBuilt = false; }
    // The right-click and F1 handling shared by dialogs and pages; true when the event was used.
    bool HandleHelpEvent(QEvent* event);

private:
    QWidget* m_self;
    int m_templateId;
    bool m_inUpdateData = false;
    bool m_controlsBuilt = false;
};

class Dialog : public QDialog, public DialogCore {
public:
    explicit Dialog(int templateId = 0, QWidget* parent = nullptr);
    ~Dialog() override;

    VX_DECLARE_COMMAND_MAP()

public:
    // Builds the controls, runs OnInitDialog and shows the dialog application-modal; answers the
    // EndDialog value. With a test driver installed, the driver runs the dialog instead.
    int DoModal();
    // A modeless dialog, or with asChild a dialog embedded in parent as a child widget.
    bool Create(QWidget* parent = nullptr, bool asChild = false);
    void DestroyWindow();
    virtual void PostNcDestroy();

    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    bool IsEnded() const { return m_ended; }

    // Opens the dialog's help topic (0x20000 + template id).
    void OnCommandHelp();

    bool OnInitDialog() override;

    void accept() override;
    void reject() override;

protected:
    bool event(QEvent* event) override;

private:
    bool m_ended = false;
    int m_result = IDCANCEL;
};

// The direction of an exchange, whether it failed, and the control to focus.
class DataExchange {
public:
    DataExchange(DialogCore* dialog, bool saveAndValidate);

    bool m_bSaveAndValidate;
    bool SaveAndValidate() const { return m_bSaveAndValidate; }
    bool Failed() const { return m_failed; }
    DialogCore* Dialog() const { return m_dialog; }

    // The control of id (null when none), remembered for the checks that follow.
    QWidget* PrepareCtrl(int id);
    QWidget* PrepareCtrl(QWidget* control);
    QWidget* LastControl() const { return m_lastControl; }

    // Marks the exchange failed and focuses control (default: the last one prepared); an edit
    // gets its text selected. Without a message nothing is shown: the caller has reported.
    void Fail(QWidget* control = nullptr);
    void Fail(const QString& message, QWidget* control = nullptr);

private:
    DialogCore* m_dialog;
    bool m_failed = false;
    QWidget* m_lastControl = nullptr;
};

// The framework's data-exchange texts.
namespace DDXText {
QString ParseInt();          // "Please enter an integer."
QString ParseUInt();         // "Please enter a positive integer."
QString ParseByte();         // "Please enter an integer between 0 and 255."
QString ParseReal();         // "Please enter a number."
QString IntRange();          // "Please enter an integer between %1 and %2."
QString RealRange();         // "Please enter a number between %1 and %2."
QString StringSize();        // "Please enter no more than %1 characters."
} // namespace DDXText

// Each takes a control id or a control. Once the exchange has failed they do nothing and
// answer false. Numbers are C-locale.
bool DDX_Text(DataExchange& dx, int id, int& value);
bool DDX_Text(DataExchange& dx, int id, unsigned& value);
bool DDX_Text(DataExchange& dx, int id, uint8_t& value);
bool DDX_Text(DataExchange& dx, int id, double& value);
bool DDX_Text(DataExchange& dx, int id, float& value);
bool DDX_Text(DataExchange& dx, int id, QString& value);
bool DDX_Text(DataExchange& dx, QWidget* control, int& value);
bool DDX_Text(DataExchange& dx, QWidget* control, unsigned& value);
bool DDX_Text(DataExchange& dx, QWidget* control, uint8_t& value);
bool DDX_Text(DataExchange& dx, QWidget* control, double& value);
bool DDX_Text(DataExchange& dx, QWidget* control, float& value);
bool DDX_Text(DataExchange& dx, QWidget* control, QString& value);
bool DDX_Check(DataExchange& dx, int id, int& state);
bool DDX_Check(DataExchange& dx, QWidget* control, int& state);
// The index of the checked button of the group that starts at the control (-1: none).
bool DDX_Radio(DataExchange& dx, int id, int& index);
bool DDX_Radio(DataExchange& dx, QWidget* control, int& index);
bool DDX_CBIndex(DataExchange& dx, int id, int& index);
bool DDX_CBIndex(DataExchange& dx, QWidget* control, int& index);
bool DDX_CBString(DataExchange& dx, int id, QString& text);
bool DDX_CBString(DataExchange& dx, QWidget* control, QString& text);
bool DDX_LBIndex(DataExchange& dx, int id, int& index);
bool DDX_LBIndex(DataExchange& dx, QWidget* control, int& index);

// Checks of the value just exchanged; on failure the last prepared control gets the focus.
bool DDV_MinMaxInt(DataExchange& dx, int value, int minVal, int maxVal);
bool DDV_MinMaxUInt(DataExchange& dx, unsigned value, unsigned minVal, unsigned maxVal);
bool DDV_MinMaxDouble(DataExchange& dx, double value, double minVal, double maxVal);
bool DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars);

// Text of numbers as the exchange writes them: "%d", "%u", "%.15g", "%.6g".
QString FormatDouble(double value, int precision = 15);

} // namespace vx
