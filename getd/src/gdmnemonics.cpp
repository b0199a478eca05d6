/*
 * Picks a character to mark in each label through a series of passes over Work items that run
 * parallel to the entries. Labels with their own '&' are settled first, so that the passes see
 * their characters as taken; each pass then works on what the one before left, from digits and
 * first letters to taking characters over from other labels. Changes of choice go through
 * Counts::Choose, since the passes trust its totals instead of scanning. At the end the characters
 * are turned into positions in the untouched labels, which InsertMnemonic can use.
 */
#include "gdmnemonics.h"

#include <algorithm>
#include <functional>
#include <array>
#include <unordered_map>
#include <vector>

namespace vxgd {

namespace {

constexpr int kMaxText = 100;

bool IsAlnum(QChar c)
{
    return c.isLetter() || c.isDigit();
}

char16_t Lower(QChar c)
{
    return c.toLower().unicode();
}

// A chosen of 0 means no character yet. fixed is set for a label with its own '&' or a digit from
// Numbering, and the later passes leave such an entry alone.
struct Work {
    QString text;        // the label's first 100 characters without its '&', up to a tab
    QString fullText;    // the same, beyond a tab (the numbering looks at all of it)
    char16_t chosen = 0; // lower case
    bool fixed = false;
};

// The assignment keeps, per lower-case character, how many entries have chosen it and how
// many texts contain it, so that "no other entry ..." is a look-up instead of a scan.
class Counts {
public:
    int Chosen(char16_t c) const { return m_chosen.Get(c); }
    int Containing(char16_t c) const { return m_contains.Get(c); }
    // The old character is given back before the new one is counted, so choosing the same one
    // again leaves its total unchanged. Setting w.chosen directly would leave the totals wrong for
    // the passes that follow.
    void Choose(Work& w, char16_t c)
    {
        if (w.chosen)
            m_chosen.Add(w.chosen, -1);
        w.chosen = c;
        if (c)
            m_chosen.Add(c, 1);
    }
    // Each character counts once per text, however often it occurs: "Banana" adds one each for a,
    // b and n. MoveTarget relies on this when it subtracts 1 for the holder's own text.
    void AddText(const QString& text)
    {
        std::vector<char16_t> set;
        set.reserve(size_t(text.size()));
        for (QChar c : text)
            set.push_back(Lower(c));
        std::sort(set.begin(), set.end());
        set.erase(std::unique(set.begin(), set.end()), set.end());
        for (char16_t c : set)
            m_contains.Add(c, 1);
    }

private:
    // Latin-1 in an array, the rest of the plane in a map.
    class Table {
    public:
        int Get(char16_t c) const
        {
            if (c < 256)
                return m_low[c];
            auto it = m_high.find(c);
            return it == m_high.end() ? 0 : it->second;
        }
        void Add(char16_t c, int delta)
        {
            if (c < 256)
                m_low[c] += delta;
            else
                m_high[c] += delta;
        }

    private:
        std::array<int, 256> m_low{};
        std::unordered_map<char16_t, int> m_high;
    };
    Table m_chosen;
    Table m_contains;
};

// Whether no entry but self has chosen c.
bool FreeFor(const Counts& counts, const Work& self, char16_t c)
{
    // The entry's own choice is taken off, so a character it holds alone still counts as free for
    // it: 1 - 1 = 0.
    return counts.Chosen(c) - (self.chosen == c ? 1 : 0) == 0;
}

bool ContainsLower(const QString& text, char16_t c)
{
    for (QChar t : text) {
        if (Lower(t) == c)
            return true;
    }
    return false;
}

// The first letter or digit, lower case; 0 when none.
char16_t FirstAlnum(const QString& text)
{
    for (QChar c : text) {
        if (IsAlnum(c))
            return Lower(c);
    }
    return 0;
}

// The last digit of the first number in text, or -1.
int FirstNumberMod10(const QString& text)
{
    // digit stays -1 until a number begins, and the first other character after it ends the
    // search: "Item 12 of 30" gives 2.
    int digit = -1;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else if (digit >= 0)
            break;
    }
    return digit;
}

void Numbering(std::vector<Work>& work, Counts& counts)
{
    // One digit reserved by a label's own '&' switches the numbering off for the whole set, so the
    // two schemes do not mix.
    for (const Work& w : work) {
        if (w.fixed && w.chosen >= u'0' && w.chosen <= u'9')
            return;
    }
    size_t first = work.size();
    int start = -1;
    for (size_t i = 0; i < work.size(); ++i) {
        if (work[i].fixed)
            continue;
        start = FirstNumberMod10(work[i].fullText);
        if (start >= 0) {
            first = i;
            break;
        }
    }
    if (start < 0)
        return;
    int counted = 0;
    int digit = start;
    for (size_t i = first; i < work.size() && counted < 10; ++i) {
        if (!work[i].fixed && work[i].fullText.contains(QChar(u'0' + digit))) {
            ++counted;
            digit = (digit + 1) % 10;
        }
    }
    if (counted == 0)
        return;
    int assigned = 0;
    digit = start;
    // Hands out consecutive digits, wrapping after 9: "9 Nine", "10 Ten", "11 Eleven" start at 9
    // and get 9, 0 and 1. A label without the expected digit is passed over while that digit waits
    // for the next label. Ten is the limit, as the digits would repeat after that.
    for (size_t i = 0; i < work.size() && assigned < 10; ++i) {
        Work& w = work[i];
        if (!w.fixed && w.fullText.contains(QChar(u'0' + digit))) {
            counts.Choose(w, char16_t(u'0' + digit));
            w.fixed = true;
            ++assigned;
            digit = (digit + 1) % 10;
        }
    }
}

// With "Open" before "Output File", the first takes o, and the second finds o taken and falls back
// on its later capital, f. An entry that finds neither keeps 0 for the passes after this one.
void FirstLettersAndCapitals(std::vector<Work>& work, Counts& counts)
{
    for (Work& w : work) {
        if (w.fixed)
            continue;
        qsizetype at = -1;
        for (qsizetype i = 0; i < w.text.size(); ++i) {
            if (IsAlnum(w.text[i])) {
                at = i;
                break;
            }
        }
        if (at < 0)
            continue;
        const char16_t first = Lower(w.text[at]);
        if (FreeFor(counts, w, first)) {
            counts.Choose(w, first);
            continue;
        }
        for (qsizetype i = at + 1; i < w.text.size(); ++i) {
            if (w.text[i].isUpper() && FreeFor(counts, w, Lower(w.text[i]))) {
                counts.Choose(w, Lower(w.text[i]));
                break;
            }
        }
    }
}

void Duplicates(std::vector<Work>& work, Counts& counts)
{
    // Entries without a character are duplicates of each other too.
    int without = 0;
    for (const Work& w : work)
        without += w.chosen == 0 ? 1 : 0;
    for (Work& w : work) {
        if (w.fixed)
            continue;
        // While several entries lack a character, each takes its first free letter or digit. When
        // a single one is left, it is not served here but in Stealing, which may get it a better
        // letter.
        const bool duplicate = w.chosen ? counts.Chosen(w.chosen) > 1 : without > 1;
        if (!duplicate)
            continue;
        for (QChar c : w.text) {
            if (IsAlnum(c) && FreeFor(counts, w, Lower(c))) {
                // Tested before Choose, which overwrites the 0 that this count depends on.
                if (w.chosen == 0)
                    --without;
                counts.Choose(w, Lower(c));
                break;
            }
        }
    }
}

// Where holder can move to instead of wanted, or 0.
char16_t MoveTarget(const Counts& counts, const Work& holder, const Work& stealer, char16_t wanted)
{
    // First choice is a character found in the holder's text alone; the 1 taken off is the
    // holder's own text. wanted cannot come out of this loop, because the stealer's text contains
    // it too.
    for (QChar c : holder.text) {
        // A blank or a NUL marks nothing.
        if (c == u' ' || c.isNull())
            continue;
        const char16_t l = Lower(c);
        // In no other entry's text, in either case.
        if (counts.Containing(l) - 1 == 0)
            return l;
    }
    // Second choice is a letter or digit that other texts may contain but that no entry besides
    // these two has chosen. wanted has to be excluded here, since the holder's own claim on it is
    // subtracted.
    for (QChar c : holder.text) {
        if (c == u' ' || !IsAlnum(c))
            continue;
        const char16_t l = Lower(c);
        if (l == wanted)
            continue;
        const int others = counts.Chosen(l) - (holder.chosen == l ? 1 : 0) - (stealer.chosen == l ? 1 : 0);
        if (others == 0)
            return l;
    }
    return 0;
}

// The entries that hold each character and may give it up (not fixed), last entry first.
class Holders {
public:
    // Walking backwards puts the indexes in each list in descending order, the order that Move
    // keeps with its greater<int> search.
    explicit Holders(const std::vector<Work>& work)
    {
        for (int k = int(work.size()) - 1; k >= 0; --k) {
            if (!work[size_t(k)].fixed && work[size_t(k)].chosen)
                m_by[work[size_t(k)].chosen].push_back(k);
        }
    }
    const std::vector<int>& Of(char16_t c) const
    {
        static const std::vector<int> none;
        auto it = m_by.find(c);
        return it == m_by.end() ? none : it->second;
    }
    void Move(int k, char16_t from, char16_t to)
    {
        // k must be in the list of from, as the result of find is erased without a test. A from of
        // 0 stands for an entry that held nothing and is in no list.
        if (from) {
            std::vector<int>& v = m_by[from];
            v.erase(std::find(v.begin(), v.end(), k));
        }
        std::vector<int>& v = m_by[to];
        v.insert(std::upper_bound(v.begin(), v.end(), k, std::greater<int>()), k);
    }

private:
    std::unordered_map<char16_t, std::vector<int>> m_by;
};

// With "Open" and "Oval", Open holds o and Oval has nothing. Oval wants o, and Open can move to p,
// which no other label contains, so Open ends with p and Oval with o.
void Stealing(std::vector<Work>& work, Counts& counts)
{
    const int n = int(work.size());
    Holders holders(work);
    for (int s = 0; s < n; ++s) {
        Work& stealer = work[size_t(s)];
        if (stealer.fixed || stealer.chosen || stealer.text.isEmpty())
            continue;
        bool done = false;
        for (qsizetype i = 0; i < stealer.text.size() && !done; ++i) {
            if (!IsAlnum(stealer.text[i]))
                continue;
            const char16_t wanted = Lower(stealer.text[i]);
            for (int k : holders.Of(wanted)) {
                Work& holder = work[size_t(k)];
                const char16_t target = MoveTarget(counts, holder, stealer, wanted);
                if (!target)
                    continue;
                counts.Choose(holder, target);
                counts.Choose(stealer, wanted);
                // This erases from the very list the loop is walking, so the loop has to be left
                // right afterwards, as the break does.
                holders.Move(k, wanted, target);
                // The stealer becomes a holder itself, so an entry further down can take the
                // character from it in turn.
                holders.Move(s, 0, wanted);
                done = true;
                break;
            }
        }
    }
}

// An entry with a later character changes to its first letter or digit if no other entry holds
// that. Choose updates the totals at once, so the character given up is open to the entries after
// it.
void FirstLettersAgain(std::vector<Work>& work, Counts& counts)
{
    for (Work& w : work) {
        if (w.fixed)
            continue;
        const char16_t first = FirstAlnum(w.text);
        if (first && FreeFor(counts, w, first))
            counts.Choose(w, first);
    }
}

// Helps an entry whose first letter is held by a later one that could use its character instead:
// if "Open" has p and a later "Output" has o, they trade. Both characters stay in use once each,
// so no new duplicate arises.
void Swapping(std::vector<Work>& work, Counts& counts)
{
    const size_t n = work.size();
    for (size_t i = 0; i < n; ++i) {
        Work& a = work[i];
        if (a.fixed)
            continue;
        const char16_t first = FirstAlnum(a.text);
        if (a.chosen == first || !first || !a.chosen)
            continue;
        for (size_t k = i + 1; k < n; ++k) {
            Work& b = work[k];
            if (b.fixed || b.chosen != first || !ContainsLower(b.text, a.chosen))
                continue;
            const char16_t mine = a.chosen;
            counts.Choose(a, first);
            counts.Choose(b, mine);
            break;
        }
    }
}

// The chosen character in the case of its first occurrence, preferring a later capital.
char16_t WithCase(const Work& w)
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < w.text.size(); ++i) {
        if (Lower(w.text[i]) == w.chosen) {
            first = i;
            break;
        }
    }
    if (first < 0)
        return w.chosen;
    const QChar c = w.text[first];
    if (c.isLower()) {
        for (qsizetype i = first + 1; i < w.text.size(); ++i) {
            // In "Save As" a chosen a is first found in lower case at 1, but the capital at 5 is
            // preferred. The second test passes over letters such as 'ß' that are their own upper
            // case.
            if (w.text[i] == c.toUpper() && w.text[i] != c)
                return w.text[i].unicode();
        }
    }
    return c.unicode();
}

} // namespace

void AssignMnemonics(std::vector<MnemonicEntry>& entries)
{
    if (entries.empty())
        return;
    std::vector<Work> work(entries.size());
    Counts counts;
    for (size_t i = 0; i < entries.size(); ++i) {
        const QString& label = entries[i].label;
        Work& w = work[i];
        QString text = label;
        const qsizetype amp = label.indexOf(u'&');
        if (amp >= 0) {
            // A '&' at the very end still fixes the label but reserves no character.
            w.fixed = true;
            if (amp + 1 < label.size())
                counts.Choose(w, Lower(label[amp + 1]));
            text.remove(amp, 1);
        }
        w.fullText = text.left(kMaxText);
        const qsizetype tab = w.fullText.indexOf(u'\t');
        w.text = tab >= 0 ? w.fullText.left(tab) : w.fullText;
        counts.AddText(w.text);
    }

    // Numbering comes first because its digits become fixed. The passes need the totals of all
    // labels, so none may run before the loop above is complete.
    Numbering(work, counts);
    FirstLettersAndCapitals(work, counts);
    Duplicates(work, counts);
    Stealing(work, counts);
    FirstLettersAgain(work, counts);
    Swapping(work, counts);

    for (size_t i = 0; i < entries.size(); ++i) {
        const QString& label = entries[i].label;
        const Work& w = work[i];
        int& pos = entries[i].position;
        const qsizetype amp = label.indexOf(u'&');
        if (amp >= 0) {
            // The index of the '&' is also where its character stands once the '&' is removed: 1
            // for "E&xit".
            pos = int(amp);
            continue;
        }
        if (!w.chosen) {
            pos = -1;
            continue;
        }
        // The search is case-sensitive, hence WithCase. Digits are searched from the end to mark
        // the last digit of a number: in "11 Eleven" the 1 at index 1.
        const QChar c(w.fixed ? w.chosen : WithCase(w));
        pos = int(c.isDigit() ? label.lastIndexOf(c) : label.indexOf(c));
    }
}

QString InsertMnemonic(const QString& label, int position)
{
    // A position equal to the length is allowed and appends the '&'. A label that has one already
    // is returned as it is, so it does not get a second.
    if (position < 0 || position > label.size() || label.contains(u'&'))
        return label;
    QString out = label;
    out.insert(position, u'&');
    return out;
}

} // namespace vxgd
