// The mnemonic steps written out literally, entry against entry, for comparing with the library's
// counting version on random label sets.

#include "mnemonics_reference.h"

namespace gdtest {

namespace {

// Picks a mnemonic character for each label by running numbered passes over a private table of
// records, then writes only the resulting position back into the entries. Each pass depends on the
// choices left by the ones before it, so their order is part of the result. Characters are held in
// lower case, a null character means none chosen yet, and a fixed record is skipped by later
// passes as a receiver but still blocks its character for others.
struct Rec {
    QString text;  // up to a tab
    QString full;  // beyond the tab
    QChar chosen;  // lower case; null: none
    bool fixed = false;
};

bool Alnum(QChar c)
{
    return c.isLetter() || c.isDigit();
}

QChar Low(QChar c)
{
    return c.toLower();
}

// The caller passes c in lower case, since chosen is stored that way. Records without a choice are
// skipped, so a null character in a label never matches them.
bool ChosenByOther(const std::vector<Rec>& r, size_t self, QChar c)
{
    for (size_t k = 0; k < r.size(); ++k) {
        if (k != self && !r[k].chosen.isNull() && r[k].chosen == c)
            return true;
    }
    return false;
}

// Looks at every character of the other texts, not just the chosen ones; fixed entries count too.
bool InOtherText(const std::vector<Rec>& r, size_t self, QChar c)
{
    for (size_t k = 0; k < r.size(); ++k) {
        if (k == self)
            continue;
        for (QChar t : r[k].text) {
            if (Low(t) == c)
                return true;
        }
    }
    return false;
}

QChar FirstAlnum(const QString& text)
{
    for (QChar c : text) {
        if (Alnum(c))
            return Low(c);
    }
    return {};
}

} // namespace

void ReferenceAssignMnemonics(std::vector<vxgd::MnemonicEntry>& entries)
{
    const size_t n = entries.size();
    if (n == 0)
        return;
    std::vector<Rec> r(n);
    // 1. Set-up.
    for (size_t i = 0; i < n; ++i) {
        QString t = entries[i].label;
        const qsizetype amp = t.indexOf(u'&');
        if (amp >= 0) {
            // A '&' at the very end fixes the entry with no character. In "Fish && Chips" the
            // chosen character becomes '&' itself, which blocks no letter.
            r[i].fixed = true;
            if (amp + 1 < t.size())
                r[i].chosen = Low(t[amp + 1]);
            t.remove(amp, 1);
        }
        // Only the first '&' has been removed, and just the first 100 characters take part. The
        // digit pass reads this whole string, the letter passes only the part before a tab.
        r[i].full = t.left(100);
        const qsizetype tab = r[i].full.indexOf(u'\t');
        r[i].text = tab >= 0 ? r[i].full.left(tab) : r[i].full;
    }
    // 2. Numbering.
    bool fixedDigit = false;
    for (const Rec& e : r)
        fixedDigit = fixedDigit || (e.fixed && e.chosen >= u'0' && e.chosen <= u'9');
    // One digit marked by the caller switches off automatic numbering for the whole set.
    if (!fixedDigit) {
        int start = -1;
        size_t from = n;
        for (size_t i = 0; i < n && start < 0; ++i) {
            if (r[i].fixed)
                continue;
            // The first number: its last digit is its value modulo 10.
            for (qsizetype k = 0; k < r[i].full.size(); ++k) {
                if (r[i].full[k] >= u'0' && r[i].full[k] <= u'9') {
                    qsizetype e = k;
                    while (e + 1 < r[i].full.size() && r[i].full[e + 1] >= u'0' && r[i].full[e + 1] <= u'9')
                        ++e;
                    // For "Pad 11" the run of digits ends at the second 1, so counting starts at
                    // 1.
                    start = r[i].full[e].unicode() - u'0';
                    from = i;
                    break;
                }
            }
        }
        if (start >= 0) {
            int counted = 0, d = start;
            for (size_t i = from; i < n && counted < 10; ++i) {
                if (!r[i].fixed && r[i].full.contains(QChar(u'0' + d))) {
                    ++counted;
                    d = (d + 1) % 10;
                }
            }
            if (counted > 0) {
                int assigned = 0;
                d = start;
                // An entry gets the expected digit if it occurs anywhere in full; otherwise it is
                // passed over and the same digit is tried on the next. With "Pad 11" and "Pad 12"
                // the expected digits are 1 and then 2. The limit of ten keeps a digit from being
                // given out twice.
                for (size_t i = 0; i < n && assigned < 10; ++i) {
                    if (!r[i].fixed && r[i].full.contains(QChar(u'0' + d))) {
                        r[i].chosen = QChar(u'0' + d);
                        r[i].fixed = true;
                        ++assigned;
                        d = (d + 1) % 10;
                    }
                }
            }
        }
    }
    // 3. First letters, then later capitals.
    for (size_t i = 0; i < n; ++i) {
        if (r[i].fixed)
            continue;
        qsizetype at = -1;
        for (qsizetype k = 0; k < r[i].text.size() && at < 0; ++k) {
            if (Alnum(r[i].text[k]))
                at = k;
        }
        if (at < 0)
            continue;
        if (!ChosenByOther(r, i, Low(r[i].text[at]))) {
            r[i].chosen = Low(r[i].text[at]);
            continue;
        }
        // With "Start X" and "Start Y" the first takes s, so the second moves on to its next free
        // capital, y. Lower-case letters are not tried in this pass.
        for (qsizetype k = at + 1; k < r[i].text.size(); ++k) {
            if (r[i].text[k].isUpper() && !ChosenByOther(r, i, Low(r[i].text[k]))) {
                r[i].chosen = Low(r[i].text[k]);
                break;
            }
        }
    }
    // 4. Duplicates (two entries without a character count as equal).
    for (size_t i = 0; i < n; ++i) {
        if (r[i].fixed)
            continue;
        bool duplicate = false;
        // The previous pass never hands out a character already held, so what matches here is a
        // pair of empty choices. With the three buttons plus "Width", "Height" and "Offset", both
        // of the last two are empty: "Height" takes e, and "Offset", now the only empty one, is
        // left for stealing.
        for (size_t k = 0; k < n; ++k)
            duplicate = duplicate || (k != i && r[k].chosen == r[i].chosen);
        if (!duplicate)
            continue;
        for (QChar c : r[i].text) {
            if (Alnum(c) && !ChosenByOther(r, i, Low(c))) {
                r[i].chosen = Low(c);
                break;
            }
        }
    }
    // 5. Stealing.
    for (size_t s = 0; s < n; ++s) {
        if (r[s].fixed || !r[s].chosen.isNull() || r[s].text.isEmpty())
            continue;
        bool done = false;
        for (qsizetype k = 0; k < r[s].text.size() && !done; ++k) {
            if (!Alnum(r[s].text[k]))
                continue;
            const QChar wanted = Low(r[s].text[k]);
            // The test runs before the decrement, so the unsigned index ends cleanly after 0.
            // Later holders are asked first.
            for (size_t h = n; h-- > 0 && !done;) {
                if (h == s || r[h].fixed || r[h].chosen.isNull() || r[h].chosen != wanted)
                    continue;
                QChar target;
                for (QChar c : r[h].text) {
                    // The best replacement is a character that occurs in no other label. In the
                    // example above "Offset" wants e from "Height", whose h, e and i occur
                    // elsewhere, so "Height" moves to g.
                    if (c != u' ' && !c.isNull() && !InOtherText(r, h, Low(c))) {
                        target = Low(c);
                        break;
                    }
                }
                if (target.isNull()) {
                    for (QChar c : r[h].text) {
                        if (c == u' ' || !Alnum(c) || Low(c) == wanted)
                            continue;
                        bool taken = false;
                        // The fallback accepts a letter or digit that other labels contain, as
                        // long as no third entry has chosen it.
                        for (size_t o = 0; o < n; ++o)
                            taken = taken || (o != h && o != s && !r[o].chosen.isNull() && r[o].chosen == Low(c));
                        if (!taken) {
                            target = Low(c);
                            break;
                        }
                    }
                }
                // Without a replacement the holder keeps its character and the search goes on, so
                // a theft never leaves the holder empty.
                if (target.isNull())
                    continue;
                r[h].chosen = target;
                r[s].chosen = wanted;
                done = true;
            }
        }
    }
    // 6. First letters again.
    for (size_t i = 0; i < n; ++i) {
        if (r[i].fixed)
            continue;
        const QChar first = FirstAlnum(r[i].text);
        // Stealing can free a first letter, so each entry gets another chance at its own.
        if (!first.isNull() && !ChosenByOther(r, i, first))
            r[i].chosen = first;
    }
    // 7. Swapping.
    for (size_t i = 0; i < n; ++i) {
        const QChar first = FirstAlnum(r[i].text);
        if (r[i].fixed || first.isNull() || r[i].chosen.isNull() || r[i].chosen == first)
            continue;
        for (size_t k = i + 1; k < n; ++k) {
            bool contains = false;
            for (QChar c : r[k].text)
                contains = contains || Low(c) == r[i].chosen;
            // The later entry must contain the character it receives. Exchanging the two keeps all
            // choices distinct and gives entry i its first letter.
            if (!r[k].fixed && r[k].chosen == first && contains) {
                std::swap(r[i].chosen, r[k].chosen);
                break;
            }
        }
    }
    // 8. Case, 9. output.
    for (size_t i = 0; i < n; ++i) {
        const QString& label = entries[i].label;
        const qsizetype amp = label.indexOf(u'&');
        // A label that came with a '&' keeps that place, whatever the passes computed.
        if (amp >= 0) {
            entries[i].position = int(amp);
            continue;
        }
        if (r[i].chosen.isNull()) {
            entries[i].position = -1;
            continue;
        }
        QChar c = r[i].chosen;
        if (!r[i].fixed) {
            const QString& t = r[i].text;
            for (qsizetype k = 0; k < t.size(); ++k) {
                if (Low(t[k]) != r[i].chosen)
                    continue;
                c = t[k];
                // If the first match is lower case, a later capital of the same letter wins: n in
                // "name N" is marked at index 5. The second comparison skips letters whose upper
                // case is the letter itself.
                if (c.isLower()) {
                    for (qsizetype m = k + 1; m < t.size(); ++m) {
                        if (t[m] == c.toUpper() && t[m] != c) {
                            c = t[m];
                            break;
                        }
                    }
                }
                break;
            }
        }
        // Digits are searched from the end, so "Pad 11" is marked at its second 1. No '&' was
        // removed from these labels, so positions in the label and in the text agree.
        entries[i].position = int(c.isDigit() ? label.lastIndexOf(c) : label.indexOf(c));
    }
}

} // namespace gdtest
