/*
 * Turns 8-bit file content into lines and numbers, and numbers back into text, with the same
 * result in every locale. The two number parsers share one helper for leading blanks and sign,
 * stop at the first character that cannot continue the number, and write their result only on
 * success, so a caller can preset a default. ReadLatin1Lines adds file access to SplitLatin1Lines,
 * which also serves bytes already in memory.
 */
#include "vxaitext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <limits>

namespace vxai {

// The view borrows the caller's characters and must not outlive them. For text that is all blanks,
// b runs up to e, the second loop never starts, and the view is empty.
QStringView TrimView(QStringView text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString Trim(QStringView text)
{
    return TrimView(text).toString();
}

QString TrimLeft(QStringView text)
{
    qsizetype b = 0;
    while (b < text.size() && IsSpace(text[b]))
        ++b;
    return text.mid(b).toString();
}

QStringList SplitLatin1Lines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    // Empty lines are kept, so that line numbers stay true to the file: "A\r\n\nB" gives "A", ""
    // and "B". Empty input gives no line at all.
    while (start < n) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? n : end + 1;
        if (end < 0)
            end = n;
        qsizetype stop = end;
        // The test against start keeps an empty line from looking at the byte before it, which for
        // the first line would lie outside the array. A CR elsewhere in the line stays.
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines << QString::fromLatin1(bytes.constData() + start, stop - start);
        start = next;
    }
    return lines;
}

bool ReadLatin1Lines(const QString& path, QStringList& lines, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading breaks off, so the error has to be asked for
    // separately. On failure lines keeps its old content.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    lines = SplitLatin1Lines(bytes);
    return true;
}

const Latin1Classes& Classes()
{
    static const Latin1Classes classes = [] {
        Latin1Classes c;
        for (int i = 0; i < 256; ++i) {
            const char16_t low = QChar(char16_t(i)).toLower().unicode();
            // Indexed by Latin-1 code: 'A' (65) folds to 'a' (97), and 201 folds to 233, its
            // accented small letter.
            c.lower[size_t(i)] = uint8_t(low < 256 ? low : i);
            c.alnum[size_t(i)] = QChar(char16_t(i)).isLetterOrNumber();
        }
        return c;
    }();
    return classes;
}

namespace {
qsizetype SkipBlanksAndSign(QStringView text, qsizetype& signEnd)
{
    qsizetype i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    signEnd = i;
    return start;
}
} // namespace

bool ParseLeadingInt(QStringView text, int& value)
{
    qsizetype digits = 0;
    const qsizetype start = SkipBlanksAndSign(text, digits);
    const bool negative = digits > start && text[start] == u'-';
    qsizetype i = digits;
    int64_t v = 0;
    while (i < text.size() && IsDigit(text[i])) {
        v = v * 10 + (text[i].unicode() - '0');
        // Tested at each digit, so v cannot overflow 64 bits however long the number is. The limit
        // is one above the int maximum because 2147483648 is valid after a minus sign; without the
        // sign, the range test after the loop turns it down.
        if (v > int64_t(std::numeric_limits<int>::max()) + 1)
            return false;
        ++i;
    }
    if (i == digits)
        return false;
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = int(v);
    return true;
}

bool ParseLeadingDouble(QStringView text, double& value)
{
    qsizetype afterSign = 0;
    const qsizetype start = SkipBlanksAndSign(text, afterSign);
    qsizetype i = afterSign;
    qsizetype mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return false;
    // An exponent counts only when it has digits.
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is looked at ahead of i, which moves only if digits follow: "2.5e-3x" reads
        // as 0.0025, "2.5e" as 2.5.
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const qsizetype expStart = j;
        while (j < text.size() && IsDigit(text[j]))
            ++j;
        if (j > expStart)
            i = j;
    }
    // std::from_chars takes a leading minus but no plus, so the plus is cut off first.
    QByteArray number = text.mid(start, i - start).toLatin1();
    if (number.startsWith('+'))
        number.remove(0, 1);
    double v = 0;
    const auto r = std::from_chars(number.constData(), number.constData() + number.size(), v,
                                   std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString FixedText(double value, int decimals)
{
    // The largest double has 309 digits before the point, so 400 bytes leave room for a sign, the
    // point and 89 decimals. A text that does not fit comes back as "0".
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

QString WithExtension(const QString& path, const QString& ext)
{
    const QString composed = path + ext;
    const QFileInfo info(composed);
    if (info.isFile())
        return composed;
    const QString wanted = info.fileName();
    // Reached when the exact spelling is no file: "fmt" with ".CNV" can find "Fmt.cnv". The
    // folders in the path still have to match as written.
    const QStringList names = info.dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    return composed;
}

} // namespace vxai
