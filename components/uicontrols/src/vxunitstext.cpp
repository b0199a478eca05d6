/*
 * Turns distances into text for a display unit and parses typed numbers back. Unit codes 0, 1 and
 * 2 index the small tables here, and any other code gives empty names and four decimals.
 * Formatting and parsing use the charconv functions, so the decimal point stays a point in every
 * locale.
 */
#include "vxui/vxunitstext.h"

#include <charconv>
#include <cmath>

QString GetStrUnitsAbbrev(int u)
{
    static const char* const names[] = {"in", "mm", "mil"};
    return u >= 0 && u < 3 ? QString::fromLatin1(names[u]) : QString();
}

QString GetStrUnitsName(int u)
{
    static const char* const names[] = {"Inches", "Millimetres", "Mils"};
    return u >= 0 && u < 3 ? QString::fromLatin1(names[u]) : QString();
}

int VXUserDistanceDecimals(int u)
{
    static const int decimals[] = {5, 4, 2};
    return u >= 0 && u < 3 ? decimals[u] : 4;
}

QString FormatVXUserDistance(double v, int u)
{
    if (!std::isfinite(v))
        v = 0;
    // The largest finite double has 309 integer digits, so with sign, point and five decimals it
    // still fits.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, VXUserDistanceDecimals(u));
    QString text = QString::fromLatin1(buf, int(r.ptr - buf));
    // "-0.0000" reads as zero and shows as zero.
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size(); ++i)
            if (text[i] != QLatin1Char('0') && text[i] != QLatin1Char('.'))
                allZero = false;
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

QString FormatVXUserDistRemoveTrailingZeros(double v, int u)
{
    QString text = FormatVXUserDistance(v, u);
    // With unit 1, 1.5 becomes "1.5000" and then "1.5"; 2 becomes "2.0000", then "2.", then "2".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

bool VXParseUserNumber(const QString& text, double* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        ++i;
    // Only digits and points may follow the sign, which refuses "1e5", "inf" and "1,5" before
    // conversion; "5." and ".5" pass.
    int digits = 0, dots = 0;
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t[k] == QLatin1Char('.'))
            ++dots;
        else if (t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9'))
            ++digits;
        else
            return false;
    }
    if (digits == 0 || dots > 1)
        return false;
    const QByteArray latin = t.toLatin1();
    // from_chars accepts a leading minus but not a plus, so the plus is skipped.
    const char* begin = latin.constData() + (latin[0] == '+' ? 1 : 0);
    double v = 0;
    const auto r = std::from_chars(begin, latin.constData() + latin.size(), v, std::chars_format::fixed);
    // A value too large for a double fails here, and *out keeps its old value on every failure.
    if (r.ec != std::errc() || r.ptr != latin.constData() + latin.size() || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}
