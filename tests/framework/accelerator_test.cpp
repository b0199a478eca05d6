// Accelerator tables: matching a key press to a record, the key names of the resource text, and
// the pre-translation walk that brings keys to the tables.

#include "vx/accelerator.h"
#include "vx/frame.h"
#include "vx/test/testsupport.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Parses the records as the table with ID 1 and hands back that one. A parse error is only an
// EXPECT failure, because an ASSERT can't be used in a function that returns a value. The caller
// then goes on with a default-made table, and its own checks fail as well.
vx::AcceleratorTable Table(const QByteArray& records)
{
    const vx::AcceleratorParse parse = vx::ParseAccelerators("ACCELERATORS 1\n" + records + "END\n");
    EXPECT_TRUE(parse.errors.isEmpty()) << parse.errors.join('\n').toStdString();
    return vx::AcceleratorTable(parse.tables.value(1));
}

// One key press and the command it should give. The text is what the key event carries as typed
// characters, and it is empty where the press types nothing, as with Alt or a function key.
struct MatchCase {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int command; // 0: no record matches
};

TEST(Accelerators, VirtualKeysBeforeCharactersAndTheFirstRecordWins)
{
    // The order of the records matters. '*' (100) stands before Shift+8 (113) and Num* (110), so a
    // plain first-match search would give 100 for all three stars. W is bound twice to show that
    // 106, the earlier record, wins.
    const vx::AcceleratorTable table = Table("  '*' 100\n  Ctrl+Shift+= 101\n  '=' 102\n  Alt+'=' 103\n  A 104\n"
                                             "  Shift+A 105\n  W 106\n  W 107\n  Num5 108\n  Ctrl+Num5 109\n"
                                             "  Num* 110\n  Apps 111\n  Alt+Backspace 112\n  Shift+8 113\n"
                                             "  Ctrl+Break 114\n  Num. 115\n");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // The event names a character's key where the record names a physical one. Shift and 8 arrive
    // as Key_Asterisk and must get back to the 8 key, and Ctrl+Shift+= arrives as Key_Plus. Only
    // the keypad modifier tells Num5 from the 5 of the digit row.
    const MatchCase cases[] = {
        {"typed star", Qt::Key_Asterisk, none, "*", 100},
        {"shifted 8 is the key, before the character", Qt::Key_Asterisk, Qt::ShiftModifier, "*", 113},
        {"keypad star", Qt::Key_Asterisk, Qt::KeypadModifier, "*", 110},
        {"Ctrl+Shift+= arrives as plus", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+", 101},
        {"typed equals", Qt::Key_Equal, none, "=", 102},
        {"Alt with the character", Qt::Key_Equal, Qt::AltModifier, "", 103},
        {"letter", Qt::Key_A, none, "a", 104},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", 105},
        {"modifiers must match exactly", Qt::Key_A, Qt::ControlModifier, "\x01", 0},
        {"first of two records", Qt::Key_W, none, "w", 106},
        {"keypad 5", Qt::Key_5, Qt::KeypadModifier, "5", 108},
        {"Ctrl and keypad 5", Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier, "", 109},
        {"digit row 5 is not the keypad", Qt::Key_5, none, "5", 0},
        {"keypad point", Qt::Key_Period, Qt::KeypadModifier, ".", 115},
        {"context-menu key", Qt::Key_Menu, none, "", 111},
        {"Alt+Backspace", Qt::Key_Backspace, Qt::AltModifier, "", 112},
        {"Ctrl+Pause is Break", Qt::Key_Pause, Qt::ControlModifier, "", 114},
        {"unbound key", Qt::Key_F2, none, "", 0},
    };
    for (const MatchCase& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
        const vx::Accel* record = table.Match(event);
        // A press without a record gives a null pointer, which is counted as command 0. No record
        // in the table may therefore use 0.
        EXPECT_EQ(record ? record->cmd : 0, c.command) << c.what;
    }
}

TEST(Accelerators, KeyTextsRoundTripAndBadOnesAreRefused)
{
    // Each text must come back letter for letter, so only spellings that AccelKeyText itself
    // writes belong in this list.
    for (const char* text : {"A", "Ctrl+Shift+F12", "Alt+'='", "'^'", "Num0", "Num9", "Num*", "Num+", "Num-",
                             "Num.", "Num/", "Apps", "Ctrl+Break", "Alt+Enter", "Shift+Delete", "Space", "F24",
                             "Ctrl+=", "Shift+-", "Ctrl+Alt+'@'", "Ctrl+Left", "Esc", "PageDown"}) {
        const std::optional<vx::Accel> record = vx::ParseAccelKey(QString::fromLatin1(text));
        ASSERT_TRUE(record) << text;
        EXPECT_TRUE(record->fVirt & vx::FNOINVERT) << text;
        EXPECT_EQ(vx::AccelKeyText(*record), QString::fromLatin1(text));
    }
    // An unquoted = names a key, so FVIRTKEY is set and the key is OEM_PLUS. The quoted '!' below
    // is a character, so its record has no FVIRTKEY.
    EXPECT_EQ(vx::ParseAccelKey("Ctrl+Shift+=")->fVirt, vx::FVIRTKEY | vx::FNOINVERT | vx::FSHIFT | vx::FCONTROL);
    EXPECT_EQ(vx::ParseAccelKey("Ctrl+Shift+=")->key, vx::VK::OEM_PLUS);
    EXPECT_EQ(vx::ParseAccelKey("'!'")->fVirt, vx::FNOINVERT);
    // Refused are a missing key, a doubled modifier, function keys outside F1 to F24, a lower-case
    // key name, and quotes around more than one character.
    for (const char* bad : {"", "Ctrl+", "Ctrl+Ctrl+A", "F25", "F0", "Num10", "a", "'ab'", "Foo", "Shift+Num"})
        EXPECT_FALSE(vx::ParseAccelKey(QString::fromLatin1(bad))) << bad;

    // A table with a bad line is left out whole; the others stay.
    const vx::AcceleratorParse parse =
        vx::ParseAccelerators("ACCELERATORS 1\n  A 5\nEND\r\nACCELERATORS 2\n  Hyper+A 6\nEND\n"
                              "ACCELERATORS 3\n  B 0\nEND\nACCELERATORS 4\n  C 7\n");
    EXPECT_EQ(parse.tables.keys(), QList<uint32_t>{1});
    // The three errors belong to the unknown modifier Hyper in table 2, command 0 in table 3 and
    // the missing END of table 4.
    EXPECT_EQ(parse.errors.size(), 3);
}

constexpr uint32_t ID_FIRST = 100;
// Lies inside the range 100 to 110 that OnKeyCommand serves, so the command would be recorded if
// its disabled state were not respected.
constexpr uint32_t ID_DISABLED = 103;

// Records the ID of each command that really runs, in order.
class KeyFrame : public vx::MDIFrameWnd {
    VX_DECLARE_COMMAND_MAP()
public:
    void OnKeyCommand(int id) { commands << id; }
    void OnUpdateDisabled(vx::CmdUI& ui) { ui.Enable(false); }
    QList<int> commands;
};

const vx::CommandMap* KeyFrame::ThisCommandMap()
{
    // The map is a static local, so it is built on the first call and the returned pointer stays
    // valid. It is chained to the map of MDIFrameWnd.
    static const vx::CommandMap map = vx::CommandMapOf<KeyFrame>(vx::MDIFrameWnd::ThisCommandMap())
                                          .OnCommandRange(ID_FIRST, ID_FIRST + 10, &KeyFrame::OnKeyCommand)
                                          .OnUpdate(ID_DISABLED, &KeyFrame::OnUpdateDisabled)
                                          .Done();
    return &map;
}

// A bar that takes F3 for itself before the frame's table sees it.
class F3Taker : public QWidget, public vx::CommandTarget {
public:
    // Returning true ends the walk for this key, so record 104 for F3 in the frame's table is
    // never run.
    bool PreTranslateMessage(const QKeyEvent& event) override
    {
        if (event.key() != Qt::Key_F3)
            return false;
        ++taken;
        return true;
    }
    int taken = 0;
};

using vx::test::PressKey;

TEST(PreTranslation, TheWalkReachesTheFramesTableAndTextEditsKeepTheirTypedKeys)
{
    KeyFrame frame;
    frame.SetAccelerators(Table("  A 100\n  Ctrl+A 101\n  F2 102\n  F3 104\n  B 103\n"));
    auto* dock = new QDockWidget(&frame);
    auto* taker = new F3Taker;
    auto* edit = new QLineEdit(taker);
    dock->setWidget(taker);
    frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->setFloating(true); // a floating bar's keys still reach the main window's table

    // The frame has a record for a plain A, but the edit would type that key, so the walk leaves
    // it alone. Ctrl+A types nothing and goes to the table.
    EXPECT_FALSE(PressKey(edit, Qt::Key_A, Qt::NoModifier, "a"));
    EXPECT_TRUE(PressKey(edit, Qt::Key_A, Qt::ControlModifier, "\x01"));
    EXPECT_TRUE(PressKey(edit, Qt::Key_F2));
    EXPECT_TRUE(PressKey(edit, Qt::Key_F3));
    // 100 is missing because the edit kept its letter, and 104 because the bar took F3 first.
    EXPECT_EQ(frame.commands, (QList<int>{101, 102}));
    EXPECT_EQ(taker->taken, 1);
    EXPECT_EQ(edit->text(), "a"); // typed, and Ctrl+A did not reach the edit as select-all
    EXPECT_FALSE(edit->hasSelectedText());

    // A key of a disabled command is taken and runs nothing.
    frame.commands.clear();
    // Sent to the frame itself, so no text edit holds the key back and the record for B is found.
    EXPECT_TRUE(PressKey(&frame, Qt::Key_B, Qt::NoModifier, "b"));
    EXPECT_TRUE(frame.commands.isEmpty());

    // A table installed now acts from the next key.
    frame.SetAccelerators(Table("  A 105\n"));
    EXPECT_TRUE(PressKey(&frame, Qt::Key_A, Qt::NoModifier, "a"));
    // The new table replaces the old one as a whole, so F2 has no record any more.
    EXPECT_FALSE(PressKey(&frame, Qt::Key_F2));
    EXPECT_EQ(frame.commands, QList<int>{105});
}

} // namespace
