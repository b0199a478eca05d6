/*
 * Shows a set of pages in one dialog, either as tabs with OK, Cancel and Apply or as a wizard with
 * Back, Next and Finish. Buttons send their command id through the command map to the sheet's
 * handlers, which ask the pages for consent before switching, applying or closing. A page gets its
 * controls when it is first activated, so pages that were never visited are left out of apply and
 * reset. BuildWindow reads the mode flags once, so they must be set before the first call that
 * builds the sheet. The sheet refers to its pages but does not own them.
 */
#include "vx/propertysheet.h"

#include "vx/help.h"
#include "vx/message.h"
#include "vx/resources.h"
#include "vx/ui.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vx {

// ---- PropertyPage ------------------------------------------------------------------------

PropertyPage::PropertyPage(int templateId, int captionId) : QWidget(nullptr), DialogCore(this, templateId)
{
    // A caption id of 0 means no caption from the string table; an id without a string gives an
    // empty one.
    if (captionId != 0)
        m_caption = Resources().String(uint32_t(captionId)).value_or(QString());
}

PropertyPage::~PropertyPage()
{
    // Taking itself out keeps the sheet's page list and current index in step with its tabs.
    if (m_sheet)
        m_sheet->RemovePage(this);
}

void PropertyPage::SetCaption(const QString& caption)
{
    // A tab takes its text when the page is added to the tab widget, so set the caption before
    // that. A wizard reads it each time the page is activated.
    m_caption = caption;
}

bool PropertyPage::OnSetActive()
{
    // The sheet raises m_activations before this call. At 1 the page has just come from
    // OnInitDialog; from 2 on, the controls are loaded from the data again.
    if (m_activations > 1)
        UpdateData(false);
    return true;
}

bool PropertyPage::OnKillActive()
{
    // A false result from UpdateData keeps the sheet on this page and also stops OK and Apply.
    return UpdateData(true);
}

bool PropertyPage::OnApply()
{
    // OK and Apply both arrive here, so a page that overrides just OnOK is served by either
    // button.
    OnOK();
    return true;
}

void PropertyPage::OnOK() {}

void PropertyPage::OnCancel() {}

void PropertyPage::OnReset()
{
    OnCancel();
}

bool PropertyPage::OnQueryCancel()
{
    return true;
}

int PropertyPage::OnWizardNext()
{
    // WizardStep reads the answer: 0 goes to the neighbouring page, -1 stays, and another value is
    // the template id of the page to go to.
    return 0;
}

int PropertyPage::OnWizardBack()
{
    return 0;
}

bool PropertyPage::OnWizardFinish()
{
    return true;
}

void PropertyPage::SetModified(bool modified)
{
    // The flag may be set before the page has a sheet; BuildWindow brings the Apply button up to
    // date later.
    m_modified = modified;
    if (m_sheet)
        m_sheet->UpdateApplyButton();
}

void PropertyPage::OnHelp()
{
    WinHelp(HID_BASE_RESOURCE + uint32_t(GetTemplateId()));
}

bool PropertyPage::event(QEvent* event)
{
    if (HandleHelpEvent(event))
        return true;
    return QWidget::event(event);
}

void PropertyPage::CreatePage()
{
    if (m_hasWindow)
        return;
    // Set before OnInitDialog runs, so a nested call returns at once instead of creating the page
    // twice.
    m_hasWindow = true;
    m_activations = 0;
    // The controls have to exist before OnInitDialog can fill them.
    EnsureControls();
    GuardedDispatch(false, [&] { OnInitDialog(); });
}

void PropertyPage::DestroyPage()
{
    // Takes the page back to its state before CreatePage, so it can be created again, for instance
    // in another sheet.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    // QWidget refuses a new layout while it still has one, so the old layout must go before the
    // page is built again.
    delete layout();
    ResetControls();
    m_hasWindow = false;
    m_modified = false;
    m_activations = 0;
}

// ---- PropertySheet -----------------------------------------------------------------------

PropertySheet::PropertySheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), m_firstPage(firstPage)
{
    setWindowTitle(caption);
}

PropertySheet::~PropertySheet()
{
    // The pages belong to the sheet's owner: give them back before the widgets go.
    for (const QPointer<PropertyPage>& page : std::as_const(m_pages)) {
        if (page) {
            // With this cleared, a page destroyed later does not call RemovePage on a sheet that
            // no longer exists.
            page->m_sheet = nullptr;
            page->setParent(nullptr);
        }
    }
}

const CommandMap* PropertySheet::ThisCommandMap()
{
    // Built once, on the first call. Clicks, PressButton, accept and reject all work with these
    // ids, so one handler serves every way of giving a command.
    static const CommandMap map = CommandMapOf<PropertySheet>(CommandTarget::ThisCommandMap())
                                      .OnCommand(IDOK, &PropertySheet::OnOK)
                                      .OnCommand(IDCANCEL, &PropertySheet::OnCancel)
                                      .OnCommand(ID_APPLY_NOW, &PropertySheet::OnApplyNow)
                                      .OnCommand(IDHELP, &PropertySheet::OnHelp)
                                      .OnCommand(ID_WIZBACK, &PropertySheet::OnWizardBackButton)
                                      .OnCommand(ID_WIZNEXT, &PropertySheet::OnWizardNextButton)
                                      .OnCommand(ID_WIZFINISH, &PropertySheet::OnWizardFinishButton)
                                      .Done();
    return &map;
}

void PropertySheet::BuildWindow()
{
    if (m_built)
        return;
    m_built = true;
    auto* layout = new QVBoxLayout(this);
    if (m_wizard) {
        // A wizard has no tabs: the pages are shown one at a time and only the buttons move on.
        m_stack = new QStackedWidget(this);
        layout->addWidget(m_stack);
        for (const QPointer<PropertyPage>& page : std::as_const(m_pages))
            m_stack->addWidget(page);
    } else {
        m_tabs = new QTabWidget(this);
        layout->addWidget(m_tabs);
        for (const QPointer<PropertyPage>& page : std::as_const(m_pages))
            m_tabs->addTab(page, page->Caption());
        // Connected after the tabs are added, because adding the first tab already emits
        // currentChanged. DoModal and Create choose the first page themselves.
        QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    }
    // An embedded sheet gets no button row, so m_buttonRow stays null and Button finds nothing.
    if (m_child)
        return;
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
    if (m_wizard) {
        AddStandardButton(ID_WIZBACK, QStringLiteral("< &Back"));
        AddStandardButton(ID_WIZNEXT, QStringLiteral("&Next >"));
        AddStandardButton(ID_WIZFINISH, QStringLiteral("&Finish"));
        AddStandardButton(IDCANCEL, QStringLiteral("Cancel"));
        if (m_hasHelp)
            AddStandardButton(IDHELP, QStringLiteral("Help"));
        // Until a page asks otherwise: Back and Next.
        ApplyWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return;
    }
    AddStandardButton(IDOK, QStringLiteral("OK"));
    AddStandardButton(IDCANCEL, QStringLiteral("Cancel"));
    if (!m_noApply)
        AddStandardButton(ID_APPLY_NOW, QStringLiteral("&Apply"));
    if (m_hasHelp)
        AddStandardButton(IDHELP, QStringLiteral("Help"));
    if (QPushButton* ok = Button(IDOK))
        ok->setDefault(true);
    // Pages may have been marked modified before the sheet was shown.
    UpdateApplyButton();
}

void PropertySheet::AddStandardButton(int id, const QString& text)
{
    m_buttonRow->addWidget(MakeButton(id, text));
}

QPushButton* PropertySheet::MakeButton(int id, const QString& text)
{
    auto* b = new QPushButton(text, this);
    SetControlId(b, id);
    // In a QDialog an auto-default button takes over Enter when it gets the focus. Switching that
    // off leaves Enter with the button chosen by setDefault.
    b->setAutoDefault(false);
    m_buttons << b;
    QObject::connect(b, &QPushButton::clicked, this, [this, b, id] {
        GuardedDispatch(true, [&] { OnCommand(uintptr_t(id), reinterpret_cast<intptr_t>(b)); });
    });
    return b;
}

QPushButton* PropertySheet::Button(int id) const
{
    for (QPushButton* b : m_buttons) {
        if (ControlId(b) == id)
            return b;
    }
    // Null is a normal answer, since the set of buttons depends on the mode; callers test for it.
    return nullptr;
}

QPushButton* PropertySheet::AddButton(int id, const QString& text, int position)
{
    // Builds the sheet if needed, so that the standard buttons are in the row before the position
    // is worked out.
    BuildWindow();
    if (!m_buttonRow)
        return nullptr;
    QPushButton* b = MakeButton(id, text);
    // The row holds the stretch first, then the buttons.
    const int count = m_buttonRow->count() - 1;
    // In a wizard row of stretch, Back, Next, Finish and Cancel the count is 4. Position 1 inserts
    // at 2, between Back and Next; position 9 is cut to 4 and lands at the end; a negative
    // position lands in front of Back.
    const int at = position < 0 ? 0 : qMin(position, count);
    m_buttonRow->insertWidget(1 + at, b);
    return b;
}

void PropertySheet::AddPage(PropertyPage* page)
{
    // Null pages and pages already in the sheet are ignored.
    if (!page || m_pages.contains(page))
        return;
    page->m_sheet = this;
    m_pages << page;
    if (m_built) {
        // The first tab added to an empty tab widget becomes current and signals it; the flag
        // keeps OnTabChanged from activating the page.
        m_switching = true;
        if (m_stack)
            m_stack->addWidget(page);
        else
            m_tabs->addTab(page, page->Caption());
        m_switching = false;
    }
}

void PropertySheet::RemovePage(PropertyPage* page)
{
    RemovePage(GetPageIndex(page));
}

void PropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    // A copy, because the list entry it comes from is removed just below.
    QPointer<PropertyPage> page = m_pages[index];
    const bool wasCurrent = index == m_current;
    m_pages.removeAt(index);
    // Keeps m_current on the same page: with page 2 current, removing page 0 makes it 1. If the
    // current page itself goes, -1 means that no page is asked to leave.
    if (m_current > index)
        --m_current;
    else if (wasCurrent)
        m_current = -1;
    if (m_built) {
        m_switching = true;
        if (m_stack)
            m_stack->removeWidget(page);
        else
            m_tabs->removeTab(index);
        m_switching = false;
    }
    if (page) {
        // Cleared before the page is taken apart, so nothing it does from here on comes back to
        // this sheet.
        page->m_sheet = nullptr;
        if (page->HasWindow())
            page->DestroyPage();
        page->hide();
        page->setParent(nullptr);
    }
    // The page that moved into the gap becomes active, or the new last one: removing index 2 of
    // three pages activates index 1.
    if (wasCurrent && !m_pages.isEmpty() && m_built)
        Activate(qMin(index, int(m_pages.size()) - 1));
    UpdateApplyButton();
}

PropertyPage* PropertySheet::GetPage(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages[index].data() : nullptr;
}

int PropertySheet::GetPageIndex(PropertyPage* page) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i] == page)
            return i;
    }
    return -1;
}

PropertyPage* PropertySheet::GetActivePage() const
{
    return GetPage(m_current);
}

int PropertySheet::GetActiveIndex() const
{
    return m_current;
}

bool PropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return false;
    // Before the window exists the index is just remembered; DoModal or Create activates that page
    // later.
    if (!m_built) {
        m_firstPage = index;
        return true;
    }
    if (index == m_current)
        return true;
    if (m_wizard) {
        // As a wizard's buttons do: the current page agrees to leave, a refusing page is passed
        // over in the direction of travel.
        if (PropertyPage* current = GetActivePage()) {
            bool leave = true;
            GuardedDispatch(false, [&] { leave = current->OnKillActive(); });
            if (!leave)
                return false;
        }
        return ActivateWizardPage(index, index > m_current ? 1 : -1);
    }
    Activate(index);
    // Activate returns nothing, so success is read from m_current, which is unchanged when the old
    // page refused to leave.
    return m_current == index;
}

bool PropertySheet::SetActivePage(PropertyPage* page)
{
    return SetActivePage(GetPageIndex(page));
}

// Moves a tabbed sheet to another page: the old page agrees, the new one is shown, created on its
// first visit and then told that it is active. Its OnSetActive answer is not used here; wizards go
// through ActivateWizardPage, which does use it.
void PropertySheet::Activate(int index)
{
    if (index < 0 || index >= m_pages.size() || index == m_current)
        return;
    if (PropertyPage* current = GetActivePage()) {
        bool leave = true;
        GuardedDispatch(false, [&] { leave = current->OnKillActive(); });
        if (!leave) {
            // After a click the tab widget has already moved to the new tab, so a refusal has to
            // move it back.
            ShowPageWidget(m_current);
            return;
        }
    }
    PropertyPage* page = m_pages[index];
    m_current = index;
    ShowPageWidget(index);
    page->CreatePage();
    // Counted after CreatePage, which starts a new page at 0, and before OnSetActive, which reads
    // the count.
    ++page->m_activations;
    GuardedDispatch(false, [&] { page->OnSetActive(); });
}

void PropertySheet::ShowPageWidget(int index)
{
    // Changing the tab from code emits currentChanged too. The flag makes OnTabChanged ignore it,
    // or Activate would be entered a second time.
    m_switching = true;
    if (m_stack)
        m_stack->setCurrentIndex(index);
    else if (m_tabs)
        m_tabs->setCurrentIndex(index);
    m_switching = false;
}

// Walks from index in steps of direction until a page accepts. Going forward from page 1 when page
// 2 refuses, page 3 is asked next. m_current changes on acceptance alone, so false leaves it as it
// was. The direction must be 1 or -1, since 0 would ask a refusing page forever.
bool PropertySheet::ActivateWizardPage(int index, int direction)
{
    for (int i = index; i >= 0 && i < m_pages.size(); i += direction) {
        PropertyPage* page = m_pages[i];
        if (!page)
            continue;
        // A page is created before it is asked, as the platform's wizard created it.
        page->CreatePage();
        // A page that refuses is counted as well, so on its next activation it loads its controls
        // from the data again.
        ++page->m_activations;
        bool accepted = true;
        GuardedDispatch(false, [&] { accepted = page->OnSetActive(); });
        if (!accepted)
            continue;
        m_current = i;
        ShowPageWidget(i);
        // A page without a caption leaves the title of the page before it.
        if (!page->Caption().isEmpty())
            setWindowTitle(page->Caption());
        return true;
    }
    return false;
}

void PropertySheet::WizardStep(int direction)
{
    PropertyPage* current = GetActivePage();
    if (!m_wizard || !current)
        return;
    int answer = 0;
    // The page's own hook comes first, because its answer decides where to go; OnKillActive
    // follows once a valid target is known.
    GuardedDispatch(false, [&] { answer = direction > 0 ? current->OnWizardNext() : current->OnWizardBack(); });
    int target = -1;
    if (answer == 0) {
        // From page 2, Back gives target 1. On the last page Next gives an index past the end, and
        // the test below drops the step.
        target = m_current + direction;
    } else if (answer != -1) {
        for (int i = 0; i < m_pages.size() && target < 0; ++i)
            if (m_pages[i] && m_pages[i]->GetTemplateId() == answer)
                target = i;
    }
    if (target < 0 || target >= m_pages.size() || target == m_current)
        return;
    bool leave = true;
    GuardedDispatch(false, [&] { leave = current->OnKillActive(); });
    if (!leave)
        return;
    if (ActivateWizardPage(target, direction))
        return;
    // No page in that direction would be shown: the current page stays and is shown again.
    ++current->m_activations;
    GuardedDispatch(false, [&] { current->OnSetActive(); });
}

void PropertySheet::OnWizardBackButton()
{
    WizardStep(-1);
}

void PropertySheet::OnWizardNextButton()
{
    WizardStep(1);
}

void PropertySheet::OnWizardFinishButton()
{
    PropertyPage* current = GetActivePage();
    if (!m_wizard || !current)
        return;
    bool finish = true;
    GuardedDispatch(false, [&] { finish = current->OnWizardFinish(); });
    // OnKillActive is not called on this path; a page that needs its controls read does so in
    // OnWizardFinish.
    if (finish)
        EndDialog(ID_WIZFINISH);
}

void PropertySheet::SetWizardButtons(int flags)
{
    // Posted rather than applied at once, so flags set from OnSetActive take effect after the page
    // switch has finished and after the defaults from BuildWindow.
    PostMessage(this, PSM_SETWIZBUTTONS, 0, flags);
}

void PropertySheet::ApplyWizardButtons(int flags)
{
    QPushButton* back = Button(ID_WIZBACK);
    QPushButton* next = Button(ID_WIZNEXT);
    QPushButton* finish = Button(ID_WIZFINISH);
    // Sheets that are not wizards lack these buttons, so the flags have no effect there.
    if (!back || !next || !finish)
        return;
    back->setEnabled(flags & PSWIZB_BACK);
    // Finish takes the place of Next as soon as either finish flag is set. Back with PSWIZB_FINISH
    // shows an enabled Finish; PSWIZB_DISABLEDFINISH by itself shows a greyed one.
    const bool finishShown = flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH);
    next->setVisible(!finishShown);
    next->setEnabled(flags & PSWIZB_NEXT);
    finish->setVisible(finishShown);
    finish->setEnabled(flags & PSWIZB_FINISH);
    // Enter presses whichever of the two stands in the row.
    next->setDefault(!finishShown);
    finish->setDefault(finishShown);
}

bool PropertySheet::OnMessage(const Message& message, intptr_t& result)
{
    if (message.msg == PSM_SETWIZBUTTONS) {
        // The flags travel in lParam, as SetWizardButtons packed them.
        ApplyWizardButtons(int(message.lParam));
        result = 1;
        return true;
    }
    return CommandTarget::OnMessage(message, result);
}

void PropertySheet::OnTabChanged(int index)
{
    if (m_switching)
        return;
    Activate(index);
}

void PropertySheet::UpdateApplyButton()
{
    QPushButton* apply = Button(ID_APPLY_NOW);
    // Wizards, embedded sheets and sheets without Apply have no such button.
    if (!apply)
        return;
    bool any = false;
    for (const QPointer<PropertyPage>& page : std::as_const(m_pages))
        any = any || (page && page->IsModified());
    apply->setEnabled(any);
}

// Shared by OK and Apply. Just the active page needs OnKillActive here, since a page left through
// a normal switch gave its consent then. Pages are applied in order up to the first refusal, and
// those before it stay applied.
bool PropertySheet::ApplyPages()
{
    if (PropertyPage* current = GetActivePage()) {
        bool leave = true;
        GuardedDispatch(false, [&] { leave = current->OnKillActive(); });
        if (!leave)
            return false;
    }
    // Walks a copy, so a page may add or remove pages from OnApply without disturbing the loop.
    for (const QPointer<PropertyPage>& page : QList<QPointer<PropertyPage>>(m_pages)) {
        if (!page || !page->HasWindow())
            continue;
        bool ok = true;
        GuardedDispatch(false, [&] { ok = page->OnApply(); });
        if (!ok)
            return false;
    }
    return true;
}

void PropertySheet::OnOK()
{
    if (ApplyPages())
        EndDialog(IDOK);
}

void PropertySheet::OnApplyNow()
{
    if (!ApplyPages())
        return;
    for (const QPointer<PropertyPage>& page : std::as_const(m_pages)) {
        // Set directly instead of through SetModified, so the button is updated once after the
        // loop rather than for each page.
        if (page)
            page->m_modified = false;
    }
    UpdateApplyButton();
}

void PropertySheet::OnCancel()
{
    if (PropertyPage* current = GetActivePage()) {
        bool cancel = true;
        // The active page alone can stop the cancel; after that each created page is told to
        // reset.
        GuardedDispatch(false, [&] { cancel = current->OnQueryCancel(); });
        if (!cancel)
            return;
    }
    for (const QPointer<PropertyPage>& page : QList<QPointer<PropertyPage>>(m_pages)) {
        if (page && page->HasWindow())
            GuardedDispatch(false, [&] { page->OnReset(); });
    }
    EndDialog(IDCANCEL);
}

void PropertySheet::OnHelp()
{
    if (PropertyPage* page = GetActivePage())
        page->OnHelp();
}

void PropertySheet::PressButton(int which)
{
    // The index is the caller's button number: 0 is Back, 3 is OK and 6 is Help. Numbers outside 0
    // to 6 are ignored.
    static const int ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
    if (which < 0 || which >= int(std::size(ids)))
        return;
    const int id = ids[which];
    if (QPushButton* b = Button(id)) {
        // A wizard's Next and Finish share one place: only the one standing there is pressed.
        if (b->isEnabled() && !(m_wizard && b->isHidden()))
            b->click();
        return;
    }
    // Without a button of that id, as in an embedded sheet, the command is sent straight to its
    // handler.
    GuardedDispatch(true, [&] { OnCommand(uintptr_t(id), 0); });
}

// Runs the sheet and returns the id given to EndDialog. Three ways lead there: a modal driver when
// one is installed, a local event loop that leaves other windows usable, or the modal loop of
// QDialog.
int PropertySheet::DoModal()
{
    if (!parentWidget()) {
        if (QWidget* active = QApplication::activeWindow(); active && active != this)
            setParent(active, windowFlags() | Qt::Dialog);
    }
    // Reset before any page is activated, because a page may end the sheet from OnInitDialog or
    // OnSetActive. The m_ended tests further down then skip the loop.
    m_ended = false;
    m_result = IDCANCEL;
    BuildWindow();
    // A sheet that is run again keeps its current page. Otherwise the first page is forced into
    // range: a request for 7 with three pages opens page 2.
    if (m_current < 0 && !m_pages.isEmpty()) {
        if (m_wizard)
            ActivateWizardPage(qBound(0, m_firstPage, int(m_pages.size()) - 1), 1);
        else
            Activate(qBound(0, m_firstPage, int(m_pages.size()) - 1));
    }
    if (ModalDriver* driver = GetModalDriver()) {
        show();
        // The driver may destroy the sheet; after that no member may be touched.
        QPointer<PropertySheet> guard(this);
        driver->Drive(*this, 0);
        if (!guard)
            return IDCANCEL;
        // A driver that returns without ending the sheet counts as cancel, and is told so.
        if (!m_ended) {
            EndDialog(IDCANCEL);
            driver->NotEnded(*this, 0);
        }
        hide();
        driver->Finished(*this, 0, m_result);
        return m_result;
    }
    if (m_noBlocking) {
        setWindowModality(Qt::NonModal);
        show();
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        // If the sheet has already ended, finished was emitted before the connection, and the loop
        // would wait for it without end.
        if (!m_ended)
            loop.exec(QEventLoop::DialogExec);
        return m_result;
    }
    setWindowModality(Qt::ApplicationModal);
    if (!m_ended)
        exec();
    return m_result;
}

bool PropertySheet::Create(QWidget* parent)
{
    // Has to be set before BuildWindow, which leaves out the button row for an embedded sheet.
    m_child = true;
    setParent(parent, Qt::Widget);
    BuildWindow();
    if (m_current < 0 && !m_pages.isEmpty())
        Activate(qBound(0, m_firstPage, int(m_pages.size()) - 1));
    show();
    return true;
}

void PropertySheet::EndDialog(int result)
{
    // Stored before done, which emits finished and lets the waiting loop return m_result.
    m_ended = true;
    m_result = result;
    QDialog::done(result);
}

void PropertySheet::accept()
{
    // QDialog's own ways of closing are turned into commands, so the pages are still asked and the
    // result comes from EndDialog.
    SendCommand(this, IDOK);
}

void PropertySheet::reject()
{
    SendCommand(this, IDCANCEL);
}

bool PropertySheet::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // F1 counts with no modifier other than the keypad flag; Shift+F1 goes on to QDialog.
        if (ke->key() == Qt::Key_F1 && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The help item is the focused widget if it lies in this sheet, else the sheet's own
            // last focus widget, else the sheet itself.
            QWidget* item = QApplication::focusWidget();
            if (!item || !isAncestorOf(item))
                item = focusWidget();
            if (!item)
                item = this;
            HelpInfo info;
            info.item = item;
            info.ctrlId = ControlId(item);
            info.contextId = HelpIdOf(item);
            bool handled = false;
            GuardedDispatch(false, [&] { handled = OnHelpInfo(info); });
            if (handled) {
                ke->accept();
                return true;
            }
        }
    }
    return QDialog::event(event);
}

bool PropertySheet::OnHelpInfo(const HelpInfo&)
{
    return false;
}

} // namespace vx
