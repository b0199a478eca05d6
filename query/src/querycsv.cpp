#include "query/querycsv.h"

#include <algorithm>
#include <string>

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

} // namespace

bool VXIsCsvNumber(const QByteArray& latin1)
{
    return IsNumber(latin1.constData(), latin1.constData() + latin1.size());
}

QByteArray VXCsvField(const QString& text)
{
    VXCsvWriter field;
    field.AddField(text);
    return field.Take();
}

char* VXCsvWriter::Room(qsizetype n)
{
    if (m_bytes.size() - m_size < n)
        m_bytes.resize(std::max(m_size + n, 2 * m_bytes.size() + 256));
    return m_bytes.data() + m_size;
}

// The field goes straight into the buffer as Latin-1; only a field that needs quotes or the
// formula guard is written a second time, so that a pane of a million rows saves without a heap
// buffer per field.
void VXCsvWriter::AddField(const QString& text)
{
    const qsizetype n = text.size();
    // A separator, quotes, the guard and every character doubled at most.
    char* const start = Room(2 * n + 4);
    char* p = start;
    if (m_lineStarted)
        *p++ = ',';
    m_lineStarted = true;
    char* const field = p;
    const QChar* src = text.constData();
    bool quote = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (c <= 0xFF) {
            quote |= NeedsQuotes(char(c));
            *p++ = char(c);
            continue;
        }
        *p++ = '?';
        // A character beyond the first plane is one character, written as one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1].unicode()))
            ++i;
    }
    const char first = p == field ? '\0' : *field;
    const bool guard = (first == '=' || first == '+' || first == '-' || first == '@') && !IsNumber(field, p);
    if (quote || guard) {
        const std::string plain(field, p);
        p = field;
        if (quote)
            *p++ = '"';
        if (guard)
            *p++ = '\'';
        for (const char c : plain) {
            if (c == '"')
                *p++ = '"';
            *p++ = c;
        }
        if (quote)
            *p++ = '"';
    }
    m_size += p - start;
}

void VXCsvWriter::EndLine()
{
    char* p = Room(2);
    p[0] = '\r';
    p[1] = '\n';
    m_size += 2;
    m_lineStarted = false;
}

QByteArray VXCsvWriter::Take()
{
    m_bytes.resize(m_size);
    QByteArray out;
    out.swap(m_bytes);
    m_size = 0;
    return out;
}
