#include "query/querycsv.h"

#include <memory>

namespace {

bool NeedsQuotes(char c)
{
    return c == ',' || c == '"' || c == '\r' || c == '\n';
}

bool IsNumber(const char* p, const char* end)
{
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    bool digits = false, point = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9')
            digits = true;
        else if (*p == '.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// Appends the field to out: Latin-1 in a buffer of its own length, then once into out, so that
// a pane of a million rows saves without a heap buffer per field.
void AppendField(QByteArray& out, const QString& text)
{
    const qsizetype n = text.size();
    char small[128];
    std::unique_ptr<char[]> large;
    char* dst = small;
    if (n > qsizetype(sizeof small)) {
        large = std::make_unique<char[]>(size_t(n));
        dst = large.get();
    }
    const QChar* src = text.constData();
    bool quote = false;
    qsizetype length = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (c <= 0xFF) {
            quote |= NeedsQuotes(char(c));
            dst[length++] = char(c);
            continue;
        }
        dst[length++] = '?';
        // A character beyond the first plane is one character, written as one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1].unicode()))
            ++i;
    }
    const char first = length == 0 ? '\0' : dst[0];
    const bool guard = (first == '=' || first == '+' || first == '-' || first == '@') && !IsNumber(dst, dst + length);
    if (!quote && !guard) {
        out.append(dst, length);
        return;
    }
    if (quote)
        out.append('"');
    if (guard)
        out.append('\'');
    for (qsizetype i = 0; i < length; ++i) {
        if (dst[i] == '"')
            out.append('"');
        out.append(dst[i]);
    }
    if (quote)
        out.append('"');
}

} // namespace

bool VXIsCsvNumber(const QByteArray& latin1)
{
    return IsNumber(latin1.constData(), latin1.constData() + latin1.size());
}

QByteArray VXCsvField(const QString& text)
{
    QByteArray field;
    AppendField(field, text);
    return field;
}

void VXCsvWriter::AddField(const QString& text)
{
    if (m_lineStarted)
        m_bytes.append(',');
    m_lineStarted = true;
    AppendField(m_bytes, text);
}

void VXCsvWriter::EndLine()
{
    m_bytes.append("\r\n");
    m_lineStarted = false;
}

QByteArray VXCsvWriter::Take()
{
    QByteArray out;
    out.swap(m_bytes);
    return out;
}
