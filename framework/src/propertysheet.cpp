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
#include <QTabWidget>
#include <QVBoxLayout>

namespace vx {

// ---- PropertyPage ------------------------------------------------------------------------

PropertyPage::PropertyPage(int templateId, int captionId) : QWidget(nullptr), DialogCore(this, templateId)
{
    if (captionId != 0)
        m_caption = Resources().String(uint32_t(captionId)).value_or(QString());
}

PropertyPage::~PropertyPage()
{
    if (m_sheet)
        m_sheet->RemovePage(this);
}

void PropertyPage::SetCaption(const QString& caption)
{
    m_caption = caption;
}

bool PropertyPage::OnSetActive()
{
    if (m_activations > 1)
        UpdateData(false);
    return true;
}

bool PropertyPage::OnKillActive()
{
    return UpdateData(true);
}

bool PropertyPage::OnApply()
{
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

void PropertyPage::SetModified(bool modified)
{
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
    m_hasWindow = true;
    m_activations = 0;
    EnsureControls();
    GuardedDispatch(false, [&] { OnInitDialog(); });
}

void PropertyPage::DestroyPage()
{
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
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
            page->m_sheet = nullptr;
            page->setParent(nullptr);
        }
    }
}

const CommandMap* PropertySheet::ThisCommandMap()
{
    static const CommandMap map = CommandMapOf<PropertySheet>(CommandTarget::ThisCommandMap())
                                      .OnCommand(IDOK, &PropertySheet::OnOK)
                                      .OnCommand(IDCANCEL, &PropertySheet::OnCancel)
                                      .OnCommand(ID_APPLY_NOW, &PropertySheet::OnApplyNow)
                                      .OnCommand(IDHELP, &PropertySheet::OnHelp)
                                      .Done();
    return &map;
}

void PropertySheet::BuildWindow()
{
    if (m_built)
        return;
    m_built = true;
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    for (const QPointer<PropertyPage>& page : std::as_const(m_pages))
        m_tabs->addTab(page, page->Caption());
    QObject::connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    if (m_child)
        return;
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    layout->addLayout(m_buttonRow);
    struct Std {
        int id;
        const char* text;
        bool wanted;
    };
    const Std standard[] = {{IDOK, "OK", true},
                            {IDCANCEL, "Cancel", true},
                            {ID_APPLY_NOW, "&Apply", !m_noApply},
                            {IDHELP, "Help", m_hasHelp}};
    for (const Std& s : standard) {
        if (!s.wanted)
            continue;
        auto* b = new QPushButton(QString::fromLatin1(s.text), this);
        SetControlId(b, s.id);
        b->setAutoDefault(false);
        m_buttonRow->addWidget(b);
        m_buttons << b;
        const int id = s.id;
        QObject::connect(b, &QPushButton::clicked, this, [this, b, id] {
            GuardedDispatch(true, [&] { OnCommand(uintptr_t(id), reinterpret_cast<intptr_t>(b)); });
        });
    }
    if (QPushButton* ok = Button(IDOK))
        ok->setDefault(true);
    // Pages may have been marked modified before the sheet was shown.
    UpdateApplyButton();
}

QPushButton* PropertySheet::Button(int id) const
{
    for (QPushButton* b : m_buttons) {
        if (ControlId(b) == id)
            return b;
    }
    return nullptr;
}

QPushButton* PropertySheet::AddButton(int id, const QString& text, int position)
{
    BuildWindow();
    if (!m_buttonRow)
        return nullptr;
    auto* b = new QPushButton(text, this);
    SetControlId(b, id);
    b->setAutoDefault(false);
    // The row holds the stretch first, then the buttons.
    const int count = m_buttonRow->count() - 1;
    const int at = position < 0 ? 0 : qMin(position, count);
    m_buttonRow->insertWidget(1 + at, b);
    m_buttons << b;
    QObject::connect(b, &QPushButton::clicked, this, [this, b, id] {
        GuardedDispatch(true, [&] { OnCommand(uintptr_t(id), reinterpret_cast<intptr_t>(b)); });
    });
    return b;
}

void PropertySheet::AddPage(PropertyPage* page)
{
    if (!page || m_pages.contains(page))
        return;
    page->m_sheet = this;
    m_pages << page;
    if (m_built) {
        m_switching = true;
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
    QPointer<PropertyPage> page = m_pages[index];
    const bool wasCurrent = index == m_current;
    m_pages.removeAt(index);
    if (m_current > index)
        --m_current;
    else if (wasCurrent)
        m_current = -1;
    if (m_built) {
        m_switching = true;
        m_tabs->removeTab(index);
        m_switching = false;
    }
    if (page) {
        page->m_sheet = nullptr;
        if (page->HasWindow())
            page->DestroyPage();
        page->hide();
        page->setParent(nullptr);
    }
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
    if (!m_built) {
        m_firstPage = index;
        return true;
    }
    return index == m_current || (Activate(index), m_current == index);
}

bool PropertySheet::SetActivePage(PropertyPage* page)
{
    return SetActivePage(GetPageIndex(page));
}

void PropertySheet::Activate(int index)
{
    if (index < 0 || index >= m_pages.size() || index == m_current)
        return;
    if (PropertyPage* current = GetActivePage()) {
        bool leave = true;
        GuardedDispatch(false, [&] { leave = current->OnKillActive(); });
        if (!leave) {
            m_switching = true;
            m_tabs->setCurrentIndex(m_current);
            m_switching = false;
            return;
        }
    }
    PropertyPage* page = m_pages[index];
    m_current = index;
    m_switching = true;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
    page->CreatePage();
    ++page->m_activations;
    GuardedDispatch(false, [&] { page->OnSetActive(); });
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
    if (!apply)
        return;
    bool any = false;
    for (const QPointer<PropertyPage>& page : std::as_const(m_pages))
        any = any || (page && page->IsModified());
    apply->setEnabled(any);
}

bool PropertySheet::ApplyPages()
{
    if (PropertyPage* current = GetActivePage()) {
        bool leave = true;
        GuardedDispatch(false, [&] { leave = current->OnKillActive(); });
        if (!leave)
            return false;
    }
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
        if (page)
            page->m_modified = false;
    }
    UpdateApplyButton();
}

void PropertySheet::OnCancel()
{
    if (PropertyPage* current = GetActivePage()) {
        bool cancel = true;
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
    static const int ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
    if (which < 0 || which >= int(std::size(ids)))
        return;
    const int id = ids[which];
    if (QPushButton* b = Button(id)) {
        if (b->isEnabled())
            b->click();
        return;
    }
    GuardedDispatch(true, [&] { OnCommand(uintptr_t(id), 0); });
}

int PropertySheet::DoModal()
{
    if (!parentWidget()) {
        if (QWidget* active = QApplication::activeWindow(); active && active != this)
            setParent(active, windowFlags() | Qt::Dialog);
    }
    m_ended = false;
    m_result = IDCANCEL;
    BuildWindow();
    if (m_current < 0 && !m_pages.isEmpty())
        Activate(qBound(0, m_firstPage, int(m_pages.size()) - 1));
    if (ModalDriver* driver = GetModalDriver()) {
        show();
        QPointer<PropertySheet> guard(this);
        driver->Drive(*this, 0);
        if (!guard)
            return IDCANCEL;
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
        if (!m_ended)
            loop.exec(QEventLoop::DialogExec);
        return m_result;
    }
    setWindowModality(Qt::ApplicationModal);
    if (!m_ended)
        exec();
    return m_result;
}

void PropertySheet::SetPageTitle(int index, const QString& title)
{
    if (m_tabs && index >= 0 && index < m_tabs->count())
        m_tabs->setTabText(index, title);
}

bool PropertySheet::Create(QWidget* parent)
{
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
    m_ended = true;
    m_result = result;
    QDialog::done(result);
}

void PropertySheet::accept()
{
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
        if (ke->key() == Qt::Key_F1 && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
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
