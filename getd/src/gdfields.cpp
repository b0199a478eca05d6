/*
 * Moves values between the controls of a generated dialog and the caller's typed variables.
 * Loading runs from the variable through CopyFromCaller into the working value and on through
 * ClassExchange into the control; saving runs ClassExchange the other way and writes a changed
 * value back with CopyToCaller. The item type decides how many bytes are read or written, so it
 * must match the variable behind the item's pointer. AttachControl has to run before the first
 * load, because it fills the choices, groups the radio buttons and turns layer groups into text.
 * Clicks in combo boxes, radio groups and check boxes take a shorter path through Take, which
 * stores and validates at once.
 */
#include "gdfields.h"

#include "gdstrings.h"

#include "vx/messagebox.h"
#include "vxdb/vxjob.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vxgd {

namespace {

// The printout's line of a field: an empty line in front with GD_PRINT_BREAK.
QString WithBreak(const CVXSetupItem& item, const QString& text)
{
    return item.printBreak ? u'\n' + text : text;
}

} // namespace

// ---- integer -----------------------------------------------------------------------------

void CVXIntegerCtrl::AttachControl()
{
    // With a parameter of 3, a GD_CHAR edit accepts four characters, enough for "-128", and a
    // GD_UCHAR edit three, enough for "255". A parameter of 0 or less leaves Qt's own limit in
    // place.
    const int kind = m_item->m_nItemType;
    const int digits = m_item->Param();
    // The sign takes a character of its own.
    if (digits > 0)
        setMaxLength(digits + (kind == GD_SHORT || kind == GD_CHAR ? 1 : 0));
}

void CVXIntegerCtrl::ClassExchange(vx::DataExchange& dx, int& value)
{
    const int kind = m_item->m_nItemType;
    const bool isUnsigned = kind == GD_UCHAR || kind == GD_USHORT || kind == GD_ULONG;
    if (!dx.SaveAndValidate()) {
        if (isUnsigned) {
            // The working value is an int even for unsigned types, so a GD_ULONG above 2147483647
            // is held as a negative number. Going through uint32_t shows it correctly again: -1
            // appears as 4294967295.
            unsigned u = uint32_t(value);
            vx::DDX_Text(dx, this, u);
        } else {
            vx::DDX_Text(dx, this, value);
        }
        return;
    }
    int v = value;
    // The whole 32-bit range is valid for this type, so no range check follows; the cast to int
    // keeps the bit pattern.
    if (kind == GD_ULONG) {
        unsigned u = 0;
        if (!vx::DDX_Text(dx, this, u))
            return;
        v = int(u);
    } else {
        // The range comes before the caller sees the value: a wider number must not leave its
        // low bytes behind.
        int lo = 0, hi = 0;
        // Without the check, 300 typed into a GD_UCHAR field would be stored as 44. The default
        // branch holds the limits of GD_CHAR.
        switch (kind) {
        case GD_UCHAR: lo = 0; hi = 255; break;
        case GD_USHORT: lo = 0; hi = 65535; break;
        case GD_SHORT: lo = -32768; hi = 32767; break;
        default: lo = -128; hi = 127; break;
        }
        if (!vx::DDX_Text(dx, this, v) || !vx::DDV_MinMaxInt(dx, v, lo, hi))
            return;
    }
    // An unchanged number does not touch the caller's variable. The working value is assigned
    // first because CopyToCaller reads it from the member that value refers to.
    if (v != value) {
        value = v;
        CopyToCaller(false);
    }
    // If the field still has the focus after a successful save, its text is selected so that
    // typing replaces it.
    if (hasFocus())
        selectAll();
}

void CVXIntegerCtrl::CopyToCaller(bool restore)
{
    // A restore writes the value kept at attach but leaves the working value alone; only the
    // caller's variable goes back.
    const int v = restore ? m_atAttach : m_value;
    void* p = m_item->value;
    switch (m_item->m_nItemType) {
    case GD_UCHAR: *static_cast<uint8_t*>(p) = uint8_t(v); break;
    case GD_USHORT: *static_cast<uint16_t*>(p) = uint16_t(v); break;
    case GD_ULONG: *static_cast<uint32_t*>(p) = uint32_t(v); break;
    case GD_SHORT: *static_cast<int16_t*>(p) = int16_t(v); break;
    case GD_CHAR: *static_cast<int8_t*>(p) = int8_t(v); break;
    default: InternalError(QStringLiteral("Invalid type for Integer control")); break;
    }
}

void CVXIntegerCtrl::CopyFromCaller()
{
    const void* p = m_item->value;
    switch (m_item->m_nItemType) {
    case GD_UCHAR: m_value = *static_cast<const uint8_t*>(p); break;
    case GD_USHORT: m_value = *static_cast<const uint16_t*>(p); break;
    // The cast wraps large values into negative ints; CopyToCaller reverses it with uint32_t, so
    // the round trip loses nothing.
    case GD_ULONG: m_value = int(*static_cast<const uint32_t*>(p)); break;
    case GD_SHORT: m_value = *static_cast<const int16_t*>(p); break;
    case GD_CHAR: m_value = *static_cast<const int8_t*>(p); break;
    default: InternalError(QStringLiteral("Invalid type for Integer control")); break;
    }
}

QString CVXIntegerCtrl::PrintText()
{
    const int kind = m_item->m_nItemType;
    // This prints the working value, not the text in the edit, so typing that has not been
    // exchanged yet does not appear. Unsigned types need %u, or a large GD_ULONG would print as
    // negative.
    const QString text = kind == GD_SHORT || kind == GD_CHAR
                             ? vx::FormatPrintf(QStringLiteral("%s : %d"), m_item->label, m_value)
                             : vx::FormatPrintf(QStringLiteral("%s : %u"), m_item->label, uint32_t(m_value));
    return WithBreak(*m_item, text);
}

void CVXIntegerCtrl::OnInitFunc()
{
    RunInitFunc();
}

void CVXIntegerCtrl::OnAuxFunc()
{
    RunAuxFunc(false);
}

// ---- float -------------------------------------------------------------------------------

QString CVXFloatCtrl::ValueText() const
{
    // The tens of the code are the width and the last digit is the number of decimals: 83 gives 8
    // and 3. The inner call turns "%%%d.%df" into "%8.3f", which the outer call applies to the
    // value.
    const int code = m_item->FormatCode();
    return vx::FormatPrintf(vx::FormatPrintf(QStringLiteral("%%%d.%df"), code / 10, code % 10), m_value);
}

void CVXFloatCtrl::ClassExchange(vx::DataExchange& dx, double& value)
{
    if (!dx.SaveAndValidate()) {
        // The text is set directly instead of through DDX_Text, so that it follows the field's own
        // format.
        dx.PrepareCtrl(this);
        setText(ValueText());
        return;
    }
    // An untouched field keeps its exact value, which the text shows rounded.
    if (!m_modified)
        return;
    double v = value;
    // The parsed float is widened back to double, so the working value equals what the caller's
    // float will hold: 0.1 becomes about 0.1000000015.
    if (m_item->m_nItemType == GD_FLOAT) {
        // A float takes no more than a float holds.
        float f = float(value);
        if (!vx::DDX_Text(dx, this, f))
            return;
        v = f;
    } else if (!vx::DDX_Text(dx, this, v)) {
        return;
    }
    if (v != value) {
        value = v;
        CopyToCaller(false);
    }
}

void CVXFloatCtrl::CopyToCaller(bool restore)
{
    // The stored type picks a 4-byte or an 8-byte write; any other item type writes nothing here
    // and is reported as an internal error.
    const double v = restore ? m_atAttach : m_value;
    if (m_item->m_nItemType == GD_FLOAT)
        *static_cast<float*>(m_item->value) = float(v);
    else if (m_item->m_nItemType == GD_DOUBLE)
        *static_cast<double*>(m_item->value) = v;
    else
        InternalError(QStringLiteral("Improper item type for Floating point control"));
}

void CVXFloatCtrl::CopyFromCaller()
{
    if (m_item->m_nItemType == GD_FLOAT)
        m_value = *static_cast<const float*>(m_item->value);
    else if (m_item->m_nItemType == GD_DOUBLE)
        m_value = *static_cast<const double*>(m_item->value);
    else
        InternalError(QStringLiteral("Invalid type for float control"));
}

QString CVXFloatCtrl::PrintText()
{
    // The line takes the text as shown, including typing that has not been saved yet.
    return WithBreak(*m_item, m_item->label + QStringLiteral(" : ") + text());
}

void CVXFloatCtrl::OnInitFunc()
{
    RunInitFunc();
}

// ---- text --------------------------------------------------------------------------------

namespace {

// A group held as a layer set becomes text again.
void GroupToText(CVXJob* job, CVXLayerGroup& group)
{
    // Only style 3 needs evaluating. The style becomes 2 together with the new text, so a second
    // call finds nothing left to convert; the second text is cleared whatever the style.
    if (group.GetStyle() == 3) {
        CVXLayerSet set;
        group.Evaluate(job, set);
        group.SetText(CVXReverseLayerGroupParser::FabricateText(job, set, 1));
        group.SetStyle(2);
    }
    group.SetSecondText({});
}

} // namespace

void CVXTextCtrl::AttachControl()
{
    // The conversion comes before the base class's first load, which reads the group through
    // GetText. The copy for Cancel is taken after it, so a restore brings back the group in its
    // text form.
    if (m_item->m_nItemType == GD_LAYERGROUP) {
        GroupToText(Run()->Job(), *Group());
        m_groupAtAttach = *Group();
    }
}

bool CVXTextCtrl::CheckLayerGroup(const QString& text)
{
    // The check runs on a temporary group with the caller's flags, so text that is refused never
    // reaches the caller's group.
    const CVXLayerGroup group(text, 2, Group()->GetFlags());
    CVXLayerGroupParser parser(Run()->Job(), group);
    if (parser.CheckSyntax() == 1)
        return true;
    // Evaluate is called for its message alone; the set it fills is thrown away.
    CVXLayerSet set;
    QString message;
    parser.Evaluate(set, &message);
    // With a job the message is reported through it; without one a message box has to do.
    if (CVXJob* job = Run()->Job())
        job->Warn(message, nullptr, 2);
    else
        MessageBoxText(message, vx::MB_OK | vx::MB_ICONEXCLAMATION);
    return false;
}

void CVXTextCtrl::ClassExchange(vx::DataExchange& dx, QString& value)
{
    dx.PrepareCtrl(this);
    if (!dx.SaveAndValidate()) {
        setText(value);
        return;
    }
    const QString t = text();
    // Text equal to the working value returns early, so an untouched layer group is neither parsed
    // nor written again.
    if (t == value)
        return;
    if (m_item->m_nItemType == GD_LAYERGROUP && !CheckLayerGroup(t)) {
        // Failing here leaves the working value and the caller's group as they were. Exchange then
        // skips the callback and keeps the field marked as modified.
        dx.Fail(this);
        return;
    }
    value = t;
    CopyToCaller(false);
}

void CVXTextCtrl::CopyToCaller(bool restore)
{
    // A restore puts back the whole saved group, style and flags included. A normal write replaces
    // the text only, and has to clear the second text and set style 2 so that the group matches
    // that text.
    if (m_item->m_nItemType == GD_LAYERGROUP) {
        CVXLayerGroup& group = *Group();
        if (restore) {
            group = m_groupAtAttach;
            return;
        }
        group.SetText(m_value);
        group.SetSecondText({});
        group.SetStyle(2);
        return;
    }
    *static_cast<QString*>(m_item->value) = restore ? m_atAttach : m_value;
}

void CVXTextCtrl::CopyFromCaller()
{
    if (m_item->m_nItemType == GD_LAYERGROUP)
        m_value = Group()->GetText();
    else
        m_value = *static_cast<const QString*>(m_item->value);
}

QString CVXTextCtrl::PrintText()
{
    return WithBreak(*m_item, m_item->label + QStringLiteral(" : ") + text());
}

void CVXTextCtrl::OnInitFunc()
{
    if (!m_item->item->initFunc)
        return;
    // The init function must find a usable text. A group whose text does not pass the syntax check
    // is marked style 3, which makes GroupToText replace the text with one made from the evaluated
    // layers.
    if (m_item->m_nItemType == GD_LAYERGROUP) {
        CVXLayerGroup& group = *Group();
        if (CVXLayerGroupParser(Run()->Job(), group, 1).CheckSyntax() != 1)
            group.SetStyle(3);
        GroupToText(Run()->Job(), group);
    }
    RunInitFunc();
}

void CVXTextCtrl::OnAuxFunc()
{
    // Text fields pass the item's parameter to the auxiliary function; integer fields and combo
    // boxes pass an empty one.
    RunAuxFunc(true);
}

// ---- toggles -----------------------------------------------------------------------------

template <class BASE>
void CVXToggleCtrl<BASE>::CopyToCaller(bool restore)
{
    const int v = restore ? this->m_atAttach : this->m_value;
    // GD_CHAR_TOGGLE is one byte and everything else is treated as two, so a wrong type would
    // reach into the neighbouring byte. The list box overrides both copy methods because its value
    // is an array.
    if (this->m_item->m_nItemType == GD_CHAR_TOGGLE)
        *static_cast<int8_t*>(this->m_item->value) = int8_t(v);
    else
        *static_cast<int16_t*>(this->m_item->value) = int16_t(v);
}

template <class BASE>
void CVXToggleCtrl<BASE>::CopyFromCaller()
{
    if (this->m_item->m_nItemType == GD_CHAR_TOGGLE)
        this->m_value = *static_cast<const int8_t*>(this->m_item->value);
    else
        this->m_value = *static_cast<const int16_t*>(this->m_item->value);
}

template <class BASE>
void CVXToggleCtrl<BASE>::Take(int index)
{
    // Choosing the current choice again ends here, so the callback does not run twice for the same
    // value.
    if (index == this->m_value)
        return;
    // The member is set first because CopyToCaller reads it, and the caller's variable is written
    // before the validation, whose callback may look at it.
    this->m_value = index;
    this->CopyToCaller(false);
    // This saving exchange is not used to read the control, as the index is already known. It
    // exists so that Validate has an exchange to fail and a control to fail on.
    vx::DataExchange dx(this->m_dialog, true);
    dx.PrepareCtrl(this);
    this->Validate(dx, this->m_value);
}

template <class BASE>
QString CVXToggleCtrl<BASE>::PrintText()
{
    return WithBreak(*this->m_item, ChoiceText(this->m_value));
}

template <class BASE>
QString CVXToggleCtrl<BASE>::ChoiceText(int index) const
{
    const QStringList& choices = this->m_item->choices;
    // An index outside the list, such as -1 or 4 with four choices, prints the "invalid" string
    // instead of indexing the list.
    const QString choice = index >= 0 && index < choices.size() ? choices[index] : LoadStringCached(IDS_INVALID);
    return vx::FormatPrintf(QStringLiteral("%s : %s"), this->m_item->label, choice);
}

CVXCombobox::CVXCombobox(CVXDialog* dialog) : CVXToggleCtrl<QComboBox>(dialog)
{
    // activated is sent for the user's choices only; setCurrentIndex during loading does not send
    // it, so a load never ends up in Take.
    connect(this, &QComboBox::activated, this, [this](int index) { Take(index); });
}

void CVXCombobox::AttachControl()
{
    // Clearing first keeps a second attach from listing the choices twice.
    clear();
    addItems(m_item->choices);
}

void CVXCombobox::ClassExchange(vx::DataExchange& dx, int& value)
{
    dx.PrepareCtrl(this);
    if (!dx.SaveAndValidate()) {
        // A value outside the list shows no selection: 5 with three choices sets index -1.
        setCurrentIndex(value >= 0 && value < count() ? value : -1);
        return;
    }
    const int index = currentIndex();
    // An empty selection does not overwrite the value. The 5 that showed nothing stays 5, and
    // Validate then refuses it against the range 0 to 2.
    if (index != value && index >= 0) {
        value = index;
        CopyToCaller(false);
    }
}

// A value that fails the range check returns before the callback, so the callback never sees it.
void CVXCombobox::Validate(vx::DataExchange& dx, int& value)
{
    // Without choices there is nothing to choose and nothing to refuse.
    if (count() > 0 && !vx::DDV_MinMaxInt(dx, value, 0, count() - 1))
        return;
    RunCallback();
}

void CVXCombobox::OnInitFunc()
{
    RunInitFunc();
}

void CVXCombobox::OnAuxFunc()
{
    RunAuxFunc(false);
}

void CVXRadioButton::AttachControl()
{
    // Every radio button has the page as parent: without a group of its own Qt would make all
    // of the page's radio buttons one group.
    m_group = new QButtonGroup(this);
    // The ids in the group are the choice numbers. This button is choice 0; the others are looked
    // up under the control ids that follow its own, so they must exist on the dialog before the
    // field is attached. An id without a button is skipped.
    m_group->setExclusive(true);
    m_group->addButton(this, 0);
    for (int i = 1; i < m_item->ChoiceCount(); ++i) {
        if (auto* b = qobject_cast<QAbstractButton*>(m_dialog->GetDlgItem(m_item->controlId + i)))
            m_group->addButton(b, i);
    }
    // idClicked comes from clicks, not from setChecked, so loading the group does not trigger
    // Select.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) { Select(index); });
}

void CVXRadioButton::Select(int index)
{
    if (index >= 0 && index < m_item->ChoiceCount())
        Take(index);
}

void CVXRadioButton::ClassExchange(vx::DataExchange& dx, int& value)
{
    dx.PrepareCtrl(this);
    if (!dx.SaveAndValidate()) {
        // No button is checked for a value outside the choices.
        m_group->setExclusive(false);
        // An exclusive group does not let its checked button be unchecked, which is why
        // exclusivity is lifted around this loop. A value of 7 with four buttons leaves all of
        // them unchecked.
        for (QAbstractButton* b : m_group->buttons())
            b->setChecked(m_group->id(b) == value);
        m_group->setExclusive(true);
        return;
    }
    // checkedId is -1 when no button is checked; the old value is then kept.
    const int index = m_group->checkedId();
    if (index >= 0 && index != value) {
        value = index;
        CopyToCaller(false);
    }
}

QString CVXRadioButton::PrintText()
{
    // The line follows the button that is checked, not the working value; with none checked it
    // prints the "invalid" string.
    return WithBreak(*m_item, ChoiceText(m_group->checkedId()));
}

CVXCheckbox::CVXCheckbox(CVXDialog* dialog) : CVXToggleCtrl<QCheckBox>(dialog)
{
    // clicked, unlike toggled, is not sent by setChecked, so loading does not count as a choice.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { Take(checked ? 1 : 0); });
}

void CVXCheckbox::ClassExchange(vx::DataExchange& dx, int& value)
{
    dx.PrepareCtrl(this);
    if (!dx.SaveAndValidate()) {
        // Any value but 0 shows as checked. Saving reduces it to 0 or 1, so a caller's 5 that is
        // still checked is written back as 1.
        setChecked(value != 0);
        return;
    }
    const int state = isChecked() ? 1 : 0;
    if (state != value) {
        value = state;
        CopyToCaller(false);
    }
}

QString CVXCheckbox::PrintText()
{
    return WithBreak(*m_item, vx::FormatPrintf(QStringLiteral("%s : [%s]"), m_item->label,
                                               isChecked() ? QStringLiteral("YES") : QStringLiteral("NO")));
}

CVXListbox::CVXListbox(CVXDialog* dialog) : CVXToggleCtrl<QListWidget>(dialog)
{
    setSelectionMode(QAbstractItemView::MultiSelection);
    // A change only marks the field; the array is written at the next saving exchange. The flag is
    // needed because setSelected sends this signal during loading too.
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_loading)
            m_modified = true;
    });
}

int CVXListbox::Count() const
{
    return m_item->ChoiceCount();
}

void CVXListbox::AttachControl()
{
    clear();
    addItems(m_item->choices);
    m_atAttachSelection.assign(Caller(), Caller() + Count());
}

void CVXListbox::CopyFromCaller()
{
    // This also gives the working selection its size, on which the indexing in ClassExchange
    // relies; it must run before the first exchange.
    m_selected.assign(Caller(), Caller() + Count());
}

void CVXListbox::CopyToCaller(bool restore)
{
    // Both directions write 0 or 1, whatever non-zero value the caller had stored.
    const std::vector<char>& from = restore ? m_atAttachSelection : m_selected;
    for (int i = 0; i < Count() && i < int(from.size()); ++i)
        Caller()[i] = from[size_t(i)] ? 1 : 0;
}

void CVXListbox::ClassExchange(vx::DataExchange& dx, int&)
{
    dx.PrepareCtrl(this);
    // The flag is cleared for each exchange, so Validate judges only the one just made.
    m_changed = false;
    if (!dx.SaveAndValidate()) {
        m_loading = true;
        for (int i = 0; i < count() && i < int(m_selected.size()); ++i)
            item(i)->setSelected(m_selected[size_t(i)] != 0);
        m_loading = false;
        return;
    }
    for (int i = 0; i < count() && i < Count(); ++i) {
        const char state = item(i)->isSelected() ? 1 : 0;
        // Both sides are compared as 0 or 1, so a caller's byte of 5 for a selected line is no
        // change. The loop reads every line before CopyToCaller runs, so the array is written from
        // a complete selection.
        if (state != (Caller()[i] ? 1 : 0))
            m_changed = true;
        m_selected[size_t(i)] = state;
    }
    if (m_changed)
        CopyToCaller(false);
}

void CVXListbox::Validate(vx::DataExchange&, int&)
{
    // The array is the value; a callback hears of it when it changed.
    if (m_changed)
        RunCallback();
}

QString CVXListbox::PrintText()
{
    // The chosen choices follow the label, each after a space: choices A and C of a label L print
    // as "L : A C".
    QString text = m_item->label + QStringLiteral(" :");
    for (int i = 0; i < Count() && i < int(m_selected.size()); ++i) {
        if (m_selected[size_t(i)])
            text += u' ' + m_item->choices[i];
    }
    return WithBreak(*m_item, text);
}

// ---- the auxiliary button ----------------------------------------------------------------

namespace {

// Our own pictures: an arrow for the auxiliary function, a folder for browsing.
QIcon AuxIcon(bool browse)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (browse) {
        p.setPen(QPen(QColor(120, 90, 20), 1));
        p.setBrush(QColor(240, 200, 90));
        QPainterPath folder;
        // The half-pixel coordinates place the one-pixel outline on whole pixels: a line centred
        // on 1.5 covers 1 to 2.
        folder.moveTo(1.5, 4.5);
        folder.lineTo(6.5, 4.5);
        folder.lineTo(8, 6);
        folder.lineTo(14.5, 6);
        folder.lineTo(14.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        p.drawPath(folder);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        const QPointF arrow[] = {{5, 3}, {12, 8}, {5, 13}};
        p.drawPolygon(arrow, 3);
    }
    return QIcon(pixmap);
}

} // namespace

CVXAuxButtonCtrl::CVXAuxButtonCtrl(QWidget* parent) : QToolButton(parent)
{
    // By default a tool button takes the focus by Tab only. A click must take it as well, so that
    // focusOutEvent can later tell the field that the button was left.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, [this] { OnClicked(); });
}

void CVXAuxButtonCtrl::Attach(CVXFieldCtrl* field, bool browse)
{
    m_field = field;
    m_browse = browse;
    setIcon(AuxIcon(browse));
    // The height is read here, so the button must have its final size before Attach: a height of
    // 18 gives an icon of 14.
    setIconSize(QSize(std::min(16, height() - 4), std::min(16, height() - 4)));
}

void CVXAuxButtonCtrl::OnClicked()
{
    if (!m_field)
        return;
    // The function called below may destroy the field. The QPointer then turns null, and the focus
    // is not set on a deleted widget.
    QPointer<QWidget> field = m_field->Widget();
    if (m_browse)
        m_field->OnBrowse();
    else
        m_field->OnAuxFunc();
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

void CVXAuxButtonCtrl::focusOutEvent(QFocusEvent* event)
{
    QToolButton::focusOutEvent(event);
    // Losing the focus to another window or a popup does not count as leaving the button, so
    // opening a file dialog does not set off the postponed check.
    if (m_field && m_browse && event->reason() != Qt::ActiveWindowFocusReason
        && event->reason() != Qt::PopupFocusReason)
        m_field->OnAuxButtonFocusLost();
}

// ---- the factory -------------------------------------------------------------------------

CVXFieldCtrl* CreateFieldCtrl(int controlClass, CVXDialog* dialog)
{
    // Each field is built with the dialog as its Qt parent, which deletes it; the caller must not.
    // An unknown class gives null, which the caller has to handle.
    switch (controlClass) {
    case CC_INTEGER: return new CVXIntegerCtrl(dialog);
    case CC_FLOAT: return new CVXFloatCtrl(dialog);
    case CC_FILENAME: return new CVXFilenameCtrl(dialog);
    case CC_TEXT: return new CVXTextCtrl(dialog);
    case CC_RADIO: return new CVXRadioButton(dialog);
    case CC_CHECKBOX: return new CVXCheckbox(dialog);
    case CC_LISTBOX: return new CVXListbox(dialog);
    case CC_COMBOBOX: return new CVXCombobox(dialog);
    case CC_DISTANCE: return new CVXDistanceCtrl(dialog);
    default: return nullptr;
    }
}

} // namespace vxgd
