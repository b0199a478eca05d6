/*
 * Holds what the grid's row nodes have in common: display units, conversion and checking of typed
 * text, warnings and the texts of lengths and listing lines. Typed text goes through the Check
 * methods, which warn and return false on refusal, while TextToInt and TextToDouble turn text into
 * a number without any message. Lengths are kept in nanometres, and GetDisplayUnits picks the unit
 * in which they are read and shown. A node may have no tool, so the methods that use the tool test
 * for null first. Two factories at the end choose the node class from the kind of the tool list.
 */
#include "tooltables/vxtoolnode.h"

#include "tooltables/vxapertoolnode.h"
#include "tooltables/vxdrillprobenodes.h"

#include "foundation/stringcache.h"
#include "vxdb/vxgeometry.h"
#include "vxdb/vxjob.h"
#include "vxdb/vxtool.h"
#include "vxdb/vxunits.h"
#include "vxui/vxunitstext.h"

#include <algorithm>
#include <cmath>
#include <limits>

CVXBaseToolNode::CVXBaseToolNode(SortHistory& history, CVXTool* tool, bool unitsFromToolList, int columnCount)
    : CVXSortNode(history), m_tool(tool), m_unitsFromToolList(unitsFromToolList), m_columnCount(columnCount)
{
}

CVXBaseToolNode::~CVXBaseToolNode() = default;

QStringList CVXBaseToolNode::GetBoolChoices() const
{
    return {QStringLiteral("TRUE"), QStringLiteral("FALSE")};
}

QStringList CVXBaseToolNode::GetChoices(int) const
{
    return {QStringLiteral("Yes"), QStringLiteral("No")};
}

QStringList CVXBaseToolNode::GetDimensionCaptions() const
{
    // Three blank entries rather than an empty list, so indexes 0 to 2 can be read.
    return {QString(), QString(), QString()};
}

bool CVXBaseToolNode::SetName(CVXTool*, const QString&)
{
    return false;
}

bool CVXBaseToolNode::CommitChanges()
{
    return true;
}

// Sends the mark column, and an index at or past the column count, to the first data column. With
// 5 columns, 5 becomes the first data column and 4 stays 4.
int CVXBaseToolNode::ClampColumn(int column) const
{
    return column == kMarkColumn || column >= GetColumnCount() ? GetFirstDataColumn() : column;
}

bool CVXBaseToolNode::IsToolDefined() const
{
    // A node without a tool counts as defined.
    return !m_tool || !m_tool->IsUndefined();
}

QString CVXBaseToolNode::GetHeaderLine() const
{
    return {};
}

QString CVXBaseToolNode::GetRowLine() const
{
    return {};
}

int CVXBaseToolNode::GetImageIndex() const
{
    return TOOLIMAGE_BLANK;
}

int CVXBaseToolNode::StateImage(int visibleImage) const
{
    if (!m_tool)
        return TOOLIMAGE_BLANK;
    // Undefined is tested before invisible, so a tool that is both gets the undefined image.
    if (m_tool->IsUndefined())
        return TOOLIMAGE_UNDEFINED;
    return m_tool->IsInvisible() ? TOOLIMAGE_HIDDEN : visibleImage;
}

QStringList CVXBaseToolNode::GetTypeNames() const
{
    // The position in the list is the type position passed to GetTypeName, so an index chosen from
    // the list can be used as that position.
    QStringList names;
    for (int p = 0; p < GetNumTypes(); ++p)
        names << GetTypeName(p);
    return names;
}

QString CVXBaseToolNode::GetCellPrompt(int) const
{
    return {};
}

int CVXBaseToolNode::GetDisplayUnits() const
{
    if (!m_tool)
        return 0;
    const CVXToolList* list = m_tool->GetToolList();
    const CVXJob* job = m_tool->GetJob();
    int units = kUnitsMillimetre;
    // The list decides when the node was told to use it or when there is no job. A node told to
    // use the list but without one falls back to the job, and with neither the units stay
    // millimetres.
    if ((m_unitsFromToolList || !job) && list)
        units = list->GetDisplayUnits();
    else if (job)
        units = job->GetDisplayUnits();
    // The result indexes the conversion tables, so invalid stored units are replaced by
    // millimetres.
    return IsValidUnits(units) ? units : kUnitsMillimetre;
}

CVXJob* CVXBaseToolNode::GetJob() const
{
    return m_tool ? m_tool->GetJob() : nullptr;
}

void CVXBaseToolNode::Warn(const QString& text) const
{
    if (const CVXJob* job = GetJob())
        job->Warn(text, nullptr, 2, 0);
    else
        CVXObject().Warn(text, nullptr, 2, 0);
}

int CVXBaseToolNode::ToNanometres(double value) const
{
    const int units = GetDisplayUnits();
    if (const CVXJob* job = GetJob())
        return job->UserPositiveScalarToNM(value, units, nullptr);
    // Without a job the value is scaled by the nanometres in one display unit and rounded to the
    // nearest whole one.
    return RoundToInt(value * NanometresPerUnit[units]);
}

namespace {

bool OnlyCharacters(const QString& text, QLatin1StringView allowed)
{
    for (QChar c : text)
        if (!allowed.contains(c))
            return false;
    return true;
}

// An optional sign and digits, as strtol reads the whole of it (an empty text reads nothing
// and so is all read).
bool IsWholeInteger(const QString& text)
{
    if (text.isEmpty())
        return true;
    qsizetype i = text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-') ? 1 : 0;
    // A sign with no digit after it is refused.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

// An optional sign, digits and at most one point, at least one digit: what strtod reads whole
// among the characters a number may have.
bool IsDecimalText(const QString& text)
{
    qsizetype i = !text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) ? 1 : 0;
    int digits = 0, points = 0;
    for (; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('.'))
            ++points;
        else if (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            ++digits;
        else
            return false;
    }
    // Accepts "5.", ".5" and "-3", and refuses "-", "." and "1.2.3".
    return digits > 0 && points <= 1;
}

} // namespace

// Reads an optional sign and the leading digits and ignores the rest: "12ab" gives 12, and a text
// without leading digits gives 0. Values beyond the range of int stop at its nearest end.
int CVXBaseToolNode::TextToInt(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    int64_t value = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        // Holding the value at 2147483648 after each digit keeps the next multiplication by 10
        // within 64 bits, however long the text. That figure is one above the largest int, so that
        // its negative, the smallest int, can still be reached; a positive one is cut to
        // 2147483647 below.
        if (value > int64_t(std::numeric_limits<int>::max()) + 1)
            value = int64_t(std::numeric_limits<int>::max()) + 1;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return int(value);
}

double CVXBaseToolNode::TextToDouble(const QString& text)
{
    // The normal parser has the first say. What follows deals only with text it refuses: anything
    // that is not a decimal number gives 0.
    const QString t = text.trimmed();
    double v = 0;
    if (VXParseUserNumber(t, &v))
        return v;
    if (!IsDecimalText(t))
        return 0.0;
    // Too many digits for a double: with a whole part of 1 or more it overflowed (an infinity,
    // which every range check refuses), else it is too small to tell from zero.
    const QString whole = t.section(QLatin1Char('.'), 0, 0);
    const bool huge = std::any_of(whole.begin(), whole.end(),
                                  [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    const double sign = t.startsWith(QLatin1Char('-')) ? -1.0 : 1.0;
    return huge ? sign * std::numeric_limits<double>::infinity() : 0.0;
}

// Accepts 0 to 65534. A minus sign is refused by the character set, a leading plus is allowed, and
// blank text passes and reads as 0. An overlong number such as 99999999999 reads as the largest
// int and so fails the range test.
bool CVXBaseToolNode::CheckInteger(const QString& text) const
{
    const QString t = text.trimmed();
    if (!OnlyCharacters(t, QLatin1StringView("+0123456789")) || !IsWholeInteger(t)) {
        Warn(LoadStr(toolstr::kNotAPositiveInteger));
        return false;
    }
    const int value = TextToInt(t);
    if (value < 0 || value >= 65535) {
        Warn(FormatStr(toolstr::kIntegerRange, 65535));
        return false;
    }
    return true;
}

bool CVXBaseToolNode::CheckNumber(const QString& text) const
{
    const QString t = text.trimmed();
    // A text of blanks only is read as nothing at all, which is accepted and stores 0.
    if (!t.isEmpty() && (!OnlyCharacters(t, QLatin1StringView("-+0123456789.")) || !IsDecimalText(t))) {
        Warn(LoadStr(toolstr::kNotANumber));
        return false;
    }
    return true;
}

bool CVXBaseToolNode::CheckDistance(const QString& text, bool allowNegative) const
{
    if (!CheckNumber(text))
        return false;
    const double n = NanometresPerUnit[GetDisplayUnits()];
    // Both bounds lie one display unit inside the limit: upper is the limit in display units minus
    // 1, and lower is its negative.
    const double upper = (kVXToolLengthLimit - n) / n;
    const double lower = (n - kVXToolLengthLimit) / n;
    // The bounds are compared as the single-precision numbers the value is rounded to.
    const float v = float(TextToDouble(text));
    if (v > float(upper) || v < float(lower)) {
        Warn(FormatStr(toolstr::kTooLarge, lower, upper));
        return false;
    }
    // Zero passes here, and so does blank text, which reads as 0; only values below zero are
    // refused.
    if (!allowNegative && v < 0) {
        Warn(FormatStr(toolstr::kNotPositive, upper));
        return false;
    }
    return true;
}

bool CVXBaseToolNode::CheckPositiveDistance(const QString& text) const
{
    return CheckDistance(text, false);
}

// Returns true when the code may be used: there is no list, no other tool has the code, or the
// user was asked and did not answer No. The node's own tool is left out of the search, so keeping
// its present code raises no question.
bool CVXBaseToolNode::CheckDuplicateCode(const QString& text, QChar letter) const
{
    CVXToolList* list = m_tool ? m_tool->GetToolList() : nullptr;
    if (!list)
        return true;
    const int code = TextToInt(text);
    const int n = list->GetNTools();
    const auto other = [&](int i) {
        const CVXTool* t = list->GetToolAt(i);
        return t && t != m_tool && t->GetToolSelectCode() == code;
    };
    // Tries the tool at the position equal to the code first, which ends the search at once where
    // codes follow positions. The bounds test must come before the lookup. Otherwise the whole
    // list is scanned from its end.
    bool duplicate = code >= 0 && code < n && other(code);
    for (int i = n - 1; i >= 0 && !duplicate; --i)
        duplicate = other(i);
    if (!duplicate)
        return true;
    const QString question = FormatStr(toolstr::kDuplicateCode, list->GetStrShortText(), letter, code, letter);
    return list->OKOrCancel(question, nullptr, 0, 0, 2).answer != kVXAnswerNo;
}

QString CVXBaseToolNode::LengthText(int64_t nm, bool removeTrailingZeros) const
{
    const int units = GetDisplayUnits();
    const CVXJob* job = GetJob();
    const int digits = job ? job->precdigits[units] : VXUserDistanceDecimals(units);
    // Rounded to the job's precision first, so that the text reads back as what is shown.
    const double shown = QString::number(double(nm) * UnitsPerNanometre[units], 'f', std::clamp(digits, 0, 9)).toDouble();
    return removeTrailingZeros ? FormatVXUserDistRemoveTrailingZeros(shown, units) : FormatVXUserDistance(shown, units);
}

QString CVXBaseToolNode::ListingLine(int first, int last, const int* widths, bool captions) const
{
    QString line;
    for (int c = first; c <= last; ++c) {
        const QString text = captions ? GetColumnHeader(c) : GetCellText(c);
        // Widths are indexed by column number, not by distance from first, so the array must reach
        // index last. Text is padded on the left but never cut: "0.5" in a width of 6 gets three
        // blanks, while a longer text pushes the rest of the line to the right.
        line += text.rightJustified(widths[c], QLatin1Char(' '));
    }
    return line + QStringLiteral("\r\n");
}

// Returns null for a null tool, a tool without a list or a list of another kind, so the result
// must be tested. The casts are unchecked and rely on the list's kind matching the class of its
// tools.
std::unique_ptr<CVXBaseToolNode> CreateNodeForTool(CVXTool* tool, bool unitsFromToolList)
{
    const CVXToolList* list = tool ? tool->GetToolList() : nullptr;
    switch (list ? list->GetKind() : -1) {
    case TOOLLIST_APERTURE:
        return std::make_unique<CVXAperToolNode>(static_cast<CVXAperture*>(tool), unitsFromToolList);
    case TOOLLIST_DRILL:
        return std::make_unique<CVXDrillToolNode>(static_cast<CVXDrill*>(tool), unitsFromToolList);
    case TOOLLIST_PROBE:
        return std::make_unique<CVXProbeToolNode>(static_cast<CVXProbe*>(tool), unitsFromToolList);
    default:
        return nullptr;
    }
}

// Makes a node that has no tool, choosing the class by the same kinds as CreateNodeForTool; null
// for no list or another kind.
std::unique_ptr<CVXBaseToolNode> CreateBlankNode(CVXToolList* list)
{
    switch (list ? list->GetKind() : -1) {
    case TOOLLIST_APERTURE:
        return std::make_unique<CVXAperToolNode>();
    case TOOLLIST_DRILL:
        return std::make_unique<CVXDrillToolNode>();
    case TOOLLIST_PROBE:
        return std::make_unique<CVXProbeToolNode>();
    default:
        return nullptr;
    }
}

int VXCompareBytes(const QString& a, const QString& b)
{
    // Code-unit order: the order of the texts' bytes, without a conversion per comparison.
    const int r = a.compare(b, Qt::CaseSensitive);
    // Reduced to -1, 0 or 1, so callers may compare with those values. Capitals sort before small
    // letters: "B" comes before "a".
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Clears the undefined mark once the width and height are valid for the tool. Null, already
// defined and custom-shaped tools are left alone, and the version changes only when the mark was
// really cleared.
void VXDefineWhenValid(CVXApertureOrDrillTool* tool)
{
    if (!tool || !tool->IsUndefined() || CVXApertureOrDrillTool::IsCustomShape(tool->GetShape()))
        return;
    if (!tool->IsValidDimensions(tool->GetWidth(), tool->GetHeight()))
        return;
    tool->SetUndefined(false);
    tool->ChangeVersion(true);
}
