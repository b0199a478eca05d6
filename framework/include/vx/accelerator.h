#pragma once
// Accelerator tables and the pre-translation of keys. A table holds records {flags, key, command}
// in the platform's accelerator layout: a virtual-key record matches a key with exactly its
// Shift, Ctrl and Alt state; a character record matches the typed character with its Alt state.
// The first matching record wins. Keys reach the tables through one application event filter
// that acts on ShortcutOverride, before any Qt shortcut or the widget sees the key: from the
// focus widget up to its window, each command target is asked PreTranslateMessage, and the first
// that answers true consumes the key.

#include <QByteArray>
#include <QKeyCombination>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QKeyEvent;
class QWidget;

namespace vx {

class CommandTarget;

// Record flags.
inline constexpr uint8_t FVIRTKEY = 0x01;
inline constexpr uint8_t FNOINVERT = 0x02;
inline constexpr uint8_t FSHIFT = 0x04;
inline constexpr uint8_t FCONTROL = 0x08;
inline constexpr uint8_t FALT = 0x10;
inline constexpr uint8_t kAccelFlagMask = 0x1F;

// Virtual-key codes the program's tables use.
namespace VK {
inline constexpr uint16_t CANCEL = 0x03, BACK = 0x08, TAB = 0x09, CLEAR = 0x0C, RETURN = 0x0D, PAUSE = 0x13,
                          ESCAPE = 0x1B, SPACE = 0x20, PRIOR = 0x21, NEXT = 0x22, END = 0x23, HOME = 0x24,
                          LEFT = 0x25, UP = 0x26, RIGHT = 0x27, DOWN = 0x28, SNAPSHOT = 0x2C, INSERT = 0x2D,
                          DELETE_ = 0x2E, HELP = 0x2F, APPS = 0x5D, NUMPAD0 = 0x60, MULTIPLY = 0x6A, ADD = 0x6B,
                          SUBTRACT = 0x6D, DECIMAL = 0x6E, DIVIDE = 0x6F, F1 = 0x70, F24 = 0x87, OEM_1 = 0xBA,
                          OEM_PLUS = 0xBB, OEM_COMMA = 0xBC, OEM_MINUS = 0xBD, OEM_PERIOD = 0xBE, OEM_2 = 0xBF,
                          OEM_3 = 0xC0, OEM_4 = 0xDB, OEM_5 = 0xDC, OEM_6 = 0xDD, OEM_7 = 0xDE;
}

struct Accel {
    uint8_t fVirt = 0;
    uint16_t key = 0;
    uint16_t cmd = 0;
    bool operator==(const Accel&) const = default;
};

class AcceleratorTable {
public:
    AcceleratorTable() = default;
    explicit AcceleratorTable(std::vector<Accel> records) : m_records(std::move(records)) {}

    const std::vector<Accel>& Records() const { return m_records; }
    bool IsEmpty() const { return m_records.empty(); }

    // The first record that matches the key press, or null: virtual-key records first, then
    // character records.
    const Accel* Match(const QKeyEvent& event) const;

private:
    std::vector<Accel> m_records;
};

// The virtual-key code of a key event (0 when it has none): letters, digits, F1-F24 and the
// navigation keys one to one; keypad keys by the keypad modifier; punctuation by the US layout,
// a shifted symbol as its unshifted key (Ctrl+Shift+= arrives as '+').
uint16_t VirtualKeyOf(const QKeyEvent& event);
// The virtual-key record of a key press (0 key when it is a modifier alone or has no code).
Accel AccelOf(const QKeyEvent& event);

// Runs the command of the first matching record on target, as a key command (code 1), and
// answers true: the key is consumed even when the command is disabled. False when nothing
// matches or the table is empty.
bool TranslateAccelerator(const AcceleratorTable& table, const QKeyEvent& event, CommandTarget* target);

// The key of a record as text ("Ctrl+Shift+F12", "Num5", "Alt+'='"); the same names the
// resource text uses.
QString AccelKeyText(const Accel& record);
// The record of a key text; nothing when the text names no key. Records from text carry
// FNOINVERT, as every record of the program's tables does.
std::optional<Accel> ParseAccelKey(const QString& text);

// Accelerator resources as text:
//     ACCELERATORS <id>
//       <key> <command id>
//     END
// with keys as ParseAccelKey reads them. Blank lines and lines starting with '#' are comments;
// CRLF and LF both end a line. A table with an error is left out whole.
struct AcceleratorParse {
    QMap<uint32_t, std::vector<Accel>> tables;
    QStringList errors; // "line N: problem"
};
AcceleratorParse ParseAccelerators(const QByteArray& text);

// The pre-translation walk from start: each command target from start up to its window (a
// floating bar goes on to its main window) is asked PreTranslateMessage; true when one consumed
// the key. An editable text widget at start keeps a key that types text (no Ctrl, no Alt, not a
// function key) for itself.
bool PreTranslateKey(QWidget* start, const QKeyEvent& event);
// Installs (once) the application filter that runs the walk on ShortcutOverride and swallows
// the key press of a consumed key.
void InstallPreTranslateFilter();

} // namespace vx
