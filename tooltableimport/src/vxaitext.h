#pragma once
// Text helpers of the assistant. Reports, converter files and the memorised-format file are
// 8-bit text: they are read and written with the Latin-1 mapping, and the character classes are
// those of the C locale, so that files round-trip byte for byte.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>

namespace vxai {

inline bool IsSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

inline bool IsPunct(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '!' && u <= '/') || (u >= ':' && u <= '@') || (u >= '[' && u <= '`') || (u >= '{' && u <= '~');
}

inline bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Appends to runs the maximal runs of characters that are not separators, in order; separators
// make no empty runs.
template <class IsSeparator>
void SplitRuns(const QString& text, IsSeparator isSeparator, QStringList& runs)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (start >= 0)
                runs << text.mid(start, i - start);
            start = -1;
        } else if (start < 0) {
            start = i;
        }
    }
}

// Blanks (C-locale white space) off both ends.
QString Trim(QStringView text);
QStringView TrimView(QStringView text);
QString TrimLeft(QStringView text);

// The lines of 8-bit text: split at LF, a CR before the LF (or at the very end) dropped; a last
// line without LF counts, a final LF adds no empty line.
QStringList SplitLatin1Lines(const QByteArray& bytes);

// Reads a whole file as 8-bit lines; false with the file's error text.
bool ReadLatin1Lines(const QString& path, QStringList& lines, QString* error);

// Case folding and letter-or-digit classes of the 256 Latin-1 characters.
struct Latin1Classes {
    std::array<uint8_t, 256> lower{};
    std::array<bool, 256> alnum{};
};
const Latin1Classes& Classes();

// Parses a whole number as converter files hold them: leading blanks, an optional sign, digits up
// to the first character that is no digit. False when there is no digit or the value does not fit
// in 32 bits.
bool ParseLeadingInt(QStringView text, int& value);
// The same for a decimal number with an optional fraction and exponent.
bool ParseLeadingDouble(QStringView text, double& value);

// path + ext, found whatever the case of the file's name (paths keep their case, extensions match
// in any case); the composed path when no file has it.
QString WithExtension(const QString& path, const QString& ext);

// A locale-independent decimal text of a double with a fixed number of decimals.
QString FixedText(double value, int decimals);

} // namespace vxai
