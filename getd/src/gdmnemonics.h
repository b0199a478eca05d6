#pragma once
// Keyboard mnemonics for the labels of one page: each label gets one character, distinct from
// the others', marked by a '&' in front of it.

#include <QString>
#include <QStringList>

#include <vector>

namespace vxgd {

struct MnemonicEntry {
    QString label;     // read only
    int position = -1; // out: the index in label of the character to mark, or -1
};

// Chooses the characters of a set of labels. A label that carries a '&' keeps it (and its
// character is reserved); the others get digits for numbered labels, first letters, later
// capitals, and letters taken over from labels that can do without them. Labels are considered
// by their first 100 characters and up to a tab.
void AssignMnemonics(std::vector<MnemonicEntry>& entries);

// label with '&' put in front of position (-1: unchanged).
QString InsertMnemonic(const QString& label, int position);

} // namespace vxgd
