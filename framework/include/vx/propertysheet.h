#pragma once
// Property sheets and their pages. Pages are created lazily on their first activation; the
// sheet does not own them (they are usually members of the sheet's owner).

#include "vx/dialog.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace vx {

class PropertySheet;

inline constexpr int ID_APPLY_NOW = 12321;
inline constexpr int ID_WIZBACK = 12323;
inline constexpr int ID_WIZNEXT = 12324;
inline constexpr int ID_WIZFINISH = 12325;

// Buttons for PressButton.
inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;
inline constexpr int PSBTN_HELP = 6;

// Wizard buttons for SetWizardButtons; FINISH puts Finish in Next's place.
inline constexpr int PSWIZB_BACK = 1;
inline constexpr int PSWIZB_NEXT = 2;
inline constexpr int PSWIZB_FINISH = 4;
inline constexpr int PSWIZB_DISABLEDFINISH = 8;

// The posted request of SetWizardButtons: wParam 0, lParam the PSWIZB_* flags.
VX_PRIVATE_MESSAGE(PSM_SETWIZBUTTONS, 0x0470);

class PropertyPage : public QWidget, public DialogCore {
public:
    // A caption id of 0 keeps the caption given by SetCaption (the template's caption).
    explicit PropertyPage(int templateId = 0, int captionId = 0);
    ~PropertyPage() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // Whether the page has been created (its controls built and initialised).
    bool HasWindow() const { return m_hasWindow; }

    virtual bool OnSetActive();
    virtual bool OnKillActive();
    virtual bool OnApply();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnReset();
    virtual bool OnQueryCancel();
    // Wizard mode: -1 stays, 0 goes to the next (previous) page, a template id to that page.
    virtual int OnWizardNext();
    virtual int OnWizardBack();
    // Wizard mode: true ends the sheet with ID_WIZFINISH.
    virtual bool OnWizardFinish();

    void SetModified(bool modified = true);
    bool IsModified() const { return m_modified; }
    PropertySheet* GetParentSheet() const { return m_sheet; }

    // Opens the page's help topic (0x20000 + template id).
    void OnHelp();

protected:
    bool event(QEvent* event) override;

private:
    friend class PropertySheet;
    // Creates the page (first activation): controls, then OnInitDialog.
    void CreatePage();
    // Destroys the page's controls; it is created again on its next activation.
    void DestroyPage();

    QString m_caption;
    PropertySheet* m_sheet = nullptr;
    bool m_hasWindow = false;
    bool m_modified = false;
    int m_activations = 0;
};

class PropertySheet : public QDialog, public CommandTarget {
public:
    explicit PropertySheet(const QString& caption = {}, QWidget* parent = nullptr, int firstPage = 0);
    ~PropertySheet() override;

    VX_DECLARE_COMMAND_MAP()

public:
    void AddPage(PropertyPage* page);
    void RemovePage(PropertyPage* page);
    void RemovePage(int index);
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage* page);
    PropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    int GetPageCount() const { return int(m_pages.size()); }
    PropertyPage* GetPage(int index) const;
    int GetPageIndex(PropertyPage* page) const;

    void SetNoApplyButton() { m_noApply = true; }
    void SetHasHelp() { m_hasHelp = true; }
    // Before the sheet shows: no tabs; Back, Next or Finish, Cancel (and Help) instead of OK.
    void SetWizardMode() { m_wizard = true; }
    bool IsWizard() const { return m_wizard; }
    // Posts the request (PSWIZB_* flags); it takes effect when it arrives.
    void SetWizardButtons(int flags);
    // DoModal waits for the sheet without blocking the other windows; the caller keeps them
    // from acting meanwhile (the toolbars take drags from the sheet while it is open).
    void SetNoBlocking() { m_noBlocking = true; }
    void SetTitle(const QString& caption) { setWindowTitle(caption); }

    // The button with the id (1, 2, 9, 12321 or one added), or null.
    QPushButton* Button(int id) const;
    // Adds a button to the row; position counts from the left among the visible buttons
    // (-1: before the standard ones).
    QPushButton* AddButton(int id, const QString& text, int position = -1);

    // PSBTN_* buttons, pressed as the user would (the step runs before the call returns).
    void PressButton(int which);
    int DoModal();
    // A child sheet: tabs, no buttons.
    bool Create(QWidget* parent);
    void EndDialog(int result);
    bool IsEnded() const { return m_ended; }

    // The standard steps of the buttons; a handler in a derived map replaces them.
    void OnOK();
    void OnCancel();
    void OnApplyNow();
    void OnHelp();
    void OnWizardBackButton();
    void OnWizardNextButton();
    void OnWizardFinishButton();

    bool OnMessage(const Message& message, intptr_t& result) override;

    // Updates the Apply button after a page changed its modified flag.
    void UpdateApplyButton();

    void accept() override;
    void reject() override;

    // F1 (a help request for a window); true when handled.
    virtual bool OnHelpInfo(const HelpInfo& info);

protected:
    bool event(QEvent* event) override;
    // The sequence of OK and Apply Now: the current page's OnKillActive, then OnApply of every
    // created page in order. True when all agreed.
    bool ApplyPages();

private:
    void BuildWindow();
    void AddStandardButton(int id, const QString& text);
    QPushButton* MakeButton(int id, const QString& text);
    void Activate(int index);
    void OnTabChanged(int index);
    void ShowPageWidget(int index);
    // Wizard mode: makes the page at index current when its OnSetActive agrees, else the next
    // one in the direction (+1 or -1) that agrees; false (nothing changed) when none does.
    bool ActivateWizardPage(int index, int direction);
    void WizardStep(int direction);
    void ApplyWizardButtons(int flags);

    QList<QPointer<PropertyPage>> m_pages;
    QTabWidget* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr; // wizard mode
    QHBoxLayout* m_buttonRow = nullptr;
    QList<QPushButton*> m_buttons;
    int m_firstPage;
    int m_current = -1;
    bool m_built = false;
    bool m_child = false;
    bool m_noApply = false;
    bool m_hasHelp = false;
    bool m_noBlocking = false;
    bool m_wizard = false;
    bool m_ended = false;
    bool m_switching = false;
    int m_result = IDCANCEL;
};

} // namespace vx
