/*
 * Runs Qt dialogs in a command style: signals, focus changes and popup events of bound controls
 * are packed into wParam and lParam and sent to DialogCore::OnCommand, while IDOK and IDCANCEL
 * reach OnOK and OnCancel through a command map. Controls are built once, OnInitDialog fills them
 * through UpdateData(false), and OnOK reads them back through UpdateData(true) before it ends the
 * dialog. An exchange hands one DataExchange to the DDX and DDV functions, which share its
 * direction, last control and failure flag. After the first failure the later ones return false at
 * once, so the user sees one message.
 */
#include "vx/dialog.h"

#include "vx/help.h"
#include "vx/message.h"
#include "vx/messagebox.h"
#include "vx/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QButtonGroup>
#include <QTextEdit>

#include <charconv>
#include <cmath>
#include <limits>

namespace vx {

namespace {

// Turns focus changes of an edit into notifications.
class FocusNotifier : public QObject {
public:
    // The control becomes the parent, so the filter goes when the control it watches goes.
    FocusNotifier(QWidget* control, DialogCore* dialog, int id) : QObject(control), m_dialog(dialog), m_id(id)
    {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            const int code = event->type() == QEvent::FocusIn ? EN_SETFOCUS : EN_KILLFOCUS;
            DialogCore* dialog = m_dialog;
            const int id = m_id;
            GuardedDispatch(true, [&] {
                // The id sits in the low 16 bits and the code above it; lParam holds the control,
                // and being non-zero it marks a control notification.
                dialog->OnCommand(uintptr_t(id) | (uintptr_t(code) << 16), reinterpret_cast<intptr_t>(watched));
            });
        }
        // The event is only observed; returning true would keep it from the edit, which needs it
        // for its cursor.
        return false;
    }

private:
    DialogCore* m_dialog;
    int m_id;
};

// Declared ahead because PopupNotifier calls it from its inline body.
void Notify(DialogCore* dialog, QWidget* control, int id, int code);

// Turns the showing and hiding of a combo's list into CBN_DROPDOWN and CBN_CLOSEUP.
class PopupNotifier : public QObject {
public:
    PopupNotifier(QComboBox* combo, DialogCore* dialog, int id) : QObject(combo), m_combo(combo), m_dialog(dialog), m_id(id)
    {
        // Qt shows and hides the container around the list view, so the filter has to sit there
        // and not on the combo.
        if (QWidget* container = combo->view()->parentWidget())
            container->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Notify(m_dialog, m_combo, m_id, CBN_DROPDOWN);
        else if (event->type() == QEvent::Hide)
            Notify(m_dialog, m_combo, m_id, CBN_CLOSEUP);
        return false;
    }

private:
    QComboBox* m_combo;
    DialogCore* m_dialog;
    int m_id;
};

// Both halves are masked to 16 bits so that a negative or wide id cannot spill into the code: id 5
// with code 2 gives 0x00020005, and id -1 fills just the low half with 0xFFFF.
void Notify(DialogCore* dialog, QWidget* control, int id, int code)
{
    GuardedDispatch(true, [&] {
        dialog->OnCommand(uintptr_t(id & 0xFFFF) | (uintptr_t(code & 0xFFFF) << 16), reinterpret_cast<intptr_t>(control));
    });
}

// The first matching cast decides. A widget of another type gives its window title, and null gives
// a null string because qobject_cast of null is null.
QString ControlText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    return w ? w->windowTitle() : QString();
}

// Tests the same types as ControlText. A null widget is ignored, which lets SetDlgItemText pass on
// a failed lookup.
void SetControlText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A fixed list can show only its own items: for an unknown text findText gives -1, which
        // clears the selection.
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(c->findText(text));
    } else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setPlainText(text);
    else if (w)
        w->setWindowTitle(text);
}

} // namespace

// ---- DialogCore --------------------------------------------------------------------------

DialogCore::DialogCore(QWidget* self, int templateId) : m_self(self), m_templateId(templateId) {}

DialogCore::~DialogCore() = default;

QWidget* DialogCore::GetDlgItem(int id) const
{
    return FindControl(m_self, id);
}

void DialogCore::SetDlgItemText(int id, const QString& text)
{
    SetControlText(GetDlgItem(id), text);
}

QString DialogCore::GetDlgItemText(int id) const
{
    QWidget* w = GetDlgItem(id);
    return w ? ControlText(w) : QString();
}

// State 2 is the partial state of a check box; a button of another type takes any non-zero state
// as checked. An id without a button is ignored.
void DialogCore::CheckDlgButton(int id, int state)
{
    if (auto* c = qobject_cast<QCheckBox*>(GetDlgItem(id))) {
        c->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    } else if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
        b->setChecked(state != 0);
    }
}

// Uses the numbers of CheckDlgButton. The partial state is tested first because isChecked() is
// true for it too. A missing control gives 0, the same as an unchecked one.
int DialogCore::IsDlgButtonChecked(int id) const
{
    if (auto* c = qobject_cast<QCheckBox*>(GetDlgItem(id)))
        return c->checkState() == Qt::PartiallyChecked ? 2 : c->isChecked() ? 1 : 0;
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        return b->isChecked() ? 1 : 0;
    return 0;
}

// Gives the control its id and connects the signals of its type; a type not listed gets the id
// alone. The control is the context of its connections, so they end with it. Binding a control
// twice would send each notification twice.
void DialogCore::BindControl(QWidget* control, int id)
{
    if (!control)
        return;
    SetControlId(control, id);
    if (auto* b = qobject_cast<QAbstractButton*>(control)) {
        QObject::connect(b, &QAbstractButton::clicked, b, [this, b, id] { Notify(this, b, id, BN_CLICKED); });
    } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
        // textChanged also fires when code sets the text, so loading an edit raises EN_CHANGE;
        // OnCommand drops it during an exchange.
        QObject::connect(e, &QLineEdit::textChanged, e, [this, e, id] { Notify(this, e, id, EN_CHANGE); });
        new FocusNotifier(e, this, id);
    } else if (auto* c = qobject_cast<QComboBox*>(control)) {
        // activated comes from the user's choice only, so setCurrentIndex raises no CBN_SELCHANGE.
        QObject::connect(c, &QComboBox::activated, c, [this, c, id] { Notify(this, c, id, CBN_SELCHANGE); });
        new PopupNotifier(c, this, id);
    } else if (auto* l = qobject_cast<QListWidget*>(control)) {
        QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this, l, id] { Notify(this, l, id, LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this, l, id] { Notify(this, l, id, LBN_DBLCLK); });
    }
}

// Copies between controls and variables: save true reads and validates, false fills the controls.
// The flag has to stay set for the whole DoDataExchange, since OnCommand uses it to drop the
// notifications caused by the copying. A nested call asserts in debug builds and returns false
// otherwise. The result is false once a DDX or DDV function has called Fail.
bool DialogCore::UpdateData(bool save)
{
    Q_ASSERT_X(!m_inUpdateData, "UpdateData", "nested exchange on one dialog");
    if (m_inUpdateData)
        return false;
    m_inUpdateData = true;
    DataExchange dx(this, save);
    GuardedDispatch(false, [&] { DoDataExchange(dx); });
    m_inUpdateData = false;
    return !dx.Failed();
}

// Makes the focused control act as if it had lost the focus, so a bound edit sends EN_KILLFOCUS
// and pending input is handled. The focus itself does not move, and no FocusIn follows.
void DialogCore::CommitFocus()
{
    QWidget* focus = QApplication::focusWidget();
    // With the focus outside the dialog, the widget that last had it inside the dialog is used.
    if (!focus || !m_self->isAncestorOf(focus))
        focus = m_self->focusWidget();
    if (!focus)
        return;
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(focus, &out);
}

// Walks Qt's circular focus chain from the given control to the next one that Tab could reach
// inside this dialog. Gives null when the walk comes back to the start, so the control itself is
// never the answer.
QWidget* DialogCore::NextTabItem(QWidget* control) const
{
    if (!control)
        return nullptr;
    int guard = 0;
    // The counter bounds the walk should the chain not lead back to the control.
    for (QWidget* w = control->nextInFocusChain(); w && w != control && guard < 100000;
         w = w->nextInFocusChain(), ++guard) {
        if (!m_self->isAncestorOf(w))
            continue;
        // isVisibleTo asks whether the control would show once the dialog does. isVisible would
        // fail here, because DoModal and Create look for the first control before show().
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(m_self))
            return w;
    }
    return nullptr;
}

// Climbs from the innermost child while it has no id and its parent, still below the dialog, has
// one. A click on a combo's edit thus yields the combo; a point over no child yields null.
QWidget* DialogCore::ControlAt(QPoint localPos) const
{
    QWidget* w = m_self->childAt(localPos);
    // The inner part of a composite control (a combo's edit) stands for the control.
    while (w && ControlId(w) < 0 && w->parentWidget() && w->parentWidget() != m_self
           && ControlId(w->parentWidget()) >= 0)
        w = w->parentWidget();
    return w;
}

// Commands with lParam 0 do not come from a control and pass even during an exchange. Returning
// true reports a dropped notification as handled, so nobody looks further for a handler.
bool DialogCore::OnCommand(uintptr_t wParam, intptr_t lParam)
{
    // Notifications that the exchange itself causes are not the user's.
    if (lParam != 0 && m_inUpdateData)
        return true;
    return CommandTarget::OnCommand(wParam, lParam);
}

void DialogCore::BuildControls() {}

// True asks DoModal or Create to focus the first tab stop; an override that has set the focus
// itself returns false.
bool DialogCore::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void DialogCore::DoDataExchange(DataExchange&) {}

// False means not handled, and the event then goes on to QDialog::event.
bool DialogCore::OnContextMenu(QWidget*, QPoint)
{
    return false;
}

bool DialogCore::OnHelpInfo(const HelpInfo&)
{
    return false;
}

// The flag is set before BuildControls so that a nested call cannot build twice. It must run
// before OnInitDialog, whose exchange needs the controls, and a dialog opened again keeps the ones
// it has.
void DialogCore::EnsureControls()
{
    if (m_controlsBuilt)
        return;
    m_controlsBuilt = true;
    BuildControls();
}

// Turns context menu and F1 events into the two virtual handlers. The result tells Dialog::event
// whether to stop, and the event is accepted only if the handler took it.
bool DialogCore::HandleHelpEvent(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        if (ce->pos().x() < 0 || ce->pos().y() < 0)
            return false;
        bool handled = false;
        GuardedDispatch(false, [&] { handled = OnContextMenu(ControlAt(ce->pos()), ce->globalPos()); });
        if (handled)
            ce->accept();
        return handled;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // Only plain F1 counts; the keypad flag is masked out, while Shift+F1 or Ctrl+F1 is left
        // to others.
        if (ke->key() != Qt::Key_F1 || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Help is asked for the focused control, else for the dialog's last focused one, else for
        // the dialog itself, so info.item is never null.
        QWidget* item = QApplication::focusWidget();
        if (!item || !m_self->isAncestorOf(item))
            item = m_self->focusWidget();
        if (!item)
            item = m_self;
        HelpInfo info;
        info.contextType = HelpInfo::HELPINFO_WINDOW;
        info.item = item;
        info.ctrlId = ControlId(item);
        info.contextId = HelpIdOf(item);
        info.mousePos = QCursor::pos();
        bool handled = false;
        GuardedDispatch(false, [&] { handled = OnHelpInfo(info); });
        if (handled)
            ke->accept();
        return handled;
    }
    return false;
}

// ---- Dialog ------------------------------------------------------------------------------

Dialog::Dialog(int templateId, QWidget* parent) : QDialog(parent), DialogCore(this, templateId) {}

Dialog::~Dialog() = default;

// Built once and shared by all instances. It extends the CommandTarget map, so handlers found
// there stay reachable.
const CommandMap* Dialog::ThisCommandMap()
{
    static const CommandMap map = CommandMapOf<Dialog>(CommandTarget::ThisCommandMap())
                                      .OnCommand(IDOK, &Dialog::OnOK)
                                      .OnCommand(IDCANCEL, &Dialog::OnCancel)
                                      .Done();
    return &map;
}

// Prepares the dialog, runs it and returns the value given to EndDialog, or IDCANCEL if it never
// ended. A ModalDriver, when one is set, takes the place of the exec() loop.
int Dialog::DoModal()
{
    // Without a parent the active window becomes the owner. setParent replaces the window flags,
    // so the current ones are passed along with Qt::Dialog to keep it a window of its own.
    if (!parentWidget()) {
        if (QWidget* active = QApplication::activeWindow(); active && active != this)
            setParent(active, windowFlags() | Qt::Dialog);
    }
    // Reset before OnInitDialog, because that may already call EndDialog and its result must
    // survive.
    m_ended = false;
    m_result = IDCANCEL;
    EnsureControls();
    bool focusFirst = true;
    GuardedDispatch(false, [&] { focusFirst = OnInitDialog(); });
    if (focusFirst) {
        if (QWidget* first = NextTabItem(this))
            first->setFocus(Qt::TabFocusReason);
    }
    if (ModalDriver* driver = GetModalDriver()) {
        show();
        // Driving may delete the dialog; the guard then turns null and no member may be touched
        // any more.
        QPointer<Dialog> guard(this);
        driver->Drive(*this, GetTemplateId());
        if (!guard)
            return IDCANCEL;
        // A driver that returns with the dialog still open gets it cancelled first and is then
        // told, so Finished reports IDCANCEL.
        if (!m_ended) {
            EndDialog(IDCANCEL);
            driver->NotEnded(*this, GetTemplateId());
        }
        hide();
        driver->Finished(*this, GetTemplateId(), m_result);
        return m_result;
    }
    setWindowModality(Qt::ApplicationModal);
    // If OnInitDialog has ended the dialog, exec() would show it again and wait for a second end.
    if (!m_ended)
        exec();
    return m_result;
}

// Modeless counterpart of DoModal: it shows the dialog and returns at once. As a child the dialog
// loses its window flags and lies inside the parent; otherwise it stays a window, and a null
// parent leaves the present one in place.
bool Dialog::Create(QWidget* parent, bool asChild)
{
    if (asChild)
        setParent(parent, Qt::Widget);
    else if (parent)
        setParent(parent, windowFlags() | Qt::Dialog);
    m_ended = false;
    EnsureControls();
    bool focusFirst = true;
    GuardedDispatch(false, [&] { focusFirst = OnInitDialog(); });
    if (focusFirst) {
        if (QWidget* first = NextTabItem(this))
            first->setFocus(Qt::TabFocusReason);
    }
    show();
    return true;
}

// The base only hides the dialog. PostNcDestroy comes last and no member is used after it, so an
// override may delete the object there.
void Dialog::DestroyWindow()
{
    hide();
    PostNcDestroy();
}

void Dialog::PostNcDestroy() {}

// A failed exchange leaves the dialog open, with the focus on the control that was refused.
void Dialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// Stores the result before done() hides the dialog and stops exec(), since DoModal reads m_result
// right afterwards. It calls done() and not accept() or reject(), which are overridden to send
// commands and would lead back here.
void Dialog::EndDialog(int result)
{
    m_ended = true;
    m_result = result;
    QDialog::done(result);
}

void Dialog::OnCommandHelp()
{
    WinHelp(HID_BASE_RESOURCE + uint32_t(GetTemplateId()));
}

bool Dialog::OnInitDialog()
{
    return DialogCore::OnInitDialog();
}

// Qt calls this for its own ways of accepting. Going through the command lets an OnOK handler
// validate or refuse, where QDialog::accept would close at once.
void Dialog::accept()
{
    SendCommand(this, IDOK);
}

// Escape and the window's close button arrive here and so take the same way as the Cancel button.
void Dialog::reject()
{
    SendCommand(this, IDCANCEL);
}

bool Dialog::event(QEvent* event)
{
    if (HandleHelpEvent(event))
        return true;
    return QDialog::event(event);
}

// ---- DataExchange ------------------------------------------------------------------------

DataExchange::DataExchange(DialogCore* dialog, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_dialog(dialog)
{
}

// Remembers the control for a later Fail without one. An unknown id resets it to null, so an error
// is not pinned on the control before.
QWidget* DataExchange::PrepareCtrl(int id)
{
    m_lastControl = m_dialog ? m_dialog->GetDlgItem(id) : nullptr;
    return m_lastControl;
}

QWidget* DataExchange::PrepareCtrl(QWidget* control)
{
    m_lastControl = control;
    return control;
}

// The failure flag is never cleared, so a new exchange needs a new object. Without a given control
// the last prepared one gets the focus, and an edit has its text selected for retyping.
void DataExchange::Fail(QWidget* control)
{
    m_failed = true;
    QWidget* target = control ? control : m_lastControl;
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(target))
        e->selectAll();
}

// The message comes first: the box takes the focus while it is open, so focusing the control
// before it would be lost.
void DataExchange::Fail(const QString& message, QWidget* control)
{
    MessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    Fail(control);
}

namespace DDXText {
QString ParseInt() { return QStringLiteral("Please enter an integer."); }
QString ParseUInt() { return QStringLiteral("Please enter a positive integer."); }
QString ParseByte() { return QStringLiteral("Please enter an integer between 0 and 255."); }
QString ParseReal() { return QStringLiteral("Please enter a number."); }
// The placeholders in this and the next two texts are filled by the DDV functions with the limits.
QString IntRange() { return QStringLiteral("Please enter an integer between %1 and %2."); }
QString RealRange() { return QStringLiteral("Please enter a number between %1 and %2."); }
QString StringSize() { return QStringLiteral("Please enter no more than %1 characters."); }
} // namespace DDXText

// Writes like printf's %g, without trailing zeros and with a point in every locale: at precision
// 15, 2.50 gives 2.5 and 1e20 gives 1e+20. Should the buffer not suffice, the result is a null
// string.
QString FormatDouble(double value, int precision)
{
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    if (ec != std::errc())
        return {};
    return QString::fromLatin1(buf, ptr - buf);
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Works on UTF-8 bytes and strips spaces and tabs only. For two spaces, 42 and a tab, s stops at 2
// and e at 4, leaving 42; a text of blanks alone ends with s equal to e and gives an empty array.
QByteArray Trimmed(const QString& text)
{
    QByteArray b = text.toUtf8();
    qsizetype s = 0, e = b.size();
    while (s < e && IsBlank(b[s]))
        ++s;
    while (e > s && IsBlank(b[e - 1]))
        --e;
    return b.mid(s, e - s);
}

// Blanks, an optional sign, digits, blanks. False when the text is not one or overflows.
bool ParseInteger(const QString& text, long long& value, bool allowMinus)
{
    QByteArray b = Trimmed(text);
    if (b.isEmpty())
        return false;
    const char* p = b.constData();
    const char* end = p + b.size();
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        // Even -0 is refused here when no minus is allowed.
        if (negative && !allowMinus)
            return false;
        ++p;
    }
    if (p == end)
        return false;
    unsigned long long magnitude = 0;
    auto [ptr, ec] = std::from_chars(p, end, magnitude, 10);
    // ptr must reach the end, so 12abc fails, and a second sign fails because an unsigned
    // from_chars takes none. The bound of 2 to the 62nd lies far above what the callers accept and
    // keeps the negation below from overflowing.
    if (ec != std::errc() || ptr != end || magnitude > (1ULL << 62))
        return false;
    value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

bool ParseReal(const QString& text, double& value)
{
    QByteArray b = Trimmed(text);
    if (b.isEmpty())
        return false;
    const char* p = b.constData();
    const char* end = p + b.size();
    // from_chars accepts a leading minus but no plus, so the plus is skipped by hand.
    if (*p == '+')
        ++p;
    double v = 0;
    auto [ptr, ec] = std::from_chars(p, end, v, std::chars_format::general);
    // from_chars also reads inf and nan, which the finite test turns away; 1e400 fails as out of
    // range, and 1,5 because reading stops at the comma.
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// The common course of the DDX_Text functions: parse runs when saving, format when loading. A
// missing control returns false without setting the failure flag, so the other fields are still
// exchanged.
template <class T, class Parse, class Format>
bool TextExchange(DataExchange& dx, QWidget* control, T& value, Parse parse, Format format)
{
    if (dx.Failed())
        return false;
    dx.PrepareCtrl(control);
    if (!control)
        return false;
    if (dx.SaveAndValidate())
        return parse(ControlText(control));
    SetControlText(control, format(value));
    return true;
}

} // namespace

bool DDX_Text(DataExchange& dx, QWidget* control, int& value)
{
    return TextExchange(
        dx, control, value,
        [&](const QString& text) {
            long long v = 0;
            // Parsing is done in long long so that the range can be tested before the cast:
            // 3000000000 parses but exceeds 2147483647 and is refused. The variable keeps its old
            // value then.
            if (!ParseInteger(text, v, true) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                dx.Fail(DDXText::ParseInt());
                return false;
            }
            value = int(v);
            return true;
        },
        [](int v) { return QString::number(v); });
}

bool DDX_Text(DataExchange& dx, QWidget* control, unsigned& value)
{
    return TextExchange(
        dx, control, value,
        [&](const QString& text) {
            long long v = 0;
            // No lower bound is needed, as a text with a minus has already failed.
            if (!ParseInteger(text, v, false) || v > std::numeric_limits<unsigned>::max()) {
                dx.Fail(DDXText::ParseUInt());
                return false;
            }
            value = unsigned(v);
            return true;
        },
        [](unsigned v) { return QString::number(v); });
}

bool DDX_Text(DataExchange& dx, QWidget* control, uint8_t& value)
{
    return TextExchange(
        dx, control, value,
        [&](const QString& text) {
            long long v = 0;
            if (!ParseInteger(text, v, false) || v > 255) {
                dx.Fail(DDXText::ParseByte());
                return false;
            }
            value = uint8_t(v);
            // The uint8_t is promoted to int, so 65 shows as 65 and not as a letter.
            return true;
        },
        [](uint8_t v) { return QString::number(v); });
}

bool DDX_Text(DataExchange& dx, QWidget* control, double& value)
{
    return TextExchange(
        dx, control, value,
        [&](const QString& text) {
            double v = 0;
            if (!ParseReal(text, v)) {
                dx.Fail(DDXText::ParseReal());
                return false;
            }
            value = v;
            // Loading shows 15 significant digits, so 0.1 appears as typed; a value with more
            // digits is saved back rounded to those shown.
            return true;
        },
        [](double v) { return FormatDouble(v, 15); });
}

bool DDX_Text(DataExchange& dx, QWidget* control, float& value)
{
    return TextExchange(
        dx, control, value,
        [&](const QString& text) {
            double v = 0;
            // Tested as double before the cast, because 1e39 is a valid double but too large for a
            // float.
            if (!ParseReal(text, v) || std::fabs(v) > std::numeric_limits<float>::max()) {
                dx.Fail(DDXText::ParseReal());
                return false;
            }
            value = float(v);
            // Six digits hide the float's inexact tail: 0.1f would show as 0.100000001490116 with
            // 15.
            return true;
        },
        [](float v) { return FormatDouble(v, 6); });
}

// Any text is accepted; a length limit comes from DDV_MaxChars.
bool DDX_Text(DataExchange& dx, QWidget* control, QString& value)
{
    return TextExchange(
        dx, control, value,
        [&](const QString& text) {
            value = text;
            return true;
        },
        [](const QString& v) { return v; });
}

// The id forms only look the control up; an unknown id becomes null, which the control forms
// answer with false.
bool DDX_Text(DataExchange& dx, int id, int& value) { return DDX_Text(dx, dx.Dialog()->GetDlgItem(id), value); }
bool DDX_Text(DataExchange& dx, int id, unsigned& value) { return DDX_Text(dx, dx.Dialog()->GetDlgItem(id), value); }
bool DDX_Text(DataExchange& dx, int id, uint8_t& value) { return DDX_Text(dx, dx.Dialog()->GetDlgItem(id), value); }
bool DDX_Text(DataExchange& dx, int id, double& value) { return DDX_Text(dx, dx.Dialog()->GetDlgItem(id), value); }
bool DDX_Text(DataExchange& dx, int id, float& value) { return DDX_Text(dx, dx.Dialog()->GetDlgItem(id), value); }
bool DDX_Text(DataExchange& dx, int id, QString& value) { return DDX_Text(dx, dx.Dialog()->GetDlgItem(id), value); }

// Uses 0, 1 and 2 as CheckDlgButton does, with 2 kept for check boxes. A control that is no button
// returns false and leaves state alone.
bool DDX_Check(DataExchange& dx, QWidget* control, int& state)
{
    if (dx.Failed())
        return false;
    dx.PrepareCtrl(control);
    auto* b = qobject_cast<QAbstractButton*>(control);
    if (!b)
        return false;
    auto* c = qobject_cast<QCheckBox*>(b);
    if (dx.SaveAndValidate()) {
        state = c ? (c->checkState() == Qt::PartiallyChecked ? 2 : c->isChecked() ? 1 : 0) : (b->isChecked() ? 1 : 0);
    } else if (c) {
        // Tristate lets the user click back to the partial state after leaving it.
        if (state == 2)
            c->setTristate(true);
        c->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
    } else {
        b->setChecked(state != 0);
    }
    return true;
}

bool DDX_Check(DataExchange& dx, int id, int& state) { return DDX_Check(dx, dx.Dialog()->GetDlgItem(id), state); }

namespace {
// The radio buttons of the group that starts at first: its button group, else the following
// radio siblings up to the next widget that is not a radio button.
QList<QAbstractButton*> RadioGroup(QAbstractButton* first)
{
    if (QButtonGroup* g = first->group())
        return g->buttons();
    QList<QAbstractButton*> group;
    QWidget* parent = first->parentWidget();
    if (!parent)
        return {first};
    bool started = false;
    // The index follows the parent's child order. With children label, A, B, edit, C, where the
    // letters are radio buttons, starting at A gives A and B: the edit ends the group. Objects
    // that are no widgets, such as layouts, are skipped and do not end it.
    for (QObject* o : parent->children()) {
        if (o == first)
            started = true;
        if (!started || !o->isWidgetType())
            continue;
        auto* r = qobject_cast<QRadioButton*>(o);
        if (!r)
            break;
        group << r;
    }
    return group;
}
} // namespace

// Takes the first button of the group and exchanges the zero-based position of the checked one.
bool DDX_Radio(DataExchange& dx, QWidget* control, int& index)
{
    if (dx.Failed())
        return false;
    dx.PrepareCtrl(control);
    auto* first = qobject_cast<QAbstractButton*>(control);
    if (!first)
        return false;
    const QList<QAbstractButton*> group = RadioGroup(first);
    if (dx.SaveAndValidate()) {
        // Stays -1 when no button is checked.
        index = -1;
        for (int i = 0; i < group.size(); ++i) {
            if (group[i]->isChecked()) {
                index = i;
                break;
            }
        }
        return true;
    }
    for (int i = 0; i < group.size(); ++i) {
        // Exclusive buttons cannot all be unchecked by setChecked(false) alone.
        const bool exclusive = group[i]->autoExclusive();
        group[i]->setAutoExclusive(false);
        // With exclusivity off, checking one button does not uncheck its siblings, so the loop
        // sets every button itself.
        group[i]->setChecked(i == index);
        group[i]->setAutoExclusive(exclusive);
    }
    return true;
}

bool DDX_Radio(DataExchange& dx, int id, int& index) { return DDX_Radio(dx, dx.Dialog()->GetDlgItem(id), index); }

// Saving gives -1 for no selection; loading an index outside the list clears the selection.
bool DDX_CBIndex(DataExchange& dx, QWidget* control, int& index)
{
    if (dx.Failed())
        return false;
    dx.PrepareCtrl(control);
    auto* c = qobject_cast<QComboBox*>(control);
    if (!c)
        return false;
    if (dx.SaveAndValidate())
        index = c->currentIndex();
    else
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    return true;
}

bool DDX_CBIndex(DataExchange& dx, int id, int& index) { return DDX_CBIndex(dx, dx.Dialog()->GetDlgItem(id), index); }

// Loading selects the first item that starts with the text, ignoring case; saving takes the text
// shown.
bool DDX_CBString(DataExchange& dx, QWidget* control, QString& text)
{
    if (dx.Failed())
        return false;
    dx.PrepareCtrl(control);
    auto* c = qobject_cast<QComboBox*>(control);
    if (!c)
        return false;
    if (dx.SaveAndValidate()) {
        text = c->currentText();
    } else if (c->isEditable()) {
        const int i = c->findText(text, Qt::MatchStartsWith);
        if (i >= 0)
            c->setCurrentIndex(i);
        // Set after the index, because selecting an item puts its full text into the edit: for Ar
        // the item Arial may be selected, yet the edit shows Ar.
        c->setEditText(text);
    } else {
        const int i = c->findText(text, Qt::MatchStartsWith);
        // Without a match the present selection stays, and the call still returns true.
        if (i >= 0)
            c->setCurrentIndex(i);
    }
    return true;
}

bool DDX_CBString(DataExchange& dx, int id, QString& text) { return DDX_CBString(dx, dx.Dialog()->GetDlgItem(id), text); }

// Exchanges the current row, which is -1 when there is none.
bool DDX_LBIndex(DataExchange& dx, QWidget* control, int& index)
{
    if (dx.Failed())
        return false;
    dx.PrepareCtrl(control);
    auto* l = qobject_cast<QListWidget*>(control);
    if (!l)
        return false;
    if (dx.SaveAndValidate())
        index = l->currentRow();
    else
        l->setCurrentRow(index);
    return true;
}

bool DDX_LBIndex(DataExchange& dx, int id, int& index) { return DDX_LBIndex(dx, dx.Dialog()->GetDlgItem(id), index); }

// Both limits are inclusive and checked only when saving. It must follow the DDX call for the same
// control, since Fail focuses the last prepared one. That call has already stored the value, so
// the variable holds 12 even when 1 to 10 refuses it.
bool DDV_MinMaxInt(DataExchange& dx, int value, int minVal, int maxVal)
{
    if (dx.Failed())
        return false;
    if (!dx.SaveAndValidate() || (value >= minVal && value <= maxVal))
        return true;
    dx.Fail(DDXText::IntRange().arg(minVal).arg(maxVal));
    return false;
}

bool DDV_MinMaxUInt(DataExchange& dx, unsigned value, unsigned minVal, unsigned maxVal)
{
    if (dx.Failed())
        return false;
    if (!dx.SaveAndValidate() || (value >= minVal && value <= maxVal))
        return true;
    dx.Fail(DDXText::IntRange().arg(minVal).arg(maxVal));
    return false;
}

bool DDV_MinMaxDouble(DataExchange& dx, double value, double minVal, double maxVal)
{
    if (dx.Failed())
        return false;
    if (!dx.SaveAndValidate() || (value >= minVal && value <= maxVal))
        return true;
    dx.Fail(DDXText::RealRange().arg(FormatDouble(minVal), FormatDouble(maxVal)));
    return false;
}

// Works in both directions: loading limits what can be typed, saving checks the length.
bool DDV_MaxChars(DataExchange& dx, const QString& value, int maxChars)
{
    if (dx.Failed())
        return false;
    if (!dx.SaveAndValidate()) {
        // Applies to line edits only; setMaxLength also cuts a longer text that DDX_Text has just
        // loaded.
        if (auto* e = qobject_cast<QLineEdit*>(dx.LastControl()))
            e->setMaxLength(maxChars);
        return true;
    }
    if (value.size() <= maxChars)
        return true;
    dx.Fail(DDXText::StringSize().arg(maxChars));
    return false;
}

} // namespace vx
