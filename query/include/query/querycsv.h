#pragma once
// The query's CSV files: one line per row, fields joined by commas, lines ended by CR LF, the
// text in Latin-1 (a character outside it becomes '?'). A field that holds a comma, a double
// quote, CR or LF is enclosed in double quotes with its quotes doubled (RFC 4180); a field that
// is not a number and begins with =, +, - or @ gets a leading apostrophe, so that a spreadsheet
// does not run it as a formula. Numbers keep their blanks and sign.

#include <QByteArray>
#include <QString>

// The field as the file holds it.
QByteArray VXCsvField(const QString& text);
// A decimal number with optional blanks around it and an optional sign.
bool VXIsCsvNumber(const QByteArray& latin1);

class VXCsvWriter {
public:
    void AddField(const QString& text);
    void EndLine();
    qsizetype Size() const { return m_size; }
    const char* Data() const { return m_bytes.constData(); }
    // Empties the writer and keeps its buffer for the next lines.
    void Clear() { m_size = 0; }
    // The bytes so far; the writer starts empty again.
    QByteArray Take();

private:
    // Room for n more bytes at the end of the text.
    char* Room(qsizetype n);

    // The text is the first m_size bytes; the rest is room already allocated.
    QByteArray m_bytes;
    qsizetype m_size = 0;
    bool m_lineStarted = false;
};
