// Keyboard mnemonics: the worked examples, the written-back labels, and the library's counting
// version against the literal steps on random sets.

#include "gdtest.h"
#include "mnemonics_reference.h"

#include <random>

namespace {

using namespace gdtest;
using namespace vxgd;

// Turns plain label lists into entries, lets the library choose the positions and compares the
// outcome in two ways: fixed examples check the finished labels, random sets check the raw
// positions against the literal algorithm. Two further tests go through a whole run, where the
// page's buttons and a radio group's choices join in. Entries start at position -1, so a label
// nobody assigns reads as unmarked.
std::vector<MnemonicEntry> Entries(const QStringList& labels)
{
    std::vector<MnemonicEntry> entries;
    for (const QString& l : labels)
        entries.push_back({l, -1});
    return entries;
}

QStringList Marked(const std::vector<MnemonicEntry>& entries)
{
    QStringList out;
    for (const MnemonicEntry& e : entries)
        out << InsertMnemonic(e.label, e.position);
    return out;
}

TEST(Mnemonics, TheWorkedExamples)
{
    struct Case {
        QStringList labels;
        QStringList marked;
    };
    const QStringList buttons = {"&OK", "&Cancel", "&Help"};
    // In the third set s belongs to "&Size", so "Side" and "Sort" both start empty. "Side" takes
    // i. "Sort" could then only steal, but s and o are held by fixed labels and nobody holds r or
    // t, so it stays unmarked.
    const Case cases[] = {
        {buttons + QStringList{"Layer 1", "Layer 2", "Layer 3"}, buttons + QStringList{"Layer &1", "Layer &2", "Layer &3"}},
        {buttons + QStringList{"Width", "Height", "Offset"}, buttons + QStringList{"&Width", "Hei&ght", "Offs&et"}},
        {buttons + QStringList{"&Size", "Side", "Sort"}, buttons + QStringList{"&Size", "S&ide", "Sort"}},
        {{"Start X", "Start Y"}, {"&Start X", "Start &Y"}},
        {buttons + QStringList{"Left", "Right", "Center"}, buttons + QStringList{"&Left", "R&ight", "Cente&r"}},
        // The number counts from the first numbered label, modulo 10.
        {{"Pad 11", "Pad 12"}, {"Pad 1&1", "Pad 1&2"}},
        // A '&' at the end marks nothing and keeps the label as it is.
        {{"Name&", "Name"}, {"Name&", "&Name"}},
        {{"Fish && Chips", "Fries"}, {"Fish && Chips", "&Fries"}},
    };
    for (const Case& c : cases) {
        std::vector<MnemonicEntry> entries = Entries(c.labels);
        AssignMnemonics(entries);
        EXPECT_EQ(Marked(entries), c.marked) << c.labels.join(',').toStdString();
    }
    std::vector<MnemonicEntry> none;
    AssignMnemonics(none);
    EXPECT_TRUE(none.empty());
}

TEST(Mnemonics, ThePageSetReservesTheButtonsAndRadioChoicesWithoutOneGetABlank)
{
    // Choices that cannot all get a letter: the last ones get a blank instead.
    const QString choices[3] = {"OK", "Help", "Cancel"};
    int16_t v = 0;
    QString a, b;
    // Three choices make the toggle a radio group, and its texts are the very words whose first
    // letters the page's buttons use.
    GetdataItem items[] = {Item(&v, GD_SHORT_TOGGLE, 3, "Which"), Item(&a, GD_TEXT, 5, "Print"),
                           Item(&b, GD_TEXT, 5, "")};
    items[0].choices = choices;
    CVXGetdata run(nullptr, 0, items, 3);
    ASSERT_TRUE(run.BuildSetupItems());
    const auto& s = run.SetupItems();
    EXPECT_EQ(s[0].label, "Which") << "a radio group's choices take the mnemonics, not its label";
    EXPECT_EQ(s[1].label, "Print") << "p is the Print button's, and no label holds a letter it could take";
    for (const QString& c : s[0].choices)
        EXPECT_TRUE(c.contains(u'&') || c.endsWith(u' ')) << c.toStdString();
    EXPECT_EQ(s[2].label, "") << "an empty label stays empty";
    EXPECT_EQ(items[0].label, "Which") << "the caller's records keep their texts";
}

TEST(Mnemonics, APageOfButtonsOnlyRunsNoAssignment)
{
    int v = 0;
    GetdataItem item = Item(&v, GD_ULONG, 4, "");
    CVXGetdata run(nullptr, 0, &item, 1);
    ASSERT_TRUE(run.BuildSetupItems());
    EXPECT_EQ(run.SetupItems()[0].label, "");
}

QString RandomLabel(std::mt19937& rng)
{
    // Few characters, so that labels collide and every step has work.
    static const QString alphabet = QStringLiteral("aAbBcCdDeE12 &\tXyZ\u00e9\u00c9\u0434") + QChar(0);
    // Both bounds are inclusive, hence the size less one. A length of 0 is wanted, as empty labels
    // take their own path through the steps. The alphabet also holds the null character, which the
    // reference uses as its sign for no choice.
    std::uniform_int_distribution<int> length(0, 9), pick(0, int(alphabet.size()) - 1);
    QString label;
    for (int i = length(rng); i > 0; --i)
        label += alphabet[pick(rng)];
    return label;
}

TEST(Mnemonics, TheLibraryChoosesAsTheLiteralStepsDo)
{
    // The fixed seed makes a failing round come back when the test is run again with the same
    // standard library.
    std::mt19937 rng(20260117);
    for (int round = 0; round < 1500; ++round) {
        std::uniform_int_distribution<int> count(0, 40);
        QStringList labels = {"&OK", "&Cancel", "&Help"};
        for (int i = count(rng); i > 0; --i)
            labels << RandomLabel(rng);
        std::vector<MnemonicEntry> fast = Entries(labels);
        // Copied before either version runs, because both write their positions into the entries
        // they are given.
        std::vector<MnemonicEntry> literal = fast;
        AssignMnemonics(fast);
        ReferenceAssignMnemonics(literal);
        for (size_t i = 0; i < fast.size(); ++i)
            ASSERT_EQ(fast[i].position, literal[i].position)
                << "round " << round << " label " << i << ": " << labels.join('|').toStdString();
    }
}

} // namespace
