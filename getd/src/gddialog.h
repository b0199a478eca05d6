#pragma once
// The windows of a run: CVXDialog, the page that shows the fields of one template (alone in a
// dialog of its own with the button row, or as a page of a sheet), and CVXPropertySheet.

#include "gdfield.h"
#include "gdtemplate.h"

#include "vx/dialog.h"
#include "vx/propertysheet.h"

#include <QMap>
#include <QPointer>
#include <QRect>

#include <memory>

class QFile;
class QPainter;
class QPrinter;

namespace vxgd {

class CVXDialogHost;

// Where a printout's blocks go: a printer page after page, or lines of a text file.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    // False when the printout must stop.
    virtual bool Block(const QString& text) = 0;
};

class CVXDialog : public vx::PropertyPage {
public:
    CVXDialog();
    ~CVXDialog() override;

    // The run, the template (owned) and the id of the control that takes the focus first
    // (-1: none).
    void Initialise(CVXGetdata* run, std::unique_ptr<CVXDlgTemplate> templ, int focusId);
    // The lone dialog: this page in a dialog with the template's buttons. Answers its result.
    int DoModal();

    CVXGetdata* Run() const { return m_run; }
    const CVXDlgTemplate& Template() const { return *m_template; }
    CVXFieldCtrl* Field(int id) const { return m_controls.value(id); }
    QList<CVXFieldCtrl*> Fields() const { return m_controls.values(); }
    int HighestId() const { return m_highestId; }
    QWidget* FailedControl() const { return m_failed; }
    // The lone dialog's window while it runs (null for a page).
    CVXDialogHost* Host() const { return m_host; }
    bool IsCreated() const { return m_created; }
    // Creates the page's controls and initialises them, once (a sheet's OK and printout create
    // pages never shown).
    void EnsureWindow();
    bool InFocusUpdate() const { return m_inUpdate; }

    void BuildControls() override;
    bool OnInitDialog() override;
    void DoDataExchange(vx::DataExchange& dx) override;
    bool OnSetActive() override;
    bool OnKillActive() override;

    // Saves and validates every field; a refresh asked for meanwhile follows.
    bool SaveAndValidate();
    // Writes "  ", the header text and each field's line to file; false when it must stop.
    virtual bool WriteFields(PrintTarget& target, bool withHeaderGap = true);
    // The header text and each field's line as blocks; false when printing must stop.
    virtual bool PrintFields(PrintTarget& target);
    virtual void UpdateCtrl(int id);
    virtual void UpdateAllCtrls();
    // Sets the header text; with fit, the header grows to its lines (and the page with it).
    virtual void RebuildHeaderText(bool fit);
    virtual void OnUnits();
    virtual void OnInit();
    virtual void OnCallerButton();
    virtual void OnPrint();

    void OnOKButton();
    void OnCancelButton();
    void OnHelpButton();
    // Every field copies its value at attach back into its variable.
    void RestoreFields();
    void SendCommit();

    // The field protocol: focus loss, callback answers, the prompt.
    void FieldFocusLost(CVXFieldCtrl* field, QFocusEvent* event);
    void OnCallbackAnswer(CVXFieldCtrl* field, int answer);
    // F12: the focused field's auxiliary function.
    void OnAuxKey();
    // The field whose control is (or contains) w.
    CVXFieldCtrl* FieldOf(QWidget* w) const;

    // Dialog units to pixels in this page's font.
    int PixelsX(int du) const;
    int PixelsY(int du) const;

    VX_DECLARE_COMMAND_MAP()

protected:
    bool OnContextMenu(QWidget* clicked, QPoint globalPos) override;
    bool OnHelpInfo(const vx::HelpInfo& info) override;

private:
    void CreateCtrlObjects(int focusId);
    void FocusAfterAnswer(CVXFieldCtrl* field);
    QWidget* CancelButton() const;

    CVXGetdata* m_run = nullptr;
    std::unique_ptr<CVXDlgTemplate> m_template;
    int m_focusId = -1;
    QMap<int, CVXFieldCtrl*> m_controls;
    int m_highestId = 0;
    bool m_inUpdate = false;
    bool m_created = false;
    bool m_initialising = false;
    QPointer<QWidget> m_failed;
    CVXDialogHost* m_host = nullptr;
    int m_baseX = 6, m_baseY = 13;
};

// The window of a lone dialog: the page and its buttons.
class CVXDialogHost : public vx::Dialog {
public:
    explicit CVXDialogHost(CVXDialog* page);
    ~CVXDialogHost() override;
    CVXDialog* Page() const { return m_page; }

    void BuildControls() override;
    bool OnInitDialog() override;

    VX_DECLARE_COMMAND_MAP()

private:
    void OnOK() override;
    void OnCancel() override;
    CVXDialog* m_page;
    std::unique_ptr<QObject> m_keys;
};

class CVXPropertySheet : public vx::PropertySheet {
public:
    CVXPropertySheet(CVXGetdata* run, const QString& caption, QWidget* parent, int firstPage);
    ~CVXPropertySheet() override;

    // Hides Apply, relabels OK, Cancel and Help and adds Print, Units, Init and the caller's
    // button as the run needs them.
    void Prepare();
    CVXDialog* ActiveDialog() const;
    CVXDialog* Page(int index) const;
    bool InOkSequence() const { return m_inOk; }

    virtual void RefreshAllPages();
    // Each page's caption and fields, every page created first; the active page is kept.
    virtual bool WriteAllPages(PrintTarget& target);
    virtual bool PrintAllPages(PrintTarget& target);

    void OnSheetOK();
    void OnSheetCancel();
    void OnSheetHelp();
    void OnSheetPrint();
    void OnSheetUnits();
    void OnSheetInit();
    void OnSheetCallerButton();

    VX_DECLARE_COMMAND_MAP()

protected:
    void showEvent(QShowEvent* event) override;

private:
    CVXGetdata* m_run;
    bool m_inOk = false;
    std::unique_ptr<QObject> m_keys;
};

// Takes F1, F11, Ctrl+U and F12 in window before the focused control sees them.
std::unique_ptr<QObject> InstallDialogKeys(QWidget* window, std::function<CVXDialog*()> target);

} // namespace vxgd
