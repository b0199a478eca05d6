/*
 * Turns Qt key events into Windows-style virtual keys and accelerator records, matches them
 * against tables of commands, and converts records to and from resource text. A pressed key
 * reaches this code through an application-wide event filter, which acts on the ShortcutOverride
 * event that Qt sends ahead of the key press. The filter walks from the receiving widget up
 * through its parents and offers the key to each command target on the way. When one takes it, the
 * filter also eats the key press that follows, so the key does not act twice.
 * InstallPreTranslateFilter must run after the application object exists.
 */
#include "vx/accelerator.h"

#include "vx/application.h"
#include "vx/commandtarget.h"
#include "vx/message.h"
#include "vx/progresspump.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QToolBar>

#include <charconv>
#include <cstring>

namespace vx {

namespace {

// Only Shift, Ctrl and Alt are carried over. The keypad and Meta modifiers are dropped, so they
// cannot make a record fail to match.
uint8_t ModifierFlags(Qt::KeyboardModifiers modifiers)
{
    uint8_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= FSHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= FCONTROL;
    if (modifiers & Qt::AltModifier)
        flags |= FALT;
    return flags;
}

// The part of fVirt that is compared with the pressed modifiers; it masks out FVIRTKEY and
// FNOINVERT, which say nothing about the keys held down.
constexpr uint8_t kModifierFlags = FSHIFT | FCONTROL | FALT;

// The US layout's punctuation: the unshifted and the shifted symbol of each key.
struct Punctuation {
    // The plain symbol also serves as the key's name in resource text, so OEM_PLUS is written "="
    // and not "+".
    uint16_t vk;
    char plain;
    char shifted;
};
constexpr Punctuation kPunctuation[] = {
    {VK::OEM_PLUS, '=', '+'},  {VK::OEM_MINUS, '-', '_'}, {VK::OEM_COMMA, ',', '<'}, {VK::OEM_PERIOD, '.', '>'},
    {VK::OEM_2, '/', '?'},     {VK::OEM_1, ';', ':'},     {VK::OEM_7, '\'', '"'},   {VK::OEM_4, '[', '{'},
    {VK::OEM_6, ']', '}'},     {VK::OEM_5, '\\', '|'},    {VK::OEM_3, '`', '~'},
};
// The shifted symbols of the digit row, '0' to '9'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Named keys, in the spelling of the resource text.
struct KeyName {
    uint16_t vk;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {VK::BACK, "Backspace"},   {VK::TAB, "Tab"},         {VK::CLEAR, "Clear"},       {VK::RETURN, "Enter"},
    {VK::PAUSE, "Pause"},      {VK::CANCEL, "Break"},    {VK::ESCAPE, "Esc"},        {VK::SPACE, "Space"},
    {VK::PRIOR, "PageUp"},     {VK::NEXT, "PageDown"},   {VK::END, "End"},           {VK::HOME, "Home"},
    {VK::LEFT, "Left"},        {VK::UP, "Up"},           {VK::RIGHT, "Right"},       {VK::DOWN, "Down"},
    {VK::SNAPSHOT, "PrintScreen"}, {VK::INSERT, "Insert"}, {VK::DELETE_, "Delete"}, {VK::HELP, "Help"},
    {VK::APPS, "Apps"},        {VK::MULTIPLY, "Num*"},   {VK::ADD, "Num+"},          {VK::SUBTRACT, "Num-"},
    {VK::DECIMAL, "Num."},     {VK::DIVIDE, "Num/"},
};

// Inverse of VirtualKeyFromName. Letters and digits have their ASCII code as virtual key, so the
// code is the name. A key with no name is written as hex, for example 0xC1 as "0xc1", which the
// parser reads back.
QString VirtualKeyName(uint16_t vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return QString(QChar(vk));
    if (vk >= VK::NUMPAD0 && vk <= VK::NUMPAD0 + 9)
        return QStringLiteral("Num%1").arg(vk - VK::NUMPAD0);
    if (vk >= VK::F1 && vk <= VK::F24)
        return QStringLiteral("F%1").arg(vk - VK::F1 + 1);
    for (const KeyName& k : kKeyNames) {
        if (k.vk == vk)
            return QString::fromLatin1(k.name);
    }
    for (const Punctuation& p : kPunctuation) {
        if (p.vk == vk)
            return QString(QChar(p.plain));
    }
    return QStringLiteral("0x%1").arg(vk, 2, 16, QLatin1Char('0'));
}

// Case matters: "A" is a key, "a" is not. One-character names are settled first, so "F" is the
// letter and "F5" the function key. Gives nothing for an unknown name.
std::optional<uint16_t> VirtualKeyFromName(const QString& name)
{
    if (name.size() == 1) {
        const QChar c = name[0];
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            return c.unicode();
        for (const Punctuation& p : kPunctuation) {
            if (c == QLatin1Char(p.plain))
                return p.vk;
        }
        return std::nullopt;
    }
    // Must come before the "Num" branch below, which accepts only a digit after the prefix and
    // would reject "Num+" or "Num/".
    for (const KeyName& k : kKeyNames) {
        if (name == QLatin1String(k.name))
            return k.vk;
    }
    // Reads the rest of the name from the given position as a decimal number. All of it must be
    // digits the parser consumes, so "F5x" fails instead of passing as F5.
    auto number = [&](qsizetype from) -> std::optional<int> {
        const QByteArray digits = name.mid(from).toLatin1();
        int value = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.isEmpty() || ec != std::errc() || ptr != digits.data() + digits.size())
            return std::nullopt;
        return value;
    };
    if (name.startsWith(QLatin1String("Num"))) {
        if (const std::optional<int> n = number(3); n && *n >= 0 && *n <= 9)
            return uint16_t(VK::NUMPAD0 + *n);
        return std::nullopt;
    }
    if (name.startsWith(u'F')) {
        // "F5" gives n = 5 and so F1 + 4; "F0" and "F25" are refused.
        if (const std::optional<int> n = number(1); n && *n >= 1 && *n <= 24)
            return uint16_t(VK::F1 + *n - 1);
        return std::nullopt;
    }
    if (name.startsWith(QLatin1String("0x"))) {
        const QByteArray hex = name.mid(2).toLatin1();
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
        // A virtual key fits in one byte and 0 means no key, hence the range 1 to 0xFF.
        if (!hex.isEmpty() && ec == std::errc() && ptr == hex.data() + hex.size() && value > 0 && value <= 0xFF)
            return uint16_t(value);
    }
    return std::nullopt;
}

// The character a key press types, for character records; 0 when none.
char16_t TypedChar(const QKeyEvent& event)
{
    const QString text = event.text();
    // Ctrl with a letter can yield a control character as text; isPrint turns it away so that the
    // key code below decides.
    if (text.size() == 1 && text[0].isPrint())
        return text[0].unicode();
    // Alt and Ctrl combinations may come without text: the key's own character stands in.
    const int key = event.key();
    // Qt's letter key codes are the capitals whatever Shift says, so the lower case is worked out
    // here: Alt+A without Shift gives 'a'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return char16_t((event.modifiers() & Qt::ShiftModifier) ? key : key - Qt::Key_A + 'a');
    if (key > Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return char16_t(key);
    return 0;
}

} // namespace

// Gives 0 for a key without a counterpart. The modifiers are not part of the result; they are read
// only to tell keypad keys apart and to recognise Ctrl+Pause.
uint16_t VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    // The keypad comes first because its digits and operators have virtual keys of their own:
    // keypad 7 is NUMPAD0 + 7, while the 7 of the main row is '7'.
    if (event.modifiers() & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return uint16_t(VK::NUMPAD0 + (key - Qt::Key_0));
        switch (key) {
        case Qt::Key_Asterisk: return VK::MULTIPLY;
        case Qt::Key_Plus: return VK::ADD;
        case Qt::Key_Minus: return VK::SUBTRACT;
        case Qt::Key_Slash: return VK::DIVIDE;
        case Qt::Key_Period:
        case Qt::Key_Comma: return VK::DECIMAL;
        default: break; // with NumLock off: the navigation keys below
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return uint16_t('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return uint16_t('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return uint16_t(VK::F1 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace: return VK::BACK;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab. It maps to the same key, and Shift stays in the event's
    // modifiers, so a "Shift+Tab" record matches.
    case Qt::Key_Backtab: return VK::TAB;
    case Qt::Key_Clear: return VK::CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK::RETURN;
    // Ctrl+Pause is Break on a PC keyboard, which has its own virtual key.
    case Qt::Key_Pause: return (event.modifiers() & Qt::ControlModifier) ? VK::CANCEL : VK::PAUSE;
    case Qt::Key_Cancel: return VK::CANCEL;
    case Qt::Key_Escape: return VK::ESCAPE;
    case Qt::Key_Space: return VK::SPACE;
    case Qt::Key_PageUp: return VK::PRIOR;
    case Qt::Key_PageDown: return VK::NEXT;
    case Qt::Key_End: return VK::END;
    case Qt::Key_Home: return VK::HOME;
    case Qt::Key_Left: return VK::LEFT;
    case Qt::Key_Up: return VK::UP;
    case Qt::Key_Right: return VK::RIGHT;
    case Qt::Key_Down: return VK::DOWN;
    case Qt::Key_Print: return VK::SNAPSHOT;
    case Qt::Key_Insert: return VK::INSERT;
    case Qt::Key_Delete: return VK::DELETE_;
    case Qt::Key_Help: return VK::HELP;
    case Qt::Key_Menu: return VK::APPS;
    default: break;
    }
    // With Shift held, Qt reports the symbol and not the key, so the symbol is traced back to its
    // key on the US layout: '?' gives OEM_2, and '%' is at index 5 of kShiftedDigits and gives
    // '5'.
    if (key > Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        for (const Punctuation& p : kPunctuation) {
            if (key == p.plain || key == p.shifted)
                return p.vk;
        }
        for (int d = 0; d < 10; ++d) {
            if (key == kShiftedDigits[d])
                return uint16_t('0' + d);
        }
    }
    return 0;
}

// Builds the record that describes a pressed key, with command 0. Ctrl+Shift+S gives key 'S' with
// FCONTROL and FSHIFT set. A modifier or lock key alone, or a key without a virtual key, gives an
// empty record.
Accel AccelOf(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return {};
    default:
        break;
    }
    const uint16_t vk = VirtualKeyOf(event);
    if (vk == 0)
        return {};
    return Accel{uint8_t(FVIRTKEY | FNOINVERT | ModifierFlags(event.modifiers())), vk, 0};
}

// Virtual-key records are tried before character records, whatever their order in the table;
// within each kind the first match wins. The result points into the table's own records, so it
// must not outlive a change to them.
const Accel* AcceleratorTable::Match(const QKeyEvent& event) const
{
    if (m_records.empty())
        return nullptr;
    const uint8_t modifiers = ModifierFlags(event.modifiers());
    if (const uint16_t vk = VirtualKeyOf(event)) {
        for (const Accel& r : m_records) {
            // The modifiers must be equal, not merely included: a record for Ctrl+S does not fire
            // on Ctrl+Shift+S.
            if ((r.fVirt & FVIRTKEY) && r.key == vk && (r.fVirt & kModifierFlags) == modifiers)
                return &r;
        }
    }
    if (const char16_t c = TypedChar(event)) {
        for (const Accel& r : m_records) {
            // Only Alt is compared, since Shift already shows in the character itself: 'a' and 'A'
            // are different records.
            if (!(r.fVirt & FVIRTKEY) && r.key == c && (r.fVirt & FALT) == (modifiers & FALT))
                return &r;
        }
    }
    return nullptr;
}

// True means that a record matched and its command was sent, not that the command had a handler.
// Without a match or a target nothing is sent and the key stays free for others.
bool TranslateAccelerator(const AcceleratorTable& table, const QKeyEvent& event, CommandTarget* target)
{
    const Accel* record = table.Match(event);
    if (!record || !target)
        return false;
    const uint32_t command = record->cmd;
    // The command goes in the low word, and a 1 in the high word marks it as coming from an
    // accelerator, as in WM_COMMAND. Command 57607 (0xE107) is sent as 0x1E107.
    GuardedDispatch(true, [&] { target->OnCommand(uintptr_t(command) | (uintptr_t(1) << 16), 0); });
    return true;
}

// Writes the form that ParseAccelKey reads, always in the order Ctrl, Shift, Alt. A character
// record is put in single quotes, which is what tells 'A' the character from A the key.
QString AccelKeyText(const Accel& record)
{
    QString text;
    if (record.fVirt & FCONTROL)
        text += QStringLiteral("Ctrl+");
    if (record.fVirt & FSHIFT)
        text += QStringLiteral("Shift+");
    if (record.fVirt & FALT)
        text += QStringLiteral("Alt+");
    if (record.fVirt & FVIRTKEY)
        return text + VirtualKeyName(record.key);
    return text + u'\'' + QChar(record.key) + u'\'';
}

// Reads modifier prefixes in any order, then a quoted character or a key name. The command is left
// for the caller to fill in.
std::optional<Accel> ParseAccelKey(const QString& text)
{
    Accel record;
    record.fVirt = FNOINVERT;
    QString rest = text.trimmed();
    const std::pair<const char*, uint8_t> prefixes[] = {{"Ctrl+", FCONTROL}, {"Shift+", FSHIFT}, {"Alt+", FALT}};
    // Passes over the prefixes until one pass finds none. "Alt+Ctrl+X" needs a second pass,
    // because Ctrl+ is tested before Alt+ has been removed.
    for (bool found = true; found;) {
        found = false;
        for (const auto& [prefix, flag] : prefixes) {
            // Something must remain after the prefix, so a bare "Ctrl+" is not cut down to
            // nothing; it then fails as an unknown key name.
            if (rest.startsWith(QLatin1String(prefix)) && rest.size() > qsizetype(strlen(prefix))) {
                // A modifier named twice, as in "Ctrl+Ctrl+A", makes the whole text invalid.
                if (record.fVirt & flag)
                    return std::nullopt;
                record.fVirt |= flag;
                rest = rest.mid(qsizetype(strlen(prefix)));
                found = true;
            }
        }
    }
    if (rest.size() == 3 && rest.startsWith(u'\'') && rest.endsWith(u'\'')) {
        const QChar c = rest[1];
        if (!c.isPrint() || c.unicode() > 0xFF)
            return std::nullopt;
        record.key = c.unicode();
        return record;
    }
    const std::optional<uint16_t> vk = VirtualKeyFromName(rest);
    if (!vk)
        return std::nullopt;
    // Set only on this path: a quoted character returned above without it, and Match tells the two
    // kinds of record apart by this flag.
    record.fVirt |= FVIRTKEY;
    record.key = *vk;
    return record;
}

// Works line by line in two states: with no table open it expects a header, otherwise a record or
// END. A table reaches the result only at its END and only without errors; parsing goes on after
// an error, so one run reports every bad line.
AcceleratorParse ParseAccelerators(const QByteArray& text)
{
    AcceleratorParse result;
    const QList<QByteArray> lines = text.split('\n');
    std::optional<uint32_t> table;
    std::vector<Accel> records;
    bool broken = false;
    // Reports the line counted from 1 and marks the open table as broken, so that END drops it
    // whole.
    auto fail = [&](qsizetype n, const QString& why) {
        result.errors << QStringLiteral("line %1: %2").arg(n + 1).arg(why);
        broken = true;
    };
    // Accepts plain decimal digits only; a sign, trailing characters or a value beyond 32 bits
    // gives nothing.
    auto number = [](const QString& word) -> std::optional<uint32_t> {
        const QByteArray digits = word.toLatin1();
        uint32_t value = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.isEmpty() || ec != std::errc() || ptr != digits.data() + digits.size())
            return std::nullopt;
        return value;
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = QString::fromUtf8(lines[n]).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // The split is at the last space because the key itself may be a quoted space: "' ' 100"
        // gives the key "' '" and the command 100.
        const qsizetype space = line.lastIndexOf(u' ');
        const QString first = space < 0 ? line : line.left(space).trimmed();
        const QString last = space < 0 ? QString() : line.mid(space + 1);
        if (!table) {
            const std::optional<uint32_t> id = number(last);
            if (first != QLatin1String("ACCELERATORS") || !id) {
                // No table is open, so there is nothing to mark as broken. After a bad header the
                // lines that follow are reported here too, until a good header comes.
                result.errors << QStringLiteral("line %1: expected ACCELERATORS and a table id").arg(n + 1);
                continue;
            }
            table = *id;
            records.clear();
            broken = false;
            continue;
        }
        if (line == QLatin1String("END")) {
            // The first table with an id is kept and the later one dropped. This is checked before
            // the insert, which would otherwise replace the first.
            if (result.tables.contains(*table))
                fail(n, QStringLiteral("table %1 appears twice").arg(*table));
            if (!broken)
                result.tables.insert(*table, std::move(records));
            table.reset();
            continue;
        }
        const std::optional<Accel> key = ParseAccelKey(first);
        const std::optional<uint32_t> command = number(last);
        // The command is stored in 16 bits, and 0 is what a record without a command carries, so
        // only 1 to 65535 is accepted.
        if (!key || !command || *command == 0 || *command > 0xFFFF) {
            fail(n, QStringLiteral("expected a key and a command id"));
            continue;
        }
        Accel record = *key;
        record.cmd = uint16_t(*command);
        records.push_back(record);
    }
    // The text ended inside a table; its records are dropped, while the tables closed before it
    // stay.
    if (table)
        result.errors << QStringLiteral("table %1 has no END").arg(*table);
    return result;
}

namespace {

// Tells whether the widget takes typed text at the moment; a read-only editor does not, so plain
// keys may act as accelerators there.
bool IsEditableText(const QWidget* w)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QTextEdit*>(w))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(w))
        return !edit->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    return qobject_cast<const QKeySequenceEdit*>(w) != nullptr;
}

// Any key without Ctrl or Alt counts, apart from the function keys. Delete, Enter and the arrows
// are therefore left to an editor too, while F5 or Ctrl+S can still reach an accelerator.
bool TypesText(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return !(event.key() >= Qt::Key_F1 && event.key() <= Qt::Key_F35);
}

} // namespace

// Offers the key to the command targets from start up to and including its window; true once one
// of them consumes it.
bool PreTranslateKey(QWidget* start, const QKeyEvent& event)
{
    if (!start || (IsEditableText(start) && TypesText(event)))
        return false;
    // A guarded pointer, because a handler may delete the very widget it was called on, for
    // instance by closing its window. The walk then ends with the key not consumed.
    for (QPointer<QWidget> w = start; w;) {
        if (CommandTarget* target = AsCommandTarget(w)) {
            bool consumed = false;
            GuardedDispatch(false, [&] { consumed = target->PreTranslateMessage(event); });
            if (consumed)
                return true;
        }
        if (!w)
            return false;
        // A floating bar keeps its main window as parent; the walk goes on there.
        if (w->isWindow() && !qobject_cast<QDockWidget*>(w) && !qobject_cast<QToolBar*>(w))
            break;
        w = w->parentWidget();
    }
    return false;
}

namespace {

// Keeps two things between events: which override was already walked, so parents do not repeat it,
// and which key press is still to be swallowed.
class PreTranslateFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride: {
            auto* key = static_cast<QKeyEvent*>(event);
            // An override that nobody takes travels up to the parents; the walk ran once.
            if (m_walked && IsSameKey(*key))
                return false;
            // The same event object reaches the top-level QWindow before the focus widget;
            // only a delivery to a widget counts as the walk.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget)
                return false;
            // Recorded before the walk and whatever its outcome, since an override that nobody
            // consumes is the one delivered again to the parents.
            Remember(*key);
            // While the progress pump is active no key is translated, so accelerators start no
            // commands then.
            if (ProgressPump::Active() || !PreTranslateKey(widget, *key))
                return false;
            // Accepting the override stops Qt from running a shortcut of its own for this key. Qt
            // then delivers it as an ordinary key press, which the KeyPress case has to swallow.
            key->accept();
            m_swallowKey = key->key();
            m_swallow = true;
            // The key press that would have announced the activity is swallowed: the idle work
            // after a command (bars, menus, the coordinates) is due all the same.
            if (Application* app = AppPtr())
                app->ArmIdle();
            return true;
        }
        case QEvent::KeyPress: {
            m_walked = false;
            if (!m_swallow)
                return false;
            // Cleared before the comparison, so the mark covers one press at most; a different key
            // passes through and does not leave a later press to be lost.
            m_swallow = false;
            return static_cast<QKeyEvent*>(event)->key() == m_swallowKey;
        }
        case QEvent::KeyRelease:
            m_walked = false;
            return false;
        default:
            return false;
        }
    }

private:
    // The address alone is not enough, because a later event can be created at the same place;
    // key, modifiers and timestamp must agree too. The stored pointer is compared and never
    // dereferenced.
    bool IsSameKey(const QKeyEvent& key) const
    {
        return &key == m_event && key.key() == m_key && key.modifiers() == m_modifiers
            && key.timestamp() == m_timestamp;
    }
    void Remember(const QKeyEvent& key)
    {
        m_walked = true;
        m_event = &key;
        m_key = key.key();
        m_modifiers = key.modifiers();
        m_timestamp = key.timestamp();
    }

    bool m_walked = false;
    const QKeyEvent* m_event = nullptr;
    int m_key = 0;
    Qt::KeyboardModifiers m_modifiers;
    quint64 m_timestamp = 0;
    bool m_swallow = false;
    int m_swallowKey = 0;
};

// Becomes null when the application deletes the filter, so a later application object can get a
// new one.
QPointer<PreTranslateFilter> g_preTranslate;

} // namespace

// Repeated calls install the filter once, and a call without an application object does nothing.
// The application owns the filter as its parent.
void InstallPreTranslateFilter()
{
    auto* app = QCoreApplication::instance();
    if (!app || g_preTranslate)
        return;
    g_preTranslate = new PreTranslateFilter(app);
    app->installEventFilter(g_preTranslate);
}

} // namespace vx
