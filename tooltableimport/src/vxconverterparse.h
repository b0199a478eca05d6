#pragma once
// The parts of converter files and memorised-format entries that more than one reader needs.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace vxai {

// A converter file's lines by key (upper case); the first line of a key counts.
struct ConverterParse {
    struct Entry {
        QString value;
        int line = 0; // from 1
    };
    QHash<QString, Entry> entries;
    // No NUL byte, and at least one key of a converter file.
    bool isConverter = false;
};
ConverterParse ParseConverterText(const QByteArray& bytes, const QStringList& shapeNames);
// 13 for OUTPUT = RCK, else 12.
int OutputListType(const ConverterParse& parse);

// The keywords and the converter path of a memorised-format entry, as written; false for a
// comment, an empty line or a line that is no entry.
bool SplitFormatEntry(const QString& line, QString& keywords, QString& path);

} // namespace vxai
