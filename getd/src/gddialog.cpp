/*
 * Runs the item dialogs of a CVXGetdata run, either as one page in its own window or as several
 * pages in a property sheet. CVXDialog turns its template into widgets, attaches the field
 * controls to the caller's items, and moves values between the two through UpdateData and
 * DoDataExchange. CVXDialogHost wraps a lone page and forwards OK and Cancel to it, while
 * CVXPropertySheet repeats those steps over its pages. The run is shared: it holds the snapshots,
 * the display units and the pending refreshes, and it outlives the windows. A page needs
 * Initialise first, then EnsureWindow before its fields are used.
 */
#include "gddialog.h"

#include "gdfields.h"
#include "gdstrings.h"

#include "vx/controlid.h"
#include "vx/popupmenu.h"
#include "vx/ui.h"
#include "vxdb/vxjob.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <functional>

namespace vxgd {

namespace {

// Only compared with the answer of TrackPopup in OnContextMenu; no command map here handles it.
constexpr uint32_t ID_WHATS_THIS = 39427;

// F1 help, F11 Print, Ctrl+U Units (with distance or area fields), F12 the focused field's
// auxiliary function: taken in the window before the focused control sees them.
class DialogKeys : public QObject {
public:
    // The target is a function and not a page, because in a sheet the page in front changes; it is
    // asked again at each key.
    DialogKeys(QWidget* window, std::function<CVXDialog*()> target) : m_window(window), m_target(std::move(target))
    {
        // The filter sits on the application and so sees the events of every window, which is why
        // eventFilter compares windows first. The destructor takes it out again.
        qApp->installEventFilter(this);
    }
    ~DialogKeys() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends ShortcutOverride ahead of the key press itself. Both go through the same choice
        // of action below, so a key is claimed only when it would also be acted on.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // A message box or file dialog opened over this one is a window of its own, so its keys
        // pass through untouched.
        if (!w || w->window() != m_window)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys of the number pad carry an extra modifier, which would make the exact comparisons
        // below fail.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        CVXDialog* page = m_target();
        if (!page || !page->Run())
            return false;
        enum { None, Help, Print, Units, Aux } action = None;
        if (mods == Qt::NoModifier && key->key() == Qt::Key_F1)
            action = Help;
        else if (mods == Qt::NoModifier && key->key() == Qt::Key_F11)
            action = Print;
        else if (mods == Qt::ControlModifier && key->key() == Qt::Key_U && page->Run()->HasUnits())
            action = Units;
        else if (mods == Qt::NoModifier && key->key() == Qt::Key_F12)
            action = Aux;
        // Ctrl+U also ends here when no field has units, and the focused control then receives it
        // as usual.
        if (action == None)
            return false;
        // Accepting the override makes Qt deliver the key as an ordinary key press. That press
        // comes back through this filter, and only then does the action run, so it runs once.
        if (event->type() == QEvent::ShortcutOverride) {
            // Ours: no shortcut of the window may take it.
            event->accept();
            return true;
        }
        vx::GuardedDispatch(false, [&] {
            switch (action) {
            case Help: page->Run()->Help(); break;
            case Print: page->Run()->PrintDialog(); break;
            case Units: page->Run()->Units(); break;
            case Aux: page->OnAuxKey(); break;
            case None: break;
            }
        });
        return true;
    }

private:
    QWidget* m_window;
    std::function<CVXDialog*()> m_target;
};

// True for the buttons along the bottom, which are laid out apart from the fields. The range test
// depends on the numeric order of the ids from ID_CALLER_BUTTON to ID_PRINT; the header text is
// excepted by name.
bool IsButtonRow(int id)
{
    return id == vx::IDOK || id == vx::IDCANCEL || (id >= ID_CALLER_BUTTON && id <= ID_PRINT && id != ID_HEADER);
}

} // namespace

// The keys work for as long as the caller keeps the returned object; destroying it removes the
// filter.
std::unique_ptr<QObject> InstallDialogKeys(QWidget* window, std::function<CVXDialog*()> target)
{
    return std::make_unique<DialogKeys>(window, std::move(target));
}

// ---- CVXDialog ---------------------------------------------------------------------------

CVXDialog::CVXDialog() : vx::PropertyPage(0, 0) {}

CVXDialog::~CVXDialog() = default;

// Built once and shared by all pages. Commands not listed here go on to the map of PropertyPage.
const vx::CommandMap* CVXDialog::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXDialog>(vx::PropertyPage::ThisCommandMap())
                                          .OnCommand(vx::IDOK, &CVXDialog::OnOKButton)
                                          .OnCommand(vx::IDCANCEL, &CVXDialog::OnCancelButton)
                                          .OnCommand(vx::IDHELP, &CVXDialog::OnHelpButton)
                                          .OnCommand(ID_HELP_BUTTON, &CVXDialog::OnHelpButton)
                                          .OnCommand(ID_CALLER_BUTTON, &CVXDialog::OnCallerButton)
                                          .OnCommand(ID_INIT, &CVXDialog::OnInit)
                                          .OnCommand(ID_UNITS, &CVXDialog::OnUnits)
                                          .OnCommand(ID_PRINT, &CVXDialog::OnPrint)
                                          .Done();
    return &map;
}

// Takes over the template but only borrows the run. It has to come before EnsureWindow, since
// building the controls reads both. A negative focusId means that no field gets the focus.
void CVXDialog::Initialise(CVXGetdata* run, std::unique_ptr<CVXDlgTemplate> templ, int focusId)
{
    m_run = run;
    m_template = std::move(templ);
    m_focusId = focusId;
    SetCaption(m_template->Caption());
}

// Shows the page in a window that lives on the stack. m_host is set only for that time, and the
// other methods use it to tell a lone dialog from a page of a sheet. The page must be detached
// before host is destroyed, because a Qt parent deletes its children.
int CVXDialog::DoModal()
{
    CVXDialogHost host(this);
    m_host = &host;
    const int result = host.DoModal();
    // The page belongs to the run, not to the window that showed it.
    hide();
    setParent(nullptr);
    m_host = nullptr;
    return result;
}

// A horizontal dialog unit is a quarter of the average character width; adding 2 rounds to the
// nearest pixel. With m_baseX 7, 50 units give (350 + 2) / 4 = 88. The 64-bit product cannot
// overflow.
int CVXDialog::PixelsX(int du) const
{
    return int((int64_t(du) * m_baseX + 2) / 4);
}

// A vertical unit is an eighth of the font height, rounded in the same way: with m_baseY 15, 14
// units give (210 + 4) / 8 = 26.
int CVXDialog::PixelsY(int du) const
{
    return int((int64_t(du) * m_baseY + 4) / 8);
}

// Works in passes that build on each other: create every widget at its template position, widen
// labels and move the field column, spread the radio buttons, measure the right edge, and finally
// set the width and centre the button row. Changing the order would measure positions that are not
// yet final.
void CVXDialog::BuildControls()
{
    // Dialog units come from the font's average character width and its height.
    const QFontMetrics fm(font());
    const int width52 = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing the width of 52 letters by 26 gives twice the average, and the second step halves
    // it with rounding. A width of 350 gives 13, then (13 + 1) / 2 = 7. The lower limit of 1 keeps
    // sizes from collapsing to zero.
    m_baseX = std::max(1, (width52 / 26 + 1) / 2);
    m_baseY = std::max(1, fm.height());

    const CVXDlgTemplate& t = *m_template;
    QMap<int, QWidget*> widgets;
    QMap<int, QLabel*> labels;
    std::vector<QRadioButton*> radios;
    for (int i = 0; i < t.Count(); ++i) {
        const CDlgTempl::CDlgItemTempl& e = t.At(i);
        QWidget* w = nullptr;
        const uint32_t buttonType = e.style & kButtonTypeMask;
        if (e.classAtom == kAtomStatic) {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setText(e.title);
            if (e.id == ID_HEADER)
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            else
                labels.insert(e.id, label);
            w = label;
        } else if (e.setupItem && e.isAux) {
            w = new CVXAuxButtonCtrl(this);
        } else if (e.setupItem && e.classAtom == kAtomButton && buttonType == kButtonRadio
                   && !(e.style & kStyleGroup)) {
            // A further button of a radio group; the group's field is its first button.
            auto* radio = new QRadioButton(e.title, this);
            radios.push_back(radio);
            w = radio;
        } else if (e.setupItem) {
            // An unknown control class is reported and its item skipped; the rest of the dialog is
            // still built.
            CVXFieldCtrl* field = CreateFieldCtrl(e.setupItem->controlClass, this);
            if (!field) {
                InternalError(QStringLiteral("\nCreateCtrlObjects: Unknown control type encountered\n"));
                continue;
            }
            w = field->Widget();
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(e.title);
            // The first button of a group is a field, yet it joins the list too, so that the
            // spacing pass meets it before the further buttons of its group.
            if (auto* radio = qobject_cast<QRadioButton*>(w))
                radios.push_back(radio);
        } else if (e.classAtom == kAtomButton) {
            auto* b = new QPushButton(e.title, this);
            // In a dialog, Qt lets a focused push button take over as the default. Turning that
            // off leaves Enter to OK.
            b->setAutoDefault(false);
            if (e.id == vx::IDOK)
                b->setDefault(true);
            BindControl(b, e.id);
            w = b;
        }
        if (!w)
            continue;
        // GetDlgItem, FieldOf and the passes below find the widget again by this id.
        vx::SetControlId(w, e.id);
        // A combo box's rectangle holds its drop-down list; the box itself is one row high.
        const int cy = e.classAtom == kAtomComboBox ? std::min(e.cy, 14) : e.cy;
        w->setGeometry(PixelsX(e.x), PixelsY(e.y), PixelsX(e.cx), PixelsY(cy));
        // A page created after its sheet was shown shows its controls itself.
        w->show();
        widgets.insert(e.id, w);
    }

    // Where the font is wider than dialog units allow, labels widen and the field column moves
    // right; check boxes and radio buttons widen to their text.
    const int columnX = PixelsX(t.ControlOriginX());
    // The furthest that any label, plus a gap of four units, reaches into the field column. With
    // the column at 140, a label at 7 needing 150 pixels and a gap of 7, the shift is 7 + 150 + 7
    // - 140 = 24. It stays 0 when all labels fit.
    int shift = 0;
    for (QLabel* label : std::as_const(labels)) {
        const int need = label->sizeHint().width();
        if (need > label->width())
            label->resize(need, label->height());
        shift = std::max(shift, label->x() + need + PixelsX(4) - columnX);
    }
    int right = 0;
    for (auto it = widgets.begin(); it != widgets.end(); ++it) {
        QWidget* w = it.value();
        const CDlgTempl::CDlgItemTempl* e = t.FindById(it.key());
        if (!e || IsButtonRow(e->id) || e->id == ID_HEADER || labels.contains(e->id))
            continue;
        // Only what starts at or right of the field column moves; controls further left keep their
        // place.
        if (shift > 0 && e->x >= t.ControlOriginX())
            w->move(w->x() + shift, w->y());
    }
    int previousRight = -1;
    QWidget* previousRadio = nullptr;
    // Each button is placed against the already widened and moved one before it, so a push carries
    // along the row. If one ends at 200 and the gap is 7, a neighbour at 190 moves to 207. A
    // different height on the page starts a new row.
    for (QRadioButton* radio : radios) {
        const int need = radio->sizeHint().width();
        if (need > radio->width())
            radio->resize(need, radio->height());
        // The buttons of one group stand in a row, each after the one before.
        if (previousRadio && previousRadio->y() == radio->y() && radio->x() < previousRight + PixelsX(4))
            radio->move(previousRight + PixelsX(4), radio->y());
        previousRight = radio->x() + radio->width();
        previousRadio = radio;
    }
    // Only direct children are widened; a check box inside a composite field is left to that
    // field.
    for (QWidget* w : findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) {
        const int need = w->sizeHint().width();
        if (need > w->width())
            w->resize(need, w->height());
    }
    for (auto it = widgets.begin(); it != widgets.end(); ++it) {
        if (IsButtonRow(it.key()))
            continue;
        int end = it.value()->x() + it.value()->width();
        // A distance field's unit tag stands after it.
        const CDlgTempl::CDlgItemTempl* e = t.FindById(it.key());
        if (e && e->setupItem && !e->isAux && e->setupItem->controlClass == CC_DISTANCE)
            end += PixelsX(CVXDlgTemplate::UnitTagWidth());
        right = std::max(right, end);
    }
    const int templateWidth = PixelsX(t.Width());
    // The page grows for the shifted column or for the widest control, whichever needs more. With
    // a template width of 400, a shift of 24, a right edge of 450 and a margin of 7, the width is
    // 457, and the button row moves by 57 / 2 = 28 to stay centred.
    const int width = std::max(templateWidth + shift, right + PixelsX(4));
    const int rowOffset = (width - templateWidth) / 2;
    for (auto it = widgets.begin(); it != widgets.end(); ++it) {
        if (IsButtonRow(it.key()))
            it.value()->move(it.value()->x() + rowOffset, it.value()->y());
    }
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        // A label names the field that follows it.
        if (QWidget* field = widgets.value(it.key() + 1))
            it.value()->setBuddy(field);
    }
    setFixedSize(width, PixelsY(t.Height()));
    setMinimumSize(width, PixelsY(t.Height()));
}

// Connects the widgets from BuildControls with their items and fills m_controls, which every later
// loop over the fields uses. An auxiliary button looks its field up there, so the field has to
// stand before the button in the template.
void CVXDialog::CreateCtrlObjects(int focusId)
{
    const CVXDlgTemplate& t = *m_template;
    for (int i = 0; i < t.Count(); ++i) {
        const CDlgTempl::CDlgItemTempl& e = t.At(i);
        if (!e.setupItem || e.id == vx::IDOK || e.id == vx::IDCANCEL || IsButtonRow(e.id))
            continue;
        QWidget* w = GetDlgItem(e.id);
        if (!w)
            continue;
        if (e.isAux) {
            if (auto* aux = dynamic_cast<CVXAuxButtonCtrl*>(w))
                aux->Attach(m_controls.value(e.setupItem->controlId), e.setupItem->controlClass == CC_FILENAME);
            continue;
        }
        auto* field = dynamic_cast<CVXFieldCtrl*>(w);
        if (!field)
            continue; // a further radio button: the group's field stands on its first one
        m_controls.insert(e.id, field);
        m_highestId = std::max(m_highestId, e.id);
        field->Attach(e.setupItem, e.id == focusId);
    }
}

// May be called any number of times. The controls must exist before OnInitDialog, which looks them
// up by id.
void CVXDialog::EnsureWindow()
{
    if (m_created)
        return;
    EnsureControls();
    OnInitDialog();
}

// Answers false when a field already has the focus or the page was set up before, and true when
// the focus is still to be placed.
bool CVXDialog::OnInitDialog()
{
    // A sheet initialises a page on its first activation; one created earlier is done.
    if (m_created)
        return false;
    // Set before the work starts, so that a call of EnsureWindow made by a callback during the
    // setup returns at once.
    m_created = true;
    m_initialising = true;
    CreateCtrlObjects(m_focusId);
    UpdateData(false);
    // The job's units are set before RefreshAll, so the fields are shown in them. Without a job
    // the run keeps the units it has.
    if (CVXJob* job = m_run->Job())
        m_run->SetDisplayUnits(job->GetDisplayUnits());
    m_run->RefreshAll();
    m_initialising = false;
    // A disabled field, such as a read-only one, is passed over.
    if (QWidget* focus = m_focusId >= 0 ? GetDlgItem(m_focusId) : nullptr; focus && focus->isEnabled()) {
        focus->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            edit->selectAll();
        return false;
    }
    return true;
}

// Serves both directions: loading the fields from the variables and saving them back. It stops at
// the first field that fails and remembers the control to return to; the fields after it are not
// exchanged in that round. The header is rebuilt only when loading, and without resizing the page.
void CVXDialog::DoDataExchange(vx::DataExchange& dx)
{
    if (!dx.SaveAndValidate())
        RebuildHeaderText(false);
    for (auto it = m_controls.begin(); it != m_controls.end(); ++it) {
        it.value()->Exchange(dx);
        if (dx.Failed()) {
            m_failed = dx.LastControl() ? dx.LastControl() : it.value()->Widget();
            return;
        }
    }
}

bool CVXDialog::OnSetActive()
{
    // The fields are kept current by the refreshes; reloading here would drop what a failed
    // check left for the user to correct.
    if (QWidget* focus = m_focusId >= 0 ? GetDlgItem(m_focusId) : nullptr; focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    return true;
}

// During the sheet's OK the pages are checked by OnSheetOK itself, and the switch to a failed page
// must not start another check of the page being left. Otherwise a page with a refused value stays
// in front.
bool CVXDialog::OnKillActive()
{
    if (auto* sheet = dynamic_cast<CVXPropertySheet*>(GetParentSheet()); sheet && (sheet->InOkSequence() || sheet->IsEnded()))
        return true;
    return SaveAndValidate();
}

bool CVXDialog::SaveAndValidate()
{
    // Cleared first, so that FailedControl speaks only of this check.
    m_failed = nullptr;
    const bool ok = UpdateData(true);
    // Callbacks may ask for a full refresh while fields are being saved; it is flushed after the
    // exchange, whether or not that succeeded.
    m_run->FlushPendingRefresh();
    return ok;
}

// Saves and checks the fields before writing them, so the output matches the variables. Answers
// false when a check fails or the target refuses a block; blocks written until then stay written.
bool CVXDialog::WriteFields(PrintTarget& target, bool withHeaderGap)
{
    EnsureWindow();
    if (!SaveAndValidate())
        return false;
    if (withHeaderGap && !target.Block(QStringLiteral("  ")))
        return false;
    if (QString header; m_run->HeaderText(header) && !target.Block(header))
        return false;
    for (CVXFieldCtrl* field : std::as_const(m_controls)) {
        if (!target.Block(field->PrintText()))
            return false;
    }
    return true;
}

bool CVXDialog::PrintFields(PrintTarget& target)
{
    return WriteFields(target, false);
}

void CVXDialog::UpdateCtrl(int id)
{
    if (CVXFieldCtrl* field = m_controls.value(id))
        field->Update();
}

// Inside a running exchange the final reload is skipped, since UpdateData must not be nested; the
// fields themselves are still updated.
void CVXDialog::UpdateAllCtrls()
{
    RebuildHeaderText(true);
    for (CVXFieldCtrl* field : std::as_const(m_controls))
        field->Update();
    if (!InUpdateData())
        UpdateData(false);
}

// Without a header label or header text nothing happens. With fit, the label is sized to its text
// and the page grows when needed but never shrinks, and the window of a lone page follows it.
void CVXDialog::RebuildHeaderText(bool fit)
{
    auto* header = qobject_cast<QLabel*>(GetDlgItem(ID_HEADER));
    QString text;
    if (!header || !m_run->HeaderText(text))
        return;
    if (fit && !text.isEmpty()) {
        const QFontMetrics fm(header->font());
        // A closing line break adds no line: "a\nb" and "a\nb\n" both count as 2, which at a line
        // spacing of 16 gives a height of 52.
        const int lines = int(text.count(u'\n')) + (text.endsWith(u'\n') ? 0 : 1);
        const int height = lines * fm.lineSpacing() + 20;
        int width = header->width();
        for (const QString& line : text.split(u'\n'))
            width = std::max(width, fm.horizontalAdvance(line));
        header->resize(width, height);
        const int bottom = header->y() + height + 20;
        const int right = header->x() + width + PixelsX(4);
        if (bottom > this->height() || right > this->width()) {
            setFixedSize(std::max(this->width(), right), std::max(this->height(), bottom));
            if (m_host)
                m_host->setFixedSize(size());
        }
    }
    header->setText(text);
}

void CVXDialog::OnUnits()
{
    m_run->Units();
}

// An init function receives the whole item array and may change other variables than its own, so
// everything is reloaded once all of them have run.
void CVXDialog::OnInit()
{
    for (CVXFieldCtrl* field : QList<CVXFieldCtrl*>(m_controls.values()))
        field->OnInitFunc();
    UpdateAllCtrls();
}

void CVXDialog::OnCallerButton()
{
    m_run->CallCallerButton();
    UpdateAllCtrls();
}

void CVXDialog::OnPrint()
{
    m_run->PrintDialog();
}

void CVXDialog::SendCommit()
{
    for (CVXFieldCtrl* field : std::as_const(m_controls))
        field->OnCommit();
}

// Fields commit first, then the page is checked, and a failed check leaves the window open. In a
// sheet there is no host to close; OnSheetOK does the work there.
void CVXDialog::OnOKButton()
{
    SendCommit();
    if (!SaveAndValidate())
        return;
    if (m_host)
        m_host->EndDialog(vx::IDOK);
}

// The button belongs to the host window or to the sheet, whichever shows the page; null when
// neither does.
QWidget* CVXDialog::CancelButton() const
{
    if (m_host)
        return GetDlgItem(vx::IDCANCEL);
    if (vx::PropertySheet* sheet = GetParentSheet())
        return sheet->Button(vx::IDCANCEL);
    return nullptr;
}

void CVXDialog::RestoreFields()
{
    for (CVXFieldCtrl* field : std::as_const(m_controls))
        field->CopyToCaller(true);
}

void CVXDialog::OnCancelButton()
{
    // With the focus on Cancel no field checks what it holds on the way out.
    if (QWidget* cancel = CancelButton())
        cancel->setFocus(Qt::OtherFocusReason);
    RestoreFields();
    // Comes after the fields, so the values from before the run have the last word.
    m_run->RestoreSnapshots();
    if (m_host)
        m_host->EndDialog(vx::IDCANCEL);
}

void CVXDialog::OnHelpButton()
{
    m_run->Help();
}

// Walks up from the widget, as the focus may be on an inner part of a composite field. A further
// radio button has no entry of its own: in a group starting at id n, the button n + 2 tries n + 1,
// finds nothing, and then finds the field at n. Null gives null.
CVXFieldCtrl* CVXDialog::FieldOf(QWidget* w) const
{
    for (QWidget* p = w; p && p != this; p = p->parentWidget()) {
        if (auto* field = dynamic_cast<CVXFieldCtrl*>(p))
            return field;
        // A further button of a radio group belongs to the group's field before it.
        if (qobject_cast<QRadioButton*>(p)) {
            for (int id = vx::ControlId(p) - 1; id >= kFirstControlId; --id) {
                if (auto* radio = dynamic_cast<CVXRadioButton*>(m_controls.value(id)))
                    return radio;
            }
        }
    }
    return nullptr;
}

void CVXDialog::OnAuxKey()
{
    // The application's focus may be nowhere or in another window; the widget that last had the
    // focus in this window then stands in.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window())
        focus = window()->focusWidget();
    if (CVXFieldCtrl* field = FieldOf(focus))
        field->OnAuxFunc();
}

// Checks a changed field when the focus leaves it for another control of the same window, and
// brings the focus back when the value is refused.
void CVXDialog::FieldFocusLost(CVXFieldCtrl* field, QFocusEvent* event)
{
    // The focus went to another window (a message box, a file dialog): nothing to check, and
    // no check may start while that window runs.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    QWidget* next = QApplication::focusWidget();
    if (!next || next->window() != window())
        return;
    if (next == CancelButton() || !field->IsModified() || m_inUpdate || m_initialising)
        return;
    if (!InUpdateData()) {
        // Keeps a focus change caused by the check itself, such as one from a callback, from
        // starting a second check.
        m_inUpdate = true;
        const bool ok = UpdateData(true);
        m_inUpdate = false;
        m_run->FlushPendingRefresh();
        (void)ok;
    } else {
        // An exchange is already under way, so only this field is exchanged instead of the whole
        // page.
        vx::DataExchange dx(this, true);
        field->Exchange(dx);
    }
    // A field that is still marked as modified was not accepted. Its page has to be in front again
    // before it can take the focus.
    if (!field->IsModified())
        return;
    vx::PropertySheet* sheet = GetParentSheet();
    if (sheet && sheet->GetActivePage() != this)
        sheet->SetActivePage(this);
    field->Widget()->setFocus(Qt::OtherFocusReason);
}

// A callback may have disabled or hidden the control with the focus. The focus then goes to the
// next control in tab order, or to the page itself when there is none, so the keyboard keeps
// working.
void CVXDialog::FocusAfterAnswer(CVXFieldCtrl* field)
{
    QWidget* focus = window()->focusWidget();
    if (focus && focus->isEnabled() && focus->isVisibleTo(window()))
        return;
    QWidget* from = field->Widget();
    QWidget* next = NextTabItem(from);
    if (next && next != from)
        next->setFocus(Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

// An answer outside the three known ones is reported and refreshes nothing. The focus is looked
// after in every case, as the callback may have changed which controls are enabled.
void CVXDialog::OnCallbackAnswer(CVXFieldCtrl* field, int answer)
{
    switch (answer) {
    case GD_REFRESH_ALL:
        m_run->RequestRefreshAll();
        break;
    case GD_NO_REFRESH:
        break;
    case GD_REFRESH_ITEM:
        field->Update();
        break;
    default:
        CVXGetdata::ReportInvalidAnswer(*field->SetupItem());
        break;
    }
    FocusAfterAnswer(field);
}

bool CVXDialog::OnContextMenu(QWidget*, QPoint globalPos)
{
    vx::PopupMenu menu;
    menu.AppendItem(ID_WHATS_THIS, QStringLiteral("What's This?"));
    if (vx::GetUi().TrackPopup(menu, globalPos) == int(ID_WHATS_THIS))
        m_run->Help();
    return true;
}

bool CVXDialog::OnHelpInfo(const vx::HelpInfo&)
{
    m_run->Help();
    return true;
}

// ---- CVXDialogHost -----------------------------------------------------------------------

CVXDialogHost::CVXDialogHost(CVXDialog* page) : vx::Dialog(0, nullptr), m_page(page)
{
    setWindowTitle(page->Caption());
}

// When DoModal has already detached the page, the parent differs and nothing is done. The test
// matters when the window goes away by another route, such as an exception.
CVXDialogHost::~CVXDialogHost()
{
    // The page outlives its window.
    if (m_page && m_page->parentWidget() == this) {
        m_page->hide();
        m_page->setParent(nullptr);
    }
}

const vx::CommandMap* CVXDialogHost::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXDialogHost>(vx::Dialog::ThisCommandMap()).Done();
    return &map;
}

// The page joins the window before its controls are set up, so that focus and window() refer to
// this window. Changing the parent hides a widget, hence the explicit show, and the size is known
// only after the build.
void CVXDialogHost::BuildControls()
{
    m_page->setParent(this);
    m_page->move(0, 0);
    m_page->EnsureWindow();
    m_page->show();
    setFixedSize(m_page->size());
    m_keys = InstallDialogKeys(this, [this] { return m_page; });
}

bool CVXDialogHost::OnInitDialog()
{
    // The page has placed the focus itself.
    return false;
}

// An OK that reaches the window takes the page's own path, so the fields are still committed and
// checked.
void CVXDialogHost::OnOK()
{
    m_page->OnOKButton();
}

void CVXDialogHost::OnCancel()
{
    m_page->OnCancelButton();
}

// ---- CVXPropertySheet --------------------------------------------------------------------

CVXPropertySheet::CVXPropertySheet(CVXGetdata* run, const QString& caption, QWidget* parent, int firstPage)
    : vx::PropertySheet(caption, parent, firstPage), m_run(run)
{
}

CVXPropertySheet::~CVXPropertySheet()
{
    // The pages belong to the run, which deletes them after the sheet; taking them out of the
    // tabs is no page change.
    if (auto* tabs = findChild<QTabWidget*>())
        tabs->blockSignals(true);
}

const vx::CommandMap* CVXPropertySheet::ThisCommandMap()
{
    static const vx::CommandMap map = vx::CommandMapOf<CVXPropertySheet>(vx::PropertySheet::ThisCommandMap())
                                          .OnCommand(vx::IDOK, &CVXPropertySheet::OnSheetOK)
                                          .OnCommand(vx::IDCANCEL, &CVXPropertySheet::OnSheetCancel)
                                          .OnCommand(vx::IDHELP, &CVXPropertySheet::OnSheetHelp)
                                          .OnCommand(ID_PRINT, &CVXPropertySheet::OnSheetPrint)
                                          .OnCommand(ID_UNITS, &CVXPropertySheet::OnSheetUnits)
                                          .OnCommand(ID_INIT, &CVXPropertySheet::OnSheetInit)
                                          .OnCommand(ID_CALLER_BUTTON, &CVXPropertySheet::OnSheetCallerButton)
                                          .Done();
    return &map;
}

// Has to know the run's buttons, so it asks for them here. Extra buttons are numbered from 3
// without gaps: with only Print and Init wanted, they get 3 and 4. The caller's button appears
// only when it has a label.
void CVXPropertySheet::Prepare()
{
    SetNoApplyButton();
    SetHasHelp();
    const GetdataButtons buttons = m_run->Buttons();
    struct Extra {
        int id;
        QString text;
        bool wanted;
    };
    const Extra extras[] = {
        {ID_PRINT, LoadStringCached(IDS_PRINT), buttons.print},
        {ID_UNITS, LoadStringCached(IDS_UNITS), buttons.units},
        {ID_INIT, LoadStringCached(IDS_INIT), buttons.init},
        {ID_CALLER_BUTTON, buttons.callerLabel, !buttons.callerLabel.isEmpty()},
    };
    int position = 3;
    for (const Extra& e : extras) {
        if (e.wanted)
            AddButton(e.id, e.text, position++);
    }
    m_keys = InstallDialogKeys(this, [this] { return ActiveDialog(); });
}

void CVXPropertySheet::showEvent(QShowEvent* event)
{
    // The standard buttons exist once the sheet has built its window.
    if (QPushButton* b = Button(vx::IDOK))
        b->setText(LoadStringCached(IDS_OK));
    if (QPushButton* b = Button(vx::IDCANCEL))
        b->setText(LoadStringCached(IDS_CANCEL));
    if (QPushButton* b = Button(vx::IDHELP))
        b->setText(LoadStringCached(IDS_HELP));
    vx::PropertySheet::showEvent(event);
}

// The cast is unchecked and relies on every page of the sheet being a CVXDialog.
CVXDialog* CVXPropertySheet::Page(int index) const
{
    return static_cast<CVXDialog*>(GetPage(index));
}

// Falls back to the first page while no page is active.
CVXDialog* CVXPropertySheet::ActiveDialog() const
{
    CVXDialog* page = static_cast<CVXDialog*>(GetActivePage());
    return page ? page : Page(0);
}

void CVXPropertySheet::RefreshAllPages()
{
    m_run->RefreshAll();
}

// Pages never opened are set up first, so their fields are included. Each page is headed by its
// name in brackets, such as [General], and the first failure ends the output.
bool CVXPropertySheet::WriteAllPages(PrintTarget& target)
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CVXDialog* page = Page(i);
        page->EnsureWindow();
        if (!target.Block(QStringLiteral("\n[") + page->Caption() + u']') || !page->WriteFields(target))
            return false;
    }
    return true;
}

// As WriteAllPages, but with the plain caption as heading and through PrintFields.
bool CVXPropertySheet::PrintAllPages(PrintTarget& target)
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CVXDialog* page = Page(i);
        page->EnsureWindow();
        if (!target.Block(page->Caption()) || !page->PrintFields(target))
            return false;
    }
    return true;
}

// Three rounds over the pages: create them all, so that unopened ones are checked too, commit them
// all, and then check one after another. The first page that fails is brought to the front and the
// sheet stays open.
void CVXPropertySheet::OnSheetOK()
{
    for (int i = 0; i < GetPageCount(); ++i)
        Page(i)->EnsureWindow();
    for (int i = 0; i < GetPageCount(); ++i)
        Page(i)->SendCommit();
    m_inOk = true;
    for (int i = 0; i < GetPageCount(); ++i) {
        CVXDialog* page = Page(i);
        if (page->SaveAndValidate())
            continue;
        // A guarded pointer, because switching pages runs other code and the control may be gone
        // afterwards.
        QPointer<QWidget> failed = page->FailedControl();
        // Done while m_inOk is still set, so OnKillActive lets the old page go. The focus is set
        // afterwards, since OnSetActive first moves it to the page's starting field.
        SetActivePage(page);
        m_inOk = false;
        if (failed)
            failed->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_inOk = false;
    EndDialog(vx::IDOK);
}

void CVXPropertySheet::OnSheetCancel()
{
    if (QPushButton* cancel = Button(vx::IDCANCEL))
        cancel->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < GetPageCount(); ++i) {
        // A page that was never set up has no fields to restore.
        if (Page(i)->IsCreated())
            Page(i)->RestoreFields();
    }
    // Pages never opened have variables too, and callbacks may have changed them.
    m_run->RestoreSnapshots();
    EndDialog(vx::IDCANCEL);
}

void CVXPropertySheet::OnSheetHelp()
{
    m_run->Help();
}

void CVXPropertySheet::OnSheetPrint()
{
    m_run->PrintDialog();
}

void CVXPropertySheet::OnSheetUnits()
{
    m_run->Units();
}

// Runs the init functions of the page in front only, but refreshes all pages, as fields elsewhere
// may show values that were changed.
void CVXPropertySheet::OnSheetInit()
{
    if (CVXDialog* page = ActiveDialog()) {
        for (CVXFieldCtrl* field : page->Fields())
            field->OnInitFunc();
    }
    RefreshAllPages();
}

// The caller's function may change any variable, so no page is left out of the refresh.
void CVXPropertySheet::OnSheetCallerButton()
{
    m_run->CallCallerButton();
    RefreshAllPages();
}

} // namespace vxgd
