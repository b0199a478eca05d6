// Keyboard shortcuts: the program's tables, the shortcut file and profile value, the Shortcuts
// page with its key dialog, and keys reaching the main frame through the filter.

#include "commandtable.h"
#include "lumoraapp.h"
#include "mainframe.h"
#include "shortcutfile.h"
#include "shortcutpage.h"
#include "shortcuttable.h"

#include "foundation/vxdlg.h"
#include "vx/application.h"
#include "vx/profile.h"
#include "vx/resources.h"
#include "vx/test/testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vx::test::ModalDriverSeam;
using vx::test::Prompter;
using vx::test::ScriptedUiSeam;

// Turns lines such as "Ctrl+Shift+S 33109" into records: the text before the last space is parsed
// as the key, and the rest is the decimal command id. A quoted key, as in "'!' 33146", becomes a
// character record without FVIRTKEY.
std::vector<vx::Accel> Records(std::initializer_list<const char*> lines)
{
    std::vector<vx::Accel> records;
    for (const char* line : lines) {
        const QString text = QString::fromLatin1(line);
        const qsizetype space = text.lastIndexOf(u' ');
        std::optional<vx::Accel> r = vx::ParseAccelKey(text.left(space));
        EXPECT_TRUE(r) << line;
        r->cmd = uint16_t(text.mid(space + 1).toUInt());
        records.push_back(*r);
    }
    return records;
}

// The records as a sorted multiset, for comparing sets whose order the lists leave open.
std::vector<std::tuple<int, int, int>> Sorted(const std::vector<vx::Accel>& records)
{
    // Duplicates are kept, so a record that a set holds twice must be expected twice as well.
    std::vector<std::tuple<int, int, int>> out;
    for (const vx::Accel& r : records)
        out.emplace_back(r.fVirt, r.key, r.cmd);
    std::sort(out.begin(), out.end());
    return out;
}

class Shortcuts : public testing::Test {
protected:
    // Declared before scope, which is built from it, and so destroyed after it.
    vx::FolderResourceProvider resources{":/lumora"};
    vx::test::ScopedResources scope{resources};
    // The table's Load and Save work on this temporary profile, which starts without any saved
    // shortcuts.
    vx::test::TempProfile profile;
    QTemporaryDir dir;

    // Returns a table of its own to each caller, so a test can bind, remove or reload without
    // touching another's records.
    static CVXShortcutTable Defaults()
    {
        CVXShortcutTable table;
        table.LoadDefaults();
        return table;
    }
};

TEST_F(Shortcuts, TheDefaultAndCompatibilitySetsHoldTheirRecords)
{
    CVXShortcutTable table = Defaults();
    const std::vector<vx::Accel> defaults = table.Records();
    ASSERT_EQ(defaults.size(), 131u);
    EXPECT_TRUE(std::all_of(defaults.begin(), defaults.end(), [](const vx::Accel& r) { return r.fVirt & vx::FNOINVERT; }));
    // A few records as the platform stores them.
    const vx::Accel expected[] = {
        {vx::FNOINVERT, '!', 33146},
        {vx::FVIRTKEY | vx::FNOINVERT | vx::FSHIFT | vx::FCONTROL, vx::VK::OEM_PLUS, 32785},
        {vx::FNOINVERT | vx::FALT, '=', 33147},
        {vx::FVIRTKEY | vx::FNOINVERT, vx::VK::NUMPAD0 + 5, 32783},
        {vx::FVIRTKEY | vx::FNOINVERT | vx::FCONTROL, vx::VK::NUMPAD0 + 5, 32784},
        {vx::FVIRTKEY | vx::FNOINVERT, vx::VK::APPS, 32833},
        {vx::FVIRTKEY | vx::FNOINVERT | vx::FALT, vx::VK::BACK, 57643},
        {vx::FNOINVERT, '^', 33125},
    };
    // The two ends are checked by position; the other sample records may stand anywhere in the
    // table.
    EXPECT_EQ(defaults.front(), expected[0]);
    EXPECT_EQ(defaults.back(), expected[7]);
    for (const vx::Accel& e : expected)
        EXPECT_NE(std::find(defaults.begin(), defaults.end(), e), defaults.end()) << vx::AccelKeyText(e).toStdString();
    // W is bound twice; Draw Wait comes first and works.
    EXPECT_EQ(defaults[size_t(table.FindKey(*vx::ParseAccelKey("W")))].cmd, 32936);

    // Describes a compatibility set by its difference from the defaults. A key that changes its
    // command appears in both lists: the DOS set removes "A 32901" and adds "A 32906". The count
    // is a second check on the lists: 131 - 23 + 38 = 146 for DOS and 131 - 9 + 26 = 148 for 4.1.
    struct Derived {
        const char* name;
        void (CVXShortcutTable::*load)();
        size_t count;
        std::vector<vx::Accel> removed;
        std::vector<vx::Accel> added;
    };
    const Derived sets[] = {
        {"DOS", &CVXShortcutTable::LoadDosCompatible, 146,
         Records({"'*' 32815", "'=' 32788", "Alt+'=' 33147", "A 32901", "Ctrl+A 33122", "Shift+A 32906",
                  "Shift+E 33527", "'I' 33154", "Ctrl+I 32834", "Alt+I 33130", "Ctrl+M 32816", "Alt+M 32790",
                  "Ctrl+N 57600", "Ctrl+O 57601", "Ctrl+R 33117", "Alt+R 33119", "Shift+R 32789", "Shift+S 33120",
                  "Ctrl+Shift+S 33109", "Ctrl+V 57637", "F5 32937", "F6 57680", "W 32933"}),
         Records({"= 32815",       "= 32788",       "Alt+= 32785",   "Shift+= 32783", "Shift+- 32784",
                  "A 32906",       "Ctrl+A 32901",  "Alt+A 33122",   "Alt+C 33135",   "Alt+D 33141",
                  "Alt+E 32780",   "Shift+E 32897", "Shift+G 32899", "'I' 33149",     "Alt+I 32834",
                  "J 32902",       "Alt+J 32900",   "Alt+L 32838",   "Ctrl+M 57667",  "Alt+M 32816",
                  "N 33110",       "Ctrl+N 32898",  "Ctrl+O 33120",  "Alt+O 33148",   "Ctrl+R 33119",
                  "Alt+R 33117",   "Shift+R 32842", "Alt+S 33109",   "Shift+S 32898", "Alt+T 33116",
                  "U 57643",       "Ctrl+V 33128",  "Alt+V 33142",   "F10 32861",     "F5 33134",
                  "F6 57604",      "F8 33127",      "Num* 32815"})}, // Num* Select All twice
        {"4.1", &CVXShortcutTable::LoadV41Compatible, 148,
         Records({"A 32901", "'I' 33154", "Shift+M 32905", "Ctrl+N 57600", "Ctrl+O 57601", "Ctrl+R 33117",
                  "Ctrl+Shift+R 33152", "F6 57680", "Ctrl+Insert 57634"}),
         Records({"Shift+8 32815",       "A 32906",          "Ctrl+Shift+A 33122", "Ctrl+Shift+B 33140",
                  "Ctrl+Shift+C 33135",  "Ctrl+Shift+D 33141", "Ctrl+Shift+E 32780", "'I' 33149",
                  "J 32902",             "Ctrl+J 32900",     "Ctrl+Shift+K 33143", "Shift+M 32790",
                  "N 33110",             "Ctrl+N 32898",     "Ctrl+O 33120",       "Ctrl+Shift+O 33148",
                  "Ctrl+R 33119",        "Ctrl+Shift+R 33117", "Ctrl+Shift+T 33116", "U 57643",
                  "Ctrl+Shift+F11 32814", "F6 57604",        "F7 57601",           "F9 33112",
                  "Ctrl+Insert 57637",   "Ctrl+Shift+Z 33007"})},
    };
    // One table takes both sets in turn, so the 4.1 pass also shows that loading replaces what the
    // DOS pass left instead of adding to it.
    for (const Derived& set : sets) {
        SCOPED_TRACE(set.name);
        (table.*set.load)();
        EXPECT_EQ(table.Records().size(), set.count);
        std::vector<vx::Accel> expectedSet = defaults;
        for (const vx::Accel& r : set.removed) {
            auto it = std::find(expectedSet.begin(), expectedSet.end(), r);
            // A listed record that the defaults lack must end the test here, because erasing the
            // end iterator is undefined. Only one match is erased for each entry, which leaves a
            // second equal record in place.
            ASSERT_NE(it, expectedSet.end()) << vx::AccelKeyText(r).toStdString();
            expectedSet.erase(it);
        }
        expectedSet.insert(expectedSet.end(), set.added.begin(), set.added.end());
        EXPECT_EQ(Sorted(table.Records()), Sorted(expectedSet));
    }
    // Unlike the sets above, the reset is compared in order too: with two records for W, the order
    // decides which command runs.
    table.ResetToDefaults();
    EXPECT_EQ(table.Records(), defaults);
}

TEST_F(Shortcuts, TheFileRoundTripsByteForByteAndAnEmptyFileIsAnEmptyTable)
{
    // The layout is a 16-bit count followed by six bytes a record: flags, key and command, each a
    // little-endian word. Ctrl+Shift+F12 has flags 0x0F (virtual key, no invert, Shift, Control),
    // key 0x7B and command 57607 = 0xE107, stored as 07 E1. Two records take 2 + 2 * 6 = 14 bytes;
    // the length is passed because the bytes contain zeros.
    const std::vector<vx::Accel> two = Records({"Ctrl+Shift+F12 57607", "'!' 33146"});
    EXPECT_EQ(WriteShortcutRecords(two), QByteArray("\x02\x00"
                                                     "\x0F\x00\x7B\x00\x07\xE1"
                                                     "\x02\x00\x21\x00\x7A\x81",
                                                     14));
    CVXShortcutTable table = Defaults();
    const QString path = dir.filePath("keys.acc");
    ASSERT_TRUE(table.SaveToFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.size(), 2 + 131 * 6);
    EXPECT_EQ(bytes, WriteShortcutRecords(table.Records()));
    CVXShortcutTable loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.Records(), table.Records());
    // Loading by path leaves the table's own file name unset.
    EXPECT_TRUE(loaded.GetFileName().isEmpty());

    // Saving over a file replaces it whole; no records load as an empty table.
    ASSERT_TRUE(CVXShortcutTable().SaveToFile(path));
    file.seek(0);
    // Two bytes are the zero count alone. That is a valid file, while one of no bytes at all
    // counts as damaged in the next test.
    EXPECT_EQ(QFile(path).size(), 2);
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.GetSize(), 0);

    // The escaped count from 65,535 records on.
    const std::vector<vx::Accel> many(65535, vx::Accel{vx::FVIRTKEY, 'A', 1});
    // 65,535 is 0xFFFF, the value that marks an escaped count, so it can't be a plain count
    // itself. The mark is followed by the real count in 32 bits, here FF FF 00 00; 65,534 is the
    // largest count that fits the short form.
    const QByteArray escaped = WriteShortcutRecords(many);
    EXPECT_EQ(escaped.left(6), QByteArray("\xFF\xFF\xFF\xFF\x00\x00", 6));
    EXPECT_EQ(ReadShortcutRecords(escaped)->size(), 65535u);
}

TEST_F(Shortcuts, ADamagedFileOrProfileValueIsNamedAndChangesNothing)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each entry breaks one rule of the layout. A count of 2 needs 14 bytes but gets 8; the short
    // escape has two of its four count bytes; the huge count, 4,294,967,295, would overflow 32
    // bits when multiplied by the record size; and flags 0x21 hold 0x20, which is outside the five
    // known bits (0x1F).
    const Case cases[] = {
        {"empty", QByteArray()},
        {"one byte", QByteArray("\x01", 1)},
        {"count above the records", QByteArray("\x02\x00\x01\x00\x41\x00\x01\x00", 8)},
        {"short escaped count", QByteArray("\xFF\xFF\x01\x00", 4)},
        {"huge escaped count", QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\x01\x00\x41\x00\x01\x00", 12)},
        {"unknown flag bits", QByteArray("\x01\x00\x21\x00\x41\x00\x01\x00", 8)},
    };
    const CVXShortcutTable defaults = Defaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("bad.acc");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        // A filled table is used because an empty one could not show that a failed load leaves the
        // records alone.
        CVXShortcutTable table = Defaults();
        // The answer is queued first, since the message comes up inside the load.
        Prompter().Answer(vx::IDOK);
        EXPECT_FALSE(table.LoadFromFile(path));
        EXPECT_EQ(table.Records(), defaults.Records());
        ASSERT_FALSE(Prompter().Log().isEmpty());
        EXPECT_TRUE(Prompter().Log().back().text.contains(path)) << Prompter().Log().back().text.toStdString();
    }
    Prompter().Answer(vx::IDOK);
    EXPECT_FALSE(CVXShortcutTable().LoadFromFile(dir.filePath("missing.acc")));
    EXPECT_TRUE(Prompter().Log().back().text.contains("missing.acc"));

    // Nothing saved loads nothing, quietly; a damaged value is named with the profile's file.
    const int messages = int(Prompter().Log().size());
    CVXShortcutTable table;
    EXPECT_FALSE(table.Load());
    EXPECT_EQ(Prompter().Log().size(), messages);
    // A count of five with no records behind it.
    vx::AppProfile().WriteProfileBinary(ShortcutsSection(), ShortcutsKey(), QByteArray("\x05\x00", 2));
    Prompter().Answer(vx::IDOK);
    EXPECT_FALSE(table.Load());
    EXPECT_TRUE(Prompter().Log().back().text.contains(profile.Path()));
    table.Assign(defaults);
    // Saving overwrites the damaged value, so the same key can be read again afterwards.
    ASSERT_TRUE(table.Save());
    CVXShortcutTable again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Records(), defaults.Records());
}

TEST_F(Shortcuts, BindingAKeyReplacesItsRecordsSoTheNewOneWorks)
{
    CVXShortcutTable table = Defaults();
    const vx::Accel w = *vx::ParseAccelKey("W");
    table.Bind(w, 57600);
    // Both records for W go and one comes in: 131 - 2 + 1 = 130. If the second old record stayed,
    // it would come back to life once the new one was removed, and the last lookup would find it.
    EXPECT_EQ(table.GetSize(), 130);
    EXPECT_EQ(table.Records()[size_t(table.FindKey(w))].cmd, 57600);
    table.RemoveAt(table.FindKey(w));
    EXPECT_EQ(table.FindKey(w), -1);
}

// A frame that records the view commands its keys run; Select All is disabled.
class KeyedFrame : public CMainFrame {
    VX_DECLARE_COMMAND_MAP()
public:
    KeyedFrame() : CMainFrame(nullptr) {}
    void OnViewCommand(int id) { commands << id; }
    void OnUpdateSelectAll(vx::CmdUI& ui) { ui.Enable(false); }
    // Ids in the order they ran, so a test can check both which commands a key reached and how
    // often.
    QList<int> commands;
};

const vx::CommandMap* KeyedFrame::ThisCommandMap()
{
    // Chained to the main frame's map, so commands not listed here still find their handlers
    // there. It is static because callers keep only a pointer. Select All gets a working handler
    // as well as the disabling update, so that an unchanged list proves the update stopped it and
    // not a missing handler.
    static const vx::CommandMap map = vx::CommandMapOf<KeyedFrame>(CMainFrame::ThisCommandMap())
                                          .OnCommandRange(32783, 32784, &KeyedFrame::OnViewCommand)
                                          .OnCommand(32815, [](KeyedFrame& f) { f.commands << 32815; })
                                          .OnUpdate(32815, &KeyedFrame::OnUpdateSelectAll)
                                          .Done();
    return &map;
}

using vx::test::PressKey;

TEST_F(Shortcuts, KeysReachTheFramesCommandsThroughTheInstalledTable)
{
    KeyedFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
    vx::Application app;
    // The keys below are sent after the frame is made the main window and the table is installed.
    app.SetMainWnd(&frame);
    CVXShortcutTable table = Defaults();
    table.Install();
    // A child of the frame, which owns it; its keys are tested against the same installed table.
    auto* edit = new QLineEdit(&frame);
    EXPECT_TRUE(PressKey(&frame, Qt::Key_5, Qt::KeypadModifier, "5"));
    EXPECT_TRUE(PressKey(&frame, Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier));
    EXPECT_TRUE(PressKey(&frame, Qt::Key_Plus, Qt::KeypadModifier, "+"));
    // The keypad's 5 and + both run 32783, and Ctrl with the keypad's 5 runs 32784, hence the
    // repeated first id.
    EXPECT_EQ(frame.commands, (QList<int>{32783, 32784, 32783}));
    // '*' is Select All, which is disabled: the key is taken and runs nothing.
    EXPECT_TRUE(PressKey(&frame, Qt::Key_Asterisk, Qt::ShiftModifier, "*"));
    EXPECT_EQ(frame.commands.size(), 3);
    // Typed into a text field, keys stay text.
    EXPECT_FALSE(PressKey(edit, Qt::Key_Asterisk, Qt::ShiftModifier, "*"));
    EXPECT_FALSE(PressKey(edit, Qt::Key_5, Qt::KeypadModifier, "5"));
    // Both keys are bound in the table and ran or were taken on the frame above, yet here they
    // arrive as characters.
    EXPECT_EQ(edit->text(), "*5");
    EXPECT_EQ(frame.commands.size(), 3);
}

} // namespace
