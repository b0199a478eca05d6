#include "query/querycsv.h"

bool VXIsCsvNumber(const QByteArray& latin1)
{
    const char* p = latin1.constData();
    const char* end = p + latin1.size();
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

QByteArray VXCsvField(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes.append(c <= 0xFF ? char(c) : '?');
        // A character beyond the first plane is one character, written as one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
    }
    const char first = bytes.isEmpty() ? '\0' : bytes.front();
    if ((first == '=' || first == '+' || first == '-' || first == '@') && !VXIsCsvNumber(bytes))
        bytes.prepend('\'');
    const bool quote = bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n');
    if (!quote)
        return bytes;
    bytes.replace("\"", "\"\"");
    bytes.prepend('"');
    bytes.append('"');
    return bytes;
}

void VXCsvWriter::AddField(const QString& text)
{
    if (m_lineStarted)
        m_bytes.append(',');
    m_lineStarted = true;
    m_bytes.append(VXCsvField(text));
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
