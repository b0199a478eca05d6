// Converter files (a format as key = value lines) and the memorised-format file fmtmatch.cfg.

#include "vxai/vxtoollistparser.h"

#include "vxai/vxaistrings.h"
#include "vxaitext.h"
#include "vxconverterparse.h"

#include "vxdb/vxarchive.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxunits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

using namespace vxai;

namespace {

// The integer keys besides the field kinds' own.
const int kIntegerKinds[] = {FK_HEADER, FK_ENDROW, FK_IMPLIES_PLATED};

QString ShapeKey(const QString& shape)
{
    // Spaces would be awkward in a key, so SQUARE DONUT becomes A_SQUARE_DONUT. The case is left
    // alone, while parsed keys are in capitals, so the lookup matches names that are in capitals
    // themselves.
    return QStringLiteral("A_") + QString(shape).replace(u' ', u'_');
}

// A '#' ends the line unless it is quoted between apostrophes ('#', or '# at the end).
QString CutComment(const QString& line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u'#')
            continue;
        if (i == 0)
            return {};
        // In '#' both neighbours are apostrophes and the character stays; in 3 # note the text is
        // cut to 3 and a blank. The test for i == 0 above also keeps line[i - 1] within the
        // string.
        const bool quoted = line[i - 1] == u'\'' && (i + 1 == line.size() || line[i + 1] == u'\'');
        if (!quoted)
            return line.left(i);
    }
    return line;
}

} // namespace

// ---- parsing ------------------------------------------------------------------------------

namespace vxai {

// Splits the text into entries without touching the parser, so a caller can judge the file before
// applying it. Problems with values are not looked for here; the line number stored with an entry
// lets the caller report them.
ConverterParse ParseConverterText(const QByteArray& bytes, const QStringList& shapeNames)
{
    ConverterParse parse;
    // A zero byte marks the data as something other than text, and the result goes back without
    // entries.
    if (bytes.contains('\0'))
        return parse;
    const QStringList lines = SplitLatin1Lines(bytes);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString text = CutComment(lines[n]);
        const qsizetype eq = text.indexOf(u'=');
        // Keys are compared in capitals, while values keep their case. A line without an equals
        // sign becomes a key with an empty value.
        const QString key = Trim(eq < 0 ? QStringView(text) : QStringView(text).left(eq)).toUpper();
        const QString value = eq < 0 ? QString() : Trim(QStringView(text).mid(eq + 1));
        // The first line for a key wins; later ones are ignored.
        if (key.isEmpty() || parse.entries.contains(key))
            continue;
        parse.entries.insert(key, ConverterParse::Entry{value, int(n + 1)});
    }
    // One recognised key is enough for the file to count as a converter. Unknown keys do no harm,
    // as they are stored but not looked up.
    QStringList known;
    for (int kind = 0; kind < FK_COUNT; ++kind)
        known << CVXToolListParser::GetKeyName(kind);
    known << QStringLiteral("FORMAT");
    for (const QString& shape : shapeNames)
        known << ShapeKey(shape);
    for (const QString& key : known)
        if (parse.entries.contains(key))
            parse.isConverter = true;
    return parse;
}

int OutputListType(const ConverterParse& parse)
{
    const auto it = parse.entries.constFind(QStringLiteral("OUTPUT"));
    // The comparison is exact, so rck in small letters, other text or a missing key all give 12,
    // the aperture list.
    if (it != parse.entries.constEnd() && it->value == QLatin1String("RCK"))
        return 13;
    return 12;
}

} // namespace vxai

// Lays the file's settings over the current ones: a key that is missing or has a bad number leaves
// its setting alone. The list type is the exception, since it is set on each successful read.
bool CVXToolListParser::ReadConverterFile(const QString& path)
{
    m_converterFile = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_formatLoaded = false;
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Warn(FormatAssistantStr(IDS_ALA_ERROR_READING, path));
        m_formatLoaded = false;
        return false;
    }
    file.close();

    // The whole file is checked before anything is applied.
    const ConverterParse parse = ParseConverterText(bytes, m_shapeNames);
    // Returning here leaves the layout, the keywords and the loaded flag as they were; only the
    // remembered path has changed.
    if (!parse.isConverter) {
        Warn(FormatAssistantStr(IDS_ALA_NOT_A_CONVERTER, path));
        return false;
    }
    QStringList problems;
    QHash<int, int> integers;
    // Collects the number or a complaint. Nothing is applied yet, so that the complaints can be
    // shown together in one message.
    const auto readInteger = [&](int kind) {
        const QString key = GetKeyName(kind);
        const auto it = parse.entries.constFind(key);
        if (it == parse.entries.constEnd())
            return;
        int value = 0;
        if (ParseLeadingInt(it->value, value))
            integers.insert(kind, value);
        else
            problems << FormatAssistantStr(IDS_ALA_BAD_INTEGER, path, it->line, key);
    };
    for (int kind = 0; kind < FK_FIELD_COUNT; ++kind)
        readInteger(kind);
    for (int kind : kIntegerKinds)
        readInteger(kind);
    bool haveScale = false;
    double scale = 0;
    if (const auto it = parse.entries.constFind(GetKeyName(FK_SCALE)); it != parse.entries.constEnd()) {
        // Zero and negative scales are refused along with unreadable ones, since every length is
        // multiplied by the scale. The previous scale then stays in force.
        haveScale = ParseLeadingDouble(it->value, scale) && scale > 0;
        if (!haveScale)
            problems << FormatAssistantStr(IDS_ALA_BAD_SCALE, path, it->line);
    }
    // Bad numbers are reported but do not end the load; the good ones are still applied below.
    if (!problems.isEmpty())
        Warn(problems.join(u'\n'));

    const auto value = [&](const QString& key, QString* out) {
        const auto it = parse.entries.constFind(key);
        if (it == parse.entries.constEnd())
            return false;
        *out = it->value;
        return true;
    };
    QString text;
    m_listType = OutputListType(parse);
    if (integers.contains(FK_HEADER))
        m_startRow = integers.value(FK_HEADER);
    if (integers.contains(FK_ENDROW))
        m_trailingRows = integers.value(FK_ENDROW);
    if (value(GetKeyName(FK_UNITS), &text)) {
        static const char* const units[] = {"inch", "mm", "mil"};
        // The position of a word in the table is the unit's code. A word that is not in the table
        // falls back to 0, inch, while a missing key keeps the current units.
        m_layout.units = 0;
        for (int u = 0; u < 3; ++u)
            if (text.compare(QLatin1String(units[u]), Qt::CaseInsensitive) == 0)
                m_layout.units = u;
    }
    if (haveScale)
        m_layout.scale = scale;
    for (int kind = 0; kind < FK_FIELD_COUNT; ++kind)
        if (integers.contains(kind))
            m_layout.Field(kind) = integers.value(kind);
    if (integers.contains(FK_IMPLIES_PLATED))
        m_layout.impliesPlated = integers.value(FK_IMPLIES_PLATED) > 0 ? 1 : 0;
    if (value(GetKeyName(FK_PLATED_KEYWORD), &text))
        m_layout.platedKeyword = text;
    // The loop runs over a copy, so it stays valid even if filing a keyword alters m_shapeNames.
    for (const QString& shape : QStringList(m_shapeNames)) {
        const QString key = ShapeKey(shape);
        if (!value(key, &text))
            continue;
        // Undoes ShapeKey(): the A_ prefix is cut off and underscores turn back into spaces, so
        // A_SQUARE_DONUT is filed under SQUARE DONUT.
        const QString filedUnder = key.mid(2).replace(u'_', u' ');
        for (const QString& keyword : text.split(u',', Qt::SkipEmptyParts)) {
            // The keyword is taken out before it is filed, so that it does not stay behind under a
            // shape it had earlier.
            RemoveShapeKeyword(keyword);
            FileKeywordUnder(filedUnder, keyword);
        }
    }
    if (value(QStringLiteral("FORMAT"), &text)) {
        // The quote and the comma separate the parts of this value but may also be delimiters the
        // value lists. Whether they are listed is worked out from the raw text first, as the split
        // below removes them from the tokens.
        const bool quoteFlag = text.contains(QLatin1String("\"\"\""));
        const bool commaFlag = text.contains(QLatin1String(",\",\"")) || text == QLatin1String("\",\"");
        // Both characters must be delimiters for the split. Afterwards they stay only if the value
        // listed them, whatever the state before; a CSV token can still bring the comma back.
        AddDelimiter(u'"');
        AddDelimiter(u',');
        // Only the delimiters cut the value; the digit switches play no part here.
        QStringList tokens;
        // SplitLine() reads its switches from the members, so they are saved, turned off for this
        // one call and put back.
        const bool c2d = m_c2d, d2c = m_d2c, fixed = m_fixedWidth;
        m_c2d = m_d2c = m_fixedWidth = false;
        SplitLine(text, tokens);
        m_c2d = c2d, m_d2c = d2c, m_fixedWidth = fixed;
        if (!quoteFlag)
            RemoveDelimiter(u'"');
        if (!commaFlag)
            RemoveDelimiter(u',');
        // A token of one character is itself a delimiter; longer ones are named switches, and
        // unknown ones are ignored. Switches are turned on here but not off, and delimiters are
        // added to those already present.
        for (const QString& token : tokens) {
            if (token.size() == 1) {
                AddDelimiter(token[0]);
            } else if (token.startsWith(QLatin1String("CSV"))) {
                AddDelimiter(u',');
            } else if (token.startsWith(QLatin1String("SSV"))) {
                AddDelimiter(u' ');
            } else if (token.startsWith(QLatin1String("COL"))) {
                // Column starts come from the field positions, so the integers must have been
                // applied to the layout before this point. Fields at 0 or below have no column and
                // are left out.
                for (int kind = 0; kind < FK_FIELD_COUNT; ++kind)
                    if (m_layout.Field(kind) > 0)
                        AddColumnStart(m_layout.Field(kind));
                m_fixedWidth = true;
            } else if (token == QLatin1String("D2C")) {
                m_d2c = true;
            } else if (token == QLatin1String("C2D")) {
                m_c2d = true;
            }
        }
    }
    m_formatLoaded = true;
    return true;
}

// ---- writing ---------------------------------------------------------------------------------

bool CVXToolListParser::WriteConverterFile(const QString& path)
{
    QByteArray out;
    const auto line = [&](const QString& key, const QString& value) {
        out += (key + QStringLiteral(" = ") + value).toLatin1();
        out += "\r\n";
    };
    const auto number = [&](int kind, int value) { line(GetKeyName(kind), QString::number(value)); };
    static const char* const units[] = {"inch", "mm", "mil"};
    number(FK_HEADER, m_startRow);
    number(FK_ENDROW, m_trailingRows);
    line(GetKeyName(FK_OUTPUT), m_listType == 12 ? QStringLiteral("APR") : QStringLiteral("RCK"));
    line(GetKeyName(FK_UNITS), QString::fromLatin1(units[IsValidUnits(m_layout.units) ? m_layout.units : 0]));
    line(GetKeyName(FK_SCALE), FixedText(m_layout.scale, 6));
    if (m_listType == 12) {
        // The loop walks a range of kinds, so it relies on the aperture fields being numbered in a
        // row from FK_DCODE to FK_GAPANGLE. The drill branch does the same from FK_TCODE to
        // FK_PLATED.
        for (int kind = FK_DCODE; kind <= FK_GAPANGLE; ++kind)
            number(kind, m_layout.Field(kind));
        for (const QString& shape : m_shapeNames)
            line(ShapeKey(shape), GetShapeKeywords(shape).join(u','));
    } else {
        for (int kind = FK_TCODE; kind <= FK_PLATED; ++kind)
            number(kind, m_layout.Field(kind));
        number(FK_IMPLIES_PLATED, ImpliesPlated() ? 1 : 0);
        line(GetKeyName(FK_PLATED_KEYWORD), m_layout.platedKeyword);
    }
    // A '#' would read back as the start of a comment, losing it and every delimiter after it,
    // so it is left out; the others survive.
    QString format;
    // Each switch carries its own trailing comma because the quoted delimiters follow directly
    // after.
    if (m_fixedWidth)
        format += QStringLiteral("COL,");
    if (m_c2d)
        format += QStringLiteral("C2D,");
    if (m_d2c)
        format += QStringLiteral("D2C,");
    line(QStringLiteral("FORMAT"), format + QuoteDelimiters(QString(m_delimiters).remove(u'#')));

    // The text is built in full before the file is opened, and the target is replaced at commit(),
    // so an existing converter survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(out) != out.size() || !file.commit()) {
        file.cancelWriting();
        Warn(FormatAssistantStr(IDS_ALA_ERROR_READING, path));
        return false;
    }
    m_converterFile = path;
    return true;
}

// ---- memorised formats -------------------------------------------------------------------------

QString CVXToolListParser::FormatPath(const QString& formatName) const
{
    // A name with a slash is taken as a path; otherwise the directory is simply put in front. No
    // separator is added, so m_configDirectory has to end with one.
    return formatName.contains(u'/') ? formatName : m_configDirectory + formatName;
}

// Asks before a missing format file is brought into being, but does not create it;
// AppendFormatEntry() does that when it opens the file for appending. No and Cancel both give
// false.
bool CVXToolListParser::ConfirmFormatFile()
{
    if (QFileInfo::exists(m_formatFilePath))
        return true;
    const int answer = RequireJob()->YesNoCancel(FormatAssistantStr(IDS_ALA_CREATE_FORMAT_FILE, m_formatFileName),
                                                 nullptr, 0, 0, 2);
    return answer == kVXAnswerYes;
}

void CVXToolListParser::SplitKeywordsSorted(const QString& text, QStringList& words)
{
    // Sorting makes the comparison of two lists independent of word order: "tool size" and "size,
    // tool" both give size, tool. Repeated words are kept, so "tool tool" is not equal to "tool".
    words.clear();
    SplitRuns(text, [](QChar c) { return IsSpace(c) || IsPunct(c); }, words);
    // Character order, as the bytes compare.
    std::sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
}

namespace vxai {

// Takes apart one entry. From "tool size" "rptxconv fmt1.cnv" the outermost quotes are dropped,
// the next quote ends the keywords tool size, and what follows the command name gives the path
// fmt1.cnv. Blank lines, comments and other commands return false.
bool SplitFormatEntry(const QString& line, QString& keywords, QString& path)
{
    const QString t = Trim(line);
    if (t.isEmpty() || t.startsWith(u'#'))
        return false;
    const qsizetype first = t.indexOf(u'"');
    if (first < 0)
        return false;
    const qsizetype last = t.lastIndexOf(u'"');
    // With a single quote on the line first equals last, so inner is empty and the search for a
    // closing quote below fails.
    const QString inner = last > first ? t.mid(first + 1, last - first - 1) : QString();
    const qsizetype close = inner.indexOf(u'"');
    if (close < 0)
        return false;
    keywords = inner.left(close);
    QString rest = TrimLeft(QStringView(inner).mid(close + 1));
    static const QLatin1String command("\"rptxconv");
    if (!rest.startsWith(command, Qt::CaseInsensitive))
        return false;
    qsizetype i = command.size();
    if (QStringView(rest).mid(i).startsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        i += 5;
    // The punctuation skip stops at '/', so that an absolute path keeps its root.
    while (i < rest.size() && (IsSpace(rest[i]) || IsPunct(rest[i])) && rest[i] != u'/')
        ++i;
    if (i >= rest.size())
        return false;
    path = rest.mid(i);
    return true;
}

} // namespace vxai

// An entry matches if it has the same words in whatever order, or if its path equals the given
// name. Everything is compared in small letters, and the old name and keywords come back that way
// too. They are filled in for each well-formed entry, even one that does not match.
bool CVXToolListParser::ParseFormatEntry(const QString& keywords, const QString& formatName, const QString& line,
                                         QString& oldName, QString& oldKeywords) const
{
    const QString name = formatName.toLower();
    const QString wanted = Trim(keywords.toLower());
    QString entryKeywords, path;
    if (!SplitFormatEntry(line.toLower(), entryKeywords, path))
        return false;
    oldKeywords = entryKeywords;
    oldName = path;
    QStringList a, b;
    SplitKeywordsSorted(entryKeywords, a);
    SplitKeywordsSorted(wanted, b);
    if (a == b)
        return true;
    QString withExtension = path;
    // An entry may leave the extension out: fmt1 is compared as fmt1.cnv.
    if (!withExtension.contains(u'.'))
        withExtension += QStringLiteral(".cnv");
    return withExtension == name;
}

// Drops the entries that a new one would replace, after asking about each. True means the way is
// clear, also when there was nothing to remove; false means the user declined or the file could
// not be read or written.
bool CVXToolListParser::RemoveMatchingFormatEntries(const QString& keywords, const QString& formatName)
{
    if (!QFileInfo::exists(m_formatFilePath))
        return true;
    QFile file(m_formatFilePath);
    if (!file.open(QIODevice::ReadOnly))
        throw CVXFileException(errno, m_formatFilePath,
                               QStringLiteral("%1: %2").arg(m_formatFilePath, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Warn(FormatAssistantStr(IDS_ALA_ERROR_READING, m_formatFilePath));
        return false;
    }
    file.close();
    // Lines that stay keep their bytes and line ends.
    QByteArray kept;
    bool rewrite = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        // The last line may lack a line feed; the rest of the bytes is then taken as the line.
        const qsizetype next = lf < 0 ? bytes.size() : lf + 1;
        const QByteArray raw = bytes.mid(start, next - start);
        start = next;
        QByteArray content = raw;
        while (content.endsWith('\n') || content.endsWith('\r'))
            content.chop(1);
        QString oldName, oldKeywords;
        if (!ParseFormatEntry(keywords, formatName, QString::fromLatin1(content), oldName, oldKeywords)) {
            kept += raw;
            continue;
        }
        const int answer = RequireJob()->YesNoCancel(
            FormatAssistantStr(IDS_ALA_REPLACE_ENTRY, oldName, oldKeywords, formatName, keywords), nullptr, 0, 0, 2);
        // Nothing has been written at this point, so a refusal at the third match also keeps the
        // first two entries, although they were already agreed to.
        if (answer != kVXAnswerYes)
            return false;
        rewrite = true;
    }
    // Without a match the file is not rewritten at all.
    if (!rewrite)
        return true;
    QSaveFile out(m_formatFilePath);
    if (!out.open(QIODevice::WriteOnly) || out.write(kept) != kept.size() || !out.commit()) {
        out.cancelWriting();
        Warn(FormatAssistantStr(IDS_ALA_ERROR_READING, m_formatFilePath));
        return false;
    }
    return true;
}

void CVXToolListParser::AppendFormatEntry(const QString& keywords, const QString& formatName)
{
    // The line break goes in front because the last line of the file may not end with one; a blank
    // line that results is passed over by SplitFormatEntry(). Giving both values to one arg() call
    // keeps a %2 inside the keywords from being replaced.
    const QString entry = QStringLiteral("\r\n\"%1\" \"rptxconv %2\"").arg(keywords, FormatPath(formatName));
    QFile file(m_formatFilePath);
    // Append mode creates the file if it does not exist. Failures here are thrown, not returned,
    // so callers get no result to check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw CVXFileException(errno, m_formatFilePath,
                               QStringLiteral("%1: %2").arg(m_formatFilePath, file.errorString()));
    const QByteArray bytes = entry.toLatin1();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw CVXFileException(errno, m_formatFilePath,
                               QStringLiteral("%1: %2").arg(m_formatFilePath, file.errorString()));
}

// Stores the current format as a converter file and adds an entry for it. Old entries go first,
// then the converter is written, then the new entry is appended. On success formatName is changed
// to the full path.
bool CVXToolListParser::SaveMemorizedFormat(const QString&, const QString& keywords, QString& formatName)
{
    // The entry is a command line for the outside converter between double quotes: a quote or a
    // line break would break it and every later parse.
    const auto unsafe = [](const QString& s) {
        return s.contains(u'"') || s.contains(u'\r') || s.contains(u'\n');
    };
    // Checked before the first question or change, so a refusal here leaves the files on disk as
    // they were.
    if (unsafe(keywords) || unsafe(formatName)) {
        Warn(LoadAssistantStr(IDS_ALA_BAD_ENTRY_TEXT));
        return false;
    }
    if (!RemoveMatchingFormatEntries(keywords, formatName))
        return false;
    const QString path = FormatPath(formatName);
    if (QFileInfo::exists(path)) {
        const int answer = RequireJob()->OKOrCancel(FormatAssistantStr(IDS_ALA_REPLACE_CONVERTER, formatName),
                                                    nullptr, 0, 0, 1);
        if (answer != kVXAnswerYes)
            return false;
    }
    // QSaveFile does not create directories, so the converter's folder has to exist before
    // WriteConverterFile() runs.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!m_configDirectory.isEmpty())
        QDir().mkpath(m_configDirectory);
    if (!WriteConverterFile(path))
        return false;
    // The entry names the converter file only once that file holds this format.
    AppendFormatEntry(keywords, formatName);
    formatName = path;
    return true;
}
