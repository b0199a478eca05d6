// The format state of the conversion engine, line splitting and field values.

#include "vxai/vxtoollistparser.h"

#include "vxai/vxaistrings.h"
#include "vxaitext.h"
#include "vxkeywordmatch.h"

#include "vxdb/vxcomponent.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxunits.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <typeinfo>

using namespace vxai;

namespace {

// Key names of the field kinds, in kind order.
const char* const kKeyNames[FK_COUNT] = {
    "DCODE_COL",     "X_COL",          "Y_COL",          "SHAPE_COL",      "CORNERRADIUS_COL", "CUSTFILENAME_COL",
    "OUTERDIAM_COL", "ROTATION_COL",   "INNERDIAM_COL",  "NUMGAPS_COL",    "GAPWIDTH_COL",     "GAPANGLE_COL",
    "TCODE_COL",     "DIAMETER_COL",   "DRILLSPEED_COL", "FEEDRATE_COL",   "PLATED_COL",       "IMPLIES_PLATED",
    "PLATED_KEYWORD", "OUTPUT",        "HEADER",         "ENDROW",         "UNITS",            "SCALE",
};

// The keywords a new engine files under the shapes of these codes.
struct DefaultKeyword {
    const char* keyword;
    // Position in m_shapeNames, used by the constructor to find the shape's name.
    int code;
};
const DefaultKeyword kDefaultKeywords[] = {
    {"rnd", 1},  {"round", 1},  {"circle", 1},    {"draw", 0},  {"line", 0},     {"oct", 2},
    {"octagon", 2}, {"sqr", 3}, {"sqrl", 3},      {"square", 3}, {"rect", 4},    {"rectangle", 4},
    {"obl", 5},  {"oblong", 5}, {"oval", 5},      {"donut", 6}, {"annulus", 6},
};

bool IsDigitSet(QChar c)
{
    // The point counts as a digit, so "0.125" is one run when fields are split; signs do not
    // count.
    return IsDigit(c) || c == u'.';
}

bool SameWord(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Units outside the table read as inch, as a converter file's unknown units do.
int EffectiveUnits(int units)
{
    return IsValidUnits(units) ? units : kUnitsInch;
}

} // namespace

// ---- ToolFieldLayout ----------------------------------------------------------------------

int& ToolFieldLayout::Field(int kind)
{
    switch (kind) {
    case FK_DCODE: return dcode;
    case FK_X: return x;
    case FK_Y: return y;
    case FK_SHAPE: return shape;
    case FK_CORNERRADIUS: return cornerRadius;
    case FK_CUSTFILENAME: return custFileName;
    case FK_OUTERDIAM: return outerDiam;
    case FK_ROTATION: return rotation;
    case FK_INNERDIAM: return innerDiam;
    case FK_NUMGAPS: return numGaps;
    case FK_GAPWIDTH: return gapWidth;
    case FK_GAPANGLE: return gapAngle;
    case FK_TCODE: return tcode;
    case FK_DIAMETER: return diameter;
    case FK_DRILLSPEED: return drillSpeed;
    case FK_FEEDRATE: return feedRate;
    // FK_PLATED lands here, but so does any kind outside the fields. Callers have to check the
    // range first, or they would read or change the plated column.
    default: return plated;
    }
}

int ToolFieldLayout::Field(int kind) const
{
    // Shares the switch above and returns a copy, so the two versions cannot drift apart.
    return const_cast<ToolFieldLayout*>(this)->Field(kind);
}

// ---- construction and format state --------------------------------------------------------

CVXToolListParser::CVXToolListParser(CVXJob* job, const QString& configDirectory, int interactive)
    : m_interactive(interactive), m_job(job), m_configDirectory(configDirectory),
      m_formatFileName(LoadAssistantStr(IDS_ALA_FORMAT_FILE_NAME))
{
    // An empty folder stays empty (the current folder) rather than becoming the root.
    if (!m_configDirectory.isEmpty() && !HasTrailingSlash(m_configDirectory))
        m_configDirectory += u'/';
    m_formatFilePath = m_configDirectory + m_formatFileName;

    QStringList names;
    for (int code = 0; code < kShapeCount; ++code)
        names << CVXApertureOrDrillTool::GetStrFromShape(code).toUpper();
    // The custom shapes follow the standard ones in the list. GetShapeCodeForKeyword turns
    // positions back into codes and depends on this order.
    for (int code = 15; code <= 21; ++code)
        names << CVXFormulaCustom::GetShapeName(code).toUpper();
    SetShapeNames(names);
    // Must follow SetShapeNames, since the codes index the names filed there. A default word that
    // is also a shape's name is moved to the shape given in the table.
    for (const DefaultKeyword& d : kDefaultKeywords)
        SetShapeKeyword(m_shapeNames.at(d.code), QString::fromLatin1(d.keyword));

    for (const char* name : kKeyNames)
        m_keyNames << QString::fromLatin1(name);
}

CVXToolListParser::~CVXToolListParser() = default;

bool CVXToolListParser::SetListType(int type)
{
    // Types outside 12 to 14 are refused and the current type stays.
    if (type < 12 || type > 14)
        return false;
    m_listType = type;
    return true;
}

bool CVXToolListParser::GetOutputExtension(QString& ext) const
{
    switch (m_listType) {
    case 12: ext = LoadAssistantStr(IDS_ALA_APR_EXTENSION); return true;
    case 13: ext = LoadAssistantStr(IDS_ALA_RCK_EXTENSION); return true;
    case 14: ext = LoadAssistantStr(IDS_ALA_PRB_EXTENSION); return true;
    default: return false;
    }
}

CVXJob* CVXToolListParser::RequireJob() const
{
    // Work that needs a job throws std::bad_cast when the parser was built without one; Warn goes
    // through here too.
    if (!m_job)
        throw std::bad_cast();
    return m_job;
}

void CVXToolListParser::Warn(const QString& text) const
{
    RequireJob()->Warn(text, nullptr, 2, 0);
}

// ---- delimiters and column starts ---------------------------------------------------------

void CVXToolListParser::AddDelimiter(QChar c)
{
    if (!m_delimiters.contains(c))
        m_delimiters += c;
    // SplitLine asks this table for characters below 256 and searches the string for others, so
    // both must change together.
    if (c.unicode() < 256)
        m_isDelimiter[c.unicode()] = true;
}

void CVXToolListParser::RemoveDelimiter(QChar c)
{
    m_delimiters.remove(c);
    if (m_delimiters.isEmpty())
        m_delimiters.squeeze();
    if (c.unicode() < 256)
        m_isDelimiter[c.unicode()] = false;
}

bool CVXToolListParser::GetDelimiters(QString& out) const
{
    if (m_delimiters.isEmpty())
        return false;
    out = m_delimiters;
    return true;
}

// The delimiters comma and semicolon give the text ",",";" with each character in its own quotes;
// an empty set gives an empty text.
QString CVXToolListParser::QuoteDelimiters(const QString& delimiters)
{
    QString text;
    for (QChar c : delimiters) {
        if (!text.isEmpty())
            text += u',';
        text += u'"';
        text += c;
        text += u'"';
    }
    return text;
}

bool CVXToolListParser::GetQuotedDelimiters(QString& out) const
{
    if (m_delimiters.isEmpty())
        return false;
    out = QuoteDelimiters(m_delimiters);
    return true;
}

void CVXToolListParser::AddColumnStart(int c)
{
    // Column starts count from 1, so smaller values are ignored.
    if (c < 1)
        return;
    m_columnStarts.push_back(c);
    // SplitLine cuts from each start to the next and needs them ascending without repeats. Adding
    // 9, 1 and 9 again leaves 1 and 9.
    std::sort(m_columnStarts.begin(), m_columnStarts.end());
    m_columnStarts.erase(std::unique(m_columnStarts.begin(), m_columnStarts.end()), m_columnStarts.end());
}

void CVXToolListParser::RemoveColumnStart(int c)
{
    m_columnStarts.erase(std::remove(m_columnStarts.begin(), m_columnStarts.end(), c), m_columnStarts.end());
}

int CVXToolListParser::IndexOfColumnStart(int c) const
{
    const auto it = std::find(m_columnStarts.begin(), m_columnStarts.end(), c);
    return it == m_columnStarts.end() ? -1 : int(it - m_columnStarts.begin());
}

// ---- field values ----------------------------------------------------------------------------

QString CVXToolListParser::GetKeyName(int kind)
{
    return kind >= 0 && kind < FK_COUNT ? QString::fromLatin1(kKeyNames[kind]) : QString();
}

// Gives the field's number counted from 1, or 0 when it has none. A delimited layout stores that
// number itself; a fixed-width one stores a character position.
int CVXToolListParser::GetFieldNumber(int kind) const
{
    if (kind < 0 || kind >= FK_FIELD_COUNT)
        return 0;
    const int stored = m_layout.Field(kind);
    if (!m_fixedWidth)
        return stored;
    // With starts 1, 9 and 20, a stored 9 has index 1 and is field 2. A position that is no longer
    // a start gives -1 + 1 = 0, which means no field.
    return IndexOfColumnStart(stored) + 1;
}

// Describes one format setting as a named number or text. For the column kinds the value is the
// field number, not the stored position.
bool CVXToolListParser::SetFieldAttributes(int kind, CVXFormulaCustomParameter& out) const
{
    if (kind < 0 || kind >= FK_COUNT)
        return false;
    out.name = GetKeyName(kind);
    switch (kind) {
    case FK_IMPLIES_PLATED: out.kind = CVXFormulaCustomParameter::Number, out.value = m_layout.impliesPlated; break;
    case FK_PLATED_KEYWORD: out.kind = CVXFormulaCustomParameter::Text, out.strValue = m_layout.platedKeyword; break;
    case FK_OUTPUT: out.kind = CVXFormulaCustomParameter::Number, out.value = m_listType; break;
    case FK_HEADER: out.kind = CVXFormulaCustomParameter::Number, out.value = m_startRow; break;
    // The end row is expressed as the number of rows left off at the end, not as a row of the
    // report.
    case FK_ENDROW: out.kind = CVXFormulaCustomParameter::Number, out.value = m_trailingRows; break;
    case FK_UNITS: out.kind = CVXFormulaCustomParameter::Number, out.value = m_layout.units; break;
    case FK_SCALE: out.kind = CVXFormulaCustomParameter::Number, out.value = m_layout.scale; break;
    default: out.kind = CVXFormulaCustomParameter::Number, out.value = GetFieldNumber(kind); break;
    }
    return true;
}

namespace {

// The whole number of a trimmed text of an optional '+' and digits; false when it is none or
// outside 0-65,534.
bool ToolCode(QStringView t, int& value)
{
    if (t.startsWith(u'+'))
        t = t.mid(1);
    // Nine digits at most keep the sum below within an int: 999,999,999 still fits.
    if (t.isEmpty() || t.size() > 9)
        return false;
    int v = 0;
    for (QChar c : t) {
        if (!IsDigit(c))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    if (v > 65534)
        return false;
    value = v;
    return true;
}

// The number of a trimmed text of "-+0123456789." as a whole; false when it is no number.
bool WholeNumber(QStringView t, double& value)
{
    char bytes[64] = {};
    qsizetype n = 0;
    // The text has to leave room in the buffer, so 63 characters is the longest that is read.
    if (t.isEmpty() || t.size() >= qsizetype(sizeof bytes))
        return false;
    for (QChar c : t) {
        if (!IsDigit(c) && c != u'.' && c != u'+' && c != u'-')
            return false;
        bytes[n++] = char(c.unicode());
    }
    const char* begin = bytes;
    const char* const end = bytes + n;
    // std::from_chars accepts a minus but no leading plus, so the plus is skipped here. A second
    // sign after it is refused, which rules out "+-5".
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+')
            return false;
    }
    double v = 0;
    const auto r = std::from_chars(begin, end, v, std::chars_format::fixed);
    // The number must use up the whole text: "1.2.3" and "1-2" stop early and are refused. The
    // value is left alone on failure.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

bool CVXToolListParser::IsValidToolCode(const QString& text)
{
    int value = 0;
    // The text is taken as it is, without skipping a prefix: "10" is valid and "D10" is not,
    // although GetFieldValue reads 10 from the latter.
    return ToolCode(TrimView(text), value);
}

namespace {
// These kinds are measured in the layout's units, so ParseNumber holds them to the size limit;
// speeds and angles are exempt.
bool IsLengthKind(int kind)
{
    switch (kind) {
    case FK_X:
    case FK_Y:
    case FK_CORNERRADIUS:
    case FK_OUTERDIAM:
    case FK_INNERDIAM:
    case FK_GAPWIDTH:
    case FK_DIAMETER:
        return true;
    default:
        return false;
    }
}
} // namespace

bool CVXToolListParser::ValidateNumber(const QString& text, int kind, QString& errors) const
{
    double value = 0;
    // Applies the checks used for conversion and drops the number, so a value accepted here is
    // also accepted there under the same units and scale.
    return ParseNumber(TrimView(text), kind, value, errors);
}

// Gives the number as written, without the scale; units and scale serve only the size check.
// Messages are appended to errors, so one string can collect them for a whole line. The value may
// already be set when a negative or too large number is refused, so use it only after true.
bool CVXToolListParser::ParseNumber(QStringView t, int kind, double& value, QString& errors) const
{
    if (!WholeNumber(t, value)) {
        errors += QStringLiteral("\"%1\" is not a number. ").arg(t);
        return false;
    }
    // Angles are taken as read; speeds and lengths cannot be negative.
    if (kind == FK_ROTATION || kind == FK_GAPANGLE)
        return true;
    if (value < 0) {
        errors += QStringLiteral("%1 is negative. ").arg(t);
        return false;
    }
    if (!IsLengthKind(kind))
        return true;
    const double n = NanometresPerUnit[EffectiveUnits(m_layout.units)];
    // The limit is in layout units and keeps one unit in reserve. At 1,000,000 nanometres per
    // unit, as for a millimetre, it is (2,147,473,647 - 1,000,000) / 1,000,000, about 2146.47.
    const double limit = (2'147'473'647.0 - n) / n;
    const double scaled = double(float(value * m_layout.scale));
    // Written as negated comparisons so that a scaled value that is not a number is refused too;
    // plain "greater than" tests would let it pass.
    if (!(scaled <= limit) || !(scaled >= -limit)) {
        errors += QStringLiteral("%1 is too large. ").arg(t);
        return false;
    }
    return true;
}

// ---- shape words ----------------------------------------------------------------------------

void CVXToolListParser::FileKeywordUnder(const QString& shape, const QString& keyword)
{
    m_keywords.emplace_back(shape, keyword);
    // Entries are addressed by position, so each change to the table has to invalidate the index.
    m_keywordIndexValid = false;
}

// Answers the position in m_keywords, or -1. Although const, it rebuilds the index and overwrites
// the fold buffer, so two threads must not look words up in one parser at once.
int CVXToolListParser::KeywordEntry(const QString& keyword) const
{
    // Every report line looks its shape word up: an index instead of a walk through the table.
    if (!m_keywordIndexValid) {
        m_keywordIndex.clear();
        for (size_t i = 0; i < m_keywords.size(); ++i) {
            QString folded = m_keywords[i].second;
            for (QChar& c : folded)
                c = QChar(char16_t(QChar::toCaseFolded(c.unicode())));
            // The first entry filed for a word wins; later ones with the same folded text are not
            // reached through the index.
            if (!m_keywordIndex.contains(folded))
                m_keywordIndex.insert(folded, int(i));
        }
        m_keywordIndexValid = true;
    }
    // Folded into a buffer kept for the purpose, so that a lookup allocates nothing.
    m_foldBuffer.resize(keyword.size());
    QChar* out = m_foldBuffer.data();
    // Folds in the same way, character by character, as the index was built; the two loops must
    // stay alike or words would be missed.
    for (qsizetype i = 0; i < keyword.size(); ++i)
        out[i] = QChar(char16_t(QChar::toCaseFolded(keyword[i].unicode())));
    return m_keywordIndex.value(m_foldBuffer, -1);
}

// Adds to the names already there and makes each name a keyword for its own shape.
void CVXToolListParser::SetShapeNames(const QStringList& names)
{
    for (const QString& name : names) {
        m_shapeNames << name;
        FileKeywordUnder(name, name);
    }
}

void CVXToolListParser::SetShapeKeyword(const QString& shape, const QString& keyword)
{
    // Removing the word first, whatever its case, means it belongs to one shape only: filing
    // "oval" under another shape moves it.
    RemoveShapeKeyword(keyword);
    FileKeywordUnder(shape, keyword);
}

int CVXToolListParser::RemoveShapeKeyword(const QString& keyword)
{
    const auto before = m_keywords.size();
    m_keywords.erase(std::remove_if(m_keywords.begin(), m_keywords.end(),
                                    [&](const auto& e) { return SameWord(e.second, keyword); }),
                     m_keywords.end());
    m_keywordIndexValid = false;
    return int(before - m_keywords.size());
}

bool CVXToolListParser::FindShapeForKeyword(const QString& keyword, QString& shape) const
{
    const int entry = KeywordEntry(keyword);
    if (entry < 0)
        return false;
    shape = m_keywords[size_t(entry)].first;
    return true;
}

// True says that the keyword is filed. The code is written only if its shape is among the known
// names, so callers should give it a starting value.
bool CVXToolListParser::GetShapeCodeForKeyword(const QString& keyword, int& code) const
{
    QString shape;
    if (!FindShapeForKeyword(keyword, shape))
        return false;
    const qsizetype index = m_shapeNames.indexOf(shape);
    if (index >= 0)
        code = index < kShapeCount ? int(index) : int(index) + 1;
    return true;
}

QStringList CVXToolListParser::GetShapeKeywords(const QString& shape) const
{
    QStringList words;
    for (const auto& e : m_keywords)
        if (e.first == shape)
            words << e.second;
    return words;
}

bool CVXToolListParser::ContainsShapeKeyword(const QString& line) const
{
    QStringList words;
    for (const auto& e : m_keywords)
        words << e.second;
    // The matcher is built from the current table on each call, so changed keywords count at once;
    // the price is paid again for every line tested.
    const KeywordMatcher matcher(words);
    const QByteArray bytes = line.toLatin1();
    return matcher.Matches(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// ---- splitting ------------------------------------------------------------------------------

namespace {

// A field splits after its first digit run when at least two characters follow the run.
void SplitDigitToChar(QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // A copy is needed, because the entry is overwritten before the rest is cut from it.
        const QString f = fields[i];
        qsizetype p = 0;
        while (p < f.size() && !IsDigitSet(f[p]))
            ++p;
        if (p == f.size())
            continue;
        qsizetype e = p;
        while (e < f.size() && IsDigitSet(f[e]))
            ++e;
        // "10ROUND" becomes "10" and "ROUND", whereas "10R" stays whole, as one character follows.
        // The remainder is inserted as the next entry and is examined by the next pass of the
        // loop.
        if (f.size() - e >= 2) {
            fields[i] = f.left(e);
            fields.insert(i + 1, f.mid(e));
        }
    }
}

// A field splits before the first digit that follows a non-digit.
void SplitCharToDigit(QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString f = fields[i];
        qsizetype k = 0;
        // Leading digits are skipped, so "10RND20" is cut before the 20 into "10RND" and "20", and
        // "T01" becomes "T" and "01". A field of digits alone stays whole.
        while (k < f.size() && IsDigitSet(f[k]))
            ++k;
        qsizetype q = k;
        while (q < f.size() && !IsDigitSet(f[q]))
            ++q;
        if (q == f.size())
            continue;
        fields[i] = f.left(q);
        fields.insert(i + 1, f.mid(q));
    }
}

} // namespace

// Replaces the contents of fields with the parts of one line. Column starts decide in fixed-width
// mode; otherwise delimiters do, followed by the two optional splits between digits and other
// characters.
void CVXToolListParser::SplitLine(const QString& line, QStringList& fields) const
{
    fields.clear();
    if (m_fixedWidth) {
        // Without column starts the whole line is one field.
        if (m_columnStarts.empty()) {
            fields << line;
            return;
        }
        const int64_t length = line.size();
        const size_t n = m_columnStarts.size();
        if (m_columnStarts.front() >= length)
            return;
        size_t k = 0;
        // With starts 1, 9 and 20, a line of 15 characters gives characters 1 to 8 and 9 to 15;
        // the third column begins past its end and yields no field. Text before the first start
        // belongs to no field.
        for (; k + 1 < n && int64_t(m_columnStarts[k]) - 1 < length; ++k) {
            const int64_t from = int64_t(m_columnStarts[k]) - 1;
            fields << line.mid(qsizetype(from), qsizetype(int64_t(m_columnStarts[k + 1]) - 1 - from));
        }
        // The last column runs to the end of the line. It is reached only if the loop did not stop
        // early at a start beyond the line.
        if (k + 1 == n && int64_t(m_columnStarts.back()) - 1 < length)
            fields << line.mid(qsizetype(m_columnStarts.back() - 1));
        return;
    }
    if (line.isEmpty())
        return;
    if (m_delimiters.isEmpty())
        fields << line;
    else
        SplitRuns(
            line, [this](QChar c) { return c.unicode() < 256 ? m_isDelimiter[c.unicode()] : m_delimiters.contains(c); },
            fields);
    // The order decides the result. With both splits on, "D10ROUND5" first becomes "D10" and
    // "ROUND5", then "D", "10", "ROUND" and "5".
    if (m_d2c)
        SplitDigitToChar(fields);
    if (m_c2d)
        SplitCharToDigit(fields);
}

// ---- report lines -----------------------------------------------------------------------------

CVXALAListNode::CVXALAListNode(const QString& line, CVXToolListParser* parser) : m_line(line), m_parser(parser) {}

CVXALAListNode::CVXALAListNode(CVXJob* job, const QString& line, CVXToolListParser* parser)
    : m_line(line), m_parser(parser), m_job(job)
{
}

CVXALAListNode::~CVXALAListNode() = default;

QString CVXALAListNode::GetField(int i) const
{
    return GetFieldView(i).toString();
}

QStringView CVXALAListNode::GetFieldView(int i) const
{
    // The index counts from 0 here, unlike GetFieldNumber. An index without a field gives an empty
    // view, so short lines need no check by the caller.
    if (i < 0 || i >= m_fields.size())
        return {};
    // The view refers to text held in m_fields; the next Split replaces that text, so do not keep
    // the view across it.
    return TrimView(m_fields[i]);
}

QString CVXALAListNode::GetFieldName(int i)
{
    return QStringLiteral("Field %1").arg(i + 1);
}

CVXToolListParser* CVXALAListNode::GetParser() const
{
    if (!m_parser)
        throw std::bad_cast();
    return m_parser;
}

void CVXALAListNode::Split()
{
    CVXToolListParser* parser = GetParser();
    parser->SplitLine(m_line, m_fields);
    // The parser learns the widest line this way. Whoever splits a set of lines afresh sets its
    // count back beforehand, as otherwise an earlier maximum remains.
    parser->RaiseMaxFieldCount(int(m_fields.size()));
}

// Reads one field of the split line as a number or text. False without a new message means that
// the field is absent or holds no tool code; a bad number also adds its reason to errors. Split
// must have run before.
bool CVXALAListNode::GetFieldValue(int kind, CVXFormulaCustomParameter& out, QString& errors) const
{
    const CVXToolListParser* parser = GetParser();
    if (kind < 0 || kind >= FK_FIELD_COUNT)
        return false;
    const int n = parser->GetFieldNumber(kind);
    // The field must lie within the widest split the parser knows and within this line, which may
    // have fewer fields.
    if (n - 1 < 0 || n - 1 >= parser->GetMaxFieldCount() || n > m_fields.size())
        return false;
    const QStringView text = TrimView(m_fields[n - 1]);
    switch (kind) {
    case FK_DCODE:
    case FK_SHAPE:
    case FK_TCODE: {
        qsizetype first = 0;
        // Skips a prefix: "T01" is read from "01" and gives 1. Letters behind the digits are not
        // skipped, so "D10A" is refused.
        while (first < text.size() && !IsDigit(text[first]))
            ++first;
        // A text without digits stays whole (and so is no code).
        int code = 0;
        if (!ToolCode(first < text.size() ? text.mid(first) : text, code))
            return false;
        out.kind = CVXFormulaCustomParameter::Number;
        out.value = code;
        return true;
    }
    case FK_CUSTFILENAME:
    // The number of gaps is passed on as text, unchecked here, like the file name and the plated
    // mark.
    case FK_NUMGAPS:
    case FK_PLATED:
        out.kind = CVXFormulaCustomParameter::Text;
        out.strValue = text.toString();
        return true;
    default: {
        double value = 0;
        if (!parser->ParseNumber(text, kind, value, errors))
            return false;
        out.kind = CVXFormulaCustomParameter::Number;
        out.value = value;
        return true;
    }
    }
}
